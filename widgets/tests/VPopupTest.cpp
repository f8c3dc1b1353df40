// The value pop-up list: rows and layout of the list window, categories,
// hover arrows with their undo step, the wheel, selecting and cancelling,
// the spin part, and the pictures of list and control.
#include "StepMemAPI.h"
#include "TestImages.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/VPopup.h"

#include <gtest/gtest.h>

#include <QRegion>

#include <QDataStream>
#include <QKeyEvent>
#include <QWheelEvent>

#include <thread>

namespace {

using tollan_test::drainEvents;
using tollan_test::renderWidget;
using tollan_test::ServerUse;
using tollan_test::StepMemAPI;

constexpr short kPopBlock = 9;
constexpr short kPopParameter = 30;
constexpr short kPopChannel = 3;

const QColor kVPopupWhite(255, 255, 255);
const QColor kEven(200, 0, 0);
const QColor kOdd(0, 200, 0);
const QColor kSelect(0, 0, 200);
const QColor kFocus(200, 200, 0);
const QColor kPartition(0, 200, 200);

using Window = CVPopupPrivatePopup_tollan;

// Builds the event by hand and delivers it with sendEvent, so the widget's handler has run by the
// time this returns and the stack event may go out of scope. The target is the widget passed in,
// whatever the window system would have chosen, which lets a test send a press to the control
// while the list window is open. button is what caused the event; held is the state after it.
void popMouse(QWidget& widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
              Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// A move with no button held. The held state matters: with the left button down, a list opened
// from the spin part treats the same move as a drag and does not hover its rows.
void hover(QWidget& widget, const QPoint& at) {
    popMouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
}

// Press and release at one point. The press reports the left button as held and the release
// reports none, because Qt gives the button state as it is after the event.
void vPopupClick(QWidget& widget, const QPoint& at) {
    popMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    popMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// delta is the vertical angle delta, where 120 is one notch of an ordinary wheel and positive
// means turned away from the user. The pixel delta stays empty, so a handler has just the angle to
// work from. One call with 120 or -120 is expected to move by one step.
void popWheel(QWidget& widget, const QPoint& at, int delta) {
    QWheelEvent event(QPointF(at), QPointF(widget.mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &event);
}

// The key event carries no text and no modifiers. Pass QEvent::KeyRelease for the tests in which
// letting go of a key, and not pressing it, closes the list.
void popKey(QWidget& widget, int code, QEvent::Type type = QEvent::KeyPress) {
    QKeyEvent event(type, code, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// Joins the labels with semicolons, the separator setLabels splits at: a count of 3 gives
// "v0;v1;v2". The number in a label equals its item index, so "v5" is the text of value 5. A count
// of 0 gives an empty string.
QString numberedLabels(int count, const QString& prefix = QStringLiteral("v")) {
    QStringList labels;
    for (int i = 0; i < count; ++i)
        labels.append(prefix + QString::number(i));
    return labels.join(QLatin1Char(';'));
}

// A probe inside a row, clear of its left-aligned text.
QPoint rowProbe(const QRect& row) {
    // QRect::right() is the last pixel inside the rectangle, so for a row 80 wide starting at x =
    // 40 the probe is at x = 117, two pixels in from the edge. A label long enough to reach that
    // far would spoil the colour checks, so picture tests use short labels.
    return QPoint(row.right() - 2, row.center().y());
}

// A control on a page: text row 80 x 12 at (0, 2), spin part at (100, 0),
// rows 15 pixels apart, category column 30 wide left of the list.
class VPopupTest : public ::testing::Test {
protected:
    // The sizes set here are the basis of the numbers in the tests below. Changing one of them
    // moves rows, masks and probe points, so recheck the literal coordinates and offsets when you
    // do.
    VPopupTest() {
        page.setGeometry(100, 100, 400, 400);
        control = new CVPopup_tollan(&page);
        control->setGeometry(50, 200, 120, 20);
        control->setProperty("selectRect", QRect(0, 2, 80, 12));
        control->setProperty("spinRect", QRect(100, 0, 16, 16));
        // Relative to the control. It puts the window's origin 40 left of and 190 above the
        // control, so the select rectangle at (0, 2) lands at (40, 192) in the window. With 13
        // rows the current one is row 6, which makes row 0 start at 192 - 6 * 15 = 102.
        control->setProperty("popupGeometry", QRect(-40, -190, 200, 400));
        // Row height 12 from the select rectangle plus this spacer gives the distance of 15 pixels
        // between row tops.
        control->setProperty("popupItemVSpacer", 3);
        control->setProperty("categoryWidth", 30);
        control->setProperty("categoryHSpacer", 2);
        control->setProperty("spinImage", tollan_test::spriteSheet(2, 3, QSize(16, 16)));
        // The fixture does not show the page, and Qt polishes a widget when it is first shown.
        // Forcing it here makes the control finish its set-up, after the properties it depends on
        // have been given.
        control->ensurePolished();
    }
    // Deletes the control before the members go, then runs the events still queued while the page
    // and the server use are alive. A derived fixture may already have deleted the control; it
    // must then have set the pointer to null, which makes this delete do nothing.
    ~VPopupTest() override {
        delete control;
        drainEvents();
    }
    // Opens the list directly, without a mouse event, and returns the control's window. With
    // containsSelectRect true the current row starts out hovered, as after a press inside the
    // select rectangle. The window belongs to the control and is used again at the next opening,
    // so tests keep the pointer across popupClose and do not delete it.
    Window* open(bool containsSelectRect = false) {
        control->popupOpen(false, containsSelectRect);
        return control->listWindow();
    }

    // Declared first, so it is constructed before the widgets and destroyed after them.
    ServerUse server;
    QWidget page;
    CVPopup_tollan* control = nullptr;
};

TEST_F(VPopupTest, MetaObjectsSizesAndSignatures) {
    // The meta-object name differs from the C++ class name. Code that looks a class up by its
    // string sees this one, so renaming the C++ class must not change it.
    EXPECT_STREQ(control->metaObject()->className(), "CVPopup");
    EXPECT_EQ(control->sizeHint(), QSize(100, 100));
    EXPECT_EQ(control->minimumSizeHint(), QSize(0, 0));
    const QMetaObject* meta = control->metaObject();
    // Slots are looked up by their normalised signature, and indexOfSlot gives -1 for an unknown
    // one. A slot with default arguments is registered once for each shorter form, which is why
    // openConfirm appears with two, one and no parameters; dropping a default would break
    // connections made by string.
    for (const char* slot : {"process(const Q_UINT8*,int,Q_UINT32)", "openConfirm(bool,bool)", "openConfirm(bool)",
                             "openConfirm()", "selectCancel()", "valueChange(int)", "setNamedAddress(QString)"})
        EXPECT_GE(meta->indexOfSlot(slot), 0) << slot;
    for (const char* signal : {"valueChanged(QString)", "categoryChanged(QString)", "selected(int)"})
        EXPECT_GE(meta->indexOfSignal(signal), 0) << signal;
    ASSERT_NE(control->spin(), nullptr);
    EXPECT_STREQ(control->spin()->metaObject()->className(), "CSpinButton");
    // The sprite sheet from the fixture has two columns, and these are the two image categories.
    // The control uses image 0 while closed and image 1 while the spin part sits in the open list.
    EXPECT_EQ(control->spin()->nImageCategories(), 2);
    EXPECT_EQ(control->property("popupItems").toInt(), 13);
    EXPECT_EQ(control->property("trimLabel").toString(), QStringLiteral("..."));
}

// The rows split around the current one as above = (n - 1) / 2 and below = n / 2 in whole numbers,
// with n raised to at least 1. For n = 4 that is 3 / 2 = 1 above and 4 / 2 = 2 below, so an even
// count puts the extra row below. Zero and -3 both end as the single current row.
TEST_F(VPopupTest, RowsAboveAndBelowTheCurrentRow) {
    struct Case {
        int popupItems;
        int above;
        int below;
        int rows;
    };
    const Case cases[] = {{13, 6, 6, 13}, {4, 1, 2, 4}, {0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 1, 2}, {-3, 0, 0, 1}};
    control->setLabels(numberedLabels(30));
    for (const Case& c : cases) {
        control->setProperty("popupItems", c.popupItems);
        Window* window = open();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->above(), c.above) << c.popupItems;
        EXPECT_EQ(window->below(), c.below) << c.popupItems;
        EXPECT_EQ(window->rows(), c.rows) << c.popupItems;
        // Closing between cases makes the next open() lay the window out again with the new
        // popupItems.
        control->popupClose();
    }
}

TEST_F(VPopupTest, FewItemsWithoutLoopLeaveRowsEmptyAndNoArrows) {
    control->setLabels(QStringLiteral("a;b;c"));
    Window* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->itemCount(), 3);
    // The current item stays in row 6 even when the list is short. Item 0 is current, so items 0
    // to 2 take rows 6 to 8 and the remaining rows hold nothing, which itemAtRow reports as -1.
    EXPECT_EQ(window->firstDrawnRow(), 6);
    EXPECT_EQ(window->lastDrawnRow(), 8);
    for (int row = 0; row < 13; ++row)
        EXPECT_EQ(window->itemAtRow(row), row >= 6 && row <= 8 ? row - 6 : -1) << row;
    // Three items are fewer than 13 rows, so the arrow areas themselves are invalid. That differs
    // from an arrow that has an area but is hidden because the list is at its end; itemUpShown and
    // itemDownShown are false in both cases.
    EXPECT_FALSE(window->itemUpArea().isValid());
    EXPECT_FALSE(window->itemDownArea().isValid());
    EXPECT_FALSE(window->itemUpShown());
    EXPECT_FALSE(window->itemDownShown());
    // Empty rows are not hit.
    EXPECT_EQ(window->hitTest(window->rowRect(2).center()), -1);
    EXPECT_EQ(window->hitTest(window->rowRect(7).center()), 7);
    // The spacer between rows is not a row.
    EXPECT_EQ(window->hitTest(window->rowRect(7).bottomLeft() + QPoint(1, 2)), -1);
}

// A list that does not loop shows no empty band: opened at its first item the
// window shows from that item down (keeping the full list's margin), so what
// lies under the empty rows stays in sight; once the up arrow shows at the
// list's top, and from the middle of the list, the whole window shows; at the
// last item the band below goes.
TEST_F(VPopupTest, EmptyRowsOfAListThatDoesNotLoopAreNotShown) {
    control->setProperty("popupBackgroundColor", kVPopupWhite);
    control->setProperty("itemUpImage", tollan_test::spriteSheet(1, 2, QSize(80, 10)));
    control->setProperty("itemDownImage", tollan_test::spriteSheet(1, 2, QSize(80, 10)));
    control->setLabels(numberedLabels(30));
    control->setValue(0);
    Window* window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->firstDrawnRow(), 6);
    // The up arrow is 10 high and ends just above row 0, so it spans y = 92 to 101 and the margin
    // is 92. Row 6 starts at 192, hence top = 192 - 92 = 100, and the mask covers the lower 300 of
    // the window's 400 pixels.
    const int margin = window->itemUpArea().top();
    ASSERT_GT(margin, 0);
    const int top = window->rowRect(6).top() - margin;
    EXPECT_EQ(window->mask().boundingRect(), QRect(0, top, window->width(), window->height() - top));
    // Drawn: the rows from the first item down; the band above stays unpainted.
    const QColor none(255, 0, 255);
    QImage image = renderWidget(*window, none);
    EXPECT_EQ(image.pixelColor(window->itemUpArea().center()), none);
    EXPECT_EQ(image.pixelColor(5, top - 1), none);
    EXPECT_EQ(image.pixelColor(5, top), kVPopupWhite);
    EXPECT_NE(image.pixelColor(rowProbe(window->rowRect(6))), none);
    EXPECT_EQ(image.pixelColor(window->itemDownArea().center()), tollan_test::cellColor(0, 0));
    // One step down: the up arrow shows at the list's top, and the window whole.
    window->setCurrentIndex(1);
    EXPECT_TRUE(window->mask().isEmpty());
    control->popupClose();
    // Item 15 in row 6 puts items 9 to 21 in rows 0 to 12. No row is empty, so there is nothing to
    // cut off.
    control->setValue(15);
    window = open();
    EXPECT_TRUE(window->mask().isEmpty());
    control->popupClose();
    control->setValue(29);
    window = open();
    // The same cut mirrored at the lower end. Row 6 ends at 203, the down arrow at 303, and 399 -
    // 303 leaves a margin of 96, so the last visible line is 203 + 96 = 299. QRect::bottom() is
    // itself inside the rectangle, therefore the mask's height is bottom + 1.
    const int bottom = window->rowRect(6).bottom() + (window->height() - 1 - window->itemDownArea().bottom());
    EXPECT_EQ(window->mask().boundingRect(), QRect(0, 0, window->width(), bottom + 1));
    image = renderWidget(*window, none);
    EXPECT_EQ(image.pixelColor(5, bottom + 1), none);
    EXPECT_EQ(image.pixelColor(5, bottom), kVPopupWhite);
    control->popupClose();
}

TEST_F(VPopupTest, ManyItemsWithLoopFillEveryRowAndShowBothArrows) {
    control->setProperty("loop", true);
    control->setLabels(numberedLabels(20));
    Window* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->firstDrawnRow(), 0);
    EXPECT_EQ(window->lastDrawnRow(), 12);
    // With loop on, the rows around the current item wrap past the ends. Item 0 is in row 6, so
    // row 0 holds (0 - 6 + 20) % 20 = 14 and row 12 holds item 6. Adding the count before the
    // modulo keeps the left side from going negative.
    for (int row = 0; row < 13; ++row)
        EXPECT_EQ(window->itemAtRow(row), (row - 6 + 20) % 20) << row;
    EXPECT_TRUE(window->itemUpShown());
    EXPECT_TRUE(window->itemDownShown());
    // Directly above and below the list, as wide, a row high without images.
    EXPECT_EQ(window->itemUpArea().bottom() + 1, window->listArea().top());
    EXPECT_EQ(window->itemDownArea().top(), window->listArea().bottom() + 1);
    EXPECT_EQ(window->itemUpArea().width(), window->listArea().width());
    EXPECT_EQ(window->itemDownArea().height(), 12);
    // As many items as rows need no arrows even with loop.
    control->popupClose();
    control->setLabels(numberedLabels(13));
    window = open();
    EXPECT_FALSE(window->itemUpArea().isValid());
}

TEST_F(VPopupTest, CategoriesFromTheItemTexts) {
    // The separator must be set before the labels here, since the control's own text is checked
    // right after setLabels and already lacks the category part.
    control->setProperty("categorySplit", QStringLiteral("/"));
    control->setLabels(QStringLiteral("A/a1;A/a2;B/b1;A/a3"));
    EXPECT_EQ(control->text(), QStringLiteral("a1"));
    Window* window = open();
    ASSERT_NE(window, nullptr);
    // A category entry stands for a run of neighbouring items with the same category, not for a
    // distinct name. Item 3 returns to A after B, so A is listed twice and the item's entry number
    // is 2, not 0. Merging equal names would break the link from an entry to its first item.
    EXPECT_EQ(window->categoryNames(), (QStringList{"A", "B", "A"}));
    EXPECT_EQ(window->itemCategories(), (QList<int>{0, 0, 1, 2}));
    EXPECT_EQ(window->itemTexts(), (QStringList{"a1", "a2", "b1", "a3"}));
    // Three entries in 13 rows: all visible, centred in the column.
    EXPECT_EQ(window->visibleCategoryRows(), 3);
    // Three entries in 13 rows leave 10 free, half of them above: 5 rows of 15 pixels, so the
    // column starts 75 pixels down.
    EXPECT_EQ(window->categoryOffset(), 5 * 15);
    EXPECT_FALSE(window->categoryUpArea().isValid());
    // The column ends categoryHSpacer + 1 pixels left of the list.
    EXPECT_EQ(window->categoryArea().right(), window->listArea().left() - 3);
    EXPECT_EQ(window->categoryArea().width(), 30);
    control->popupClose();

    // Without the separator the category is empty; a label keeps further separators.
    control->setLabels(QStringLiteral("x;B/b;C/c/d"));
    window = open();
    EXPECT_EQ(window->categoryNames(), (QStringList{"", "B", "C"}));
    EXPECT_EQ(window->itemTexts(), (QStringList{"x", "b", "c/d"}));
    // Without a separator splitCategory leaves the category argument as it was and sets just the
    // label. A caller that wants an empty category must clear the variable before the call.
    QString category = QStringLiteral("kept");
    QString label;
    control->splitCategory(QStringLiteral("plain"), category, label);
    EXPECT_EQ(category, QStringLiteral("kept"));
    EXPECT_EQ(label, QStringLiteral("plain"));
}

TEST_F(VPopupTest, TheCurrentRowLiesOverTheSelectRectangle) {
    control->setLabels(numberedLabels(10));
    const QRect select = control->property("selectRect").toRect();
    // An item at the start and one further on: the current row keeps its place over the select
    // rectangle and the items move around it, so the user sees the value where it was in the
    // closed control.
    for (int value : {0, 7}) {
        control->setValue(value);
        Window* window = open();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->currentIndex(), value);
        const QRect row = window->rowRect(window->above());
        EXPECT_EQ(window->mapToGlobal(row.topLeft()), control->mapToGlobal(select.topLeft())) << value;
        EXPECT_EQ(row.size(), select.size());
        EXPECT_EQ(window->geometry(), QRect(control->mapToGlobal(QPoint(-40, -190)), QSize(200, 400)));
        EXPECT_EQ(window->mapToGlobal(window->spinArea().topLeft()), control->mapToGlobal(QPoint(100, 0)));
        // The spin part moved into the window at the same place on the screen.
        ASSERT_NE(control->spin(), nullptr);
        // There is one spin part, handed to the window at opening and back to the control at
        // closing. While in the list it shows image 1, has its direction inverted and does not act
        // on the memory API by itself; closing must undo these settings as well as the parent and
        // the geometry, or the closed control would step the wrong way.
        EXPECT_EQ(control->spin()->parentWidget(), window);
        EXPECT_EQ(control->spin()->currentImage(), 1);
        EXPECT_FALSE(control->spin()->actionAccordingToMemAPI());
        EXPECT_TRUE(control->spin()->invertedControls());
        control->popupClose();
        EXPECT_EQ(control->spin()->parentWidget(), control);
        EXPECT_EQ(control->spin()->geometry(), QRect(100, 0, 16, 16));
        EXPECT_EQ(control->spin()->currentImage(), 0);
        EXPECT_TRUE(control->spin()->actionAccordingToMemAPI());
        EXPECT_FALSE(control->spin()->invertedControls());
        EXPECT_FALSE(control->isOpen());
    }
}

TEST_F(VPopupTest, StripesStayWithTheirItemsAndTheCurrentRowIsSelected) {
    control->setProperty("popupBackgroundColor", kVPopupWhite);
    control->setProperty("evenLineColor", kEven);
    control->setProperty("oddLineColor", kOdd);
    control->setProperty("selectBackgroundColor", kSelect);
    control->setProperty("focusBackgroundColor", kFocus);
    control->setLabels(numberedLabels(20));
    control->setValue(5);
    Window* window = open();
    ASSERT_NE(window, nullptr);
    QImage image = renderWidget(*window);
    // At opening the colours follow the row numbers: rows 4 and 8 are even, rows 5 and 7 odd. Item
    // 5 is current in row 6, so item 4 in row 5 gets the odd colour. The selected row's own stripe
    // is covered by the selection colour.
    EXPECT_EQ(image.pixelColor(rowProbe(window->rowRect(6))), kSelect);
    EXPECT_EQ(image.pixelColor(rowProbe(window->rowRect(5))), kOdd);
    EXPECT_EQ(image.pixelColor(rowProbe(window->rowRect(7))), kOdd);
    EXPECT_EQ(image.pixelColor(rowProbe(window->rowRect(4))), kEven);
    EXPECT_EQ(image.pixelColor(rowProbe(window->rowRect(8))), kEven);
    // The spacer shows the background.
    EXPECT_EQ(image.pixelColor(window->rowRect(8).bottomRight() + QPoint(-2, 1)), kVPopupWhite);

    // One item on: every item keeps its colour (item 5 moves to row 5).
    control->setValue(6);
    EXPECT_EQ(window->currentIndex(), 6);
    EXPECT_TRUE(window->parity());
    image = renderWidget(*window);
    EXPECT_EQ(image.pixelColor(rowProbe(window->rowRect(6))), kSelect);
    EXPECT_EQ(image.pixelColor(rowProbe(window->rowRect(5))), kEven);
    EXPECT_EQ(image.pixelColor(rowProbe(window->rowRect(4))), kOdd);
    EXPECT_EQ(image.pixelColor(rowProbe(window->rowRect(7))), kEven);
    control->popupClose();

    // Opened over the select rectangle, the current row shows as hovered.
    window = open(true);
    // The hover target of an item row is the row's number in the window, not the item's index, so
    // it is compared with above().
    EXPECT_EQ(window->hoverTarget(), window->above());
    image = renderWidget(*window);
    EXPECT_EQ(image.pixelColor(rowProbe(window->rowRect(6))), kFocus);
}

TEST_F(VPopupTest, PartitionLinesBetweenCategories) {
    control->setProperty("popupBackgroundColor", kVPopupWhite);
    control->setProperty("partitionColor", kPartition);
    control->setProperty("categorySplit", QStringLiteral("/"));
    control->setLabels(QStringLiteral("A/a1;A/a2;B/b1;A/a3"));
    Window* window = open();
    ASSERT_NE(window, nullptr);
    const QImage image = renderWidget(*window);
    // Items 0..3 in rows 6..9; lines above items 2 and 3 only, at top - 3 / 2 - 1.
    for (int row = 7; row <= 9; ++row) {
        const QRect area = window->rowRect(row);
        // The spacer is 3 pixels, top - 3 to top - 1. The line is one pixel thick at top - 3 / 2 -
        // 1 = top - 2, in the middle, and the two neighbours must stay background. Row 7 holds
        // item 1, which shares category A with item 0 and so gets no line.
        const QColor line = image.pixelColor(area.left() + 40, area.top() - 2);
        EXPECT_EQ(line, row >= 8 ? kPartition : kVPopupWhite) << row;
        EXPECT_EQ(image.pixelColor(area.left() + 40, area.top() - 1), kVPopupWhite) << row;
        EXPECT_EQ(image.pixelColor(area.left() + 40, area.top() - 3), kVPopupWhite) << row;
    }
}

TEST_F(VPopupTest, CategoryRowSelectsItsFirstItemAndKeepsTheListOpen) {
    control->setProperty("categorySplit", QStringLiteral("/"));
    control->setLabels(QStringLiteral("A/a1;A/a2;B/b1;A/a3"));
    QList<int> chosen;
    QObject::connect(control, &CVPopup_tollan::selected, [&](int v) { chosen.append(v); });
    Window* window = open();
    ASSERT_NE(window, nullptr);
    const QPoint bRow = window->categoryRowRect(1).center();
    // Category entries have negative targets, entry 1 being -7, to keep them apart from the item
    // rows, which count from 0, and from the arrows and -1 for nothing hit.
    EXPECT_EQ(window->hitTest(bRow), -7);
    vPopupClick(*window, bRow);
    EXPECT_EQ(control->value(), 2);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.last(), 2);
    EXPECT_TRUE(control->isOpen());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->currentIndex(), 2);
    // The second entry of A starts at item 3.
    vPopupClick(*window, window->categoryRowRect(2).center());
    EXPECT_EQ(control->value(), 3);
    EXPECT_EQ(control->text(), QStringLiteral("a3"));
}

