// The on/off picture button: slicing of its sprite sheet, the pictures it
// shows, binding to a parameter, clicks written back, the change kinds and
// the sharing of records through a cache server.
#include "TestImages.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/memapi/tests/ValueMemAPI.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/OnOffButton.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <thread>

namespace {

using tollan_test::cellColor;
using tollan_test::drainEvents;
using tollan_test::processEventsUntil;
using tollan_test::renderWidget;
using tollan_test::ServerUse;
using tollan_test::spriteSheet;
using tollan_test::ValueMemAPI;

// Block, parameter and channel of the one address most tests here bind to. The fixture registers
// block and parameter under "Voice/Switch"; the channel comes from the two digits put before the
// name, so "01Voice/Switch" must go with channel 1.
constexpr short kOnOffBlock = 3;
constexpr short kOnOffParameter = 7;
constexpr short kOnOffChannel = 1;
// The size of one sheet cell and also of the button. The pixel (10, 5) that the tests press and
// sample lies well inside it, so a change of this size means checking those points too.
const QSize kOnOffCell(20, 10);

// A full click; the held look of a previous click is ended first (the
// button ignores presses while it still shows it).
void onOffClick(QWidget& widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint(-1, -1)) {
    // The slot is found by name at run time, so renaming it would still compile. The direct
    // connection runs it before this call returns, and so before the press below is sent.
    QMetaObject::invokeMethod(&widget, "clickDelayDone", Qt::DirectConnection);
    // (-1, -1) stands for "no position given". The centre can't be a default argument because it
    // depends on the widget.
    if (at == QPoint(-1, -1))
        at = widget.rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    // On a release the set of buttons still held is empty, hence NoButton, while the button that
    // caused the event is still named.
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

// The second click is sent as raw events because onOffClick() would first end the held look under
// test. A click that got through would switch the button off again, so a button that is still
// checked shows that press and release were dropped.
TEST(OnOffButtonClickTest, PressesWhileTheHeldLookLastsAreIgnored) {
    COnOffButton_tollan button;
    button.resize(kOnOffCell);
    button.setnSubImages(2);
    button.setCombinedImage(spriteSheet(1, 2, kOnOffCell));
    button.ensurePolished();
    onOffClick(button);
    EXPECT_TRUE(button.isChecked());
    EXPECT_TRUE(button.isClicked());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 5), QPointF(10, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 5), QPointF(10, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &release);
    EXPECT_TRUE(button.isChecked());
    // A press with another mouse button ends the held look.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(10, 5), QPointF(10, 5), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &right);
    EXPECT_FALSE(button.isClicked());
}

// Renders the button and samples one pixel near the middle of its cell. Comparing that colour with
// cellColor(column, row) tells which cell of the sheet is on screen.
QColor shown(COnOffButton_tollan& button) {
    return renderWidget(button).pixelColor(10, 5);
}

// A container whose buttons share their records.
class CachePage : public QWidget, public TCacheServer_tollan {};

// The base for the tests with a parameter behind the button. Members are destroyed in reverse
// order, so the page goes before the memory and the server its children may be bound to. Keep the
// page declared after them.
class OnOffButtonTest : public ::testing::Test {
protected:
    OnOffButtonTest() {
        // Registered without the channel digits; bind() passes the same name with "01" in front.
        memory.nameAddress(QStringLiteral("Voice/Switch"), kOnOffBlock, kOnOffParameter);
        memory.setStored(kOnOffBlock, kOnOffParameter, kOnOffChannel, 0);
        button = new COnOffButton_tollan(&page, "switch");
        button->resize(kOnOffCell);
        // The sheet has two rows, off above on, and the row count must agree with the
        // spriteSheet() call on the next line. Tests that need other rows or columns set both
        // again.
        button->setnSubImages(2);
        button->setCombinedImage(spriteSheet(1, 2, kOnOffCell));
    }
    ~OnOffButtonTest() override {
        // The button is looked up instead of deleted through the pointer because a test may have
        // deleted it already; findChild() then returns null and delete does nothing. It goes while
        // memory and server still exist, and the events left over are drained before they are
        // destroyed.
        delete page.findChild<COnOffButton_tollan*>();
        drainEvents();
    }

