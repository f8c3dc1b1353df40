// The add-on over the real editor core, as the shell attaches it.
#include "MainEditorTestSupport.h"

#include "addons/maineditor/shell/MainEditorAddOn.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornIMemAPI.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

// Drives one add-on from the factory through attachment to a real editor core, an undo command,
// opening a window and attaching its page, then tears everything down in reverse order.
extern "C" IGenericEditorPluginInterface* vorn_factory();

namespace {

TEST(MainEditorAddOnOnTheEditorCore, CoreCompanionLetsTheCommandsRun)
{
    auto* core = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
    ASSERT_NE(dynamic_cast<NS_Utilities_tollan::TDocuSaveLoad*>(core->MAPI_qself()), nullptr);
    maineditor_test::FakeServices services;
    IGenericEditorPluginInterface* addOn = vorn_factory();
    ASSERT_EQ(addOn->attachEditor(core, &services), S_OK);

    // Nothing to undo yet: the core's own answer comes back.
    int result = S_OK;
    // A command without a window returns null, so its outcome arrives only through result.
    EXPECT_EQ(addOn->performCommand(2, &result), nullptr);
    EXPECT_EQ(result, core->MAPI_performUndoRedo(true));

    // Preset to failure so that the S_OK checked below must have been written by the command.
    result = E_FAIL;
    std::unique_ptr<QWidget> window(addOn->performCommand(1, &result));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(result, S_OK);
    IEditorExtensions_tollan* page = addOn->editorExtensionsOf(window.get(), nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->attachMemAPI(core), S_OK);
    IGenericEditorPluginInterface* owner = nullptr;
    EXPECT_EQ(page->pageStatus(&owner), S_OK);
    EXPECT_EQ(owner, addOn);

    // The window goes before the add-on that made it; the zero count then shows that neither the
    // page nor the owner query left a reference behind.
    window.reset();
    EXPECT_EQ(addOn->Release(), 0u);
    core->Release();
}

} // namespace
