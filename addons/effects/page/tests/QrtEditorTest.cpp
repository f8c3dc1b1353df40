// The effect page: binding to the instrument's block, values both ways, undo
// grouping, reset clicks, meters, keys and hover information.
#include "EffectPageTestSupport.h"
#include "addons/effects/toolkit/ZPane.h"
#include "addons/effects/toolkit/ZVuBuffer.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace effects_page_test;

// The reverb block has absolute addresses and ranges without an effect type
// chosen: values reach the core.
using InsertionPage = QrtInsertionEditorIEditorExtensionsWithMeter<TestEffectEditor>;
using ReverbPage = QrtReverbEditorIEditorExtensions<TestEffectEditor>;

// The core delivers observer notices as events: run them until the condition holds.
template <typename Condition> bool pageEventsUntil(Condition condition) {
    // A condition that already holds returns without running any events. It is evaluated once more
    // after the loop, so one met in the last round still counts and a timeout gives false.
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < test_deadline::kMustComeMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// A notifier that keeps which reset it was asked for.
class ResetRecordingNotifier : public CSimpleNotifier_tollan {
public:
    using CSimpleNotifier_tollan::CSimpleNotifier_tollan;
    // Only records the request and leaves the value alone. The entries 1 and 4 are marks that tell
    // the plain reset from the alternative one.
    void reset2defaults(unsigned int) override { resets.push_back(1); }
    void reset2AltDefaults(unsigned int) override { resets.push_back(4); }
    std::vector<int> resets;
};

// Gives each test a reverb page already bound to a recording core, with a clock that moves only
// when the test changes it.
class QrtEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        page = std::make_unique<ReverbPage>(nullptr);
        // Undo deadlines are measured against this clock, so the tests can step past them without
        // waiting.
        page->setTimeSource([this] { return now; });
        page->attachMemAPI(core.core);
        panel = page->testPanel();
    }
    void TearDown() override {
        // The knob was made on the page's panel, so it goes before the page. The core is a fixture
        // member and outlives both, which the page needs when it hides open information on
        // closing.
        knob.reset();
        page.reset();
    }

    // A control of the panel for effect parameter tag.
    ZPane* paneWithTag(SINT32 tag) {
        // Replacing the knob deletes the former pane, so a paneUnderMouse that still points to the
        // old one must be set again. The tag is the effect parameter's number, not the page
        // parameter's.
        knob = std::make_unique<ZPane>(panel);
        knob->setTag(tag);
        return knob.get();
    }

    void press(Qt::KeyboardModifiers modifiers, Qt::MouseButton button = Qt::LeftButton) {
        // The button is given both as the cause and as held down, as Qt reports a press; the
        // release below has no button left held. sendEvent delivers at once, so a test can check
        // the outcome on its next line.
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(10, 20), QPointF(10, 20), button, button,
                          modifiers);
        QApplication::sendEvent(page.get(), &event);
    }
    void release() {
        QMouseEvent event(QEvent::MouseButtonRelease, QPointF(10, 20), QPointF(10, 20), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(page.get(), &event);
    }
    void wheel(int delta) {
        // The delta goes into the angle, where Qt counts 120 for one notch of an ordinary wheel;
        // the pixel delta stays empty.
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page.get(), &event);
    }
    // The value one above the notifier's current one, within 0..127.
    int otherValue(int index) {
        // A value of 77 gives 78 and 127 gives 126. The result has to differ from the current
        // value, since sending an equal one makes neither a write nor an undo point.
        const int current = page->notifier(index)->getValue();
        return current < 127 ? current + 1 : current - 1;
    }

    PageCore core;
    // Milliseconds. It starts above 0 because 0 is what the page reports when no undo deadline is
    // running.
    UINT32 now = 1000;
    std::unique_ptr<ReverbPage> page;
    std::unique_ptr<ZPane> knob;
    PageTestPanel* panel = nullptr;
};

