/*
 * Checks small drawing helpers that each keep one record for the enabled look and one for the
 * disabled look and paint from it on request. A test fills a record, draws, and compares the text
 * lines the fake canvas wrote, in order, since colours, widths and fonts must be set before the
 * shape that uses them. Bitmap lines give the target rectangle and then the source point, and most
 * of the arithmetic checked here ends up in these two. The last test draws into a real image to
 * check pixels.
 */
#include "addons/effects/toolkit/ZDrawMixins.h"

#include "addons/effects/toolkit/tests/GestureTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using gesture_test::CanvasRig;
using Lines = std::vector<std::string>;

TEST(ZDrawMixins, EveryRecordStartsEmptyAndDrawsNothing) {
    CanvasRig rig;
    ZDrawBack back;
    ZDrawLine line;
    ZDrawText text;
    ZDrawKnob knob;
    ZDrawFont font;
    ZDrawAnim anim;
    ZDrawPile pile;
    const ZRect r{0, 0, 10, 10};
    back.drawBack(rig.canvas, 0, r);
    back.drawDisabledBack(rig.canvas, 0, r);
    line.drawLine(rig.canvas, 0, ZPoint{0, 0}, ZPoint{5, 5});
    text.drawStyledText(rig.canvas, 0, r, "x");
    knob.drawKnob(rig.canvas, 0, r);
    font.drawBitmapFontText(rig.canvas, 0, r, "x");
    anim.drawStripFrame(rig.canvas, 0, r, 0);
    pile.drawPile(rig.canvas, 0, r, 0, 3);
    // The log would also show a stray colour or font call, so an empty record must not touch the
    // canvas at all.
    EXPECT_TRUE(rig.log.empty());

    ZBackRecord b;
    back.getBackRecord(b);
    EXPECT_EQ(b.kind, 0);
    EXPECT_EQ(b.bitmap, nullptr);
    EXPECT_EQ(b.colour, (ZColour{0, 0, 0}));
}

TEST(ZDrawMixins, BackgroundDrawsItsBitmapOrFillsItsColour) {
    CanvasRig rig;
    ZBitmap* skin = rig.bitmap(7);
    ZDrawBack back;
    // (3,4) is where reading starts in the bitmap; it comes back as the last pair of the logged
    // line.
    back.setBackBitmap(skin, ZPoint{3, 4});
    back.setDisabledBackColour(ZColour{1, 2, 3});
    back.drawBack(rig.canvas, 0, ZRect{10, 20, 30, 40});
    back.drawDisabledBack(rig.canvas, 0, ZRect{10, 20, 30, 40});
    EXPECT_EQ(rig.log, (Lines{"screen: bitmap 7 (10,20,30,40) (3,4)", "screen: colour 1,2,3",
                              "screen: fillRect (10,20,30,40)"}));

    // A colour background never reaches for a bitmap, even one still set.
    rig.log.clear();
    back.setBackColour(ZColour{9, 9, 9});
    back.drawBack(rig.canvas, 0, ZRect{0, 0, 5, 5});
    EXPECT_TRUE(rig.entries("bitmap").empty());
    EXPECT_EQ(rig.entries("fillRect"), (Lines{"fillRect (0,0,5,5)"}));

    // The use operations switch kinds without touching the rest of the record.
    rig.log.clear();
    // The bitmap and its source point were kept while the colour was in use, so they need not be
    // set again.
    back.useBackBitmap();
    back.drawBack(rig.canvas, 0, ZRect{0, 0, 5, 5});
    EXPECT_EQ(rig.log, (Lines{"screen: bitmap 7 (0,0,5,5) (3,4)"}));
    rig.log.clear();
    back.useNoBack();
    back.drawBack(rig.canvas, 0, ZRect{0, 0, 5, 5});
    EXPECT_TRUE(rig.log.empty());
}

