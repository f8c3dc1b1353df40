// Effect blocks of the sibling: translation through the type table and the
// parameter methods, and the writers that put a block into an effect node.
#include "appservices/converter/ContentConverter.h"
#include "services/testsupport/InProcessManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

using ContSrv_tollan::ContentConverter;
using CMA_tollan::EffectSpecTableBase;

namespace {

using Values = std::array<UINT16, 16>;

// Splits each value into two 7-bit bytes, high part first: 300 is stored as 2 and 44, since 2 *
// 128 + 44 = 300. It writes 32 bytes, so the block's parameter array must have room for them. Up
// to 16383 both halves stay within 7 bits.
void putPairs(UINT8* parameter, Values const& values) {
    for (UINT32 i = 0; i < values.size(); ++i) {
        parameter[2 * i] = static_cast<UINT8>(values[i] >> 7);
        parameter[2 * i + 1] = static_cast<UINT8>(values[i] & 0x7F);
    }
}

// The inverse of putPairs, so tests can compare whole parameter sets as numbers. The bytes are not
// masked: a low byte above 127 would carry into the high part of the result.
Values pairsOf(UINT8 const* parameter) {
    Values values{};
    for (UINT32 i = 0; i < values.size(); ++i) values[i] = static_cast<UINT16>(parameter[2 * i] * 128 + parameter[2 * i + 1]);
    return values;
}

// Collects the initial values of the sixteen effect parameters for one type. They start at index 5
// of the specification, the same offset the tests use when they read param16 of a node.
Values templatesOf(EffectSpecTableBase& spec, UINT16 msb, UINT16 lsb) {
    Values values{};
    for (UINT32 i = 0; i < values.size(); ++i) values[i] = spec.initial(5 + i, msb, lsb, 0);
    return values;
}

// Gives 3, 6, 9 up to 48. No two values are equal, so a parameter that lands in the wrong slot
// shows up in a comparison. All are below 128, which leaves the high byte of each pair at 0.
Values sourceValues() {
    Values v{};
    for (UINT32 i = 0; i < v.size(); ++i) v[i] = static_cast<UINT16>(3 * (i + 1));
    return v;
}

// GoogleTest builds a new fixture for each test, so every test gets its own manager and converter,
// and what one test writes into a node is not seen by the next.
class EffectBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        manager = tollan_test::makeInProcessManager("converter-host");
        converter = std::make_unique<ContentConverter>(manager.get(), CMA_tollan::SystemModelSpec{1, 1, 1, 3});
        // A fatal failure in SetUp keeps the test body from running, so no test touches the models
        // of a converter that is not ready.
        ASSERT_TRUE(converter->isReady());
    }

    // Takes the node and goes through its param16, while value8 below is handed the parameter
    // block itself. The result starts at 0, so a read that stores nothing would come out as 0.
    template <class Node> UINT16 value16(Node& node, UINT32 index) {
        UINT16 v = 0;
        node.param16.get(v, index, false);
        return v;
    }
    template <class Block> UINT8 value8(Block& block, UINT32 index) {
        UINT8 v = 0;
        block.get(v, index, false);
        return v;
    }
    // What the node's range makes of a value of the current type.
    template <class Node> UINT16 clamped(Node& node, UINT32 index, UINT16 v) {
        // The limits are looked up at the time of the call. Call this after the writer has
        // selected the type, or the expectation is built from the range of the previous one.
        auto* spec = node.param16.getSpecification();
        return std::clamp(v, spec->minimum(index), spec->maximum(index));
    }

    // Members are destroyed in reverse order, so the converter goes before the manager whose raw
    // pointer it was given. Keep this order.
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<ContentConverter> converter;
};

// ---------------------------------------------------------------- conversion

TEST_F(EffectBlocks, KnownTypeOfMethodZeroKeepsItsParameters) {
    nebla_kv_reverb_param_t block{};
    block.typeMsb = 1, block.typeLsb = 16;
    // Type 1/16 becomes 1/18 here. Only the type pair moves, so the sixteen values must read back
    // exactly as they were put in.
    putPairs(block.parameter, sourceValues());
    EXPECT_EQ(ContentConverter::convertEffectBlock(block, converter->multiModel().reverb.spec16),
              ContSrv_tollan::ContSrvResult_Success);
    EXPECT_EQ(block.typeMsb, 1);
    EXPECT_EQ(block.typeLsb, 18);
    EXPECT_EQ(pairsOf(block.parameter), sourceValues());
}

