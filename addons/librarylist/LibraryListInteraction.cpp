// The list's selection model and everything the user does with it: clicks,
// keys, the wheel, dragging through the owner's hooks, timers and flash frames.
#include "addons/librarylist/LibraryList.h"

#include "framework/utilities/Utilities.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int kFlashMilliseconds = 500;
// The first key press waits 550 ms before its entry is committed. A further press during that wait
// restarts it at 110 ms, so quick presses commit just the entry they end on.
constexpr int kFirstKeyCommitMilliseconds = 550;
constexpr int kNextKeyCommitMilliseconds = 110;
constexpr int kAutoScrollMilliseconds = 100;

} // namespace

// ---- Selection steps ----------------------------------------------------------

void CLibraryList_tollan::moveCursorToEntry(int entry, int row)
{
    // Moves the cursor alone: selection, anchor and scrolling stay with the caller. Row and flags
    // are set before moved() goes out, so a listener already reads the new position.
    clearCursor();
    Entry& record = m_entries[entry];
    record.current = true;
    if (validFolder(record.folder))
        m_folders[record.folder].currentMember = record.position;
    m_currentRow = row;
    emit moved();
}

// First half of a click or key press, with commitRow as the second. It moves the cursor and
// handles plain and Shift selection, while a Control toggle is left entirely to commitRow. A row
// that holds neither folder nor entry changes nothing.
void CLibraryList_tollan::selectRow(int row, bool extend, bool toggle)
{
    const int folder = folderAtRow(row);
    const int entry = folder < 0 ? entryAtRow(row) : -1;
    if (folder < 0 && entry < 0)
        return;

    // A Shift range from the anchor, never mixing selection groups.
    if (m_multiSelect && extend && (folderAtRow(m_currentRow) >= 0 || m_selectedCount >= 1)
        && m_anchorRow >= 0) {
        // Shift alone rebuilds the range from the anchor, so it can shrink as well as grow. Shift
        // with Control adds the range to what is already selected.
        if (!toggle)
            clearSelection();
        if (m_selectedCount < 1)
            m_selectedGroup = -1;
        const int step = row > m_anchorRow ? 1 : -1;
        // The loop stops short of the target row, which the entry branch below adds. With the
        // anchor at 3 and the target at 6 it covers 3, 4 and 5; upward from 6 to 3 it covers 6, 5
        // and 4. Folder rows in between are skipped.
        for (int at = m_anchorRow; at != row; at += step) {
            const int member = entryAtRow(at);
            if (member < 0 || m_entries[member].selected)
                continue;
            Entry& record = m_entries[member];
            if (m_selectedGroup >= 0 && record.group != m_selectedGroup)
                continue;
            record.selected = true;
            ++m_selectedCount;
            // The first entry taken fixes the group for the rest of the range when nothing was
            // selected before.
            if (m_selectedGroup < 0)
                m_selectedGroup = record.group;
        }
    }

    if (entry >= 0) {
        Entry& record = m_entries[entry];
        bool moveCursor = true;
        // An anchor on a folder row lets a range begin with nothing selected yet. The target joins
        // only if its group fits, but the cursor moves to it either way.
        if (m_multiSelect && extend && (folderAtRow(m_anchorRow) >= 0 || m_selectedCount >= 1)) {
            if (!record.selected && (m_selectedGroup < 0 || record.group == m_selectedGroup)) {
                record.selected = true;
                ++m_selectedCount;
                m_selectedGroup = record.group;
            }
        } else if (m_multiSelect && toggle && !extend) {
            moveCursor = false; // commitRow toggles
        } else if (!record.selected) {
            // Reached only for an entry not yet selected. Pressing one that is selected keeps the
            // whole selection, so several entries can be dragged together; commitRow reduces it to
            // one afterwards.
            clearSelection();
            record.selected = true;
            m_selectedCount = 1;
            m_selectedGroup = record.group;
            m_anchorRow = row;
        }
        if (moveCursor) {
            moveCursorToEntry(entry, row);
            ensureVisible();
            update();
            emit selectChanged();
        }
        return;
    }

    // Control on a folder row is also left to commitRow, which marks the folder without dropping
    // the selected entries.
    if (toggle)
        return;
    clearCursor();
    m_folders[folder].selected = true;
    m_currentRow = row;
    emit moved();
    // A plain move onto a folder drops the entry selection. With Shift the selection stays, and
    // the anchor moves only when there is none to extend from.
    if (!extend) {
        clearSelection();
        m_anchorRow = row;
    } else if (m_selectedCount == 0) {
        m_anchorRow = row;
    }
    ensureVisible();
    update();
    emit selectChanged();
}

