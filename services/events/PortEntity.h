#pragma once
// One event port's presence on one transport: a published server entity or one
// client connection. Created by a transport, owned by the event port manager.
#include "services/events/EventDefs.h"

#include <string>

namespace EvtSrv_tollan {

class EventPort;
class MemoryHolder;

class PortEntity {
public:
    // The name is copied: callers often pass temporaries.
    PortEntity(EventPort* port, char const* name) : port_(port), name_(name ? name : "") {}
    PortEntity(PortEntity const&) = delete;
    PortEntity& operator=(PortEntity const&) = delete;
    virtual ~PortEntity() = default;

    EventPort* getEventPort() const { return port_; }
    char const* getPortName() const { return name_.c_str(); }
    // The name's length is read from the entity itself, one load fewer than its first character.
    bool hasPortName() const { return !name_.empty(); }
    // True for the in-process transport's entities, whose sends the event port
    // dispatches without the virtual hops.
    bool isInProcess() const { return inProcess_; }

    virtual _PortEntityKind getPortEntityKind() { return PortEntityKind_None; }
    virtual EventResult makePublic() { return EvtResult_NotHandled; }
    virtual EventResult makeLocal() { return EvtResult_NotHandled; }
    // serverName, reply holder (what the server writes for the client)
    virtual EventResult connect(char const* /*serverName*/, MemoryHolder* /*reply*/) { return EvtResult_NotHandled; }
    virtual EventResult disconnect() { return EvtResult_NotHandled; }
    // Number of client entities registered with this (server) entity.
    virtual UINT32 getRegisteredPortsSum() { return 0; }
    virtual UINT32 getDebugPortsSum() { return 0; }
    virtual char const* getRegisteredPortName(UINT32 /*index*/) { return ""; }
    // Name of the server this client entity is connected to; empty for a server
    // entity or an unconnected one.
    virtual char const* getConnectedPortName() { return ""; }
    // index, event, payload, reply holder or null (synchronous when given), behaviour bits
    virtual EventResult sendRegisteredPort(UINT32 /*index*/, UINT32 /*event*/, MemoryHolder* /*payload*/,
                                           MemoryHolder* /*reply*/, UINT32 /*behavior*/) {
        return EvtResult_NotHandled;
    }
    virtual EventResult sendConnectedPort(UINT32 /*event*/, MemoryHolder* /*payload*/, MemoryHolder* /*reply*/,
                                          UINT32 /*behavior*/) {
        return EvtResult_NotHandled;
    }
    virtual EventResult sendDebugPort(UINT32 /*event*/, MemoryHolder* /*payload*/) { return EvtResult_NotHandled; }
    virtual void flush(int) {}

protected:
    bool inProcess_ = false;

private:
    EventPort* port_;
    std::string name_;
};

} // namespace EvtSrv_tollan
