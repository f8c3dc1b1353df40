/*
 * Runs a HostObject against simulated MIDI endpoints and checks its port lists, connections,
 * references, event flow and change messages. Before each test the fixture creates one source and
 * one destination, so a host made in the test finds both. Input goes from sendToSource over a
 * connection made by MPConnectPort to the RecordingFilter; output goes from MPSendEvents to the
 * DestinationLog behind the fixture's destination. Endpoints that come or go while a host lives
 * show up in its lists after a poll, so tests that change them poll first. The host is released
 * before the fixture disposes its MIDI client.
 */
#include "platform/host/HostObject.h"

#include "HostTestSupport.h"
#include "platform/host/HostPortNames.h"
#include "platform/host/HostPortPoller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

using host_test::DestinationLog;
using host_test::RecordingFilter;
using host_test::RecordingSink;
using tollan_host::HostObject;
using tollan_host::HostPort;

constexpr CFUUIDBytes kEditorClass = NS_HostIds_tollan::uuidBytes("EAF7C4A2-E39C-7841-8CED-51603046E40A");

// Releases the host's reference at the end of a test.
struct HostHolder {
    HostObject* host = HostObject::create();
    // Release must bring the count to 0, so a reference that a test took and did not give back
    // fails here. Filters and sinks are declared before the holder and therefore outlive the host.
    ~HostHolder() { EXPECT_EQ(host->Release(), 0u); }
    HostObject* operator->() const { return host; }
};

// A simulated instrument's ports, on a client of its own.
class HostObjectTest : public ::testing::Test {
protected:
    // The last argument of setenv replaces a value inherited from the caller. A failed ASSERT in
    // here keeps the test body from running, so tests may rely on both endpoints.
    void SetUp() override {
        setenv("TOLLAN_MIDI_SYSTEM", "off", 1);
        ASSERT_EQ(MIDIClientCreate("instrument", nullptr, nullptr, &m_client), noErr);
        ASSERT_EQ(MIDISourceCreate(m_client, "Sim Out", &m_source), noErr);
        // The address of m_received is the callback's context, so the log must live as long as the
        // destination. TearDown disposes the client before the fixture's members are destroyed.
        ASSERT_EQ(MIDIDestinationCreate(m_client, "Sim In", &DestinationLog::read, &m_received, &m_destination), noErr);
    }
    // Endpoints that single tests add to m_client need no clean-up of their own: they go with the
    // client. The test's locals, the host among them, are already gone by now.
    void TearDown() override { MIDIClientDispose(m_client); }

    // Compares with the displayed name, which may carry a client prefix or a number after a clash.
    // The port is returned as a copy and stays usable when the host's list changes; no match gives
    // nullopt.
    static std::optional<HostPort> portNamed(const std::vector<HostPort>& ports, const char* name) {
        for (const HostPort& port : ports) {
            if (port.name == QString::fromUtf8(name)) return port;
        }
        return std::nullopt;
    }

    // Counts the terminator in and takes two bytes a unit: "- Reserved" is 10 characters, so 11
    // units and 22 bytes. The block comes from malloc because connect passes it on and never frees
    // it.
    static unsigned short* mallocName(const char16_t* text) {
        const std::size_t units = std::char_traits<char16_t>::length(text) + 1;
        auto* name = static_cast<unsigned short*>(std::malloc(units * 2));
        std::memcpy(name, text, units * 2);
        return name;
    }

    // Calls MPConnectPort with the port's identity as bytes in written order. The bytes live only
    // for the call. With named set, a fresh heap name goes along and becomes the host's to free;
    // otherwise the name is null.
    HRESULT connect(HostObject* host, SINT32 operation, const QUuid& port, IUnknown* client, SINT32 number,
                    bool named = false) {
        const CFUUIDBytes bytes = tollan_host::hostUuidToBytes(port);
        return host->MPConnectPort(operation, &bytes, named ? mallocName(u"- Reserved") : nullptr, &kEditorClass,
                                   client, number);
    }

