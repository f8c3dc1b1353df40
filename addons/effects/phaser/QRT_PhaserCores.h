#pragma once
// The phasers' processing cores. The instrument does the audio work; the
// editor runs nothing through them.
#include "addons/effects/toolkit/ZPluginCore.h"

class QRT_PhaserCore : public ZOldPluginCore {
public:
    explicit QRT_PhaserCore(ZEffect* effect) : ZOldPluginCore(effect) {}
    void applySampleRate(double rate) override { m_sampleRate = rate; }
    double sampleRate() const { return m_sampleRate; }

private:
    double m_sampleRate = 44100.0;
};

class QRT_PhaserS : public QRT_PhaserCore {
public:
    using QRT_PhaserCore::QRT_PhaserCore;
};

class QRT_PhaserM : public QRT_PhaserCore {
public:
    using QRT_PhaserCore::QRT_PhaserCore;
};
