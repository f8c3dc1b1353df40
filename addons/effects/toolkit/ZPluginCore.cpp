/*
 * Gives processing cores neutral defaults, so a subclass overrides just the calls it needs.
 * Switching active on or off is routed to the virtual resume and suspend. The second class adds a
 * layer: parameter, program, sample rate, block size, suspend and resume calls each pass to a hook
 * that is empty here, so derived cores can override hooks and leave the outer calls alone. Channel
 * counts have no such hook.
 */
#include "addons/effects/toolkit/ZPluginCore.h"

#include "addons/effects/toolkit/ZEffect.h"

ZPluginCore::ZPluginCore(ZEffect* effect) : m_effect(effect) {}

void ZPluginCore::setVuBuffer(ZVuBuffer* buffer) {
    m_vuBuffer = buffer;
}

void ZPluginCore::setMidiEvent(ZMidiEvent* event) {
    m_midiEvent = event;
}

// No state is remembered, so two calls in a row with true run resume twice.
void ZPluginCore::setActive(bool on) {
    if (on)
        resume();
    else
        suspend();
}

void ZPluginCore::process(float**, float**, SINT32) {}
void ZPluginCore::setParameter(SINT32, float) {}
void ZPluginCore::setProgram(SINT32) {}
void ZPluginCore::setChannelCounts(SINT32, SINT32) {}
void ZPluginCore::setSampleRate(double) {}
void ZPluginCore::setBlockSize(SINT32) {}
void ZPluginCore::start() {}
void ZPluginCore::stop() {}
void ZPluginCore::suspend() {}
void ZPluginCore::resume() {}

SINT32 ZPluginCore::infoValue1() {
    return 0;
}

SINT32 ZPluginCore::infoValue2() {
    return 0;
}

SINT32 ZPluginCore::infoValue3() {
    return 0;
}

SINT32 ZPluginCore::infoValue4() {
    return 0;
}

// The cast also yields null for a null effect, so users of oldEffect() must check it.
ZOldPluginCore::ZOldPluginCore(ZEffect* effect)
    : ZPluginCore(effect), m_oldEffect(dynamic_cast<ZOldEffect_tollan*>(effect)) {}

void ZOldPluginCore::process(float**, float**, SINT32) {}

void ZOldPluginCore::setParameter(SINT32 index, float plain) {
    applyParameter(index, plain);
}

void ZOldPluginCore::setProgram(SINT32 program) {
    applyProgram(program);
}

void ZOldPluginCore::setSampleRate(double rate) {
    applySampleRate(rate);
}

void ZOldPluginCore::setBlockSize(SINT32 samples) {
    applyBlockSize(samples);
}

void ZOldPluginCore::start() {}
void ZOldPluginCore::stop() {}

void ZOldPluginCore::suspend() {
    onSuspend();
}

void ZOldPluginCore::resume() {
    onResume();
}

void ZOldPluginCore::applyParameter(SINT32, float) {}
void ZOldPluginCore::applyProgram(SINT32) {}
void ZOldPluginCore::applySampleRate(double) {}
void ZOldPluginCore::applyBlockSize(SINT32) {}
void ZOldPluginCore::onSuspend() {}
void ZOldPluginCore::onResume() {}
