// The general page end to end: chosen in the tree frame for part 2 in multi
// mode and shown through the window's edit, it shows what the model holds,
// writes what the user turns and, online, sends it to the instrument; a new
// part moves it over.
#include "PartCommonGeneralTestSupport.h"

#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace partcommon_test;

namespace {

// The part parameters: block 47, dry level 17.
constexpr short kMultiPartBlock = 47;
constexpr short kDryLevel = 17;

// The program's one core and window: the other suites switch modes on it, and a
// visit to voice mode and back leaves multi part changes going out.
class PartCommonGeneralEndToEndTest : public PageEndToEndTest {};

} // namespace

TEST_F(PartCommonGeneralEndToEndTest, ThePageShowsWritesAndSendsThePartsDryLevel) {
    using Bytes = std::vector<UINT8>;
    Window& window = *shared().window;
    ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateMode, 0, 1), S_OK);
    settle();
    Access::editScreen(window) = true;
    TreeAndInfo* tree = Access::treeAndInfo(window);
    // The part as the user picks it: the window tells the tree.
    window.selectMultiPart(2, true);
    settle();
    ASSERT_EQ(tree->part(), 2);
    ASSERT_TRUE(tree->choosePage(QStringLiteral("General")));
    auto* page = qobject_cast<PartCommonGeneral*>(Access::currentPage(window).data());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->part(), 2);
    ASSERT_FALSE(page->voiceMode());

    // Online from here: what the instrument holds is what the model holds,
    // so the page's change below is a change for the instrument too.
    ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 2), S_OK);
    settle();

    // The model to the page.
    ASSERT_EQ(editor().write(kMultiPartBlock, kDryLevel, 2, 100), S_OK);
    ASSERT_TRUE(eventsUntil([&] { return page->dryLevel->value() == 100; }));
    EXPECT_TRUE(eventsUntil([&] { return page->textDryLevel->displayText() == QStringLiteral("100"); }))
        << page->textDryLevel->displayText().toStdString();

    // The page to the model and to the instrument.
    editor().editorPort.clear();
    page->dryLevel->setValue(90);
    EXPECT_EQ(editor().read(kMultiPartBlock, kDryLevel, 2), 90);
    const Bytes expected = {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37, 0x02, 0x16, 0x5A, 0xF7};
    EXPECT_TRUE(eventsUntil([&] { return sentToInstrument(editor(), expected); })) << [&] {
        return sentMessages(editor()) + " stopped " + std::to_string(editor().core->isStopSend()) +
               " voice mode " + std::to_string(page->voiceMode()) + " part " +
               std::to_string(page->dryLevel->channel);
    }();
    EXPECT_TRUE(eventsUntil([&] { return page->textDryLevel->displayText() == QStringLiteral("90"); }));

    // A new part: the knob follows part 5 and no longer part 2.
    ASSERT_EQ(editor().write(kMultiPartBlock, kDryLevel, 5, 33), S_OK);
    window.selectMultiPart(5, true);
    settle();
    EXPECT_EQ(page->part(), 5);
    EXPECT_EQ(page->dryLevel->value(), 33);
    ASSERT_EQ(editor().write(kMultiPartBlock, kDryLevel, 2, 44), S_OK);
    settle();
    EXPECT_EQ(page->dryLevel->value(), 33);
    ASSERT_EQ(editor().write(kMultiPartBlock, kDryLevel, 5, 55), S_OK);
    EXPECT_TRUE(eventsUntil([&] { return page->dryLevel->value() == 55; }));
}
