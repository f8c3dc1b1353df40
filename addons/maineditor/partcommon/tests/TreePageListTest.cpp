// The tree frame's page choice: the part tree's entries for the part level, the
// page list for the multi common; a page is made once and shown through the
// window's edit.
#include "PartCommonGeneralTestSupport.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QMouseEvent>

#include "addons/maineditor/tree/TreePart.h"

using namespace partcommon_test;

namespace {

class TreePageListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }

    void SetUp() override {
        Window& window = *shared().window;
        Access::editScreen(window) = true;
        tree = Access::treeAndInfo(window);
        ASSERT_NE(tree, nullptr);
    }
    void TearDown() override {
        // Nothing of the list stays on screen for the next test.
        shared().window->edit(nullptr);
        tree->setPart(0);
        settle();
    }

    TreeAndInfo* tree = nullptr;
};

} // namespace

TEST_F(TreePageListTest, TheListNamesThePagesOfTheShownTree) {
    struct Case {
        const char* name;
        std::function<void(TreeAndInfo&)> show;
        QStringList pages;
        QStringList listed;
        bool partTreeShown;
    };
    const QStringList partPages = {"General",   "Arpeggio",     "Control Set",     "LFO",    "Oscillator", "Filter",
                                   "Amplitude", "Filter Scale", "Amplitude Scale", "LFO/EQ", "Element All",
                                   "Effect"};
    const QStringList multiPages = {"Effect", "Master Effect/EQ", "Controller Assign", "Micro Tuning", "Multi Name"};
    // Every level's pages are its tree's entries, not list rows.
    const Case cases[] = {
        {"part", [](TreeAndInfo& t) { t.setPart(3); }, partPages, {}, true},
        {"multi common", [](TreeAndInfo& t) { t.setMultiCommon(); }, multiPages, {}, false},
        {"audio input", [](TreeAndInfo& t) { t.setADvNET(1); }, {}, {}, false},
        {"part again", [](TreeAndInfo& t) { t.setPart(0); }, partPages, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show(*tree);
        EXPECT_EQ(tree->pageNames(), c.pages);
        // No list rows: the frame has no list at all.
        EXPECT_TRUE(tree->findChildren<QListWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
        EXPECT_EQ(tree->partTree()->isHidden(), !c.partTreeShown);
        EXPECT_EQ(tree->partTree()->pos(), QPoint(0, 31));
    }
    // A page the shown tree does not have is not made nor shown.
    tree->setMultiCommon();
    shared().window->edit(nullptr);
    EXPECT_FALSE(tree->choosePage(QStringLiteral("General")));
    EXPECT_TRUE(Access::currentPage(*shared().window).isNull());
}

TEST_F(TreePageListTest, ClickingTheGeneralPageMakesItOnceAndShowsItInTheEditArea) {
    Window& window = *shared().window;
    tree->setPart(2);
    ASSERT_TRUE(tree->choosePage(QStringLiteral("Control Set")));
    QWidget* entry = tree->partTree()->selectPartCommonGeneral;
    const QPointF at(10, 8);
    QMouseEvent press(QEvent::MouseButtonPress, at, entry->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(entry, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, entry->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(entry, &release);
    settle();

    auto* page = qobject_cast<PartCommonGeneral*>(Access::currentPage(window).data());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->parentWidget(), Access::editArea(window));
    EXPECT_EQ(page->pos(), QPoint(203, 0));
    EXPECT_EQ(page->size(), QSize(515, 540));
    EXPECT_EQ(page->owner(), &window);
    EXPECT_EQ(page->memAPI(), shared().editor->core);
    EXPECT_EQ(page->part(), 2);
    EXPECT_TRUE(page->microTuningScaleNotifier != nullptr);
    EXPECT_FALSE(page->isHidden());

    // Another page in its place keeps it; choosing it again shows the same page.
    window.edit(nullptr);
    EXPECT_TRUE(page->isHidden());
    tree->setPart(4);
    EXPECT_EQ(page->part(), 4);
    ASSERT_TRUE(tree->choosePage(QStringLiteral("General")));
    EXPECT_EQ(Access::currentPage(window).data(), page);
    EXPECT_EQ(page->pos(), QPoint(203, 0));
    // The window's refresh, which asks the list's pages to refresh, leaves the shown page in place.
    window.refresh();
    EXPECT_EQ(Access::currentPage(window).data(), page);
}

TEST_F(TreePageListTest, EachPartPageIsMadeOnceForThePart) {
    Window& window = *shared().window;
    tree->setPart(1);
    struct Case {
        const char* name;
        const char* className;
    };
    const Case cases[] = {{"General", "PartCommonGeneral"},
                          {"Arpeggio", "PartCommonArpeggiator"},
                          {"Control Set", "PartCommonControlSet"},
                          {"LFO", "PartCommonLFO"},
                          {"LFO/EQ", "ElementLFOEQ"},
                          {"Effect", "PartCommonEffect"}};
    QList<QWidget*> made;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tree->choosePage(QString::fromLatin1(c.name)));
        auto* page = qobject_cast<CPartEditor_tollan*>(Access::currentPage(window).data());
        ASSERT_NE(page, nullptr);
        EXPECT_STREQ(page->metaObject()->className(), c.className);
        EXPECT_EQ(page->part(), 1);
        EXPECT_EQ(page->memAPI(), shared().editor->core);
        made << page;
    }
    // Chosen again after a part change: the same objects, on the new part.
    tree->setPart(5);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        ASSERT_TRUE(tree->choosePage(QString::fromLatin1(cases[i].name)));
        EXPECT_EQ(Access::currentPage(window).data(), made[i]);
        EXPECT_EQ(qobject_cast<CPartEditor_tollan*>(made[i])->part(), 5);
    }
}
