// The field encodings, the shared block layouts and the three block codecs over
// real model blocks.
#include "BulkTestSupport.h"

#include "bulk/BulkCodecLayouts.h"
#include "bulk/BulkExecuter.h"
#include "bulk/BulkFieldCodecs.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace bda_codec_test {

using namespace BDA_tollan;
using bda_test::Bytes;

// The first byte carries bit 7 and the second the low seven bits: 200 is 1 * 128 + 72, giving 01
// 48. Decoding 03 01 gives 0x181, of which 0x81 is kept.
TEST(BulkFieldCodec, Split8) {
    UINT8 out[2] = {};
    encodeSplit8(200, out);
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[1], 0x48);
    EXPECT_EQ(decodeSplit8(0x01, 0x48), 200);
    // Runs through the whole 8-bit range, because both parts must stay within the seven bits a
    // MIDI data byte can hold.
    for (UINT32 v = 0; v < 256; ++v) {
        encodeSplit8(static_cast<UINT8>(v), out);
        EXPECT_LE(out[0], 1);
        EXPECT_LE(out[1], 0x7F);
        EXPECT_EQ(decodeSplit8(out[0], out[1]), v);
    }
    // Kept to 8 bits.
    EXPECT_EQ(decodeSplit8(0x03, 0x01), 0x81);
}

// The high seven bits go first: 1000 is 7 * 128 + 104, giving 07 68.
TEST(BulkFieldCodec, FourteenBit) {
    UINT8 out[2] = {};
    encode14Bit(1000, out);
    EXPECT_EQ(out[0], 0x07);
    EXPECT_EQ(out[1], 0x68);
    EXPECT_EQ(decode14Bit(0x07, 0x68), 1000);
    // The values sit at the edges: 127 and 128 are on either side of the carry into the high byte,
    // and 16383 is the largest value 14 bits can hold.
    for (UINT32 v : {0u, 1u, 127u, 128u, 8191u, 16383u}) {
        encode14Bit(static_cast<UINT16>(v), out);
        EXPECT_EQ(decode14Bit(out[0], out[1]), v);
    }
    // Only 14 bits travel.
    encode14Bit(0xFFFF, out);
    EXPECT_EQ(out[0], 0x7F);
    EXPECT_EQ(out[1], 0x7F);
}

TEST(BulkFieldCodec, BitK) {
    UINT8 byte = 0;
    UINT8 const values[] = {1, 0, 1, 0, 0, 1, 0};
    // Each call adds one bit to the same byte, so the byte must start at zero. Bits 0, 2 and 5 are
    // set here: 1 + 4 + 32 = 0x25.
    for (UINT32 k = 0; k < 7; ++k) encodeBitK(values[k], k, &byte);
    EXPECT_EQ(byte, 0x25);
    for (UINT32 k = 0; k < 7; ++k) EXPECT_EQ(decodeBitK(0x25, k), values[k]) << k;
    // Only the value 1 sets its bit; a set bit is not cleared.
    UINT8 other = 0x01;
    encodeBitK(2, 1, &other);
    encodeBitK(0, 0, &other);
    EXPECT_EQ(other, 0x01);
}

TEST(BulkFieldCodec, Nibbles) {
    UINT8 out[4] = {};
    encodeNibbles16(0x1234, out);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{0x01, 0x02, 0x03, 0x04}));
    UINT8 const in[4] = {0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(decodeNibbles16(in), 0x1234);
    // The three low parts are taken as nibbles.
    UINT8 const wide[4] = {0x0F, 0x7E, 0x1D, 0x2C};
    // The low nibbles of 0F, 7E, 1D and 2C are F, E, D and C; the upper halves of the last three
    // bytes must not leak into their neighbours.
    EXPECT_EQ(decodeNibbles16(wide), 0xFEDC);
    encodeNibbles(0xA7, out);
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 0x07);
    EXPECT_EQ(decodeNibbles(0x0A, 0x07), 0xA7);
    // 0x1A shifted up by four bits gives 0x1A0, so with the 7 added the result is 0x1A7 before it
    // is cut to 0xA7.
    EXPECT_EQ(decodeNibbles(0x1A, 0x07), 0xA7); // kept to 8 bits
}

