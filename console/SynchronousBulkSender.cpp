#include "console/SynchronousBulkSender.h"
#include "framework/utilities/ThreadJoin.h"

#include "console/InterfaceWait.h"
#include "console/MidiReceive.h"
#include "console/TimerThread.h"
#include "console/TransferEnding.h"
#include "console/VornBulkError.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/utilities/Utilities.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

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
    // The flag's holder may need the user-interface thread's events to finish:
    // there the wait runs them (InterfaceWait.h); another thread sleeps.
    TInterfaceWait waiting(m_memApi);
    while (!m_stopping.load()) {
        if (m_memApi->MAPI_trySetSyncReadyFlag()) return true;
        waiting.slice(Vorn_Timing::scaledInterval(kFlagRetryMs));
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
    if (auto* companion = qobject_cast<VornQObject_tollan*>(m_memApi->MAPI_qself()))
        connect(companion, &VornQObject_tollan::bulkError, this, &CSynchronousBulkSender::noteBulkError,
                Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_finished.store(false);
        if (!isRunning()) QThread::start(QThread::InheritPriority);
    }
    QElapsedTimer clock;
    clock.start();
    qint64 const limit = qint64(kStartRounds) * Vorn_Timing::scaledInterval(kStartRoundMs);
    bool finished = false;
    {
        // What runs meanwhile and what the caller guards against: InterfaceWait.h.
        TInterfaceWait waiting(m_memApi);
        waiting.wakeOn(this, &CSynchronousBulkSender::transferFinished);
        finished = waiting.until([this] { return m_finished.load(); }, [&clock] { return clock.elapsed(); }, limit,
                                 Vorn_Timing::scaledInterval(kStartRoundMs));
    }
    if (finished) return;
    // A silent instrument must not hold the caller: the transfer ends as timed
    // out, which releases the flag and sets the editor offline.
    if (!m_running.load()) clearQueue();
    if (auto* companion = qobject_cast<VornQObject_tollan*>(m_memApi->MAPI_qself()))
        companion->emitBulkError(Bulk::kErrorTimeOut);
    else
        bulkEnded(false);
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
        m_finished.store(true);
        emit transferFinished();
        return;
    }
    m_error.store(Bulk::kErrorNone);
    // What the instrument sends from here on tells why the transfer may fail.
    if (CMidiReceive* dispatcher = m_memApi->midiReceive()) dispatcher->markRun();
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

void CSynchronousBulkSender::noteBulkError(Bulk::Error error) {
    if (m_running.load()) m_error.store(error);
}

void CSynchronousBulkSender::bulkEnded(bool result) {
    bool running = true;
    if (!m_running.compare_exchange_strong(running, false)) return;
    if (!result) {
        // Said before the state changes, so the change reads as explained. No
        // error reported: a voice could not be prepared or the transfer start.
        int const error = m_error.exchange(Bulk::kErrorNone);
        CMidiReceive* dispatcher = m_memApi->midiReceive();
        if (auto* companion = qobject_cast<VornQObject_tollan*>(m_memApi->MAPI_qself()))
            companion->emitTransferEnded(
                Transfer::failed(Transfer::Kind::BulkTransfer,
                                 error == Bulk::kErrorNone ? Bulk::kErrorAborted : Bulk::Error(error),
                                 dispatcher ? dispatcher->runAnswers() : Bulk::RunAnswers{}));
        m_memApi->MAPI_setIndParam(kSenderBlockEditorState, kSenderStateOnline, 0, 0,
                                   m_memApi->MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
    }
    m_memApi->MAPI_allReceivedBulkProcess();
    m_memApi->MAPI_abortBulk();
    m_memApi->MAPI_resetSyncReadyFlag();
    m_finished.store(true);
    emit transferFinished();
}
