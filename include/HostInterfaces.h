#pragma once
// What the shell calls on the host application that loads it: the host's
// COM-style interfaces and the records that cross with them. Identifiers are
// CoreFoundation UUID bytes (in the order the text form is written). An
// operation's slot is fixed by its position after the three of IUnknown, so a
// slot the shell never calls is still declared ("Reserved") to keep the
// positions; a host answers E_NOTIMPL there.
//
// The original host used 32-bit pointers; here every record that holds a
// pointer has a fixed 64-bit layout, pinned below.
#include "IUnknown.h"
#include "tollan_types.h"

#include <cstddef>

// ---------------------------------------------------------------------------
// Identifiers from their text form, checked at compile time.

namespace NS_HostIds_tollan {

consteval UINT8 hexDigit(char digit)
{
    if (digit >= '0' && digit <= '9')
        return UINT8(digit - '0');
    if (digit >= 'A' && digit <= 'F')
        return UINT8(digit - 'A' + 10);
    if (digit >= 'a' && digit <= 'f')
        return UINT8(digit - 'a' + 10);
    throw "not a hex digit"; // a compile error in constant evaluation
}

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" to its 16 bytes in written order.
consteval CFUUIDBytes uuidBytes(const char (&text)[37])
{
    UINT8 bytes[16] = {};
    int position = 0;
    for (int i = 0; i < 16; ++i) {
        if (position == 8 || position == 13 || position == 18 || position == 23) {
            if (text[position] != '-')
                throw "dash expected";
            ++position;
        }
        bytes[i] = UINT8(hexDigit(text[position]) << 4 | hexDigit(text[position + 1]));
        position += 2;
    }
    return CFUUIDBytes{bytes[0], bytes[1], bytes[2],  bytes[3],  bytes[4],  bytes[5],  bytes[6],  bytes[7],
                       bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]};
}

} // namespace NS_HostIds_tollan

// Interfaces the shell asks the host object for (QueryInterface, 0 = found).
inline constexpr CFUUIDBytes kIMPMidiPortListBytes = NS_HostIds_tollan::uuidBytes("0958ECA9-6709-4267-9696-33D56FEC4F6A");
inline constexpr CFUUIDBytes kIMPMidiConnectionsBytes =
    NS_HostIds_tollan::uuidBytes("D2CB5842-C52D-421A-8547-F5CB3AEB2E6C");
// The host's own preference interface, handed on unread (IPrefsQuery::hostPreferences).
inline constexpr CFUUIDBytes kIMPHostPreferencesBytes =
    NS_HostIds_tollan::uuidBytes("0958ECAA-6709-4267-9696-33D56FEC4F6A");
inline constexpr CFUUIDBytes kIConnectionPointContainerBytes =
    NS_HostIds_tollan::uuidBytes("B196B284-BAB4-101A-B69C-00AA00341D07");
// The notification sink's connection point in the container.
inline constexpr CFUUIDBytes kIMPNotificationSinkPointBytes =
    NS_HostIds_tollan::uuidBytes("0958ECAB-6709-4267-9696-33D56FEC4F6A");
// Identifier of the notification message that says the host's MIDI set-up changed.
inline constexpr CFUUIDBytes kMPMidiSetupMessageBytes =
    NS_HostIds_tollan::uuidBytes("9DD48DE6-9F3F-4E80-BCB5-4482A5B5240A");

// ---------------------------------------------------------------------------
// MIDI records.

// Event kinds, a bit mask.
inline constexpr UINT32 kMPEventNoteOff = 0x20;
inline constexpr UINT32 kMPEventNoteOn = 0x40;
inline constexpr UINT32 kMPEventPolyPressure = 0x80;
inline constexpr UINT32 kMPEventControlChange = 0x100;
inline constexpr UINT32 kMPEventProgramChange = 0x200;
inline constexpr UINT32 kMPEventChannelPressure = 0x400;
inline constexpr UINT32 kMPEventPitchBend = 0x800;
inline constexpr UINT32 kMPEventSysEx = 0x10000;
// Kinds whose data pointer the host allocated with malloc; the taker frees it.
inline constexpr UINT32 kMPEventHostDataKinds = 0x3F0000;
// The kinds the shell asks the host's event queue for.
inline constexpr UINT32 kMPEventQueueMask = 0x3F0FFF;

