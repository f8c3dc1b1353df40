/*
 * Turns parameter steps into the reverbs' texts and model values, and holds the data that tells
 * the hall from the room. Table lookups clamp the step, so one out of range reads the nearest end
 * row. The formatters cut the plain value to a 16-bit step, fetch or print its text and, where
 * there is one, add the unit. Delay and time texts are printed once, on first use, and the
 * pointers handed out stay valid from then on.
 */
#include "addons/effects/reverb/QrtReverbTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using Text = std::array<char, 8>;

// Each text is exactly five characters, so index 4 is the last one, a digit or 'k';
// qrtReverbFrequencyHz tests that position to tell hertz from kilohertz.
constexpr const char* kFrequencyTexts[kQrtReverbFrequencyCount] = {
    "   20", "   22", "   25", "   28", "   32", "   36", "   40", "   45", "   50", "   56", "   63",
    "   70", "   80", "   90", "  100", "  110", "  125", "  140", "  160", "  180", "  200", "  225",
    "  250", "  280", "  315", "  355", "  400", "  450", "  500", "  560", "  630", "  700", "  800",
    "  900", " 1.0k", " 1.1k", " 1.2k", " 1.4k", " 1.6k", " 1.8k", " 2.0k", " 2.2k", " 2.5k", " 2.8k",
    " 3.2k", " 3.6k", " 4.0k", " 4.5k", " 5.0k", " 5.6k", " 6.3k", " 7.0k", " 8.0k", " 9.0k", "10.0k",
    "11.0k", "12.0k", "14.0k", "16.0k", "18.0k", "20.0k"};

constexpr float kHighRatioHz[kQrtReverbHighRatioCount] = {20,   1000, 1400, 1800,  2200, 2800,
                                                          3200, 3600, 4000, 10000, 20000};

// Needs a count of at least 1. With 128 rows, -3 gives 0 and 200 gives 127.
SINT32 clampStep(SINT32 step, SINT32 count) {
    return std::clamp(step, SINT32(0), count - 1);
}

// The instrument's value of a step is the value of its 16-bit step number.
SINT32 stepOf(float plain) {
    // Fractions are cut toward zero, so 5.9 is step 5. Numbers beyond 16 bits wrap: 40000 becomes
    // -25536, which a table lookup then clamps to row 0 and not to the last row.
    return SINT32(SINT16(SINT32(plain)));
}

// 0.1 + i x 199.9 / 127 ms, rounded half up to one decimal.
double delayOf(SINT32 step) {
    // Step 1 gives 0.1 + 1.574 = 1.674, rounded to 1.7; step 127 gives 200.0. The text and the
    // model's milliseconds both come from here, so they agree.
    return std::floor((0.1 + step * 199.9 / 127.0) * 10.0 + 0.5) / 10.0;
}

struct DelayTexts {
    std::array<Text, kQrtReverbDelayCount> texts{};
    DelayTexts() {
        // The widest text, "200.0", takes six of the eight bytes with its terminator; the first is
        // padded to "  0.1".
        for (SINT32 i = 0; i < kQrtReverbDelayCount; ++i)
            std::snprintf(texts[std::size_t(i)].data(), Text().size(), "%5.1f", delayOf(i));
    }
};

// Seconds of a reverb-time row in tenths: runs of (first, step, count).
struct TimeRun {
    SINT32 first;
    SINT32 step;
    SINT32 count;
};

template <std::size_t N> struct TimeTexts {
    std::array<Text, kQrtReverbTimeCount> texts{};
    explicit TimeTexts(const TimeRun (&runs)[N]) {
        // i runs on across the runs, so their counts must add up to the number of rows; more would
        // write past the array and fewer would leave empty texts.
        std::size_t i = 0;
        for (const TimeRun& run : runs)
            for (SINT32 k = 0; k < run.count; ++k, ++i)
                std::snprintf(texts[i].data(), Text().size(), "%4.1f", (run.first + k * run.step) / 10.0);
    }
};

