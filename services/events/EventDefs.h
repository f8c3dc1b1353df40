#pragma once
// Vocabulary of the event server that every user of event ports needs: result
// codes, behaviour bits, transport kinds, the 28-byte event header and its types.
// Kept free of heavy includes so that any header may pull it in.
#include "tollan_types.h"

#include <cstddef>
#include <cstring>

namespace EvtSrv_tollan {

// Event numbers: each component defines its own for its ports.
using EventType = UINT32;

// Results of every send, receive, connect, disconnect and publish operation and of
// the handlers that ports implement. Other layers add values of their own (2, 22,
// ...), so operations return the plain number `EventResult`; the named values are
// those of the event server.
enum _EventResult : UINT32 {
    EvtResult_Done = 1,
    EvtResult_NoServer = 3,          // no transport reached the server within the retries
    EvtResult_AlreadyConnected = 4,
    EvtResult_AlreadyPublic = 6,
    EvtResult_NotPublic = 7,
    EvtResult_NoPeer = 8,            // no such server, entity not connected, client unknown
    EvtResult_NoPublicPort = 9,      // thread transport
    EvtResult_FifoError = 10,
    EvtResult_SocketError = 11,
    EvtResult_TimeOut = 12,
    EvtResult_OutOfRange = 13,
    EvtResult_EmptyName = 14,
    EvtResult_NotHandled = 15,
    EvtResult_Stacked = 17,          // target held: stacked, delivered when the hold ends
    EvtResult_Discarded = 18,        // target held and EvtBehave_DiscardSuspend set
    EvtResult_Accepted = 19,         // accepted for later execution
    EvtResult_Retry = 20,            // refused for now; a synchronous sender retries
};
using EventResult = UINT32;

struct EventResultInfo {
    UINT32 value;
    char const* meaning;
};

inline constexpr EventResultInfo EventResultTable[] = {
    {EvtResult_Done, "done"},
    {EvtResult_NoServer, "no transport could reach the named server port within the connect retries"},
    {EvtResult_AlreadyConnected, "the port is already connected to that server port"},
    {EvtResult_AlreadyPublic, "the name is already public on this transport"},
    {EvtResult_NotPublic, "the port is not public on this transport"},
    {EvtResult_NoPeer, "no such peer"},
    {EvtResult_NoPublicPort, "no public port of that name"},
    {EvtResult_FifoError, "a FIFO operation failed"},
    {EvtResult_SocketError, "a socket operation failed"},
    {EvtResult_TimeOut, "time-out while waiting for a return event"},
    {EvtResult_OutOfRange, "index out of range"},
    {EvtResult_EmptyName, "empty port name"},
    {EvtResult_NotHandled, "not handled"},
    {EvtResult_Stacked, "the target port is suspended: the event has been stacked"},
    {EvtResult_Discarded, "the target port is suspended and the event was discarded"},
    {EvtResult_Accepted, "accepted for later execution"},
    {EvtResult_Retry, "refused for now; a synchronous sender retries"},
};
inline constexpr UINT32 EventResultCount = 17;
static_assert(sizeof(EventResultTable) / sizeof(EventResultTable[0]) == EventResultCount);

// Meaning of a result of the event server; nullptr for a value it does not define.
constexpr char const* eventResultMeaning(UINT32 value) {
    for (auto const& row : EventResultTable)
        if (row.value == value) return row.meaning;
    return nullptr;
}

// Behaviour bits of a sent event.
inline constexpr UINT32 EvtBehave_Void = 0;
inline constexpr UINT32 EvtBehave_DiscardSuspend = 1;
inline constexpr UINT32 EvtBehave_BypassSuspend = 2;
inline constexpr UINT32 EvtBehave_CanDelay = 4;

// Stands for "no port index".
inline constexpr SINT32 EvtPortIndex_Max = -1;
// Page size of the memory pools.
inline constexpr UINT32 MemoryPageSize = 4096;

// Transport kinds, answered by a transport and by its entities.
enum _PortEntityKind : UINT32 {
    PortEntityKind_None = 0,
    PortEntityKind_Direct = 1,
    PortEntityKind_Thread = 2,
    PortEntityKind_Fifo = 3,
    PortEntityKind_Socket = 4,
};

// Type field of the event header.
enum _event_type_t : UINT32 {
    EventType_Connect = 1,          // connect request, answered by a return event
    EventType_Disconnect = 2,
    EventType_ConnectLater = 3,     // connect accepted while the server waited, replayed later
    EventType_DisconnectLater = 4,
    EventType_MakeLocal = 5,        // a server withdraws its public name
    EventType_Sync = 6,             // event that expects a return
    EventType_Return = 7,           // answer; the event field carries the result
    EventType_Async = 8,            // event without return
};

namespace detail {
inline UINT32 reverse32(UINT32 v) {
    return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}
} // namespace detail

// The 28-byte header at offset 0 of every event holder's storage. Fields are
// stored in the writer's byte order; getters reverse when told the endian byte is 1.
struct _event_header_t {
    UINT8 endian = 0;
    UINT8 unused[3] = {0, 0, 0};
    UINT32 type = 0;
    SINT32 to = 0;
    SINT32 from = 0;
    UINT32 size = 0;
    UINT32 event = 0;
    UINT32 behavior = 0;

