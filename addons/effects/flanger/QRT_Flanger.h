#pragma once
// The flanger's processing core. The instrument does the audio work; the
// editor runs nothing through it.
#include "addons/effects/toolkit/ZPluginCore.h"

class QRT_Flanger : public ZOldPluginCore {
public:
    explicit QRT_Flanger(ZEffect* effect) : ZOldPluginCore(effect) {}
    void applySampleRate(double rate) override { m_sampleRate = rate; }
    double sampleRate() const { return m_sampleRate; }

private:
    double m_sampleRate = 44100.0;
};
