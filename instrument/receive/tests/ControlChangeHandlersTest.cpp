// The control-change table: what each of the 128 entries answers, the part
// values it writes behind the receive switches, the bank-select and registered-
// parameter bookkeeping, the pitch-bend range, and the channel mode messages.
#include "instrument/receive/tests/ChannelMessageTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace cc_handlers_test {

using namespace cma_receive_test;
namespace C = CMA_tollan;
using ModelSrv_tollan::ModelSubscription;

// Not 0, so an entry that ignored its part argument and worked on the first part would fail here.
// It also fixes the status byte of the expected messages: 0xB0 | 3 = 0xB3.
constexpr UINT8 Part = 3;

// Both ends are inclusive, so a single controller is written with first equal to last. 0 means
// neither applied nor passed on, 1 means dealt with here, and 15 means the change may go on to the
// tone generator.
struct AnswerRange {
    UINT8 first;
    UINT8 last;
    UINT32 answer;
};

// Multi state, every switch of the part on, no registered parameter selected.
constexpr AnswerRange answersWithSwitchesOn[] = {
    {0, 0, 1},     {1, 1, 1},      {2, 4, 0},     {5, 5, 1},     {6, 6, 1},   {7, 7, 1},   {8, 8, 1},
    {9, 9, 0},     {10, 10, 1},    {11, 11, 15},  {12, 14, 0},   {15, 18, 1}, {19, 31, 0}, {32, 32, 1},
    {33, 36, 0},   {37, 40, 1},    {41, 41, 0},   {42, 42, 1},   {43, 46, 0}, {47, 50, 1}, {51, 63, 0},
    {64, 64, 15},  {65, 65, 1},    {66, 66, 15},  {67, 70, 0},   {71, 75, 1}, {76, 83, 0}, {84, 84, 15},
    {85, 90, 0},   {91, 91, 1},    {92, 92, 0},   {93, 93, 1},   {94, 95, 0}, {96, 97, 1}, {98, 101, 15},
    {102, 119, 0}, {120, 121, 15}, {122, 122, 0}, {123, 127, 1},
};

// Spreads the inclusive ranges over one slot per controller, so {2, 4, 0} fills slots 2, 3 and 4.
// If ranges overlapped, the later row would win.
std::array<UINT32, C::ControlChangeSum> expand(AnswerRange const* rows, std::size_t n) {
    std::array<UINT32, C::ControlChangeSum> out{};
    // No controller is expected to answer this. One that the ranges miss therefore fails the
    // comparison in sweep() instead of passing as 0, the "ignored" answer.
    out.fill(0xDEAD);
    for (std::size_t i = 0; i < n; ++i)
        for (UINT32 c = rows[i].first; c <= rows[i].last; ++c)
            out[c] = rows[i].answer;
    return out;
}

std::array<UINT32, C::ControlChangeSum> switchesOn() {
    return expand(answersWithSwitchesOn, std::size(answersWithSwitchesOn));
}

// With "Receive Control Change" off in multi state, the tests that consult the
// part's switches stop passing the change on.
std::array<UINT32, C::ControlChangeSum> switchesOffInMulti() {
    // Only entries whose answer depends on the switch are changed. Those that answer 1 with the
    // switch on also answer 1 when they drop the change, so this table cannot tell the two apart;
    // the value tests below do that.
    auto a = switchesOn();
    // 64 and 84 are absent on purpose: they answer 15 whatever the switch says.
    for (UINT32 c : {11u, 66u, 98u, 99u, 100u, 101u, 120u, 121u})
        a[c] = 1;
    return a;
}

// Runs every entry in ascending order and checks each answer; an entry that
// answers 0 must leave the models and the sink untouched.
void sweep(ReceiveSide& s, std::array<UINT32, C::ControlChangeSum> const& expected) {
    // Declared before the subscriptions that are given their addresses. Locals are destroyed in
    // reverse order, so the subscriptions are gone before the recorders are.
    UpdateRecorder partWrites, voiceWrites, systemWrites;
    ModelSubscription<C::ModelParams<UINT8>> a(s.partBlock(Part), &partWrites);
    ModelSubscription<C::ModelParams<UINT8>> b(s.voiceBlock(Part), &voiceWrites);
    ModelSubscription<C::ModelParams<UINT8>> c(s.systemBlock(), &systemWrites);
    // The ascending order is part of the expectation. Data entry (6, 38) and the steps (96, 97)
    // run before 98 to 101 have selected any parameter, which is why they answer 1 here. With RPN
    // 1 or 2 selected they could answer 15.
    for (UINT32 control = 0; control < C::ControlChangeSum; ++control) {
        // Counted anew before each entry because the log and the recorders keep growing through
        // the sweep. Only the difference made by this one controller matters.
        std::size_t const sent = s.side.bridge.log.size();
        std::size_t const writes =
            partWrites.calls.size() + voiceWrites.calls.size() + systemWrites.calls.size();
        EXPECT_EQ(s.entry(static_cast<unsigned char>(control), 0, Part), expected[control])
            << "controller " << control;
        // The other entries may write or send, and this sweep does not look at what they do beyond
        // their answer.
        if (expected[control] == C::ControlChange_Ignored) {
            EXPECT_EQ(s.side.bridge.log.size(), sent) << "controller " << control;
            EXPECT_EQ(partWrites.calls.size() + voiceWrites.calls.size() + systemWrites.calls.size(), writes)
                << "controller " << control;
        }
    }
}

