/*
 * Incoming bytes are copied into records, queued under one mutex per stage, and handed to the
 * dispatcher by that stage's worker with the mutex released, so producers can keep pushing while a
 * message is handled. The pre-stage passes on each record in turn, while the main stage first
 * thins out queued changes that newer ones have overtaken. The same mutex guards the queue, the
 * stop flag and the quiet clock, and two conditions signal new work and a finished drain. A stop
 * is final: later pushes are dropped, and records still queued are freed with the object.
 */
#include "console/MidiReceiveThread.h"
#include "framework/utilities/ThreadJoin.h"

#include "console/EditorMidiMessages.h"
#include "console/MidiReceive.h"
#include "console/TimerThread.h"


#include <array>
#include <cstring>

namespace {

using VornEditorMidi_tollan::Address;
using VornEditorMidi_tollan::CParameterChange;

// A parameter change to exactly this address (its kind and address fit the length).
bool receiveThreadIsChangeTo(const unsigned char* message, int length, const Address& address) {
    CParameterChange change;
    change.initialize();
    change.setAddress(address);
    return change.compareAddress(length, message);
}

// The sixteen 37 pp 0E changes: a burst of them from the instrument only needs
// its newest value per part.
const std::array<CParameterChange, 16>& receiveThreadReplaceables() {
    // Built once, on first use; the language makes that initialisation safe when several producers
    // arrive together, and afterwards the list is only read.
    static const std::array<CParameterChange, 16> changes = [] {
        std::array<CParameterChange, 16> list;
        for (int part = 0; part < 16; ++part) {
            list[size_t(part)].initialize();
            list[size_t(part)].setAddress(Address(0x37, UINT8(part), 0x0E));
        }
        return list;
    }();
    return changes;
}

bool receiveThreadSameAddress(const CMidiReceiveData& a, const CMidiReceiveData& b) {
    // Both are replaceable, so both hold an address at offsets 5 to 7.
    return std::memcmp(a.data() + 5, b.data() + 5, 3) == 0;
}

bool receiveThreadIsManufacturerMessage(const unsigned char* message, int length) {
    // The length test comes first, so the fixed offsets and the last byte are read only when they
    // exist; the bare F0 43 F7 is refused.
    return length > 3 && message[0] == 0xF0 && message[1] == 0x43 && message[length - 1] == 0xF7;
}

} // namespace

// ---- one queued message -------------------------------------------------------------------------

CMidiReceiveData::CMidiReceiveData(int length, const unsigned char* message)
    : m_length(length > 0 && message ? length : 0) {
    // A null message or a length of zero or less leaves an empty record whose data pointer is
    // null, so length() has to be checked before the bytes are read.
    if (m_length > 0) {
        m_data.reset(new unsigned char[size_t(m_length)]);
        std::memcpy(m_data.get(), message, size_t(m_length));
    }
    for (const CParameterChange& change : receiveThreadReplaceables()) {
        if (change.compareAddress(m_length, m_data.get())) {
            m_replaceable = true;
            break;
        }
    }
}

CMidiReceiveData::CMidiReceiveData(const CMidiReceiveData& other)
    : m_length(other.m_length), m_replaceable(other.m_replaceable) {
    if (m_length > 0) {
        m_data.reset(new unsigned char[size_t(m_length)]);
        std::memcpy(m_data.get(), other.m_data.get(), size_t(m_length));
    }
}

CMidiReceiveData::~CMidiReceiveData() = default;

// ---- the stages' common part ----------------------------------------------------------------------

CMidiReceiveThreadSuper::CMidiReceiveThreadSuper(CMidiReceive* dispatcher)
    : QThread(nullptr), m_dispatcher(dispatcher) {}

CMidiReceiveThreadSuper::~CMidiReceiveThreadSuper() {
    if (isRunning()) stopThread();
    // The queue holds plain pointers and owns them; what a stopped worker left behind is freed
    // here.
    qDeleteAll(m_queue);
    m_queue.clear();
}

void CMidiReceiveThreadSuper::preProcessMessage(const unsigned char*, int) {}

