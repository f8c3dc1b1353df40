#pragma once
// Splits the raw bytes an input port delivers into the host's MIDI event
// records: system exclusive whole (joined across packets), channel messages
// with running status (also across packets), real-time and system-common
// bytes dropped (the event records have no kind for them).
#include "HostInterfaces.h"
#include "platform/coremidi/SysExJoiner.h"
#include "tollan_types.h"

#include <cstddef>
#include <vector>

namespace tollan_host {

// What one input port carries over from one packet to the next.
struct HostMidiSplitState {
    tollan_midi::SysExJoiner joiner;
    UINT8 runningStatus = 0; // 0x80-0xEF, or 0 when none
    UINT8 pending[2] = {};   // data bytes of the message under way
    UINT8 pendingCount = 0;
};

// Appends one event per complete message in bytes to events. Every event is
// filled completely (port, the next sequence number from *sequence, the
// constant fields); a system-exclusive event's data (the bytes after F0, up to
// and including F7) is malloc'ed and belongs to whoever takes the event.
void splitHostMidiBytes(HostMidiSplitState& state, const UINT8* bytes, std::size_t length, UINT32 port,
                        UINT64* sequence, std::vector<MPMidiEvent>& events);

// Frees the data of events of a kind whose data the host allocated, and clears
// the pointers.
void freeHostMidiEventData(MPMidiEvent& event);

// The number of data bytes a channel message of that status takes (1 or 2).
int hostMidiDataBytes(UINT8 status);

// The event kind for a channel status byte (0x80-0xEF), and back: the status
// byte's upper nibble for a kind, 0 for a kind that is no channel message.
UINT32 hostMidiKindOfStatus(UINT8 status);
UINT8 hostMidiStatusOfKind(UINT32 kind);

} // namespace tollan_host
