// The built module as the shell meets it: found by its file name, vorn_factory
// its only export of ours, its command in the shell's Help menu, and the page
// opened through the shell.
#include "AboutTestSupport.h"

#include "addons/maineditor/shell/tests/AddOnModuleTestSupport.h"
#include "host/shell/tests/UIServerTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>

#include <dlfcn.h>

namespace {

TEST(AboutModule, FactoryIsFoundByNameAndIsTheOnlyExportOfOurs) {
    {
        module_test::LoadedModule module(TOLLAN_ABOUT_ADDON);
        ASSERT_NE(module.handle, nullptr) << dlerror();
        ASSERT_NO_FATAL_FAILURE(module_test::expectFactoryMakesAddOn(module.handle, 1));
        EXPECT_EQ(dlsym(module.handle, "_ZN10aboutAddOn14performCommandEiPi"), nullptr);
    }
    module_test::expectFactoryIsTheOnlyExportOfOurs(TOLLAN_ABOUT_ADDON, "about");
}

class ShellLoadsAbout : public uiserver_test::ServerFixtureBase {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(module_test::loadFromOwnFolder(list, folder, TOLLAN_ABOUT_ADDON));
        makeServer();
        NS_AddOns_tollan::buildAddOnMenus(&list, &memory, server.get());
    }

    QMenu* menuTitled(const QString& title) const { return module_test::menuTitled(menuBar, title); }

    QTemporaryDir folder;
};

TEST_F(ShellLoadsAbout, HelpMenuHoldsAboutUnderTheAddOnsClassId) {
    QMenu* help = menuTitled(QStringLiteral("&Help"));
    ASSERT_NE(help, nullptr);
    ASSERT_EQ(help->actions().size(), 1);
    EXPECT_EQ(help->actions().at(0)->text(), QStringLiteral("&About"));
    EXPECT_TRUE(help->actions().at(0)->shortcut().isEmpty());
    EXPECT_EQ(list.at(0)->classId,
              QUuid::fromString(QStringLiteral("{B7E68A91-1308-F840-A182-1B9DA8F14BD8}")));
}

TEST_F(ShellLoadsAbout, MenuCommandOpensAFixedBlockingPageInsideTheMainWidget) {
    auto* other = new about_test::OtherPage(main);
    auto* action = new QAction(QStringLiteral("other"), other);
    other->addAction(action);
    QMenu* help = menuTitled(QStringLiteral("&Help"));
    ASSERT_NE(help, nullptr);
    help->actions().at(0)->trigger();
    QPointer<QWidget> page = main->findChild<QWidget*>(QStringLiteral("about"), Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->minimumSize(), QSize(1014, 655));
    EXPECT_EQ(page->maximumSize(), QSize(1014, 655));
    EXPECT_EQ(memory.lockDepth, 0); // the shell's lock around the command was given back

    // The shell's main widget holds the other page: it is blocked while the About page is shown.
    EXPECT_FALSE(action->isEnabled());
    other->typeKey(Qt::Key_A);
    EXPECT_EQ(other->keyPresses, 0);
    EXPECT_EQ(server->closeEditor(page), S_OK);
    EXPECT_TRUE(action->isEnabled());
    other->typeKey(Qt::Key_A);
    EXPECT_EQ(other->keyPresses, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
}

} // namespace
