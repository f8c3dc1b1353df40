/*
 * Computes filter magnitude responses in decibels, one value per graph column. Calc_EQGain_Vorn
 * turns cutoff, resonance and distance into coefficients once, then evaluates the formula of the
 * chosen type at each column's frequency. Those formulas only fill in polynomial coefficients;
 * GetAmplitude1, 2 and 3 do the evaluation. Sections in series are combined by adding their
 * decibels, while parallel ones are added as complex numbers in GetAmplitude3, where phase counts.
 * No state is kept between calls.
 */
#include "widgets/FilterResponse.h"

#include <cmath>
#include <complex>

namespace {

// Denominator shared by the state-variable sections.
struct FilterSvfDenominator {
    double a0, a1, a2;
};

// Coefficients of 1, z^-1 and z^-2. Their sum is k * k, which is the gain reference at frequency 0
// for the numerators below.
FilterSvfDenominator filterSvfDenominator(double k, double q) {
    return {1.0, k * q + k * k - 2.0, 1.0 - k * q};
}

// Takes squared magnitudes, hence the factor 10 rather than 20. The denominator is tested first to
// avoid dividing by zero; a zero numerator gets a floor value instead of the logarithm of zero.
double filterLevel(double numerator, double denominator) {
    if (denominator <= 0.0)
        return 20.0;
    const double ratio = numerator / denominator;
    if (ratio <= 0.0)
        return -270.0;
    return 10.0 * std::log10(ratio);
}

double filterCoefficient(double frequency) {
    return 2.0 * std::sin(kFilterPi * frequency / kFilterSampleRate);
}

// Gains per column come out as int: a level beyond the int range (no filter
// here reaches it) is kept at the limit rather than overflowing.
SINT32 filterStoredGain(double level) {
    const double scaled = level * 512.0;
    // Only NaN differs from itself; converting it to an integer would be undefined.
    if (!(scaled == scaled))
        return 0;
    if (scaled >= 2147483647.0)
        return 2147483647;
    if (scaled <= -2147483648.0)
        return static_cast<SINT32>(-2147483647 - 1);
    return static_cast<SINT32>(scaled);
}

} // namespace

// A step is 5/128 octave, so 25.6 steps double the frequency and 128 steps multiply it by 32.
// Fractions and values outside 0..255 work too, which the column loop relies on.
double filterCutoffFrequency(double cutoff) {
    return 0.88355125 * std::pow(2.0, cutoff * 5.0 * 0.0078125);
}

// Converts the distance to cutoff steps, with 128 as the centre and 75 cents per unit. 138 gives
// 10 * 75 / 1200 = 0.625 octave, or 16 steps. 255 counts as 256, so the ends are symmetric: 0
// gives -205 and 255 gives 205.
int filterDistanceOffset(int distance) {
    const int d = distance == 255 ? 128 : distance - 128;
    return static_cast<int>(std::floor(((d * 75.0) / 1200.0) * 128.0 / 5.0 + 0.5));
}

// More resonance means less damping, 0.375 dB per step: 16 gives 1.0, 0 gives about 2.0 and 127
// about 0.008.
double filterDamping(int resonance) {
    return std::pow(10.0, ((16 - resonance) * 0.375) / 20.0);
}

// The frequency w is a fraction of half the sample rate, so w = 1 is an angle of pi. The sign of
// the sine terms is left out because they are squared.
double GetAmplitude1(double b0, double b1, double a0, double a1, double w) {
    const double omega = kFilterPi * w;
    const double c = std::cos(omega);
    const double s = std::sin(omega);
    const double n = (b0 + b1 * c) * (b0 + b1 * c) + (b1 * s) * (b1 * s);
    const double d = (a0 + a1 * c) * (a0 + a1 * c) + (a1 * s) * (a1 * s);
    return filterLevel(n, d);
}

double GetAmplitude2(double b0, double b1, double b2, double a0, double a1, double a2, double w) {
    const double omega = kFilterPi * w;
    const double c1 = std::cos(omega);
    const double s1 = std::sin(omega);
    const double c2 = std::cos(2.0 * omega);
    const double s2 = std::sin(2.0 * omega);
    const double nr = b0 + b1 * c1 + b2 * c2;
    const double ni = b1 * s1 + b2 * s2;
    const double dr = a0 + a1 * c1 + a2 * c2;
    const double di = a1 * s1 + a2 * s2;
    return filterLevel(nr * nr + ni * ni, dr * dr + di * di);
}