// Second half, run after selectRow on the same row. It settles the selection in a multi-select
// list, then commits the entry at once or after a delay. The commit follows for every entry row,
// even one that Control has just deselected. A folder row is never committed.
void CLibraryList_tollan::commitRow(int row, bool extend, bool toggle, bool delayed)
{
    const int folder = folderAtRow(row);
    const int entry = folder < 0 ? entryAtRow(row) : -1;
    if (entry >= 0) {
        Entry& record = m_entries[entry];
        if (m_multiSelect && !extend) {
            if (toggle) {
                if (record.selected) {
                    record.selected = false;
                    // When the last selected entry goes, the group is released, so the next toggle
                    // may start in a different one.
                    if (--m_selectedCount <= 0) {
                        m_selectedCount = 0;
                        m_selectedGroup = -1;
                    }
                } else if (m_selectedGroup < 0 || record.group == m_selectedGroup) {
                    record.selected = true;
                    if (m_selectedCount++ == 0)
                        m_selectedGroup = record.group;
                }
                // Anchor and cursor move even if the entry was refused for belonging to another
                // group.
                m_anchorRow = row;
                moveCursorToEntry(entry, row);
            } else {
                clearSelection();
                record.selected = true;
                m_selectedCount = 1;
                m_selectedGroup = record.group;
                m_anchorRow = row;
            }
        }
        if (delayed && !m_commitImmediately) {
            m_pendingEntry = entry;
            // Read before stopTimer, because a nonzero id is what tells a follow-up key press from
            // the first one.
            const bool running = m_clickCommitTimer != 0;
            stopTimer(m_clickCommitTimer);
            m_clickCommitTimer = startTimer(running ? kNextKeyCommitMilliseconds
                                                    : kFirstKeyCommitMilliseconds);
        } else {
            // An immediate commit cancels a waiting one, which would otherwise fire later and
            // replace this entry with an older choice.
            stopTimer(m_clickCommitTimer);
            m_committedEntry = entry;
            emit committed(entry);
        }
        update();
        emit selectChanged();
        return;
    }
    if (folder < 0 || !toggle)
        return;
    clearCursor();
    m_folders[folder].selected = true;
    m_currentRow = row;
    emit moved();
    // The anchor stays with an existing selection, so a later Shift range still starts there.
    if (m_selectedCount == 0)
        m_anchorRow = row;
    ensureVisible();
    update();
    emit selectChanged();
}

void CLibraryList_tollan::firePendingCommit()
{
    // Qt timers repeat until killed, so this one is stopped first to commit once. m_committedEntry
    // is set before the signal, so listeners see the new value.
    stopTimer(m_clickCommitTimer);
    m_committedEntry = m_pendingEntry;
    emit committed(m_pendingEntry);
    update();
}

// ---- Selection from outside ----------------------------------------------------

void CLibraryList_tollan::setCurrentEntry(int entry)
{
    // Highlights without emitting committed(). The entry is recorded as the committed one only
    // while there is none yet.
    if (!highlightEntry(entry))
        return;
    if (m_committedEntry < 0)
        m_committedEntry = entry;
}

