// The effect monitor: meter and LED conversions, which target a monitor node
// points at, when values are fetched and written, and the tick count between
// refreshes. The tone generator is a bridge that answers the monitor query.
#include "CoreModelTestSupport.h"

#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/DeviceIdManagementTool.h"
#include "instrument/controller/EffectMonitorTool.h"
#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/controller/InsertionUnitManagementTool.h"
#include "instrument/controller/RecevedMidiCtrlManagementTool.h"
#include "instrument/controller/SendMessageBridge.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/controller/TgInterfaceCodes.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/statemachine/StateTypes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using CMA_tollan::QrtMonitorManagementTool;
using QrtTool = QrtMonitorManagementTool;

// Answers the monitor query with two 16-bit values and records what was asked.
class QrtBridge : public CMA_tollan::SendMessageBridge {
public:
    // The reply goes into the same buffer that carried the request, high byte first, so 32767 is
    // returned as 0x7F, 0xFF. Other commands and a null buffer are left alone, and they are not
    // counted in requests.
    void sendTgCommand(UINT32 command, const unsigned char* data) override {
        if (command != CMA_tollan::tgiGetQrtValueCommand || !data) return;
        // The four request bytes must be copied here, because the answer below overwrites them in
        // place.
        requests.push_back({data[0], data[1], data[2], data[3]});
        auto* answer = const_cast<unsigned char*>(data);
        answer[0] = static_cast<UINT8>(first >> 8);
        answer[1] = static_cast<UINT8>(first);
        answer[2] = static_cast<UINT8>(second >> 8);
        answer[3] = static_cast<UINT8>(second);
    }
    UINT16 first = 0;
    UINT16 second = 0;
    std::vector<std::array<UINT8, 4>> requests;
};

class EffectMonitorTest : public ::testing::Test {
protected:
    // sendTools keeps company with addresses of bridge, actionState, received and deviceId, so
    // those members are declared before it. The model nodes are initialised here, before a test
    // calls build(), because the tool copies the monitor leaves when it is constructed.
    EffectMonitorTest()
        : live(), generalState(live.manager.get(), nullptr, StmcSrv_tollan::StateTyp_GeneralMulti),
          received(16, 0), deviceId(nullptr), sendTools(&bridge, &actionState, &received, &deviceId) {
        core().multi()->initialize(false);
        for (UINT32 p = 0; p < 16; ++p)
            core().voice(p)->initialize(0);
        core().system()->initialize(false);
        core().additional()->initialize(false);
    }
    // A set tool means that build() has also subscribed watch, so the two are undone together
    // while the live core that owns the node still exists. A test that resets tool itself has to
    // unsubscribe watch first, since this branch is then skipped.
    ~EffectMonitorTest() override {
        if (tool) monitor().param8.unsubscribe(&watch);
        tool.reset();
    }

    CMA_tollan::CoreModelServer& core() { return *live.core; }
    QrtTool::MonitorNode& monitor(UINT32 slot = 0) { return core().additional()->qrt.monitor[slot]; }
    CMA_tollan::MasterEffectNode& systemMaster() { return core().system()->master.effect; }
    CMA_tollan::MasterEffectNode& multiMaster() { return core().multi()->masterEffect; }

    // Leaves set before this call reach the tool through its constructor, and leaves set
    // afterwards reach it as node updates. watch is subscribed last, so it records nothing from
    // the setup that came earlier.
    void build(UINT8 cycle = 50) {
        tool = std::make_unique<QrtTool>(&sendTools, &generalState, &units, monitor(), *core().voice(),
                                         systemMaster(), multiMaster(), cycle);
        monitor().param8.subscribe(&watch, false, ModelSrv_tollan::ModelPartIndex_All);
    }

    // The final false means no forced update: setting a leaf to the value it already holds
    // announces nothing. A test that wants the tool to react must therefore change the value, or
    // call set() itself with true.
    void leaf(UINT32 index, UINT8 value) { monitor().param8.set(value, index, false); }
    UINT8 leafValue(UINT32 index) {
        return static_cast<UINT8>(cma_core_test::valueOf(monitor().param8, index));
    }