    MIDIClientRef m_client = 0;
    MIDIEndpointRef m_source = 0;
    MIDIEndpointRef m_destination = 0;
    DestinationLog m_received;
    host_test::PlainUnknown m_proxyClient;
};

TEST_F(HostObjectTest, PortListsCarryNamesIdentitiesAndHandles) {
    HostHolder host;
    ASSERT_TRUE(host->midiAvailable());
    const auto in = portNamed(host->ports(false), "Sim Out");
    const auto out = portNamed(host->ports(true), "Sim In");
    ASSERT_TRUE(in);
    ASSERT_TRUE(out);
    EXPECT_EQ(in->id, tollan_host::hostPortIdentity(false, QStringLiteral("Sim Out")));
    EXPECT_EQ(out->id, tollan_host::hostPortIdentity(true, QStringLiteral("Sim In")));
    // An event names its port by the handle alone, without a direction, so an input and an output
    // must not share one.
    EXPECT_NE(in->handle, 0u);
    EXPECT_NE(in->handle, out->handle);

    for (bool output : {false, true}) {
        // The count starts at 99 so that a call which returns S_OK without filling the list fails
        // the size check below.
        MPPortList list{99, nullptr};
        ASSERT_EQ(host->MPGetPortList(output, &list), S_OK);
        const std::vector<HostPort> ports = host->ports(output);
        ASSERT_EQ(list.count, ports.size());
        for (UINT32 i = 0; i < list.count; ++i) {
            // Entries are compared index by index: the list has to keep the order of ports().
            EXPECT_EQ(list.entries[i].handle, ports[i].handle);
            EXPECT_TRUE(host_test::sameBytes(list.entries[i].identity, tollan_host::hostUuidToBytes(ports[i].id)));
            EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(list.entries[i].name)), ports[i].name);
            std::free(list.entries[i].name); // the shell's to free
        }
        // The array is a block of its own and goes last, because the name pointers freed above are
        // stored in it.
        std::free(list.entries);
    }
    EXPECT_EQ(host->MPGetPortList(false, nullptr), E_INVALIDARG);
}

TEST_F(HostObjectTest, ClashingPortNamesKeepTheirClient) {
    MIDIEndpointRef first = 0;
    MIDIEndpointRef second = 0;
    ASSERT_EQ(MIDISourceCreate(m_client, "midi_out", &first), noErr);
    ASSERT_EQ(MIDISourceCreate(m_client, "midi_out", &second), noErr);
    // The device name is what tells the two equal endpoint names apart: "sim" and "midi_out" are
    // shown as "sim:midi_out".
    ASSERT_EQ(MIDIEndpointSetDeviceName_tollan(first, "sim"), noErr);
    ASSERT_EQ(MIDIEndpointSetDeviceName_tollan(second, "a2j"), noErr);
    HostHolder host;
    const auto sim = portNamed(host->ports(false), "sim:midi_out");
    const auto a2j = portNamed(host->ports(false), "a2j:midi_out");
    ASSERT_TRUE(sim);
    ASSERT_TRUE(a2j);
    // The prefix must sit on the right endpoint, not merely make the names differ.
    EXPECT_EQ(sim->endpoint, first);
    EXPECT_NE(sim->id, a2j->id);
    EXPECT_NE(sim->handle, a2j->handle);
    // One of them gone: the other is shown by its own name again.
    ASSERT_EQ(MIDIEndpointDispose(second), noErr);
    EXPECT_TRUE(host->pollPorts());
    const auto alone = portNamed(host->ports(false), "midi_out");
    ASSERT_TRUE(alone);
    // The identity follows the name now shown: without the clash it is that of plain "midi_out",
    // with no prefix.
    EXPECT_EQ(alone->id, tollan_host::hostPortIdentity(false, QStringLiteral("midi_out")));
    EXPECT_EQ(alone->endpoint, first);
}

