/*
 * Checks dials and rotary switches from angle arithmetic up to drawing. A mouse point becomes an
 * angle around the arc's centre, the angle a value along the arc, and the value is broadcast to a
 * log; the test then writes it back into the dial, because the next movement builds on the value
 * the dial holds. The three drag modes differ in what a press does and in how they carry on when
 * Shift goes down or up in mid drag. Drawing is compared as text lines recorded by a fake canvas.
 */
#include "addons/effects/toolkit/ZDial.h"
#include "addons/effects/toolkit/ZRotarySwitch.h"
#include "addons/effects/toolkit/ZVectorToDegree.h"

#include "addons/effects/toolkit/tests/GestureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using gesture_test::CanvasRig;
using gesture_test::EventRig;
using gesture_test::ValueLog;
using Lines = std::vector<std::string>;

// The point at a dial angle (0 down, 90 left, 180 up, 270 right) far from the centre.
ZPoint pointAt(const ZPoint& centre, double angle, double radius = 1000.0) {
    // Dial angles run clockwise from straight down, while cos and sin count anticlockwise from the
    // right, hence 270 - angle. Angle 90 gives 180 degrees, which is left. The y part is
    // subtracted because screen coordinates grow downwards.
    const double theta = (270.0 - angle) * std::numbers::pi / 180.0;
    return ZPoint{centre.x + static_cast<SINT32>(std::lround(radius * std::cos(theta))),
                  centre.y - static_cast<SINT32>(std::lround(radius * std::sin(theta)))};
}

TEST(ZVectorToDegree, AnglesRunClockwiseFromStraightDown) {
    // The points lie 40 pixels from (50,50) along one axis or both: (10,90) is as far left as it
    // is below, halfway between 0 and 90.
    const ZVectorToDegree mapper(30, 330, kArcClockwise, ZPoint{50, 50});
    struct Case {
        ZPoint point;
        SINT32 angle;
    } cases[] = {
        {{50, 90}, 0}, {{10, 50}, 90}, {{50, 10}, 180}, {{90, 50}, 270}, {{10, 90}, 45}, {{90, 90}, 315},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mapper.angleOfPoint(c.point), c.angle) << toolkit_test::text(c.point);
    }
}

TEST(ZVectorToDegree, RelativeAnglesStartInTheMiddleOfTheGap) {
    // The reference is the middle of the gap, and relative angles count from there in the arc's
    // own direction, so in these rows the start is smaller than the end even where the arc crosses
    // 0. For 225..315 the gap is 270 wide, its middle is 315 + 135 = 450, or 90, and the ends
    // become 135 and 225. Counter-clockwise from 330 to 30 the subtraction is reversed: 0 - 330
    // gives 30.
    struct Case {
        SINT32 start, end, flags, reference, relStart, relEnd;
    } cases[] = {
        {30, 330, kArcClockwise, 0, 30, 330},
        {225, 315, kArcClockwise, 90, 135, 225},
        {300, 60, kArcClockwise, 180, 120, 240},     // the arc crosses straight down
        {330, 30, kArcCounterClockwise, 0, 30, 330}, // the same arc the other way round
    };
    for (const Case& c : cases) {
        const ZVectorToDegree mapper(c.start, c.end, c.flags, ZPoint{});
        EXPECT_EQ(mapper.getReferenceAngle(), c.reference) << c.start << ".." << c.end;
        EXPECT_EQ(mapper.getRelativeStart(), c.relStart) << c.start << ".." << c.end;
        EXPECT_EQ(mapper.getRelativeEnd(), c.relEnd) << c.start << ".." << c.end;
        // Converting back must undo both the shift and the direction.
        EXPECT_EQ(mapper.toAbsoluteAngle(mapper.getRelativeStart()), c.start);
        EXPECT_EQ(mapper.toAbsoluteAngle(mapper.getRelativeEnd()), c.end);
    }
}

// Drives a 22 by 22 dial with an arc from 30 to 330, so 300 degrees cover the values 0 to 1 and
// one degree is 1/300. The press and move helpers pass an event on and then write the last
// broadcast back.
class ZDialTest : public ::testing::Test {
protected:
    void SetUp() override {
        dial.addListener(&log);
        dial.setArcAngles(30, 330);
        // Relative to the control's corner: (100,50) + (11,11) is the centre (111,61) used for the
        // mouse points.
        dial.setArcCentre(11, 11);
    }

