/*
 * Builds parameter changes and bulk dumps in a growing memory block and checks every part of the
 * result by offset. A record header of two words sits at 28 and the message at 36; data follows an
 * 8-byte head at 44, or a 10-byte bulk head at 46. A message is made in order: setHeader, setData
 * calls, F7, then the length and record header. The later tests reuse a buffer and share its block
 * with another holder, which must keep the bytes it was given.
 */
#include "instrument/message/SysExMessageBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace CMA_tollan;

namespace {

using Bytes = std::vector<UINT8>;

// Takes the bytes written so far, not getMessageLength(), which right after construction equals
// the requested size instead. The result is a copy, so it stays valid when the buffer later moves
// or is rewritten.
Bytes messageOf(const SysExMessageBuffer& b) {
    return Bytes(b.getMessage(), b.getMessage() + b.getWrittenLength());
}

// Reads in the machine's own byte order, which is how the record words are stored, unlike the
// message bytes. memcpy avoids alignment and aliasing trouble.
UINT32 wordAt(const EvtSrv_tollan::MemoryHolder& h, UINT32 offset) {
    UINT32 v;
    std::memcpy(&v, h.convertToPointer(offset), 4);
    return v;
}

// What a sender does after the data: F7, the length, the record header.
void finish(SysExMessageBuffer& b, UINT32 kind) {
    b.setData(static_cast<unsigned char>(0xF7));
    // F7 is already written here, so it counts too; the 8 is the head in front of the data. One
    // data byte gives 2 + 8 = 10.
    b.setMessageLength(b.getWritePosition() - b.getDataStart() + 8);
    b.addMIDIData(kind);
}

} // namespace

// The parameter is the record kind: both kinds must give the same layout and differ only in the
// word at 32.
class ParameterChangeRecord : public ::testing::TestWithParam<UINT32> {};

TEST_P(ParameterChangeRecord, HeadDataAndRecordHeaderAtFixedOffsets) {
    SysExMessageBuffer b(sysExHeaderFormat, 32);
    b.setHeader(0x10, 0x37, 0x00, 0x0E);
    b.setData(static_cast<unsigned char>(0x64));
    finish(b, GetParam());

    EXPECT_EQ(b.getRecordHeader(), 28u);
    EXPECT_EQ(b.getMessageStart(), 36u);
    EXPECT_EQ(b.getDataStart(), 44u);
    EXPECT_EQ(messageOf(b), (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37, 0x00, 0x0E, 0x64, 0xF7}));
    EXPECT_EQ(b.getMessageLength(), 10u);
    // The word at 28 is the message length plus 4: 10 + 4 = 14.
    EXPECT_EQ(wordAt(b, 28), 14u);
    EXPECT_EQ(wordAt(b, 32), GetParam());
    EXPECT_EQ(b.convertToPointer(36)[0], 0xF0);
    EXPECT_EQ(b.getEndian(), EvtSrv_tollan::MemoryEndianDefault);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ParameterChangeRecord,
                         ::testing::Values(SysExRecordKindChannel, SysExRecordKindCommon));

TEST(SysExMessageBuffer, ConstructorCopiesTheTemplateAndTakesTheSizeAsLength) {
    // A null template gives the same head as the bulk dump one. The length is the size passed in,
    // even though fewer bytes have been written.
    struct Case {
        const unsigned char* tpl;
        unsigned char size;
        Bytes head;
    } cases[] = {
        {sysExHeaderFormat, 32, {0xF0, 0x43, 0x1F, 0x7F, 0x03, 0x00, 0x00, 0x00, 0x00}},
        {sysExHeaderFormatBulkDump, 128, {0xF0, 0x43, 0x1F, 0x7F, 0x03, 0x00, 0x00}},
        {nullptr, 128, {0xF0, 0x43, 0x1F, 0x7F, 0x03, 0x00, 0x00}},
        {sysExHeaderFormat, 4, {0xF0, 0x43, 0x1F, 0x7F}}, // cut at the size
    };
    for (auto& c : cases) {
        SysExMessageBuffer b(c.tpl, c.size);
        EXPECT_EQ(b.getMessageLength(), c.size);
        EXPECT_EQ(messageOf(b), c.head);
        EXPECT_EQ(b.getMessageStart(), 36u);
        EXPECT_GE(b.getSizeIncludeHeader(), 36u + c.size);
    }
}

