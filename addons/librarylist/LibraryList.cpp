// The list's tables, filter, row layout and painting.
#include "addons/librarylist/LibraryList.h"

#include "framework/utilities/Utilities.h"
#include "widgets/OnOffButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {

// Row geometry: slot n covers the 13 pixels from 27 + 13n, and painting starts 2 pixels lower, at
// 29 + 13n, with content 11 pixels high. For slot 0 that is 27 to 39, painted from 29 to 39.
// rowRect and nameRect use 39 as this last pixel, so these values have to change together.
constexpr int kHeaderHeight = 27;
constexpr int kRowHeight = 13;
constexpr int kRowTop = 29;
constexpr int kColumnGap = 7;
// Passed to trimText as the tail for texts too wide for their cell.
constexpr char16_t kTrimMark = 0xFB02;

const QColor kHeaderText(204, 204, 204);
// Lighter than the blue-grey it stands for, so a row reads at 4.5:1 on the
// pop-ups' dark ground; the chosen rows stay white.
const QColor kPlainText(130, 166, 190);
const QColor kHighlightText(255, 255, 255);
// The cursor and the selection share one blue and differ in opacity only: 153 of 255 is 60
// percent, 77 is about 30.
const QColor kCursorBlue(34, 113, 169, 153);
const QColor kSelectedBlue(34, 113, 169, 77);
const QColor kFlashFrame(51, 254, 255);

// The size is in pixels because the rows have a fixed pixel height; a point size would change with
// the screen's resolution.
QFont libraryListFont(const char* family, int pixelSize, int stretch = QFont::Unstretched)
{
    QFont font{QString::fromLatin1(family)};
    font.setPixelSize(pixelSize);
    font.setStretch(stretch);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setStyleStrategy(QFont::PreferQuality);
    return font;
}

} // namespace

// The sort column picks the key within a folder: 0 is the name, n is the nth added column, and a
// negative number keeps arrival order. The list starts without columns or entries; the owner adds
// them afterwards.
CLibraryList_tollan::CLibraryList_tollan(QWidget* parent, const QString& title, int nameWidth,
                                         const Qt::Alignment& nameAlignment, bool multiSelect,
                                         int sortColumn, bool highlightCommitted,
                                         bool commitImmediately)
    : QWidget(parent),
      m_title(title),
      m_nameWidth(nameWidth),
      m_nameAlignment(nameAlignment),
      m_sortColumn(sortColumn),
      m_separatorTile(QStringLiteral(":/img/common/nbqe_lin_lib.png")),
      m_folderIcon(QStringLiteral(":/img/common/nbqe_frd.png")),
      m_checkBox(QStringLiteral(":/img/common/nbqe_nsw_lib_check.png")),
      m_allOpenImage(QStringLiteral(":/img/common/nbqe_nsw_all_open.png")),
      m_allCloseImage(QStringLiteral(":/img/common/nbqe_nsw_all_close.png")),
      m_headerFont(libraryListFont("NEBLA QE font 10", 10)),
      // 10 pixels, as the column heads: capitals 7 pixels high in a 13-pixel
      // row; a little narrower, so that the category and bank names still fit
      // their columns ("Chromatic Percussion", "Normal Preset 1").
      m_folderFont(libraryListFont("NEBLA QE font 7 Bold", 10, QFont::SemiCondensed)),
      m_entryFont(libraryListFont("NEBLA QE font 7 Reg", 10, QFont::SemiCondensed)),
      m_multiSelect(multiSelect),
      m_highlightCommitted(highlightCommitted),
      m_commitImmediately(commitImmediately)
{
    setFocusPolicy(Qt::ClickFocus);
    // Drops reach the list only when it takes them; the hooks decide the rest.
    setAcceptDrops(true);
    // The images are sheets of equal frames: four folder icons one below the other, and check
    // boxes two across and two down. If an image is missing its size is 0, and painting skips it.
    m_iconWidth = m_folderIcon.width();
    m_iconHeight = m_folderIcon.height() / 4;
    m_checkWidth = m_checkBox.width() / 2;
    m_checkHeight = m_checkBox.height() / 2;
    // Whole rows only: a height of 157 gives (157 - 27) / 13 = 10, and so does 169. A list shorter
    // than its header gets 0 rather than a negative count.
    m_visibleRows = std::max(0, (height() - kHeaderHeight) / kRowHeight);

    // Builds one of the two small header buttons. Its image holds two states one above the other,
    // hence the halved height, and the focus proxy hands any focus the button receives to the
    // list.
    auto makeButton = [this](const char* name, const QPixmap& image, int top,
                             void (CLibraryList_tollan::*slot)()) {
        auto* button = new COnOffButton_tollan(this, name);
        button->setCombinedImage(image);
        button->setnSubImages(2);
        button->setCheckable(false);
        button->setGeometry(6, top, image.width() + 1, image.height() / 2 + 3);
        button->setFocusProxy(this);
        connect(button, &QAbstractButton::clicked, this, slot);
        return button;
    };
    m_allOpenButton = makeButton("allOpen", m_allOpenImage, 5, &CLibraryList_tollan::allOpen);
    m_allCloseButton = makeButton("allClose", m_allCloseImage, 17, &CLibraryList_tollan::allClose);
}

