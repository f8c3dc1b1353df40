// Thread transport: event port managers of one process, each on its own thread.
#include "services/events/FifoPortManager.h"
#include "services/events/SocketPortManager.h"
#include "services/events/ThreadPortManager.h"
#include "services/testsupport/InProcessManager.h"

#include "ThreadTestHarness.h"

#include <unistd.h>

using namespace TransportTest;

namespace {

// makeManager starts from an empty transport table and then adds one transport per factory, so the
// thread transport sits at index 0. The tests that work without a ManagerThread rely on that when
// they ask for getPortEntityManager(0).
std::unique_ptr<EventPortManager> threadManager() { return makeManager({&createThreadPortManager}); }

// Goes through call because received is filled on the manager's own thread; the size is read
// there, between receive passes. The key must already have a port: port() looks it up with at(),
// which throws for an unknown key.
UINT32 receivedCount(ManagerThread& t, char const* key) {
    return t.call([key](ManagerThread& m) { return static_cast<UINT32>(m.port(key).received.size()); });
}

// The lambda returns the vector by value, so the test gets a copy it can index at leisure while
// the port goes on recording.
std::vector<Received> receivedOf(ManagerThread& t, char const* key) {
    return t.call([key](ManagerThread& m) { return m.port(key).received; });
}

// Member order matters. The two guards come first, so both managers are built under these settings
// and, as members are destroyed in reverse, both threads have ended before the guards go.
struct Pair {
    EnvGuard retries{"EVTSRV_CONNECT_RETRY_TIMES", "1"};
    EnvGuard pause{"EVTSRV_CONNECT_RETRY_SLEEP_TIME", "1"};
    ManagerThread server{threadManager};
    ManagerThread client{threadManager};

    // The server must be public before the client connects, hence the order. The port keys stay
    // "srv" and "cli" whatever names are passed; only the names the transport sees change. A
    // failed ASSERT returns from this helper only, and the calling test goes on.
    void connect(char const* serverName = "thread-srv", char const* clientName = "cli") {
        ASSERT_EQ(1u, server.call([serverName](ManagerThread& m) { return m.addPort("srv").makePublic(serverName); }));
        ASSERT_EQ(1u, client.call([=](ManagerThread& m) { return m.addPort("cli").connect(serverName, clientName); }));
    }
};

} // namespace

TEST(ThreadPort, ConnectCarriesTheServersReplyAndRegistersTheClient) {
    Pair p;
    ASSERT_EQ(1u, p.server.call([](ManagerThread& m) { return m.addPort("srv").makePublic("thread-srv"); }));
    // The word expected back is the one RecordingPort::receiveConnection encodes into the reply,
    // so finding it here shows that the handler ran on the server's thread and its reply travelled
    // back with the result of connect.
    auto answer = connectWithReply(p.client, "cli", "thread-srv", "cli");
    EXPECT_EQ(1u, answer.first);
    EXPECT_EQ(std::vector<UINT32>{0xC0FFEE}, answer.second);
    auto names = p.server.call([](ManagerThread& m) { return m.port("srv").connections; });
    EXPECT_EQ(std::vector<std::string>{"cli"}, names);
    EXPECT_EQ(std::string("thread-srv"),
              p.client.call([](ManagerThread& m) { return std::string(m.port("cli").getServerPortName(0u)); }));
    EXPECT_EQ(PortEntityKind_Thread, p.client.call([](ManagerThread& m) {
        return m.port("cli").getPortEntity(0)->getPortEntityKind();
    }));
}

TEST(ThreadPort, AsynchronousEventsKeepTheirOrderAndSynchronousOnesAreAnswered) {
    Pair p;
    p.connect();
    EventResult sent = p.client.call([](ManagerThread& m) {
        EventResult r = EvtResult_Done;
        // The loop runs inside one call, so the burst leaves without a receive pass of the client
        // in between. It ends at the first failure, which then is the value returned. Event 199
        // carries {199, 0xABCD00C7}; two related words show a mixed-up payload as well as a wrong
        // order.
        for (UINT32 i = 0; i < 200 && r == EvtResult_Done; ++i) {
            MemoryHolder w = words({i, 0xABCD0000u + i});
            r = m.port("cli").sendServerPort(7, &w);
        }
        return r;
    });
    ASSERT_EQ(1u, sent);
    // A send without a reply holder returns before the handler has run, so the count has to be
    // awaited before the records are copied and indexed.
    ASSERT_TRUE(waitFor([&] { return receivedCount(p.server, "srv") == 200; }));
    auto got = receivedOf(p.server, "srv");
    for (UINT32 i = 0; i < 200; ++i) {
        ASSERT_EQ((std::vector<UINT32>{i, 0xABCD0000u + i}), got[i].words) << "event " << i;
        EXPECT_EQ("cli", got[i].source);
        EXPECT_FALSE(got[i].sync);
    }

    // RecordingPort answers with the event number plus 1000 and then each word doubled: 9 gives
    // 1009, 21 gives 42 and 4 gives 8.
    auto answer = askServer(p.client, "cli", 9, {21, 4});
    EXPECT_EQ(1u, answer.first);
    EXPECT_EQ((std::vector<UINT32>{1009, 42, 8}), answer.second);

    // And back from the server to its client.
    EXPECT_EQ(1u, p.server.call([](ManagerThread& m) {
        MemoryHolder w = words({77});
        return m.port("srv").sendClientPort(5, &w);
    }));
    ASSERT_TRUE(waitFor([&] { return receivedCount(p.client, "cli") == 1; }));
    auto back = receivedOf(p.client, "cli");
    EXPECT_EQ("thread-srv", back[0].source);
    EXPECT_EQ(std::vector<UINT32>{77}, back[0].words);
}

