// The slider base as a fader drives it: orientations, tracking, the press
// modes (jump, ramp, relative), fine adjustment with Shift, the shared wheel
// accumulator, keys, a move without buttons, and paging of a slider that is
// not bound to a parameter.
#include "KnobMemAPI.h"
#include "TestImages.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/BoundWidgetSupport.h"
#include "widgets/Fader.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

namespace {

using tollan_test::drag;
using tollan_test::press;
using tollan_test::release;
using tollan_test::sendMouse;
using tollan_test::solidPixmap;

// A fader whose press mode the test chooses, with its state reachable.
class ModeFader : public CFader_tollan {
public:
    // Starts with the mode that ignores presses beside the thumb; a test may change it between
    // gestures.
    int mode = CSlider_tollan::kModeThumb;
    // Answers from the member above, so the mode does not depend on a preference in a bound
    // memory.
    int getSlidermodeMemAPI() const override { return mode; }
    // Accepts any number, including one that names no state.
    void forceState(int state) { m_state = static_cast<SliderState>(state); }
    void resetNow() { resetState(); }
};

// Thumb 10 x 10 on a track of 100 pixels, range 0..100: one pixel per unit.
// The pointer offset (-1, -3) of the library: pressing at (x + 1, 8) hits
// the travel coordinate x.
void setUpSliderFader(ModeFader& fader, Qt::Orientation orientation, int value) {
    fader.setOrientation(orientation);
    fader.setThumbImage(solidPixmap(10, 10, Qt::white));
    if (orientation == Qt::Horizontal)
        fader.resize(110, 20);
    else
        fader.resize(20, 110);
    // The range comes before the value, which would otherwise be clamped to whatever range the
    // fader had.
    fader.setRange(0, 100);
    fader.setValue(value);
}

// Adds back the pointer offset along the axis of travel: travel 35 is pressed at (36, 8) on a
// horizontal slider and at (8, 38) on a vertical one.
QPoint sliderAt(const CSlider_tollan& slider, int travel) {
    return slider.orientation() == Qt::Horizontal ? QPoint(travel + 1, 8) : QPoint(8, travel + 3);
}

// A delta of 120 is one notch of an ordinary wheel, so 60 is half a notch. The turn is vertical
// for both orientations.
void sliderWheelTurn(QWidget& widget, const QPoint& point, int delta) {
    QWheelEvent event(QPointF(point), QPointF(widget.mapToGlobal(point)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &event);
}

// Collects the warnings logged while it lives.
class SliderWarnings {
public:
    // The message type is ignored, so other log output is collected as well and tests should look
    // for their text among the entries. While the object lives, messages are not passed on to the
    // previous handler.
    explicit SliderWarnings(QStringList& into) {
        s_into = &into;
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (s_into)
                s_into->append(text);
        });
    }
    ~SliderWarnings() {
        // The old handler returns before the pointer is cleared, so this one is out of use by the
        // time its target goes away.
        qInstallMessageHandler(m_previous);
        s_into = nullptr;
    }

private:
    // Static because a Qt message handler is a plain function pointer and its lambda can capture
    // nothing. It follows that one collector can be active at a time.
    static inline QStringList* s_into = nullptr;
    QtMessageHandler m_previous = nullptr;
};

