/*
 * Drives panes through their public entries and checks what reaches the overridable handlers. A
 * probe pane turns each handler call into a text line with the local point and the event's origin,
 * so one list comparison covers call order, coordinates and arguments together. Events and
 * canvases run on fake back-ends from the test doubles, which hold the times and positions a test
 * sets and log the drawing calls. Views and panes are mostly stack objects linked by plain
 * pointers, so parent and child must cope with either one going first.
 */
#include "addons/effects/toolkit/ZPane.h"
#include "addons/effects/toolkit/ZEditorWrapper.h"
#include "addons/effects/toolkit/ZGuiEditor.h"
#include "addons/effects/toolkit/ZView.h"

#include "ToolkitTestDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using toolkit_test::FakeEventImp;
using toolkit_test::RecordingCanvasImp;
using Log = std::vector<std::string>;

namespace {

// Records what its local handlers see: the local point, the buttons and the
// event's origin during the call.
class PaneProbe : public ZPane {
public:
    explicit PaneProbe(ZGuiEditor* editor = nullptr, const ZRect& rect = ZRect{}) : ZPane(editor) {
        setRect(rect);
    }

    // Records before it moves the origin, so the log shows the origin that the entry set up and
    // not the handler's own change.
    bool mouseDown(ZEvent& event, const ZPoint& p, SINT32 buttons, SINT32, UINT32) override {
        record("down", event, p, buttons);
        event.setOrigin(ZPoint{-999, -999}); // a handler may move the origin; the entry puts it back
        return downAnswer;
    }
    bool mouseMoved(ZEvent& event, const ZPoint& p, SINT32 buttons, SINT32, UINT32) override {
        record("moved", event, p, buttons);
        return true;
    }
    bool mouseUp(ZEvent& event, const ZPoint& p, SINT32 buttons, SINT32, UINT32) override {
        record("up", event, p, buttons);
        return true;
    }
    bool mouseWheel(ZEvent& event, const ZPoint& p, SINT32 delta, UINT32) override {
        record("wheel", event, p, delta);
        return true;
    }
    // A key has no position, so a zero point is logged and the character takes the slot the mouse
    // handlers use for the buttons.
    bool keyDown(ZEvent& event, SINT32 character, SINT32, SINT32, UINT32) override {
        record("key", event, ZPoint{}, character);
        return true;
    }
    // With the default answer of false the press goes on to mouseDown, so an ordinary press logs a
    // "popup" line before its "down" line.
    bool popupPress(ZEvent& event, const ZPoint& p, SINT32 buttons, SINT32, UINT32) override {
        record("popup", event, p, buttons);
        return popupAnswer;
    }
    bool popupEnd(bool accept) override {
        calls.push_back(accept ? "popupEnd accept" : "popupEnd cancel");
        return true;
    }
    void idle(ZEvent& event, const ZPoint& p, SINT32 buttons, SINT32, UINT32) override {
        record("idle", event, p, buttons);
    }
    // Filling for the enabled look and framing for the disabled one lets a canvas log tell which
    // of the two was chosen.
    void drawEnabled(ZCanvas& canvas, UINT32) override { canvas.fillRect(rectNow()); }
    void drawDisabled(ZCanvas& canvas, UINT32) override { canvas.frameRect(rectNow()); }

    ZRect rectNow() const {
        ZRect r;
        getRect(r);
        return r;
    }

    bool downAnswer = true;
    bool popupAnswer = false;
    Log calls;

private:
    // Builds lines such as "down (5,5) 1 origin (15,25)". The expected logs below match this
    // format exactly, so a change here breaks them all.
    void record(const char* what, ZEvent& event, const ZPoint& p, SINT32 extra) {
        ZPoint origin;
        event.getOrigin(origin);
        calls.push_back(std::string(what) + " " + toolkit_test::text(p) + " " + std::to_string(extra) +
                        " origin " + toolkit_test::text(origin));
    }
};

class NullWrapper : public ZEditorWrapper {
public:
    bool effectRequest(SINT32, void*) override { return false; }
    bool getEffectProperty(SINT32, void*) override { return false; }
    void changeParameter(SINT32, float) override {}
    void sizeChanged(SINT32, SINT32) override {}
    // Keeps the code and the raw pointer, so a test can check that the same address arrived and
    // not just an equal value.
    void hostRequest(SINT32 code, void* data) override {
        requests.push_back(code);
        lastData = data;
    }
    ZBitmapImp* createBitmapImp(SINT32) override { return nullptr; }
    ZMatrixMenuImp* createMatrixMenuImp() override { return nullptr; }
    ZTextEditImp* createTextEditImp() override { return nullptr; }
    std::vector<SINT32> requests;
    void* lastData = nullptr;
};

// The event works on the fake back-end through a pointer, so imp must stay declared before event:
// it is then built first and destroyed last.
struct ZPaneEventTest : ::testing::Test {
    FakeEventImp imp;
    ZEvent event{&imp};
};

} // namespace

