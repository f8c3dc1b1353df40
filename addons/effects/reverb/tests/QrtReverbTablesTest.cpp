// The reverbs' value texts and model tables.
#include "addons/effects/reverb/QrtReverbTables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pins the reverb's texts and number tables to literal values. The formatters share one signature,
// so a single loop runs them from a table of cases. The frequency and delay tests check chosen
// rows first and then walk the whole list for order and for width or agreement with the numbers.
// No state is shared between tests.
struct TextCase {
    const char* what;
    ZFormatterFunc format;
    float plain;
    const char* text;
};

TEST(QrtReverbTables, ValueTextsOfTheGivenSteps) {
    // Leading spaces belong to the expected texts. Steps outside a list take its nearest end: hall
    // time 90 reads as step 69 does, room time -3 as step 0. The integer format keeps the low 16
    // bits, so 65541 shows as 5.
    const TextCase cases[] = {
        {"hall time 50", qrtReverbFormatHallTime, 50, " 6.5s"},
        {"room time 50", qrtReverbFormatRoomTime, 50, " 5.3s"},
        {"hall time 69", qrtReverbFormatHallTime, 69, "18.0s"},
        {"room time 69", qrtReverbFormatRoomTime, 69, "10.0s"},
        {"hall time 0", qrtReverbFormatHallTime, 0, " 0.3s"},
        {"hall time 47", qrtReverbFormatHallTime, 47, " 5.0s"},
        {"hall time 48", qrtReverbFormatHallTime, 48, " 5.5s"},
        {"hall time 65", qrtReverbFormatHallTime, 65, "14.0s"},
        {"hall time 66", qrtReverbFormatHallTime, 66, "15.0s"},
        {"room time 67", qrtReverbFormatRoomTime, 67, " 7.0s"},
        {"room time 68", qrtReverbFormatRoomTime, 68, " 8.0s"},
        {"time above the list", qrtReverbFormatHallTime, 90, "18.0s"},
        {"time below the list", qrtReverbFormatRoomTime, -3, " 0.3s"},
        {"high ratio 8", qrtReverbFormatRatio, 8, "0.8"},
        {"low ratio 14", qrtReverbFormatRatio, 14, "1.4"},
        {"hpf 52", qrtReverbFormatFrequency, 52, " 8.0kHz"},
        {"frequency 0", qrtReverbFormatFrequency, 0, "   20Hz"},
        {"frequency 34", qrtReverbFormatFrequency, 34, " 1.0kHz"},
        {"frequency 60", qrtReverbFormatFrequency, 60, "20.0kHz"},
        {"frequency above the list", qrtReverbFormatFrequency, 75, "20.0kHz"},
        {"delay 0", qrtReverbFormatDelay, 0, "  0.1ms"},
        {"delay 1", qrtReverbFormatDelay, 1, "  1.7ms"},
        {"delay 127", qrtReverbFormatDelay, 127, "200.0ms"},
        {"delay above the list", qrtReverbFormatDelay, 500, "200.0ms"},
        {"integer", qrtReverbFormatInteger, 7, " 7"},
        {"16-bit step", qrtReverbFormatInteger, 65536 + 5, " 5"},
    };
    for (const TextCase& c : cases) {
        // Cleared for each case, so no characters of the previous text can remain.
        char text[kValueTextSize] = {};
        c.format(c.plain, text);
        EXPECT_STREQ(text, c.text) << c.what;
    }
}

TEST(QrtReverbTables, FrequencyListIsSixtyOneRisingTextsOfWidthFive) {
    struct Row {
        SINT32 step;
        const char* text;
        float hertz;
    };
    // Rows 33 and 34 straddle the change from plain hertz to the k form. The formatter's texts
    // tested above are these with "Hz" added: " 1.0k" becomes " 1.0kHz".
    const Row rows[] = {{0, "   20", 20},     {10, "   63", 63},   {14, "  100", 100},  {21, "  225", 225},
                        {33, "  900", 900},   {34, " 1.0k", 1000}, {43, " 2.8k", 2800}, {54, "10.0k", 10000},
                        {57, "14.0k", 14000}, {60, "20.0k", 20000}};
    for (const Row& r : rows) {
        EXPECT_STREQ(qrtReverbFrequencyText(r.step), r.text) << r.step;
        EXPECT_FLOAT_EQ(qrtReverbFrequencyHz(r.step), r.hertz) << r.step;
    }
    for (SINT32 i = 0; i < kQrtReverbFrequencyCount; ++i) {
        EXPECT_EQ(std::string(qrtReverbFrequencyText(i)).size(), 5u) << i;
        // Step 0 has no predecessor to compare with.
        if (i > 0) {
            EXPECT_GT(qrtReverbFrequencyHz(i), qrtReverbFrequencyHz(i - 1)) << i;
        }
    }
}

TEST(QrtReverbTables, DelayListFollowsItsRoundedLine) {
    // The rows fit a line from 0.1 to 200.0 over 127 steps: step 64 gives 0.1 + 64 x 199.9 / 127 =
    // 100.84, shown as 100.8.
    const std::pair<SINT32, const char*> rows[] = {{0, "  0.1"},  {1, "  1.7"},   {2, "  3.2"},
                                                   {64, "100.8"}, {126, "198.4"}, {127, "200.0"}};
    for (const auto& [step, text] : rows)
        EXPECT_STREQ(qrtReverbDelayText(step), text) << step;
    for (SINT32 i = 0; i < kQrtReverbDelayCount; ++i) {
        char text[16];
        // Rebuilds the text from the number, padded to five characters, so the two delay tables
        // cannot drift apart.
        std::snprintf(text, sizeof text, "%5.1f", double(qrtReverbDelayMs(i)));
        EXPECT_STREQ(qrtReverbDelayText(i), text) << i;
        if (i > 0) {
            EXPECT_GT(qrtReverbDelayMs(i), qrtReverbDelayMs(i - 1)) << i;
        }
    }
}

TEST(QrtReverbTables, ReverbTimeModelTable) {
    // The rows sit around the changes of increment: 5.0 to 5.5 after step 47, 10 to 11 after 57,
    // 20 to 25 after 67. Steps past 69 stay at 30 s. These seconds are not the displayed ones: at
    // step 69 the hall's text reads 18.0s and the room's 10.0s.
    const std::pair<SINT32, float> rows[] = {{0, 0.3f},   {26, 2.9f},  {47, 5.0f},  {48, 5.5f},  {57, 10.0f},
                                             {58, 11.0f}, {67, 20.0f}, {68, 25.0f}, {69, 30.0f}, {99, 30.0f}};
    for (const auto& [step, seconds] : rows)
        EXPECT_FLOAT_EQ(qrtReverbTimeSeconds(step), seconds) << step;
    EXPECT_FLOAT_EQ(qrtReverbHighRatioHz(0), 20.0f);
    EXPECT_FLOAT_EQ(qrtReverbHighRatioHz(9), 10000.0f);
    EXPECT_FLOAT_EQ(qrtReverbHighRatioHz(10), 20000.0f);
}

} // namespace
