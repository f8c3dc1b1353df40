/*
 * Carries changes between the host's wrapper, the panel and the processing core. A value enters
 * through setParameter, is cached, and passes the setParameterValue hook to the storage and then,
 * in plain form, to the core; setting a program replays its values along the same path.
 * Effect-wide settings are passed on and also kept, so that a core attached later can be given
 * them. The owned parts are optional, hence the null checks, and installing or removing one
 * through its setter notifies the panel by way of the wrapper.
 */
#include "addons/effects/toolkit/ZEffect.h"

#include "addons/effects/toolkit/ZEffectWrapper.h"
#include "addons/effects/toolkit/ZMidiEvent.h"
#include "addons/effects/toolkit/ZParameterStorage.h"
#include "addons/effects/toolkit/ZPluginCore.h"
#include "addons/effects/toolkit/ZVuBuffer.h"

#include <cstring>

namespace {

// Copies exactly sizeof(T) bytes with no type check, so the caller's memory must fit the type each
// property writes: a pointer, a double, a SINT32 or a single byte. Returns true so that a case can
// end in one statement.
template <typename T> bool writeProperty(void* out, const T& value) {
    std::memcpy(out, &value, sizeof value);
    return true;
}

} // namespace

ZEffect::ZEffect(ZEffectWrapper* wrapper) : m_wrapper(wrapper) {}

// The explicit resets are needed because members are destroyed in reverse order of declaration,
// which would delete the core last, after the buffers it may point at.
ZEffect::~ZEffect() {
    // The core goes first: it may still point at the buffers.
    m_pluginCore.reset();
    m_storage.reset();
    m_vuBuffer.reset();
    m_midiEvent.reset();
}

ZEffectWrapper* ZEffect::getWrapper() const {
    return m_wrapper;
}

void ZEffect::open() {
    onOpen();
}

// The hook runs first, while everything is still installed. The core is removed next, so the later
// setters find no core to inform. A part that is already absent causes no notification, because
// its setter returns early.
void ZEffect::close() {
    onClose();
    setPluginCore(nullptr);
    setStorage(nullptr);
    setVuBuffer(nullptr);
    setMidiEvent(nullptr);
}

// Brings a new core up to the model's present state, whatever was set before it arrived. Passing
// the installed core again does nothing, and passing null only removes the current one.
void ZEffect::attachPluginCore(ZPluginCore* core) {
    if (core == m_pluginCore.get()) return;
    setPluginCore(core);
    if (!core) return;
    core->setVuBuffer(m_vuBuffer.get());
    core->setMidiEvent(m_midiEvent.get());
    core->setChannelCounts(m_inputCount, m_outputCount);
    core->setSampleRate(m_sampleRate);
    core->setBlockSize(m_blockSize);
    core->setActive(m_active);
    // Without a storage there is no program or value to hand over yet.
    if (!m_storage) return;
    // The program goes first and the single values after it, so that edits made since the program
    // was chosen are what the core ends up with.
    core->setProgram(m_storage->currentProgram());
    const SINT32 count = m_storage->parameterCount();
    for (SINT32 index = 0; index < count; ++index)
        core->setParameter(index, m_storage->getPlainValue(index));
}

// Defines the storage before installing it, so the panel is notified of one that is already
// filled. A null storage removes the current one, yet setProgram(0) still reaches the core and
// onProgramChanged.
void ZEffect::attachStorage(ZParameterStorageBase* storage, const ZParameterDescriptor* parameters,
                            const ZProgramDescriptor* programs, SINT32 programCount, SINT32 parameterCount) {
    if (storage == m_storage.get()) return;
    if (storage) {
        storage->define(parameters, programs, programCount, parameterCount);
        storage->copyValues(m_programValues);
        // This is the only place where m_parameterValues gets its size, which setParameter relies
        // on for its range check.
        storage->copyValues(m_parameterValues);
    }
    setStorage(storage);
    setProgram(0);
}

// The factory can be overridden to supply another class; release hands the ownership to
// setVuBuffer. The new buffer exists before the old one is deleted, so the two addresses differ
// and the setter's check for the same pointer cannot stop the replacement.
void ZEffect::createVuBuffer(SINT32 channelCount) {
    setVuBuffer(newVuBuffer(channelCount).release());
}

