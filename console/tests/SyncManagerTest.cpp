// The synchronisation managers against a recording object: which features run in
// which order and direction, the combined progress, the single end of each run,
// and the parameter sender's conversation with the instrument.
#include "SyncManagerTestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

namespace {

using companion_test::SignalRecord;
using companion_test::waitUntil;
using sync_manager_test::Bytes;
using sync_manager_test::SyncManagerSuite;
using sync_manager_test::syncChangeRequest;
using sync_manager_test::syncParameterRequest;
using Address = VornEditorMidi::Address;

// The mode is asked for and set at the first address. An answer is taken from either address, as
// the test of the mode answers shows.
constexpr Address kSyncTestMode{0x0A, 0x00, 0x01};
constexpr Address kSyncTestModeReply{0x70, 0x06, 0x00};

// The manager's ends and progress in the order they came.
class SyncEventLog {
public:
    // The context object is the receiver of the three connections, so they end with the log and
    // the manager may live longer. A signal emitted on another thread is queued to the thread that
    // made the log, so the list is changed on that thread alone.
    explicit SyncEventLog(CSyncManager* manager) {
        QObject::connect(manager, &CSyncManager::syncProgress, &m_context,
                         [this](int p) { m_events << QStringLiteral("progress %1").arg(p); });
        QObject::connect(manager, &CSyncManager::syncAbort, &m_context,
                         [this](int p) { m_events << QStringLiteral("abort %1").arg(p); });
        QObject::connect(manager, &CSyncManager::syncError, &m_context,
                         [this](Bulk::Error e) { m_events << QStringLiteral("error %1").arg(int(e)); });
    }
    QStringList events() const { return m_events; }
    QString last() const { return m_events.isEmpty() ? QString() : m_events.last(); }
    // Counts by the start of the text, so "error" covers "error 1" and "error 2" alike.
    int count(const QString& prefix) const {
        int n = 0;
        for (const QString& e : m_events)
            if (e.startsWith(prefix)) ++n;
        return n;
    }

private:
    QObject m_context;
    QStringList m_events;
};

// As plain numbers: Qt's own comparison of two empty lists trips the sanitizer.
std::vector<int> syncFeatures(const QList<CSyncManager::SyncFeature>& queue) {
    return std::vector<int>(queue.begin(), queue.end());
}

class SyncManagerTest : public SyncManagerSuite {};

// Follows one run from start to end. The weights are 1 each for features 0, 1 and 2, and 3 each
// for 4 and 3, together 9. One feature done gives 1 of 9, shown as 11; three give 33. With feature
// 4 also done and the last one at half, 6 + 1.5 = 7.5 of 9 gives 83.
TEST_F(SyncManagerTest, AutoSyncWithGlobalGroupRunsItsFeaturesInOrderAndEndsOnline) {
    autoSync->groups[CSyncManager::kGroupGlobal].enable = 1;
    SyncEventLog log(autoSync.get());
    SignalRecord<CSyncManager::SyncFeature, VornEditorMidi::SyncDirection> next(autoSync.get(),
                                                                                 &CSyncManager::syncNext);

    // Start takes the sync-ready flag and waits for the machine version; the queue and the first
    // request come with that answer.
    ASSERT_TRUE(autoSync->start());
    EXPECT_EQ(autoSync->state(), CAutoSyncManager::kStateWaitVersion);
    EXPECT_FALSE(object().isSyncReady());
    EXPECT_TRUE(object().written().empty()) << "nothing goes out before the identity is known";

    emit identity->emitMachineVersion(0);
    EXPECT_EQ(autoSync->state(), CAutoSyncManager::kStateSyncing);
    EXPECT_EQ(autoSync->totalWeight(), 9);
    EXPECT_EQ(autoSync->currentFeature(), 0);
    // The running feature 0 has already left the queue. The global parameters (4) come before the
    // global bulk (3), so the numbers are not the running order.
    EXPECT_EQ(syncFeatures(autoSync->queue()), (std::vector<int>{1, 2, 4, 3}));
    EXPECT_EQ(object().callsStartingWith("flushUndoBuffers").size(), 1u);
    ASSERT_FALSE(object().written().empty());
    EXPECT_EQ(object().written().back(), syncParameterRequest(kSyncTestMode));

    // Value 5 is multi mode. The answer completes the mode feature, and the first setup request
    // goes out within the same call.
    answer(kSyncTestMode, 5);
    EXPECT_EQ(log.last(), "progress 11");
    EXPECT_EQ(autoSync->currentFeature(), 1);
    EXPECT_EQ(object().written().back(), syncParameterRequest({0x70, 0x02, 0x00}));

    answerList(autoSync->paramSender());
    EXPECT_EQ(log.last(), "progress 22");
    EXPECT_EQ(autoSync->currentFeature(), 2);
    EXPECT_EQ(object().callsStartingWith("prepareBulk"), std::vector<std::string>{"prepareBulk(1)"});
    EXPECT_EQ(object().countCalls("requestNextBulk"), 1);

    // Bulk features advance on the companion's progress: 100 ends the feature and starts the next
    // one, which here is a parameter list again.
    companion->emitBulkProgress(100);
    EXPECT_EQ(autoSync->currentFeature(), 4);
    EXPECT_EQ(log.last(), "progress 33");
    // Multi mode: the multi's global parameters, 19 in all.
    EXPECT_EQ(autoSync->paramSender()->listSize(), 19);
    answerList(autoSync->paramSender());
    EXPECT_EQ(autoSync->currentFeature(), 3);
    EXPECT_EQ(object().callsStartingWith("prepareBulk"),
              (std::vector<std::string>{"prepareBulk(1)", "prepareBulk(3)"}));

    // The mode, setup and global parameter features have run by now too, but syncNext was emitted
    // for the two bulk features alone.
    ASSERT_EQ(next.count(), 2);
    EXPECT_EQ(next.at(0), std::make_tuple(CSyncManager::kFeatureSystemBulk, VornEditorMidi::kSyncFromInstrument));
    EXPECT_EQ(next.at(1), std::make_tuple(CSyncManager::kFeatureGlobalBulk, VornEditorMidi::kSyncFromInstrument));

    companion->emitBulkProgress(50);
    EXPECT_EQ(log.last(), "progress 83");
    EXPECT_EQ(log.count("abort"), 0);
    companion->emitBulkProgress(100);

    // Progress stops at 99 even when the whole weight is done. The 100 comes with the abort
    // signal, which also marks a successful end, so a listener must look at its number.
    QStringList const events = log.events();
    ASSERT_GE(events.size(), 2);
    EXPECT_EQ(events.at(events.size() - 2), "progress 99");
    EXPECT_EQ(events.last(), "abort 100");
    EXPECT_EQ(log.count("abort"), 1);
    EXPECT_EQ(log.count("error"), 0);
    EXPECT_TRUE(object().isSyncReady());
    EXPECT_EQ(autoSync->state(), CAutoSyncManager::kStateFinished);
    // A successful automatic run writes 2 to the on-line state; the tests of failed and cancelled
    // runs check that they do not leave it there.
    EXPECT_EQ(object().read(CSyncManager::kBlockEditorState, CSyncManager::kStateOnline, 0), 2);
    EXPECT_GE(object().countCalls("sendCompareAuditionRequest"), 2);
    EXPECT_TRUE(object().midiReceive()->parameterSendTime().isValid());
    EXPECT_FALSE(autoSync->isRunning());
}

// The weights add up by group: 6 for global, 6 for current, 20 for features 8 and 10 together, 18
// for 9 and 11, and 10 for 12, which makes 60. Groups 3 to 7 stand for features 8 to 12 in that
// order.
TEST_F(SyncManagerTest, DataSyncQueuesTheEnabledGroupsWithTheirWeights) {
    struct Case {
        const char* name;
        std::vector<int> groups;
        int weight;
        int first;
        std::vector<int> rest;
    };
    using F = CSyncManager;
    const Case cases[] = {
        {"every group", {0, 1, 3, 4, 5, 6, 7}, 60, F::kFeatureGlobalParams,
         {F::kFeatureGlobalBulk, F::kFeatureCurrentParams, F::kFeatureCurrentBulk, F::kFeature8, F::kFeature9,
          F::kFeature10, F::kFeature11, F::kFeature12}},
        {"global", {0}, 6, F::kFeatureGlobalParams, {F::kFeatureGlobalBulk}},
        {"banks 9 and 11", {4, 6}, 18, F::kFeature9, {F::kFeature11}},
        // The voices group belongs to the automatic synchronisation only.
        {"voices and bank 12", {2, 7}, 10, F::kFeature12, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh manager for each case, so no enabled group carries over to the next.
        CDataSyncManager manager(&object());
        for (int group : c.groups) manager.groups[std::size_t(group)].enable = 1;
        ASSERT_TRUE(manager.start());
        EXPECT_EQ(manager.totalWeight(), c.weight);
        EXPECT_EQ(manager.currentFeature(), c.first);
        EXPECT_EQ(syncFeatures(manager.queue()), c.rest);
        // Ends the run to give the sync-ready flag back; while it is taken, the next case's start
        // would be refused.
        manager.cancelRemaining();
        manager.finishSync(false);
        EXPECT_TRUE(object().isSyncReady());
    }
}

// The version is judged before any work begins: the undo buffers are not flushed, nothing is
// prepared and no request is written. The one abortBulk belongs to ending the run, which also
// frees the flag.
TEST_F(SyncManagerTest, MachineVersionOneEndsTheStartWithErrorFourAndRunsNoFeature) {
    autoSync->groups[CSyncManager::kGroupGlobal].enable = 1;
    SyncEventLog log(autoSync.get());
    ASSERT_TRUE(autoSync->start());
    emit identity->emitMachineVersion(1);

    EXPECT_EQ(log.events(), QStringList{"error 4"});
    EXPECT_TRUE(object().written().empty());
    EXPECT_TRUE(object().callsStartingWith("prepareBulk").empty());
    EXPECT_TRUE(object().callsStartingWith("flushUndoBuffers").empty());
    EXPECT_EQ(object().countCalls("abortBulk"), 1);
    EXPECT_TRUE(object().isSyncReady());
    EXPECT_NE(object().read(CSyncManager::kBlockEditorState, CSyncManager::kStateOnline, 0), 2);
}

// In multi mode feature six has an empty address list. Its progress still goes through the
// companion, 0 and then 100, so the run advances the same way as after real traffic.
TEST_F(SyncManagerTest, FeatureSixInMultiModeCompletesAtOnceWithoutTraffic) {
    dataSync->groups[CSyncManager::kGroupCurrent].enable = 1;
    SignalRecord<int> bulkProgress(companion.get(), &VornQObject_tollan::bulkProgress);
    SyncEventLog log(dataSync.get());

    ASSERT_TRUE(dataSync->start());
    // Both signals have come by the time start returns, so the run has already moved on to the
    // next feature.
    ASSERT_EQ(bulkProgress.count(), 2);
    EXPECT_EQ(std::get<0>(bulkProgress.at(0)), 0);
    EXPECT_EQ(std::get<0>(bulkProgress.at(1)), 100);
    EXPECT_TRUE(object().written().empty());
    // Weight 1 of 6 done; the multi is fetched next.
    EXPECT_EQ(log.events(), QStringList{"progress 16"});
    EXPECT_EQ(dataSync->currentFeature(), CSyncManager::kFeatureCurrentBulk);
    EXPECT_EQ(object().callsStartingWith("prepareBulk"), std::vector<std::string>{"prepareBulk(0)"});
}

// Direction 0 sends to the instrument. The addresses being sent are ignored by the dispatcher
// while the run lasts, so the instrument's echoes are not taken as edits, and they must be given
// back when the run ends.
TEST_F(SyncManagerTest, FeatureSixInVoiceModeSendsTheCurrentVoiceAndIgnoresItsEchoes) {
    setMode(0);
    object().write(CSyncManager::kBlockMultiPart, CSyncManager::kMultiPartVoice, 0, 7);
    // The writes above may have produced traffic of their own; clearing it leaves the log to the
    // run.
    object().resetRecords();
    dataSync->groups[CSyncManager::kGroupCurrent].enable = 1;
    dataSync->groups[CSyncManager::kGroupCurrent].direction = 0;
    CMidiReceive* dispatcher = object().midiReceive();
    ASSERT_NE(dispatcher, nullptr);

    ASSERT_TRUE(dataSync->start());
    EXPECT_TRUE(dispatcher->isIgnoredAddress({0x65, 0x00, 0x00}));
    EXPECT_TRUE(dispatcher->isIgnoredAddress({0x65, 0x00, 0x02}));
    // The first two the model sends itself; the voice number waits for its answer.
    EXPECT_EQ(dataSync->paramSender()->awaited(), (Address{0x65, 0x00, 0x02}));
    ASSERT_FALSE(object().written().empty());
    EXPECT_EQ(object().written().back(), syncChangeRequest({0x65, 0x00, 0x02}, 7));

    // The instrument's answer with the voice number is what completes the list. The current bulk
    // then goes out with sendNextBulk and type 4, the voice, where multi mode uses type 0.
    answer({0x65, 0x00, 0x02}, 7);
    EXPECT_EQ(dataSync->currentFeature(), CSyncManager::kFeatureCurrentBulk);
    EXPECT_EQ(object().countCalls("sendNextBulk"), 1);
    EXPECT_EQ(object().callsStartingWith("prepareBulk"), std::vector<std::string>{"prepareBulk(4)"});

    dataSync->cancelRemaining();
    dataSync->finishSync(false);
    // Still ignored after the end, these addresses would hide the user's later changes on the
    // instrument from the editor.
    EXPECT_FALSE(dispatcher->isIgnoredAddress({0x65, 0x00, 0x00}));
    EXPECT_FALSE(dispatcher->isIgnoredAddress({0x65, 0x00, 0x02}));
}

// Value 0 (voice) and 5 (multi) are accepted from both addresses. Another value, such as 2, does
// not end the feature: the editor's own mode is sent as a change and the manager goes on waiting,
// with its progress still at 0.
TEST_F(SyncManagerTest, ModeAnswersOtherThanVoiceOrMultiSetTheModeAgainAndWait) {
    struct Case {
        Address address;
        int value;
        bool advances;
    };
    const Case cases[] = {
        {kSyncTestMode, 0, true},      {kSyncTestMode, 5, true},      {kSyncTestMode, 2, false},
        {kSyncTestModeReply, 2, false}, {kSyncTestModeReply, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << int(c.address.high) << " value " << c.value);
        CAutoSyncManager manager(&object());
        // A device number other than the default shows that it reaches the bytes of both the
        // request and the change.
        manager.deviceNumber = 3;
        object().setIdentity(identity.get());
        ASSERT_TRUE(manager.start());
        manager.recieveMachineVer(0);
        ASSERT_EQ(object().written().back(), syncParameterRequest(kSyncTestMode, 3));

        answer(c.address, c.value);
        if (c.advances) {
            EXPECT_EQ(manager.currentFeature(), CSyncManager::kFeatureSetup);
        } else {
            EXPECT_EQ(manager.currentFeature(), CSyncManager::kFeatureMode);
            EXPECT_EQ(manager.progress(), 0);
            // The editor is in multi mode (5).
            EXPECT_EQ(object().written().back(), syncChangeRequest(kSyncTestMode, 5, 3));
            // And waits: the next good answer moves on.
            answer(kSyncTestModeReply, 5);
            EXPECT_EQ(manager.currentFeature(), CSyncManager::kFeatureSetup);
        }
        // The manager is destroyed at the end of the pass, so its run is ended first and the flag
        // is free for the next case.
        manager.cancelRemaining();
        manager.finishSync(false);
        object().resetRecords();
    }
}

// Both addresses belong to the setup list, which comes after the mode. The sender takes an answer
// for the one address it waits for; an early one neither advances the run nor causes a further
// request.
TEST_F(SyncManagerTest, AnswersForOtherAddressesAreNotTaken) {
    ASSERT_TRUE(autoSync->start());
    emit identity->emitMachineVersion(0);
    answer({0x70, 0x02, 0x00}, 0);
    answer({0x00, 0x00, 0x27}, 0);
    EXPECT_EQ(autoSync->currentFeature(), CSyncManager::kFeatureMode);
    EXPECT_EQ(object().writtenCount(), 1u);
}

// The mode has no group of its own and follows the direction of the current group. Sent to the
// instrument, it goes out as a change carrying 5, not as a request.
TEST_F(SyncManagerTest, TheModeIsSentWhenTheCurrentGroupGoesToTheInstrument) {
    autoSync->groups[CSyncManager::kGroupCurrent].enable = 1;
    autoSync->groups[CSyncManager::kGroupCurrent].direction = 0;
    ASSERT_TRUE(autoSync->start());
    emit identity->emitMachineVersion(0);
    ASSERT_EQ(object().writtenCount(), 1u);
    EXPECT_EQ(object().written().back(), syncChangeRequest(kSyncTestMode, 5));
    EXPECT_EQ(autoSync->featureDirection(CSyncManager::kFeatureMode), VornEditorMidi::kSyncToInstrument);
}

// The direction shown in the caption and the one used for the transfer must agree, so the group's
// direction, the syncNext signal and the bulk step are checked together. Unset and 1 both fetch; 0
// sends.
TEST_F(SyncManagerTest, AnUnsetDirectionFetchesForTransferAndCaption) {
    struct Case {
        int written; // -1: never written
        VornEditorMidi::SyncDirection expected;
        const char* step;
    };
    const Case cases[] = {{-1, VornEditorMidi::kSyncFromInstrument, "requestNextBulk"},
                          {1, VornEditorMidi::kSyncFromInstrument, "requestNextBulk"},
                          {0, VornEditorMidi::kSyncToInstrument, "sendNextBulk"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        CDataSyncManager manager(&object());
        manager.groups[CSyncManager::kGroupFeature8].enable = 1;
        // For -1 the direction is left as the constructor made it, which is the case the test is
        // about.
        if (c.written >= 0) manager.groups[CSyncManager::kGroupFeature8].direction = c.written;
        EXPECT_EQ(manager.groupDirection(CSyncManager::kGroupFeature8), c.expected);
        SignalRecord<CSyncManager::SyncFeature, VornEditorMidi::SyncDirection> next(&manager,
                                                                                     &CSyncManager::syncNext);
        ASSERT_TRUE(manager.start());
        ASSERT_EQ(next.count(), 1);
        EXPECT_EQ(next.at(0), std::make_tuple(CSyncManager::kFeature8, c.expected));
        EXPECT_EQ(object().countCalls(c.step), 1);
        manager.cancelRemaining();
        manager.finishSync(false);
        // Clears the log, so that the count of bulk steps in the next case starts from zero.
        object().resetRecords();
    }
}

// Both failures come while the manager waits for the version, so no request has been written yet.
// The same manager is started again for the second case, which works because the first failure
// freed the flag.
TEST_F(SyncManagerTest, IdentityFailuresEndTheWaitWithTheirError) {
    struct Case {
        const char* name;
        std::function<void(CIdentityRequest*)> report;
        const char* expected;
    };
    const Case cases[] = {
        {"silence", [](CIdentityRequest* id) { emit id->emitTimeOutErr(Bulk::kErrorTimeOut); }, "error 1"},
        {"another instrument", [](CIdentityRequest* id) { emit id->emitIncorrectHardware(); }, "error 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew in each pass: the previous log has disconnected itself, and this one holds the
        // events of its own case.
        SyncEventLog log(autoSync.get());
        ASSERT_TRUE(autoSync->start());
        c.report(identity.get());
        EXPECT_EQ(log.events(), QStringList{QString::fromLatin1(c.expected)});
        EXPECT_TRUE(object().isSyncReady());
        EXPECT_TRUE(object().written().empty());
    }
}

// A manager without a run must stay silent, since a late error would otherwise reach the listeners
// as the end of something that did not take place. No bulk is aborted either, as the empty call
// log shows.
TEST_F(SyncManagerTest, AnErrorWhileTheFlagIsFreeEmitsNothing) {
    SyncEventLog log(autoSync.get());
    autoSync->errorOccured(Bulk::kErrorTimeOut);
    dataSync->errorOccured(Bulk::kErrorCheckSum);
    autoSync->receiveIncorrectHardware();
    EXPECT_TRUE(log.events().isEmpty());
    EXPECT_TRUE(object().calls().empty());
    EXPECT_TRUE(object().isSyncReady());
}

// The flag alone does not tell a manager that the run is its own. Freeing it on a stray error
// would let a second transfer start beside the one that holds it.
TEST_F(SyncManagerTest, AnErrorWhileAnotherTransferHoldsTheFlagLeavesItTaken) {
    // The qualified name calls the base class's method directly, without virtual dispatch, and
    // takes the flag as another transfer would.
    ASSERT_TRUE(object().VornIMemAPI_tollan::MAPI_trySetSyncReadyFlag());
    SyncEventLog log(autoSync.get());
    EXPECT_FALSE(autoSync->start());
    autoSync->errorOccured(Bulk::kErrorTimeOut);
    EXPECT_TRUE(log.events().isEmpty());
    EXPECT_FALSE(object().isSyncReady());
    EXPECT_EQ(object().countCalls("abortBulk"), 0);
}

// A refused start returns false and also emits its error, so a listener learns the reason. The
// flag must be free afterwards, or later starts would be refused as well.
TEST_F(SyncManagerTest, StartRefusalsReportTheirErrorAndFreeTheFlag) {
    struct Case {
        const char* name;
        bool port;
        bool identityThere;
        int error;
    };
    const Case cases[] = {{"no editor port", false, true, 5}, {"no identity request", true, false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        object().setPortConnection(c.port);
        object().setIdentity(c.identityThere ? identity.get() : nullptr);
        SyncEventLog log(autoSync.get());
        EXPECT_FALSE(autoSync->start());
        EXPECT_EQ(log.events(), QStringList{QStringLiteral("error %1").arg(c.error)});
        EXPECT_TRUE(object().isSyncReady());
        EXPECT_FALSE(identity->isActiveSensePhase());
    }
    // The data synchronisation needs the port too. A group is enabled here so that the refusal is
    // error 5 and not the silent one for nothing chosen.
    object().setPortConnection(false);
    SyncEventLog log(dataSync.get());
    dataSync->groups[CSyncManager::kGroupGlobal].enable = 1;
    EXPECT_FALSE(dataSync->start());
    EXPECT_EQ(log.events(), QStringList{"error 5"});
    EXPECT_TRUE(object().isSyncReady());
}

// Unlike a missing port, an empty choice emits no signal from the manager; the return value tells
// the caller, and the companion gets an ending for it.
TEST_F(SyncManagerTest, DataSyncWithNothingEnabledGivesTheFlagBack) {
    SyncEventLog log(dataSync.get());
    EXPECT_FALSE(dataSync->start());
    EXPECT_TRUE(object().isSyncReady());
    EXPECT_TRUE(log.events().isEmpty());
}

// The error is the run's single end: no abort signal follows it, and progress that the companion
// reports later is not passed on.
TEST_F(SyncManagerTest, ABulkErrorEndsTheRunOnceWithTheError) {
    dataSync->groups[CSyncManager::kGroupFeature9].enable = 1;
    SyncEventLog log(dataSync.get());
    ASSERT_TRUE(dataSync->start());
    companion->emitBulkError(Bulk::kErrorCheckSum);
    EXPECT_EQ(log.events(), QStringList{"error 2"});
    EXPECT_TRUE(object().isSyncReady());
    EXPECT_GE(object().countCalls("abortBulk"), 1);
    // Nothing of the ended run reaches the next one.
    companion->emitBulkProgress(100);
    EXPECT_EQ(log.events(), QStringList{"error 2"});
}

// The setup list is asked one address at a time: 70 02 00, then 00 00 27, then 00 00 01. The
// second answer is held back to make the sender repeat its request.
TEST_F(SyncManagerTest, ALostAnswerIsAskedForAgainAndTheListGoesOnWithoutWaitingForTheTimeOut) {
    SyncEventLog log(autoSync.get());
    ASSERT_TRUE(autoSync->start());
    emit identity->emitMachineVersion(0);
    answer(kSyncTestMode, 5);
    CSyncParamSender* sender = autoSync->paramSender();
    ASSERT_EQ(sender->awaited(), (Address{0x70, 0x02, 0x00}));
    answer({0x70, 0x02, 0x00}, 0);
    Bytes const lost = syncParameterRequest({0x00, 0x00, 0x27});
    ASSERT_EQ(object().written().back(), lost);

    // The answer never comes: the resend timer asks again, the same bytes.
    EXPECT_TRUE(sender->resendAwaited());
    std::vector<Bytes> written = object().written();
    EXPECT_EQ(std::count(written.begin(), written.end(), lost), 2);
    EXPECT_EQ(sender->resendCount(), 1);

    answer({0x00, 0x00, 0x27}, 0);
    EXPECT_EQ(object().written().back(), syncParameterRequest({0x00, 0x00, 0x01}));
    EXPECT_EQ(sender->resendCount(), 0) << "each request has its own resends";
    // A second answer to the resent request is no answer to the next one.
    answer({0x00, 0x00, 0x27}, 0);
    // The sender compares the address with the one it awaits now, so the duplicate for 00 00 27
    // leaves 00 00 01 waiting and adds no error.
    EXPECT_EQ(sender->awaited(), (Address{0x00, 0x00, 0x01}));
    EXPECT_EQ(log.count("error"), 0);
}

// The request is written once and then repeated at most kMaxResends times. A further call returns
// false and writes nothing, and it does not end the run by itself; that is left to the time-out.
TEST_F(SyncManagerTest, ResendsAreBoundedAndTheTimeOutThenEndsTheRunWithItsError) {
    SyncEventLog log(autoSync.get());
    ASSERT_TRUE(autoSync->start());
    emit identity->emitMachineVersion(0);
    answer(kSyncTestMode, 5);
    CSyncParamSender* sender = autoSync->paramSender();
    Bytes const lost = syncParameterRequest(sender->awaited());
    for (int i = 0; i < CSyncParamSender::kMaxResends; ++i) EXPECT_TRUE(sender->resendAwaited()) << i;
    EXPECT_FALSE(sender->resendAwaited());
    std::vector<Bytes> written = object().written();
    EXPECT_EQ(std::count(written.begin(), written.end(), lost), 1 + CSyncParamSender::kMaxResends);

    // The companion's bulk time-out, armed by the first request, ends the run.
    companion->bulkTimeOut();
    EXPECT_EQ(log.count("error"), 1);
    EXPECT_EQ(log.last(), "error 1");
    EXPECT_FALSE(autoSync->isRunning());
    EXPECT_TRUE(object().isSyncReady());
    // Measured after the end, so that a late resend would show as a growing number of messages.
    std::size_t const after = object().written().size();
    EXPECT_FALSE(sender->resendAwaited()) << "an ended run asks nothing";
    EXPECT_EQ(object().written().size(), after);
}

// At a scale of 0.01 the timer fires soon enough for a test. The scale goes back to 1.0 before the
// answer, so the request that follows it is timed at the usual length.
TEST_F(SyncManagerTest, TheResendTimerAsksAgainByItself) {
    Vorn_Timing::setTimeScale(0.01);
    ASSERT_TRUE(autoSync->start());
    emit identity->emitMachineVersion(0);
    Bytes const lost = syncParameterRequest(kSyncTestMode);
    // Takes a new copy of the written messages at each call, as the number grows while waitUntil
    // polls.
    auto sentTimes = [&] {
        std::vector<Bytes> const written = object().written();
        return std::count(written.begin(), written.end(), lost);
    };
    bool const resent = waitUntil([&] { return sentTimes() >= 2; });
    Vorn_Timing::setTimeScale(1.0);
    EXPECT_TRUE(resent);
    // Answered: no more resends, the list goes on.
    answer(kSyncTestMode, 5);
    EXPECT_EQ(autoSync->currentFeature(), 1);
    EXPECT_EQ(autoSync->paramSender()->awaited(), (Address{0x70, 0x02, 0x00}));
    EXPECT_EQ(autoSync->paramSender()->resendCount(), 0);
}

// The receive side may report an error from its own thread. The listener's context lives on this
// thread, so the signal waits in its event queue; after the join errors is still 0, because no
// events have been processed here yet.
TEST_F(SyncManagerTest, AnErrorFromAnotherThreadArrivesOnTheUserInterfaceThread) {
    dataSync->groups[CSyncManager::kGroupFeature10].enable = 1;
    ASSERT_TRUE(dataSync->start());
    std::atomic<bool> onUi{false};
    std::atomic<int> errors{0};
    QObject context;
    QObject::connect(dataSync.get(), &CSyncManager::syncError, &context, [&](Bulk::Error e) {
        onUi = companion_test::onUiThread();
        errors = int(e);
    });
    std::thread receiver([this] { dataSync->errorOccured(Bulk::kErrorTimeOut); });
    receiver.join();
    EXPECT_EQ(errors.load(), 0) << "not delivered on the calling thread";
    ASSERT_TRUE(waitUntil([&] { return errors.load() != 0; }));
    EXPECT_EQ(errors.load(), 1);
    EXPECT_TRUE(onUi.load());
    EXPECT_TRUE(object().isSyncReady());
}

// A forced error ends the run like a reported one, with number 3, also when it is called from
// another thread.
TEST_F(SyncManagerTest, ForceErrorFromAnotherThreadAbortsWithErrorThree) {
    dataSync->groups[CSyncManager::kGroupFeature10].enable = 1;
    ASSERT_TRUE(dataSync->start());
    // Connected after the start, so the list holds what the forced error causes and nothing from
    // the beginning of the run.
    SyncEventLog log(dataSync.get());
    std::thread receiver([this] { dataSync->forceError(); });
    receiver.join();
    ASSERT_TRUE(waitUntil([&] { return !log.events().isEmpty(); }));
    EXPECT_EQ(log.events(), QStringList{"error 3"});
}

// While the manager still waits for the machine version nothing is being transferred, and the
// abort is refused. Once the version has come it succeeds and ends the run with error 3. Idle and
// missing managers give false as well.
TEST_F(SyncManagerTest, TheDispatcherAbortsOnlyARunningAutomaticSynchronisation) {
    class AbortProbe : public CMidiReceive {
    public:
        using CMidiReceive::CMidiReceive;
        // Makes the dispatcher's own abort step callable from the test.
        bool abort() { return abortRunningAutoSync(); }
    };
    AbortProbe probe(&object(), companion.get());
    SyncEventLog log(autoSync.get());

    EXPECT_FALSE(probe.abort()) << "idle";
    ASSERT_TRUE(autoSync->start());
    EXPECT_FALSE(probe.abort()) << "waiting for the machine version";
    emit identity->emitMachineVersion(0);
    EXPECT_TRUE(probe.abort());
    EXPECT_EQ(log.last(), "error 3");
    EXPECT_TRUE(object().isSyncReady());

    object().setAutoSync(nullptr);
    EXPECT_FALSE(probe.abort()) << "no manager";
}

// One of nine parts is done when the run is cancelled, so the end reports 11. A number below 100
// is how a listener tells a cancelled run from a completed one.
TEST_F(SyncManagerTest, ACancelledRunEndsBelowHundredAndLateAnswersSendNothing) {
    autoSync->groups[CSyncManager::kGroupGlobal].enable = 1;
    SyncEventLog log(autoSync.get());
    ASSERT_TRUE(autoSync->start());
    emit identity->emitMachineVersion(0);
    answer(kSyncTestMode, 5);
    Address const awaited = autoSync->paramSender()->awaited();

    autoSync->cancelRemaining();
    autoSync->finishSync(false);
    EXPECT_EQ(log.last(), "abort 11");
    EXPECT_TRUE(object().isSyncReady());
    EXPECT_EQ(autoSync->state(), CAutoSyncManager::kStateFinished);
    EXPECT_NE(object().read(CSyncManager::kBlockEditorState, CSyncManager::kStateOnline, 0), 2);

    // The address is the one the sender waited for, so without the end this answer would have
    // brought out the next request.
    std::size_t const written = object().writtenCount();
    answer(awaited, 0);
    EXPECT_EQ(object().writtenCount(), written);
    // A second end is no end.
    autoSync->finishSync(false);
    // finishSync may be called again after the end: the signal came once, and the second call
    // added none.
    EXPECT_EQ(log.count("abort"), 1);
}

// Each run's end goes to the companion as a value: done, cancelled (stopped
// before its end without an error), failed with the reason its error and the
// instrument's answers give, or not started for nothing chosen. A recall's run
// is the recall's to tell. An automatic run that did not succeed leaves the
// editor out of the on-line state: what it holds is no longer the instrument's.
TEST_F(SyncManagerTest, EveryEndGoesToTheCompanionAndOnlyASuccessLeavesTheEditorOnline) {
    std::vector<Transfer::Ending> endings;
    QObject listening;
    // Reports of a run under way come through the same signal and are left out here, so the list
    // holds one entry for each told end.
    QObject::connect(companion.get(), &VornQObject_tollan::transferEnded, &listening,
                     [&](const Transfer::Ending& ending) {
                         if (ending.outcome != Transfer::Outcome::UnderWay) endings.push_back(ending);
                     });
    auto online = [&] { return object().read(CSyncManager::kBlockEditorState, CSyncManager::kStateOnline, 0); };
    // Puts the state to 2 before a run; an unsuccessful automatic run must then bring it down to
    // 1.
    auto goOnline = [&] {
        object().write(CSyncManager::kBlockEditorState, CSyncManager::kStateOnline, 0, 2);
    };

    autoSync->groups[CSyncManager::kGroupGlobal].enable = 1;
    goOnline();
    ASSERT_TRUE(autoSync->start());
    emit identity->emitMachineVersion(0);
    autoSync->cancelRemaining();
    autoSync->finishSync(false);
    ASSERT_EQ(endings.size(), 1u);
    EXPECT_EQ(endings.back(), Transfer::cancelled(Transfer::Kind::Synchronization));
    EXPECT_EQ(online(), 1);

    goOnline();
    ASSERT_TRUE(autoSync->start());
    emit identity->emitMachineVersion(0);
    companion->emitBulkError(Bulk::kErrorCheckSum);
    ASSERT_EQ(endings.size(), 2u);
    EXPECT_EQ(endings.back(), Transfer::Ending(Transfer::Kind::Synchronization, Transfer::Outcome::Failed,
                                                Transfer::Reason::WrongChecksum));
    EXPECT_EQ(online(), 1);

    // The recall's run: ended, but not told.
    goOnline();
    // The mark holds for one run and is used up by it: the next start without it is told to the
    // companion again, which raises the count from 2 to 3.
    autoSync->markRecallRun();
    ASSERT_TRUE(autoSync->start());
    autoSync->finishSync(false);
    EXPECT_EQ(endings.size(), 2u);
    // The next run is the dialog's again.
    ASSERT_TRUE(autoSync->start());
    autoSync->finishSync(false);
    EXPECT_EQ(endings.size(), 3u);

    // No group is enabled, so no run begins, yet the companion is told, with the outcome
    // NotStarted in place of a failure.
    EXPECT_FALSE(dataSync->start());
    ASSERT_EQ(endings.size(), 4u);
    EXPECT_EQ(endings.back(), Transfer::Ending(Transfer::Kind::BulkTransfer, Transfer::Outcome::NotStarted,
                                                Transfer::Reason::NothingChosen));
    object().write(CSyncManager::kBlockEditorState, CSyncManager::kStateOnline, 0, 0);
}

// While a run goes on, the companion hears where it is (for the status bar):
// its step by the name the dialogs show and its share done, rising; nothing
// after its end; a recall's run is the recall's to show.
TEST_F(SyncManagerTest, ARunSaysItsStepAndShareWhileItGoesOn) {
    std::vector<Transfer::Ending> said;
    QObject listening;
    QObject::connect(companion.get(), &VornQObject_tollan::transferEnded, &listening,
                     [&](const Transfer::Ending& ending) { said.push_back(ending); });
    autoSync->groups[CSyncManager::kGroupGlobal].enable = 1;
    ASSERT_TRUE(autoSync->start());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(Transfer::text(said.back()), QStringLiteral("Synchronization ..."));
    emit identity->emitMachineVersion(0);
    answer(kSyncTestMode, 5);
    answerList(autoSync->paramSender());
    companion->emitBulkProgress(100);
    answerList(autoSync->paramSender());
    companion->emitBulkProgress(50);
    // Remembered before the last bulk completes; the entries up to here must be under way, and
    // exactly one, the end, may follow.
    const std::size_t underWay = said.size();
    companion->emitBulkProgress(100);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), Transfer::done(Transfer::Kind::Synchronization));

    QStringList texts;
    int lastPercent = 0;
    for (std::size_t i = 0; i < underWay; ++i) {
        const Transfer::Ending& each = said[i];
        EXPECT_EQ(each.kind, Transfer::Kind::Synchronization);
        ASSERT_EQ(each.outcome, Transfer::Outcome::UnderWay) << i;
        EXPECT_GE(each.stepPercent, lastPercent) << i;
        // 99 is the limit while the run goes on, so a full share is not shown before the end
        // itself.
        EXPECT_LE(each.stepPercent, 99);
        lastPercent = each.stepPercent;
        texts << Transfer::text(each);
    }
    // The same 83 as in the ordered run: six parts done and half of the last three, 7.5 of 9.
    EXPECT_TRUE(texts.contains(QStringLiteral("Synchronization: Global (83%)"))) << texts.join(u'|').toStdString();
    // The last step's completion is the end, with no step after it.
    EXPECT_EQ(said.size(), underWay + 1);

    said.clear();
    // Set before the start, it silences the whole run, from the first report to the end.
    autoSync->markRecallRun();
    ASSERT_TRUE(autoSync->start());
    emit identity->emitMachineVersion(0);
    answer(kSyncTestMode, 5);
    autoSync->finishSync(false);
    EXPECT_TRUE(said.empty());
}

// A version that arrives without a waiting start must not begin a synchronisation. It leaves a
// manager that has not run in the aborted state and one that has finished in the idle state, with
// no signal and no bulk prepared.
TEST_F(SyncManagerTest, MachineVersionsOutsideAStartChangeOnlyTheState) {
    SyncEventLog log(autoSync.get());
    autoSync->recieveMachineVer(0);
    EXPECT_EQ(autoSync->state(), CAutoSyncManager::kStateAborted);

    ASSERT_TRUE(autoSync->start());
    autoSync->cancelRemaining();
    autoSync->finishSync(false);
    EXPECT_EQ(autoSync->state(), CAutoSyncManager::kStateFinished);
    autoSync->recieveMachineVer(0);
    EXPECT_EQ(autoSync->state(), CAutoSyncManager::kStateIdle);
    // The run was cancelled before the version came, so no feature was done and its end reports 0.
    EXPECT_EQ(log.events(), QStringList{"abort 0"});
    EXPECT_TRUE(object().callsStartingWith("prepareBulk").empty());
}

// The data synchronisation starts its first feature within start, so a failed preparation makes
// start itself return false. The flag is free again and no bulk is requested.
TEST_F(SyncManagerTest, ABulkFeatureThatCannotStartEndsWithErrorThree) {
    object().setPrepareResult(E_FAIL);
    dataSync->groups[CSyncManager::kGroupFeature11].enable = 1;
    SyncEventLog log(dataSync.get());
    EXPECT_FALSE(dataSync->start());
    EXPECT_EQ(log.events(), QStringList{"error 3"});
    EXPECT_TRUE(object().isSyncReady());
    EXPECT_EQ(object().countCalls("requestNextBulk"), 0);
}

// The second argument is true for voice mode and false for multi mode. The current bulk is then
// type 4 or type 0, and the global bulk has type 2 added in voice mode.
TEST_F(SyncManagerTest, FeatureContentFollowsTheMode) {
    EXPECT_EQ(CSyncManager::bulkTypesOf(CSyncManager::kFeatureGlobalBulk, true), (QList<int>{2, 3}));
    EXPECT_EQ(CSyncManager::bulkTypesOf(CSyncManager::kFeatureGlobalBulk, false), (QList<int>{3}));
    EXPECT_EQ(CSyncManager::bulkTypesOf(CSyncManager::kFeatureCurrentBulk, true), (QList<int>{4}));
    EXPECT_EQ(CSyncManager::bulkTypesOf(CSyncManager::kFeatureCurrentBulk, false), (QList<int>{0}));
    EXPECT_EQ(CSyncManager::bulkTypesOf(CSyncManager::kFeatureVoices, false), (QList<int>{5, 6, 7, 8, 9}));
    EXPECT_EQ(CSyncManager::bulkTypesOf(CSyncManager::kFeature11, false), (QList<int>{8}));
    QList<Address> const voice = CSyncManager::addressesOf(CSyncManager::kFeatureGlobalParams, true);
    QList<Address> const multi = CSyncManager::addressesOf(CSyncManager::kFeatureGlobalParams, false);
    ASSERT_EQ(voice.size(), 18);
    ASSERT_EQ(multi.size(), 19);
    EXPECT_EQ(voice.at(3), (Address{0x00, 0x00, 0x28}));
    EXPECT_EQ(multi.at(5), (Address{0x00, 0x00, 0x0C}));
    EXPECT_EQ(multi.last(), (Address{0x00, 0x00, 0x32}));
    // This empty list is why feature six completes at once in multi mode.
    EXPECT_TRUE(CSyncManager::addressesOf(CSyncManager::kFeatureCurrentParams, false).isEmpty());
    EXPECT_EQ(CSyncManager::addressesOf(CSyncManager::kFeatureSetup, false).size(), 15);
}

} // namespace
