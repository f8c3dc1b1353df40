// Initialising a drum voice (73 keys of 136 element parameters, every write
// forced and passed to an updater on each element block) against the same number
// of plain leaf writes: one byte store per byte of the voice's image, and one
// virtual updater call for each call the subject makes. Counter "ratio":
// subject / baseline.
#include "BenchRatio.h"

#include "instrument/model/VoiceParameterModel.h"
#include "instrument/model/tests/ModelTestSupport.h"
#include "services/events/EventPortManager.h"
#include "services/model/ModelUpdater.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace CMA_tollan;
using EvtSrv_tollan::EventPortManager;
using tollan_bench::LoopClock;

namespace {

using cma_test::makeManager;

// Counts the calls it receives and adds up their values, so that the same updater serves to learn
// how many calls one initialise makes, to stand in for them in the baseline and to receive them in
// the subject. Being reached through the ModelUpdater base, it costs a virtual call each time.
class CountingUpdater : public ModelSrv_tollan::ModelUpdater<UINT8> {
public:
    void update(ModelSrv_tollan::ModelPart*, UINT8 const& value, UINT32) override {
        sum += value;
        ++calls;
    }
    UINT64 sum = 0;
    UINT64 calls = 0;
};

constexpr VoiceModelSpec drumSpec{1, 2, 73};

struct DrumVoiceShape {
    UINT32 imageSize = 0;
    UINT64 updaterCalls = 0; // per initialise
};

// A dry run outside any timing: it initialises one drum voice with an updater on each element
// block, then reads off the image size and the call count that set the baseline's work.
DrumVoiceShape drumVoiceShape() {
    auto manager = makeManager();
    VoiceParameterModel model(manager.get(), 0, drumSpec);
    model.startAsLocalServer("", false);
    CountingUpdater updater;
    for (UINT32 e = 0; e < model.elements.getElementCount(); ++e) model.elements[e].param8.subscribe(&updater);
    model.initialize(VoiceParameterModel::VoiceType_Drum, true);
    DrumVoiceShape shape{model.getMemorySize(ModelSrv_tollan::ModelPartIndex_All), updater.calls};
    // The updater is declared after the model and so destroyed before it; unsubscribing first
    // leaves the model no pointer to a dead object.
    for (UINT32 e = 0; e < model.elements.getElementCount(); ++e) model.elements[e].param8.unsubscribe(&updater);
    model.stop();
    return shape;
}

} // namespace

static void BM_PlainLeafWritesBaseline(benchmark::State& state) {
    DrumVoiceShape const shape = drumVoiceShape();
    std::vector<UINT8> initial(shape.imageSize), leaves(shape.imageSize);
    // The product is cut to a byte, so the pattern wraps: index 36 gives 252, index 37 gives 3.
    for (UINT32 i = 0; i < shape.imageSize; ++i) initial[i] = UINT8(i * 7);
    CountingUpdater counting;
    ModelSrv_tollan::ModelUpdater<UINT8>* updater = &counting;
    // Hiding the pointer's origin keeps the compiler from resolving the call at compile time and
    // inlining it.
    benchmark::DoNotOptimize(updater);
    // The loop makes at most one call per byte, so the count is capped at the image size: 12 calls
    // for 10 bytes would become 10.
    UINT64 const calls = std::min<UINT64>(shape.updaterCalls, shape.imageSize);
    LoopClock clock;
    for (auto _ : state) {
        for (UINT32 i = 0; i < shape.imageSize; ++i) {
            leaves[i] = initial[i];
            if (i < calls) updater->update(nullptr, leaves[i], i);
        }
        benchmark::ClobberMemory();
    }
    tollan_bench::recordBaseline(state, "leaf-writes", clock);
    benchmark::DoNotOptimize(counting.sum);
    state.counters["leaf_writes"] = shape.imageSize;
    state.counters["updater_calls"] = double(calls);
}
BENCHMARK(BM_PlainLeafWritesBaseline);

static void BM_InitializeDrumVoice(benchmark::State& state) {
    auto manager = makeManager();
    VoiceParameterModel model(manager.get(), 0, drumSpec);
    model.startAsLocalServer("", false);
    CountingUpdater updater;
    for (UINT32 e = 0; e < model.elements.getElementCount(); ++e) model.elements[e].param8.subscribe(&updater);
    UINT32 const size = model.getMemorySize(ModelSrv_tollan::ModelPartIndex_All);
    LoopClock clock;
    for (auto _ : state) {
        // Each pass sets the same voice type again, so the forced flag keeps later passes writing
        // values that are already there.
        model.initialize(VoiceParameterModel::VoiceType_Drum, true);
        benchmark::ClobberMemory();
    }
    // Must be the key the baseline recorded under.
    tollan_bench::setRatio(state, "leaf-writes", clock);
    benchmark::DoNotOptimize(updater.sum);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    for (UINT32 e = 0; e < model.elements.getElementCount(); ++e) model.elements[e].param8.unsubscribe(&updater);
    model.stop();
}
BENCHMARK(BM_InitializeDrumVoice);
