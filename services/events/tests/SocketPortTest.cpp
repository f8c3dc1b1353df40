// Socket transport: event port managers over TCP on the loopback address.
#include "services/events/PortFinder.h"
#include "services/events/SocketPortManager.h"
#include "framework/utilities/testing/TestDeadline.h"

#include "ThreadTestHarness.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

using namespace TransportTest;

namespace {

// The list holds a single factory, so the socket transport is the manager's transport at index 0.
// Tests that call getPortEntityManager(0) and cast the result to SocketPortManager depend on that.
std::unique_ptr<EventPortManager> socketManager() { return makeManager({&createSocketPortManager}); }

// The caller owns the returned descriptor, and -1 stands for any failure. SO_REUSEADDR is not set,
// so a port that another socket holds makes bind fail; that is how freeBasePort detects a taken
// port. With listening set, the socket also occupies the port as a server would.
int bindLoopback(UINT16 port, bool listening) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || (listening && listen(fd, 4) != 0)) {
        close(fd);
        return -1;
    }
    return fd;
}

// A first port from which `count` ports in a row are free now.
UINT16 freeBasePort(int count) {
    // The process id spreads the starting points, so test processes running side by side seldom
    // probe the same range. Id 1000 gives 37000 % 30000 = 7000 and a start of 27000. The start is
    // at most 49999, and 199 steps of 16 add at most 3184, so the value still fits in 16 bits.
    UINT16 start = static_cast<UINT16>(20000 + (getpid() * 37) % 30000);
    for (int attempt = 0; attempt < 200; ++attempt) {
        UINT16 base = static_cast<UINT16>(start + attempt * 16);
        bool free = true;
        for (int i = 0; i < count && free; ++i) {
            // The probe binds without listening and closes at once, so nothing of it remains to
            // block the manager that binds the port next. It also means the range is not reserved:
            // callers should create their managers soon after.
            int fd = bindLoopback(static_cast<UINT16>(base + i), false);
            free = fd >= 0;
            if (fd >= 0) close(fd);
        }
        if (free) return base;
    }
    std::abort();
}

