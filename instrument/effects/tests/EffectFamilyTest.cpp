/*
 * Checks the family lookups as free functions first, then the same data through the spec classes
 * with no parameter block attached. A lookup turns MSB and LSB into a type index, and that index
 * leads on to names, presets and parameters; an index outside the tables gets a neutral answer
 * such as 0, an empty text or a null pointer. In the specs, indices 0 to 4 are the selectors and
 * the effect's own parameters begin at 5.
 */
#include "instrument/effects/EffectFamily.h"
#include "instrument/effects/EffectParameterSpecTableInterface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace CMA_tollan;

// The index belongs to the family: 2/72 is 11 for insertion, 10 for chorus and 0 for master.
// Numbers the family lacks also answer 0, as 1/0 does in chorus, so 0 alone does not tell a miss
// from a real type 0.
TEST(EffectFamily, SearchTypeByNumber) {
    struct Case {
        EffectFamily const& f;
        UINT16 msb, lsb;
        UINT16 type;
    } const cases[] = {
        {insertionEffectFamily, 2, 72, 11}, {chorusEffectFamily, 2, 72, 10}, {masterEffectFamily, 2, 72, 0},
        {insertionEffectFamily, 2, 80, 10}, {chorusEffectFamily, 2, 80, 9},  {reverbEffectFamily, 1, 0, 1},
        {chorusEffectFamily, 1, 0, 0},      {insertionEffectFamily, 1, 0, 0}, {insertionEffectFamily, 127, 127, 0},
        {insertionEffectFamily, 1, 3, 0},   {insertionEffectFamily, 1, 2, 1}, {masterEffectFamily, 8, 32, 3},
        {chorusEffectFamily, 13, 80, 22},   {insertionLEffectFamily, 13, 96, 1}, {insertionLEffectFamily, 0, 0, 0},
        {insertionEffectFamily, 13, 96, 0}, {reverbEffectFamily, 256 + 1, 0, 0},
    };
    // The last case passes 257. Cut to its low byte it would match reverb's 1/0 and give 1, so the
    // expected 0 shows that the whole 16-bit number is compared.
    for (Case const& c : cases)
        EXPECT_EQ(searchEffectType(c.f, c.msb, c.lsb), c.type) << int(c.msb) << "/" << int(c.lsb);
}

TEST(EffectFamily, NumbersOfATypeOutsideTheFamilyAreThoseOfTypeZero) {
    EXPECT_EQ(effectBankMsb(masterEffectFamily, 3), 8);
    EXPECT_EQ(effectBankLsb(masterEffectFamily, 3), 32);
    EXPECT_EQ(effectBankMsb(masterEffectFamily, 9), 2); // type 0 is "Delay LR Stereo"
    EXPECT_EQ(effectBankLsb(masterEffectFamily, 9), 72);
    EXPECT_EQ(effectBankMsb(insertionEffectFamily, 0xFFFFFFFFu), 0);
}

// With 54 types, 13 categories, 5 presets of type 1 and 16 parameters, the indices 54, 13, 5 and
// 16 are the first past the end. Slot 31 of insertion-L exists but is unused, so it yields an
// entry with sum 0 and not a null pointer.
TEST(EffectFamily, LookupsOutsideTheTablesAnswerNothing) {
    EXPECT_STREQ(effectTypeName(insertionEffectFamily, 54), "");
    EXPECT_STREQ(effectCategoryName(insertionEffectFamily, 13, 255), "");
    EXPECT_EQ(effectTemplateSum(insertionEffectFamily, 99), 0u);
    EXPECT_STREQ(effectTemplateName(insertionEffectFamily, 1, 5), "");
    EXPECT_EQ(effectParameter(insertionEffectFamily, 1, 16), nullptr);
    EXPECT_EQ(effectParameter(insertionLEffectFamily, 1, 31)->sum, 0u);
    EXPECT_EQ(effectTemplateValue(insertionEffectFamily, 1, 9, 0), 0);
    EXPECT_EQ(effectTemplateValue(insertionEffectFamily, 1, 0, 0), 21);
}

// A width of 254 would hold the full name and still gets the short one, so of the widths tried
// here just 255 asks for the full name.
TEST(EffectFamily, CategoryNamesByWidth) {
    EXPECT_STREQ(effectCategoryName(insertionEffectFamily, 7, 255), "Distortion");
    EXPECT_STREQ(effectCategoryName(insertionEffectFamily, 7, 0), "Dst");
    EXPECT_STREQ(effectCategoryName(insertionEffectFamily, 7, 254), "Dst");
}

// Values count tenths of a millisecond: 1234 reads 123.4, and 1 keeps a leading zero as 0.1.
TEST(EffectFamily, DelayTimeText) {
    struct Case {
        UINT32 value;
        char const* text;
    } const cases[] = {{1234, "123.4ms"}, {16383, "1638.3ms"}, {1, "0.1ms"}, {0, "0.0ms"}, {65535, "6553.5ms"}};
    for (Case const& c : cases) {
        char buffer[EffectDelayTextSize];
        EXPECT_EQ(formatDelayTime(buffer, sizeof(buffer), c.value), int(std::strlen(c.text)));
        EXPECT_STREQ(buffer, c.text);
    }
}

// As with snprintf, the result is the length the whole text needs, while the buffer gets what
// fits: size 4 leaves three characters and the terminator.
TEST(EffectFamily, DelayTimeTextIsCutToItsBuffer) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(formatDelayTime(buffer, 4, 16383), 8); // needs 8 characters
    EXPECT_STREQ(buffer, "163");
    EXPECT_EQ(buffer[4], 'x'); // nothing written past the size given
}

