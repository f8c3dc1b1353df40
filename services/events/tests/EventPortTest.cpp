/*
 * Drives event ports through publishing, connecting, suspension, sending, destruction and debug
 * reporting, and checks result codes, retry counts and what the peers received. A test builds its
 * TestManager first and its RecordingPorts on top of it, so the ports are destroyed before the
 * manager they were given. Ordinary traffic runs between ports of one manager, while
 * FlakyTransport and FlakyEntity serve where a peer has to refuse, with FlakyCounters shared
 * between test and entity. MonitorEntity is attached to a port by hand and records, in order, the
 * debug events the port sends it. Retry settings go into the environment before the manager and
 * ports are built.
 */
#include "EventTestSupport.h"

#include "services/events/PortEntity.h"
#include "services/events/PortEntityManager.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace EvtSrv_tollan;
using evt_test::EnvGuard;
using evt_test::LogCapture;
using evt_test::RecordingPort;
using evt_test::TestManager;

namespace {

// Expected bytes are built with Convertor, the same encoder the payloads under test use, so
// comparisons don't depend on its byte layout. The string is made with an explicit length because
// small words contain zero bytes, at which a C-string constructor would stop.
std::string payloadBytes(std::initializer_list<UINT32> words) {
    MemoryHolder h(64);
    for (UINT32 w : words) Convertor::encode(h, w);
    return std::string(reinterpret_cast<char const*>(h.getPointer()), h.getSize());
}

// ---- publishing -----------------------------------------------------------

TEST(EventPortPublish, EmptyNameGives14) {
    TestManager m;
    RecordingPort unnamed(m.get());
    EXPECT_EQ(unnamed.makePublic(""), EvtResult_EmptyName);
    EXPECT_EQ(unnamed.makePublic(nullptr), EvtResult_EmptyName); // getServerPortName is empty
    // A refused publish must leave no entity behind.
    EXPECT_EQ(unnamed.getPortEntitiesSum(), 0u);
    RecordingPort named(m.get(), "Port_Default");
    EXPECT_EQ(named.makePublic(nullptr), EvtResult_Done);
    EXPECT_STREQ(named.getPortName(), "Port_Default");
    EXPECT_TRUE(m.direct()->canConnectPort("Port_Default"));
}

TEST(EventPortPublish, OneServerEntityPerTransportAndWithdrawKeepsClients) {
    TestManager m;
    RecordingPort server(m.get()), both(m.get());
    ASSERT_EQ(server.makePublic("srv"), EvtResult_Done);
    ASSERT_EQ(both.makePublic("mid"), EvtResult_Done);
    // The port now holds two entities, the public "mid" and the client "mid-client", which is why
    // the sum is 2.
    ASSERT_EQ(both.connect("srv", "mid-client"), EvtResult_Done);
    EXPECT_EQ(both.getPortEntitiesSum(), 2u);
    // Withdrawing drops just the server entity, so the sum goes from 2 to 1 and the remaining one
    // is still the connection to "srv".
    EXPECT_EQ(both.makeLocal(), EvtResult_Done);
    EXPECT_EQ(both.getPortEntitiesSum(), 1u);
    EXPECT_EQ(both.getServerPortsSum(), 1u);
    EXPECT_FALSE(m.direct()->canConnectPort("mid"));
    // The surviving connection must still carry events, not merely be counted.
    EXPECT_EQ(both.sendServerPort(3, nullptr), EvtResult_Done);
    EXPECT_EQ(server.received.size(), 1u);
}

TEST(EventPortPublish, PortWithoutManagerPublishesNothing) {
    TestManager m;
    RecordingPort port(m.get());
    // After finish the port has no manager, although the manager itself lives on until the end of
    // the test.
    port.finish();
    EXPECT_EQ(port.getEventPortManager(), nullptr);
    EXPECT_EQ(port.makePublic("x"), EvtResult_NotHandled);
    EXPECT_EQ(port.connect("x"), EvtResult_NotHandled);
    EXPECT_EQ(port.sendServerPort(1, nullptr), EvtResult_NotHandled);
    // Unlike the send to servers, a send to clients succeeds when there is nobody to reach, with
    // or without a manager.
    EXPECT_EQ(port.sendClientPort(1, nullptr), EvtResult_Done);
}

// ---- connecting -----------------------------------------------------------

TEST(EventPortConnect, SecondConnectGives4AndCreatesNothing) {
    TestManager m;
    LogCapture log;
    RecordingPort server(m.get()), client(m.get());
    server.makePublic("srv");
    ASSERT_EQ(client.connect("srv", "c1"), EvtResult_Done);
    // A different client name makes no difference: what counts is that a connection to "srv"
    // already exists.
    EXPECT_EQ(client.connect("srv", "c2"), EvtResult_AlreadyConnected);
    EXPECT_EQ(client.getPortEntitiesSum(), 1u);
    EXPECT_EQ(server.getClientPortsSum(), 1u);
    // One entry for the server's entity and one for "c1"; a third would mean that the refused
    // connect had registered something.
    EXPECT_EQ(m.direct()->getPortInfosSum(), 2u);
    EXPECT_EQ(log.count("EventPort::connect:: already connected to [srv]."), 1);
    // The refusal comes at once and must not go through the retry loop.
    EXPECT_EQ(m.sleeps, 0);
}

TEST(EventPortConnect, ServerReplyIsReadFromTheStart) {
    TestManager m;
    RecordingPort server(m.get()), client(m.get()), other(m.get());
    server.connectReply = "hello";
    server.makePublic("srv");
    MemoryHolder reply(EventPayloadSizeDefault);
    ASSERT_EQ(client.connect("srv", "c1", &reply), EvtResult_Done);
    // The reply comes back positioned right behind the header, so the caller can decode it without
    // rewinding first.
    EXPECT_EQ(reply.tell(), EventHeaderSize);
    std::string text;
    ASSERT_TRUE(Convertor::decode(reply, text));
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(server.connections, std::vector<std::string>{"c1"});
    EXPECT_EQ(client.kinds, std::vector<_PortEntityKind>{PortEntityKind_Direct});
    // Without a reply holder a temporary one takes the reply.
    EXPECT_EQ(other.connect("srv", "c2"), EvtResult_Done);
}

// Each attempt that finds no transport is followed by a sleep; then 3.
TEST(EventPortConnect, UnreachableNameGivesNSleepsThen3) {
    // An unset variable gives 10 attempts and "3" gives 3. Text that is no number, zero and
    // negative values each end up as a single attempt, so connect tries at least once whatever the
    // setting.
    struct Row {
        std::optional<std::string> setting;
        int sleeps;
    } const rows[] = {{std::nullopt, 10}, {"3", 3}, {"abc", 1}, {"0", 1}, {"-4", 1}};
    for (auto const& r : rows) {
        SCOPED_TRACE(r.setting.value_or("unset"));
        EnvGuard env("EVTSRV_CONNECT_RETRY_TIMES", r.setting);
        EnvGuard sleep("EVTSRV_CONNECT_RETRY_SLEEP_TIME", "7");
        TestManager m;
        LogCapture log;
        RecordingPort client(m.get());
        // The client has no name of its own and passes none, hence the empty brackets in the
        // expected log text.
        EXPECT_EQ(client.connect("nowhere", nullptr), EvtResult_NoServer);
        EXPECT_EQ(m.sleeps, r.sleeps);
        // Reading the front element relies on at least one sleep having happened, which holds for
        // each row since the smallest expected count is 1.
        EXPECT_EQ(m.sleepTimes.front(), 7);
        EXPECT_EQ(client.getPortEntitiesSum(), 0u);
        EXPECT_EQ(log.count("EventPort::connect:: can't get a server from [] to [nowhere]."), 1);
    }
}

// A transport whose entities refuse to connect a given number of times, and
// refuse to disconnect a given number of times.
struct FlakyCounters {
    // Counted down on each connect call, below zero as well, so a test sets it afresh just before
    // the calls that are meant to fail.
    int connectFailures = 0;
    int disconnectFailures = 0;
    int connectCalls = 0;
    int disconnectCalls = 0;
    // Raised by the entity's destructor, which lets a test see that a port has let go of an entity
    // it can no longer look at.
    int destroyed = 0;
};

// Client entity whose failures are scripted from outside. The counters are held by reference
// because they are read after the entity is gone, so they must outlive it; the tests declare them
// before the manager and the ports.
class FlakyEntity : public PortEntity {
public:
    FlakyEntity(EventPort* port, char const* name, FlakyCounters& c) : PortEntity(port, name), c_(c) {}
    ~FlakyEntity() override { ++c_.destroyed; }
    EventResult connect(char const* server, MemoryHolder*) override {
        ++c_.connectCalls;
        // The old value is compared: with connectFailures at 2, the calls see 2, 1 and 0, so two
        // are refused and the third succeeds.
        if (c_.connectFailures-- > 0) return EvtResult_NoPeer;
        // Stored only on success, so an entity that was refused throughout reports an empty peer
        // name.
        server_ = server;
        return EvtResult_Done;
    }
    // Leaves server_ as it is, so the entity keeps reporting its peer's name after a failed
    // attempt and can be tried again.
    EventResult disconnect() override {
        ++c_.disconnectCalls;
        if (c_.disconnectFailures-- > 0) return EvtResult_SocketError;
        return EvtResult_Done;
    }
    char const* getConnectedPortName() override { return server_.c_str(); }
    EventResult makeLocal() override { return EvtResult_Done; }

private:
    FlakyCounters& c_;
    std::string server_;
};

// Transport that claims to reach every name. That gets connect past the search for a transport, so
// the failures seen by a test come from the entity's own connect.
class FlakyTransport : public PortEntityManager {
public:
    explicit FlakyTransport(FlakyCounters& c) : c_(c) {}
    // Each call yields a new entity owned by the caller, while the counters stay common to all of
    // them and therefore add up over several ports.
    std::unique_ptr<PortEntity> createPort(EventPort* port, char const* name) override {
        return std::make_unique<FlakyEntity>(port, name, c_);
    }
    bool canConnectPort(char const*) override { return true; }

private:
    FlakyCounters& c_;
};

// Covers the second kind of retry, where a transport is found but its entity refuses. The limit of
// 4 comes from the same setting that bounds the search for a transport.
TEST(EventPortConnect, EntityConnectRetriesContinueTheAttemptCount) {
    EnvGuard env("EVTSRV_CONNECT_RETRY_TIMES", "4");
    FlakyCounters c;
    TestManager m(nullptr, 0);
    m->addPortEntityManager(std::make_unique<FlakyTransport>(c));
    RecordingPort client(m.get());
    // Two refusals and one success make three calls, with a sleep after each refusal.
    c.connectFailures = 2;
    EXPECT_EQ(client.connect("far", "me"), EvtResult_Done);
    EXPECT_EQ(c.connectCalls, 3);
    EXPECT_EQ(m.sleeps, 2);
    EXPECT_EQ(client.getServerPortsSum(), 1u);

    RecordingPort loser(m.get());
    LogCapture log;
    // More refusals than attempts, so the limit of 4 decides. There are only 3 sleeps because the
    // last refusal is not followed by one, whereas a failed search for a transport sleeps after
    // its last attempt too.
    c.connectFailures = 100;
    c.connectCalls = 0;
    m.sleeps = 0;
    EXPECT_EQ(loser.connect("far", "me2"), EvtResult_NoPeer);
    EXPECT_EQ(c.connectCalls, 4);
    EXPECT_EQ(m.sleeps, 3);
    EXPECT_EQ(loser.getPortEntitiesSum(), 0u);
    // One destruction for four refused calls also shows that the same entity is retried, not a new
    // one per attempt. The first client's entity is still alive and so isn't counted.
    EXPECT_EQ(c.destroyed, 1); // a failed connect leaves no entity behind
    EXPECT_EQ(log.count("EventPort::connect:: can't connect to [far] - 8."), 1);
}

TEST(EventPortConnect, FailedDisconnectRetriesThenStillRemovesTheEntity) {
    // With "3" and one failure, the second call succeeds after one sleep. With nine failures,
    // three calls and two sleeps use up the limit and the last error is returned. "abc" allows a
    // single call and no sleep. Disconnecting thus follows the same setting as connecting.
    struct Row {
        char const* times;
        int failures;
        int calls, sleeps;
        EventResult result;
    } const rows[] = {{"3", 1, 2, 1, EvtResult_Done}, {"3", 9, 3, 2, EvtResult_SocketError},
                      {"abc", 9, 1, 0, EvtResult_SocketError}};
    for (auto const& r : rows) {
        EnvGuard env("EVTSRV_CONNECT_RETRY_TIMES", r.times);
        FlakyCounters c;
        TestManager m(nullptr, 0);
        m->addPortEntityManager(std::make_unique<FlakyTransport>(c));
        RecordingPort client(m.get());
        ASSERT_EQ(client.connect("far", "me"), EvtResult_Done);
        // Set after the connect has gone through, so the failures hit the disconnect under test.
        c.disconnectFailures = r.failures;
        m.sleeps = 0;
        EXPECT_EQ(client.disconnect("far"), r.result);
        EXPECT_EQ(c.disconnectCalls, r.calls);
        EXPECT_EQ(m.sleeps, r.sleeps);
        // The entity goes even when the result is an error; a peer that can't be reached any more
        // must not keep the port connected to it.
        EXPECT_EQ(client.getPortEntitiesSum(), 0u);
        EXPECT_EQ(c.destroyed, 1);
    }
}

TEST(EventPortConnect, DisconnectByNameOrAll) {
    TestManager m;
    RecordingPort a(m.get()), b(m.get()), client(m.get());
    a.makePublic("a");
    b.makePublic("b");
    client.connect("a", "x");
    client.connect("b", "y");
    // An unknown name counts as success and leaves the existing connections alone.
    EXPECT_EQ(client.disconnect("nobody"), EvtResult_Done);
    EXPECT_EQ(client.getServerPortsSum(), 2u);
    EXPECT_EQ(client.disconnect("b"), EvtResult_Done);
    EXPECT_EQ(b.disconnections, std::vector<std::string>{"y"});
    EXPECT_TRUE(a.disconnections.empty());
    // Reconnecting to "b" works because the entity was removed; otherwise this would be refused as
    // already connected.
    client.connect("b", "y");
    // A null name means every connection, here both "a" and "b".
    EXPECT_EQ(client.disconnect(nullptr), EvtResult_Done);
    EXPECT_EQ(client.getPortEntitiesSum(), 0u);
    EXPECT_EQ(a.getClientPortsSum() + b.getClientPortsSum(), 0u);
}

// ---- suspension -----------------------------------------------------------

TEST(EventPortReceive, HeldPortAnswersByBehaviourBits) {
    // Expected order of decisions for a held port: the discard bit first, then the bypass bit, and
    // without either of them a synchronous event is told to retry while an asynchronous one is
    // stacked.
    struct Row {
        UINT32 behavior;
        bool sync;
        EventResult result;
        bool handled;
    } const rows[] = {
        {EvtBehave_DiscardSuspend, false, EvtResult_Discarded, false},
        {EvtBehave_DiscardSuspend, true, EvtResult_Discarded, false},
        {EvtBehave_BypassSuspend, false, EvtResult_Done, true},
        {EvtBehave_BypassSuspend, true, EvtResult_Done, true},
        {EvtBehave_DiscardSuspend | EvtBehave_BypassSuspend, false, EvtResult_Discarded, false}, // discard wins
        {EvtBehave_Void, true, EvtResult_Retry, false},
        {EvtBehave_Void, false, EvtResult_Stacked, false},
        {EvtBehave_CanDelay, false, EvtResult_Stacked, false},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(testing::Message() << r.behavior << (r.sync ? " sync" : " async"));
        TestManager m;
        RecordingPort port(m.get());
        MemoryHolder payload(8), reply(8);
        // Shows that the behaviour bits have no effect on a port that isn't held. This first event
        // is also why the count below is 1 for an unhandled second event and 2 for a handled one.
        EXPECT_EQ(port.receive("src", 5, &payload, nullptr, r.behavior), EvtResult_Done); // not held
        port.holdReceive();
        ASSERT_TRUE(port.isHold());
        // The reply holder is what makes an event synchronous; passing null makes it asynchronous.
        EXPECT_EQ(port.receive("src", 6, &payload, r.sync ? &reply : nullptr, r.behavior), r.result);
        EXPECT_EQ(port.received.size(), r.handled ? 2u : 1u);
    }
}

TEST(EventPortReceive, SynchronousSendToHeldPortRetriesThenAnswers20WithOneError) {
    struct Row {
        std::optional<std::string> setting;
        int calls;
    } const rows[] = {{std::nullopt, 10}, {"4", 4}, {"abc", 1}, {"-1", 1}};
    for (auto const& r : rows) {
        SCOPED_TRACE(r.setting.value_or("unset"));
        EnvGuard env("EVTSRV_SEND_SYNC_RETRY_TIMES", r.setting);
        TestManager m;
        RecordingPort server(m.get()), client(m.get()), holder(m.get());
        server.makePublic("srv");
        client.connect("srv", "cli");
        // The sender opts out before the guard suspends the others, so the hold falls on the
        // server.
        client.disableSuspend();
        LogCapture log;
        EventPort::SuspendGuard hold(holder);
        MemoryHolder payload(8), reply(8);
        EXPECT_EQ(client.sendServerPort(5, &payload, &reply), EvtResult_Retry);
        // Each attempt arrives at the server's receive, yet none gets as far as the handler, which
        // is why received stays empty.
        EXPECT_EQ(server.receiveCalls, r.calls);
        EXPECT_TRUE(server.received.empty());
        EXPECT_EQ(m->getSuspendStackSize(), 0u); // a synchronous event is never stacked
        // The error is written once for the whole series, not once per attempt.
        EXPECT_EQ(log.count("can't send a synchronous event"), 1);
        EXPECT_EQ(log.count("EventPort::sendServerPort:: can't send a synchronous event to [srv]."), 1);
        // The same towards a held client.
        client.enableSuspend();
        server.disableSuspend();
        // The client was opted out when the guard took hold, so it takes a new suspension to hold
        // it now.
        holder.suspendOther();
        client.receiveCalls = 0;
        EXPECT_EQ(server.sendClientPort(0, 6, &payload, &reply), EvtResult_Retry);
        EXPECT_EQ(client.receiveCalls, r.calls);
        EXPECT_EQ(log.count("EventPort::sendClientPort:: can't send a synchronous event to [cli]."), 1);
        // Pairs with the explicit suspendOther above; the guard's own suspension is separate.
        holder.resume();
    }
}

// A port that opted out of suspension is skipped by suspendOther, so the matching resume must not
// lower its hold count either.
TEST(EventPortSuspend, ResumeOnANeverHeldPortKeepsItsCountAtZero) {
    TestManager m;
    RecordingPort a(m.get()), b(m.get());
    b.disableSuspend();
    a.suspendOther();
    EXPECT_FALSE(a.isHold());
    EXPECT_FALSE(b.isHold());
    a.resume();
    // One resume more than there were suspensions, which must be harmless as well.
    a.resume();
    EXPECT_FALSE(b.isHold());
    EXPECT_FALSE(m->isHold());
    EXPECT_TRUE(b.releaseReceive());
    EXPECT_FALSE(b.isHold());
    // The real check on the count. Had it dropped to -1 earlier, this hold would bring it only to
    // 0 and the port would not be held.
    b.holdReceive();
    EXPECT_TRUE(b.isHold());
}

// ---- sending and queries --------------------------------------------------

TEST(EventPortSend, EmptyCasesGiveTheirResults) {
    TestManager m;
    RecordingPort lonely(m.get()), publicOnly(m.get());
    publicOnly.makePublic("p");
    MemoryHolder payload(8);
    EXPECT_EQ(lonely.sendClientPort(1, &payload), EvtResult_Done);       // no clients
    EXPECT_EQ(lonely.sendServerPort(1, &payload), EvtResult_NotHandled); // no entity at all
    EXPECT_EQ(publicOnly.sendServerPort(1, &payload), EvtResult_NotHandled); // entities, none a client
    // The form with two numbers takes an index first. Index 0 is out of range here, because the
    // port's own public entity doesn't count as a server connection.
    EXPECT_EQ(publicOnly.sendServerPort(0u, 1u, &payload), EvtResult_OutOfRange);
    EXPECT_EQ(publicOnly.sendClientPort(0u, 1u, &payload), EvtResult_OutOfRange);
}

TEST(EventPortSend, BroadcastToClientsReportsTheLastFailure) {
    TestManager m;
    RecordingPort server(m.get()), c1(m.get()), c2(m.get()), c3(m.get());
    server.makePublic("srv");
    c1.connect("srv", "c1");
    c2.connect("srv", "c2");
    c3.connect("srv", "c3");
    // The failing client sits in the middle, so the test shows both that c3 is still served after
    // the failure and that c3's success doesn't hide it.
    c2.handlerResult = EvtResult_NoPeer;
    MemoryHolder payload(8);
    Convertor::encode(payload, UINT32(77));
    EXPECT_EQ(server.sendClientPort(4, &payload), EvtResult_NoPeer);
    for (auto* c : {&c1, &c2, &c3}) {
        ASSERT_EQ(c->received.size(), 1u);
        EXPECT_EQ(c->received[0].payload, payloadBytes({77}));
        // Clients see the server's public name as the source, not a name of their own.
        EXPECT_EQ(c->received[0].source, "srv");
    }
    c2.handlerResult = EvtResult_Done;
    EXPECT_EQ(server.sendClientPort(4, &payload), EvtResult_Done);
}

TEST(EventPortSend, BroadcastReportsAClientThatRefusedEveryRetry) {
    EnvGuard env("EVTSRV_SEND_SYNC_RETRY_TIMES", "2");
    TestManager m;
    RecordingPort server(m.get()), c1(m.get()), c2(m.get()), holder(m.get());
    server.makePublic("srv");
    c1.connect("srv", "c1");
    c2.connect("srv", "c2");
    // c1 opts out and handles the event while c2 is held, so the broadcast mixes one success with
    // one client that uses up both attempts.
    c1.disableSuspend();
    server.disableSuspend();
    EventPort::SuspendGuard hold(holder);
    MemoryHolder payload(8), reply(8);
    // The final Retry of c2 is reported like a handler's failure, even though c1 was served.
    EXPECT_EQ(server.sendClientPort(4, &payload, &reply), EvtResult_Retry);
    EXPECT_EQ(c1.received.size(), 1u);
    EXPECT_EQ(c2.receiveCalls, 2);
}

TEST(EventPortSend, ToEveryServerAnswersTheLastServersResult) {
    TestManager m;
    RecordingPort s1(m.get()), s2(m.get()), client(m.get());
    s1.makePublic("s1");
    s2.makePublic("s2");
    client.connect("s1", "c");
    client.connect("s2", "c");
    s1.handlerResult = EvtResult_NoPeer;
    // Differs from the broadcast to clients: the failure of s1 is lost because s2 answers last
    // with success.
    EXPECT_EQ(client.sendServerPort(3, nullptr), EvtResult_Done);
    s2.handlerResult = 22; // results of other layers pass through unchanged
    EXPECT_EQ(client.sendServerPort(3, nullptr), 22u);
    EXPECT_EQ(client.sendServerPort(0u, 3u, nullptr), EvtResult_NoPeer);
    // Two broadcasts plus the indexed send make 3 for s1; s2 took part in the broadcasts only,
    // hence 2.
    EXPECT_EQ(s1.received.size(), 3u);
    EXPECT_EQ(s2.received.size(), 2u);
}

TEST(EventPortQueries, NamesAndIndices) {
    TestManager m;
    RecordingPort server(m.get()), c1(m.get()), c2(m.get()), plain(m.get());
    server.makePublic("srv");
    c1.connect("srv", "c1");
    c2.connect("srv", "c2");
    EXPECT_EQ(server.getClientPortsSum(), 2u);
    EXPECT_STREQ(server.getClientPortName(0), "c1");
    EXPECT_STREQ(server.getClientPortName(1), "c2");
    // An index past the end yields an empty string, not a null pointer, so callers can use the
    // result directly.
    EXPECT_STREQ(server.getClientPortName(2), "");
    EXPECT_EQ(server.getClientPortIndex("c2"), 1);
    // EvtPortIndex_Max is the answer for "not found" and must be checked before the value is used
    // as an index.
    EXPECT_EQ(server.getClientPortIndex("nobody"), EvtPortIndex_Max);
    EXPECT_EQ(c1.getServerPortsSum(), 1u);
    EXPECT_STREQ(c1.getServerPortName(0u), "srv");
    EXPECT_STREQ(c1.getServerPortName(1u), "");
    EXPECT_EQ(c1.getServerPortIndex("srv"), 0);
    EXPECT_EQ(c1.getServerPortIndex("other"), EvtPortIndex_Max);
    EXPECT_NE(c1.getPortEntity(0), nullptr);
    EXPECT_EQ(c1.getPortEntity(1), nullptr);
    // The port was built without a name, so this one comes from its connection; "plain" has
    // neither and stays empty.
    EXPECT_STREQ(c1.getPortName(), "c1");
    EXPECT_STREQ(plain.getPortName(), "");
    EXPECT_EQ(plain.getPortEntitiesSum(), 0u);
    EXPECT_EQ(server.getConnectionLimitInSync(), 1u);
    EXPECT_EQ(server.getDisconnectionLimitInSync(), 2u);
}

// Within one entity the first match counts; a later entity's match replaces it.
TEST(EventPortQueries, ClientIndexOfTheLastEntityWins) {
    TestManager m;
    RecordingPort server(m.get()), c1(m.get()), c2(m.get()), c3(m.get());
    server.makePublic("one");
    server.makePublic("two");
    c1.connect("one", "dup");
    c3.connect("one", "dup");
    c2.connect("two", "dup");
    EXPECT_EQ(server.getClientPortsSum(), 3u);
    // Indices run on from one entity to the next: "one" holds 0 and 1, and "two" starts at 2. The
    // search keeps 0 within "one", then the match in "two" replaces it with 2.
    EXPECT_EQ(server.getClientPortIndex("dup"), 2);
    // Sending by that index must use the same numbering as the lookup, so the event lands at c2.
    server.sendClientPort(2u, 9u, nullptr);
    EXPECT_EQ(c2.received.size(), 1u);
    EXPECT_TRUE(c3.received.empty());
}

// ---- life -----------------------------------------------------------------

TEST(EventPortLife, DestroyingAPublicConnectedPortLeavesEverything) {
    TestManager m;
    RecordingPort server(m.get()), watcher(m.get());
    server.makePublic("srv");
    // Held by pointer so that it can be destroyed in the middle of the test while its peers live
    // on.
    auto middle = std::make_unique<RecordingPort>(m.get());
    middle->makePublic("mid");
    middle->connect("srv", "mid-as-client");
    watcher.connect("mid", "w");
    ASSERT_EQ(m->getServerOrClientPort("mid-as-client"), middle.get());
    middle.reset();
    // The peer it was connected to is told of a disconnection, under the name the port used as a
    // client.
    EXPECT_EQ(server.disconnections, std::vector<std::string>{"mid-as-client"});
    EXPECT_EQ(server.getClientPortsSum(), 0u);
    // Its own client is told instead that "mid" went local, and loses its entity for that
    // connection.
    EXPECT_EQ(watcher.makeLocals, std::vector<std::string>{"mid"});
    EXPECT_EQ(watcher.getPortEntitiesSum(), 0u);
    // The manager must forget the name, or the lookup would hand out a pointer to a destroyed
    // port.
    EXPECT_EQ(m->getServerOrClientPort("mid-as-client"), nullptr);
    EXPECT_FALSE(m.direct()->canConnectPort("mid"));
    EXPECT_EQ(m.direct()->getPortInfosSum(), 1u); // only the server's entity is left
}

// A missing payload is a private view of emptyMem; a handler that writes into it
// detaches its view and leaves emptyMem as it was.
TEST(EventPortLife, NullPayloadNeverWritesThroughEmptyMem) {
    EXPECT_EQ(EventPort::emptyMem.getCapacity(), 1024u);
    TestManager m;
    RecordingPort server(m.get()), client(m.get());
    server.makePublic("srv");
    client.connect("srv", "c");
    server.onReceive = [&](UINT32) {
        for (UINT32 i = 0; i < 300; ++i) Convertor::encode(*server.lastPayload, UINT32(0xDEADBEEF));
    };
    server.onReceive = nullptr;
    // Remembers where the shared buffer lies, to show later that it was neither replaced nor
    // written to.
    UINT8 const* storage = EventPort::emptyMem.getHeaderPointer();
    EXPECT_EQ(client.sendServerPort(1, nullptr), EvtResult_Done);
    ASSERT_EQ(server.received.size(), 1u);
    EXPECT_EQ(server.received[0].payload, "");
    // Write from inside the handler this time.
    server.handlerResult = EvtResult_Done;
    // Writing has to happen inside receiveMain, on the very view the port passes in for a null
    // payload.
    struct Writer : RecordingPort {
        using RecordingPort::RecordingPort;
        EventResult receiveMain(char const*, UINT32, MemoryHolder* payload, MemoryHolder*) override {
            // 300 words of 4 bytes are 1200 bytes, more than the capacity of 1024, so both plain
            // writes and growth of the buffer are exercised.
            for (UINT32 i = 0; i < 300; ++i) Convertor::encode(*payload, UINT32(0xDEADBEEF));
            return EvtResult_Done;
        }
    } writer(m.get());
    writer.makePublic("writer");
    client.connect("writer", "c");
    EXPECT_EQ(client.sendServerPort(1u, 2u, nullptr), EvtResult_Done);
    // The second round shows that a handler that has already written once doesn't affect the next
    // null payload.
    EXPECT_EQ(client.sendServerPort(1u, 2u, nullptr), EvtResult_Done);
    EXPECT_EQ(EventPort::emptyMem.getSize(), 0u);
    EXPECT_EQ(EventPort::emptyMem.getHeaderPointer(), storage);
    // A count of 1 means the views given to the handlers have been released.
    EXPECT_EQ(EventPort::emptyMem.getShareCount(), 1u);
    // Looks at the raw bytes from the header on, since a stray write could leave the size
    // untouched. The assertion ends the test at the first wrong byte and prints its index.
    for (UINT32 i = 0; i < 1024; ++i) ASSERT_EQ(storage[i], i == 0 ? 2 : 0) << i;
}

// ---- debug monitors -------------------------------------------------------

struct DebugRecord {
    UINT32 event;
    std::string payload;
};

// Debug peer that belongs to no port and lives on the test's stack. It is attached by raw pointer,
// so the test has to detach it before it goes out of scope.
class MonitorEntity : public PortEntity {
public:
    MonitorEntity() : PortEntity(nullptr, "monitor") {}
    UINT32 getDebugPortsSum() override { return 1; }
    EventResult makeLocal() override { return EvtResult_Done; }
    EventResult sendDebugPort(UINT32 event, MemoryHolder* payload) override {
        // Copies the bytes during the call, so the records don't depend on the holder afterwards.
        // The payload is used without a null check, so the port has to pass a holder even for
        // events without data.
        records.push_back({event, std::string(reinterpret_cast<char const*>(payload->getPointer()), payload->getSize())});
        return EvtResult_Done;
    }
    std::vector<UINT32> events() const {
        std::vector<UINT32> e;
        for (auto const& r : records) e.push_back(r.event);
        return e;
    }
    std::vector<DebugRecord> records;
};

// Form used when a peer is announced: the length is strlen + 1, so the terminating zero is part of
// the name, giving 2 for "c".
std::string nameWithZero(char const* s, UINT32 kind) {
    MemoryHolder h(64);
    Convertor::encode(h, s, UINT32(std::strlen(s) + 1));
    Convertor::encode(h, kind);
    return std::string(reinterpret_cast<char const*>(h.getPointer()), h.getSize());
}

// Form used in reports about a single event: the terminator is left out, giving 1 for "c", and the
// word that follows is zero.
std::string reportName(char const* s) {
    MemoryHolder h(64);
    Convertor::encode(h, s, UINT32(std::strlen(s)));
    Convertor::encode(h, UINT32(0));
    return std::string(reinterpret_cast<char const*>(h.getPointer()), h.getSize());
}

TEST(EventPortDebug, MonitorGetsPeersAndEventReports) {
    TestManager m;
    RecordingPort port(m.get()), client(m.get()), server(m.get());
    server.makePublic("srv");
    port.makePublic("p");
    port.connect("srv", "p-cli");
    client.connect("p", "c");
    MonitorEntity monitor;
    port.addPortEntity(&monitor);
    // Attaching the entity is not enough; the port counts a monitor only once
    // receiveDebugConnection is called.
    EXPECT_EQ(port.getDebugPortsCount(), 0u);
    EXPECT_EQ(port.receive("x", 1, nullptr, nullptr, 0), EvtResult_Done);
    EXPECT_TRUE(monitor.records.empty()); // nothing while no monitor is counted

    port.receiveDebugConnection();
    EXPECT_EQ(port.getDebugPortsCount(), 1u);
    // A new monitor is first told the present state: 0 and 10 for the client "c", 2 and 10 for the
    // server "srv", then 61, the event that releaseReceive also produces further down.
    ASSERT_EQ(monitor.events(), (std::vector<UINT32>{0, 10, 2, 10, 61}));
    EXPECT_EQ(monitor.records[1].payload, nameWithZero("c", 1));
    EXPECT_EQ(monitor.records[3].payload, nameWithZero("srv", 1));
    EXPECT_EQ(monitor.records[0].payload, "");

    monitor.records.clear();
    MemoryHolder payload(8), reply(8);
    Convertor::encode(payload, UINT32(5));
    EXPECT_EQ(client.sendServerPort(7, &payload, nullptr, EvtBehave_CanDelay), EvtResult_Done);
    // Reports for one received event: 50 with the payload, 10 with the sender's name, 11 with the
    // event number and behaviour, then 51 and 12. The order is part of what is checked.
    ASSERT_EQ(monitor.events(), (std::vector<UINT32>{50, 10, 11, 51, 12}));
    EXPECT_EQ(monitor.records[0].payload, payloadBytes({5}));
    EXPECT_EQ(monitor.records[1].payload, reportName("c"));
    // 7 is the event number sent and 4 stems from the EvtBehave_CanDelay passed along with it.
    EXPECT_EQ(monitor.records[2].payload, payloadBytes({7, 4}));
    EXPECT_EQ(monitor.records[4].payload, payloadBytes({1}));

    monitor.records.clear();
    EXPECT_EQ(client.sendServerPort(8, &payload, &reply), EvtResult_Done);
    // Passing a reply holder adds 13, placed between 51 and the closing 12.
    ASSERT_EQ(monitor.events(), (std::vector<UINT32>{50, 10, 11, 51, 13, 12}));
    EXPECT_EQ(monitor.records[4].payload, payloadBytes({1008}));

    monitor.records.clear();
    port.sendServerPort(0u, 3u, &payload);
    // Sending to a server uses 40 and 41 where receiving has 50 and 51; 10, 11 and 12 are common
    // to both.
    ASSERT_EQ(monitor.events(), (std::vector<UINT32>{40, 10, 11, 41, 12}));
    EXPECT_EQ(monitor.records[1].payload, reportName("srv"));

    monitor.records.clear();
    port.sendClientPort(3, &payload);
    ASSERT_EQ(monitor.events(), (std::vector<UINT32>{30, 10, 11, 31, 12}));
    // A broadcast to clients has no single target, so the name in the report is empty.
    EXPECT_EQ(monitor.records[1].payload, reportName(""));

    monitor.records.clear();
    port.holdReceive();
    port.releaseReceive();
    EXPECT_EQ(monitor.events(), (std::vector<UINT32>{60, 61}));

    monitor.records.clear();
    RecordingPort late(m.get());
    late.connect("p", "late");
    late.disconnect("p");
    // Peers that come and go while a monitor is counted are reported as they do: 0 for the connect
    // and 1 for the disconnect, each followed by 10 with the name.
    ASSERT_EQ(monitor.events(), (std::vector<UINT32>{0, 10, 1, 10}));
    EXPECT_EQ(monitor.records[1].payload, nameWithZero("late", 1));
    EXPECT_EQ(monitor.records[3].payload, nameWithZero("late", 1)); // still registered while told

    // The monitor is still attached after this, but with the count back at 0 the hold below is not
    // reported to it.
    port.receiveDebugDisconnection();
    EXPECT_EQ(port.getDebugPortsCount(), 0u);
    monitor.records.clear();
    port.holdReceive();
    EXPECT_TRUE(monitor.records.empty());
    // Locals are destroyed in reverse order, so the monitor goes before the port; without this
    // call the port would be left with a dangling pointer.
    port.removePortEntity(&monitor);
}

} // namespace