// The starting tag -2 differs from -1, which the ForTag operations take as a match for any tag.
TEST(ZPaneTest, StartsVisibleDirtyEnabledActiveWithTagMinusTwo) {
    ZPane pane(nullptr);
    EXPECT_TRUE(pane.isVisible());
    EXPECT_TRUE(pane.isDirty());
    EXPECT_TRUE(pane.isEnabled());
    EXPECT_TRUE(pane.isActive());
    EXPECT_EQ(pane.getTag(), -2);
    // Starts with ones so that a getRect that wrote nothing would fail the comparison with the
    // zero rect.
    ZRect r{1, 1, 1, 1};
    pane.getRect(r);
    EXPECT_EQ(r, ZRect{});
}

// The same points are tested twice, first with no active rect set, when the whole pane is hit,
// then with one relative to the pane. Left and top edges belong to a rect, right and bottom edges
// do not: (199,99) hits and (200,60) misses.
TEST_F(ZPaneEventTest, RelativeHitRectIsPlacedAtThePaneAndEdgesAreOutside) {
    PaneProbe pane(nullptr, ZRect{100, 50, 200, 100});
    struct Case {
        ZPoint p;
        bool wholeRect;
        bool relative;
    };
    const Case cases[] = {
        {{100, 50}, true, false},   {{199, 99}, true, false}, {{200, 60}, false, false},
        {{150, 100}, false, false}, {{102, 52}, true, true},  {{109, 59}, true, true},
        {{110, 55}, true, false},   {{105, 60}, true, false}, {{101, 52}, true, false},
        {{99, 50}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pane.findPane(event, c.p, 0, 0, 0) != nullptr, c.wholeRect) << toolkit_test::text(c.p);
    }
    // The rect is given relative to the pane's corner: 100+2 and 50+2 up to 100+10 and 50+10, so
    // hits now run from (102,52) to just before (110,60). The point (109,59) is the last one
    // inside.
    pane.setActiveRect(ZRect{2, 2, 10, 10});
    ZRect active;
    pane.getActiveRect(active);
    EXPECT_EQ(active, (ZRect{102, 52, 110, 60}));
    for (const Case& c : cases) {
        EXPECT_EQ(pane.findPane(event, c.p, 0, 0, 0) != nullptr, c.relative) << toolkit_test::text(c.p);
    }
    ZRect draw;
    pane.getDrawRect(draw);
    EXPECT_EQ(draw, (ZRect{100, 50, 200, 100})) << "a zero drawing rect is the whole rect";
    // Shifted by the pane's corner in the same way: (1,2,3,4) at (100,50) reads back as
    // (101,52,103,54).
    pane.setDrawRect(ZRect{1, 2, 3, 4});
    pane.getDrawRect(draw);
    EXPECT_EQ(draw, (ZRect{101, 52, 103, 54}));
}

// A press counts as double while its time is not past the last press time plus the double-click
// time. Each press becomes the new reference, even one that was itself doubled, so a quick series
// keeps doubling.
TEST_F(ZPaneEventTest, DoubleClickFollowsTheUnsignedPressTimes) {
    PaneProbe pane(nullptr, ZRect{0, 0, 10, 10});
    imp.doubleClickTime = 200;
    struct Press {
        UINT32 time;
        SINT32 buttonsIn;
        bool doubled;
    };
    // The limit is inclusive: 300+200 is 500, so the press at 500 doubles, while 701 is one past
    // 500+200. The press at 800 doubles although the button changed, because only the times are
    // compared.
    const Press presses[] = {
        {150, kButtonLeft, true},                       // the last press time starts at 0
        {300, kButtonLeft, true},                       // within 200 of 150
        {500, kButtonLeft, true},                       // within 200 of 300
        {701, kButtonLeft | kButtonDoubleClick, false}, // a stray bit 8 is cleared
        {800, kButtonRight, true},
        {5000, kButtonLeft, false},
    };
    for (const Press& press : presses) {
        pane.calls.clear();
        ASSERT_TRUE(pane.handleMouseDown(event, ZPoint{1, 1}, press.buttonsIn, 0, press.time));
        // The incoming double-click bit is dropped first, so the expected bit depends on the
        // timing alone.
        const SINT32 expected =
            (press.buttonsIn & ~kButtonDoubleClick) | (press.doubled ? kButtonDoubleClick : 0);
        // Looks at the last line only, because each press is offered to popupPress before it
        // reaches mouseDown.
        EXPECT_EQ(pane.calls.back(), "down (1,1) " + std::to_string(expected) + " origin (0,0)")
            << press.time;
    }
}

