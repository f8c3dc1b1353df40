/*
 * Drives a TMacMIDI transport against a simulated instrument and checks both directions. What the
 * instrument's sources send reaches the transport through MIDIReceived and ends in a
 * RecordingReader; what goes into outputData comes out at the instrument's destination, where
 * instrumentRead splits the packet list into an InstrumentInput. The fixture makes the endpoints
 * before each test, and create() then adds the transport, with its clock and sleep replaced so
 * that pauses take no real time. The last test needs no fixture and feeds raw packet lists
 * straight to the read procedure.
 */
#include "framework/transport/MIDITransportFactory.h"
#include "framework/transport/MacIMIDIPortAccessor.h"
#include "framework/transport/TMacMIDI.h"

#include "TransportTestSupport.h"

#include "platform/coremidi/MIDIServices.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <vector>

using namespace transport_test;

namespace {

// What a simulated instrument's input got, packet by packet, with the time
// of the test clock at arrival.
struct InstrumentInput {
    std::vector<QByteArray> packets;
    std::vector<qint64> times;
    // Borrowed from the fixture; while it is null, arrivals are stamped 0.
    const qint64* clock = nullptr;
};

// Walks the list by byte offsets: a 4-byte count, then for each packet 8 bytes of time stamp, a
// 2-byte length and the data, without padding. One packet of 3 bytes makes a list of 4 + 10 + 3 =
// 17 bytes.
void instrumentRead(const MIDIPacketList* list, UINT32 listBytes, void* refCon, void*) {
    auto* input = static_cast<InstrumentInput*>(refCon);
    const auto* bytes = reinterpret_cast<const UINT8*>(list);
    UINT32 count;
    std::memcpy(&count, bytes, 4);
    UINT32 offset = 4;
    for (UINT32 i = 0; i < count && offset + 10 <= listBytes; ++i) {
        UINT16 length;
        // After data of odd length the next header starts at an odd offset, so the length is
        // copied out and not read through a UINT16 pointer.
        std::memcpy(&length, bytes + offset + 8, 2);
        input->packets.emplace_back(reinterpret_cast<const char*>(bytes + offset + 10), length);
        input->times.push_back(input->clock != nullptr ? *input->clock : 0);
        offset += 10 + length;
    }
}

// Sends bytes from an instrument's source as one list of the given packets.
void instrumentSend(MIDIEndpointRef source, const std::vector<QByteArray>& packets) {
    // The list is sized exactly: packets of 4 and 8 bytes need 4 + 14 + 18 = 36 bytes.
    std::size_t size = 4;
    for (const QByteArray& each : packets) size += 10 + static_cast<std::size_t>(each.size());
    std::vector<UINT8> storage(size);
    auto* list = reinterpret_cast<MIDIPacketList*>(storage.data());
    MIDIPacket* packet = MIDIPacketListInit(list, static_cast<UINT32>(size));
    for (const QByteArray& each : packets)
        packet = MIDIPacketListAdd(list, static_cast<UINT32>(size), packet, 0, static_cast<UINT32>(each.size()),
                                   reinterpret_cast<const UINT8*>(each.constData()));
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(MIDIReceived(source, list, static_cast<UINT32>(size)), noErr);
}

// Holds the instrument's side of each test. The accessor and transport stay null until a test
// calls create(), so tests that need neither can go without.
class TMacMIDITest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_systemMIDIOff);
        ASSERT_TRUE(folder.isValid());
        // Must come before any accessor is made: QSettings::setPath does not affect objects that
        // already exist. System-scope preferences are pointed at this test's temporary folder.
        for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::SystemScope, folder.path());

        // The simulated instrument: two outputs towards us, one input.
        ASSERT_EQ(MIDIClientCreate("Instrument", nullptr, nullptr, &instrument), noErr);
        // The order of creation gives the numbers the tests use: sourceOne is input 1, sourceFour
        // input 2. The first name already contains the device's name and the second does not,
        // which the port name test relies on.
        ASSERT_EQ(MIDISourceCreate(instrument, "NEBLA-T QE Port1", &sourceOne), noErr);
        ASSERT_EQ(MIDISourceCreate(instrument, "Port4", &sourceFour), noErr);
        ASSERT_EQ(MIDIEndpointSetDeviceName_tollan(sourceOne, "NEBLA-T QE"), noErr);
        ASSERT_EQ(MIDIEndpointSetDeviceName_tollan(sourceFour, "NEBLA-T QE"), noErr);
        // The address of received comes back to instrumentRead as refCon, so received has to
        // outlive the client, which TearDown disposes of.
        ASSERT_EQ(MIDIDestinationCreate(instrument, "Instrument In", &instrumentRead, &received, &destination),
                  noErr);
        received.clock = &now;
    }

    // The transport goes before the accessor it was created with, and the instrument last, so that
    // its endpoints still exist while the transport shuts down. The null checks cover tests that
    // never called create().
    void TearDown() override {
        if (transport != nullptr) transport->Release();
        if (accessor != nullptr) accessor->Release();
        MIDIClientDispose(instrument);
    }

    void create() {
        accessor = MIDIPortAccessor(QStringLiteral("NeblaTollanTest"), QStringLiteral("NeblaTollanEditor"));
        // The cast relies on the factory returning a TMacMIDI; the tests need that type for
        // handles(), hasPusherThread() and setPacing().
        transport = static_cast<TMacMIDI*>(MIDITransportInstance(accessor));
        transport->registerMIDIobserver(&reader);
        // A test clock: sleeping moves it on, nothing really waits.
        transport->setPacing([this] { return now; }, [this](qint64 ms) { sleeps.push_back(ms), now += ms; });
    }

    QTemporaryDir folder;
    MIDIClientRef instrument = 0;
    MIDIEndpointRef sourceOne = 0;
    MIDIEndpointRef sourceFour = 0;
    MIDIEndpointRef destination = 0;
    InstrumentInput received;
    // Moves only when the transport sleeps, so the difference between two arrival times is the sum
    // of the pauses between them.
    qint64 now = 1000;
    // The length of each pause the transport asked for, in order; empty means that nothing was
    // paced.
    std::vector<qint64> sleeps;
    IMIDIPortAccessor_tollan* accessor = nullptr;
    TMacMIDI* transport = nullptr;
    RecordingReader reader;
};

