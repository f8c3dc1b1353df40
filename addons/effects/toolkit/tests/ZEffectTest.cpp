/*
 * Drives an effect model against recording doubles and compares their call log with exact expected
 * sequences, so the order of core calls, panel notifications and hooks is checked along with the
 * values. Storage, level buffer, MIDI event and core are installed in the model, which then owns
 * them, keeps the settings and passes changes on to the core, while the panel is told through the
 * wrapper. Ids 1 to 6 and 9 serve both as property numbers and as notification numbers. Tests that
 * build a model first clear the log, so that the expected list covers only the step being tested.
 */
#include "addons/effects/toolkit/ZEffect.h"

#include "EffectTestDoubles.h"
#include "addons/effects/toolkit/ZMidiEvent.h"
#include "addons/effects/toolkit/ZParameterStorage.h"
#include "addons/effects/toolkit/ZValueCurve.h"
#include "addons/effects/toolkit/ZVuBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using effect_test::HookedEffect;
using effect_test::Log;
using effect_test::RecordingCore;
using effect_test::RecordingWrapper;

// The array closes with a null entry. The three names before it match the steps 0, 1 and 2 of the
// "Range" row, so names and maximum have to change together.
const char* const kModelRangeNames[] = {"Lo", "Mid", "Hi", nullptr};
const char* const kModelSwitchNames[] = {"Off", "On", nullptr};

// Four parameters: a continuous level 0..100, a three-way list, a switch and a
// stepped 0..127 value.
const ZParameterDescriptor kModelParameters[] = {
    {0, 0.0f, 100.0f, 0.0f, "Level", "%", &kStandardValueCurves[kCurveLinear5_2], nullptr, 0},
    {1, 0.0f, 2.0f, 0.0f, "Range", "", &kStandardValueCurves[kCurveSteppedInteger], kModelRangeNames, 0},
    {2, 0.0f, 1.0f, 0.0f, "Bypass", "", &kStandardValueCurves[kCurveSteppedInteger], kModelSwitchNames, 0},
    {0, 0.0f, 127.0f, 0.0f, "Midi", "", &kStandardValueCurves[kCurveSteppedInteger], nullptr, 0},
};
// Plain values in the order of kModelParameters. The two programs differ in all four positions, so
// any single parameter is enough to tell which program is loaded.
const float kModelProgram0[] = {25.0f, 1.0f, 1.0f, 64.0f};
const float kModelProgram1[] = {50.0f, 2.0f, 0.0f, 127.0f};
const ZProgramDescriptor kModelPrograms[] = {{"First", kModelProgram0}, {"Second", kModelProgram1}};
// The counts are passed beside the tables and must not exceed their lengths. A smaller count is
// fine: one test below passes 1 to get a one-parameter model from the same tables.
constexpr SINT32 kModelParameterCount = 4;
constexpr SINT32 kModelProgramCount = 2;

class ZEffectTest : public ::testing::Test {
protected:
    ZEffectTest() : wrapper(log), effect(std::make_unique<HookedEffect>(&wrapper, log)) {}

    // The returned pointer is only borrowed: the model owns the storage and deletes it when
    // another one is attached or the model is closed or destroyed.
    ZParameterStorageBase* attachStorage() {
        auto* storage = new ZParameterStorageBase;
        effect->attachStorage(storage, kModelParameters, kModelPrograms, kModelProgramCount,
                              kModelParameterCount);
        return storage;
    }

    // The order in which an effect page builds its model.
    RecordingCore* buildAsThePageDoes() {
        attachStorage();
        effect->createVuBuffer(1);
        effect->createMidiEvent();
        auto* core = new RecordingCore(effect.get(), log);
        // The core goes in last, so this one call hands it the buffers, the settings, the program
        // and the values together. The steps before it find no core and log only notifications and
        // hooks.
        effect->attachPluginCore(core);
        return core;
    }