    // The panel editor's part: every broadcast value is written back.
    void writeBack() {
        // Nothing is logged before the first broadcast, and last() needs an entry. Once there is
        // one, every helper call sets it again, so a value set by hand in mid test would be
        // overwritten.
        if (!log.values.empty()) {
            dial.setValue(log.last());
        }
    }
    bool press(const ZPoint& p, SINT32 modifiers = 0) {
        // The result is kept until the value has been written back, so the dial is up to date
        // before the caller looks at it.
        const bool handled = dial.mouseDown(rig.event, p, kButtonLeft, modifiers, 0);
        writeBack();
        return handled;
    }
    bool move(const ZPoint& p, SINT32 modifiers = 0) {
        const bool handled = dial.mouseMoved(rig.event, p, kButtonLeft, modifiers, 0);
        writeBack();
        return handled;
    }
    // At 1000 pixels, rounding to whole pixels shifts the angle by less than a tenth of a degree.
    ZPoint at(double angle) { return pointAt(centre, angle); }

    const ZPoint centre{111, 61};
    ZDial_tollan dial{nullptr, ZRect{100, 50, 122, 72}, 4};
    ValueLog log;
    EventRig rig;
};

TEST_F(ZDialTest, DefaultsAndTolerance) {
    ZDial_tollan fresh(nullptr, ZRect{0, 0, 40, 30}, 1);
    // Without a call to setArcCentre the centre is half the size, 40 / 2 and 30 / 2.
    EXPECT_EQ(fresh.getArcCentre(), (ZPoint{20, 15}));
    EXPECT_EQ(fresh.getArcStart(), 30);
    EXPECT_EQ(fresh.getArcEnd(), 330);
    EXPECT_EQ(fresh.getDragMode(), kDialDragAbsolute);
    // Tolerances are held to 0..90.
    fresh.setPointerTolerance(120);
    EXPECT_EQ(fresh.getPointerTolerance(), 90);
    fresh.setPointerTolerance(-5);
    EXPECT_EQ(fresh.getPointerTolerance(), 0);
}

TEST_F(ZDialTest, AbsolutePressJumpsToTheMouseAngle) {
    EXPECT_TRUE(press(at(180)));
    ASSERT_EQ(log.values.size(), 1u);
    EXPECT_EQ(log.values[0].first, 4);
    // (180 - 30) / 300 = 0.5; the move to 90 gives 60 / 300 = 0.2. The margin is one degree.
    EXPECT_NEAR(log.last(), 0.5f, 1.0f / 300);
    EXPECT_TRUE(move(at(90)));
    EXPECT_NEAR(log.last(), 0.2f, 1.0f / 300);
}

TEST_F(ZDialTest, AbsolutePressPastTheEndHoldsUntilTheMouseReentersTheArc) {
    dial.setValue(0.3f);
    // 345 lies in the gap on the side of the arc's end at 330, so the press gives the full 1.0.
    press(at(345));
    EXPECT_FLOAT_EQ(log.last(), 1.0f);
    const size_t count = log.values.size();
    move(at(340));
    move(at(334));
    EXPECT_EQ(log.values.size(), count); // still outside: nothing moves
    EXPECT_FLOAT_EQ(dial.getValue(), 1.0f);
    // 320 is on the arc again and the dial follows at once: (320 - 30) / 300.
    move(at(320));
    EXPECT_NEAR(log.last(), 290.0f / 300, 1.0f / 300);
}

TEST_F(ZDialTest, ShiftAtAnAbsolutePressKeepsTheValueAndDragsFinely) {
    dial.setValue(0.5f);
    // An ordinary press at 90 would have jumped to 0.2.
    EXPECT_TRUE(press(at(90), kModifierShift));
    EXPECT_TRUE(log.values.empty());
    move(at(120), kModifierShift); // 30 degrees at a quarter speed
    EXPECT_NEAR(log.last(), 0.5f + 0.025f, 1.0f / 1000);
}

