/*
 * Holds the effect tables of the five families against expected numbers, names, ranges and preset
 * values. Some tests compare with fixed lists, among them the effect number rows; others walk
 * through all families, types, presets and slots and check rules that each entry must keep.
 * Further tests compare the families with one another, where sharing a preset means pointing to
 * the same table. The last tests look presets up by name and check that the text shown for a value
 * fits what the preset's name promises.
 */
#include "EffectNumberRows.h"

#include "instrument/effects/EffectFamily.h"
#include "instrument/effects/EffectParameterLists.h"
#include "instrument/effects/EffectTables.h"
#include "instrument/effects/EffectTemplates.h"
#include "instrument/effects/EffectValueNames.h"
#include "instrument/model/ValueStrings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace CMA_tollan;

namespace {

// The name does more than label failures: typeIndexIn compares it to pick the column of the effect
// number rows. Renaming a family here without changing that function would send it to the wrong
// column.
struct Family {
    char const* name;
    EffectFamily const& tables;
};
// The order is relied on: the test of the effect numbers treats positions 1 and 2, reverb and
// chorus, as the families that call type 0 "No Effect". That test also sizes its tally for five
// entries.
const Family families[] = {
    {"master", masterEffectFamily},       {"reverb", reverbEffectFamily},       {"chorus", chorusEffectFamily},
    {"insertion", insertionEffectFamily}, {"insertionL", insertionLEffectFamily},
};

// Every value-name list the effect parameters may point at, with its length.
struct NamedList {
    // The address of the first text identifies a list. Two lists with equal texts at different
    // addresses count as different.
    char const* const* texts;
    UINT32 size;
};
// Takes the length from a constant named after the list with "Sum" appended, so
// LIST(PercentStrings) reads PercentStringsSum. A list can be entered here only if such a constant
// exists beside it.
#define LIST(x) NamedList{x.data(), x##Sum}
const NamedList knownLists[] = {
    LIST(OffOnSwitchStrings), LIST(PanValueStrings), LIST(Value64Strings), LIST(ValuePlus1Strings),
    LIST(ValueDivision10Strings), LIST(PercentStrings), LIST(PercentOffset100Strings),
    LIST(effectDataAssignTable1), LIST(effectDataAssignTable2), LIST(effectDataAssignTable3),
    LIST(effectDataAssignTable4), LIST(effectDataAssignTable5), LIST(effectDataAssignTable6),
    LIST(effectDataAssignTable7), LIST(effectDataAssignTable8), LIST(effectDataAssignTable9),
    LIST(effectDataAssignTable10), LIST(effectDataAssignTable11), LIST(effectDataAssignTable13),
    LIST(effectDataAssignTable14), LIST(effectDataAssignTable15), LIST(effectDataAssignTable17),
    LIST(effectDataAssignTable18), LIST(effectDataAssignTable19), LIST(effectDataAssignTable20),
    LIST(effectDataAssignTable21), LIST(effectDataAssignTable22), LIST(effectDataAssignTable23),
    LIST(effectDataAssignTable24), LIST(effectDataAssignTable25), LIST(effectDataAssignTable26),
    LIST(effectDataAssignTable28), LIST(effectDataAssignTable29), LIST(effectDataAssignTable30),
    LIST(effectDataAssignTable31), LIST(effectDataAssignTable32), LIST(effectDataAssignTableAmInverseR),
    LIST(effectDataAssignTableAmWave), LIST(effectDataAssignTableAmpType), LIST(effectDataAssignTableCompress),
    LIST(effectDataAssignTableControlDelayType), LIST(effectDataAssignTableDWBalance),
    LIST(effectDataAssignTableDetune), LIST(effectDataAssignTableDirection),
    LIST(effectDataAssignTableDistortionDevice), LIST(effectDataAssignTableERBalance),
    LIST(effectDataAssignTableFBHiDampOfstR), LIST(effectDataAssignTableFilterType), LIST(effectDataAssignTableGain),
    LIST(effectDataAssignTableInputSelect), LIST(effectDataAssignTableLfoPhaseDifference),
    LIST(effectDataAssignTableLfoPhaseReset), LIST(effectDataAssignTableLfoWave),
    LIST(effectDataAssignTableLoFiOutputGain), LIST(effectDataAssignTableMicLRAngle),
    LIST(effectDataAssignTableModWaveType), LIST(effectDataAssignTableOutput), LIST(effectDataAssignTableOverdrive),
    LIST(effectDataAssignTablePanDirection), LIST(effectDataAssignTablePanType),
    LIST(effectDataAssignTablePedalResponse), LIST(effectDataAssignTablePresence),
    LIST(effectDataAssignTableQrt500EqGain), LIST(effectDataAssignTableQrtCompMeter),
    LIST(effectDataAssignTableQrtCompRatio), LIST(effectDataAssignTableReflectionType),
    LIST(effectDataAssignTableResonance), LIST(effectDataAssignTableResonanceOffset),
    LIST(effectDataAssignTableRotorHornBalance), LIST(effectDataAssignTableSpeakerType),
    LIST(effectDataAssignTableSpeedControl), LIST(effectDataAssignTableStage),
    LIST(effectDataAssignTableStereoInputMode), LIST(effectDataAssignTableTecFilterType),
    LIST(effectDataAssignTableTecLfoWave), LIST(effectDataAssignTableTimeMs),
    LIST(effectDataAssignTableVocoHPFCutoffFrequency), LIST(effectDataAssignTableVowel),
    LIST(effectDataAssignTableWahLfoWave), LIST(effectDataAssignTableWahType),
};
#undef LIST

// Finds a list by address and gives its length. The result 0 stands for a list that is not
// registered in knownLists, which the caller reports as a failure; a parameter that points to a
// new list needs that list added above.
UINT32 listSize(char const* const* texts) {
    for (NamedList const& l : knownLists)
        if (l.texts == texts) return l.size;
    return 0;
}

// Gives the type index from the column that belongs to the family, or -1 where the effect is not
// offered. A name that matches none of the comparisons ends at the insertion-L column, so a
// further family needs a branch of its own.
int typeIndexIn(EffectNumberRow const& row, std::string const& family) {
    if (family == "master") return row.master;
    if (family == "reverb") return row.reverb;
    if (family == "chorus") return row.chorus;
    if (family == "insertion") return row.insertion;
    return row.insertionL;
}

// Copies the first n values so that whole presets can be compared and printed. The entry carries
// no length, so the caller passes the family's parameterSum: 32 for insertion-L, 16 for the
// others. Pointers do not convert to UINT16, which makes the braces choose the constructor that
// takes a range.
std::vector<UINT16> values(EffectTemplateEntry const& t, UINT32 n) { return {t.values, t.values + n}; }

} // namespace

// Fixes the size of each family and the type it starts with. Other code and tests use these counts
// as loop limits and the default type as an index, so a change in the tables has to be matched
// here.
TEST(EffectTables, FamilySizes) {
    struct Case {
        EffectFamily const& f;
        UINT32 types, categories, defaultType, parameters;
        char const* defaultName;
    } const cases[] = {
        {masterEffectFamily, 9, 5, 3, 16, "Multi Band Comp"}, {reverbEffectFamily, 10, 2, 1, 16, "NIMBRA Hall"},
        {chorusEffectFamily, 23, 7, 11, 16, "G Chorus"},      {insertionEffectFamily, 54, 13, 0, 16, "Thru"},
        {insertionLEffectFamily, 2, 2, 0, 32, "Thru"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.f.typeSum, c.types);
        EXPECT_EQ(c.f.categorySum, c.categories);
        EXPECT_EQ(c.f.defaultType, c.defaultType);
        EXPECT_EQ(c.f.parameterSum, c.parameters);
        // Reads the name through the default index, which catches a table whose entries have moved
        // while the index stayed the same. Chorus, for example, must find "G Chorus" at 11.
        EXPECT_STREQ(c.f.types[c.f.defaultType].name, c.defaultName);
    }
}

