/*
 * Feeds a level meter constant samples in short blocks and checks its display level, its mean and
 * its filter coefficients. In one mode the caller sets a block length, which loads a countdown,
 * and then passes samples; the results change when the countdown reaches zero. In the other mode
 * each sample comes with the number still to follow, and zero closes the block. The display level
 * carries over from block to block, so the order of blocks within a test matters.
 */
#include "addons/effects/toolkit/ZLevelMeter.h"

#include "addons/effects/toolkit/ZBiquadCascade.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The length has to be set before every block because the countdown does not reload itself;
// without it the samples would never close a block.
void runBlock(ZLevelMeter& meter, double sample, SINT32 length) {
    meter.setBlockLength(length);
    for (SINT32 i = 0; i < length; ++i)
        meter.process(sample);
}

TEST(ZLevelMeterTest, ConstructionStoresRateAndCutoffAndDesignsOnePoleFilters) {
    ZLevelMeter plain;
    ZLevelMeter withRate(48000.0);
    // With two arguments the cutoff comes first and the sample rate second.
    ZLevelMeter withBoth(5.0, 32000.0);
    const struct {
        const ZLevelMeter* meter;
        double rate;
        double cutoff;
    } cases[] = {{&plain, 44100.0, 2.0}, {&withRate, 48000.0, 2.0}, {&withBoth, 32000.0, 5.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.meter->sampleRate(), c.rate);
        EXPECT_EQ(c.meter->cutoff(), c.cutoff);
        // The constructors use the exponential one-pole design. For 2 Hz at 44100 Hz, a is about
        // 0.000285, and the feedback coefficient is the remainder to 1.
        const double a = 1.0 - std::exp(-2.0 * M_PI * c.cutoff / c.rate);
        EXPECT_EQ(c.meter->filterA().order, 1);
        EXPECT_NEAR(c.meter->filterA().firstB0, a, 1e-15);
        EXPECT_NEAR(c.meter->filterB().firstC1, 1.0 - a, 1e-15);
        EXPECT_EQ(c.meter->filterC().order, 2);
        EXPECT_EQ(c.meter->displayLevel(), 0.0);
        EXPECT_EQ(c.meter->mean(), 0.0);
        EXPECT_EQ(c.meter->blockLength(), 0);
        EXPECT_EQ(c.meter->countdown(), 0);
    }
}

TEST(ZLevelMeterTest, SettersRedesignWithTheBilinearTransform) {
    ZLevelMeter meter;
    meter.setSampleRate(48000.0);
    // The setters use a different formula from the constructors, so the same cutoff and rate give
    // other coefficients. For 2 Hz at 48000 Hz, b0 is about 0.000131 here, against 0.000262 from
    // the exponential design.
    const double k = std::tan(M_PI * 2.0 / 48000.0);
    EXPECT_EQ(meter.filterA().order, 1);
    EXPECT_NEAR(meter.filterA().firstB0, k / (1.0 + k), 1e-15);
    EXPECT_NEAR(meter.filterB().firstC1, (1.0 - k) / (1.0 + k), 1e-15);
    meter.setCutoff(10.0);
    const double k10 = std::tan(M_PI * 10.0 / 48000.0);
    EXPECT_NEAR(meter.filterA().firstB0, k10 / (1.0 + k10), 1e-15);
    EXPECT_EQ(meter.cutoff(), 10.0);
}

TEST(ZLevelMeterTest, TheLevelJumpsToAHigherPeakAndFallsByEightPercentPerSilentBlock) {
    ZLevelMeter meter;
    runBlock(meter, 0.8, 16);
    EXPECT_DOUBLE_EQ(meter.displayLevel(), 0.8);
    runBlock(meter, 0.0, 16);
    EXPECT_DOUBLE_EQ(meter.displayLevel(), 0.8 * 0.92);
    runBlock(meter, 0.0, 16);
    EXPECT_DOUBLE_EQ(meter.displayLevel(), 0.8 * 0.92 * 0.92);
    // A lower, non-zero peak: 8 % of the distance towards it.
    const double before = meter.displayLevel();
    runBlock(meter, 0.2, 16);
    // The level goes from 0.8 to 0.736 to 0.67712, and then drops by 8 % of the 0.47712 that
    // separates it from 0.2, to about 0.63895.
    EXPECT_DOUBLE_EQ(meter.displayLevel(), before + 0.08 * (0.2 - before));
}

TEST(ZLevelMeterTest, TheLevelOnlyChangesAtTheBlocksLastSample) {
    ZLevelMeter meter;
    meter.setBlockLength(4);
    for (int i = 0; i < 3; ++i) {
        meter.process(0.5);
        EXPECT_EQ(meter.displayLevel(), 0.0) << i;
    }
    meter.process(0.5);
    EXPECT_DOUBLE_EQ(meter.displayLevel(), 0.5);
    // The countdown is not reloaded: further samples never end a block.
    for (int i = 0; i < 10; ++i)
        meter.process(1.0);
    EXPECT_DOUBLE_EQ(meter.displayLevel(), 0.5);
}

