// The change rules on the live core model: program changes recall a voice (or go
// to the forwarding client), wave changes reflect the waveform, a voice type
// change resets the element count, multi and demo numbers run their jobs.
#include "CoreModelTestSupport.h"
#include "instrument/controller/ChangeUpdaters.h"
#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/events/Convertor.h"
#include "services/events/EventPort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace CMA_tollan;
using cma_core_test::LiveCore;
using cma_core_test::RecordingJobReceiver;
using cma_core_test::valueOf;
using Fields = std::vector<UINT32>;

// Requests carry their fields behind the event header, so a job is expected to be told to start
// reading at this offset rather than at 0.
constexpr UINT32 payloadStart = EvtSrv_tollan::EventHeaderSize;

// Wires the rules of a live core to receivers that only record, so a test sees the request a rule
// makes without a voice or waveform really being loaded.
class ChangeRules : public ::testing::Test {
protected:
    // Both wave rules report to one receiver, so its call list shows their requests in the order
    // they were made. The multi and demo rules are not set up here; they have a test of their own
    // below.
    void SetUp() override {
        core().initParameterCorrect(&groupIds);
        core().initProgramChange(voiceReflect, &state);
        core().initWaveSelectChange(waveformReflect);
        core().initWaveNumberChange(waveformReflect);
    }
    CoreModelServer& core() { return *live.core; }
    ModelParams<UINT8>& partVoice(UINT32 part) { return core().multi()->parts[part].voice; }
    // The bank bytes have to be stored before the program number: the number is what starts the
    // recall, and it takes whatever bank pair the part holds at that moment.
    void selectVoice(UINT32 part, UINT8 msb, UINT8 lsb, UINT8 program) {
        partVoice(part).set(msb, ProgramChangeUpdater::Index_BankSelectMsb, false);
        partVoice(part).set(lsb, ProgramChangeUpdater::Index_BankSelectLsb, false);
        partVoice(part).set(program, ProgramChangeUpdater::Index_ProgramNumber, false);
    }

    LiveCore live;
    GroupIdManagementTool groupIds;
    // Program changes are recalled locally in the multi state; tests that need the voice state
    // switch to it themselves.
    GeneralStateManagementTool state{nullptr, nullptr, StmcSrv_tollan::StateTyp_GeneralMulti};
    RecordingJobReceiver voiceReflect{EvtTyp_ReflectOfVoice};
    RecordingJobReceiver waveformReflect{EvtTyp_ReflectOfWaveform};
};

// The number is msb << 16 | lsb << 8 | program. For (63, 2, 10) that is 4128768 + 512 + 10 =
// 4129290.
TEST(ProgramChangeNumber, ContentNumberHasMsbLsbAndProgramInItsBytes) {
    EXPECT_EQ(ProgramChangeUpdater::voiceContentNumber(63, 2, 10), 4129290u);
    EXPECT_EQ(ProgramChangeUpdater::voiceContentNumber(0, 0, 0), 0u);
    EXPECT_EQ(ProgramChangeUpdater::voiceContentNumber(127, 127, 127), 0x7F7F7Fu);
    EXPECT_EQ(ProgramChangeUpdater::voiceContentNumber(1, 0, 0), 0x10000u);
}

TEST_F(ChangeRules, AProgramNumberRecallsTheVoiceOfTheBankIntoThePart) {
    selectVoice(5, 63, 2, 10);
    ASSERT_EQ(voiceReflect.calls.size(), 1u);
    auto const& call = voiceReflect.calls[0];
    // The fields are the content number, the part and a closing 1. Only one call is recorded
    // although three parameters were stored, since the two bank bytes start nothing.
    EXPECT_EQ(call.fields, (Fields{4129290, 5, 1}));
    EXPECT_EQ(call.inOffset, payloadStart);
    EXPECT_FALSE(call.withReply);
    EXPECT_TRUE(waveformReflect.calls.empty());
}

