/*
 * Checks how a plug-in core is steered by its effect and what it hands back. The base core keeps
 * the buffers it is given and turns activation into resume or suspend, while the compatibility
 * core passes settings on to hooks that a derived core overrides. Recording cores write a line per
 * hook into a shared log, and the tests compare the whole log, so an extra or misplaced call fails
 * as well. The last test runs the full path from a MIDI message through the effect and its core to
 * the meter.
 */
#include "addons/effects/toolkit/ZPluginCore.h"

#include "EffectTestDoubles.h"
#include "addons/effects/toolkit/ZEffect.h"
#include "addons/effects/toolkit/ZMidiEvent.h"
#include "addons/effects/toolkit/ZVuBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using effect_test::Log;
using effect_test::number;

// Overrides only the hooks, as a per-effect core does.
class HookCore : public ZOldPluginCore {
public:
    HookCore(ZEffect* effect, Log& log) : ZOldPluginCore(effect), m_log(log) {}

    void applyParameter(SINT32 index, float plain) override {
        m_log.push_back("parameter " + std::to_string(index) + " " + number(plain));
    }
    void applyProgram(SINT32 program) override { m_log.push_back("program " + std::to_string(program)); }
    void applySampleRate(double rate) override { m_log.push_back("rate " + number(rate)); }
    void applyBlockSize(SINT32 samples) override { m_log.push_back("block " + std::to_string(samples)); }
    void onSuspend() override { m_log.push_back("suspend"); }
    void onResume() override { m_log.push_back("resume"); }

private:
    // A reference, so the log has to be declared before the core and outlive it.
    Log& m_log;
};

// Overrides suspend and resume of the base core directly, without the hook layer in between, and
// works without an effect.
class ActiveCore : public ZPluginCore {
public:
    ActiveCore(Log& log) : ZPluginCore(nullptr), m_log(log) {}
    void suspend() override { m_log.push_back("suspend"); }
    void resume() override { m_log.push_back("resume"); }

private:
    Log& m_log;
};

TEST(ZPluginCoreTest, DefaultsStoreTheBuffersAndAnswerZero) {
    ZEffect effect(nullptr);
    ZPluginCore core(&effect);
    EXPECT_EQ(core.effect(), &effect);
    EXPECT_EQ(core.vuBuffer(), nullptr);
    EXPECT_EQ(core.midiEvent(), nullptr);
    // Both objects live on the stack and go away before the core does, so the core may merely
    // borrow these pointers.
    ZVuBuffer levels(1, 0.0f);
    ZMidiEvent midi;
    core.setVuBuffer(&levels);
    core.setMidiEvent(&midi);
    EXPECT_EQ(core.vuBuffer(), &levels);
    EXPECT_EQ(core.midiEvent(), &midi);
    EXPECT_EQ(core.infoValue1(), 0);
    EXPECT_EQ(core.infoValue2(), 0);
    EXPECT_EQ(core.infoValue3(), 0);
    EXPECT_EQ(core.infoValue4(), 0);

    float samples[2] = {0.25f, -0.5f};
    float* channels[] = {samples};
    // Filled with a value that the inputs do not contain, so that an output the base core leaves
    // untouched can be told from one that was copied or zeroed.
    float out[2] = {9.0f, 9.0f};
    float* outputs[] = {out};
    core.process(channels, outputs, 2);
    EXPECT_EQ(out[0], 9.0f);
}

TEST(ZPluginCoreTest, SetActiveResumesOrSuspends) {
    Log log;
    ActiveCore core(log);
    core.setActive(true);
    core.setActive(false);
    EXPECT_EQ(log, (Log{"resume", "suspend"}));
}

TEST(ZPluginCoreTest, TheCompatibilityCoreForwardsSettingsToItsHooks) {
    Log log;
    HookCore core(nullptr, log);
    core.setParameter(3, 0.5f);
    core.setProgram(2);
    core.setSampleRate(48000.0);
    core.setBlockSize(512);
    core.setActive(true);
    core.setActive(false);
    core.start();
    core.stop();
    // Eight calls leave six lines: start and stop reach no hook. The core was built with a null
    // effect, so forwarding must not depend on one.
    const Log expected = {"parameter 3 0.5", "program 2", "rate 48000", "block 512", "resume", "suspend"};
    EXPECT_EQ(log, expected);
}

TEST(ZPluginCoreTest, TheCompatibilityCoreDoesNotProcessAndIgnoresParametersByDefault) {
    ZOldPluginCore core(nullptr);
    float samples[2] = {0.25f, -0.5f};
    float out[2] = {9.0f, 9.0f};
    float* inputs[] = {samples};
    float* outputs[] = {out};
    core.process(inputs, outputs, 2);
    EXPECT_EQ(out[0], 9.0f);
    EXPECT_EQ(out[1], 9.0f);
    // With no hook overridden, a parameter or channel count has to be accepted without any effect
    // to act on.
    core.setParameter(0, 1.0f);
    core.setChannelCounts(2, 2);
    EXPECT_EQ(core.infoValue1(), 0);
}

TEST(ZPluginCoreTest, TheCompatibilityCoreKnowsAPerEffectModel) {
    ZOldEffect_tollan perEffect(nullptr);
    ZEffect plain(nullptr);
    EXPECT_EQ(ZOldPluginCore(&perEffect).oldEffect(), &perEffect);
    // A plain effect is still available through effect(), but oldEffect() answers null for it, so
    // callers that may meet one must check before using the result.
    EXPECT_EQ(ZOldPluginCore(&plain).oldEffect(), nullptr);
    EXPECT_EQ(ZOldPluginCore(nullptr).oldEffect(), nullptr);
    EXPECT_EQ(ZOldPluginCore(&perEffect).effect(), &perEffect);
}

TEST(ZPluginCoreTest, ACoreReachesMeterAndMidiThroughItsModel) {
    // As a per-effect core does: the selected controller drives the meter.
    class MeterCore : public ZOldPluginCore {
    public:
        using ZOldPluginCore::ZOldPluginCore;
        void applyParameter(SINT32, float plain) override {
            oldEffect()->getOldMidiEvent()->setSelectedController(static_cast<SINT16>(plain));
        }
        void process(float**, float**, SINT32 sampleCount) override {
            // Reads the controller as it stands at the last sample of the block, index 15 for the
            // 16 samples processed below.
            const UINT8 value = oldEffect()->getOldMidiEvent()->selectedControllerAt(sampleCount - 1);
            oldEffect()->pushMeterValue(0, value / 127.0f);
        }
    };
    Log log;
    effect_test::RecordingWrapper wrapper(log);
    ZOldEffect_tollan effect(&wrapper);
    // The buffer and the MIDI event are created before the core is attached, and the core is then
    // expected to hold the same two objects as its effect.
    effect.createVuBuffer(1);
    effect.createMidiEvent();
    auto* core = new MeterCore(&effect);
    effect.attachPluginCore(core);
    EXPECT_EQ(core->vuBuffer(), effect.vuBuffer());
    EXPECT_EQ(core->midiEvent(), effect.midiEvent());
    // Selects controller 11 through the parameter hook before the message arrives. The message is
    // a control change for that controller with value 127, the top of the 7-bit range, so the
    // meter gets 127 / 127 = 1.0.
    effect.setPlainValue(0, 11.0f);
    effect.receiveMidiMessage(static_cast<char>(0xB0), 11, 127, 0);
    float sample = 0.0f;
    float* channels[] = {&sample};
    effect.process(channels, channels, 16);
    EXPECT_EQ(effect.vuBuffer()->getCurrent(0), 1.0f);
    effect.close();
}

} // namespace
