#pragma once
// The compressor's processing core: the instrument does the audio work; the
// core follows the "Midi " controller choice and keeps its two meters.
#include "addons/effects/toolkit/ZPluginCore.h"

#include <memory>

class ZLevelMeter;

class QRT_Comp300 : public ZOldPluginCore {
public:
    explicit QRT_Comp300(ZEffect* effect);
    ~QRT_Comp300() override;

    void applyParameter(SINT32 index, float plain) override;
    void applySampleRate(double rate) override;
    void onResume() override;
    void process(float** inputs, float** outputs, SINT32 sampleCount) override;

    double sampleRate() const { return m_sampleRate; }

private:
    double m_sampleRate = 44100.0;
    std::unique_ptr<ZLevelMeter> m_meters[2];
};