TEST_F(ChangeRules, BankSelectAloneRecallsNothing) {
    partVoice(3).set(UINT8(63), ProgramChangeUpdater::Index_BankSelectMsb, false);
    partVoice(3).set(UINT8(9), ProgramChangeUpdater::Index_BankSelectLsb, false);
    EXPECT_TRUE(voiceReflect.calls.empty());
    // The next program number takes the pair set meanwhile.
    partVoice(3).set(UINT8(1), ProgramChangeUpdater::Index_ProgramNumber, false);
    ASSERT_EQ(voiceReflect.calls.size(), 1u);
    // The content number is 4128768 + 2304 + 1 = 4131073, built from the bank bytes stored earlier
    // and the program number that has just arrived.
    EXPECT_EQ(voiceReflect.calls[0].fields, (Fields{(63u << 16) | (9u << 8) | 1u, 3, 1}));
}

TEST_F(ChangeRules, EveryPartRecallsIntoItself) {
    // The bank bytes are still 0, so the content number is simply p + 1. As it differs from the
    // part p, a request with the two fields swapped would fail.
    for (UINT32 p = 0; p < 16; ++p) partVoice(p).set(UINT8(p + 1), ProgramChangeUpdater::Index_ProgramNumber, false);
    ASSERT_EQ(voiceReflect.calls.size(), 16u);
    for (UINT32 p = 0; p < 16; ++p) EXPECT_EQ(voiceReflect.calls[p].fields, (Fields{p + 1, p, 1})) << p;
}

// Switching the rule off stops the recall, not the store. Switching it on again does not catch up
// either: the single call at the end belongs to number 11, and 10 is never recalled.
TEST_F(ChangeRules, WithProgramChangeOffTheNumberIsStoredAndNothingRecalled) {
    core().enableProgramChange(false);
    selectVoice(5, 63, 2, 10);
    EXPECT_TRUE(voiceReflect.calls.empty());
    EXPECT_EQ(valueOf(partVoice(5), ProgramChangeUpdater::Index_ProgramNumber), 10u);
    core().enableProgramChange(true);
    partVoice(5).set(UINT8(11), ProgramChangeUpdater::Index_ProgramNumber, false);
    EXPECT_EQ(voiceReflect.calls.size(), 1u);
}

// A port that records what reaches it.
class RecordingPort : public EvtSrv_tollan::EventPort {
public:
    using EventPort::EventPort;
    // Takes the payload apart as three 32-bit fields and one byte. Each decode continues where the
    // last one stopped, so the widths and their order must match what the forwarding rule writes.
    EvtSrv_tollan::EventResult receiveMain(char const*, UINT32 event, EvtSrv_tollan::MemoryHolder* payload,
                                           EvtSrv_tollan::MemoryHolder* reply) override {
        Fields f;
        if (payload) {
            UINT32 u32 = 0;
            UINT8 u8 = 0;
            for (int i = 0; i < 3; ++i) {
                EvtSrv_tollan::Convertor::decodeBase(*payload, u32);
                f.push_back(u32);
            }
            EvtSrv_tollan::Convertor::decodeBase(*payload, u8);
            f.push_back(u8);
        }
        // Of the reply only its presence is kept; the fields list stays empty when an event comes
        // without a payload.
        received.push_back({event, f, reply != nullptr});
        return EvtSrv_tollan::EvtResult_Done;
    }
    struct Received {
        UINT32 event;
        Fields fields;
        bool withReply;
    };
    std::vector<Received> received;
};

