/*
 * Drives the event port manager through its settings, invented names, port lookup, suspension,
 * select loops and finder routing. The suspension tests exchange events between recording ports,
 * while the select tests write raw headers into a pipe that serves as transport. Two stacks carry
 * the state: events for held ports wait on the suspend stack until the last resume, and events
 * that arrive during another wait go to the wait-return stack until executeWaitReturnEvent runs
 * them or moves them to the suspend stack. Environment variables are set before the manager is
 * built, and receiveEvent is called with the manager locked.
 */
#include "EventTestSupport.h"

#include "framework/utilities/testing/TestDeadline.h"
#include "services/events/PortEntity.h"
#include "services/events/PortEntityManager.h"
#include "services/events/PortFinder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

using namespace EvtSrv_tollan;
using evt_test::EnvGuard;
using evt_test::LogCapture;
using evt_test::RecordingPort;
using evt_test::TestManager;
using Clock = std::chrono::steady_clock;

namespace {

// The order is shared with setting(): index i here must name the variable behind case i there,
// since the tests use one index for both.
char const* const numericVariables[] = {"EVTSRV_CONNECT_RETRY_TIMES", "EVTSRV_CONNECT_RETRY_SLEEP_TIME",
                                        "EVTSRV_SEND_SYNC_RETRY_TIMES", "EVTSRV_SYNC_TIME_OUT_TIME"};

SINT32 setting(EventPortManager& m, int i) {
    switch (i) {
    case 0: return m.getConnectRetryTimes();
    case 1: return m.getConnectRetrySleepTime();
    case 2: return m.getSendSyncRetryTimes();
    default: return m.getSyncTimeOutTime();
    }
}

// ---- settings -------------------------------------------------------------

TEST(EventPortManagerSettings, DefaultsWhenUnset) {
    EnvGuard a(numericVariables[0], std::nullopt), b(numericVariables[1], std::nullopt),
        c(numericVariables[2], std::nullopt), d(numericVariables[3], std::nullopt);
    TestManager m;
    EXPECT_EQ(m->getConnectRetryTimes(), 10);
    EXPECT_EQ(m->getConnectRetrySleepTime(), 100);
    EXPECT_EQ(m->getSendSyncRetryTimes(), 10);
    EXPECT_EQ(m->getSyncTimeOutTime(), 1000);
    EXPECT_FALSE(m->isReceiveIntermittent());
    EXPECT_FALSE(m->isHold());
}

// Unset and empty differ: an unset variable leaves the default, such as 10, while empty text gives
// 0. Leading blanks are skipped and reading stops at the first non-digit, so 12abc is 12, and a
// number too large for 32 bits is held at INT32_MAX instead of wrapping.
TEST(EventPortManagerSettings, DecimalTextAndNonNumbers) {
    struct Row {
        char const* text;
        SINT32 value;
    } const rows[] = {{"3", 3}, {"abc", 0}, {"", 0}, {"-1", -1}, {"  42", 42}, {"12abc", 12}, {"99999999999", INT32_MAX}};
    for (int i = 0; i < 4; ++i) {
        for (auto const& r : rows) {
            SCOPED_TRACE(testing::Message() << numericVariables[i] << "=" << r.text);
            EnvGuard env(numericVariables[i], r.text);
            TestManager m;
            EXPECT_EQ(setting(*m.get(), i), r.value);
        }
    }
}

// Only the presence of the variable counts: empty text, 1 and no each remove their transport, and
// direct, left unset, is the one that remains at index 0.
TEST(EventPortManagerSettings, StopVariablesRemoveTheirTransportWhateverTheValue) {
    EnvGuard direct("EVTSRV_STOP_DIRECT", std::nullopt);
    EnvGuard thread("EVTSRV_STOP_THREAD", "");
    EnvGuard fifo("EVTSRV_STOP_FIFO", "1");
    EnvGuard socket("EVTSRV_STOP_SOCKET", "no");
    EventPortManager m; // the built-in table
    ASSERT_EQ(m.getServerPortEntitiesSum(), 1u);
    EXPECT_EQ(m.getPortEntityManager(0)->getPortEntityKind(), PortEntityKind_Direct);
    EXPECT_EQ(m.getPortEntityManager(1), nullptr);
    {
        EnvGuard stop("EVTSRV_STOP_DIRECT", "");
        EventPortManager none;
        EXPECT_EQ(none.getServerPortEntitiesSum(), 0u);
        RecordingPort port(&none);
        EXPECT_EQ(port.makePublic("x"), EvtResult_Done); // no transport at all
        EXPECT_EQ(port.getPortEntitiesSum(), 0u);
    }
}

// The creation table: rows in order, each skipped when its variable is set.
std::vector<int> created;
// N serves twice: as the mark left in created when the transport is built, and as its kind, so 4
// reads as Socket.
template <int N> class TableTransport : public PortEntityManager {
public:
    TableTransport() { created.push_back(N); }
    _PortEntityKind getPortEntityKind() override { return static_cast<_PortEntityKind>(N); }
    std::unique_ptr<PortEntity> createPort(EventPort*, char const*) override { return nullptr; }
    bool canConnectPort(char const*) override { return false; }
};
template <int N> std::unique_ptr<PortEntityManager> makeTable(EventPortManager&) {
    return std::make_unique<TableTransport<N>>();
}

TEST(EventPortManagerSettings, TransportTableCreatesInOrderAndSkipsStopped) {
    static constexpr EventPortManager::TransportRow rows[] = {{"EVTSRV_STOP_DIRECT", &makeTable<1>},
                                                              {"EVTSRV_STOP_THREAD", &makeTable<2>},
                                                              {"EVTSRV_STOP_FIFO", &makeTable<3>},
                                                              {"EVTSRV_STOP_SOCKET", &makeTable<4>}};
    EnvGuard d("EVTSRV_STOP_DIRECT", std::nullopt), t("EVTSRV_STOP_THREAD", std::nullopt),
        f0("EVTSRV_STOP_FIFO", std::nullopt), s("EVTSRV_STOP_SOCKET", std::nullopt);
    {
        EnvGuard f("EVTSRV_STOP_FIFO", "");
        created.clear();
        TestManager m(rows, 4);
        EXPECT_EQ(created, (std::vector<int>{1, 2, 4}));
        ASSERT_EQ(m->getServerPortEntitiesSum(), 3u);
        // Indexes close up over a skipped row: with fifo stopped, socket moves from index 3 to 2.
        EXPECT_EQ(m->getPortEntityManager(2)->getPortEntityKind(), PortEntityKind_Socket);
    }
    created.clear();
    TestManager all(rows, 4);
    EXPECT_EQ(created, (std::vector<int>{1, 2, 3, 4}));
}

TEST(EventPortManagerSettings, NoSignalDispositionIsChanged) {
    struct sigaction before {};
    // With null as the new action, sigaction only reads the disposition, so the test itself
    // changes nothing. The second query has to come while the manager is alive.
    ASSERT_EQ(sigaction(49, nullptr, &before), 0);
    {
        TestManager m;
        struct sigaction during {};
        ASSERT_EQ(sigaction(49, nullptr, &during), 0);
        EXPECT_EQ(during.sa_handler, before.sa_handler);
    }
}

// ---- invented names and the registry ---------------------------------------

TEST(EventPortManagerNames, InventedClientNamesCountUp) {
    TestManager m;
    EXPECT_EQ(m->getUniqueName(), "studio-" + evt_test::pid() + "-");
    RecordingPort server(m.get()), a(m.get()), b(m.get());
    server.makePublic("srv");
    ASSERT_EQ(a.connect("srv"), EvtResult_Done);
    ASSERT_EQ(b.connect("srv"), EvtResult_Done);
    EXPECT_EQ(std::string(server.getClientPortName(0)), "studio-" + evt_test::pid() + "-0");
    EXPECT_EQ(std::string(server.getClientPortName(1)), "studio-" + evt_test::pid() + "-1");
    // The first call replaces the prefix and the second appends to it, giving x-y-. The counter is
    // not restarted, so the third invented name ends in 2 although it is the first with this
    // prefix.
    m->setUniqueName("x-");
    m->addUniqueName("y-");
    RecordingPort c(m.get());
    c.connect("srv");
    EXPECT_STREQ(server.getClientPortName(2), "x-y-2");
}

TEST(EventPortManagerNames, UnreadableHostNameLeavesThePidOnly) {
    EventPortManager::Options o;
    // The host name comes through a replaceable function; false means it could not be read, and
    // then the host part is left out along with its dash.
    o.hostName = [](std::string&) { return false; };
    o.transports = evt_test::directOnly;
    o.transportsCount = 1;
    EventPortManager m(std::move(o));
    EXPECT_EQ(m.getUniqueName(), evt_test::pid() + "-");
    EventPortManager::Options longName;
    longName.hostName = [](std::string& h) {
        // Only the host part is shortened: 40 letters are cut to 31, and the pid follows whole, so
        // the part that tells processes apart is kept.
        h = std::string(40, 'h');
        return true;
    };
    longName.transports = evt_test::directOnly;
    longName.transportsCount = 1;
    EventPortManager m2(std::move(longName));
    EXPECT_EQ(m2.getUniqueName(), std::string(31, 'h') + "-" + evt_test::pid() + "-");
}

// The record's name follows the latest entity created for the port.
TEST(EventPortManagerRegistry, PortIsFoundUnderItsLatestEntityName) {
    TestManager m;
    RecordingPort server(m.get()), port(m.get());
    server.makePublic("srv");
    port.makePublic("pub");
    EXPECT_EQ(m->getServerOrClientPort("pub"), &port);
    // Connecting without a name creates a client entity under an invented one, and the port's
    // single record moves to it. The port can then no longer be looked up as pub, although nothing
    // here took its server entity back.
    port.connect("srv");
    std::string const invented = "studio-" + evt_test::pid() + "-0";
    EXPECT_EQ(m->getServerOrClientPort("pub"), nullptr);
    EXPECT_EQ(m->getServerOrClientPort(invented.c_str()), &port);
    EXPECT_EQ(m->getServerOrClientPort(nullptr), nullptr);
}

// Registering a port again renames its one record, so a stopped port is gone.
TEST(EventPortManagerRegistry, RegisteringAgainKeepsOneRecord) {
    TestManager m;
    RecordingPort port(m.get());
    m->addPort(&port, "Model_Named");
    EXPECT_EQ(m->getServerOrClientPort("Model_Named"), &port);
    EXPECT_EQ(m->getServerOrClientPort(""), nullptr); // renamed, not a second record
    port.finish();
    EXPECT_EQ(m->getServerOrClientPort("Model_Named"), nullptr);
    EXPECT_EQ(m->getServerOrClientPort(""), nullptr);
}

TEST(EventPortManagerRegistry, EntityCreationAndDestruction) {
    TestManager m;
    RecordingPort port(m.get());
    EXPECT_EQ(m->createServerPortEntity(1, &port, "x"), nullptr);
    PortEntity* e = m->createServerPortEntity(0, &port, "x");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getPortEntityKind(), PortEntityKind_Direct);
    EXPECT_EQ(m->getServerOrClientPort("x"), &port);
    EXPECT_EQ(m.direct()->getPortInfosSum(), 1u);
    // The pointer e is not to be used after this call; the transport's count falling from 1 to 0
    // shows that the entity has left its list as well.
    m->destroyServerPortEntity(&port, e);
    EXPECT_EQ(m.direct()->getPortInfosSum(), 0u);
    m->destroyClientPortEntity(&port, nullptr);
    EXPECT_EQ(m->createClientPortEntity(&port, "nobody", "me"), nullptr);
}