    // An effect block's type index (parameter 2) and meter select (parameter 10).
    static void effectType(CMA_tollan::ModelParams<UINT16>& block, UINT16 type, UINT16 meter) {
        // Both values are read back, so a setting the model did not take shows up here and not as
        // a puzzling meter result. ASSERT_EQ needs a function returning void, and a failure leaves
        // this helper only; the calling test runs on.
        block.set(type, QrtTool::EffectParam_Type, false);
        block.set(meter, QrtTool::EffectParam_MeterSelect, false);
        ASSERT_EQ(cma_core_test::valueOf(block, QrtTool::EffectParam_Type), type);
        ASSERT_EQ(cma_core_test::valueOf(block, QrtTool::EffectParam_MeterSelect), meter);
    }
    CMA_tollan::ModelParams<UINT16>& insertionBlock(UINT32 part, UINT32 block) {
        return core().voice(part)->insertion.blocks[block].param16;
    }

    // The master effect of the multi as an output-meter compressor, monitored.
    void masterOutMeter() {
        // Meter select 0 makes the target an output meter, and the type leaf is set to match it.
        // Call this before raising the switch: a change of the effect leaf turns monitoring off,
        // and a type that differs from the target gives zeros without a query.
        effectType(multiMaster().param16, QrtTool::MasterType_Compressor, 0);
        leaf(QrtTool::Index_Effect, QrtTool::Effect_Master);
        leaf(QrtTool::Index_Type, QrtTool::Type_OutMeter);
    }

    // Updates of "Value 1" and "Value 2" the node announced.
    std::vector<std::pair<UINT32, UINT8>> valueUpdates() const {
        // Updates stay in the order they arrived. Writes made by a test through leaf() are counted
        // like those of the tool, so tests that count updates must not set the value leaves
        // themselves.
        std::vector<std::pair<UINT32, UINT8>> out;
        for (auto const& c : watch.calls)
            if (c.index == QrtTool::Index_Value1 || c.index == QrtTool::Index_Value2)
                out.emplace_back(c.index, c.value);
        return out;
    }

    void tick(UINT32 n) {
        for (UINT32 i = 0; i < n; ++i)
            tool->execCycleMonitoring();
    }

    cma_core_test::LiveCore live;
    QrtBridge bridge;
    CMA_tollan::ActionStateManagementTool actionState;
    CMA_tollan::GeneralStateManagementTool generalState;
    CMA_tollan::RecevedMidiCtrlManagementTool received;
    CMA_tollan::DeviceIdManagementTool deviceId;
    CMA_tollan::SendMessageTools sendTools;
    // Units of our own: the live core assigns units to parts as it initialises voices.
    CMA_tollan::InsertionUnitManagementTool units{
        CMA_tollan::tgiEffectInsParamUnitNumber, CMA_tollan::tgiEffectInsSwitchUnitNumber,
        CMA_tollan::InsertionUnitSum, CMA_tollan::InsertionUnitFree};
    cma_core_test::RecordingUpdater8 watch;
    // Declared last, so even without the explicit reset it would be destroyed before the objects
    // whose addresses it was given.
    std::unique_ptr<QrtTool> tool;
};

