/*
 * Checks how ParamSpecInterface answers from a constexpr table, using three small fixtures, one
 * per value width, so that each expected number can be read off a row. Some rows of the real
 * effect tables are checked first. The later tests go from plain field lookups to conversions
 * between value, index and name, then to stepping and correction. Those last two take a
 * ModelParams block as an argument, but the value they change is a local variable passed by
 * reference, so nothing is read back from the block.
 */
#include "instrument/effects/EffectParam8Specs.h"
#include "instrument/model/ParamSpecEntry.h"
#include "instrument/model/ModelParams.h"
#include "instrument/model/ParamSpecInterface.h"
#include "instrument/model/ValueStrings.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace CMA_tollan;

namespace {

// Rows: switch 0..1 with names, level 1..127, note 0..127, pan 1..127 with names.
constexpr ParamSpecEntry8 fixture8[] = {
    {.name = "Switch", .sum = 2, .maximum = 1, .minimum = 0, .center = 0, .initial = 0, .valueStrings = OffOnSwitchStrings.data()},
    {.name = "Level", .sum = 127, .maximum = 127, .minimum = 1, .center = 1, .initial = 100, .valueStrings = nullptr},
    {.name = "Note", .sum = 128, .maximum = 127, .minimum = 0, .center = 0, .initial = 60, .valueStrings = nullptr},
    {.name = "Pan", .sum = 127, .maximum = 127, .minimum = 1, .center = 64, .initial = 64, .valueStrings = PanValueStrings.data()},
};
// The minimum of 1 matters to the width test: index 0xFFFF plus 1 just leaves the 16-bit range.
constexpr ParamSpecEntry16 fixture16[] = {
    {.name = "Time", .sum = 16383, .maximum = 16383, .minimum = 1, .center = 1, .initial = 500, .valueStrings = nullptr},
};
// The range 0..0xFFFFFFFF holds 2^32 values, one more than a UINT32 can count, so sum stays at
// 0xFFFFFFFF.
constexpr ParamSpecEntry32 fixture32[] = {
    {.name = "Address", .sum = 0xFFFFFFFFu, .maximum = 0xFFFFFFFFu, .minimum = 0, .center = 0, .initial = 0,
     .valueStrings = nullptr},
};

using Spec8 = ParamSpecInterface<UINT8, fixture8, 4>;
using Spec16 = ParamSpecInterface<UINT16, fixture16, 1>;
using Spec32 = ParamSpecInterface<UINT32, fixture32, 1>;

// A derived spec that moves the minimum: naming and index conversion follow it.
class ShiftedSpec : public Spec8 {
public:
    // Only row 3 changes, and only its minimum: index 0 then stands for value 64, while the
    // table's maximum, sum and name list stay as they are.
    UINT8 minimum(UINT32 idx) override { return idx == 3 ? 64 : Spec8::minimum(idx); }
};

ModelSrv_tollan::ModelParameters<UINT8>* noBlock() { return nullptr; }

} // namespace

TEST(ParamSpecEntry, RealTablesFillTheFieldsInTableOrder) {
    // The real tables list maximum before minimum: a swapped initialiser shows here.
    EXPECT_EQ(effectReverbParam8Spec[1].maximum, 127);
    EXPECT_EQ(effectReverbParam8Spec[1].minimum, 1);
    // Center and initial are equal in this row, so the chorus row's 96 below checks initial with a
    // value of its own.
    EXPECT_EQ(effectReverbParam8Spec[1].center, 64);
    EXPECT_EQ(effectReverbParam8Spec[1].initial, 64);
    EXPECT_EQ(effectChorusParam8Spec[0].initial, 96);
    // Compares addresses, not text: the row has to point at the shared string array itself.
    EXPECT_EQ(effectMasterParam8Spec[0].valueStrings, OffOnSwitchStrings.data());
}

