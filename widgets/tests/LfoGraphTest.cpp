// The LFO wave graph: the wave tables, phase, user steps and values, the
// speed rules, the hold rule that switches between three and four handles,
// the sampled picture (vertical square edges, one level per cycle for the
// random waves, the held value of play mode 1) and the coalesced redraw.
#include "widgets/LfoGraph.h"
#include "GraphMemAPI.h"
#include "LineProbe.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using tollan_test::bindPage;
using tollan_test::GraphMemAPI;
using tollan_test::onPoint;
using tollan_test::processEventsUntil;
using tollan_test::ServerUse;
using Lfo = CCommonLFO_tollan;

const QColor kLfoOrange(204, 102, 0);
constexpr int kCentre = 50; // graphHeight() / 2 for a height of 100

// Expected pixel row of a wave value. A full swing of 256 covers 20 rows and y grows downward, so
// 256 gives 50.5 - 20 = 30.5, cut to row 30; 0 gives row 50 and -256 gives row 70. The 0.5 turns
// the cut of the cast into rounding.
int lfoRow(int value) {
    return static_cast<int>(static_cast<float>(kCentre) + 0.5f -
                            (static_cast<float>(value) / 256.0f) * 20.0f);
}

// Fixture around one graph on a page with simulated parameter memory. A test stores values with
// set(), builds the graph with make() (bound to the memory) or makeFree() (unbound), then reads
// handle positions, the polygons of the drawing steps or the pixels of picture().
class LfoGraphTest : public ::testing::Test {
protected:
    // The last two arguments are the stored value and the reset value: the hold starts at 120 and
    // goes to 30 on a reset. The reset test relies on 30 and 40 differing from the stored 120 and
    // 50.
    LfoGraphTest() {
        // Delay, fade-in, hold, fade-out.
        memory.setParameter(0, 0, 127, 0, 0);
        memory.setParameter(1, 0, 127, 0, 0);
        memory.setParameter(2, 0, 127, 120, 30);
        memory.setParameter(3, 0, 127, 50, 40);
    }
    // The graph goes first, while the page and the memory it was bound to still exist, since
    // members are destroyed only after this body. Draining the events then keeps work queued by
    // one test from running into the next.
    ~LfoGraphTest() override {
        delete graph;
        tollan_test::drainEvents();
    }
    // Binds the graph only after its size, handle mode and addresses are set. With fewer addresses
    // than the mode has handles, the address count decides how many handles appear. The page owns
    // the graph as its parent, and deleting the graph early also removes it from the page.
    Lfo* make(Lfo::HANDLEMODE mode = Lfo::k4Handle, int addresses = 4, int width = 262) {
        graph = new Lfo(&page, "lfo");
        graph->resize(width, 100); // a stage takes up to 64 pixels at 262
        graph->setHandleCount(mode);
        graph->setNamedAddress(GraphMemAPI::addressList(addresses));
        bindPage(memory, page);
        graph->ensurePolished();
        return graph;
    }
    // An unbound graph whose three handles sit at the left edge: the whole
    // width is hold, so the wave is drawn unscaled.
    Lfo* makeFree(int width = 300) {
        graph = new Lfo(&page, "lfo");
        graph->resize(width, 100);
        graph->setHandleCount(Lfo::k3Handle);
        graph->setNamedAddress(GraphMemAPI::addressList(3));
        graph->ensurePolished();
        return graph;
    }
    // Changes the stored value only. Called before make(), the value is picked up by the binding;
    // a change made later needs a notifier call from the test, as the hold test does.
    void set(short parameter, int value) {
        memory.setStored(GraphMemAPI::kBlock, parameter, GraphMemAPI::kChannel, value);
    }
    // Forces a complete redraw and returns it as an image, with no window shown. Tests that
    // compare handle coordinates call it first, so that they read the positions of a drawn graph.
    QImage picture() {
        graph->updateErasePixmap();
        graph->flushErasePixmap(true);
        return graph->erasePixmap().toImage();
    }
    const CGraphEdit_tollan::GraphPoint& point(int i) const {
        return graph->pointList().at(static_cast<size_t>(i));
    }