TEST_F(EffectBlocks, MethodOneTakesTheNewTypesInitialParameters) {
    nebla_kv_reverb_param_t block{};
    block.typeMsb = 1, block.typeLsb = 48;
    putPairs(block.parameter, sourceValues());
    // A marker outside the type and parameter bytes; the last expectation checks that it survives
    // the conversion.
    block.returnLevel = 77;
    ASSERT_EQ(ContentConverter::convertEffectBlock(block, converter->multiModel().reverb.spec16),
              ContSrv_tollan::ContSrvResult_Success);
    EXPECT_EQ(block.typeMsb, 1);
    EXPECT_EQ(block.typeLsb, 32);
    // A specification of its own, so the expected values do not depend on anything the converter's
    // model has done to its spec.
    CMA_tollan::ReverbEffectSpec fresh;
    Values const templates = templatesOf(fresh, 1, 32);
    // Guards the comparison below: if the templates equalled the source values, it would pass even
    // with the parameters left unconverted.
    ASSERT_NE(templates, sourceValues());
    EXPECT_EQ(pairsOf(block.parameter), templates);
    EXPECT_EQ(block.returnLevel, 77); // only the type and the parameters change
}

TEST_F(EffectBlocks, CompDistortionMethodMixesSourceAndTemplates) {
    nebla_kv_insertion_param_t block{};
    block.typeMsb = 9, block.typeLsb = 0; // method 6
    putPairs(block.parameter, sourceValues());
    auto& spec = converter->voiceModel().insertion.blocks[0].spec16;
    ASSERT_EQ(ContentConverter::convertEffectBlock(block, spec), ContSrv_tollan::ContSrvResult_Success);
    EXPECT_EQ(block.typeMsb, 7);
    EXPECT_EQ(block.typeLsb, 32);

    CMA_tollan::InsertionEffectSpec fresh;
    Values const templates = templatesOf(fresh, 7, 32);
    // Starts from the source and replaces what the method changes, counting from 0: the 36, 39 and
    // 42 at 11 to 13 give way to the initial values of type 7/32, and the 45 at 14 becomes 0. The
    // 48 at 15 stays.
    Values expected = sourceValues();
    expected[11] = templates[11];
    expected[12] = templates[12];
    expected[13] = templates[13];
    expected[14] = 0;
    EXPECT_EQ(pairsOf(block.parameter), expected);
}

TEST_F(EffectBlocks, UnknownTypeLeavesTheBlockAlone) {
    nebla_kv_reverb_param_t block{};
    block.typeMsb = 1, block.typeLsb = 3;
    putPairs(block.parameter, sourceValues());
    // Copied once the block is filled, so the byte comparison at the end covers the type, the
    // parameters and the remaining fields together.
    nebla_kv_reverb_param_t const before = block;
    EXPECT_EQ(ContentConverter::convertEffectBlock(block, converter->multiModel().reverb.spec16),
              ContSrv_tollan::ContSrvResult_OutOfRange);
    EXPECT_EQ(std::memcmp(&before, &block, sizeof block), 0);
}

// ---------------------------------------------------------------- writers

TEST_F(EffectBlocks, ReverbWriterAppliesTypeParametersAndLevels) {
    nebla_kv_reverb_param_t block{};
    block.typeMsb = 1, block.typeLsb = 16;
    putPairs(block.parameter, sourceValues());
    block.returnLevel = 100;
    block.pan = 30;
    auto& node = converter->multiModel().reverb;
    // The conversion has to come first, because the writer is expected to select the type it finds
    // in the block: 1/18 after this call, 1/16 without it.
    ContentConverter::convertEffectBlock(block, node.spec16);
    converter->setModelReverb(node, &block);

    EXPECT_EQ(value16(node, EffectSpecTableBase::Index_Msb), 1);
    EXPECT_EQ(value16(node, EffectSpecTableBase::Index_Lsb), 18);
    EXPECT_EQ(value16(node, EffectSpecTableBase::Index_Type), 6); // {1, 18} in the reverb types
    EXPECT_EQ(value16(node, EffectSpecTableBase::Index_Preset), 0);
    Values const source = sourceValues();
    // The writer's result is compared with the clamped source, since a value from 3 to 48 may lie
    // outside what a given parameter of this type accepts.
    for (UINT32 i = 0; i < 16; ++i) EXPECT_EQ(value16(node, 5 + i), clamped(node, 5 + i, source[i])) << i;
    EXPECT_EQ(value8(node.param8, 0), 100);
    EXPECT_EQ(value8(node.param8, 1), 30);
}

