/*
 * Each table row sends its byte packets through splitHostMidiBytes and compares the events that
 * come out with the expected list. splitPackets does the conversion: it checks the fields that are
 * the same for every row, copies the kind, channel and data into plain SplitEvent values, and
 * frees the SysEx memory. One split state serves all packets of a row and none is shared between
 * rows, so a row can test what carries over from packet to packet. A second test checks that the
 * kind and status mappings, which splitPackets also relies on, are inverses for channel messages.
 */
#include "platform/host/HostMidiSplit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tollan_host::HostMidiSplitState;
using tollan_host::splitHostMidiBytes;

// An event as the test compares it: kind, channel, data bytes (SysEx: after F0).
struct SplitEvent {
    UINT32 kind;
    UINT32 channel;
    std::vector<UINT8> data;
    bool operator==(const SplitEvent&) const = default;
};

std::vector<SplitEvent> splitPackets(const std::vector<std::vector<UINT8>>& packets) {
    // Declared outside the packet loop because {0x90, 60} followed by {100} gives one note on only
    // if the unfinished message is remembered.
    HostMidiSplitState state;
    // The splitter advances this through the pointer: the first event must carry 100, the next
    // 101, also across packets.
    UINT64 sequence = 100;
    std::vector<MPMidiEvent> events;
    for (const auto& packet : packets) splitHostMidiBytes(state, packet.data(), packet.size(), 7, &sequence, events);
    std::vector<SplitEvent> result;
    UINT64 expectedSequence = 100;
    for (MPMidiEvent& event : events) {
        EXPECT_EQ(event.port, 7u);
        EXPECT_EQ(event.one, 1u);
        EXPECT_EQ(event.sequence, expectedSequence++);
        // The OR is zero only if all three reserved fields are zero.
        EXPECT_EQ(event.reserved4 | event.reserved8 | event.reserved20, 0u);
        SplitEvent out{event.kind, event.channel, {}};
        if (event.kind == kMPEventSysEx) {
            EXPECT_EQ(event.channel, 0u);
            // Copied before the free below, which must leave the pointer null. The length counts
            // the closing F7 but not F0, so F0 43 10 7F F7 gives 4.
            out.data.assign(event.sysexData, event.sysexData + event.length);
            tollan_host::freeHostMidiEventData(event);
            EXPECT_EQ(event.sysexData, nullptr);
        } else {
            EXPECT_EQ(event.length, 0u);
            // The count comes from the kind by way of its status: a program change compares one
            // byte, a note on two.
            const int count = tollan_host::hostMidiDataBytes(
                static_cast<UINT8>(tollan_host::hostMidiStatusOfKind(event.kind)));
            out.data.assign(event.bytes, event.bytes + count);
            // The unused second byte is not copied to the result, so it is checked here.
            if (count == 1) {
                EXPECT_EQ(event.bytes[1], 0);
            }
        }
        result.push_back(out);
    }
    return result;
}

struct SplitCase {
    const char* name;
    std::vector<std::vector<UINT8>> packets;
    std::vector<SplitEvent> expected;
};