    // Declared first and therefore destroyed last, after the page and the memory.
    ServerUse server;
    GraphMemAPI memory;
    QWidget page;
    Lfo* graph = nullptr;
};

TEST_F(LfoGraphTest, ConstructionDefaults) {
    Lfo fresh(nullptr);
    // The meta-object name differs from the C++ type name, so code that looks the class up by its
    // Qt name depends on this string.
    EXPECT_STREQ(fresh.metaObject()->className(), "CCommonLFO");
    EXPECT_EQ(fresh.wave(), 15);
    EXPECT_EQ(fresh.phase(), 0);
    EXPECT_EQ(fresh.handleCount(), Lfo::k4Handle);
    EXPECT_FLOAT_EQ(fresh.interval(), 1.0f);
    EXPECT_EQ(fresh.userValueList(), QList<SINT32>(16, 0));
    EXPECT_EQ(fresh.playMode(), 0);
    EXPECT_FALSE(fresh.updatePending());
    // indexOfSlot() matches normalized signatures as text and gives -1 for an unknown one. A
    // changed parameter type, even a dropped reference, would break string-based connections
    // without a compile error, and this loop catches it.
    for (const char* slot : {"changeWave(int)", "changeInterval(int)", "changePhase(int)",
                             "changePlaymode(int)", "userValues(QList<int>&)", "userSlope(int)",
                             "userStep(int)", "graphUpdate()", "changeSpeed(bool)", "changeTempoSpeed(int)"})
        EXPECT_GE(fresh.metaObject()->indexOfSlot(slot), 0) << slot;
}

TEST_F(LfoGraphTest, BuiltInTablesArePinnedWhereGiven) {
    struct Case {
        int wave, index, value;
    };
    // Picks the corners of each wave. The triangle rises by 4 per index, so index 64 holds 256 and
    // index 255 holds -4. The rising saw skips a value between index 44 and 45, which lets it
    // reach 256 at index 255. The square waves 4 to 8 are pinned on both sides of their edge, for
    // example 127 and 128 for wave 6. Numbers such as 15 and -1 give a flat table.
    const Case cases[] = {
        {0, 0, 0},      {0, 64, 256},   {0, 128, 0},    {0, 192, -256},  {0, 255, -4},   {1, 128, 256},
        {1, 255, 2},    {2, 44, 44},    {2, 45, 46},    {2, 255, 256},   {3, 255, -256}, {4, 63, 256},
        {4, 64, -256},  {5, 84, 256},   {5, 85, -256},  {6, 127, 256},   {6, 128, -256}, {7, 169, 256},
        {7, 170, -256}, {8, 191, 256},  {8, 192, -256}, {9, 32, 256},    {9, 96, 256},   {9, 160, -256},
        {9, 224, -256}, {9, 255, -8},   {13, 0, 0},     {13, 128, -256}, {13, 129, 254}, {13, 255, 2},
        {14, 64, -256}, {14, 192, 256}, {15, 10, 0},    {-1, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lfo::builtInTable(c.wave)[static_cast<size_t>(c.index)], c.value)
            << c.wave << "@" << c.index;
    // The row formula gives 20 rows to a value of 256, so a table entry beyond that range would
    // draw outside the wave's band.
    for (int wave = 0; wave <= 14; ++wave) {
        if (wave == 12) continue;
        const Lfo::WaveTable t = Lfo::builtInTable(wave);
        EXPECT_GE(*std::min_element(t.begin(), t.end()), -256) << wave;
        EXPECT_LE(*std::max_element(t.begin(), t.end()), 256) << wave;
    }
}

TEST_F(LfoGraphTest, RandomTablesBeginAndEndAsGivenAndShareMostEntries) {
    const Lfo::WaveTable a = Lfo::builtInTable(10);
    const Lfo::WaveTable b = Lfo::builtInTable(11);
    const SINT32 aBegin[] = {25, 111, 183, 76, 182, 25, -22, -219};
    const SINT32 bBegin[] = {-177, 250, -183, 76, -182, 225, -122, -219};
    const SINT32 aEnd[] = {203, -219, 32, -6};
    const SINT32 bEnd[] = {203, -219, 132, -156};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(a[i], aBegin[i]);
        EXPECT_EQ(b[i], bBegin[i]);
    }
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(a[252 + i], aEnd[i]);
        EXPECT_EQ(b[252 + i], bEnd[i]);
    }
    int shared = 0;
    for (size_t i = 0; i < 256; ++i)
        shared += a[i] == b[i];
    // The two tables differ in 82 of 256 entries. The exact count guards the entries in the
    // middle, which the begin and end checks do not reach, against a change in just one table.
    EXPECT_EQ(shared, 174);
    for (const Lfo::WaveTable* t : {&a, &b}) {
        EXPECT_EQ(*std::min_element(t->begin(), t->end()), -252);
        EXPECT_EQ(*std::max_element(t->begin(), t->end()), 255);
    }
}