TEST_F(EffectBlocks, SameTypeAgainIsAppliedAgain) {
    // The node already holds the type: the forced LSB still selects it, so the
    // preset parameters are rewritten before the block's own go in.
    auto& node = converter->multiModel().reverb;
    nebla_kv_reverb_param_t block{};
    // Takes the bank numbers from the node's own table, so the block names type 5 directly and
    // needs no conversion.
    block.typeMsb = node.spec16.searchBankMsb(5), block.typeLsb = node.spec16.searchBankLsb(5);
    putPairs(block.parameter, sourceValues());
    block.pan = 64;
    converter->setModelReverb(node, &block);
    // Moves the preset away between two identical writes. A writer that skipped an unchanged type
    // would leave it there, and the final expectation of 0 would fail.
    node.param16.set(9, EffectSpecTableBase::Index_Preset, false);
    converter->setModelReverb(node, &block);
    EXPECT_EQ(value16(node, EffectSpecTableBase::Index_Type), 5);
    EXPECT_EQ(value16(node, EffectSpecTableBase::Index_Preset), 0);
}

TEST_F(EffectBlocks, UnknownReverbTypeIsWrittenUnconvertedWithinRange) {
    nebla_kv_reverb_param_t block{};
    block.typeMsb = 1, block.typeLsb = 3;
    Values big{};
    // 16383 is 127 * 128 + 127, the largest number two 7-bit bytes can carry, so it presses
    // against the upper limit of each parameter.
    big.fill(16383);
    putPairs(block.parameter, big);
    block.returnLevel = 200; // above "Reverb Return"'s 127
    block.pan = 0;           // below "Reverb Pan"'s 1
    auto& node = converter->multiModel().reverb;
    EXPECT_EQ(ContentConverter::convertEffectBlock(block, node.spec16), ContSrv_tollan::ContSrvResult_OutOfRange);
    converter->setModelReverb(node, &block);
    // The node settles on a type of its own family and keeps MSB, LSB and Type in step.
    UINT16 const type = value16(node, EffectSpecTableBase::Index_Type);
    EXPECT_EQ(value16(node, EffectSpecTableBase::Index_Msb), node.spec16.searchBankMsb(type));
    EXPECT_EQ(value16(node, EffectSpecTableBase::Index_Lsb), node.spec16.searchBankLsb(type));
    for (UINT32 i = 0; i < 16; ++i) {
        EXPECT_EQ(value16(node, 5 + i), clamped(node, 5 + i, 16383)) << i;
        EXPECT_LE(value16(node, 5 + i), node.param16.getSpecification()->maximum(5 + i)) << i;
    }
    // Levels are limited too: 200 comes down to 127 and the pan of 0 goes up to 1.
    EXPECT_EQ(value8(node.param8, 0), 127);
    EXPECT_EQ(value8(node.param8, 1), 1);
}

