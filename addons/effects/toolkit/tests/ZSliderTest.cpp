/*
 * Covers the sliders and switches: how a pixel position becomes a value, how a gesture changes it,
 * and which bitmap frame is then drawn. Most of the gesture tests send mouse events through
 * Driver, which takes the value the control broadcast to its listener and writes it back with
 * setValue, because the following event builds on it. The expected numbers follow from the travel,
 * which for a slider is the track length less the knob length. Times are passed in as plain
 * numbers, so paging can be tested to the millisecond without waiting.
 */
#include "addons/effects/toolkit/ZSlider.h"
#include "addons/effects/toolkit/ZSlideSwitch.h"
#include "addons/effects/toolkit/ZToggleSwitch.h"

#include "addons/effects/toolkit/tests/GestureTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using gesture_test::CanvasRig;
using gesture_test::EventRig;
using gesture_test::ValueLog;
using Lines = std::vector<std::string>;

// Drives a control the way the panel editor does: every broadcast value is
// written back before the next event.
template <class Control> struct Driver {
    Control& control;
    ValueLog& log;
    EventRig& rig;

    bool press(const ZPoint& p, SINT32 modifiers = 0, UINT32 time = 0) {
        // The event runs first, as the argument, and settle then sees whatever it broadcast.
        return settle(control.mouseDown(rig.event, p, kButtonLeft, modifiers, time));
    }
    bool move(const ZPoint& p, SINT32 modifiers = 0, UINT32 time = 0) {
        return settle(control.mouseMoved(rig.event, p, kButtonLeft, modifiers, time));
    }
    bool release(const ZPoint& p) { return settle(control.mouseUp(rig.event, p, 0, 0, 0)); }
    bool settle(bool handled) {
        // An empty log means that nothing has been broadcast yet, and the value set by the test
        // stays. Otherwise the newest entry is written back, even if this event added none, so a
        // test that sets a value by hand in mid-gesture has to clear the log.
        if (!log.values.empty()) {
            control.setValue(log.last());
        }
        return handled;
    }
};

TEST(ZSlider, DefaultsFollowTheShape) {
    ZSlider_tollan vertical(nullptr, ZRect{0, 0, 10, 100}, 0);
    EXPECT_EQ(vertical.getOrientation(), kSliderDefaultVertical);
    // Without a knob size the knob is as long as the slider is thick, 10 here and 12 for the
    // horizontal one. The travel is what remains of the track: 100 - 10 = 90.
    EXPECT_EQ(vertical.getKnobLength(), 10);
    EXPECT_EQ(vertical.getTravel(), 90);
    ZSlider_tollan horizontal(nullptr, ZRect{0, 0, 100, 12}, 0);
    EXPECT_EQ(horizontal.getOrientation(), kSliderDefaultHorizontal);
    EXPECT_EQ(horizontal.getKnobLength(), 12);
    EXPECT_EQ(horizontal.getTrackLength(), 100);
}