TEST_F(ChangeRules, InTheVoiceStateAForwardingPortGetsTheRequestInstead) {
    // The server port has to be public before the second port can connect to it by name, and the
    // client index exists only after that connection.
    RecordingPort server(live.manager.get());
    RecordingPort mms(live.manager.get());
    ASSERT_EQ(server.makePublic("Port_CmaToMms"), EvtSrv_tollan::EvtResult_Done);
    ASSERT_EQ(mms.connect("Port_CmaToMms", "Mms"), EvtSrv_tollan::EvtResult_Done);
    SINT32 const client = server.getClientPortIndex("Mms");
    // The index is signed so that a failed lookup can be told apart; it must be checked before the
    // cast to UINT32 below, which would turn a negative value into a huge index.
    ASSERT_GE(client, 0);
    core().initMmsEventPort(&server, static_cast<UINT32>(client));

    // Multi state: still recalled here.
    selectVoice(5, 63, 2, 10);
    EXPECT_EQ(voiceReflect.calls.size(), 1u);
    EXPECT_TRUE(mms.received.empty());

    state.changeState(StmcSrv_tollan::StateTyp_GeneralVoice);
    // Here the LSB goes first, unlike in selectVoice(). The order of the two bank bytes does not
    // matter as long as both precede the program number.
    partVoice(0).set(UINT8(10), ProgramChangeUpdater::Index_BankSelectLsb, false);
    partVoice(0).set(UINT8(63), ProgramChangeUpdater::Index_BankSelectMsb, false);
    partVoice(0).set(UINT8(4), ProgramChangeUpdater::Index_ProgramNumber, false);
    // The count is still the 1 from the multi state: a forwarded request replaces the local recall
    // and is not sent in addition to it.
    EXPECT_EQ(voiceReflect.calls.size(), 1u);
    ASSERT_EQ(mms.received.size(), 1u);
    // The port receives a stop event whose first field names the job wanted, ReflectOfVoice. The
    // content number 4128768 + 2560 + 4 = 4131332, the part and the closing 1 follow.
    EXPECT_EQ(mms.received[0].event, EvtTyp_StopAll);
    EXPECT_EQ(mms.received[0].fields, (Fields{EvtTyp_ReflectOfVoice, (63u << 16) | (10u << 8) | 4u, 0, 1}));
    EXPECT_FALSE(mms.received[0].withReply);
    // The connection is ended before the server port is withdrawn, the reverse of how they were
    // set up.
    mms.disconnect();
    server.makeLocal();
}

// The voice state alone does not divert a request; a port must have been given too. The second
// number reuses the bank pair (63, 0) and so recalls 4128769.
TEST_F(ChangeRules, InTheVoiceStateWithoutAPortTheVoiceIsRecalledHere) {
    state.changeState(StmcSrv_tollan::StateTyp_GeneralVoice);
    selectVoice(0, 63, 0, 5);
    partVoice(0).set(UINT8(1), ProgramChangeUpdater::Index_ProgramNumber, false);
    ASSERT_EQ(voiceReflect.calls.size(), 2u);
    EXPECT_EQ(voiceReflect.calls[0].fields, (Fields{(63u << 16) | 5u, 0, 1}));
    EXPECT_EQ(voiceReflect.calls[1].fields, (Fields{(63u << 16) | 1u, 0, 1}));
}

// Each of the two stores makes its own request with both values as they are then: the first still
// carries wave number 0, the second carries 300 with the select value stored before.
TEST_F(ChangeRules, WaveSelectThenWaveNumberReflectTheWaveformWithBothValues) {
    auto& element = core().voice(2)->elements[3];
    element.param8.set(UINT8(1), WaveSelectChangeUpdater::Index_WaveSelect, false);
    element.param16.set(UINT16(300), WaveNumberChangeUpdater::Index_WaveNumber, false);
    ASSERT_EQ(waveformReflect.calls.size(), 2u);
    // (part, element, wave number, wave select)
    EXPECT_EQ(waveformReflect.calls[0].fields, (Fields{2, 3, 0, 1}));
    EXPECT_EQ(waveformReflect.calls[1].fields, (Fields{2, 3, 300, 1}));
    EXPECT_EQ(waveformReflect.calls[1].inOffset, payloadStart);
    EXPECT_TRUE(voiceReflect.calls.empty());
}

// The rules are subscribed to whole blocks and are called for every parameter in them, so they
// have to pick out their own index. These stores use other indexes of the same two blocks.
TEST_F(ChangeRules, OtherElementParametersReflectNothing) {
    auto& element = core().voice(7)->elements[0];
    element.param8.set(UINT8(0), 0, true);
    element.param8.set(UINT8(60), 2, false);
    element.param16.set(UINT16(5), 1, false);
    EXPECT_TRUE(waveformReflect.calls.empty());
}