    // Uses EXPECT and not ASSERT because a fatal assertion cannot be used in a function that
    // returns a value. The value starts zeroed, so a failed read gives back zero or null, and the
    // reported failure tells it from a real zero.
    template <typename T> T property(SINT32 id) {
        T value{};
        EXPECT_TRUE(effect->getProperty(id, &value)) << id;
        return value;
    }

    // The order of these members matters. The wrapper and the effect are built with the log, and
    // destruction runs backwards, so the effect goes first, while the log that receives "core
    // deleted" still exists.
    Log log;
    RecordingWrapper wrapper;
    std::unique_ptr<HookedEffect> effect;
};

TEST_F(ZEffectTest, ANewModelAnswersItsDefaultSettings) {
    EXPECT_EQ(property<double>(5), 44100.0);
    EXPECT_EQ(property<SINT32>(6), 1024);
    EXPECT_EQ(property<UINT8>(9), 0);
    EXPECT_EQ(property<SINT32>(10), 0);
    EXPECT_EQ(property<void*>(0), static_cast<void*>(effect.get()));
    // With nothing installed these reads still succeed and give null. That differs from an
    // unlisted id, for which the call itself answers false.
    for (SINT32 id : {1, 2, 3, 4})
        EXPECT_EQ(property<void*>(id), nullptr) << id;
    EXPECT_EQ(effect->inputCount(), 1);
    EXPECT_EQ(effect->outputCount(), 1);
    EXPECT_EQ(effect->getWrapper(), &wrapper);
    EXPECT_TRUE(log.empty());
}

TEST_F(ZEffectTest, UnlistedPropertiesAndANullBufferAnswerFalseAndWriteNothing) {
    // 7, 8 and 12 are used as notification numbers for start, stop and a range change, but there
    // is no value to read behind them. 100 and -1 lie outside the list on either side.
    for (SINT32 id : {7, 8, 12, 100, -1}) {
        // A non-zero pattern, so that even a stray write of zero would be noticed.
        SINT32 untouched = 0x5A5A5A5A;
        EXPECT_FALSE(effect->getProperty(id, &untouched)) << id;
        EXPECT_EQ(untouched, 0x5A5A5A5A) << id;
    }
    for (SINT32 id = 0; id <= 11; ++id)
        EXPECT_FALSE(effect->getProperty(id, nullptr)) << id;
}

TEST_F(ZEffectTest, HostTimePropertyComesFromTheWrapper) {
    ZHostTimeInfo record;
    record.tempo = 120.0;
    ASSERT_TRUE(effect->getProperty(11, &record));
    // The 120 set beforehand is replaced, which shows that the call fills in more of the record
    // than its flags.
    EXPECT_EQ(record.tempo, 0.0);
    EXPECT_EQ(record.flags, 2);
    EXPECT_EQ(log, (Log{"hostinfo"}));

    ZHostTimeInfo* refreshed = effect->hostInfo();
    EXPECT_EQ(refreshed->flags, 2);
    EXPECT_EQ(refreshed, effect->hostInfo()); // the model's own record

    // Without a wrapper the property read fails and leaves the caller's record alone, while
    // hostInfo() still returns a usable record, with flags at 0.
    HookedEffect orphan(nullptr, log);
    ZHostTimeInfo untouched;
    untouched.flags = 7;
    EXPECT_FALSE(orphan.getProperty(11, &untouched));
    EXPECT_EQ(untouched.flags, 7);
    EXPECT_EQ(orphan.hostInfo()->flags, 0);
}

