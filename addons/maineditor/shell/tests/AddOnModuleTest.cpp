// The built module as the shell meets it: loaded by path, vorn_factory its
// only export of ours.
#include "AddOnModuleTestSupport.h"

#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <dlfcn.h>

namespace {

TEST(MainEditorAddOnModule, FactoryIsFoundByNameAndMakesTheAddOn)
{
    module_test::LoadedModule module(TOLLAN_MAINEDITOR_ADDON);
    ASSERT_NE(module.handle, nullptr) << dlerror();
    module_test::expectFactoryMakesAddOn(module.handle, 8);
}

TEST(MainEditorAddOnModule, InsideNamesStayHidden)
{
    const QStringList all = module_test::moduleSymbols(TOLLAN_MAINEDITOR_ADDON, false);
    module_test::LoadedModule module(TOLLAN_MAINEDITOR_ADDON);
    ASSERT_NE(module.handle, nullptr) << dlerror();
    for (const char* name : {"_ZN22mainEditorAddOn_tollan14performCommandEiPi", "_ZN20NS_MainEditor_tollan24installFontSubstitutionsEv",
                             "_Z32qInitResources_maineditor_imagesv"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(all.contains(QString::fromLatin1(name))); // in the module...
        EXPECT_EQ(dlsym(module.handle, name), nullptr);       // ...but not reachable from outside
    }
}

TEST(MainEditorAddOnModule, VornFactoryIsTheOnlyExportedSymbolOfOurs)
{
    module_test::expectFactoryIsTheOnlyExportOfOurs(TOLLAN_MAINEDITOR_ADDON, "maineditor");
}

} // namespace
