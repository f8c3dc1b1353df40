// The spin button: keys, holding a half with auto-repeat, the wheel, the
// editor's increment/decrement mode, binding and writing, and the tiles of
// its combined image.
#include "StepMemAPI.h"
#include "TestImages.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/SpinButton.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QKeyEvent>
#include <QWheelEvent>

namespace {

using tollan_test::cellColor;
using tollan_test::drainEvents;
using tollan_test::renderWidget;
using tollan_test::ServerUse;
using tollan_test::spriteSheet;
using tollan_test::StepMemAPI;

// The address under which the fixture stores its value. The button is given the name
// "01Voice/Octave" while the memory knows "Voice/Octave", and the bound tests expect the leading
// 01 to arrive as channel 1.
constexpr short kSpinBlock = 7;
constexpr short kSpinParameter = 21;
constexpr short kSpinChannel = 1;

// sendEvent delivers at once and does not take ownership, so the event can live on the stack and
// the caller can check the result on the next line. The widget needs neither focus nor to be
// shown.
void spinKey(QWidget& widget, int code, bool autoRepeat = false, QEvent::Type type = QEvent::KeyPress) {
    QKeyEvent event(type, code, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(&widget, &event);
}

// The delta goes into the vertical angle delta, where 120 is one notch of an ordinary wheel. The
// pixel delta stays null.
void spinWheel(QWidget& widget, const QPoint& at, int delta) {
    QWheelEvent event(QPointF(at), QPointF(widget.mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &event);
}

// `held` is the button state after the event: the left button for a press or a drag, none for a
// release.
void spinMouse(QWidget& widget, QEvent::Type type, const QPoint& at, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// Runs a slot by name in place, so a timer's handler can be stepped by hand without waiting for
// real time. A failed ASSERT leaves only this helper, and the calling test goes on.
void invoke(QObject& object, const char* slot) {
    ASSERT_TRUE(QMetaObject::invokeMethod(&object, slot, Qt::DirectConnection)) << slot;
}

// A 16 x 16 button: a press at y 2 is in the upper half (2 - 3 < 8), one at
// y 14 in the lower half.
const QPoint kUpper(8, 2);
const QPoint kLower(8, 14);

TEST(SpinButtonTest, MetaObjectDefaultsAndSizes) {
    CSpinButton_tollan spin;
    // The meta-object name differs from the C++ type name, so a lookup by class name has to use
    // CSpinButton.
    EXPECT_STREQ(spin.metaObject()->className(), "CSpinButton");
    EXPECT_EQ(spin.sizeHint(), QSize(16, 16));
    EXPECT_EQ(spin.minimumSizeHint(), QSize(0, 0));
    EXPECT_TRUE(spin.autoRepeat());
    EXPECT_FALSE(spin.loop());
    EXPECT_EQ(spin.orientation(), Qt::Vertical);
    EXPECT_EQ(spin.nImageCategories(), 1);
    EXPECT_TRUE(spin.actionAccordingToMemAPI());
    EXPECT_TRUE(spin.clickTimer().isSingleShot());
    EXPECT_FALSE(spin.repeatTimer().isSingleShot());
    // setProperty returns true only for a property declared in the meta-object. A misspelt name
    // would become a dynamic property and return false.
    EXPECT_TRUE(spin.setProperty("nImageCategories", 4));
    EXPECT_EQ(spin.nImageCategories(), 4);
    const QMetaObject* meta = spin.metaObject();
    // Signatures are compared as normalized text, so typedefs such as Q_UINT8 must be spelled as
    // in the declaration. A slot or signal that is not found gives -1.
    for (const char* signature : {"process(const Q_UINT8*,int,Q_UINT32)", "setCurrentImage(int)",
                                  "valueChange(int)", "clickOperation()", "repeatOperation()"})
        EXPECT_GE(meta->indexOfSlot(signature), 0) << signature;
    // A `const QString&` argument is normalized to plain QString, which is why the text signal is
    // listed that way.
    for (const char* signature : {"clicked()", "valueChanged(QString)", "editEnd()"})
        EXPECT_GE(meta->indexOfSignal(signature), 0) << signature;
}

TEST(SpinButtonTest, KeysStepWithinTheRangeOrLoop) {
    struct Case {
        const char* name;
        bool loop;
        int start;
        int key;
        bool autoRepeat;
        bool inverted;
        int expected;
        // The expected shownOperation: 0 is the normal look, 1 and 2 a single step up or down, 3
        // and 4 a page up or down. It follows the direction in which the value moves, not the key:
        // an inverted Up from 5 gives 4 and shows 2.
        int shown;
    };
    // Wrapping keeps the overshoot: 120 + 10 is 130, and with 128 values in the range that becomes
    // 2. Without loop, or when the key event is an auto-repeat, the same step is clamped to 127. A
    // step that cannot move the value shows 0, while a clamped page that still moves it shows its
    // page operation.
    const Case cases[] = {
        {"down at 0 with loop wraps", true, 0, Qt::Key_Down, false, false, 127, 2},
        {"held down at 0 stops", true, 0, Qt::Key_Down, true, false, 0, 0},
        {"held down above 0 steps", true, 2, Qt::Key_Down, true, false, 1, 2},
        {"down at 0 without loop", false, 0, Qt::Key_Down, false, false, 0, 0},
        {"up at the top without loop", false, 127, Qt::Key_Up, false, false, 127, 0},
        {"up at the top with loop", true, 127, Qt::Key_Up, false, false, 0, 1},
        {"right increments", false, 5, Qt::Key_Right, false, false, 6, 1},
        {"left decrements", false, 5, Qt::Key_Left, false, false, 4, 2},
        {"page up wraps with loop", true, 120, Qt::Key_PageUp, false, false, 2, 3},
        {"page up stops at the top without loop", false, 120, Qt::Key_PageUp, false, false, 127, 3},
        {"held page up stops at the top", true, 120, Qt::Key_PageUp, true, false, 127, 3},
        {"page down", false, 5, Qt::Key_PageDown, false, false, 0, 4},
        {"inverted up decrements", false, 5, Qt::Key_Up, false, true, 4, 2},
        {"inverted page down increments", false, 5, Qt::Key_PageDown, false, true, 15, 3},
    };
    for (const Case& c : cases) {
        CSpinButton_tollan spin;
        // The range comes first so that starts such as 120 and 127 already lie inside it when they
        // are set.
        spin.setRange(0, 127);
        spin.setPageStep(10);
        spin.setLoop(c.loop);
        spin.setInvertedControls(c.inverted);
        spin.setValue(c.start);
        spinKey(spin, c.key, c.autoRepeat);
        EXPECT_EQ(spin.value(), c.expected) << c.name;
        EXPECT_EQ(spin.shownOperation(), c.shown) << c.name;
        // The click timer runs exactly when a pressed look is shown, because its timeout is what
        // ends that look.
        EXPECT_EQ(spin.clickTimer().isActive(), c.shown != 0) << c.name;
    }
    // A held key runs down to the minimum and stays there, even with loop.
    CSpinButton_tollan spin;
    spin.setRange(0, 127);
    spin.setLoop(true);
    spin.setValue(3);
    // Three presses bring 3 down to 0 and the other three must change nothing. If repeats could
    // wrap, the fourth would jump to 127.
    for (int i = 0; i < 6; ++i)
        spinKey(spin, Qt::Key_Down, true);
    EXPECT_EQ(spin.value(), 0);
}

// Plays a whole press, hold and release without waiting: the timers are only checked for state and
// interval, and their slots are called by hand. The size is set first because the halves depend on
// it.
TEST(SpinButtonTest, HoldingTheUpperHalfRepeatsThenStops) {
    CSpinButton_tollan spin;
    spin.resize(16, 16);
    spin.setRange(0, 3);
    int clicks = 0;
    QObject::connect(&spin, &CSpinButton_tollan::clicked, [&] { ++clicks; });
    // 0 ms: the press steps at once.
    spinMouse(spin, QEvent::MouseButtonPress, kUpper, Qt::LeftButton);
    EXPECT_EQ(spin.value(), 1);
    EXPECT_EQ(spin.currentOperation(), 1);
    EXPECT_EQ(spin.shownOperation(), 1);
    EXPECT_TRUE(spin.repeatTimer().isActive());
    EXPECT_EQ(spin.repeatTimer().interval(), 300);
    EXPECT_TRUE(spin.clickTimer().isActive());
    EXPECT_EQ(clicks, 1);
    // 300 ms and 400 ms.
    invoke(spin, "repeatOperation");
    EXPECT_EQ(spin.value(), 2);
    // The first tick shortens the interval from the initial delay of 300 ms to the repeat rate of
    // 100 ms.
    EXPECT_EQ(spin.repeatTimer().interval(), 100);
    invoke(spin, "repeatOperation");
    EXPECT_EQ(spin.value(), 3);
    EXPECT_EQ(spin.shownOperation(), 1);
    // 500 ms: at the top no step, and the picture is normal again.
    invoke(spin, "repeatOperation");
    EXPECT_EQ(spin.value(), 3);
    EXPECT_EQ(spin.shownOperation(), 0);
    // Reaching the end does not stop the repeat timer, so a held button goes on stepping as soon
    // as the value has room again.
    EXPECT_TRUE(spin.repeatTimer().isActive());
    // While held the click timer keeps the pressed look.
    spin.setValue(1);
    invoke(spin, "repeatOperation");
    invoke(spin, "clickOperation");
    EXPECT_EQ(spin.shownOperation(), 1);
    // Release: the next repeat tick stops the timer; the click timer it
    // restarts ends the pressed look.
    spinMouse(spin, QEvent::MouseButtonRelease, kUpper, Qt::NoButton);
    // The release only clears the held operation. The repeat timer is still running and finds out
    // on its next tick, which must stop it without a further step, so the value stays 2.
    EXPECT_EQ(spin.currentOperation(), 0);
    invoke(spin, "repeatOperation");
    EXPECT_FALSE(spin.repeatTimer().isActive());
    EXPECT_TRUE(spin.clickTimer().isActive());
    EXPECT_EQ(spin.value(), 2);
    invoke(spin, "clickOperation");
    EXPECT_EQ(spin.shownOperation(), 0);
}

// Dragging into the other half changes the held operation and the look at once, but the value
// waits for the next repeat tick: 5, press 6, drag 6, tick 5.
TEST(SpinButtonTest, CrossingTheHalvesReversesWithoutAStep) {
    CSpinButton_tollan spin;
    spin.resize(16, 16);
    spin.setRange(0, 10);
    spin.setValue(5);
    spinMouse(spin, QEvent::MouseButtonPress, kUpper, Qt::LeftButton);
    EXPECT_EQ(spin.value(), 6);
    spinMouse(spin, QEvent::MouseMove, kLower, Qt::LeftButton);
    EXPECT_EQ(spin.value(), 6);
    EXPECT_EQ(spin.currentOperation(), 2);
    EXPECT_EQ(spin.shownOperation(), 2);
    invoke(spin, "repeatOperation");
    EXPECT_EQ(spin.value(), 5);
    // Without a held operation a move does nothing.
    spinMouse(spin, QEvent::MouseButtonRelease, kLower, Qt::NoButton);
    spinMouse(spin, QEvent::MouseMove, kUpper, Qt::NoButton);
    EXPECT_EQ(spin.currentOperation(), 0);
}

TEST(SpinButtonTest, PressAtAnEndStillClicksAndHorizontalHalves) {
    CSpinButton_tollan spin;
    spin.resize(16, 16);
    spin.setRange(0, 3);
    spin.setValue(3);
    spin.setAutoRepeat(false);
    int clicks = 0;
    QObject::connect(&spin, &CSpinButton_tollan::clicked, [&] { ++clicks; });
    spinMouse(spin, QEvent::MouseButtonPress, kUpper, Qt::LeftButton);
    EXPECT_EQ(spin.value(), 3);
    EXPECT_EQ(spin.shownOperation(), 0);
    // clicked reports the press itself, not a change of value, so it is emitted even at the
    // maximum, where no look is shown and no timer starts.
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(spin.repeatTimer().isActive());
    EXPECT_FALSE(spin.clickTimer().isActive());
    // Without auto-repeat the click timer ends the held operation too.
    spinMouse(spin, QEvent::MouseButtonPress, kLower, Qt::LeftButton);
    EXPECT_EQ(spin.value(), 2);
    // No release has been sent here. With auto-repeat on, the same call would leave the held
    // operation and its look alone.
    invoke(spin, "clickOperation");
    EXPECT_EQ(spin.currentOperation(), 0);
    EXPECT_EQ(spin.shownOperation(), 0);

    // Horizontal: the right half (x - 3 > 8) increments.
    CSpinButton_tollan across;
    across.resize(16, 16);
    across.setOrientation(Qt::Horizontal);
    across.setRange(0, 10);
    across.setValue(5);
    spinMouse(across, QEvent::MouseButtonPress, QPoint(14, 8), Qt::LeftButton);
    EXPECT_EQ(across.value(), 6);
    spinMouse(across, QEvent::MouseButtonRelease, QPoint(14, 8), Qt::NoButton);
    // The boundary belongs to the decrementing half: 11 - 3 is 8, which is not greater than 8, so
    // the value goes from 6 back to 5. At x 14 the result is 11 and it increments.
    spinMouse(across, QEvent::MouseButtonPress, QPoint(11, 8), Qt::LeftButton);
    EXPECT_EQ(across.value(), 5);
}

// Only the sign of the delta counts, never its size. Zero decrements with and without inversion,
// so inverting is not a plain swap of the two outcomes: an increment needs a delta above zero
// normally and below zero when inverted.
TEST(SpinButtonTest, WheelStepsOncePerEventAndTestsTheShiftedPosition) {
    struct Case {
        const char* name;
        QPoint at;
        int delta;
        bool inverted;
        int expected;
    };
    // The position cases show how far the hit test is shifted. Column 0 falls outside and column
    // 16 inside, so x moves by at least 1. Row 2 falls outside and row 18 inside, so y moves by at
    // least 3: 2 - 3 is -1, and 18 - 3 is 15, the last row.
    const Case cases[] = {
        {"up", QPoint(8, 8), 120, false, 6},
        {"half a notch still steps", QPoint(8, 8), 60, false, 6},
        {"three notches step once", QPoint(8, 8), 360, false, 6},
        {"down", QPoint(8, 8), -120, false, 4},
        {"zero decrements", QPoint(8, 8), 0, false, 4},
        {"inverted up", QPoint(8, 8), 120, true, 4},
        {"inverted zero decrements", QPoint(8, 8), 0, true, 4},
        {"leftmost column ignored", QPoint(0, 8), 120, false, 5},
        {"top rows ignored", QPoint(8, 2), 120, false, 5},
        {"one right of the widget taken", QPoint(16, 8), 120, false, 6},
        {"three below the widget taken", QPoint(8, 18), 120, false, 6},
    };
    for (const Case& c : cases) {
        CSpinButton_tollan spin;
        spin.resize(16, 16);
        spin.setRange(0, 10);
        spin.setValue(5);
        spin.setInvertedControls(c.inverted);
        spinWheel(spin, c.at, c.delta);
        EXPECT_EQ(spin.value(), c.expected) << c.name;
    }
    CSpinButton_tollan top;
    top.resize(16, 16);
    top.setRange(0, 10);
    top.setValue(10);
    spinWheel(top, QPoint(8, 8), 120);
    EXPECT_EQ(top.value(), 10);
    EXPECT_EQ(top.shownOperation(), 0);
    // A wheel step may wrap, like a fresh key press and unlike a held key. The wrap from 10 to 0
    // still shows as a step up.
    top.setLoop(true);
    spinWheel(top, QPoint(8, 8), 120);
    EXPECT_EQ(top.value(), 0);
    EXPECT_EQ(top.shownOperation(), 1);
}

// Of the five releases only Escape, Return and Enter end the edit, hence 3. A and Up must stay
// silent.
TEST(SpinButtonTest, EditEndOnEscapeReturnAndEnterRelease) {
    CSpinButton_tollan spin;
    int ends = 0;
    QObject::connect(&spin, &CSpinButton_tollan::editEnd, [&] { ++ends; });
    for (int code : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_A, Qt::Key_Up})
        spinKey(spin, code, false, QEvent::KeyRelease);
    EXPECT_EQ(ends, 3);
}

// In the sheet the column is the current image and the row is the look: 0 normal, 1 upper half
// pressed, 2 lower half pressed. Page operations share the rows of the single steps, so Page Down
// draws row 2.
TEST(SpinButtonTest, TilesOfTheCombinedImage) {
    CSpinButton_tollan spin;
    spin.resize(24, 16);
    spin.setRange(0, 10);
    spin.setValue(5);
    spin.setProperty("nImageCategories", 2);
    spin.setCombinedImage(spriteSheet(2, 3, QSize(24, 16)));
    spin.setCurrentImage(1);
    // Tile 24 x 16 at (24, 16 x row).
    EXPECT_EQ(renderWidget(spin).pixelColor(12, 8), cellColor(1, 0));
    // The bottom right pixel shows that the tile covers the widget to its last column and row.
    EXPECT_EQ(renderWidget(spin).pixelColor(23, 15), cellColor(1, 0));
    spinKey(spin, Qt::Key_Up);
    EXPECT_EQ(renderWidget(spin).pixelColor(12, 8), cellColor(1, 1));
    invoke(spin, "clickOperation");
    EXPECT_EQ(renderWidget(spin).pixelColor(12, 8), cellColor(1, 0));
    spinKey(spin, Qt::Key_PageDown);
    EXPECT_EQ(renderWidget(spin).pixelColor(12, 8), cellColor(1, 2));
    // Inverted, a decrement shows the upper half pressed.
    spin.setInvertedControls(true);
    // A step that cannot move the value shows no pressed tile, so the value is put back to 5,
    // where the inverted Up has room to decrement.
    spin.setValue(5);
    spinKey(spin, Qt::Key_Up);
    EXPECT_EQ(spin.shownOperation(), 2);
    EXPECT_EQ(renderWidget(spin).pixelColor(12, 8), cellColor(1, 1));
    // A column outside the image draws nothing.
    spin.setCurrentImage(2);
    EXPECT_EQ(renderWidget(spin).pixelColor(12, 8), QColor(255, 0, 255));
}

// A button on a parent page, bound to a memory model that holds 50. Tests set up the memory and
// the button's address first and then call bind(), since binding is what reads them. The server is
// declared first and is therefore destroyed last.
class BoundSpinButtonTest : public ::testing::Test {
protected:
    BoundSpinButtonTest() {
        memory.nameAddress(QStringLiteral("Voice/Octave"), kSpinBlock, kSpinParameter);
        memory.setStored(kSpinBlock, kSpinParameter, kSpinChannel, 50);
        spin = new CSpinButton_tollan(&page);
        spin->setGeometry(0, 0, 16, 16);
        spin->setNamedAddress(QStringLiteral("01Voice/Octave"));
    }
    ~BoundSpinButtonTest() override {
        // Deleting the child takes it off the page's list, so the page will not delete it again.
        // Doing it here, before the members are destroyed, keeps memory and server alive while the
        // button goes and while the events it leaves behind are drained.
        delete spin;
        drainEvents();
    }
    // The server is assigned to the page, and the button gets it as its child. ensurePolished does
    // the polishing that would otherwise wait until the widget is first shown.
    void bind() {
        spin->ensurePolished();
        memory.MAPI_assignServer(&page, 0);
    }
    // The model's side of the value, to be compared with what the button itself reports.
    int stored() const { return memory.stored(kSpinBlock, kSpinParameter, kSpinChannel); }

    ServerUse server;
    StepMemAPI memory;
    QWidget page;
    CSpinButton_tollan* spin = nullptr;
};

TEST_F(BoundSpinButtonTest, FollowsTheModelAndWritesSteps) {
    // Set before bind(), because the button takes its maximum from the memory when it connects.
    memory.maximum = 60;
    QStringList texts;
    QObject::connect(spin, qOverload<const QString&>(&CSpinButton_tollan::valueChanged), [&](const QString& v) { texts.append(v); });
    spin->setTableId(4);
    bind();
    EXPECT_TRUE(spin->connected);
    EXPECT_EQ(spin->maximum(), 60);
    EXPECT_EQ(spin->value(), 50);
    ASSERT_EQ(texts.count(), 1);
    EXPECT_EQ(texts.last(), QStringLiteral("50 dB"));
    EXPECT_EQ(memory.textTable, 4);
    EXPECT_EQ(memory.textPart, kSpinChannel);
    ASSERT_TRUE(memory.change(kSpinBlock, kSpinParameter, kSpinChannel, 55));
    EXPECT_EQ(spin->value(), 55);
    // An equal value still tells its text again.
    ASSERT_TRUE(memory.change(kSpinBlock, kSpinParameter, kSpinChannel, 55));
    // One text from binding, one for the change to 55 and one for the repeated 55.
    EXPECT_EQ(texts.count(), 3);
    // Values that come from the model must not be written back to it, or every change would echo.
    EXPECT_TRUE(memory.writes.empty());

    spinKey(*spin, Qt::Key_Up);
    EXPECT_EQ(stored(), 56);
    ASSERT_EQ(memory.writes.size(), 1u);
    // A value the model holds already is not written again.
    memory.setStored(kSpinBlock, kSpinParameter, kSpinChannel, 55);
    spin->setValue(55);
    EXPECT_EQ(memory.writes.size(), 1u);
}

// Modes 2 and 3 invert the controls, but only while the button follows the memory's mode; the last
// case has mode 2 with following off and stays normal. Each case makes one click and one key step
// in the same direction, so the value runs 50, 48, 46, 48, 50, 48.
TEST_F(BoundSpinButtonTest, IncDecModeInvertsHalvesAndKeys) {
    struct Case {
        int mode;
        bool follow;
        bool inverted;
    };
    const Case cases[] = {{0, true, false}, {1, true, false}, {2, true, true},
                          {3, true, true},  {2, false, false}};
    bind();
    for (const Case& c : cases) {
        memory.incDec = c.mode;
        spin->setActionAccordingToMemAPI(c.follow);
        EXPECT_EQ(spin->invertedControlsMemAPI(), c.inverted) << c.mode << c.follow;
        const int before = spin->value();
        spinMouse(*spin, QEvent::MouseButtonPress, kLower, Qt::LeftButton);
        // Ends the hold, so that the next case starts with no operation held.
        spinMouse(*spin, QEvent::MouseButtonRelease, kLower, Qt::NoButton);
        EXPECT_EQ(spin->value(), before + (c.inverted ? 1 : -1)) << c.mode << c.follow;
        spinKey(*spin, Qt::Key_Down);
        EXPECT_EQ(spin->value(), before + (c.inverted ? 2 : -2)) << c.mode << c.follow;
        EXPECT_EQ(stored(), spin->value());
    }
}

TEST_F(BoundSpinButtonTest, ResetAlternativeResetCopyAndPaste) {
    memory.defaultValue = 12;
    bind();
    spin->reset2defaults(0);
    EXPECT_EQ(stored(), 12);
    memory.setStored(kSpinBlock, kSpinParameter, kSpinChannel, 30);
    // setStored is silent, so process is called by hand to make the button take over the 30 before
    // the next reset.
    spin->process(nullptr, 0, 0);
    spin->reset2AltDefaults(0);
    EXPECT_EQ(stored(), 12);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        spin->copyParameters(out, 0);
    }
    {
        QDataStream in(bytes);
        TParamInfoReader record(&in);
        EXPECT_EQ(record.block, kSpinBlock);
        EXPECT_EQ(record.parameter, kSpinParameter);
        EXPECT_EQ(record.value, 12);
        // Nothing may follow the record: one button copies exactly one block, parameter and value.
        EXPECT_TRUE(in.atEnd());
    }
    memory.setStored(kSpinBlock, kSpinParameter, kSpinChannel, 40);
    spin->process(nullptr, 0, 0);
    // With `identical` at 0 the paste must leave the stored 40 alone; with 1 the same bytes bring
    // back 12.
    memory.identical = 0;
    {
        QDataStream paste(bytes);
        spin->pasteParameters(paste, 0);
    }
    EXPECT_EQ(stored(), 40);
    memory.identical = 1;
    {
        // A new stream is needed because reading the first one moved its position past the record.
        QDataStream paste(bytes);
        spin->pasteParameters(paste, 0);
    }
    EXPECT_EQ(stored(), 12);
}

// An address the memory does not know leaves the button unconnected but usable: it steps from 0 to
// 1 within its own range and writes nothing.
TEST_F(BoundSpinButtonTest, UnboundStepsStayLocal) {
    spin->setNamedAddress(QStringLiteral("01Voice/Unknown"));
    bind();
    EXPECT_FALSE(spin->connected);
    spin->setRange(0, 127);
    spinKey(*spin, Qt::Key_Up);
    EXPECT_EQ(spin->value(), 1);
    EXPECT_TRUE(memory.writes.empty());
    // Counted after binding, which may read on its own account. The comparison then covers process
    // alone, which must not touch the memory for an unconnected button.
    const int reads = memory.reads.load();
    spin->process(nullptr, 0, 0);
    EXPECT_EQ(memory.reads.load(), reads);
}

} // namespace
