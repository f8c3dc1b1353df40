// The instrument's own reading and writing of messages, against bytes written
// out by hand.
#include "SimTestSupport.h"

#include "platform/siminstrument/SimFraming.h"

#include <gtest/gtest.h>

namespace {

using sim_test::Bytes;
using tollan_sim::SimMessageKind;

// Checks how the instrument's messages are read and written at the level of single bytes. Reading
// is driven by a table of these cases: simParse sorts each message into a kind and takes out
// device, address and data. The writing tests go the other way and compare complete messages, and
// a long dump is written and read back to join the two. The hex helpers are tested last, in both
// directions. No instrument is running here, so the functions are called directly and the tests
// share no state.
struct ParseCase {
    const char* name;
    Bytes bytes;
    SimMessageKind kind;
    UINT8 device;
    tollan_sim::SimAddress address;
    Bytes data;
};

TEST(SimFraming, ReadsEachKindOfMessage) {
    const Bytes goodDump = sim_test::dumpOf(0x05, {0x00, 0x20, 0x00}, {0x01, 0x7F, 0x40});
    Bytes badSum = goodDump;
    // The checksum is the last byte before F7; flipping its lowest bit makes it wrong and keeps it
    // a valid data byte.
    badSum[badSum.size() - 2] ^= 0x01;
    Bytes longCount = goodDump;
    // Bytes 5 and 6 hold the data count, high part first. This claims four data bytes where the
    // message has three.
    longCount[6] = 0x04;
    // The high half of the third byte gives the kind and the low half the device: 0x13 is a
    // parameter change for device 3, 0x2F a bulk request for device 15. The short cases sit at the
    // limits: a dump needs at least 12 bytes, a request exactly 9, and a parameter change 9, since
    // its data may be empty but its address may not be cut. An identity request gives its device
    // byte whole, so 7F stays 7F.
    const ParseCase cases[] = {
        {"identity", {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}, SimMessageKind::IdentityRequest, 0x00, {}, {}},
        {"identity all", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, SimMessageKind::IdentityRequest, 0x7F, {}, {}},
        {"parameter change",
         {0xF0, 0x43, 0x13, 0x7F, 0x03, 0x36, 0x01, 0x03, 0x01, 0x22, 0xF7},
         SimMessageKind::ParameterChange,
         3,
         {0x36, 0x01, 0x03},
         {0x01, 0x22}},
        {"parameter request",
         {0xF0, 0x43, 0x30, 0x7F, 0x03, 0x70, 0x00, 0x06, 0xF7},
         SimMessageKind::ParameterRequest,
         0,
         {0x70, 0x00, 0x06},
         {}},
        {"bulk request",
         {0xF0, 0x43, 0x2F, 0x7F, 0x03, 0x0E, 0x0F, 0x00, 0xF7},
         SimMessageKind::BulkRequest,
         15,
         {0x0E, 0x0F, 0x00},
         {}},
        {"bulk dump", goodDump, SimMessageKind::BulkDump, 5, {0x00, 0x20, 0x00}, {0x01, 0x7F, 0x40}},
        {"bulk dump without data",
         sim_test::dumpOf(0, {0x0E, 0x0F, 0x00}, {}),
         SimMessageKind::BulkDump,
         0,
         {0x0E, 0x0F, 0x00},
         {}},
        {"wrong checksum", badSum, SimMessageKind::Malformed, 0, {}, {}},
        {"count beyond the message", longCount, SimMessageKind::Malformed, 0, {}, {}},
        {"bulk dump of 11 bytes",
         {0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7},
         SimMessageKind::Malformed,
         0,
         {},
         {}},
        {"request of 10 bytes",
         {0xF0, 0x43, 0x20, 0x7F, 0x03, 0x00, 0x00, 0x00, 0x00, 0xF7},
         SimMessageKind::Malformed,
         0,
         {},
         {}},
        {"parameter change without data, as the store commands come",
         {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x70, 0x00, 0x07, 0xF7},
         SimMessageKind::ParameterChange,
         0,
         {0x70, 0x00, 0x07},
         {}},
        {"parameter change of 8 bytes",
         {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x70, 0x00, 0xF7},
         SimMessageKind::Malformed,
         0,
         {},
         {}},
        {"change request",
         {0xF0, 0x43, 0x42, 0x7F, 0x03, 0x37, 0x03, 0x01, 0x3F, 0xF7},
         SimMessageKind::ParameterChangeRequest,
         2,
         {0x37, 0x03, 0x01},
         {0x3F}},
        {"change request of two bytes",
         {0xF0, 0x43, 0x40, 0x7F, 0x03, 0x38, 0x02, 0x3A, 0x02, 0x2C, 0xF7},
         SimMessageKind::ParameterChangeRequest,
         0,
         {0x38, 0x02, 0x3A},
         {0x02, 0x2C}},
        {"status inside",
         {0xF0, 0x43, 0x30, 0x7F, 0x03, 0x90, 0x00, 0x06, 0xF7},
         SimMessageKind::Malformed,
         0,
         {},
         {}},
        {"no end byte",
         {0xF0, 0x43, 0x30, 0x7F, 0x03, 0x70, 0x00, 0x06},
         SimMessageKind::Malformed,
         0,
         {},
         {}},
        {"another maker",
         {0xF0, 0x41, 0x10, 0x7F, 0x03, 0x70, 0x00, 0x06, 0xF7},
         SimMessageKind::Other,
         0,
         {},
         {}},
        {"another model",
         {0xF0, 0x43, 0x30, 0x7F, 0x04, 0x70, 0x00, 0x06, 0xF7},
         SimMessageKind::Other,
         0,
         {},
         {}},
        {"acknowledgement", {0xF0, 0x43, 0x60, 0x02, 0xF7}, SimMessageKind::Other, 0, {}, {}},
        {"note on", {0x90, 0x40, 0x7F}, SimMessageKind::Other, 0, {}, {}},
    };
    for (const ParseCase& c : cases) {
        const tollan_sim::SimMessage m = tollan_sim::simParse(c.bytes);
        EXPECT_EQ(m.kind, c.kind) << c.name;
        // A malformed message must say why, and its other fields are not compared. The zeros and
        // empty lists in those rows only fill the table, as they do for the kind Other.
        if (m.kind == SimMessageKind::Malformed) {
            EXPECT_FALSE(m.reason.empty()) << c.name;
            continue;
        }
        if (m.kind == SimMessageKind::Other) continue;
        EXPECT_EQ(m.device, c.device) << c.name;
        EXPECT_EQ(m.address, c.address) << c.name;
        EXPECT_EQ(m.data, c.data) << c.name;
    }
}

TEST(SimFraming, TheChecksumRefusalNamesBothSums) {
    Bytes dump = sim_test::dumpOf(0, {0x00, 0x00, 0x00}, {0x10});
    const UINT8 right = dump[dump.size() - 2];
    // Adding three within 7 bits cannot give the right sum again, so the two numbers in the
    // message differ.
    dump[dump.size() - 2] = static_cast<UINT8>((right + 3) & 0x7F);
    char expected[64];
    std::snprintf(expected, sizeof expected, "checksum %02X, expected %02X", dump[dump.size() - 2], right);
    // Looks for the text anywhere in the reason, so words around it may change, but the sum found
    // must come before the sum expected.
    EXPECT_NE(tollan_sim::simParse(dump).reason.find(expected), std::string::npos)
        << tollan_sim::simParse(dump).reason;
}

TEST(SimFraming, WritesMessagesByteForByte) {
    EXPECT_EQ(tollan_sim::simAcknowledge(5), (Bytes{0xF0, 0x43, 0x65, 0x02, 0xF7}));
    // The second argument lands in the eleventh byte alone; the two bytes after it stay zero.
    EXPECT_EQ(tollan_sim::simIdentityReply(0, 0x12), (Bytes{0xF0, 0x7E, 0x00, 0x06, 0x02, 0x43, 0x00, 0x41,
                                                            0x39, 0x06, 0x12, 0x00, 0x00, 0x7F, 0xF7}));
    EXPECT_EQ(tollan_sim::simParameterChange(2, {0x0A, 0x00, 0x01}, {0x05}),
              (Bytes{0xF0, 0x43, 0x12, 0x7F, 0x03, 0x0A, 0x00, 0x01, 0x05, 0xF7}));
    // 12 + 34 + 56 + 0E + 0F + 00 + 00 + 03 = 0xBC; 0xBC + 0x44 = 0x100.
    EXPECT_EQ(
        tollan_sim::simBulkDump(1, {0x0E, 0x0F, 0x00}, {0x12, 0x34, 0x56}),
        (Bytes{0xF0, 0x43, 0x01, 0x7F, 0x03, 0x00, 0x03, 0x0E, 0x0F, 0x00, 0x12, 0x34, 0x56, 0x44, 0xF7}));
    // A count above 127 takes both count bytes.
    const Bytes data(200, 0x01);
    const Bytes dump = tollan_sim::simBulkDump(0, {0x70, 0x20, 0x00}, data);
    // A dump adds 12 bytes to its data: five of start, two of count, three of address, the
    // checksum and F7. 200 + 12 = 212.
    ASSERT_EQ(dump.size(), 212u);
    EXPECT_EQ(dump[5], 0x01);
    // Each count byte carries 7 bits: 200 = 1 * 128 + 72, so the high byte is 1 and the low byte
    // 72.
    EXPECT_EQ(dump[6], 200 - 128);
    EXPECT_TRUE(sim_test::checksumHolds(dump));
    EXPECT_EQ(tollan_sim::simParse(dump).data, data);
}

TEST(SimFraming, ReadsAndWritesHex) {
    Bytes bytes;
    EXPECT_TRUE(tollan_sim::simParseHex("F0 7e 00 06 01 F7", bytes));
    EXPECT_EQ(bytes, (Bytes{0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}));
    // Pairs may stand together or have several spaces between them. The variable still holds the
    // six bytes from above, so the next check also shows that they are replaced and not added to.
    EXPECT_TRUE(tollan_sim::simParseHex("F07E0006  01F7", bytes));
    EXPECT_EQ(tollan_sim::simHex(bytes), "F0 7E 00 06 01 F7");
    // Text without a byte is refused, and so are a single digit, a pair split by a space, a letter
    // beyond F and a comma as separator.
    for (const char* bad : {"", "F", "F0 7", "F 07", "G0", "F0,7E"})
        EXPECT_FALSE(tollan_sim::simParseHex(bad, bytes)) << bad;
}

} // namespace
