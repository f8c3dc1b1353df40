// The shell's own loader and menu builder over the built module: the main
// editor's commands land in the shell's menus in their place, and the shell
// opens the main window through the add-on.
#include "MainEditorTestSupport.h"

#include "host/shell/tests/UIServerTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

namespace {

// Runs each test on a freshly loaded add-on: the module is copied to a temporary folder, loaded
// from there, and its menus are built. A failed ASSERT in SetUp ends it early, and gtest then
// skips the test body.
class ShellLoadsMainEditor : public uiserver_test::ServerFixtureBase {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(TOLLAN_MAINEDITOR_ADDON),
                                folder.path() + QStringLiteral("/libtollan_mainEditor_addon.so")));
        memory.setCompanion(&core);
        // The folder holds just the one copied module, so exactly one add-on must load.
        ASSERT_EQ(NS_AddOns_tollan::loadAddOns(list, folder.path(), 1), 1);
        // Must come before the menus are built, which take the server's pointer.
        makeServer();
        NS_AddOns_tollan::buildAddOnMenus(&list, &memory, server.get());
    }

    static QStringList texts(const QList<QAction*>& actions)
    {
        QStringList out;
        // Separators become "|", so comparing the lists checks the grouping as well as the order.
        for (QAction* action : actions)
            out << (action->isSeparator() ? QStringLiteral("|") : action->text());
        return out;
    }
    // Matches the title exactly, including the "&" that marks the mnemonic, and gives null when no
    // entry has it.
    QMenu* menuTitled(const QString& title) const
    {
        for (QAction* action : menuBar->actions()) {
            if (action->text() == title)
                return action->menu();
        }
        return nullptr;
    }

    // Deletes the folder with the copied module when the fixture is destroyed.
    QTemporaryDir folder;
    maineditor_test::CoreCompanion core;
};

TEST_F(ShellLoadsMainEditor, EditAndHelpMenusHoldTheCommandsInOrder)
{
    EXPECT_TRUE(list.attached);
    QMenu* edit = menuTitled(QStringLiteral("&Edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(texts(edit->actions()), (QStringList{"&Undo", "&Redo", "|", "&Copy", "&Paste", "|", "&Mixing Compare",
                                                   "&Voice Compare"}));
    EXPECT_EQ(edit->actions().at(0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QMenu* help = menuTitled(QStringLiteral("&Help"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(texts(help->actions()), QStringList{"&Manual"});
    EXPECT_EQ(help->actions().at(0)->shortcut(), QKeySequence(QStringLiteral("F1")));
    EXPECT_EQ(list.at(0)->classId, QUuid::fromString(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}")));
}

TEST_F(ShellLoadsMainEditor, ShellOpensTheMainWindowThroughTheAddOn)
{
    QWidget* page = nullptr;
    ASSERT_EQ(server->openEditor(list.at(0)->classId, 1, &page, nullptr, true), S_OK);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->size(), QSize(1014, 655));
    IEditorExtensions_tollan* extensions = list.at(0)->addOn->editorExtensionsOf(page, nullptr);
    ASSERT_NE(extensions, nullptr);
    // pageStatus fills this in; it must be the same add-on object that the list holds.
    IGenericEditorPluginInterface* owner = nullptr;
    EXPECT_EQ(extensions->pageStatus(&owner), S_OK);
    EXPECT_EQ(owner, list.at(0)->addOn);
    EXPECT_EQ(openWindows(), 1);
    EXPECT_EQ(server->closeEditor(nullptr), S_OK);
    // No event loop runs here, so pending deleteLater requests are delivered by hand; the lock
    // depth is then read after those destructors have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(memory.lockDepth, 0);
}

} // namespace
