#pragma once
// The wahs' processing core. The instrument does the audio work; the core only
// follows the "Midi" controller choice and keeps the level meter in step.
#include "addons/effects/toolkit/ZPluginCore.h"

#include <memory>

class ZLevelMeter;

class QRT_Wah : public ZOldPluginCore {
public:
    QRT_Wah(ZEffect* effect, SINT32 midiParameter);
    ~QRT_Wah() override;

    void applyParameter(SINT32 index, float plain) override;
    void applySampleRate(double rate) override;
    void onResume() override;
    void process(float** inputs, float** outputs, SINT32 sampleCount) override;

    double sampleRate() const { return m_sampleRate; }
    ZLevelMeter& levelMeter() const { return *m_meter; }

private:
    SINT32 m_midiParameter;
    double m_sampleRate = 44100.0;
    std::unique_ptr<ZLevelMeter> m_meter;
};
