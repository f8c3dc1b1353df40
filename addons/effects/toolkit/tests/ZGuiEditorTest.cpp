// The panel editor: opening and closing, routing of presses, wheel and keys,
// idle passes, drawing, parameter changes and synchronisation with the storage.
#include "addons/effects/toolkit/ZGuiEditor.h"

#include "addons/effects/toolkit/ZBitmap.h"
#include "addons/effects/toolkit/ZCanvas.h"
#include "addons/effects/toolkit/ZDial.h"
#include "addons/effects/toolkit/ZSlider.h"
#include "addons/effects/toolkit/ZView.h"
#include "addons/effects/toolkit/tests/PanelTestDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace panel_test;

namespace {

// The storage answers for tags 0 to 9. Tests that need a tag outside it use 20.
constexpr SINT32 kPanelParameterCount = 10;

// Counts entries equal to the whole string, so "pane down (5,5) b1" does not also count a press at
// another point or with other buttons.
SINT32 countOf(const Log& log, const std::string& entry) {
    return static_cast<SINT32>(std::count(log.begin(), log.end(), entry));
}

// Wires a panel to a fake wrapper that hands out the fixture's storage and meters. Probes and
// wrapper write into one shared log, so a test can compare the order of calls across the host side
// and the controls. Nothing is opened here: each test decides what the panel contains and when it
// opens.
class ZGuiEditorTest : public ::testing::Test {
protected:
    ZGuiEditorTest() : meters(2, 0.0f), wrapper(log), panel(&wrapper) {
        storage.resize(1, kPanelParameterCount);
        // Parameter i holds i tenths, so each has its own value and a log entry such as "control 3
        // = 0.3" shows which parameter it came from.
        for (SINT32 i = 0; i < kPanelParameterCount; ++i)
            storage.setValue(i, 0.1f * static_cast<float>(i));
        // Must be in place before a test opens the panel, because opening asks the wrapper for its
        // properties and pushes the storage values to the controls.
        wrapper.storage = &storage;
        wrapper.meters = &meters;
    }

    // Opens the panel with one probe control per given tag, 20 pixels apart.
    void openWithControls(std::initializer_list<SINT32> tags) {
        // The builder stays in the panel after this function returns and runs again on a later
        // open. An initializer_list does not keep its elements alive that long, so the tags are
        // copied into a vector that the lambda captures by value.
        std::vector<SINT32> list(tags);
        panel.build = [this, list](TestPanel& p) {
            SINT32 x = 0;
            for (SINT32 tag : list) {
                // Control n covers x from 20n to 20n + 20 and y from 0 to 20. Point (5,5)
                // therefore hits the first control and (25,5) the second, while (500,500) lies
                // clear of them all.
                auto* control = new ProbeControl(&p, ZRect{x, 0, x + 20, 20}, tag, log);
                controls.push_back(control);
                p.addParameterControl(control);
                x += 20;
            }
        };
        panel.open(ZPoint{0, 0});
        // Opening logs property requests and first values. Dropping them lets a test compare the
        // complete log with just what its own steps cause.
        log.clear();
    }

    void idleAt(const ZPoint& point, UINT32 time) { panel.idle(input.event, point, 0, 0, time); }

    // Passes on the panel's answer: true when a pane took the press, false when it landed on
    // nothing that wanted it.
    bool pressAt(const ZPoint& point, UINT32 time, SINT32 buttons = kButtonLeft) {
        return panel.mouseDown(input.event, point, buttons, 0, time);
    }

    // Member order matters: the wrapper is built from the log and the panel from the wrapper's
    // address. Destruction runs backwards, so the panel goes first, while the storage, meters and
    // log it reaches are still alive.
    Log log;
    ZParameterStorageBase storage;
    ZVuBuffer meters;
    FakeEditorWrapper wrapper;
    TestPanel panel;
    Input input;
    // Borrowed pointers in the order of the tags. The panel owns the controls, so these dangle
    // after a close or a destroying removal and must be cleared before the next openWithControls.
    std::vector<ProbeControl*> controls;
};

TEST_F(ZGuiEditorTest, OpenReadsTheEffectBuildsAndSizesThePanel) {
    panel.build = [this](TestPanel& p) {
        auto* control = new ProbeControl(&p, ZRect{10, 5, 60, 45}, 3, log);
        p.addParameterControl(control);
        p.addPane(new ProbePane(&p, ZRect{0, 0, 120, 30}, -2, log, "back"));
    };
    panel.open(ZPoint{0, 0});

    EXPECT_TRUE(panel.isOpen());
    EXPECT_EQ(panel.createCount, 1);
    EXPECT_EQ(panel.getStorage(), &storage);
    EXPECT_EQ(panel.getMeterSource(), &meters);
    SINT32 width = 0;
    SINT32 height = 0;
    panel.getSize(width, height);
    // The size encloses all panes: the right edge is the larger of 60 and 120, the bottom edge the
    // larger of 45 and 30. Width and height thus come from different panes.
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 45);
    // Every parameter was pushed once; the control took its storage value.
    EXPECT_TRUE(contains(log, "control 3 = 0.3"));
    EXPECT_FLOAT_EQ(panel.parameterControls().atChecked(0)->getValue(), 0.3f);
    // Effect properties in the order the panel asks for them, with the effect's answers.
    Log properties;
    // Calling rfind with position 0 can match only at the start of the string, which makes it a
    // prefix test. The control entries logged during the same open are filtered out this way.
    std::copy_if(log.begin(), log.end(), std::back_inserter(properties),
                 [](const std::string& e) { return e.rfind("property", 0) == 0; });
    EXPECT_EQ(properties,
              (Log{"property 2", "property 3", "property 5", "property 6", "property 9", "property 10"}));
    EXPECT_EQ(panel.sampleRate, 48000.0);
    EXPECT_EQ(panel.blockSize, 256);
    // Properties the effect does not answer keep the panel's defaults.
    EXPECT_EQ(panel.property9, 0);
    EXPECT_EQ(panel.property10, 0);
    // A freshly opened panel counts as dirty, so its first draw paints all panes.
    EXPECT_TRUE(panel.isDirty());
}