TEST_F(HostObjectTest, IdentitiesAreTheSameInASecondRun) {
    QUuid first;
    {
        // The first host is fully released at the end of this block, before the second is created,
        // so an equal identity cannot come from state kept in the first object.
        HostHolder host;
        first = portNamed(host->ports(false), "Sim Out")->id;
    }
    HostHolder again;
    EXPECT_EQ(portNamed(again->ports(false), "Sim Out")->id, first);
}

TEST_F(HostObjectTest, QueryInterfaceCountsReferences) {
    HostHolder host;
    EXPECT_EQ(host->referenceCount(), 1u);
    const CFUUIDBytes answered[] = {host_test::kUnknownBytes, kIMPMidiPortListBytes, kIMPMidiConnectionsBytes,
                                    kIConnectionPointContainerBytes, kIMPHostPreferencesBytes};
    std::vector<IUnknown*> held;
    for (const CFUUIDBytes& id : answered) {
        void* out = nullptr;
        EXPECT_EQ(host->QueryInterface(id, &out), S_OK);
        ASSERT_TRUE(out);
        held.push_back(static_cast<IUnknown*>(out));
    }
    // Five interfaces were handed out, each with a reference on the host itself: 1 + 5 = 6.
    EXPECT_EQ(host->referenceCount(), 1u + std::size(answered));
    // The preference object is a part of the host: its references count there.
    IUnknown* preferences = held.back();
    // AddRef through the preferences pointer gives 7 and Release gives 6 again, the host's own
    // numbers.
    EXPECT_EQ(preferences->AddRef(), 2u + std::size(answered));
    EXPECT_EQ(preferences->Release(), 1u + std::size(answered));
    for (IUnknown* each : held) each->Release();
    EXPECT_EQ(host->referenceCount(), 1u);

    // The pointer starts as a non-null value, so the check below proves that a refused query
    // clears it. The count must not move either.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(host->QueryInterface(host_test::kFilterBytes, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(host->referenceCount(), 1u);
}

TEST_F(HostObjectTest, ConnectChangeAndDisconnectAreRemembered) {
    MIDIEndpointRef second = 0;
    ASSERT_EQ(MIDISourceCreate(m_client, "Second Out", &second), noErr);
    HostHolder host;
    const HostPort in = *portNamed(host->ports(false), "Sim Out");
    const HostPort other = *portNamed(host->ports(false), "Second Out");
    const HostPort out = *portNamed(host->ports(true), "Sim In");
    host_test::PlainUnknown secondClient;

    // Four connections, three of them on the input. One client may be on the same port twice under
    // different numbers (-1 and 0), and two clients may share a number (0).
    EXPECT_EQ(connect(host.host, kMPPortConnect, in.id, &m_proxyClient, -1), S_OK);
    EXPECT_EQ(connect(host.host, kMPPortConnect, out.id, &m_proxyClient, -1), S_OK);
    EXPECT_EQ(connect(host.host, kMPPortConnect, in.id, &m_proxyClient, 0, true), S_OK);
    EXPECT_EQ(connect(host.host, kMPPortConnect, in.id, &secondClient, 0), S_OK);
    EXPECT_EQ(host->connections().size(), 4u);
    EXPECT_EQ(host->clientNumbersOfInput(in.handle), (std::vector<SINT32>{-1, 0, 0}));
    EXPECT_EQ(m_proxyClient.references.load(), 1); // clients are not held

    // Change moves the client's connection of that direction.
    EXPECT_EQ(connect(host.host, kMPPortChange, other.id, &m_proxyClient, -1), S_OK);
    EXPECT_EQ(host->clientNumbersOfInput(in.handle), (std::vector<SINT32>{0, 0}));
    EXPECT_EQ(host->clientNumbersOfInput(other.handle), (std::vector<SINT32>{-1}));
    EXPECT_EQ(host->connections().size(), 4u);

    // Disconnect names the port the client is on.
    EXPECT_EQ(connect(host.host, kMPPortDisconnect, in.id, &m_proxyClient, -1), tollan_host::kHostNoConnection);
    EXPECT_EQ(connect(host.host, kMPPortDisconnect, other.id, &m_proxyClient, -1, true), S_OK);
    EXPECT_TRUE(host->clientNumbersOfInput(other.handle).empty());
    EXPECT_EQ(connect(host.host, kMPPortDisconnect, out.id, &m_proxyClient, -1), S_OK);
    // Left are the two connections with number 0 on Sim Out, one for each client.
    EXPECT_EQ(host->connections().size(), 2u);

    // Unknown ports and operations are refused, and change nothing.
    EXPECT_EQ(connect(host.host, kMPPortConnect, QUuid::createUuid(), &m_proxyClient, 1), E_INVALIDARG);
    EXPECT_EQ(connect(host.host, 2, in.id, &m_proxyClient, 1), E_INVALIDARG);
    EXPECT_EQ(host->MPConnectPort(kMPPortConnect, nullptr, nullptr, &kEditorClass, &m_proxyClient, 1), E_INVALIDARG);
    EXPECT_EQ(host->connections().size(), 2u);
}