// ---- suspension -----------------------------------------------------------

TEST(EventPortManagerSuspend, NestedSuspendsNeedAsManyResumesAndReplayInOrder) {
    TestManager m;
    RecordingPort holder(m.get()), target(m.get()), sender(m.get()), immune(m.get());
    target.makePublic("t");
    immune.makePublic("i");
    // The order of the two connects fixes the indexes used below: 0 reaches t and 1 reaches i.
    sender.connect("t", "s");
    sender.connect("i", "s");
    immune.disableSuspend();
    holder.suspendOther();
    holder.suspendOther();
    EXPECT_TRUE(m->isHold());
    EXPECT_TRUE(target.isHold());
    EXPECT_FALSE(holder.isHold());
    EXPECT_FALSE(immune.isHold());
    for (UINT32 e : {1u, 2u, 3u}) {
        MemoryHolder payload(8);
        Convertor::encode(payload, e * 10);
        // Done here only means that the event was taken in: target is held, so it is stacked. Each
        // payload goes out of scope after its send, so the stack must keep the bytes alive on its
        // own.
        EXPECT_EQ(sender.sendServerPort(0u, e, &payload), EvtResult_Done);
    }
    EXPECT_EQ(sender.sendServerPort(1u, 9u, nullptr), EvtResult_Done);
    EXPECT_EQ(immune.received.size(), 1u);
    EXPECT_EQ(m->getSuspendStackSize(), 3u);
    holder.resume();
    EXPECT_TRUE(target.isHold());
    EXPECT_TRUE(target.received.empty());
    // The second resume matches the second suspend, and the replay runs inside this call, so the
    // events are there when it returns.
    holder.resume();
    EXPECT_FALSE(m->isHold());
    ASSERT_EQ(target.received.size(), 3u);
    for (UINT32 i = 0; i < 3; ++i) {
        EXPECT_EQ(target.received[i].event, i + 1);
        EXPECT_FALSE(target.received[i].withReply);
        EXPECT_EQ(target.received[i].source, "s");
        UINT32 v;
        std::memcpy(&v, target.received[i].payload.data(), 4);
        EXPECT_EQ(v, (i + 1) * 10);
    }
    EXPECT_EQ(m->getSuspendStackSize(), 0u);
}

