// The thread, FIFO and socket transports against the raw channel under each, in
// one run. Each benchmark times both in every iteration and reports the ratio
// transport / raw (counter "ratio"), plus both times per round in microseconds.
//  - thread transport ping-pong (synchronous event) vs a raw pipe ping-pong
//  - FIFO transport ping-pong (synchronous event) vs a raw FIFO ping-pong
//    (both ping-pongs also against the floor: the raw channel making the system
//    calls a transport hop cannot do without, see FloorEcho)
//  - socket transport stream (asynchronous 996-byte events) vs a raw loopback TCP stream
#include "services/events/Convertor.h"
#include "services/events/EventPort.h"
#include "services/events/EventPortManager.h"
#include "services/events/FifoPortManager.h"
#include "services/events/SocketPortManager.h"
#include "services/events/ThreadPortManager.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <string>
#include <sys/ipc.h>
#include <sys/select.h>
#include <sys/sem.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>

using namespace EvtSrv_tollan;
using Clock = std::chrono::steady_clock;

namespace {

constexpr UINT32 PingWords = 4;
constexpr UINT32 StreamEvents = 256;
// The server thread's receive pass: each select waits at most what is left of it.
constexpr int ReceivePassMs = 5;

// Answers a synchronous event with its payload; counts asynchronous bytes.
class EchoPort : public EventPort {
public:
    using EventPort::EventPort;
    EventResult receiveMain(char const*, UINT32, MemoryHolder* payload, MemoryHolder* reply) override {
        if (reply && payload) *reply += *payload;
        if (!reply && payload) bytes.fetch_add(payload->getSize(), std::memory_order_release);
        return EvtResult_Done;
    }
    std::atomic<UINT64> bytes{0};
};

std::unique_ptr<EventPortManager> managerWith(std::unique_ptr<PortEntityManager> (*factory)(EventPortManager&)) {
    EventPortManager::Options options;
    static EventPortManager::TransportRow const none[] = {{nullptr, nullptr}};
    options.transports = none;
    options.transportsCount = 0;
    auto manager = std::make_unique<EventPortManager>(std::move(options));
    manager->addPortEntityManager(factory(*manager));
    return manager;
}

// A server manager with one published echo port, driven by its own thread; the
// client manager is driven by the benchmark's thread.
class Link {
public:
    Link(std::unique_ptr<PortEntityManager> (*factory)(EventPortManager&), char const* name) {
        server_ = managerWith(factory);
        echo_ = std::make_unique<EchoPort>(server_.get());
        echo_->makePublic(name);
        thread_ = std::thread([this] {
            server_->lock();
            while (!stop_.load(std::memory_order_acquire)) server_->receiveEvent(ReceivePassMs);
            server_->unlock();
        });
        client_ = managerWith(factory);
        port_ = std::make_unique<EventPort>(client_.get());
        client_->lock();
        ok_ = port_->connect(name, "bench-client") == EvtResult_Done;
    }
    Link(Link const&) = delete;
    Link& operator=(Link const&) = delete;
    ~Link() {
        port_.reset();
        client_->unlock();
        client_.reset();
        stop_.store(true, std::memory_order_release);
        server_->exitSelect();
        thread_.join();
        echo_.reset();
        server_.reset();
    }
    bool ok() const { return ok_; }
    EventPort& client() { return *port_; }
    EchoPort& echo() { return *echo_; }
    EventPortManager& clientManager() { return *client_; }

private:
    std::unique_ptr<EventPortManager> server_;
    std::unique_ptr<EchoPort> echo_;
    std::unique_ptr<EventPortManager> client_;
    std::unique_ptr<EventPort> port_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    bool ok_ = false;
};

// Two one-way channels (pipes or FIFOs) and a thread that echoes what arrives.
class RawEcho {
public:
    RawEcho(int toEcho, int fromEcho, int echoIn, int echoOut)
        : out_(toEcho), in_(fromEcho), echoIn_(echoIn), echoOut_(echoOut) {
        thread_ = std::thread([this] {
            char buf[64];
            for (;;) {
                ssize_t n = read(echoIn_, buf, sizeof buf);
                if (n <= 0) return;
                if (write(echoOut_, buf, static_cast<size_t>(n)) != n) return;
            }
        });
    }
    RawEcho(RawEcho const&) = delete;
    RawEcho& operator=(RawEcho const&) = delete;
    ~RawEcho() {
        close(out_);
        thread_.join();
        close(in_);
        close(echoIn_);
        close(echoOut_);
    }
    bool roundTrip(void const* data, size_t n) {
        if (write(out_, data, n) != static_cast<ssize_t>(n)) return false;
        char buf[64];
        size_t got = 0;
        while (got < n) {
            ssize_t r = read(in_, buf, sizeof buf);
            if (r <= 0) return false;
            got += static_cast<size_t>(r);
        }
        return true;
    }

private:
    int out_, in_, echoIn_, echoOut_;
    std::thread thread_;
};

std::unique_ptr<RawEcho> rawPipe() {
    int a[2], b[2];
    if (pipe(a) != 0 || pipe(b) != 0) return nullptr;
    return std::make_unique<RawEcho>(a[1], b[0], a[0], b[1]);
}

// Two FIFOs in dir, opened both ways: out/in on this side, echoIn/echoOut on the echo's.
struct TransportBenchFifoEnds {
    int out = -1, in = -1, echoIn = -1, echoOut = -1;
};

bool openFifoEnds(std::string const& dir, char const* prefix, TransportBenchFifoEnds& ends) {
    std::string const there = dir + "/" + prefix + "-there.fifo", back = dir + "/" + prefix + "-back.fifo";
    if (mkfifo(there.c_str(), 0600) != 0 || mkfifo(back.c_str(), 0600) != 0) return false;
    ends.echoIn = open(there.c_str(), O_RDONLY | O_NONBLOCK);
    ends.out = open(there.c_str(), O_WRONLY);
    ends.in = open(back.c_str(), O_RDONLY | O_NONBLOCK);
    ends.echoOut = open(back.c_str(), O_WRONLY);
    fcntl(ends.echoIn, F_SETFL, 0);
    fcntl(ends.in, F_SETFL, 0);
    unlink(there.c_str());
    unlink(back.c_str());
    return true;
}

std::unique_ptr<RawEcho> rawFifo(std::string const& dir) {
    TransportBenchFifoEnds e;
    if (!openFifoEnds(dir, "raw", e)) return nullptr;
    return std::make_unique<RawEcho>(e.out, e.in, e.echoIn, e.echoOut);
}

// The same channel as RawEcho, each hop making the system calls a transport hop
// cannot do without; its time is the floor the transport is measured against too.
//  - Thread: the sender writes a wake-up byte; the receiver selects with a time
//    limit, then drains the byte.
//  - Fifo: the sender takes the peer's System V semaphore and blocks SIGPIPE around
//    one writev of header and payload; the receiver selects with a time limit, then
//    reads the header and the payload apart (the header gives the payload's size).
//  - Both: the echo side's time limit is what is left of a receive pass of
//    ReceivePassMs, as the server's (a short limit costs the kernel more than a
//    long one: the limit is then its next timer), the other side's a long one,
//    as the synchronous time-out.
class FloorEcho {
public:
    enum class Kind { Thread, Fifo };
    FloorEcho(Kind kind, int toEcho, int fromEcho, int echoIn, int echoOut)
        : kind_(kind), out_(toEcho), in_(fromEcho), echoIn_(echoIn), echoOut_(echoOut) {
        if (kind_ == Kind::Fifo) {
            sem_ = semget(IPC_PRIVATE, 1, IPC_CREAT | 0600);
            if (sem_ >= 0) semctl(sem_, 0, SETVAL, 1);
        }
        thread_ = std::thread([this] {
            while (receiveHop(echoIn_, true))
                if (!sendHop(echoOut_)) return;
        });
    }
    FloorEcho(FloorEcho const&) = delete;
    FloorEcho& operator=(FloorEcho const&) = delete;
    ~FloorEcho() {
        close(out_);
        thread_.join();
        close(in_);
        close(echoIn_);
        close(echoOut_);
        if (sem_ >= 0) semctl(sem_, 0, IPC_RMID);
    }
    bool ok() const { return kind_ == Kind::Thread || sem_ >= 0; }
    bool roundTrip() { return sendHop(out_) && receiveHop(in_, false); }

private:
    bool semaphore(short delta) {
        sembuf op{0, delta, SEM_UNDO};
        return semop(sem_, &op, 1) == 0;
    }
    bool sendHop(int fd) {
        if (kind_ == Kind::Thread) {
            char const zero = 0;
            return write(fd, &zero, 1) == 1;
        }
        UINT8 header[EventHeaderSize] = {};
        UINT32 const payload[PingWords] = {0, 1, 2, 3};
        iovec parts[2] = {{header, sizeof header}, {const_cast<UINT32*>(payload), sizeof payload}};
        if (!semaphore(-1)) return false;
        sigset_t set, old;
        sigemptyset(&set);
        sigaddset(&set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &set, &old);
        bool const done = writev(fd, parts, 2) == static_cast<ssize_t>(sizeof header + sizeof payload);
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        return semaphore(1) && done;
    }
    bool readAll(int fd, void* data, size_t n) {
        auto* p = static_cast<char*>(data);
        while (n > 0) {
            ssize_t r = read(fd, p, n);
            if (r <= 0) return false;
            p += r;
            n -= static_cast<size_t>(r);
        }
        return true;
    }
    bool receiveHop(int fd, bool inPass) {
        int ready = 0;
        while (ready == 0) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            // A transport waits with a time limit (the synchronous time-out, the receive pass).
            timeval limit{10, 0};
            if (inPass) {
                auto now = Clock::now();
                if (now >= passEnd_) passEnd_ = now + std::chrono::milliseconds(ReceivePassMs);
                auto const left = std::chrono::duration_cast<std::chrono::microseconds>(passEnd_ - now).count();
                limit = {static_cast<time_t>(left / 1000000), static_cast<suseconds_t>(left % 1000000)};
            }
            ready = select(fd + 1, &set, nullptr, nullptr, &limit);
            // A pass that ends without an event starts the next one.
            if (ready == 0 && !inPass) return false;
        }
        if (ready != 1) return false;
        if (kind_ == Kind::Thread) {
            char buf[256];
            return read(fd, buf, sizeof buf) > 0;
        }
        UINT8 header[EventHeaderSize];
        UINT32 payload[PingWords];
        return readAll(fd, header, sizeof header) && readAll(fd, payload, sizeof payload);
    }

