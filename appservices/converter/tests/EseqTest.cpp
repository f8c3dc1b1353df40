// The sibling's opcode stream translated event by event into our track events.
#include "SequenceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using ContSrv_tollan::ContentConverter;
using namespace seqtest;

namespace {

// The end-of-track meta event of MIDI files without its delta time, which each expectation puts in
// front.
Bytes const eot{0xFF, 0x2F, 0x00};

// Time steps that add up to ticks.
Bytes steps(UINT64 ticks) {
    Bytes b;
    // BF 7F is the widest long step: 31 * 128 + 127 = 4095 ticks.
    for (; ticks >= 4095; ticks -= 4095) b.insert(b.end(), {0xBF, 0x7F});
    // What remains is below 4095, so its upper part fits the five low bits of the opcode: 133
    // gives A1 05. Zero ticks add no bytes.
    if (ticks) b.insert(b.end(), {static_cast<UINT8>(0xA0 | (ticks >> 7)), static_cast<UINT8>(ticks & 0x7F)});
    return b;
}

// Deltas below 2^14, spelled out independently of the writer.
Bytes smallVarLength(UINT32 v) {
    if (v < 0x80) return {static_cast<UINT8>(v)};
    // The first byte carries the upper seven bits and a continuation flag, the second the lower
    // seven: 138 becomes 81 0A.
    return {static_cast<UINT8>(0x80 | (v >> 7)), static_cast<UINT8>(v & 0x7F)};
}

struct OpcodeCase {
    char const* name;
    Bytes stream;   // F2 is appended
    Bytes events;   // the output before the end of track
    UINT32 endTime; // the end of track's time
};

// A note comes out as delta, 91, key, velocity, a zero byte and the gate as a variable length: D2
// 05 is 2 * 128 + 5, written 82 05. In F3, bit 0x40 keeps c and bit 0x20 keeps d, and a value not
// kept becomes FF. Tempo counts tenths of a beat per minute: 48 + 9 * 128 = 1200 gives 500000
// microseconds, 07 A1 20. Tempo 0 gives 5000000, the same as 120 would.
TEST(Eseq, EveryOpcodeTranslates) {
    OpcodeCase const cases[] = {
        {"ignored 00..7F", {0x00, 0x45, 0x7F}, {}, 0},
        {"time step 80", {0x80}, {}, 0},
        {"time step 85", {0x85}, {}, 5},
        {"time step 9F", {0x9F}, {}, 31},
        {"long step A1", {0xA1, 0x05}, {}, 133},
        {"long step masks b", {0xBF, 0xFF}, {}, 4095},
        {"note C7", {0xC7, 0x3C, 0x64}, {0x00, 0x91, 0x3C, 0x64, 0x00, 0x07}, 0},
        {"note C0 gate 0", {0xC0, 0x3C, 0x64}, {0x00, 0x91, 0x3C, 0x64, 0x00, 0x00}, 0},
        {"note D2", {0xD2, 0x05, 0x3C, 0x64}, {0x00, 0x91, 0x3C, 0x64, 0x00, 0x82, 0x05}, 0},
        {"note D0 masks g", {0xD0, 0x85, 0x3C, 0x64}, {0x00, 0x91, 0x3C, 0x64, 0x00, 0x05}, 0},
        {"note E1",
         {0xE1, 0x01, 0x02, 0x03, 0x3C, 0x64},
         {0x00, 0x91, 0x3C, 0x64, 0x00, 0x81, 0x81, 0x82, 0x03}, // ((1*128+1)*128+2)*128+3
         0},
        {"note EF widest gate",
         {0xEF, 0xFF, 0xFF, 0xFF, 0x3C, 0x64},
         {0x00, 0x91, 0x3C, 0x64, 0x00, 0x8F, 0xFF, 0xFF, 0x7F}, // 2^25 - 1
         0},
        {"F0 skips one", {0xF0, 0xC7}, {}, 0},
        {"F3 B2 with c", {0xF3, 0x40, 0x00, 0x07, 0x64, 0x09}, {0x00, 0xB2, 0x00, 0x07, 0x64, 0xFF}, 0},
        {"F3 B1 with c and d", {0xF3, 0x61, 0x01, 0x02, 0x03, 0x04}, {0x00, 0xB1, 0x01, 0x02, 0x03, 0x04}, 0},
        {"F3 B1 with d only", {0xF3, 0x21, 0x01, 0x02, 0x03, 0x04}, {0x00, 0xB1, 0x01, 0x02, 0xFF, 0x04}, 0},
        {"F4 skips one", {0xF4, 0xF2}, {}, 0},
        {"F5 tempo 1200", {0xF5, 0x30, 0x09}, {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, 0},
        {"F5 tempo lo unmasked", {0xF5, 0xB0, 0x09}, {0x00, 0xFF, 0x51, 0x03, 0x06, 0xE4, 0xDF}, 0}, // 1328
        {"F5 tempo 0", {0xF5, 0x00, 0x00}, {0x00, 0xFF, 0x51, 0x03, 0x4C, 0x4B, 0x40}, 0},
        {"F6 sysex", {0xF6, 0x43, 0x10, 0xF7}, {0x00, 0xF0, 0x03, 0x43, 0x10, 0xF7}, 0},
        {"F6 sysex only F7", {0xF6, 0xF7}, {0x00, 0xF0, 0x01, 0xF7}, 0},
        {"F7 F8 ignored", {0xF7, 0xF8}, {}, 0},
        {"F9 measure mark", {0xF9, 0x01, 0x02}, {}, 0},
        {"FA key pressure", {0xFA, 0x3C, 0x40}, {0x00, 0xA0, 0x3C, 0x40}, 0},
        {"FB control change", {0xFB, 0x07, 0x64}, {0x00, 0xB0, 0x07, 0x64}, 0},
        {"FC program f=0", {0xFC, 0x00, 0x01, 0x02, 0x05}, {0x00, 0xC0, 0x05}, 0},
        {"FC program f!=0", {0xFC, 0x01, 0x01, 0x02, 0x05}, {0x00, 0xC1, 0x05, 0x01, 0x02}, 0},
        {"FD channel pressure", {0xFD, 0x40}, {0x00, 0xD0, 0x40}, 0},
        {"FE pitch bend", {0xFE, 0x00, 0x40}, {0x00, 0xE0, 0x00, 0x40}, 0},
        {"FF skipped block", {0xFF, 0xFF, 0x01, 0xF2, 0x02, 0xFF}, {}, 0},
        {"FF empty block", {0xFF, 0xFF, 0xFF}, {}, 0},
    };
    for (OpcodeCase const& c : cases) {
        Bytes stream = c.stream;
        stream.push_back(0xF2);
        auto in = input(stream);
        auto out = output();
        // A start value that no case expects shows whether the end time is written, even when it
        // should be 0.
        UINT32 end = 0xDEAD;
        ASSERT_EQ(ContentConverter::convertEseq(*in, *out, &end), 1u) << c.name;
        Bytes expected = c.events;
        // The end time can serve as the last delta because no case here has both time steps and
        // events; a case that mixes them would need its own delta.
        Bytes const endDelta = smallVarLength(c.endTime);
        expected.insert(expected.end(), endDelta.begin(), endDelta.end());
        expected.insert(expected.end(), eot.begin(), eot.end());
        EXPECT_EQ(seqBytesOf(*out), expected) << c.name;
        EXPECT_EQ(end, c.endTime) << c.name;
        // The end mark itself must be consumed too.
        EXPECT_TRUE(in->isEnd()) << c.name;
    }
}

TEST(Eseq, F1EndsTheStreamLikeF2AndLeavesTheRestUnread) {
    auto in = input({0x83, 0xF1, 0xFB, 0x07, 0x64});
    auto out = output();
    UINT32 end = 0;
    ASSERT_EQ(ContentConverter::convertEseq(*in, *out, &end), 1u);
    EXPECT_EQ(seqBytesOf(*out), (Bytes{0x03, 0xFF, 0x2F, 0x00}));
    EXPECT_EQ(end, 3u);
    // F1 is consumed, but the control change behind it stays unread and does not appear in the
    // output.
    EXPECT_EQ(in->getRestSize(), 3u);
}

TEST(Eseq, OnlyEndMark) {
    auto in = input({0xF2});
    auto out = output();
    UINT32 end = 0xDEAD;
    ASSERT_EQ(ContentConverter::convertEseq(*in, *out, &end), 1u);
    EXPECT_EQ(seqBytesOf(*out), (Bytes{0x00, 0xFF, 0x2F, 0x00}));
    EXPECT_EQ(end, 0u);
    auto again = input({0xF2});
    // The end time is optional: a null pointer is accepted.
    EXPECT_EQ(ContentConverter::convertEseq(*again, *out, nullptr), 1u);
}

TEST(Eseq, StepsAddUpAndDeltasCountFromTheLastEvent) {
    // The steps 5 and 133 add up to a first delta of 138. The note's gate of 7 does not advance
    // the time, so the next event is 3 ticks later and the end 2 after that; the three deltas sum
    // to the end time.
    auto in = input({0x85, 0xA1, 0x05, 0xC7, 0x3C, 0x64, 0x83, 0xFD, 0x40, 0x82, 0xF2});
    auto out = output();
    UINT32 end = 0;
    ASSERT_EQ(ContentConverter::convertEseq(*in, *out, &end), 1u);
    EXPECT_EQ(seqBytesOf(*out), (Bytes{0x81, 0x0A, 0x91, 0x3C, 0x64, 0x00, 0x07, // 138
                                    0x03, 0xD0, 0x40,                         // 141
                                    0x02, 0xFF, 0x2F, 0x00}));                // 143
    EXPECT_EQ(end, 143u);
}

TEST(Eseq, SkippedBlockWithoutLeadingFFIsRefused) {
    // The byte after the opcode must be another FF. Here it is 00, so the call fails with nothing
    // written and the end time untouched, although an end mark follows.
    auto in = input({0xFF, 0x00, 0xF2});
    auto out = output();
    UINT32 end = 0xDEAD;
    EXPECT_EQ(ContentConverter::convertEseq(*in, *out, &end), 15u);
    EXPECT_EQ(out->getSize(), 0u);
    EXPECT_EQ(end, 0xDEADu);
}

TEST(Eseq, StreamWithoutEndMarkGives42AndNoEndOfTrack) {
    auto in = input({0x85, 0xFB, 0x07, 0x64});
    auto out = output();
    UINT32 end = 0xDEAD;
    EXPECT_EQ(ContentConverter::convertEseq(*in, *out, &end), 42u);
    // Events translated before the data ran out stay in the output; only the end of track is
    // missing, so the return value has to be checked before the output is used.
    EXPECT_EQ(seqBytesOf(*out), (Bytes{0x05, 0xB0, 0x07, 0x64}));
    EXPECT_EQ(end, 0xDEADu);
    auto empty = input({});
    EXPECT_EQ(ContentConverter::convertEseq(*empty, *out, &end), 42u);
}

TEST(Eseq, EveryCutOfAStreamIsRefused) {
    Bytes const stream{0x85, 0xA1, 0x05, 0xC7, 0x3C, 0x64, 0xD2, 0x05, 0x3C, 0x64, 0xE1, 0x01, 0x02, 0x03,
                       0x3C, 0x64, 0xF0, 0x11, 0xF3, 0x61, 0x01, 0x02, 0x03, 0x04, 0xF4, 0x22, 0xF5, 0x30,
                       0x09, 0xF6, 0x43, 0x10, 0xF7, 0xF7, 0xF8, 0xF9, 0x01, 0x02, 0xFA, 0x3C, 0x40, 0xFB,
                       0x07, 0x64, 0xFC, 0x01, 0x01, 0x02, 0x05, 0xFD, 0x40, 0xFE, 0x00, 0x40, 0xFF, 0xFF,
                       0x01, 0x02, 0xFF, 0x10, 0xF2};
    {
        auto in = input(stream);
        auto out = output();
        // The whole stream must convert first, so that the failures below can be put down to the
        // cut alone.
        ASSERT_EQ(ContentConverter::convertEseq(*in, *out, nullptr), 1u);
    }
    // Cuts fall between events as well as inside their operands, and the last one removes only the
    // end mark.
    for (size_t cut = 0; cut < stream.size(); ++cut) {
        auto in = input(Bytes(stream.begin(), stream.begin() + cut));
        auto out = output();
        UINT32 end = 0xDEAD;
        EXPECT_EQ(ContentConverter::convertEseq(*in, *out, &end), 42u) << "cut at " << cut;
        EXPECT_EQ(end, 0xDEADu) << "cut at " << cut;
        Bytes const written = seqBytesOf(*out);
        // Some output may exist, but it must not end like a finished track. The length is tested
        // first because end() - 3 is invalid on shorter output.
        EXPECT_TRUE(written.size() < 3 || !std::equal(eot.begin(), eot.end(), written.end() - 3))
            << "end of track written at cut " << cut;
    }
}

TEST(Eseq, LongestDeltaIsWrittenAndOneTickMoreIsRefused) {
    {
        // 0x0FFFFFFF is 2^28 - 1, the most that four groups of seven bits can hold, so the delta
        // becomes FF FF FF 7F.
        Bytes stream = steps(0x0FFFFFFF);
        stream.insert(stream.end(), {0xFD, 0x40, 0xF2});
        auto in = input(stream);
        auto out = output();
        UINT32 end = 0;
        ASSERT_EQ(ContentConverter::convertEseq(*in, *out, &end), 1u);
        EXPECT_EQ(seqBytesOf(*out), (Bytes{0xFF, 0xFF, 0xFF, 0x7F, 0xD0, 0x40, 0x00, 0xFF, 0x2F, 0x00}));
        EXPECT_EQ(end, 0x0FFFFFFFu);
    }
    {
        Bytes stream = steps(0x10000000);
        stream.insert(stream.end(), {0xFD, 0x40, 0xF2});
        auto in = input(stream);
        auto out = output();
        EXPECT_EQ(ContentConverter::convertEseq(*in, *out, nullptr), 35u);
        // The delta is checked before any byte of its event goes out, so the refusal leaves no
        // partial event behind.
        EXPECT_EQ(out->getSize(), 0u);
    }
}

TEST(Eseq, RunningTimeDoesNotWrap) {
    // Events every 2^27 ticks keep each delta small while the time climbs to 32 bits.
    Bytes stream;
    for (int i = 0; i < 31; ++i) {
        // 2^27 ticks is half of the first delta that is refused, so no single delta can cause the
        // failure here.
        Bytes s = steps(0x08000000);
        stream.insert(stream.end(), s.begin(), s.end());
        stream.insert(stream.end(), {0xFD, 0x40});
    }
    Bytes tail = steps(0x08000000); // 32 * 2^27 = 2^32: one tick past the widest time
    stream.insert(stream.end(), tail.begin(), tail.end());
    stream.push_back(0xF2);
    auto in = input(stream);
    auto out = output();
    // After 31 events the time is 31 * 2^27, which still fits 32 bits. The last stretch brings it
    // to 2^32, which would wrap to 0, so the refusal has to come from the running time.
    EXPECT_EQ(ContentConverter::convertEseq(*in, *out, nullptr), 35u);
}

} // namespace