TEST(ControlChangeTable, EveryEntryAnswersAsGivenWithTheSwitchesOn) {
    ReceiveSide s(Multi);
    sweep(s, switchesOn());
}

TEST(ControlChangeTable, EveryEntryAnswersAsGivenWithReceiveControlChangeOff) {
    ReceiveSide s(Multi);
    // Switched off before sweep() subscribes its recorders, so this write is not counted among
    // those of the entries.
    s.setPart8(Part, C::cc_part::ReceiveControlChange, 0);
    sweep(s, switchesOffInMulti());
}

TEST(ControlChangeTable, DemoStateGatesAsMultiState) {
    ReceiveSide s(Demo);
    s.setPart8(Part, C::cc_part::ReceiveControlChange, 0);
    sweep(s, switchesOffInMulti());
}

TEST(ControlChangeTable, VoiceStateConsultsNoSwitch) {
    ReceiveSide s(Voice);
    s.setPart8(Part, C::cc_part::ReceiveControlChange, 0);
    // The full table is expected although the switch is off, since voice state does not look at
    // it.
    sweep(s, switchesOn());
}

TEST(ControlChangeTable, UnassignedControllersAreNeitherAppliedNorPassedOn) {
    ReceiveSide s(Multi);
    UpdateRecorder writes;
    ModelSubscription<C::ModelParams<UINT8>> sub(s.partBlock(Part), &writes);
    // This calls the table entry directly and sees the raw answer 0. The call through the receiver
    // further down returns 1 for a controller that is likewise not applied, so the two return
    // values must not be compared with each other.
    EXPECT_EQ(s.entry(2, 100, Part), C::ControlChange_Ignored);
    // Through the receiver (2 is the breath controller's by default; 3 is no one's):
    // nothing reaches the sink either.
    EXPECT_EQ(s.cc(3, 100, Part), 1u);
    EXPECT_TRUE(s.tg().empty());
    EXPECT_TRUE(writes.calls.empty());
}

// ---- part values ------------------------------------------------------------------

struct PartValueRow {
    // One controller has two destinations, each with its own index: the voice's common block in
    // voice state, the multi part's block in every other state.
    UINT8 control;
    UINT32 voiceIndex;
    UINT32 partIndex;
    UINT32 ownSwitch; // 0: the part gate only
};

constexpr PartValueRow partValueRows[] = {
    {5, C::cc_voice::PortamentoTime, C::cc_part::PortamentoTime, 0},
    {7, C::cc_voice::Volume, C::cc_part::Volume, C::cc_part::ReceiveVolumeExpression},
    {10, C::cc_voice::Pan, C::cc_part::Pan, C::cc_part::ReceivePan},
    {65, C::cc_voice::PortamentoSwitch, C::cc_part::PortamentoSwitch, 0},
    {71, C::cc_voice::Resonance, C::cc_part::FilterResonanceWidth, 0},
    {72, C::cc_voice::AegReleaseTime, C::cc_part::AegReleaseTime, 0},
    {73, C::cc_voice::AegAttackTime, C::cc_part::AegAttackTime, 0},
    {74, C::cc_voice::CutoffFrequency, C::cc_part::FilterCutoffFrequency, 0},
    {75, C::cc_voice::AegDecayTime, C::cc_part::AegDecayTime, 0},
    {91, C::cc_voice::ReverbSend, C::cc_part::ReverbSend, 0},
    {93, C::cc_voice::ChorusSend, C::cc_part::ChorusSend, 0},
};

// 100 for every value; the portamento switch reads it as "on".
UINT8 written(PartValueRow const& row) {
    return row.control == 65 ? 1 : 100;
}

TEST(ControlChangePartValues, VoiceStateWritesTheVoiceCommonValue) {
    ReceiveSide s(Voice);
    // The multi part's switches are not consulted in voice state.
    s.setPart8(Part, C::cc_part::ReceiveControlChange, 0);
    s.setPart8(Part, C::cc_part::ReceiveVolumeExpression, 0);
    s.setPart8(Part, C::cc_part::ReceivePan, 0);
    for (PartValueRow const& row : partValueRows) {
        // The block that must stay alone is compared with its own earlier value, so the test does
        // not depend on what the initial values are.
        UINT8 const partBefore = s.part8(Part, row.partIndex);
        EXPECT_EQ(s.entry(row.control, 100, Part), 1u) << int(row.control);
        EXPECT_EQ(s.voice8(Part, row.voiceIndex), written(row)) << int(row.control);
        EXPECT_EQ(s.part8(Part, row.partIndex), partBefore) << int(row.control);
    }
}

