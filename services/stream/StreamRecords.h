#pragma once
// Records of a stream data event and the MIDI message kinds. Records follow one
// another from payload offset 0; each is a u32 length L, L bytes, and 0 to 3 zero
// bytes of padding. A MIDI record's data begins with the u32 group id.
// Readers are bounded by the holder's used end: a record that does not fit ends
// the reading.
#include "tollan_types.h"

namespace EvtSrv_tollan {
class MemoryHolder;
}

namespace StrmSrv_tollan {

// Generic record: u32 L, then L bytes. A length that cannot be framed in 32 bits
// (above 0x7FFFFFF0) appends nothing.
void appendStreamRecord(EvtSrv_tollan::MemoryHolder& holder, void const* data, UINT32 length);
// MIDI record: u32 L = n + 4, u32 group id, n message bytes.
void appendMIDIRecord(EvtSrv_tollan::MemoryHolder& holder, UINT32 groupId, UINT8 const* message, UINT32 n);

struct StreamRecord {
    UINT8 const* data = nullptr; // into the holder's storage; valid until it changes
    UINT32 length = 0;
    UINT32 groupId = 0; // MIDI form only
};

enum class RecordRead : UINT8 { Record, End, Truncated };

// Reads the record at the holder's cursor and moves past it (padding included).
RecordRead readStreamRecord(EvtSrv_tollan::MemoryHolder& holder, StreamRecord& out);
RecordRead readMIDIRecord(EvtSrv_tollan::MemoryHolder& holder, StreamRecord& out);

// The kinds of MIDI message a port sends and receives.
enum class MIDIKind : UINT8 {
    Unknown,
    NoteOff,
    NoteOn,
    PolyAfter,
    ControlChange,
    ProgramChange,
    AfterTouch,
    PitchBend,
    SystemExclusive,
    SystemCommon,
    RealTime,
    MetaEvent,
};

struct MIDIClass {
    MIDIKind kind = MIDIKind::Unknown;
    UINT16 filter = 0; // the receive filter bit that drops it; 0: never dropped
};

// Classifies a received message by its first byte (and the controller number or
// length where they matter). A message shorter than its kind needs is Unknown.
MIDIClass classifyMIDIMessage(UINT8 const* message, UINT32 length);

// Filter bit of a control change, of a system common message, of a real-time byte.
constexpr UINT16 controlChangeFilter(UINT8 controller) { return controller < 120 ? 0x0004 : 0x0008; }
constexpr UINT16 systemCommonFilter(UINT8 first) { return first == 0xF2 ? 0x0200 : 0x0000; }
constexpr UINT16 realTimeFilter(UINT8 status) {
    return status == 0xF8 ? 0x0100 : (status == 0xFA || status == 0xFB || status == 0xFC) ? 0x0200 : 0x0000;
}

} // namespace StrmSrv_tollan
