// The all-elements page end to end, in multi mode: chosen in the tree frame's
// page list and shown through the window's edit, a row follows and writes its
// own element of the page's part, a new part moves all eight rows, the tree's
// wave library marks a row, and the page copy spans all eight elements.
#include "ElementTestSupport.h"

#include "addons/maineditor/element/ElementAll.h"
#include "addons/maineditor/element/ElementAllParam.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/SimpleNotifier.h"
#include "widgets/Express.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"

#include <gtest/gtest.h>

#include <array>

using namespace element_test;

namespace {

class ElementAllEndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }

    void SetUp() override {
        setMode(1);
        Window& window = *shared().window;
        Access::editScreen(window) = true;
        tree = Access::treeAndInfo(window);
        tree->setPart(3);
        ASSERT_TRUE(tree->choosePage(QStringLiteral("Element All")));
        page = qobject_cast<ElementAll*>(Access::currentPage(window).data());
        ASSERT_NE(page, nullptr);
        settle();
    }
    void TearDown() override {
        Window& window = *shared().window;
        window.edit(nullptr);
        tree->waveLibraryOpen(false);
        tree->setPart(0);
        setMode(1);
        settle();
    }

    static maineditor_test::EditorCore& editor() { return *shared().editor; }
    static const VornIMemAPI_tollan* core() { return dynamic_cast<const VornIMemAPI_tollan*>(editor().core); }
    // An element's level of a part, at the block the element's row reads.
    int level(int part, int element) const {
        const CPopupDial* dial = page->rows[std::size_t(element)]->dialLevel;
        return editor().read(dial->block, dial->parameter, short(part));
    }
    void setLevel(int part, int element, int value) {
        const CPopupDial* dial = page->rows[std::size_t(element)]->dialLevel;
        ASSERT_EQ(editor().write(dial->block, dial->parameter, short(part), value), S_OK);
    }

    TreeAndInfo* tree = nullptr;
    ElementAll* page = nullptr;
};

} // namespace

TEST_F(ElementAllEndToEndTest, ARowFollowsAndWritesItsElementOfThePagesPartOnly) {
    EXPECT_EQ(page->parentWidget(), Access::editArea(*shared().window));
    EXPECT_EQ(page->part(), 3);
    EXPECT_FALSE(page->voiceMode());

    // From the model to row 4.
    setLevel(3, 4, 77);
    settle();
    ElementAllParam* row = page->rows[4];
    EXPECT_EQ(row->dialLevel->value(), 77);
    EXPECT_TRUE(eventsUntil([&] { return row->textLevel->displayText() == QStringLiteral("77"); }))
        << row->textLevel->displayText().toStdString();
    for (int element = 0; element < 8; ++element) {
        if (element != 4) {
            EXPECT_NE(page->rows[std::size_t(element)]->dialLevel->value(), 77) << element;
        }
    }

    // From the dial to element 4 of part 3 and nowhere else.
    std::array<std::array<int, 8>, 3> before{};
    for (int part = 2; part <= 4; ++part)
        for (int element = 0; element < 8; ++element)
            before[std::size_t(part - 2)][std::size_t(element)] = level(part, element);
    row->dialLevel->setValue(90);
    settle();
    for (int part = 2; part <= 4; ++part)
        for (int element = 0; element < 8; ++element) {
            const int expected =
                part == 3 && element == 4 ? 90 : before[std::size_t(part - 2)][std::size_t(element)];
            EXPECT_EQ(level(part, element), expected) << "part " << part << " element " << element;
        }
    EXPECT_EQ(row->textLevel->value(), 90);
}

TEST_F(ElementAllEndToEndTest, AnotherPartRebindsAllEightRowsWithTheirWaves) {
    // Part 4's elements get waves of their own first.
    for (int element = 0; element < 8; ++element) {
        const CSimpleNotifier_tollan* number = page->rows[std::size_t(element)]->waveNumberNotifier;
        ASSERT_EQ(editor().write(number->block, number->parameter, 4, 20 + element), S_OK);
        setLevel(4, element, 10 + element);
    }
    settle();
    tree->setPart(4);
    settle();
    EXPECT_EQ(page->part(), 4);
    for (int element = 0; element < 8; ++element) {
        SCOPED_TRACE(element);
        const ElementAllParam* row = page->rows[std::size_t(element)];
        EXPECT_EQ(row->partNumber, 4);
        EXPECT_EQ(row->dialLevel->channel, 4);
        EXPECT_EQ(row->dialLevel->value(), 10 + element);
        const int bank = editor().read(row->waveSelectNotifier->block, row->waveSelectNotifier->parameter, 4);
        QString full;
        if (FAILED(core()->MAPI_getWaveName(unsigned(bank), unsigned(20 + element), &full))) full.clear();
        EXPECT_EQ(row->labelWaveName->text(), elementSplitWaveName(full).name);
        EXPECT_TRUE(row->waveInfoText().startsWith(QStringLiteral("Part5 - Element%1\n").arg(element + 1)));
        EXPECT_TRUE(row->waveInfoText().contains(QStringLiteral(" : %1\n").arg(20 + element)));
    }

    // The page copy records all eight elements of the part, each under its own address.
    const QMap<QString, int> copy = pageCopy(page);
    for (int element = 0; element < 8; ++element)
        EXPECT_EQ(copy.value(QStringLiteral("FE0%1kVoiceElementParam8/kElementLevel").arg(element), -1),
                  10 + element)
            << element;
    EXPECT_TRUE(copy.contains(QStringLiteral("FEkMultiPartParam8/kVoicePanOnOff")));
    for (auto it = copy.begin(); it != copy.end(); ++it)
        EXPECT_FALSE(it.key().startsWith(QStringLiteral("FC"))) << it.key().toStdString();
}

TEST_F(ElementAllEndToEndTest, TheTreesWaveLibraryMarksTheRowOfANormalVoicesElement) {
    const auto marked = [&] {
        QList<int> rows;
        for (int n = 0; n < 8; ++n)
            if (!page->rows[std::size_t(n)]->openWaveLibraryElement->isHidden()) rows << n;
        return rows;
    };
    tree->waveLibraryOpen(true, 3);
    EXPECT_EQ(marked(), QList<int>{3});
    tree->waveLibraryOpen(false);
    EXPECT_TRUE(marked().isEmpty());
    tree->waveLibraryOpen(true, 11); // no such row
    EXPECT_TRUE(marked().isEmpty());
}
