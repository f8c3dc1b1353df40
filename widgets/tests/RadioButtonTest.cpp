// The radio button: a group of buttons on one parameter, clicks written
// back, the press trigger, cancelled clicks, the pictures of the combined
// image and the draw rectangle.
#include "KnobMemAPI.h"
#include "TestImages.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/RadioButton.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include <array>

namespace {

using tollan_test::cellColor;
using tollan_test::drainEvents;
using tollan_test::press;
using tollan_test::processEventsUntil;
using tollan_test::release;
using tollan_test::renderWidget;
using tollan_test::sendMouse;
using tollan_test::ServerUse;
using tollan_test::spriteSheet;
using tollan_test::ValueMemAPI;

// Tests a group of radio buttons that show and set one shared parameter, driven by synthetic
// mouse, key and focus events and checked by rendered pixels and recorded writes. The fixture
// places three buttons with on values 0, 1 and 2 on one page and gives them the same named
// address, whose stored value starts at 1. Until a test calls bind() the buttons have no server,
// so a test sets its pictures, trigger or rectangle first and binds afterwards. From then on a
// model change reaches the buttons through the memory object, and a click travels back as an entry
// in its list of writes.
constexpr short kRadioBlock = 3;
constexpr short kRadioParameter = 7;
constexpr short kRadioChannel = 1;
const QSize kRadioCell(20, 10);
// Inside the widget after the position correction of (-1, -3).
const QPoint kInside(10, 6);

// Press and release fall on the same point, so the release counts as a click unless that point
// lies outside the draw rectangle. The default point (10, 6) becomes (9, 3) after the position
// correction, inside the 20 x 10 cell.
void radioClick(QWidget& widget, const QPoint& at = kInside) {
    press(widget, at);
    release(widget, at);
}

// The grey expected for a disabled button: a weighted sum in integer arithmetic with a floor of
// 50. Pure red gives 56 * 255 / 100 = 142; pure blue gives 28 and is raised to 50.
QColor radioGreyOf(const QColor& colour) {
    const int grey = std::max(50, (56 * colour.red() + 33 * colour.green() + 11 * colour.blue()) / 100);
    return QColor(grey, grey, grey);
}

class RadioButtonTest : public ::testing::Test {
protected:
    // The address is named and its value stored before any button is bound, so the first value a
    // button sees is 1. The "01" in front of the button's address selects channel 1, matching
    // kRadioChannel.
    RadioButtonTest() {
        memory.nameAddress(QStringLiteral("Voice/Mode"), kRadioBlock, kRadioParameter);
        memory.setStored(kRadioBlock, kRadioParameter, kRadioChannel, 1);
        for (int i = 0; i < 3; ++i) {
            auto* button = new CRadioButton_tollan(&page, "mode");
            button->resize(kRadioCell);
            button->setOnValue(i);
            button->setNamedAddress(QStringLiteral("01Voice/Mode"));
            buttons[i] = button;
        }
    }
    // Goes by the page's children rather than the array, because a test may have deleted a button
    // and left a null entry. The buttons go while memory and server still exist, since members are
    // destroyed only after this body has run.
    ~RadioButtonTest() override {
        for (CRadioButton_tollan* button : page.findChildren<CRadioButton_tollan*>())
            delete button;
        drainEvents();
    }

    // The page is not shown here, so polishing is asked for explicitly; it also fixes a draw
    // rectangle that is still null. Assigning the server to the page then connects the buttons
    // below it.
    void bind() {
        for (CRadioButton_tollan* button : buttons)
            button->ensurePolished();
        memory.MAPI_assignServer(&page, 0);
    }
    // Reads all three entries without a null check, so it must not be used once a test has deleted
    // a button.
    std::array<bool, 3> checked() const {
        return {buttons[0]->isChecked(), buttons[1]->isChecked(), buttons[2]->isChecked()};
    }