bool CLibraryList_tollan::highlightEntry(int entry)
{
    if (!validEntry(entry) || !m_entries[entry].shown)
        return false;
    Entry& record = m_entries[entry];
    if (!validFolder(record.folder))
        return false;
    Folder& folder = m_folders[record.folder];
    // Opening the folder adds its shown entries to the row total: 10 rows and a folder showing 4
    // give 14. This comes before entryRow and the scrolling below, which have to work on the
    // opened layout.
    if (!folder.open) {
        folder.open = true;
        m_rowCount += folder.shownCount;
    }
    moveCursorToEntry(entry, entryRow(entry));
    clearSelection();
    record.selected = true;
    m_selectedCount = 1;
    m_selectedGroup = record.group;
    m_anchorRow = m_currentRow;
    // Whole rows that fit under the 27 pixel header: a height of 290 leaves 263 pixels, hence 20
    // rows. The lower bound covers a widget shorter than its header.
    m_visibleRows = std::max(0, (height() - 27) / 13);
    clampFirstRow();
    ensureVisible();
    emit scrollChanged();
    update();
    return true;
}

void CLibraryList_tollan::selectEntries(const QList<int>& entries)
{
    // The first valid index replaces cursor, selection and committed entry, and the later ones are
    // added to it. Invalid indexes are skipped; if none is valid, the previous state stays
    // untouched. No committed() signal is sent.
    bool first = true;
    for (int entry : entries) {
        if (!validEntry(entry))
            continue;
        if (first) {
            first = false;
            clearCursor();
            clearSelection();
            m_committedEntry = entry;
            m_selectedGroup = m_entries[entry].group;
            setCurrentEntry(entry);
            continue;
        }
        Entry& record = m_entries[entry];
        // The check keeps m_selectedCount right when an index appears twice in the list.
        if (!record.selected) {
            record.selected = true;
            ++m_selectedCount;
        }
    }
    if (!first)
        update();
}

void CLibraryList_tollan::selectFolderOf(int entry)
{
    if (!validEntry(entry) || !validFolder(m_entries[entry].folder))
        return;
    // Marks the folder row as current without opening it, scrolling to it or emitting a signal.
    clearSelectionState();
    m_folders[m_entries[entry].folder].selected = true;
    m_currentRow = folderRow(m_entries[entry].folder);
    update();
}

void CLibraryList_tollan::commitCurrent()
{
    // Assigned before the check, so without a current entry the list ends up with no committed
    // entry and sends no signal.
    m_committedEntry = currentEntry();
    if (m_committedEntry < 0)
        return;
    stopTimer(m_clickCommitTimer);
    emit committed(m_committedEntry);
    update();
}

void CLibraryList_tollan::commitPending()
{
    if (m_clickCommitTimer != 0)
        firePendingCommit();
}

void CLibraryList_tollan::commitShownChoice()
{
    // A choice made by key that still waits for its timer takes precedence over the search result.
    if (m_clickCommitTimer != 0) {
        firePendingCommit();
        return;
    }
    const int only = onlySearchMatch();
    // A cursor on another row is the user's own choice, and is kept.
    if (only < 0 || only == m_committedEntry || (m_currentRow >= 0 && currentEntry() != only))
        return;
    m_committedEntry = only;
    emit committed(only);
    update();
}

void CLibraryList_tollan::decision()
{
    // On a folder row this opens or closes the folder. Anywhere else, including with no cursor, it
    // asks the owner to close and commits nothing itself.
    const int folder = folderAtRow(m_currentRow);
    if (folder >= 0)
        toggleFolder(folder, true);
    else
        emit requestClose();
}

// ---- Flash frames ---------------------------------------------------------------

void CLibraryList_tollan::setFlashRows(const QList<int>& rows)
{
    m_flashRows = rows;
    if (m_flashRows.isEmpty())
        return;
    update();
    // Restarting the timer gives a new flash its full 500 ms even if an earlier one is still
    // showing.
    stopTimer(m_flashTimer);
    m_flashTimer = startTimer(kFlashMilliseconds);
}

