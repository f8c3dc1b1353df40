// What the simulated instrument answers: identity, parameter requests and bulk
// requests, byte for byte, on the port it heard, for its own device number.
#include "SimTestSupport.h"

#include "platform/siminstrument/SimParameterSizes.h"

#include <gtest/gtest.h>

namespace {

using sim_test::Bytes;
using sim_test::Sent;
using tollan_sim::SimAddress;

// Feeds MIDI messages to the simulated instrument and compares what comes back, down to the port,
// the byte counts and the checksums. Here feed gives the answers with their ports, answers gives
// the bytes alone, and noted looks for a text in the log, which tells a refused or ignored message
// from one quietly taken. Changes, requests and dumps meet in the instrument's memory, so a value
// written one way is read back another way or looked up through inspectMemory. Cases that set
// nothing first rely on the start state: device 0 and mode 5, multi.
class SimAnswers : public sim_test::SimFixture {};

const Bytes kIdentityRequest{0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};

TEST_F(SimAnswers, IdentityReplyOnThePortItHeard) {
    EXPECT_EQ(feed(2, kIdentityRequest), (std::vector<Sent>{{2,
                                                             {0xF0, 0x7E, 0x00, 0x06, 0x02, 0x43, 0x00, 0x41,
                                                              0x39, 0x06, 0x00, 0x00, 0x00, 0x7F, 0xF7}}}));
    // The version shows in byte 10 of the fifteen, so 0x12 must appear there while bytes 8 and 9
    // stay 39 06.
    ASSERT_TRUE(sim.setMachineVersion(0x12));
    const std::vector<Bytes> reply = answers(4, kIdentityRequest);
    ASSERT_EQ(reply.size(), 1u);
    ASSERT_EQ(reply[0].size(), 15u);
    EXPECT_EQ(reply[0][1], 0x7E);
    EXPECT_EQ(reply[0][8], 0x39);
    EXPECT_EQ(reply[0][9], 0x06);
    EXPECT_EQ(reply[0][10], 0x12);
}

TEST_F(SimAnswers, IdentityRequestsOfDevices00To0FAreAnsweredWhateverTheDeviceNumber) {
    ASSERT_TRUE(sim.setDevice(3));
    // The device byte asked for need not match: with device 3 set, requests for 0, 3 and 15 each
    // bring one reply, and byte 2 of that reply is 03.
    for (UINT8 device : {0x00, 0x03, 0x0F}) {
        const std::vector<Bytes> reply = answers(1, {0xF0, 0x7E, device, 0x06, 0x01, 0xF7});
        ASSERT_EQ(reply.size(), 1u) << int(device);
        EXPECT_EQ(reply[0][2], 0x03) << "the reply names the instrument's device";
    }
    // 0x7F lies outside 00 to 0F. It gets a note and no reply.
    EXPECT_TRUE(answers(1, {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}).empty());
    EXPECT_TRUE(noted("ignored: identity request for device 127"));
}

TEST_F(SimAnswers, ParameterRequestsOfTheFixedAddresses) {
    // A level is split at eight bits, not seven: 300 is 1 * 256 + 44, so the low byte is 0x2C and
    // the high byte 0x01. Both halves travel as MIDI data bytes and so must stay below 0x80, which
    // makes 0x7F7F the largest level that fits.
    ASSERT_TRUE(sim.setLevel(300)); // lo 0x2C, hi 0x01
    // This sets the one meter at 62 03 00 after the general level, so the table can show that its
    // neighbour 62 00 00 still reads 300.
    ASSERT_TRUE(sim.setLevel(SimAddress{0x62, 0x03, 0x00}, 0x7F7F));
    struct Case {
        SimAddress address;
        Bytes data;
    };
    const Case cases[] = {
        {{0x70, 0x00, 0x06}, {0x00}},       // heart-beat: one byte
        {{0x0A, 0x00, 0x01}, {0x05}},       // the mode, multi at start
        {{0x61, 0x00, 0x00}, {0x2C, 0x01}}, // meters: lo, hi
        {{0x62, 0x00, 0x00}, {0x2C, 0x01}}, {{0x62, 0x03, 0x00}, {0x7F, 0x7F}},
        {{0x63, 0x0F, 0x00}, {0x2C, 0x01}},
    };
    for (const Case& c : cases) {
        // The expected answer is built by hand rather than with parameterChange, so the layout
        // itself is checked here: the device in the low half of byte 2 (0x10 for device 0), the
        // address in bytes 5 to 7, then the data and F7.
        Bytes expected{0xF0, 0x43, 0x10, 0x7F, 0x03, c.address.hi, c.address.mid, c.address.lo};
        expected.insert(expected.end(), c.data.begin(), c.data.end());
        expected.push_back(0xF7);
        EXPECT_EQ(feed(3, sim_test::parameterRequest(0, c.address)), (std::vector<Sent>{{3, expected}}))
            << int(c.address.hi);
    }
}

TEST_F(SimAnswers, ModeFollowsTheCommandAndAModeChange) {
    ASSERT_TRUE(sim.setMode(0));
    EXPECT_EQ(answers(4, sim_test::parameterRequest(0, {0x0A, 0x00, 0x01})),
              (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x0A, 0x00, 0x01, 0x00, 0xF7}}));
    EXPECT_TRUE(answers(4, sim_test::parameterChange(0, {0x0A, 0x00, 0x01}, {0x06})).empty());
    EXPECT_EQ(sim.mode(), 6);
    // Byte 8 is the first data byte of a parameter change, right after the three address bytes.
    EXPECT_EQ(answers(4, sim_test::parameterRequest(0, {0x0A, 0x00, 0x01}))[0][8], 0x06);
}