TEST(EventPortManagerSuspend, GuardBalancesOnEveryPath) {
    TestManager m;
    RecordingPort a(m.get()), b(m.get());
    {
        // The guard suspends when built and resumes when it goes out of scope, so an early return
        // or an exception cannot leave the other ports held.
        EventPort::SuspendGuard g(a);
        EXPECT_TRUE(b.isHold());
    }
    EXPECT_FALSE(b.isHold());
    EXPECT_FALSE(m->isHold());
}

// An event that meets a held port again while the stack is replayed stays stacked
// for the next release instead of being lost.
TEST(EventPortManagerSuspend, ReplayThatMeetsANewHoldKeepsTheRest) {
    TestManager m;
    RecordingPort holder(m.get()), second(m.get()), target(m.get()), sender(m.get());
    target.makePublic("t");
    sender.connect("t", "s");
    second.disableSuspend();
    holder.disableSuspend();
    holder.suspendOther();
    for (UINT32 e : {1u, 2u, 3u}) sender.sendServerPort(e, nullptr);
    target.onReceive = [&](UINT32 e) {
        // Runs in the middle of the replay: event 1 is delivered and puts target on hold again, so
        // 2 and 3 stay stacked in their order until second resumes.
        if (e == 1) second.suspendOther();
    };
    holder.resume();
    ASSERT_EQ(target.received.size(), 1u);
    EXPECT_EQ(m->getSuspendStackSize(), 2u);
    target.onReceive = nullptr;
    second.resume();
    ASSERT_EQ(target.received.size(), 3u);
    EXPECT_EQ(target.received[1].event, 2u);
    EXPECT_EQ(target.received[2].event, 3u);
}

