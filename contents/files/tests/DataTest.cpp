/*
 * Covers the two buffer classes below the container code. Data reads and writes through a cursor,
 * with multi-byte values in big-endian order, and its open mode decides whether creation declares
 * content and whether writes are accepted. WaveformData keeps a four-byte common block followed by
 * keybank records of 68 bytes, with the count stored in the block in machine order. Its tests tag
 * keybanks with a number, change the sequence and read the tags back, which shows both the order
 * and the count.
 */
#include "contents/files/Data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ContSrv_tollan;

namespace {

std::vector<UINT8> payload(Data const& d) { return {d.getPointer(), d.getPointer() + d.getSize()}; }

// Relies on read mode declaring the whole size at creation. The bytes go in through the pointer,
// so the cursor stays at the start.
Data filled(std::vector<UINT8> const& bytes) {
    Data d(OpenMode_Read, static_cast<UINT32>(bytes.size()));
    if (!bytes.empty()) std::memcpy(d.getPointer(), bytes.data(), bytes.size());
    return d;
}

} // namespace

TEST(Data, CreationDeclaresContentUnlessWriting) {
    Data r(OpenMode_Read, 10);
    EXPECT_EQ(r.getSize(), 10u);
    EXPECT_EQ(r.getRestSize(), 10u);
    // In write mode the 10 is mere room; the size starts at 0 and follows what is written.
    Data w(OpenMode_Write, 10);
    EXPECT_EQ(w.getSize(), 0u);
    EXPECT_EQ(w.getEndian(), 2);
    EXPECT_EQ(w.getOpenMode(), OpenMode_Write);
}

TEST(Data, CreationFromBytesHoldsThemAsContent) {
    std::vector<UINT8> const bytes{0, 0, 0, 5, 0xAB, 0xCD};
    Data d(OpenMode_Read, bytes.data(), UINT32(bytes.size()));
    EXPECT_EQ(d.getOpenMode(), OpenMode_Read);
    EXPECT_EQ(d.getEndian(), 2);
    EXPECT_EQ(payload(d), bytes);
    EXPECT_EQ(d.getPayloadOffset(), 0u);
    UINT32 word = 0;
    EXPECT_EQ(d.read(&word), 1u);
    EXPECT_EQ(word, 5u);
    // The word took four of the six bytes.
    EXPECT_EQ(d.getRestSize(), 2u);
    EXPECT_EQ(d.write(UINT32(1)), 0u); // read mode refuses writes as ever
    EXPECT_EQ(payload(d), bytes);
}

TEST(Data, WordReadsStopAtTheEnd) {
    Data d = filled({0, 0, 0, 1, 0, 0, 0, 2, 9});
    UINT32 words[3] = {};
    // Nine bytes make two words. The odd byte is not consumed by a word read, and a read that
    // delivers nothing leaves its target at 7. A byte read then takes what is left, 1 instead of
    // 4.
    EXPECT_EQ(d.read(words, 3), 2u);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 2u);
    EXPECT_EQ(d.getRestSize(), 1u);
    UINT32 one = 7;
    EXPECT_EQ(d.read(&one), 0u);
    EXPECT_EQ(one, 7u);
    UINT8 b[4];
    EXPECT_EQ(d.read(b, 4), 1u);
    EXPECT_EQ(b[0], 9);
    EXPECT_EQ(d.getRestSize(), 0u);
    EXPECT_EQ(d.getSize(), 9u); // reading never grows the buffer
}

TEST(Data, ShortWordsAreBigEndian) {
    Data d = filled({0x12, 0x34, 0xAB, 0xCD, 0xFF});
    UINT16 w[3] = {};
    EXPECT_EQ(d.read(w, 3), 2u);
    EXPECT_EQ(w[0], 0x1234);
    EXPECT_EQ(w[1], 0xABCD);
}

