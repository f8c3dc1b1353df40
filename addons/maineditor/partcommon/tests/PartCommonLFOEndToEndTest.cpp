// The common LFO page end to end, in voice mode: chosen in the tree frame and
// shown through the window's edit, it writes the speed the user turns and,
// online, sends it; a template sends its sixteen steps; a speed that comes from
// the model reaches the graph.
#include "PartCommonGeneralTestSupport.h"

#include "addons/maineditor/partcommon/PartCommonLFO.h"
#include "addons/maineditor/tree/TreeAndInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace partcommon_test;

namespace {

using Bytes = std::vector<UINT8>;

// Every test here runs on the page that the tree frame put into the window's edit area, so page is
// borrowed and the test must not delete it. SetUp checks each link of that chain before a test
// body uses the pointer.
class PartCommonLFOEndToEndTest : public PageEndToEndTest {
protected:
    void SetUp() override {
        Window& window = *shared().window;
        page_test::setMode(0);
        Access::editScreen(window) = true;
        TreeAndInfo* tree = Access::treeAndInfo(window);
        tree->setPart(0);
        ASSERT_TRUE(tree->choosePage(QStringLiteral("LFO")));
        page = qobject_cast<PartCommonLFO*>(Access::currentPage(window).data());
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->parentWidget(), Access::editArea(window));
        ASSERT_TRUE(page->voiceMode());
        ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 2), S_OK);
        settle();
        // Emptied last, so that a message sent while going online can't be taken for one the test
        // caused.
        editor().editorPort.clear();
    }
    void leavePage() override { page_test::setMode(1); }

    PartCommonLFO* page = nullptr;
};

} // namespace

TEST_F(PartCommonLFOEndToEndTest, TurningTheSpeedWritesTheModelAndSendsIt) {
    page->lfoSpeed->setValue(50);
    const TMemProxy_tollan* speed = page->lfoSpeed;
    EXPECT_EQ(editor().read(speed->block, speed->parameter, speed->channel), 50);
    // F0 and F7 frame the MIDI message, and the byte before F7 is the value: 0x32 is 50.
    const Bytes expected = {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x40, 0x06, 0x20, 0x32, 0xF7};
    EXPECT_TRUE(eventsUntil([&] { return sentToInstrument(editor(), expected); })) << sentMessages(editor());
}

TEST_F(PartCommonLFOEndToEndTest, AClickOnATemplateSendsTheSixteenSteps) {
    page->templateAll63->click();
    settle();
    // Read from the sliders after the click. value(0) gives 0 for an empty list instead of reading
    // past its end.
    const int maximum = page->userLfo->values().value(0);
    for (UINT8 step = 0; step < 16; ++step) {
        SCOPED_TRACE(step);
        // Each step has a message of its own, with an address byte from 0x34 for the first to 0x43
        // for the last.
        const Bytes expected = {0xF0,           0x43, 0x10, 0x7F, 0x03, 0x40, 0x06, UINT8(0x34 + step),
                                UINT8(maximum), 0xF7};
        EXPECT_TRUE(eventsUntil([&] { return sentToInstrument(editor(), expected); }))
            << sentMessages(editor());
    }
    page->templateAll0->click();
    settle();
}

TEST_F(PartCommonLFOEndToEndTest, ASpeedFromTheModelReachesTheGraph) {
    // With sync on, the graph takes its interval from the tempo speed, and the writes below would
    // not show.
    ASSERT_FALSE(page->lfoSync->isChecked());
    // Two different speeds, so a graph that already stood at one of them can't pass by chance.
    writeBound(page->lfoSpeed, 21);
    EXPECT_TRUE(eventsUntil([&] { return page->lfoGraph->interval() == 21.0f; }))
        << page->lfoGraph->interval();
    writeBound(page->lfoSpeed, 40);
    EXPECT_TRUE(eventsUntil([&] { return page->lfoGraph->interval() == 40.0f; }))
        << page->lfoGraph->interval();
}
