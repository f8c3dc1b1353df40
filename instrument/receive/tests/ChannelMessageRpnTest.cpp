// Registered and non-registered parameter sequences as another MIDI library
// writes them, fed byte by byte through the receiver: the MIDI meaning of RPN 0
// (the pitch bend sensitivity in semitones) must land in the part's bend range,
// and what the receiver passes on must be the very bytes it was given.
//
// The byte strings were made with python3-mido 1.2.10, for example
//   mido.Message('control_change', channel=0, control=101, value=0).bytes()
// for each message of the sequence, concatenated.
#include "instrument/receive/tests/ChannelMessageTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <vector>

namespace channel_message_rpn_test {

using namespace cma_receive_test;
namespace C = CMA_tollan;

// RPN 0 (101 0, 100 0), data entry 2 semitones, data entry LSB 0; channel 1.
constexpr UINT8 rpnPitchBend2Channel1[] = {0xB0, 0x65, 0x00, 0xB0, 0x64, 0x00,
                                           0xB0, 0x06, 0x02, 0xB0, 0x26, 0x00};
// RPN 0 set to 12 semitones, then RPN null (127 127), then a stray data entry 5; channel 4.
constexpr UINT8 rpnPitchBend12ThenNullChannel4[] = {0xB3, 0x65, 0x00, 0xB3, 0x64, 0x00, 0xB3,
                                                    0x06, 0x0C, 0xB3, 0x26, 0x00, 0xB3, 0x65,
                                                    0x7F, 0xB3, 0x64, 0x7F, 0xB3, 0x06, 0x05};
// RPN 1 (fine tuning) set to its centre; channel 1.
constexpr UINT8 rpnFineTuningChannel1[] = {0xB0, 0x65, 0x00, 0xB0, 0x64, 0x01,
                                           0xB0, 0x06, 0x40, 0xB0, 0x26, 0x00};
// NRPN 1/5 (99 1, 98 5), data entry 30; channel 1.
constexpr UINT8 nrpnChannel1[] = {0xB0, 0x63, 0x01, 0xB0, 0x62, 0x05, 0xB0, 0x06, 0x1E};
// RPN 0, data increment twice, data decrement once; channel 16.
constexpr UINT8 rpnPitchBendIncIncDecChannel16[] = {0xBF, 0x65, 0x00, 0xBF, 0x64, 0x00, 0xBF, 0x60,
                                                    0x00, 0xBF, 0x60, 0x00, 0xBF, 0x61, 0x00};

struct ControlChange {
    UINT8 channel;
    UINT8 control;
    UINT8 value;
};

// Control changes of a byte stream (running status included); any other status
// ends the parse, and a message cut short is dropped.
std::vector<ControlChange> parseControlChanges(std::span<UINT8 const> bytes) {
    std::vector<ControlChange> out;
    UINT8 status = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] & 0x80) status = bytes[i++];
        if ((status & 0xF0) != 0xB0 || i + 2 > bytes.size()) break;
        out.push_back({static_cast<UINT8>(status & 0x0F), bytes[i], bytes[i + 1]});
        i += 2;
    }
    return out;
}

// The channel is the part.
void feed(ReceiveSide& s, std::span<UINT8 const> bytes) {
    for (ControlChange const& c : parseControlChanges(bytes))
        EXPECT_EQ(s.cc(c.control, c.value, c.channel), 1u);
}

// The control changes of the stream that the receiver passed on, as they went out.
std::vector<TgCommand> passedOn(std::span<UINT8 const> bytes, std::vector<std::size_t> const& which) {
    std::vector<ControlChange> const all = parseControlChanges(bytes);
    std::vector<TgCommand> out;
    for (std::size_t k : which)
        out.push_back({C::tgiMidiCommand(C::GroupId_Edit), static_cast<UINT8>(0xB0 | all[k].channel),
                       all[k].control, all[k].value});
    return out;
}

std::pair<int, int> partRange(ReceiveSide& s, UINT32 part) {
    return {s.part8(part, C::cc_part::PitchBendRangeUpper), s.part8(part, C::cc_part::PitchBendRangeLower)};
}
void setPartRange(ReceiveSide& s, UINT32 part, UINT8 upper, UINT8 lower) {
    s.setPart8(part, C::cc_part::PitchBendRangeUpper, upper);
    s.setPart8(part, C::cc_part::PitchBendRangeLower, lower);
}

