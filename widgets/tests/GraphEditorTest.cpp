// The break-point graph base: hit testing, drag steps with pinning at the
// limits, writing every step through the memory, cursors, handles and value
// labels, reset and copy, and the edit state.
#include "widgets/GraphEditor.h"
#include "GraphMemAPI.h"
#include "LineProbe.h"
#include "TestImages.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>

namespace {

using tollan_test::bindPage;
using tollan_test::drag;
using tollan_test::GraphMemAPI;
using tollan_test::onPoint;
using tollan_test::press;
using tollan_test::release;
using tollan_test::ServerUse;

// Differs from the black centre of an ordinary handle and from the transparent rest of the
// picture, so one pixel tells which part of a handle was drawn.
const QColor kHandle(0, 200, 0);

// Points from pairs of notifiers (horizontal, vertical); the base places
// them at (xValue, graphHeight() - yValue).
class PairGraph : public CGraphEdit_tollan {
public:
    explicit PairGraph(QWidget* parent) : CGraphEdit_tollan(parent, "graph") {}
    // The points are cleared before they are built, so a repeated polish does not double them.
    // connectMemAPI() comes last because the points and their notifiers must exist before values
    // can be read into them.
    void polish() override {
        CGraphEdit_tollan::polish();
        ClearPoints();
        // Notifiers 0 and 1 make point 0, and 2 and 3 make point 1. With an odd number of
        // notifiers the last one has no partner and is left out.
        for (int i = 0; i + 1 < notifiers.size(); i += 2) {
            GraphPoint point(QString(), QString(), 0, 0);
            point.xProxy = notifiers.at(i);
            point.yProxy = notifiers.at(i + 1);
            AddPoint(point);
        }
        connectMemAPI();
    }
    // Works out a label's place without drawing it. The points need their pixel positions first,
    // and the painter needs the graph's own font, or the text would be measured with other metrics
    // than the graph's.
    QRect labelFor(int index, const QString& text) {
        QPixmap canvas(width(), height());
        QPainter painter(&canvas);
        painter.setFont(font());
        UpdatePoints(points);
        return labelRect(points[static_cast<size_t>(index)], text, painter);
    }
    // Counts the calls the base makes. A drag must cause at least one.
    void checkHandleValue() override { ++checks; }
    int checks = 0;
};

class GraphEditorTest : public ::testing::Test {
protected:
    GraphEditorTest() {
        // Point 0 at (50, 60), point 1 at (120, 30).
        memory.setParameter(0, 0, 127, 50, 64);
        memory.setParameter(1, 0, 90, 40, 10);
        memory.setParameter(2, 0, 127, 120, 100);
        memory.setParameter(3, 0, 90, 70, 20);
    }
    ~GraphEditorTest() override {
        // The graph goes first, while the page and the memory it is bound to still exist. Events
        // left over from the test are then handled before the members are destroyed.
        delete graph;
        tollan_test::drainEvents();
    }
    // The order matters: the addresses create the notifiers, binding gives them the memory, and
    // the polish then builds the points and reads their values. Polish is requested by hand
    // because the page is not shown.
    PairGraph* make(int parameters = 4, bool bound = true) {
        graph = new PairGraph(&page);
        graph->resize(200, 100);
        graph->handleColor = kHandle;
        graph->setNamedAddress(GraphMemAPI::addressList(parameters));
        if (bound) bindPage(memory, page);
        graph->ensurePolished();
        return graph;
    }
    const CGraphEdit_tollan::GraphPoint& point(int i) const {
        return graph->pointList().at(static_cast<size_t>(i));
    }
    // Marks the picture and forces its rebuild, as the graph is hidden. The rebuild also places
    // the points in pixels, so the tests call this before they press on a point.
    QImage picture() {
        graph->updateErasePixmap();
        graph->flushErasePixmap(true);
        return graph->erasePixmap().toImage();
    }

