/*
 * Checks how a control holds a normalised value, converts it to plain units and text, and turns
 * wheel and key input into proposals. Input does not change the value: the control broadcasts what
 * it would become, the catcher records it, and the test compares the two. Most tests start from a
 * control without storage and attach one when they need the range, step and value of a parameter,
 * chosen by the control's tag. The last tests destroy controls in different orders, to check that
 * listeners, views and legends keep no pointer to them.
 */
#include "addons/effects/toolkit/ZControl.h"
#include "addons/effects/toolkit/ZEvent.h"
#include "addons/effects/toolkit/ZParameterStorage.h"
#include "addons/effects/toolkit/ZView.h"

#include "ToolkitTestDoubles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using toolkit_test::FakeEventImp;

namespace {

// Names for the plain values 0 to 3 in order, closed by a null pointer.
const char* const kLetters[] = {"A", "B", "C", "D", nullptr};

// A continuous 0..100 rate stepped by tenths, and a four-way list.
const ZParameterDescriptor kControlParameters[] = {
    {kParameterContinuous, 0.0f, 100.0f, 0.1f, "Rate", nullptr, &kStandardValueCurves[kCurveLinear5_1],
     nullptr, 0},
    {kParameterList, 0.0f, 3.0f, 0.25f, "Shape", nullptr, &kStandardValueCurves[kCurveSteppedInteger],
     kLetters, 0},
};
// Plain values, one for each parameter: 50 on the 0..100 rate is 0.5 normalised, and 2 picks "C".
const float kControlProgram[] = {50.0f, 2.0f};
const ZProgramDescriptor kControlPrograms[] = {{"Init", kControlProgram}};

// Keeps every broadcast as a tag and value pair in order of arrival, so a test can check the
// number of broadcasts as well as their values.
class Catcher : public ZListener {
public:
    void valueChanged(SINT32 tag, float value) override { seen.emplace_back(tag, value); }
    std::vector<std::pair<SINT32, float>> seen;
};

// Tag 0 ties the control to the rate once a test attaches the storage; until then it works without
// one. Members die in reverse order, so the catcher goes first, while it is still added to the
// control.
struct ZControlTest : ::testing::Test {
    void SetUp() override {
        // The counts must match the arrays: one program, two parameters.
        storage.define(kControlParameters, kControlPrograms, 1, 2);
        control.addListener(&catcher);
    }

    ZParameterStorageBase storage;
    ZControl control{nullptr, ZRect{0, 0, 20, 20}, 0};
    Catcher catcher;
    FakeEventImp imp;
    ZEvent event{&imp};
};

// Ignores the value and writes seven bytes, the terminator included, which is more than the caller
// of the cutting test allows.
void formatSix(float, char* text) {
    std::strcpy(text, "123456");
}

// Differs from the storage's linear result by a factor of 100, so a test can tell which of the two
// was used.
float times100(float n, float minimum, float maximum) {
    return minimum + n * (maximum - minimum) * 100.0f;
}

} // namespace

TEST_F(ZControlTest, SetValueMarksDirtyOnlyOnChangeAndDoesNotClamp) {
    control.setValue(0.3f);
    // Clears the flag left by the first call, so the next check sees the effect of setting an
    // equal value.
    control.setDirty(false);
    control.setValue(0.3f);
    EXPECT_FALSE(control.isDirty());
    control.setValue(1.5f);
    EXPECT_TRUE(control.isDirty());
    EXPECT_FLOAT_EQ(control.getValue(), 1.5f);
    // The control has tag 0, so a value meant for tag 1 must pass it by.
    control.setValueForTag(1, 0.1f);
    EXPECT_FLOAT_EQ(control.getValue(), 1.5f);
    control.setValueForTag(0, 0.1f);
    EXPECT_FLOAT_EQ(control.getValue(), 0.1f);
}

TEST_F(ZControlTest, ConstructionSetsRectAndTag) {
    ZRect r;
    control.getRect(r);
    EXPECT_EQ(r, (ZRect{0, 0, 20, 20}));
    EXPECT_EQ(control.getTag(), 0);
    EXPECT_FLOAT_EQ(control.getDisplayMaximum(), 1.0f);
}

