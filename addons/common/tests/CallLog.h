#pragma once
// What a fake editor core was asked, by name, in order.
#include <mutex>
#include <string>
#include <vector>

namespace common_test {

class CallLog {
public:
    void record(const std::string& call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }
    std::vector<std::string> calls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    void clearCalls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }

private:
    // The core's own threads record too: m_calls under m_mutex.
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

} // namespace common_test
