/*
 * Checks the two read-only inspections of raw messages: finding the part index a parameter change
 * addresses, and computing or verifying a bulk dump's checksum. Both are driven by tables of byte
 * vectors, including truncated and null input. The part lookup reports through its out parameter,
 * since its return value is false in these cases, while the checksum pair is tested together by
 * appending the computed sum and having the verifier accept it.
 */
#include "instrument/message/SysExMessageBuffer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace CMA_tollan;

namespace {
using Bytes = std::vector<UINT8>;

// The status lands at index 2, the high address byte at 5 and the mid byte at 6, the three bytes
// the part cases below vary.
Bytes change(UINT8 status, UINT8 high, UINT8 mid) { return {0xF0, 0x43, status, 0x7F, 0x03, high, mid, 0x0E, 0x01, 0xF7}; }
} // namespace

TEST(CheckSysExPartIndx, PartByAddressHighAndAlwaysFalse) {
    struct Case {
        Bytes message;
        UINT8 part;
    } cases[] = {
        {change(0x10, 0x37, 0x05), 5},
        {change(0x1F, 0x37, 0x0F), 15}, // device nibble does not matter
        {change(0x10, 0x31, 0x03), 3},
        {change(0x10, 0x34, 0x04), 4},
        {change(0x10, 0x35, 0x06), 6},
        {change(0x10, 0x38, 0x07), 7},
        {change(0x10, 0x39, 0x41), 0x41},
        {change(0x10, 0x40, 0x30), 0},
        {change(0x10, 0x44, 0x00), 0},
        {change(0x10, 0x46, 0x08), 0},
        {change(0x10, 0x4A, 0x00), 0},
        {change(0x10, 0x45, 0x00), 0xFF},
        {change(0x10, 0x36, 0x00), 0xFF},
        {change(0x10, 0x00, 0x00), 0xFF},
        {change(0x10, 0x4B, 0x00), 0xFF},
        {change(0x10, 0x30, 0x00), 0xFF},
        {change(0x00, 0x37, 0x05), 0xFF}, // bulk dump
        {change(0x30, 0x37, 0x05), 0xFF}, // request
        {{0xF1, 0x43, 0x10, 0x7F, 0x03, 0x37, 0x05, 0x0E, 0xF7}, 0xFF},
        {{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37}, 0xFF}, // ends before the mid byte
        {{0xF0, 0x43}, 0xFF},
        {{}, 0xFF},
    };
    for (auto& c : cases) {
        // 0x12 is no case's expected part, so a call that left the out parameter untouched would
        // fail.
        UINT8 part = 0x12;
        EXPECT_FALSE(checkSysExPartIndx(c.message.data(), static_cast<UINT32>(c.message.size()), part));
        EXPECT_EQ(part, c.part) << "high " << (c.message.size() > 5 ? int(c.message[5]) : -1);
    }
    // Starts from 0, itself a valid part result, so 0xFF proves the null path writes the
    // parameter.
    UINT8 part = 0;
    EXPECT_FALSE(checkSysExPartIndx(nullptr, 10, part));
    EXPECT_EQ(part, 0xFF);
}

TEST(CheckSysExPartIndx, ReadsOnlyWhatTheBufferHolds) {
    SysExMessageBuffer b(sysExHeaderFormat, 32);
    b.setHeader(0x10, 0x38, 0x07, 0x00);
    UINT8 part = 0;
    EXPECT_FALSE(checkSysExPartIndx(b, part));
    EXPECT_EQ(part, 7);
}

// The sum runs from the two count bytes at index 5 through the address and the counted data; its
// negation is kept to seven bits.
TEST(BulkSum, KnownVectors) {
    struct Case {
        Bytes message;
        UINT8 sum;
    } cases[] = {
        // 00+02+40+00+00+01+02 = 0x45; 0x80 - 0x45 = 0x3B
        {{0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x02, 0x40, 0x00, 0x00, 0x01, 0x02}, 0x3B},
        // count 0: the head alone, 0x40 -> 0x40
        {{0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x40, 0x00, 0x00}, 0x40},
        // 03 + 6 * 7F = 0x2FD, low byte 0xFD; 0x100 - 0xFD = 0x03
        {{0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x03, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F}, 0x03},
        // all zero: two's complement of 0 is 0
        {{0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00}, 0x00},
        // 01+36+00+00 = 0x37 (count 1 data 00): 0x80 - 0x37 = 0x49
        {{0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x01, 0x36, 0x00, 0x00, 0x00}, 0x49},
    };
    for (auto& c : cases) {
        EXPECT_EQ(getBulkSumValue(c.message.data(), static_cast<UINT32>(c.message.size())), c.sum);
        Bytes withSum = c.message;
        // The checksum belongs straight after the counted data, at index 10 + count, with F7
        // behind it.
        withSum.push_back(c.sum);
        withSum.push_back(0xF7);
        EXPECT_TRUE(bulkCheckSum(withSum.data(), static_cast<UINT32>(withSum.size())));
        // Flips the lowest checksum bit, 0x3B becoming 0x3A in the first case, so the smallest
        // error must be noticed.
        withSum[withSum.size() - 2] ^= 0x01;
        EXPECT_FALSE(bulkCheckSum(withSum.data(), static_cast<UINT32>(withSum.size())));
    }
}

TEST(BulkSum, ShortMessagesAreRefusedNotOverread) {
    // Ten head bytes plus a count of 2 make 12 bytes needed for the sum and 13 for the check; the
    // closing F7 is not required.
    Bytes m{0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x02, 0x40, 0x00, 0x00, 0x01, 0x02, 0x3B, 0xF7};
    EXPECT_EQ(getBulkSumValue(m.data(), 11), BulkSumUnavailable); // last data byte missing
    EXPECT_EQ(getBulkSumValue(m.data(), 12), 0x3B);
    EXPECT_FALSE(bulkCheckSum(m.data(), 12)); // checksum byte missing
    EXPECT_TRUE(bulkCheckSum(m.data(), 13));
    EXPECT_EQ(getBulkSumValue(m.data(), 6), BulkSumUnavailable); // no count byte
    EXPECT_FALSE(bulkCheckSum(m.data(), 6));
    EXPECT_EQ(getBulkSumValue(nullptr, 100), BulkSumUnavailable);
    EXPECT_FALSE(bulkCheckSum(nullptr, 100));

    // The count claims 0x64 = 100 data bytes, which would need 110 bytes before the checksum, but
    // the message has 14.
    Bytes lying{0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x64, 0x40, 0x00, 0x00, 0x01, 0x02, 0x3B, 0xF7};
    EXPECT_EQ(getBulkSumValue(lying.data(), static_cast<UINT32>(lying.size())), BulkSumUnavailable);
    EXPECT_FALSE(bulkCheckSum(lying.data(), static_cast<UINT32>(lying.size())));
}
