#include "platform/host/HostMidiSplit.h"

#include <cstdlib>
#include <cstring>

namespace tollan_host {

namespace {

// Kinds in the order of the status nibbles 0x8 to 0xE.
constexpr UINT32 kHostSplitKinds[7] = {kMPEventNoteOff,        kMPEventNoteOn,          kMPEventPolyPressure,
                                       kMPEventControlChange,  kMPEventProgramChange,   kMPEventChannelPressure,
                                       kMPEventPitchBend};

MPMidiEvent hostSplitBlankEvent(UINT32 kind, UINT32 port, UINT64* sequence) {
    MPMidiEvent event;
    std::memset(&event, 0, sizeof event);
    event.kind = kind;
    event.port = port;
    event.one = 1;
    if (sequence != nullptr) event.sequence = (*sequence)++;
    return event;
}

struct HostSplitContext {
    HostMidiSplitState* state;
    UINT32 port;
    UINT64* sequence;
    std::vector<MPMidiEvent>* events;
};

void hostSplitChannelByte(HostSplitContext& context, UINT8 byte) {
    HostMidiSplitState& state = *context.state;
    if (byte >= 0xF8) return; // real time: no record for it, running status stays
    if (byte >= 0xF0) {
        // System common (and a stray F7) ends running status; its data bytes are dropped.
        state.runningStatus = 0;
        state.pendingCount = 0;
        return;
    }
    if (byte >= 0x80) {
        state.runningStatus = byte;
        state.pendingCount = 0;
        return;
    }
    if (state.runningStatus == 0) return; // data without status
    state.pending[state.pendingCount++] = byte;
    if (state.pendingCount < hostMidiDataBytes(state.runningStatus)) return;
    MPMidiEvent event = hostSplitBlankEvent(hostMidiKindOfStatus(state.runningStatus), context.port, context.sequence);
    event.channel = state.runningStatus & 0x0F;
    event.bytes[0] = state.pending[0];
    event.bytes[1] = state.pendingCount > 1 ? state.pending[1] : 0;
    context.events->push_back(event);
    state.pendingCount = 0;
}

void hostSplitEmit(void* target, const UINT8* bytes, std::size_t length) {
    auto& context = *static_cast<HostSplitContext*>(target);
    if (length == 0) return;
    if (bytes[0] != 0xF0) {
        for (std::size_t i = 0; i < length; ++i) hostSplitChannelByte(context, bytes[i]);
        return;
    }
    // A whole system-exclusive message, F0 to F7: it ends running status.
    context.state->runningStatus = 0;
    context.state->pendingCount = 0;
    const std::size_t dataLength = length - 1;
    if (dataLength == 0 || dataLength > 0xFFFFFFFFu) return;
    auto* data = static_cast<UINT8*>(std::malloc(dataLength));
    if (data == nullptr) return; // out of memory: the message is lost, as on a full wire buffer
    std::memcpy(data, bytes + 1, dataLength);
    MPMidiEvent event = hostSplitBlankEvent(kMPEventSysEx, context.port, context.sequence);
    event.length = static_cast<UINT32>(dataLength);
    event.sysexData = data;
    context.events->push_back(event);
}

} // namespace

int hostMidiDataBytes(UINT8 status) {
    const UINT8 high = status & 0xF0;
    return high == 0xC0 || high == 0xD0 ? 1 : 2;
}

UINT32 hostMidiKindOfStatus(UINT8 status) {
    if (status < 0x80 || status >= 0xF0) return 0;
    return kHostSplitKinds[(status >> 4) - 8];
}

UINT8 hostMidiStatusOfKind(UINT32 kind) {
    for (int i = 0; i < 7; ++i) {
        if (kHostSplitKinds[i] == kind) return static_cast<UINT8>(0x80 + 16 * i);
    }
    return 0;
}

void splitHostMidiBytes(HostMidiSplitState& state, const UINT8* bytes, std::size_t length, UINT32 port,
                        UINT64* sequence, std::vector<MPMidiEvent>& events) {
    if (bytes == nullptr || length == 0) return;
    HostSplitContext context{&state, port, sequence, &events};
    std::size_t at = 0;
    // The joiner drops data bytes at the start of a piece; outside a
    // system-exclusive message they continue the message of the last packet.
    if (!state.joiner.gathering()) {
        while (at < length && (bytes[at] < 0x80 || bytes[at] >= 0xF8)) hostSplitChannelByte(context, bytes[at++]);
    }
    state.joiner.feed(bytes + at, length - at, &hostSplitEmit, &context);
}

void freeHostMidiEventData(MPMidiEvent& event) {
    if ((event.kind & kMPEventHostDataKinds) != 0 && event.sysexData != nullptr) {
        std::free(event.sysexData);
        event.sysexData = nullptr;
    }
}

} // namespace tollan_host
