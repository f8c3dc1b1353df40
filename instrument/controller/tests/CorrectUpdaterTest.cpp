// The correction rules on the live core model: EQ types, the low-shape rule of
// both master EQs, categories, the audition switch, and the multi part's sends.
#include "CoreModelTestSupport.h"
#include "instrument/controller/CorrectUpdaters.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace CMA_tollan;
using cma_core_test::LiveCore;
using cma_core_test::RecordingUpdater8;
using cma_core_test::valueOf;
using Values = std::vector<UINT32>;

// Drives the correction rules by changing one parameter and reading the ones that depend on it. A
// rule runs inside the set call that triggers it, so the result can be read on the next line. The
// CorrectRules fixture creates the rules before each test on a fresh core. The MultiPartCorrect
// tests build their core themselves, because there it matters who subscribes to a voice block
// before the rules do.
constexpr UINT32 eqType = VoiceElementCorrectUpdater::Index_EqType;
constexpr UINT32 lowShape = MasterEqNode::ExceptionalParam8::Index_LowShape;
constexpr UINT32 lowFrequency = MasterEqNode::ExceptionalParam8::Index_LowFrequency;

// Gives each test its own core and group id tool, with the correction rules created and enabled in
// SetUp. The change rules for programs, waves, multis and demos are not created here, so their
// switches act only on the corrections they also cover.
class CorrectRules : public ::testing::Test {
protected:
    void SetUp() override { core().initParameterCorrect(&groupIds); }
    CoreModelServer& core() { return *live.core; }
    Values eqValues(ModelParams<UINT8>& element) {
        Values v;
        // The EQ values have consecutive ids directly from Index_EqFirst, so for an element this
        // reads ids 119 to 123.
        for (UINT32 i = 0; i < VoiceElementCorrectUpdater::EqValueSum; ++i)
            v.push_back(valueOf(element, VoiceElementCorrectUpdater::Index_EqFirst + i));
        return v;
    }

    LiveCore live;
    GroupIdManagementTool groupIds;
};

TEST_F(CorrectRules, EqTypeSetsTheFiveEqValuesOfTheType) {
    struct Row {
        UINT8 type;
        Values stored;
    };
    // Types 2, 3 and 5 share one set of values. Types 0 and 1 come up twice, after different
    // types, to show that the result depends on the new type alone and not on what was stored
    // before.
    Row const rows[] = {
        {1, {0, 157, 64, 131, 32}}, {0, {0, 54, 64, 231, 64}}, {2, {0, 46, 32, 131, 32}},
        {5, {0, 46, 32, 131, 32}},  {1, {0, 157, 64, 131, 32}}, {3, {0, 46, 32, 131, 32}},
        {0, {0, 54, 64, 231, 64}},
    };
    auto& element = core().voice(3)->elements[2].param8;
    Values const neighbour = eqValues(core().voice(3)->elements[1].param8);
    for (auto const& row : rows) {
        element.set(row.type, eqType, false);
        EXPECT_EQ(valueOf(element, eqType), row.type);
        EXPECT_EQ(eqValues(element), row.stored) << int(row.type);
    }
    // Elements around it keep their values.
    EXPECT_EQ(eqValues(core().voice(3)->elements[1].param8), neighbour);
}

TEST_F(CorrectRules, EqValuesAreAnnouncedEvenWhenUnchanged) {
    auto& element = core().voice(0)->elements[0].param8;
    // Stores type 1 and its values first, so that the second set below changes nothing and an
    // announcement can only come from the repeated write.
    element.set(UINT8(1), eqType, false);
    RecordingUpdater8 watcher;
    // Subscribing after SetUp puts the watcher behind the rule in the block's order, and the
    // expected sequence below depends on that.
    element.subscribe(&watcher);
    element.set(UINT8(1), eqType, true);
    // The block outlives this local watcher, so the watcher is taken off before it goes out of
    // scope.
    element.unsubscribe(&watcher);
    std::vector<UINT32> indexes;
    std::vector<UINT32> values;
    for (auto const& c : watcher.calls) {
        indexes.push_back(c.index);
        values.push_back(c.value);
    }
    // The rule's five writes come inside the announcement of the type, in the
    // order of the ids; this later subscriber sees the type after them.
    EXPECT_EQ(indexes, (std::vector<UINT32>{119, 120, 121, 122, 123, 118}));
    EXPECT_EQ(values, (std::vector<UINT32>{0, 157, 64, 131, 32, 1}));
}

