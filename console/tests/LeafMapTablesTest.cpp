// The editor's address tables on their own: blocks, names, leaf indices, the
// unassigned numbers, the twin runs and the editor state's value names.
#include "console/LeafMapTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

using namespace Vorn_LeafMaps;

// Walks the rows and then the numbers 1 to 216, so the table and the lookup are checked against
// each other. A number must belong to exactly one row or be listed as unassigned, and the address
// total catches a changed copy, part or parameter count.
TEST(LeafMapTables, FortyFourBlockNamesCoverEveryAssignedNumberOnce) {
    std::set<std::string> names;
    std::set<int> numbers;
    UINT32 addresses = 0;
    for (const LeafMapBlock& row : leafMapBlocks) {
        names.insert(row.name);
        // A row stands for a run of consecutive block numbers, one for each copy. The insertion
        // fails on a number that an earlier row has already claimed.
        for (int b = row.block; b <= row.lastBlock(); ++b)
            EXPECT_TRUE(numbers.insert(b).second) << "block " << b << " in two rows";
        // Parts are asked for each parameter, since they can differ within a block: in block 216
        // parameter 1 has one part and parameter 15 has sixteen. Every copy of the block repeats
        // them all.
        for (std::size_t i = 0; i < row.parameterSum(); ++i)
            addresses += UINT32(row.copies) * row.partsOf(i);
    }
    EXPECT_EQ(names.size(), 44u);
    EXPECT_EQ(addresses, 164365u);
    // These numbers lie inside the range but belong to no row. Assigning one means taking it out
    // here and correcting the totals above.
    const std::set<int> unassigned{12, 17, 34, 35, 49, 50, 57, 211};
    for (int b = 1; b <= 216; ++b) {
        // Starts at -1 so that a lookup that finds the row but forgets the copy fails the sum
        // below.
        int copy = -1;
        const LeafMapBlock* row = findLeafMapBlock(static_cast<SINT16>(b), &copy);
        if (unassigned.count(b)) {
            EXPECT_EQ(row, nullptr) << "block " << b;
            EXPECT_EQ(numbers.count(b), 0u);
            continue;
        }
        ASSERT_NE(row, nullptr) << "block " << b;
        // The copy counts from the row's first block: 135 is found in the row starting at 63, with
        // copy 72.
        EXPECT_EQ(row->block + copy, b);
    }
    // Just outside both ends, and well outside, the lookup must return null instead of reading
    // past the table.
    for (int b : {0, -1, 217, 300})
        EXPECT_EQ(findLeafMapBlock(static_cast<SINT16>(b)), nullptr) << b;
}

// The cases sit on the edges where one run of copies ends and the next begins: 135 is the last
// copy of one element block, 136 the first of the other, and 208 its last, so both have 73 copies.
TEST(LeafMapTables, CopiesOfBlocksSideBySide) {
    struct Case {
        int block;
        const char* name;
        int copy;
    };
    const Case cases[] = {
        {5, "kSystemQuickSetup", 0},
        {7, "kSystemQuickSetup", 2},
        {10, "kSystemQuickSetupParam8", 2},
        {25, "kSystemMicroTuning", 7},
        {26, "kSystemMicroTuningParam8", 0},
        {33, "kSystemMicroTuningParam8", 7},
        {62, "kVoiceInsertionBlockParam16", 1},
        {63, "kVoiceElementParam8", 0},
        {68, "kVoiceElementParam8", 5},
        {135, "kVoiceElementParam8", 72},
        {136, "kVoiceElementParam16", 0},
        {208, "kVoiceElementParam16", 72},
        {209, "kVoiceAuditionParam8", 0},
        {214, "kVoiceInsertionBlockMeter", 1},
        {216, "kEditorState", 0},
    };
    for (const Case& c : cases) {
        int copy = -1;
        const LeafMapBlock* row = findLeafMapBlock(static_cast<SINT16>(c.block), &copy);
        ASSERT_NE(row, nullptr) << c.block;
        EXPECT_STREQ(row->name, c.name) << c.block;
        EXPECT_EQ(copy, c.copy) << c.block;
        // The name leads to the very same row as the number, so the two results can be compared as
        // pointers. A name alone says nothing about the copy.
        EXPECT_EQ(findLeafMapBlock(c.name), row);
    }
    // The whole name has to match; one that merely ends in a known name finds nothing, and neither
    // does a null name.
    EXPECT_EQ(findLeafMapBlock("00kVoiceElementParam8"), nullptr);
    EXPECT_EQ(findLeafMapBlock(static_cast<const char*>(nullptr)), nullptr);
}