TEST_F(ZGuiEditorTest, SecondOpenBuildsNothingAndCloseTwiceIsHarmless) {
    openWithControls({1, 2});
    // Opening an open panel must return before the build step. Otherwise the builder would run
    // again and the two controls would become four.
    panel.open(ZPoint{0, 0});
    EXPECT_EQ(panel.createCount, 1);
    EXPECT_EQ(panel.parameterControls().count(), 2);

    panel.close();
    EXPECT_FALSE(panel.isOpen());
    EXPECT_EQ(panel.destroyCount, 1);
    EXPECT_EQ(panel.panes().count(), 0);
    EXPECT_EQ(panel.parameterControls().count(), 0);
    EXPECT_EQ(panel.getMainView(), nullptr);
    // The destroy hook ran in the first close; a second run would tear down panes that are already
    // gone.
    panel.close();
    EXPECT_EQ(panel.destroyCount, 1);

    // A closed panel opens again from scratch.
    controls.clear();
    // The builder appends to the fixture's list, so without the clear above, index 0 would still
    // be a control freed by the close.
    openWithControls({4});
    EXPECT_TRUE(panel.isOpen());
    EXPECT_EQ(panel.createCount, 2);
    EXPECT_EQ(panel.parameterControls().count(), 1);
}

TEST_F(ZGuiEditorTest, SetSizeResizesTheMainViewAndTellsTheHost) {
    openWithControls({0});
    panel.setSize(300, 200);
    ZRect rect;
    panel.getMainView()->getRect(rect);
    EXPECT_EQ(rect, (ZRect{0, 0, 300, 200}));
    EXPECT_EQ(log, (Log{"size 300x200"}));

    panel.setPosition(ZPoint{5, 7});
    panel.getMainView()->getRect(rect);
    // Moving keeps the size: 5 + 300 gives the right edge 305 and 7 + 200 the bottom edge 207.
    EXPECT_EQ(rect, (ZRect{5, 7, 305, 207}));
}