CLibraryList_tollan::~CLibraryList_tollan()
{
    // No timer may outlive the list; the saved release event goes with it.
    stopTimer(m_flashTimer);
    stopTimer(m_clickCommitTimer);
    stopTimer(m_autoScrollTimer);
    stopTimer(m_doubleClickTimer);
}

COnOffButton_tollan* CLibraryList_tollan::allOpenButton() const
{
    return m_allOpenButton;
}

COnOffButton_tollan* CLibraryList_tollan::allCloseButton() const
{
    return m_allCloseButton;
}

// Zero means that no timer runs. Resetting the caller's variable makes a second stop harmless and
// keeps an old id from being killed later.
void CLibraryList_tollan::stopTimer(int& id)
{
    if (id != 0) {
        killTimer(id);
        id = 0;
    }
}

// ---- Filling -------------------------------------------------------------------

void CLibraryList_tollan::addColumn(const QString& title, int width, const Qt::Alignment& alignment)
{
    // Columns are matched with an entry's strings by position. addEntry sorts only by a column
    // that exists already, so columns must be added before the entries.
    m_columns.append(Column{title, width, alignment});
}

// Starts a refill: addEntry calls follow, then endRefill. The scroll position and the open folders
// are put aside, the latter by name, because folder indexes may differ in the new table.
void CLibraryList_tollan::beginRefill()
{
    // A pending click commit names an entry of the old table.
    stopTimer(m_clickCommitTimer);
    m_pendingEntry = -1;
    m_savedFirstRow = m_firstRow;
    m_rememberedOpen.clear();
    for (const Folder& folder : m_folders) {
        if (folder.open)
            m_rememberedOpen.insert(folder.name, true);
    }
    m_folders.clear();
    m_entries.clear();
    m_folderIndex.clear();
    // addEntry counts header rows up from zero, and the scroll position returns only in endRefill,
    // once there are rows to clamp it against.
    m_rowCount = 0;
    m_firstRow = 0;
}

// Returns the folder of that name, creating it if needed, so one name is one folder. The flag of
// an existing folder can only be lowered: a single call with false clears it, and later calls with
// true do not set it again.
int CLibraryList_tollan::addFolder(const QString& name, bool folderFlag)
{
    const auto found = m_folderIndex.constFind(name);
    if (found != m_folderIndex.constEnd()) {
        if (!folderFlag)
            m_folders[*found].folderFlag = false;
        return *found;
    }
    Folder folder;
    folder.name = name;
    folder.folderFlag = folderFlag;
    m_folders.append(folder);
    const int index = int(m_folders.size()) - 1;
    m_folderIndex.insert(name, index);
    return index;
}

// Column n of the list is string n - 1 of the entry, because the name is column 0. A missing
// string gives an empty key, which sorts first.
QString CLibraryList_tollan::sortKey(const Entry& entry) const
{
    if (m_sortColumn == 0)
        return entry.name;
    return entry.columns.value(m_sortColumn - 1);
}

// Appends an entry and files its index in its folder, creating the folder on first use. Indexes
// into m_entries never move during a fill; sorting only orders the folder's member list.
void CLibraryList_tollan::addEntry(const QString& folderName, const QString& name,
                                   const QStringList& columns, int group, bool folderFlag,
                                   bool checked, bool checkable)
{
    Entry entry;
    entry.name = name;
    entry.columns = columns;
    entry.group = group;
    entry.checked = checked;
    entry.checkable = checkable;
    const int index = int(m_entries.size());

    const int folderIndex = addFolder(folderName, folderFlag);
    // Taken after addFolder, whose append may move the folders in memory and leave an earlier
    // reference dangling.
    Folder& folder = m_folders[folderIndex];
    // A folder gets its header row with its first member.
    if (folder.members.isEmpty())
        ++m_rowCount;
    // Counted as shown for now; endRefill runs the filter, which counts again from zero.
    ++folder.shownCount;
    entry.folder = folderIndex;
    // The arrival number within the folder, taken before the insertion. In a sorted list it can
    // differ from the entry's place among the members.
    entry.position = int(folder.members.size());

    const bool sorted = m_sortColumn >= 0 && m_sortColumn <= int(m_columns.size());
    if (!sorted) {
        folder.members.append(index);
    } else {
        // The comparison is QString's plain order, so capitals sort before small letters. With
        // keys A, B, B and a new B, the entry lands fourth, behind its equals.
        const QString key = sortKey(entry);
        // Behind every member whose key is not greater: equal keys keep arrival order.
        auto at = std::upper_bound(folder.members.begin(), folder.members.end(), key,
                                   [this](const QString& k, int member) {
                                       return k < sortKey(m_entries[member]);
                                   });
        folder.members.insert(at, index);
    }
    // Must follow the index taken above with no other append in between, as that index is already
    // in the member list.
    m_entries.append(entry);
}