TEST(ControlChangePartValues, OtherStatesWriteTheMultiPartValue) {
    // NoState is listed with the multi states because it also writes the part. Each state gets a
    // new side, so values written under one state cannot satisfy the checks of the next.
    for (UINT32 state : {Multi, Demo, NoState}) {
        ReceiveSide s(state);
        for (PartValueRow const& row : partValueRows) {
            UINT8 const voiceBefore = s.voice8(Part, row.voiceIndex);
            EXPECT_EQ(s.entry(row.control, 100, Part), 1u) << int(row.control);
            EXPECT_EQ(s.part8(Part, row.partIndex), written(row))
                << "state " << state << " cc " << int(row.control);
            EXPECT_EQ(s.voice8(Part, row.voiceIndex), voiceBefore) << int(row.control);
        }
    }
}

TEST(ControlChangePartValues, ReceiveControlChangeOffLeavesThePartAlone) {
    for (UINT32 state : {Multi, Demo, NoState}) {
        ReceiveSide s(state);
        s.setPart8(Part, C::cc_part::ReceiveControlChange, 0);
        for (PartValueRow const& row : partValueRows) {
            UINT8 const before = s.part8(Part, row.partIndex);
            // The answer is 1 even though nothing is written: a gated change is swallowed, not
            // handed on to the tone generator. Only the part value shows that the gate worked.
            EXPECT_EQ(s.entry(row.control, 100, Part), 1u) << int(row.control);
            EXPECT_EQ(s.part8(Part, row.partIndex), before)
                << "state " << state << " cc " << int(row.control);
        }
    }
}

TEST(ControlChangePartValues, OwnSwitchesGateVolumeAndPanOnly) {
    ReceiveSide s(Multi);
    s.setPart8(Part, C::cc_part::ReceiveVolumeExpression, 0);
    s.setPart8(Part, C::cc_part::ReceivePan, 0);
    UINT8 const volume = s.part8(Part, C::cc_part::Volume);
    UINT8 const pan = s.part8(Part, C::cc_part::Pan);
    EXPECT_EQ(s.entry(7, 10, Part), 1u);
    EXPECT_EQ(s.entry(10, 10, Part), 1u);
    EXPECT_EQ(s.part8(Part, C::cc_part::Volume), volume);
    EXPECT_EQ(s.part8(Part, C::cc_part::Pan), pan);
    // Portamento time needs only "Receive Control Change".
    EXPECT_EQ(s.entry(5, 10, Part), 1u);
    // Reaches 10 while both of the other switches are still off, which shows that they gate
    // nothing but their own controllers.
    EXPECT_EQ(s.part8(Part, C::cc_part::PortamentoTime), 10);
}

TEST(ControlChangePartValues, PortamentoSwitchTurnsAbove63) {
    ReceiveSide s(Multi);
    // 64 is the lowest value that means on and 63 the highest that means off. Going on first makes
    // the second check a real change back to 0 and not just the initial value.
    s.entry(65, 64, Part);
    EXPECT_EQ(s.part8(Part, C::cc_part::PortamentoSwitch), 1);
    s.entry(65, 63, Part);
    EXPECT_EQ(s.part8(Part, C::cc_part::PortamentoSwitch), 0);
}

TEST(ControlChangePartValues, WritesAreForcedAndClampedByTheBlock) {
    ReceiveSide s(Multi);
    UpdateRecorder writes;
    ModelSubscription<C::ModelParams<UINT8>> sub(s.partBlock(Part), &writes);
    UINT8 const volume = s.part8(Part, C::cc_part::Volume);
    // Sends the value the part already holds. An unforced write of an equal value would run no
    // updater, so the single recorded index proves that the entry forces its write.
    s.entry(7, volume, Part);
    ASSERT_EQ(writes.indexes(), std::vector<UINT32>{C::cc_part::Volume}); // same value, still written
    // Pan runs from 1: a data byte of 0 is clamped by the block.
    s.entry(10, 0, Part);
    EXPECT_EQ(s.part8(Part, C::cc_part::Pan), 1);
}

// ---- pass-on tests -------------------------------------------------------------------

struct PassOnRow {
    // These entries write no part value; their switches decide only between 15 (pass on) and 1
    // (swallow).
    UINT8 control;
    UINT32 ownSwitch; // 0: "Receive Control Change" alone
};
constexpr PassOnRow passOnRows[] = {
    {11, C::cc_part::ReceiveVolumeExpression}, {66, C::cc_part::ReceiveSustain}, {120, 0}};

TEST(ControlChangePassOn, SwitchesDecideInMultiAndDemoOnly) {
    for (PassOnRow const& row : passOnRows) {
        for (UINT32 state : {Multi, Demo}) {
            ReceiveSide s(state);
            EXPECT_EQ(s.entry(row.control, 5, Part), 15u) << int(row.control);
            if (row.ownSwitch) {
                s.setPart8(Part, row.ownSwitch, 0);
                EXPECT_EQ(s.entry(row.control, 5, Part), 1u) << int(row.control);
                // Switched on again so that the next answer of 1 can come only from "Receive
                // Control Change".
                s.setPart8(Part, row.ownSwitch, 1);
            }
            s.setPart8(Part, C::cc_part::ReceiveControlChange, 0);
            EXPECT_EQ(s.entry(row.control, 5, Part), 1u) << int(row.control);
        }
        // NoState sides with voice state here, but with multi state for the part values above. The
        // gate for passing on and the gate for writing follow different state rules.
        for (UINT32 state : {Voice, NoState}) {
            ReceiveSide s(state);
            s.setPart8(Part, C::cc_part::ReceiveControlChange, 0);
            EXPECT_EQ(s.entry(row.control, 5, Part), 15u) << int(row.control);
        }
    }
}

