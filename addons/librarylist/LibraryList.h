#pragma once
// The list of every library pop-up: entries in folders under a header line of
// column titles, painted by the list itself in rows of 13 pixels. It knows
// nothing of the instrument; its owner fills it, listens to its signals and
// decides through the hooks what dragging and dropping mean.
#include <QFont>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class COnOffButton_tollan;
class QMimeData;
class QMouseEvent;

class CLibraryList_tollan : public QWidget {
    Q_OBJECT

public:
    // Hooks are plain function pointers, null until the owner sets them. An
    // owner finds itself with owner<T>() and does nothing when that is null.
    using StartDragHook = void (*)(CLibraryList_tollan* list);
    using DropHook = bool (*)(CLibraryList_tollan* list, int entry, const QMimeData* data,
                              Qt::DropAction* action);

    CLibraryList_tollan(QWidget* parent, const QString& title, int nameWidth,
                        const Qt::Alignment& nameAlignment, bool multiSelect, int sortColumn,
                        bool highlightCommitted, bool commitImmediately);
    ~CLibraryList_tollan() override;

    template <class Owner>
    Owner* owner() const { return qobject_cast<Owner*>(parentWidget()); }

    // ---- Filling ----
    void addColumn(const QString& title, int width, const Qt::Alignment& alignment);
    void beginRefill();
    void addEntry(const QString& folder, const QString& name, const QStringList& columns, int group,
                  bool folderFlag, bool checked, bool checkable);
    int addFolder(const QString& name, bool folderFlag);
    void endRefill();
    void setEntry(int entry, const QString& name, const QStringList& columns, bool checked);

    // ---- Queries ----
    int currentEntry() const;
    int currentFolderFirstEntry() const;
    QList<int> selectedEntries() const;
    int entryAt(const QPoint& point) const;
    QList<int> folderMembersOf(int entry) const;
    QList<int> folderMembersFrom(int entry) const;
    QRect nameRect(int entry) const;
    int rowCount() const { return m_rowCount; }
    int firstRow() const { return m_firstRow; }
    int visibleRows() const { return m_visibleRows; }

    // Row mapping, in display rows; none of them changes state.
    int rowAt(const QPoint& point) const;
    QRect rowRect(int row) const;
    int folderAtRow(int row) const;
    int entryAtRow(int row) const;
    int folderRow(int folder) const;
    int entryRow(int entry) const;

    // ---- State, for owners and tests ----
    int currentRow() const { return m_currentRow; }
    int anchorRow() const { return m_anchorRow; }
    int selectedCount() const { return m_selectedCount; }
    int selectedGroup() const { return m_selectedGroup; }
    int committedEntry() const { return m_committedEntry; }
    int pendingEntry() const { return m_pendingEntry; }
    int dropRow() const { return m_dropRow; }
    const QList<int>& flashRows() const { return m_flashRows; }
    int folderCount() const { return int(m_folders.size()); }
    int entryCount() const { return int(m_entries.size()); }
    int columnCount() const { return int(m_columns.size()); }
    QString folderName(int folder) const;
    bool folderFlag(int folder) const;
    bool isFolderOpen(int folder) const;
    bool isFolderSelected(int folder) const;
    int folderShownCount(int folder) const;
    QList<int> folderMembers(int folder) const;
    QString entryName(int entry) const;
    QStringList entryColumns(int entry) const;
    int entryFolder(int entry) const;
    bool isEntryShown(int entry) const;
    bool isEntrySelected(int entry) const;
    bool isEntryCurrent(int entry) const;
    bool isEntryChecked(int entry) const;
    int dragFolder() const { return m_dragFolder; }
    const QList<int>& dragEntries() const { return m_dragEntries; }
    // Timer ids, 0 while a timer is not running.
    int flashTimerId() const { return m_flashTimer; }
    int clickCommitTimerId() const { return m_clickCommitTimer; }
    int autoScrollTimerId() const { return m_autoScrollTimer; }
    int doubleClickTimerId() const { return m_doubleClickTimer; }
    COnOffButton_tollan* allOpenButton() const;
    COnOffButton_tollan* allCloseButton() const;

    // ---- Selection and highlight from outside ----
    void setCurrentEntry(int entry);
    void selectEntries(const QList<int>& entries);
    void selectFolderOf(int entry);
    void commitCurrent();
    void commitPending();
    // What closing as OK takes: a commit still waiting, else the one entry a
    // search leaves shown, unless the cursor stands elsewhere or it is the
    // committed one already.
    void commitShownChoice();
    // The one entry a search word leaves shown; -1 without a word or with
    // none or several.
    int onlySearchMatch() const;
    void flashEntry(int entry);
    void flashFolderOf(int entry);
    void flashEntries(const QList<int>& entries);
    void flashSelection();

