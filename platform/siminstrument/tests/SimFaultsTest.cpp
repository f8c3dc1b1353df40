// Each fault kind, alone and all together, against answers checked by hand.
#include "SimTestSupport.h"

#include <gtest/gtest.h>

namespace {

using sim_test::Bytes;
using sim_test::Sent;
using tollan_sim::SimAddress;
using tollan_sim::SimFault;

// Switches faults on in the simulated instrument and compares what it sends with fixed bytes and
// times. Requests go in through feed or answers, and take collects what has left since. Time moves
// only when a test advances the clock, so delays and holds can be checked to the millisecond.
// Faults stay set until they are cleared, so tests that go on to check normal answers switch them
// off first. A fault changes the answers and not the instrument's data: with it off again, the
// same request is answered properly.
class SimFaults : public sim_test::SimFixture {};

const Bytes kIdentity{0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
const Bytes kReply{0xF0, 0x7E, 0x00, 0x06, 0x02, 0x43, 0x00, 0x41, 0x39, 0x06, 0x00, 0x00, 0x00, 0x7F, 0xF7};

TEST_F(SimFaults, ChecksumSpoilsBulkDumpsOnly) {
    sim.setFault(SimFault::Checksum, true);
    const std::vector<Bytes> dumps = answers(4, sim_test::bulkRequest(0, {0x0E, 0x0F, 0x00}));
    // Without this count an empty answer would pass the loop below unchecked.
    ASSERT_EQ(dumps.size(), 26u);
    for (const Bytes& dump : dumps)
        EXPECT_FALSE(sim_test::checksumHolds(dump));
    // The identity reply has no checksum, so it must come through byte for byte.
    EXPECT_EQ(answers(4, kIdentity), (std::vector<Bytes>{kReply}));
    sim.setFault(SimFault::Checksum, false);
    for (const Bytes& dump : answers(4, sim_test::bulkRequest(0, {0x0E, 0x0F, 0x00})))
        EXPECT_TRUE(sim_test::checksumHolds(dump));
}

TEST_F(SimFaults, DeviceAnswersAsAnotherDevice) {
    ASSERT_TRUE(sim.setDevice(15));
    sim.setFault(SimFault::Device, true);
    // Device 15 would answer with 0x1F as the third byte; the fault turns that into 0x10, which is
    // device 0.
    const std::vector<Bytes> param = answers(4, sim_test::parameterRequest(15, {0x70, 0x00, 0x06}));
    EXPECT_EQ(param, (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x70, 0x00, 0x06, 0x00, 0xF7}}));
    const std::vector<Bytes> dumps = answers(4, sim_test::bulkRequest(15, {0x00, 0x00, 0x00}));
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0][2], 0x00);
    // The checksum covers count, address and data but not the device number, so the sum stays
    // right although the number is wrong.
    EXPECT_TRUE(sim_test::checksumHolds(dumps[0]));
    EXPECT_EQ(answers(4, kIdentity)[0][2], 0x00);
    EXPECT_EQ(feed(4, sim_test::dumpOf(15, {0x11, 0x00, 0x00}, {})),
              (std::vector<Sent>{{4, {0xF0, 0x43, 0x60, 0x02, 0xF7}}}));
    // It still hears only its own number.
    EXPECT_TRUE(answers(4, sim_test::parameterRequest(0, {0x70, 0x00, 0x06})).empty());
}

TEST_F(SimFaults, CutKeepsHalfAndTheEndByte) {
    // An answer of n bytes keeps its first (n - 1) / 2 bytes and then gets F7: the identity reply
    // of 15 bytes keeps 7, the parameter answer of 10 keeps 4 and the acknowledgement of 5 keeps
    // 2.
    sim.setFault(SimFault::Cut, true);
    EXPECT_EQ(answers(4, kIdentity), (std::vector<Bytes>{{0xF0, 0x7E, 0x00, 0x06, 0x02, 0x43, 0x00, 0xF7}}));
    EXPECT_EQ(answers(4, sim_test::parameterRequest(0, {0x70, 0x00, 0x06})),
              (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0x7F, 0xF7}}));
    EXPECT_EQ(feed(4, sim_test::dumpOf(0, {0x11, 0x00, 0x00}, {})),
              (std::vector<Sent>{{4, {0xF0, 0x43, 0xF7}}}));
}

