/*
 * Checks how views hold, hit-test and draw their child panes. Tests build small trees from local
 * objects, call draw or drawIfNeeded, and then look either at the pixels of an image canvas or at
 * the calls a recording canvas has logged. Child rectangles are relative to the parent view, so
 * expected positions are sums of corners. Views do not own their children: a pane and its view
 * each unlink from the other when they go away. Dirty flags decide what drawIfNeeded paints, while
 * the offscreen and hover views add layers that are kept between draws.
 */
#include "addons/effects/toolkit/ZView.h"

#include "ToolkitTestDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using toolkit_test::FakeEventImp;
using toolkit_test::ImageCanvasImp;
using toolkit_test::RecordingCanvasImp;
using Log = std::vector<std::string>;

namespace {

// A pane that fills its rectangle with one colour.
class ColourPane : public ZPane {
public:
    ColourPane(const ZRect& rect, ZColour colour) : ZPane(nullptr), m_colour(colour) { setRect(rect); }
    void drawEnabled(ZCanvas& canvas, UINT32) override {
        ZRect r;
        getRect(r);
        canvas.setColour(m_colour);
        canvas.fillRect(r);
        // Counts real paint calls, which shows a repaint even when the pixels come out the same.
        ++draws;
    }
    // Without the dirty flag, drawIfNeeded on a clean view would pass this pane over and the old
    // colour would stay.
    void setColour(ZColour colour) {
        m_colour = colour;
        setDirty(true);
    }
    int draws = 0;

private:
    ZColour m_colour;
};

constexpr ZColour kRed{255, 0, 0};
constexpr ZColour kGreen{0, 255, 0};
constexpr ZColour kBlue{0, 0, 255};

// qRgb sets full alpha, so even a black pane would differ from an untouched pixel, which the tests
// expect as (0,0,0,0).
QRgb rgb(ZColour c) {
    return qRgb(c.red, c.green, c.blue);
}

} // namespace

// Refused calls answer false and leave the list as it was. Removing a child, singly or with all
// the others, also clears its parent pointer, so no pane keeps pointing at a view that has let it
// go.
TEST(ZViewTest, ChildListRefusesNullDuplicatesAndItself) {
    ZView view(nullptr, ZRect{0, 0, 10, 10});
    ZPane a(nullptr), b(nullptr);
    EXPECT_FALSE(view.addChild(nullptr));
    EXPECT_FALSE(view.addChild(&view));
    EXPECT_TRUE(view.addChild(&a));
    EXPECT_FALSE(view.addChild(&a));
    EXPECT_TRUE(view.addChild(&b));
    EXPECT_EQ(view.getChildCount(), 2);
    EXPECT_TRUE(view.hasChild(&b));
    EXPECT_FALSE(view.removeChild(nullptr));
    EXPECT_TRUE(view.removeChild(&a));
    EXPECT_EQ(a.getParentView(), nullptr);
    EXPECT_FALSE(view.removeChild(&a));
    view.removeAllChildren();
    EXPECT_EQ(view.getChildCount(), 0);
    EXPECT_EQ(b.getParentView(), nullptr);
}

// A pane sits in at most one list. Adding it to the second view takes it out of the first, so its
// destructor has just one entry to undo.
TEST(ZViewTest, AddingAPaneToASecondViewMovesIt) {
    ZView first(nullptr, ZRect{}), second(nullptr, ZRect{});
    auto pane = std::make_unique<ZPane>(nullptr);
    first.addChild(pane.get());
    second.addChild(pane.get());
    EXPECT_FALSE(first.hasChild(pane.get()));
    EXPECT_EQ(pane->getParentView(), &second);
    pane.reset(); // unlinks from the one list it is in; the sanitizer catches a stale entry
    EXPECT_EQ(first.getChildCount(), 0);
    EXPECT_EQ(second.getChildCount(), 0);
}