TEST_F(CorrectRules, WithTheElementRuleOffEqTypeChangesNothingElse) {
    auto& element = core().voice(9)->elements[4].param8;
    // Brings the element to a known type while the rule is still on, so the values saved next are
    // those of type 0.
    element.set(UINT8(0), eqType, true);
    Values const before = eqValues(element);
    core().enableVoiceElementParamCorrect(false);
    element.set(UINT8(4), eqType, false);
    EXPECT_EQ(valueOf(element, eqType), 4u);
    EXPECT_EQ(eqValues(element), before);
}

TEST_F(CorrectRules, LowShapeOfPeakRaisesALowFrequencyOnBothMasterEqs) {
    struct Row {
        UINT8 frequency;
        UINT8 shape;
        UINT8 stored;
    };
    // With shape 1 a frequency below 10 is raised to 10: 4 and 9 become 10, while 10, 12 and 40
    // stay. With shape 0 nothing is raised and 4 stays 4.
    Row const rows[] = {{12, 1, 12}, {4, 1, 10}, {9, 1, 10}, {10, 1, 10}, {4, 0, 4}, {40, 1, 40}};
    for (ModelParams<UINT8>* eq : {static_cast<ModelParams<UINT8>*>(&core().multi()->masterEq.param8),
                                   static_cast<ModelParams<UINT8>*>(&core().system()->master.eq.param8)}) {
        for (auto const& row : rows) {
            // The shape goes back to 0 before the frequency is stored. The shape 1 left by the
            // previous row would otherwise still be set while a low frequency such as 4 is
            // written.
            eq->set(UINT8(0), lowShape, false);
            eq->set(row.frequency, lowFrequency, false);
            ASSERT_EQ(valueOf(*eq, lowFrequency), row.frequency);
            eq->set(row.shape, lowShape, true);
            EXPECT_EQ(valueOf(*eq, lowFrequency), row.stored)
                << int(row.frequency) << " shape " << int(row.shape);
        }
    }
}

TEST_F(CorrectRules, BothSwitchesOfTheMasterEqRuleTurnItOff) {
    using Switch = void (CoreModelServer::*)(bool);
    // Both switches act on the same flag of one rule, so either is enough to stop it. With the
    // rule on, the frequency 4 would become 10 as in the test above.
    for (Switch op : {&CoreModelServer::enableMultiCommonParamCorrect, &CoreModelServer::enableSystemParamCorrect}) {
        (core().*op)(false);
        auto& eq = core().system()->master.eq.param8;
        eq.set(UINT8(0), lowShape, false);
        eq.set(UINT8(4), lowFrequency, false);
        eq.set(UINT8(1), lowShape, false);
        EXPECT_EQ(valueOf(eq, lowFrequency), 4u);
        (core().*op)(true);
    }
}