TEST(ThreadPort, HandlerResultOfASynchronousEventReachesTheSender) {
    Pair p;
    p.connect();
    p.server.call([](ManagerThread& m) {
        // Set on the server's thread, where receiveMain reads it. The hook runs after the event is
        // recorded, and its return value takes the place of EvtResult_Done.
        m.port("srv").onReceive = [](Received const&) -> EventResult { return 42; };
        return 0;
    });
    EventResult r = p.client.call([](ManagerThread& m) {
        // Passing a reply holder makes the send wait for the handler, which is how the hook's 42
        // can become the result of sendServerPort. The port also encodes 1001 into the reply,
        // which this test leaves unread.
        MemoryHolder reply(EventPayloadSizeDefault);
        return m.port("cli").sendServerPort(1, nullptr, &reply);
    });
    EXPECT_EQ(42u, r);
}

TEST(ThreadPort, DelayedEventsWaitForTheNextWakeUp) {
    Pair p;
    p.connect();
    ManagerThread other(threadManager);
    ASSERT_EQ(1u, other.call([](ManagerThread& m) { return m.addPort("o").connect("thread-srv", "other"); }));
    // The pointer is fetched on the server's thread but then used from the test thread, so that
    // looking at the queue length does not itself post work that wakes the server's loop. It is
    // valid only while p.server lives.
    ThreadPortManager* target = p.server.call([](ManagerThread& m) { return m.transport<ThreadPortManager>(); });
    SINT32 const targetId = target->getManagerId();

    ASSERT_EQ(1u, p.client.call([](ManagerThread& m) {
        EventResult r = EvtResult_Done;
        for (UINT32 i = 0; i < 3; ++i) {
            MemoryHolder w = words({i});
            EventResult one = m.port("cli").sendServerPort(7, &w, nullptr, EvtBehave_CanDelay);
            // Unlike a loop that stops at the first failure, this one sends all three events and
            // keeps the last failing result, so the counts checked below are for three attempts.
            if (one != EvtResult_Done) r = one;
        }
        return r;
    }));
    // Queued without a wake-up: a receive pass of the server runs nothing.
    EXPECT_EQ(3u, target->getQueuedEventsSum());
    // The same three events are counted on both sides: the target's queue already holds them,
    // while the sender's transport remembers, per target manager id, how many still lack a
    // wake-up. The flush brings this second number back to 0.
    EXPECT_EQ(3, p.client.call([targetId](ManagerThread& m) {
        return m.transport<ThreadPortManager>()->getDelayedCount(targetId);
    }));
    p.server.call([](ManagerThread& m) {
        // An explicit pass on the server's thread. Without it, a count of zero could just mean
        // that the server had not looked yet.
        m.manager().receiveEvent(0);
        return 0;
    });
    EXPECT_EQ(0u, receivedCount(p.server, "srv"));

    // The sender's flush wakes the target.
    p.client.call([](ManagerThread& m) {
        m.manager().flushSendEvent(0);
        return 0;
    });
    ASSERT_TRUE(waitFor([&] { return receivedCount(p.server, "srv") == 3; }));
    EXPECT_EQ(0, p.client.call([targetId](ManagerThread& m) {
        return m.transport<ThreadPortManager>()->getDelayedCount(targetId);
    }));

    // Two more delayed ones run at the next wake-up, here an undelayed event of another sender.
    p.client.call([](ManagerThread& m) {
        for (UINT32 i = 3; i < 5; ++i) {
            MemoryHolder w = words({i});
            m.port("cli").sendServerPort(7, &w, nullptr, EvtBehave_CanDelay);
        }
        return 0;
    });
    EXPECT_EQ(1u, other.call([](ManagerThread& m) {
        MemoryHolder w = words({100});
        return m.port("o").sendServerPort(8, &w);
    }));
    // Six are the three flushed events, the two delayed ones and the one from the other manager.
    // The client did not flush after its last two, so their arrival depends on the wake-up sent by
    // the other.
    ASSERT_TRUE(waitFor([&] { return receivedCount(p.server, "srv") == 6; }));
    auto got = receivedOf(p.server, "srv");
    std::vector<UINT32> order;
    for (auto const& r : got) order.push_back(r.words.at(0));
    // Events run in the order they were queued, whoever sent them and whether or not they were
    // delayed: 3 and 4 entered the queue before 100 and so run before it.
    EXPECT_EQ((std::vector<UINT32>{0, 1, 2, 3, 4, 100}), order);
    EXPECT_EQ("other", got[5].source);
}