// The later child is on top. (130,130) is (30,30) inside the view and lies in both children, so
// `over` wins; (110,110) is (10,10) and lies only in `under`.
TEST(ZViewTest, FindPaneAnswersTheTopmostHitChildNeverTheView) {
    FakeEventImp imp;
    ZEvent event(&imp);
    ZView view(nullptr, ZRect{100, 100, 200, 200});
    ZPane under(nullptr), over(nullptr);
    under.setRect(ZRect{0, 0, 50, 50});
    over.setRect(ZRect{25, 25, 75, 75});
    view.addChild(&under);
    view.addChild(&over);
    EXPECT_EQ(view.findPane(event, ZPoint{130, 130}, 0, 0, 0), &over);
    EXPECT_EQ(view.findPane(event, ZPoint{110, 110}, 0, 0, 0), &under);
    EXPECT_EQ(view.findPane(event, ZPoint{190, 190}, 0, 0, 0), nullptr) << "inside the view, on no child";
    EXPECT_EQ(view.findPane(event, ZPoint{130, 99}, 0, 0, 0), nullptr) << "outside the view";
    // A hidden pane is left out of the search, and the same point falls through to the pane
    // beneath it.
    over.hide();
    EXPECT_EQ(view.findPane(event, ZPoint{130, 130}, 0, 0, 0), &under);
    view.removeAllChildren();
}

// Only the right and bottom edges move: the child's far corner (30,40) plus the view's origin
// (10,10) gives (40,50). The shrunken child would need no more than (11,11), but the view keeps
// its size.
TEST(ZViewTest, GrowToChildrenEnlargesButNeverShrinks) {
    ZView view(nullptr, ZRect{10, 10, 20, 20});
    ZPane child(nullptr);
    child.setRect(ZRect{5, 5, 30, 40});
    view.addChild(&child);
    view.growToChildren();
    ZRect r;
    view.getRect(r);
    EXPECT_EQ(r, (ZRect{10, 10, 40, 50}));
    child.setRect(ZRect{0, 0, 1, 1});
    view.growToChildren();
    view.getRect(r);
    EXPECT_EQ(r, (ZRect{10, 10, 40, 50}));
    view.removeAllChildren();
}

// With the view at (10,20), `under` covers x 10 to 29 and `over` x 20 to 39, so (25,35) lies in
// both and shows the later one. Right and bottom edges are exclusive: (39,49) is the last green
// pixel and (40,50) is untouched.
TEST(ZViewTest, ChildrenDrawInListOrderAtTheirPlaceInTheView) {
    ImageCanvasImp imp(100, 100);
    ZOnscreenCanvas canvas(&imp);
    ZView view(nullptr, ZRect{10, 20, 90, 90});
    ColourPane under(ZRect{0, 0, 20, 20}, kRed);
    ColourPane over(ZRect{10, 10, 30, 30}, kGreen);
    view.addChild(&under);
    view.addChild(&over);
    view.drawIfNeeded(canvas, 0, ZRect{});
    EXPECT_EQ(imp.pixel(10, 20), rgb(kRed));
    EXPECT_EQ(imp.pixel(25, 35), rgb(kGreen)) << "the later child covers the earlier";
    EXPECT_EQ(imp.pixel(39, 49), rgb(kGreen));
    EXPECT_EQ(imp.pixel(40, 50), qRgba(0, 0, 0, 0));
    // Drawing has to clear the flags of the view and its children, or each later drawIfNeeded
    // would paint them again.
    EXPECT_FALSE(view.isDirty());
    EXPECT_FALSE(over.isDirty());
    view.removeAllChildren();
}