TEST_F(CorrectRules, AnyAuditionSwitchFunctionChangeSwitchesTheAuditionOff) {
    auto& audition = core().additional()->audition.param8;
    auto& system = core().system()->system.param8;
    // Selects the parameter for the maximum() call below, which takes no index of its own.
    system[AuditionSwCorrectUpdater::Index_AuditionSwitchFunction];
    UINT8 maximum = 0;
    system.maximum(maximum);
    for (UINT8 value = 0; value <= maximum; ++value) {
        // The audition is switched on again for each value, because the rule has switched it off
        // in the round before.
        audition.set(UINT8(1), 0, false);
        ASSERT_EQ(valueOf(audition, 0), 1u);
        // The value can equal the one already stored, so true is passed to have the write
        // announced in any case.
        system.set(value, AuditionSwCorrectUpdater::Index_AuditionSwitchFunction, true);
        EXPECT_EQ(valueOf(audition, 0), 0u) << int(value);
    }
    // Another system parameter leaves the audition alone.
    audition.set(UINT8(1), 0, false);
    system.set(UINT8(90), 0, true);
    EXPECT_EQ(valueOf(audition, 0), 1u);
}

TEST_F(CorrectRules, TheAuditionRuleHasNoSwitch) {
    CoreModelServer& c = core();
    // All ten switches have the same signature, so one loop can turn them all off. The audition
    // rule must still work afterwards.
    for (auto op : {&CoreModelServer::enableMultiChange, &CoreModelServer::enableDemoChange,
                    &CoreModelServer::enableProgramChange, &CoreModelServer::enableWaveformChange,
                    &CoreModelServer::enableVoiceTypeChange, &CoreModelServer::enableMultiCommonParamCorrect,
                    &CoreModelServer::enableMultiPartParamCorrect, &CoreModelServer::enableVoiceCommonParamCorrect,
                    &CoreModelServer::enableVoiceElementParamCorrect, &CoreModelServer::enableSystemParamCorrect})
        (c.*op)(false);
    auto& audition = c.additional()->audition.param8;
    audition.set(UINT8(1), 0, false);
    c.system()->system.param8.set(UINT8(1), AuditionSwCorrectUpdater::Index_AuditionSwitchFunction, true);
    EXPECT_EQ(valueOf(audition, 0), 0u);
}

TEST_F(CorrectRules, VoiceSubCategoriesAreCorrectedUnderTheirNewMain) {
    auto& common = core().voice(4)->common.param8;
    struct Row {
        UINT32 main, sub;
    };
    // Each row pairs the id of a main category with that of its sub category, and both pairs in
    // the block follow the same rule.
    for (Row const index : {Row{0, 1}, Row{2, 3}}) {
        // The main category is set first, to one that allows 5; the sub category could not be
        // relied on to keep 5 under a narrower main. Then 5 drops to 4 under main 4, and 4 to 0
        // under main 16.
        common.set(UINT8(0), index.main, false);
        common.set(UINT8(5), index.sub, false);
        ASSERT_EQ(valueOf(common, index.sub), 5u);
        common.set(UINT8(4), index.main, false); // allows 4
        EXPECT_EQ(valueOf(common, index.sub), 4u);
        common.set(UINT8(16), index.main, false); // allows 0
        EXPECT_EQ(valueOf(common, index.sub), 0u);
    }
}

TEST_F(CorrectRules, WithTheVoiceCommonRuleOffTheSubCategoryStays) {
    // The program change switch is included because it also turns off the voice common correction,
    // even though no program change rule exists in this fixture.
    for (auto op : {&CoreModelServer::enableVoiceCommonParamCorrect, &CoreModelServer::enableProgramChange}) {
        auto& common = core().voice(4)->common.param8;
        common.set(UINT8(0), 0, false);
        common.set(UINT8(5), 1, false);
        (core().*op)(false);
        common.set(UINT8(16), 0, false);
        EXPECT_EQ(valueOf(common, 1), 5u);
        (core().*op)(true);
    }
}

TEST_F(CorrectRules, MultiSubCategoryIsCorrectedUnderItsNewMain) {
    auto& common = core().multi()->common.param8;
    common.set(UINT8(0), 0, false);
    common.set(UINT8(8), 1, false);
    ASSERT_EQ(valueOf(common, 1), 8u);
    common.set(UINT8(1), 0, false); // allows 4
    EXPECT_EQ(valueOf(common, 1), 4u);
    // The second half repeats the setup with the rule off, and the sub category must stay at 8
    // when the main one changes to 7.
    core().enableMultiCommonParamCorrect(false);
    common.set(UINT8(0), 0, false);
    common.set(UINT8(8), 1, false);
    common.set(UINT8(7), 0, false);
    EXPECT_EQ(valueOf(common, 1), 8u);
}