    Kind kind_;
    int out_, in_, echoIn_, echoOut_;
    int sem_ = -1;
    Clock::time_point passEnd_{}; // the echo thread's only
    std::thread thread_;
};

std::unique_ptr<FloorEcho> floorPipe() {
    int a[2], b[2];
    if (pipe(a) != 0 || pipe(b) != 0) return nullptr;
    return std::make_unique<FloorEcho>(FloorEcho::Kind::Thread, a[1], b[0], a[0], b[1]);
}

std::unique_ptr<FloorEcho> floorFifo(std::string const& dir) {
    TransportBenchFifoEnds e;
    if (!openFifoEnds(dir, "floor", e)) return nullptr;
    return std::make_unique<FloorEcho>(FloorEcho::Kind::Fifo, e.out, e.in, e.echoIn, e.echoOut);
}

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void report(benchmark::State& state, Clock::duration transport, Clock::duration raw) {
    double const rounds = static_cast<double>(state.iterations());
    state.counters["transport_us"] = micros(transport) / rounds;
    state.counters["raw_us"] = micros(raw) / rounds;
    state.counters["ratio"] = raw.count() > 0 ? static_cast<double>(transport.count()) / raw.count() : 0.0;
}

// Besides "ratio" (transport / raw), "floor_us" and "ratio_floor" (transport / floor)
// report the same channel with the system calls of a transport hop.
void pingPong(benchmark::State& state, Link& link, RawEcho& raw, FloorEcho& floor) {
    MemoryHolder payload(EventPayloadSizeDefault);
    for (UINT32 i = 0; i < PingWords; ++i) Convertor::encode(payload, i);
    MemoryHolder reply(EventPayloadSizeDefault);
    UINT32 const rawBytes[PingWords] = {0, 1, 2, 3};
    Clock::duration transport{}, baseline{}, least{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (link.client().sendServerPort(1, &payload, &reply) != EvtResult_Done) {
            state.SkipWithError("transport round trip failed");
            break;
        }
        auto t1 = Clock::now();
        if (!raw.roundTrip(rawBytes, sizeof rawBytes)) {
            state.SkipWithError("raw round trip failed");
            break;
        }
        auto t2 = Clock::now();
        if (!floor.roundTrip()) {
            state.SkipWithError("floor round trip failed");
            break;
        }
        auto t3 = Clock::now();
        transport += t1 - t0;
        baseline += t2 - t1;
        least += t3 - t2;
    }
    report(state, transport, baseline);
    state.counters["floor_us"] = micros(least) / static_cast<double>(state.iterations());
    state.counters["ratio_floor"] = least.count() > 0 ? static_cast<double>(transport.count()) / least.count() : 0.0;
}

