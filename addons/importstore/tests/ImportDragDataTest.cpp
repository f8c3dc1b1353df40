/*
 * Checks the byte form of a drag record from both ends: encode is compared with literal bytes and
 * read back through decode, then a table of good and malformed records is put to isFolderRecord
 * and isEntriesRecord alike. Each row holds the answer expected from either test, so a bank record
 * must also be refused as an entries record and the reverse.
 */
#include "addons/importstore/ImportDragData.h"

#include <gtest/gtest.h>

#include <cstring>

namespace drag = NS_ImportDrag_tollan;

namespace {

QByteArray header(std::uint32_t token, std::uint8_t kind, std::int32_t count, int entries) {
    // The stated count and the real length are set apart, so a record can claim 2 entries and hold
    // 3. Bytes 5 to 7 and the entries stay zero.
    QByteArray bytes(12 + 4 * entries, '\0');
    std::memcpy(bytes.data(), &token, 4);
    bytes[4] = char(kind);
    std::memcpy(bytes.data() + 8, &count, 4);
    return bytes;
}

} // namespace

TEST(ImportDragData, EncodeLaysOutTokenKindCountAndEntriesInProgramOrder) {
    const QByteArray bytes = drag::encode(0xA1B2C3D4u, drag::kKindEntries, {7, -1, 300});
    ASSERT_EQ(bytes.size(), 24);
    // Numbers stand low byte first: 300 is 0x12C and becomes 2c010000, -1 becomes ffffffff. Three
    // entries give 12 + 4 * 3 = 24 bytes.
    const QByteArray expected = QByteArray::fromHex("d4c3b2a1" "00000000" "03000000" "07000000" "ffffffff" "2c010000");
    EXPECT_EQ(bytes, expected);
    drag::Record record;
    ASSERT_TRUE(drag::decode(bytes, record));
    EXPECT_EQ(record.token, 0xA1B2C3D4u);
    EXPECT_EQ(record.entries, (QList<std::int32_t>{7, -1, 300}));
}

TEST(ImportDragData, TestsRefuseEveryMalformedRecord) {
    const std::uint32_t token = 0x5EED;
    struct Case {
        const char* name;
        QByteArray bytes;
        bool folder;
        bool entries;
    };
    // One entry makes 12 + 4 = 16 bytes; the extra byte gives a length that fits no count.
    QByteArray seventeen = drag::encode(token, drag::kKindBank, {4});
    seventeen.append('\0');
    QByteArray wrapped = header(token, drag::kKindEntries, 0x40000001, 1); // 12 + 4n wraps to 16 in 32 bits
    const Case cases[] = {
        {"bank record", drag::encode(token, drag::kKindBank, {4}), true, false},
        {"entries record", drag::encode(token, drag::kKindEntries, {1, 2}), false, true},
        {"one entry listed", drag::encode(token, drag::kKindEntries, {4}), false, true},
        {"folder data of 17 bytes", seventeen, false, false},
        {"kind 0 as a folder", drag::encode(token, drag::kKindEntries, {4}), false, true},
        {"bank with two entries", drag::encode(token, drag::kKindBank, {4, 5}), false, false},
        {"count 0", header(token, drag::kKindEntries, 0, 1), false, false},
        {"negative count", header(token, drag::kKindEntries, -1, 1), false, false},
        {"size is not 12 + 4n", header(token, drag::kKindEntries, 2, 3), false, false},
        {"count past the bytes", header(token, drag::kKindEntries, 5, 2), false, false},
        {"count wrapping in 32 bits", wrapped, false, false},
        {"another dialog's token", drag::encode(token + 1, drag::kKindEntries, {1}), false, false},
        {"another dialog's bank", drag::encode(token + 1, drag::kKindBank, {1}), false, false},
        {"short", QByteArray(15, '\0'), false, false},
        {"empty", QByteArray(), false, false},
    };
    for (const Case& c : cases) {
        // -5 occurs in no record, so reading 4 below proves that the entry was written.
        std::int32_t entry = -5;
        EXPECT_EQ(drag::isFolderRecord(c.bytes, token, &entry), c.folder) << c.name;
        if (c.folder) {
            EXPECT_EQ(entry, 4) << c.name;
        }
        QList<std::int32_t> entries;
        EXPECT_EQ(drag::isEntriesRecord(c.bytes, token, &entries), c.entries) << c.name;
    }
}
