#include "console/SynchronousBulkSender.h"
#include "framework/utilities/ThreadJoin.h"

#include "console/TimerThread.h"
#include "console/VornBulkError.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/utilities/Utilities.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <chrono>

Q_LOGGING_CATEGORY(lcSynchronousBulkSender, "tollan.console.bulksender")

namespace {
constexpr short kSenderBlockEditorState = 216;
constexpr short kSenderStateOnline = 3;
} // namespace

CSynchronousBulkSender::CSynchronousBulkSender(VornIMemAPI_tollan* memApi) : m_memApi(memApi) {}

CSynchronousBulkSender::~CSynchronousBulkSender() {
    m_stopping.store(true);
    Tollan_Threads::join(this);
}

bool CSynchronousBulkSender::takeSyncFlag() {
    while (!m_stopping.load()) {
        if (m_memApi->MAPI_trySetSyncReadyFlag()) return true;
        int const pause = Vorn_Timing::scaledInterval(kFlagRetryMs);
        if (NS_Utilities_tollan::mainThreadRunning()) {
            // The flag's holder may need this thread's events to finish.
            QElapsedTimer slice;
            slice.start();
            do {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                QThread::msleep(1);
            } while (slice.elapsed() < pause);
        } else {
            QThread::msleep(pause);
        }
    }
    return false;
}

void CSynchronousBulkSender::clearQueue() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_queue.clear();
}

void CSynchronousBulkSender::emitWaitBulk(bool on) {
    if (auto* companion = qobject_cast<VornQObject_tollan*>(m_memApi->MAPI_qself()))
        emit companion->waitBulk(on);
}

void CSynchronousBulkSender::addRequest(VoiceBank::Bank bank, SINT32 number) {
    if (!takeSyncFlag()) return;
    emitWaitBulk(true);
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_queue.append(Request(bank, number));
    }
    m_memApi->MAPI_resetSyncReadyFlag();
}

bool CSynchronousBulkSender::isQueueEmpty() const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_queue.isEmpty();
}

QList<CSynchronousBulkSender::Request> CSynchronousBulkSender::queued() const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_queue;
}

void CSynchronousBulkSender::start() {
    if (!m_memApi->isOnline()) {
        clearQueue();
        return;
    }
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_finished.store(false);
        if (!isRunning()) QThread::start(QThread::InheritPriority);
    }
    // The user sees that the editor waits for the transfer.
    NS_Utilities_tollan::TWaitCursor cursor;
    QElapsedTimer clock;
    clock.start();
    qint64 const limit = qint64(kStartRounds) * Vorn_Timing::scaledInterval(kStartRoundMs);
    int const round = Vorn_Timing::scaledInterval(kStartRoundMs);
    while (!m_finished.load()) {
        if (clock.elapsed() >= limit) {
            // A silent instrument must not hold the caller: the transfer ends
            // as timed out, which releases the flag and sets the editor offline.
            if (!m_running.load()) clearQueue();
            if (auto* companion = qobject_cast<VornQObject_tollan*>(m_memApi->MAPI_qself()))
                companion->emitBulkError(Bulk::kErrorTimeOut);
            else
                bulkEnded(false);
            break;
        }
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_finished.load()) m_finishedChanged.wait_for(lock, std::chrono::milliseconds(round));
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void CSynchronousBulkSender::run() {
    Tollan_Threads::TRunScope runScope(this);
    if (isQueueEmpty()) return;
    if (!takeSyncFlag()) return;
    if (!m_memApi->isOnline()) {
        clearQueue();
        emitWaitBulk(false);
        m_memApi->MAPI_resetSyncReadyFlag();
        // Nothing will end a transfer: a caller waiting in start goes on now.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_finished.store(true);
        m_finishedChanged.notify_all();
        return;
    }
    m_running.store(true);
    bool allPrepared = true;
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_queue.isEmpty()) break;
            request = m_queue.takeFirst();
        }
        if (m_memApi->MAPI_prepareBulk(request.first, int(request.second)) != S_OK) {
            qCWarning(lcSynchronousBulkSender) << "voice" << request.second << "of bank" << int(request.first)
                                                << "cannot be prepared: nothing is sent";
            allPrepared = false;
        }
    }
    // A voice left out would read as stored: the whole transfer fails instead.
    if (!allPrepared) {
        endHere(false);
        return;
    }
    // A transfer that fails to start, or that is over at once, gets no later
    // end report: it ends here.
    HRESULT const sent = m_memApi->MAPI_sendNextBulk();
    if (sent < 0)
        endHere(false);
    else if (sent != S_OK)
        endHere(true);
}

void CSynchronousBulkSender::endHere(bool result) {
    bulkEnded(result);
    // The companion's end report ends the pages' wait state; the sender it
    // reaches has already ended.
    if (auto* companion = qobject_cast<VornQObject_tollan*>(m_memApi->MAPI_qself()))
        companion->emitBulkEnd(result);
}

void CSynchronousBulkSender::bulkEnded(bool result) {
    bool running = true;
    if (!m_running.compare_exchange_strong(running, false)) return;
    if (!result)
        m_memApi->MAPI_setIndParam(kSenderBlockEditorState, kSenderStateOnline, 0, 0,
                                   m_memApi->MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
    m_memApi->MAPI_allReceivedBulkProcess();
    m_memApi->MAPI_abortBulk();
    m_memApi->MAPI_resetSyncReadyFlag();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_finished.store(true);
    m_finishedChanged.notify_all();
}
