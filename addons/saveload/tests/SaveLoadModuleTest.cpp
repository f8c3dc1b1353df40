// The built module as the shell meets it: found by its file name, vorn_factory
// its only export of ours, and its commands in the shell's File menu, which
// the shell runs without taking the memory API's lock itself.
#include "SaveLoadTestSupport.h"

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
        nm, {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(TOLLAN_SAVELOAD_ADDON)});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    QStringList symbols;
    for (const QString& line :
         QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!line.isEmpty()) symbols << line.section(QLatin1Char(' '), -1);
    }
    return symbols;
}

TEST(SaveLoadModule, FactoryIsFoundByNameAndIsTheOnlyExportOfOurs) {
    void* handle = dlopen(TOLLAN_SAVELOAD_ADDON, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto factory = reinterpret_cast<VornFactoryFunction>(dlsym(handle, kVornFactorySymbol));
    ASSERT_NE(factory, nullptr);
    IGenericEditorPluginInterface* addOn = factory();
    ASSERT_NE(addOn, nullptr);
    EXPECT_EQ(addOn->commandCount(nullptr), 4);
    EXPECT_EQ(addOn->Release(), 0u);
    EXPECT_EQ(dlsym(handle, "_ZN13SaveLoadAddOn7ReleaseEv"), nullptr);
    dlclose(handle);

    const QStringList exported = exportedSymbols();
    if (exported.isEmpty()) GTEST_SKIP() << "nm is not installed";
    QStringList ours;
    for (const QString& symbol : exported) {
        if (symbol.contains(QLatin1String("tollan"), Qt::CaseInsensitive) ||
            symbol.contains(QLatin1String("saveload"), Qt::CaseInsensitive) ||
            symbol.contains(QLatin1String("vorn"), Qt::CaseInsensitive))
            ours << symbol;
    }
    EXPECT_EQ(ours, QStringList{QStringLiteral("vorn_factory")});
}

// Counts every lock call, so a test sees whether the shell took one.
class CountingMemory : public uiserver_test::ServerMemory {
public:
    HRESULT MAPI_lock(bool lock) const override {
        ++lockCalls;
        return ServerMemory::MAPI_lock(lock);
    }
    mutable int lockCalls = 0;
};

class ShellLoadsSaveLoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(TOLLAN_SAVELOAD_ADDON),
                                folder.path() + QStringLiteral("/libtollan_saveload_addon.so")));
        ASSERT_EQ(NS_AddOns_tollan::loadAddOns(list, folder.path(), 1), 1);
        memory.setCompanion(&documents);
        owner.memory = &memory;
        owner.list = &list;
        window = std::make_unique<QWidget>();
        window->resize(1014, 720);
        menuBar = new QMenuBar(window.get());
        main = new QWidget(window.get());
        window->show();
        server = std::make_unique<CUserInterfaceServer_tollan>(&owner);
        server->setMainWidget(menuBar, main);
        NS_AddOns_tollan::buildAddOnMenus(&list, &memory, server.get());
    }
    void TearDown() override {
        server.reset();
        window.reset();
        list.clear();
    }

    QMenu* fileMenu() const {
        for (QAction* action : menuBar->actions()) {
            if (action->text() == QStringLiteral("&File")) return action->menu();
        }
        return nullptr;
    }

    QTemporaryDir folder;
    saveload_test::Journal journal;
    // The memory deletes a companion that outlives it: the companion goes first.
    CountingMemory memory;
    saveload_test::DocumentCompanion documents{&journal};
    uiserver_test::FakeOwner owner;
    TAddOnList list;
    std::unique_ptr<QWidget> window;
    QMenuBar* menuBar = nullptr;
    QWidget* main = nullptr;
    std::unique_ptr<CUserInterfaceServer_tollan> server;
};

TEST_F(ShellLoadsSaveLoad, FileMenuHoldsTheFourCommandsInOrder) {
    QMenu* file = fileMenu();
    ASSERT_NE(file, nullptr);
    QStringList texts;
    for (QAction* action : file->actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList{"&New", "&Open...", "&Save", "Save &As..."}));
    EXPECT_EQ(file->actions().at(0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(file->actions().at(1)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(file->actions().at(2)->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_TRUE(file->actions().at(3)->shortcut().isEmpty());
    EXPECT_EQ(list.at(0)->classId,
              QUuid::fromString(QStringLiteral("{8B1E2D9D-F8FB-344B-8E98-DB7F619DFAEF}")));
}

TEST_F(ShellLoadsSaveLoad, ShellTakesNoLockAroundTheCommands) {
    QMenu* file = fileMenu();
    ASSERT_NE(file, nullptr);
    const int before = memory.lockCalls;
    for (QAction* action : file->actions())
        action->trigger();
    // This memory is not the editor core's: each command's helper goes without acting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(memory.lockCalls, before);
    EXPECT_EQ(memory.lockDepth, 0);
    EXPECT_TRUE(journal.empty());
    for (QObject* page : server->editors())
        EXPECT_EQ(page, nullptr);
}

} // namespace
