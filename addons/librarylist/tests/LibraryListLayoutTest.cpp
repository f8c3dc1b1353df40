/*
 * Exercises the CLibraryList_tollan widget: how folders and entries turn into rows, how rows turn
 * into pixels, and what sorting, filtering, refilling, scrolling and selecting do to both. Every
 * test builds its own list, so no state passes from one to the next. Three numberings run through
 * the checks: entries and folders count in arrival order, rows count the headers and entries on
 * show, and pixels follow from the row minus the first row. The header takes 27 pixels and a row
 * 13, so the row in slot s is hit from 27 + 13 s but painted from 29 + 13 s, 11 pixels high. The
 * later tests render the list into an image and probe single pixels or compare whole cells.
 */
#include "LibraryListTestSupport.h"

#include "framework/utilities/tests/QtTestEnvironment.h"

#include "framework/utilities/Utilities.h"
#include "widgets/OnOffButton.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimerEvent>
#include <gtest/gtest.h>

using LibraryListTest::ListHolder;
using LibraryListTest::ListOptions;

namespace {

class LibraryListLayout : public ::testing::Test {};

// A QImage whose resource cannot be found is null and reports size 0 x 0, so comparing sizes also
// proves that each path resolves. The button rectangles stack without a gap: the open button
// covers y 5 to 16 and the close button starts at 17.
TEST_F(LibraryListLayout, ImagesLoadFromTheListsOwnManifest)
{
    struct Case {
        const char* path;
        QSize size;
    } cases[] = {
        {":/img/common/nbqe_lin_lib.png", {3, 6}},
        {":/img/common/nbqe_frd.png", {15, 36}},
        {":/img/common/nbqe_nsw_lib_check.png", {18, 18}},
        {":/img/common/nbqe_nsw_all_open.png", {9, 18}},
        {":/img/common/nbqe_nsw_all_close.png", {9, 18}},
    };
    for (const Case& c : cases) {
        const QImage image(QString::fromLatin1(c.path));
        EXPECT_EQ(image.size(), c.size) << c.path;
    }
    ListHolder holder;
    // An ASSERT, because the next line dereferences the button and a null pointer would crash the
    // run instead of failing the test.
    ASSERT_TRUE(holder.list->allOpenButton());
    EXPECT_EQ(holder.list->allOpenButton()->geometry(), QRect(6, 5, 10, 12));
    EXPECT_EQ(holder.list->allCloseButton()->geometry(), QRect(6, 17, 10, 12));
    EXPECT_EQ(holder.list->focusPolicy(), Qt::ClickFocus);
}

// The count is (height - 27) / 13 rounded down and held at zero. Height 461 leaves 434 pixels,
// which is 33 whole rows; height 39 leaves 12, one pixel short of a row; height 10 would give a
// negative number and must still report 0.
TEST_F(LibraryListLayout, VisibleRowsFollowTheHeight)
{
    struct Case {
        int height;
        int rows;
    } cases[] = {{40, 1}, {461, 33}, {39, 0}, {27, 0}, {10, 0}, {53, 2}};
    ListHolder holder;
    for (const Case& c : cases) {
        // A fresh spy per case starts its count at zero. The signal is expected once for each
        // resize, even from 39 to 27 to 10, where the number of visible rows stays 0.
        QSignalSpy scroll(holder.list, &CLibraryList_tollan::scrollChanged);
        holder.list->resize(300, c.height);
        EXPECT_EQ(holder.list->visibleRows(), c.rows) << c.height;
        EXPECT_EQ(scroll.count(), 1) << c.height;
    }
}

// The standard filling gives Piano (folder 0, open, entries 0 to 2), folder 1 without a shown
// member, and Organ (folder 2, closed, entries 3 and 4). The five rows are therefore the Piano
// header, its three entries and the Organ header. Folder indices keep counting the rowless folder,
// which is why row 4 maps to folder 2 and not 1.
TEST_F(LibraryListLayout, RowMappingOfTheStandardFilling)
{
    ListHolder holder;
    holder.fillStandard();
    CLibraryList_tollan* list = holder.list;
    ASSERT_EQ(list->rowCount(), 5);
    ASSERT_EQ(list->folderCount(), 3);

    // Both edges of the hit area are probed. At width 300 the columns x 3 to 296 count, and y 27
    // is the first hit line. Row 4 ends at 27 + 13 * 5 - 1 = 91; y 92 would be row 5, which does
    // not exist, so the answer is -1 although there is visible space left.
    struct PointCase {
        QPoint at;
        int row;
    } points[] = {
        {{3, 27}, 0}, {{2, 27}, -1}, {{296, 27}, 0}, {{297, 27}, -1}, {{10, 26}, -1},
        {{10, 39}, 0}, {{10, 40}, 1}, {{10, 79}, 4}, {{10, 91}, 4}, {{10, 92}, -1}, {{10, 450}, -1},
    };
    for (const PointCase& c : points)
        EXPECT_EQ(list->rowAt(c.at), c.row) << c.at.x() << "," << c.at.y();

    // A row is either a header or an entry, so at most one of the two lookups gives an index and
    // the other gives -1. Rows before the first or past the last give -1 for both.
    struct RowCase {
        int row;
        int folder;
        int entry;
    } rows[] = {{-1, -1, -1}, {0, 0, -1}, {1, -1, 0}, {2, -1, 1}, {3, -1, 2}, {4, 2, -1}, {5, -1, -1}, {40, -1, -1}};
    for (const RowCase& c : rows) {
        EXPECT_EQ(list->folderAtRow(c.row), c.folder) << c.row;
        EXPECT_EQ(list->entryAtRow(c.row), c.entry) << c.row;
    }

    // Entry 0 sits in row 1, so its name starts at y 29 + 13 = 42 and, with the inclusive corners
    // of this QRect constructor, ends at 52. An entry without a row, be it in a closed folder or
    // an index out of range, yields row -1 and a null rectangle.
    struct EntryCase {
        int entry;
        int row;
        QRect name;
    } entries[] = {
        {0, 1, QRect(QPoint(38, 42), QPoint(159, 52))},
        {2, 3, QRect(QPoint(38, 68), QPoint(159, 78))},
        {3, -1, QRect()}, // closed folder
        {-1, -1, QRect()},
        {99, -1, QRect()},
    };
    for (const EntryCase& c : entries) {
        EXPECT_EQ(list->entryRow(c.entry), c.row) << c.entry;
        EXPECT_EQ(list->nameRect(c.entry), c.name) << c.entry;
    }
    EXPECT_EQ(list->folderRow(0), 0);
    EXPECT_EQ(list->folderRow(1), -1); // no shown member, no row
    EXPECT_EQ(list->folderRow(2), 4);
    EXPECT_EQ(list->rowRect(0), QRect(QPoint(3, 27), QPoint(296, 39)));
    EXPECT_EQ(list->rowRect(4), QRect(QPoint(3, 79), QPoint(296, 91)));
    EXPECT_TRUE(list->rowRect(5).isNull());
    EXPECT_TRUE(list->rowRect(-1).isNull());
    EXPECT_EQ(list->entryAt(QPoint(50, 45)), 0);
    // The argument is an entry, not a folder: the first call returns all members of the folder
    // that holds entry 1, the second only those from entry 1 onward. Entry 7 does not exist and
    // gives an empty list.
    EXPECT_EQ(list->folderMembersOf(1), (QList<int>{0, 1, 2}));
    EXPECT_EQ(list->folderMembersFrom(1), (QList<int>{1, 2}));
    EXPECT_TRUE(list->folderMembersOf(7).isEmpty());
}

// A row can exist and still be out of reach. Here five rows exist but two are visible, so y 53,
// which would compute to row 2, must miss, and entry 2 in row 3 has no name rectangle until the
// list is scrolled.
TEST_F(LibraryListLayout, RowsBelowTheVisibleOnesAreNeverHit)
{
    ListOptions options;
    options.height = 53; // two visible rows
    ListHolder holder(options);
    holder.fillStandard();
    CLibraryList_tollan* list = holder.list;
    ASSERT_EQ(list->visibleRows(), 2);
    EXPECT_EQ(list->rowAt(QPoint(10, 52)), 1);
    EXPECT_EQ(list->rowAt(QPoint(10, 53)), -1);
    EXPECT_TRUE(list->nameRect(2).isNull());
    // An offset past the end is clamped to the last full page. After that, y 27 hits row 3, and
    // entry 2 is drawn in the top slot, at y 29 instead of 68.
    list->setScrollOffset(99);
    EXPECT_EQ(list->firstRow(), 3); // rowCount 5 - visibleRows 2
    EXPECT_EQ(list->rowAt(QPoint(10, 27)), 3);
    EXPECT_EQ(list->nameRect(2), QRect(QPoint(38, 29), QPoint(159, 39)));
    // A resize leaves the clamping to the owner's scroll bar.
    QSignalSpy scroll(list, &CLibraryList_tollan::scrollChanged);
    // All five rows now fit, yet the first row stays at 3; only the scroll signal tells the owner
    // that something changed. Passing the same offset back in applies the clamp, and with 33
    // visible rows for 5 the largest offset is 0.
    list->resize(300, 461);
    EXPECT_EQ(list->visibleRows(), 33);
    EXPECT_EQ(list->firstRow(), 3);
    EXPECT_EQ(scroll.count(), 1);
    list->setScrollOffset(list->firstRow());
    EXPECT_EQ(list->firstRow(), 0);
}

// Sort column 0 means the name and column n means the text at index n - 1, so sortColumn 1 reads
// the first extra column. A negative number or one beyond the texts leaves the arrival order. The
// sort has to be stable: entries 1 and 4 share the key "B" and must stay in that order.
TEST_F(LibraryListLayout, SortByFirstColumnKeepsArrivalOrderAndIsCaseSensitive)
{
    ListOptions options;
    options.sortColumn = 1;
    ListHolder holder(options);
    CLibraryList_tollan* list = holder.list;
    list->beginRefill();
    struct Row {
        const char* name;
        const char* key;
    } rows[] = {{"n0", "a"}, {"n1", "B"}, {"n2", "a"}, {"n3", "C"}, {"n4", "B"}, {"n5", ""}};
    for (const Row& row : rows)
        list->addEntry(QStringLiteral("F"), QString::fromLatin1(row.name), {QString::fromLatin1(row.key)}, 0, true, false, false);
    list->endRefill();
    // "" < "B" < "C" < "a" by character code; equal keys in arrival order.
    EXPECT_EQ(list->folderMembers(0), (QList<int>{5, 1, 4, 3, 0, 2}));

    struct SortCase {
        int sortColumn;
        QList<int> order;
    } cases[] = {
        {-1, {0, 1, 2}},
        {0, {1, 2, 0}},  // by name: "A" "B" "b"
        {2, {2, 0, 1}},  // by column 1
        {3, {0, 1, 2}},  // beyond the columns: arrival order
    };
    for (const SortCase& c : cases) {
        ListOptions sorted;
        sorted.sortColumn = c.sortColumn;
        ListHolder other(sorted);
        // No endRefill follows these calls, so the members must already be in sorted order after
        // plain addEntry calls. For sortColumn 2 the keys are "2", "3", "1", which puts entry 2
        // first, then 0, then 1.
        other.list->addEntry(QStringLiteral("F"), QStringLiteral("b"), {QStringLiteral("x"), QStringLiteral("2")}, 0, true, false, false);
        other.list->addEntry(QStringLiteral("F"), QStringLiteral("A"), {QStringLiteral("y"), QStringLiteral("3")}, 0, true, false, false);
        other.list->addEntry(QStringLiteral("F"), QStringLiteral("B"), {QStringLiteral("z"), QStringLiteral("1")}, 0, true, false, false);
        EXPECT_EQ(other.list->folderMembers(0), c.order) << c.sortColumn;
    }
}

// The fifth argument of addEntry feeds the folder's flag, and one false among the members is
// enough to drop it: B gets true then false and ends false, A gets true twice and stays true. The
// last entry for A arrives after B and joins the existing folder, so two closed headers remain.
TEST_F(LibraryListLayout, FolderFlagIsClearedByALaterFalse)
{
    ListHolder holder;
    CLibraryList_tollan* list = holder.list;
    list->addEntry(QStringLiteral("A"), QStringLiteral("x"), {}, 0, true, false, false);
    list->addEntry(QStringLiteral("B"), QStringLiteral("y"), {}, 0, true, false, false);
    list->addEntry(QStringLiteral("B"), QStringLiteral("z"), {}, 0, false, false, false);
    list->addEntry(QStringLiteral("A"), QStringLiteral("w"), {}, 0, true, false, false);
    EXPECT_TRUE(list->folderFlag(0));
    EXPECT_FALSE(list->folderFlag(1));
    EXPECT_EQ(list->rowCount(), 2);
}

// The search word and the checked-only switch combine: "upright" with the switch on shows nothing
// because that entry is unchecked. Blanks around the word are ignored. Row counts depend on the
// open state as well: "EL" finds entries 2 and 4, but Organ is closed, so the rows are the Piano
// header, entry 2 and the Organ header, 3 in all.
TEST_F(LibraryListLayout, FilterMatchesNameOrColumnIgnoringCaseAndHonoursChecks)
{
    struct Case {
        const char* word;
        bool narrow;
        QList<int> shown;
        int rowCount;
    } cases[] = {
        {"", false, {0, 1, 2, 3, 4}, 5},
        {"  grand ", false, {0}, 2},
        {"EL", false, {2, 4}, 3}, // column text "El" of entries 2 and 4
        {"pipe", false, {3}, 1},  // Piano has no shown member: no row
        {"", true, {0, 3}, 3},
        {"upright", true, {}, 0},
    };
    ListHolder holder;
    holder.fillStandard();
    CLibraryList_tollan* list = holder.list;
    for (const Case& c : cases) {
        // Both settings persist in the list, so each case sets both of them and does not inherit
        // the switch from the case before.
        list->narrowChecked(c.narrow);
        list->search(QString::fromLatin1(c.word));
        QList<int> shown;
        for (int entry = 0; entry < list->entryCount(); ++entry) {
            if (list->isEntryShown(entry))
                shown.append(entry);
        }
        EXPECT_EQ(shown, c.shown) << c.word << c.narrow;
        EXPECT_EQ(list->rowCount(), c.rowCount) << c.word << c.narrow;
    }
    // Back to everything: Piano returns open, Organ closed, as they were.
    list->narrowChecked(false);
    list->search(QString());
    EXPECT_TRUE(list->isFolderOpen(0));
    EXPECT_FALSE(list->isFolderOpen(2));
    EXPECT_EQ(list->rowCount(), 5);
    EXPECT_EQ(list->entryRow(2), 3);
}

// The cursor belongs to the folder and not to a row number. Searching for "pipe" removes all Piano
// rows, so the Organ header moves from row 4 to row 0 and the cursor goes with it, announced by
// one moved signal. Clearing the search brings it back to row 4.
TEST_F(LibraryListLayout, SelectedClosedFolderKeepsTheCursorThroughASearch)
{
    ListHolder holder;
    holder.fillStandard();
    CLibraryList_tollan* list = holder.list;
    list->selectFolderOf(3); // Organ, closed, row 4
    ASSERT_EQ(list->currentRow(), 4);
    QSignalSpy moved(list, &CLibraryList_tollan::moved);
    list->search(QStringLiteral("pipe"));
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(list->isFolderSelected(2));
    EXPECT_EQ(moved.count(), 1);
    list->search(QString());
    EXPECT_EQ(list->currentRow(), 4);
}

// Open state is carried across a refill by folder name, since indices shift: Organ goes from
// folder 2 to folder 1 and stays open, while Strings, now at index 2, is closed. The long refill
// therefore has 3 + 3 + 1 = 7 rows. The short one has 2 + 2 = 4 rows, and with three visible the
// old offset 3 is clamped to 1.
TEST_F(LibraryListLayout, RefillRestoresOpenFoldersAndFirstRowAndClearsTheSelection)
{
    ListOptions options;
    options.height = 27 + 13 * 3; // three visible rows
    ListHolder holder(options);
    holder.fillStandard();
    CLibraryList_tollan* list = holder.list;
    list->allOpen();
    ASSERT_EQ(list->rowCount(), 7);
    list->setScrollOffset(3);
    list->setCurrentEntry(4);
    ASSERT_EQ(list->committedEntry(), 4);

    struct Case {
        bool shorter;
        int firstRow;
        int rowCount;
    } cases[] = {{false, 3, 7}, {true, 1, 4}};
    for (const Case& c : cases) {
        // Set again in each pass, because setting the current entry at the end of the previous
        // pass may have scrolled the list. The spies come after this line so that its signals are
        // not counted.
        list->setScrollOffset(3);
        QSignalSpy moved(list, &CLibraryList_tollan::moved);
        QSignalSpy scroll(list, &CLibraryList_tollan::scrollChanged);
        QSignalSpy select(list, &CLibraryList_tollan::selectChanged);
        QSignalSpy committed(list, &CLibraryList_tollan::committed);
        list->beginRefill();
        list->addEntry(QStringLiteral("Piano"), QStringLiteral("Grand"), {}, 0, false, false, false);
        list->addEntry(QStringLiteral("Organ"), QStringLiteral("Pipe"), {}, 0, false, false, false);
        if (!c.shorter) {
            list->addEntry(QStringLiteral("Piano"), QStringLiteral("Upright"), {}, 0, false, false, false);
            list->addEntry(QStringLiteral("Organ"), QStringLiteral("Tone"), {}, 0, false, false, false);
            list->addEntry(QStringLiteral("Strings"), QStringLiteral("Solo"), {}, 0, false, false, false);
        }
        list->endRefill();
        EXPECT_EQ(list->firstRow(), c.firstRow) << c.shorter;
        EXPECT_EQ(list->rowCount(), c.rowCount) << c.shorter;
        EXPECT_TRUE(list->isFolderOpen(0));
        EXPECT_TRUE(list->isFolderOpen(1));
        EXPECT_EQ(list->currentRow(), -1);
        EXPECT_EQ(list->anchorRow(), -1);
        EXPECT_EQ(list->committedEntry(), -1);
        EXPECT_EQ(list->selectedCount(), 0);
        EXPECT_EQ(list->selectedGroup(), -1);
        // Only the filter's signals, none after the restore.
        EXPECT_EQ(moved.count(), 1);
        EXPECT_EQ(scroll.count(), 1);
        EXPECT_EQ(select.count(), 1);
        EXPECT_EQ(committed.count(), 0);
        // Runs after the signal counts are checked, and gives the next pass a current entry and a
        // selection that its refill has to clear.
        list->setCurrentEntry(0);
    }
    if (!cases[1].shorter)
        return;
    // A new folder arrives closed.
    list->beginRefill();
    // Index 0 belonged to the open Piano folder before this refill, so a closed folder 0 shows
    // that the state follows the name and not the position.
    list->addEntry(QStringLiteral("Strings"), QStringLiteral("Solo"), {}, 0, false, false, false);
    list->endRefill();
    EXPECT_FALSE(list->isFolderOpen(0));
}

// The cursor remembers its entry even while that entry has no row. Closing all folders makes
// currentRow -1, and opening them again restores row 6 without a new selection. A cursor on a
// header never loses its row this way: Piano stays at row 0 when everything closes.
TEST_F(LibraryListLayout, AllOpenAndAllCloseFollowTheCursor)
{
    ListHolder holder;
    holder.fillStandard();
    CLibraryList_tollan* list = holder.list;
    list->setCurrentEntry(4); // opens Organ: rows 0 Piano, 1..3, 4 Organ, 5..6
    ASSERT_EQ(list->currentRow(), 6);
    list->allClose();
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->currentRow(), -1);
    list->allOpen();
    EXPECT_EQ(list->rowCount(), 7);
    EXPECT_EQ(list->currentRow(), 6);
    EXPECT_TRUE(list->isFolderOpen(1)); // without members, marked open too
    list->selectFolderOf(0);
    list->allClose();
    EXPECT_EQ(list->currentRow(), 0);

