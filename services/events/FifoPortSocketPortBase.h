#pragma once
// What the FIFO and socket transports share: for their port entities the
// records of the registered clients, the debug monitors and the one server, the
// sends and receives that only look a record up and hand it to the transport
// (Manager; its _port_info_t is the record of one peer, written into a deferred
// connect by encodeRecord and read back by decodeRecord), and the steps of
// connecting, registering and dropping clients; for their managers the entity
// lookups, the reads and writes of whole events and the event header.
#include "services/events/Convertor.h"
#include "services/events/PortEntity.h"
#include "services/events/PortEntityManager.h"

#include <sys/uio.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace EvtSrv_tollan {

template <class Manager> class FifoPortSocketPortBase : public PortEntity {
public:
    using _port_info_t = typename Manager::_port_info_t;

    // kind names the entity class in log lines.
    FifoPortSocketPortBase(Manager* manager, EventPort* port, char const* name, char const* kind)
        : PortEntity(port, name), manager_(manager), kind_(kind) {}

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
    // The registered client whose Manager::SenderNumber field (the number its
    // events name as their `from`) is that number; else the connected record.
    _port_info_t const& getPortInfo(SINT32 number) const {
        for (auto const& r : registered_)
            if (r.*Manager::SenderNumber == number) return r;
        return connected_;
    }
    // An event for this entity by its type: a deferred connect or disconnect
    // replayed, the server's make-local notice, an event from a peer.
    EventResult receive(MemoryHolder& holder);

protected:
    // Forgets the server this client entity is connected to.
    virtual void leaveServer() = 0;
    // Gives up the transport's hold of a client's record (its descriptor).
    virtual void closeRecord(_port_info_t const& record) = 0;

    // Sends the connect request to the server of the connected record and takes its
    // answer into the reply (the caller's, or one of its own); without an answer or
    // with too short a one (then `shortAnswer`) the server is left again.
    EventResult requestConnect(char const* serverName, MemoryHolder const& request, UINT32 event, MemoryHolder* reply,
                               EventResult shortAnswer);
    // Asks the server to disconnect this client (waiting for its return when a reply
    // holder is given) and leaves it once it agreed.
    EventResult requestDisconnect(MemoryHolder* reply);
    // A client's record, once the server side accepted it: a debug monitor, a client
    // now, or (deferred) the request rewritten into a deferred connect that carries
    // the record. The client is answered with the reply in each case.
    void enterClient(_port_info_t const& record, MemoryHolder& request, MemoryHolder& reply, bool deferred);
    // The client of that name leaves (from the debug monitors for the debug port's
    // name): the event port is told first, then its record goes and is closed.
    void dropClient(char const* clientName);
    // Every registered client and debug monitor is told that this server goes local
    // and given up.
    void notifyMakeLocal();
    void closeRecords(std::vector<_port_info_t>& records);
    // A synchronous or asynchronous event from that peer for the own port; a
    // synchronous one is answered from here.
    EventResult receiveFromPeer(_port_info_t const& from, _event_header_t const& header, MemoryHolder& holder);
    // The server's answer to a connect: the ids both sides use from now on.
    // False when the answer is too short to hold them.
    bool takeConnectAnswer(MemoryHolder& answer);

    Manager* manager_;
    SINT32 ownId_ = PortEntityManager::RegId_Void;
    _port_info_t connected_;
    std::vector<_port_info_t> registered_;
    std::vector<_port_info_t> debugPorts_;

private:
    char const* kind_;
};

// The header of an event this side writes; endian says how its fields lie.
inline _event_header_t eventHeader(UINT8 endian, _event_type_t type, SINT32 to, SINT32 from, UINT32 size,
                                   UINT32 event, UINT32 behavior) {
    _event_header_t h;
    h.setEndian(endian);
    h.setType(type);
    h.setTo(to);
    h.setFrom(from);
    h.setSize(size);
    h.setEvent(event);
    h.setBehavior(behavior);
    return h;
}

// Rewrites a request holder into an in-process event for later: host order,
// the given type, addressed to `to`, payload as the caller left it.
void rewriteForLater(MemoryHolder& holder, _event_type_t type, SINT32 to);

// The log lines of a transport's reads, each with the process id first: the
// end of the stream; a failed read (and the error's text); a pause with part
// of the bytes in (how many); the rest not come in time (bytes in, bytes asked).
struct ReadTexts {
    char const* endOfStream;
    char const* failed;
    char const* partial;
    char const* timedOut;
};

enum class ReadOutcome { Done, Nothing, Failed };

// Reads size bytes from fd through read(buffer, count), which answers as
// read(2) does on a descriptor that does not block. Nothing there at first is
// Nothing when mayBeEmpty; once part of the bytes is in, the rest is waited for
// up to timeoutMs.
ReadOutcome readWhole(int fd, UINT8* buffer, UINT32 size, bool mayBeEmpty, int timeoutMs,
                      std::function<ssize_t(UINT8*, UINT32)> const& read, ReadTexts const& texts);

// Writes every byte of the parts through write(parts, count), which answers as
// writev(2) does. A write that would block waits through blocked() and goes on
// while that answers EvtResult_Done (else its answer is the result); another
// failure's errno goes to failed(), whose answer is the result.
EventResult writeWhole(iovec const* parts, int count, std::function<ssize_t(iovec const*, int)> const& write,
                       std::function<EventResult()> const& blocked, std::function<EventResult(int)> const& failed);

// The entities a transport has entered, each under a registration id of its
// own, counted from 0.
template <class Port> class EntityRegistry {
public:
    Port* findEntity(SINT32 id) const {
        auto it = entities_.find(id);
        return it == entities_.end() ? nullptr : it->second;
    }
    // A public entity of that name.
    Port* findPublic(char const* name) const {
        for (auto const& [id, e] : entities_)
            if (e->isPublic() && std::strcmp(e->getPortName(), name) == 0) return e;
        return nullptr;
    }
    // Whether an entity, public or not, bears that name.
    bool isExisting(char const* name) const {
        for (auto const& [id, e] : entities_)
            if (std::strcmp(e->getPortName(), name) == 0) return true;
        return false;
    }
    UINT32 getEntitiesSum() const { return static_cast<UINT32>(entities_.size()); }

protected:
    // An event for the entity of that id other than a connect request: a
    // disconnect request names the client that unregister(entity, name) lets go,
    // any other event is the entity's to receive.
    template <class Unregister>
    EventResult execForEntity(SINT32 id, UINT32 type, MemoryHolder& holder, Unregister unregister) {
        Port* entity = findEntity(id);
        if (!entity) return EvtResult_NotHandled;
        if (type == EventType_Disconnect) {
            holder.rewind();
            std::string client;
            if (!Convertor::decode(holder, client)) return EvtResult_NotHandled;
            unregister(*entity, client.c_str());
            return EvtResult_Done;
        }
        return entity->receive(holder);
    }
    SINT32 enterEntity(Port* entity) {
        SINT32 const id = nextId_++;
        entities_[id] = entity;
        return id;
    }
    void leaveEntity(SINT32 id) { entities_.erase(id); }

private:
    std::map<SINT32, Port*> entities_;
    SINT32 nextId_ = 0;
};

} // namespace EvtSrv_tollan