void ZEffect::removeVuBuffer() {
    setVuBuffer(nullptr);
}

void ZEffect::createMidiEvent() {
    setMidiEvent(newMidiEvent().release());
}

void ZEffect::removeMidiEvent() {
    setMidiEvent(nullptr);
}

bool ZEffect::editorRequest(SINT32, void*) {
    return false;
}

bool ZEffect::getProperty(SINT32 id, void* out) {
    if (!out) return false;
    switch (id) {
    case kEffectPropertySelf:
        // Pointers are written as void* made from their base type. A reader must cast back to that
        // same type, here ZEffect*, before converting to a derived class.
        return writeProperty(out, static_cast<void*>(this));
    case kEffectPropertyPluginCore:
        return writeProperty(out, static_cast<void*>(m_pluginCore.get()));
    case kEffectPropertyStorage:
        return writeProperty(out, static_cast<void*>(m_storage.get()));
    case kEffectPropertyVuBuffer:
        return writeProperty(out, static_cast<void*>(m_vuBuffer.get()));
    case kEffectPropertyMidiEvent:
        return writeProperty(out, static_cast<void*>(m_midiEvent.get()));
    case kEffectPropertySampleRate:
        return writeProperty(out, m_sampleRate);
    case kEffectPropertyBlockSize:
        return writeProperty(out, m_blockSize);
    case kEffectPropertyActive:
        // Written as one byte with the value 0 or 1, so the reader needs a UINT8.
        return writeProperty(out, static_cast<UINT8>(m_active ? 1 : 0));
    case kEffectPropertyMeterDelay:
        return writeProperty(out, m_meterDelay);
    case kEffectPropertyHostInfo:
        // Only a wrapper can fill the record.
        if (!m_wrapper) return false;
        getHostInfo(out);
        return true;
    default:
        return false;
    }
}

bool ZEffect::notifyEditor(SINT32 code, void* data) {
    return m_wrapper ? m_wrapper->notifyEditor(code, data) : false;
}

bool ZEffect::queryEditor(SINT32 code, void* data) {
    return m_wrapper ? m_wrapper->queryEditor(code, data) : false;
}

// The core runs between the opening and closing calls of the level buffer and the MIDI event. The
// meter delay is handed over at the start of each block, so a change made by setMeterDelay takes
// effect with the next one.
void ZEffect::process(float** inputs, float** outputs, SINT32 sampleCount) {
    if (m_vuBuffer) m_vuBuffer->setBaseDelay(m_meterDelay);
    if (m_midiEvent) m_midiEvent->beginBlock();
    if (m_pluginCore) m_pluginCore->process(inputs, outputs, sampleCount);
    if (m_vuBuffer) m_vuBuffer->advance(sampleCount);
    if (m_midiEvent) m_midiEvent->endBlock();
}

void ZEffect::setChannelCounts(SINT32 inputs, SINT32 outputs) {
    if (inputs == m_inputCount && outputs == m_outputCount) return;
    if (m_pluginCore) m_pluginCore->setChannelCounts(inputs, outputs);
    m_inputCount = inputs;
    m_outputCount = outputs;
}

void ZEffect::receiveMidiMessage(char status, char data1, char data2, SINT32 sampleOffset) {
    if (m_midiEvent) m_midiEvent->receive(status, data1, data2, sampleOffset);
}

// Caches the value as given, applies it, and then watches for a complete pass over the parameters.
// With four parameters, 0, 1, 2, 3 ends in onAllParametersSet, but 0, 2, 3 does not: 2 is not 0 +
// 1, so the pass is dropped until index 0 arrives again.
void ZEffect::setParameter(SINT32 index, float value) {
    if (index >= 0 && index < static_cast<SINT32>(m_parameterValues.size())) m_parameterValues[index] = value;
    setParameterValue(index, value);

    if (!m_storage) return;
    // A pass over every index in order, from 0, ends in onAllParametersSet.
    if (index == 0) {
        m_sweepActive = true;
        m_lastSweepIndex = 0;
        return;
    }
    // Widened: any index may arrive, the largest included.
    if (static_cast<long long>(index) != static_cast<long long>(m_lastSweepIndex) + 1) m_sweepActive = false;
    m_lastSweepIndex = index;
    if (m_sweepActive && index == m_storage->parameterCount() - 1) {
        onAllParametersSet();
        m_sweepActive = false;
    }
}

