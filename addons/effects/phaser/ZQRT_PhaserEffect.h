#pragma once
// The phasers' model: the per-effect model with nothing of its own.
#include "addons/effects/toolkit/ZEffect.h"

class ZQRT_PhaserEffect : public ZOldEffect_tollan {
public:
    explicit ZQRT_PhaserEffect(ZEffectWrapper* wrapper) : ZOldEffect_tollan(wrapper) {}
};