TEST_F(HostObjectTest, InputEventsReachTheFilterOnTheHostThread) {
    RecordingFilter filter;
    HostHolder host;
    host->setEventFilter(&filter);
    // The host holds one reference on the filter while it is set: 1 becomes 2.
    EXPECT_EQ(filter.references.load(), 2);
    const HostPort in = *portNamed(host->ports(false), "Sim Out");
    MIDIEndpointRef unconnected = 0;
    ASSERT_EQ(MIDISourceCreate(m_client, "Quiet Out", &unconnected), noErr);
    // The poll makes the new source known to the host, so the missing connection is the only
    // reason left for its silence.
    host->pollPorts();
    ASSERT_EQ(connect(host.host, kMPPortConnect, in.id, &m_proxyClient, -1), S_OK);

    // Bytes of a source nobody connected go nowhere.
    ASSERT_EQ(host_test::sendToSource(unconnected, {{0x90, 1, 2}}), noErr);
    // The sysex is split over two packets and must arrive as one event. The quiet source sent
    // first, so its note would have shown up among the events counted below.
    ASSERT_EQ(host_test::sendToSource(m_source, {{0x92, 60, 100}, {0xF0, 0x7E, 0x00}, {0x06, 0x01, 0xF7}}), noErr);
    ASSERT_TRUE(filter.waitForEvents(2));
    const auto taken = filter.taken();
    ASSERT_EQ(taken.size(), 2u);

    const MPMidiEvent& note = taken[0].record;
    EXPECT_EQ(note.kind, kMPEventNoteOn);
    EXPECT_EQ(note.port, in.handle);
    EXPECT_EQ(note.channel, 2u);
    EXPECT_EQ(note.one, 1u);
    EXPECT_EQ(note.length, 0u);
    EXPECT_EQ(note.bytes[0], 60);
    EXPECT_EQ(note.bytes[1], 100);

    const MPMidiEvent& sysex = taken[1].record;
    EXPECT_EQ(sysex.kind, kMPEventSysEx);
    EXPECT_EQ(sysex.port, in.handle);
    EXPECT_EQ(sysex.channel, 0u);
    // The leading F0 is not part of the data but the closing F7 is: 7E 00 06 01 F7 makes 5 bytes.
    EXPECT_EQ(sysex.length, 5u);
    EXPECT_EQ(taken[1].data, (std::vector<UINT8>{0x7E, 0x00, 0x06, 0x01, 0xF7}));
    EXPECT_GT(sysex.sequence, note.sequence);
    for (const auto& each : taken) EXPECT_EQ(each.infoByte24 & kMPMessageInfoMidiWaiting, kMPMessageInfoMidiWaiting);

    // After disconnecting, the source's bytes no longer arrive.
    ASSERT_EQ(connect(host.host, kMPPortDisconnect, in.id, &m_proxyClient, -1), S_OK);
    // This sysex is sent while disconnected. The program change after reconnecting serves as a
    // marker: if it is the third event, the sysex was dropped and is not just late.
    ASSERT_EQ(host_test::sendToSource(m_source, {{0xF0, 0x01, 0xF7}}), noErr);
    ASSERT_EQ(connect(host.host, kMPPortConnect, in.id, &m_proxyClient, -1), S_OK);
    ASSERT_EQ(host_test::sendToSource(m_source, {{0xC5, 9}}), noErr);
    ASSERT_TRUE(filter.waitForEvents(3));
    const auto after = filter.taken();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[2].record.kind, kMPEventProgramChange);
    // The low four bits of the status byte are the channel: 0xC5 is a program change on channel 5.
    EXPECT_EQ(after[2].record.channel, 5u);
    EXPECT_EQ(after[2].record.bytes[0], 9);

    // Clearing the filter gives the host's reference back, so the count returns to 1.
    host->setEventFilter(nullptr);
    EXPECT_EQ(filter.references.load(), 1);
}