TEST_F(ZEffectTest, BuildingAsThePageDoesHandsTheCoreEverySettingInOrder) {
    RecordingCore* core = buildAsThePageDoes();
    // The core learns its buffers, channels, rate, block size and suspended state before the
    // program and the parameters. Parameters arrive as plain values: "Level" is stored as 0.25 and
    // reaches the core as 25.
    const Log expected = {
        "notify 2 set", // attachStorage, then program 0 sets every parameter in order
        "hook all",       "hook program 0",
        "notify 3 set", // createVuBuffer, no core yet
        "notify 4 set", // createMidiEvent
        "notify 1 set", // attachPluginCore
        "core vu set",    "core midi set",   "core channels 1 1", "core rate 44100", "core block 1024",
        "core suspend", // inactive
        "core program 0", "core param 0 25", "core param 1 1",    "core param 2 1",  "core param 3 64",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(property<void*>(1), static_cast<void*>(core));
    EXPECT_EQ(property<void*>(2), static_cast<void*>(effect->storage()));
    EXPECT_EQ(property<void*>(3), static_cast<void*>(effect->vuBuffer()));
    EXPECT_EQ(property<void*>(4), static_cast<void*>(effect->midiEvent()));
    EXPECT_EQ(core->vuBuffer(), effect->vuBuffer());
    EXPECT_EQ(core->midiEvent(), effect->midiEvent());
    EXPECT_EQ(effect->vuBuffer()->channelCount(), 1);
    EXPECT_EQ(effect->vuBuffer()->getCurrent(0), 0.0f);
    // A per-effect model makes the narrow MIDI event the cores use.
    EXPECT_NE(effect->getOldMidiEvent(), nullptr);
    EXPECT_EQ(static_cast<ZMidiEvent*>(effect->getOldMidiEvent()), effect->midiEvent());
}

TEST_F(ZEffectTest, AttachStorageDefinesItAndCopiesTheFirstProgramsValues) {
    ZParameterStorageBase* storage = attachStorage();
    EXPECT_EQ(effect->storage(), storage);
    EXPECT_EQ(storage->parameterCount(), kModelParameterCount);
    EXPECT_EQ(storage->programCount(), kModelProgramCount);
    EXPECT_EQ(storage->currentProgram(), 0);
    // Plain values of program 0 scaled to 0..1 by each row's range: 25 of 100 gives 0.25, 1 of 2
    // gives 0.5, 1 of 1 gives 1, and 64 of 127 gives 64/127.
    const std::vector<float> expected = {0.25f, 0.5f, 1.0f, 64.0f / 127.0f};
    ASSERT_EQ(effect->programValues().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(effect->programValues()[i], expected[i]) << i;
        EXPECT_FLOAT_EQ(effect->parameterValues()[i], expected[i]) << i;
        EXPECT_FLOAT_EQ(effect->getParameter(static_cast<SINT32>(i)), expected[i]) << i;
    }
    EXPECT_EQ(wrapper.notifiedData.front(), static_cast<void*>(storage));
}

TEST_F(ZEffectTest, AttachingTheInstalledStorageAgainChangesNothing) {
    ZParameterStorageBase* storage = attachStorage();
    // Moves away from the state a fresh attach leaves behind. If the storage were defined again,
    // program 0 and the value 0.25 would come back, and the checks below would see it.
    effect->setProgram(1);
    log.clear();
    effect->attachStorage(storage, kModelParameters, kModelPrograms, kModelProgramCount,
                          kModelParameterCount);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(storage->currentProgram(), 1);
    EXPECT_FLOAT_EQ(effect->getParameter(0), 0.5f);
}

TEST_F(ZEffectTest, ANewStorageReplacesAndDeletesTheOldOne) {
    attachStorage();
    log.clear();
    // The first storage is still alive while this one is allocated, so the two addresses cannot be
    // equal. The panel gets one notification for the swap, with no null in between.
    ZParameterStorageBase* second = attachStorage();
    EXPECT_EQ(effect->storage(), second);
    EXPECT_EQ(log, (Log{"notify 2 set", "hook all", "hook program 0"}));
    // The sanitizer build reports the first storage if it was not deleted.
}

TEST_F(ZEffectTest, SetParameterStoresTheValueAndHandsTheCoreThePlainValue) {
    buildAsThePageDoes();
    log.clear();
    effect->setParameter(0, 0.75f);
    // The core receives step 2, the last of 0..2, but the storage keeps 0.9 as given and does not
    // snap it to the step.
    effect->setParameter(1, 0.9f); // list: the third name
    EXPECT_EQ(log, (Log{"core param 0 75", "core param 1 2"}));
    EXPECT_FLOAT_EQ(effect->getParameter(0), 0.75f);
    EXPECT_FLOAT_EQ(effect->parameterValues()[0], 0.75f);
    EXPECT_FLOAT_EQ(effect->storage()->values()[1], 0.9f);
    // The program list is only refreshed by a program change.
    EXPECT_FLOAT_EQ(effect->programValues()[0], 0.25f);
}

TEST_F(ZEffectTest, AnIndexBeyondTheListStillReachesTheStorageWhichIgnoresIt) {
    attachStorage();
    // A copy, not a reference, so that it still holds the old values after the calls below.
    const std::vector<float> before = effect->storage()->values();
    effect->setParameter(kModelParameterCount, 0.5f);
    effect->setParameter(-1, 0.5f);
    EXPECT_EQ(effect->storage()->values(), before);
    EXPECT_EQ(effect->parameterValues().size(), static_cast<size_t>(kModelParameterCount));
    // The stored values are all above zero at this point, so 0 can only be the answer for an index
    // outside the list.
    EXPECT_EQ(effect->getParameter(kModelParameterCount), 0.0f);
    EXPECT_EQ(effect->getParameter(-1), 0.0f);
}

// The hook fires when the indices run from 0 to the last one without a gap. Index 0 starts a new
// pass at any time, a skipped index spoils the pass until the next 0, and repeating the last index
// does not fire again.
TEST_F(ZEffectTest, AFullPassInIndexOrderFiresTheAllParametersHookOnce) {
    struct Case {
        const char* name;
        std::vector<SINT32> indices;
        int fired;
    };
    const Case cases[] = {
        {"full pass", {0, 1, 2, 3}, 1},
        {"gap", {0, 1, 3}, 0},
        {"start at 1", {1, 2, 3}, 0},
        {"last repeated", {0, 1, 2, 3, 3}, 1},
        {"restart at 0", {0, 1, 0, 1, 2, 3}, 1},
        {"two passes", {0, 1, 2, 3, 0, 1, 2, 3}, 2},
        {"backwards", {3, 2, 1, 0}, 0},
        {"gap then full pass", {0, 2, 3, 0, 1, 2, 3}, 1},
    };
    for (const Case& c : cases) {
        Log caseLog;
        RecordingWrapper caseWrapper(caseLog);
        HookedEffect model(&caseWrapper, caseLog);
        model.attachStorage(new ZParameterStorageBase, kModelParameters, kModelPrograms, kModelProgramCount,
                            kModelParameterCount);
        // Attaching the storage has already run one full pass through program 0, so its "hook all"
        // must be dropped before counting.
        caseLog.clear();
        for (SINT32 index : c.indices)
            model.setParameter(index, 0.5f);
        EXPECT_EQ(std::count(caseLog.begin(), caseLog.end(), "hook all"), c.fired) << c.name;
        model.close();
    }
}

TEST_F(ZEffectTest, WithOneParameterTheHookNeverFires) {
    // With a count of 1, index 0 is both the first and the last of the list. Neither single
    // changes nor the pass made by setProgram count as a full pass then.
    effect->attachStorage(new ZParameterStorageBase, kModelParameters, kModelPrograms, kModelProgramCount, 1);
    effect->setParameter(0, 0.5f);
    effect->setParameter(0, 0.6f);
    effect->setProgram(1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "hook all"), 0);
}