TEST_F(ZDialTest, ShiftMidDragRebasesWithoutAJumpAndReleasingItJumpsBackToTheMouse) {
    press(at(90));
    const float atPress = dial.getValue();
    move(at(90), kModifierShift); // Shift goes down where the mouse is
    EXPECT_FLOAT_EQ(dial.getValue(), atPress);
    move(at(150), kModifierShift);
    // 60 of 300 degrees is 0.2 of the range, and a quarter of that is 0.05.
    EXPECT_NEAR(dial.getValue(), atPress + 60.0f / 300 * 0.25f, 1.0f / 1000);
    move(at(170)); // released on the way: absolute again, right under the mouse
    // Absolute mode takes the value from the angle alone, so what Shift had added is gone: (170 -
    // 30) / 300.
    EXPECT_NEAR(dial.getValue(), 140.0f / 300, 1.0f / 300);
    move(at(200));
    EXPECT_NEAR(dial.getValue(), 170.0f / 300, 1.0f / 300);
}

TEST_F(ZDialTest, CircularModeRebasesWithoutAJumpBothWays) {
    dial.setDragMode(kDialDragCircular);
    dial.setValue(0.4f);
    press(at(200));
    EXPECT_TRUE(log.values.empty()); // circular presses never jump
    // Circular mode adds the angle covered since the press: 30 / 300 = 0.1 on top of 0.4.
    move(at(230));
    EXPECT_NEAR(dial.getValue(), 0.5f, 1.0f / 300);
    const float beforeFine = dial.getValue();
    move(at(230), kModifierShift);
    EXPECT_FLOAT_EQ(dial.getValue(), beforeFine);
    move(at(290), kModifierShift);
    EXPECT_NEAR(dial.getValue(), beforeFine + 0.05f, 1.0f / 1000);
    const float beforeRelease = dial.getValue();
    // Unlike absolute mode, releasing Shift keeps the value and counts on from this angle, so the
    // next 30 degrees add 0.1 at full speed.
    move(at(290));
    EXPECT_FLOAT_EQ(dial.getValue(), beforeRelease);
    move(at(320));
    EXPECT_NEAR(dial.getValue(), beforeRelease + 0.1f, 1.0f / 1000);
}

TEST_F(ZDialTest, LinearModeMovesByWholeDisplaySteps) {
    // A range of 8 makes one display step 1/8 of the value, and in this mode a step takes 8
    // pixels.
    gesture_test::setDisplayRange(dial, 0.0f, 8.0f);
    dial.setDragMode(kDialDragLinear);
    dial.setValue(0.5f);
    const ZPoint start{111, 100};
    // The fake's mouse has to start at the press point, as the dial puts the cursor back there and
    // the test compares the two.
    rig.imp.mouse = start;
    press(start);
    EXPECT_EQ(rig.imp.cursorLog, (Lines{"hide"}));
    move(ZPoint{111, 93}); // 7 pixels: not yet a step
    EXPECT_TRUE(log.values.empty());
    EXPECT_EQ(rig.imp.mouse, start); // the hidden cursor is put back every time
    // One pixel from the restored cursor, added to the 7 kept from the movement before.
    move(ZPoint{111, 99});           // 8 pixels in all
    EXPECT_FLOAT_EQ(log.last(), 5.0f / 8);
    dial.mouseUp(rig.event, start, 0, 0, 0);
    EXPECT_EQ(rig.imp.cursorLog, (Lines{"hide", "show"}));
}

TEST_F(ZDialTest, LinearModeWithShiftNeedsFourTimesTheDistance) {
    gesture_test::setDisplayRange(dial, 0.0f, 8.0f);
    dial.setDragMode(kDialDragLinear);
    dial.setValue(0.5f);
    const ZPoint start{111, 100};
    rig.imp.mouse = start;
    press(start, kModifierShift);
    // With Shift a step takes 4 * 8 = 32 pixels; the next movement supplies the missing one.
    move(ZPoint{111, 69}, kModifierShift); // 31 pixels
    EXPECT_TRUE(log.values.empty());
    move(ZPoint{111, 99}, kModifierShift); // 32
    EXPECT_FLOAT_EQ(log.last(), 5.0f / 8);
}

