// The master EQ table and the low band's frequency limit while it is a peak.
#include "instrument/model/MasterEqNode.h"
#include "instrument/model/ValueStrings.h"
#include "instrument/model/tests/ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace CMA_tollan;

namespace {

TEST(MasterEqTable, RowsAsDocumented) {
    struct {
        char const* name;
        UINT8 minimum, maximum, initial;
        char const* const* names;
    } const rows[] = {
        {"EQ Low Gain", 52, 76, 64, MEqGainStrings.data()},
        {"EQ Low Frequency", 4, 40, 12, MEqFrequencyStrings.data()},
        {"EQ Low Q", 1, 120, 7, ValueDivision10Strings.data()},
        {"EQ Low Shape", 0, 1, 0, MEqShapeStrings.data()},
        {"EQ Low-Mid Gain", 52, 76, 64, MEqGainStrings.data()},
        {"EQ Low-Mid Frequency", 14, 54, 20, MEqFrequencyStrings.data()},
        {"EQ Low-Mid Q", 1, 120, 7, ValueDivision10Strings.data()},
        {"EQ Low-Mid Shape", 1, 1, 1, MEqShapeStrings.data()},
        {"EQ Mid Gain", 52, 76, 64, MEqGainStrings.data()},
        {"EQ Mid Frequency", 14, 54, 28, MEqFrequencyStrings.data()},
        {"EQ Mid Q", 1, 120, 7, ValueDivision10Strings.data()},
        {"EQ High-Mid Gain", 52, 76, 64, MEqGainStrings.data()},
        {"EQ High-Mid Frequency", 14, 54, 44, MEqFrequencyStrings.data()},
        {"EQ High-Mid Q", 1, 120, 7, ValueDivision10Strings.data()},
        {"EQ High Gain", 52, 76, 64, MEqGainStrings.data()},
        {"EQ High Frequency", 28, 58, 52, MEqFrequencyStrings.data()},
        {"EQ High Q", 1, 120, 7, ValueDivision10Strings.data()},
        {"EQ High Shape", 0, 1, 0, MEqShapeStrings.data()},
    };
    // Adding or removing a table row without changing this list stops the build, so the loop below
    // cannot run past either one.
    static_assert(sizeof(rows) / sizeof(rows[0]) == masterEqParam8SpecSum);
    for (UINT32 i = 0; i < masterEqParam8SpecSum; ++i) {
        ParamSpecEntry8 const& e = masterEqParam8Spec[i];
        SCOPED_TRACE(i);
        EXPECT_STREQ(e.name, rows[i].name);
        EXPECT_EQ(e.minimum, rows[i].minimum);
        EXPECT_EQ(e.maximum, rows[i].maximum);
        // The center equals the minimum in each row, even for the gains, whose neutral value is 64
        // ("+0dB") and not 52.
        EXPECT_EQ(e.center, rows[i].minimum);
        EXPECT_EQ(e.initial, rows[i].initial);
        // Both ends of the range count: a gain from 52 to 76 has 25 values.
        EXPECT_EQ(e.sum, UINT32(rows[i].maximum - rows[i].minimum + 1));
        // Compares addresses, not text: the row has to point at the shared string table itself.
        EXPECT_EQ(e.valueStrings, rows[i].names);
    }
}

// The strings are indexed by the stored value, not by its distance from the row's minimum.
// Frequency value 10 thus reads "63Hz", the limit that the peak test below relies on.
TEST(MasterEqTable, ValueNames) {
    EXPECT_STREQ(MEqGainStrings[0], "-64dB");
    EXPECT_STREQ(MEqGainStrings[64], "+0dB");
    EXPECT_STREQ(MEqGainStrings[128], "+64dB");
    EXPECT_STREQ(MEqFrequencyStrings[4], "32Hz");
    EXPECT_STREQ(MEqFrequencyStrings[10], "63Hz");
    EXPECT_STREQ(MEqFrequencyStrings[60], "Thru");
    EXPECT_STREQ(MEqFrequencyStrings[61], "");
    EXPECT_STREQ(MEqShapeStrings[1], "peak");
}

// Serves a single EQ node. The manager is declared before the model built on it, so the model is
// destroyed first.
class MasterEq : public ::testing::Test {
protected:
    void SetUp() override {
        manager = cma_test::makeManager();
        model = std::make_unique<cma_test::LocalModel<MasterEqNode>>(manager.get(), "masterEq");
        ASSERT_EQ(model->started, ModelSrv_tollan::ModelResult_Done);
        model->node.initialize(true);
    }
    UINT8 value(UINT32 index) {
        UINT8 v = 0;
        model->node.param8.get(v, index, false);
        return v;
    }
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<cma_test::LocalModel<MasterEqNode>> model;
};

TEST_F(MasterEq, InitialValues) {
    // Listed in row order, so index 1 is the low frequency and index 3 the low shape, the two
    // elements that the next test writes.
    UINT8 const expected[] = {64, 12, 7, 0, 64, 20, 7, 1, 64, 28, 7, 64, 44, 7, 64, 52, 7, 0};
    for (UINT32 i = 0; i < masterEqParam8SpecSum; ++i) EXPECT_EQ(value(i), expected[i]) << i;
}

// With correction on and shape 1, a low frequency under 10 is raised to 10: 4, 9 and even 2, which
// lies below the row's minimum, all end there, while 11 stays. With shape 0 or correction off, 4
// is kept.
TEST_F(MasterEq, PeakLowBandStartsAt63Hz) {
    struct {
        bool correction;
        UINT8 shape, written, stored;
    } const cases[] = {{true, 1, 4, 10}, {true, 1, 9, 10}, {true, 1, 11, 11}, {true, 0, 4, 4},
                       {false, 1, 4, 4}, {false, 0, 4, 4},  {true, 1, 2, 10}};
    auto& block = model->node.param8;
    for (auto const& c : cases) {
        block.changeCorrectType(c.correction);
        // The shape goes in before the frequency because the limit depends on the shape in force
        // when the frequency is stored. Each case writes both, so it does not lean on the one
        // before it.
        block.set(c.shape, 3, true);
        block.set(c.written, 1, true);
        EXPECT_EQ(value(1), c.stored) << c.correction << " " << int(c.shape) << " " << int(c.written);
    }
    // Without correction the range still clamps.
    block.changeCorrectType(false);
    // 50 is above the row's maximum of 40.
    block.set(50, 1, true);
    EXPECT_EQ(value(1), 40);
    EXPECT_FALSE(block.isCorrectType());
}

} // namespace
