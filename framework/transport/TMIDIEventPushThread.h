#pragma once
// Hands collected system-exclusive messages from the MIDI thread to the
// transport's readers, one at a time, in arrival order. One thread pushes
// (the reading side, under the transport's input lock), this thread pops.
#include <QThread>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

class TMIDITransport;
struct TMIDIEvent;

class TMIDIEventPushThread : public QThread {
public:
    // Messages that may wait for delivery; a push beyond them is dropped.
    static constexpr int kMaxPending = 2048;

    explicit TMIDIEventPushThread(TMIDITransport& transport);
    // Stops and joins the thread if it still runs, then frees what was never
    // delivered.
    ~TMIDIEventPushThread() override;

    // Queues a message and wakes the thread; false (and the whole message
    // freed, with a log line) when kMaxPending wait or the thread was stopped.
    bool push(std::unique_ptr<TMIDIEvent> event);
    // Asks the thread to end and frees the messages still waiting; a delivery
    // in progress finishes. Join the thread with wait().
    void stop();
    int pending() const;

protected:
    void run() override;

private:
    TMIDITransport& m_transport;
    // Guards the queue and the stop flag; the wait releases it, so a push or a
    // stop between the look at the queue and the wait still wakes the thread.
    // Standard primitives: their waits are visible to the thread checker.
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::deque<std::unique_ptr<TMIDIEvent>> m_queue;
};