// A hold that begins and ends inside one replay pass leaves no event behind.
TEST(EventPortManagerSuspend, HoldEndedWithinTheReplayLeavesNothingStacked) {
    TestManager m;
    RecordingPort holder(m.get()), second(m.get()), t(m.get()), u(m.get()), sender(m.get());
    t.makePublic("t");
    u.makePublic("u");
    sender.connect("t", "s");
    sender.connect("u", "s");
    second.disableSuspend();
    sender.disableSuspend();
    holder.suspendOther();
    sender.sendServerPort(0u, 1u, nullptr);
    sender.sendServerPort(0u, 2u, nullptr);
    sender.sendServerPort(1u, 3u, nullptr);
    ASSERT_EQ(m->getSuspendStackSize(), 3u);
    // Must come after event 3 is stacked; a port that refused suspension earlier would have
    // received it at once. Now the replay can reach u even while second holds the others.
    u.disableSuspend();
    t.onReceive = [&](UINT32 e) {
        if (e == 1) second.suspendOther(); // holds t again
    };
    u.onReceive = [&](UINT32) { second.resume(); }; // and ends that hold within the pass
    // The pass goes like this: 1 reaches t, and second holds it; 2 meets the hold and stays; 3
    // reaches u, whose handler lifts the hold. Event 2 must still go out before this call returns,
    // as no later resume would fetch it.
    holder.resume();
    EXPECT_EQ(m->getSuspendStackSize(), 0u);
    EXPECT_FALSE(t.isHold());
    ASSERT_EQ(t.received.size(), 2u);
    EXPECT_EQ(t.received[1].event, 2u);
    EXPECT_EQ(u.received.size(), 1u);
}

TEST(EventPortManagerSuspend, HandlerSendsDuringReplayAreDeliveredInThePass) {
    TestManager m;
    RecordingPort holder(m.get()), a(m.get()), b(m.get());
    a.makePublic("a");
    b.makePublic("b");
    a.connect("b", "a-cli");
    holder.connect("a", "h");
    holder.suspendOther();
    holder.sendServerPort(1, nullptr);
    a.onReceive = [&](UINT32) { a.sendServerPort(2, nullptr); }; // b is still held: stacked behind
    // Event 1 reaches a, which sends 2 to b while the stack is being worked through. The replay
    // therefore has to look for entries added behind the ones it started with.
    holder.resume();
    ASSERT_EQ(a.received.size(), 1u);
    ASSERT_EQ(b.received.size(), 1u);
    EXPECT_EQ(b.received[0].event, 2u);
}

