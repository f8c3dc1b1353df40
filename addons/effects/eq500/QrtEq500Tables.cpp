/*
 * Turns parameter steps into display text and holds the constant tables that the page and panel
 * are built from. The frequency and Q texts are generated once, on first use, into function-local
 * statics, so the pointers handed out stay valid while the program runs. The gain and frequency
 * formatters write into a buffer of kValueTextSize that the caller owns.
 */
#include "addons/effects/eq500/QrtEq500Tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

using Text = std::array<char, 8>;

// The 40 mantissas per decade of the preferred-number series R40 (standard
// data, not the instrument's own table): the frequency texts are made from
// them from 16 Hz to 40 kHz.
constexpr double kR40[40] = {1.00, 1.06, 1.12, 1.18, 1.25, 1.32, 1.40, 1.50, 1.60, 1.70,
                             1.80, 1.90, 2.00, 2.12, 2.24, 2.36, 2.50, 2.65, 2.80, 3.00,
                             3.15, 3.35, 3.55, 3.75, 4.00, 4.25, 4.50, 4.75, 5.00, 5.30,
                             5.60, 6.00, 6.30, 6.70, 7.10, 7.50, 8.00, 8.50, 9.00, 9.50};
constexpr SINT32 kFirstMantissa = 8; // 16 Hz is 1.60 in the decade of tens

struct FrequencyTexts {
    std::array<Text, kQrtEq500FrequencyCount> texts{};
    FrequencyTexts() {
        for (SINT32 i = 0; i < kQrtEq500FrequencyCount; ++i) {
            // Shifting by the first mantissa makes the division give the decade and the remainder
            // the mantissa. Step 72 has n = 80, so decade 3 and mantissa 1.00, "1.00k"; step 136
            // has n = 144, so decade 4 and mantissa 4.00, "40.0k".
            const SINT32 n = i + kFirstMantissa;
            const SINT32 decade = 1 + n / 40; // 10^decade Hz
            const double mantissa = kR40[n % 40];
            char* text = texts[std::size_t(i)].data();
            // The format changes with the decade to keep the text at five characters: " 16.0", "
            // 100", "1.00k", "10.0k". In the hundreds, lround keeps a product that falls just
            // under a whole number from being cut to the one below.
            if (decade == 1)
                std::snprintf(text, Text().size(), "%5.1f", mantissa * 10.0);
            else if (decade == 2)
                std::snprintf(text, Text().size(), "%5d", SINT32(std::lround(mantissa * 100.0)));
            else if (decade == 3)
                std::snprintf(text, Text().size(), "%.2fk", mantissa);
            else
                std::snprintf(text, Text().size(), "%.1fk", mantissa * 10.0);
        }
    }
};

// Twelve steps double the Q: step 0 is 0.50, step 12 is 1.00 and step 60 is 16.00. The names point
// into the texts of the same object, so a copy would still point at the original's storage.
struct QNames {
    std::array<Text, kQrtEq500QCount> texts{};
    std::array<const char*, kQrtEq500QCount + 1> names{};
    QNames() {
        for (SINT32 k = 0; k < kQrtEq500QCount; ++k) {
            std::snprintf(texts[std::size_t(k)].data(), Text().size(), "%5.2f",
                          0.5 * std::pow(2.0, k / 12.0));
            names[std::size_t(k)] = texts[std::size_t(k)].data();
        }
        // The extra last entry ends the list for readers that are given no count.
        names[kQrtEq500QCount] = nullptr;
    }
};

} // namespace

const char* qrtEq500FrequencyText(SINT32 step) {
    static const FrequencyTexts texts;
    return texts.texts[std::size_t(std::clamp(step, SINT32(0), kQrtEq500FrequencyCount - 1))].data();
}

const char* const* qrtEq500QNames() {
    static const QNames names;
    return names.names.data();
}