// Ends a refill. The old cursor and selection go first, since they refer to entries that no longer
// exist, and the filter then sets the shown counts that the reopening below relies on.
void CLibraryList_tollan::endRefill()
{
    clearSelectionState();
    runFilter();
    for (Folder& folder : m_folders) {
        // Folders found again by name are opened after the filter ran, so their rows are added by
        // hand: a folder with 6 shown entries adds 6 to the header already counted.
        if (!folder.open && m_rememberedOpen.contains(folder.name)) {
            folder.open = true;
            if (folder.shownCount > 0)
                m_rowCount += folder.shownCount;
        }
    }
    // Restored last, when the row count is complete. A saved position of 40 becomes 35 if the new
    // table has 45 rows and 10 fit.
    m_firstRow = m_savedFirstRow;
    clampFirstRow();
    update();
}

void CLibraryList_tollan::setEntry(int entry, const QString& name, const QStringList& columns,
                                   bool checked)
{
    if (!validEntry(entry))
        return;
    // Replaces the texts and the check mark in place. The entry keeps its position and its shown
    // state even if the sort key or the filter match changed, and no repaint is requested here.
    Entry& record = m_entries[entry];
    record.name = name;
    record.columns = columns;
    record.checked = checked;
}

// ---- State helpers ------------------------------------------------------------

void CLibraryList_tollan::clearCursor()
{
    // Clears the cursor's marks on entries and folders, but not m_currentRow, which callers must
    // set or reset themselves.
    for (Entry& entry : m_entries)
        entry.current = false;
    for (Folder& folder : m_folders) {
        folder.selected = false;
        folder.currentMember = -1;
    }
}

void CLibraryList_tollan::clearSelection()
{
    // The flags, the count and the group of the selection are cleared together, so that they
    // cannot disagree.
    for (Entry& entry : m_entries)
        entry.selected = false;
    m_selectedCount = 0;
    m_selectedGroup = -1;
}

// Forgets cursor, anchor, selection and committed entry. It emits nothing and does not repaint;
// both are left to the caller.
void CLibraryList_tollan::clearSelectionState()
{
    clearCursor();
    clearSelection();
    m_currentRow = -1;
    m_anchorRow = -1;
    m_committedEntry = -1;
}

void CLibraryList_tollan::clampFirstRow()
{
    // The last useful top row: 30 rows with 10 visible give 20. When all rows fit it is 0, so the
    // list cannot be scrolled at all.
    const int last = std::max(0, m_rowCount - m_visibleRows);
    m_firstRow = std::clamp(m_firstRow, 0, last);
}

void CLibraryList_tollan::ensureVisible()
{
    const int before = m_firstRow;
    // Scrolls by the least amount: with 10 rows visible from row 0, a cursor on row 12 moves the
    // top to 3. Without a cursor nothing moves, and the signal is sent only after a real change.
    if (m_currentRow >= 0) {
        if (m_firstRow > m_currentRow)
            m_firstRow = m_currentRow;
        else if (m_currentRow >= m_firstRow + m_visibleRows)
            m_firstRow = m_currentRow - m_visibleRows + 1;
    }
    if (m_firstRow != before)
        emit scrollChanged();
}

// Opens or closes one folder and adjusts the row count by its shown entries, without a new filter
// run.
void CLibraryList_tollan::toggleFolder(int folder, bool ensure)
{
    if (!validFolder(folder))
        return;
    Folder& record = m_folders[folder];
    record.open = !record.open;
    // A folder with nothing shown has no rows, not even a header, so only its open flag changes.
    // Closing one with 8 shown entries takes 30 rows down to 22.
    if (record.shownCount > 0)
        m_rowCount += record.open ? record.shownCount : -record.shownCount;
    // Closing may leave the top row beyond the new end, so this comes before the cursor is brought
    // into view.
    clampFirstRow();
    if (ensure)
        ensureVisible();
    emit scrollChanged();
    update();
}

