/*
 * Checks how canvases translate drawing calls before a back-end sees them: the canvas adds its
 * origin to target coordinates, and the log of RecordingCanvasImp shows the resulting surface
 * coordinates. Off-screen layers, bitmaps with and without a key colour, and nested state objects
 * are tested the same way. A log must be declared before the back-end that writes to it, since the
 * back-end holds only a reference.
 */
#include "addons/effects/toolkit/ZCanvas.h"
#include "addons/effects/toolkit/ZBitmap.h"

#include "ToolkitTestDoubles.h"

#include <gtest/gtest.h>

using toolkit_test::FakeBitmapImp;
using toolkit_test::RecordingCanvasImp;
using Log = std::vector<std::string>;

TEST(ZCanvasTest, DrawingCallsReachTheBackEndShiftedByTheOrigin) {
    Log log;
    RecordingCanvasImp imp(log, "on");
    ZOnscreenCanvas canvas(&imp);
    canvas.setOrigin(ZPoint{10, 20});
    canvas.fillRect(ZRect{0, 0, 5, 5});
    canvas.frameRect(ZRect{1, 1, 2, 2});
    // The clip is shifted as well: (-10,-20,0,0) plus the origin (10,20) gives (0,0,10,20).
    canvas.setClipRect(ZRect{-10, -20, 0, 0});
    canvas.moveTo(1, 2);
    canvas.lineTo(ZPoint{3, 4});
    canvas.drawText("Hi", ZRect{0, 0, 40, 10}, kAlignHCentre | kAlignVCentre);
    canvas.setColour(ZColour{1, 2, 3});
    EXPECT_EQ(log, (Log{"on: fillRect (10,20,15,25)", "on: frameRect (11,21,12,22)", "on: clip (0,0,10,20)",
                        "on: moveTo (11,22)", "on: lineTo (13,24)", "on: text 'Hi' (10,20,50,30) 18",
                        "on: colour 1,2,3"}));
}

TEST(ZCanvasTest, PolylineLeavesTheCallersPointsUnchanged) {
    Log log;
    RecordingCanvasImp imp(log, "on");
    ZOnscreenCanvas canvas(&imp);
    canvas.setOrigin(ZPoint{100, -5});
    ZPoint points[] = {{0, 0}, {1, 2}, {-3, 4}};
    canvas.drawPolyline(points, 3);
    // Reuses the same array on purpose: had the first call shifted the points in place, this one
    // would shift them again and log (200,-10) as its first point.
    canvas.fillPolygon(points, 3);
    EXPECT_EQ(points[0], (ZPoint{0, 0}));
    EXPECT_EQ(points[1], (ZPoint{1, 2}));
    EXPECT_EQ(points[2], (ZPoint{-3, 4}));
    EXPECT_EQ(log, (Log{"on: polyline (100,-5) (101,-3) (97,-1)", "on: polygon (100,-5) (101,-3) (97,-1)"}));
}

TEST(ZCanvasTest, OffscreenCanvasMapsItsRectOntoTheSurfaceCorner) {
    Log log;
    RecordingCanvasImp imp(log, "on");
    ZOnscreenCanvas target(&imp);
    target.setOrigin(ZPoint{3, 3}); // the target's origin plays no part in the layer
    // The layer is 100 by 50, and its origin is the negated corner of the rectangle, so a fill at
    // (40,30) lands at (0,0) on the new surface.
    ZOffscreenCanvas layer(target, ZRect{40, 30, 140, 80});
    EXPECT_TRUE(layer.isOffscreen());
    EXPECT_FALSE(target.isOffscreen());
    ZPoint origin;
    layer.getOrigin(origin);
    EXPECT_EQ(origin, (ZPoint{-40, -30}));
    layer.fillRect(ZRect{40, 30, 50, 40});
    EXPECT_EQ(log, (Log{"on: createOffscreen (0,0,100,50) -> off1", "off1: fillRect (0,0,10,10)"}));
}

TEST(ZCanvasTest, CopyingALayerBackPlacesItExactlyOverItsRect) {
    Log log;
    RecordingCanvasImp imp(log, "on");
    ZOnscreenCanvas target(&imp);
    const ZRect r{40, 30, 140, 80};
    ZOffscreenCanvas layer(target, r);
    target.setOrigin(ZPoint{5, 7});
    // Two origins are at work. The target's (5,7) moves the rectangle to (45,37,145,87), while the
    // layer's (-40,-30) turns the source point (40,30) into (0,0). The source point is therefore
    // given in the layer's own coordinates.
    target.drawCanvas(layer, r, ZPoint{40, 30});
    EXPECT_EQ(log.back(), "on: copy off1 (45,37,145,87) (0,0)");
}

TEST(ZCanvasTest, TheSourcesKeyColourChoosesTheKeyedPath) {
    Log log;
    RecordingCanvasImp imp(log, "on");
    ZOnscreenCanvas target(&imp);
    ZOffscreenCanvas layer(target, ZRect{0, 0, 10, 10});
    // Drops the createOffscreen entry so that the expected log holds only copies.
    log.clear();
    target.drawCanvas(layer, ZRect{0, 0, 10, 10}, ZPoint{0, 0});
    // Setting a key colour also switches its use on; the flag can then be turned off separately,
    // which brings back the plain copy.
    layer.setKeyColour(ZColour{1, 2, 3});
    EXPECT_TRUE(layer.isKeyColourUsed());
    target.drawCanvas(layer, ZRect{0, 0, 10, 10}, ZPoint{0, 0});
    layer.setKeyColourUsed(false);
    target.drawCanvas(layer, ZRect{0, 0, 10, 10}, ZPoint{0, 0});
    target.drawCanvasBlended(layer, ZRect{0, 0, 10, 10}, ZPoint{0, 0}, 128);
    EXPECT_EQ(log, (Log{"on: copy off1 (0,0,10,10) (0,0)", "on: copyKeyed off1 (0,0,10,10) (0,0) 1,2,3",
                        "on: copy off1 (0,0,10,10) (0,0)", "on: copyBlended off1 (0,0,10,10) (0,0) 128"}));
}