void CLibraryList_tollan::flashEntry(int entry)
{
    const int row = entryRow(entry);
    setFlashRows(row >= 0 ? QList<int>{row} : QList<int>{});
}

void CLibraryList_tollan::flashFolderOf(int entry)
{
    // The index is checked here because the entry's folder is read directly from m_entries.
    const int row = validEntry(entry) ? folderRow(m_entries[entry].folder) : -1;
    setFlashRows(row >= 0 ? QList<int>{row} : QList<int>{});
}

void CLibraryList_tollan::flashEntries(const QList<int>& entries)
{
    QList<int> rows;
    for (int entry : entries) {
        const int row = entryRow(entry);
        if (row >= 0)
            rows.append(row);
    }
    setFlashRows(rows);
}

void CLibraryList_tollan::flashSelection()
{
    QList<int> rows;
    for (int entry = 0; entry < int(m_entries.size()); ++entry) {
        if (!m_entries[entry].selected)
            continue;
        const int row = entryRow(entry);
        if (row >= 0)
            rows.append(row);
    }
    // The current folder row flashes only when no entry is selected, so a folder and entries never
    // flash together.
    if (m_selectedCount == 0) {
        const int folder = folderAtRow(m_currentRow);
        if (folder >= 0 && m_folders[folder].selected)
            rows.append(m_currentRow);
    }
    // Rows were gathered in entry order, which need not be display order.
    std::sort(rows.begin(), rows.end());
    setFlashRows(rows);
}

// ---- Timers -----------------------------------------------------------------------

void CLibraryList_tollan::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    // A stopped timer keeps the id 0, so an event with that id would match the first idle member
    // below.
    if (id == 0) {
        QWidget::timerEvent(event);
    } else if (id == m_flashTimer) {
        stopTimer(m_flashTimer);
        m_flashRows.clear();
        update();
    } else if (id == m_clickCommitTimer) {
        firePendingCommit();
    } else if (id == m_autoScrollTimer) {
        const int before = m_firstRow;
        m_firstRow += m_scrollUpward ? -1 : 1;
        // The timer keeps running at either end of the list. Comparing after the clamp avoids
        // signals and repaints when nothing moved.
        clampFirstRow();
        if (m_firstRow != before) {
            emit scrollChanged();
            update();
        }
    } else if (id == m_doubleClickTimer) {
        // The double-click interval has passed. If no double click cleared m_clickPending
        // meanwhile, the release saved earlier is handled as a slow click.
        stopTimer(m_doubleClickTimer);
        // The saved event is ours: it goes whether or not it is used.
        std::unique_ptr<QMouseEvent> saved = std::move(m_savedRelease);
        if (m_clickPending && saved)
            delayedClick(saved.get());
        m_clickPending = false;
    } else {
        QWidget::timerEvent(event);
    }
}

// ---- Mouse ---------------------------------------------------------------------------