TEST_F(QrtEditorTest, BindsTheBlocksSixteenParametersOnce) {
    EXPECT_EQ(page->vornMemAPI(), core.core);
    EXPECT_EQ(page->memAPI(), core.core);
    for (int k = 0; k < 16; ++k) {
        ASSERT_NE(page->notifier(k), nullptr) << k;
        EXPECT_EQ(page->notifier(k)->namedAddress(),
                  QStringLiteral("00kMultiReverbParam16/kParameter%1").arg(k + 1));
    }
    // The storage is asked by page index here, but by effect parameter in toPlain below; the index
    // map joins page index 8 to effect parameter 3.
    EXPECT_EQ(page->storage()->hostBinding(8), page->notifier(8));
    // The storage took the ranges of the instrument's parameters.
    CSimpleNotifier_tollan* ninth = page->notifier(8);
    // Preset to a failure value, so the 0 expected below can only have come from the call.
    SINT32 status = -1;
    const SINT32 maximum =
        core.core->MAPI_getIndParamMax(ninth->block, ninth->parameter, ninth->channel, &status);
    ASSERT_EQ(status, 0);
    ASSERT_GT(maximum, 0);
    EXPECT_FLOAT_EQ(page->storage()->toPlain(3, 1.0f), float(maximum));
    const auto notifiers = [this] {
        // Counting the direct children reveals surplus notifiers from a second attach, which
        // comparing index 0 alone would miss.
        return page->findChildren<CSimpleNotifier_tollan*>(Qt::FindDirectChildrenOnly).size();
    };
    CSimpleNotifier_tollan* first = page->notifier(0);
    page->attachMemAPI(core.core);
    EXPECT_EQ(page->notifier(0), first);
    EXPECT_EQ(notifiers(), 16);
    EXPECT_EQ(page->notifier(0)->getValue(),
              core.read(page->notifier(0)->block, page->notifier(0)->parameter, page->notifier(0)->channel));
}

TEST_F(QrtEditorTest, InsertionPagesBindTheVoiceBlockAndItsMeter) {
    InsertionPage insertion(nullptr);
    insertion.attachMemAPI(core.core);
    // Index 15 is the last one bound, so this also checks the upper end of the binding loop.
    EXPECT_EQ(insertion.notifier(15)->namedAddress(),
              QStringLiteral("FCkVoiceInsertionBlockParam16/kParameter16"));
    const auto meters = insertion.findChildren<CMeterNotifier_tollan*>();
    // An assertion rather than an expectation, because the next line reads element 0.
    ASSERT_EQ(meters.size(), 1);
    EXPECT_EQ(meters[0]->namedAddress(), QStringLiteral("FCkVoiceInsertionBlockMeter/kLevelMeter"));
    EXPECT_EQ(insertion.blockKind, QrtEditorBlocks::kInsertionBlock);
}

TEST_F(QrtEditorTest, PagesWithoutMeterBindNoMeter) {
    EXPECT_TRUE(page->findChildren<CMeterNotifier_tollan*>().isEmpty());
    EXPECT_EQ(page->blockKind, QrtEditorBlocks::kReverbBlock);
    QrtMasterEditorIEditorExtensionsWithMeter<TestEffectEditor> master(nullptr);
    master.attachMemAPI(core.core);
    EXPECT_EQ(master.notifier(0)->namedAddress(), QStringLiteral("00kMultiMasterEffectParam16/kParameter1"));
    const auto meters = master.findChildren<CMeterNotifier_tollan*>();
    ASSERT_EQ(meters.size(), 1);
    EXPECT_EQ(meters[0]->namedAddress(), QStringLiteral("00kMultiMasterEffectMeter/kLevelMeter"));
    // Attaching again binds nothing new.
    master.attachMemAPI(core.core);
    // bindBlock returned false for the same API, so the meter page skipped bindMeter.
    EXPECT_EQ(master.findChildren<CMeterNotifier_tollan*>().size(), 1);
}

