// The reverb pages on the real editor core: the reverb block is bound, model
// writes reach the sliders, and a slider drag reaches the model with one undo
// point.
#include "addons/effects/page/QrtEditorPages.h"
#include "addons/effects/reverb/QrtReverbEditors.h"
#include "addons/effects/reverb/ZQRT_ReverbEditor.h"
#include "addons/effects/reverb/ZQRT_ReverbGraph.h"
#include "addons/effects/toolkit/ZSlider.h"
#include "addons/effects/toolkit/ZVornParameterStorage.h"
#include "addons/maineditor/shell/tests/MainEditorTestSupport.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Drives reverb pages against one editor core, from model to panel and from mouse to model. The
// core lives for the whole suite, so a value one test writes is still there for the next, while
// each test makes and attaches its own page. Model changes arrive through the event loop, so the
// tests pump events before they compare notifier or slider. Undo requests are recorded by the core
// and then handled as usual.
class UndoRecordingCore : public VornIMemAPI_tollan {
public:
    UndoRecordingCore() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}
    HRESULT MAPI_save4undo(TMemProxy_tollan* proxy) override {
        undoPoints.push_back(proxy);
        return VornIMemAPI_tollan::MAPI_save4undo(proxy);
    }
    std::vector<TMemProxy_tollan*> undoPoints;
};

using ReverbCore = maineditor_test::BasicEditorCore<UndoRecordingCore>;

// Tests the condition once more after the deadline, so a change made by the last batch of events
// still counts; false means it never came.
template <typename Condition> bool eventsUntil(Condition condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < test_deadline::kMustComeMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Tag and type must both match, so another kind of control with the same tag is passed over; null
// when no slider has the tag.
ZKnobSlider* sliderOf(QrtEditor& page, SINT32 tag) {
    const auto& controls = page.panel()->parameterControls();
    for (SINT32 i = 0; i < controls.count(); ++i)
        if (auto* slider = dynamic_cast<ZKnobSlider*>(controls.atChecked(i));
            slider && slider->getTag() == tag)
            return slider;
    return nullptr;
}

using HallPage = QrtReverbEditorIEditorExtensions<QrtReverbHallEditor>;
using RoomPage = QrtReverbEditorIEditorExtensions<QrtReverbRoomEditor>;

class QrtReverbRealModel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { core = new ReverbCore; }
    static void TearDownTestSuite() {
        delete core;
        core = nullptr;
    }
    // The list holds plain pointers from earlier tests, whose pages are already gone.
    void SetUp() override { core->core->undoPoints.clear(); }

    // The caller owns the page, which has no parent and so dies with the test, before the core
    // does.
    template <class Page> std::unique_ptr<Page> boundPage() {
        auto page = std::make_unique<Page>(nullptr);
        page->attachMemAPI(core->core);
        return page;
    }

    static inline ReverbCore* core = nullptr;
};

TEST_F(QrtReverbRealModel, BothReverbsBindTheReverbBlock) {
    auto hall = boundPage<HallPage>();
    auto room = boundPage<RoomPage>();
    // Page indexes start at 0 and parameter names at 1: index 2 is kParameter3.
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(hall->notifier(k)->namedAddress(),
                  QStringLiteral("00kMultiReverbParam16/kParameter%1").arg(k + 1));
        EXPECT_EQ(room->notifier(k)->namedAddress(),
                  QStringLiteral("00kMultiReverbParam16/kParameter%1").arg(k + 1));
    }
    // "Graph Select" is the panel's own.
    EXPECT_EQ(hall->storage()->hostIndexForEffect(kQrtReverbGraphSelect), -1);
}

TEST_F(QrtReverbRealModel, ModelWriteMovesTheSliderAndGraphAtTheNextIdlePass) {
    auto page = boundPage<HallPage>();
    CSimpleNotifier_tollan* delay = page->notifier(2);
    ZKnobSlider* slider = sliderOf(*page, 2);
    ASSERT_NE(slider, nullptr);
    const int current = core->read(delay->block, delay->parameter, delay->channel);
    // Must differ from the value left in the shared core, or a page that ignores the write would
    // pass.
    const int wanted = current == 100 ? 20 : 100;
    ASSERT_EQ(core->write(delay->block, delay->parameter, delay->channel, wanted), S_OK);
    ASSERT_TRUE(eventsUntil([&] { return delay->getValue() == wanted; }));
    // The slider holds a normalised value; the page's own conversion gives the exact float to
    // compare.
    const float expected = page->storage()->toNormalised(2, float(wanted));
    EXPECT_TRUE(eventsUntil([&] { return slider->getValue() == expected; })) << slider->getValue();
    // Read without waiting: the graph must have the step by the time the slider shows it.
    EXPECT_EQ(static_cast<QrtReverbEditor&>(*page).reverbPanel()->graph()->initialDelayStep(), wanted);
}

TEST_F(QrtReverbRealModel, SliderDragWritesTheModelWithOneUndoPoint) {
    auto page = boundPage<HallPage>();
    CSimpleNotifier_tollan* delay = page->notifier(2);
    ASSERT_EQ(core->write(delay->block, delay->parameter, delay->channel, 0), S_OK);
    ASSERT_TRUE(eventsUntil([&] { return delay->getValue() == 0; }));
    ZKnobSlider* slider = sliderOf(*page, 2);
    // The press below aims at the knob's left end, so the slider must have reached 0 first.
    ASSERT_TRUE(eventsUntil([&] { return slider->getValue() == 0.0f; }));
    // Drops whatever the preparation recorded, leaving the drag's undo points alone to be counted.
    core->core->undoPoints.clear();
    const QPointF start(99, 104); // the knob of Initial Delay at its left end
    QMouseEvent press(QEvent::MouseButtonPress, start, start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page.get(), &press);
    // Moves to x = 107, 115, 123, 131 and 139, the point where the button is then released.
    for (int step = 1; step <= 5; ++step) {
        const QPointF at(99 + 8 * step, 104);
        QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page.get(), &move);
    }
    const QPointF end(139, 104);
    QMouseEvent release(QEvent::MouseButtonRelease, end, end, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(page.get(), &release);
    EXPECT_GT(core->read(delay->block, delay->parameter, delay->channel), 0);
    // Five moves, one undo point; it stops here otherwise, as the next line reads element 0.
    ASSERT_EQ(core->core->undoPoints.size(), 1u);
    EXPECT_EQ(core->core->undoPoints[0], delay);
}

} // namespace
