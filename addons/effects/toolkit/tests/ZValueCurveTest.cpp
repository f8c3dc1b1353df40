// Curve shapes, formatters and the order of the standard triples.
#include "addons/effects/toolkit/ZValueCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// One check of a curve pair. `tolerance` is relative to the size of `plain`; the way back to the
// normalised value has its own fixed bound.
struct CurveCase {
    const char* name;
    ZToPlainFunc toPlain;
    ZToNormalisedFunc toNormalised;
    float minimum;
    float maximum;
    float normalised;
    float plain;
    float tolerance;
};

// Each row is checked both ways: toPlain(normalised) and toNormalised(plain).
const CurveCase kCurveCases[] = {
    {"linear mid", zLinearToPlain, zLinearToNormalised, 0.0f, 127.0f, 0.5f, 63.5f, 1e-6f},
    {"linear top", zLinearToPlain, zLinearToNormalised, 0.0f, 127.0f, 1.0f, 127.0f, 1e-6f},
    {"linear signed", zLinearToPlain, zLinearToNormalised, -12.0f, 12.0f, 0.25f, -6.0f, 1e-6f},
    {"log bottom", zLogToPlain, zLogToNormalised, 20.0f, 20000.0f, 0.0f, 20.0f, 1e-6f},
    {"log mid", zLogToPlain, zLogToNormalised, 20.0f, 20000.0f, 0.5f, 632.4555f, 1e-3f},
    {"log top", zLogToPlain, zLogToNormalised, 20.0f, 20000.0f, 1.0f, 20000.0f, 1e-2f},
    {"decade bottom", zDecadeToPlain, zDecadeToNormalised, 0.0f, 0.0f, 0.0f, 0.1f, 1e-6f},
    {"decade mid", zDecadeToPlain, zDecadeToNormalised, 5.0f, 7.0f, 0.5f, 1.0f, 1e-6f},
    {"decade top", zDecadeToPlain, zDecadeToNormalised, 0.0f, 0.0f, 1.0f, 10.0f, 1e-5f},
    // n^0.65 and n^1.164 of 0.5, then the log curve of 20..20000.
    {"power 0.65 mid", zPow065ToPlain, zPow065ToNormalised, 20.0f, 20000.0f, 0.5f,
     static_cast<float>(20.0 * std::exp(std::pow(0.5, 0.65) * std::log(1000.0))), 0.05f},
    {"power 1.164 mid", zPow1164ToPlain, zPow1164ToNormalised, 20.0f, 20000.0f, 0.5f,
     static_cast<float>(20.0 * std::exp(std::pow(0.5, 1.164) * std::log(1000.0))), 0.05f},
};

// Two kinds of row help to read the table. The log curve is minimum * (maximum / minimum)^n, so 20
// * 1000^0.5 = 632.4555. The decade curve ignores its limits: with 5 and 7 passed in, 0.5 still
// gives 1.0.
TEST(ZValueCurveTest, CurvesMapBothWays) {
    for (const CurveCase& c : kCurveCases) {
        SCOPED_TRACE(c.name);
        // The added 1e-6 keeps the bound above zero for a row whose plain value is 0.
        EXPECT_NEAR(c.toPlain(c.normalised, c.minimum, c.maximum), c.plain,
                    c.tolerance * std::fabs(c.plain) + 1e-6f);
        EXPECT_NEAR(c.toNormalised(c.plain, c.minimum, c.maximum), c.normalised, 1e-5f);
    }
}

// The power is applied to the normalised value before the log curve: 0.5^0.65 is about 0.637 and
// 0.5^1.164 about 0.446, on either side of 0.5. Powers leave 0 and 1 alone, so the ends of the
// range stay at 20 and 20000.
TEST(ZValueCurveTest, PowerCurvesBendAgainstTheLogCurve) {
    // The 0.65 curve rises faster than the log curve below the top, the 1.164 curve slower.
    const float log = zLogToPlain(0.5f, 20.0f, 20000.0f);
    EXPECT_GT(zPow065ToPlain(0.5f, 20.0f, 20000.0f), log);
    EXPECT_LT(zPow1164ToPlain(0.5f, 20.0f, 20000.0f), log);
    EXPECT_NEAR(zPow065ToPlain(1.0f, 20.0f, 20000.0f), 20000.0f, 0.1f);
    EXPECT_NEAR(zPow1164ToNormalised(20.0f, 20.0f, 20000.0f), 0.0f, 1e-6f);
}

TEST(ZValueCurveTest, SteppedRoundsHalfAwayFromZero) {
    struct Case {
        float minimum, maximum, normalised, plain;
    } const cases[] = {
        {0.0f, 127.0f, 0.5f, 64.0f}, // 63.5 rounds up
        {0.0f, 127.0f, 0.0f, 0.0f},      {-12.0f, 12.0f, 0.25f, -6.0f},
        {-12.0f, 12.0f, 0.3125f, -5.0f}, // -4.5 rounds away from zero
        {-0.7f, 3.0f, 0.0f, 0.0f},       // n exactly 0: minimum truncated toward zero
        {-12.0f, 12.0f, 1.0f, 12.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " n=" << c.normalised);
        // An exact comparison is right here because a float holds whole numbers of this size
        // without error.
        EXPECT_EQ(zSteppedToPlain(c.normalised, c.minimum, c.maximum), c.plain);
    }
    EXPECT_FLOAT_EQ(zSteppedToNormalised(64.0f, 0.0f, 128.0f), 0.5f);
}

