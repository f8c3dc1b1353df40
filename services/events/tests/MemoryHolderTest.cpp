/*
 * Checks how a MemoryHolder stores, grows and shares event content, with Convertor writing and
 * reading the values. Content starts behind a 28-byte header. Encoding or reserving moves the
 * cursor forward and grows the storage when the capacity runs out; decoding uses the same cursor,
 * so written values are read after a rewind. Offsets from tell() and seek() count the header,
 * while getSize() leaves it out. Copies and assignments share storage until one holder writes or
 * clears.
 */
#include "services/events/Convertor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

using namespace EvtSrv_tollan;

// The size argument leaves out the header: 996 + 28 gives the capacity of 1024. Without a flag the
// holder gets endian 2; with two arguments the flag comes first.
TEST(MemoryHolder, NewHolderLayout) {
    MemoryHolder h(996);
    EXPECT_EQ(h.getCapacity(), 1024u);
    EXPECT_EQ(h.getSize(), 0u);
    EXPECT_EQ(h.tell(), 28u);
    EXPECT_EQ(h.getEndian(), 2);
    MemoryHolder e(1, 10);
    EXPECT_EQ(e.getEndian(), 1);
}

TEST(MemoryHolder, HolderMadeFromBytesHoldsThemBehindAClearHeader) {
    std::vector<UINT8> bytes(300);
    // The factor 7 is odd, so the pattern repeats only after 256 bytes and content shifted by a
    // few bytes would not compare equal.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<UINT8>(i * 7 + 1);
    MemoryHolder h(MemoryEndianReversed, bytes.data(), UINT32(bytes.size()));
    EXPECT_EQ(h.getEndian(), MemoryEndianReversed);
    for (UINT32 i = 1; i < EventHeaderSize; ++i) EXPECT_EQ(h.getHeaderPointer()[i], 0) << i;
    EXPECT_EQ(h.getSize(), 300u);
    // The capacity is exact, 300 + 28 = 328, so the append below has to grow the storage.
    EXPECT_EQ(h.getCapacity(), 300u + EventHeaderSize);
    EXPECT_EQ(h.tell(), EventHeaderSize);
    EXPECT_EQ(h.getRestSize(), 300u);
    EXPECT_EQ(std::memcmp(h.getPointer(), bytes.data(), bytes.size()), 0);
    // It grows and shares as any holder.
    MemoryHolder copy(h);
    // The cursor still stands at the start of the content; without this seek the 100 bytes would
    // overwrite it instead of extending it to 400.
    h.seek(0, 2);
    std::memset(h.currentPointer(100), 0x5C, 100);
    EXPECT_EQ(h.getSize(), 400u);
    EXPECT_EQ(std::memcmp(h.getPointer(), bytes.data(), bytes.size()), 0);
    EXPECT_EQ(copy.getSize(), 300u);
    EXPECT_EQ(std::memcmp(copy.getPointer(), bytes.data(), bytes.size()), 0);

    // A null source is accepted together with a length of 0.
    MemoryHolder empty(MemoryEndianDefault, nullptr, 0);
    EXPECT_EQ(empty.getSize(), 0u);
    EXPECT_TRUE(empty.isEnd());
}

// A value takes four bytes whatever its own width, so three of them make 12. Decoding steps by the
// same slots and therefore ends exactly at the end.
TEST(MemoryHolder, SmallValuesTakeWholeSlots) {
    MemoryHolder h(996);
    Convertor::encode(h, true);
    Convertor::encode(h, UINT8(7));
    Convertor::encode(h, SINT16(-2));
    EXPECT_EQ(h.getSize(), 12u);
    h.rewind();
    bool b = false;
    UINT8 u = 0;
    SINT16 s = 0;
    Convertor::decode(h, b);
    Convertor::decode(h, u);
    Convertor::decode(h, s);
    EXPECT_TRUE(b);
    EXPECT_EQ(u, 7);
    EXPECT_EQ(s, -2);
    EXPECT_TRUE(h.isEnd());
}