TEST(ChannelMessageRpn, TheParserReadsWhatTheLibraryWrote) {
    std::vector<ControlChange> const c = parseControlChanges(rpnPitchBend12ThenNullChannel4);
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[2].channel, 3);
    EXPECT_EQ(c[2].control, 6);
    EXPECT_EQ(c[2].value, 12);
    // Running status, and a message cut short.
    UINT8 const running[] = {0xB2, 0x65, 0x00, 0x64, 0x00, 0x06};
    EXPECT_EQ(parseControlChanges(running).size(), 2u);
}

TEST(ChannelMessageRpn, PitchBendSensitivityOfTwoSemitones) {
    ReceiveSide s(Multi);
    setPartRange(s, 0, 80, 48);
    feed(s, rpnPitchBend2Channel1);
    EXPECT_EQ(partRange(s, 0), std::make_pair(64 + 2, 64 - 2));
    // The parameter selection went on unchanged; the data entry did not.
    EXPECT_EQ(s.tg(), passedOn(rpnPitchBend2Channel1, {0, 1}));
}

TEST(ChannelMessageRpn, InVoiceStateTheVoiceTakesIt) {
    ReceiveSide s(Voice);
    s.setVoice8(0, C::cc_voice::PitchBendRangeUpper, 80);
    s.setVoice8(0, C::cc_voice::PitchBendRangeLower, 48);
    setPartRange(s, 0, 80, 48);
    feed(s, rpnPitchBend2Channel1);
    EXPECT_EQ(s.voice8(0, C::cc_voice::PitchBendRangeUpper), 66);
    EXPECT_EQ(s.voice8(0, C::cc_voice::PitchBendRangeLower), 62);
    EXPECT_EQ(partRange(s, 0), std::make_pair(80, 48));
}

TEST(ChannelMessageRpn, TheNullParameterEndsTheSelection) {
    ReceiveSide s(Multi);
    feed(s, rpnPitchBend12ThenNullChannel4);
    EXPECT_EQ(partRange(s, 3), std::make_pair(64 + 12, 64 - 12));
    EXPECT_EQ(partRange(s, 0), std::make_pair(66, 62)); // other channels untouched
    EXPECT_EQ(s.tg(), passedOn(rpnPitchBend12ThenNullChannel4, {0, 1, 4, 5}));
}

TEST(ChannelMessageRpn, FineTuningIsPassedOnAndLeavesTheRange) {
    ReceiveSide s(Multi);
    setPartRange(s, 0, 70, 58);
    feed(s, rpnFineTuningChannel1);
    EXPECT_EQ(partRange(s, 0), std::make_pair(70, 58));
    EXPECT_EQ(s.tg(), passedOn(rpnFineTuningChannel1, {0, 1, 2, 3}));
}

TEST(ChannelMessageRpn, AnNrpnWritesNothing) {
    ReceiveSide s(Multi);
    setPartRange(s, 0, 70, 58);
    feed(s, nrpnChannel1);
    EXPECT_EQ(partRange(s, 0), std::make_pair(70, 58));
    EXPECT_EQ(s.tg(), passedOn(nrpnChannel1, {0, 1}));
    UINT16 number = 0;
    EXPECT_TRUE(s.receiver->getRegisterdParameterTool(0)->isNRPN(number));
    EXPECT_EQ(number, 1 * 256 + 5);
}

TEST(ChannelMessageRpn, IncrementAndDecrementBySemitones) {
    ReceiveSide s(Multi);
    feed(s, rpnPitchBendIncIncDecChannel16);
    EXPECT_EQ(partRange(s, 15), std::make_pair(66 + 2 - 1, 62 - 2 + 1));
}

TEST(ChannelMessageRpn, ThePartsSwitchStopsTheWholeSequence) {
    ReceiveSide s(Multi);
    s.setPart8(0, C::cc_part::ReceiveControlChange, 0);
    setPartRange(s, 0, 70, 58);
    feed(s, rpnPitchBend2Channel1);
    EXPECT_EQ(partRange(s, 0), std::make_pair(70, 58));
    EXPECT_TRUE(s.tg().empty());
}

} // namespace channel_message_rpn_test