TEST_F(ZPaneEventTest, DoubleClickWindowWrapsWithTheClock) {
    PaneProbe pane(nullptr, ZRect{0, 0, 10, 10});
    imp.doubleClickTime = 200;
    // This press only sets the reference time just below the top of the 32-bit range. Its log line
    // is cleared before the press that matters.
    pane.handleMouseDown(event, ZPoint{}, kButtonLeft, 0, 0xFFFFFFF0u);
    pane.calls.clear();
    // 0xFFFFFFF0 + 200 wraps to 184, which is not before 100.
    pane.handleMouseDown(event, ZPoint{}, kButtonLeft, 0, 100);
    // 9 is the left button, 1, plus the double-click bit, 8. The real distance between the presses
    // is 16+100 = 116, within the 200 allowed.
    EXPECT_EQ(pane.calls.back(), "down (0,0) 9 origin (0,0)");
}

// Entries take panel points. The pane's global origin is the sum of its ancestors' corners, 10+5
// and 20+5, so the panel point (20,30) arrives as (5,5).
TEST_F(ZPaneEventTest, EntriesConvertPanelPointsIntoThePanesSpaceAndRestoreTheOrigin) {
    ZView outer(nullptr, ZRect{10, 20, 300, 300});
    ZView inner(nullptr, ZRect{5, 5, 200, 200});
    PaneProbe pane(nullptr, ZRect{0, 0, 50, 50});
    outer.addChild(&inner);
    inner.addChild(&pane);
    ZPoint global;
    pane.getGlobalOrigin(global);
    EXPECT_EQ(global, (ZPoint{15, 25}));

    // An origin unlike both zero and the pane's own makes a missing restore visible at the end of
    // the test.
    event.setOrigin(ZPoint{3, 4});
    EXPECT_TRUE(pane.handleMouseDown(event, ZPoint{20, 30}, kButtonLeft, 0, 1000));
    pane.handleMouseMoved(event, ZPoint{21, 31}, kButtonLeft, 0, 1001);
    pane.handleMouseUp(event, ZPoint{22, 32}, kButtonLeft, 0, 1002);
    pane.handleMouseWheel(event, ZPoint{23, 33}, -2, 1003);
    pane.handleKeyDown(event, 'a', 0, 0, 1004);
    pane.handleIdle(event, ZPoint{24, 34}, 0, 0, 1005);
    // The popup handler comes first and already sees the local point. The wheel line carries the
    // delta in place of buttons, and the key line carries 97, the code of 'a'.
    EXPECT_EQ(pane.calls, (Log{"popup (5,5) 1 origin (15,25)", "down (5,5) 1 origin (15,25)",
                               "moved (6,6) 1 origin (15,25)", "up (7,7) 1 origin (15,25)",
                               "wheel (8,8) -2 origin (15,25)", "key (0,0) 97 origin (15,25)",
                               "idle (9,9) 0 origin (15,25)"}));
    ZPoint after;
    event.getOrigin(after);
    EXPECT_EQ(after, (ZPoint{3, 4})) << "also after a handler moved it";
    // The children live on the stack, so removing them from a view must unlink them without
    // deleting them.
    outer.removeAllChildren();
    inner.removeAllChildren();
}

