#include "services/events/FifoPortSocketPortBase.h"

#include "services/events/Convertor.h"
#include "services/events/EventPort.h"
#include "services/events/FifoPortManager.h"
#include "services/events/MemoryHolder.h"
#include "services/events/SocketPortManager.h"
#include "services/events/UDebug.h"

namespace EvtSrv_tollan {

template <class Manager> _PortEntityKind FifoPortSocketPortBase<Manager>::getPortEntityKind() {
    return manager_->getPortEntityKind();
}

template <class Manager> char const* FifoPortSocketPortBase<Manager>::getRegisteredPortName(UINT32 index) {
    return index < registered_.size() ? registered_[index].name.c_str() : "";
}

// The sends copy the record: the transport may change the lists on the way.
template <class Manager>
EventResult FifoPortSocketPortBase<Manager>::sendRegisteredPort(UINT32 index, UINT32 event, MemoryHolder* payload,
                                                                 MemoryHolder* reply, UINT32 behavior) {
    if (index >= registered_.size()) return EvtResult_OutOfRange;
    _port_info_t const peer = registered_[index];
    return manager_->sendEvent(getPortName(), peer, reply ? EventType_Sync : EventType_Async, event, payload, reply,
                               behavior);
}

template <class Manager>
EventResult FifoPortSocketPortBase<Manager>::sendConnectedPort(UINT32 event, MemoryHolder* payload,
                                                                MemoryHolder* reply, UINT32 behavior) {
    _port_info_t const peer = connected_;
    return manager_->sendEvent(getPortName(), peer, reply ? EventType_Sync : EventType_Async, event, payload, reply,
                               behavior);
}

template <class Manager>
EventResult FifoPortSocketPortBase<Manager>::sendDebugPort(UINT32 event, MemoryHolder* payload) {
    EventResult result = EvtResult_Done;
    std::vector<_port_info_t> const peers = debugPorts_;
    for (auto const& peer : peers) {
        EventResult r =
            manager_->sendEvent(getPortName(), peer, EventType_Async, event, payload, nullptr, EvtBehave_Void);
        if (r != EvtResult_Done) result = r;
    }
    return result;
}

template <class Manager> void FifoPortSocketPortBase<Manager>::flush(int how) { manager_->flush(how); }

template <class Manager>
EventResult FifoPortSocketPortBase<Manager>::receiveFromPeer(_port_info_t const& from, _event_header_t const& header,
                                                              MemoryHolder& holder) {
    UINT8 const e = header.getEndian();
    EventPort* port = getEventPort();
    if (header.getType(e) != EventType_Sync) {
        std::string const name = from.name;
        return port->receive(name.c_str(), header.getEvent(e), &holder, nullptr, header.getBehavior(e));
    }
    // The handler may change this entity or end it: keep what the answer needs.
    _port_info_t const peer = from;
    Manager* manager = manager_;
    std::string const own = getPortName();
    MemoryHolder reply(EventPayloadSizeDefault);
    EventResult r = port->receive(peer.name.c_str(), header.getEvent(e), &holder, &reply, header.getBehavior(e));
    manager->sendEvent(own.c_str(), peer, EventType_Return, r, &reply, nullptr, EvtBehave_Void);
    return EvtResult_Done;
}

template <class Manager> bool FifoPortSocketPortBase<Manager>::takeConnectAnswer(MemoryHolder& answer) {
    if (answer.getRestSize() < 8) return false;
    Convertor::decode(answer, connected_.to);
    Convertor::decode(answer, connected_.from);
    return true;
}

template <class Manager>
void FifoPortSocketPortBase<Manager>::registerDeferred(_port_info_t const& record, char const* kind) {
    registered_.push_back(record);
    MemoryHolder reply(EventPayloadSizeDefault);
    getEventPort()->receiveConnection(record.name.c_str(), &reply);
    UDebug::dumpDummy("%s::receive:: delayed to connect [ %s -> %s ].\n", kind, record.name.c_str(), getPortName());
}

template class FifoPortSocketPortBase<FifoPortManager>;
template class FifoPortSocketPortBase<SocketPortManager>;

} // namespace EvtSrv_tollan