void CMidiReceiveThreadSuper::pushData(const unsigned char* message, int length) {
    if (!message || length <= 0) return;
    // Both tests run before the lock is taken: isStopRequested locks the same non-recursive mutex
    // and would deadlock inside it.
    if (isStopRequested() || !filterMessage(message, length)) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Asked again because a stop may have come between the first test and this lock.
        if (m_stop) return;
        // Must precede the append, or the search for an older voice selection could find and
        // delete the new record itself.
        preProcessMessage(message, length);
        m_queue.append(new CMidiReceiveData(length, message));
        // A caller waiting for quiet waits on while the instrument still talks.
        if (m_waitAll.load() && receiveThreadIsManufacturerMessage(message, length)) m_quietClock.restart();
        m_dataCondition.notify_one();
    }
    // A worker that has finished is not started again.
    if (!isRunning() && !isFinished()) start(QThread::NormalPriority);
}

void CMidiReceiveThreadSuper::waitAllProcessed() {
    // The worker itself must not wait here, since it would be waiting for its own progress.
    if (!isRunning() || QThread::currentThread() == this) return;
    setPriority(QThread::HighPriority);
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Idle: nothing queued and nothing in hand.
        if (!m_stop && (m_processing.load() || !m_queue.isEmpty())) {
            m_quietClock.restart();
            m_waitAll.store(1);
            m_dataCondition.notify_one();
            m_allProcessed.wait(lock, [this] { return !m_waitAll.load() || m_stop; });
            // After a stop the worker may not have cleared the request, so the caller does.
            m_waitAll.store(0);
        }
    }
    if (isRunning()) setPriority(QThread::NormalPriority);
}

void CMidiReceiveThreadSuper::stopThread() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = 1;
        m_dataCondition.notify_all();
        // A caller waiting for quiet must not wait for a thread that is gone.
        m_allProcessed.notify_all();
    }
    // Joined with the mutex released, because the worker needs it to see m_stop and leave its
    // loop.
    Tollan_Threads::join(this);
}

bool CMidiReceiveThreadSuper::isQueueEmpty() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.isEmpty();
}

bool CMidiReceiveThreadSuper::isStopRequested() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stop != 0;
}

int CMidiReceiveThreadSuper::queueSize() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_queue.size());
}

// ---- pre-stage ---------------------------------------------------------------------------------------

CPreMidiReceiveThread::CPreMidiReceiveThread(CMidiReceive* dispatcher) : CMidiReceiveThreadSuper(dispatcher) {}

CPreMidiReceiveThread::~CPreMidiReceiveThread() {
    // run belongs to this class: it ends before this part of the object goes.
    if (isRunning()) stopThread();
}

bool CPreMidiReceiveThread::filterMessage(const unsigned char*, int) {
    return true;
}

void CPreMidiReceiveThread::run() {
    Tollan_Threads::TRunScope runScope(this);
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        m_processing.store(1);
        if (!m_queue.isEmpty()) {
            std::unique_ptr<CMidiReceiveData> record(m_queue.takeFirst());
            lock.unlock();
            if (m_dispatcher) m_dispatcher->preReceiveMessage(record->length(), record->data(), false);
            record.reset();
            lock.lock();
        }
        if (m_queue.isEmpty() && !m_stop) {
            m_processing.store(0);
            // Drained: a caller waiting here has what it waited for.
            m_waitAll.store(0);
            m_allProcessed.notify_one();
            // The queue test and the wait share one hold of the mutex, so no push slips in
            // between; a spurious wake-up just goes round the loop again.
            m_dataCondition.wait(lock);
        }
    }
    m_processing.store(0);
}

// ---- main stage --------------------------------------------------------------------------------------

CMidiReceiveThread::CMidiReceiveThread(CMidiReceive* dispatcher) : CMidiReceiveThreadSuper(dispatcher) {}

CMidiReceiveThread::~CMidiReceiveThread() {
    if (isRunning()) stopThread();
}

bool CMidiReceiveThread::filterMessage(const unsigned char* message, int length) {
    // The heart-beat replies are the pre-stage's alone.
    return !receiveThreadIsChangeTo(message, length, Address(0x70, 0x01, 0x00)) &&
           !receiveThreadIsChangeTo(message, length, Address(0x70, 0x00, 0x06));
}

