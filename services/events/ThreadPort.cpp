/*
 * Implements one end of a link between threads of the same process, where the two ends know each
 * other by registry numbers instead of pointers. A client keeps its server in connected_ and a
 * server keeps its clients in registered_; both send through their manager, which queues a copy of
 * the event for the other end's manager. Incoming events arrive through registerPort,
 * unregisterPort and receive, which call the handlers of the EventPort. Numbers start at 1, so
 * connected_.port being 0 means there is no link.
 */
#include "services/events/EventPort.h"
#include "services/events/MemoryHolder.h"
#include "services/events/ThreadPortManager.h"
#include "services/events/UDebug.h"

namespace EvtSrv_tollan {

ThreadPort::ThreadPort(ThreadPortManager* manager, EventPort* port, char const* name)
    : PortEntity(port, name), manager_(manager), id_(ThreadPortManager::registerEntity(this)) {}

ThreadPort::~ThreadPort() {
    // Leaves the registry first, so no other thread can describe it any more.
    ThreadPortManager::unregisterEntity(id_);
    // Also covers a connected client, which is in the receive map without being public; if the
    // entry has gone already, this does nothing.
    manager_->removeReceivePort(this);
}

// Each registered client is sent a MakeLocal event, on which its receive drops the link and
// destroys the client entity. No answer is awaited. The clients are forgotten even when the
// manager then returns EvtResult_NotPublic.
EventResult ThreadPort::makeLocal() {
    SINT32 const self = id_;
    for (auto const& client : registered_) {
        MemoryHolder empty(0);
        manager_->sendEvent(self, client.port, client.manager, EventType_MakeLocal, PortEntityManager::EvtTyp_Void,
                            &empty, nullptr, EvtBehave_Void);
    }
    registered_.clear();
    return manager_->makeLocal(this);
}

// Blocks until the server's side answers with a Return event. Looking up the name yields numbers,
// not a pointer, so a server that goes away before the send does not leave a dangling reference
// here.
EventResult ThreadPort::connect(char const* serverName, MemoryHolder* reply) {
    ThreadPortManager::PublicPortInfo info;
    if (!serverName || !ThreadPortManager::getConnectEnablePort(serverName, info)) return EvtResult_NoPublicPort;
    connected_ = {info.port, info.name, info.manager};
    MemoryHolder empty(EventPayloadSizeDefault);
    // A null reply would make sendEvent return without waiting, so a local holder stands in when
    // the caller wants no reply data.
    MemoryHolder ownReply(EventPayloadSizeDefault);
    EventResult r = manager_->sendEvent(id_, info.port, info.manager, EventType_Connect,
                                        PortEntityManager::EvtTyp_Void, &empty, reply ? reply : &ownReply,
                                        EvtBehave_Void);
    if (r == EvtResult_Done) {
        // From here on the manager finds this entity by number and can deliver the server's events
        // to it.
        manager_->addReceivePort(this);
        UDebug::dumpDummy("ThreadPort::connect [ %s -> %s ].\n", getPortName(), serverName);
    } else {
        // Clearing the number alone undoes the link; the name and manager left in connected_ are
        // ignored while it is 0.
        connected_.port = 0;
    }
    return r;
}

EventResult ThreadPort::disconnect() {
    if (!connected_.port) return EvtResult_NotHandled;
    MemoryHolder empty(EventPayloadSizeDefault);
    EventResult r = manager_->sendEvent(id_, connected_.port, connected_.manager, EventType_Disconnect,
                                        PortEntityManager::EvtTyp_Void, &empty, nullptr, EvtBehave_Void);
    // Done means the request was queued, not that the server has handled it. If the send fails,
    // the link stays as it was.
    if (r == EvtResult_Done) {
        connected_.port = 0;
        manager_->removeReceivePort(this);
        UDebug::dumpDummy("ThreadPort::disconnect [ %s -> %s ].\n", getPortName(), connected_.name.c_str());
    }
    return r;
}

// The pointer refers to the stored record, so it is valid only until registered_ changes. An index
// past the end gives an empty string, not null.
char const* ThreadPort::getRegisteredPortName(UINT32 index) {
    return index < registered_.size() ? registered_[index].name.c_str() : "";
}

// Passing a reply holder makes the event synchronous and blocks until the peer's Return; without
// one the event is only queued.
EventResult ThreadPort::sendRegisteredPort(UINT32 index, UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                                           UINT32 behavior) {
    if (index >= registered_.size()) return EvtResult_OutOfRange;
    _ThreadPortInfo const peer = registered_[index];
    return manager_->sendEvent(id_, peer.port, peer.manager, reply ? EventType_Sync : EventType_Async, event, payload,
                               reply, behavior);
}

EventResult ThreadPort::sendConnectedPort(UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                                          UINT32 behavior) {
    if (!connected_.port) return EvtResult_NoPeer;
    _ThreadPortInfo const peer = connected_;
    return manager_->sendEvent(id_, peer.port, peer.manager, reply ? EventType_Sync : EventType_Async, event, payload,
                               reply, behavior);
}

// With a null header the client is registered at once and the handler can fill the reply. With a
// header, that event is turned into a ConnectLater in place and registration waits until receive
// sees it. Both paths send a Return, which ends the client's wait in connect.
EventResult ThreadPort::registerPort(SINT32 client, MemoryHolder* header) {
    _ThreadPortInfo info;
    info.port = client;
    if (!ThreadPortManager::describeEntity(client, info.name, info.manager)) return EvtResult_NotHandled;
    MemoryHolder reply(EventPayloadSizeDefault);
    if (!header) {
        // The name is copied because the handler may change registered_ and so invalidate a
        // reference into it.
        std::string const name = setRegisteredPortInfo(info);
        getEventPort()->receiveConnection(name.c_str(), &reply);
    } else {
        _event_header_t h = _event_header_t::load(header->getHeaderPointer());
        h.setType(EventType_ConnectLater);
        h.store(header->getHeaderPointer());
    }
    return manager_->sendEvent(id_, info.port, info.manager, EventType_Return, EvtResult_Done, &reply, nullptr,
                               EvtBehave_Void);
}

// Removes the first record with that number, and does so before the handler runs, so the handler
// sees the client as already gone. An unknown client gives EvtResult_NotHandled.
EventResult ThreadPort::unregisterPort(SINT32 client) {
    for (auto it = registered_.begin(); it != registered_.end(); ++it) {
        if (it->port != client) continue;
        std::string const name = it->name;
        registered_.erase(it);
        getEventPort()->receiveDisconnection(name.c_str());
        return EvtResult_Done;
    }
    return EvtResult_NotHandled;
}

// Handles what execEvent does not treat as a plain connect or disconnect. The header is copied
// first, so type, event and behavior stay readable while a handler uses the holder.
EventResult ThreadPort::receive(SINT32 source, MemoryHolder& holder) {
    holder.rewind();
    _event_header_t h = _event_header_t::load(holder.getHeaderPointer());
    UINT8 const e = h.getEndian();
    EventPort* port = getEventPort();
    switch (h.getType(e)) {
    case EventType_ConnectLater: {
        _ThreadPortInfo info;
        info.port = source;
        // The client may have been destroyed since its request was put off; then there is nobody
        // to register.
        if (!ThreadPortManager::describeEntity(source, info.name, info.manager)) return EvtResult_Done;
        std::string const name = setRegisteredPortInfo(info);
        MemoryHolder reply(EventPayloadSizeDefault);
        // This reply goes nowhere: the client got its Return when registerPort deferred the
        // request.
        port->receiveConnection(name.c_str(), &reply);
        UDebug::dumpDummy("ThreadPort::receive:: delayed to connect [ %s -> %s ].\n", name.c_str(), getPortName());
        return EvtResult_Done;
    }
    case EventType_DisconnectLater:
        UDebug::dumpDummy("ThreadPort::receive:: delayed to disconnect [ %s -> %s ].\n",
                          getPortNameFromPortInfo(source), getPortName());
        unregisterPort(source);
        return EvtResult_Done;
    case EventType_MakeLocal:
        // Only the server this entity is linked to may end it; the same event from another sender
        // is ignored.
        if (connected_.port && connected_.port == source) {
            std::string const server = connected_.name;
            port->receiveMakeLocal(server.c_str());
            connected_.port = 0;
            manager_->removeReceivePort(this);
            port->destroyClientPortEntity(this); // deletes this entity
        }
        return EvtResult_Done;
    case EventType_Sync: {
        _ThreadPortInfo const* found = getPortInfo(source);
        if (!found) {
            UDebug::dumpDummy("ThreadPort::receive:: [ %s ] receive a synchronous event from a unknown port.\n",
                              getPortName());
            return EvtResult_Done;
        }
        // The handler may change this entity or end it: keep what the answer needs.
        _ThreadPortInfo const peer = *found;
        ThreadPortManager* manager = manager_;
        SINT32 const self = id_;
        std::unique_ptr<MemoryHolder> reply = manager->takeReplyHolder();
        EventResult r = port->receive(peer.name.c_str(), h.getEvent(e), &holder, reply.get(), h.getBehavior(e));
        // The handler's result travels in the event field of the Return. The send copies the
        // reply, so the holder can be kept for the next synchronous event straight after.
        manager->sendEvent(self, source, peer.manager, EventType_Return, r, reply.get(), nullptr, EvtBehave_Void);
        manager->keepReplyHolder(std::move(reply));
        return EvtResult_Done;
    }
    case EventType_Async: {
        _ThreadPortInfo const* found = getPortInfo(source);
        if (!found) {
            UDebug::dumpDummy("ThreadPort::receive:: [ %s ] receive a asynchronous event from a unknown port.\n",
                              getPortName());
            return EvtResult_Done;
        }
        std::string const name = found->name;
        return port->receive(name.c_str(), h.getEvent(e), &holder, nullptr, h.getBehavior(e));
    }
    default: return EvtResult_Done;
    }
}

// Checks the server link first, then the clients. The pointer leads into this entity's own records
// and must not be kept across a change of registered_.
ThreadPort::_ThreadPortInfo const* ThreadPort::getPortInfo(SINT32 peer) const {
    if (connected_.port && connected_.port == peer) return &connected_;
    for (auto const& r : registered_)
        if (r.port == peer) return &r;
    return nullptr;
}

char const* ThreadPort::getPortNameFromPortInfo(SINT32 peer) const {
    if (_ThreadPortInfo const* info = getPortInfo(peer)) return info->name.c_str();
    UDebug::dumpDummy("ThreadPort::getPortNameFromPortInfo:: [ %s ] can't get port name.\n", getPortName());
    return "";
}

// Adds a record without looking for an existing one with the same number. The returned reference
// lasts only until registered_ changes again.
std::string const& ThreadPort::setRegisteredPortInfo(_ThreadPortInfo const& info) {
    registered_.push_back(info);
    return registered_.back().name;
}

} // namespace EvtSrv_tollan
