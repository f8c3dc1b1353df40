// What the voice jobs send to the instrument, with the send-updater sets subscribed
// to the live model as the controller wires them: every message that reaches the
// bridge during an initialise, a reflect and a waveform reflect is read back by an
// independent parser (Debian's python3 with python3-mido) as one complete
// system-exclusive message with the same bytes.
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/convert/SendUpdaterSets.h"
#include "instrument/convert/tests/ConvertTestSupport.h"
#include "instrument/convert/tests/MidoCheck.h"
#include "instrument/jobs/JobPayload.h"
#include "instrument/jobs/JobResults.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/jobs/VoiceJobs.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace CMA_tollan;
using cma_convert_test::Bytes;
using cma_convert_test::ConvertSide;

std::unique_ptr<EvtSrv_tollan::MemoryHolder> voiceJobRequest(std::vector<std::pair<UINT32, UINT32>> fields) {
    auto in = std::make_unique<EvtSrv_tollan::MemoryHolder>(JobEventHolderSize);
    for (auto [width, value] : fields) {
        if (width == 1) jobpayload::writeU8(*in, static_cast<UINT8>(value));
        if (width == 2) jobpayload::writeU16(*in, static_cast<UINT16>(value));
        if (width == 4) jobpayload::writeU32(*in, value);
    }
    in->rewind();
    return in;
}

TEST(VoiceJobSysEx, WhatTheVoiceJobsSendParsesAsCompleteSystemExclusiveMessages) {
    ConvertSide side(StmcSrv_tollan::StateTyp_GeneralVoice);
    side.core.multi()->initialize(false);
    for (UINT32 p = 0; p < 16; ++p)
        side.core.voice(p)->initialize(0);
    side.core.arpeggio()->initialize(false, false, false);
    side.core.system()->initialize(false);
    side.core.additional()->initialize(false);
    SendUpdaterSets sets(&side.assistant, &side.tools, &side.sysEx);
    JobTools tools(&side.core, &side.tools, &side.state, &side.action, &side.group, &side.received, nullptr,
                   side.manager.get());
    side.bridge.log.clear();

    side.group.setup(GroupId_Edit);
    // Initialise part 0 through its event, reflect a voice that cannot be read
    // (initialised instead), and reflect a preset waveform of one element.
    JobVoiceInitNormal init(&tools, EvtTyp_JobVoiceInit_Normal);
    auto initRequest = voiceJobRequest({{1, 0}, {1, 1}, {1, 1}, {1, 0x05}});
    EXPECT_EQ(init.execEvent(initRequest.get(), nullptr), 1u);
    VoiceReflect reflect(&tools, EvtTyp_ReflectOfVoice);
    auto reflectRequest = voiceJobRequest({{4, (63u << 16) | (32u << 8) | 4u}, {4, 3}, {1, 1}});
    EXPECT_EQ(reflect.execEvent(reflectRequest.get(), nullptr), 1u);
    WaveformReflect wave(&tools, EvtTyp_ReflectOfWaveform);
    wave.setKeybankTotalCount(1, 2, 4);
    // A mixing-voice store copies the part's own settings into its voice first (the
    // store itself finds no content server here).
    side.state.changeState(StmcSrv_tollan::StateTyp_GeneralMulti);
    UINT8 mono = 0;
    side.core.voice(2)->common.param8.get(mono, 25, false);
    side.core.multi()->parts[2].param8.set(static_cast<UINT8>(mono ? 0 : 1), 2, false);
    JobMixVoiceStore store(&tools, EvtTyp_StoreOfMixVoice);
    auto storeRequest = voiceJobRequest({{4, 2}, {1, 63}, {1, 3}, {1, 4}});
    EXPECT_EQ(store.execEvent(storeRequest.get(), nullptr), JobResult_NoContent);
    side.group.returns();

    std::vector<Bytes> const sent = side.bridge.messages();
    // At least the change-voice message and the copied part settings.
    ASSERT_GE(sent.size(), 2u);
    for (Bytes const& m : sent) {
        ASSERT_GE(m.size(), 2u);
        EXPECT_EQ(m.front(), 0xF0);
        EXPECT_EQ(m.back(), 0xF7);
    }
    cma_mido::MidoRun const run = cma_mido::parseWithMido(sent);
    ASSERT_TRUE(run.error.empty()) << run.error << " (scripts/setup.sh installs python3 and python3-mido)";
    ASSERT_FALSE(run.midoMissing()) << "python3-mido is missing: scripts/setup.sh installs it";
    ASSERT_EQ(run.exitCode, 0) << "the parser failed";
    EXPECT_EQ(run.lines, cma_mido::sysExLines(sent));
}

} // namespace