TEST_F(ZControlTest, StepWidthAndStepIndices) {
    EXPECT_FLOAT_EQ(control.getStepWidth(), 0.01f);
    control.setStepWidth(0.25f);
    // A step index sets the middle of its step: (2 + 0.5) * 0.25 = 0.625.
    control.setStepIndex(2);
    EXPECT_FLOAT_EQ(control.getValue(), 0.625f);
    // Steps of 0.25 include their lower edge: 0.2499 is still step 0 and 0.25 opens step 1. The
    // value 1.0 would divide to 4 and is held at the last step, 3.
    const std::pair<float, SINT32> cases[] = {{0.0f, 0}, {0.2499f, 0}, {0.25f, 1}, {0.99f, 3}, {1.0f, 3}};
    for (const auto& [value, step] : cases) {
        control.setValue(value);
        EXPECT_EQ(control.getStepIndex(), step) << value;
    }
}

TEST_F(ZControlTest, StorageGivesRangeStepDefaultAndValueOfTheTag) {
    // Unlike the program's 0.5, so the checks below can tell the default from the current value.
    storage.setDefault(0, 0.2f);
    control.setDirty(false);
    control.setStorage(&storage);
    EXPECT_EQ(control.getStorage(), &storage);
    EXPECT_FLOAT_EQ(control.getStepWidth(), 0.1f);
    EXPECT_FLOAT_EQ(control.getDisplayMinimum(), 0.0f);
    EXPECT_FLOAT_EQ(control.getDisplayMaximum(), 100.0f);
    EXPECT_FLOAT_EQ(control.getDefaultValue(), 0.2f);
    EXPECT_FLOAT_EQ(control.getValue(), 0.5f);
    EXPECT_TRUE(control.isDirty());

    storage.setValue(0, 0.9f);
    control.updateFromStorage(1);
    EXPECT_FLOAT_EQ(control.getValue(), 0.5f) << "another parameter's update";
    control.updateFromStorage(0);
    EXPECT_FLOAT_EQ(control.getValue(), 0.9f);
    storage.setValue(0, 0.7f);
    // An index of -1 makes the control read its value again although its tag is 0.
    control.updateFromStorage(-1);
    EXPECT_FLOAT_EQ(control.getValue(), 0.7f);

    ZControl stray(nullptr, ZRect{}, 2); // no such parameter
    stray.setDirty(false);
    stray.setStorage(&storage);
    // With no parameter behind tag 2, attaching the storage must change nothing: the flag stays
    // clear and the range keeps its maximum of 1.
    EXPECT_FALSE(stray.isDirty());
    EXPECT_FLOAT_EQ(stray.getDisplayMaximum(), 1.0f);
}

TEST_F(ZControlTest, WheelProposesAValueAndLeavesTheValueAlone) {
    control.setStorage(&storage);
    // One notch up is one step of the rate: 0.5 + 0.1 = 0.6. That goes to the listener, and the
    // control stays at 0.5 until somebody writes it back.
    EXPECT_TRUE(control.handleMouseWheel(event, ZPoint{1, 1}, 1, 0));
    ASSERT_EQ(catcher.seen.size(), 1u);
    EXPECT_EQ(catcher.seen[0].first, 0);
    EXPECT_NEAR(catcher.seen[0].second, 0.6f, 1e-6);
    EXPECT_FLOAT_EQ(control.getValue(), 0.5f);

    // A step up from the top clamps to the same 1.0, so there is nothing to broadcast and the
    // event is left unhandled.
    control.setValue(1.0f);
    EXPECT_FALSE(control.handleMouseWheel(event, ZPoint{1, 1}, 1, 0)) << "cannot move: offered to the next";
    EXPECT_EQ(catcher.seen.size(), 1u);
}