TEST(Data, WritesAreBigEndian) {
    // Starts without room, so each write has to extend the buffer.
    Data d(OpenMode_Write, 0);
    EXPECT_EQ(d.write(UINT32(0x01020304)), 1u);
    UINT16 shorts[2] = {0xA1B2, 0x0C0D};
    EXPECT_EQ(d.write(shorts, 2), 2u);
    UINT32 longs[1] = {0xDEADBEEF};
    EXPECT_EQ(d.write(longs, 1), 1u);
    EXPECT_EQ(payload(d), (std::vector<UINT8>{1, 2, 3, 4, 0xA1, 0xB2, 0x0C, 0x0D, 0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(d.write(shorts, 0), 0u);
    EXPECT_EQ(d.write(longs, 0), 0u);
}

TEST(Data, TextWrites) {
    Data d(OpenMode_Write, 0);
    // The length 0xFFFFFFFF means the whole string including its NUL, 4 bytes for "abc". Other
    // lengths write that many characters and add no NUL.
    EXPECT_EQ(d.write("abc", 0xFFFFFFFFu), 4u);
    EXPECT_EQ(d.write("xyz", 0), 0u);
    EXPECT_EQ(d.write("xyz", 2), 2u);
    EXPECT_EQ(payload(d), (std::vector<UINT8>{'a', 'b', 'c', 0, 'x', 'y'}));
}

TEST(Data, ReadModeRefusesEveryWrite) {
    // Each form of write must return 0 and leave size and bytes as they were.
    Data d = filled({1, 2, 3, 4});
    UINT8 b = 9;
    UINT16 s = 1;
    EXPECT_EQ(d.write(UINT32(5)), 0u);
    EXPECT_EQ(d.write(&b, 1), 0u);
    EXPECT_EQ(d.write("a", 0xFFFFFFFFu), 0u);
    EXPECT_EQ(d.write(&s, 1), 0u);
    EXPECT_EQ(d.writeVarData(5), 0u);
    EXPECT_EQ(payload(d), (std::vector<UINT8>{1, 2, 3, 4}));
}

// Seven bits go into each byte, highest group first, and the top bit marks that more bytes follow.
// 128 is 1 * 128 + 0 and becomes 81 00. A full 32-bit value needs five bytes, the first carrying
// just the upper four bits, hence 8F.
TEST(Data, VariableLengthQuantities) {
    struct Row {
        UINT32 value;
        std::vector<UINT8> bytes;
    };
    Row const rows[] = {{0, {0x00}},
                        {127, {0x7F}},
                        {128, {0x81, 0x00}},
                        {16383, {0xFF, 0x7F}},
                        {16384, {0x81, 0x80, 0x00}},
                        {0xFFFFFFFF, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}}};
    for (auto const& row : rows) {
        Data d(OpenMode_Write, 0);
        EXPECT_EQ(d.writeVarData(row.value), row.bytes.size()) << row.value;
        EXPECT_EQ(payload(d), row.bytes) << row.value;
    }
}

TEST(Data, StringsEndAtTheirNulAndNeverPastTheContent) {
    Data d = filled({'a', 'b', 0, 0, 'c', 'd'});
    char const* p = d.getStringPointer();
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "ab");
    p = d.getStringPointer();
    ASSERT_NE(p, nullptr);
    // Two NULs in a row yield an empty string, which is different from a null pointer.
    EXPECT_STREQ(p, "");
    p = d.getStringPointer(); // "cd" has no NUL inside the content
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "cd");
    EXPECT_TRUE(d.isEnd());
    // The string handed out is terminated although the content has no NUL there, and that
    // terminator must not be counted as content.
    EXPECT_EQ(d.getSize(), 6u);

    // The same when the content fills the storage to the last byte and is shared.
    Data full(OpenMode_Read, 2);
    full.getPointer()[0] = 'e';
    full.getPointer()[1] = 'f';
    // With a second owner of the same content, terminating the string must change neither object's
    // size.
    Data sharer(full);
    EXPECT_STREQ(full.getStringPointer(), "ef");
    EXPECT_EQ(full.getSize(), 2u);
    EXPECT_EQ(sharer.getSize(), 2u);

    Data e = filled({'x', 0, 'y'});
    std::string s;
    EXPECT_TRUE(e.getString(s));
    EXPECT_EQ(s, "x");
    // False means the content ended before a NUL was found; the characters up to there are
    // delivered all the same.
    EXPECT_FALSE(e.getString(s));
    EXPECT_EQ(s, "y");
}

TEST(Data, WriteModeBufferReadsBackAfterSeeking) {
    Data d(OpenMode_Write, 4);
    d.write(UINT32(0xCAFEBABE));
    d.writeVarData(300);
    // Position 28 from the start is where the first written byte is found, so seek positions in
    // this buffer are not offsets into the content.
    ASSERT_EQ(d.seek(28, 0), 0);
    UINT32 w = 0;
    EXPECT_EQ(d.read(&w), 1u);
    EXPECT_EQ(w, 0xCAFEBABEu);
}

