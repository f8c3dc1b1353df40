#pragma once
// A command whose execution and undoing are each one event sent to the servers
// of an event port.
#include "services/utilsrv/Command.h"
#include "tollan_types.h"

#include <memory>

namespace EvtSrv_tollan {
class EventPort;
class MemoryHolder;
} // namespace EvtSrv_tollan

namespace UtilSrv_tollan {

class EventServerCommand : public Command {
public:
    // The port is not owned; the payloads and the reply holder are (each may be null).
    EventServerCommand(EvtSrv_tollan::EventPort* port, UINT32 event, EvtSrv_tollan::MemoryHolder* payload,
                       UINT32 undoEvent, EvtSrv_tollan::MemoryHolder* undoPayload,
                       EvtSrv_tollan::MemoryHolder* reply);
    ~EventServerCommand() override;

    // True exactly when the send is done (result 1).
    bool execute() override;
    bool unexecute() override;

    EvtSrv_tollan::MemoryHolder* getReply() const { return reply_.get(); }

private:
    bool send(UINT32 event, EvtSrv_tollan::MemoryHolder* payload);

    EvtSrv_tollan::EventPort* port_;
    UINT32 event_;
    std::unique_ptr<EvtSrv_tollan::MemoryHolder> payload_;
    UINT32 undoEvent_;
    std::unique_ptr<EvtSrv_tollan::MemoryHolder> undoPayload_;
    std::unique_ptr<EvtSrv_tollan::MemoryHolder> reply_;
};

} // namespace UtilSrv_tollan