// Adds the two responses before taking the magnitude, so the paths can reinforce or cancel each
// other.
double GetAmplitude3(double b0, double b1, double b2, double a0, double a1, double a2, double c0, double c1,
                     double c2, double d0, double d1, double d2, double w) {
    const double omega = kFilterPi * w;
    const std::complex<double> z(std::cos(omega), -std::sin(omega));
    const std::complex<double> z2 = z * z;
    const std::complex<double> h1 = (b0 + b1 * z + b2 * z2) / (a0 + a1 * z + a2 * z2);
    const std::complex<double> h2 = (c0 + c1 * z + c2 * z2) / (d0 + d1 * z + d2 * z2);
    const double power = std::norm(h1 + h2);
    // Written as a negation so that NaN also takes this branch.
    if (!(power > 0.0))
        return -100.0;
    return 10.0 * std::log10(power);
}

// The numerator equals the denominator's sum at w = 0, giving 0 dB there whatever the damping.
double GetAmplitudeLpf(double k, double q, double w) {
    const FilterSvfDenominator a = filterSvfDenominator(k, q);
    return GetAmplitude2(k * k, 0.0, 0.0, a.a0, a.a1, a.a2, w);
}

double GetAmplitudeBpf(double k, double q, double w) {
    const FilterSvfDenominator a = filterSvfDenominator(k, q);
    return GetAmplitude2(k, -k, 0.0, a.a0, a.a1, a.a2, w);
}

double GetAmplitudeHpf(double k, double q, double w) {
    const FilterSvfDenominator a = filterSvfDenominator(k, q);
    return GetAmplitude2(1.0, -2.0, 1.0, a.a0, a.a1, a.a2, w);
}

// The numerator vanishes at the frequency from which filterCoefficient made k, so the notch sits
// exactly on the cutoff.
double GetAmplitudeBef(double k, double q, double w) {
    const FilterSvfDenominator a = filterSvfDenominator(k, q);
    return GetAmplitude2(1.0, k * k - 2.0, 1.0, a.a0, a.a1, a.a2, w);
}

// The numerator is the denominator with g in place of q. Equal values give a flat 0 dB, and the
// gain at the cutoff is g / q: twice q is a peak of about 6 dB, half of it a dip of the same size.
double GetAmplitudePeekDip(double k, double q, double g, double w) {
    const FilterSvfDenominator a = filterSvfDenominator(k, q);
    return GetAmplitude2(1.0, k * k + k * g - 2.0, 1.0 - k * g, a.a0, a.a1, a.a2, w);
}

double GetAmplitudeBpf2(double k, double q, double g, double w) {
    const FilterSvfDenominator a = filterSvfDenominator(k, q);
    return GetAmplitude2(k * g, -k * g, 0.0, a.a0, a.a1, a.a2, w);
}

// At w = 0 the gain is h, since the numerator sums to h * k * k; g shapes the transition.
double GetAmplitudeLsf(double k, double q, double g, double h, double w) {
    const FilterSvfDenominator a = filterSvfDenominator(k, q);
    return GetAmplitude2(1.0, k * g + h * k * k - 2.0, 1.0 - k * g, a.a0, a.a1, a.a2, w);
}

// The roles are swapped against GetAmplitudeLsf: g sets the level of the high end and h the
// transition, while w = 0 stays at 0 dB.
double GetAmplitudeHsf(double k, double q, double g, double h, double w) {
    const FilterSvfDenominator a = filterSvfDenominator(k, q);
    return GetAmplitude2(g, k * k + k * h - 2.0 * g, g - k * h, a.a0, a.a1, a.a2, w);
}

double GetAmplitudeLpf1(double k, double w) {
    return GetAmplitude1(k, 0.0, 1.0, -(1.0 - k), w);
}

double GetAmplitudeHpf1(double k, double w) {
    return GetAmplitude1(1.0, -1.0, 1.0, -(1.0 - k), w);
}

// Both paths share the damping. Each has gain 1 at w = 0, so their sum starts at about 6 dB.
double GetAmplitudeDualLpf(double k1, double q, double k2, double w) {
    const FilterSvfDenominator a = filterSvfDenominator(k1, q);
    const FilterSvfDenominator d = filterSvfDenominator(k2, q);
    return GetAmplitude3(k1 * k1, 0.0, 0.0, a.a0, a.a1, a.a2, k2 * k2, 0.0, 0.0, d.a0, d.a1, d.a2, w);
}

double GetAmplitudeDualHpf(double k1, double q, double k2, double w) {
    const FilterSvfDenominator a = filterSvfDenominator(k1, q);
    const FilterSvfDenominator d = filterSvfDenominator(k2, q);
    return GetAmplitude3(1.0, -2.0, 1.0, a.a0, a.a1, a.a2, 1.0, -2.0, 1.0, d.a0, d.a1, d.a2, w);
}

double GetAmplitudeDualBpf(double k1, double q, double k2, double w) {
    const FilterSvfDenominator a = filterSvfDenominator(k1, q);
    const FilterSvfDenominator d = filterSvfDenominator(k2, q);
    return GetAmplitude3(k1, -k1, 0.0, a.a0, a.a1, a.a2, k2, -k2, 0.0, d.a0, d.a1, d.a2, w);
}