TEST(SysExMessageBuffer, ZeroSizeStillBuildsAMessage) {
    // The size is only a starting capacity: with 0 nothing of the template fits, yet setHeader
    // still writes a complete head.
    SysExMessageBuffer b(sysExHeaderFormat, 0);
    EXPECT_EQ(b.getMessageLength(), 0u);
    b.setHeader(0x10, 0x00, 0x00, 0x00);
    b.setData(static_cast<unsigned char>(0x01));
    finish(b, SysExRecordKindCommon);
    EXPECT_EQ(messageOf(b), (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x00, 0x00, 0x00, 0x01, 0xF7}));
    EXPECT_EQ(wordAt(b, 28), 14u);
}

// Values are split into seven-bit groups, highest first, and bits above the requested groups are
// dropped. 0x12345 gives 0x45, then 0x246 & 0x7F = 0x46, then 0x04. Group counts of 0 and 5 append
// nothing.
TEST(SysExMessageBuffer, SevenBitGroups) {
    struct Case {
        UINT32 value;
        int groups; // -1: the 16-bit form
        Bytes data;
    } cases[] = {
        {0x1234, -1, {0x24, 0x34}},
        {0xFFFF, -1, {0x7F, 0x7F}},
        {0x12345, 3, {0x04, 0x46, 0x45}},
        {0x12345, 4, {0x00, 0x04, 0x46, 0x45}},
        {0x12345, 2, {0x46, 0x45}},
        {0x12345, 1, {0x45}},
        {0x0FFFFFFF, 4, {0x7F, 0x7F, 0x7F, 0x7F}},
        {0xFFFFFFFF, 4, {0x7F, 0x7F, 0x7F, 0x7F}},
        {0x12345, 0, {}},
        {0x12345, 5, {}},
    };
    for (auto& c : cases) {
        SysExMessageBuffer b(sysExHeaderFormat, 32);
        b.setHeader(0x10, 0x00, 0x00, 0x00);
        // The cast selects the 16-bit overload, which writes two groups, so 0xFFFF loses its top
        // two bits.
        if (c.groups < 0)
            b.setData(static_cast<unsigned short>(c.value));
        else
            b.setData(c.value, static_cast<unsigned char>(c.groups));
        Bytes m = messageOf(b);
        EXPECT_EQ(Bytes(m.begin() + 8, m.end()), c.data) << std::hex << c.value << " groups " << c.groups;
    }
}

TEST(SysExMessageBuffer, SetReservedAndByteDataPassUnchanged) {
    SysExMessageBuffer b(sysExHeaderFormat, 32);
    b.setHeader(0x13, 0x40, 0x00, 0x00);
    // 0x80 and 0xFF both have the top bit set, so any seven-bit masking would show.
    b.setReserved(0x80);
    b.setData(static_cast<unsigned char>(0xFF));
    Bytes m = messageOf(b);
    EXPECT_EQ(m[2], 0x13);
    EXPECT_EQ(Bytes(m.begin() + 8, m.end()), (Bytes{0x80, 0xFF}));
}

TEST(SysExMessageBuffer, BulkDumpLayoutChecksumAndRecord) {
    SysExMessageBuffer b(sysExHeaderFormatBulkDump, 128);
    // This overload takes the data count after the status and writes it as two bytes, which makes
    // the head ten bytes long.
    b.setHeader(0x00, 2, 0x40, 0x00, 0x00);
    EXPECT_EQ(b.getDataStart(), 46u);
    b.setData(static_cast<unsigned char>(0x01));
    b.setData(static_cast<unsigned char>(0x02));
    // Must come after both data bytes: the sum needs the 12 bytes that the count of 2 promises,
    // and is unavailable with fewer.
    b.setData(getBulkSumValue(b.getMessage(), b.getWrittenLength()));
    b.setData(static_cast<unsigned char>(0xF7));
    // The data count is passed in here, and no setMessageLength call comes before it.
    b.addMIDIDataBulk(2, SysExRecordKindCommon);

    Bytes expected{0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x02, 0x40, 0x00, 0x00, 0x01, 0x02, 0x3B, 0xF7};
    EXPECT_EQ(messageOf(b), expected);
    EXPECT_EQ(wordAt(b, 28), 18u); // count + 16 = message (count + 12) + 4
    EXPECT_EQ(wordAt(b, 32), SysExRecordKindCommon);
    EXPECT_TRUE(bulkCheckSum(b.getMessage(), b.getWrittenLength()));
}

