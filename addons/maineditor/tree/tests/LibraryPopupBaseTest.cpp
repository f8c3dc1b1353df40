// The frame every library pop-up shares, through a small program library of
// its own: the form, the list it wires to the form in each view, and the ways
// it closes.
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/tree/LibraryPopups.h"

#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Category view: "Piano" (0 Grand, 1 Upright, 2 Electric; Grand and Electric
// favourites), "Organ" (3 Pipe). Bank view: "Preset" with `bankEntries` entries
// named "Bank <n>", every third a favourite.
class TestLibrary : public LibraryProgram {
public:
    // The base constructor has run by now, so its widgets, the cover among them, come before the
    // two lists in the child order that TheFormHasItsWidgetsInOrderWhereTheyBelong checks. Both
    // lists are made here, but filled only by the build methods.
    TestLibrary(QWidget* parent, MainEditorIEditorExtensions_tollan* owner) : LibraryProgram(parent, owner)
    {
        categoryList = makeList(QStringLiteral("Name"), 200, false, -1);
        bankList = makeList(QStringLiteral("Name"), 200, false, -1);
    }

    // Holds the committed entries in order, repeats included. A test that compares the whole
    // vector therefore notices a commit that came twice as well as one that is missing.
    std::vector<int> programs;
    int refreshes = 0;
    int categoryBuilds = 0;
    int bankBuilds = 0;
    // Read when the bank list is built, so a test has to set it before it switches to the bank
    // view; a later change shows only after another build.
    int bankEntries = 3;

    void programChange(int index) override { programs.push_back(index); }
    void refreshList() override { ++refreshes; }
    using LibrarySuperClass_tollan::cancelClose;

protected:
    void buildCategoryList() override
    {
        ++categoryBuilds;
        // beginRefill and endRefill enclose the entries, which get their numbers in the order they
        // are added. The tests rely on it: entry 0 is Grand, 1 Upright, 2 Electric and 3 Pipe, and
        // folder 0 is Piano, 1 Organ.
        categoryList->beginRefill();
        const QString piano = QStringLiteral("Piano");
        categoryList->addEntry(piano, QStringLiteral("Grand"), {}, 0, false, true, true);
        categoryList->addEntry(piano, QStringLiteral("Upright"), {}, 0, false, false, true);
        categoryList->addEntry(piano, QStringLiteral("Electric"), {}, 0, false, true, true);
        categoryList->addEntry(QStringLiteral("Organ"), QStringLiteral("Pipe"), {}, 0, false, false, true);
        categoryList->endRefill();
        // The program in use: Grand, so "Piano" opens.
        categoryList->setCurrentEntry(0);
    }
    void buildBankList() override
    {
        // Counted apart from the category builds, so that a test can tell which view has been
        // filled.
        ++bankBuilds;
        bankList->beginRefill();
        for (int n = 0; n < bankEntries; ++n)
            bankList->addEntry(QStringLiteral("Preset"), QStringLiteral("Bank %1").arg(n), {}, 0, false,
                               n % 3 == 0, true);
        bankList->endRefill();
    }
};

// A folder has a row of its own and entries move as folders open and close, so the row is asked
// for right before each click and not kept.
int rowOf(CLibraryList_tollan* list, int entry)
{
    return list->entryRow(entry);
}

// Presses and releases the left button in the middle of a row, through the list's own mouse
// handling. The row has to be in view already, as nothing scrolls to it here.
void clickRow(CLibraryList_tollan* list, int row)
{
    // The rows begin 27 pixels down and are 13 high, and 6 more reach the middle. With the list at
    // its top, row 4 gives 27 + 52 + 6 = 85; once scrolled, the first visible row is taken off
    // first.
    const QPointF at(100, 27 + 13 * (row - list->firstRow()) + 6);
    const QPointF global = list->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &press);
    // On release the left button is the one that changed and no button is held any more, which is
    // why the two button arguments differ here and not in the press.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &release);
}

