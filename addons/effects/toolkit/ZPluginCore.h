#pragma once
// The processing core of an effect. The model hands it every setting and every
// plain parameter value, and the level buffer and MIDI event it owns.
#include "include/tollan_types.h"

class ZEffect;
class ZOldEffect_tollan;
class ZVuBuffer;
class ZMidiEvent;

class ZPluginCore {
public:
    explicit ZPluginCore(ZEffect* effect);
    virtual ~ZPluginCore() = default;

    ZPluginCore(const ZPluginCore&) = delete;
    ZPluginCore& operator=(const ZPluginCore&) = delete;

    virtual void setVuBuffer(ZVuBuffer* buffer);
    virtual void setMidiEvent(ZMidiEvent* event);
    virtual void setActive(bool on);
    // inputs and outputs are arrays of per-channel sample arrays.
    virtual void process(float** inputs, float** outputs, SINT32 sampleCount);
    virtual void setParameter(SINT32 index, float plain);
    virtual void setProgram(SINT32 program);
    virtual void setChannelCounts(SINT32 inputs, SINT32 outputs);
    virtual void setSampleRate(double rate);
    virtual void setBlockSize(SINT32 samples);
    virtual void start();
    virtual void stop();
    virtual void suspend();
    virtual void resume();
    virtual SINT32 infoValue1();
    virtual SINT32 infoValue2();
    virtual SINT32 infoValue3();
    virtual SINT32 infoValue4();

    ZEffect* effect() const { return m_effect; }
    ZVuBuffer* vuBuffer() const { return m_vuBuffer; }
    ZMidiEvent* midiEvent() const { return m_midiEvent; }

private:
    ZEffect* m_effect;                 // not owned
    ZVuBuffer* m_vuBuffer = nullptr;   // not owned: the model's
    ZMidiEvent* m_midiEvent = nullptr; // not owned: the model's
};

// The base of the per-effect cores: settings arrive through the apply hooks, and
// the audio operations do nothing unless a core overrides them.
class ZOldPluginCore : public ZPluginCore {
public:
    explicit ZOldPluginCore(ZEffect* effect);

    void process(float** inputs, float** outputs, SINT32 sampleCount) override;
    void setParameter(SINT32 index, float plain) override;
    void setProgram(SINT32 program) override;
    void setSampleRate(double rate) override;
    void setBlockSize(SINT32 samples) override;
    void start() override;
    void stop() override;
    void suspend() override;
    void resume() override;

    virtual void applyParameter(SINT32 index, float plain);
    virtual void applyProgram(SINT32 program);
    virtual void applySampleRate(double rate);
    virtual void applyBlockSize(SINT32 samples);
    virtual void onSuspend();
    virtual void onResume();

    // The constructor's effect when it is a ZOldEffect_tollan, else null.
    ZOldEffect_tollan* oldEffect() const { return m_oldEffect; }

private:
    ZOldEffect_tollan* m_oldEffect;
};
