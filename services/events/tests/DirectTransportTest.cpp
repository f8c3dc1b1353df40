/*
 * Checks the transport that delivers an event by calling the target's handler inside the send.
 * Tests put recording ports on one manager, publish and connect them by name, send, and then
 * compare what the ports noted. The cases go from plain delivery, through held ports whose events
 * are stacked and replayed later, to withdrawal, disconnection and destroyed entities. A stacked
 * event names its two ends by id in its header, so two tests destroy one end before the replay and
 * expect the event to be refused.
 */
#include "EventTestSupport.h"

#include "services/events/DirectPortManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace EvtSrv_tollan;
using evt_test::RecordingPort;
using evt_test::TestManager;

namespace {

// Returns the header by value, so changing the result does not touch the holder's bytes.
_event_header_t headerOf(MemoryHolder const& h) { return _event_header_t::load(h.getHeaderPointer()); }

// One server published as "srv" and one client connected to it as "cli", both on the same manager.
// Members are destroyed in reverse order, so the client goes first and the manager outlives both
// ports. The entity getters use an unchecked cast and so rely on entity 0 of each port belonging
// to the direct transport.
struct Pair {
    TestManager m;
    RecordingPort server{m.get()};
    RecordingPort client{m.get()};
    Pair() {
        server.makePublic("srv");
        client.connect("srv", "cli");
    }
    DirectPort* serverEntity() { return static_cast<DirectPort*>(server.getPortEntity(0)); }
    DirectPort* clientEntity() { return static_cast<DirectPort*>(client.getPortEntity(0)); }
};

// The handler runs on the sender's thread, inside the send.
TEST(DirectTransport, HandlerRunsOnTheSendersThreadBeforeSendReturns) {
    Pair p;
    bool insideSend = false;
    p.server.onReceive = [&](UINT32) { insideSend = true; };
    MemoryHolder payload(8);
    Convertor::encode(payload, UINT32(123));
    std::thread::id sender;
    EventResult result = 0;
    std::thread t([&] {
        sender = std::this_thread::get_id();
        result = p.client.sendServerPort(5, &payload);
        // Checked on the sending thread straight after the call, so an event merely queued for
        // later delivery would fail here.
        EXPECT_TRUE(insideSend);
    });
    // The join comes before the checks below, which read result and sender without a lock.
    t.join();
    EXPECT_EQ(result, EvtResult_Done);
    ASSERT_EQ(p.server.received.size(), 1u);
    EXPECT_EQ(p.server.received[0].thread, sender);
    EXPECT_EQ(p.server.received[0].source, "cli");
    EXPECT_FALSE(p.server.received[0].withReply);
    // The target read the sender's payload in place, from its start.
    EXPECT_EQ(p.server.lastPayload, &payload);
    EXPECT_EQ(p.server.lastOffset, EventHeaderSize);
}

TEST(DirectTransport, SynchronousSendFillsTheSendersReply) {
    Pair p;
    p.server.handlerResult = EvtResult_Accepted;
    MemoryHolder payload(8), reply(8);
    Convertor::encode(payload, UINT32(1)); // cursor at the end: delivery rewinds it
    EXPECT_EQ(p.client.sendServerPort(7, &payload, &reply), EvtResult_Accepted);
    // The reply comes back with its cursor at the start of the payload, so the decode below needs
    // no rewind.
    EXPECT_EQ(reply.tell(), EventHeaderSize);
    UINT32 answer = 0;
    Convertor::decode(reply, answer);
    // The expected answer is the event number plus 1000: event 7 gives 1007, and event 8 in the
    // other direction gives 1008.
    EXPECT_EQ(answer, 1007u);
    p.client.handlerResult = EvtResult_Done;
    MemoryHolder reply2(8);
    EXPECT_EQ(p.server.sendClientPort(0u, 8u, nullptr, &reply2), EvtResult_Done);
    UINT32 back = 0;
    Convertor::decode(reply2, back);
    EXPECT_EQ(back, 1008u);
}

TEST(DirectTransport, HandlersMaySendFurtherEventsDeliveredBeforeTheOuterSendReturns) {
    TestManager m;
    RecordingPort a(m.get()), b(m.get()), c(m.get());
    b.makePublic("b");
    c.makePublic("c");
    a.connect("b", "a");
    b.connect("c", "b-cli");
    // The handler of b sends on as a client of c, so a send must be possible while another is
    // still in progress. Event 1 from a reaches c as event 2, and c is checked with no loop run in
    // between.
    b.onReceive = [&](UINT32 e) { b.sendServerPort(e + 1, nullptr); };
    EXPECT_EQ(a.sendServerPort(1, nullptr), EvtResult_Done);
    ASSERT_EQ(c.received.size(), 1u);
    EXPECT_EQ(c.received[0].event, 2u);
}

TEST(DirectTransport, IdsStartAtOneAndAreNeverReused) {
    TestManager m;
    DirectPortManager* dm = m.direct();
    EXPECT_EQ(dm->getPortEntityKind(), PortEntityKind_Direct);
    RecordingPort a(m.get()), b(m.get()), c(m.get());
    a.makePublic("a");
    b.makePublic("b");
    auto* ea = static_cast<DirectPort*>(a.getPortEntity(0));
    auto* eb = static_cast<DirectPort*>(b.getPortEntity(0));
    EXPECT_EQ(dm->getPortId(ea), 1);
    EXPECT_EQ(dm->getPortId(eb), 2);
    // Withdrawing b removes the record of id 2. The next entity takes the same name but gets id 3,
    // so an old id kept in a stacked header cannot come to mean a newer entity.
    b.makeLocal();
    c.makePublic("b");
    EXPECT_EQ(dm->getPortId(static_cast<DirectPort*>(c.getPortEntity(0))), 3);
    ASSERT_NE(dm->findPortInfo(1), nullptr);
    EXPECT_EQ(dm->findPortInfo(1)->name, "a");
    EXPECT_TRUE(dm->findPortInfo(1)->isPublic);
    EXPECT_EQ(dm->findPortInfo(2), nullptr);
    EXPECT_EQ(dm->getPortId(nullptr), 0);
    EXPECT_STREQ(dm->getPortName(nullptr), "");
    EXPECT_STREQ(dm->getPortName(ea), "a");
    // Each call uses up a number from the sequence that entity ids come from: after entities 1, 2
    // and 3 the two calls return 4 and 5.
    EXPECT_EQ(dm->getObjectId(), 4);
    EXPECT_EQ(dm->getObjectId(), 5);
}

TEST(DirectTransport, OnlyPublicEntitiesCanBeConnected) {
    Pair p;
    DirectPortManager* dm = p.m.direct();
    EXPECT_TRUE(dm->canConnectPort("srv"));
    EXPECT_FALSE(dm->canConnectPort("cli")); // a client entity is not public
    // A prefix of a public name is no match; the whole name has to be equal.
    EXPECT_FALSE(dm->canConnectPort("sr"));
    EXPECT_FALSE(dm->canConnectPort(nullptr));
    EXPECT_EQ(dm->findPublicPort("srv"), p.serverEntity());
    EXPECT_EQ(dm->makeLocalPort(p.serverEntity()), EvtResult_Done);
    EXPECT_FALSE(dm->canConnectPort("srv"));
    EXPECT_EQ(dm->makePublicPort(nullptr), EvtResult_NoPeer);
    EXPECT_EQ(dm->makeLocalPort(nullptr), EvtResult_NoPeer);
}

// Several public entities under one name: connections go to the first created.
TEST(DirectTransport, FirstPublicEntityOfANameTakesConnections) {
    TestManager m;
    RecordingPort first(m.get()), second(m.get()), client(m.get());
    first.makePublic("same");
    second.makePublic("same");
    client.connect("same", "c");
    EXPECT_EQ(first.getClientPortsSum(), 1u);
    EXPECT_EQ(second.getClientPortsSum(), 0u);
}

TEST(DirectTransport, EntityResultsForMissingPeers) {
    Pair p;
    DirectPortManager* dm = p.m.direct();
    RecordingPort lone(p.m.get());
    // Built by hand and connected to nothing, so the calls on it below take the paths for a
    // missing peer or an index out of range.
    DirectPort loose(dm, &lone, "loose");
    MemoryHolder payload(8);
    EXPECT_EQ(loose.connect("nobody", nullptr), EvtResult_NoPeer);
    EXPECT_STREQ(loose.getConnectedPortName(), "");
    EXPECT_EQ(loose.getConnectedPort(), nullptr);
    EXPECT_EQ(loose.disconnect(), EvtResult_NoPeer);
    EXPECT_EQ(loose.sendConnectedPort(1, &payload, nullptr, 0), EvtResult_NoPeer);
    EXPECT_EQ(loose.sendRegisteredPort(0, 1, &payload, nullptr, 0), EvtResult_OutOfRange);
    EXPECT_EQ(loose.sendDebugPort(1, &payload), EvtResult_NotHandled);
    EXPECT_EQ(loose.getDebugPortsSum(), 0u);
    EXPECT_EQ(loose.getPortEntityKind(), PortEntityKind_Direct);
    EXPECT_STREQ(loose.getRegisteredPortName(0), "");
    EXPECT_EQ(p.serverEntity()->unregisterPort("loose", &loose), EvtResult_NoPeer);
    EXPECT_EQ(loose.receiveMakeLocal("srv"), EvtResult_NoPeer);
    // A withdrawal notice counts only when it names the server this entity is connected to.
    // "other" is refused, and the client still has its one server afterwards.
    EXPECT_EQ(p.clientEntity()->receiveMakeLocal("other"), EvtResult_NoPeer);
    EXPECT_EQ(p.client.getServerPortsSum(), 1u);
    // The server has one client, at index 0, so index 1 is the first one out of range.
    EXPECT_EQ(p.serverEntity()->sendRegisteredPort(1, 1, &payload, nullptr, 0), EvtResult_OutOfRange);
    EXPECT_STREQ(p.serverEntity()->getRegisteredPortName(0), "cli");
    EXPECT_STREQ(p.clientEntity()->getConnectedPortName(), "srv");
}

// Client side of the event port: a name no entity publishes makes connect retry.
TEST(DirectTransport, ConnectToAnUnpublishedNameRetriesThenFails) {
    TestManager m;
    RecordingPort client(m.get());
    EXPECT_EQ(client.connect("ghost", "me"), EvtResult_NoServer);
    // The connect sleeps ten times before it gives up, so a change to the retry count has to be
    // matched here.
    EXPECT_EQ(m.sleeps, 10);
}

TEST(DirectTransport, AsynchronousEventToAHeldPortIsStackedWithBothIds) {
    Pair p;
    RecordingPort holder(p.m.get());
    holder.suspendOther();
    MemoryHolder payload(8);
    Convertor::encode(payload, UINT32(0xABCD));
    // Taken before the send, so that the comparison below can show that the ids, event and
    // behaviour went into the stacked copy's header and not into the sender's.
    UINT8 headerBefore[28];
    std::memcpy(headerBefore, payload.getHeaderPointer(), 28);
    EXPECT_EQ(p.client.sendServerPort(6, &payload, nullptr, EvtBehave_CanDelay), EvtResult_Done);
    EXPECT_TRUE(p.server.received.empty());
    ASSERT_EQ(p.m->getSuspendStackSize(), 1u);
    _event_header_t h = headerOf(*p.m->peekSuspendEvent(0));
    DirectPortManager* dm = p.m.direct();
    EXPECT_EQ(h.getTo(0), dm->getPortId(p.serverEntity()));
    EXPECT_EQ(h.getFrom(0), dm->getPortId(p.clientEntity()));
    EXPECT_EQ(h.getEvent(0), 6u);
    EXPECT_EQ(h.getBehavior(0), EvtBehave_CanDelay);
    // Nothing was written into the sender's storage.
    EXPECT_EQ(std::memcmp(headerBefore, payload.getHeaderPointer(), 28), 0);
    // The sender reuses its holder; the stacked copy keeps its bytes.
    payload.clear();
    // A different value is written before the replay. If the stacked event still shared the
    // sender's storage, the server would read 0x1111 instead of 0xABCD.
    Convertor::encode(payload, UINT32(0x1111));
    holder.resume();
    ASSERT_EQ(p.server.received.size(), 1u);
    EXPECT_EQ(p.server.received[0].event, 6u);
    EXPECT_EQ(p.server.received[0].source, "cli");
    EXPECT_FALSE(p.server.received[0].withReply);
    UINT32 v;
    std::memcpy(&v, p.server.received[0].payload.data(), 4);
    EXPECT_EQ(v, 0xABCDu);
}

// A send that asks for a reply cannot be put off, since its caller needs the answer on return; it
// gets Retry and nothing is stacked. Without a reply holder the event could be stacked, but the
// discard bit makes the send drop it.
TEST(DirectTransport, SynchronousEventToAHeldPortIs20AndNotStacked) {
    Pair p;
    RecordingPort holder(p.m.get());
    // Declared after holder and so destroyed before it, which ends the suspension while that port
    // still exists.
    EventPort::SuspendGuard g(holder);
    MemoryHolder payload(8), reply(8);
    EXPECT_EQ(p.clientEntity()->sendConnectedPort(1, &payload, &reply, 0), EvtResult_Retry);
    EXPECT_EQ(p.m->getSuspendStackSize(), 0u);
    EXPECT_EQ(p.clientEntity()->sendConnectedPort(1, &payload, nullptr, EvtBehave_DiscardSuspend),
              EvtResult_Discarded);
    EXPECT_EQ(p.m->getSuspendStackSize(), 0u);
}

// A broadcast to several held clients keeps each stacked copy's own target.
TEST(DirectTransport, BroadcastToHeldClientsReachesEveryClientOnce) {
    TestManager m;
    RecordingPort server(m.get()), c1(m.get()), c2(m.get()), c3(m.get());
    server.makePublic("srv");
    c1.connect("srv", "c1");
    c2.connect("srv", "c2");
    c3.connect("srv", "c3");
    server.suspendOther();
    MemoryHolder payload(8);
    Convertor::encode(payload, UINT32(42));
    EXPECT_EQ(server.sendClientPort(9, &payload, nullptr, EvtBehave_Void), EvtResult_Done);
    ASSERT_EQ(m->getSuspendStackSize(), 3u);
    // Each copy needs its own target id. With one header shared by the three copies they would all
    // name the same client, and the counts after resume would not be one each.
    EXPECT_NE(headerOf(*m->peekSuspendEvent(0)).to, headerOf(*m->peekSuspendEvent(1)).to);
    EXPECT_NE(headerOf(*m->peekSuspendEvent(1)).to, headerOf(*m->peekSuspendEvent(2)).to);
    server.resume();
    for (auto* c : {&c1, &c2, &c3}) {
        ASSERT_EQ(c->received.size(), 1u);
        EXPECT_EQ(c->received[0].event, 9u);
        EXPECT_EQ(c->received[0].source, "srv");
    }
}

TEST(DirectTransport, StackedEventWhoseTargetIsGoneGives15) {
    TestManager m;
    RecordingPort holder(m.get()), sender(m.get());
    auto target = std::make_unique<RecordingPort>(m.get());
    target->makePublic("t");
    sender.connect("t", "s");
    holder.suspendOther();
    sender.sendServerPort(3, nullptr);
    ASSERT_EQ(m->getSuspendStackSize(), 1u);
    // The copy lets the test execute the event by hand while the original stays on the stack for
    // resume to deal with.
    MemoryHolder copy(*m->peekSuspendEvent(0));
    // The header holds the target's id, not its address, so after this the lookup fails and the
    // event is refused without touching the destroyed entity.
    target.reset();
    EXPECT_EQ(m.direct()->execEvent(copy), EvtResult_NotHandled);
    holder.resume(); // dropped
    EXPECT_EQ(m->getSuspendStackSize(), 0u);
}

TEST(DirectTransport, StackedEventWhoseSourceIsGoneGives15) {
    TestManager m;
    RecordingPort holder(m.get()), target(m.get());
    target.makePublic("t");
    auto sender = std::make_unique<RecordingPort>(m.get());
    sender->connect("t", "s");
    holder.suspendOther();
    sender->sendServerPort(3, nullptr);
    MemoryHolder copy(*m->peekSuspendEvent(0));
    sender.reset();
    // The target is still alive here, but the source id must resolve as well, so the handler is
    // not run.
    EXPECT_EQ(m.direct()->execEvent(copy), EvtResult_NotHandled);
    holder.resume();
    EXPECT_TRUE(target.received.empty());
}

TEST(DirectTransport, ReplayDeliversTheHeadersEventAndBehaviour) {
    Pair p;
    MemoryHolder stacked(8);
    Convertor::encode(stacked, UINT32(5));
    _event_header_t h;
    // The header is filled in by hand the way a stacked event carries it. Both ids must belong to
    // live entities, or execEvent refuses the event before its behaviour matters.
    h.setTo(p.m.direct()->getPortId(p.serverEntity()));
    h.setFrom(p.m.direct()->getPortId(p.clientEntity()));
    h.setEvent(77);
    h.setBehavior(EvtBehave_BypassSuspend);
    h.store(stacked.getHeaderPointer());
    p.server.holdReceive(); // bypass reaches the handler all the same
    EXPECT_EQ(p.m.direct()->execEvent(stacked), EvtResult_Done);
    ASSERT_EQ(p.server.received.size(), 1u);
    EXPECT_EQ(p.server.received[0].event, 77u);
    EXPECT_EQ(p.server.received[0].source, "cli");
    h.setBehavior(EvtBehave_Void);
    // h is a separate copy, so the new behaviour takes effect only once it is stored back. With
    // the bypass bit gone, the same event to the same held port is stacked instead of delivered.
    h.store(stacked.getHeaderPointer());
    EXPECT_EQ(p.m.direct()->execEvent(stacked), EvtResult_Stacked); // still held
}

TEST(DirectTransport, WithdrawalTellsEveryClientOnce) {
    TestManager m;
    RecordingPort server(m.get()), c1(m.get()), c2(m.get()), other(m.get());
    server.makePublic("srv");
    other.makePublic("other");
    c1.connect("srv", "c1");
    c2.connect("srv", "c2");
    // c2 has a second server, which shows that withdrawing "srv" cuts that one link and leaves the
    // other in use.
    c2.connect("other", "c2");
    EXPECT_EQ(server.makeLocal(), EvtResult_Done);
    EXPECT_EQ(c1.makeLocals, std::vector<std::string>{"srv"});
    EXPECT_EQ(c2.makeLocals, std::vector<std::string>{"srv"});
    EXPECT_EQ(c1.getServerPortsSum(), 0u);
    EXPECT_EQ(c1.getPortEntitiesSum(), 0u);
    EXPECT_EQ(c1.sendServerPort(1, nullptr), EvtResult_NotHandled); // its only server is gone
    EXPECT_EQ(c2.getServerPortsSum(), 1u);
    EXPECT_EQ(c2.sendServerPort(1, nullptr), EvtResult_Done);
    EXPECT_EQ(server.getPortEntitiesSum(), 0u);
    // Five entities existed: two servers, one client entity of c1 and two of c2. The withdrawal
    // removes "srv" and the two clients connected to it, leaving "other" and c2's link to it.
    EXPECT_EQ(m.direct()->getPortInfosSum(), 2u);
}

// A client that reconnects from its make-local handler does not reach the server
// that is being withdrawn.
TEST(DirectTransport, ReconnectFromTheWithdrawalHandlerFindsNoServer) {
    TestManager m;
    RecordingPort server(m.get()), client(m.get());
    server.makePublic("srv");
    client.connect("srv", "c");
    EventResult again = 0;
    // Runs in the middle of makeLocal. NoServer shows that the name stops being connectable before
    // the clients are told; otherwise the client would link to an entity about to go.
    client.onMakeLocal = [&](std::string const& name) { again = client.connect(name.c_str(), "c"); };
    server.makeLocal();
    EXPECT_EQ(again, EvtResult_NoServer);
    EXPECT_EQ(client.makeLocals.size(), 1u);
    EXPECT_EQ(client.getPortEntitiesSum(), 0u);
}

// One port holds both the server entity and the client entity here, so the withdrawal removes
// entries from the same port it is working on. The port must end with none and be told once.
TEST(DirectTransport, PortConnectedToItselfWithdrawsCleanly) {
    TestManager m;
    RecordingPort self(m.get());
    self.makePublic("me");
    ASSERT_EQ(self.connect("me", "me-too"), EvtResult_Done);
    EXPECT_EQ(self.sendServerPort(4, nullptr), EvtResult_Done);
    EXPECT_EQ(self.received.size(), 1u);
    EXPECT_EQ(self.makeLocal(), EvtResult_Done);
    EXPECT_EQ(self.getPortEntitiesSum(), 0u);
    EXPECT_EQ(self.makeLocals, std::vector<std::string>{"me"});
}

// An entity that goes without withdrawing leaves no peer pointing at it.
TEST(DirectTransport, DestroyedServerEntityUnlinksItsClients) {
    Pair p;
    DirectPort* server = p.serverEntity();
    // The entity leaves the port's list before the manager destroys it, so the port is not left
    // with a pointer to a destroyed entity.
    p.server.removePortEntity(server);
    p.m->destroyServerPortEntity(&p.server, server);
    EXPECT_STREQ(p.clientEntity()->getConnectedPortName(), "");
    // The client entity itself remains but has lost its peer, so the send reports NotHandled
    // instead of reaching the destroyed server entity.
    EXPECT_EQ(p.client.sendServerPort(1, nullptr), EvtResult_NotHandled);
    EXPECT_TRUE(p.server.received.empty());
    EXPECT_FALSE(p.m.direct()->canConnectPort("srv"));
}

TEST(DirectTransport, DestroyedClientEntityLeavesItsServer) {
    Pair p;
    DirectPort* client = p.clientEntity();
    p.client.removePortEntity(client);
    p.m->destroyClientPortEntity(&p.client, client);
    EXPECT_EQ(p.server.getClientPortsSum(), 0u);
    // A broadcast with no clients left still counts as Done.
    EXPECT_EQ(p.server.sendClientPort(1, nullptr), EvtResult_Done);
    EXPECT_TRUE(p.server.disconnections.empty()); // not told
}

// Unlike the destruction above, an explicit disconnect calls the server's handler with the
// client's name. One record is left, the server's own.
TEST(DirectTransport, DisconnectTellsTheServer) {
    Pair p;
    EXPECT_EQ(p.client.disconnect("srv"), EvtResult_Done);
    EXPECT_EQ(p.server.disconnections, std::vector<std::string>{"cli"});
    EXPECT_EQ(p.server.getClientPortsSum(), 0u);
    EXPECT_EQ(p.m.direct()->getPortInfosSum(), 1u);
}

} // namespace
