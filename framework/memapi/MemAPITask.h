#pragma once
// The background thread of the parameter memory: the one place through which
// a change is announced to the observers of an address, and, when woken, a
// scan for parameters flagged dirty, which are announced and, for the sm flag
// set, sent to the instrument.
#include "IMemAPI.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

class MemAPITask : public QThread {
    Q_OBJECT

public:
    // The longest single wait of run before it looks at its flags again.
    static constexpr unsigned long kWaitStepMs = 750;

    explicit MemAPITask(IMemAPI* api);
    // Requests termination and waits for run to end.
    ~MemAPITask() override;

    MemAPITask(const MemAPITask&) = delete;
    MemAPITask& operator=(const MemAPITask&) = delete;

    // Counts one wake request and wakes the thread. Any thread.
    void alert() const;
    bool wakeRequest() const { return m_wakeRequests.load() > 0; }
    // Sets the stop flag and wakes the thread. Any thread.
    virtual void requestTermination();
    // Activates the observer of the address unless notifications are
    // suspended; true when one was activated. Any thread. lockHeld: a scope of
    // the calling thread holds the interface mutex for the whole call (a commit
    // walking its records), so the call takes no lock of its own.
    bool alertProxy(int block, int parameter, int channel, bool lockHeld = false);
    // Announces the dirty parameters of one block.
    virtual void processSingleElement(int block);

    bool stopRequested() const { return m_stop.load(); }

protected:
    void run() override;

private:
    // Takes the interface mutex by polling; false when stopped meanwhile.
    bool pollLock();

    // Holds the interface mutex taken by pollLock for a scope, so every exit
    // gives it back.
    class PolledLock {
    public:
        explicit PolledLock(MemAPITask& task) : m_api(task.m_api), m_locked(task.pollLock()) {}
        ~PolledLock() {
            if (m_locked)
                m_api->MAPI_lock(false);
        }
        PolledLock(const PolledLock&) = delete;
        PolledLock& operator=(const PolledLock&) = delete;
        // False when the task was stopped before the mutex was free.
        bool locked() const { return m_locked; }

    private:
        IMemAPI* m_api;
        bool m_locked;
    };

    IMemAPI* m_api;
    // The wait and alert share the mutex, so no wake-up falls between a
    // look at the count and the wait. Standard primitives: their waits are
    // visible to the thread checker.
    mutable std::mutex m_waitMutex;
    mutable std::condition_variable m_wakeCondition;
    std::atomic<bool> m_stop{false};
    mutable std::atomic<SINT32> m_wakeRequests{0};
};
