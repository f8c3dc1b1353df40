// The host program's splitting of a port's raw input bytes into event records.
// The first byte chooses the packet size (0: one packet), the rest are the bytes.
// Invariants: every event has a valid kind and channel, channel messages carry
// data bytes only, system-exclusive data lie within the input and end with F7;
// the data are freed here, so the leak checker sees anything else kept.
#include "platform/host/HostMidiSplit.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "fuzz_host_midi_split: %s\n", what);
    std::abort();
}

bool validKind(UINT32 kind) {
    switch (kind) {
    case kMPEventNoteOff:
    case kMPEventNoteOn:
    case kMPEventPolyPressure:
    case kMPEventControlChange:
    case kMPEventProgramChange:
    case kMPEventChannelPressure:
    case kMPEventPitchBend:
    case kMPEventSysEx:
        return true;
    default:
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t packet = data[0] == 0 ? size : data[0];
    const UINT8* bytes = data + 1;
    const std::size_t length = size - 1;

    tollan_host::HostMidiSplitState state;
    UINT64 sequence = 0;
    std::vector<MPMidiEvent> events;
    for (std::size_t at = 0; at < length; at += packet) {
        const std::size_t piece = length - at < packet ? length - at : packet;
        tollan_host::splitHostMidiBytes(state, bytes + at, piece, 3, &sequence, events);
    }
    if (sequence != events.size()) broken("sequence numbers do not count the events");
    for (std::size_t i = 0; i < events.size(); ++i) {
        MPMidiEvent& event = events[i];
        if (!validKind(event.kind)) broken("invalid kind");
        if (event.port != 3 || event.one != 1 || event.sequence != i) broken("constant fields");
        if (event.kind == kMPEventSysEx) {
            if (event.channel != 0 || event.length == 0 || event.length > length || event.sysexData == nullptr)
                broken("system-exclusive length");
            if (event.sysexData[event.length - 1] != 0xF7) broken("system exclusive without F7");
            for (UINT32 b = 0; b + 1 < event.length; ++b) {
                if (event.sysexData[b] >= 0x80) broken("status byte inside system exclusive");
            }
            tollan_host::freeHostMidiEventData(event);
            if (event.sysexData != nullptr) broken("data not cleared");
        } else {
            if (event.channel > 15 || event.length != 0) broken("channel message fields");
            if (event.bytes[0] >= 0x80 || event.bytes[1] >= 0x80) broken("status byte as data");
        }
    }
    return 0;
}
