/*
 * Turns plain parameter values into the short texts of the wah panel, and builds the image list
 * and the parameter-to-page map from a QrtWahTables. The formatters cut the value to its integer
 * part and print at most kValueTextSize characters into the caller's buffer. Speed is looked up
 * rather than calculated on each call: its rows are filled in once, at the first request.
 */
#include "addons/effects/toolkit/ZStepConversion.h"
#include "addons/effects/wah/QrtWahTables.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace {

// "%5.1f<unit>" for zero, "%+4.1f<unit>" otherwise.
void formatSigned(double value, const char* unit, char* text) {
    // Steps of 0.5 are exact in a double, so the exact comparison is enough; without this branch
    // zero would print as "+0.0".
    if (value == 0.0)
        std::snprintf(text, kValueTextSize, "%5.1f%s", value, unit);
    else
        std::snprintf(text, kValueTextSize, "%+4.1f%s", value, unit);
}

// Rows the instrument gives; the rows between are generated (not the
// instrument's own texts): a geometric rise from each given row to the next,
// which keeps every rate within a per cent of 0.1 x 200^(i/254) Hz.
struct QrtWahRateAnchor {
    SINT32 index;
    double hertz;
};
// Indexes must rise strictly, as their difference is a divisor, and the last must stay below
// kQrtWahRateCount.
constexpr QrtWahRateAnchor kQrtWahRateAnchors[] = {{0, 0.100}, {111, 1.020}, {221, 10.09}, {254, 20.00}};

struct QrtWahRateTexts {
    std::array<std::array<char, 8>, kQrtWahRateCount> texts{};
    QrtWahRateTexts() {
        for (std::size_t a = 0; a + 1 < std::size(kQrtWahRateAnchors); ++a) {
            const QrtWahRateAnchor& from = kQrtWahRateAnchors[a];
            const QrtWahRateAnchor& to = kQrtWahRateAnchors[a + 1];
            // The end is inclusive so that row 254 gets a text; a shared row is written twice, the
            // second time from its exact given value.
            for (SINT32 i = from.index; i <= to.index; ++i) {
                const double t = double(i - from.index) / double(to.index - from.index);
                // Row 166 lies halfway between 111 and 221, so it gives sqrt(1.020 x 10.09),
                // printed as "3.208".
                const double hertz = from.hertz * std::pow(to.hertz / from.hertz, t);
                // The limit is 9.9995, not 10, because 9.9997 at three decimals would print as
                // "10.000".
                char* text = texts[std::size_t(i)].data();
                // Three decimals below 10 Hz, two from 10 Hz on.
                if (hertz < 9.9995)
                    std::snprintf(text, 8, "%.3f", hertz);
                else
                    std::snprintf(text, 8, "%.2f", hertz);
            }
        }
    }
};

} // namespace

void qrtWahFormatInteger(float plain, char* text) {
    std::snprintf(text, kValueTextSize, "%3d", int(integerPart(plain)));
}

// Plain 64 is the centre: 40 gives -12.0 and 88 gives +12.0.
void qrtWahFormatResonance(float plain, char* text) {
    formatSigned(integerPart(plain) * 0.5 - 32.0, "", text);
}

void qrtWahFormatDrive(float plain, char* text) {
    formatSigned(integerPart(plain) * 0.5, "dB", text);
}

void qrtWahFormatLevel(float plain, char* text) {
    formatSigned(integerPart(plain) * 0.5 - 32.0, "dB", text);
}

// Centre 64 is handled apart because "%+d" would print "+0"; 59 gives "-5".
void qrtWahFormatAttack(float plain, char* text) {
    const int p = int(integerPart(plain));
    if (p == 64)
        std::snprintf(text, kValueTextSize, "%d", 0);
    else
        std::snprintf(text, kValueTextSize, "%+d", p - 64);
}

void qrtWahFormatSpeed(float plain, char* text) {
    std::snprintf(text, kValueTextSize, "%sHz", qrtWahRateText(integerPart(plain)));
}

const char* qrtWahRateText(SINT32 index) {
    static const QrtWahRateTexts rates;
    // Clamped, so an index out of range shows the first or last rate.
    const SINT32 row = index < 0 ? 0 : index >= kQrtWahRateCount ? kQrtWahRateCount - 1 : index;
    return rates.texts[std::size_t(row)].data();
}

std::array<ZImagePair, 9> qrtWahImageTable(const QrtWahTables& tables) {
    return {{{kQrtWahKnobImage, ":/img/qwah_knb.png"},
             {kQrtWahTypeSwitchImage, ":/img/qwah_lsw.png"},
             {kQrtWahSliderKnobImage, ":/img/qwah_sld.png"},
             {kQrtWahSliderKnobDisabledImage, ":/img/qwah_sld_dis.png"},
             {kQrtWahSlideSwitchImage, ":/img/qwah_ssw.png"},
             {kQrtWahLedImage, ":/img/qwah_led.png"},
             {kQrtWahSliderBackImage, ":/img/qwah_bak_top.png"},
             {kQrtWahBackgroundImage, tables.background},
             {0, nullptr}}};
}

// Pages count from 1 in the tables and from 0 here: page 11 becomes 10, and page 0, a local
// parameter, becomes -1. The extra entry leaves room for the end mark even when the map is full.
std::array<ZIndexPair, kQrtWahMaxParameters + 1> qrtWahIndexMap(const QrtWahTables& tables) {
    std::array<ZIndexPair, kQrtWahMaxParameters + 1> map{};
    SINT32 i = 0;
    for (; i < tables.parameterCount && i < kQrtWahMaxParameters; ++i)
        map[std::size_t(i)] = {i, tables.parameters[i].page > 0 ? tables.parameters[i].page - 1 : -1};
    map[std::size_t(i)] = {ZVornParameterStorage::kIndexMapEnd, 0};
    return map;
}
