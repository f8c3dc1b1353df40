// The sibling's normal and drum voices into a voice of this instrument: the
// voice-level blocks (name, common, insertion, voice arpeggio) and the record
// order of a converted voice.
#include "appservices/converter/ContentConverter.h"
#include "contents/files/Data.h"
#include "services/events/UDebug.h"
#include "services/model/ModelDefs.h"

#include <cstddef>
#include <cstring>
#include <iterator>

namespace ContSrv_tollan {

namespace {

using CommonNode = CMA_tollan::VoiceParameterModel::CommonNode;
using CMA_tollan::EffectSpecTableBase;

// ---------------------------------------------------------------- common rows

enum class CommonOp : UINT8 {
    Byte,           // count parameters from count bytes
    Fixed,          // one parameter, the value in `offset`
    CategoryMain,   // the main category of the pair at offset, offset + 1
    CategorySub,    // its sub category
    Knob,           // the knob function byte, translated
    LfoDestination, // the byte plus 64
    ControllerSets, // count sets of 5 bytes: source, destination (2), depth, unused
};

struct CommonRow {
    CommonOp op;
    UINT8 index;
    // A position in the source voice, except for Fixed, where it is the value itself.
    UINT16 offset;
    // Bytes for Byte, sets for ControllerSets. The other operations write one parameter and keep
    // this at 1, which commonRowIndexEnd relies on.
    UINT8 count;
};

constexpr UINT16 CategoryBytes = 12;
constexpr UINT16 KnobByte = 52;
// A set takes 5 source bytes but fills 3 parameters, so six sets read 30 bytes and fill 18
// indices. In a normal voice that is bytes 244 to 273 and indices 39 to 56.
constexpr UINT32 ControllerSetBytes = 5;
constexpr UINT32 ControllerSetParams = 3;

// In the order they are written.
constexpr CommonRow normalCommonRows[] = {
    {CommonOp::CategoryMain, 0, CategoryBytes, 1},
    {CommonOp::CategorySub, 1, CategoryBytes, 1},
    {CommonOp::Fixed, 2, 16, 1},
    {CommonOp::Fixed, 3, 0, 1},
    {CommonOp::Knob, 4, KnobByte, 1},
    {CommonOp::Byte, 5, 53, 1},
    {CommonOp::Fixed, 6, 64, 1},
    {CommonOp::Byte, 7, 73, 1},
    {CommonOp::Byte, 8, 55, 2},
    {CommonOp::Byte, 10, 74, 1},
    {CommonOp::Byte, 11, 57, 3},
    {CommonOp::Byte, 14, 61, 1},
    {CommonOp::Byte, 15, 71, 2},
    {CommonOp::Byte, 17, 62, 2},
    {CommonOp::Fixed, 19, 1, 1},
    {CommonOp::Fixed, 20, 1, 1},
    {CommonOp::Fixed, 21, 1, 1},
    {CommonOp::Fixed, 22, 8, 1},
    {CommonOp::Byte, 23, 83, 4},
    {CommonOp::Byte, 27, 97, 1},
    {CommonOp::Byte, 28, 87, 6},
    {CommonOp::Byte, 34, 98, 1},
    {CommonOp::Byte, 35, 93, 2},
    {CommonOp::ControllerSets, 39, 244, 6},
    {CommonOp::Byte, 57, 274, 10},
    {CommonOp::Fixed, 67, 0, 1},
    {CommonOp::LfoDestination, 68, 284, 1},
    {CommonOp::Byte, 69, 285, 1},
    {CommonOp::LfoDestination, 70, 287, 1},
    {CommonOp::Byte, 71, 288, 1},
    {CommonOp::LfoDestination, 72, 290, 1},
    {CommonOp::Byte, 73, 291, 1},
    {CommonOp::Byte, 74, 293, 19},
};

// Drum voices have fewer rows than normal ones: writeCommonRows leaves indices such as 6, 9 to 14
// and 57 onwards as the node holds them. Indices 37 and 38 are filled here but not by the normal
// rows.
constexpr CommonRow drumCommonRows[] = {
    {CommonOp::CategoryMain, 0, CategoryBytes, 1},
    {CommonOp::CategorySub, 1, CategoryBytes, 1},
    {CommonOp::Fixed, 2, 12, 1},
    {CommonOp::Fixed, 3, 4, 1},
    {CommonOp::Knob, 4, KnobByte, 1},
    {CommonOp::Byte, 5, 53, 1},
    {CommonOp::Byte, 7, 73, 1},
    {CommonOp::Byte, 8, 55, 1},
    {CommonOp::Byte, 15, 71, 2},
    {CommonOp::Byte, 17, 69, 2},
    {CommonOp::Fixed, 19, 1, 1},
    {CommonOp::Fixed, 20, 1, 1},
    {CommonOp::Fixed, 21, 1, 1},
    {CommonOp::Fixed, 22, 73, 1},
    {CommonOp::Byte, 23, 82, 1},
    {CommonOp::Byte, 28, 84, 2},
    {CommonOp::Byte, 35, 86, 2},
    {CommonOp::Byte, 37, 91, 2},
    {CommonOp::ControllerSets, 39, 235, 6},
};

// The first source byte behind what the row reads. Fixed reads nothing and returns 0, since its
// offset is a value and must not be checked as a position.
constexpr UINT32 commonRowEnd(CommonRow const& row) {
    switch (row.op) {
    case CommonOp::Fixed: return 0;
    case CommonOp::CategoryMain:
    case CommonOp::CategorySub: return row.offset + 2u;
    case CommonOp::Knob:
    case CommonOp::LfoDestination: return row.offset + 1u;
    case CommonOp::Byte: return static_cast<UINT32>(row.offset) + row.count;
    case CommonOp::ControllerSets: return row.offset + ControllerSetBytes * row.count;
    }
    // An operation without a case gets the largest value, so commonRowsFit refuses its row and the
    // build stops until the operation is handled here.
    return 0xFFFFFFFFu;
}

constexpr UINT32 commonRowIndexEnd(CommonRow const& row) {
    return row.op == CommonOp::ControllerSets ? row.index + ControllerSetParams * row.count
                                              : static_cast<UINT32>(row.index) + row.count;
}

// writeCommonRows checks no bounds of its own. This compile-time test is what keeps the rows from
// reading into the element records or writing past the last param8 index.
template <std::size_t N> constexpr bool commonRowsFit(CommonRow const (&rows)[N], UINT32 firstRecord) {
    for (auto const& row : rows)
        if (commonRowEnd(row) > firstRecord || commonRowIndexEnd(row) > CMA_tollan::voiceCommonParam8SpecSum)
            return false;
    return true;
}
static_assert(commonRowsFit(normalCommonRows, ContentConverter::NormalVoiceElementFirst));
static_assert(commonRowsFit(drumCommonRows, ContentConverter::DrumVoiceKeyFirst));

void putCommon(CommonNode& node, UINT32 index, UINT8 value) { node.param8.set(value, index, false); }

template <std::size_t N> void writeCommonRows(CommonNode& node, CommonRow const (&rows)[N], UINT8 const* voice) {
    for (auto const& row : rows) {
        // For Fixed this address means nothing and is not read.
        UINT8 const* at = voice + row.offset;
        switch (row.op) {
        case CommonOp::Byte:
            for (UINT32 i = 0; i < row.count; ++i) putCommon(node, row.index + i, at[i]);
            break;
        case CommonOp::Fixed: putCommon(node, row.index, static_cast<UINT8>(row.offset)); break;
        case CommonOp::CategoryMain:
            // The cast drops the high byte and so keeps the main category; the next case looks the
            // same pair up again and shifts the sub category down.
            putCommon(node, row.index, static_cast<UINT8>(ContentConverter::getVoiceCategory(at[0], at[1])));
            break;
        case CommonOp::CategorySub:
            putCommon(node, row.index, static_cast<UINT8>(ContentConverter::getVoiceCategory(at[0], at[1]) >> 8));
            break;
        case CommonOp::Knob: putCommon(node, row.index, ContentConverter::getVoiceKnobFunctionNumber(at[0])); break;
        case CommonOp::LfoDestination: putCommon(node, row.index, static_cast<UINT8>(at[0] + 64)); break;
        case CommonOp::ControllerSets:
            for (UINT32 s = 0; s < row.count; ++s) {
                UINT8 const* set = at + ControllerSetBytes * s;
                UINT32 const index = row.index + ControllerSetParams * s;
                putCommon(node, index, set[0]);
                // The two destination bytes start at set + 1, and the translation uses the second
                // of them, set[2]. The fifth byte, set[4], is not copied.
                putCommon(node, index + 1, ContentConverter::getControllerDestination(set + 1));
                putCommon(node, index + 2, set[3]);
            }
            break;
        }
    }
}

// ---------------------------------------------------------------- source layouts

// Where the voice-level blocks of each kind of source voice lie.
struct VoiceSourceLayout {
    UINT32 connection;
    UINT32 reverb;
    UINT32 chorus;
    UINT32 insertionA;
    UINT32 insertionB;
    // The number of element records written, not the number the source holds: convertNormalVoice
    // fills the surplus with switched-off elements.
    UINT32 elementSum;
};

// The blocks lie back to back: reverb 103 + 36 = 139, chorus 139 + 37 = 176, first insertion 176 +
// 34 = 210, second 210 + 34 = 244, where the controller sets begin. The drum layout is the same
// sequence 9 bytes earlier.
constexpr VoiceSourceLayout normalLayout{99, 103, 139, 176, 210,
                                         ContentConverter::ConvertedVoiceElementSum};
constexpr VoiceSourceLayout drumLayout{90, 94, 130, 167, 201,
                                       ContentConverter::DrumVoiceKeySum};

// No block may overlap the next or reach the first element record, because convertVoice writes
// converted blocks back and an overlap would change data that is still to be read.
constexpr bool blocksFit(VoiceSourceLayout const& l, UINT32 firstRecord) {
    return l.connection < firstRecord && l.reverb + sizeof(nebla_kv_reverb_param_t) <= l.chorus &&
           l.chorus + sizeof(nebla_kv_chorus_param_t) <= l.insertionA &&
           l.insertionA + sizeof(nebla_kv_insertion_param_t) <= l.insertionB &&
           l.insertionB + sizeof(nebla_kv_insertion_param_t) <= firstRecord;
}
static_assert(blocksFit(normalLayout, ContentConverter::NormalVoiceElementFirst));
static_assert(blocksFit(drumLayout, ContentConverter::DrumVoiceKeyFirst));
// Since the records fill the source exactly, a pointer built from the first offset, the record
// size and an element number below the sum stays inside the voice.
static_assert(ContentConverter::NormalVoiceElementFirst +
                  ContentConverter::NormalVoiceSourceElementSum * ContentConverter::NormalElementRecordSize ==
              ContentConverter::SourceSize_NormalVoice);
static_assert(ContentConverter::DrumVoiceKeyFirst +
                  ContentConverter::DrumVoiceKeySum * ContentConverter::DrumKeyRecordSize ==
              ContentConverter::SourceSize_DrumVoice);

// The source's blocks are bytes at any offset: they are copied out, converted and
// copied back, since the conversion changes the source in place.
template <class Block> Block takeBlock(UINT8 const* at) {
    Block block;
    std::memcpy(&block, at, sizeof block);
    return block;
}
template <class Block> void putBack(UINT8* at, Block const& block) { std::memcpy(at, &block, sizeof block); }

// ---------------------------------------------------------------- arpeggio

constexpr UINT32 ArpCurrentType = 20;
constexpr UINT32 ArpSwitch = 22;
// Nine bytes from here, 23 to 31, are copied as one run to param8 indices 4 to 12.
constexpr UINT32 ArpHold = 23;       // to change timing at 31
constexpr UINT32 ArpQuantizeValue = 32;
constexpr UINT32 ArpQuantizeStrength = 33;
constexpr UINT32 ArpVelocityRate = 34; // then gate time rate and swing, pairs
constexpr UINT32 ArpTempo = 40;
constexpr UINT32 ArpSlots = 42;
constexpr UINT32 ArpSlotSum = 5;
// Five slots of two bytes end just before byte 52, the knob byte, so overwriting a slot cannot
// touch the common data.
static_assert(ArpSlots + 2 * ArpSlotSum <= 52);

// Both variants of the audition block hold the same values; a voice is written
// with the drum variant's.
constexpr UINT8 AuditionVoiceType = 1;

} // namespace

// ---------------------------------------------------------------- voice-level blocks

UINT32 ContentConverter::setModelVoiceName(CommonNode& node, UINT8 const* name) {
    // On null the node keeps its name. convertVoice passes the voice itself, because the name is
    // its first bytes, and does not look at the result.
    if (!name) return ModelSrv_tollan::ModelResult_NotFound;
    char text[VoiceNameChars + 1];
    std::memcpy(text, name, VoiceNameChars);
    text[VoiceNameChars] = 0;
    // Trailing blanks and zeros go; an all-blank name becomes empty.
    for (UINT32 i = VoiceNameChars; i > 0 && (text[i - 1] == ' ' || text[i - 1] == 0); --i) text[i - 1] = 0;
    // Path and list separators of the content files cannot stand in a name.
    for (char& c : text)
        if (c == '/' || c == ':') c = '_';
    // Zero-filled, so a shorter text is followed by zeros. strnlen also ends the name at a zero in
    // its middle, which the trimming from the end does not reach.
    char buffer[CMA_tollan::VoiceParameterModel::NameSize] = {};
    std::memcpy(buffer, text, strnlen(text, VoiceNameMax));
    return node.name.setToServer(buffer, ModelSrv_tollan::ModelPartIndex_All, node.name.getRoot(), false);
}

void ContentConverter::setModelNormalVoiceCommon(CommonNode& node, UINT8 const* voice) {
    if (!voice) return;
    node.type.set(CMA_tollan::VoiceParameterModel::VoiceType_Normal, false);
    writeCommonRows(node, normalCommonRows, voice);
}

void ContentConverter::setModelDrumVoiceCommon(CommonNode& node, UINT8 const* voice) {
    if (!voice) return;
    node.type.set(CMA_tollan::VoiceParameterModel::VoiceType_Drum, false);
    writeCommonRows(node, drumCommonRows, voice);
}

void ContentConverter::setModelVoiceInsertion(CMA_tollan::VoiceParameterModel::InsertionNode& node, UINT8 connection,
                                              nebla_kv_insertion_param_t const* blockA,
                                              nebla_kv_insertion_param_t const* blockB) {
    node.param8.set(connection, CMA_tollan::VoiceParameterModel::InsertionNode::Index_ConnectType, false);
    node.param16.set(0, EffectSpecTableBase::Index_Type, false);
    setModelInsertion(node.blocks[0], blockA);
    setModelInsertion(node.blocks[1], blockB);
}

// Takes a writable voice because it may change the first slot, and so has to run before
// setModelVoiceArpeggioPart, which reads the slots. The other way round, the part would keep the
// old first type while the selection points at it.
void ContentConverter::setModelVoiceArpeggioCommon(CMA_tollan::ArpeggioParameterModel::CommonNode& node,
                                                   UINT8* voice) {
    if (!voice) return;
    UINT16 const current = neblaPairValue(voice + ArpCurrentType);
    UINT8 select = 0;
    bool found = false;
    // The search stops at the first match, so a type held at indices 1 and 3 selects 1.
    for (UINT32 n = 0; n < ArpSlotSum && !found; ++n) {
        if (neblaPairValue(voice + ArpSlots + 2 * n) == current) {
            select = static_cast<UINT8>(n);
            found = true;
        }
    }
    // A type in no slot takes slot 1, so the voice plays what it played before.
    if (!found) {
        // The pair is copied raw; getArpeggioTypeNumber translates it later together with the
        // other slots. The slot's former type is lost, and select is still 0, which now names the
        // current type.
        voice[ArpSlots] = voice[ArpCurrentType];
        voice[ArpSlots + 1] = voice[ArpCurrentType + 1];
    }
    auto& p8 = node.param8;
    p8.set(select, 6, false);                // "Select"
    p8.set(1, 0, false);                     // "Switch"
    p8.set(0, 1, false);                     // "Synchro Quantize Value"
    for (UINT32 i = 2; i <= 5; ++i) p8.set(128, i, false); // the four offsets
    node.param16.set(neblaPairValue(voice + ArpTempo), 0, false); // "Tempo"
}

void ContentConverter::setModelVoiceArpeggioPart(CMA_tollan::ArpeggioParameterModel::PartNode& node,
                                                 UINT8 const* voice) {
    if (!voice) return;
    auto& p8 = node.param8;
    p8.set(voice[ArpSwitch], 0, false);
    p8.set(0, 1, false); // "MIDI Out Switch"
    p8.set(0, 2, false); // "MIDI Out Channel"
    p8.set(1, 3, false); // "Loop"
    for (UINT32 i = 0; i < 9; ++i) p8.set(voice[ArpHold + i], 4 + i, false); // "Hold" .. "Change Timing"
    p8.set(static_cast<UINT8>(voice[ArpQuantizeValue] + 1), 13, false);
    p8.set(voice[ArpQuantizeStrength], 14, false);
    // The pairs at bytes 34, 36 and 38 go to indices 15, 16 and 17. A pair of 1 and 72 is 200 and
    // fits the 8-bit parameter.
    for (UINT32 i = 0; i < 3; ++i) p8.set(neblaPairByte(voice + ArpVelocityRate + 2 * i), 15 + i, false);
    for (UINT32 i = 18; i <= 20; ++i) p8.set(64, i, false);
    UINT8 const fixed[] = {1, 0, 1, 1, 64}; // accent start quantize .. random SFX velocity offset
    for (UINT32 i = 0; i < std::size(fixed); ++i) p8.set(fixed[i], 21 + i, false);
    for (UINT32 i = 26; i <= 35; ++i) p8.set(128, i, false);
    // Slot order is kept, so the index chosen by setModelVoiceArpeggioCommon names the same entry
    // here. A type that cannot be translated becomes 0.
    for (UINT32 i = 0; i < ArpSlotSum; ++i)
        node.param16.set(getArpeggioTypeNumber(voice + ArpSlots + 2 * i), i, false);
}

// ---------------------------------------------------------------- conversions

namespace {

// Everything of a voice but its elements; `elements` fills and writes those.
template <class Elements>
_ContSrvResult convertVoice(ContentConverter& converter, UINT8* voice, Data& destination,
                            VoiceSourceLayout const& layout, bool drum, Elements const& elements) {
    // The nodes belong to the converter and are reused, so each is filled and written before
    // anything refills it. The order of the writes is the format: readConvertedVoice expects
    // common, insertion, reverb, chorus, the count and then the elements.
    auto& voiceModel = converter.voiceModel();
    auto& multiModel = converter.multiModel();
    auto& arpeggioModel = converter.arpeggioModel();
    ContentConverter::RecordWriter out(converter, destination);

    converter.setModelVoiceName(voiceModel.common, voice);
    if (drum)
        converter.setModelDrumVoiceCommon(voiceModel.common, voice);
    else
        converter.setModelNormalVoiceCommon(voiceModel.common, voice);
    out.node(voiceModel.common);

    auto& insertion = voiceModel.insertion;
    // Conversion comes first, each block against its own spec16, because setModelVoiceInsertion is
    // given the converted copies and not the voice's bytes.
    auto blockA = takeBlock<nebla_kv_insertion_param_t>(voice + layout.insertionA);
    auto blockB = takeBlock<nebla_kv_insertion_param_t>(voice + layout.insertionB);
    ContentConverter::convertEffectBlock(blockA, insertion.blocks[0].spec16);
    ContentConverter::convertEffectBlock(blockB, insertion.blocks[1].spec16);
    // The converted blocks replace the originals, so a second pass over the same bytes would start
    // from converted effect data.
    putBack(voice + layout.insertionA, blockA);
    putBack(voice + layout.insertionB, blockB);
    converter.setModelVoiceInsertion(insertion, voice[layout.connection], &blockA, &blockB);
    out.node(insertion);

    auto reverb = takeBlock<nebla_kv_reverb_param_t>(voice + layout.reverb);
    ContentConverter::convertEffectBlock(reverb, multiModel.reverb.spec16);
    putBack(voice + layout.reverb, reverb);
    converter.setModelReverb(multiModel.reverb, &reverb);
    out.node(multiModel.reverb);

    auto chorus = takeBlock<nebla_kv_chorus_param_t>(voice + layout.chorus);
    ContentConverter::convertEffectBlock(chorus, multiModel.chorus.spec16);
    putBack(voice + layout.chorus, chorus);
    converter.setModelChorus(multiModel.chorus, &chorus);
    out.node(multiModel.chorus);

    // The count goes ahead of the elements because a reader learns from it how many records
    // follow. If it cannot be written, everything after it is skipped and finish supplies the
    // result.
    if (!out.count(layout.elementSum)) return out.finish();
    // One node serves all elements in turn, so each must be written out before the next is set up.
    auto& element = voiceModel.elements[0];
    for (UINT32 e = 0; e < layout.elementSum; ++e) {
        elements(element, e);
        out.node(element);
    }

    auto& eq = multiModel.parts[0].eq;
    // Nothing from the source goes into this node; it is written with its initial values to keep
    // its place in the record order.
    eq.initialize(true);
    out.node(eq);
    converter.setModelVoiceArpeggioCommon(arpeggioModel.common, voice);
    out.node(arpeggioModel.common);
    converter.setModelVoiceArpeggioPart(arpeggioModel.parts[0], voice);
    out.node(arpeggioModel.parts[0]);
    voiceModel.audition.initialize(AuditionVoiceType, false);
    out.node(voiceModel.audition);
    return out.finish();
}

} // namespace

_ContSrvResult ContentConverter::convertNormalVoice(Data const& source, Data& destination) {
    // The pointer is writable although the source is const, because the conversion rewrites the
    // effect blocks and sometimes the first arpeggio slot.
    UINT8* voice = sourceBytes(source, SourceSize_NormalVoice);
    if (!voice) {
        UDebug::dumpError("ContentConverter::convertNormalVoice: the source holds %u bytes, a voice %u.\n",
                          source.getSize(), SourceSize_NormalVoice);
        // This return comes before a RecordWriter exists, so no record has been written to the
        // destination.
        return ContSrvResult_ShortRead;
    }
    return convertVoice(*this, voice, destination, normalLayout, false,
                        [&](CMA_tollan::VoiceParameterModel::ElementNode& element, UINT32 e) {
                            // Clears what the previous element left in the shared node; otherwise
                            // the switched-off elements at the end would carry the last real
                            // element's values.
                            element.initialize(true);
                            // The source has only NormalVoiceSourceElementSum records. Past them
                            // no source pointer is formed, and only the switch is changed from the
                            // initial values.
                            if (e < NormalVoiceSourceElementSum)
                                setModelNormalVoiceElement(element, e,
                                                           voice + NormalVoiceElementFirst + NormalElementRecordSize * e);
                            else
                                element.param8.set(0, 0, false); // "Element Switch"
                        });
}

_ContSrvResult ContentConverter::convertDrumVoice(Data const& source, Data& destination) {
    UINT8* voice = sourceBytes(source, SourceSize_DrumVoice);
    if (!voice) {
        UDebug::dumpError("ContentConverter::convertDrumVoice: the source holds %u bytes, a drum voice %u.\n",
                          source.getSize(), SourceSize_DrumVoice);
        return ContSrvResult_ShortRead;
    }
    // The keys share the node without being initialised: each writes only its own rows.
    return convertVoice(*this, voice, destination, drumLayout, true,
                        [&](CMA_tollan::VoiceParameterModel::ElementNode& element, UINT32 key) {
                            // A parameter that setModelDrumVoiceElement does not write is carried
                            // from key to key into the following records.
                            setModelDrumVoiceElement(element, key, voice + DrumVoiceKeyFirst + DrumKeyRecordSize * key);
                        });
}

} // namespace ContSrv_tollan
