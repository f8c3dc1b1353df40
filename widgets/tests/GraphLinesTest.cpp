// The three graphs that follow sliders: the key-follow line, the velocity
// curve and the depth line, probed in their pictures.
#include "LineProbe.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/DepthGraph.h"
#include "widgets/KeyFollowGraph.h"
#include "widgets/VelocitySensGraph.h"

#include <gtest/gtest.h>


namespace {

using tollan_test::columnsShowing;
using tollan_test::onlyNearRow;
using tollan_test::renderTransparent;
using tollan_test::rowsShowing;
using tollan_test::shows;

// The line is set to green because the marker is drawn in orange, so a probe for one colour does
// not pick up the other.
const QColor kGreen(0, 255, 0);
const QColor kGraphLinesOrange(255, 128, 0);

// ---- Key follow ---------------------------------------------------------------------

class KeyFollowTest : public ::testing::Test {
protected:
    // At 113 by 76 pixels the rows run from 0 to 75 and mid-height is 38, the figure the flat-line
    // tests use both as sensitivity and as expected row.
    KeyFollowTest() {
        graph.resize(113, 76);
        graph.setLineColor(kGreen);
    }
    CFollow_tollan graph;
};

TEST_F(KeyFollowTest, Defaults) {
    EXPECT_EQ(graph.centerPosition(), 0);
    EXPECT_EQ(graph.sensitivity(), 0);
    EXPECT_TRUE(graph.isDrawCenterline());
    // A fresh graph is asked for the default colour, since the fixture has already turned its own
    // green.
    EXPECT_EQ(CFollow_tollan().lineColor(), QColor(0, 0, 0, 255));
    EXPECT_STREQ(graph.metaObject()->className(), "CFollow");
}

// Sensitivity 38 is half of the height of 76. At that value the line has no slope, so moving the
// centre must not shift it off row 38.
TEST_F(KeyFollowTest, HalfHeightSensitivityIsFlatWhateverTheCentre) {
    graph.setIsDrawCenterline(false);
    graph.sensitivityParam(38);
    for (int centre : {0, 20, 53, 100}) {
        SCOPED_TRACE(centre);
        graph.centerNotePos(centre);
        const QImage image = renderTransparent(graph);
        for (int x : {2, 40, 56, 90, 110})
            EXPECT_TRUE(onlyNearRow(image, x, 38, kGreen)) << "column " << x;
    }
}

// Sensitivity 0 gives the full rise of 76 rows over 113 columns, about two thirds of a row per
// column. Centre 56 is the middle column, so the line runs from corner to corner and passes row 38
// there.
TEST_F(KeyFollowTest, ZeroSensitivityRisesByTheHeightAndCrossesMidHeightAtTheCentre) {
    graph.setIsDrawCenterline(false);
    graph.centerNotePos(56);
    graph.sensitivityParam(0);
    const QImage image = renderTransparent(graph);
    // From the bottom-left corner to the top-right corner.
    EXPECT_FALSE(rowsShowing(image, 1, kGreen).isEmpty());
    EXPECT_GE(rowsShowing(image, 1, kGreen).first(), 70);
    EXPECT_LE(rowsShowing(image, 111, kGreen).last(), 4);
    const QList<int> middle = rowsShowing(image, 56, kGreen);
    // Stops the test here when no green was found, because first() must not be called on an empty
    // list.
    ASSERT_FALSE(middle.isEmpty());
    EXPECT_NEAR(middle.first(), 38, 2);
}

TEST_F(KeyFollowTest, CentreMarkerRunsFromTheBottomToMidHeight) {
    // The line is held flat on row 38, clear of the rows 50, 60 and 75 where the marker is probed.
    graph.sensitivityParam(38);
    graph.centerNotePos(53);
    QImage image = renderTransparent(graph);
    EXPECT_TRUE(shows(image, 53, 75, kGraphLinesOrange));
    EXPECT_TRUE(shows(image, 53, 50, kGraphLinesOrange));
    EXPECT_FALSE(shows(image, 53, 20, kGraphLinesOrange));
    EXPECT_FALSE(shows(image, 60, 60, kGraphLinesOrange));
    // After the move the marker must show at column 80 and be gone from column 53, so the old one
    // may not linger in the kept picture.
    graph.centerNotePos(80);
    image = renderTransparent(graph);
    EXPECT_TRUE(shows(image, 80, 60, kGraphLinesOrange));
    EXPECT_FALSE(shows(image, 53, 60, kGraphLinesOrange));

    graph.setIsDrawCenterline(false);
    image = renderTransparent(graph);
    EXPECT_TRUE(rowsShowing(image, 80, kGraphLinesOrange).isEmpty());
    EXPECT_TRUE(onlyNearRow(image, 80, 38, kGreen));
}

// Qt keeps the children of a widget in stacking order, the topmost last, and raise() moves a child
// to the end. The slider is created second and so starts on top; setting the sensitivity must
// bring the graph above it.
TEST_F(KeyFollowTest, SensitivityRaisesTheGraphAboveItsSiblings) {
    QWidget parent;
    auto* graphChild = new CFollow_tollan(&parent, "follow");
    auto* slider = new QWidget(&parent);
    ASSERT_EQ(parent.children().last(), slider);
    graphChild->sensitivityParam(10);
    EXPECT_EQ(parent.children().last(), graphChild);
    EXPECT_EQ(graphChild->objectName(), QStringLiteral("follow"));
}

// The arguments are two points of a line and an x, and the result is the y at that x. From (-10,
// 76) to (103, 0) the line has dropped 76 * 10 / 113 at x 0, which leaves about 69.3. A vertical
// line, both x being 3, has no single y and gives 0.
TEST(KeyFollowLineTest, CalculationPoint) {
    EXPECT_FLOAT_EQ(CFollow_tollan::calculationPoint(0, 0, 10, 20, 5), 10.0f);
    EXPECT_FLOAT_EQ(CFollow_tollan::calculationPoint(-10, 76, 103, 0, 0), 76.0f - 76.0f * 10.0f / 113.0f);
    EXPECT_FLOAT_EQ(CFollow_tollan::calculationPoint(3, 1, 3, 9, 7), 0.0f);
}

// ---- Velocity sensitivity ------------------------------------------------------------

class VelocityTest : public ::testing::Test {
protected:
    VelocityTest() {
        // The 68 rows run from 0 to 67, so row 67 is the bottom line and row 0 the top line in the
        // tests below.
        graph.resize(73, 68);
        graph.setLineColor(kGreen);
        // The marker out of the way of the rows probed.
        graph.offsetDrawLinePos(50);
    }
    // The curve drawn for an offset and depth.
    QImage draw(int offset, int depth) {
        graph.offsetValue(offset);
        graph.depthValue(depth);
        return renderTransparent(graph);
    }
    CVelocitySense_tollan graph;
};

// At offset 127 the depth has no influence. The row list must be exactly row 0, so nothing may
// spill into row 1 either.
TEST_F(VelocityTest, FullOffsetDrawsOnlyTheTopLine) {
    for (int depth : {0, 64, 127}) {
        SCOPED_TRACE(depth);
        const QImage image = draw(127, depth);
        for (int x : {0, 20, 36, 60, 72})
            EXPECT_EQ(rowsShowing(image, x, kGreen), QList<int>{0}) << "column " << x;
    }
}

TEST_F(VelocityTest, NoDepthAtOrBelowNeutralDrawsTheBottomLine) {
    for (int offset : {0, 10, 63, 64}) {
        SCOPED_TRACE(offset);
        const QImage image = draw(offset, 0);
        for (int x : {0, 36, 72})
            EXPECT_TRUE(onlyNearRow(image, x, 67, kGreen)) << "column " << x;
    }
}

TEST_F(VelocityTest, NoDepthAboveNeutralIsFlatAtTheOffsetsLevel) {
    // Offset 96 is level 32 / 64: half-way up.
    const QImage image = draw(96, 0);
    // Half of the height of 68 is 34 rows; counted up from the bottom row 67 that is row 33.
    for (int x : {1, 36, 71})
        EXPECT_TRUE(onlyNearRow(image, x, 67 - 34, kGreen)) << "column " << x;
}

TEST_F(VelocityTest, LowOffsetFullDepthRunsBottomRiseTop) {
    const QImage image = draw(32, 127);
    // Along the bottom up to 32 / 127 of the width (18 pixels).
    for (int x : {2, 10, 16})
        EXPECT_TRUE(onlyNearRow(image, x, 67, kGreen)) << "column " << x;
    // Reaches the top at 96 / 127 of the width (55) and stays there.
    for (int x : {58, 65, 71})
        EXPECT_EQ(rowsShowing(image, x, kGreen), QList<int>{0}) << "column " << x;
    // Rising in between.
    const QList<int> middle = rowsShowing(image, 36, kGreen);
    // Column 36 lies about midway between the bends at 18 and 55, so the wide bounds 10 and 60
    // only show that the curve is on its way up.
    ASSERT_FALSE(middle.isEmpty());
    EXPECT_GT(middle.first(), 10);
    EXPECT_LT(middle.last(), 60);
}

// The curve climbs 68 rows over 73 columns, a little under one row per column, so columns 1 and 71
// must lie close to the bottom and top corners.
TEST_F(VelocityTest, NeutralOffsetAndDepth64IsTheDiagonal) {
    const QImage image = draw(64, 64);
    EXPECT_FALSE(rowsShowing(image, 1, kGreen).isEmpty());
    EXPECT_GE(rowsShowing(image, 1, kGreen).first(), 62);
    EXPECT_LE(rowsShowing(image, 71, kGreen).last(), 5);
}

// The marker is a horizontal line at the given row. Setting its position leaves the picture as it
// is until an offset or depth is set. Offset 10 without depth keeps the curve on row 67, away from
// rows 20 and 50.
TEST_F(VelocityTest, MarkerMovesOnlyWithTheNextRedraw) {
    QImage image = draw(10, 0);
    EXPECT_FALSE(columnsShowing(image, 50, kGraphLinesOrange).isEmpty());
    graph.offsetDrawLinePos(20);
    image = renderTransparent(graph);
    EXPECT_FALSE(columnsShowing(image, 50, kGraphLinesOrange).isEmpty());
    EXPECT_TRUE(columnsShowing(image, 20, kGraphLinesOrange).isEmpty());
    // The depth is already 0, yet setting it again must redraw and so bring the marker to row 20.
    // A shortcut for equal values would leave the marker behind.
    graph.depthValue(0);
    image = renderTransparent(graph);
    // 73 columns is the full width of the widget.
    EXPECT_EQ(columnsShowing(image, 20, kGraphLinesOrange).size(), 73);
    EXPECT_TRUE(columnsShowing(image, 50, kGraphLinesOrange).isEmpty());
}

// No picture is compared here. The sixteen pairs, out to both ends of int, only have to come
// through the drawing.
TEST_F(VelocityTest, ExtremeValuesDrawWithoutFailing) {
    for (int offset : {std::numeric_limits<int>::min(), -5000, 200, std::numeric_limits<int>::max()})
        for (int depth : {std::numeric_limits<int>::min(), -1, 1, std::numeric_limits<int>::max()})
            draw(offset, depth);
    // A widget without area has a null pixmap, even after a value was set and the flush was
    // forced.
    CVelocitySense_tollan empty;
    empty.resize(0, 0);
    empty.depthValue(5);
    empty.flushErasePixmap(true);
    EXPECT_TRUE(empty.erasePixmap().isNull());
}

// ---- Depth ---------------------------------------------------------------------------

class DepthTest : public ::testing::Test {
protected:
    DepthTest() {
        graph.resize(113, 76);
        graph.setLineColor(kGreen);
    }
    QImage draw(int type, int depth) {
        graph.setGraphType(type);
        graph.setDepthParam(depth);
        return renderTransparent(graph);
    }
    CDepth_tollan graph;
};

TEST_F(DepthTest, Defaults) {
    EXPECT_EQ(graph.depth(), 0);
    EXPECT_EQ(graph.graphType(), 0);
    EXPECT_EQ(CDepth_tollan().lineColor(), QColor(0, 0, 0, 255));
    // Type 0 turns the line about the middle of the width, 113 / 2 = 56.5, and type 1 about the
    // left edge. Both pivots lie at 37, one above half of the height.
    EXPECT_EQ(graph.getBasePoint(), QPointF(56.5, 37.0));
    graph.setGraphType(1);
    EXPECT_EQ(graph.getBasePoint(), QPointF(0.0, 37.0));
}

TEST_F(DepthTest, NeutralDepthIsFlatAtMidHeightForBothTypes) {
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        const QImage image = draw(type, 64);
        for (int x : {2, 30, 56, 90, 111})
            EXPECT_TRUE(onlyNearRow(image, x, 37, kGreen)) << "column " << x;
    }
}