TEST(ZCanvasTest, BitmapSourcePointIsAPositionInTheImageAndIsNotShifted) {
    Log log;
    RecordingCanvasImp imp(log, "on");
    ZOnscreenCanvas canvas(&imp);
    canvas.setOrigin(ZPoint{10, 10});
    ZBitmap bitmap(std::make_unique<FakeBitmapImp>(501, 20, 200));
    // Only the target rectangle gets the origin. The point (0,44) reaches the back-end unchanged,
    // unlike the source point of a canvas copy.
    canvas.drawBitmap(&bitmap, ZRect{0, 0, 20, 22}, ZPoint{0, 44});
    bitmap.setKeyColour(kDefaultKeyColour);
    canvas.drawBitmap(&bitmap, ZRect{0, 0, 20, 22}, ZPoint{0, 44});
    // The key colour is still in use here, yet the blended call takes the blended path and not the
    // keyed one.
    canvas.drawBitmapBlended(&bitmap, ZRect{0, 0, 20, 22}, ZPoint{0, 44}, 7);
    EXPECT_EQ(log, (Log{"on: bitmap 501 (10,10,30,32) (0,44)", "on: bitmapKeyed 501 (10,10,30,32) (0,44)",
                        "on: bitmapBlended 501 (10,10,30,32) (0,44) 7"}));
}

TEST(ZCanvasTest, BitmapWithoutBackEndKeepsItsIdAndDrawsNothing) {
    Log log;
    RecordingCanvasImp imp(log, "on");
    ZOnscreenCanvas canvas(&imp);
    // With no back-end, the id comes from the second argument and the size is zero.
    ZBitmap empty(nullptr, 77);
    EXPECT_EQ(empty.getId(), 77);
    EXPECT_EQ(empty.getWidth(), 0);
    EXPECT_EQ(empty.getHeight(), 0);
    canvas.drawBitmap(&empty, ZRect{0, 0, 5, 5}, ZPoint{});
    canvas.drawBitmap(nullptr, ZRect{0, 0, 5, 5}, ZPoint{});
    EXPECT_TRUE(log.empty());
}

TEST(ZCanvasTest, BitmapAnswersFromItsBackEnd) {
    // The back-end's id 12 wins over the 99 passed beside it.
    ZBitmap bitmap(std::make_unique<FakeBitmapImp>(12, 30, 40), 99);
    EXPECT_EQ(bitmap.getId(), 12);
    EXPECT_EQ(bitmap.getWidth(), 30);
    EXPECT_EQ(bitmap.getHeight(), 40);
    ZColour key;
    bitmap.getKeyColour(key);
    EXPECT_EQ(key, kDefaultKeyColour);
    EXPECT_FALSE(bitmap.isKeyColourUsed());
}

TEST(ZCanvasTest, StateObjectsNestAndRestoreOriginAndBackEndState) {
    Log log;
    RecordingCanvasImp imp(log, "on");
    ZOnscreenCanvas canvas(&imp);
    canvas.setOrigin(ZPoint{1, 2});
    {
        // Construction saves the back-end state and destruction restores it along with the origin.
        // Each block therefore adds one save and one restore to the log, the inner pair nested
        // within the outer.
        ZCanvasStateSt outer(canvas);
        canvas.setOrigin(ZPoint{10, 20});
        {
            ZCanvasStateSt inner(canvas);
            canvas.setOrigin(ZPoint{100, 200});
        }
        ZPoint o;
        canvas.getOrigin(o);
        EXPECT_EQ(o, (ZPoint{10, 20}));
    }
    ZPoint o;
    canvas.getOrigin(o);
    EXPECT_EQ(o, (ZPoint{1, 2}));
    EXPECT_EQ(log, (Log{"on: saveState", "on: saveState", "on: restoreState", "on: restoreState"}));
}

TEST(ZCanvasTest, OnscreenCanvasLeavesItsBackEndAlive) {
    Log log;
    // The test owns the back-end and declares it outside the block, so it must outlive the canvas,
    // which only borrows the pointer.
    auto imp = std::make_unique<RecordingCanvasImp>(log, "on");
    {
        ZOnscreenCanvas canvas(imp.get());
        EXPECT_EQ(canvas.getImp(), imp.get());
    }
    imp->fillRect(ZRect{0, 0, 1, 1}); // still usable (the sanitizer would catch a free)
    EXPECT_EQ(log.size(), 1u);
}

TEST(ZCanvasTest, SettersAndQueriesPassThrough) {
    Log log;
    RecordingCanvasImp imp(log, "on");
    ZOnscreenCanvas canvas(&imp);
    canvas.setLineWidth(2);
    canvas.setLineStyle(3);
    canvas.setFont(4, 5);
    canvas.clearClip();
    // The back-end adds 1 or 2 to the code, so 11 and 12 show that each query reached its own
    // method. Queries are not logged, which is why four entries are expected.
    EXPECT_EQ(canvas.backendQuery1(10, nullptr), 11);
    EXPECT_EQ(canvas.backendQuery2(10, nullptr), 12);
    EXPECT_EQ(log, (Log{"on: lineWidth 2", "on: lineStyle 3", "on: font 4,5", "on: clearClip"}));
}
