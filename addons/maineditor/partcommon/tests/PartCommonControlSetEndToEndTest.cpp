// The control set page end to end: chosen in the tree frame for part 2 in multi
// mode with every receive switch on and shown through the window's edit, a
// click that turns control-change receive off writes the part's switch and,
// online, sends the packed switch byte to the instrument.
#include "PartCommonGeneralTestSupport.h"

#include "addons/maineditor/partcommon/PartCommonControlSet.h"
#include "widgets/OnOffButton.h"

#include <gtest/gtest.h>

#include <QMouseEvent>

#include <string>
#include <vector>

using namespace partcommon_test;

namespace {

// The part parameters: block 47, control-change receive 25.
constexpr short kControlSetPartBlock = 47;
constexpr short kControlSetReceiveControlChange = 25;

// A core and window of its own, as the general page's end-to-end test has:
// the other suites switch modes, after which a core no longer sends multi part
// changes online.
class PartCommonControlSetEndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        startShared();
        s_editor = new maineditor_test::EditorCore;
        s_window = new Window(false, nullptr, nullptr, nullptr, "ignored", Qt::WindowFlags(0x00100000));
        s_window->attachMemAPI(s_editor->core);
        settle();
    }
    static void TearDownTestSuite() {
        delete s_window;
        s_window = nullptr;
        delete s_editor;
        s_editor = nullptr;
    }
    void TearDown() override {
        ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 0), S_OK);
        s_window->edit(nullptr);
        settle();
    }

    static maineditor_test::EditorCore& editor() { return *s_editor; }
    static inline maineditor_test::EditorCore* s_editor = nullptr;
    static inline Window* s_window = nullptr;
};

} // namespace

TEST_F(PartCommonControlSetEndToEndTest, SwitchingControlChangeOffWritesAndSendsThePackedSwitches) {
    using Bytes = std::vector<UINT8>;
    Window& window = *s_window;
    ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateMode, 0, 1), S_OK);
    settle();
    Access::editScreen(window) = true;
    TreeAndInfo* tree = Access::treeAndInfo(window);
    window.selectMultiPart(2, true);
    settle();
    ASSERT_EQ(tree->part(), 2);
    ASSERT_TRUE(tree->choosePage(QStringLiteral("Control Set")));
    auto* page = qobject_cast<PartCommonControlSet*>(Access::currentPage(window).data());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->part(), 2);
    ASSERT_FALSE(page->voiceMode());

    // Every receive switch on, through the switches' own addresses.
    for (const QString& address : page->pasteExcludeList()) {
        TMemProxy_tollan* proxy = nullptr;
        for (COnOffButton_tollan* button : page->findChildren<COnOffButton_tollan*>())
            if (button->namedAddress() == address) proxy = button;
        ASSERT_NE(proxy, nullptr) << address.toStdString();
        ASSERT_EQ(editor().write(proxy->block, proxy->parameter, proxy->channel, 1), S_OK);
    }
    settle();
    ASSERT_TRUE(page->ctrlChangeBtn->isChecked());
    ASSERT_TRUE(page->bcBtn->isVisibleTo(page));
    ASSERT_EQ(page->ctrlChangeBtn->block, kControlSetPartBlock);
    ASSERT_EQ(page->ctrlChangeBtn->parameter, kControlSetReceiveControlChange);

    ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 2), S_OK);
    settle();
    editor().editorPort.clear();
    clickMiddle(page->ctrlChangeBtn);
    settle();
    EXPECT_EQ(editor().read(kControlSetPartBlock, kControlSetReceiveControlChange, 2), 0);
    EXPECT_FALSE(page->bcBtn->isVisibleTo(page));
    EXPECT_TRUE(page->programChangebtn->isVisibleTo(page));
    const Bytes expected = {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37, 0x02, 0x20, 0x78, 0xF7};
    EXPECT_TRUE(eventsUntil([&] { return sentToInstrument(editor(), expected); })) << sentMessages(editor());
}
