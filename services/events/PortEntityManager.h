#pragma once
// One transport of the event server (direct call, thread queues, FIFOs, sockets).
// The event port manager owns one object per transport and asks it for port
// entities; descriptor-based transports also take part in the select loops.
#include "services/events/EventDefs.h"

#include <sys/select.h>

#include <functional>
#include <memory>

namespace EvtSrv_tollan {

class EventPort;
class MemoryHolder;
class PortEntity;
class PortFinder;

class PortEntityManager {
public:
    using _event_header_t = EvtSrv_tollan::_event_header_t;
    using _event_type_t = EvtSrv_tollan::_event_type_t;

    static constexpr UINT32 EvtTyp_Void = 0; // event number of connect, disconnect, make-local
    static constexpr int Fd_Void = 0;        // postSelect: no descriptor is ready
    static constexpr int Fd_NotVoid = 1;
    static constexpr SINT32 RegId_Void = 0;

    // Largest payload readEvent accepts from a descriptor; a bigger size field is
    // refused before any memory is reserved.
    static constexpr UINT32 MaxEventSize = 16u * 1024u * 1024u;

    // Growable byte block (delayed output of the descriptor transports).
    class DataBuffer {
    public:
        DataBuffer() = default;
        DataBuffer(DataBuffer const&) = delete;
        DataBuffer& operator=(DataBuffer const&) = delete;
        ~DataBuffer();
        void push(void const* data, int n);
        UINT8* data = nullptr;
        SINT32 size = 0;

    private:
        SINT32 capacity_ = 0;
    };

    PortEntityManager() = default;
    PortEntityManager(PortEntityManager const&) = delete;
    PortEntityManager& operator=(PortEntityManager const&) = delete;
    virtual ~PortEntityManager();

    virtual _PortEntityKind getPortEntityKind();
    // A new entity of this transport for the port under that name.
    virtual std::unique_ptr<PortEntity> createPort(EventPort* port, char const* name) = 0;
    // True when a server of that name is reachable on this transport.
    virtual bool canConnectPort(char const* name) = 0;
    virtual bool addAddress(char const* name, char* address, unsigned short port);
    // Adds this transport's descriptors to the read set; returns the highest one.
    virtual int preSelect(fd_set& readSet);
    // A ready descriptor of this transport after a select, else Fd_Void.
    virtual int postSelect(fd_set& readSet);
    // Reads exactly size bytes.
    virtual EventResult readData(int fd, void* buffer, UINT32 size);
    // Reads one event (header and payload) into a cleared holder.
    virtual EventResult readEvent(int fd, MemoryHolder& holder);
    virtual bool canReadMultipleEvent();
    virtual EventResult execEvent(MemoryHolder& holder);
    virtual EventResult execEventInSync(_event_type_t type, MemoryHolder& holder);
    virtual void flush(int);

    void setPortFinder(PortFinder* finder) { portFinder_ = finder; }
    PortFinder* getPortFinder() const { return portFinder_; }

protected:
    // A payload's storage grows as its bytes arrive: first this much, then by what has
    // come so far, so a header announcing much more than follows costs little.
    static constexpr UINT32 PayloadFirstStep = 64u * 1024u;

    // Reads a payload of `size` bytes into whole 4-byte slots from the holder's current
    // offset; readExactly(buffer, n) reads n bytes or answers its failure. Only the
    // padding of the last slot is zeroed.
    static EventResult readPayload(MemoryHolder& holder, UINT32 size,
                                   std::function<EventResult(UINT8*, UINT32)> const& readExactly);
    // With an event's header in the holder: the payload it announces, through
    // readPayload. A size over MaxEventSize is not read: refused(size) reports it
    // and gives the answer.
    static EventResult readAnnouncedPayload(MemoryHolder& holder,
                                            std::function<EventResult(UINT8*, UINT32)> const& readExactly,
                                            std::function<EventResult(UINT32)> const& refused);

    PortFinder* portFinder_ = nullptr;
};

} // namespace EvtSrv_tollan
