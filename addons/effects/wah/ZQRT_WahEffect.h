#pragma once
// The wahs' model: the per-effect model with nothing of its own.
#include "addons/effects/toolkit/ZEffect.h"

class ZQRT_WahEffect : public ZOldEffect_tollan {
public:
    explicit ZQRT_WahEffect(ZEffectWrapper* wrapper) : ZOldEffect_tollan(wrapper) {}
};