// Steps 0..47 are 0.3 to 5.0 s, 48..65 are 5.5 to 14.0 s and 66..69 are 15.0 to 18.0 s.
constexpr TimeRun kHallTimeRuns[] = {{3, 1, 48}, {55, 5, 18}, {150, 10, 4}};
constexpr TimeRun kRoomTimeRuns[] = {{3, 1, 68}, {80, 20, 2}};
// The decay model has its own scale, which is not that of the displayed texts: step 69 is 30.0 s
// here, 18.0 s in the hall's text and 10.0 s in the room's.
constexpr TimeRun kModelTimeRuns[] = {{3, 1, 48}, {55, 5, 10}, {110, 10, 10}, {250, 50, 2}};
// The counts are written out again here, so a change to a run has to be repeated in this check.
static_assert(48 + 18 + 4 == kQrtReverbTimeCount && 68 + 2 == kQrtReverbTimeCount &&
              48 + 10 + 10 + 2 == kQrtReverbTimeCount);

// A local static is built at the first call, so the texts are ready even when another file's
// static initialisation asks for them.
const TimeTexts<3>& hallTimes() {
    static const TimeTexts<3> texts(kHallTimeRuns);
    return texts;
}

const TimeTexts<2>& roomTimes() {
    static const TimeTexts<2> texts(kRoomTimeRuns);
    return texts;
}

// Amplitudes fall from row to row, and the rates are all negative.
constexpr QrtReverbSegment kHallSegments[] = {
    {21268, -8.58591e-05f}, {15086, -5.56161e-05f}, {12077, -3.675e-05f},  {10426, -2.85989e-05f},
    {9299, -9.65469e-05f},  {6320, -0.000102337f},  {4197, -7.41343e-05f}, {3120, -0.000141996f},
    {1768, -0.00014447f},   {992, -3.19469e-05f},   {873, -8.71721e-05f},  {616, -3.38471e-05f},
    {538, -6.97613e-05f},   {407, -6.09055e-05f},   {319, -2.2967e-05f},   {291, -5.45005e-05f},
    {234, -1.77065e-05f},   {218, -8.15923e-06f},   {211, -2.62085e-05f}};
constexpr QrtReverbSegment kRoomSegments[] = {
    {24015, -0.000244f}, {9051, -0.000323f}, {2489, -0.00032f}, {691, -0.000324f}, {189, -0.000318f}};

// Indexed by type, hall first. The three reference steps equal the reverb's own defaults for room
// size, time and decay: 30, 26 and 51 for the hall, 19, 2 and 26 for the room.
constexpr QrtReverbPreset kPresets[] = {
    {8199, 2.593975f, kHallSegments, SINT32(std::size(kHallSegments)), 30, 26, 51},
    {2808, 8.55235f, kRoomSegments, SINT32(std::size(kRoomSegments)), 19, 2, 26},
};

// Padding in front of the value is kept, so " 1.0k" becomes " 1.0kHz". Text beyond kValueTextSize
// is cut, still with a terminator.
void withUnit(const char* value, const char* unit, char* text) {
    std::snprintf(text, kValueTextSize, "%s%s", value, unit);
}

} // namespace

const char* qrtReverbFrequencyText(SINT32 step) {
    return kFrequencyTexts[clampStep(step, kQrtReverbFrequencyCount)];
}

const char* qrtReverbDelayText(SINT32 step) {
    static const DelayTexts texts;
    return texts.texts[std::size_t(clampStep(step, kQrtReverbDelayCount))].data();
}

const char* qrtReverbHallTimeText(SINT32 step) {
    return hallTimes().texts[std::size_t(clampStep(step, kQrtReverbTimeCount))].data();
}

const char* qrtReverbRoomTimeText(SINT32 step) {
    return roomTimes().texts[std::size_t(clampStep(step, kQrtReverbTimeCount))].data();
}

float qrtReverbDelayMs(SINT32 step) {
    return float(delayOf(clampStep(step, kQrtReverbDelayCount)));
}

float qrtReverbFrequencyHz(SINT32 step) {
    const SINT32 i = clampStep(step, kQrtReverbFrequencyCount);
    // atof skips the leading spaces and stops at the 'k': " 1.4k" reads as 1.4 and is scaled to
    // 1400, while "  900" stays 900.
    double value = std::atof(kFrequencyTexts[i]);
    if (kFrequencyTexts[i][4] == 'k') value *= 1000.0;
    return float(value);
}

