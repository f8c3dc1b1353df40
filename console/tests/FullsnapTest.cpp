// The host's recall through the shell's services component: what the host's
// progress handler sees, when fullsnap returns on which thread, and what a
// cancel or an error leaves behind.
#include "SyncManagerTestSupport.h"

#include "HostInterfaces.h"
#include "framework/utilities/ThreadJoin.h"
#include "console/Fullsnap.h"
#include "console/TimerThread.h"
#include "host/shell/CompIMPServices.h"
#include "host/shell/ShellOwner.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using companion_test::waitUntil;
using sync_manager_test::SyncManagerSuite;

// Address of the answer the tests give for feature 0, which follows the machine version.
constexpr VornEditorMidi::Address kFullsnapTestMode{0x0A, 0x00, 0x01};

// The host's handler: each report as "<percent>/<total> <text>" or "result <code>".
class RecordingProgressHandler : public IMPClientProgressHandler {
public:
    HRESULT QueryInterface(CFUUIDBytes, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constant because the fixture owns the handler as a plain member; no Release
    // may delete it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    HRESULT reportProgress(UINT32 reserved, UINT32 percent, UINT32 total, const unsigned short* text) override {
        QString const line = QStringLiteral("%1/%2 %3")
                                 .arg(percent)
                                 .arg(total)
                                 .arg(QString::fromUtf16(reinterpret_cast<const char16_t*>(text)));
        std::lock_guard<std::mutex> lock(m_mutex);
        // The reserved argument is expected to be zero. Any other value changes the line, so the
        // comparisons of whole reports fail without a check of their own.
        m_reports << (reserved == 0 ? line : QStringLiteral("reserved ") + line);
        return S_OK;
    }
    HRESULT reportResult(UINT32 reserved, HRESULT result) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The unsigned cast and the width of eight give a failure code as plain hex digits:
        // 0x80000008 becomes "result 80000008", with no minus sign.
        m_reports << QStringLiteral("result %1%2")
                         .arg(UINT32(result), 8, 16, QLatin1Char('0'))
                         .arg(reserved == 0 ? QString() : QStringLiteral(" reserved"));
        return S_OK;
    }
    // A copy taken under the lock, since the tests poll it while a recall on the host's thread may
    // still be adding lines.
    QStringList reports() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_reports;
};

// The shell's initialisation component as the services component sees it.
class FullsnapTestOwner : public IShellOwner_tollan {
public:
    // Only the memory interface is real; the other accessors answer null, so these tests must not
    // depend on a host object, a client or a proxy.
    explicit FullsnapTestOwner(IMemAPI* memory) : m_memory(memory) {}
    IMemAPI* shellMemoryInterface() const override { return m_memory; }
    IUnknown* shellHostObject() const override { return nullptr; }
    IUnknown* shellClient() const override { return nullptr; }
    TInputOutput* proxy(int) const override { return nullptr; }

private:
    IMemAPI* m_memory;
};

// Plays the host in two ways: a test calls the services component directly, as on the
// user-interface thread, or lets startOnHostThread call it from a second thread. The handler is
// shared by both ways, and a test that starts the thread has to join it before the fixture goes.
class FullsnapTest : public SyncManagerSuite {
protected:
    void SetUp() override {
        SyncManagerSuite::SetUp();
        // The scale is global and would carry over into later tests, so TearDown sets it back to
        // 1.
        Vorn_Timing::setTimeScale(0.01);
        // Starts from known preferences with these keys at 0; a test then switches on only what it
        // needs, as globalToInstrument does.
        for (int key : {512, 513, 514, 515, 538, 539}) object().prefs().setValue(key, 0);
        fullsnap = std::make_unique<CFullsnap>(&object(), autoSync.get());
        object().setFullsnap(fullsnap.get());
        owner = std::make_unique<FullsnapTestOwner>(&object());
        // Held by a plain pointer because it is reference counted: TearDown gives back the
        // reference from new with Release instead of deleting it.
        services = new CompIMPServices(nullptr, owner.get());
    }
    // The services component goes first, while its owner and the recall still exist. The object is
    // told to forget the recall before the recall is freed, so it is not left with a dangling
    // pointer.
    void TearDown() override {
        services->Release();
        object().setFullsnap(nullptr);
        fullsnap.reset();
        Vorn_Timing::setTimeScale(1);
        SyncManagerSuite::TearDown();
    }

