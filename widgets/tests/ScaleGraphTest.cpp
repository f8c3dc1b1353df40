// The key-scaling graph: points on one shared horizontal scale, the key
// position following the mouse within the point's own range, the neighbour
// rule of the cross cursor, and reset and copy with a pass per point.
#include "widgets/ScaleGraph.h"
#include "GraphMemAPI.h"
#include "LineProbe.h"
#include "TestImages.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QDataStream>

#include <vector>

namespace {

using tollan_test::bindPage;
using tollan_test::GraphMemAPI;
using tollan_test::onPoint;
using tollan_test::ServerUse;

const QColor kScaleLine(200, 0, 0);

class HoverScale : public CScaleGraph_tollan {
public:
    explicit HoverScale(QWidget* parent) : CScaleGraph_tollan(parent, "scale") {}
    // Sets the hovered point without a mouse move. The index is not checked, which lets a test
    // pass one beyond the last point.
    void hover(int index) { hoverIndex = index; }
};

// Holds a memory with four key/offset pairs and a page to put the graph on. A test first changes
// the memory if it needs other values, then calls make() to build and bind the graph, then
// picture() to have values read and positions laid out, and after that presses or drags at the
// positions found.
class ScaleGraphTest : public ::testing::Test {
protected:
    ScaleGraphTest() {
        // Keys 20, 50, 80, 110 (defaults 10, 40, 70, 100); offsets 64 (default 64).
        for (short k = 0; k < 4; ++k) {
            // Even parameters are keys and odd ones offsets: for k = 2, parameter 4 holds key 80
            // with default 70, and parameter 5 its offset.
            memory.setParameter(static_cast<short>(2 * k), 0, 127, 20 + 30 * k, 10 + 30 * k);
            memory.setParameter(static_cast<short>(2 * k + 1), 0, 127, 64, 64);
        }
    }
    ~ScaleGraphTest() override {
        // Deleted in the destructor body, while the page and the memory it is bound to still
        // exist. Deleting a child takes it off the page's list, so the page does not delete it
        // again.
        delete graph;
        tollan_test::drainEvents();
    }
    // Overwrites the graph pointer without deleting an earlier graph, so a test that calls this
    // repeatedly must delete the old one first.
    HoverScale* make() {
        graph = new HoverScale(&page);
        graph->resize(206, 100); // scale over 200 pixels, h = 96
        graph->setLineColor(kScaleLine);
        // Eight addresses make four points, since each point takes a key and an offset.
        graph->setNamedAddress(GraphMemAPI::addressList(8));
        bindPage(memory, page);
        graph->ensurePolished();
        return graph;
    }
    // Changes the memory alone; the graph's points follow when the values are next read, as
    // picture() does.
    void set(short parameter, int value) {
        memory.setStored(GraphMemAPI::kBlock, parameter, GraphMemAPI::kChannel, value);
    }
    // Reads the values before drawing, so the picture shows what the memory holds now. Several
    // tests drop the image and call this because px and py must be up to date before they are
    // compared or pressed on.
    QImage picture() {
        graph->getValues();
        graph->updateErasePixmap();
        graph->flushErasePixmap(true);
        return graph->erasePixmap().toImage();
    }
    const CGraphEdit_tollan::GraphPoint& point(int i) const {
        return graph->pointList().at(static_cast<size_t>(i));
    }