TEST_F(QrtEditorTest, InstrumentValueReachesTheEffectNormalised) {
    // The ends are read from the storage because binding replaced the range 0 to 127 with the
    // instrument's.
    const float minimum = page->storage()->toPlain(3, 0.0f);
    const float maximum = page->storage()->toPlain(3, 1.0f);
    ASSERT_LT(minimum, maximum);
    // Slot 9 is page index 8, which the index map gives to effect parameter 3.
    page->parameter9Changed(int(maximum));
    EXPECT_FLOAT_EQ(page->effect()->getParameter(3), 1.0f);
    page->parameter9Changed(int(minimum));
    EXPECT_FLOAT_EQ(page->effect()->getParameter(3), 0.0f);
    page->parameter9Changed(int((minimum + maximum) / 2));
    // The cast drops the fraction, hence the tolerance: in a range of 0 to 127 the middle 63.5
    // becomes 63, which is about 0.496.
    EXPECT_NEAR(page->effect()->getParameter(3), 0.5f, 0.01f);
    // A page parameter that no effect parameter takes changes nothing.
    const float before = page->effect()->getParameter(0);
    // Slot 5 is page index 4, which no pair of the index map names.
    page->parameter5Changed(int(maximum));
    EXPECT_FLOAT_EQ(page->effect()->getParameter(0), before);
}

TEST_F(QrtEditorTest, EqualValueSentBackMakesNoWriteAndNoUndoPoint) {
    const int current = page->notifier(1)->getValue();
    page->sendParameter(1, current);
    EXPECT_TRUE(core.core->undoPoints.empty());
    // An index of -1 means that no undo group is open.
    EXPECT_EQ(page->undoGroupIndex(), -1);
    // Valid indexes run from 0 to 15, so 16 is the first one that must be ignored.
    page->sendParameter(16, 3); // no such page parameter
    EXPECT_TRUE(core.core->undoPoints.empty());
}

TEST_F(QrtEditorTest, OneUndoPointPerRunOfOneParameter) {
    page->sendParameter(0, otherValue(0));
    const int written = page->notifier(0)->getValue();
    // Must differ from the value just written, or the call would be dropped as equal and prove
    // nothing about grouping.
    page->sendParameter(0, written == 127 ? 126 : written + 1);
    ASSERT_EQ(core.core->undoPoints.size(), 1u);
    EXPECT_EQ(core.core->undoPoints[0], page->notifier(0));
    page->sendParameter(1, otherValue(1));
    ASSERT_EQ(core.core->undoPoints.size(), 2u);
    EXPECT_EQ(core.core->undoPoints[1], page->notifier(1));
    // A press ends the group: the next change of the same parameter starts one.
    press(Qt::NoModifier);
    release();
    page->sendParameter(1, otherValue(1));
    EXPECT_EQ(core.core->undoPoints.size(), 3u);
    // So does losing the focus.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(page.get(), &focusOut);
    EXPECT_EQ(page->undoGroupIndex(), -1);
    page->sendParameter(1, otherValue(1));
    EXPECT_EQ(core.core->undoPoints.size(), 4u);
}

TEST_F(QrtEditorTest, InstrumentChangeArrivesThroughTheNotifier) {
    CSimpleNotifier_tollan* bound = page->notifier(8);
    const int minimum = int(page->storage()->toPlain(3, 0.0f));
    const int maximum = int(page->storage()->toPlain(3, 1.0f));
    // Going up and back down makes sure of real changes in both directions, even if the first
    // write equals the value already there.
    for (int value : {minimum, maximum, minimum}) {
        // Writes to the core directly, past the page, so the new value can reach the effect only
        // through the observer notice.
        ASSERT_EQ(core.write(bound->block, bound->parameter, bound->channel, value), S_OK);
        const float expected = value == maximum ? 1.0f : 0.0f;
        EXPECT_TRUE(pageEventsUntil([this, expected] { return page->effect()->getParameter(3) == expected; }))
            << value;
    }
    // The instrument's own change makes no undo point.
    EXPECT_TRUE(core.core->undoPoints.empty());
}

TEST_F(QrtEditorTest, PanelChangeIsWrittenToTheInstrument) {
    const int target = otherValue(2);
    page->sendParameter(2, target);
    EXPECT_EQ(page->notifier(2)->getValue(), target);
}