// Takes each effect number row to every family that offers it and compares numbers, name and
// preset count at the given index. "Slice" at 12/80, for instance, must be type 46 in insertion
// and type 8 in master.
TEST(EffectTables, NumbersAndIndicesFollowTheInstrumentTable) {
    // Counts the rows found for each family, for the comparison with the table sizes at the end.
    UINT32 offered[5] = {};
    for (EffectNumberRow const& row : effectNumberRows) {
        for (UINT32 f = 0; f < 5; ++f) {
            int idx = typeIndexIn(row, families[f].name);
            // The check has to come before the index is converted to unsigned, where -1 would turn
            // into a huge number.
            if (idx < 0) continue;
            ++offered[f];
            EffectFamily const& t = families[f].tables;
            SCOPED_TRACE(std::string(families[f].name) + " " + row.name);
            // Fatal, because the lines below use the index to read from the tables.
            ASSERT_LT(UINT32(idx), t.typeSum);
            EXPECT_EQ(t.banks[idx].msb, row.msb);
            EXPECT_EQ(t.banks[idx].lsb, row.lsb);
            std::string expected = row.name;
            // The rows name the effect once, but reverb and chorus show type 0 under a different
            // text, so the expected name is exchanged for those two.
            if (expected == "Thru" && (f == 1 || f == 2)) expected = "No Effect";
            EXPECT_EQ(std::string(t.types[idx].name), expected);
            EXPECT_EQ(t.types[idx].templateSum, row.templates);
            // The search must lead back to the index the row started from. If two types of a
            // family had the same numbers, one of them could not be reached and this would fail
            // for it.
            EXPECT_EQ(searchEffectType(t, UINT16(row.msb), UINT16(row.lsb)), idx);
        }
    }
    // Closes the gap the loop leaves open: a type that exists in a family but has no row would not
    // be visited, and shows up here as a count that is too low.
    for (UINT32 f = 0; f < 5; ++f) EXPECT_EQ(offered[f], families[f].tables.typeSum) << families[f].name;
}

// Each expected text joins the full name, the short name and the index of the category's first
// type. "Compressor/Cmp/32" says that insertion type 32 opens that category. The first type
// matters beyond this table, since a write to Category moves the node to it.
TEST(EffectTables, CategoryNames) {
    struct Case {
        EffectFamily const& f;
        std::vector<std::string> names;
    } const cases[] = {
        {masterEffectFamily, {"Delay/Dly/0", "Distortion/Dst/1", "Compressor/Cmp/2", "Lo-Fi/L-F/4", "Tech/Tec/5"}},
        {reverbEffectFamily, {"---/---/0", "Reverb/Rev/1"}},
        {chorusEffectFamily,
         {"---/---/0", "Reverb/Rev/1", "Delay/Dly/4", "Chorus/Cho/11", "Flanger/Flg/16", "Phaser/Pha/19", "Misc/Msc/22"}},
        {insertionEffectFamily,
         {"---/---/0", "Reverb/Rev/1", "Delay/Dly/4", "Chorus/Cho/12", "Flanger/Flg/17", "Phaser/Pha/21",
          "Trem&Rotary/T&R/25", "Distortion/Dst/28", "Compressor/Cmp/32", "Wah/Wah/35", "Lo-Fi/L-F/38", "Tech/Tec/41",
          "Misc/Msc/48"}},
        {insertionLEffectFamily, {"---/---/0", "Misc/Msc/1"}},
    };
    for (Case const& c : cases) {
        // The sizes must agree before the loop uses one index for both lists.
        ASSERT_EQ(c.names.size(), c.f.categorySum);
        for (UINT32 i = 0; i < c.f.categorySum; ++i) {
            EffectCategoryEntry const& e = c.f.categories[i];
            EXPECT_EQ(std::string(e.name) + "/" + e.shortName + "/" + std::to_string(e.firstType), c.names[i]);
            // Short names have exactly three characters; even "---" for the category without
            // effects keeps to this.
            EXPECT_EQ(std::strlen(e.shortName), 3u);
        }
    }
}

TEST(EffectTables, EveryTypeSitsInTheCategoryOfTheInstrumentTable) {
    // insertion categories by type, as the instrument lists them
    const UINT32 insertionCategoryOf[54] = {0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6,
                                             6, 7, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 11, 11, 11, 11, 12,
                                             12, 12, 12, 12, 12};
    // The list agrees with the first types of the categories: Delay begins at 4 and Chorus at 12,
    // so types 4 to 11 all belong to category 2. A search that is off by one at a border would
    // fail at type 3, 4, 11 or 12.
    for (UINT16 t = 0; t < 54; ++t) EXPECT_EQ(searchEffectCategory(insertionEffectFamily, t), insertionCategoryOf[t]) << t;
    const UINT32 masterCategoryOf[9] = {0, 1, 2, 2, 3, 4, 4, 4, 4};
    for (UINT16 t = 0; t < 9; ++t) EXPECT_EQ(searchEffectCategory(masterEffectFamily, t), masterCategoryOf[t]) << t;
    // For the other families single samples are enough: the last type of each, where no following
    // category ends the range, and chorus type 11, which is the first of its category.
    EXPECT_EQ(searchEffectCategory(chorusEffectFamily, 22), 6);
    EXPECT_EQ(searchEffectCategory(chorusEffectFamily, 11), 3);
    EXPECT_EQ(searchEffectCategory(reverbEffectFamily, 9), 1);
    EXPECT_EQ(searchEffectCategory(insertionLEffectFamily, 1), 1);
}

// Keeps each parameter entry in one of two forms. An unused slot has sum 0, the name "---" and
// nothing else set; a slot in use has a range that agrees with its sum and, if it has value names,
// a list long enough for them. Code that tests just the sum relies on the rest being consistent.
TEST(EffectTables, ParameterEntriesKeepTheirRules) {
    for (Family const& fam : families) {
        EffectFamily const& f = fam.tables;
        for (UINT32 t = 0; t < f.typeSum; ++t) {
            for (UINT32 i = 0; i < f.parameterSum; ++i) {
                EffectParamSpecEntry const& e = f.types[t].parameters[i];
                SCOPED_TRACE(std::string(fam.name) + " " + f.types[t].name + " slot " + std::to_string(i + 1));
                EXPECT_EQ(e.reserved, 0);
                if (e.sum == 0) {
                    EXPECT_STREQ(e.name, "---");
                    EXPECT_EQ(e.maximum, 0);
                    EXPECT_EQ(e.minimum, 0);
                    EXPECT_EQ(e.center, 0);
                    EXPECT_EQ(e.valueStrings, nullptr);
                    EXPECT_EQ(e.displayKind, 0u);
                    // The rules below hold for slots in use; for an unused one the range 0 to 0
                    // would call for a sum of 1.
                    continue;
                }
                EXPECT_LE(e.minimum, e.maximum);
                // Both ends count. The delay time from 1 to 16383 has 16383 values, and the
                // vocoder's "HPF Freq" from 27 to 58 has 32.
                EXPECT_EQ(e.sum, UINT32(e.maximum - e.minimum + 1));
                EXPECT_TRUE(e.displayKind == EffectDisplay_Plain || e.displayKind == EffectDisplay_DelayTime);
                if (e.valueStrings) {
                    UINT32 size = listSize(e.valueStrings);
                    ASSERT_NE(size, 0u) << "unknown names list";
                    // The length is compared with the maximum and not with the sum. "HPF Freq" has
                    // just 32 values, but its highest value 58 needs a list of at least 59 texts.
                    EXPECT_GT(size, UINT32(e.maximum)); // names are indexed by the value
                }
            }
        }
    }
}

