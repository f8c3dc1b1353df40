/*
 * Gives event tests a port that notes each callback and then passes it to the base class, and a
 * manager with a fixed host name and a fake sleep. An incoming event is counted in receive;
 * receiveMain then copies its payload, runs the test's hook and encodes an answer if one was asked
 * for. The notes are plain public members without a lock, so a test must not read them while
 * another thread is delivering events.
 */
#pragma once
// Helpers shared by the event server tests: a recording port, environment and log
// guards, and managers whose host name and sleeps are injected.
#include "services/events/Convertor.h"
#include "services/events/DirectPortManager.h"
#include "services/events/EventPort.h"
#include "services/events/EventPortManager.h"
#include "services/testsupport/EnvGuard.h"
#include "services/testsupport/InProcessManager.h"
#include "services/testsupport/LogCapture.h"

#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace evt_test {

using namespace EvtSrv_tollan;

struct Received {
    std::string source;
    UINT32 event;
    std::string payload; // the payload bytes as the handler saw them
    bool withReply;
    std::thread::id thread;
};

// A port that records what reaches its handler and, for synchronous events,
// answers with the event number plus 1000.
class RecordingPort : public EventPort {
public:
    explicit RecordingPort(EventPortManager* m, std::string serverName = "") : EventPort(m), server_(std::move(serverName)) {}

    using EventPort::getServerPortName;
    // The using line above keeps the base class's other overloads visible, which this override
    // would hide. The pointer stays valid until server_ changes.
    char const* getServerPortName() override { return server_.c_str(); }

    EventResult receive(char const* source, UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                        UINT32 behavior) override {
        // Counted before the base class decides anything, so a call that never gets as far as
        // receiveMain still counts.
        ++receiveCalls;
        return EventPort::receive(source, event, payload, reply, behavior);
    }

    EventResult receiveMain(char const* source, UINT32 event, MemoryHolder* payload, MemoryHolder* reply) override {
        // A null source becomes an empty string, as building std::string from null is undefined.
        // The payload is copied by size, so zero bytes survive.
        Received r{source ? source : "", event,
                   std::string(reinterpret_cast<char const*>(payload->getPointer()), payload->getSize()),
                   reply != nullptr, std::this_thread::get_id()};
        received.push_back(r);
        // Kept for comparing identity; the holder may be gone once the handler has returned.
        lastPayload = payload;
        lastOffset = payload->tell();
        // Runs after the record is stored, so the hook already finds this event in received.
        if (onReceive) onReceive(event);
        // Event 7 is answered with 1007, whatever handlerResult says.
        if (reply) Convertor::encode(*reply, UINT32(event + 1000));
        return handlerResult;
    }
    void receiveConnection(char const* client, MemoryHolder* reply) override {
        connections.push_back(client);
        if (reply && !connectReply.empty()) Convertor::encode(*reply, connectReply);
        EventPort::receiveConnection(client, reply);
    }
    void receiveDisconnection(char const* client) override {
        disconnections.push_back(client);
        EventPort::receiveDisconnection(client);
    }
    void receiveMakeLocal(char const* server) override {
        makeLocals.push_back(server);
        if (onMakeLocal) onMakeLocal(server);
        EventPort::receiveMakeLocal(server);
    }
    void notifyConnectPortEntityKind(_PortEntityKind kind) override { kinds.push_back(kind); }

    std::string server_;
    std::vector<Received> received;
    std::vector<std::string> connections, disconnections, makeLocals;
    std::vector<_PortEntityKind> kinds;
    std::string connectReply;
    EventResult handlerResult = EvtResult_Done;
    std::function<void(UINT32)> onReceive;
    std::function<void(std::string const&)> onMakeLocal;
    int receiveCalls = 0;
    MemoryHolder* lastPayload = nullptr;
    UINT32 lastOffset = 0;
};

using tollan_test::createDirectTransport;
using tollan_test::directOnly;
using tollan_test::EnvGuard;
using tollan_test::LogCapture;

// A manager on host "studio" whose sleeps are counted, not slept.
struct TestManager {
    int sleeps = 0;
    std::vector<SINT32> sleepTimes;
    // Declared last and so destroyed first, while the counters its sleep callback writes to still
    // exist.
    std::unique_ptr<EventPortManager> manager;

    explicit TestManager(EventPortManager::TransportRow const* rows = directOnly, UINT32 count = 1) {
        EventPortManager::Options o;
        o.hostName = [](std::string& h) {
            h = "studio";
            return true;
        };
        // Holds this, so a TestManager must stay where it was built.
        o.sleep = [this](SINT32 ms) {
            ++sleeps;
            sleepTimes.push_back(ms);
        };
        o.transports = rows;
        o.transportsCount = count;
        manager = std::make_unique<EventPortManager>(std::move(o));
    }
    EventPortManager* operator->() const { return manager.get(); }
    EventPortManager* get() const { return manager.get(); }
    // Null if the first transport is of another type, as with other rows.
    DirectPortManager* direct() const { return dynamic_cast<DirectPortManager*>(manager->getPortEntityManager(0)); }
};

// Asked afresh on each call, so a forked child gets its own id.
inline std::string pid() { return std::to_string(getpid()); }

} // namespace evt_test
