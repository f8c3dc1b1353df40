// The converter's number and category helpers and the tables behind them.
#include "appservices/converter/ContentConverter.h"

#include <array>
#include <cstddef>

namespace ContSrv_tollan {

namespace {

// ---------------------------------------------------------------- voice category

struct VoiceCategoryRow {
    // The two source bytes are the search key and the other two the result; source mains count
    // from 1, result mains from 0.
    UINT8 sourceMain;
    UINT8 sourceSub;
    UINT8 main;
    UINT8 sub;
};

// getVoiceCategory scans this on both key bytes, so row order is free while the keys stay unique.
// The result does not simply follow the key: (4, 3) leaves main 3 for (15, 1), and (16, 2) becomes
// (14, 4).
constexpr VoiceCategoryRow convertInfomations[] = {
    {1, 0, 0, 5},   {1, 1, 0, 0},   {1, 2, 0, 3},   {1, 3, 0, 2},   {2, 0, 1, 5},   {2, 1, 1, 0},
    {2, 2, 1, 2},   {2, 3, 1, 3},   {3, 0, 2, 5},   {3, 1, 2, 0},   {3, 2, 2, 2},   {3, 3, 2, 3},
    {4, 0, 3, 5},   {4, 1, 3, 0},   {4, 2, 3, 2},   {4, 3, 15, 1},  {5, 0, 4, 4},   {5, 1, 4, 0},
    {5, 2, 4, 1},   {5, 3, 4, 2},   {6, 0, 5, 5},   {6, 1, 5, 0},   {6, 2, 5, 1},   {6, 3, 5, 3},
    {7, 0, 6, 5},   {7, 1, 6, 0},   {7, 2, 6, 1},   {7, 3, 6, 3},   {8, 0, 7, 5},   {8, 1, 7, 0},
    {8, 2, 7, 1},   {8, 3, 7, 3},   {9, 0, 8, 5},   {9, 1, 8, 1},   {9, 2, 8, 0},   {10, 0, 9, 5},
    {10, 1, 9, 2},  {10, 2, 9, 1},  {10, 3, 9, 3},  {11, 0, 10, 5}, {11, 1, 10, 1}, {11, 2, 10, 0},
    {12, 0, 11, 5}, {12, 1, 11, 0}, {12, 2, 11, 1}, {12, 3, 11, 3}, {13, 0, 12, 4}, {13, 1, 12, 0},
    {13, 2, 12, 1}, {14, 0, 13, 5}, {14, 1, 13, 0}, {14, 2, 13, 2}, {15, 0, 14, 5}, {15, 1, 14, 0},
    {15, 2, 14, 3}, {16, 0, 16, 0}, {16, 1, 16, 0}, {16, 2, 14, 4},
};
static_assert(std::size(convertInfomations) == 58);

// The main category sits in the low byte and the sub category in the high byte, so (5, 11) packs
// to 5 + 11 * 256 = 2821. Users take the main with a UINT8 cast and the sub with a shift by 8.
constexpr UINT16 categoryPair(UINT8 main, UINT8 sub) { return static_cast<UINT16>(main | (sub << 8)); }

// ---------------------------------------------------------------- performance category

constexpr UINT16 performanceCategories[] = {
    categoryPair(7, 0), categoryPair(5, 0),  categoryPair(5, 11), categoryPair(5, 1), categoryPair(5, 7),
    categoryPair(5, 8), categoryPair(5, 4),  categoryPair(5, 6),  categoryPair(5, 5), categoryPair(5, 2),
    categoryPair(5, 10), categoryPair(5, 2), categoryPair(5, 9),  categoryPair(5, 11), categoryPair(5, 3),
    categoryPair(5, 11), categoryPair(7, 0),
};
// Entry 0 doubles as the fallback of getPerformanceCategory for a category of 17 or more, so it
// has to stay first.
static_assert(std::size(performanceCategories) == 17);

// ---------------------------------------------------------------- controller destination

constexpr std::array<UINT8, 128> makeControllerNumber() {
    std::array<UINT8, 128> table{};
    // Behind the 0 entry, 1 to 3 become 65 to 67, 4 to 35 become 1 to 32, 36 to 68 become 68 to
    // 100, and 69 to 127 keep their number. Results can repeat: 68 and 100 both give 100.
    for (UINT32 v = 0; v < table.size(); ++v) {
        if (v == 0)
            table[v] = 0;
        else if (v <= 3)
            table[v] = static_cast<UINT8>(64 + v);
        else if (v <= 35)
            table[v] = static_cast<UINT8>(v - 3);
        else if (v <= 68)
            table[v] = static_cast<UINT8>(v + 32);
        else
            table[v] = static_cast<UINT8>(v);
    }
    return table;
}
constexpr std::array<UINT8, 128> controllerNumber = makeControllerNumber();
// These pin the edges of the bands, so a shifted limit stops the build instead of changing
// destinations unnoticed.
static_assert(controllerNumber[1] == 65 && controllerNumber[4] == 1 && controllerNumber[36] == 68 &&
              controllerNumber[68] == 100 && controllerNumber[69] == 69);

// ---------------------------------------------------------------- preset waves

// GENERATED: only the head (entries 0 to 10) and the last two entries are known.
// The entries between them are generated as an even rise from 40 to 2670, the
// highest wave number the table may hold, so every lookup stays in range.
constexpr UINT32 waveKnownHead = 11;
constexpr UINT16 waveHead[waveKnownHead] = {0, 24, 24, 26, 32, 38, 25, 25, 27, 33, 39};
constexpr UINT16 waveGeneratedFirst = 40;
constexpr UINT16 waveMaximum = 2670;

constexpr std::array<UINT16, ContentConverter::PresetWaveSum> makeWaveConvertTable() {
    std::array<UINT16, ContentConverter::PresetWaveSum> table{};
    constexpr UINT32 last = ContentConverter::PresetWaveSum - 1;
    constexpr UINT32 generatedLast = last - 2;
    for (UINT32 i = 0; i < waveKnownHead; ++i) table[i] = waveHead[i];
    // The product comes before the division because 2630 / 1922 alone would truncate to 1 and
    // flatten the rise. Entry 11 gives 40, entry 14 gives 40 + 3 * 2630 / 1922 = 44, and entry
    // 1933 gives exactly 2670.
    for (UINT32 i = waveKnownHead; i <= generatedLast; ++i)
        table[i] = static_cast<UINT16>(waveGeneratedFirst + (i - waveKnownHead) * (waveMaximum - waveGeneratedFirst) /
                                                                (generatedLast - waveKnownHead));
    table[last - 1] = 24;
    table[last] = 24;
    return table;
}
constexpr std::array<UINT16, ContentConverter::PresetWaveSum> waveConvertTable = makeWaveConvertTable();
static_assert(waveConvertTable[10] == 39 && waveConvertTable[1933] == waveMaximum && waveConvertTable[1935] == 24);

// ---------------------------------------------------------------- preset arpeggios

// GENERATED: only entries 0 to 4 and the last entry are known. The entries
// between them are generated as an even rise over the table's range, 1 to 6576.
constexpr UINT32 arpeggioKnownHead = 5;
constexpr UINT16 arpeggioHead[arpeggioKnownHead] = {6126, 6127, 6129, 6130, 6131};
constexpr UINT16 arpeggioMinimum = 1;
constexpr UINT16 arpeggioMaximum = 6576;

constexpr std::array<UINT16, ContentConverter::PresetArpeggioSum> makeArpeggioConvertTable() {
    std::array<UINT16, ContentConverter::PresetArpeggioSum> table{};
    constexpr UINT32 last = ContentConverter::PresetArpeggioSum - 1;
    constexpr UINT32 generatedLast = last - 1;
    for (UINT32 i = 0; i < arpeggioKnownHead; ++i) table[i] = arpeggioHead[i];
    // Entry 5 gives 1, entry 6 gives 1 + 6575 / 1780 = 4, and entry 1785, the last generated one,
    // reaches 6576.
    for (UINT32 i = arpeggioKnownHead; i <= generatedLast; ++i)
        table[i] = static_cast<UINT16>(arpeggioMinimum + (i - arpeggioKnownHead) * (arpeggioMaximum - arpeggioMinimum) /
                                                             (generatedLast - arpeggioKnownHead));
    table[last] = 6463;
    return table;
}
constexpr std::array<UINT16, ContentConverter::PresetArpeggioSum> arpeggioConvertTable = makeArpeggioConvertTable();
static_assert(arpeggioConvertTable[4] == 6131 && arpeggioConvertTable[1785] == arpeggioMaximum &&
              arpeggioConvertTable[1786] == 6463);

// The sibling's user arpeggio types keep their number.
constexpr UINT16 userArpeggioFirst = 8192;
constexpr UINT16 userArpeggioLast = 8447;

} // namespace

UINT16 ContentConverter::getVoiceCategory(UINT8 main, UINT8 sub) {
    for (auto const& row : convertInfomations)
        if (row.sourceMain == main && row.sourceSub == sub) return categoryPair(row.main, row.sub);
    // A pair without a row, such as (9, 3), ends up where (16, 0) does.
    return categoryPair(16, 0);
}

UINT16 ContentConverter::getPerformanceCategory(UINT8 category) {
    return performanceCategories[category < std::size(performanceCategories) ? category : 0];
}

UINT8 ContentConverter::getVoiceKnobFunctionNumber(UINT8 knob) {
    switch (knob) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 2;
    case 5: return 3;
    default: return 0;
    }
}