TEST(EventPortManagerSuspend, DestroyedManagerLogsEachStackedEvent) {
    auto m = std::make_unique<TestManager>();
    RecordingPort holder(m->get()), target(m->get()), sender(m->get());
    target.makePublic("t");
    sender.connect("t", "s");
    holder.suspendOther();
    sender.sendServerPort(1, nullptr);
    sender.sendServerPort(2, nullptr);
    LogCapture log;
    m.reset();
    EXPECT_EQ(log.count("!!! EventPortManager:~EventPortManager) pid = " + evt_test::pid() +
                        " left a suspend stack event."),
              2);
    EXPECT_TRUE(target.received.empty());
    // The ports outlive the manager here, so its destructor has to detach them; otherwise they
    // would keep a pointer to freed memory.
    EXPECT_EQ(target.getEventPortManager(), nullptr);
    EXPECT_EQ(sender.getPortEntitiesSum(), 0u);
}

// ---- the select helpers, over a pipe ----------------------------------------

// A transport whose events arrive through a pipe: the test writes header and
// payload into it, the manager's select loops read them.
class PipeTransport : public PortEntityManager {
public:
    PipeTransport() {
        int fds[2];
        // Non-blocking, so that an empty pipe answers EAGAIN and readData can report that there is
        // nothing more instead of stopping the select loop.
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
            readFd = fds[0];
            writeFd = fds[1];
        }
    }
    ~PipeTransport() override {
        close(readFd);
        close(writeFd);
    }
    std::unique_ptr<PortEntity> createPort(EventPort*, char const*) override { return nullptr; }
    bool canConnectPort(char const*) override { return false; }
    int preSelect(fd_set& set) override {
        FD_SET(readFd, &set);
        return readFd;
    }
    int postSelect(fd_set& set) override { return FD_ISSET(readFd, &set) ? readFd : Fd_Void; }
    // Collects exactly size bytes. An empty pipe before the first byte means no further event and
    // gives NotHandled; once a part has arrived the rest is waited for by retrying, since giving
    // up midway would leave the next read starting inside an event. End of file or another error
    // is FifoError.
    EventResult readData(int fd, void* buffer, UINT32 size) override {
        UINT32 done = 0;
        while (done < size) {
            ssize_t n = read(fd, static_cast<UINT8*>(buffer) + done, size - done);
            if (n > 0) {
                done += static_cast<UINT32>(n);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (done == 0) return EvtResult_NotHandled; // nothing more to read
                continue;
            }
            return EvtResult_FifoError;
        }
        return EvtResult_Done;
    }
    // Records the event even when it answers Stacked, so one that is held and replayed appears
    // twice. The header's own endian byte decodes the event number, and the payload is recorded
    // with its padding.
    EventResult execEvent(MemoryHolder& holder) override {
        auto h = _event_header_t::load(holder.getHeaderPointer());
        executed.push_back(h.getEvent(h.getEndian()));
        payloads.push_back(std::string(reinterpret_cast<char const*>(holder.getPointer()), holder.getSize()));
        return execResult;
    }
    EventResult execEventInSync(_event_type_t type, MemoryHolder&) override {
        inSync.push_back(type);
        return inSyncResult;
    }
    void flush(int how) override { flushes.push_back(how); }

    // The numbers are stored as given, so a caller that sets endian to 1 passes them already
    // reversed. ~0u as sizeField means the payload's real length; another value lets the header
    // claim a size that does not follow.
    void send(UINT32 type, UINT32 event, std::string const& payload = "", UINT8 endian = 0, UINT32 sizeField = ~0u) {
        _event_header_t h;
        h.setEndian(endian);
        h.setType(static_cast<_event_type_t>(type));
        h.setEvent(event);
        h.setSize(sizeField != ~0u ? sizeField : static_cast<UINT32>(payload.size()));
        UINT8 bytes[28];
        h.store(bytes);
        std::string all(reinterpret_cast<char*>(bytes), 28);
        all += payload;
        // Header and payload go out in one write. For the short events used here a pipe write is
        // atomic, so the reader does not find a header whose payload is still missing.
        ASSERT_EQ(write(writeFd, all.data(), all.size()), static_cast<ssize_t>(all.size()));
    }

    int readFd = -1, writeFd = -1;
    std::vector<UINT32> executed;
    std::vector<std::string> payloads;
    std::vector<_event_type_t> inSync;
    std::vector<int> flushes;
    EventResult execResult = EvtResult_Done;
    EventResult inSyncResult = EvtResult_Done;
};