    // A recall started from a thread of the host's; fullsnap's return is marked.
    void startOnHostThread() {
        host = std::thread([this] {
            // The result is stored before the flag, so whoever sees hostReturned true can rely on
            // hostResult.
            hostResult.store(services->fullsnap(true, &handler, 0));
            hostReturned.store(true);
        });
    }
    void joinHost() {
        // A thread that was never started, or was joined already, is not joinable, and join would
        // throw on it.
        if (host.joinable()) host.join();
    }
    // Another thread can take the API mutex: the recall let go of it.
    static bool apiMutexFree() {
        // The try is made on a thread of its own, so that a lock still held by the calling thread
        // counts as taken. A lock that was won is given back on that same thread, and the join
        // makes the plain bool safe to read.
        bool free = false;
        std::thread probe([&] {
            free = object().MAPI_tryLock() == S_OK;
            if (free) object().MAPI_lock(false);
        });
        probe.join();
        return free;
    }
    // The global group alone, sent to the instrument.
    static void globalToInstrument() {
        // With 538 at 1 the run shows the global group enabled, and with 539 at 0 its direction is
        // 0, to the instrument.
        object().prefs().setValue(538, 1);
        object().prefs().setValue(539, 0);
    }

    RecordingProgressHandler handler;
    std::unique_ptr<CFullsnap> fullsnap;
    std::unique_ptr<FullsnapTestOwner> owner;
    CompIMPServices* services = nullptr;
    std::thread host;
    // Begins as an error so that a call that never returned cannot pass for S_OK.
    std::atomic<HRESULT> hostResult{E_UNEXPECTED};
    std::atomic<bool> hostReturned{false};
};

TEST_F(FullsnapTest, ACancelBeforeTheApiMutexEndsTheRecallWithoutTouchingTheManager) {
    // Held by the test's thread, this keeps the recall waiting ahead of its start. It is released
    // only after joinHost, which shows that a cancelled recall returns without ever getting the
    // mutex.
    object().MAPI_lock(true);
    startOnHostThread();
    ASSERT_TRUE(waitUntil([&] { return fullsnap->isRecallRunning(); }));
    EXPECT_FALSE(hostReturned.load()) << "the recall waits for the API mutex";

    // Three codes must be told apart: the cancel call returns 0x80000007, the handler is given
    // 80000008, and fullsnap itself still returns S_OK.
    EXPECT_EQ(services->cancelFullsnap(), HRESULT(0x80000007));
    joinHost();
    object().MAPI_lock(false);

    EXPECT_EQ(hostResult.load(), S_OK);
    EXPECT_EQ(handler.reports(), (QStringList{"0/100 Recall cancelled", "result 80000008"}));
    EXPECT_FALSE(fullsnap->hasStarted());
    EXPECT_EQ(autoSync->state(), CAutoSyncManager::kStateIdle);
    EXPECT_FALSE(autoSync->isRunning());
    EXPECT_TRUE(object().isSyncReady());
    EXPECT_TRUE(object().written().empty());
}

