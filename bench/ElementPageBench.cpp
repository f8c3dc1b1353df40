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

constexpr int kElements = 8;

using ElementPageFixture = tollan_bench::PageBenchFixture<ElementOscillatorPitch>;

ElementPageFixture& fixture() {
    // Left to the process's end: the core's threads outlive a static's destructor order.
    static ElementPageFixture* made = [] {
        auto* f = new ElementPageFixture([](ElementOscillatorPitch& page) { page.setPartElement(0, 0); });
        tollan_bench::prepareDistinctPlaces(
            *f, kElements, [](ElementOscillatorPitch& page, int element) { page.setPartElement(0, element); });
        return f;
    }();
    return *made;
}

void RenderOscillatorPageBaseline(benchmark::State& state) {
    tollan_bench::renderPageBaseline(state, fixture());
}
BENCHMARK(RenderOscillatorPageBaseline)->Unit(benchmark::kMillisecond);

void SetElementAndRenderOscillatorPage(benchmark::State& state) {
    ElementPageFixture& f = fixture();
    tollan_bench::moveAndRenderPage(
        state, f, [](ElementOscillatorPitch& page, int pass) { page.setPartElement(0, pass % kElements); });
    if (f.page->element() < 0 || f.page->element() >= kElements)
        state.SkipWithError("the page left the elements");
}
BENCHMARK(SetElementAndRenderOscillatorPage)->Unit(benchmark::kMillisecond);

} // namespace