TEST_F(QrtEditorTest, WheelTurnsShareAnUndoPointWithinHalfTheFlashTime) {
    const int flashTime = QApplication::cursorFlashTime();
    // Half of 1000 gives a limit of 500 ms. The first turn at 1000 sets the deadline 1501, so the
    // second at 1400 still belongs to the group.
    QApplication::setCursorFlashTime(1000);
    wheel(120);
    // The test panel does not change parameters when the wheel turns, so the test sends the change
    // that a real control would make.
    page->sendParameter(0, otherValue(0));
    now += 400;
    wheel(120);
    page->sendParameter(0, otherValue(0));
    EXPECT_EQ(core.core->undoPoints.size(), 1u);
    // The clock is now at 1902, past 1901, the deadline counted from the second turn.
    now += 502; // past the deadline of 500 + 1
    wheel(-120);
    page->sendParameter(0, otherValue(0));
    EXPECT_EQ(core.core->undoPoints.size(), 2u);
    // The timer ends a group whose deadline passed without further input.
    now += 502;
    // Sent by hand, so the test does not depend on a running timer. At 2404 the deadline 2403 of
    // the third turn has passed.
    QTimerEvent tick(0);
    QApplication::sendEvent(page.get(), &tick);
    EXPECT_EQ(page->undoGroupIndex(), -1);
    EXPECT_EQ(page->undoGroupDeadline(), 0);
    page->sendParameter(0, otherValue(0));
    EXPECT_EQ(core.core->undoPoints.size(), 3u);
    // The flash time belongs to the whole application, so it is put back for the tests that
    // follow.
    QApplication::setCursorFlashTime(flashTime);
}

