/*
 * Checks the MIDI services API using virtual endpoints only, from the bytes of a packet list up to
 * clients, ports and connections. Lists built by makeList go in through MIDIReceived or MIDISend
 * and come out in collect, which copies them into the Received that the assertions read. Virtual
 * delivery runs on the calling thread, so results are checked as soon as the call returns, with no
 * waiting or locking. Endpoint lists are shared by the whole process, so exact counts depend on
 * each fixture disposing of its client.
 */
#include "platform/coremidi/MIDIServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Only the in-process endpoints: the tests must not depend on a sequencer.
const bool g_systemOff = [] {
    // The last argument overwrites a value inherited from the shell. This runs during static
    // initialization, so the setting is in place before a test body can open the system's MIDI.
    setenv("TOLLAN_MIDI_SYSTEM", "off", 1);
    return true;
}();

using Bytes = std::vector<UINT8>;

// The packets a read procedure got, one entry per packet.
struct Received {
    // Data bytes only, copied so that they can be read after the callback has returned.
    std::vector<Bytes> packets;
    // Runs parallel to packets: a list of two packets stores its connection's reference twice.
    std::vector<void*> connRefCons;
    // Size given with the latest call, not a running total.
    UINT32 lastListBytes = 0;
};

// Serves input ports and virtual destinations alike; refCon must point to a Received that outlives
// deliveries. The walk takes count and lengths from the list itself without comparing them to
// listBytes, so it needs a list whose packets lie inside its bytes.
void collect(const MIDIPacketList* list, UINT32 listBytes, void* refCon, void* connRefCon) {
    auto* received = static_cast<Received*>(refCon);
    received->lastListBytes = listBytes;
    const auto* bytes = reinterpret_cast<const UINT8*>(list);
    UINT32 count;
    // Fields are copied out because packets follow each other without padding, so a later header
    // may start at an odd offset.
    std::memcpy(&count, bytes, 4);
    UINT32 offset = 4;
    for (UINT32 i = 0; i < count; ++i) {
        UINT16 length;
        std::memcpy(&length, bytes + offset + 8, 2);
        received->packets.emplace_back(bytes + offset + 10, bytes + offset + 10 + length);
        received->connRefCons.push_back(connRefCon);
        // With packets of 3 and 1 data bytes the offset goes from 4 to 17 to 28, the end of the
        // list.
        offset += 10 + length;
    }
}

// A list holding the given packets.
std::vector<UINT8> makeList(const std::vector<Bytes>& packets) {
    // Sized exactly: packets of 3 and 1 bytes give 4 + 13 + 11 = 28. The vector's size can
    // therefore stand for the list's size in the tests.
    std::size_t size = 4;
    for (const Bytes& each : packets) size += 10 + each.size();
    std::vector<UINT8> storage(size);
    auto* list = reinterpret_cast<MIDIPacketList*>(storage.data());
    MIDIPacket* packet = MIDIPacketListInit(list, static_cast<UINT32>(size));
    for (const Bytes& each : packets) {
        // Each call continues from the pointer the previous one returned.
        packet = MIDIPacketListAdd(list, static_cast<UINT32>(size), packet, 0, static_cast<UINT32>(each.size()),
                                   each.data());
        // Holds after the last packet too: the pointer then marks the end of the full buffer and
        // must not be read through. ASSERT_NE would not compile here, since it needs a function
        // returning void.
        EXPECT_NE(packet, nullptr);
    }
    return storage;
}

// Gives each test a client of its own; what the test creates under it goes away with it.
class MIDIServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The flag is false until its initializer has run, so no client is made before the
        // environment is set.
        ASSERT_TRUE(g_systemOff);
        ASSERT_EQ(MIDIClientCreate("Test Client", nullptr, nullptr, &client), noErr);
    }
    // GoogleTest runs this after a failed ASSERT as well, so endpoints of an aborted test do not
    // add to the next test's counts.
    void TearDown() override { MIDIClientDispose(client); }

    MIDIClientRef client = 0;
};