// Checks every preset of every family against the ranges of the parameters it is loaded into. A
// preset can be shared between families whose ranges differ, so the same values are tested once
// for each family that points to them.
TEST(EffectTables, PresetsLieInTheirParametersRanges) {
    for (Family const& fam : families) {
        EffectFamily const& f = fam.tables;
        for (UINT32 t = 0; t < f.typeSum; ++t) {
            EffectTypeEntry const& type = f.types[t];
            // Preset 0 is loaded whenever a new type is chosen, so a type without presets would
            // leave nothing to load.
            ASSERT_GE(type.templateSum, 1u);
            for (UINT32 k = 0; k < type.templateSum; ++k) {
                // Fatal, since the values are read and the name is put into the trace text a few
                // lines further on.
                ASSERT_NE(type.templates[k].values, nullptr);
                ASSERT_NE(type.templates[k].name, nullptr);
                for (UINT32 i = 0; i < f.parameterSum; ++i) {
                    EffectParamSpecEntry const& e = type.parameters[i];
                    UINT16 v = type.templates[k].values[i];
                    SCOPED_TRACE(std::string(fam.name) + " " + type.name + "/" + type.templates[k].name + " slot " +
                                 std::to_string(i + 1));
                    // Unused slots are left out: they have the range 0 to 0, but a shared preset
                    // may hold its owner's value there. Reverb's TVX Hall has 26 in slot 10 in
                    // just this way.
                    if (e.sum != 0) {
                        EXPECT_GE(v, e.minimum);
                        EXPECT_LE(v, e.maximum);
                    }
                }
            }
        }
    }
}

TEST(EffectTables, OwnPresetsHoldZeroInUnusedSlots) {
    // Presets shared with another family keep the owner's values; a family's own
    // presets leave its unused slots at 0.
    for (EffectFamily const* f : {&insertionEffectFamily, &insertionLEffectFamily}) {
        for (UINT32 t = 0; t < f->typeSum; ++t)
            for (UINT32 k = 0; k < f->types[t].templateSum; ++k)
                for (UINT32 i = 0; i < f->parameterSum; ++i) {
                    // The sum comes from the family's own parameter list, so the same preset could
                    // pass here and still hold values in slots that another family leaves unused.
                    if (f->types[t].parameters[i].sum == 0) {
                        EXPECT_EQ(f->types[t].templates[k].values[i], 0) << f->types[t].name;
                    }
                }
    }
}

TEST(EffectTables, TypeZeroHasOnePresetExceptInTheMasterFamily) {
    // In these three families type 0 is the state without an effect. Its single preset has to be
    // all zeros, because loading it is what clears the parameters when numbers match no type.
    for (EffectFamily const* f : {&reverbEffectFamily, &chorusEffectFamily, &insertionEffectFamily}) {
        ASSERT_EQ(f->types[0].templateSum, 1u);
        EXPECT_STREQ(f->types[0].templates[0].name, "No Template");
        EXPECT_EQ(values(f->types[0].templates[0], 16), std::vector<UINT16>(16, 0));
    }
    // Insertion-L is checked apart from the others because its preset is named "---" and has 32
    // values.
    ASSERT_EQ(insertionLEffectFamily.types[0].templateSum, 1u);
    EXPECT_STREQ(insertionLEffectFamily.types[0].templates[0].name, "---");
    EXPECT_EQ(values(insertionLEffectFamily.types[0].templates[0], 32), std::vector<UINT16>(32, 0));
    // The master family has no "Thru": its type 0 is "Delay LR Stereo" with its seven presets.
    EXPECT_STREQ(masterEffectFamily.types[0].name, "Delay LR Stereo");
    EXPECT_EQ(masterEffectFamily.types[0].templateSum, 7u);
}

// Samples of the preset names in their order. The order counts as much as the text, because a
// preset is stored as its position: for insertion type 10, 0 means "Bounce" and 1 means "Analog
// Delay".
TEST(EffectTables, PresetNames) {
    struct Case {
        EffectFamily const& f;
        UINT32 type;
        std::vector<std::string> names;
    } const cases[] = {
        {insertionEffectFamily, 5, {"4beat Echo", "Dotted 8th Echo", "8beat Echo", "Triplet Echo", "2beat Echo"}},
        {insertionEffectFamily, 10, {"Bounce", "Analog Delay"}},
        {insertionEffectFamily, 34, {"Basic", "Maximizer", "Wild", "Attacky", "Hard", "Hip Club", "Slap Bass(ch)"}},
        {insertionEffectFamily, 52, {"Detune", "Oct Echo", "Octaver", "Plus 4th", "Minus 4th", "Oval", "Step Up", "Step Down"}},
        {insertionEffectFamily, 53, {"Close", "Far", "Reverse", "Gate", "70s Gate"}},
        {reverbEffectFamily, 9, {"Tunnel", "Basement", "Canyon", "White Room", "Small Room", "Live Room", "3 Walls"}},
        {reverbEffectFamily, 7, {"Basic", "Bright Vocal", "Smooth Vocal", "Short Bright", "Metal Splash"}},
        {chorusEffectFamily, 11, {"Basic", "Fast", "Deep", "Mist", "Bright"}},
        {masterEffectFamily, 3, {"Basic", "Maximizer", "Wild", "Attacky", "Hard", "Hip Club", "Slap Bass(ch)"}},
        {insertionLEffectFamily, 1, {"Basic"}},
    };
    for (Case const& c : cases) {
        // The count is compared first and ends the test on a difference, so the loop below cannot
        // run past the type's presets.
        ASSERT_EQ(c.f.types[c.type].templateSum, c.names.size()) << c.f.types[c.type].name;
        // One side is a std::string, so this compares the characters and not the addresses.
        for (UINT32 k = 0; k < c.names.size(); ++k) EXPECT_EQ(c.f.types[c.type].templates[k].name, c.names[k]);
    }
    // Adds up the presets of all 54 types, which also covers the types that have no sample above.
    // A preset lost in one type and gained in another would leave the total unchanged; the preset
    // counts per type are checked with the effect numbers.
    UINT32 insertionPresets = 0;
    for (UINT32 t = 0; t < insertionTypeSum; ++t) insertionPresets += insertionParameterSpecTable[t].templateSum;
    EXPECT_EQ(insertionPresets, 290u); // the counts of the instrument's table, "Thru" included
}