TEST(HostMidiSplit, TableOfInputs) {
    const std::vector<SplitCase> cases = {
        {"note on", {{0x92, 60, 100}}, {{kMPEventNoteOn, 2, {60, 100}}}},
        {"every channel kind",
         {{0x80, 1, 2, 0xA1, 3, 4, 0xB2, 5, 6, 0xC3, 7, 0xD4, 8, 0xE5, 9, 10}},
         {{kMPEventNoteOff, 0, {1, 2}},
          {kMPEventPolyPressure, 1, {3, 4}},
          {kMPEventControlChange, 2, {5, 6}},
          {kMPEventProgramChange, 3, {7}},
          {kMPEventChannelPressure, 4, {8}},
          {kMPEventPitchBend, 5, {9, 10}}}},
        {"running status", {{0x90, 60, 100, 61, 101, 0xC0, 5, 6}},
         {{kMPEventNoteOn, 0, {60, 100}},
          {kMPEventNoteOn, 0, {61, 101}},
          {kMPEventProgramChange, 0, {5}},
          {kMPEventProgramChange, 0, {6}}}},
        {"running status across packets", {{0x9F, 60, 100}, {61, 0}},
         {{kMPEventNoteOn, 15, {60, 100}}, {kMPEventNoteOn, 15, {61, 0}}}},
        {"message split across packets", {{0x90, 60}, {100}}, {{kMPEventNoteOn, 0, {60, 100}}}},
        {"real time inside a channel message", {{0x90, 0xF8, 60, 0xFE, 100}}, {{kMPEventNoteOn, 0, {60, 100}}}},
        {"real time alone gives nothing", {{0xF8, 0xFA, 0xFC, 0xFF}}, {}},
        {"sysex", {{0xF0, 0x43, 0x10, 0x7F, 0xF7}}, {{kMPEventSysEx, 0, {0x43, 0x10, 0x7F, 0xF7}}}},
        {"real time inside sysex", {{0xF0, 0x43, 0xF8, 0x10, 0xF7}},
         {{kMPEventSysEx, 0, {0x43, 0x10, 0xF7}}}},
        {"sysex across packets", {{0xF0, 0x7E, 0x00}, {0x06}, {0x01, 0xF7}},
         {{kMPEventSysEx, 0, {0x7E, 0x00, 0x06, 0x01, 0xF7}}}},
        {"sysex ends running status", {{0x90, 60, 100, 0xF0, 1, 0xF7, 61, 101}},
         {{kMPEventNoteOn, 0, {60, 100}}, {kMPEventSysEx, 0, {1, 0xF7}}}},
        {"sysex between channel messages", {{0xB0, 7, 100, 0xF0, 1, 2, 0xF7, 0xB1, 7, 90}},
         {{kMPEventControlChange, 0, {7, 100}}, {kMPEventSysEx, 0, {1, 2, 0xF7}}, {kMPEventControlChange, 1, {7, 90}}}},
        {"truncated sysex then a new one", {{0xF0, 1, 2}, {0xF0, 3, 0xF7}}, {{kMPEventSysEx, 0, {3, 0xF7}}}},
        {"status inside sysex drops it", {{0xF0, 1, 0x90, 60, 100}}, {{kMPEventNoteOn, 0, {60, 100}}}},
        {"data without status", {{60, 100, 0x7F}}, {}},
        {"stray F7", {{0xF7, 0x90, 1, 2}}, {{kMPEventNoteOn, 0, {1, 2}}}},
        {"system common ends running status", {{0x90, 1, 2, 0xF2, 3, 4, 5, 6}}, {{kMPEventNoteOn, 0, {1, 2}}}},
        {"truncated channel message", {{0x90, 60}}, {}},
        {"empty packet", {{}}, {}},
    };
    for (const SplitCase& each : cases) {
        // Names the row in failures, including those raised inside splitPackets.
        SCOPED_TRACE(each.name);
        EXPECT_EQ(splitPackets(each.packets), each.expected);
    }
}

TEST(HostMidiSplit, KindsAndStatusesMapBothWays) {
    // Runs from 0x80 to 0xE0 with channel bits zero, so the status must come back exactly.
    for (UINT8 status = 0x80; status < 0xF0; status = static_cast<UINT8>(status + 0x10)) {
        const UINT32 kind = tollan_host::hostMidiKindOfStatus(status);
        EXPECT_NE(kind, 0u);
        EXPECT_EQ(tollan_host::hostMidiStatusOfKind(kind), status);
    }
    // Zero means no match in both directions, and SysEx is outside this mapping, so splitPackets
    // handles it before asking for a data byte count.
    EXPECT_EQ(tollan_host::hostMidiKindOfStatus(0xF0), 0u);
    EXPECT_EQ(tollan_host::hostMidiStatusOfKind(kMPEventSysEx), 0);
}

} // namespace