// Compares raw bytes, so padding or a changed field order would show. Count and length are
// expected low byte first, and the second time stamp starts at offset 17, directly after the first
// packet's data.
TEST(MIDIPacketListTest, LayoutIsTimeStampLengthData) {
    const std::vector<UINT8> storage = makeList({{0x90, 0x3C, 0x7F}, {0xF8}});
    const std::vector<UINT8> expected{2, 0, 0, 0,                        // two packets
                                      0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0x90, 0x3C, 0x7F, // stamp, length, data
                                      0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0xF8};
    EXPECT_EQ(storage, expected);
    EXPECT_EQ(MIDIPacketListUsedBytes(reinterpret_cast<const MIDIPacketList*>(storage.data()),
                                      static_cast<UINT32>(storage.size())),
              storage.size());
}

TEST(MIDIPacketListTest, UsedBytesRefusesPacketsBeyondTheList) {
    struct Case {
        const char* name;
        std::vector<UINT8> bytes;
        UINT32 expected;
    };
    // An empty list yields 4, which sets it apart from the 0 of a malformed one. "header cut" has
    // 9 of the 10 header bytes; "length beyond the end" needs 4 + 10 + 3 = 17 bytes but has 16. In
    // "huge count" the first packet, of length 0, ends exactly at byte 14, and the second finds no
    // room.
    const Case cases[] = {
        {"empty list", {0, 0, 0, 0}, 4},
        {"shorter than the count", {1, 0}, 0},
        {"count without packet", {1, 0, 0, 0}, 0},
        {"header cut", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, 0},
        {"length beyond the end", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0x90, 0x3C}, 0},
        {"exact", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0xC0, 0x05}, 16},
        {"huge count", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(MIDIPacketListUsedBytes(reinterpret_cast<const MIDIPacketList*>(each.bytes.data()),
                                          static_cast<UINT32>(each.bytes.size())),
                  each.expected)
            << each.name;
    }
}

// The buffer takes exactly one packet of 2 data bytes: 4 + 10 + 2 = 16. Three bytes would need 17.
TEST(MIDIPacketListTest, AddRefusesWhatDoesNotFit) {
    std::vector<UINT8> storage(4 + 10 + 2);
    auto* list = reinterpret_cast<MIDIPacketList*>(storage.data());
    MIDIPacket* packet = MIDIPacketListInit(list, 16);
    const UINT8 data[3] = {1, 2, 3};
    EXPECT_EQ(MIDIPacketListAdd(list, 16, packet, 0, 3, data), nullptr);
    EXPECT_EQ(storage[0], 0); // count untouched
    // Uses the same insertion point as the refused call, which must still be valid.
    EXPECT_NE(MIDIPacketListAdd(list, 16, packet, 0, 2, data), nullptr);
    EXPECT_EQ(storage[0], 1);
}

TEST_F(MIDIServicesTest, VirtualSourceReachesConnectedInputPortWithConnectionReference) {
    MIDIEndpointRef source = 0;
    ASSERT_EQ(MIDISourceCreate(client, "Instrument Out", &source), noErr);
    ASSERT_EQ(MIDIGetNumberOfSources(), 1u);
    EXPECT_EQ(MIDIGetSource(0), source);
    EXPECT_EQ(MIDIGetSource(1), 0u);

    Received received;
    MIDIPortRef port = 0;
    ASSERT_EQ(MIDIInputPortCreate(client, "Input port", &collect, &received, &port), noErr);
    // Only the address matters; it identifies the connection in the callback.
    int reference = 0;
    ASSERT_EQ(MIDIPortConnectSource(port, source, &reference), noErr);

    // One system-exclusive message split over two packets; the services hand both on as they are,
    // without joining them.
    const auto list = makeList({{0xF0, 0x43}, {0x10, 0xF7}});
    ASSERT_EQ(MIDIReceived(source, reinterpret_cast<const MIDIPacketList*>(list.data()),
                           static_cast<UINT32>(list.size())),
              noErr);
    ASSERT_EQ(received.packets.size(), 2u);
    EXPECT_EQ(received.packets[0], (Bytes{0xF0, 0x43}));
    EXPECT_EQ(received.packets[1], (Bytes{0x10, 0xF7}));
    EXPECT_EQ(received.connRefCons[0], &reference);
    // The list arrives in one call with its full size, 4 + 12 + 12 = 28 bytes.
    EXPECT_EQ(received.lastListBytes, list.size());

    // Nothing arrives once disconnected.
    ASSERT_EQ(MIDIPortDisconnectSource(port, source), noErr);
    EXPECT_EQ(MIDIPortDisconnectSource(port, source), kMIDINoConnection);
    MIDIReceived(source, reinterpret_cast<const MIDIPacketList*>(list.data()), static_cast<UINT32>(list.size()));
    EXPECT_EQ(received.packets.size(), 2u);
}