    static constexpr UINT32 EndianOffset = 0;
    static constexpr UINT32 TypeOffset = 4;
    static constexpr UINT32 ToOffset = 8;
    static constexpr UINT32 FromOffset = 12;
    static constexpr UINT32 SizeOffset = 16;
    static constexpr UINT32 EventOffset = 20;
    static constexpr UINT32 BehaviorOffset = 24;
    static constexpr UINT32 HeaderSize = 28;

    void setEndian(UINT8 v) { endian = v; }
    UINT8 getEndian() const { return endian; }
    void setType(_event_type_t v) { type = v; }
    void setTo(SINT32 v) { to = v; }
    void setFrom(SINT32 v) { from = v; }
    void setSize(UINT32 v) { size = v; }
    void setEvent(UINT32 v) { event = v; }
    void setBehavior(UINT32 v) { behavior = v; }

    _event_type_t getType(UINT8 e) const { return static_cast<_event_type_t>(field(type, e)); }
    SINT32 getTo(UINT8 e) const { return static_cast<SINT32>(field(static_cast<UINT32>(to), e)); }
    SINT32 getFrom(UINT8 e) const { return static_cast<SINT32>(field(static_cast<UINT32>(from), e)); }
    UINT32 getSize(UINT8 e) const { return field(size, e); }
    UINT32 getEvent(UINT8 e) const { return field(event, e); }
    UINT32 getBehavior(UINT8 e) const { return field(behavior, e); }

    // The header as it lies in a storage block (at least 28 bytes).
    static _event_header_t load(UINT8 const* bytes) {
        _event_header_t h;
        std::memcpy(&h, bytes, HeaderSize);
        return h;
    }
    void store(UINT8* bytes) const { std::memcpy(bytes, this, HeaderSize); }

private:
    static UINT32 field(UINT32 v, UINT8 e) { return e == 1 ? detail::reverse32(v) : v; }
};
static_assert(sizeof(_event_header_t) == 28);
static_assert(offsetof(_event_header_t, type) == _event_header_t::TypeOffset);
static_assert(offsetof(_event_header_t, to) == _event_header_t::ToOffset);
static_assert(offsetof(_event_header_t, from) == _event_header_t::FromOffset);
static_assert(offsetof(_event_header_t, size) == _event_header_t::SizeOffset);
static_assert(offsetof(_event_header_t, event) == _event_header_t::EventOffset);
static_assert(offsetof(_event_header_t, behavior) == _event_header_t::BehaviorOffset);

// Debug-monitor event numbers, sent to the monitors attached to a port's entities.
inline constexpr UINT32 EvtTyp_Debug_RegisteredPort = 0;
inline constexpr UINT32 EvtTyp_Debug_UnregisteredPort = 1;
inline constexpr UINT32 EvtTyp_Debug_ConnectedPort = 2;
inline constexpr UINT32 EvtTyp_Debug_DisconnectedPort = 3;
inline constexpr UINT32 EvtTyp_Debug_ReceiveMakeLocal = 4;
inline constexpr UINT32 EvtTyp_Debug_PortName = 10;
inline constexpr UINT32 EvtTyp_Debug_PortEventAndBehavior = 11;
inline constexpr UINT32 EvtTyp_Debug_PortResult = 12;
inline constexpr UINT32 EvtTyp_Debug_PortReturn = 13;
inline constexpr UINT32 EvtTyp_Debug_PortIOR = 20;
inline constexpr UINT32 EvtTyp_Debug_SendRegisteredPort = 30;
inline constexpr UINT32 EvtTyp_Debug_SendRegisteredPortResult = 31;
inline constexpr UINT32 EvtTyp_Debug_SendConnectedPort = 40;
inline constexpr UINT32 EvtTyp_Debug_SendConnectedPortResult = 41;
inline constexpr UINT32 EvtTyp_Debug_Receive = 50;
inline constexpr UINT32 EvtTyp_Debug_ReceiveResult = 51;
inline constexpr UINT32 EvtTyp_Debug_Hold = 60;
inline constexpr UINT32 EvtTyp_Debug_Activate = 61;

// Name under which a debug monitor connects.
inline constexpr char DebugPortName[] = "DebugPort";

// Usual payload size of an event holder (a 1024-byte storage block).
inline constexpr UINT32 EventPayloadSizeDefault = 996;

} // namespace EvtSrv_tollan
