// The envelope graph: the points each layout builds from the address list,
// their placement with the fixed sustain segment, the switch between the two
// amplitude layouts that follows the half-damper parameter, the shaded
// triangle, the drum layout's held decay and the addresses of a point.
#include "widgets/EnvelopeGraph.h"
#include "GraphMemAPI.h"
#include "LineProbe.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tollan_test::bindPage;
using tollan_test::GraphMemAPI;
using tollan_test::ServerUse;
using Env = CEnvelopeEdit_tollan;

// The picture tests find the drawn line by this colour, which make() hands to the graph.
const QColor kEnvLine(0, 0, 220);

// Lets a test pick the hovered point directly. addressesOf() sets the index, reads the address
// list and puts -1 back, so no mouse event is needed.
class HoverEnvelope : public CEnvelopeEdit_tollan {
public:
    explicit HoverEnvelope(QWidget* parent) : CEnvelopeEdit_tollan(parent, "envelope") {}
    void hover(int index) { hoverIndex = index; }
};

// Each test stores parameter values in memory, builds a graph on page with make() and checks its
// points or its picture. The values a layout depends on, such as parameter 9 for the amplitude
// kind, have to be stored before make(); later changes need picture() to re-read them or
// switchKind() to run the notifier. The graph is deleted in the destructor body, while page,
// memory and server still exist. A test that deletes it early must clear or replace the pointer.
class EnvelopeGraphTest : public ::testing::Test {
protected:
    EnvelopeGraphTest() {
        for (short p = 0; p < 10; ++p)
            memory.setParameter(p, 0, 127, 0, 0);
    }
    ~EnvelopeGraphTest() override {
        delete graph;
        tollan_test::drainEvents();
    }
    HoverEnvelope* make(Env::EnvType type, int addresses = 10) {
        graph = new HoverEnvelope(&page);
        // Levels run from row 96 for 0 up to row 2 for 127, a span of 94 rows. A level of 64 gives
        // 64 * 94 / 127 = 47 rows, so row 49.
        graph->resize(300, 100); // h = 96
        graph->setLineColor(kEnvLine);
        graph->setEnvelopeType(type);
        graph->setNamedAddress(GraphMemAPI::addressList(addresses));
        bindPage(memory, page);
        graph->ensurePolished();
        return graph;
    }
    void set(short parameter, int value) {
        memory.setStored(GraphMemAPI::kBlock, parameter, GraphMemAPI::kChannel, value);
    }
    // Re-reads after values were set behind the graph's back.
    QImage picture() {
        // set() changes the stored number without telling the graph, so the values have to be
        // fetched before the picture is rebuilt. This also brings the positions returned by
        // point() up to date.
        graph->getValues();
        graph->updateErasePixmap();
        graph->flushErasePixmap(true);
        return graph->erasePixmap().toImage();
    }
    const CGraphEdit_tollan::GraphPoint& point(int i) const {
        return graph->pointList().at(static_cast<size_t>(i));
    }
    // The parameters of a point's notifiers (-1 for none).
    std::pair<int, int> params(int i) const {
        // The horizontal notifier is the time and comes first, the vertical one is the level. A
        // point with a fixed position in one direction has no notifier there.
        const auto& p = point(i);
        return {p.xProxy ? p.xProxy->parameter : -1, p.yProxy ? p.yProxy->parameter : -1};
    }
    std::vector<int> addressesOf(int index) {
        graph->hover(index);
        std::vector<int> result;
        for (IMemAPI::TSingleAddress* address : graph->getAddressList())
            result.push_back(address->parameter);
        graph->hover(-1);
        return result;
    }
    void switchKind(int value) {
        set(9, value);
        // Storing the value notifies nobody, so the notifier is run by hand. This needs a bound
        // amplitude layout, since kindNotifier() is null on the others.
        graph->kindNotifier()->process(nullptr, kMemProxyNotify, 0);
    }

    // Members are destroyed in reverse order, so page goes before the memory it was bound to, and
    // server goes last.
    ServerUse server;
    GraphMemAPI memory;
    QWidget page;
    HoverEnvelope* graph = nullptr;
};