float qrtReverbHighRatioHz(SINT32 step) {
    return kHighRatioHz[clampStep(step, kQrtReverbHighRatioCount)];
}

float qrtReverbTimeSeconds(SINT32 step) {
    static const std::array<float, kQrtReverbTimeCount> seconds = [] {
        std::array<float, kQrtReverbTimeCount> table{};
        std::size_t i = 0;
        for (const TimeRun& run : kModelTimeRuns)
            for (SINT32 k = 0; k < run.count; ++k, ++i)
                table[i] = float((run.first + k * run.step) / 10.0);
        return table;
    }();
    return seconds[std::size_t(clampStep(step, kQrtReverbTimeCount))];
}

// Hall step 26 lies in the first run: (3 + 26) / 10 gives " 2.9", shown as " 2.9s".
void qrtReverbFormatHallTime(float plain, char* text) {
    withUnit(qrtReverbHallTimeText(stepOf(plain)), "s", text);
}

void qrtReverbFormatRoomTime(float plain, char* text) {
    withUnit(qrtReverbRoomTimeText(stepOf(plain)), "s", text);
}

void qrtReverbFormatDelay(float plain, char* text) {
    withUnit(qrtReverbDelayText(stepOf(plain)), "ms", text);
}

void qrtReverbFormatFrequency(float plain, char* text) {
    withUnit(qrtReverbFrequencyText(stepOf(plain)), "Hz", text);
}

// No table and so no clamping: the step is printed as it comes, padded to two places.
void qrtReverbFormatInteger(float plain, char* text) {
    std::snprintf(text, kValueTextSize, "%2d", stepOf(plain));
}

void qrtReverbFormatRatio(float plain, char* text) {
    // The step counts tenths, so 8 reads "0.8" and 14 reads "1.4".
    std::snprintf(text, kValueTextSize, "%2.1f", stepOf(plain) / 10.0);
}

const QrtReverbPreset& qrtReverbPreset(SINT32 type) {
    return kPresets[type == 1 ? 1 : 0];
}

// The defaults follow the parameter numbers, while the graph settings follow the fields of
// QrtReverbSettings, type first. Both hold the same steps, such as time 26 and LPF 43, so a new
// default must be entered in both places or the graph starts from another sound.
const QrtReverbTables kQrtReverbHallTables{"QRT_Reverb_Hall",
                                           ":/img/qrev_bak_hal.png",
                                           &kQrtReverbHallTimeCurve,
                                           0,
                                           {26, 10, 0, 0, 43, 30, 8, 12, 51, 0},
                                           {0, 26, 0, 10, 30, 51, 0, 43, 8, 12},
                                           1009};

const QrtReverbTables kQrtReverbRoomTables{"QRT_Reverb_Room",
                                           ":/img/qrev_bak_rom.png",
                                           &kQrtReverbRoomTimeCurve,
                                           1,
                                           {2, 9, 0, 8, 50, 19, 7, 10, 26, 0},
                                           {1, 2, 0, 9, 19, 26, 8, 50, 7, 10},
                                           1010};

// Only the title plate depends on the reverb. The seventh entry, with a null name, closes the
// list.
std::array<ZImagePair, 7> qrtReverbImageTable(const QrtReverbTables& tables) {
    return {{{kQrtReverbFontImage, ":/img/qrev_fon.png"},
             {kQrtReverbTitleImage, tables.titlePlate},
             {kQrtReverbDotImage, ":/img/qrev_led.png"},
             {kQrtReverbSliderKnobImage, ":/img/qrev_sld.png"},
             {kQrtReverbLabelImage, ":/img/qrev_txt.png"},
             {kQrtReverbBackgroundImage, ":/img/qrev_bak.png"},
             {0, nullptr}}};
}

// Parameters 0..8 keep their numbers. Graph Select, 9, is paired with -1 instead of a number, and
// the kIndexMapEnd entry closes the list.
const ZIndexPair kQrtReverbIndexMap[] = {{0, 0},
                                         {1, 1},
                                         {2, 2},
                                         {3, 3},
                                         {4, 4},
                                         {5, 5},
                                         {6, 6},
                                         {7, 7},
                                         {8, 8},
                                         {9, -1},
                                         {ZVornParameterStorage::kIndexMapEnd, 0}};
