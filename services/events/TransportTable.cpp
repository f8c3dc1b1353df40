// The transports a default event port manager creates, in this order. Each row is
// skipped when its stop variable is set (to any value, even empty); the editor sets
// the thread, FIFO and socket ones so that only the direct transport runs.
#include "services/events/DirectPortManager.h"
#include "services/events/EventPortManager.h"
#include "services/events/FifoPortManager.h"
#include "services/events/SocketPortManager.h"
#include "services/events/ThreadPortManager.h"

namespace EvtSrv_tollan {

namespace {

std::unique_ptr<PortEntityManager> createDirect(EventPortManager& owner) {
    return std::make_unique<DirectPortManager>(&owner);
}

constexpr EventPortManager::TransportRow transportTable[] = {
    {"EVTSRV_STOP_DIRECT", &createDirect},
    {"EVTSRV_STOP_THREAD", &createThreadPortManager},
    {"EVTSRV_STOP_FIFO", &createFifoPortManager},
    {"EVTSRV_STOP_SOCKET", &createSocketPortManager},
};

} // namespace

std::span<EventPortManager::TransportRow const> EventPortManager::builtInTransports() { return transportTable; }

} // namespace EvtSrv_tollan