TEST(ZSlider, VerticalSliderHasItsMaximumAtTheTop) {
    ZSlider_tollan slider(nullptr, ZRect{20, 30, 30, 130}, 0);
    struct Case {
        SINT32 y;
        // The mouse stands for the middle of the knob, so the usable range runs from y = 35 to
        // 125, half a knob inside either end. For y = 80 the value is 1 - (80 - 35) / 90 = 0.5,
        // and positions beyond the range are held at the ends.
        float value;
    } cases[] = {{35, 1.0f}, {30, 1.0f}, {80, 0.5f}, {125, 0.0f}, {200, 0.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(slider.valueFromPoint(ZPoint{25, c.y}), c.value) << c.y;
    }
    ZRect knob;
    slider.setValue(1.0f);
    slider.getKnobRect(knob);
    EXPECT_EQ(knob, (ZRect{20, 30, 30, 40}));
    slider.setValue(0.0f);
    slider.getKnobRect(knob);
    EXPECT_EQ(knob, (ZRect{20, 120, 30, 130}));
}

TEST(ZSlider, HorizontalKnobRectangleAndParts) {
    ZSlider_tollan slider(nullptr, ZRect{0, 0, 100, 10}, 0);
    slider.setValue(0.5f);
    ZRect knob;
    slider.getKnobRect(knob);
    // The knob starts at 0.5 x 90 = 45 and is 10 long.
    EXPECT_EQ(knob, (ZRect{45, 0, 55, 10}));
    EventRig rig;
    EXPECT_EQ(slider.hitPart(rig.event, ZPoint{50, 5}, 0, 0, 0), kSliderPartKnob);
    EXPECT_EQ(slider.hitPart(rig.event, ZPoint{10, 5}, 0, 0, 0), kSliderPartTrack);
    // The right edge is exclusive, so x = 100 already lies outside the slider.
    EXPECT_EQ(slider.hitPart(rig.event, ZPoint{100, 5}, 0, 0, 0), kSliderPartNone);
}

TEST(ZKnobSlider, PaintsTheKnobOverTheBackgroundWhereTheValueSaysIntoAnImage) {
    toolkit_test::ImageCanvasImp imp(120, 20);
    ZOnscreenCanvas canvas(&imp);
    ZBitmap track(std::make_unique<toolkit_test::FakeBitmapImp>(1, 100, 10, Qt::blue), 1);
    ZBitmap knob(std::make_unique<toolkit_test::FakeBitmapImp>(2, 10, 10, Qt::red), 2);
    std::unique_ptr<ZKnobSlider> slider(ZKnobSlider::create(nullptr, ZRect{10, 5, 110, 15},
                                                            ZRect{0, 0, 10, 10}, 0, &track, ZPoint{0, 0},
                                                            &knob, ZPoint{0, 0}, 5));
    // Full value puts the knob at the end of its travel, x = 100 to 110 on the canvas, which is
    // why the red pixel is looked for at 105 and the groove well away from it at 30.
    slider->setValue(1.0f);
    slider->draw(canvas, 0);
    EXPECT_EQ(QColor(imp.pixel(105, 10)), QColor(Qt::red)); // the knob at the right end
    EXPECT_EQ(QColor(imp.pixel(15, 6)), QColor(Qt::blue));  // the background elsewhere
    // The groove the knob runs along, through the knob's middle.
    EXPECT_EQ(QColor(imp.pixel(30, 10)), QColor(150, 156, 168));
    EXPECT_EQ(QColor(imp.pixel(30, 9)), QColor(150, 156, 168));
    EXPECT_EQ(QColor(imp.pixel(30, 11)), QColor(Qt::blue));
    EXPECT_EQ(qAlpha(imp.pixel(5, 10)), 0);                 // nothing outside the control
    slider->setEnabled(false);                              // the disabled look was never set
    // A fresh surface is needed here, since the first one still holds the pixels of the enabled
    // look.
    toolkit_test::ImageCanvasImp blank(120, 20);
    ZOnscreenCanvas blankCanvas(&blank);
    slider->draw(blankCanvas, 0);
    EXPECT_EQ(qAlpha(blank.pixel(105, 10)), 0);
}

// Fixture for the drag modes. The slider is 100 pixels long with a knob of 10, so the travel is 90
// and 9 pixels of mouse movement are worth 0.1. The listener is attached before the display range
// is set, and drive comes last because it keeps references to the three members above it.
class ZSliderDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        slider.addListener(&log);
        gesture_test::setDisplayRange(slider, 0.0f, 100.0f);
    }

    ZSlider_tollan slider{nullptr, ZRect{0, 0, 100, 10}, 1};
    ValueLog log;
    EventRig rig;
    Driver<ZSlider_tollan> drive{slider, log, rig};
};

TEST_F(ZSliderDragTest, JumpModePressJumpsToTheMouse) {
    slider.setDragMode(kSliderDragJump);
    EXPECT_TRUE(drive.press(ZPoint{50, 5}));
    // (50 - 5) / 90 = 0.5, as the knob is centred on the mouse; 9 pixels further on it is 0.6.
    EXPECT_FLOAT_EQ(log.last(), 0.5f);
    drive.move(ZPoint{59, 5});
    EXPECT_FLOAT_EQ(log.last(), 0.6f);
}

