/*
 * Exercises the helper functions the convert updaters share: locating a block's part and element,
 * sending the part-set control, sending one tone-generator record, re-sending a stored value and
 * raising an edit flag. Most tests build their own ConvertSide and look either at what its bridge
 * logged or at what a Catch subscribed to a block received. The last test needs no bridge: it runs
 * the same block once through setEditFlag and once through setToServer and requires equal
 * outcomes. The updaters live on the stack, so they are unsubscribed before they go out of scope.
 */
#include "ConvertTestSupport.h"
#include "instrument/controller/TgParameterCodes.h"
#include "instrument/convert/ConvertUpdaterTools.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/model/tests/ModelTestSupport.h"
#include "instrument/message/ModelUpdaterCma.h"
#include "services/model/ModelUpdater.h"

#include <gtest/gtest.h>

using namespace cma_convert_test;
using CMA_tollan::convert::parentId;
using CMA_tollan::convert::voicePartNumber;

TEST(ConvertUpdaterTools, PartAndElementComeFromWhereTheBlockSits) {
    ConvertSide side;
    CMA_tollan::VoiceParameterModel* voice = side.core.voice(3);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voicePartNumber(&voice->common.param8), 3u);
    EXPECT_EQ(voicePartNumber(&voice->elements[5].param8), 3u);
    EXPECT_EQ(parentId(&voice->elements[5].param8), 5u);
    // A block of another model has no voice part.
    EXPECT_EQ(voicePartNumber(&side.core.multi()->common.param8), 0u);
    EXPECT_EQ(voicePartNumber(nullptr), 0u);
    EXPECT_EQ(parentId(nullptr), 0u);
}

TEST(ConvertUpdaterTools, PartSetControlOnlyInMultiState) {
    ConvertSide side;
    side.setDeviceSetting(2);
    CMA_tollan::convert::sendPartSetControl(side.assistant, side.sysEx, 0x12, 7);
    side.setMode(StmcSrv_tollan::StateTyp_GeneralVoice);
    // This call comes after the switch to voice state and must add nothing. The one logged message
    // therefore carries the 7 of the first call just before its closing F7.
    CMA_tollan::convert::sendPartSetControl(side.assistant, side.sysEx, 0x12, 8);
    ASSERT_EQ(side.bridge.messages().size(), 1u);
    EXPECT_EQ(side.bridge.messages()[0], (Bytes{0xF0, 0x43, 0x12, 0x7F, 0x03, 0x0D, 0x00, 0x00, 0x07, 0xF7}));
}

TEST(ConvertUpdaterTools, RecordLeavesAtOnceAndTheBufferKeepsWhatWasCollected) {
    ConvertSide side;
    side.tg.addParameInterface(CMA_tollan::TG::MP_VOLUME, static_cast<unsigned char>(5)); // a running bulk
    // The size is taken with the bulk's record already inside, so a sendRecord that collected into
    // this buffer or emptied it would change it.
    UINT32 const collected = side.tg.getSizeIncludeHeader();
    CMA_tollan::convert::sendRecord(&side.bridge, side.tg, CMA_tollan::TG::MP_AEG_DECAY2_TIME,
                                    static_cast<unsigned char>(0xC0), 0xF0000203);
    ASSERT_EQ(side.bridge.log.size(), 1u);
    EXPECT_EQ(side.bridge.log[0].word, 0xF0000203u);
    // The data sits in the last of eight bytes.
    EXPECT_EQ(side.bridge.log[0].bytes, (Bytes{0, 0, 0, 0, 0, 0, 0, 0xC0}));
    EXPECT_EQ(side.tg.getSizeIncludeHeader(), collected);
}

namespace {
// Only notes the calls, in their order of arrival, and never stores back, so watching a block does
// not alter its state. The part pointer is borrowed from the model.
class Catch : public ModelSrv_tollan::ModelUpdater<UINT8> {
public:
    void update(ModelSrv_tollan::ModelPart* part, UINT8 const& value, UINT32 index) override {
        got.push_back({part, value, index});
    }
    struct Call {
        ModelSrv_tollan::ModelPart* part;
        UINT8 value;
        UINT32 index;
    };
    std::vector<Call> got;
};
} // namespace

