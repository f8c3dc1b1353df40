/*
 * Shared core of two event transports: raw read and write loops that move whole events over
 * non-blocking descriptors, and a port entity template that each transport's manager fills in.
 * Outgoing events go through the manager's sendEvent; incoming ones reach receive(), which sorts
 * them by type and hands application events to the EventPort. The entity keeps ordinary clients,
 * debug clients and its own server connection as separate records. A deferred connect is answered
 * at once by enterClient, but its client joins the registered list only when the rewritten request
 * comes back through receive(). Handlers may change these lists, so records are copied or looked
 * up again around such calls.
 */
#include "services/events/FifoPortSocketPortBase.h"

#include "services/events/Convertor.h"
#include "services/events/EventPort.h"
#include "services/events/FifoPortManager.h"
#include "services/events/MemoryHolder.h"
#include "services/events/PortSupport.h"
#include "services/events/SocketPortManager.h"
#include "services/events/UDebug.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace EvtSrv_tollan {

// Loops until size bytes are in, since one read may deliver only part of an event. The callback
// must follow the read() convention: a negative result with errno set, or 0 at end of stream.
// Nothing is returned only if no byte has arrived and mayBeEmpty is set; after the first byte the
// outcome is Done or Failed, because giving up quietly would leave the stream in the middle of an
// event.
ReadOutcome readWhole(int fd, UINT8* buffer, UINT32 size, bool mayBeEmpty, int timeoutMs,
                      std::function<ssize_t(UINT8*, UINT32)> const& read, ReadTexts const& texts) {
    UINT32 got = 0;
    // Fixed once at entry, so bytes that trickle in do not extend the wait: with 2000 ms, a poll
    // that starts after 1500 ms waits at most 500.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got < size) {
        ssize_t n = read(buffer + got, size - got);
        if (n > 0) {
            got += static_cast<UINT32>(n);
            continue;
        }
        // End of stream counts as a failure even before the first byte and even with mayBeEmpty;
        // only a would-block answer means that nothing is there yet.
        if (n == 0) {
            UDEBUG_LOCATION();
            UDebug::dumpError(texts.endOfStream, processId());
            return ReadOutcome::Failed;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            UDEBUG_LOCATION();
            UDebug::dumpError(texts.failed, processId(), std::strerror(errno));
            return ReadOutcome::Failed;
        }
        if (got == 0 && mayBeEmpty) return ReadOutcome::Nothing;
        // Part of an event is in: its writer sends the rest right after.
        UDebug::dumpDummy(texts.partial, processId(), got);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            UDEBUG_LOCATION();
            UDebug::dumpError(texts.timedOut, processId(), got, size);
            return ReadOutcome::Failed;
        }
        pollfd p{fd, POLLIN, 0};
        // The result is not needed: after data, a signal or a time-out the loop simply reads
        // again, and if that still blocks the deadline check above ends the wait.
        poll(&p, 1, static_cast<int>(left.count()));
    }
    return ReadOutcome::Done;
}

namespace {

// After a write of `written` bytes: steps past the parts it finished and into
// the one it stopped in.
void skipWritten(std::vector<iovec>& parts, size_t& index, size_t written) {
    // With parts of 16 and 100 bytes and 40 written, the first part is finished, 24 bytes remain
    // to skip, and the second part is left with its last 76 bytes.
    while (index < parts.size() && written >= parts[index].iov_len) {
        written -= parts[index].iov_len;
        ++index;
    }
    if (index < parts.size() && written > 0) {
        parts[index].iov_base = static_cast<UINT8*>(parts[index].iov_base) + written;
        parts[index].iov_len -= written;
    }
}

} // namespace

// Gathers the parts into as few writes as the descriptor accepts and resumes after short ones.
// When a write would block, blocked() decides: Done means try again, and anything else ends the
// write with that result, possibly with part of the data already out. Other errors go to failed()
// with their errno.
EventResult writeWhole(iovec const* parts, int count, std::function<ssize_t(iovec const*, int)> const& write,
                       std::function<EventResult()> const& blocked, std::function<EventResult(int)> const& failed) {
    // A copy, because skipWritten moves base and length forward while the caller's array is const.
    std::vector<iovec> rest(parts, parts + count);
    size_t index = 0;
    while (index < rest.size()) {
        // Empty parts are passed over here so that write() is never called with only empty parts
        // left, where a result of 0 would bring no progress.
        if (rest[index].iov_len == 0) {
            ++index;
            continue;
        }
        ssize_t n = write(rest.data() + index, static_cast<int>(rest.size() - index));
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                EventResult r = blocked();
                if (r != EvtResult_Done) return r;
                continue;
            }
            return failed(errno);
        }
        skipWritten(rest, index, static_cast<size_t>(n));
    }
    return EvtResult_Done;
}