TEST_F(ZSliderDragTest, JumpModeWithShiftStaysAndDragsAtAQuarterSpeed) {
    slider.setDragMode(kSliderDragJump);
    slider.setValue(0.2f);
    EXPECT_TRUE(drive.press(ZPoint{80, 5}, kModifierShift));
    // With Shift the press is handled but broadcasts nothing, so a fine adjustment starts from the
    // present value instead of from the mouse.
    EXPECT_TRUE(log.values.empty());
    drive.move(ZPoint{116, 5}, kModifierShift); // 36 pixels of 90
    // 36 / 90 is 0.4 at full speed; a quarter of that, 0.1, is added to the 0.2 the gesture began
    // with.
    EXPECT_FLOAT_EQ(log.last(), 0.3f);
    // Letting Shift go puts the knob back under the coarse mapping of the
    // whole gesture: back at the press point it is where the press would
    // have jumped to.
    drive.move(ZPoint{80, 5});
    EXPECT_FLOAT_EQ(log.last(), 75.0f / 90);
}

TEST_F(ZSliderDragTest, KnobModeRefusesPressesBesideTheKnob) {
    slider.setDragMode(kSliderDragKnob);
    slider.setValue(0.5f);
    // At 0.5 the knob covers x = 45 to 55, so a press at 10 meets the track and is refused,
    // leaving the slider as it was.
    EXPECT_FALSE(drive.press(ZPoint{10, 5}));
    EXPECT_TRUE(drive.press(ZPoint{50, 5}));
    EXPECT_TRUE(log.values.empty()); // grabbing the knob does not move it
    drive.move(ZPoint{59, 5});
    EXPECT_FLOAT_EQ(log.last(), 0.6f);
}

TEST_F(ZSliderDragTest, HiddenModeHidesTheCursorAndRestartsPastTheEnds) {
    // No drag mode is set in this test, so it also shows that hidden dragging is what a new slider
    // starts with.
    slider.setValue(0.9f);
    const ZPoint start{90, 5};
    rig.imp.mouse = start;
    drive.press(start);
    EXPECT_EQ(rig.imp.cursorLog, (Lines{"hide"}));
    drive.move(ZPoint{108, 5}); // 18 pixels right: past the top
    // 18 pixels are worth 0.2, and 0.9 + 0.2 is held at 1.0. The excess is dropped and not saved
    // up, otherwise the way back would begin with a dead stretch.
    EXPECT_FLOAT_EQ(slider.getValue(), 1.0f);
    EXPECT_EQ(rig.imp.mouse, start); // put back under the hidden cursor
    drive.move(ZPoint{81, 5});       // 9 back: acts at once
    // Measured from the start at 90, not from 108: 9 pixels back take 0.1 off the 1.0 reached.
    EXPECT_FLOAT_EQ(log.last(), 0.9f);
    // The release is reported as not handled, yet it must still bring the cursor back.
    EXPECT_FALSE(drive.release(start));
    EXPECT_EQ(rig.imp.cursorLog, (Lines{"hide", "show"}));
}

TEST(ZSliderHiddenDrag, ReversedSliderPushedPastItsTopReversesAtOnce) {
    ZSlider_tollan slider(nullptr, ZRect{0, 0, 10, 110}, 1); // vertical and reversed: up increases
    ValueLog log;
    EventRig rig;
    Driver<ZSlider_tollan> drive{slider, log, rig};
    slider.addListener(&log);
    // The travel is 110 - 10 = 100, so a pixel is worth 0.01. 20 pixels up would give 1.1 and are
    // held at 1.0; the next move counts from the start at y = 60 again, so 10 pixels down give
    // 0.9.
    slider.setValue(0.9f);
    const ZPoint start{5, 60};
    rig.imp.mouse = start;
    drive.press(start);
    drive.move(ZPoint{5, 40}); // 20 pixels up: past the top
    EXPECT_FLOAT_EQ(slider.getValue(), 1.0f);
    drive.move(ZPoint{5, 70}); // 10 down acts at once
    EXPECT_FLOAT_EQ(slider.getValue(), 0.9f);
}

