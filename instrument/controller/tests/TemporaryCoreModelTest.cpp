// The temporary core model: its dimensions, models built one by one when first
// asked for and never published, its one rule (the voice type), and the
// insertion units taken from the switches.
#include "ControllerTestSupport.h"
#include "instrument/controller/ChangeUpdaters.h"
#include "instrument/controller/InsertionUnitManagementTool.h"
#include "instrument/controller/TemporaryCoreModel.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/model/WaveParameterModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace CMA_tollan;
using ModelSrv_tollan::ModelRoot;

// Copies the spec word by word into a vector that gtest can compare and print. The copy length is
// sizeof(spec), so the 14 must grow together with the struct; with a shorter vector memcpy would
// write past its end.
std::vector<UINT32> words(CoreModelSpec const& spec) {
    std::vector<UINT32> w(14);
    std::memcpy(w.data(), &spec, sizeof(spec));
    return w;
}

// v starts at 0, so a read that stores nothing also shows as 0 to the caller.
UINT8 get8(ModelParams<UINT8>& block, UINT32 index) {
    UINT8 v = 0;
    block.get(v, index, false);
    return v;
}

constexpr UINT32 numberOfElement = VoiceTypeChangeUpdater::Index_NumberOfElement;
constexpr UINT32 temporaryInsertionSwitch = MultiParameterModel::PartNode::ExceptionalParam8::Index_InsertionSwitch;

class Temporary : public ::testing::Test {
protected:
    // The models take this manager as a raw pointer. As a fixture member it is made anew for each
    // test and outlives the models, which are locals of the test bodies.
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = cma_controller_test::makeManager();
    // Small numbers that differ where it matters: the tests below find the 16 again as the part
    // sum, the 8 as the element sum and the 4 as the quick setup sum.
    CoreModelSpec const live{{16, 1, 2}, {16, 2, 8}, {1, 1, 1}, {1, 1, 8, 4}, 1};
};