TEST(SysExMessageBuffer, NewHeaderDropsThePreviousMessage) {
    SysExMessageBuffer b(sysExHeaderFormat, 32);
    b.setHeader(0x10, 0x37, 0x00, 0x0E);
    b.setData(0x12345u, 4);
    finish(b, SysExRecordKindCommon);
    // The earlier message was 13 bytes long; after this call only the new 8-byte head counts as
    // written, so no old data trails it.
    b.setHeader(0x11, 0x00, 0x00, 0x02);
    EXPECT_EQ(b.getWritePosition(), 44u);
    EXPECT_EQ(messageOf(b), (Bytes{0xF0, 0x43, 0x11, 0x7F, 0x03, 0x00, 0x00, 0x02}));
}

TEST(SysExMessageBuffer, MessageLongerThanItsSizeGrowsTheBlock) {
    SysExMessageBuffer b(sysExHeaderFormat, 32);
    b.setHeader(0x10, 0x40, 0x00, 0x00);
    for (int i = 0; i < 200; ++i) b.setData(static_cast<unsigned char>(i & 0x7F));
    finish(b, SysExRecordKindCommon);
    // 8 head bytes, 200 data bytes and F7 make 209, far beyond the 32 asked for; the record word
    // is then 213.
    ASSERT_EQ(b.getMessageLength(), 209u);
    Bytes m = messageOf(b);
    ASSERT_EQ(m.size(), 209u);
    // Checks that the bytes written before each growth were carried over.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(m[8 + i], i & 0x7F);
    EXPECT_EQ(m.back(), 0xF7);
    EXPECT_EQ(wordAt(b, 28), 213u);
    EXPECT_GE(b.getSizeIncludeHeader(), 36u + 209u);
}

TEST(SysExMessageBuffer, AHolderSharingTheBlockKeepsTheMessageItWasGiven) {
    SysExMessageBuffer b(sysExHeaderFormat, 32);
    b.setHeader(0x10, 0x37, 0x00, 0x0E);
    b.setData(static_cast<unsigned char>(0x64));
    finish(b, SysExRecordKindCommon);
    // Copying the holder shares the block instead of duplicating it, so the next write to b must
    // first move b to a block of its own.
    EvtSrv_tollan::MemoryHolder handedOver(b);
    ASSERT_TRUE(b.isShared());

    b.setHeader(0x10, 0x36, 0x00, 0x4D);
    b.setData(0x1FFFFFu, 4);
    finish(b, SysExRecordKindChannel);

    EXPECT_EQ(wordAt(handedOver, 28), 14u);
    EXPECT_EQ(wordAt(handedOver, 32), SysExRecordKindCommon);
    const UINT8* old = handedOver.convertToPointer(36);
    EXPECT_EQ(Bytes(old, old + 10), (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37, 0x00, 0x0E, 0x64, 0xF7}));
    // Four groups and F7 after the 8-byte head make 13, plus 4 is 17, while the sharer still reads
    // 14.
    EXPECT_EQ(wordAt(b, 28), 17u);
}

TEST(SysExMessageBuffer, DataAppendedAfterSharingDoesNotReachTheSharer) {
    SysExMessageBuffer b(sysExHeaderFormat, 32);
    b.setHeader(0x10, 0x37, 0x00, 0x0E);
    // Shared after the header is written, so here setData itself has to separate the blocks.
    EvtSrv_tollan::MemoryHolder sharer(b);
    UINT8 before = sharer.convertToPointer(44)[0];
    // XOR with 0x55 differs from whatever the byte held, so a write into the shared block could
    // not go unnoticed.
    b.setData(static_cast<unsigned char>(before ^ 0x55));
    EXPECT_EQ(sharer.convertToPointer(44)[0], before);
    b.addMIDIData(SysExRecordKindCommon);
    EXPECT_FALSE(b.isShared());
}
