#include "EffectNumberRows.h"

#include "instrument/effects/EffectFamily.h"
#include "instrument/effects/EffectParameterLists.h"
#include "instrument/effects/EffectTables.h"
#include "instrument/effects/EffectTemplates.h"
#include "instrument/effects/EffectValueNames.h"
#include "instrument/model/ValueStrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace CMA_tollan;

namespace {

struct Family {
    char const* name;
    EffectFamily const& tables;
};
const Family families[] = {
    {"master", masterEffectFamily},       {"reverb", reverbEffectFamily},       {"chorus", chorusEffectFamily},
    {"insertion", insertionEffectFamily}, {"insertionL", insertionLEffectFamily},
};

// Every value-name list the effect parameters may point at, with its length.
struct NamedList {
    char const* const* texts;
    UINT32 size;
};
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

UINT32 listSize(char const* const* texts) {
    for (NamedList const& l : knownLists)
        if (l.texts == texts) return l.size;
    return 0;
}

int typeIndexIn(EffectNumberRow const& row, std::string const& family) {
    if (family == "master") return row.master;
    if (family == "reverb") return row.reverb;
    if (family == "chorus") return row.chorus;
    if (family == "insertion") return row.insertion;
    return row.insertionL;
}

std::vector<UINT16> values(EffectTemplateEntry const& t, UINT32 n) { return {t.values, t.values + n}; }

} // namespace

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
        EXPECT_STREQ(c.f.types[c.f.defaultType].name, c.defaultName);
    }
}

TEST(EffectTables, NumbersAndIndicesFollowTheInstrumentTable) {
    UINT32 offered[5] = {};
    for (EffectNumberRow const& row : effectNumberRows) {
        for (UINT32 f = 0; f < 5; ++f) {
            int idx = typeIndexIn(row, families[f].name);
            if (idx < 0) continue;
            ++offered[f];
            EffectFamily const& t = families[f].tables;
            SCOPED_TRACE(std::string(families[f].name) + " " + row.name);
            ASSERT_LT(UINT32(idx), t.typeSum);
            EXPECT_EQ(t.banks[idx].msb, row.msb);
            EXPECT_EQ(t.banks[idx].lsb, row.lsb);
            std::string expected = row.name;
            if (expected == "Thru" && (f == 1 || f == 2)) expected = "No Effect";
            EXPECT_EQ(std::string(t.types[idx].name), expected);
            EXPECT_EQ(t.types[idx].templateSum, row.templates);
            EXPECT_EQ(searchEffectType(t, UINT16(row.msb), UINT16(row.lsb)), idx);
        }
    }
    for (UINT32 f = 0; f < 5; ++f) EXPECT_EQ(offered[f], families[f].tables.typeSum) << families[f].name;
}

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
        ASSERT_EQ(c.names.size(), c.f.categorySum);
        for (UINT32 i = 0; i < c.f.categorySum; ++i) {
            EffectCategoryEntry const& e = c.f.categories[i];
            EXPECT_EQ(std::string(e.name) + "/" + e.shortName + "/" + std::to_string(e.firstType), c.names[i]);
            EXPECT_EQ(std::strlen(e.shortName), 3u);
        }
    }
}

TEST(EffectTables, EveryTypeSitsInTheCategoryOfTheInstrumentTable) {
    // insertion categories by type, as the instrument lists them
    const UINT32 insertionCategoryOf[54] = {0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6,
                                             6, 7, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 11, 11, 11, 11, 12,
                                             12, 12, 12, 12, 12};
    for (UINT16 t = 0; t < 54; ++t) EXPECT_EQ(searchEffectCategory(insertionEffectFamily, t), insertionCategoryOf[t]) << t;
    const UINT32 masterCategoryOf[9] = {0, 1, 2, 2, 3, 4, 4, 4, 4};
    for (UINT16 t = 0; t < 9; ++t) EXPECT_EQ(searchEffectCategory(masterEffectFamily, t), masterCategoryOf[t]) << t;
    EXPECT_EQ(searchEffectCategory(chorusEffectFamily, 22), 6);
    EXPECT_EQ(searchEffectCategory(chorusEffectFamily, 11), 3);
    EXPECT_EQ(searchEffectCategory(reverbEffectFamily, 9), 1);
    EXPECT_EQ(searchEffectCategory(insertionLEffectFamily, 1), 1);
}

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
                    continue;
                }
                EXPECT_LE(e.minimum, e.maximum);
                EXPECT_EQ(e.sum, UINT32(e.maximum - e.minimum + 1));
                EXPECT_TRUE(e.displayKind == EffectDisplay_Plain || e.displayKind == EffectDisplay_DelayTime);
                if (e.valueStrings) {
                    UINT32 size = listSize(e.valueStrings);
                    ASSERT_NE(size, 0u) << "unknown names list";
                    EXPECT_GT(size, UINT32(e.maximum)); // names are indexed by the value
                }
            }
        }
    }
}

