// The Qt back-ends: painting into pixmaps, images loaded from files, input
// state and cursor control over a real widget, and the two back-ends that
// decline (in-place text editing and pop-up lists).
#include "addons/effects/toolkit/ZCanvas.h"
#include "addons/effects/toolkit/ZEvent.h"
#include "addons/effects/toolkit/ZVornBitmapImp.h"
#include "addons/effects/toolkit/ZVornCanvasImp.h"
#include "addons/effects/toolkit/ZVornEventImp.h"
#include "addons/effects/toolkit/ZVornMatrixMenuImp.h"
#include "addons/effects/toolkit/ZVornTextEditImp.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <cstring>
#include <memory>
#include <optional>

namespace {

// qRgb gives full alpha, so comparing a pixel with this also checks that it is opaque: red painted
// at half strength would not match.
const QRgb kVornRed = qRgb(255, 0, 0);
const QRgb kVornBlack = qRgb(0, 0, 0);

// Gives a snapshot in plain, non-premultiplied ARGB, so pixels compare directly with qRgb values.
// Drawing done afterwards does not show in it; a test that draws more has to call this again.
QImage vornImageOf(const ZVornCanvasImp& canvas) {
    return canvas.getPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Looks at alpha alone, since the colour channels of a fully transparent pixel carry no meaning.
// Opaque black is therefore ink, which the line test relies on.
bool vornIsClear(QRgb pixel) {
    return qAlpha(pixel) == 0;
}

// Bounding box of every pixel that is not clear.
QRect vornInkBox(const QImage& image) {
    // Starts as a null rectangle, which a union ignores, so a blank image returns an empty box.
    // Ink at (5, 5) and (14, 9) gives QRect(5, 5, 10, 5), as the last inked column and row count.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!vornIsClear(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

// A PNG of two colour halves (left red, right green), written to a temporary folder.
QString vornWriteImage(const QTemporaryDir& dir, int width, int height) {
    // The file name is fixed, so a second call with the same folder replaces the first image. The
    // file lasts as long as the caller's QTemporaryDir, which must still exist when the path is
    // loaded.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgb(255, 0, 0));
    QPainter painter(&image);
    // The green half takes the odd column: a width of 5 gives red in 0..1 and green in 2..4.
    painter.fillRect(QRect(width / 2, 0, width - width / 2, height), QColor(0, 255, 0));
    // Painting has to be finished before the image is saved below.
    painter.end();
    const QString path = dir.filePath(QStringLiteral("skin.png"));
    // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used in
    // a function that returns a string.
    EXPECT_TRUE(image.save(path));
    return path;
}

} // namespace

// The two sides differ in length, so a bitmap that mixed up width and height would fail.
TEST(ZVornBitmapImpTest, LoadsTheImageAndKeepsTheId) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ZVornBitmapImp bitmap(500, vornWriteImage(dir, 40, 20));
    EXPECT_EQ(bitmap.getId(), 500);
    EXPECT_EQ(bitmap.getWidth(), 40);
    EXPECT_EQ(bitmap.getHeight(), 20);
}

// A failed load shows in the zero size, not in the id, which stays as given. The drawing half then
// passes the empty bitmap to a canvas and expects every pixel to be still clear.
TEST(ZVornBitmapImpTest, AnUnloadablePathGivesAnEmptyBitmapThatDrawsNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ZVornBitmapImp missing(7, dir.filePath(QStringLiteral("nowhere.png")));
    EXPECT_EQ(missing.getId(), 7);
    EXPECT_EQ(missing.getWidth(), 0);
    EXPECT_EQ(missing.getHeight(), 0);

    ZVornOnscreenCanvasImp canvas(ZRect{0, 0, 20, 20});
    canvas.drawBitmap(&missing, ZRect{0, 0, 20, 20}, ZPoint{0, 0});
    EXPECT_TRUE(vornInkBox(vornImageOf(canvas)).isEmpty());
}

// Right and bottom are exclusive when a canvas is sized: {10, 10, 110, 60} gives 110 - 10 = 100 by
// 60 - 10 = 50 pixels. The position of the rectangle does not move the pen, which starts at (0,
// 0).
TEST(ZVornCanvasImpTest, OwnsAPixmapOfTheRectanglesSize) {
    ZVornOnscreenCanvasImp canvas(ZRect{10, 10, 110, 60});
    EXPECT_EQ(canvas.getPixmap().width(), 100);
    EXPECT_EQ(canvas.getPixmap().height(), 50);
    EXPECT_TRUE(canvas.getPainter().isActive());
    EXPECT_EQ(canvas.getPenPosition(), (ZPoint{0, 0}));

    std::unique_ptr<ZCanvasImp> offscreen = canvas.createOffscreen(ZRect{5, 5, 35, 25});
    // The factory returns the base type, so the cast checks which class was made and gives access
    // to getPixmap. It must not be null before the size is read: 35 - 5 by 25 - 5.
    auto* layer = dynamic_cast<ZVornOffscreenCanvasImp*>(offscreen.get());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getPixmap().size(), QSize(30, 20));
}