void qrtEq500FormatGain(float plain, char* text) {
    // Step 180 is 0 dB and a step is 0.1 dB: 215 gives (215 - 180) / 10 = +3.5. The cast drops a
    // fraction instead of rounding, so 180.9 still reads as 0.0.
    const double decibels = (SINT16(SINT32(plain)) - 180) / 10.0;
    // The exact comparison is sound because only step 180 gives a zero numerator. Zero carries no
    // plus sign and is padded one place wider than the rest: "   0.0dB" against " +0.1dB".
    if (decibels == 0.0)
        std::snprintf(text, kValueTextSize, "%6.1fdB", decibels);
    else
        std::snprintf(text, kValueTextSize, "%+5.1fdB", decibels);
}

void qrtEq500FormatFrequency(float plain, char* text) {
    std::snprintf(text, kValueTextSize, "%sHz", qrtEq500FrequencyText(SINT16(SINT32(plain))));
}

// The Q row stands a little higher than the instrument's panel has it and the
// gain row a little lower: each row's names stand above its knobs, with clear
// rows between them and the values of the row above.
const QrtEq500DialRow kQrtEq500Dials[kQrtEq500ParameterCount] = {
    {2, kQrtEq500QImage, {94, 24, 120, 48}},           {5, kQrtEq500QImage, {146, 24, 172, 48}},
    {8, kQrtEq500QImage, {198, 24, 224, 48}},          {0, kQrtEq500FrequencyImage, {42, 74, 68, 98}},
    {3, kQrtEq500FrequencyImage, {94, 74, 120, 98}},   {6, kQrtEq500FrequencyImage, {146, 74, 172, 98}},
    {9, kQrtEq500FrequencyImage, {198, 74, 224, 98}},  {11, kQrtEq500FrequencyImage, {250, 74, 276, 98}},
    {1, kQrtEq500GainImage, {42, 124, 68, 148}},       {4, kQrtEq500GainImage, {94, 124, 120, 148}},
    {7, kQrtEq500GainImage, {146, 124, 172, 148}},     {10, kQrtEq500GainImage, {198, 124, 224, 148}},
    {12, kQrtEq500GainImage, {250, 124, 276, 148}},    {13, kQrtEq500OutputImage, {254, 25, 278, 49}},
};

// Each row's values under its knobs.
const ZPoint kQrtEq500FieldCorners[kQrtEq500ParameterCount] = {
    {29, 98},   {29, 148}, {81, 48},  {81, 98},   {81, 148}, {133, 48},  {133, 98},
    {133, 148}, {185, 48}, {185, 98}, {185, 148}, {237, 98}, {237, 148}, {242, 49}};

// Indexed by parameter, in steps. The gains and the output level at 180 are 0.0 dB, the Q values
// at 30 are 2.83, and the frequencies are 250 Hz, three times 1.00 kHz, and 2.80 kHz.
const float kQrtEq500Init1[kQrtEq500ParameterCount] = {48,  180, 30, 72,  180, 30,  72,
                                                       180, 30,  72, 180, 90,  180, 180};

// Maps each parameter to the same number; the closing kIndexMapEnd pair is needed because the
// array is declared without a length.
const ZIndexPair kQrtEq500IndexMap[] = {
    {0, 0},   {1, 1},   {2, 2},   {3, 3},   {4, 4},
    {5, 5},   {6, 6},   {7, 7},   {8, 8},   {9, 9},
    {10, 10}, {11, 11}, {12, 12}, {13, 13}, {ZVornParameterStorage::kIndexMapEnd, 0}};

const ZImagePair kQrtEq500Images[] = {
    {kQrtEq500QImage, ":/img/dneq_knb_q.png"},        {kQrtEq500FrequencyImage, ":/img/dneq_knb_f.png"},
    {kQrtEq500GainImage, ":/img/dneq_knb_g.png"},     {kQrtEq500OutputImage, ":/img/dneq_knb_vol.png"},
    {kQrtEq500BackgroundImage, ":/img/dneq_bak.png"}, {0, nullptr}};