TEST_F(VPopupTest, ItemRowClickSelectsAndCloses) {
    control->setLabels(numberedLabels(10));
    control->setValue(3);
    QList<int> chosen;
    QObject::connect(control, &CVPopup_tollan::selected, [&](int v) { chosen.append(v); });
    Window* window = open();
    ASSERT_NE(window, nullptr);
    // Two rows below the current item 3 is item 5. Unlike a click in the category column, this one
    // ends the choice: selected is emitted once, the list closes, and the control's text follows.
    vPopupClick(*window, window->rowRect(window->above() + 2).center());
    EXPECT_EQ(control->value(), 5);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.last(), 5);
    EXPECT_FALSE(control->isOpen());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(control->text(), QStringLiteral("v5"));
    // A press on one row and a release on another selects nothing.
    window = open();
    // With item 5 in row 6, rows 4 and 8 hold items 3 and 7, so both points hit a real row and it
    // is the mismatch that cancels the choice. The release must still clear the pressed target, or
    // the next release could match an old press.
    popMouse(*window, QEvent::MouseButtonPress, window->rowRect(4).center(), Qt::LeftButton, Qt::LeftButton);
    popMouse(*window, QEvent::MouseButtonRelease, window->rowRect(8).center(), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(control->value(), 5);
    EXPECT_TRUE(control->isOpen());
    EXPECT_EQ(window->pressedTarget(), -1);
}

