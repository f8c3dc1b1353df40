// The wahs' tables as the pages' storages hold them: parameters, page
// parameters, programs and texts.
#include "addons/effects/page/QrtControllerNames.h"
#include "addons/effects/toolkit/ZEffect.h"
#include "addons/effects/toolkit/ZVornParameterStorage.h"
#include "addons/effects/wah/QrtWahEditors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The buffer is zeroed and one byte less than its size is passed on, so the last byte remains a
// terminator for the conversion to a string.
std::string parameterText(QrtWahEditor& page, SINT32 index, float plain) {
    char text[kValueTextSize] = {};
    page.storage()->getParameterText(index, plain, text, kValueTextSize - 1);
    return text;
}

// One expected parameter row. The page counts from 1, while the storage's host index counts from
// 0.
struct WahParameterCase {
    const char* name;
    SINT32 index;
    SINT32 page; // 0: local
    float minimum;
    float maximum;
};

// What one wah should hold. make is a plain function pointer, so its lambdas can capture nothing,
// and each call gives a fresh page that no earlier test has changed. A program lists one plain
// value per parameter, in index order.
struct WahCase {
    const char* label;
    std::unique_ptr<QrtWahEditor> (*make)();
    SINT32 parameterCount;
    const char* background;
    std::vector<WahParameterCase> parameters;
    std::vector<std::pair<std::string, std::vector<float>>> programs;
};

const std::vector<WahCase>& wahCases() {
    // Built once and returned by reference. The numbers are written out here and not taken from
    // the wah tables, so that an unintended change there makes a test fail.
    static const std::vector<WahCase> cases = {
        {"touch",
         [] { return std::unique_ptr<QrtWahEditor>(new QrtWahTouchEditor); },
         10,
         ":/img/qwah_bak_tch.png",
         {{"Sens", 0, 1, 0, 127},
          {"Bottom", 1, 2, 0, 127},
          {"Top", 2, 3, 0, 127},
          {"Reso.", 3, 4, 40, 88},
          {"Direction", 4, 5, 0, 1},
          {"Type", 5, 6, 0, 3},
          {"Over Drive", 6, 7, 0, 80},
          {"Output", 7, 8, 24, 84},
          {"Attack", 8, 11, 59, 69},
          {"Midi", 9, 0, 0, 127}},
         {{"Bright", {61, 0, 127, 64, 0, 0, 2, 64, 64, 4}},
          {"Mild", {52, 0, 127, 64, 0, 1, 2, 64, 64, 4}},
          {"Overdrive", {61, 0, 127, 64, 0, 0, 11, 68, 64, 4}}}},
        {"auto",
         [] { return std::unique_ptr<QrtWahEditor>(new QrtWahAutoEditor); },
         9,
         ":/img/qwah_bak_ato.png",
         {{"Speed", 0, 1, 0, 254},
          {"Bottom", 1, 2, 0, 127},
          {"Top", 2, 3, 0, 127},
          {"Reso.", 3, 4, 40, 88},
          {"LFO Wave", 4, 5, 0, 1},
          {"Type", 5, 6, 0, 3},
          {"Over Drive", 6, 7, 0, 80},
          {"Output", 7, 8, 24, 84},
          {"Midi", 8, 0, 0, 127}},
         {{"Bright", {145, 0, 127, 64, 1, 0, 1, 64, 4}},
          {"Mild", {126, 0, 127, 64, 1, 1, 1, 64, 4}},
          {"Wide", {63, 0, 127, 64, 0, 2, 1, 64, 4}},
          {"Overdrive", {137, 0, 127, 64, 1, 0, 11, 68, 4}}}},
        {"pedal",
         [] { return std::unique_ptr<QrtWahEditor>(new QrtWahPedalEditor); },
         8,
         ":/img/qwah_bak_pdl.png",
         {{"Bottom", 0, 2, 0, 127},
          {"Top", 1, 3, 0, 127},
          {"Reso.", 2, 4, 40, 88},
          {"Direction", 3, 5, 0, 1},
          {"Type", 4, 6, 0, 3},
          {"Over Drive", 5, 7, 0, 80},
          {"Output", 6, 8, 24, 84},
          {"Midi", 7, 0, 0, 127}},
         {{"Bright", {0, 127, 64, 0, 0, 1, 64, 4}},
          {"Mild", {0, 127, 64, 0, 1, 1, 64, 4}},
          {"Overdrive", {0, 127, 64, 0, 0, 11, 68, 4}}}},
    };
    return cases;
}

