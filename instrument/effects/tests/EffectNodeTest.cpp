/*
 * Drives the effect nodes through writes to their parameter blocks and checks what else changes as
 * a result. A write to LSB, Type or Category settles the other selectors, resets Preset to 0 and
 * loads that preset's values; a write to Preset loads values alone. With reinitialisation turned
 * off, the stored parameters stay as they are. The fixture gives each test its own node with a
 * recording subscriber, so both stored values and announcements can be checked.
 */
#include "instrument/model/tests/ModelTestSupport.h"

#include "instrument/effects/EffectNodes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace CMA_tollan;

namespace {

// Positions of the selectors in param16. Effect parameters follow from index 5, so "5 + n" in the
// tests means slot n counted from 0.
constexpr UINT32 Msb = 0, Lsb = 1, Type = 2, Category = 3, Preset = 4;

template <class Node> class EffectNodeTest : public ::testing::Test {
protected:
    // Declaration order matters: the model is built from the manager's pointer and the node
    // reference points into the model. Destruction runs in reverse, so the manager outlives both.
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = cma_test::makeManager();
    cma_test::LocalModel<Node> model{manager.get(), "effect"};
    Node& node = model.node;
    cma_test::RecordingUpdater<UINT16>* updater = nullptr;

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a node
        // that did not start.
        ASSERT_EQ(model.started, 1u);
        auto u = std::make_unique<cma_test::RecordingUpdater<UINT16>>();
        // The plain pointer has to be taken before the move, which leaves u empty. From then on
        // the fixture observes the updater without owning it.
        updater = u.get();
        node.param16.subscribe(std::move(u));
    }
    UINT16 at(UINT32 index) {
        UINT16 v = 0;
        EXPECT_EQ(node.param16.get(v, index, false), 1u);
        return v;
    }
    std::vector<UINT16> selectors() { return {at(Msb), at(Lsb), at(Type), at(Category), at(Preset)}; }
    std::vector<UINT16> parameters() {
        std::vector<UINT16> v;
        for (UINT32 i = 5; i < node.param16.getElementSum(); ++i) v.push_back(at(i));
        return v;
    }
    // The preset as the block holds it: a value in a slot the type leaves unused reads 0.
    std::vector<UINT16> preset(UINT32 type, UINT32 k) {
        EffectFamily const& f = node.spec16.family();
        std::vector<UINT16> v;
        // A slot with sum 0 is expected as 0 even where the preset table holds something else. In
        // the reverb family, TVX Hall's table has 26 in slot 10, which that family leaves unused.
        for (UINT32 i = 0; i < f.parameterSum; ++i)
            v.push_back(f.types[type].parameters[i].sum ? f.types[type].templates[k].values[i] : 0);
        return v;
    }
    // Counts the recorded calls for one index. Tests clear the record first, so that announcements
    // from the setup are left out.
    UINT32 updatesOf(UINT32 index) {
        UINT32 n = 0;
        for (auto const& c : updater->calls) n += c.index == index;
        return n;
    }
};

using MasterTest = EffectNodeTest<MasterEffectNode>;
using ReverbTest = EffectNodeTest<ReverbNode>;
using ChorusTest = EffectNodeTest<ChorusNode>;
using BlockTest = EffectNodeTest<BlockNode>;

} // namespace

TEST_F(MasterTest, MsbThenLsbSelectsTypeCategoryAndBasicPreset) {
    node.param16.set(8, Msb, false);
    node.param16.set(32, Lsb, false);
    EXPECT_EQ(selectors(), (std::vector<UINT16>{8, 32, 3, 2, 0}));
    EXPECT_EQ(parameters(), (std::vector<UINT16>{16, 90, 3, 41, 15, 84, 3, 40, 4, 84, 3, 40, 52, 96, 6, 0}));
    EXPECT_GE(updater->initializeCalls, 1);
}