// Steps through a whole recall by giving each feature the answer it waits for. Because fullsnap
// has already returned and released the API mutex, the test's thread is free to play the
// instrument.
TEST_F(FullsnapTest, OnTheUserInterfaceThreadFullsnapReturnsAfterTheStartAndReportsTheRun) {
    globalToInstrument();
    EXPECT_EQ(services->fullsnap(true, &handler, 0), S_OK);
    EXPECT_TRUE(fullsnap->hasStarted());
    EXPECT_TRUE(fullsnap->isRecallRunning());
    EXPECT_EQ(autoSync->state(), CAutoSyncManager::kStateWaitVersion);
    EXPECT_EQ(autoSync->groups[CSyncManager::kGroupGlobal].enable.load(), 1);
    EXPECT_EQ(autoSync->groups[CSyncManager::kGroupGlobal].direction.load(), 0);
    EXPECT_EQ(autoSync->groups[CSyncManager::kGroupCurrent].enable.load(), 0);
    EXPECT_TRUE(apiMutexFree());
    EXPECT_TRUE(handler.reports().isEmpty());

    emit identity->emitMachineVersion(0);
    answer(kFullsnapTestMode, 5); // feature 0
    answerList(autoSync->paramSender()); // feature 1
    // Answers only if the run is still waiting at this feature; it may already have moved on to
    // the bulk.
    companion->emitBulkProgress(100); // feature 2, the system bulk
    // Feature 4 sends the global parameters and the global bulk follows.
    if (autoSync->currentFeature() == CSyncManager::kFeatureGlobalParams) answerList(autoSync->paramSender());
    ASSERT_EQ(autoSync->currentFeature(), CSyncManager::kFeatureGlobalBulk);
    // Features 0 to 2 and 4 carry no step text; each percentage comes once, rising.
    QStringList const early = handler.reports();
    // Starting at 0 with a strict comparison rules out a report of 0 percent as well as a repeated
    // or falling one.
    int previous = 0;
    for (const QString& report : early) {
        EXPECT_TRUE(report.endsWith(QStringLiteral("/100 Synchronizing"))) << report.toStdString();
        int const percent = report.section('/', 0, 0).toInt();
        EXPECT_GT(percent, previous) << report.toStdString();
        previous = percent;
    }
    for (const char* expected : {"11/100 Synchronizing", "22/100 Synchronizing", "33/100 Synchronizing"})
        EXPECT_TRUE(early.contains(QString::fromLatin1(expected))) << expected;
    EXPECT_GE(object().countCalls("sendNextBulk"), 1);
    companion->emitBulkProgress(50);
    EXPECT_EQ(handler.reports().last(), "83/100 Synchronizing Global : PC > NEBLA-TOLLAN");

    // The finished bulk is reported as 99, not 100: 100 is kept for the line that ends the recall.
    companion->emitBulkProgress(100);
    QStringList const reports = handler.reports();
    ASSERT_GE(reports.size(), 2);
    EXPECT_EQ(reports.at(reports.size() - 2), "99/100 Synchronizing Global : PC > NEBLA-TOLLAN");
    EXPECT_EQ(reports.last(), "100/100 Recall done");
    EXPECT_FALSE(reports.join(' ').contains("result")) << "a success reports no failure";
    EXPECT_FALSE(fullsnap->isRecallRunning());
    EXPECT_TRUE(object().isSyncReady());
    EXPECT_EQ(object().read(CSyncManager::kBlockEditorState, CSyncManager::kStateOnline, 0), 2);
}

TEST_F(FullsnapTest, EqualPercentagesAreReportedOnceAndHundredOnlyWithTheEnd) {
    globalToInstrument();
    services->fullsnap(true, &handler, 0);
    // Emits the manager's signals by hand, so the numbers are chosen by the test and not by a run.
    // Of 40, 40, 130, 100 and 60 only 40 and 60 reach the host: the repeat is dropped, and so is
    // whatever stands at 100 or above. syncNext decides the step text that follows the percentage.
    emit autoSync->syncNext(CSyncManager::kFeatureGlobalParams, VornEditorMidi::kSyncToInstrument);
    emit autoSync->syncProgress(40);
    emit autoSync->syncProgress(40);
    emit autoSync->syncProgress(130);
    emit autoSync->syncNext(CSyncManager::kFeatureVoices, VornEditorMidi::kSyncFromInstrument);
    emit autoSync->syncProgress(100);
    emit autoSync->syncProgress(60);
    EXPECT_EQ(handler.reports(), (QStringList{"40/100 Synchronizing Global : PC > NEBLA-TOLLAN",
                                              "60/100 Synchronizing Voice : NEBLA-TOLLAN > PC"}));
    // An end below 100 is no success: the recall goes on.
    emit autoSync->syncAbort(99);
    EXPECT_TRUE(fullsnap->isRecallRunning());
    services->cancelFullsnap();
    // Skips the two progress lines checked above. The cancel repeats the last percentage reported,
    // 60, and does not go back to 0.
    EXPECT_EQ(handler.reports().mid(2), (QStringList{"60/100 Recall cancelled", "result 80000008"}));
}

TEST_F(FullsnapTest, MachineVersionOneReachesTheHostAsAFirmwareMismatch) {
    services->fullsnap(true, &handler, 0);
    // Version 0 lets the run go on in the other tests; 1 ends it. No progress was reported before,
    // so the failure carries 0 percent.
    emit identity->emitMachineVersion(1);
    EXPECT_EQ(handler.reports(), (QStringList{"0/100 Recall failed: the instrument's firmware does not fit. Update the instrument or the editor.", "result 80000008"}));
    // The host reads the end as a value.
    EXPECT_TRUE(fullsnap->hasEnded());
    EXPECT_EQ(fullsnap->ending().outcome, Transfer::Outcome::Failed);
    EXPECT_EQ(fullsnap->ending().reason, Transfer::Reason::FirmwareMismatch);
    EXPECT_FALSE(fullsnap->isRecallRunning());
    EXPECT_TRUE(object().isSyncReady());
    // The recall's handler is let go of: a late cancel reports nothing.
    services->cancelFullsnap();
    EXPECT_EQ(handler.reports().size(), 2);
}

