// Bulk dumps from the editor: stored, and acknowledged on port 4 only when the
// dump completes something and came there; refused dumps leave no trace.
#include "SimTestSupport.h"

#include <gtest/gtest.h>

namespace {

using sim_test::Bytes;
using sim_test::Sent;
using tollan_sim::SimAddress;

// Sends bulk dumps to the simulated instrument and checks what it answers, what it keeps and what
// it notes on a refusal. Stored data is read straight from memory through inspectMemory, or
// fetched with a bulk request as over the wire. A voice travels as header, blocks and footer, and
// the order counts: its blocks wait until the matching footer arrives. System blocks and file
// dumps stand alone and are answered at once. The instrument and its memory are shared by the
// steps of a test, so an open sequence carries over from one dump to the next.
class SimDumps : public sim_test::SimFixture {
protected:
    // The low half of the third byte is the device number, so this fits device 0 only; device 5
    // answers with 0x65.
    const Sent ack{4, {0xF0, 0x43, 0x60, 0x02, 0xF7}};

    Bytes single(SimAddress address) {
        Bytes data;
        sim.inspectMemory([&](const tollan_sim::SimMemory& memory) {
            // The bytes are copied inside the callback, so nothing points into the memory
            // afterwards. A null pointer leaves the result empty.
            if (const Bytes* stored = memory.singleData(address)) data = *stored;
        });
        return data;
    }
    Bytes inSequence(SimAddress header, SimAddress address) {
        Bytes data;
        sim.inspectMemory([&](const tollan_sim::SimMemory& memory) {
            if (const Bytes* stored = memory.sequenceData(header, address)) data = *stored;
        });
        return data;
    }
    // The request's answer for one block of a sequence.
    Bytes answeredBlock(SimAddress header, SimAddress address) {
        // Goes through a request on port 4, where inSequence looks into memory, so it also covers
        // how a stored block is written out. An address missing from the answer gives empty data.
        for (const Bytes& dump : answers(4, sim_test::bulkRequest(sim.device(), header))) {
            if (sim_test::addressOfDump(dump) == address) return sim_test::dataOfDump(dump);
        }
        return {};
    }
};

TEST_F(SimDumps, SystemBlockIsStoredAndAcknowledged) {
    Bytes data = single({0x00, 0x20, 0x00});
    ASSERT_EQ(data.size(), 20u);
    // Adding one changes each byte, and the mask keeps it a 7-bit data byte: 0x7F becomes 0x00. A
    // dump that was acknowledged but not stored would therefore show below.
    for (UINT8& b : data)
        b = static_cast<UINT8>((b + 1) & 0x7F);
    EXPECT_EQ(feed(4, sim_test::dumpOf(0, {0x00, 0x20, 0x00}, data)), (std::vector<Sent>{ack}));
    EXPECT_EQ(single({0x00, 0x20, 0x00}), data);
    const std::vector<Bytes> answer = answers(4, sim_test::bulkRequest(0, {0x00, 0x20, 0x00}));
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0], sim_test::dumpOf(0, {0x00, 0x20, 0x00}, data));
}

TEST_F(SimDumps, TheAcknowledgementCarriesTheDeviceNumber) {
    ASSERT_TRUE(sim.setDevice(5));
    const Bytes data = single({0x00, 0x20, 0x00});
    EXPECT_EQ(feed(4, sim_test::dumpOf(5, {0x00, 0x20, 0x00}, data)),
              (std::vector<Sent>{{4, {0xF0, 0x43, 0x65, 0x02, 0xF7}}}));
}

TEST_F(SimDumps, ADumpOnAnotherPortIsStoredWithoutAcknowledgement) {
    Bytes data = single({0x00, 0x20, 0x00});
    data[0] = static_cast<UINT8>(data[0] ^ 0x01);
    EXPECT_TRUE(feed(1, sim_test::dumpOf(0, {0x00, 0x20, 0x00}, data)).empty());
    EXPECT_EQ(single({0x00, 0x20, 0x00}), data);
}