// ---- bank select -------------------------------------------------------------------

TEST(ControlChangeBankSelect, RecordedForThePartAndNeverPassedOn) {
    ReceiveSide s(Multi);
    EXPECT_EQ(s.entry(0, 63, Part), 1u);
    EXPECT_EQ(s.entry(32, 40, Part), 1u);
    EXPECT_EQ(s.receiver->getPartBankSelectMsb(Part), 63);
    EXPECT_EQ(s.receiver->getPartBankSelectLsb(Part), 40);
    // Checked after both halves have arrived. The neighbouring part must still have none, which
    // shows that the record is kept for each part.
    EXPECT_TRUE(s.receiver->isEffectivePartBankSelect(Part));
    EXPECT_FALSE(s.receiver->isEffectivePartBankSelect(Part + 1));
    EXPECT_TRUE(s.tg().empty());
}

TEST(ControlChangeBankSelect, MultiAndDemoNeedTheSwitchesAndNoChangeDisturb) {
    for (UINT32 state : {Multi, Demo}) {
        ReceiveSide s(state);
        // Each obstacle is tried alone: first the bank select switch, then "Receive Control
        // Change" with the first one back on, then change disturb with both on. A failure
        // therefore points to one condition.
        s.setPart8(Part, C::cc_part::ReceiveBankSelect, 0);
        s.entry(0, 63, Part);
        EXPECT_EQ(s.receiver->getPartBankSelectMsb(Part), C::BankSelectManagementTool::NotReceived);
        s.setPart8(Part, C::cc_part::ReceiveBankSelect, 1);
        s.setPart8(Part, C::cc_part::ReceiveControlChange, 0);
        s.entry(0, 63, Part);
        EXPECT_EQ(s.receiver->getPartBankSelectMsb(Part), C::BankSelectManagementTool::NotReceived);
        s.setPart8(Part, C::cc_part::ReceiveControlChange, 1);
        s.setChangeDisturb(1);
        EXPECT_EQ(s.entry(0, 63, Part), 1u);
        EXPECT_EQ(s.entry(32, 8, Part), 1u);
        EXPECT_EQ(s.receiver->getPartBankSelectMsb(Part), C::BankSelectManagementTool::NotReceived);
        EXPECT_EQ(s.receiver->getPartBankSelectLsb(Part), C::BankSelectManagementTool::NotReceived);
        s.setChangeDisturb(0);
        // Only the LSB is sent again, which is enough to show that recording resumes once change
        // disturb is cleared.
        s.entry(32, 8, Part);
        EXPECT_EQ(s.receiver->getPartBankSelectLsb(Part), 8);
    }
}

TEST(ControlChangeBankSelect, OtherStatesAlwaysRecord) {
    for (UINT32 state : {Voice, NoState}) {
        ReceiveSide s(state);
        // All three obstacles are set at once. The MSB is still recorded, so none of them counts
        // in these states.
        s.setPart8(Part, C::cc_part::ReceiveBankSelect, 0);
        s.setPart8(Part, C::cc_part::ReceiveControlChange, 0);
        s.setChangeDisturb(1);
        s.entry(0, 127, Part);
        EXPECT_EQ(s.receiver->getPartBankSelectMsb(Part), 127);
    }
}

TEST(ControlChangeBankSelect, ADataByteBeyondSevenBitsIsNotTakenForTheMarker) {
    ReceiveSide s(Voice);
    // The top bit is dropped before the value is stored: 0xFF & 0x7F = 0x7F. Voice state is used
    // so that no switch can interfere.
    s.entry(0, 0xFF, Part);
    EXPECT_EQ(s.receiver->getPartBankSelectMsb(Part), 0x7F);
}

// ---- modulation ------------------------------------------------------------------------

TEST(ControlChangeModulation, GoesToTheToneGeneratorAsAPhysicalControllerValue) {
    ReceiveSide s(Multi);
    EXPECT_EQ(s.entry(1, 77, Part), 1u);
    // The entry itself hands the message over, which is why it answers 1 and not 15. The status is
    // 0xB0 | 3, and the controller and value go out unchanged.
    EXPECT_EQ(s.tg(), (std::vector<TgCommand>{{0x01000007, 0xB3, 1, 77}}));
}

TEST(ControlChangeModulation, MultiNeedsTheWheelSwitchVoiceDoesNot) {
    ReceiveSide s(Multi);
    s.setPart8(Part, C::cc_part::ReceiveModulationWheel, 0);
    s.entry(1, 77, Part);
    EXPECT_TRUE(s.tg().empty());
    // The wheel switch stays off and only the state changes. The log was still empty, so the one
    // message must come from the second call.
    s.setMode(Voice);
    s.entry(1, 77, Part);
    EXPECT_EQ(s.tg(), (std::vector<TgCommand>{{0x01000007, 0xB3, 1, 77}}));
}

// ---- registered parameters -----------------------------------------------------------------