// The line climbs about 75.4 rows from the pivot to the right edge, 56.5 columns away. It
// therefore meets row 0 after some 28 columns, near column 84, and row 75 at about column 28 on
// the left, which places the probes.
TEST_F(DepthTest, FullDepthCentredMeetsTopAndMirrorsToTheBottom) {
    const QImage image = draw(0, 127);
    // Flat along the top from about 3/4 of the width.
    for (int x : {90, 100, 111})
        EXPECT_EQ(rowsShowing(image, x, kGreen), QList<int>{0}) << "column " << x;
    // Flat along the bottom row on the left.
    for (int x : {2, 15, 25})
        EXPECT_TRUE(onlyNearRow(image, x, 75, kGreen)) << "column " << x;
    // Through the pivot.
    const QList<int> middle = rowsShowing(image, 56, kGreen);
    ASSERT_FALSE(middle.isEmpty());
    EXPECT_NEAR(middle.first(), 37, 3);
}

TEST_F(DepthTest, ZeroDepthOneSidedFallsThenRunsAlongTheBottom) {
    // With type 1 the pivot sits on the left edge, so the line starts at mid-height there and must
    // have reached the bottom row by column 70.
    const QImage image = draw(1, 0);
    EXPECT_FALSE(rowsShowing(image, 1, kGreen).isEmpty());
    EXPECT_NEAR(rowsShowing(image, 1, kGreen).first(), 37, 2);
    for (int x : {70, 90, 111})
        EXPECT_TRUE(onlyNearRow(image, x, 75, kGreen)) << "column " << x;
}

