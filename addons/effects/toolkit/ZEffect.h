#pragma once
// The model of one effect: owns its parameter storage, processing core, level
// buffer and MIDI event, keeps the effect-wide settings, and is the one entry
// point through which the host side and the panel change parameters and programs.
#include "addons/effects/toolkit/ZHostTimeInfo.h"
#include "include/tollan_types.h"

#include <memory>
#include <vector>

class ZEffectWrapper;
class ZPluginCore;
class ZParameterStorageBase;
class ZVuBuffer;
class ZMidiEvent;
class ZOldMidiEvent_tollan;
struct ZParameterDescriptor;
struct ZProgramDescriptor;

// Ids of getProperty.
enum ZEffectProperty : SINT32 {
    kEffectPropertySelf = 0,
    kEffectPropertyPluginCore = 1,
    kEffectPropertyStorage = 2,
    kEffectPropertyVuBuffer = 3,
    kEffectPropertyMidiEvent = 4,
    kEffectPropertySampleRate = 5,
    kEffectPropertyBlockSize = 6,
    kEffectPropertyActive = 9,
    kEffectPropertyMeterDelay = 10,
    kEffectPropertyHostInfo = 11,
};

// Codes the model sends to the panel through notifyEditor.
enum ZEffectNotification : SINT32 {
    kEffectNotifyPluginCore = 1,
    kEffectNotifyStorage = 2,
    kEffectNotifyVuBuffer = 3,
    kEffectNotifyMidiEvent = 4,
    kEffectNotifySampleRate = 5,
    kEffectNotifyBlockSize = 6,
    kEffectNotifyStart = 7,
    kEffectNotifyStop = 8,
    kEffectNotifyActive = 9,
    kEffectNotifyRangeChanged = 12,
    kEffectNotifyCustomBase = 10000,
};

class ZEffect {
public:
    explicit ZEffect(ZEffectWrapper* wrapper);
    // Owners call close first, so that the panel hears of each removal; whatever
    // is still installed is released here without notifications.
    virtual ~ZEffect();

    ZEffect(const ZEffect&) = delete;
    ZEffect& operator=(const ZEffect&) = delete;

    virtual ZEffectWrapper* getWrapper() const;
    virtual void open();
    virtual void close();
    // Takes ownership of the core; attach the storage first.
    virtual void attachPluginCore(ZPluginCore* core);
    // Takes ownership of the storage and defines it from the descriptor tables.
    virtual void attachStorage(ZParameterStorageBase* storage, const ZParameterDescriptor* parameters,
                               const ZProgramDescriptor* programs, SINT32 programCount,
                               SINT32 parameterCount);
    virtual void createVuBuffer(SINT32 channelCount);
    virtual void removeVuBuffer();
    virtual void createMidiEvent();
    virtual void removeMidiEvent();
    virtual bool editorRequest(SINT32 code, void* data);
    virtual bool getProperty(SINT32 id, void* out);
    virtual bool notifyEditor(SINT32 code, void* data);
    virtual bool queryEditor(SINT32 code, void* data);
    virtual void process(float** inputs, float** outputs, SINT32 sampleCount);
    virtual void setChannelCounts(SINT32 inputs, SINT32 outputs);
    virtual void receiveMidiMessage(char status, char data1, char data2, SINT32 sampleOffset);
    virtual void setParameter(SINT32 index, float value);
    virtual float getParameter(SINT32 index);
    virtual void setProgram(SINT32 program);
    virtual void setSampleRate(double rate);
    virtual void setBlockSize(SINT32 samples);
    virtual void setActive(bool on);
    virtual void setMeterDelay(SINT32 samples);
    virtual void start();
    virtual void stop();
    virtual void idle();
    virtual SINT32 coreValue1();
    virtual SINT32 coreValue2();
    virtual void parameterRangeChanged(SINT32 index);
    virtual void getHostInfo(void* out);
    virtual void onOpen();
    virtual void onClose();
    // The four replacements take ownership and delete what they replace.
    virtual void setPluginCore(ZPluginCore* core);
    virtual void setStorage(ZParameterStorageBase* storage);
    virtual void setVuBuffer(ZVuBuffer* buffer);
    virtual void setMidiEvent(ZMidiEvent* event);
    virtual std::unique_ptr<ZVuBuffer> newVuBuffer(SINT32 channelCount);
    virtual std::unique_ptr<ZMidiEvent> newMidiEvent();
    virtual void setParameterValue(SINT32 index, float value);
    virtual float storedParameterValue(SINT32 index);
    virtual void onProgramChanged(SINT32 program);
    virtual void onAllParametersSet();
    virtual void setNormalisedValue(SINT32 index, float value);
    virtual void setPlainValue(SINT32 index, float plain);
    virtual void setBoolValue(SINT32 index, bool on);
    virtual void setStepValue(SINT32 index, SINT32 step);

    ZPluginCore* pluginCore() const { return m_pluginCore.get(); }
    ZParameterStorageBase* storage() const { return m_storage.get(); }
    ZVuBuffer* vuBuffer() const { return m_vuBuffer.get(); }
    ZMidiEvent* midiEvent() const { return m_midiEvent.get(); }
    const std::vector<float>& programValues() const { return m_programValues; }
    const std::vector<float>& parameterValues() const { return m_parameterValues; }
    SINT32 inputCount() const { return m_inputCount; }
    SINT32 outputCount() const { return m_outputCount; }
    double sampleRate() const { return m_sampleRate; }
    SINT32 blockSize() const { return m_blockSize; }
    bool isActive() const { return m_active; }
    SINT32 meterDelay() const { return m_meterDelay; }

private:
    ZEffectWrapper* m_wrapper; // not owned
    std::unique_ptr<ZPluginCore> m_pluginCore;
    std::unique_ptr<ZParameterStorageBase> m_storage;
    std::unique_ptr<ZVuBuffer> m_vuBuffer;
    std::unique_ptr<ZMidiEvent> m_midiEvent;
    std::vector<float> m_programValues;
    std::vector<float> m_parameterValues;
    bool m_sweepActive = false;
    SINT32 m_lastSweepIndex = 0;
    SINT32 m_inputCount = 1;
    SINT32 m_outputCount = 1;
    double m_sampleRate = 44100.0;
    SINT32 m_blockSize = 1024;
    bool m_active = false;
    SINT32 m_meterDelay = 0;
};

// The base of every per-effect model: a compatibility surface for the per-effect
// cores (meter access, custom notifications, the host time record).
class ZOldEffect_tollan : public ZEffect {
public:
    explicit ZOldEffect_tollan(ZEffectWrapper* wrapper);

    void setVuBuffer(ZVuBuffer* buffer) override;
    void setMidiEvent(ZMidiEvent* event) override;
    std::unique_ptr<ZVuBuffer> newVuBuffer(SINT32 channelCount) override;
    std::unique_ptr<ZMidiEvent> newMidiEvent() override;

    virtual ZOldMidiEvent_tollan* getOldMidiEvent() const;
    // Both need a level buffer; without one they do nothing.
    virtual void pushMeterValue(SINT32 channel, float level);
    virtual void resetMeter(SINT32 channel, float level);
    virtual bool notifyEditorCustom(SINT32 code, void* data);
    virtual SINT32 getMeterDelay() const;
    // Refreshes the record from the wrapper and answers it.
    virtual ZHostTimeInfo* hostInfo();

private:
    ZOldMidiEvent_tollan* m_oldMidiEvent = nullptr; // the installed MIDI event, when of that class
    ZHostTimeInfo m_hostInfo{};
};
