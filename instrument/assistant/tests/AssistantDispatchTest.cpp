/*
 * Pushes events into the assistant's receiveMain and checks three separate outcomes: the return
 * value, the first byte of the reply and the values written to dialogResult. The return value is 1
 * once a job has taken the event and 15 when none did; the job's own result goes into the reply
 * instead. For the store events dialogResult is set to 0 first, and a result of 1 or 24 then moves
 * it to 1 or 2. An event without a job ends at 2 as well.
 */
#include "AssistantTestSupport.h"

#include "instrument/jobs/JobPayload.h"
#include "instrument/jobs/JobResults.h"
#include "services/statemachine/StateTypes.h"

#include <algorithm>

namespace {

using namespace cma_assistant_test;
using namespace CMA_tollan;
using cma_vmd_test::u32;
using cma_vmd_test::u8;

class AssistantDispatch : public AssistantFixture {
protected:
    // What "dialogResult" was set to, in order.
    struct DialogLog : ModelSrv_tollan::ModelUpdater<UINT8> {
        using ModelSrv_tollan::ModelUpdater<UINT8>::update;
        // Logs element 0 and ignores the rest. The using above keeps the other update overloads of
        // the base visible, which this one would hide.
        void update(ModelSrv_tollan::ModelPart*, UINT8 const& value, UINT32 index) override {
            if (index == 0) values.push_back(value);
        }
        std::vector<UINT8> values;
    };

    void SetUp() override {
        AssistantFixture::SetUp();
        // The reset comes before the subscription, so this 0 stays out of the log.
        dialogResult().set(UINT8{0}, 0, false);
        dialogResult().subscribe(&dialog, false, ModelSrv_tollan::ModelPartIndex_All);
    }
    void TearDown() override {
        dialogResult().unsubscribe(&dialog);
        AssistantFixture::TearDown();
    }

    struct Outcome {
        UINT32 delivered;
        std::vector<UINT8> reply; // the reply's data bytes
    };
    // The reply bytes are copied because the holder ends with this call. The copy spans getSize()
    // bytes, so slots a job appended come along.
    Outcome dispatch(UINT32 event, std::initializer_list<cma_vmd_test::Field> fields) {
        auto in = cma_vmd_test::request(fields);
        EvtSrv_tollan::MemoryHolder out(JobEventHolderSize);
        UINT32 const delivered = assistant->receiveMain("", event, in.get(), &out);
        return {delivered, std::vector<UINT8>(out.getPointer(), out.getPointer() + out.getSize())};
    }