void CLibraryList_tollan::scrollToFolder(int folder)
{
    // Puts the folder's header on the top row as far as the end of the list allows. A folder
    // without a row gives -1, which the clamp turns into 0.
    m_firstRow = folderRow(folder);
    clampFirstRow();
    emit scrollChanged();
    update();
}

// ---- Filter ---------------------------------------------------------------------

void CLibraryList_tollan::runFilter()
{
    // Rebuilds the shown flags, the row count and the cursor's row in one pass. The marks on
    // entries and folders are the lasting record: a current entry that is filtered out or in a
    // closed folder has no row for now, but gets it back once it shows again.
    m_currentRow = -1;
    m_rowCount = 0;
    int row = 0;
    for (Folder& folder : m_folders) {
        folder.shownCount = 0;
        const int header = row;
        int memberRow = header + 1;
        for (int member : folder.members) {
            Entry& entry = m_entries[member];
            // Both conditions must hold: the check mark if the list is narrowed, and the search
            // word in the name or in any column, ignoring case.
            bool shown = !m_narrow || entry.checked;
            if (shown && !m_searchWord.isEmpty()) {
                shown = entry.name.contains(m_searchWord, Qt::CaseInsensitive)
                    || std::any_of(entry.columns.cbegin(), entry.columns.cend(),
                                   [this](const QString& text) {
                                       return text.contains(m_searchWord, Qt::CaseInsensitive);
                                   });
            }
            entry.shown = shown;
            if (!shown)
                continue;
            ++folder.shownCount;
            if (folder.open) {
                if (entry.current)
                    m_currentRow = memberRow;
                ++memberRow;
            }
        }
        // A folder without matches loses its header too. Otherwise it takes one row when closed,
        // or 1 + 4 = 5 when open with four matches.
        if (folder.shownCount > 0) {
            const int rows = 1 + (folder.open ? folder.shownCount : 0);
            m_rowCount += rows;
            if (folder.selected)
                m_currentRow = header;
            row += rows;
        }
    }
    emit moved();
    // Clamped before scrollChanged, so that whoever answers the signal finds a valid top row.
    clampFirstRow();
    emit scrollChanged();
    update();
    emit selectChanged();
}

void CLibraryList_tollan::search(QString word)
{
    // Trimming makes a word of blanks count as no word, which shows every entry again unless the
    // list is narrowed.
    m_searchWord = word.trimmed();
    runFilter();
    // The one entry a search leaves is highlighted where it shows (Return and
    // OK take it); a folder the user has the cursor on keeps it, and a closed
    // folder stays closed.
    const int only = onlySearchMatch();
    // The order of the tests matters: a negative index must be caught before it is used to look up
    // the entry's folder.
    if (only < 0 || folderAtRow(m_currentRow) >= 0 || !m_folders[m_entries[only].folder].open)
        return;
    if (highlightEntry(only))
        emit selectChanged();
}

// Gives the single shown entry, or -1 if there is no word, no match or more than one. It also
// counts matches in closed folders, because the shown flag does not depend on the folder being
// open.
int CLibraryList_tollan::onlySearchMatch() const
{
    if (m_searchWord.isEmpty())
        return -1;
    int only = -1;
    for (int entry = 0; entry < int(m_entries.size()); ++entry) {
        if (!m_entries[entry].shown)
            continue;
        if (only >= 0)
            return -1;
        only = entry;
    }
    return validFolder(only >= 0 ? m_entries[only].folder : -1) ? only : -1;
}

// The search word stays in force, so narrowing shows the checked entries among the matches.
void CLibraryList_tollan::narrowChecked(bool on)
{
    m_narrow = on;
    runFilter();
}

// Drops the cursor, the selection and a waiting commit, and keeps the table, the filter, the open
// folders and the scroll position. No signal is sent.
void CLibraryList_tollan::release()
{
    // A pending click commit must not change the instrument after a Cancel.
    stopTimer(m_clickCommitTimer);
    m_pendingEntry = -1;
    clearSelectionState();
    update();
}

// ---- Folders --------------------------------------------------------------------

void CLibraryList_tollan::allOpen()
{
    // Walks the rows as they will be once everything is open and finds the cursor again on the
    // way, since opening a folder moves every row below it.
    m_currentRow = -1;
    int row = 0;
    for (Folder& folder : m_folders) {
        if (folder.shownCount <= 0) {
            // Folders emptied by the filter are opened as well, without counting rows, so they
            // appear open when a later filter shows them again.
            folder.open = true;
            continue;
        }
        if (folder.selected)
            m_currentRow = row;
        if (!folder.open) {
            folder.open = true;
            m_rowCount += folder.shownCount;
        }
        int memberRow = row + 1;
        for (int member : folder.members) {
            const Entry& entry = m_entries[member];
            if (!entry.shown)
                continue;
            if (folder.currentMember >= 0 && entry.current)
                m_currentRow = memberRow;
            ++memberRow;
        }
        // memberRow has already passed the header and the shown entries, so it is the next
        // folder's header row.
        row = memberRow;
    }
    emit moved();
    clampFirstRow();
    emit scrollChanged();
    update();
    emit selectChanged();
}