// One MIDI event, in both directions (56 bytes).
struct MPMidiEvent {
    UINT32 kind;
    UINT32 reserved4;     // 0
    UINT32 reserved8;     // 0
    UINT32 port;          // the host's port handle
    UINT32 channel;       // 0-15; 0 for system exclusive
    UINT32 reserved20;    // 0
    UINT64 sequence;      // low word first
    UINT32 one;           // 1
    UINT32 length;        // system exclusive: bytes after the leading 0xF0; else 0
    union {
        UINT8* sysexData; // system exclusive: the bytes after the leading 0xF0
        UINT8 bytes[4];   // channel messages: the data bytes
    };
    UINT8 reserved[16 - sizeof(void*)];
};
static_assert(sizeof(MPMidiEvent) == 56);
static_assert(offsetof(MPMidiEvent, kind) == 0 && offsetof(MPMidiEvent, port) == 12 &&
              offsetof(MPMidiEvent, channel) == 16 && offsetof(MPMidiEvent, sequence) == 24 &&
              offsetof(MPMidiEvent, one) == 32 && offsetof(MPMidiEvent, length) == 36 &&
              offsetof(MPMidiEvent, sysexData) == 40 && offsetof(MPMidiEvent, bytes) == 40 &&
              offsetof(MPMidiEvent, reserved) == 40 + sizeof(void*));

// One port of the host's port list. 64-bit layout: handle, identity, 4 bytes
// of padding, name pointer (32 bytes); the 32-bit original had the name at 20.
struct MPPortEntry {
    UINT32 handle;         // names the port in events
    CFUUIDBytes identity;  // CoreFoundation byte order
    unsigned short* name;  // zero-terminated UTF-16, host-malloc'ed
};
static_assert(offsetof(MPPortEntry, handle) == 0 && offsetof(MPPortEntry, identity) == 4);
static_assert(sizeof(void*) != 8 || (offsetof(MPPortEntry, name) == 24 && sizeof(MPPortEntry) == 32));
static_assert(sizeof(void*) != 4 || (offsetof(MPPortEntry, name) == 20 && sizeof(MPPortEntry) == 24));

// The host's port list: the array and every name in it are malloc'ed by the
// host and freed by the shell with free (names first). 64-bit layout: count,
// 4 bytes of padding, array pointer (16 bytes).
struct MPPortList {
    UINT32 count;
    MPPortEntry* entries;
};
static_assert(offsetof(MPPortList, count) == 0);
static_assert(sizeof(void*) != 8 || (offsetof(MPPortList, entries) == 8 && sizeof(MPPortList) == 16));
static_assert(sizeof(void*) != 4 || (offsetof(MPPortList, entries) == 4 && sizeof(MPPortList) == 8));

// A notification from the host. It begins with the message identifier; the
// rest is the host's and is handed on unread.
struct tagMPMSG {
    CFUUIDBytes messageId; // CoreFoundation byte order
    UINT32 parameter;
    UINT32 reserved;
    void* data;
};
static_assert(offsetof(tagMPMSG, messageId) == 0 && offsetof(tagMPMSG, parameter) == 16);
static_assert(sizeof(void*) != 8 || (offsetof(tagMPMSG, data) == 24 && sizeof(tagMPMSG) == 32));

// ---------------------------------------------------------------------------
// Host windows.

// The host window a property page is activated in, as its 32-bit reference.
using MPHostWindowRef = SINT32;
// Window attribute the editor needs of the host window (bit 19): compositing.
inline constexpr UINT32 kMPWindowCompositingAttribute = 0x80000;