// Data-byte counts as the message layer sends the addresses; values from the
// memory's system block and multi edit buffer at the low address byte.
TEST_F(SimAnswers, ParameterRequestsAnswerTheStoredValueInItsByteCount) {
    Bytes system, reverb;
    // The values are copied inside the callback and compared later, so the test expects what the
    // memory holds rather than fixed numbers. A block inside a sequence needs two addresses, the
    // header of the sequence (0E 5F 00 for the multi) and the block's own.
    sim.inspectMemory([&](const tollan_sim::SimMemory& memory) {
        system = *memory.singleData({0x00, 0x00, 0x00});
        reverb = *memory.sequenceData({0x0E, 0x5F, 0x00}, {0x36, 0x01, 0x00});
    });
    struct Case {
        const char* name;
        SimAddress address;
        Bytes data;
    };
    // The low address byte is the index into the block, and the size of the parameter decides how
    // many bytes follow: 00 00 02 with four bytes is system[2] to system[5], and 36 01 03 with two
    // is reverb[3] and reverb[4]. An address without a stored value still answers, with a single
    // zero.
    const Case cases[] = {
        {"master volume", {0x00, 0x00, 0x00}, {system[0]}},
        {"master tune, four bytes", {0x00, 0x00, 0x02}, {system[2], system[3], system[4], system[5]}},
        {"multi reverb parameter, two bytes", {0x36, 0x01, 0x03}, {reverb[3], reverb[4]}},
        {"an address the editor never sends", {0x7A, 0x01, 0x02}, {0x00}},
    };
    for (const Case& c : cases) {
        const std::vector<Bytes> reply = answers(4, sim_test::parameterRequest(0, c.address));
        ASSERT_EQ(reply.size(), 1u) << c.name;
        // The answer to a request has the form of a parameter change for the same address, so the
        // helper that builds changes also builds the expected reply.
        EXPECT_EQ(reply[0], sim_test::parameterChange(0, c.address, c.data)) << c.name;
    }
}

