// The user-interface server: the window registry, opening by flags, closing,
// the shell's menus and the client-services answers.
#include "UIServerTestSupport.h"
#include "framework/utilities/testing/TestDeadline.h"
#include "widgets/FocusMark.h"

#include <gtest/gtest.h>

#include <QtCore/qtestsupport_core.h>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <thread>

namespace {

using uiserver_test::FakeAddOn;
using uiserver_test::FakeCommand;

// The braces and the lower case are part of the value: editorKey writes an id in just this form
// after the command number, so the tests can compare its text with a literal.
constexpr char kServerTestClassA[] = "{aaaaaaaa-0000-4000-8000-00000000000a}";
constexpr char kServerTestClassB[] = "{bbbbbbbb-0000-4000-8000-00000000000b}";

// Sets the flags alone and leaves the other fields at FakeCommand's defaults; a test that needs a
// frame, a page id or another command number fills it in afterwards. The flags decide how the
// server opens and closes the page: 0x01 gives a page that is deleted when closed, 0x101 one that
// is only hidden.
FakeCommand serverTestCommand(UINT16 flags)
{
    FakeCommand command;
    command.flags = flags;
    return command;
}

// Runs the event loop until done answers true or the tests' deadline passes.
bool serverTestRunUntil(const std::function<bool()>& done)
{
    // qWaitFor handles events between its looks at the condition and answers false when the time
    // runs out, so callers must check the result.
    return QTest::qWaitFor(done, test_deadline::kMustComeMs);
}

// Settles what a close or a deleteLater has left in the queue. Tests call it before they look at a
// QPointer or count windows, because a closed page may still exist until its posted deletion has
// run.
void serverTestRunEvents()
{
    tollan_test::drainEvents();
    QCoreApplication::processEvents();
    // processEvents does not deliver deferred deletes here, as no event loop is running around the
    // test. They are sent explicitly, and the null receiver means for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Destructors that have just run may have queued more work, so the queue is drained once more.
    tollan_test::drainEvents();
}

// Gives each test a fresh server. A test describes its commands, registers the FakeAddOn through
// addAddOn and calls openEditor with the class id and a command number counted from 1. It then
// compares the answer and the returned widget with the registry in editors() and with what the
// add-on recorded in performs, pages and journal. Where memory.lockDepth is expected to be 0 at
// the end, the server must have given back each lock it took on the way, also when opening failed.
class UserInterfaceServer : public uiserver_test::ServerFixtureBase {
protected:
    void SetUp() override { makeServer(); }
};

// The key is the command number in decimal, a semicolon and the class id in braces.
TEST_F(UserInterfaceServer, EditorKeyIsCommandAndBracedClassId)
{
    const QUuid id = QUuid::fromString(QLatin1String(kServerTestClassA));
    EXPECT_EQ(CUserInterfaceServer_tollan::editorKey(3, id),
              QStringLiteral("3;{aaaaaaaa-0000-4000-8000-00000000000a}"));
    // A null id still gives a full-length key, so the part after the semicolon has the same shape
    // for each id.
    EXPECT_EQ(CUserInterfaceServer_tollan::editorKey(0, QUuid()),
              QStringLiteral("0;{00000000-0000-0000-0000-000000000000}"));
}

// A look-up answers null and adds no entry to the editor map.
TEST_F(UserInterfaceServer, EditorWindowWithoutWindowAddsNoEntry)
{
    const QUuid id = QUuid::fromString(QLatin1String(kServerTestClassA));
    // A non-null start value proves that the look-up itself writes null; an untouched nullptr
    // would pass unnoticed. The test only compares this pointer and does not follow it.
    QWidget* out = reinterpret_cast<QWidget*>(0x1);
    // Finding nothing is no failure: the answer is S_OK and only the null in out tells that there
    // is no window.
    EXPECT_EQ(server->editorWindow(id, 3, &out), S_OK);
    EXPECT_EQ(out, nullptr);
    const QString key = CUserInterfaceServer_tollan::editorKey(3, id);
    // The key is asked for with contains, which cannot insert. Subscripting a Qt map that is not
    // const would itself add the entry this test rules out.
    EXPECT_FALSE(server->editors().contains(key));

    // Command number 0 and a missing out pointer are refused. The check for an empty map below
    // covers these two calls as well as the first one.
    EXPECT_EQ(server->editorWindow(id, 0, &out), E_FAIL);
    EXPECT_EQ(server->editorWindow(id, 3, nullptr), E_FAIL);
    EXPECT_TRUE(server->editors().isEmpty());
}

TEST_F(UserInterfaceServer, EditorWindowFindsTheOpenPage)
{
    // Two equal commands, so that opening number 2 shows that the number and not the flags selects
    // the page.
    FakeAddOn addOn(kServerTestClassA, {serverTestCommand(0x01), serverTestCommand(0x01)});
    addAddOn(addOn);
    QWidget* page = nullptr;
    ASSERT_EQ(server->openEditor(addOn.classUuid, 2, &page, nullptr, true), S_OK);
    QWidget* found = nullptr;
    EXPECT_EQ(server->editorWindow(addOn.classUuid, 2, &found), S_OK);
    EXPECT_EQ(found, page);
    EXPECT_EQ(server->commandNumberOf(page), 2);
    // The page hangs under the main widget, although the add-on made it and the caller passed no
    // geometry.
    EXPECT_EQ(addOn.pages[0]->parentWidget(), main);
    EXPECT_EQ(memory.lockDepth, 0);
}

TEST_F(UserInterfaceServer, GeometryFillingTheSurroundingWidgetMaximises)
{
    QWidget holder;
    holder.resize(500, 400);
    // The page sits in a frame of its own inside the holder, so the widget to be filled is the 500
    // x 400 holder. The border is frame size less page size: 300 - 290 = 10 wide and 200 - 180 =
    // 20 high.
    FakeCommand framed = serverTestCommand(0);
    framed.frameHolder = &holder;
    framed.frameSize = QSize(300, 200);
    framed.pageSize = QSize(290, 180);
    FakeAddOn addOn(kServerTestClassA, {framed, framed});
    addAddOn(addOn);

    // Frame border 10 x 20: 490 x 380 plus the border fills the holder.
    const QRect filling(0, 0, 490, 380);
    // 490 + 10 = 500 and 380 + 20 = 400, which are the holder's sizes, and the position is 0, 0:
    // both must hold for the page to be maximised.
    QWidget* page = nullptr;
    ASSERT_EQ(server->openEditor(addOn.classUuid, 1, &page, &filling, false), S_OK);
    EXPECT_TRUE(page->windowState() & Qt::WindowMaximized);
    // The page keeps its 290 x 180. Maximising sets the window state and puts the frame at 0, 0,
    // but does not apply the size that was passed.
    EXPECT_EQ(page->size(), QSize(290, 180));
    EXPECT_EQ(page->parentWidget()->pos(), QPoint(0, 0));

    // Elsewhere than 0, 0 the page is resized and its frame moved.
    const QRect moved(5, 7, 490, 380);
    // The size is the same as before, so only the offset of 5, 7 keeps this page from being
    // maximised.
    ASSERT_EQ(server->openEditor(addOn.classUuid, 2, &page, &moved, false), S_OK);
    EXPECT_FALSE(page->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(page->size(), QSize(490, 380));
    // The offset shows on the parent, because the page's own position is relative to its frame.
    EXPECT_EQ(page->parentWidget()->pos(), QPoint(5, 7));
    EXPECT_EQ(memory.lockDepth, 0);
}

TEST_F(UserInterfaceServer, WindowsMenuReadsCloseCloseAllSeparator)
{
    server->createWindowsMenu();
    QMenu* windows = nullptr;
    // 80 is the id under which the server files this menu. The assertions stop the test here,
    // since the lines below follow the pointer.
    ASSERT_EQ(server->menuById(80, &windows), S_OK);
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(windows->title(), QStringLiteral("&Windows"));
    const QList<QAction*> actions = windows->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Close"));
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    // The action carries the same number that closeItem answers, 82, and Close All carries
    // closeAllItem's 81. The two sides have to stay in step.
    EXPECT_EQ(actions[0]->data().toInt(), 82);
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Close All"));
    EXPECT_EQ(actions[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W));
    EXPECT_EQ(actions[1]->data().toInt(), 81);
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(server->closeItem(), 82);
    EXPECT_EQ(server->closeAllItem(), 81);
    // value(0) gives null for an empty menu bar, so a missing menu fails the comparison instead of
    // reading past the list.
    EXPECT_EQ(menuBar->actions().value(0), windows->menuAction());

    // A later menu call for the title resets the id.
    QMenu* again = nullptr;
    // The title finds the existing menu, so no second one is made. As this call names no id, the
    // menu's 80 becomes -1: the search for 80 then fails and the one for -1 finds it.
    ASSERT_EQ(server->menu(QStringLiteral("&Windows"), &again), S_OK);
    EXPECT_EQ(again, windows);
    EXPECT_EQ(server->menuById(80, &windows), E_FAIL);
    QMenu* byMinusOne = nullptr;
    EXPECT_EQ(server->menuById(-1, &byMinusOne), S_OK);
    EXPECT_EQ(byMinusOne, again);
}

TEST_F(UserInterfaceServer, MenusGoWhenTheMainWidgetIsReplaced)
{
    QMenu* menu = nullptr;
    ASSERT_EQ(server->menu(QStringLiteral("&Tools"), &menu), S_OK);
    QPointer<QMenu> guard(menu);
    // The same two widgets are set again, and the menus still go: it is the call that drops them,
    // not a change of widget. The guard is read without running events, so the deletion has to
    // happen at once.
    server->setMainWidget(menuBar, main);
    EXPECT_TRUE(guard.isNull());
    // The server's own list must forget the menu too, or this look-up would hand out a pointer to
    // a deleted one.
    EXPECT_EQ(server->menuById(-1, &menu), E_FAIL);
}

TEST_F(UserInterfaceServer, CloseAllClosesWindowsAndDeletesHiddenOnes)
{
    // The first page is deleted by its own close. The second, with 0x101, would survive a close as
    // a hidden widget, so closing all has to delete it in a further step.
    FakeAddOn addOn(kServerTestClassA, {serverTestCommand(0x01), serverTestCommand(0x101)});
    addAddOn(addOn);
    QWidget* plain = nullptr;
    QWidget* kept = nullptr;
    ASSERT_EQ(server->openEditor(addOn.classUuid, 1, &plain, nullptr, true), S_OK);
    ASSERT_EQ(server->openEditor(addOn.classUuid, 2, &kept, nullptr, true), S_OK);
    // Without this attribute Qt only hides a widget on close, which is how the kept window
    // survives an ordinary close.
    EXPECT_FALSE(kept->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(openWindows(), 2);
    QPointer<QWidget> plainGuard(plain);
    QPointer<QWidget> keptGuard(kept);

    // Null stands for all windows. With a page given, a kept window is only hidden, as
    // ClosedKeptWindowOnlyHidesAndRemembersGeometry shows.
    EXPECT_EQ(server->closeEditor(nullptr), S_OK);
    serverTestRunEvents();
    EXPECT_TRUE(plainGuard.isNull());
    EXPECT_TRUE(keptGuard.isNull());
    EXPECT_EQ(openWindows(), 0);
    EXPECT_EQ(memory.lockDepth, 0);
}

// Windows > Close closes the top page, Close All every page that goes when
// closed; the editor's own window, kept on close, stays, and while no other
// page is open neither command is offered, nor its key.
TEST_F(UserInterfaceServer, WindowsMenuClosesTheOpenPagesButNeverTheKeptWindow)
{
    FakeAddOn addOn(kServerTestClassA, {serverTestCommand(0x101), serverTestCommand(0x01), serverTestCommand(0x01)});
    addAddOn(addOn);
    server->createWindowsMenu();
    QMenu* windows = nullptr;
    ASSERT_EQ(server->menuById(80, &windows), S_OK);
    QAction* close = windows->actions().value(0);
    QAction* closeAll = windows->actions().value(1);
    ASSERT_TRUE(close && closeAll);
    // Emitting aboutToShow by hand makes the server bring the actions up to date as if the menu
    // were opening, with nothing put on screen. Both actions have to agree, so the state of one
    // can stand for the two.
    auto offered = [&] {
        emit windows->aboutToShow();
        EXPECT_EQ(close->isEnabled(), closeAll->isEnabled());
        return close->isEnabled();
    };

    QWidget* kept = nullptr;
    ASSERT_EQ(server->openEditor(addOn.classUuid, 1, &kept, nullptr, true), S_OK);
    serverTestRunEvents();
    EXPECT_FALSE(offered());
    QWidget* active = nullptr;
    // The kept window is open and visible, yet it does not count as an active editor. Close has
    // nothing to act on while it is alone.
    EXPECT_EQ(server->activeEditor(&active), E_FAIL);
    // Triggered directly although it is not offered: whatever becomes of the trigger, the kept
    // window must stay visible.
    closeAll->activate(QAction::Trigger);
    EXPECT_TRUE(kept->isVisible());

    QWidget* first = nullptr;
    QWidget* second = nullptr;
    ASSERT_EQ(server->openEditor(addOn.classUuid, 2, &first, nullptr, true), S_OK);
    ASSERT_EQ(server->openEditor(addOn.classUuid, 3, &second, nullptr, true), S_OK);
    // Close acts on the top page, so the stacking order is fixed here rather than left to the
    // order of opening.
    second->raise();
    serverTestRunEvents();
    // Enabled without the menu shown, so that the keys work.
    EXPECT_TRUE(close->isEnabled());
    EXPECT_TRUE(offered());
    EXPECT_EQ(server->activeEditor(&active), S_OK);
    EXPECT_EQ(active, second);
    // The plain pointers dangle once their pages are closed. The guards turn null instead and can
    // be tested.
    QPointer<QWidget> firstGuard(first);
    QPointer<QWidget> secondGuard(second);

    close->trigger();
    serverTestRunEvents();
    EXPECT_TRUE(secondGuard.isNull());
    // Ends the test if the wrong page went, since the next line follows first.
    ASSERT_FALSE(firstGuard.isNull());
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(offered());

    // The earlier page of command 3 is gone, so this opens a new widget. The old guard is null by
    // now and must be pointed at the new page.
    ASSERT_EQ(server->openEditor(addOn.classUuid, 3, &second, nullptr, true), S_OK);
    secondGuard = second;
    closeAll->trigger();
    serverTestRunEvents();
    EXPECT_TRUE(firstGuard.isNull());
    EXPECT_TRUE(secondGuard.isNull());
    EXPECT_TRUE(kept->isVisible());
    // Read before aboutToShow is emitted again: the closing itself has to switch the commands off,
    // or their keys would stay live.
    EXPECT_FALSE(close->isEnabled());
    EXPECT_FALSE(offered());
    EXPECT_EQ(memory.lockDepth, 0);
}

TEST_F(UserInterfaceServer, ClosedKeptWindowOnlyHidesAndRemembersGeometry)
{
    FakeAddOn addOn(kServerTestClassA, {serverTestCommand(0x101)});
    addAddOn(addOn);
    QWidget* page = nullptr;
    ASSERT_EQ(server->openEditor(addOn.classUuid, 1, &page, nullptr, true), S_OK);
    page->move(30, 40);
    page->resize(222, 111);
    EXPECT_EQ(server->closeEditor(page), S_OK);
    serverTestRunEvents();
    // A hidden kept window still counts as one of the open windows, because its widget exists.
    ASSERT_EQ(openWindows(), 1);
    EXPECT_TRUE(page->isHidden());
    // Closing files the geometry under the page's key, here position 30, 40 and size 222 x 111.
    EXPECT_EQ(server->closedGeometry(addOn.key(1)), QRect(30, 40, 222, 111));

    // Reopened while hidden: the single window comes back where it was.
    page->resize(10, 10);
    QWidget* again = nullptr;
    ASSERT_EQ(server->openEditor(addOn.classUuid, 1, &again, nullptr, true), S_OK);
    EXPECT_EQ(again, page);
    // Still one run of the command: the hidden page is shown again and no new one is asked for.
    EXPECT_EQ(addOn.performs, 1);
    EXPECT_EQ(page->size(), QSize(222, 111));
    EXPECT_EQ(page->pos(), QPoint(30, 40));
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(memory.lockDepth, 0);
}

TEST_F(UserInterfaceServer, OneShotPageRunsItsCommandAndGoes)
{
    FakeAddOn addOn(kServerTestClassA, {serverTestCommand(0x08)});
    addAddOn(addOn);
    QWidget* out = nullptr;
    // E_FAIL does not mean that nothing happened here. The command ran and its page did its work,
    // but there is no window to hand out, so out stays null.
    EXPECT_EQ(server->openEditor(addOn.classUuid, 1, &out, nullptr, true), E_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(addOn.performs, 1);
    ASSERT_EQ(addOn.pages.size(), 1u);
    // The page is still alive at this point because its deletion is only posted. Its counters must
    // be read before the events run below.
    ASSERT_FALSE(addOn.pages[0].isNull());
    EXPECT_EQ(addOn.pages[0]->extensionCalls, 1);
    EXPECT_EQ(addOn.pages[0]->attached, &memory);
    serverTestRunEvents();
    EXPECT_TRUE(addOn.pages[0].isNull());
    EXPECT_EQ(openWindows(), 0);
    EXPECT_FALSE(server->editors().contains(addOn.key(1)));
    EXPECT_EQ(memory.lockDepth, 0);
}

TEST_F(UserInterfaceServer, OneShotPageHandedOutWhenAsked)
{
    // 0x28 is the 0x08 of the test before plus 0x20. With the added bit the server hands the page
    // out and leaves calling its extension to the caller.
    FakeAddOn addOn(kServerTestClassA, {serverTestCommand(0x28)});
    addAddOn(addOn);
    QWidget* out = nullptr;
    EXPECT_EQ(server->openEditor(addOn.classUuid, 1, &out, nullptr, false), S_OK);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(addOn.pages[0]->extensionCalls, 0);
    // Shows that no deletion was posted for this page, unlike the page that runs and goes.
    serverTestRunEvents();
    EXPECT_FALSE(addOn.pages[0].isNull());
    // A page handed out this way belongs to the caller, who has to delete it.
    delete out;
    EXPECT_EQ(memory.lockDepth, 0);
}

TEST_F(UserInterfaceServer, SingleWindowIsReusedReparentedAndShown)
{
    FakeAddOn addOn(kServerTestClassA, {serverTestCommand(0x01)});
    addAddOn(addOn);
    QWidget* page = nullptr;
    ASSERT_EQ(server->openEditor(addOn.classUuid, 1, &page, nullptr, true), S_OK);
    QWidget elsewhere;
    // Moves the page away from the main widget and hides it, so that both the parent and the
    // visibility have to be restored. The reopening also takes the page back before elsewhere is
    // destroyed, which would otherwise delete it as a child.
    page->setParent(&elsewhere);
    page->hide();

    QWidget* again = nullptr;
    ASSERT_EQ(server->openEditor(addOn.classUuid, 1, &again, nullptr, true), S_OK);
    EXPECT_EQ(again, page);
    // The add-on is not asked again: one run and one page serve both requests.
    EXPECT_EQ(addOn.performs, 1);
    EXPECT_EQ(addOn.pages.size(), 1u);
    EXPECT_EQ(page->parentWidget(), main);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(memory.lockDepth, 0);
}

TEST_F(UserInterfaceServer, WithoutSingleWindowEachRequestMakesAPage)
{
    // Without the 0x01 bit there is no reuse, so two requests for the same command run it twice
    // and give two widgets under one key.
    FakeAddOn addOn(kServerTestClassA, {serverTestCommand(0x00)});
    addAddOn(addOn);
    QWidget* first = nullptr;
    QWidget* second = nullptr;
    ASSERT_EQ(server->openEditor(addOn.classUuid, 1, &first, nullptr, true), S_OK);
    ASSERT_EQ(server->openEditor(addOn.classUuid, 1, &second, nullptr, true), S_OK);
    EXPECT_NE(first, second);
    EXPECT_EQ(addOn.performs, 2);
    // The registry keeps the first page of the key.
    EXPECT_EQ(server->editors().value(addOn.key(1)), first);
    delete first;
    // The second page still exists, but it does not move up into the freed entry: the key is
    // simply gone.
    EXPECT_FALSE(server->editors().contains(addOn.key(1)));
    EXPECT_EQ(memory.lockDepth, 0);
}

// Every page made here, dialogs included, shows where the keys go: one frame
// over it that follows the keyboard focus to the control inside.
TEST_F(UserInterfaceServer, APageMadeHereFramesTheControlWithTheKeyboardFocus)
{
    FakeAddOn addOn(kServerTestClassA, {serverTestCommand(0x00)});
    addAddOn(addOn);
    QWidget* page = nullptr;
    ASSERT_EQ(server->openEditor(addOn.classUuid, 1, &page, nullptr, true), S_OK);
    ASSERT_NE(page, nullptr);
    std::vector<CFocusMark_tollan*> marks;
    // Looks at the page's direct children only, which is where the mark has to sit. Exactly one is
    // expected, since a second would draw a second frame.
    for (QObject* child : page->children())
        if (auto* mark = dynamic_cast<CFocusMark_tollan*>(child))
            marks.push_back(mark);
    ASSERT_EQ(marks.size(), 1u);

    // The field is added after the page was opened, so the mark has to follow controls it could
    // not have known when it was made.
    auto* field = new QLineEdit(page);
    field->setGeometry(10, 10, 120, 20);
    page->show();
    field->show();
    window->activateWindow();
    // Qt gives the keyboard focus only inside the active window, and activation arrives through
    // the window system. Setting the focus before that could leave the mark without a target.
    ASSERT_TRUE(serverTestRunUntil([&] { return QApplication::activeWindow() == window.get(); }));
    field->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(serverTestRunUntil([&] { return marks.front()->target() == field; }));
    EXPECT_TRUE(marks.front()->isVisible());
    delete page;
}

TEST_F(UserInterfaceServer, CloseSiblingsClosesTheAddOnsOtherWindows)
{
    // The 0x200 bit is on the second command, so opening that one closes the page of the first.
    // The page just opened is spared and is the one window left.
    FakeAddOn addOn(kServerTestClassA, {serverTestCommand(0x01), serverTestCommand(0x201)});
    addAddOn(addOn);
    QWidget* first = nullptr;
    ASSERT_EQ(server->openEditor(addOn.classUuid, 1, &first, nullptr, true), S_OK);
    QPointer<QWidget> firstGuard(first);
    QWidget* second = nullptr;
    ASSERT_EQ(server->openEditor(addOn.classUuid, 2, &second, nullptr, true), S_OK);
    serverTestRunEvents();
    EXPECT_TRUE(firstGuard.isNull());
    EXPECT_EQ(openWindows(), 1);
    EXPECT_EQ(memory.lockDepth, 0);
}

TEST_F(UserInterfaceServer, CommandNumberAndWindowNumberFromTheRecord)
{
    FakeCommand numbered = serverTestCommand(0x01);
    // The record's number replaces the position in the list. The caller asks for 1, the add-on is
    // told to perform 9, and the page is filed under the key for 9.
    numbered.commandNumber = 9;
    numbered.pageId = 44;
    FakeAddOn addOn(kServerTestClassA, {numbered});
    addAddOn(addOn);
    QWidget* page = nullptr;
    ASSERT_EQ(server->openEditor(addOn.classUuid, 1, &page, nullptr, true), S_OK);
    EXPECT_EQ(*addOn.journal, std::vector<std::string>{"addon:9"});
    EXPECT_EQ(server->editors().value(addOn.key(9)), page);
    ASSERT_EQ(addOn.windowNumbers.size(), 1u);
    // The add-on gets its page together with the record's pageId, 44, exactly once.
    EXPECT_EQ(addOn.windowNumbers[0], std::make_pair(page, 44));
}

TEST_F(UserInterfaceServer, CommandOwnerPerformsWhenNamed)
{
    // This add-on is not registered with the server. It is reached only through the other one's
    // commandOwner.
    FakeAddOn performer(kServerTestClassB, {serverTestCommand(0x01)});
    FakeAddOn addOn(kServerTestClassA, {serverTestCommand(0x01)});
    addOn.commandOwner = &performer;
    addAddOn(addOn);
    QWidget* page = nullptr;
    ASSERT_EQ(server->openEditor(addOn.classUuid, 1, &page, nullptr, true), S_OK);
    EXPECT_EQ(addOn.performs, 0);
    EXPECT_EQ(performer.performs, 1);
    // The key is the record's: the add-on's class.
    EXPECT_EQ(server->editors().value(addOn.key(1)), page);
    delete page;
}

TEST_F(UserInterfaceServer, NoPageAddsNoEntry)
{
    FakeCommand nothing = serverTestCommand(0x00);
    // The command runs but gives no widget, so the server has to undo its preparations: no entry,
    // no window, no splash left standing and no lock held.
    nothing.makesPage = false;
    FakeAddOn addOn(kServerTestClassA, {nothing});
    addAddOn(addOn);
    QWidget* page = nullptr;
    EXPECT_EQ(server->openEditor(addOn.classUuid, 1, &page, nullptr, true), E_FAIL);
    EXPECT_EQ(page, nullptr);
    EXPECT_EQ(openWindows(), 0);
    EXPECT_FALSE(server->editors().contains(addOn.key(1)));
    EXPECT_EQ(server->splash(), nullptr);
    EXPECT_EQ(memory.lockDepth, 0);
}

TEST_F(UserInterfaceServer, OpenEditorNeedsAVisibleMainWidget)
{
    FakeAddOn addOn(kServerTestClassA, {serverTestCommand(0x01)});
    addAddOn(addOn);
    // Hidden only after the add-on is registered, so the refusal comes from the visibility check.
    // The command must not run at all, as performs shows.
    main->hide();
    QWidget* page = nullptr;
    EXPECT_EQ(server->openEditor(addOn.classUuid, 1, &page, nullptr, true), E_FAIL);
    EXPECT_EQ(addOn.performs, 0);
}

TEST_F(UserInterfaceServer, WithoutMemoryNothingIsPerformed)
{
    FakeAddOn addOn(kServerTestClassA, {serverTestCommand(0x01)});
    addAddOn(addOn);
    // Taken away after registration, so that only openEditor meets the missing memory. It has to
    // refuse before the add-on is called.
    owner.memory = nullptr;
    QWidget* page = nullptr;
    EXPECT_EQ(server->openEditor(addOn.classUuid, 1, &page, nullptr, true), E_FAIL);
    EXPECT_EQ(addOn.performs, 0);
}

TEST_F(UserInterfaceServer, EmbeddedPageCountsNegative)
{
    FakeAddOn addOn(kServerTestClassA, {serverTestCommand(0x01)});
    addAddOn(addOn);
    QWidget* page = nullptr;
    ASSERT_EQ(server->openEditor(addOn.classUuid, 1, &page, nullptr, true), S_OK);
    QWidget holder;
    page->resize(120, 80);
    EXPECT_EQ(server->embedEditor(page, &holder, QPoint(3, 4), true), S_OK);
    EXPECT_EQ(page->parentWidget(), &holder);
    EXPECT_EQ(page->pos(), QPoint(3, 4));
    EXPECT_EQ(page->size(), QSize(120, 80));
    // The sign marks the embedding and the number is kept: command 1 reads as -1 while embedded
    // and as 1 again after the call with a null parent.
    EXPECT_EQ(server->commandNumberOf(page), -1);
    EXPECT_EQ(server->embedEditor(page, nullptr, QPoint(), false), S_OK);
    EXPECT_EQ(server->commandNumberOf(page), 1);
    EXPECT_EQ(server->embedEditor(nullptr, &holder, QPoint(), false), E_FAIL);
    delete page;
}

TEST_F(UserInterfaceServer, ClientServicesAnswers)
{
    FakeAddOn first(kServerTestClassA, {});
    FakeAddOn second(kServerTestClassB, {});
    second.queryArgument = 5;
    second.queryAnswer = 42;
    addAddOn(first);
    addAddOn(second);
    // Add-ons are listed in the order they were added, so entry 1 is the record of second.
    list.at(1)->folder = QDir(QStringLiteral("/opt/addons/b"));

    QWidget* widget = nullptr;
    EXPECT_EQ(server->mainWidget(&widget), S_OK);
    EXPECT_EQ(widget, main);
    EXPECT_EQ(server->mainWidget(nullptr), E_FAIL);

    QString folder;
    EXPECT_EQ(server->addOnDirectory(&second, &folder), S_OK);
    EXPECT_EQ(folder, QStringLiteral("/opt/addons/b"));
    EXPECT_EQ(server->addOnDirectory(nullptr, &folder), E_FAIL);
    // Has the same class id as first but is another object. The refusal shows that the directory
    // is looked up by the add-on's pointer and not by its id.
    FakeAddOn stranger(kServerTestClassA, {});
    EXPECT_EQ(server->addOnDirectory(&stranger, &folder), E_FAIL);

    IGenericEditorPluginInterface* found = nullptr;
    EXPECT_EQ(server->addOnByClassId(second.classUuid, &found), S_OK);
    EXPECT_EQ(found, &second);
    // No match: the answer depends on what the caller had in *out.
    IGenericEditorPluginInterface* none = nullptr;
    EXPECT_EQ(server->addOnByClassId(QUuid::createUuid(), &none), E_FAIL);
    // found still holds second from the call above and is left as it was, so the answer is S_OK. A
    // caller who wants to know whether there was a match has to pass in a null pointer, as the
    // line before does.
    EXPECT_EQ(server->addOnByClassId(QUuid::createUuid(), &found), S_OK);
    EXPECT_EQ(found, &second);
    EXPECT_EQ(server->addOnByClassId(second.classUuid, nullptr), E_FAIL);

    // Only second knows the argument 5, so its 42 comes through although first is asked too or
    // skipped; an argument that no add-on knows gives 0.
    EXPECT_EQ(server->queryAddOns(5), 42);
    EXPECT_EQ(server->queryAddOns(6), 0);
    EXPECT_EQ(server->refreshMIDIPorts(), S_OK);
    EXPECT_EQ(owner.refreshes, 1);
    EXPECT_EQ(server->initialiser(), nullptr);

    // Starts non-null to show that activeEditor clears the pointer even when it answers E_FAIL.
    QWidget* active = reinterpret_cast<QWidget*>(0x1);
    EXPECT_EQ(server->activeEditor(&active), E_FAIL);
    EXPECT_EQ(active, nullptr);
}

TEST_F(UserInterfaceServer, CloseHostWindowClosesTheWindowAroundTheMainWidget)
{
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(server->closeHostWindow(), S_OK);
    EXPECT_FALSE(window->isVisible());
    // Without a main widget there is no window around it to be found, so the call fails instead of
    // answering S_OK for nothing.
    server->setMainWidget(nullptr, nullptr);
    EXPECT_EQ(server->closeHostWindow(), E_FAIL);
}

TEST_F(UserInterfaceServer, SplashShownWhileTheFirstWindowIsBuilt)
{
    FakeAddOn addOn(kServerTestClassA, {serverTestCommand(0x01)});
    addAddOn(addOn);
    QPointer<QWidget> seen;
    QSize seenSize;
    // Runs while the add-on is making its page, which is when the splash is up. The size is copied
    // here because the widget is gone by the time openEditor returns.
    addOn.onPerform = [&](int) {
        seen = server->splash();
        if (seen)
            seenSize = seen->size();
    };
    QWidget* page = nullptr;
    ASSERT_EQ(server->openEditor(addOn.classUuid, 1, &page, nullptr, true), S_OK);
    EXPECT_EQ(seenSize, QSize(1014, 679));
    // Null without any events having run, so the splash is deleted before openEditor returns and
    // not by a posted delete.
    EXPECT_TRUE(seen.isNull());
    EXPECT_EQ(server->splash(), nullptr);
}

TEST_F(UserInterfaceServer, OffTheUiThreadCloseEditorRefuses)
{
    // Starts as S_OK, so that E_FAIL can only come from the call.
    HRESULT answer = S_OK;
    QWidget* hidden = nullptr;
    std::thread worker([&] {
        answer = server->closeEditor(nullptr);
        hidden = server->hiddenParent(true);
    });
    // The join orders the worker's writes before the reads below, so answer and hidden need no
    // lock.
    worker.join();
    EXPECT_EQ(answer, E_FAIL);
    EXPECT_EQ(hidden, nullptr);
    QWidget* made = server->hiddenParent(true);
    ASSERT_NE(made, nullptr);
    // The hidden parent is made once and then reused. It has no parent of its own.
    EXPECT_EQ(server->hiddenParent(true), made);
    EXPECT_EQ(made->parentWidget(), nullptr);
}

TEST_F(UserInterfaceServer, DestroyedPageLeavesTheRegistry)
{
    FakeAddOn addOn(kServerTestClassA, {serverTestCommand(0x01)});
    addAddOn(addOn);
    QWidget* page = nullptr;
    ASSERT_EQ(server->openEditor(addOn.classUuid, 1, &page, nullptr, true), S_OK);
    const SINT32 suspended = memory.suspensionCount();
    // The page goes without closeEditor, so the server has to notice the destruction itself. The
    // suspension count is taken after the opening and must not change through this path.
    page->deleteLater();
    serverTestRunEvents();
    EXPECT_FALSE(server->editors().contains(addOn.key(1)));
    // The pointer refers to no widget any more, so the server has to answer 0 without following
    // it.
    EXPECT_EQ(server->commandNumberOf(page), 0);
    EXPECT_EQ(memory.suspensionCount(), suspended);
    EXPECT_EQ(memory.lockDepth, 0);
}

TEST_F(UserInterfaceServer, EmbeddedForeignWidgetIsForgottenWhenItGoes)
{
    // A widget no add-on made and openEditor never saw. Embedding accepts it, so the server has to
    // keep track of its end as well.
    auto widget = std::make_unique<QWidget>();
    QWidget holder;
    EXPECT_EQ(server->embedEditor(widget.get(), &holder, QPoint(1, 1), false), S_OK);
    widget.reset();
    EXPECT_EQ(server->commandNumberOf(&holder), 0);
    // The server's end touches no widget that has gone.
    server.reset();
}

TEST_F(UserInterfaceServer, ViewMenuIsClearedWithoutAnActiveEditor)
{
    QMenu* view = nullptr;
    ASSERT_EQ(server->menu(QStringLiteral("&View"), &view), S_OK);
    // An entry left over from an earlier editor. With no editor active there is nothing to fill
    // the menu with, so it must end up empty and not keep the old entry.
    view->addAction(QStringLiteral("stale layer"));
    server->layerMenuAboutToShow();
    EXPECT_TRUE(view->actions().isEmpty());
}

TEST(TSlotRouterTest, EmitsItsCommandAndDescriptor)
{
    // A made-up address that the router only passes on. The test compares it and does not follow
    // it.
    TAddOnDescriptor* descriptor = reinterpret_cast<TAddOnDescriptor*>(0x1234);
    TSlotRouter router(7, descriptor, nullptr);
    UINT32 seenId = 0;
    TAddOnDescriptor* seenDescriptor = nullptr;
    // The connection is direct, as all is on one thread, so both values are set by the time
    // menuActionRouter returns.
    QObject::connect(&router, &TSlotRouter::trigger_editor_helper,
                     [&](UINT32 id, TAddOnDescriptor* desc, UINT32) {
                         seenId = id;
                         seenDescriptor = desc;
                     });
    router.menuActionRouter();
    EXPECT_EQ(seenId, 7u);
    EXPECT_EQ(seenDescriptor, descriptor);
}

} // namespace
