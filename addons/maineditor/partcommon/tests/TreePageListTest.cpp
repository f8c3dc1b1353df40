// The least-form tree frame's page list: the pages of the shown tree, made once
// on a choice as the tree will make them and shown through the window's edit.
#include "PartCommonGeneralTestSupport.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QMouseEvent>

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
    };
    const QStringList partPages = {"General",   "Arpeggio",     "Control Set",     "LFO",    "Oscillator", "Filter",
                                   "Amplitude", "Filter Scale", "Amplitude Scale", "LFO/EQ", "Element All",
                                   "Effect"};
    const Case cases[] = {
        {"part", [](TreeAndInfo& t) { t.setPart(3); }, partPages},
        {"multi common", [](TreeAndInfo& t) { t.setMultiCommon(); },
         {"Effect", "Master Effect/EQ", "Controller Assign", "Micro Tuning", "Multi Name"}},
        {"audio input", [](TreeAndInfo& t) { t.setADvNET(1); }, {"Effect"}},
        {"part again", [](TreeAndInfo& t) { t.setPart(0); }, partPages},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show(*tree);
        EXPECT_EQ(tree->pageNames(), c.pages);
        QStringList listed;
        for (int row = 0; row < tree->pageList()->count(); ++row)
            listed << tree->pageList()->item(row)->text();
        EXPECT_EQ(listed, c.pages);
    }
    // A page the shown tree does not have is not made.
    tree->setMultiCommon();
    EXPECT_FALSE(tree->choosePage(QStringLiteral("General")));
    EXPECT_TRUE(Access::currentPage(*shared().window).isNull());
}

TEST_F(TreePageListTest, ClickingTheGeneralPageMakesItOnceAndShowsItInTheEditArea) {
    Window& window = *shared().window;
    tree->setPart(2);
    QListWidget* list = tree->pageList();
    list->resize(list->size()); // laid out for the item's rectangle
    const QRect itemRect = list->visualItemRect(list->item(0));
    ASSERT_TRUE(itemRect.isValid());
    const QPointF at = QPointF(itemRect.center());
    QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &release);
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
