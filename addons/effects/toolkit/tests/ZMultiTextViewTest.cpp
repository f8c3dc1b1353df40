// The multi-text view: which text pane shows while the user hovers over and
// drags the controls of a panel.
#include "addons/effects/toolkit/ZMultiTextView.h"

#include "addons/effects/toolkit/tests/PanelTestDoubles.h"

#include <gtest/gtest.h>

#include <string>

using namespace panel_test;

namespace {

// Opens a panel with two controls and their text panes, then plays mouse and idle calls with
// made-up points and times. Tests read the outcome from which panes are visible.
class ZMultiTextViewTest : public ::testing::Test {
protected:
    // The storage and the build function have to be in place before open, because the tests use
    // the panes that build creates.
    ZMultiTextViewTest() : wrapper(log), panel(&wrapper) {
        storage.resize(1, 8);
        wrapper.storage = &storage;
        // Controls 3 and 5 side by side, a text pane for each in a view below them.
        panel.build = [this](TestPanel& p) {
            p.addParameterControl(new ProbeControl(&p, ZRect{0, 0, 20, 20}, 3, log));
            p.addParameterControl(new ProbeControl(&p, ZRect{40, 0, 60, 20}, 5, log));
            texts = new ZMultiTextView(&p, ZRect{0, 40, 100, 60});
            p.addPane(texts);
            // A text pane carries the same tag as its control; this match decides which text
            // belongs to which control.
            for (SINT32 tag : {3, 5}) {
                auto* pane = new ProbePane(&p, ZRect{0, 0, 100, 20}, tag, log, "text" + std::to_string(tag));
                p.addPaneToView(texts, pane);
                panes[tag] = pane;
            }
        };
        panel.open(ZPoint{0, 0});
    }

    // The time is passed in by hand, so the hold time can be tested to the tick without waiting.
    void idleAt(const ZPoint& point, UINT32 time) { panel.idle(input.event, point, 0, 0, time); }

    // The tags of the visible text panes.
    std::string visible() {
        std::string out;
        for (SINT32 tag : {3, 5}) {
            if (panes[tag]->isVisible()) out += (out.empty() ? "" : ",") + std::to_string(tag);
        }
        return out.empty() ? "none" : out;
    }

    Log log;
    ZParameterStorageBase storage;
    FakeEditorWrapper wrapper;
    TestPanel panel;
    Input input;
    ZMultiTextView* texts = nullptr;
    // Indexed by tag; just places 3 and 5 are filled.
    ProbePane* panes[8] = {};
};

// The third point misses both controls and also lies above the text view, which starts at y = 40.
const ZPoint kOnControl3{5, 5};
const ZPoint kOnControl5{45, 5};
const ZPoint kOnNothing{80, 30};

TEST_F(ZMultiTextViewTest, TextPanesStartHiddenAndNeverTakeTheMouse) {
    EXPECT_EQ(visible(), "none");
    EXPECT_FALSE(panes[3]->isActive());
    // The point lies inside the text view's area, yet no pane is found, so the texts cannot take
    // clicks away from others.
    EXPECT_EQ(panel.findPane(input.event, ZPoint{5, 45}, 0, 0, 1000), nullptr);
    idleAt(kOnNothing, 1000);
    EXPECT_EQ(visible(), "none");
    // -2 is the shown tag when no text is up.
    EXPECT_EQ(texts->getShownTag(), -2);
    EXPECT_EQ(texts->getState(), ZMultiTextView::kStateIdle);
}

TEST_F(ZMultiTextViewTest, HoverShowsThePaneOfTheControlUnderTheMouse) {
    idleAt(kOnControl3, 1000);
    EXPECT_EQ(visible(), "3");
    EXPECT_EQ(texts->getState(), ZMultiTextView::kStateHovering);
    EXPECT_TRUE(texts->isDirty());

    idleAt(kOnControl5, 1030);
    EXPECT_EQ(visible(), "5");

    idleAt(kOnNothing, 1060);
    EXPECT_EQ(visible(), "none");
    EXPECT_EQ(texts->getShownTag(), -2);
}

TEST_F(ZMultiTextViewTest, DraggedControlsTextStaysForTheHoldTimeAfterRelease) {
    idleAt(kOnControl3, 1000);
    ASSERT_TRUE(panel.mouseDown(input.event, kOnControl3, kButtonLeft, 0, 1010));
    // The view notices the press at an idle call, so one is needed here before the state reads as
    // tracking.
    idleAt(kOnControl3, 1020);
    EXPECT_EQ(texts->getState(), ZMultiTextView::kStateTracking);
    // While dragging, the dragged control's text stays whatever is under the mouse.
    panel.mouseMoved(input.event, kOnControl5, kButtonLeft, 0, 1030);
    idleAt(kOnControl5, 1040);
    EXPECT_EQ(visible(), "3");

    panel.mouseUp(input.event, kOnControl5, 0, 0, 1050);
    idleAt(kOnControl5, 1060); // the drag ended here: hold starts at 1060
    EXPECT_EQ(visible(), "3");
    idleAt(kOnControl5, 1300);
    EXPECT_EQ(visible(), "3");
    // The hold lasts 500: 1060 + 500 = 1560 still shows the old text, and 1561 is the first time
    // at which the control under the mouse takes over.
    idleAt(kOnControl5, 1560);
    EXPECT_EQ(visible(), "3");
    idleAt(kOnControl5, 1561);
    EXPECT_EQ(visible(), "5");
}

} // namespace