// ---------------------------------------------------------------------------
// Interfaces.

// The host's MIDI output (second interface given to MPConnect).
class IMPMidiOutput : public IUnknown {
public:
    // Sends count events (the shell passes 1); 0 means accepted. The records
    // and the bytes they point to are the caller's: the host copies what it
    // keeps before returning.
    virtual HRESULT MPSendEvents(const MPMidiEvent* events, SINT32 count) = 0;

protected:
    ~IMPMidiOutput() = default;
};

// The host's MIDI port lists.
class IMPMidiPortList : public IUnknown {
public:
    // Fills list with the input (false) or output (true) ports.
    virtual HRESULT MPGetPortList(bool output, MPPortList* list) = 0;

protected:
    ~IMPMidiPortList() = default;
};

// Operations of IMPMidiConnections::MPConnectPort.
inline constexpr SINT32 kMPPortDisconnect = 0;
inline constexpr SINT32 kMPPortConnect = 1;
inline constexpr SINT32 kMPPortChange = 3;

// The host's port connections.
class IMPMidiConnections : public IUnknown {
public:
    virtual HRESULT Reserved1() = 0;
    virtual HRESULT Reserved2() = 0;
    virtual HRESULT Reserved3() = 0;
    virtual HRESULT Reserved4() = 0;
    // Connects (1), changes (3) or disconnects (0) the client on the port.
    // name is made with CreateOLEString and taken over by the host (it frees
    // it with free), or null. Both identifiers in CoreFoundation byte order.
    virtual HRESULT MPConnectPort(SINT32 operation, const CFUUIDBytes* port, unsigned short* name,
                                  const CFUUIDBytes* clientClass, IUnknown* client, SINT32 number) = 0;

protected:
    ~IMPMidiConnections() = default;
};

// The host's queue of incoming MIDI events, handed to the shell's event filter.
class IMPEventQueue : public IUnknown {
public:
    virtual HRESULT Reserved1() = 0;
    // Both answer 0 on success; delivered is not 0 when an event was written,
    // more is not 0 when further events follow. System-exclusive data of a
    // delivered event belong to the taker (kMPEventHostDataKinds).
    virtual HRESULT MPFirstEvent(UINT32* delivered, MPMidiEvent* event, UINT32* more, UINT32 mask) = 0;
    virtual HRESULT MPNextEvent(UINT32* delivered, MPMidiEvent* event, UINT32* more, UINT32 mask) = 0;

protected:
    ~IMPEventQueue() = default;
};

// A connection point of the host object's container.
class IConnectionPoint : public IUnknown {
public:
    virtual HRESULT Reserved1() = 0;
    // Registers the sink and answers its cookie.
    virtual HRESULT Advise(IUnknown* sink, UINT32* cookie) = 0;
    virtual HRESULT Unadvise(UINT32 cookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

class IConnectionPointContainer : public IUnknown {
public:
    // The connection point for the sink interface, with one reference.
    virtual HRESULT FindConnectionPoint(CFUUIDBytes sinkInterface, IConnectionPoint** point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

// The host's document stream.
class IStream : public IUnknown {
public:
    virtual HRESULT Read(void* buffer, UINT32 count, UINT32* countRead) = 0;
    virtual HRESULT Write(const void* buffer, UINT32 count, UINT32* countWritten) = 0;

protected:
    ~IStream() = default;
};

// The host's progress handler of a fullsnap; the shell only hands it on.
class IMPClientProgressHandler : public IUnknown {
public:
    // Progress of the recall: percent of total, with a status text (UTF-16,
    // ending with a 0 unit; the caller frees it after the call).
    virtual HRESULT reportProgress(UINT32 reserved, UINT32 percent, UINT32 total, const unsigned short* text) = 0;
    // The recall ended without success (0x80000008).
    virtual HRESULT reportResult(UINT32 reserved, HRESULT result) = 0;

protected:
    ~IMPClientProgressHandler() = default;
};