TEST_F(VPopupTest, HoveringAnArrowScrollsAfter300ThenEvery100Ms) {
    control->setLabels(numberedLabels(20));
    Window* window = open();
    ASSERT_NE(window, nullptr);
    // Targets -2 and -3 are the item up and down arrows. Entering an arrow starts the timer but
    // does not step yet; the value changes with the first repeat.
    hover(*window, window->itemDownArea().center());
    EXPECT_EQ(window->hoverTarget(), -3);
    EXPECT_EQ(window->highlightedArrow(), -3);
    EXPECT_TRUE(window->repeatTimer().isActive());
    EXPECT_EQ(window->repeatTimer().interval(), 300);
    // Called directly instead of waiting for the timer, which keeps the test independent of real
    // time. The first call also shortens the interval from 300 to 100 milliseconds.
    window->arrowRepeat();
    EXPECT_EQ(control->value(), 1);
    EXPECT_EQ(window->currentIndex(), 1);
    EXPECT_EQ(window->repeatTimer().interval(), 100);
    window->arrowRepeat();
    EXPECT_EQ(control->value(), 2);
    // Off the arrow the repeat ends.
    hover(*window, window->rowRect(3).center());
    EXPECT_EQ(window->highlightedArrow(), -1);
    EXPECT_FALSE(window->repeatTimer().isActive());
    // The up arrow, hidden at the first item without loop, does not highlight.
    control->setValue(0);
    // The area still exists and can be pointed at, because the list is longer than the window.
    // Whether the arrow is shown decides whether it highlights and repeats, so a hover here must
    // not start the timer.
    hover(*window, window->itemUpArea().center());
    EXPECT_EQ(window->highlightedArrow(), -1);
    EXPECT_FALSE(window->repeatTimer().isActive());
}