    // The two buttons in the header call them.
    QTest::mouseClick(list->allOpenButton(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(list->rowCount(), 7);
    QTest::mouseClick(list->allCloseButton(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(list->rowCount(), 2);
}

// These calls scroll so that a folder header becomes the top row. With seven rows and two visible,
// offsets up to 5 are allowed, so row 4 is reached without clamping. From an offset inside Piano,
// going up stops at Piano's own header.
TEST_F(LibraryListLayout, FolderUpAndDownSkipFoldersWithoutRows)
{
    ListOptions options;
    options.height = 27 + 13 * 2;
    ListHolder holder(options);
    holder.fillStandard();
    CLibraryList_tollan* list = holder.list;
    list->allOpen(); // rows: 0 Piano, 1-3, 4 Organ, 5-6
    list->folderDown();
    EXPECT_EQ(list->firstRow(), 4);
    list->folderUp();
    EXPECT_EQ(list->firstRow(), 0);
    list->setScrollOffset(2); // an entry of Piano at the top
    list->folderUp();
    EXPECT_EQ(list->firstRow(), 0);
}

// ---- Painting -------------------------------------------------------------------

bool isColour(QRgb pixel, const QColor& colour, int tolerance = 1)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance
        && std::abs(qGreen(pixel) - colour.green()) <= tolerance
        && std::abs(qBlue(pixel) - colour.blue()) <= tolerance
        && std::abs(qAlpha(pixel) - colour.alpha()) <= tolerance;
}

// Text edges may be blended: a nearly opaque pixel of the colour counts.
bool regionHasColour(const QImage& image, const QRect& region, const QColor& colour)
{
    for (int v = region.top(); v <= region.bottom(); ++v) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const QRgb pixel = image.pixel(x, v);
            if (qAlpha(pixel) >= 230 && isColour(qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)), colour.rgb(), 3))
                return true;
        }
    }
    return false;
}

