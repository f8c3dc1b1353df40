#include "ConvertTestSupport.h"
#include "instrument/controller/TgParameterCodes.h"
#include "instrument/convert/ConvertUpdaterTools.h"
#include "instrument/model/VoiceParameterModel.h"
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
    CMA_tollan::convert::sendPartSetControl(side.assistant, side.sysEx, 0x12, 8);
    ASSERT_EQ(side.bridge.messages().size(), 1u);
    EXPECT_EQ(side.bridge.messages()[0], (Bytes{0xF0, 0x43, 0x12, 0x7F, 0x03, 0x0D, 0x00, 0x00, 0x07, 0xF7}));
}

TEST(ConvertUpdaterTools, RecordLeavesAtOnceAndTheBufferKeepsWhatWasCollected) {
    ConvertSide side;
    side.tg.addParameInterface(CMA_tollan::TG::MP_VOLUME, static_cast<unsigned char>(5)); // a running bulk
    UINT32 const collected = side.tg.getSizeIncludeHeader();
    CMA_tollan::convert::sendRecord(&side.bridge, side.tg, CMA_tollan::TG::MP_AEG_DECAY2_TIME,
                                    static_cast<unsigned char>(0xC0), 0xF0000203);
    ASSERT_EQ(side.bridge.log.size(), 1u);
    EXPECT_EQ(side.bridge.log[0].word, 0xF0000203u);
    EXPECT_EQ(side.bridge.log[0].bytes, (Bytes{0, 0, 0, 0, 0, 0, 0, 0xC0}));
    EXPECT_EQ(side.tg.getSizeIncludeHeader(), collected);
}

namespace {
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
    UINT8 stored = 0;
    block.get(stored, 11);
    EXPECT_EQ(stored, 77);
    block.unsubscribe(&first);
    block.unsubscribe(&second);
}
