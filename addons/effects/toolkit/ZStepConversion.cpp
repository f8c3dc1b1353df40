#include "addons/effects/toolkit/ZStepConversion.h"

#include <cmath>

float normalizedFromStep(SINT32 step, float width) {
    const double value = (static_cast<double>(step) + 0.5) * static_cast<double>(width);
    if (!(value >= 0.0)) // NaN too
        return 0.0f;
    if (value > 1.0) return 1.0f;
    return static_cast<float>(value);
}

SINT32 stepFromNormalized(float value, float width) {
    // Single-precision quotients, so that a step lands where it always did.
    const double quotient = std::trunc(static_cast<double>(value / width));
    const double last = std::trunc(static_cast<double>(1.0f / width) + 0.5 - 1.0);
    // A zero (or not a number) width has no steps to count.
    if (!std::isfinite(last)) return 0;
    double step = quotient;
    if (!(step >= 0.0)) // NaN too
        step = 0.0;
    if (step > last) step = last;
    // A negative width gives a negative bound; keep the answer a step.
    if (!(step >= 0.0)) return 0;
    if (step > 2147483647.0) return 2147483647;
    return static_cast<SINT32>(step);
}

SINT32 integerPart(float x) {
    if (std::isnan(x)) return 0;
    const double t = std::trunc(static_cast<double>(x));
    if (t < -2147483648.0) return SINT32(-2147483647 - 1);
    if (t > 2147483647.0) return 2147483647;
    return static_cast<SINT32>(t);
}
