#pragma once
// The EQ's model: the per-effect model with nothing of its own.
#include "addons/effects/toolkit/ZEffect.h"

class ZQRT_EQ500Effect : public ZOldEffect_tollan {
public:
    explicit ZQRT_EQ500Effect(ZEffectWrapper* wrapper) : ZOldEffect_tollan(wrapper) {}
};
