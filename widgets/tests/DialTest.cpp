// The dial: angles and values, the three knob modes with the fine mode,
// wheel and keys, binding and writing back, the film-strip frames and the
// value tip.
#include "KnobMemAPI.h"
#include "TestImages.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/BoundWidgetSupport.h"
#include "widgets/Dial.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QKeyEvent>
#include <QPointer>
#include <QWheelEvent>

#include <cmath>
#include <limits>
#include <numbers>
#include <thread>

namespace {

using tollan_test::cellColor;
using tollan_test::drag;
using tollan_test::drainEvents;
using tollan_test::KnobMemAPI;
using tollan_test::press;
using tollan_test::processEventsUntil;
using tollan_test::release;
using tollan_test::renderWidget;
using tollan_test::ServerUse;
using tollan_test::spriteSheet;

constexpr short kDialBlock = 5;
constexpr short kParameter = 11;
constexpr short kDialChannel = 2;

// The point at an angle (degrees clockwise from straight up) on a circle
// around the centre of a 200 x 200 dial.
QPoint pointAt(double degree, double radius = 90.0) {
    // The angle starts at the top and runs clockwise, so the sine goes to x and the cosine is
    // subtracted from y, which grows downwards: 0 gives (100, 10) and 90 gives (190, 100).
    // Rounding to whole pixels shifts the angle slightly, so some tests allow a difference of one.
    const double radians = degree * std::numbers::pi / 180.0;
    return QPoint(static_cast<int>(std::lround(100.0 + radius * std::sin(radians))),
                  static_cast<int>(std::lround(100.0 - radius * std::cos(radians))));
}

void wheel(QWidget& widget, const QPoint& at, int delta) {
    // The amount is passed as the angle delta, where 120 is one notch of a common wheel. The pixel
    // delta stays empty.
    QWheelEvent event(QPointF(at), QPointF(widget.mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &event);
}

void key(QWidget& widget, QEvent::Type type, int code) {
    // No modifier is set, even when the key is Shift itself, so the dial has to react to the key
    // code.
    QKeyEvent event(type, code, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

QColor greyOf(const QColor& colour) {
    // The weights add up to 100 and the result is never below 50. Pure green gives 33 * 255 / 100
    // = 84, while pure blue would give 28 and is raised to 50.
    const int grey = std::max(50, (56 * colour.red() + 33 * colour.green() + 11 * colour.blue()) / 100);
    return QColor(grey, grey, grey);
}

TEST(DialAngleTest, DegreeModulate) {
    struct Case {
        double in;
        double out;
    };
    // Whole turns are added or removed, so -725 + 1080 gives 355. The two ends differ: 360 becomes
    // 0, but -360 becomes 360, so callers must accept both as the same direction.
    const Case cases[] = {{0, 0}, {359.5, 359.5}, {360, 0}, {450, 90}, {-90, 270}, {-360, 360}, {-725, 355}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CDial_tollan::degreeModulate(c.in), c.out) << c.in;
}

class UnboundDialTest : public ::testing::Test {
protected:
    UnboundDialTest() {
        // This size puts the centre at (100, 100), the point that pointAt() is built around.
        dial.resize(200, 200);
        dial.setRange(0, 127);
    }
    CDial_tollan dial;
};

TEST_F(UnboundDialTest, Defaults) {
    EXPECT_STREQ(dial.metaObject()->className(), "CDial");
    EXPECT_EQ(dial.focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(dial.singleStep(), 1);
    EXPECT_EQ(dial.pageStep(), 10);
    EXPECT_DOUBLE_EQ(dial.span(), 300.0);
    EXPECT_EQ(dial.numDefaultKind(), 1);
    // setProperty() returns true only for a declared property, so this also checks that the name
    // is known to the meta-object. The angle 200 is brought to -160, the same direction one turn
    // lower; likewise -190 becomes 170.
    EXPECT_TRUE(dial.setProperty("minimumDegree", 200.0));
    EXPECT_DOUBLE_EQ(dial.minimumDegree(), -160.0);
    EXPECT_TRUE(dial.setProperty("maximumDegree", -190.0));
    EXPECT_DOUBLE_EQ(dial.maximumDegree(), 170.0);
}

TEST_F(UnboundDialTest, PressAboveTheCentreGivesTheMiddleValue) {
    // The angle is counted from the start of the sweep, not from the top. The sweep runs from -150
    // to 150, so straight up is 150 of 300 degrees, and half of 127 is rounded up from 63.5 to 64.
    EXPECT_DOUBLE_EQ(dial.degreeFromPosition(QPoint(100, 10)), 150.0);
    press(dial, QPoint(100, 10));
    EXPECT_EQ(dial.value(), 64);
    release(dial, QPoint(100, 10));
}

TEST_F(UnboundDialTest, DeadZoneHalvesGiveMinimumAndMaximum) {
    dial.setValue(50);
    // The 60 degrees at the bottom between 150 and -150 belong to no value. A press in the left
    // half gives the minimum, one in the right half the maximum.
    press(dial, pointAt(-175));
    EXPECT_EQ(dial.value(), 0);
    release(dial, pointAt(-175));
    press(dial, pointAt(175));
    EXPECT_EQ(dial.value(), 127);
    release(dial, pointAt(175));
}

TEST_F(UnboundDialTest, TurningPastTheMaximumStaysThereUntilTurnedBack) {
    press(dial, pointAt(0));
    EXPECT_EQ(dial.value(), 64);
    // The turn goes on for more than a full circle. At 210 the pointer is at the start of the
    // sweep again, and without a memory of the turn the value would jump from 127 to 0.
    for (int degree = 30; degree <= 390; degree += 30) {
        drag(dial, pointAt(degree));
        if (degree >= 150) {
            EXPECT_EQ(dial.value(), 127) << degree;
        }
    }
    for (int degree = 360; degree >= 150; degree -= 30)
        drag(dial, pointAt(degree));
    EXPECT_EQ(dial.value(), 127);
    // Back inside the sweep the value follows the pointer again: (120 + 150) / 300 * 127 is 114.3,
    // so 114.
    drag(dial, pointAt(120));
    EXPECT_EQ(dial.value(), 114);
    release(dial, pointAt(120));
    EXPECT_FALSE(dial.isDragging());
}

TEST_F(UnboundDialTest, FineModeScalesTheTurn) {
    press(dial, pointAt(0), Qt::ShiftModifier);
    EXPECT_TRUE(dial.precisionActive());
    EXPECT_EQ(dial.value(), 0); // no jump in the fine mode
    drag(dial, pointAt(20), Qt::ShiftModifier);
    drag(dial, pointAt(40), Qt::ShiftModifier);
    // 40 degrees at 0.25: 10 degrees' worth of the 300-degree sweep.
    EXPECT_EQ(dial.value(), 4);
    release(dial, pointAt(40));
    EXPECT_FALSE(dial.precisionActive());
}

TEST_F(UnboundDialTest, WheelStepsAndPageFocus) {
    QWidget window;
    QWidget page(&window);
    // The wheel gives the focus to the ancestor marked with this property. The extra widget
    // between page and dial shows that the search does not stop at the direct parent.
    page.setProperty(NS_Widgets_tollan::kEditorPageProperty, true);
    QWidget inner(&page);
    dial.setParent(&inner);
    dial.setValue(10);
    wheel(dial, QPoint(100, 100), 240);
    EXPECT_EQ(dial.value(), 12);
    EXPECT_EQ(window.focusWidget(), &page);
    // Half a notch does nothing and is not saved up. If the 60 were kept, the following -120 would
    // leave -60 and the value would stay at 12.
    wheel(dial, QPoint(100, 100), 60);
    EXPECT_EQ(dial.value(), 12);
    wheel(dial, QPoint(100, 100), -120);
    EXPECT_EQ(dial.value(), 11);
    wheel(dial, QPoint(0, 0), 240); // outside after the correction
    EXPECT_EQ(dial.value(), 11);
    // The largest delta must end at the maximum and not overflow when it is turned into steps.
    wheel(dial, QPoint(100, 100), std::numeric_limits<int>::max());
    EXPECT_EQ(dial.value(), 127);
    // The dial is a member of the fixture, while the widgets here are local. Without this call
    // their destructors would delete it as a child, and the fixture would then destroy it a second
    // time.
    dial.setParent(nullptr);
}

// A notch moves the dial's own step when that is larger than one, never a page.
TEST_F(UnboundDialTest, AWheelNotchMovesTheDialsOwnStep) {
    dial.setPageStep(10);
    dial.setValue(10);
    for (const int step : {1, 4}) {
        SCOPED_TRACE(step);
        dial.setSingleStep(step);
        const int before = dial.value();
        wheel(dial, QPoint(100, 100), 120);
        EXPECT_EQ(dial.value(), before + step);
        // One notch up and two down end one step below the start: with step 4 the value goes from
        // 9 to 13 and then to 5.
        wheel(dial, QPoint(100, 100), -240);
        EXPECT_EQ(dial.value(), before - step);
    }
}

TEST_F(UnboundDialTest, KeysStepTheValueWithinTheRange) {
    dial.setValue(50);
    struct Case {
        int key;
        int expected;
    };
    // The cases build on each other, so their order matters: each expected value starts from the
    // one before, with 1 for the arrows and 10 for the page keys.
    const Case cases[] = {{Qt::Key_Up, 51},       {Qt::Key_Right, 52},   {Qt::Key_Left, 51},
                          {Qt::Key_Down, 50},     {Qt::Key_PageUp, 60},  {Qt::Key_PageDown, 50}};
    for (const Case& c : cases) {
        key(dial, QEvent::KeyPress, c.key);
        EXPECT_EQ(dial.value(), c.expected) << c.key;
    }
    dial.setValue(125);
    // 125 + 10 would be 135, so the step is cut to the maximum.
    key(dial, QEvent::KeyPress, Qt::Key_PageUp);
    EXPECT_EQ(dial.value(), 127);
    key(dial, QEvent::KeyPress, Qt::Key_Shift);
    EXPECT_TRUE(dial.precisionActive());
    key(dial, QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_FALSE(dial.precisionActive());
}

TEST_F(UnboundDialTest, FilmStripFrames) {
    CDial_tollan small;
    small.resize(40, 40);
    small.setRange(0, 127);
    small.setnSubImages(5);
    small.setCenterImage(spriteSheet(1, 5, QSize(40, 40)));
    // The small dial is never shown, so it is polished by hand before it is drawn.
    small.ensurePolished();
    EXPECT_EQ(renderWidget(small).pixelColor(20, 20), cellColor(0, 0));
    small.setValue(127);
    EXPECT_EQ(renderWidget(small).pixelColor(20, 20), cellColor(0, 4));

    // Inverted: the minimum shows the last frame, the maximum the first.
    small.setInverted(true);
    EXPECT_EQ(renderWidget(small).pixelColor(20, 20), cellColor(0, 0));
    small.setValue(0);
    EXPECT_EQ(renderWidget(small).pixelColor(20, 20), cellColor(0, 4));
    small.setInverted(false);

    // A first disabled row: values use rows 1 to 4; disabled shows row 0.
    small.setDisabledImageIndex(0);
    // The value is 0 here. With row 0 kept for the disabled picture, the minimum moves to row 1.
    EXPECT_EQ(small.currentIndex(), 1);
    small.setValue(127);
    EXPECT_EQ(small.currentIndex(), 4);
    EXPECT_EQ(renderWidget(small).pixelColor(20, 20), cellColor(0, 4));
    small.setEnabled(false);
    EXPECT_EQ(renderWidget(small).pixelColor(20, 20), cellColor(0, 0));

    // No disabled row: the frame in grey.
    small.setDisabledImageIndex(-1);
    EXPECT_EQ(renderWidget(small).pixelColor(20, 20), greyOf(cellColor(0, 4)));
}

TEST_F(UnboundDialTest, ColumnsOfTheFilmStrip) {
    CDial_tollan small;
    small.resize(40, 40);
    small.setRange(0, 127);
    small.setnSubImages(2);
    small.setnImageCategories(3);
    small.setCenterImage(spriteSheet(3, 2, QSize(40, 40)));
    small.setCurrentImage(2);
    // With three columns the valid numbers are 0 to 2, so 3 and -1 are ignored and column 2 stays
    // chosen.
    small.setCurrentImage(3);
    small.setCurrentImage(-1);
    EXPECT_EQ(small.currentImage(), 2);
    EXPECT_EQ(renderWidget(small).pixelColor(20, 20), cellColor(2, 0));
    // Fewer columns than the chosen one: the last column, never past the sheet.
    small.setnImageCategories(2);
    EXPECT_NE(renderWidget(small).pixelColor(20, 20), QColor(255, 0, 255));
}

TEST_F(UnboundDialTest, DegenerateSettingsNeverFail) {
    dial.setnSubImages(0);
    EXPECT_EQ(dial.currentIndex(), -1);
    dial.setnSubImages(1);
    dial.setDisabledImageIndex(0);
    // The single row is taken by the disabled picture, so no row is left for the values and the
    // index is -1.
    EXPECT_EQ(dial.currentIndex(), -1);
    dial.setDisabledImageIndex(99);
    dial.setnSubImages(3);
    dial.setCenterImage(spriteSheet(1, 3, QSize(2, 1)));
    dial.setEnabled(false);
    renderWidget(dial);
    dial.setEnabled(true);

    // A range of one value has no width to divide by. Turning must leave the value at 5 and still
    // give a valid frame.
    dial.setRange(5, 5);
    press(dial, pointAt(90));
    drag(dial, pointAt(120));
    release(dial, pointAt(120));
    EXPECT_EQ(dial.value(), 5);
    EXPECT_GE(dial.currentIndex(), 0);

    dial.setRange(0, 127);
    dial.setMinimumDegree(40);
    dial.setMaximumDegree(40);
    // Equal end angles give a sweep of zero degrees, so an angle cannot be turned into a share of
    // it; the press falls back to the minimum.
    EXPECT_DOUBLE_EQ(dial.span(), 0.0);
    press(dial, pointAt(90));
    EXPECT_EQ(dial.value(), 0);
    release(dial, pointAt(90));
    // A value that is not finite is rejected and the former setting stays: 40 degrees here, 0.25
    // for the magnification. A speed of 0 is different, as it is raised to 1.
    dial.setMinimumDegree(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(dial.minimumDegree(), 40.0);
    dial.setMagnification(std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(dial.magnification(), 0.25);
    dial.setLinearSpeed(0);
    EXPECT_EQ(dial.linearSpeed(), 1);

    CDial_tollan empty;
    empty.resize(0, 0);
    // The width of this range does not fit an int, so value and frame must be worked out in a
    // wider type.
    empty.setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    empty.setValue(std::numeric_limits<int>::max());
    EXPECT_EQ(empty.currentIndex(), 0);
    // A dial without a size has no distance from centre to pointer that could give an angle.
    // Pressing, dragging and drawing just have to return.
    press(empty, QPoint(0, 0));
    drag(empty, QPoint(3, 3));
    release(empty, QPoint(3, 3));
    empty.ensurePolished();
    QImage nothing(1, 1, QImage::Format_ARGB32);
    empty.render(&nothing);
}

class DialTest : public ::testing::Test {
protected:
    DialTest() {
        memory.nameAddress(QStringLiteral("Voice/Cutoff"), kDialBlock, kParameter);
        // The value is stored before the memory is assigned, so binding finds 50 there. The 02 in
        // the name below selects the matching channel.
        memory.setStored(kDialBlock, kParameter, kDialChannel, 50);
        dial = new CDial_tollan(&page);
        dial->setGeometry(10, 20, 200, 200);
        dial->setNamedAddress(QStringLiteral("02Voice/Cutoff"));
    }
    ~DialTest() override {
        // The dial is removed while memory and page still exist, then the remaining events are
        // delivered. Tests that delete it themselves set the pointer to null first.
        delete dial;
        drainEvents();
    }
    void bind() {
        dial->ensurePolished();
        memory.MAPI_assignServer(&page, 0);
    }
    int stored() const { return memory.stored(kDialBlock, kParameter, kDialChannel); }

    ServerUse server;
    KnobMemAPI memory;
    QWidget page;
    CDial_tollan* dial = nullptr;
};

TEST_F(DialTest, FollowsTheModelWithoutEchoAndClampsToItsRange) {
    memory.maximum = 100;
    QList<int> values;
    QStringList texts;
    // The slots are connected before binding, so the first load is recorded as well and 50 heads
    // the list below.
    QObject::connect(dial, &CDial_tollan::memoryAPIValueChange, [&](int v) { values.append(v); });
    QObject::connect(dial, &CDial_tollan::textualValueChange, [&](const QString& t) { texts.append(t); });
    dial->setTableId(5);
    bind();
    EXPECT_EQ(dial->maximum(), 100);
    EXPECT_EQ(dial->value(), 50);
    ASSERT_TRUE(memory.change(kDialBlock, kParameter, kDialChannel, 70));
    EXPECT_EQ(dial->value(), 70);
    ASSERT_TRUE(memory.change(kDialBlock, kParameter, kDialChannel, 500));
    EXPECT_EQ(dial->value(), 100);
    EXPECT_EQ(dial->currentIndex(), 0);
    EXPECT_TRUE(memory.writes.empty());
    // The signal carries the number from the model as it is, while the dial cuts its own value to
    // the range: for 500 the dial shows 100, but both the signal and the text report 500.
    EXPECT_EQ(values, (QList<int>{50, 70, 500}));
    EXPECT_EQ(texts.last(), QStringLiteral("500 dB"));
    EXPECT_EQ(memory.textPart, kDialChannel);
    EXPECT_EQ(memory.textTable, 5);
    EXPECT_EQ(memory.textBlock, kDialBlock);
    EXPECT_EQ(memory.textParameter, kParameter);
}

TEST_F(DialTest, TurnsAreWrittenAndAClippedValuePullsTheDialBack) {
    bind();
    key(*dial, QEvent::KeyPress, Qt::Key_Up);
    EXPECT_EQ(stored(), 51);
    key(*dial, QEvent::KeyPress, Qt::Key_PageDown);
    EXPECT_EQ(stored(), 41);
    // The memory now accepts at most 100. The press asks for 127 and that is what is written, but
    // the dial then takes over the 100 that was really stored.
    memory.clipAbove = 100;
    press(*dial, pointAt(175));
    release(*dial, pointAt(175));
    ASSERT_FALSE(memory.writes.empty());
    EXPECT_EQ(memory.writes.back().value, 127);
    EXPECT_EQ(stored(), 100);
    EXPECT_EQ(dial->value(), 100);
}

TEST_F(DialTest, RelativeModeTurnsFromTheValue) {
    memory.knob = 1;
    bind();
    press(*dial, pointAt(-90));
    EXPECT_EQ(dial->knobMode(), 1);
    // In this mode a press does not move the dial. In the absolute mode the same point would have
    // given 60 / 300 * 127, about 25.
    EXPECT_EQ(dial->value(), 50);
    drag(*dial, pointAt(-60));
    // 30 degrees of the 300-degree sweep over 127 values.
    EXPECT_NEAR(dial->value(), 63, 1);
    EXPECT_EQ(stored(), dial->value());
    release(*dial, pointAt(-60));
}

TEST_F(DialTest, ReleasingShiftDuringARelativeDragReanchors) {
    memory.knob = 1;
    bind();
    press(*dial, pointAt(0), Qt::ShiftModifier);
    drag(*dial, pointAt(20), Qt::ShiftModifier);
    drag(*dial, pointAt(40), Qt::ShiftModifier);
    const int fine = dial->value();
    EXPECT_NEAR(fine, 54, 1);
    // Shift is released in the middle of the drag, so the turn has to start anew from here.
    // Otherwise the 40 degrees already made would count at full speed and the value would jump
    // from 54 to about 67.
    key(*dial, QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_FALSE(dial->precisionActive());
    drag(*dial, pointAt(41));
    EXPECT_NEAR(dial->value(), fine, 1);
    drag(*dial, pointAt(71));
    // 30 degrees at full speed are 12.7 values, counted from the value at which the fine mode
    // ended.
    EXPECT_NEAR(dial->value(), fine + 13, 1);
    release(*dial, pointAt(71));
}

TEST_F(DialTest, LinearModeMovesByPixelsAndHidesThePointer) {
    struct Case {
        int maximum;
        int pixelsUp;
        int change;
    };
    // Small ranges need more pixels for a step: 8 for a maximum of 8, 4 for 16, 2 for 32 and 1 for
    // 127. Seven of the eight pixels give no step, and a negative number moves down.
    const Case cases[] = {{8, 8, 1}, {8, 7, 0}, {16, 4, 1}, {32, 2, 1}, {127, 1, 1}, {127, -3, -3}};
    memory.knob = 2;
    for (const Case& c : cases) {
        memory.maximum = c.maximum;
        memory.setStored(kDialBlock, kParameter, kDialChannel, 4);
        // Binding again makes the dial read the maximum and the value of this case, so both must
        // be set before.
        bind();
        const QPoint centre = dial->rect().center();
        press(*dial, centre);
        EXPECT_TRUE(dial->pointerHidden());
        EXPECT_EQ(dial->cursor().shape(), Qt::BlankCursor);
        drag(*dial, centre - QPoint(0, c.pixelsUp));
        EXPECT_EQ(dial->value(), 4 + c.change) << c.maximum << " " << c.pixelsUp;
        release(*dial, centre);
        EXPECT_FALSE(dial->pointerHidden());
        EXPECT_NE(dial->cursor().shape(), Qt::BlankCursor);
    }
    // Far past the maximum and back: the accumulated movement is bounded.
    memory.maximum = 8;
    memory.setStored(kDialBlock, kParameter, kDialChannel, 4);
    bind();
    const QPoint centre = dial->rect().center();
    press(*dial, centre);
    drag(*dial, centre - QPoint(0, 10000));
    EXPECT_EQ(dial->value(), 8);
    // This counts as 8 pixels down from the press point, one step from 8 to 7. If the 10000 pixels
    // had been kept, these 8 would vanish in them and the value would stay at 8.
    drag(*dial, centre + QPoint(0, 8));
    EXPECT_EQ(dial->value(), 7);
    // Leaving while dragging ends the drag and gives the pointer back.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(dial, &leave);
    EXPECT_FALSE(dial->isDragging());
    EXPECT_FALSE(dial->pointerHidden());
}

TEST_F(DialTest, ResetAlternativeResetCopyAndPaste) {
    memory.nameAddress(QStringLiteral("Voice/Pan"), kDialBlock, 12);
    memory.nameAddress(QStringLiteral("Voice/Width"), kDialBlock, 13);
    memory.setStored(kDialBlock, 12, kDialChannel, 3);
    memory.setStored(kDialBlock, 13, kDialChannel, 4);
    dial->setUndoNamedAddressList(QStringLiteral("02Voice/Pan;02Voice/Width"));
    EXPECT_EQ(dial->linkedParameters().notifiers().size(), 2);
    memory.defaultValue = 64;
    bind();
    dial->reset2defaults(0);
    EXPECT_EQ(dial->value(), 64);
    EXPECT_EQ(stored(), 64);
    // The stored value is moved away from 64, so that the second reset has something to bring
    // back.
    memory.setStored(kDialBlock, kParameter, kDialChannel, 1);
    dial->process(nullptr, 0, 0);
    dial->reset2AltDefaults(0);
    EXPECT_EQ(stored(), 64);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        dial->copyParameters(out, 0);
    }
    QDataStream in(bytes);
    // The dial's own parameter comes first, then the linked ones in the order of the undo list.
    const int expected[][2] = {{kParameter, 64}, {12, 3}, {13, 4}};
    for (const auto& record : expected) {
        TParamInfoReader reader(&in);
        EXPECT_EQ(reader.block, kDialBlock);
        EXPECT_EQ(reader.parameter, record[0]);
        EXPECT_EQ(reader.channel, kDialChannel);
        EXPECT_EQ(reader.value, record[1]);
    }
    EXPECT_TRUE(in.atEnd());

    QByteArray twelve;
    {
        QDataStream out(&twelve, QIODevice::WriteOnly);
        // Constructing the writer already writes the record, so the temporary object is enough.
        // The 12 is the value to paste, not the parameter of the same number above.
        TParamInfoWriter(*dial, 12, &out, -1);
    }
    {
        QDataStream paste(twelve);
        dial->pasteParameters(paste, 0);
    }
    EXPECT_EQ(stored(), 12);
    // With this setting the memory no longer accepts the data as matching. The bytes hold 64, so a
    // stored 12 proves that the paste was refused.
    memory.identical = 0;
    {
        QDataStream paste(bytes);
        dial->pasteParameters(paste, 0);
    }
    EXPECT_EQ(stored(), 12);
}

TEST_F(DialTest, ValueTipShowsTheTextBelowTheDial) {
    bind();
    dial->setNumberToolTip(true);
    CDialTip* tip = dial->numberTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(dial->numberToolTip());
    EXPECT_EQ(tip->parentWidget(), &page);
    // The tip belongs to the page, so its position is in page coordinates: the left edge of the
    // dial, 10, and its bottom row, 20 + 200 - 1 = 219.
    EXPECT_EQ(tip->pos(), QPoint(10, 219));
    EXPECT_EQ(tip->text(), QStringLiteral("50 dB"));
    EXPECT_EQ(tip->palette().color(QPalette::Window), QColor(255, 255, 60));
    EXPECT_EQ(tip->width(), tip->fontMetrics().horizontalAdvance(tip->text()) + 2);
    EXPECT_TRUE(tip->isHidden());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(dial, &enter);
    EXPECT_FALSE(tip->isHidden());
    EXPECT_EQ(memory.informationShown, 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(dial, &leave);
    EXPECT_TRUE(tip->isHidden());
    ASSERT_TRUE(memory.change(kDialBlock, kParameter, kDialChannel, 9));
    // The text follows the model even while the tip is hidden, so it is right when next shown.
    EXPECT_EQ(tip->text(), QStringLiteral("9 dB"));

    QPointer<CDialTip> guarded(tip);
    dial->setNumberToolTip(false);
    EXPECT_TRUE(guarded.isNull());
    dial->setNumberToolTip(true);
    guarded = dial->numberTip();
    // The tip is a child of the page, which lives on, so the dial has to delete it itself.
    delete dial;
    dial = nullptr;
    EXPECT_TRUE(guarded.isNull());
}

TEST_F(DialTest, UnboundOrNotConnectedTurnsButWritesNothing) {
    // This name was never registered, so binding finds no address. The dial must still work as a
    // plain control.
    dial->setNamedAddress(QStringLiteral("02Voice/Unknown"));
    bind();
    EXPECT_FALSE(dial->connected);
    dial->setValue(90);
    EXPECT_EQ(dial->value(), 90);
    EXPECT_TRUE(memory.writes.empty());
}

TEST_F(DialTest, BurstFromAnotherThreadGivesOneReload) {
    bind();
    const int before = memory.reads.load();
    std::thread other([&] {
        for (int i = 0; i < 10; ++i)
            dial->process(nullptr, 0, 0);
    });
    // The thread has finished, but this one has not handled its events yet. The value stored next
    // is therefore in place before the reload, which must read it on delivery and not when the
    // change was reported.
    other.join();
    memory.setStored(kDialBlock, kParameter, kDialChannel, 77);
    EXPECT_TRUE(processEventsUntil([&] { return dial->pendingDeliveries.load() == 0; }));
    drainEvents();
    // Ten reports end in a single read, because those that arrive while one is pending are merged.
    EXPECT_EQ(memory.reads.load() - before, 1);
    EXPECT_EQ(dial->value(), 77);
    EXPECT_TRUE(memory.writes.empty());
}

TEST_F(DialTest, DestroyedWhileBoundLeavesNoObserverBehind) {
    bind();
    const int before = memory.unregistrations.load();
    delete dial;
    dial = nullptr;
    EXPECT_GT(memory.unregistrations.load(), before);
    // The change reaches no dead dial.
    memory.change(kDialBlock, kParameter, kDialChannel, 3);
}

} // namespace
