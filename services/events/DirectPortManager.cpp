/*
 * Connects event ports within one process by calling straight into the target entity. The manager
 * keeps a table with an entry for each live DirectPort, which adds itself on construction and
 * removes itself on destruction; servers are looked up there by public name, and stacked events
 * find their ports again by id. A connection is a pair of plain pointers, the client's connected_
 * and an entry in the server's registered_, so both sides must be cleared before either entity
 * goes away. Handlers run in the middle of these operations and may change the table or the lists,
 * which dictates much of the order of steps below.
 */
#include "services/events/DirectPortManager.h"

#include "services/events/EventPort.h"
#include "services/events/EventPortManager.h"
#include "services/events/MemoryHolder.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace EvtSrv_tollan {

// ---- DirectPortManager ----------------------------------------------------

DirectPortManager::DirectPortManager(EventPortManager* owner) : owner_(owner) {}

DirectPortManager::~DirectPortManager() = default;

std::unique_ptr<PortEntity> DirectPortManager::createPort(EventPort* port, char const* name) {
    return std::make_unique<DirectPort>(this, port, name);
}

bool DirectPortManager::canConnectPort(char const* name) { return findPublicPort(name) != nullptr; }

// The result points into the vector, so it must not be kept across addPort or removePort.
DirectPortManager::_PortInfo* DirectPortManager::infoOf(DirectPort* port) {
    for (auto& info : infos_)
        if (info.port == port) return &info;
    return nullptr;
}

DirectPortManager::_PortInfo const* DirectPortManager::infoOf(DirectPort* port) const {
    for (auto const& info : infos_)
        if (info.port == port) return &info;
    return nullptr;
}

void DirectPortManager::addPort(DirectPort* port, char const* name) {
    _PortInfo info;
    // A std::string must not be built from a null pointer, so a missing name is stored as an empty
    // one.
    info.name = name ? name : "";
    info.port = port;
    // Ids count up from 1, which leaves 0 free as getPortId's answer for an unknown port.
    info.id = getObjectId();
    infos_.push_back(std::move(info));
}

void DirectPortManager::removePort(DirectPort* port) {
    auto it = std::find_if(infos_.begin(), infos_.end(), [port](_PortInfo const& i) { return i.port == port; });
    if (it != infos_.end()) infos_.erase(it);
}

EventResult DirectPortManager::makePublicPort(DirectPort* port) {
    _PortInfo* info = infoOf(port);
    if (!info) return EvtResult_NoPeer;
    info->isPublic = true;
    return EvtResult_Done;
}

// Only the flag changes: the entry and its id stay, so events already stacked for the port can
// still be delivered.
EventResult DirectPortManager::makeLocalPort(DirectPort* port) {
    _PortInfo* info = infoOf(port);
    if (!info) return EvtResult_NoPeer;
    info->isPublic = false;
    return EvtResult_Done;
}

SINT32 DirectPortManager::getPortId(DirectPort* port) const {
    _PortInfo const* info = infoOf(port);
    return info ? info->id : 0;
}

// The text belongs to the table entry; copy it before anything that may add or remove a port.
char const* DirectPortManager::getPortName(DirectPort* port) const {
    _PortInfo const* info = port ? infoOf(port) : nullptr;
    return info ? info->name.c_str() : "";
}

DirectPortManager::_PortInfo const* DirectPortManager::findPortInfo(SINT32 id) const {
    for (auto const& info : infos_)
        if (info.id == id) return &info;
    return nullptr;
}

// If several public entries share the name, the one added first is returned.
DirectPort* DirectPortManager::findPublicPort(char const* name) const {
    if (!name) return nullptr;
    for (auto const& info : infos_)
        if (info.isPublic && info.name == name) return info.port;
    return nullptr;
}

void DirectPortManager::stackSuspendEvent(DirectPort* source, DirectPort* target, UINT32 event, MemoryHolder* payload,
                                          UINT32 behavior) {
    // Each stacked event gets its own copy with its own header, so stacking one
    // payload for several targets keeps every target, and the sender's storage is
    // never written.
    std::unique_ptr<MemoryHolder> copy = payload ? payload->duplicate() : EventPort::emptyMem.duplicate();
    _event_header_t header = _event_header_t::load(copy->getHeaderPointer());
    // Ids are stored instead of pointers because either entity may be destroyed during the hold.
    // If port 5 is gone by then, looking up 5 finds nothing, and since ids are not reused the
    // event cannot reach a newer port.
    header.setTo(getPortId(target));
    header.setFrom(getPortId(source));
    header.setEvent(event);
    header.setBehavior(behavior);
    header.store(copy->getHeaderPointer());
    owner_->stackSuspendEvent(*copy, this);
}

EventResult DirectPortManager::execEvent(MemoryHolder& holder) {
    // Ids are in this process's order; the direct transport never reverses.
    _event_header_t const header = _event_header_t::load(holder.getHeaderPointer());
    _PortInfo const* from = findPortInfo(header.from);
    _PortInfo const* to = findPortInfo(header.to);
    if (!from || !to) return EvtResult_NotHandled;
    // The pointer and the name are copied out of the table because the handler may create or
    // destroy ports, which would leave from and to dangling.
    DirectPort* target = to->port;
    std::string const source = from->name;
    // There is no reply holder, since deliver() has already returned Done to the sender. If the
    // target is held again, its result is passed back and nothing is stacked here.
    return target->receiveData(source.c_str(), header.event, &holder, nullptr, header.behavior);
}