// Handled before the call returns, so the waiting entry and its timer can be checked on the next
// line.
void key(QWidget* widget, int code)
{
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Handling one event can post another, such as a close put off until the click is done, so the
// queue is run three times. It does not wait for timers that are not yet due.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A shown pop-up without owner, in its category view.
struct Shown {
    std::unique_ptr<TestLibrary> popup = std::make_unique<TestLibrary>(nullptr, nullptr);
    // The view is set before the pop-up is shown. Until then libraryList() is null, and the tests
    // using this struct take their list from it right away.
    Shown()
    {
        popup->setMemAPI(nullptr);
        popup->setViewMode(1);
        popup->show();
        settle();
    }
};

class LibraryPopupBase : public ::testing::Test {};

TEST_F(LibraryPopupBase, TheFormHasItsWidgetsInOrderWhereTheyBelong)
{
    // Not shown and given no view, so what is checked here is the state the constructor leaves.
    TestLibrary popup(nullptr, nullptr);
    EXPECT_EQ(popup.objectName(), QStringLiteral("LibrarySuperClass"));
    EXPECT_EQ(popup.size(), QSize(515, 540));
    EXPECT_EQ(popup.focusPolicy(), Qt::ClickFocus);
    // One expected widget. The geometry is relative to the parent given in the row, so a button
    // inside a frame has small coordinates: buttonBank at 66, 9 counts from the corner of
    // frameCategoryBankSelect.
    struct Row {
        QWidget* widget;
        const char* name;
        const char* className;
        QWidget* parent;
        QRect geometry;
    };
    // The order of the rows matters, since the expected child order is built from it. A widget
    // added to the form needs its row at the place where it is created.
    const Row rows[] = {
        {popup.closeButton, "closeButton", "COnOffButton_tollan", &popup, {10, 6, 21, 21}},
        {popup.frameCategoryBankSelect, "frameCategoryBankSelect", "CBgFrame_tollan", &popup, {164, 0, 126, 31}},
        {popup.buttonCategory, "buttonCategory", "CRadioButton_tollan", popup.frameCategoryBankSelect, {0, 9, 57, 15}},
        {popup.buttonBank, "buttonBank", "CRadioButton_tollan", popup.frameCategoryBankSelect, {66, 9, 37, 15}},
        {popup.frameRefresh, "frameRefresh", "CBgFrame_tollan", &popup, {290, 0, 43, 31}},
        {popup.buttonRefresh, "buttonRefresh", "COnOffButton_tollan", popup.frameRefresh, {1, 8, 41, 17}},
        {popup.buttonFolderUp, "buttonFolderUp", "COnOffButton_tollan", &popup, {490, 31, 13, 12}},
        {popup.scrollBar, "scrollBar", "CScrollBar_tollan", &popup, {490, 45, 13, 433}},
        {popup.buttonFolderDown, "buttonFolderDown", "COnOffButton_tollan", &popup, {490, 480, 13, 12}},
        {popup.searchWord, "searchWord", "CNameEditor_tollan", &popup, {40, 505, 100, 11}},
        {popup.closeOK, "closeOK", "COnOffButton_tollan", &popup, {347, 502, 41, 17}},
        {popup.frameFavorite, "frameFavorite", "CBgFrame_tollan", &popup, {142, 503, 66, 15}},
        {popup.buttonFavorite, "buttonFavorite", "COnOffButton_tollan", popup.frameFavorite, {6, 0, 60, 15}},
        {popup.frameAudition, "frameAudition", "CBgFrame_tollan", &popup, {217, 503, 77, 15}},
        {popup.buttonAudition, "buttonAudition", "COnOffButton_tollan", popup.frameAudition, {0, 0, 77, 15}},
        {popup.closeCancel, "closeCancel", "COnOffButton_tollan", &popup, {416, 502, 41, 17}},
    };
    // The pop-up's own widgets in creation order: the form's, then the two lists and the cover.
    QList<QWidget*> direct;
    // children() gives direct children only, so the buttons inside the frames do not appear.
    // Objects that are not widgets, such as actions, are passed over.
    for (QObject* child : popup.children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            direct << widget;
    QList<QWidget*> expected;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.widget, nullptr);
        EXPECT_EQ(row.widget->objectName(), QString::fromLatin1(row.name));
        // The meta-object spells the classes without their suffix.
        const QString meta = QString::fromLatin1(row.widget->metaObject()->className());
        EXPECT_TRUE(meta == QLatin1String(row.className) ||
                    meta == QString::fromLatin1(row.className).remove(QStringLiteral("_tollan")))
            << meta.toStdString();
        EXPECT_EQ(row.widget->parentWidget(), row.parent);
        EXPECT_EQ(row.widget->geometry(), row.geometry);
        if (row.parent == &popup)
            expected << row.widget;
    }
    // The cover stands before the two lists because the base constructor makes it, while the lists
    // come from the derived one.
    expected << popup.coverWidget() << popup.categoryListView() << popup.bankListView();
    EXPECT_EQ(direct, expected);
    // The form's 7-pixel title plate, twice as high about the same middle.
    EXPECT_EQ(popup.label->geometry(), QRect(35, 10, 141, 14));
    EXPECT_TRUE(popup.buttonCategory->isChecked());
    EXPECT_FALSE(popup.buttonBank->isChecked());
    // Built from two corners, both of which belong to the rectangle: from 1, 3 to 55, 11 it is 55
    // wide and 9 high.
    EXPECT_EQ(popup.buttonCategory->radioDrawWidgetRect(), QRect(QPoint(1, 3), QPoint(55, 11)));
    EXPECT_EQ(popup.buttonBank->radioDrawWidgetRect(), QRect(QPoint(1, 3), QPoint(39, 11)));
    EXPECT_EQ(popup.buttonCategory->clickDelay(), 0);
    EXPECT_EQ(popup.buttonBank->clickDelay(), 0);
    for (COnOffButton_tollan* button : {popup.buttonFavorite, popup.buttonAudition}) {
        EXPECT_EQ(button->onStateTrigger(), COnOffButton_tollan::buttonPush);
        EXPECT_EQ(button->offStateTrigger(), COnOffButton_tollan::buttonPush);
    }
    EXPECT_FALSE(popup.closeOK->isCheckable());
    EXPECT_FALSE(popup.searchWord->hasFrame());
    EXPECT_EQ(popup.searchWord->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(popup.searchWord->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(popup.searchWord->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(popup.searchWord->palette().color(QPalette::HighlightedText), QColor(0, 255, 255));
    EXPECT_EQ(popup.scrollBar->orientation(), Qt::Vertical);
    EXPECT_EQ(popup.scrollBar->contextMenuPolicy(), Qt::NoContextMenu);
    for (CLibraryList_tollan* list : {popup.categoryListView(), popup.bankListView()}) {
        EXPECT_EQ(list->geometry(), QRect(12, 31, 476, 461));
        EXPECT_TRUE(list->isHidden());
    }
    EXPECT_EQ(popup.coverWidget()->geometry(), popup.rect());
    EXPECT_TRUE(popup.coverWidget()->isHidden());
    // The category button is checked from the start although no view is up yet.
    // OnlyViewsOneAndTwoCanBeSet covers what follows from that: asking for view 1 must still bring
    // it up.
    EXPECT_EQ(popup.libraryList(), nullptr);
}

TEST_F(LibraryPopupBase, OkTakesTheClickStillWaitingAndCancelDropsIt)
{
    struct Case {
        const char* button;
        bool accepted;
    };
    // The title bar's close button counts as Cancel, not as OK.
    const Case cases[] = {{"closeOK", true}, {"closeCancel", false}, {"closeButton", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Shown shown;
        TestLibrary& popup = *shown.popup;
        CLibraryList_tollan* list = popup.libraryList();
        ASSERT_EQ(list, popup.categoryListView());
        clickRow(list, rowOf(list, 0)); // commits Grand at once
        ASSERT_EQ(popup.programs, std::vector<int>{0});
        // A click commits at once, a key only after a wait. That leaves one entry committed and
        // the next one pending, which is the state in which the three buttons differ.
        key(list, Qt::Key_Down); // Upright waits for its commit
        ASSERT_NE(list->clickCommitTimerId(), 0);
        ASSERT_EQ(list->pendingEntry(), 1);

        popup.findChild<QAbstractButton*>(QString::fromLatin1(c.button))->click();
        // The button's click returns with the pop-up still open; settle then runs the posted
        // close. Closing at once would take the pop-up away while its button is still handling the
        // click.
        EXPECT_FALSE(popup.isClosed()) << "the close waits until the click is handled";
        settle();
        EXPECT_TRUE(popup.isClosed());
        EXPECT_EQ(popup.closedAccepted(), c.accepted);
        EXPECT_FALSE(popup.isVisible());
        EXPECT_EQ(list->clickCommitTimerId(), 0);
        // OK adds the waiting Upright after Grand; the other two leave Grand alone. In both cases
        // the timer is stopped, so nothing can be committed later.
        EXPECT_EQ(popup.programs, c.accepted ? (std::vector<int>{0, 1}) : (std::vector<int>{0}));
    }
}

TEST_F(LibraryPopupBase, CancelStopsTheWaitingCommitBeforeTheSlideOut)
{
    // With an owner the pop-up stays while it slides out: the waiting commit
    // must not fire then.
    auto window = std::make_unique<MainEditorIEditorExtensions_tollan>(false, nullptr, nullptr, nullptr, nullptr,
                                                                       Qt::WindowFlags());
    // The window is parent and owner at once. As the parent it deletes the pop-up, so the plain
    // pointer must not be deleted here or used after the window is gone.
    auto* popup = new TestLibrary(window.get(), window.get());
    popup->setMemAPI(nullptr);
    popup->setViewMode(1);
    window->show();
    popup->show();
    settle();
    CLibraryList_tollan* list = popup->libraryList();
    clickRow(list, rowOf(list, 0));
    key(list, Qt::Key_Down);
    // The id is kept because the list forgets it on cancel, and the late event below needs the old
    // one.
    const int timer = list->clickCommitTimerId();
    ASSERT_NE(timer, 0);
    popup->cancel();
    // Checked without settle: the timer has to stop within cancel itself, before the event loop
    // can deliver an expiry.
    EXPECT_EQ(list->clickCommitTimerId(), 0);
    // Even a late expiry of the old timer commits nothing.
    QTimerEvent late(timer);
    QCoreApplication::sendEvent(list, &late);
    EXPECT_EQ(popup->programs, std::vector<int>{0});
    // Closed here means that the decision has been made. The widget itself stays visible until the
    // window closes it, which is why both are checked.
    EXPECT_TRUE(popup->isClosed());
    EXPECT_FALSE(popup->closedAccepted());
    // Covered, above every other child, until the window closes it.
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->coverWidget()->isVisible());
    EXPECT_EQ(popup->coverWidget()->geometry(), popup->rect());
    // The last child is drawn on top and gets the mouse first. The point 360, 510 lies on closeOK,
    // which covers 347 to 387 across and 502 to 518 down, so without the cover a second click
    // could still reach that button.
    EXPECT_EQ(popup->children().last(), popup->coverWidget());
    EXPECT_EQ(popup->childAt(QPoint(360, 510)), popup->coverWidget());
    // Shown again, the cover is gone.
    popup->hide();
    // Showing it again has to reset both the cover and the closed state, or a pop-up used a second
    // time would take no clicks.
    popup->show();
    EXPECT_TRUE(popup->coverWidget()->isHidden());
    EXPECT_FALSE(popup->isClosed());
}

TEST_F(LibraryPopupBase, ReturnTogglesAFolderAndClosesOnAnEntry)
{
    Shown shown;
    TestLibrary& popup = *shown.popup;
    // Return and the keypad's Enter are separate keys in Qt, so each needs its own action. The
    // first loop proves that both exist, the second tries each one on a new pop-up, since the last
    // step closes it.
    QAction* actions[2] = {};
    for (QAction* action : popup.actions()) {
        if (action->shortcut() == QKeySequence(Qt::Key_Return))
            actions[0] = action;
        if (action->shortcut() == QKeySequence(Qt::Key_Enter))
            actions[1] = action;
    }
    ASSERT_NE(actions[0], nullptr);
    ASSERT_NE(actions[1], nullptr);
    for (QAction* action : actions) {
        Shown again;
        TestLibrary& library = *again.popup;
        QAction* own = nullptr;
        for (QAction* each : library.actions())
            if (each->shortcut() == action->shortcut())
                own = each;
        ASSERT_NE(own, nullptr);
        CLibraryList_tollan* list = library.libraryList();
        // Folder 1 is Organ. Piano is already open because of the current entry, so only Organ can
        // show the change from closed to open.
        const int organ = list->folderRow(1);
        ASSERT_GE(organ, 0);
        ASSERT_FALSE(list->isFolderOpen(1));
        // The click selects the folder row without toggling it; otherwise the first trigger would
        // close the folder instead of opening it.
        clickRow(list, organ);
        own->trigger();
        EXPECT_TRUE(list->isFolderOpen(1));
        EXPECT_FALSE(library.isClosed());
        own->trigger();
        EXPECT_FALSE(list->isFolderOpen(1));
        EXPECT_FALSE(library.isClosed());

        clickRow(list, rowOf(list, 1));
        // On an entry the same key acts as OK. Unlike the buttons it closes at once, with no
        // settle needed before the checks.
        own->trigger();
        EXPECT_TRUE(library.isClosed());
        EXPECT_TRUE(library.closedAccepted());
        EXPECT_FALSE(library.isVisible());
    }
}

TEST_F(LibraryPopupBase, SwitchingViewsRewiresTheFormAndCarriesTheFiltersOver)
{
    Shown shown;
    TestLibrary& popup = *shown.popup;
    // Set before the bank view is built: with 60 entries the opened list is longer than the
    // window, so that there is something to scroll.
    popup.bankEntries = 60;
    CLibraryList_tollan* category = popup.categoryListView();
    CLibraryList_tollan* bank = popup.bankListView();
    // The call names QLineEdit, so its own setText runs and not one the editor class may declare.
    // The text change still reaches the form, as the filter checks below show.
    popup.searchWord->QLineEdit::setText(QStringLiteral("1"));
    popup.buttonFavorite->setChecked(true);
    // Nothing in the category view has a 1 in its name.
    for (int entry = 0; entry < category->entryCount(); ++entry)
        EXPECT_FALSE(category->isEntryShown(entry)) << entry;

    popup.doBank();
    int mode = 0;
    popup.viewMode(mode);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(popup.libraryList(), bank);
    EXPECT_TRUE(bank->isVisible());
    EXPECT_TRUE(category->isHidden());
    EXPECT_GT(popup.bankBuilds, 0);
    // Search word and favourites applied to the list now shown.
    for (int n = 0; n < bank->entryCount(); ++n) {
        // Both filters have to hold at once: of the 60 entries 12, 15, 18, 21 and 51 contain a 1
        // and are multiples of three. An entry such as 10 meets the search but is no favourite.
        const bool match = QString::number(n).contains(QLatin1Char('1')) && n % 3 == 0;
        EXPECT_EQ(bank->isEntryShown(n), match) << n;
    }
    // Both filters are taken off before scrolling, because five matching rows would leave the
    // scroll bar no range.
    popup.buttonFavorite->setChecked(false);
    popup.searchWord->QLineEdit::setText(QString());
    bank->allOpen();
    ASSERT_GT(popup.scrollBar->maximum(), 10);

    // The form's controls reach the shown list only.
    const int categoryFirst = category->firstRow();
    popup.scrollBar->setValue(7);
    EXPECT_EQ(bank->firstRow(), 7);
    EXPECT_EQ(category->firstRow(), categoryFirst);
    popup.searchWord->QLineEdit::setText(QStringLiteral("Bank 5"));
    EXPECT_TRUE(bank->isEntryShown(5));
    EXPECT_FALSE(bank->isEntryShown(4));
    // Grand was hidden by the search for "1". The search has been emptied since, but only the bank
    // list was shown then, so the category list has not heard of it.
    EXPECT_TRUE(category->isEntryShown(0) == false) << "the hidden list keeps its old filter";
    // The form's controls hand their focus to the list in view, so the proxy has to change with
    // the view. The last check of this test sees it change back.
    EXPECT_EQ(popup.buttonFolderUp->focusProxy(), bank);
    EXPECT_EQ(popup.scrollBar->focusProxy(), bank);

    const int categoryBuildsBefore = popup.categoryBuilds;
    popup.doCategory();
    popup.viewMode(mode);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(popup.libraryList(), category);
    EXPECT_TRUE(bank->isHidden());
    EXPECT_TRUE(category->isVisible());
    EXPECT_GT(popup.categoryBuilds, categoryBuildsBefore);
    // The search now holds "Bank 5", which is applied to the category list as it comes up, so
    // Grand stays hidden for a new reason.
    EXPECT_FALSE(category->isEntryShown(0));
    popup.searchWord->QLineEdit::setText(QStringLiteral("Grand"));
    EXPECT_TRUE(category->isEntryShown(0));
    EXPECT_TRUE(bank->isEntryShown(5)) << "the bank list no longer follows the search field";
    // The hidden list keeps its place when the shown one moves.
    bank->search(QString());
    bank->setScrollOffset(3);
    category->allOpen();
    EXPECT_EQ(bank->firstRow(), 3);
    // The range is that of the shown list: rows less visible rows, or 0 when everything fits. The
    // hidden list's offset must not leak into it.
    EXPECT_EQ(popup.scrollBar->maximum(), std::max(0, category->rowCount() - category->visibleRows()));
    EXPECT_EQ(popup.buttonBank->focusProxy(), category);
}

TEST_F(LibraryPopupBase, ClosingEmptiesTheSearchAndClosesEveryFolder)
{
    Shown shown;
    TestLibrary& popup = *shown.popup;
    CLibraryList_tollan* list = popup.libraryList();
    popup.allOpen();
    ASSERT_TRUE(list->isFolderOpen(0));
    ASSERT_TRUE(list->isFolderOpen(1));
    popup.searchWord->QLineEdit::setText(QStringLiteral("Pi"));
    // Grand is hidden although its folder is named "Piano": the search looks at the entry's name
    // and not at the folder's.
    ASSERT_FALSE(list->isEntryShown(0));
    popup.close();
    EXPECT_TRUE(popup.searchWord->text().isEmpty());
    // The entry is shown again, so emptying the field also reached the list. Had only the text
    // been cleared, the next opening would start with a filter the user cannot see.
    EXPECT_TRUE(list->isEntryShown(0));
    EXPECT_FALSE(list->isFolderOpen(0));
    EXPECT_FALSE(list->isFolderOpen(1));
    EXPECT_FALSE(popup.allFoldersOpen());
    // The commit is forgotten as well, so no entry counts as committed when the pop-up opens
    // again.
    EXPECT_EQ(list->committedEntry(), -1);
}

TEST_F(LibraryPopupBase, TheRefreshButtonShowsOnlyOnline)
{
    TestLibrary popup(nullptr, nullptr);
    EXPECT_TRUE(popup.buttonRefresh->isHidden());
    EXPECT_FALSE(popup.isOnline());
    // The sequence leaves state 2 and comes back to it, so the button has to hide again and not
    // just appear once. Of the values tried, 2 alone counts as online.
    for (int state : {2, 0, 2, 1, 3, -1}) {
        SCOPED_TRACE(state);
        popup.updateOnlineState(state);
        EXPECT_EQ(popup.isOnline(), state == 2);
        EXPECT_EQ(popup.buttonRefresh->isHidden(), state != 2);
    }
    popup.updateOnlineState(2);
    popup.buttonRefresh->click();
    EXPECT_EQ(popup.refreshes, 1);
}

TEST_F(LibraryPopupBase, OnlyViewsOneAndTwoCanBeSet)
{
    struct Case {
        std::vector<int> requests;
        int mode;
        bool categoryBuilt;
    };
    // Requests run in order on a new pop-up, and one for an unknown view leaves the last good one
    // in place: 2 followed by 0 stays at 2, and 2, 7, 1 ends at 1.
    const Case cases[] = {
        {{0}, 0, false},
        {{3}, 0, false},
        {{-1}, 0, false},
        {{1}, 1, true}, // already checked: the view still comes up
        {{2}, 2, false},
        {{2, 0}, 2, false},
        {{2, 7, 1}, 1, true},
    };
    for (const Case& c : cases) {
        TestLibrary popup(nullptr, nullptr);
        for (int request : c.requests)
            popup.setViewMode(request);
        // Starts at a value no case expects, so viewMode has to write its answer even when no view
        // is set and the mode is 0.
        int mode = -1;
        popup.viewMode(mode);
        EXPECT_EQ(mode, c.mode) << ::testing::PrintToString(c.requests);
        // The category list may be built only when view 1 is asked for; going to the bank view
        // must not fill it.
        EXPECT_EQ(popup.categoryBuilds > 0, c.categoryBuilt) << ::testing::PrintToString(c.requests);
        EXPECT_EQ(popup.libraryList(), c.mode == 1 ? popup.categoryListView()
                                       : c.mode == 2 ? popup.bankListView()
                                                     : nullptr);
    }
}

TEST_F(LibraryPopupBase, TheScrollBarFollowsTheList)
{
    Shown shown;
    TestLibrary& popup = *shown.popup;
    popup.bankEntries = 80;
    popup.doBank();
    CLibraryList_tollan* list = popup.libraryList();
    ASSERT_EQ(list, popup.bankListView());
    // With its one folder closed the list is a single row, which fits, so the scroll bar has no
    // range.
    list->allClose();
    EXPECT_EQ(popup.scrollBar->maximum(), 0);
    list->allOpen();
    const int visible = list->visibleRows();
    ASSERT_GT(visible, 0);
    // The 80 entries and the row of their folder make 81. The largest scroll value is that count
    // less the visible rows, which puts the last row at the bottom of the window.
    EXPECT_EQ(list->rowCount(), 81);
    EXPECT_EQ(popup.scrollBar->minimum(), 0);
    EXPECT_EQ(popup.scrollBar->maximum(), 81 - visible);
    EXPECT_EQ(popup.scrollBar->pageStep(), visible);
    // Entry 79 is the last one, so making it current has to scroll the list, and the scroll bar
    // must follow although nobody moved it.
    list->setCurrentEntry(79);
    EXPECT_GT(list->firstRow(), 0);
    EXPECT_EQ(popup.scrollBar->value(), list->firstRow());
    // Where the button takes the list is left open here; the check is that list and scroll bar
    // still agree afterwards.
    popup.buttonFolderUp->click();
    EXPECT_EQ(popup.scrollBar->value(), list->firstRow());
}

TEST_F(LibraryPopupBase, WithoutAnOwnerEveryClosePathClosesTheWidget)
{
    // The lambdas capture nothing, so they convert to plain function pointers and each way of
    // closing fits in a table row.
    struct Case {
        const char* path;
        void (*close)(TestLibrary&);
        bool accepted;
    };
    // In this library a close from outside counts as accepted, which a derived library can decide
    // otherwise: LibraryMulti's test expects it not to be.
    const Case cases[] = {
        {"decideClose", [](TestLibrary& p) { p.decideClose(); }, true},
        {"cancelClose", [](TestLibrary& p) { p.cancelClose(); }, false},
        {"externalClose", [](TestLibrary& p) { p.externalClose(); }, true},
        {"cancel", [](TestLibrary& p) { p.cancel(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Shown shown;
        c.close(*shown.popup);
        // No settle comes before these checks: without an owner there is no slide-out to wait for,
        // so the widget is hidden when the call returns and the cover never stays up.
        EXPECT_FALSE(shown.popup->isVisible());
        EXPECT_TRUE(shown.popup->isClosed());
        EXPECT_EQ(shown.popup->closedAccepted(), c.accepted);
        EXPECT_TRUE(shown.popup->coverWidget()->isHidden());
    }
}

} // namespace