TEST_F(MIDIServicesTest, ReceivedRefusesListsLongerThanTheirBytes) {
    MIDIEndpointRef source = 0;
    ASSERT_EQ(MIDISourceCreate(client, "Instrument Out", &source), noErr);
    Received received;
    MIDIPortRef port = 0;
    ASSERT_EQ(MIDIInputPortCreate(client, "Input port", &collect, &received, &port), noErr);
    ASSERT_EQ(MIDIPortConnectSource(port, source, nullptr), noErr);
    auto list = makeList({{0x90, 0x3C, 0x7F}});
    // The packet ends at byte 17 but only 16 are declared, so the call fails before the port's
    // procedure sees anything.
    EXPECT_EQ(MIDIReceived(source, reinterpret_cast<const MIDIPacketList*>(list.data()),
                           static_cast<UINT32>(list.size() - 1)),
              kMIDIInvalidArgument);
    EXPECT_TRUE(received.packets.empty());
}

TEST_F(MIDIServicesTest, SendReachesVirtualDestination) {
    Received received;
    MIDIEndpointRef destination = 0;
    ASSERT_EQ(MIDIDestinationCreate(client, "Instrument In", &collect, &received, &destination), noErr);
    MIDIPortRef port = 0;
    ASSERT_EQ(MIDIOutputPortCreate(client, "Output port", &port), noErr);
    ASSERT_EQ(MIDIGetNumberOfDestinations(), 1u);
    ASSERT_EQ(MIDIGetDestination(0), destination);

    const auto list = makeList({{0xC5, 0x01}});
    ASSERT_EQ(MIDISend(port, destination, reinterpret_cast<const MIDIPacketList*>(list.data()),
                       static_cast<UINT32>(list.size())),
              noErr);
    ASSERT_EQ(received.packets.size(), 1u);
    EXPECT_EQ(received.packets[0], (Bytes{0xC5, 0x01}));
    // A destination's procedure is reached without a connection, so there is no reference to pass.
    EXPECT_EQ(received.connRefCons[0], nullptr);

    // A source is no destination; a disposed destination gets nothing.
    MIDIEndpointRef source = 0;
    ASSERT_EQ(MIDISourceCreate(client, "Instrument Out", &source), noErr);
    EXPECT_EQ(MIDISend(port, source, reinterpret_cast<const MIDIPacketList*>(list.data()),
                       static_cast<UINT32>(list.size())),
              kMIDIWrongEndpointType);
    ASSERT_EQ(MIDIEndpointDispose(destination), noErr);
    EXPECT_EQ(MIDIGetNumberOfDestinations(), 0u);
    // The port is still valid, so the error comes from the stale destination reference.
    EXPECT_EQ(MIDISend(port, destination, reinterpret_cast<const MIDIPacketList*>(list.data()),
                       static_cast<UINT32>(list.size())),
              kMIDIUnknownEndpoint);
    EXPECT_EQ(received.packets.size(), 1u);
}

TEST_F(MIDIServicesTest, NamesDevicesAndMissingProperties) {
    MIDIEndpointRef source = 0;
    ASSERT_EQ(MIDISourceCreate(client, "Port1", &source), noErr);
    std::string name;
    ASSERT_EQ(MIDIObjectGetStringProperty(source, kMIDIPropertyName, &name), noErr);
    EXPECT_EQ(name, "Port1");

    MIDIEntityRef entity = 0;
    // A virtual endpoint starts without an entity; the device name set next supplies both entity
    // and device.
    EXPECT_EQ(MIDIEndpointGetEntity(source, &entity), kMIDIObjectNotFound);
    ASSERT_EQ(MIDIEndpointSetDeviceName_tollan(source, "NEBLA-T QE"), noErr);
    ASSERT_EQ(MIDIEndpointGetEntity(source, &entity), noErr);
    MIDIDeviceRef device = 0;
    ASSERT_EQ(MIDIEntityGetDevice(entity, &device), noErr);
    ASSERT_EQ(MIDIObjectGetStringProperty(device, kMIDIPropertyName, &name), noErr);
    EXPECT_EQ(name, "NEBLA-T QE");

    ASSERT_EQ(MIDIObjectRemoveProperty(source, kMIDIPropertyName), noErr);
    EXPECT_EQ(MIDIObjectGetStringProperty(source, kMIDIPropertyName, &name), kMIDIUnknownProperty);
    // A property that was never set gives the same status as one that was removed.
    EXPECT_EQ(MIDIObjectGetStringProperty(source, "model", &name), kMIDIUnknownProperty);

    ASSERT_EQ(MIDIEndpointSetDeviceName_tollan(source, nullptr), noErr);
    EXPECT_EQ(MIDIEndpointGetEntity(source, &entity), kMIDIObjectNotFound);
}

