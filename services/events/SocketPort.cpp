#include "services/events/Convertor.h"
#include "services/events/PortSupport.h"
#include "services/events/EventPort.h"
#include "services/events/MemoryHolder.h"
#include "services/events/SocketPortManager.h"
#include "services/events/UDebug.h"

#include <cstring>
#include <unistd.h>

namespace EvtSrv_tollan {

std::atomic<SINT32> SocketPort::registeredPortIdMax{0};

namespace {


// Rewrites a request holder into an in-process event for later: host order,
// the given type, addressed to `to`, payload as the caller left it.
void rewriteHeader(MemoryHolder& holder, _event_type_t type, SINT32 to) {
    _event_header_t h = _event_header_t::load(holder.getHeaderPointer());
    UINT8 const e = h.getEndian();
    _event_header_t n;
    n.setEndian(2);
    n.setType(type);
    n.setTo(to);
    n.setFrom(h.getFrom(e));
    n.setSize(holder.getSize());
    n.setEvent(h.getEvent(e));
    n.setBehavior(h.getBehavior(e));
    n.store(holder.getHeaderPointer());
}

void encodeRecord(MemoryHolder& h, SocketPort::_port_info_t const& r) {
    Convertor::encode(h, static_cast<SINT32>(r.descriptor));
    Convertor::encode(h, static_cast<UINT32>(r.connection));
    Convertor::encode(h, r.to);
    Convertor::encode(h, r.from);
    Convertor::encode(h, r.name);
}

bool decodeRecord(MemoryHolder& h, SocketPort::_port_info_t& r) {
    SINT32 fd = 0, serial = 0;
    if (!Convertor::decodeWord(h, fd) || !Convertor::decodeWord(h, serial) ||
        !Convertor::decodeWord(h, r.to) || !Convertor::decodeWord(h, r.from))
        return false;
    r.descriptor = fd;
    r.connection = static_cast<UINT32>(serial);
    return Convertor::decode(h, r.name);
}

} // namespace

SocketPort::SocketPort(SocketPortManager* manager, EventPort* port, char const* name)
    : FifoPortSocketPortBase(manager, port, name) {}

SocketPort::~SocketPort() {
    // Nothing is sent; the entity leaves the map and gives up its connections.
    if (inMap_) manager_->releaseSocketPortId(ownId_);
    inMap_ = false;
    if (public_) manager_->destroyLink(getPortName());
    if (connected_.descriptor > PortEntityManager::Fd_Void)
        manager_->closeSocket(connected_.descriptor, connected_.connection);
    giveUp(registered_);
    giveUp(debugPorts_);
}

void SocketPort::giveUp(std::vector<_port_info_t>& records) {
    for (auto const& r : records) manager_->closeSocket(r.descriptor, r.connection);
    records.clear();
}

EventResult SocketPort::makePublic() {
    if (public_) return EvtResult_Done;
    manager_->makeLink(getPortName());
    ownId_ = manager_->getSocketPortId(this);
    inMap_ = public_ = true;
    return EvtResult_Done;
}

EventResult SocketPort::makeLocal() {
    if (inMap_) manager_->releaseSocketPortId(ownId_);
    inMap_ = false;
    if (public_) manager_->destroyLink(getPortName());
    public_ = false;
    auto notify = [&](std::vector<_port_info_t>& records) {
        for (auto const& r : records) {
            MemoryHolder empty(0);
            manager_->sendEvent(getPortName(), r, EventType_MakeLocal, PortEntityManager::EvtTyp_Void, &empty, nullptr,
                                EvtBehave_Void);
        }
        giveUp(records);
    };
    notify(registered_);
    notify(debugPorts_);
    return EvtResult_Done;
}

void SocketPort::clearConnection() {
    if (connected_.descriptor > PortEntityManager::Fd_Void)
        manager_->closeSocket(connected_.descriptor, connected_.connection);
    if (inMap_ && !public_) {
        manager_->releaseSocketPortId(ownId_);
        inMap_ = false;
    }
    connected_ = _port_info_t{};
}

EventResult SocketPort::connect(char const* serverName, MemoryHolder* reply) {
    clearConnection(); // a repeated attempt starts afresh
    char address[SocketPortManager::AddressSize] = {};
    UINT16 port = 0;
    if (!serverName || !manager_->getAddress(serverName, address, port)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("!!! SocketPort::connect) pid = %d can't get address ( name = %s ).\n", processId(),
                          serverName ? serverName : "");
        return EvtResult_NoServer;
    }
    UINT32 serial = 0;
    int fd = manager_->openSocket(address, port, &serial);
    if (fd <= PortEntityManager::Fd_Void) return EvtResult_SocketError;
    ownId_ = manager_->getSocketPortId(this);
    inMap_ = true;

    MemoryHolder request(EventPayloadSizeDefault);
    Convertor::encode(request, std::string(getPortName()));
    Convertor::encode(request, std::string(serverName));
    Convertor::encode(request, std::string(manager_->getOwnAddress()));
    Convertor::encode(request, manager_->getOwnPort());
    connected_.descriptor = fd;
    connected_.connection = serial;
    connected_.name = serverName;
    connected_.to = ownId_;
    connected_.from = PortEntityManager::RegId_Void;

    MemoryHolder ownReply(EventPayloadSizeDefault);
    MemoryHolder& answer = reply ? *reply : ownReply;
    EventResult r = manager_->sendEvent(getPortName(), connected_, EventType_Connect, PortEntityManager::EvtTyp_Void,
                                        &request, &answer, EvtBehave_Void);
    if (r == EvtResult_Done) {
        if (takeConnectAnswer(answer)) return r;
        UDEBUG_LOCATION();
        UDebug::dumpError("SocketPort::connect) short answer from [%s] (%u bytes).\n", serverName, answer.getSize());
        r = EvtResult_SocketError;
    }
    clearConnection();
    return r;
}

EventResult SocketPort::disconnect() {
    if (connected_.descriptor <= PortEntityManager::Fd_Void) return EvtResult_NotHandled;
    std::string const own = getPortName();
    MemoryHolder payload(static_cast<UINT32>(own.size() + 1));
    Convertor::encode(payload, own);
    MemoryHolder reply(EventPayloadSizeDefault);
    EventResult r = manager_->sendEvent(getPortName(), connected_, EventType_Disconnect,
                                        PortEntityManager::EvtTyp_Void, &payload, &reply, EvtBehave_Void);
    if (r == EvtResult_Done) clearConnection();
    return r;
}

void SocketPort::registerPort(int fd, UINT32 serial, char const* clientName, MemoryHolder& request, bool deferred) {
    _event_header_t h = _event_header_t::load(request.getHeaderPointer());
    _port_info_t record;
    record.descriptor = fd;
    record.connection = serial;
    record.to = h.getTo(h.getEndian());
    record.from = registeredPortIdMax.fetch_add(1);
    record.name = clientName;

    MemoryHolder reply(EventPayloadSizeDefault);
    Convertor::encode(reply, ownId_);
    Convertor::encode(reply, record.from);
    if (record.name == DebugPortName) {
        debugPorts_.push_back(record);
        getEventPort()->receiveDebugConnection();
    } else if (!deferred) {
        registered_.push_back(record);
        getEventPort()->receiveConnection(clientName, &reply);
    } else {
        // Replayed later as type 3, addressed to this entity.
        request.setCurrentOffset(EventHeaderSize);
        encodeRecord(request, record);
        rewriteHeader(request, EventType_ConnectLater, ownId_);
    }
    manager_->sendEvent(getPortName(), record, EventType_Return, EvtResult_Done, &reply, nullptr, EvtBehave_Void);
    UDebug::dumpDummy("SocketPort::registerPort) pid = %d register port [ %s ] to [ %s ].\n", processId(), clientName,
                      getPortName());
}

void SocketPort::unregisterPort(char const* clientName, MemoryHolder* deferred) {
    bool const debug = std::strcmp(clientName, DebugPortName) == 0;
    std::vector<_port_info_t>& list = debug ? debugPorts_ : registered_;
    auto it = list.begin();
    while (it != list.end() && it->name != clientName) ++it;
    UDebug::dumpDummy("SocketPort::unregisterPort) pid = %d unregister port [ %s ] from [ %s ].\n", processId(), clientName,
                      getPortName());
    if (it == list.end()) return; // no answer: that client's disconnect runs into its time-out
    _port_info_t const record = *it;
    MemoryHolder empty(EventPayloadSizeDefault);
    manager_->sendEvent(getPortName(), record, EventType_Return, EvtResult_Done, &empty, nullptr, EvtBehave_Void);
    if (deferred && !debug) {
        // Replayed later as type 4; the record stays until then.
        deferred->setCurrentOffset(EventHeaderSize);
        Convertor::encode(*deferred, record.name);
        rewriteHeader(*deferred, EventType_DisconnectLater, ownId_);
        return;
    }
    if (debug)
        getEventPort()->receiveDebugDisconnection();
    else
        getEventPort()->receiveDisconnection(clientName);
    // The handler may have changed the list: look the record up again.
    for (auto jt = list.begin(); jt != list.end(); ++jt) {
        if (jt->name == record.name) {
            list.erase(jt);
            break;
        }
    }
    manager_->closeSocket(record.descriptor, record.connection);
}

SocketPort::_port_info_t const& SocketPort::getPortInfo(SINT32 registration) const {
    for (auto const& r : registered_)
        if (r.from == registration) return r;
    return connected_;
}

EventResult SocketPort::receive(MemoryHolder& holder) {
    holder.rewind();
    _event_header_t h = _event_header_t::load(holder.getHeaderPointer());
    UINT8 const e = h.getEndian();
    EventPort* port = getEventPort();
    switch (h.getType(e)) {
    case EventType_ConnectLater: {
        _port_info_t record;
        if (decodeRecord(holder, record)) registerDeferred(record, "SocketPort");
        return EvtResult_Done;
    }
    case EventType_DisconnectLater: {
        std::string client;
        if (!Convertor::decode(holder, client)) return EvtResult_Done;
        for (auto it = registered_.begin(); it != registered_.end(); ++it) {
            if (it->name != client) continue;
            _port_info_t const record = *it;
            port->receiveDisconnection(client.c_str());
            for (auto jt = registered_.begin(); jt != registered_.end(); ++jt) {
                if (jt->name == client) {
                    registered_.erase(jt);
                    break;
                }
            }
            manager_->closeSocket(record.descriptor, record.connection);
            break;
        }
        UDebug::dumpDummy("SocketPort::receive:: delayed to disconnect [ %s -> %s ].\n", client.c_str(),
                          getPortName());
        return EvtResult_Done;
    }
    case EventType_MakeLocal: {
        if (connected_.descriptor <= PortEntityManager::Fd_Void) return EvtResult_Done;
        std::string const server = connected_.name;
        port->receiveMakeLocal(server.c_str());
        clearConnection();
        port->destroyClientPortEntity(this); // deletes this entity
        return EvtResult_Done;
    }
    case EventType_Sync:
    case EventType_Async: return receiveFromPeer(getPortInfo(h.getFrom(e)), h, holder);
    default: return EvtResult_Done;
    }
}

} // namespace EvtSrv_tollan
