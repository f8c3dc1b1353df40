/*
 * Drives a library list widget with synthetic mouse, key, drag, wheel and timer events, then
 * checks its selection, cursor, signals and timers. Tests build their lists through ListHolder, or
 * through OwnedList when a hook or the parent matters, and aim clicks and drags with rowPoint.
 * Timers are looked up by id, checked for their interval and expired by hand through fire, so no
 * test waits for real time. Hooks are plain functions that find a LibraryListTestOwner as the
 * list's parent and leave a record there for the test to read.
 */
#include "LibraryListTestSupport.h"

#include "framework/utilities/tests/QtTestEnvironment.h"

#include <QAbstractEventDispatcher>
#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimerEvent>
#include <gtest/gtest.h>

using LibraryListTest::ListHolder;
using LibraryListTest::ListOptions;

// An owner the hooks look for as the list's parent.
class LibraryListTestOwner : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // The action acceptingHook writes back when it accepts. Setting it to MoveAction lets a test
    // tell the hook's answer from a default copy.
    Qt::DropAction answer = Qt::CopyAction;
    // One item per hook call, in call order. acceptingHook appends the entry it was asked about,
    // while recordDrag appends the number of dragged entries.
    QList<int> asked;
    int contextMenus = 0;
};

namespace {

// Holds no state: each test builds its own list, so selection, timers and hooks cannot leak from
// one test to the next.
class LibraryListInteraction : public ::testing::Test {};

// The default x of 100 lies on the name, clear of the folder icon (x 8) and the check box (x 28),
// so a plain click neither toggles a folder nor checks an entry.
QPoint rowPoint(const CLibraryList_tollan* list, int row, int x = 100)
{
    // The header takes 27 pixels and each row 13; 6 more reach the middle of the row. Row 4 of an
    // unscrolled list gives 27 + 52 + 6 = 85. Subtracting firstRow keeps the point right after
    // scrolling, but a row above firstRow lands on or above the header.
    return QPoint(x, 27 + 13 * (row - list->firstRow()) + 6);
}

void click(CLibraryList_tollan* list, int row, Qt::KeyboardModifiers modifiers = {}, int x = 100)
{
    QTest::mouseClick(list, Qt::LeftButton, modifiers, rowPoint(list, row, x));
}

// Delivers a timer's expiry as the event loop would.
void fire(CLibraryList_tollan* list, int timerId)
{
    // Id 0 means that no timer runs. The assertion leaves only this helper: the test is marked
    // failed but its caller carries on.
    ASSERT_NE(timerId, 0);
    QTimerEvent event(timerId);
    QCoreApplication::sendEvent(list, &event);
}

// Asks the event dispatcher, not the list, so the result proves that a timer really runs for this
// object.
int timerInterval(CLibraryList_tollan* list, int timerId)
{
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(list);
    for (const auto& timer : timers) {
        if (timer.timerId == timerId)
            return timer.interval;
    }
    // Also the result for id 0, so comparing with an expected interval fails when no timer was
    // started.
    return -1;
}

// Sends only the press, straight to the list, so the test does not depend on which widget has the
// focus.
void key(CLibraryList_tollan* list, int code, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent event(QEvent::KeyPress, code, modifiers);
    QCoreApplication::sendEvent(list, &event);
}

// Asks about each entry in turn, so the result is in ascending entry order whatever order the
// entries were selected in.
QList<int> selected(const CLibraryList_tollan* list)
{
    QList<int> result;
    for (int entry = 0; entry < list->entryCount(); ++entry) {
        if (list->isEntrySelected(entry))
            result.append(entry);
    }
    return result;
}

// Rows after allOpen: 0 Piano, 1 e0 (group 0), 2 e1 (0), 3 e2 (1), 4 Organ, 5 e3 (1), 6 e4 (1).
void openAll(ListHolder& holder)
{
    holder.fillStandard();
    holder.list->allOpen();
}

// A selection made by clicks holds entries of one group only, while the cursor follows the last
// click even onto an entry that stays unselected.
TEST_F(LibraryListInteraction, ShiftRangesAndCommandTogglesNeverMixGroups)
{
    struct Click {
        int row;
        Qt::KeyboardModifiers modifiers;
    };
    struct Case {
        const char* name;
        QList<Click> clicks;
        // Example: a click on row 1 and a Shift click on row 6 cover e0, e1, e2, e3 and e4. Group
        // 0 is met first, so only 0 and 1 are selected, yet the cursor is on entry 4. From row 3
        // up to row 1 the walk starts at the anchor, meets group 1 first and keeps only entry 2.
        QList<int> selected;
        // An empty selection has group -1, which is why a Command click can then start a selection
        // in either group.
        int group;
        int current;
    } cases[] = {
        {"shift range meets group 0 first", {{1, {}}, {6, Qt::ShiftModifier}}, {0, 1}, 0, 4},
        {"shift range upward meets group 1 first", {{3, {}}, {1, Qt::ShiftModifier}}, {2}, 1, 0},
        {"command on another group", {{1, {}}, {3, Qt::ControlModifier}}, {0}, 0, 2},
        {"command into an empty selection", {{3, Qt::ControlModifier}}, {2}, 1, 2},
        {"command on the only selected entry", {{1, {}}, {1, Qt::ControlModifier}}, {}, -1, 0},
        {"command adds of the same group", {{1, {}}, {2, Qt::ControlModifier}}, {0, 1}, 0, 1},
        {"shift from a folder header", {{4, {}}, {6, Qt::ShiftModifier}}, {3, 4}, 1, 4},
    };
    for (const Case& c : cases) {
        ListHolder holder;
        openAll(holder);
        CLibraryList_tollan* list = holder.list;
        for (const Click& step : c.clicks)
            click(list, step.row, step.modifiers);
        EXPECT_EQ(selected(list), c.selected) << c.name;
        EXPECT_EQ(list->selectedCount(), int(c.selected.size())) << c.name;
        EXPECT_EQ(list->selectedGroup(), c.group) << c.name;
        EXPECT_EQ(list->currentEntry(), c.current) << c.name;
        if (c.current >= 0) {
            EXPECT_TRUE(list->isEntryCurrent(c.current)) << c.name;
        }
    }
}

// In a list that does not commit immediately, a key only marks an entry as pending and starts a
// timer; a click commits without one.
TEST_F(LibraryListInteraction, KeysCommitOnceTheyRestAndClicksAtOnce)
{
    ListOptions options;
    options.commitImmediately = false;
    ListHolder holder(options);
    openAll(holder);
    CLibraryList_tollan* list = holder.list;
    QSignalSpy committed(list, &CLibraryList_tollan::committed);

    click(list, 1);
    ASSERT_EQ(committed.count(), 1);
    EXPECT_EQ(committed.at(0).at(0).toInt(), 0);
    EXPECT_EQ(list->clickCommitTimerId(), 0);

    // The first key after a rest waits 550 ms. Keys that arrive while the timer runs restart it
    // with 110 ms. From entry 0 the steps move to 1, 2 and back to 1, so only the last place is
    // committed.
    struct Step {
        int key;
        int interval;
        int pending;
    } steps[] = {
        {Qt::Key_Down, 550, 1},
        {Qt::Key_Down, 110, 2},
        {Qt::Key_Up, 110, 1},
    };
    for (const Step& step : steps) {
        key(list, step.key);
        EXPECT_EQ(timerInterval(list, list->clickCommitTimerId()), step.interval);
        EXPECT_EQ(list->pendingEntry(), step.pending);
    }
    // Still only the click's commit: three key presses have emitted nothing so far.
    EXPECT_EQ(committed.count(), 1);
    fire(list, list->clickCommitTimerId());
    ASSERT_EQ(committed.count(), 2);
    EXPECT_EQ(committed.at(1).at(0).toInt(), 1);
    EXPECT_EQ(list->committedEntry(), 1);
    EXPECT_EQ(list->clickCommitTimerId(), 0);

    // A new series starts again at 550.
    key(list, Qt::Key_Down);
    EXPECT_EQ(timerInterval(list, list->clickCommitTimerId()), 550);
    // Commits the waiting entry without an expiry and stops the timer, so the same entry cannot be
    // committed a second time later.
    list->commitPending();
    EXPECT_EQ(committed.count(), 3);
    EXPECT_EQ(list->clickCommitTimerId(), 0);
}

// A pending entry is an index into the present contents. After a release or a refill it must not
// be committed, as the same number could then mean another entry.
TEST_F(LibraryListInteraction, ReleaseAndRefillStopAPendingCommit)
{
    for (bool refill : {false, true}) {
        ListOptions options;
        options.commitImmediately = false;
        ListHolder holder(options);
        openAll(holder);
        CLibraryList_tollan* list = holder.list;
        click(list, 1);
        // Created after the click, whose own commit would otherwise be counted.
        QSignalSpy committed(list, &CLibraryList_tollan::committed);
        key(list, Qt::Key_Down);
        // Kept here because the list reports 0 once the timer is stopped, and the stale event
        // below needs the old id.
        const int pending = list->clickCommitTimerId();
        ASSERT_NE(pending, 0);
        if (refill) {
            list->beginRefill();
            list->addEntry(QStringLiteral("Piano"), QStringLiteral("Other"), {}, 0, false, false, false);
            list->endRefill();
        } else {
            list->release();
        }
        EXPECT_EQ(list->clickCommitTimerId(), 0) << refill;
        // A stale expiry that was already queued changes nothing.
        QTimerEvent stale(pending);
        QCoreApplication::sendEvent(list, &stale);
        // The pending entry has to be forgotten along with the timer, or this call would still
        // commit it.
        list->commitPending();
        EXPECT_EQ(committed.count(), 0) << refill;
    }
}

// Keys clamp at the ends of the list, and a list without a cursor either starts at row 0 (Down) or
// stays as it is (Left).
TEST_F(LibraryListInteraction, KeyTargetsAndTheirEdges)
{
    struct Case {
        const char* name;
        int startRow; // -1: no cursor
        int key;
        int row;      // cursor row afterwards
        // Tells closing a folder from merely moving: Organ hides its two entries, so 7 rows become
        // 5.
        int rowCount; // afterwards
    } cases[] = {
        {"Up at row 0", 0, Qt::Key_Up, 0, 7},
        {"Home", 3, Qt::Key_Home, 0, 7},
        {"Down without cursor", -1, Qt::Key_Down, 0, 7},
        {"Page Down near the end", 3, Qt::Key_PageDown, 6, 7},
        {"Page Up", 6, Qt::Key_PageUp, 0, 7},
        {"End", 1, Qt::Key_End, 6, 7},
        {"Left on an entry goes to its folder", 6, Qt::Key_Left, 4, 7},
        {"Left on an open folder closes it", 4, Qt::Key_Left, 4, 5},
        {"Right on an open folder does nothing", 4, Qt::Key_Right, 4, 7},
        {"Left without cursor does nothing", -1, Qt::Key_Left, -1, 7},
    };
    for (const Case& c : cases) {
        ListHolder holder;
        openAll(holder);
        CLibraryList_tollan* list = holder.list;
        if (c.startRow >= 0)
            click(list, c.startRow);
        // Watches from after the starting click, so that only the key's own signals count.
        QSignalSpy moved(list, &CLibraryList_tollan::moved);
        key(list, c.key);
        EXPECT_EQ(list->currentRow(), c.row) << c.name;
        EXPECT_EQ(list->rowCount(), c.rowCount) << c.name;
        // Up at row 0 leaves the cursor where it is but still emits moved once, so a listener
        // cannot take the signal as proof of a new row.
        if (c.key == Qt::Key_Up || c.key == Qt::Key_Home) {
            EXPECT_EQ(moved.count(), 1) << c.name;
        }
    }

    // Right opens a closed folder; the cursor stays on its header.
    ListHolder holder;
    // Only Piano is open after the fill, which makes five rows with Organ last at row 4. Its
    // folder index is 2, not its position among the visible folders.
    holder.fillStandard();
    CLibraryList_tollan* list = holder.list;
    click(list, 4); // Organ, closed
    key(list, Qt::Key_Right);
    EXPECT_TRUE(list->isFolderOpen(2));
    EXPECT_EQ(list->rowCount(), 7);
    EXPECT_EQ(list->currentRow(), 4);
}

TEST_F(LibraryListInteraction, KeysCommitEntriesAndIgnoreOthers)
{
    ListHolder holder;
    openAll(holder);
    CLibraryList_tollan* list = holder.list;
    QSignalSpy committed(list, &CLibraryList_tollan::committed);
    QSignalSpy toggled(list, &CLibraryList_tollan::toggled);
    click(list, 1);
    key(list, Qt::Key_Down);
    // One commit from the click and one from Down: here a key commits without a timer.
    ASSERT_EQ(committed.count(), 2); // immediate list
    EXPECT_EQ(committed.at(1).at(0).toInt(), 1);
    // Space flips the check of the cursor entry; the signal carries the entry and its new state.
    key(list, Qt::Key_Space);
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_EQ(toggled.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(toggled.at(0).at(1).toBool());
    // A new event counts as accepted, so it ends up unaccepted only if the list ignores it. That
    // lets Return travel on to the parent widgets.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &other);
    EXPECT_FALSE(other.isAccepted());
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &down);
    EXPECT_TRUE(down.isAccepted());

    // End on an empty list does nothing.
    ListHolder empty;
    // Finishes a fill without entries, which leaves no rows and a cursor row of -1.
    empty.list->endRefill();
    QSignalSpy moved(empty.list, &CLibraryList_tollan::moved);
    QSignalSpy emptyCommitted(empty.list, &CLibraryList_tollan::committed);
    key(empty.list, Qt::Key_End);
    key(empty.list, Qt::Key_Home);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(emptyCommitted.count(), 0);
    EXPECT_EQ(empty.list->currentRow(), -1);
}

// Follows the order Qt uses for a real double click: press, release, then a double click event in
// place of the second press, then release. The list therefore handles a complete single click
// first, and its effects add to those of the double click.
void doubleClickAt(CLibraryList_tollan* list, const QPoint& at)
{
    QTest::mousePress(list, Qt::LeftButton, {}, at);
    QTest::mouseRelease(list, Qt::LeftButton, {}, at);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, list->mapToGlobal(at), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &doubleClick);
    QTest::mouseRelease(list, Qt::LeftButton, {}, at);
}