void faderKey(QWidget& widget, QEvent::Type type, int code) {
    QKeyEvent event(type, code, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

TEST(SliderTest, OrientationOneGrowsRightAndTwoGrowsDown) {
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        ModeFader fader;
        setUpSliderFader(fader, orientation, 30);
        EXPECT_EQ(fader.thumbPosition(), 30);
        const QRect thumb = fader.sliderRect();
        EXPECT_EQ(orientation == Qt::Horizontal ? thumb.left() : thumb.top(), 30);
        // The press is 5 pixels into the thumb, and the drag keeps that distance: pointer 55 puts
        // the thumb at 50, pointer 15 at 10.
        press(fader, sliderAt(fader, 35));
        EXPECT_EQ(fader.sliderState(), CSlider_tollan::Dragging);
        drag(fader, sliderAt(fader, 55));
        EXPECT_EQ(fader.value(), 50) << orientation;
        EXPECT_EQ(fader.thumbPosition(), 50);
        drag(fader, sliderAt(fader, 15));
        EXPECT_EQ(fader.value(), 10);
        release(fader, sliderAt(fader, 15));
        EXPECT_EQ(fader.sliderState(), CSlider_tollan::Idle);
        EXPECT_EQ(fader.value(), 10);
    }
}

TEST(SliderTest, WithoutTrackingTheValueChangesOnlyAtTheRelease) {
    ModeFader fader;
    setUpSliderFader(fader, Qt::Horizontal, 30);
    fader.setTracking(false);
    std::vector<int> moved;
    std::vector<int> changed;
    int released = 0;
    QObject::connect(&fader, &CSlider_tollan::sliderMoved, [&](int v) { moved.push_back(v); });
    QObject::connect(&fader, &CSlider_tollan::valueChanged, [&](int v) { changed.push_back(v); });
    QObject::connect(&fader, &CSlider_tollan::sliderReleased, [&] { ++released; });
    press(fader, sliderAt(fader, 35));
    changed.clear();
    released = 0; // a press on the thumb ends the previous gesture first
    drag(fader, sliderAt(fader, 45));
    drag(fader, sliderAt(fader, 55));
    // The positions are announced during the drag, each 5 less than the pointer because of the
    // grip. The list was not cleared after the press, so the press itself announces no move.
    EXPECT_EQ(moved, (std::vector<int>{40, 50}));
    EXPECT_EQ(fader.value(), 30);
    EXPECT_TRUE(changed.empty());
    release(fader, sliderAt(fader, 55));
    EXPECT_EQ(fader.value(), 50);
    // The two moves lead to a single change, straight from 30 to 50.
    EXPECT_EQ(changed, std::vector<int>{50});
    EXPECT_EQ(released, 1);
}

TEST(SliderTest, JumpModeCentresTheThumbUnderThePointer) {
    ModeFader fader;
    fader.mode = CSlider_tollan::kModeJump;
    setUpSliderFader(fader, Qt::Horizontal, 30);
    press(fader, sliderAt(fader, 80));
    // The thumb is 10 wide, so centring it on 80 puts its start at 75.
    EXPECT_EQ(fader.value(), 75);
    EXPECT_EQ(fader.sliderState(), CSlider_tollan::Dragging);
    drag(fader, sliderAt(fader, 85));
    // After the jump the thumb is held at its centre, 5 pixels in, so pointer 85 gives 80.
    EXPECT_EQ(fader.value(), 80);
    release(fader, sliderAt(fader, 85));
}

TEST(SliderTest, ThumbOnlyModeIgnoresPressesBesideTheThumb) {
    ModeFader fader;
    setUpSliderFader(fader, Qt::Horizontal, 30);
    // The thumb covers 30 to 39, so 80 misses it and no gesture begins.
    press(fader, sliderAt(fader, 80));
    EXPECT_EQ(fader.value(), 30);
    EXPECT_EQ(fader.sliderState(), CSlider_tollan::Idle);
    release(fader, sliderAt(fader, 80));
}

TEST(SliderTest, ShiftPressInJumpModeMakesNoJumpAndDragsAtAQuarter) {
    ModeFader normal;
    normal.mode = CSlider_tollan::kModeJump;
    setUpSliderFader(normal, Qt::Horizontal, 30);
    // Pressing at the centre of the thumb makes the jump come to nothing, so the change measured
    // below is from the drag alone.
    press(normal, sliderAt(normal, 35));
    drag(normal, sliderAt(normal, 75));
    const int normalChange = normal.value() - 30;
    release(normal, sliderAt(normal, 75));
    EXPECT_EQ(normalChange, 40);

    ModeFader fine;
    fine.mode = CSlider_tollan::kModeJump;
    setUpSliderFader(fine, Qt::Horizontal, 30);
    press(fine, sliderAt(fine, 80), Qt::ShiftModifier);
    EXPECT_EQ(fine.value(), 30);
    EXPECT_EQ(fine.thumbPosition(), 30);
    EXPECT_TRUE(fine.fineActive());
    // 120 is beyond the end of the fader. Fine adjustment counts the 40 pixels moved since the
    // press, not the place: 40 / 4 = 10 units.
    drag(fine, sliderAt(fine, 120), Qt::ShiftModifier);
    EXPECT_EQ(fine.value() - 30, normalChange / 4);
    release(fine, sliderAt(fine, 120), Qt::ShiftModifier);
    // The release must not work the value out again from the pointer's place, which would give the
    // maximum.
    EXPECT_EQ(fine.value(), 40);
}

TEST(SliderTest, FineAdjustmentPinsAtTheMaximumUntilThePointerComesBack) {
    ModeFader fader;
    setUpSliderFader(fader, Qt::Horizontal, 90);
    press(fader, sliderAt(fader, 95));
    drag(fader, sliderAt(fader, 95), Qt::ShiftModifier); // starts fine adjustment here
    // The maximum is reached at 135 (10 units at a quarter unit per pixel);
    // this move overshoots it.
    drag(fader, sliderAt(fader, 155), Qt::ShiftModifier);
    EXPECT_EQ(fader.value(), 100);
    drag(fader, sliderAt(fader, 165), Qt::ShiftModifier);
    EXPECT_EQ(fader.value(), 100);
    // Back, but not yet at the point where the maximum was reached.
    drag(fader, sliderAt(fader, 145), Qt::ShiftModifier);
    EXPECT_EQ(fader.value(), 100);
    drag(fader, sliderAt(fader, 131), Qt::ShiftModifier);
    // The way back counts from 135, where the maximum was reached: 4 pixels make one unit. Counted
    // from the farthest point, 165, it would be more than 8 units.
    EXPECT_EQ(fader.value(), 99);
    release(fader, sliderAt(fader, 131));
    EXPECT_EQ(fader.value(), 99);
}

TEST(SliderTest, ReleasingShiftEndsFineAdjustmentAndTheReleaseKeepsTheFineValue) {
    ModeFader fader;
    setUpSliderFader(fader, Qt::Horizontal, 50);
    press(fader, sliderAt(fader, 55));
    drag(fader, sliderAt(fader, 55), Qt::ShiftModifier);
    drag(fader, sliderAt(fader, 63), Qt::ShiftModifier);
    // 8 pixels at a quarter unit are 2 units.
    EXPECT_EQ(fader.value(), 52);
    // The key event alone ends fine adjustment, with no mouse event in between.
    faderKey(fader, QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_FALSE(fader.fineActive());
    release(fader, sliderAt(fader, 63));
    // An ordinary drag from 55 to 63 would give 58; the release at that point must leave the fine
    // value as it is.
    EXPECT_EQ(fader.value(), 52);
}

TEST(SliderTest, TwoHalfWheelStepsMakeOneStepAtTheSecond) {
    QWidget window;
    // Declared after the window, so it is destroyed first and leaves the window's list of
    // children. The other way round, the window would try to delete an object that lives on the
    // stack.
    QWidget page(&window);
    page.setProperty(NS_Widgets_tollan::kEditorPageProperty, true);
    auto* fader = new ModeFader;
    // From here the page owns the fader and deletes it.
    fader->setParent(&page);
    setUpSliderFader(*fader, Qt::Horizontal, 30);
    fader->setSteps(1, 1);
    sliderWheelTurn(*fader, sliderAt(*fader, 50), 60);
    // Half a notch is kept for later and moves nothing yet.
    EXPECT_EQ(fader->value(), 30);
    sliderWheelTurn(*fader, sliderAt(*fader, 50), 60);
    EXPECT_EQ(fader->value(), 31);
    // The wheel gives the focus to the page marked with the property, not to the fader. A window
    // remembers its focus child without being active, so it need not be shown for this check.
    EXPECT_EQ(window.focusWidget(), &page);
    // Vertical sliders count the other way unless told.
    ModeFader vertical;
    setUpSliderFader(vertical, Qt::Vertical, 30);
    vertical.setSteps(1, 1);
    sliderWheelTurn(vertical, sliderAt(vertical, 50), 120);
    EXPECT_EQ(vertical.value(), 29);
    vertical.setFlipValues(true);
    sliderWheelTurn(vertical, sliderAt(vertical, 50), 120);
    EXPECT_EQ(vertical.value(), 30);
    // Outside the drawing rectangle nothing happens.
    sliderWheelTurn(vertical, QPoint(0, 0), 120);
    EXPECT_EQ(vertical.value(), 30);
}

// A notch is one step of the value, or the slider's own step where that is
// larger; never its page step.
TEST(SliderTest, AWheelNotchMovesOneLineStepNotAPage) {
    const struct {
        int line;
        int page;
        int moved;
    } rows[] = {{1, 10, 1}, {0, 10, 1}, {5, 10, 5}, {1, 1, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        ModeFader fader;
        setUpSliderFader(fader, Qt::Horizontal, 30);
        // The line step 0 still has to give one unit per notch, while 5 is taken as it is. The
        // page step of 10 would show at once in either result.
        fader.setSteps(row.line, row.page);
        sliderWheelTurn(fader, sliderAt(fader, 50), 120);
        EXPECT_EQ(fader.value(), 30 + row.moved);
        // Two notches back from 30 + moved end at 30 - moved; for a line step of 5 that is 35,
        // then 25.
        sliderWheelTurn(fader, sliderAt(fader, 50), -240);
        EXPECT_EQ(fader.value(), 30 - row.moved);
    }
}

TEST(SliderTest, AWheelTurnOnAnotherSliderDropsTheFraction) {
    ModeFader first;
    ModeFader second;
    setUpSliderFader(first, Qt::Horizontal, 30);
    setUpSliderFader(second, Qt::Horizontal, 60);
    first.setSteps(1, 1);
    second.setSteps(1, 1);
    sliderWheelTurn(first, sliderAt(first, 50), 60);
    // The first slider's half notch is dropped and this one starts from zero. If the halves were
    // added across sliders, the second would move to 61 here.
    sliderWheelTurn(second, sliderAt(second, 50), 60);
    // Coming back drops the second slider's half in turn. With a separate sum for each slider the
    // first would already reach 31.
    sliderWheelTurn(first, sliderAt(first, 50), 60);
    EXPECT_EQ(first.value(), 30);
    EXPECT_EQ(second.value(), 60);
    // Now two halves in a row belong to the same slider and make a step.
    sliderWheelTurn(first, sliderAt(first, 50), 60);
    EXPECT_EQ(first.value(), 31);
}

TEST(SliderTest, AWheelAccumulatorOutlivesItsSlider) {
    auto gone = std::make_unique<ModeFader>();
    setUpSliderFader(*gone, Qt::Horizontal, 30);
    gone->setSteps(1, 1);
    sliderWheelTurn(*gone, sliderAt(*gone, 50), 60);
    // Destroyed with half a notch pending, so the shared accumulator is left with a fraction whose
    // slider is gone.
    gone.reset();
    ModeFader next;
    setUpSliderFader(next, Qt::Horizontal, 30);
    next.setSteps(1, 1);
    sliderWheelTurn(next, sliderAt(next, 50), 60);
    // Had the old fraction been carried over, the two halves would have made a step.
    EXPECT_EQ(next.value(), 30);
}

TEST(SliderTest, AMoveWithoutButtonsEndsTheDragAsAReleaseWould) {
    ModeFader fader;
    setUpSliderFader(fader, Qt::Horizontal, 30);
    int released = 0;
    int displayEnds = 0;
    QObject::connect(&fader, &CSlider_tollan::sliderReleased, [&] { ++released; });
    QObject::connect(&fader, &CSlider_tollan::alternativeDisplayEnd, [&] { ++displayEnds; });
    press(fader, sliderAt(fader, 35));
    // The press on the thumb first ends the previous gesture, which sends these signals too, so
    // counting starts after it.
    released = 0;
    displayEnds = 0;
    drag(fader, sliderAt(fader, 45));
    // This is what a widget sees when the button was released somewhere it got no event from.
    sendMouse(fader, QEvent::MouseMove, sliderAt(fader, 70), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(fader.sliderState(), CSlider_tollan::Idle);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(displayEnds, 1);
    // The position of that move is ignored: the value stays at the 40 of the last real drag
    // instead of going to 65.
    EXPECT_EQ(fader.value(), 40);
    drag(fader, sliderAt(fader, 90));
    // The gesture is over, so a later move does nothing even with the button reported as down.
    EXPECT_EQ(fader.value(), 40);
}

TEST(SliderTest, RelativeModeHidesAndParksThePointerAndReturnsItToThePress) {
    QWidget window;
    // Window and fader are moved off the origin so that mixing up local and global coordinates
    // changes the results.
    window.move(100, 200);
    auto* fader = new ModeFader;
    fader->setParent(&window);
    fader->move(10, 20);
    fader->mode = CSlider_tollan::kModeRelative;
    setUpSliderFader(*fader, Qt::Horizontal, 30);
    const QPoint pressPoint = sliderAt(*fader, 80);
    // Both points are noted before the press, because the mode moves the pointer away from there.
    const QPoint pressGlobal = fader->mapToGlobal(pressPoint);
    const QPoint centre = fader->globalCenterPos();
    press(*fader, pressPoint);
    EXPECT_EQ(fader->value(), 30); // no jump
    EXPECT_EQ(fader->cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(fader->lastPointerRequest(), centre);
    // The pointer is parked: moves arrive around the centre and act as
    // movements of a virtual pointer from the press point.
    sendMouse(*fader, QEvent::MouseMove, fader->mapFromGlobal(centre + QPoint(10, 0)), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(fader->value(), 40);
    EXPECT_EQ(fader->lastPointerRequest(), centre);
    sendMouse(*fader, QEvent::MouseMove, fader->mapFromGlobal(centre + QPoint(5, 0)), Qt::NoButton, Qt::LeftButton);
    // Each move is measured from the centre and added to the value, so the 5 pixels follow the
    // earlier 10: 40 + 5, not 30 + 5.
    EXPECT_EQ(fader->value(), 45);
    release(*fader, fader->mapFromGlobal(centre));
    EXPECT_EQ(fader->lastPointerRequest(), pressGlobal);
    // The cursor was unset, not replaced by an arrow, so the fader shows its parent's cursor
    // again.
    EXPECT_FALSE(fader->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(fader->value(), 45);
}

TEST(SliderTest, RampTicksAtThePressAfterHalfASecondThenEveryThirtyMilliseconds) {
    ModeFader fader;
    fader.mode = CSlider_tollan::kModeRamp;
    setUpSliderFader(fader, Qt::Horizontal, 30);
    press(fader, sliderAt(fader, 80));
    EXPECT_TRUE(fader.rampActive());
    // The first step comes with the press itself, before any timer has fired.
    EXPECT_EQ(fader.value(), 31);
    ASSERT_TRUE(fader.rampTimer()->isActive());
    EXPECT_TRUE(fader.rampTimer()->isSingleShot());
    EXPECT_EQ(fader.rampTimer()->interval(), 500);
    // Called directly in place of waiting for the timer, which keeps the test quick and
    // independent of timing.
    fader.slideTimer();
    EXPECT_EQ(fader.value(), 32);
    EXPECT_EQ(fader.rampTimer()->interval(), 30);
    fader.slideTimer();
    EXPECT_EQ(fader.value(), 33);
    // A move behind the thumb centre stops the ramp.
    drag(fader, sliderAt(fader, 20));
    EXPECT_FALSE(fader.rampActive());
    // A tick that still arrives after the ramp has stopped must change nothing.
    fader.slideTimer();
    EXPECT_EQ(fader.value(), 33);
    release(fader, sliderAt(fader, 20));
}

TEST(SliderTest, RampStopsWhenTheThumbCentreReachesTheTarget) {
    ModeFader fader;
    fader.mode = CSlider_tollan::kModeRamp;
    setUpSliderFader(fader, Qt::Horizontal, 30);
    press(fader, sliderAt(fader, 42)); // thumb 30..39, centre 35, target 42
    // The press has already made the first step to 31, so about six more are needed; the limit of
    // 20 keeps a ramp that does not stop from looping for ever.
    for (int tick = 0; tick < 20 && fader.rampActive(); ++tick)
        fader.slideTimer();
    EXPECT_FALSE(fader.rampActive());
    // The centre is 5 past the start of the thumb, so 37 puts it on the target 42.
    EXPECT_EQ(fader.value(), 37);
    EXPECT_EQ(fader.getRealPosition(), 42);
    release(fader, sliderAt(fader, 42));
}

TEST(SliderTest, NoSpaceMakesNoFineOrRampStep) {
    ModeFader fader;
    fader.setOrientation(Qt::Horizontal);
    fader.setThumbImage(solidPixmap(10, 10, Qt::white));
    // The fader is as wide as its thumb, so there is no travel and no pixel that could stand for a
    // part of the range. The set-up function is not used because it gives the fader 100 pixels of
    // travel.
    fader.resize(10, 20);
    fader.setRange(0, 100);
    fader.setValue(30);
    ASSERT_EQ(fader.available(), 0);
    press(fader, sliderAt(fader, 5));
    drag(fader, sliderAt(fader, 5), Qt::ShiftModifier);
    drag(fader, sliderAt(fader, 60), Qt::ShiftModifier);
    EXPECT_EQ(fader.value(), 30);
    release(fader, sliderAt(fader, 60), Qt::ShiftModifier);
    EXPECT_EQ(fader.value(), 30);

    fader.mode = CSlider_tollan::kModeRamp;
    faderKey(fader, QEvent::KeyPress, Qt::Key_Shift); // the ramp goes fine
    press(fader, sliderAt(fader, 50));
    // The ramp does start; it is the step that comes to nothing, at the press and at the tick.
    EXPECT_TRUE(fader.rampActive());
    EXPECT_EQ(fader.value(), 30);
    fader.slideTimer();
    EXPECT_EQ(fader.value(), 30);
    release(fader, sliderAt(fader, 50));
}

TEST(SliderTest, AnUndefinedStateIsReportedAndReset) {
    // A null name leaves the object name unset, and the message then says unnamed.
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {{"levelFader", "CSlider: (levelFader) in wrong state"},
                          {nullptr, "CSlider: (unnamed) in wrong state"}};
    for (const Case& c : cases) {
        ModeFader fader;
        if (c.name)
            fader.setObjectName(QString::fromLatin1(c.name));
        fader.forceState(7);
        QStringList messages;
        {
            // The scope is limited to the reset, so the normal handler is back before the
            // expectations run.
            SliderWarnings capture(messages);
            fader.resetNow();
        }
        EXPECT_TRUE(messages.contains(QString::fromLatin1(c.expected))) << messages.join('|').toStdString();
        EXPECT_EQ(fader.sliderState(), CSlider_tollan::Idle);
    }
}

TEST(SliderTest, KeysStepAndShiftRestartsFineAdjustment) {
    ModeFader fader;
    setUpSliderFader(fader, Qt::Horizontal, 50);
    fader.setSteps(2, 10);
    struct Case {
        int key;
        int value;
    };
    const Case cases[] = {{Qt::Key_Up, 52},     {Qt::Key_Right, 54},  {Qt::Key_Down, 52}, {Qt::Key_Left, 50},
                          {Qt::Key_PageUp, 60}, {Qt::Key_PageDown, 50}, {Qt::Key_End, 100}, {Qt::Key_Up, 100},
                          {Qt::Key_Home, 0},    {Qt::Key_Left, 0},    {Qt::Key_A, 0}};
    // The rows build on each other, so their order matters: each starts from the value the
    // previous key left. End and Home are followed by a step outwards to show that it stays at the
    // limit, and the last key is one the slider does not use.
    for (const Case& c : cases) {
        faderKey(fader, QEvent::KeyPress, c.key);
        EXPECT_EQ(fader.value(), c.value) << c.key;
        // No key release has been sent, so the press alone must return the slider to idle.
        EXPECT_EQ(fader.sliderState(), CSlider_tollan::Idle);
    }
}

// A slider that is not bound to a parameter: pages on presses beside the
// thumb, with a page-repeat timer.
class PlainSlider : public CSlider_tollan {
public:
    // The 10 is the page step, as the move from 50 to 40 below shows, and 50 the starting value.
    PlainSlider() : CSlider_tollan(0, 100, 10, 50, Qt::Horizontal) {}
    int tableId() const override { return 0; }
    // Hands the value back unchanged, so both remaining arguments play no part.
    int applyFlipedTransformation(int value, int, int) const override { return value; }
    QTimer* repeatTimer() const { return m_repeatTimer; }
};

TEST(SliderTest, AnUnboundSliderPagesTowardsThePressAndRepeats) {
    PlainSlider slider;
    slider.resize(300, 30);
    slider.setValue(50);
    const QRect thumb = slider.sliderRect();
    ASSERT_TRUE(thumb.isValid());
    // 5 pixels before the thumb; the added 1 and 3 make up for the pointer offset, as in
    // sliderAt().
    const QPoint before(thumb.left() - 5 + 1, thumb.center().y() + 3);
    press(slider, before);
    EXPECT_EQ(slider.value(), 40);
    EXPECT_EQ(slider.sliderState(), CSlider_tollan::PagingDown);
    ASSERT_NE(slider.repeatTimer(), nullptr);
    EXPECT_TRUE(slider.repeatTimer()->isActive());
    // The first wait is the longer one, 300, so that a short click pages once; after the first
    // repeat the interval drops to 100.
    EXPECT_EQ(slider.repeatTimer()->interval(), 300);
    // Called by name through the meta-object, which finds slots whatever their C++ access, and run
    // at once because the object lives in this thread.
    QMetaObject::invokeMethod(&slider, "repeatTimeout");
    EXPECT_EQ(slider.repeatTimer()->interval(), 100);
    EXPECT_FALSE(slider.repeatTimer()->isSingleShot());
    release(slider, before);
    // The release has to stop the timer, which would otherwise go on paging with no button held.
    EXPECT_FALSE(slider.repeatTimer()->isActive());
    EXPECT_EQ(slider.sliderState(), CSlider_tollan::Idle);
}

} // namespace