TEST(ThreadPort, UndelayedSendCarriesTheDelayedOnesBeforeIt) {
    Pair p;
    p.connect();
    p.client.call([](ManagerThread& m) {
        for (UINT32 i = 0; i < 3; ++i) {
            MemoryHolder w = words({i});
            m.port("cli").sendServerPort(7, &w, nullptr, EvtBehave_CanDelay);
        }
        MemoryHolder last = words({3});
        // Leaving out EvtBehave_CanDelay is what wakes the server; flushSendEvent is not called
        // here. If this send overtook the queued ones, word 3 would turn up before 0, 1 and 2.
        m.port("cli").sendServerPort(7, &last);
        return 0;
    });
    ASSERT_TRUE(waitFor([&] { return receivedCount(p.server, "srv") == 4; }));
    auto got = receivedOf(p.server, "srv");
    for (UINT32 i = 0; i < 4; ++i) EXPECT_EQ(i, got[i].words.at(0));
}

TEST(ThreadPort, DuplicatePublicNameGives6AndTheNewerEntityServes) {
    Pair p;
    EXPECT_EQ(1u, p.server.call([](ManagerThread& m) { return m.addPort("old").makePublic("dup"); }));
    // The result 6 is not a plain refusal: the name moves to the newer port even so, and the
    // connect that follows reaches "new".
    EXPECT_EQ(6u, p.server.call([](ManagerThread& m) { return m.addPort("new").makePublic("dup"); }));
    ASSERT_EQ(1u, p.client.call([](ManagerThread& m) { return m.addPort("cli").connect("dup", "cli"); }));
    EXPECT_EQ(1u, p.client.call([](ManagerThread& m) {
        MemoryHolder w = words({5});
        return m.port("cli").sendServerPort(3, &w);
    }));
    ASSERT_TRUE(waitFor([&] { return receivedCount(p.server, "new") == 1; }));
    // Checked only after "new" has its event; any earlier, zero would prove nothing about where
    // the event went.
    EXPECT_EQ(0u, receivedCount(p.server, "old"));
    EXPECT_TRUE(p.server.call([](ManagerThread& m) { return m.port("old").connections.empty(); }));
    // The replaced entity is no longer public here.
    EXPECT_EQ(7u, p.server.call([](ManagerThread& m) { return m.port("old").makeLocal(); }));
}

TEST(ThreadPort, ConnectToAnUnknownNameFindsNoTransport) {
    Pair p;
    EXPECT_EQ(3u, p.client.call([](ManagerThread& m) { return m.addPort("cli").connect("nobody", "cli"); }));
    // A failed connect must leave nothing attached to the port, so the entity count is checked
    // along with the result.
    EXPECT_EQ(0u, p.client.call([](ManagerThread& m) { return m.port("cli").getPortEntitiesSum(); }));
}