TEST(ZDrawMixins, LineSetsColourWidthAndStyleThenDraws) {
    CanvasRig rig;
    ZDrawLine line;
    line.setLine(ZColour{10, 20, 30}, 2, 1);
    line.drawLine(rig.canvas, 0, ZPoint{1, 2}, ZPoint{3, 4});
    EXPECT_EQ(rig.log, (Lines{"screen: colour 10,20,30", "screen: lineWidth 2", "screen: lineStyle 1",
                              "screen: moveTo (1,2)", "screen: lineTo (3,4)"}));
    rig.log.clear();
    line.drawDisabledLine(rig.canvas, 0, ZPoint{1, 2}, ZPoint{3, 4});
    EXPECT_TRUE(rig.log.empty()); // the disabled look was never set
}

TEST(ZDrawMixins, StyledTextUsesColourFontAndAlignment) {
    CanvasRig rig;
    ZDrawText text;
    text.setDisabledTextStyle(ZColour{5, 5, 5}, kAlignHCentre | kAlignVCentre, 3, 4);
    text.drawDisabledStyledText(rig.canvas, 0, ZRect{0, 0, 40, 10}, "12.5");
    // The 18 at the end is the two alignment flags joined into one number.
    EXPECT_EQ(rig.log,
              (Lines{"screen: colour 5,5,5", "screen: font 3,4", "screen: text '12.5' (0,0,40,10) 18"}));
}

TEST(ZDrawMixins, HiddenKnobComesBackUnchangedWhenShown) {
    CanvasRig rig;
    ZBitmap* knobImage = rig.bitmap(12);
    ZDrawKnob knob;
    knob.setKnob(knobImage, ZPoint{0, 8});
    // Hiding must leave the bitmap and its source point in the record, because showKnob() takes no
    // arguments to restore them from.
    knob.hideKnob();
    knob.drawKnob(rig.canvas, 0, ZRect{0, 0, 8, 8});
    EXPECT_TRUE(rig.log.empty());
    knob.showKnob();
    knob.drawKnob(rig.canvas, 0, ZRect{0, 0, 8, 8});
    EXPECT_EQ(rig.log, (Lines{"screen: bitmap 12 (0,0,8,8) (0,8)"}));
}

TEST(ZDrawMixins, RecordsCopyInAndOutWhole) {
    CanvasRig rig;
    ZDrawAnim anim;
    ZStripRecord in;
    in.kind = 1;
    in.bitmap = rig.bitmap(3);
    in.frameCount = 5;
    in.frameHeight = 10;
    in.source = ZPoint{2, 0};
    anim.setDisabledStripRecord(in);
    ZStripRecord out;
    anim.getDisabledStripRecord(out);
    EXPECT_EQ(out.kind, 1);
    EXPECT_EQ(out.bitmap, in.bitmap);
    EXPECT_EQ(out.frameCount, 5);
    EXPECT_EQ(out.frameHeight, 10);
    EXPECT_EQ(out.source, (ZPoint{2, 0}));
    // Reuses the filled record on purpose: a kind of 0 can come only from the getter having
    // overwritten the 1.
    anim.getStripRecord(out);
    EXPECT_EQ(out.kind, 0); // the enabled look is separate
}

TEST(ZDrawMixins, StripFramesAreClampedAndStackedVertically) {
    CanvasRig rig;
    ZDrawAnim anim;
    // Frames lie below each other from the source point on, so y is 100 + frame * 22: 430 for
    // frame 15 and 760 for frame 30, the last of 31.
    anim.setStrip(rig.bitmap(4), 31, 22, ZPoint{5, 100});
    struct Case {
        SINT32 frame;
        const char* expected;
    } cases[] = {
        {-1, "bitmap 4 (0,0,22,22) (5,100)"}, // below the strip: frame 0
        {0, "bitmap 4 (0,0,22,22) (5,100)"},  {15, "bitmap 4 (0,0,22,22) (5,430)"},
        {30, "bitmap 4 (0,0,22,22) (5,760)"}, {40, "bitmap 4 (0,0,22,22) (5,760)"}, // past the end: frame 30
    };
    for (const Case& c : cases) {
        rig.log.clear();
        // The target is the whole rectangle whatever the frame; the frame number changes the
        // source point alone.
        anim.drawStripFrame(rig.canvas, 0, ZRect{0, 0, 22, 22}, c.frame);
        EXPECT_EQ(rig.entries("bitmap"), (Lines{c.expected})) << "frame " << c.frame;
    }
}

