/*
 * Holds the behaviour the library pop-ups share: wiring a list to the scroll bar, search field and
 * buttons, passing commits to programChange, and closing as OK or Cancel. LibraryProgram adds a
 * category and a bank list and swaps them as the view buttons change. The wiring acts on whatever
 * list points at, so a swap must disconnect, change the pointer and connect, in that order. Both
 * ways of closing end in closeLibrary, which starts a slide-out; the pop-up may stay visible for a
 * while although m_closed is already set.
 */
#include "addons/maineditor/tree/LibraryPopups.h"

#include "addons/maineditor/shell/MainEditorWindow.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QShowEvent>

LibrarySuperClass_tollan::LibrarySuperClass_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : CBgFrame_tollan(parent), mainEditor(owner)
{
    // Creates the form's widgets, so it has to come before any use of label, the buttons or
    // scrollBar.
    setupUi(this);
    NS_Utilities_tollan::adjustFont(this);
    // The form's title plate is 7 pixels high, too low for letters a user reads
    // at 7 pixels: the plate is twice that high about the same middle.
    label->setGeometry(label->geometry().adjusted(0, -3, 0, 4));
    // Queued, so the pop-up closes after the click has been handled.
    connect(closeButton, &QAbstractButton::clicked, this, &LibrarySuperClass_tollan::cancelClose,
            Qt::QueuedConnection);
    connect(closeCancel, &QAbstractButton::clicked, this, &LibrarySuperClass_tollan::cancelClose,
            Qt::QueuedConnection);
    connect(closeOK, &QAbstractButton::clicked, this, &LibrarySuperClass_tollan::decideClose,
            Qt::QueuedConnection);
    // Qt treats the main Return key and the keypad's Enter as two keys, so each needs its own
    // action.
    addShortcut(QStringLiteral("Return"));
    addShortcut(QStringLiteral("Enter"));
    // An empty child as large as the pop-up. closeLibrary raises it so that clicks during the
    // slide-out land on it and not on the buttons or the list.
    cover = new QWidget(this);
    cover->setGeometry(rect());
    cover->hide();
}

LibrarySuperClass_tollan::~LibrarySuperClass_tollan() = default;

// The action must be added to the widget as well as created: a shortcut works only while its
// action belongs to some widget. It triggers the list's decision and does not close the pop-up
// itself.
void LibrarySuperClass_tollan::addShortcut(const QString& keys)
{
    auto* action = new QAction(this);
    action->setShortcut(QKeySequence(keys));
    addAction(action);
    connect(action, &QAction::triggered, this, &LibrarySuperClass_tollan::decision);
}

void LibrarySuperClass_tollan::setMemAPI(IMemAPI* memory)
{
    m_memAPI = memory;
}

void LibrarySuperClass_tollan::aboutToShowMenu(const QPoint& globalPosition)
{
    // The menu acts on the row under the pointer, as a user expects: a row
    // outside the selection becomes the selection (nothing is committed); a
    // folder row stands for its bank.
    if (!list || !list->isVisible())
        return;
    const int row = list->rowAt(list->mapFromGlobal(globalPosition));
    const int entry = list->entryAtRow(row);
    if (entry >= 0) {
        // An entry already selected is left alone, so opening the menu on one of several selected
        // rows keeps them all selected.
        if (!list->isEntrySelected(entry))
            list->setCurrentEntry(entry);
        return;
    }
    const int folder = list->folderAtRow(row);
    if (folder >= 0) {
        // One member is enough to name the folder, so the first is taken; an empty folder leaves
        // the selection as it is.
        const QList<int> members = list->folderMembers(folder);
        if (!members.isEmpty())
            list->selectFolderOf(members.first());
    }
}

// The overrides in the derived libraries do their own work first and call this last, because it
// starts the slide-out.
void LibrarySuperClass_tollan::decideClose()
{
    // The entry clicked last is taken although its commit still waits, and
    // the one a search highlighted.
    if (list)
        list->commitShownChoice();
    closeLibrary(true);
}

void LibrarySuperClass_tollan::cancelClose()
{
    // A commit still waiting would fire during the slide-out, after a library
    // has restored its target.
    if (list)
        list->release();
    closeLibrary(false);
}

// By default a close from outside counts as OK and keeps the choice; a library that must not do so
// overrides this.
void LibrarySuperClass_tollan::externalClose()
{
    decideClose();
}

void LibrarySuperClass_tollan::cancel()
{
    cancelClose();
}

void LibrarySuperClass_tollan::allOpen()
{
    m_allOpen = true;
    if (list)
        list->allOpen();
}

void LibrarySuperClass_tollan::allClose()
{
    m_allOpen = false;
    if (list)
        list->allClose();
}