TEST(ParamSpecInterface, AnswersTheTableFields) {
    Spec8 spec;
    EXPECT_EQ(spec.parameterSum(), 4u);
    EXPECT_STREQ(spec.parameterName(3, 255), "Pan");
    EXPECT_EQ(spec.sum(1), 127u);
    EXPECT_EQ(spec.maximum(1), 127);
    EXPECT_EQ(spec.minimum(1), 1);
    EXPECT_EQ(spec.center(3), 64);
    EXPECT_EQ(spec.initial(2), 60);
    // The answer follows the row's valueStrings: Switch has a list, Level has a null pointer.
    EXPECT_TRUE(spec.isNeedConvertName(0));
    EXPECT_FALSE(spec.isNeedConvertName(1));
    EXPECT_TRUE(spec.isEnableUpdate(1));
    // No types and no initial sets.
    EXPECT_EQ(spec.typeSum(), 0u);
    EXPECT_EQ(spec.initialSum(), 0u);
    // A missing name is an empty string, not null, so callers can compare or print it directly.
    EXPECT_STREQ(spec.typeName(0, 255), "");
    EXPECT_STREQ(spec.initialName(0, 255), "");
    UINT8 v = 5;
    EXPECT_FALSE(spec.changeType(v, 0, noBlock()));
    EXPECT_EQ(spec.changeTypeParameterSum(), 0u);
    EXPECT_FALSE(spec.isChangeTypeTriggerParameter(0));
}

TEST(ParamSpecInterface, NamesAreReadAtMinimumPlusIndex) {
    Spec8 spec;
    // The name list is laid out by value, not by index. Pan starts at 1, so index 0 reads position
    // 1 and index 63 reads position 64.
    EXPECT_STREQ(spec.nameFromIndex(3, 255, 0, 0), "L63"); // position 1
    EXPECT_STREQ(spec.nameFromIndex(3, 255, 0, 63), "C");
    EXPECT_STREQ(spec.nameFromValue(3, 255, 0, UINT8{64}), "C");
    EXPECT_STREQ(spec.nameFromValue(3, 255, 0, UINT8{127}), "R63");
    EXPECT_STREQ(spec.nameFromValue(0, 255, 0, UINT8{1}), "on");

    ShiftedSpec shifted;
    EXPECT_STREQ(shifted.nameFromIndex(3, 255, 0, 0), "C");
    // With the minimum at 64, value 65 gives 65 - 64 = 1, and index 2 gives 64 + 2 = 66.
    EXPECT_EQ(shifted.indexFromValue(3, UINT8{65}), 1u);
    EXPECT_EQ(shifted.valueFromIndex(3, 2), 66);
}

TEST(ParamSpecInterface, IndexAndValueConversionsUseTheirWidths) {
    Spec8 spec;
    EXPECT_EQ(spec.indexFromValue(1, UINT8{0}), 0xFFFFFFFFu); // below the minimum wraps in 32 bits
    EXPECT_EQ(spec.indexFromValue(1, UINT8{10}), 9u);
    EXPECT_EQ(spec.valueFromIndex(1, 255), 0);   // 1 + 255 cut to 8 bits
    // 126 is sum - 1, the last index that stays inside the row: 1 + 126 = 127.
    EXPECT_EQ(spec.valueFromIndex(1, 126), 127);
    Spec16 spec16;
    EXPECT_EQ(spec16.valueFromIndex(0, 0xFFFF), 0); // 1 + 0xFFFF cut to 16 bits
}