    // Binds in the order a page needs: the name is set, the pictures are prepared, and then the
    // memory is assigned from the page downwards, which reaches the other named children as well.
    // It may be called again after settings or stored values have changed, as the clip value test
    // does.
    void bind(const QString& name = QStringLiteral("01Voice/Switch")) {
        button->setNamedAddress(name);
        button->ensurePolished();
        memory.MAPI_assignServer(&page, 0);
    }

    ServerUse server;
    ValueMemAPI memory;
    QWidget page;
    COnOffButton_tollan* button = nullptr;
};

TEST_F(OnOffButtonTest, ConstructionDefaults) {
    // The meta-object carries a different name from the C++ class. Style sheet type selectors
    // match on the meta-object name, so it has to stay as it is.
    EXPECT_STREQ(button->metaObject()->className(), "COnOffButton");
    EXPECT_TRUE(button->isCheckable());
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button->numDefaultKind(), 0);
    EXPECT_EQ(button->onStateTrigger(), COnOffButton_tollan::buttonRelease);
    // Before polishing, the record still carries the object name as its key. Polishing clears it
    // when there is no cache server above, which the next test checks.
    EXPECT_EQ(button->privateData().key, QStringLiteral("switch"));
    EXPECT_FALSE(button->property("focusColor").value<QColor>().isValid());
    // Goes through the property system rather than the setter: setProperty() returns true only for
    // a declared property that accepts the value, so this also proves that the enum is usable in a
    // QVariant.
    EXPECT_TRUE(button->setProperty("onStateTrigger", QVariant::fromValue(COnOffButton_tollan::buttonPush)));
    EXPECT_EQ(button->onStateTrigger(), COnOffButton_tollan::buttonPush);
}

TEST_F(OnOffButtonTest, SlicesOffAndOnPicturesAndShowsTheCheckedState) {
    button->ensurePolished();
    EXPECT_TRUE(button->privateData().key.isEmpty()); // no cache server above
    EXPECT_TRUE(button->privateData().combinedImage.isNull()); // one column: released
    EXPECT_EQ(shown(*button), cellColor(0, 0));
    button->setChecked(true);
    EXPECT_EQ(shown(*button), cellColor(0, 1));
    // With the pictures swapped the checked button shows the off cell, row 0. The cached picture
    // is rebuilt by hand before the next look.
    button->setimagesSwapped(true);
    button->updateErasePixmap();
    EXPECT_EQ(shown(*button), cellColor(0, 0));
}

// The rows of a four-row sheet are, from the top, off, on, tracking and disabled. The test follows
// one button through them: row 2 while pressed, row 1 after the click has ended, row 3 once
// disabled.
TEST_F(OnOffButtonTest, TrackingAndDisabledRowsOfAFourRowSheet) {
    button->setnSubImages(4);
    button->setCombinedImage(spriteSheet(1, 4, kOnOffCell));
    button->ensurePolished();
    EXPECT_EQ(button->privateData().trackingImage.toImage().pixelColor(1, 1), cellColor(0, 2));
    EXPECT_EQ(button->privateData().disabledImage.toImage().pixelColor(1, 1), cellColor(0, 3));

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 5), QPointF(10, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    EXPECT_TRUE(button->isClicked());
    EXPECT_EQ(button->staticPixmap().toImage().pixelColor(1, 1), cellColor(0, 2));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 5), QPointF(10, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &release);
    // The held look stays until the click delay ends.
    EXPECT_TRUE(button->isClicked());
    // The click delay needs a running event loop, so events are processed until the held look has
    // gone. Calling the slot by hand, as onOffClick() does, would not show that the button ends it
    // by itself.
    EXPECT_TRUE(processEventsUntil([&] { return !button->isClicked(); }));
    EXPECT_EQ(shown(*button), cellColor(0, 1));

    // The button is still checked here, so row 3 also shows that disabled takes precedence over
    // on.
    button->setEnabled(false);
    EXPECT_EQ(shown(*button), cellColor(0, 3));
}