TEST(ControlChangeRegisteredParameters, NumbersReachThePartsToolAndArePassedOn) {
    ReceiveSide s(Multi);
    EXPECT_EQ(s.entry(101, 0, Part), 15u);
    EXPECT_EQ(s.entry(100, 1, Part), 15u);
    // Starts at a value the test never selects, so the check below passes only if isRPN() has
    // filled it in.
    UINT16 number = 0xFFFF;
    EXPECT_TRUE(s.receiver->getRegisterdParameterTool(Part)->isRPN(number));
    EXPECT_EQ(number, 1);
    EXPECT_EQ(s.entry(99, 1, Part), 15u);
    EXPECT_EQ(s.entry(98, 5, Part), 15u);
    EXPECT_TRUE(s.receiver->getRegisterdParameterTool(Part)->isNRPN(number));
    // The number is MSB * 256 + LSB, here 1 * 256 + 5 = 261, and not the MSB * 128 + LSB of a
    // 14-bit MIDI value.
    EXPECT_EQ(number, 261);
    // Selecting an NRPN displaces the RPN chosen before it; a part has one selection at a time.
    EXPECT_FALSE(s.receiver->getRegisterdParameterTool(Part)->isRPN(number));
    // Another part's numbers are its own.
    EXPECT_FALSE(s.receiver->getRegisterdParameterTool(Part + 1)->isNRPN(number));
}

TEST(ControlChangeRegisteredParameters, MultiGateKeepsTheToolUntouched) {
    ReceiveSide s(Multi);
    s.setPart8(Part, C::cc_part::ReceiveControlChange, 0);
    // The answer drops from 15 to 1, and the number does not reach the tool either. A later data
    // entry therefore finds no parameter selected.
    EXPECT_EQ(s.entry(101, 0, Part), 1u);
    EXPECT_EQ(s.entry(100, 0, Part), 1u);
    UINT16 number = 0;
    EXPECT_FALSE(s.receiver->getRegisterdParameterTool(Part)->isRPN(number));
}

// ---- data entry and the pitch bend range ------------------------------------------------------

struct BendFixture {
    // The state given here is only the starting one. The helpers below ask for the state at each
    // call, so after setMode() they may address the other block.
    explicit BendFixture(UINT32 state) : s(state) {}
    // Goes through the real table entries, so it is subject to the part's gate. In multi state
    // call it before switching "Receive Control Change" off, or nothing is selected.
    void selectRpn(UINT8 msb, UINT8 lsb) {
        s.entry(101, msb, Part);
        s.entry(100, lsb, Part);
    }
    C::ModelParams<UINT8>& block() {
        return s.side.state.isStateVoice() ? s.voiceBlock(Part) : s.partBlock(Part);
    }
    UINT32 upperIndex() {
        return s.side.state.isStateVoice() ? C::cc_voice::PitchBendRangeUpper
                                           : C::cc_part::PitchBendRangeUpper;
    }
    UINT32 lowerIndex() {
        return s.side.state.isStateVoice() ? C::cc_voice::PitchBendRangeLower
                                           : C::cc_part::PitchBendRangeLower;
    }
    // Writes straight to the block, past the receive switches, so it also works while the part is
    // gated. These writes may run updaters, so tests that record writes call it before they
    // subscribe.
    void setRange(UINT8 upper, UINT8 lower) {
        LiveModels::write(block(), upperIndex(), upper);
        LiveModels::write(block(), lowerIndex(), lower);
    }
    // Upper first, then lower, widened to int so that the pair compares with std::make_pair of int
    // literals.
    std::pair<int, int> range() {
        return {LiveModels::read(block(), upperIndex()), LiveModels::read(block(), lowerIndex())};
    }

    ReceiveSide s;
};

TEST(ControlChangeDataEntry, PitchBendRangeFromSemitones) {
    for (UINT32 state : {Multi, Voice, NoState}) {
        BendFixture f(state);
        f.selectRpn(0, 0);
        f.setRange(80, 48);
        EXPECT_EQ(f.s.entry(6, 2, Part), 1u);
        // The range lies symmetrically around 64: 2 semitones give 64 + 2 = 66 and 64 - 2 = 62.
        EXPECT_EQ(f.range(), std::make_pair(66, 62)) << state;
        EXPECT_EQ(f.s.entry(6, 30, Part), 1u);
        // 30 is limited to 24 semitones: 64 + 24 = 88 and 64 - 24 = 40.
        EXPECT_EQ(f.range(), std::make_pair(88, 40)) << state;
        // Closes the range to 64/64, so that the 24 that follows has to move it and cannot pass on
        // the values left by 30.
        f.s.entry(6, 0, Part);
        EXPECT_EQ(f.range(), std::make_pair(64, 64)) << state;
        f.s.entry(6, 24, Part);
        EXPECT_EQ(f.range(), std::make_pair(88, 40)) << state;
    }
}