TEST(ConvertUpdaterTools, ResendHandsTheStoredValueToTheFirstUpdaterOnly) {
    ConvertSide side;
    auto& block = side.core.multi()->parts[2].param8;
    UINT8 const volume = 77;
    // Stored before anyone subscribes, so the lists below hold only what resendParameter hands
    // out.
    block.set(volume, 11);
    Catch first, second;
    block.subscribe(&first);
    block.subscribe(&second);
    CMA_tollan::convert::resendParameter(block, 11);
    ASSERT_EQ(first.got.size(), 1u);
    EXPECT_EQ(first.got[0].value, 77);
    EXPECT_EQ(first.got[0].index, 11u);
    EXPECT_EQ(first.got[0].part, &block);
    EXPECT_TRUE(second.got.empty());
    // Starting at 0 makes a get that writes nothing fail the comparison with 77.
    UINT8 stored = 0;
    block.get(stored, 11);
    EXPECT_EQ(stored, 77);
    block.unsubscribe(&first);
    block.unsubscribe(&second);
}

// Raising the edit flag is asked once per changed voice value; with the flag up it
// returns early. Whatever the mode, switches and block, it must do what storing
// the flag through the block's server does: the same value stored and the same
// updater calls (a refused compare-to-none step, a reflecting block handing the
// value on, a block that takes no stores).
TEST(ConvertUpdaterTools, RaisingTheEditFlagEqualsStoringItThroughTheServer) {
    using Model = CMA_tollan::AdditionalParameterModel;
    // Declared before the model, so it outlives it.
    auto manager = cma_test::makeManager();
    Model model(manager.get());
    ASSERT_EQ(model.startAsLocalServer(Model::ModelName, false), ModelSrv_tollan::ModelResult_Done);
    model.initialize(false);

    struct Case {
        char const* name;
        bool multi;
        UINT8 mode;
        bool update;
        bool reflect;
        bool changes; // the flag's store changes the value or reaches an updater
    };
    // The changes column covers more than the value: "edit already, reflecting" keeps Mode_Edit
    // but still counts, because the updater is called.
    Case const cases[] = {
        {"none to edit", false, Model::Mode_None, true, false, true},
        {"edit already", false, Model::Mode_Edit, true, false, false},
        {"compare to edit", false, Model::Mode_Compare, true, false, true},
        {"edit already, reflecting", false, Model::Mode_Edit, true, true, true},
        {"edit already, no stores", false, Model::Mode_Edit, false, false, false},
        {"none, no stores", false, Model::Mode_None, false, false, false},
        {"multi: edit already", true, Model::Mode_Edit, true, false, false},
        {"multi: none to edit", true, Model::Mode_None, true, false, true},
        {"multi: edit already, reflecting", true, Model::Mode_Edit, true, true, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        CMA_tollan::ModelParams<UINT8>& block =
            c.multi ? static_cast<CMA_tollan::ModelParams<UINT8>&>(model.multi.param8) : model.voice.parts[4].param8;
        UINT32 const index = c.multi ? Model::MultiNode::ExceptionalParam8::Index_Mode
                                     : Model::VoiceNode::PartNode::ExceptionalParam8::Index_Mode;
        struct Outcome {
            UINT8 stored;
            std::vector<std::pair<UINT32, UINT32>> calls;
        };
        // Runs one way of raising the flag from a freshly prepared block, so the second run does
        // not start from the first one's result.
        auto run = [&](bool throughFlag) {
            // Compare and none are a step apart through edit.
            block.set(Model::Mode_Edit, index, true);
            block.set(c.mode, index, true);
            EXPECT_EQ(block.getMemory(index) ? *static_cast<UINT8*>(block.getMemory(index)) : 0xFF, c.mode);
            // The switches are set only after the start value is in, because a block that takes no
            // stores would refuse the preparation as well.
            block.enableUpdate(c.update);
            block.enableReflect(c.reflect);
            Catch caught;
            block.subscribe(&caught);
            if (throughFlag) {
                CMA_tollan::convert::setEditFlag(&block, index);
            } else {
                UINT8 const on = CMA_tollan::EditFlag_On;
                block.setToServer(&on, index, block.getRoot(), false);
            }
            block.unsubscribe(&caught);
            // Back to storing and not reflecting: the next run and the later cases use the same
            // block and must be able to set their start value.
            block.enableUpdate(true);
            block.enableReflect(false);
            Outcome out{*static_cast<UINT8*>(block.getMemory(index)), {}};
            for (auto const& call : caught.got) out.calls.emplace_back(call.index, call.value);
            return out;
        };
        Outcome const flag = run(true);
        Outcome const stored = run(false);
        EXPECT_EQ(flag.stored, stored.stored);
        EXPECT_EQ(flag.calls, stored.calls);
        // Equal outcomes alone would also pass if both ways did nothing. This ties them to the
        // table: "none to edit" must end on another value or give a call, while "none, no stores"
        // must do neither.
        EXPECT_EQ(flag.stored != c.mode || !flag.calls.empty(), c.changes);
    }
    model.stop();
}