int connectLoopback(UINT16 port, char const* address = "127.0.0.1") {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, address, &sa.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The variables belong to the whole process, so every manager in it can find the name, the one
// that published it included. Each call needs a matching forget, or a later test would still
// resolve the name to a port nobody serves.
void announce(char const* name, UINT16 port) {
    setenv((std::string("EVTSRV_SOCKET_ADDRESS_") + name).c_str(), "127.0.0.1", 1);
    setenv((std::string("EVTSRV_SOCKET_PORT_") + name).c_str(), std::to_string(port).c_str(), 1);
}

void forget(char const* name) {
    unsetenv((std::string("EVTSRV_SOCKET_ADDRESS_") + name).c_str());
    unsetenv((std::string("EVTSRV_SOCKET_PORT_") + name).c_str());
}

// The manager may have moved past the configured base port, so tests ask for the port it really
// listens on and do not compute it. The question goes through call, like the other accesses to a
// ManagerThread's transport.
UINT16 ownPort(ManagerThread& t) {
    return t.call([](ManagerThread& m) { return m.transport<SocketPortManager>()->getOwnPort(); });
}

std::vector<SocketPortManager::ConnectionView> connectionsOf(ManagerThread& t) {
    return t.call([](ManagerThread& m) { return m.transport<SocketPortManager>()->getConnections(); });
}

UINT32 receivedCount(ManagerThread& t, char const* key) {
    return t.call([key](ManagerThread& m) { return static_cast<UINT32>(m.port(key).received.size()); });
}

// Gives null when the entity at that index belongs to another transport, because the cast is
// checked at run time.
SocketPort* socketEntity(EventPort& port, UINT32 index = 0) {
    return dynamic_cast<SocketPort*>(port.getPortEntity(index));
}

// Member order matters here. The three guards come before the managers, so the settings are in
// place when the managers are constructed, and members are destroyed in reverse, so the managers
// are gone before the environment is restored. Both managers start from the same base port: the
// server takes it first and the client moves on to the next one.
struct SocketPair {
    EnvGuard base{"EVTSRV_SOCKET_PORT", std::to_string(freeBasePort(4)).c_str()};
    EnvGuard retries{"EVTSRV_CONNECT_RETRY_TIMES", "1"};
    EnvGuard pause{"EVTSRV_CONNECT_RETRY_SLEEP_TIME", "1"};
    ManagerThread server{socketManager};
    ManagerThread client{socketManager};
    std::vector<std::string> names;

    // The port is made public first and announced second, with the port number the server really
    // got. An ASSERT that fails here only leaves this method, so the test goes on, but the name is
    // then neither announced nor listed for the destructor.
    void publish(char const* key, char const* name) {
        ASSERT_EQ(1u, server.call([=](ManagerThread& m) { return m.addPort(key).makePublic(name); }));
        announce(name, ownPort(server));
        names.push_back(name);
    }
    ~SocketPair() {
        for (auto const& n : names) forget(n.c_str());
    }
};

// Bytes of the other byte order, as a big-endian peer writes them here.
struct BigEndianWriter {
    std::vector<UINT8> bytes;
    void u32(UINT32 v) {
        for (int s = 24; s >= 0; s -= 8) bytes.push_back(static_cast<UINT8>(v >> s));
    }
    // A 16-bit value fills a four-byte slot: two value bytes, high byte first, then two zero
    // bytes. 4000 is 0x0FA0 and is written as 0F A0 00 00, which keeps the next item aligned.
    void u16Slot(UINT16 v) {
        bytes.push_back(static_cast<UINT8>(v >> 8));
        bytes.push_back(static_cast<UINT8>(v));
        bytes.push_back(0);
        bytes.push_back(0);
    }
    // Writes the length without a terminator, then the characters, then zeros up to a multiple of
    // four. "be-srv" takes 4 + 6 = 10 bytes and is padded to 12. The padding is counted from the
    // start of the buffer, so each item has to begin aligned.
    void str(std::string const& s) {
        u32(static_cast<UINT32>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        while (bytes.size() % 4) bytes.push_back(0);
    }
    // Builds the 28 header bytes: four for the byte order mark and six words of four. The mark is
    // 1 here, while headers in this machine's own order carry 2 in these tests. It is written as
    // single bytes, so it can be read before the order of the rest is known.
    static std::vector<UINT8> header(UINT32 type, SINT32 to, SINT32 from, UINT32 size, UINT32 event) {
        BigEndianWriter w;
        w.bytes = {1, 0, 0, 0};
        w.u32(type);
        w.u32(static_cast<UINT32>(to));
        w.u32(static_cast<UINT32>(from));
        w.u32(size);
        w.u32(event);
        w.u32(0);
        return w.bytes;
    }
};

// One send must take the whole buffer, and a partial write counts as failure, so this suits short
// messages only. MSG_NOSIGNAL turns a closed peer into a false result where SIGPIPE would
// otherwise end the test process.
bool sendAll(int fd, std::vector<UINT8> const& bytes) {
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// TCP may deliver one message in pieces, so the loop collects until n bytes are there: 10 bytes
// and then 18 complete a 28-byte header. The limit covers the whole read, because each poll waits
// only for the time left. Timeout, end of file and errors all give false, and the buffer may then
// be partly filled.
bool recvAll(int fd, void* buffer, size_t n, int limitMs = test_deadline::kMustComeMs) {
    size_t got = 0;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (got < n) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        ssize_t r = recv(fd, static_cast<UINT8*>(buffer) + got, n - got, 0);
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

} // namespace

TEST(SocketPort, BasePortComesFromTheSettingWithTenThousandAsDefault) {
    {
        EnvGuard unset("EVTSRV_SOCKET_PORT", nullptr);
        EXPECT_EQ(10000, SocketPortManager::basePortSetting());
    }
    {
        EnvGuard text("EVTSRV_SOCKET_PORT", "abc");
        EXPECT_EQ(10000, SocketPortManager::basePortSetting());
    }
    {
        EnvGuard number("EVTSRV_SOCKET_PORT", "12345");
        EXPECT_EQ(12345, SocketPortManager::basePortSetting());
    }
}

TEST(SocketPort, ListensOnLoopbackAndMovesPastATakenPortWhichItAnnounces) {
    UINT16 const base = freeBasePort(4);
    EnvGuard setting("EVTSRV_SOCKET_PORT", std::to_string(base).c_str());
    EnvGuard retries("EVTSRV_CONNECT_RETRY_TIMES", "1");
    // This socket has to be listening before the managers start, because it is what pushes the
    // server from base to base + 1.
    int taken = bindLoopback(base, true);
    ASSERT_GE(taken, 0);
    ManagerThread server(socketManager);
    ManagerThread client(socketManager); // base and base + 1 are taken: base + 2
    EXPECT_EQ(base + 1, ownPort(server));
    EXPECT_EQ(base + 2, ownPort(client));
    EXPECT_STREQ("127.0.0.1",
                 server.call([](ManagerThread& m) { return std::string(m.transport<SocketPortManager>()->getOwnAddress()); })
                     .c_str());
    // Only the loopback address listens.
    int other = connectLoopback(base + 1, "127.0.0.2");
    EXPECT_LT(other, 0);
    if (other >= 0) close(other);

    ASSERT_EQ(1u, server.call([](ManagerThread& m) { return m.addPort("srv").makePublic("moved-srv"); }));
    announce("moved-srv", base + 1);
    ASSERT_EQ(1u, client.call([](ManagerThread& m) { return m.addPort("cli").connect("moved-srv", "moved-cli"); }));
    // The greeting told the server which listener the connection stands for.
    auto seen = connectionsOf(server);
    ASSERT_EQ(1u, seen.size());
    // The client's end of the TCP connection has an ephemeral port, so base + 2 can't be read from
    // the accepted socket. It is the client's own listening port as the client reported it.
    EXPECT_EQ(base + 2, seen[0].port);
    EXPECT_EQ("127.0.0.1", seen[0].address);
    forget("moved-srv");
    close(taken);
}

TEST(SocketPort, TwoManagersExchangeEventsOverLoopback) {
    SocketPair p;
    p.publish("srv", "sock-srv");
    // The connect carries a reply back from the server port, and 0xC0FFEE is the word the harness
    // port puts there. This shows that the answer payload of a connect arrives along with its
    // result.
    auto answer = connectWithReply(p.client, "cli", "sock-srv", "sock-cli");
    ASSERT_EQ(1u, answer.first);
    EXPECT_EQ(std::vector<UINT32>{0xC0FFEE}, answer.second);
    EXPECT_EQ(PortEntityKind_Socket,
              p.client.call([](ManagerThread& m) { return m.port("cli").getPortEntity(0)->getPortEntityKind(); }));

    ASSERT_EQ(1u, p.client.call([](ManagerThread& m) {
        EventResult r = EvtResult_Done;
        // The loop stops at the first failed send, so the returned result is that failure and not
        // the result of a later send that happened to work.
        for (UINT32 i = 0; i < 100 && r == EvtResult_Done; ++i) {
            MemoryHolder w = words({i, i * 3});
            r = m.port("cli").sendServerPort(7, &w);
        }
        return r;
    }));
    // These sends return before the server has handled the events, so the count is polled. Once
    // all 100 are there, the index check below proves that they arrived complete and in sending
    // order.
    ASSERT_TRUE(waitFor([&] { return receivedCount(p.server, "srv") == 100; }));
    auto got = p.server.call([](ManagerThread& m) { return m.port("srv").received; });
    for (UINT32 i = 0; i < 100; ++i) {
        EXPECT_EQ((std::vector<UINT32>{i, i * 3}), got[i].words);
        EXPECT_EQ("sock-cli", got[i].source);
    }
    auto sync = askServer(p.client, "cli", 9, {21, 2});
    EXPECT_EQ(1u, sync.first);
    // The harness port answers a synchronous event with the event number plus 1000, followed by
    // each payload word doubled: event 9 with {21, 2} gives {1009, 42, 4}. Other tests in this
    // file expect answers built the same way.
    EXPECT_EQ((std::vector<UINT32>{1009, 42, 4}), sync.second);

    auto back = p.server.call([](ManagerThread& m) {
        MemoryHolder w = words({8});
        MemoryHolder reply(EventPayloadSizeDefault);
        // The first send addresses client 0 and waits for its reply, {1012, 16} for event 12 and
        // the word 8. The second names no client and has no payload. Together they make the two
        // events that the client must have received below.
        EventResult r = m.port("srv").sendClientPort(0u, 12, &w, &reply);
        EventResult a = m.port("srv").sendClientPort(13, nullptr);
        return std::make_tuple(r, readWords(reply), a);
    });
    EXPECT_EQ(1u, std::get<0>(back));
    EXPECT_EQ((std::vector<UINT32>{1012, 16}), std::get<1>(back));
    EXPECT_EQ(1u, std::get<2>(back));
    ASSERT_TRUE(waitFor([&] { return receivedCount(p.client, "cli") == 2; }));
    EXPECT_EQ("sock-srv", p.client.call([](ManagerThread& m) { return m.port("cli").received[1].source; }));

    // A disconnect is answered by the server before it returns, so the server's list can be
    // checked without polling. It was also the last use of the connection, so the client holds
    // none afterwards.
    EXPECT_EQ(1u, p.client.call([](ManagerThread& m) { return m.port("cli").disconnect("sock-srv"); }));
    EXPECT_EQ(std::vector<std::string>{"sock-cli"},
              p.server.call([](ManagerThread& m) { return m.port("srv").disconnections; }));
    EXPECT_TRUE(connectionsOf(p.client).empty());
}

TEST(SocketPort, TwoEntitiesShareOneConnectionAndRegistrationNumbersDiffer) {
    SocketPair p;
    p.publish("s1", "share-1");
    p.publish("s2", "share-2");
    ASSERT_EQ(1u, p.client.call([](ManagerThread& m) { return m.addPort("c1").connect("share-1", "c1"); }));
    ASSERT_EQ(1u, p.client.call([](ManagerThread& m) { return m.addPort("c2").connect("share-2", "c2"); }));
    auto mine = connectionsOf(p.client);
    ASSERT_EQ(1u, mine.size());
    // Both names resolve to the same address and port, so the second connect reuses the open
    // connection and raises its use count. Each side counts for itself, and both must reach 2.
    EXPECT_EQ(2, mine[0].useCount);
    auto theirs = connectionsOf(p.server);
    ASSERT_EQ(1u, theirs.size());
    EXPECT_EQ(2, theirs[0].useCount);

    auto numbers = p.client.call([](ManagerThread& m) {
        return std::make_pair(socketEntity(m.port("c1"))->getConnectedInfo().from,
                              socketEntity(m.port("c2"))->getConnectedInfo().from);
    });
    EXPECT_NE(numbers.first, numbers.second);
    // Each entity takes the next number from one sequence in its manager. With a shared
    // connection, the socket alone can't tell which entity an event belongs to, so these numbers
    // have to differ.
    EXPECT_EQ(numbers.first + 1, numbers.second);

    // Events of both entities travel on the one connection to the right ports.
    p.client.call([](ManagerThread& m) {
        MemoryHolder a = words({1});
        MemoryHolder b = words({2});
        m.port("c1").sendServerPort(5, &a);
        m.port("c2").sendServerPort(5, &b);
        return 0;
    });
    ASSERT_TRUE(waitFor([&] { return receivedCount(p.server, "s1") == 1 && receivedCount(p.server, "s2") == 1; }));
    EXPECT_EQ("c2", p.server.call([](ManagerThread& m) { return m.port("s2").received[0].source; }));

    // Leaving one of the two entities only lowers the use count from 2 to 1. The connection closes
    // with the second disconnect; closing it at the first would cut off c2.
    EXPECT_EQ(1u, p.client.call([](ManagerThread& m) { return m.port("c1").disconnect("share-1"); }));
    mine = connectionsOf(p.client);
    ASSERT_EQ(1u, mine.size());
    EXPECT_EQ(1, mine[0].useCount);
    EXPECT_EQ(1u, p.client.call([](ManagerThread& m) { return m.port("c2").disconnect("share-2"); }));
    EXPECT_TRUE(connectionsOf(p.client).empty());
}

TEST(SocketPort, DebugPortClientsAreKeptApart) {
    SocketPair p;
    p.publish("srv", "dbg-srv");
    ASSERT_EQ(1u, p.client.call([](ManagerThread& m) { return m.addPort("mon").connect("dbg-srv", DebugPortName); }));
    // A client that connects under DebugPortName goes into the debug count and not into the
    // registered ports. The port's connection handler isn't told of it either, so connections
    // stays empty.
    auto counts = p.server.call([](ManagerThread& m) {
        PortEntity* e = m.port("srv").getPortEntity(0);
        return std::make_tuple(e->getRegisteredPortsSum(), e->getDebugPortsSum(), m.port("srv").getDebugPortsCount(),
                               m.port("srv").connections.size());
    });
    EXPECT_EQ(0u, std::get<0>(counts));
    EXPECT_EQ(1u, std::get<1>(counts));
    EXPECT_EQ(1u, std::get<2>(counts));
    EXPECT_EQ(0u, std::get<3>(counts));
    // The monitor heard of the attachment: the client list starts, then the port is not held.
    ASSERT_TRUE(waitFor([&] { return receivedCount(p.client, "mon") >= 3; }));

    // A real client registers; the monitor is told.
    ManagerThread other(socketManager);
    ASSERT_EQ(1u, other.call([](ManagerThread& m) { return m.addPort("cli").connect("dbg-srv", "real-cli"); }));
    EXPECT_EQ(1u, p.server.call([](ManagerThread& m) { return m.port("srv").getClientPortsSum(); }));
    // The received list is fetched again in each round, since the notice about the new client
    // comes asynchronously. Nine bytes of text take three payload words, so the length word is
    // followed by three more; the size check makes sure that words[1] exists before it is
    // compared.
    ASSERT_TRUE(waitFor([&] {
        auto got = p.client.call([](ManagerThread& m) { return m.port("mon").received; });
        for (auto const& r : got)
            if (r.event == EvtTyp_Debug_PortName && r.words.size() >= 3) {
                // A string "real-cli" with its terminator: length 9, then the characters.
                if (r.words[0] == 9 && std::memcmp(&r.words[1], "real", 4) == 0) return true;
            }
        return false;
    }));
    // A debug event sent from the server's entity goes to the attached monitor. The wait looks at
    // the newest event, so Hold must be the last thing the monitor hears.
    EXPECT_EQ(1u, p.server.call([](ManagerThread& m) {
        return m.port("srv").getPortEntity(0)->sendDebugPort(EvtTyp_Debug_Hold, nullptr);
    }));
    EXPECT_TRUE(waitFor([&] {
        auto got = p.client.call([](ManagerThread& m) { return m.port("mon").received; });
        return !got.empty() && got.back().event == EvtTyp_Debug_Hold;
    }));
}

TEST(SocketPort, EventForAnUnknownEntityOrWithABadPayloadIsNotHandled) {
    EnvGuard base("EVTSRV_SOCKET_PORT", std::to_string(freeBasePort(2)).c_str());
    auto manager = socketManager();
    auto* socket = dynamic_cast<SocketPortManager*>(manager->getPortEntityManager(0));
    ASSERT_NE(nullptr, socket);
    RecordingPort port(manager.get());
    ASSERT_EQ(1u, port.makePublic("known"));
    // No entity was ever given the number 999, so each of these types has to end in result 15. The
    // event is handed straight to execEvent, which takes the network and a peer's timing out of
    // the test.
    for (UINT32 type : {UINT32(EventType_Async), UINT32(EventType_Sync), UINT32(EventType_Disconnect)}) {
        MemoryHolder h(EventPayloadSizeDefault);
        _event_header_t header;
        header.setEndian(2);
        header.setType(static_cast<_event_type_t>(type));
        header.setTo(999);
        header.store(h.getHeaderPointer());
        EXPECT_EQ(15u, socket->execEvent(h)) << "type " << type;
    }
    MemoryHolder bad(EventPayloadSizeDefault);
    _event_header_t header;
    header.setEndian(2);
    header.setType(EventType_Connect);
    header.store(bad.getHeaderPointer());
    Convertor::encode(bad, std::string("client"));
    Convertor::encode(bad, std::string("known"));
    // The decoder reads this word as the length of the address string, yet no bytes follow it. The
    // request has to be rejected on the length, without reading past the payload.
    Convertor::encode(bad, static_cast<UINT32>(400)); // an address longer than the payload
    // Encoding leaves the position at the end of the data. Without the rewind, decoding would
    // start there and fail for a different reason than the one tested.
    bad.rewind();
    EXPECT_EQ(15u, socket->execEvent(bad));
    // A well-formed request that names a peer this manager would not accept opens nothing.
    MemoryHolder far(EventPayloadSizeDefault);
    header.store(far.getHeaderPointer());
    Convertor::encode(far, std::string("client"));
    Convertor::encode(far, std::string("known"));
    // The address is neither loopback nor in an allow list, so both the asynchronous and the
    // synchronous entry must give 15. The checks below confirm that no connection was opened and
    // no client was registered.
    Convertor::encode(far, std::string("10.1.2.3"));
    Convertor::encode(far, static_cast<UINT16>(4000));
    far.rewind();
    EXPECT_EQ(15u, socket->execEvent(far));
    EXPECT_EQ(15u, socket->execEventInSync(EventType_Connect, far));
    EXPECT_TRUE(socket->getConnections().empty());
    EXPECT_EQ(0u, port.getClientPortsSum());
    EXPECT_TRUE(port.received.empty());
}

TEST(SocketPort, HeadersFromAPeerOfTheOtherByteOrderAreReadCorrectly) {
    SocketPair p;
    p.publish("srv", "be-srv");
    int raw = connectLoopback(ownPort(p.server));
    ASSERT_GE(raw, 0);
    // The connect request has to name the address the server should use for this client. Giving
    // the port of the connection already open makes the server answer over it, so the test needs
    // no listener of its own.
    sockaddr_in local{};
    socklen_t length = sizeof local;
    getsockname(raw, reinterpret_cast<sockaddr*>(&local), &length);

    BigEndianWriter request;
    request.str("raw-be");
    request.str("be-srv");
    request.str("127.0.0.1");
    request.u16Slot(ntohs(local.sin_port)); // this connection's own port: the server shares it
    // 77 is the number this peer chose for itself, and the answer must be addressed to it. The
    // payload size counts the padding as well: 12 + 12 + 16 + 4 = 44 bytes.
    auto bytes = BigEndianWriter::header(EventType_Connect, 77, 0, static_cast<UINT32>(request.bytes.size()), 0);
    bytes.insert(bytes.end(), request.bytes.begin(), request.bytes.end());
    ASSERT_TRUE(sendAll(raw, bytes));

    _event_header_t answer;
    ASSERT_TRUE(recvAll(raw, &answer, 28));
    // The server answers in its own byte order and marks it with 2, so the getters below are
    // passed 2 and swap nothing. For a Return, the event field carries the result code, here 1.
    EXPECT_EQ(2, answer.getEndian());
    EXPECT_EQ(EventType_Return, answer.getType(2));
    EXPECT_EQ(77, answer.getTo(2));
    EXPECT_EQ(1u, answer.getEvent(2));
    ASSERT_EQ(12u, answer.getSize(2));
    SINT32 body[3];
    ASSERT_TRUE(recvAll(raw, body, 12));
    // The first two words are the numbers of the server's entity and of this registration. Later
    // events must carry them as receiver and sender, or the server can't match them to this
    // client. The third word is the reply payload of the connect.
    SINT32 const serverId = body[0], registration = body[1];
    EXPECT_EQ(0xC0FFEE, body[2]);
    EXPECT_EQ(std::vector<std::string>{"raw-be"}, p.server.call([](ManagerThread& m) { return m.port("srv").connections; }));

    // An asynchronous event, then a synchronous one, both big-endian.
    BigEndianWriter event;
    // Four different bytes show whether the payload is converted and not just the header:
    // unconverted, the value would arrive as 0x04030201.
    event.u32(0x01020304);
    event.u32(7);
    bytes = BigEndianWriter::header(EventType_Async, serverId, registration, 8, 5);
    bytes.insert(bytes.end(), event.bytes.begin(), event.bytes.end());
    ASSERT_TRUE(sendAll(raw, bytes));
    BigEndianWriter question;
    question.u32(21);
    // The synchronous event is sent without waiting for the asynchronous one. One connection keeps
    // its order, so when the answer comes, both events have been handled and received can be
    // checked without polling.
    bytes = BigEndianWriter::header(EventType_Sync, serverId, registration, 4, 9);
    bytes.insert(bytes.end(), question.bytes.begin(), question.bytes.end());
    ASSERT_TRUE(sendAll(raw, bytes));

    ASSERT_TRUE(recvAll(raw, &answer, 28));
    EXPECT_EQ(EventType_Return, answer.getType(2));
    EXPECT_EQ(1u, answer.getEvent(2));
    ASSERT_EQ(8u, answer.getSize(2));
    UINT32 reply[2];
    ASSERT_TRUE(recvAll(raw, reply, 8));
    EXPECT_EQ(1009u, reply[0]);
    EXPECT_EQ(42u, reply[1]);
    auto got = p.server.call([](ManagerThread& m) { return m.port("srv").received; });
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ("raw-be", got[0].source);
    EXPECT_EQ(5u, got[0].event);
    EXPECT_EQ((std::vector<UINT32>{0x01020304, 7}), got[0].words);
    EXPECT_EQ((std::vector<UINT32>{21}), got[1].words);
    close(raw);
}

TEST(SocketPort, AnOversizedHeaderEndsTheConnection) {
    SocketPair p;
    p.publish("srv", "big-srv");
    int raw = connectLoopback(ownPort(p.server));
    ASSERT_GE(raw, 0);
    // The server must have accepted the connection first. Otherwise the empty list expected at the
    // end could simply mean that it was never there.
    ASSERT_TRUE(waitFor([&] { return connectionsOf(p.server).size() == 1; }));
    // The announced size is one byte above the limit and no payload follows, so the server must
    // give up on the header alone and not wait for data.
    auto bytes = BigEndianWriter::header(EventType_Async, 0, 0, PortEntityManager::MaxEventSize + 1, 1);
    ASSERT_TRUE(sendAll(raw, bytes));
    char c;
    pollfd pfd{raw, POLLIN, 0};
    ASSERT_EQ(1, poll(&pfd, 1, test_deadline::kMustComeMs));
    EXPECT_LE(recv(raw, &c, 1, 0), 0); // end of file or reset
    EXPECT_TRUE(waitFor([&] { return connectionsOf(p.server).empty(); }));
    close(raw);
}

TEST(SocketPort, DelayedEventsGoBeforeALaterUndelayedOne) {
    SocketPair p;
    p.publish("srv", "delay-srv");
    ASSERT_EQ(1u, p.client.call([](ManagerThread& m) { return m.addPort("cli").connect("delay-srv", "delay-cli"); }));
    p.client.call([](ManagerThread& m) {
        for (UINT32 i = 0; i < 3; ++i) {
            MemoryHolder w = words({i});
            // EvtBehave_CanDelay lets the transport keep the event in the connection's buffer.
            // Each takes a 28-byte header and one 4-byte word, which gives the 3 * 32 = 96 delayed
            // bytes checked below while the server has received nothing.
            m.port("cli").sendServerPort(7, &w, nullptr, EvtBehave_CanDelay);
        }
        return 0;
    });
    auto mine = connectionsOf(p.client);
    ASSERT_EQ(1u, mine.size());
    EXPECT_EQ(3u * 32u, mine[0].delayedBytes);
    EXPECT_EQ(0u, receivedCount(p.server, "srv"));
    p.client.call([](ManagerThread& m) {
        MemoryHolder w = words({3});
        // An event without the delay flag forces the buffer out ahead of itself. The words 0 to 3
        // must arrive in that order, and the buffer must be empty again.
        return m.port("cli").sendServerPort(7, &w);
    });
    ASSERT_TRUE(waitFor([&] { return receivedCount(p.server, "srv") == 4; }));
    auto got = p.server.call([](ManagerThread& m) { return m.port("srv").received; });
    for (UINT32 i = 0; i < 4; ++i) EXPECT_EQ(i, got[i].words.at(0));
    EXPECT_EQ(0u, connectionsOf(p.client)[0].delayedBytes);
}

TEST(SocketPort, MakeLocalNoticesReachTheClients) {
    SocketPair p;
    p.publish("srv", "local-srv");
    ASSERT_EQ(1u, p.client.call([](ManagerThread& m) { return m.addPort("cli").connect("local-srv", "local-cli"); }));
    EXPECT_EQ(1u, p.server.call([](ManagerThread& m) { return m.port("srv").makeLocal(); }));
    ASSERT_TRUE(waitFor([&] {
        // The notice travels asynchronously, so it is polled for. By the time the client's port
        // has recorded it, its entity for the server must be gone, and with no user left the
        // connection closes too.
        return p.client.call([](ManagerThread& m) { return m.port("cli").makeLocals.size(); }) == 1;
    }));
    EXPECT_EQ(0u, p.client.call([](ManagerThread& m) { return m.port("cli").getPortEntitiesSum(); }));
    EXPECT_TRUE(waitFor([&] { return connectionsOf(p.client).empty(); }));
}

TEST(SocketPort, ConnectFailsWith11WhenNothingListensAndWith3WithoutAddress) {
    EnvGuard base("EVTSRV_SOCKET_PORT", std::to_string(freeBasePort(2)).c_str());
    EnvGuard retries("EVTSRV_CONNECT_RETRY_TIMES", "1");
    EnvGuard pause("EVTSRV_CONNECT_RETRY_SLEEP_TIME", "1");
    auto manager = socketManager();
    UINT16 const nobody = freeBasePort(1); // not the manager's own port, which is taken now
    announce("nobody-srv", nobody);
    auto* socket = dynamic_cast<SocketPortManager*>(manager->getPortEntityManager(0));
    // This only asks whether an address for the name is known, not whether anything listens there.
    // So nobody-srv counts as connectable although connecting to it fails.
    EXPECT_TRUE(socket->canConnectPort("nobody-srv"));
    EXPECT_FALSE(socket->canConnectPort("unknown-srv"));
    RecordingPort port(manager.get());
    {
        // The port is used here on the test's own thread and not through a ManagerThread, so the
        // test takes the manager's lock itself for the connect calls.
        std::lock_guard<EventPortManager> lock(*manager);
        EXPECT_EQ(11u, port.connect("nobody-srv", "me"));
        EXPECT_EQ(0u, port.getPortEntitiesSum());
        EXPECT_TRUE(socket->getConnections().empty());
        SocketPort entity(socket, &port, "direct");
        // The entity is built directly, so the result comes from the transport itself. A name
        // without an address gives 3, while a known address that refuses the connection gives 11.
        EXPECT_EQ(3u, entity.connect("unknown-srv", nullptr));
    }
    forget("nobody-srv");
}

TEST(SocketPort, DestructionWithOpenConnectionsEndsPromptly) {
    EnvGuard base("EVTSRV_SOCKET_PORT", std::to_string(freeBasePort(2)).c_str());
    auto manager = socketManager();
    auto* socket = dynamic_cast<SocketPortManager*>(manager->getPortEntityManager(0));
    // The raw peer stays open until after the manager is gone, so the destructor can't count on
    // the other side closing first.
    int raw = connectLoopback(socket->getOwnPort());
    ASSERT_GE(raw, 0);
    ASSERT_TRUE(waitFor([&] { return socket->getConnections().size() == 1; }));
    // The destructor runs on another thread so that a hang shows up as a missed deadline. After
    // the reset, socket points to a destroyed object and must not be used.
    auto done = std::async(std::launch::async, [&] { manager.reset(); });
    ASSERT_EQ(std::future_status::ready, done.wait_for(test_deadline::kMustCome));
    close(raw);
}

TEST(SocketPort, ForkedProcessesExchangeEvents) {
    UINT16 const base = freeBasePort(4);
    EnvGuard setting("EVTSRV_SOCKET_PORT", std::to_string(base).c_str());
    EnvGuard retries("EVTSRV_CONNECT_RETRY_TIMES", "1");
    EnvGuard timeout("EVTSRV_SYNC_TIME_OUT_TIME", "60000");
    int portPipe[2];
    ASSERT_EQ(0, pipe(portPipe));
    // Output still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        close(portPipe[0]);
        // The exit code tells the parent how far the child got: 10 stays when makePublic fails, 12
        // means the exchange was incomplete, and 0 means that everything matched.
        int code = 10;
        {
            // The child builds its manager after the fork, because threads don't survive one: only
            // the forking thread goes on in the child.
            auto manager = socketManager();
            auto* socket = dynamic_cast<SocketPortManager*>(manager->getPortEntityManager(0));
            {
                std::lock_guard<EventPortManager> lock(*manager);
                RecordingPort port(manager.get());
                bool turn = false;
                port.onReceive = [&turn](Received const& r) -> EventResult {
                    if (r.event == 99) turn = true;
                    return EvtResult_Done;
                };
                if (port.makePublic("sock-child") == EvtResult_Done) {
                    UINT16 own = socket->getOwnPort();
                    // The child may have moved past the base port, so it sends its real port
                    // through the pipe. Writing after makePublic also tells the parent that the
                    // name can now be connected to.
                    if (write(portPipe[1], &own, sizeof own) == sizeof own) code = 11;
                    auto deadline = std::chrono::steady_clock::now() + test_deadline::kMustCome;
                    while (!turn && std::chrono::steady_clock::now() < deadline) manager->receiveEvent(5);
                    UINT32 sum = 0;
                    for (auto const& r : port.received)
                        if (r.event == 7) sum += r.words.at(0);
                    MemoryHolder report = words({sum});
                    MemoryHolder ask = words({4});
                    MemoryHolder reply(EventPayloadSizeDefault);
                    // The sum goes out as a plain event, and then a synchronous question must be
                    // answered with {1061, 8}, event 61 plus 1000 and the word 4 doubled. The
                    // success code needs all of it, in this order.
                    if (turn && port.sendClientPort(60, &report) == 1 &&
                        port.sendClientPort(61, &ask, &reply) == 1 && readWords(reply) == std::vector<UINT32>{1061, 8})
                        code = 0;
                    else
                        code = 12;
                }
            }
        }
        close(portPipe[1]);
        // _exit leaves without running the exit handlers and static destructors copied from the
        // parent, so the child never continues into the rest of the test run.
        _exit(code);
    }
    // While the parent holds a write end open, the pipe can't report end of file. With it closed,
    // a child that dies early makes the read return 0 and heard false, without waiting for the
    // full limit.
    close(portPipe[1]);
    UINT16 childPort = 0;
    pollfd pfd{portPipe[0], POLLIN, 0};
    bool heard = poll(&pfd, 1, test_deadline::kMustComeMs) == 1 && read(portPipe[0], &childPort, sizeof childPort) == sizeof childPort;
    close(portPipe[0]);
    if (heard) {
        announce("sock-child", childPort);
        // The parent's manager starts its search one above the child's port, which is in use.
        EnvGuard mine("EVTSRV_SOCKET_PORT", std::to_string(childPort + 1).c_str());
        ManagerThread client(socketManager);
        EXPECT_EQ(1u, client.call([](ManagerThread& m) { return m.addPort("cli").connect("sock-child", "parent"); }));
        auto sent = sendBurst(client, "cli", 10);
        EXPECT_EQ(1u, std::get<0>(sent));
        EXPECT_EQ(1u, std::get<1>(sent));
        EXPECT_EQ((std::vector<UINT32>{1009, 42}), std::get<2>(sent));
        EXPECT_EQ(1u, std::get<3>(sent));
        EXPECT_TRUE(waitFor([&] {
            // The child doesn't call makeLocal. The notice comes from its port going out of scope,
            // so this also covers a server that ends while clients are connected.
            return client.call([](ManagerThread& m) { return m.port("cli").makeLocals.size(); }) == 1;
        }));
        auto got = client.call([](ManagerThread& m) { return m.port("cli").received; });
        ASSERT_EQ(2u, got.size());
        // The child adds up the words of the event 7 burst: 1 + 2 + ... + 10 = 55. A lost or
        // doubled event would change the sum.
        EXPECT_EQ((std::vector<UINT32>{55}), got[0].words);
        EXPECT_EQ("sock-child", got[0].source);
        EXPECT_TRUE(got[1].sync);
        forget("sock-child");
    }
    int status = -1;
    // The child is reaped before the ASSERTs below, so a failed handshake doesn't leave a zombie
    // behind.
    bool ended = reapChild(child, status);
    ASSERT_TRUE(heard);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
}

TEST(SocketPort, RequestsWhileTheServerWaitsAreRefusedOrDeferredAsThePortAnswers) {
    SocketPair p; // p.client is refused
    // The waiter stays blocked for as long as the requests below take, so the time limit must be
    // far longer than that. It is set before the waiter's manager is created.
    EnvGuard timeout("EVTSRV_SYNC_TIME_OUT_TIME", "60000");
    ManagerThread blocker(socketManager);
    ManagerThread waiter(socketManager);
    ManagerThread early(socketManager);
    ManagerThread later(socketManager);
    ASSERT_EQ(1u, blocker.call([](ManagerThread& m) { return m.addPort("b").makePublic("sock-blocked"); }));
    announce("sock-blocked", ownPort(blocker));
    // The pointer is kept because the test must reach this port later, while the waiter's thread
    // is blocked and can't run a call.
    RecordingPort* busy = waiter.call([](ManagerThread& m) { return &m.addPort("srv"); });
    ASSERT_EQ(1u, waiter.call([busy](ManagerThread&) { return busy->makePublic("sock-busy"); }));
    announce("sock-busy", ownPort(waiter));
    ASSERT_EQ(1u, waiter.call([](ManagerThread& m) { return m.addPort("out").connect("sock-blocked", "waiter"); }));
    ASSERT_EQ(1u, early.call([](ManagerThread& m) { return m.addPort("e").connect("sock-busy", "early"); }));

    // Freeze the blocker, then have the waiter wait for the blocker's answer.
    Freeze frozen(blocker);
    ASSERT_TRUE(waitFor([&] { return frozen.isFrozen(); }));
    std::atomic<bool> sending{false};
    std::atomic<SINT64> syncResult{-1};
    postSyncSend(waiter, "out", 4, sending, syncResult);
    ASSERT_TRUE(waitFor([&] { return sending.load(); }));
    // The waiter's thread is in its send: whatever arrives now meets its wait.
    EventResult const refused =
        p.client.call([](ManagerThread& m) { return m.addPort("cli").connect("sock-busy", "late"); });
    // Early already fills the one place the port allows, so late was turned away with 20. Raising
    // the limit to 2 makes the port accept the next request, which is what makes it a deferred
    // one.
    busy->connectionLimit = 2;
    EventResult const deferred =
        later.call([](ManagerThread& m) { return m.addPort("l").connect("sock-busy", "deferred"); });
    EventResult const left = early.call([](ManagerThread& m) { return m.port("e").disconnect("sock-busy"); });
    // The value is taken before the blocker is released: -1 means that the synchronous send hasn't
    // returned. All three requests were therefore answered during the wait. The checks come after
    // the release, so a failure doesn't leave the waiter stuck.
    bool const stillWaiting = syncResult.load() == -1;
    frozen.release();

    EXPECT_TRUE(stillWaiting);
    EXPECT_EQ(20u, refused);
    EXPECT_EQ(0u, p.client.call([](ManagerThread& m) { return m.port("cli").getPortEntitiesSum(); }));
    EXPECT_EQ(1u, deferred); // answered at once, registered after the wait
    EXPECT_EQ(1u, left);     // answered at once, carried out after the wait
    ASSERT_TRUE(waitFor([&] { return syncResult.load() == 1; }));
    ASSERT_TRUE(waitFor([&] {
        // The three entries are two connections, early and deferred, and one disconnection, early.
        // That leaves one client registered; the refused client appears in none of the lists.
        return waiter.call([busy](ManagerThread&) { return busy->disconnections.size() + busy->connections.size(); }) == 3;
    }));
    auto server = clientsOf(waiter, busy);
    EXPECT_EQ((std::vector<std::string>{"early", "deferred"}), std::get<0>(server));
    EXPECT_EQ(std::vector<std::string>{"early"}, std::get<1>(server));
    EXPECT_EQ(1u, std::get<2>(server));
    // The deferred client is served like any other.
    EXPECT_EQ(1u, later.call([](ManagerThread& m) {
        MemoryHolder w = words({6});
        MemoryHolder reply(EventPayloadSizeDefault);
        return m.port("l").sendServerPort(3, &w, &reply);
    }));
    forget("sock-blocked");
    forget("sock-busy");
}

TEST(SocketPort, BrokenConnectionIsAFailedSendNotASignal) {
    EnvGuard base("EVTSRV_SOCKET_PORT", std::to_string(freeBasePort(2)).c_str());
    auto manager = socketManager();
    auto* socket = dynamic_cast<SocketPortManager*>(manager->getPortEntityManager(0));
    int ends[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends));
    // With the other end closed, a write raises SIGPIPE by default and would end the test process.
    // The transport must report result 11 instead.
    close(ends[1]);
    char data[8] = {};
    iovec part{data, sizeof data};
    EXPECT_EQ(11u, socket->writeData(ends[0], &part, 1)); // still here: no SIGPIPE
    sigset_t pending;
    sigpending(&pending);
    // Blocking the signal would keep the process alive too, but leave it pending, to strike once
    // unblocked. This check rules that out.
    EXPECT_EQ(0, sigismember(&pending, SIGPIPE));
    close(ends[0]);
}

// A peer's header may announce far more than it sends: the holder grows only with what
// came, and an event larger than one growth step still arrives whole.
TEST(SocketPort, AnAnnouncedSizeIsNotReservedAhead) {
    EnvGuard base("EVTSRV_SOCKET_PORT", std::to_string(freeBasePort(2)).c_str());
    auto manager = socketManager();
    auto* socket = dynamic_cast<SocketPortManager*>(manager->getPortEntityManager(0));
    // A short limit keeps the test quick when a started event never gets completed.
    socket->setPartialReadTimeOut(20);
    {
        int ends[2];
        ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends));
        auto bytes = BigEndianWriter::header(EventType_Async, 0, 0, PortEntityManager::MaxEventSize, 1);
        // The header announces the largest size allowed, but only 100 bytes follow before the end
        // closes. The read has to fail with 11, and the capacity must stay within 256 KiB although
        // the announced size passed the limit check.
        bytes.resize(bytes.size() + 100, 0x5A);
        ASSERT_TRUE(sendAll(ends[1], bytes));
        close(ends[1]);
        MemoryHolder holder(EventPayloadSizeDefault);
        EXPECT_EQ(11u, socket->readEvent(ends[0], holder));
        EXPECT_LE(holder.getCapacity(), 256u * 1024u);
        close(ends[0]);
    }
    {
        int ends[2];
        ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends));
        // The size is above 256 KiB, so the holder must grow while reading. It is also no multiple
        // of four, so the stored size is rounded up to (300001 + 3) & ~3 = 300004.
        UINT32 const size = 300001;
        auto bytes = BigEndianWriter::header(EventType_Async, 0, 0, size, 1);
        // The pattern repeats every 251 bytes, which doesn't line up with power-of-two block
        // sizes. A block that was lost, doubled or shifted would therefore show in the comparison.
        for (UINT32 i = 0; i < size; ++i)
            bytes.push_back(static_cast<UINT8>(i * 7 % 251));
        // The socket holds less than the event: the rest is written while it is read.
        std::thread writer([&] {
            size_t sent = 0;
            while (sent < bytes.size()) {
                ssize_t n = send(ends[1], bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
        });
        // The writer runs alongside and may pause between pieces, so the 20 used above would be
        // too tight here.
        socket->setPartialReadTimeOut(5000);
        pollfd p{ends[0], POLLIN, 0};
        ASSERT_EQ(1, poll(&p, 1, test_deadline::kMustComeMs));
        MemoryHolder holder(EventPayloadSizeDefault);
        EventResult r = socket->readEvent(ends[0], holder);
        writer.join();
        ASSERT_EQ(1u, r);
        ASSERT_EQ(holder.getSize(), (size + 3) & ~3u);
        // The 28 header bytes are skipped, as the holder's payload starts after them. The check
        // that follows looks at the first padding byte, which must be zero and not left over from
        // earlier memory.
        EXPECT_EQ(0, std::memcmp(holder.getPointer(), bytes.data() + 28, size));
        EXPECT_EQ(0, holder.getPointer()[size]);
        close(ends[0]);
        close(ends[1]);
    }
}