// Three one-byte rows and sixteen 14-bit rows make 3 + 16 * 2 = 35 bytes. The offsets of the wide
// rows follow from the parameter number, which the block tests below use to find their bytes.
TEST(BulkLayout, EffectBlockOffsets) {
    ASSERT_EQ(fxBlockLayout.size(), 19u);
    EXPECT_EQ(fxBlockLayout[0].offset, 0);
    EXPECT_EQ(fxBlockLayout[0].parameter, 0);
    EXPECT_EQ(fxBlockLayout[1].parameter, 1);
    EXPECT_EQ(fxBlockLayout[2].offset, 2);
    EXPECT_EQ(fxBlockLayout[2].parameter, 4);
    std::set<UINT32> bytes;
    std::set<UINT32> params;
    for (BulkFieldRow const& row : fxBlockLayout) {
        params.insert(row.parameter);
        // insert reports false when a byte is already taken, so two rows that overlap fail here.
        for (UINT32 i = 0; i < bulkFieldSize(row.encoding); ++i) EXPECT_TRUE(bytes.insert(row.offset + i).second);
        if (row.parameter >= 5) {
            EXPECT_EQ(row.encoding, BulkField_14Bit);
            // Parameter 5 starts at 2 * 5 - 7 = 3 and parameter 20 at 33, each taking two bytes.
            EXPECT_EQ(row.offset, 2 * row.parameter - 7);
        }
    }
    // Every one of the 35 bytes carries something; parameters 2 and 3 do not travel.
    EXPECT_EQ(bytes.size(), FxBlockSize);
    // With 35 different offsets and 34 as the highest, the bytes 0 to 34 are covered without a
    // gap.
    EXPECT_EQ(*bytes.rbegin(), 34u);
    EXPECT_FALSE(params.count(2));
    EXPECT_FALSE(params.count(3));
    EXPECT_EQ(fxBlockLayout[3].offset, 3);
    EXPECT_EQ(fxBlockLayout.back().offset, 33);
    EXPECT_EQ(fxBlockLayout.back().parameter, 20);
}

// Offset and parameter number drift apart at the gaps. The audio input block skips byte 5, so
// parameter 5 sits at 6. The EQ block skips bytes 7, 11 and 15; parameter 7 is skipped with its
// byte, but parameters 11 and 14 move up to bytes 12 and 16.
TEST(BulkLayout, AudioInputPartAndMasterEqOffsets) {
    std::vector<std::pair<int, int>> got;
    for (BulkFieldRow const& row : partAdBlockLayout) got.emplace_back(row.offset, row.parameter);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {6, 5}, {7, 6}}));
    got.clear();
    for (BulkFieldRow const& row : commonMeqBlockLayout) got.emplace_back(row.offset, row.parameter);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 0},   {1, 1},   {2, 2},   {3, 3},   {4, 4},   {5, 5},
                                                     {6, 6},   {8, 8},   {9, 9},   {10, 10}, {12, 11}, {13, 12},
                                                     {14, 13}, {16, 14}, {17, 15}, {18, 16}, {19, 17}}));
}

class BulkBlockCodec : public bda_test::BulkFixture {
protected:
    // The size is 0 and no address is set, because the tests call the codec methods directly with
    // buffers of their own.
    BulkBlockCodec() : executer(&jobs, &tools, &temporary, &property, 0) {}

    template <class T> static T read(ModelSrv_tollan::ModelParameters<T>& block, UINT32 index) {
        T v{};
        block.get(v, index, false);
        return v;
    }
    template <class T> static void write(ModelSrv_tollan::ModelParameters<T>& block, UINT32 index, T value) {
        block.set(value, index, false);
    }
    // A value inside the parameter's range that differs from the current one.
    template <class T> static T another(ModelSrv_tollan::ModelParameters<T>& block, UINT32 index) {
        auto* spec = block.getSpecification();
        T const now = read(block, index);
        // With a range of 0 to 127, a current 64 gives 0 and a current 0 gives 127. If minimum and
        // maximum are equal, the value cannot differ, so tests that need a real change must pick a
        // parameter with a wider range.
        return now > spec->minimum(index) ? spec->minimum(index) : spec->maximum(index);
    }

