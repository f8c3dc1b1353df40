// The page template every dialog of the add-on lives in: attaching the editor
// core, and blocking the shell's other pages while it is shown.
#include "SyncTestSupport.h"

#include "addons/sync/SyncInitIEditorExtensions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QPointer>

#include <memory>

namespace {

using Page = SyncInitIEditorExtensions<sync_test::PlainDialog>;

// Qt carries out deleteLater() only when its DeferredDelete event is delivered. The tests run no
// event loop, so a closed page stays alive until this is called; the null receiver covers the
// pending deletes of all objects in the thread.
void runDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One editor core for the whole program; each test starts from its log empty
// and its menu bar unlocked.
class SyncPageTemplate : public page_host_test::HostFixture {
protected:
    static void SetUpTestSuite() { core = new sync_test::LoggingCore; }
    static void TearDownTestSuite() {
        core->Release();
        core = nullptr;
    }
    // The core outlives each test, so both logs are emptied after the base set-up and a test
    // compares only the calls it caused itself.
    void SetUp() override {
        HostFixture::SetUp();
        core->calls.clear();
        core->assigned.clear();
    }
    // Pending page deletes run first: a page gives its lock back at the latest when destroyed, so
    // checking earlier could report a lock that is about to go. The host's widgets must still
    // exist while those pages are destroyed.
    void TearDown() override {
        runDeferredDeletes();
        EXPECT_FALSE(core->MAPI_isLockMenuBar()) << "a test left the menu bar locked";
        HostFixture::TearDown();
    }

    // Made as the add-on makes it and placed as the shell places it.
    Page* makePage(IMemAPI* memory) {
        // The hook run by attachMemAPI therefore sees the page before it is moved under main.
        // QWidget::setParent leaves a widget hidden, so a test that wants blocking has to call
        // show() itself. From then on main owns the page, unless closing or the test destroys it
        // first.
        auto* page = new Page(window.get(), &services);
        page->attachMemAPI(memory);
        page->setParent(main);
        return page;
    }

    static sync_test::LoggingCore* core;
};

sync_test::LoggingCore* SyncPageTemplate::core = nullptr;

TEST_F(SyncPageTemplate, AttachKeepsTheCoreRunsTheHookAndBindsThePage) {
    QPointer<Page> page = makePage(core);
    EXPECT_EQ(page->vornMemAPI(), core);
    EXPECT_EQ(page->attachedCalls, 1);
    // PlainDialog::attached() copies what vornMemAPI() returns at that moment, so this fails if
    // the template stores the core only after calling the hook.
    EXPECT_EQ(page->attachedMemory, core); // known before the hook runs
    ASSERT_EQ(core->assigned.size(), 1u);
    EXPECT_EQ(core->assigned.front(), static_cast<QObject*>(page.data()));
    // PlainDialog resizes itself to 300 x 200 in its constructor; equal minimum and maximum show
    // that the template pins that size.
    EXPECT_EQ(page->minimumSize(), QSize(300, 200));
    EXPECT_EQ(page->maximumSize(), QSize(300, 200));

    // A memory that is not the add-on's own core is still accepted and the hook still runs, but
    // vornMemAPI() stays null, so dialogs must cope with a null core.
    maineditor_test::FakeMemory other;
    Page foreign(nullptr, &services);
    EXPECT_EQ(foreign.attachMemAPI(&other), S_OK);
    EXPECT_EQ(foreign.vornMemAPI(), nullptr);
    EXPECT_EQ(foreign.attachedCalls, 1);
    delete page.data();
}

TEST_F(SyncPageTemplate, PageOperationsAnswerAsAPageWithoutPrivateData) {
    Page page(nullptr, nullptr);
    QVariant data(5);
    EXPECT_EQ(page.savePrivateData(data), S_OK);
    EXPECT_EQ(data, QVariant(5));
    EXPECT_EQ(page.loadPrivateData(QVariant(7)), S_OK);
    EXPECT_EQ(page.extensionCall(0), E_NOTIMPL);
    // Any non-null pointer will do here. It is never dereferenced by the test and only shows that
    // pageStatus overwrites the caller's variable with null, even though it returns E_FAIL.
    auto* sentinel = reinterpret_cast<IGenericEditorPluginInterface*>(&page);
    IGenericEditorPluginInterface* owner = sentinel;
    EXPECT_EQ(page.pageStatus(&owner), E_FAIL);
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(page.pageStatus(nullptr), E_FAIL);
}

TEST_F(SyncPageTemplate, ShownPageSwallowsOtherPagesKeysAndDisablesExactlyTheirEnabledActions) {
    QPointer<Page> page = makePage(core);
    // An action belonging to the page itself has to stay usable while the page blocks. The count
    // of 2 below is enabledAction and secondAction; disabledAction was already off and is not
    // recorded.
    auto* own = new QAction(QStringLiteral("own"), page);
    page->addAction(own);
    page->show();
    EXPECT_TRUE(page->isBlocking());
    // The order matters as much as the calls: hiding undoes the first two in reverse, menu bar
    // before note-ons, while the two cancels have no counterpart.
    EXPECT_EQ(core->calls, (std::vector<std::string>{"stopNotes 1", "lockMenuBar 1", "cancelCompare",
                                                      "cancelLibrary"}));
    EXPECT_FALSE(enabledAction->isEnabled());
    EXPECT_FALSE(secondAction->isEnabled());
    EXPECT_TRUE(own->isEnabled());
    EXPECT_EQ(page->disabledActionCount(), 2);
    first->typeKey(Qt::Key_A);
    second->typeKey(Qt::Key_B);
    EXPECT_EQ(first->keyPresses + first->keyReleases + second->keyPresses + second->keyReleases, 0);
    // Events other than keys still pass.
    QEvent enter(QEvent::Enter);
    // Returning false from an event filter lets the event go on to its target.
    EXPECT_FALSE(page->eventFilter(first, &enter));

    core->calls.clear();
    page->hide();
    EXPECT_EQ(core->calls, (std::vector<std::string>{"lockMenuBar 0", "stopNotes 0"}));
    EXPECT_TRUE(enabledAction->isEnabled());
    EXPECT_TRUE(secondAction->isEnabled());
    EXPECT_FALSE(disabledAction->isEnabled()); // was never the page's to enable
    first->typeKey(Qt::Key_A);
    EXPECT_EQ(first->keyPresses, 1);
    EXPECT_EQ(first->keyReleases, 1);
    // Hiding has already closed the page, but WA_DeleteOnClose only posts the delete, so the
    // object can still be read here and is gone after the deferred deletes run.
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page->closingCalls, 1);
    runDeferredDeletes();
    EXPECT_TRUE(page.isNull()); // hiding closes, closing destroys
}