    // Members are destroyed in reverse order, so the page goes before the memory, and the server
    // use ends last.
    ServerUse server;
    GraphMemAPI memory;
    QWidget page;
    PairGraph* graph = nullptr;
};

TEST_F(GraphEditorTest, ConstructionDefaults) {
    CGraphEdit_tollan fresh(nullptr, "fresh");
    EXPECT_STREQ(fresh.metaObject()->className(), "CGraphEdit");
    EXPECT_EQ(fresh.objectName(), QStringLiteral("fresh"));
    EXPECT_TRUE(fresh.hasMouseTracking());
    EXPECT_FALSE(fresh.getShowHideHandle());
    EXPECT_FALSE(fresh.getIsShowHideHandle());
    EXPECT_EQ(fresh.handleColor, QColor(Qt::black));
    EXPECT_EQ(fresh.getLineColor(), QColor(Qt::black));
    EXPECT_EQ(fresh.dragPoint(), -1);
    EXPECT_EQ(fresh.hoverPoint(), -1);
    EXPECT_EQ(fresh.spotlight(), -1);
    EXPECT_EQ(fresh.connectionId(), -1);
    EXPECT_TRUE(fresh.pointList().empty());
    EXPECT_TRUE(fresh.isEditable()); // no memory
    // Properties are looked up by name at run time, so a renamed or dropped one would not fail to
    // compile. The name is printed to show which one is absent.
    for (const char* property :
         {"namedAddress", "undoEnable", "numDefaultKind", "isAntialiasing", "isShowHideHandle", "handleColor",
          "lineColor", "textColor", "backgroundPixmap", "lrCursorPixmap", "upDownCursorPixmap",
          "crossCursorPixmap", "lrCursorPixmapCount", "upDownCursorPixmapCount", "crossCursorPixmapCount",
          "showHideHandle", "graphRect"})
        EXPECT_GE(fresh.metaObject()->indexOfProperty(property), 0) << property;
}

// An empty entry still gets a notifier, so positions in the address list and the notifier list
// match. The graph's own address is the first entry alone.
TEST_F(GraphEditorTest, NamedAddressMakesOneNotifierPerEntryAndBindsTheFirst) {
    CGraphEdit_tollan fresh(nullptr);
    fresh.setNamedAddress(QStringLiteral("00Graph/P3;;00Graph/P5"));
    ASSERT_EQ(fresh.notifierList().size(), 3);
    EXPECT_EQ(fresh.addressList(), QStringList({"00Graph/P3", "", "00Graph/P5"}));
    EXPECT_EQ(fresh.notifierList().at(2)->namedAddress(), QStringLiteral("00Graph/P5"));
    EXPECT_EQ(fresh.notifierList().at(0)->parent(), &fresh);
    EXPECT_EQ(fresh.namedAddress(), QStringLiteral("00Graph/P3"));
}

TEST_F(GraphEditorTest, PolishReadsValuesAndRanges) {
    make();
    ASSERT_EQ(graph->pointList().size(), 2u);
    EXPECT_EQ(point(0).xValue, 50);
    EXPECT_EQ(point(0).xMax, 127);
    EXPECT_EQ(point(0).yValue, 40);
    EXPECT_EQ(point(0).yMax, 90);
    picture();
    EXPECT_EQ(point(0).px, 50);
    EXPECT_EQ(point(0).py, 60);
    EXPECT_EQ(point(1).px, 120);
    EXPECT_EQ(point(1).py, 30);
}

// A range whose minimum equals its maximum cannot be dragged. The horizontal range decides first:
// when both are empty the mode is still up and down.
TEST_F(GraphEditorTest, DragModesFollowTheEmptyRanges) {
    struct Case {
        int xMin, xMax, yMin, yMax;
        CGraphEdit_tollan::DragModes mode;
    };
    const Case cases[] = {
        {0, 10, 0, 10, CGraphEdit_tollan::kCross},
        {0, 10, 5, 5, CGraphEdit_tollan::kLeftRight},
        {3, 3, 0, 10, CGraphEdit_tollan::kUpDown},
        {3, 3, 5, 5, CGraphEdit_tollan::kUpDown},
    };
    CGraphEdit_tollan fresh(nullptr);
    for (const Case& c : cases) {
        CGraphEdit_tollan::GraphPoint p(0, c.xMin, c.xMax, c.yMin, c.yMax, c.xMin, c.yMin);
        EXPECT_EQ(fresh.GetAllowedDragModes(p, 0, 0), c.mode) << c.xMin << "," << c.xMax << "," << c.yMin;
        EXPECT_EQ(p.xDirection, 1);
    }
}

// onPoint() adds (1, 3) to a point's position, which gives (51, 63) for point 0, the middle of the
// box. The box reaches 3 pixels from there to each side, and the cases test its edges and the
// pixels just beyond.
TEST_F(GraphEditorTest, HitBoxLiesRightAndBelowThePoint) {
    make();
    picture();
    // Point 0 at (50, 60): hit for mouse x in [48, 54] and y in [60, 66].
    struct Case {
        QPoint mouse;
        int hit;
    };
    const Case cases[] = {{{48, 60}, 0},  {{54, 66}, 0},  {{51, 63}, 0}, {{47, 63}, -1},
                          {{55, 63}, -1}, {{51, 59}, -1}, {{51, 67}, -1}};
    for (const Case& c : cases) {
        press(*graph, c.mouse);
        EXPECT_EQ(graph->dragPoint(), c.hit) << c.mouse.x() << "," << c.mouse.y();
        // Ends the drag, so that the next case starts without a point taken.
        release(*graph, c.mouse);
    }
}

TEST_F(GraphEditorTest, OfOverlappingPointsTheLaterIsTaken) {
    CGraphEdit_tollan fresh(nullptr);
    fresh.resize(100, 100);
    fresh.AddPoint({0, 0, 100, 0, 100, 40, 50}); // (40, 50)
    fresh.AddPoint({1, 0, 100, 0, 100, 42, 52}); // (42, 48)
    fresh.AddPoint({2, 0, 100, 0, 100, 41, 51}); // (41, 49)
    fresh.UpdatePoints(fresh.pointList());
    // All three points lie within 3 pixels of (40, 50), yet the answer is 1 and not 2: the search
    // stops at the second match. Where just one point matches, as at (37, 53), that one is the
    // answer.
    EXPECT_EQ(fresh.findPoint(40, 50), 1); // the second match is taken at once
    EXPECT_EQ(fresh.findPoint(45, 48), 1); // only point 1 within 3
    EXPECT_EQ(fresh.findPoint(37, 53), 0);
    EXPECT_EQ(fresh.findPoint(60, 60), -1);
}

TEST_F(GraphEditorTest, EachDragStepWritesAndReadsBack) {
    make();
    picture();
    press(*graph, onPoint(50, 60));
    ASSERT_EQ(graph->dragPoint(), 0);
    EXPECT_TRUE(graph->isDragging());
    // Cleared after the press, so that the counts below cover the drag steps alone.
    memory.writes.clear();
    drag(*graph, onPoint(53, 60));
    EXPECT_EQ(point(0).xValue, 53); // one pixel, one step
    EXPECT_EQ(memory.value(0), 53);
    drag(*graph, onPoint(53, 55));
    EXPECT_EQ(point(0).yValue, 45); // moving up raises
    EXPECT_EQ(memory.value(1), 45);
    // The second step moved the mouse up without moving it sideways, so the horizontal parameter
    // must not be written again.
    EXPECT_EQ(memory.writesTo(0), 1);
    EXPECT_EQ(memory.writesTo(1), 1);

    // A clipping memory: what it kept is what the point shows.
    memory.clipAbove = 55;
    // The mouse asks for 60 but the memory keeps 55. The point takes the value read back and not
    // the one it sent, so the screen cannot differ from the memory.
    drag(*graph, onPoint(60, 55));
    EXPECT_EQ(memory.value(0), 55);
    EXPECT_EQ(point(0).xValue, 55);
    release(*graph, onPoint(60, 55));
    EXPECT_FALSE(graph->isDragging());
    EXPECT_EQ(graph->dragPoint(), -1);
    EXPECT_GT(graph->checks, 0);
}

TEST_F(GraphEditorTest, OwnWritesDoNotReReadTheGraph) {
    make();
    picture();
    int reads = 0;
    QObject::connect(graph->notifierList().at(0), &CSimpleNotifier_tollan::valueChanged, [&] { ++reads; });
    press(*graph, onPoint(50, 60));
    // Taken after the press, so that reads caused by the press do not count against the drag.
    const int before = memory.reads.load();
    drag(*graph, onPoint(52, 60));
    EXPECT_EQ(reads, 1);
    // One read back for the written axis and none for a whole re-read.
    EXPECT_LE(memory.reads.load() - before, 2);
}

TEST_F(GraphEditorTest, DraggingPastTheMaximumPinsUntilTheMouseReturns) {
    memory.setParameter(0, 0, 127, 120);
    make();
    picture();
    const int y = onPoint(120, 60).y();
    int x = onPoint(120, 60).x(); // 121
    press(*graph, QPoint(x, y));
    // Pixel by pixel: 127 is reached at 128, the clamp happens at 129.
    for (++x; x <= 159; ++x)
        drag(*graph, QPoint(x, y));
    EXPECT_EQ(point(0).xValue, 127);
    // The overshoot is not the distance in pixels: the mouse is 31 columns beyond 128, where the
    // maximum was reached, yet it stands at 8.
    EXPECT_EQ(graph->overshootPoint().x(), 8);
    // Ten back: still pinned, and on until the clamp column.
    for (x = 158; x >= 130; --x) {
        drag(*graph, QPoint(x, y));
        ASSERT_EQ(point(0).xValue, 127) << x;
    }
    // From there it follows pixel by pixel again.
    drag(*graph, QPoint(129, y));
    EXPECT_EQ(point(0).xValue, 126);
    // Nine columns further left, from 129 to 120, lower the value by nine, from 126 to 117.
    drag(*graph, QPoint(120, y));
    EXPECT_EQ(point(0).xValue, 117);
}

// An overshoot left over from one drag would hold the point still at the start of the next, so the
// release must set it back to zero.
TEST_F(GraphEditorTest, AReleaseClearsTheOvershoot) {
    memory.setParameter(0, 0, 127, 120);
    make();
    picture();
    const int y = onPoint(120, 60).y();
    press(*graph, QPoint(121, y));
    for (int x = 122; x <= 140; ++x)
        drag(*graph, QPoint(x, y));
    EXPECT_NE(graph->overshootPoint(), QPoint(0, 0));
    release(*graph, QPoint(140, y));
    EXPECT_EQ(graph->overshootPoint(), QPoint(0, 0));
    // The point now stands at 127, and the press can find it there only after its pixel position
    // has been brought up to date.
    picture();
    // A new press starts without pinning: the first step left moves at once.
    press(*graph, onPoint(127, 60));
    ASSERT_EQ(graph->dragPoint(), 0);
    drag(*graph, onPoint(124, 60));
    EXPECT_EQ(point(0).xValue, 124);
}

// A value of 3 is drawn at row 97, so the press is at row 100, and 0 is reached three rows lower,
// at 103. The mouse goes on to 120 and the value stays at 0 all the way back to 105.
TEST_F(GraphEditorTest, PinningBelowTheMinimumVertically) {
    memory.setParameter(1, 0, 90, 3);
    make();
    picture();
    const int x = onPoint(50, 97).x();
    int y = onPoint(50, 97).y(); // 100
    press(*graph, QPoint(x, y));
    for (++y; y <= 120; ++y)
        drag(*graph, QPoint(x, y));
    EXPECT_EQ(point(0).yValue, 0);
    for (y = 119; y >= 105; --y) {
        drag(*graph, QPoint(x, y));
        ASSERT_EQ(point(0).yValue, 0) << y;
    }
    // Back at the row where the drag first reached 0, the value has already begun to rise.
    drag(*graph, QPoint(x, 103));
    EXPECT_GT(point(0).yValue, 0);
}

TEST_F(GraphEditorTest, CursorFramesFollowTheRoomLeft) {
    make();
    graph->crossCursorPixmap = tollan_test::spriteSheet(1, 16, QSize(16, 16));
    graph->crossCursorPixmapCount = 16;
    struct Case {
        int x, y, frame;
    };
    // yMax 90, xMax 127.
    const Case cases[] = {{0, 0, 10}, {50, 40, 15}, {127, 90, 5}, {0, 90, 3}, {127, 0, 12}};
    // The expected frames add up from the directions with room left: 1 for down, 2 for right, 4
    // for left and 8 for up. At (0, 0) the point can go right and up, so 2 + 8 = 10. At (127, 90)
    // it can go left and down, so 4 + 1 = 5. In the middle the sum is 15.
    for (const Case& c : cases) {
        memory.setParameter(0, 0, 127, c.x);
        memory.setParameter(1, 0, 90, c.y);
        // The values were changed in the memory, so the points are read again and then placed anew
        // before the press.
        graph->getValues();
        picture();
        press(*graph, onPoint(c.x, 100 - c.y));
        ASSERT_EQ(graph->dragPoint(), 0) << c.x << "," << c.y;
        EXPECT_EQ(graph->cursorFrame(), c.frame) << c.x << "," << c.y;
        const QImage shape = graph->currentCursor().pixmap().toImage();
        EXPECT_EQ(shape.height(), 16);
        // The cells of the strip differ in colour, so the middle pixel of the cursor shows which
        // frame was really cut out, and not just which number was chosen.
        EXPECT_EQ(shape.pixelColor(8, 8).rgb(), tollan_test::cellColor(0, c.frame).rgb());
        release(*graph, onPoint(c.x, 100 - c.y));
    }
}

// In these strips frame 0 means room on both sides, 1 that the point is at its maximum and 2 that
// it is at its minimum. Point 0 starts at its maximum of 100, gets frame 1, and changes to 0 once
// it has been dragged to 89.
TEST_F(GraphEditorTest, LeftRightAndUpDownStripsHaveThreeFrames) {
    CGraphEdit_tollan fresh(nullptr);
    fresh.resize(200, 100);
    fresh.lrCursorPixmap = tollan_test::spriteSheet(1, 3, QSize(10, 10));
    fresh.lrCursorPixmapCount = 3;
    fresh.upDownCursorPixmap = tollan_test::spriteSheet(1, 3, QSize(10, 10));
    fresh.upDownCursorPixmapCount = 3;
    fresh.AddPoint({0, 0, 100, 50, 50, 100, 50}); // sideways only, at xMax: (100, 50)
    fresh.AddPoint({1, 20, 20, 0, 80, 20, 0});    // up and down only, at yMin: (20, 100)
    fresh.AddPoint({2, 0, 100, 50, 50, 0, 50});   // sideways, at xMin: (0, 50)
    fresh.ensurePolished();
    // No picture is built in this test, so the pixel positions needed for the presses are worked
    // out by this call.
    fresh.UpdatePoints(fresh.pointList());
    press(fresh, onPoint(100, 50));
    EXPECT_EQ(fresh.cursorFrame(), 1);
    drag(fresh, onPoint(90, 50));
    EXPECT_EQ(fresh.pointList()[0].xValue, 90); // no memory: the values change on screen only
    drag(fresh, onPoint(89, 50));
    EXPECT_EQ(fresh.cursorFrame(), 0);
    release(fresh, onPoint(89, 50));
    press(fresh, onPoint(20, 100));
    EXPECT_EQ(fresh.cursorFrame(), 2);
    release(fresh, onPoint(20, 100));
    fresh.UpdatePoints(fresh.pointList());
    press(fresh, onPoint(0, 50));
    EXPECT_EQ(fresh.cursorFrame(), 2);
}

TEST_F(GraphEditorTest, NoStripLeavesTheCursor) {
    make();
    picture();
    press(*graph, onPoint(50, 60));
    EXPECT_EQ(graph->cursorFrame(), -1);
    EXPECT_EQ(graph->currentCursor().shape(), Qt::ArrowCursor);
}

TEST_F(GraphEditorTest, HoverShowsInformationAndTheHand) {
    make();
    picture();
    // There was no press before this, so the move counts as hovering: the point becomes the hover
    // point and not the drag point.
    drag(*graph, onPoint(50, 60));
    EXPECT_EQ(graph->hoverPoint(), 0);
    EXPECT_EQ(graph->dragPoint(), -1);
    EXPECT_EQ(graph->currentCursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(memory.informationShown, 1);
    drag(*graph, QPoint(5, 5));
    EXPECT_EQ(graph->hoverPoint(), -1);
    EXPECT_EQ(graph->currentCursor().shape(), Qt::ArrowCursor);
    EXPECT_GE(memory.informationHidden, 1);
    drag(*graph, onPoint(120, 30));
    EXPECT_EQ(graph->hoverPoint(), 1);
    QEvent leave(QEvent::Leave);
    // Sent directly, so it is handled before the next line. Leaving the widget must drop the hover
    // point even though no further mouse move arrives.
    QApplication::sendEvent(graph, &leave);
    EXPECT_EQ(graph->hoverPoint(), -1);
}

// Hiding the handles works only while isShowHideHandle is on, and turning that off brings them
// back. A line colour set while they are hidden gets an alpha of 150; otherwise it stays opaque.
TEST_F(GraphEditorTest, ShowHideHandleAndLineColour) {
    make();
    graph->setShowHideHandle(false);
    EXPECT_TRUE(graph->getShowHideHandle()); // the page does not manage them
    graph->setLineColor(QColor(10, 20, 30));
    EXPECT_EQ(graph->getLineColor().alpha(), 255);
    graph->setIsShowHideHandle(true);
    graph->setShowHideHandle(false);
    EXPECT_FALSE(graph->getShowHideHandle());
    graph->setLineColor(QColor(10, 20, 30));
    EXPECT_EQ(graph->getLineColor(), QColor(10, 20, 30, 150));
    graph->setIsShowHideHandle(false);
    EXPECT_TRUE(graph->getShowHideHandle());
}

TEST_F(GraphEditorTest, OrdinaryHandlesAreFramesAndHighlightedOnesSolid) {
    make();
    graph->setIsShowHideHandle(false);
    QImage image = picture();
    // Point 0 at (50, 60): frame from (48, 58) to (53, 63), centre (49..52).
    EXPECT_EQ(image.pixelColor(48, 58), kHandle);
    EXPECT_EQ(image.pixelColor(53, 63), kHandle);
    EXPECT_EQ(image.pixelColor(49, 59), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(52, 62), QColor(Qt::black));
    // The pixel diagonally next to the frame's lower right corner is still transparent, so the
    // handle is 6 pixels wide and high and no larger.
    EXPECT_EQ(image.pixelColor(54, 64).alpha(), 0);
    // Hovered: solid.
    drag(*graph, onPoint(50, 60));
    image = picture();
    EXPECT_EQ(image.pixelColor(50, 60), kHandle);
    EXPECT_EQ(image.pixelColor(120, 30), QColor(Qt::black)); // the other stays a frame
    // Moves the mouse off point 0, since otherwise it would stay solid from the hover and hide
    // what the spotlight does.
    drag(*graph, QPoint(5, 5));
    // Spotlighted: solid too.
    graph->setSpotlight(1);
    image = picture();
    EXPECT_EQ(image.pixelColor(120, 30), kHandle);
    EXPECT_EQ(image.pixelColor(50, 60), QColor(Qt::black));
}

TEST_F(GraphEditorTest, HandlesHiddenDrawNothing) {
    make();
    graph->setIsShowHideHandle(true);
    graph->setShowHideHandle(false);
    const QImage image = picture();
    // These are a frame pixel and a centre pixel of point 0's handle. Both must be transparent, so
    // the black centre is left out along with the frame.
    EXPECT_EQ(image.pixelColor(48, 58).alpha(), 0);
    EXPECT_EQ(image.pixelColor(50, 60).alpha(), 0);
}

TEST_F(GraphEditorTest, TheSpotlightIsDrawnLast) {
    // Two points 2 pixels apart: the later one covers the earlier one's frame
    // unless the earlier one is spotlighted.
    memory.setParameter(2, 0, 127, 52);
    memory.setParameter(3, 0, 90, 40);
    make();
    graph->setIsShowHideHandle(false);
    QImage image = picture();
    // The handles now stand at (50, 60) and (52, 60), and pixel (51, 59) lies in the black centre
    // of both. It can turn green only if point 0 is drawn solid and after point 1.
    EXPECT_EQ(image.pixelColor(51, 59), QColor(Qt::black)); // point 1's centre over point 0
    graph->setSpotlight(0);
    image = picture();
    EXPECT_EQ(image.pixelColor(51, 59), kHandle); // point 0, solid, on top
}

TEST_F(GraphEditorTest, TheSameSpotlightDoesNotRedraw) {
    make();
    graph->setSpotlight(1);
    // Clears the mark set by the first call; forced, because the graph is hidden. A mark found
    // later must then come from the second or third setSpotlight().
    graph->flushErasePixmap(true);
    EXPECT_FALSE(graph->erasePixmapDirty());
    graph->setSpotlight(1);
    EXPECT_FALSE(graph->erasePixmapDirty());
    graph->setSpotlight(0);
    EXPECT_TRUE(graph->erasePixmapDirty());
}

TEST_F(GraphEditorTest, LabelTextsJoinTheTwoAxes) {
    make();
    QString text;
    graph->createValueText(point(0), text);
    EXPECT_EQ(text, QStringLiteral("50 dB,40 dB"));

    struct Case {
        int xMin, xMax, yMin, yMax;
        bool withX;
        const char* expected;
    };
    const Case cases[] = {
        {0, 127, 5, 5, true, "50 dB"}, // fixed vertical: horizontal only
        {7, 7, 0, 90, true, "40 dB"},  // fixed horizontal: vertical only
        {7, 7, 5, 5, true, "40 dB"},   // both fixed: still the vertical
        {0, 0, 0, 90, false, "40 dB"}, // only a vertical parameter
    };
    for (const Case& c : cases) {
        // A copy, so that the changed ranges do not reach the graph. Its notifiers still refer to
        // parameters 0 and 1, so the texts stay 50 and 40 and the ranges merely decide which of
        // them appear.
        CGraphEdit_tollan::GraphPoint p = point(0);
        p.xMin = c.xMin;
        p.xMax = c.xMax;
        p.yMin = c.yMin;
        p.yMax = c.yMax;
        if (!c.withX) p.xProxy = nullptr;
        QString label;
        graph->createValueText(p, label);
        EXPECT_EQ(label, QString::fromLatin1(c.expected)) << c.xMin << "," << c.yMin;
    }
    // Without a memory the text is left alone.
    CGraphEdit_tollan unbound(nullptr);
    QString kept = QStringLiteral("kept");
    // The point itself has bound notifiers. It is the graph without a memory that makes the call
    // leave the text as it was.
    unbound.createValueText(point(0), kept);
    EXPECT_EQ(kept, QStringLiteral("kept"));
}

// The graph is 200 by 100, so the halves meet at column 100 and row 50. The label keeps 5 pixels
// from the point and turns towards the middle, which keeps it inside the graph: 50 + 5 = 55 for
// the left edge of one, 120 - 5 = 115 for the right edge of the other.
TEST_F(GraphEditorTest, LabelsGoLeftAndAboveInTheRightAndLowerHalves) {
    make();
    // Point 0 at (50, 60): left half, lower half -> right of and above it.
    QRect r = graph->labelFor(0, QStringLiteral("50 dB"));
    EXPECT_EQ(r.left(), 55);
    EXPECT_EQ(r.bottom(), 55);
    // Point 1 at (120, 30): right half, upper half -> left of and below it.
    r = graph->labelFor(1, QStringLiteral("50 dB"));
    EXPECT_EQ(r.right(), 115);
    EXPECT_EQ(r.top(), 35);
    const QRect bare = graph->fontMetrics().boundingRect(QStringLiteral("50 dB"));
    // The label is one pixel wider and one pixel higher than the bare bounds of the text.
    EXPECT_EQ(r.size(), bare.size() + QSize(1, 1));
}

TEST_F(GraphEditorTest, AHoveredPointShowsItsLabel) {
    make();
    graph->textColor = QColor(250, 0, 0);
    picture();
    drag(*graph, onPoint(120, 30));
    ASSERT_EQ(graph->hoverPoint(), 1);
    const QImage image = picture();
    int red = 0;
    // The area searched is where the label of point 1 must lie: it ends at column 115 and starts
    // at row 35. Counting red pixels against a low limit avoids depending on the exact shape of
    // the letters.
    for (int y = 35; y < 60; ++y)
        for (int x = 60; x <= 115; ++x)
            red += tollan_test::shows(image, x, y, QColor(250, 0, 0));
    EXPECT_GT(red, 10);
}

TEST_F(GraphEditorTest, NotEditableIgnoresThePress) {
    make();
    picture();
    // Parameter 3 is the vertical axis of point 1, yet the press on point 0 is refused as well:
    // one parameter that cannot be edited locks the whole graph.
    memory.notEditable.insert(3);
    EXPECT_FALSE(graph->isEditable());
    press(*graph, onPoint(50, 60));
    EXPECT_EQ(graph->dragPoint(), -1);
    EXPECT_FALSE(graph->isDragging());
    memory.notEditable.clear();
    EXPECT_TRUE(graph->isEditable());
    graph->setEnabled(false);
    EXPECT_FALSE(graph->isEditable());
}

TEST_F(GraphEditorTest, ResetWritesDefaultsHorizontalThenVertical) {
    make();
    memory.writes.clear();
    graph->process(nullptr, kMemProxyReset, 0);
    ASSERT_EQ(memory.writes.size(), 4u);
    // The horizontal parameters of both points are written first, then the vertical ones. The
    // points must show the defaults afterwards, without a separate re-read by the test.
    const short order[] = {0, 2, 1, 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(memory.writes[static_cast<size_t>(i)].parameter, order[i]);
    EXPECT_EQ(point(0).xValue, 64);
    EXPECT_EQ(point(0).yValue, 10);
    EXPECT_EQ(point(1).xValue, 100);
    EXPECT_EQ(point(1).yValue, 20);
    // Paste and the alternative defaults are not handled.
    memory.writes.clear();
    graph->process(nullptr, kMemProxyResetAlt, 0);
    EXPECT_TRUE(memory.writes.empty());
}

TEST_F(GraphEditorTest, CopyWritesOneRecordPerBoundParameter) {
    make();
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // The stream travels as the data pointer, so process() must be given the address of a
        // QDataStream when the operation is a copy.
        graph->process(reinterpret_cast<const Q_UINT8*>(&stream), kMemProxyCopy, 0);
    }
    QDataStream in(bytes);
    const short order[] = {0, 2, 1, 3};
    const int values[] = {50, 120, 40, 70};
    for (int i = 0; i < 4; ++i) {
        // A reader constructed with a stream takes one record from it at once, so each turn of the
        // loop moves on to the next. The order is the same as for a reset.
        TParamInfoReader record(&in);
        EXPECT_EQ(record.block, GraphMemAPI::kBlock);
        EXPECT_EQ(record.parameter, order[i]);
        EXPECT_EQ(record.value, values[i]);
    }
    EXPECT_TRUE(in.atEnd());
    // A copy without a stream does nothing.
    graph->process(nullptr, kMemProxyCopy, 0);
}

TEST_F(GraphEditorTest, UnboundProcessDoesNothing) {
    make(4, false);
    graph->process(nullptr, kMemProxyReset, 0);
    EXPECT_TRUE(memory.writes.empty());
}

TEST_F(GraphEditorTest, AnOutsideChangeReReadsTheGraph) {
    make();
    picture();
    graph->notifierList().at(2)->process(nullptr, kMemProxyNotify, 0); // prime the cache
    memory.setStored(GraphMemAPI::kBlock, 2, GraphMemAPI::kChannel, 99);
    // Notifier 2 stands for the horizontal axis of point 1. Its notice must bring the 99 into that
    // point and mark the picture for a rebuild.
    graph->notifierList().at(2)->process(nullptr, kMemProxyNotify, 0);
    EXPECT_EQ(point(1).xValue, 99);
    EXPECT_TRUE(graph->erasePixmapDirty());
}

TEST_F(GraphEditorTest, ApplyConnectionReconnectsOnlyForANewId) {
    make();
    const int before = memory.reads.load();
    // An id equal to the current one must cause no reads at all, while a different id is stored
    // and makes the graph read its values again.
    graph->applyConnection(0); // the id the page bound with
    EXPECT_EQ(memory.reads.load(), before);
    graph->applyConnection(5);
    EXPECT_EQ(graph->connectionId(), 5);
    EXPECT_GT(memory.reads.load(), before);
}

TEST_F(GraphEditorTest, MappingsAvoidDividingByZero) {
    CGraphEdit_tollan fresh(nullptr);
    CGraphEdit_tollan::GraphPoint p(0, 10, 10, 0, 0, 10, 0);
    // An empty value range gives the start of the pixel range, here 4. The other way round, an
    // empty pixel range gives the mouse column itself, here 33.
    EXPECT_EQ(fresh.xValueToPixel(p, 4, 60), 4);
    EXPECT_EQ(fresh.pixelToXValue(QPoint(33, 0), p, 8, 8), 33);
    CGraphEdit_tollan::GraphPoint q(0, 0, 127, 0, 0, 64, 0);
    EXPECT_EQ(fresh.xValueToPixel(q, 0, 50), 25); // 64 * 50 / 127 truncated
    // 25 * 127 / 50 is 63.5, cut to 63. A value of 64 therefore comes back as 63, so going to
    // pixels and back does not preserve a value exactly.
    EXPECT_EQ(fresh.pixelToXValue(QPoint(25, 0), q, 0, 50), 63);
    EXPECT_EQ(fresh.xValueToPixel(q, 2, 2), 2);
}

// While graphRect is unset, the drawing has the size of the widget. Once set, its width and height
// count, and its offset of (2, 3) is not taken off them.
TEST_F(GraphEditorTest, GraphRectSetsTheDrawingSize) {
    CGraphEdit_tollan fresh(nullptr);
    fresh.resize(80, 60);
    EXPECT_EQ(fresh.graphWidth(), 80);
    EXPECT_EQ(fresh.graphHeight(), 60);
    fresh.graphRect = QRect(2, 3, 40, 30);
    EXPECT_EQ(fresh.graphWidth(), 40);
    EXPECT_EQ(fresh.graphHeight(), 30);
}

} // namespace