double GetAmplitudeLpfBpf(double k1, double q, double k2, double w) {
    const FilterSvfDenominator a = filterSvfDenominator(k1, q);
    const FilterSvfDenominator d = filterSvfDenominator(k2, q);
    return GetAmplitude3(k1 * k1, 0.0, 0.0, a.a0, a.a1, a.a2, k2, -k2, 0.0, d.a0, d.a1, d.a2, w);
}

// Returns 1 even when there is no buffer to fill, so the result doesn't tell whether gains were
// written.
int Calc_EQGain_Vorn(T_GAINGRAPH_AREA_Vorn* area, EFilterType type, unsigned short cutoff, unsigned char resonance,
                     unsigned char distance) {
    if (!area || !area->values)
        return 1;
    for (UINT32 i = 0; i < area->count; ++i)
        area->values[i] = 0;

    const double q = filterDamping(resonance);
    // Fixed damping, equal to filterDamping(0), for sections that must not follow the resonance.
    const double q2 = std::pow(10.0, 0.3);
    const double fA = filterCutoffFrequency(cutoff);
    double kA = filterCoefficient(fA);
    double fB = 0.0;
    if (type == kFilterBpfw) {
        // The distance widens the band both ways: 127 is 2400 cents, so r = 4 and the edges lie at
        // a quarter and at four times the cutoff frequency.
        const double r = std::pow(2.0, ((distance * 2400.0) / 127.0) / 1200.0);
        kA = filterCoefficient(fA / r);
        fB = fA * r;
    } else if (type == kFilterLpf18S) {
        fB = fA * std::pow(2.0, 3.3041666666666667);
    } else {
        fB = filterCutoffFrequency(static_cast<double>(cutoff) + filterDistanceOffset(distance));
    }
    // Past half the sample rate the sine in filterCoefficient falls again, so a higher frequency
    // would yield a smaller coefficient.
    if (fB > kFilterNyquist)
        fB = kFilterNyquist;
    const double kB = filterCoefficient(fB);

    const double span = static_cast<double>(area->freqMax) - static_cast<double>(area->freqMin);
    for (UINT32 i = 0; i < area->count; ++i) {
        // Maps the column to a whole cutoff step. With -2..258 over 201 columns, column 100 gives
        // floor(129.35 - 2 + 0.5) = 127. Dividing by the count keeps the last column just short of
        // freqMax.
        const double x = std::floor(span * i / area->count + area->freqMin + 0.5);
        const double w = 2.0 * filterCutoffFrequency(x) / kFilterSampleRate;
        double g = 0.0;
        switch (type) {
        // Doubling the decibels stands for two identical sections in series.
        case kFilterLpf24D: g = 2.0 * GetAmplitudeLpf(kA, q, w); break;
        case kFilterLpf24A: g = GetAmplitudeLpf(kA, q, w) + GetAmplitudeLpf(kA, q2, w); break;
        case kFilterLpf18: g = GetAmplitudeLpf(kA, q, w) + GetAmplitudeLpf1(kA, w); break;
        case kFilterLpf18S: g = GetAmplitudeLpf(kB, q, w) + GetAmplitudeLpf1(kA, w); break;
        case kFilterLpf12: g = GetAmplitudeLpf(kA, q, w); break;
        case kFilterLpf6: g = GetAmplitudeLpf1(kA, w); break;
        case kFilterHpf24D: g = 2.0 * GetAmplitudeHpf(kA, q, w); break;
        case kFilterHpf12A: g = GetAmplitudeHpf(kA, q, w); break;
        case kFilterBpf12D: g = 2.0 * GetAmplitudeBpf(kA, q, w); break;
        case kFilterBpfw: g = GetAmplitudeHpf(kA, q2, w) + GetAmplitudeLpf(kB, q2, w); break;
        case kFilterBpf6: g = GetAmplitudeBpf(kA, q, w); break;
        case kFilterBef12: g = 2.0 * GetAmplitudeBef(kA, q, w); break;
        case kFilterBef6: g = GetAmplitudeBef(kA, q, w); break;
        case kFilterDualLpf: g = GetAmplitudeDualLpf(kA, q, kB, w); break;
        case kFilterDualHpf: g = GetAmplitudeDualHpf(kA, q, kB, w); break;
        case kFilterDualBpf: g = GetAmplitudeDualBpf(kA, q, kB, w); break;
        // Added in decibels, not through GetAmplitude3, so each notch stays at full depth; a
        // parallel sum would fill it from the other path.
        case kFilterDualBef: g = GetAmplitudeBef(kA, q, w) + GetAmplitudeBef(kB, q, w); break;
        case kFilterLpf12Bpf6: g = GetAmplitudeLpfBpf(kA, q, kB, w); break;
        default: g = 0.0; break;
        }
        area->values[i] = filterStoredGain(g);
    }
    return 1;
}