void CLibraryList_tollan::allClose()
{
    // Only a cursor on a folder still has a row afterwards. A current entry keeps its mark but has
    // none, and allOpen can find it again.
    m_currentRow = -1;
    int row = 0;
    for (Folder& folder : m_folders) {
        if (folder.shownCount <= 0) {
            folder.open = false;
            continue;
        }
        if (folder.selected)
            m_currentRow = row;
        if (folder.open) {
            folder.open = false;
            m_rowCount -= folder.shownCount;
        }
        // Each folder that still shows is a single header row now, whatever it held while open.
        ++row;
    }
    emit moved();
    clampFirstRow();
    emit scrollChanged();
    update();
    emit selectChanged();
}

void CLibraryList_tollan::folderDown()
{
    // With the last page on show there is nowhere further to go; the clamp would bring the top row
    // back anyway.
    if (m_firstRow >= m_rowCount - m_visibleRows)
        return;
    int start = folderAtRow(m_firstRow);
    if (start < 0) {
        // The top row is an entry, so the search starts behind the folder it belongs to.
        const int entry = entryAtRow(m_firstRow);
        if (entry < 0)
            return;
        start = m_entries[entry].folder;
    }
    for (int folder = start + 1; folder < int(m_folders.size()); ++folder) {
        if (m_folders[folder].shownCount > 0) {
            scrollToFolder(folder);
            return;
        }
    }
}

void CLibraryList_tollan::folderUp()
{
    if (m_firstRow < 1)
        return;
    int start = folderAtRow(m_firstRow);
    if (start >= 0) {
        // With a header already on top, the step goes to the folder before it. With an entry on
        // top it goes to that entry's own header first, so a long folder takes one extra step.
        start -= 1;
    } else {
        const int entry = entryAtRow(m_firstRow);
        if (entry < 0)
            return;
        start = m_entries[entry].folder;
    }
    for (int folder = start; folder >= 0; --folder) {
        if (m_folders[folder].shownCount > 0) {
            scrollToFolder(folder);
            return;
        }
    }
}

void CLibraryList_tollan::setScrollOffset(int position)
{
    // Repaints but sends no scrollChanged, so a scroll bar that answers the signal through this
    // method cannot start a loop.
    m_firstRow = position;
    clampFirstRow();
    update();
}

// ---- Row mapping ----------------------------------------------------------------

int CLibraryList_tollan::rowAt(const QPoint& point) const
{
    // The 3-pixel side borders and the header belong to no row.
    if (point.x() < 3 || point.x() >= width() - 3 || point.y() < kHeaderHeight)
        return -1;
    // With row 5 on top, y = 60 gives slot (60 - 27) / 13 = 2 and so row 7. A partial row at the
    // bottom is rejected below by the visible count.
    const int slot = (point.y() - kHeaderHeight) / kRowHeight;
    const int row = m_firstRow + slot;
    if (row >= m_rowCount || slot >= m_visibleRows)
        return -1;
    return row;
}

QRect CLibraryList_tollan::rowRect(int row) const
{
    const int slot = row - m_firstRow;
    if (row < 0 || row >= m_rowCount || slot < 0 || slot >= m_visibleRows)
        return {};
    // The area in which rowAt answers with this row, corners included: x from 3 to width() - 4,
    // and 13 pixels in height. Rows scrolled out of view give an empty rectangle.
    return QRect(QPoint(3, kHeaderHeight + kRowHeight * slot),
                 QPoint(width() - 4, 39 + kRowHeight * slot));
}

int CLibraryList_tollan::folderAtRow(int row) const
{
    if (row < 0)
        return -1;
    // Steps from header to header. If the first folder is open with 3 shown entries, its header is
    // row 0 and the next header is row 4, so row 2 is passed over and gives -1.
    int at = 0;
    for (int folder = 0; folder < int(m_folders.size()); ++folder) {
        const Folder& record = m_folders[folder];
        if (record.shownCount <= 0)
            continue;
        if (at == row)
            return folder;
        at += 1 + (record.open ? record.shownCount : 0);
        if (at > row)
            return -1;
    }
    return -1;
}

