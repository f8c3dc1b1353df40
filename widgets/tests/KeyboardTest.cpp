// The on-screen keyboard: key geometry and hit tests of the panel's form,
// velocities, mouse glides, drum-key painting with Shift, the drum-key
// picker, received notes (also from another thread while painting), the
// drum-key selection after received notes, and pixel probes of the keys.
#include "SignalRecord.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/memapi/tests/ValueMemAPI.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/Keyboard.h"
#include "widgets/WidgetConstants.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>
#include <tuple>

namespace {

using tollan_test::drainEvents;
using tollan_test::ServerUse;
using tollan_test::ValueMemAPI;

using KeyCall = std::tuple<int, int>;

// The five key states have five different colours, so one probed pixel tells which state was
// painted.
const QColor kKbdPushColor(0, 255, 255);
const QColor kKbdSelectColor(110, 64, 0);
const QColor kKbdSelectOnColor(255, 180, 80);
const QColor kKbdDisableColor(51, 51, 51);
const QColor kKbdOnColor(0, 153, 204);

// The keyboard panel's form: keys 21 to 108, octave 91, white 13 x 55, black 10 x 32.
void kbdPanelForm(CKeyboard_tollan& keyboard) {
    keyboard.resize(677, 59);
    keyboard.setNoteNumMin(21);
    keyboard.setNoteNumMax(108);
    keyboard.setVelocityMin(0);
    keyboard.setVelocityMax(127);
    keyboard.setOctaveWidth(91);
    keyboard.setWhiteKeySize(QSize(13, 55));
    keyboard.setBlackKeySize(QSize(10, 32));
    keyboard.setPushKeyColor(kKbdPushColor);
    keyboard.setElementSelectKeyColor(kKbdSelectColor);
    keyboard.setElementSelectOnKeyColor(kKbdSelectOnColor);
    keyboard.setDisableKeyColor(kKbdDisableColor);
    // The opacity is set apart from the colour, so the expected colours of disabled and
    // switched-on keys are put together with kbdAlpha.
    keyboard.setDisableKeyColorAlpha(179);
    keyboard.setElementOnKeyColor(kKbdOnColor);
    keyboard.setElementOnKeyColorAlpha(127);
    // Must come after the note range is set: polishing creates the held flags, one for each note
    // from 0 to the highest key. Without it received notes are dropped.
    keyboard.ensurePolished();
}

// The widget point whose offset position is p.
QPoint kbdAt(const QPoint& p) { return p - NS_Widgets_tollan::kPositionCorrection; }

// A point (offset applied) in the upper part of a key, at height y.
QPoint kbdUpper(const CKeyboard_tollan& keyboard, int note, int y = 10) {
    QRect upper, lower;
    // The note must lie on the keyboard. For others getKeyRectangles leaves the rectangles as they
    // were, and the point would mean nothing.
    keyboard.getKeyRectangles(note, upper, lower);
    return QPoint(upper.center().x(), y);
}

void kbdMouse(QWidget& widget, QEvent::Type type, const QPoint& p, Qt::MouseButton button, Qt::MouseButtons held) {
    // The keyboard adds a correction of (-1, -3) to mouse positions, and kbdAt takes it off
    // beforehand. A test that asks for (8, 7) thus sends the event to widget point (9, 10).
    const QPoint at = kbdAt(p);
    QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}
void kbdPress(QWidget& w, const QPoint& p) { kbdMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
// Qt reports a move with no causing button and the left one among those held; both values are
// needed for a proper drag.
void kbdMove(QWidget& w, const QPoint& p) { kbdMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
void kbdRelease(QWidget& w, const QPoint& p) {
    // On release the button is the cause of the event but is no longer among the held ones.
    kbdMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

// A keyboard whose held modifiers the test chooses.
class ModifierKeyboard : public CKeyboard_tollan {
public:
    // Holds Qt modifier bits and stays in force until the test changes it.
    int modifiers = 0;

protected:
    // The mouse events of kbdMouse carry no modifier, so this override is what makes the keyboard
    // see Shift as held.
    int heldModifiers() const override { return modifiers; }
};

// The overlay as painted now (transparent where nothing is drawn).
QImage kbdOverlay(CKeyboard_tollan& keyboard) {
    // Recalculation and flush are both forced, so a test can probe the picture at once without
    // waiting for a paint event.
    keyboard.forceUpdateRecalc();
    keyboard.flushErasePixmap(true);
    return keyboard.erasePixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

::testing::AssertionResult kbdColourNear(const QColor& actual, const QColor& expected) {
    // The largest difference of the four channels counts, alpha included, so a right colour with
    // the wrong opacity does not pass.
    const int d = std::max({std::abs(actual.red() - expected.red()), std::abs(actual.green() - expected.green()),
                            std::abs(actual.blue() - expected.blue()), std::abs(actual.alpha() - expected.alpha())});
    // One step is allowed because a translucent colour can be rounded when it passes through
    // premultiplied form.
    if (d <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.name(QColor::HexArgb).toStdString() << ", expected "
                                         << expected.name(QColor::HexArgb).toStdString();
}

QColor kbdAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

// ---- Geometry -----------------------------------------------------------------------

TEST(KeyboardGeometryTest, PanelFormKeyRectangles) {
    CKeyboard_tollan keyboard;
    kbdPanelForm(keyboard);
    // The lowest note 21 has key code 21 % 12 = 9, an A, and A is white key number 5 counted from
    // C as 0.
    EXPECT_EQ(keyboard.firstWhiteKeyIndex(), 5);
    struct Case {
        int note;
        int upperLeft, upperRight, lowerLeft, lowerRight; // lower -1: a black key
    };
    // White keys follow each other every 13 pixels, and a black key of 10 is centred on the
    // border: the border at 13 gives columns 8 to 17. The upper part of a white key reaches into
    // the first or last column of its black neighbour, so columns 8 and 17 belong to two keys.
    // Note 108 is the 52nd white key and starts at 51 * 13 = 663.
    const Case cases[] = {
        {21, 0, 8, 0, 12},          // A, lowest key: no left cut
        {22, 8, 17, -1, -1},        // A sharp
        {23, 17, 25, 13, 25},       // B
        {24, 26, 34, 26, 38},       // C
        {25, 34, 43, -1, -1},       // C sharp
        {26, 43, 47, 39, 51},       // D
        {108, 663, 675, 663, 675},  // C, highest key: no right cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        QRect upper, lower;
        ASSERT_TRUE(keyboard.getKeyRectangles(c.note, upper, lower));
        // The upper part has the height of a black key, rows 0 to 31, and the lower part takes the
        // remaining white rows 32 to 54.
        EXPECT_EQ(upper, QRect(QPoint(c.upperLeft, 0), QPoint(c.upperRight, 31)));
        if (c.lowerLeft < 0)
            EXPECT_TRUE(lower.isNull());
        else
            EXPECT_EQ(lower, QRect(QPoint(c.lowerLeft, 32), QPoint(c.lowerRight, 54)));
    }
    // The rectangles are filled beforehand to show that a failing call returns false and leaves
    // both of them untouched.
    QRect upper(1, 2, 3, 4), lower(5, 6, 7, 8);
    EXPECT_FALSE(keyboard.getKeyRectangles(20, upper, lower));
    EXPECT_FALSE(keyboard.getKeyRectangles(109, upper, lower));
    EXPECT_EQ(upper, QRect(1, 2, 3, 4));
    EXPECT_EQ(lower, QRect(5, 6, 7, 8));
}

TEST(KeyboardGeometryTest, KeyCodesElementsAndNames) {
    CKeyboard_tollan keyboard;
    kbdPanelForm(keyboard);
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(CKeyboard_tollan::isBlackKey(k), k == 1 || k == 3 || k == 6 || k == 8 || k == 10);
        // A black key has the number of the white key to its left, so code 1 gives 0 and code 10
        // gives 5. Code 12 is past the octave and gives -1.
        const int expected[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
        EXPECT_EQ(CKeyboard_tollan::getWhiteKeyNumber(k), expected[k]);
    }
    EXPECT_EQ(CKeyboard_tollan::getWhiteKeyNumber(12), -1);
    EXPECT_FALSE(CKeyboard_tollan::isBlackKey(11));
    // The element is the note minus the lowest drum key, 24 by default. A note on the keyboard
    // below that key gives a negative element, 21 - 24 = -3, while note 20 is off the keyboard and
    // gives -1.
    EXPECT_EQ(keyboard.convertNoteToElement(21), -3);
    EXPECT_EQ(keyboard.convertNoteToElement(36), 12);
    EXPECT_EQ(keyboard.convertNoteToElement(20), -1);
    EXPECT_EQ(keyboard.getKeyCodeFromNote(108), 0);
    EXPECT_EQ(keyboard.getKeyCodeFromNote(109), -1);
    // limitElement takes and returns note numbers, despite its name. By default the drum keys are
    // the notes 24 to 96, which makes 73 of them.
    EXPECT_EQ(keyboard.limitElement(10), 24);
    EXPECT_EQ(keyboard.limitElement(100), 96);
    EXPECT_TRUE(keyboard.checkElementRange(96));
    EXPECT_FALSE(keyboard.checkElementRange(97));
    EXPECT_STREQ(keyboard.metaObject()->className(), "CKeyboard");
    CDrumKeyboard_tollan drum;
    EXPECT_STREQ(drum.metaObject()->className(), "CDrumKeyboard");
    // Key events go to the widget with the focus, so a click must give it for the Shift key to
    // reach the keyboard.
    EXPECT_EQ(keyboard.focusPolicy(), Qt::ClickFocus);
    // The form sets the properties through the meta-object.
    EXPECT_TRUE(keyboard.setProperty("drumKeyMin", 30));
    EXPECT_EQ(keyboard.drumKeyMin(), 30);
    EXPECT_EQ(keyboard.property("whiteKeySize").toSize(), QSize(13, 55));
}

TEST(KeyboardGeometryTest, ExactAndWidthAreaHits) {
    CKeyboard_tollan keyboard;
    kbdPanelForm(keyboard);
    // The exact search wants the point inside a key rectangle. The width-area search adds one
    // pixel on the right and, above or below the keys, goes by x alone.
    struct Case {
        QPoint p;
        int exact;
        int widthArea;
    };
    // Both searches take the lower note where two keys match. At (13, 40) the exact search finds
    // 23, whose lower part starts there, while the extra pixel of 21 wins in the other search.
    const Case cases[] = {
        {{8, 7}, 21, 21},     // column 8 is in A and A sharp: A is tried first
        {{9, 7}, 22, 21},     // A's tolerance pixel for the width-area test
        {{17, 7}, 22, 22},    // A sharp before B
        {{18, 7}, 23, 22},    // one pixel of tolerance right of A sharp
        {{12, 40}, 21, 21},
        {{13, 40}, 23, 21},   // lower band: A's tolerance pixel
        {{14, 40}, 23, 23},
        {{5, -1}, CKeyboard_tollan::noKey, 21},   // above the keys: only x decides
        {{5, 55}, CKeyboard_tollan::noKey, 21},   // below the keys
        {{675, 54}, 108, 108},
        {{30, 32}, 24, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x() << "," << c.p.y());
        EXPECT_EQ(keyboard.getKeyFromPos(c.p), c.exact);
        EXPECT_EQ(keyboard.getKeyFromPosCalcWidthArea(c.p), c.widthArea);
    }
}

TEST(KeyboardGeometryTest, VelocityFromHeight) {
    CKeyboard_tollan keyboard;
    kbdPanelForm(keyboard);
    struct Case {
        int y;
        int velocity;
    };
    // The velocity is y * 127 / 31, cut to a whole number, where 31 is the last row of a black
    // key: row 15 gives 61.45 and so 61. Rows below stay at 127 and rows above the keys at the
    // minimum.
    for (const Case c : {Case{0, 0}, Case{1, 4}, Case{15, 61}, Case{30, 122}, Case{31, 127}, Case{50, 127},
                         Case{-2, 0}}) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(keyboard.calculationVelocity(QPoint(20, c.y)), c.velocity);
    }
    // The minimum is a lower bound and does not rescale: row 1 would give 4 and is raised to 9,
    // while row 15 still gives 61.
    keyboard.setVelocityMin(9);
    EXPECT_EQ(keyboard.calculationVelocity(QPoint(20, 1)), 9);
    EXPECT_EQ(keyboard.calculationVelocity(QPoint(20, 15)), 61);
    // With a height of 1 the divisor, height minus one, would be zero. The minimum is returned for
    // any row instead.
    keyboard.setBlackKeySize(QSize(10, 1));
    EXPECT_EQ(keyboard.calculationVelocity(QPoint(20, 0)), 9);
    EXPECT_EQ(keyboard.calculationVelocity(QPoint(20, 40)), 9);
    // A height of 0 gives 0, even though the minimum is still 9.
    keyboard.setBlackKeySize(QSize(10, 0));
    EXPECT_EQ(keyboard.calculationVelocity(QPoint(20, 15)), 0);
}

TEST(KeyboardGeometryTest, DegenerateSizesFindNoKey) {
    CKeyboard_tollan keyboard;
    kbdPanelForm(keyboard);
    keyboard.setWhiteKeySize(QSize(0, 55));
    keyboard.setBlackKeySize(QSize(0, 32));
    // The sweep goes past the widget on each side. The extra pixel of the width-area search must
    // not make a key of zero width hittable.
    for (int x = -5; x < 700; x += 3)
        for (int y = -3; y < 60; y += 4) {
            // ASSERT ends the test at the first wrong point, where EXPECT could report thousands
            // of them.
            ASSERT_EQ(keyboard.getKeyFromPos(QPoint(x, y)), CKeyboard_tollan::noKey) << x << "," << y;
            ASSERT_EQ(keyboard.getKeyFromPosCalcWidthArea(QPoint(x, y)), CKeyboard_tollan::noKey);
        }
    keyboard.setWhiteKeySize(QSize(13, 55));
    // The widths are valid again and only the black height is zero. Point (5, 40), which is on
    // note 21 in the panel form, must still find nothing.
    keyboard.setBlackKeySize(QSize(10, 0));
    EXPECT_EQ(keyboard.getKeyFromPosCalcWidthArea(QPoint(5, 40)), CKeyboard_tollan::noKey);
    EXPECT_EQ(keyboard.calculationVelocity(QPoint(5, 40)), 0);
}

// ---- Mouse --------------------------------------------------------------------------

TEST(KeyboardMouseTest, ClickAtNineTenPlaysA21) {
    CKeyboard_tollan keyboard;
    kbdPanelForm(keyboard);
    auto on = tollan_test::record(&keyboard, &CKeyboard_tollan::keyOn);
    auto off = tollan_test::record(&keyboard, &CKeyboard_tollan::keyOff);
    // The event is built by hand to check the correction itself: (9, 10) becomes (8, 7). Column 8
    // is shared by 21 and 22 and goes to 21, and row 7 gives 7 * 127 / 31, cut to 28.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(9, 10), QPointF(9, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&keyboard, &press);
    ASSERT_EQ(on->size(), 1);
    EXPECT_EQ(on->at(0), KeyCall(21, 28)); // p.y 7
    EXPECT_TRUE(keyboard.noteOnState(21));
    EXPECT_EQ(keyboard.mouseNote(), 21);
    kbdRelease(keyboard, QPoint(8, 7));
    EXPECT_EQ(*off, (QList<KeyCall>{{21, 28}}));
    EXPECT_FALSE(keyboard.noteOnState(21));
    EXPECT_EQ(keyboard.mouseNote(), CKeyboard_tollan::noKey);
}

TEST(KeyboardMouseTest, TopRowsAndOtherButtonsPlayNothing) {
    CKeyboard_tollan keyboard;
    kbdPanelForm(keyboard);
    auto on = tollan_test::record(&keyboard, &CKeyboard_tollan::keyOn);
    // The correction takes 3 from y, so widget rows 0 to 2 become -3 to -1 and lie above the keys.
    for (int y = 0; y < 3; ++y) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(9, y), QPointF(9, y), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&keyboard, &press);
    }
    // The point is in the middle of C 24, so the button alone is the reason for the silence.
    kbdMouse(keyboard, QEvent::MouseButtonPress, QPoint(30, 40), Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(on->isEmpty());
    EXPECT_EQ(keyboard.mouseNote(), CKeyboard_tollan::noKey);
}

TEST(KeyboardMouseTest, GlideEmitsPairsInOrder) {
    CKeyboard_tollan keyboard;
    kbdPanelForm(keyboard);
    // Both signals go into one list, since two separate records could not show that the old note
    // ends before the new one starts.
    QList<std::tuple<char, int, int>> calls;
    QObject::connect(&keyboard, &CKeyboard_tollan::keyOn, [&](int k, int v) { calls.append({'+', k, v}); });
    QObject::connect(&keyboard, &CKeyboard_tollan::keyOff, [&](int k, int v) { calls.append({'-', k, v}); });
    kbdPress(keyboard, QPoint(30, 40));  // C 24, lower part
    kbdMove(keyboard, QPoint(35, 41));   // still C 24
    kbdMove(keyboard, QPoint(37, 33));   // still C 24
    EXPECT_EQ(calls.size(), 1);
    kbdMove(keyboard, QPoint(45, 20));   // D 26 upper
    kbdMove(keyboard, QPoint(58, 45));   // E 28 lower
    kbdMove(keyboard, QPoint(70, 10));   // F 29 upper
    kbdRelease(keyboard, QPoint(70, 12));
    // A key-off carries the velocity of the point where the mouse is now, not that of its own
    // key-on. Leaving 24 for row 20 gives 20 * 127 / 31 = 81 for the off of 24 and the on of 26
    // alike; the release in row 12 gives 49.
    const QList<std::tuple<char, int, int>> expected = {
        {'+', 24, 127}, {'-', 24, 81}, {'+', 26, 81}, {'-', 26, 127}, {'+', 28, 127},
        {'-', 28, 40},  {'+', 29, 40}, {'-', 29, 49},
    };
    EXPECT_EQ(calls, expected);
    for (int note : {24, 26, 28, 29})
        EXPECT_FALSE(keyboard.noteOnState(note)) << note;
}

TEST(KeyboardMouseTest, LeavingTheKeysEndsTheNote) {
    CKeyboard_tollan keyboard;
    kbdPanelForm(keyboard);
    auto on = tollan_test::record(&keyboard, &CKeyboard_tollan::keyOn);
    auto off = tollan_test::record(&keyboard, &CKeyboard_tollan::keyOff);
    kbdPress(keyboard, QPoint(30, 15));
    // Row -2 is above the keys, so the note ends there with velocity 0, limited to the minimum.
    kbdMove(keyboard, QPoint(30, -2));
    EXPECT_EQ(*off, (QList<KeyCall>{{24, 0}}));
    // The button is still held, so coming back onto the key starts a new note without another
    // press.
    kbdMove(keyboard, QPoint(30, 15));
    EXPECT_EQ(on->size(), 2);
    kbdRelease(keyboard, QPoint(30, 15));
    EXPECT_EQ(off->size(), 2);
}

// ---- Drum keys with Shift ----------------------------------------------------------------

class KeyboardShiftTest : public ::testing::Test {
protected:
    KeyboardShiftTest() {
        kbdPanelForm(keyboard);
        // Shift paints drum keys in drum mode only, so the whole fixture needs it.
        keyboard.setDrumMode(true);
        // The cast names the base class, which is the one that declares the signals.
        on = tollan_test::record(static_cast<CKeyboard_tollan*>(&keyboard), &CKeyboard_tollan::keyOn);
        off = tollan_test::record(static_cast<CKeyboard_tollan*>(&keyboard), &CKeyboard_tollan::keyOff);
    }
    QList<int> onKeys() {
        QList<int> keys;
        // The whole range of note numbers is asked. The test for exactly 1 matters because notes
        // outside the drum keys report -1, which would count as true.
        for (int note = 0; note < 128; ++note)
            if (keyboard.getElementOnOffStateValue(note) == 1)
                keys.append(note);
        return keys;
    }
    // Press and release use the same point, so no drag comes between them.
    void click(const QPoint& p) {
        kbdPress(keyboard, p);
        kbdRelease(keyboard, p);
    }

    ModifierKeyboard keyboard;
    std::shared_ptr<tollan_test::SignalCalls<int, int>> on;
    std::shared_ptr<tollan_test::SignalCalls<int, int>> off;
};

TEST_F(KeyboardShiftTest, ShiftClickTogglesWithoutPlaying) {
    keyboard.modifiers = Qt::ShiftModifier;
    auto changed = tollan_test::record(static_cast<CKeyboard_tollan*>(&keyboard),
                                       &CKeyboard_tollan::elementOnOffChanged);
    click(kbdUpper(keyboard, 36));
    EXPECT_EQ(onKeys(), QList<int>{36});
    // A whole click reports one change: the press toggles and the release adds nothing.
    EXPECT_EQ(changed->size(), 1);
    click(kbdUpper(keyboard, 36));
    EXPECT_TRUE(onKeys().isEmpty());
    EXPECT_TRUE(on->isEmpty());
    EXPECT_TRUE(off->isEmpty());
}

TEST_F(KeyboardShiftTest, ShiftDragSetsEveryKeyCrossedIncludingSkippedOnes) {
    keyboard.modifiers = Qt::ShiftModifier;
    kbdPress(keyboard, kbdUpper(keyboard, 36));
    // A fast mouse can jump over keys between two events. The keys between the last point and the
    // new one must be painted too, not just the two that were hit.
    kbdMove(keyboard, kbdUpper(keyboard, 45, 20)); // one event across ten keys
    kbdRelease(keyboard, kbdUpper(keyboard, 45, 20));
    EXPECT_EQ(onKeys(), (QList<int>{36, 37, 38, 39, 40, 41, 42, 43, 44, 45}));
    EXPECT_TRUE(on->isEmpty());
    // The release resets the drag point, so the next drag does not paint from the place where this
    // one ended.
    EXPECT_EQ(keyboard.dragPoint(), QPoint(0, 0));
    // Backwards over the same keys with the inverse value.
    kbdPress(keyboard, kbdUpper(keyboard, 45));
    kbdMove(keyboard, kbdUpper(keyboard, 38, 5));
    // The press found 45 on, so the whole drag writes off. Keys 36 and 37 lie beyond its end at 38
    // and keep their value.
    EXPECT_EQ(onKeys(), (QList<int>{36, 37}));
}

TEST_F(KeyboardShiftTest, KeysOutsideTheDrumRangeStayUnchanged) {
    keyboard.setDrumKeyMin(30);
    keyboard.setDrumKeyMax(40);
    keyboard.modifiers = Qt::ShiftModifier;
    // Both ends of the drag are outside the drum keys 30 to 40. It still paints, but only the keys
    // within the range take the value.
    kbdPress(keyboard, kbdUpper(keyboard, 26));
    kbdMove(keyboard, kbdUpper(keyboard, 46));
    kbdRelease(keyboard, kbdUpper(keyboard, 46));
    EXPECT_EQ(onKeys(), (QList<int>{30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}));
    // The list keeps its 73 entries when the range shrinks. Entry i stands for the lowest drum key
    // plus i, so notes 30 to 40 fill entries 0 to 10.
    QList<bool> expected(73, false);
    for (int i = 0; i <= 10; ++i)
        expected[i] = true;
    EXPECT_EQ(keyboard.elementStates(), expected);
    EXPECT_EQ(keyboard.getElementOnOffStateValue(29), -1);
    EXPECT_EQ(keyboard.getElementOnOffStateValue(41), -1);
}

TEST_F(KeyboardShiftTest, ShiftDuringADragEndsTheNoteAndPaintsTheInverse) {
    // Key 38 starts on while 36 and 40 are off, which makes the painted value tell which key it
    // was taken from.
    keyboard.setElementOnOff(38 - 24, true);
    kbdPress(keyboard, kbdUpper(keyboard, 36));
    EXPECT_EQ(*on, (QList<KeyCall>{{36, 40}}));
    keyboard.modifiers = Qt::ShiftModifier;
    kbdMove(keyboard, kbdUpper(keyboard, 38, 15));
    // The note ends with the velocity of the move that noticed Shift: row 15 gives 61, although
    // the press in row 10 gave 40.
    EXPECT_EQ(*off, (QList<KeyCall>{{36, 61}}));
    EXPECT_EQ(keyboard.mouseNote(), CKeyboard_tollan::noKey);
    // The painted value is the inverse of the key under the mouse when Shift is noticed, here 38,
    // not of the key first pressed.
    EXPECT_EQ(keyboard.dragValue(), 0);
    EXPECT_TRUE(onKeys().isEmpty()); // 38 was on: the drag paints off
    // Key 40 was off and must stay off. The drag writes one value to each key it meets; toggling
    // them would switch 40 on.
    kbdMove(keyboard, kbdUpper(keyboard, 40, 15));
    kbdRelease(keyboard, kbdUpper(keyboard, 40, 15));
    EXPECT_TRUE(onKeys().isEmpty());
    EXPECT_EQ(on->size(), 1);
    EXPECT_EQ(off->size(), 1);
}

TEST_F(KeyboardShiftTest, CompareModeOrNoDrumModeIgnoresShift) {
    struct Case {
        const char* name;
        bool drum;
        bool compare;
    };
    for (const Case c : {Case{"compare", true, true}, Case{"no drum mode", false, false}}) {
        SCOPED_TRACE(c.name);
        keyboard.setDrumMode(c.drum);
        keyboard.setCompareMode(c.compare);
        keyboard.modifiers = Qt::ShiftModifier;
        // The same keyboard serves both cases, so the notes of the one before must be cleared.
        on->clear();
        click(kbdUpper(keyboard, 36));
        EXPECT_EQ(on->size(), 1);
        EXPECT_TRUE(onKeys().isEmpty());
        EXPECT_FALSE(keyboard.shiftMode());
        QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        QCoreApplication::sendEvent(&keyboard, &shift);
        EXPECT_FALSE(keyboard.shiftMode());
        // A key event starts out accepted. Finding it ignored shows that the keyboard declined it,
        // which lets Qt pass it on to the parent.
        EXPECT_FALSE(shift.isAccepted());
    }
}

TEST_F(KeyboardShiftTest, ShiftKeyStartsAndEndsPainting) {
    kbdPress(keyboard, kbdUpper(keyboard, 36));
    // Here the key events alone change the mode; the held modifiers of the test keyboard stay 0.
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&keyboard, &shift);
    EXPECT_TRUE(keyboard.shiftMode());
    // Painting starts at the point where the mouse was pressed, so the key already held belongs to
    // the drag.
    EXPECT_EQ(keyboard.dragPoint(), kbdUpper(keyboard, 36));
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(&keyboard, &other);
    EXPECT_FALSE(other.isAccepted());
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(&keyboard, &release);
    EXPECT_FALSE(keyboard.shiftMode());
}

// ---- The drum-key picker ----------------------------------------------------------

TEST(DrumKeyboardTest, ClickTogglesAndPlays) {
    CDrumKeyboard_tollan keyboard;
    kbdPanelForm(keyboard);
    auto on = tollan_test::record(static_cast<CKeyboard_tollan*>(&keyboard), &CKeyboard_tollan::keyOn);
    auto off = tollan_test::record(static_cast<CKeyboard_tollan*>(&keyboard), &CKeyboard_tollan::keyOff);
    // Row 31 is the last of the upper part and gives the full velocity of 127.
    const QPoint c36 = kbdUpper(keyboard, 36, 31);
    kbdPress(keyboard, c36);
    // The state changes on the press already, before the release, and no Shift is needed.
    EXPECT_EQ(keyboard.getElementOnOffStateValue(36), 1);
    kbdRelease(keyboard, c36);
    kbdPress(keyboard, c36);
    EXPECT_EQ(keyboard.getElementOnOffStateValue(36), 0);
    kbdRelease(keyboard, c36);
    EXPECT_EQ(*on, (QList<KeyCall>{{36, 127}, {36, 127}}));
    EXPECT_EQ(*off, (QList<KeyCall>{{36, 127}, {36, 127}}));
    // Found by x only: a point below the keys still toggles.
    kbdPress(keyboard, QPoint(c36.x(), 58));
    kbdRelease(keyboard, QPoint(c36.x(), 58));
    EXPECT_EQ(keyboard.getElementOnOffStateValue(36), 1);
    // The picker shows the on keys, and no disabled keys.
    const QImage image = kbdOverlay(keyboard);
    EXPECT_TRUE(kbdColourNear(image.pixelColor(c36.x(), 40), kbdAlpha(kKbdOnColor, 127)));
    // Note 21 is not a drum key. A plain keyboard in drum mode would cover it with the disabled
    // colour, but here it stays transparent.
    EXPECT_EQ(image.pixelColor(5, 40).alpha(), 0);
}

TEST(DrumKeyboardTest, DragCopiesTheFirstValue) {
    CDrumKeyboard_tollan keyboard;
    kbdPanelForm(keyboard);
    // Key 38 is on before the drag reaches it and must be on afterwards, which tells copying the
    // first value from toggling each key.
    keyboard.setElementOnOff(38 - 24, true);
    kbdPress(keyboard, kbdUpper(keyboard, 36));
    kbdMove(keyboard, kbdUpper(keyboard, 41));
    kbdRelease(keyboard, kbdUpper(keyboard, 41));
    for (int note = 36; note <= 41; ++note)
        EXPECT_EQ(keyboard.getElementOnOffStateValue(note), 1) << note;
    EXPECT_EQ(keyboard.getElementOnOffStateValue(42), 0);
    // The press turns 38 off, and that value is carried down to 35. Key 39 is not crossed and
    // stays on.
    kbdPress(keyboard, kbdUpper(keyboard, 38));
    kbdMove(keyboard, kbdUpper(keyboard, 35));
    for (int note = 35; note <= 38; ++note)
        EXPECT_EQ(keyboard.getElementOnOffStateValue(note), 0) << note;
    EXPECT_EQ(keyboard.getElementOnOffStateValue(39), 1);
    keyboard.allOnOff(false);
    EXPECT_EQ(keyboard.elementStates(), QList<bool>(73, false));
}

// ---- Received notes -----------------------------------------------------------------

class KeyboardReceiveTest : public ::testing::Test {
protected:
    KeyboardReceiveTest() {
        kbdPanelForm(keyboard);
        // The clock is replaced so that the time limit for pending signals can be passed without
        // waiting.
        keyboard.setClock([this] { return now.load(); });
        // Connected without a receiver object, the lambdas run directly in the thread that emits.
        // They count at the moment of emission, which is why the counters are atomic.
        QObject::connect(&keyboard, &CKeyboard_tollan::emitRecieveNoteOn, [this] { ++onSignals; });
        QObject::connect(&keyboard, &CKeyboard_tollan::emitRecieveNoteOff, [this] { ++offSignals; });
    }
    // The body of the destructor runs before the members go, so calls still queued for the
    // keyboard are delivered while it exists.
    ~KeyboardReceiveTest() override { drainEvents(); }

    // The clock and the counters are declared before the keyboard because its lambdas use them.
    // Members are destroyed in reverse order, so the keyboard goes first.
    std::atomic<qint64> now{10000};
    std::atomic<int> onSignals{0};
    std::atomic<int> offSignals{0};
    CKeyboard_tollan keyboard;
};

TEST_F(KeyboardReceiveTest, SecondNoteOnOfAHeldKeyIsIgnored) {
    keyboard.receiveNoteOn(0, 60, 100);
    EXPECT_TRUE(keyboard.noteOnState(60));
    EXPECT_EQ(onSignals, 1);
    EXPECT_FALSE(keyboard.noteOnPending()); // same thread: the slot ran at once
    // Held state is kept per note and not per channel: the same note on channel 3 is ignored while
    // channel 0 holds it.
    keyboard.receiveNoteOn(3, 60, 20);
    EXPECT_EQ(onSignals, 1);
    keyboard.receiveNoteOff(0, 60, 0);
    EXPECT_FALSE(keyboard.noteOnState(60));
    EXPECT_EQ(offSignals, 1);
    keyboard.receiveNoteOff(0, 60, 0);
    EXPECT_EQ(offSignals, 1);
}

TEST_F(KeyboardReceiveTest, NotesWithoutAHeldFlagAreIgnored) {
    // Before polishing there are no held flags. The note is dropped entirely and does not become
    // the last received note either.
    CKeyboard_tollan unpolished;
    unpolished.receiveNoteOn(0, 60, 100);
    EXPECT_FALSE(unpolished.noteOnState(60));
    EXPECT_EQ(unpolished.lastReceivedNote(), CKeyboard_tollan::noKey);
    EXPECT_EQ(unpolished.noteStateCount(), 0);

    // Note 20 has a flag, since they start at 0, but lies below the lowest key 21. It gives no
    // signal, as the notes above 108 give none.
    for (int note : {-1, 20, 109, 127, 128, 1000})
        keyboard.receiveNoteOn(0, note, 100);
    EXPECT_EQ(onSignals, 0);
    // The flags are indexed by note number, so a highest key of 108 needs 109 of them.
    EXPECT_EQ(keyboard.noteStateCount(), 109);

    CKeyboard_tollan wide;
    // The number of flags stops at 128 however high the range is set: 130 has none, while 127 uses
    // the last one.
    wide.setNoteNumMax(300);
    wide.ensurePolished();
    EXPECT_EQ(wide.noteStateCount(), 128);
    wide.receiveNoteOn(0, 130, 100);
    EXPECT_FALSE(wide.noteOnState(130));
    wide.receiveNoteOn(0, 127, 100);
    EXPECT_TRUE(wide.noteOnState(127));
}

TEST_F(KeyboardReceiveTest, PendingSignalsCoalesceFromAnotherThread) {
    // The notes come from another thread, so the keyboard's own slots are queued. The event loop
    // is not running here, and the pending marks stay set until drainEvents.
    std::thread([this] {
        keyboard.receiveNoteOn(0, 60, 100);
        keyboard.receiveNoteOn(0, 61, 100);
        keyboard.receiveNoteOff(0, 60, 0);
        keyboard.receiveNoteOff(0, 61, 0);
        keyboard.receiveNoteOn(0, 62, 100);
    }).join();
    EXPECT_EQ(onSignals, 1);
    EXPECT_EQ(offSignals, 1);
    EXPECT_TRUE(keyboard.noteOnPending());
    // The pending signal was stamped at 10000. At exactly 500 later a new note is still covered by
    // it, and only from 501 on is the signal sent again.
    now += 500;
    std::thread([this] { keyboard.receiveNoteOn(0, 63, 100); }).join();
    EXPECT_EQ(onSignals, 1);
    now += 1;
    std::thread([this] { keyboard.receiveNoteOn(0, 64, 100); }).join();
    EXPECT_EQ(onSignals, 2);
    drainEvents();
    EXPECT_FALSE(keyboard.noteOnPending());
    EXPECT_FALSE(keyboard.noteOffPending());
    EXPECT_EQ(keyboard.lastReceivedNote(), 64);
    // Only signals are merged, not states. The signal for 63 was left out, yet its held flag is
    // set like those of 62 and 64.
    for (int note = 60; note <= 64; ++note)
        EXPECT_EQ(keyboard.noteOnState(note), note >= 62) << note;
}

TEST_F(KeyboardReceiveTest, AllNoteOffClearsWithoutKeyOff) {
    auto off = tollan_test::record(&keyboard, &CKeyboard_tollan::keyOff);
    // Row 15 gives velocity 61, which the release at the end must report.
    kbdPress(keyboard, QPoint(30, 15));
    keyboard.receiveNoteOn(0, 60, 100);
    keyboard.receiveNoteOn(0, 72, 100);
    keyboard.allNoteOff();
    for (int note = 21; note <= 108; ++note)
        ASSERT_FALSE(keyboard.noteOnState(note)) << note;
    EXPECT_TRUE(off->isEmpty());
    // allNoteOff clears the held flag of the clicked key too, but the mouse keeps its note, so the
    // later release can still send the key-off.
    EXPECT_EQ(keyboard.mouseNote(), 24);
    kbdRelease(keyboard, QPoint(30, 15));
    EXPECT_EQ(*off, (QList<KeyCall>{{24, 61}}));
}

TEST_F(KeyboardReceiveTest, ProducerThreadWhilePainting) {
    keyboard.show();
    std::atomic<bool> done{false};
    // The producer starts once the paint loop has run: on a busy machine it could
    // otherwise end before the loop's first paint.
    std::atomic<bool> painting{false};
    // The other thread changes held flags and signals while this one handles events and paints. No
    // value is checked during that time, only the state left at the end.
    std::thread producer([&] {
        while (!painting.load())
            std::this_thread::yield();
        // 200 rounds move the clock by 1400 in all. The limit of 500 is thus passed several times,
        // and signals are both merged and sent again.
        for (int round = 0; round < 200; ++round) {
            for (int note = 21; note <= 108; note += 3)
                keyboard.receiveNoteOn(0, note, 100);
            for (int note = 21; note <= 108; note += 3)
                keyboard.receiveNoteOff(0, note, 0);
            if (round % 50 == 0)
                keyboard.allNoteOff();
            now += 7;
        }
        // Each round switches off what it switched on, so these two notes are the only ones held
        // at the end and the final picture is known.
        keyboard.receiveNoteOn(0, 22, 100);
        keyboard.receiveNoteOn(0, 24, 100);
        done = true;
    });
    // The deadline keeps the loop from running on for ever if the producer does not finish.
    const auto deadline = std::chrono::steady_clock::now() + test_deadline::kMustCome;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        kbdOverlay(keyboard);
        // Set after each paint, but only the first time matters: it lets the producer start.
        painting.store(true);
    }
    // The join has to come before the ASSERT. That can leave the function, and destroying a thread
    // that was not joined would end the program.
    producer.join();
    ASSERT_TRUE(done);
    drainEvents();
    const QImage image = kbdOverlay(keyboard);
    EXPECT_TRUE(kbdColourNear(image.pixelColor(12, 10), kKbdPushColor));  // A sharp 22
    EXPECT_TRUE(kbdColourNear(image.pixelColor(30, 40), kKbdPushColor));  // C 24
    // 21 was switched on and off in every round, so a clear pixel shows that the last off was not
    // lost. 26 was not played at all.
    EXPECT_EQ(image.pixelColor(5, 40).alpha(), 0);                         // A 21
    EXPECT_EQ(image.pixelColor(45, 40).alpha(), 0);                        // D 26
}

// ---- Pixel probes ---------------------------------------------------------------------

TEST(KeyboardPaintTest, HeldKeysKeepTheirMargins) {
    CKeyboard_tollan keyboard;
    kbdPanelForm(keyboard);
    // A white key and a neighbouring black key are held together, so the shape of each is probed
    // next to the other.
    keyboard.receiveNoteOn(0, 24, 100);
    keyboard.receiveNoteOn(0, 22, 100);
    const QImage image = kbdOverlay(keyboard);
    ASSERT_EQ(image.size(), QSize(677, 59));
    struct Probe {
        int x, y;
        bool filled;
    };
    // The fill leaves one pixel free on each side: a lower part of columns 26 to 38 is filled from
    // 27 to 37. Row 55 is one below the last row of the rectangle and is painted one pixel
    // narrower still, 28 to 36.
    const Probe probes[] = {
        // C 24: upper 26..34 x 0..31, lower 26..38 x 32..54, last row 55
        {26, 40, false}, {27, 40, true}, {37, 40, true}, {38, 40, false},
        {27, 0, false},  {27, 1, true},  {33, 31, true}, {34, 10, false},
        {27, 55, false}, {28, 55, true}, {36, 55, true}, {37, 55, false}, {30, 56, false},
        // A sharp 22: 8..17 x 0..31, filled 9..16 x 1..30
        {8, 10, false},  {9, 1, true},   {16, 30, true}, {17, 10, false}, {12, 31, false}, {12, 0, false},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        // A margin pixel must be fully transparent. Any paint on it fails, whatever its colour.
        if (p.filled)
            EXPECT_TRUE(kbdColourNear(image.pixelColor(p.x, p.y), kKbdPushColor));
        else
            EXPECT_EQ(image.pixelColor(p.x, p.y).alpha(), 0);
    }
}

TEST(KeyboardPaintTest, DisabledKeysInDrumModeUnbound) {
    CKeyboard_tollan keyboard;
    kbdPanelForm(keyboard);
    // Outside the default drum keys 24 to 96 lie 21 and 22 on the left and 108 on the right, which
    // are the keys probed for the disabled colour.
    keyboard.setDrumMode(true);
    keyboard.setElementOnOff(36 - 24, true);
    const QImage image = kbdOverlay(keyboard);
    const QColor disabled = kbdAlpha(kKbdDisableColor, 179);
    EXPECT_TRUE(kbdColourNear(image.pixelColor(5, 40), disabled));   // A 21
    EXPECT_TRUE(kbdColourNear(image.pixelColor(12, 10), disabled));  // A sharp 22
    EXPECT_TRUE(kbdColourNear(image.pixelColor(670, 40), disabled)); // C 108
    EXPECT_EQ(image.pixelColor(30, 40).alpha(), 0);                  // C 24, a drum key, off
    // Unbound: the local on value shows; no selection.
    QRect upper, lower;
    keyboard.getKeyRectangles(36, upper, lower);
    EXPECT_TRUE(kbdColourNear(image.pixelColor(lower.center().x(), 40), kbdAlpha(kKbdOnColor, 127)));
    // Without a bound selection address no key counts as selected, so none takes the selection
    // colours.
    EXPECT_EQ(keyboard.getSelectElementValue(), CKeyboard_tollan::noKey);
    // A received note covers the disabled colour.
    keyboard.receiveNoteOn(0, 21, 90);
    // The held colour replaces the disabled one. A mix of the two would fail the probe.
    EXPECT_TRUE(kbdColourNear(kbdOverlay(keyboard).pixelColor(5, 40), kKbdPushColor));
}

// ---- Bound --------------------------------------------------------------------------

constexpr short kKbdAssignBlock = 47;
constexpr short kKbdAssignParameter = 12;
// The selection has a block of its own, by which selectWrites tells its writes from those to the
// drum keys.
constexpr short kKbdSelectBlock = 216;
constexpr short kKbdSelectParameter = 3;

class BoundKeyboardTest : public ::testing::Test {
protected:
    BoundKeyboardTest() {
        // The names are registered before the keyboard is given them. The memory has them without
        // the leading 00 that the keyboard's addresses carry.
        memory.nameAddress(QStringLiteral("Drum/Assign"), kKbdAssignBlock, kKbdAssignParameter);
        memory.nameAddress(QStringLiteral("Edit/Select"), kKbdSelectBlock, kKbdSelectParameter);
        keyboard = new ModifierKeyboard;
        // The keyboard must be a child of the page, because the server is assigned to the page and
        // reaches the widgets below it.
        keyboard->setParent(&page);
        kbdPanelForm(*keyboard);
        keyboard->setNamedAddress(QStringLiteral("00Drum/Assign"));
        keyboard->setElementNamedAddress(QStringLiteral("00Edit/Select"));
        keyboard->setClock([] { return qint64(5000); });
    }
    // The keyboard is deleted by hand, before the drain. Events still queued are then handled
    // while the page, the memory and the server exist.
    ~BoundKeyboardTest() override {
        delete keyboard;
        drainEvents();
    }
    // Binds, then gives drum key i its own channel (the editor core gives it its element).
    void bind() {
        memory.MAPI_assignServer(&page, 0);
        // There is one notifier for each of the 73 drum keys. A failing ASSERT leaves only this
        // helper, and the calling test goes on.
        ASSERT_EQ(keyboard->elementNotifiers().size(), 73);
        // With a channel per key, the channel of a write to the memory tells which drum key it was
        // for: channel 14 is note 24 + 14 = 38.
        for (int i = 0; i < 73; ++i)
            keyboard->elementNotifiers().at(i)->channel = static_cast<SINT16>(i);
    }
    int selectWrites() const {
        int count = 0;
        for (const auto& write : memory.writes)
            count += write.block == kKbdSelectBlock ? 1 : 0;
        return count;
    }
    int selected() const { return memory.stored(kKbdSelectBlock, kKbdSelectParameter, 0); }
    // Stands in for the timer running out, so no test waits for the delay. The timer is stopped
    // first, or it could select a second time later.
    void fireSelectTimer() {
        ASSERT_TRUE(keyboard->selectTimer()->isActive());
        keyboard->selectTimer()->stop();
        QMetaObject::invokeMethod(keyboard, "slotSelectElement");
    }

    ServerUse server;
    ValueMemAPI memory;
    QWidget page;
    ModifierKeyboard* keyboard = nullptr;
};

TEST_F(BoundKeyboardTest, ReceivedDrumKeyIsSelectedAfterTheDelay) {
    // The stored selection counts from the lowest drum key, so 3 is read back as note 27.
    memory.setStored(kKbdSelectBlock, kKbdSelectParameter, 0, 3);
    bind();
    ASSERT_TRUE(keyboard->isBound());
    EXPECT_EQ(keyboard->getSelectElementValue(), 27);
    keyboard->setDrumMode(true);
    keyboard->receiveNoteOn(0, 36, 100);
    EXPECT_TRUE(keyboard->selectTimer()->isActive());
    EXPECT_TRUE(keyboard->selectTimer()->isSingleShot());
    EXPECT_EQ(keyboard->selectTimer()->interval(), 100);
    // The note has only started the timer; nothing may be written before it fires.
    EXPECT_EQ(selectWrites(), 0);
    fireSelectTimer();
    // Note 36 is stored as 36 - 24 = 12.
    EXPECT_EQ(selected(), 12);
    EXPECT_EQ(selectWrites(), 1);
    EXPECT_EQ(keyboard->getSelectElementValue(), 36);
}

TEST_F(BoundKeyboardTest, TwoNotesWithinTheDelaySelectTheLastOnly) {
    bind();
    keyboard->setDrumMode(true);
    keyboard->receiveNoteOn(0, 36, 100);
    // The second note takes the place of the first while the timer runs, so one write follows,
    // with 38 - 24 = 14.
    keyboard->receiveNoteOn(0, 38, 100);
    EXPECT_EQ(selectWrites(), 0);
    fireSelectTimer();
    EXPECT_EQ(selectWrites(), 1);
    EXPECT_EQ(selected(), 14);
    // Outside drum mode no selection is started; a note outside the drum keys selects nothing.
    keyboard->setDrumMode(false);
    keyboard->receiveNoteOn(0, 40, 100);
    EXPECT_FALSE(keyboard->selectTimer()->isActive());
    keyboard->setDrumMode(true);
    // Note 100 is above the highest drum key 96. The timer still starts, as fireSelectTimer
    // demands, but the slot then writes nothing and 14 remains.
    keyboard->receiveNoteOn(0, 100, 100);
    fireSelectTimer();
    EXPECT_EQ(selected(), 14);
}

TEST_F(BoundKeyboardTest, ClickSelectsAndShiftClickWritesTheDrumKey) {
    bind();
    keyboard->setDrumMode(true);
    kbdPress(*keyboard, kbdUpper(*keyboard, 40));
    kbdRelease(*keyboard, kbdUpper(*keyboard, 40));
    // A click selects at once: 40 - 24 = 16 is stored without the timer having fired.
    EXPECT_EQ(selected(), 16);
    keyboard->modifiers = Qt::ShiftModifier;
    // Clears the writes of the first click, so the single write found below comes from the press
    // with Shift.
    memory.writes.clear();
    kbdPress(*keyboard, kbdUpper(*keyboard, 38));
    // ASSERT guards the indexing that follows. Exactly one write also shows that painting with
    // Shift does not move the selection.
    ASSERT_EQ(memory.writes.size(), 1u);
    EXPECT_EQ(memory.writes[0].block, kKbdAssignBlock);
    EXPECT_EQ(memory.writes[0].parameter, kKbdAssignParameter);
    EXPECT_EQ(memory.writes[0].channel, 14);
    EXPECT_EQ(memory.writes[0].value, 1);
    EXPECT_EQ(keyboard->getElementOnOffStateValue(38), 1);
    EXPECT_EQ(keyboard->silenceCounter, 0);
    // The local flags are not touched while bound.
    EXPECT_EQ(keyboard->elementStates(), QList<bool>(73, false));
}

TEST_F(BoundKeyboardTest, DrumKeysOnAndTheSelectedKeyInItsColours) {
    bind();
    keyboard->setDrumMode(true);
    memory.setStored(kKbdSelectBlock, kKbdSelectParameter, 0, 12); // 36
    memory.setStored(kKbdAssignBlock, kKbdAssignParameter, 14, 1); // 38 on
    // The colours are probed in row 40, in the lower part of the white keys, where no black key
    // can cover them.
    QRect upper36, lower36, upper38, lower38, upper40, lower40;
    keyboard->getKeyRectangles(36, upper36, lower36);
    keyboard->getKeyRectangles(38, upper38, lower38);
    keyboard->getKeyRectangles(40, upper40, lower40);
    QImage image = kbdOverlay(*keyboard);
    EXPECT_TRUE(kbdColourNear(image.pixelColor(lower38.center().x(), 40), kbdAlpha(kKbdOnColor, 127)));
    EXPECT_TRUE(kbdColourNear(image.pixelColor(lower36.center().x(), 40), kKbdSelectColor));
    // Key 40 is neither on nor selected. As a drum key it gets no disabled colour either and stays
    // transparent.
    EXPECT_EQ(image.pixelColor(lower40.center().x(), 40).alpha(), 0);
    memory.setStored(kKbdAssignBlock, kKbdAssignParameter, 12, 1); // the selected key on
    image = kbdOverlay(*keyboard);
    // A key that is both selected and on has a colour of its own; neither the plain selection nor
    // the on colour may win.
    EXPECT_TRUE(kbdColourNear(image.pixelColor(lower36.center().x(), 40), kKbdSelectOnColor));
}

TEST_F(BoundKeyboardTest, CopyWritesEveryDrumKeyInDrumModeOnly) {
    bind();
    memory.setStored(kKbdAssignBlock, kKbdAssignParameter, 5, 1);
    // Copies the parameters into a byte array and reads the records back one by one, keeping just
    // their values.
    const auto copied = [this] {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        keyboard->copyParameters(out, 0);
        QDataStream in(bytes);
        QList<int> values;
        while (!in.atEnd()) {
            TParamInfoReader record(&in);
            // A record that could not be read whole sets the status of the stream. The loop ends
            // there, so no broken value enters the list.
            if (in.status() != QDataStream::Ok)
                break;
            values.append(record.variant.toInt());
        }
        return values;
    };
    // Outside drum mode nothing at all is written, although a drum key is on in the memory.
    EXPECT_TRUE(copied().isEmpty());
    keyboard->setDrumMode(true);
    // One value per drum key is expected in key order. Entry 5 is the key whose channel 5 was set
    // in the memory, note 29.
    QList<int> expected(73, 0);
    expected[5] = 1;
    EXPECT_EQ(copied(), expected);
}

TEST_F(BoundKeyboardTest, EmptyNamesChangeNothingAndSetPartNeedsTheEditorCore) {
    bind();
    // Copies only the address part of the keyboard, to compare block and parameter after the empty
    // names.
    const IMemAPI::TSingleAddress before = *keyboard;
    CSimpleNotifier_tollan* select = keyboard->selectNotifier();
    // An empty element name is ignored: the notifier stays the very same object and the name is
    // kept.
    keyboard->setElementNamedAddress(QString());
    EXPECT_EQ(keyboard->selectNotifier(), select);
    EXPECT_EQ(keyboard->elementNamedAddress(), QStringLiteral("00Edit/Select"));
    const int channel5 = keyboard->elementNotifiers().at(5)->channel;
    keyboard->setPart(2); // a test memory is no editor core
    EXPECT_EQ(keyboard->elementNotifiers().at(5)->channel, channel5);
    // An empty main name does have an effect, for it drops the notifiers of all drum keys. Block,
    // parameter and the stored name stay as they were.
    keyboard->setNamedAddress(QString());
    EXPECT_TRUE(keyboard->elementNotifiers().isEmpty());
    EXPECT_EQ(keyboard->block, before.block);
    EXPECT_EQ(keyboard->parameter, before.parameter);
    EXPECT_EQ(keyboard->namedAddress(), QStringLiteral("00Drum/Assign"));
}

TEST_F(BoundKeyboardTest, EnteringInDrumModeShowsTheInformation) {
    bind();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QEvent leave(QEvent::Leave);
    // The first entry happens outside drum mode and must show nothing, so the count of 1 further
    // down comes from the second entry alone.
    QCoreApplication::sendEvent(keyboard, &enter);
    EXPECT_EQ(memory.informationShown, 0);
    keyboard->setDrumMode(true);
    QCoreApplication::sendEvent(keyboard, &enter);
    EXPECT_EQ(memory.informationShown, 1);
    QCoreApplication::sendEvent(keyboard, &leave);
    EXPECT_EQ(memory.informationHidden, 1);
}

// ---- On the editor core ---------------------------------------------------------------

TEST(KeyboardEditorCoreTest, SetPartGivesEveryDrumKeyItsElement) {
    ServerUse server;
    auto* core = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
    // The companion can be null. If there is one, its threads are stopped so that they do not work
    // beside the test.
    if (core->companion())
        core->companion()->stopThreads();
    {
        const QString name = QStringLiteral("FCkVoiceElementParam8/kElementAssign");
        IMemAPI::TCompleteAddress list{0, nullptr};
        core->MAPI_parse(list, &name);
        // Ensures that there is a first address before it is read.
        ASSERT_GT(list.count, 0);
        // Block and parameter are copied out first, because the array from the parse belongs to
        // the caller and is freed just below.
        const SINT16 block = list.addresses[0].block;
        const SINT16 parameter = list.addresses[0].parameter;
        delete[] list.addresses;

        QWidget page;
        auto* keyboard = new CKeyboard_tollan(&page);
        keyboard->setNamedAddress(name);
        // Not yet connected: nothing is bound.
        keyboard->memAPI = core;
        // The memory is set but the connection is not, and setPart goes by the connection: the
        // channel must stay as it was.
        const SINT16 unboundChannel = keyboard->elementNotifiers().at(5)->channel;
        keyboard->setPart(3);
        EXPECT_EQ(keyboard->elementNotifiers().at(5)->channel, unboundChannel);
        // The page is assigned with part 2, so the 3 found later can only come from the setPart
        // call after it.
        ASSERT_EQ(core->MAPI_assignServerPart(&page, 2), S_OK);
        ASSERT_TRUE(keyboard->connected);
        keyboard->setPart(3);
        for (int i : {0, 5, 72}) {
            SCOPED_TRACE(i);
            const CSimpleNotifier_tollan* notifier = keyboard->elementNotifiers().at(i);
            // On the editor core each drum key has a block of its own, the first block plus its
            // index, and the channel is the part. The test memory above told the keys apart by
            // channel instead.
            EXPECT_EQ(notifier->block, SINT16(block + i));
            EXPECT_EQ(notifier->parameter, parameter);
            EXPECT_EQ(notifier->channel, 3);
        }
        // The keyboard goes and the queue is emptied before the core is released, so nothing left
        // over can reach a core that is gone.
        delete keyboard;
        drainEvents();
    }
    // The core is counted by reference and is given up with Release, not with delete.
    core->Release();
}

} // namespace