TEST(MultiPartCorrect, SendsGoToTheVoiceBlocksFirstUpdaterUnderTheDerivedGroup) {
    LiveCore live;
    GroupIdManagementTool groupIds;
    RecordingUpdater8 message(&groupIds);
    // The message updater of part 3's voice common block subscribes before the rules.
    auto& voiceCommon = live.core->voice(3)->common.param8;
    // The multi part rule hands its values to the first updater of the voice block, so the message
    // updater has to subscribe before the rules are created; otherwise the voice common correction
    // would be first.
    voiceCommon.subscribe(&message);
    live.core->initParameterCorrect(&groupIds);
    UINT32 const storedReverb = valueOf(voiceCommon, 35);

    struct Row {
        UINT32 multiId;
        UINT8 value;
        UINT32 voiceId;
    };
    // Each row maps a multi part id to the voice id it is sent under: 14 goes out as 35, 15 as 36
    // and 2 as 25, with the value unchanged.
    Row const rows[] = {{14, 99, 35}, {15, 33, 36}, {2, 1, 25}};
    auto& part = live.core->multi()->parts[3].param8;
    for (auto const& row : rows) {
        message.calls.clear();
        part.set(row.value, row.multiId, false);
        ASSERT_EQ(message.calls.size(), 1u) << row.multiId;
        EXPECT_EQ(message.calls[0].block, &voiceCommon);
        EXPECT_EQ(message.calls[0].index, row.voiceId);
        EXPECT_EQ(message.calls[0].value, row.value);
        // The recorder notes the group id during the call, so this sees the derived group, while
        // the next line sees that the edit group is back once set has returned.
        EXPECT_EQ(message.calls[0].groupId, GroupId_Derived);
        EXPECT_EQ(groupIds.current(), GroupId_Edit);
    }
    // The value 99 was only handed to the updater under id 35; the voice block itself keeps what
    // it had stored.
    EXPECT_EQ(valueOf(voiceCommon, 35), storedReverb);

    // Other parameters and other parts' voices get nothing.
    message.calls.clear();
    part.set(UINT8(50), 11, false);
    // Part 4 has a voice block of its own, to which this recorder is not subscribed.
    live.core->multi()->parts[4].param8.set(UINT8(98), 14, false);
    EXPECT_TRUE(message.calls.empty());
    // Switched off, nothing goes.
    live.core->enableMultiPartParamCorrect(false);
    part.set(UINT8(17), 14, false);
    EXPECT_TRUE(message.calls.empty());
    voiceCommon.unsubscribe(&message);
}

TEST(MultiPartCorrect, WithoutAMessageUpdaterOnlyTheGroupIdIsSetAndRestored) {
    LiveCore live;
    GroupIdManagementTool groupIds;
    // Starting from the received group shows that the rule restores whatever group was current
    // before it, and does not simply fall back to the edit group.
    groupIds.setup(GroupId_Received);
    live.core->initParameterCorrect(&groupIds);
    auto& voiceCommon = live.core->voice(8)->common.param8;
    UINT32 const before = valueOf(voiceCommon, 36);
    live.core->multi()->parts[8].param8.set(UINT8(77), 15, false);
    EXPECT_EQ(valueOf(voiceCommon, 36), before);
    EXPECT_EQ(groupIds.current(), GroupId_Received);
    // Ends the setup made at the start of the test. That this leads back to the edit group shows
    // the rule left no group of its own behind.
    groupIds.returns();
    EXPECT_EQ(groupIds.current(), GroupId_Edit);
}

} // namespace