TEST(EffectSpecWithoutBlock, SelectorRanges) {
    InsertionEffectSpec spec;
    EXPECT_EQ(spec.parameterSum(), 21u);
    EXPECT_EQ(spec.changeTypeParameterSum(), 5u);
    EXPECT_EQ(spec.sum(0), 255u);
    EXPECT_EQ(spec.maximum(0), 255);
    EXPECT_EQ(spec.minimum(0), 0);
    EXPECT_EQ(spec.sum(1), 255u);
    EXPECT_EQ(spec.sum(2), 54u);
    EXPECT_EQ(spec.maximum(2), 53);
    EXPECT_EQ(spec.sum(3), 13u);
    EXPECT_EQ(spec.maximum(3), 12);
    EXPECT_EQ(spec.sum(4), 1u); // "Thru" has one preset
    EXPECT_EQ(spec.maximum(4), 0);
    InsertionLEffectSpec specL;
    EXPECT_EQ(specL.parameterSum(), 37u);
    EXPECT_EQ(specL.typeSum(), 2u);
    EXPECT_EQ(specL.categorySum(), 2u);
    const char* names[] = {"MSB", "LSB", "Type", "Category", "Preset"};
    for (UINT32 i = 0; i < 5; ++i) EXPECT_STREQ(spec.parameterName(i, 255), names[i]);
    // MSB is no trigger because a type is looked up once the LSB arrives, when both numbers are
    // known.
    EXPECT_FALSE(spec.isChangeTypeTriggerParameter(0));
    for (UINT32 i = 1; i < 5; ++i) EXPECT_TRUE(spec.isChangeTypeTriggerParameter(i));
    EXPECT_FALSE(spec.isChangeTypeTriggerParameter(5));
}

TEST(EffectSpecWithoutBlock, InitialSelectorsFollowTheDefaultType) {
    MasterEffectSpec master;
    ReverbEffectSpec reverb;
    ChorusEffectSpec chorus;
    InsertionEffectSpec insertion;
    InsertionLEffectSpec insertionL;
    struct Row {
        EffectSpecTableBase* spec;
        UINT16 msb, lsb, type, category;
    } const rows[] = {
        {&master, 8, 32, 3, 2}, {&reverb, 1, 0, 1, 1}, {&chorus, 3, 0, 11, 3}, {&insertion, 0, 0, 0, 0}, {&insertionL, 0, 0, 0, 0},
    };
    for (Row const& r : rows) {
        EXPECT_EQ(r.spec->initial(0), r.msb);
        EXPECT_EQ(r.spec->initial(1), r.lsb);
        EXPECT_EQ(r.spec->initial(2), r.type);
        EXPECT_EQ(r.spec->initial(3), r.category);
        EXPECT_EQ(r.spec->initial(4), 0);
    }
}

TEST(EffectSpecWithoutBlock, ThruHasNoParametersInUse) {
    InsertionEffectSpec spec; // no block: reads as type 0
    EXPECT_EQ(spec.currentType(), 0u);
    for (UINT32 i = 5; i < 21; ++i) {
        EXPECT_STREQ(spec.parameterName(i, 255), "---");
        EXPECT_FALSE(spec.isEnableUpdate(i));
        EXPECT_FALSE(spec.isEffective(i));
        EXPECT_EQ(spec.sum(i), 0u);
    }
    for (UINT32 i = 0; i < 5; ++i) EXPECT_TRUE(spec.isEnableUpdate(i));
    // An index past the end gives an empty text, while an existing but unused slot gives "---".
    EXPECT_STREQ(spec.parameterName(21, 255), "");
    EXPECT_FALSE(spec.isEnableUpdate(21));
}

TEST(EffectSpecWithoutBlock, SelectorNames) {
    InsertionEffectSpec spec;
    EXPECT_FALSE(spec.isNeedConvertName(0));
    EXPECT_FALSE(spec.isNeedConvertName(1));
    EXPECT_TRUE(spec.isNeedConvertName(2));
    EXPECT_STREQ(spec.nameFromIndex(0, 255, 0, 5), "");
    EXPECT_STREQ(spec.nameFromIndex(2, 255, 0, 53), "Early Reflection");
    EXPECT_STREQ(spec.nameFromValue(3, 255, 0, UINT16{7}), "Distortion");
    EXPECT_STREQ(spec.nameFromValue(3, 3, 0, UINT16{7}), "Dst");
    EXPECT_STREQ(spec.categoryName(7, 255), "Distortion");
    EXPECT_STREQ(spec.categoryName(7, 0), "Dst");
    EXPECT_STREQ(spec.nameFromValue(4, 255, 0, UINT16{0}), "No Template");
    EXPECT_STREQ(spec.typeName(34, 255), "Multi Band Comp");
    UINT32 index = 0;
    EXPECT_TRUE(spec.indexFromName(2, 255, 0, "Slice", &index));
    EXPECT_EQ(index, 46u);
    EXPECT_FALSE(spec.indexFromName(2, 255, 0, "slice", &index));
}

TEST(EffectSpecWithoutBlock, FourArgumentInitialReadsThePresetOfTheNamedType) {
    InsertionEffectSpec spec;
    // The middle arguments 1 and 2 match TVX Hall's MSB and LSB, and the last one picks the
    // preset. Index 5 is the first value of that preset.
    EXPECT_EQ(spec.initial(5, 1, 2, 0), 21);  // TVX Hall / Basic, parameter 1
    EXPECT_EQ(spec.initial(14, 1, 2, 0), 26); // parameter 10
    EXPECT_EQ(spec.initial(2, 1, 2, 0), 0);   // selectors answer as the one-argument form
    EXPECT_EQ(spec.initial(5, 1, 2, 99), 0);  // no such preset
}
