#pragma once
// One editor core, main window and page for a whole page benchmark program,
// offscreen: the page is made as the trees make it, then placed by the caller;
// and the two loops every page benchmark times: the render alone (the baseline)
// and a move to another part or element followed by the render.
#include "BenchCore.h"
#include "BenchRatio.h"

#include "addons/maineditor/shell/MainEditorWindow.h"

#include <benchmark/benchmark.h>

#include <QAbstractSlider>
#include <QCoreApplication>
#include <QImage>

#include <memory>

namespace tollan_bench {

inline constexpr double kFrameSeconds = 1.0 / 60.0;

template <typename Page> struct PageBenchFixture : BenchCore {
    template <typename Place> explicit PageBenchFixture(Place place) {
        window = std::make_unique<MainEditorIEditorExtensions_tollan>(false, nullptr, nullptr, nullptr,
                                                                      "bench", Qt::WindowFlags(0x00100000));
        window->attachMemAPI(core);
        page = std::make_unique<Page>(window.get());
        page->setMemAPI(core);
        place(*page);
        page->resize(515, 540);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<MainEditorIEditorExtensions_tollan> window;
    std::unique_ptr<Page> page;
    QImage image{515, 540, QImage::Format_ARGB32_Premultiplied};
    // How many controls prepareDistinctPlaces set away from their value.
    int distinctControls = 0;
};

// Before any loop: every place the page moves to (move(page, place), place 0
// to places - 1) gets values of its own through the page's own controls, so a
// move really changes what is drawn; and each place is rendered once, so the
// first render's costs (pictures, curve tables) fall into neither loop. Ends
// at place 0.
template <typename Page, typename Move>
void prepareDistinctPlaces(PageBenchFixture<Page>& f, int places, Move move) {
    for (int place = places - 1; place >= 0; --place) {
        move(*f.page, place);
        QCoreApplication::processEvents();
        int index = 0;
        for (QAbstractSlider* control : f.page->template findChildren<QAbstractSlider*>()) {
            const int span = control->maximum() - control->minimum();
            if (span <= 0 || !control->isEnabled()) continue;
            const int value = control->minimum() + (place * 7 + index++) % (span + 1);
            if (value == control->value()) continue;
            control->setValue(value);
            ++f.distinctControls;
        }
        QCoreApplication::processEvents();
        f.page->render(&f.image);
    }
}

// The baseline: the page rendered into the image, recorded as "render".
template <typename Page> void renderPageBaseline(benchmark::State& state, PageBenchFixture<Page>& f) {
    LoopClock clock(LoopClock::Wall);
    for (auto _ : state) {
        f.page->render(&f.image);
        benchmark::DoNotOptimize(f.image.constBits());
    }
    recordBaseline(state, "render", clock);
}

// Each pass moves the page (move(page, pass), pass counting from 1), delivers
// the posted events the move causes and renders. Counters: `ratio` over the
// baseline render, `ratio_to_frame` over one 60 Hz frame. Wall time: the
// model's updates are delivered through the event loop.
template <typename Page, typename Move>
void moveAndRenderPage(benchmark::State& state, PageBenchFixture<Page>& f, Move move) {
    int pass = 0;
    LoopClock clock(LoopClock::Wall);
    for (auto _ : state) {
        move(*f.page, ++pass);
        QCoreApplication::processEvents();
        f.page->render(&f.image);
        benchmark::DoNotOptimize(f.image.constBits());
    }
    const double seconds = clock.secondsPerIteration(state);
    setRatio(state, "render", clock);
    state.counters["ratio_to_frame"] = seconds / kFrameSeconds;
    state.counters["distinct_controls"] = f.distinctControls;
}

} // namespace tollan_bench