TEST_F(SyncPageTemplate, TwoShowsWithoutHideBlockOnceAndOneHideGivesAllBack) {
    QPointer<Page> page = makePage(core);
    QShowEvent show;
    page->show();
    // Calling show() on a visible widget sends no new show event, so one is delivered by hand. A
    // second round of blocking would log the calls again, or find the actions already disabled and
    // lose the record of the two to give back.
    QCoreApplication::sendEvent(page, &show);
    EXPECT_EQ(page->disabledActionCount(), 2);
    EXPECT_EQ(core->calls, (std::vector<std::string>{"stopNotes 1", "lockMenuBar 1", "cancelCompare",
                                                      "cancelLibrary"}));
    page->close();
    EXPECT_TRUE(enabledAction->isEnabled());
    EXPECT_FALSE(core->MAPI_isLockMenuBar());
}

TEST_F(SyncPageTemplate, HidingAPageThatNeverBlockedClosesNothing) {
    QPointer<Page> page = makePage(core);
    // The hide event arrives without any show before it. Closing depends on the page having
    // blocked, so this page survives and the test must delete it.
    QHideEvent hide;
    QCoreApplication::sendEvent(page, &hide);
    runDeferredDeletes();
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page->closingCalls, 0);
    EXPECT_TRUE(core->calls.empty());
    delete page.data();
}

TEST_F(SyncPageTemplate, ASecondCommandsPageBlocksWhatTheFirstLeftAndUnblocksInTurn) {
    QPointer<Page> firstPage = makePage(core);
    firstPage->show();
    QPointer<Page> secondPage = makePage(core);
    secondPage->show();
    // Each page records only the actions it disabled itself. With nothing recorded, closing the
    // second page enables nothing, and enabledAction stays off until the first page closes.
    EXPECT_EQ(secondPage->disabledActionCount(), 0); // the first took them all
    first->typeKey(Qt::Key_A);
    EXPECT_EQ(first->keyPresses, 0);
    secondPage->close();
    EXPECT_FALSE(enabledAction->isEnabled());
    EXPECT_TRUE(core->MAPI_isLockMenuBar()); // the first page's lock holds
    firstPage->close();
    EXPECT_TRUE(enabledAction->isEnabled());
}

TEST_F(SyncPageTemplate, WithoutMainWidgetOnlyCompareAndLibraryAreCancelledAndHideStillCloses) {
    // Set before the page is made. The page then leaves the note-ons, the menu bar, the actions
    // and the keys of other pages alone, yet still counts as blocking, which is what lets hide()
    // close it.
    services.refuse = true;
    QPointer<Page> page = makePage(core);
    page->show();
    EXPECT_TRUE(page->isBlocking());
    EXPECT_EQ(core->calls, (std::vector<std::string>{"cancelCompare", "cancelLibrary"}));
    EXPECT_TRUE(enabledAction->isEnabled());
    first->typeKey(Qt::Key_A);
    EXPECT_EQ(first->keyPresses, 1);
    page->hide();
    EXPECT_EQ(page->closingCalls, 1);
    runDeferredDeletes();
    EXPECT_TRUE(page.isNull());
}

// A page destroyed while blocking gives back the menu bar, the note-ons, the
// other pages' actions and its event filters.
TEST_F(SyncPageTemplate, DestroyedWhileBlockingGivesEverythingBack) {
    Page* page = makePage(core);
    page->show();
    ASSERT_FALSE(enabledAction->isEnabled());
    core->calls.clear();
    // Deleted while visible, with neither hide() nor close() called first, so the restoring has to
    // happen during destruction. The key typed afterwards shows that no event filter is left on
    // the other page.
    delete page;
    EXPECT_EQ(core->calls, (std::vector<std::string>{"lockMenuBar 0", "stopNotes 0"}));
    EXPECT_TRUE(enabledAction->isEnabled());
    EXPECT_TRUE(secondAction->isEnabled());
    first->typeKey(Qt::Key_A);
    EXPECT_EQ(first->keyPresses, 1);
}

} // namespace
