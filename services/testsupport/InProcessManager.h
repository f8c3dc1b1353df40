#pragma once
// An event port manager for tests: the in-process transport only, a fixed host
// name, and connect retries that do not sleep.
#include "services/events/DirectPortManager.h"
#include "services/events/EventPortManager.h"

#include <memory>
#include <string>

namespace tollan_test {

inline std::unique_ptr<EvtSrv_tollan::PortEntityManager> createDirectTransport(EvtSrv_tollan::EventPortManager& owner) {
    return std::make_unique<EvtSrv_tollan::DirectPortManager>(&owner);
}

// The direct transport alone, whatever transports the built-in table gains later.
inline constexpr EvtSrv_tollan::EventPortManager::TransportRow directOnly[] = {
    {"EVTSRV_STOP_DIRECT", &createDirectTransport}};

inline std::unique_ptr<EvtSrv_tollan::EventPortManager> makeInProcessManager(std::string hostName) {
    EvtSrv_tollan::EventPortManager::Options options;
    options.hostName = [hostName = std::move(hostName)](std::string& name) {
        name = hostName;
        return true;
    };
    options.sleep = [](SINT32) {};
    options.transports = directOnly;
    options.transportsCount = 1;
    return std::make_unique<EvtSrv_tollan::EventPortManager>(std::move(options));
}

} // namespace tollan_test
