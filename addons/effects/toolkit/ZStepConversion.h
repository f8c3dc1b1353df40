#pragma once
// Steps of a stepped value (a list, a rotary switch) and the normalised values
// they stand for; shared by the parameter storage and the controls, so both
// land on the same step for the same value.
#include "tollan_types.h"

#include <algorithm>

// The step width a parameter or control without one of its own answers.
constexpr float kDefaultStepWidth = 0.01f;

// A value brought into 0..1.
inline float clampNormalised(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// The middle of step k's slot of width w, clamped to 0..1.
float normalizedFromStep(SINT32 step, float width);
// The step whose slot holds v: 0 .. (integer part of 1/w + 0.5 - 1).
SINT32 stepFromNormalized(float value, float width);
// The integer part of a plain value, with NaN as 0 and values beyond 32 bits
// clamped instead of undefined.
SINT32 integerPart(float x);