// The level is turned into decibels as ten times its base-10 logarithm, then the offset is added:
// 0.1 with offset 0 is -10 dB. The comparison is strict, so -22.0 already gives step 1. When no
// threshold is above the result, the step is 32. Not-a-number ends there too, because it compares
// false with every threshold, while a level of zero becomes minus infinity and gives 0.
TEST(EffectMonitorConvert, MeterStepIsFirstThresholdAboveTheLevel) {
    struct Case {
        double level;
        double offset;
        UINT8 step;
    };
    double const nan = std::numeric_limits<double>::quiet_NaN();
    Case const cases[] = {
        {1.0, 3.0, 32},  // at the top threshold: nothing above it
        {1.0, 0.0, 20},  // 0 dB: the first threshold above is 0.3
        {0.0, 3.0, 0},   // minus infinity
        {1.0, -22.5, 0}, // below the lowest threshold
        {1.0, -22.0, 1}, // a threshold itself is not above
        {1.0, 2.9, 30},  // 3.0 is the only threshold above
        {10.0, 0.0, 32}, // +10 dB
        {0.1, 0.0, 7},   // -10 dB: the first above is -8.5
        {-1.0, 0.0, 32}, // not a number
        {nan, 0.0, 32},
    };
    for (Case const& c : cases)
        EXPECT_EQ(QrtTool::convertMeter(c.level, c.offset), c.step) << c.level << " " << c.offset;
}

// The cases sit on both sides of the boundaries, which fit step n starting at 4681 * (n - 1) + 1.
// For n = 6 that is 23406, so 23405 is still step 5. Zero is the value for step 0, and from 28087
// upwards the step stays at 7.
TEST(EffectMonitorConvert, LedStepIsHighestStepAtOrBelowTheValue) {
    std::pair<UINT16, UINT8> const cases[] = {{0, 0},     {1, 1},     {4681, 1},  {4682, 2},  {9363, 3},
                                              {23405, 5}, {23406, 6}, {28086, 6}, {28087, 7}, {65535, 7}};
    for (auto const& [value, step] : cases)
        EXPECT_EQ(QrtTool::convertLedWah(value), step) << value;
}

// The leaves are set before build(), so no update can deliver them and the getters show what the
// constructor read. The values differ from the node's defaults, and with the switch off
// construction sends no query.
TEST_F(EffectMonitorTest, ConstructionCopiesTheNodesLeaves) {
    leaf(QrtTool::Index_Type, QrtTool::Type_WahLed);
    leaf(QrtTool::Index_OutAdjust, 20);
    leaf(QrtTool::Index_GrAdjust, 3);
    leaf(QrtTool::Index_OutOffset, 7);
    leaf(QrtTool::Index_GrOffset, 2);
    build();
    EXPECT_EQ(tool->type(), QrtTool::Type_WahLed);
    EXPECT_EQ(tool->outAdjustment(), 20);
    EXPECT_EQ(tool->grAdjustment(), 3);
    EXPECT_EQ(tool->outOffset(), 7);
    EXPECT_EQ(tool->grOffset(), 2);
    EXPECT_EQ(tool->switchValue(), 0);
    EXPECT_EQ(tool->cycle(), 50);
    EXPECT_TRUE(bridge.requests.empty());
}

// Later tests do their sums with these defaults: an output adjustment of 10 and an output offset
// of 6 unless they set their own.
TEST_F(EffectMonitorTest, DefaultsOfTheNodeAreCopied) {
    build();
    EXPECT_EQ(tool->outAdjustment(), 10);
    EXPECT_EQ(tool->grAdjustment(), 1);
    EXPECT_EQ(tool->outOffset(), 6);
    EXPECT_EQ(tool->grOffset(), 0);
}

TEST_F(EffectMonitorTest, SwitchOnFetchesAndWritesOutputMeterOfTheMultiMaster) {
    build();
    masterOutMeter();
    // 32767 * 10 / 32767 is level 10, and 10 + 3 + 6 = 19 dB lies above the top threshold of 3.0,
    // hence step 32. The second value is level 0, which is minus infinity whatever the offset,
    // hence step 0.
    bridge.first = 32767; // level 10 (adjustment 10): 10 dB + 3 + offset 6
    bridge.second = 0;
    leaf(QrtTool::Index_Switch, 1);
    ASSERT_EQ(bridge.requests.size(), 1u);
    // The first byte is 1 for the master effect and 0 for an insertion effect. Unit and block
    // follow, and both are 0 for the master.
    EXPECT_EQ(bridge.requests[0], (std::array<UINT8, 4>{1, 0, 0, 1}));
    EXPECT_EQ(leafValue(QrtTool::Index_Value1), 32);
    EXPECT_EQ(leafValue(QrtTool::Index_Value2), 0);
    EXPECT_EQ(tool->switchValue(), 1);
}