TEST_F(FullsnapTest, OnAHostThreadFullsnapReturnsOnlyAfterTheRecallEnded) {
    startOnHostThread();
    ASSERT_TRUE(waitUntil([&] { return autoSync->state() == CAutoSyncManager::kStateWaitVersion; }));
    // Polled and not checked once, because the state can change shortly before the mutex is
    // released. A recall that runs without the mutex while fullsnap has not returned is the point
    // of this test.
    ASSERT_TRUE(waitUntil([&] { return apiMutexFree(); }));
    EXPECT_FALSE(hostReturned.load());

    emit identity->emitMachineVersion(1);
    ASSERT_TRUE(waitUntil([&] { return hostReturned.load(); }));
    joinHost();
    EXPECT_EQ(hostResult.load(), S_OK);
    EXPECT_EQ(handler.reports(), (QStringList{"0/100 Recall failed: the instrument's firmware does not fit. Update the instrument or the editor.", "result 80000008"}));
}

TEST_F(FullsnapTest, AnErrorInsideTheStartOnTheUserInterfaceThreadArrivesAfterFullsnapReturned) {
    object().setPortConnection(false);
    // The start fails for want of a port, yet the call returns S_OK: the error reaches the host
    // only through the handler, and not before the call is over.
    EXPECT_EQ(services->fullsnap(true, &handler, 0), S_OK);
    EXPECT_TRUE(handler.reports().isEmpty()) << "delivered once fullsnap let go of its mutex";
    EXPECT_TRUE(apiMutexFree());
    ASSERT_TRUE(waitUntil([&] { return handler.reports().size() == 2; }));
    EXPECT_EQ(handler.reports(), (QStringList{"0/100 Recall failed: no MIDI port chosen. Choose the instrument's ports in Setup.", "result 80000008"}));
    EXPECT_FALSE(fullsnap->isRecallRunning());
    EXPECT_TRUE(object().isSyncReady());
}

TEST_F(FullsnapTest, AnotherTransferHoldingTheFlagMakesAHostRecallBusy) {
    // The qualified name calls that class's own version and bypasses any override in the test
    // object, so the real flag is taken. It is given back only after the host's thread has ended.
    ASSERT_TRUE(object().VornIMemAPI_tollan::MAPI_trySetSyncReadyFlag());
    startOnHostThread();
    ASSERT_TRUE(waitUntil([&] { return hostReturned.load(); }));
    joinHost();
    object().VornIMemAPI_tollan::MAPI_resetSyncReadyFlag();

    EXPECT_EQ(handler.reports(), (QStringList{"0/100 Recall failed: busy with another transfer. Wait for it to end.", "result 80000008"}));
    EXPECT_FALSE(fullsnap->hasStarted());
    EXPECT_EQ(autoSync->state(), CAutoSyncManager::kStateIdle);
    EXPECT_TRUE(object().written().empty());
}

// The abort thread ends the run, but the run's state stays with the manager's
// thread: the end is posted there, so it never races the progress steps.
TEST_F(FullsnapTest, ACancelDuringTheRunIsEndedThroughTheAbortThreadOnTheManagersThread) {
    std::atomic<QThread*> abortedOn{nullptr};
    // A direct connection runs the lambda on whichever thread emits the signal. With the default
    // connection it would be queued to the manager's thread and record that one regardless, and
    // the last check would prove nothing.
    QObject::connect(
        autoSync.get(), &CSyncManager::syncAbort, autoSync.get(), [&abortedOn](int) { abortedOn.store(QThread::currentThread()); },
        Qt::DirectConnection);
    globalToInstrument();
    startOnHostThread();
    ASSERT_TRUE(waitUntil([&] { return autoSync->state() == CAutoSyncManager::kStateWaitVersion; }));
    emit identity->emitMachineVersion(0);
    answer(kFullsnapTestMode, 5);
    ASSERT_TRUE(waitUntil([&] { return handler.reports().size() == 1; }));
    EXPECT_FALSE(object().isSyncReady());

    services->cancelFullsnap();
    ASSERT_TRUE(waitUntil([&] { return hostReturned.load() && object().isSyncReady(); }));
    joinHost();
    // The abort thread's calls reach the manager's thread as posted events.
    ASSERT_TRUE(waitUntil([&] { return abortedOn.load() != nullptr; }));
    // Joined first, so that whatever the abort thread posted is in the queue before processEvents
    // empties it; the other way round, a late event could be missed.
    Tollan_Threads::join(fullsnap->abortThread());
    QCoreApplication::processEvents(); // what the abort thread posted
    // Feature 0 brought the run to 11 percent, and the cancel reports that same figure.
    EXPECT_EQ(handler.reports(), (QStringList{"11/100 Synchronizing", "11/100 Recall cancelled", "result 80000008"}));
    EXPECT_FALSE(autoSync->isRunning());
    EXPECT_TRUE(autoSync->queue().isEmpty());
    EXPECT_EQ(abortedOn.load(), autoSync->thread());
}

