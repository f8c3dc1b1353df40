#pragma once
// Fixtures of the stream tests: an in-process event manager and a sink that keeps
// the payload bytes of every event it receives.
#include "services/events/EventPort.h"
#include "services/events/EventPortManager.h"
#include "services/events/MemoryHolder.h"
#include "services/testsupport/InProcessManager.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace strm_test {

using EvtSrv_tollan::EventPort;
using EvtSrv_tollan::EventPortManager;
using EvtSrv_tollan::EventResult;
using EvtSrv_tollan::MemoryHolder;
using Bytes = std::vector<UINT8>;

// A manager with the in-process transport only; connect retries do not sleep.
inline std::unique_ptr<EventPortManager> makeEventManager() { return tollan_test::makeInProcessManager("strm"); }

class RecordingSink : public EventPort {
public:
    RecordingSink(EventPortManager* m, char const* name) : EventPort(m) { makePublic(name); }
    EventResult receiveMain(char const*, UINT32 event, MemoryHolder* payload, MemoryHolder*) override {
        events.push_back(event);
        payloads.emplace_back(payload->getPointer(), payload->getPointer() + payload->getSize());
        if (onReceive) onReceive();
        return result;
    }
    std::vector<UINT32> events;
    std::vector<Bytes> payloads;
    std::function<void()> onReceive;
    EventResult result = 1;
};

// The bytes of MIDI records: {L, group, message, padding} per message.
inline Bytes midiRecords(std::vector<std::pair<UINT32, Bytes>> const& messages) {
    Bytes out;
    auto word = [&](UINT32 v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<UINT8>(v >> (8 * i)));
    };
    for (auto const& [group, message] : messages) {
        word(static_cast<UINT32>(message.size()) + 4);
        word(group);
        out.insert(out.end(), message.begin(), message.end());
        while (out.size() % 4) out.push_back(0);
    }
    return out;
}

} // namespace strm_test