int CLibraryList_tollan::entryAtRow(int row) const
{
    if (row < 0)
        return -1;
    // The counterpart of folderAtRow: it skips whole folders, then counts shown members. With an
    // open first folder, row 2 leaves an offset of 1, its second shown entry; a header gives
    // offset -1 and no entry.
    int at = 0;
    for (const Folder& folder : m_folders) {
        if (folder.shownCount <= 0)
            continue;
        const int rows = 1 + (folder.open ? folder.shownCount : 0);
        if (row < at + rows) {
            int offset = row - at - 1;
            if (offset < 0)
                return -1;
            for (int member : folder.members) {
                if (!m_entries[member].shown)
                    continue;
                if (offset-- == 0)
                    return member;
            }
            return -1;
        }
        at += rows;
    }
    return -1;
}

// Sums the rows of the folders before this one. A folder whose entries are all filtered out has no
// header, hence -1.
int CLibraryList_tollan::folderRow(int folder) const
{
    if (!validFolder(folder) || m_folders[folder].shownCount < 1)
        return -1;
    int row = 0;
    for (int index = 0; index < folder; ++index) {
        const Folder& record = m_folders[index];
        if (record.shownCount > 0)
            row += 1 + (record.open ? record.shownCount : 0);
    }
    return row < m_rowCount ? row : -1;
}

// The inverse of entryAtRow. An existing entry has no row while the filter hides it or its folder
// is closed, so callers must expect -1 for valid entries too.
int CLibraryList_tollan::entryRow(int entry) const
{
    if (!validEntry(entry))
        return -1;
    const Entry& record = m_entries[entry];
    if (!record.shown || !validFolder(record.folder))
        return -1;
    const Folder& folder = m_folders[record.folder];
    if (!folder.open)
        return -1;
    const int header = folderRow(record.folder);
    if (header < 0)
        return -1;
    int row = header + 1;
    for (int member : folder.members) {
        if (member == entry)
            break;
        if (m_entries[member].shown)
            ++row;
    }
    return row < m_rowCount ? row : -1;
}

// ---- Queries ----------------------------------------------------------------------

int CLibraryList_tollan::currentEntry() const
{
    // Derived from the cursor's row, so it is -1 when the cursor is on a folder or the current
    // entry has no row.
    return entryAtRow(m_currentRow);
}

int CLibraryList_tollan::currentFolderFirstEntry() const
{
    const int folder = folderAtRow(m_currentRow);
    if (folder < 0 || m_folders[folder].members.isEmpty())
        return -1;
    // The first member in folder order, even if the filter hides it at the moment.
    return m_folders[folder].members.first();
}

QList<int> CLibraryList_tollan::selectedEntries() const
{
    // Collected folder by folder, so the result is in display order and not in the order of
    // selecting. Entries that are hidden, or in closed folders, are left out although their marks
    // remain.
    QList<int> result;
    for (const Folder& folder : m_folders) {
        if (!folder.open)
            continue;
        for (int member : folder.members) {
            const Entry& entry = m_entries[member];
            if (entry.shown && entry.selected)
                result.append(member);
        }
    }
    return result;
}

int CLibraryList_tollan::entryAt(const QPoint& point) const
{
    return entryAtRow(rowAt(point));
}

QList<int> CLibraryList_tollan::folderMembersOf(int entry) const
{
    if (!validEntry(entry) || !validFolder(m_entries[entry].folder))
        return {};
    // All members in folder order, including those the filter hides.
    return m_folders[m_entries[entry].folder].members;
}

QList<int> CLibraryList_tollan::folderMembersFrom(int entry) const
{
    const QList<int> members = folderMembersOf(entry);
    const qsizetype at = members.indexOf(entry);
    // From the entry itself to the end of its folder: for members 4, 7, 9 and entry 7 the result
    // is 7, 9.
    return at < 0 ? QList<int>{} : members.mid(at);
}

QRect CLibraryList_tollan::nameRect(int entry) const
{
    const int row = entryRow(entry);
    const int slot = row - m_firstRow;
    if (row < 0 || slot < 0 || slot >= m_visibleRows)
        return {};
    // The same cell in which paintEntry draws the name, to the right of the check box. With a name
    // width of 120 it runs from x = 38 to 144, both included.
    return QRect(QPoint(38, kRowTop + kRowHeight * slot),
                 QPoint(m_nameWidth + 24, 39 + kRowHeight * slot));
}