TEST_F(EffectBlocks, ChorusInsertionAndMasterEffectWriters) {
    nebla_kv_chorus_param_t chorus{};
    chorus.typeMsb = 6, chorus.typeLsb = 16; // -> 4/16, type 17 of the chorus family
    putPairs(chorus.parameter, sourceValues());
    chorus.returnLevel = 90, chorus.pan = 40, chorus.sendToReverb = 12;
    auto& chorusNode = converter->multiModel().chorus;
    ASSERT_EQ(ContentConverter::convertEffectBlock(chorus, chorusNode.spec16), ContSrv_tollan::ContSrvResult_Success);
    converter->setModelChorus(chorusNode, &chorus);
    EXPECT_EQ(value16(chorusNode, EffectSpecTableBase::Index_Msb), 4);
    EXPECT_EQ(value16(chorusNode, EffectSpecTableBase::Index_Lsb), 16);
    EXPECT_EQ(value16(chorusNode, EffectSpecTableBase::Index_Type), 17);
    EXPECT_EQ(value8(chorusNode.param8, 0), 90);
    EXPECT_EQ(value8(chorusNode.param8, 1), 40);
    EXPECT_EQ(value8(chorusNode.param8, 2), 12);

    nebla_kv_insertion_param_t insertion{};
    insertion.typeMsb = 9, insertion.typeLsb = 64; // -> 7/48, method 8
    putPairs(insertion.parameter, sourceValues());
    auto& blockNode = converter->multiModel().insertion.blocks[1];
    ASSERT_EQ(ContentConverter::convertEffectBlock(insertion, blockNode.spec16), ContSrv_tollan::ContSrvResult_Success);
    // Taken between conversion and writing, so the loop below measures the writer against what the
    // conversion really produced.
    Values const converted = pairsOf(insertion.parameter);
    converter->setModelInsertion(blockNode, &insertion);
    EXPECT_EQ(value16(blockNode, EffectSpecTableBase::Index_Msb), 7);
    EXPECT_EQ(value16(blockNode, EffectSpecTableBase::Index_Lsb), 48);
    EXPECT_EQ(value16(blockNode, EffectSpecTableBase::Index_Type), 31); // "Comp Distortion Delay"
    // p6 is the sixth source value, 3 * 6 = 18. The sum is 14.17 + 0.5 = 14.67, cut to 14; in
    // whole numbers 18 / 127 would already be 0.
    EXPECT_EQ(converted[0], 14); // Pct(p6 = 18): 18 / 127 * 100 + 0.5
    for (UINT32 i = 0; i < 16; ++i) EXPECT_EQ(value16(blockNode, 5 + i), clamped(blockNode, 5 + i, converted[i])) << i;

    nebla_kv_master_effect_param_t master{};
    master.typeMsb = 10, master.typeLsb = 64; // -> 7/48, method 9
    putPairs(master.parameter, sourceValues());
    master.onOff = 1;
    auto& masterNode = converter->systemModel().master.effect;
    ASSERT_EQ(ContentConverter::convertEffectBlock(master, masterNode.spec16), ContSrv_tollan::ContSrvResult_Success);
    converter->setModelMasterEffect(masterNode, &master);
    EXPECT_EQ(value8(masterNode.param8, 0), 1);
    EXPECT_EQ(value16(masterNode, EffectSpecTableBase::Index_Msb), 7);
    EXPECT_EQ(value16(masterNode, EffectSpecTableBase::Index_Lsb), 48);
    // The same 7/48 was type 31 in the insertion block above: type numbers count within each
    // effect family, so they cannot be carried from one to another.
    EXPECT_EQ(value16(masterNode, EffectSpecTableBase::Index_Type), 1); // {7, 48} among the master types
    // Index 5 is parameter 6, which must now hold the first source value, 3. Left unconverted it
    // would still be 18.
    EXPECT_EQ(pairsOf(master.parameter)[5], sourceValues()[0]);         // method 9: parameter 1 to 6, 7 and 8
}

TEST_F(EffectBlocks, MasterEqKeepsALowFrequencyBelowTheShapesMinimum) {
    nebla_kv_master_eq_param_t eq = {60, 6, 7, 1, 64, 20, 10, 1, 70, 30, 12, 0, 55, 44, 9, 0, 76, 52, 8, 0};
    auto& node = converter->systemModel().master.eq;
    converter->setModelMasterEq(node, &eq);
    EXPECT_EQ(value8(node.param8, 3), 1);
    // The 6 lies below the minimum for the shape and is still stored unchanged, so the writer's
    // own values must not go through the low frequency correction.
    EXPECT_EQ(value8(node.param8, 1), 6);
    // Bytes 11 and 15 are not read; byte 12 goes to index 11.
    EXPECT_EQ(value8(node.param8, 11), 55);
    EXPECT_EQ(value8(node.param8, 12), 44);
    // With two bytes left out, the tail of the block sits two places lower in the node: byte 19
    // arrives at index 17.
    EXPECT_EQ(value8(node.param8, 17), 0);

    // The correction is on again: a direct write is raised to the peak minimum.
    node.param8.set(5, 1, false);
    EXPECT_EQ(value8(node.param8, 1), CMA_tollan::MasterEqNode::ExceptionalParam8::LowFrequencyMinOfPeak);
}

TEST_F(EffectBlocks, NullBlocksWriteNothing) {
    auto& reverb = converter->multiModel().reverb;
    // Read before the calls and compared after them, to show that a null block leaves the reverb's
    // value at index 0 as it was. The other four calls only have to return.
    UINT16 const msb = value16(reverb, 0);
    converter->setModelReverb(reverb, nullptr);
    converter->setModelChorus(converter->multiModel().chorus, nullptr);
    converter->setModelInsertion(converter->multiModel().insertion.blocks[0], nullptr);
    converter->setModelMasterEffect(converter->multiModel().masterEffect, nullptr);
    converter->setModelMasterEq(converter->multiModel().masterEq, nullptr);
    EXPECT_EQ(value16(reverb, 0), msb);
}

} // namespace
