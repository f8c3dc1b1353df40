#include "console/TimerThread.h"
#include "framework/utilities/ThreadJoin.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace {

std::atomic<double> g_vornTimeScale{1.0};

} // namespace

namespace Vorn_Timing {

void setTimeScale(double factor) {
    g_vornTimeScale.store(factor > 0.0 && std::isfinite(factor) ? factor : 1.0);
}

double timeScale() {
    return g_vornTimeScale.load();
}

int scaledInterval(int milliseconds) {
    double const scaled = std::round(double(milliseconds) * timeScale());
    if (!(scaled >= 1.0)) return 1;
    if (scaled > double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return int(scaled);
}

} // namespace Vorn_Timing

// ---- CTimerThread_tollan -----------------------------------------------------------------

CTimerThread_tollan::CTimerThread_tollan(int intervalMs) : QThread(nullptr), m_interval(intervalMs) {}

CTimerThread_tollan::~CTimerThread_tollan() {
    stopThread();
}

void CTimerThread_tollan::startTimer() {
    // Every message from the instrument re-arms the heart-beat: the lock is held
    // only for these few words.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Vorn_Timing::scaledInterval(m_interval));
    m_active.store(true);
    m_wake.notify_all();
}

void CTimerThread_tollan::stopTimer() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_active.store(false);
    m_wake.notify_all();
}

void CTimerThread_tollan::stopThread() {
    {
        // Under the mutex: the thread holds it except while it waits, so the
        // wake-up cannot fall between its test of the flag and its wait.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop.store(true);
        m_wake.notify_all();
    }
    Tollan_Threads::join(this);
}

void CTimerThread_tollan::run() {
    Tollan_Threads::TRunScope runScope(this);
    std::unique_lock<std::mutex> lock(m_mutex);
    // The stop flag is not cleared here: a stop that came before the thread got
    // going must still count.
    while (!m_stop.load()) {
        if (!m_active.load()) {
            m_wake.wait(lock);
            continue;
        }
        if (std::chrono::steady_clock::now() < m_deadline) {
            // Woken early by a new arming, a stop or nothing: look again.
            m_wake.wait_until(lock, m_deadline);
            continue;
        }
        m_active.store(false);
        lock.unlock();
        emit timeOut();
        lock.lock();
    }
}

// ---- CTimer ------------------------------------------------------------------------------

CTimer::CTimer(QObject* parent, QThread::Priority priority) : QThread(parent) {
    QThread::start(QThread::InheritPriority);
    setPriority(priority);
}

CTimer::~CTimer() {
    {
        std::lock_guard<std::mutex> waiting(m_waitMutex);
        m_quit.store(true);
        m_wake.notify_all();
    }
    Tollan_Threads::join(this);
}

template <typename Change>
void CTimer::changeSettings(Change change) {
    if (QThread::currentThread() == this) {
        // Inside the callback or a slot run by the timer: it holds both locks and
        // looks at the state again before it waits.
        std::lock_guard<std::recursive_mutex> settings(m_settingsMutex);
        change();
        m_reevaluate = true;
        return;
    }
    // The timer thread holds the waiting mutex except while it waits: taking it
    // here means the wake-up below reaches a waiting thread.
    std::lock_guard<std::mutex> waiting(m_waitMutex);
    {
        std::lock_guard<std::recursive_mutex> settings(m_settingsMutex);
        change();
    }
    m_wake.notify_all();
}

void CTimer::setTimeoutCallback(TimeoutCallback callback, QObject* argument) {
    std::lock_guard<std::recursive_mutex> settings(m_settingsMutex);
    m_callback = callback;
    m_callbackArgument = argument;
}

void CTimer::setSingleShot(bool singleShot) {
    std::lock_guard<std::recursive_mutex> settings(m_settingsMutex);
    m_singleShot = singleShot;
}

void CTimer::setInterval(int msec) {
    std::lock_guard<std::recursive_mutex> settings(m_settingsMutex);
    m_interval = msec;
}

int CTimer::interval() const {
    std::lock_guard<std::recursive_mutex> settings(m_settingsMutex);
    return m_interval;
}

bool CTimer::isActive() const {
    std::lock_guard<std::recursive_mutex> settings(m_settingsMutex);
    return m_active;
}

bool CTimer::isSingleShot() const {
    std::lock_guard<std::recursive_mutex> settings(m_settingsMutex);
    return m_singleShot;
}

CTimer::State CTimer::state() const {
    std::lock_guard<std::recursive_mutex> settings(m_settingsMutex);
    return m_state;
}

void CTimer::start(int msec) {
    changeSettings([this, msec] {
        m_interval = msec;
        m_active = true;
        m_state = kStateStart;
    });
}

void CTimer::start() {
    changeSettings([this] {
        m_active = true;
        m_state = kStateStart;
    });
}

void CTimer::stop() {
    changeSettings([this] {
        m_active = false;
        m_state = kStateStop;
    });
}

void CTimer::expire() {
    // Waking the thread while it runs is what fires it.
    changeSettings([] {});
}

void CTimer::run() {
    Tollan_Threads::TRunScope runScope(this);
    std::unique_lock<std::mutex> waiting(m_waitMutex);
    std::unique_lock<std::recursive_mutex> settings(m_settingsMutex);
    // The quit flag is not cleared: a destructor that came before the thread got
    // going must still end it.
    while (!m_quit.load()) {
        if (m_state == kStateRunning) {
            auto const interval = std::chrono::milliseconds(Vorn_Timing::scaledInterval(m_interval));
            settings.unlock();
            m_wake.wait_for(waiting, interval);
            settings.lock();
        } else if (m_state == kStateIdle) {
            settings.unlock();
            m_wake.wait(waiting);
            settings.lock();
        }
        if (m_quit.load()) break;
        do {
            m_reevaluate = false;
            evaluate();
        } while (m_reevaluate && !m_quit.load());
    }
}

void CTimer::evaluate() {
    switch (m_state) {
    case kStateStop:
        m_state = kStateIdle;
        break;
    case kStateStart:
        m_state = kStateRunning;
        break;
    case kStateRunning:
        if (!m_active) break;
        if (m_singleShot) {
            m_active = false;
            m_state = kStateIdle;
        }
        if (m_callback) m_callback(m_callbackArgument);
        emit timeout();
        break;
    case kStateIdle:
        break;
    }
}