// Compares whole presets with values written out here. The samples include both sides of shared
// effects: "G Chorus" reads the same in insertion and chorus, while the compressor of type 32
// begins with 48, 115 in insertion and with 61, 95 as type 2 of master.
TEST(EffectTables, KnownPresetValues) {
    struct Case {
        EffectFamily const& f;
        UINT32 type, preset;
        std::vector<UINT16> expected;
    } const cases[] = {
        {insertionEffectFamily, 1, 0, {21, 10, 7, 19, 51, 0, 0, 0, 0, 26, 11, 4, 56, 9, 64, 0}},
        {insertionEffectFamily, 6, 0, {11, 80, 10, 72, 64, 0, 0, 0, 0, 48, 0, 0, 22, 64, 46, 64}},
        {insertionEffectFamily, 32, 0, {48, 115, 1, 101, 96, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {insertionEffectFamily, 12, 0, {5, 0, 54, 73, 99, 22, 64, 46, 66, 52, 34, 64, 6, 0, 1, 0}},
        {chorusEffectFamily, 11, 0, {5, 0, 54, 73, 99, 22, 64, 46, 66, 52, 34, 64, 6, 0, 1, 0}},
        {masterEffectFamily, 3, 0, {16, 90, 3, 41, 15, 84, 3, 40, 4, 84, 3, 40, 52, 96, 6, 0}},
        {masterEffectFamily, 2, 0, {61, 95, 1, 101, 96, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {reverbEffectFamily, 1, 0, {32, 10, 43, 13, 49, 29, 8, 7, 55, 0, 0, 0, 0, 0, 0, 0}},
        {reverbEffectFamily, 3, 0, {21, 10, 7, 19, 51, 0, 0, 0, 0, 26, 11, 4, 56, 9, 64, 0}},
        {insertionLEffectFamily, 1, 0, {64, 64, 9, 14, 1, 82, 55, 64, 0, 127, 127, 127, 0, 96, 60, 60,
                                        60, 60, 64, 64, 68, 72, 76, 76, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(values(c.f.types[c.type].templates[c.preset], c.f.parameterSum), c.expected) << c.f.types[c.type].name;
}

// Compares the addresses of the preset tables, not their contents. A shared table means that one
// edit reaches every family that uses it; a copy with equal values would fail here.
TEST(EffectTables, FamiliesShareThePresetsOfTheTypesTheyShare) {
    for (UINT32 t = 0; t < chorusTypeSum; ++t) {
        // The index differs between families, so the partner is found through MSB and LSB. Chorus
        // type 11 has 3/0, and those numbers lead to insertion type 12.
        UINT16 ins = searchEffectType(insertionEffectFamily, chorusTypeTable[t].msb, chorusTypeTable[t].lsb);
        EXPECT_EQ(chorusParameterSpecTable[t].templates, insertionParameterSpecTable[ins].templates)
            << chorusParameterSpecTable[t].name;
    }
    for (UINT32 t : {3u, 6u, 8u}) { // TVX Hall, Room, Stage
        UINT16 ins = searchEffectType(insertionEffectFamily, reverbTypeTable[t].msb, reverbTypeTable[t].lsb);
        EXPECT_EQ(reverbParameterSpecTable[t].templates, insertionParameterSpecTable[ins].templates);
    }
    for (UINT32 t = 0; t < masterTypeSum; ++t) {
        UINT16 ins = searchEffectType(insertionEffectFamily, masterTypeTable[t].msb, masterTypeTable[t].lsb);
        // For these four types the addresses must differ, for the other five they must be equal.
        // One expectation covers both cases by comparing the result with the opposite of own.
        bool own = t == 1 || t == 2 || t == 3 || t == 6; // the master family's own presets
        EXPECT_EQ(masterParameterSpecTable[t].templates == insertionParameterSpecTable[ins].templates, !own)
            << masterParameterSpecTable[t].name;
        // Equal counts are needed before the loop pairs the presets by position.
        ASSERT_EQ(masterParameterSpecTable[t].templateSum, insertionParameterSpecTable[ins].templateSum);
        // Names are compared as text for all master types, so a preset keeps its place and name
        // even where the master family has its own values.
        for (UINT32 k = 0; k < masterParameterSpecTable[t].templateSum; ++k)
            EXPECT_STREQ(masterParameterSpecTable[t].templates[k].name, insertionParameterSpecTable[ins].templates[k].name);
    }
    // The master family's own presets sit four to six steps lower on their
    // thresholds (the three of "Multi Band Comp", "Compress", "Threshold Level");
    // its "QRT Compressor 300" is driven harder and given back less output.
    struct Own {
        // Type indices of the same effect in the two families, followed by the slots to compare.
        // In the below slots the master value must be smaller than the insertion value, in the
        // above slots it must be larger; an empty list checks nothing.
        UINT32 master, insertion;
        std::vector<UINT32> thresholds, below, above; // slots from 0
    } const own[] = {
        {3, 34, {1, 5, 9}, {}, {}}, {1, 31, {12}, {}, {}}, {6, 43, {8}, {}, {}}, {2, 32, {}, {1}, {0}},
    };
    for (Own const& o : own) {
        EffectTypeEntry const& m = masterParameterSpecTable[o.master];
        EffectTypeEntry const& i = insertionParameterSpecTable[o.insertion];
        // Makes sure that the two indices mean the same effect before their values are compared
        // slot by slot.
        ASSERT_STREQ(m.name, i.name);
        for (UINT32 k = 0; k < m.templateSum; ++k) {
            SCOPED_TRACE(std::string(m.name) + " / " + m.templates[k].name);
            UINT16 const* mv = m.templates[k].values;
            UINT16 const* iv = i.templates[k].values;
            for (UINT32 slot : o.thresholds) {
                // Both values are promoted to int before the subtraction, so a master value that
                // lies higher gives a negative number and fails. In the first preset of "Multi
                // Band Comp" slot index 1 is 90 for master, so insertion must have 94 to 96 there.
                EXPECT_GE(iv[slot] - mv[slot], 4) << "slot " << slot + 1;
                EXPECT_LE(iv[slot] - mv[slot], 6) << "slot " << slot + 1;
            }
            // In the first preset of "QRT Compressor 300" slot index 1 is 95 for master against
            // 115 for insertion, and slot index 0 is 61 against 48. The other presets must differ
            // in the same directions.
            for (UINT32 slot : o.below) EXPECT_LT(mv[slot], iv[slot]) << "slot " << slot + 1;
            for (UINT32 slot : o.above) EXPECT_GT(mv[slot], iv[slot]) << "slot " << slot + 1;
        }
    }
    // Here the named lists themselves are compared: both names must lead to the same first
    // element, not just the entries in the type tables.
    EXPECT_EQ(&chorusTemplate_G_CHORUS[0], &insertionTemplate_G_CHORUS[0]);
    EXPECT_EQ(&masterTemplate_SLICE[0], &insertionTemplate_SLICE[0]);
}

// Chorus parameter lists must equal the insertion lists of the same effect except for at most one
// slot, which chorus leaves unused. A change to an insertion parameter therefore has to reach the
// chorus list as well.
TEST(EffectTables, DerivedListsFollowTheirInsertionList) {
    // Compares names by their characters, but the list of value names by its address, so both
    // parameters have to use the very same list.
    auto same = [](EffectParamSpecEntry const& a, EffectParamSpecEntry const& b) {
        return std::string(a.name) == b.name && a.sum == b.sum && a.maximum == b.maximum && a.minimum == b.minimum &&
               a.center == b.center && a.valueStrings == b.valueStrings && a.displayKind == b.displayKind;
    };
    for (UINT32 t = 1; t < chorusTypeSum; ++t) {
        UINT16 ins = searchEffectType(insertionEffectFamily, chorusTypeTable[t].msb, chorusTypeTable[t].lsb);
        std::string name = chorusParameterSpecTable[t].name;
        // Slots are counted from 1 here. "QRT Flanger" leaves out slot 7, the other effects slot
        // 10. For names that begin with "QRT Phaser" the result is 0, which no slot number equals,
        // so all 16 slots have to match.
        UINT32 unused = name == "QRT Flanger" ? 7 : (name.rfind("QRT Phaser", 0) == 0 ? 0 : 10);
        for (UINT32 i = 0; i < 16; ++i) {
            EffectParamSpecEntry const& c = chorusParameterSpecTable[t].parameters[i];
            if (i + 1 == unused)
                EXPECT_EQ(c.sum, 0u) << name;
            else
                EXPECT_TRUE(same(c, insertionParameterSpecTable[ins].parameters[i])) << name << " slot " << i + 1;
        }
    }
    // Reverb's list for TVX Hall is no plain copy: its slot 10 is unused, and "Initial Delay" runs
    // to 127 where the insertion list ends at 63. A value taken over from reverb may thus lie
    // outside the insertion range.
    EffectParamSpecEntry const* reverbTvx = reverbTypeTVXHallParameterSpec.data();
    EXPECT_EQ(reverbTvx[9].sum, 0u);
    EXPECT_STREQ(reverbTvx[2].name, "Initial Delay");
    EXPECT_EQ(reverbTvx[2].maximum, 127);
    EXPECT_EQ(reverbTvx[10].maximum, 127);
    EXPECT_EQ(effectTypeTVXHallParameterSpec[2].maximum, 63);
    EXPECT_EQ(reverbTypeT9HallParameterSpec[10].maximum, 127);
}

// Picks out entries with unusual limits or texts, where a rule for all entries would not notice a
// wrong value.
TEST(EffectTables, TellingParameterRows) {
    EffectParamSpecEntry const& crossL = insertionParameterSpecTable[4].parameters[0];
    EXPECT_STREQ(crossL.name, "Delay Time L>R");
    // The delay time starts at 1, so the shortest is 0.1 ms and the longest 1638.3 ms.
    EXPECT_EQ(crossL.minimum, 1);
    EXPECT_EQ(crossL.maximum, 16383);
    EXPECT_EQ(crossL.displayKind, EffectDisplay_DelayTime);
    EffectParamSpecEntry const& lpf = insertionParameterSpecTable[1].parameters[4];
    EXPECT_STREQ(lpf.name, "LPF Cutoff");
    // The centre lies at the lower end of the range here, while the vocoder's "HPF Freq" has
    // centre 0 although its range starts at 27. Code that uses the centre cannot take it for the
    // middle of the range, nor even for a value inside it.
    EXPECT_EQ(lpf.center, 34);
    EXPECT_EQ(lpf.minimum, 34);
    EffectParamSpecEntry const& hpf = insertionLParameterSpecTable[1].parameters[6];
    EXPECT_STREQ(hpf.name, "HPF Freq");
    EXPECT_EQ(hpf.minimum, 27);
    EXPECT_EQ(hpf.maximum, 58);
    EXPECT_EQ(hpf.center, 0);
    EXPECT_EQ(hpf.valueStrings, effectDataAssignTableVocoHPFCutoffFrequency.data());
    EXPECT_EQ(insertionLParameterSpecTable[1].parameters[1].center, 64);
    EXPECT_EQ(insertionLParameterSpecTable[1].parameters[0].valueStrings, Value64Strings.data());
    // Index 23 is the last slot in use and 24 the first unused one, so the vocoder fills 24 of its
    // 32 slots.
    EXPECT_STREQ(insertionLParameterSpecTable[1].parameters[23].name, "BPF10 Gain");
    EXPECT_STREQ(insertionLParameterSpecTable[1].parameters[24].name, "---");
    // Names are kept as they stand, trailing blanks included.
    EXPECT_STREQ(reverbParameterSpecTable[1].parameters[0].name, "Reverb Time ");
    // The blank belongs to the name, so a lookup by name has to include it. The rows for "NIMBRA
    // Hall" further below ask for "Reverb Time " for this reason.
    EXPECT_STREQ(insertionParameterSpecTable[38].parameters[7].name, "Emphasis ");
    for (UINT32 i = 0; i < 16; ++i) EXPECT_EQ(insertionParameterSpecTable[0].parameters[i].sum, 0u);
}

namespace {

// Finds a type by its exact name, upper and lower case included, and gives a null pointer if the
// family has none. The test tables can so use names, which stay valid when indices move.
EffectTypeEntry const* typeNamed(EffectFamily const& f, char const* name) {
    for (UINT32 t = 0; t < f.typeSum; ++t)
        if (std::strcmp(f.types[t].name, name) == 0) return &f.types[t];
    return nullptr;
}

// Searches within one type, because preset names repeat from type to type; "Basic" alone would not
// identify a preset.
EffectTemplateEntry const* presetNamed(EffectTypeEntry const& type, char const* name) {
    for (UINT32 k = 0; k < type.templateSum; ++k)
        if (std::strcmp(type.templates[k].name, name) == 0) return &type.templates[k];
    return nullptr;
}

// The text a preset shows for the parameter of that name, or why there is none.
std::string shownValue(EffectFamily const& f, char const* typeName, char const* presetName, char const* parameter) {
    // Each lookup that fails returns its own short text. None of these texts is an expected value,
    // so the comparison in the test fails and its message tells whether type, preset or parameter
    // was not found.
    EffectTypeEntry const* type = typeNamed(f, typeName);
    if (!type) return "no type";
    EffectTemplateEntry const* preset = presetNamed(*type, presetName);
    if (!preset) return "no preset";
    for (UINT32 i = 0; i < f.parameterSum; ++i) {
        EffectParamSpecEntry const& e = type->parameters[i];
        // Unused slots are passed over before the name is compared. A parameter the family leaves
        // out is reported as missing, even if the shared preset has a value in that slot.
        if (e.sum == 0 || std::strcmp(e.name, parameter) != 0) continue;
        const UINT16 v = preset->values[i];
        // Splits tenths of a millisecond into whole and fraction: 2500 gives 250 and 0 and is
        // shown as "250.0ms".
        if (e.displayKind == EffectDisplay_DelayTime) return std::to_string(v / 10) + "." + std::to_string(v % 10) + "ms";
        // The value itself is the index into the list, with no shift by the minimum. That every
        // list reaches as far as the parameter's maximum is checked by the test of the parameter
        // entries.
        return e.valueStrings ? e.valueStrings[v] : std::to_string(v);
    }
    return "no parameter";
}

} // namespace

// Ties preset names to the values behind them, which catches presets that have been swapped or
// filled with each other's values. "Dotted 8th Echo" has to show "8th." as its delay time and
// "Triplet Echo" has to show "8th/3".
TEST(EffectTables, PresetsShowWhatTheirNamesSay) {
    struct Case {
        EffectFamily const& f;
        char const* type;
        char const* preset;
        char const* parameter;
        // The expected text must match character by character, including sign and unit, as in
        // "+0", "-12.0dB" or "30.2m".
        char const* shown;
    } const cases[] = {
        {insertionEffectFamily, "QRT EQ 500", "Flat", "LSH G", "0.0dB"},
        {insertionEffectFamily, "QRT EQ 500", "Flat", "PEQ2 G", "0.0dB"},
        {insertionEffectFamily, "QRT EQ 500", "Flat", "PEQ3 G", "0.0dB"},
        {insertionEffectFamily, "QRT EQ 500", "Flat", "PEQ4 G", "0.0dB"},
        {insertionEffectFamily, "QRT EQ 500", "Flat", "HSH G", "0.0dB"},
        {insertionEffectFamily, "QRT EQ 500", "Flat", "OUTPUT", "0.0dB"},
        {insertionEffectFamily, "QRT EQ 500", "Radio Speaker", "LSH G", "-12.0dB"},
        {insertionEffectFamily, "QRT EQ 500", "Radio Speaker", "HSH G", "-12.0dB"},
        {insertionEffectFamily, "Isolator", "Flat", "Low Level", "+0"},
        {masterEffectFamily, "Isolator", "Flat", "Mid Level", "+0"},
        {insertionEffectFamily, "Isolator", "Flat", "High Level", "+0"},
        {insertionEffectFamily, "Isolator", "Flat", "Low Mute", "off"},
        {insertionEffectFamily, "Isolator", "Flat", "Mid Mute", "off"},
        {insertionEffectFamily, "Isolator", "Flat", "High Mute", "off"},
        {insertionEffectFamily, "Isolator", "Mid Only", "On/off Switch", "on"},
        {insertionEffectFamily, "Isolator", "Mid Only", "Low Mute", "on"},
        {insertionEffectFamily, "Isolator", "Mid Only", "Mid Mute", "off"},
        {insertionEffectFamily, "Isolator", "Mid Only", "High Mute", "on"},
        {insertionEffectFamily, "Tempo Cross Delay", "4beat Echo", "Delay Time L>R", "4th"},
        {chorusEffectFamily, "Tempo Cross Delay", "4beat Echo", "Delay Time R>L", "4th"},
        {insertionEffectFamily, "Tempo Cross Delay", "Dotted 8th Echo", "Delay Time L>R", "8th."},
        {insertionEffectFamily, "Tempo Cross Delay", "Dotted 8th Echo", "Delay Time R>L", "8th."},
        {insertionEffectFamily, "Tempo Cross Delay", "8beat Echo", "Delay Time L>R", "8th"},
        {insertionEffectFamily, "Tempo Cross Delay", "8beat Echo", "Delay Time R>L", "8th"},
        {insertionEffectFamily, "Tempo Cross Delay", "Triplet Echo", "Delay Time L>R", "8th/3"},
        {insertionEffectFamily, "Tempo Cross Delay", "Triplet Echo", "Delay Time R>L", "8th/3"},
        {insertionEffectFamily, "Tempo Cross Delay", "2beat Echo", "Delay Time L>R", "2nd"},
        {insertionEffectFamily, "Tempo Cross Delay", "2beat Echo", "Delay Time R>L", "2nd"},
        {insertionEffectFamily, "Tempo Delay Mono", "4beat Echo", "Delay Time", "4th"}, // given
        {insertionEffectFamily, "Tempo Delay Mono", "Mono Out 4beat", "Delay Time", "4th"},
        {insertionEffectFamily, "Tempo Delay Mono", "Dotted 8th Echo", "Delay Time", "8th."},
        {insertionEffectFamily, "Tempo Delay Mono", "8beat Echo", "Delay Time", "8th"},
        {insertionEffectFamily, "Tempo Delay Mono", "Mono Out Dot8", "Delay Time", "8th."},
        {insertionEffectFamily, "Tempo Delay Mono", "Mono Out 8beat", "Delay Time", "8th"},
        {insertionEffectFamily, "Tempo Delay Mono", "Triplet Echo", "Delay Time", "8th/3"},
        {insertionEffectFamily, "Tempo Delay Mono", "Triplet Mono", "Delay Time", "8th/3"},
        {insertionEffectFamily, "Tempo Delay Stereo", "4beat Echo", "Delay Time", "4th"},
        {insertionEffectFamily, "Tempo Delay Stereo", "Dotted 8th Echo", "Delay Time", "8th."},
        {insertionEffectFamily, "Tempo Delay Stereo", "8beat Echo", "Delay Time", "8th"},
        {chorusEffectFamily, "Tempo Delay Stereo", "Triplet Echo", "Delay Time", "8th/3"},
        {insertionEffectFamily, "QRT Phaser Mono", "Deep Six", "Stage", "6"},
        {insertionEffectFamily, "QRT Phaser Mono", "Deep Eight", "Stage", "8"},
        {insertionEffectFamily, "QRT Phaser Mono", "Lite Eight", "Stage", "8"},
        {insertionEffectFamily, "QRT Phaser Mono", "Red Twelve", "Stage", "12"},
        {chorusEffectFamily, "QRT Phaser Mono", "Blue Sixteen", "Stage", "16"},
        {insertionEffectFamily, "QRT Phaser Stereo", "Deep Six", "Stage", "6"},
        {insertionEffectFamily, "QRT Phaser Stereo", "Deep Eight", "Stage", "8"},
        {insertionEffectFamily, "Dynamic Flanger", "Follow", "Direction", "up"},
        {insertionEffectFamily, "Dynamic Flanger", "Reverse", "Direction", "down"},
        {insertionEffectFamily, "Dynamic Phaser", "Follow", "Direction", "up"},
        {insertionEffectFamily, "Dynamic Phaser", "Reverse", "Direction", "down"},
        {insertionEffectFamily, "QRT Touch Wah", "Follow", "Direction", "up"},
        {insertionEffectFamily, "QRT Touch Wah", "Reverse", "Direction", "down"},
        {insertionEffectFamily, "QRT Auto Wah", "Low", "Type", "Low"},
        {insertionEffectFamily, "QRT Auto Wah", "High", "Type", "High"},
        {insertionEffectFamily, "QRT Auto Wah", "For Bass", "Type", "Bass"},
        {insertionEffectFamily, "QRT Touch Wah", "For Bass", "Type", "Bass"},
        {insertionEffectFamily, "QRT Pedal Wah", "Low", "Type", "Low"},
        {insertionEffectFamily, "QRT Pedal Wah", "High", "Type", "High"},
        {insertionEffectFamily, "AMP Simulator 1", "Stack1", "Speaker Type", "Stack"},
        {insertionEffectFamily, "AMP Simulator 1", "Stack2", "Speaker Type", "Stack"},
        {insertionEffectFamily, "AMP Simulator 1", "Twin Boost", "Speaker Type", "Twin"},
        {insertionEffectFamily, "AMP Simulator 1", "Transistor", "Device", "tr"},
        {insertionEffectFamily, "AMP Simulator 1", "Fuzz", "Device", "fuzz"},
        {insertionEffectFamily, "AMP Simulator 2", "Stack1", "AMP Type", "stack"},
        {insertionEffectFamily, "AMP Simulator 2", "Stack2", "AMP Type", "stack"},
        {insertionEffectFamily, "AMP Simulator 2", "Combo", "AMP Type", "combo"},
        {insertionEffectFamily, "AMP Simulator 2", "Crunch", "AMP Type", "crunch"},
        {insertionEffectFamily, "AMP Simulator 2", "Hi Gain", "AMP Type", "hi Gain"},
        {insertionEffectFamily, "AMP Simulator 2", "British", "AMP Type", "british"},
        {insertionEffectFamily, "AMP Simulator 2", "Tube Drive", "AMP Type", "tube"},
        {insertionEffectFamily, "AMP Simulator 2", "Tube Clean", "AMP Type", "tube"},
        {insertionEffectFamily, "Lo-Fi", "Old Phone", "Filter Type", "Telephone"},
        {masterEffectFamily, "Lo-Fi", "Old Phone", "Filter Type", "Telephone"},
        {insertionEffectFamily, "Dynamic Filter", "HiPass", "Filter Type", "HPF"},
        {insertionEffectFamily, "Dynamic Filter", "LoPass", "Filter Type", "LPF 12dB"},
        {masterEffectFamily, "Dynamic Filter", "HiPass", "Filter Type", "HPF"},
        {masterEffectFamily, "Dynamic Filter", "LoPass", "Filter Type", "LPF 12dB"},
        {insertionEffectFamily, "Slice", "8th Pan", "Divide Type", "8th"},
        {masterEffectFamily, "Slice", "16th Mute", "Divide Type", "16th"},
        {insertionEffectFamily, "Pitch Change", "Detune", "Pitch 1", "+0"},
        {insertionEffectFamily, "Pitch Change", "Detune", "Pitch 2", "+0"},
        {insertionEffectFamily, "Pitch Change", "Oct Echo", "Pitch 1", "+12"},
        {insertionEffectFamily, "Pitch Change", "Oct Echo", "Pitch 2", "+12"},
        {insertionEffectFamily, "Pitch Change", "Octaver", "Pitch 1", "-12"},
        {insertionEffectFamily, "Pitch Change", "Octaver", "Pitch 2", "+12"},
        {insertionEffectFamily, "Pitch Change", "Plus 4th", "Pitch 1", "+5"},
        {insertionEffectFamily, "Pitch Change", "Plus 4th", "Pitch 2", "+5"},
        {insertionEffectFamily, "Pitch Change", "Minus 4th", "Pitch 1", "-5"},
        {insertionEffectFamily, "Pitch Change", "Minus 4th", "Pitch 2", "-5"},
        {insertionEffectFamily, "Rotary Speaker", "Fast First", "Speed Control", "fast"},
        {insertionEffectFamily, "Early Reflection", "Reverse", "Type", "reverse"},
        {chorusEffectFamily, "Early Reflection", "Reverse", "Type", "reverse"},
        {insertionEffectFamily, "Early Reflection", "Gate", "Type", "random"},
        {insertionEffectFamily, "Delay LR", "Mono", "Delay Time R", "250.0ms"},
        {insertionEffectFamily, "Delay LR", "Doubling", "Feedback Level", "+0"},
        {masterEffectFamily, "Delay LR Stereo", "Doubling", "Feedback Level", "+0"},
        {insertionEffectFamily, "Tremolo", "Stereo Vibrato", "AM Depth", "0"},
        {reverbEffectFamily, "Space Simulator", "Canyon", "Depth", "30.2m"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(shownValue(c.f, c.type, c.preset, c.parameter), c.shown)
            << c.type << " / " << c.preset << " / " << c.parameter;
}


// Looks for presets that would sound alike because they set the same values. Such a pair can
// appear in one family alone: two shared presets that differ just in a slot the family leaves
// unused are equal there, though not in the family that uses the slot.
TEST(EffectTables, PresetsOfATypeDifferInWhatTheFamilyUses) {
    for (Family const& fam : families) {
        EffectFamily const& f = fam.tables;
        for (UINT32 t = 0; t < f.typeSum; ++t) {
            EffectTypeEntry const& type = f.types[t];
            // Collects the values of preset k from the slots in use. All presets of a type use the
            // same slots, so the results have equal length and line up by position.
            auto used = [&](UINT32 k) {
                std::vector<UINT16> v;
                for (UINT32 i = 0; i < f.parameterSum; ++i)
                    if (type.parameters[i].sum != 0) v.push_back(type.templates[k].values[i]);
                return v;
            };
            // Compares each pair once by starting b after a. The 20 presets of "QRT Phaser Mono"
            // give 190 comparisons, and a type with one preset gives none.
            for (UINT32 a = 0; a < type.templateSum; ++a)
                for (UINT32 b = a + 1; b < type.templateSum; ++b)
                    EXPECT_NE(used(a), used(b)) << fam.name << " " << type.name << ": " << type.templates[a].name
                                                << " = " << type.templates[b].name;
        }
    }
}

namespace {

// The quantity a shown text stands for: its leading number, "k" multiplying by
// a thousand, the level below all others as minus infinity.
bool shownQuantity(std::string const& text, double& quantity) {
    // Asks whether the text begins with "-@". There is no number after the sign for strtod to
    // read, so this case has to be handled before the conversion.
    if (text.rfind("-@", 0) == 0) {
        quantity = -std::numeric_limits<double>::infinity();
        return true;
    }
    char* end = nullptr;
    // Reads as far as the number goes and leaves end at the first character after it: "250.0ms"
    // gives 250 and "+12" gives 12. Units are not converted, so the two texts of a comparison have
    // to use the same one.
    quantity = std::strtod(text.c_str(), &end);
    // If nothing could be read, end still points to the start. Texts such as "off" or "no preset"
    // are refused this way and do not pass as 0.
    if (end == text.c_str()) return false;
    // The letter has to follow the number directly, so "2.0k" becomes 2000 and can be compared
    // with a frequency shown as "800".
    if (*end == 'k') quantity *= 1000;
    return true;
}

} // namespace

// Works where a preset name promises more or less of something but no exact value. Comparing what
// is shown, not the stored numbers, keeps the result right even for a list of names that runs from
// high to low.
TEST(EffectTables, PresetNamesOrderTheirValues) {
    // Preset a's parameter p stands above (>) or below (<) preset b's parameter
    // q (q is p when not given), compared as the quantities the values show.
    struct Case {
        EffectFamily const& f;
        char const* type;
        char const* a;
        char const* p;
        // Holds '>' or '<'. The test checks for '>' alone and takes any other character as '<'.
        char op;
        char const* b;
        // With a second parameter a preset can be compared with itself: in "Flat", "PEQ2 F" must
        // lie below "PEQ3 F", which keeps the equaliser's bands in rising order.
        char const* q;
    } const cases[] = {
        {masterEffectFamily, "Multi Band Comp", "Maximizer", "Low Gain", '>', "Basic", nullptr},
        {masterEffectFamily, "Multi Band Comp", "Wild", "High Ratio", '>', "Basic", nullptr},
        {masterEffectFamily, "Multi Band Comp", "Attacky", "Low Attack", '>', "Basic", nullptr},
        {masterEffectFamily, "QRT Compressor 300", "Fast Atk + Boost", "Attack", '<', "Soft Atk + Boost", nullptr},
        {masterEffectFamily, "QRT Compressor 300", "Fast Atk + Boost", "Output Level", '>', "Basic", nullptr},
        {masterEffectFamily, "QRT Compressor 300", "Hard Basic", "Ratio", '>', "Basic", nullptr},
        {masterEffectFamily, "Delay LR Stereo", "Long", "Delay Time L", '>', "Short", nullptr},
        {masterEffectFamily, "Lo-Fi", "Max Lo-Fi", "Sampling Freq. Ctrl", '<', "Lo-Fi", nullptr},
        {masterEffectFamily, "Comp Distortion Delay", "Hard2", "Over Drive", '>', "Hard1", nullptr},
        {reverbEffectFamily, "TVX Hall", "Big Hall", "Reverb Time", '>', "Basic", nullptr},
        {reverbEffectFamily, "TVX Hall", "Gymnasium", "Reverb Time", '>', "Basic", nullptr},
        {reverbEffectFamily, "TVX Hall", "Gymnasium", "Initial Delay", '>', "Basic", nullptr},
        {reverbEffectFamily, "TVX Stage", "Big", "Reverb Time", '>', "Basic", nullptr},
        {reverbEffectFamily, "TVX Stage", "Small", "Reverb Time", '<', "Basic", nullptr},
        {reverbEffectFamily, "TVX Room", "Tight", "Reverb Time", '<', "Basic", nullptr},
        {reverbEffectFamily, "NIMBRA Hall", "Small Hall", "Reverb Time ", '<', "Basic", nullptr},
        {reverbEffectFamily, "NIMBRA Hall", "Church", "Reverb Time ", '>', "Basic", nullptr},
        {reverbEffectFamily, "NIMBRA Hall", "Church", "Room Size", '>', "Small Hall", nullptr},
        {reverbEffectFamily, "NIMBRA Room", "Bedroom", "Room Size", '<', "Garage", nullptr},
        {reverbEffectFamily, "T9 Hall", "Big Hall", "Reverb Time", '>', "Basic", nullptr},
        {reverbEffectFamily, "T9 Room", "Wide", "Initial Delay", '>', "Basic", nullptr},
        {reverbEffectFamily, "T9 Plate", "Short Bright", "Reverb Time", '<', "Basic", nullptr},
        {reverbEffectFamily, "T9 Plate", "Bright Vocal", "LPF Cutoff", '>', "Smooth Vocal", nullptr},
        {reverbEffectFamily, "Space Simulator", "Canyon", "Width", '>', "Small Room", nullptr},
        {reverbEffectFamily, "Space Simulator", "Canyon", "Reverb Time", '>', "Tunnel", nullptr},
        {chorusEffectFamily, "G Chorus", "Fast", "LFO Speed", '>', "Basic", nullptr},
        {chorusEffectFamily, "G Chorus", "Deep", "PM Depth", '>', "Basic", nullptr},
        {chorusEffectFamily, "G Chorus", "Bright", "EQ High Gain", '>', "Basic", nullptr},
        {chorusEffectFamily, "TVX Chorus", "Slow", "LFO Speed", '<', "Basic", nullptr},
        {chorusEffectFamily, "Symphonic", "Fast", "LFO Speed", '>', "Basic", nullptr},
        {chorusEffectFamily, "Symphonic", "Slow", "LFO Speed", '<', "Basic", nullptr},
        {chorusEffectFamily, "Cross Delay", "Long", "Delay Time L>R", '>', "Short", nullptr},
        {chorusEffectFamily, "Cross Delay", "Very Long", "Delay Time L>R", '>', "Long", nullptr},
        {chorusEffectFamily, "QRT Flanger", "Mad Mod", "Speed", '>', "Basic", nullptr},
        {chorusEffectFamily, "Tempo Phaser", "Deep Phase", "LFO Depth", '>', "Basic", nullptr},
        {insertionEffectFamily, "Delay LR", "Long", "Delay Time L", '>', "Short", nullptr},
        {insertionEffectFamily, "Delay LR", "Very Long", "Delay Time L", '>', "Long", nullptr},
        {insertionEffectFamily, "Delay LR", "Doubling", "Delay Time L", '<', "Short", nullptr},
        {insertionEffectFamily, "Delay LR", "Long", "Feedback Level", '>', "Short", nullptr},
        {insertionEffectFamily, "Delay LR", "Analog Delay", "EQ High Frequency", '<', "Basic", nullptr},
        {insertionEffectFamily, "Tremolo", "Fast", "LFO Speed", '>', "Slow", nullptr},
        {insertionEffectFamily, "Tremolo", "Super Fast", "LFO Speed", '>', "Fast", nullptr},
        {insertionEffectFamily, "Auto Pan", "Super Slow", "LFO Speed", '<', "Smooth", nullptr},
        {insertionEffectFamily, "Rotary Speaker", "Heavy Rotor", "Drive Rotor", '>', "Basic", nullptr},
        {insertionEffectFamily, "AMP Simulator 1", "Modern", "Over Drive", '>', "US-Clean", nullptr},
        {insertionEffectFamily, "Comp Distortion", "Booster", "Drive", '<', "Basic", nullptr},
        {insertionEffectFamily, "Comp Distortion", "Long Lead", "Threshold", '<', "Basic", nullptr},
        {insertionEffectFamily, "Comp Distortion Delay", "Grunge", "Presence", '<', "Hard1", nullptr},
        {insertionEffectFamily, "Classic Compressor", "Gate", "Release", '<', "Basic", nullptr},
        {insertionEffectFamily, "Classic Compressor", "Pack Comp", "Ratio", '>', "Basic", nullptr},
        {insertionEffectFamily, "Classic Compressor", "Attack", "Attack", '>', "Basic", nullptr},
        {insertionEffectFamily, "QRT Compressor 300", "Hard Atk + Boost", "Ratio", '>', "Soft Atk + Boost", nullptr},
        {insertionEffectFamily, "QRT Compressor 300", "Punchy Master", "Attack", '>', "Basic", nullptr},
        {insertionEffectFamily, "QRT Auto Wah", "High", "Top", '>', "Low", nullptr},
        {insertionEffectFamily, "QRT Auto Wah", "For Bass", "Top", '<', "Low", nullptr},
        {insertionEffectFamily, "QRT Touch Wah", "Hi Q", "Resonance Offset", '>', "Follow", nullptr},
        {insertionEffectFamily, "QRT Pedal Wah", "High", "Bottom", '>', "Low", nullptr},
        {insertionEffectFamily, "Lo-Fi", "Max Lo-Fi", "Word Length", '<', "Lo-Fi", nullptr},
        {insertionEffectFamily, "Lo-Fi", "Overload", "Output Gain", '>', "Lo-Fi", nullptr},
        {insertionEffectFamily, "QRT EQ 500", "Flat", "PEQ2 F", '<', "Flat", "PEQ3 F"},
        {insertionEffectFamily, "QRT EQ 500", "Flat", "PEQ3 F", '<', "Flat", "PEQ4 F"},
        {insertionEffectFamily, "QRT EQ 500", "Flat", "PEQ4 F", '<', "Flat", "HSH F"},
        {insertionEffectFamily, "QRT EQ 500", "Radio Speaker", "LSH F", '>', "Flat", nullptr},
        {insertionEffectFamily, "QRT EQ 500", "Radio Speaker", "HSH F", '<', "Flat", nullptr},
        {insertionEffectFamily, "Pitch Change", "Step Up", "Pitch 1", '>', "Detune", nullptr},
        {insertionEffectFamily, "Pitch Change", "Step Down", "Pitch 1", '<', "Detune", nullptr},
        {insertionEffectFamily, "Early Reflection", "Far", "Room Size", '>', "Close", nullptr},
        {insertionEffectFamily, "Early Reflection", "Far", "Initial Delay", '>', "Close", nullptr},
        {insertionEffectFamily, "Early Reflection", "Gate", "Liveness", '<', "Close", nullptr},
        {insertionEffectFamily, "Harmonic Enhancer", "Hi Edge", "HPF Cutoff", '>', "Edge", nullptr},
        {insertionEffectFamily, "Harmonic Enhancer", "Mid Edge", "HPF Cutoff", '<', "Edge", nullptr},
        {insertionEffectFamily, "Ensemble Detune", "Deep Wide", "Detune", '>', "Basic", nullptr},
        {insertionEffectFamily, "Ring Modulator", "Crazy", "LFO Depth", '>', "Basic", nullptr},
        // One preset per type in this family: the vocoder's bands rise towards the top.
        {insertionLEffectFamily, "Vocoder", "Basic", "BPF10 Gain", '>', "Basic", "BPF1 Gain"},
        {insertionLEffectFamily, "Vocoder", "Basic", "Inst Input Level", '>', "Basic", "Noise Input Level"},
    };
    // The comparisons are strict, so two equal values fail in either direction.
    for (Case const& c : cases) {
        char const* q = c.q ? c.q : c.p;
        SCOPED_TRACE(std::string(c.type) + ": " + c.a + " " + c.p + " " + c.op + " " + c.b + " " + q);
        const std::string left = shownValue(c.f, c.type, c.a, c.p), right = shownValue(c.f, c.type, c.b, q);
        double l = 0, r = 0;
        // Fatal, because without a number on each side the comparison would mean nothing. A name
        // that was not found ends up here too, and the message then shows the text that shownValue
        // gave as the reason.
        ASSERT_TRUE(shownQuantity(left, l)) << left;
        ASSERT_TRUE(shownQuantity(right, r)) << right;
        if (c.op == '>')
            EXPECT_GT(l, r) << left << " / " << right;
        else
            EXPECT_LT(l, r) << left << " / " << right;
    }
}
