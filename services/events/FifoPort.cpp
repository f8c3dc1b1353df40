/*
 * Implements one port's end of a FIFO connection, as a server that publishes its name or as a
 * client that connects to one. A client opens the server's FIFO, publishes a link under its own
 * name and sends a connect request; the server's registerPort then opens the client's FIFO through
 * that link and prepares a reply with its own id. linked_, public_ and ownId_ record what the
 * manager has entered for this port, and the destructor and the two make-local methods use them to
 * undo it. Descriptors come from the manager's openFIFO and go back through its closeFIFO.
 */
#include "services/events/Convertor.h"
#include "services/events/EventPort.h"
#include "services/events/FifoPortManager.h"
#include "services/events/MemoryHolder.h"
#include "services/events/UDebug.h"

namespace EvtSrv_tollan {

// decodeRecord reads the fields in this same order, so the two must change together.
void encodeRecord(MemoryHolder& h, FifoPort::_port_info_t const& r) {
    Convertor::encode(h, static_cast<SINT32>(r.descriptor));
    Convertor::encode(h, r.semaphore);
    Convertor::encode(h, r.to);
    Convertor::encode(h, r.from);
    Convertor::encode(h, r.name);
}

// Returns false at the first field that cannot be read; other fields of the record may already be
// overwritten by then.
bool decodeRecord(MemoryHolder& h, FifoPort::_port_info_t& r) {
    SINT32 fd = 0;
    if (!Convertor::decodeWord(h, fd) || !Convertor::decodeWord(h, r.semaphore) ||
        !Convertor::decodeWord(h, r.to) || !Convertor::decodeWord(h, r.from))
        return false;
    r.descriptor = fd;
    return Convertor::decode(h, r.name);
}

FifoPort::FifoPort(FifoPortManager* manager, EventPort* port, char const* name)
    : FifoPortSocketPortBase(manager, port, name, "FifoPort") {}

FifoPort::~FifoPort() {
    // Nothing is sent; what the entity still holds is given back.
    if (linked_) manager_->destroyLink(getPortName(), ownId_, public_);
    if (connected_.descriptor > PortEntityManager::Fd_Void) manager_->closeFIFO(getPortName(), connected_.descriptor);
    closeRecords(registered_);
    closeRecords(debugPorts_);
}

void FifoPort::closeRecord(_port_info_t const& record) { manager_->closeFIFO(record.name.c_str(), record.descriptor); }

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
    // public_ still has its old value here and tells whether the key link has to go too.
    if (linked_) manager_->destroyLink(getPortName(), ownId_, public_);
    linked_ = public_ = false;
    notifyMakeLocal();
    return EvtResult_Done;
}

void FifoPort::receiveMakeLocal() {
    if (connected_.descriptor > PortEntityManager::Fd_Void) manager_->closeFIFO(getPortName(), connected_.descriptor);
    connected_ = _port_info_t{};
    // A client's link is made without a key link, hence false.
    if (linked_) manager_->destroyLink(getPortName(), ownId_, false);
    linked_ = false;
    ownId_ = PortEntityManager::RegId_Void;
}

EventResult FifoPort::connect(char const* serverName, MemoryHolder* reply) {
    // A repeated attempt starts afresh.
    receiveMakeLocal();
    if (!FifoFolder::isValidName(serverName) || !FifoFolder::isValidName(getPortName())) {
        UDEBUG_LOCATION();
        UDebug::dumpError("FifoPort::connect:: refuse the names [%s -> %s].\n", getPortName(),
                          serverName ? serverName : "");
        return EvtResult_FifoError;
    }
    int fd = manager_->openFIFO(getPortName(), serverName);
    if (fd <= PortEntityManager::Fd_Void) return EvtResult_FifoError;
    // Stored before makeLink, so that receiveMakeLocal can close the descriptor when the link
    // fails.
    connected_.descriptor = fd;
    connected_.name = serverName;
    connected_.semaphore = manager_->getSemaphoreID(getPortName(), serverName);

    SINT32 id = 0;
    // The link has to exist before the request goes out, since the server opens this client's FIFO
    // by name to answer.
    if (!manager_->makeLink(this, getPortName(), false, id)) {
        receiveMakeLocal();
        return EvtResult_FifoError;
    }
    ownId_ = id;
    linked_ = true;

    MemoryHolder request(EventPayloadSizeDefault);
    Convertor::encode(request, std::string(getPortName()));
    Convertor::encode(request, std::string(serverName));
    // The server's registerPort copies the to and from fields of the request into its record, so
    // its events come back addressed to ownId_.
    connected_.to = ownId_;
    connected_.from = fd;
    return requestConnect(serverName, request, manager_->getSemkey(), reply, EvtResult_FifoError);
}

EventResult FifoPort::disconnect() { return requestDisconnect(nullptr); }

void FifoPort::registerPort(char const* clientName, MemoryHolder& request, bool deferred) {
    int fd = manager_->openFIFO(getPortName(), clientName);
    if (fd <= PortEntityManager::Fd_Void) return; // the client's wait runs into its time-out
    _event_header_t h = _event_header_t::load(request.getHeaderPointer());
    UINT8 const e = h.getEndian();
    _port_info_t record;
    record.descriptor = fd;
    // In a connect request the event field carries the client's semaphore key, not an event
    // number.
    record.semaphore = manager_->semaphore_init(getPortName(), static_cast<SINT32>(h.getEvent(e)));
    record.to = h.getTo(e);
    record.from = h.getFrom(e);
    record.name = clientName;

    MemoryHolder reply(EventPayloadSizeDefault);
    Convertor::encode(reply, ownId_);
    Convertor::encode(reply, static_cast<SINT32>(fd));
    enterClient(record, request, reply, deferred);
}

} // namespace EvtSrv_tollan