    StartDragHook startDrag = nullptr;
    DropHook canDropOnFolder = nullptr;
    DropHook canDropOnEntry = nullptr;
    DropHook dropOnFolder = nullptr;
    DropHook dropOnEntry = nullptr;

signals:
    void moved();
    void scrollChanged();
    void selectChanged();
    void committed(int index);
    void nameSelected(int index);
    void requestClose();
    void toggled(int index, bool on);

public slots:
    void setScrollOffset(int position);
    void allOpen();
    void allClose();
    void folderUp();
    void folderDown();
    void decision();
    void search(QString word);
    void narrowChecked(bool on);
    void release();

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // A slow second click: a rename request on the current entry's name.
    virtual void delayedClick(QMouseEvent* event);

private:
    struct Column {
        QString title;
        int width = 0;
        Qt::Alignment alignment;
    };
    struct Folder {
        QString name;
        bool folderFlag = false;
        bool open = false;
        bool selected = false;
        int currentMember = -1;
        int shownCount = 0;
        QList<int> members;
    };
    struct Entry {
        QString name;
        QStringList columns;
        int group = 0;
        bool shown = true;
        bool current = false;
        bool selected = false;
        bool checked = false;
        bool checkable = false;
        int folder = -1;
        int position = 0;
    };

    bool validEntry(int entry) const { return entry >= 0 && entry < int(m_entries.size()); }
    bool validFolder(int folder) const { return folder >= 0 && folder < int(m_folders.size()); }
    QString sortKey(const Entry& entry) const;
    void runFilter();
    void clearCursor();
    void clearSelection();
    void clearSelectionState();
    void clampFirstRow();
    void ensureVisible();
    void toggleFolder(int folder, bool ensure);
    void scrollToFolder(int folder);
    void moveCursorToEntry(int entry, int row);
    // Cursor and sole selection on a shown entry, its folder opened and
    // scrolled to; false for an entry that cannot take them.
    bool highlightEntry(int entry);
    void selectRow(int row, bool extend, bool toggle);
    void commitRow(int row, bool extend, bool toggle, bool delayed);
    void firePendingCommit();
    Qt::DropAction checkDrop(const QPoint& position, const QMimeData* data);
    void handleDragMove(QDragMoveEvent* event);
    void stopTimer(int& id);
    void setFlashRows(const QList<int>& rows);
    void paintFolder(QPainter& painter, int folder, int v);
    void paintEntry(QPainter& painter, int entry, int v);

    // Everything below belongs to the user-interface thread.
    QString m_title;
    int m_nameWidth;
    Qt::Alignment m_nameAlignment;
    int m_sortColumn;
    QPixmap m_separatorTile;
    QPixmap m_folderIcon;
    QPixmap m_checkBox;
    QPixmap m_allOpenImage;
    QPixmap m_allCloseImage;
    QFont m_headerFont;
    QFont m_folderFont;
    QFont m_entryFont;
    QPointer<COnOffButton_tollan> m_allOpenButton;
    QPointer<COnOffButton_tollan> m_allCloseButton;
    bool m_multiSelect;
    int m_flashTimer = 0;
    int m_firstRow = 0;
    int m_currentRow = -1;
    int m_rowCount = 0;
    int m_visibleRows = 0;
    int m_anchorRow = -1;
    int m_pressRow = -1;
    int m_dropRow = -1;
    QList<int> m_flashRows;
    int m_selectedCount = 0;
    int m_selectedGroup = -1;
    bool m_wasSelected = false;
    bool m_shiftHeld = false;
    bool m_commandHeld = false;
    bool m_highlightCommitted;
    bool m_commitImmediately;
    int m_committedEntry = -1;
    int m_pendingEntry = -1;
    int m_clickCommitTimer = 0;
    int m_iconWidth = 0;
    int m_iconHeight = 0;
    int m_checkWidth = 0;
    int m_checkHeight = 0;
    QList<Column> m_columns;
    QList<Folder> m_folders;
    QList<Entry> m_entries;
    QHash<QString, int> m_folderIndex;
    QString m_searchWord;
    bool m_narrow = false;
    int m_savedFirstRow = 0;
    QHash<QString, bool> m_rememberedOpen;
    int m_dragFolder = -1;
    QList<int> m_dragEntries;
    QPoint m_pressPosition;
    bool m_dragArmed = false;
    bool m_checkClicked = false;
    int m_autoScrollTimer = 0;
    bool m_scrollUpward = false;
    bool m_clickPending = false;
    int m_doubleClickTimer = 0;
    std::unique_ptr<QMouseEvent> m_savedRelease;
    bool m_dropHappened = false;
};