const QColor kCurrentFill(34, 113, 169, 153);
const QColor kSelectedFill(34, 113, 169, 77);
const QColor kFlash(51, 254, 255);

// A column starts 7 pixels after the end of the one before: the name runs from 25 to 159, so the
// next starts at 167, and with widths of 60 and 30 the others follow at 234 and 271, the last
// being the place after the final column.
TEST_F(LibraryListLayout, PaintsHeaderColumnsAndSeparators)
{
    ListHolder holder;
    holder.fillStandard();
    const QImage image = holder.render();
    const QColor header(204, 204, 204);
    EXPECT_TRUE(regionHasColour(image, QRect(QPoint(25, 3), QPoint(159, 26)), header));
    EXPECT_TRUE(regionHasColour(image, QRect(QPoint(167, 3), QPoint(226, 26)), header));
    EXPECT_TRUE(regionHasColour(image, QRect(QPoint(234, 3), QPoint(263, 26)), header));
    // Separators 3 pixels wide at column start - 5: 162, 229 and after the last column 266.
    for (int x : {162, 229, 266}) {
        // Looks one pixel beyond either side of the line to pin its width to exactly 3. At y 300
        // there are no rows, so a row fill cannot add alpha. Vertically the lines run from y 3 to
        // height - 4.
        for (int dx = -1; dx <= 3; ++dx) {
            const bool inside = dx >= 0 && dx < 3;
            EXPECT_EQ(qAlpha(image.pixel(x + dx, 300)) != 0, inside) << x + dx;
        }
        EXPECT_NE(qAlpha(image.pixel(x + 1, 3)), 0);
        EXPECT_NE(qAlpha(image.pixel(x + 1, 461 - 4)), 0);
        EXPECT_EQ(qAlpha(image.pixel(x + 1, 461 - 3)), 0);
    }
}

