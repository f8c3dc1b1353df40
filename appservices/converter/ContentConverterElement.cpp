// One element or drum key of the sibling's voice into the voice model's element node.
#include "appservices/converter/ContentConverter.h"
#include "appservices/converter/CorrectionOff.h"

#include <algorithm>
#include <cstddef>

namespace ContSrv_tollan {

namespace {

using ElementNode = CMA_tollan::VoiceParameterModel::ElementNode;

// The operation decides what `offset` means and how many source bytes a row reads. A new value
// needs a case in rowEnd() as well as in writeRows(); without the former, the compile-time check
// of its table fails.
enum class Op : UINT8 {
    Byte,          // count parameters from count bytes
    Pair,          // count parameters from count pairs, cut to 8 bits
    Fixed,         // one parameter, the value in `offset`
    Bits,          // count parameters from bits 0.. of one byte
    EqGain,        // one byte, 64 (0 dB) when it is 0
    BreakPoints,   // four bytes written with the node's correction off
    WaveSelect,    // 1 when the wave bank byte is not 0
    ElementNumber, // the element's own number
    KeyOnDelay,    // the byte minus 5, modulo 256
    FilterTimes,   // the filter-envelope rule over bytes 103 to 117
};

// One step from record to parameters. {Byte, 3, 5, 7} copies bytes 5 to 11 into parameters 3 to 9,
// {Pair, 54, 49, 4} turns bytes 49 to 56 into parameters 54 to 57, and {Fixed, 40, 127, 1} sets
// parameter 40 to 127 without reading the record.
struct ElementRow {
    Op op;
    UINT8 index;
    UINT8 offset;
    UINT8 count;
};

// Filter envelope: hold time, three times, the release time, then five level pairs.
constexpr UINT8 FegHoldTime = 103;
// Bytes 104 to 106 hold attack, decay 1 and decay 2, which pass through the rule; the release time
// in byte 107 is copied by a row of its own.
constexpr UINT8 FegAttackTime = 104;
// Five pairs take bytes 108 to 117. They are read twice: as input to the time rule and as
// parameters 96 to 100.
constexpr UINT8 FegLevels = 108;
constexpr UINT8 FegLevelSum = 5;
// The adjusted times go to parameters 92 to 94, between the hold time at 91 and the release time
// at 95.
constexpr UINT8 FegAttackIndex = 92;

// In the order the rows are written.
constexpr ElementRow normalElementRows[] = {
    {Op::WaveSelect, 1, 1, 1},      {Op::Byte, 0, 0, 1},          {Op::ElementNumber, 2, 0, 1},
    {Op::Byte, 3, 5, 7},            {Op::Fixed, 10, 0, 1},        {Op::Byte, 11, 12, 7},
    {Op::KeyOnDelay, 31, 28, 1},    {Op::Byte, 18, 19, 2},        {Op::Byte, 20, 22, 2},
    {Op::Bits, 22, 25, 6},          {Op::Bits, 28, 27, 3},        {Op::Fixed, 32, 0, 1},
    {Op::Byte, 33, 29, 2},          {Op::Fixed, 35, 0, 1},        {Op::Byte, 36, 31, 1},
    {Op::Byte, 37, 33, 3},          {Op::Fixed, 40, 127, 1},      {Op::Byte, 41, 36, 5},
    {Op::Byte, 46, 42, 2},          {Op::Byte, 48, 57, 2},        {Op::BreakPoints, 50, 45, 4},
    {Op::Byte, 58, 44, 1},          {Op::Pair, 54, 49, 4},        {Op::Byte, 59, 59, 3},
    {Op::Byte, 62, 63, 1},          {Op::Byte, 63, 84, 2},        {Op::Byte, 65, 88, 1},
    {Op::Byte, 66, 64, 5},          {Op::Byte, 76, 79, 5},        {Op::Byte, 81, 86, 2},
    {Op::Pair, 71, 69, 5},          {Op::Byte, 83, 89, 1},        {Op::Pair, 84, 90, 1},
    {Op::Byte, 85, 92, 1},          {Op::Byte, 86, 94, 2},        {Op::Pair, 88, 96, 1},
    {Op::Pair, 89, 99, 2},          {Op::Byte, 91, FegHoldTime, 1}, {Op::FilterTimes, FegAttackIndex, FegAttackTime, 3},
    {Op::Byte, 95, 107, 1},         {Op::Byte, 101, 118, 5},      {Op::Byte, 106, 137, 2},
    {Op::BreakPoints, 108, 124, 4}, {Op::Byte, 116, 123, 1},      {Op::Byte, 117, 136, 1},
    {Op::Pair, 96, FegLevels, FegLevelSum}, {Op::Pair, 112, 128, 4}, {Op::Byte, 118, 139, 2},
    {Op::Pair, 120, 141, 1},        {Op::EqGain, 121, 143, 1},    {Op::Pair, 122, 144, 1},
    {Op::EqGain, 123, 146, 1},      {Op::Byte, 124, 147, 12},
};

// Names far fewer parameters than the element table. A parameter without a row here, such as 2 or
// 9, keeps whatever the node held before.
constexpr ElementRow drumKeyRows[] = {
    {Op::WaveSelect, 1, 1, 1}, {Op::Byte, 0, 0, 1},     {Op::Byte, 3, 3, 3},     {Op::Byte, 6, 11, 3},
    {Op::Byte, 18, 14, 2},     {Op::Byte, 20, 17, 2},   {Op::Byte, 33, 19, 2},   {Op::Byte, 37, 22, 3},
    {Op::Byte, 44, 28, 1},     {Op::Byte, 59, 31, 3},   {Op::Pair, 84, 35, 1},   {Op::Byte, 85, 37, 2},
    {Op::Pair, 88, 40, 1},     {Op::Byte, 118, 42, 2},  {Op::Pair, 120, 44, 1},  {Op::EqGain, 121, 46, 1},
    {Op::Pair, 122, 47, 1},    {Op::EqGain, 123, 49, 1},
};

// Wave bank byte and wave number pair of each record.
constexpr UINT32 WaveBank = 1;
// No row covers the wave number pair; it is read separately for the 16-bit parameter.
constexpr UINT32 NormalWavePair = 3;
constexpr UINT32 DrumWavePair = 6;
// For this bank a drum key gets wave number 1 and its pair is not read.
constexpr UINT8 DrumUserWaveBank = 1;
// An index into param16, unrelated to parameter 0 of param8 that the tables write.
constexpr UINT32 WaveNumberIndex = 0;

// One past the last source byte a row reads.
constexpr UINT32 rowEnd(ElementRow const& row) {
    // Fixed and ElementNumber read no source byte, so they end at 0 and fit any record.
    switch (row.op) {
    case Op::Fixed:
    case Op::ElementNumber: return 0;
    case Op::Bits:
    case Op::EqGain:
    case Op::WaveSelect:
    case Op::KeyOnDelay: return row.offset + 1u;
    case Op::Pair: return row.offset + 2u * row.count;
    // The rule reads past its own three bytes up to the last level pair: 108 + 2 * 5 = 118.
    case Op::FilterTimes: return FegLevels + 2u * FegLevelSum;
    case Op::Byte:
    case Op::BreakPoints: return static_cast<UINT32>(row.offset) + row.count;
    }
    // Larger than any record, so an operation without a case is rejected by rowsFit().
    return 0xFFFFFFFFu;
}

// One past the last parameter a row writes.
constexpr UINT32 rowIndexEnd(ElementRow const& row) {
    // Break points are written four at a time whatever the count says, which is why rowsFit() also
    // insists on a count of 4.
    return row.op == Op::BreakPoints ? row.index + 4u : static_cast<UINT32>(row.index) + row.count;
}

// Proves during compilation that no row reads beyond the record or writes beyond the node's 8-bit
// parameters, so writeRows() needs no checks at run time.
template <std::size_t N> constexpr bool rowsFit(ElementRow const (&rows)[N], UINT32 recordSize) {
    for (auto const& row : rows)
        if (rowEnd(row) > recordSize || rowIndexEnd(row) > CMA_tollan::voiceElementParam8SpecSum ||
            (row.op == Op::BreakPoints && row.count != 4))
            return false;
    return true;
}
static_assert(rowsFit(normalElementRows, ContentConverter::NormalElementRecordSize));
static_assert(rowsFit(drumKeyRows, ContentConverter::DrumKeyRecordSize));
// The wave number pairs lie outside the tables, so rowsFit() does not see them and they are
// checked here.
static_assert(NormalWavePair + 2 <= ContentConverter::NormalElementRecordSize);
static_assert(DrumWavePair + 2 <= ContentConverter::DrumKeyRecordSize);


// Written without force, unlike the type LSB of an effect block.
void put(ElementNode& node, UINT32 index, UINT8 value) { node.param8.set(value, index, false); }

// `record` must be non-null and as long as the size its table was checked against. `element`
// matters only to a table with an ElementNumber row.
template <std::size_t N>
void writeRows(ElementNode& node, ElementRow const (&rows)[N], UINT8 const* record, UINT32 element) {
    for (auto const& row : rows) {
        // For Fixed the offset is a value and not a position, so that case must not read through
        // `at`.
        UINT8 const* at = record + row.offset;
        switch (row.op) {
        case Op::Byte:
            for (UINT32 i = 0; i < row.count; ++i) put(node, row.index + i, at[i]);
            break;
        case Op::Pair:
            for (UINT32 i = 0; i < row.count; ++i) put(node, row.index + i, neblaPairByte(at + 2 * i));
            break;
        case Op::Fixed: put(node, row.index, row.offset); break;
        case Op::Bits:
            // Bit 0 goes to the first parameter. With byte 25 equal to 5, parameters 22 and 24
            // become 1, while 23 and 25 to 27 become 0.
            for (UINT32 i = 0; i < row.count; ++i) put(node, row.index + i, static_cast<UINT8>((at[0] >> i) & 1));
            break;
        // Only 0 is replaced; any other gain passes unchanged.
        case Op::EqGain: put(node, row.index, at[0] == 0 ? 64 : at[0]); break;
        case Op::BreakPoints: {
            // Lives until the end of this block, so the four points are stored as given and the
            // rows after them are written under correction again.
            CorrectionOff off(node.param8);
            for (UINT32 i = 0; i < 4; ++i) put(node, row.index + i, at[i]);
            break;
        }
        case Op::WaveSelect: put(node, row.index, at[0] != 0 ? 1 : 0); break;
        case Op::ElementNumber: put(node, row.index, static_cast<UINT8>(element)); break;
        // 64 becomes 59 and 5 becomes 0; smaller bytes wrap, so 3 becomes 254.
        case Op::KeyOnDelay: put(node, row.index, static_cast<UINT8>(at[0] - 5)); break;
        case Op::FilterTimes: {
            UINT8 levels[FegLevelSum];
            // The levels come from the record and not from the node, because their own row is
            // written only later.
            for (UINT32 i = 0; i < FegLevelSum; ++i) levels[i] = neblaPairByte(record + FegLevels + 2 * i);
            auto const times = ContentConverter::filterEnvelopeTimes(levels, record[FegHoldTime], at[0], at[1], at[2]);
            put(node, row.index, times.attack);
            put(node, row.index + 1, times.decay1);
            put(node, row.index + 2, times.decay2);
            break;
        }
        }
    }
}

} // namespace

// Clears times of envelope segments between equal levels, depending on the neighbouring levels.
// With hold time 0, levels 64, 64, 100, 100, 80 and times 10, 20, 30, the attack becomes 0 and
// both decays stay, giving 0, 20, 30.
ContentConverter::FilterEnvelopeTimes ContentConverter::filterEnvelopeTimes(UINT8 const (&levels)[5], UINT8 holdTime,
                                                                            UINT8 attack, UINT8 decay1,
                                                                            UINT8 decay2) {
    UINT8 const l0 = levels[0], l1 = levels[1], l2 = levels[2], l3 = levels[3], l4 = levels[4];
    // The fifth level counts only in this test. Levels 64, 64, 64, 64, 0 are not flat, so with
    // hold time 0 all three times become 0, whereas five equal levels leave them alone.
    bool const flat = l0 == l1 && l1 == l2 && l2 == l3 && l3 == l4;
    if (flat || holdTime != 0) return {attack, decay1, decay2};

    FilterEnvelopeTimes out{attack, decay1, decay2};
    // A segment between two equal levels takes no time.
    if (l0 == l1) out.attack = 0;
    // With equal levels here, decay 1 survives only if the attack moves and the shared level is
    // not 0: levels 0, 64, 64 keep it, while 64, 0, 0 clear it.
    if (l1 == l2) out.decay1 = (l0 == l1) ? 0 : (l1 != 0 ? decay1 : 0);
    // Decay 2 between equal levels is cleared in two cases: when the first four levels are all
    // equal, or when the attack moves and the envelope falls from a non-zero level to 0, as in 64,
    // 100, 0, 0. It stays for 64, 0, 0, 0 and for 0, 64, 64, 64.
    if (l2 == l3) {
        if (l0 == l1)
            out.decay2 = (l1 == l2) ? 0 : decay2;
        else if (l2 == 0)
            out.decay2 = (l1 != 0) ? 0 : decay2;
    }
    return out;
}

// The rows set each of the parameters 0 to 135 once, so none of these keeps a value from the
// element handled before. The element number ends up in parameter 2.
void ContentConverter::setModelNormalVoiceElement(ElementNode& node, UINT32 element, UINT8 const* record) {
    if (!record) return;
    node.param16.set(getVoiceElementWaveNumber(record[WaveBank], record + NormalWavePair), WaveNumberIndex, false);
    writeRows(node, normalElementRows, record, element);
}

// The key number is unnamed because no drum row stores it; the 0 passed to writeRows() is not used
// either.
void ContentConverter::setModelDrumVoiceElement(ElementNode& node, UINT32, UINT8 const* record) {
    if (!record) return;
    // Other banks go through the same lookup as normal elements, only with the pair at a different
    // offset.
    UINT16 const wave = record[WaveBank] == DrumUserWaveBank
                            ? UINT16{1}
                            : getVoiceElementWaveNumber(record[WaveBank], record + DrumWavePair);
    node.param16.set(wave, WaveNumberIndex, false);
    writeRows(node, drumKeyRows, record, 0);
}

} // namespace ContSrv_tollan