TEST_F(VPopupTest, LoopWrapsOnlyOnTheFirstStepOfAHover) {
    control->setProperty("loop", true);
    control->setLabels(numberedLabels(20));
    control->setValue(19);
    Window* window = open();
    ASSERT_NE(window, nullptr);
    // A fresh hover at the last item may wrap, so its first step goes from 19 to 0.
    hover(*window, window->itemDownArea().center());
    window->arrowRepeat();
    EXPECT_EQ(control->value(), 0);

    // Leaving the arrow ends the old hover; without this move the next steps would count as its
    // continuation and not as a first step.
    hover(*window, window->rowRect(3).center());
    control->setValue(18);
    hover(*window, window->itemDownArea().center());
    window->arrowRepeat();
    EXPECT_EQ(control->value(), 19);
    // The second step of the same hover stops at 19 instead of wrapping, and the highlight goes
    // out. This lets a user hold the pointer on the arrow and come to rest at the end of a looping
    // list.
    window->arrowRepeat();
    EXPECT_EQ(control->value(), 19);
    EXPECT_EQ(window->highlightedArrow(), -1);
    // Wrapping backwards on a fresh hover of the up arrow.
    hover(*window, window->rowRect(3).center());
    control->setValue(0);
    hover(*window, window->itemUpArea().center());
    window->arrowRepeat();
    EXPECT_EQ(control->value(), 19);
    // The value rises from 0 to 19, yet the direction is that of a backward step. It follows the
    // step taken, not the difference between the old and the new value, so a wrap scrolls the same
    // way as its neighbours.
    EXPECT_EQ(window->direction(), Window::kDirectionDown);
}

