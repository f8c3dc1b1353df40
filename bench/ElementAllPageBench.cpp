// The all-elements page moved to the next of the 16 parts, as the part tree does
// when the user picks one: setPart (the voice pan notifier, the element switches
// and eight rows of about 170 bound widgets and notifiers rebound, each row's
// wave read), the posted events it causes delivered, and the page rendered into
// an image. Counters: `ratio_to_frame`, the time over one 60 Hz frame (16.7 ms);
// `ratio`, the time over the render alone in the same run
// (RenderElementAllPageBaseline). Wall time: the model's updates are delivered
// through the event loop. Offscreen, on the real editor core and main window.
#include "BenchRatio.h"
#include "PageBenchFixture.h"

#include "addons/maineditor/element/ElementAll.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kParts = 16;

using ElementAllFixture = tollan_bench::PageBenchFixture<ElementAll>;

ElementAllFixture& fixture() {
    // Left to the process's end: the core's threads outlive a static's destructor order.
    static ElementAllFixture* made = [] {
        auto* f = new ElementAllFixture([](ElementAll& page) { page.setPart(0); });
        tollan_bench::prepareDistinctPlaces(*f, kParts, [](ElementAll& page, int part) { page.setPart(part); });
        return f;
    }();
    return *made;
}

void RenderElementAllPageBaseline(benchmark::State& state) {
    tollan_bench::renderPageBaseline(state, fixture());
}
BENCHMARK(RenderElementAllPageBaseline)->Unit(benchmark::kMillisecond);

void SetPartAndRenderElementAllPage(benchmark::State& state) {
    ElementAllFixture& f = fixture();
    tollan_bench::moveAndRenderPage(state, f,
                                    [](ElementAll& page, int pass) { page.setPart(pass % kParts); });
    if (f.page->part() < 0 || f.page->part() >= kParts) state.SkipWithError("the page left the parts");
}
BENCHMARK(SetPartAndRenderElementAllPage)->Unit(benchmark::kMillisecond);

} // namespace