float ZEffect::getParameter(SINT32 index) {
    return storedParameterValue(index);
}

// Works from a copy of the program's values, because each setParameter writes to the storage
// during the loop. The loop is itself a pass from index 0, so onAllParametersSet can run before
// onProgramChanged.
void ZEffect::setProgram(SINT32 program) {
    if (m_pluginCore) m_pluginCore->setProgram(program);
    if (m_storage) {
        m_storage->setCurrentProgram(program);
        m_storage->copyValues(m_programValues);
        // By index, re-reading the size: an overridden setParameter may change the program.
        for (SINT32 index = 0; index < static_cast<SINT32>(m_programValues.size()); ++index)
            setParameter(index, m_programValues[index]);
    }
    onProgramChanged(program);
}

void ZEffect::setSampleRate(double rate) {
    if (m_pluginCore) m_pluginCore->setSampleRate(rate);
    m_sampleRate = rate;
    // The data is the address of the member, so the receiver must read it as a double.
    notifyEditor(kEffectNotifySampleRate, &m_sampleRate);
}

void ZEffect::setBlockSize(SINT32 samples) {
    if (m_pluginCore) m_pluginCore->setBlockSize(samples);
    m_blockSize = samples;
    notifyEditor(kEffectNotifyBlockSize, &m_blockSize);
}

void ZEffect::setActive(bool on) {
    if (m_pluginCore) m_pluginCore->setActive(on);
    m_active = on;
    notifyEditor(kEffectNotifyActive, &m_active);
}

void ZEffect::setMeterDelay(SINT32 samples) {
    m_meterDelay = samples;
}

void ZEffect::start() {
    if (m_pluginCore) m_pluginCore->start();
    notifyEditor(kEffectNotifyStart, nullptr);
}

void ZEffect::stop() {
    if (m_pluginCore) m_pluginCore->stop();
    notifyEditor(kEffectNotifyStop, nullptr);
}

void ZEffect::idle() {}

SINT32 ZEffect::coreValue1() {
    return m_pluginCore ? m_pluginCore->infoValue1() : 0;
}

SINT32 ZEffect::coreValue2() {
    return m_pluginCore ? m_pluginCore->infoValue2() : 0;
}

void ZEffect::parameterRangeChanged(SINT32 index) {
    if (m_wrapper) m_wrapper->rangeChanged(index);
    // This address is that of the local argument and is valid only during the call; a receiver
    // that needs the index later must copy it.
    notifyEditor(kEffectNotifyRangeChanged, &index);
}

void ZEffect::getHostInfo(void* out) {
    if (m_wrapper && out) m_wrapper->getHostInfo(out);
}

void ZEffect::onOpen() {}
void ZEffect::onClose() {}

// The check for the same pointer keeps reset from deleting the very object being installed. The
// empty reset destroys the old core while the member is null, before the new one is visible. A
// null in the notification means removal.
void ZEffect::setPluginCore(ZPluginCore* core) {
    if (core == m_pluginCore.get()) return;
    m_pluginCore.reset();
    m_pluginCore.reset(core);
    notifyEditor(kEffectNotifyPluginCore, core);
}

void ZEffect::setStorage(ZParameterStorageBase* storage) {
    if (storage == m_storage.get()) return;
    m_storage.reset();
    m_storage.reset(storage);
    notifyEditor(kEffectNotifyStorage, storage);
}

void ZEffect::setVuBuffer(ZVuBuffer* buffer) {
    if (buffer == m_vuBuffer.get()) return;
    m_vuBuffer.reset();
    m_vuBuffer.reset(buffer);
    notifyEditor(kEffectNotifyVuBuffer, buffer);
    // The core keeps a plain pointer to the buffer, so it has to hear of each replacement, removal
    // included.
    if (m_pluginCore) m_pluginCore->setVuBuffer(buffer);
}

void ZEffect::setMidiEvent(ZMidiEvent* event) {
    if (event == m_midiEvent.get()) return;
    m_midiEvent.reset();
    m_midiEvent.reset(event);
    notifyEditor(kEffectNotifyMidiEvent, event);
    if (m_pluginCore) m_pluginCore->setMidiEvent(event);
}

std::unique_ptr<ZVuBuffer> ZEffect::newVuBuffer(SINT32 channelCount) {
    return std::make_unique<ZVuBuffer>(channelCount, 0.0f);
}