void CLibraryList_tollan::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragFolder = -1;
    m_dragEntries.clear();
    // The modifiers are kept from the press, so a commit made on release acts on the same keys
    // even if they were let go in between.
    m_wasSelected = false;
    const int modifiers = NS_Utilities_tollan::modifierState();
    m_shiftHeld = (modifiers & Qt::ShiftModifier) != 0;
    m_commandHeld = (modifiers & Qt::ControlModifier) != 0;
    const QPoint position = event->position().toPoint();
    m_pressRow = rowAt(position);
    if (m_pressRow < 0)
        return;
    const int entry = entryAtRow(m_pressRow);
    if (entry >= 0) {
        Entry& record = m_entries[entry];
        // Must be read before selectRow changes the flag; delayedClick uses it to tell a second
        // click from the one that selected the entry.
        m_wasSelected = record.selected;
        // The check box spans x from 25 to 24 plus its width, so 25 to 35 for a width of 11. A hit
        // flips the mark without selecting, and m_checkClicked makes the release skip its commit.
        if (record.checkable && position.x() > 24 && position.x() < 25 + m_checkWidth) {
            record.checked = !record.checked;
            update();
            emit toggled(entry, record.checked);
            m_checkClicked = true;
            return;
        }
    }
    m_dragArmed = true;
    selectRow(m_pressRow, m_shiftHeld, m_commandHeld);
    // With a drag hook the commit waits for the release, since committing now would reduce a
    // multiple selection before it could be dragged. Without the hook the row is committed
    // straight away.
    if (startDrag) {
        const int folder = folderAtRow(m_pressRow);
        if (folder >= 0) {
            // A folder is dragged only when no entries are selected. An entry brings the whole
            // selection along, and one that is not selected starts no drag.
            if (m_selectedCount == 0)
                m_dragFolder = folder;
        } else if (entry >= 0 && m_entries[entry].selected) {
            m_dragEntries = selectedEntries();
        }
        m_pressPosition = position;
    } else {
        commitRow(m_pressRow, m_shiftHeld, m_commandHeld, false);
    }
}

void CLibraryList_tollan::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_dragArmed || !startDrag)
        return;
    if (m_dragFolder < 0 && m_dragEntries.isEmpty())
        return;
    // Manhattan length adds both axes: with a start distance of 10, a move of 6 across and 5 down
    // starts the drag, while 4 and 5 does not.
    if ((event->position().toPoint() - m_pressPosition).manhattanLength()
        < QApplication::startDragDistance())
        return;
    // Disarmed before the hook runs, so further moves cannot start a second drag from the same
    // press.
    m_dragArmed = false;
    startDrag(this);
}

void CLibraryList_tollan::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (!m_checkClicked && m_pressRow >= 0) {
            const int folder = folderAtRow(m_pressRow);
            // The folder icon works like a button: press and release must be on the same row, and
            // the release must be over the icon.
            if (rowAt(position) == m_pressRow && folder >= 0 && position.x() >= 5
                && position.x() < 5 + m_iconWidth)
                toggleFolder(folder, false);
            // The commit held back by the press. It uses the pressed row, wherever the button was
            // released.
            if (startDrag)
                commitRow(m_pressRow, m_shiftHeld, m_commandHeld, false);
        }
        m_dragArmed = false;
        m_checkClicked = false;
        m_pressRow = -1;
    }
    // Starts the wait that separates a slow click from a double click. No second wait starts while
    // one runs, and the release following a drop on an entry is left out.
    if (m_doubleClickTimer == 0 && !m_dropHappened) {
        m_clickPending = true;
        m_doubleClickTimer = startTimer(QApplication::doubleClickInterval());
        // Qt's event lives only for the duration of this handler, so a clone is kept until the
        // timer fires.
        m_savedRelease.reset(static_cast<QMouseEvent*>(event->clone()));
    }
    m_dropHappened = false;
}

void CLibraryList_tollan::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Only the flag is cleared. The timer runs on, and while it does, the second release of the
    // double click cannot start another wait.
    m_clickPending = false;
    const QPoint position = event->position().toPoint();
    const int row = rowAt(position);
    if (row < 0 || row != m_currentRow)
        return;
    const int folder = folderAtRow(row);
    if (folder >= 0) {
        // The icon already toggled the folder on the first release; toggling here as well would
        // act twice.
        if (position.x() > 4 && position.x() < 5 + m_iconWidth)
            return;
        toggleFolder(folder, false);
        return;
    }
    if (entryAtRow(row) < 0)
        return;
    if (position.x() > 24 && position.x() < 25 + m_checkWidth)
        return;
    // The entry's commit belongs to the first click, so what remains is to drop the drag data and
    // ask the owner to close.
    m_dragFolder = -1;
    m_dragEntries.clear();
    emit requestClose();
}

