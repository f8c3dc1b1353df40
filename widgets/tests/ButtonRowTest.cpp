// The button row: layout of the form, the on and off pictures, clicks and
// drags across the row, the unbound signal, and writing the parameters with
// the linked undo address.
#include "SignalRecord.h"
#include "TestImages.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/memapi/tests/ValueMemAPI.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/ButtonRow.h"
#include "widgets/WidgetConstants.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QMouseEvent>

namespace {

using tollan_test::cellColor;
using tollan_test::drainEvents;
using tollan_test::pixel;
using tollan_test::renderWidget;
using tollan_test::ServerUse;
using tollan_test::spriteSheet;
using tollan_test::ValueMemAPI;

constexpr short kButtonRowBlock = 3;
constexpr short kButtonRowParameter = 7;
constexpr short kSoloBlock = 4;
constexpr short kSoloParameter = 9;
const QColor kButtonRowMagenta(255, 0, 255);

// The event is sent synchronously, so the states can be checked right after the call. The button
// argument is the one that caused the event and held is what is still down afterwards: a press
// passes left and left, a release left and none, a drag none and left.
void buttonRowMouse(QWidget& widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// The element-switch row of the form: 8 buttons of 20 x 9 from a 2-row
// image, the first at (3, 3), 26 pixels apart.
void formRow(CPluralButtons_tollan& row, int count = 8) {
    row.resize(208, 15);
    row.setButtonImage(spriteSheet(1, 2, QSize(20, 9)));
    row.setButtonCount(count);
    row.setSubImages(2);
    row.setStartButtonPoint(QPoint(3, 3));
    row.setVertical(false);
    // Along a row the interval is the distance from one left edge to the next, so button 7 starts
    // at 3 + 26 * 7 = 185 and ends at 204, inside the 208 pixels. Down a column the same setting
    // is the gap between two buttons.
    row.setButtonInterval(26);
}

// A widget point that lands on button i once the widget's offset is added.
QPoint on(const CPluralButtons_tollan& row, int i) {
    // The offset is subtracted here because the widget adds it to the mouse position. The sum is
    // then the exact centre of the rectangle.
    return row.buttonRects().at(i).center() - NS_Widgets_tollan::kPositionCorrection;
}

void buttonRowClick(CPluralButtons_tollan& row, const QPoint& at) {
    buttonRowMouse(row, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    buttonRowMouse(row, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Builds the expected list from the indexes that are on; an empty list means all off. Each index
// must lie below count, since QList does not grow on indexing.
QList<bool> statesOn(std::initializer_list<int> on, int count = 8) {
    QList<bool> states(count, false);
    for (int i : on)
        states[i] = true;
    return states;
}

TEST(ButtonRowLayoutTest, FormRowAndColumn) {
    CPluralButtons_tollan row;
    EXPECT_TRUE(row.vertical());
    EXPECT_EQ(row.currentIndex(), -1);
    // The meta-object name is a string of its own and lacks the suffix of the C++ type. Lookups by
    // class name depend on this string.
    EXPECT_STREQ(row.metaObject()->className(), "CPluralButtons");
    formRow(row);
    // A wrong count must end the test here, because at() in the loop below requires a valid index.
    ASSERT_EQ(row.buttonRects().size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(row.buttonRects().at(i), QRect(3 + 26 * i, 3, 20, 9));
    EXPECT_EQ(row.onOffStates(), QList<bool>(8, false));
    EXPECT_EQ(row.offImageIndex(), 0);
    EXPECT_EQ(row.onImageIndex(), 1);
    // Laying out again keeps one rectangle and one state per button.
    row.setButtonInterval(26);
    EXPECT_EQ(row.buttonRects().size(), 8);
    EXPECT_EQ(row.onOffStates().size(), 8);

    CPluralButtons_tollan column;
    column.setButtonImage(spriteSheet(1, 2, QSize(9, 9)));
    column.setButtonCount(3);
    column.setSubImages(2);
    column.setStartButtonPoint(QPoint(3, 3));
    column.setButtonInterval(53);
    // The column adds the button height to the interval: 9 + 53 gives steps of 62, so the tops are
    // 3, 65 and 127. No direction is set, which also shows that vertical is the default.
    EXPECT_EQ(column.buttonRects(), (QList<QRect>{QRect(3, 3, 9, 9), QRect(3, 65, 9, 9), QRect(3, 127, 9, 9)}));
}

TEST(ButtonRowLayoutTest, TheDirectionSetAfterTheSpacingLaysTheButtonsOutAgain) {
    CPluralButtons_tollan row;
    row.setButtonImage(spriteSheet(1, 2, QSize(9, 9)));
    row.setButtonCount(3);
    row.setSubImages(2);
    row.setStartButtonPoint(QPoint(3, 3));
    row.setButtonInterval(20);
    ASSERT_EQ(row.buttonRects().at(1), QRect(3, 32, 9, 9)); // down the column first
    // The direction changes the meaning of the interval, so it has to trigger a new layout by
    // itself. With 20 the column steps by 9 + 20 = 29, while the row steps by 20 and gives 3, 23
    // and 43.
    row.setVertical(false);
    EXPECT_EQ(row.buttonRects(), (QList<QRect>{QRect(3, 3, 9, 9), QRect(23, 3, 9, 9), QRect(43, 3, 9, 9)}));
    row.setVertical(true);
    EXPECT_EQ(row.buttonRects().at(2), QRect(3, 61, 9, 9));
}

TEST(ButtonRowLayoutTest, ColumnDragRunsDownwards) {
    CPluralButtons_tollan column;
    column.resize(15, 432);
    column.setButtonImage(spriteSheet(1, 2, QSize(15, 15)));
    column.setButtonCount(16);
    column.setSubImages(2);
    column.setStartButtonPoint(QPoint(0, 8));
    column.setButtonInterval(12);
    // The step is 15 + 12 = 27, so the last button starts at 413 and ends at 427, still inside the
    // height of 432.
    EXPECT_EQ(column.buttonRects().at(15).top(), 8 + 27 * 15);
    buttonRowMouse(column, QEvent::MouseButtonPress, on(column, 1), Qt::LeftButton, Qt::LeftButton);
    buttonRowMouse(column, QEvent::MouseMove, on(column, 4), Qt::NoButton, Qt::LeftButton);
    // This point lies far below the widget. The drag is expected to run on to the last button,
    // filling 5 to 15, instead of stopping because no button is hit.
    buttonRowMouse(column, QEvent::MouseMove, QPoint(7, 2000), Qt::NoButton, Qt::LeftButton);
    buttonRowMouse(column, QEvent::MouseButtonRelease, QPoint(7, 2000), Qt::LeftButton, Qt::NoButton);
    QList<bool> expected(16, true);
    // Button 0 lies above the press, so the downward drag never passes it.
    expected[0] = false;
    EXPECT_EQ(column.onOffStates(), expected);
}

TEST(ButtonRowLayoutTest, OnPictureRowBySubImageCount) {
    struct Case {
        int subImages;
        int onRow;
    };
    // The on picture is the last row for 1, 2, 3 and 5 sub-images, but row 2 of 0 to 3 when there
    // are 4. With a single sub-image on and off share row 0.
    for (const Case c : {Case{2, 1}, Case{3, 2}, Case{4, 2}, Case{5, 4}, Case{1, 0}}) {
        SCOPED_TRACE(c.subImages);
        CPluralButtons_tollan row;
        row.setButtonImage(spriteSheet(1, c.subImages, QSize(10, 5)));
        row.setButtonCount(2);
        row.setSubImages(c.subImages);
        row.setButtonInterval(12);
        EXPECT_EQ(row.onImageIndex(), c.onRow);
        EXPECT_EQ(row.offImageIndex(), 0);
    }
    // No sub-images: no pictures and no division.
    CPluralButtons_tollan none;
    none.setButtonImage(spriteSheet(1, 2, QSize(10, 5)));
    none.setButtonCount(2);
    none.setSubImages(0);
    none.setButtonInterval(12);
    EXPECT_EQ(none.imageIndex(0), -1);
    // No pixel is compared; drawing with an index of -1 just has to return.
    renderWidget(none);
}

class UnboundRowTest : public ::testing::Test {
protected:
    UnboundRowTest() { formRow(row); }
    CPluralButtons_tollan row;
};

TEST_F(UnboundRowTest, ClickTogglesAndReports) {
    // Recording starts before the first click, so the sizes below count every report since then:
    // one per toggle.
    auto changed = tollan_test::record(&row, &CPluralButtons_tollan::onOffChanged);
    buttonRowClick(row, on(row, 3));
    EXPECT_EQ(row.onOffStates(), statesOn({3}));
    EXPECT_EQ(changed->size(), 1);
    buttonRowClick(row, on(row, 3));
    EXPECT_EQ(row.onOffStates(), statesOn({}));
    EXPECT_EQ(changed->size(), 2);
    // Between two buttons: nothing.
    buttonRowClick(row, on(row, 3) + QPoint(13, 0));
    // Button 3 covers x 81 to 100 and button 4 starts at 107. The centre 90 plus 13 is 103, which
    // lies in the gap, so neither the states nor the number of reports may change.
    EXPECT_EQ(row.onOffStates(), statesOn({}));
    EXPECT_EQ(changed->size(), 2);
}

TEST_F(UnboundRowTest, DragPaintsTheFirstClicksStateWithoutGaps) {
    struct Case {
        const char* name;
        int pressOn;
        int dragX; // widget x of the move
        QList<bool> expected;
    };
    // The case table needs button positions before the row under test exists. This row has the
    // same layout, so its points are valid for each new row in the loop.
    CPluralButtons_tollan probe;
    formRow(probe);
    const Case cases[] = {
        {"fast drag 2 to 6", 2, on(probe, 6).x(), statesOn({2, 3, 4, 5, 6})},
        {"past the right end", 5, 1000, statesOn({5, 6, 7})},
        {"past the left end", 2, -50, statesOn({0, 1, 2})},
        {"to the neighbour", 4, on(probe, 5).x(), statesOn({4, 5})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new row per case keeps buttons painted by an earlier case out of the comparison.
        CPluralButtons_tollan drawn;
        formRow(drawn);
        buttonRowMouse(drawn, QEvent::MouseButtonPress, on(drawn, c.pressOn), Qt::LeftButton, Qt::LeftButton);
        // One move covers the whole distance, so the buttons between press and pointer must be
        // filled in by the row. From 2 to 6 no event ever lands on 3, 4 or 5.
        buttonRowMouse(drawn, QEvent::MouseMove, QPoint(c.dragX, on(drawn, 0).y()), Qt::NoButton, Qt::LeftButton);
        buttonRowMouse(drawn, QEvent::MouseButtonRelease, QPoint(c.dragX, 0), Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(drawn.onOffStates(), c.expected);
    }
    // A press that turns a button off paints off.
    row.setAllButtonOn(true);
    // Button 6 was on, so the press turns it off and the drag to the left carries that state over
    // 5, 4 and 3. Buttons 0, 1, 2 and 7 are outside the stretch and stay on.
    buttonRowMouse(row, QEvent::MouseButtonPress, on(row, 6), Qt::LeftButton, Qt::LeftButton);
    buttonRowMouse(row, QEvent::MouseMove, on(row, 3), Qt::NoButton, Qt::LeftButton);
    buttonRowMouse(row, QEvent::MouseButtonRelease, on(row, 3), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(row.onOffStates(), statesOn({0, 1, 2, 7}));
    // After the release, moves paint nothing.
    buttonRowMouse(row, QEvent::MouseMove, on(row, 0), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(row.onOffStates(), statesOn({0, 1, 2, 7}));
}

TEST_F(UnboundRowTest, SetAllReportsEachChangedButton) {
    CPluralButtons_tollan small;
    formRow(small, 5);
    // Buttons 1 and 3 are switched on before recording starts. Of the five, three are left to
    // change, which gives the three reports below; the repeated call changes none and adds none.
    small.setOn(true, 1);
    small.setOn(true, 3);
    auto changed = tollan_test::record(&small, &CPluralButtons_tollan::onOffChanged);
    small.setAllButtonOn(true);
    EXPECT_EQ(changed->size(), 3);
    EXPECT_EQ(small.onOffStates(), QList<bool>(5, true));
    small.setAllButtonOn(true);
    EXPECT_EQ(changed->size(), 3);
}

TEST_F(UnboundRowTest, SetOnOutsideTheRowDoesNothing) {
    auto changed = tollan_test::record(&row, &CPluralButtons_tollan::onOffChanged);
    // The count is one past the last valid index, 7, so this and -1 test both ends of the range
    // check.
    row.setOn(true, row.buttonCount());
    row.setOn(true, -1);
    EXPECT_EQ(row.onOffStates(), statesOn({}));
    EXPECT_EQ(changed->size(), 0);
}

TEST_F(UnboundRowTest, DrawsTheOnAndOffPictures) {
    row.setOn(true, 2);
    const QImage image = renderWidget(row, kButtonRowMagenta);
    for (int i = 0; i < 8; ++i) {
        // The pictures are drawn at the rectangles themselves, so the centre is used as it is,
        // without the mouse offset that on() takes off.
        const QPoint centre = row.buttonRects().at(i).center();
        EXPECT_EQ(pixel(image, centre.x(), centre.y()), cellColor(0, i == 2 ? 1 : 0)) << i;
    }
    // Button 0 ends at x 22 and button 1 starts at 29, so x 24 must still show the background.
    EXPECT_EQ(pixel(image, 24, 6), kButtonRowMagenta); // between buttons 0 and 1
}

// ---- Bound --------------------------------------------------------------------------

class BoundRowTest : public ::testing::Test {
protected:
    BoundRowTest() {
        // The names are registered before the row gets its addresses, so that they can be resolved
        // to a block and a parameter.
        memory.nameAddress(QStringLiteral("Row/Switch"), kButtonRowBlock, kButtonRowParameter);
        memory.nameAddress(QStringLiteral("Solo/Switch"), kSoloBlock, kSoloParameter);
        row = new CPluralButtons_tollan(&page);
        formRow(*row);
        QStringList names;
        // The two digits in front of each name select the channel, so button i is tied to channel
        // i: 00Row/Switch, 01Row/Switch and so on up to 07Row/Switch.
        for (int i = 0; i < 8; ++i)
            names << QStringLiteral("%1Row/Switch").arg(i, 2, 16, QLatin1Char('0'));
        row->setNamedAddress(names.join(QLatin1Char(';')));
        row->setUndoNamedAddressList(QStringLiteral("00Solo/Switch"));
    }
    ~BoundRowTest() override {
        // The row goes first, while the memory and the page still exist, and pending events are
        // delivered after it. A test that deletes the row itself must set the pointer to null,
        // which makes this delete do nothing.
        delete row;
        drainEvents();
    }
    // Assigning the memory to the page also reaches the row as its child. Values stored before
    // this call are the ones the row shows first.
    void bind() { memory.MAPI_assignServer(&page, 0); }
    int stored(int button) const { return memory.stored(kButtonRowBlock, kButtonRowParameter, static_cast<short>(button)); }
    QList<int> writtenValues() const {
        QList<int> values;
        for (const auto& write : memory.writes)
            values.append(write.value);
        return values;
    }

    // Members are destroyed in reverse order, so the page goes before the memory and the server
    // goes last. Keep this order: the widgets use both.
    ServerUse server;
    ValueMemAPI memory;
    QWidget page;
    CPluralButtons_tollan* row = nullptr;
};

TEST_F(BoundRowTest, NonZeroIsOnAndWritesAreOneAndZero) {
    memory.setStored(kButtonRowBlock, kButtonRowParameter, 0, 5);
    bind();
    ASSERT_EQ(row->notifiers().size(), 8);
    EXPECT_TRUE(row->isBound());
    EXPECT_EQ(row->onOffStates(), statesOn({0}));
    buttonRowClick(*row, on(*row, 0));
    EXPECT_EQ(stored(0), 0);
    // The second click writes 1, not the 5 that was stored at first; a row keeps just on or off
    // and not the number behind it.
    buttonRowClick(*row, on(*row, 0));
    EXPECT_EQ(stored(0), 1);
}

TEST_F(BoundRowTest, ClickWritesAllAndAClickBetweenWritesAllUnchanged) {
    memory.setStored(kButtonRowBlock, kButtonRowParameter, 4, 1);
    bind();
    buttonRowClick(*row, on(*row, 1));
    ASSERT_EQ(memory.writes.size(), 8u);
    EXPECT_EQ(writtenValues(), (QList<int>{0, 1, 0, 0, 1, 0, 0, 0}));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(memory.writes[i].channel, i);
    memory.writes.clear();
    // The gap click toggles nothing, yet all eight values are written again. This differs from the
    // signal of an unbound row, which stays silent for the same click.
    buttonRowClick(*row, on(*row, 1) + QPoint(13, 0));
    EXPECT_EQ(writtenValues(), (QList<int>{0, 1, 0, 0, 1, 0, 0, 0}));
}

TEST_F(BoundRowTest, ModelChangesShowAndReport) {
    bind();
    auto changed = tollan_test::record(row, &CPluralButtons_tollan::onOffChanged);
    ASSERT_TRUE(memory.change(kButtonRowBlock, kButtonRowParameter, 6, 1));
    EXPECT_EQ(row->onOffStates(), statesOn({6}));
    EXPECT_GE(changed->size(), 1);
    // A change that comes from the model must not be written back to it.
    EXPECT_TRUE(memory.writes.empty());
    const QImage image = renderWidget(*row, kButtonRowMagenta);
    const QPoint centre = row->buttonRects().at(6).center();
    EXPECT_EQ(pixel(image, centre.x(), centre.y()), cellColor(0, 1));
}

TEST_F(BoundRowTest, CopyHoldsEveryButtonAndTheLinkedSoloSwitch) {
    memory.setStored(kButtonRowBlock, kButtonRowParameter, 2, 1);
    memory.setStored(kSoloBlock, kSoloParameter, 0, 1);
    bind();
    QByteArray bytes;
    {
        // The stream lives in its own scope, so it is closed before the bytes are read back.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        row->copyParameters(out, 0);
    }
    QDataStream in(bytes);
    QList<TParamInfo> records;
    for (;;) {
        // The reader is built without a stream, so that read() can tell by its result when the
        // records have run out and end the loop.
        TParamInfoReader record(nullptr);
        if (!record.read(in))
            break;
        records.append(record);
    }
    // Eight buttons plus the linked address. The linked record follows the buttons, so it is at
    // index 8.
    ASSERT_EQ(records.size(), 9);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(records[i].block, kButtonRowBlock);
        EXPECT_EQ(records[i].parameter, kButtonRowParameter);
        EXPECT_EQ(records[i].channel, i);
        EXPECT_EQ(records[i].value, i == 2 ? 1 : 0);
    }
    EXPECT_EQ(records[8].block, kSoloBlock);
    EXPECT_EQ(records[8].parameter, kSoloParameter);
    EXPECT_EQ(records[8].value, 1);
}

TEST_F(BoundRowTest, InformationNamesTheButtonUnderThePointer) {
    bind();
    // With no button held this is hovering, so it selects the address to show without toggling
    // anything. The point at (300, 300) further down is outside the 208 x 15 row.
    buttonRowMouse(*row, QEvent::MouseMove, on(*row, 3), Qt::NoButton, Qt::NoButton);
    QList<IMemAPI::TSingleAddress*> list = row->getAddressList();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first()->channel, 3);
    EXPECT_GE(memory.informationShown, 1);
    buttonRowMouse(*row, QEvent::MouseMove, QPoint(300, 300), Qt::NoButton, Qt::NoButton);
    EXPECT_GE(memory.informationHidden, 1);
}

TEST_F(BoundRowTest, RebindingReplacesTheNotifiersAndDestructionLeavesTheObservers) {
    bind();
    QPointer<CSimpleNotifier_tollan> first = row->notifiers().first();
    row->setNamedAddress(QStringLiteral("00Row/Switch;01Row/Switch"));
    // The pointer is null without any event being processed, so the old notifier is destroyed
    // during the call and not later.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(row->notifiers().size(), 2);
    bind();
    // Button 5 has no address any more. The click still writes the two buttons that have one.
    buttonRowClick(*row, on(*row, 5));
    // Only the buttons with an address are written.
    EXPECT_EQ(memory.writes.size(), 2u);
    const int before = memory.unregistrations.load();
    delete row;
    row = nullptr;
    EXPECT_GT(memory.unregistrations.load(), before);
    // The row is gone, so this change must find no observer of it; a notifier left registered
    // would be called after its destruction.
    memory.change(kButtonRowBlock, kButtonRowParameter, 1, 1);
}

} // namespace
