// The About page: its form, its page operations, and how it blocks the
// shell's other pages while it is shown.
#include "addons/maineditor/shell/tests/CaptionStateCheck.h"
#include "AboutTestSupport.h"

#include "addons/about/AboutPage.h"
#include "console/VornIMemAPI.h"
#include "framework/utilities/tests/ContrastRatio.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFontInfo>
#include <QImage>
#include <QKeySequence>
#include <QPointer>

#include <memory>

namespace {

// The core is reference counted as well, so the handle releases it and does not delete it.
struct CoreReleaser {
    void operator()(VornIMemAPI_tollan* core) const { core->Release(); }
};
using CoreHandle = std::unique_ptr<VornIMemAPI_tollan, CoreReleaser>;

CoreHandle makeCore() {
    return CoreHandle(new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false));
}

// Closing a page with WA_DeleteOnClose only posts its deletion. No event loop runs in these tests,
// so the posted deletions are carried out here; the null receiver means those of all objects.
void runDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The page gives its Escape action no object name, so it is found by its shortcut. The answer is
// null if the page has none.
QAction* escapeActionOf(QWidget* page) {
    for (QAction* action : page->actions()) {
        if (action->shortcut() == QKeySequence(Qt::Key_Escape)) return action;
    }
    return nullptr;
}

TEST(AboutForm, LaysOutTheBackgroundButtonAndLines) {
    // The page lives on the stack, so it must not be closed here: WA_DeleteOnClose would post a
    // delete for an object that was not made with new.
    aboutIEditorExtensions page(nullptr, nullptr);
    EXPECT_EQ(page.objectName(), QStringLiteral("about"));
    EXPECT_EQ(page.size(), QSize(1014, 655));
    EXPECT_EQ(page.contextMenuPolicy(), Qt::NoContextMenu);

    ASSERT_NE(page.aboutBackground, nullptr);
    EXPECT_EQ(page.aboutBackground->parentWidget(), &page);
    EXPECT_EQ(page.aboutBackground->geometry(), QRect(0, 0, 1014, 655));
    EXPECT_EQ(page.aboutBackground->backgroundPixmap().size(), QSize(1014, 655));

    ASSERT_NE(page.closeButton, nullptr);
    EXPECT_EQ(page.closeButton->parentWidget(), page.aboutBackground);
    EXPECT_EQ(page.closeButton->geometry(), QRect(77, 60, 21, 21));
    EXPECT_FALSE(page.closeButton->isCheckable());
    EXPECT_EQ(page.closeButton->nSubImages(), 2);
    // The button's two pictures stand one above the other: 2 times 21 rows make 42, at the
    // button's width of 21.
    EXPECT_EQ(page.closeButton->combinedImage().size(), QSize(21, 42));

    struct Line {
        CExpress* label;
        const char* name;
        QRect geometry;
        Qt::Alignment alignment;
    };
    const Line lines[] = {
        {page.labelVersion, "labelVersion", QRect(150, 339, 714, 13), Qt::AlignLeft | Qt::AlignVCenter},
        {page.labelCopyright, "labelCopyright", QRect(150, 353, 714, 13), Qt::AlignLeft | Qt::AlignVCenter},
        {page.labelPlugInInfo, "labelPlugInInfo", QRect(150, 541, 570, 13),
         Qt::AlignRight | Qt::AlignVCenter},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.name);
        ASSERT_NE(line.label, nullptr);
        EXPECT_EQ(line.label->objectName(), QLatin1String(line.name));
        EXPECT_EQ(line.label->parentWidget(), page.aboutBackground);
        EXPECT_EQ(line.label->geometry(), line.geometry);
        EXPECT_EQ(line.label->alignment(), line.alignment);
        EXPECT_FALSE(line.label->text().isEmpty());
    }
    EXPECT_EQ(page.labelVersion->text(), QStringLiteral("NEBLA-TOLLAN Editor Ver.1.3.0"));
    // Captioned as its table says and readable; painted last, after the checks of the pictures as set up.
    EXPECT_EQ(caption_state::report(page, "about"), "");
    // This check paints the page, so it has to stay behind the checks of the pictures above.
    EXPECT_EQ(caption_state::reportUnreadable(page, "about"), "");
}