void LibrarySuperClass_tollan::decision()
{
    if (list)
        list->decision();
}

void LibrarySuperClass_tollan::scrollUpdate()
{
    if (!list)
        return;
    const int visible = list->visibleRows();
    // The largest value is the last possible first row: 100 rows with 30 visible give 0 to 70.
    // When all rows fit the difference is zero or negative, and max keeps the range at 0 to 0.
    scrollBar->setRange(0, std::max(0, list->rowCount() - visible));
    scrollBar->setPageStep(visible);
    // List and bar drive each other, but Qt emits valueChanged only when the value really differs,
    // so setting the same value sends nothing back.
    scrollBar->setValue(list->firstRow());
}

// Every connection made here needs its counterpart in disconnectList. One left out there would
// keep a list that is no longer shown reacting, and would be doubled when that list comes back.
void LibrarySuperClass_tollan::connectList()
{
    if (!list)
        return;
    connect(list, &CLibraryList_tollan::scrollChanged, this, &LibrarySuperClass_tollan::scrollUpdate);
    connect(list, &CLibraryList_tollan::committed, this, &LibrarySuperClass_tollan::programChange);
    connect(list, &CLibraryList_tollan::requestClose, this, &LibrarySuperClass_tollan::decideClose);
    connect(scrollBar, &QAbstractSlider::valueChanged, list, &CLibraryList_tollan::setScrollOffset);
    connect(buttonFolderUp, &QAbstractButton::clicked, list, &CLibraryList_tollan::folderUp);
    connect(buttonFolderDown, &QAbstractButton::clicked, list, &CLibraryList_tollan::folderDown);
    if (searchWord)
        connect(searchWord, &QLineEdit::textChanged, list, &CLibraryList_tollan::search);
    if (buttonFavorite)
        connect(buttonFavorite, &QAbstractButton::toggled, list, &CLibraryList_tollan::narrowChecked);
    list->show();
    // Focus given to these controls goes on to the list, so the keyboard keeps working there after
    // a click. The proxy names one particular list and so is set again for each list connected.
    for (QWidget* widget : {static_cast<QWidget*>(buttonCategory), static_cast<QWidget*>(buttonBank),
                            static_cast<QWidget*>(scrollBar), static_cast<QWidget*>(buttonFolderUp),
                            static_cast<QWidget*>(buttonFolderDown)})
        widget->setFocusProxy(list);
    // The bar still has the range and position of the list shown before.
    scrollUpdate();
}

// Must be called while list still points at the list being left; after the pointer has changed,
// the old list would stay connected and visible.
void LibrarySuperClass_tollan::disconnectList()
{
    if (!list)
        return;
    disconnect(list, &CLibraryList_tollan::scrollChanged, this, &LibrarySuperClass_tollan::scrollUpdate);
    disconnect(list, &CLibraryList_tollan::committed, this, &LibrarySuperClass_tollan::programChange);
    disconnect(list, &CLibraryList_tollan::requestClose, this, &LibrarySuperClass_tollan::decideClose);
    disconnect(scrollBar, &QAbstractSlider::valueChanged, list, &CLibraryList_tollan::setScrollOffset);
    disconnect(buttonFolderUp, &QAbstractButton::clicked, list, &CLibraryList_tollan::folderUp);
    disconnect(buttonFolderDown, &QAbstractButton::clicked, list, &CLibraryList_tollan::folderDown);
    if (searchWord)
        disconnect(searchWord, &QLineEdit::textChanged, list, &CLibraryList_tollan::search);
    if (buttonFavorite)
        disconnect(buttonFavorite, &QAbstractButton::toggled, list, &CLibraryList_tollan::narrowChecked);
    list->hide();
}

void LibrarySuperClass_tollan::closeLibrary(bool accepted)
{
    // Set before the slide begins, so code running during it can tell a closing pop-up from an
    // open one, as LibraryArpeggio::updateSF does with isClosed().
    m_closed = true;
    m_closedAccepted = accepted;
    // Without an owner there is no slide to wait for, so the widget closes at once.
    if (!mainEditor) {
        close();
        return;
    }
    // The window closes the pop-up when the slide has ended.
    cover->setGeometry(rect());
    // The lists are created after the cover and would otherwise lie above it.
    cover->raise();
    cover->show();
    mainEditor->screenSlide(false, MainEditorIEditorExtensions_tollan::LibraryArea);
}

void LibrarySuperClass_tollan::showEvent(QShowEvent* event)
{
    CBgFrame_tollan::showEvent(event);
    // The same object is shown again and again, so the marks of the last closing are undone: the
    // closed flag and the cover.
    m_closed = false;
    cover->hide();
    if (list)
        list->setFocus(Qt::OtherFocusReason);
}

