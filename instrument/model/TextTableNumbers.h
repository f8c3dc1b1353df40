#pragma once
// Compile-time numbers for the value-name builders: a double's exact decimal
// rounding (as printf rounds it) and logarithms and powers carried in two
// doubles, so that a text computed here is the one a correctly rounded
// library gives. Nothing here runs after compilation.
#include "tollan_types.h"

#include <bit>

namespace CMA_tollan::texttable {

// ---- Exact decimals of a double -------------------------------------------------

// |value| x 10^decimals rounded to an integer, half to even on the exact
// binary value (what "%.*f" does); decimals up to 6.
constexpr UINT64 scaledMagnitude(double value, UINT32 decimals, bool roundIt = true) {
    const UINT64 bits = std::bit_cast<UINT64>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    UINT64 mantissa = bits & ((UINT64{1} << 52) - 1);
    if (biased == 0x7FF) throw "no number";
    if (biased != 0) mantissa |= UINT64{1} << 52;
    const int exponent = (biased == 0 ? 1 : biased) - 1075;
    if (decimals > 6) throw "too many decimals";
    unsigned __int128 n = mantissa;
    for (UINT32 i = 0; i < decimals; ++i)
        n *= 10;
    if (exponent >= 0) {
        if (exponent > 60) throw "too large";
        return static_cast<UINT64>(n << exponent);
    }
    const int shift = -exponent;
    if (shift >= 127) return 0;
    const unsigned __int128 quotient = n >> shift;
    if (!roundIt) return static_cast<UINT64>(quotient);
    const unsigned __int128 remainder = n - (quotient << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    const bool up = remainder > half || (remainder == half && (quotient & 1) != 0);
    return static_cast<UINT64>(quotient + (up ? 1 : 0));
}

constexpr bool signBit(double value) {
    return (std::bit_cast<UINT64>(value) >> 63) != 0;
}

// The integer part of |value|.
constexpr UINT64 truncatedMagnitude(double value) {
    return scaledMagnitude(value, 0, false);
}

// value rounded half to even.
constexpr SINT64 roundHalfEven(double value) {
    const SINT64 magnitude = static_cast<SINT64>(scaledMagnitude(value, 0));
    return signBit(value) ? -magnitude : magnitude;
}

// Decimal digits of the integer part of |value|.
constexpr UINT32 integerDigits(double value) {
    UINT64 n = truncatedMagnitude(value);
    UINT32 digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

// ---- Two-double arithmetic ---------------------------------------------------------

// hi + lo with |lo| at most half an ulp of hi: about 32 significant digits.
struct Wide {
    double hi;
    double lo;
};

constexpr Wide quickTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}
constexpr Wide twoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}
constexpr Wide split(double a) {
    const double t = 134217729.0 * a; // 2^27 + 1
    const double hi = t - (t - a);
    return {hi, a - hi};
}
constexpr Wide twoProduct(double a, double b) {
    const double p = a * b;
    const Wide x = split(a), y = split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}
constexpr Wide operator+(Wide a, Wide b) {
    Wide s = twoSum(a.hi, b.hi);
    const Wide t = twoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = quickTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return quickTwoSum(s.hi, s.lo);
}
constexpr Wide operator-(Wide a) {
    return {-a.hi, -a.lo};
}
constexpr Wide operator-(Wide a, Wide b) {
    return a + (-b);
}
constexpr Wide operator*(Wide a, Wide b) {
    Wide p = twoProduct(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return quickTwoSum(p.hi, p.lo);
}
constexpr Wide operator/(Wide a, double b) {
    const double q1 = a.hi / b;
    const Wide p = twoProduct(q1, b);
    Wide s = twoSum(a.hi, -p.hi);
    s.lo -= p.lo;
    s.lo += a.lo;
    return quickTwoSum(q1, (s.hi + s.lo) / b);
}
constexpr Wide wide(double a) {
    return {a, 0.0};
}

inline constexpr Wide kWideLn2{6.931471805599452862e-01, 2.319046813846299558e-17};
inline constexpr Wide kWideLn10{2.302585092994045901e+00, -2.170756223382249351e-16};

// e^a.
constexpr Wide expWide(Wide a) {
    if (a.hi == 0.0 && a.lo == 0.0) return wide(1.0);
    if (a.hi > 700.0 || a.hi < -700.0) throw "exponent out of range";
    const double kd = a.hi / kWideLn2.hi;
    const int k = static_cast<int>(kd < 0 ? kd - 0.5 : kd + 0.5);
    Wide r = a - kWideLn2 * wide(static_cast<double>(k));
    r = {r.hi / 1024.0, r.lo / 1024.0}; // exact
    // e^r - 1 by its series, then doubled ten times: e^2x - 1 = s (s + 2).
    Wide sum = wide(0.0), term = r;
    for (int n = 1; n <= 12; ++n) {
        sum = sum + term;
        term = (term * r) / static_cast<double>(n + 1);
    }
    for (int i = 0; i < 10; ++i)
        sum = sum * (sum + wide(2.0));
    Wide result = sum + wide(1.0);
    double scale = 1.0;
    for (int i = 0; i < (k < 0 ? -k : k); ++i)
        scale *= 2.0;
    if (k < 0) return {result.hi / scale, result.lo / scale};
    return {result.hi * scale, result.lo * scale};
}

// ln x for x > 0: a double estimate refined by one Newton step on e^y = x.
constexpr Wide logWide(double x) {
    if (!(x > 0.0)) throw "logarithm of a non-positive number";
    double m = x;
    int k = 0;
    while (m > 1.5) {
        m /= 2;
        ++k;
    }
    while (m < 0.75) {
        m *= 2;
        --k;
    }
    const double z = (m - 1) / (m + 1), z2 = z * z;
    double series = 0, power = z;
    for (int n = 1; n < 60; n += 2) {
        series += power / n;
        power *= z2;
    }
    const Wide y{2 * series + k * kWideLn2.hi, 0.0};
    return y + (wide(x) * expWide(-y) - wide(1.0));
}

// The double nearest to x^t (x > 0), as a correctly rounded pow gives it.
constexpr double powNearest(double x, double t) {
    if (t == 0.0) return 1.0;
    return expWide(logWide(x) * wide(t)).hi;
}

// The double nearest to log10 x.
constexpr double log10Nearest(double x) {
    const Wide l = logWide(x);
    // Divide by the two-double ln 10: one quotient step and one correction.
    const double q1 = l.hi / kWideLn10.hi;
    const Wide r = l - kWideLn10 * wide(q1);
    return (quickTwoSum(q1, r.hi / kWideLn10.hi)).hi;
}

// As printf rounds: the exact binary value, ties to even.
static_assert(scaledMagnitude(0.125, 2) == 12 && scaledMagnitude(0.375, 2) == 38);
static_assert(scaledMagnitude(1.005, 2) == 100 && scaledMagnitude(2.675, 2) == 267);
static_assert(roundHalfEven(112.5) == 112 && roundHalfEven(113.5) == 114 && roundHalfEven(-2.5) == -2);
static_assert(integerDigits(0.042) == 1 && integerDigits(999.9) == 3 && integerDigits(1000.0) == 4);
static_assert(powNearest(4.0, 0.5) == 2.0 && powNearest(32.0, 1.0) == 32.0 && powNearest(7.0, 0.0) == 1.0);
static_assert(log10Nearest(0.1) == -1.0 && log10Nearest(0.01) == -2.0 && log10Nearest(1.0) == 0.0);

} // namespace CMA_tollan::texttable
