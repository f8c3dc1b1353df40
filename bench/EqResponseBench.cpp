// The EQ response engine over 576 columns with eight bands (one of each type that
// draws, in groups of their own), against the simplest form of the same result:
// each band's column levels made once beforehand, then summed column by column.
// Counter "ratio": subject / baseline. The baseline's sum is checked against the
// engine's answer.
#include "BenchRatio.h"

#include "widgets/EqResponse.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

using tollan_bench::LoopClock;

namespace {

constexpr UINT32 EqBenchColumns = kEqResponseMaxCount;

EqBandSet eqBenchBands() {
    EqBandSet set{};
    struct Row {
        UINT8 type;
        SINT32 gain;
        UINT16 frequency;
        UINT8 width;
    };
    constexpr Row rows[] = {{1, 600, 120, 20},  {2, 0, 40, 10},    {3, 0, 500, 10},   {4, 900, 80, 0},
                            {5, -450, 450, 0},  {6, 0, 300, 30},   {7, 1200, 220, 12}, {1, -1500, 380, 40}};
    set.bandCount = sizeof rows / sizeof rows[0];
    for (UINT8 i = 0; i < set.bandCount; ++i) {
        EqBandRecord& b = set.bands[i];
        b.group = i;
        b.type = rows[i].type;
        b.gain = rows[i].gain;
        b.frequency = rows[i].frequency;
        b.width = rows[i].width;
        b.family = 0;
        b.fullResponse = 1;
        b.enabled = 1;
        b.bypass = 0;
    }
    return set;
}

EqResponse eqBenchResponse(std::vector<SINT32>& values) {
    values.assign(EqBenchColumns, 0);
    return EqResponse{values.data(), EqBenchColumns, 0, 575};
}

} // namespace

static void BM_SumPrecomputedCurvesBaseline(benchmark::State& state) {
    EqBandSet const set = eqBenchBands();
    std::vector<SINT32> scratch;
    EqResponse shape = eqBenchResponse(scratch);
    std::vector<std::vector<SINT32>> curves(set.bandCount, std::vector<SINT32>(EqBenchColumns, 0));
    for (UINT32 b = 0; b < set.bandCount; ++b)
        eqBandFunctions[set.bands[b].type](shape, curves[b].data(), set.bands[b]);
    std::vector<SINT32> sum(EqBenchColumns);
    LoopClock clock;
    for (auto _ : state) {
        std::fill(sum.begin(), sum.end(), 0);
        for (auto const& curve : curves)
            for (UINT32 c = 0; c < EqBenchColumns; ++c) sum[c] += curve[c];
        benchmark::DoNotOptimize(sum.data());
        benchmark::ClobberMemory();
    }
    tollan_bench::recordBaseline(state, "sum-curves", clock);
    std::vector<SINT32> values;
    EqResponse response = eqBenchResponse(values);
    if (calcEqResponse(response, set) != 1 || values != sum) state.SkipWithError("the sum differs from the engine's");
}
BENCHMARK(BM_SumPrecomputedCurvesBaseline);

static void BM_EqResponse576(benchmark::State& state) {
    EqBandSet const set = eqBenchBands();
    std::vector<SINT32> values;
    EqResponse response = eqBenchResponse(values);
    calcEqResponse(response, set); // the curve tables are made on first use
    LoopClock clock;
    for (auto _ : state) {
        if (calcEqResponse(response, set) != 1) state.SkipWithError("engine refused");
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    tollan_bench::setRatio(state, "sum-curves", clock);
    state.SetItemsProcessed(int64_t(state.iterations()) * EqBenchColumns);
}
BENCHMARK(BM_EqResponse576);

namespace {

// The curves the eight bands above draw with, as the engine picks them.
struct CurveUse {
    EqCurveKind kind;
    int index;
};
constexpr CurveUse kBenchBandCurves[] = {
    {EqCurveKind::Peak, 20 * 32 + 5},  {EqCurveKind::Pass, 10},       {EqCurveKind::Shelf0, 17},
    {EqCurveKind::Shelf0, 8},          {EqCurveKind::Notch, 30},      {EqCurveKind::UnitPeak, 12},
    {EqCurveKind::Peak, 40 * 32 + 14},
};

} // namespace

// What the first page with an EQ curve waits for: a store of its own each
// iteration, so every curve the page's bands draw with is computed afresh.
static void BM_FirstPageCurves(benchmark::State& state) {
    LoopClock clock;
    for (auto _ : state) {
        EqCurveStore store;
        for (const CurveUse& use : kBenchBandCurves)
            benchmark::DoNotOptimize(store.curve(use.kind, use.index));
    }
    tollan_bench::setRatio(state, "sum-curves", clock);
}
BENCHMARK(BM_FirstPageCurves)->Unit(benchmark::kMicrosecond);

// Every curve of every table, as a whole-table build at first use cost.
static void BM_EveryCurveBuilt(benchmark::State& state) {
    LoopClock clock;
    for (auto _ : state) {
        EqCurveStore store;
        for (int kind = 0; kind < kEqCurveKindCount; ++kind)
            for (int i = 0; i < EqCurveStore::tableSize(EqCurveKind(kind)); ++i)
                benchmark::DoNotOptimize(store.curve(EqCurveKind(kind), i));
        if (store.builtCount() != 2238) state.SkipWithError("not every curve was built");
    }
    tollan_bench::setRatio(state, "sum-curves", clock);
}
BENCHMARK(BM_EveryCurveBuilt)->Unit(benchmark::kMillisecond);
