// The cost of the cross-parameter rules on a leaf write of the live voice models
// (the same write with no rule attached is the baseline), and the cost of a
// temporary core model built with the editor's dimensions against one voice model.
#include "instrument/controller/CoreModelServer.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/TemporaryCoreModel.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/model/WaveParameterModel.h"
#include "instrument/model/tests/ModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace CMA_tollan;

namespace {

using CoreBenchClock = std::chrono::steady_clock;

constexpr CoreModelSpec editorSpec{{16, 1, 2}, {16, 2, 8}, {1, 1, 1}, {1, 1, 8, 4}, 1};
constexpr UINT32 commonVolume = 23;
constexpr UINT32 elementEqType = 118;

struct ServedVoices {
    explicit ServedVoices(bool withRules) : manager(cma_test::makeManager()), core(manager.get(), editorSpec) {
        if (withRules) core.initParameterCorrect(&groupIds);
    }
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    GroupIdManagementTool groupIds;
    CoreModelServer core;
};

// One changed value per call on a block the rules watch but do not act on.
void commonWrite(ServedVoices& served, UINT8& value) {
    value = static_cast<UINT8>((value + 1) & 0x7F);
    served.core.voice(0)->common.param8.set(value, commonVolume, false);
    benchmark::ClobberMemory();
}

// One changed EQ type per call: with the rules, five forced writes follow.
void eqTypeWrite(ServedVoices& served, UINT8& type) {
    type = static_cast<UINT8>(type == 0 ? 1 : 0);
    served.core.voice(0)->elements[0].param8.set(type, elementEqType, false);
    benchmark::ClobberMemory();
}

// With the rules, the same number of writes without them follows the benchmark's
// loop, and counter "ratio" is rules / no rules.
void ruleWrite(benchmark::State& state, bool withRules, void (*write)(ServedVoices&, UINT8&)) {
    ServedVoices served(withRules);
    UINT8 value = 0;
    auto const t0 = CoreBenchClock::now();
    for (auto _ : state) write(served, value);
    auto const subject = CoreBenchClock::now() - t0;
    if (!withRules) return;
    ServedVoices plain(false);
    UINT8 plainValue = 0;
    auto const t1 = CoreBenchClock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) write(plain, plainValue);
    auto const baseline = CoreBenchClock::now() - t1;
    state.counters["ratio"] = baseline.count() > 0 ? double(subject.count()) / double(baseline.count()) : 0.0;
}

} // namespace

static void BM_VoiceCommonWriteNoRulesBaseline(benchmark::State& state) {
    ruleWrite(state, false, commonWrite);
}
BENCHMARK(BM_VoiceCommonWriteNoRulesBaseline);

static void BM_VoiceCommonWriteWithCorrectRules(benchmark::State& state) {
    ruleWrite(state, true, commonWrite);
}
BENCHMARK(BM_VoiceCommonWriteWithCorrectRules);

static void BM_ElementEqTypeWriteNoRulesBaseline(benchmark::State& state) {
    ruleWrite(state, false, eqTypeWrite);
}
BENCHMARK(BM_ElementEqTypeWriteNoRulesBaseline);

static void BM_ElementEqTypeWriteWithCorrectRules(benchmark::State& state) {
    ruleWrite(state, true, eqTypeWrite);
}
BENCHMARK(BM_ElementEqTypeWriteWithCorrectRules);

namespace {

void buildOneVoiceModel(EvtSrv_tollan::EventPortManager* manager) {
    auto* voice = new VoiceParameterModel(manager, 0, editorSpec.voice);
    voice->startAsLocalServer("", false);
    benchmark::DoNotOptimize(voice);
    ModelRootRelease{}(voice);
}

} // namespace

static void BM_BuildOneVoiceModelBaseline(benchmark::State& state) {
    auto manager = cma_test::makeManager();
    for (auto _ : state) buildOneVoiceModel(manager.get());
}
BENCHMARK(BM_BuildOneVoiceModelBaseline);

// What a job builds of a temporary model: every model once, one part's voice.
static void BM_BuildTemporaryCoreModel(benchmark::State& state) {
    auto manager = cma_test::makeManager();
    auto const t0 = CoreBenchClock::now();
    for (auto _ : state) {
        TemporaryCoreModel model(manager.get(), editorSpec);
        benchmark::DoNotOptimize(model.multi());
        benchmark::DoNotOptimize(model.voice(0));
        benchmark::DoNotOptimize(model.waveform());
        benchmark::DoNotOptimize(model.arpeggio());
        benchmark::DoNotOptimize(model.system());
        benchmark::DoNotOptimize(model.additional());
    }
    auto const subject = CoreBenchClock::now() - t0;
    // Counter "ratio": against as many single voice models.
    auto const t1 = CoreBenchClock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) buildOneVoiceModel(manager.get());
    auto const baseline = CoreBenchClock::now() - t1;
    state.counters["ratio"] = baseline.count() > 0 ? double(subject.count()) / double(baseline.count()) : 0.0;
}
BENCHMARK(BM_BuildTemporaryCoreModel);
