// The built module as the shell meets it: found by its file name, vorn_factory
// its only export of ours, its command in the shell's Help menu, and the page
// opened through the shell.
#include "AboutTestSupport.h"

#include "host/shell/tests/UIServerTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <dlfcn.h>

namespace {

QStringList exportedSymbols() {
    const QString nm = QStandardPaths::findExecutable(QStringLiteral("nm"));
    if (nm.isEmpty()) return {};
    QProcess process;
    process.start(
        nm, {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(TOLLAN_ABOUT_ADDON)});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    QStringList symbols;
    for (const QString& line :
         QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!line.isEmpty()) symbols << line.section(QLatin1Char(' '), -1);
    }
    return symbols;
}

TEST(AboutModule, FactoryIsFoundByNameAndIsTheOnlyExportOfOurs) {
    void* handle = dlopen(TOLLAN_ABOUT_ADDON, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto factory = reinterpret_cast<VornFactoryFunction>(dlsym(handle, kVornFactorySymbol));
    ASSERT_NE(factory, nullptr);
    IGenericEditorPluginInterface* addOn = factory();
    ASSERT_NE(addOn, nullptr);
    EXPECT_EQ(addOn->commandCount(nullptr), 1);
    EXPECT_EQ(addOn->Release(), 0u);
    EXPECT_EQ(dlsym(handle, "_ZN10aboutAddOn7ReleaseEv"), nullptr);
    dlclose(handle);

    const QStringList exported = exportedSymbols();
    if (exported.isEmpty()) GTEST_SKIP() << "nm is not installed";
    QStringList ours;
    for (const QString& symbol : exported) {
        if (symbol.contains(QLatin1String("tollan"), Qt::CaseInsensitive) ||
            symbol.contains(QLatin1String("about"), Qt::CaseInsensitive) ||
            symbol.contains(QLatin1String("vorn"), Qt::CaseInsensitive))
            ours << symbol;
    }
    EXPECT_EQ(ours, QStringList{QStringLiteral("vorn_factory")});
}

class ShellLoadsAbout : public uiserver_test::ServerFixtureBase {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(TOLLAN_ABOUT_ADDON),
                                folder.path() + QStringLiteral("/libtollan_about_addon.so")));
        ASSERT_EQ(NS_AddOns_tollan::loadAddOns(list, folder.path(), 1), 1);
        makeServer();
        NS_AddOns_tollan::buildAddOnMenus(&list, &memory, server.get());
    }

    QMenu* menuTitled(const QString& title) const {
        for (QAction* action : menuBar->actions()) {
            if (action->text() == title) return action->menu();
        }
        return nullptr;
    }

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
