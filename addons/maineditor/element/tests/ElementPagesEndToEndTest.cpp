// The element pages end to end, in voice mode: chosen in the tree frame's page
// list and shown through the window's edit, the oscillator page writes what the
// user turns and, online, sends it; a new element moves every bound control
// and the wave line over. Both pages join the list.
#include "ElementTestSupport.h"

#include "addons/maineditor/element/ElementFilterTypeFEG.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "framework/memapi/SimpleNotifier.h"
#include "widgets/Express.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include <string>
#include <vector>

using namespace element_test;

namespace {

// Fixture for tests that go through the tree and the window instead of making a page themselves.
// The window and its pages live on after a test, so TearDown returns the tree to part 0, element 0
// and the editor to mode 1.
class ElementPagesEndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }

    void TearDown() override {
        // The editor goes offline first, so that the resets below are made while nothing is to be
        // sent.
        ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 0), S_OK);
        Window& window = *shared().window;
        window.edit(nullptr);
        TreeAndInfo* tree = Access::treeAndInfo(window);
        tree->setElement(0);
        tree->setPart(0);
        setMode(1);
        settle();
    }

    static maineditor_test::EditorCore& editor() { return *shared().editor; }
};

// Writes the messages as hex bytes, each message closed by a semicolon, to make a failed
// comparison readable.
std::string elementBytes(const std::vector<std::vector<UINT8>>& messages) {
    std::string seen;
    for (const std::vector<UINT8>& message : messages) {
        for (UINT8 byte : message)
            seen += QString::asprintf(" %02X", byte).toStdString();
        seen += ";";
    }
    return seen;
}

} // namespace

TEST_F(ElementPagesEndToEndTest, TheOscillatorPageWritesSendsAndFollowsTheElement) {
    using Bytes = std::vector<UINT8>;
    Window& window = *shared().window;
    setMode(0);
    Access::editScreen(window) = true;
    TreeAndInfo* tree = Access::treeAndInfo(window);
    tree->setPart(0);
    // Chosen before the page is, so the page has to take its element from the tree when it opens.
    tree->setElement(2);
    EXPECT_EQ(tree->pageNames(), (QStringList{"General", "Arpeggio", "Control Set", "LFO", "Oscillator", "Filter",
                                              "Amplitude", "Filter Scale", "Amplitude Scale", "LFO/EQ",
                                              "Element All", "Effect"}));
    ASSERT_TRUE(tree->choosePage(QStringLiteral("Oscillator")));
    auto* page = qobject_cast<ElementOscillatorPitch*>(Access::currentPage(window).data());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->parentWidget(), Access::editArea(window));
    ASSERT_TRUE(page->voiceMode());
    ASSERT_EQ(page->element(), 2);

    ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 2), S_OK);
    settle();
    // Cleared after the online switch has settled, so what that step sent cannot be taken for the
    // answer to the knob.
    editor().editorPort.clear();
    page->coarseTune->setValue(70);
    const TMemProxy_tollan* coarse = page->coarseTune;
    EXPECT_EQ(editor().read(coarse->block, coarse->parameter, coarse->channel), 70);
    // A MIDI system exclusive message, framed by F0 and F7. The byte before the end is the value:
    // 70 is 0x46.
    const Bytes expected = {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x41, 0x02, 0x41, 0x46, 0xF7};
    // Looks for an exact match among the messages sent so far, so other traffic may lie around it.
    // Sending needs the event loop, which is why the search is repeated by eventsUntil.
    auto sent = [&] {
        for (const Bytes& message : editor().editorPort.written())
            if (message == expected) return true;
        return false;
    };
    EXPECT_TRUE(eventsUntil(sent)) << elementBytes(editor().editorPort.written());

    // The value text drops the unit the model's text ends in.
    QString display;
    ASSERT_EQ(editor().core->MAPI_getDisplayStringForValue(short(coarse->channel), 0, &display, nullptr, 70,
                                                           0, coarse->block, coarse->parameter),
              S_OK);
    ASSERT_TRUE(display.endsWith(QStringLiteral("semi"))) << display.toStdString();
    // Drops the four letters of "semi" that the assertion has just found at the end.
    display.chop(4);
    EXPECT_TRUE(eventsUntil([&] { return page->textCoarseTune->displayText() == display; }))
        << page->textCoarseTune->displayText().toStdString();

    // Element 6: every element control moves by the same blocks, the wave line too.
    std::vector<std::pair<TMemProxy_tollan*, int>> before;
    // Collects the bound objects with an FC address and a valid block, together with the block
    // they have now. Addresses with other beginnings are left out, as the rule tested below is for
    // element controls.
    for (QObject* object : page->findChildren<QObject*>()) {
        auto* proxy = dynamic_cast<TMemProxy_tollan*>(object);
        if (proxy && proxy->namedAddress().startsWith(QStringLiteral("FC")) && proxy->block >= 0)
            before.emplace_back(proxy, proxy->block);
    }
    // A loop over an empty list would pass, so the search must have found a fair number of
    // controls.
    ASSERT_GE(before.size(), 60u);
    const int waveBlock = page->waveNumberNotifier->block;
    page->setPartElement(0, 5);
    settle();
    // Elements lie one block apart, so going from index 2 to index 5 moves a control by 3 blocks.
    for (const auto& [proxy, block] : before)
        EXPECT_EQ(proxy->block, block + 3) << proxy->namedAddress().toStdString();
    EXPECT_EQ(page->waveNumberNotifier->block, waveBlock + 3);
    EXPECT_EQ(page->waveInfoText().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Element6"));
    // The wave line must follow the new element's notifier, not the one it showed before.
    writeBound(page->waveNumberNotifier, 3);
    EXPECT_EQ(page->labelWaveNumber->text(), QStringLiteral("3"));
}

TEST_F(ElementPagesEndToEndTest, TheFilterPageIsMadeOnceAndFollowsTheTreesElement) {
    Window& window = *shared().window;
    Access::editScreen(window) = true;
    TreeAndInfo* tree = Access::treeAndInfo(window);
    tree->setPart(1);
    tree->setElement(4);
    ASSERT_TRUE(tree->choosePage(QStringLiteral("Filter")));
    auto* page = qobject_cast<ElementFilterTypeFEG*>(Access::currentPage(window).data());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->part(), 1);
    EXPECT_EQ(page->element(), 4);
    EXPECT_EQ(page->pos(), QPoint(203, 0));
    // Showing no page only hides this one. It still has to follow the tree, as the next element
    // change shows.
    window.edit(nullptr);
    EXPECT_TRUE(page->isHidden());
    tree->setElement(6);
    EXPECT_EQ(page->element(), 6);
    ASSERT_TRUE(tree->choosePage(QStringLiteral("Filter")));
    // The same pointer as before: choosing the page again shows the existing one and does not
    // build a second.
    EXPECT_EQ(Access::currentPage(window).data(), page);
}
