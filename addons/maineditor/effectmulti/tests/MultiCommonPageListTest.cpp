// The multi-common pages reached through the tree frame: each made once, given
// the memory, shown through the window's edit and kept.
#include "MultiCommonPageTestSupport.h"

#include "addons/maineditor/effectmulti/MultiCommonControllerAssign.h"
#include "addons/maineditor/effectmulti/MultiCommonEffect.h"
#include "addons/maineditor/effectmulti/MultiCommonMasterFXEQ.h"
#include "addons/maineditor/effectmulti/MultiCommonMicroTuning.h"
#include "addons/maineditor/effectmulti/MultiCommonMultiName.h"
#include "addons/maineditor/tree/TreeAndInfo.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include <functional>

using namespace multicommon_test;

// Selects each of the five pages by its name in the tree, then checks the page's class, memory and
// owner. A second selection after a visit to another page has to give the same widget back.
TEST(MultiCommonPageList, EachPageIsMadeOnceBoundAndShown) {
    startShared();
    Window& window = *shared().window;
    Access::editScreen(window) = true;
    TreeAndInfo* tree = Access::treeAndInfo(window);
    ASSERT_NE(tree, nullptr);
    tree->setMultiCommon();
    const QStringList names = {"Effect", "Master Effect/EQ", "Controller Assign", "Micro Tuning", "Multi Name"};
    ASSERT_EQ(tree->pageNames(), names);
    // The multi-common tree's entries, not list rows.
    EXPECT_TRUE(tree->findChildren<QListWidget*>(Qt::FindDirectChildrenOnly).isEmpty());

    // Each case pairs a tree entry with a test of the page class expected for it.
    struct Case {
        const char* name;
        std::function<bool(QWidget*)> isPage;
    };
    // qobject_cast gives null for a null widget, so a page that was not shown fails its case
    // before anything dereferences it.
    const Case cases[] = {
        {"Effect", [](QWidget* w) { return qobject_cast<MultiCommonEffect*>(w) != nullptr; }},
        {"Master Effect/EQ", [](QWidget* w) { return qobject_cast<MultiCommonMasterFXEQ*>(w) != nullptr; }},
        {"Controller Assign", [](QWidget* w) { return qobject_cast<MultiCommonControllerAssign*>(w) != nullptr; }},
        {"Micro Tuning", [](QWidget* w) { return qobject_cast<MultiCommonMicroTuning*>(w) != nullptr; }},
        {"Multi Name", [](QWidget* w) { return qobject_cast<MultiCommonMultiName*>(w) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tree->choosePage(QString::fromLatin1(c.name)));
        settle();
        QWidget* shown = Access::currentPage(window).data();
        ASSERT_TRUE(c.isPage(shown));
        // The cast is unchecked because the class test above has already passed.
        auto* page = static_cast<CEditor*>(shown);
        EXPECT_EQ(page->memAPI(), shared().editor->core);
        EXPECT_EQ(page->owner(), &window);
        // Another page and back: the same page again.
        ASSERT_TRUE(tree->choosePage(c.name == names.first() ? names.last() : names.first()));
        // The detour is never the page under test: "Effect" goes by way of "Multi Name", the other
        // four by way of "Effect".
        ASSERT_TRUE(tree->choosePage(QString::fromLatin1(c.name)));
        // Equal pointers show that the page was kept, not built again.
        EXPECT_EQ(Access::currentPage(window).data(), shown);
    }
    // The window and tree belong to the shared fixture, so what these calls set outlasts this
    // test.
    window.edit(nullptr);
    tree->setPart(0);
    settle();
}