// Left equals right here, so the width is 0 although the height is 30, and one empty side is
// enough for a null pixmap. The calls below, the saveState and restoreState pair included, must
// then cope with a painter that is not active.
TEST(ZVornCanvasImpTest, AnEmptyRectangleGivesASurfaceThatIgnoresDrawing) {
    ZVornOffscreenCanvasImp canvas(ZRect{10, 10, 10, 40});
    EXPECT_TRUE(canvas.getPixmap().isNull());
    EXPECT_FALSE(canvas.getPainter().isActive());
    canvas.saveState();
    canvas.setColour(ZColour{255, 0, 0});
    canvas.fillRect(ZRect{0, 0, 5, 5});
    canvas.drawText("x", ZRect{0, 0, 5, 5}, kAlignLeft);
    canvas.restoreState();
    EXPECT_TRUE(canvas.getPixmap().isNull());
}

// A fill reaches one pixel past the rectangle's size: {0, 0, 10, 10} is 10 wide but inks columns
// and rows 0 to 10. Other tests here count on this when they work out their expected pixels.
TEST(ZVornCanvasImpTest, FillRectPaintsOutlineAndInsideInTheColour) {
    ZVornOnscreenCanvasImp canvas(ZRect{0, 0, 20, 20});
    canvas.saveState();
    // Set after saveState, which resets pen and brush to black; the other way round the fill would
    // not be red.
    canvas.setColour(ZColour{255, 0, 0});
    canvas.fillRect(ZRect{0, 0, 10, 10});
    const QImage image = vornImageOf(canvas);
    for (const QPoint& p : {QPoint(0, 0), QPoint(9, 0), QPoint(0, 9), QPoint(5, 5), QPoint(9, 9)})
        EXPECT_EQ(image.pixel(p), kVornRed) << p.x() << "," << p.y();
    // The one-pixel outline is drawn along the right and bottom edges too.
    EXPECT_EQ(image.pixel(10, 10), kVornRed);
    // Just outside the outline, to show that the extra edge is one pixel and not more.
    EXPECT_TRUE(vornIsClear(image.pixel(12, 12)));
    EXPECT_TRUE(vornIsClear(image.pixel(15, 3)));
    canvas.restoreState();
}

