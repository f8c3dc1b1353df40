// The audio-input tree: its form, its one page shown through the window, the
// effect selection kept across hiding and in the view state, on the program's
// shared editor core and main editor window.
#include "LibraryTestCore.h"

#include "addons/maineditor/shell/tests/CaptionStateCheck.h"

#include "addons/maineditor/effectmulti/ADvNetEffect.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/tree/TreeADvNET.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "addons/maineditor/tree/TreePart.h"

#include <QImage>
#include <QListWidget>

namespace tree_advnet_test {

using namespace library_test;
using library_test::settle;

namespace {

class TreeADvNETTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        frame = Access::treeAndInfo(window());
        tree = frame->audioInputTree();
        ASSERT_NE(tree, nullptr);
        Access::editScreen(window()) = true;
        Access::closeLibraryPopup(window());
        // Part 0 current, whatever an earlier test selected: a record loaded
        // in multi mode keeps the current part, so a round trip starts on part 0.
        leaveForPart0();
        // The audio-input level, as its tab selects it.
        window().selectADvNETTab(true);
        settle();
        ASSERT_TRUE(tree->isShown());
    }
    void TearDown() override
    {
        frame->compareMode(false);
        window().selectPartTab(true);
        frame->setPart(0);
        window().edit(nullptr);
        LibraryTest::TearDown();
    }
    QWidget* shownPage() { return Access::currentPage(window()).data(); }
    // Part 0's level, as the mixer selects it: the part tree and its page.
    void leaveForPart0()
    {
        window().selectPartTab(true);
        window().selectMultiPart(0, true);
        settle();
    }

    TreeAndInfo* frame = nullptr;
    TreeADvNET* tree = nullptr;
};

} // namespace

TEST_F(TreeADvNETTest, TheFormAndItsPlaceInTheFrame)
{
    EXPECT_EQ(tree->objectName(), QStringLiteral("TreeADvNET"));
    EXPECT_EQ(tree->parentWidget(), frame);
    EXPECT_EQ(tree->pos(), QPoint(0, 31));
    EXPECT_EQ(tree->size(), QSize(203, 419));
    EXPECT_EQ(tree->selectADvNET->geometry(), QRect(23, 44, 28, 13));
    EXPECT_EQ(tree->selectADvNETEffect->geometry(), QRect(64, 43, 139, 17));
    for (COnOffButton_tollan* button : {tree->selectADvNET, tree->selectADvNETEffect}) {
        EXPECT_FALSE(button->isCheckable());
        EXPECT_EQ(button->onStateTrigger(), COnOffButton_tollan::buttonPush);
        EXPECT_EQ(button->offStateTrigger(), COnOffButton_tollan::buttonPush);
    }
    // The audio-input level shows this tree alone, without the frame's list.
    EXPECT_FALSE(tree->isHidden());
    EXPECT_TRUE(frame->partTree()->isHidden());
    EXPECT_TRUE(frame->findChildren<QListWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
    EXPECT_EQ(caption_state::report(*tree, "TreeADvNET"), "");
}

// Both buttons have no picture: the tree's background carries the lit tab
// and the entry under them, the entry drawn as the part tree draws its
// selected entry of the same name.
TEST_F(TreeADvNETTest, TheBackgroundCarriesTheTabAndTheEntryUnderTheirButtons)
{
    QImage image(tree->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    tree->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor lit(0xe1, 0x66, 0x00);
    const QColor panel(0x23, 0x27, 0x2c);
    auto count = [&image](const QRect& area, const QColor& colour) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) == colour) ++n;
        return n;
    };
    const QRect tab = tree->selectADvNET->geometry().adjusted(1, 1, -1, -1);
    EXPECT_GT(count(tab, lit), tab.width() * tab.height() / 2);
    EXPECT_LT(count(tab, lit), tab.width() * tab.height()); // with its label
    const QRect entry = tree->selectADvNETEffect->geometry();
    const QRect inside = entry.adjusted(1, 1, -1, -1);
    EXPECT_EQ(count(inside, panel), 0);
    EXPECT_GT(count(inside, lit), inside.width() * inside.height() / 2);
    // The part tree's "Effect" entry, selected: the second of its two rows.
    const QImage selected = QImage(QStringLiteral(":/img/center/nbqe_txt_inf_effect_on.png"))
                                .convertToFormat(QImage::Format_ARGB32)
                                .copy(0, entry.height(), entry.width(), entry.height());
    ASSERT_EQ(selected.size(), entry.size());
    int differing = 0;
    for (int y = 0; y < entry.height(); ++y)
        for (int x = 0; x < entry.width(); ++x)
            if (selected.pixel(x, y) != image.pixel(entry.left() + x, entry.top() + y)) ++differing;
    // A test build marks the row's first pixel.
    EXPECT_LE(differing, 1);
}