void LibrarySuperClass_tollan::closeEvent(QCloseEvent* event)
{
    // Shown again, the pop-up starts unfiltered with its folders closed.
    searchWord->clear();
    if (list) {
        list->release();
        list->allClose();
    }
    m_allOpen = false;
    CBgFrame_tollan::closeEvent(event);
}

LibraryProgram::LibraryProgram(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : LibrarySuperClass_tollan(parent, owner)
{
    // Offline until the editor state says otherwise.
    buttonRefresh->hide();
    connect(buttonCategory, &QAbstractButton::toggled, this, &LibraryProgram::updateListView);
    connect(buttonBank, &QAbstractButton::toggled, this, &LibraryProgram::updateListView);
    connect(buttonRefresh, &QAbstractButton::clicked, this, &LibraryProgram::refreshList);
}

// Both lists get the same place in the form, so a new one starts hidden and connectList shows the
// one in use.
CLibraryList_tollan* LibraryProgram::makeList(const QString& title, int nameWidth, bool multiSelect,
                                              int sortColumn, bool commitImmediately)
{
    auto* made = new CLibraryList_tollan(this, title, nameWidth, Qt::AlignLeft | Qt::AlignVCenter, multiSelect,
                                         sortColumn, true, commitImmediately);
    made->setGeometry(12, 31, 476, 461);
    made->hide();
    return made;
}

// Modes other than 1 and 2 give null, which connectList and disconnectList accept by doing
// nothing.
CLibraryList_tollan* LibraryProgram::listOfMode(int mode) const
{
    return mode == 1 ? categoryList : mode == 2 ? bankList : nullptr;
}

void LibraryProgram::setMemAPI(IMemAPI* memory)
{
    for (CLibraryList_tollan* each : {categoryList, bankList})
        if (each)
            each->beginRefill();
    // Points list at the one the old mode connected, so that exactly its connections are removed
    // before the category list takes over.
    list = listOfMode(listMode);
    disconnectList();
    // The view buttons are not touched. If the bank button is still checked, the next
    // updateListView sees that its mode differs from listMode and switches over.
    listMode = 1;
    list = categoryList;
    connectList();
    LibrarySuperClass_tollan::setMemAPI(memory);
    delete m_onlineNotifier;
    m_onlineNotifier = nullptr;
    if (!memory)
        return;
    auto* notifier = CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("00kEditorState/kOnline"), 0,
                                                    SLOT(updateOnlineState(int)));
    // Create may give null. Otherwise the present value is applied by hand below, so the refresh
    // button is right without waiting for a change.
    m_onlineNotifier = notifier;
    if (notifier)
        updateOnlineState(notifier->getValue());
}

void LibraryProgram::setViewMode(int mode)
{
    QAbstractButton* button = mode == 1 ? static_cast<QAbstractButton*>(buttonCategory)
                              : mode == 2 ? static_cast<QAbstractButton*>(buttonBank)
                                          : nullptr;
    // A mode without a button is ignored. Below, setChecked emits toggled, which the constructor
    // tied to updateListView, so either branch builds the list.
    if (!button)
        return;
    // A fresh pop-up starts with the category view checked: then the check
    // changes nothing and the view is brought up here.
    if (button->isChecked())
        updateListView();
    else
        button->setChecked(true);
}

void LibraryProgram::doCategory()
{
    // Going through the button keeps its checked state and the shown view in step.
    buttonCategory->click();
}

void LibraryProgram::doBank()
{
    buttonBank->click();
}

void LibraryProgram::updateListView()
{
    setUpdatesEnabled(false);
    // The bank button is tested first and wins if both are checked. With neither checked the mode
    // is 0: the old list is disconnected and nothing is built.
    const int mode = buttonBank->isChecked() ? 2 : buttonCategory->isChecked() ? 1 : 0;
    if (mode != listMode) {
        // Swapped only when the mode changes; a call in the same mode just refills the list, as
        // when LibraryArpeggio::setPartSF asks for a new part.
        list = listOfMode(listMode);
        disconnectList();
        listMode = mode;
        list = listOfMode(mode);
        connectList();
    }
    if (CLibraryList_tollan* shown = listOfMode(mode)) {
        if (mode == 1)
            buildCategoryList();
        else
            buildBankList();
        // The search text and the favorite button may have changed while the other list was
        // connected, so both filters are applied to this one by hand. The scroll range comes last,
        // once the rows are settled.
        shown->search(searchWord->text());
        shown->narrowChecked(buttonFavorite->isChecked());
        scrollUpdate();
    }
    setUpdatesEnabled(true);
}

void LibraryProgram::updateOnlineState(int state)
{
    // Only state 2 counts as online; any other value hides the refresh button.
    online = state == 2;
    buttonRefresh->setVisible(online);
}