void CLibraryList_tollan::delayedClick(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int modifiers = NS_Utilities_tollan::modifierState();
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier))
        return;
    const QPoint position = event->position().toPoint();
    // Counts as a rename request only if the entry was selected before the press and the cursor is
    // still on the clicked row.
    if (!m_wasSelected || m_currentRow < 0 || rowAt(position) != m_currentRow)
        return;
    // Limits the request to the name area: with m_nameWidth at 100, x from 35 to 121.
    if (position.x() < 35 || position.x() >= m_nameWidth + 22)
        return;
    const int entry = entryAtRow(m_currentRow);
    if (entry >= 0)
        emit nameSelected(entry);
}

void CLibraryList_tollan::wheelEvent(QWheelEvent* event)
{
    setFocus(Qt::OtherFocusReason);
    if (event->angleDelta().y() <= 0) {
        // The last page starts at the row total less the visible rows: 40 rows with 20 visible
        // stop at first row 20. Each event moves one row, whatever the size of its delta.
        if (m_firstRow >= m_rowCount - m_visibleRows)
            return;
        ++m_firstRow;
    } else {
        if (m_firstRow < 1)
            return;
        --m_firstRow;
    }
    emit scrollChanged();
    update();
}

// ---- Keys -----------------------------------------------------------------------------