// Parameter numbers start at 1 and leaf indices at 0, but one cannot be computed from the other.
// In block 1 parameter 7 has index 6 and parameter 8 has index 16, and in block 4 the order is
// even reversed: parameter 1 has index 4, parameter 2 index 3.
TEST(LeafMapTables, ParameterNamesAndLeafIndices) {
    struct Case {
        int block;
        int parameter;
        const char* name;
        UINT32 index;
    };
    // Block 37 has no parameter 1 or 2 and begins at 3. In block 58 two parameters share index 0,
    // so an index does not always identify one parameter.
    const Case cases[] = {
        {1, 1, "kMasterVolume", 0},
        {1, 7, "kLayer1to4PartsSwitch", 6},
        {1, 8, "kReceiveTransmitBankSelect", 16},
        {1, 10, "kPowerOnMode", 23},
        {1, 23, "kAssignableSwitch2Assign", 41},
        {1, 24, "kDeviceNumber", 43},
        {4, 1, "kChangeExecute", 4},
        {4, 2, "kChangeTrigger", 3},
        {15, 1, "kCurrentSelectPart", 3},
        {15, 2, "kSoloSwitch", 7},
        {33, 12, "kKeyB", 11},
        {37, 3, "kKnobFunctionSelect", 2},
        {37, 27, "kAssignableKnob1Value", 26},
        {37, 28, "kAssignableKnob2Value", 27},
        {39, 3, "kTypeIndex", 2},
        {44, 21, "kParameter16", 20},
        {47, 55, "kInsertionSwitch", 54},
        {53, 21, "kAccentVelocityThreashold", 20},
        {53, 36, "kAssignGateTimeRateOffsetSf5", 35},
        {58, 1, "kName", 0},
        {58, 2, "kType", 0},
        {59, 6, "kPan", 5},
        {59, 7, "kAegAttackTime", 7},
        {59, 18, "kAssignableKnob2Value", 18},
        {59, 19, "kNumberOfElement", 22},
        {59, 53, "kControllerSet6Depth", 56},
        {59, 89, "kLfoRandomSpeedDepth", 92},
        {63, 4, "kReciveNoteOff", 3},
        {63, 35, "kLevelVelocitySnesitivity", 34},
        {68, 2, "kWaveSelect", 1},
        {100, 84, "kFilterType", 83},
        {135, 106, "kFegLevelVelocityCurbe", 105},
        {135, 136, "kCommonLfoBox3DepthRatio", 135},
        {136, 1, "kWaveNumber", 0},
        {210, 1, "kPhraseNumber", 0},
    };
    for (const Case& c : cases) {
        const auto block = static_cast<SINT16>(c.block);
        const auto parameter = static_cast<SINT16>(c.parameter);
        EXPECT_STREQ(leafMapParameterName(block, parameter), c.name) << c.block << "/" << c.parameter;
        // 999 is not the index of any case, so a lookup that reports success without writing the
        // index is noticed.
        UINT32 index = 999;
        EXPECT_TRUE(leafMapLeafIndex(block, parameter, index)) << c.block << "/" << c.parameter;
        EXPECT_EQ(index, c.index) << c.block << "/" << c.parameter;
    }
    // Names and leaves are separate questions: a parameter of block 216 has a name, yet asking for
    // its leaf fails.
    EXPECT_STREQ(leafMapParameterName(216, 3), "kOnline");
    EXPECT_STREQ(leafMapParameterName(214, 1), "kLevelMeter");
    UINT32 index = 999;
    EXPECT_FALSE(leafMapLeafIndex(216, 3, index)) << "inside values have no leaf";
    // On failure the caller's variable keeps its old value.
    EXPECT_EQ(index, 999u);
}

TEST(LeafMapTables, ParametersPastAListHaveNoNameAndNoLeaf) {
    // Zero, the number after the last parameter, the holes within block 37, and blocks that are
    // unassigned or out of range. Block 1 ends at 24, so 25 is the first to fail.
    const std::pair<int, int> cases[] = {{1, 0},   {1, 25},  {2, 2},    {37, 1},   {37, 2},    {37, 4},
                                         {37, 29}, {59, 90}, {63, 0},   {63, 137}, {135, 137}, {136, 2},
                                         {215, 5}, {216, 0}, {216, 16}, {12, 1},   {211, 1},   {217, 1}};
    for (const auto& [block, parameter] : cases) {
        EXPECT_EQ(leafMapParameterName(static_cast<SINT16>(block), static_cast<SINT16>(parameter)), nullptr)
            << block << "/" << parameter;
        UINT32 index = 999;
        EXPECT_FALSE(leafMapLeafIndex(static_cast<SINT16>(block), static_cast<SINT16>(parameter), index))
            << block << "/" << parameter;
    }
}

