/*
 * Runs a host's recall as one synchronisation and tells the host's handler how it goes. fullsnap
 * gets the API mutex, configures and starts the manager, and off the user-interface thread waits
 * on a condition. The manager's signals drive the slots, which report steps and the ending.
 * Success, error and cancel all meet in finish, which wakes the waiting thread, forgets the
 * handler and has a synchronisation that still runs ended on the abort thread. m_mutex guards the
 * start and the finish, m_endingLock only the ending and last step.
 */
#include "console/Fullsnap.h"
#include "framework/utilities/ThreadJoin.h"

#include "HostInterfaces.h"
#include "IPrefsQuery.h"
#include "console/TimerThread.h"
#include "console/VornIMemAPI.h"
#include "framework/appserver/MarshallEvent.h"
#include "framework/utilities/Utilities.h"


namespace {
constexpr unsigned long kFullsnapAbortThreadWaitMs = 20000;
} // namespace

// ---- CCallAbortThread ------------------------------------------------------------------------------

CCallAbortThread::CCallAbortThread(ISyncManager* manager) : m_manager(manager) {}

CCallAbortThread::~CCallAbortThread() {
    // A QThread must not be destroyed while it runs, so the destructor waits for run to return.
    Tollan_Threads::join(this, kFullsnapAbortThreadWaitMs);
}

void CCallAbortThread::run() {
    Tollan_Threads::TRunScope runScope(this);
    if (!m_manager) return;
    m_manager->finishSync(m_success.load() != 0);
    m_manager->cancelRemaining();
}

// ---- CFullsnap -------------------------------------------------------------------------------------

CFullsnap::CFullsnap(VornIMemAPI_tollan* memApi, CAutoSyncManager* manager)
    : m_memApi(memApi), m_manager(manager), m_abortThread(std::make_unique<CCallAbortThread>(manager)) {}

CFullsnap::~CFullsnap() {
    // Uses the manager, as the abort thread may too, so the manager has to outlive this object.
    // The abort thread is joined afterwards, when the members are destroyed.
    disconnectManager();
}

QString CFullsnap::stepText(int feature, int direction, bool voiceMode) {
    const QString name = CSyncManager::featureName(feature, voiceMode);
    if (name.isEmpty()) return {};
    // The leading blank separates the text from "Synchronizing", to which it is appended directly.
    // Any direction other than from the instrument reads as a transfer to it.
    return QStringLiteral(" %1 : %2")
        .arg(name, direction == VornEditorMidi::kSyncFromInstrument ? QStringLiteral("NEBLA-TOLLAN > PC")
                                                                    : QStringLiteral("PC > NEBLA-TOLLAN"));
}

Transfer::Ending CFullsnap::ending() const {
    std::lock_guard<std::mutex> lock(m_endingLock);
    // The step is merged into a copy, so m_ending can be replaced at any time without losing the
    // last step reported.
    Transfer::Ending ending = m_ending;
    ending.step = m_lastStep;
    ending.stepPercent = m_lastStepPercent;
    return ending;
}

void CFullsnap::setEnding(const Transfer::Ending& ending) {
    std::lock_guard<std::mutex> lock(m_endingLock);
    m_ending = ending;
}

void CFullsnap::reportEnding(const Transfer::Ending& ending, int percent) {
    setEnding(ending);
    m_ended.store(true);
    // The text comes from the merged ending, so it can name the last step. m_endingLock is free
    // again by the time the handler is called, so the handler may itself ask for the ending.
    report(Transfer::text(this->ending()), percent);
}