TEST_F(LfoGraphTest, PhaseOffsets) {
    Lfo fresh(nullptr);
    // Each offset is a table index, not an angle. The last two entries and the negative index show
    // that an index outside 0 to 5 falls back to no offset.
    const int offsets[] = {0, 63, 84, 127, 169, 191, 0, 0};
    for (int index = 0; index < 8; ++index) {
        fresh.changePhase(index);
        EXPECT_EQ(fresh.phase(), offsets[index]) << index;
    }
    fresh.changePhase(-1);
    EXPECT_EQ(fresh.phase(), 0);
    // Phase index 3 on the triangle starts the picture at index 127.
    fresh.changeWave(0);
    fresh.changePhase(3);
    // The table is rotated, not shifted: entry i comes from source index (i + 127) modulo 256.
    // Entry 128 therefore reads index 255, and entry 129 wraps round to index 0.
    const Lfo::WaveTable rotated = fresh.selectCreateTable();
    const Lfo::WaveTable source = Lfo::builtInTable(0);
    EXPECT_EQ(rotated[0], source[127]);
    EXPECT_EQ(rotated[128], source[255]);
    EXPECT_EQ(rotated[129], source[0]);
}

TEST_F(LfoGraphTest, UserStepCounts) {
    Lfo fresh(nullptr);
    // An index past the last choice, or a negative one, gives the full 16 steps.
    const int steps[] = {2, 3, 4, 6, 8, 12, 16, 16};
    for (int index = 0; index < 8; ++index) {
        fresh.userStep(index);
        EXPECT_EQ(fresh.userStepCount(), steps[index]) << index;
    }
    fresh.userStep(-3);
    EXPECT_EQ(fresh.userStepCount(), 16);
}

TEST_F(LfoGraphTest, UserValuesMapSliderValues) {
    Lfo fresh(nullptr);
    QList<int> values{0, 63, 127, 62, 64, 1};
    fresh.userValues(values);
    // The two halves of the slider map differently, so that both ends reach full depth. Below 63
    // the results fit 4 * v - 256 (62 gives -8), and from 63 on they fit 4 * (v - 63) (64 gives 4,
    // 127 gives 256). The centre 63 is exactly 0.
    EXPECT_EQ(fresh.userValueList().mid(0, 6), QList<SINT32>({-256, 0, 256, -8, 4, -252}));
    // A list longer than the user wave is cut at 16.
    QList<int> longer(20, 127);
    fresh.userValues(longer);
    EXPECT_EQ(fresh.userValueList().size(), 16);
    EXPECT_EQ(fresh.userValueList().last(), 256);
}