TEST_F(QrtEditorTest, ControlClickResetsAParameterWithADefault) {
    panel->paneUnderMouse = paneWithTag(1);
    // A count above 0 is what lets the page take the click as a reset instead of passing it to the
    // panel.
    page->notifier(1)->setNumDefaultKind(1);
    press(Qt::ControlModifier);
    EXPECT_EQ(panel->downs, 0);
    ASSERT_EQ(core.core->undoPoints.size(), 1u);
    EXPECT_EQ(core.core->undoPoints[0], page->notifier(1));
    press(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(panel->downs, 0);
    // Each reset click opens its own undo group, even on the same parameter.
    EXPECT_EQ(core.core->undoPoints.size(), 2u);
    // Without a default kind the click goes to the panel.
    page->notifier(1)->setNumDefaultKind(0);
    press(Qt::ControlModifier);
    EXPECT_EQ(panel->downs, 1);
    // The panel gets the toolkit's button and modifier values, not Qt's.
    EXPECT_EQ(panel->lastButtons, QrtEditor::kLeftButton);
    EXPECT_EQ(panel->lastModifiers, QrtEditor::kControlModifier);
    EXPECT_EQ(core.core->undoPoints.size(), 2u);
}

TEST_F(QrtEditorTest, ShiftChoosesTheAlternativeDefault) {
    auto* recording = new ResetRecordingNotifier(page.get());
    recording->setNumDefaultKind(2);
    // Takes the place of the bound notifier at index 1, where the pane with tag 1 leads through
    // the index map.
    page->setNotifier(1, recording);
    panel->paneUnderMouse = paneWithTag(1);
    press(Qt::ControlModifier);
    press(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(recording->resets, std::vector<int>({1, 4}));
    // The right button or no Control: the panel's click.
    press(Qt::ControlModifier, Qt::RightButton);
    press(Qt::ShiftModifier);
    EXPECT_EQ(recording->resets.size(), 2u);
    // Two clicks arrive: Control with the right button, and Shift with the left.
    EXPECT_EQ(panel->downs, 2);
}

TEST_F(QrtEditorTest, ControlClickResetWritesTheDefault) {
    panel->paneUnderMouse = paneWithTag(0);
    page->notifier(0)->setNumDefaultKind(1);
    page->sendParameter(0, otherValue(0));
    const int changed = page->notifier(0)->getValue();
    // Resets once directly to learn the default, then restores the changed value for the click to
    // act on.
    page->notifier(0)->reset2defaults(0);
    const int defaultValue = page->notifier(0)->getValue();
    page->notifier(0)->setValue(changed);
    // If the changed value happened to equal the default, the click below would pass without doing
    // anything.
    ASSERT_NE(page->notifier(0)->getValue(), defaultValue);
    press(Qt::ControlModifier);
    EXPECT_EQ(page->notifier(0)->getValue(), defaultValue);
}

TEST_F(QrtEditorTest, ModesReachThePanelOnlyWhenChanged) {
    // Each row holds knob mode, slider mode, expected dial mode and expected slider mode. The last
    // row shows that modes outside the tables, 7 and 3, give 0.
    const int rows[][4] = {{1, 0, 1, 1}, {2, 1, 2, 2}, {0, 2, 0, 3}, {7, 3, 0, 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(QrtEditor::dialDragMode(row[0]), row[2]);
        EXPECT_EQ(QrtEditor::sliderDragMode(row[1]), row[3]);
    }
    core.core->knobMode = 2;
    core.core->sliderMode = 1;
    press(Qt::NoModifier);
    press(Qt::NoModifier);
    // Two presses but one entry: the second found the modes unchanged. Knob mode 2 maps to 2 and
    // slider mode 1 to 2.
    EXPECT_EQ(panel->dialModes, std::vector<SINT32>({2}));
    EXPECT_EQ(panel->sliderModes, std::vector<SINT32>({2}));
    core.core->sliderMode = 0;
    press(Qt::NoModifier);
    // Slider mode 0 maps to 1. The dial list keeps its single entry, as each mode is compared on
    // its own.
    EXPECT_EQ(panel->sliderModes, std::vector<SINT32>({2, 1}));
    EXPECT_EQ(panel->dialModes.size(), 1u);
}

TEST_F(QrtEditorTest, MeterWordGivesBothChannelsAndIgnoresTheHighBits) {
    void* property = nullptr;
    ASSERT_TRUE(page->effect()->getProperty(kEffectPropertyVuBuffer, &property));
    auto* buffer = static_cast<ZVuBuffer*>(property);
    ASSERT_NE(buffer, nullptr);
    // The low byte is channel 0 and the next byte channel 1; 127 of 127 gives 1.0 for both.
    page->meterChanged(0x7F7F);
    EXPECT_FLOAT_EQ(buffer->getCurrent(0), 1.0f);
    EXPECT_FLOAT_EQ(buffer->getCurrent(1), 1.0f);
    // The word is 0xC080. Dropping the top bit of each byte turns 0x80 into 0 and 0xC0 into 64.
    page->meterChanged(0x0080 | 0x8000 | (64 << 8));
    EXPECT_FLOAT_EQ(buffer->getCurrent(0), 0.0f);
    EXPECT_FLOAT_EQ(buffer->getCurrent(1), 64.0f / 127.0f);
}

TEST_F(QrtEditorTest, ShowingAndHidingStartAndStopTheMeter) {
    int started = 0;
    int stopped = 0;
    QObject::connect(page.get(), &QrtEditor::startMeter, [&started] { ++started; });
    QObject::connect(page.get(), &QrtEditor::stopMeter, [&stopped] { ++stopped; });
    page->show();
    EXPECT_EQ(started, 1);
    page->hide();
    EXPECT_EQ(stopped, 1);
    // A second round shows that the meter starts again after a stop.
    page->show();
    EXPECT_EQ(started, 2);
    page->hide();
    EXPECT_EQ(stopped, 2);
}

TEST_F(QrtEditorTest, KeyCodesOfTheToolkit) {
    // Checks the ends of the consecutive runs: digits 0 to 9 give 19 to 28 and F1 to F16 give 36
    // to 51. Keys without a toolkit code, such as F17 and A, give 0.
    const int rows[][2] = {{Qt::Key_Backspace, 1}, {Qt::Key_Escape, 6}, {Qt::Key_PageDown, 10},
                           {Qt::Key_Return, 12},   {Qt::Key_Tab, 14},   {Qt::Key_Left, 15},
                           {Qt::Key_Down, 18},     {Qt::Key_0, 19},     {Qt::Key_9, 28},
                           {Qt::Key_Equal, 29},    {Qt::Key_Comma, 35}, {Qt::Key_F1, 36},
                           {Qt::Key_F16, 51},      {Qt::Key_F17, 0},    {Qt::Key_A, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(QrtEditor::toolkitKeyCode(row[0]), row[1]) << row[0];
}

TEST_F(QrtEditorTest, KeyOutsideTheTableReachesThePanelWithItsCharacter) {
    QKeyEvent used(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(page.get(), &used);
    ASSERT_EQ(panel->keys.size(), 1u);
    // Code 0 alone would lose the key, so the character from the event's text goes along with it.
    EXPECT_EQ(panel->keys[0], std::make_pair(SINT32('a'), SINT32(0)));
    EXPECT_TRUE(used.isAccepted());
    // When the panel declines a key, the page must leave the event ignored so that Qt can offer it
    // to the parent widget.
    panel->keyAnswer = false;
    QKeyEvent ignored(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(page.get(), &ignored);
    EXPECT_EQ(panel->keys.back(), std::make_pair(SINT32(0), SINT32(16)));
    EXPECT_FALSE(ignored.isAccepted());
}

TEST_F(QrtEditorTest, HoverShowsAndHidesTheInformationOfTheControl) {
    panel->paneUnderMouse = paneWithTag(3);
    page->setHover(true);
    // Tag 3 is an effect parameter; the information belongs to its page parameter at index 8.
    EXPECT_EQ(page->informationIndex(), 8);
    ASSERT_EQ(core.core->shown.size(), 1u);
    EXPECT_EQ(core.core->shown[0], page->notifier(8));
    // Hovering over the same control again must not ask the core a second time.
    page->setHover(true);
    EXPECT_EQ(core.core->shown.size(), 1u);
    knob->setTag(4); // an effect parameter without page parameter
    // Moving to a control without a page parameter closes the open information and opens none.
    page->setHover(true);
    EXPECT_EQ(page->informationIndex(), -1);
    ASSERT_EQ(core.core->hidden.size(), 1u);
    EXPECT_EQ(core.core->hidden[0], page->notifier(8));
    knob->setTag(0);
    page->setHover(true);
    page->setHover(false);
    // Tag 0 opened information for page index 0, and leaving the page closed it, which adds the
    // second entry.
    EXPECT_EQ(core.core->hidden.size(), 2u);
}

TEST_F(QrtEditorTest, ClosingThePageHidesOpenInformation) {
    panel->paneUnderMouse = paneWithTag(1);
    page->setHover(true);
    // Fetched before the page goes, and afterwards compared by address only.
    TMemProxy_tollan* shown = page->notifier(1);
    knob.reset();
    page.reset();
    ASSERT_EQ(core.core->hidden.size(), 1u);
    EXPECT_EQ(core.core->hidden[0], shown);
}

TEST_F(QrtEditorTest, TimerRunsThePanelsIdle) {
    QTimerEvent tick(0);
    QApplication::sendEvent(page.get(), &tick);
    QApplication::sendEvent(page.get(), &tick);
    EXPECT_EQ(panel->idles, 2);
}

TEST_F(QrtEditorTest, PaintDrawsThePanelOntoTheWidget) {
    ASSERT_NE(page->canvas(), nullptr);
    EXPECT_EQ(page->size(), QSize(200, 100));
    EXPECT_EQ(page->focusPolicy(), Qt::ClickFocus);
    // grab renders the page without showing it, which runs the paint path once.
    const QImage image = page->grab().toImage();
    EXPECT_EQ(image.size(), QSize(200, 100));
    EXPECT_EQ(panel->draws, 1);
    EXPECT_EQ(panel->idles, 1); // idle before draw
    // Opposite corners in the panel's colour show that the draw covered the whole widget.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(10, 200, 30));
    EXPECT_EQ(image.pixelColor(199, 99), QColor(10, 200, 30));
}

TEST(QrtEditorFormTest, FormNamesAndSizesThePage) {
    // Built directly, with no model, panel or memory API, so only what the form itself sets is
    // present.
    QrtEditor bare;
    EXPECT_EQ(bare.objectName(), QStringLiteral("QrtEditor"));
    EXPECT_EQ(bare.windowTitle(), QStringLiteral("qrt_editor"));
    EXPECT_EQ(bare.size(), QSize(346, 184));
    EXPECT_FLOAT_EQ(bare.meterLevel(127), 1.0f);
    // Without a model or memory API every path is a no-op.
    bare.parameterChanged(0, 5);
    // These calls pass if they return without touching the absent parts; the last check confirms
    // that hovering opened no information.
    bare.sendParameter(0, 5);
    bare.setHover(true);
    bare.meterChanged(0x7F7F);
    EXPECT_EQ(bare.informationIndex(), -1);
}

} // namespace