TEST_F(MasterTest, TypesWithTheSameMsbRewriteOnlyTheLsb) {
    node.initialize(true); // type 3, MSB 8 / LSB 32
    ASSERT_EQ(at(Type), 3);
    updater->calls.clear();
    node.param16.set(2, Type, false); // "QRT Compressor 300", MSB 8 / LSB 0
    EXPECT_EQ(selectors(), (std::vector<UINT16>{8, 0, 2, 2, 0}));
    // Types 3 and 2 share MSB 8, so writing it again would change nothing and must not be
    // announced; the LSB goes from 32 to 0.
    EXPECT_EQ(updatesOf(Msb), 0u);
    EXPECT_GE(updatesOf(Lsb), 1u);
    EXPECT_EQ(parameters(), preset(2, 0));
    // The insertion family's "Basic" of the same effect begins 48, 115, so 61 and 95 show which
    // family's table was read.
    EXPECT_EQ(at(5), 61); // the master family's own "Basic"
    EXPECT_EQ(at(6), 95);
}

TEST_F(MasterTest, InitializeWritesTheSwitchThenTheDefaultType) {
    node.param8.set(1, 0, false);
    node.initialize(true);
    // Starts from a value that is neither switch state, so a read that stores nothing would show
    // up.
    UINT8 on = 9;
    node.param8.get(on, 0, false);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(selectors(), (std::vector<UINT16>{8, 32, 3, 2, 0}));
    EXPECT_EQ(parameters(), preset(3, 0));
}

TEST_F(ChorusTest, WritingTypeFollowsWithCategoryNumbersAndPreset) {
    node.initialize(true);
    ASSERT_EQ(selectors(), (std::vector<UINT16>{3, 0, 11, 3, 0})); // initial category 3 holds type 11
    node.param16.set(22, Type, false); // "Early Reflection"
    EXPECT_EQ(selectors(), (std::vector<UINT16>{13, 80, 22, 6, 0}));
    EXPECT_EQ(parameters(), preset(22, 0));
    EXPECT_EQ(at(5 + 9), 0); // "Dry/Wet Balance" is unused in the chorus family
}

TEST_F(ChorusTest, WritingCategoryMovesToItsFirstType) {
    node.initialize(true);
    node.param16.set(1, Category, false);
    EXPECT_EQ(selectors(), (std::vector<UINT16>{1, 2, 1, 1, 0}));
    EXPECT_EQ(parameters(), preset(1, 0));
    // A category that already holds the type changes nothing else.
    node.param16.set(2, Type, false);
    // Category already reads 1, and types 1 to 3 belong to it. Type must therefore stay 2 and not
    // fall back to 1, the first type of the category.
    node.param16.set(1, Category, true);
    EXPECT_EQ(at(Type), 2);
}

// The chorus family has types 0 to 22 and categories 0 to 6, so 23 and 7 are the first values
// outside. The result 1 means handled, not stored.
TEST_F(ChorusTest, TypeOrCategoryOutOfRangeIsRefused) {
    node.initialize(true);
    std::vector<UINT16> before = selectors();
    updater->calls.clear();
    EXPECT_EQ(node.param16.set(23, Type, true), 1u); // handled, not stored
    EXPECT_EQ(node.param16.set(7, Category, true), 1u);
    EXPECT_EQ(selectors(), before);
    EXPECT_TRUE(updater->calls.empty());
    // Other values are clamped.
    node.param16.set(300, Msb, false);
    // 300 is held at the upper limit and does not wrap round to 44.
    EXPECT_EQ(at(Msb), 255);
    node.param16.set(99, Preset, false);
    EXPECT_EQ(at(Preset), 4); // "G Chorus" has five presets
}

TEST_F(ChorusTest, ReturnPanAndSendStartAtTheirInitialValues) {
    node.initialize(true);
    UINT8 v[3] = {};
    for (UINT32 i = 0; i < 3; ++i) node.param8.get(v[i], i, false);
    EXPECT_EQ(v[0], 96);
    EXPECT_EQ(v[1], 64);
    EXPECT_EQ(v[2], 0);
    EXPECT_STREQ(node.spec8.nameFromValue(1, 255, 0, UINT8{64}), "C");
}