TEST_F(SimDumps, AVoiceIsAcknowledgedAtItsFooterAndStoredThen) {
    const SimAddress header{0x0E, 0x0A, 0x05};
    Bytes common = inSequence(header, {0x40, 0x00, 0x00});
    ASSERT_EQ(common.size(), 82u);
    common[0] = static_cast<UINT8>(common[0] ^ 0x01);
    Bytes element = inSequence(header, {0x41, 0x07, 0x00});
    ASSERT_EQ(element.size(), 95u);
    // Index 94 is the last of the 95 bytes, so a block stored short of its end would show.
    element[94] = static_cast<UINT8>(element[94] ^ 0x01);

    EXPECT_TRUE(feed(4, sim_test::dumpOf(0, header, {})).empty());
    EXPECT_TRUE(feed(4, sim_test::dumpOf(0, {0x40, 0x00, 0x00}, common)).empty());
    EXPECT_TRUE(feed(4, sim_test::dumpOf(0, {0x41, 0x07, 0x00}, element)).empty());
    EXPECT_NE(inSequence(header, {0x40, 0x00, 0x00}), common) << "stored only with the footer";
    // The footer repeats the header's last two bytes, 0A 05, with 0F in place of 0E. That match
    // completes the voice and brings the single acknowledgement for all four dumps.
    EXPECT_EQ(feed(4, sim_test::dumpOf(0, {0x0F, 0x0A, 0x05}, {})), (std::vector<Sent>{ack}));
    EXPECT_EQ(answeredBlock(header, {0x40, 0x00, 0x00}), common);
    EXPECT_EQ(answeredBlock(header, {0x41, 0x07, 0x00}), element);
    // Another voice of the bank keeps its own.
    EXPECT_NE(answeredBlock({0x0E, 0x0A, 0x06}, {0x40, 0x00, 0x00}), common);
}

TEST_F(SimDumps, RefusedDumpsAreNeitherStoredNorAcknowledged) {
    const SimAddress header{0x0E, 0x0F, 0x00};
    const Bytes common = inSequence(header, {0x40, 0x00, 0x00});
    Bytes changed = common;
    changed[1] = static_cast<UINT8>(changed[1] ^ 0x01);
    Bytes badSum = sim_test::dumpOf(0, {0x00, 0x20, 0x00}, single({0x00, 0x20, 0x00}));
    // The checksum stands just before F7. Adding one within 7 bits gives a different value
    // whatever the sum was.
    badSum[badSum.size() - 2] = static_cast<UINT8>((badSum[badSum.size() - 2] + 1) & 0x7F);

    struct Case {
        const char* name;
        std::vector<Bytes> dumps;
        // Text the instrument's notes must contain, so a case refused for a different reason
        // fails.
        const char* note;
    };
    // The cases run in order on one instrument. The block without header relies on this: the
    // mismatched footer before it must have closed the sequence, or the block would be taken into
    // it. The data is chosen to break one rule at a time: 74 bytes is the right size for 46 00 00,
    // so only its kind is wrong, while 81 bytes misses the 82 of 40 00 00 by one.
    const Case cases[] = {
        {"checksum", {badSum}, "checksum"},
        {"footer of another header",
         {sim_test::dumpOf(0, header, {}), sim_test::dumpOf(0, {0x40, 0x00, 0x00}, changed),
          sim_test::dumpOf(0, {0x0F, 0x0A, 0x05}, {})},
         "footer 0F 0A 05 without its header"},
        {"block without header", {sim_test::dumpOf(0, {0x40, 0x00, 0x00}, changed)}, "without a header"},
        {"footer without header", {sim_test::dumpOf(0, {0x0F, 0x0F, 0x00}, {})}, "without its header"},
        {"drum block in a normal voice",
         {sim_test::dumpOf(0, header, {}), sim_test::dumpOf(0, {0x46, 0x00, 0x00}, Bytes(74, 0)),
          sim_test::dumpOf(0, {0x0F, 0x0F, 0x00}, {})},
         "does not belong to header"},
        {"block of the wrong size",
         {sim_test::dumpOf(0, header, {}), sim_test::dumpOf(0, {0x40, 0x00, 0x00}, Bytes(81, 0)),
          sim_test::dumpOf(0, {0x0F, 0x0F, 0x00}, {})},
         "of 81 bytes, expected 82"},
        {"unknown address", {sim_test::dumpOf(0, {0x72, 0x00, 0x00}, {0x01})}, "no block at 72 00 00"},
        {"preset bank file dump",
         {sim_test::dumpOf(0, {0x0C, 0x00, 0x05}, {0x00, 0x01, 0x41, 0x00, 0x00})},
         "preset bank"},
        {"screen", {sim_test::dumpOf(0, {0x51, 0x00, 0x00}, Bytes(7, 0))}, "screen"},
        {"another device", {sim_test::dumpOf(1, {0x00, 0x20, 0x00}, Bytes(20, 0))}, "ignored: device 1"},
    };
    for (const Case& c : cases) {
        // Headers and good blocks are silent too, so in the sequence cases it is the footer's
        // missing acknowledgement that shows the refusal.
        for (const Bytes& dump : c.dumps)
            EXPECT_TRUE(feed(4, dump).empty()) << c.name;
        EXPECT_TRUE(noted(c.note)) << c.name;
        EXPECT_EQ(inSequence(header, {0x40, 0x00, 0x00}), common) << c.name;
    }
    // The dump for device 1 held twenty zero bytes; finding them here would mean it had been
    // stored.
    EXPECT_NE(single({0x00, 0x20, 0x00}), Bytes(20, 0));
    EXPECT_EQ(single({0x0C, 0x00, 0x05}), (Bytes{0, 0, 0, 0}));
}