TEST(ControlChangeDataEntry, WithinTwentyFourSemitonesForcedBeyondUnforced) {
    BendFixture f(Multi);
    f.selectRpn(0, 0);
    // Starts at the limit, so that 30 and 24 both work out to the values already stored. Whether
    // an updater runs then depends only on whether the write is forced.
    f.setRange(88, 40);
    UpdateRecorder writes;
    ModelSubscription<C::ModelParams<UINT8>> sub(f.block(), &writes);
    f.s.entry(6, 30, Part); // the same range, not forced: nothing runs
    EXPECT_TRUE(writes.calls.empty());
    f.s.entry(6, 24, Part); // the same range, forced: both values run their updaters
    EXPECT_EQ(writes.indexes(),
              (std::vector<UINT32>{C::cc_part::PitchBendRangeUpper, C::cc_part::PitchBendRangeLower}));
}

TEST(ControlChangeDataEntry, OtherRegisteredParameters) {
    struct Row {
        UINT8 msb;
        UINT8 lsb;
        UINT32 msbAnswer;
        UINT32 lsbAnswer;
    };
    // RPN 1 and 2 (fine and coarse tuning) are passed on; any other number is swallowed.
    for (Row const& row :
         {Row{0, 1, 15, 15}, Row{0, 2, 15, 15}, Row{0, 3, 1, 1}, Row{0, 0, 1, 1}, Row{127, 127, 1, 1}}) {
        BendFixture f(Multi);
        f.selectRpn(row.msb, row.lsb);
        f.setRange(70, 58);
        // RPN 0 is left out of the MSB check because there the data entry would change the range.
        // Its LSB is still checked below: it is swallowed and leaves the semitones alone.
        if (row.lsb != 0 || row.msb != 0) {
            EXPECT_EQ(f.s.entry(6, 2, Part), row.msbAnswer) << int(row.lsb);
            EXPECT_EQ(f.range(), std::make_pair(70, 58));
        }
        EXPECT_EQ(f.s.entry(38, 2, Part), row.lsbAnswer) << int(row.lsb);
        EXPECT_EQ(f.range(), std::make_pair(70, 58));
    }
}

TEST(ControlChangeDataEntry, NothingSelectedOrAnNrpnSwallowsData) {
    BendFixture f(Multi);
    f.setRange(70, 58);
    for (UINT8 c : {6, 38, 96, 97})
        EXPECT_EQ(f.s.entry(c, 2, Part), 1u) << int(c);
    // NRPN 0/0 has the same number as the pitch bend RPN. It must not be mistaken for it, so data
    // entry and steps still do nothing.
    f.s.entry(99, 0, Part);
    f.s.entry(98, 0, Part);
    for (UINT8 c : {6, 38, 96, 97})
        EXPECT_EQ(f.s.entry(c, 2, Part), 1u) << int(c);
    EXPECT_EQ(f.range(), std::make_pair(70, 58));
}

TEST(ControlChangeDataEntry, GatesOfMsbAndLsb) {
    BendFixture f(Multi);
    // RPN 1 is selected while the switch is still on, since the gate would keep the number from
    // the tool. With it selected an open gate answers 15, so each answer of 1 below shows a closed
    // one.
    f.selectRpn(0, 1);
    f.s.setPart8(Part, C::cc_part::ReceiveControlChange, 0);
    EXPECT_EQ(f.s.entry(6, 2, Part), 1u);
    EXPECT_EQ(f.s.entry(38, 2, Part), 1u);
    // Without a state the data entry MSB still needs the part's switch, the LSB does not.
    f.s.setMode(NoState);
    EXPECT_EQ(f.s.entry(6, 2, Part), 1u);
    EXPECT_EQ(f.s.entry(38, 2, Part), 15u);
    f.s.setMode(Voice);
    // Voice state passes the MSB on although the part's switch is still off.
    EXPECT_EQ(f.s.entry(6, 2, Part), 15u);
}

// The rows follow one rule. An increment moves upper up and lower down by 1, a decrement does the
// reverse; upper is then kept within 64 to 88 and lower within 40 to 64. From 20/30 an increment
// gives 21 and 29, which become 64 and 40. From 88/40 it changes nothing.
struct StepRow {
    UINT8 upper;
    UINT8 lower;
    UINT8 upperAfterInc;
    UINT8 lowerAfterInc;
    UINT8 upperAfterDec;
    UINT8 lowerAfterDec;
};

// The increment and decrement table, edges included (the block keeps 16 to 88).
constexpr StepRow stepRows[] = {
    {66, 62, 67, 61, 65, 63}, {64, 64, 65, 63, 64, 64}, {88, 40, 88, 40, 87, 41},
    {87, 41, 88, 40, 86, 42}, {63, 65, 64, 64, 64, 64}, {16, 88, 64, 64, 64, 64},
    {20, 30, 64, 40, 64, 40}, {65, 39, 66, 40, 64, 40}, {50, 41, 64, 40, 64, 42},
};

TEST(ControlChangeDataEntry, IncrementAndDecrementTable) {
    for (StepRow const& row : stepRows) {
        for (UINT32 state : {Multi, Voice}) {
            BendFixture inc(state);
            inc.selectRpn(0, 0);
            inc.setRange(row.upper, row.lower);
            // The data byte is not a step count: 99 here and 0 for the decrement below both move
            // the range by exactly one semitone.
            EXPECT_EQ(inc.s.entry(96, 99, Part), 1u);
            EXPECT_EQ(inc.range(), std::make_pair(int(row.upperAfterInc), int(row.lowerAfterInc)))
                << int(row.upper) << "/" << int(row.lower);
            // A second fixture, so that the decrement starts from the row's own range and not from
            // the incremented one.
            BendFixture dec(state);
            dec.selectRpn(0, 0);
            dec.setRange(row.upper, row.lower);
            EXPECT_EQ(dec.s.entry(97, 0, Part), 1u);
            EXPECT_EQ(dec.range(), std::make_pair(int(row.upperAfterDec), int(row.lowerAfterDec)))
                << int(row.upper) << "/" << int(row.lower);
        }
    }
}