TEST_F(ReverbTest, NumbersThatNameNoTypeSelectTypeZero) {
    node.initialize(true);
    ASSERT_EQ(at(Type), 1);
    node.param16.set(127, Msb, false);
    node.param16.set(127, Lsb, false);
    EXPECT_EQ(at(Type), 0);
    EXPECT_EQ(at(Category), 0);
    EXPECT_EQ(parameters(), std::vector<UINT16>(16, 0));
}

TEST_F(ReverbTest, WithReinitialisationOffOnlyTypeAndCategoryFollow) {
    node.initialize(true); // NIMBRA Hall, its Basic preset
    std::vector<UINT16> params = parameters();
    node.param16.set(2, Preset, true);
    // The values to compare with are read again here, because the write to Preset has just loaded
    // new ones.
    params = parameters();
    ASSERT_EQ(at(Preset), 2);
    node.spec16.enableInitAtChangeType(false);
    node.param16.set(1, Msb, false);
    node.param16.set(16, Lsb, false);
    EXPECT_EQ(at(Type), 4); // "NIMBRA Room"
    EXPECT_EQ(at(Category), 1);
    EXPECT_EQ(at(Preset), 2);
    EXPECT_EQ(parameters(), params);
    node.param16.set(0, Preset, false); // a preset write rewrites nothing either
    EXPECT_EQ(parameters(), params);
    node.spec16.enableInitAtChangeType(true);
    node.param16.set(1, Preset, false);
    // The type chosen while reinitialisation was off counts now: the write to Preset loads from
    // type 4, not from type 1.
    EXPECT_EQ(parameters(), preset(4, 1));
}