struct PipeFixture {
    // env is declared before m and so is set first; the manager then finds the timeout when it is
    // built. No table rows are given, which leaves the pipe as its first transport.
    explicit PipeFixture(char const* timeOut = "5") : env("EVTSRV_SYNC_TIME_OUT_TIME", timeOut), m(nullptr, 0) {
        auto p = std::make_unique<PipeTransport>();
        // Taken before the move; the manager owns the transport from then on, and the pointer is
        // good for as long as m lives.
        pipe = p.get();
        m->addPortEntityManager(std::move(p));
    }
    EnvGuard env;
    TestManager m;
    PipeTransport* pipe;
};

TEST(EventPortManagerSelect, ReceiveEventDeliversWhatArrivesInOrder) {
    PipeFixture f;
    f.pipe->send(8, 1, "abcd");
    f.pipe->send(8, 2);
    f.pipe->send(8, 3, "xy"); // padded to a slot
    std::lock_guard<EventPortManager> lock(*f.m.get());
    f.m->receiveEvent(5);
    EXPECT_EQ(f.pipe->executed, (std::vector<UINT32>{1, 2, 3}));
    EXPECT_EQ(f.pipe->payloads[0], "abcd");
    EXPECT_EQ(f.pipe->payloads[1], "");
    EXPECT_EQ(f.pipe->payloads[2].substr(0, 2), "xy");
}

TEST(EventPortManagerSelect, ReceiveEventWithoutEventsWaitsItsTime) {
    PipeFixture f;
    std::lock_guard<EventPortManager> lock(*f.m.get());
    auto start = Clock::now();
    f.m->receiveEvent(10);
    auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(10));
    EXPECT_LT(waited, test_deadline::kMustCome); // not held on past its time
    EXPECT_TRUE(f.pipe->executed.empty());
}

TEST(EventPortManagerSelect, EventForAHeldPortIsStacked) {
    PipeFixture f;
    // Stacked is how a transport reports that the target port is on hold. The manager then keeps
    // the event with its payload, and executeSuspendEvent offers it to the same transport again,
    // hence 4 twice.
    f.pipe->execResult = EvtResult_Stacked;
    f.pipe->send(8, 4, "keep");
    std::lock_guard<EventPortManager> lock(*f.m.get());
    f.m->receiveEvent(3);
    ASSERT_EQ(f.m->getSuspendStackSize(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(f.m->peekSuspendEvent(0)->getPointer()), 4), "keep");
    f.pipe->execResult = EvtResult_Done;
    f.m->executeSuspendEvent();
    EXPECT_EQ(f.pipe->executed, (std::vector<UINT32>{4, 4}));
    EXPECT_EQ(f.pipe->payloads[1], "keep");
}

TEST(EventPortManagerSelect, OversizedEventIsRefused) {
    PipeFixture f;
    LogCapture log;
    // The claimed 2147483647 bytes are the largest positive signed 32-bit number, so testing for a
    // negative size would not catch it. No payload is written.
    f.pipe->send(8, 1, "", 0, 0x7FFFFFFF);
    std::lock_guard<EventPortManager> lock(*f.m.get());
    f.m->receiveEvent(3);
    EXPECT_TRUE(f.pipe->executed.empty());
    EXPECT_EQ(log.count("refuse an event of 2147483647 bytes"), 1);
}

TEST(EventPortManagerSelect, IntermittentReceiveEndsWhenWoken) {
    PipeFixture f;
    f.m->setReceiveIntermittent(true);
    EXPECT_TRUE(f.m->isReceiveIntermittent());
    std::thread waker([&] {
        // Waits until the select is entered, since waking it earlier may have no effect. The
        // deadline keeps a failure from hanging this thread.
        auto deadline = Clock::now() + test_deadline::kMustCome;
        while (!f.m->isInSelect() && Clock::now() < deadline) std::this_thread::yield();
        f.m->cancelSelect();
    });
    auto start = Clock::now();
    {
        // A time no wait of the test reaches: only the wake ends it before.
        std::lock_guard<EventPortManager> lock(*f.m.get());
        f.m->receiveEvent(10 * test_deadline::kMustComeMs);
    }
    waker.join();
    // The waker may use up to one kMustCome before it gives up looking, so the bound allows two,
    // still far below the ten the receive was asked for.
    EXPECT_LT(Clock::now() - start, 2 * test_deadline::kMustCome);
    EXPECT_FALSE(f.m->isInSelect());
}