TEST_F(EnvelopeGraphTest, ConstructionDefaults) {
    Env fresh(nullptr);
    // The meta object's class name differs from the C++ class name. The property and the slot
    // below are looked up by text as well, so their spelling must match exactly.
    EXPECT_STREQ(fresh.metaObject()->className(), "CEnvelopeEdit");
    EXPECT_EQ(fresh.envelopeType(), Env::kFilter);
    EXPECT_EQ(fresh.alpha(), 0);
    EXPECT_EQ(fresh.kindNotifier(), nullptr);
    EXPECT_GE(fresh.metaObject()->indexOfProperty("envelopeType"), 0);
    EXPECT_GE(fresh.metaObject()->indexOfSlot("setAmplituedKind(int)"), 0);
}

TEST_F(EnvelopeGraphTest, PitchAndFilterPairTimeAndLevel) {
    for (Env::EnvType type : {Env::kPitch, Env::kFilter}) {
        make(type);
        ASSERT_EQ(graph->pointList().size(), 5u);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(params(k), std::make_pair(2 * k, 2 * k + 1));
        EXPECT_EQ(graph->kindNotifier(), nullptr);
        // Clearing the pointer after the delete keeps the fixture's destructor from deleting the
        // last graph a second time.
        delete graph;
        graph = nullptr;
    }
}

TEST_F(EnvelopeGraphTest, AnUnpairedLastTimeHasNoPoint) {
    // Addresses 0 to 4 make the pairs (0, 1) and (2, 3). Address 4 is a time with no level after
    // it, so it adds no point.
    make(Env::kPitch, 5);
    EXPECT_EQ(graph->pointList().size(), 2u);
    EXPECT_EQ(addressesOf(1), std::vector<int>({2, 3}));
}

TEST_F(EnvelopeGraphTest, AllTimesAtMinimumStackThePitchPoints) {
    make(Env::kPitch);
    picture();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(point(k).px, 2) << k;
    // With no time adding any width, the first four points share the left margin at 2, and the
    // last one stands off by the sustain segment alone, at 47.
    EXPECT_EQ(point(4).px, 2 + Env::kSustainLength);
    EXPECT_EQ(point(0).py, 96); // level at its minimum
}

TEST_F(EnvelopeGraphTest, TheSustainSegmentIsAlwaysFortyFivePixels) {
    make(Env::kFilter);
    for (int time : {0, 30, 127}) {
        for (short p = 0; p < 10; p += 2)
            set(p, time);
        set(7, 127); // decay 2 level at the top
        picture();
        // Each time is scaled and cut to whole pixels before the sum. A time of 30 gives 1500 /
        // 127 = 11, so point 3 is at 2 + 44 = 46 and point 4 at 46 + 45 + 11 = 102. Scaling the
        // sum of four times instead would give 47 rather than 44. At 127 the last point is at 297,
        // still inside the width of 300.
        const int step = time * 50 / 127;
        EXPECT_EQ(point(3).px, 2 + 4 * step) << time;
        EXPECT_EQ(point(4).px - point(3).px, Env::kSustainLength + step) << time;
        EXPECT_EQ(point(3).py, 2);
    }
}

TEST_F(EnvelopeGraphTest, PitchDrawsTheHoldFlatAndTheReleaseToTheEdge) {
    make(Env::kPitch);
    set(0, 127); // hold time: 50 pixels
    set(1, 127); // hold level: row 2
    set(9, 64);  // release level: row 49
    const QImage image = picture();
    // The hold point is at (52, 2), so column 30 lies on the stretch before it, which must already
    // be at the hold level.
    EXPECT_TRUE(tollan_test::shows(image, 30, 2, kEnvLine));
    // The release point is at 2 + 50 + 45 = 97, so finding its row in the last column shows that
    // the line goes on beyond the point.
    EXPECT_TRUE(tollan_test::shows(image, 299, point(4).py, kEnvLine));
    EXPECT_EQ(point(4).py, 96 + 64 * -94 / 127);
}

