/*
 * Implements a port's presence on the socket transport, in either of two roles. As a server it
 * publishes a link and an id through the manager, then answers clients in registerPort and
 * unregisterPort. As a client it opens a socket in connect, takes an id and sends a request naming
 * both ends. ownId_ serves both roles, and inMap_ tells whether the manager currently holds it, so
 * each release goes with a change of that flag.
 */
#include "services/events/Convertor.h"
#include "services/events/PortSupport.h"
#include "services/events/EventPort.h"
#include "services/events/MemoryHolder.h"
#include "services/events/SocketPortManager.h"
#include "services/events/UDebug.h"

#include <cstring>
#include <unistd.h>

namespace EvtSrv_tollan {

// One counter serves all socket ports of the process; being atomic, it gives concurrent
// registrations different numbers.
std::atomic<SINT32> SocketPort::registeredPortIdMax{0};

// The field order is a contract with decodeRecord: descriptor, connection, to, from, name. A
// change in one needs the same change in the other.
void encodeRecord(MemoryHolder& h, SocketPort::_port_info_t const& r) {
    Convertor::encode(h, static_cast<SINT32>(r.descriptor));
    Convertor::encode(h, static_cast<UINT32>(r.connection));
    Convertor::encode(h, r.to);
    Convertor::encode(h, r.from);
    Convertor::encode(h, r.name);
}

// On false the record may be partly filled, for example with everything but the name, so the
// caller must not use it.
bool decodeRecord(MemoryHolder& h, SocketPort::_port_info_t& r) {
    SINT32 fd = 0, serial = 0;
    if (!Convertor::decodeWord(h, fd) || !Convertor::decodeWord(h, serial) ||
        !Convertor::decodeWord(h, r.to) || !Convertor::decodeWord(h, r.from))
        return false;
    r.descriptor = fd;
    // The serial was written as UINT32 and is read as a signed word; the cast restores values
    // above 0x7FFFFFFF.
    r.connection = static_cast<UINT32>(serial);
    return Convertor::decode(h, r.name);
}

SocketPort::SocketPort(SocketPortManager* manager, EventPort* port, char const* name)
    : FifoPortSocketPortBase(manager, port, name, "SocketPort") {}

SocketPort::~SocketPort() {
    // Nothing is sent; the entity leaves the map and gives up its connections.
    if (inMap_) manager_->releaseSocketPortId(ownId_);
    inMap_ = false;
    if (public_) manager_->destroyLink(getPortName());
    // Descriptors of 0 or less mean that there is no connection to close.
    if (connected_.descriptor > PortEntityManager::Fd_Void)
        manager_->closeSocket(connected_.descriptor, connected_.connection);
    closeRecords(registered_);
    closeRecords(debugPorts_);
}

void SocketPort::closeRecord(_port_info_t const& record) { manager_->closeSocket(record.descriptor, record.connection); }

// A repeated call changes nothing, so the port keeps its link and id.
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
    notifyMakeLocal();
    return EvtResult_Done;
}

// Closes the client side only; the records of registered clients are untouched.
void SocketPort::clearConnection() {
    if (connected_.descriptor > PortEntityManager::Fd_Void)
        manager_->closeSocket(connected_.descriptor, connected_.connection);
    // A published port keeps its id, because its clients were given it in registerPort's reply.
    if (inMap_ && !public_) {
        manager_->releaseSocketPortId(ownId_);
        inMap_ = false;
    }
    // Without this reset the destructor would close the same connection again.
    connected_ = _port_info_t{};
}

// Failures up to openSocket return before an id is taken, so they leave nothing to undo. From then
// on the id and socket belong to the entity, and clearConnection or the destructor gives them up.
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
    // The receiver has to decode in this order: client port name, server name, own address, own
    // port.
    Convertor::encode(request, std::string(getPortName()));
    Convertor::encode(request, std::string(serverName));
    Convertor::encode(request, std::string(manager_->getOwnAddress()));
    Convertor::encode(request, manager_->getOwnPort());
    // The record is complete before the request goes out, so the socket can be found and closed
    // even if the request fails.
    connected_.descriptor = fd;
    connected_.connection = serial;
    connected_.name = serverName;
    connected_.to = ownId_;
    // The number for this direction is chosen by the server, in registerPort, and is not known
    // yet.
    connected_.from = PortEntityManager::RegId_Void;
    return requestConnect(serverName, request, PortEntityManager::EvtTyp_Void, reply, EvtResult_SocketError);
}

EventResult SocketPort::disconnect() {
    MemoryHolder reply(EventPayloadSizeDefault);
    return requestDisconnect(&reply);
}

// Server side of connect: builds the client's record from its connection and request header, then
// hands record and reply to enterClient.
void SocketPort::registerPort(int fd, UINT32 serial, char const* clientName, MemoryHolder& request, bool deferred) {
    _event_header_t h = _event_header_t::load(request.getHeaderPointer());
    _port_info_t record;
    record.descriptor = fd;
    record.connection = serial;
    // The id the client put in its header becomes the address for events sent to it.
    record.to = h.getTo(h.getEndian());
    record.from = registeredPortIdMax.fetch_add(1);
    record.name = clientName;

    MemoryHolder reply(EventPayloadSizeDefault);
    // The reply carries the server's id first and the client's new number second; the client must
    // read them in that order.
    Convertor::encode(reply, ownId_);
    Convertor::encode(reply, record.from);
    enterClient(record, request, reply, deferred);
    UDebug::dumpDummy("SocketPort::registerPort) pid = %d register port [ %s ] to [ %s ].\n", processId(), clientName,
                      getPortName());
}

// Server side of disconnect. The name decides which list is searched, and the first record with
// that name is taken.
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
    // The answer travels over the client's own connection, so it is sent before dropClient removes
    // the record.
    manager_->sendEvent(getPortName(), record, EventType_Return, EvtResult_Done, &empty, nullptr, EvtBehave_Void);
    // Debug ports are dropped at once even when a deferred holder is given.
    if (deferred && !debug) {
        // Replayed later as type 4; the record stays until then.
        deferred->setCurrentOffset(EventHeaderSize);
        Convertor::encode(*deferred, record.name);
        // The name now stands directly behind the header in place of the old payload, and the
        // holder is turned into the later event for this port's id.
        rewriteForLater(*deferred, EventType_DisconnectLater, ownId_);
        return;
    }
    dropClient(clientName);
}

} // namespace EvtSrv_tollan