// Checks when the cached picture is the very pixmap the button shows and when it is a composed
// copy. Sharing is possible where the shown picture already has the widget's size; the one case
// that expects a copy is the disabled row in a 30 x 14 widget. Either way the cached picture must
// have the widget's size and the same pixels.
TEST_F(OnOffButtonTest, CachedPictureSharesAWidgetSizedPictureAndDrawsAnyOther) {
    struct Case {
        const char* name;
        QSize size;
        bool checked;
        bool disabled;
        bool shared;
    };
    const Case cases[] = {
        {"off, the cell's size", kOnOffCell, false, false, true},
        {"on, the cell's size", kOnOffCell, true, false, true},
        {"off, larger than the cell", {30, 14}, false, false, true},
        {"disabled row, the cell's size", kOnOffCell, false, true, true},
        {"disabled row, larger than the cell", {30, 14}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* sized = new COnOffButton_tollan(&page);
        sized->resize(c.size);
        sized->setnSubImages(4);
        sized->setCombinedImage(spriteSheet(1, 4, kOnOffCell));
        sized->ensurePolished();
        sized->setChecked(c.checked);
        sized->setEnabled(!c.disabled);
        // Marked dirty so that the render below has to rebuild the cached picture; the cleared
        // flag afterwards shows that painting did it.
        sized->setErasePixmapDirty(true);
        // The magenta backdrop makes unpainted pixels visible. In the 30 x 14 widget the corner
        // (29, 13) lies outside the 20 x 10 cell and must keep this colour.
        const QImage shownImage = renderWidget(*sized, QColor(255, 0, 255));
        EXPECT_FALSE(sized->erasePixmapDirty());
        const QPixmap picture = sized->staticPixmap();
        const QPixmap cached = sized->erasePixmap();
        EXPECT_EQ(cached.size(), c.size);
        // Equal cache keys mean that both pixmaps refer to the same data. Comparing pixels could
        // not tell a shared picture from a copy.
        EXPECT_EQ(cached.cacheKey() == picture.cacheKey(), c.shared);

        // The cached picture is the picture drawn over transparency.
        QImage drawn(c.size, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.drawPixmap(0, 0, picture);
        painter.end();
        // Both sides are brought to one format first, since images of different formats do not
        // compare as equal even when they look the same.
        EXPECT_EQ(cached.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), drawn);
        // The expected row, with disabled checked first: a disabled button gives 3, otherwise
        // checked gives 1 and unchecked 0.
        const int row = c.disabled ? 3 : (c.checked ? 1 : 0);
        EXPECT_EQ(shownImage.pixelColor(1, 1), cellColor(0, row));
        if (c.size != kOnOffCell) {
            EXPECT_EQ(shownImage.pixelColor(c.size.width() - 1, c.size.height() - 1), QColor(255, 0, 255));
        }
        // Deleted within the loop so that the page holds no second button when the fixture's
        // destructor searches it for one.
        delete sized;
    }
}

TEST_F(OnOffButtonTest, ColumnsAndOutOfRangeImageIds) {
    button->setnImageCategories(3);
    button->setCombinedImage(spriteSheet(3, 2, kOnOffCell));
    button->ensurePolished();
    // With several columns the sheet is kept, unlike in the one-column case, because choosing
    // another column later needs its pixels again.
    EXPECT_FALSE(button->privateData().combinedImage.isNull());
    button->setCurrentImage(2);
    EXPECT_EQ(shown(*button), cellColor(2, 0));
    // Three columns allow the ids 0 to 2. Both 3 and -1 are ignored rather than clamped: clamping
    // -1 would have left 0, not 2.
    button->setCurrentImage(3);
    button->setCurrentImage(-1);
    EXPECT_EQ(button->currentImage(), 2);
    // Fewer columns than the chosen one: the last column, never past the sheet.
    button->setnImageCategories(2);
    button->reloadImage();
    // The sheet still has three 20-pixel columns, and cellColor(1, 0) covers x 20 to 39. Splitting
    // its 60 pixels in two starts the last column at x 30, so the sampled pixel falls within that
    // colour.
    EXPECT_EQ(button->privateData().offImage.toImage().pixelColor(1, 1), cellColor(1, 0));
}

// The loop has no expectations: a case passes when slicing, state changes, painting and the hit
// rectangle all get through without a crash. New odd sizes can be added as further rows of the
// table.
TEST_F(OnOffButtonTest, DegenerateSheetsAndSizesNeverFail) {
    struct Case {
        int subImages;
        int categories;
        QSize sheet;
        QSize widget;
    };
    const Case cases[] = {
        {0, 1, {20, 20}, {20, 10}},   // no rows: nothing sliced
        {2, 0, {20, 20}, {20, 10}},   // no columns
        {4, 8, {3, 2}, {20, 10}},     // sheet smaller than the grid
        {1, 1, {20, 10}, {20, 10}},   // one row: no on picture in the sheet
        {2, 1, {20, 20}, {0, 0}},     // zero-size widget
        {300, 1, {20, 20}, {20, 10}}, // more rows than the record holds
    };
    for (const Case& c : cases) {
        COnOffButton_tollan candidate;
        candidate.resize(c.widget);
        candidate.setnSubImages(c.subImages);
        candidate.setnImageCategories(c.categories);
        candidate.setHasDisableImage(true);
        candidate.setCombinedImage(spriteSheet(1, 1, c.sheet));
        candidate.ensurePolished();
        candidate.setChecked(true);
        candidate.setEnabled(false);
        // A 0 x 0 widget has no pixels to render, so the page is rendered in its place.
        renderWidget(candidate.size().isEmpty() ? page : static_cast<QWidget&>(candidate));
        candidate.getMouseJudgeRect();
    }
    // A button that never got a sheet has no picture to show, yet a click must still toggle it.
    COnOffButton_tollan nothing;
    nothing.resize(10, 10);
    nothing.ensurePolished();
    EXPECT_TRUE(nothing.staticPixmap().isNull());
    renderWidget(nothing);
    onOffClick(nothing);
    EXPECT_TRUE(nothing.isChecked());
}

TEST_F(OnOffButtonTest, FollowsTheModelWithoutEchoAndWritesClicks) {
    // Stored before binding, so the button must pick up the 1 by reading during the bind. The
    // empty write list then shows that loading a value does not count as a user's change.
    memory.setStored(kOnOffBlock, kOnOffParameter, kOnOffChannel, 1);
    bind();
    EXPECT_TRUE(button->connected);
    EXPECT_EQ(button->channel, kOnOffChannel);
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(memory.writes.empty());

    // Changes the stored value and notifies the observers, unlike setStored(), which other tests
    // follow with a process() call or a new bind to make the button read again.
    ASSERT_TRUE(memory.change(kOnOffBlock, kOnOffParameter, kOnOffChannel, 0));
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(memory.writes.empty()); // a reload is never written back

    onOffClick(*button);
    EXPECT_TRUE(button->isChecked());
    // ASSERT rather than EXPECT, because indexing an empty write list on the next line would be
    // undefined.
    ASSERT_EQ(memory.writes.size(), 1u);
    EXPECT_EQ(memory.writes[0].value, 1);
    EXPECT_EQ(memory.writes[0].channel, kOnOffChannel);
    onOffClick(*button);
    ASSERT_EQ(memory.writes.size(), 2u);
    EXPECT_EQ(memory.writes[1].value, 0);
}

// A clip value of 0 means plain on/off, where exactly 1 is on: 2 leaves the button unchecked.
// Otherwise the on value is the clip value minus one, so 5 checks at 4 and 300 at 299, a value
// that would not survive being cut to a byte. Inverted logic makes 0 the on value.
TEST_F(OnOffButtonTest, ClipValueAndInvertedLogic) {
    struct Case {
        int clip;
        bool inverted;
        bool hasOffState;
        int stored;
        bool checked;
    };
    const Case cases[] = {
        {0, false, false, 1, true}, {0, false, false, 2, false}, {5, false, false, 4, true},
        {5, false, false, 1, false}, {0, true, false, 0, true},   {0, true, false, 1, false},
        {300, false, false, 299, true},
    };
    for (const Case& c : cases) {
        button->setBoolClipValue(c.clip);
        button->setInvertedLogic(c.inverted);
        button->setHasOffState(c.hasOffState);
        memory.setStored(kOnOffBlock, kOnOffParameter, kOnOffChannel, c.stored);
        // Settings and stored value are in place before the bind, so the value it loads is judged
        // by the settings of this case and not those of the previous one.
        bind();
        EXPECT_EQ(button->isChecked(), c.checked) << c.clip << c.inverted << c.stored;
    }
}

// Without an off state a clipped button acts like one choice of several. The first click writes 5
// - 1 = 4; the second finds it on already and neither changes nor writes anything.
TEST_F(OnOffButtonTest, ClippedButtonCannotBeSwitchedOffByAClick) {
    button->setBoolClipValue(5);
    bind();
    onOffClick(*button);
    ASSERT_EQ(memory.writes.size(), 1u);
    EXPECT_EQ(memory.writes[0].value, 4);
    EXPECT_TRUE(button->isChecked());
    onOffClick(*button);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(memory.writes.size(), 1u);

    // With an off state it can; the off value is 0.
    button->setHasOffState(true);
    onOffClick(*button);
    EXPECT_FALSE(button->isChecked());
    ASSERT_EQ(memory.writes.size(), 2u);
    EXPECT_EQ(memory.writes[1].value, 0);
}

// No release is sent, so both the state and the write must come from the press alone.
TEST_F(OnOffButtonTest, PushTriggerSwitchesOnThePress) {
    button->setOnStateTrigger(COnOffButton_tollan::buttonPush);
    bind();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 5), QPointF(10, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    EXPECT_TRUE(button->isChecked());
    ASSERT_EQ(memory.writes.size(), 1u);
    EXPECT_EQ(memory.writes[0].value, 1);
}

TEST_F(OnOffButtonTest, UiDisabledAndPressesOutsideDoNothing) {
    bind();
    button->setDisabledUI(true);
    onOffClick(*button);
    EXPECT_FALSE(button->isChecked());
    button->setDisabledUI(false);
    // A picture smaller than the widget: presses outside it miss.
    button->resize(40, 40);
    button->reloadImage();
    button->updateErasePixmap();
    button->setnSubImages(2);
    onOffClick(*button, Qt::LeftButton, QPoint(35, 35));
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(memory.writes.empty());
}

TEST_F(OnOffButtonTest, ResetCopyPasteKinds) {
    memory.defaultValue = 1;
    bind();
    // The reset takes the default from the memory, here 1, and writes it back, unlike a reload,
    // which leaves the write list alone.
    button->reset2defaults(0);
    EXPECT_TRUE(button->isChecked());
    ASSERT_EQ(memory.writes.size(), 1u);
    EXPECT_EQ(memory.writes[0].value, 1);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        button->copyParameters(out, 0);
    }
    {
        QDataStream in(bytes);
        TParamInfoReader record(&in);
        EXPECT_EQ(record.block, kOnOffBlock);
        EXPECT_EQ(record.parameter, kOnOffParameter);
        EXPECT_EQ(record.channel, kOnOffChannel);
        EXPECT_EQ(record.value, 1);
    }

    // Paste of 0 from an identical element switches it off and writes.
    QByteArray zero;
    {
        QDataStream out(&zero, QIODevice::WriteOnly);
        // Builds a record by hand with the button's own address and the value 0. The stream fills
        // the byte array, which the paste cases below reuse.
        TParamInfoWriter(*button, 0, &out, -1);
    }
    {
        QDataStream in(zero);
        button->pasteParameters(in, 0);
    }
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(memory.writes.back().value, 0);

    // Not identical: the current value stays.
    memory.identical = 0;
    memory.setStored(kOnOffBlock, kOnOffParameter, kOnOffChannel, 1);
    // Reloads the 1 just stored. The button must be on before the paste, or a paste of 0 that
    // wrongly got through would leave no trace.
    button->process(nullptr, 0, 0);
    const size_t before = memory.writes.size();
    {
        QDataStream in(zero);
        button->pasteParameters(in, 0);
    }
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(memory.writes.size(), before);

    // A cut-short record is refused; the alternative reset is ignored.
    {
        QDataStream in(zero.left(3));
        button->pasteParameters(in, 0);
    }
    // The default is set to the opposite of the current state, so a reset that was not ignored
    // would switch the button off and add a write.
    memory.defaultValue = 0;
    button->reset2AltDefaults(0);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(memory.writes.size(), before);
}

