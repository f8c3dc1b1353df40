/*
 * Appends fixed 8-byte records, four code bytes and then four data bytes, behind a 28-byte header
 * and reads them back by index. Each add form differs only in how it packs its value into the data
 * half. The current record is the offset of the last one added, and the count follows from the
 * write offset, so setting that offset back to 28 empties the buffer. Growth and sharing must
 * leave records already written intact.
 */
#include "instrument/message/TGInterfaceBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace CMA_tollan;

namespace {
using Bytes = std::vector<UINT8>;

// Record 0 starts at 28, record 1 at 36. Copying the bytes out keeps them valid if a later add
// moves the block.
Bytes recordAt(const TGInterfaceBuffer& b, UINT32 index) {
    const UINT8* p = b.convertToPointer(28 + 8 * index);
    return Bytes(p, p + 8);
}
} // namespace

TEST(TGInterfaceBuffer, RecordFormsOfBothCodeForms) {
    // Static storage lets the captureless lambdas below use both arrays.
    static const unsigned char code[4] = {0x21, 0x03, 0x00, 0x05};
    static const unsigned char data[4] = {0x0A, 0x0B, 0x0C, 0x0D};
    using Add = std::function<void(TGInterfaceBuffer&)>;
    // Each value form is added once with the code as a table and once as four separate bytes, and
    // both must give the same record. Numbers are stored high byte first and padded with zeros in
    // front: 0x1234 becomes 00 00 12 34.
    struct Case {
        const char* name;
        Add fromTable;
        Add fromBytes;
        Bytes data;
    } cases[] = {
        {"pointer", [](auto& b) { b.addParameInterface(code, data); },
         [](auto& b) { b.addParameInterface(0x21, 0x03, 0x00, 0x05, data); }, {0x0A, 0x0B, 0x0C, 0x0D}},
        {"byte", [](auto& b) { b.addParameInterface(code, static_cast<unsigned char>(0xAB)); },
         [](auto& b) { b.addParameInterface(0x21, 0x03, 0x00, 0x05, static_cast<unsigned char>(0xAB)); },
         {0x00, 0x00, 0x00, 0xAB}},
        {"16-bit", [](auto& b) { b.addParameInterface(code, static_cast<unsigned short>(0x1234)); },
         [](auto& b) { b.addParameInterface(0x21, 0x03, 0x00, 0x05, static_cast<unsigned short>(0x1234)); },
         {0x00, 0x00, 0x12, 0x34}},
        {"32-bit", [](auto& b) { b.addParameInterface(code, UINT32(0x12345678)); },
         [](auto& b) { b.addParameInterface(0x21, 0x03, 0x00, 0x05, UINT32(0x12345678)); },
         {0x12, 0x34, 0x56, 0x78}},
    };
    for (auto& c : cases) {
        TGInterfaceBuffer a(12), b(12);
        c.fromTable(a);
        c.fromBytes(b);
        Bytes expected{0x21, 0x03, 0x00, 0x05};
        expected.insert(expected.end(), c.data.begin(), c.data.end());
        EXPECT_EQ(recordAt(a, 0), expected) << c.name;
        EXPECT_EQ(recordAt(b, 0), expected) << c.name;
        // This is the start of the record just added, not the next free position, which would be
        // 36.
        EXPECT_EQ(a.getCurrentRecord(), 28u);
        EXPECT_EQ(a.recordCount(), 1u);
    }
}

// Type2 stores two seven-bit groups: 0x1234 gives 0x24 and 0x34. Type3 spreads four nibbles over
// four bytes. The effect form packs like type2 and sets the top bit of the high group when on:
// 0x0123 gives 0x02 and 0x23, and 0x02 becomes 0x82.
TEST(TGInterfaceBuffer, PackedForms) {
    struct Case {
        const char* name;
        std::function<void(TGInterfaceBuffer&)> add;
        Bytes data;
    } cases[] = {
        {"type2 0x1234", [](auto& b) { b.addParameInterfaceType2(1, 2, 3, 4, 0x1234); }, {0x00, 0x00, 0x24, 0x34}},
        {"type2 0x3FFF", [](auto& b) { b.addParameInterfaceType2(1, 2, 3, 4, 0x3FFF); }, {0x00, 0x00, 0x7F, 0x7F}},
        {"type3 0x1234", [](auto& b) { b.addParameInterfaceType3(1, 2, 3, 4, 0x1234); }, {0x01, 0x02, 0x03, 0x04}},
        {"type3 0xFEDC", [](auto& b) { b.addParameInterfaceType3(1, 2, 3, 4, 0xFEDC); }, {0x0F, 0x0E, 0x0D, 0x0C}},
        {"effect on", [](auto& b) { b.addEffectParameInterface(1, 2, 3, 4, 0x0123, true); }, {0x00, 0x00, 0x82, 0x23}},
        {"effect off", [](auto& b) { b.addEffectParameInterface(1, 2, 3, 4, 0x0123, false); }, {0x00, 0x00, 0x02, 0x23}},
    };
    for (auto& c : cases) {
        TGInterfaceBuffer b(12);
        c.add(b);
        Bytes expected{1, 2, 3, 4};
        expected.insert(expected.end(), c.data.begin(), c.data.end());
        EXPECT_EQ(recordAt(b, 0), expected) << c.name;
    }
}