std::unique_ptr<ZMidiEvent> ZEffect::newMidiEvent() {
    return std::make_unique<ZMidiEvent>();
}

// Hook that decides how a value from setParameter is applied; a derived effect can send chosen
// indices to the plain, bool or step variant instead.
void ZEffect::setParameterValue(SINT32 index, float value) {
    setNormalisedValue(index, value);
}

float ZEffect::storedParameterValue(SINT32 index) {
    return m_storage ? m_storage->getValue(index) : 0.0f;
}

void ZEffect::onProgramChanged(SINT32) {}
void ZEffect::onAllParametersSet() {}

// Stores first and then reads back, so that the core receives the plain value the storage derives
// from the normalised one.
void ZEffect::setNormalisedValue(SINT32 index, float value) {
    if (m_storage) m_storage->setValue(index, value);
    // Without a storage there is no curve: the core gets the value as it came.
    if (m_pluginCore) m_pluginCore->setParameter(index, m_storage ? m_storage->getPlainValue(index) : value);
}

// Here the core gets the caller's plain value directly, not one read back. Like the bool and step
// variants, it bypasses the setParameter cache and pass tracking.
void ZEffect::setPlainValue(SINT32 index, float plain) {
    if (m_storage) m_storage->setValueFromPlain(index, plain);
    if (m_pluginCore) m_pluginCore->setParameter(index, plain);
}

void ZEffect::setBoolValue(SINT32 index, bool on) {
    if (m_storage) m_storage->setValueFromBool(index, on);
    if (m_pluginCore) m_pluginCore->setParameter(index, on ? 1.0f : 0.0f);
}

void ZEffect::setStepValue(SINT32 index, SINT32 step) {
    if (m_storage) m_storage->setValueFromStep(index, step);
    // The core takes floats only, so step 3 arrives as 3.0.
    if (m_pluginCore) m_pluginCore->setParameter(index, static_cast<float>(step));
}

ZOldEffect_tollan::ZOldEffect_tollan(ZEffectWrapper* wrapper) : ZEffect(wrapper) {}

void ZOldEffect_tollan::setVuBuffer(ZVuBuffer* buffer) {
    ZEffect::setVuBuffer(buffer);
}

void ZOldEffect_tollan::setMidiEvent(ZMidiEvent* event) {
    ZEffect::setMidiEvent(event);
    // The cast gives null for a removed event or one of another class, so users of getOldMidiEvent
    // must check the result.
    m_oldMidiEvent = dynamic_cast<ZOldMidiEvent_tollan*>(midiEvent());
}

std::unique_ptr<ZVuBuffer> ZOldEffect_tollan::newVuBuffer(SINT32 channelCount) {
    return ZEffect::newVuBuffer(channelCount);
}

std::unique_ptr<ZMidiEvent> ZOldEffect_tollan::newMidiEvent() {
    // Creates the derived class, so that the cast in setMidiEvent succeeds for events made by
    // createMidiEvent.
    return std::make_unique<ZOldMidiEvent_tollan>();
}

ZOldMidiEvent_tollan* ZOldEffect_tollan::getOldMidiEvent() const {
    return m_oldMidiEvent;
}

void ZOldEffect_tollan::pushMeterValue(SINT32 channel, float level) {
    if (ZVuBuffer* buffer = vuBuffer()) buffer->push(channel, level, 0);
}

void ZOldEffect_tollan::resetMeter(SINT32 channel, float level) {
    if (ZVuBuffer* buffer = vuBuffer()) buffer->reset(channel, level);
}

bool ZOldEffect_tollan::notifyEditorCustom(SINT32 code, void* data) {
    // The offset keeps an effect's own codes apart from the built-in ones: code 3 goes out as
    // 10003, well above 12.
    return notifyEditor(code + kEffectNotifyCustomBase, data);
}

SINT32 ZOldEffect_tollan::getMeterDelay() const {
    return meterDelay();
}

// Returns the same member record each time, so the next call overwrites what an earlier caller
// still points at. Without a wrapper the record keeps its previous contents, zero-initialised at
// first.
ZHostTimeInfo* ZOldEffect_tollan::hostInfo() {
    getHostInfo(&m_hostInfo);
    return &m_hostInfo;
}