TEST_F(Temporary, DimensionsOfTheConstructors) {
    TemporaryCoreModel plain(manager.get());
    // Against the voice variant below, two words differ: the sixth, which is the element count, is
    // 1 here and 73 there, and the tenth is 1 here and 0 there.
    EXPECT_EQ(words(plain.spec()), (std::vector<UINT32>{1, 1, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
    TemporaryCoreModelStateVoice voice(manager.get());
    EXPECT_EQ(words(voice.spec()), (std::vector<UINT32>{1, 1, 2, 1, 2, 73, 1, 1, 1, 0, 1, 1, 1, 0}));
    TemporaryCoreModel copied(manager.get(), live);
    EXPECT_EQ(words(copied.spec()), words(live));
    EXPECT_EQ(copied.eventPortManager(), manager.get());
}

TEST_F(Temporary, NothingIsBuiltUntilAskedFor) {
    TemporaryCoreModel model(manager.get(), live);
    EXPECT_FALSE(model.hasMulti() || model.hasVoice() || model.hasWaveform() || model.hasArpeggio() ||
                 model.hasSystem() || model.hasAdditional() || model.hasInsUnitTool());
    // The updater comes with the first voice, so a model without voices answers null and callers
    // have to test for it.
    EXPECT_EQ(model.voiceTypeChangeUpdater(), nullptr);
    EXPECT_EQ(model.currentState(), StmcSrv_tollan::StateTyp_Void);
    // At this point no parameter model exists, so the state has to be kept by the core model
    // itself.
    model.changeState(StmcSrv_tollan::StateTyp_GeneralVoice, 3);
    EXPECT_EQ(model.currentState(), StmcSrv_tollan::StateTyp_GeneralVoice);
}

TEST_F(Temporary, OnlyVoiceThreeBuildsOneVoiceModelAndNothingElse) {
    TemporaryCoreModel model(manager.get(), live);
    VoiceParameterModel* three = model.voice(3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->getPart(), 3u);
    EXPECT_EQ(three->getElementSum(), 8u);
    // Asking for the whole voice set must not fill it: of the sixteen possible parts only part 3
    // is there.
    EXPECT_EQ(model.voice()->getModelSum(), 1u);
    EXPECT_EQ(model.voice()->find(3), three);
    EXPECT_FALSE(model.hasMulti() || model.hasWaveform() || model.hasArpeggio() || model.hasSystem() ||
                 model.hasAdditional() || model.hasInsUnitTool());
    // Asked again: the same model, watched once.
    EXPECT_EQ(model.voice(3), three);
    ASSERT_NE(model.voiceTypeChangeUpdater(), nullptr);
    // A second watch on the same voice would make this 2, and the rule would then be attached
    // twice to one type value.
    EXPECT_EQ(model.voiceTypeChangeUpdater()->watchedSum(), 1u);
    model.voice(0);
    EXPECT_EQ(model.voiceTypeChangeUpdater()->watchedSum(), 2u);
}

TEST_F(Temporary, ModelsAreBuiltOnceWithTheSpecAndServeLocallyUnpublished) {
    TemporaryCoreModel model(manager.get(), live);
    struct Row {
        char const* name;
        ModelRoot* model;
    };
    // Filling the table is what builds the models, one after another in the order of the rows.
    Row const rows[] = {
        {"Model_MultiParameter", model.multi()},       {"Model_VoiceParameterPart1", model.voice(0)},
        {"Model_WaveParameter", model.waveform()},     {"Model_ArpeggioParameter", model.arpeggio()},
        {"Model_SystemParameter", model.system()},     {"Model_AdditionalParameter", model.additional()},
    };
    for (auto const& row : rows) {
        EXPECT_EQ(row.model->getMode(), ModelRoot::Mode_LocalServer) << row.name;
        // The search by name may find nothing or a model published elsewhere; both are fine as
        // long as it is not the one built here. A found proxy is released again so that the test
        // leaves no reference behind.
        ModelRoot* found = ModelRoot::getModelClientProxy(manager.get(), row.name);
        EXPECT_NE(found, row.model) << row.name;
        if (found) ModelRoot::releaseModel(found);
    }
    EXPECT_EQ(model.multi(), rows[0].model);
    EXPECT_EQ(model.system(), rows[4].model);
    EXPECT_EQ(model.multi()->getPartSum(), 16u);
    EXPECT_EQ(model.system()->getQuickSetupSum(), 4u);
    EXPECT_EQ(model.voice()->getElementSum(), 8u);
    // Nothing is initialised: a model holds what it was built with.
    EXPECT_EQ(get8(model.multi()->parts[0].param8, temporaryInsertionSwitch), 0u);
}

TEST_F(Temporary, AVoiceTypeChangeSetsTheElementCountAndNothingElse) {
    TemporaryCoreModel model(manager.get(), live);
    VoiceParameterModel& voice = *model.voice(2);
    auto& element = voice.elements[0].param8;
    element.set(UINT8(0), 118, true);
    std::vector<UINT8> eq;
    // Five values, 119 to 123, are kept as they stand after the type at 118 was set to 0.
    for (UINT32 i = 119; i < 124; ++i) eq.push_back(get8(element, i));

    voice.common.type.set(UINT8(VoiceParameterModel::VoiceType_Drum));
    // The drum type gives 73 whatever the spec says, while the normal type below goes back to the
    // 8 elements of the spec.
    EXPECT_EQ(get8(voice.common.param8, numberOfElement), 73u);
    voice.common.type.set(UINT8(VoiceParameterModel::VoiceType_Normal));
    EXPECT_EQ(get8(voice.common.param8, numberOfElement), 8u);

    // No other rule runs here: a new EQ type leaves the EQ values.
    element.set(UINT8(1), 118, false);
    std::vector<UINT8> after;
    for (UINT32 i = 119; i < 124; ++i) after.push_back(get8(element, i));
    EXPECT_EQ(after, eq);
}

TEST_F(Temporary, TheVoiceTypeRuleCanBeSwitchedOffAndNoOtherSwitchTouchesIt) {
    TemporaryCoreModel model(manager.get(), live);
    // Before the voices exist the switch has nothing to switch.
    model.enableVoiceTypeChange(false);
    VoiceParameterModel& voice = *model.voice(5);
    // The updater is created with the voice and starts enabled, so the earlier call to switch it
    // off has left no trace.
    ASSERT_TRUE(model.voiceTypeChangeUpdater()->enabled);
    model.enableProgramChange(false);
    model.enableMultiChange(false);
    model.enableVoiceCommonParamCorrect(false);
    EXPECT_TRUE(model.voiceTypeChangeUpdater()->enabled);
    model.enableVoiceTypeChange(false);
    voice.common.type.set(UINT8(VoiceParameterModel::VoiceType_Drum));
    // With the rule off the type is stored but the count keeps the 0 it was built with.
    EXPECT_EQ(get8(voice.common.param8, numberOfElement), 0u);
    model.enableVoiceTypeChange(true);
    // The type has to change once more here, from drum to normal, for the rule to run again and
    // set the count.
    voice.common.type.set(UINT8(VoiceParameterModel::VoiceType_Normal));
    EXPECT_EQ(get8(voice.common.param8, numberOfElement), 8u);
}

TEST_F(Temporary, InsertionUnitsComeFromTheSwitchesAtTheFirstCall) {
    TemporaryCoreModel model(manager.get(), live);
    MultiParameterModel& multi = *model.multi();
    // Ten parts on (the model's own limit of eight is lifted for the set-up).
    for (UINT32 p = 0; p < 10; ++p) {
        // The count goes back to 0 in each round; a single reset before the loop would not let the
        // ninth and tenth part through.
        multi.setInsCount(0);
        multi.parts[p].param8.set(UINT8(1), temporaryInsertionSwitch, false);
        ASSERT_EQ(get8(multi.parts[p].param8, temporaryInsertionSwitch), 1u) << p;
    }
    InsertionUnitManagementTool* tool = model.insUnitTool();
    ASSERT_NE(tool, nullptr);
    // Units are handed out in part order, so parts 0 to 7 sit on the units of the same number.
    for (UINT8 u = 0; u < 8; ++u) EXPECT_EQ(tool->seekPart(u), u);
    // Part 8 found no free unit and went under 8; part 9 replaced it there.
    EXPECT_EQ(tool->seekPart(8), 9u);
    // Eight real units and the one extra entry under 8, which both surplus parts shared in turn.
    EXPECT_EQ(tool->table().size(), 9u);
    // Later switch changes do not rebuild it.
    multi.parts[0].param8.set(UINT8(0), temporaryInsertionSwitch, false);
    EXPECT_EQ(model.insUnitTool(), tool);
    // Unit 0 still names part 0 although its switch is now off: after the first call the table
    // changes through the tool alone.
    EXPECT_EQ(tool->seekPart(0), 0u);
}

TEST_F(Temporary, InsertionUnitsOfAMultiWithoutSwitchesAreAllFree) {
    TemporaryCoreModel model(manager.get(), live);
    InsertionUnitManagementTool* tool = model.insUnitTool();
    // The tool reads the part switches, so asking for it builds the multi as a side effect.
    EXPECT_TRUE(model.hasMulti());
    UINT8 unit = 0;
    // unit already holds 0 before the call, so it is the returned true that proves a free unit was
    // found.
    EXPECT_TRUE(tool->seekUnUsed(unit));
    EXPECT_EQ(unit, 0);
    EXPECT_EQ(tool->table().size(), 8u);
}

TEST_F(Temporary, DestroyingStopsAndReleasesWhatWasBuilt) {
    auto model = std::make_unique<TemporaryCoreModel>(manager.get(), live);
    // Leaves a watched voice with a changed type behind, so that the destructor has an attached
    // updater to deal with.
    model->voice(1)->common.type.set(UINT8(1));
    model->insUnitTool();
    // Extra references keep the models alive to be looked at afterwards.
    std::vector<ModelRoot*> kept = {model->multi(), model->system()};
    for (ModelRoot* root : kept) root->increaseReferenceCount();
    EXPECT_FALSE(model->hasArpeggio());
    // The model is destroyed through a pointer to its base, which needs the virtual destructor to
    // reach the derived clean-up.
    std::unique_ptr<CoreModel> asCore = std::move(model);
    asCore.reset();
    for (ModelRoot* root : kept) {
        EXPECT_EQ(root->getMode(), ModelRoot::Mode_Stopped);
        // The owner's reference is gone and only the one taken above remains; releasing it brings
        // the count to 0, after which the pointer must not be used.
        EXPECT_EQ(root->getReferenceCount(), 1);
        EXPECT_EQ(ModelRoot::releaseModel(root), 0);
    }
}

} // namespace
