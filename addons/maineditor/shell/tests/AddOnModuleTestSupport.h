#pragma once
// A built add-on module as the shell meets it: opened by path, its factory
// called, its symbol tables read with nm, and a copy of it loaded by the
// shell's own loader from a folder of its own.
#include "host/shell/AddOnList.h"

#include "IGenericEditorPlugin.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <dlfcn.h>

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

// The module's defined symbols as nm lists them (dynamic: only what it
// exports); empty when nm is not installed or fails.
inline QStringList moduleSymbols(const char* path, bool dynamic) {
    const QString nm = QStandardPaths::findExecutable(QStringLiteral("nm"));
    if (nm.isEmpty()) return {};
    QStringList arguments{QStringLiteral("--defined-only"), QString::fromLocal8Bit(path)};
    if (dynamic) arguments.prepend(QStringLiteral("-D"));
    QProcess process;
    process.start(nm, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    QStringList symbols;
    for (const QString& line :
         QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!line.isEmpty()) symbols << line.section(QLatin1Char(' '), -1);
    }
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

// Of the module's exports, only vorn_factory carries a name that could be ours
// (skipped where nm is not installed).
inline void expectFactoryIsTheOnlyExportOfOurs(const char* path, const char* addOnWord) {
    const QStringList exported = moduleSymbols(path, true);
    if (exported.isEmpty()) GTEST_SKIP() << "nm is not installed";
    EXPECT_EQ(namesOfOurs(exported, addOnWord), QStringList{QStringLiteral("vorn_factory")});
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
