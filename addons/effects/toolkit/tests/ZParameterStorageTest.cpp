// The parameter storage: records, programs, conversions, texts and steps.
#include "addons/effects/toolkit/ZParameterStorage.h"
#include "addons/effects/toolkit/ZStepConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The closing nullptr is what ends a name list, since no count is passed along with it. A list
// holding only nullptr therefore has zero names.
const char* const kThreeNames[] = {"Low", "Mid", "High", nullptr};
const char* const kSwitchNames[] = {"Off", "On", nullptr};
const char* const kNoNames[] = {nullptr};

// A continuous 0..127 integer, a list declared 0..127 that its three names
// override, a switch, and a log frequency with a null curve label.
const ZParameterDescriptor kParameters[] = {
    {kParameterContinuous, 0.0f, 127.0f, 0.0f, "Depth", "%", &kStandardValueCurves[kCurveSteppedInteger],
     nullptr, 7},
    {kParameterList, 0.0f, 127.0f, 0.5f, "Mode", nullptr, &kStandardValueCurves[kCurveSteppedInteger],
     kThreeNames, 0},
    {kParameterSwitch, 0.0f, 1.0f, 0.0f, "Bypass", nullptr, &kStandardValueCurves[kCurveSteppedInteger],
     kSwitchNames, 0},
    {kParameterContinuous, 20.0f, 20000.0f, 0.0f, nullptr, "Hz", &kStandardValueCurves[kCurveLog10_2],
     nullptr, -3},
};
// define receives plain pointers and counts, so this must match the rows of kParameters and the
// length of each program's value list.
constexpr SINT32 kParameterCount = 4;

// Plain values in parameter order, not normalised ones: a depth of 64, the list entry 2 ("High"),
// the switch on and 20 Hz.
const float kProgram0[] = {64.0f, 2.0f, 1.0f, 20.0f};
const float kProgram1[] = {0.0f, 0.0f, 0.0f, 20000.0f};
const ZProgramDescriptor kPrograms[] = {{"Basic", kProgram0}, {"Dark", kProgram1}};
constexpr SINT32 kProgramCount = 2;

class ZParameterStorageTest : public ::testing::Test {
protected:
    // Each test starts from a freshly defined storage with program 0 current, so edits to values
    // or names do not carry over.
    void SetUp() override { storage.define(kParameters, kPrograms, kProgramCount, kParameterCount); }

    // Passes the size less one because the copy functions write their terminator at index n, after
    // up to n characters.
    std::string name(SINT32 i) {
        char text[kValueTextSize] = {};
        storage.getName(i, text, kValueTextSize - 1);
        return text;
    }

    // The buffer starts with a marker text, so a result of "untouched" means that the storage
    // wrote nothing. The initial text must fit into kValueTextSize.
    std::string parameterText(SINT32 i, float x, const char* initial = "untouched") {
        char text[kValueTextSize] = {};
        std::strcpy(text, initial);
        storage.getParameterText(i, x, text, kValueTextSize - 1);
        return text;
    }

    ZParameterStorageBase storage;
};

// Without records every index is out of range, and the getters fall back to fixed answers: type
// -1, range 0 to 1, value 0. The conversions hand their input back, while steppedValue clamps it,
// so 1.5 gives 1.0.
TEST(ZParameterStorageEmptyTest, NewStorageAnswersDefaults) {
    ZParameterStorageBase storage;
    EXPECT_EQ(storage.parameterCount(), 0);
    EXPECT_EQ(storage.programCount(), 0);
    EXPECT_EQ(storage.getType(0), -1);
    EXPECT_EQ(storage.getMinimum(0), 0.0f);
    EXPECT_EQ(storage.getMaximum(0), 1.0f);
    EXPECT_EQ(storage.getStepWidth(0), 0.0f);
    EXPECT_EQ(storage.getValue(0), 0.0f);
    EXPECT_EQ(storage.getUserValue(0), 0);
    EXPECT_EQ(storage.toPlain(0, 0.3f), 0.3f);
    EXPECT_EQ(storage.toNormalised(0, 42.0f), 42.0f);
    EXPECT_EQ(storage.steppedValue(0, 1.5f, 1), 1.0f);
    // No program: setters do nothing and the live list is empty, not a crash.
    storage.setValue(0, 0.5f);
    EXPECT_TRUE(storage.values().empty());
    EXPECT_TRUE(storage.defaults().empty());
    // With no program there is no name to copy, so the caller's buffer must keep its content.
    char text[8] = "same";
    storage.getProgramName(text, 7);
    EXPECT_STREQ(text, "same");
}