void CMidiReceiveThread::preProcessMessage(const unsigned char* message, int length) {
    // Guards the read of message[6], the part number of a 37 pp 03 change.
    if (length <= 8) return;
    Address voiceNumber(0x37, message[6], 0x03);
    Address const voiceModeNumber(0x65, 0x00, 0x02);
    if (!receiveThreadIsChangeTo(message, length, voiceNumber)) {
        if (!receiveThreadIsChangeTo(message, length, voiceModeNumber)) return;
        voiceNumber = voiceModeNumber;
    }
    // Only the newest voice selection of a part is worth running.
    for (qsizetype i = 0; i < m_queue.size(); ++i) {
        if (receiveThreadIsChangeTo(m_queue[i]->data(), m_queue[i]->length(), voiceNumber)) {
            // A new 37 02 03 removes a queued 37 02 03 but leaves 37 05 03 alone. The new
            // selection then runs from the tail, after everything queued in between.
            delete m_queue.takeAt(i);
            return;
        }
    }
}

void CMidiReceiveThread::dropReplacedMessages() {
    // From the newest back through the run of replaceable records at the tail;
    // the oldest record never starts a search.
    for (qsizetype i = m_queue.size() - 1; i >= 1 && m_queue[i]->isReplaceable(); --i) {
        // A record of another kind ends the run, so no change is dropped across it. With A1 B1 A2
        // B2 queued, B2 removes B1, then A2 removes A1, leaving A2 B2.
        for (qsizetype j = i - 1; j >= 0 && m_queue[j]->isReplaceable(); --j) {
            if (receiveThreadSameAddress(*m_queue[j], *m_queue[i])) {
                delete m_queue.takeAt(j);
                // Taking out an earlier record moves the current one down a place, and i has to
                // follow it.
                --i;
            }
        }
    }
}

void CMidiReceiveThread::processQueue() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_queue.isEmpty() && !m_stop) {
        // Repeated before every take, as more changes may have arrived while the mutex was free.
        dropReplacedMessages();
        std::unique_ptr<CMidiReceiveData> record(m_queue.takeFirst());
        lock.unlock();
        // The length test protects the read of the first byte; anything not starting with F0 is
        // passed on as a channel message.
        if (m_dispatcher && record->length() > 0)
            m_dispatcher->receiveMessage(record->length(), record->data(), record->data()[0] != 0xF0);
        record.reset();
        lock.lock();
    }
    lock.unlock();
    if (m_dispatcher) m_dispatcher->completeDeferredBulk();
}

void CMidiReceiveThread::run() {
    Tollan_Threads::TRunScope runScope(this);
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        m_processing.store(1);
        // processQueue takes the mutex itself, so it has to be free here.
        lock.unlock();
        processQueue();
        lock.lock();
        // A message may have been queued between the last look at the queue and this lock; it is
        // processed before the worker counts as idle.
        if (!m_queue.isEmpty() || m_stop) continue;
        m_processing.store(0);
        while (m_queue.isEmpty() && !m_stop) {
            if (!m_waitAll.load()) {
                m_dataCondition.wait(lock);
                continue;
            }
            qint64 const quietMs = Vorn_Timing::scaledInterval(kQuietMs);
            qint64 const quiet = m_quietClock.isValid() ? m_quietClock.elapsed() : quietMs;
            // Sleeps only for the rest of the interval: with 500 ms wanted and 200 gone, 300
            // remain. A push ends the sleep early, and the quiet is measured again once its
            // message is processed.
            if (quiet < quietMs) m_dataCondition.wait_for(lock, std::chrono::milliseconds(quietMs - quiet));
            if (m_stop || !m_queue.isEmpty() || !m_waitAll.load()) continue;
            if (!m_quietClock.isValid() || m_quietClock.elapsed() >= quietMs) {
                m_waitAll.store(0);
                m_allProcessed.notify_one();
            }
        }
    }
    m_processing.store(0);
}