// The name was never registered, so it cannot be resolved. isHidden() is tested rather than
// isVisible() because the page is never shown, which makes its children invisible whether or not
// they were hidden.
TEST_F(OnOffButtonTest, UnresolvedAddressHidesUnlessAutoHideIsOff) {
    bind(QStringLiteral("01Voice/Unknown"));
    EXPECT_TRUE(button->isHidden());
    EXPECT_FALSE(button->connected);

    COnOffButton_tollan* kept = new COnOffButton_tollan(&page, "kept");
    kept->setDisableAutoHide(true);
    kept->setNamedAddress(QStringLiteral("01Voice/Unknown"));
    // A button without a name is a different case from one whose name fails to resolve: it stays
    // even though it never switched auto-hide off.
    COnOffButton_tollan* unnamed = new COnOffButton_tollan(&page, "unnamed");
    memory.MAPI_assignServer(&page, 0);
    EXPECT_FALSE(kept->isHidden());
    EXPECT_FALSE(unnamed->isHidden());
    onOffClick(*kept);
    EXPECT_TRUE(memory.writes.empty());
    delete kept;
    delete unnamed;
}

TEST_F(OnOffButtonTest, BurstFromAnotherThreadGivesOneReload) {
    bind();
    const int readsBefore = memory.reads.load();
    // The ten calls come from a thread that is not the button's own, so they have to be passed on
    // through the event loop. Joining before the value is stored means that the later reload must
    // find the 1.
    std::thread other([&] {
        for (int i = 0; i < 10; ++i)
            button->process(nullptr, 0, 0);
    });
    other.join();
    memory.setStored(kOnOffBlock, kOnOffParameter, kOnOffChannel, 1);
    EXPECT_TRUE(processEventsUntil([&] { return button->pendingDeliveries.load() == 0; }));
    // A second drain gives a surplus delivery the chance to run, so that it would show up in the
    // read count.
    drainEvents();
    EXPECT_EQ(memory.reads.load() - readsBefore, 1);
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(memory.writes.empty());
}