// The texts a surface shows, as the manual reads them: each as drawn, gone
// once painted over, brought along by a copy from another surface.
TEST(ZVornCanvasImpTest, KeepsTheTextsItShows) {
    ZVornOnscreenCanvasImp canvas(ZRect{0, 0, 100, 40});
    canvas.saveState();
    canvas.setColour(ZColour{10, 20, 30});
    // Kept as position and size, not as two corners: {10, 5, 60, 17} becomes QRectF(10, 5, 50,
    // 12).
    canvas.drawText("SPEED", ZRect{10, 5, 60, 17}, kAlignHCentre);
    canvas.drawText("MIX", ZRect{60, 5, 90, 17}, kAlignLeft);
    ASSERT_EQ(canvas.drawnTexts().size(), 2);
    // The checks on this entry come before the next drawText, which changes the list it belongs
    // to.
    const ZVornCanvasImp::DrawnText& speed = canvas.drawnTexts().first();
    EXPECT_EQ(speed.text, QStringLiteral("SPEED"));
    EXPECT_EQ(speed.rect, QRectF(10, 5, 50, 12));
    EXPECT_EQ(speed.alignment, Qt::AlignHCenter);
    EXPECT_EQ(speed.colour, QColor(10, 20, 30));
    EXPECT_EQ(speed.font, zVornPanelFont());
    // Drawn again in its place: the new text stands for it.
    canvas.drawText("SPEED 2", ZRect{10, 5, 60, 17}, kAlignHCentre);
    ASSERT_EQ(canvas.drawnTexts().size(), 2);
    // The replacement is added at the end and the old entry goes, so the order is now MIX, SPEED 2
    // and the count stays at two.
    EXPECT_EQ(canvas.drawnTexts().last().text, QStringLiteral("SPEED 2"));
    // Filled over, a text is gone; a fill that leaves most of it keeps it.
    canvas.fillRect(ZRect{60, 5, 90, 17});
    // Covers about 4 of the 50 units of SPEED 2's width, so that text stays, whereas the fill
    // before it covered the whole rectangle of MIX.
    canvas.fillRect(ZRect{10, 5, 14, 17});
    ASSERT_EQ(canvas.drawnTexts().size(), 1);
    EXPECT_EQ(canvas.drawnTexts().first().text, QStringLiteral("SPEED 2"));
    // A layer's texts come with the area copied from it, where they land.
    std::unique_ptr<ZCanvasImp> layer = canvas.createOffscreen(ZRect{0, 0, 40, 20});
    auto* offscreen = dynamic_cast<ZVornCanvasImp*>(layer.get());
    ASSERT_NE(offscreen, nullptr);
    offscreen->saveState();
    offscreen->drawText("TYPE", ZRect{2, 2, 30, 14}, kAlignLeft);
    offscreen->drawText("OUT", ZRect{30, 2, 40, 14}, kAlignLeft);
    // The copied area is 30 by 12 and starts at (2, 2), so it spans 2..32 across. TYPE (2..30)
    // lies inside and moves by (48, 18) to QRectF(50, 20, 28, 12). OUT (30..40) has only 2 of its
    // 10 units inside and is not taken over, so the count is two: SPEED 2 and TYPE.
    canvas.copyCanvas(offscreen, ZRect{50, 20, 80, 32}, ZPoint{2, 2});
    offscreen->restoreState();
    ASSERT_EQ(canvas.drawnTexts().size(), 2);
    EXPECT_EQ(canvas.drawnTexts().last().text, QStringLiteral("TYPE"));
    EXPECT_EQ(canvas.drawnTexts().last().rect, QRectF(50, 20, 28, 12));
    canvas.restoreState();
}

TEST(ZVornCanvasImpTest, SaveStateSetsTheDrawingDefaultsAndRestoreStateUndoesThem) {
    ZVornOnscreenCanvasImp canvas(ZRect{0, 0, 20, 20});
    // The same painter the canvas draws with, so state set here directly is what saveState has to
    // replace and restoreState has to bring back.
    QPainter& painter = canvas.getPainter();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Each property differs from the default expected below, so a saveState that left one of them
    // alone would be noticed.
    painter.setPen(QPen(QColor(0, 0, 255), 3, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));

    canvas.saveState();
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
    // Text is smoothed; shapes and bitmaps stay sharp.
    EXPECT_TRUE(painter.testRenderHint(QPainter::TextAntialiasing));
    EXPECT_FALSE(painter.testRenderHint(QPainter::SmoothPixmapTransform));
    EXPECT_EQ(painter.pen().capStyle(), Qt::FlatCap);
    EXPECT_EQ(painter.pen().joinStyle(), Qt::MiterJoin);
    EXPECT_EQ(painter.pen().style(), Qt::SolidLine);
    EXPECT_EQ(painter.pen().width(), 1);
    EXPECT_EQ(painter.pen().color(), QColor(0, 0, 0, 255));
    EXPECT_EQ(painter.brush().color(), QColor(0, 0, 0, 255));
    EXPECT_EQ(painter.brush().style(), Qt::SolidPattern);
    // The size is set in pixels, not points, so it does not vary with the screen's resolution.
    EXPECT_EQ(painter.font().pixelSize(), 10);
    EXPECT_EQ(painter.font().families().value(0), QStringLiteral("DejaVu Sans Condensed"));
    // Tests the single flag, as the strategy is a bit mask that may hold other preferences as
    // well.
    EXPECT_EQ(painter.font().styleStrategy() & QFont::NoAntialias, 0);

    // One call colours both pen and brush; fillRect needs the two to agree, as it draws an outline
    // and an inside.
    canvas.setColour(ZColour{10, 20, 30});
    EXPECT_EQ(painter.pen().color(), QColor(10, 20, 30, 255));
    EXPECT_EQ(painter.brush().color(), QColor(10, 20, 30, 255));

    canvas.restoreState();
    // The state from before saveState is back, and the colour set in between is gone with it.
    EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
    EXPECT_EQ(painter.pen().width(), 3);
    EXPECT_EQ(painter.pen().color(), QColor(0, 0, 255));
}

