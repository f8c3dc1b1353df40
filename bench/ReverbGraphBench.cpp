// One step of the hall reverb's Reverb Time slider: the graph's input (the new
// reverb time into the decay model), the sampling of the envelope and the
// draw of the graph's dots over its background, rendered from the page;
// against one QPainter::drawPixmap of the 272 x 47 graph background (the least
// a repaint of the graph costs).
#include "BenchRatio.h"

#include "addons/effects/reverb/QrtReverbEditors.h"
#include "addons/effects/reverb/ZQRT_ReverbEditor.h"
#include "addons/effects/toolkit/ZVornParameterStorage.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QRegion>

#include <benchmark/benchmark.h>

namespace {

const QRect kGraphRect(24, 10, 272, 47);

QApplication* widgetApplication() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    return app;
}

void DrawGraphBackgroundBaseline(benchmark::State& state) {
    widgetApplication();
    const QPixmap panel(QStringLiteral(":/img/qrev_bak.png"));
    if (panel.size() != QSize(312, 166)) state.SkipWithError("no background image");
    const QPixmap background = panel.copy(kGraphRect);
    QPixmap target(kGraphRect.size());
    tollan_bench::LoopClock clock;
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawPixmap(0, 0, background);
        painter.end();
        benchmark::DoNotOptimize(target);
    }
    tollan_bench::recordBaseline(state, "DrawGraphBackgroundBaseline", clock);
}
BENCHMARK(DrawGraphBackgroundBaseline);

void ReverbSliderStepToDrawnGraph(benchmark::State& state) {
    widgetApplication();
    QrtReverbHallEditor page;
    ZQRT_ReverbEditor& panel = *page.reverbPanel();
    QPixmap target(page.size());
    const QRegion graph(kGraphRect);
    int step = 0;
    tollan_bench::LoopClock clock;
    for (auto _ : state) {
        step = (step + 7) % 70;
        panel.setParameter(0, page.storage()->toNormalised(0, float(step))); // "Reverb Time"
        page.render(&target, kGraphRect.topLeft(), graph);
        benchmark::DoNotOptimize(target);
    }
    tollan_bench::setRatio(state, "DrawGraphBackgroundBaseline", clock);
}
BENCHMARK(ReverbSliderStepToDrawnGraph);

} // namespace
