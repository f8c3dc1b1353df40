// The instrument in process, on virtual endpoints of the MIDI services, as the
// editor's transport reaches them.
#include "SimTestSupport.h"

#include "platform/coremidi/MIDIServices.h"
#include "platform/siminstrument/SimVirtualPorts.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <memory>

namespace {

using sim_test::Bytes;

// What an input port of the test's own client received.
struct Inbox {
    // Taken by both inboxRead and received(), so a packet may arrive while a test is emptying the
    // list.
    std::mutex lock;
    // The first member is the connection's refCon, which SetUp makes the port number cast to a
    // pointer; the second is the packet's data.
    std::vector<std::pair<void*, Bytes>> packets;
};

// Walks the raw list by offsets: a 4-byte count, then for each packet 8 bytes that are skipped, a
// 2-byte length and the data, with no padding between packets. A first packet of 6 bytes has its
// length at 12 and its data at 14 to 19, and the next packet begins at 20. The fields go through
// memcpy because such offsets need not be aligned.
void inboxRead(const MIDIPacketList* list, UINT32 listBytes, void* refCon, void* connRefCon) {
    auto* inbox = static_cast<Inbox*>(refCon);
    const auto* base = reinterpret_cast<const UINT8*>(list);
    if (MIDIPacketListUsedBytes(list, listBytes) == 0) return;
    UINT32 count = 0;
    std::memcpy(&count, base, 4);
    std::size_t offset = 4;
    std::lock_guard guard(inbox->lock);
    for (UINT32 i = 0; i < count; ++i) {
        UINT16 length = 0;
        std::memcpy(&length, base + offset + 8, 2);
        inbox->packets.push_back({connRefCon, Bytes(base + offset + 10, base + offset + 10 + length)});
        offset += 10 + length;
    }
}

class SimVirtualPortsTest : public ::testing::Test {
protected:
    // The ports are opened first because the instrument's output lambda dereferences them. An
    // ASSERT that fails here returns at once, but GoogleTest still runs TearDown.
    void SetUp() override {
        std::string error;
        ports = tollan_sim::SimVirtualPorts::open(
            "VELKOR NEBLA-T QE",
            [this](int port, const UINT8* bytes, std::size_t length) {
                // Null until the instrument is built below; bytes that arrive before then are
                // dropped.
                if (instrument) instrument->feed(port, bytes, length);
            },
            &error);
        ASSERT_TRUE(ports) << error;
        instrument = std::make_unique<tollan_sim::SimInstrument>(
            sim_test::initialImage(), clock,
            [this](int port, const Bytes& bytes) { ports->send(port, bytes); });
        ASSERT_EQ(MIDIClientCreate("editor", nullptr, nullptr, &client), noErr);
        ASSERT_EQ(MIDIInputPortCreate(client, "in", &inboxRead, &inbox, &input), noErr);
        ASSERT_EQ(MIDIOutputPortCreate(client, "out", &output), noErr);
        // The port number travels as the connection's refCon, so a test can tell which of the four
        // sources a packet came from.
        for (int port = 1; port <= 4; ++port)
            ASSERT_EQ(MIDIPortConnectSource(input, ports->source(port), reinterpret_cast<void*>(port)),
                      noErr);
    }
    void TearDown() override {
        // The client goes first because its input port was given the address of inbox; the ports
        // go before the instrument that their callback feeds. A client of 0 means SetUp stopped
        // before creating one.
        if (client != 0) MIDIClientDispose(client);
        ports.reset();
        instrument.reset();
    }
    // Sends the bytes as a single packet. A failed ASSERT leaves only this helper, and the calling
    // test goes on.
    void send(int port, const Bytes& bytes) {
        // List count (4), packet header (10) and data: a 6-byte message needs 20 bytes.
        std::vector<UINT8> storage(4 + 10 + bytes.size());
        auto* list = reinterpret_cast<MIDIPacketList*>(storage.data());
        MIDIPacket* packet = MIDIPacketListInit(list, static_cast<UINT32>(storage.size()));
        ASSERT_NE(MIDIPacketListAdd(list, static_cast<UINT32>(storage.size()), packet, 0,
                                    static_cast<UINT32>(bytes.size()), bytes.data()),
                  nullptr);
        ASSERT_EQ(MIDISend(output, ports->destination(port), list, static_cast<UINT32>(storage.size())),
                  noErr);
    }
    // Empties the inbox, so a call returns just what arrived since the previous one.
    std::vector<std::pair<void*, Bytes>> received() {
        std::lock_guard guard(inbox.lock);
        return std::exchange(inbox.packets, {});
    }

    tollan_sim::SimManualScheduler clock;
    std::unique_ptr<tollan_sim::SimInstrument> instrument;
    std::unique_ptr<tollan_sim::SimVirtualPorts> ports;
    MIDIClientRef client = 0;
    MIDIPortRef input = 0;
    MIDIPortRef output = 0;
    Inbox inbox;
};

TEST_F(SimVirtualPortsTest, EndpointsAreNamedAsTheInstrumentsDriverNamesThem) {
    for (int port = 1; port <= 4; ++port) {
        for (MIDIEndpointRef endpoint : {ports->source(port), ports->destination(port)}) {
            std::string name;
            ASSERT_EQ(MIDIObjectGetStringProperty(endpoint, kMIDIPropertyName, &name), noErr);
            EXPECT_EQ(name, "VELKOR NEBLA-T QE Port" + std::to_string(port));
            // The device is reached through the endpoint's entity, and its name must lack the port
            // suffix.
            MIDIEntityRef entity = 0;
            MIDIDeviceRef device = 0;
            ASSERT_EQ(MIDIEndpointGetEntity(endpoint, &entity), noErr);
            ASSERT_EQ(MIDIEntityGetDevice(entity, &device), noErr);
            ASSERT_EQ(MIDIObjectGetStringProperty(device, kMIDIPropertyName, &name), noErr);
            EXPECT_EQ(name, "VELKOR NEBLA-T QE");
        }
    }
}

TEST_F(SimVirtualPortsTest, AnswersComeBackOnThePortAskedAndAcknowledgementsOnPort4) {
    send(2, {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7});
    // Read without waiting: the test relies on the answer being in the inbox before send()
    // returns.
    std::vector<std::pair<void*, Bytes>> got = received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, reinterpret_cast<void*>(2));
    EXPECT_EQ(got[0].second, (Bytes{0xF0, 0x7E, 0x00, 0x06, 0x02, 0x43, 0x00, 0x41, 0x39, 0x06, 0x00, 0x00,
                                    0x00, 0x7F, 0xF7}));
    send(4, sim_test::dumpOf(0, {0x11, 0x00, 0x00}, {}));
    got = received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, reinterpret_cast<void*>(4));
    EXPECT_EQ(got[0].second, (Bytes{0xF0, 0x43, 0x60, 0x02, 0xF7}));
}

TEST_F(SimVirtualPortsTest, ASecondUnitHasItsOwnNames) {
    std::string error;
    // The fixture's ports stay open meanwhile, so both units exist at once. An empty callback is
    // enough, as nothing is sent to this one.
    auto second = tollan_sim::SimVirtualPorts::open("VELKOR NEBLA-T QE 2", {}, &error);
    ASSERT_TRUE(second) << error;
    std::string name;
    ASSERT_EQ(MIDIObjectGetStringProperty(second->destination(4), kMIDIPropertyName, &name), noErr);
    EXPECT_EQ(name, "VELKOR NEBLA-T QE 2 Port4");
    EXPECT_NE(second->destination(4), ports->destination(4));
}

} // namespace