// The probes at x 285 lie to the right of the last separator, clear of text and lines, so they see
// the pure fill or nothing. Fills are 11 pixels high in a 13 pixel row: row 2 covers y 55 to 65,
// and the two lines between rows stay transparent.
TEST_F(LibraryListLayout, PaintsFillsAndOutlinesOnRowTops)
{
    ListHolder holder;
    holder.fillStandard();
    CLibraryList_tollan* list = holder.list;
    list->selectEntries({1, 0}); // 1 current and selected (row 2), 0 selected (row 1)
    list->flashEntry(2);         // row 3
    QImage image = holder.render();
    const int right = 300 - 4;
    // Row s starts at 29 + 13 s: row 1 at 42, row 2 at 55, row 3 at 68.
    EXPECT_TRUE(isColour(image.pixel(285, 55), kCurrentFill));
    EXPECT_TRUE(isColour(image.pixel(3, 65), kCurrentFill));
    EXPECT_TRUE(isColour(image.pixel(right, 60), kCurrentFill));
    EXPECT_EQ(qAlpha(image.pixel(2, 60)), 0);
    EXPECT_EQ(qAlpha(image.pixel(right + 1, 60)), 0);
    EXPECT_TRUE(isColour(image.pixel(285, 42), kSelectedFill));
    EXPECT_TRUE(isColour(image.pixel(285, 52), kSelectedFill));
    EXPECT_EQ(qAlpha(image.pixel(285, 41)), 0);
    // Flash outline (3, 68, width - 7 x 10), hollow.
    for (QPoint at : {QPoint(3, 68), QPoint(right, 68), QPoint(3, 78), QPoint(right, 78), QPoint(285, 78)})
        EXPECT_TRUE(isColour(image.pixel(at), kFlash)) << at.x() << "," << at.y();
    EXPECT_EQ(qAlpha(image.pixel(285, 73)), 0);
    EXPECT_EQ(qAlpha(image.pixel(285, 79)), 0);
    // Rows past rowCount are not painted.
    EXPECT_FALSE(regionHasColour(image, QRect(3, 92, 294, 300), kCurrentFill));

    // The flash ends when its timer fires.
    const int flashTimer = list->flashTimerId();
    ASSERT_NE(flashTimer, 0);
    // Delivers the timer event directly and synchronously, so the test need not wait for the real
    // timer. The flash also has to be gone before the next check, because its outline lies on the
    // same row 3 whose cursor outline is probed there.
    QTimerEvent expiry(flashTimer);
    QCoreApplication::sendEvent(list, &expiry);
    EXPECT_TRUE(list->flashRows().isEmpty());
    EXPECT_EQ(list->flashTimerId(), 0);

    // The current row without selection: an outline only (the only selected
    // entry toggled off with Control).
    list->setCurrentEntry(2);
    // y 72 falls into row 3, since (72 - 27) / 13 is 3, which is entry 2. The Control click
    // removes it from the selection but leaves it current, the one state in which an entry row
    // shows an outline with a transparent middle.
    QTest::mouseClick(list, Qt::LeftButton, Qt::ControlModifier, QPoint(100, 72));
    ASSERT_TRUE(list->isEntryCurrent(2));
    ASSERT_FALSE(list->isEntrySelected(2));
    image = holder.render();
    EXPECT_TRUE(isColour(image.pixel(285, 68), kCurrentFill));
    EXPECT_TRUE(isColour(image.pixel(right, 78), kCurrentFill));
    EXPECT_EQ(qAlpha(image.pixel(285, 73)), 0);
}

