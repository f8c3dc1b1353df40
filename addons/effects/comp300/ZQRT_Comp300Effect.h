#pragma once
// The compressor's model: the per-effect model with nothing of its own.
#include "addons/effects/toolkit/ZEffect.h"

class ZQRT_Comp300Effect : public ZOldEffect_tollan {
public:
    explicit ZQRT_Comp300Effect(ZEffectWrapper* wrapper) : ZOldEffect_tollan(wrapper) {}
};