TEST(ZVornCanvasImpTest, ClippingLimitsFillsUntilCleared) {
    ZVornOnscreenCanvasImp canvas(ZRect{0, 0, 30, 30});
    canvas.saveState();
    canvas.setColour(ZColour{255, 0, 0});
    // The clip's right and bottom are exclusive, unlike a fill's: {5, 5, 15, 10} lets columns
    // 5..14 and rows 5..9 through, hence the box of 10 by 5.
    canvas.setClipRect(ZRect{5, 5, 15, 10});
    canvas.fillRect(ZRect{0, 0, 29, 29});
    EXPECT_EQ(vornInkBox(vornImageOf(canvas)), QRect(5, 5, 10, 5));

    // Without this the black fill at (20, 20) would fall wholly outside the clip and leave
    // nothing.
    canvas.clearClip();
    canvas.setColour(ZColour{0, 0, 0});
    canvas.fillRect(ZRect{20, 20, 25, 25});
    EXPECT_EQ(vornImageOf(canvas).pixel(22, 22), kVornBlack);
    // A new clip replaces the old one rather than narrowing it.
    canvas.setClipRect(ZRect{0, 0, 3, 3});
    // The two clips have no pixel in common. If the second narrowed the first, the fill would
    // paint nothing and (27, 1) would be clear; if the first still counted, (1, 1) would be red.
    canvas.setClipRect(ZRect{26, 0, 30, 3});
    canvas.setColour(ZColour{255, 0, 0});
    canvas.fillRect(ZRect{0, 0, 29, 2});
    const QImage image = vornImageOf(canvas);
    EXPECT_TRUE(vornIsClear(image.pixel(1, 1)));
    EXPECT_EQ(image.pixel(27, 1), kVornRed);
    canvas.restoreState();
}

// The two lines form a corner, (2, 5) to (12, 5) to (12, 15), and the second has no moveTo because
// lineTo leaves the pen at its end. No colour is set, so they come out in saveState's black.
TEST(ZVornCanvasImpTest, LinesRunFromThePenPositionWhichFollowsThem) {
    ZVornOnscreenCanvasImp canvas(ZRect{0, 0, 20, 20});
    canvas.saveState();
    canvas.moveTo(ZPoint{2, 5});
    EXPECT_EQ(canvas.getPenPosition(), (ZPoint{2, 5}));
    canvas.lineTo(ZPoint{12, 5});
    canvas.lineTo(ZPoint{12, 15});
    EXPECT_EQ(canvas.getPenPosition(), (ZPoint{12, 15}));
    const QImage image = vornImageOf(canvas);
    EXPECT_EQ(image.pixel(2, 5), kVornBlack);
    EXPECT_EQ(image.pixel(8, 5), kVornBlack);
    EXPECT_EQ(image.pixel(12, 10), kVornBlack);
    // Checks one pixel short of the end point, so the test does not settle whether the pixel at
    // (12, 15) itself is painted.
    EXPECT_EQ(image.pixel(12, 14), kVornBlack);
    // The two points lie inside the corner, where ink would mean that the path had been closed or
    // filled.
    EXPECT_TRUE(vornIsClear(image.pixel(7, 10)));
    EXPECT_TRUE(vornIsClear(image.pixel(2, 10)));
    canvas.restoreState();
}

// These calls are accepted and leave no trace: no ink, a pen width still at 1 after
// setLineWidth(4), and 0 from both queries.
TEST(ZVornCanvasImpTest, TheOperationsWithoutAQtFormDrawNothing) {
    ZVornOnscreenCanvasImp canvas(ZRect{0, 0, 20, 20});
    canvas.saveState();
    canvas.setLineWidth(4);
    canvas.setLineStyle(2);
    canvas.setFont(3, 4);
    canvas.frameRect(ZRect{2, 2, 18, 18});
    // A triangle over half the canvas, so that any drawing of it would show in the ink box.
    const ZPoint points[] = {{0, 0}, {19, 19}, {0, 19}};
    canvas.drawPolyline(points, 3);
    canvas.fillPolygon(points, 3);
    int data = 0;
    EXPECT_EQ(canvas.backendQuery1(5, &data), 0);
    EXPECT_EQ(canvas.backendQuery2(5, &data), 0);
    EXPECT_TRUE(vornInkBox(vornImageOf(canvas)).isEmpty());
    EXPECT_EQ(canvas.getPainter().pen().width(), 1);
    canvas.restoreState();
}