// The painted frame is identified by the marker colour in its corner: red tells checked, green
// tells current. The frame starts one pixel below the row's painted top, so row 1 is read at y 29
// + 13 + 1 = 43.
TEST_F(LibraryListLayout, CheckBoxFrameFollowsCurrentAndChecked)
{
    ListHolder holder;
    holder.fillStandard();
    holder.list->setCurrentEntry(0); // checked, current
    const QImage image = holder.render();
    // The generator marks each frame's top-left pixel with (row, column, 165).
    struct Case {
        int row;
        int checked;
        int current;
    } cases[] = {{1, 1, 1}, {2, 0, 0}, {3, 0, 0}};
    for (const Case& c : cases) {
        const QRgb pixel = image.pixel(25, 29 + 13 * c.row + 1);
        EXPECT_EQ(qRed(pixel), c.checked) << c.row;
        EXPECT_EQ(qGreen(pixel), c.current) << c.row;
        EXPECT_EQ(qBlue(pixel), 165) << c.row;
    }
}

// Compares the list's own drawing with text drawn here using the same font, pen, rectangles and
// trimming. The expected image has a transparent ground and the plain text colour, so the row must
// carry neither fill nor highlight; setCurrentEntry opens the folder to give the entry a row, and
// release then has to take the highlight away.
TEST_F(LibraryListLayout, LongNamesAreCutWithTheTrimMark)
{
    ListHolder holder;
    CLibraryList_tollan* list = holder.list;
    const QString longName = QStringLiteral("A very long voice name that cannot fit the column at all");
    list->addEntry(QStringLiteral("F"), longName, {QStringLiteral("Columnar text too wide")}, 0, false, false, false);
    list->endRefill();
    list->setCurrentEntry(0);
    list->release();
    const QImage image = holder.render();

    // What the list must show: the cut texts, drawn in the same cells.
    QImage expected(list->size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is converted below, as a QImage should
        // not be read while a painter is still active on it.
        QPainter painter(&expected);
        QFont font(QStringLiteral("NEBLA QE font 7 Reg"));
        font.setPixelSize(10);
        font.setStretch(QFont::SemiCondensed);
        font.setStyleStrategy(QFont::PreferQuality);
        painter.setFont(font);
        painter.setPen(QColor(130, 166, 190));
        const QString tail(QChar(0xFB02));
        const QRect name(QPoint(38, 42), QPoint(159, 52));
        const QString cut = NS_Utilities_tollan::trimText(&expected, font, longName, name.width(), tail, Qt::AlignRight);
        ASSERT_TRUE(cut.endsWith(tail));
        painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, cut);
        const QRect cell(167, 42, 60, 11);
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                         NS_Utilities_tollan::trimText(&expected, font, QStringLiteral("Columnar text too wide"), 60, tail, Qt::AlignRight));
    }
    // QImage comparison takes the format into account, so the expected picture is brought to the
    // unpremultiplied format before the cells are compared.
    const QImage want = expected.convertToFormat(QImage::Format_ARGB32);
    if (qEnvironmentVariableIsSet("LIBRARYLIST_SAVE"))
        want.save(qEnvironmentVariable("LIBRARYLIST_SAVE") + QStringLiteral(".want.png"));
    EXPECT_EQ(image.copy(38, 42, 122, 11), want.copy(38, 42, 122, 11));
    EXPECT_EQ(image.copy(167, 42, 60, 11), want.copy(167, 42, 60, 11));
}