// The first pass fills bytes 0-3 with the number, 4-7 with the length and 8-11 with "wxyz". The
// second pass puts its slots in the same places, so padding left unwritten would show x, y and z
// at 9-11.
TEST(MemoryHolder, ReusedHolderSendsNoOldBytesInSlotPadding) {
    MemoryHolder h(996);
    Convertor::encode(h, 0xAABBCCDDu);
    Convertor::encode(h, "wxyz", 4);
    h.clear();
    Convertor::encode(h, UINT8(7));
    Convertor::encode(h, "a", 1);
    ASSERT_EQ(h.getSize(), 12u);
    UINT8 const* p = h.getPointer();
    // Each slot holds its value and zeros, nothing of what the holder held before.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(p[i], 0) << i;
    EXPECT_EQ(p[8], 'a');
    for (int i = 9; i < 12; ++i)
        EXPECT_EQ(p[i], 0) << i;
}

// The holder starts with 16 + 28 = 44 bytes and the first write needs 68, so it grows once before
// the clear.
TEST(MemoryHolder, ReservedBytesBehindTheEndNeverBringOldContentBack) {
    MemoryHolder h(16);
    std::memset(h.currentPointer(40), 0xAB, 40); // grows past the first capacity
    h.clear();
    // Reserved and not written: after a clear, within the old capacity and beyond it.
    UINT32 at = h.currentOffset(100);
    for (UINT32 i = 0; i < 100; ++i) ASSERT_EQ(h.convertToPointer(at)[i], 0) << i;

    std::memset(h.getPointer(), 0xCD, 100);
    h.setCurrentOffset(EventHeaderSize + 8); // the content cut to 8 bytes
    // This takes offsets 36 to 67, which held 0xCD before the cut.
    at = h.currentOffset(32);
    for (UINT32 i = 0; i < 32; ++i) ASSERT_EQ(h.convertToPointer(at)[i], 0) << i;
    // Bytes inside the content are its own and stay.
    h.seek(EventHeaderSize, 0);
    // seek() moves the cursor without cutting the content, so this reservation hands out bytes
    // that are still in use.
    at = h.currentOffset(8);
    for (UINT32 i = 0; i < 8; ++i) EXPECT_EQ(h.convertToPointer(at)[i], 0xCD) << i;
}

TEST(MemoryHolder, StringSlot) {
    MemoryHolder h(996);
    Convertor::encode(h, "abc", 3);
    // 28 for the header, 4 for the length and 3 characters padded to 4 make 36; the stored length
    // stays 3.
    EXPECT_EQ(h.tell(), 36u);
    UINT8 const* p = h.getPointer();
    UINT32 len;
    std::memcpy(&len, p, 4);
    EXPECT_EQ(len, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(p + 4), 3), "abc");
    h.rewind();
    char buf[8];
    UINT32 n = 0;
    ASSERT_TRUE(Convertor::decode(h, buf, sizeof buf, n));
    EXPECT_EQ(std::string(buf, n), "abc");
}

// The stored length is held against both the buffer and the bytes present. A failed decode sets
// the length to 0 and moves the cursor to the end, so reading cannot go on inside a broken string.
TEST(MemoryHolder, StringDecodeIsBounded) {
    struct Case {
        char const* name;
        UINT32 storedLength;
        UINT32 bytesPresent;
        UINT32 capacity;
        bool ok;
    };
    for (Case c : {Case{"fits", 5, 8, 8, true}, Case{"longer than the buffer", 5, 8, 4, false},
                   Case{"longer than the payload", 100, 8, 200, false},
                   Case{"length slot cut short", 0, 0, 8, false}}) {
        MemoryHolder h(64);
        if (std::string(c.name) != "length slot cut short") {
            Convertor::encode(h, c.storedLength);
            h.getCurrentOffset(c.bytesPresent);
        } else {
            // Two bytes are present where the length needs four.
            h.currentOffset(2);
        }
        h.rewind();
        char buf[256];
        // 99 is no expected result, so a 0 later shows that decode itself wrote it.
        UINT32 n = 99;
        EXPECT_EQ(Convertor::decode(h, buf, c.capacity, n), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(n, 0u) << c.name;
            EXPECT_TRUE(h.isEnd()) << c.name;
        }
        h.rewind();
        std::string s;
        // A std::string has no fixed capacity, so the case that fails only for its small buffer
        // would succeed here and is left out.
        if (c.capacity >= c.storedLength) {
            EXPECT_EQ(Convertor::decode(h, s), c.ok) << c.name;
        }
    }
}