// Judges alignment by the gaps between the ink and the box, since exact glyph pixels depend on the
// font. Each case draws on a fresh canvas, so its ink is not mixed with that of the case before.
TEST(ZVornCanvasImpTest, TextFollowsTheAlignmentFlags) {
    struct Case {
        const char* name;
        SINT32 flags;
    };
    const Case cases[] = {{"centred", kAlignHCentre | kAlignVCentre},
                          {"top left", kAlignLeft | kAlignTop},
                          {"bottom right", kAlignRight | kAlignBottom}};
    const QRect box(10, 10, 80, 40);
    for (const Case& c : cases) {
        ZVornOnscreenCanvasImp canvas(ZRect{0, 0, 100, 60});
        canvas.saveState();
        // QRect's right() and bottom() name the last pixel inside (89 and 49), whereas ZRect ends
        // one past it, hence the + 1 to get {10, 10, 90, 50}.
        canvas.drawText("MMM", ZRect{box.left(), box.top(), box.right() + 1, box.bottom() + 1}, c.flags);
        canvas.restoreState();
        const QRect ink = vornInkBox(vornImageOf(canvas));
        ASSERT_FALSE(ink.isEmpty()) << c.name;
        EXPECT_TRUE(box.contains(ink)) << c.name;
        const int leftGap = ink.left() - box.left();
        const int rightGap = box.right() - ink.right();
        const int topGap = ink.top() - box.top();
        const int bottomGap = box.bottom() - ink.bottom();
        // The branch is picked by the horizontal flag alone, and the vertical checks come along
        // with it. A new case such as top right would need a branch of its own.
        if (c.flags & kAlignHCentre) {
            // A few pixels of tolerance allow for the font's own spacing around the glyphs and for
            // odd remainders when the gap is halved.
            EXPECT_LE(std::abs(leftGap - rightGap), 3) << c.name;
            EXPECT_LE(std::abs(topGap - bottomGap), 4) << c.name;
        } else if (c.flags & kAlignLeft) {
            EXPECT_LT(leftGap, 5) << c.name;
            EXPECT_LT(topGap, 6) << c.name;
            // A wide gap on the far side shows that the text is really pushed to one edge; a small
            // near gap alone would also fit text that fills the box.
            EXPECT_GT(rightGap, 30) << c.name;
        } else {
            EXPECT_LT(rightGap, 5) << c.name;
            EXPECT_LT(bottomGap, 6) << c.name;
            EXPECT_GT(leftGap, 30) << c.name;
        }
    }
}

TEST(ZVornCanvasImpTest, CopiesAnotherCanvasAreaIntoTheRectangle) {
    ZVornOnscreenCanvasImp screen(ZRect{0, 0, 40, 40});
    std::unique_ptr<ZCanvasImp> layer = screen.createOffscreen(ZRect{0, 0, 20, 20});
    layer->saveState();
    layer->setColour(ZColour{255, 0, 0});
    layer->fillRect(ZRect{10, 10, 19, 19}); // red from (10, 10) to (19, 19)

    // The rectangle is the target and the point is the top left of the source. Layer pixels
    // (10..19, 10..19) land on (0..9, 0..9), so (10, 10) on the screen stays clear.
    screen.copyCanvas(layer.get(), ZRect{0, 0, 10, 10}, ZPoint{10, 10});
    // Screen pixel (25, 5) comes from layer pixel (15, 15), which is red.
    screen.copyCanvasKeyed(layer.get(), ZRect{20, 0, 30, 10}, ZPoint{10, 10}, kDefaultKeyColour);
    screen.copyCanvasBlended(layer.get(), ZRect{0, 20, 10, 30}, ZPoint{0, 0}, 128);
    const QImage image = vornImageOf(screen);
    EXPECT_EQ(image.pixel(0, 0), kVornRed);
    EXPECT_EQ(image.pixel(9, 9), kVornRed);
    EXPECT_TRUE(vornIsClear(image.pixel(10, 10)));
    EXPECT_EQ(image.pixel(25, 5), kVornRed);
    // The blended copy took the layer's clear corner: nothing shows there.
    EXPECT_TRUE(vornIsClear(image.pixel(5, 25)));
    layer->restoreState();
}

