// The editor's leaf-map registration (164,365 addresses, with node names, marks,
// type leaves and voice-mode twins, into a fresh model service) against
// inserting the same 164,365 address triples into one std::map.
// Counter "ratio": the registration over the std::map inserts, each in thread
// CPU time of its own timed part. Memory, in the same run: "bytes_per_address",
// the heap the pass leaves held (the service's tables, the maps and the model's
// updaters) per address, and "memory_ratio", that over what the std::map holds
// per address.
#include "BenchRatio.h"

#include "console/LeafMapTables.h"
#include "console/LeafMaps.h"
#include "framework/modelservice/ModelServiceAssistant.h"
#include "framework/modelservice/ModelServiceIMemAPI.h"
#include "instrument/controller/CoreModelServer.h"
#include "instrument/controller/CoreModelSpec.h"
#include "services/testsupport/InProcessManager.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace {

class BenchAssistant : public ModelServiceAssistant_tollan {
public:
    using ModelServiceAssistant_tollan::ModelServiceAssistant_tollan;
    void initializeAssistant() override {}
};

class BenchService : public ModelServiceIMemAPI_tollan {
public:
    BenchService() {
        initialize();
        setAssistant(std::make_unique<BenchAssistant>(this));
        MAPI_setUpdatesEnabled(false);
    }
    ~BenchService() override { terminate(); }
    HRESULT QueryInterface(CFUUIDBytes, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    int MAPI_incDecMode() const override { return 0; }
};

// The editor's model, built once: the pass only reads it and names its nodes.
CMA_tollan::CoreModelServer& benchCore() {
    static const std::unique_ptr<EvtSrv_tollan::EventPortManager> manager =
        tollan_test::makeInProcessManager("leafmaps-bench");
    static CMA_tollan::CoreModelServer core(
        manager.get(), CMA_tollan::CoreModelSpec{{16, 2, 2}, {16, 2, 73}, {1, 1, 1}, {0, 2, 8, 3}, 1});
    return core;
}

using BenchAddress = std::tuple<SINT16, SINT16, SINT16>;

// Bytes of heap in use now.
double benchHeldBytes() {
    return double(mallinfo2().uordblks);
}

double g_mapBytesPerAddress = 0;

std::vector<BenchAddress> benchAddresses() {
    std::vector<BenchAddress> all;
    all.reserve(Vorn_LeafMaps::kLeafMapAddressSum);
    for (const Vorn_LeafMaps::LeafMapBlock& row : Vorn_LeafMaps::leafMapBlocks)
        for (int c = 0; c < row.copies; ++c)
            for (std::size_t i = 0; i < row.parameterSum(); ++i)
                for (int p = 0; p < row.partsOf(i); ++p)
                    all.emplace_back(static_cast<SINT16>(row.block + c), row.parameterNumber(i),
                                     static_cast<SINT16>(p));
    return all;
}

// Thread CPU seconds of the timed part alone: the set-up and teardown between
// the iterations (the map's clearing, the service's creation and teardown) are
// left out of both sides of the ratio.
void BM_StdMapInsertTriples(benchmark::State& state) {
    const std::vector<BenchAddress> addresses = benchAddresses();
    double seconds = 0;
    double held = 0;
    for (auto _ : state) {
        const double begin = tollan_bench::LoopClock::threadSeconds();
        std::map<BenchAddress, TMemLeaf> map;
        for (const BenchAddress& address : addresses)
            map.emplace(address, TMemLeaf{nullptr, static_cast<UINT32>(std::get<1>(address))});
        benchmark::DoNotOptimize(map.size());
        seconds += tollan_bench::LoopClock::threadSeconds() - begin;
        state.PauseTiming();
        held = benchHeldBytes();
        map.clear();
        held -= benchHeldBytes();
        state.ResumeTiming();
    }
    if (state.iterations() > 0)
        tollan_bench::recordBaselineSeconds(state, "stdmap", seconds / double(state.iterations()));
    g_mapBytesPerAddress = held / double(addresses.size());
    state.counters["bytes_per_address"] = g_mapBytesPerAddress;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(addresses.size()));
}
BENCHMARK(BM_StdMapInsertTriples)->Unit(benchmark::kMillisecond);

// The whole pass; the service's creation and teardown are not counted.
void BM_RegisterLeafMaps(benchmark::State& state) {
    CMA_tollan::CoreModelServer& core = benchCore();
    double seconds = 0;
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto service = std::make_unique<BenchService>();
        auto maps = std::make_unique<VornLeafMaps>();
        const double before = benchHeldBytes();
        state.ResumeTiming();
        const double begin = tollan_bench::LoopClock::threadSeconds();
        Vorn_LeafMaps::registerLeafMaps(*service, core, *maps);
        benchmark::DoNotOptimize(maps->voiceModeTwinCount());
        seconds += tollan_bench::LoopClock::threadSeconds() - begin;
        state.PauseTiming();
        bytes = benchHeldBytes() - before;
        service.reset();
        maps.reset();
        state.ResumeTiming();
    }
    if (state.iterations() > 0)
        tollan_bench::setRatioSeconds(state, "stdmap", seconds / double(state.iterations()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * Vorn_LeafMaps::kLeafMapAddressSum);
    const double perAddress = bytes / double(Vorn_LeafMaps::kLeafMapAddressSum);
    state.counters["bytes_per_address"] = perAddress;
    if (g_mapBytesPerAddress > 0)
        state.counters["memory_ratio"] = perAddress / g_mapBytesPerAddress;
}
BENCHMARK(BM_RegisterLeafMaps)->Unit(benchmark::kMillisecond);

} // namespace