// Visibility is inherited: hiding the view is enough to make the pane report itself hidden,
// although the pane's own state was not touched.
TEST_F(ZPaneEventTest, HiddenViewHidesDescendantsAndRefusesTheirPresses) {
    ZView view(nullptr, ZRect{0, 0, 100, 100});
    PaneProbe pane(nullptr, ZRect{0, 0, 10, 10});
    view.addChild(&pane);
    view.hide();
    EXPECT_FALSE(pane.isVisible());
    EXPECT_FALSE(pane.handleMouseDown(event, ZPoint{1, 1}, kButtonLeft, 0, 1000));
    // The refusal comes before any handler runs, so not even popupPress is recorded.
    EXPECT_TRUE(pane.calls.empty());
    EXPECT_EQ(view.findPane(event, ZPoint{1, 1}, 0, 0, 0), nullptr);
    // Movement to a pane that cannot take it ends the drag instead.
    EXPECT_TRUE(pane.handleMouseMoved(event, ZPoint{2, 2}, kButtonLeft, 0, 1001));
    // The move is delivered as mouseUp with the same point and buttons, and the entry returns that
    // handler's answer.
    EXPECT_EQ(pane.calls, (Log{"up (2,2) 1 origin (0,0)"}));
    view.show();
    // With the view shown again, the pane's own inactive state is the only reason left to refuse
    // the press.
    pane.setActive(false);
    EXPECT_FALSE(pane.handleMouseDown(event, ZPoint{1, 1}, kButtonLeft, 0, 1000));
    view.removeChild(&pane);
}

// Dirty combines as "either one", enabled and active as "both". That is why both marks must be
// cleared before the pane reads clean.
TEST(ZPaneTest, InheritedStatesCombineWithTheParents) {
    ZView view(nullptr, ZRect{0, 0, 100, 100});
    ZPane pane(nullptr);
    view.addChild(&pane);
    view.setDirty(false);
    pane.setDirty(false);
    EXPECT_FALSE(pane.isDirty());
    view.setDirty(true);
    EXPECT_TRUE(pane.isDirty()) << "a dirty view redraws all descendants";
    view.setEnabled(false);
    EXPECT_FALSE(pane.isEnabled());
    view.setActive(false);
    EXPECT_FALSE(pane.isActive());
    // The pane's own flags stayed true all along, so unlinking it from the disabled, inactive view
    // is enough to bring both answers back.
    view.removeChild(&pane);
    EXPECT_TRUE(pane.isEnabled());
    EXPECT_TRUE(pane.isActive());
}

TEST(ZPaneTest, HideClearsTheDirtyMarkAndShowSetsIt) {
    ZPane pane(nullptr);
    pane.setDirty(false);
    pane.hide();
    EXPECT_FALSE(pane.isVisible());
    EXPECT_FALSE(pane.isDirty());
    // The mark is set by hand on a hidden pane so that a second hide that did its work again would
    // show up by clearing it.
    pane.setDirty(true);
    pane.hide(); // already hidden: nothing changes
    EXPECT_TRUE(pane.isDirty());
    pane.setDirty(false);
    pane.show();
    EXPECT_TRUE(pane.isDirty());
}

TEST(ZPaneTest, SettersMarkDirtyOnlyOnChange) {
    ZPane pane(nullptr);
    pane.setRect(ZRect{1, 2, 3, 4});
    pane.setDirty(false);
    pane.setRect(ZRect{1, 2, 3, 4});
    EXPECT_FALSE(pane.isDirty());
    // Moving keeps the size: a rect of 2 by 2 placed at (10,20) ends at (12,22).
    pane.moveTo(ZPoint{10, 20});
    EXPECT_TRUE(pane.isDirty());
    ZRect r;
    pane.getRect(r);
    EXPECT_EQ(r, (ZRect{10, 20, 12, 22}));
    pane.setDirty(false);
    pane.setEnabled(true);
    EXPECT_FALSE(pane.isDirty());
    pane.setEnabled(false);
    EXPECT_TRUE(pane.isDirty());
    pane.setDirty(false);
    // These three setters change their values but leave the mark alone, unlike setRect and
    // setEnabled, so on their own they do not ask for a redraw.
    pane.setDrawRect(ZRect{0, 0, 1, 1});
    pane.setActive(false);
    pane.setActiveRect(ZRect{0, 0, 1, 1});
    EXPECT_FALSE(pane.isDirty());
}

