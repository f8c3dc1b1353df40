// One instrument value on the touch wah's page: the notifier's slot
// (parameterChanged), the page's idle pass and the paint of the page, against
// one QPainter::drawPixmap of the 312 x 166 panel background into a pixmap of
// the same size (the least a repaint of the panel costs).
#include "BenchRatio.h"

#include "addons/effects/wah/QrtWahEditors.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTimerEvent>

#include <benchmark/benchmark.h>

namespace {

QApplication* widgetApplication() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    return app;
}

void DrawBackgroundBaseline(benchmark::State& state) {
    widgetApplication();
    const QPixmap background(QStringLiteral(":/img/qwah_bak_tch.png"));
    if (background.size() != QSize(312, 166)) state.SkipWithError("no background image");
    QPixmap target(312, 166);
    tollan_bench::LoopClock clock;
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawPixmap(0, 0, background);
        painter.end();
        benchmark::DoNotOptimize(target);
    }
    tollan_bench::recordBaseline(state, "DrawBackgroundBaseline", clock);
}
BENCHMARK(DrawBackgroundBaseline);

void InstrumentValueToDrawnPage(benchmark::State& state) {
    widgetApplication();
    QrtWahTouchEditor page;
    QPixmap target(page.size());
    QTimerEvent tick(0);
    int value = 0;
    tollan_bench::LoopClock clock;
    for (auto _ : state) {
        value = (value + 37) % 128;
        page.parameterChanged(0, value); // "Sens"
        QCoreApplication::sendEvent(&page, &tick);
        page.render(&target);
        benchmark::DoNotOptimize(target);
    }
    tollan_bench::setRatio(state, "DrawBackgroundBaseline", clock);
}
BENCHMARK(InstrumentValueToDrawnPage);

} // namespace