TEST_F(ZControlTest, KeysStepByTheirTableAndClampAtTheEnds) {
    control.setStorage(&storage);
    struct Case {
        SINT32 key;
        bool handled;
        float proposed;
    };
    const Case cases[] = {
        {kKeyEnd, true, 1.0f},      {kKeyHome, true, 0.0f},  {kKeyPageUp, true, 1.0f},
        {kKeyPageDown, true, 0.0f}, {kKeyLeft, true, 0.4f},  {kKeyDown, true, 0.4f},
        {kKeyUp, true, 0.6f},       {kKeyRight, true, 0.6f}, {kKeyReturn, false, 0.0f},
        {kKeyNone, false, 0.0f},
    };
    // Nobody writes the proposals back, so the value stays at 0.5 and each row starts from the
    // same place.
    for (const Case& c : cases) {
        catcher.seen.clear();
        EXPECT_EQ(control.handleKeyDown(event, 0, 0, c.key, 0), c.handled) << c.key;
        EXPECT_EQ(control.handleKeyRepeat(event, 0, 0, c.key, 0), c.handled) << c.key;
        EXPECT_FALSE(control.handleKeyUp(event, 0, 0, c.key, 0));
        // Key down and key repeat broadcast once each and key up adds nothing, which makes two for
        // a handled key.
        ASSERT_EQ(catcher.seen.size(), c.handled ? 2u : 0u) << c.key;
        if (c.handled) {
            EXPECT_NEAR(catcher.seen[0].second, c.proposed, 1e-6) << c.key;
        }
    }
}

TEST_F(ZControlTest, HomeAtTheBottomIsNotHandled) {
    control.setStorage(&storage);
    // Home proposes 0.0, which the control already has, so the key counts as unhandled.
    control.setValue(0.0f);
    EXPECT_FALSE(control.handleKeyDown(event, 0, 0, kKeyHome, 0));
    EXPECT_TRUE(catcher.seen.empty());
}

TEST_F(ZControlTest, WithoutStorageAStepIsOnePlainUnit) {
    control.setValue(0.2f);
    // Without storage plain and normalised values are the same, and a step adds a whole 1: 0.2 + 1
    // = 1.2. stepValue leaves that unclamped; the wheel handler below holds it to 1.0.
    EXPECT_FLOAT_EQ(control.stepValue(0.2f, 1), 1.2f);
    EXPECT_TRUE(control.handleMouseWheel(event, ZPoint{}, 1, 0));
    EXPECT_FLOAT_EQ(catcher.seen.at(0).second, 1.0f) << "clamped";
    EXPECT_FLOAT_EQ(control.toPlain(0.3f), 0.3f);
    EXPECT_FLOAT_EQ(control.toNormalised(7.0f), 7.0f);
}

TEST_F(ZControlTest, ConvertersWinOverTheStorage) {
    control.setStorage(&storage);
    EXPECT_NEAR(control.getPlainValue(), 50.0f, 1e-4);
    control.setPlainValue(25.0f);
    EXPECT_NEAR(control.getValue(), 0.25f, 1e-6);
    control.setToPlainConverter(times100);
    EXPECT_NEAR(control.toPlain(0.5f), 5000.0f, 1e-2) << "uses the display range 0..100";
    // Null functions take the converter away again, and the storage's linear 0..100 is back: 0.5
    // gives 50 instead of 5000.
    control.setConverters(ZValueCurve{nullptr, nullptr, nullptr});
    EXPECT_NEAR(control.toPlain(0.5f), 50.0f, 1e-4);
}

TEST_F(ZControlTest, FormatterTextIsCutToTheLength) {
    control.setFormatter(formatSix);
    char text[8];
    // Filled with a mark so that writing too far shows. A length of 4 means four characters and a
    // terminator in text[4], so a buffer needs length + 1 bytes; text[5] must keep its mark even
    // though the formatter produces six characters.
    std::memset(text, 'x', sizeof text);
    control.formatPlainValue(0.0f, text, 4);
    EXPECT_STREQ(text, "1234");
    EXPECT_EQ(text[4], '\0');
    EXPECT_EQ(text[5], 'x');
}

TEST_F(ZControlTest, WithoutFormatterTheStorageTextIsUsedOrNothing) {
    char text[16] = "untouched";
    // With neither formatter nor storage the buffer is left as it was, so a caller has to fill it
    // beforehand.
    control.formatValue(0.5f, text, 15);
    EXPECT_STREQ(text, "untouched");

    ZControl list(nullptr, ZRect{}, 1);
    list.setStorage(&storage);
    // Plain 2.0 is an index counted from 0, hence "C"; the normalised 0.9 further down lands in
    // the last entry, "D".
    list.formatPlainValue(2.0f, text, 15);
    EXPECT_STREQ(text, "C");
    list.formatValue(0.9f, text, 15);
    EXPECT_STREQ(text, "D");
}

