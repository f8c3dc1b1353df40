// The command lines, the log lines, messages arriving in pieces, and an
// outside check (python3-mido) of every message the log shows.
#include "SimTestSupport.h"

#include "instrument/convert/tests/MidoCheck.h"
#include "platform/siminstrument/SimFraming.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using sim_test::Bytes;
using sim_test::Sent;
using tollan_sim::SimAddress;

// Drives the simulated instrument through its text commands and checks the effect in its MIDI
// answers, its state and its log. The clock stands still until a test advances it, so delays and
// time stamps come out exact, and take collects what the instrument has sent by then. Input handed
// over in pieces tests how messages are put together on a port. The last test reads the logged
// bytes back with python3-mido and fails if that is not installed.
class SimCommands : public sim_test::SimFixture {};

TEST_F(SimCommands, CommandsChangeWhatTheInstrumentAnswers) {
    EXPECT_TRUE(sim.command("device 7").ok);
    EXPECT_TRUE(sim.command("mode 6").ok);
    EXPECT_TRUE(sim.command("machine 33").ok);
    EXPECT_TRUE(sim.command("level 513").ok);     // lo 01, hi 02
    EXPECT_TRUE(sim.command("level 63 0A 2").ok); // one meter
    // The identity request names device 0 and is answered although the device is now 7. The
    // parameter requests below must name 7. The version is read as decimal, 33.
    EXPECT_EQ(answers(1, {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7})[0][10], 33);
    EXPECT_EQ(answers(1, sim_test::parameterRequest(7, {0x0A, 0x00, 0x01}))[0][8], 6);
    EXPECT_EQ(answers(1, sim_test::parameterRequest(7, {0x61, 0x00, 0x00})),
              (std::vector<Bytes>{{0xF0, 0x43, 0x17, 0x7F, 0x03, 0x61, 0x00, 0x00, 0x01, 0x02, 0xF7}}));
    // The meter's address is given in hexadecimal and its level in decimal. Level 2 is sent as low
    // byte 02, high byte 00.
    EXPECT_EQ(answers(1, sim_test::parameterRequest(7, {0x63, 0x0A, 0x00})),
              (std::vector<Bytes>{{0xF0, 0x43, 0x17, 0x7F, 0x03, 0x63, 0x0A, 0x00, 0x02, 0x00, 0xF7}}));
    EXPECT_TRUE(noted("ok device 7"));
}

TEST_F(SimCommands, FaultCommandsSwitchEachKind) {
    struct Case {
        const char* line;
        UINT8 faults;
    };
    // The rows build on each other, so their order matters. The kinds are the bits 1, 2, 4, 8 and
    // 16: after the first five rows the sum is 31, and taking silence off leaves 31 - 8 = 23.
    const Case cases[] = {
        {"fault checksum", 1}, {"fault device on", 3}, {"fault cut", 7},
        {"fault silence", 15}, {"fault delay 40", 31}, {"fault silence off", 23},
        {"fault none", 0},     {"fault all on", 31},   {"fault all off", 0},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(sim.command(c.line).ok) << c.line;
        EXPECT_EQ(sim.faults(), c.faults) << c.line;
    }
    // The delay set with it is the one used.
    EXPECT_TRUE(sim.command("fault delay 40").ok);
    EXPECT_TRUE(answers(4, {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}).empty());
    // At 39 ms the answer must still be held back, and one millisecond later it must be out, which
    // pins the delay to exactly 40.
    clock.advance(std::chrono::milliseconds(39));
    EXPECT_TRUE(take().empty());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(take().size(), 1u);
}

TEST_F(SimCommands, SendPutsTheBytesOutAsTheyAre) {
    // The cut fault is on to show that it leaves bytes given to send alone. Without a port they go
    // out on 4, while p2 chooses port 2, and the hex may be written with or without spaces.
    sim.setFault(tollan_sim::SimFault::Cut, true);
    EXPECT_TRUE(sim.command("send F0 43 10 7F 03 36 00 00 41 F7").ok);
    EXPECT_TRUE(sim.command("send p2 F0437E00F7").ok);
    EXPECT_EQ(take(), (std::vector<Sent>{{4, {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x36, 0x00, 0x00, 0x41, 0xF7}},
                                         {2, {0xF0, 0x43, 0x7E, 0x00, 0xF7}}}));
}

TEST_F(SimCommands, BadCommandsAreRefusedAndChangeNothing) {
    // Many of these sit just past a limit: device 16 after 15, port 5 after 4. Level 128 is
    // 0x0080, whose low byte is no MIDI data byte, although the larger 513 (0x0201) is accepted.
    const char* bad[] = {
        "device 16",   "device x",      "device",        "mode 128",   "machine -1",       "level 128",
        "level 70000", "level 64 00 5", "level 61 00",   "fault loud", "fault delay soon", "fault cut 5",
        "send",        "send F0 7",     "send p5 F0 F7", "jump",       "quit now"};
    for (const char* line : bad) {
        const tollan_sim::SimInstrument::CommandResult result = sim.command(line);
        EXPECT_FALSE(result.ok) << line;
        // A refused line must not end the program either, which matters for "quit now".
        EXPECT_FALSE(result.quit) << line;
        EXPECT_TRUE(noted(std::string("error ")) && noted(line)) << line;
    }
    // These are the start values, so no refused line took effect in part.
    EXPECT_EQ(sim.device(), 0);
    EXPECT_EQ(sim.mode(), 5);
    EXPECT_EQ(sim.faults(), 0);
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(sim.command("").ok);
    EXPECT_TRUE(sim.command("# a comment").ok);
    EXPECT_TRUE(sim.command("quit").quit);
}