TEST_F(SimAnswers, ParameterChangesAreStoredAndShowInTheNextBulkDump) {
    EXPECT_TRUE(
        answers(4, sim_test::parameterChange(0, {0x00, 0x00, 0x02}, {0x01, 0x02, 0x03, 0x04})).empty());
    // An address outside the known blocks keeps its value too: the 0x33 written here is read back
    // below, where an untouched instrument answers 00.
    EXPECT_TRUE(answers(4, sim_test::parameterChange(0, {0x7A, 0x01, 0x02}, {0x33})).empty());
    EXPECT_EQ(
        answers(4, sim_test::parameterRequest(0, {0x00, 0x00, 0x02})),
        (std::vector<Bytes>{sim_test::parameterChange(0, {0x00, 0x00, 0x02}, {0x01, 0x02, 0x03, 0x04})}));
    EXPECT_EQ(answers(4, sim_test::parameterRequest(0, {0x7A, 0x01, 0x02})),
              (std::vector<Bytes>{sim_test::parameterChange(0, {0x7A, 0x01, 0x02}, {0x33})}));
    const std::vector<Bytes> dump = answers(4, sim_test::bulkRequest(0, {0x00, 0x00, 0x00}));
    ASSERT_EQ(dump.size(), 1u);
    const Bytes data = sim_test::dataOfDump(dump[0]);
    ASSERT_GE(data.size(), 6u);
    // The change went to low address 02, so its four bytes sit at offsets 2 to 5 of the dumped
    // block.
    EXPECT_EQ(Bytes(data.begin() + 2, data.begin() + 6), (Bytes{0x01, 0x02, 0x03, 0x04}));
    // The checksum must be worked out from the changed data. One kept from before the change would
    // fail here.
    EXPECT_TRUE(sim_test::checksumHolds(dump[0]));
}

