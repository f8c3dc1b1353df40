#pragma once
// Hands collected system-exclusive messages from the MIDI thread to the
// transport's readers, one at a time, in arrival order. One thread pushes
// (the reading side, under the transport's input lock), this thread pops.
#include "framework/utilities/CircularBuffer.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <memory>

class TMIDITransport;
struct TMIDIEvent;

class TMIDIEventPushThread : public QThread {
public:
    static constexpr SINT32 kRingBytes = 16384;
    // Whole pointers travel through the ring: 8 bytes here, so 2048 wait.
    static constexpr SINT32 kPointerBytes = static_cast<SINT32>(sizeof(TMIDIEvent*));
    static constexpr SINT32 kMaxPending = kRingBytes / kPointerBytes;

    explicit TMIDIEventPushThread(TMIDITransport& transport);
    // Stops and joins the thread if it still runs, then frees what was never
    // delivered.
    ~TMIDIEventPushThread() override;

    // Queues a message and wakes the thread; false (and the message freed,
    // with a log line) when the ring is full.
    bool push(std::unique_ptr<TMIDIEvent> event);
    // Asks the thread to end; join it with wait().
    void stop();
    int pending() const;

protected:
    void run() override;

private:
    std::unique_ptr<TMIDIEvent> pop();

    TMIDITransport& m_transport;
    std::atomic<bool> m_stop{false};
    // Taken around the check-and-wait and around every wake, so no wake is lost.
    QMutex m_waitLock;
    QWaitCondition m_wake;
    CircularBuffer m_ring{kRingBytes};
};
