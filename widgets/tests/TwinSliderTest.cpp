// The twin slider: the span between the handles and its wrapped form,
// which handle takes a press or the wheel, reset of both parameters, and
// the blank cursor of the relative press mode.
#include "SliderMemAPI.h"
#include "TestImages.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/TwinSlider.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QWheelEvent>

namespace {

using tollan_test::drainEvents;
using tollan_test::press;
using tollan_test::release;
using tollan_test::renderWidget;
using tollan_test::sendMouse;
using tollan_test::ServerUse;
using tollan_test::SliderMemAPI;
using tollan_test::solidPixmap;

// The colours differ from one another so that a probed pixel tells which layer was painted there.
// A pixel still showing the magenta background was left untouched by the twin.
const QColor kTwinBackground(255, 0, 255);
const QColor kTwinHandle(Qt::white);
const QColor kTwinSpan(200, 0, 0);
const QColor kTwinTrack = CTwinSlider_tollan::kTrackColour;
const QColor kTwinTrackEdge = CTwinSlider_tollan::kTrackEdgeColour;

// A track of 110 pixels with 10-pixel handles (100 pixels of travel), range
// 0..100 on both handles, a span 6 pixels high.
void setUpTwin(CTwinSlider_tollan& twin, bool withArea = true) {
    // With 100 units over 100 pixels of travel, one unit is one pixel and a value equals the
    // handle's left edge. Value 20 covers pixels 20 to 29, with its centre at 25. The positions
    // expected in the tests rest on this.
    twin.resize(110, 10);
    twin.setSliderImage(solidPixmap(10, 10, kTwinHandle));
    twin.setMoveDomain(QRect(0, 0, 110, 10));
    // Leaving the rectangle out gives the state in which the twin refuses presses.
    if (withArea)
        twin.setEntireSliderSize(QRect(0, 0, 110, 10));
    twin.setFillColor(kTwinSpan);
    // Full opacity keeps the span's pixels exactly equal to kTwinSpan; a blended colour would fail
    // the exact comparisons.
    twin.setFillColorAlpha(255);
    twin.setFillRect(QRect(0, 0, 110, 6));
    twin.lowSlider()->setRange(0, 100);
    twin.highSlider()->setRange(0, 100);
}

// The order matters to the key test: the high handle is set last, so it is the one that gets the
// keys afterwards.
void setHandles(CTwinSlider_tollan& twin, int low, int high) {
    twin.lowSlider()->setValue(low);
    twin.highSlider()->setValue(high);
}

// Pressing at (x + 1, 8) hits x after the pointer offset.
QPoint onTrack(int x) {
    // Row 8 lies below the 6-pixel span but still inside the 10-pixel handles.
    return QPoint(x + 1, 8);
}

// The turn is passed as the vertical angle delta, where 120 is one notch. sendEvent delivers
// synchronously, so callers can check values right after the call.
void wheelAt(QWidget& widget, int x, int delta) {
    const QPoint point = onTrack(x);
    QWheelEvent event(QPointF(point), QPointF(widget.mapToGlobal(point)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &event);
}

TEST(TwinSliderTest, HandlesSitAtTheirValues) {
    CTwinSlider_tollan twin;
    setUpTwin(twin);
    setHandles(twin, 20, 80);
    // Travel is the move domain less one handle: 110 - 10 = 100.
    EXPECT_EQ(twin.lowSlider()->available(), 100);
    EXPECT_EQ(twin.lowSlider()->orientation(), Qt::Horizontal);
    EXPECT_EQ(twin.getSliderPos(twin.lowSlider()), 20);
    EXPECT_EQ(twin.getSliderPos(twin.highSlider()), 80);
    EXPECT_EQ(twin.getSliderPos(nullptr), 0);
    // Shifting the domain by 5 without changing its width keeps the scale, so the high handle
    // moves from 80 to 80 + 5 = 85.
    twin.setMoveDomain(QRect(5, 0, 110, 10));
    EXPECT_EQ(twin.getSliderPos(twin.highSlider()), 85);
}

TEST(TwinSliderTest, SpanBetweenTheHandleCentresAndItsWrappedForm) {
    struct Probe {
        int x, y;
        QColor colour;
    };
    struct Case {
        int low, high;
        std::vector<Probe> probes;
    };
    // With 20/80 the span runs from centre 25 to centre 85, but the handles cover 20 to 29 and 80
    // to 89, so it shows from 30 to 79. The drawn track begins at half a handle's width, which is
    // why x = 5 is painted and x = 2 is not. Row 7 is just under the 6-pixel span.
    const Case cases[] = {
        {20, 80,
         {{15, 3, kTwinTrack},
          {25, 3, kTwinHandle},
          {30, 3, kTwinSpan},
          {79, 3, kTwinSpan},
          {85, 3, kTwinHandle},
          {95, 3, kTwinTrack},
          {50, 7, kTwinBackground}}},
        // Low above high: from the low handle to the end of the track and
        // from the start of the track to the high handle.
        {80, 20,
         {{2, 3, kTwinBackground},
          {5, 3, kTwinSpan},
          {19, 3, kTwinSpan},
          {50, 3, kTwinTrack},
          {90, 3, kTwinSpan},
          {109, 3, kTwinSpan},
          {100, 7, kTwinBackground}}},
        // Touching handles: the track shows on both sides, edged where it ends.
        {50, 50,
         {{45, 3, kTwinTrack},
          {55, 3, kTwinHandle},
          {65, 3, kTwinTrack},
          {5, 3, kTwinTrackEdge},
          {109, 3, kTwinTrackEdge},
          {80, 0, kTwinTrackEdge},
          {80, 5, kTwinTrackEdge},
          {2, 3, kTwinBackground}}},
    };
    for (const Case& c : cases) {
        // A new twin for each case keeps priority and values from carrying over.
        CTwinSlider_tollan twin;
        setUpTwin(twin);
        setHandles(twin, c.low, c.high);
        const QImage image = renderWidget(twin, kTwinBackground);
        for (const Probe& probe : c.probes)
            EXPECT_EQ(image.pixelColor(probe.x, probe.y), probe.colour)
                << c.low << "/" << c.high << " at " << probe.x << "," << probe.y;
    }
}

// Both handles cover pixels 50 to 59, so the press hits both and position alone cannot decide
// between them.
TEST(TwinSliderTest, APressOnOverlappingHandlesGoesToTheOneWithPriority) {
    CTwinSlider_tollan twin;
    setUpTwin(twin);
    setHandles(twin, 50, 50);
    for (const auto kind : {CTwinSlider_tollan::HighSlider, CTwinSlider_tollan::LowSlider}) {
        twin.setPrioritySlider(kind);
        CSliderChild_tollan* expected = kind == CTwinSlider_tollan::LowSlider ? twin.lowSlider() : twin.highSlider();
        CSliderChild_tollan* other = expected == twin.lowSlider() ? twin.highSlider() : twin.lowSlider();
        press(twin, onTrack(55));
        EXPECT_TRUE(twin.pressActive());
        EXPECT_EQ(twin.prioritySlider(), expected);
        EXPECT_EQ(expected->sliderState(), CSlider_tollan::Dragging);
        EXPECT_EQ(other->sliderState(), CSlider_tollan::Idle);
        // The drag counts from where the handle was grabbed: 65 - 55 = 10 pixels, so the value
        // goes from 50 to 60 instead of jumping to the pointer.
        tollan_test::drag(twin, onTrack(65));
        EXPECT_EQ(expected->value(), 60);
        EXPECT_EQ(other->value(), 50);
        release(twin, onTrack(65));
        EXPECT_FALSE(twin.pressActive());
        EXPECT_EQ(expected->sliderState(), CSlider_tollan::Idle);
        // Puts the moved handle back under the other one, since the second pass needs them to
        // overlap again.
        expected->setValue(50);
    }
}

TEST(TwinSliderTest, APressOnTheEmptyTrackGoesToTheNearerHandle) {
    struct Case {
        int low, high, x;
        CTwinSlider_tollan::SLIDER_KIND priorityBefore;
        bool lowExpected;
    };
    // Distance is taken to a handle's position, its left edge, not to its centre. For 20/80 a
    // press at 40 is 20 from low and 40 from high; at 65 it is 45 against 15. For 20/60 a press at
    // 40 is 20 from both, whereas centres 25 and 65 would give no tie.
    const Case cases[] = {
        {20, 80, 40, CTwinSlider_tollan::HighSlider, true},
        {20, 80, 65, CTwinSlider_tollan::LowSlider, false},
        {20, 60, 40, CTwinSlider_tollan::HighSlider, false}, // equally near: unchanged
        {20, 60, 40, CTwinSlider_tollan::LowSlider, true},
    };
    for (const Case& c : cases) {
        CTwinSlider_tollan twin;
        setUpTwin(twin);
        setHandles(twin, c.low, c.high);
        // In the first two cases priority starts on the farther handle, so the press has to switch
        // it; in the tied cases it must stay where it was.
        twin.setPrioritySlider(c.priorityBefore);
        press(twin, onTrack(c.x));
        EXPECT_EQ(twin.prioritySlider() == twin.lowSlider(), c.lowExpected) << c.low << "/" << c.high << " @" << c.x;
        release(twin, onTrack(c.x));
        // A press and release on the empty track changes priority but moves neither handle to the
        // pointer.
        EXPECT_EQ(twin.lowSlider()->value(), c.low);
        EXPECT_EQ(twin.highSlider()->value(), c.high);
    }
}

TEST(TwinSliderTest, TheWheelTargetIsChosenOncePerMove) {
    CTwinSlider_tollan twin;
    setUpTwin(twin);
    setHandles(twin, 20, 80);
    // Single and page step are both 1, so this test does not depend on which of them the wheel
    // uses.
    twin.lowSlider()->setSteps(1, 1);
    twin.highSlider()->setSteps(1, 1);
    // 75 is 5 away from the high handle and 55 from the low one, so the high handle is chosen.
    wheelAt(twin, 75, 120);
    EXPECT_TRUE(twin.wheelTargetChosen());
    EXPECT_EQ(twin.highSlider()->value(), 81);
    // Without a move the same handle keeps the wheel, wherever it turns.
    wheelAt(twin, 15, 120);
    EXPECT_EQ(twin.highSlider()->value(), 82);
    EXPECT_EQ(twin.lowSlider()->value(), 20);
    // A move with no button held drops the chosen target, and the next notch picks again by
    // position, this time the low handle at 20.
    sendMouse(twin, QEvent::MouseMove, onTrack(15), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(twin.wheelTargetChosen());
    wheelAt(twin, 15, 120);
    EXPECT_EQ(twin.lowSlider()->value(), 21);
    EXPECT_EQ(twin.highSlider()->value(), 82);
}

// A range's limits move one step per notch, as a knob does, though their page
// step is larger.
TEST(TwinSliderTest, AWheelNotchMovesALimitOneStep) {
    CTwinSlider_tollan twin;
    setUpTwin(twin);
    setHandles(twin, 20, 80);
    // With a page step of 10, a notch that used it would give 90 instead of 81.
    twin.lowSlider()->setSteps(1, 10);
    twin.highSlider()->setSteps(1, 10);
    wheelAt(twin, 75, 120);
    EXPECT_EQ(twin.highSlider()->value(), 81);
    wheelAt(twin, 75, -120);
    EXPECT_EQ(twin.highSlider()->value(), 80);
    EXPECT_EQ(twin.lowSlider()->value(), 20);
}

TEST(TwinSliderTest, KeysGoToTheHandleLastChanged) {
    CTwinSlider_tollan twin;
    setUpTwin(twin);
    setHandles(twin, 20, 80); // the high handle changed last
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    // The key is sent to the twin itself, which passes it on to one of its handles.
    QCoreApplication::sendEvent(&twin, &up);
    EXPECT_EQ(twin.highSlider()->value(), 81);
    // A value set from code counts as a change too, so the next key moves the low handle from 30
    // to 31.
    twin.lowSlider()->setValue(30);
    QCoreApplication::sendEvent(&twin, &up);
    EXPECT_EQ(twin.lowSlider()->value(), 31);
    EXPECT_EQ(twin.highSlider()->value(), 81);
}

TEST(TwinSliderTest, WithoutADrawingRectangleNoPressIsTaken) {
    CTwinSlider_tollan twin;
    setUpTwin(twin, false);
    setHandles(twin, 20, 80);
    // The points cover empty track at 0 and 50 and direct hits on the handles at 25 and 85; even
    // the direct hits are refused.
    for (const int x : {0, 25, 50, 85}) {
        press(twin, onTrack(x));
        EXPECT_FALSE(twin.pressActive()) << x;
        EXPECT_EQ(twin.lowSlider()->sliderState(), CSlider_tollan::Idle);
        EXPECT_EQ(twin.highSlider()->sliderState(), CSlider_tollan::Idle);
    }
}

// ---- Bound ---------------------------------------------------------------------------------------------

constexpr short kZoneBlock = 9;
constexpr short kZoneLow = 30;
constexpr short kZoneHigh = 31;
constexpr short kZoneChannel = 2;

// Joins a twin on a page to an in-memory parameter store. Members are destroyed in reverse order,
// so the page goes before the memory it is bound to, and the server goes last.
class BoundTwinSliderTest : public ::testing::Test {
protected:
    BoundTwinSliderTest() {
        memory.nameAddress(QStringLiteral("Zone/Low"), kZoneBlock, kZoneLow);
        memory.nameAddress(QStringLiteral("Zone/High"), kZoneBlock, kZoneHigh);
        // Matches the 0..100 range given to the handles by setUpTwin.
        memory.maximum = 100;
        memory.setStored(kZoneBlock, kZoneLow, kZoneChannel, 20);
        memory.setStored(kZoneBlock, kZoneHigh, kZoneChannel, 80);
        twin = new CTwinSlider_tollan(&page);
        setUpTwin(*twin);
        // The leading "02" selects the channel and has to agree with kZoneChannel, under which the
        // values above are stored; the rest is the name registered with nameAddress.
        twin->setNamedAddress(QStringLiteral("02Zone/Low"));
        twin->setLowAddress(QStringLiteral("02Zone/Low"));
        twin->setHighAddress(QStringLiteral("02Zone/High"));
    }
    ~BoundTwinSliderTest() override {
        // The twin is deleted while page and memory still exist, which also takes it out of the
        // page's children, so the page does not delete it again. For a test that has already
        // deleted it, the pointer is null and this does nothing.
        delete twin;
        drainEvents();
    }
    // Kept out of the constructor so that a test can first set defaults or the slider mode.
    // Assigning the server to the page reaches the twin as its child.
    void bind() { memory.MAPI_assignServer(&page, 0); }

    ServerUse server;
    SliderMemAPI memory;
    QWidget page;
    CTwinSlider_tollan* twin = nullptr;
};

TEST_F(BoundTwinSliderTest, BindingLoadsBothHandlesAndHidesThem) {
    bind();
    EXPECT_EQ(twin->lowSlider()->value(), 20);
    EXPECT_EQ(twin->highSlider()->value(), 80);
    // Visible child widgets would receive the pointer themselves; while they are hidden, input
    // arrives at the twin, which decides between them.
    EXPECT_TRUE(twin->lowSlider()->isHidden());
    EXPECT_TRUE(twin->highSlider()->isHidden());
    const QList<IMemAPI::TSingleAddress*> addresses = twin->getAddressList();
    // An assertion that stops the test, because the list is indexed next. The low address comes
    // first.
    ASSERT_EQ(addresses.size(), 2);
    EXPECT_EQ(addresses[0]->parameter, kZoneLow);
    EXPECT_EQ(addresses[1]->parameter, kZoneHigh);
    // Loading must not echo the values back to the memory as writes.
    EXPECT_TRUE(memory.writes.empty());
}

TEST_F(BoundTwinSliderTest, ResetSetsBothHandlesToTheirDefaults) {
    // The defaults differ from the stored 20 and 80 and from each other, so a missed or swapped
    // reset would show.
    memory.defaults.insert(kZoneLow, 10);
    memory.defaults.insert(kZoneHigh, 90);
    bind();
    twin->process(nullptr, kMemProxyReset, 0);
    EXPECT_EQ(twin->lowSlider()->value(), 10);
    EXPECT_EQ(twin->highSlider()->value(), 90);
    // The reset has to reach the stored parameters as well as the handles on screen.
    EXPECT_EQ(memory.stored(kZoneBlock, kZoneLow, kZoneChannel), 10);
    EXPECT_EQ(memory.stored(kZoneBlock, kZoneHigh, kZoneChannel), 90);
}

TEST_F(BoundTwinSliderTest, CopyWritesTheLowThenTheHighRecord) {
    bind();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // For a copy, the byte pointer argument really carries the address of a QDataStream, which
        // the receiver casts back.
        twin->process(reinterpret_cast<const Q_UINT8*>(&out), kMemProxyCopy, 0);
    }
    QDataStream in(bytes);
    TParamInfoReader first(nullptr);
    TParamInfoReader second(nullptr);
    // The two records follow each other in one stream, so the second read starts where the first
    // ended, and a failed first read makes the rest meaningless.
    ASSERT_TRUE(first.read(in));
    ASSERT_TRUE(second.read(in));
    EXPECT_EQ(first.parameter, kZoneLow);
    EXPECT_EQ(first.value, 20);
    EXPECT_EQ(second.parameter, kZoneHigh);
    EXPECT_EQ(second.value, 80);
    EXPECT_EQ(second.block, kZoneBlock);
    EXPECT_EQ(second.channel, kZoneChannel);
}

TEST_F(BoundTwinSliderTest, RelativeModeBlanksTheTwinsCursorDuringTheDrag) {
    memory.slider = 3;
    bind();
    press(*twin, onTrack(25));
    EXPECT_EQ(twin->lowSlider()->sliderMode(), 3);
    EXPECT_EQ(twin->cursor().shape(), Qt::BlankCursor);
    // The pointer is asked to go to the middle of the slider's area in global coordinates.
    // QRect::center rounds down, so for 110 by 10 it is (54, 4).
    EXPECT_EQ(twin->lowSlider()->lastPointerRequest(), twin->mapToGlobal(QPoint(0, 0)) + QRect(0, 0, 110, 10).center());
    release(*twin, onTrack(25));
    // The cursor is unset, not replaced by an arrow, so the twin shows its parent's cursor again.
    EXPECT_FALSE(twin->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(twin->lowSlider()->value(), 20);

    // Changed without binding again: the mode is looked up when a press begins, so the next press
    // already leaves the cursor alone.
    memory.slider = 1;
    press(*twin, onTrack(25));
    EXPECT_FALSE(twin->testAttribute(Qt::WA_SetCursor));
    release(*twin, onTrack(25));
}

TEST_F(BoundTwinSliderTest, DestroyedWhileBoundLeavesNoObserverBehind) {
    bind();
    const int before = memory.unregistrations.load();
    delete twin;
    // Cleared so that the fixture's destructor does not delete the twin a second time.
    twin = nullptr;
    EXPECT_GE(memory.unregistrations.load() - before, 4); // the twin's two keys and each handle's own
    // There is no check after this change: an observer left registered would be called on a
    // deleted object. The test passes by getting through it.
    memory.change(kZoneBlock, kZoneLow, kZoneChannel, 3);
}

} // namespace

namespace {

// Class names in the meta-objects lack the suffix of the C++ names, and the superclass chain must
// match too, since lookups by name depend on these strings.
TEST(SliderClassNameTest, MetaObjectsCarryTheClassNamesPagesUse) {
    CTwinSlider_tollan twin;
    EXPECT_STREQ(twin.metaObject()->className(), "CTwinSlider");
    EXPECT_STREQ(twin.lowSlider()->metaObject()->className(), "CSliderChild");
    EXPECT_STREQ(twin.lowSlider()->metaObject()->superClass()->className(), "CFader");
    EXPECT_STREQ(twin.lowSlider()->metaObject()->superClass()->superClass()->className(), "CSlider");
    // Forms set the properties by name.
    EXPECT_TRUE(twin.setProperty("fillColorAlpha", 128));
    EXPECT_EQ(twin.fillColorAlpha(), 128);
    // setProperty returns true just for a property declared in the meta-object; an unknown name
    // would become a dynamic property and return false. The getter then shows that the value
    // arrived.
    EXPECT_TRUE(twin.lowSlider()->setProperty("stopCenterAbsolutely", true));
    EXPECT_TRUE(twin.lowSlider()->stopCenterAbsolutely());
    EXPECT_TRUE(twin.lowSlider()->setProperty("nSubImages", 3));
    EXPECT_EQ(twin.lowSlider()->nSubImages(), 3);
}

} // namespace