namespace {

// A name service that remembers what it was told.
class RecordingFinder : public PortFinder {
public:
    _PortEntityKind getFindPortKind() override { return PortEntityKind_Socket; }
    bool canConnectPort(char const* name) override { return std::string(name) == known; }
    bool getPortInfoOverNetwork(char const* name, char* address, unsigned short& port) override {
        if (std::string(name) != known) return false;
        // The caller's buffer must hold ten bytes, the terminator included; the test passes one of
        // AddressSize.
        std::strcpy(address, "127.0.0.1");
        port = knownPort;
        return true;
    }
    bool registerPortInfoOverNetwork(char const* name, char*, unsigned short port) override {
        registered.push_back(std::string(name) + ":" + std::to_string(port));
        return true;
    }
    bool unregisterPortInfoOverNetwork(char const* name, char*, unsigned short) override {
        unregistered.push_back(name);
        return true;
    }
    std::string known;
    unsigned short knownPort = 0;
    std::vector<std::string> registered, unregistered;
};

} // namespace

TEST(SocketPort, PortFinderLearnsANameOnceAndLosesItWithTheLastEntity) {
    EnvGuard base("EVTSRV_SOCKET_PORT", std::to_string(freeBasePort(2)).c_str());
    auto manager = socketManager();
    auto* socket = dynamic_cast<SocketPortManager*>(manager->getPortEntityManager(0));
    RecordingFinder finder;
    manager->setPortFinder(&finder);
    ASSERT_EQ(&finder, socket->getPortFinder());
    RecordingPort a(manager.get());
    RecordingPort b(manager.get());
    ASSERT_EQ(1u, a.makePublic("found"));
    // Both ports carry the same name on one listener, so the finder must hear of it once only.
    // Likewise, the first makeLocal keeps the entry and the second removes it; removing it earlier
    // would make b unreachable by name.
    ASSERT_EQ(1u, b.makePublic("found"));
    EXPECT_EQ(std::vector<std::string>{"found:" + std::to_string(socket->getOwnPort())}, finder.registered);
    EXPECT_EQ(1u, a.makeLocal());
    EXPECT_TRUE(finder.unregistered.empty());
    EXPECT_EQ(1u, b.makeLocal());
    EXPECT_EQ(std::vector<std::string>{"found"}, finder.unregistered);
    // Addresses come from the finder when the environment has none.
    finder.known = "elsewhere";
    finder.knownPort = 4321;
    char address[SocketPortManager::AddressSize] = {};
    UINT16 port = 0;
    EXPECT_TRUE(socket->canConnectPort("elsewhere"));
    ASSERT_TRUE(socket->getAddress("elsewhere", address, port));
    EXPECT_STREQ("127.0.0.1", address);
    EXPECT_EQ(4321, port);
    EXPECT_FALSE(socket->canConnectPort("nowhere"));
    // The finder is declared after the manager and is destroyed before it. Taking the pointer back
    // keeps the manager from using a finder that no longer exists.
    manager->clearPortFinder(&finder);
}