TEST(EffectTables, PresetsLieInTheirParametersRanges) {
    for (Family const& fam : families) {
        EffectFamily const& f = fam.tables;
        for (UINT32 t = 0; t < f.typeSum; ++t) {
            EffectTypeEntry const& type = f.types[t];
            ASSERT_GE(type.templateSum, 1u);
            for (UINT32 k = 0; k < type.templateSum; ++k) {
                ASSERT_NE(type.templates[k].values, nullptr);
                ASSERT_NE(type.templates[k].name, nullptr);
                for (UINT32 i = 0; i < f.parameterSum; ++i) {
                    EffectParamSpecEntry const& e = type.parameters[i];
                    UINT16 v = type.templates[k].values[i];
                    SCOPED_TRACE(std::string(fam.name) + " " + type.name + "/" + type.templates[k].name + " slot " +
                                 std::to_string(i + 1));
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
                    if (f->types[t].parameters[i].sum == 0) {
                        EXPECT_EQ(f->types[t].templates[k].values[i], 0) << f->types[t].name;
                    }
                }
    }
}

TEST(EffectTables, TypeZeroHasOnePresetExceptInTheMasterFamily) {
    for (EffectFamily const* f : {&reverbEffectFamily, &chorusEffectFamily, &insertionEffectFamily}) {
        ASSERT_EQ(f->types[0].templateSum, 1u);
        EXPECT_STREQ(f->types[0].templates[0].name, "No Template");
        EXPECT_EQ(values(f->types[0].templates[0], 16), std::vector<UINT16>(16, 0));
    }
    ASSERT_EQ(insertionLEffectFamily.types[0].templateSum, 1u);
    EXPECT_STREQ(insertionLEffectFamily.types[0].templates[0].name, "---");
    EXPECT_EQ(values(insertionLEffectFamily.types[0].templates[0], 32), std::vector<UINT16>(32, 0));
    // The master family has no "Thru": its type 0 is "Delay LR Stereo" with its seven presets.
    EXPECT_STREQ(masterEffectFamily.types[0].name, "Delay LR Stereo");
    EXPECT_EQ(masterEffectFamily.types[0].templateSum, 7u);
}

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
        ASSERT_EQ(c.f.types[c.type].templateSum, c.names.size()) << c.f.types[c.type].name;
        for (UINT32 k = 0; k < c.names.size(); ++k) EXPECT_EQ(c.f.types[c.type].templates[k].name, c.names[k]);
    }
    UINT32 insertionPresets = 0;
    for (UINT32 t = 0; t < insertionTypeSum; ++t) insertionPresets += insertionParameterSpecTable[t].templateSum;
    EXPECT_EQ(insertionPresets, 290u); // the counts of the instrument's table, "Thru" included
}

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

