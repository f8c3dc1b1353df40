#pragma once
// A built add-on module as the shell meets it: opened by path, its factory
// called, its symbol tables read, and a copy of it loaded by the shell's own
// loader from a folder of its own.
#include "host/shell/AddOnList.h"

#include "IGenericEditorPlugin.h"
#include "framework/utilities/testing/ElfSymbols.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <string>

namespace module_test {

// The module opened as the shell opens it, closed again at the end.
struct LoadedModule {
    explicit LoadedModule(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedModule() {
        if (handle) dlclose(handle);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    void* handle;
};

// vorn_factory, found by its name, makes an add-on with the given number of
// commands and one reference, the caller's.
inline void expectFactoryMakesAddOn(void* handle, int commands) {
    auto factory = reinterpret_cast<VornFactoryFunction>(dlsym(handle, kVornFactorySymbol));
    ASSERT_NE(factory, nullptr);
    IGenericEditorPluginInterface* addOn = factory();
    ASSERT_NE(addOn, nullptr);
    EXPECT_EQ(addOn->commandCount(nullptr), commands);
    EXPECT_EQ(addOn->Release(), 0u);
}

// The module's defined symbols (dynamic: only what it exports), read from its
// symbol tables; a failure of the test, and none, when they cannot be read.
inline QStringList moduleSymbols(const char* path, bool dynamic) {
    std::string error;
    QStringList symbols;
    for (const std::string& name : elf_symbols::definedSymbols(path, dynamic, error))
        symbols << QString::fromStdString(name);
    if (!error.empty()) ADD_FAILURE() << error;
    return symbols;
}

// The names that could only be ours: ours in general, the add-on's own word,
// or the factory's prefix (case ignored).
inline QStringList namesOfOurs(const QStringList& symbols, const char* addOnWord) {
    QStringList ours;
    for (const QString& symbol : symbols) {
        if (symbol.contains(QLatin1String("tollan"), Qt::CaseInsensitive) ||
            symbol.contains(QLatin1String(addOnWord), Qt::CaseInsensitive) ||
            symbol.contains(QLatin1String("vorn"), Qt::CaseInsensitive))
            ours << symbol;
    }
    return ours;
}

// Of the module's exports, only vorn_factory carries a name that could be ours.
inline void expectFactoryIsTheOnlyExportOfOurs(const char* path, const char* addOnWord) {
    EXPECT_EQ(namesOfOurs(moduleSymbols(path, true), addOnWord), QStringList{QStringLiteral("vorn_factory")});
}

// A copy of the built module, under its own file name, alone in `folder`, and
// the shell's loader run over that folder: the module is the list's only entry.
inline void loadFromOwnFolder(TAddOnList& list, const QTemporaryDir& folder, const char* modulePath) {
    ASSERT_TRUE(folder.isValid());
    const QString source = QString::fromLocal8Bit(modulePath);
    ASSERT_TRUE(QFile::copy(source, folder.path() + QLatin1Char('/') + QFileInfo(source).fileName()));
    ASSERT_EQ(NS_AddOns_tollan::loadAddOns(list, folder.path(), 1), 1);
}

// The menu bar's menu with that title, or null.
inline QMenu* menuTitled(const QMenuBar* menuBar, const QString& title) {
    for (QAction* action : menuBar->actions()) {
        if (action->text() == title) return action->menu();
    }
    return nullptr;
}

} // namespace module_test