TEST(ThreadPort, ConnectWhileTheServerWaitsIsRefusedWith20AndADisconnectIsDeferred) {
    // Set before the managers are built, so that the server's synchronous wait lasts through the
    // connect and the disconnect attempted while the blocker is frozen.
    EnvGuard timeout("EVTSRV_SYNC_TIME_OUT_TIME", "60000");
    Pair p; // p.server waits, p.client is refused
    ManagerThread blocker(threadManager);
    ManagerThread early(threadManager);
    ASSERT_EQ(1u, blocker.call([](ManagerThread& m) { return m.addPort("w").makePublic("blocked"); }));
    // This has to be fetched before the freeze. Afterwards a call to the blocker would queue
    // behind the frozen work and abort once its limit ran out.
    ThreadPortManager* blockerTransport =
        blocker.call([](ManagerThread& m) { return m.transport<ThreadPortManager>(); });
    ASSERT_EQ(1u, p.server.call([](ManagerThread& m) {
        auto& s = m.addPort("srv");
        EventResult r = s.makePublic("busy");
        // One port plays both parts: it serves "busy" and is a client of "blocked". Its own
        // synchronous send can therefore hold up the very port the others are talking to.
        return r == EvtResult_Done ? s.connect("blocked", "waiter") : r;
    }));
    ASSERT_EQ(1u, early.call([](ManagerThread& m) { return m.addPort("e").connect("busy", "early"); }));

    // Freeze the blocker, then have the server wait for the blocker's answer.
    Freeze frozen(blocker);
    ASSERT_TRUE(waitFor([&] { return frozen.isFrozen(); }));
    // Minus one marks a send that has not returned yet. Atomic, because the server's thread stores
    // the result while the test thread polls for it.
    std::atomic<SINT64> syncResult{-1};
    // Posted rather than called: call would hold the test thread until the send returned, and that
    // send cannot be answered before the test thread releases the blocker.
    p.server.post([&p, &syncResult] {
        MemoryHolder w = words({1});
        MemoryHolder reply(EventPayloadSizeDefault);
        syncResult = p.server.port("srv").sendServerPort(4, &w, &reply);
    });
    // The request sits in the frozen blocker's queue: the server is inside its wait.
    bool waiting = waitFor([&] { return blockerTransport->getQueuedEventsSum() >= 1; });
    EventResult refused = EvtResult_Done, left = EvtResult_Done;
    // The two attempts mean something only while the server is known to be waiting. Their results
    // are stored and judged after release, so that the blocker is let go on either path before an
    // ASSERT can end the test.
    if (waiting) {
        refused = p.client.call([](ManagerThread& m) { return m.addPort("cli").connect("busy", "late"); });
        left = early.call([](ManagerThread& m) { return m.port("e").disconnect("busy"); });
    }
    frozen.release();
    ASSERT_TRUE(waiting);
    // RecordingPort's defaults apply here, a connectionLimit of 1 and a disconnectionLimit of 2.
    // With the server inside one synchronous send, the connect comes back with 20, while the
    // disconnect is accepted with 1 and handled later.
    EXPECT_EQ(20u, refused);
    EXPECT_EQ(0u, p.client.call([](ManagerThread& m) { return m.port("cli").getPortEntitiesSum(); }));
    EXPECT_EQ(1u, left);

    ASSERT_TRUE(waitFor([&] { return syncResult.load() != -1; }));
    EXPECT_EQ(1, syncResult.load());
    // The deferred disconnect runs after the wait.
    ASSERT_TRUE(waitFor([&] {
        return p.server.call([](ManagerThread& m) { return m.port("srv").disconnections.size(); }) == 1;
    }));
    auto server = p.server.call([](ManagerThread& m) {
        return std::make_pair(m.port("srv").connections, m.port("srv").getClientPortsSum());
    });
    // The connections list is a log that does not shrink, so "early" stays in it after leaving,
    // while the number of clients held is 0. "late" is missing because its refused connect never
    // reached receiveConnection.
    EXPECT_EQ(std::vector<std::string>{"early"}, server.first);
    EXPECT_EQ(0u, server.second);
}

TEST(ThreadPort, MakeLocalNotifiesEveryClientAndEndsTheirConnection) {
    Pair p;
    p.connect();
    ManagerThread second(threadManager);
    ASSERT_EQ(1u, second.call([](ManagerThread& m) { return m.addPort("c2").connect("thread-srv", "c2"); }));
    // Both clients must be registered before makeLocal, since the notice is expected at each of
    // them.
    ASSERT_TRUE(waitFor([&] {
        return p.server.call([](ManagerThread& m) { return m.port("srv").getClientPortsSum(); }) == 2;
    }));
    EXPECT_EQ(1u, p.server.call([](ManagerThread& m) { return m.port("srv").makeLocal(); }));
    for (auto* t : {&p.client, &second}) {
        char const* key = t == &p.client ? "cli" : "c2";
        ASSERT_TRUE(waitFor([&] {
            return t->call([key](ManagerThread& m) { return m.port(key).makeLocals.size(); }) == 1;
        }));
        // RecordingPort logs the notice before the base class handles it, but both happen within
        // one receive on that thread. A later call runs between passes and so sees the connection
        // already gone; a send then ends with 15.
        EXPECT_EQ(0u, t->call([key](ManagerThread& m) { return m.port(key).getPortEntitiesSum(); }));
        EXPECT_EQ(15u, t->call([key](ManagerThread& m) { return m.port(key).sendServerPort(1, nullptr); }));
    }
    EXPECT_FALSE(p.client.call([](ManagerThread& m) {
        return m.transport<ThreadPortManager>()->canConnectPort("thread-srv");
    }));
}

TEST(ThreadPort, DisconnectUnregistersAtTheServer) {
    Pair p;
    p.connect();
    EXPECT_EQ(1u, p.client.call([](ManagerThread& m) { return m.port("cli").disconnect("thread-srv"); }));
    // The disconnect returns 1 without a promise that the server has handled it yet, so the
    // server's log is polled before its client count is read.
    ASSERT_TRUE(waitFor([&] {
        return p.server.call([](ManagerThread& m) { return m.port("srv").disconnections.size(); }) == 1;
    }));
    EXPECT_EQ(0u, p.server.call([](ManagerThread& m) { return m.port("srv").getClientPortsSum(); }));
}