TEST_F(ReverbTest, InitializeGivesReturnPanAndTheDefaultType) {
    node.initialize(false);
    UINT8 ret = 0, pan = 0;
    node.param8.get(ret, 0, false);
    node.param8.get(pan, 1, false);
    EXPECT_EQ(ret, 64);
    EXPECT_EQ(pan, 64);
    // Without force an LSB that is already 0 is not written, so no type is chosen.
    EXPECT_EQ(selectors(), (std::vector<UINT16>{1, 0, 0, 0, 0}));
    // With force the LSB is written although it is already 0. That write triggers the lookup, and
    // 1/0 gives type 1.
    node.initialize(true);
    EXPECT_EQ(selectors(), (std::vector<UINT16>{1, 0, 1, 1, 0}));
    EXPECT_EQ(parameters(), (std::vector<UINT16>{32, 10, 43, 13, 49, 29, 8, 7, 55, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(BlockTest, LsbAfterMsbSelectsTvxHallWithItsBasicPreset) {
    node.initialize(true);
    node.param16.set(1, Msb, false);
    node.param16.set(2, Lsb, false);
    EXPECT_EQ(selectors(), (std::vector<UINT16>{1, 2, 1, 1, 0}));
    EXPECT_EQ(parameters(), (std::vector<UINT16>{21, 10, 7, 19, 51, 0, 0, 0, 0, 26, 11, 4, 56, 9, 64, 0}));
    // The family has 1/2 but not 1/3, so the effect falls back to "Thru".
    node.param16.set(3, Lsb, false); // MSB 1 / LSB 3 names no type
    EXPECT_EQ(at(Type), 0);
}

TEST_F(BlockTest, WritingTypeSetsNumbersCategoryAndPreset) {
    node.initialize(true);
    updater->initializeCalls = 0;
    node.param16.set(9, Type, false); // "Delay LR"
    EXPECT_EQ(selectors(), (std::vector<UINT16>{2, 64, 9, 2, 0}));
    EXPECT_EQ(parameters(), preset(9, 0));
    EXPECT_GE(updater->initializeCalls, 1);
    node.param16.set(4, Category, false);
    EXPECT_EQ(selectors(), (std::vector<UINT16>{4, 0, 17, 4, 0})); // "QRT Flanger"
    EXPECT_EQ(parameters(), preset(17, 0));
}

TEST_F(BlockTest, PresetWriteRewritesTheParameters) {
    node.param16.set(32, Type, false); // "QRT Compressor 300"
    EXPECT_EQ(parameters(), (std::vector<UINT16>{48, 115, 1, 101, 96, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    node.param16.set(5, Preset, false);
    EXPECT_EQ(parameters(), preset(32, 5));
    EXPECT_STREQ(node.spec16.nameFromValue(Preset, 255, 0, at(Preset)), "Valve Tone Bass");
}

TEST_F(BlockTest, WithReinitialisationOffATypeWriteChangesOnlyTheCategory) {
    node.param16.set(9, Type, false);
    std::vector<UINT16> params = parameters();
    node.spec16.enableInitAtChangeType(false);
    node.param16.set(17, Type, false);
    // The numbers still read 2/64, which name type 9, while Type says 17. With reinitialisation
    // off the selectors may disagree like this.
    EXPECT_EQ(selectors(), (std::vector<UINT16>{2, 64, 17, 4, 0}));
    EXPECT_EQ(parameters(), params);
}

TEST_F(BlockTest, UnusedSlotsAreStoredAsZeroAndNotAnnounced) {
    node.param16.set(1, Type, false); // "TVX Hall": slots 6 to 9 unused
    updater->calls.clear();
    // Index 10 is slot 6. The write counts as handled although 0 is kept in place of 40.
    EXPECT_EQ(node.param16.set(40, 5 + 5, false), 1u);
    EXPECT_EQ(at(10), 0);
    EXPECT_EQ(updatesOf(10), 0u);
    EXPECT_FALSE(node.spec16.isEnableUpdate(10));
    EXPECT_TRUE(node.spec16.isEnableUpdate(5));
    // The counterpart in a slot that is in use: the same value is announced exactly once.
    node.param16.set(40, 5, false);
    EXPECT_EQ(updatesOf(5), 1u);
}

TEST_F(BlockTest, DelayTimesReadAsMilliseconds) {
    node.param16.set(4, Type, false); // "Cross Delay"
    EXPECT_TRUE(node.spec16.isNeedConvertName(5));
    EXPECT_STREQ(node.spec16.nameFromValue(5, 255, 0, UINT16{1234}), "123.4ms");
    EXPECT_STREQ(node.spec16.nameFromValue(5, 255, 0, UINT16{16383}), "1638.3ms");
    EXPECT_STREQ(node.spec16.nameFromValue(5, 255, 0, UINT16{1}), "0.1ms");
    EXPECT_STREQ(node.spec16.nameFromValue(5 + 9, 255, 0, UINT16{64}), "D=W");
    EXPECT_STREQ(node.spec16.nameFromValue(5 + 12, 255, 0, UINT16{4}), "32Hz"); // named by the value itself
    EXPECT_FALSE(node.spec16.isNeedConvertName(5 + 6)); // unused slot
}

TEST_F(BlockTest, ADamagedSelectorReadsAsZero) {
    node.param16.set(9, Type, false);
    node.spec16.enableInitAtChangeType(false);
    node.param16.set(9, Preset, false); // the last of "Delay LR"'s ten presets
    EXPECT_EQ(node.spec16.currentInitial(), 9u);
    // Preset 9 is valid for type 9 with its ten presets, but type 8 has just one. The block keeps
    // the 9, while currentInitial answers 0, so a preset lookup stays inside the table.
    node.param16.set(8, Type, false); // "Control Delay" has one preset; Preset 9 stays
    EXPECT_EQ(at(Preset), 9);
    EXPECT_EQ(node.spec16.currentInitial(), 0u);
    EXPECT_EQ(node.spec16.initialSum(), 1u);
}

TEST_F(BlockTest, BlockHoldsTwentyOneValues) {
    EXPECT_EQ(node.param16.getElementSum(), 21u);
    EXPECT_STREQ(node.param16.getName(), "param16");
    std::vector<std::string> names;
    node.param16.getElementNames(names);
    EXPECT_EQ(names[0], "MSB");
    EXPECT_EQ(names[4], "Preset");
    EXPECT_EQ(names[5], "---");
}