TEST_F(EffectMonitorTest, MasterOffsetsApplyToMasterEffectOnly) {
    build();
    masterOutMeter();
    // About level 0.1 with adjustment 10: -10 dB, then 3.0 + offset.
    bridge.first = 328;
    leaf(QrtTool::Index_OutOffset, 0);
    leaf(QrtTool::Index_Switch, 1);
    EXPECT_EQ(leafValue(QrtTool::Index_Value1), QrtTool::convertMeter(328 * 10 / 32767.0, 3.0));
    // Switching off and on again forces an immediate fetch, so the new offset can be checked
    // without waiting for a tick refresh. Writing 1 over 1 would announce nothing.
    leaf(QrtTool::Index_Switch, 0);
    leaf(QrtTool::Index_OutOffset, 6);
    leaf(QrtTool::Index_Switch, 1);
    EXPECT_EQ(leafValue(QrtTool::Index_Value1), QrtTool::convertMeter(328 * 10 / 32767.0, 9.0));
    // With offset 0 the result is about -7 dB and with offset 6 about -1 dB. If both fell on the
    // same step, the two checks above would pass even with the offset ignored.
    EXPECT_NE(QrtTool::convertMeter(328 * 10 / 32767.0, 3.0), QrtTool::convertMeter(328 * 10 / 32767.0, 9.0));
}

TEST_F(EffectMonitorTest, VoiceStateReadsTheVoiceSideMasterEffect) {
    build();
    masterOutMeter(); // the multi's master is a compressor, the system's is not
    effectType(systemMaster().param16, 5, 0);
    generalState.changeState(StmcSrv_tollan::StateTyp_GeneralVoice);
    leaf(QrtTool::Index_Switch, 1);
    EXPECT_TRUE(bridge.requests.empty()) << "the target offers the LED, not the output meter";
    UINT8 effect = 0, unit = 0, block = 0, type = 0;
    // A target can exist although nothing was fetched: the call reports what the effect offers,
    // whether or not the type leaf asks for it. It looks up the general state on each call, so the
    // change back to multi below shows without rebuilding the tool.
    EXPECT_TRUE(tool->targetInfo(effect, unit, block, type));
    EXPECT_EQ(type, QrtTool::Type_WahLed);
    generalState.changeState(StmcSrv_tollan::StateTyp_GeneralMulti);
    EXPECT_TRUE(tool->targetInfo(effect, unit, block, type));
    EXPECT_EQ(type, QrtTool::Type_OutMeter);
}

TEST_F(EffectMonitorTest, MeterSelectChoosesOutputOrGainReduction) {
    build();
    leaf(QrtTool::Index_Effect, QrtTool::Effect_Master);
    // unit and block start at 9 so that the zeros expected below must have been written by
    // targetInfo(). The type leaf is not touched in the loop; the answer follows the meter select
    // of the effect block.
    UINT8 effect = 0, unit = 9, block = 9, type = 0;
    std::pair<UINT16, UINT8> const cases[] = {{0, QrtTool::Type_OutMeter}, {1, QrtTool::Type_GrMeter}};
    for (auto const& [select, expected] : cases) {
        effectType(multiMaster().param16, QrtTool::MasterType_Compressor, select);
        ASSERT_TRUE(tool->targetInfo(effect, unit, block, type));
        EXPECT_EQ(effect, QrtTool::Effect_Master);
        EXPECT_EQ(unit, 0);
        EXPECT_EQ(block, 0);
        EXPECT_EQ(type, expected) << select;
    }
}