TEST_F(VPopupTest, WheelInTheListStepsAndHighlightsBriefly) {
    control->setLabels(numberedLabels(10));
    control->setValue(4);
    Window* window = open();
    ASSERT_NE(window, nullptr);
    const QPoint inList = window->rowRect(3).center();
    // In the open list of an unbound control a notch towards the user goes forward, 4 to 5. On the
    // closed control the wheel works the other way round, where 120 raises the value.
    popWheel(*window, inList, -120);
    EXPECT_EQ(control->value(), 5);
    EXPECT_EQ(window->highlightedArrow(), -3);
    EXPECT_TRUE(window->wheelHighlightTimer().isActive());
    // Stands in for the timer running out. The highlight made by a wheel step has no hover to end
    // it, so this handler is what switches it off.
    window->wheelHighlightDone();
    EXPECT_FALSE(window->wheelHighlightTimer().isActive());
    EXPECT_EQ(window->highlightedArrow(), -1);
    popWheel(*window, inList, 120);
    EXPECT_EQ(control->value(), 4);
    EXPECT_EQ(window->highlightedArrow(), -2);
    // Refused at the end without loop.
    control->setValue(9);
    // Value 9 is the last of ten items, so the step is refused. A refused step must not light the
    // arrow, and the highlight left by the earlier notch has to be gone too.
    popWheel(*window, inList, -120);
    EXPECT_EQ(control->value(), 9);
    EXPECT_EQ(window->highlightedArrow(), -1);
    // Over the spin area the list does not step.
    popWheel(*window, window->spinArea().center(), 120);
    EXPECT_EQ(control->value(), 9);
}

TEST_F(VPopupTest, CategoryColumnScrollsWhenItHasMoreEntriesThanRows) {
    control->setProperty("popupItems", 4);
    control->setProperty("categorySplit", QStringLiteral("/"));
    control->setLabels(QStringLiteral("A/1;B/2;C/3;D/4;E/5;F/6"));
    control->setValue(5);
    Window* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->visibleCategoryRows(), 4);
    // Six entries in four rows: the first visible one can be at most 6 - 4 = 2. The current item
    // belongs to entry 5, which needs exactly that position, so entries 2 to 5 show, up is
    // possible and down is not.
    EXPECT_EQ(window->firstVisibleCategory(), 2);
    EXPECT_EQ(window->categoryOffset(), 0);
    EXPECT_TRUE(window->categoryUpShown());
    EXPECT_FALSE(window->categoryDownShown());
    // Target -4 is the category up arrow. The wheel over this column scrolls the column alone,
    // leaving entry 5 of the current item out of sight until the current item moves.
    popWheel(*window, window->categoryArea().center(), 120);
    EXPECT_EQ(window->firstVisibleCategory(), 1);
    EXPECT_EQ(window->highlightedArrow(), -4);
    // Moving the current item brings its category back into view.
    control->setValue(0);
    EXPECT_EQ(window->firstVisibleCategory(), 0);
    control->setValue(5);
    EXPECT_EQ(window->firstVisibleCategory(), 2);
    hover(*window, window->categoryUpArea().center());
    EXPECT_EQ(window->highlightedArrow(), -4);
    // The repeat serves the category arrows as well, but there it moves the column. The value must
    // stay at 5, so no item is chosen by scrolling.
    window->arrowRepeat();
    EXPECT_EQ(window->firstVisibleCategory(), 1);
    EXPECT_EQ(control->value(), 5);
}

TEST_F(VPopupTest, IndexesAreBoundedByTheirLists) {
    control->setLabels(QStringLiteral("a;b;c"));
    Window* window = open();
    ASSERT_NE(window, nullptr);
    // Out-of-range indexes are treated differently in the two classes. The window does not clamp:
    // 5 in a list of three leaves index 0, not 2. The control's popupSelected clamps to its range,
    // so 99 becomes 2 and -99 becomes 0.
    window->setCurrentIndex(5);
    EXPECT_EQ(window->currentIndex(), 0);
    window->setCurrentIndex(-1);
    EXPECT_EQ(window->currentIndex(), 0);
    control->popupSelected(99);
    EXPECT_EQ(control->value(), 2);
    control->popupSelected(-99);
    EXPECT_EQ(control->value(), 0);
    control->popupClose();

    // No labels at all: a single empty value, nothing drawn, nothing hit.
    control->setLabels(QString());
    EXPECT_EQ(control->maximum(), 0);
    window = open();
    EXPECT_EQ(window->itemCount(), 0);
    // An empty list is expressed as a last row before the first, so a loop from first to last runs
    // zero times. Painting, stepping and the wheel are then exercised to show that none of them
    // relies on there being an item.
    EXPECT_LT(window->lastDrawnRow(), window->firstDrawnRow());
    EXPECT_EQ(window->hitTest(window->rowRect(6).center()), -1);
    EXPECT_EQ(window->itemAtRow(6), -1);
    const QImage image = renderWidget(*window);
    EXPECT_FALSE(image.isNull());
    window->arrowRepeat();
    popWheel(*window, window->rowRect(6).center(), -120);
    EXPECT_EQ(control->value(), 0);
}

