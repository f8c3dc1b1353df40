// The pixmap slider: drag sensitivity by range, the pinned ends, the wheel,
// the held pointer, the strip's frames and the binding with its text.
#include "KnobMemAPI.h"
#include "SignalRecord.h"
#include "TestImages.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/PixmapSlider.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <QFocusEvent>
#include <QWheelEvent>

#include <thread>

namespace {

using tollan_test::cellColor;
using tollan_test::drainEvents;
using tollan_test::KnobMemAPI;
using tollan_test::pixel;
using tollan_test::processEventsUntil;
using tollan_test::renderWidget;
using tollan_test::sendMouse;
using tollan_test::ServerUse;
using tollan_test::spriteSheet;

// The address behind "02Voice/Curve": the digits before the name select channel 2, and the bound
// fixture registers the rest as this block and parameter.
constexpr short kPixmapBlock = 5;
constexpr short kPixmapParameter = 11;
constexpr short kPixmapChannel = 2;
// Backdrop for rendering; where a slider paints nothing, this colour is what remains.
const QColor kPixmapMagenta(255, 0, 255);

// Keeps the pointer in a variable: the platform here moves no pointer.
class HeldPointerSlider : public CPixmapSlider_tollan {
public:
    using CPixmapSlider_tollan::CPixmapSlider_tollan;
    // Starts far from the slider, so a test that finds it at the centre knows that the slider put
    // it there.
    QPoint pointer{-100, -100};
    // Counts the calls, which makes it visible when the slider leaves the pointer alone. The
    // position would look the same either way.
    int pointerMoves = 0;

protected:
    QPoint pointerPosition() const override { return pointer; }
    void setPointerPosition(const QPoint& global) override {
        pointer = global;
        ++pointerMoves;
    }
};

void pixmapWheel(QWidget& widget, const QPoint& at, int delta) {
    // The delta goes in as the vertical angle, where 120 is one notch of an ordinary wheel; the
    // pixel delta is left empty.
    QWheelEvent event(QPointF(at), QPointF(widget.mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &event);
}

void pixmapPress(QWidget& widget, const QPoint& at) {
    sendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}

void pixmapDrag(QWidget& widget, const QPoint& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // A move is not caused by a button, so the first argument is NoButton, while the held left
    // button is what marks it as a drag.
    sendMouse(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
}

void pixmapRelease(QWidget& widget, const QPoint& at) {
    sendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// A slider without a memory behind it, so range and value are set by hand. It sits at (100, 200)
// so that local and global coordinates differ and a mix-up between them shows.
class UnboundPixmapSliderTest : public ::testing::Test {
protected:
    UnboundPixmapSliderTest() {
        slider.setGeometry(100, 200, 20, 20);
        centre = slider.rect().center();
    }
    // Presses at the centre and moves up by each of the steps in turn.
    void dragUp(std::initializer_list<int> steps, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        pixmapPress(slider, centre);
        // Each step is measured from the centre, not from the previous point, because the slider
        // puts the pointer back there after a move. The steps {4, 4} are therefore 8 pixels of
        // travel, not 4.
        for (int step : steps)
            pixmapDrag(slider, centre - QPoint(0, step), modifiers);
        pixmapRelease(slider, centre);
    }
    HeldPointerSlider slider;
    QPoint centre;
};

TEST_F(UnboundPixmapSliderTest, Defaults) {
    EXPECT_EQ(slider.nSubImages(), 0);
    EXPECT_EQ(slider.tableId(), 0);
    EXPECT_EQ(slider.focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(slider.sizeHint(), QSize(16, 16));
    EXPECT_EQ(slider.minimumSizeHint(), QSize(0, 0));
    // Without frames there is no current frame, which is reported as -1 and not as frame 0.
    EXPECT_EQ(slider.currentFrame(), -1);
    EXPECT_STREQ(CPixmapSlider_tollan().metaObject()->className(), "CPixmapSlider");
}

// Small ranges need several pixels per step and wide ones take several steps per pixel. At a
// maximum of 7 a pixel is worth 0.125, so 7 pixels give 0.875 and no step yet. At 16383 it is
// worth 10, so 3 + 3 pixels give 60, and Shift brings it down to 1.
TEST_F(UnboundPixmapSliderTest, SensitivityFollowsTheRange) {
    struct Case {
        int maximum;
        std::initializer_list<int> steps;
        bool shift;
        int expected;
    };
    const Case cases[] = {
        {7, {8}, false, 1},           // 8 pixels per step
        {7, {4, 4}, false, 1},        // half steps add up
        {7, {7}, false, 0},           // not yet a step
        {16, {4}, false, 1},          // 4 per step
        {32, {2, 2}, false, 2},       // 2 per step
        {100, {5}, false, 5},         // one per pixel
        {16383, {1}, false, 10},      // wide ranges move fast
        {16383, {1}, true, 1},        // and slowly with Shift
        {16383, {3, 3}, false, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximum);
        slider.setRange(0, c.maximum);
        // Changing the range alone would keep the result of the previous case wherever it still
        // fits.
        slider.setValue(0);
        dragUp(c.steps, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(slider.value(), c.expected);
    }
}

// Travel beyond an end is dropped. 80 pixels up at 0.125 each would add 10 to the 6, but the
// slider stops at 7 and forgets the rest, so 8 pixels down give 6 at once. The same holds at 0
// after 200 pixels down.
TEST_F(UnboundPixmapSliderTest, OvershootIsNotAccumulated) {
    slider.setRange(0, 7);
    slider.setValue(6);
    pixmapPress(slider, centre);
    pixmapDrag(slider, centre - QPoint(0, 80));
    EXPECT_EQ(slider.value(), 7);
    pixmapDrag(slider, centre + QPoint(0, 8));
    EXPECT_EQ(slider.value(), 6);
    pixmapDrag(slider, centre + QPoint(0, 200));
    EXPECT_EQ(slider.value(), 0);
    pixmapDrag(slider, centre - QPoint(0, 8));
    EXPECT_EQ(slider.value(), 1);
    pixmapRelease(slider, centre);
}

TEST_F(UnboundPixmapSliderTest, PointerIsHiddenHeldAtTheCentreAndReturnsToThePress) {
    slider.setRange(0, 127);
    // Away from the centre on purpose, so that going back to the press position can be told from
    // staying at the centre.
    const QPoint pressAt(3, 4);
    pixmapPress(slider, pressAt);
    EXPECT_TRUE(slider.isDragging());
    EXPECT_TRUE(slider.pointerHidden());
    EXPECT_EQ(slider.cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(slider.pointer, slider.mapToGlobal(centre));
    pixmapDrag(slider, centre - QPoint(0, 10));
    EXPECT_EQ(slider.value(), 10);
    EXPECT_EQ(slider.pointer, slider.mapToGlobal(centre));
    // Already at the centre: not moved again.
    const int moves = slider.pointerMoves;
    // A move that ends at the centre must not set the pointer again. On a real platform setting
    // the pointer brings a new move event, and answering that with another would never end.
    pixmapDrag(slider, centre);
    EXPECT_EQ(slider.pointerMoves, moves);
    pixmapRelease(slider, centre);
    EXPECT_FALSE(slider.isDragging());
    EXPECT_FALSE(slider.pointerHidden());
    EXPECT_NE(slider.cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(slider.pointer, slider.mapToGlobal(pressAt));
}

// Losing focus brings the cursor back but does not end the drag: a further 3 pixels still count,
// and the release still returns the pointer to where it was pressed.
TEST_F(UnboundPixmapSliderTest, FocusLossShowsThePointerButKeepsTheDrag) {
    slider.setRange(0, 127);
    pixmapPress(slider, centre);
    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(&slider, &focusOut);
    EXPECT_NE(slider.cursor().shape(), Qt::BlankCursor);
    EXPECT_TRUE(slider.isDragging());
    pixmapDrag(slider, centre - QPoint(0, 3));
    EXPECT_EQ(slider.value(), 3);
    pixmapRelease(slider, centre);
    EXPECT_EQ(slider.pointer, slider.mapToGlobal(centre));
}

TEST_F(UnboundPixmapSliderTest, OnlyTheLeftButtonDrags) {
    slider.setRange(0, 127);
    sendMouse(slider, QEvent::MouseButtonPress, centre, Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(slider.isDragging());
    sendMouse(slider, QEvent::MouseMove, centre - QPoint(0, 5), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(slider.value(), 0);
    // A move with the left button whose press was not seen starts the drag.
    pixmapDrag(slider, centre);
    EXPECT_TRUE(slider.isDragging());
    // That first move just starts the drag. Counting begins with the next one, so the value does
    // not jump by the distance to a press that was never seen.
    EXPECT_EQ(slider.value(), 0);
    pixmapDrag(slider, centre - QPoint(0, 5));
    EXPECT_EQ(slider.value(), 5);
    pixmapRelease(slider, centre);
}

// Just the sign of the delta counts: 240 and 30 both add one. Inverted controls turn the direction
// round, so 120 then takes one off.
TEST_F(UnboundPixmapSliderTest, WheelStepsOncePerEvent) {
    slider.setRange(0, 127);
    slider.setValue(10);
    pixmapWheel(slider, QPoint(10, 10), 240);
    EXPECT_EQ(slider.value(), 11);
    pixmapWheel(slider, QPoint(10, 10), 30);
    EXPECT_EQ(slider.value(), 12);
    pixmapWheel(slider, QPoint(10, 10), -120);
    EXPECT_EQ(slider.value(), 11);
    pixmapWheel(slider, QPoint(0, 0), 240); // outside after the correction
    EXPECT_EQ(slider.value(), 11);
    slider.setInvertedControls(true);
    pixmapWheel(slider, QPoint(10, 10), 120);
    EXPECT_EQ(slider.value(), 10);
}

// The frame is the value minus the minimum: with a range of 10 to 14, value 12 shows frame 2. The
// minimum is not 0, so a slider that used the bare value as its frame would fail.
TEST_F(UnboundPixmapSliderTest, ShowsTheFrameOfTheValueHeldInsideTheStrip) {
    slider.setCombinedImage(spriteSheet(1, 5, QSize(20, 20)));
    slider.setnSubImages(5);
    slider.setRange(10, 14);
    for (int value = 10; value <= 14; ++value) {
        slider.setValue(value);
        EXPECT_EQ(slider.currentFrame(), value - 10);
        EXPECT_EQ(pixel(renderWidget(slider, kPixmapMagenta), 5, 5), cellColor(0, value - 10));
    }
    // More values than frames: the last frame, never a row past the strip.
    slider.setRange(10, 30);
    slider.setValue(30);
    // 30 - 10 would be frame 20, but the strip ends at frame 4.
    EXPECT_EQ(slider.currentFrame(), 4);
    EXPECT_EQ(pixel(renderWidget(slider, kPixmapMagenta), 5, 5), cellColor(0, 4));
    slider.setnSubImages(0);
    EXPECT_EQ(slider.currentFrame(), -1);
    EXPECT_EQ(pixel(renderWidget(slider, kPixmapMagenta), 5, 5), kPixmapMagenta);
    // A negative count is treated like 0: nothing is painted and the backdrop stays.
    slider.setnSubImages(-3);
    EXPECT_EQ(pixel(renderWidget(slider, kPixmapMagenta), 5, 5), kPixmapMagenta);
}

// ---- Bound --------------------------------------------------------------------------

class PixmapSliderTest : public ::testing::Test {
protected:
    // Sets up name, stored value and maximum but leaves the binding to bind(), so that a test can
    // attach its recorders first or stay unbound. The slider keeps its own range until then; the
    // maximum of 4 arrives with the bind.
    PixmapSliderTest() {
        memory.nameAddress(QStringLiteral("Voice/Curve"), kPixmapBlock, kPixmapParameter);
        memory.setStored(kPixmapBlock, kPixmapParameter, kPixmapChannel, 3);
        memory.maximum = 4;
        slider = new HeldPointerSlider(&page);
        slider->setGeometry(10, 20, 20, 20);
        slider->setTableId(7);
        slider->setNamedAddress(QStringLiteral("02Voice/Curve"));
    }
    ~PixmapSliderTest() override {
        // Deleted while memory and server still exist. A test that has already deleted the slider
        // sets the pointer to null, which makes this a no-op.
        delete slider;
        drainEvents();
    }
    void bind() { memory.MAPI_assignServer(&page, 0); }
    int stored() const { return memory.stored(kPixmapBlock, kPixmapParameter, kPixmapChannel); }

    ServerUse server;
    KnobMemAPI memory;
    QWidget page;
    HeldPointerSlider* slider = nullptr;
};

TEST_F(PixmapSliderTest, LoadsRangeValueAndTextWithTheStandardArguments) {
    // Attached before binding, because the text is sent during the bind and would otherwise be
    // missed. The overload has to be chosen, as valueChanged also exists with an int.
    auto texts = tollan_test::record(slider, qOverload<const QString&>(&CPixmapSlider_tollan::valueChanged));
    bind();
    EXPECT_EQ(slider->maximum(), 4);
    EXPECT_EQ(slider->value(), 3);
    ASSERT_EQ(texts->size(), 1);
    EXPECT_EQ(std::get<0>(texts->at(0)), QStringLiteral("3 dB"));
    // The memory keeps the arguments of the text request. The part is the channel, and the table
    // is the id 7 set in the fixture.
    EXPECT_EQ(memory.textPart, kPixmapChannel);
    EXPECT_EQ(memory.textTable, 7);
    EXPECT_EQ(memory.textBlock, kPixmapBlock);
    EXPECT_EQ(memory.textParameter, kPixmapParameter);
    EXPECT_TRUE(memory.writes.empty());
}

TEST_F(PixmapSliderTest, ModelChangesFollowWithoutEchoAndAnUnchangedValueStillRefreshes) {
    bind();
    auto values = tollan_test::record(slider, qOverload<int>(&QAbstractSlider::valueChanged));
    ASSERT_TRUE(memory.change(kPixmapBlock, kPixmapParameter, kPixmapChannel, 1));
    EXPECT_EQ(slider->value(), 1);
    ASSERT_TRUE(memory.change(kPixmapBlock, kPixmapParameter, kPixmapChannel, 1));
    // The second change stores the 1 the slider already has. QAbstractSlider emits nothing when
    // the value stays the same, so the second signal must come from the slider's own refresh.
    EXPECT_EQ(values->size(), 2);
    EXPECT_TRUE(memory.writes.empty());
}

TEST_F(PixmapSliderTest, DragWritesTheNewValue) {
    bind();
    const QPoint centre = slider->rect().center();
    pixmapPress(*slider, centre);
    pixmapDrag(*slider, centre + QPoint(0, 16)); // 0.125 per pixel: two down
    pixmapRelease(*slider, centre);
    EXPECT_EQ(stored(), 1);
    // The drag is a single move over two steps and gives one write, with the final value 3 - 2 =
    // 1; press and release add none.
    ASSERT_EQ(memory.writes.size(), 1u);
    EXPECT_EQ(memory.writes.back().value, 1);
    pixmapWheel(*slider, QPoint(10, 10), 120);
    EXPECT_EQ(stored(), 2);
}

TEST_F(PixmapSliderTest, ResetCopyAndPaste) {
    bind();
    memory.defaultValue = 2;
    // The reset comes through the same entry as a change notice and is told apart by its kind. The
    // default was set to 2, different from the loaded 3, so that the effect shows.
    slider->process(nullptr, kMemProxyReset, 0);
    EXPECT_EQ(slider->value(), 2);
    EXPECT_EQ(stored(), 2);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        slider->copyParameters(out, 0);
    }
    QDataStream in(bytes);
    TParamInfoReader record(&in);
    EXPECT_EQ(record.block, kPixmapBlock);
    EXPECT_EQ(record.parameter, kPixmapParameter);
    EXPECT_EQ(record.channel, kPixmapChannel);
    EXPECT_EQ(record.value, 2);

    QByteArray paste;
    {
        QDataStream out(&paste, QIODevice::WriteOnly);
        // A record with the slider's own address and the value 4. It is pasted twice, each time
        // through a new stream because reading uses a stream up: refused while the elements are
        // not identical, then accepted and written.
        TParamInfoWriter(*slider, 4, &out, -1);
    }
    memory.identical = 0;
    {
        QDataStream source(paste);
        slider->pasteParameters(source, 0);
    }
    EXPECT_EQ(slider->value(), 2);
    memory.identical = 1;
    {
        QDataStream source(paste);
        slider->pasteParameters(source, 0);
    }
    EXPECT_EQ(slider->value(), 4);
    EXPECT_EQ(stored(), 4);
}

// The slider has a name here but bind() is never called. The reset therefore has no default to
// fetch and leaves the value at 1.
TEST_F(PixmapSliderTest, UnboundChangesStayLocal) {
    slider->setRange(0, 4);
    slider->setValue(1);
    slider->process(nullptr, kMemProxyReset, 0);
    EXPECT_EQ(slider->value(), 1);
    EXPECT_TRUE(memory.writes.empty());
}

TEST_F(PixmapSliderTest, CallsFromAnotherThreadArePosted) {
    bind();
    std::thread other([&] { slider->process(nullptr, 0, 0); });
    other.join();
    // Stored after the call but before events run. The slider still shows 3, so the other thread
    // changed nothing directly; the posted reload reads the value when it is delivered and so
    // finds 0.
    memory.setStored(kPixmapBlock, kPixmapParameter, kPixmapChannel, 0);
    EXPECT_EQ(slider->value(), 3);
    EXPECT_TRUE(processEventsUntil([&] { return slider->value() == 0; }));
    EXPECT_TRUE(memory.writes.empty());
}

TEST_F(PixmapSliderTest, DestroyedWhileBoundLeavesNoObserverBehind) {
    bind();
    const int before = memory.unregistrations.load();
    delete slider;
    slider = nullptr;
    EXPECT_GT(memory.unregistrations.load(), before);
    // If the deleted slider were still registered, this change would call into it. Getting through
    // the line is the check, so the result is not looked at.
    memory.change(kPixmapBlock, kPixmapParameter, kPixmapChannel, 2);
}

} // namespace