TEST(ThreadPort, SendToAManagerThatIsGoneIsRefused) {
    // This manager lives on the test thread with no ManagerThread around it. No loop takes events
    // from its queue, so what is sent stays there until the test reads it.
    auto owner = threadManager();
    auto* t = dynamic_cast<ThreadPortManager*>(owner->getPortEntityManager(0));
    ASSERT_NE(nullptr, t);
    MemoryHolder w = words({1});
    EXPECT_EQ(15u, t->sendEvent(1, 2, 0x7FFFFFF0, EventType_Async, 1, &w, nullptr, EvtBehave_Void));
    // A refused event must not end up in the sender's own queue either.
    EXPECT_EQ(0u, t->getQueuedEventsSum());
}

// Taking the last queued event also takes its wake-ups, so the next select waits
// instead of waking for events already taken.
TEST(ThreadPort, TakingTheLastEventLeavesNoWakeUpBehind) {
    auto owner = threadManager();
    auto* t = dynamic_cast<ThreadPortManager*>(owner->getPortEntityManager(0));
    ASSERT_NE(nullptr, t);
    // Does by hand what a waiting manager does: preSelect adds the transport's descriptor to the
    // set, select runs with a zero time-out so that it only polls, and postSelect tells whether
    // that descriptor fired. A failing select counts as not readable.
    auto readable = [&] {
        fd_set set;
        FD_ZERO(&set);
        int const fd = t->preSelect(set);
        timeval zero{0, 0};
        if (select(fd + 1, &set, nullptr, nullptr, &zero) < 0) return false;
        return t->postSelect(set) != PortEntityManager::Fd_Void;
    };
    EXPECT_FALSE(readable());
    EXPECT_FALSE(t->canReadMultipleEvent());
    for (UINT32 i = 0; i < 2; ++i) {
        MemoryHolder w = words({10 + i});
        ASSERT_EQ(1u, t->sendEvent(1, 2, t->getManagerId(), EventType_Async, 5, &w, nullptr, EvtBehave_Void));
    }
    EXPECT_TRUE(readable());
    EXPECT_TRUE(t->canReadMultipleEvent());

    MemoryHolder holder(EventPayloadSizeDefault);
    ASSERT_EQ(1u, t->readEvent(0, holder));
    UINT32 v = 0;
    Convertor::decode(holder, v);
    EXPECT_EQ(10u, v);
    // One still queued: its wake-up stays.
    EXPECT_TRUE(readable());
    EXPECT_TRUE(t->canReadMultipleEvent());

    // The holder is used again without being reset. Decoding yields 11, the second event's first
    // word, so readEvent replaces both the content and the read position.
    ASSERT_EQ(1u, t->readEvent(0, holder));
    Convertor::decode(holder, v);
    EXPECT_EQ(11u, v);
    EXPECT_FALSE(readable());
    EXPECT_FALSE(t->canReadMultipleEvent());
    // Reading an empty queue returns 15 at once instead of waiting for an event.
    EXPECT_EQ(15u, t->readEvent(0, holder));
}

TEST(ThreadPort, ManagersJoinAndLeaveTheProcessList) {
    // Compared with a starting count instead of fixed numbers, so the test holds even if other
    // managers exist in the process. The inner scope destroys both managers before the last check.
    UINT32 const before = ThreadPortManager::getPortManagersSum();
    {
        auto a = threadManager();
        auto b = threadManager();
        EXPECT_EQ(before + 2, ThreadPortManager::getPortManagersSum());
    }
    EXPECT_EQ(before, ThreadPortManager::getPortManagersSum());
}

TEST(ThreadPort, EventForAnEntityTheManagerDoesNotServeIsNotHandled) {
    auto owner = threadManager();
    auto* t = dynamic_cast<ThreadPortManager*>(owner->getPortEntityManager(0));
    MemoryHolder h(EventPayloadSizeDefault);
    // The event is built by hand and given straight to execEvent, past the queue. Only the type
    // and the target are set, because the lookup of the target is what has to fail.
    _event_header_t header;
    header.setType(EventType_Async);
    header.setTo(0x7FFFFFF1);
    header.store(h.getHeaderPointer());
    EXPECT_EQ(15u, t->execEvent(h));
}

