// The notification sink: a MIDI set-up change renews every proxy's ports on
// the user-interface thread; other notifications go to the parameter memory.
#include "host/shell/CompIMPNotificationSink.h"

#include "FakeMidiHost.h"
#include "framework/appserver/tests/AppServerTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tollan_test;
using NS_ShellMidi_tollan::kInput;
using NS_ShellMidi_tollan::kOutput;

namespace {

// Keeps the parameter of each notification it receives and answers 0x55, which differs from the
// sink's own 0 and 1. A test can therefore tell that the memory's answer was passed through.
class NotifyingMemory : public FakeMemory {
public:
    int MAPI_MPNotify(const tagMPMSG& message) override {
        notified.push_back(message.parameter);
        return 0x55;
    }
    std::vector<UINT32> notified;
};

// Lets a unique_ptr give back the sink's first reference through Release() instead of deleting the
// object directly.
struct SinkRelease {
    void operator()(CompIMPNotificationSink* sink) const { sink->Release(); }
};
using SinkPtr = std::unique_ptr<CompIMPNotificationSink, SinkRelease>;

tagMPMSG message(const CFUUIDBytes& id, UINT32 parameter = 0) {
    tagMPMSG msg{};
    msg.messageId = id;
    msg.parameter = parameter;
    return msg;
}

class NotificationSinkTest : public ::testing::Test {
protected:
    // A port entry holds a handle, an identity and a name. The handle may change, while the
    // identity is what proxies choose a port by.
    void SetUp() override {
        owner.memory = &memory;
        owner.host = &host.object;
        host.ports[kInput] = {{3, portId(1), u"Port A"}, {4, portId(2), u"Port B"}};
        host.ports[kOutput] = {{5, portId(3), u"Out A"}};
    }

    // Two proxies on input 1 and 2, both writing to output 3.
    void addProxies() {
        for (int i = 0; i < 2; ++i) {
            proxies[i] = makeProxy(owner, &host.output, i);
            const QUuid ports[2] = {portId(1 + i), portId(3)};
            proxies[i]->setPorts(ports, i);
            owner.proxies.push_back(proxies[i].get());
        }
        // Setting the ports has already connected them. Those calls are cleared, so later checks
        // see just what a refresh did.
        host.connectCalls.clear();
    }

    // The host renumbers input 1 and drops input 2.
    void changeHostPorts() {
        // Input 1 keeps its identity while its handle goes from 3 to 13; input 2 is gone.
        host.ports[kInput] = {{13, portId(1), u"Port A"}};
        host.portListCalls = 0;
    }

    // Two proxies asking for two lists each make 4 calls. The first proxy takes over handle 13
    // without a new connection. The second loses its input, which gives handle 0, a null identity
    // and the single disconnection.
    void expectRefreshed() {
        EXPECT_EQ(host.portListCalls, 4);
        EXPECT_EQ(proxies[0]->portHandle(kInput), 13u);
        EXPECT_EQ(proxies[0]->portHandle(kOutput), 5u);
        EXPECT_EQ(proxies[1]->portHandle(kInput), 0u);
        EXPECT_TRUE(proxies[1]->currentPort(kInput).isNull());
        ASSERT_EQ(host.connectCalls.size(), 1u);
        EXPECT_EQ(host.connectCalls[0].operation, kMPPortDisconnect);
        EXPECT_EQ(host.connectCalls[0].port, portId(2));
    }

