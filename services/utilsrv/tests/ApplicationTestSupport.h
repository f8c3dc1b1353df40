/*
 * Gives tests a wait with a deadline, a log kept in memory, a fixture that routes the log there,
 * and a snapshot of process-wide state. The fixture's SetUp hands its own LogSink to UDebug, so a
 * test body can check what was logged, and TearDown detaches it again. ProcessSettings is read
 * before and after the code under test, and the two values are compared.
 */
#pragma once
// Helpers shared by the application, extension and launcher tests.
#include "framework/utilities/testing/TestDeadline.h"
#include "services/events/UDebug.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

namespace ApplicationTestSupport {

// Waits on a condition with a deadline, giving the other threads their turn
// between looks.
inline bool waitFor(std::function<bool()> const& condition, int milliseconds = test_deadline::kMustComeMs) {
    // The steady clock keeps the limit independent of changes to the wall clock.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        // Reached only after a failed look, so a condition that already holds succeeds even with a
        // limit of 0.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// Collects the error log.
class LogSink : public UDebug::Sink {
public:
    void open(char const*, int, int) override {}
    void write(int, char const* text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(text);
    }
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    bool contains(std::string const& text) {
        // lines() copies under the lock, so the search runs unlocked and holds up no writer.
        // Calling it with mutex_ held would deadlock.
        for (auto const& line : lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Captures the log for one test and keeps the event server in process.
class EventServerFixture : public ::testing::Test {
protected:
    LogSink log;
    void SetUp() override {
        ::setenv("EVTSRV_STOP_THREAD", "", 1);
        ::setenv("EVTSRV_STOP_FIFO", "", 1);
        ::setenv("EVTSRV_STOP_SOCKET", "", 1);
        UDebug::setSink(&log);
        UDebug::useSyslog("utilsrv-test");
    }
    void TearDown() override {
        UDebug::useStdout();
        // The sink is a member of the fixture, so the pointer must be gone before the fixture is.
        UDebug::setSink(nullptr);
    }
};

// The process-wide settings no library code may change.
struct ProcessSettings {
    std::string umaskLine;
    std::vector<std::pair<void*, int>> dispositions;

    static ProcessSettings read() {
        ProcessSettings s;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("Umask:", 0) == 0) s.umaskLine = line;
        for (int sig = 1; sig < NSIG; ++sig) {
            struct sigaction action {};
            // A signal whose disposition cannot be read leaves no entry, so positions in the list
            // are not signal numbers.
            if (::sigaction(sig, nullptr, &action) != 0) continue;
            s.dispositions.emplace_back(reinterpret_cast<void*>(action.sa_handler), action.sa_flags);
        }
        return s;
    }
    bool operator==(ProcessSettings const& o) const {
        return umaskLine == o.umaskLine && dispositions == o.dispositions;
    }
};

} // namespace ApplicationTestSupport