// A change asked of the instrument (4n) is made and answered as the change it
// made, on the port it came from: a voice picked for a part so comes back.
TEST_F(SimAnswers, ChangeRequestsAreMadeAndAnsweredWithTheValueMade) {
    struct Case {
        const char* name;
        UINT8 mode;
        SimAddress address;
        Bytes data;
        // This is the address the answer carries. It differs from the requested one for the mode
        // alone, which is asked for at 0A 00 01 and reported at 70 06 00.
        SimAddress answered;
    };
    // The order matters to the checks after the loop. The first three rows fill bytes 1 to 3 of
    // part 2, and the last row leaves the instrument in mode 0.
    const Case cases[] = {
        {"bank select MSB of part 2", 5, {0x37, 0x02, 0x01}, {0x3F}, {0x37, 0x02, 0x01}},
        {"bank select LSB of part 2", 5, {0x37, 0x02, 0x02}, {0x08}, {0x37, 0x02, 0x02}},
        {"program of part 2", 5, {0x37, 0x02, 0x03}, {0x05}, {0x37, 0x02, 0x03}},
        {"program of the voice mode", 0, {0x65, 0x00, 0x02}, {0x07}, {0x65, 0x00, 0x02}},
        {"arpeggio type, two bytes", 5, {0x38, 0x02, 0x3A}, {0x02, 0x2C}, {0x38, 0x02, 0x3A}},
        {"quick setup", 5, {0x70, 0x02, 0x00}, {0x02}, {0x70, 0x02, 0x00}},
        {"the mode, reported as the instrument's mode", 5, {0x0A, 0x00, 0x01}, {0x00}, {0x70, 0x06, 0x00}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(sim.setMode(c.mode));
        EXPECT_EQ(feed(3, sim_test::changeRequest(0, c.address, c.data)),
                  (std::vector<Sent>{{3, sim_test::parameterChange(0, c.answered, c.data)}}))
            << c.name;
    }
    EXPECT_EQ(sim.mode(), 0);
    // The part's voice selection is in the multi.
    Bytes part;
    sim.inspectMemory([&](const tollan_sim::SimMemory& memory) {
        part = *memory.sequenceData({0x0E, 0x5F, 0x00}, {0x37, 0x02, 0x00});
    });
    ASSERT_GE(part.size(), 4u);
    // Low addresses 01, 02 and 03 hold bank MSB, bank LSB and program. They must have survived the
    // switches between voice and multi mode made by the later rows.
    EXPECT_EQ(Bytes(part.begin() + 1, part.begin() + 4), (Bytes{0x3F, 0x08, 0x05}));
    // Another device's request changes nothing and is not answered.
    EXPECT_TRUE(answers(4, sim_test::changeRequest(1, {0x0A, 0x00, 0x01}, {0x05})).empty());
    // The request for device 1 asked for mode 5, so a mode still at 0 proves that it was not
    // carried out.
    EXPECT_EQ(sim.mode(), 0);
}

// The store commands come as parameter changes without data.
TEST_F(SimAnswers, StoreCommandsWithoutDataAreTakenAndNoted) {
    EXPECT_TRUE(answers(4, sim_test::parameterChange(0, {0x70, 0x00, 0x07}, {})).empty());
    EXPECT_TRUE(noted("stored the system"));
    EXPECT_TRUE(answers(4, sim_test::parameterChange(0, {0x70, 0x00, 0x08}, {})).empty());
    EXPECT_TRUE(noted("stored the current multi"));
    // This has to stand before the store in voice mode below, which does write a refusal.
    EXPECT_FALSE(noted("refused"));
    // The current multi is stored in multi mode only.
    ASSERT_TRUE(sim.setMode(0));
    EXPECT_TRUE(answers(4, sim_test::parameterChange(0, {0x70, 0x00, 0x08}, {})).empty());
    EXPECT_TRUE(noted("refused: store of the current multi in mode 0"));
}

// A store asked of it (a change request) is answered with the store made, so
// the editor knows it was done; a refused one gets no answer.
TEST_F(SimAnswers, StoresAskedForAreAnsweredWithTheStoreMadeAndRefusedOnesNot) {
    // For a voice, the data is part, bank and program: 02 08 05 is part 2, bank 8, program 5. In
    // voice mode part 0 is accepted and part 2 refused, and data that ends before the program is
    // refused as well. The flag stored decides whether an answer is expected, and the text is
    // looked for either way.
    struct Case {
        const char* name;
        UINT8 mode;
        SimAddress address;
        Bytes data;
        bool stored;
        const char* noted;
    };
    const Case cases[] = {
        {"a part's voice", 5, {0x70, 0x00, 0x00}, {0x02, 0x08, 0x05}, true,
         "stored the voice of part 2 to bank 8 program 5"},
        {"the voice mode's voice", 0, {0x70, 0x00, 0x00}, {0x00, 0x09, 0x7F}, true,
         "stored the voice of part 0 to bank 9 program 127"},
        {"a part's voice in voice mode", 0, {0x70, 0x00, 0x00}, {0x02, 0x08, 0x05}, false,
         "refused: store of a voice without a part, a bank and a program"},
        {"a voice without its program", 5, {0x70, 0x00, 0x00}, {0x02, 0x08}, false,
         "refused: store of a voice without a part, a bank and a program"},
        {"the system", 0, {0x70, 0x00, 0x07}, {0x00}, true, "stored the system"},
        {"the current multi", 5, {0x70, 0x00, 0x08}, {0x00}, true, "stored the current multi"},
        {"the current multi in voice mode", 0, {0x70, 0x00, 0x08}, {0x00}, false,
         "refused: store of the current multi in mode 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sim.setMode(c.mode));
        // A store that was made comes back as a parameter change with the same address and data. A
        // refusal shows in the log and not on the port, so the sender has to take silence as
        // failure.
        const std::vector<Sent> answered = feed(4, sim_test::changeRequest(0, c.address, c.data));
        if (c.stored)
            EXPECT_EQ(answered, (std::vector<Sent>{{4, sim_test::parameterChange(0, c.address, c.data)}}));
        else
            EXPECT_TRUE(answered.empty());
        EXPECT_TRUE(noted(c.noted));
    }
}

// In multi mode a voice parameter reaches the voice of the part chosen with
// 0D 00 00, where a later fetch of that part finds it; in voice mode the voice
// edit buffer.
TEST_F(SimAnswers, VoiceParametersReachThePartChosenWithThePartSetControl) {
    const SimAddress element{0x41, 0x00, 0x05}; // element 1 of the voice
    const SimAddress block{0x41, 0x00, 0x00};
    // The changes below carry one data byte, which is a whole value only while this parameter is
    // one byte long.
    ASSERT_EQ(tollan_sim::simParameterByteCount(element), 1u);
    // Reads the element's byte from the voice under the given header: 0E 0F 00 is the voice edit
    // buffer, and 0E 30 with a part number is that part's voice. 0xFF stands for a missing block
    // or one too short, since a MIDI data byte is at most 0x7F.
    auto stored = [&](SimAddress header) {
        Bytes data;
        sim.inspectMemory([&](const tollan_sim::SimMemory& memory) {
            if (const Bytes* found = memory.sequenceData(header, block)) data = *found;
        });
        return data.size() > element.lo ? data[element.lo] : UINT8{0xFF};
    };
    const UINT8 before = stored({0x0E, 0x30, 0x03});
    ASSERT_NE(before, 0xFF);
    // The new value must differ from the old one, or a change that never arrived would pass: 1
    // becomes 2, and anything else becomes 1.
    const UINT8 value = static_cast<UINT8>(before == 0x01 ? 0x02 : 0x01);
    // The edit buffer and part 0 are remembered to show that the change reaches part 3 and nothing
    // beside it.
    const UINT8 editBuffer = stored({0x0E, 0x0F, 0x00});
    const UINT8 part0 = stored({0x0E, 0x30, 0x00});

    // The editor sends the part first, and gets no answer to it.
    EXPECT_TRUE(answers(4, sim_test::parameterChange(0, {0x0D, 0x00, 0x00}, {0x03})).empty());
    EXPECT_TRUE(answers(4, sim_test::parameterChange(0, element, {value})).empty());
    EXPECT_EQ(stored({0x0E, 0x30, 0x03}), value);
    EXPECT_EQ(stored({0x0E, 0x0F, 0x00}), editBuffer);
    EXPECT_EQ(stored({0x0E, 0x30, 0x00}), part0);
    EXPECT_EQ(answers(4, sim_test::parameterRequest(0, element)),
              (std::vector<Bytes>{sim_test::parameterChange(0, element, {value})}));
    EXPECT_EQ(answers(4, sim_test::parameterRequest(0, {0x0D, 0x00, 0x00})),
              (std::vector<Bytes>{sim_test::parameterChange(0, {0x0D, 0x00, 0x00}, {0x03})}));
    // Fetched with the part's voice.
    bool fetched = false;
    for (const Bytes& dump : answers(4, sim_test::bulkRequest(0, {0x0E, 0x30, 0x03}))) {
        // The fetch brings the whole voice, header and footer included. Just the dump of the
        // changed block is of interest.
        if (sim_test::addressOfDump(dump) != block) continue;
        fetched = true;
        EXPECT_EQ(sim_test::dataOfDump(dump)[element.lo], value);
    }
    // Without this, a fetch that lacked the block would pass, because the check inside the loop
    // would never run.
    EXPECT_TRUE(fetched);
    // No such part: nothing changes.
    EXPECT_TRUE(answers(4, sim_test::parameterChange(0, {0x0D, 0x00, 0x00}, {0x10})).empty());
    EXPECT_EQ(sim.partSetControl(), 3);

    ASSERT_TRUE(sim.setMode(0));
    // In voice mode the control reads 0, although part 3 was chosen before.
    EXPECT_EQ(answers(4, sim_test::parameterRequest(0, {0x0D, 0x00, 0x00}))[0][8], 0x00);
    // 3 can't be mistaken for the earlier value, which is 1 or 2. It must land in the edit buffer
    // and leave part 3 as it was.
    EXPECT_TRUE(answers(4, sim_test::parameterChange(0, element, {0x03})).empty());
    EXPECT_EQ(stored({0x0E, 0x0F, 0x00}), 0x03);
    EXPECT_EQ(stored({0x0E, 0x30, 0x03}), value);
}

TEST_F(SimAnswers, MessagesForAnotherDeviceAreIgnored) {
    ASSERT_TRUE(sim.setDevice(2));
    // A request, a bulk request and a change are each sent with a wrong device number. The change
    // asks for mode 0, so the mode still being 5 shows it was dropped.
    EXPECT_TRUE(answers(4, sim_test::parameterRequest(0, {0x70, 0x00, 0x06})).empty());
    EXPECT_TRUE(answers(4, sim_test::bulkRequest(3, {0x00, 0x00, 0x00})).empty());
    EXPECT_TRUE(answers(4, sim_test::parameterChange(1, {0x0A, 0x00, 0x01}, {0x00})).empty());
    EXPECT_EQ(sim.mode(), 5);
    EXPECT_TRUE(noted("ignored: device 0, this is 2"));
    const std::vector<Bytes> reply = answers(4, sim_test::parameterRequest(2, {0x70, 0x00, 0x06}));
    // Byte 2 is 0x10 plus the device, hence 0x12 for device 2.
    EXPECT_EQ(reply, (std::vector<Bytes>{{0xF0, 0x43, 0x12, 0x7F, 0x03, 0x70, 0x00, 0x06, 0x00, 0xF7}}));
}

TEST_F(SimAnswers, SystemBlockRequestAnswersOneDump) {
    ASSERT_TRUE(sim.setDevice(4));
    const std::vector<Sent> out = feed(1, sim_test::bulkRequest(4, {0x00, 0x00, 0x00}));
    ASSERT_EQ(out.size(), 1u);
    const Bytes& dump = out[0].bytes;
    EXPECT_EQ(out[0].port, 1);
    // A dump has 12 bytes around its data: five opening bytes, two of count, three of address, the
    // checksum and F7. The 52 data bytes give the count 00 34, and byte 2 is the bare device
    // number, 04, without the 0x10 of a parameter change.
    ASSERT_EQ(dump.size(), 12u + 52u);
    EXPECT_EQ(Bytes(dump.begin(), dump.begin() + 10),
              (Bytes{0xF0, 0x43, 0x04, 0x7F, 0x03, 0x00, 0x34, 0x00, 0x00, 0x00}));
    EXPECT_EQ(dump.back(), 0xF7);
    EXPECT_TRUE(sim_test::checksumHolds(dump));
}

// Header, the 24 blocks of a normal voice in the table's order, footer; each
// with its own checksum and count.
TEST_F(SimAnswers, VoiceEditBufferRequestAnswersHeaderBlocksAndFooter) {
    const std::vector<Bytes> dumps = answers(4, sim_test::bulkRequest(0, {0x0E, 0x0F, 0x00}));
    // The second number is the count of data bytes. Header and footer carry none, so they are 12
    // bytes long.
    std::vector<std::pair<SimAddress, std::size_t>> expected = {
        {{0x0E, 0x0F, 0x00}, 0},  {{0x40, 0x00, 0x00}, 82}, {{0x40, 0x01, 0x00}, 37},
        {{0x40, 0x02, 0x00}, 38}, {{0x40, 0x03, 0x00}, 35}, {{0x40, 0x04, 0x00}, 35},
        {{0x40, 0x06, 0x00}, 69}, {{0x40, 0x30, 0x00}, 79}, {{0x40, 0x07, 0x00}, 4}};
    // The two blocks of an element follow each other before the next element begins. That makes 8
    // common blocks and 8 * 2 element blocks, and with header and footer 26 dumps.
    for (UINT8 element = 0; element < 8; ++element) {
        expected.push_back({{0x41, element, 0x00}, 95});
        expected.push_back({{0x42, element, 0x00}, 70});
    }
    expected.push_back({{0x0F, 0x0F, 0x00}, 0});
    ASSERT_EQ(dumps.size(), expected.size());
    for (std::size_t i = 0; i < dumps.size(); ++i) {
        EXPECT_EQ(sim_test::addressOfDump(dumps[i]), expected[i].first) << i;
        EXPECT_EQ(dumps[i].size(), 12 + expected[i].second) << i;
        // The count is two seven-bit halves, high first: 95 is sent as 00 5F.
        EXPECT_EQ(((std::size_t{dumps[i][5]} << 7) | dumps[i][6]), expected[i].second) << i;
        EXPECT_TRUE(sim_test::checksumHolds(dumps[i])) << i;
    }
    // The checksum brings the sum to a multiple of 128: 0x0E + 0x0F + 0x00 is 0x1D, and 0x1D +
    // 0x63 is 0x80.
    EXPECT_EQ(dumps.front(), (Bytes{0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x0E, 0x0F, 0x00, 0x63, 0xF7}));
}

TEST_F(SimAnswers, SequenceRequestsAnswerTheirBlocks) {
    struct Case {
        SimAddress header;
        // This number includes the header and the footer, so it is two more than the number of
        // blocks.
        std::size_t dumps;
    };
    const Case cases[] = {
        {{0x0E, 0x5F, 0x00}, 41}, // the multi: 39 blocks
        {{0x0E, 0x2F, 0x00}, 83}, // the drum voice: 81 blocks
        {{0x0E, 0x0A, 0x05}, 26}, // a user voice
        {{0x0E, 0x30, 0x03}, 26}, // the voice of part 3
        {{0x0E, 0x31, 0x03}, 26}, // a mixing voice
    };
    for (const Case& c : cases) {
        const std::vector<Bytes> dumps = answers(4, sim_test::bulkRequest(0, c.header));
        ASSERT_EQ(dumps.size(), c.dumps) << int(c.header.mid);
        EXPECT_EQ(sim_test::addressOfDump(dumps.front()), c.header);
        // The footer repeats the middle and low bytes of the header under 0F: a request for 0E 0A
        // 05 ends with 0F 0A 05.
        EXPECT_EQ(sim_test::addressOfDump(dumps.back()), (SimAddress{0x0F, c.header.mid, c.header.lo}));
        for (const Bytes& dump : dumps)
            EXPECT_TRUE(sim_test::checksumHolds(dump));
    }
}

TEST_F(SimAnswers, RequestsThatAnswerNothing) {
    // A block that belongs to a voice, a footer address and an address without a block each bring
    // nothing. The voice's common block is sent as part of the sequence requested by its header,
    // not by its own address.
    for (SimAddress address :
         {SimAddress{0x40, 0x00, 0x00}, SimAddress{0x0F, 0x0F, 0x00}, SimAddress{0x72, 0x00, 0x00}}) {
        EXPECT_TRUE(answers(4, sim_test::bulkRequest(0, address)).empty()) << int(address.hi);
    }
    EXPECT_TRUE(noted("no answer to bulk request 40 00 00"));
    EXPECT_TRUE(noted("no answer to bulk request 72 00 00: no block at 72 00 00"));
}

// These blocks stand alone: one dump under the requested address, without a header or footer
// around it.
TEST_F(SimAnswers, SingleBlocksAnswerOneDumpEach) {
    for (SimAddress address : {SimAddress{0x00, 0x20, 0x00}, SimAddress{0x70, 0x20, 0x3F},
                               SimAddress{0x71, 0x28, 0x00}, SimAddress{0x0C, 0x0A, 0x05}}) {
        const std::vector<Bytes> dumps = answers(4, sim_test::bulkRequest(0, address));
        ASSERT_EQ(dumps.size(), 1u) << int(address.hi);
        EXPECT_EQ(sim_test::addressOfDump(dumps[0]), address);
        EXPECT_TRUE(sim_test::checksumHolds(dumps[0]));
    }
}

} // namespace