// New panes start dirty, so the first pass paints both. After that only `b` is repainted for its
// new colour, while a dirty view repaints all it holds, clean children included.
TEST(ZViewTest, ACleanViewRedrawsOnlyItsDirtyDescendants) {
    ImageCanvasImp imp(100, 100);
    ZOnscreenCanvas canvas(&imp);
    ZView view(nullptr, ZRect{0, 0, 100, 100});
    ColourPane a(ZRect{0, 0, 10, 10}, kRed);
    ColourPane b(ZRect{20, 0, 30, 10}, kRed);
    view.addChild(&a);
    view.addChild(&b);
    view.drawIfNeeded(canvas, 0, ZRect{});
    EXPECT_EQ(a.draws, 1);
    b.setColour(kBlue);
    view.drawIfNeeded(canvas, 0, ZRect{});
    EXPECT_EQ(a.draws, 1);
    EXPECT_EQ(b.draws, 2);
    EXPECT_EQ(imp.pixel(25, 5), rgb(kBlue));
    view.setDirty(true);
    view.drawIfNeeded(canvas, 0, ZRect{});
    EXPECT_EQ(a.draws, 2);
    EXPECT_EQ(b.draws, 3);
    view.hide();
    // Makes sure there would be something to paint, so the unchanged count is due to the view
    // being hidden.
    a.setDirty(true);
    view.drawIfNeeded(canvas, 0, ZRect{});
    EXPECT_EQ(a.draws, 2) << "a hidden view draws nothing";
    view.removeAllChildren();
}

// The draw rectangle is relative to the pane: (0,0,5,5) on a pane at (10,10) leaves x and y 10 to
// 14 visible. The pane itself fills its full 20 by 20 area, so only the clip can keep (15,15)
// empty.
TEST(ZViewTest, ChildDrawingIsClippedToItsDrawRect) {
    ImageCanvasImp imp(50, 50);
    ZOnscreenCanvas canvas(&imp);
    ZView view(nullptr, ZRect{0, 0, 50, 50});
    ColourPane pane(ZRect{10, 10, 30, 30}, kRed);
    pane.setDrawRect(ZRect{0, 0, 5, 5});
    view.addChild(&pane);
    view.draw(canvas, 0);
    EXPECT_EQ(imp.pixel(14, 14), rgb(kRed));
    EXPECT_EQ(imp.pixel(15, 15), qRgba(0, 0, 0, 0));
    view.removeAllChildren();
}

// The layer has the view's size, 140 - 40 by 80 - 30, and its own origin at (0,0). Children are
// painted there without the view's offset, which is added only when the layer is copied to
// (40,30).
TEST(ZViewTest, OffscreenViewComposesInALayerOfItsRectAndCopiesItBack) {
    Log log;
    RecordingCanvasImp imp(log, "on");
    ZOnscreenCanvas canvas(&imp);
    ZOffscreenView view(nullptr, ZRect{40, 30, 140, 80});
    ColourPane child(ZRect{0, 0, 10, 10}, kRed);
    view.addChild(&child);
    view.drawIfNeeded(canvas, 0, ZRect{});
    EXPECT_EQ(log.front(), "on: createOffscreen (0,0,100,50) -> off1");
    EXPECT_NE(std::find(log.begin(), log.end(), "off1: fillRect (0,0,10,10)"), log.end())
        << "the child at the view's corner lands at the layer's corner";
    EXPECT_EQ(log.back(), "on: copy off1 (40,30,140,80) (0,0)");
    // The second pass must reuse the layer: the copy still happens, but nothing is created or
    // filled.
    log.clear();
    view.drawIfNeeded(canvas, 0, ZRect{});
    EXPECT_EQ(log.back(), "on: copy off1 (40,30,140,80) (0,0)");
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& e) {
                                return e.find("fillRect") != std::string::npos ||
                                       e.find("createOffscreen") != std::string::npos;
                            }),
              0)
        << "the same layer, nothing dirty";

    // A layer of the old size no longer fits, so the next draw has to create a new one of 20 by 20
    // before anything else.
    view.setRect(ZRect{0, 0, 20, 20});
    log.clear();
    view.draw(canvas, 0);
    EXPECT_EQ(log.front(), "on: createOffscreen (0,0,20,20) -> off2");
    EXPECT_EQ(log.back(), "on: copy off2 (0,0,20,20) (0,0)");
    view.removeAllChildren();
}

