// The companion of the instrument's IMemAPI object: document kinds, undo timer,
// bulk reports from any thread, the bulk time-out, the heart-beat against a
// scripted instrument, the mode and edit-flag bindings, and its small helpers.
#include "CompanionTestSupport.h"

#include "console/IdentityRequest.h"
#include "console/MidiReceive.h"
#include "framework/memapi/SimpleNotifier.h"

#include <QApplication>
#include <QEvent>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

using companion_test::Bytes;
using companion_test::CompanionSuite;
using companion_test::onUiThread;
using companion_test::RecordingCompanion;
using companion_test::SignalRecord;
using companion_test::runEventLoopFor;
using companion_test::waitUntil;

using Calls = std::vector<std::string>;

// Records the companion's bulk signals, with the thread each came on, into the
// object's call list, so they interleave with the calls they cause.
void recordBulkSignals(VornQObject_tollan& companion, companion_test::CompanionTestObject& object) {
    QObject::connect(&companion, &VornQObject_tollan::bulkProgress, &companion,
                     [&object](int percent) { object.record("bulkProgress(" + std::to_string(percent) + ")"); },
                     Qt::DirectConnection);
    QObject::connect(&companion, &VornQObject_tollan::bulkError, &companion,
                     [&object](Bulk::Error error) { object.record("bulkError(" + std::to_string(int(error)) + ")"); },
                     Qt::DirectConnection);
    QObject::connect(&companion, &VornQObject_tollan::bulkEnd, &companion,
                     [&object](bool complete) {
                         object.record(std::string("bulkEnd(") + (complete ? "true" : "false") + ")");
                     },
                     Qt::DirectConnection);
    QObject::connect(&companion, &VornQObject_tollan::bulkTypeChange, &companion,
                     [&object](Bulk::BulkType type) {
                         object.record("bulkTypeChange(" + std::to_string(int(type)) + ")");
                     },
                     Qt::DirectConnection);
}

class VornQObjectTest : public CompanionSuite {
protected:
    void SetUp() override {
        CompanionSuite::SetUp();
        companion = std::make_unique<RecordingCompanion>(&object());
        recordBulkSignals(*companion, object());
    }
    void TearDown() override {
        companion.reset();
        CompanionSuite::TearDown();
    }

    // Calls made since the last look.
    Calls takeCalls() {
        Calls all = object().calls();
        Calls fresh(all.begin() + std::ptrdiff_t(seen), all.end());
        seen = all.size();
        return fresh;
    }

    std::unique_ptr<RecordingCompanion> companion;
    std::size_t seen = 0;
};

TEST_F(VornQObjectTest, ConstructionRegistersTheDocumentKindsAndRunsOnlyTheHeartBeat) {
    EXPECT_EQ(companion->DSL_prompt(),
              QStringLiteral("NEBLA-TOLLAN Editor Files (*.Q1E);;NEBLA QE Editor Files (*.Q0E);;"
                             "NEBLA KV6/7/8 & JQ6/JQ8 Multi Part Editor Files (*.J4E);;"
                             "NEBLA-VARDO Multi Part Editor Files (*.J3E)"));
    EXPECT_EQ(companion->DSL_defaultExt(), QStringLiteral(".Q1E"));
    EXPECT_TRUE(companion->isNewDocument());
    EXPECT_EQ(companion->memApi(), &object());

    ASSERT_NE(companion->heartBeatTimer(), nullptr);
    EXPECT_EQ(companion->heartBeatTimer()->interval(), 3000);
    EXPECT_TRUE(companion->heartBeatTimer()->isRunning());
    EXPECT_TRUE(companion->heartBeatTimer()->isTimerActive());
    ASSERT_NE(companion->bulkTimer(), nullptr);
    EXPECT_EQ(companion->bulkTimer()->interval(), 10000);
    EXPECT_TRUE(companion->bulkTimer()->isRunning());
    EXPECT_FALSE(companion->bulkTimer()->isTimerActive());

    // The rest comes with initialize.
    EXPECT_EQ(companion->undoTimer(), nullptr);
    EXPECT_EQ(companion->activeSense(), nullptr);
    companion->startUndoTimer();
    EXPECT_EQ(companion->undoTimer(), nullptr);
    // The object's sync-ready flag is free after start-up: no bulk is running.
    EXPECT_FALSE(companion->isBulkTransmitting());
}

