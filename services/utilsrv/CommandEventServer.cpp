/*
 * Turns doing and undoing into two events sent through one port. Both directions go through send,
 * which hands over the same reply holder, so getReply gives one holder for either of them.
 */
#include "services/utilsrv/CommandEventServer.h"

#include "services/events/EventPort.h"
#include "services/events/MemoryHolder.h"
#include "services/events/UDebug.h"

namespace UtilSrv_tollan {

EventServerCommand::EventServerCommand(EvtSrv_tollan::EventPort* port, UINT32 event,
                                       EvtSrv_tollan::MemoryHolder* payload, UINT32 undoEvent,
                                       EvtSrv_tollan::MemoryHolder* undoPayload, EvtSrv_tollan::MemoryHolder* reply)
    : port_(port), event_(event), payload_(payload), undoEvent_(undoEvent), undoPayload_(undoPayload),
      reply_(reply) {}

// Defaulted here, where MemoryHolder is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
EventServerCommand::~EventServerCommand() = default;

bool EventServerCommand::execute() { return send(event_, payload_.get()); }

bool EventServerCommand::unexecute() { return send(undoEvent_, undoPayload_.get()); }

bool EventServerCommand::send(UINT32 event, EvtSrv_tollan::MemoryHolder* payload) {
    if (!port_) {
        UDEBUG_LOCATION();
        UDebug::dumpError("no port to send event %u to.\n", event);
        return false;
    }
    // Any result other than Done counts as a failure.
    return port_->sendServerPort(event, payload, reply_.get(), EvtSrv_tollan::EvtBehave_Void) ==
           EvtSrv_tollan::EvtResult_Done;
}

} // namespace UtilSrv_tollan