TEST(MemoryHolder, ReversedEndianDecodes) {
    for (UINT8 flag : {0, 1, 2}) {
        MemoryHolder h(flag, 16);
        UINT8* p = h.getCurrentPointer(4);
        p[0] = 1, p[1] = 2, p[2] = 3, p[3] = 4;
        h.rewind();
        UINT32 v = 0;
        Convertor::decode(h, v);
        std::array<UINT8, 4> bytes;
        std::memcpy(bytes.data(), &v, 4);
        // Flag 1 reverses the bytes; 0 and 2 keep them. Comparing bytes in memory makes the result
        // independent of the host's own order.
        std::array<UINT8, 4> expected = flag == 1 ? std::array<UINT8, 4>{4, 3, 2, 1} : std::array<UINT8, 4>{1, 2, 3, 4};
        EXPECT_EQ(bytes, expected) << int(flag);
    }
}

// Base 0 counts from the start of the header, 1 from the cursor and 2 from the end. A target
// inside the header or past the end is refused with -1.
TEST(MemoryHolder, Seek) {
    MemoryHolder h(996);
    Convertor::encode(h, UINT32(1));
    Convertor::encode(h, UINT32(2));
    EXPECT_EQ(h.seek(0, 0), -1);
    EXPECT_EQ(h.seek(27, 0), -1);
    EXPECT_EQ(h.seek(28, 0), 0);
    EXPECT_EQ(h.seek(0, 2), 0);
    EXPECT_EQ(h.tell(), 36u);
    EXPECT_EQ(h.seek(1, 2), -1);
    EXPECT_EQ(h.seek(-4, 1), 0);
    EXPECT_EQ(h.tell(), 32u);
    EXPECT_EQ(h.seek(0, 3), -1);
    // Unlike seek(), this also moves the end of the content, which drops both values.
    EXPECT_EQ(h.setCurrentOffset(28), 28u);
    EXPECT_EQ(h.getSize(), 0u);
}

TEST(MemoryHolder, UnpaddedReservationKeepsAlignment) {
    MemoryHolder h(996);
    EXPECT_EQ(h.currentOffset(1), 28u);
    // The next reservation starts right behind the single byte, at 29, and is not moved up to 32.
    EXPECT_EQ(h.getCurrentOffset(4), 29u);
}

// The holder grows in steps of its first capacity, 4 + 28 = 32. The ninth value ends at 28 + 36 =
// 64 and still fits; the tenth needs 68 and takes the capacity to 96.
TEST(MemoryHolder, GrowsByExpandSize) {
    MemoryHolder h(4);
    ASSERT_EQ(h.getCapacity(), 32u);
    std::vector<UINT32> caps;
    for (UINT32 i = 0; i < 10; ++i) {
        Convertor::encode(h, i);
        caps.push_back(h.getCapacity());
    }
    EXPECT_EQ(caps[0], 32u);
    EXPECT_EQ(caps[1], 64u);
    EXPECT_EQ(caps[8], 64u);
    EXPECT_EQ(caps[9], 96u);
    EXPECT_EQ(h.getSizeIncludeHeader(), 68u);
    h.rewind();
    for (UINT32 i = 0; i < 10; ++i) {
        UINT32 v;
        Convertor::decode(h, v);
        EXPECT_EQ(v, i);
    }
}