TEST_F(LfoGraphTest, AThreeStepUserWaveHasStepsOf85_85_86) {
    Lfo fresh(nullptr);
    fresh.changeWave(Lfo::kUserWave);
    fresh.userStep(1);
    QList<int> values{0, 63, 127};
    fresh.userValues(values);
    const Lfo::WaveTable t = fresh.createUserTable();
    // 256 does not divide by 3, so the first two steps get 85 entries each and the last takes the
    // remaining 86. Without that remainder the final entry would stay unset.
    EXPECT_EQ(std::count(t.begin(), t.begin() + 85, -256), 85);
    EXPECT_EQ(std::count(t.begin() + 85, t.begin() + 170, 0), 85);
    EXPECT_EQ(std::count(t.begin() + 170, t.end(), 256), 86);

    // Slope 3 ramps every step toward the next level (the last toward the first).
    fresh.userSlope(3);
    const Lfo::WaveTable r = fresh.createUserTable();
    EXPECT_EQ(r[0], -256);
    // Integer division cuts toward zero: 84 * 256 / 85 is 252, so the entry is -4, just short of
    // the next level 0. The last step is 86 long and falls by 512, which gives 256 - 506 = -250 at
    // index 255.
    EXPECT_EQ(r[84], -256 + 84 * 256 / 85);
    EXPECT_EQ(r[170], 256);
    EXPECT_EQ(r[255], 256 + 85 * (-512) / 86);
    // Slope 1 ramps only rising steps, slope 2 only falling ones.
    fresh.userSlope(1);
    // The last step leads from 256 back to -256, so it counts as falling and stays flat with slope
    // 1, while the first step, from -256 to 0, is rising and ramps. Slope 2 swaps the two results.
    EXPECT_EQ(fresh.createUserTable()[255], 256);
    EXPECT_NE(fresh.createUserTable()[84], -256);
    fresh.userSlope(2);
    EXPECT_EQ(fresh.createUserTable()[84], -256);
    EXPECT_NE(fresh.createUserTable()[255], 256);
    // Another slope value stops the build.
    fresh.userSlope(7);
    const Lfo::WaveTable none = fresh.createUserTable();
    EXPECT_EQ(std::count(none.begin(), none.end(), 0), 256);
}

TEST_F(LfoGraphTest, TempoSpeedsGiveIntervals) {
    Lfo fresh(nullptr);
    struct Case {
        int speed;
        float interval;
    };
    // Several speeds can share one interval, as 21 and 24 do, so the speed cannot be worked back
    // from the interval. 5 and 24 are the outermost accepted values; the calls with 4 and 25 below
    // leave both speed and interval untouched.
    const Case cases[] = {{5, 32}, {6, 16}, {7, 10}, {8, 8}, {12, 4}, {20, 2}, {21, 1}, {24, 1}};
    for (const Case& c : cases) {
        fresh.changeTempoSpeed(c.speed);
        EXPECT_FLOAT_EQ(fresh.interval(), c.interval) << c.speed;
    }
    fresh.changeTempoSpeed(6);
    fresh.changeTempoSpeed(4); // ignored
    fresh.changeTempoSpeed(25);
    EXPECT_EQ(fresh.tempoSpeed(), 6);
    EXPECT_FLOAT_EQ(fresh.interval(), 16);
    fresh.changeInterval(7);
    // Leaving tempo speed brings back the interval given to changeInterval(), not the one derived
    // from the tempo.
    fresh.changeSpeed(false);
    EXPECT_FLOAT_EQ(fresh.interval(), 7);
}

TEST_F(LfoGraphTest, SpeedWithoutAnAcceptedTempoKeepsTheInterval) {
    Lfo fresh(nullptr);
    fresh.changeInterval(9);
    fresh.changeTempoSpeed(3);
    // The speed 3 was rejected, so there is no tempo interval to switch to and the plain interval
    // 9 stays in force.
    fresh.changeSpeed(true);
    EXPECT_FLOAT_EQ(fresh.interval(), 9);
}

TEST_F(LfoGraphTest, ChangeWaveOnTheElementLfo) {
    Lfo element(nullptr);
    // With two handles the graph translates wave numbers: 0 becomes 13, 1 becomes 14 and 2 becomes
    // 6. A number without a translation, such as 5, keeps the current wave. The mode has to be set
    // before the wave, because the translation happens in changeWave().
    element.setHandleCount(Lfo::k2Handle);
    element.changeWave(1);
    EXPECT_EQ(element.wave(), 14);
    element.changeWave(0);
    EXPECT_EQ(element.wave(), 13);
    element.changeWave(2);
    EXPECT_EQ(element.wave(), 6);
    element.changeWave(5);
    EXPECT_EQ(element.wave(), 6);
    Lfo part(nullptr);
    part.changeWave(1);
    EXPECT_EQ(part.wave(), 1);
}

