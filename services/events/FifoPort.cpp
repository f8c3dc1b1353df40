#include "services/events/Convertor.h"
#include "services/events/EventPort.h"
#include "services/events/FifoPortManager.h"
#include "services/events/MemoryHolder.h"
#include "services/events/UDebug.h"

#include <cstring>

namespace EvtSrv_tollan {

namespace {

void encodeRecord(MemoryHolder& h, FifoPort::_port_info_t const& r) {
    Convertor::encode(h, static_cast<SINT32>(r.descriptor));
    Convertor::encode(h, r.semaphore);
    Convertor::encode(h, r.to);
    Convertor::encode(h, r.from);
    Convertor::encode(h, r.name);
}

bool decodeRecord(MemoryHolder& h, FifoPort::_port_info_t& r) {
    SINT32 fd = 0;
    if (!Convertor::decodeWord(h, fd) || !Convertor::decodeWord(h, r.semaphore) ||
        !Convertor::decodeWord(h, r.to) || !Convertor::decodeWord(h, r.from))
        return false;
    r.descriptor = fd;
    return Convertor::decode(h, r.name);
}

// A deferred connect is replayed through the header's `to`, which in the request
// named the client: it now names this (server) entity.
void setDeferred(MemoryHolder& holder, SINT32 server) {
    _event_header_t h = _event_header_t::load(holder.getHeaderPointer());
    h.setType(EventType_ConnectLater);
    h.setTo(server);
    h.setSize(holder.getSize());
    h.setEndian(0);
    h.store(holder.getHeaderPointer());
}

} // namespace

FifoPort::FifoPort(FifoPortManager* manager, EventPort* port, char const* name)
    : FifoPortSocketPortBase(manager, port, name) {}

FifoPort::~FifoPort() {
    // Nothing is sent; what the entity still holds is given back.
    if (linked_) manager_->destroyLink(getPortName(), ownId_, public_);
    if (connected_.descriptor > PortEntityManager::Fd_Void) manager_->closeFIFO(getPortName(), connected_.descriptor);
    closeRecords(registered_);
    closeRecords(debugPorts_);
}

void FifoPort::closeRecords(std::vector<_port_info_t>& records) {
    for (auto& r : records) manager_->closeFIFO(r.name.c_str(), r.descriptor);
    records.clear();
}

EventResult FifoPort::makePublic() {
    if (public_) return EvtResult_Done;
    if (!FifoFolder::isValidName(getPortName())) {
        UDEBUG_LOCATION();
        UDebug::dumpError("FifoPort::makePublic:: refuse the name [%s] (empty, '/', '..' or too long).\n",
                          getPortName());
        return EvtResult_NotHandled;
    }
    SINT32 id = 0;
    if (!manager_->makeLink(this, getPortName(), true, id)) return EvtResult_FifoError;
    ownId_ = id;
    linked_ = public_ = true;
    return EvtResult_Done;
}

EventResult FifoPort::makeLocal() {
    if (linked_) manager_->destroyLink(getPortName(), ownId_, public_);
    linked_ = public_ = false;
    auto notify = [&](std::vector<_port_info_t>& records) {
        for (auto& r : records) {
            MemoryHolder empty(0);
            manager_->sendEvent(getPortName(), r, EventType_MakeLocal, PortEntityManager::EvtTyp_Void, &empty, nullptr,
                                EvtBehave_Void);
            manager_->closeFIFO(r.name.c_str(), r.descriptor);
        }
        records.clear();
    };
    notify(registered_);
    notify(debugPorts_);
    return EvtResult_Done;
}

void FifoPort::releaseConnection() {
    if (connected_.descriptor > PortEntityManager::Fd_Void) manager_->closeFIFO(getPortName(), connected_.descriptor);
    connected_ = _port_info_t{};
    if (linked_) manager_->destroyLink(getPortName(), ownId_, false);
    linked_ = false;
    ownId_ = PortEntityManager::RegId_Void;
}

EventResult FifoPort::connect(char const* serverName, MemoryHolder* reply) {
    // A repeated attempt starts afresh.
    releaseConnection();
    if (!FifoFolder::isValidName(serverName) || !FifoFolder::isValidName(getPortName())) {
        UDEBUG_LOCATION();
        UDebug::dumpError("FifoPort::connect:: refuse the names [%s -> %s].\n", getPortName(),
                          serverName ? serverName : "");
        return EvtResult_FifoError;
    }
    int fd = manager_->openFIFO(getPortName(), serverName);
    if (fd <= PortEntityManager::Fd_Void) return EvtResult_FifoError;
    connected_.descriptor = fd;
    connected_.name = serverName;
    connected_.semaphore = manager_->getSemaphoreID(getPortName(), serverName);

    SINT32 id = 0;
    if (!manager_->makeLink(this, getPortName(), false, id)) {
        releaseConnection();
        return EvtResult_FifoError;
    }
    ownId_ = id;
    linked_ = true;

    MemoryHolder request(EventPayloadSizeDefault);
    Convertor::encode(request, std::string(getPortName()));
    Convertor::encode(request, std::string(serverName));
    connected_.to = ownId_;
    connected_.from = fd;
    MemoryHolder ownReply(EventPayloadSizeDefault);
    MemoryHolder& answer = reply ? *reply : ownReply;
    EventResult r = manager_->sendEvent(getPortName(), connected_, EventType_Connect, manager_->getSemkey(), &request,
                                        &answer, EvtBehave_Void);
    if (r == EvtResult_Done) {
        if (takeConnectAnswer(answer)) return r;
        UDEBUG_LOCATION();
        UDebug::dumpError("FifoPort::connect:: short answer from [%s] (%u bytes).\n", serverName, answer.getSize());
        r = EvtResult_FifoError;
    }
    releaseConnection();
    return r;
}

EventResult FifoPort::disconnect() {
    if (connected_.descriptor <= PortEntityManager::Fd_Void) return EvtResult_NotHandled;
    std::string const own = getPortName();
    MemoryHolder payload(static_cast<UINT32>(own.size() + 1));
    Convertor::encode(payload, own);
    EventResult r = manager_->sendEvent(getPortName(), connected_, EventType_Disconnect,
                                        PortEntityManager::EvtTyp_Void, &payload, nullptr, EvtBehave_Void);
    if (r == EvtResult_Done) receiveMakeLocal();
    return r;
}

void FifoPort::receiveMakeLocal() { releaseConnection(); }

void FifoPort::registerPort(char const* clientName, MemoryHolder& request, bool deferred) {
    int fd = manager_->openFIFO(getPortName(), clientName);
    if (fd <= PortEntityManager::Fd_Void) return; // the client's wait runs into its time-out
    _event_header_t h = _event_header_t::load(request.getHeaderPointer());
    UINT8 const e = h.getEndian();
    _port_info_t record;
    record.descriptor = fd;
    record.semaphore = manager_->semaphore_init(getPortName(), static_cast<SINT32>(h.getEvent(e)));
    record.to = h.getTo(e);
    record.from = h.getFrom(e);
    record.name = clientName;

    MemoryHolder reply(EventPayloadSizeDefault);
    Convertor::encode(reply, ownId_);
    Convertor::encode(reply, static_cast<SINT32>(fd));
    if (record.name == DebugPortName) {
        debugPorts_.push_back(record);
        getEventPort()->receiveDebugConnection();
    } else if (!deferred) {
        registered_.push_back(record);
        getEventPort()->receiveConnection(clientName, &reply);
    } else {
        // Replayed later as type 3; the record travels in the payload.
        request.setCurrentOffset(EventHeaderSize);
        encodeRecord(request, record);
        setDeferred(request, ownId_);
    }
    manager_->sendEvent(getPortName(), record, EventType_Return, EvtResult_Done, &reply, nullptr, EvtBehave_Void);
}

void FifoPort::unregisterPort(char const* clientName) {
    bool const debug = std::strcmp(clientName, DebugPortName) == 0;
    std::vector<_port_info_t>& list = debug ? debugPorts_ : registered_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->name != clientName) continue;
        if (debug)
            getEventPort()->receiveDebugDisconnection();
        else
            getEventPort()->receiveDisconnection(clientName);
        // The handler may have changed the list: look the record up again.
        for (auto jt = list.begin(); jt != list.end(); ++jt) {
            if (jt->name == clientName) {
                int fd = jt->descriptor;
                std::string name = jt->name;
                list.erase(jt);
                manager_->closeFIFO(name.c_str(), fd);
                break;
            }
        }
        return;
    }
}