TEST_F(VPopupTest, UnboundControlFollowsItsSpinPartAndLabels) {
    control->setLabels(QStringLiteral("low;mid;high"));
    // Without a bound parameter the labels set the range: three labels give 0 to 2, and the spin
    // part gets the same maximum. Both must change together, because keys on the control are
    // handled by the spin part.
    EXPECT_EQ(control->maximum(), 2);
    ASSERT_NE(control->spin(), nullptr);
    EXPECT_EQ(control->spin()->maximum(), 2);
    EXPECT_EQ(control->text(), QStringLiteral("low"));
    // Keys on the control are the spin part's.
    popKey(*control, Qt::Key_Up);
    EXPECT_EQ(control->value(), 1);
    EXPECT_EQ(control->spin()->value(), 1);
    EXPECT_EQ(control->labelIndex(), 1);
    EXPECT_EQ(control->text(), QStringLiteral("mid"));
    // The wheel too, wherever it is over the control.
    popWheel(*control, QPoint(5, 10), 120);
    EXPECT_EQ(control->value(), 2);
    // The point lies to the right of the 120 pixel wide control. One notch towards the user would
    // lower the value to 1, so staying at 2 shows that the position is checked.
    popWheel(*control, QPoint(500, 10), -120);
    EXPECT_EQ(control->value(), 2);
    // Return tells the value chosen.
    QList<int> chosen;
    QObject::connect(control, &CVPopup_tollan::selected, [&](int v) { chosen.append(v); });
    popKey(*control, Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.last(), 2);
    // Shorter labels keep the value inside the list.
    control->setLabels(QStringLiteral("one;two"));
    EXPECT_EQ(control->value(), 1);
    EXPECT_EQ(control->text(), QStringLiteral("two"));
}

TEST_F(VPopupTest, SpinPartStepsSetTheScrollDirection) {
    control->setLabels(numberedLabels(10));
    control->setValue(4);
    Window* window = open();
    ASSERT_NE(window, nullptr);
    control->spin()->stepBy(1);
    // A step forward through the list is kDirectionUp, since the rows move upwards under the fixed
    // current row. The direction is not a statement about which arrow was used.
    EXPECT_EQ(window->direction(), Window::kDirectionUp);
    EXPECT_EQ(control->value(), 5);
    control->spin()->stepBy(-1);
    EXPECT_EQ(window->direction(), Window::kDirectionDown);
    EXPECT_EQ(window->currentIndex(), 4);
    // Keys in the list window are the spin part's; unbound the lower half
    // (and Down) steps forward through the list.
    popKey(*window, Qt::Key_Down);
    EXPECT_EQ(control->value(), 5);
    // Escape closes; unbound there is nothing to write back.
    popKey(*window, Qt::Key_Escape);
    EXPECT_FALSE(control->isOpen());
    EXPECT_EQ(control->value(), 5);
}

TEST_F(VPopupTest, ClosedControlPaintsItsSelectRectangle) {
    control->setProperty("backgroundColor", kEven);
    control->setLabels(QStringLiteral("a;b"));
    const QImage image = renderWidget(*control);
    // The select rectangle covers x 0 to 79 and y 2 to 13. The first probe is inside it and right
    // of the short text; the next two lie just above and to the right of it and must keep the fill
    // colour of the test image, because the closed control paints no background there.
    EXPECT_EQ(image.pixelColor(70, 8), kEven);
    EXPECT_EQ(image.pixelColor(70, 1), QColor(255, 0, 255));
    EXPECT_EQ(image.pixelColor(90, 8), QColor(255, 0, 255));
}

TEST_F(VPopupTest, PressOnTheControlOpensOnceAndAHideCloses) {
    control->setLabels(numberedLabels(10));
    control->setValue(2);
    vPopupClick(*control, QPoint(20, 8));
    Window* window = control->listWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(control->isOpen());
    EXPECT_TRUE(window->isVisible());
    // Pressed inside the select rectangle: the current row shows as hovered.
    EXPECT_EQ(window->hoverTarget(), window->above());
    EXPECT_FALSE(window->openedFromSpin());
    // A second press while the list is shown does not lay it out again.
    window->setHoverTarget(-1);
    vPopupClick(*control, QPoint(20, 8));
    EXPECT_EQ(window->hoverTarget(), -1);
    // Any hide of the window closes the list.
    window->hide();
    EXPECT_FALSE(control->isOpen());
    EXPECT_EQ(control->spin()->parentWidget(), control);
    // Pressed outside the select rectangle: nothing shows as hovered.
    vPopupClick(*control, QPoint(90, 8));
    EXPECT_TRUE(control->isOpen());
    EXPECT_EQ(window->hoverTarget(), -1);
}

TEST_F(VPopupTest, OpenedFromTheSpinPartTheDragStaysWithIt) {
    control->setLabels(numberedLabels(10));
    // Invoked by name and without arguments, so the slot's default values apply; they mark the
    // list as opened from the spin part.
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "openConfirm", Qt::DirectConnection));
    Window* window = control->listWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->openedFromSpin());
    const QPoint onRow = window->rowRect(8).center();
    // The button pressed on the spin part is still held, so the drag belongs to that part and must
    // not hover rows. Row 8 holds item 2, a real row, which rules out that -1 comes from an empty
    // one. The first move without a button ends this state.
    popMouse(*window, QEvent::MouseMove, onRow, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(window->openedFromSpin());
    EXPECT_EQ(window->hoverTarget(), -1);
    hover(*window, onRow);
    EXPECT_FALSE(window->openedFromSpin());
    EXPECT_EQ(window->hoverTarget(), 8);
}