TEST_F(SimDumps, ASystemBlockBetweenHeaderAndFooterClosesTheSequence) {
    const Bytes system = single({0x00, 0x20, 0x00});
    EXPECT_TRUE(feed(4, sim_test::dumpOf(0, {0x0E, 0x0F, 0x00}, {})).empty());
    // The data is what the block already holds, so the acknowledgement marks a completed dump and
    // not a change.
    EXPECT_EQ(feed(4, sim_test::dumpOf(0, {0x00, 0x20, 0x00}, system)), (std::vector<Sent>{ack}));
    // The system block ended the sequence, so this footer finds no header to match and stays
    // unanswered.
    EXPECT_TRUE(feed(4, sim_test::dumpOf(0, {0x0F, 0x0F, 0x00}, {})).empty());
}

TEST_F(SimDumps, FileDumpsStoresAndTheClosingDumpAreAcknowledged) {
    const Bytes content{0x00, 0x02, 0x41, 0x42, 0x00, 0x01, 0x7F};
    EXPECT_EQ(feed(4, sim_test::dumpOf(0, {0x0C, 0x0A, 0x05}, content)), (std::vector<Sent>{ack}));
    EXPECT_EQ(single({0x0C, 0x0A, 0x05}), content);
    // These two addresses are acknowledged with no data at all and need no header before them.
    EXPECT_EQ(feed(4, sim_test::dumpOf(0, {0x11, 0x01, 0x00}, {})), (std::vector<Sent>{ack}));
    EXPECT_EQ(feed(4, sim_test::dumpOf(0, {0x11, 0x00, 0x00}, {})), (std::vector<Sent>{ack}));
    EXPECT_EQ(answers(4, sim_test::bulkRequest(0, {0x0C, 0x0A, 0x05})),
              (std::vector<Bytes>{sim_test::dumpOf(0, {0x0C, 0x0A, 0x05}, content)}));
}

TEST_F(SimDumps, APartVoiceTakesDrumBlocksAndKeepsThatKind) {
    const SimAddress header{0x0E, 0x30, 0x02};
    // Borrowed from a voice that has a drum block, which gives real contents of the right size.
    const Bytes drumCommon = inSequence({0x0E, 0x2F, 0x00}, {0x46, 0x00, 0x00});
    ASSERT_EQ(drumCommon.size(), 74u);
    EXPECT_TRUE(feed(4, sim_test::dumpOf(0, header, {})).empty());
    EXPECT_TRUE(feed(4, sim_test::dumpOf(0, {0x46, 0x00, 0x00}, drumCommon)).empty());
    EXPECT_EQ(feed(4, sim_test::dumpOf(0, {0x0F, 0x30, 0x02}, {})), (std::vector<Sent>{ack}));
    const std::vector<Bytes> dumps = answers(4, sim_test::bulkRequest(0, header));
    EXPECT_EQ(dumps.size(), 3u) << "header, the drum block, footer";
    EXPECT_EQ(sim_test::addressOfDump(dumps[1]), (SimAddress{0x46, 0x00, 0x00}));
    // Once drum, a normal block in the same sequence is refused.
    EXPECT_TRUE(feed(4, sim_test::dumpOf(0, header, {})).empty());
    EXPECT_TRUE(feed(4, sim_test::dumpOf(0, {0x46, 0x00, 0x00}, drumCommon)).empty());
    // 82 bytes is the right size for 40 00 00, so the refusal is about the kind of block and not
    // its length.
    EXPECT_TRUE(feed(4, sim_test::dumpOf(0, {0x40, 0x00, 0x00}, Bytes(82, 0))).empty());
    // One refused block spoils the whole sequence: the footer that was acknowledged above now gets
    // no answer.
    EXPECT_TRUE(feed(4, sim_test::dumpOf(0, {0x0F, 0x30, 0x02}, {})).empty());
}

} // namespace