TEST_F(DepthTest, OutOfRangeDepthsChangeNothing) {
    graph.setDepthParam(100);
    // This rendering also clears the dirty flag, without which the checks in the loop would say
    // nothing.
    const QImage before = renderTransparent(graph);
    // A depth outside 0 to 127 is dropped, not limited: 128 leaves 100 in place instead of giving
    // 127, and no redraw is requested.
    for (int depth : {128, -1, 1000, std::numeric_limits<int>::min()}) {
        graph.setDepthParam(depth);
        EXPECT_EQ(graph.depth(), 100);
        EXPECT_FALSE(graph.erasePixmapDirty());
    }
    EXPECT_EQ(renderTransparent(graph), before);
}

TEST_F(DepthTest, TypeTwoDrawsLikeTypeOne) {
    for (int depth : {0, 30, 64, 100, 127}) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(draw(2, depth), draw(1, depth));
    }
}

// calculationPointX is the inverse question, the x at a given y: the line from (0, 0) to (10, 20)
// reaches y 10 at x 5. A level line has no single answer and gives 0.
TEST(DepthLineTest, HelpersFollowTheLine) {
    EXPECT_FLOAT_EQ(CDepth_tollan::calculationPointX(0, 0, 10, 20, 10), 5.0f);
    EXPECT_FLOAT_EQ(CDepth_tollan::calculationPointX(0, 4, 10, 4, 0), 0.0f);
    CDepth_tollan graph;
    graph.resize(113, 76);
    graph.setDepthParam(127);
    const QPointF right = graph.getRightEndIntersection(graph.getBasePoint());
    EXPECT_DOUBLE_EQ(right.x(), 113.0);
    // Depth 127 is 63 steps above the neutral 64, and each step lifts the right end by 2 * 76 /
    // 127 rows. The result, about -38.4, lies above the widget and is not clipped.
    EXPECT_NEAR(right.y(), 37.0 - 2.0 * 76.0 / 127.0 * 63.0, 1e-4);
}

} // namespace