TEST(EventPortManagerSelect, WaitReturnEventTimesOutWith12) {
    PipeFixture f("5");
    MemoryHolder reply(EventPayloadSizeDefault);
    auto start = Clock::now();
    EXPECT_EQ(f.m->waitReturnEvent(reply), EvtResult_TimeOut);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(5));
}

TEST(EventPortManagerSelect, WaitReturnEventAnswersTheReturnedResult) {
    PipeFixture f;
    f.pipe->send(8, 30, "early");  // not a return: offered to execEventInSync
    f.pipe->send(6, 31);           // likewise
    f.pipe->send(7, 19, "ANSWER"); // the return
    f.pipe->inSyncResult = EvtResult_Accepted; // accepted for later: both are kept
    MemoryHolder reply(EventPayloadSizeDefault);
    // A return carries its result in the event number field, here 19, and the answer in its
    // payload. The two events before it do not end the wait; as the transport accepts them for
    // later, they are stacked.
    EXPECT_EQ(f.m->waitReturnEvent(reply), 19u);
    EXPECT_EQ(f.pipe->inSync, (std::vector<_event_type_t>{EventType_Async, EventType_Sync}));
    EXPECT_EQ(reply.tell(), EventHeaderSize);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(reply.getPointer()), 6), "ANSWER");
    EXPECT_EQ(f.m->getWaitReturnStackSize(), 2u);
    f.m->executeWaitReturnEvent();
    EXPECT_EQ(f.pipe->executed, (std::vector<UINT32>{30, 31}));
    EXPECT_EQ(f.pipe->payloads[0].substr(0, 5), "early");
    EXPECT_EQ(f.m->getWaitReturnStackSize(), 0u);
}

TEST(EventPortManagerSelect, WaitReturnEventReadsAReversedHeader) {
    PipeFixture f;
    // Read unreversed, the type would not be 7, and the wait would run into its timeout.
    f.pipe->send(0x07000000, 0x14000000, "", 1); // type 7, result 20, written the other way round
    MemoryHolder reply(EventPayloadSizeDefault);
    EXPECT_EQ(f.m->waitReturnEvent(reply), EvtResult_Retry);
}

TEST(EventPortManagerSelect, StackedWaitEventThatMeetsAHoldMovesToTheSuspendStack) {
    PipeFixture f;
    MemoryHolder h(8);
    f.pipe->execResult = EvtResult_Stacked;
    f.m->stackWaitReturnEvent(h, f.pipe);
    // The event leaves the wait-return stack even though its port is held; it is moved, not
    // dropped, so the next release can deliver it.
    f.m->executeWaitReturnEvent();
    EXPECT_EQ(f.m->getWaitReturnStackSize(), 0u);
    EXPECT_EQ(f.m->getSuspendStackSize(), 1u);
}