// A name asked for by leaf index: an index that no parameter of the block uses,
// past the list or in one of its gaps, names nothing.
TEST(LeafMapTables, NameOfALeafIndexPastTheListIsNoName) {
    // Goes the opposite way to the leaf lookup, from index to name, and has to give null wherever
    // no single parameter answers to the index.
    struct Case {
        int block;
        UINT32 index;
        const char* name; // null: no name
    };
    // In block 1 index 6 belongs to parameter 7 and index 16 to parameter 8, so 7 falls between
    // them. The largest UINT32 is there because it would turn into -1 as a signed number, or into
    // 0 with one added, and might then pass a range check.
    const Case cases[] = {
        {1, 0, "kMasterVolume"},
        {1, 16, "kReceiveTransmitBankSelect"},
        {1, 43, "kDeviceNumber"},
        {1, 7, nullptr},  // a gap of the system array
        {1, 42, nullptr}, // a gap
        {1, 44, nullptr}, // past the list
        {1, 47, nullptr},
        {4, 4, "kChangeExecute"},
        {4, 0, nullptr},
        {59, 5, "kPan"},
        {59, 6, nullptr}, // the voice's own note shift: no address
        {59, 22, "kNumberOfElement"},
        {59, 92, "kLfoRandomSpeedDepth"},
        {59, 93, nullptr},
        {63, 135, "kCommonLfoBox3DepthRatio"},
        {63, 136, nullptr},
        {135, 136, nullptr},
        {136, 1, nullptr},
        {37, 2, "kKnobFunctionSelect"},
        {37, 3, nullptr},
        {58, 0, nullptr},  // two leaves share the index
        {216, 0, nullptr}, // inside values have no leaf
        {12, 0, nullptr},
        {1, 0xFFFFFFFFu, nullptr},
    };
    for (const Case& c : cases) {
        const char* name = leafMapParameterNameOfLeafIndex(static_cast<SINT16>(c.block), c.index);
        if (c.name)
            EXPECT_STREQ(name, c.name) << c.block << " [" << c.index << "]";
        else
            EXPECT_EQ(name, nullptr) << c.block << " [" << c.index << "]";
    }
}

// Inside values take their range, default and part count from the row itself, so these cases pin
// the numbers that no leaf supplies.
TEST(LeafMapTables, InsideValueRanges) {
    struct Case {
        int block;
        int parameter;
        const char* name;
        SINT32 minimum;
        SINT32 maximum;
        SINT32 defaultValue;
        int parts;
    };
    // Ranges include both ends. The range 0 to 72 of kSelectElement gives 73 values, as many as
    // the element blocks have copies; kMicroTuningNumber, 0 to 7, likewise matches the eight
    // copies of the micro tuning blocks.
    const Case cases[] = {
        {212, 1, "kLevelMeter", 0, 65535, 0, 1},
        {213, 1, "kLevelMeter", 0, 65535, 0, 16},
        {215, 1, "kAll", 0, 1, 0, 1},
        {215, 4, "kVoice", 0, 1, 0, 16},
        {216, 1, "kMode", 0, 6, 5, 1},
        {216, 2, "kModeOnHardwareSide", 0, 6, 5, 1},
        {216, 3, "kOnline", 0, 2, 0, 1},
        {216, 6, "kSelectPartBar", 0, 1, 1, 1},
        {216, 7, "kSelectAudioInputPartBar", 0, 1, 1, 1},
        {216, 8, "kSelectPart", 0, 15, 0, 1},
        {216, 10, "kSelectElement", 0, 72, 0, 1},
        {216, 14, "kMicroTuningNumber", 0, 7, 0, 1},
        {216, 15, "kVoiceChange", 0, 1, 0, 16},
    };
    for (const Case& c : cases) {
        const LeafMapBlock* row = findLeafMapBlock(static_cast<SINT16>(c.block));
        ASSERT_NE(row, nullptr);
        // Checked before the row's inside entries are read, as this source is the one they belong
        // to.
        ASSERT_EQ(row->source, LeafSource::Inside);
        // Turns the parameter number into a slot. The same slot serves both the names and the
        // inside entries, so the two lists must stay in step.
        const int position = row->position(static_cast<SINT16>(c.parameter));
        // Has to stop here on a negative position, which would become a huge index once converted
        // to size_t below.
        ASSERT_GE(position, 0) << c.block << "/" << c.parameter;
        const LeafMapInside& inside = row->inside[static_cast<std::size_t>(position)];
        EXPECT_STREQ(row->parameters[static_cast<std::size_t>(position)], c.name);
        EXPECT_EQ(inside.minimum, c.minimum) << c.name;
        EXPECT_EQ(inside.maximum, c.maximum) << c.name;
        EXPECT_EQ(inside.defaultValue, c.defaultValue) << c.name;
        EXPECT_EQ(inside.parts, c.parts) << c.name;
    }
}