TEST(EffectTables, FamiliesShareThePresetsOfTheTypesTheyShare) {
    for (UINT32 t = 0; t < chorusTypeSum; ++t) {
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
        bool own = t == 1 || t == 2 || t == 3 || t == 6; // the master family's own presets
        EXPECT_EQ(masterParameterSpecTable[t].templates == insertionParameterSpecTable[ins].templates, !own)
            << masterParameterSpecTable[t].name;
        ASSERT_EQ(masterParameterSpecTable[t].templateSum, insertionParameterSpecTable[ins].templateSum);
        for (UINT32 k = 0; k < masterParameterSpecTable[t].templateSum; ++k)
            EXPECT_STREQ(masterParameterSpecTable[t].templates[k].name, insertionParameterSpecTable[ins].templates[k].name);
    }
    // The master "Multi Band Comp" thresholds sit four to six steps lower.
    for (UINT32 k = 0; k < masterParameterSpecTable[3].templateSum; ++k)
        for (UINT32 slot : {1u, 5u, 9u}) {
            int diff = int(insertionParameterSpecTable[34].templates[k].values[slot]) -
                       int(masterParameterSpecTable[3].templates[k].values[slot]);
            EXPECT_GE(diff, 0);
            EXPECT_LE(diff, 6);
        }
    EXPECT_EQ(&chorusTemplate_G_CHORUS[0], &insertionTemplate_G_CHORUS[0]);
    EXPECT_EQ(&masterTemplate_SLICE[0], &insertionTemplate_SLICE[0]);
}

TEST(EffectTables, DerivedListsFollowTheirInsertionList) {
    auto same = [](EffectParamSpecEntry const& a, EffectParamSpecEntry const& b) {
        return std::string(a.name) == b.name && a.sum == b.sum && a.maximum == b.maximum && a.minimum == b.minimum &&
               a.center == b.center && a.valueStrings == b.valueStrings && a.displayKind == b.displayKind;
    };
    for (UINT32 t = 1; t < chorusTypeSum; ++t) {
        UINT16 ins = searchEffectType(insertionEffectFamily, chorusTypeTable[t].msb, chorusTypeTable[t].lsb);
        std::string name = chorusParameterSpecTable[t].name;
        UINT32 unused = name == "QRT Flanger" ? 7 : (name.rfind("QRT Phaser", 0) == 0 ? 0 : 10);
        for (UINT32 i = 0; i < 16; ++i) {
            EffectParamSpecEntry const& c = chorusParameterSpecTable[t].parameters[i];
            if (i + 1 == unused)
                EXPECT_EQ(c.sum, 0u) << name;
            else
                EXPECT_TRUE(same(c, insertionParameterSpecTable[ins].parameters[i])) << name << " slot " << i + 1;
        }
    }
    EffectParamSpecEntry const* reverbTvx = reverbTypeTVXHallParameterSpec.data();
    EXPECT_EQ(reverbTvx[9].sum, 0u);
    EXPECT_STREQ(reverbTvx[2].name, "Initial Delay");
    EXPECT_EQ(reverbTvx[2].maximum, 127);
    EXPECT_EQ(reverbTvx[10].maximum, 127);
    EXPECT_EQ(effectTypeTVXHallParameterSpec[2].maximum, 63);
    EXPECT_EQ(reverbTypeT9HallParameterSpec[10].maximum, 127);
}

TEST(EffectTables, TellingParameterRows) {
    EffectParamSpecEntry const& crossL = insertionParameterSpecTable[4].parameters[0];
    EXPECT_STREQ(crossL.name, "Delay Time L>R");
    EXPECT_EQ(crossL.minimum, 1);
    EXPECT_EQ(crossL.maximum, 16383);
    EXPECT_EQ(crossL.displayKind, EffectDisplay_DelayTime);
    EffectParamSpecEntry const& lpf = insertionParameterSpecTable[1].parameters[4];
    EXPECT_STREQ(lpf.name, "LPF Cutoff");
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
    EXPECT_STREQ(insertionLParameterSpecTable[1].parameters[23].name, "BPF10 Gain");
    EXPECT_STREQ(insertionLParameterSpecTable[1].parameters[24].name, "---");
    // Names are kept as they stand, trailing blanks included.
    EXPECT_STREQ(reverbParameterSpecTable[1].parameters[0].name, "Reverb Time ");
    EXPECT_STREQ(insertionParameterSpecTable[38].parameters[7].name, "Emphasis ");
    for (UINT32 i = 0; i < 16; ++i) EXPECT_EQ(insertionParameterSpecTable[0].parameters[i].sum, 0u);
}