    ServerUse server;
    FakeMidiHost host;
    NotifyingMemory memory;
    FakeOwner owner;
    // Declared last and so destroyed first, while the owner, memory, host and server they were
    // made with still exist.
    ProxyPtr proxies[2];
};

TEST_F(NotificationSinkTest, SetupChangeOnTheInterfaceThreadRefreshesAtOnce) {
    addProxies();
    SinkPtr sink(new CompIMPNotificationSink(nullptr, &owner));
    changeHostPorts();
    // On the interface thread the answer is 0 and the refresh is complete when the call returns,
    // so no events need to run.
    EXPECT_EQ(sink->MPNotify(message(kMPMidiSetupMessageBytes)), 0);
    expectRefreshed();
    EXPECT_TRUE(memory.notified.empty());
}

TEST_F(NotificationSinkTest, SetupChangeFromAWorkerAnswersOneAndRefreshesLater) {
    addProxies();
    SinkPtr sink(new CompIMPNotificationSink(nullptr, &owner));
    changeHostPorts();
    HRESULT answer = 0;
    std::thread worker([&] { answer = sink->MPNotify(message(kMPMidiSetupMessageBytes)); });
    // Joining without handling events works because the sink does not wait for the refresh; it
    // answers 1 and leaves the work to this thread.
    worker.join();
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(host.portListCalls, 0);
    // Still the old handle, although the host has already dropped the port.
    EXPECT_EQ(proxies[1]->portHandle(kInput), 4u);
    ASSERT_TRUE(processEventsUntil([&] { return host.portListCalls == 4; }));
    expectRefreshed();
}

// A chosen port that goes (the instrument switched off) and comes back under
// its identity (switched on again) is connected again by the refresh alone, as
// choosing it again in Setup would.
TEST_F(NotificationSinkTest, AChosenPortThatComesBackIsConnectedAgainByTheRefresh) {
    addProxies();
    SinkPtr sink(new CompIMPNotificationSink(nullptr, &owner));
    changeHostPorts();
    ASSERT_EQ(sink->MPNotify(message(kMPMidiSetupMessageBytes)), 0);
    ASSERT_EQ(proxies[1]->portHandle(kInput), 0u);
    host.connectCalls.clear();

    host.ports[kInput] = {{13, portId(1), u"Port A"}, {21, portId(2), u"Port B"}};
    EXPECT_EQ(sink->MPNotify(message(kMPMidiSetupMessageBytes)), 0);
    // The proxy remembers the identity it was given even after its current port became null. It
    // finds that identity again under the new handle 21.
    EXPECT_EQ(proxies[1]->portHandle(kInput), 21u);
    EXPECT_EQ(proxies[1]->currentPort(kInput), portId(2));
    ASSERT_EQ(host.connectCalls.size(), 1u);
    EXPECT_EQ(host.connectCalls[0].operation, kMPPortConnect);
    EXPECT_EQ(host.connectCalls[0].port, portId(2));
    // The proxy that kept its port is not connected twice.
    EXPECT_EQ(proxies[0]->portHandle(kInput), 13u);
}

TEST_F(NotificationSinkTest, SinkGoneBeforeTheDeferredRefreshIsLeftAlone) {
    addProxies();
    SinkPtr sink(new CompIMPNotificationSink(nullptr, &owner));
    std::thread worker([&] { EXPECT_EQ(sink->MPNotify(message(kMPMidiSetupMessageBytes)), 1); });
    worker.join();
    // The refresh is already posted when the sink goes. Running the events afterwards must neither
    // use the dead sink nor ask for lists.
    sink.reset();
    drainEvents();
    EXPECT_EQ(host.portListCalls, 4); // only the proxies' own construction
}

// Without a first proxy the answer is 1 even on the interface thread. Each of the two attempts
// looks up one proxy and stops, and a missing owner gives the same answer.
TEST_F(NotificationSinkTest, NoProxyLeavesNothingToRefresh) {
    SinkPtr sink(new CompIMPNotificationSink(nullptr, &owner));
    EXPECT_EQ(sink->MPNotify(message(kMPMidiSetupMessageBytes)), 1);
    EXPECT_EQ(sink->refreshPorts(), 1);
    EXPECT_EQ(owner.proxyLookups, 2);
    SinkPtr ownerless(new CompIMPNotificationSink(nullptr, nullptr));
    EXPECT_EQ(ownerless->refreshPorts(), 1);
}

TEST_F(NotificationSinkTest, OtherMessagesGoToTheMemory) {
    const CFUUIDBytes other = NS_HostIds_tollan::uuidBytes("9DD48DE6-9F3F-4E80-BCB5-4482A5B5240B");
    SinkPtr sink(new CompIMPNotificationSink(nullptr, &owner));
    EXPECT_EQ(sink->MPNotify(message(other, 77)), 0x55);
    ASSERT_EQ(memory.notified.size(), 1u);
    EXPECT_EQ(memory.notified[0], 77u);
    // With no memory to pass the message to, the sink answers 1 itself and nothing more is
    // recorded.
    owner.memory = nullptr;
    EXPECT_EQ(sink->MPNotify(message(other, 78)), 1);
    EXPECT_EQ(memory.notified.size(), 1u);
}

TEST(NotificationSinkMessage, SetupIdentifierIsComparedAsSixteenBytes) {
    EXPECT_TRUE(NS_ShellNotify_tollan::isMidiSetupMessage(message(kMPMidiSetupMessageBytes)));
    for (int i = 0; i < 16; ++i) {
        CFUUIDBytes bytes = kMPMidiSetupMessageBytes;
        // Flips one bit in one byte of a fresh copy, so a comparison that skipped any of the
        // sixteen bytes would be found out.
        reinterpret_cast<UINT8*>(&bytes)[i] ^= 0x01;
        EXPECT_FALSE(NS_ShellNotify_tollan::isMidiSetupMessage(message(bytes))) << "byte " << i;
    }
}

TEST(NotificationSinkComponent, AnswersItsInterface) {
    auto* sink = new CompIMPNotificationSink(nullptr, nullptr);
    void* out = nullptr;
    EXPECT_EQ(sink->QueryInterface(kIMPNotificationSinkBytes, &out), S_OK);
    EXPECT_EQ(out, static_cast<IMPNotificationSink*>(sink));
    EXPECT_EQ(sink->QueryInterface(kIUnknownBytes, &out), S_OK);
    EXPECT_EQ(sink->QueryInterface(kIMPEventFilterBytes, &out), E_NOINTERFACE);
    // One reference from creation and two from the successful queries make 3; the refused query
    // added none. The releases therefore count down 2, 1, 0.
    EXPECT_EQ(sink->Release(), 2u);
    EXPECT_EQ(sink->Release(), 1u);
    EXPECT_EQ(sink->Release(), 0u);
}

} // namespace