FifoPort::_port_info_t const& FifoPort::getPortInfo(SINT32 number) const {
    for (auto const& r : registered_)
        if (r.descriptor == number) return r;
    return connected_;
}

EventResult FifoPort::receive(MemoryHolder& holder) {
    holder.rewind();
    _event_header_t h = _event_header_t::load(holder.getHeaderPointer());
    UINT8 const e = h.getEndian();
    EventPort* port = getEventPort();
    switch (h.getType(e)) {
    case EventType_ConnectLater: {
        _port_info_t record;
        if (decodeRecord(holder, record)) registerDeferred(record, "FifoPort");
        return EvtResult_Done;
    }
    case EventType_DisconnectLater: {
        std::string client;
        if (!Convertor::decode(holder, client)) return EvtResult_Done;
        unregisterPort(client.c_str());
        UDebug::dumpDummy("FifoPort::receive:: delayed to disconnect [ %s -> %s ].\n", client.c_str(), getPortName());
        return EvtResult_Done;
    }
    case EventType_MakeLocal: {
        if (connected_.descriptor <= PortEntityManager::Fd_Void) return EvtResult_Done;
        std::string const server = connected_.name;
        port->receiveMakeLocal(server.c_str());
        receiveMakeLocal();
        port->destroyClientPortEntity(this); // deletes this entity
        return EvtResult_Done;
    }
    case EventType_Sync:
    case EventType_Async: return receiveFromPeer(getPortInfo(h.getFrom(e)), h, holder);
    default: return EvtResult_Done;
    }
}

} // namespace EvtSrv_tollan
