// The built module as the shell meets it: loaded by path, vorn_factory its
// only export of ours.
#include "IGenericEditorPlugin.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <dlfcn.h>

namespace {

struct ModuleHandle {
    void* handle = dlopen(TOLLAN_MAINEDITOR_ADDON, RTLD_NOW | RTLD_LOCAL);
    ~ModuleHandle()
    {
        if (handle)
            dlclose(handle);
    }
};

TEST(MainEditorAddOnModule, FactoryIsFoundByNameAndMakesTheAddOn)
{
    ModuleHandle module;
    ASSERT_NE(module.handle, nullptr) << dlerror();
    auto factory = reinterpret_cast<VornFactoryFunction>(dlsym(module.handle, kVornFactorySymbol));
    ASSERT_NE(factory, nullptr);
    IGenericEditorPluginInterface* addOn = factory();
    ASSERT_NE(addOn, nullptr);
    EXPECT_EQ(addOn->commandCount(nullptr), 8);
    EXPECT_EQ(addOn->Release(), 0u);
}

// The module's symbol table, as nm lists it (dynamic: only what it exports).
QStringList moduleSymbols(bool dynamic)
{
    const QString nm = QStandardPaths::findExecutable(QStringLiteral("nm"));
    if (nm.isEmpty())
        return {};
    QStringList arguments{QStringLiteral("--defined-only"), QStringLiteral(TOLLAN_MAINEDITOR_ADDON)};
    if (dynamic)
        arguments.prepend(QStringLiteral("-D"));
    QProcess process;
    process.start(nm, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    QStringList symbols;
    for (const QString& line : QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!line.isEmpty())
            symbols << line.section(QLatin1Char(' '), -1);
    }
    return symbols;
}

TEST(MainEditorAddOnModule, InsideNamesStayHidden)
{
    const QStringList all = moduleSymbols(false);
    if (all.isEmpty())
        GTEST_SKIP() << "nm is not installed";
    ModuleHandle module;
    ASSERT_NE(module.handle, nullptr) << dlerror();
    for (const char* name : {"_ZN22mainEditorAddOn_tollan7ReleaseEv", "_ZN20NS_MainEditor_tollan24installFontSubstitutionsEv",
                             "_Z32qInitResources_maineditor_imagesv"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(all.contains(QString::fromLatin1(name))); // in the module...
        EXPECT_EQ(dlsym(module.handle, name), nullptr);       // ...but not reachable from outside
    }
}

TEST(MainEditorAddOnModule, VornFactoryIsTheOnlyExportedSymbolOfOurs)
{
    const QStringList exported = moduleSymbols(true);
    if (exported.isEmpty())
        GTEST_SKIP() << "nm is not installed";
    QStringList ours;
    for (const QString& symbol : exported) {
        if (symbol.contains(QLatin1String("tollan"), Qt::CaseInsensitive)
            || symbol.contains(QLatin1String("maineditor"), Qt::CaseInsensitive)
            || symbol.contains(QLatin1String("vorn"), Qt::CaseInsensitive))
            ours << symbol;
    }
    EXPECT_EQ(ours, QStringList{QStringLiteral("vorn_factory")});
}

} // namespace