// As with program changes, the switch holds back the request while the parameter itself is stored.
TEST_F(ChangeRules, WithWaveformChangeOffNothingIsReflected) {
    core().enableWaveformChange(false);
    auto& element = core().voice(1)->elements[0];
    element.param8.set(UINT8(1), WaveSelectChangeUpdater::Index_WaveSelect, false);
    element.param16.set(UINT16(12), WaveNumberChangeUpdater::Index_WaveNumber, false);
    EXPECT_TRUE(waveformReflect.calls.empty());
    EXPECT_EQ(valueOf(element.param16, WaveNumberChangeUpdater::Index_WaveNumber), 12u);
}

// Storing the type writes a second parameter of the same voice, the element count: 73 for a drum
// voice, 8 for a normal one. Part 7, whose type was not stored, still has its initial 0.
TEST_F(ChangeRules, AVoiceTypeChangeSetsTheElementCountOfTheNewType) {
    VoiceParameterModel& voice = *core().voice(6);
    auto& common = voice.common.param8;
    voice.common.type.set(UINT8(VoiceParameterModel::VoiceType_Drum));
    EXPECT_EQ(valueOf(common, VoiceTypeChangeUpdater::Index_NumberOfElement), 73u);
    voice.common.type.set(UINT8(VoiceParameterModel::VoiceType_Normal));
    EXPECT_EQ(valueOf(common, VoiceTypeChangeUpdater::Index_NumberOfElement), 8u);
    // Another part is not touched.
    EXPECT_EQ(valueOf(core().voice(7)->common.param8, VoiceTypeChangeUpdater::Index_NumberOfElement), 0u);
}

// With the rule off the type can say drum while the count stays at its initial 0, so whoever
// switches it off has to supply the count.
TEST_F(ChangeRules, WithVoiceTypeChangeOffTheElementCountStays) {
    core().enableVoiceTypeChange(false);
    VoiceParameterModel& voice = *core().voice(6);
    voice.common.type.set(UINT8(VoiceParameterModel::VoiceType_Drum));
    EXPECT_EQ(valueOf(voice.common.param8, VoiceTypeChangeUpdater::Index_NumberOfElement), 0u);
}

TEST(MultiAndDemoChange, TheNumberRunsTheJobFromTheFirstPayloadSlot) {
    struct Row {
        char const* name;
        bool demo;
    };
    for (Row const row : {Row{"multi", false}, Row{"demo", true}}) {
        // Each row gets a core of its own, so neither recorded calls nor a switched-off rule carry
        // over from multi to demo.
        LiveCore live;
        RecordingJobReceiver job(EvtTyp_ReflectOfMulti);
        GeneralStateManagementTool state(nullptr, nullptr, StmcSrv_tollan::StateTyp_GeneralMulti);
        AdditionalParameterModel& additional = *live.core->additional();
        ModelParams<UINT8>& block = row.demo ? additional.demo.param8 : additional.multi.param8;
        if (row.demo)
            live.core->initDemoChange(job, &state);
        else
            live.core->initMultiChange(job, &state);
        UINT8 const now = static_cast<UINT8>(valueOf(block, 0));
        // The value stored must differ from the current one to be a real change: a current 5 gives
        // 6, anything else gives 5.
        UINT8 const next = now == 5 ? 6 : 5;
        block.set(next, 0, false);
        ASSERT_EQ(job.calls.size(), 1u) << row.name;
        // This request has two fields only, the number and a closing 1, and unlike a voice recall
        // it is made with a reply.
        EXPECT_EQ(job.calls[0].fields, (Fields{next, 1})) << row.name;
        EXPECT_EQ(job.calls[0].inOffset, payloadStart) << row.name;
        EXPECT_TRUE(job.calls[0].withReply) << row.name;
        EXPECT_EQ(job.calls[0].replyOffset, payloadStart) << row.name;
        // Other parameters of the block run nothing; switched off, nor does the number.
        if (block.getElementSum() > 1) block.set(UINT8(1), 1, true);
        if (row.demo)
            live.core->enableDemoChange(false);
        else
            live.core->enableMultiChange(false);
        // Going back to the old value is again a change, so a rule still running would add a
        // second call.
        block.set(now, 0, false);
        EXPECT_EQ(job.calls.size(), 1u) << row.name;
    }
}

} // namespace