TEST_F(LibraryListInteraction, DoubleClicks)
{
    // The expected values cover the whole sequence. Closing Organ once takes 7 rows to 5; if both
    // the click and the double click toggled it, the count would be back at 7.
    struct Case {
        const char* name;
        int row;
        int x;
        int toggledCount;
        int closeCount;
        int rowCount;
    } cases[] = {
        {"on the check box", 1, 28, 1, 0, 7},
        {"on the name", 1, 100, 0, 1, 7},
        {"on a folder header", 4, 100, 0, 0, 5},
        {"on a folder icon: the click toggles, the double click not", 4, 8, 0, 0, 5},
    };
    for (const Case& c : cases) {
        ListHolder holder;
        openAll(holder);
        CLibraryList_tollan* list = holder.list;
        // Puts the cursor on the row first, so that the click lands on something already selected,
        // as a slow rename click needs. A header row has no entry and is selected through its
        // first member.
        if (list->entryAtRow(c.row) >= 0)
            list->setCurrentEntry(list->entryAtRow(c.row));
        else
            list->selectFolderOf(list->folderMembers(list->folderAtRow(c.row)).first());
        const bool checkedBefore = list->isEntryChecked(0);
        QSignalSpy toggled(list, &CLibraryList_tollan::toggled);
        QSignalSpy close(list, &CLibraryList_tollan::requestClose);
        doubleClickAt(list, rowPoint(list, c.row, c.x));
        EXPECT_EQ(toggled.count(), c.toggledCount) << c.name;
        EXPECT_EQ(close.count(), c.closeCount) << c.name;
        EXPECT_EQ(list->rowCount(), c.rowCount) << c.name;
        // The signal count alone would not show that the state changed; only the check box case
        // gets here, and its row 1 is entry 0.
        if (c.toggledCount == 1) {
            EXPECT_NE(list->isEntryChecked(0), checkedBefore) << c.name;
        }
        // The double click cancelled the slow click.
        QSignalSpy renamed(list, &CLibraryList_tollan::nameSelected);
        // The timer is still running at this point, as fire fails on id 0. Cancelled means that
        // its expiry no longer asks for a rename.
        fire(list, list->doubleClickTimerId());
        EXPECT_EQ(renamed.count(), 0) << c.name;
    }
}

