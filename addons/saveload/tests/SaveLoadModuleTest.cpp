// The built module as the shell meets it: found by its file name, vorn_factory
// its only export of ours, and its commands in the shell's File menu, which
// the shell runs without taking the memory API's lock itself.
#include "SaveLoadTestSupport.h"

#include "addons/maineditor/shell/tests/AddOnModuleTestSupport.h"
#include "host/shell/tests/UIServerTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>

#include <dlfcn.h>

namespace {

TEST(SaveLoadModule, FactoryIsFoundByNameAndIsTheOnlyExportOfOurs) {
    {
        module_test::LoadedModule module(TOLLAN_SAVELOAD_ADDON);
        ASSERT_NE(module.handle, nullptr) << dlerror();
        ASSERT_NO_FATAL_FAILURE(module_test::expectFactoryMakesAddOn(module.handle, 4));
        EXPECT_EQ(dlsym(module.handle, "_ZN13SaveLoadAddOn14performCommandEiPi"), nullptr);
    }
    module_test::expectFactoryIsTheOnlyExportOfOurs(TOLLAN_SAVELOAD_ADDON, "saveload");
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
        ASSERT_NO_FATAL_FAILURE(module_test::loadFromOwnFolder(list, folder, TOLLAN_SAVELOAD_ADDON));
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

    QMenu* fileMenu() const { return module_test::menuTitled(menuBar, QStringLiteral("&File")); }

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