TEST(MemoryHolder, ClearDetachesSharedStorage) {
    MemoryHolder h(1, 16);
    Convertor::encode(h, UINT32(0xAABBCCDD));
    MemoryHolder copy(h);
    EXPECT_EQ(h.getShareCount(), 2u);
    // A copy does not take over the cursor, which is at 32 in the original.
    EXPECT_EQ(copy.tell(), 28u);
    h.clear();
    EXPECT_EQ(h.getSize(), 0u);
    EXPECT_EQ(h.getEndian(), 1);
    EXPECT_FALSE(copy.isShared());
    ASSERT_EQ(copy.getSize(), 4u);
    UINT32 v;
    std::memcpy(&v, copy.getPointer(), 4);
    EXPECT_EQ(v, 0xAABBCCDDu);
}

TEST(MemoryHolder, GrowingSharedStorageLeavesSharerIntact) {
    MemoryHolder h(4);
    Convertor::encode(h, UINT32(5));
    MemoryHolder copy(h);
    // The copy's cursor starts at the header, so its first value falls on the four bytes it shares
    // with h; h must still read 5, not 0.
    for (UINT32 i = 0; i < 20; ++i) Convertor::encode(copy, i);
    Convertor::encode(copy, UINT32(1)); // copy appended beyond the shared content
    EXPECT_FALSE(h.isShared());
    EXPECT_EQ(h.getSize(), 4u);
    UINT32 v;
    std::memcpy(&v, h.getPointer(), 4);
    EXPECT_EQ(v, 5u);
}

TEST(MemoryHolder, AppendingToSharedEmptyHolderNeverWritesTheOriginal) {
    MemoryHolder empty(996);
    MemoryHolder copy(empty);
    Convertor::encode(copy, UINT32(0x11223344));
    EXPECT_EQ(empty.getSize(), 0u);
    // The size alone would not reveal a write into shared storage behind the used end, so the
    // pointers and the raw bytes are compared too.
    EXPECT_NE(empty.getPointer(), copy.getPointer());
    UINT32 v;
    std::memcpy(&v, empty.getPointer(), 4);
    EXPECT_EQ(v, 0u);
}

TEST(MemoryHolder, Duplicate) {
    MemoryHolder h(1, 996);
    for (int i = 0; i < 25; ++i) Convertor::encode(h, SINT32(i));
    auto d = h.duplicate();
    // The duplicate is cut to what is used, 28 + 25 * 4 = 128, not the original's 1024.
    EXPECT_EQ(d->getCapacity(), 128u);
    EXPECT_EQ(d->getSize(), 100u);
    EXPECT_EQ(d->getEndian(), 1);
    EXPECT_FALSE(h.isShared());
    EXPECT_EQ(std::memcmp(d->getPointer(), h.getPointer(), 100), 0);
}

TEST(MemoryHolder, AssignmentShares) {
    MemoryHolder a(16), b(16);
    Convertor::encode(a, UINT32(9));
    b = a;
    EXPECT_EQ(a.getShareCount(), 2u);
    EXPECT_EQ(b.getSize(), 4u);
    // Self-assignment must neither drop nor add a share.
    b = b;
    EXPECT_EQ(a.getShareCount(), 2u);
}

TEST(MemoryHolder, AppendPayload) {
    MemoryHolder a(16), b(16);
    Convertor::encode(a, UINT32(1));
    Convertor::encode(b, "xy", 2);
    a += b;
    EXPECT_EQ(a.getSize(), 12u);
    // The source is also the target, and 28 + 24 = 52 exceeds the first capacity of 44, so the
    // storage grows while it is being appended to itself.
    a += a;
    EXPECT_EQ(a.getSize(), 24u);
}

TEST(MemoryHolder, Arrays) {
    MemoryHolder h(8);
    UINT16 in[3] = {1, 2, 0xFFFF};
    Convertor::encode(h, in, 3);
    // The total of 12 equals three four-byte slots, so a null array with count 0 adds nothing. The
    // reader has to supply the count.
    Convertor::encode(h, static_cast<UINT16 const*>(nullptr), 0);
    EXPECT_EQ(h.getSize(), 12u);
    h.rewind();
    UINT16 out[3] = {};
    Convertor::decode(h, out, 3);
    EXPECT_EQ(out[2], 0xFFFF);
}