// ---- DirectPort -----------------------------------------------------------

DirectPort::DirectPort(DirectPortManager* manager, EventPort* port, char const* name)
    : PortEntity(port, name), manager_(manager) {
    inProcess_ = true;
    manager_->addPort(this, name);
}

DirectPort::~DirectPort() {
    // Peers are not told, but no peer keeps a pointer to this entity.
    if (connected_) {
        auto& list = connected_->registered_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        connected_ = nullptr;
    }
    // Clients that point here lose their server and get NoPeer on later sends; one that points to
    // another server is left alone.
    for (DirectPort* client : registered_)
        if (client->connected_ == this) client->connected_ = nullptr;
    registered_.clear();
    manager_->makeLocalPort(this);
    // From here on, a stacked event that names this entity's id ends as NotHandled.
    manager_->removePort(this);
}

EventResult DirectPort::makePublic() { return manager_->makePublicPort(this); }

EventResult DirectPort::makeLocal() {
    // The name is withdrawn first, so a client that reconnects from its handler
    // cannot reach this entity again while it is being withdrawn.
    EventResult const result = manager_->makeLocalPort(this);
    std::string const name(getPortName());
    // Each client is taken off the list before its handler runs, and the front is read afresh each
    // round, because a handler may change the list or delete the client.
    while (!registered_.empty()) {
        DirectPort* client = registered_.front();
        registered_.erase(registered_.begin());
        // After Done the client may already be deleted, so connected_ is read only for other
        // results, which receiveMakeLocal returns before it runs any handler.
        if (client->receiveMakeLocal(name.c_str()) != EvtResult_Done && client->connected_ == this)
            client->connected_ = nullptr;
    }
    return result;
}

EventResult DirectPort::connect(char const* serverName, MemoryHolder* reply) {
    DirectPort* server = manager_->findPublicPort(serverName);
    if (!server) return EvtResult_NoPeer;
    // Set before registering, so the client already counts as connected while the server's
    // connection handler runs. An unknown server name leaves an earlier connection as it was.
    connected_ = server;
    return server->registerPort(getPortName(), this, reply);
}

EventResult DirectPort::disconnect() {
    if (!connected_) return EvtResult_NoPeer;
    DirectPort* server = connected_;
    server->unregisterPort(getPortName(), this);
    connected_ = nullptr;
    return EvtResult_Done;
}

char const* DirectPort::getRegisteredPortName(UINT32 index) {
    return index < registered_.size() ? registered_[index]->getPortName() : "";
}

char const* DirectPort::getConnectedPortName() { return connected_ ? connected_->getPortName() : ""; }

// The index is a position in registered_, not a lasting id: when client 0 leaves, the former
// client 1 becomes 0.
EventResult DirectPort::sendRegisteredPort(UINT32 index, UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                                           UINT32 behavior) {
    if (index >= registered_.size()) return EvtResult_OutOfRange;
    return deliver(registered_[index], event, payload, reply, behavior);
}

EventResult DirectPort::registerPort(char const* clientName, DirectPort* client, MemoryHolder* reply) {
    // Listed before the handler runs, so the server can already send to the new client from there.
    registered_.push_back(client);
    getEventPort()->receiveConnection(clientName, reply);
    // The handler may have written to the reply; rewinding lets the client read it from the start.
    if (reply) reply->rewind();
    return EvtResult_Done;
}

EventResult DirectPort::unregisterPort(char const* clientName, DirectPort* client) {
    if (std::find(registered_.begin(), registered_.end(), client) == registered_.end()) return EvtResult_NoPeer;
    getEventPort()->receiveDisconnection(clientName);
    // Searched again by value, because the handler may have changed the list and made an earlier
    // iterator invalid. Until this point the leaving client is still counted.
    registered_.erase(std::remove(registered_.begin(), registered_.end(), client), registered_.end());
    return EvtResult_Done;
}

EventResult DirectPort::receiveEmpty(char const* source, UINT32 event, MemoryHolder* reply, UINT32 behavior) {
    // Passing a non-null holder keeps receiveData from coming back here, and the shared emptyMem
    // itself is not handed to the handler.
    MemoryHolder empty(EventPort::emptyMem);
    return receiveData(source, event, &empty, reply, behavior);
}

// The server is matched by name, with null treated as empty. Callers must not touch this entity
// after Done.
EventResult DirectPort::receiveMakeLocal(char const* serverName) {
    if (!connected_ || std::strcmp(connected_->getPortName(), serverName ? serverName : "") != 0)
        return EvtResult_NoPeer;
    EventPort* port = getEventPort();
    // Forget the server before the handler runs: a handler that disconnects or
    // reconnects must not meet a server that is going away.
    connected_ = nullptr;
    bool const listed = port->hasPortEntity(this);
    port->receiveMakeLocal(serverName);
    // The handler may have destroyed this entity itself, so the saved port is asked again, and no
    // member is read after the handler. An entity the port did not list beforehand is not
    // destroyed here.
    if (listed && port->hasPortEntity(this)) port->destroyClientPortEntity(this); // deletes this
    return EvtResult_Done;
}

} // namespace EvtSrv_tollan