// Offsets add up through the nesting: 20 + 5 and 10 + 5 put the child's first pixel at (25,15),
// and its last is at (34,24). The pixels just outside must stay transparent, so copying the layer
// may not blacken the unpainted rest of its rectangle.
TEST(ZViewTest, OffscreenViewPixelsLandWhereAPlainViewWouldPutThem) {
    ImageCanvasImp imp(100, 100);
    ZOnscreenCanvas canvas(&imp);
    ZView root(nullptr, ZRect{0, 0, 100, 100});
    ZOffscreenView layered(nullptr, ZRect{20, 10, 60, 50});
    ColourPane child(ZRect{5, 5, 15, 15}, kBlue);
    root.addChild(&layered);
    layered.addChild(&child);
    root.drawIfNeeded(canvas, 0, ZRect{});
    EXPECT_EQ(imp.pixel(25, 15), rgb(kBlue));
    EXPECT_EQ(imp.pixel(34, 24), rgb(kBlue));
    EXPECT_EQ(qAlpha(imp.pixel(35, 25)), 0);
    EXPECT_EQ(qAlpha(imp.pixel(24, 14)), 0);
    layered.removeAllChildren();
    root.removeAllChildren();
}

// The base and hover sub-views are the two children counted here. Content goes into one of these
// and not into the hover view itself.
TEST(ZViewTest, HoverViewDrawsHoverContentOverTheBase) {
    ImageCanvasImp imp(60, 60);
    ZOnscreenCanvas canvas(&imp);
    ZHoverView hover(nullptr, ZRect{0, 0, 60, 60});
    ASSERT_NE(hover.getBaseView(), nullptr);
    EXPECT_EQ(hover.getChildCount(), 2);
    EXPECT_EQ(hover.getBaseView()->getParentView(), &hover);
    ColourPane base(ZRect{0, 0, 60, 60}, kRed);
    ColourPane overlay(ZRect{10, 10, 20, 20}, kGreen);
    hover.getBaseView()->addChild(&base);
    hover.getHoverView()->addChild(&overlay);

    hover.drawIfNeeded(canvas, 0, ZRect{});
    EXPECT_EQ(imp.pixel(15, 15), rgb(kGreen));
    EXPECT_EQ(imp.pixel(30, 30), rgb(kRed));

    // A transient overlay that goes away must not stay behind in the base layer.
    overlay.hide();
    // The test changes only the overlay before this draw, so the red under it has to come back
    // although the base pane was not marked dirty.
    hover.drawIfNeeded(canvas, 0, ZRect{});
    EXPECT_EQ(imp.pixel(15, 15), rgb(kRed));

    // The opposite case: a change in the base has to get through the kept layers to the screen.
    base.setColour(kBlue);
    hover.drawIfNeeded(canvas, 0, ZRect{});
    EXPECT_EQ(imp.pixel(30, 30), rgb(kBlue));
    hover.getBaseView()->removeAllChildren();
    hover.getHoverView()->removeAllChildren();
}

// Two draws must still create two layers in total, not four.
TEST(ZViewTest, HoverViewMakesTwoLayersOnceAndDropsThemWithItself) {
    Log log;
    RecordingCanvasImp imp(log, "on");
    ZOnscreenCanvas canvas(&imp);
    auto hover = std::make_unique<ZHoverView>(nullptr, ZRect{0, 0, 30, 30});
    ZPane inBase(nullptr);
    hover->getBaseView()->addChild(&inBase);
    hover->draw(canvas, 0);
    hover->drawIfNeeded(canvas, 0, ZRect{});
    const auto made = std::count_if(
        log.begin(), log.end(), [](const std::string& e) { return e.rfind("on: createOffscreen", 0) == 0; });
    EXPECT_EQ(made, 2);
    EXPECT_NE(hover->getLayerA(), nullptr);
    EXPECT_NE(hover->getLayerB(), nullptr);
    // Here the view goes before its pane, the reverse of the tests that empty their views by hand.
    // If the sub-views did not detach it, the pane would keep a pointer to a destroyed parent and
    // use it in its own destructor.
    hover.reset();
    EXPECT_EQ(inBase.getParentView(), nullptr) << "the sub-views detach what they hold";
}