struct TempDir {
    TempDir() {
        char templ[] = "/tmp/evtsrv-bench-XXXXXX";
        if (mkdtemp(templ)) path = templ;
        setenv("EVTSRV_FIFO_DIR", path.c_str(), 1);
    }
    ~TempDir() {
        unsetenv("EVTSRV_FIFO_DIR");
        rmdir(path.c_str());
    }
    std::string path;
};

void BM_ThreadTransportPingPongVsPipe(benchmark::State& state) {
    Link link(&createThreadPortManager, "bench-thread");
    auto raw = rawPipe();
    auto floor = floorPipe();
    if (!link.ok() || !raw || !floor) {
        state.SkipWithError("set-up failed");
        return;
    }
    pingPong(state, link, *raw, *floor);
}
BENCHMARK(BM_ThreadTransportPingPongVsPipe)->UseRealTime();

void BM_FifoTransportPingPongVsFifo(benchmark::State& state) {
    TempDir dir;
    {
        Link link(&createFifoPortManager, "bench-fifo");
        auto raw = rawFifo(dir.path);
        auto floor = floorFifo(dir.path);
        if (!link.ok() || !raw || !floor || !floor->ok()) {
            state.SkipWithError("set-up failed");
            return;
        }
        pingPong(state, link, *raw, *floor);
    }
}
BENCHMARK(BM_FifoTransportPingPongVsFifo)->UseRealTime();

