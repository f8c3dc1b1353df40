#include "framework/transport/TMIDIEventPushThread.h"

#include "framework/transport/TMIDIEvent.h"
#include "framework/transport/TMIDITransport.h"

#include <QtGlobal>

#include <cstring>

static_assert(TMIDIEventPushThread::kRingBytes % TMIDIEventPushThread::kPointerBytes == 0,
              "pointers must never straddle the ring's end unevenly");

TMIDIEventPushThread::TMIDIEventPushThread(TMIDITransport& transport) : m_transport(transport) {}

TMIDIEventPushThread::~TMIDIEventPushThread() {
    if (isRunning()) {
        stop();
        wait();
    }
    while (m_ring.avail() >= kPointerBytes) pop();
}

bool TMIDIEventPushThread::push(std::unique_ptr<TMIDIEvent> event) {
    // Only this side adds bytes, so the space can only grow after the check.
    if (m_ring.space() < kPointerBytes) {
        qWarning("TMIDIEventPushThread: %d messages waiting; system-exclusive message of %lld bytes dropped",
                 kMaxPending, event ? static_cast<long long>(event->bytes.size()) : 0LL);
        return false;
    }
    TMIDIEvent* raw = event.release();
    unsigned char bytes[sizeof raw];
    std::memcpy(bytes, &raw, sizeof raw);
    m_ring.write(bytes, kPointerBytes);
    QMutexLocker locker(&m_waitLock);
    m_wake.wakeOne();
    return true;
}

void TMIDIEventPushThread::stop() {
    QMutexLocker locker(&m_waitLock);
    m_stop = true;
    m_wake.wakeOne();
}

int TMIDIEventPushThread::pending() const {
    return m_ring.avail() / kPointerBytes;
}

std::unique_ptr<TMIDIEvent> TMIDIEventPushThread::pop() {
    TMIDIEvent* raw = nullptr;
    unsigned char bytes[sizeof raw];
    if (m_ring.read(bytes, kPointerBytes) != kPointerBytes) return nullptr;
    std::memcpy(&raw, bytes, sizeof raw);
    return std::unique_ptr<TMIDIEvent>(raw);
}

void TMIDIEventPushThread::run() {
    for (;;) {
        {
            QMutexLocker locker(&m_waitLock);
            while (!m_stop && m_ring.avail() < kPointerBytes) m_wake.wait(&m_waitLock);
        }
        if (m_stop) return; // what is left is freed by the destructor
        while (!m_stop && m_ring.avail() >= kPointerBytes) {
            std::unique_ptr<TMIDIEvent> event = pop();
            if (event && !m_stop) m_transport.doEvent(*event);
        }
    }
}
