// The job tools' temporary core models: dimensions copied from the live models,
// the getters and initialisers, and their answers for a missing model or part.
#include "instrument/controller/CoreModelServer.h"
#include "instrument/controller/TemporaryCoreModel.h"
#include "instrument/controller/tests/ControllerTestSupport.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/model/WaveParameterModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace CMA_tollan;

// Reads a parameter of any width as UINT32, taking the value type from what initial() returns, so
// that blocks of 8 and 16 bits can be compared alike. The value starts at zero, which is also the
// result if get() writes nothing.
template <class Block> UINT32 temporaryValueOf(Block& block, UINT32 index) {
    typename std::remove_reference_t<decltype(block.initial())> v{};
    block.get(v, index, false);
    return v;
}

class JobToolsTemporary : public ::testing::Test {
protected:
    // A live system model of 4 quick setups: the temporary one keeps 1.
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = cma_controller_test::makeManager();
    // The members are built in this order because the live model and the tools both take the
    // manager, and the tools also take the live model; destruction runs the other way round.
    CoreModelServer live{manager.get(), CoreModelSpec{{16, 1, 2}, {16, 2, 8}, {2, 3, 4}, {1, 1, 8, 4}, 1}};
    JobTools tools{&live, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, manager.get()};

    // Gives the model back through the tools that made it when the scope ends, also when a failed
    // ASSERT leaves the test early. An Owned must not be copied, as each copy would destroy the
    // same model.
    struct Owned {
        JobTools& tools;
        TemporaryCoreModel* model;
        ~Owned() { tools.destroyTemporaryModel(model); }
    };
    Owned create() { return Owned{tools, tools.createTemporaryModel()}; }
};

TEST_F(JobToolsTemporary, TheSpecCopiesTheLiveDimensionsButNotTheQuickSetups) {
    Owned temporary = create();
    ASSERT_NE(temporary.model, nullptr);
    // The vector needs one word for each field of CoreModelSpec. The copy takes the size of the
    // struct, so a field added there needs a longer vector here.
    std::vector<UINT32> words(14);
    std::memcpy(words.data(), &temporary.model->spec(), sizeof(CoreModelSpec));
    // Twelve words match the live spec. The thirteenth, the quick setup count, goes from 4 to 1,
    // and the last word goes from 1 to 0.
    EXPECT_EQ(words, (std::vector<UINT32>{16, 1, 2, 16, 2, 8, 2, 3, 4, 1, 1, 8, 1, 0}));
    EXPECT_EQ(temporary.model->eventPortManager(), manager.get());
    EXPECT_EQ(tools.getTemporaryMultiModel(temporary.model)->getPartSum(), 16u);
    EXPECT_EQ(tools.getTemporarySystemModel(temporary.model)->getQuickSetupSum(), 1u);
}

TEST_F(JobToolsTemporary, WithoutALiveCoreModelNoTemporaryModelIsMade) {
    JobTools bare(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, manager.get());
    EXPECT_EQ(bare.createTemporaryModel(), nullptr);
    // Destroying null has to be accepted, so that a caller can pair create and destroy without
    // testing the result. Owned relies on this too when no model was made.
    bare.destroyTemporaryModel(nullptr);
}

TEST_F(JobToolsTemporary, GettersAndInitialisersAnswerNullForANullModel) {
    EXPECT_EQ(tools.getTemporaryMultiModel(nullptr), nullptr);
    EXPECT_EQ(tools.getTemporaryVoiceModels(nullptr), nullptr);
    // Part 0 is a valid part, so the null answer here can only come from the missing model.
    EXPECT_EQ(tools.getTemporaryVoiceModel(nullptr, 0), nullptr);
    EXPECT_EQ(tools.getTemporaryWaveformModel(nullptr), nullptr);
    EXPECT_EQ(tools.getTemporaryArpeggioModel(nullptr), nullptr);
    EXPECT_EQ(tools.getTemporarySystemModel(nullptr), nullptr);
    EXPECT_EQ(tools.initTemporaryMultiModel(nullptr), nullptr);
    EXPECT_EQ(tools.initTemporaryVoiceModel(nullptr, 0, true), nullptr);
    EXPECT_EQ(tools.initTemporaryVoiceModels(nullptr), nullptr);
    EXPECT_EQ(tools.initTemporaryWaveformModel(nullptr), nullptr);
    EXPECT_EQ(tools.initTemporaryArpeggioModel(nullptr), nullptr);
    EXPECT_EQ(tools.initTemporarySystemModel(nullptr), nullptr);
    EXPECT_EQ(tools.initTemporaryArpeggioModel(nullptr, true, 0, true), nullptr);
}