    // The reverb block with its default type selected, so its values fit the type.
    ModelSrv_tollan::ModelParameters<UINT16>& reverb() {
        auto& block = core->multi()->reverb.param16;
        for (UINT32 i : {0u, 1u}) block.set(block.getSpecification()->initial(i), i, true);
        return block;
    }

    BulkExecuter executer;
};

TEST_F(BulkBlockCodec, EffectBlockCarriesItsParametersAndNeitherTwoNorThree) {
    auto& block = reverb();
    std::vector<UINT16> before;
    for (UINT32 k = 0; k <= 20; ++k) before.push_back(read(block, k));

    Bytes data(FxBlockSize, 0);
    // The last argument is the direction: false fills the bytes from the block, true writes the
    // bytes into the block.
    EXPECT_EQ(executer.execBulkBlockFx(&block, data.data(), false), BDAErrChecker::SUCCESS);
    EXPECT_EQ(data[0], static_cast<UINT8>(before[0]));
    EXPECT_EQ(data[1], static_cast<UINT8>(before[1]));
    EXPECT_EQ(data[2], static_cast<UINT8>(before[4]));
    for (UINT32 k = 5; k <= 20; ++k) EXPECT_EQ(decode14Bit(data[2 * k - 7], data[2 * k - 6]), before[k]) << k;
    for (UINT8 b : data) EXPECT_LE(b, 0x7F);

    // Parameters 2 and 3 end as the type selection (the writes of 0 and 1) leaves
    // them: the block data hold nothing for them.
    auto markTwoAndThree = [&] {
        block.set(another(block, 2), 2, false);
        block.set(another(block, 3), 3, false);
    };
    // The values are marked twice. The first pass finds out what selecting the type does to
    // parameters 2 and 3; the second moves them away again, so the receive below must bring about
    // the same result through its own writes of 0 and 1.
    markTwoAndThree();
    block.set(before[0], 0, true);
    block.set(before[1], 1, true);
    UINT16 const two = read(block, 2);
    UINT16 const three = read(block, 3);
    markTwoAndThree();
    Bytes const copy = data;
    EXPECT_EQ(executer.execBulkBlockFx(&block, data.data(), true), BDAErrChecker::SUCCESS);
    // Receiving must only read the buffer.
    EXPECT_EQ(data, copy);
    for (UINT32 k : {0u, 1u, 4u}) EXPECT_EQ(read(block, k), before[k]) << k;
    for (UINT32 k = 5; k <= 20; ++k) EXPECT_EQ(read(block, k), before[k]) << k;
    EXPECT_EQ(read(block, 2), two);
    EXPECT_EQ(read(block, 3), three);
}

TEST_F(BulkBlockCodec, EffectBlockReceivesFourteenBitValues) {
    auto& block = reverb();
    Bytes data(FxBlockSize, 0);
    // Fills the buffer with the current values first, so the type and the other parameters stay
    // valid and only one value changes.
    executer.execBulkBlockFx(&block, data.data(), false);
    // A carried 14-bit parameter with a range of its own, moved to another value.
    UINT32 k = 5;
    // Without a match k ends at 21, and the assertion below stops the test before that index is
    // used.
    for (; k <= 20; ++k)
        if (block.getSpecification()->maximum(k) > block.getSpecification()->minimum(k) + 1) break;
    ASSERT_LE(k, 20u);
    UINT16 const target = another(block, k);
    encode14Bit(target, data.data() + 2 * k - 7);
    EXPECT_EQ(executer.execBulkBlockFx(&block, data.data(), true), BDAErrChecker::SUCCESS);
    EXPECT_EQ(read(block, k), target) << k;
}