TEST(ZSliderPaging, StepsAtOnceThenAfter500MsThenEvery30MsUntilTheKnobPassesTheMouse) {
    ZSlider_tollan slider(nullptr, ZRect{0, 0, 10, 110}, 1); // vertical, travel 100
    ValueLog log;
    EventRig rig;
    Driver<ZSlider_tollan> drive{slider, log, rig};
    slider.addListener(&log);
    // The display range sets the size of a page step: 1 / 20 = 0.05 here, and 0.01 for the range
    // of 100 in the next test.
    gesture_test::setDisplayRange(slider, 0.0f, 20.0f); // steps of 0.05
    slider.setDragMode(kSliderDragPage);
    slider.setValue(0.20f);
    const ZPoint above{5, 60}; // valueFromPoint 0.45, above the knob
    EXPECT_TRUE(drive.press(above, 0, 1000));
    ASSERT_EQ(log.values.size(), 1u);
    // The press itself makes the first step, from 0.20 to 0.25, and starts the 500 ms wait.
    EXPECT_NEAR(slider.getValue(), 0.25f, 1e-5);
    drive.move(above, 0, 1499);
    drive.move(above, 0, 1500);
    EXPECT_EQ(log.values.size(), 1u); // not yet past 500 ms
    // The waits must be exceeded, not just reached: 1500 does nothing and 1501 steps. The same
    // goes for the repeat, where 1531 is exactly 30 ms after the last step and 1532 is past it.
    drive.move(above, 0, 1501);
    EXPECT_NEAR(slider.getValue(), 0.30f, 1e-5);
    drive.move(above, 0, 1531);
    EXPECT_EQ(log.values.size(), 2u);
    drive.move(above, 0, 1532);
    drive.move(above, 0, 1563);
    drive.move(above, 0, 1594);
    // The steps at 1532, 1563 and 1594 lead through 0.35 and 0.40 to 0.45. The repeat time is
    // measured from the latest step, so moves 31 ms apart step once each.
    EXPECT_NEAR(slider.getValue(), 0.45f, 1e-5);
    EXPECT_EQ(log.values.size(), 5u);
    drive.move(above, 0, 1700); // the knob has reached the mouse: paging stops
    EXPECT_EQ(slider.getPagingState(), kPagingStopped);
    // Stopped is final for the gesture: the mouse is now well above the knob again, but paging
    // does not resume until a new press.
    drive.move(ZPoint{5, 10}, 0, 2000); // even when the mouse moves on
    EXPECT_EQ(log.values.size(), 5u);
}

TEST(ZSliderPaging, FineAdjustmentSlowsTheRepeat) {
    ZSlider_tollan slider(nullptr, ZRect{0, 0, 10, 110}, 1);
    ValueLog log;
    EventRig rig;
    Driver<ZSlider_tollan> drive{slider, log, rig};
    slider.addListener(&log);
    gesture_test::setDisplayRange(slider, 0.0f, 100.0f);
    slider.setDragMode(kSliderDragPage);
    slider.setValue(0.8f);
    const ZPoint below{5, 100}; // valueFromPoint 0.05
    drive.press(below, kModifierShift, 1000);
    drive.move(below, kModifierShift, 1501);
    // The first repeat still comes after 500 ms with Shift held; it is the later ones that are
    // slowed.
    EXPECT_EQ(log.values.size(), 2u);
    drive.move(below, kModifierShift, 1620);
    EXPECT_EQ(log.values.size(), 2u);
    // 1620 is 119 ms after the step at 1501 and 1622 is 121 ms after it. Three steps of 0.01 have
    // then taken 0.80 down to 0.77.
    drive.move(below, kModifierShift, 1622); // 120 ms with Shift
    EXPECT_EQ(log.values.size(), 3u);
    EXPECT_NEAR(slider.getValue(), 0.77f, 1e-5);
}

