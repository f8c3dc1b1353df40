#pragma once
// What the FIFO and socket transports share: for their port entities the
// records of the registered clients, the debug monitors and the one server, and
// the sends and receives that only look a record up and hand it to the
// transport (Manager; its _port_info_t is the record of one peer); for their
// managers the entity lookups and the bookkeeping of partial writes.
#include "services/events/PortEntity.h"

#include <sys/uio.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace EvtSrv_tollan {

template <class Manager> class FifoPortSocketPortBase : public PortEntity {
public:
    using _port_info_t = typename Manager::_port_info_t;

    FifoPortSocketPortBase(Manager* manager, EventPort* port, char const* name)
        : PortEntity(port, name), manager_(manager) {}

    _PortEntityKind getPortEntityKind() override;
    UINT32 getRegisteredPortsSum() override { return static_cast<UINT32>(registered_.size()); }
    UINT32 getDebugPortsSum() override { return static_cast<UINT32>(debugPorts_.size()); }
    char const* getRegisteredPortName(UINT32 index) override;
    char const* getConnectedPortName() override { return connected_.name.c_str(); }
    EventResult sendRegisteredPort(UINT32 index, UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                                   UINT32 behavior) override;
    EventResult sendConnectedPort(UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                                  UINT32 behavior) override;
    EventResult sendDebugPort(UINT32 event, MemoryHolder* payload) override;
    void flush(int how) override;

    _port_info_t const& getConnectedInfo() const { return connected_; }

protected:
    // A synchronous or asynchronous event from that peer for the own port; a
    // synchronous one is answered from here.
    EventResult receiveFromPeer(_port_info_t const& from, _event_header_t const& header, MemoryHolder& holder);
    // The server's answer to a connect: the ids both sides use from now on.
    // False when the answer is too short to hold them.
    bool takeConnectAnswer(MemoryHolder& answer);
    // A connect request put off while the port waited arrives now; `kind` names
    // the entity class in the log line.
    void registerDeferred(_port_info_t const& record, char const* kind);

    Manager* manager_;
    _port_info_t connected_;
    std::vector<_port_info_t> registered_;
    std::vector<_port_info_t> debugPorts_;
};

// After a write of `written` bytes: steps past the parts it finished and into
// the one it stopped in.
inline void skipWritten(std::vector<iovec>& parts, size_t& index, size_t written) {
    while (index < parts.size() && written >= parts[index].iov_len) {
        written -= parts[index].iov_len;
        ++index;
    }
    if (index < parts.size() && written > 0) {
        parts[index].iov_base = static_cast<UINT8*>(parts[index].iov_base) + written;
        parts[index].iov_len -= written;
    }
}

// The entities a transport has entered under their registration ids.
template <class Port> Port* findEntityById(std::map<SINT32, Port*> const& entities, SINT32 id) {
    auto it = entities.find(id);
    return it == entities.end() ? nullptr : it->second;
}

template <class Port> Port* findPublicEntity(std::map<SINT32, Port*> const& entities, char const* name) {
    for (auto const& [id, e] : entities)
        if (e->isPublic() && std::strcmp(e->getPortName(), name) == 0) return e;
    return nullptr;
}

template <class Port> bool hasEntityNamed(std::map<SINT32, Port*> const& entities, char const* name) {
    for (auto const& [id, e] : entities)
        if (std::strcmp(e->getPortName(), name) == 0) return true;
    return false;
}

} // namespace EvtSrv_tollan