TEST_F(LfoGraphTest, FiveUserValuesWithinTenMillisecondsRedrawOnce) {
    Lfo fresh(nullptr);
    QList<int> values{10, 20};
    for (int i = 0; i < 5; ++i)
        fresh.userValues(values);
    // No event is processed between the five calls, so the redraw can only be pending here and the
    // count is still 0.
    EXPECT_TRUE(fresh.updatePending());
    EXPECT_EQ(fresh.graphUpdateCount(), 0);
    ASSERT_TRUE(processEventsUntil([&] { return !fresh.updatePending(); }));
    EXPECT_EQ(fresh.graphUpdateCount(), 1);
    // A further call after the redraw must start a new one; a pending mark that was never cleared
    // would swallow it.
    fresh.userValues(values);
    ASSERT_TRUE(processEventsUntil([&] { return !fresh.updatePending(); }));
    EXPECT_EQ(fresh.graphUpdateCount(), 2);
}

TEST_F(LfoGraphTest, HandlesArePlacedByStage) {
    set(0, 127); // delay: 64 pixels
    set(1, 63);  // fade-in: 31
    make();
    picture();
    ASSERT_EQ(graph->pointList().size(), 4u);
    EXPECT_EQ(point(0).px, 2 + 64);
    EXPECT_EQ(point(0).py, kCentre);
    // Each handle starts from the one before it, and a value takes value * 64 / 127 pixels, cut to
    // a whole number. The fade-in 63 gives 31 pixels (column 97), the hold 120 gives 60 (column
    // 157) and the fade-out 50 gives 25 (column 182).
    EXPECT_EQ(point(1).px, 66 + 63 * 64 / 127);
    EXPECT_EQ(point(1).py, kCentre - 20);
    EXPECT_EQ(point(2).px, point(1).px + 120 * 64 / 127);
    EXPECT_EQ(point(2).py, kCentre - 20);
    EXPECT_EQ(point(3).px, point(2).px + 50 * 64 / 127);
    EXPECT_EQ(point(3).py, kCentre);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(point(i).xProxy->parameter, i);
}

TEST_F(LfoGraphTest, HoldAtItsMaximumShowsThreeHandles) {
    set(2, 127);
    make();
    // The graph was built for four handles; the stored hold of 127 alone makes it drop the
    // fade-out handle during binding.
    EXPECT_EQ(graph->handleCount(), Lfo::k3Handle);
    EXPECT_EQ(graph->pointList().size(), 3u);
    // The outline runs flat to the right edge at the hold height.
    graph->setLineColor(QColor(0, 0, 250));
    const QImage image = picture();
    EXPECT_TRUE(tollan_test::shows(image, 261, kCentre - 20, QColor(0, 0, 250)));
    // Lowering the hold time brings the fade-out handle back.
    set(2, 90);
    // set() does not notify, so the notifier of the hold parameter is called by hand. The switch
    // back to four handles happens while that notification is handled.
    graph->notifierList().at(2)->process(nullptr, kMemProxyNotify, 0);
    EXPECT_EQ(graph->handleCount(), Lfo::k4Handle);
    EXPECT_EQ(graph->pointList().size(), 4u);
}

