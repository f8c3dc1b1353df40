// A system input's pieces become whole system-exclusive messages; everything
// else passes as it came.
#include "platform/coremidi/MIDISystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tollan_midi::SysExJoiner;
using JoinerBytes = std::vector<UINT8>;

// The caller owns the joiner, so a message left unfinished by one call is still pending in the
// next.
std::vector<JoinerBytes> joined(const std::vector<JoinerBytes>& pieces, SysExJoiner& joiner) {
    std::vector<JoinerBytes> out;
    for (const JoinerBytes& piece : pieces)
        joiner.feed(piece.data(), piece.size(),
                    [](void* target, const UINT8* bytes, std::size_t length) {
                        // The lambda captures nothing, so the result vector comes in through the
                        // untyped target pointer. Each delivery is copied into a vector of its
                        // own, which keeps message boundaries and order comparable.
                        static_cast<std::vector<JoinerBytes>*>(target)->emplace_back(bytes, bytes + length);
                    },
                    &out);
    return out;
}

// A fresh joiner for each call keeps one table row's unfinished bytes out of the next row.
std::vector<JoinerBytes> joined(const std::vector<JoinerBytes>& pieces) {
    SysExJoiner joiner;
    return joined(pieces, joiner);
}

TEST(SysExJoiner, PiecesAreJoinedAndOtherMessagesPassAsTheyCame) {
    struct Case {
        const char* what;
        std::vector<JoinerBytes> pieces;
        // In order of delivery: in "real-time inside", F8 and FE come out before the message they
        // interrupt, because that one is delivered only when its F7 arrives.
        std::vector<JoinerBytes> expected;
    };
    const Case cases[] = {
        {"whole", {{0xF0, 0x43, 0x10, 0xF7}}, {{0xF0, 0x43, 0x10, 0xF7}}},
        {"three pieces",
         {{0xF0, 0x43}, {0x00, 0x7F, 0x03}, {0x01, 0x02, 0xF7}},
         {{0xF0, 0x43, 0x00, 0x7F, 0x03, 0x01, 0x02, 0xF7}}},
        {"real-time inside", {{0xF0, 0x01}, {0xF8}, {0x02, 0xFE, 0xF7}}, {{0xF8}, {0xFE}, {0xF0, 0x01, 0x02, 0xF7}}},
        {"two in one piece", {{0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7}}, {{0xF0, 0x01, 0xF7}, {0xF0, 0x02, 0xF7}}},
        {"channel messages", {{0x90, 0x40, 0x7F}, {0xB0, 0x07, 0x64}}, {{0x90, 0x40, 0x7F}, {0xB0, 0x07, 0x64}}},
        {"a status ends an unfinished message",
         {{0xF0, 0x01, 0x02}, {0x90, 0x40, 0x7F}, {0x03, 0xF7}},
         {{0x90, 0x40, 0x7F}}},
        {"a new start replaces an unfinished message",
         {{0xF0, 0x01}, {0xF0, 0x05, 0xF7}},
         {{0xF0, 0x05, 0xF7}}},
        {"stray data is dropped", {{0x01, 0x02, 0xF7}, {0xF0, 0x09, 0xF7}}, {{0xF0, 0x09, 0xF7}}},
        {"unfinished at the end stays back", {{0xF0, 0x01, 0x02}}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(joined(c.pieces), c.expected) << c.what;
}

TEST(SysExJoiner, AMessagePastTheLimitIsDroppedAndTheNextArrives) {
    SysExJoiner joiner;
    JoinerBytes const head{0xF0, 0x43};
    // The filler alone is as long as the limit, so with the two head bytes the message is already
    // two over before the tail comes.
    JoinerBytes const filler(SysExJoiner::kLongestSysEx, 0x11);
    JoinerBytes const tail{0x22, 0xF7};
    // The closing F7 must not deliver a shortened message either.
    EXPECT_TRUE(joined({head, filler, tail}, joiner).empty());
    EXPECT_FALSE(joiner.gathering());
    // The same joiner on purpose: the overflow must leave nothing behind that spoils the next
    // message.
    EXPECT_EQ(joined({{0xF0, 0x01, 0xF7}}, joiner), (std::vector<JoinerBytes>{{0xF0, 0x01, 0xF7}}));
    // Up to the limit a message is whole.
    JoinerBytes const fits(SysExJoiner::kLongestSysEx - 2, 0x11);
    // The limit counts F0 and F7 too: 1 + (limit - 2) + 1 is exactly the limit.
    std::vector<JoinerBytes> const out = joined({{0xF0}, fits, {0xF7}}, joiner);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), SysExJoiner::kLongestSysEx);
}

} // namespace