TEST(QrtWahTables, ParametersPagesAndRangesOfEachWah) {
    for (const WahCase& wah : wahCases()) {
        SCOPED_TRACE(wah.label);
        std::unique_ptr<QrtWahEditor> page = wah.make();
        ZVornParameterStorage* storage = page->storage();
        ASSERT_EQ(storage->parameterCount(), wah.parameterCount);
        // Image 500 is the one that differs between the wahs; 150 and 210 must give the same knob
        // and slider back for each.
        EXPECT_STREQ(storage->imagePath(500), wah.background);
        EXPECT_STREQ(storage->imagePath(150), ":/img/qwah_knb.png");
        EXPECT_STREQ(storage->imagePath(210), ":/img/qwah_bak_top.png");
        // One flag for each of the 16 page parameters, set as rows claim them, so the unclaimed
        // ones can be checked after the loop.
        std::vector<bool> pageUsed(16, false);
        for (const WahParameterCase& row : wah.parameters) {
            SCOPED_TRACE(row.name);
            char name[kValueTextSize] = {};
            storage->getName(row.index, name, kValueTextSize - 1);
            EXPECT_STREQ(name, row.name);
            // A page of 0 gives -1, which is how a local parameter such as Midi is marked.
            EXPECT_EQ(storage->hostIndexForEffect(row.index), row.page - 1);
            if (row.page > 0) {
                // The map must also work backwards: Attack of the touch wah, on page parameter 11,
                // is found again from host index 10. Local parameters have no host index to start
                // from.
                EXPECT_EQ(storage->effectIndexForHost(row.page - 1), row.index);
                pageUsed[std::size_t(row.page - 1)] = true;
            }
            EXPECT_FLOAT_EQ(storage->getMinimum(row.index), row.minimum);
            EXPECT_FLOAT_EQ(storage->getMaximum(row.index), row.maximum);
        }
        // Page parameters no row names are bound to nothing.
        for (SINT32 k = 0; k < 16; ++k)
            if (!pageUsed[std::size_t(k)]) {
                // For the touch wah these are page parameters 9, 10 and 12 to 16.
                EXPECT_LT(storage->effectIndexForHost(k), 0) << k;
            }
        ASSERT_EQ(storage->programCount(), SINT32(wah.programs.size()));
        for (SINT32 p = 0; p < storage->programCount(); ++p) {
            // Name and values are read from the current program, so it has to be selected first.
            storage->setCurrentProgram(p);
            char name[kValueTextSize] = {};
            storage->getProgramName(name, kValueTextSize - 1);
            EXPECT_EQ(name, wah.programs[std::size_t(p)].first);
            const std::vector<float>& values = wah.programs[std::size_t(p)].second;
            // Values are indexed without a check, so each program in the cases needs at least
            // parameterCount numbers.
            for (SINT32 i = 0; i < wah.parameterCount; ++i)
                EXPECT_FLOAT_EQ(storage->getPlainValue(i), values[std::size_t(i)]) << "program " << p << " " << i;
        }
    }
}

// A plain value and the exact text it must give; what only names the row in a failure message.
struct WahTextCase {
    const char* what;
    SINT32 index;
    float plain;
    const char* text;
};

