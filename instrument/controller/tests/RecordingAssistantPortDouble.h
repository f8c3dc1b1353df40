#pragma once
// Test double of the controller's port: published as "Port_CoreModelandAssistant",
// it records every job event it receives and answers with a scripted result and
// scripted slots behind it, written with the jobs' own reply encoders. It stands
// in for the assistant, which the client interface talks to over the real event
// transport.
#include "instrument/controller/ClientInterface.h"
#include "instrument/jobs/JobPayload.h"
#include "services/events/EventPort.h"
#include "services/events/MemoryHolder.h"

#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace cma_client_test {

class RecordingAssistantPortDouble : public EvtSrv_tollan::EventPort {
public:
    struct Received {
        UINT32 event;
        std::vector<UINT32> slots; // the payload as 4-byte slots, in the writer's order
        bool withReply;
        bool probe; // what the probe said when the event arrived
    };
    struct Answer {
        UINT32 delivery = 1;       // the dispatch's answer
        UINT32 result = 1;         // the byte in the reply's first slot
        std::vector<UINT32> slots; // behind the result slot
        bool reversed = false;     // written byte-reversed under mark 1
    };

    explicit RecordingAssistantPortDouble(EvtSrv_tollan::EventPortManager* manager) : EventPort(manager) {
        published = makePublic(CMA_tollan::CmaEventPortName);
    }
    ~RecordingAssistantPortDouble() override { finish(); }

    EvtSrv_tollan::EventResult receiveMain(char const*, UINT32 event, EvtSrv_tollan::MemoryHolder* payload,
                                           EvtSrv_tollan::MemoryHolder* reply) override {
        Received r{event, {}, reply != nullptr, probe ? probe() : false};
        if (payload) {
            UINT32 const size = payload->getSize();
            UINT8 const* p = payload->getPointer();
            for (UINT32 at = 0; at + 4 <= size; at += 4) {
                UINT32 w = 0;
                std::memcpy(&w, p + at, 4);
                r.slots.push_back(w);
            }
        }
        received.push_back(r);
        Answer const a = answers.count(event) ? answers[event] : Answer{};
        if (reply && a.delivery == 1) {
            reply->clear();
            if (a.reversed) reply->setEndian(EvtSrv_tollan::MemoryEndianReversed);
            CMA_tollan::jobpayload::writeResult(*reply, a.result);
            for (UINT32 w : a.slots)
                CMA_tollan::jobpayload::writeU32(*reply, a.reversed ? __builtin_bswap32(w) : w);
        }
        return a.delivery;
    }

    std::vector<UINT32> events() const {
        std::vector<UINT32> out;
        for (auto const& r : received)
            out.push_back(r.event);
        return out;
    }

    EvtSrv_tollan::EventResult published = 0;
    std::map<UINT32, Answer> answers;
    std::vector<Received> received;
    std::function<bool()> probe;
};

} // namespace cma_client_test