// From here on the accessors accept any index: one that is out of range gives an empty string or
// list, false, 0 or -1 instead of touching the table.
QString CLibraryList_tollan::folderName(int folder) const
{
    return validFolder(folder) ? m_folders[folder].name : QString();
}
bool CLibraryList_tollan::folderFlag(int folder) const
{
    return validFolder(folder) && m_folders[folder].folderFlag;
}
bool CLibraryList_tollan::isFolderOpen(int folder) const
{
    return validFolder(folder) && m_folders[folder].open;
}
bool CLibraryList_tollan::isFolderSelected(int folder) const
{
    return validFolder(folder) && m_folders[folder].selected;
}
int CLibraryList_tollan::folderShownCount(int folder) const
{
    return validFolder(folder) ? m_folders[folder].shownCount : 0;
}
QList<int> CLibraryList_tollan::folderMembers(int folder) const
{
    return validFolder(folder) ? m_folders[folder].members : QList<int>{};
}
QString CLibraryList_tollan::entryName(int entry) const
{
    return validEntry(entry) ? m_entries[entry].name : QString();
}
QStringList CLibraryList_tollan::entryColumns(int entry) const
{
    return validEntry(entry) ? m_entries[entry].columns : QStringList{};
}
int CLibraryList_tollan::entryFolder(int entry) const
{
    return validEntry(entry) ? m_entries[entry].folder : -1;
}
bool CLibraryList_tollan::isEntryShown(int entry) const
{
    return validEntry(entry) && m_entries[entry].shown;
}
bool CLibraryList_tollan::isEntrySelected(int entry) const
{
    return validEntry(entry) && m_entries[entry].selected;
}
bool CLibraryList_tollan::isEntryCurrent(int entry) const
{
    return validEntry(entry) && m_entries[entry].current;
}
bool CLibraryList_tollan::isEntryChecked(int entry) const
{
    return validEntry(entry) && m_entries[entry].checked;
}

// ---- Painting ---------------------------------------------------------------------

void CLibraryList_tollan::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The owner's scroll bar clamps and answers through setScrollOffset.
    m_visibleRows = std::max(0, (height() - kHeaderHeight) / kRowHeight);
    emit scrollChanged();
}

void CLibraryList_tollan::paintEvent(QPaintEvent*)
{
    QPainter painter(this);

    painter.setFont(m_headerFont);
    painter.setPen(kHeaderText);
    const int headerFlags = Qt::AlignHCenter | Qt::AlignVCenter;
    painter.drawText(QRect(QPoint(25, 3), QPoint(m_nameWidth + 24, 26)), headerFlags, m_title);
    const int tileWidth = m_separatorTile.width();
    // Centres the separator in the 7-pixel gap left of a column: a tile 1 pixel wide starts at x -
    // 4, the middle of x - 7 to x - 1.
    const int separatorOffset = (tileWidth + kColumnGap) / 2;
    auto drawSeparator = [&](int x) {
        if (!m_separatorTile.isNull() && height() > 6)
            painter.drawTiledPixmap(QRect(x - separatorOffset, 3, tileWidth, height() - 6),
                                    m_separatorTile);
    };
    // The name cell ends at name width + 24, and the 7-pixel gap follows. paintEntry starts and
    // advances its columns in the same way, so heads and texts stay aligned only if both change
    // together.
    int x = m_nameWidth + 32;
    for (const Column& column : m_columns) {
        painter.drawText(QRect(QPoint(x, 3), QPoint(x + column.width - 1, 26)), headerFlags,
                         column.title);
        drawSeparator(x);
        x += column.width + kColumnGap;
    }
    if (x < width() - 3)
        drawSeparator(x);

    // Counts rows exactly as folderAtRow and entryAtRow do, so what is drawn matches what a click
    // finds. Rows above the top are counted but not drawn, and the first one below the view ends
    // the painting.
    int row = 0;
    for (int folder = 0; folder < int(m_folders.size()); ++folder) {
        const Folder& record = m_folders[folder];
        if (record.shownCount <= 0)
            continue;
        const int folderSlot = row - m_firstRow;
        if (folderSlot >= m_visibleRows)
            return;
        if (folderSlot >= 0)
            paintFolder(painter, folder, kRowTop + kRowHeight * folderSlot);
        ++row;
        if (!record.open)
            continue;
        for (int member : record.members) {
            if (!m_entries[member].shown)
                continue;
            const int slot = row - m_firstRow;
            if (slot >= m_visibleRows)
                return;
            if (slot >= 0)
                paintEntry(painter, member, kRowTop + kRowHeight * slot);
            ++row;
        }
    }
}