TEST_F(SimCommands, EveryMessageInAndOutIsOneLineWithTimeDirectionPortAndHex) {
    clock.advance(std::chrono::milliseconds(1500));
    feed(3, {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7});
    const std::vector<std::string> lines = logged();
    // The request and its reply are the whole log at this point, so a handled message adds no
    // further note.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "1.500000 in 3 F0 7E 00 06 01 F7");
    EXPECT_EQ(lines[1], "1.500000 out 3 F0 7E 00 06 02 43 00 41 39 06 00 00 00 7F F7");
    const std::regex form("[0-9]+\\.[0-9]{6} (in|out) [1-4]( [0-9A-F]{2})+");
    feed(4, sim_test::bulkRequest(0, {0x0E, 0x0F, 0x00}));
    feed(4, {0x90, 0x40, 0x7F});
    for (const std::string& line : logged()) {
        // Lines that start with "# " are notes and follow no fixed form. The others must match the
        // pattern.
        if (line.rfind("# ", 0) != 0) {
            EXPECT_TRUE(std::regex_match(line, form)) << line;
        }
    }
}

TEST_F(SimCommands, MessagesArriveInPiecesAndAmongOthers) {
    const Bytes request = sim_test::parameterRequest(0, {0x70, 0x00, 0x06});
    sim.feed(4, Bytes(request.begin(), request.begin() + 3));
    sim.feed(4, Bytes{0xFE}); // active sensing inside the message: a message of its own
    sim.feed(4, Bytes(request.begin() + 3, request.end()));
    EXPECT_EQ(take().size(), 1u);
    // A status byte cuts a system-exclusive message short: refused, then the note is read.
    sim.feed(4, Bytes{0xF0, 0x43, 0x30, 0x7F, 0x90, 0x40, 0x7F, 0x41, 0x00});
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(noted("refused: system exclusive cut short"));
    // Two messages in one delivery, on separate ports' assemblers.
    Bytes two = request;
    two.insert(two.end(), {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7});
    EXPECT_EQ(feed(1, two).size(), 2u);
    bool sensing = false, noteOn = false, runningStatus = false;
    for (const std::string& line : logged()) {
        sensing = sensing || line.find(" in 4 FE") != std::string::npos;
        noteOn = noteOn || line.find(" in 4 90 40 7F") != std::string::npos;
        runningStatus = runningStatus || line.find(" in 4 90 41 00") != std::string::npos;
    }
    EXPECT_TRUE(sensing && noteOn && runningStatus);
    // Port 9 does not exist: the nine bytes are counted in a note and dropped.
    EXPECT_TRUE(feed(9, request).empty());
    EXPECT_TRUE(noted("ignored: 9 bytes on port 9"));
}

TEST_F(SimCommands, AnOverlongMessageIsRefusedWithoutGrowingWithoutBound) {
    Bytes huge{0xF0, 0x43, 0x00, 0x7F, 0x03};
    // The resize counts the five bytes already there, so with F7 the message is 0x3FFF + 100 + 1 =
    // 16,484 bytes long.
    huge.resize(0x3FFF + 100, 0x01);
    huge.push_back(0xF7);
    EXPECT_TRUE(feed(4, huge).empty());
    EXPECT_TRUE(noted("refused: system exclusive longer than"));
    // The port must recover from the refusal and answer the next message as usual.
    EXPECT_EQ(feed(4, {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}).size(), 1u);
}

// Every message the log shows, in and out, read back by an independent parser.
TEST_F(SimCommands, EveryLoggedMessageParsesWithMido) {
    ASSERT_TRUE(sim.setLevel(0x0203));
    feed(4, {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7});
    feed(4, sim_test::parameterRequest(0, {0x70, 0x00, 0x06}));
    feed(4, sim_test::parameterRequest(0, {0x62, 0x01, 0x00}));
    feed(4, sim_test::parameterRequest(0, {0x00, 0x00, 0x02}));
    feed(4, sim_test::bulkRequest(0, {0x0E, 0x5F, 0x00}));
    feed(4, sim_test::bulkRequest(0, {0x70, 0x20, 0x00}));
    feed(4, sim_test::dumpOf(0, {0x11, 0x00, 0x00}, {}));
    std::vector<Bytes> messages;
    for (const std::string& line : logged()) {
        if (line.rfind("# ", 0) == 0) continue;
        // The hex begins after the third space, behind time, direction and port. In "1.500000 in 3
        // F0" the spaces are at 8, 11 and 13, so the bytes start at 14.
        const std::size_t hexAt = line.find(' ', line.find(' ', line.find(' ') + 1) + 1);
        Bytes bytes;
        ASSERT_TRUE(tollan_sim::simParseHex(line.substr(hexAt + 1), bytes)) << line;
        messages.push_back(bytes);
    }
    // This keeps the comparison from passing on a nearly empty log. The seven messages in, four
    // short replies and 41 dumps of the multi already make 52.
    ASSERT_GT(messages.size(), 50u);
    const cma_mido::MidoRun run = cma_mido::parseWithMido(messages);
    ASSERT_TRUE(run.error.empty()) << run.error;
    ASSERT_FALSE(run.midoMissing()) << "python3-mido is missing: scripts/setup.sh installs it";
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, cma_mido::sysExLines(messages));
}

} // namespace