TEST_F(VPopupTest, ReleasingReturnOrEscapeInTheSpinPartHidesTheFocusedList) {
    control->setLabels(numberedLabels(10));
    for (int code : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        Window* window = open();
        ASSERT_NE(window, nullptr);
        // Sent by hand, so the test does not depend on the window system giving the list real
        // focus.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(window, &focusIn);
        // The release of an unrelated key must leave the list open; the check below would
        // otherwise pass for a list that closes on whatever key is let go.
        popKey(*window, Qt::Key_A, QEvent::KeyRelease);
        EXPECT_TRUE(control->isOpen()) << code;
        popKey(*window, code, QEvent::KeyRelease);
        EXPECT_FALSE(window->isVisible()) << code;
        EXPECT_FALSE(control->isOpen()) << code;
    }
    // Without the focus the release leaves the list alone.
    Window* window = open();
    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(window, &focusOut);
    popKey(*window, Qt::Key_Return, QEvent::KeyRelease);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(VPopupTest, LongTextsAreShortenedToTheirRows) {
    control->setProperty("trim", true);
    control->setProperty("textOffset", QPoint(4, 0));
    const QString longLabel = QStringLiteral("A very long label that cannot fit in eighty pixels");
    control->setLabels(longLabel + QStringLiteral(";short"));
    EXPECT_TRUE(control->text().endsWith(QStringLiteral("...")));
    // The row is 80 wide and the text starts 4 in, which leaves 76. The dots count as part of the
    // width, so the label has to be cut far enough for them to fit as well.
    EXPECT_LE(control->fontMetrics().horizontalAdvance(control->text()), 76);
    Window* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->itemTexts().at(0).endsWith(QStringLiteral("...")));
    EXPECT_EQ(window->itemTexts().at(1), QStringLiteral("short"));
}

TEST_F(VPopupTest, ArrowImagesAndTheCategoryColumnPicture) {
    control->setProperty("popupBackgroundColor", kVPopupWhite);
    control->setProperty("evenLineColor", kEven);
    control->setProperty("oddLineColor", kOdd);
    control->setProperty("selectBackgroundColor", kSelect);
    // Normal state in the upper half, highlighted in the lower half.
    control->setProperty("itemDownImage", tollan_test::spriteSheet(1, 2, QSize(80, 10)));
    control->setProperty("itemUpImage", tollan_test::spriteSheet(1, 2, QSize(80, 10)));
    control->setProperty("categorySplit", QStringLiteral("/"));
    control->setLabels(QStringLiteral("A/1;A/2;B/3;C/4;C/5;C/6;D/7;D/8"));
    Window* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->itemDownArea().height(), 10);
    QImage image = renderWidget(*window);
    // cellColor takes column and row: (0, 0) is the upper, normal half and (0, 1) the lower half
    // used while the arrow is highlighted. The arrow's height of 10 comes from one half, not from
    // the whole image.
    EXPECT_EQ(image.pixelColor(window->itemDownArea().center()), tollan_test::cellColor(0, 0));
    // The up arrow is not shown at the first item without loop.
    EXPECT_EQ(image.pixelColor(window->itemUpArea().center()), kVPopupWhite);
    // Category rows: the current item's category selected, the others striped
    // by their number.
    EXPECT_EQ(image.pixelColor(rowProbe(window->categoryRowRect(0))), kSelect);
    EXPECT_EQ(image.pixelColor(rowProbe(window->categoryRowRect(1))), kOdd);
    EXPECT_EQ(image.pixelColor(rowProbe(window->categoryRowRect(2))), kEven);
    EXPECT_EQ(image.pixelColor(rowProbe(window->categoryRowRect(3))), kOdd);
    hover(*window, window->itemDownArea().center());
    image = renderWidget(*window);
    EXPECT_EQ(image.pixelColor(window->itemDownArea().center()), tollan_test::cellColor(0, 1));
}

// Adds a parameter memory to the fixture. The control is tied to one address, with two more linked
// to it for undo and cancel; the start values 50, 3 and 4 return in the tests as what has to be
// recorded or restored.
class BoundVPopupTest : public VPopupTest {
protected:
    BoundVPopupTest() {
        memory.nameAddress(QStringLiteral("Voice/Wave"), kPopBlock, kPopParameter);
        memory.nameAddress(QStringLiteral("Voice/Pan"), kPopBlock, 31);
        memory.nameAddress(QStringLiteral("Voice/Width"), kPopBlock, 32);
        memory.setStored(kPopBlock, kPopParameter, kPopChannel, 50);
        memory.setStored(kPopBlock, 31, kPopChannel, 3);
        memory.setStored(kPopBlock, 32, kPopChannel, 4);
        memory.notifyWrites = true;
        // The leading 03 corresponds to kPopChannel, the channel the values above were stored
        // under. Changing one without the other leaves the control reading an address with no
        // prepared value.
        control->setNamedAddress(QStringLiteral("03Voice/Wave"));
        control->setUndoNamedAddressList(QStringLiteral("03Voice/Pan;03Voice/Width"));
    }
    ~BoundVPopupTest() override {
        // The control leaves its observers while the memory still exists.
        delete control;
        control = nullptr;
    }
    // Binds through the page, not the control, so the control is reached as one of the page's
    // children. Tests that need another range or other labels from the start set them before
    // calling this.
    void bind() {
        control->ensurePolished();
        memory.MAPI_assignServer(&page, 0);
    }
    int stored(short parameter = kPopParameter) const { return memory.stored(kPopBlock, parameter, kPopChannel); }

    StepMemAPI memory;
};

TEST_F(BoundVPopupTest, TextFromLabelsOrDisplayStringsWithCategories) {
    // The range 0 to 3 has four values and therefore matches the four labels set below; value 2 is
    // "Y/c". When bound, the memory gives the range, and labels are used if their number fits it.
    memory.maximum = 3;
    memory.setStored(kPopBlock, kPopParameter, kPopChannel, 2);
    control->setProperty("categorySplit", QStringLiteral("/"));
    control->setLabels(QStringLiteral("X/a;X/b;Y/c;Y/d"));
    QStringList labels;
    QObject::connect(control, qOverload<const QString&>(&CVPopup_tollan::valueChanged), [&](const QString& v) { labels.append(v); });
    QStringList categories;
    QObject::connect(control, &CVPopup_tollan::categoryChanged, [&](const QString& v) { categories.append(v); });
    bind();
    EXPECT_TRUE(control->bound());
    EXPECT_TRUE(control->spin()->connected);
    EXPECT_EQ(control->value(), 2);
    EXPECT_EQ(control->text(), QStringLiteral("c"));
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.last(), QStringLiteral("c"));
    EXPECT_EQ(categories.last(), QStringLiteral("Y"));
    // Labels that do not match the range give way to display strings.
    control->setLabels(QStringLiteral("X/a;X/b;Y/c"));
    EXPECT_EQ(control->text(), QStringLiteral("2 dB"));
    EXPECT_EQ(categories.last(), QString());
    EXPECT_TRUE(memory.writes.empty());
    Window* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->itemTexts(), (QStringList{"0 dB", "1 dB", "2 dB", "3 dB"}));
}