// A rename is asked for only when a plain click hits the name of an entry that was already
// selected and no double click follows within the interval.
TEST_F(LibraryListInteraction, SlowSecondClickAsksForARename)
{
    struct Case {
        const char* name;
        int row;
        // The name reaches from x 35 to x 156, both included; 34 and 157 are the first pixels
        // outside.
        int x;
        Qt::KeyboardModifiers modifiers;
        int renamed; // entry, or -1
    } cases[] = {
        {"left edge of the name", 1, 35, {}, 0},
        {"before the name", 1, 34, {}, -1},
        {"last pixel", 1, 135 + 21, {}, 0},
        {"past the name", 1, 135 + 22, {}, -1},
        {"with Shift", 1, 100, Qt::ShiftModifier, -1},
        {"with Command", 1, 100, Qt::ControlModifier, -1},
        {"an unselected entry", 2, 100, {}, -1},
    };
    for (const Case& c : cases) {
        ListHolder holder;
        openAll(holder);
        CLibraryList_tollan* list = holder.list;
        list->setCurrentEntry(0);
        QSignalSpy renamed(list, &CLibraryList_tollan::nameSelected);
        click(list, c.row, c.modifiers, c.x);
        EXPECT_EQ(renamed.count(), 0) << c.name; // not before the interval
        // The timer starts in every case, also where no rename follows, so a running timer does
        // not yet mean a rename.
        const int timer = list->doubleClickTimerId();
        ASSERT_NE(timer, 0) << c.name;
        EXPECT_EQ(timerInterval(list, timer), QApplication::doubleClickInterval());
        fire(list, timer);
        EXPECT_EQ(list->doubleClickTimerId(), 0);
        if (c.renamed < 0) {
            EXPECT_EQ(renamed.count(), 0) << c.name;
        } else {
            ASSERT_EQ(renamed.count(), 1) << c.name;
            EXPECT_EQ(renamed.at(0).at(0).toInt(), c.renamed) << c.name;
        }
        // Leave no modifier held for the next case.
        QTest::mouseMove(list, QPoint(1, 1));
    }
}