// A cycle of n gives a refresh every n + 1 ticks: the counter climbs to 50, and the next tick sets
// it back to 0 and fetches. The first request comes from switching on, not from a tick.
TEST_F(EffectMonitorTest, RefreshOnEvery51stTickOnly) {
    build();
    masterOutMeter();
    leaf(QrtTool::Index_Switch, 1);
    ASSERT_EQ(bridge.requests.size(), 1u);
    tick(50);
    EXPECT_EQ(bridge.requests.size(), 1u);
    EXPECT_EQ(tool->counter(), 50);
    // The new answer is set after the switch-on fetch, so the 32 checked below can only come from
    // the tick refresh.
    bridge.first = 32767;
    tick(1);
    EXPECT_EQ(bridge.requests.size(), 2u);
    EXPECT_EQ(tool->counter(), 0);
    EXPECT_EQ(leafValue(QrtTool::Index_Value1), 32);
    tick(50);
    EXPECT_EQ(bridge.requests.size(), 2u);
    tick(1);
    EXPECT_EQ(bridge.requests.size(), 3u);
}

// With cycle 2 the counter reaches 2 without a fetch and the third tick refreshes.
TEST_F(EffectMonitorTest, ShorterCycleRefreshesSooner) {
    build(2);
    masterOutMeter();
    leaf(QrtTool::Index_Switch, 1);
    tick(2);
    EXPECT_EQ(bridge.requests.size(), 1u);
    tick(1);
    EXPECT_EQ(bridge.requests.size(), 2u);
}

TEST_F(EffectMonitorTest, TicksOnlyCountAfterTheSwitchGoesOff) {
    build();
    masterOutMeter();
    // 200 is deliberately no multiple of 51: a counter running with the switch off would stand at
    // 47 here, not at 0.
    tick(200);
    EXPECT_TRUE(bridge.requests.empty());
    EXPECT_EQ(tool->counter(), 0);
    leaf(QrtTool::Index_Switch, 1);
    leaf(QrtTool::Index_Switch, 0);
    tick(200);
    // The single request is the one made at switch-on; the 200 ticks after switching off add none.
    EXPECT_EQ(bridge.requests.size(), 1u);
}

TEST_F(EffectMonitorTest, TickRefreshAnnouncesOnlyChangedValues) {
    build();
    masterOutMeter();
    bridge.first = 32767;
    leaf(QrtTool::Index_Switch, 1);
    auto const afterOn = valueUpdates().size();
    // Forcing matters for the second value, which the answer of 0 leaves unchanged at its step,
    // yet it is still announced.
    EXPECT_EQ(afterOn, 2u) << "switching on writes both values with force";
    tick(51); // the same answer: nothing changes, nothing is announced
    EXPECT_EQ(bridge.requests.size(), 2u);
    EXPECT_EQ(valueUpdates().size(), afterOn);
    // The first answer stays at 32767, so the refresh writes the same step for it and announces
    // only the second value.
    bridge.second = 32767;
    tick(51);
    ASSERT_EQ(valueUpdates().size(), afterOn + 1);
    EXPECT_EQ(valueUpdates().back(), (std::pair<UINT32, UINT8>{QrtTool::Index_Value2, 32}));
}

TEST_F(EffectMonitorTest, InsertionWithoutUnitWritesZerosAndTicksDoNothing) {
    build();
    // Both values start away from 0, otherwise the zeros written at switch-on could not be told
    // from untouched leaves.
    leaf(QrtTool::Index_Value1, 9);
    leaf(QrtTool::Index_Value2, 9);
    // The effect leaf still selects the insertion effect, and no unit in this fixture's own table
    // has been given to part 4, so there is no target to query.
    leaf(QrtTool::Index_Part, 4);
    leaf(QrtTool::Index_Switch, 1);
    EXPECT_TRUE(bridge.requests.empty());
    EXPECT_EQ(leafValue(QrtTool::Index_Value1), 0);
    EXPECT_EQ(leafValue(QrtTool::Index_Value2), 0);
    UINT8 effect = 9, unit = 0, block = 0, type = 0;
    EXPECT_FALSE(tool->targetInfo(effect, unit, block, type));
    EXPECT_EQ(type, QrtTool::Type_None);
    leaf(QrtTool::Index_Value1, 9);
    tick(51);
    EXPECT_TRUE(bridge.requests.empty());
    EXPECT_EQ(leafValue(QrtTool::Index_Value1), 9) << "a tick without a target writes nothing";
}

