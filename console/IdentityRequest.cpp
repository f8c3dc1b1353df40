#include "console/IdentityRequest.h"
#include "framework/utilities/ThreadJoin.h"

#include "console/EditorMidiMessages.h"
#include "console/TimerThread.h"
#include "console/VornQObject.h"
#include "IMemAPI.h"
#include "IPrefsQuery.h"

#include <QVariant>

#include <chrono>
#include <cstring>

namespace {

// Editor preference 0: the device number.
constexpr int kIdentityPrefDeviceNumber = 0;

} // namespace

// ---- CIdentityRequest --------------------------------------------------------------------

CIdentityRequest::CIdentityRequest(IMemAPI* memApi)
    : QObject(nullptr), m_memApi(memApi),
      m_identityTimer(std::make_unique<CTimerThread_tollan>(kIdentityWaitMs)),
      m_activeSenseTimer(std::make_unique<CTimerThread_tollan>(kActiveSenseWaitMs)) {
    Bulk::registerBulkMetaTypes();
    // The timers fire on their own threads; the slots run on this object's thread.
    connect(m_identityTimer.get(), &CTimerThread_tollan::timeOut, this, &CIdentityRequest::timeOutErr,
            Qt::AutoConnection);
    connect(m_activeSenseTimer.get(), &CTimerThread_tollan::timeOut, this, &CIdentityRequest::activeSenseTimeOut,
            Qt::AutoConnection);
}

CIdentityRequest::~CIdentityRequest() = default;

void CIdentityRequest::startActiveSense() {
    m_activeSenseRepeated.store(false);
    if (!m_activeSenseTimer->isRunning()) m_activeSenseTimer->start(QThread::InheritPriority);
    m_activeSenseTimer->startTimer();
    // Without the companion nobody restarts the heart-beat, so the phase would
    // only end in a time-out.
    if (m_memApi && qobject_cast<VornQObject_tollan*>(m_memApi->MAPI_qself())) m_activeSensePhase.store(true);
}

void CIdentityRequest::sendIdentityRequest() {
    m_identityRepeated.store(false);
    if (!m_identityTimer->isRunning()) m_identityTimer->start(QThread::InheritPriority);
    m_waitingForReply.store(true);
    m_identityTimer->startTimer();
    if (m_memApi) m_memApi->MAPI_writeMIDI(kIdentityRequestMessage, int(sizeof kIdentityRequestMessage));
}

void CIdentityRequest::restartIdentity() {
    m_activeSensePhase.store(false);
    m_activeSenseTimer->stopTimer();
    sendIdentityRequest();
}

bool CIdentityRequest::receiveIdentityReply(int length, const unsigned char* bytes) {
    if (length != kReplyLength || !bytes || bytes[kReplyUniversalIndex] != kReplyUniversal) return false;
    // One reply per request, whichever receive thread offers it.
    bool waiting = true;
    if (!m_waitingForReply.compare_exchange_strong(waiting, false)) return false;
    if (std::memcmp(bytes + kReplyModelIndex, kReplyModel, sizeof kReplyModel) != 0) {
        emit emitIncorrectHardware();
        return false;
    }
    int version = 0;
    {
        std::lock_guard<std::mutex> lock(m_replyMutex);
        version = bytes[kReplyVersionIndex];
        m_machineVersion.store(version);
        m_identityTimer->stopTimer();
    }
    emit emitMachineVersion(version);
    return true;
}

void CIdentityRequest::timeOutErr() {
    // A time-out delivered after a reply was taken (it was queued before the
    // timer was stopped) reports nothing.
    if (!m_waitingForReply.load()) return;
    if (m_identityRepeated.load()) {
        m_waitingForReply.store(false);
        emit emitTimeOutErr(Bulk::kErrorTimeOut);
        return;
    }
    sendIdentityRequest();
    m_identityRepeated.store(true);
}

void CIdentityRequest::activeSenseTimeOut() {
    // Likewise after the phase ended with a heart-beat reply.
    if (!m_activeSensePhase.load()) return;
    if (m_activeSenseRepeated.load()) {
        m_activeSensePhase.store(false);
        emit emitTimeOutErr(Bulk::kErrorTimeOut);
        return;
    }
    startActiveSense();
    m_activeSenseRepeated.store(true);
}

// ---- ActiveSenseRequest -------------------------------------------------------------------

ActiveSenseRequest::ActiveSenseRequest(IMemAPI* memApi) : QThread(nullptr), m_memApi(memApi) {}

void ActiveSenseRequest::startPolling() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_started || m_stop.load()) return;
    m_started = true;
    start(QThread::LowPriority);
}

ActiveSenseRequest::~ActiveSenseRequest() {
    {
        // The thread holds the mutex except while it waits or sends, so the stop
        // cannot slip between its test and its wait.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop.store(true);
        m_wake.notify_all();
    }
    Tollan_Threads::join(this);
}

void ActiveSenseRequest::restart() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wake.notify_all();
}

void ActiveSenseRequest::buildPoll(int deviceNumber, UINT8 (&out)[9]) {
    VornEditorMidi_tollan::CParameterRequest request;
    request.setAddress(VornEditorMidi_tollan::Address(kPollAddress[0], kPollAddress[1], kPollAddress[2]));
    request.setDeviceNumber(deviceNumber & 0x0F);
    std::memcpy(out, request.message(), sizeof out);
}

void ActiveSenseRequest::run() {
    Tollan_Threads::TRunScope runScope(this);
    std::unique_lock<std::mutex> lock(m_mutex);
    // The stop flag is not cleared here: a destructor that came before the thread
    // got going must still end it.
    while (!m_stop.load()) {
        auto const interval = std::chrono::milliseconds(Vorn_Timing::scaledInterval(kPollIntervalMs));
        // Woken (by restart, or for no reason): a full interval again.
        if (m_wake.wait_for(lock, interval) == std::cv_status::no_timeout || m_stop.load()) continue;
        // The API mutex is taken without this one held: a caller of restart() may
        // hold the API mutex.
        lock.unlock();
        sendPoll();
        lock.lock();
    }
}

void ActiveSenseRequest::sendPoll() {
    if (!m_memApi || m_memApi->MAPI_lock(true) != 0) return;
    if (IPrefsQuery* prefs = m_memApi->MAPI_prefs()) {
        UINT8 poll[9];
        buildPoll(prefs->value(kIdentityPrefDeviceNumber).toInt(), poll);
        m_memApi->MAPI_writeMIDI(poll, int(sizeof poll));
    }
    m_memApi->MAPI_lock(false);
}