TEST(EventPortManagerSelect, NegativeTimeOutWaitsUntilTheReturnArrives) {
    PipeFixture f("-1");
    EXPECT_EQ(f.m->getSyncTimeOutTime(), -1);
    // The answer comes while the wait sits in its select, with no time limit.
    std::thread answer([&] {
        auto const deadline = std::chrono::steady_clock::now() + test_deadline::kMustCome;
        while (!f.m->isInSelect() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        // Sent even if the deadline has passed, so a wait without limit cannot hang the test. Type
        // 7 is the return and 1 is Done.
        f.pipe->send(7, 1);
    });
    MemoryHolder reply(EventPayloadSizeDefault);
    EXPECT_EQ(f.m->waitReturnEvent(reply), EvtResult_Done);
    answer.join();
}

TEST(EventPortManagerSelect, WaitWriteAvailableReturnsWhenWritable) {
    PipeFixture f;
    LogCapture log;
    EXPECT_EQ(f.m->waitWriteAvailable(f.pipe->writeFd), EvtResult_Done);
    EXPECT_EQ(log.count("write ok!"), 1);
    EXPECT_EQ(f.m->waitWriteAvailable(-1), EvtResult_NotHandled);
}

TEST(EventPortManagerSelect, WaitWriteAvailableStacksWhatArrivesMeanwhile) {
    PipeFixture f;
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    char junk[4096] = {};
    // Filled until the non-blocking write refuses, so waitWriteAvailable cannot find room at once
    // and has to meet the waiting event first.
    while (write(fds[1], junk, sizeof junk) > 0) {
    }
    f.pipe->send(8, 5, "wait");
    int const eventFd = f.pipe->readFd;
    std::thread drain([&] {
        // Room appears only once the waiting manager has taken the event in.
        int pending = 1;
        while (ioctl(eventFd, FIONREAD, &pending) == 0 && pending > 0) std::this_thread::yield();
        while (read(fds[0], junk, sizeof junk) > 0) {
        }
    });
    EXPECT_EQ(f.m->waitWriteAvailable(fds[1]), EvtResult_Done);
    drain.join();
    EXPECT_EQ(f.m->getWaitReturnStackSize(), 1u);
    close(fds[0]);
    close(fds[1]);
}

// A select that cannot run would fail again at once: reported, not spun on.
TEST(EventPortManagerSelect, BrokenDescriptorEndsTheWaitWithAnError) {
    PipeFixture f("2000");
    struct Broken : PipeTransport {
        int bad = -1;
        int preSelect(fd_set& set) override {
            FD_SET(bad, &set);
            return bad;
        }
    };
    // Built before pipe(fds), because its constructor opens a pipe of its own; opened later, that
    // could be given the number just closed, and select would then see a valid descriptor.
    auto broken = std::make_unique<Broken>();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    close(fds[1]);
    broken->bad = fds[0]; // closed, and no descriptor is opened after this
    f.m->addPortEntityManager(std::move(broken));
    LogCapture log;
    MemoryHolder reply(EventPayloadSizeDefault);
    EXPECT_EQ(f.m->waitReturnEvent(reply), EvtResult_NotHandled);
    EXPECT_EQ(log.count("EventPortManager::waitReturnEvent) select error"), 1);
}

TEST(EventPortManagerSelect, DestroyedManagerLogsEachWaitReturnEvent) {
    auto f = std::make_unique<PipeFixture>();
    MemoryHolder h(8);
    f->m->stackWaitReturnEvent(h, f->pipe);
    f->m->stackWaitReturnEvent(h, f->pipe);
    f->m->stackSuspendEvent(h, f->pipe);
    LogCapture log;
    f.reset();
    EXPECT_EQ(log.count("left a wait return stack event."), 2);
    EXPECT_EQ(log.count("left a suspend stack event."), 1);
    EXPECT_EQ(h.getShareCount(), 1u); // the stacked copies are gone
}

TEST(EventPortManagerSelect, FlushReachesEveryTransport) {
    PipeFixture f;
    f.m->flushSendEvent(3);
    EXPECT_EQ(f.pipe->flushes, std::vector<int>{3});
}

// ---- name service ---------------------------------------------------------

class KindFinder : public PortFinder {
public:
    explicit KindFinder(_PortEntityKind k) : k_(k) {}
    _PortEntityKind getFindPortKind() override { return k_; }

private:
    _PortEntityKind k_;
};

// Keeps the base kind, None, so finders for direct or socket pass it by. It accepts an address
// only for port 99 and notes each name it was asked about.
class AddressTransport : public PortEntityManager {
public:
    std::unique_ptr<PortEntity> createPort(EventPort*, char const*) override { return nullptr; }
    bool canConnectPort(char const*) override { return false; }
    bool addAddress(char const* name, char*, unsigned short port) override {
        names.push_back(name);
        return port == 99;
    }
    std::vector<std::string> names;
};

TEST(EventPortManagerFinder, FinderGoesToTransportsOfItsKind) {
    TestManager m;
    auto extra = std::make_unique<AddressTransport>();
    AddressTransport* address = extra.get();
    m->addPortEntityManager(std::move(extra));
    KindFinder direct(PortEntityKind_Direct), socket(PortEntityKind_Socket);
    m->setPortFinder(&socket);
    EXPECT_EQ(m.direct()->getPortFinder(), nullptr);
    m->setPortFinder(&direct);
    EXPECT_EQ(m.direct()->getPortFinder(), &direct);
    EXPECT_EQ(address->getPortFinder(), nullptr);
    // Clearing a finder that no transport here holds must leave the direct one in place.
    m->clearPortFinder(&socket);
    EXPECT_EQ(m.direct()->getPortFinder(), &direct);
    m->clearPortFinder(&direct);
    EXPECT_EQ(m.direct()->getPortFinder(), nullptr);
    char text[] = "10.0.0.1";
    EXPECT_FALSE(m->addServerAddress("a", text, 1));
    EXPECT_TRUE(m->addServerAddress("b", text, 99));
    EXPECT_EQ(address->names, (std::vector<std::string>{"a", "b"}));
}

} // namespace
