/*
 * Copies the first input to the first output and drives two level meters from a MIDI controller
 * instead of from the audio. A parameter change selects the controller, process() reads its value
 * at each sample, and the block ends by handing both display levels to the effect.
 */
#include "addons/effects/comp300/QRT_Comp300.h"

#include "addons/effects/comp300/QrtComp300Tables.h"
#include "addons/effects/toolkit/ZEffect.h"
#include "addons/effects/toolkit/ZLevelMeter.h"
#include "addons/effects/toolkit/ZMidiEvent.h"

QRT_Comp300::QRT_Comp300(ZEffect* effect)
    : ZOldPluginCore(effect),
      m_meters{std::make_unique<ZLevelMeter>(44100.0), std::make_unique<ZLevelMeter>(44100.0)} {}

QRT_Comp300::~QRT_Comp300() = default;

void QRT_Comp300::applyParameter(SINT32 index, float plain) {
    // Other parameters need no work here.
    if (index != kQrtComp300MidiParameter || !oldEffect()) return;
    if (ZOldMidiEvent_tollan* midi = oldEffect()->getOldMidiEvent())
        midi->setSelectedController(static_cast<SINT16>(static_cast<SINT32>(plain)));
}

void QRT_Comp300::applySampleRate(double rate) {
    m_sampleRate = rate;
}

// Clears the meters and the effect's levels together, so no old reading survives a resume.
void QRT_Comp300::onResume() {
    for (SINT32 channel = 0; channel < 2; ++channel) {
        m_meters[channel]->reset();
        if (oldEffect()) oldEffect()->resetMeter(channel, 0.0f);
    }
}

void QRT_Comp300::process(float** inputs, float** outputs, SINT32 sampleCount) {
    ZOldEffect_tollan* effect = oldEffect();
    ZOldMidiEvent_tollan* midi = effect ? effect->getOldMidiEvent() : nullptr;
    for (auto& meter : m_meters)
        meter->setBlockLength(sampleCount);
    for (SINT32 s = 0; s < sampleCount; ++s) {
        outputs[0][s] = inputs[0][s];
        const UINT8 value = midi ? midi->controllerValueAt(char(midi->selectedController()), s) : 0;
        // Scales 0 to 127 down to 0 to 1: 64 gives about 0.504.
        for (auto& meter : m_meters)
            meter->process(value / 127.0);
    }
    // Without an effect the samples are still copied.
    if (!effect) return;
    for (SINT32 channel = 0; channel < 2; ++channel)
        effect->pushMeterValue(channel, static_cast<float>(m_meters[channel]->displayLevel()));
}
