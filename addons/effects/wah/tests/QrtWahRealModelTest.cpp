// The wah pages on the real editor core, given a part as the main editor's
// effect panel gives it: the block of that part is bound, model writes reach
// the controls, drags reach the model with one undo point, and a bound
// parameter shows the model's own text.
#include "addons/effects/page/QrtEditorPages.h"
#include "addons/effects/toolkit/ZDial.h"
#include "addons/effects/toolkit/ZTextEdit.h"
#include "addons/effects/toolkit/ZVornParameterStorage.h"
#include "addons/effects/wah/QrtWahEditors.h"
#include "addons/effects/wah/ZQRT_WahEditor.h"
#include "addons/maineditor/shell/tests/MainEditorTestSupport.h"
#include "framework/modelservice/ModelServiceIMemAPI.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// An editor core that notes which proxy each undo point was saved for and then saves it as usual.
// The pointers are kept for comparison only, and SetUp empties the list before each test.
class UndoRecordingCore : public VornIMemAPI_tollan {
public:
    UndoRecordingCore() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}
    HRESULT MAPI_save4undo(TMemProxy_tollan* proxy) override {
        undoPoints.push_back(proxy);
        return VornIMemAPI_tollan::MAPI_save4undo(proxy);
    }
    // Fixed here so that the straight upward drag in the knob test turns the knob.
    int MAPI_knobMode() const override { return 2; } // linear: vertical drags
    std::vector<TMemProxy_tollan*> undoPoints;
};

using WahCore = maineditor_test::BasicEditorCore<UndoRecordingCore>;

// Runs the event loop in slices of up to 20 ms until the condition holds or the deadline passes.
// The condition is asked once more at the end, so a change made by the last slice still counts;
// false means it never came.
template <typename Condition> bool eventsUntil(Condition condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < test_deadline::kMustComeMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// A knob and its value display carry the same tag, so the tag alone is not enough: display chooses
// the text edit when true and the other control when false. Null if the page has no such control.
ZControl* controlOf(QrtEditor& page, SINT32 tag, bool display) {
    const auto& controls = page.panel()->parameterControls();
    for (SINT32 i = 0; i < controls.count(); ++i) {
        ZControl* control = controls.atChecked(i);
        if (control->getTag() != tag) continue;
        if ((dynamic_cast<ZTextEdit*>(control) != nullptr) == display) return control;
    }
    return nullptr;
}

constexpr int kPart = 3;
constexpr int kTouchWahType = 36;

// One core serves the whole suite and is set up once, so model values written by one test are
// still there in the next. Tests must write or read their starting value and not assume it.
class QrtWahRealModel : public ::testing::Test {
protected:
    // The part's voice insertion carries the touch wah (insertion type 36), so
    // its parameters have the wah's ranges.
    static void SetUpTestSuite() {
        core = new WahCore;
        // The notifier is created on this local holder, so it is used only within this function.
        QObject holder;
        CSimpleNotifier_tollan* type = CSimpleNotifier_tollan::Create(
            *core->core, &holder, QStringLiteral("FCkVoiceInsertionBlockParam16/kTypeIndex"), 0, nullptr);
        ASSERT_NE(type, nullptr);
        // The part is assigned before the write because type->channel is read afterwards and must
        // already point at kPart.
        ASSERT_EQ(core->core->MAPI_assignServerPart(&holder, kPart), S_OK);
        ASSERT_EQ(core->write(type->block, type->parameter, type->channel, kTouchWahType), S_OK);
        ASSERT_EQ(core->read(type->block, type->parameter, type->channel), kTouchWahType);
    }
    static void TearDownTestSuite() {
        delete core;
        core = nullptr;
    }
    // The list lives in the shared core, so undo points left by an earlier test must go.
    void SetUp() override { core->core->undoPoints.clear(); }

    // A page bound as the main editor binds it: memory first, then the part.
    template <class Page> std::unique_ptr<Page> boundPage() {
        auto page = std::make_unique<Page>(nullptr);
        page->attachMemAPI(core->core);
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_EQ(core->core->MAPI_assignServerPart(page.get(), kPart), S_OK);
        return page;
    }

    // Owned by the suite: made in SetUpTestSuite and deleted in TearDownTestSuite. Pages keep
    // using it, so they must be gone by then, as they are when each test owns its own.
    static inline WahCore* core = nullptr;
};

using TouchInsertion = QrtInsertionEditorIEditorExtensionsWithMeter<QrtWahTouchEditor>;
using TouchAdInsertion = QrtAdInsertionEditorIEditorExtensionsWithMeter<QrtWahTouchEditor>;

TEST_F(QrtWahRealModel, PagesBindTheirBlockOfThePartGiven) {
    auto insertion = boundPage<TouchInsertion>();
    auto adInsertion = boundPage<TouchAdInsertion>();
    // Notifiers count from 0 and the model's parameter names from 1, so notifier 0 must be bound
    // to kParameter1.
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(insertion->notifier(k)->namedAddress(),
                  QStringLiteral("FCkVoiceInsertionBlockParam16/kParameter%1").arg(k + 1));
        EXPECT_EQ(adInsertion->notifier(k)->namedAddress(),
                  QStringLiteral("FDkMultiInsertionBlockParam16/kParameter%1").arg(k + 1));
    }
    // The part number becomes the channel of the address.
    EXPECT_EQ(insertion->notifier(0)->channel, kPart);
    // Another part is another address.
    auto other = std::make_unique<TouchInsertion>(nullptr);
    other->attachMemAPI(core->core);
    ASSERT_EQ(core->core->MAPI_assignServerPart(other.get(), 0), S_OK);
    EXPECT_NE(other->notifier(0)->channel, insertion->notifier(0)->channel);
}