TEST_F(SimFaults, SilenceSendsNothingButStillStores) {
    sim.setFault(SimFault::Silence, true);
    EXPECT_TRUE(answers(4, kIdentity).empty());
    EXPECT_TRUE(answers(4, sim_test::bulkRequest(0, {0x00, 0x00, 0x00})).empty());
    EXPECT_TRUE(answers(4, sim_test::parameterChange(0, {0x7A, 0x00, 0x00}, {0x2A})).empty());
    EXPECT_EQ(sim.parameter({0x7A, 0x00, 0x00}, 1), (Bytes{0x2A}));
    // Nothing is queued for later either: a silenced answer is dropped, and the reply after the
    // fault is cleared is the only one.
    EXPECT_EQ(clock.pending(), 0u);
    sim.setFault(SimFault::Silence, false);
    EXPECT_EQ(answers(4, kIdentity), (std::vector<Bytes>{kReply}));
}

TEST_F(SimFaults, DelayHoldsEachAnswerForTheDelayInOrder) {
    sim.setDelay(std::chrono::milliseconds(250));
    sim.setFault(SimFault::Delay, true);
    // The first request comes at 0 ms and is due at 250, the second at 100 ms and due at 350. The
    // steps 100 + 149 stop at 249 ms, one short of the first answer, and the delay runs for each
    // answer separately.
    EXPECT_TRUE(feed(2, kIdentity).empty());
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(feed(3, sim_test::parameterRequest(0, {0x70, 0x00, 0x06})).empty());
    clock.advance(std::chrono::milliseconds(149));
    EXPECT_TRUE(take().empty());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(take(), (std::vector<Sent>{{2, kReply}}));
    clock.advance(std::chrono::milliseconds(100));
    const std::vector<Sent> second = take();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].port, 3);
    // The log tells when each left.
    bool first = false, later = false;
    for (const std::string& line : logged()) {
        // Finding the text at position 0 ties the time to the start of the line, so the log must
        // give the moment of sending and not that of the request.
        first = first || line.rfind("0.250000 out 2 F0 7E", 0) == 0;
        later = later || line.rfind("0.350000 out 3 F0 43 10", 0) == 0;
    }
    EXPECT_TRUE(first && later);
}

TEST_F(SimFaults, ADelayedAnswerDueAfterTheInstrumentIsGoneDoesNothing) {
    std::vector<Sent> out;
    {
        // The inner block ends the instrument while the fixture's clock still holds its timer. The
        // vector lives outside the block, so a late answer could still be recorded and seen.
        tollan_sim::SimInstrument gone(sim_test::initialImage(), clock, [&](int port, const Bytes& bytes) {
            out.push_back({port, bytes});
        });
        gone.setFault(SimFault::Delay, true);
        gone.feed(4, kIdentity);
        EXPECT_EQ(clock.pending(), 1u);
    }
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(out.empty());
}