TEST_F(TreeADvNETTest, TheAudioInputTabShowsTheEffectPageOfTheAudioInputPart)
{
    ADvNetEffect* page = tree->effectPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(shownPage(), page);
    EXPECT_EQ(tree->currentPage(), page);
    EXPECT_EQ(page->parentWidget(), Access::editArea(window()));
    EXPECT_EQ(page->memAPI(), &core());
    EXPECT_EQ(tree->part(), 0);
    EXPECT_EQ(page->part(), 0);
    // The part level takes it away; the tab brings the same page back.
    leaveForPart0();
    EXPECT_FALSE(tree->isShown());
    EXPECT_NE(shownPage(), page);
    window().selectADvNETTab(true);
    settle();
    EXPECT_EQ(shownPage(), page);
}

TEST_F(TreeADvNETTest, SetPartWithItsOwnPartDoesNotReassign)
{
    ADvNetEffect* page = tree->effectPage();
    ASSERT_NE(page, nullptr);
    // Moved behind the tree's back: only a real change reaches the page.
    page->setPart(5);
    tree->setPart(tree->part());
    EXPECT_EQ(page->part(), 5);
    tree->setPart(2);
    EXPECT_EQ(page->part(), 2);
    tree->setPart(0);
    EXPECT_EQ(page->part(), 0);
}

TEST_F(TreeADvNETTest, HidingKeepsTheEffectSelectionAndTheRecordHoldsIt)
{
    ADvNetEffect* page = tree->effectPage();
    ASSERT_NE(page, nullptr);
    page->effectSelect(EffectSuperClass::InsertionB);
    leaveForPart0();
    EXPECT_EQ(tree->effectSelection(), int(EffectSuperClass::InsertionB));
    window().selectADvNETTab(true);
    settle();
    EXPECT_EQ(page->currentEffect, int(EffectSuperClass::InsertionB));
    SINT32 word = -1;
    tree->saveViewState(&word);
    EXPECT_EQ(word, int(EffectSuperClass::InsertionB));
}

TEST_F(TreeADvNETTest, ARestoredSelectionReachesThePageAlsoWhileHidden)
{
    ADvNetEffect* page = tree->effectPage();
    ASSERT_NE(page, nullptr);
    page->effectSelect(EffectSuperClass::Chorus);
    leaveForPart0();
    ASSERT_FALSE(tree->isShown());
    const SINT32 reverb = EffectSuperClass::Reverb;
    tree->restoreViewState(&reverb);
    EXPECT_EQ(tree->effectSelection(), int(EffectSuperClass::Reverb));
    EXPECT_EQ(page->currentEffect, int(EffectSuperClass::Reverb));
    SINT32 word = -1;
    tree->saveViewState(&word);
    EXPECT_EQ(word, reverb);
}

TEST_F(TreeADvNETTest, AnOutOfRangeSelectionFromARecordIsIgnored)
{
    ADvNetEffect* page = tree->effectPage();
    ASSERT_NE(page, nullptr);
    page->effectSelect(EffectSuperClass::InsertionA);
    for (const SINT32 bad : {SINT32(5), SINT32(-1), SINT32(0x7fffffff), SINT32(-0x7fffffff - 1)}) {
        SCOPED_TRACE(bad);
        tree->restoreViewState(&bad);
        EXPECT_EQ(page->currentEffect, int(EffectSuperClass::InsertionA));
        SINT32 word = -1;
        tree->saveViewState(&word);
        EXPECT_EQ(word, int(EffectSuperClass::InsertionA));
    }
}

TEST_F(TreeADvNETTest, TheWordRoundTripsThroughTheWindowsRecord)
{
    ADvNetEffect* page = tree->effectPage();
    ASSERT_NE(page, nullptr);
    page->effectSelect(EffectSuperClass::InsertionB);
    QVariant data;
    ASSERT_EQ(window().savePrivateData(data), S_OK);
    const QByteArray record = data.toByteArray();
    page->effectSelect(EffectSuperClass::Reverb);
    leaveForPart0();
    ASSERT_EQ(window().loadPrivateData(QVariant(record)), S_OK);
    settle();
    EXPECT_EQ(page->currentEffect, int(EffectSuperClass::InsertionB));
    QVariant saved;
    ASSERT_EQ(window().savePrivateData(saved), S_OK);
    EXPECT_EQ(saved.toByteArray().toHex(), record.toHex());
}

TEST(TreeADvNETSetUp, ThePageWaitsForTheWindowsMemory)
{
    startShared();
    // A window not yet given its memory interface: the tree shows, its page is
    // neither made nor shown.
    Window fresh(false, nullptr, nullptr, nullptr, "ignored", Qt::WindowFlags(0x00100000));
    ASSERT_TRUE(fresh.isInitializing());
    TreeAndInfo* frame = Access::treeAndInfo(fresh);
    QWidget* before = Access::currentPage(fresh).data();
    frame->setADvNET(1);
    EXPECT_TRUE(frame->audioInputTree()->isShown());
    EXPECT_EQ(Access::currentPage(fresh).data(), before);
    EXPECT_EQ(frame->audioInputTree()->effectPage(), nullptr);
    EXPECT_EQ(frame->audioInputTree()->currentPage(), nullptr);
}

} // namespace tree_advnet_test