TEST_F(QrtWahRealModel, ModelWriteMovesTheKnobAtTheNextIdlePass) {
    auto page = boundPage<TouchInsertion>();
    CSimpleNotifier_tollan* sens = page->notifier(0);
    ZControl* knob = controlOf(*page, 0, false);
    ASSERT_NE(knob, nullptr);
    const int current = core->read(sens->block, sens->parameter, sens->channel);
    // Picks a value that differs from the current one; writing the same value again would let the
    // test pass without any change arriving.
    const int wanted = current == 100 ? 20 : 100;
    ASSERT_EQ(core->write(sens->block, sens->parameter, sens->channel, wanted), S_OK);
    // Waits in two stages, first for the notifier and then for the knob, so a failure shows which
    // step did not happen.
    ASSERT_TRUE(eventsUntil([&] { return sens->getValue() == wanted; }));
    const float expected = page->storage()->toNormalised(0, float(wanted));
    // The exact float comparison expects the knob to hold the very number that toNormalised
    // returns.
    EXPECT_TRUE(eventsUntil([&] { return knob->getValue() == expected; })) << knob->getValue();
}

TEST_F(QrtWahRealModel, KnobDragWritesTheModelWithOneUndoPoint) {
    auto page = boundPage<TouchInsertion>();
    CSimpleNotifier_tollan* sens = page->notifier(0);
    // Starting at 10 leaves room above for the upward drag, and waiting for the notifier makes
    // sure the drag begins from this value.
    ASSERT_EQ(core->write(sens->block, sens->parameter, sens->channel, 10), S_OK);
    ASSERT_TRUE(eventsUntil([&] { return sens->getValue() == 10; }));
    // Cleared again so that only undo points made by the drag are counted.
    core->core->undoPoints.clear();
    const QPointF start(46, 74); // the middle of the Sens knob
    QMouseEvent press(QEvent::MouseButtonPress, start, start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page.get(), &press);
    // Six moves of 10 pixels go from y 74 up to 14, where the button is released. Several moves
    // are needed to show that they share one undo point.
    for (int step = 1; step <= 6; ++step) {
        const QPointF at(46, 74 - 10 * step);
        QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page.get(), &move);
    }
    const QPointF end(46, 14);
    QMouseEvent release(QEvent::MouseButtonRelease, end, end, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(page.get(), &release);
    // Only a rise is checked, as the exact amount depends on how far a pixel turns the knob.
    EXPECT_GT(core->read(sens->block, sens->parameter, sens->channel), 10);
    ASSERT_EQ(core->core->undoPoints.size(), 1u);
    // The undo point must name the dragged parameter's own notifier.
    EXPECT_EQ(core->core->undoPoints[0], sens);
}

TEST_F(QrtWahRealModel, BoundParameterShowsTheModelsText) {
    auto page = boundPage<TouchInsertion>();
    CSimpleNotifier_tollan* output = page->notifier(7); // "Output"
    auto* service = dynamic_cast<ModelServiceIMemAPI_tollan*>(core->core);
    ASSERT_NE(service, nullptr);
    // The value is read and not set, since the test holds for whatever Output is at the time.
    const int value = core->read(output->block, output->parameter, output->channel);
    QByteArray modelText;
    ASSERT_EQ(service->MAPI_getRawStringForValue(output->block, output->parameter, output->channel, value,
                                                 &modelText),
              0);
    char text[kValueTextSize] = {};
    // The storage is asked first, without the panel, so a wrong text can be told apart from a
    // display that was not brought up to date.
    page->storage()->getParameterText(7, float(value), text, kValueTextSize - 1);
    EXPECT_EQ(QByteArray(text), modelText);
    auto* display = dynamic_cast<ZTextEdit*>(controlOf(*page, 7, true));
    ASSERT_NE(display, nullptr);
    // Sync and text update are repeated on every pass, because the model's value may reach the
    // page only after some events have run.
    EXPECT_TRUE(eventsUntil([&] {
        page->panel()->syncParameters();
        display->updateText();
        return QByteArray(display->text()) == modelText;
    })) << display->text();
}

} // namespace