TEST_F(TMacMIDITest, OpensByOneBasedNumber) {
    create();
    // With two sources the valid numbers are 1 and 2, so both 0 and 3 are refused with 0, and the
    // refused 0 starts no thread.
    EXPECT_EQ(transport->openInput(0), 0u);
    EXPECT_FALSE(transport->hasPusherThread());
    EXPECT_EQ(transport->openInput(3), 0u);
    EXPECT_EQ(transport->openInput(1), sourceOne);
    EXPECT_EQ(transport->handles().source, sourceOne);
    EXPECT_TRUE(transport->hasPusherThread());

    EXPECT_EQ(transport->openOutput(0), 0u);
    // An opened output is reported by the transport's own port, not by the destination, unlike
    // openInput, which returns the source itself.
    const UINT32 port = transport->openOutput(1);
    EXPECT_NE(port, 0u);
    EXPECT_EQ(port, transport->handles().outputPort);
    EXPECT_EQ(transport->handles().destination, destination);
    EXPECT_EQ(transport->openOutput(2), 0u);
}

TEST_F(TMacMIDITest, ReceivesChannelMessagesAtOnceAndSysExOnThePushThread) {
    create();
    ASSERT_EQ(transport->openInput(1), sourceOne);
    const QByteArray sysex = bytes({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
    // The SysEx is cut after 4 of its 9 bytes and its rest shares a packet with a note, so the
    // transport has to join fragments across packets and split again after 0xF7. With the two
    // short messages below that makes four deliveries.
    instrumentSend(sourceOne, {sysex.left(4), sysex.mid(4) + bytes({0x90, 0x3C, 0x7F})});
    instrumentSend(sourceOne, {bytes({0xF0, 0x01, 0xF7}), bytes({0xF0, 0x02, 0xF7})});
    ASSERT_TRUE(reader.waitFor(4));
    const auto got = reader.got();
    std::vector<QByteArray> messages;
    // The two kinds may be recorded in any order relative to each other, so they are sorted by
    // their first byte and only the order among the SysEx messages is checked.
    for (const Delivery& each : got) {
        if (static_cast<unsigned char>(each.bytes[0]) == 0x90) {
            // The note must arrive on the thread that called instrumentSend, which is this one.
            EXPECT_EQ(each.thread, std::this_thread::get_id());
            EXPECT_EQ(each.bytes, bytes({0x90, 0x3C, 0x7F}));
        } else {
            EXPECT_NE(each.thread, std::this_thread::get_id());
            messages.push_back(each.bytes);
        }
    }
    EXPECT_EQ(messages, (std::vector<QByteArray>{sysex, bytes({0xF0, 0x01, 0xF7}), bytes({0xF0, 0x02, 0xF7})}));
}

TEST_F(TMacMIDITest, CloseStopsInputAndReopenWorks) {
    create();
    ASSERT_EQ(transport->openInput(1), sourceOne);
    EXPECT_EQ(transport->closeInput(), 0u);
    EXPECT_EQ(transport->handles().source, 0u);
    EXPECT_FALSE(transport->hasPusherThread());
    // A channel message would be delivered during the call itself, so the reader can be checked at
    // once without waiting.
    instrumentSend(sourceOne, {bytes({0xC0, 0x01})});
    EXPECT_TRUE(reader.got().empty());

    // Reopened on the other source: only that one feeds the transport.
    ASSERT_EQ(transport->openInput(2), sourceFour);
    ASSERT_EQ(transport->openInput(1), sourceOne);
    // The replaced source sends first: if it still got through, its message would already be
    // recorded ahead of the SysEx and the count below would be 2.
    instrumentSend(sourceFour, {bytes({0xC0, 0x04})});
    instrumentSend(sourceOne, {bytes({0xF0, 0x11, 0xF7})});
    ASSERT_TRUE(reader.waitFor(1));
    transport->closeInput();
    const auto got = reader.got();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, bytes({0xF0, 0x11, 0xF7}));
}

// A non-zero prefix travels as one extra byte in front of the data in the same packet, and makes a
// packet of its own when there is no data.
TEST_F(TMacMIDITest, SendsBytesWithAndWithoutPrefix) {
    create();
    ASSERT_NE(transport->openOutput(1), 0u);
    const QByteArray message = bytes({0xF0, 0x43, 0x10, 0x7F, 0xF7});
    ASSERT_TRUE(transport->outputData(static_cast<int>(message.size()), message.constData()));
    ASSERT_TRUE(transport->outputData(static_cast<int>(message.size()),
                                      reinterpret_cast<const unsigned char*>(message.constData()), 0xB0));
    ASSERT_TRUE(transport->outputData(0, static_cast<const unsigned char*>(nullptr), 0xF8)); // the prefix alone
    ASSERT_EQ(received.packets.size(), 3u);
    EXPECT_EQ(received.packets[0], message);
    EXPECT_EQ(received.packets[1], bytes({0xB0}) + message);
    EXPECT_EQ(received.packets[2], bytes({0xF8}));
    // Each message fits into one packet, so no pause is asked for.
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(TMacMIDITest, LongMessagesGoInPacketsOf4096WithPauses) {
    create();
    ASSERT_NE(transport->openOutput(1), 0u);
    std::vector<unsigned char> data(10000);
    // The values run from 0 to 126 and repeat every 127 bytes. As 4096 is not a multiple of 127,
    // swapped or repeated packets would show in the joined data.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i % 0x7F);

    struct Case {
        unsigned int prefix;
        std::vector<int> sizes;
    };
    // The prefix counts towards the first packet: 1 + 10000 = 10001 bytes go as 4096 + 4096 +
    // 1809, while without it the last packet has 1808.
    const Case cases[] = {{0, {4096, 4096, 1808}}, {0xF5, {4096, 4096, 1809}}};
    for (const Case& each : cases) {
        // The fixture's record collects across calls, so each case starts by emptying it.
        received.packets.clear();
        received.times.clear();
        ASSERT_TRUE(transport->outputData(10000, data.data(), each.prefix));
        ASSERT_EQ(received.packets.size(), each.sizes.size()) << each.prefix;
        QByteArray joined;
        for (std::size_t i = 0; i < each.sizes.size(); ++i) {
            EXPECT_EQ(received.packets[i].size(), each.sizes[i]) << each.prefix << " packet " << i;
            if (i > 0) {
                EXPECT_GE(received.times[i] - received.times[i - 1], TMacMIDI::kPacketPauseMs);
            }
            joined += received.packets[i];
        }
        QByteArray expected = QByteArray(reinterpret_cast<const char*>(data.data()), 10000);
        if (each.prefix != 0) expected.prepend(static_cast<char>(each.prefix));
        EXPECT_EQ(joined, expected) << each.prefix;
    }
}

TEST_F(TMacMIDITest, NothingIsSentWithoutADestination) {
    create();
    const unsigned char note[3] = {0x90, 0x3C, 0x7F};
    EXPECT_FALSE(transport->outputData(3, note));
    ASSERT_EQ(transport->openOutput(1), transport->handles().outputPort);
    EXPECT_EQ(transport->closeOutput(), 0u);
    EXPECT_FALSE(transport->outputData(3, note));
    // With an output open again, the refusals below come from the arguments alone: a negative
    // length, neither data nor prefix, and a length of 3 with no data behind it.
    ASSERT_NE(transport->openOutput(1), 0u);
    EXPECT_FALSE(transport->outputData(-1, note));
    EXPECT_FALSE(transport->outputData(0, note, 0));
    EXPECT_FALSE(transport->outputData(3, static_cast<const unsigned char*>(nullptr), 0));
    EXPECT_TRUE(received.packets.empty());
}

// Indexes count from 0 here, while the fallback name shows the position from 1, so the nameless
// port at index 2 becomes "Port #3".
TEST_F(TMacMIDITest, PortNamesWithDeviceAndFallback) {
    MIDIEndpointRef unnamed = 0;
    ASSERT_EQ(MIDISourceCreate(instrument, "", &unnamed), noErr);
    ASSERT_EQ(MIDIObjectRemoveProperty(unnamed, kMIDIPropertyName), noErr);
    MIDIEndpointRef badText = 0;
    // The bytes 0xFF and 0xFE never occur in UTF-8, so this name exists but cannot be decoded.
    ASSERT_EQ(MIDISourceCreate(instrument, "\xFF\xFE", &badText), noErr);

    MacIMIDIPortAccessor names(QStringLiteral("NeblaTollanTest"), QStringLiteral("NeblaTollanEditor"));
    // The fixture's two sources come first, and the two made here follow at indexes 2 and 3.
    EXPECT_EQ(names.systemPortCount(false), 4);
    EXPECT_EQ(names.systemPortCount(true), 1);
    // The device's name is not repeated; a port without it gets it in front.
    EXPECT_EQ(names.systemPortName(0, false), QStringLiteral("NEBLA-T QE Port1"));
    EXPECT_EQ(names.systemPortName(1, false), QStringLiteral("NEBLA-T QE Port4"));
    EXPECT_EQ(names.systemPortName(2, false), QStringLiteral("Port #3"));
    EXPECT_EQ(names.systemPortName(3, false), QStringLiteral("Port #4"));
    EXPECT_EQ(names.systemPortName(0, true), QStringLiteral("Instrument In")); // no device
    // Past either end the result is empty, not a fallback name.
    EXPECT_EQ(names.systemPortName(4, false), QString());
    EXPECT_EQ(names.systemPortName(-1, false), QString());
}

// Entry numbers count from 1 and lead to an identity and back. The accessor's name for an identity
// keeps the position in front, as in "2;NEBLA-T QE Port4", while friendlyName gives it without.
TEST_F(TMacMIDITest, DescriptorsByEntryNumber) {
    create();
    EXPECT_EQ(transport->numberOfInputs(), 2);
    EXPECT_EQ(transport->numberOfOutputs(), 1);
    const QUuid second = transport->getInpPortDescriptor(2);
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(accessor->portName(second), QStringLiteral("2;NEBLA-T QE Port4"));
    EXPECT_EQ(transport->getInpDescriptorPort(second), 2);
    EXPECT_EQ(transport->friendlyName(second), QStringLiteral("NEBLA-T QE Port4"));
    EXPECT_EQ(accessor->portName(transport->getOutPortDescriptor(1)), QStringLiteral("1;Instrument In"));
    EXPECT_TRUE(transport->getInpPortDescriptor(3).isNull());
    EXPECT_TRUE(transport->getOutPortDescriptor(0).isNull());

    // With no accessor there are no port lists, so the counts are 0 and the descriptors null.
    TMacMIDI without(nullptr);
    EXPECT_EQ(without.numberOfInputs(), 0);
    EXPECT_TRUE(without.getInpPortDescriptor(1).isNull());
}

TEST_F(TMacMIDITest, FailedClientMakesEveryOpenFail) {
    MIDIRefuseNewClients_tollan(true);
    TMacMIDI failed(nullptr);
    // Lifted as soon as the constructor has run, because later tests create clients in SetUp.
    MIDIRefuseNewClients_tollan(false);
    EXPECT_EQ(failed.handles().client, 0u);
    // Port 1 exists in both directions, so these opens fail because of the missing client and not
    // because of the number.
    EXPECT_EQ(failed.openInput(1), 0u);
    EXPECT_EQ(failed.openOutput(1), 0u);
    EXPECT_FALSE(failed.hasPusherThread());
}

// Passes raw bytes to the read procedure, so that a list can claim more than it holds.
TEST(TMacMIDIReadProcTest, PacketsBeyondTheListAreNotRead) {
    RecordingReader reader;
    struct Case {
        const char* name;
        QByteArray list;
        std::vector<QByteArray> expected;
    };
    const QByteArray stamp(8, '\0');
    // Numbers are written low byte first, so {3, 0, 0, 0} is a count of 3. A length of 0xFFFF with
    // two bytes present drops the packet whole instead of shortening it. A count of 9 with one
    // packet present delivers that one and stops at the end of the list.
    const Case cases[] = {
        {"two packets, the empty one skipped",
         bytes({3, 0, 0, 0}) + stamp + bytes({2, 0, 0xC0, 0x01}) + stamp + bytes({0, 0}) + stamp +
             bytes({1, 0, 0xF8}),
         {bytes({0xC0, 0x01}), bytes({0xF8})}},
        {"length beyond the end", bytes({1, 0, 0, 0}) + stamp + bytes({0xFF, 0xFF, 0x90, 0x3C}), {}},
        {"count beyond the packets", bytes({9, 0, 0, 0}) + stamp + bytes({1, 0, 0xFE}), {bytes({0xFE})}},
        {"header cut", bytes({1, 0, 0, 0}) + stamp.left(5), {}},
        {"shorter than the count", bytes({1, 0}), {}},
    };
    for (const Case& each : cases) {
        RecordingReader one;
        // Converted to the interface before it becomes an untyped refCon, since such a pointer may
        // only be cast back to the type it came from.
        TMacMIDI::readProc(each.list.constData(), static_cast<UINT32>(each.list.size()), nullptr,
                           static_cast<TMIDIReaderRefConInterface*>(&one));
        // The expected messages contain no SysEx and are delivered before readProc returns, so no
        // wait is needed.
        std::vector<QByteArray> got;
        for (const Delivery& delivery : one.got()) got.push_back(delivery.bytes);
        EXPECT_EQ(got, each.expected) << each.name;
    }
}

} // namespace