TEST(ParamSpecInterface, NameSearchesAreExactAndCaseSensitive) {
    Spec8 spec;
    // 77 and 9 are markers that no matching name produces, so they show whether a search wrote its
    // output.
    UINT32 index = 77;
    EXPECT_TRUE(spec.indexFromName(0, 255, 0, "on", &index));
    EXPECT_EQ(index, 1u);
    UINT8 value = 9;
    EXPECT_TRUE(spec.valueFromName(0, 255, 0, "off", &value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(spec.valueFromName(3, 255, 0, "R1", &value));
    // The search finds list position 65, which is the value itself; the index would be 64.
    EXPECT_EQ(value, 65);

    index = 77;
    value = 9;
    EXPECT_FALSE(spec.indexFromName(0, 255, 0, "On", &index));
    EXPECT_FALSE(spec.indexFromName(0, 255, 0, "on ", &index));
    EXPECT_FALSE(spec.valueFromName(0, 255, 0, "OFF", &value));
    EXPECT_EQ(index, 77u);
    EXPECT_EQ(value, 9);
    // Without names nothing is searched.
    EXPECT_FALSE(spec.indexFromName(1, 255, 0, "1", &index));
    EXPECT_FALSE(spec.valueFromName(1, 255, 0, "1", &value));
    EXPECT_EQ(index, 77u);
    EXPECT_EQ(value, 9);
}

TEST(ParamSpecInterface, SteppingStopsAtTheBounds) {
    Spec8 spec;
    ModelParams<UINT8> b(nullptr, "param8", &spec);
    // Level stops at its minimum 1 and not at 0. Note stops at 0, where a plain UINT8 decrement
    // would wrap to 255, and at 127, although the type could hold 128.
    struct Case {
        UINT32 idx;
        bool up;
        UINT8 from;
        UINT8 to;
    } const cases[] = {
        {2, true, 127, 127}, {2, true, 126, 127}, {1, false, 1, 1}, {1, false, 2, 1}, {2, false, 0, 0},
    };
    for (Case const& c : cases) {
        UINT8 v = c.from;
        if (c.up)
            spec.increase(b, c.idx, v);
        else
            spec.decrease(b, c.idx, v);
        EXPECT_EQ(v, c.to) << "idx " << c.idx << " from " << int(c.from);
    }
}

TEST(ParamSpecInterface, CorrectionClampsAndAlwaysAccepts) {
    Spec8 spec;
    ModelParams<UINT8> b(nullptr, "param8", &spec);
    struct Case {
        UINT8 in;
        UINT8 out;
    } const cases[] = {{0, 1}, {200, 127}, {64, 64}, {1, 1}, {127, 127}};
    for (Case const& c : cases) {
        UINT8 v = c.in;
        EXPECT_TRUE(spec.correct(b, 1, v));
        EXPECT_EQ(v, c.out) << int(c.in);
    }
}

TEST(ParamSpecInterface, FullRangeThirtyTwoBitValueIsNeverCorrected) {
    Spec32 spec;
    ModelParams<UINT32> b(nullptr, "param32", &spec);
    EXPECT_EQ(spec.sum(0), 0xFFFFFFFFu);
    // The samples include both ends and the largest signed value, where a signed comparison would
    // start to misjudge the range.
    for (UINT32 in : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        UINT32 v = in;
        EXPECT_TRUE(spec.correct(b, 0, v));
        EXPECT_EQ(v, in);
    }
    UINT32 top = 0xFFFFFFFFu;
    // Adding one here would wrap to 0, so the bound has to be tested before the step.
    spec.increase(b, 0, top);
    EXPECT_EQ(top, 0xFFFFFFFFu);
}

TEST(ParamSpecInterface, IndicesOutsideTheTableReadNothing) {
    Spec8 spec;
    // Row 4 is the first one past the four-row table.
    EXPECT_STREQ(spec.parameterName(4, 255), "");
    EXPECT_EQ(spec.sum(4), 0u);
    EXPECT_EQ(spec.maximum(99), 0);
    EXPECT_FALSE(spec.isNeedConvertName(4));
    EXPECT_STREQ(spec.nameFromIndex(4, 255, 0, 0), "");
    // A value beyond the row's range has no name (the list ends with the range).
    EXPECT_STREQ(spec.nameFromValue(0, 255, 0, UINT8{2}), "");
    // The minimum 1 plus this index wraps to 0 in 32 bits, a position inside the list, so checking
    // only the sum would let it through.
    EXPECT_STREQ(spec.nameFromIndex(3, 255, 0, 0xFFFFFFFFu), "");
    EXPECT_STREQ(spec.nameFromIndex(1, 255, 0, 0), ""); // no names at all
}
