#include "framework/transport/TMIDIEventPushThread.h"
#include "framework/utilities/ThreadJoin.h"

#include "framework/transport/TMIDIEvent.h"
#include "framework/transport/TMIDITransport.h"

#include <QtGlobal>

#include <utility>

TMIDIEventPushThread::TMIDIEventPushThread(TMIDITransport& transport) : m_transport(transport) {}

TMIDIEventPushThread::~TMIDIEventPushThread() {
    if (isRunning()) stop();
    // Joined even when it has ended already (stopped and waited for by the
    // owner through Qt): its last writes must be ours before the members go.
    Tollan_Threads::join(this);
    // Whatever is still queued (a thread never started) goes with m_queue.
}

bool TMIDIEventPushThread::push(std::unique_ptr<TMIDIEvent> event) {
    if (!event) return false;
    {
        std::lock_guard locker(m_lock);
        if (!m_stop && m_queue.size() < static_cast<std::size_t>(kMaxPending)) {
            m_queue.push_back(std::move(event));
            m_wake.notify_one();
            return true;
        }
        if (m_stop) return false; // stopped: nobody would deliver it
    }
    qWarning("TMIDIEventPushThread: %d messages waiting; system-exclusive message of %lld bytes dropped",
             kMaxPending, static_cast<long long>(event->bytes.size()));
    return false;
}

void TMIDIEventPushThread::stop() {
    std::deque<std::unique_ptr<TMIDIEvent>> undelivered;
    {
        std::lock_guard locker(m_lock);
        m_stop = true;
        undelivered.swap(m_queue);
        m_wake.notify_one();
    }
    // Freed outside the lock.
}

int TMIDIEventPushThread::pending() const {
    std::lock_guard locker(m_lock);
    return static_cast<int>(m_queue.size());
}

void TMIDIEventPushThread::run() {
    Tollan_Threads::TRunScope runScope(this);
    for (;;) {
        std::unique_ptr<TMIDIEvent> event;
        {
            std::unique_lock locker(m_lock);
            m_wake.wait(locker, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop) return; // stop() freed what was left
            event = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Delivered without the lock: a reader may push or stop meanwhile.
        m_transport.doEvent(*event);
    }
}
