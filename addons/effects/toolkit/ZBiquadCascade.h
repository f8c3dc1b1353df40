#pragma once
// A low-pass filter as a cascade of second-order sections and at most one
// first-order section; the level meter smooths its readings with it.
#include "tollan_types.h"

#include <vector>

class ZBiquadCascade {
public:
    // Order 2: one second-order section, no first-order section, all zero.
    ZBiquadCascade();

    // Re-allocates for order n (sections n / 2, first-order section n mod 2), all zero.
    void setOrder(SINT32 n);
    void clear();
    void clearState();
    void presetState(double value);
    double process(double x);

    void designOnePole(double a);
    void designOnePoleLowpass(double cutoff, double sampleRate);
    void designButterworthLowpass(SINT32 order, double cutoff, double sampleRate);
    void designLowpassQ(double cutoff, double q, double sampleRate);

    SINT32 sectionCount() const { return evenOrder / 2; }

    // Per section: x1, x2, y1, y2.
    static constexpr SINT32 kStatesPerSection = 4;
    // Per section: b0, b1, b2, c1, c2 (c1 = -a1, c2 = -a2).
    static constexpr SINT32 kCoefficientsPerSection = 5;

    std::vector<double> states;
    std::vector<double> coefficients;
    double firstX1 = 0.0;
    double firstY1 = 0.0;
    double firstB0 = 0.0;
    double firstB1 = 0.0;
    double firstC1 = 0.0;
    SINT32 evenOrder = 0;
    SINT32 hasFirstOrder = 0;
    SINT32 order = 0;

private:
    // A design keeps the running state when the order does not change.
    void prepareOrder(SINT32 n);
};
