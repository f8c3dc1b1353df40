#pragma once
// Interval timers that run on threads of their own, so they keep time while the
// user-interface thread is busy: the one-shot CTimerThread_tollan (heart-beat,
// bulk and identity time-outs, the main editor's sync-dialog delay) and the more
// general CTimer with a callback. Both read the process-wide time scale, which
// stretches or shrinks every interval of this library's timers alike.
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Vorn_Timing {

// Factor on every interval of the library's interval timers, of the
// heart-beat poll and of a store's wait for its answer; 1 unless someone (a
// test) changes it. Values at or below 0 are taken as 1.
void setTimeScale(double factor);
double timeScale();
// The interval as it is waited for: at least 1 ms.
int scaledInterval(int milliseconds);

} // namespace Vorn_Timing

// One-shot timer: after startTimer it emits timeOut() once, one interval after
// the call, unless startTimer comes again first (which postpones it to one
// interval after that call) or stopTimer. The owner starts the thread
// (QThread::start); it then runs until the object goes. Its locks are the
// standard ones, so the thread checker sees what they guard.
class CTimerThread_tollan : public QThread {
    Q_OBJECT
public:
    explicit CTimerThread_tollan(int intervalMs);
    // Stops the thread and waits for it.
    ~CTimerThread_tollan() override;

    // Arm and disarm; any thread (also the timer's own, inside a slot).
    void startTimer();
    void stopTimer();

    // Ends the thread for good (the owner's teardown); arming afterwards is harmless.
    void stopThread();

    int interval() const { return m_interval; }
    bool isTimerActive() const { return m_active.load(); }

signals:
    void timeOut();

protected:
    void run() override;

private:
    std::condition_variable m_wake;
    // Held by the thread except while it waits or emits.
    std::mutex m_mutex;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_active{false};
    // When an armed timer fires; guarded by the mutex.
    std::chrono::steady_clock::time_point m_deadline;
    const int m_interval;
};

// Periodic or single-shot timer with an optional callback, on a thread of its
// own. Calls from other threads wake the timer thread; calls from inside its own
// callback or slots make it evaluate its state again instead.
class CTimer : public QThread {
    Q_OBJECT
public:
    using TimeoutCallback = void (*)(QObject* argument);

    enum State : int { kStateStart = 0, kStateStop = 1, kStateRunning = 2, kStateIdle = 3 };

    // Starts the thread at once (inherited priority, then the given one); idle.
    CTimer(QObject* parent, QThread::Priority priority);
    ~CTimer() override;

    void setTimeoutCallback(TimeoutCallback callback, QObject* argument);
    void setSingleShot(bool singleShot);
    void setInterval(int msec);

    int interval() const;
    bool isActive() const;
    bool isSingleShot() const;
    State state() const;

signals:
    void timeout();

public slots:
    void start(int msec);
    void start();
    void stop();
    // Fires now when running.
    void expire();

protected:
    void run() override;

private:
    // Applies a change of the settings: on the timer's own thread by asking for
    // another evaluation, elsewhere by waking the thread.
    template <typename Change>
    void changeSettings(Change change);
    void evaluate();

    mutable std::recursive_mutex m_settingsMutex;
    std::mutex m_waitMutex;
    std::condition_variable m_wake;
    State m_state = kStateIdle;
    bool m_reevaluate = false;
    int m_interval = 0;
    bool m_active = false;
    bool m_singleShot = false;
    TimeoutCallback m_callback = nullptr;
    QObject* m_callbackArgument = nullptr;
    std::atomic<bool> m_quit{false};
};