TEST(QrtWahTables, TextsOfTheTouchWah) {
    QrtWahTouchEditor page;
    // Leading spaces are part of the expected text, as the zero format pads to five characters.
    // The row with 5.9 shows that plain values are cut and not rounded, and the rows for 2 and 122
    // show the "No." text of controllers without a name.
    const WahTextCase cases[] = {
        {"Reso. centre", 3, 64, "  0.0"},     {"Reso. top", 3, 88, "+12.0"},
        {"Reso. bottom", 3, 40, "-12.0"},     {"Output top", 7, 84, "+10.0dB"},
        {"Output bottom", 7, 24, "-20.0dB"},  {"Output zero", 7, 64, "  0.0dB"},
        {"Over Drive zero", 6, 0, "  0.0dB"}, {"Over Drive top", 6, 80, "+40.0dB"},
        {"Attack centre", 8, 64, "0"},        {"Attack top", 8, 69, "+5"},
        {"Attack bottom", 8, 59, "-5"},       {"Sens", 0, 5, "  5"},
        {"Sens truncated", 0, 5.9f, "  5"},   {"Type", 5, 3, "Bass"},
        {"Direction", 4, 1, "down"},          {"Midi 0", 9, 0, "Bank Select MSB"},
        {"Midi 2", 9, 2, "No.2"},             {"Midi 122", 9, 122, "No.122"},
        {"Midi 127", 9, 127, "Poly"},         {"Midi 64", 9, 64, "Hold1"},
    };
    for (const WahTextCase& row : cases)
        EXPECT_EQ(parameterText(page, row.index, row.plain), row.text) << row.what;
}

TEST(QrtWahTables, RateTextsOfTheAutoWah) {
    QrtWahAutoEditor page;
    // The four given rows must come out exactly, also at 111 and 221, where two stretches of
    // generated rows meet.
    const WahTextCase cases[] = {
        {"row 0", 0, 0, "0.100Hz"},
        {"row 111", 0, 111, "1.020Hz"},
        {"row 221", 0, 221, "10.09Hz"},
        {"row 254", 0, 254, "20.00Hz"},
        {"LFO Wave", 4, 1, "Trp"},
    };
    for (const WahTextCase& row : cases)
        EXPECT_EQ(parameterText(page, row.index, row.plain), row.text) << row.what;
    // Every row rises, keeps its number format and stays near the rate curve.
    double previous = 0.0;
    // The comparison is between printed values, so it also fails if two neighbouring rows round to
    // the same text. The closest call is at the low end, where row 1 gives 0.102 after 0.100.
    for (SINT32 i = 0; i < kQrtWahRateCount; ++i) {
        const std::string text = qrtWahRateText(i);
        const double hertz = std::atof(text.c_str());
        EXPECT_GT(hertz, previous) << i;
        previous = hertz;
        // Counts the characters after the point: "0.100" has 5 - 1 - 1 = 3 and "10.09" has 5 - 2 -
        // 1 = 2.
        const std::size_t decimals = text.size() - text.find('.') - 1;
        EXPECT_EQ(decimals, hertz < 10.0 ? 3u : 2u) << text;
        const double curve = 0.1 * std::pow(200.0, i / 254.0);
        // The distance is relative to the curve, so low and high rates are held to the same
        // measure. At row 111 the curve gives about 1.013 and the text 1.020, some 0.7 per cent
        // apart; the limit also leaves room for rounding to the printed decimals.
        EXPECT_LE(std::abs(hertz - curve) / curve, 0.031) << i;
    }
}

TEST(QrtWahTables, ControllerNamesCoverEveryNumber) {
    const char* const* names = qrtControllerNames();
    int count = 0;
    // The list ends with a null pointer. Counting up to it checks that the end mark sits right
    // after the last controller and that no name before it is null.
    while (names[count])
        ++count;
    EXPECT_EQ(count, kQrtControllerCount);
    // A number without a controller name of its own still needs a text, made from the number
    // itself.
    EXPECT_STREQ(names[125], "No.125");
    EXPECT_STREQ(names[121], "Reset All Controllers");
    EXPECT_STREQ(names[101], "RPN MSB");
}

} // namespace
