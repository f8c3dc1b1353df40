// The filter graph's response and the EQ graphs' cached picture.
// 1. Calc_EQGain_Vorn over 300 columns (one filter evaluation per column)
//    against its floor: 300 std::sin + std::log10 pairs.
// 2. Rebuilding a master EQ graph's erase pixmap (five single-band curves,
//    the total and the handles, each through the EQ engine) against what
//    every other paint costs: drawing the cached pixmap.
// Counter "ratio": subject / baseline.
#include "BenchRatio.h"

#include "framework/memapi/SimpleNotifier.h"
#include "framework/memapi/tests/TestMemAPI.h"
#include "widgets/FilterResponse.h"
#include "widgets/MasterEqCurve.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <vector>

using tollan_bench::LoopClock;

namespace {

constexpr UINT32 EqGraphColumns = 300;

QApplication* eqGraphApplication() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return qobject_cast<QApplication*>(QCoreApplication::instance());
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// Band parameters as the master EQ page holds them: block 6, gains from
// parameter 10, frequencies from 30, Qs from 50, shapes from 70.
class EqGraphBenchMemory final : public tollan_test::TestMemAPI {
public:
    int MAPI_getIndParam(short, short parameter, short, bool, SINT32* result) const override {
        if (result)
            *result = S_OK;
        const int band = parameter % 10;
        switch (parameter / 10) {
        case 1: return 64 + (band % 2 ? -6 : 6);
        case 3: return 30 + 45 * band;
        case 5: return 20 + 10 * band;
        default: return 1;
        }
    }
    int MAPI_getIndParamDefault(short, short, short, bool, SINT32* result) const override {
        if (result)
            *result = S_OK;
        return 64;
    }
    int MAPI_getIndParamMin(short, short, short, SINT32*) const override { return 0; }
    int MAPI_getIndParamMax(short, short, short, SINT32*) const override { return 127; }
};

// A polished master EQ graph reading the memory above, without a page.
struct EqGraphBenchCurve {
    EqGraphBenchMemory memory;
    CMasterEqCurve_tollan curve;

    EqGraphBenchCurve() {
        curve.setBandCount(5);
        curve.resize(300, 130);
        curve.setGraphArea(QRect(10, 10, 255, 101));
        curve.setGainMin(-10);
        curve.setGainMax(10);
        QStringList parts;
        for (int band = 0; band < 5; ++band)
            parts << QStringLiteral("g") << QStringLiteral("f") << QStringLiteral("q") << QStringLiteral("s");
        curve.setNamedAddress(parts.join(QLatin1Char(';')));
        // Polished before it is bound: the bench reads values, it observes nothing.
        curve.ensurePolished();
        curve.memAPI = &memory;
        curve.setMemAPIaddress(6, 10, 0);
        const QList<EqBandNotifiers>& bands = curve.bandAddressList();
        for (int band = 0; band < bands.size(); ++band) {
            const EqBandNotifiers& b = bands.at(band);
            const short offsets[] = {10, 30, 50, 70};
            CSimpleNotifier_tollan* notifiers[] = {b.gain, b.frequency, b.q, b.shape};
            for (int i = 0; i < 4; ++i) {
                notifiers[i]->memAPI = &memory;
                notifiers[i]->setMemAPIaddress(6, static_cast<short>(offsets[i] + band), 0);
            }
        }
        curve.updateErasePixmap();
        curve.flushErasePixmap(true);
    }
};

} // namespace

static void BM_SinLog10PairsBaseline(benchmark::State& state) {
    std::vector<double> inputs(EqGraphColumns);
    for (UINT32 i = 0; i < EqGraphColumns; ++i)
        inputs[i] = 0.001 + 0.003 * i;
    LoopClock clock;
    for (auto _ : state) {
        double sum = 0.0;
        for (double x : inputs)
            sum += std::log10(1.5 + std::sin(x));
        benchmark::DoNotOptimize(sum);
    }
    tollan_bench::recordBaseline(state, "sin-log10", clock);
}
BENCHMARK(BM_SinLog10PairsBaseline);

static void BM_CalcEqGain300(benchmark::State& state) {
    const auto type = static_cast<EFilterType>(state.range(0));
    std::vector<SINT32> values(EqGraphColumns);
    T_GAINGRAPH_AREA_Vorn area{values.data(), EqGraphColumns, -2, 258};
    LoopClock clock;
    for (auto _ : state) {
        Calc_EQGain_Vorn(&area, type, 128, 80, 160);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    tollan_bench::setRatio(state, "sin-log10", clock);
    state.SetItemsProcessed(int64_t(state.iterations()) * EqGraphColumns);
}
// A single section (Lpf12), a cascade (Lpf24A) and a parallel pair (DualLPF).
BENCHMARK(BM_CalcEqGain300)->Arg(kFilterLpf12)->Arg(kFilterLpf24A)->Arg(kFilterDualLpf);

static void BM_DrawCachedPixmapBaseline(benchmark::State& state) {
    eqGraphApplication();
    EqGraphBenchCurve bench;
    const QPixmap cached = bench.curve.erasePixmap();
    if (cached.isNull()) {
        state.SkipWithError("no cached picture");
        return;
    }
    QImage target(cached.size(), QImage::Format_ARGB32_Premultiplied);
    LoopClock clock;
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawPixmap(0, 0, cached);
        painter.end();
        benchmark::ClobberMemory();
    }
    tollan_bench::recordBaseline(state, "draw-cached", clock);
}
BENCHMARK(BM_DrawCachedPixmapBaseline);

static void BM_ErasePixmapRebuild(benchmark::State& state) {
    eqGraphApplication();
    EqGraphBenchCurve bench;
    LoopClock clock;
    for (auto _ : state) {
        bench.curve.updateErasePixmap();
        bench.curve.flushErasePixmap(true);
        benchmark::ClobberMemory();
    }
    if (bench.curve.erasePixmapDirty())
        state.SkipWithError("the picture was not rebuilt");
    else if (bench.curve.eqData()->bands->bands[0].gain != 600)
        state.SkipWithError("the curve read no band parameters");
    tollan_bench::setRatio(state, "draw-cached", clock);
}
BENCHMARK(BM_ErasePixmapRebuild);
