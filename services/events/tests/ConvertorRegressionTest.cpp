// Inputs found by fuzzing the payload decodes. A payload handed over in memory need
// not end on a slot boundary; decoding it used to reserve the missing padding, which
// grew (and for a shared payload, copied) the holder being read.
#include "services/events/Convertor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace EvtSrv_tollan;

namespace {

// A holder of exactly these payload bytes, as a sender's unpadded holder is.
MemoryHolder exact(std::vector<UINT8> const& bytes) {
    MemoryHolder h(static_cast<UINT32>(bytes.size()));
    h.setUsed(static_cast<UINT32>(bytes.size()));
    if (!bytes.empty()) std::memcpy(h.getPointer(), bytes.data(), bytes.size());
    h.rewind();
    return h;
}

std::vector<UINT8> lengthThen(UINT32 n, std::string const& text) {
    std::vector<UINT8> b(4);
    std::memcpy(b.data(), &n, 4);
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

TEST(ConvertorRegression, UnpaddedLastStringDecodesWithoutGrowingTheHolder) {
    struct Row {
        char const* name;
        bool bounded;
    };
    for (Row row : {Row{"into a buffer", true}, Row{"into a string", false}}) {
        MemoryHolder h = exact(lengthThen(5, "abcde"));
        MemoryHolder sharer(h);
        UINT32 const end = h.getSizeIncludeHeader();
        UINT32 const capacity = h.getCapacity();
        std::string text;
        if (row.bounded) {
            char buffer[8];
            UINT32 n = 0;
            ASSERT_TRUE(Convertor::decode(h, buffer, sizeof buffer, n)) << row.name;
            text.assign(buffer, n);
        } else {
            ASSERT_TRUE(Convertor::decode(h, text)) << row.name;
        }
        EXPECT_EQ(text, "abcde") << row.name;
        EXPECT_EQ(h.getSizeIncludeHeader(), end) << row.name;
        EXPECT_EQ(h.getCapacity(), capacity) << row.name;
        EXPECT_TRUE(h.isEnd()) << row.name;
        EXPECT_EQ(h.getShareCount(), 2u) << row.name; // read in place, not copied
    }
}

TEST(ConvertorRegression, ScalarsNeverReadPastTheEnd) {
    struct Row {
        char const* name;
        std::vector<UINT8> bytes;
        UINT32 expected;
    };
    std::vector<Row> const rows = {
        {"one byte left for a byte", {0x7F}, 0x7F},
        {"two bytes left for a word", {0x01, 0x02}, 0},
        {"nothing left", {}, 0},
    };
    for (auto const& row : rows) {
        MemoryHolder h = exact(row.bytes);
        UINT32 const end = h.getSizeIncludeHeader();
        UINT32 value = 0xDEADBEEFu;
        if (row.bytes.size() == 1) {
            UINT8 b = 0;
            Convertor::decode(h, b);
            value = b;
        } else {
            Convertor::decode(h, value);
        }
        EXPECT_EQ(value, row.expected) << row.name;
        EXPECT_EQ(h.getSizeIncludeHeader(), end) << row.name;
        EXPECT_TRUE(h.isEnd()) << row.name;
    }
}

// A checked read takes a scalar only with its whole slot there; short of that it
// reads nothing, whatever the scalar's own size.
TEST(ConvertorRegression, CheckedWordReadsOnlyAWholeSlot) {
    struct Row {
        char const* name;
        std::vector<UINT8> bytes;
        bool read;
    };
    std::vector<Row> const rows = {
        {"a whole slot", {0x01, 0x00, 0x00, 0x00}, true},
        {"a whole slot and more", {0x01, 0x00, 0x00, 0x00, 0x09}, true},
        {"an unpadded last slot", {0x01, 0x00}, false},
        {"three bytes", {0x01, 0x00, 0x00}, false},
        {"nothing left", {}, false},
    };
    for (auto const& row : rows) {
        MemoryHolder h16 = exact(row.bytes);
        UINT16 port = 0xBEEF;
        EXPECT_EQ(Convertor::decodeWord(h16, port), row.read) << row.name;
        EXPECT_EQ(port, row.read ? 1 : 0xBEEF) << row.name;
        EXPECT_EQ(h16.getRestSize(), row.read ? row.bytes.size() - 4 : row.bytes.size()) << row.name;

        MemoryHolder hFlag = exact(row.bytes);
        bool flag = false;
        EXPECT_EQ(Convertor::decodeWord(hFlag, flag), row.read) << row.name;
        EXPECT_EQ(flag, row.read) << row.name;

        MemoryHolder h32 = exact(row.bytes);
        SINT32 index = -7;
        EXPECT_EQ(Convertor::decodeWord(h32, index), row.read) << row.name;
        EXPECT_EQ(index, row.read ? 1 : -7) << row.name;
        EXPECT_EQ(h32.getRestSize(), h16.getRestSize()) << row.name;
    }
}

} // namespace
