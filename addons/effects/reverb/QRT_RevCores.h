#pragma once
// The reverbs' processing cores. The instrument does the audio work; the cores
// pass their input through and keep the sample rate they are given.
#include "addons/effects/toolkit/ZPluginCore.h"

class QRT_RevCore : public ZOldPluginCore {
public:
    explicit QRT_RevCore(ZEffect* effect) : ZOldPluginCore(effect) {}

    void applyParameter(SINT32, float) override {}
    void applySampleRate(double rate) override { m_sampleRate = rate; }
    void onResume() override {}
    void process(float** inputs, float** outputs, SINT32 sampleCount) override;

    double sampleRate() const { return m_sampleRate; }

private:
    double m_sampleRate = 44100.0;
};

class QRT_RevHall : public QRT_RevCore {
public:
    using QRT_RevCore::QRT_RevCore;
};

class QRT_RevRoom : public QRT_RevCore {
public:
    using QRT_RevCore::QRT_RevCore;
};