// Starts all four timers at once and deletes the list while they run.
TEST_F(LibraryListInteraction, DestroyingTheListWithEveryTimerRunningLeavesNothing)
{
    ListOptions options;
    options.commitImmediately = false;
    ListHolder holder(options);
    openAll(holder);
    CLibraryList_tollan* list = holder.list;
    click(list, 1);            // double-click timer with its saved event
    key(list, Qt::Key_Down);   // click commit
    list->flashEntry(0);       // flash
    QMimeData data;
    // The enter alone starts the scrolling, as y 5 lies in the 27 pixel header. The empty mime
    // data shows that this does not depend on what is dragged.
    QDragEnterEvent over(QPoint(100, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(list, &over); // auto-scroll
    ASSERT_NE(list->doubleClickTimerId(), 0);
    ASSERT_NE(list->clickCommitTimerId(), 0);
    ASSERT_NE(list->flashTimerId(), 0);
    ASSERT_NE(list->autoScrollTimerId(), 0);
    // A QPointer becomes null when its object is destroyed, so it can be read after the delete,
    // unlike the raw pointer.
    QPointer<CLibraryList_tollan> guard(list);
    delete list;
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(holder.parent.get()).isEmpty());
}

// ---- Hooks ----------------------------------------------------------------------

bool acceptingHook(CLibraryList_tollan* list, int entry, const QMimeData* data, Qt::DropAction* action)
{
    // Gives null when the parent is not a LibraryListTestOwner, and the hook then refuses. The
    // action is written only on acceptance, so a refusal leaves the caller's value as it was.
    auto* owner = list->owner<LibraryListTestOwner>();
    if (!owner || !data || !data->hasFormat(QStringLiteral("application/x-test-entry")))
        return false;
    owner->asked.append(entry);
    *action = owner->answer;
    return true;
}

// A list inside a LibraryListTestOwner, which the hooks need. The owner is the list's parent and
// deletes it, so the list pointer is valid only as long as this object lives.
struct OwnedList {
    std::unique_ptr<LibraryListTestOwner> owner = std::make_unique<LibraryListTestOwner>();
    CLibraryList_tollan* list = nullptr;

    OwnedList()
    {
        LibraryListTest::installListFonts();
        owner->resize(320, 480);
        list = new CLibraryList_tollan(owner.get(), QStringLiteral("Name"), 135, Qt::AlignLeft | Qt::AlignVCenter,
                                       true, -1, true, true);
        // The header and five rows: 27 + 65 = 92 pixels. With ten rows in all, the first row can
        // go from 0 to 5.
        list->setGeometry(0, 0, 300, 27 + 13 * 5);
        owner->show();
        for (int entry = 0; entry < 4; ++entry)
            list->addEntry(QStringLiteral("A"), QStringLiteral("a%1").arg(entry), {}, 0, false, false, false);
        for (int entry = 0; entry < 4; ++entry)
            list->addEntry(QStringLiteral("B"), QStringLiteral("b%1").arg(entry), {}, 0, false, false, false);
        list->endRefill();
        list->allOpen(); // rows: 0 A, 1-4 a0-a3, 5 B, 6-9 b0-b3; five visible
    }
};

// Qt hands move and drop events only to the widget that accepted the enter:
// each step enters first, as a drag arriving at that point would.
void enterDrag(CLibraryList_tollan* list, const QPoint& at, const QMimeData* data)
{
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(list, &enter);
}

// Returns the action the list left in the move event; the optional pointers receive whether it was
// accepted and the rectangle it answered with.
Qt::DropAction dragOver(CLibraryList_tollan* list, const QPoint& at, const QMimeData* data, bool* accepted = nullptr,
                        QRect* answerRect = nullptr)
{
    enterDrag(list, at, data);
    QDragMoveEvent event(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
    // Events start accepted, so this is cleared first: a true result then comes from the list.
    event.setAccepted(false);
    QCoreApplication::sendEvent(list, &event);
    if (accepted)
        *accepted = event.isAccepted();
    if (answerRect)
        *answerRect = event.answerRect();
    return event.dropAction();
}

// Without a hook the list still accepts the move event and answers with the row's rectangle; the
// refusal lies in IgnoreAction and a drop row of -1.
TEST_F(LibraryListInteraction, DropHooksDecideActionAndDropRow)
{
    QMimeData data;
    data.setData(QStringLiteral("application/x-test-entry"), QByteArray("7"));
    struct Case {
        const char* name;
        bool hooks;
        int row;
        Qt::DropAction action;
        int dropRow;
        int asked;
    } cases[] = {
        {"no hook refuses", false, 2, Qt::IgnoreAction, -1, -1},
        {"entry hook", true, 2, Qt::MoveAction, 2, 1},
        {"folder hook gets the first member", true, 0, Qt::MoveAction, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh list for each case, because the asked entries pile up in the owner.
        OwnedList owned;
        owned.owner->answer = Qt::MoveAction;
        if (c.hooks) {
            owned.list->canDropOnEntry = acceptingHook;
            owned.list->canDropOnFolder = acceptingHook;
        }
        bool accepted = false;
        QRect answer;
        EXPECT_EQ(dragOver(owned.list, rowPoint(owned.list, c.row), &data, &accepted, &answer), c.action) << c.name;
        EXPECT_TRUE(accepted) << c.name;
        EXPECT_EQ(answer, owned.list->rowRect(c.row)) << c.name;
        EXPECT_EQ(owned.list->dropRow(), c.dropRow) << c.name;
        // Takes the first entry asked for, or -1 if the hook never ran. Row 2 is entry 1, as the
        // header of A takes row 0; the header itself asks with its first member, entry 0.
        EXPECT_EQ(owned.owner->asked.value(0, -1), c.asked) << c.name;
    }

    // The drop row is framed in the cursor blue: hollow (3, v, width - 7 x 10).
    {
        OwnedList owned;
        owned.list->canDropOnEntry = acceptingHook;
        dragOver(owned.list, rowPoint(owned.list, 2), &data);
        ASSERT_EQ(owned.list->dropRow(), 2);
        QImage image(owned.list->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, so the image stays transparent and
        // the frame's own alpha can be read.
        owned.list->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        image = image.convertToFormat(QImage::Format_ARGB32);
        // The frame starts 2 pixels below the row's top: 27 + 26 + 2 = 55. At a width of 300 it
        // reaches from x 3 to 3 + 293 = 296, and from y 55 to 65.
        const int v = 29 + 13 * 2;
        for (QPoint at : {QPoint(3, v), QPoint(296, v), QPoint(285, v + 10)}) {
            const QRgb pixel = image.pixel(at);
            // Painting in premultiplied colours rounds the channels, so a summed difference of up
            // to 3 is allowed.
            EXPECT_LE(std::abs(qRed(pixel) - 34) + std::abs(qGreen(pixel) - 113) + std::abs(qBlue(pixel) - 169), 3);
            EXPECT_EQ(qAlpha(pixel), 153) << at.x() << "," << at.y();
        }
        // Inside the frame nothing is painted: it is an outline, not a fill.
        EXPECT_EQ(qAlpha(image.pixel(285, v + 5)), 0);
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(owned.list, &leave);
        EXPECT_EQ(owned.list->dropRow(), -1);
    }

    // A hook of another owner does nothing: the list's parent is no owner.
    QWidget stranger;
    auto* list = new CLibraryList_tollan(&stranger, QStringLiteral("Name"), 135, Qt::AlignLeft, true, -1, true, true);
    list->setGeometry(0, 0, 300, 100);
    stranger.show();
    list->addEntry(QStringLiteral("A"), QStringLiteral("a"), {}, 0, false, false, false);
    list->endRefill();
    list->allOpen();
    list->canDropOnEntry = acceptingHook;
    EXPECT_EQ(dragOver(list, rowPoint(list, 1), &data), Qt::IgnoreAction);
    EXPECT_EQ(list->dropRow(), -1);
}

// The release that ends an accepted drop on an entry must not count as a slow click, or the drop
// would turn into a rename.
TEST_F(LibraryListInteraction, DropOnAnEntryStartsNoRenameTimer)
{
    OwnedList owned;
    CLibraryList_tollan* list = owned.list;
    // The drop hooks work on their own: the canDropOn hooks are not set here, and the drop still
    // reaches these.
    list->dropOnEntry = acceptingHook;
    list->dropOnFolder = acceptingHook;
    QMimeData data;
    data.setData(QStringLiteral("application/x-test-entry"), QByteArray("7"));
    QMimeData foreign;
    foreign.setText(QStringLiteral("text"));

    struct Case {
        const char* name;
        const QMimeData* data;
        int row;
        bool accepted;
        // Only an accepted drop on an entry holds the timer back. The later cases share the list
        // and do start it, so the effect does not outlast its own case.
        bool timerAfterRelease;
    } cases[] = {
        {"accepted on an entry", &data, 2, true, false},
        {"accepted on a folder", &data, 0, true, true},
        {"refused", &foreign, 2, false, true},
    };
    for (const Case& c : cases) {
        list->setCurrentEntry(0);
        enterDrag(list, rowPoint(list, c.row), c.data);
        QDropEvent drop(QPointF(rowPoint(list, c.row)), Qt::CopyAction | Qt::MoveAction, c.data, Qt::LeftButton, {});
        drop.setAccepted(false);
        QCoreApplication::sendEvent(list, &drop);
        EXPECT_EQ(drop.isAccepted(), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(drop.dropAction(), Qt::CopyAction) << c.name;
        }
        QTest::mouseRelease(list, Qt::LeftButton, {}, rowPoint(list, c.row));
        EXPECT_EQ(list->doubleClickTimerId() != 0, c.timerAfterRelease) << c.name;
        // Runs the timer out, so that the next case starts without one.
        if (list->doubleClickTimerId() != 0)
            fire(list, list->doubleClickTimerId());
    }
}

TEST_F(LibraryListInteraction, DraggingOverTheEdgesScrollsOneRowPerTick)
{
    OwnedList owned;
    CLibraryList_tollan* list = owned.list;
    QMimeData data;
    QSignalSpy scroll(list, &CLibraryList_tollan::scrollChanged);
    ASSERT_EQ(list->visibleRows(), 5);
    ASSERT_EQ(list->rowCount(), 10);

    // The rows cover y 27 to 91, so y 92 is the first pixel below them.
    dragOver(list, QPoint(100, 27 + 13 * 5), &data); // below the last visible row
    const int down = list->autoScrollTimerId();
    ASSERT_NE(down, 0);
    EXPECT_EQ(timerInterval(list, down), 100);
    // Events sent this way are handled at once and no event loop runs in between, so the real 100
    // ms timer cannot add ticks: two expiries are exactly two rows.
    fire(list, down);
    fire(list, down);
    EXPECT_EQ(list->firstRow(), 2);
    EXPECT_EQ(scroll.count(), 2);
    dragOver(list, QPoint(100, 40), &data); // back inside: stops
    EXPECT_EQ(list->autoScrollTimerId(), 0);

    dragOver(list, QPoint(100, 10), &data); // over the header
    fire(list, list->autoScrollTimerId());
    EXPECT_EQ(list->firstRow(), 1);
    // The header zone is bounded sideways too: at x 2 the same height starts no scrolling.
    dragOver(list, QPoint(2, 10), &data); // outside the columns: no zone
    EXPECT_EQ(list->autoScrollTimerId(), 0);
    dragOver(list, QPoint(100, 10), &data);
    ASSERT_NE(list->autoScrollTimerId(), 0);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(list, &leave);
    EXPECT_EQ(list->autoScrollTimerId(), 0);
}

// Stores how many entries are dragged, not which ones.
void recordDrag(CLibraryList_tollan* list)
{
    if (auto* owner = list->owner<LibraryListTestOwner>())
        owner->asked.append(int(list->dragEntries().size()));
}

TEST_F(LibraryListInteraction, DragStartsThroughTheHookAfterTheDragDistance)
{
    OwnedList owned;
    CLibraryList_tollan* list = owned.list;
    list->startDrag = recordDrag;
    QSignalSpy committed(list, &CLibraryList_tollan::committed);
    const QPoint start = rowPoint(list, 1);
    QTest::mousePress(list, Qt::LeftButton, {}, start);
    // A press may become a drag, so the commit waits for the release.
    EXPECT_EQ(committed.count(), 0); // with a drag hook the release commits
    EXPECT_EQ(list->dragEntries(), QList<int>{0});
    QMouseEvent near(QEvent::MouseMove, start + QPoint(1, 0), list->mapToGlobal(start), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(list, &near);
    EXPECT_TRUE(owned.owner->asked.isEmpty());
    // Exactly the drag distance is already enough to start.
    const QPoint far = start + QPoint(QApplication::startDragDistance(), 0);
    QMouseEvent away(QEvent::MouseMove, far, list->mapToGlobal(far), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(list, &away);
    QCoreApplication::sendEvent(list, &away); // once per press
    // A single item of value 1: the hook ran once, with one dragged entry, although the far move
    // was sent twice.
    EXPECT_EQ(owned.owner->asked, QList<int>{1});
    QTest::mouseRelease(list, Qt::LeftButton, {}, far);
    ASSERT_EQ(committed.count(), 1);
    EXPECT_EQ(committed.at(0).at(0).toInt(), 0);
}

TEST_F(LibraryListInteraction, ContextMenuEventsGoToTheParent)
{
    OwnedList owned;
    // Counts the context menu events that reach the owner. Returning false lets them pass on, and
    // as a QObject the filter is removed from the owner when it is destroyed.
    struct Counter : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::ContextMenu)
                ++count;
            return false;
        }
    } counter;
    owned.owner->installEventFilter(&counter);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 45), owned.list->mapToGlobal(QPoint(100, 45)));
    QCoreApplication::sendEvent(owned.list, &event);
    EXPECT_EQ(counter.count, 1);
}

// ---- Flash frames, wheel and outside selection ------------------------------------

TEST_F(LibraryListInteraction, FlashFramesShowOnlyShownRows)
{
    ListHolder holder;
    holder.fillStandard(); // Organ (entries 3, 4) closed at row 4
    CLibraryList_tollan* list = holder.list;
    // Rows come in the order the entries were given: 2, 3, 0, 99 gives rows 3 and 1, as entry 3 is
    // hidden in closed Organ and 99 does not exist.
    struct Case {
        const char* name;
        std::function<void()> flash;
        QList<int> rows;
    } cases[] = {
        {"entry in a closed folder", [&] { list->flashEntry(3); }, {}},
        {"its folder", [&] { list->flashFolderOf(3); }, {4}},
        {"several entries", [&] { list->flashEntries({2, 3, 0, 99}); }, {3, 1}},
        {"selection", [&] { list->selectEntries({0, 1}); list->flashSelection(); }, {1, 2}},
        {"selected folder", [&] { list->selectFolderOf(4); list->flashSelection(); }, {4}},
    };
    for (const Case& c : cases) {
        // Clears the selection and any flash left by the case before.
        list->release();
        c.flash();
        EXPECT_EQ(list->flashRows(), c.rows) << c.name;
        // The timer runs only if at least one row flashes; one expiry after 500 ms ends the flash.
        EXPECT_EQ(list->flashTimerId() != 0, !c.rows.isEmpty()) << c.name;
        if (list->flashTimerId() != 0) {
            EXPECT_EQ(timerInterval(list, list->flashTimerId()), 500);
            fire(list, list->flashTimerId());
        }
        EXPECT_TRUE(list->flashRows().isEmpty()) << c.name;
    }
}

TEST_F(LibraryListInteraction, WheelScrollsOneRowAndTakesFocus)
{
    OwnedList owned;
    CLibraryList_tollan* list = owned.list;
    // Each event moves one row. Only a positive delta scrolls up, so a delta of 0 goes down from
    // row 2 to 3, and a further step up at row 0 stays there.
    struct Case {
        int delta;
        int firstRow;
    } cases[] = {{-120, 1}, {-120, 2}, {0, 3}, {120, 2}, {120, 1}, {120, 0}, {120, 0}};
    for (const Case& c : cases) {
        QWheelEvent wheel(QPointF(100, 50), list->mapToGlobal(QPointF(100, 50)), QPoint(), QPoint(0, c.delta),
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list, &wheel);
        EXPECT_EQ(list->firstRow(), c.firstRow) << c.delta;
    }
    list->setScrollOffset(5);
    QWheelEvent wheel(QPointF(100, 50), list->mapToGlobal(QPointF(100, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(list, &wheel);
    // The last possible first row is 10 - 5 = 5, so the wheel cannot scroll past the end.
    EXPECT_EQ(list->firstRow(), 5); // rowCount - visibleRows
}

// Selection by calls moves the cursor without emitting committed; only commitCurrent below does
// that.
TEST_F(LibraryListInteraction, SelectionFromOutside)
{
    ListHolder holder;
    holder.fillStandard();
    CLibraryList_tollan* list = holder.list;
    QSignalSpy committed(list, &CLibraryList_tollan::committed);
    QSignalSpy close(list, &CLibraryList_tollan::requestClose);

    list->setCurrentEntry(4); // opens Organ
    EXPECT_TRUE(list->isFolderOpen(2));
    EXPECT_EQ(list->currentRow(), 6);
    EXPECT_EQ(list->committedEntry(), 4);
    EXPECT_EQ(list->anchorRow(), 6);
    list->setCurrentEntry(0);
    EXPECT_EQ(list->committedEntry(), 4); // kept while one is committed
    // Indexes outside the list are ignored, and the cursor stays on entry 0 at row 1.
    list->setCurrentEntry(-3);
    list->setCurrentEntry(55);
    EXPECT_EQ(list->currentRow(), 1);

    // Unlike clicks, this call may mix groups: entry 2 belongs to group 1, entries 0 and 1 to
    // group 0. The unknown 77 is skipped, and the first valid entry, 2, becomes the current and
    // the committed one.
    list->selectEntries({77, 2, 0, 1});
    EXPECT_EQ(list->committedEntry(), 2);
    EXPECT_EQ(list->currentEntry(), 2);
    EXPECT_EQ(selected(list), (QList<int>{0, 1, 2}));
    EXPECT_EQ(list->selectedEntries(), (QList<int>{0, 1, 2}));

    list->commitCurrent();
    ASSERT_EQ(committed.count(), 1);
    EXPECT_EQ(committed.at(0).at(0).toInt(), 2);

    list->selectFolderOf(3);
    EXPECT_EQ(list->currentRow(), 4);
    // A folder header is no entry, so choosing one clears the committed entry.
    EXPECT_EQ(list->committedEntry(), -1);
    EXPECT_EQ(list->currentFolderFirstEntry(), 3);
    list->decision(); // a folder cursor: toggles
    EXPECT_FALSE(list->isFolderOpen(2));
    EXPECT_EQ(close.count(), 0);
    list->setCurrentEntry(1);
    // On an entry the decision asks to close; on the folder above it only toggled.
    list->decision();
    EXPECT_EQ(close.count(), 1);
}

// The one entry a search leaves is highlighted where it shows, committing
// nothing; closing as OK (commitShownChoice) takes it, once. A match in a
// closed folder is taken too; several matches, or a cursor the user put on
// another row, are left as they are.
TEST_F(LibraryListInteraction, TheOneEntryASearchLeavesIsHighlightedAndTaken)
{
    ListHolder holder;
    holder.fillStandard();
    CLibraryList_tollan* list = holder.list;
    QSignalSpy committed(list, &CLibraryList_tollan::committed);

    list->search(QStringLiteral("upright"));
    EXPECT_EQ(list->currentEntry(), 1);
    EXPECT_EQ(selected(list), QList<int>{1});
    EXPECT_EQ(committed.count(), 0);
    list->commitShownChoice();
    ASSERT_EQ(committed.count(), 1);
    EXPECT_EQ(committed.at(0).at(0).toInt(), 1);
    // A second call emits nothing, so closing twice does not commit the same choice again.
    list->commitShownChoice();
    EXPECT_EQ(committed.count(), 1);

    // Drops the cursor left by the search before, which would otherwise count as a choice of its
    // own.
    list->release();
    list->search(QStringLiteral("pipe"));
    EXPECT_EQ(list->onlySearchMatch(), 3);
    // The match lies in closed Organ, so no row can take the cursor and the folder stays closed.
    // The choice is known only through onlySearchMatch.
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_FALSE(list->isFolderOpen(2));
    list->commitShownChoice();
    ASSERT_EQ(committed.count(), 2);
    EXPECT_EQ(committed.at(1).at(0).toInt(), 3);

    list->release();
    list->search(QStringLiteral("EL"));
    EXPECT_EQ(list->onlySearchMatch(), -1);
    EXPECT_EQ(list->currentRow(), -1);
    list->commitShownChoice();
    EXPECT_EQ(committed.count(), 2);

    list->search(QString());
    // Stands for a user's own cursor, here on the Piano header. The next search must neither move
    // it nor commit past it.
    list->selectFolderOf(0);
    list->search(QStringLiteral("grand"));
    EXPECT_TRUE(list->isFolderSelected(0));
    EXPECT_EQ(list->currentRow(), 0);
    list->commitShownChoice();
    EXPECT_EQ(committed.count(), 2);
}

} // namespace

#include "LibraryListInteractionTest.moc"
