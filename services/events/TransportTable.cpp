// The transports a default event port manager creates, in this order. Each row is
// skipped when its stop variable is set (to any value, even empty).
// Only the direct transport exists so far; the thread, FIFO and socket transports
// are added here, as rows in that order after the direct one, when they are built.
#include "services/events/DirectPortManager.h"
#include "services/events/EventPortManager.h"

namespace EvtSrv_tollan {

namespace {

std::unique_ptr<PortEntityManager> createDirect(EventPortManager& owner) {
    return std::make_unique<DirectPortManager>(&owner);
}

constexpr EventPortManager::TransportRow transportTable[] = {
    {"EVTSRV_STOP_DIRECT", &createDirect},
    // Added in this order once each transport is finished:
    // {"EVTSRV_STOP_THREAD", &createThreadPortManager},
    // {"EVTSRV_STOP_FIFO", &createFifoPortManager},
    // {"EVTSRV_STOP_SOCKET", &createSocketPortManager},
};

} // namespace

std::span<EventPortManager::TransportRow const> EventPortManager::builtInTransports() { return transportTable; }

} // namespace EvtSrv_tollan
