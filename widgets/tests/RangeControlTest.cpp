// The range model of the sliders: clamping, steps, the value/position maps
// and the change hooks.
#include "widgets/RangeControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Logs the three change hooks as letters in one list, so that a test can check both that a hook
// ran and in which order. Virtual calls made while the base constructor runs cannot reach these
// overrides, so the log holds nothing from construction.
class RecordingRange : public CRangeControl_tollan {
public:
    using CRangeControl_tollan::CRangeControl_tollan;
    std::vector<char> calls;

protected:
    void valueChange() override { calls.push_back('v'); }
    void rangeChange() override { calls.push_back('r'); }
    void stepChange() override { calls.push_back('s'); }
};

TEST(RangeControlTest, ValueIsClampedAndOnlyChangesAreAnnounced) {
    // 200 lies above the maximum, so the constructor stores 127 and the setValue(127) below is no
    // change.
    RecordingRange range(0, 127, 1, 10, 200);
    EXPECT_EQ(range.value(), 127);
    range.setValue(127);
    EXPECT_TRUE(range.calls.empty());
    range.setValue(-5);
    EXPECT_EQ(range.value(), 0);
    // The previous value is the clamped 127, not the 200 that was asked for.
    EXPECT_EQ(range.prevValue(), 127);
    EXPECT_EQ(range.calls, std::vector<char>{'v'});
}

TEST(RangeControlTest, NarrowingTheRangeMovesTheValueAfterTheRangeHook) {
    RecordingRange range(0, 127, 1, 10, 100);
    // The value 100 no longer fits, so one call announces two changes, and a value hook can rely
    // on the range hook having run before it.
    range.setRange(0, 50);
    EXPECT_EQ(range.value(), 50);
    EXPECT_EQ(range.calls, (std::vector<char>{'r', 'v'}));
    range.calls.clear();
    range.setRange(0, 50);
    EXPECT_TRUE(range.calls.empty());
    // A maximum below the minimum is raised to it.
    range.setRange(10, 3);
    // 10..3 becomes 10..10, which leaves 10 as the one possible value in place of 50.
    EXPECT_EQ(range.minValue(), 10);
    EXPECT_EQ(range.maxValue(), 10);
    EXPECT_EQ(range.value(), 10);
}

TEST(RangeControlTest, StepsMoveWithinTheRangeWithoutOverflow) {
    RecordingRange range(INT_MIN, INT_MAX, 1, 10, INT_MAX - 3);
    // INT_MAX - 3 + 10 does not fit an int, so the step must stop at the limit without forming
    // that sum.
    range.addPage();
    EXPECT_EQ(range.value(), INT_MAX);
    // A negative step is stored as 0, not as its absolute value.
    range.setSteps(-4, 20);
    EXPECT_EQ(range.lineStep(), 0);
    EXPECT_EQ(range.pageStep(), 20);
    range.setValue(INT_MIN + 5);
    range.subtractPage();
    EXPECT_EQ(range.value(), INT_MIN);
    EXPECT_EQ(range.calls.front(), 'v');
    EXPECT_NE(std::find(range.calls.begin(), range.calls.end(), 's'), range.calls.end());
}

TEST(RangeControlTest, PositionsAndValuesRoundHalvesUp) {
    struct Case {
        int min, max, space, value, position;
    };
    // value -> position
    const Case toPosition[] = {
        {0, 100, 100, 50, 50}, {0, 127, 100, 64, 50}, // 50.39
        {0, 2, 3, 1, 2},                              // 1.5 rounds up
        {0, 127, 100, -5, 0},  {0, 127, 100, 500, 100},
        {0, 0, 100, 0, 0},                            // empty range
        {0, 127, 0, 64, 0},                           // no space
        {-64, 63, 127, 0, 64}, {INT_MIN, INT_MAX, 1000, 0, 500},
    };
    for (const Case& c : toPosition) {
        RecordingRange range(c.min, c.max, 1, 10, c.min);
        EXPECT_EQ(range.positionFromValue(c.value, c.space), c.position) << c.min << ".." << c.max << " " << c.value;
    }
    const Case toValue[] = {
        {0, 127, 100, 64, 50},  // 63.5 rounds up
        {0, 127, 101, 63, 50},  // 62.87
        {0, 127, 100, 0, -3},   {0, 127, 100, 127, 300},
        {10, 20, 0, 10, 5},     // no space: the minimum
        {-64, 63, 127, 0, 64},  {INT_MIN, INT_MAX, 2, 0, 1},
    };
    for (const Case& c : toValue) {
        RecordingRange range(c.min, c.max, 1, 10, c.min);
        // In the last row half of 4294967295 is 2147483647.5, rounded up to 2147483648; adding
        // INT_MIN gives 0. Rounding down would give -1.
        EXPECT_EQ(range.valueFromPosition(c.position, c.space), c.value)
            << c.min << ".." << c.max << " @" << c.position;
    }
}

} // namespace