TEST_F(SimFaults, HeldAnswersLeaveWithTheNextDumpOrAfterTheirTime) {
    const SimAddress held{0x0C, 0x31, 0x0F};
    const SimAddress other{0x0C, 0x31, 0x0E};
    const Bytes voice = sim_test::dataOfDump(answers(4, sim_test::bulkRequest(0, {0x0C, 0x0A, 0x00})).at(0));
    const Bytes voiceDump = sim_test::dumpOf(0, {0x0C, 0x0A, 0x00}, voice);
    const Bytes acknowledgement{0xF0, 0x43, 0x60, 0x02, 0xF7};
    struct Case {
        const char* name;
        bool delayFault; // 40 ms before every answer
        bool dumpArrives;
        // When the held answer leaves (ms after the request), and what leaves then.
        int leavesAt;
    };
    // The hold starts when the delay is over: 40 + 300 = 340 ms. A dump arriving at 100 ms
    // releases the held answer when the dump's own acknowledgement leaves, at 100 ms, or at 140 ms
    // with the delay.
    const Case cases[] = {
        {"held for its time", false, false, 300},
        {"released by a dump", false, true, 100},
        {"held for its time after the delay", true, false, 340},
        {"released by a dump, after the delay", true, true, 140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole set of faults, so nothing from the case before stays on.
        sim.setFaults(c.delayFault ? static_cast<UINT8>(SimFault::Delay) : 0);
        sim.setDelay(std::chrono::milliseconds(40));
        ASSERT_TRUE(sim.command("fault hold 0C 31 0F 300").ok);
        EXPECT_EQ(sim.holdAddress(), held);
        std::vector<std::pair<int, Bytes>> left; // when, what
        // Steps one millisecond at a time so that each answer is recorded with the exact time it
        // left; ms + 1 is the time after the step.
        auto run = [&](int from, int to) {
            for (int ms = from; ms < to; ++ms) {
                clock.advance(std::chrono::milliseconds(1));
                for (Sent& each : take()) left.emplace_back(ms + 1, std::move(each.bytes));
            }
        };
        for (Sent& each : feed(4, sim_test::bulkRequest(0, held))) left.emplace_back(0, std::move(each.bytes));
        for (Sent& each : feed(4, sim_test::bulkRequest(0, other))) left.emplace_back(0, std::move(each.bytes));
        run(0, 100);
        if (c.dumpArrives) {
            for (Sent& each : feed(4, voiceDump)) left.emplace_back(100, std::move(each.bytes));
        }
        // Runs past both 300 and 340 ms, so an answer released early by a dump would be caught if
        // its timer sent it a second time.
        run(100, 400);
        // The other answer first, then the held one once, then the dump's acknowledgement.
        const int otherAt = c.delayFault ? 40 : 0;
        std::vector<std::pair<int, SimAddress>> expected{{otherAt, other}, {c.leavesAt, held}};
        std::vector<std::pair<int, SimAddress>> seen;
        std::vector<std::pair<int, Bytes>> acknowledgements;
        for (const auto& [at, bytes] : left) {
            if (bytes == acknowledgement)
                acknowledgements.emplace_back(at, bytes);
            else
                seen.emplace_back(at, sim_test::addressOfDump(bytes));
        }
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(acknowledgements.size(), c.dumpArrives ? 1u : 0u);
        if (c.dumpArrives && !acknowledgements.empty()) {
            EXPECT_EQ(acknowledgements[0].first, c.leavesAt);
        }
        EXPECT_EQ(clock.pending(), 0u);
    }

    // A dump to the held address has its acknowledgement held; every other one leaves at once.
    sim.setFaults(0);
    ASSERT_TRUE(sim.command("fault hold 0C 0A 01 50").ok);
    EXPECT_EQ(feed(4, voiceDump).size(), 1u);
    // The same data as before, but to 0C 0A 01, the held address. No other dump follows, so only
    // the 50 ms can release it.
    EXPECT_TRUE(feed(4, sim_test::dumpOf(0, {0x0C, 0x0A, 0x01}, voice)).empty());
    clock.advance(std::chrono::milliseconds(49));
    EXPECT_TRUE(take().empty());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(take(), (std::vector<Sent>{{4, acknowledgement}}));

    // Off, and cleared by none: everything answers at once again.
    for (const char* line : {"fault hold off", "fault none"}) {
        ASSERT_TRUE(sim.command("fault hold 0C 31 0F 300").ok);
        ASSERT_TRUE(sim.command(line).ok) << line;
        EXPECT_EQ(sim.holdAddress(), std::nullopt) << line;
        EXPECT_EQ(feed(4, sim_test::bulkRequest(0, held)).size(), 1u) << line;
    }
    // Refused in turn: no arguments, an address of two bytes, a missing time, an address byte
    // above 7F, a time that is no number, and an unknown word.
    for (const char* bad : {"fault hold", "fault hold 0C 31 300", "fault hold 0C 31 0F", "fault hold 0C 31 80 5",
                            "fault hold 0C 31 0F soon", "fault hold on"})
        EXPECT_FALSE(sim.command(bad).ok) << bad;
    // The loop before ended with the hold cleared, so a refused command that had set one would
    // show here.
    EXPECT_EQ(sim.holdAddress(), std::nullopt);
}

TEST_F(SimFaults, AllAndNone) {
    EXPECT_TRUE(sim.command("fault all").ok);
    EXPECT_EQ(sim.faults(), tollan_sim::kSimAllFaults);
    EXPECT_TRUE(answers(4, kIdentity).empty());
    // Long enough to rule out answers that were merely delayed.
    clock.advance(std::chrono::seconds(10));
    EXPECT_TRUE(take().empty()) << "silence wins over the rest";
    EXPECT_TRUE(sim.command("fault none").ok);
    EXPECT_EQ(sim.faults(), 0);
    EXPECT_EQ(answers(4, kIdentity), (std::vector<Bytes>{kReply}));
}

} // namespace