TEST_F(ZGuiEditorTest, NotifyAnswersItsCodesAndRefusesNullValues) {
    openWithControls({0});
    double rate = 96000.0;
    SINT32 block = 64;
    UINT8 flag = 1;
    SINT32 integer = 9;
    struct Row {
        SINT32 code;
        void* argument;
        bool expected;
    };
    // The argument is untyped, so the code alone decides how it is read: 5 takes a double, 6 and
    // 10 a SINT32, 9 a UINT8. Passing another type would be misread without any error. Codes 5, 6,
    // 9, 10 and 12 refuse null, while 1, 4, 7 and 8 are accepted without an argument.
    const Row rows[] = {
        {1, nullptr, true},   {4, nullptr, true},    {5, &rate, true},     {5, nullptr, false},
        {6, &block, true},    {6, nullptr, false},   {7, nullptr, true},   {8, nullptr, true},
        {9, &flag, true},     {9, nullptr, false},   {10, &integer, true}, {10, nullptr, false},
        {12, nullptr, false}, {11, &integer, false}, {0, nullptr, false},  {13, nullptr, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(panel.notify(row.code, row.argument), row.expected) << "code " << row.code;
    // The refused null rows ran after the valid ones, so these values also show that a refusal
    // leaves the earlier setting alone.
    EXPECT_EQ(panel.sampleRate, 96000.0);
    EXPECT_EQ(panel.blockSize, 64);
    EXPECT_EQ(panel.property9, 1);
    EXPECT_EQ(panel.property10, 9);
    EXPECT_EQ(panel.event7Count, 1);
}

TEST_F(ZGuiEditorTest, NotifyNewStorageAndMetersReachTheControls) {
    openWithControls({2});
    ZParameterStorageBase other;
    // Three parameters make tag 2 the last valid index of the new storage.
    other.resize(1, 3);
    other.setValue(2, 0.75f);
    EXPECT_TRUE(panel.notify(2, &other));
    EXPECT_EQ(panel.getStorage(), &other);
    EXPECT_EQ(controls[0]->getStorage(), &other);
    // The value arrives within the notification itself; no idle pass has run.
    EXPECT_FLOAT_EQ(controls[0]->getValue(), 0.75f);

    ZVuBuffer otherMeters(1, 0.5f);
    EXPECT_TRUE(panel.notify(3, &otherMeters));
    EXPECT_EQ(panel.getMeterSource(), &otherMeters);
}

TEST_F(ZGuiEditorTest, RangeNotificationRefreshesRangeBeforePushingTheValue) {
    openWithControls({4});
    // Writing to the storage does not reach the control by itself. Range, step, default and value
    // are all changed first, then one notification carries them over.
    storage.setStepWidth(4, 0.25f);
    storage.setMinimum(4, -12.0f);
    storage.setMaximum(4, 12.0f);
    storage.setDefault(4, 0.5f);
    storage.setValue(4, 0.9f);
    SINT32 index = 4;
    // Code 12 takes the parameter index by pointer. It refreshes step width, display range and
    // default as well as the value, where an idle pass is only seen to push values.
    EXPECT_TRUE(panel.notify(12, &index));
    EXPECT_FLOAT_EQ(controls[0]->getStepWidth(), 0.25f);
    EXPECT_FLOAT_EQ(controls[0]->getDisplayMinimum(), -12.0f);
    EXPECT_FLOAT_EQ(controls[0]->getDisplayMaximum(), 12.0f);
    EXPECT_FLOAT_EQ(controls[0]->getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(controls[0]->getValue(), 0.9f);
    EXPECT_TRUE(contains(log, "control 4 = 0.9"));
}

TEST_F(ZGuiEditorTest, QueryAnswersTheEditorForItsCodeOnly) {
    ZGuiEditor* answer = nullptr;
    // The panel has not been opened, so the query works on a closed editor too.
    EXPECT_TRUE(panel.query(5000, &answer));
    EXPECT_EQ(answer, &panel);
    EXPECT_FALSE(panel.query(5000, nullptr));
    // Reset to null so that a refused query can be seen to leave the caller's pointer unwritten.
    answer = nullptr;
    EXPECT_FALSE(panel.query(4999, &answer));
    EXPECT_EQ(answer, nullptr);
}

TEST_F(ZGuiEditorTest, RequestsPassThroughToTheWrapper) {
    EXPECT_TRUE(panel.effectRequest(17, nullptr));
    panel.hostRequest(3, nullptr);
    // Both requests arrive unchanged and in call order, and they need no open panel.
    EXPECT_EQ(log, (Log{"effectRequest 17", "hostRequest 3"}));
}

TEST_F(ZGuiEditorTest, ChangeParameterClampsSendsAndWritesBack) {
    openWithControls({1, 1, 2});
    panel.changeParameter(1, 1.7f);
    // 1.7 is clamped to 1 before it goes anywhere. The host hears of it first, then both controls
    // with tag 1 are written back; the control with tag 2 gets nothing.
    EXPECT_EQ(log, (Log{"change 1 1", "control 1 = 1", "control 1 = 1"}));
    EXPECT_FLOAT_EQ(controls[0]->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(controls[1]->getValue(), 1.0f);

    log.clear();
    panel.changeParameter(2, -0.5f);
    // The lower end works the same way: -0.5 is sent and shown as 0.
    EXPECT_EQ(log, (Log{"change 2 0", "control 2 = 0"}));
}

TEST_F(ZGuiEditorTest, ChangeOutsideTheStorageOnlyUpdatesControlsOfTheTag) {
    openWithControls({20});
    // Tag 20 has no parameter behind it, so there is no range to clamp to and nothing to send.
    panel.changeParameter(20, 1.5f);
    // Nothing reaches the host and the value is not clamped.
    EXPECT_EQ(log, (Log{"control 20 = 1.5"}));
    log.clear();
    // Values seen were not touched: the next pass finds nothing to push.
    idleAt(ZPoint{500, 500}, 1000);
    EXPECT_EQ(log, Log{});
}

TEST_F(ZGuiEditorTest, ControlBroadcastBecomesAParameterChange) {
    openWithControls({5});
    storage.setStepWidth(5, 0.1f);
    // Makes the control read the new step width, which its wheel handling needs. The log is
    // cleared afterwards because this call is preparation, not part of the result.
    controls[0]->updateFromStorage(5);
    log.clear();
    // A wheel step over the control proposes a value; the panel sends it and writes it back.
    idleAt(ZPoint{5, 5}, 1000);
    ASSERT_EQ(panel.getHoverPane(), controls[0]);
    // The wheel goes to the pane under the pointer as found by the last idle pass, which is why
    // the idle call has to come first.
    EXPECT_TRUE(panel.mouseWheel(input.event, ZPoint{5, 5}, 1, 1000));
    ASSERT_EQ(log.size(), 2u);
    // The size of a wheel step belongs to the control, so only the start of each entry is
    // compared. The space after the 5 keeps a tag such as 50 from matching.
    EXPECT_EQ(log[0].rfind("change 5 ", 0), 0u);
    EXPECT_EQ(log[1].rfind("control 5 = ", 0), 0u);
    EXPECT_GT(controls[0]->getValue(), 0.5f);
    // A wheel step that was taken also makes the control the target for keys, just as a press
    // does.
    EXPECT_EQ(panel.getKeyTarget(), controls[0]);
}

TEST_F(ZGuiEditorTest, SyncPushesOnlyTheChangedParameter) {
    openWithControls({0, 3, 7});
    storage.setValue(3, 0.99f);
    // The idle pass compares the storage with the values seen at the last pass. Only parameter 3
    // differs, so the controls for 0 and 7 are left alone.
    idleAt(ZPoint{500, 500}, 1000);
    EXPECT_EQ(log, (Log{"control 3 = 0.99"}));

    log.clear();
    idleAt(ZPoint{500, 500}, 1030);
    // The first pass recorded 0.99 as seen, so the second finds no difference.
    EXPECT_EQ(log, Log{});
}

TEST_F(ZGuiEditorTest, SetParameterUpdatesTagsBeyondTheStorageWithoutTouchingSeenValues) {
    openWithControls({20, 3});
    panel.setParameter(20, 0.4f);
    // No "change" entry: unlike changeParameter, setParameter updates the controls without telling
    // the host.
    EXPECT_EQ(log, (Log{"control 20 = 0.4"}));
    log.clear();
    // Index 3 is in range: values seen take it, so the storage's own value now
    // differs and the next pass pushes it back.
    panel.setParameter(3, 0.8f);
    log.clear();
    idleAt(ZPoint{500, 500}, 1000);
    // The storage still holds 0.3 while the value seen is 0.8. The pass takes this for a change
    // and returns the control to what the storage says.
    EXPECT_EQ(log, (Log{"control 3 = 0.3"}));
}

TEST_F(ZGuiEditorTest, PressOnBackgroundClearsKeyTargetAndClosesPopup) {
    ProbePane* popup = nullptr;
    panel.build = [&](TestPanel& p) {
        popup = new ProbePane(&p, ZRect{0, 0, 20, 20}, 1, log, "menu");
        // Makes the probe claim a pop-up when the panel asks on a press, which is what turns it
        // into the popup pane.
        popup->opensPopup = true;
        p.addPane(popup);
        p.addPane(new ProbePane(&p, ZRect{100, 0, 120, 20}, 2, log, "other"));
    };
    panel.open(ZPoint{0, 0});
    // The panes reach only to (120,20). The main view is enlarged so that (150,150) lies inside
    // the panel but on no pane, which makes it a press on the background.
    panel.getMainView()->setRect(ZRect{0, 0, 200, 200});

    EXPECT_TRUE(pressAt(ZPoint{5, 5}, 1000));
    EXPECT_EQ(panel.getPopupPane(), popup);
    EXPECT_EQ(panel.getKeyTarget(), popup);

    log.clear();
    // The press is refused because no pane took it, yet it still has its side effects: the popup
    // is cancelled and the key target dropped.
    EXPECT_FALSE(pressAt(ZPoint{150, 150}, 2000));
    EXPECT_EQ(panel.getPopupPane(), nullptr);
    EXPECT_EQ(panel.getKeyTarget(), nullptr);
    EXPECT_EQ(panel.getTrackingPane(), nullptr);
    EXPECT_TRUE(contains(log, "menu popupEnd cancel"));
}

TEST_F(ZGuiEditorTest, SecondPressWithinDoubleClickTimeArrivesAsDoubleClick) {
    openWithControls({0});
    ASSERT_TRUE(pressAt(ZPoint{5, 5}, 1000));
    EXPECT_EQ(controls[0]->lastButtons, kButtonLeft);
    panel.mouseUp(input.event, ZPoint{5, 5}, 0, 0, 1050);
    ASSERT_TRUE(pressAt(ZPoint{5, 5}, 1150));
    // The second press comes 150 after the first. The double-click bit is added to the left button
    // rather than replacing it, so code that tests for the left button still sees it.
    EXPECT_EQ(controls[0]->lastButtons, kButtonLeft | kButtonDoubleClick);
}

TEST_F(ZGuiEditorTest, TrackingFollowsPressMovementAndRelease) {
    ProbePane* pane = nullptr;
    panel.build = [&](TestPanel& p) {
        pane = new ProbePane(&p, ZRect{10, 10, 30, 30}, 1, log, "pane");
        p.addPane(pane);
    };
    panel.open(ZPoint{0, 0});
    log.clear();

    EXPECT_TRUE(pressAt(ZPoint{15, 15}, 1000));
    EXPECT_EQ(panel.getTrackingPane(), pane);
    // (50,50) is outside the pane, which ends at 30. While a press is tracked, movement goes to
    // the pressed pane wherever the pointer is.
    EXPECT_TRUE(panel.mouseMoved(input.event, ZPoint{50, 50}, kButtonLeft, 0, 1010));
    // The answer is false although the pane did receive the release, as the log below shows.
    // Callers cannot use it to tell whether a pane was tracked.
    EXPECT_FALSE(panel.mouseUp(input.event, ZPoint{50, 50}, 0, 0, 1020));
    EXPECT_EQ(panel.getTrackingPane(), nullptr);
    // The panel asks about a pop-up before it delivers the press itself.
    EXPECT_EQ(log, (Log{"pane popupPress", "pane down (15,15) b1", "pane moved (50,50)", "pane up (50,50)"}));
    // The key target outlives the release.
    EXPECT_EQ(panel.getKeyTarget(), pane);
}

TEST_F(ZGuiEditorTest, RefusedMovementEndsTracking) {
    ProbePane* pane = nullptr;
    panel.build = [&](TestPanel& p) {
        pane = new ProbePane(&p, ZRect{0, 0, 20, 20}, 1, log, "pane");
        // A pane gives up its drag by refusing a movement; the panel then forgets it without
        // waiting for the release.
        pane->acceptMove = false;
        p.addPane(pane);
    };
    panel.open(ZPoint{0, 0});
    ASSERT_TRUE(pressAt(ZPoint{5, 5}, 1000));
    EXPECT_FALSE(panel.mouseMoved(input.event, ZPoint{6, 6}, kButtonLeft, 0, 1010));
    EXPECT_EQ(panel.getTrackingPane(), nullptr);
}

TEST_F(ZGuiEditorTest, LeftOverTrackingPaneGetsReleaseOnNextPress) {
    ProbePane* pane = nullptr;
    panel.build = [&](TestPanel& p) {
        pane = new ProbePane(&p, ZRect{0, 0, 20, 20}, 1, log, "pane");
        p.addPane(pane);
    };
    panel.open(ZPoint{0, 0});
    ASSERT_TRUE(pressAt(ZPoint{5, 5}, 1000));
    log.clear();
    // No release came in between, as when the host loses it. The panel first hands the old pane a
    // release at the new position, so that it does not stay in its pressed state.
    pressAt(ZPoint{300, 300}, 5000);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "pane up (300,300)");
}

TEST_F(ZGuiEditorTest, ReentrantPressIsRefused) {
    ProbePane* pane = nullptr;
    // Starts as true, so a false afterwards shows that the nested call took place and was refused.
    bool inner = true;
    panel.build = [&](TestPanel& p) {
        pane = new ProbePane(&p, ZRect{0, 0, 20, 20}, 1, log, "pane");
        pane->onDown = [&] {
            // Runs while the outer mouseDown is still on the stack. Without the guard this press
            // would reach the same pane, call this hook again and recurse without end.
            inner = panel.mouseDown(input.event, ZPoint{5, 5}, kButtonLeft, 0, 3000);
            EXPECT_FALSE(panel.mouseMoved(input.event, ZPoint{5, 5}, kButtonLeft, 0, 3000));
            EXPECT_FALSE(panel.mouseUp(input.event, ZPoint{5, 5}, 0, 0, 3000));
        };
        p.addPane(pane);
    };
    panel.open(ZPoint{0, 0});
    log.clear();
    EXPECT_TRUE(pressAt(ZPoint{5, 5}, 1000));
    EXPECT_FALSE(inner);
    EXPECT_EQ(countOf(log, "pane down (5,5) b1"), 1);
    // The refused inner release must not end the outer press, so the pane is still tracked.
    EXPECT_EQ(panel.getTrackingPane(), pane);
    // The guard is released afterwards.
    EXPECT_TRUE(panel.mouseMoved(input.event, ZPoint{6, 6}, kButtonLeft, 0, 1010));
}

TEST_F(ZGuiEditorTest, WheelAtTheEndIsRefusedByControlAndPanel) {
    openWithControls({2});
    storage.setValue(2, 1.0f);
    // One pass does two jobs here: it pushes the 1.0 to the control and makes the control the
    // hover pane, without which the wheel step would not reach it.
    idleAt(ZPoint{5, 5}, 1000);
    ASSERT_EQ(panel.getHoverPane(), controls[0]);
    log.clear();
    // At 1.0 a step up changes nothing, so the control refuses it. The panel then counts the step
    // as unhandled, sends nothing to the host and leaves the key target unset.
    EXPECT_FALSE(panel.mouseWheel(input.event, ZPoint{5, 5}, 1, 1010));
    EXPECT_EQ(panel.unhandledWheelCount, 1);
    EXPECT_EQ(log, Log{});
    EXPECT_EQ(panel.getKeyTarget(), nullptr);
}

TEST_F(ZGuiEditorTest, KeysReachTheLastClickedControlOnly) {
    ProbePane* pane = nullptr;
    panel.build = [&](TestPanel& p) {
        pane = new ProbePane(&p, ZRect{0, 0, 20, 20}, 1, log, "pane");
        p.addPane(pane);
    };
    panel.open(ZPoint{0, 0});
    log.clear();
    // Before any press keys reach nothing.
    EXPECT_FALSE(panel.keyDown(input.event, 0, 0, kKeyUp, 900));
    EXPECT_EQ(panel.unhandledKeyCount, 1);
    EXPECT_EQ(log, Log{});

    ASSERT_TRUE(pressAt(ZPoint{5, 5}, 1000));
    panel.mouseUp(input.event, ZPoint{5, 5}, 0, 0, 1010);
    // Moves the pointer off the pane, so the key below can arrive only through the key target and
    // not through hovering.
    idleAt(ZPoint{400, 400}, 1020);
    log.clear();
    EXPECT_TRUE(panel.keyDown(input.event, 0, 0, kKeyUp, 1030));
    // The number logged is the kKeyUp argument, not the character in front of it.
    EXPECT_EQ(log, (Log{"pane key 16"}));

    pane->acceptKey = false;
    EXPECT_FALSE(panel.keyDown(input.event, 0, 0, kKeyUp, 1040));
    // The first of the two was the key sent before any press.
    EXPECT_EQ(panel.unhandledKeyCount, 2);
}

TEST_F(ZGuiEditorTest, PopupPaneTakesKeysAndWheelFirst) {
    ProbePane* popup = nullptr;
    panel.build = [&](TestPanel& p) {
        popup = new ProbePane(&p, ZRect{0, 0, 20, 20}, 1, log, "popup");
        p.addPane(popup);
    };
    panel.open(ZPoint{0, 0});
    // Set directly, without a press, so there is no key target and no hover pane that could
    // receive the input instead.
    panel.setPopupPane(popup);
    log.clear();
    EXPECT_TRUE(panel.keyDown(input.event, 'a', 0, 0, 1000));
    // The point is far outside the popup. An open popup gets the wheel wherever the pointer is.
    EXPECT_TRUE(panel.mouseWheel(input.event, ZPoint{300, 300}, -1, 1000));
    EXPECT_EQ(log, (Log{"popup key 0", "popup wheel -1"}));
}

TEST_F(ZGuiEditorTest, DisplayControlsAreNeverHit) {
    ZControl* display = nullptr;
    panel.build = [&](TestPanel& p) {
        display = new ProbeControl(&p, ZRect{0, 0, 20, 20}, 0, log);
        // Added with addControl rather than addParameterControl. That choice alone keeps the
        // control out of hit testing, since its rectangle does contain (5,5).
        p.addControl(display);
    };
    panel.open(ZPoint{0, 0});
    EXPECT_EQ(panel.findPane(input.event, ZPoint{5, 5}, 0, 0, 1000), nullptr);
    EXPECT_FALSE(pressAt(ZPoint{5, 5}, 1000));
    EXPECT_EQ(panel.displayControls().count(), 1);
    EXPECT_EQ(panel.parameterControls().count(), 0);
}

TEST_F(ZGuiEditorTest, MetersReachDisplayControlsByChannelTag) {
    ProbeControl* left = nullptr;
    ProbeControl* right = nullptr;
    panel.build = [&](TestPanel& p) {
        left = new ProbeControl(&p, ZRect{0, 0, 10, 40}, 0, log);
        right = new ProbeControl(&p, ZRect{10, 0, 20, 40}, 1, log);
        p.addControl(left);
        p.addControl(right);
    };
    panel.open(ZPoint{0, 0});
    // Parameters 0 and 1 hold 0.0 and 0.1, so the values expected below can come only from the
    // meter channels with the same numbers as the tags.
    meters.reset(0, 0.25f);
    meters.reset(1, 0.75f);
    idleAt(ZPoint{500, 500}, 1000);
    EXPECT_FLOAT_EQ(left->getValue(), 0.25f);
    EXPECT_FLOAT_EQ(right->getValue(), 0.75f);
}

TEST_F(ZGuiEditorTest, IdleMovesHoverWithEnterAndExit) {
    panel.build = [&](TestPanel& p) {
        p.addPane(new ProbePane(&p, ZRect{0, 0, 20, 20}, 1, log, "a"));
        p.addPane(new ProbePane(&p, ZRect{20, 0, 40, 20}, 2, log, "b"));
    };
    panel.open(ZPoint{0, 0});
    log.clear();
    idleAt(ZPoint{5, 5}, 1000);
    idleAt(ZPoint{6, 6}, 1030);
    idleAt(ZPoint{25, 5}, 1060);
    idleAt(ZPoint{300, 300}, 1090);
    // The second pass stays within "a" and logs nothing. On the way to the neighbour the old pane
    // hears its exit before the new one hears its enter.
    EXPECT_EQ(log, (Log{"a enter", "a exit", "b enter", "b exit"}));
    EXPECT_EQ(panel.getHoverPane(), nullptr);
}

TEST_F(ZGuiEditorTest, ParameterChangeClosesThePopupAtTheNextIdlePass) {
    ProbePane* popup = nullptr;
    panel.build = [&](TestPanel& p) {
        popup = new ProbePane(&p, ZRect{0, 0, 20, 20}, 1, log, "popup");
        p.addPane(popup);
        p.addParameterControl(new ProbeControl(&p, ZRect{20, 0, 40, 20}, 6, log));
    };
    panel.open(ZPoint{0, 0});
    idleAt(ZPoint{300, 300}, 1000); // takes the release pending since open
    panel.setPopupPane(popup);
    // An idle pass with no parameter change leaves the popup open, so the closing below is due to
    // the change alone.
    idleAt(ZPoint{300, 300}, 1030);
    EXPECT_EQ(panel.getPopupPane(), popup);

    storage.setValue(6, 0.123f);
    log.clear();
    idleAt(ZPoint{300, 300}, 1060);
    EXPECT_EQ(panel.getPopupPane(), nullptr);
    EXPECT_TRUE(contains(log, "popup popupEnd cancel"));
}

TEST_F(ZGuiEditorTest, ClosePopupWithHookEndsThePopup) {
    ProbePane* popup = nullptr;
    panel.build = [&](TestPanel& p) {
        popup = new ProbePane(&p, ZRect{0, 0, 20, 20}, 1, log, "popup");
        p.addPane(popup);
    };
    panel.open(ZPoint{0, 0});
    panel.setPopupPane(popup);
    log.clear();
    panel.closePopupWithHook1(0, nullptr);
    EXPECT_EQ(log, (Log{"popup popupEnd cancel"}));
    EXPECT_EQ(panel.getPopupPane(), nullptr);
    // With no popup left the hook does nothing, so the log still holds the single entry from
    // before.
    panel.closePopupWithHook2(0, nullptr);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(ZGuiEditorTest, DrawPaintsOnlyWhatIsDirty) {
    panel.build = [&](TestPanel& p) {
        p.addPane(new ProbePane(&p, ZRect{0, 0, 20, 20}, 1, log, "a"));
        p.addPane(new ProbePane(&p, ZRect{20, 0, 40, 20}, 2, log, "b"));
    };
    panel.open(ZPoint{0, 0});
    Log surface;
    toolkit_test::RecordingCanvasImp imp(surface, "screen");
    ZOnscreenCanvas canvas(&imp);

    log.clear();
    panel.draw(canvas, 1000, ZRect{});
    // Panes are painted in the order they were added, which puts later ones on top.
    EXPECT_EQ(log, (Log{"a draw", "b draw"}));
    EXPECT_FALSE(panel.isDirty());

    // Nothing dirty: nothing drawn, not even a saved state.
    log.clear();
    surface.clear();
    panel.draw(canvas, 1030, ZRect{});
    EXPECT_EQ(log, Log{});
    EXPECT_EQ(surface, Log{});

    // One dirty pane redraws alone.
    panel.setDirtyForTag(1, true); // no parameter controls: nothing happens
    EXPECT_FALSE(panel.isDirty());
    // Child 1 is "b", the second pane added. Marking a child is enough for the panel to report
    // itself dirty.
    panel.getMainView()->childAt(1)->setDirty(true);
    EXPECT_TRUE(panel.isDirty());
    panel.draw(canvas, 1060, ZRect{});
    EXPECT_EQ(log, (Log{"b draw"}));

    log.clear();
    // Setting the flag on the panel itself redraws both panes, although neither was marked.
    panel.setDirty(true);
    panel.draw(canvas, 1090, ZRect{});
    EXPECT_EQ(log, (Log{"a draw", "b draw"}));
}

TEST_F(ZGuiEditorTest, PopupPaneIsDrawnAloneInItsPlace) {
    ProbePane* popup = nullptr;
    panel.build = [&](TestPanel& p) {
        auto* group = new ZView(&p, ZRect{30, 40, 100, 100});
        p.addPane(group);
        p.addPane(new ProbePane(&p, ZRect{0, 0, 20, 20}, 1, log, "a"));
        popup = new ProbePane(&p, ZRect{5, 5, 25, 25}, 2, log, "popup");
        // The popup's rectangle is relative to the group, so the panel has to add the group's
        // corner when it draws the popup on its own.
        p.addPaneToView(group, popup);
    };
    panel.open(ZPoint{0, 0});
    panel.setPopupPane(popup);
    Log surface;
    toolkit_test::RecordingCanvasImp imp(surface, "screen");
    ZOnscreenCanvas canvas(&imp);
    log.clear();
    panel.draw(canvas, 1000, ZRect{});
    // The panel was just opened and everything is dirty, yet with a popup pane set only that pane
    // is painted.
    EXPECT_EQ(log, (Log{"popup draw"}));
    // Clipped to its rectangle in panel coordinates, inside its view at (30, 40).
    EXPECT_TRUE(contains(surface, "screen: clip (35,45,55,65)"));
    ZPoint origin;
    canvas.getOrigin(origin);
    // The shift into the group's coordinates must be undone, or whatever is drawn next on this
    // canvas would be displaced.
    EXPECT_EQ(origin, (ZPoint{0, 0}));
}

TEST_F(ZGuiEditorTest, BitmapsAreMadeOncePerIdAndCached) {
    openWithControls({0});
    ZBitmap* first = panel.getBitmap(150);
    ZBitmap* again = panel.getBitmap(150);
    ZBitmap* other = panel.getBitmap(160);
    // The panel keeps the bitmaps and returns the same object for an id, so callers must not
    // delete what they get.
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    EXPECT_EQ(first->getId(), 150);
    EXPECT_EQ(countOf(log, "createBitmap 150"), 1);
    EXPECT_EQ(countOf(log, "createBitmap 160"), 1);
}

TEST_F(ZGuiEditorTest, DragModesReachOnlyTheirKindOfControl) {
    ZDial_tollan* dial = nullptr;
    ZSlider_tollan* slider = nullptr;
    panel.build = [&](TestPanel& p) {
        dial = new ZDial_tollan(&p, ZRect{0, 0, 20, 20}, 0);
        slider = new ZSlider_tollan(&p, ZRect{20, 0, 40, 80}, 1);
        p.addParameterControl(dial);
        p.addParameterControl(slider);
    };
    panel.open(ZPoint{0, 0});
    // The initial modes are read rather than assumed, so the test holds whatever the defaults are.
    const SINT32 dialMode = dial->getDragMode();
    const SINT32 sliderMode = slider->getDragMode();
    panel.setDialDragMode(dialMode + 1);
    EXPECT_EQ(dial->getDragMode(), dialMode + 1);
    EXPECT_EQ(slider->getDragMode(), sliderMode);
    // Picks a mode that differs from the current one, so the slider cannot pass by staying as it
    // was.
    panel.setSliderDragMode(sliderMode == 1 ? 2 : 1);
    EXPECT_EQ(slider->getDragMode(), sliderMode == 1 ? 2 : 1);
    EXPECT_EQ(dial->getDragMode(), dialMode + 1);
}

TEST_F(ZGuiEditorTest, RemovingAParameterControlStopsItsUpdates) {
    openWithControls({1, 2});
    ProbeControl* kept = controls[0];
    // The false means the control is taken off the panel's lists without being destroyed, and
    // ownership falls to the caller.
    panel.removeParameterControl(kept, false);
    EXPECT_EQ(panel.parameterControls().count(), 1);
    EXPECT_TRUE(panel.panes().contains(kept) == false);
    // Not destroyed: it is still in its view and still ours to delete.
    EXPECT_TRUE(panel.getMainView()->hasChild(kept));
    panel.setParameter(1, 0.5f);
    EXPECT_EQ(log, Log{});
    // It has to leave the view before the delete; otherwise the view would keep a pointer to freed
    // memory.
    panel.getMainView()->removeChild(kept);
    delete kept;
}

TEST_F(ZGuiEditorTest, DestroyingTheTrackedPaneClearsEveryRoute) {
    openWithControls({1});
    ASSERT_TRUE(pressAt(ZPoint{5, 5}, 1000));
    // After the press the control is tracked and is the key target. Making it the popup too puts
    // it on all three routes, which the removal must clear together.
    panel.setPopupPane(controls[0]);
    panel.removePane(controls[0], true);
    EXPECT_EQ(panel.getTrackingPane(), nullptr);
    EXPECT_EQ(panel.getKeyTarget(), nullptr);
    EXPECT_EQ(panel.getPopupPane(), nullptr);
    EXPECT_EQ(panel.parameterControls().count(), 0);
    // Routing afterwards touches nothing that is gone.
    EXPECT_FALSE(panel.mouseUp(input.event, ZPoint{5, 5}, 0, 0, 1010));
    EXPECT_FALSE(panel.keyDown(input.event, 0, 0, kKeyUp, 1020));
    panel.setParameter(1, 0.5f);
    // The pointer is where the control used to be, so hovering must not find it either.
    idleAt(ZPoint{5, 5}, 1030);
}

TEST_F(ZGuiEditorTest, DestroyedControlsLeaveTheEditorsBroadcasterList) {
    openWithControls({1, 2});
    // Converted to the base type while the control still exists. After the close the pointer is
    // just an address to look up and must not be dereferenced.
    ZBroadcaster* first = controls[0];
    EXPECT_TRUE(panel.hasBroadcaster(first));
    panel.close();
    // The controls are gone and unregistered themselves.
    EXPECT_EQ(panel.panes().count(), 0);
    EXPECT_FALSE(panel.hasBroadcaster(first));
}

TEST_F(ZGuiEditorTest, TagOperationsReachParameterControlsOfTheTag) {
    openWithControls({1, 2, 1});
    panel.hideForTag(1);
    EXPECT_FALSE(controls[0]->isVisible());
    EXPECT_TRUE(controls[1]->isVisible());
    EXPECT_FALSE(controls[2]->isVisible());
    // No control carries the tag -1; it addresses controls whatever their tag, so both hidden ones
    // come back.
    panel.showForTag(-1);
    EXPECT_TRUE(controls[0]->isVisible() && controls[2]->isVisible());

    panel.setEnabledForTag(2, false);
    EXPECT_FALSE(controls[1]->isEnabled());
    EXPECT_TRUE(controls[0]->isEnabled());
    panel.setActiveForTag(1, false);
    // An inactive control is passed over by hit testing, although it is visible again.
    EXPECT_EQ(panel.findPane(input.event, ZPoint{5, 5}, 0, 0, 1000), nullptr);
    EXPECT_EQ(panel.findPane(input.event, ZPoint{25, 5}, 0, 0, 1000), controls[1]);

    panel.setValueForTag(2, 0.625f);
    EXPECT_FLOAT_EQ(controls[1]->getValue(), 0.625f);
    EXPECT_FLOAT_EQ(controls[0]->getValue(), 0.1f);

    // Opening leaves things marked dirty, so the flags of the panel and of each control are
    // cleared before one tag is marked.
    panel.setDirty(false);
    for (ProbeControl* control : controls)
        control->setDirty(false);
    panel.setDirtyForTag(2, true);
    EXPECT_TRUE(controls[1]->isDirty());
    EXPECT_FALSE(controls[0]->isDirty());
}

TEST_F(ZGuiEditorTest, EditorWithoutItsOwnCloseFreesEverythingItHolds) {
    auto editor = std::make_unique<ZGuiEditor>(&wrapper);
    // Taken while closed: owned although there is no view to put it in.
    editor->addPane(new ProbePane(editor.get(), ZRect{0, 0, 5, 5}, 1, log, "early"));
    editor->open(ZPoint{0, 0});
    editor->addParameterControl(new ProbeControl(editor.get(), ZRect{0, 0, 20, 20}, 1, log));
    editor->addControl(new ProbeControl(editor.get(), ZRect{20, 0, 40, 20}, 0, log));
    editor->getBitmap(7);
    // Three panes were added by this test; the editor counts one more that the test did not add.
    EXPECT_EQ(editor->panes().count(), 4);
    editor.reset(); // the sanitizer reports anything lost or touched after release
}

TEST_F(ZGuiEditorTest, DrawAllRedrawsEverythingThenThePopupOnTop) {
    ProbePane* popup = nullptr;
    panel.build = [&](TestPanel& p) {
        p.addPane(new ProbePane(&p, ZRect{0, 0, 20, 20}, 1, log, "a"));
        popup = new ProbePane(&p, ZRect{20, 0, 40, 20}, 2, log, "popup");
        p.addPane(popup);
    };
    panel.open(ZPoint{0, 0});
    Log surface;
    toolkit_test::RecordingCanvasImp imp(surface, "screen");
    ZOnscreenCanvas canvas(&imp);
    panel.draw(canvas, 1000, ZRect{});
    EXPECT_FALSE(panel.isDirty());

    panel.setPopupPane(popup);
    log.clear();
    panel.drawAll(canvas, 1030);
    // The popup is painted twice: once in its turn among the panes, then again so that nothing
    // drawn later covers it. Nothing was dirty, so drawAll does not look at the flags.
    EXPECT_EQ(log, (Log{"a draw", "popup draw", "popup draw"}));
}

} // namespace