UINT8 ContentConverter::getControllerDestination(UINT8 const* destination) {
    if (!destination) return 0;
    // Only the second byte of the pair counts, and the mask keeps the index inside the 128
    // entries: {0, 36} gives 68.
    return controllerNumber[destination[1] & 0x7F];
}

UINT16 ContentConverter::getVoiceElementWaveNumber(UINT8 bank, UINT8 const* pair) {
    if (!pair) return 1;
    UINT16 const value = neblaPairValue(pair);
    // A nonzero bank bypasses the table: the pair value, at most 16383, just moves up by one.
    if (bank != 0) return static_cast<UINT16>(value + 1);
    // Values past the table give wave 1, the same answer as a null pair.
    return value < waveConvertTable.size() ? waveConvertTable[value] : 1;
}

UINT16 ContentConverter::getArpeggioTypeNumber(UINT8 const* pair) {
    if (!pair) return 0;
    UINT16 const value = neblaPairValue(pair);
    if (value < arpeggioConvertTable.size()) return arpeggioConvertTable[value];
    // The pair (64, 5) is 64 * 128 + 5 = 8197, inside the user range, and is returned as it is.
    // Values between the table's end and 8192, or above 8447, give 0 like a null pair.
    if (value >= userArpeggioFirst && value <= userArpeggioLast) return value;
    return 0;
}

// 8 to 15 become 1 to 8 and 64 to 79 become 9 to 24, two runs that join without a gap; other
// values pass through.
UINT8 ContentConverter::getOutputSelectNnumber(UINT8 output) {
    if (output >= 8 && output <= 15) return static_cast<UINT8>(output - 7);
    if (output >= 64 && output <= 79) return static_cast<UINT8>(output - 55);
    return output;
}

UINT32 ContentConverter::getOneMeasure(UINT8 meter) {
    // Bits 3 to 6 hold the numerator less one, and the low three bits select the length of one
    // beat. A meter byte of 28 has 3 above and 4 below, so it gives 4 * 480 = 1920. Bit 7 is
    // ignored.
    UINT32 const numerator = ((meter >> 3) & 0x0F) + 1;
    switch (meter & 0x07) {
    case 1: return numerator * 120;
    case 2: return numerator * 240;
    case 4: return numerator * 480;
    // Zero stands for a beat code without a case, so a caller must not divide by the result
    // unchecked.
    default: return 0;
    }
}

} // namespace ContSrv_tollan