// ---------------------------------------------------------------- WaveformData

namespace {

WaveformData::Keybank keybank(UINT8 tag) {
    WaveformData::Keybank kb{};
    // Fills the whole record with the tag, so noteLow holds it and tagOf can identify the keybank
    // later. The two fields set afterwards differ from the fill.
    std::memset(&kb, tag, sizeof kb);
    kb.sampleLength = 1000u + tag;
    kb.waveId[0] = 0x100u + tag;
    return kb;
}

UINT8 tagOf(WaveformData& w, UINT32 i) {
    WaveformData::Keybank kb{};
    // The record is zeroed beforehand, so a failed read reports the error and returns tag 0.
    EXPECT_EQ(w.getKeybank(kb, i), 1u);
    return kb.noteLow;
}

} // namespace

TEST(WaveformData, FreshRecordHasZeroCommonBlock) {
    WaveformData w;
    EXPECT_EQ(w.getSize(), 4u);
    EXPECT_EQ(w.getKeybankSum(), 0u);
    EXPECT_EQ(w.getPitchOffsetTableNumber(), 0u);
    // A read-write record asks for size 0 and still gets the common block, zeroed.
    WaveformData rw(OpenMode_ReadWrite, 0);
    EXPECT_EQ(rw.getSize(), 4u);
    EXPECT_EQ(payload(rw), (std::vector<UINT8>{0, 0, 0, 0}));
}

TEST(WaveformData, CommonFieldsInMachineOrder) {
    WaveformData w;
    ASSERT_EQ(w.setKeybankSum(0), 1u);
    ASSERT_EQ(w.setPitchOffsetTableNumber(0x0102), 1u);
    // The field is copied out raw at offset 2. It matches without any byte swapping, unlike the
    // words Data writes.
    UINT16 raw;
    std::memcpy(&raw, w.getPointer() + 2, 2);
    EXPECT_EQ(raw, 0x0102);
    EXPECT_EQ(w.getPitchOffsetTableNumber(), 0x0102u);
}

TEST(WaveformData, ReadModeKeepsCreatorsBytes) {
    WaveformData r(OpenMode_Read, 8);
    EXPECT_EQ(r.getSize(), 8u);
    // Both bytes are equal, so the expected 0xABAB is the same in either byte order.
    std::memset(r.getPointer(), 0xAB, 8);
    EXPECT_EQ(r.getKeybankSum(), 0xABABu);
}

TEST(WaveformData, AddUpTo256ThenRefuse) {
    WaveformData w;
    for (UINT32 i = 0; i < 255; ++i) ASSERT_EQ(w.addKeybank(keybank(UINT8(i))), 1u);
    EXPECT_EQ(w.getFreeKeybankSum(), 1u);
    // 255 is the last index that fits. The full record has 4 + 68 * 256 = 17412 bytes; after that
    // adding and inserting give 15, raising the count gives 31, and the count stays at 256.
    EXPECT_EQ(w.addKeybank(keybank(255)), 1u);
    EXPECT_EQ(w.getKeybankSum(), 256u);
    EXPECT_EQ(w.getSize(), 4u + 68u * 256u);
    EXPECT_EQ(w.addKeybank(keybank(1)), 15u);
    EXPECT_EQ(w.insertKeybank(keybank(1), 0), 15u);
    EXPECT_EQ(w.incrementKeybankSum(), 31u);
    EXPECT_EQ(w.getKeybankSum(), 256u);
    EXPECT_EQ(w.getFreeKeybankSum(), 0u);
}

TEST(WaveformData, InsertAt255Reaches256) {
    WaveformData w;
    for (UINT32 i = 0; i < 255; ++i) ASSERT_EQ(w.addKeybank(keybank(UINT8(i))), 1u);
    // Inserting at 3 moves tag 3 to index 4 and the last tag, 254, to index 255, so the shift has
    // to reach the very last slot.
    EXPECT_EQ(w.insertKeybank(keybank(0xEE), 3), 1u);
    EXPECT_EQ(w.getKeybankSum(), 256u);
    EXPECT_EQ(tagOf(w, 3), 0xEE);
    EXPECT_EQ(tagOf(w, 4), 3);
    EXPECT_EQ(tagOf(w, 255), 254);
}