TEST(TGInterfaceBuffer, GrowsFromTwelveBytesToManyRecords) {
    TGInterfaceBuffer b(12);
    // 28 + 12 = 40 bytes hold one record, ending at 36; the second would end at 44, so growth
    // begins there.
    ASSERT_EQ(b.getCapacity(), 40u);
    constexpr UINT32 n = 300;
    for (UINT32 i = 0; i < n; ++i) {
        // The index goes into the code low byte first, so records past 255 stay distinct: 299 =
        // 0x12B gives 2B 01.
        b.addParameInterface(static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8), 0x00, 0x7F, UINT32(i * 3));
        ASSERT_EQ(b.getCurrentRecord(), 28 + 8 * i);
        // The pointer is fetched again after every add, because growth may have moved the block.
        EXPECT_EQ(b.currentRecordPointer()[0], static_cast<UINT8>(i));
    }
    EXPECT_EQ(b.recordCount(), n);
    // 300 records take 28 + 2400 = 2428 bytes, so the capacity in steps of 40 is at least 2440.
    EXPECT_EQ(b.getSizeIncludeHeader(), 28 + 8 * n);
    EXPECT_EQ(b.getCapacity() % 40u, 0u); // whole growth steps
    // A second pass after all the growth shows that early records survived each move.
    for (UINT32 i = 0; i < n; ++i) {
        UINT32 v = i * 3;
        ASSERT_EQ(recordAt(b, i), (Bytes{static_cast<UINT8>(i), static_cast<UINT8>(i >> 8), 0x00, 0x7F,
                                         static_cast<UINT8>(v >> 24), static_cast<UINT8>(v >> 16),
                                         static_cast<UINT8>(v >> 8), static_cast<UINT8>(v)}))
            << i;
    }
}

TEST(TGInterfaceBuffer, ResetAfterHandOverStartsAgainAtTheHeaderEnd) {
    TGInterfaceBuffer b(2052);
    b.addParameInterface(1, 2, 3, 4, static_cast<unsigned char>(5));
    b.addParameInterface(6, 7, 8, 9, static_cast<unsigned char>(10));
    // Shares the block while two records are in it; the add after the reset writes at 28 again and
    // must not reach this holder.
    EvtSrv_tollan::MemoryHolder handedOver(b);

    b.setCurrentOffset(28); // as the send tools reset after a hand-over
    EXPECT_EQ(b.recordCount(), 0u);
    b.addParameInterface(0x11, 0x12, 0x13, 0x14, static_cast<unsigned char>(0x15));
    EXPECT_EQ(b.getCurrentRecord(), 28u);
    EXPECT_EQ(recordAt(b, 0), (Bytes{0x11, 0x12, 0x13, 0x14, 0, 0, 0, 0x15}));
    const UINT8* old = handedOver.convertToPointer(28);
    EXPECT_EQ(Bytes(old, old + 8), (Bytes{1, 2, 3, 4, 0, 0, 0, 5}));
}

TEST(TGInterfaceBuffer, SetParamCodeAndDataFillTheRecordHalves) {
    unsigned char record[8] = {};
    // Both helpers are static and take the start of the record; setParamData itself skips the four
    // code bytes.
    TGInterfaceBuffer::setParamCode(record, 1, 2, 3, 4);
    TGInterfaceBuffer::setParamData(record, 5, 6, 7, 8);
    EXPECT_EQ(Bytes(record, record + 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}