// Source and target are one surface. The fill inks 0..4 because of its outline, so the 5 by 5 copy
// is red up to its far corner: (14, 14) comes from (4, 4). The source must be unchanged
// afterwards.
TEST(ZVornCanvasImpTest, CopyingWithinOneCanvasReadsTheAreaBeforeWriting) {
    ZVornOnscreenCanvasImp canvas(ZRect{0, 0, 20, 20});
    canvas.saveState();
    canvas.setColour(ZColour{255, 0, 0});
    canvas.fillRect(ZRect{0, 0, 4, 4});
    canvas.copyCanvas(&canvas, ZRect{10, 10, 15, 15}, ZPoint{0, 0});
    const QImage image = vornImageOf(canvas);
    EXPECT_EQ(image.pixel(12, 12), kVornRed);
    EXPECT_EQ(image.pixel(14, 14), kVornRed);
    EXPECT_EQ(image.pixel(2, 2), kVornRed);
    canvas.restoreState();
}

// The keyed and blended calls draw just as the plain one does, so their extra argument makes no
// difference to the pixels.
TEST(ZVornCanvasImpTest, DrawsABitmapAreaWithoutKeyingOrBlending) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ZVornBitmapImp bitmap(3, vornWriteImage(dir, 20, 10)); // red (0..9), green (10..19)
    ZVornOnscreenCanvasImp canvas(ZRect{0, 0, 30, 30});
    // Source column 10 is the first green one, so this target is green throughout.
    canvas.drawBitmap(&bitmap, ZRect{0, 0, 10, 10}, ZPoint{10, 0});
    // The area drawn is the red half and red is also the key, so working keying would leave this
    // square clear.
    canvas.drawBitmapKeyed(&bitmap, ZRect{10, 10, 20, 20}, ZPoint{0, 0}, ZColour{255, 0, 0});
    // Reads columns 5..14, five red and then five green: target column 22 comes from 7 (red) and
    // 27 from 12 (green). The comparison asks for full alpha although 10 is passed.
    canvas.drawBitmapBlended(&bitmap, ZRect{20, 20, 30, 30}, ZPoint{5, 0}, 10);
    const QImage image = vornImageOf(canvas);
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(15, 15), kVornRed); // the key colour is drawn
    EXPECT_EQ(image.pixel(22, 25), kVornRed); // full strength
    EXPECT_EQ(image.pixel(27, 25), qRgb(0, 255, 0));
    EXPECT_TRUE(vornIsClear(image.pixel(15, 5)));
}

TEST(ZVornCanvasImpTest, APanelCanvasOverTheBackEndShiftsByItsOrigin) {
    // Declared before the wrapper, so it is destroyed after it; the pixels are also read from
    // here, as this is where the wrapper's drawing ends up.
    ZVornOnscreenCanvasImp imp(ZRect{0, 0, 30, 30});
    ZOnscreenCanvas canvas(&imp);
    canvas.saveState();
    canvas.setOrigin(ZPoint{10, 10});
    canvas.setColour(ZColour{255, 0, 0});
    canvas.fillRect(ZRect{0, 0, 5, 5});
    canvas.restoreState();
    // The origin moves the fill from (0, 0) to (10, 10), and the outline makes 5 units into 6
    // pixels.
    EXPECT_EQ(vornInkBox(vornImageOf(imp)), QRect(10, 10, 6, 6));
}

