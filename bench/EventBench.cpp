// An event sent through the direct transport to a port's handler, against a plain
// virtual call of the same handler in the same run. Each send benchmark also times
// its baseline (the same handler work as one virtual call) for as many iterations
// right after its own loop and reports send / baseline as the counter "ratio";
// the sends with a payload also report "ratio_floor" against the same hops
// written plainly (floorSend below).
// Times are the thread's CPU time: the machines are shared, and wall time there
// counts other programs' turns.
#include "BenchRatio.h"

#include "services/events/Convertor.h"
#include "services/events/DirectPortManager.h"
#include "services/events/EventPort.h"
#include "services/events/EventPortManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace EvtSrv_tollan;

namespace {

class CountingPort : public EventPort {
public:
    using EventPort::EventPort;
    EventResult receiveMain(char const*, UINT32 event, MemoryHolder* payload, MemoryHolder* reply) override {
        sum += event + payload->getSize();
        if (reply) Convertor::encode(*reply, sum);
        return EvtResult_Done;
    }
    UINT32 sum = 0;
};

std::unique_ptr<PortEntityManager> createDirect(EventPortManager& owner) {
    return std::make_unique<DirectPortManager>(&owner);
}
constexpr EventPortManager::TransportRow directOnly[] = {{"EVTSRV_STOP_DIRECT", &createDirect}};

struct Setup {
    Setup() : manager(options()), server(&manager), client(&manager) {
        server.makePublic("bench-server");
        client.connect("bench-server", "bench-client");
    }
    static EventPortManager::Options options() {
        EventPortManager::Options o;
        o.transports = directOnly;
        o.transportsCount = 1;
        return o;
    }
    EventPortManager manager;
    CountingPort server;
    CountingPort client;
};

// The thread's CPU time, in seconds.
double eventBenchNow() { return tollan_bench::LoopClock::threadSeconds(); }

// The baseline body: the handler called directly, with the reply work a synchronous
// send makes it do.
void eventBenchBaselineLoop(Setup& s, MemoryHolder* payload, MemoryHolder* reply, benchmark::IterationCount n) {
    EventPort* target = &s.server;
    for (benchmark::IterationCount i = 0; i < n; ++i) {
        benchmark::DoNotOptimize(target);
        if (reply) reply->clear();
        benchmark::DoNotOptimize(target->receiveMain("bench-client", 7, payload, reply));
    }
}

// subject loop time, then the baseline for the same iterations.
void eventBenchReportRatio(benchmark::State& state, double subject, Setup& s, MemoryHolder* payload,
                           MemoryHolder* reply) {
    double const t0 = eventBenchNow();
    eventBenchBaselineLoop(s, payload, reply, state.iterations());
    double const baseline = eventBenchNow() - t0;
    state.counters["ratio"] = baseline > 0 ? subject / baseline : 0.0;
}

// The floor of a send: the same hops written plainly, without the event server.
// An out-of-line send walks the sender's connections (re-reading the list after
// each handler, which may change it), skips what is not a connected in-process
// peer, rewinds the payload and calls the receiving port's virtual receive; that
// checks for a hold and a monitor around the port's virtual handler (a handler
// may attach a monitor), and the send then looks at the result for a hold and a
// refusal. The handler is the subject's own. The receiver has external linkage
// and is reached through a pointer, as the event server's ports are, so that the
// compiler cannot prove its receive is the one that runs.
} // namespace

namespace event_bench_floor {
class FloorReceiver {
public:
    explicit FloorReceiver(EventPort* port) : port_(port) {}
    virtual ~FloorReceiver() = default;
    virtual EventResult receive(char const* source, UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                                UINT32) {
        if (held_ || monitored_) return EvtResult_NotHandled;
        EventResult const result = port_->receiveMain(source, event, payload, reply);
        if (monitored_) benchmark::DoNotOptimize(result);
        return result;
    }
    bool held_ = false;
    bool monitored_ = false;

private:
    EventPort* port_;
};
} // namespace event_bench_floor

