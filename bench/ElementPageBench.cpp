// The element oscillator page moved to the next of the eight elements, as the
// part tree does when the user picks one: setPartElement, the posted events it
// causes delivered, and the page rendered into an image. Counters:
// `ratio_to_frame`, the time over one 60 Hz frame (16.7 ms); `ratio`, the time
// over the render alone in the same run (RenderOscillatorPageBaseline). Wall
// time: the model's updates are delivered through the event loop. Offscreen, on
// the real editor core and main window.
#include "BenchRatio.h"

#include "addons/maineditor/element/ElementOscillatorPitch.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/appserver/AppServer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <memory>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kElements = 8;

QApplication* elementPageApplication() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// One editor core, window and page for the whole program.
struct ElementPageFixture {
    ElementPageFixture() {
        elementPageApplication();
        server = CAppServertollan::Instance();
        core = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
        // No heart-beat poll: nothing answers it here.
        if (VornQObject_tollan* companion = core->companion()) companion->stopThreads();
        window = std::make_unique<MainEditorIEditorExtensions_tollan>(false, nullptr, nullptr, nullptr, "bench",
                                                                      Qt::WindowFlags(0x00100000));
        window->attachMemAPI(core);
        page = std::make_unique<ElementOscillatorPitch>(window.get());
        page->setMemAPI(core);
        page->setPartElement(0, 0);
        page->resize(515, 540);
        QCoreApplication::processEvents();
    }

    CAppServertollan* server = nullptr;
    VornIMemAPI_tollan* core = nullptr;
    std::unique_ptr<MainEditorIEditorExtensions_tollan> window;
    std::unique_ptr<ElementOscillatorPitch> page;
    QImage image{515, 540, QImage::Format_ARGB32_Premultiplied};
};

ElementPageFixture& fixture() {
    // Left to the process's end: the core's threads outlive a static's destructor order.
    static ElementPageFixture* made = new ElementPageFixture;
    return *made;
}

void RenderOscillatorPageBaseline(benchmark::State& state) {
    ElementPageFixture& f = fixture();
    tollan_bench::LoopClock clock(tollan_bench::LoopClock::Wall);
    for (auto _ : state) {
        f.page->render(&f.image);
        benchmark::DoNotOptimize(f.image.constBits());
    }
    tollan_bench::recordBaseline(state, "render", clock);
}
BENCHMARK(RenderOscillatorPageBaseline)->Unit(benchmark::kMillisecond);

void SetElementAndRenderOscillatorPage(benchmark::State& state) {
    ElementPageFixture& f = fixture();
    int element = 0;
    tollan_bench::LoopClock clock(tollan_bench::LoopClock::Wall);
    for (auto _ : state) {
        element = (element + 1) % kElements;
        f.page->setPartElement(0, element);
        QCoreApplication::processEvents();
        f.page->render(&f.image);
        benchmark::DoNotOptimize(f.image.constBits());
    }
    const double seconds = clock.secondsPerIteration(state);
    tollan_bench::setRatio(state, "render", clock);
    state.counters["ratio_to_frame"] = seconds / kFrameSeconds;
    if (f.page->element() < 0 || f.page->element() >= kElements) state.SkipWithError("the page left the elements");
}
BENCHMARK(SetElementAndRenderOscillatorPage)->Unit(benchmark::kMillisecond);

} // namespace
