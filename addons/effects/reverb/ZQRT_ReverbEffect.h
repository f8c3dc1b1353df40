#pragma once
// The reverbs' model: the per-effect model with nothing of its own.
#include "addons/effects/toolkit/ZEffect.h"

class ZQRT_ReverbEffect : public ZOldEffect_tollan {
public:
    explicit ZQRT_ReverbEffect(ZEffectWrapper* wrapper) : ZOldEffect_tollan(wrapper) {}
};