// A loopback TCP stream with a reader thread that counts bytes.
class RawStream {
public:
    RawStream() {
        int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof sa;
        if (bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(listener, 1) != 0) return;
        getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &length);
        out_ = socket(AF_INET, SOCK_STREAM, 0);
        if (connect(out_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return;
        int on = 1;
        setsockopt(out_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        in_ = accept(listener, nullptr, nullptr);
        close(listener);
        thread_ = std::thread([this] {
            char buf[65536];
            for (;;) {
                ssize_t n = recv(in_, buf, sizeof buf, 0);
                if (n <= 0) return;
                bytes.fetch_add(static_cast<UINT64>(n), std::memory_order_release);
            }
        });
    }
    RawStream(RawStream const&) = delete;
    RawStream& operator=(RawStream const&) = delete;
    ~RawStream() {
        if (out_ >= 0) shutdown(out_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        if (out_ >= 0) close(out_);
        if (in_ >= 0) close(in_);
    }
    bool ok() const { return in_ >= 0 && out_ >= 0; }
    bool send(void const* data, size_t n) {
        return ::send(out_, data, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n);
    }
    std::atomic<UINT64> bytes{0};

private:
    int out_ = -1, in_ = -1;
    std::thread thread_;
};

template <class F> bool waitUntil(F done) {
    auto const deadline = Clock::now() + std::chrono::seconds(10);
    while (!done())
        if (Clock::now() > deadline) return false;
    return true;
}

void BM_SocketTransportStreamVsTcp(benchmark::State& state) {
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof sa;
    bind(probe, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    getsockname(probe, reinterpret_cast<sockaddr*>(&sa), &length);
    close(probe);
    std::string const base = std::to_string(ntohs(sa.sin_port));
    setenv("EVTSRV_SOCKET_PORT", base.c_str(), 1);
    setenv("EVTSRV_SOCKET_ADDRESS_bench-socket", "127.0.0.1", 1);
    setenv("EVTSRV_SOCKET_PORT_bench-socket", base.c_str(), 1);
    {
        Link link(&createSocketPortManager, "bench-socket");
        RawStream raw;
        if (!link.ok() || !raw.ok()) {
            state.SkipWithError("set-up failed");
        } else {
            MemoryHolder payload(EventPayloadSizeDefault);
            for (UINT32 i = 0; i < EventPayloadSizeDefault / 4; ++i) Convertor::encode(payload, i);
            std::vector<UINT8> chunk(EventHeaderSize + EventPayloadSizeDefault, 0x5A);
            Clock::duration transport{}, baseline{};
            UINT64 sentTransport = 0, sentRaw = 0;
            for (auto _ : state) {
                auto t0 = Clock::now();
                for (UINT32 i = 0; i < StreamEvents; ++i) link.client().sendServerPort(2, &payload);
                sentTransport += UINT64(StreamEvents) * payload.getSize();
                bool const a = waitUntil([&] { return link.echo().bytes.load(std::memory_order_acquire) >= sentTransport; });
                auto t1 = Clock::now();
                for (UINT32 i = 0; i < StreamEvents; ++i) raw.send(chunk.data(), chunk.size());
                sentRaw += UINT64(StreamEvents) * chunk.size();
                bool const b = waitUntil([&] { return raw.bytes.load(std::memory_order_acquire) >= sentRaw; });
                auto t2 = Clock::now();
                if (!a || !b) {
                    state.SkipWithError("stream stalled");
                    break;
                }
                transport += t1 - t0;
                baseline += t2 - t1;
            }
            report(state, transport, baseline);
            state.SetBytesProcessed(static_cast<int64_t>(sentTransport));
        }
    }
    unsetenv("EVTSRV_SOCKET_PORT");
    unsetenv("EVTSRV_SOCKET_ADDRESS_bench-socket");
    unsetenv("EVTSRV_SOCKET_PORT_bench-socket");
}
BENCHMARK(BM_SocketTransportStreamVsTcp)->UseRealTime();

} // namespace