TEST_F(BulkBlockCodec, AudioInputPartBlockLeavesByteFiveAlone) {
    auto& block = core->multi()->audioInputParts[0].param8;
    // Moves the parameters off their current values, so the block is not tested with its defaults
    // alone.
    for (UINT32 p = 0; p <= 6; ++p) write(block, p, another(block, p));
    Bytes data(PartAdBlockSize, 0);
    EXPECT_EQ(executer.execBulkBlockPartAd(&block, data.data(), false), BDAErrChecker::SUCCESS);
    // Maps each byte offset to its parameter. The 99 only fills the place of byte 5, which both
    // loops treat separately, so it is never used as an index.
    UINT32 const paramOf[] = {0, 1, 2, 3, 4, 99, 5, 6};
    for (UINT32 i = 0; i < PartAdBlockSize; ++i)
        EXPECT_EQ(data[i], i == 5 ? 0 : read(block, paramOf[i])) << i;
    Bytes received = data;
    received[5] = 0x55;
    // The parameters move again before receiving; otherwise they would already hold the sent
    // values and the checks would pass without any write.
    for (UINT32 p = 0; p <= 6; ++p) write(block, p, another(block, p));
    EXPECT_EQ(executer.execBulkBlockPartAd(&block, received.data(), true), BDAErrChecker::SUCCESS);
    for (UINT32 i = 0; i < PartAdBlockSize; ++i) {
        if (i == 5) continue;
        EXPECT_EQ(read(block, paramOf[i]), data[i]) << i;
    }
}

TEST_F(BulkBlockCodec, MasterEqBlockLeavesItsGapsZeroAndParameterSevenAlone) {
    auto& block = core->system()->master.eq.param8;
    for (UINT32 p = 0; p <= 17; ++p) write(block, p, another(block, p));
    // Read after the loop has moved the parameters, so this is the value that receiving must leave
    // in place.
    UINT8 const seven = read(block, 7);
    Bytes data(CommonMeqBlockSize, 0);
    EXPECT_EQ(executer.execBulkBlockCommonMeq(&block, data.data(), false), BDAErrChecker::SUCCESS);
    EXPECT_EQ(data[7], 0);
    EXPECT_EQ(data[11], 0);
    EXPECT_EQ(data[15], 0);
    for (BulkFieldRow const& row : commonMeqBlockLayout) EXPECT_EQ(data[row.offset], read(block, row.parameter));

    Bytes received = data;
    // Non-zero bytes in the gaps show that receiving ignores them, including byte 7, which must
    // not end up in parameter 7.
    received[7] = received[11] = received[15] = 0x01;
    for (UINT32 p = 0; p <= 17; ++p) {
        // Parameter 7 is left out so that a later difference from the saved value can only come
        // from the receive call.
        if (p != 7) write(block, p, another(block, p));
    }
    EXPECT_EQ(executer.execBulkBlockCommonMeq(&block, received.data(), true), BDAErrChecker::SUCCESS);
    for (BulkFieldRow const& row : commonMeqBlockLayout)
        EXPECT_EQ(read(block, row.parameter), data[row.offset]) << int(row.parameter);
    EXPECT_EQ(read(block, 7), seven);
}

TEST_F(BulkBlockCodec, OneParameterStepAndMissingBlocks) {
    auto& block = core->multi()->audioInputParts[1].param8;
    UINT8 const value = another(block, 2);
    UINT8 byte = value;
    executer.execParam(&block, 2, &byte, true);
    EXPECT_EQ(read(block, 2), value);
    // Clearing the byte means that a non-zero value can only come back from the block.
    byte = 0;
    executer.execParam(&block, 2, &byte, false);
    EXPECT_EQ(byte, value);
    UINT8 data[CommonMeqBlockSize] = {};
    // A missing block and a missing buffer are each reported as an error instead of being
    // accessed.
    EXPECT_EQ(executer.execBulkBlockCommonMeq(nullptr, data, true), BDAErrChecker::ERROR_ALL);
    EXPECT_EQ(executer.execBulkBlockFx(&core->multi()->reverb.param16, nullptr, true), BDAErrChecker::ERROR_ALL);
    executer.execParam(nullptr, 0, data, true); // harmless
}

} // namespace bda_codec_test