TEST(ThreadPort, AllFourTransportsTogetherPickTheNearestOne) {
    // A writable array, since mkdtemp replaces the X characters in place; the resulting name then
    // serves as the FIFO folder.
    char templ[] = "/tmp/evtsrv-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(templ));
    EnvGuard folder("EVTSRV_FIFO_DIR", templ);
    EnvGuard retries("EVTSRV_CONNECT_RETRY_TIMES", "1");
    // Derives the port from the process id so that test processes running side by side are likely
    // to differ. The result lies between 20000 and 49999: process 1000 gives 53000 % 30000 =
    // 23000, hence 43000.
    EnvGuard base("EVTSRV_SOCKET_PORT", std::to_string(20000 + (getpid() * 53) % 30000).c_str());
    auto all = [] {
        // Added nearest first: direct, thread, FIFO, socket. The kinds expected below are the
        // nearest transport that can reach the server from each place.
        return makeManager({&tollan_test::createDirectTransport, &createThreadPortManager, &createFifoPortManager, &createSocketPortManager});
    };
    {
        ManagerThread server(all);
        ManagerThread client(all);
        ASSERT_EQ(1u, server.call([](ManagerThread& m) { return m.addPort("srv").makePublic("everywhere"); }));
        // makePublic opens the name on each of the four transports, giving the port one entity
        // apiece.
        EXPECT_EQ(4u, server.call([](ManagerThread& m) { return m.port("srv").getPortEntitiesSum(); }));
        // Another manager of this process: the thread transport.
        EXPECT_EQ(PortEntityKind_Thread, client.call([](ManagerThread& m) {
            EventResult r = m.addPort("cli").connect("everywhere", "cli");
            // The entity is looked at only after a successful connect. A failed one yields
            // PortEntityKind_None, so the expectation fails by value instead of reaching for an
            // entity that is not there.
            return r == EvtResult_Done ? m.port("cli").getPortEntity(0)->getPortEntityKind() : PortEntityKind_None;
        }));
        // The same manager: the direct transport.
        EXPECT_EQ(PortEntityKind_Direct, server.call([](ManagerThread& m) {
            EventResult r = m.addPort("near").connect("everywhere", "near");
            return r == EvtResult_Done ? m.port("near").getPortEntity(0)->getPortEntityKind() : PortEntityKind_None;
        }));
        EXPECT_EQ(1u, client.call([](ManagerThread& m) {
            MemoryHolder w = words({9});
            MemoryHolder reply(EventPayloadSizeDefault);
            return m.port("cli").sendServerPort(2, &w, &reply);
        }));
    }
    EXPECT_EQ(0, rmdir(templ)); // empty: every link and file went with its owner
}

TEST(ThreadPort, SynchronousSendToAServerThatDoesNotAnswerEndsWith12) {
    EnvGuard retries("EVTSRV_CONNECT_RETRY_TIMES", "1");
    ManagerThread server(threadManager);
    // Held by pointer so that the client can be built inside the scope of the short time-out and
    // outlive it. The server, built earlier, is not under that setting. ManagerThread's
    // constructor returns only once its manager exists, so the guard covers the whole
    // construction.
    std::unique_ptr<ManagerThread> client;
    {
        // Run out while the server is frozen, and long enough for its answer to
        // the second request on a loaded machine.
        EnvGuard quick("EVTSRV_SYNC_TIME_OUT_TIME", "3000");
        client = std::make_unique<ManagerThread>(threadManager);
    }
    ASSERT_EQ(1u, server.call([](ManagerThread& m) { return m.addPort("srv").makePublic("slow"); }));
    ASSERT_EQ(1u, client->call([](ManagerThread& m) { return m.addPort("cli").connect("slow", "impatient"); }));
    Freeze frozen(server);
    ASSERT_TRUE(waitFor([&] { return frozen.isFrozen(); }));
    EventResult r = client->call([](ManagerThread& m) {
        MemoryHolder reply(EventPayloadSizeDefault);
        return m.port("cli").sendServerPort(1, nullptr, &reply);
    });
    frozen.release();
    EXPECT_EQ(12u, r);
    // The request still runs later; its late answer finds no waiter and is dropped.
    ASSERT_TRUE(waitFor([&] { return receivedCount(server, "srv") == 1; }));
    // The same connection must still work after a time-out, and the late answer to the first
    // request must not be mistaken for the answer to this one.
    EXPECT_EQ(1u, client->call([](ManagerThread& m) {
        MemoryHolder reply(EventPayloadSizeDefault);
        return m.port("cli").sendServerPort(1, nullptr, &reply);
    }));
    // Answers go back to the waiting send and do not pass through receiveMain, so the client's
    // port has recorded nothing, not even the late one.
    EXPECT_TRUE(client->call([](ManagerThread& m) { return m.port("cli").received.empty(); }));
}

