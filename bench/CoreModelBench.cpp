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

#include <memory>

using namespace CMA_tollan;

namespace {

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

// One changed value per iteration on a block the rules watch but do not act on.
void commonWrite(benchmark::State& state, bool withRules) {
    ServedVoices served(withRules);
    ModelParams<UINT8>& common = served.core.voice(0)->common.param8;
    UINT8 value = 0;
    for (auto _ : state) {
        value = static_cast<UINT8>((value + 1) & 0x7F);
        common.set(value, commonVolume, false);
        benchmark::ClobberMemory();
    }
}

// One changed EQ type per iteration: with the rules, five forced writes follow.
void eqTypeWrite(benchmark::State& state, bool withRules) {
    ServedVoices served(withRules);
    ModelParams<UINT8>& element = served.core.voice(0)->elements[0].param8;
    UINT8 type = 0;
    for (auto _ : state) {
        type = static_cast<UINT8>(type == 0 ? 1 : 0);
        element.set(type, elementEqType, false);
        benchmark::ClobberMemory();
    }
}

} // namespace

static void BM_VoiceCommonWriteNoRulesBaseline(benchmark::State& state) {
    commonWrite(state, false);
}
BENCHMARK(BM_VoiceCommonWriteNoRulesBaseline);

static void BM_VoiceCommonWriteWithCorrectRules(benchmark::State& state) {
    commonWrite(state, true);
}
BENCHMARK(BM_VoiceCommonWriteWithCorrectRules);

static void BM_ElementEqTypeWriteNoRulesBaseline(benchmark::State& state) {
    eqTypeWrite(state, false);
}
BENCHMARK(BM_ElementEqTypeWriteNoRulesBaseline);

static void BM_ElementEqTypeWriteWithCorrectRules(benchmark::State& state) {
    eqTypeWrite(state, true);
}
BENCHMARK(BM_ElementEqTypeWriteWithCorrectRules);

static void BM_BuildOneVoiceModelBaseline(benchmark::State& state) {
    auto manager = cma_test::makeManager();
    for (auto _ : state) {
        auto* voice = new VoiceParameterModel(manager.get(), 0, editorSpec.voice);
        voice->startAsLocalServer("", false);
        benchmark::DoNotOptimize(voice);
        ModelRootRelease{}(voice);
    }
}
BENCHMARK(BM_BuildOneVoiceModelBaseline);

// What a job builds of a temporary model: every model once, one part's voice.
static void BM_BuildTemporaryCoreModel(benchmark::State& state) {
    auto manager = cma_test::makeManager();
    for (auto _ : state) {
        TemporaryCoreModel model(manager.get(), editorSpec);
        benchmark::DoNotOptimize(model.multi());
        benchmark::DoNotOptimize(model.voice(0));
        benchmark::DoNotOptimize(model.waveform());
        benchmark::DoNotOptimize(model.arpeggio());
        benchmark::DoNotOptimize(model.system());
        benchmark::DoNotOptimize(model.additional());
    }
}
BENCHMARK(BM_BuildTemporaryCoreModel);