TEST_F(VornQObjectTest, InitializeBindsCreatesTheUndoTimerAndThePollAndStartsTheNetworkOutput) {
    companion->initialize();
    ASSERT_NE(companion->undoTimer(), nullptr);
    EXPECT_FALSE(companion->undoTimer()->isActive());
    ASSERT_NE(companion->activeSense(), nullptr);
    EXPECT_TRUE(companion->activeSense()->isRunning());
    EXPECT_FALSE(companion->heartBeatFlag());
    EXPECT_TRUE(companion->heartBeatTimer()->isTimerActive());
    Calls const calls = takeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "startNetworkOutput"), calls.end());
    // The three notifiers are children of the companion, bound to their addresses.
    auto notifiers = companion->findChildren<CSimpleNotifier_tollan*>();
    ASSERT_EQ(notifiers.size(), 3);
    QStringList names;
    for (auto* notifier : notifiers) {
        names << notifier->namedAddress();
        EXPECT_TRUE(notifier->memAPIReady()) << notifier->namedAddress().toStdString();
    }
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("00kEditFlag/kAll"), QStringLiteral("00kEditorState/kMode"),
                                  QStringLiteral("00kEditorState/kOnline")}));
    // A second call (the bridge after a direct one) changes nothing.
    QTimer* undo = companion->undoTimer();
    ActiveSenseRequest* poll = companion->activeSense();
    companion->initialize();
    EXPECT_EQ(companion->findChildren<CSimpleNotifier_tollan*>().size(), 3);
    EXPECT_EQ(companion->undoTimer(), undo);
    EXPECT_EQ(companion->activeSense(), poll);
}

TEST_F(VornQObjectTest, TheBridgeInitializesOnlyACompanion) {
    QObject other;
    VornQObject_tollan::initializeBridge(&other);
    VornQObject_tollan::initializeBridge(nullptr);
    EXPECT_EQ(companion->undoTimer(), nullptr);
    VornQObject_tollan::initializeBridge(companion.get());
    EXPECT_NE(companion->undoTimer(), nullptr);
}

TEST_F(VornQObjectTest, TheUndoIntervalIsHalfTheFlashTimePlusOne) {
    companion->initialize();
    int const previous = QApplication::cursorFlashTime();
    struct Row {
        int flashTime;
        int interval;
    };
    for (Row row : {Row{1000, 501}, Row{999, 500}, Row{1, 1}, Row{0, 1}}) {
        QApplication::setCursorFlashTime(row.flashTime);
        companion->startUndoTimer();
        EXPECT_EQ(companion->undoTimer()->interval(), row.interval) << row.flashTime;
        EXPECT_TRUE(companion->undoTimer()->isActive()) << row.flashTime;
    }
    // Expiry makes one undo step (the last start was 1 ms).
    ASSERT_TRUE(waitUntil([&] { return !companion->undoTimer()->isActive(); }));
    QApplication::setCursorFlashTime(previous);
    runEventLoopFor(10);
    Calls calls = takeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "newUndoAction"), 1);
}

TEST_F(VornQObjectTest, ProgressIsReportedOnceEachAndOneHundredEndsTheBulk) {
    companion->emitBulkProgress(50);
    companion->emitBulkProgress(50);
    EXPECT_EQ(takeCalls(), Calls({"bulkProgress(50)"}));
    companion->emitBulkProgress(99);
    EXPECT_EQ(takeCalls(), Calls({"bulkProgress(99)"}));
    companion->emitBulkProgress(100);
    EXPECT_EQ(takeCalls(), Calls({"bulkProgress(100)", "bulkSenderEnded(true)", "bulkEnd(true)"}));
    companion->emitBulkProgress(100);
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(companion->lastBulkProgress(), 100);
}