TEST_F(ZParameterStorageTest, DefineFillsRecordsAndLeavesProgramZeroCurrent) {
    EXPECT_EQ(storage.parameterCount(), kParameterCount);
    EXPECT_EQ(storage.programCount(), kProgramCount);
    EXPECT_EQ(storage.currentProgram(), 0);
    EXPECT_EQ(name(0), "Depth");
    EXPECT_EQ(name(3), ""); // a null name leaves the new record's empty name
    EXPECT_EQ(storage.getUserValue(3), -3);
    EXPECT_EQ(storage.getType(2), kParameterSwitch);

    // Both lists of each program hold the descriptor's values, normalised.
    for (SINT32 p = 0; p < kProgramCount; ++p) {
        SCOPED_TRACE(p);
        const ZProgramRecord& program = storage.programs()[static_cast<std::size_t>(p)];
        // A freshly defined program has its live values equal to its defaults. They part only
        // through later setters.
        EXPECT_EQ(program.values, program.defaults);
        const float* plain = kPrograms[p].values;
        for (SINT32 i = 0; i < kParameterCount; ++i)
            EXPECT_EQ(program.values[static_cast<std::size_t>(i)], storage.toNormalised(i, plain[i]));
    }
    EXPECT_FLOAT_EQ(storage.getValue(0), 64.0f / 127.0f);
    // A list value is stored as the middle of its slot: entry 2 of three becomes (2 + 0.5) / 3,
    // which keeps it clear of the slot borders when it is converted back.
    EXPECT_FLOAT_EQ(storage.getValue(1), 2.5f / 3.0f);
    EXPECT_EQ(storage.getValue(2), 1.0f);
    // 20 is the minimum of the logarithmic range, so it maps to 0. The tolerance allows for
    // rounding in the logarithm.
    EXPECT_NEAR(storage.getValue(3), 0.0f, 1e-6f);
    EXPECT_EQ(storage.getPlainValue(0), 64.0f);
    EXPECT_EQ(storage.getPlainValue(1), 2.0f);

    // Getters without a program argument read the current program, so switching to "Dark" changes
    // the frequency from 20 to 20000.
    storage.setCurrentProgram(1);
    char text[kValueTextSize] = {};
    storage.getProgramName(text, kValueTextSize - 1);
    EXPECT_STREQ(text, "Dark");
    EXPECT_NEAR(storage.getPlainValue(3), 20000.0f, 0.05f);
}

// Program 1 is made current first because it no longer exists after the second define, so a kept
// index would point past the only program. The smaller counts use just the first rows of the same
// tables.
TEST_F(ZParameterStorageTest, RedefineStartsFromScratch) {
    storage.setCurrentProgram(1);
    storage.define(kParameters, kPrograms, 1, 2);
    EXPECT_EQ(storage.currentProgram(), 0);
    EXPECT_EQ(storage.programCount(), 1);
    EXPECT_EQ(storage.parameterCount(), 2);
    EXPECT_EQ(storage.values().size(), 2u);
}

