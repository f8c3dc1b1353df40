// The sibling's performances (4 parts) and multis (16 parts) into a multi content,
// and the test whether a converted multi plays a voice of a user bank.
#include "appservices/converter/ContentConverter.h"
#include "contents/files/Data.h"
#include "services/events/UDebug.h"
#include "services/model/ModelDefs.h"

#include <cstring>
#include <iterator>

namespace ContSrv_tollan {

namespace {

using MultiModel = CMA_tollan::MultiParameterModel;
using ArpeggioModel = CMA_tollan::ArpeggioParameterModel;
using PartRecord = ContentConverter::nebla_kv_multi_part_param_t;
using AudioPartRecord = ContentConverter::nebla_kv_multi_audio_part_param_t;

// The conversion views the source bytes directly as these records at whatever offset they fall,
// such as 365, so an alignment above one would make those views invalid. The size check keeps the
// stride of the part loops equal to the size of the struct.
static_assert(sizeof(PartRecord) == ContentConverter::MultiPartRecordSize && alignof(PartRecord) == 1);
static_assert(sizeof(AudioPartRecord) == ContentConverter::MultiAudioPartRecordSize && alignof(AudioPartRecord) == 1);

// Where the blocks of a performance or multi lie (offsets from its first byte).
constexpr UINT32 PerfName = 0;
constexpr UINT32 PerfNameChars = 10;
constexpr UINT32 PerfCategory = 12;
constexpr UINT32 ArpMidiOutChannel = 17;
constexpr UINT32 ArpMidiOutSwitch = 18;
constexpr UINT32 ArpSwitch = 22;
constexpr UINT32 KnobFunction = 52;
constexpr UINT32 InsertionMask = 96; // four 7-bit bytes
constexpr UINT32 ReverbBlock = 101;
constexpr UINT32 ChorusBlock = 137;
constexpr UINT32 InsertionBlockA = 174;
constexpr UINT32 InsertionBlockB = 208;
constexpr UINT32 MasterEqBlock = 242;
constexpr UINT32 MasterEffectBlock = 262;
constexpr UINT32 PartFirst = 365;

// Bits 0 to 15 of the insertion mask belong to the parts; this bit belongs to the first
// audio-input part. With seven mask bits per byte it is bit 5 of the second mask byte, source byte
// 97.
constexpr UINT32 AudioPartMaskBit = 19;
constexpr UINT32 AudioPartRecordSum = 2;
constexpr UINT16 MultiArpeggioTempo = 90;
// Indices of the arpeggio blocks.
constexpr UINT32 ArpCommonSwitch = 0;
// Shares the value 0 with ArpCommonSwitch without a clash, because the tempo goes into param16 and
// the switch into param8.
constexpr UINT32 ArpCommonTempo = 0; // of the 16-bit block
constexpr UINT32 ArpPartSwitch = 0;
constexpr UINT32 ArpPartMidiOutSwitch = 1;
constexpr UINT32 ArpPartMidiOutChannel = 2;

// Bytes of a part record.
constexpr UINT32 PartReceiveChannel = 3;
constexpr UINT32 PartFlags = 31; // bit 0 part switch, bit 1 arpeggio on
constexpr UINT8 PartFlagSwitch = 0x01;
constexpr UINT8 PartFlagArpeggio = 0x02;

// Holds what differs between the two sources. The blocks before the parts have the same offsets in
// both, so convertMultiContent needs just the part count, the position of the audio parts, the
// total size and the kind.
struct MultiLayout {
    char const* name;
    UINT32 size; // bytes the layout reaches
    UINT32 partSum;
    UINT32 audioPartFirst;
    // Selects the column of commonRows, the arpeggio common writer, and whether receive channel
    // and part switch are derived per part.
    bool performance;
};

constexpr MultiLayout performanceLayout{"performance", ContentConverter::SourceSize_Performance, 4, 771, true};
constexpr MultiLayout multiLayout{"multi", ContentConverter::SourceSize_Multi, 16, 1467, false};

// Checks at compile time that neighbouring blocks do not overlap and that the audio parts end
// inside the size. Gaps are allowed. The multi is the tighter case: 1467 - 365 leaves 1102 bytes
// for 16 parts, so a part record may have at most 68 bytes.
constexpr bool fits(MultiLayout const& l) {
    return PartFirst + l.partSum * sizeof(PartRecord) <= l.audioPartFirst &&
           l.audioPartFirst + AudioPartRecordSum * sizeof(AudioPartRecord) <= l.size &&
           MasterEffectBlock + sizeof(nebla_kv_master_effect_param_t) <= PartFirst &&
           InsertionBlockB + sizeof(nebla_kv_insertion_param_t) <= MasterEqBlock;
}
static_assert(fits(performanceLayout) && fits(multiLayout));
// Pins the total sizes to the end of the audio parts: 771 + 16 = 787 bytes for a performance and
// 1467 + 16 = 1483 for a multi. sourceBytes is asked for exactly these sizes, so a change of an
// offset must keep them in step.
static_assert(performanceLayout.audioPartFirst + 16 == performanceLayout.size &&
              multiLayout.audioPartFirst + 16 == multiLayout.size);
// The arpeggio loop indexes the model's parts by part number, up to 15 for a multi.
static_assert(ArpeggioModel::PartSum >= 16);

// ---- common -----------------------------------------------------------------------

enum class From : UINT8 {
    Byte,          // byte `arg`
    Fixed,         // `arg`
    CategoryMain,  // low byte of the performance category of byte `arg`
    CategorySub,   // its high byte
    Knob,          // the knob function of byte `arg`
};

// Says where one value comes from. The meaning of arg depends on from: the value itself for Fixed,
// otherwise an offset from the first byte of the source.
struct Source {
    From from;
    UINT8 arg;
};

// One target parameter with its origin for either kind of source. In the multi column the source
// is read just for the knob function and for bytes 88 to 95; the other parameters get constants.
struct CommonRow {
    UINT8 index;
    Source performance;
    Source multi;
};

constexpr Source byte(UINT8 offset) { return {From::Byte, offset}; }
constexpr Source fixed(UINT8 value) { return {From::Fixed, value}; }

// multiCommonParam8Spec, index by index.
constexpr CommonRow commonRows[] = {
    {0, {From::CategoryMain, PerfCategory}, fixed(7)},
    {1, {From::CategorySub, PerfCategory}, fixed(0)},
    {2, {From::Knob, KnobFunction}, {From::Knob, KnobFunction}},
    {3, byte(53), fixed(64)},
    {4, byte(73), fixed(64)},  {5, byte(55), fixed(64)},  {6, byte(56), fixed(64)},  {7, byte(74), fixed(64)},
    {8, byte(57), fixed(64)},  {9, byte(58), fixed(64)},  {10, byte(59), fixed(64)}, {11, byte(61), fixed(64)},
    {12, byte(71), fixed(64)}, {13, byte(72), fixed(64)},
    {14, fixed(64), fixed(64)}, {15, fixed(64), fixed(64)}, {16, fixed(64), fixed(64)}, {17, fixed(64), fixed(64)},
    {18, fixed(64), fixed(64)}, {19, fixed(64), fixed(64)}, {20, fixed(64), fixed(64)},
    {21, byte(82), fixed(127)},
    {22, byte(83), fixed(64)}, {23, byte(84), fixed(0)},
    {24, byte(85), fixed(40)}, {25, byte(86), fixed(0)},
    {26, byte(69), fixed(64)}, {27, byte(70), fixed(64)},
    {28, fixed(1), fixed(1)},  {29, fixed(1), fixed(1)},
    {30, byte(93), byte(93)},  {31, byte(94), byte(94)},
    {32, fixed(88), fixed(88)},
    {33, byte(88), byte(88)},  {34, byte(89), byte(89)},  {35, byte(90), byte(90)},
    {36, byte(92), byte(92)},  {37, byte(91), byte(91)},
    {38, fixed(86), fixed(86)}, {39, fixed(87), fixed(87)},
    {40, byte(95), byte(95)},
};
// Together with commonRowsValid this proves that each 8-bit common parameter has exactly one row:
// the count matches and row i carries index i. A new parameter in the model therefore stops the
// build until it gets a row here.
static_assert(std::size(commonRows) == CMA_tollan::multiCommonParam8SpecSum);

// Keeps the table sorted by index and its source offsets below 96, where the insertion mask
// starts. Fixed rows are exempt from the offset test because their arg is a value; 127, for
// instance, is valid there.
constexpr bool commonRowsValid() {
    for (UINT32 i = 0; i < std::size(commonRows); ++i) {
        if (commonRows[i].index != i) return false;
        for (Source const& s : {commonRows[i].performance, commonRows[i].multi})
            if (s.from != From::Fixed && s.arg >= InsertionMask) return false; // inside the common block
    }
    return true;
}
static_assert(commonRowsValid());

// The category lookup packs two results into 16 bits, so two rows read the same source byte and
// take different halves. A category of 0x0203 gives 3 as the main category and 2 as the sub
// category.
UINT8 commonValue(Source const& s, UINT8 const* source) {
    switch (s.from) {
    case From::Byte: return source[s.arg];
    case From::Fixed: return s.arg;
    case From::CategoryMain: return static_cast<UINT8>(ContentConverter::getPerformanceCategory(source[s.arg]));
    case From::CategorySub: return static_cast<UINT8>(ContentConverter::getPerformanceCategory(source[s.arg]) >> 8);
    case From::Knob: return ContentConverter::getVoiceKnobFunctionNumber(source[s.arg]);
    }
    return 0;
}

// Sets every row of the table, so no 8-bit common value from an earlier conversion survives in the
// node. The name is not touched here; the callers deal with it.
void writeCommon(MultiModel::CommonNode& node, UINT8 const* source, bool performance) {
    for (CommonRow const& r : commonRows)
        node.param8.set(commonValue(performance ? r.performance : r.multi, source), r.index, false);
}

// ---- parts ------------------------------------------------------------------------

enum class Block : UINT8 { Voice, Eq, Param8 };

enum class Part : UINT8 {
    Byte,            // byte `offset`
    Pair,            // the pair at `offset`, cut to 8 bits
    Fixed,           // `arg`
    Bit,             // bit `arg` of byte `offset`
    ReceiveChannel,  // byte `offset` below 16, else 127 (off)
    Detune,          // byte `offset` x 16 + the low digit of the next byte, in 8 bits
    PartSwitch,      // the part-switch argument
    InsertionSwitch, // the insertion-switch argument
};

// One parameter of a part node. The offset counts from the first byte of the part record, not of
// the source. The last member is the value for Fixed and the bit number for Bit; the other kinds
// ignore it.
struct PartRow {
    Block block;
    UINT8 index;
    Part from;
    UINT8 offset;
    UINT8 arg;
};

constexpr PartRow v(UINT8 index, UINT8 offset) { return {Block::Voice, index, Part::Byte, offset, 0}; }
constexpr PartRow eq(UINT8 index, Part from, UINT8 offset) { return {Block::Eq, index, from, offset, 0}; }
constexpr PartRow b(UINT8 index, UINT8 offset) { return {Block::Param8, index, Part::Byte, offset, 0}; }
constexpr PartRow bit(UINT8 index, UINT8 offset, UINT8 n) { return {Block::Param8, index, Part::Bit, offset, n}; }
constexpr PartRow fix(UINT8 index, UINT8 value) { return {Block::Param8, index, Part::Fixed, 0, value}; }

// In the order they are written.
constexpr PartRow partRows[] = {
    v(0, 0), v(1, 1), v(2, 2),
    eq(1, Part::Byte, 48), eq(3, Part::Byte, 52), eq(4, Part::Byte, 53), eq(6, Part::Byte, 56),
    eq(0, Part::Pair, 46), eq(2, Part::Pair, 50), eq(5, Part::Pair, 54),
    {Block::Param8, 0, Part::PartSwitch, 0, 0},
    {Block::Param8, 1, Part::ReceiveChannel, PartReceiveChannel, 0},
    b(2, 4), b(3, 5), b(4, 6), b(5, 7), b(6, 8), b(7, 9), b(8, 10), b(9, 11), b(10, 12), b(11, 13), b(12, 14),
    {Block::Param8, 13, Part::Detune, 16, 0},
    b(14, 18), b(15, 19), b(16, 21), b(17, 22),
    fix(18, 0), fix(19, 0),
    b(20, 26), b(21, 27), b(22, 28), b(23, 30),
    bit(24, 31, 2), bit(25, 31, 3), bit(26, 31, 4), bit(27, 31, 5), bit(28, 31, 6),
    bit(29, 32, 0), bit(30, 32, 1), bit(31, 32, 3), bit(32, 32, 5),
    bit(33, 33, 2), bit(34, 33, 0), bit(35, 33, 1), bit(36, 33, 3),
    bit(38, 33, 4), bit(39, 33, 5), bit(37, 33, 6),
    fix(40, 1), fix(41, 1),
    b(42, 36), b(43, 35), b(44, 37), b(45, 34), b(46, 38),
    b(47, 40), b(48, 42), b(49, 39), b(50, 43), b(51, 44),
    b(52, 23), b(53, 24),
    {Block::Param8, 54, Part::InsertionSwitch, 0, 0},
};
// With every index below its block's sum, 3 voice, 7 EQ and 55 part parameters make up the 65 rows
// needed. Since each of them is listed, one pass over the table replaces the whole set, which is
// what lets a single part node serve all parts.
static_assert(std::size(partRows) ==
              CMA_tollan::multiPartVoiceSpecSum + CMA_tollan::multiPartEqParam8SpecSum + CMA_tollan::multiPartParam8SpecSum);

// Checks that every row names an existing parameter and reads inside the part record. It does not
// look for an index listed twice; that rests on the table itself.
constexpr bool partRowsValid() {
    for (PartRow const& r : partRows) {
        UINT32 const sum = r.block == Block::Voice ? CMA_tollan::multiPartVoiceSpecSum
                           : r.block == Block::Eq  ? CMA_tollan::multiPartEqParam8SpecSum
                                                   : CMA_tollan::multiPartParam8SpecSum;
        if (r.index >= sum) return false;
        // Pair and Detune consume two bytes, the other kinds at most one. The EQ pair at 54
        // reaches 56, and the EQ byte at 56 reaches 57, the furthest of the table.
        UINT32 const reach = r.from == Part::Pair || r.from == Part::Detune ? r.offset + 2u : r.offset + 1u;
        if (reach > ContentConverter::MultiPartRecordSize) return false;
        if (r.from == Part::Bit && r.arg > 7) return false;
    }
    return true;
}
static_assert(partRowsValid());

constexpr UINT8 ReceiveChannelOff = 127;

// Turns one row into its 8-bit value; p is the start of the part record. The two switches come in
// as arguments because the insertion switch lies in a mask outside the record and the part switch
// depends on the kind of source.
UINT8 partValue(PartRow const& r, UINT8 const* p, UINT8 insertionSwitch, UINT8 partSwitch) {
    switch (r.from) {
    case Part::Byte: return p[r.offset];
    case Part::Pair: return neblaPairByte(p + r.offset);
    case Part::Fixed: return r.arg;
    case Part::Bit: return static_cast<UINT8>((p[r.offset] >> r.arg) & 1);
    // Channels 0 to 15 pass unchanged; a larger byte, 16 for example, becomes 127 and turns
    // reception off.
    case Part::ReceiveChannel: return p[r.offset] < 16 ? p[r.offset] : ReceiveChannelOff;
    // Joins two digits into one byte: 8 and 3 give 8 x 16 + 3 = 131. Only the second byte is
    // masked; a first byte above 15 loses its upper bits in the cast.
    case Part::Detune: return static_cast<UINT8>(p[r.offset] * 16 + (p[r.offset + 1] & 0x0F));
    case Part::PartSwitch: return partSwitch;
    case Part::InsertionSwitch: return insertionSwitch;
    }
    return 0;
}

// Audio-input part: "Mode" .. "Chorus Send" from bytes 0-4, "Dry Level" from 6,
// "Output Select" from 7; index 7 is the insertion switch.
constexpr UINT8 audioPartBytes[] = {0, 1, 2, 3, 4, 6, 7};
constexpr UINT32 AudioPartInsertionSwitch = 7;
static_assert(std::size(audioPartBytes) + 1 == CMA_tollan::multiAudioInputPartParam8SpecSum);

// The user voice banks of the bank table.
constexpr UINT32 userBanks[] = {8, 9, 10, 14};

// Both bytes must match the same table entry. The bank list holds positions in voiceBankSelTable,
// not bank numbers, so reordering that table means adjusting the list; the assertion only guards
// against reading past its end.
bool isUserBank(UINT8 msb, UINT8 lsb) {
    for (UINT32 i : userBanks) {
        static_assert(CMA_tollan::voiceBankSelTableSum > 14);
        if (CMA_tollan::voiceBankSelTable[i].msb == msb && CMA_tollan::voiceBankSelTable[i].lsb == lsb) return true;
    }
    return false;
}

// Joins four 7-bit bytes, most significant first, into a 28-bit mask. The bytes 0, 0x20, 0 and 5
// give 0x80005: bits 0 and 2 switch insertion on for the first and third part, and bit 19 for the
// first audio part.
UINT32 insertionMask(UINT8 const* b) {
    return (UINT32(b[0] & 0x7F) << 21) | (UINT32(b[1] & 0x7F) << 14) | (UINT32(b[2] & 0x7F) << 7) | UINT32(b[3] & 0x7F);
}

// Gives a typed view into the source buffer, not a copy: a write through the result changes the
// source bytes. The caller must have checked that the whole T lies inside the source.
template <class T> T* at(UINT8* source, UINT32 offset) { return reinterpret_cast<T*>(source + offset); }

// Writes the records in a fixed order: common, reverb, chorus, insertion, master EQ, master
// effect, part count, parts, two audio parts, arpeggio common and one arpeggio part per part.
// isUserVoiceInPerformance walks the same order up to the parts, so the two must change together.
_ContSrvResult convertMultiContent(ContentConverter& converter, MultiLayout const& l, Data const& source,
                                   Data& destination) {
    // The one length check of the conversion. Every later offset is a layout constant below
    // l.size, so nothing further down tests the length again. Both refusals come before the writer
    // exists, which leaves the destination untouched.
    UINT8* const s = ContentConverter::sourceBytes(source, l.size);
    if (!s) {
        UDebug::dumpError("ContentConverter: %s of %u bytes, the layout needs %u.\n", l.name, source.getSize(), l.size);
        return ContSrvResult_ShortRead;
    }
    if (destination.getOpenMode() == OpenMode_Read) {
        UDebug::dumpError("ContentConverter: the destination of the %s is open for reading.\n", l.name);
        return ContSrvResult_WriteRefused;
    }
    MultiModel& multi = converter.multiModel();
    ArpeggioModel& arpeggio = converter.arpeggioModel();
    ContentConverter::RecordWriter out(converter, destination);

    if (l.performance) {
        converter.setModelPerfCommon(multi.common, s);
    } else {
        // A multi has no name of its own: it gets the initial one rather than
        // whatever the conversion before it left.
        multi.common.initialize(true);
        converter.setModelMultiCommon(multi.common, s);
    }
    out.node(multi.common);

    auto* reverb = at<nebla_kv_reverb_param_t>(s, ReverbBlock);
    // Each effect block goes through convertEffectBlock before the matching setModel call reads
    // the same bytes. Keep this order for reverb, chorus, insertion and master effect alike.
    ContentConverter::convertEffectBlock(*reverb, multi.reverb.spec16);
    converter.setModelReverb(multi.reverb, reverb);
    out.node(multi.reverb);
    auto* chorus = at<nebla_kv_chorus_param_t>(s, ChorusBlock);
    ContentConverter::convertEffectBlock(*chorus, multi.chorus.spec16);
    converter.setModelChorus(multi.chorus, chorus);
    out.node(multi.chorus);

    // Both insertion blocks are converted first, because setModelMultiInsertion then reads the two
    // of them from the source in one call.
    ContentConverter::convertEffectBlock(*at<nebla_kv_insertion_param_t>(s, InsertionBlockA),
                                         multi.insertion.blocks[0].spec16);
    ContentConverter::convertEffectBlock(*at<nebla_kv_insertion_param_t>(s, InsertionBlockB),
                                         multi.insertion.blocks[1].spec16);
    converter.setModelMultiInsertion(multi.insertion, s);
    out.node(multi.insertion);

    converter.setModelMasterEq(multi.masterEq, at<nebla_kv_master_eq_param_t>(s, MasterEqBlock));
    out.node(multi.masterEq);

    auto* masterEffect = at<nebla_kv_master_effect_param_t>(s, MasterEffectBlock);
    ContentConverter::convertEffectBlock(*masterEffect, multi.masterEffect.spec16);
    converter.setModelMasterEffect(multi.masterEffect, masterEffect);
    out.node(multi.masterEffect);

    UINT32 const mask = insertionMask(s + InsertionMask);
    // The count goes ahead of the part records so that a reader knows how many follow. If it
    // cannot be written, finish reports the result and no part is attempted.
    if (!out.count(l.partSum)) return out.finish();

    // One node is filled and written again for each part. This works because setModelMultiPart
    // sets every value of its table on each pass and the record is written before the next part
    // starts.
    MultiModel::PartNode& part = multi.parts[0];
    for (UINT32 p = 0; p < l.partSum; ++p) {
        auto* record = at<PartRecord>(s, PartFirst + p * ContentConverter::MultiPartRecordSize);
        // A multi has its parts switched on regardless of the flag bit; a performance takes the
        // switch from bit 0 of the flags.
        UINT8 partSwitch = 1;
        if (l.performance) {
            // Must precede setModelMultiPart, which reads the channel back from this byte of the
            // record. The parts of a performance get channels 0 to 3, so none of them is ever read
            // as off.
            record->byte[PartReceiveChannel] = static_cast<UINT8>(p); // the part's own channel
            partSwitch = record->byte[PartFlags] & PartFlagSwitch;
        }
        converter.setModelMultiPart(part, record, static_cast<UINT8>((mask >> p) & 1), partSwitch);
        out.node(part);
    }

    MultiModel::AudioInputPartNode& audio = multi.audioInputParts[0];
    converter.setModelMultiAudioPart(audio, at<AudioPartRecord>(s, l.audioPartFirst),
                                     static_cast<UINT8>((mask >> AudioPartMaskBit) & 1));
    out.node(audio);
    // The second audio part has no bit in the mask and gets its insertion switch as 0. It reuses
    // the node of the first one, which is already written by now.
    converter.setModelMultiAudioPart(audio, at<AudioPartRecord>(s, l.audioPartFirst + ContentConverter::MultiAudioPartRecordSize),
                                     0);
    out.node(audio);

    // Clears what an earlier conversion left. Parts without the arpeggio flag are written below
    // just as this call leaves them.
    arpeggio.initialize(false, true, false);
    if (l.performance)
        converter.setModelPerfArpeggioCommon(arpeggio.common, s);
    else
        converter.setModelMultiArpeggioCommon(arpeggio.common, s);
    out.node(arpeggio.common);

    for (UINT32 p = 0; p < l.partSum; ++p) {
        UINT8 const flags = s[PartFirst + p * ContentConverter::MultiPartRecordSize + PartFlags];
        // The writer gets the whole source, not the part record: the settings exist once, ahead of
        // the parts, so every flagged part receives the same ones. Flagged or not, each part gets
        // a record.
        if (flags & PartFlagArpeggio) converter.setModelMultiArpeggioPart(arpeggio.parts[p], s);
        out.node(arpeggio.parts[p]);
    }
    return out.finish();
}

} // namespace

// ---- block writers ----------------------------------------------------------------

void ContentConverter::setModelPerfCommon(MultiModel::CommonNode& node, UINT8 const* source) {
    // The zero-filled array ends the name, provided NameSize is above ten. A name without a zero
    // byte is cut after ten characters, before the bytes that follow it.
    if (!source) return;
    // Up to the first zero among the ten characters, as they are.
    char name[MultiModel::NameSize] = {};
    for (UINT32 i = 0; i < PerfNameChars && source[PerfName + i] != 0; ++i)
        name[i] = static_cast<char>(source[PerfName + i]);
    node.name.setToServer(name, ModelSrv_tollan::ModelPartIndex_All, node.name.getRoot(), false);
    writeCommon(node, source, true);
}

// Leaves the name alone, so the caller has to initialize the node first if an old name must not
// remain.
void ContentConverter::setModelMultiCommon(MultiModel::CommonNode& node, UINT8 const* source) {
    if (!source) return;
    writeCommon(node, source, false);
}

void ContentConverter::setModelMultiPart(MultiModel::PartNode& node, nebla_kv_multi_part_param_t const* part,
                                         UINT8 insertionSwitch, UINT8 partSwitch) {
    if (!part) return;
    for (PartRow const& r : partRows) {
        UINT8 const value = partValue(r, part->byte, insertionSwitch, partSwitch);
        switch (r.block) {
        case Block::Voice: node.voice.set(value, r.index, false); break;
        case Block::Eq: node.eq.param8.set(value, r.index, false); break;
        case Block::Param8: node.param8.set(value, r.index, false); break;
        }
    }
}

void ContentConverter::setModelMultiAudioPart(MultiModel::AudioInputPartNode& node,
                                              nebla_kv_multi_audio_part_param_t const* part, UINT8 insertionSwitch) {
    if (!part) return;
    // The position in the list is the target index and the entry is the source byte. From index 5
    // on they differ, since byte 5 is skipped: index 5 takes byte 6 and index 6 takes byte 7.
    for (UINT32 i = 0; i < std::size(audioPartBytes); ++i) node.param8.set(part->byte[audioPartBytes[i]], i, false);
    node.param8.set(insertionSwitch, AudioPartInsertionSwitch, false);
}

void ContentConverter::setModelMultiInsertion(MultiModel::InsertionNode& node, UINT8 const* source) {
    if (!source) return;
    setModelInsertion(node.blocks[0], reinterpret_cast<nebla_kv_insertion_param_t const*>(source + InsertionBlockA));
    setModelInsertion(node.blocks[1], reinterpret_cast<nebla_kv_insertion_param_t const*>(source + InsertionBlockB));
}

void ContentConverter::setModelPerfArpeggioCommon(ArpeggioModel::CommonNode& node, UINT8* source) {
    if (!source) return;
    // "Select", the fixed values and the tempo as a voice has them; then the switch.
    setModelVoiceArpeggioCommon(node, source);
    node.param8.set(source[ArpSwitch], ArpCommonSwitch, false);
}

void ContentConverter::setModelMultiArpeggioCommon(ArpeggioModel::CommonNode& node, UINT8* source) {
    if (!source) return;
    setModelVoiceArpeggioCommon(node, source);
    // Comes after the voice writer, which fills the same node; the other way round its values
    // would replace the switch and the fixed tempo of 90.
    node.param8.set(source[ArpSwitch], ArpCommonSwitch, false);
    node.param16.set(MultiArpeggioTempo, ArpCommonTempo, false);
}

void ContentConverter::setModelMultiArpeggioPart(ArpeggioModel::PartNode& node, UINT8 const* source) {
    if (!source) return;
    setModelVoiceArpeggioPart(node, source);
    // Callers pick the parts whose arpeggio flag is set, so the switch is simply on. The MIDI
    // output settings come from the common bytes 17 and 18 and are thus equal for all parts.
    node.param8.set(1, ArpPartSwitch, false);
    node.param8.set(source[ArpMidiOutSwitch], ArpPartMidiOutSwitch, false);
    node.param8.set(source[ArpMidiOutChannel], ArpPartMidiOutChannel, false);
}

// ---- conversions ------------------------------------------------------------------

_ContSrvResult ContentConverter::convertPerformance(Data const& source, Data& destination) {
    return convertMultiContent(*this, performanceLayout, source, destination);
}

_ContSrvResult ContentConverter::convertMulti(Data const& source, Data& destination) {
    return convertMultiContent(*this, multiLayout, source, destination);
}

// Walks the size-prefixed records of a converted multi up to the first part that plays a user
// bank. False means either no such part or data that ends early; the two are not told apart. The
// call overwrites multiModel_ and leaves the read position where the walk stopped.
bool ContentConverter::isUserVoiceInPerformance(Data& multi) {
    multi.rewind();
    multiModel_.initialize(true);

    // The size of the record at the read position, when the whole record is there.
    auto readRecordSize = [&multi](UINT32& size) {
        // Testing the size against the rest of the data keeps the image pointer and the seek of
        // the callers inside the buffer.
        return multi.read(&size, 1) == 1 && size <= multi.getRestSize();
    };

    // Common, reverb, chorus, insertion, master EQ, master effect.
    constexpr UINT32 LeadingRecordSum = 6;
    // The contents of these records do not matter here, so each is skipped by its size. The number
    // must match the records convertMultiContent writes before the part count.
    for (UINT32 i = 0; i < LeadingRecordSum; ++i) {
        UINT32 size = 0;
        if (!readRecordSize(size) || multi.seek(static_cast<SINT32>(size), 1) != 0) return false;
    }
    UINT32 partSum = 0;
    if (multi.read(&partSum, 1) != 1 || partSum == 0) return false;

    MultiModel::PartNode& part = multiModel_.parts[0];
    // Ends with the data: a count larger than the records there are reads no further.
    for (UINT32 p = 0; p < partSum; ++p) {
        UINT32 size = 0;
        if (!readRecordSize(size)) return false;
        UINT8 const* image = multi.convertToPointer(multi.tell());
        // A record the part node does not take leaves nothing to look at.
        bool const loaded = part.setMemoryImage(image, size, false, ModelSrv_tollan::ModelPartIndex_All) != 0;
        // Moves on before the loaded test, so that a record the node refused is still skipped and
        // the next pass starts at a size field.
        if (multi.seek(static_cast<SINT32>(size), 1) != 0) return false;
        if (!loaded) continue;
        UINT8 msb = 0, lsb = 0;
        part.voice.get(msb, CMA_tollan::PartVoiceSpecInterface::Index_Msb, false);
        part.voice.get(lsb, CMA_tollan::PartVoiceSpecInterface::Index_Lsb, false);
        if (isUserBank(msb, lsb)) return true;
    }
    return false;
}

} // namespace ContSrv_tollan