TEST(ZDrawMixins, StripWithoutFrameHeightUsesTheRectangleHeight) {
    CanvasRig rig;
    ZDrawAnim anim;
    anim.setStrip(rig.bitmap(4), 10, 0, ZPoint{0, 7});
    // The rectangle is 32 - 10 = 22 high, and that stands in for the frame height of 0.
    anim.drawStripFrame(rig.canvas, 0, ZRect{50, 10, 80, 32}, 3);
    EXPECT_EQ(rig.entries("bitmap"), (Lines{"bitmap 4 (50,10,80,32) (0,73)"})); // 7 + 3 * 22
}

TEST(ZDrawMixins, BitmapFontPlacesGlyphsByAlignmentAndCharacterSet) {
    CanvasRig rig;
    ZDrawFont font;
    // A glyph's number is its place in the character set, and glyphs lie below each other in the
    // bitmap: "3" is read at y = 2 + 3 * 8 = 26, glyph 0 at y = 2.
    font.setBitmapFont(rig.bitmap(9), "0123456789", 6, 8, kAlignHCentre | kAlignVCentre, ZPoint{1, 2});
    font.drawBitmapFontText(rig.canvas, 0, ZRect{0, 0, 40, 20}, "3x");
    // Centred: x = (0 + 40 - 12) / 2 = 14, y = (0 + 20 - 8) / 2 = 6; "x" is
    // not in the set and is drawn as glyph 0.
    EXPECT_EQ(rig.entries("bitmap"), (Lines{"bitmap 9 (14,6,20,14) (1,26)", "bitmap 9 (20,6,26,14) (1,2)"}));
}

TEST(ZDrawMixins, BitmapFontAlignmentTable) {
    // The text is 2 * 6 = 12 wide and 8 high in a rectangle from (10,5) to (50,35). Right
    // alignment starts at 50 - 12 = 38 and bottom alignment at 35 - 8 = 27.
    struct Case {
        SINT32 alignment;
        const char* first;
    } cases[] = {
        {kAlignLeft | kAlignTop, "bitmap 9 (10,5,16,13) (0,0)"},
        {0, "bitmap 9 (38,27,44,35) (0,0)"}, // right and bottom by default
        {kAlignRight | kAlignBottom, "bitmap 9 (38,27,44,35) (0,0)"},
        {kAlignHCentre | kAlignTop, "bitmap 9 (24,5,30,13) (0,0)"},   // (10 + 50 - 12) / 2
        {kAlignLeft | kAlignVCentre, "bitmap 9 (10,16,16,24) (0,0)"}, // (5 + 35 - 8) / 2
    };
    for (const Case& c : cases) {
        CanvasRig rig;
        ZDrawFont font;
        font.setBitmapFont(rig.bitmap(9), "ab", 6, 8, c.alignment, ZPoint{0, 0});
        font.drawBitmapFontText(rig.canvas, 0, ZRect{10, 5, 50, 35}, "aa");
        // Stops the test here if a glyph is missing, since the next line reads the first entry.
        ASSERT_EQ(rig.entries("bitmap").size(), 2u);
        EXPECT_EQ(rig.entries("bitmap")[0], c.first) << "alignment " << c.alignment;
    }
}

TEST(ZDrawMixins, CharacterSetIsCutTo255Characters) {
    const std::string longSet(300, 'a');
    ZDrawFont font;
    font.setBitmapFont(nullptr, longSet.c_str(), 1, 1, 0, ZPoint{});
    ZBitmapFontRecord record;
    font.getBitmapFontRecord(record);
    // The 300 characters are cut so that the terminator still fits behind the 255th.
    EXPECT_EQ(std::string(record.charSet), std::string(255, 'a'));

    // A record copied in whole is terminated too.
    std::memset(record.charSet, 'b', sizeof record.charSet);
    // The array was filled to its last byte and has no terminator; without one the string
    // comparison below would read past its end.
    font.setDisabledBitmapFontRecord(record);
    font.getDisabledBitmapFontRecord(record);
    EXPECT_EQ(std::string(record.charSet), std::string(255, 'b'));
}