TEST_F(EnvelopeGraphTest, AmplitudeFollowsTheHalfDamperParameter) {
    make(Env::kAmplitude);
    ASSERT_NE(graph->kindNotifier(), nullptr);
    EXPECT_EQ(graph->kindNotifier()->parameter, 9);
    EXPECT_TRUE(graph->kindNotifier()->alwaysUpdate());
    // Ten addresses leave nine notifiers here, because the last address becomes the kind notifier
    // and is kept apart from the list.
    EXPECT_EQ(graph->notifierList().size(), 9);
    EXPECT_EQ(graph->envelopeType(), Env::kAmplitude);
    ASSERT_EQ(graph->pointList().size(), 5u);
    // The first point has a level but no time, so it stays at the left margin. The last one has a
    // time but no level. Parameter 8 belongs to no point until the kind is set.
    const std::pair<int, int> five[] = {{-1, 0}, {1, 2}, {3, 4}, {5, 6}, {7, -1}};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(params(k), five[k]) << k;

    switchKind(1);
    EXPECT_EQ(graph->envelopeType(), Env::kAmplitudeHold);
    ASSERT_EQ(graph->pointList().size(), 6u);
    EXPECT_EQ(params(5), std::make_pair(8, -1));

    // The same kind again does not rebuild.
    const int unregistered = memory.unregistrations.load();
    // Values 1 and 2 both select the hold layout. An unchanged count of unregistrations shows that
    // the notifiers were left in place and not torn down and made again.
    switchKind(2);
    EXPECT_EQ(memory.unregistrations.load(), unregistered);
    EXPECT_EQ(graph->pointList().size(), 6u);

    switchKind(0);
    EXPECT_EQ(graph->envelopeType(), Env::kAmplitude);
    EXPECT_EQ(graph->pointList().size(), 5u);
}

TEST_F(EnvelopeGraphTest, SettingAmplitudeKeepsTheHoldLayoutWhileTheKindIsSet) {
    set(9, 1);
    make(Env::kAmplitude);
    EXPECT_EQ(graph->envelopeType(), Env::kAmplitudeHold);
    // Asking for the plain amplitude layout does not override the stored kind, which is still 1.
    // Leaving for the pitch layout below is not held back by it.
    graph->setEnvelopeType(Env::kAmplitude);
    EXPECT_EQ(graph->envelopeType(), Env::kAmplitudeHold);
    EXPECT_EQ(graph->pointList().size(), 6u);
    graph->setEnvelopeType(Env::kPitch);
    EXPECT_EQ(graph->envelopeType(), Env::kPitch);
}

TEST_F(EnvelopeGraphTest, TheAmplitudeListOnAnotherLayoutHasNoKindNotifier) {
    make(Env::kPitch);
    EXPECT_EQ(graph->kindNotifier(), nullptr);
    // Here address 9 is an ordinary release level, so all ten addresses stay in the list.
    EXPECT_EQ(graph->notifierList().size(), 10);
}

TEST_F(EnvelopeGraphTest, AmplitudePlacement) {
    set(9, 1);
    set(5, 127); // decay 2 time
    set(6, 127); // decay 2 level
    set(7, 0);   // release time
    set(8, 127); // sustain time
    make(Env::kAmplitude);
    picture();
    EXPECT_EQ(point(0).px, 2);
    // A full time is 62 pixels in the amplitude layout, against 50 in the pitch and filter
    // layouts. The attack and decay 1 times are 0, so decay 2 alone moves this point to 64.
    EXPECT_EQ(point(3).px, 2 + 62);
    EXPECT_EQ(point(3).py, 2);
    EXPECT_EQ(point(4).px, point(3).px + 45);
    EXPECT_EQ(point(4).py, 96);
    // The sustain time is measured from the end of the sustain segment, as the release time is,
    // and not from the release point. That gives 64 + 45 + 62 = 171.
    EXPECT_EQ(point(5).px, point(3).px + 45 + 62); // from the sustain end too
}

TEST_F(EnvelopeGraphTest, TheShadedTriangle) {
    set(9, 1);
    set(6, 127); // decay 2 level: row 2
    set(8, 127); // sustain time: 62 pixels after the sustain end
    make(Env::kAmplitude);
    // Triangle (47, 2), (47, 96), (109, 96); (60, 80) lies inside it.
    graph->setAlpha(0);
    QImage image = picture();
    EXPECT_EQ(image.pixelColor(60, 80).alpha(), 0);

    graph->setAlpha(50);
    image = picture();
    const QColor shaded = image.pixelColor(60, 80);
    // The shade keeps its own transparency in the picture, and the tolerance of 2 leaves room for
    // rounding in the stored pixel.
    EXPECT_NEAR(shaded.alpha(), 50, 2);
    EXPECT_GT(shaded.blue(), 150);

    // Parameter 3 is the decay 1 time. One parameter that cannot be edited is enough to turn the
    // shade into an opaque grey, whatever the alpha.
    memory.notEditable.insert(3);
    image = picture();
    EXPECT_EQ(image.pixelColor(60, 80), QColor(128, 128, 128));

    memory.notEditable.clear();
    // Alpha is still 50 here. The shade goes because the five-point layout has no sustain time
    // point to span the triangle.
    switchKind(0);
    image = picture();
    EXPECT_EQ(image.pixelColor(60, 80).alpha(), 0);
}