TEST(ZVornEventImpTest, AnswersTheStateItWasMadeWith) {
    QElapsedTimer clock;
    clock.start();
    ZVornEventImp imp(nullptr, &clock, ZPoint{12, 34}, kButtonLeft | kButtonRight, kModifierShift);
    ZPoint position;
    imp.getEventPosition(position);
    EXPECT_EQ(position, (ZPoint{12, 34}));
    EXPECT_EQ(imp.getButtons(), kButtonLeft | kButtonRight);
    EXPECT_EQ(imp.getModifiers(), kModifierShift);
    EXPECT_EQ(imp.getDoubleClickTime(), 200);
    // The exact time cannot be known, so it is bracketed by two readings of the same clock.
    const qint64 before = clock.elapsed();
    const UINT32 time = imp.getElapsedTime();
    const qint64 after = clock.elapsed();
    EXPECT_GE(static_cast<qint64>(time), before);
    EXPECT_LE(static_cast<qint64>(time), after);

    // Without a clock (or before it runs) time stands at 0; without a widget
    // the mouse is where the event happened.
    QElapsedTimer idle;
    ZVornEventImp bare(nullptr, &idle, ZPoint{1, 2}, 0, 0);
    EXPECT_EQ(bare.getElapsedTime(), 0u);
    ZVornEventImp none(nullptr, nullptr, ZPoint{1, 2}, 0, 0);
    EXPECT_EQ(none.getElapsedTime(), 0u);
    ZPoint mouse;
    none.getMousePosition(mouse);
    EXPECT_EQ(mouse, (ZPoint{1, 2}));
    // There is no widget to act on, so these calls only have to return.
    none.hideCursor();
    none.showCursor();
    none.setMousePosition(ZPoint{3, 4});
}

namespace {

// Stands where the host page stands: every press becomes a toolkit event over
// the Qt back-end; a press hides the cursor and pins it to the press point.
class VornPressWidget : public QWidget {
public:
    // Started once per widget, so the events of later presses measure from the same moment.
    VornPressWidget() { clock.start(); }

    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        // Replaces the event of the press before, so a pointer to the old one must not be kept. It
        // is a member and not a local because the test goes on using it after the handler returns.
        // The button is given as left whichever was pressed.
        imp.emplace(this, &clock, ZPoint{at.x(), at.y()}, kButtonLeft, 0);
        ZEvent toolkitEvent(&*imp);
        toolkitEvent.hideCursor();
        ZPoint press;
        toolkitEvent.getEventPosition(press);
        // Pins to the event's own position in widget coordinates, the same ones getEventPosition
        // answers in.
        toolkitEvent.setMousePosition(press);
    }

    // Declared before imp, which holds its address, and so destroyed after it.
    QElapsedTimer clock;
    std::optional<ZVornEventImp> imp;
};

} // namespace

