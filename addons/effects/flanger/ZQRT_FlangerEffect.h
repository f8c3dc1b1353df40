#pragma once
// The flanger's model: the per-effect model with nothing of its own.
#include "addons/effects/toolkit/ZEffect.h"

class ZQRT_FlangerEffect : public ZOldEffect_tollan {
public:
    explicit ZQRT_FlangerEffect(ZEffectWrapper* wrapper) : ZOldEffect_tollan(wrapper) {}
};