// Each operation acts when its argument equals the pane's tag or is -1. The calls with 4, 6 and 7
// must leave the pane, tagged 5, as it was.
TEST(ZPaneTest, ForTagOperationsMatchTheTagOrMinusOne) {
    ZPane pane(nullptr);
    pane.setTag(5);
    pane.hideForTag(4);
    EXPECT_TRUE(pane.isVisible());
    pane.hideForTag(5);
    EXPECT_FALSE(pane.isVisible());
    pane.showForTag(-1);
    EXPECT_TRUE(pane.isVisible());
    pane.setEnabledForTag(6, false);
    EXPECT_TRUE(pane.isEnabled());
    pane.setEnabledForTag(-1, false);
    EXPECT_FALSE(pane.isEnabled());
    pane.setActiveForTag(5, false);
    EXPECT_FALSE(pane.isActive());
    // The pane is still dirty here from being shown and disabled above, so a wrong match on 7
    // would be noticed.
    pane.setDirtyForTag(7, false);
    EXPECT_TRUE(pane.isDirty());
    pane.setDirtyForTag(5, false);
    EXPECT_FALSE(pane.isDirty());
}

// Drawing is bracketed by saveState and restoreState, so the clip does not outlast the pane. The
// clip is the drawing rect placed at the pane, 10+1 to 10+5, while the handler still fills its
// whole rect.
TEST(ZPaneTest, DrawClipsToTheDrawRectPicksTheLookAndClearsDirty) {
    Log log;
    RecordingCanvasImp imp(log, "on");
    ZOnscreenCanvas canvas(&imp);
    PaneProbe pane(nullptr, ZRect{10, 10, 30, 20});
    pane.setDrawRect(ZRect{1, 1, 5, 5});
    pane.draw(canvas, 0);
    EXPECT_FALSE(pane.isDirty());
    pane.setEnabled(false);
    pane.draw(canvas, 0);
    // A hidden pane adds nothing, not even a state pair, so the expected log covers just the first
    // two draws.
    pane.hide();
    pane.draw(canvas, 0);
    EXPECT_EQ(log, (Log{"on: saveState", "on: clip (11,11,15,15)", "on: fillRect (10,10,30,20)",
                        "on: restoreState", "on: saveState", "on: clip (11,11,15,15)",
                        "on: frameRect (10,10,30,20)", "on: restoreState"}));
}

// A zero update rect leaves the decision to the dirty mark alone, whereas a non-zero one also
// draws a clean pane that it overlaps.
TEST(ZPaneTest, ZeroUpdateRectNeverDrawsACleanPane) {
    Log log;
    RecordingCanvasImp imp(log, "on");
    ZOnscreenCanvas canvas(&imp);
    PaneProbe pane(nullptr, ZRect{10, 10, 20, 20});
    pane.setDirty(false);
    pane.drawIfNeeded(canvas, 0, ZRect{});
    EXPECT_TRUE(log.empty());
    pane.drawIfNeeded(canvas, 0, ZRect{0, 0, 10, 10}); // touches only at the excluded edge
    // The state pair without a fill between shows that comparing a non-zero update rect touches
    // the canvas state even when nothing is drawn.
    EXPECT_EQ(log, (Log{"on: saveState", "on: restoreState"}));
    log.clear();
    // Overlaps the pane by the single point (19,19), the last one inside. The search ignores the
    // state and clip lines around the fill.
    pane.drawIfNeeded(canvas, 0, ZRect{19, 19, 40, 40});
    EXPECT_NE(std::find(log.begin(), log.end(), "on: fillRect (10,10,20,20)"), log.end());
    log.clear();
    pane.setDirty(true);
    pane.drawIfNeeded(canvas, 0, ZRect{});
    EXPECT_NE(std::find(log.begin(), log.end(), "on: fillRect (10,10,20,20)"), log.end());
}

// The canvas origin shifts the pane's rect to (100,100,110,110) before the comparison, so an
// update rect equal to its unshifted numbers misses it.
TEST(ZPaneTest, UpdateRectIsComparedInTheCanvasSpace) {
    Log log;
    RecordingCanvasImp imp(log, "on");
    ZOnscreenCanvas canvas(&imp);
    canvas.setOrigin(ZPoint{100, 100}); // the pane's parent sits at (100, 100) on the panel
    PaneProbe pane(nullptr, ZRect{0, 0, 10, 10});
    pane.setDirty(false);
    EXPECT_FALSE(pane.needsDrawing(canvas, 0, ZRect{0, 0, 10, 10}));
    EXPECT_TRUE(pane.needsDrawing(canvas, 0, ZRect{105, 105, 106, 106}));
    pane.hide();
    EXPECT_FALSE(pane.needsDrawing(canvas, 0, ZRect{105, 105, 106, 106}));
}