// The version, copyright and add-on lines read at 4.5:1 on the page as drawn,
// in letters 7 pixels high.
TEST(AboutForm, LinesReadOnTheBackground) {
    aboutIEditorExtensions page(nullptr, nullptr);
    // grab() draws the page without showing it, so no blocking starts and no services are needed.
    const QImage drawn = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (CExpress* line : {page.labelVersion, page.labelCopyright, page.labelPlugInInfo}) {
        SCOPED_TRACE(qPrintable(line->objectName()));
        // The ground at the end of the line the text does not reach.
        const QRect box = line->geometry().intersected(drawn.rect());
        const QPoint ground = line->alignment() & Qt::AlignRight ? QPoint(0, 0) : QPoint(box.width() - 1, 0);
        const tollan_test::DrawnText text = tollan_test::lightTextOn(drawn.copy(box), ground);
        EXPECT_GE(text.contrast, 4.5);
        EXPECT_GE(text.ink.height(), 7);
    }
}

// The form names other fonts, in points: the background is set up with "NEBLA QE font 7 Reg" at 5
// points and must end as "NEBLA QE font 10" at 10 pixels. A form font that kept its point size
// would answer -1 for pixelSize().
TEST(AboutForm, FormFontsBecomePixelFonts) {
    aboutIEditorExtensions page(nullptr, nullptr);
    EXPECT_EQ(page.font().family(), QStringLiteral("NEBLA QE font 8"));
    EXPECT_EQ(page.font().pixelSize(), 8);
    EXPECT_EQ(page.aboutBackground->font().family(), QStringLiteral("NEBLA QE font 10"));
    EXPECT_EQ(page.aboutBackground->font().pixelSize(), 10);
}

TEST(AboutPage, PageOperationsAnswerAsAFixedInformationPage) {
    aboutIEditorExtensions page(nullptr, nullptr);
    QVariant data(5);
    EXPECT_EQ(page.savePrivateData(data), S_OK);
    // The page has nothing to save, so the caller's value must come back as it was.
    EXPECT_EQ(data, QVariant(5));
    EXPECT_EQ(page.loadPrivateData(QVariant(7)), S_OK);
    EXPECT_EQ(page.extensionCall(0), E_NOTIMPL);
    // Any non-null pointer will do here: it is never followed, and only shows that pageStatus
    // clears the output even though it fails.
    auto* sentinel = reinterpret_cast<IGenericEditorPluginInterface*>(&page);
    IGenericEditorPluginInterface* owner = sentinel;
    EXPECT_EQ(page.pageStatus(&owner), E_FAIL);
    EXPECT_EQ(owner, nullptr);
}

TEST(AboutPage, AttachFixesTheSizeAndKeepsOnlyTheEditorCore) {
    aboutIEditorExtensions page(nullptr, nullptr);
    maineditor_test::FakeMemory other;
    // The attach succeeds although this memory is not the editor core; the page only declines to
    // keep it, and its size is fixed all the same.
    EXPECT_EQ(page.attachMemAPI(&other), S_OK);
    EXPECT_EQ(page.memoryAPI(), nullptr);
    EXPECT_EQ(page.minimumSize(), QSize(1014, 655));
    EXPECT_EQ(page.maximumSize(), QSize(1014, 655));

    CoreHandle core = makeCore();
    // Attaching again replaces the stored pointer, and fixing the size a second time changes
    // nothing.
    EXPECT_EQ(page.attachMemAPI(core.get()), S_OK);
    EXPECT_EQ(page.memoryAPI(), core.get());
}

TEST(AboutPage, EscapeAndTheCloseButtonCloseAndDestroyThePage) {
    for (bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape ? "Escape" : "close button");
        // Made with new because closing destroys it; the QPointer turns null when that happens.
        QPointer<aboutIEditorExtensions> page = new aboutIEditorExtensions(nullptr, nullptr);
        page->show();
        if (byEscape) {
            QAction* escape = escapeActionOf(page);
            ASSERT_NE(escape, nullptr);
            // The action is triggered directly, so the test does not depend on the window being
            // active to receive a key.
            escape->trigger();
        } else {
            page->closeButton->click();
        }
        // The page is hidden at once but still exists until the posted deletion runs, so it may be
        // read here.
        EXPECT_FALSE(page->isVisible());
        runDeferredDeletes();
        EXPECT_TRUE(page.isNull());
    }
}