TEST(WaveformData, InsertMovesTheRestUp) {
    WaveformData w;
    w.addKeybank(keybank(1));
    w.addKeybank(keybank(2));
    ASSERT_EQ(w.insertKeybank(keybank(9), 0), 1u);
    EXPECT_EQ(w.getKeybankSum(), 3u);
    EXPECT_EQ(tagOf(w, 0), 9);
    EXPECT_EQ(tagOf(w, 1), 1);
    EXPECT_EQ(tagOf(w, 2), 2);

    WaveformData a;
    a.addKeybank(keybank(1));
    a.addKeybank(keybank(2));
    // An index equal to the count appends. Index 5 with three keybanks would leave a gap and is
    // refused.
    ASSERT_EQ(a.insertKeybank(keybank(9), 2), 1u);
    EXPECT_EQ(a.getKeybankSum(), 3u);
    EXPECT_EQ(tagOf(a, 2), 9);
    EXPECT_EQ(a.insertKeybank(keybank(9), 5), 15u);
}

TEST(WaveformData, RemoveMovesDownAndShortens) {
    WaveformData w;
    for (UINT8 t = 1; t <= 4; ++t) w.addKeybank(keybank(t));
    // The tags 1 2 3 4 become 1 3 4, and the record loses 68 bytes.
    ASSERT_EQ(w.removeKeybank(1), 1u);
    EXPECT_EQ(w.getKeybankSum(), 3u);
    EXPECT_EQ(tagOf(w, 0), 1);
    EXPECT_EQ(tagOf(w, 1), 3);
    EXPECT_EQ(tagOf(w, 2), 4);
    EXPECT_EQ(w.getSize(), 4u + 68u * 3u);
    ASSERT_EQ(w.removeKeybank(2), 1u);
    EXPECT_EQ(w.getSize(), 4u + 68u * 2u);
    // Index 2 was valid a moment ago but now equals the count.
    EXPECT_EQ(w.removeKeybank(2), 15u);
    w.removeKeybank(0);
    w.removeKeybank(0);
    EXPECT_EQ(w.getKeybankSum(), 0u);
    EXPECT_EQ(w.decrementKeybankSum(), 2u);
}

TEST(WaveformData, IndexOutOfRangeAndCopies) {
    WaveformData w;
    WaveformData::Keybank kb{};
    EXPECT_EQ(w.getKeybank(kb, 0), 15u);
    EXPECT_EQ(w.setKeybank(kb, 0), 15u);
    EXPECT_EQ(w.setKeybanks(0, {}), 15u);
    // Starting at 1 in an empty record would leave index 0 undefined, so it is refused, as is an
    // empty list.
    EXPECT_EQ(w.setKeybanks(1, {keybank(1)}), 15u);
    for (UINT8 t = 1; t <= 3; ++t) w.addKeybank(keybank(t));
    EXPECT_EQ(w.copyKeybanks(0, 1, 0), 1u);
    // Target index, source index, count. A naive forward copy would repeat the first keybank and
    // give 1 1 1 1; the check for tag 3 at index 3 catches that. The count grows from 3 to 4
    // because the target range ends beyond it.
    ASSERT_EQ(w.copyKeybanks(1, 0, 3), 1u); // overlapping: 1 1 2 3
    EXPECT_EQ(w.getKeybankSum(), 4u);
    EXPECT_EQ(tagOf(w, 0), 1);
    EXPECT_EQ(tagOf(w, 1), 1);
    EXPECT_EQ(tagOf(w, 3), 3);
    std::vector<WaveformData::Keybank> list;
    // Three keybanks from index 3 are requested and one exists. The call still succeeds and
    // returns the full number.
    EXPECT_EQ(w.getKeybanks(list, 3, 3), 1u);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].noteLow, 3);
    EXPECT_EQ(list[1].noteLow, 0); // beyond the count: zero-filled
}

TEST(WaveformData, CountLargerThanTheRecordIsNotReadPastItsEnd) {
    WaveformData r(OpenMode_Read, 4 + 68);
    std::memset(r.getPointer(), 0, 4 + 68);
    // The count claims 200 keybanks while the 72 bytes hold one. Index 1 would begin at 4 + 68 =
    // 72, the end of the record, so it must fail although it is below the claimed count; the same
    // goes for 150.
    UINT16 many = 200;
    std::memcpy(r.getPointer(), &many, 2);
    WaveformData::Keybank kb{};
    EXPECT_EQ(r.getKeybank(kb, 0), 1u);
    EXPECT_NE(r.getKeybank(kb, 1), 1u);
    EXPECT_NE(r.getKeybank(kb, 150), 1u);
}