TEST_F(ZDialTest, LinearModePastTheTopReversesAtOnce) {
    gesture_test::setDisplayRange(dial, 0.0f, 8.0f);
    dial.setDragMode(kDialDragLinear);
    dial.setValue(7.0f / 8);
    const ZPoint start{111, 100};
    rig.imp.mouse = start;
    press(start);
    // Of the five steps in these 40 pixels one fits between 7/8 and 1. The other four must be
    // dropped, or the way back would first have to use them up.
    move(ZPoint{111, 60}); // five steps up: clamped at the top
    EXPECT_FLOAT_EQ(dial.getValue(), 1.0f);
    move(ZPoint{111, 60});
    EXPECT_FLOAT_EQ(dial.getValue(), 1.0f);
    // 8 pixels below the press point, which is one step down.
    move(ZPoint{111, 108}); // the first step back acts at once
    EXPECT_FLOAT_EQ(log.last(), 7.0f / 8);
}

TEST_F(ZDialTest, LinearModeRebasesWithoutAJumpWhenShiftChanges) {
    gesture_test::setDisplayRange(dial, 0.0f, 8.0f);
    dial.setDragMode(kDialDragLinear);
    dial.setValue(0.5f);
    const ZPoint start{111, 100};
    rig.imp.mouse = start;
    press(start);
    // The hidden cursor goes back to the press point after every movement,
    // so each movement counts from there.
    move(ZPoint{111, 96}); // half a step
    // The change of speed starts a new count, and the 4 pixels of this movement are the first in
    // it. With the 24 of the next one that makes 28.
    move(ZPoint{111, 96}, kModifierShift);
    EXPECT_TRUE(log.values.empty()); // the half step is dropped, nothing jumps
    move(ZPoint{111, 76}, kModifierShift);
    EXPECT_TRUE(log.values.empty()); // 28 of 32 pixels
    move(ZPoint{111, 96}, kModifierShift);
    EXPECT_FLOAT_EQ(log.last(), 5.0f / 8);
    // Shift is released without any distance covered, so the count starts at zero and the 8 pixels
    // that follow are one full step.
    move(ZPoint{111, 100});
    move(ZPoint{111, 92});
    EXPECT_FLOAT_EQ(log.last(), 6.0f / 8);
}

TEST_F(ZDialTest, FineStepScaleFollowsTheDisplayRange) {
    // Each limit belongs to the smaller scale: 8 still gives 0.125 and 9 already 0.25. Comparisons
    // with NaN are false, and such a range has to end at the full scale.
    struct Case {
        float range;
        float scale;
    } cases[] = {{1, 0.125f}, {8, 0.125f}, {9, 0.25f}, {16, 0.25f}, {32, 0.5f}, {127, 1.0f}, {NAN, 1.0f}};
    for (const Case& c : cases) {
        dial.setDisplayMaximum(c.range);
        EXPECT_FLOAT_EQ(dial.fineStepScale(), c.scale) << c.range;
    }
}

TEST_F(ZDialTest, PointerGrabZoneLiesOppositeTheDrawnPointerAndDoesNotJump) {
    dial.setPointerGrab(true);
    dial.setValue(0.5f); // the pointer is drawn straight up
    // The point is 9 pixels below the centre while the pointer is drawn above it; the mirrored
    // point at y 52 is plain dial, and x 130 is past the right edge at 122.
    EXPECT_EQ(dial.hitPart(rig.event, ZPoint{111, 70}, 0, 0, 0), kDialPartPointer);
    EXPECT_EQ(dial.hitPart(rig.event, ZPoint{111, 52}, 0, 0, 0), kDialPartDial);
    EXPECT_EQ(dial.hitPart(rig.event, ZPoint{130, 61}, 0, 0, 0), kDialPartNone);
    // Taken as it stands, this point is at angle 0, in the gap of the arc. The press counts as if
    // on the drawn pointer at 180, so the value stays at 0.5.
    press(ZPoint{111, 70});
    EXPECT_NEAR(log.last(), 0.5f, 1.0f / 300);
}

TEST_F(ZDialTest, ReleaseIsNeverHandledAndAMoveWithoutTheButtonIsARelease) {
    press(at(100));
    // The buttons argument is 0 here, which ends the drag although no mouseUp has come yet.
    EXPECT_FALSE(dial.mouseMoved(rig.event, at(200), 0, 0, 0));
    EXPECT_FALSE(dial.mouseUp(rig.event, at(200), 0, 0, 0));
}