namespace {

EffectTypeEntry const* typeNamed(EffectFamily const& f, char const* name) {
    for (UINT32 t = 0; t < f.typeSum; ++t)
        if (std::strcmp(f.types[t].name, name) == 0) return &f.types[t];
    return nullptr;
}

EffectTemplateEntry const* presetNamed(EffectTypeEntry const& type, char const* name) {
    for (UINT32 k = 0; k < type.templateSum; ++k)
        if (std::strcmp(type.templates[k].name, name) == 0) return &type.templates[k];
    return nullptr;
}

// The text a preset shows for the parameter of that name, or "" when it has none.
std::string shownValue(EffectFamily const& f, char const* typeName, char const* presetName, char const* parameter) {
    EffectTypeEntry const* type = typeNamed(f, typeName);
    if (!type) return "no type";
    EffectTemplateEntry const* preset = presetNamed(*type, presetName);
    if (!preset) return "no preset";
    for (UINT32 i = 0; i < f.parameterSum; ++i) {
        EffectParamSpecEntry const& e = type->parameters[i];
        if (e.sum == 0 || std::strcmp(e.name, parameter) != 0) continue;
        const UINT16 v = preset->values[i];
        return e.valueStrings ? e.valueStrings[v] : std::to_string(v);
    }
    return "no parameter";
}

} // namespace

TEST(EffectTables, PresetsTheTextDoesNotGiveHoldWhatTheirNamesSay) {
    struct Case {
        EffectFamily const& f;
        char const* type;
        char const* preset;
        char const* parameter;
        char const* shown;
    } const cases[] = {
        {insertionEffectFamily, "QRT EQ 500", "Flat", "LSH G", "0.0dB"},
        {insertionEffectFamily, "QRT EQ 500", "Flat", "PEQ2 G", "0.0dB"},
        {insertionEffectFamily, "QRT EQ 500", "Flat", "PEQ3 G", "0.0dB"},
        {insertionEffectFamily, "QRT EQ 500", "Flat", "PEQ4 G", "0.0dB"},
        {insertionEffectFamily, "QRT EQ 500", "Flat", "HSH G", "0.0dB"},
        {insertionEffectFamily, "QRT EQ 500", "Flat", "OUTPUT", "0.0dB"},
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
        {insertionEffectFamily, "Pitch Change", "Octaver", "Pitch 1", "-12"},
        {insertionEffectFamily, "Pitch Change", "Plus 4th", "Pitch 1", "+5"},
        {insertionEffectFamily, "Pitch Change", "Minus 4th", "Pitch 1", "-5"},
        {insertionEffectFamily, "Rotary Speaker", "Fast First", "Speed Control", "fast"},
        {insertionEffectFamily, "Early Reflection", "Reverse", "Type", "reverse"},
        {chorusEffectFamily, "Early Reflection", "Reverse", "Type", "reverse"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(shownValue(c.f, c.type, c.preset, c.parameter), c.shown)
            << c.type << " / " << c.preset << " / " << c.parameter;
}

TEST(EffectTables, APresetWhoseNameFixesNothingHoldsItsTypesFirstPreset) {
    struct Case {
        EffectFamily const& f;
        char const* type;
        char const* preset;
        char const* first;
    } const cases[] = {
        {insertionEffectFamily, "G Chorus", "Fast", "Basic"},
        {insertionEffectFamily, "QRT Compressor 300", "Comp Sustainer", "Basic"},
        {masterEffectFamily, "QRT Compressor 300", "Pinched", "Basic"},
        {reverbEffectFamily, "NIMBRA Hall", "Church", "Basic"},
        {insertionEffectFamily, "TVX Hall", "Gymnasium", "Basic"},
        {insertionEffectFamily, "Multi Band Comp", "Maximizer", "Basic"},
        // A flat EQ starts the type: the others are flat too.
        {insertionEffectFamily, "QRT EQ 500", "Radio Speaker", "Flat"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " / " + c.preset);
        EffectTypeEntry const* type = typeNamed(c.f, c.type);
        ASSERT_NE(type, nullptr);
        EffectTemplateEntry const* preset = presetNamed(*type, c.preset);
        EffectTemplateEntry const* first = presetNamed(*type, c.first);
        ASSERT_NE(preset, nullptr);
        ASSERT_EQ(first, &type->templates[0]);
        EXPECT_EQ(values(*preset, c.f.parameterSum), values(*first, c.f.parameterSum));
    }
}
