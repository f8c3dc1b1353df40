/*
 * Keeps tasks in a map ordered by due time and then by a running number, and runs them from the
 * front. The manual scheduler does so inside advance(), setting its clock to each task's due time;
 * the real-time one sleeps on a condition variable in its own thread. Both take a task out of the
 * map and release the lock before calling it, so a task may schedule others.
 */
#include "platform/siminstrument/SimScheduler.h"

#include <algorithm>

namespace tollan_sim {

std::chrono::microseconds SimManualScheduler::now() const {
    std::lock_guard guard(m_lock);
    return m_now;
}

void SimManualScheduler::schedule(std::chrono::milliseconds delay, Task task) {
    std::lock_guard guard(m_lock);
    const auto due =
        m_now + (delay.count() > 0 ? std::chrono::microseconds(delay) : std::chrono::microseconds(0));
    // Without the running number, emplace would drop the second of two tasks due at the same time.
    m_tasks.emplace(std::make_pair(due, m_sequence++), std::move(task));
}

void SimManualScheduler::advance(std::chrono::milliseconds by) {
    std::unique_lock guard(m_lock);
    const auto until = m_now + std::chrono::microseconds(by);
    // A task may schedule more; those that fall due before the end run too.
    while (!m_tasks.empty() && m_tasks.begin()->first.first <= until) {
        auto first = m_tasks.begin();
        // With tasks due at 10 and 30 ms, advance(20 ms) from 0 runs the first with now() at 10
        // ms.
        m_now = std::max(m_now, first->first.first);
        Task task = std::move(first->second);
        m_tasks.erase(first);
        guard.unlock();
        task();
        guard.lock();
    }
    m_now = std::max(m_now, until);
}

std::size_t SimManualScheduler::pending() const {
    std::lock_guard guard(m_lock);
    return m_tasks.size();
}

// The thread starts last, as m_thread is declared after the members run() uses.
SimRealTimeScheduler::SimRealTimeScheduler() : m_thread([this] { run(); }) {}

SimRealTimeScheduler::~SimRealTimeScheduler() {
    {
        std::lock_guard guard(m_lock);
        // Set under the lock, so run() cannot miss it between testing the flag and starting to
        // wait.
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

std::chrono::microseconds SimRealTimeScheduler::now() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_start);
}

void SimRealTimeScheduler::schedule(std::chrono::milliseconds delay, Task task) {
    {
        std::lock_guard guard(m_lock);
        const auto due = std::chrono::steady_clock::now() + std::max(delay, std::chrono::milliseconds(0));
        m_tasks.emplace(std::make_pair(due, m_sequence++), std::move(task));
    }
    m_wake.notify_all();
}

void SimRealTimeScheduler::run() {
    std::unique_lock guard(m_lock);
    while (!m_stop) {
        if (m_tasks.empty()) {
            m_wake.wait(guard);
            continue;
        }
        auto first = m_tasks.begin();
        // A wake before the due time starts over, since an earlier task may have come.
        if (m_wake.wait_until(guard, first->first.first) == std::cv_status::no_timeout) continue;
        // Due: the first task may have changed while waiting.
        first = m_tasks.begin();
        if (m_stop || first == m_tasks.end() || first->first.first > std::chrono::steady_clock::now())
            continue;
        Task task = std::move(first->second);
        m_tasks.erase(first);
        guard.unlock();
        task();
        guard.lock();
    }
}

} // namespace tollan_sim
