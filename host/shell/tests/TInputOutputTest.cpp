// The shell's MIDI proxy against a fake host: port lists and their display
// texts, port selection by identity, the records it sends, what it reads.
#include "host/shell/TInputOutput.h"

#include "FakeMidiHost.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <future>
#include <thread>
#include <vector>

using namespace tollan_test;
using NS_ShellMidi_tollan::kInput;
using NS_ShellMidi_tollan::kOutput;

namespace {

// A proxy made with makeProxy loads both port lists while it is being constructed. A test
// therefore changes host.ports before that call to affect the first load, and calls
// refreshPortLists for changes made later. The handles 3 to 6 are unique across both directions,
// so a handle taken from the wrong list shows as a wrong number.
class ProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner.memory = &memory;
        owner.host = &host.object;
        host.ports[kInput] = {{3, portId(1), u"Port A"}, {4, portId(2), u"Port B"}};
        host.ports[kOutput] = {{5, portId(3), u"Out A"}, {6, portId(4), u"Out B"}};
    }

    // Selects input and output by identity.
    static void select(TInputOutput& proxy, const QUuid& input, const QUuid& output) {
        // The position in the array is the direction: input first, output second.
        const QUuid ports[2] = {input, output};
        // A failure here is recorded and the test runs on, so later checks in the same test may
        // fail as a consequence.
        EXPECT_EQ(proxy.setPorts(ports, proxy.index()), 0);
    }

    // The fakes are fixture members and the proxies are locals of the test bodies. Each proxy thus
    // ends first, which it must, because its destructor still calls the host to disconnect.
    FakeMidiHost host;
    FakeMemory memory;
    FakeOwner owner;
};