TEST_F(EnvelopeGraphTest, DrumPoints) {
    make(Env::kDrumAmplitude);
    ASSERT_EQ(graph->pointList().size(), 3u);
    // Parameters 0 and 2 belong to no drum point. The first and last points have no level
    // notifier, so their rows are fixed at the top and the bottom.
    EXPECT_EQ(params(0), std::make_pair(1, -1));
    EXPECT_EQ(params(1), std::make_pair(3, 4));
    EXPECT_EQ(params(2), std::make_pair(5, -1));
    picture();
    EXPECT_EQ(point(0).py, 2);
    EXPECT_EQ(point(2).py, 96);
}

TEST_F(EnvelopeGraphTest, DrumNeedsSixAddresses) {
    make(Env::kDrumAmplitude, 5);
    // The last drum point uses position 5. One address too few gives no points at all, not a
    // shortened envelope.
    EXPECT_TRUE(graph->pointList().empty());
    picture(); // and draws nothing, safely
}

TEST_F(EnvelopeGraphTest, DrumDecayTwoAtItsMaximumRunsFlatToTheEdge) {
    set(4, 64); // decay 1 level: row 49
    set(5, 127);
    make(Env::kDrumAmplitude);
    QImage image = picture();
    // Level 64 is row 49, and the time of 127 holds it out to the last column. At 100, below, the
    // held line has to be gone from column 250.
    EXPECT_TRUE(tollan_test::shows(image, 250, 49, kEnvLine));
    EXPECT_TRUE(tollan_test::shows(image, 299, 49, kEnvLine));

    set(5, 100);
    image = picture();
    EXPECT_FALSE(tollan_test::shows(image, 250, 49, kEnvLine));
    // The decay 2 line goes down to the bottom instead.
    EXPECT_EQ(point(2).py, 96);
    EXPECT_FALSE(tollan_test::rowsShowing(image, point(2).px, kEnvLine).isEmpty());
}

TEST_F(EnvelopeGraphTest, AddressesOfAPointPerLayout) {
    make(Env::kPitch);
    EXPECT_EQ(addressesOf(2), std::vector<int>({4, 5}));
    EXPECT_TRUE(addressesOf(-1).empty());
    // The pitch layout has points 0 to 4, so 7 is past the end and is treated like -1, as no
    // point.
    EXPECT_TRUE(addressesOf(7).empty());
    delete graph;

    set(9, 1);
    make(Env::kAmplitude);
    EXPECT_EQ(addressesOf(0), std::vector<int>({0}));
    EXPECT_EQ(addressesOf(2), std::vector<int>({3, 4}));
    EXPECT_EQ(addressesOf(4), std::vector<int>({7}));
    EXPECT_EQ(addressesOf(5), std::vector<int>({8}));
    delete graph;

    make(Env::kDrumAmplitude);
    EXPECT_EQ(addressesOf(0), std::vector<int>({1}));
    EXPECT_EQ(addressesOf(1), std::vector<int>({3, 4}));
    EXPECT_EQ(addressesOf(2), std::vector<int>({5}));
}

TEST_F(EnvelopeGraphTest, AShortListNeverReachesPastItsNotifiers) {
    set(3, 1); // the kind parameter of a four-address list
    make(Env::kAmplitude, 4);
    // The last of the four addresses becomes the kind, whatever its number, which leaves notifiers
    // at positions 0 to 2.
    ASSERT_EQ(graph->envelopeType(), Env::kAmplitudeHold);
    ASSERT_EQ(graph->notifierList().size(), 3);
    ASSERT_EQ(graph->pointList().size(), 3u);
    EXPECT_EQ(params(0), std::make_pair(-1, 0));
    EXPECT_EQ(params(1), std::make_pair(1, -1));
    EXPECT_EQ(params(2), std::make_pair(2, -1));
    EXPECT_TRUE(addressesOf(2).empty()); // positions 3 and 4 do not exist
    picture();
}

