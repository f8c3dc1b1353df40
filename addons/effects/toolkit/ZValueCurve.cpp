/*
 * Converts parameter values between the normalised range and plain units, and prints plain values
 * as text. Each shape is a pair of functions that undo each other, apart from the rounding in the
 * stepped pair. The logarithmic and power shapes share one ratio helper, and the formatters share
 * two bounded print helpers. Nothing is stored between calls, and the curves do not clamp their
 * input, so callers must pass ranges that suit the shape.
 */
#include "addons/effects/toolkit/ZValueCurve.h"

#include <cmath>
#include <cstdio>

namespace {

// The power curves' exponents and their reciprocals.
constexpr double kPow065 = 0.65;
// Must change together with its exponent, or converting back no longer undoes the curve.
constexpr double kPow065Inverse = 1.5384615384615383;
constexpr double kPow1164 = 1.164;
constexpr double kPow1164Inverse = 0.859106529209622;

// The ratio's logarithm is taken in single precision, as the curves always were.
double logRatio(float minimum, float maximum) {
    // Minimum and maximum must be nonzero, share a sign and differ; equal limits give 0, which the
    // inverse curves divide by.
    return static_cast<double>(std::log(maximum / minimum));
}

// Truncated toward zero and held in 16 bits; out-of-range values (and NaN,
// as 0) are clamped instead of wrapping.
SINT16 toInt16(double value) {
    // NaN fails both range tests below, and casting it to an integer would be undefined.
    if (std::isnan(value)) return 0;
    value = std::trunc(value);
    if (value < -32768.0) return -32768;
    if (value > 32767.0) return 32767;
    return static_cast<SINT16>(value);
}

// Text beyond 255 characters is cut, and the terminator is always written.
void print(char* text, const char* format, double value) {
    std::snprintf(text, kValueTextSize, format, value);
}

// Drops the fraction instead of rounding: 7.9 prints as 7 and 40000 as 32767.
void printInt(char* text, const char* format, float x) {
    std::snprintf(text, kValueTextSize, format, static_cast<int>(toInt16(x)));
}

} // namespace

float zLinearToPlain(float n, float minimum, float maximum) {
    return minimum + (maximum - minimum) * n;
}

// Minimum and maximum must differ, as their difference is the divisor.
float zLinearToNormalised(float x, float minimum, float maximum) {
    return (x - minimum) / (maximum - minimum);
}

float zSteppedToPlain(float n, float minimum, float maximum) {
    // The lowest position truncates the minimum instead of rounding it: 1.6 gives 1, where the
    // path below would give 2.
    if (n == 0.0f) return static_cast<float>(toInt16(minimum));
    const double plain =
        static_cast<double>(minimum) + static_cast<double>(maximum - minimum) * static_cast<double>(n);
    // Halves round away from zero: 0.5 over 1 to 8 is 4.5 and becomes 5.
    return static_cast<float>(toInt16(std::round(plain)));
}

float zSteppedToNormalised(float x, float minimum, float maximum) {
    return (x - minimum) / (maximum - minimum);
}

// Equal steps of n multiply the value by equal factors: halfway between 1 and 100 is 10.
float zLogToPlain(float n, float minimum, float maximum) {
    return static_cast<float>(static_cast<double>(minimum) *
                              std::exp(static_cast<double>(n) * logRatio(minimum, maximum)));
}

float zLogToNormalised(float x, float minimum, float maximum) {
    return static_cast<float>(std::log(static_cast<double>(x) / static_cast<double>(minimum)) /
                              logRatio(minimum, maximum));
}

float zPow065ToPlain(float n, float minimum, float maximum) {
    return static_cast<float>(
        static_cast<double>(minimum) *
        std::exp(std::pow(static_cast<double>(n), kPow065) * logRatio(minimum, maximum)));
}

float zPow065ToNormalised(float x, float minimum, float maximum) {
    const double ratio =
        std::log(static_cast<double>(x) / static_cast<double>(minimum)) / logRatio(minimum, maximum);
    // A plain value outside the range on the minimum's side makes the ratio negative, and the
    // result is NaN.
    return static_cast<float>(std::pow(ratio, kPow065Inverse));
}

// The exponent above 1 lowers the middle: 0.5 over 1 to 100 gives about 7.8.
float zPow1164ToPlain(float n, float minimum, float maximum) {
    return static_cast<float>(
        static_cast<double>(minimum) *
        std::exp(std::pow(static_cast<double>(n), kPow1164) * logRatio(minimum, maximum)));
}

float zPow1164ToNormalised(float x, float minimum, float maximum) {
    const double ratio =
        std::log(static_cast<double>(x) / static_cast<double>(minimum)) / logRatio(minimum, maximum);
    return static_cast<float>(std::pow(ratio, kPow1164Inverse));
}

float zDecadeToPlain(float n, float, float) {
    return static_cast<float>(std::pow(10.0, 2.0 * static_cast<double>(n) - 1.0));
}

// Plain values must be positive; 1 maps to 0.5.
float zDecadeToNormalised(float x, float, float) {
    return static_cast<float>(0.5 * std::log10(static_cast<double>(x)) + 0.5);
}

void zFormatInteger(float x, char* text) {
    printInt(text, "%d", x);
}
// Pads with zeros, and a sign uses one place: 7 prints as 007 and -5 as -05.
void zFormatInteger3(float x, char* text) {
    printInt(text, "%03d", x);
}
void zFormatIntegerWidth2(float x, char* text) {
    printInt(text, "%2d", x);
}
void zFormatFixed10_3(float x, char* text) {
    print(text, "%10.3f", static_cast<double>(x));
}
void zFormatFixed10_2(float x, char* text) {
    print(text, "%10.2f", static_cast<double>(x));
}
void zFormatFixed6_2(float x, char* text) {
    print(text, "%6.2f", static_cast<double>(x));
}
void zFormatFixed5_2(float x, char* text) {
    print(text, "%5.2f", static_cast<double>(x));
}
void zFormatFixed5_1(float x, char* text) {
    print(text, "%5.1f", static_cast<double>(x));
}

void zFormatFixed5_2Times10(float x, char* text) {
    print(text, "%5.2f", static_cast<double>(10.0f * x));
}

void zFormatFixed5_2Times9Plus1(float x, char* text) {
    print(text, "%5.2f", 9.0 * static_cast<double>(x) + 1.0);
}

// The match is exact: -53.9996 still prints as the number -54.000.
void zFormatLevelMarker(float x, char* text) {
    // The meter's floor reads as an empty bracket, not as a number.
    if (x == -54.0f) {
        text[0] = '[';
        text[1] = ']';
        text[2] = '\0';
        return;
    }
    print(text, "%10.3f", static_cast<double>(x));
}