TEST_F(LfoGraphTest, DraggingTheHoldToItsMaximumReadsHold) {
    make();
    picture();
    const QPoint at = onPoint(point(2).px, point(2).py);
    tollan_test::press(*graph, at);
    ASSERT_EQ(graph->dragPoint(), 2);
    // The value moves by one per pixel of drag, so 3 pixels take the hold from 120 to 123.
    tollan_test::drag(*graph, at + QPoint(3, 0));
    QString text;
    graph->createValueText(point(2), text);
    EXPECT_EQ(text, QStringLiteral("123 dB"));
    // 120 + 12 would be 132, so the value stops at its maximum of 127. That drops the fourth
    // handle in the middle of the drag, and the dragged handle must still be number 2 after the
    // list has changed.
    tollan_test::drag(*graph, at + QPoint(12, 0));
    EXPECT_EQ(memory.value(2), 127);
    EXPECT_EQ(graph->handleCount(), Lfo::k3Handle);
    ASSERT_EQ(graph->dragPoint(), 2);
    text.clear();
    graph->createValueText(point(2), text);
    EXPECT_EQ(text, QStringLiteral("HOLD"));
    tollan_test::release(*graph, at + QPoint(12, 0));
    // Hovered handles have no label.
    picture();
    // A move without a button press only hovers. Any handle will do here, since with delay and
    // fade-in at 0 the first two stand in the same column.
    tollan_test::drag(*graph, onPoint(point(0).px, point(0).py));
    ASSERT_GE(graph->hoverPoint(), 0);
    text.clear();
    graph->createValueText(point(graph->hoverPoint()), text);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(LfoGraphTest, AResetWithThreeHandlesResetsTheFadeOutToo) {
    set(2, 127);
    make();
    ASSERT_EQ(graph->pointList().size(), 3u);
    // Forgets the earlier writes, so that the count below covers the reset alone.
    memory.writes.clear();
    graph->process(nullptr, kMemProxyReset, 0);
    // The fade-out has no handle at this point, yet its parameter must be written too. The hold
    // goes to 30, which is below its maximum, so the fourth handle returns and would otherwise
    // show a fade-out that was never reset.
    EXPECT_EQ(memory.writesTo(3), 1);
    EXPECT_EQ(memory.value(3), 40);
    EXPECT_EQ(memory.value(2), 30);
    EXPECT_EQ(graph->pointList().size(), 4u);
}

TEST_F(LfoGraphTest, NoMoreHandlesThanNotifiers) {
    make(Lfo::k4Handle, 2);
    EXPECT_EQ(graph->pointList().size(), 2u);
    graph->changeWave(0);
    picture(); // draws without a third handle
}

TEST_F(LfoGraphTest, AddressOfTheHoveredHandle) {
    set(0, 60);
    set(1, 60);
    make();
    picture();
    tollan_test::drag(*graph, onPoint(point(1).px, point(1).py));
    ASSERT_EQ(graph->hoverPoint(), 1);
    const QList<IMemAPI::TSingleAddress*> list = graph->getAddressList();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0]->parameter, 1);
}

TEST_F(LfoGraphTest, LabelsSitAtTheGraphEdges) {
    make();
    picture();
    struct Probe : public Lfo {
        using Lfo::placeLabel;
    };
    CGraphEdit_tollan::GraphPoint right = point(3);
    right.px = 200;
    right.py = 60;
    QRect r(0, 0, 30, 12);
    static_cast<Probe*>(graph)->placeLabel(r, right);
    // QRect::right() is the last column inside the rectangle, so the label 30 wide spans columns
    // 171 to 200 and ends on the handle. A handle in the lower half puts it 5 pixels above the
    // bottom edge; the left handle gets its label at the top, starting at its own column.
    EXPECT_EQ(r.right(), 200);
    EXPECT_EQ(r.bottom(), 95);
    CGraphEdit_tollan::GraphPoint left = point(3);
    left.px = 40;
    left.py = 49; // not below 100 / 2 - 1
    r = QRect(0, 0, 30, 12);
    static_cast<Probe*>(graph)->placeLabel(r, left);
    EXPECT_EQ(r.left(), 40);
    EXPECT_EQ(r.top(), 5);
}