// The recall brings editor and instrument into step itself: a dialog asked for
// while it ran (the instrument found, a mode report) does not come up after it.
TEST_F(FullsnapTest, ADialogAskedForDuringTheRecallDoesNotOpenAfterItsCancel) {
    globalToInstrument();
    // Dialogs are allowed explicitly; otherwise none would open anyway and the count of zero would
    // say nothing about the recall.
    object().VornIMemAPI_tollan::MAPI_preventOpenSyncDialog(false);
    startOnHostThread();
    ASSERT_TRUE(waitUntil([&] { return autoSync->state() == CAutoSyncManager::kStateWaitVersion; }));
    emit identity->emitMachineVersion(0);
    ASSERT_FALSE(object().isSyncReady());
    EXPECT_EQ(object().VornIMemAPI_tollan::MAPI_openSyncDialog(false, false), S_OK);
    // Clears the record after the request, so the count below covers only calls made from the
    // cancel onwards.
    object().resetRecords();

    services->cancelFullsnap();
    ASSERT_TRUE(waitUntil([&] { return hostReturned.load() && object().isSyncReady(); }));
    joinHost();
    Tollan_Threads::join(fullsnap->abortThread());
    QCoreApplication::processEvents();
    const std::vector<std::string> calls = object().calls();
    // rfind from position 0 matches only at the start of the string, so a call is counted whatever
    // arguments follow its name.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("openSyncDialog", 0) == 0; }),
              0);
}

// A recall that could not start is no error to the caller: S_OK comes back and the handler hears
// nothing. The recall still knows its handler, as the later cancel shows by reporting to it.
TEST_F(FullsnapTest, WithoutPreferencesNothingStartsAndOnlyTheCancelReports) {
    object().setWithPrefs(false);
    EXPECT_EQ(services->fullsnap(true, &handler, 0), S_OK);
    EXPECT_FALSE(fullsnap->hasStarted());
    EXPECT_EQ(autoSync->state(), CAutoSyncManager::kStateIdle);
    EXPECT_TRUE(apiMutexFree());
    EXPECT_TRUE(handler.reports().isEmpty());
    services->cancelFullsnap();
    EXPECT_EQ(handler.reports(), (QStringList{"0/100 Recall cancelled", "result 80000008"}));
}

TEST(FullsnapTexts, StepTextsAreTheHostsCaptions) {
    struct Step {
        int feature;
        int direction;
        bool voiceMode;
        const char* text;
    };
    // Direction 1 reads as from the instrument, 0 and also 2 as to it. Features 0 and 2 have no
    // caption, which is why early progress lines are just "Synchronizing". The captions begin with
    // a space so that they can follow that word: "Synchronizing Global : PC > NEBLA-TOLLAN".
    const Step steps[] = {
        {3, 1, false, " Global : NEBLA-TOLLAN > PC"}, {4, 0, true, " Global : PC > NEBLA-TOLLAN"},
        {5, 1, true, " Current Voice : NEBLA-TOLLAN > PC"}, {6, 0, false, " Current Mix : PC > NEBLA-TOLLAN"},
        {7, 2, true, " Voice : PC > NEBLA-TOLLAN"}, {0, 1, true, ""}, {2, 0, false, ""},
        {8, 1, false, " Normal User 1 : NEBLA-TOLLAN > PC"},
    };
    for (const Step& s : steps)
        EXPECT_EQ(CFullsnap::stepText(s.feature, s.direction, s.voiceMode), QString::fromLatin1(s.text))
            << "feature " << s.feature;
}

} // namespace
