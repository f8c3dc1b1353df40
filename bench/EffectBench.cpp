// Effect blocks: an effect type change (selectors plus 16 forced parameter writes,
// with updaters attached) and the name search over the longest value-name list of
// the effects, each set against what one parameter change costs on the MIDI wire
// (a 10-byte parameter change at 31,250 baud, about 3.2 ms), and the search
// against a plain strcmp scan of the same list.
#include "BenchRatio.h"

#include "instrument/effects/EffectNodes.h"
#include "instrument/effects/EffectValueNames.h"
#include "instrument/model/CustomModelRoot.h"
#include "services/events/DirectPortManager.h"
#include "services/events/EventPortManager.h"
#include "services/model/ModelUpdater.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

using namespace CMA_tollan;

namespace {

constexpr double midiWireSeconds = 3.2e-3; // one parameter change at 31,250 baud

std::unique_ptr<EvtSrv_tollan::PortEntityManager> createDirect(EvtSrv_tollan::EventPortManager& owner) {
    return std::make_unique<EvtSrv_tollan::DirectPortManager>(&owner);
}

std::unique_ptr<EvtSrv_tollan::EventPortManager> makeManager() {
    static constexpr EvtSrv_tollan::EventPortManager::TransportRow rows[] = {{"EVTSRV_STOP_DIRECT", &createDirect}};
    EvtSrv_tollan::EventPortManager::Options options;
    options.transports = rows;
    options.transportsCount = 1;
    return std::make_unique<EvtSrv_tollan::EventPortManager>(std::move(options));
}

class BlockModel : public CustomModelRoot {
public:
    explicit BlockModel(EvtSrv_tollan::EventPortManager* manager) : CustomModelRoot(manager), block(this, "block") {
        startAsLocalServer("Model_Bench");
    }
    ~BlockModel() override { stop(); }
    BlockNode block;
};

// Stands for the message layer: looks at every change it is given.
class CountingUpdater : public ModelSrv_tollan::ModelUpdater<UINT16> {
public:
    void update(ModelSrv_tollan::ModelPart*, UINT16 const& value, UINT32 index) override {
        sum += value + index;
        ++calls;
    }
    UINT64 sum = 0;
    UINT64 calls = 0;
};

void setWireCounters(benchmark::State& state, double secondsPerIteration) {
    state.counters["seconds_per_op"] = secondsPerIteration;
    state.counters["midi_wire_seconds"] = midiWireSeconds;
    state.counters["ratio_to_midi_wire"] = secondsPerIteration / midiWireSeconds;
}

} // namespace

static void BM_EffectTypeChange(benchmark::State& state) {
    auto manager = makeManager();
    BlockModel model(manager.get());
    CountingUpdater* first = new CountingUpdater;
    CountingUpdater* second = new CountingUpdater;
    model.block.param16.subscribe(std::unique_ptr<ModelSrv_tollan::ModelUpdater<UINT16>>(first));
    model.block.param16.subscribe(std::unique_ptr<ModelSrv_tollan::ModelUpdater<UINT16>>(second));
    UINT16 type = 9; // "Delay LR" and "G Chorus" in turn
    auto start = std::chrono::steady_clock::now();
    UINT64 iterations = 0;
    for (auto _ : state) {
        type = type == 9 ? 12 : 9;
        model.block.param16.set(type, 2, false);
        ++iterations;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(first->sum);
    state.counters["updates_per_change"] = iterations ? double(first->calls) / double(iterations) : 0.0;
    setWireCounters(state, iterations ? seconds / double(iterations) : 0.0);
}
BENCHMARK(BM_EffectTypeChange);

static void BM_StrcmpScanBaseline(benchmark::State& state) {
    char const* wanted = effectDataAssignTableQrt500EqGain[effectDataAssignTableQrt500EqGainSum - 1];
    // Unknown to the compiler, as the subject's argument is: no comparison folds.
    benchmark::DoNotOptimize(wanted);
    tollan_bench::LoopClock clock;
    for (auto _ : state) {
        UINT32 found = 0;
        for (UINT32 i = 0; i < effectDataAssignTableQrt500EqGainSum; ++i)
            if (std::strcmp(effectDataAssignTableQrt500EqGain[i], wanted) == 0) {
                found = i;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
    tollan_bench::recordBaseline(state, "strcmp-scan", clock);
}
BENCHMARK(BM_StrcmpScanBaseline);

// "PEQ2 G" of "QRT EQ 500" names 361 values; the last name is searched.
static void BM_IndexFromNameLongestList(benchmark::State& state) {
    auto manager = makeManager();
    BlockModel model(manager.get());
    model.block.param16.set(48, 2, false);
    InsertionEffectSpec& spec = model.block.spec16;
    constexpr UINT32 peq2Gain = 5 + 4;
    char const* wanted = effectDataAssignTableQrt500EqGain[effectDataAssignTableQrt500EqGainSum - 1];
    tollan_bench::LoopClock clock;
    for (auto _ : state) {
        UINT32 index = 0;
        benchmark::DoNotOptimize(spec.indexFromName(peq2Gain, 255, 0, wanted, &index));
        benchmark::DoNotOptimize(index);
    }
    tollan_bench::setRatio(state, "strcmp-scan", clock);
    setWireCounters(state, clock.secondsPerIteration(state));
    UINT32 index = 0;
    if (!spec.indexFromName(peq2Gain, 255, 0, wanted, &index)) state.SkipWithError("the last name was not found");
}
BENCHMARK(BM_IndexFromNameLongestList);