TEST_F(LfoGraphTest, PlayModeOneHoldsAfterTheFirstCycle) {
    makeFree();
    graph->changeWave(0);
    graph->changePlaymode(1);
    // The follow-up table supplies the cycles after the first one. In play mode 1 it is constant:
    // 0 for the triangle and the final value 256 for the rising saw. In play mode 0 it equals the
    // normal table, so index 0 of the saw is 0 again.
    EXPECT_EQ(graph->followUpTable(graph->selectCreateTable())[100], 0);
    const QPolygon line = graph->createBasicVirtualGraph();
    ASSERT_FALSE(line.isEmpty());
    int held = 0;
    for (const QPoint& p : line) {
        // At interval 1 a cycle takes 256 columns from column 2 on, so the first one ends at
        // column 257. The width of 300 leaves about 40 columns of held line behind it.
        if (p.x() > 258) {
            ASSERT_EQ(p.y(), lfoRow(0)) << p.x();
            ++held;
        }
    }
    // Makes sure the loop really met held points; without it a line that stopped early would pass.
    EXPECT_GT(held, 30);
    graph->changeWave(2); // saw up holds its last value
    EXPECT_EQ(graph->followUpTable(graph->selectCreateTable())[0], 256);
    for (const QPoint& p : graph->createBasicVirtualGraph()) {
        if (p.x() > 258) {
            ASSERT_EQ(p.y(), lfoRow(256)) << p.x();
        }
    }
    graph->changePlaymode(0);
    EXPECT_EQ(graph->followUpTable(graph->selectCreateTable())[0], 0);
}

TEST_F(LfoGraphTest, AFlatWaveAndNoInterval) {
    makeFree();
    // The default wave 15 is flat, so each point lies on the centre line.
    for (const QPoint& p : graph->createBasicVirtualGraph())
        EXPECT_EQ(p.y(), kCentre);
    graph->changeWave(0);
    graph->changeInterval(0);
    // An interval of 0 would never advance through the table; the result is an empty polygon,
    // which callers have to accept.
    EXPECT_TRUE(graph->createBasicVirtualGraph().isEmpty());
}

TEST_F(LfoGraphTest, TheIntervalSetsTheDensity) {
    makeFree();
    graph->changeWave(0);
    graph->changeInterval(32); // 16 values per column: a cycle in 16 columns
    const QPolygon line = graph->createBasicVirtualGraph();
    ASSERT_FALSE(line.isEmpty());
    // The first top of the triangle (index 64) in column 2 + 4.
    EXPECT_TRUE(line.contains(QPoint(6, lfoRow(256))));
    EXPECT_TRUE(line.contains(QPoint(18 + 4, lfoRow(256)))); // and again one cycle on
}

TEST_F(LfoGraphTest, SquareEdgesAreVertical) {
    makeFree();
    graph->changeWave(6);
    const QImage image = picture();
    // Index 127 -> 128 jumps from the top to the bottom in column 2 + 127.
    const QList<int> rows = tollan_test::rowsShowing(image, 129, kLfoOrange);
    ASSERT_FALSE(rows.isEmpty());
    // The edge must span rows 30 to 70. One row of slack at each end allows for antialiasing,
    // which shades the rows on either side of a line.
    EXPECT_LE(rows.first(), lfoRow(256) + 1);
    EXPECT_GE(rows.last(), lfoRow(-256) - 1);
    // A count equal to the span proves there is no gap, which two separate level lines would
    // leave.
    EXPECT_EQ(rows.size(), rows.last() - rows.first() + 1); // unbroken
    // Elsewhere only the level line.
    EXPECT_LE(tollan_test::rowsShowing(image, 60, kLfoOrange).size(), 3);
}

TEST_F(LfoGraphTest, ARandomWaveShowsOneLevelPerCycle) {
    makeFree();
    graph->changeWave(10);
    graph->changeInterval(32);
    const QPolygon line = graph->createBasicVirtualGraph();
    const Lfo::WaveTable table = Lfo::builtInTable(10);
    for (const QPoint& p : line) {
        // Integer division groups columns 2 to 17 into cycle 0, 18 to 33 into cycle 1 and so on.
        // Each cycle takes the next table entry as its level: entry 0 is 25 and gives row 48,
        // entry 1 is 111 and gives row 41.
        const int cycle = (p.x() - 2) / 16;
        ASSERT_EQ(p.y(), lfoRow(table[static_cast<size_t>(cycle)])) << p.x();
    }
    const QImage image = picture();
    // Column 10 is the middle of the first cycle, away from the vertical jump to the next level,
    // so only the level line may show.
    const QList<int> rows = tollan_test::rowsShowing(image, 2 + 8, kLfoOrange);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_LE(rows.size(), 3);
    EXPECT_LE(std::abs(rows.first() - lfoRow(table[0])), 1);
}