void CFullsnap::fullsnap(IMPClientProgressHandler* handler) {
    m_handler.store(handler);
    m_finished.store(0);
    {
        std::lock_guard<std::mutex> ending(m_endingLock);
        m_ending = Transfer::cancelled(Transfer::Kind::Recall);
        m_lastStep.clear();
        m_lastStepPercent = 0;
    }
    m_ended.store(false);
    m_lastPercent.store(0);
    m_started.store(0);

    // Wait for the API mutex; a cancel meanwhile ends the recall untouched.
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_finished.load()) return;
        }
        // m_mutex is free during the sleep, so that finish can set m_finished. The sleep also
        // precedes the first try, so a recall starts one scaled interval late at the earliest.
        QThread::msleep(unsigned(Vorn_Timing::scaledInterval(kLockRetryMs)));
        if (m_memApi->MAPI_tryLock() == S_OK) break;
    }

    std::unique_lock<std::mutex> lock(m_mutex);
    // A cancel can arrive between the check in the loop and this lock. The API mutex is already
    // held by then and has to be given back.
    if (m_finished.load()) {
        m_memApi->MAPI_lock(false);
        return;
    }
    m_lockHolder.store(QThread::currentThreadId());
    m_stepText.clear();
    IPrefsQuery* prefs = m_memApi->MAPI_prefs();
    if (!prefs || !m_manager) {
        // Nothing configured: the host learns of the end through its cancel.
        m_lockHolder.store(nullptr);
        m_memApi->MAPI_lock(false);
        return;
    }
    m_manager->configureFromPreferences(prefs, true);

    connect(m_manager, &CSyncManager::syncError, this, &CFullsnap::errorOccured, Qt::UniqueConnection);
    // Read before the start, because finish takes a flag that is not ready as a sign that a
    // synchronisation runs. When it is not free, start is not called at all.
    bool const flagFree = m_memApi->isSyncReady();
    // Connected before the start, so that nothing the start sets going is missed.
    connectManager();
    // Its end is the recall's: the manager leaves the telling to it.
    m_manager->markRecallRun();
    bool const started = flagFree && m_manager->start();
    m_started.store(started ? 1 : 0);
    if (started) m_memApi->markSyncForRecall();
    if (!started) {
        m_manager->clearRecallRun();
        // Only stored here, not reported: a later cancelRecall reports it in place of the plain
        // cancel. syncError stays connected, so an error from the manager can still end the
        // recall.
        setEnding({Transfer::Kind::Recall, Transfer::Outcome::Failed, Transfer::Reason::CouldNotStart});
        disconnect(m_manager, &CSyncManager::syncNext, this, &CFullsnap::setNext);
        disconnect(m_manager, &CSyncManager::syncProgress, this, &CFullsnap::setProgress);
        disconnect(m_manager, &CSyncManager::syncAbort, this, &CFullsnap::endSync);
    }
    m_lockHolder.store(nullptr);
    // Given back before the wait below, which can last as long as the whole synchronisation.
    m_memApi->MAPI_lock(false);

    if (!NS_Utilities_tollan::mainThreadRunning()) {
        // Nothing was started, so no signal of this run would end the wait. The posted busy error
        // reaches finish through errorOccured and does so.
        if (!flagFree)
            TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(
                this, &CFullsnap::errorOccuredBridge, int(Bulk::kErrorBusy)));
        // The wait releases m_mutex, which finish needs. The condition also covers a finish that
        // came before the wait and wake-ups without cause.
        m_done.wait(lock, [this] { return m_finished.load() != 0; });
        disconnectManager();
    }
    // On the user-interface thread the connections stay until the recall ends.
}

void CFullsnap::connectManager() {
    connect(m_manager, &CSyncManager::syncNext, this, &CFullsnap::setNext, Qt::UniqueConnection);
    connect(m_manager, &CSyncManager::syncProgress, this, &CFullsnap::setProgress, Qt::UniqueConnection);
    connect(m_manager, &CSyncManager::syncAbort, this, &CFullsnap::endSync, Qt::UniqueConnection);
}

void CFullsnap::disconnectManager() {
    if (!m_manager) return;
    disconnect(m_manager, nullptr, this, nullptr);
}

void CFullsnap::setNext(CSyncManager::SyncFeature feature, VornEditorMidi::SyncDirection direction) {
    bool const voiceMode = m_memApi->MAPI_getIndParam(CSyncManager::kBlockEditorState, CSyncManager::kStateMode, 0,
                                                      false, nullptr) == 0;
    m_stepText = stepText(int(feature), int(direction), voiceMode);
}

