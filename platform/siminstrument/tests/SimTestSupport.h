/*
 * Builds messages byte by byte and drives the simulated instrument with them, so tests can compare
 * exact output. A test feeds bytes to a port; the instrument calls back with outgoing messages and
 * log lines, which are stored under one lock and then fetched through the helpers. Taking the sent
 * messages empties their list, while the log keeps growing. Nothing here advances the clock, so a
 * test must do that itself before it looks for delayed output.
 */
#pragma once
// The simulated instrument under a manual clock, with what it sends and logs
// recorded, over one initial memory per test program (built once: it takes a
// while), and message bytes written out by hand.
#include "platform/siminstrument/SimInitialMemory.h"
#include "platform/siminstrument/SimInstrument.h"
#include "platform/siminstrument/SimScheduler.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace sim_test {

using tollan_sim::Bytes;
using tollan_sim::SimAddress;

inline const tollan_sim::SimMemoryImage& initialImage() {
    static const tollan_sim::SimMemoryImage image = tollan_sim::buildInitialMemory();
    return image;
}

// Written from the layout alone: count, address, data and checksum bytes of a
// bulk dump add up to a multiple of 128.
inline bool checksumHolds(const Bytes& dump) {
    // Twelve bytes is a dump without data: five leading bytes, two of count, three of address, the
    // checksum and the end byte.
    if (dump.size() < 12) return false;
    unsigned sum = 0;
    for (std::size_t i = 5; i + 1 < dump.size(); ++i)
        sum += dump[i];
    return sum % 128 == 0;
}

inline Bytes dumpOf(UINT8 device, SimAddress a, const Bytes& data) {
    Bytes m{0xF0,
            0x43,
            device,
            0x7F,
            0x03,
            static_cast<UINT8>(data.size() >> 7),
            static_cast<UINT8>(data.size() & 0x7F),
            a.hi,
            a.mid,
            a.lo};
    m.insert(m.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (std::size_t i = 5; i < m.size(); ++i)
        sum += m[i];
    // The outer remainder turns 128 into 0 when the sum is already a multiple. For address 0E 0F
    // 00 without data the sum is 29 and the checksum 99.
    m.push_back(static_cast<UINT8>((128 - sum % 128) % 128));
    m.push_back(0xF7);
    return m;
}

inline Bytes bulkRequest(UINT8 device, SimAddress a) {
    // The upper half of this byte tells the kind of message and the lower half the device, so
    // device must be below 16.
    return {0xF0, 0x43, static_cast<UINT8>(0x20 | device), 0x7F, 0x03, a.hi, a.mid, a.lo, 0xF7};
}
inline Bytes parameterRequest(UINT8 device, SimAddress a) {
    return {0xF0, 0x43, static_cast<UINT8>(0x30 | device), 0x7F, 0x03, a.hi, a.mid, a.lo, 0xF7};
}
inline Bytes parameterChange(UINT8 device, SimAddress a, const Bytes& data) {
    Bytes m{0xF0, 0x43, static_cast<UINT8>(0x10 | device), 0x7F, 0x03, a.hi, a.mid, a.lo};
    m.insert(m.end(), data.begin(), data.end());
    m.push_back(0xF7);
    return m;
}
inline Bytes changeRequest(UINT8 device, SimAddress a, const Bytes& data) {
    Bytes m = parameterChange(device, a, data);
    m[2] = static_cast<UINT8>(0x40 | device);
    return m;
}
inline SimAddress addressOfDump(const Bytes& dump) {
    return {dump[7], dump[8], dump[9]};
}
// Needs a dump of at least 12 bytes; with fewer, the range would run backwards.
inline Bytes dataOfDump(const Bytes& dump) {
    return Bytes(dump.begin() + 10, dump.end() - 2);
}

struct Sent {
    int port;
    Bytes bytes;
    friend bool operator==(const Sent&, const Sent&) = default;
};

class SimFixture : public ::testing::Test {
protected:
    SimFixture()
        : sim(
              initialImage(), clock,
              [this](int port, const Bytes& bytes) {
                  std::lock_guard guard(lock);
                  sent.push_back({port, bytes});
              },
              [this](const std::string& line) {
                  std::lock_guard guard(lock);
                  log.push_back(line);
              }) {}

    // What went out since the last call.
    std::vector<Sent> take() {
        std::lock_guard guard(lock);
        return std::exchange(sent, {});
    }
    std::vector<Sent> feed(int port, const Bytes& bytes) {
        // Called without holding the lock, since the callbacks take it and the mutex is not
        // recursive.
        sim.feed(port, bytes);
        return take();
    }
    std::vector<Bytes> answers(int port, const Bytes& bytes) {
        std::vector<Bytes> out;
        for (Sent& each : feed(port, bytes))
            out.push_back(std::move(each.bytes));
        return out;
    }
    std::vector<std::string> logged() {
        std::lock_guard guard(lock);
        return log;
    }
    bool noted(const std::string& part) {
        for (const std::string& line : logged()) {
            // Matches just the log lines that begin with "# "; the same text in another line does
            // not count.
            if (line.rfind("# ", 0) == 0 && line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    std::mutex lock;
    std::vector<Sent> sent;
    std::vector<std::string> log;
    tollan_sim::SimManualScheduler clock;
    // Declared last, so that the lock, lists and clock it uses exist before it and are destroyed
    // after it.
    tollan_sim::SimInstrument sim;
};

} // namespace sim_test