// The source belongs to a second client and the port to the fixture's, so disposing of one client
// must also end a connection held by the other's port.
TEST_F(MIDIServicesTest, ClientDisposeEndsItsEndpointsAndConnections) {
    MIDIClientRef other = 0;
    ASSERT_EQ(MIDIClientCreate("Instrument", nullptr, nullptr, &other), noErr);
    MIDIEndpointRef source = 0;
    ASSERT_EQ(MIDISourceCreate(other, "Instrument Out", &source), noErr);
    Received received;
    MIDIPortRef port = 0;
    ASSERT_EQ(MIDIInputPortCreate(client, "Input port", &collect, &received, &port), noErr);
    ASSERT_EQ(MIDIPortConnectSource(port, source, nullptr), noErr);

    ASSERT_EQ(MIDIClientDispose(other), noErr);
    EXPECT_EQ(MIDIGetNumberOfSources(), 0u);
    // The connection went with its source, while the port itself remains valid.
    EXPECT_EQ(MIDIPortDisconnectSource(port, source), kMIDINoConnection);
    EXPECT_EQ(MIDIClientDispose(other), kMIDIInvalidClient);
    MIDIPortRef late = 0;
    EXPECT_EQ(MIDIOutputPortCreate(other, "Output port", &late), kMIDIInvalidClient);
}

TEST_F(MIDIServicesTest, ConnectRefusesWhatIsNoSource) {
    Received received;
    MIDIPortRef port = 0;
    ASSERT_EQ(MIDIInputPortCreate(client, "Input port", &collect, &received, &port), noErr);
    MIDIEndpointRef destination = 0;
    ASSERT_EQ(MIDIDestinationCreate(client, "In", &collect, &received, &destination), noErr);
    EXPECT_EQ(MIDIPortConnectSource(port, destination, nullptr), kMIDIWrongEndpointType);
    EXPECT_EQ(MIDIPortConnectSource(port, 0, nullptr), kMIDIUnknownEndpoint);
    // Both arguments are wrong here, and the port's error is the one reported.
    EXPECT_EQ(MIDIPortConnectSource(destination, destination, nullptr), kMIDIInvalidPort);
}

// Whoever tells the user why no port can be chosen asks the services: a
// system switched off is no fault, one that cannot be reached is, with why; virtual endpoints work either way.
TEST_F(MIDIServicesTest, AnUnreachableSystemIsToldApartFromOneSwitchedOff) {
    struct Row {
        const char* name;
        const char* simulated; // null: as the environment says (off)
        bool missing;
    };
    // The last row repeats the first to show that a simulated reason does not linger; it also
    // leaves the setting as the environment has it for later tests.
    const Row rows[] = {
        {"switched off", nullptr, false},
        {"no sequencer", "no ALSA sequencer at /dev/snd/seq", true},
        {"switched off again", nullptr, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Drops the state of the previous row, so the system counts as not yet used and nothing is
        // reported missing until the next use.
        MIDISimulateMissingSystem_tollan(row.simulated);
        EXPECT_FALSE(MIDISystemMissing_tollan()) << "told before the system was used";
        // Listing the ports uses it.
        MIDIGetNumberOfSources();
        // Starts non-empty to show that the call clears the text when nothing is missing.
        std::string why = "stale";
        EXPECT_EQ(MIDISystemMissing_tollan(&why), row.missing);
        EXPECT_EQ(why, row.missing ? std::string(row.simulated) : std::string());
        MIDIEndpointRef source = 0;
        EXPECT_EQ(MIDISourceCreate(client, "Still There", &source), noErr);
        EXPECT_EQ(MIDIGetNumberOfSources(), 1u);
        // Without this the next row would count two sources.
        EXPECT_EQ(MIDIEndpointDispose(source), noErr);
    }
}

} // namespace