TEST_F(VornQObjectTest, AnErrorOnTheUserInterfaceThreadAbortsReportsAndEndsAtOnce) {
    companion->emitBulkError(Bulk::kErrorAborted);
    EXPECT_EQ(takeCalls(), Calls({"abortBulk", "bulkError(3)", "bulkSenderEnded(false)", "bulkEnd(false)"}));
    EXPECT_EQ(companion->pendingBulkError(), Bulk::kErrorNone);
}

TEST_F(VornQObjectTest, AnErrorFromAReceiveThreadIsReportedOnceOnTheUserInterfaceThread) {
    std::thread receiver([this] { companion->emitBulkError(Bulk::kErrorCheckSum); });
    receiver.join();
    EXPECT_EQ(companion->pendingBulkError(), Bulk::kErrorCheckSum);
    ASSERT_TRUE(waitUntil([&] {
        Calls const calls = object().calls();
        return std::find(calls.begin(), calls.end(), "bulkEnd(false)") != calls.end();
    }));
    runEventLoopFor(20);
    // Every call and signal on the user-interface thread, none "off-ui", the
    // abort first.
    EXPECT_EQ(takeCalls(), Calls({"abortBulk", "bulkError(2)", "bulkSenderEnded(false)", "bulkEnd(false)"}));
    EXPECT_EQ(companion->pendingBulkError(), Bulk::kErrorNone);
}

TEST_F(VornQObjectTest, AnErrorArrivingWhileAnotherIsPendingReplacesItAndOnlyOneIsReported) {
    std::thread receiver([this] {
        companion->emitBulkError(Bulk::kErrorCheckSum);
        companion->emitBulkError(Bulk::kErrorTimeOut);
    });
    receiver.join();
    ASSERT_TRUE(waitUntil([&] {
        Calls const calls = object().calls();
        return std::find(calls.begin(), calls.end(), "bulkEnd(false)") != calls.end();
    }));
    runEventLoopFor(20);
    EXPECT_EQ(takeCalls(), Calls({"abortBulk", "bulkError(1)", "bulkSenderEnded(false)", "bulkEnd(false)"}));
}

