// An event sent through the direct transport to a port's handler, against a plain
// virtual call of the same handler in the same run.
#include "services/events/Convertor.h"
#include "services/events/DirectPortManager.h"
#include "services/events/EventPort.h"
#include "services/events/EventPortManager.h"

#include <benchmark/benchmark.h>

#include <memory>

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

static void BM_DirectSendAsync(benchmark::State& state) {
    Setup s;
    MemoryHolder payload(EventPayloadSizeDefault);
    Convertor::encode(payload, UINT32(1));
    for (auto _ : state) benchmark::DoNotOptimize(s.client.sendServerPort(7, &payload));
    if (s.server.sum == 0) state.SkipWithError("the handler never ran");
}
BENCHMARK(BM_DirectSendAsync);

static void BM_DirectSendSync(benchmark::State& state) {
    Setup s;
    MemoryHolder payload(EventPayloadSizeDefault), reply(EventPayloadSizeDefault);
    Convertor::encode(payload, UINT32(1));
    for (auto _ : state) {
        reply.clear();
        benchmark::DoNotOptimize(s.client.sendServerPort(7, &payload, &reply));
    }
    if (s.server.sum == 0) state.SkipWithError("the handler never ran");
}
BENCHMARK(BM_DirectSendSync);

static void BM_DirectSendNullPayload(benchmark::State& state) {
    Setup s;
    for (auto _ : state) benchmark::DoNotOptimize(s.client.sendServerPort(7, nullptr));
}
BENCHMARK(BM_DirectSendNullPayload);