TEST(ZAnimDial, FrameFollowsTheValueRounded) {
    CanvasRig canvasRig;
    std::unique_ptr<ZAnimDial> dial(ZAnimDial::create(nullptr, ZRect{10, 10, 32, 32}, 0, canvasRig.bitmap(3),
                                                      31, 22, ZPoint{0, 0}, kArcClockwise, 30, 330, 11, 11));
    // The frame is value * (31 - 1), rounded, and its source y is frame * 22: 0.5 gives 15 and
    // 330, 1.0 gives 30 and 660.
    struct Case {
        float value;
        const char* expected;
    } cases[] = {
        {0.0f, "bitmap 3 (10,10,32,32) (0,0)"},
        {0.5f, "bitmap 3 (10,10,32,32) (0,330)"}, // frame 15
        {1.0f, "bitmap 3 (10,10,32,32) (0,660)"}, // frame 30
    };
    for (const Case& c : cases) {
        canvasRig.log.clear();
        dial->setValue(c.value);
        dial->drawEnabled(canvasRig.canvas, 0);
        EXPECT_EQ(canvasRig.entries("bitmap"), (Lines{c.expected})) << c.value;
    }
}

TEST(ZDrawDial, PointerPointsStraightUpAtHalfAndIsLitFromItsLightAngle) {
    CanvasRig canvasRig;
    std::unique_ptr<ZDrawDial> dial(ZDrawDial::create(
        nullptr, ZRect{0, 0, 60, 60}, 0, canvasRig.bitmap(8), ZPoint{60, 0}, 10, 20, 135,
        ZColour{200, 200, 200}, ZColour{100, 100, 100}, 2, 0, kArcClockwise, 30, 330, 30, 30));
    // On the 30..330 arc 0.5 is 180 degrees, straight up, so the line runs from the inner radius,
    // 30 - 10 = 20, to the outer one, 30 - 20 = 10.
    dial->setValue(0.5f);
    dial->drawEnabled(canvasRig.canvas, 0);
    // cos 315 degrees: t = 0.854, so 100 * t + 100.
    EXPECT_EQ(canvasRig.log, (Lines{"screen: bitmap 8 (0,0,60,60) (60,0)", "screen: colour 185,185,185",
                                    "screen: lineWidth 2", "screen: lineStyle 0", "screen: moveTo (30,20)",
                                    "screen: lineTo (30,10)"}));
    ZLineRecord record;
    dial->getLineRecord(record);
    EXPECT_EQ(record.colour, (ZColour{0, 0, 0})); // the shade does not stick to the record
}

TEST(ZDrawDial, PointerAtTheLightIsFullyLitAndOppositeFullyShaded) {
    ZDrawDial dial(nullptr, ZRect{0, 0, 60, 60}, 0);
    EXPECT_EQ(dial.getInnerRadius(), 10);
    EXPECT_EQ(dial.getOuterRadius(), 20);
    dial.setLightAngle(180);
    dial.setValue(0.5f); // pointing at 180
    // The first colour is the lit one and the second the shaded one. The last channel is 100 in
    // both, so it stays the same at any light angle.
    EXPECT_EQ(dial.pointerColour(ZColour{200, 150, 100}, ZColour{0, 50, 100}), (ZColour{200, 150, 100}));
    dial.setLightAngle(0);
    EXPECT_EQ(dial.pointerColour(ZColour{200, 150, 100}, ZColour{0, 50, 100}), (ZColour{0, 50, 100}));
}

// A four-position switch on an arc from 225 to 315, whose position areas may lie beyond its own
// rectangle.
class ZRotarySwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Areas are relative to the control's corner: number 2 covers (140,100) to (160,110) on
        // the panel, right of the control, which ends at 137.
        const ZRect areas[] = {{-20, 30, -5, 40}, {-20, 0, -5, 10}, {40, 0, 60, 10}, {40, 30, 60, 40}};
        control.reset(ZAnimRotarySwitch::create(nullptr, ZRect{100, 100, 137, 137}, 2, canvasRig.bitmap(6), 4,
                                                37, ZPoint{0, 0}, kArcClockwise, 225, 315, 18, 15, areas, 4));
        // Four positions need a step of 1/4, so that each position has one step.
        control->setStepWidth(0.25f);
        control->addListener(&log);
    }

    CanvasRig canvasRig;
    std::unique_ptr<ZAnimRotarySwitch> control;
    ValueLog log;
    EventRig rig;
};