// Without a filter there is no event to wait for, so the host is released right after the send,
// whether or not the sysex has been handled by then.
TEST_F(HostObjectTest, EventsWithoutAFilterAreDroppedAndFreed) {
    HostHolder host;
    const HostPort in = *portNamed(host->ports(false), "Sim Out");
    ASSERT_EQ(connect(host.host, kMPPortConnect, in.id, &m_proxyClient, -1), S_OK);
    // The leak checker sees the data if the host kept it.
    ASSERT_EQ(host_test::sendToSource(m_source, {{0xF0, 1, 2, 3, 0xF7}}), noErr);
}

TEST_F(HostObjectTest, OutputEventsReachTheDestinationByteExact) {
    HostHolder host;
    const HostPort out = *portNamed(host->ports(true), "Sim In");
    MPMidiEvent event{};
    event.kind = kMPEventNoteOn;
    event.port = out.handle;
    event.channel = 3;
    event.one = 1;
    event.bytes[0] = 60;
    event.bytes[1] = 100;
    // Not connected yet: refused.
    EXPECT_EQ(host->midiOutput()->MPSendEvents(&event, 1), E_FAIL);
    ASSERT_EQ(connect(host.host, kMPPortConnect, out.id, &m_proxyClient, -1), S_OK);
    EXPECT_EQ(host->midiOutput()->MPSendEvents(&event, 1), S_OK);

    // The payload follows the convention of input events: no F0 in front, F7 at the end. The zero
    // bytes show that the length, not a terminator, decides how much is sent.
    UINT8 payload[] = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    MPMidiEvent sysex{};
    sysex.kind = kMPEventSysEx;
    sysex.port = out.handle;
    sysex.one = 1;
    sysex.length = sizeof payload;
    sysex.sysexData = payload;
    MPMidiEvent program{};
    program.kind = kMPEventProgramChange;
    program.port = out.handle;
    program.channel = 15;
    program.bytes[0] = 5;
    program.bytes[1] = 99; // not part of a program change
    // Copying the record copies only the pointer to the payload, so the array must stay alive
    // until the call returns.
    const MPMidiEvent two[] = {sysex, program};
    EXPECT_EQ(host->midiOutput()->MPSendEvents(two, 2), S_OK);

    // The log is read without waiting, so the events must have reached the destination by the time
    // MPSendEvents returns.
    std::lock_guard guard(m_received.lock);
    // One list from the first accepted call and one for each of the two events of the second; the
    // refused call left nothing.
    ASSERT_EQ(m_received.lists.size(), 3u);
    EXPECT_EQ(m_received.lists[0], (std::vector<UINT8>{0x93, 60, 100}));
    // F0 is put back in front, so 8 payload bytes become 9 on the wire.
    EXPECT_EQ(m_received.lists[1], (std::vector<UINT8>{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}));
    // 0xC0 with channel 15 gives 0xCF. A program change has one data byte, so the 99 is left out.
    EXPECT_EQ(m_received.lists[2], (std::vector<UINT8>{0xCF, 5}));
}

