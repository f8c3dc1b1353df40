// The synchronous bulk sender: queued voices go out as one transfer of
// single-voice requests while the caller waits with the event loop running; an
// offline editor drops them; only a transfer the sender started ends through
// it; a silent instrument ends the wait with bulk error 1.
#include "SyncEntryTestSupport.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <optional>

namespace {

using companion_test::SignalRecord;
using companion_test::waitUntil;
using sync_entry_test::SyncEntrySuite;
using Strings = std::vector<std::string>;

class SynchronousBulkSenderTest : public SyncEntrySuite {
protected:
    CSynchronousBulkSender& sender() { return *object().bulkSender(); }
    // The bulk steps of the records, in order.
    static Strings bulkSteps() {
        Strings out;
        for (const std::string& call : object().calls())
            if (call != "writeMIDI") out.push_back(call);
        return out;
    }
};

TEST_F(SynchronousBulkSenderTest, TheObjectOwnsOneSenderWithNothingQueued) {
    ASSERT_NE(object().bulkSender(), nullptr);
    EXPECT_TRUE(sender().isQueueEmpty());
    EXPECT_FALSE(sender().isRunningTransfer());
}

// Three voices and a start while online: one transfer, ended through the
// companion's end report, and start returns only after it.
TEST_F(SynchronousBulkSenderTest, ThreeVoicesGoOutAsOneTransferAndStartReturnsAfterItsEnd) {
    object().setOnline(true);
    SignalRecord<bool> waits(object().companion(), &VornQObject_tollan::waitBulk);
    sender().addRequest(VoiceBank::Bank(3), 0);
    sender().addRequest(VoiceBank::Bank(3), 127);
    sender().addRequest(VoiceBank::Bank(4), 5);
    ASSERT_EQ(sender().queued().size(), 3);
    EXPECT_EQ(sender().queued().at(1), CSynchronousBulkSender::Request(VoiceBank::Bank(3), 127));
    ASSERT_EQ(waits.count(), 3);
    EXPECT_TRUE(std::get<0>(waits.at(0)));
    // The flag is held only while a request is appended.
    EXPECT_TRUE(object().isSyncReady());

    VornQObject_tollan* companion = object().companion();
    SignalRecord<Transfer::Ending> endings(companion, &VornQObject_tollan::transferEnded);
    bool flagHeldDuringSend = false;
    object().setOnSend([&] {
        flagHeldDuringSend = !object().isSyncReady();
        companion->emitBulkEnd(true);
    });
    object().MAPI_synchronousBulkSendStart();

    EXPECT_TRUE(sender().isFinished());
    EXPECT_TRUE(flagHeldDuringSend);
    EXPECT_EQ(bulkSteps(), (Strings{"prepareBulk(3,0)", "prepareBulk(3,127)", "prepareBulk(4,5)",
                                    "sendNextBulk", "allReceivedBulkProcess", "abortBulk"}));
    EXPECT_TRUE(sender().isQueueEmpty());
    EXPECT_FALSE(sender().isRunningTransfer());
    EXPECT_EQ(object().read(216, 3, 0), 2) << "a complete transfer leaves the editor online";
    EXPECT_EQ(endings.count(), 0) << "nothing failed to be said";
    EXPECT_TRUE(object().MAPI_trySetSyncReadyFlag()) << "the end gives the flag back";
}

// A failed end says why: the error the companion reported meanwhile, or (none
// reported) that the transfer broke off.
TEST_F(SynchronousBulkSenderTest, AnUnsuccessfulEndSaysWhy) {
    struct Case {
        const char* name;
        std::optional<Bulk::Error> reported;
        Transfer::Reason reason;
    };
    Case const cases[] = {{"time-out", Bulk::kErrorTimeOut, Transfer::Reason::NoAnswer},
                          {"write failed", Bulk::kErrorAborted, Transfer::Reason::BrokenOff},
                          {"nothing reported", std::nullopt, Transfer::Reason::BrokenOff}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        object().setOnline(true);
        CSynchronousBulkSender own(&object());
        own.addRequest(VoiceBank::Bank(0), 1);
        SignalRecord<Transfer::Ending> said(object().companion(), &VornQObject_tollan::transferEnded);
        object().setOnSend([&] {
            if (c.reported) emit object().companion()->bulkError(*c.reported);
            own.bulkEnded(false);
        });
        own.start();
        EXPECT_TRUE(own.isFinished());
        EXPECT_EQ(object().read(216, 3, 0), 0);
        // Ended on the sender's thread: said through the user-interface thread's events.
        ASSERT_TRUE(waitUntil([&] { return said.count() > 0; }));
        ASSERT_EQ(said.count(), 1);
        EXPECT_EQ(std::get<0>(said.at(0)),
                  Transfer::Ending(Transfer::Kind::BulkTransfer, Transfer::Outcome::Failed, c.reason));
        EXPECT_TRUE(object().isSyncReady());
    }
}

TEST_F(SynchronousBulkSenderTest, AnUnsuccessfulEndSetsTheEditorOffline) {
    object().setOnline(true);
    CSynchronousBulkSender own(&object());
    own.addRequest(VoiceBank::Bank(0), 1);
    object().setOnSend([&] { own.bulkEnded(false); });
    own.start();
    EXPECT_TRUE(own.isFinished());
    EXPECT_EQ(object().read(216, 3, 0), 0);
    EXPECT_TRUE(object().isSyncReady());
}

TEST_F(SynchronousBulkSenderTest, OfflineStartReturnsAtOnceWithAnEmptyQueue) {
    CSynchronousBulkSender own(&object());
    own.addRequest(VoiceBank::Bank(1), 2);
    own.addRequest(VoiceBank::Bank(1), 3);
    own.start();
    EXPECT_TRUE(own.isQueueEmpty());
    EXPECT_FALSE(own.isRunning()) << "no thread was started";
    EXPECT_EQ(bulkSteps(), Strings{});

    // Through the object's entry point as well.
    sender().addRequest(VoiceBank::Bank(2), 9);
    object().MAPI_synchronousBulkSendStart();
    EXPECT_TRUE(sender().isQueueEmpty());
    EXPECT_EQ(bulkSteps(), Strings{});
}

TEST_F(SynchronousBulkSenderTest, AnEndWithoutAStartedTransferChangesNothing) {
    object().setOnline(true);
    CSynchronousBulkSender own(&object());
    own.addRequest(VoiceBank::Bank(0), 4);
    own.bulkEnded(false);
    EXPECT_EQ(object().read(216, 3, 0), 2);
    EXPECT_FALSE(own.isFinished());
    EXPECT_EQ(own.queued().size(), 1);
    EXPECT_EQ(bulkSteps(), Strings{});
    // The flag another holder has stays taken.
    ASSERT_TRUE(object().MAPI_trySetSyncReadyFlag());
    own.bulkEnded(true);
    EXPECT_FALSE(object().isSyncReady());
}

// The thread waits for the flag; meanwhile the editor went offline: the
// requests are dropped, the pages' wait ends, and the flag is free again.
TEST_F(SynchronousBulkSenderTest, ThreadFindingTheEditorOfflineDropsTheRequestsAndFreesTheFlag) {
    Vorn_Timing::setTimeScale(0.05);
    object().setOnline(true);
    CSynchronousBulkSender own(&object());
    own.addRequest(VoiceBank::Bank(5), 6);
    own.addRequest(VoiceBank::Bank(5), 7);
    SignalRecord<bool> waits(object().companion(), &VornQObject_tollan::waitBulk);
    ASSERT_TRUE(object().MAPI_trySetSyncReadyFlag());
    QTimer::singleShot(20, [&] {
        object().setOnline(false);
        object().MAPI_resetSyncReadyFlag();
    });
    own.start();
    EXPECT_TRUE(own.isFinished()) << "the caller is released";
    ASSERT_TRUE(own.wait(test_deadline::kMustComeMs));
    EXPECT_TRUE(own.isQueueEmpty());
    EXPECT_EQ(bulkSteps(), Strings{});
    ASSERT_EQ(waits.count(), 1);
    EXPECT_FALSE(std::get<0>(waits.at(0)));
    EXPECT_TRUE(object().MAPI_trySetSyncReadyFlag()) << "a later synchronisation can take the flag";
}

// A silent instrument: the wait gives up after the scaled limit with bulk error 1,
// which ends the transfer, sets the editor offline and frees the flag.
TEST_F(SynchronousBulkSenderTest, SilentInstrumentEndsTheWaitWithBulkErrorOne) {
    Vorn_Timing::setTimeScale(0.001);
    object().setOnline(true);
    SignalRecord<Bulk::Error> errors(object().companion(), &VornQObject_tollan::bulkError);
    SignalRecord<Transfer::Ending> endings(object().companion(), &VornQObject_tollan::transferEnded);
    sender().addRequest(VoiceBank::Bank(0), 0);
    object().MAPI_synchronousBulkSendStart();
    EXPECT_TRUE(sender().isFinished());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(std::get<0>(errors.at(0)), Bulk::kErrorTimeOut);
    ASSERT_EQ(endings.count(), 1);
    EXPECT_EQ(std::get<0>(endings.at(0)),
              Transfer::Ending(Transfer::Kind::BulkTransfer, Transfer::Outcome::Failed, Transfer::Reason::NoAnswer));
    EXPECT_EQ(object().read(216, 3, 0), 0);
    EXPECT_FALSE(sender().isRunningTransfer());
    EXPECT_TRUE(object().isSyncReady());
    Strings const steps = bulkSteps();
    EXPECT_NE(std::find(steps.begin(), steps.end(), "abortBulk"), steps.end());
}

TEST_F(SynchronousBulkSenderTest, ATransferThatCannotStartEndsUnsuccessfully) {
    object().setOnline(true);
    object().setSendResult(E_FAIL);
    CSynchronousBulkSender own(&object());
    own.addRequest(VoiceBank::Bank(0), 2);
    own.start();
    EXPECT_TRUE(own.isFinished());
    EXPECT_EQ(object().read(216, 3, 0), 0);
    EXPECT_TRUE(object().isSyncReady());
}

// Transfers that end on the sender's thread without a later end report: a voice
// that cannot be prepared fails the whole transfer before anything is sent, and
// every such end reaches the pages through the companion's end report.
struct SenderEndCase {
    const char* name;
    int failingVoice;  // -1: every voice prepares
    HRESULT sendResult;
    bool sent;
    bool complete;
};

class SynchronousBulkSenderEndTest : public SynchronousBulkSenderTest,
                                     public ::testing::WithParamInterface<SenderEndCase> {};

TEST_P(SynchronousBulkSenderEndTest, EndsWithItsResultAndEndsThePagesWait) {
    const SenderEndCase& c = GetParam();
    object().setOnline(true);
    object().setFailingPrepare(c.failingVoice);
    object().setSendResult(c.sendResult);
    SignalRecord<bool> ends(object().companion(), &VornQObject_tollan::bulkEnd);
    CSynchronousBulkSender own(&object());
    for (int voice : {10, 11, 12})
        own.addRequest(VoiceBank::Bank(3), voice);
    own.start();
    EXPECT_TRUE(own.isFinished());
    ASSERT_TRUE(own.wait(test_deadline::kMustComeMs));
    Strings const steps = bulkSteps();
    EXPECT_EQ(std::find(steps.begin(), steps.end(), "sendNextBulk") != steps.end(), c.sent);
    EXPECT_EQ(std::count_if(steps.begin(), steps.end(),
                            [](const std::string& step) { return step.rfind("prepareBulk", 0) == 0; }),
              3);
    EXPECT_EQ(object().read(216, 3, 0), c.complete ? 2 : 0);
    EXPECT_TRUE(object().isSyncReady());
    EXPECT_FALSE(own.isRunningTransfer());
    ASSERT_TRUE(companion_test::waitUntil([&] { return ends.count() > 0; }));
    EXPECT_EQ(ends.count(), 1);
    EXPECT_EQ(std::get<0>(ends.at(0)), c.complete);
}

INSTANTIATE_TEST_SUITE_P(Endings, SynchronousBulkSenderEndTest,
                         ::testing::Values(SenderEndCase{"FirstVoiceUnprepared", 10, S_OK, false, false},
                                           SenderEndCase{"MiddleVoiceUnprepared", 11, S_OK, false, false},
                                           SenderEndCase{"LastVoiceUnprepared", 12, 1, false, false},
                                           SenderEndCase{"SendFails", -1, E_FAIL, true, false},
                                           SenderEndCase{"OverAtOnce", -1, 1, true, true}),
                         [](const ::testing::TestParamInfo<SenderEndCase>& info) {
                             return std::string(info.param.name);
                         });

// A request made on the user-interface thread while a synchronisation holds the
// flag waits with the event loop running, so the synchronisation can end.
TEST_F(SynchronousBulkSenderTest, RequestWaitsForTheFlagWithTheEventLoopRunning) {
    Vorn_Timing::setTimeScale(0.05);
    CSynchronousBulkSender own(&object());
    ASSERT_TRUE(object().MAPI_trySetSyncReadyFlag());
    QTimer::singleShot(20, [&] { object().MAPI_resetSyncReadyFlag(); });
    own.addRequest(VoiceBank::Bank(2), 3);
    EXPECT_EQ(own.queued().size(), 1);
    EXPECT_TRUE(object().isSyncReady());
}

} // namespace