TEST_F(ZRotarySwitchTest, ClickOnAPositionAreaBroadcastsThatPositionsCentre) {
    EXPECT_EQ(control->getPositionCount(), 4);
    const ZPoint label{145, 105}; // area 2, outside the control itself
    EXPECT_EQ(control->positionAtPoint(label), 2);
    EXPECT_EQ(control->hitPart(rig.event, label, 0, 0, 0), kDialPartPosition);
    control->mouseDown(rig.event, label, kButtonLeft, 0, 0);
    ASSERT_EQ(log.values.size(), 1u);
    // The middle of step 2: (2 + 0.5) * 0.25.
    EXPECT_FLOAT_EQ(log.last(), 0.625f);
}

TEST_F(ZRotarySwitchTest, PressOutsideTheActiveSectorIsNotHandled) {
    const ZPoint centre{118, 115};
    // 90 is the middle of the gap, and 10 pixels keep the point inside the control, so the sector
    // is what refuses it.
    const ZPoint left = pointAt(centre, 90, 10); // in the gap of the 225..315 arc
    EXPECT_EQ(control->hitPart(rig.event, left, 0, 0, 0), kDialPartOutsideSector);
    EXPECT_FALSE(control->mouseDown(rig.event, left, kButtonLeft, 0, 0));
    EXPECT_TRUE(log.values.empty());
    EXPECT_EQ(control->hitPart(rig.event, pointAt(centre, 270, 10), 0, 0, 0), kDialPartDial);
}

TEST_F(ZRotarySwitchTest, DraggingReportsOnlyStepCentres) {
    control->setDragMode(kDialDragCircular);
    control->setValue(0.125f);
    const ZPoint centre{118, 115};
    control->mouseDown(rig.event, pointAt(centre, 230, 100), kButtonLeft, 0, 0);
    // Runs past the arc's end at 315 to check that the switch stays at its last position. The arc
    // spans 90 degrees, so one position is 22.5 wide and several movements pass between two
    // broadcasts.
    for (int angle = 235; angle <= 330; angle += 5) {
        control->mouseMoved(rig.event, pointAt(centre, angle, 100), kButtonLeft, 0, 0);
        if (!log.values.empty()) {
            control->setValue(log.last());
        }
    }
    ASSERT_FALSE(log.values.empty());
    for (const auto& [tag, value] : log.values) {
        // Exact comparison works because eighths have an exact binary form. The starting centre,
        // 0.125, must not be reported, as nothing moved there.
        EXPECT_TRUE(value == 0.375f || value == 0.625f || value == 0.875f) << value;
    }
    EXPECT_FLOAT_EQ(control->getValue(), 0.875f);
}

TEST_F(ZRotarySwitchTest, DrawsTheFrameOfTheCurrentStep) {
    // 0.6 / 0.25 = 2.4 lies in step 2, and that frame starts at 2 * 37 = 74 in the bitmap.
    control->setValue(0.6f);
    control->drawEnabled(canvasRig.canvas, 0);
    EXPECT_EQ(canvasRig.entries("bitmap"), (Lines{"bitmap 6 (100,100,137,137) (0,74)"}));
}

TEST(ZRotarySwitch, PositionIdsAndSpeedFactor) {
    ZRotarySwitch control(nullptr, ZRect{0, 0, 30, 30}, 0);
    EXPECT_FLOAT_EQ(control.getSpeedFactor(), 0.05f);
    // Without an area list nothing is added, even with a count of 3.
    control.addPositions(nullptr, 3);
    control.addPositions(nullptr, 0);
    EXPECT_EQ(control.getPositionCount(), 0);
    // An id of -1 asks for a number to be given, 0 for this first area, while the 7 of the next
    // one is kept.
    control.addPosition(ZRect{0, 0, 10, 10}, -1);
    control.addPosition(ZRect{0, 0, 20, 20}, 7);
    EXPECT_EQ(control.positionAtPoint(ZPoint{5, 5}), 0); // the first area wins
    EXPECT_EQ(control.positionAtPoint(ZPoint{15, 15}), 7);
    EXPECT_EQ(control.positionAtPoint(ZPoint{20, 5}), -1); // right edge is outside
}

} // namespace
