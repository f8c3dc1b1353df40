// The library pop-up base in the real main editor on the real editor core: the
// multi library opened as the multi mixer asks slides in with the base's form,
// Escape and a mode change send it out again, and a program library's refresh
// button follows the editor's online state.
#include "addons/maineditor/shell/tests/MainEditorTestSupport.h"
#include "addons/maineditor/shell/tests/WindowTestAccess.h"
#include "addons/maineditor/tree/LibraryPopups.h"
#include "framework/appserver/AppServer.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>

#include <memory>

namespace {

using Access = MainEditorWindowTestAccess;
using Window = MainEditorIEditorExtensions_tollan;

// Block 216 holds the editor's state: the mode (0 voice, 1 multi) and the online flag.
constexpr short kEditorStateBlock = 216;
constexpr short kEditorStateMode = 1;
constexpr short kEditorStateOnline = 3;

// A program library that keeps the base's online behaviour (the wave and
// arpeggio libraries have no refresh button).
class OnlineLibrary : public LibraryProgram {
public:
    OnlineLibrary(QWidget* parent, MainEditorIEditorExtensions_tollan* owner) : LibraryProgram(parent, owner)
    {
        categoryList = makeList(QStringLiteral("Name"), 200, false, -1);
        bankList = makeList(QStringLiteral("Name"), 200, false, -1);
    }
    void programChange(int) override {}
    void refreshList() override {}

protected:
    void buildCategoryList() override {}
    void buildBankList() override {}
};

void settleEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// One core and one window for the suite; each test starts in multi mode,
// offline, with no pop-up open, and a clock of its own for the slides.
class LibraryPopupEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_server = CAppServertollan::Instance();
        s_editor = new maineditor_test::EditorCore;
        s_window = new Window(false, nullptr, nullptr, nullptr, "ignored", Qt::WindowFlags(0x00100000));
        s_window->attachMemAPI(s_editor->core);
        // Shown (offscreen), so the pop-ups get their show events.
        s_window->show();
        settleEvents();
    }
    static void TearDownTestSuite()
    {
        delete s_window;
        s_window = nullptr;
        delete s_editor;
        s_editor = nullptr;
        if (s_server)
            s_server->release();
        s_server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_EQ(s_editor->write(kEditorStateBlock, kEditorStateMode, 0, 1), S_OK);
        ASSERT_EQ(s_editor->write(kEditorStateBlock, kEditorStateOnline, 0, 0), S_OK);
        settleEvents();
        Access::layoutSlideNow(*s_window) = [this] { return now; };
    }
    void TearDown() override
    {
        if (QWidget* open = Access::libraryCurrentPopup(*s_window))
            qobject_cast<LibrarySuperClass_tollan*>(open)->cancel();
        finishSlide();
        Access::layoutSlideNow(*s_window) = nullptr;
        ASSERT_EQ(s_editor->write(kEditorStateBlock, kEditorStateOnline, 0, 0), S_OK);
        settleEvents();
    }

    void finishSlide()
    {
        now += 2000;
        if (Access::layoutSlideTimerId(*s_window) != 0)
            Access::layoutSlideStep(*s_window);
    }

    LibrarySuperClass_tollan* openMultiLibrary()
    {
        // The slot the multi mixers' request reaches.
        s_window->multiLibrary();
        settleEvents();
        auto* popup = qobject_cast<LibrarySuperClass_tollan*>(Access::libraryMultiPopup(*s_window));
        finishSlide();
        return popup;
    }

    static inline CAppServertollan* s_server = nullptr;
    static inline maineditor_test::EditorCore* s_editor = nullptr;
    static inline Window* s_window = nullptr;
    qint64 now = 10000;
};

TEST_F(LibraryPopupEndToEnd, TheMultiLibrarySlidesInWithTheFormAndEscapeCancelsIt)
{
    LibrarySuperClass_tollan* popup = openMultiLibrary();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Access::libraryCurrentPopup(*s_window).data(), popup);
    EXPECT_EQ(popup->memAPI(), s_editor->core);
    EXPECT_EQ(popup->size(), QSize(515, 540));
    EXPECT_EQ(popup->pos(), QPoint(499, 3));
    EXPECT_FALSE(popup->isHidden());
    EXPECT_TRUE(popup->coverWidget()->isHidden());
    EXPECT_EQ(popup->closeOK->geometry(), QRect(347, 502, 41, 17));

    // Escape is the window's shortcut.
    QAction* escape = nullptr;
    for (QAction* action : s_window->actions())
        if (action->shortcut() == QKeySequence(Qt::Key_Escape))
            escape = action;
    ASSERT_NE(escape, nullptr);
    escape->trigger();
    EXPECT_TRUE(popup->isClosed());
    EXPECT_FALSE(popup->closedAccepted());
    // Sliding out under its cover; the window closes it when the slide ends.
    EXPECT_FALSE(popup->isHidden());
    EXPECT_TRUE(popup->coverWidget()->isVisible());
    EXPECT_NE(Access::layoutSlideTimerId(*s_window), 0);
    finishSlide();
    EXPECT_TRUE(popup->isHidden());
    EXPECT_TRUE(Access::libraryCurrentPopup(*s_window).isNull());
    EXPECT_FALSE(Access::libraryShown(*s_window));

    // Opened again, it comes without its cover.
    ASSERT_EQ(openMultiLibrary(), popup);
    EXPECT_FALSE(popup->isHidden());
    EXPECT_TRUE(popup->coverWidget()->isHidden());
    EXPECT_FALSE(popup->isClosed());
}

TEST_F(LibraryPopupEndToEnd, AModeChangeClosesTheOpenLibraryFromOutside)
{
    LibrarySuperClass_tollan* popup = openMultiLibrary();
    ASSERT_NE(popup, nullptr);
    ASSERT_FALSE(popup->isHidden());
    ASSERT_EQ(s_editor->write(kEditorStateBlock, kEditorStateMode, 0, 0), S_OK);
    settleEvents();
    EXPECT_TRUE(popup->isClosed());
    EXPECT_FALSE(popup->closedAccepted()) << "the multi library closes as on Cancel";
    finishSlide();
    EXPECT_TRUE(popup->isHidden());
    EXPECT_TRUE(Access::libraryCurrentPopup(*s_window).isNull());
}

TEST_F(LibraryPopupEndToEnd, AProgramLibrarysRefreshButtonFollowsTheOnlineState)
{
    LibraryVoice_tollan voice(s_window, s_window);
    voice.setMemAPI(s_editor->core);
    int mode = 0;
    voice.viewMode(mode);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(voice.libraryList(), voice.categoryListView());
    EXPECT_TRUE(voice.buttonRefresh->isHidden());
    for (int state : {2, 1, 2, 0}) {
        SCOPED_TRACE(state);
        ASSERT_EQ(s_editor->write(kEditorStateBlock, kEditorStateOnline, 0, state), S_OK);
        settleEvents();
        EXPECT_EQ(voice.isOnline(), state == 2);
        EXPECT_EQ(voice.buttonRefresh->isHidden(), state != 2);
    }
    // Made while online, a library shows the button at once.
    ASSERT_EQ(s_editor->write(kEditorStateBlock, kEditorStateOnline, 0, 2), S_OK);
    OnlineLibrary program(s_window, s_window);
    program.setMemAPI(s_editor->core);
    EXPECT_FALSE(program.buttonRefresh->isHidden());
    // A second memory binds the state once only.
    program.setMemAPI(s_editor->core);
    EXPECT_EQ(program.findChildren<CSimpleNotifier_tollan*>().size(), 1);
}

} // namespace
