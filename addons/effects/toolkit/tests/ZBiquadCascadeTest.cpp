// The low-pass cascade: layout after setOrder, designs, and filtering.
#include "addons/effects/toolkit/ZBiquadCascade.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Feeds a constant and returns the last output. Over enough samples that is the input times the
// filter's gain at zero frequency. The filter's state moves on with each sample, and a count of
// zero returns 0.
double settle(ZBiquadCascade& filter, double input, int samples) {
    double out = 0.0;
    for (int k = 0; k < samples; ++k)
        out = filter.process(input);
    return out;
}

TEST(ZBiquadCascadeTest, NewCascadeIsOneZeroSection) {
    // The new cascade has a section whose coefficients are all zero, so it outputs silence. That
    // differs from order 0, which has no section and passes the input on.
    ZBiquadCascade filter;
    EXPECT_EQ(filter.order, 2);
    EXPECT_EQ(filter.evenOrder, 2);
    EXPECT_EQ(filter.hasFirstOrder, 0);
    ASSERT_EQ(filter.states.size(), 4u);
    ASSERT_EQ(filter.coefficients.size(), 5u);
    for (double v : filter.coefficients)
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(filter.process(1.0), 0.0);
}

TEST(ZBiquadCascadeTest, SetOrderSplitsIntoSections) {
    struct Case {
        SINT32 order, evenOrder, hasFirstOrder;
        std::size_t sections;
    } const cases[] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 2, 0, 1}, {5, 4, 1, 2}, {8, 8, 0, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        ZBiquadCascade filter;
        // Fills the states with a non-zero value first, so the zero checks below prove that
        // setOrder cleared them.
        filter.presetState(3.0);
        filter.setOrder(c.order);
        EXPECT_EQ(filter.order, c.order);
        EXPECT_EQ(filter.evenOrder, c.evenOrder);
        EXPECT_EQ(filter.hasFirstOrder, c.hasFirstOrder);
        EXPECT_EQ(filter.states.size(), c.sections * 4);
        EXPECT_EQ(filter.coefficients.size(), c.sections * 5);
        for (double v : filter.states)
            EXPECT_EQ(v, 0.0);
        EXPECT_EQ(filter.firstX1, 0.0);
        EXPECT_EQ(filter.firstY1, 0.0);
    }
}

TEST(ZBiquadCascadeTest, EmptyCascadePassesInputThrough) {
    ZBiquadCascade filter;
    filter.setOrder(0);
    EXPECT_EQ(filter.process(0.75), 0.75);
}

TEST(ZBiquadCascadeTest, ProcessRunsTheDifferenceEquation) {
    ZBiquadCascade filter;
    // The layout is three input weights, then two feedback weights that are added, not subtracted.
    // With empty states the first output is just 0.5 * 1.
    filter.coefficients = {0.5, 0.25, 0.125, 0.5, -0.25};
    EXPECT_DOUBLE_EQ(filter.process(1.0), 0.5);
    // 0.5*2 + 0.25*1 + 0.5*0.5
    EXPECT_DOUBLE_EQ(filter.process(2.0), 1.5);
    // 0.5*0 + 0.25*2 + 0.125*1 + 0.5*1.5 - 0.25*0.5
    EXPECT_DOUBLE_EQ(filter.process(0.0), 1.25);
    EXPECT_EQ(filter.states[0], 0.0);  // x1
    EXPECT_EQ(filter.states[1], 2.0);  // x2
    EXPECT_EQ(filter.states[2], 1.25); // y1
    EXPECT_EQ(filter.states[3], 1.5);  // y2
}

TEST(ZBiquadCascadeTest, FirstOrderButterworthRunsAloneWithUnityDcGain) {
    ZBiquadCascade filter;
    filter.designButterworthLowpass(1, 100.0, 1000.0);
    EXPECT_EQ(filter.sectionCount(), 0);
    EXPECT_TRUE(filter.states.empty());
    // k is tan(pi * cutoff / rate), here 100 / 1000. The gain at zero frequency is (B0 + B1) / (1
    // - C1); both parts equal 2k / (1 + k), so a constant input of 1 settles at 1.
    const double k = std::tan(3.141592653589793 * 0.1);
    EXPECT_DOUBLE_EQ(filter.firstB0, k / (1.0 + k));
    EXPECT_DOUBLE_EQ(filter.firstB1, k / (1.0 + k));
    EXPECT_DOUBLE_EQ(filter.firstC1, (1.0 - k) / (1.0 + k));
    EXPECT_NEAR(settle(filter, 1.0, 500), 1.0, 1e-9);
}

TEST(ZBiquadCascadeTest, ButterworthOrdersHaveUnityDcGainAndDamping) {
    for (SINT32 order : {2, 3, 4, 5}) {
        SCOPED_TRACE(order);
        ZBiquadCascade filter;
        filter.designButterworthLowpass(order, 50.0, 1000.0);
        // Integer division drops the odd order: order 3 has one section plus the first-order
        // stage, order 5 has two.
        EXPECT_EQ(filter.sectionCount(), order / 2);
        EXPECT_NEAR(settle(filter, 1.0, 2000), 1.0, 1e-9);
        // At Nyquist the bilinear low-pass has a zero.
        filter.clearState();
        double peak = 0.0;
        // Alternating -1 and 1 is the highest frequency the rate can carry. Outputs up to k = 1500
        // are skipped so that the starting transient has died away before the peak is taken.
        for (int k = 0; k < 2000; ++k) {
            const double out = filter.process(k % 2 ? 1.0 : -1.0);
            if (k > 1500) peak = std::max(peak, std::fabs(out));
        }
        EXPECT_LT(peak, 1e-6);
    }
}