TEST_F(HostObjectTest, OutputRefusesWhatItCannotSendWhole) {
    HostHolder host;
    const HostPort out = *portNamed(host->ports(true), "Sim In");
    ASSERT_EQ(connect(host.host, kMPPortConnect, out.id, &m_proxyClient, -1), S_OK);
    UINT8 unterminated[] = {0x43, 0x10};
    UINT8 statusInside[] = {0x43, 0x90, 0xF7};
    UINT8 realTimeInside[] = {0x43, 0xF8, 0xF7};
    // Sysex rows use length and data, the others data0; the loop below fills only the fields that
    // fit the kind.
    struct Row {
        const char* name;
        UINT32 kind;
        UINT32 port;
        UINT32 channel;
        UINT8 data0;
        UINT32 length;
        UINT8* data;
        HRESULT expected;
    };
    // Each refused row breaks a single rule, some right at the limit: 16 is the first channel too
    // high and 0x80 the first value that is no data byte. Real-time bytes such as F8 may stand
    // inside a sysex in MIDI, so the last row is sent.
    const Row rows[] = {
        {"unknown port", kMPEventNoteOn, 0xFFFF, 0, 1, 0, nullptr, E_INVALIDARG},
        {"unknown kind", 0x4000, out.handle, 0, 1, 0, nullptr, E_INVALIDARG},
        {"channel above 15", kMPEventNoteOn, out.handle, 16, 1, 0, nullptr, E_INVALIDARG},
        {"status as data byte", kMPEventControlChange, out.handle, 0, 0x80, 0, nullptr, E_INVALIDARG},
        {"sysex without data", kMPEventSysEx, out.handle, 0, 0, 3, nullptr, E_INVALIDARG},
        {"sysex of length 0", kMPEventSysEx, out.handle, 0, 0, 0, unterminated, E_INVALIDARG},
        {"sysex without F7", kMPEventSysEx, out.handle, 0, 0, 2, unterminated, E_INVALIDARG},
        {"status inside sysex", kMPEventSysEx, out.handle, 0, 0, 3, statusInside, E_INVALIDARG},
        {"real time inside sysex", kMPEventSysEx, out.handle, 0, 0, 3, realTimeInside, S_OK},
    };
    // Counts the accepted rows. The log must have exactly this size after each row, so a refused
    // event may not leave even a part of itself at the destination.
    std::size_t sent = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MPMidiEvent event{};
        event.kind = row.kind;
        event.port = row.port;
        event.channel = row.channel;
        event.one = 1;
        if (row.kind == kMPEventSysEx) {
            event.length = row.length;
            event.sysexData = row.data;
        } else {
            event.bytes[0] = row.data0;
        }
        EXPECT_EQ(host->midiOutput()->MPSendEvents(&event, 1), row.expected);
        if (row.expected == S_OK) ++sent;
        // Taken after the send and let go at the end of the row, so the lock is not held while the
        // next event is delivered.
        std::lock_guard guard(m_received.lock);
        EXPECT_EQ(m_received.lists.size(), sent);
    }
    // A null array is an error only when the count says there is something in it.
    EXPECT_EQ(host->midiOutput()->MPSendEvents(nullptr, 1), E_INVALIDARG);
    EXPECT_EQ(host->midiOutput()->MPSendEvents(nullptr, 0), S_OK);
}