void CFullsnap::setProgress(int percent) {
    percent = std::min(percent, 100);
    // Repeated values are dropped, so 40 sent twice is reported once, and a first 0 is not
    // reported as m_lastPercent starts at 0. After finish the handler is null and late signals end
    // here.
    if (!m_handler.load() || percent == m_lastPercent.load()) return;
    m_lastPercent.store(percent);
    // 100 is reported with the end.
    if (percent >= 100) return;
    {
        std::lock_guard<std::mutex> lock(m_endingLock);
        m_lastStep = QStringLiteral("Synchronizing") + m_stepText;
        m_lastStepPercent = percent;
    }
    report(QStringLiteral("Synchronizing") + m_stepText, percent);
}

void CFullsnap::endSync(int percent) {
    // Only 100 or more counts as the end of a successful recall; lower values are ignored. The
    // ending is reported before finish, which clears the handler that the report needs.
    if (percent <= 99 || !m_handler.load()) return;
    m_lastPercent.store(percent);
    reportEnding(Transfer::done(Transfer::Kind::Recall), percent);
    m_memApi->MAPI_setIndParam(CSyncManager::kBlockEditorState, CSyncManager::kStateOnline, 0, CSyncManager::kOnline,
                               0, IMemAPI::EPostAction_Default);
    m_memApi->MAPI_sendCompareAuditionRequest();
    finish(true);
}

void CFullsnap::errorOccured(Bulk::Error error) {
    if (m_lockHolder.load() == QThread::currentThreadId()) {
        // Raised from within the start: fullsnap still holds the mutex here.
        TMarshallEvent_tollan::post(
            std::make_unique<TMarshallEvent_tollan>(this, &CFullsnap::errorOccuredBridge, int(error)));
        return;
    }
    if (m_handler.load()) {
        reportEnding(Transfer::failed(Transfer::Kind::Recall, error,
                                      m_manager ? m_manager->runAnswers() : Bulk::RunAnswers{}),
                     0);
        reportFailure();
    }
    finish(false);
}

void CFullsnap::errorOccuredBridge(QObject* target, int error) {
    if (auto* self = qobject_cast<CFullsnap*>(target)) self->errorOccured(Bulk::Error(error));
}

void CFullsnap::cancelRecall() {
    if (m_handler.load()) {
        // Takes the ending as it stands: cancelled since the beginning of fullsnap, or could not
        // start if the start failed.
        Transfer::Ending const now = ending();
        reportEnding(now, m_lastPercent.load());
        reportFailure();
    }
    finish(false);
}

void CFullsnap::report(const QString& text, int percent) {
    IMPClientProgressHandler* handler = m_handler.load();
    if (!handler) return;
    // The pointer leads into text's own buffer and is valid only as long as text lives unchanged.
    handler->reportProgress(0, UINT32(percent), 100, reinterpret_cast<const unsigned short*>(text.utf16()));
}

void CFullsnap::reportFailure() {
    if (IMPClientProgressHandler* handler = m_handler.load()) handler->reportResult(0, kRecallFailed);
}

void CFullsnap::finish(bool success) {
    // Held to the end of the method, so the waiting thread goes on only after everything below is
    // done. m_finished is set under it, so the waiter cannot miss the change between its test and
    // its sleep.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_finished.store(1);
    m_done.notify_all();
    m_handler.store(nullptr);
    disconnectManager();
    if (m_abortThread && m_started.load() && !m_memApi->isSyncReady()) {
        // The synchronisation still runs: it is ended on the abort thread.
        m_abortThread->setSuccess(success);
        // An earlier run gets up to 10 s to end, and the thread is started again only if join
        // succeeds. The success value is set beforehand because run reads it for finishSync.
        if (Tollan_Threads::join(m_abortThread.get(), kAbortWaitMs)) m_abortThread->start(QThread::InheritPriority);
    }
    // The instrument found meanwhile was kept for the recall's end.
    m_memApi->offerHeldFoundLater();
}