TEST(ControlChangeDataEntry, StepsAreWrittenUnforced) {
    BendFixture f(Multi);
    f.selectRpn(0, 0);
    f.setRange(88, 40);
    UpdateRecorder writes;
    ModelSubscription<C::ModelParams<UINT8>> sub(f.block(), &writes);
    // The range is already at its widest, so the increment yields 88/40 again, and an unforced
    // write of equal values runs no updater.
    f.s.entry(96, 0, Part);
    EXPECT_TRUE(writes.calls.empty());
    // Moves to 87/41. Both values change, so both are reported, upper before lower.
    f.s.entry(97, 0, Part);
    EXPECT_EQ(writes.indexes(),
              (std::vector<UINT32>{C::cc_part::PitchBendRangeUpper, C::cc_part::PitchBendRangeLower}));
}

TEST(ControlChangeDataEntry, StepsPassOnFineAndCoarseTuning) {
    for (UINT8 lsb : {1, 2}) {
        BendFixture f(Multi);
        f.selectRpn(0, lsb);
        f.setRange(70, 58);
        EXPECT_EQ(f.s.entry(96, 0, Part), 15u);
        EXPECT_EQ(f.s.entry(97, 0, Part), 15u);
        EXPECT_EQ(f.range(), std::make_pair(70, 58));
    }
    BendFixture f(Multi);
    f.selectRpn(0, 0);
    // Switched off after RPN 0 is selected. The selection still stands, so it is the gate on the
    // step itself that keeps the range at 70/58.
    f.s.setPart8(Part, C::cc_part::ReceiveControlChange, 0);
    f.setRange(70, 58);
    EXPECT_EQ(f.s.entry(96, 0, Part), 1u);
    EXPECT_EQ(f.range(), std::make_pair(70, 58));
}

// ---- channel mode messages -----------------------------------------------------------------------

TEST(ControlChangeReset, RunsInOrderAndIsPassedOn) {
    ReceiveSide s(Multi);
    s.setPart8(Part, C::cc_part::PortamentoSwitch, 1);
    // Set to 1 so that the reset has something to change. Switch2 stays at 0 to show that an
    // unforced write of an equal value is not reported.
    LiveModels::write(s.asgnSwBlock(Part), C::cc_other::AsgnSwSwitch1, 1);
    s.entry(101, 0, Part);
    s.entry(100, 0, Part);
    // Subscribed after the set-up, so that the recorders hold only what the reset writes.
    UpdateRecorder partWrites, asgnWrites;
    ModelSubscription<C::ModelParams<UINT8>> a(s.partBlock(Part), &partWrites);
    ModelSubscription<C::ModelParams<UINT8>> b(s.asgnSwBlock(Part), &asgnWrites);

    EXPECT_EQ(s.entry(121, 0, Part), 15u);

    EXPECT_EQ(s.part8(Part, C::cc_part::PortamentoSwitch), 0);
    EXPECT_EQ(partWrites.indexes(), std::vector<UINT32>{C::cc_part::PortamentoSwitch});
    // Switch2 was already 0: the writes are not forced.
    EXPECT_EQ(asgnWrites.indexes(), std::vector<UINT32>{C::cc_other::AsgnSwSwitch1});
    EXPECT_EQ(LiveModels::read(s.asgnSwBlock(Part), C::cc_other::AsgnSwSwitch1), 0);
    // RPN LSB, RPN MSB, NRPN LSB, NRPN MSB with 127, in this order: the NRPN is the selection left.
    UINT16 number = 0;
    EXPECT_FALSE(s.receiver->getRegisterdParameterTool(Part)->isRPN(number));
    EXPECT_TRUE(s.receiver->getRegisterdParameterTool(Part)->isNRPN(number));
    // 127 * 256 + 127 = 32639. The RPN 0/0 selected before the reset is gone, so a later data
    // entry no longer reaches the bend range.
    EXPECT_EQ(number, 127 * 256 + 127);
}

TEST(ControlChangeReset, MultiGateStopsEverything) {
    ReceiveSide s(Multi);
    s.setPart8(Part, C::cc_part::PortamentoSwitch, 1);
    s.setPart8(Part, C::cc_part::ReceiveControlChange, 0);
    EXPECT_EQ(s.entry(121, 0, Part), 1u);
    // Besides the answer, the switch value must survive: the gate is checked before any step of
    // the reset runs.
    EXPECT_EQ(s.part8(Part, C::cc_part::PortamentoSwitch), 1);
}