TEST_F(EffectMonitorTest, InsertionWahLedOfThePartsUnitAndBlock) {
    build();
    // The arguments are unit 3, then part 2. The request below must carry the unit number 3, which
    // the tool finds from the part leaf.
    units.use(3, 2);
    effectType(insertionBlock(2, 1), 7, 0); // not a compressor: the LED
    leaf(QrtTool::Index_Part, 2);
    leaf(QrtTool::Index_Block, 1);
    leaf(QrtTool::Index_Type, QrtTool::Type_WahLed);
    // These raw answers go to the LED conversion without the output adjustment: ten times 28086
    // would not give step 6. They lie on either side of the last boundary.
    bridge.first = 28087;
    bridge.second = 28086;
    leaf(QrtTool::Index_Switch, 1);
    ASSERT_EQ(bridge.requests.size(), 1u);
    EXPECT_EQ(bridge.requests[0], (std::array<UINT8, 4>{0, 3, 1, 1}));
    EXPECT_EQ(leafValue(QrtTool::Index_Value1), 7);
    EXPECT_EQ(leafValue(QrtTool::Index_Value2), 6);
}

TEST_F(EffectMonitorTest, InsertionGainReductionIgnoresTheMasterOffset) {
    build();
    units.use(0, 0);
    effectType(insertionBlock(0, 0), QrtTool::InsertionType_Compressor, 1);
    leaf(QrtTool::Index_GrOffset, 1); // would give 3.23 dB and step 32 on the master effect
    leaf(QrtTool::Index_Type, QrtTool::Type_GrMeter);
    // Gain reduction has its own scale: 13684 stands for level 1 here, while the output meter
    // needs 32767 at adjustment 1. 2.23 dB is below the top threshold and gives step 27, so an
    // offset of 1 that crept in would show as 32.
    bridge.first = 13684; // level 1 with adjustment 1: 0 dB + 2.23
    leaf(QrtTool::Index_Switch, 1);
    ASSERT_EQ(bridge.requests.size(), 1u);
    EXPECT_EQ(bridge.requests[0], (std::array<UINT8, 4>{0, 0, 0, 1}));
    EXPECT_EQ(leafValue(QrtTool::Index_Value1), 27);

    // Same answer and same offset, now on the master effect: 0 + 2.23 + 1 = 3.23 dB passes the top
    // threshold of 3.0. The switch goes off first so that setting it again is a change and
    // fetches.
    leaf(QrtTool::Index_Switch, 0);
    effectType(multiMaster().param16, QrtTool::MasterType_Compressor, 1);
    leaf(QrtTool::Index_Effect, QrtTool::Effect_Master);
    leaf(QrtTool::Index_Type, QrtTool::Type_GrMeter);
    leaf(QrtTool::Index_Switch, 1);
    EXPECT_EQ(leafValue(QrtTool::Index_Value1), 32);
}

TEST_F(EffectMonitorTest, SwitchOnWithAnotherTypeThanTheTargetZerosWithoutFetching) {
    build();
    effectType(multiMaster().param16, QrtTool::MasterType_Compressor, 0);
    leaf(QrtTool::Index_Effect, QrtTool::Effect_Master);
    leaf(QrtTool::Index_Type, QrtTool::Type_GrMeter); // the target shows the output meter
    // Nonzero starting values make the zeroing visible.
    leaf(QrtTool::Index_Value1, 5);
    leaf(QrtTool::Index_Value2, 5);
    leaf(QrtTool::Index_Switch, 1);
    EXPECT_TRUE(bridge.requests.empty());
    EXPECT_EQ(leafValue(QrtTool::Index_Value1), 0);
    EXPECT_EQ(leafValue(QrtTool::Index_Value2), 0);
}