// Three names give a maximum of 3 - 1 = 2 and a step of 1/3, replacing the declared 127 and 0.5.
TEST_F(ZParameterStorageTest, ListNamesOverrideTheDescriptorsRange) {
    EXPECT_EQ(storage.getMinimum(1), 0.0f);
    EXPECT_EQ(storage.getMaximum(1), 2.0f);
    EXPECT_FLOAT_EQ(storage.getStepWidth(1), 1.0f / 3.0f);
    EXPECT_EQ(storage.valueNameCount(1), 3);
    EXPECT_FLOAT_EQ(storage.toNormalised(1, 1.0f), 0.5f);
    // 0.99 divided by 1/3 is 2.97, and the integer part selects step 2.
    EXPECT_EQ(storage.toPlain(1, 0.99f), 2.0f);
    EXPECT_EQ(storage.toPlain(1, 1.0f), 2.0f); // the last step, not a fourth
    EXPECT_EQ(storage.toPlain(1, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(storage.toNormalised(1, 1.9f), 0.5f); // integer part of the plain value
}

// From normalised to plain the switch turns on at 0.5, but in the other direction any plain value
// other than zero counts as on.
TEST_F(ZParameterStorageTest, SwitchConversions) {
    EXPECT_EQ(storage.toPlain(2, 0.5f), 1.0f);
    EXPECT_EQ(storage.toPlain(2, 0.49f), 0.0f);
    EXPECT_EQ(storage.toNormalised(2, 0.0f), 0.0f);
    // Negative zero compares equal to zero, so it stays off. NaN compares unequal to everything,
    // so below it comes out as on.
    EXPECT_EQ(storage.toNormalised(2, -0.0f), 0.0f);
    EXPECT_EQ(storage.toNormalised(2, 0.2f), 1.0f);
    EXPECT_EQ(storage.toNormalised(2, std::numeric_limits<float>::quiet_NaN()), 1.0f);
    EXPECT_EQ(storage.steppedValue(2, 1.0f, -1), 0.0f);
    // Two steps up from off would pass the end, so the result stops at 1.
    EXPECT_EQ(storage.steppedValue(2, 0.0f, 2), 1.0f);
}

// With the conversion functions set to null, a continuous parameter passes values through without
// using its range of 0 to 127.
TEST_F(ZParameterStorageTest, ContinuousWithoutCurveIsIdentity) {
    storage.setToPlain(0, nullptr);
    storage.setToNormalised(0, nullptr);
    EXPECT_EQ(storage.toPlain(0, 0.3f), 0.3f);
    EXPECT_EQ(storage.toNormalised(0, 0.7f), 0.7f);
}

TEST_F(ZParameterStorageTest, SteppedValueMovesByStepsAndClamps) {
    // A zero step width reads as 0.01.
    EXPECT_EQ(storage.getStepWidth(0), 0.01f);
    EXPECT_FLOAT_EQ(storage.steppedValue(0, 0.5f, 1), 0.51f);
    // Three steps down from 0.5 is 0.5 - 3 × 0.01 = 0.47. The two lines after it would reach 1.005
    // and -0.005 and are clamped.
    EXPECT_FLOAT_EQ(storage.steppedValue(0, 0.5f, -3), 0.47f);
    EXPECT_EQ(storage.steppedValue(0, 0.995f, 1), 1.0f);
    EXPECT_EQ(storage.steppedValue(0, 0.005f, -1), 0.0f);
    // Lists move from slot middle to slot middle and stop at the ends.
    EXPECT_FLOAT_EQ(storage.steppedValue(1, 0.1f, 1), 0.5f);
    // From step 1, five more would be step 6, whose middle lies past 1, so the result is the end
    // 1.0 and not the middle of the last slot.
    EXPECT_FLOAT_EQ(storage.steppedValue(1, 0.5f, 5), 1.0f);
    // 0.9 lies in slot 2, so one step down lands in the middle of slot 1, which is 0.5, whatever
    // the offset within the slot was.
    EXPECT_FLOAT_EQ(storage.steppedValue(1, 0.9f, -1), 0.5f);
    EXPECT_FLOAT_EQ(storage.steppedValue(1, 0.5f, -4), 0.0f);
    // Bad index: the value, clamped.
    EXPECT_EQ(storage.steppedValue(9, -2.0f, 1), 0.0f);
}

// getParameterText takes a plain value and picks its text by type: the formatter for continuous
// parameters, the name at the integer part for lists and one of two names for switches.
TEST_F(ZParameterStorageTest, TextsOfEachKind) {
    EXPECT_EQ(parameterText(0, 64.0f), "64");
    EXPECT_EQ(parameterText(1, 1.0f), "Mid");
    EXPECT_EQ(parameterText(1, -0.5f), "Low");      // integer part 0
    EXPECT_EQ(parameterText(1, 3.7f), "untouched"); // past the names
    EXPECT_EQ(parameterText(2, 0.0f), "Off");
    // The plain value 0.3 reads as "On" because only zero is off here. The threshold of 0.5
    // applies to normalised values.
    EXPECT_EQ(parameterText(2, 0.3f), "On");
    EXPECT_EQ(parameterText(3, 1000.0f), "   1000.00");
    EXPECT_EQ(parameterText(7, 1.0f), "untouched"); // bad index

    // Without a formatter a continuous parameter has no text, and the buffer is left alone.
    storage.setFormatter(0, nullptr);
    EXPECT_EQ(parameterText(0, 64.0f), "untouched");

    char text[kValueTextSize] = {};
    storage.setCurrentProgram(0);
    storage.getValueText(1, text, kValueTextSize - 1);
    EXPECT_STREQ(text, "High");
    // Halfway on a logarithmic scale is the geometric mean: the square root of 20 × 20000 is about
    // 632.46, padded to ten characters.
    storage.textForNormalised(3, 0.5f, text, kValueTextSize - 1);
    EXPECT_STREQ(text, "    632.46");
}

TEST_F(ZParameterStorageTest, TextCopiesAreBoundedAndTerminatedAtN) {
    char text[8];
    std::memset(text, 'X', sizeof text);
    storage.getName(0, text, 3);
    // Compares four bytes so that the terminator at index 3 is checked too. The next line proves
    // that nothing was written beyond it.
    EXPECT_EQ(std::string(text, 4), std::string("Dep\0", 4));
    EXPECT_EQ(text[4], 'X');

    std::memset(text, 'X', sizeof text);
    storage.getValueName(1, 2, text, 6);
    EXPECT_STREQ(text, "High");
    // The terminator goes to index n even when the text is shorter: "High" ends at 4, yet byte 6
    // is zero as well. The buffer must therefore hold n + 1 bytes whatever the name's length.
    EXPECT_EQ(text[6], '\0');

    std::memset(text, 'X', sizeof text);
    storage.getLabel(0, text, 0);        // n <= 0: nothing
    storage.getValueName(1, 3, text, 6); // k out of range: nothing
    storage.getParameterText(0, 1.0f, text, -1);
    // A null buffer is ignored even with a positive n.
    storage.getName(0, nullptr, 5);
    EXPECT_EQ(text[0], 'X');
}

TEST_F(ZParameterStorageTest, NamesAreCutTo255Characters) {
    const std::string longName(300, 'n');
    storage.setName(0, longName.c_str());
    storage.setLabel(0, nullptr); // ignored
    // Larger than the 300-character name, so the cut to 255 can only come from the storage and not
    // from the size of this copy.
    char text[400];
    storage.getName(0, text, 399);
    EXPECT_EQ(std::string(text), std::string(255, 'n'));
    storage.getLabel(0, text, 399);
    EXPECT_STREQ(text, "%");

    const char* const names[] = {longName.c_str(), nullptr};
    storage.setValueNames(1, names);
    storage.getValueName(1, 0, text, 399);
    EXPECT_EQ(std::strlen(text), 255u);
    // A single name gives a maximum of 1 - 1 = 0 and a step as wide as the whole range.
    EXPECT_EQ(storage.getMaximum(1), 0.0f);
    EXPECT_EQ(storage.getStepWidth(1), 1.0f);
}

// With zero names the maximum becomes 0 - 1 = -1 and the step width 1/0, which is infinity in
// floating point. The conversions still have to give finite answers.
TEST_F(ZParameterStorageTest, EmptyNameListLeavesAnInfiniteStep) {
    storage.setValueNames(1, kNoNames);
    EXPECT_EQ(storage.valueNameCount(1), 0);
    EXPECT_EQ(storage.getMaximum(1), -1.0f);
    EXPECT_TRUE(std::isinf(storage.getStepWidth(1)));
    EXPECT_EQ(parameterText(1, 0.0f), "untouched");
    // 0.7 divided by an infinite width is 0, so the step is 0. The other way, half a step of
    // infinite width is clamped to 1.0.
    EXPECT_EQ(storage.toPlain(1, 0.7f), 0.0f);
    EXPECT_EQ(storage.toNormalised(1, 0.0f), 1.0f);
    storage.setValueNames(1, nullptr); // ignored
    EXPECT_EQ(storage.valueNameCount(1), 0);
}

TEST_F(ZParameterStorageTest, ValueAccessorsAndBadIndices) {
    // setValue stores what it is given, so a caller that needs the range 0 to 1 must clamp first.
    storage.setValue(0, 1.7f); // no clamping
    EXPECT_EQ(storage.getValue(0), 1.7f);
    storage.setDefault(0, -0.5f);
    EXPECT_EQ(storage.getDefault(0), -0.5f);
    EXPECT_FALSE(storage.getDefaultAsBool(0));
    // The bool setters write 1.0 or 0.0 directly as the normalised value, whatever the parameter's
    // type, so they also work on the frequency.
    storage.setValueFromBool(3, true);
    EXPECT_EQ(storage.getValue(3), 1.0f);
    EXPECT_TRUE(storage.getValueAsBool(3));
    storage.setDefaultFromBool(3, false);
    EXPECT_EQ(storage.getDefault(3), 0.0f);
    storage.setValueFromPlain(0, 127.0f);
    EXPECT_EQ(storage.getValue(0), 1.0f);
    storage.setDefaultFromPlain(0, 0.0f);
    EXPECT_EQ(storage.getPlainDefault(0), 0.0f);

    storage.setValueFromStep(1, 2);
    EXPECT_FLOAT_EQ(storage.getValue(1), 2.5f / 3.0f);
    EXPECT_EQ(storage.getValueStep(1), 2);
    // Step 7 would give 7.5 / 3 = 2.5, hence the clamp. Reading 1.0 back gives step 2 because the
    // top end belongs to the last slot.
    storage.setDefaultFromStep(1, 7); // clamped to 1.0, still the last step
    EXPECT_EQ(storage.getDefault(1), 1.0f);
    EXPECT_EQ(storage.getDefaultStep(1), 2);

    const std::vector<float> before = storage.values();
    // Tries the index just below and just above the valid range. Setters must ignore it and
    // getters must give the same fallbacks as an empty storage.
    for (SINT32 bad : {-1, kParameterCount}) {
        storage.setValue(bad, 0.25f);
        storage.setType(bad, 5);
        storage.setMinimum(bad, 5.0f);
        EXPECT_EQ(storage.getValue(bad), 0.0f);
        EXPECT_EQ(storage.getDefault(bad), 0.0f);
        EXPECT_EQ(storage.getType(bad), -1);
        EXPECT_EQ(storage.getMinimum(bad), 0.0f);
        EXPECT_EQ(storage.valueNameCount(bad), 0);
    }
    // Compares with the copy taken before the loop, to show that no bad index changed a
    // neighbouring value.
    EXPECT_TRUE(storage.valuesEqual(before));
    // A program index outside 0 to 1 is ignored and not clamped, so the current program stays 0.
    storage.setCurrentProgram(2);
    storage.setCurrentProgram(-1);
    EXPECT_EQ(storage.currentProgram(), 0);
}

TEST_F(ZParameterStorageTest, CopiesAndComparisons) {
    std::vector<float> values;
    storage.copyValues(values);
    EXPECT_TRUE(storage.valuesEqual(values));
    // An extra entry makes the lists unequal although the shared entries match, so the length
    // counts too.
    values.push_back(0.0f);
    EXPECT_FALSE(storage.valuesEqual(values));
    values.pop_back();
    values[0] += 0.01f;
    EXPECT_FALSE(storage.valuesEqual(values));

    std::vector<float> defaults;
    storage.copyDefaults(defaults);
    EXPECT_TRUE(storage.defaultsEqual(defaults));
    // The switch defaults to on in program 0, so writing 0.0 is a real change and the earlier copy
    // no longer matches.
    storage.setDefault(2, 0.0f);
    EXPECT_FALSE(storage.defaultsEqual(defaults));

    std::vector<ZParameterRecord> records;
    storage.copyRecords(records);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_STREQ(records[0].name.data(), "Depth");
    std::vector<ZProgramRecord> programs;
    storage.copyPrograms(programs);
    ASSERT_EQ(programs.size(), 2u);
    EXPECT_STREQ(programs[1].name.data(), "Dark");
}

TEST_F(ZParameterStorageTest, CurveAccessors) {
    // Starts with null pointers so that each of the three functions has to be filled in by
    // getCurve.
    ZValueCurve curve{nullptr, nullptr, nullptr};
    storage.getCurve(3, curve);
    EXPECT_EQ(curve.formatter, zFormatFixed10_2);
    EXPECT_EQ(curve.toPlain, zLogToPlain);
    EXPECT_EQ(curve.toNormalised, zLogToNormalised);

    // A bad index leaves the caller's curve as it was, so it should be initialised before the
    // call.
    ZValueCurve untouched{zFormatInteger, nullptr, nullptr};
    storage.getCurve(9, untouched);
    EXPECT_EQ(untouched.formatter, zFormatInteger);

    storage.setCurve(0, kStandardValueCurves[kCurveLinear5_1]);
    ZFormatterFunc formatter = nullptr;
    ZToPlainFunc toPlain = nullptr;
    ZToNormalisedFunc toNormalised = nullptr;
    storage.getFormatter(0, &formatter);
    storage.getToPlain(0, &toPlain);
    storage.getToNormalised(0, &toNormalised);
    // A null destination is accepted and nothing is written.
    storage.getFormatter(0, nullptr);
    EXPECT_EQ(formatter, zFormatFixed5_1);
    EXPECT_EQ(toPlain, zLinearToPlain);
    EXPECT_EQ(toNormalised, zLinearToNormalised);
    // 12.25 lies exactly halfway between two one-decimal values and comes out as 12.2, padded to
    // five characters.
    EXPECT_EQ(parameterText(0, 12.25f), " 12.2");
}

TEST_F(ZParameterStorageTest, ResizeKeepsValuesAndFillsNewEntries) {
    const float kept = storage.getValue(0);
    // Takes the program count first, then the parameter count. Growing from 2 and 4 to 3 and 6
    // keeps the old entries and gives new ones the type -1, the range up to 1 and the value 0.
    storage.resize(3, 6);
    EXPECT_EQ(storage.getValue(0), kept);
    EXPECT_EQ(storage.getValue(5), 0.0f);
    EXPECT_EQ(storage.getType(5), -1);
    EXPECT_EQ(storage.getMaximum(5), 1.0f);
    storage.setCurrentProgram(2);
    EXPECT_EQ(storage.values().size(), 6u);
    char text[kValueTextSize] = "x";
    storage.getProgramName(text, kValueTextSize - 1);
    // The new program exists but has an empty name, so "x" is overwritten. With no program at all
    // the buffer would stay as it was.
    EXPECT_STREQ(text, "");
    storage.clear();
    EXPECT_EQ(storage.parameterCount(), 0);
    EXPECT_EQ(storage.programCount(), 0);
    // Program 2 was current before the clear, so this shows that the index is reset together with
    // the lists.
    EXPECT_EQ(storage.currentProgram(), 0);
}

TEST(ZStepConversionTest, StepsMapToSlotMiddlesAndBack) {
    const float third = 1.0f / 3.0f;
    // A step maps to (k + 0.5) × width: 0.5/3 is 1/6 and 2.5/3 is 5/6. Steps outside the range
    // land on 1.0 or 0.0.
    EXPECT_FLOAT_EQ(normalizedFromStep(0, third), 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(normalizedFromStep(2, third), 5.0f / 6.0f);
    EXPECT_EQ(normalizedFromStep(3, third), 1.0f);
    EXPECT_EQ(normalizedFromStep(-1, third), 0.0f);
    for (SINT32 k = 0; k < 3; ++k)
        EXPECT_EQ(stepFromNormalized(normalizedFromStep(k, third), third), k);
    // 1.0 divided by 1/3 would be step 3, one too many, so the result is limited to 2. Larger
    // input gets the same limit, while negative input and NaN give step 0.
    EXPECT_EQ(stepFromNormalized(1.0f, third), 2);
    EXPECT_EQ(stepFromNormalized(5.0f, third), 2);
    EXPECT_EQ(stepFromNormalized(-0.2f, third), 0);
    EXPECT_EQ(stepFromNormalized(std::numeric_limits<float>::quiet_NaN(), third), 0);
    // Twelve values of width 1/12: every value maps into 0..11.
    const float twelfth = 1.0f / 12.0f;
    // The samples include both ends. At k = 100 the quotient is about 12 and has to be limited to
    // 11.
    for (int k = 0; k <= 100; ++k) {
        const SINT32 step = stepFromNormalized(static_cast<float>(k) / 100.0f, twelfth);
        EXPECT_GE(step, 0);
        EXPECT_LE(step, 11);
    }
    EXPECT_EQ(stepFromNormalized(0.5f, 0.0f), 0); // no width: no steps
}

} // namespace