TEST(ControlChangeModeMessages, AllNotesOffUnderTheSourcesCommand) {
    ReceiveSide s(Multi);
    EXPECT_EQ(s.entry(123, 9, Part), 1u);
    // Another part and another source group: the part sets the status byte (0xB0 | 15 = 0xBF) and
    // the group sets the command word. The 9 given as value goes out as 0.
    EXPECT_EQ(s.entry(123, 9, 15, C::GroupId_EditorProgramChange), 1u);
    EXPECT_EQ(s.tg(),
              (std::vector<TgCommand>{{C::tgiMidiCommand(C::GroupId_Edit), 0xB3, 123, 0},
                                      {C::tgiMidiCommand(C::GroupId_EditorProgramChange), 0xBF, 123, 0}}));
    // tg() returns everything logged so far, so the log must be emptied before the check for
    // silence.
    s.clearLog();
    s.setPart8(Part, C::cc_part::ReceiveControlChange, 0);
    // The answer is 1 with the gate open or closed; only the empty log tells the difference.
    EXPECT_EQ(s.entry(123, 9, Part), 1u);
    EXPECT_TRUE(s.tg().empty());
}

TEST(ControlChangeModeMessages, OmniSetsTheBasicChannelInVoiceStateOnly) {
    ReceiveSide s(Voice);
    UINT8 const initial = s.system8(C::cc_other::SystemBasicReceiveChannel);
    EXPECT_EQ(s.entry(125, 0, Part), 1u);
    // Omni on stores 16, one past the last channel number 15. Omni off then brings back the value
    // the model started with.
    EXPECT_EQ(s.system8(C::cc_other::SystemBasicReceiveChannel), 16);
    EXPECT_EQ(s.entry(124, 0, Part), 1u);
    EXPECT_EQ(s.system8(C::cc_other::SystemBasicReceiveChannel), initial);
    // Both send all notes off first.
    EXPECT_EQ(s.tg().size(), 2u);
    EXPECT_EQ(s.tg()[1], (TgCommand{C::tgiMidiCommand(C::GroupId_Edit), 0xB3, 123, 0}));

    ReceiveSide m(Multi);
    // A value other than 16, so that an omni on taking effect in multi state would show. The all
    // notes off still goes out there; only the channel setting is left alone.
    m.setSystem8(C::cc_other::SystemBasicReceiveChannel, 5);
    EXPECT_EQ(m.entry(125, 0, Part), 1u);
    EXPECT_EQ(m.system8(C::cc_other::SystemBasicReceiveChannel), 5);
    EXPECT_EQ(m.tg(), (std::vector<TgCommand>{{C::tgiMidiCommand(C::GroupId_Edit), 0xB3, 123, 0}}));
}

TEST(ControlChangeModeMessages, MonoAndPoly) {
    ReceiveSide v(Voice);
    v.setVoice8(Part, C::cc_voice::MonoPolyMode, 1);
    // 17 is more than the 16 channels there are, so the message is ignored and the mode stays at
    // 1. The 0 sent next is accepted and sets mono.
    EXPECT_EQ(v.entry(126, 17, Part), 1u);
    EXPECT_EQ(v.voice8(Part, C::cc_voice::MonoPolyMode), 1);
    EXPECT_EQ(v.entry(126, 0, Part), 1u);
    EXPECT_EQ(v.voice8(Part, C::cc_voice::MonoPolyMode), 0);
    EXPECT_EQ(v.entry(127, 0, Part), 1u);
    EXPECT_EQ(v.voice8(Part, C::cc_voice::MonoPolyMode), 1);

    ReceiveSide m(Multi);
    // 16 is the highest count accepted, next to the 17 refused above. In multi state mono and poly
    // go to the part's mode, with 0 for mono and 1 for poly as in the voice.
    EXPECT_EQ(m.entry(126, 16, Part), 1u);
    EXPECT_EQ(m.part8(Part, C::cc_part::PartMode), 0);
    EXPECT_EQ(m.entry(127, 0, Part), 1u);
    EXPECT_EQ(m.part8(Part, C::cc_part::PartMode), 1);
    m.setPart8(Part, C::cc_part::ReceiveControlChange, 0);
    EXPECT_EQ(m.entry(126, 0, Part), 1u);
    // Stays at the 1 left by the poly message: with the gate closed, mono no longer sets it to 0.
    EXPECT_EQ(m.part8(Part, C::cc_part::PartMode), 1);
}

// ---- parts the models do not have ----------------------------------------------------------------

TEST(ControlChangeTable, APartBeyondTheModelsIsNeverIndexed) {
    // Voice state matters here because the entries then work on a voice chosen by part number.
    // Part 16 is one past the last part, 15.
    ReceiveSide s(Voice);
    for (UINT32 control = 0; control < C::ControlChangeSum; ++control)
        EXPECT_LE(s.entry(static_cast<unsigned char>(control), 100, 16), 15u);
    // Callers get a null pointer for such a part and must check for it, while the bank select
    // getter answers with its marker.
    EXPECT_EQ(s.receiver->getRegisterdParameterTool(16), nullptr);
    EXPECT_EQ(s.receiver->getPartBankSelectMsb(16), C::BankSelectManagementTool::NotReceived);
    // A voice model for that number was not made on the way.
    EXPECT_EQ(s.side.core.voice()->find(16), nullptr);
}

} // namespace cc_handlers_test