// Two buttons observe the same address and one is deleted while bound. Had it stayed registered,
// the change below would call into a destroyed object.
TEST_F(OnOffButtonTest, DestroyedWhileBoundLeavesNoObserverBehind) {
    auto* twin = new COnOffButton_tollan(&page, "twin");
    twin->setNamedAddress(QStringLiteral("01Voice/Switch"));
    bind();
    const int unregistrationsBefore = memory.unregistrations.load();
    delete button;
    button = nullptr;
    // Compared with greater-than because the number of registrations a button holds is not part of
    // the rule, just that deleting it gives some back.
    EXPECT_GT(memory.unregistrations.load(), unregistrationsBefore);
    // The change reaches the button that is left, and nothing else.
    ASSERT_TRUE(memory.change(kOnOffBlock, kOnOffParameter, kOnOffChannel, 1));
    EXPECT_TRUE(twin->isChecked());
    delete twin;
}

// The button has no address of its own here. It reads and writes through the notifier, which is
// bound to parameter 9 on channel 0, so a click stores the button's on value there.
TEST_F(OnOffButtonTest, SelectionNotifierCarriesTheValueWithoutOwnAddress) {
    memory.nameAddress(QStringLiteral("Voice/Select"), kOnOffBlock, 9);
    memory.setStored(kOnOffBlock, 9, 0, 0);
    auto* notifier = new CSimpleNotifier_tollan(&page, "select");
    notifier->setNamedAddress(QStringLiteral("00Voice/Select"));
    button->setBoolClipValue(4); // on value 3
    button->setSelectionObject(notifier);
    button->ensurePolished();
    memory.MAPI_assignServer(&page, 0);
    EXPECT_FALSE(button->isChecked());
    onOffClick(*button);
    EXPECT_EQ(memory.stored(kOnOffBlock, 9, 0), 3);
    // 1 is a valid value for the parameter but not this button's on value 3, so the reload
    // switches it off. Handing it 3 directly afterwards switches it on.
    memory.setStored(kOnOffBlock, 9, 0, 1);
    button->process(nullptr, 0, 0);
    EXPECT_FALSE(button->isChecked());
    button->setNonBoolValue(3);
    EXPECT_TRUE(button->isChecked());
}