    DialogLog dialog;
};

TEST_F(AssistantDispatch, AStoreJobAnswering1SetsDialogResultTo0Then1) {
    assistant->changeState(StmcSrv_tollan::StateTyp_GeneralVoice, StmcSrv_tollan::StateTyp_GeneralMain);
    // Drops whatever the mode change may have logged, so the list covers the dispatch alone.
    dialog.values.clear();
    tollan_test::LogCapture log;
    Outcome const r = dispatch(EvtTyp_StoreOfVoice, {u8(63), u8(2), u8(17)});
    EXPECT_EQ(r.delivered, 1u);
    ASSERT_GE(r.reply.size(), 4u);
    EXPECT_EQ(r.reply[0], 1);
    // The result sits in the first byte of a four-byte slot; the other three stay 0.
    EXPECT_EQ((std::vector<UINT8>(r.reply.begin() + 1, r.reply.begin() + 4)), (std::vector<UINT8>{0, 0, 0}));
    EXPECT_EQ(dialog.values, (std::vector<UINT8>{0, 1}));
    EXPECT_FALSE(log.contains("Unknown error"));
}

TEST_F(AssistantDispatch, AStoreJobAnswering24LogsAndSetsDialogResultTo2) {
    tollan_test::LogCapture log;
    // Part 16 is beyond the parts of a mixing-voice store.
    Outcome const r = dispatch(EvtTyp_StoreOfMixVoice, {u32(16), u8(63), u8(2), u8(17)});
    // Delivered is still 1: the job ran and refused, and its refusal, 24, is in the reply.
    EXPECT_EQ(r.delivered, 1u);
    ASSERT_GE(r.reply.size(), 4u);
    EXPECT_EQ(r.reply[0], 24);
    EXPECT_EQ(dialog.values, (std::vector<UINT8>{0, 2}));
    EXPECT_TRUE(log.contains("Assistant:3466 ["));
    EXPECT_TRUE(log.contains("The event(job) Unknown error. \n"));
}

TEST_F(AssistantDispatch, ASuccessfulMultiStoreAnswers0AndLeavesDialogResultAt0) {
    assistant->changeState(StmcSrv_tollan::StateTyp_GeneralMulti, StmcSrv_tollan::StateTyp_GeneralMain);
    cs::_ContentInfo info;
    info.contentNumber = 5;
    info.contentName = "Multi 5";
    cs::_ContSrvResult added = 0;
    server->addContentInformation(cs::ContType_Multi, info, added);
    ASSERT_EQ(added, 1u);
    dialog.values.clear();
    tollan_test::LogCapture log;
    Outcome const r = dispatch(EvtTyp_StoreOfMix, {u8(5), u8(0)});
    EXPECT_EQ(r.delivered, 1u);
    ASSERT_GE(r.reply.size(), 4u);
    EXPECT_EQ(r.reply[0], 0);
    // The dispatch leaves it at 0; only the content work's notice of the finished
    // copy check may set it afterwards.
    ASSERT_FALSE(dialog.values.empty());
    // A 1 may follow this 0 but a 2 may not, so the list is not compared as a whole.
    EXPECT_EQ(dialog.values[0], 0);
    EXPECT_EQ(std::count(dialog.values.begin(), dialog.values.end(), UINT8{2}), 0);
    EXPECT_FALSE(log.contains("Unknown error"));
}

TEST_F(AssistantDispatch, AnEventNoJobAnswersReturns15WithTheZeroSlotAndDialogResult2) {
    tollan_test::LogCapture log;
    Outcome const r = dispatch(EvtTyp_JobSystemBulk, {});
    EXPECT_EQ(r.delivered, 15u);
    // The 15 is the return value only; the reply slot is written all the same, with 0.
    EXPECT_EQ(r.reply, (std::vector<UINT8>{0, 0, 0, 0}));
    EXPECT_EQ(dialog.values, (std::vector<UINT8>{0, 2}));
    EXPECT_TRUE(log.contains("The event(job) Unknown error. \n"));
}

TEST_F(AssistantDispatch, AReceiverAnswering15LetsTheNextOfItsEventRunAndOtherJobsLeaveDialogResult) {
    // All three take event 200 and are tried in vector order. 15 passes the event on and 7 ends
    // the search, so the third does not run and the reply holds 7.
    ScriptedJob declines(200, 15);
    ScriptedJob answers(200, 7);
    ScriptedJob never(200, 9);
    assistant->getBulkReceiver() = {&declines, &answers, &never};
    tollan_test::LogCapture log;
    Outcome const r = dispatch(200, {});
    assistant->getBulkReceiver().clear();
    EXPECT_EQ(r.delivered, 1u);
    EXPECT_EQ(r.reply, (std::vector<UINT8>{7, 0, 0, 0}));
    EXPECT_EQ(declines.runs, 1);
    EXPECT_EQ(answers.runs, 1);
    EXPECT_EQ(never.runs, 0);
    EXPECT_TRUE(dialog.values.empty());
    EXPECT_FALSE(log.contains("Unknown error"));
}

TEST_F(AssistantDispatch, TheResultOverwritesOnlyTheFirstByteAndKeepsTheSlotsAJobAppended) {
    // The model information jobs append their three counts behind the result.
    Outcome const r = dispatch(EvtTyp_GetInfoFromMultiModel, {});
    EXPECT_EQ(r.delivered, 1u);
    // Four bytes of result plus three counts of four bytes each: 4 + 3 * 4 = 16.
    ASSERT_EQ(r.reply.size(), 16u);
    EXPECT_EQ(r.reply[0], 1);
    EvtSrv_tollan::MemoryHolder out(JobEventHolderSize);
    ASSERT_EQ(assistant->receiveMain("", EvtTyp_GetInfoFromMultiModel, nullptr, &out), 1u);
    EXPECT_EQ(jobpayload::readResult(out), 1);
    jobpayload::ModelInfoReply counts;
    ASSERT_TRUE(counts.read(out));
    EXPECT_EQ(counts.values[0], 16u);
    EXPECT_EQ(counts.values[1], 2u);
    EXPECT_EQ(counts.values[2], 2u);
    EXPECT_TRUE(dialog.values.empty());
}

TEST_F(AssistantDispatch, WithoutAReplyHolderTheDispatchStillAnswers) {
    // With neither holder given, the return value is what tells a handled event from an unanswered
    // one.
    EXPECT_EQ(assistant->receiveMain("", EvtTyp_ExecArpSwAllOff, nullptr, nullptr), 1u);
    EXPECT_EQ(assistant->receiveMain("", EvtTyp_JobSystemBulk, nullptr, nullptr), 15u);
}

TEST_F(AssistantDispatch, AClientsEventTravelsThroughThePortToTheJob) {
    EvtSrv_tollan::EventPort client(manager.get());
    ASSERT_EQ(client.connect(CmaEventPortName, "AssistantDispatchClient"), 1u);
    EvtSrv_tollan::MemoryHolder reply(JobEventHolderSize);
    EXPECT_EQ(client.sendServerPort(EvtTyp_GetInfoFromVoiceModel, nullptr, &reply), 1u);
    EXPECT_EQ(jobpayload::readResult(reply), 1);
    jobpayload::ModelInfoReply counts;
    ASSERT_TRUE(counts.read(reply));
    EXPECT_EQ(counts.values[0], 16u);
    // The 15 of an unanswered event reaches the client unchanged as the return value of the send.
    EXPECT_EQ(client.sendServerPort(EvtTyp_JobSystemBulk, nullptr, &reply), 15u);
    client.finish();
}

} // namespace