TEST_F(JobToolsTemporary, APartAbove15GivesNoVoiceAndBuildsNothing) {
    Owned temporary = create();
    // Parts run from 0 to 15, which makes 16 the first one refused.
    EXPECT_EQ(tools.getTemporaryVoiceModel(temporary.model, 16), nullptr);
    EXPECT_EQ(tools.initTemporaryVoiceModel(temporary.model, 16, true), nullptr);
    // Voices are built when they are first asked for, so a refused part must leave the model
    // without one.
    EXPECT_FALSE(temporary.model->hasVoice());
    VoiceParameterModel* fifteen = tools.getTemporaryVoiceModel(temporary.model, 15);
    ASSERT_NE(fifteen, nullptr);
    EXPECT_EQ(fifteen->getPart(), 15u);
    // The sum counts the voices built so far, not the parts: asking for part 15 alone gives 1, not
    // 16.
    EXPECT_EQ(tools.getTemporaryVoiceModels(temporary.model)->getModelSum(), 1u);
}

TEST_F(JobToolsTemporary, ATemporaryVoiceIsInitialisedAsNormalOrDrum) {
    Owned temporary = create();
    // The last argument chooses the kind of voice: false gives a drum voice, true a normal one.
    VoiceParameterModel* drum = tools.initTemporaryVoiceModel(temporary.model, 2, false);
    ASSERT_NE(drum, nullptr);
    UINT8 type = 0;
    drum->common.type.get(type, false);
    EXPECT_EQ(type, VoiceParameterModel::VoiceType_Drum);
    // Index 22 has different initial values for the two kinds, 73 for drum and 8 for normal, so it
    // shows that the matching values were applied and not just the type.
    EXPECT_EQ(temporaryValueOf(drum->common.param8, 22), 73u);
    VoiceParameterModel* normal = tools.initTemporaryVoiceModel(temporary.model, 2, true);
    // A second initialisation reuses the part's voice and overwrites it, so pointers obtained
    // earlier stay valid but see the new values.
    EXPECT_EQ(normal, drum);
    normal->common.type.get(type, false);
    EXPECT_EQ(type, VoiceParameterModel::VoiceType_Normal);
    EXPECT_EQ(temporaryValueOf(normal->common.param8, 22), 8u);
    // The live voice of the part is not touched.
    EXPECT_EQ(temporaryValueOf(live.voice(2)->common.param8, 22), 0u);
}

TEST_F(JobToolsTemporary, TheMultiIsInitialisedWithoutTouchingTheLiveOne) {
    Owned temporary = create();
    MultiParameterModel* multi = tools.initTemporaryMultiModel(temporary.model);
    ASSERT_EQ(multi, tools.getTemporaryMultiModel(temporary.model));
    constexpr UINT32 volume = 11;
    auto& part = multi->parts[4].param8;
    // This statement has to stay although its result is unused: initial() takes no index and
    // answers for the parameter selected here.
    part[volume];
    EXPECT_EQ(temporaryValueOf(part, volume), part.initial());
    EXPECT_EQ(temporaryValueOf(live.multi()->parts[4].param8, volume), 0u);
}

TEST_F(JobToolsTemporary, VoiceModeArpeggioSwitchesEveryPartOffAndTheCommonOn) {
    Owned temporary = create();
    ArpeggioParameterModel* arpeggio = tools.getTemporaryArpeggioModel(temporary.model);
    // Part 3 starts with values of no voice type.
    arpeggio->parts[3].param16.set(UINT16(1), 0, false);
    // In voice mode the given part receives the initial values of its voice type. The final false
    // selects drum, so part 3 is compared with the drum table below.
    ASSERT_EQ(tools.initTemporaryArpeggioModel(temporary.model, true, 3, false), arpeggio);
    for (UINT32 p = 0; p < ArpeggioParameterModel::PartSum; ++p)
        EXPECT_EQ(temporaryValueOf(arpeggio->parts[p].param8, ArpeggioParameterModel::Index_PartSwitch), 0u) << p;
    // The common switch goes on while the part switches are all off, the opposite of what the
    // plain initialisation at the end leaves in the common block.
    EXPECT_EQ(temporaryValueOf(arpeggio->common.param8, 0), 1u);
    for (UINT32 i = 0; i < arpeggioPartParam16SpecSum; ++i)
        EXPECT_EQ(temporaryValueOf(arpeggio->parts[3].param16, i), drumArpeggioPartParam16Spec[i].initial) << i;
    // Outside voice mode the whole model is initialised: the common switch is off again.
    tools.initTemporaryArpeggioModel(temporary.model, false, 3, false);
    EXPECT_EQ(temporaryValueOf(arpeggio->common.param8, 0), arpeggioCommonParam8Spec[0].initial);
}

} // namespace
