#pragma once
// Time for the simulated instrument: the clock its log lines carry and the
// delayed sends of its delay fault. Tests drive a manual scheduler; the
// program runs a real-time one.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace tollan_sim {

class SimScheduler {
public:
    using Task = std::function<void()>;
    virtual ~SimScheduler() = default;
    // Time since the scheduler started.
    virtual std::chrono::microseconds now() const = 0;
    // Runs the task once, delay from now, on the scheduler's own terms. Tasks
    // due at the same time run in the order they were given.
    virtual void schedule(std::chrono::milliseconds delay, Task task) = 0;
};

// Time moves only when advance() is called; due tasks run on its caller's thread.
class SimManualScheduler final : public SimScheduler {
public:
    std::chrono::microseconds now() const override;
    void schedule(std::chrono::milliseconds delay, Task task) override;
    // Moves time on, running every task that falls due on the way at its time.
    void advance(std::chrono::milliseconds by);
    std::size_t pending() const;

private:
    mutable std::mutex m_lock;
    std::chrono::microseconds m_now{0};
    std::uint64_t m_sequence = 0;
    std::map<std::pair<std::chrono::microseconds, std::uint64_t>, Task> m_tasks;
};

// The steady clock; tasks run on a thread of the scheduler's own. Tasks not yet
// due when it is destroyed are dropped; a running one is waited for.
class SimRealTimeScheduler final : public SimScheduler {
public:
    SimRealTimeScheduler();
    ~SimRealTimeScheduler() override;
    SimRealTimeScheduler(const SimRealTimeScheduler&) = delete;
    SimRealTimeScheduler& operator=(const SimRealTimeScheduler&) = delete;

    std::chrono::microseconds now() const override;
    void schedule(std::chrono::milliseconds delay, Task task) override;

private:
    void run();

    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::uint64_t m_sequence = 0;
    std::map<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>, Task> m_tasks;
    std::thread m_thread;
};

} // namespace tollan_sim