TEST(ZVornEventImpTest, AHiddenCursorStaysAtThePressPointUntilShownAgain) {
    // A child of the page's window: showing the cursor gives back the parent's shape.
    QWidget window;
    // A shape other than the default arrow, so that inheriting it from the window can be told
    // apart from a plain reset.
    window.setCursor(Qt::CrossCursor);
    window.resize(300, 200);
    window.move(200, 150);
    auto* child = new VornPressWidget;
    // From here on the window owns the child and deletes it, so the test does not.
    child->setParent(&window);
    child->setGeometry(20, 10, 120, 80);
    VornPressWidget& widget = *child;
    window.show();

    // Puts the cursor away from the press point first; otherwise finding it at (40, 30) later
    // would prove nothing.
    QCursor::setPos(widget.mapToGlobal(QPoint(5, 5)));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(40, 30), QPointF(widget.mapToGlobal(QPoint(40, 30))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Delivered synchronously, so the handler has finished and imp can be checked on the next
    // line.
    QApplication::sendEvent(&widget, &press);
    ASSERT_TRUE(widget.imp.has_value());
    EXPECT_EQ(widget.cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(widget.mapFromGlobal(QCursor::pos()), QPoint(40, 30));
    ZPoint mouse;
    widget.imp->getMousePosition(mouse);
    EXPECT_EQ(mouse, (ZPoint{40, 30}));

    widget.imp->setMousePosition(ZPoint{70, 10});
    // Answers where the mouse is now, not where the event happened: (70, 10) instead of (40, 30).
    widget.imp->getMousePosition(mouse);
    EXPECT_EQ(mouse, (ZPoint{70, 10}));

    widget.imp->showCursor();
    // With the attribute off the widget has no cursor of its own, and cursor() answers with the
    // parent's. A showCursor that set an arrow would fail both checks.
    EXPECT_FALSE(widget.testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(widget.cursor().shape(), Qt::CrossCursor);
    // Choosing a shape is not offered on this platform.
    widget.imp->setCursor(ZCursor{5});
    widget.imp->resetCursor();
    EXPECT_FALSE(widget.testAttribute(Qt::WA_SetCursor));
}

TEST(ZVornEventImpTest, APageWidgetShowsTheOnscreenCanvasItPaintedInto) {
    // The host page copies the on-screen pixmap onto its widget when it paints.
    class VornPaintWidget : public QWidget {
    public:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            // Target and pixmap are both 40 by 30, so nothing is scaled and canvas pixels can be
            // compared one to one.
            painter.drawPixmap(QRect(QPoint(0, 0), size()), canvas.getPixmap());
        }
        ZVornOnscreenCanvasImp canvas{ZRect{0, 0, 40, 30}};
    };
    VornPaintWidget widget;
    widget.setFixedSize(40, 30);
    widget.canvas.saveState();
    widget.canvas.setColour(ZColour{0, 0, 255});
    // Ends at 39 and 29 because the outline adds the last column and row; that covers the 40 by 30
    // surface exactly.
    widget.canvas.fillRect(ZRect{0, 0, 39, 29});
    widget.canvas.setColour(ZColour{255, 0, 0});
    widget.canvas.fillRect(ZRect{10, 10, 20, 20});
    // grab() renders through paintEvent without the widget being shown. The canvas is still
    // between saveState and restoreState here, so its pixmap has to be readable while its painter
    // is open.
    const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown.pixel(2, 2), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(15, 15), kVornRed);
    widget.canvas.restoreState();
}

// The mouse and key handlers are called although beginEdit has refused, and must refuse too
// instead of relying on an edit being under way.
TEST(ZVornTextEditImpTest, NeverEntersInPlaceEditing) {
    ZVornTextEditImp imp;
    ZVornEventImp eventImp(nullptr, nullptr, ZPoint{}, kButtonLeft, 0);
    ZEvent event(&eventImp);
    imp.setEditText("12.5");
    EXPECT_FALSE(imp.beginEdit(event, ZPoint{1, 1}, kButtonLeft, 0, 0));
    EXPECT_FALSE(imp.isEditing());
    EXPECT_FALSE(imp.editMouseDown(event, ZPoint{1, 1}, kButtonLeft, 0, 0));
    EXPECT_FALSE(imp.editMouseMoved(event, ZPoint{1, 1}, kButtonLeft, 0, 0));
    EXPECT_FALSE(imp.editMouseUp(event, ZPoint{1, 1}, 0, 0, 0));
    EXPECT_FALSE(imp.editKeyDown(event, '1', 0, kKeyDigit0 + 1, 0));
    EXPECT_FALSE(imp.editKeyRepeat(event, '1', 0, kKeyDigit0 + 1, 0));
    EXPECT_FALSE(imp.editKeyUp(event, '1', 0, kKeyDigit0 + 1, 0));
    EXPECT_FALSE(imp.endEdit(true));
    char text[16];
    // Filled without a terminator, so getEditText has to write the end of the string itself; the
    // text set earlier must not come back. The limit of 15 leaves room for that terminator.
    std::memset(text, 'x', sizeof text);
    imp.getEditText(text, 15);
    EXPECT_STREQ(text, "");
}

TEST(ZVornMatrixMenuImpTest, KeepsItemsAndSelectionButNeverPopsUp) {
    ZVornMatrixMenuImp imp;
    ZVornEventImp eventImp(nullptr, nullptr, ZPoint{}, kButtonLeft, 0);
    ZEvent event(&eventImp);
    ASSERT_TRUE(imp.addItem("Low"));
    ASSERT_TRUE(imp.addItem("High"));
    imp.setSelectedIndex(1);
    // Refusing to open must not disturb the items or the selection, and neither must ending a
    // pop-up that was not open.
    EXPECT_FALSE(imp.popup(event, ZPoint{3, 3}, kButtonLeft, 0, 0));
    EXPECT_FALSE(imp.endPopup(true));
    EXPECT_EQ(imp.getItemCount(), 2);
    EXPECT_EQ(imp.getSelectedIndex(), 1);
    char text[8] = {};
    // Indexes count from 0, so 1 is the second item. The limit of 7 leaves the last of the 8 bytes
    // for the terminator.
    EXPECT_TRUE(imp.getSelectedItemText(text, 7));
    EXPECT_STREQ(text, "High");
}