TEST(ZSlideSwitch, DraggingReportsOnlyStepCentres) {
    ZSlideSwitch control(nullptr, ZRect{0, 0, 100, 10}, 3);
    ValueLog log;
    EventRig rig;
    Driver<ZSlideSwitch> drive{control, log, rig};
    control.addListener(&log);
    // A step of 0.25 gives four positions with the centres 0.125, 0.375, 0.625 and 0.875.
    control.setStepWidth(0.25f);
    control.setDragMode(kSliderDragHidden);
    EXPECT_EQ(control.getDragMode(), kSliderDragJump); // always jumps
    // The switch uses its whole length of 100 as travel, with no knob length taken off, so a
    // position is 25 pixels wide.
    EXPECT_EQ(control.getTravel(), 100);
    drive.press(ZPoint{10, 5});
    // Drops what the press broadcast, so that the list below comes from the dragging alone.
    log.values.clear();
    // Moves of 4 pixels are much finer than a position of 25, so several in a row stay inside the
    // same one and must not report it again. The 48 moves there and back leave six reports, one
    // per boundary crossed, and x = 100 still belongs to the last position.
    for (SINT32 x = 12; x <= 100; x += 4) {
        drive.move(ZPoint{x, 5});
    }
    for (SINT32 x = 96; x >= 0; x -= 4) {
        drive.move(ZPoint{x, 5});
    }
    std::vector<float> reported;
    for (const auto& [tag, value] : log.values) {
        reported.push_back(value);
    }
    EXPECT_EQ(reported, (std::vector<float>{0.375f, 0.625f, 0.875f, 0.625f, 0.375f, 0.125f}));
}

TEST(ZSlideSwitch, PositionAreaIsHitFirstAndBroadcastsItsStep) {
    CanvasRig canvasRig;
    std::unique_ptr<ZAnimSlideSwitch> control(ZAnimSlideSwitch::create(
        nullptr, ZRect{50, 0, 70, 12}, ZRect{0, 0, 10, 12}, 5, canvasRig.bitmap(2), 2, 12, ZPoint{0, 0}, 5));
    ValueLog log;
    EventRig rig;
    control->addListener(&log);
    control->setStepWidth(0.5f);
    // The areas are relative to the control's top left corner at (50,0), so the second one covers
    // x = 72 to 100 on the panel. The point at 80 lies in it although the control itself ends at
    // 70.
    const ZRect areas[] = {{-30, 0, -2, 12}, {22, 0, 50, 12}};
    control->addPositions(areas, 2);
    EXPECT_EQ(control->hitPart(rig.event, ZPoint{80, 5}, 0, 0, 0), kSliderPartPosition);
    control->mouseDown(rig.event, ZPoint{80, 5}, kButtonLeft, 0, 0);
    ASSERT_FALSE(log.values.empty());
    // The second area stands for step 1, and the centre of that step is (1 + 0.5) x 0.5 = 0.75.
    EXPECT_FLOAT_EQ(log.values[0].second, 0.75f);
    // There is no Driver in this test, so the broadcast value is written back by hand; the step
    // index and the frame drawn, at row 1 x 12, depend on it.
    control->setValue(log.last());
    EXPECT_EQ(control->getStepIndex(), 1);

    control->drawEnabled(canvasRig.canvas, 0);
    EXPECT_EQ(canvasRig.entries("bitmap"), (Lines{"bitmap 2 (50,0,70,12) (0,12)"}));
}

class ZToggleSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        toggle.addListener(&log);
        toggle.setStepWidth(0.5f);
    }
    // A full click: press and release at the same place.
    void click(SINT32 x) {
        drive.press(ZPoint{100 + x, 5});
        drive.release(ZPoint{100 + x, 5});
    }

    ZToggleSwitch toggle{nullptr, ZRect{100, 0, 130, 10}, 6};
    ValueLog log;
    EventRig rig;
    Driver<ZToggleSwitch> drive{toggle, log, rig};
};

TEST_F(ZToggleSwitchTest, DefaultZoneIsTheMiddleThird) {
    EXPECT_EQ(toggle.getZoneLow(), 10);
    EXPECT_EQ(toggle.getZoneHigh(), 20);
}

TEST_F(ZToggleSwitchTest, ClickInTheMiddleTogglesAndTheEndsSetTheirState) {
    // The limits of the zone belong to the ends: 10 still switches off and 20 already switches on,
    // so toggling covers 11 to 19. The state is carried over from click to click here, so the test
    // sees changes in both directions.
    for (SINT32 x = 11; x <= 19; ++x) {
        const bool before = toggle.getBoolValue();
        click(x);
        EXPECT_NE(toggle.getBoolValue(), before) << x;
    }
    toggle.setValue(0.75f);
    for (SINT32 x = 0; x <= 10; ++x) {
        // Starts from on for each position, as the second click of the round before has left the
        // switch off.
        toggle.setValue(0.75f);
        click(x);
        EXPECT_FALSE(toggle.getBoolValue()) << x;
        click(x);
        EXPECT_FALSE(toggle.getBoolValue()) << x; // stays off
    }
    for (SINT32 x = 20; x < 30; ++x) {
        toggle.setValue(0.25f);
        click(x);
        EXPECT_TRUE(toggle.getBoolValue()) << x;
    }
}