TEST_F(HostObjectTest, SinksAreAdvisedNotifiedAndUnadvised) {
    RecordingSink sink;
    HostHolder host;
    void* out = nullptr;
    ASSERT_EQ(host->QueryInterface(kIConnectionPointContainerBytes, &out), S_OK);
    auto* container = static_cast<IConnectionPointContainer*>(out);
    IConnectionPoint* point = nullptr;
    // The container offers no point for an interface that is not a sink, and leaves the pointer
    // null.
    EXPECT_NE(container->FindConnectionPoint(kIMPMidiPortListBytes, &point), S_OK);
    EXPECT_EQ(point, nullptr);
    ASSERT_EQ(container->FindConnectionPoint(kIMPNotificationSinkPointBytes, &point), S_OK);
    ASSERT_NE(point, nullptr);
    // Container and point count on the host: the holder's reference and these two make 3.
    EXPECT_EQ(host->referenceCount(), 3u);

    UINT32 cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    EXPECT_EQ(host->sinkCount(), 1);
    EXPECT_EQ(sink.references.load(), 2);
    // This object lacks the sink interface. Advise must refuse it, reset the cookie from 5 to 0
    // and keep no reference.
    host_test::PlainUnknown notASink;
    UINT32 refused = 5;
    EXPECT_EQ(point->Advise(&notASink, &refused), tollan_host::kHostCannotConnect);
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(notASink.references.load(), 1);

    // Nothing changed: no notification.
    EXPECT_FALSE(host->pollPorts());
    EXPECT_TRUE(sink.messages.empty());

    // A new port: one MIDI set-up message.
    MIDIEndpointRef added = 0;
    ASSERT_EQ(MIDISourceCreate(m_client, "Added Out", &added), noErr);
    tollan_host::HostPortPoller poller(host.host);
    EXPECT_EQ(poller.interval(), 2000);
    EXPECT_TRUE(poller.poll());
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_TRUE(host_test::sameBytes(sink.messages[0].messageId, kMPMidiSetupMessageBytes));
    EXPECT_TRUE(portNamed(host->ports(false), "Added Out").has_value());
    // The first poll took the new port in, so a second one finds no difference and sends no
    // message.
    EXPECT_FALSE(poller.poll());

    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    EXPECT_EQ(sink.references.load(), 1);
    // A cookie is good for one Unadvise; the second finds no connection.
    EXPECT_EQ(point->Unadvise(cookie), tollan_host::kHostNoConnection);
    ASSERT_EQ(MIDIEndpointDispose(added), noErr);
    // The poll still reports the removed port, but the unadvised sink hears nothing and stays at
    // one message.
    EXPECT_TRUE(host->pollPorts());
    EXPECT_EQ(sink.messages.size(), 1u);
    EXPECT_FALSE(portNamed(host->ports(false), "Added Out").has_value());

    // Both references must go back before the holder's final Release, which expects 0.
    point->Release();
    container->Release();
}

TEST_F(HostObjectTest, AReturningPortFeedsItsConnectionAgain) {
    RecordingFilter filter;
    HostHolder host;
    host->setEventFilter(&filter);
    const HostPort in = *portNamed(host->ports(false), "Sim Out");
    ASSERT_EQ(connect(host.host, kMPPortConnect, in.id, &m_proxyClient, -1), S_OK);

    // The connection is not removed together with the port: it stays remembered and waits for the
    // identity to return.
    ASSERT_EQ(MIDIEndpointDispose(m_source), noErr);
    EXPECT_TRUE(host->pollPorts());
    EXPECT_FALSE(portNamed(host->ports(false), "Sim Out").has_value());
    ASSERT_EQ(MIDISourceCreate(m_client, "Sim Out", &m_source), noErr);
    EXPECT_TRUE(host->pollPorts());
    const HostPort back = *portNamed(host->ports(false), "Sim Out");
    // The same name gives the same identity and handle, so events keep their port value. Only the
    // endpoint is new, and the host has to attach to it by itself.
    EXPECT_EQ(back.id, in.id);
    EXPECT_EQ(back.handle, in.handle);
    EXPECT_NE(back.endpoint, in.endpoint);

    // No connect call was made since the port came back, so this event can arrive only over the
    // old connection.
    ASSERT_EQ(host_test::sendToSource(m_source, {{0xB0, 7, 64}}), noErr);
    ASSERT_TRUE(filter.waitForEvents(1));
    EXPECT_EQ(filter.taken()[0].record.port, in.handle);
    host->setEventFilter(nullptr);
}

} // namespace
