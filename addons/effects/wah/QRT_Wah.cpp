/*
 * Copies the first input to the first output unchanged and turns the chosen MIDI controller's
 * value, read sample by sample, into one meter level per block. applyParameter() picks the
 * controller, process() reads it and pushes the level to the effect, and onResume() clears both
 * the meter and the level shown.
 */
#include "addons/effects/wah/QRT_Wah.h"

#include "addons/effects/toolkit/ZEffect.h"
#include "addons/effects/toolkit/ZLevelMeter.h"
#include "addons/effects/toolkit/ZMidiEvent.h"

QRT_Wah::QRT_Wah(ZEffect* effect, SINT32 midiParameter)
    : ZOldPluginCore(effect), m_midiParameter(midiParameter), m_meter(std::make_unique<ZLevelMeter>(44100.0)) {}

QRT_Wah::~QRT_Wah() = default;

void QRT_Wah::applyParameter(SINT32 index, float plain) {
    if (index != m_midiParameter || !oldEffect()) return;
    if (ZOldMidiEvent_tollan* midi = oldEffect()->getOldMidiEvent())
        midi->setSelectedController(static_cast<SINT16>(static_cast<SINT32>(plain)));
}

void QRT_Wah::applySampleRate(double rate) {
    m_sampleRate = rate;
}

void QRT_Wah::onResume() {
    m_meter->reset();
    if (oldEffect()) oldEffect()->resetMeter(0, 0.0f);
}

void QRT_Wah::process(float** inputs, float** outputs, SINT32 sampleCount) {
    ZOldEffect_tollan* effect = oldEffect();
    ZOldMidiEvent_tollan* midi = effect ? effect->getOldMidiEvent() : nullptr;
    m_meter->setBlockLength(sampleCount);
    for (SINT32 s = 0; s < sampleCount; ++s) {
        outputs[0][s] = inputs[0][s];
        // Without a MIDI object the meter is fed 0. Otherwise 127 becomes 1.0 and 64 about 0.504.
        const UINT8 value = midi ? midi->controllerValueAt(char(midi->selectedController()), s) : 0;
        m_meter->process(value / 127.0);
    }
    if (effect) effect->pushMeterValue(0, static_cast<float>(m_meter->displayLevel()));
}