void CLibraryList_tollan::keyPressEvent(QKeyEvent* event)
{
    const bool extend = (event->modifiers() & Qt::ShiftModifier) != 0;
    const bool toggle = (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
    // The movement keys only compute a target row, which is clamped and applied after the switch.
    // Right, Space and Left on a folder return early, as they do not move the cursor.
    int target = 0;
    switch (event->key()) {
    case Qt::Key_Up:
        target = m_currentRow - 1;
        break;
    case Qt::Key_Down:
        target = m_currentRow + 1;
        break;
    case Qt::Key_PageUp:
        target = m_currentRow - 10;
        break;
    case Qt::Key_PageDown:
        target = m_currentRow + 10;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = m_rowCount - 1;
        break;
    case Qt::Key_Right: {
        const int folder = folderAtRow(m_currentRow);
        if (m_currentRow >= 0 && folder >= 0 && !m_folders[folder].open)
            toggleFolder(folder, true);
        return;
    }
    case Qt::Key_Left: {
        if (m_currentRow < 0)
            return;
        const int folder = folderAtRow(m_currentRow);
        if (folder >= 0) {
            if (m_folders[folder].open)
                toggleFolder(folder, true);
            return;
        }
        const int entry = entryAtRow(m_currentRow);
        if (entry < 0)
            return;
        // Left on an entry goes to its folder's row; pressing it again there closes the folder.
        target = folderRow(m_entries[entry].folder);
        break;
    }
    case Qt::Key_Space: {
        const int entry = m_currentRow >= 0 ? entryAtRow(m_currentRow) : -1;
        if (entry >= 0 && m_entries[entry].checkable) {
            Entry& record = m_entries[entry];
            record.checked = !record.checked;
            update();
            emit toggled(entry, record.checked);
        }
        return;
    }
    default:
        event->ignore();
        return;
    }
    // Page Down from row 35 of 40 aims at 45 and lands on 39, and Up without a cursor lands on 0.
    // In an empty list the outer max gives 0, which the next check rejects.
    target = std::max(0, std::min(target, m_rowCount - 1));
    if (folderAtRow(target) < 0 && entryAtRow(target) < 0)
        return;
    // Selection follows at once, while the commit is delayed so that stepping through entries does
    // not commit each one.
    selectRow(target, extend, toggle);
    commitRow(target, extend, toggle, true);
}

// ---- Dragging over and dropping ---------------------------------------------------

Qt::DropAction CLibraryList_tollan::checkDrop(const QPoint& position, const QMimeData* data)
{
    // Hovering over the header scrolls up and hovering below the last whole row scrolls down; with
    // 20 visible rows that starts at y 287. The outer 3 pixels on each side do not scroll.
    const bool inColumn = position.x() >= 3 && position.x() < width() - 3;
    const bool upward = inColumn && position.y() < 27;
    const bool downward = inColumn && position.y() >= 27 + 13 * m_visibleRows;
    if (upward || downward) {
        m_scrollUpward = upward;
        // Started only when idle, since restarting on every mouse move would keep putting off the
        // next step. The direction is still updated each time.
        if (m_autoScrollTimer == 0)
            m_autoScrollTimer = startTimer(kAutoScrollMilliseconds);
    } else {
        stopTimer(m_autoScrollTimer);
    }

    const int row = rowAt(position);
    Qt::DropAction action = Qt::IgnoreAction;
    const int folder = folderAtRow(row);
    if (folder >= 0) {
        // The hook is given the folder's first member to stand for the folder, so an empty folder
        // takes no drop. A drop is offered only if the hook returns true and also sets an action.
        const QList<int>& members = m_folders[folder].members;
        if (!members.isEmpty() && canDropOnFolder
            && !canDropOnFolder(this, members.first(), data, &action))
            action = Qt::IgnoreAction;
    } else {
        const int entry = entryAtRow(row);
        if (entry >= 0 && canDropOnEntry && !canDropOnEntry(this, entry, data, &action))
            action = Qt::IgnoreAction;
    }
    if (action != Qt::IgnoreAction) {
        if (m_dropRow != row) {
            m_dropRow = row;
            update();
        }
    } else if (m_dropRow != -1) {
        m_dropRow = -1;
        update();
    }
    return action;
}

void CLibraryList_tollan::handleDragMove(QDragMoveEvent* event)
{
    const QPoint position = event->position().toPoint();
    const Qt::DropAction action = checkDrop(position, event->mimeData());
    // The event is accepted in every case; a refusal is expressed by Qt::IgnoreAction alone.
    event->setDropAction(action);
    // Passing the row rectangle tells Qt that the answer holds for that whole row. Outside the
    // rows no rectangle is given.
    const QRect row = rowRect(rowAt(position));
    if (row.isNull())
        event->accept();
    else
        event->accept(row);
}

void CLibraryList_tollan::dragEnterEvent(QDragEnterEvent* event)
{
    handleDragMove(event);
}

void CLibraryList_tollan::dragMoveEvent(QDragMoveEvent* event)
{
    handleDragMove(event);
}

void CLibraryList_tollan::dragLeaveEvent(QDragLeaveEvent*)
{
    if (m_dropRow != -1) {
        m_dropRow = -1;
        update();
    }
    stopTimer(m_autoScrollTimer);
}

void CLibraryList_tollan::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the drop mark and auto-scroll are cleared here too,
    // whether or not the drop is accepted.
    if (m_dropRow != -1) {
        m_dropRow = -1;
        update();
    }
    stopTimer(m_autoScrollTimer);
    // The row is worked out afresh from the drop position, as auto-scroll may have shifted the
    // rows under the pointer.
    const int row = rowAt(event->position().toPoint());
    Qt::DropAction action = Qt::IgnoreAction;
    bool accepted = false;
    bool onEntry = false;
    const int folder = folderAtRow(row);
    if (folder >= 0) {
        const QList<int>& members = m_folders[folder].members;
        if (!members.isEmpty() && dropOnFolder)
            accepted = dropOnFolder(this, members.first(), event->mimeData(), &action);
    } else {
        const int entry = entryAtRow(row);
        if (entry >= 0 && dropOnEntry) {
            accepted = dropOnEntry(this, entry, event->mimeData(), &action);
            onEntry = true;
        }
    }
    if (!accepted) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
    // Tells the next mouse release not to begin a slow click, which could otherwise turn into a
    // rename request.
    if (onEntry)
        m_dropHappened = true;
}