// The host keeps the sixteen bytes in the order of the text, while QUuid keeps its first three
// fields as integers. A plain memory copy on a little-endian machine would turn 00112233 into
// 0x33221100.
TEST(ShellMidiCodec, IdentityGoesBetweenHostOrderAndQUuid) {
    const CFUUIDBytes host = NS_HostIds_tollan::uuidBytes("00112233-4455-6677-8899-AABBCCDDEEFF");
    const QUuid id = NS_ShellMidi_tollan::uuidFromHost(host);
    EXPECT_EQ(id, QUuid(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}")));
    // The fields are checked as numbers because a round trip alone would also pass if both
    // directions made the same mistake.
    EXPECT_EQ(id.data1, 0x00112233u);
    EXPECT_EQ(id.data2, 0x4455);
    const CFUUIDBytes back = NS_ShellMidi_tollan::uuidToHost(id);
    EXPECT_EQ(std::memcmp(&back, &host, 16), 0);
}

TEST(ShellMidiCodec, DisplayTextIsHandleSemicolonName) {
    struct Row {
        UINT32 handle;
        QString name;
        QString text;
    };
    // An empty name still keeps its semicolon, and the largest handle must not come out as -1. A
    // name containing %1 must pass unchanged, which fails if the finished text goes through
    // another QString::arg call.
    const Row rows[] = {
        {3, QStringLiteral("Port A"), QStringLiteral("3;Port A")},
        {7, QString(), QStringLiteral("7;")},
        {4294967295u, QStringLiteral("x"), QStringLiteral("4294967295;x")},
        {12, QStringLiteral("50% %1 %2"), QStringLiteral("12;50% %1 %2")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(NS_ShellMidi_tollan::portDisplayText(row.handle, row.name), row.text) << row.handle;
}

TEST_F(ProxyTest, ConstructionLoadsBothListsIntoPlugs) {
    // The third input makes the two lists differ in length, so a swapped direction shows in the
    // counts. It also has no name, and must still be listed.
    host.ports[kInput].push_back({7, portId(9), u""});
    ProxyPtr proxy = makeProxy(owner, &host.output, 0);
    // One query for each direction.
    EXPECT_EQ(host.portListCalls, 2);
    // The flag picks the list: false is input, true is output.
    EXPECT_EQ(proxy->numberOfPlugs(false), 3);
    EXPECT_EQ(proxy->numberOfPlugs(true), 2);
    EXPECT_EQ(proxy->plugs(false)->value(portId(1)), QStringLiteral("3;Port A"));
    EXPECT_EQ(proxy->plugs(false)->value(portId(9)), QStringLiteral("7;"));
    EXPECT_EQ(proxy->plugs(true)->value(portId(4)), QStringLiteral("6;Out B"));
    EXPECT_FALSE(proxy->channelMessagesEnabled());
    EXPECT_TRUE(proxy->currentPort(kInput).isNull());
    EXPECT_TRUE(proxy->currentPort(kOutput).isNull());
    // 2 is neither direction. The proxy is expected to answer with a null identity instead of
    // reading past its two ports.
    EXPECT_TRUE(proxy->currentPort(2).isNull());
}

TEST_F(ProxyTest, LaterEntryWithTheSameIdentityWins) {
    // The plugs are keyed by identity, so three host entries leave two plugs, and "8;Again"
    // replaces "3;Port A".
    host.ports[kInput].push_back({8, portId(1), u"Again"});
    ProxyPtr proxy = makeProxy(owner, &host.output, 0);
    EXPECT_EQ(proxy->numberOfPlugs(false), 2);
    EXPECT_EQ(proxy->portName(portId(1)), QStringLiteral("8;Again"));
}

TEST_F(ProxyTest, PortNameLooksAtInputsFirst) {
    // Identity 1 is now in both lists under different texts, so the answer reveals which list was
    // searched first.
    host.ports[kOutput].push_back({9, portId(1), u"Same as input"});
    ProxyPtr proxy = makeProxy(owner, &host.output, 0);
    EXPECT_EQ(proxy->portName(portId(1)), QStringLiteral("3;Port A"));
    EXPECT_EQ(proxy->portName(portId(3)), QStringLiteral("5;Out A"));
    // An unknown identity gives a fixed text and not an empty one.
    EXPECT_EQ(proxy->portName(portId(77)), QStringLiteral("<unknown port name>"));
}

// This is the way back from display text to identity. The bare name is not enough, and a text from
// the input list is not found among the outputs.
TEST_F(ProxyTest, PortIdentityNeedsTheWholeDisplayText) {
    ProxyPtr proxy = makeProxy(owner, &host.output, 0);
    EXPECT_EQ(proxy->portIdentity(QStringLiteral("3;Port A"), false), portId(1));
    EXPECT_TRUE(proxy->portIdentity(QStringLiteral("Port A"), false).isNull());
    EXPECT_TRUE(proxy->portIdentity(QStringLiteral("3;Port A"), true).isNull());
    EXPECT_EQ(proxy->portIdentity(QStringLiteral("6;Out B"), true), portId(4));
}

TEST_F(ProxyTest, WithoutHostObjectNothingIsAsked) {
    owner.host = nullptr;
    ProxyPtr proxy = makeProxy(owner, &host.output, 0);
    EXPECT_EQ(host.portListCalls, 0);
    EXPECT_EQ(proxy->numberOfPlugs(false), 0);
    // The count would stay above zero if the proxy had obtained the list service and kept it.
    EXPECT_EQ(host.portList.references, 0);
}

TEST_F(ProxyTest, RefusedPortListLeavesPlugsEmptyAndWriteFails) {
    // The host object is there but gives no list service. setPorts still answers 0, as select
    // checks, yet it finds no port to connect. Memory and host output are both present, so the
    // write fails for want of an output handle alone.
    host.offerPortList = false;
    ProxyPtr proxy = makeProxy(owner, &host.output, 0);
    proxy->setMemoryInterface(&memory);
    select(*proxy, portId(1), portId(3));
    EXPECT_EQ(proxy->numberOfPlugs(false), 0);
    EXPECT_EQ(proxy->portHandle(kOutput), 0u);
    const unsigned char note[] = {0x90, 60, 100};
    EXPECT_FALSE(proxy->write(3, note));
    EXPECT_TRUE(host.connectCalls.empty());
}

TEST_F(ProxyTest, ListWithCountButNoArrayIsEmpty) {
    host.brokenList = true;
    ProxyPtr proxy = makeProxy(owner, &host.output, 0);
    EXPECT_EQ(proxy->numberOfPlugs(false), 0);
    EXPECT_EQ(proxy->numberOfPlugs(true), 0);
    select(*proxy, portId(1), portId(3));
    // Handle 0 means no port. Choosing an identity that is in no list leaves it at 0.
    EXPECT_EQ(proxy->portHandle(kInput), 0u);
}

TEST_F(ProxyTest, SetPortsConnectsOutputThenInput) {
    ProxyPtr proxy = makeProxy(owner, &host.output, 0);
    // Input identity 2 has handle 4 and output identity 3 has handle 5, which are the handles
    // expected at the end.
    select(*proxy, portId(2), portId(3));
    ASSERT_EQ(host.connectCalls.size(), 2u);
    const ConnectCall& output = host.connectCalls[0];
    const ConnectCall& input = host.connectCalls[1];
    EXPECT_EQ(output.operation, kMPPortConnect);
    EXPECT_EQ(output.port, portId(3));
    EXPECT_EQ(input.operation, kMPPortConnect);
    EXPECT_EQ(input.port, portId(2));
    for (const ConnectCall& call : host.connectCalls) {
        EXPECT_FALSE(call.hasName);
        EXPECT_EQ(call.clientClass, QUuid(QStringLiteral("{EAF7C4A2-E39C-7841-8CED-51603046E40A}")));
        EXPECT_EQ(call.client, &owner.client);
        // The number is one less than the proxy index: -1 for index 0 here, and 0 for index 1 in
        // the test below.
        EXPECT_EQ(call.number, -1);
    }
    EXPECT_EQ(proxy->currentPort(kInput), portId(2));
    EXPECT_EQ(proxy->currentPort(kOutput), portId(3));
    EXPECT_EQ(proxy->portHandle(kInput), 4u);
    EXPECT_EQ(proxy->portHandle(kOutput), 5u);
}

TEST_F(ProxyTest, SecondProxyNamesItselfReserved) {
    ProxyPtr proxy = makeProxy(owner, &host.output, 1);
    select(*proxy, portId(1), portId(3));
    ASSERT_EQ(host.connectCalls.size(), 2u);
    for (const ConnectCall& call : host.connectCalls) {
        EXPECT_TRUE(call.hasName);
        EXPECT_EQ(call.name, QStringLiteral("- Reserved"));
        EXPECT_EQ(call.number, 0);
    }
}

TEST_F(ProxyTest, SameIdentityAgainMakesNoHostCallButRenewsHandle) {
    ProxyPtr proxy = makeProxy(owner, &host.output, 0);
    select(*proxy, portId(1), portId(3));
    host.connectCalls.clear();
    host.ports[kInput][0].handle = 30; // the host renumbered the port
    // Identities last while handles belong to the current list. After the refresh and a second
    // setPorts, the input must report 30 instead of 3, although its connection was never touched.
    proxy->refreshPortLists();
    select(*proxy, proxy->currentPort(kInput), proxy->currentPort(kOutput));
    EXPECT_TRUE(host.connectCalls.empty());
    EXPECT_EQ(proxy->portHandle(kInput), 30u);
    EXPECT_EQ(proxy->portHandle(kOutput), 5u);
}

TEST_F(ProxyTest, OtherKnownIdentityChangesTheConnection) {
    ProxyPtr proxy = makeProxy(owner, &host.output, 0);
    select(*proxy, portId(1), portId(3));
    host.connectCalls.clear();
    host.connectAnswer = E_FAIL; // not asked: a change keeps the connection
    select(*proxy, portId(2), portId(3));
    // Only the input differs from the previous choice, so the output causes no call.
    ASSERT_EQ(host.connectCalls.size(), 1u);
    EXPECT_EQ(host.connectCalls[0].operation, kMPPortChange);
    EXPECT_EQ(host.connectCalls[0].port, portId(2));
    EXPECT_EQ(proxy->currentPort(kInput), portId(2));
    EXPECT_EQ(proxy->portHandle(kInput), 4u);
}

TEST_F(ProxyTest, VanishedIdentityDisconnectsTheOldPort) {
    ProxyPtr proxy = makeProxy(owner, &host.output, 0);
    select(*proxy, portId(1), portId(3));
    host.connectCalls.clear();
    // Removes identity 1 with handle 3, so only Port B is left as input.
    host.ports[kInput].erase(host.ports[kInput].begin());
    proxy->refreshPortLists();
    select(*proxy, portId(1), portId(3));
    ASSERT_EQ(host.connectCalls.size(), 1u);
    EXPECT_EQ(host.connectCalls[0].operation, kMPPortDisconnect);
    // The disconnect names the old identity although the list no longer has it, so the proxy must
    // remember what it connected.
    EXPECT_EQ(host.connectCalls[0].port, portId(1));
    EXPECT_EQ(proxy->portHandle(kInput), 0u);
    EXPECT_TRUE(proxy->currentPort(kInput).isNull());
    // Unknown and never connected: no call at all.
    select(*proxy, portId(55), portId(3));
    // The list of calls was not cleared since the disconnect, so a size of 1 means nothing was
    // added.
    EXPECT_EQ(host.connectCalls.size(), 1u);
}

TEST_F(ProxyTest, RefusedConnectKeepsIdentityButReportsNoPort) {
    host.connectAnswer = E_FAIL;
    ProxyPtr proxy = makeProxy(owner, &host.output, 0);
    select(*proxy, portId(1), portId(3));
    EXPECT_TRUE(proxy->currentPort(kInput).isNull());
    // The handle comes from the port list and the current port from the connection. A refused
    // connect therefore leaves handle 3 in place while the current port is null.
    EXPECT_EQ(proxy->portHandle(kInput), 3u);
    // Not connected: asking again tries to connect again.
    host.connectCalls.clear();
    host.connectAnswer = S_OK;
    select(*proxy, portId(1), portId(3));
    // Both connects were refused before, so both are tried again, the output at position 0 and the
    // input at 1.
    ASSERT_EQ(host.connectCalls.size(), 2u);
    EXPECT_EQ(host.connectCalls[1].operation, kMPPortConnect);
    EXPECT_EQ(proxy->currentPort(kInput), portId(1));
}

TEST_F(ProxyTest, WithoutConnectionServiceOnlyPresenceCounts) {
    // With nobody to ask for a connection, a port counts as chosen when it is in the list.
    // Identity 1 is, identity 66 is not.
    host.offerConnections = false;
    ProxyPtr proxy = makeProxy(owner, &host.output, 0);
    select(*proxy, portId(1), portId(66));
    EXPECT_TRUE(host.connectCalls.empty());
    EXPECT_EQ(proxy->currentPort(kInput), portId(1));
    EXPECT_TRUE(proxy->currentPort(kOutput).isNull());
    EXPECT_EQ(proxy->portHandle(kOutput), 0u);
}

TEST_F(ProxyTest, NullPortsAreRefused) {
    ProxyPtr proxy = makeProxy(owner, &host.output, 0);
    EXPECT_EQ(proxy->setPorts(nullptr, 0), E_INVALIDARG);
    EXPECT_TRUE(host.connectCalls.empty());
}

TEST_F(ProxyTest, RefreshKeepsTheHandlesOfPortsThatStayAndDropsThoseOfVanishedPorts) {
    ProxyPtr proxy = makeProxy(owner, &host.output, 0);
    proxy->setMemoryInterface(&memory);
    select(*proxy, portId(1), portId(3));
    const unsigned char note[] = {0x90, 60, 100};
    EXPECT_TRUE(proxy->write(3, note));

    // While the host is asked for its lists, the ports in use stay reachable:
    // what arrives then finds its proxy, and what is sent then goes out.
    std::vector<UINT32> handlesSeen;
    std::vector<bool> written;
    // The hook calls back into the proxy from inside the host query. It would hang if
    // refreshPortLists held a plain mutex across the query that portHandle or write also takes.
    host.duringPortList = [&](bool) {
        handlesSeen.push_back(proxy->portHandle(kInput));
        handlesSeen.push_back(proxy->portHandle(kOutput));
        written.push_back(proxy->write(3, note));
    };
    proxy->refreshPortLists();
    // A refresh makes two queries, and each one records input handle 3 and output handle 5.
    EXPECT_EQ(handlesSeen, (std::vector<UINT32>{3, 5, 3, 5}));
    EXPECT_EQ(written, (std::vector<bool>{true, true}));
    EXPECT_EQ(proxy->portHandle(kInput), 3u);
    EXPECT_EQ(proxy->portHandle(kOutput), 5u);
    EXPECT_TRUE(proxy->write(3, note));
    // Left in place, the hook would write again during the next refresh and upset the final count
    // of sent records.
    host.duringPortList = nullptr;

    // The output port goes: no handle and no sending until ports are set again.
    host.ports[kOutput].erase(host.ports[kOutput].begin());
    proxy->refreshPortLists();
    EXPECT_EQ(proxy->portHandle(kInput), 3u);
    EXPECT_EQ(proxy->portHandle(kOutput), 0u);
    EXPECT_EQ(proxy->currentPort(kOutput), portId(3)); // disconnected by the next setPorts
    EXPECT_FALSE(proxy->write(3, note));
    select(*proxy, proxy->currentPort(kInput), portId(4));
    EXPECT_TRUE(proxy->write(3, note));
    // One write before the refresh, two during it, one after it and one on the newly chosen output
    // make five. The refused write adds none.
    EXPECT_EQ(host.sent.size(), 5u);
}

TEST_F(ProxyTest, DestructionDisconnectsOutputThenInputAndReleasesTheHost) {
    {
        // The inner scope ends the proxy before the checks, while the host fake is still there to
        // be read.
        ProxyPtr proxy = makeProxy(owner, &host.output, 1);
        select(*proxy, portId(1), portId(3));
        // The proxy holds one reference to each service for as long as it lives, and its
        // destructor gives both back.
        EXPECT_EQ(host.portList.references, 1);
        EXPECT_EQ(host.connections.references, 1);
        host.connectCalls.clear();
    }
    ASSERT_EQ(host.connectCalls.size(), 2u);
    EXPECT_EQ(host.connectCalls[0].operation, kMPPortDisconnect);
    EXPECT_EQ(host.connectCalls[0].port, portId(3));
    EXPECT_EQ(host.connectCalls[1].port, portId(1));
    // Index 1 connects under the name "- Reserved", but its disconnects carry no name. Only the
    // number 0 is the same.
    EXPECT_FALSE(host.connectCalls[0].hasName);
    EXPECT_FALSE(host.connectCalls[1].hasName);
    EXPECT_EQ(host.connectCalls[0].number, 0);
    EXPECT_EQ(host.portList.references, 0);
    EXPECT_EQ(host.connections.references, 0);
    EXPECT_EQ(host.output.references, 0); // never counted
}

// ---- the first load with a pause -------------------------------------------

// A proxy that pauses before its host queries, as the shell makes them.
ProxyPtr makePausedProxy(FakeOwner& owner, IMPMidiOutput* output, int index) {
    // The last argument is the pause. A value of 1 is enough to move the load off the caller's
    // thread without slowing the test.
    return ProxyPtr(new TInputOutput(&owner, output, index, 1));
}

TEST_F(ProxyTest, PausedLoadRunsOffTheCallerAndReadersWaitForIt) {
    // The first query holds until the test lets it go: a load in the
    // constructor would sit here until the deadline and find no release.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // These locals are written on the loading thread without a lock. The test may read them only
    // after a call that waits for the load, so numberOfPlugs has to come before the checks on
    // them.
    std::vector<bool> asked;
    std::thread::id askingThread;
    bool releasedInTime = true;
    host.duringPortList = [&](bool output) {
        // Only the first query waits, as asked is empty until it has been recorded. The wait has a
        // limit, so a load on the calling thread fails the test instead of hanging it.
        if (asked.empty()) {
            askingThread = std::this_thread::get_id();
            releasedInTime = released.wait_for(test_deadline::kMustCome) == std::future_status::ready;
        }
        asked.push_back(output);
    };
    // Declared after the locals that the hook refers to, so the proxy ends before they do.
    ProxyPtr proxy = makePausedProxy(owner, &host.output, 0);
    release.set_value();

    EXPECT_EQ(proxy->numberOfPlugs(false), 2);
    EXPECT_TRUE(releasedInTime);
    EXPECT_NE(askingThread, std::this_thread::get_id());
    EXPECT_EQ(asked, (std::vector<bool>{false, true})); // input first, then output
    EXPECT_EQ(host.portListCalls, 2);
    EXPECT_EQ(proxy->numberOfPlugs(true), 2);
    EXPECT_EQ(proxy->plugs(true)->value(portId(3)), QStringLiteral("5;Out A"));
    EXPECT_EQ(proxy->portIdentity(QStringLiteral("4;Port B"), false), portId(2));
    EXPECT_EQ(proxy->portName(portId(4)), QStringLiteral("6;Out B"));

    // A later refresh asks again, after the first load.
    proxy->refreshPortLists();
    EXPECT_EQ(asked, (std::vector<bool>{false, true, false, true}));
}

TEST_F(ProxyTest, PortsChosenRightAfterAPausedStartAreFound) {
    ProxyPtr proxy = makePausedProxy(owner, &host.output, 0);
    // Nothing waits for the load explicitly. setPorts has to do so itself, or it would search
    // empty lists and connect nothing.
    select(*proxy, portId(1), portId(3));
    ASSERT_EQ(host.connectCalls.size(), 2u);
    EXPECT_EQ(host.connectCalls[0].operation, kMPPortConnect);
    EXPECT_EQ(host.connectCalls[0].port, portId(3));
    EXPECT_EQ(host.connectCalls[1].port, portId(1));
    EXPECT_EQ(proxy->portHandle(kOutput), 5u);
    EXPECT_EQ(proxy->portHandle(kInput), 3u);
    EXPECT_EQ(proxy->currentPort(kInput), portId(1));
}

// A proxy that goes (the editor quits) while its load pauses before a query
// wakes the load at once: it asks the host nothing more and has ended before
// the host's services are released. Without the wake the release would sit
// out both pauses, a deadline each, and the load would still ask.
TEST_F(ProxyTest, ReleasedDuringAPausedLoadEndsItAtOnceFirst) {
    ProxyPtr proxy(new TInputOutput(&owner, &host.output, 1, test_deadline::kMustComeMs));
    proxy.reset();
    // Reading the counter without a wait relies on the destructor having ended the loading thread.
    EXPECT_EQ(host.portListCalls, 0);
    EXPECT_EQ(host.portList.references, 0);
    EXPECT_EQ(host.connections.references, 0);
}

// ---- write ---------------------------------------------------------------

struct WriteRow {
    const char* name;
    std::vector<unsigned char> message;
    // Tells whether a record reaches the host. It is not the result of write, which is true for
    // every row.
    bool sent;
    UINT32 kind;
    UINT32 channel;
    std::array<UINT8, 4> data;
};

TEST_F(ProxyTest, WriteBuildsTheHostRecord) {
    // The upper half of the status byte picks the kind and the lower half becomes the channel:
    // 0xB4 gives kind 0x100 on channel 4. The bytes after the status become the data, and missing
    // ones count as zero.
    const WriteRow rows[] = {
        {"note on", {0x90, 60, 100}, true, 0x40, 0, {60, 100, 0, 0}},
        {"note off ch 15", {0x8F, 61, 0}, true, 0x20, 15, {61, 0, 0, 0}},
        {"poly pressure", {0xA3, 1, 2}, true, 0x80, 3, {1, 2, 0, 0}},
        {"control change", {0xB4, 7, 127}, true, 0x100, 4, {7, 127, 0, 0}},
        {"program change", {0xC5, 9}, true, 0x200, 5, {9, 0, 0, 0}},
        {"channel pressure", {0xD6, 33}, true, 0x400, 6, {33, 0, 0, 0}},
        {"pitch bend", {0xE1, 0, 64}, true, 0x800, 1, {0, 64, 0, 0}},
        {"five bytes", {0xB0, 1, 2, 3, 4}, true, 0x100, 0, {1, 2, 3, 4}},
        {"status alone", {0x90}, true, 0x40, 0, {0, 0, 0, 0}},
        {"clock", {0xF8, 0, 0}, false, 0, 0, {}},
        {"six bytes", {0xB0, 1, 2, 3, 4, 5}, false, 0, 0, {}},
        {"running status", {60, 100}, false, 0, 0, {}},
    };
    ProxyPtr proxy = makeProxy(owner, &host.output, 0);
    proxy->setMemoryInterface(&memory);
    select(*proxy, portId(1), portId(4));
    for (const WriteRow& row : rows) {
        host.sent.clear();
        // A message that is left out is no failure: a clock byte, a sixth byte or a missing status
        // gives true and sends nothing.
        EXPECT_TRUE(proxy->write(int(row.message.size()), row.message.data())) << row.name;
        ASSERT_EQ(host.sent.size(), row.sent ? 1u : 0u) << row.name;
        if (!row.sent) continue;
        const UINT8* r = host.sent[0].record.data();
        EXPECT_EQ(le32(r + 0), row.kind) << row.name;
        EXPECT_EQ(le32(r + 4), 0u) << row.name;
        EXPECT_EQ(le32(r + 8), 0u) << row.name;
        EXPECT_EQ(le32(r + 12), 6u) << row.name; // the output's handle
        EXPECT_EQ(le32(r + 16), row.channel) << row.name;
        EXPECT_EQ(le32(r + 20), 0u) << row.name;
        EXPECT_EQ(le32(r + 32), 1u) << row.name;
        EXPECT_EQ(le32(r + 36), 0u) << row.name;
        // The record has room for four data bytes here, which makes five bytes with the status the
        // longest short message that is sent.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(r[40 + i], row.data[std::size_t(i)]) << row.name << " byte " << 40 + i;
        // The rest of the record must be zero, so bytes left over from earlier use of the memory
        // would show. Bytes 24 to 31 hold the sequence number and are checked in a test of their
        // own.
        for (std::size_t i = 44; i < 56; ++i)
            EXPECT_EQ(r[i], 0) << row.name << " byte " << i;
    }
}

TEST_F(ProxyTest, WriteSendsSystemExclusiveFromTheCallersBuffer) {
    ProxyPtr proxy = makeProxy(owner, &host.output, 1);
    proxy->setMemoryInterface(&memory);
    select(*proxy, portId(1), portId(3));
    const unsigned char message[] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7};
    ASSERT_TRUE(proxy->write(6, message));
    ASSERT_EQ(host.sent.size(), 1u);
    const UINT8* r = host.sent[0].record.data();
    EXPECT_EQ(le32(r + 0), 0x10000u);
    EXPECT_EQ(le32(r + 12), 5u);
    EXPECT_EQ(le32(r + 16), 0u);
    EXPECT_EQ(le32(r + 32), 1u);
    // The length leaves out the leading 0xF0 but includes the closing 0xF7: six bytes in, five
    // counted.
    EXPECT_EQ(le32(r + 36), 5u);
    // The record points into the caller's buffer, one byte in, and no copy is made. The buffer
    // must therefore stay unchanged until write returns.
    EXPECT_EQ(host.sent[0].pointer, message + 1);
    // The size is given because the data contains a zero byte, at which a plain C string would
    // end.
    EXPECT_EQ(host.sent[0].sysex, QByteArray("\x43\x10\x4C\x00\xF7", 5));
}

TEST_F(ProxyTest, SequenceIsSharedByAllProxies) {
    ProxyPtr first = makeProxy(owner, &host.output, 0);
    ProxyPtr second = makeProxy(owner, &host.output, 1);
    for (TInputOutput* proxy : {first.get(), second.get()}) {
        proxy->setMemoryInterface(&memory);
        select(*proxy, portId(1), portId(3));
    }
    const unsigned char note[] = {0x90, 60, 100};
    ASSERT_TRUE(first->write(3, note));
    ASSERT_TRUE(second->write(3, note));
    ASSERT_TRUE(first->write(3, note));
    ASSERT_EQ(host.sent.size(), 3u);
    // The number is eight bytes at offset 24. Only differences are compared, because proxies of
    // earlier tests may already have moved the shared count on.
    auto sequence = [&](std::size_t i) {
        UINT64 value = 0;
        std::memcpy(&value, host.sent[i].record.data() + 24, 8);
        return value;
    };
    EXPECT_EQ(sequence(1), sequence(0) + 1);
    EXPECT_EQ(sequence(2), sequence(0) + 2);
}

TEST_F(ProxyTest, WriteFailsWhenItCannotSend) {
    const unsigned char note[] = {0x90, 60, 100};
    {
        // Each block lacks one thing that a send needs while the others are present, so each
        // refusal has a single cause.
        ProxyPtr proxy = makeProxy(owner, &host.output, 0); // no memory interface
        select(*proxy, portId(1), portId(3));
        EXPECT_FALSE(proxy->write(3, note));
    }
    {
        ProxyPtr proxy = makeProxy(owner, nullptr, 0); // no host output
        proxy->setMemoryInterface(&memory);
        select(*proxy, portId(1), portId(3));
        EXPECT_FALSE(proxy->write(3, note));
    }
    {
        ProxyPtr proxy = makeProxy(owner, &host.output, 0);
        proxy->setMemoryInterface(&memory);
        EXPECT_FALSE(proxy->write(3, note)); // no output port yet
        select(*proxy, portId(1), portId(3));
        EXPECT_FALSE(proxy->write(0, note));
        EXPECT_FALSE(proxy->write(3, nullptr));
        host.sendAnswer = E_FAIL;
        EXPECT_FALSE(proxy->write(3, note));
        // Only the last write reached the host, which recorded it and refused it. The earlier ones
        // were stopped inside the proxy.
        EXPECT_EQ(host.sent.size(), 1u);
    }
}

// ---- read ------------------------------------------------------------------

TEST_F(ProxyTest, ReadHandsTheMessageToTheMemoryWithTheProxyIndex) {
    ProxyPtr proxy = makeProxy(owner, &host.output, 1);
    const UINT8 bytes[] = {0x43, 0x10, 0xF7};
    EXPECT_EQ(proxy->read(3, bytes, true, false), 0); // no memory interface yet
    EXPECT_TRUE(memory.portReads.empty());

    proxy->setMemoryInterface(&memory);
    // On success the answer is the length that was passed in; each kind of failure below gives 0.
    EXPECT_EQ(proxy->read(3, bytes, true, false), 3);
    ASSERT_EQ(memory.portReads.size(), 1u);
    EXPECT_EQ(memory.portReads[0].index, 1);
    // The memory gets the caller's pointer itself, not a copy of the bytes.
    EXPECT_EQ(memory.portReads[0].data, bytes);
    EXPECT_TRUE(memory.portReads[0].systemExclusive);
    EXPECT_FALSE(memory.portReads[0].channelMessage);

    memory.portReadAnswer = E_FAIL;
    EXPECT_EQ(proxy->read(3, bytes, false, true), 0);
    EXPECT_EQ(proxy->read(-1, bytes, false, true), 0);
    EXPECT_EQ(proxy->read(2, nullptr, false, true), 0);
    // The refused read reached the memory and counts as the second. The negative length and the
    // null data were stopped before it.
    EXPECT_EQ(memory.portReads.size(), 2u);
}

} // namespace