namespace {
using event_bench_floor::FloorReceiver;

struct FloorLink {
    FloorReceiver* target;
    char const* peerName;
    bool inProcess;
};

struct FloorSender {
    std::vector<FloorLink*> links;
    char const* name = "bench-client";
};

[[gnu::noipa]] EventResult floorSend(FloorSender& sender, UINT32 event, MemoryHolder* payload,
                                        MemoryHolder* reply, UINT32 behavior) {
    EventResult result = EvtResult_NotHandled;
    for (std::size_t i = 0; i < sender.links.size(); ++i) {
        FloorLink* link = sender.links[i];
        if (!link->inProcess || !link->target || !*link->peerName) continue;
        payload->rewind();
        result = link->target->receive(sender.name, event, payload, reply, behavior);
        if (reply) reply->rewind();
        if (result == EvtResult_Stacked && !reply) result = EvtResult_Done;
        if (result == EvtResult_Retry) return result;
    }
    return result;
}

// The floor for the same iterations, in seconds.
double eventBenchFloorLoop(Setup& s, MemoryHolder* payload, MemoryHolder* reply, benchmark::IterationCount n) {
    FloorReceiver receiver(&s.server);
    FloorLink link{&receiver, "bench-server", true};
    FloorSender sender;
    sender.links.push_back(&link);
    double const t0 = tollan_bench::LoopClock::threadSeconds();
    for (benchmark::IterationCount i = 0; i < n; ++i) {
        if (reply) reply->clear();
        benchmark::DoNotOptimize(floorSend(sender, 7, payload, reply, 0));
    }
    return tollan_bench::LoopClock::threadSeconds() - t0;
}

// Sets "ratio_floor": subject / the floor for as many iterations.
void eventBenchReportFloor(benchmark::State& state, double subject, Setup& s, MemoryHolder* payload,
                           MemoryHolder* reply) {
    double const floor = eventBenchFloorLoop(s, payload, reply, state.iterations());
    state.counters["ratio_floor"] = floor > 0 ? subject / floor : 0.0;
}

} // namespace

static void BM_PlainVirtualCall(benchmark::State& state) {
    Setup s;
    MemoryHolder payload(EventPayloadSizeDefault);
    Convertor::encode(payload, UINT32(1));
    EventPort* target = &s.server;
    for (auto _ : state) {
        benchmark::DoNotOptimize(target);
        benchmark::DoNotOptimize(target->receiveMain("bench-client", 7, &payload, nullptr));
    }
    benchmark::DoNotOptimize(s.server.sum);
}
BENCHMARK(BM_PlainVirtualCall);

static void BM_PlainVirtualCallSync(benchmark::State& state) {
    Setup s;
    MemoryHolder payload(EventPayloadSizeDefault), reply(EventPayloadSizeDefault);
    Convertor::encode(payload, UINT32(1));
    EventPort* target = &s.server;
    for (auto _ : state) {
        benchmark::DoNotOptimize(target);
        reply.clear();
        benchmark::DoNotOptimize(target->receiveMain("bench-client", 7, &payload, &reply));
    }
    benchmark::DoNotOptimize(s.server.sum);
}
BENCHMARK(BM_PlainVirtualCallSync);

static void BM_DirectSendAsync(benchmark::State& state) {
    Setup s;
    MemoryHolder payload(EventPayloadSizeDefault);
    Convertor::encode(payload, UINT32(1));
    double const t0 = eventBenchNow();
    for (auto _ : state) benchmark::DoNotOptimize(s.client.sendServerPort(7, &payload));
    double const subject = eventBenchNow() - t0;
    if (s.server.sum == 0) state.SkipWithError("the handler never ran");
    eventBenchReportRatio(state, subject, s, &payload, nullptr);
    eventBenchReportFloor(state, subject, s, &payload, nullptr);
}
BENCHMARK(BM_DirectSendAsync);

// Against BM_PlainVirtualCallSync: the handler writes its reply in both.
static void BM_DirectSendSync(benchmark::State& state) {
    Setup s;
    MemoryHolder payload(EventPayloadSizeDefault), reply(EventPayloadSizeDefault);
    Convertor::encode(payload, UINT32(1));
    double const t0 = eventBenchNow();
    for (auto _ : state) {
        reply.clear();
        benchmark::DoNotOptimize(s.client.sendServerPort(7, &payload, &reply));
    }
    double const subject = eventBenchNow() - t0;
    if (s.server.sum == 0) state.SkipWithError("the handler never ran");
    eventBenchReportRatio(state, subject, s, &payload, &reply);
    eventBenchReportFloor(state, subject, s, &payload, &reply);
}
BENCHMARK(BM_DirectSendSync);

// The baseline hands the handler an empty holder of its own. "ratio_floor" compares
// with the same sends given that holder: what lending the thread's empty view and
// restoring it after the handler adds to a send.
static void BM_DirectSendNullPayload(benchmark::State& state) {
    Setup s;
    double const t0 = eventBenchNow();
    for (auto _ : state) benchmark::DoNotOptimize(s.client.sendServerPort(7, nullptr));
    double const subject = eventBenchNow() - t0;
    MemoryHolder empty(EventPayloadSizeDefault);
    eventBenchReportRatio(state, subject, s, &empty, nullptr);
    double const t1 = eventBenchNow();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
        benchmark::DoNotOptimize(s.client.sendServerPort(7, &empty));
    double const floor = eventBenchNow() - t1;
    state.counters["ratio_floor"] = floor > 0 ? subject / floor : 0.0;
}
BENCHMARK(BM_DirectSendNullPayload);
