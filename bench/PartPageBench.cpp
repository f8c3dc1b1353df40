// The part common general page moved to another part, as the part tree does
// when the user picks one: setPart, the posted events it causes delivered, and
// the page rendered into an image. Counters: `ratio_to_frame`, the time over one
// 60 Hz frame (16.7 ms); `ratio`, the time over the render alone in the same run
// (RenderGeneralPageBaseline). Wall time: the model's updates are delivered
// through the event loop. Offscreen, on the real editor core and main window.
#include "BenchRatio.h"
#include "PageBenchFixture.h"

#include "addons/maineditor/partcommon/PartCommonGeneral.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kParts = 16;

using PartPageFixture = tollan_bench::PageBenchFixture<PartCommonGeneral>;

PartPageFixture& fixture() {
    // Left to the process's end: the core's threads outlive a static's destructor order.
    static PartPageFixture* made = [] {
        auto* f = new PartPageFixture([](PartCommonGeneral& page) { page.setPart(0); });
        tollan_bench::prepareDistinctPlaces(*f, kParts, [](PartCommonGeneral& page, int part) { page.setPart(part); });
        return f;
    }();
    return *made;
}

void RenderGeneralPageBaseline(benchmark::State& state) {
    tollan_bench::renderPageBaseline(state, fixture());
}
BENCHMARK(RenderGeneralPageBaseline)->Unit(benchmark::kMillisecond);

void SetPartAndRenderGeneralPage(benchmark::State& state) {
    PartPageFixture& f = fixture();
    tollan_bench::moveAndRenderPage(state, f,
                                    [](PartCommonGeneral& page, int pass) { page.setPart(pass % kParts); });
    if (f.page->part() < 0 || f.page->part() >= kParts) state.SkipWithError("the page left the parts");
}
BENCHMARK(SetPartAndRenderGeneralPage)->Unit(benchmark::kMillisecond);

} // namespace