TEST(ZLevelMeterTest, AZeroLengthBlockNeverEnds) {
    ZLevelMeter meter;
    runBlock(meter, 0.0, 0);
    meter.setBlockLength(0);
    for (int i = 0; i < 100; ++i)
        meter.process(0.9);
    EXPECT_EQ(meter.displayLevel(), 0.0);
    // Counting starts at zero and goes straight to negative values, so the end of a block is never
    // met.
    EXPECT_LT(meter.countdown(), 0);
}

TEST(ZLevelMeterTest, NegativeExcursionsCountAsPeaks) {
    ZLevelMeter meter;
    runBlock(meter, -0.6, 8);
    EXPECT_DOUBLE_EQ(meter.displayLevel(), 0.6);
    ZLevelMeter rectified;
    rectified.setBlockLength(2);
    rectified.processRectified(-0.3);
    rectified.processRectified(0.1);
    // The peak is the larger magnitude in the block: 0.3 from the first sample, not 0.1 from the
    // last.
    EXPECT_DOUBLE_EQ(rectified.displayLevel(), 0.3);
}

TEST(ZLevelMeterTest, MeanIsTheAverageEnvelopeOfTheBlock) {
    // With the filters settled at 1.0, a constant 1.0 keeps every envelope at 1.0.
    ZLevelMeter meter;
    meter.presetFilters();
    runBlock(meter, 1.0, 32);
    EXPECT_NEAR(meter.mean(), 1.0, 1e-12);

    ZLevelMeter rectified;
    rectified.presetFilters();
    rectified.setBlockLength(32);
    for (int i = 0; i < 32; ++i)
        rectified.processRectified(-1.0);
    EXPECT_NEAR(rectified.mean(), 1.0, 1e-12);

    // From rest the envelope has barely begun to rise.
    ZLevelMeter fresh;
    runBlock(fresh, 1.0, 32);
    EXPECT_GT(fresh.mean(), 0.0);
    EXPECT_LT(fresh.mean(), 0.1);
}

TEST(ZLevelMeterTest, ResetClearsFiltersAndTheSmoothedLevel) {
    ZLevelMeter meter;
    meter.presetFilters();
    runBlock(meter, 0.9, 4);
    meter.reset();
    EXPECT_EQ(meter.smoothed(), 0.0);
    EXPECT_EQ(meter.filterA().firstY1, 0.0);
    // After a reset a low peak is reached at once rather than fallen towards.
    runBlock(meter, 0.1, 4);
    EXPECT_DOUBLE_EQ(meter.displayLevel(), 0.1);
    // The filters start from rest again. Had they kept their settled state near 1.0, the mean
    // would lie far above the input.
    EXPECT_LT(meter.mean(), 0.1);
}

TEST(ZLevelMeterTest, CountedBlocksOpenOnTheirFirstSampleAndCloseAtZero) {
    ZLevelMeter meter;
    meter.presetFilters();
    for (SINT32 remaining : {2, 1})
        meter.processCounted(1.0, remaining);
    EXPECT_EQ(meter.countedLength(), 2);
    EXPECT_EQ(meter.displayLevel(), 0.0);
    meter.processCounted(1.0, 0);
    EXPECT_EQ(meter.countedLength(), 0);
    EXPECT_DOUBLE_EQ(meter.displayLevel(), 1.0);
    // The divisor is the length the block opened with.
    EXPECT_NEAR(meter.mean(), 3.0 / 2.0, 1e-12);

    // The next block opens afresh.
    meter.processCounted(0.0, 1);
    meter.processCounted(0.0, 0);
    // A silent block after a level of 1.0 takes off 8 %, as in the other mode.
    EXPECT_DOUBLE_EQ(meter.displayLevel(), 0.92);
}

TEST(ZLevelMeterTest, ABlockOpenedOnItsLastSampleHoldsThatSample) {
    ZLevelMeter meter;
    meter.presetFilters();
    meter.processCounted(0.5, 0);
    // The block opens with a length of zero, which must not become the divisor. The result is the
    // envelope of that single sample.
    EXPECT_TRUE(std::isfinite(meter.mean()));
    EXPECT_DOUBLE_EQ(meter.displayLevel(), 0.5);
    ZLevelMeter rectified;
    rectified.presetFilters();
    rectified.processRectifiedCounted(-1.0, 0);
    EXPECT_NEAR(rectified.mean(), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(rectified.displayLevel(), 1.0);
}

} // namespace