TEST_F(ZControlTest, BoolValueSplitsAtOneHalf) {
    control.setBoolValue(true);
    EXPECT_FLOAT_EQ(control.getValue(), 1.0f);
    // Exactly one half already counts as true.
    control.setValue(0.5f);
    EXPECT_TRUE(control.getBoolValue());
    control.setValue(0.49999f);
    EXPECT_FALSE(control.getBoolValue());
    control.setBoolValue(false);
    EXPECT_FLOAT_EQ(control.getValue(), 0.0f);
}

TEST_F(ZControlTest, DoubleClickAndFineAdjustTestsHaveGates) {
    // Other bits in the mask do not matter, as long as the double-click bit is there.
    EXPECT_TRUE(control.isDoubleClick(kButtonLeft | kButtonDoubleClick));
    EXPECT_FALSE(control.isDoubleClick(kButtonLeft));
    EXPECT_TRUE(control.isFineAdjust(kModifierShift | kModifierAlt));
    EXPECT_FALSE(control.isFineAdjust(kModifierControl));
    control.setDoubleClickEnabled(false);
    control.setFineAdjustEnabled(false);
    // With the gates closed the same bits are refused.
    EXPECT_FALSE(control.isDoubleClick(kButtonDoubleClick));
    EXPECT_FALSE(control.isFineAdjust(kModifierShift));
}

TEST_F(ZControlTest, ResetBroadcastsTheDefaultUnlessHidden) {
    control.setDefaultValue(0.75f);
    // The default is broadcast and the handler still returns false, so the return value does not
    // tell whether a reset took place.
    EXPECT_FALSE(control.handleResetToDefault(event, ZPoint{}, kButtonLeft, 0, 0));
    ASSERT_EQ(catcher.seen.size(), 1u);
    EXPECT_FLOAT_EQ(catcher.seen[0].second, 0.75f);
    control.hide();
    control.handleResetToDefault(event, ZPoint{}, kButtonLeft, 0, 0);
    EXPECT_EQ(catcher.seen.size(), 1u);
}

TEST_F(ZControlTest, DestroyedControlLeavesItsListenersAndView) {
    ZView view(nullptr, ZRect{0, 0, 100, 100});
    auto other = std::make_unique<ZControl>(nullptr, ZRect{}, 1);
    // Keeps the address so the catcher can be asked about it once the control is gone.
    ZControl* gone = other.get();
    other->addListener(&catcher);
    // The unique_ptr still deletes the control, so its destruction must also take it out of the
    // view, which would otherwise be left with a dangling child.
    view.addChild(other.get());
    other.reset();
    EXPECT_FALSE(catcher.hasBroadcaster(gone));
    EXPECT_TRUE(catcher.hasBroadcaster(&control));
    EXPECT_EQ(view.getChildCount(), 0);
}

// A control that becomes dirty makes its legend dirty too (the legend is
// drawn after it, where the control may draw beyond its rectangle); either
// may be destroyed first.
TEST(ZControlLegend, DirtyControlMakesItsLegendDirtyAndEitherMayGoFirst) {
    auto control = std::make_unique<ZControl>(nullptr, ZRect{0, 0, 20, 20}, 1);
    auto legend = std::make_unique<ZControl>(nullptr, ZRect{0, 20, 20, 30}, 1);
    auto valuePart = std::make_unique<ZControl>(nullptr, ZRect{20, 0, 40, 10}, 1);
    control->setLegend(legend.get());
    // The legend has a legend of its own, so one setDirty(true) on the control has to travel down
    // two links.
    legend->setLegend(valuePart.get());
    EXPECT_EQ(legend->getLabelledControl(), control.get());
    legend->setDirty(false);
    valuePart->setDirty(false);
    control->setDirty(false);
    EXPECT_FALSE(legend->isDirty());
    control->setDirty(true);
    EXPECT_TRUE(legend->isDirty());
    EXPECT_TRUE(valuePart->isDirty());
    // A legend's own redraw leaves its control alone.
    control->setDirty(false);
    legend->setDirty(true);
    EXPECT_FALSE(control->isDirty());

    // Removes the middle of the chain: the control before it and the value part after it both have
    // to forget it.
    legend.reset();
    EXPECT_EQ(control->getLegend(), nullptr);
    EXPECT_EQ(valuePart->getLabelledControl(), nullptr);
    control->setDirty(true); // no legend left to reach
    control.reset();
    valuePart->setDirty(true);
    EXPECT_TRUE(valuePart->isDirty());
}