TEST_F(EffectMonitorTest, ChangingEffectPartOrBlockSwitchesMonitoringOff) {
    build();
    // Part and block do not enter a master effect request, yet changing either still turns
    // monitoring off. Each pass calls masterOutMeter() again because the first one moves the
    // effect leaf away from the master.
    for (UINT32 index : {QrtTool::Index_Effect, QrtTool::Index_Part, QrtTool::Index_Block}) {
        masterOutMeter();
        leaf(QrtTool::Index_Switch, 1);
        ASSERT_EQ(tool->switchValue(), 1);
        // The new value has to differ from the current one, or no update would reach the tool: the
        // effect leaf goes from master to 0, the others from 0 to 1.
        leaf(index, index == QrtTool::Index_Effect ? 0 : 1);
        EXPECT_EQ(leafValue(QrtTool::Index_Switch), 0) << index;
        EXPECT_EQ(tool->switchValue(), 0) << index;
        // Back to 0 while the switch is off, so the next pass starts from the same part and block.
        leaf(QrtTool::Index_Part, 0);
        leaf(QrtTool::Index_Block, 0);
    }
    auto const requests = bridge.requests.size();
    // 100 ticks are more than one full cycle of 51, enough for a refresh if monitoring were still
    // running.
    tick(100);
    EXPECT_EQ(bridge.requests.size(), requests);
}

TEST_F(EffectMonitorTest, TypeChangeKeepsMonitoringOnlyWhileItMatchesTheTarget) {
    build();
    masterOutMeter();
    leaf(QrtTool::Index_Switch, 1);
    leaf(QrtTool::Index_Type, QrtTool::Type_OutMeter); // unchanged value: no update at all
    EXPECT_EQ(tool->switchValue(), 1);
    // The forced set makes the tool handle a type update whose value is the same, which the plain
    // leaf() call above cannot do.
    monitor().param8.set(UINT8{QrtTool::Type_OutMeter}, QrtTool::Index_Type,
                         true); // re-announced, still matches
    EXPECT_EQ(tool->switchValue(), 1);
    leaf(QrtTool::Index_Type, QrtTool::Type_GrMeter);
    EXPECT_EQ(leafValue(QrtTool::Index_Switch), 0);
    EXPECT_EQ(tool->switchValue(), 0);
    // The tool takes over the new type even though the mismatch turned monitoring off.
    EXPECT_EQ(tool->type(), QrtTool::Type_GrMeter);
}

TEST_F(EffectMonitorTest, DestroyedToolNoLongerListens) {
    build();
    masterOutMeter();
    // The fixture's destructor unsubscribes watch only while tool is set, so it has to be done
    // here before the reset.
    monitor().param8.unsubscribe(&watch);
    tool.reset();
    leaf(QrtTool::Index_Switch, 1);
    EXPECT_TRUE(bridge.requests.empty());
    // The switch leaf keeps the 1 that was written, since no tool is left to react to it.
    EXPECT_EQ(leafValue(QrtTool::Index_Switch), 1);
}

TEST_F(EffectMonitorTest, TwoMonitorsWorkIndependently) {
    build();
    // The second tool shares the bridge, the unit table and the effect blocks with the first but
    // listens to monitor node 1. As a local it is destroyed at the end of the test, before the
    // fixture and the node it uses.
    QrtTool second(&sendTools, &generalState, &units, monitor(1), *core().voice(), systemMaster(),
                   multiMaster(), 50);
    masterOutMeter();
    leaf(QrtTool::Index_Switch, 1);
    EXPECT_EQ(second.switchValue(), 0);
    EXPECT_EQ(second.effect(), 0);
    tick(51);
    for (int i = 0; i < 51; ++i)
        second.execCycleMonitoring();
    // One request from switching on and one from the 51st tick, both by the first tool. The second
    // had its 51 ticks with its switch off and added none.
    EXPECT_EQ(bridge.requests.size(), 2u);
}

} // namespace