    // Declared first so that it is constructed before the memory, the page and the graph and
    // destroyed after them.
    ServerUse server;
    GraphMemAPI memory;
    QWidget page;
    HoverScale* graph = nullptr;
};

TEST_F(ScaleGraphTest, ConstructionAndPoints) {
    CScaleGraph_tollan fresh(nullptr);
    // The meta-object name lacks the _tollan suffix of the C++ class, so a look-up by class name
    // has to use this form.
    EXPECT_STREQ(fresh.metaObject()->className(), "CScaleGraph");
    make();
    ASSERT_EQ(graph->pointList().size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(point(k).xProxy->parameter, 2 * k);
        EXPECT_EQ(point(k).yProxy->parameter, 2 * k + 1);
    }
}

TEST_F(ScaleGraphTest, PointsSitOnTheSharedScale) {
    memory.setParameter(2, 30, 60, 50); // point 1's own range is narrower
    make();
    picture();
    // Integer division: 4000 / 127 is 31, plus the margin of 2 gives column 33.
    EXPECT_EQ(point(0).px, 20 * 200 / 127 + 2);
    // 10000 / 127 is 78, so column 80. On its own range 30..60 the key would sit two thirds along,
    // at column 135.
    EXPECT_EQ(point(1).px, 50 * 200 / 127 + 2); // not on 30..60
    EXPECT_EQ(point(3).px, 110 * 200 / 127 + 2);
    // Rows grow downwards, so a larger offset moves up from row 96: -6016 / 127 truncates to -47,
    // which gives row 49. The full 127 reaches row 2.
    EXPECT_EQ(point(0).py, 96 + 64 * -94 / 127);
}

TEST_F(ScaleGraphTest, LinesRunFromEdgeToEdge) {
    set(1, 127); // first offset at the top: row 2
    set(7, 0);   // last offset at the bottom: row 96
    make();
    const QImage image = picture();
    // The outer points sit at columns 33 and 175, so colour in columns 0 and 205 shows that the
    // line goes on to both edges at the height of the outer points.
    EXPECT_TRUE(tollan_test::shows(image, 0, 2, kScaleLine));
    EXPECT_TRUE(tollan_test::shows(image, 205, 96, kScaleLine));
}

TEST_F(ScaleGraphTest, TheKeyFollowsTheMouseWithinItsOwnRange) {
    memory.setParameter(2, 30, 60, 50);
    make();
    picture();
    tollan_test::press(*graph, onPoint(point(1).px, point(1).py));
    ASSERT_EQ(graph->dragPoint(), 1);
    // The row stays that of the point, so this drag changes the key and leaves the offset at 64.
    tollan_test::drag(*graph, QPoint(80, onPoint(0, point(1).py).y()));
    EXPECT_EQ(point(1).xValue, 80 * 127 / 200); // 50, straight from the column
    EXPECT_EQ(memory.value(2), 50);
    tollan_test::drag(*graph, QPoint(205, onPoint(0, point(1).py).y()));
    EXPECT_EQ(point(1).xValue, 60); // the scale's top would be 127
    tollan_test::drag(*graph, QPoint(0, onPoint(0, point(1).py).y() - 10));
    EXPECT_EQ(point(1).xValue, 30);
    // Ten rows up add ten units, one per pixel. Scaling by the 94 rows that stand for 127 units
    // would give 77 instead.
    EXPECT_EQ(point(1).yValue, 74); // the offset moves relatively
    tollan_test::release(*graph, QPoint(0, 0));
}

TEST_F(ScaleGraphTest, OfTwoClosePointsTheLaterIsTaken) {
    make();
    // Positions are written straight into the points, with no picture() afterwards that would lay
    // them out again. Points 2 and 3 need just a far column to be out of reach.
    CGraphEdit_tollan::PointList& list = graph->pointList();
    list[0].px = 50;
    list[0].py = 50;
    list[1].px = 52;
    list[1].py = 48;
    list[2].px = 90;
    list[3].px = 150;
    // Both points are within 2 pixels on each axis. Point 0 is hit exactly, yet the higher index
    // wins, so distance does not decide.
    EXPECT_EQ(graph->findPoint(50, 50), 1);
    // 2 pixels from point 0 but 4 from point 1, so there is no choice to make.
    EXPECT_EQ(graph->findPoint(48, 52), 0);
    EXPECT_EQ(graph->findPoint(47, 50), -1); // 3 pixels away
}

TEST_F(ScaleGraphTest, ANeighbourOneKeyAwayDropsThatArrow) {
    graph = nullptr;
    struct Case {
        int left, key, right, frame;
    };
    // Offsets apart so that the points do not overlap; offset in the middle: 8 + 1.
    const Case cases[] = {{39, 40, 41, 9}, {30, 40, 41, 13}, {39, 40, 50, 11}, {30, 40, 50, 15}};
    for (const Case& c : cases) {
        set(0, c.left);
        set(1, 0);
        set(2, c.key);
        set(3, 64);
        set(4, c.right);
        set(5, 127);
        make();
        // The frame number is a sum of direction bits, so the sheet needs all sixteen frames, 0 to
        // 15.
        graph->crossCursorPixmap = tollan_test::spriteSheet(1, 16, QSize(8, 8));
        graph->crossCursorPixmapCount = 16;
        picture();
        tollan_test::press(*graph, onPoint(point(1).px, point(1).py));
        ASSERT_EQ(graph->dragPoint(), 1);
        // To the 9 of the two vertical directions a left neighbour further off adds 4 and a right
        // one adds 2: 30, 40, 41 gives 13, and 39, 40, 50 gives 11.
        EXPECT_EQ(graph->cursorFrame(), c.frame) << c.left << "," << c.right;
        delete graph;
        // Cleared because the fixture's destructor deletes whatever the pointer still holds.
        graph = nullptr;
    }
}

TEST_F(ScaleGraphTest, ResetWritesEachKeyDefaultOncePerPoint) {
    make();
    // Drops what binding may have written, so that the count below belongs to the reset alone.
    memory.writes.clear();
    graph->process(nullptr, kMemProxyReset, 0);
    // Four passes over the four keys make 16 writes, followed by one write for each of the four
    // offsets.
    ASSERT_EQ(memory.writes.size(), 20u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(memory.writes[i].parameter, static_cast<short>(2 * (i % 4))) << i;
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(memory.writes[16 + i].parameter, static_cast<short>(2 * i + 1));
    for (short k = 0; k < 4; ++k) {
        EXPECT_EQ(memory.writesTo(static_cast<short>(2 * k)), 4);
        EXPECT_EQ(memory.writesTo(static_cast<short>(2 * k + 1)), 1);
        EXPECT_EQ(point(k).xValue, 10 + 30 * k);
    }
}

TEST_F(ScaleGraphTest, ACopyHoldsSixteenKeyAndFourOffsetRecords) {
    make();
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // The stream travels as a byte pointer, so the command decides what the first argument
        // means; the reset above passes null there.
        graph->process(reinterpret_cast<const Q_UINT8*>(&stream), kMemProxyCopy, 0);
    }
    QDataStream in(bytes);
    std::vector<int> parameters;
    while (!in.atEnd()) {
        TParamInfoReader record(&in);
        parameters.push_back(record.parameter);
        // Ends the loop if reading never reaches the end of the stream; the size check below then
        // fails instead of the test hanging.
        if (parameters.size() > 40) break;
    }
    ASSERT_EQ(parameters.size(), 20u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(parameters[i], static_cast<int>(2 * (i % 4)));
    EXPECT_EQ(std::vector<int>(parameters.begin() + 16, parameters.end()), std::vector<int>({1, 3, 5, 7}));
}

TEST_F(ScaleGraphTest, AddressesOfAPoint) {
    make();
    graph->hover(2);
    const QList<IMemAPI::TSingleAddress*> list = graph->getAddressList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0]->parameter, 4);
    EXPECT_EQ(list[1]->parameter, 5);
    graph->hover(9);
    // An index beyond the four points yields an empty list.
    EXPECT_TRUE(graph->getAddressList().isEmpty());
}

TEST_F(ScaleGraphTest, AnOddListLeavesTheLastKeyWithoutAPoint) {
    graph = new HoverScale(&page);
    // Parameters 0 to 4 form the pairs 0/1 and 2/3, and key 4 has no offset to go with it. make()
    // cannot be used because it hands over eight addresses.
    graph->setNamedAddress(GraphMemAPI::addressList(5));
    bindPage(memory, page);
    graph->ensurePolished();
    EXPECT_EQ(graph->pointList().size(), 2u);
}

} // namespace