TEST_F(EnvelopeGraphTest, ThePagesAddressListsBuildTheDocumentedPoints) {
    const QStringList feg{"kFegHoldTime",    "kFegHoldLevel",   "kFegAttackTime", "kFegAttackLevel",
                          "kFegDecay1Time",  "kFegDecay1Level", "kFegDecay2Time", "kFegDecay2Level",
                          "kFegReleaseTime", "kFegReleaseLevel"};
    const QStringList aeg{"kAegInitLevel",   "kAegAttackTime",   "kAegAttackLevel", "kAegDecay1Time",
                          "kAegDecay1Level", "kAegDecay2Time",   "kAegDecay2Level", "kAegReleaseTime",
                          "kAegSustainTime", "kHalfDamperSwitch"};
    auto list = [&](const QStringList& names) {
        QStringList full;
        for (int i = 0; i < names.size(); ++i) {
            // The name is registered without the leading FC that the list entry carries. The index
            // serves as parameter number, so the expected pairs below are positions in the list.
            // Registering has to come before bindPage().
            memory.nameAddress(QStringLiteral("kVoiceElementParam8/") + names[i], GraphMemAPI::kBlock,
                               static_cast<short>(i));
            full << QStringLiteral("FCkVoiceElementParam8/") + names[i];
        }
        return full.join(QLatin1Char(';'));
    };
    const QString filterList = list(feg);
    graph = new HoverEnvelope(&page);
    // No layout is set here, so this list is read by the default filter layout.
    graph->setNamedAddress(filterList);
    bindPage(memory, page);
    graph->ensurePolished();
    ASSERT_EQ(graph->pointList().size(), 5u);
    EXPECT_EQ(params(4), std::make_pair(8, 9));
    EXPECT_EQ(graph->pointList()[4].yProxy->channel, GraphMemAPI::kChannel);
    delete graph;

    const QString amplitudeList = list(aeg);
    set(9, 1);
    graph = new HoverEnvelope(&page);
    graph->setEnvelopeType(Env::kAmplitude);
    graph->setNamedAddress(amplitudeList);
    bindPage(memory, page);
    graph->ensurePolished();
    ASSERT_NE(graph->kindNotifier(), nullptr);
    EXPECT_EQ(graph->kindNotifier()->namedAddress(),
              QStringLiteral("FCkVoiceElementParam8/kHalfDamperSwitch"));
    EXPECT_EQ(graph->envelopeType(), Env::kAmplitudeHold);
    ASSERT_EQ(graph->pointList().size(), 6u);
    EXPECT_EQ(params(0), std::make_pair(-1, 0));
    EXPECT_EQ(params(3), std::make_pair(5, 6));
    EXPECT_EQ(params(5), std::make_pair(8, -1));
}

TEST_F(EnvelopeGraphTest, ALayoutOutsideTheTableBuildsNothing) {
    make(static_cast<Env::EnvType>(7));
    // A value outside the enumeration must leave the points empty, and painting must still work
    // without them.
    EXPECT_TRUE(graph->pointList().empty());
    const QImage image = picture();
    EXPECT_TRUE(tollan_test::rowsShowing(image, 100, kEnvLine).isEmpty());
}

TEST_F(EnvelopeGraphTest, DraggingATimeWritesIt) {
    set(2, 64);
    set(3, 127);
    make(Env::kPitch);
    picture();
    // Point 1 is at (27, 2). Points 2 and 3 share its column, as their times are 0, but lie at row
    // 96, so the press can hit point 1 alone.
    const QPoint at = tollan_test::onPoint(point(1).px, point(1).py);
    tollan_test::press(*graph, at);
    ASSERT_EQ(graph->dragPoint(), 1);
    tollan_test::drag(*graph, at + QPoint(5, 0));
    // Dragging does not use the drawing scale. Five pixels add 5 to the value, where the scale of
    // 50 pixels for 127 would give about 12. The level stays, as the mouse moved sideways.
    EXPECT_EQ(memory.value(2), 69); // one pixel, one step
    EXPECT_EQ(memory.value(3), 127);
    tollan_test::release(*graph, at + QPoint(5, 0));
}

} // namespace