void CLibraryList_tollan::paintFolder(QPainter& painter, int folder, int v)
{
    const Folder& record = m_folders[folder];
    // Turns the pixel position back into a row of the whole list: v = 55 with row 4 on top is slot
    // (55 - 29) / 13 = 2, so row 6.
    const int row = m_firstRow + (v - kRowTop) / kRowHeight;
    painter.setFont(m_folderFont);
    if (record.selected) {
        // A folder under the cursor is filled only while no entries are selected; beside a
        // selection it gets an outline. The outline is given one pixel less each way because
        // drawRect adds the pen's width, so both cover the same area.
        if (m_selectedCount == 0) {
            painter.fillRect(QRect(3, v, width() - 6, 11), kCursorBlue);
        } else {
            painter.setPen(kCursorBlue);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRect(3, v, width() - 7, 10));
        }
        painter.setPen(kHighlightText);
    } else {
        painter.setPen(kPlainText);
    }
    const QPen textPen = painter.pen();
    if (m_iconHeight > 0) {
        // Frame 0 is closed and 1 is open; 2 is added when the cursor is on the folder or on one
        // of its members, so an open folder holding the cursor uses frame 3.
        const int frame = (record.open ? 1 : 0)
            + ((record.selected || record.currentMember >= 0) ? 2 : 0);
        painter.drawPixmap(QPoint(5, v + (11 - m_iconHeight) / 2), m_folderIcon,
                           QRect(0, frame * m_iconHeight, m_iconWidth, m_iconHeight));
    }
    const QRect cell(QPoint(25, v), QPoint(m_nameWidth + 24, v + 10));
    painter.setPen(textPen);
    painter.drawText(cell, int(m_nameAlignment),
                     NS_Utilities_tollan::trimText(this, m_folderFont, record.name, cell.width(),
                                                   QString(QChar(kTrimMark)), Qt::AlignRight));
    auto frameRow = [&](const QColor& colour) {
        painter.setPen(colour);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(3, v, width() - 7, 10));
    };
    // The drop and flash frames are matched by row number, not by folder, and drawn last so that
    // nothing covers them. A row with both shows the flash colour.
    if (row == m_dropRow)
        frameRow(kCursorBlue);
    if (m_flashRows.contains(row))
        frameRow(kFlashFrame);
}

void CLibraryList_tollan::paintEntry(QPainter& painter, int entry, int v)
{
    const Entry& record = m_entries[entry];
    const int row = m_firstRow + (v - kRowTop) / kRowHeight;
    painter.setFont(m_entryFont);
    painter.setBrush(Qt::NoBrush);
    // Three looks: cursor on a selected entry, a strong fill; cursor alone, an outline; selection
    // alone, a weak fill.
    if (record.current && record.selected) {
        painter.fillRect(QRect(3, v, width() - 6, 11), kCursorBlue);
    } else if (record.current) {
        painter.setPen(kCursorBlue);
        painter.drawRect(QRect(3, v, width() - 7, 10));
    } else if (record.selected) {
        painter.fillRect(QRect(3, v, width() - 6, 11), kSelectedBlue);
    }
    if (record.checkable && m_checkHeight > 0) {
        // The sheet's column follows the cursor and its row the check mark, so a checked entry
        // without the cursor uses the lower left frame.
        painter.drawPixmap(QPoint(25, v + (11 - m_checkHeight) / 2), m_checkBox,
                           QRect((record.current ? 1 : 0) * m_checkWidth,
                                 (record.checked ? 1 : 0) * m_checkHeight, m_checkWidth,
                                 m_checkHeight));
    }
    // The committed entry stays white after the cursor has moved on, if the list was created to
    // highlight it.
    const bool white = record.current || record.selected
        || (m_highlightCommitted && entry == m_committedEntry);
    painter.setPen(white ? kHighlightText : kPlainText);
    const QString tail{QChar(kTrimMark)};
    const QRect nameCell(QPoint(38, v), QPoint(m_nameWidth + 24, v + 10));
    painter.drawText(nameCell, int(m_nameAlignment),
                     NS_Utilities_tollan::trimText(this, m_entryFont, record.name,
                                                   nameCell.width(), tail, Qt::AlignRight));
    int x = m_nameWidth + 32;
    for (int column = 0; column < int(m_columns.size()); ++column) {
        const Column& format = m_columns[column];
        const QRect cell(x, v, format.width, 11);
        // An entry with fewer strings than columns leaves the remaining cells empty, since value()
        // gives an empty string past the end.
        painter.drawText(cell, int(format.alignment),
                         NS_Utilities_tollan::trimText(this, m_entryFont,
                                                       record.columns.value(column), format.width,
                                                       tail, Qt::AlignRight));
        x += format.width + kColumnGap;
    }
    auto frameRow = [&](const QColor& colour) {
        painter.setPen(colour);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(3, v, width() - 7, 10));
    };
    if (row == m_dropRow)
        frameRow(kCursorBlue);
    if (m_flashRows.contains(row))
        frameRow(kFlashFrame);
}