TEST(ThreadPort, SynchronousEventFromAPortThatIsNoPeerIsIgnored) {
    EnvGuard retries("EVTSRV_CONNECT_RETRY_TIMES", "1");
    ManagerThread server(threadManager);
    std::unique_ptr<ManagerThread> client;
    {
        EnvGuard quick("EVTSRV_SYNC_TIME_OUT_TIME", "30");
        client = std::make_unique<ManagerThread>(threadManager);
    }
    ASSERT_EQ(1u, server.call([](ManagerThread& m) { return m.addPort("srv").makePublic("picky"); }));
    // Fetches the entity id and the manager id that together address the server's port, so that
    // the client can send through the transport directly, without a connection.
    auto target = server.call([](ManagerThread& m) {
        auto* entity = dynamic_cast<ThreadPort*>(m.port("srv").getPortEntity(0));
        return std::make_pair(entity->getId(), m.transport<ThreadPortManager>()->getManagerId());
    });
    EventResult r = client->call([target](ManagerThread& m) {
        MemoryHolder w = words({1});
        MemoryHolder reply(EventPayloadSizeDefault);
        // A source id that neither connected to the server nor registered with it.
        return m.transport<ThreadPortManager>()->sendEvent(0x7FFFFF00, target.first, target.second, EventType_Sync, 3,
                                                           &w, &reply, EvtBehave_Void);
    });
    EXPECT_EQ(12u, r);
    // To the sender, an ignored event looks just like a slow server: both end with 12. The empty
    // queue shows that the server did take the event, and only then does a count of zero mean it
    // was ignored.
    EXPECT_TRUE(waitFor([&] { return server.call([](ManagerThread& m) {
        return m.transport<ThreadPortManager>()->getQueuedEventsSum() == 0;
    }); }));
    EXPECT_EQ(0u, receivedCount(server, "srv"));
}

// Queued copies reuse the storage of events already taken: each must still look
// like a fresh copy (storage exactly its content, unshared), and storage another
// holder still shares is never reused.
TEST(ThreadPort, QueuedCopiesLookFreshAndNeverReuseSharedStorage) {
    auto owner = threadManager();
    auto* t = dynamic_cast<ThreadPortManager*>(owner->getPortEntityManager(0));
    ASSERT_NE(nullptr, t);
    // Sizes repeat, so later events get storage earlier ones let go of.
    std::vector<std::vector<UINT32>> const payloads = {
        {1, 2}, {3, 4}, {5, 6, 7, 8, 9}, {}, {10, 11}, {12, 13, 14, 15, 16}, {}, {17, 18}, {19, 20}};
    MemoryHolder holder(EventPayloadSizeDefault);
    std::optional<MemoryHolder> kept;
    for (UINT32 i = 0; i < payloads.size(); ++i) {
        MemoryHolder w(EventPayloadSizeDefault);
        for (UINT32 v : payloads[i]) Convertor::encode(w, v);
        // Covers both ways of sending nothing: index 3 is empty and odd, so it passes a null
        // payload, while index 6 is empty and even, so it passes a holder with no content.
        MemoryHolder* payload = payloads[i].empty() && i % 2 ? nullptr : &w;
        ASSERT_EQ(1u, t->sendEvent(3, 4, t->getManagerId(), EventType_Async, 100 + i, payload, nullptr,
                                   EvtBehave_Void));
        // The sender's holder is not written.
        EXPECT_EQ(payloads[i].size() * 4, w.getSize());
        EXPECT_EQ(MemoryEndianDefault, w.getEndian());

        ASSERT_EQ(1u, t->readEvent(0, holder)) << "event " << i;
        UINT32 const size = static_cast<UINT32>(payloads[i].size() * 4);
        EXPECT_EQ(size, holder.getSize()) << "event " << i;
        // Reused storage must not show its former size. Event 3 has no content but follows one of
        // 20 bytes, and still has to report a capacity of just EventHeaderSize.
        EXPECT_EQ(size + EventHeaderSize, holder.getCapacity()) << "event " << i;
        EXPECT_EQ(size + EventHeaderSize, holder.getExpandSize()) << "event " << i;
        EXPECT_EQ(1u, holder.getShareCount()) << "event " << i;
        _event_header_t const h = _event_header_t::load(holder.getHeaderPointer());
        EXPECT_EQ(0u, h.getEndian());
        EXPECT_EQ(EventType_Async, h.getType(0));
        EXPECT_EQ(100 + i, h.getEvent(0));
        EXPECT_EQ(3, h.getFrom(0));
        EXPECT_EQ(4, h.getTo(0));
        EXPECT_EQ(size, h.getSize(0));
        EXPECT_EQ(payloads[i], readWords(holder)) << "event " << i;
        // Keep a share of the second event: its storage must stay as it is.
        if (i == 1) kept.emplace(holder);
    }
    ASSERT_TRUE(kept.has_value());
    // The share was taken after readWords had read the holder to its end, so the read position has
    // to go back before the words can be read again.
    kept->rewind();
    EXPECT_EQ((std::vector<UINT32>{3, 4}), readWords(*kept));
    EXPECT_EQ(_event_header_t::load(kept->getHeaderPointer()).getEvent(0), 101u);
}

