/*
 * Runs samples one at a time through second-order sections in series, then through an optional
 * first-order section. The design methods fill the coefficients that process reads, while the
 * running state lives in separate storage. Setting an order zeroes both, so a design must follow
 * before process yields anything but zero.
 */
#include "addons/effects/toolkit/ZBiquadCascade.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
} // namespace

ZBiquadCascade::ZBiquadCascade() {
    setOrder(2);
}

void ZBiquadCascade::setOrder(SINT32 n) {
    states.clear();
    coefficients.clear();
    // For n = 5 this gives evenOrder 4 and hasFirstOrder 1: two second-order sections plus the
    // first-order one.
    evenOrder = n - n % 2;
    hasFirstOrder = n % 2;
    order = n;
    firstX1 = firstY1 = firstB0 = firstB1 = firstC1 = 0.0;
    const SINT32 sections = std::max<SINT32>(n / 2, 0);
    states.assign(static_cast<std::size_t>(sections) * kStatesPerSection, 0.0);
    coefficients.assign(static_cast<std::size_t>(sections) * kCoefficientsPerSection, 0.0);
    if (n < 0) {
        // A negative order has no sections and nothing to run.
        evenOrder = 0;
        hasFirstOrder = 0;
    }
}

void ZBiquadCascade::clear() {
    std::fill(coefficients.begin(), coefficients.end(), 0.0);
    firstB0 = firstB1 = firstC1 = 0.0;
    clearState();
}

void ZBiquadCascade::clearState() {
    presetState(0.0);
}

// Past inputs and outputs all take the value. The low-pass designs here have unity gain at DC, so
// a constant input equal to it comes out unchanged from the first sample, without a settling ramp.
void ZBiquadCascade::presetState(double value) {
    std::fill(states.begin(), states.end(), value);
    firstX1 = value;
    firstY1 = value;
}

double ZBiquadCascade::process(double x) {
    const SINT32 sections = static_cast<SINT32>(states.size()) / kStatesPerSection;
    for (SINT32 s = 0; s < sections; ++s) {
        double* state = &states[static_cast<std::size_t>(s) * kStatesPerSection];
        const double* c = &coefficients[static_cast<std::size_t>(s) * kCoefficientsPerSection];
        const double out = c[0] * x + c[1] * state[0] + c[2] * state[1] + c[3] * state[2] + c[4] * state[3];
        // The older sample must move before the newer one is overwritten.
        state[1] = state[0];
        state[0] = x;
        state[3] = state[2];
        state[2] = out;
        x = out;
    }
    if (hasFirstOrder) {
        const double out = firstB0 * x + firstB1 * firstX1 + firstC1 * firstY1;
        firstX1 = x;
        firstY1 = out;
        x = out;
    }
    return x;
}

void ZBiquadCascade::prepareOrder(SINT32 n) {
    if (order != n) setOrder(n);
}

// With a = 0.25 and cleared state, a constant input of 1 gives 0.25, then 0.4375, closing a
// quarter of the remaining gap each sample.
void ZBiquadCascade::designOnePole(double a) {
    prepareOrder(1);
    firstB0 = a;
    firstB1 = 0.0;
    firstC1 = 1.0 - a;
}

void ZBiquadCascade::designOnePoleLowpass(double cutoff, double sampleRate) {
    designOnePole(1.0 - std::exp(-kTwoPi * cutoff / sampleRate));
}

void ZBiquadCascade::designButterworthLowpass(SINT32 n, double cutoff, double sampleRate) {
    prepareOrder(n);
    // The tangent compensates for the bilinear transform's frequency warping; cutoff must stay
    // below half of sampleRate, where it diverges.
    const double k = std::tan(kPi * cutoff / sampleRate);
    const double k2 = k * k;
    const SINT32 sections = static_cast<SINT32>(coefficients.size()) / kCoefficientsPerSection;
    for (SINT32 s = 0; s < sections; ++s) {
        // Each section gets its own damping from its pole pair's angle: for n = 4, a is about
        // 0.765k, then 1.848k.
        const double a = -2.0 * k * std::cos(static_cast<double>(n + 1 + 2 * s) * kPi / (2.0 * n));
        const double d = 1.0 + a + k2;
        double* c = &coefficients[static_cast<std::size_t>(s) * kCoefficientsPerSection];
        c[0] = k2 / d;
        c[1] = 2.0 * k2 / d;
        c[2] = k2 / d;
        c[3] = 2.0 * (1.0 - k2) / d;
        c[4] = -(1.0 - a + k2) / d;
    }
    if (hasFirstOrder) {
        firstB0 = k / (1.0 + k);
        firstB1 = firstB0;
        firstC1 = (1.0 - k) / (1.0 + k);
    }
}

void ZBiquadCascade::designLowpassQ(double cutoff, double q, double sampleRate) {
    prepareOrder(2);
    const double k = std::tan(kPi * cutoff / sampleRate);
    const double k2 = k * k;
    // A q of about 0.7071 reproduces the order 2 Butterworth design; q must not be zero.
    const double d = 1.0 + k / q + k2;
    coefficients[0] = k2 / d;
    coefficients[1] = 2.0 * k2 / d;
    coefficients[2] = k2 / d;
    coefficients[3] = 2.0 * (1.0 - k2) / d;
    coefficients[4] = -(1.0 - k / q + k2) / d;
}