// Replaces the header in place, keeping sender, event and behaviour but giving it a new type and
// target. The size is taken from the holder, so the payload must be final before this is called.
void rewriteForLater(MemoryHolder& holder, _event_type_t type, SINT32 to) {
    _event_header_t h = _event_header_t::load(holder.getHeaderPointer());
    UINT8 const e = h.getEndian();
    eventHeader(2, type, to, h.getFrom(e), holder.getSize(), h.getEvent(e), h.getBehavior(e))
        .store(holder.getHeaderPointer());
}

template <class Manager> _PortEntityKind FifoPortSocketPortBase<Manager>::getPortEntityKind() {
    return manager_->getPortEntityKind();
}

// The pointer belongs to the record and holds only until the registered list changes. An index
// past the end gives an empty string, not null.
template <class Manager> char const* FifoPortSocketPortBase<Manager>::getRegisteredPortName(UINT32 index) {
    return index < registered_.size() ? registered_[index].name.c_str() : "";
}

// The sends copy the record: the transport may change the lists on the way.
template <class Manager>
EventResult FifoPortSocketPortBase<Manager>::sendRegisteredPort(UINT32 index, UINT32 event, MemoryHolder* payload,
                                                                 MemoryHolder* reply, UINT32 behavior) {
    if (index >= registered_.size()) return EvtResult_OutOfRange;
    _port_info_t const peer = registered_[index];
    // Whether the caller passes a reply holder decides the event type: with one the event is
    // synchronous, without one it is asynchronous.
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

// One failing peer does not stop the others. The result is that of the last failure: if the second
// of three peers fails and the third succeeds, the second's result is returned.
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

// An asynchronous event returns the handler's own result to the caller. For a synchronous one that
// result travels to the peer as the event number of the Return, with the reply as payload, and the
// local caller gets Done whatever the handler said.
template <class Manager>
EventResult FifoPortSocketPortBase<Manager>::receiveFromPeer(_port_info_t const& from, _event_header_t const& header,
                                                              MemoryHolder& holder) {
    UINT8 const e = header.getEndian();
    EventPort* port = getEventPort();
    if (header.getType(e) != EventType_Sync) {
        // The record may sit in a list that the handler changes, so the name passed to it must be
        // a copy.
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

// The answer to a connect starts with two 4-byte numbers, hence the minimum of 8, read in the
// order to, from. A shorter answer leaves the connection record untouched.
template <class Manager> bool FifoPortSocketPortBase<Manager>::takeConnectAnswer(MemoryHolder& answer) {
    if (answer.getRestSize() < 8) return false;
    Convertor::decode(answer, connected_.to);
    Convertor::decode(answer, connected_.from);
    return true;
}

template <class Manager> EventResult FifoPortSocketPortBase<Manager>::receive(MemoryHolder& holder) {
    holder.rewind();
    _event_header_t h = _event_header_t::load(holder.getHeaderPointer());
    UINT8 const e = h.getEndian();
    EventPort* port = getEventPort();
    switch (h.getType(e)) {
    // Second half of a deferred connect, with the record that enterClient stored in the payload.
    // The client already had its Return then, so what the handler puts into this reply is not
    // sent.
    case EventType_ConnectLater: {
        _port_info_t record;
        if (!decodeRecord(holder, record)) return EvtResult_Done;
        registered_.push_back(record);
        MemoryHolder reply(EventPayloadSizeDefault);
        port->receiveConnection(record.name.c_str(), &reply);
        UDebug::dumpDummy("%s::receive:: delayed to connect [ %s -> %s ].\n", kind_, record.name.c_str(),
                          getPortName());
        return EvtResult_Done;
    }
    case EventType_DisconnectLater: {
        std::string client;
        if (!Convertor::decode(holder, client)) return EvtResult_Done;
        dropClient(client.c_str());
        UDebug::dumpDummy("%s::receive:: delayed to disconnect [ %s -> %s ].\n", kind_, client.c_str(), getPortName());
        return EvtResult_Done;
    }
    case EventType_MakeLocal: {
        // Without a live server connection there is nothing to end: the handler is not called and
        // the entity stays.
        if (connected_.descriptor <= PortEntityManager::Fd_Void) return EvtResult_Done;
        // Copied first, since the name must outlive whatever the handler does to the connection
        // record.
        std::string const server = connected_.name;
        port->receiveMakeLocal(server.c_str());
        leaveServer();
        // Must stay the last step, after leaveServer, because no member may be touched once the
        // entity is gone.
        port->destroyClientPortEntity(this); // deletes this entity
        return EvtResult_Done;
    }
    case EventType_Sync:
    case EventType_Async: return receiveFromPeer(getPortInfo(h.getFrom(e)), h, holder);
    default: return EvtResult_Done;
    }
}

// Expects connected_ to describe the server already, since the request is sent to that record. Any
// failure, including an answer too short to hold the two numbers, ends in leaveServer so that no
// half-made connection stays behind.
template <class Manager>
EventResult FifoPortSocketPortBase<Manager>::requestConnect(char const* serverName, MemoryHolder const& request,
                                                             UINT32 event, MemoryHolder* reply,
                                                             EventResult shortAnswer) {
    MemoryHolder ownReply(EventPayloadSizeDefault);
    // The answer is needed even when the caller wants no reply, because it carries the numbers for
    // connected_.
    MemoryHolder& answer = reply ? *reply : ownReply;
    EventResult r = manager_->sendEvent(getPortName(), connected_, EventType_Connect, event, &request, &answer,
                                        EvtBehave_Void);
    if (r == EvtResult_Done) {
        if (takeConnectAnswer(answer)) return r;
        UDEBUG_LOCATION();
        UDebug::dumpError("%s::connect:: short answer from [%s] (%u bytes).\n", kind_, serverName, answer.getSize());
        r = shortAnswer;
    }
    leaveServer();
    return r;
}

template <class Manager> EventResult FifoPortSocketPortBase<Manager>::requestDisconnect(MemoryHolder* reply) {
    if (connected_.descriptor <= PortEntityManager::Fd_Void) return EvtResult_NotHandled;
    std::string const own = getPortName();
    MemoryHolder payload(static_cast<UINT32>(own.size() + 1));
    Convertor::encode(payload, own);
    EventResult r = manager_->sendEvent(getPortName(), connected_, EventType_Disconnect,
                                        PortEntityManager::EvtTyp_Void, &payload, reply, EvtBehave_Void);
    // The record is given up only once the server has answered; after a failed send the entity
    // still counts as connected and the call can be repeated.
    if (r == EvtResult_Done) leaveServer();
    return r;
}

// Sorts a new client into one of three paths and then sends the Return in each case. A debug
// client is entered at once even if deferred is set, so its request is not rewritten. A deferred
// ordinary client is not yet in the registered list when it gets its answer.
template <class Manager>
void FifoPortSocketPortBase<Manager>::enterClient(_port_info_t const& record, MemoryHolder& request,
                                                  MemoryHolder& reply, bool deferred) {
    if (record.name == DebugPortName) {
        debugPorts_.push_back(record);
        getEventPort()->receiveDebugConnection();
    } else if (!deferred) {
        registered_.push_back(record);
        getEventPort()->receiveConnection(record.name.c_str(), &reply);
    } else {
        // Replayed later as a deferred connect, addressed to this entity; the
        // record travels in the payload.
        request.setCurrentOffset(EventHeaderSize);
        encodeRecord(request, record);
        // Has to follow encodeRecord, because the new header takes its size from the holder.
        rewriteForLater(request, EventType_ConnectLater, ownId_);
    }
    manager_->sendEvent(getPortName(), record, EventType_Return, EvtResult_Done, &reply, nullptr, EvtBehave_Void);
}

// Picks the list by name, matching how enterClient sorts clients. An unknown name does nothing, so
// a repeated disconnect does not reach the handler twice. The handler runs while the record is
// still listed and can therefore still send to that client.
template <class Manager> void FifoPortSocketPortBase<Manager>::dropClient(char const* clientName) {
    bool const debug = std::strcmp(clientName, DebugPortName) == 0;
    std::vector<_port_info_t>& list = debug ? debugPorts_ : registered_;
    auto const named = [&list, clientName] {
        return std::find_if(list.begin(), list.end(),
                            [clientName](_port_info_t const& r) { return r.name == clientName; });
    };
    if (named() == list.end()) return;
    if (debug)
        getEventPort()->receiveDebugDisconnection();
    else
        getEventPort()->receiveDisconnection(clientName);
    // The handler may have changed the list: look the record up again.
    auto const it = named();
    if (it == list.end()) return;
    // Copied because erase destroys the listed record, while closeRecord still needs its values.
    _port_info_t const record = *it;
    list.erase(it);
    closeRecord(record);
}

// Tells ordinary clients first, then debug clients, and closes each group before going on to the
// next. Send results are ignored: a client that cannot be reached is dropped all the same.
template <class Manager> void FifoPortSocketPortBase<Manager>::notifyMakeLocal() {
    for (std::vector<_port_info_t>* records : {&registered_, &debugPorts_}) {
        // All are told before any is closed: a connection may serve several.
        for (auto const& r : *records) {
            MemoryHolder empty(0);
            manager_->sendEvent(getPortName(), r, EventType_MakeLocal, PortEntityManager::EvtTyp_Void, &empty,
                                nullptr, EvtBehave_Void);
        }
        closeRecords(*records);
    }
}

template <class Manager> void FifoPortSocketPortBase<Manager>::closeRecords(std::vector<_port_info_t>& records) {
    for (auto const& r : records) closeRecord(r);
    records.clear();
}

// The template bodies live in this source file, so other sources can link only against the
// managers instantiated here; a further transport needs its own line.
template class FifoPortSocketPortBase<FifoPortManager>;
template class FifoPortSocketPortBase<SocketPortManager>;

} // namespace EvtSrv_tollan