TEST(ZDrawMixins, PileSplitsBetweenItsTwoBitmaps) {
    // Bitmap 2 gets the strip of split pixels at the chosen end and bitmap 1 the rest. Each source
    // point moves along with its part, so a picture stays in place while the split moves. From the
    // start with split 10, bitmap 1 begins 10 rows down and reads from 200 + 10; from the end,
    // bitmap 2 begins at row 40 and reads from 400 + 40. The horizontal cases do the same with
    // columns.
    struct Case {
        const char* name;
        UINT8 flags;
        SINT32 split;
        Lines expected;
    } cases[] = {
        {"vertical from start", 0, 10, {"bitmap 1 (0,10,20,50) (100,210)", "bitmap 2 (0,0,20,10) (300,400)"}},
        {"vertical from end",
         kZPileFromEnd,
         10,
         {"bitmap 1 (0,0,20,40) (100,200)", "bitmap 2 (0,40,20,50) (300,440)"}},
        {"horizontal from start",
         kZPileHorizontal,
         5,
         {"bitmap 1 (5,0,20,50) (105,200)", "bitmap 2 (0,0,5,50) (300,400)"}},
        {"horizontal from end",
         kZPileHorizontal | kZPileFromEnd,
         5,
         {"bitmap 1 (0,0,15,50) (100,200)", "bitmap 2 (15,0,20,50) (315,400)"}},
        // Split 0: all of A over the rectangle, an empty area of B.
        {"split zero", 0, 0, {"bitmap 1 (0,0,20,50) (100,200)", "bitmap 2 (0,0,20,0) (300,400)"}},
    };
    for (const Case& c : cases) {
        CanvasRig rig;
        ZDrawPile pile;
        pile.setPile(rig.bitmap(1), ZPoint{100, 200}, rig.bitmap(2), ZPoint{300, 400});
        pile.drawPile(rig.canvas, 0, ZRect{0, 0, 20, 50}, c.flags, c.split);
        EXPECT_EQ(rig.entries("bitmap"), c.expected) << c.name;
    }
}

TEST(ZDrawMixins, PileNeedsBothBitmaps) {
    CanvasRig rig;
    ZDrawPile pile;
    pile.setPile(rig.bitmap(1), ZPoint{}, nullptr, ZPoint{});
    // One bitmap is there, but half a pile must not be drawn either.
    pile.drawPile(rig.canvas, 0, ZRect{0, 0, 20, 50}, 0, 5);
    EXPECT_TRUE(rig.log.empty());
}

TEST(ZDrawMixins, DrawingPaintsTheBitmapIntoAnImage) {
    // A canvas backed by a real image, so the test can read back colours instead of log lines.
    toolkit_test::ImageCanvasImp imp(40, 40);
    ZOnscreenCanvas canvas(&imp);
    auto strip = std::make_unique<toolkit_test::FakeBitmapImp>(5, 10, 30, Qt::red);
    // Frame 1 of a three-frame strip is green.
    {
        // The braces end the painter before the strip is moved into the bitmap; a QPainter must
        // not outlive its work on an image that others go on to use.
        QPainter painter(&strip->image());
        painter.fillRect(QRect(0, 10, 10, 10), Qt::green);
    }
    // Takes over the strip, so the pointer must not be used after this line.
    ZBitmap bitmap(std::move(strip), 5);
    ZDrawAnim anim;
    anim.setStrip(&bitmap, 3, 10, ZPoint{0, 0});
    anim.drawStripFrame(canvas, 0, ZRect{20, 20, 30, 30}, 1);
    // Inside the target rectangle. Green shows that reading began at y = 1 * 10; frame 0 or 2
    // would have given red.
    EXPECT_EQ(QColor(imp.pixel(25, 25)), QColor(Qt::green));
    // Outside the target rectangle the canvas must still be transparent.
    EXPECT_EQ(qAlpha(imp.pixel(5, 5)), 0);
}

} // namespace