TEST_F(ZToggleSwitchTest, ReversedSwitchTurnsOnAtItsLowEnd) {
    // Reversal swaps the two ends: the low end now switches on and the high end off.
    toggle.setOrientation(kSliderHorizontal | kSliderReversed);
    toggle.setValue(0.25f);
    click(2);
    EXPECT_TRUE(toggle.getBoolValue());
    click(25);
    EXPECT_FALSE(toggle.getBoolValue());
}

TEST(ZAnimToggleSwitch, PresetZeroShowsOffAndOnFramesAlsoWhilePressed) {
    CanvasRig canvasRig;
    std::unique_ptr<ZAnimToggleSwitch> toggle(ZAnimToggleSwitch::create(
        nullptr, ZRect{0, 0, 30, 10}, 1, canvasRig.bitmap(5), 2, 10, ZPoint{0, 0}, 0, 5, 0, 0));
    toggle->setStepWidth(0.5f);
    EventRig rig;
    EXPECT_EQ(toggle->currentFrame(true), 0);
    toggle->setValue(0.75f);
    EXPECT_EQ(toggle->currentFrame(true), 1);
    toggle->mouseDown(rig.event, ZPoint{15, 5}, kButtonLeft, 0, 0);
    // The press has to register as such, or the unchanged frame would say nothing about how preset
    // 0 treats a pressed switch.
    EXPECT_TRUE(toggle->isPressed());
    EXPECT_EQ(toggle->currentFrame(true), 1);
    toggle->drawEnabled(canvasRig.canvas, 0);
    EXPECT_EQ(canvasRig.entries("bitmap"), (Lines{"bitmap 5 (0,0,30,10) (0,10)"}));
}

TEST(ZAnimToggleSwitch, PressedFrameShowsOnlyInsideTheZone) {
    ZAnimToggleSwitch toggle(nullptr, ZRect{0, 0, 30, 10}, 1);
    toggle.setStepWidth(0.5f);
    // Clears the flag left from construction and setup, so that the check after the press shows
    // that the press itself asked for a redraw.
    toggle.setDirty(false);
    EventRig rig;
    toggle.mouseDown(rig.event, ZPoint{15, 5}, kButtonLeft, 0, 0);
    EXPECT_EQ(toggle.currentFrame(true), 1); // preset 1 by default: (0, 1, 2)
    EXPECT_TRUE(toggle.isDirty());
    // x = 25 lies beyond the middle zone of 10 to 20, so the switch no longer counts as pressed
    // although the button is still down; moving back to 14 presses it again.
    toggle.mouseMoved(rig.event, ZPoint{25, 5}, kButtonLeft, 0, 0);
    EXPECT_FALSE(toggle.isPressed());
    toggle.setDisabledFrames(3, 4, 5);
    toggle.mouseMoved(rig.event, ZPoint{14, 5}, kButtonLeft, 0, 0);
    // The disabled look has its own three frames, and the middle one, 4, is the pressed frame,
    // matching frame 1 of the enabled set.
    EXPECT_EQ(toggle.currentFrame(false), 4);
    toggle.mouseUp(rig.event, ZPoint{14, 5}, 0, 0, 0);
    EXPECT_FALSE(toggle.isPressed());
}

TEST(ZAnimToggleSwitch, UnknownPresetsAreIgnored) {
    ZAnimToggleSwitch toggle(nullptr, ZRect{0, 0, 30, 10}, 1);
    toggle.usePresetFrames(0);
    toggle.usePresetFrames(7);
    toggle.usePresetFrames(-1);
    toggle.setStepWidth(0.5f);
    toggle.setValue(0.75f);
    // Frame 1 for an unpressed switch that is on is what preset 0 gives, so neither 7 nor -1 has
    // replaced it.
    EXPECT_EQ(toggle.currentFrame(true), 1); // still preset 0
}

} // namespace