TEST_F(OnOffButtonTest, InformationShownWhileThePointerIsInside) {
    bind();
    // Enter and leave are sent by hand, since no real pointer moves in the tests. The counters
    // belong to the memory and show that the button asked it to show and then to hide the
    // information.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(memory.informationShown, 1);
    EXPECT_TRUE(button->informationShown);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(memory.informationHidden, 1);
}

// Sharing depends on the object name and on having one image column. The two plain "lamp" buttons
// share a record, "other" has its own in the server, and the "lamp" with two columns and the
// unnamed button keep private ones. That makes two cached records for five buttons.
TEST(OnOffButtonCacheTest, ButtonsOfOneNameShareOneRecordThatOutlivesThem) {
    CachePage page;
    auto* first = new COnOffButton_tollan(&page, "lamp");
    auto* second = new COnOffButton_tollan(&page, "lamp");
    auto* other = new COnOffButton_tollan(&page, "other");
    auto* columns = new COnOffButton_tollan(&page, "lamp");
    auto* unnamed = new COnOffButton_tollan(&page);
    for (COnOffButton_tollan* b : {first, second, other, columns, unnamed}) {
        b->resize(kOnOffCell);
        b->setnSubImages(2);
    }
    first->setCombinedImage(spriteSheet(1, 2, kOnOffCell));
    // The second column is cut out of a two-column sheet, so this picture has the same size as the
    // first button's but other colours. Without that difference the check of whose pictures are
    // shown would prove nothing.
    second->setCombinedImage(spriteSheet(2, 2, kOnOffCell).copy(kOnOffCell.width(), 0, kOnOffCell.width(), 2 * kOnOffCell.height()));
    columns->setnImageCategories(2);
    // The order of this list matters: the first button is polished before the second, so its
    // pictures are the ones that fill the shared record.
    for (COnOffButton_tollan* b : {first, second, other, columns, unnamed})
        b->ensurePolished();

    EXPECT_TRUE(first->sharedData());
    EXPECT_TRUE(second->sharedData());
    EXPECT_EQ(&first->privateData(), &second->privateData());
    EXPECT_EQ(first->privateData().useCount, 2);
    // The later user shows the first user's pictures.
    EXPECT_EQ(shown(*second), cellColor(0, 0));
    EXPECT_FALSE(columns->sharedData());
    EXPECT_TRUE(columns->privateData().key.isEmpty());
    EXPECT_FALSE(unnamed->sharedData());
    EXPECT_TRUE(other->sharedData());
    EXPECT_EQ(page.cachedCount(), 2);

    // Records stay in the server after their users are gone.
    delete first;
    delete second;
    auto* late = new COnOffButton_tollan(&page, "lamp");
    late->resize(kOnOffCell);
    late->ensurePolished();
    // The count does not go down when users are deleted: two earlier users plus this one make 3.
    // Because the record is kept, this button shows pictures although it was never given a sheet.
    EXPECT_EQ(late->privateData().useCount, 3);
    EXPECT_EQ(shown(*late), cellColor(0, 0));
    EXPECT_EQ(page.cachedCount(), 2);

    TCacheServer_tollan& server = page;
    EXPECT_EQ(server.shareData(QStringLiteral("x"), nullptr), nullptr);
}

} // namespace
