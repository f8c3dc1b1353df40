// Initialising a drum voice (73 keys of 136 element parameters, every write
// forced and passed to an updater on each element block) against copying the
// same memory image with memcpy, in the same run.
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/model/tests/ModelTestSupport.h"
#include "services/events/EventPortManager.h"
#include "services/model/ModelUpdater.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace CMA_tollan;
using EvtSrv_tollan::EventPortManager;

namespace {

using cma_test::makeManager;

class CountingUpdater : public ModelSrv_tollan::ModelUpdater<UINT8> {
public:
    void update(ModelSrv_tollan::ModelPart*, UINT8 const& value, UINT32) override { sum += value; }
    UINT64 sum = 0;
};

constexpr VoiceModelSpec drumSpec{1, 2, 73};

UINT32 imageSize() {
    auto manager = makeManager();
    VoiceParameterModel model(manager.get(), 0, drumSpec);
    model.startAsLocalServer("", false);
    UINT32 size = model.getMemorySize(ModelSrv_tollan::ModelPartIndex_All);
    model.stop();
    return size;
}

} // namespace

static void BM_MemcpyVoiceImageBaseline(benchmark::State& state) {
    UINT32 const size = imageSize();
    std::vector<unsigned char> source(size, 0x40), image(size);
    for (auto _ : state) {
        std::memcpy(image.data(), source.data(), size);
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_MemcpyVoiceImageBaseline);

static void BM_InitializeDrumVoice(benchmark::State& state) {
    auto manager = makeManager();
    VoiceParameterModel model(manager.get(), 0, drumSpec);
    model.startAsLocalServer("", false);
    CountingUpdater updater;
    for (UINT32 e = 0; e < model.elements.getElementCount(); ++e) model.elements[e].param8.subscribe(&updater);
    UINT32 const size = model.getMemorySize(ModelSrv_tollan::ModelPartIndex_All);
    for (auto _ : state) {
        model.initialize(VoiceParameterModel::VoiceType_Drum, true);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(updater.sum);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    for (UINT32 e = 0; e < model.elements.getElementCount(); ++e) model.elements[e].param8.unsubscribe(&updater);
    model.stop();
}
BENCHMARK(BM_InitializeDrumVoice);
