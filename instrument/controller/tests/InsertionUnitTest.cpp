// The insertion-unit tool: its codes, the part record and the two scans, and the
// search of an effect type in its category's table.
#include "instrument/controller/InsertionUnitManagementTool.h"
#include "instrument/effects/EffectTables.h"

#include <gtest/gtest.h>

namespace {

using namespace CMA_tollan;

// The tests below rely on this setup having a count of 8 and 127 as the mark of a free unit.
InsertionUnitManagementTool freshTool() {
    return InsertionUnitManagementTool(tgiEffectInsParamUnitNumber, tgiEffectInsSwitchUnitNumber, InsertionUnitSum,
                                       InsertionUnitFree);
}

TEST(InsertionUnit, AFreshToolHasEightFreeUnits) {
    auto tool = freshTool();
    EXPECT_EQ(tool.sum(), 8u);
    ASSERT_EQ(tool.table().size(), 8u);
    for (auto const& [unit, part] : tool.table()) EXPECT_EQ(part, 127u) << int(unit);
    // 99 is no unit of this tool, so the 0 read afterwards must have been written by the scan.
    UINT8 unit = 99;
    EXPECT_TRUE(tool.seekUnUsed(unit));
    EXPECT_EQ(unit, 0);
}

TEST(InsertionUnit, CodesComeFromTheTablesAndAUnitBeyondTheCountHasNone) {
    auto tool = freshTool();
    for (UINT8 u = 0; u < 8; ++u) {
        EXPECT_EQ(tool.tgiParameterCode(u), u);
        EXPECT_EQ(tool.tgiSwitchCode(u), u);
    }
    // 8 is the first number past the count. The answer 0 is also the code of unit 0, so the code
    // alone does not tell a caller that the unit was out of range.
    for (UINT8 u : {8, 9, 127, 255}) {
        EXPECT_EQ(tool.tgiParameterCode(u), 0) << int(u);
        EXPECT_EQ(tool.tgiSwitchCode(u), 0) << int(u);
    }
    // In the tables used above each code equals its unit number, so returning the unit itself
    // would pass. Here unit 1 must give 0x22 and 0x32, which only a lookup can produce.
    UINT8 const params[2] = {0x21, 0x22};
    UINT8 const switches[2] = {0x31, 0x32};
    InsertionUnitManagementTool two(params, switches, 2, 127);
    EXPECT_EQ(two.tgiParameterCode(1), 0x22);
    EXPECT_EQ(two.tgiSwitchCode(1), 0x32);
    EXPECT_EQ(two.tgiParameterCode(2), 0);
    EXPECT_EQ(two.tgiSwitchCode(2), 0);
}

TEST(InsertionUnit, ANotUsedPartIsNotFoundAndTheUnitIsTheCount) {
    auto tool = freshTool();
    UINT8 unit = 0;
    // A failed search still writes its argument: unit goes from 0 to the count, 8. Callers have to
    // look at the return value before they use the unit as an index.
    EXPECT_FALSE(tool.seekUsed(3, unit));
    EXPECT_EQ(unit, 8);
    tool.use(5, 3);
    EXPECT_TRUE(tool.seekUsed(3, unit));
    EXPECT_EQ(unit, 5);
}

TEST(InsertionUnit, SeekPartOfAUnitWithoutEntryAddsPartZero) {
    auto tool = freshTool();
    // seekPart is not a plain read. Asking for unit 9 inserts it with part 0, so the table grows
    // from 8 entries to 9, and that 0 looks the same as a real part 0.
    EXPECT_EQ(tool.seekPart(9), 0u);
    EXPECT_EQ(tool.table().size(), 9u);
    EXPECT_EQ(tool.table().at(9), 0u);
    tool.use(9, 12);
    EXPECT_EQ(tool.seekPart(9), 12u);
    EXPECT_EQ(tool.seekPart(2), 127u);
}

TEST(InsertionUnit, UsingUnitsInTurnFillsThemAndThenNoneIsFree) {
    auto tool = freshTool();
    for (UINT32 part = 0; part < 8; ++part) {
        UINT8 unit = 99;
        ASSERT_TRUE(tool.seekUnUsed(unit));
        // The scan takes the lowest free unit: with units 0 to 2 in use it gives 3, so unit and
        // part stay equal in this loop.
        EXPECT_EQ(unit, part);
        tool.use(unit, part);
    }
    auto const before = tool.table();
    UINT8 unit = 0;
    EXPECT_FALSE(tool.seekUnUsed(unit));
    EXPECT_EQ(unit, 8);
    // A failed scan assigns nothing and records nothing.
    EXPECT_EQ(tool.table(), before);
    // A part kept under the count itself is never reached by the scans.
    tool.use(8, 9);
    // The 8 is the not-found count here, although it is also the unit that holds part 9. The scans
    // stop at unit 7, while seekPart reads the entry directly.
    EXPECT_FALSE(tool.seekUsed(9, unit));
    EXPECT_EQ(unit, 8);
    EXPECT_EQ(tool.seekPart(8), 9u);
}

TEST(InsertionUnit, UsingAUnitAgainReplacesItsPart) {
    auto tool = freshTool();
    tool.use(2, 4);
    tool.use(2, 6);
    UINT8 unit = 0;
    // A unit holds one part, so storing 6 drops 4 and a search for 4 fails.
    EXPECT_FALSE(tool.seekUsed(4, unit));
    EXPECT_TRUE(tool.seekUsed(6, unit));
    EXPECT_EQ(unit, 2);
    // Writing the free mark is how a unit is released. The scan then gives 0, not 2, because units
    // 0 and 1 were never taken and come first.
    tool.use(2, InsertionUnitFree);
    EXPECT_TRUE(tool.seekUnUsed(unit));
    EXPECT_EQ(unit, 0);
}

// Unit numbers are 8-bit: a count of 256 or more still builds (every number once).
TEST(InsertionUnit, ACountBeyondTheEightBitUnitNumbersEnds) {
    // An 8-bit unit counter never reaches 300, so filling the table has to end after 0 to 255,
    // which makes 256 entries. The code tables are null here, and the lookup of unit 3 must answer
    // 0 without reading them.
    InsertionUnitManagementTool tool(nullptr, nullptr, 300, 127);
    EXPECT_EQ(tool.table().size(), 256u);
    UINT8 unit = 0;
    EXPECT_TRUE(tool.seekUnUsed(unit));
    EXPECT_EQ(unit, 0);
    EXPECT_EQ(tool.tgiParameterCode(3), 0);
}

TEST(RsearchEffectIndex, GoldenCases) {
    struct Row {
        UINT8 category, msb, lsb;
        UINT32 index;
    };
    // Index 0 means both entry 0 and not found. The pair 7/7 misses within category 0, while
    // categories 5 and 255 lie beyond the five tables tested below; all of them give 0. The pair
    // 1/64 is entry 9 in category 0 but gives 0 in category 255.
    Row const rows[] = {
        {0, 1, 64, 9}, {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 7, 7, 0}, {3, 13, 96, 1},
        {3, 0, 0, 0},  {5, 1, 0, 0}, {255, 1, 64, 0},
    };
    for (auto const& r : rows)
        EXPECT_EQ(rsearchEffectIndex(r.category, r.msb, r.lsb), r.index)
            << int(r.category) << " " << int(r.msb) << "/" << int(r.lsb);
}

TEST(RsearchEffectIndex, EveryTypeIsFoundAtAnEntryWithItsPair) {
    struct Family {
        UINT8 category;
        EffectBankPair const* table;
        UINT32 sum;
    };
    Family const families[] = {
        {0, reverbTypeTable, reverbTypeSum},
        {1, chorusTypeTable, chorusTypeSum},
        {2, insertionTypeTable, insertionTypeSum},
        {3, insertionLTypeTable, insertionLTypeSum},
        {4, masterTypeTable, masterTypeSum},
    };
    for (auto const& f : families) {
        // Entry 0 is left out because an answer of 0 cannot be told from a miss.
        for (UINT32 i = 1; i < f.sum; ++i) {
            // A pair may stand in a table more than once, and then the highest entry wins: with
            // the same pair at 4 and 9, both rounds would get 9. That is why the index only has to
            // be at or above i while the bytes must match exactly.
            UINT32 const found = rsearchEffectIndex(f.category, f.table[i].msb, f.table[i].lsb);
            ASSERT_GE(found, i) << int(f.category) << " " << i; // searched from the top
            ASSERT_LT(found, f.sum);
            EXPECT_EQ(f.table[found].msb, f.table[i].msb);
            EXPECT_EQ(f.table[found].lsb, f.table[i].lsb);
        }
    }
}

} // namespace