TEST(SocketPort, ListenAddressAndAcceptedPeersFollowTheSettings) {
    // The value stays in network byte order, as inet_pton stores it, and isPeerAllowed is given it
    // in that form.
    auto address = [](char const* text) {
        in_addr a{};
        inet_pton(AF_INET, text, &a);
        return static_cast<UINT32>(a.s_addr);
    };
    {
        EnvGuard base("EVTSRV_SOCKET_PORT", std::to_string(freeBasePort(2)).c_str());
        EnvGuard where("EVTSRV_SOCKET_LISTEN_ADDRESS", "127.0.0.2");
        EnvGuard allow("EVTSRV_SOCKET_ALLOW", "10.1.2.3, bad,10.9.9.9");
        auto manager = socketManager();
        auto* socket = dynamic_cast<SocketPortManager*>(manager->getPortEntityManager(0));
        EXPECT_STREQ("127.0.0.2", socket->getOwnAddress());
        int there = connectLoopback(socket->getOwnPort(), "127.0.0.2");
        int here = connectLoopback(socket->getOwnPort(), "127.0.0.1");
        EXPECT_GE(there, 0);
        EXPECT_LT(here, 0);
        if (there >= 0) close(there);
        if (here >= 0) close(here);
        EXPECT_TRUE(socket->isPeerAllowed(address("127.0.0.1")));
        EXPECT_TRUE(socket->isPeerAllowed(address("127.8.0.1")));
        EXPECT_TRUE(socket->isPeerAllowed(address("10.9.9.9")));
        EXPECT_TRUE(socket->isPeerAllowed(address("10.1.2.3")));
        EXPECT_FALSE(socket->isPeerAllowed(address("10.1.2.4")));
    }
    {
        EnvGuard base("EVTSRV_SOCKET_PORT", std::to_string(freeBasePort(2)).c_str());
        EnvGuard where("EVTSRV_SOCKET_LISTEN_ADDRESS", "not an address");
        // Without an allow list, the addresses outside the loopback range tried below are refused.
        EnvGuard allow("EVTSRV_SOCKET_ALLOW", nullptr);
        auto manager = socketManager();
        auto* socket = dynamic_cast<SocketPortManager*>(manager->getPortEntityManager(0));
        EXPECT_STREQ("127.0.0.1", socket->getOwnAddress());
        EXPECT_FALSE(socket->isPeerAllowed(address("10.1.2.3")));
        EXPECT_FALSE(socket->isPeerAllowed(address("192.168.1.1")));
    }
}