class AboutBlocking : public about_test::HostFixture {
protected:
    // Made as the add-on makes it and placed as the shell places it.
    aboutIEditorExtensions* makePage(IMemAPI* memory) {
        auto* page = new aboutIEditorExtensions(window.get(), &services);
        page->attachMemAPI(memory);
        // setParent leaves a widget hidden, so the tests call show() after this and the blocking
        // starts with the page already inside the main widget.
        page->setParent(main);
        return page;
    }
};

// One full round: show takes keys, actions and the menu bar, and close gives back exactly those.
TEST_F(AboutBlocking, ShownPageTakesKeysActionsAndMenuBarAndHidingGivesThemBack) {
    CoreHandle core = makeCore();
    QPointer<aboutIEditorExtensions> page = makePage(core.get());
    page->show();
    EXPECT_TRUE(page->isBlocking());
    EXPECT_FALSE(enabledAction->isEnabled());
    EXPECT_FALSE(secondAction->isEnabled());
    // Two and not three: disabledAction was already off when the page was shown, so it is not
    // counted or remembered.
    EXPECT_EQ(page->disabledActionCount(), 2);
    EXPECT_TRUE(core->MAPI_isLockMenuBar());
    // Its own Escape stays usable.
    EXPECT_TRUE(escapeActionOf(page)->isEnabled());
    first->typeKey(Qt::Key_A);
    second->typeKey(Qt::Key_B);
    // None of the four counters can go below zero, so a sum of 0 means that neither page saw a
    // press or a release.
    EXPECT_EQ(first->keyPresses + first->keyReleases + second->keyPresses + second->keyReleases, 0);

    page->close();
    EXPECT_TRUE(enabledAction->isEnabled());
    EXPECT_TRUE(secondAction->isEnabled());
    EXPECT_FALSE(disabledAction->isEnabled()); // was never the page's to enable
    EXPECT_FALSE(core->MAPI_isLockMenuBar());
    // Typing again shows that the key filter went with the close, before the page itself is
    // destroyed.
    first->typeKey(Qt::Key_A);
    EXPECT_EQ(first->keyPresses, 1);
    EXPECT_EQ(first->keyReleases, 1);
    runDeferredDeletes();
    EXPECT_TRUE(page.isNull());
}

// Each page remembers only what it switched off itself, so the pages can be stacked and closed
// from the top without enabling anything too early.
TEST_F(AboutBlocking, TwoPagesEachBlockAndTheSecondDoesNotRememberWhatTheFirstTook) {
    CoreHandle core = makeCore();
    QPointer<aboutIEditorExtensions> firstAbout = makePage(core.get());
    firstAbout->show();
    ASSERT_FALSE(enabledAction->isEnabled());

    QPointer<aboutIEditorExtensions> secondAbout = makePage(core.get());
    secondAbout->show();
    // Only the first page's own Escape was still enabled.
    EXPECT_EQ(secondAbout->disabledActionCount(), 1);
    EXPECT_FALSE(escapeActionOf(firstAbout)->isEnabled());

    secondAbout->close();
    // The second page found these two actions already off and did not record them, so its closing
    // leaves them to the first page.
    EXPECT_FALSE(enabledAction->isEnabled());
    EXPECT_FALSE(secondAction->isEnabled());
    // This one the second page did take, so it comes back now and the first page can be closed by
    // Escape again.
    EXPECT_TRUE(escapeActionOf(firstAbout)->isEnabled());
    // The locks add up: two were taken and one was given back, so the bar stays locked until the
    // first page closes too.
    EXPECT_TRUE(core->MAPI_isLockMenuBar()); // the first page's lock still holds
    first->typeKey(Qt::Key_A);
    EXPECT_EQ(first->keyPresses, 0);

    firstAbout->close();
    EXPECT_TRUE(enabledAction->isEnabled());
    EXPECT_TRUE(secondAction->isEnabled());
    EXPECT_FALSE(core->MAPI_isLockMenuBar());
    first->typeKey(Qt::Key_A);
    EXPECT_EQ(first->keyPresses, 1);
    runDeferredDeletes();
    EXPECT_TRUE(firstAbout.isNull());
    EXPECT_TRUE(secondAbout.isNull());
}