TEST_F(BoundVPopupTest, OneUndoObjectPerHoverAndNoneWithoutChange) {
    bind();
    Window* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->itemCount(), 128);
    hover(*window, window->itemDownArea().center());
    // Three steps within one hover take the value from 50 to 53 but make one undo object, so a
    // single undo takes back the whole scroll.
    window->arrowRepeat();
    window->arrowRepeat();
    window->arrowRepeat();
    EXPECT_EQ(stored(), 53);
    EXPECT_EQ(window->currentIndex(), 53);
    ASSERT_EQ(memory.undoObjects.size(), 1u);
    {
        QDataStream in(memory.undoObjects.front());
        // The object holds the state before the first step: the control's own parameter at 50, not
        // 51 or 52, followed by the linked addresses in the order of the undo list. The stream
        // must end after the third record.
        const int expected[][2] = {{kPopParameter, 50}, {31, 3}, {32, 4}};
        for (const auto& record : expected) {
            TParamInfoReader reader(&in);
            EXPECT_EQ(reader.block, kPopBlock);
            EXPECT_EQ(reader.parameter, record[0]);
            EXPECT_EQ(reader.value, record[1]);
        }
        EXPECT_TRUE(in.atEnd());
    }
    // The model refuses to go higher: the hover changes nothing, no undo.
    memory.clipAbove = 53;
    hover(*window, window->rowRect(2).center());
    hover(*window, window->itemDownArea().center());
    window->arrowRepeat();
    EXPECT_EQ(stored(), 53);
    EXPECT_EQ(control->value(), 53);
    EXPECT_EQ(memory.undoObjects.size(), 1u);
}

TEST_F(BoundVPopupTest, EscapeRestoresTheControlAndEveryLinkedAddress) {
    bind();
    Window* window = open();
    ASSERT_NE(window, nullptr);
    // Opening records the control's own address and the two linked ones, so cancelling can put
    // back three values.
    EXPECT_EQ(control->recordedCount(), 3);
    popKey(*window, Qt::Key_Down);
    popKey(*window, Qt::Key_Down);
    EXPECT_EQ(stored(), 48);
    EXPECT_EQ(control->value(), 48);
    EXPECT_EQ(window->currentIndex(), 48);
    // Changes the linked values while the list is open, without going through the control. Escape
    // must restore them as well, from what was recorded at opening.
    memory.setStored(kPopBlock, 31, kPopChannel, 9);
    memory.setStored(kPopBlock, 32, kPopChannel, 10);
    popKey(*window, Qt::Key_Escape);
    EXPECT_FALSE(control->isOpen());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(stored(), 50);
    EXPECT_EQ(stored(31), 3);
    EXPECT_EQ(stored(32), 4);
    EXPECT_EQ(control->value(), 50);

    // Escape on the closed control does not put back an earlier opening.
    memory.setStored(kPopBlock, 31, kPopChannel, 9);
    popKey(*control, Qt::Key_Down);
    // Taken after the key step, so that step's write does not count. Escape on the closed control
    // must add no write, and parameter 31 keeps its 9 instead of returning to the recorded 3.
    const size_t writes = memory.writes.size();
    popKey(*control, Qt::Key_Escape);
    EXPECT_EQ(memory.writes.size(), writes);
    EXPECT_EQ(stored(31), 9);
    EXPECT_EQ(stored(), 49);
}

TEST_F(BoundVPopupTest, IncDecModeTurnsTheSpinPartInTheList) {
    struct Case {
        int mode;
        int afterDown;
    };
    // Modes 1 and 3 invert the spin part in the list: Down steps forward.
    const Case cases[] = {{0, 49}, {1, 51}, {2, 49}, {3, 51}};
    bind();
    for (const Case& c : cases) {
        // Resets the start value for each mode; a plain popupClose keeps the last step, so without
        // this the cases would build on one another.
        ASSERT_TRUE(memory.change(kPopBlock, kPopParameter, kPopChannel, 50));
        memory.incDec = c.mode;
        Window* window = open();
        ASSERT_NE(window, nullptr);
        popKey(*window, Qt::Key_Down);
        EXPECT_EQ(stored(), c.afterDown) << c.mode;
        // The wheel in the list turns the same way.
        ASSERT_TRUE(memory.change(kPopBlock, kPopParameter, kPopChannel, 50));
        popWheel(*window, window->rowRect(2).center(), -120);
        EXPECT_EQ(stored(), c.afterDown) << c.mode;
        control->popupClose();
    }
}

TEST_F(BoundVPopupTest, CopyOfTheSpinPartAndTheWindowIsTheControls) {
    bind();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Asked of the spin part, yet the records are the control's, including its linked
        // addresses. A copy started over the spin part thus carries the same three parameters as
        // one started over the control.
        control->spin()->copyParameters(out, 0);
    }
    QDataStream in(bytes);
    // The cast gives the list one element type; a short next to two int values would not let the
    // compiler deduce it.
    for (int parameter : {int(kPopParameter), 31, 32}) {
        TParamInfoReader reader(&in);
        EXPECT_EQ(reader.parameter, parameter);
    }
    EXPECT_TRUE(in.atEnd());
}

TEST_F(BoundVPopupTest, BurstFromAnotherThreadGivesOneReload) {
    bind();
    const int before = memory.reads.load();
    std::thread other([&] {
        for (int i = 0; i < 10; ++i)
            control->process(nullptr, 0, 0);
    });
    // The main thread waits here without running its event loop, so the ten notifications pile up
    // before one can be delivered. The join also ends the other thread's work before the stored
    // value is changed below.
    other.join();
    // Stored after the notifications but before they are delivered. The single reload must
    // therefore read the value at delivery time and show 77, not what was there when process was
    // called.
    memory.setStored(kPopBlock, kPopParameter, kPopChannel, 77);
    EXPECT_TRUE(tollan_test::processEventsUntil([&] { return control->pendingDeliveries.load() == 0; }));
    drainEvents();
    // Ten notifications, one read. The counter is compared with its value after binding, because
    // binding itself may read the memory.
    EXPECT_EQ(memory.reads.load() - before, 1);
    EXPECT_EQ(control->value(), 77);
    EXPECT_EQ(control->text(), QStringLiteral("77 dB"));
    EXPECT_TRUE(memory.writes.empty());
}

} // namespace

TEST_F(BoundVPopupTest, ANewBindingLeavesAClosedListClosed) {
    bind();
    Window* window = open();
    ASSERT_TRUE(window->isVisible());
    window->hide();
    ASSERT_FALSE(control->isOpen());
    // The page moves to another part: every bound object under it is bound again.
    memory.MAPI_assignServer(&page, 0);
    drainEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(control->isOpen());
    // isHidden asks whether the control was explicitly hidden. isVisible would not do here, since
    // the fixture does not show the page.
    EXPECT_FALSE(control->isHidden());
    // It still opens as before.
    EXPECT_EQ(open(), window);
    EXPECT_TRUE(window->isVisible());
}