// Results are held at the limits and do not wrap: 100000 forced into sixteen bits would come out
// as -31072. The second case also runs downwards, with the maximum below the minimum.
TEST(ZValueCurveTest, SteppedValuesStayInSixteenBits) {
    EXPECT_EQ(zSteppedToPlain(1.0f, 0.0f, 100000.0f), 32767.0f);
    EXPECT_EQ(zSteppedToPlain(1.0f, 0.0f, -100000.0f), -32768.0f);
}

// The buffer is filled with 'X' so that a formatter that wrote no terminator would leave extra
// characters in the result and fail the comparison.
std::string format(ZFormatterFunc formatter, float x) {
    char text[kValueTextSize];
    std::fill(std::begin(text), std::end(text), 'X');
    formatter(x, text);
    return std::string(text);
}

// Integer formats cut toward zero (12.9 gives "12", -3.7 gives "-3") and stop at 32767. Widths are
// minimums, so 127 in a width of 2 keeps its three digits. 2.25 is an exact tie at one decimal and
// goes to the even digit, "2.2". The level marker writes "[]" at -54 and a number just above it.
TEST(ZValueCurveTest, FormattersWriteTheirTexts) {
    struct Case {
        const char* name;
        ZFormatterFunc formatter;
        float x;
        const char* text;
    } cases[] = {
        {"integer", zFormatInteger, 12.9f, "12"},
        {"integer negative", zFormatInteger, -3.7f, "-3"},
        {"integer 3 digits", zFormatInteger3, 7.9f, "007"},
        {"integer width 2", zFormatIntegerWidth2, 5.0f, " 5"},
        {"integer width 2 wide", zFormatIntegerWidth2, 127.0f, "127"},
        {"integer 16 bits", zFormatInteger, 40000.0f, "32767"},
        {"fixed 10.3", zFormatFixed10_3, 1.5f, "     1.500"},
        {"fixed 10.2", zFormatFixed10_2, -2.25f, "     -2.25"},
        {"fixed 6.2", zFormatFixed6_2, 3.0f, "  3.00"},
        {"fixed 5.2", zFormatFixed5_2, 1.5f, " 1.50"},
        {"fixed 5.1", zFormatFixed5_1, 2.25f, "  2.2"},
        {"fixed 5.2 of 10x", zFormatFixed5_2Times10, 0.25f, " 2.50"},
        {"fixed 5.2 of 9x+1", zFormatFixed5_2Times9Plus1, 0.5f, " 5.50"},
        {"level marker floor", zFormatLevelMarker, -54.0f, "[]"},
        {"level marker", zFormatLevelMarker, -53.9f, "   -53.900"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(format(c.formatter, c.x), c.text);
    }
}

// Entries are looked up by position, so moving one would give its users another curve or text. The
// rows repeat the order by hand to catch that.
TEST(ZValueCurveTest, StandardTriplesKeepTheirPlaces) {
    struct Row {
        ZFormatterFunc formatter;
        ZToPlainFunc toPlain;
    } rows[] = {
        {zFormatFixed5_2, zPow1164ToPlain},
        {zFormatFixed5_2, zPow065ToPlain},
        {zFormatLevelMarker, zLinearToPlain},
        {zFormatFixed5_2, zDecadeToPlain},
        {zFormatFixed5_2Times9Plus1, zLinearToPlain},
        {zFormatFixed5_2Times10, zLinearToPlain},
        {zFormatFixed10_2, zLogToPlain},
        {zFormatFixed6_2, zLogToPlain},
        {zFormatFixed5_2, zLogToPlain},
        {zFormatFixed10_3, zLogToPlain},
        {zFormatIntegerWidth2, zSteppedToPlain},
        {zFormatInteger3, zSteppedToPlain},
        {zFormatInteger, zSteppedToPlain},
        {zFormatFixed5_1, zLinearToPlain},
        {zFormatFixed5_2, zLinearToPlain},
        {zFormatFixed6_2, zLinearToPlain},
        {zFormatFixed10_2, zLinearToPlain},
        {zFormatFixed10_3, zLinearToPlain},
    };
    // A triple added to or taken from the table stops the build until the rows here are brought
    // into line.
    static_assert(sizeof(rows) / sizeof(rows[0]) == kStandardCurveCount);
    for (SINT32 k = 0; k < kStandardCurveCount; ++k) {
        // Failures are reported with places counted from 1, one more than the array index.
        SCOPED_TRACE(k + 1);
        const ZValueCurve& curve = kStandardValueCurves[k];
        EXPECT_EQ(curve.formatter, rows[k].formatter);
        EXPECT_EQ(curve.toPlain, rows[k].toPlain);
        // Every triple's inverse undoes its curve in the middle of a typical range.
        const float plain = curve.toPlain(0.5f, 1.0f, 101.0f);
        // The range 1..101 suits each curve: its minimum is above zero, as the log curves need,
        // and its middle is the whole number 51, so rounding in the stepped curves loses nothing.
        EXPECT_NEAR(curve.toNormalised(plain, 1.0f, 101.0f), 0.5f, 1e-5f);
    }
}

} // namespace