TEST_F(AboutBlocking, ActionDestroyedWhileShownIsSkippedOnHide) {
    CoreHandle core = makeCore();
    QPointer<aboutIEditorExtensions> page = makePage(core.get());
    page->show();
    // The action dies while the page still has it on its list, so closing must notice that it is
    // gone and not enable a dead object.
    delete enabledAction.data();
    ASSERT_TRUE(enabledAction.isNull());
    page->close();
    EXPECT_TRUE(secondAction->isEnabled());
    // The list is emptied on hiding. The page can still be asked because its deletion is only
    // posted.
    EXPECT_EQ(page->disabledActionCount(), 0);
    runDeferredDeletes();
}

TEST_F(AboutBlocking, WithoutMainWidgetNothingIsBlockedAndHidingOnlyCloses) {
    CoreHandle core = makeCore();
    // The page asks for the main widget when it is shown, so the refusal has to be in place before
    // show().
    services.refuse = true;
    QPointer<aboutIEditorExtensions> page = makePage(core.get());
    page->show();
    EXPECT_TRUE(enabledAction->isEnabled());
    EXPECT_FALSE(core->MAPI_isLockMenuBar());
    first->typeKey(Qt::Key_A);
    EXPECT_EQ(first->keyPresses, 1);
    // Uses hide() and not close() on purpose: hideEvent itself must go on to close the page, even
    // though nothing was taken.
    page->hide();
    runDeferredDeletes();
    EXPECT_TRUE(page.isNull()); // hiding closes, and closing destroys
    EXPECT_TRUE(enabledAction->isEnabled());
}

TEST_F(AboutBlocking, WithoutTheEditorCoreOnlyTheMenuBarLockIsSkipped) {
    maineditor_test::FakeMemory other;
    // The fake memory is not the editor core, so the page keeps a null memory pointer. Actions and
    // keys are still blocked, because they depend on the main widget and not on the memory.
    QPointer<aboutIEditorExtensions> page = makePage(&other);
    page->show();
    EXPECT_FALSE(enabledAction->isEnabled());
    first->typeKey(Qt::Key_A);
    EXPECT_EQ(first->keyPresses, 0);
    page->close();
    EXPECT_TRUE(enabledAction->isEnabled());
    runDeferredDeletes();
}

TEST_F(AboutBlocking, ShowAndHideAreIdempotent) {
    CoreHandle core = makeCore();
    // With this lock in place a page that released once too often would unlock the bar, which the
    // check after the two closes would catch.
    core->MAPI_lockMenuBar(true); // someone else's lock
    QPointer<aboutIEditorExtensions> page = makePage(core.get());
    page->show();
    page->show();
    // A second round of taking would change this count or leave the actions off after the page has
    // closed.
    EXPECT_EQ(page->disabledActionCount(), 2);
    page->close();
    page->close();
    // The other lock is still there: the page released exactly its own.
    EXPECT_TRUE(core->MAPI_isLockMenuBar());
    // Giving back the one outside lock must free the bar; if the page had locked twice and
    // released once, it would still be locked.
    core->MAPI_lockMenuBar(false);
    EXPECT_FALSE(core->MAPI_isLockMenuBar());
    runDeferredDeletes();
}

TEST_F(AboutBlocking, DestroyedWhileShownGivesBackActionsAndLock) {
    CoreHandle core = makeCore();
    // A plain pointer, because the test deletes the page itself and no posted deletion is
    // involved.
    aboutIEditorExtensions* page = makePage(core.get());
    page->show();
    ASSERT_FALSE(enabledAction->isEnabled());
    // The page's hideEvent does not run here: its part of the object is gone before QWidget's
    // destructor hides the window. The blocker, a member of the page, is destroyed on the way and
    // gives everything back.
    delete page;
    EXPECT_TRUE(enabledAction->isEnabled());
    EXPECT_TRUE(secondAction->isEnabled());
    EXPECT_FALSE(core->MAPI_isLockMenuBar());
    first->typeKey(Qt::Key_A);
    EXPECT_EQ(first->keyPresses, 1);
}

} // namespace