TEST_F(LfoGraphTest, TheStagesShapeTheWave) {
    set(0, 40);  // delay: 20 pixels
    set(1, 127); // fade-in: 64 pixels
    set(2, 60);  // hold: 30
    set(3, 127); // fade-out: 64
    make();
    // A square wave always swings the full 20 rows, so its distance from the centre line shows
    // directly how strongly each stage scales it.
    graph->changeWave(6);
    picture();
    // With these values the handles stand at columns 22, 86, 116 and 180.
    const int x0 = point(0).px, x1 = point(1).px, x3 = point(3).px;
    const QPolygon out = graph->calculationGraphDraw(graph->createBasicVirtualGraph());
    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(out.first().x(), x0);      // nothing during the delay
    EXPECT_EQ(out.first().y(), kCentre); // the fade-in starts at the centre line
    EXPECT_LE(out.last().x(), x3);
    const int x2 = point(2).px;
    bool full = false;
    for (const QPoint& p : out) {
        if (p.x() >= x0 && p.x() < x0 + 10) {
            // The allowed distance grows linearly over the 64 columns of the fade-in, plus one row
            // for rounding. Nine columns in, it is 20 * 10 / 64 + 1 = 4 rows.
            EXPECT_LE(std::abs(p.y() - kCentre), 20 * (p.x() - x0 + 1) / (x1 - x0) + 1) << p.x(); // fading in
        }
        if (p.x() >= x1 && p.x() < x2)
            full = full || std::abs(p.y() - kCentre) == 20; // the hold at full depth
    }
    EXPECT_TRUE(full);
    EXPECT_LE(std::abs(out.last().y() - kCentre), 1); // faded out at the last handle
}

TEST_F(LfoGraphTest, HelperRules) {
    Lfo fresh(nullptr);
    // Both start at 1 so that the 0 expected for waves without a known range proves that the call
    // writes its outputs even when it returns false.
    SINT32 max = 1, min = 1;
    struct Case {
        int wave;
        bool known;
        SINT32 max, min;
    };
    // The limits are those of the real table, which is why wave 13 tops out at 254 and not at 256.
    const Case cases[] = {{0, true, 256, -256},  {1, true, 256, 0},     {2, true, 256, 0},
                          {3, true, 0, -256},    {6, true, 256, -256},  {9, true, 256, -256},
                          {13, true, 254, -256}, {14, true, 256, -256}, {10, false, 0, 0},
                          {12, false, 0, 0}};
    for (const Case& c : cases) {
        fresh.changeWave(c.wave);
        EXPECT_EQ(fresh.getWaveMaxMin(max, min), c.known) << c.wave;
        EXPECT_EQ(max, c.max) << c.wave;
        EXPECT_EQ(min, c.min) << c.wave;
    }
    // The next index wraps at the end of the 256-entry table, so a walk over it can run on into
    // the following cycle.
    EXPECT_EQ(Lfo::refNextArrayNo(255), 0);
    EXPECT_EQ(Lfo::refNextArrayNo(10), 11);
    fresh.changeWave(9);
    // Wave 9 ends at -8 and gives false, while wave 2 ends at 256, a full jump from its first
    // value 0, and gives true.
    EXPECT_FALSE(fresh.isFirstLast());
    fresh.changeWave(2);
    EXPECT_TRUE(fresh.isFirstLast());
    fresh.changeWave(12);
    fresh.changeInterval(10);
    // The answer depends on the interval as well as on the argument: 15 is accepted at interval 10
    // and refused at 20.
    EXPECT_TRUE(fresh.isForUserLfoChecker(15));
    EXPECT_FALSE(fresh.isForUserLfoChecker(14));
    fresh.changeInterval(20);
    EXPECT_FALSE(fresh.isForUserLfoChecker(15));
}

} // namespace