TEST_F(VornQObjectTest, AnEndWithAnErrorPendingReportsTheErrorInsteadOfTheEnd) {
    std::thread receiver([this] { companion->emitBulkError(Bulk::kErrorCheckSum); });
    receiver.join();
    // The end comes on the user-interface thread before the error's event ran.
    companion->emitBulkEnd(true);
    EXPECT_EQ(takeCalls(), Calls({"bulkSenderEnded(true)", "abortBulk", "bulkError(2)", "bulkSenderEnded(false)",
                                  "bulkEnd(false)"}));
    // The error's own event then finds nothing pending.
    runEventLoopFor(20);
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(VornQObjectTest, EndsAndTypeChangesFromOtherThreadsArriveOnTheUserInterfaceThread) {
    std::thread worker([this] {
        companion->emitBulkTypeChange(Bulk::BulkType(7));
        companion->emitBulkEnd(true);
    });
    worker.join();
    // The sender hears of the end on the reporting thread at once.
    EXPECT_EQ(takeCalls(), Calls({"bulkSenderEnded(true) off-ui"}));
    ASSERT_TRUE(waitUntil([&] { return object().calls().size() >= 4; }));
    runEventLoopFor(20);
    EXPECT_EQ(takeCalls(), Calls({"bulkTypeChange(7)", "bulkSenderEnded(true)", "bulkEnd(true)"}));
    companion->emitBulkTypeChange(Bulk::BulkType(12));
    EXPECT_EQ(takeCalls(), Calls({"bulkTypeChange(12)"}));
}

TEST_F(VornQObjectTest, TheBulkTimeOutReportsErrorOneUnlessStopped) {
    Vorn_Timing::setTimeScale(0.005); // 50 ms
    companion->startBulkTimer();
    companion->stopBulkTimer();
    runEventLoopFor(150);
    EXPECT_TRUE(takeCalls().empty());

    companion->startBulkTimer();
    ASSERT_TRUE(waitUntil([&] {
        Calls const calls = object().calls();
        return std::find(calls.begin(), calls.end(), "bulkEnd(false)") != calls.end();
    }));
    EXPECT_EQ(takeCalls(), Calls({"abortBulk", "bulkError(1)", "bulkSenderEnded(false)", "bulkEnd(false)"}));
    EXPECT_FALSE(companion->bulkTimer()->isTimerActive());
}

TEST_F(VornQObjectTest, RepliesToThePollKeepTheEditorOnlineAndSilenceTakesItOffline) {
    Vorn_Timing::setTimeScale(0.04); // heart-beat 120 ms, poll every 20 ms
    int const period = Vorn_Timing::scaledInterval(VornQObject_tollan::kHeartBeatIntervalMs);
    std::atomic<bool> answering{true};
    std::atomic<qint64> lastReply{0};
    RecordingCompanion* self = companion.get();
    object().setInstrument([&, self](const Bytes& message) {
        // The instrument answers each heart-beat poll; the receive stage then
        // restarts the heart-beat.
        if (answering.load() && message.size() == 9 && message[5] == 0x70) {
            lastReply.store(object().elapsed());
            self->startHeartBeatTimer();
        }
    });
    SignalRecord<bool> selfJob(companion.get(), &VornQObject_tollan::selfJob);
    // Binding the mode calls changingMode once, which would take an online
    // editor to "connected": go online after it.
    companion->initialize();
    object().write(216, 3, 0, 2);

    runEventLoopFor(6 * period);
    EXPECT_EQ(object().read(216, 3, 0), 2);
    EXPECT_EQ(selfJob.count(), 0);
    EXPECT_GE(object().writtenCount(), 6u);

    answering.store(false);
    ASSERT_TRUE(waitUntil([&] { return selfJob.count() > 0; }));
    qint64 const offlineAt = object().elapsed();
    EXPECT_EQ(object().read(216, 3, 0), 0);
    EXPECT_EQ(std::get<0>(selfJob.at(0)), false);
    // Within two periods of the last reply: the first tick finds the reply, the
    // second the silence (each tick reaches the user-interface thread through its
    // event loop: a little slack there).
    EXPECT_GE(offlineAt - lastReply.load(), period);
    EXPECT_LE(offlineAt - lastReply.load(), 2 * period + 250);
    // Once: offline stays offline without another selfJob.
    runEventLoopFor(3 * period);
    EXPECT_EQ(selfJob.count(), 1);
    // The poll thread answers through the instrument above, whose variables end
    // with this test: the companion and its threads end first.
    companion.reset();
}

// The heart-beat's loss says why: silence, or an instrument that answers
// every poll under another device number (answers the editor drops unread).
TEST_F(VornQObjectTest, TheLossOfTheInstrumentNamesItsDeviceNumberWhenItAnswersUnderAnother) {
    CMidiReceive* receive = object().midiReceive();
    ASSERT_NE(receive, nullptr);
    object().prefs().setValue(CMidiReceive::kPrefDeviceNumber, 0);
    SignalRecord<Transfer::Ending> ended(companion.get(), &VornQObject_tollan::transferEnded);
    const Bytes own = {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37, 0x01, 0x0E, 0x00, 0xF7};
    const Bytes asDevice2 = {0xF0, 0x43, 0x11, 0x7F, 0x03, 0x37, 0x01, 0x0E, 0x00, 0xF7};
    struct Row {
        const char* name;
        std::vector<Bytes> lastAnswers;
        const char* said;
    };
    // The object's receive side counts the answers on its own companion; the
    // rows begin where nothing answered yet.
    auto* counting = qobject_cast<VornQObject_tollan*>(object().MAPI_qself());
    ASSERT_NE(counting, nullptr);
    counting->connectionInputsChanged(true);
    const Row rows[] = {
        {"never answered", {},
         "Offline: the instrument does not answer. Check its power, ports and device number in Setup."},
        {"silence", {own}, "Offline: the instrument stopped answering. Check its power and cable, then try again."},
        {"answers as device 2", {own, asDevice2, asDevice2},
         "Offline: the instrument is device number 2, the editor uses 1. Choose 2 in Setup."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        object().write(216, 3, 0, 2);
        for (const Bytes& answer : row.lastAnswers)
            receive->preReceiveMessage(int(answer.size()), answer.data(), false);
        const int before = ended.count();
        companion->heartBeatTimeOut(); // a period with an answer
        companion->heartBeatTimeOut(); // one without
        EXPECT_EQ(object().read(216, 3, 0), 0);
        ASSERT_EQ(ended.count(), before + 1);
        const Transfer::Ending said = std::get<0>(ended.at(before));
        EXPECT_EQ(said.kind, Transfer::Kind::Connection);
        EXPECT_EQ(Transfer::text(said).toStdString(), row.said);
    }
}

// Off line the heart-beat ticks on, looking for the instrument, but changes
// nothing: no job ends, the state stays, and without ports nothing is sent.
TEST_F(VornQObjectTest, SilenceWhileOfflineChangesNothing) {
    Vorn_Timing::setTimeScale(0.01); // 30 ms
    SignalRecord<bool> selfJob(companion.get(), &VornQObject_tollan::selfJob);
    SignalRecord<> ticks(companion.get(), &VornQObject_tollan::connectionChanged);
    companion->startHeartBeatTimer();
    // Waited for, not timed: a busy machine can hold the ticks back.
    ASSERT_TRUE(waitUntil([&] { return companion->heartBeatFlag() && ticks.count() >= 3; }));
    EXPECT_EQ(selfJob.count(), 0);
    EXPECT_EQ(object().read(216, 3, 0), 0);
    EXPECT_TRUE(companion->heartBeatTimer()->isTimerActive());
    EXPECT_TRUE(object().written().empty());
}

// What the off-line reason reads of the answers: never answered since the
// ports were chosen, answered there, and still being looked for (until two
// periods went by without an answer, the identity request sent at the first).
// Other ports or another device number start the count anew; the same ports
// opened again do not.
TEST_F(VornQObjectTest, TheAnswersTellNeverAnsweredFromStoppedAndStartAnewWithOtherPorts) {
    struct Step {
        const char* name;
        std::function<void()> act;
        bool answered;
        bool looking;
    };
    auto tick = [&] { companion->heartBeatTimeOut(); };
    const Step steps[] = {
        {"other ports chosen", [&] { companion->connectionInputsChanged(true); }, false, true},
        {"a period without an answer", tick, false, true},
        {"a second one", tick, false, false},
        {"a third one", tick, false, false},
        {"an answer", [&] { companion->ownAnswerHeard(); }, true, false},
        {"a period with it", tick, true, false},
        {"a period without", tick, true, false},
        {"the same ports opened again", [&] { companion->connectionInputsChanged(false); }, true, false},
        {"another device number", [&] { companion->connectionInputsChanged(true); }, false, true},
        {"an answer to it", [&] { companion->ownAnswerHeard(); }, true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(companion->answeredSincePortsChanged(), step.answered);
        EXPECT_EQ(companion->stillLooking(), step.looking);
    }
}

// Answering after being on line is the editor's leaving the on-line state;
// after being off line, the instrument found.
TEST_F(VornQObjectTest, AnsweringIsTakenAsFoundOnlyAfterBeingOffline) {
    companion->initialize();
    struct Step {
        int online;
        bool leftOnline;
    };
    for (const Step& step : {Step{1, false}, Step{2, true}, Step{1, true}, Step{0, false}, Step{1, false}}) {
        SCOPED_TRACE(step.online);
        ASSERT_EQ(object().write(216, 3, 0, step.online), S_OK);
        EXPECT_TRUE(waitUntil([&] { return companion->leftOnlineSinceFound() == step.leftOnline; }));
    }
}

TEST_F(VornQObjectTest, AModeChangeIsSentOnlyWhenOnline) {
    struct Row {
        const char* name;
        int online;
        HRESULT sendResult;
        int onlineAfter;
        Calls calls;
    };
    std::vector<Row> const rows = {
        {"online", 2, S_OK, 1,
         {"changeMode(5)", "sendModeChange", "preventOpenSyncDialog(false)", "openSyncDialog(false,false)"}},
        {"online, not sent", 2, E_FAIL, 1, {"changeMode(5)", "sendModeChange"}},
        {"offline", 0, S_OK, 0, {"changeMode(5)"}},
        {"connected", 1, S_OK, 1, {"changeMode(5)"}},
    };
    for (const Row& row : rows) {
        object().write(216, 3, 0, row.online);
        object().setSendModeChangeResult(row.sendResult);
        takeCalls();
        companion->changingMode(5);
        EXPECT_EQ(takeCalls(), row.calls) << row.name;
        EXPECT_EQ(object().read(216, 3, 0), row.onlineAfter) << row.name;
    }
    // Offline nothing leaves for the instrument.
    EXPECT_EQ(object().writtenCount(), 0u);
}

TEST_F(VornQObjectTest, TheEditorModeAndTheEditFlagReachTheirSlots) {
    companion->initialize();
    int const mode = object().read(216, 1, 0);
    int const other = mode == 5 ? 0 : 5;
    takeCalls();
    ASSERT_EQ(object().write(216, 1, 0, other), S_OK);
    ASSERT_TRUE(waitUntil([&] {
        Calls const calls = object().calls();
        return std::find(calls.begin(), calls.end(), "changeMode(" + std::to_string(other) + ")") != calls.end();
    }));
    object().write(216, 1, 0, mode);

    ASSERT_EQ(object().write(215, 1, 0, 1), S_OK);
    EXPECT_TRUE(waitUntil([&] { return companion->DSL_documentDirty(); }));
    ASSERT_EQ(object().write(215, 1, 0, 0), S_OK);
    EXPECT_TRUE(waitUntil([&] { return !companion->DSL_documentDirty(); }));
}

TEST_F(VornQObjectTest, AnEditFlagOfZeroMarksTheDocumentCleanAnyOtherDirty) {
    struct Row {
        int flag;
        bool dirty;
    };
    for (Row row : {Row{1, true}, Row{0, false}, Row{255, true}, Row{0, false}, Row{-1, true}, Row{2, true}}) {
        companion->editFlagChanged(row.flag);
        EXPECT_EQ(companion->DSL_documentDirty(), row.dirty) << row.flag;
    }
}

TEST_F(VornQObjectTest, ClearingTheSwitchesAndTheEditFlagsWritesZeroToEveryPart) {
    for (short part : {0, 7, 15}) {
        ASSERT_EQ(object().write(47, 55, part, 1), S_OK);
        ASSERT_EQ(object().write(53, 1, part, 1), S_OK);
        ASSERT_EQ(object().write(215, 4, part, 1), S_OK);
    }
    for (short parameter : {1, 2, 3})
        ASSERT_EQ(object().write(215, parameter, 0, 1), S_OK);

    companion->clearInsEffArpSw();
    for (short part = 0; part < 16; ++part) {
        EXPECT_EQ(object().read(47, 55, part), 0) << part;
        EXPECT_EQ(object().read(53, 1, part), 0) << part;
        EXPECT_EQ(object().read(215, 4, part), part == 0 || part == 7 || part == 15 ? 1 : 0) << part;
    }

    takeCalls();
    companion->clearAllEditFlags();
    for (short parameter : {1, 2, 3})
        EXPECT_EQ(object().read(215, parameter, 0), 0) << parameter;
    for (short part = 0; part < 16; ++part)
        EXPECT_EQ(object().read(215, 4, part), 0) << part;
    EXPECT_EQ(takeCalls(), Calls({"clearSavedEditFlags"}));
}

TEST_F(VornQObjectTest, SmallHelpersCallTheirOperations) {
    companion->initialAllCompareData();
    companion->callOffPreventOpenSyncDialog();
    EXPECT_EQ(takeCalls(), Calls({"initialMultiParam", "preventOpenSyncDialog(false)"}));

    SignalRecord<int, int, int> on(companion.get(), &VornQObject_tollan::noteOn);
    SignalRecord<int, int, int> off(companion.get(), &VornQObject_tollan::noteOff);
    companion->emitNoteOn(3, 60, 100);
    companion->emitNoteOff(15, 61, 0);
    EXPECT_EQ(takeCalls(), Calls({"receiveNoteOn(3,60,100)", "receiveNoteOff(15,61,0)"}));
    ASSERT_EQ(on.count(), 1);
    EXPECT_EQ(on.at(0), std::make_tuple(3, 60, 100));
    ASSERT_EQ(off.count(), 1);
    EXPECT_EQ(off.at(0), std::make_tuple(15, 61, 0));
}

TEST_F(VornQObjectTest, TheEventFilterIsTheObjects) {
    QObject watched;
    watched.installEventFilter(companion.get());
    companion->setFilteredType(QEvent::User);
    QEvent taken(QEvent::User);
    QEvent passed(QEvent::Type(QEvent::User + 1));
    QCoreApplication::sendEvent(&watched, &taken);
    QCoreApplication::sendEvent(&watched, &passed);
    Calls const calls = takeCalls();
    EXPECT_EQ(calls, Calls({"eventFilter(" + std::to_string(int(QEvent::User)) + ")",
                            "eventFilter(" + std::to_string(int(QEvent::User) + 1) + ")"}));
    EXPECT_TRUE(companion->eventFilter(&watched, &taken));
    EXPECT_FALSE(companion->eventFilter(&watched, &passed));
}

TEST_F(VornQObjectTest, ACompanionTheObjectLetGoOfTouchesNothing) {
    Vorn_Timing::setTimeScale(0.01);
    object().write(216, 3, 0, 2);
    companion->setOwner(nullptr);
    EXPECT_EQ(companion->memApi(), nullptr);
    companion->changingMode(5);
    companion->heartBeatTimeOut();
    companion->heartBeatTimeOut();
    companion->emitBulkError(Bulk::kErrorBusy);
    companion->initialAllCompareData();
    companion->initialize();
    EXPECT_EQ(object().read(216, 3, 0), 2);
    // Only the error's signals: there is no object to abort.
    EXPECT_EQ(takeCalls(), Calls({"bulkError(7)", "bulkSenderEnded(false)", "bulkEnd(false)"}));
    EXPECT_EQ(companion->undoTimer(), nullptr);
    EXPECT_FALSE(companion->isBulkTransmitting());
}

TEST_F(VornQObjectTest, StoppedThreadsEndTheTimersAndThePoll) {
    companion->initialize();
    companion->stopThreads();
    EXPECT_EQ(companion->activeSense(), nullptr);
    EXPECT_TRUE(companion->heartBeatTimer()->isFinished());
    EXPECT_TRUE(companion->bulkTimer()->isFinished());
    // Reports after the teardown began do no harm.
    companion->startHeartBeatTimer();
    companion->startBulkTimer();
    companion->stopBulkTimer();
    companion.reset();
}

} // namespace