// The indices are the same as in a full pass of four, but the parameter count comes with the
// storage, so without one there is no last index to reach.
TEST_F(ZEffectTest, WithoutStorageNoSweepIsTracked) {
    effect->setParameter(0, 0.5f);
    effect->setParameter(1, 0.5f);
    effect->setParameter(2, 0.5f);
    effect->setParameter(3, 0.5f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "hook all"), 0);
    EXPECT_EQ(effect->getParameter(0), 0.0f);
}

TEST_F(ZEffectTest, AttachingTheStorageRunsAFullPassThroughProgramZero) {
    attachStorage();
    EXPECT_EQ(std::count(log.begin(), log.end(), "hook all"), 1);
}

TEST_F(ZEffectTest, SetProgramLoadsTheProgramAndHandsEveryValueToTheCore) {
    buildAsThePageDoes();
    log.clear();
    effect->setProgram(1);
    // The core hears the program number before the values, and both hooks run after the last
    // value. A hook can therefore rely on the core having the complete program.
    const Log expected = {"core program 1",   "core param 0 50", "core param 1 2", "core param 2 0",
                          "core param 3 127", "hook all",        "hook program 1"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(effect->storage()->currentProgram(), 1);
    EXPECT_FLOAT_EQ(effect->programValues()[0], 0.5f);
    EXPECT_FLOAT_EQ(effect->parameterValues()[2], 0.0f);
}

// The number 5 is passed to the core and to the hook as it is, while the storage, which has two
// programs, stays on program 0. The reload takes the edited 0.9, not the 0.25 from the table, so
// the user's change survives.
TEST_F(ZEffectTest, AnOutOfRangeProgramStillReachesTheCoreAndReloadsTheCurrentOne) {
    buildAsThePageDoes();
    effect->setParameter(0, 0.9f); // edits the live list of program 0
    log.clear();
    effect->setProgram(5);
    const Log expected = {"core program 5",  "core param 0 90", "core param 1 1", "core param 2 1",
                          "core param 3 64", "hook all",        "hook program 5"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(effect->storage()->currentProgram(), 0);
    EXPECT_FLOAT_EQ(effect->programValues()[0], 0.9f);
}

TEST_F(ZEffectTest, SetProgramWithoutStorageTellsTheCoreAndRunsTheHook) {
    auto* core = new RecordingCore(effect.get(), log);
    effect->attachPluginCore(core);
    log.clear();
    effect->setProgram(2);
    EXPECT_EQ(log, (Log{"core program 2", "hook program 2"}));
}

TEST_F(ZEffectTest, AttachingACoreWithoutStorageHandsOverTheSettingsOnly) {
    effect->attachPluginCore(new RecordingCore(effect.get(), log));
    // Compared with a full build, the vu and midi entries say null, and no "core program" or "core
    // param" lines follow, since those come from the storage.
    const Log expected = {"notify 1 set",    "core vu null",    "core midi null", "core channels 1 1",
                          "core rate 44100", "core block 1024", "core suspend"};
    EXPECT_EQ(log, expected);
}

TEST_F(ZEffectTest, AttachingTheInstalledCoreAgainOrNoCoreChangesNothing) {
    RecordingCore* core = buildAsThePageDoes();
    log.clear();
    effect->attachPluginCore(core);
    EXPECT_TRUE(log.empty());
    // Passing null removes the core and deletes it, so the local pointer must not be used from
    // here on. The deletion is logged before the panel hears of it.
    effect->attachPluginCore(nullptr);
    EXPECT_EQ(log, (Log{"core deleted", "notify 1 null"}));
    EXPECT_EQ(effect->pluginCore(), nullptr);
}

// Each setter takes its own form of the value, yet the storage always ends up with 0..1 and the
// core with the plain value. Plain 20 of 100 is stored as 0.2 and sent as 20.
TEST_F(ZEffectTest, TheFourValueSettersReachStorageAndCore) {
    buildAsThePageDoes();
    log.clear();
    effect->setNormalisedValue(0, 0.5f);
    effect->setPlainValue(0, 20.0f);
    EXPECT_FLOAT_EQ(effect->getParameter(0), 0.2f);
    effect->setBoolValue(2, false);
    EXPECT_FLOAT_EQ(effect->getParameter(2), 0.0f);
    // A step is stored at the middle of its share of 0..1: step 2 of three gives (2 + 0.5) / 3,
    // about 0.833.
    effect->setStepValue(1, 2);
    EXPECT_FLOAT_EQ(effect->getParameter(1), 2.5f / 3.0f);
    effect->setParameterValue(3, 1.0f);
    const Log expected = {"core param 0 50", "core param 0 20", "core param 2 0", "core param 1 2",
                          "core param 3 127"};
    EXPECT_EQ(log, expected);
}

TEST_F(ZEffectTest, ValueSettersWithoutStorageStillReachTheCore) {
    effect->attachPluginCore(new RecordingCore(effect.get(), log));
    log.clear();
    // With no storage there is no range to convert with, so each value reaches the core as it was
    // given: 0.5 stays 0.5 here, where "Level" would turn it into 50.
    effect->setNormalisedValue(0, 0.5f);
    effect->setPlainValue(1, 30.0f);
    effect->setBoolValue(2, true);
    effect->setStepValue(3, 4);
    const Log expected = {"core param 0 0.5", "core param 1 30", "core param 2 1", "core param 3 4"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(effect->storedParameterValue(0), 0.0f);
}

TEST_F(ZEffectTest, SettingsReachTheCoreAndThePanelSeesTheStoredValues) {
    buildAsThePageDoes();
    log.clear();
    effect->setSampleRate(48000.0);
    effect->setBlockSize(256);
    effect->setActive(true);
    effect->setActive(false);
    // Leaves no line in the expected log: the meter delay goes neither to the core nor to the
    // panel and is only read back.
    effect->setMeterDelay(32);
    effect->start();
    effect->stop();
    // For each setting the core is called first and the panel second, so a panel that reacts to
    // the notification finds the core already changed.
    const Log expected = {"core rate 48000", "notify 5 48000", "core block 256", "notify 6 256",
                          "core resume",     "notify 9 1",     "core suspend",   "notify 9 0",
                          "core start",      "notify 7",       "core stop",      "notify 8"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(property<double>(5), 48000.0);
    EXPECT_EQ(property<SINT32>(6), 256);
    EXPECT_EQ(property<UINT8>(9), 0);
    EXPECT_EQ(property<SINT32>(10), 32);
    EXPECT_EQ(effect->getMeterDelay(), 32);
    EXPECT_EQ(wrapper.notifiedData[wrapper.notifiedData.size() - 2], nullptr); // start: no data
}

TEST_F(ZEffectTest, ChannelCountsReachTheCoreOnlyWhenTheyChange) {
    buildAsThePageDoes();
    log.clear();
    // 1 and 1 are the counts a new model starts with, so this call is no change. After it, a
    // change of either count alone is enough to send both.
    effect->setChannelCounts(1, 1);
    EXPECT_TRUE(log.empty());
    effect->setChannelCounts(2, 1);
    effect->setChannelCounts(2, 2);
    EXPECT_EQ(log, (Log{"core channels 2 1", "core channels 2 2"}));
    EXPECT_EQ(effect->inputCount(), 2);
    EXPECT_EQ(effect->outputCount(), 2);
}

// The hook runs first, while everything is still installed. The core is deleted next, before the
// storage, level buffer and MIDI event it was given are released.
TEST_F(ZEffectTest, CloseReleasesCoreStorageLevelBufferAndMidiEventInOrder) {
    buildAsThePageDoes();
    log.clear();
    effect->close();
    const Log expected = {"hook close",    "core deleted",  "notify 1 null",
                          "notify 2 null", "notify 3 null", "notify 4 null"};
    EXPECT_EQ(log, expected);
    for (SINT32 id : {1, 2, 3, 4})
        EXPECT_EQ(property<void*>(id), nullptr) << id;
    EXPECT_EQ(effect->getOldMidiEvent(), nullptr);
}

TEST_F(ZEffectTest, CloseOnAnEmptyModelOnlyRunsTheHookEveryTime) {
    effect->close();
    effect->close();
    EXPECT_EQ(log, (Log{"hook close", "hook close"}));
}

TEST_F(ZEffectTest, DestroyingAModelThatWasNotClosedStillReleasesWhatItOwns) {
    buildAsThePageDoes();
    log.clear();
    // The log and the wrapper belong to the fixture and outlive the model, so the log can still be
    // read afterwards. The effect pointer is null from here on.
    effect.reset();
    // No notification: the panel may already be gone.
    EXPECT_EQ(log, (Log{"core deleted"}));
}

TEST_F(ZEffectTest, OpenRunsTheOpenHook) {
    effect->open();
    effect->idle();
    EXPECT_EQ(log, (Log{"hook open"}));
}

TEST_F(ZEffectTest, LevelBufferAndMidiEventAreReplacedAndHandedToTheCore) {
    RecordingCore* core = buildAsThePageDoes();
    log.clear();
    effect->createVuBuffer(2);
    effect->removeMidiEvent();
    // In each case the panel is notified before the core gets the new pointer. Replacing the level
    // buffer gives a single "set" entry, without a null first.
    EXPECT_EQ(log, (Log{"notify 3 set", "core vu set", "notify 4 null", "core midi null"}));
    EXPECT_EQ(core->vuBuffer(), effect->vuBuffer());
    EXPECT_EQ(effect->vuBuffer()->channelCount(), 2);
    EXPECT_EQ(core->midiEvent(), nullptr);
    EXPECT_EQ(effect->getOldMidiEvent(), nullptr);

    log.clear();
    effect->removeVuBuffer();
    effect->removeVuBuffer(); // nothing left to change
    EXPECT_EQ(log, (Log{"notify 3 null", "core vu null"}));
}

TEST_F(ZEffectTest, APlainMidiEventIsNotTakenForTheNarrowOne) {
    // The model takes over the event passed in. getOldMidiEvent() goes by the actual type of the
    // object, so it answers null for this one although an event is installed.
    effect->setMidiEvent(new ZMidiEvent);
    EXPECT_NE(effect->midiEvent(), nullptr);
    EXPECT_EQ(effect->getOldMidiEvent(), nullptr);
    effect->setMidiEvent(new ZOldMidiEvent_tollan);
    EXPECT_NE(effect->getOldMidiEvent(), nullptr);

    ZEffect plain(&wrapper);
    plain.createMidiEvent();
    EXPECT_EQ(dynamic_cast<ZOldMidiEvent_tollan*>(plain.midiEvent()), nullptr);
    plain.close();
}

TEST_F(ZEffectTest, NotificationsAnswerWhatThePanelAnswers) {
    int payload = 0;
    EXPECT_TRUE(effect->notifyEditorCustom(3, &payload));
    // Custom numbers are moved up by 10000, so 3 becomes 10003 and cannot be mistaken for
    // notification 3, the level buffer. Queries, as below, keep their number.
    EXPECT_EQ(log.back(), "notify 10003");
    EXPECT_EQ(wrapper.notifiedData.back(), &payload);

    EXPECT_TRUE(effect->queryEditor(5000, &payload));
    EXPECT_EQ(log.back(), "query 5000");
    EXPECT_EQ(wrapper.queriedData.back(), &payload);

    // The answer comes from the panel's side: with the wrapper present but no panel, the calls
    // return false, just as they do for the model without a wrapper further down.
    wrapper.hasPanel = false;
    EXPECT_FALSE(effect->notifyEditor(7, nullptr));
    EXPECT_FALSE(effect->queryEditor(5000, nullptr));
    EXPECT_FALSE(effect->editorRequest(1, nullptr));

    HookedEffect orphan(nullptr, log);
    EXPECT_FALSE(orphan.notifyEditorCustom(3, &payload));
    EXPECT_FALSE(orphan.queryEditor(5000, &payload));
    orphan.parameterRangeChanged(1); // no wrapper: nothing to reach
}

TEST_F(ZEffectTest, ARangeChangeGoesToTheWrapperThenToThePanel) {
    effect->parameterRangeChanged(4);
    // The wrapper gets the index directly, and the panel then gets it as the data of notification
    // 12.
    EXPECT_EQ(log, (Log{"range 4", "notify 12 4"}));
}

TEST_F(ZEffectTest, CoreValuesAreZeroWithoutACore) {
    EXPECT_EQ(effect->coreValue1(), 0);
    EXPECT_EQ(effect->coreValue2(), 0);
    RecordingCore* core = buildAsThePageDoes();
    core->info1 = 7;
    core->info2 = -9;
    EXPECT_EQ(effect->coreValue1(), 7);
    EXPECT_EQ(effect->coreValue2(), -9);
}

TEST_F(ZEffectTest, ProcessRunsOneBlockThroughMidiCoreAndLevelBuffer) {
    RecordingCore* core = buildAsThePageDoes();
    effect->setMeterDelay(10);
    std::vector<bool> noteOn;
    std::vector<SINT32> events;
    // Runs inside process(), so it sees the MIDI state and the event count exactly as the core
    // would during the block.
    core->onProcess = [&](float**, float**, SINT32) {
        ZMidiEvent* midi = core->midiEvent();
        noteOn.push_back(midi->isNoteOnAt(60, 4));
        noteOn.push_back(midi->isNoteOnAt(60, 5));
        events.push_back(midi->noteInfo().buffer().eventCount());
        effect->pushMeterValue(0, 0.25f); // delay 0 + meter delay 10: due in this block
    };
    // Note 60 goes on with velocity 100 at sample 5 of the coming block. That is why the note is
    // off at offset 4 and on at offset 5.
    effect->receiveMidiMessage(static_cast<char>(0x90), 60, 100, 5);
    float left[64] = {};
    float* channels[] = {left};
    log.clear();
    effect->process(channels, channels, 64);
    EXPECT_EQ(log, (Log{"core process 64"}));
    EXPECT_EQ(noteOn, (std::vector<bool>{false, true}));
    EXPECT_EQ(events, (std::vector<SINT32>{1}));
    EXPECT_EQ(effect->vuBuffer()->getCurrent(0), 0.25f);

    // The next block starts with the note held and no new events.
    noteOn.clear();
    events.clear();
    core->onProcess = [&](float**, float**, SINT32) {
        noteOn.push_back(core->midiEvent()->isNoteOnAt(60, 0));
        events.push_back(core->midiEvent()->noteInfo().buffer().eventCount());
        effect->pushMeterValue(0, 0.5f); // due at 10 samples: past this 8-sample block
    };
    // The delay of 10 outlasts this block of 8, so the meter keeps showing 0.25 and 2 samples of
    // waiting remain.
    effect->process(channels, channels, 8);
    EXPECT_EQ(noteOn, (std::vector<bool>{true}));
    EXPECT_EQ(events, (std::vector<SINT32>{0}));
    EXPECT_EQ(effect->vuBuffer()->getCurrent(0), 0.25f);
    core->onProcess = nullptr;
    // These 2 samples complete the 10, so the value pushed during the previous block shows now.
    // Waiting values are carried over from block to block.
    effect->process(channels, channels, 2);
    EXPECT_EQ(effect->vuBuffer()->getCurrent(0), 0.5f);
}

TEST_F(ZEffectTest, ProcessWithNothingInstalledDoesNothing) {
    float sample = 0.5f;
    float* channels[] = {&sample};
    effect->process(channels, channels, 1);
    effect->receiveMidiMessage(static_cast<char>(0x90), 60, 100, 0);
    // Input and output are the same sample, so a model that cleared its output when it has no core
    // would turn this into 0.
    EXPECT_EQ(sample, 0.5f);
    EXPECT_TRUE(log.empty());
}

TEST_F(ZEffectTest, MeterValuesShowAfterConsumingAndAResetShowsAtOnce) {
    buildAsThePageDoes();
    // Even with the default meter delay of 0 a pushed value waits in the buffer until it is
    // consumed, whereas resetMeter() changes the shown value directly.
    effect->pushMeterValue(0, 0.6f);
    EXPECT_EQ(effect->vuBuffer()->getCurrent(0), 0.0f);
    effect->vuBuffer()->consumeAll();
    EXPECT_EQ(effect->vuBuffer()->getCurrent(0), 0.6f);
    effect->resetMeter(0, 0.1f);
    EXPECT_EQ(effect->vuBuffer()->getCurrent(0), 0.1f);

    effect->removeVuBuffer();
    effect->pushMeterValue(0, 0.6f); // no level buffer: nothing to reach
    effect->resetMeter(0, 0.6f);
    EXPECT_EQ(effect->vuBuffer(), nullptr);
}

} // namespace