TEST(ZBiquadCascadeTest, SecondOrderButterworthMatchesTheClosedForm) {
    ZBiquadCascade filter;
    filter.designButterworthLowpass(2, 250.0, 1000.0); // K = 1
    // With K = 1 the denominator 1 + sqrt(2) * K + K * K becomes 2 + sqrt(2), and the first
    // feedback weight, which is proportional to 1 - K * K, vanishes.
    const double d = 2.0 + std::sqrt(2.0);
    EXPECT_NEAR(filter.coefficients[0], 1.0 / d, 1e-12);
    EXPECT_NEAR(filter.coefficients[1], 2.0 / d, 1e-12);
    EXPECT_NEAR(filter.coefficients[2], 1.0 / d, 1e-12);
    EXPECT_NEAR(filter.coefficients[3], 0.0, 1e-12);
    EXPECT_NEAR(filter.coefficients[4], -(2.0 - std::sqrt(2.0)) / d, 1e-12);
}

TEST(ZBiquadCascadeTest, LowpassQAtQuarterRateHasKOfOne) {
    ZBiquadCascade filter;
    const double q = 0.707106781;
    filter.designLowpassQ(12000.0, q, 48000.0);
    // A cutoff at a quarter of the rate gives the same form as the Butterworth case, with 1 / q in
    // place of sqrt(2). d is computed from the rounded q, because using sqrt(2) would miss the
    // 1e-12 tolerance.
    const double d = 2.0 + 1.0 / q;
    EXPECT_NEAR(filter.coefficients[0], 1.0 / d, 1e-12);
    EXPECT_NEAR(filter.coefficients[1], 2.0 / d, 1e-12);
    EXPECT_NEAR(filter.coefficients[2], 1.0 / d, 1e-12);
    EXPECT_NEAR(filter.coefficients[3], 0.0, 1e-12);
    EXPECT_NEAR(filter.coefficients[4], -(2.0 - 1.0 / q) / d, 1e-12);
    EXPECT_NEAR(settle(filter, 2.0, 200), 2.0, 1e-9);
}

TEST(ZBiquadCascadeTest, OnePoleDesigns) {
    ZBiquadCascade filter;
    filter.designOnePole(0.25);
    EXPECT_EQ(filter.order, 1);
    EXPECT_EQ(filter.firstB0, 0.25);
    EXPECT_EQ(filter.firstB1, 0.0);
    EXPECT_EQ(filter.firstC1, 0.75);
    EXPECT_DOUBLE_EQ(filter.process(1.0), 0.25);
    // The output is 0.25 * x + 0.75 * previous output, so the second sample gives 0.25 + 0.1875 =
    // 0.4375.
    EXPECT_DOUBLE_EQ(filter.process(1.0), 0.25 + 0.75 * 0.25);

    filter.designOnePoleLowpass(10.0, 1000.0);
    EXPECT_DOUBLE_EQ(filter.firstB0, 1.0 - std::exp(-6.283185307179586 * 0.01));
    // The filter has already processed samples, but the feedback weight is about 0.94, so after
    // 5000 samples no earlier state can affect the result.
    EXPECT_NEAR(settle(filter, 1.0, 5000), 1.0, 1e-9);
}

TEST(ZBiquadCascadeTest, RedesignKeepsStateUnlessTheOrderChanges) {
    ZBiquadCascade filter;
    filter.designButterworthLowpass(4, 50.0, 1000.0);
    // Makes the states non-zero; otherwise the comparison after the redesign would also hold if
    // they had been cleared.
    settle(filter, 1.0, 50);
    const auto before = filter.states;
    filter.designButterworthLowpass(4, 80.0, 1000.0);
    EXPECT_EQ(filter.states, before);

    filter.designLowpassQ(80.0, 0.707106781, 1000.0); // order 2: cleared
    for (double v : filter.states)
        EXPECT_EQ(v, 0.0);
}

TEST(ZBiquadCascadeTest, ClearZeroesCoefficientsAndStatesPresetFillsStates) {
    ZBiquadCascade filter;
    // Order 3 has both a section and a first-order stage, so the preset and the clearing are
    // checked on each kind of state.
    filter.designButterworthLowpass(3, 50.0, 1000.0);
    filter.presetState(0.5);
    for (double v : filter.states)
        EXPECT_EQ(v, 0.5);
    EXPECT_EQ(filter.firstX1, 0.5);
    EXPECT_EQ(filter.firstY1, 0.5);
    // A preset at the input level starts the filter settled: no rise from zero.
    EXPECT_NEAR(filter.process(0.5), 0.5, 1e-12);

    // clearState drops the signal history and keeps the design; clear also zeroes the
    // coefficients, yet leaves the order at 3.
    filter.clearState();
    EXPECT_EQ(filter.firstY1, 0.0);
    EXPECT_NE(filter.coefficients[0], 0.0);
    filter.clear();
    for (double v : filter.coefficients)
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(filter.firstB0, 0.0);
    EXPECT_EQ(filter.firstC1, 0.0);
    EXPECT_EQ(filter.order, 3);
}

} // namespace