namespace {

// Answers event n with n words n, n+1, ...; records how each reply holder looked
// when it came in. Event 3 writes past the default storage, event 4 keeps a share
// of its reply.
class ReplyProbePort : public EventPort {
public:
    using EventPort::EventPort;
    // Taken on entry to the handler, because the encoding that follows changes these values; the
    // test thread compares them once the events are over.
    struct Seen {
        UINT32 size, capacity, expand, shares;
        bool headerClear;
    };
    EventResult receiveMain(char const*, UINT32 event, MemoryHolder*, MemoryHolder* reply) override {
        if (!reply) return EvtResult_Done;
        bool clear = reply->getEndian() == MemoryEndianDefault;
        // Starts at byte 1: the endian is compared with its default separately, and the remaining
        // header bytes must be zero.
        for (UINT32 i = 1; i < EventHeaderSize; ++i) clear = clear && reply->getHeaderPointer()[i] == 0;
        seen.push_back({reply->getSize(), reply->getCapacity(), reply->getExpandSize(), reply->getShareCount(), clear});
        UINT32 const count = event == 3 ? 400 : event;
        for (UINT32 i = 0; i < count; ++i) Convertor::encode(*reply, event + i);
        if (event == 4) kept.emplace(*reply);
        return EvtResult_Done;
    }
    std::vector<Seen> seen;
    std::optional<MemoryHolder> kept;
};

} // namespace

// The reply holder a synchronous handler gets is as a fresh one every time, even
// after a handler grew or kept the one before.
TEST(ThreadPort, EverySynchronousHandlerGetsAFreshReplyHolder) {
    Pair p;
    std::unique_ptr<ReplyProbePort> probe;
    ASSERT_EQ(1u, p.server.call([&](ManagerThread& m) {
        // Built on the server's thread but owned by the test, outside the ManagerThread's own map
        // of ports. The thread will not clear it when it ends, which is why Drop has to.
        probe = std::make_unique<ReplyProbePort>(&m.manager());
        return probe->makePublic("probe-srv");
    }));
    // Declared last, so its destructor runs first on any exit after this point, a failed ASSERT
    // included, while both threads still work. The client's port goes before the probe it is
    // connected to, and each is destroyed on its own manager's thread.
    struct Drop {
        Pair& p;
        std::unique_ptr<ReplyProbePort>& probe;
        ~Drop() {
            p.client.call([](ManagerThread& m) {
                m.removePort("cli");
                return 0;
            });
            p.server.call([this](ManagerThread&) {
                probe.reset();
                return 0;
            });
        }
    } drop{p, probe};
    ASSERT_EQ(1u, p.client.call([](ManagerThread& m) { return m.addPort("cli").connect("probe-srv", "cli"); }));

    // Event 2 comes back right after 3, which grew its reply, and right after 4, which kept a
    // share. Indexes 3 and 5 are therefore the ones where leftovers of the previous reply would
    // show.
    std::vector<UINT32> const events = {2, 2, 3, 2, 4, 2, 5, 1, 2};
    for (UINT32 event : events) {
        auto answer = askServer(p.client, "cli", event, {});
        ASSERT_EQ(1u, answer.first) << "event " << event;
        UINT32 const count = event == 3 ? 400 : event;
        std::vector<UINT32> expected;
        for (UINT32 i = 0; i < count; ++i) expected.push_back(event + i);
        EXPECT_EQ(expected, answer.second) << "event " << event;
    }
    auto seen = p.server.call([&](ManagerThread&) { return probe->seen; });
    // An ASSERT, as the loop below describes each entry by its place in events, and a missing
    // record would shift them.
    ASSERT_EQ(events.size(), seen.size());
    for (UINT32 i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(0u, seen[i].size) << "event " << i;
        EXPECT_EQ(EventPayloadSizeDefault + EventHeaderSize, seen[i].capacity) << "event " << i;
        EXPECT_EQ(EventPayloadSizeDefault + EventHeaderSize, seen[i].expand) << "event " << i;
        // At index 5 the probe still shares the reply from index 4, so a count of 1 shows that
        // this handler was given different storage.
        EXPECT_EQ(1u, seen[i].shares) << "event " << i;
        EXPECT_TRUE(seen[i].headerClear) << "event " << i;
    }
    // The reply the handler kept still holds what it wrote.
    auto kept = p.server.call([&](ManagerThread&) {
        probe->kept->rewind();
        return readWords(*probe->kept);
    });
    // Event 4 wrote four words starting at 4. Four more replies were made after it, and none of
    // them may have written into the kept storage.
    EXPECT_EQ((std::vector<UINT32>{4, 5, 6, 7}), kept);
}
