// The element oscillator page moved to the next of the eight elements, as the
// part tree does when the user picks one: setPartElement, the posted events it
// causes delivered, and the page rendered into an image. Counters:
// `ratio_to_frame`, the time over one 60 Hz frame (16.7 ms); `ratio`, the time
// over the render alone in the same run (RenderOscillatorPageBaseline). Wall
// time: the model's updates are delivered through the event loop. Offscreen, on
// the real editor core and main window.
#include "BenchRatio.h"
#include "PageBenchFixture.h"

#include "addons/maineditor/element/ElementOscillatorPitch.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using tollan_bench::kFrameSeconds;
constexpr int kElements = 8;

using ElementPageFixture = tollan_bench::PageBenchFixture<ElementOscillatorPitch>;

ElementPageFixture& fixture() {
    // Left to the process's end: the core's threads outlive a static's destructor order.
    static ElementPageFixture* made =
        new ElementPageFixture([](ElementOscillatorPitch& page) { page.setPartElement(0, 0); });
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
    if (f.page->element() < 0 || f.page->element() >= kElements)
        state.SkipWithError("the page left the elements");
}
BENCHMARK(SetElementAndRenderOscillatorPage)->Unit(benchmark::kMillisecond);

} // namespace