// An accepted popup press ends the handling there and registers the pane with its editor. Ending
// the popup clears that registration and passes the accept flag on to popupEnd.
TEST_F(ZPaneEventTest, AcceptedPopupPressBecomesTheEditorsPopupPaneUntilItEnds) {
    NullWrapper wrapper;
    ZGuiEditor editor(&wrapper);
    PaneProbe pane(&editor, ZRect{0, 0, 10, 10});
    pane.popupAnswer = true;
    EXPECT_TRUE(pane.handleMouseDown(event, ZPoint{1, 1}, kButtonRight, 0, 1000));
    EXPECT_EQ(pane.calls, (Log{"popup (1,1) 4 origin (0,0)"})) << "mouseDown is not called";
    EXPECT_EQ(editor.getPopupPane(), &pane);
    EXPECT_TRUE(pane.handlePopupEnd(true));
    EXPECT_EQ(editor.getPopupPane(), nullptr);
    EXPECT_EQ(pane.calls.back(), "popupEnd accept");

    pane.popupAnswer = false;
    pane.calls.clear();
    // With the popup refused, the same entry falls through to mouseDown and the editor keeps no
    // popup pane.
    pane.handleMouseDown(event, ZPoint{1, 1}, kButtonLeft, 0, 5000);
    EXPECT_EQ(pane.calls, (Log{"popup (1,1) 1 origin (0,0)", "down (1,1) 1 origin (0,0)"}));
    EXPECT_EQ(editor.getPopupPane(), nullptr);
}

TEST(ZPaneTest, HostRequestsPassThroughTheEditorUnchanged) {
    NullWrapper wrapper;
    ZGuiEditor editor(&wrapper);
    ZPane pane(&editor);
    int payload = 0;
    pane.hostRequest(42, &payload);
    EXPECT_EQ(wrapper.requests, (std::vector<SINT32>{42}));
    EXPECT_EQ(wrapper.lastData, &payload);
    ZPane orphan(nullptr);
    orphan.hostRequest(1, nullptr); // no editor: nothing happens
    EXPECT_EQ(pane.getEditor(), &editor);
}

// The link is cut from both sides: a dying pane leaves its view's child list, and a dying view
// clears its children's parent pointer. Without either step a dangling pointer would remain.
TEST(ZPaneTest, DestroyingAPaneUnlinksItFromItsView) {
    ZView view(nullptr, ZRect{0, 0, 10, 10});
    auto pane = std::make_unique<ZPane>(nullptr);
    // The view gets a plain pointer and the unique_ptr stays the owner, so reset really destroys
    // the pane while it is still linked.
    view.addChild(pane.get());
    EXPECT_EQ(pane->getParentView(), &view);
    pane.reset();
    EXPECT_EQ(view.getChildCount(), 0);

    ZPane survivor(nullptr);
    {
        ZView shortLived(nullptr, ZRect{});
        shortLived.addChild(&survivor);
    }
    EXPECT_EQ(survivor.getParentView(), nullptr) << "a view detaches its children, never destroys them";
}

// While a handler runs, event positions are read and written in the pane's space, and the event
// converts them to and from panel points through its origin.
TEST_F(ZPaneEventTest, DuringAHandlerTheEventAnswersInThePanesSpace) {
    struct DragPane : ZPane {
        DragPane() : ZPane(nullptr) { setRect(ZRect{0, 0, 50, 50}); }
        bool mouseDown(ZEvent& event, const ZPoint&, SINT32, SINT32, UINT32) override {
            event.getEventPosition(seenEvent);
            event.setMousePosition(ZPoint{7, 8}); // e.g. a dial pinning the pointer
            event.getMousePosition(seenMouse);
            return true;
        }
        ZPoint seenEvent, seenMouse;
    };
    ZView view(nullptr, ZRect{30, 40, 200, 200});
    DragPane pane;
    view.addChild(&pane);
    // The back-end holds panel points: (35,47) less the view's corner (30,40) gives the (5,7) seen
    // in the handler. In the other direction, (7,8) becomes (37,48).
    imp.position = ZPoint{35, 47};
    pane.handleMouseDown(event, ZPoint{35, 47}, kButtonLeft, 0, 1000);
    EXPECT_EQ(pane.seenEvent, (ZPoint{5, 7}));
    EXPECT_EQ(pane.seenMouse, (ZPoint{7, 8}));
    EXPECT_EQ(imp.mouse, (ZPoint{37, 48})) << "the back-end got the panel point";
    view.removeChild(&pane);
}