// An element value is a note: the remainder by 12 picks the name and the quotient the octave, so
// 71 is 5 times 12 plus 11, "B  5". A tuning value is shown one higher, 0 as "1" and 7 as "8".
// Outside its range each function gives an empty string, not null, so the result can be shown as
// it is.
TEST(LeafMapTables, EditorStateValueNames) {
    struct Case {
        SINT32 value;
        const char* element;
        const char* tuning;
    };
    // The cases lie on either side of the limits 0, 7 and 72. The last is the lowest 32-bit value,
    // written as a subtraction because its positive counterpart does not fit in an int.
    const Case cases[] = {
        {-1, "", ""},     {0, "C  0", "1"}, {1, "C# 0", "2"},          {7, "G  0", "8"}, {8, "G# 0", ""},
        {11, "B  0", ""}, {12, "C  1", ""}, {13, "C# 1", ""},          {71, "B  5", ""}, {72, "C  6", ""},
        {73, "", ""},     {255, "", ""},    {-2147483647 - 1, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(selectElementValueName(c.value), c.element) << c.value;
        EXPECT_STREQ(microTuningNumberValueName(c.value), c.tuning) << c.value;
    }
}

// A run pairs consecutive parameters of one block with equally many of its twin, both sides
// advancing together. Each address on either side must exist in the block tables, or an edit would
// be passed on to nowhere.
TEST(LeafMapTables, TwinRunsPairAddressesTheTablesKnow) {
    UINT32 pairs = 0;
    for (const LeafMapTwinRun& run : leafMapTwinRuns) {
        const LeafMapBlock* row = findLeafMapBlock(run.block);
        ASSERT_NE(row, nullptr) << run.block;
        // A run may cover fewer parts than its block has, but not more.
        EXPECT_LE(run.parts, row->parts) << run.block;
        for (int k = 0; k < run.count; ++k) {
            EXPECT_GE(row->position(static_cast<SINT16>(run.first + k)), 0)
                << run.block << "/" << run.first + k;
            // Twin block 0 means that the run names no block of these tables as its twin, so there
            // is no second side to look up.
            if (run.twinBlock != 0) {
                const LeafMapBlock* twin = findLeafMapBlock(run.twinBlock);
                ASSERT_NE(twin, nullptr);
                EXPECT_GE(twin->position(static_cast<SINT16>(run.twinParameter + k)), 0)
                    << run.twinBlock << "/" << run.twinParameter + k;
            }
        }
        // Each parameter of a run counts once for each part. The sum must equal the constant,
        // which therefore has to change together with the runs.
        pairs += UINT32(run.count) * run.parts;
    }
    EXPECT_EQ(pairs, kLeafMapTwinSum);
    // The multi-mode names and their voice-mode twins say the same thing.
    const std::pair<std::pair<int, int>, std::pair<int, int>> named[] = {
        {{37, 3}, {59, 5}},  {{37, 27}, {59, 17}}, {{47, 3}, {59, 22}},  {{47, 12}, {59, 20}},
        {{47, 13}, {59, 6}}, {{47, 44}, {59, 7}},  {{47, 54}, {59, 16}}, {{51, 1}, {53, 1}},
    };
    for (const auto& [multiSide, voiceSide] : named) {
        bool found = false;
        for (const LeafMapTwinRun& run : leafMapTwinRuns) {
            // The offset into the run, which carries over to the twin side. A negative offset, or
            // one at or past the count, means that this run does not hold the parameter.
            const int k = multiSide.second - run.first;
            if (run.block != multiSide.first || k < 0 || k >= run.count) continue;
            // The search goes on after a hit, so if a second run held the same parameter it would
            // have to name the same twin.
            found = true;
            EXPECT_EQ(run.twinBlock, voiceSide.first);
            EXPECT_EQ(run.twinParameter + k, voiceSide.second);
        }
        // Without this a pair that no run covers would pass unnoticed, as the comparisons above
        // would never be reached.
        EXPECT_TRUE(found) << multiSide.first << "/" << multiSide.second;
    }
}

} // namespace