// The longest category and sub-category names and a bank name fit the voice
// library's columns without the trim mark: drawn from a column's left, the
// text in its column is the text drawn in a column with room to spare.
TEST_F(LibraryListLayout, CategoryAndBankNamesFitTheVoiceLibrarysColumns)
{
    struct Case {
        const char* text;
        int column;
    } const cases[] = {{"Chromatic Percussion", 103}, {"Electric Distortion", 90}, {"Normal Preset 1", 79}};
    // The entry's cell in row 1, right of the name column.
    auto cell = [](const QString& text, int column, int shown) {
        LibraryListTest::installListFonts();
        QWidget parent;
        auto* list = new CLibraryList_tollan(&parent, QStringLiteral("Name"), 135, Qt::AlignLeft | Qt::AlignVCenter,
                                             false, -1, true, true);
        list->setGeometry(0, 0, 200 + column, 100);
        list->addColumn(QStringLiteral("Column"), column, Qt::AlignLeft | Qt::AlignVCenter);
        list->addEntry(QStringLiteral("F"), QStringLiteral("N"), {text}, 0, false, false, false);
        list->endRefill();
        list->allOpen();
        QImage image(list->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Passing only DrawChildren leaves out the window background, so the image stays
        // transparent wherever the list paints nothing.
        list->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.copy(167, 42, shown, 11);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        const QImage roomy = cell(text, 300, c.column);
        // Nothing of the text lies beyond the narrow column, and something within it.
        EXPECT_EQ(cell(text, 300, 300).copy(c.column, 0, 300 - c.column, 11),
                  cell(QString(), 300, 300).copy(c.column, 0, 300 - c.column, 11));
        // Guards against an empty success: if no text were drawn at all, the other two comparisons
        // would hold as well. The last one then fails if the narrow column trims the text, because
        // the mark would replace its final letters.
        EXPECT_NE(roomy, cell(QString(), 300, c.column));
        EXPECT_EQ(cell(text, c.column, c.column), roomy);
    }
}

// A header's look depends on two things. The icon frame is 1 for open plus 2 for highlighted,
// giving 0 to 3, and the highlight also applies when the folder merely holds the current entry.
// The cursor on a header is a fill while no entry is selected and an outline once some are.
TEST_F(LibraryListLayout, PaintsFolderHeadersByCursorAndSelection)
{
    ListHolder holder;
    holder.fillStandard(); // Piano open at row 0, Organ closed at row 4
    CLibraryList_tollan* list = holder.list;
    auto iconFrame = [](const QImage& image, int row) {
        // The generator marks each frame's top-left pixel with (frame, 0, 165).
        const QRgb pixel = image.pixel(5, 29 + 13 * row + 1);
        // Returns -1 when the marker's blue is absent, so a missing icon cannot pass for frame 0.
        return qBlue(pixel) == 165 ? qRed(pixel) : -1;
    };

    list->selectFolderOf(3); // Organ the cursor, no entry selected: filled
    QImage image = holder.render();
    EXPECT_TRUE(isColour(image.pixel(285, 81), kCurrentFill));
    EXPECT_TRUE(isColour(image.pixel(285, 86), kCurrentFill));
    EXPECT_EQ(iconFrame(image, 4), 2); // closed, highlighted
    EXPECT_EQ(iconFrame(image, 0), 1); // open, plain
    // White text: the plain folder text is (130, 166, 190).
    bool white = false;
    // Neither the plain text, with red 130, nor the fill, with red 34, reaches 200, so a match can
    // only come from white letters.
    for (int x = 25; x <= 159; ++x) {
        for (int v = 81; v <= 91; ++v)
            white = white || qRed(image.pixel(x, v)) >= 200;
    }
    EXPECT_TRUE(white);

    // With entries selected the folder cursor is an outline.
    list->setCurrentEntry(1);
    QTest::mouseClick(list, Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 86)); // Shift to the Organ header
    ASSERT_EQ(list->currentRow(), 4);
    ASSERT_EQ(list->selectedCount(), 1); // entry 1 from the anchor; entry 2 is of another group
    image = holder.render();
    EXPECT_TRUE(isColour(image.pixel(285, 81), kCurrentFill));
    EXPECT_TRUE(isColour(image.pixel(285, 91), kCurrentFill));
    EXPECT_EQ(qAlpha(image.pixel(285, 86)), 0);
    list->setCurrentEntry(0);
    image = holder.render();
    EXPECT_EQ(iconFrame(image, 0), 3); // open, holds the current entry
    EXPECT_EQ(iconFrame(image, 4), 0);
}