    ServerUse server;
    ValueMemAPI memory;
    QWidget page;
    // Indexed by on value: buttons[2] writes 2. The page owns the widgets; the array only points
    // at them.
    std::array<CRadioButton_tollan*, 3> buttons{};
};

TEST_F(RadioButtonTest, ConstructionDefaults) {
    CRadioButton_tollan* button = buttons[0];
    EXPECT_STREQ(button->metaObject()->className(), "CRadioButton");
    EXPECT_EQ(button->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(button->numDefaultKind(), 0);
    EXPECT_EQ(button->clickDelay(), 100);
    EXPECT_EQ(button->onTrigger(), CRadioButton_tollan::buttonRelease);
    EXPECT_EQ(button->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    // setProperty returns true only for a declared property; a misspelt name would create a
    // dynamic one and return false.
    EXPECT_TRUE(button->setProperty("onTrigger", QVariant::fromValue(CRadioButton_tollan::buttonPush)));
    EXPECT_EQ(button->onTrigger(), CRadioButton_tollan::buttonPush);
    EXPECT_TRUE(button->setProperty("radioDrawWidgetRect", QRect(1, 2, 3, 4)));
    EXPECT_EQ(button->radioDrawWidgetRect(), QRect(1, 2, 3, 4));
}

// The stored 1 checks the middle button at binding, then 2, 7 and 0 arrive as model changes. The
// empty list of writes at the end shows that following the model does not echo the value back,
// which could otherwise loop between buttons on the same parameter.
TEST_F(RadioButtonTest, ModelValueChecksTheMatchingButtonWithoutWriting) {
    bind();
    EXPECT_EQ(checked(), (std::array<bool, 3>{false, true, false}));
    ASSERT_TRUE(memory.change(kRadioBlock, kRadioParameter, kRadioChannel, 2));
    EXPECT_EQ(checked(), (std::array<bool, 3>{false, false, true}));
    // A value that matches no button leaves them all unchecked.
    ASSERT_TRUE(memory.change(kRadioBlock, kRadioParameter, kRadioChannel, 7));
    EXPECT_EQ(checked(), (std::array<bool, 3>{false, false, false}));
    ASSERT_TRUE(memory.change(kRadioBlock, kRadioParameter, kRadioChannel, 0));
    EXPECT_EQ(checked(), (std::array<bool, 3>{true, false, false}));
    EXPECT_TRUE(memory.writes.empty());
}

TEST_F(RadioButtonTest, ClickWritesTheOnValueAndUnchecksTheOthers) {
    bind();
    int emitted = -1;
    QObject::connect(buttons[2], &CRadioButton_tollan::valueChanged, [&](int value) { emitted = value; });
    radioClick(*buttons[2]);
    EXPECT_EQ(checked(), (std::array<bool, 3>{false, false, true}));
    ASSERT_EQ(memory.writes.size(), 1u);
    EXPECT_EQ(memory.writes[0].value, 2);
    EXPECT_EQ(memory.writes[0].channel, kRadioChannel);
    EXPECT_EQ(emitted, 2);
    // Without a picture for the held state no click delay runs.
    EXPECT_FALSE(buttons[2]->isPressed());
    EXPECT_FALSE(buttons[2]->clickDelayRunning());
    // A click on the checked button changes nothing.
    radioClick(*buttons[2]);
    EXPECT_EQ(memory.writes.size(), 1u);
}

// The tracking picture gives the button a held state to show, so the missing click delay is due to
// the push trigger and not to a missing picture.
TEST_F(RadioButtonTest, PushTriggerWritesOnThePressWithoutClickDelay) {
    buttons[0]->setOnTrigger(CRadioButton_tollan::buttonPush);
    buttons[0]->setTrackingState(tollan_test::solidPixmap(20, 10, Qt::red));
    bind();
    press(*buttons[0], kInside);
    EXPECT_TRUE(buttons[0]->isChecked());
    ASSERT_EQ(memory.writes.size(), 1u);
    EXPECT_EQ(memory.writes[0].value, 0);
    release(*buttons[0], kInside);
    EXPECT_FALSE(buttons[0]->isPressed());
    EXPECT_FALSE(buttons[0]->clickDelayRunning());
    EXPECT_EQ(memory.writes.size(), 1u);
    // Not left unclickable: the next press is taken.
    memory.change(kRadioBlock, kRadioParameter, kRadioChannel, 1);
    // The model change to 1 has unchecked button 0, so this press is a real change and adds a
    // second write; pressing a button that is still checked would not prove that it accepts input.
    press(*buttons[0], kInside);
    EXPECT_TRUE(buttons[0]->isPressed());
    EXPECT_EQ(memory.writes.size(), 2u);
}

// The release at (30, 15) is inside the 40 x 20 widget but outside the 20 x 10 draw rectangle, so
// it is the draw rectangle and not the widget's size that decides whether the click counts.
TEST_F(RadioButtonTest, ReleaseOutsideTheDrawRectangleCancelsTheClick) {
    CRadioButton_tollan* button = buttons[0];
    button->resize(40, 20);
    button->setRadioDrawWidgetRect(QRect(0, 0, 20, 10));
    bind();
    press(*button, QPoint(5, 5));
    EXPECT_TRUE(button->isPressed());
    release(*button, QPoint(30, 15));
    EXPECT_FALSE(button->isPressed());
    EXPECT_FALSE(button->isDown());
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(memory.writes.empty());
}

// Qt's buttons normally take Space as a click. Here both the press and the release must be left
// unaccepted, which lets the key travel on to the parent widget.
TEST_F(RadioButtonTest, SpaceDoesNotToggle) {
    bind();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(buttons[0], &key);
        EXPECT_FALSE(key.isAccepted());
    }
    EXPECT_FALSE(buttons[0]->isChecked());
    EXPECT_TRUE(memory.writes.empty());
}

// With three rows, row 0 is checked, row 1 unchecked and row 2 held. After the release the button
// is already checked but still counts as pressed, so row 2 stays visible until the delay,
// shortened here to 20 ms, runs out.
TEST_F(RadioButtonTest, ThreeRowImageShowsTheHeldRowForTheClickDelay) {
    CRadioButton_tollan* button = buttons[0];
    button->setnSubImages(3);
    button->setCombinedImage(spriteSheet(1, 3, kRadioCell));
    button->setClickDelay(20);
    bind();
    EXPECT_EQ(renderWidget(*button).pixelColor(10, 5), cellColor(0, 1)); // unchecked
    radioClick(*button);
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(renderWidget(*button).pixelColor(10, 5), cellColor(0, 2)); // held
    EXPECT_TRUE(processEventsUntil([&] { return !button->isPressed(); }));
    EXPECT_FALSE(button->clickDelayRunning());
    EXPECT_EQ(renderWidget(*button).pixelColor(10, 5), cellColor(0, 0)); // checked
}

// With two rows the order is the reverse of the three-row image: row 0 is unchecked and row 1
// checked. While the button is held, row 1 previews the result as long as the pointer is inside.
TEST_F(RadioButtonTest, TwoRowImageOrderAndThePointerWhileHeld) {
    CRadioButton_tollan* button = buttons[0];
    button->setnSubImages(2);
    button->setCombinedImage(spriteSheet(1, 2, kRadioCell));
    bind();
    EXPECT_EQ(renderWidget(*button).pixelColor(10, 5), cellColor(0, 0));
    press(*button, kInside);
    EXPECT_EQ(renderWidget(*button).pixelColor(10, 5), cellColor(0, 1)); // pointer inside
    sendMouse(*button, QEvent::MouseMove, QPoint(30, 30), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(renderWidget(*button).pixelColor(10, 5), cellColor(0, 0)); // pointer outside
    // The last move was outside, but the position of the release decides, so coming back inside
    // still completes the click.
    release(*button, kInside);
    EXPECT_TRUE(button->isChecked());
    EXPECT_FALSE(button->isPressed()); // two rows: no held row to keep
    EXPECT_EQ(renderWidget(*button).pixelColor(10, 5), cellColor(0, 1));
}

TEST_F(RadioButtonTest, PlacementAndDisabledGrey) {
    struct Case {
        Qt::Alignment alignment;
        QPoint inside;
        QPoint outside;
    };
    // A 20 x 10 cell in a 40 x 30 widget covers x 20 to 39 and y 20 to 29 at the bottom right, x
    // 10 to 29 and y 10 to 19 when centred, and x 0 to 19 and y 0 to 9 at the top left. Each pair
    // of points has one inside that area and one outside.
    const Case cases[] = {
        {Qt::AlignRight | Qt::AlignBottom, {25, 25}, {5, 5}},
        {Qt::AlignCenter, {15, 15}, {5, 5}},
        {Qt::AlignLeft | Qt::AlignTop, {5, 5}, {25, 25}},
    };
    for (const Case& c : cases) {
        CRadioButton_tollan button;
        button.resize(40, 30);
        button.setnSubImages(2);
        button.setCombinedImage(spriteSheet(1, 2, kRadioCell));
        button.setAlignment(c.alignment);
        button.ensurePolished();
        const QImage image = renderWidget(button);
        EXPECT_EQ(image.pixelColor(c.inside), cellColor(0, 0)) << int(c.alignment);
        // Magenta is the background of the rendered image, so finding it here shows that the
        // button painted nothing outside its cell.
        EXPECT_EQ(image.pixelColor(c.outside), QColor(255, 0, 255)) << int(c.alignment);
        button.setEnabled(false);
        EXPECT_EQ(renderWidget(button).pixelColor(c.inside), radioGreyOf(cellColor(0, 0)));
    }
}

TEST_F(RadioButtonTest, SeparatePixmapsAndPostDrawHook) {
    // Static so that the hook's lambda can count without capturing anything; set back to zero
    // below because a static keeps its count if the test runs again in the same process.
    static int hookCalls = 0;
    hookCalls = 0;
    CRadioButton_tollan* button = buttons[0];
    button->setOffState(tollan_test::solidPixmap(20, 10, Qt::red));
    button->setOnState(tollan_test::solidPixmap(20, 10, Qt::green));
    button->setTrackingState(tollan_test::solidPixmap(20, 10, Qt::blue));
    button->setPostDrawHook([](QPainter*) { ++hookCalls; });
    EXPECT_EQ(button->size(), QSize(20, 10));
    bind();
    EXPECT_EQ(renderWidget(*button).pixelColor(10, 5), QColor(Qt::red));
    press(*button, kInside);
    EXPECT_EQ(renderWidget(*button).pixelColor(10, 5), QColor(Qt::blue));
    release(*button, kInside);
    // Ends the held state directly instead of waiting for the click delay; until then the blue
    // tracking picture would still be drawn.
    QMetaObject::invokeMethod(button, "clickDelayDone", Qt::DirectConnection);
    EXPECT_EQ(renderWidget(*button).pixelColor(10, 5), QColor(Qt::green));
    EXPECT_GT(hookCalls, 0);
}

// The rectangle is taken once, at polish, and does not follow the later resize to 40 x 20. A press
// at (30, 15) is therefore inside the widget but ignored.
TEST_F(RadioButtonTest, NullDrawRectangleTakesTheWidgetRectangleAtPolish) {
    CRadioButton_tollan* button = buttons[0];
    bind();
    EXPECT_EQ(button->radioDrawWidgetRect(), QRect(QPoint(0, 0), kRadioCell));
    button->resize(40, 20);
    press(*button, QPoint(30, 15));
    EXPECT_FALSE(button->isPressed());
    release(*button, QPoint(30, 15));
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(memory.writes.empty());
}

TEST_F(RadioButtonTest, ResetCopyAndPaste) {
    memory.defaultValue = 2;
    bind();
    // Each button is reset in turn, yet all act on the one parameter, so the group must end on the
    // default 2 whichever button comes last.
    for (CRadioButton_tollan* button : buttons)
        button->reset2defaults(0);
    EXPECT_EQ(checked(), (std::array<bool, 3>{false, false, true}));
    EXPECT_EQ(memory.stored(kRadioBlock, kRadioParameter, kRadioChannel), 2);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Button 0 is unchecked and has on value 0, but the record carries the parameter's current
        // value, 2.
        buttons[0]->copyParameters(out, 0);
    }
    {
        QDataStream in(bytes);
        TParamInfoReader record(&in);
        EXPECT_EQ(record.block, kRadioBlock);
        EXPECT_EQ(record.parameter, kRadioParameter);
        EXPECT_EQ(record.channel, kRadioChannel);
        EXPECT_EQ(record.value, 2);
    }

    QByteArray one;
    {
        QDataStream out(&one, QIODevice::WriteOnly);
        TParamInfoWriter(*buttons[1], 1, &out, -1);
    }
    {
        QDataStream in(one);
        buttons[1]->pasteParameters(in, 0);
    }
    EXPECT_TRUE(buttons[1]->isChecked());
    EXPECT_EQ(memory.stored(kRadioBlock, kRadioParameter, kRadioChannel), 1);
    // A cut-short record keeps the current value.
    {
        // Three bytes are too few for a whole record. Had button 0 used whatever it could read,
        // the stored 1 from the paste before would have changed.
        QDataStream in(one.left(3));
        buttons[0]->pasteParameters(in, 0);
    }
    EXPECT_EQ(memory.stored(kRadioBlock, kRadioParameter, kRadioChannel), 1);
}

TEST_F(RadioButtonTest, FocusFromTheKeyboardRechecksTheButtonOfTheValue) {
    bind();
    // Qt refuses to uncheck the checked button of an auto-exclusive group, so exclusivity is
    // lifted for a moment. This leaves the button out of step with the stored value 1; focus by
    // mouse leaves it so, focus by Tab puts it right.
    buttons[1]->setAutoExclusive(false);
    buttons[1]->setChecked(false);
    buttons[1]->setAutoExclusive(true);
    QFocusEvent mouseFocus(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(buttons[1], &mouseFocus);
    EXPECT_FALSE(buttons[1]->isChecked());
    QFocusEvent tabFocus(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(buttons[1], &tabFocus);
    EXPECT_TRUE(buttons[1]->isChecked());
}

// Without bind() there is no parameter to keep the group together, yet checking button 2 must
// still uncheck button 0.
TEST_F(RadioButtonTest, UnboundButtonsStillCheckButWriteNothing) {
    radioClick(*buttons[0]);
    QMetaObject::invokeMethod(buttons[0], "clickDelayDone", Qt::DirectConnection);
    radioClick(*buttons[2]);
    EXPECT_EQ(checked(), (std::array<bool, 3>{false, false, true}));
    EXPECT_TRUE(memory.writes.empty());
}

TEST_F(RadioButtonTest, DestroyedWhileBoundLeavesNoObserverBehind) {
    bind();
    const int before = memory.unregistrations.load();
    delete buttons[0];
    buttons[0] = nullptr;
    EXPECT_GT(memory.unregistrations.load(), before);
    // If the deleted button were still registered, this change would be delivered to a dead
    // object. Only button 2 is asked afterwards, since checked() would follow the null entry.
    ASSERT_TRUE(memory.change(kRadioBlock, kRadioParameter, kRadioChannel, 2));
    EXPECT_TRUE(buttons[2]->isChecked());
}

TEST_F(RadioButtonTest, DegenerateImagesAndSizesNeverFail) {
    // The sheet is 20 x 6 pixels with three real rows. Counts of 0 and -1 give no usable row
    // height, and 6 / 1000 comes to 0 in whole pixels. The loop has no expectations of its own:
    // getting through painting, enabled and disabled, is the test.
    const int rowCounts[] = {-1, 0, 1, 2, 3, 1000};
    for (int rows : rowCounts) {
        CRadioButton_tollan button;
        button.resize(20, 10);
        button.setnSubImages(rows);
        button.setCombinedImage(spriteSheet(1, 3, QSize(20, 2)));
        button.ensurePolished();
        renderWidget(button);
        button.setEnabled(false);
        button.updateErasePixmap();
        renderWidget(button);
    }
    CRadioButton_tollan empty;
    // A null picture shrinks the button to 0 x 0, so polishing and rendering must also cope with
    // an empty widget.
    empty.setOffState(QPixmap());
    EXPECT_EQ(empty.size(), QSize(0, 0));
    empty.ensurePolished();
    QImage nothing(1, 1, QImage::Format_ARGB32);
    empty.render(&nothing);
}

} // namespace