// Every element at once over a dark pop-up background, as the owner shows it;
// with LIBRARYLIST_SHOWCASE set the picture is saved there to be looked at.
TEST_F(LibraryListLayout, ShowcaseOverAPopupBackground)
{
    ListOptions options;
    options.height = 27 + 13 * 12;
    options.sortColumn = 1;
    ListHolder holder(options);
    CLibraryList_tollan* list = holder.list;
    struct Row {
        const char* folder;
        const char* name;
        const char* type;
        const char* number;
        bool checked;
    } rows[] = {
        {"Piano", "Concert Grand Stage Layer", "Acoustic", "001", true},
        {"Piano", "Upright", "Acoustic", "002", false},
        {"Piano", "Electric Tine", "Electric", "003", true},
        {"Piano", "Bright Grand", "Acoustic", "004", false},
        {"Organ", "Pipe Full Stops", "Church", "010", false},
        {"Organ", "Tonewheel", "Electric", "011", true},
        {"Strings", "Solo Violin", "Bowed", "020", false},
    };
    for (const Row& row : rows)
        list->addEntry(QString::fromLatin1(row.folder), QString::fromLatin1(row.name),
                       {QString::fromLatin1(row.type), QString::fromLatin1(row.number)}, 0, false, row.checked, true);
    list->endRefill();
    list->allOpen();
    list->allClose();
    list->setCurrentEntry(5);  // opens Organ
    list->setCurrentEntry(2);  // opens Piano; 2 current and selected
    list->selectEntries({2, 0});
    list->flashFolderOf(6);    // Strings header
    QImage image(list->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(28, 32, 38));
    list->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    if (qEnvironmentVariableIsSet("LIBRARYLIST_SHOWCASE"))
        image.save(qEnvironmentVariable("LIBRARYLIST_SHOWCASE"));
    // Rows: 0 Piano, 1..4 sorted by type (0, 1, 3, 2), 5 Organ, 6..7, 8 Strings.
    EXPECT_EQ(list->folderMembers(0), (QList<int>{0, 1, 3, 2}));
    EXPECT_EQ(list->entryRow(2), 4);
    EXPECT_EQ(list->folderRow(2), 8);
    EXPECT_EQ(list->flashRows(), QList<int>{8});
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    // The Strings header in row 8 is painted from y 29 + 104 = 133. The flash colour is opaque, so
    // the dark ground does not mix into it and the comparison can be exact.
    EXPECT_EQ(QColor(pixels.pixel(3, 29 + 13 * 8)), QColor(51, 254, 255));
}

} // namespace
