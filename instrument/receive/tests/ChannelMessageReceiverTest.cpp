// The channel-message entries: control changes routed over the physical
// controllers and the table, program changes with the received bank, pitch bend,
// after touch and real-time messages, and the per-part bank-select state.
#include "instrument/controller/TgInterfaceCodes.h"
#include "instrument/convert/MultiConvertUpdaters.h"
#include "instrument/message/MeassageSpecInterface.h"
#include "instrument/message/SysExAddressTable.h"
#include "instrument/receive/PhysicalControllers.h"
#include "instrument/receive/tests/ChannelMessageTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace channel_message_receiver_test {

using namespace cma_receive_test;
namespace C = CMA_tollan;
using ModelSrv_tollan::ModelSubscription;

// Command word expected in the records of the physical controllers. A control change that a table
// entry passes on carries a word built from its source group instead, so the word tells which of
// the two paths produced a record.
constexpr UINT32 Phy = 0x01000007;
constexpr UINT32 Edit = C::tgiMidiCommand(C::GroupId_Edit); // 0x01000008
// Part 3 is why most expected records start with 0xB3: the low nibble of the status byte is the
// part number, 0xB0 + 3.
constexpr UINT8 Part = 3;

// ---- wiring ---------------------------------------------------------------------------

TEST(ChannelMessageReceiver, TheAssistantForwardsControlChangesWhileTheReceiverLives) {
    // The receiver is built by hand on a bare assistant here, so that the test can see the time
    // before it exists and after it is gone.
    LiveModels m(Multi);
    C::UpdaterAssistant assistant{m.side.group,  m.side.action, &m.side.device,
                                  &m.side.state, &m.side.core,  &m.side.bridge};
    // Without a receiver the assistant answers 15. The same call answers 1 once a receiver has
    // been constructed on this assistant.
    EXPECT_EQ(assistant.receiveControlChange(7, 10, C::GroupId_Edit, Part), 15u);
    {
        C::ChannelMessageReceiver receiver(assistant);
        EXPECT_EQ(assistant.getControlChangeReceiver(), &receiver);
        EXPECT_EQ(assistant.receiveControlChange(7, 10, C::GroupId_Edit, Part), 1u);
        EXPECT_EQ(m.part8(Part, C::cc_part::Volume), 10);
    }
    // The destructor takes the receiver out of the assistant again. The later change to 20 is
    // therefore not applied, and the volume stays at the 10 written while the receiver lived.
    EXPECT_EQ(assistant.getControlChangeReceiver(), nullptr);
    EXPECT_EQ(assistant.receiveControlChange(7, 20, C::GroupId_Edit, Part), 15u);
    EXPECT_EQ(m.part8(Part, C::cc_part::Volume), 10);
}

// Pins ids, classes and initial control numbers together, because the routing tests below rely on
// them: for example 22 reaches id 0, 11 reaches id 7 and 90 reaches id 9.
TEST(ChannelMessageReceiver, RegistriesHoldTheControllersByTheirIds) {
    ReceiveSide s;
    // Collects the ids in iteration order. The comparisons below are order-sensitive, so they also
    // check that a registry is walked by ascending id.
    auto keys = [](C::ChannelMessageReceiver::Registry const& r) {
        std::vector<UINT8> k;
        for (auto const& [id, c] : r)
            k.push_back(id);
        return k;
    };
    EXPECT_EQ(keys(s.receiver->footControllers()), (std::vector<UINT8>{7, 8}));
    EXPECT_EQ(keys(s.receiver->footSwitches()), (std::vector<UINT8>{1}));
    EXPECT_EQ(keys(s.receiver->generals()), (std::vector<UINT8>{0, 2, 3, 4, 5, 6}));
    EXPECT_EQ(keys(s.receiver->arpeggios()), (std::vector<UINT8>{9, 10, 11}));
    // Lookup by id spans the four registries, whose ids 0 to 11 do not overlap. A failed cast
    // gives null just as a missing controller does, so each line checks both presence and class.
    auto* r = s.receiver.get();
    EXPECT_NE(dynamic_cast<C::Ribbon*>(r->controller(0)), nullptr);
    EXPECT_NE(dynamic_cast<C::FootSwitchAssignable*>(r->controller(1)), nullptr);
    EXPECT_NE(dynamic_cast<C::Assign1Control*>(r->controller(2)), nullptr);
    EXPECT_NE(dynamic_cast<C::Assign2Control*>(r->controller(3)), nullptr);
    EXPECT_NE(dynamic_cast<C::AssignableSwitch1*>(r->controller(4)), nullptr);
    EXPECT_NE(dynamic_cast<C::AssignableSwitch2*>(r->controller(5)), nullptr);
    EXPECT_NE(dynamic_cast<C::BreathControl*>(r->controller(6)), nullptr);
    EXPECT_NE(dynamic_cast<C::FootControl1*>(r->controller(7)), nullptr);
    EXPECT_NE(dynamic_cast<C::FootControl2*>(r->controller(8)), nullptr);
    EXPECT_NE(dynamic_cast<C::ArpeggioSwitch*>(r->controller(9)), nullptr);
    EXPECT_NE(dynamic_cast<C::ArpeggioHold*>(r->controller(10)), nullptr);
    EXPECT_NE(dynamic_cast<C::Arpeggio1to5Type*>(r->controller(11)), nullptr);
    EXPECT_EQ(r->controller(12), nullptr);
    // The assigned numbers of the initial system settings.
    std::vector<int> numbers;
    // The position in the list is the controller id, so the ninth number, 4, belongs to id 8, foot
    // control 2.
    for (UINT8 id = 0; id < 12; ++id)
        numbers.push_back(r->controller(id)->controlNumber(Multi));
    EXPECT_EQ(numbers, (std::vector<int>{22, 88, 16, 17, 86, 87, 2, 11, 4, 90, 89, 85}));
}

// Counts updaters as a difference from a baseline, since the blocks may already have some of their
// own. An updater left on a block after the receiver is destroyed would be called on a dead
// object.
TEST(ChannelMessageReceiver, LeavesNoUpdaterBehind) {
    LiveModels m(Multi);
    C::UpdaterAssistant assistant{m.side.group,  m.side.action, &m.side.device,
                                  &m.side.state, &m.side.core,  &m.side.bridge};
    UINT32 const system = m.systemBlock().getUpdaterSum();
    UINT32 const part = m.partBlock(9).getUpdaterSum();
    UINT32 const voice = m.partVoice(9).getUpdaterSum();
    {
        C::ChannelMessageReceiver receiver(assistant);
        // The increments are exact: twelve on the system block, twelve on a part block and one on
        // a part's voice block. A controller that subscribes to one more block changes them.
        EXPECT_EQ(m.systemBlock().getUpdaterSum(), system + 12);
        EXPECT_EQ(m.partBlock(9).getUpdaterSum(), part + 12);
        EXPECT_EQ(m.partVoice(9).getUpdaterSum(), voice + 1);
    }
    EXPECT_EQ(m.systemBlock().getUpdaterSum(), system);
    EXPECT_EQ(m.partBlock(9).getUpdaterSum(), part);
    EXPECT_EQ(m.partVoice(9).getUpdaterSum(), voice);
}

// Null model pointers are a permitted state: no part is indexed and no controller is created. With
// a part count of zero even part 0 is out of range, so the messages are answered with 1 and
// dropped.
TEST(ChannelMessageReceiver, WithoutACoreModelNothingIsIndexed) {
    C::GroupIdManagementTool group;
    C::ActionStateManagementTool action;
    C::UpdaterAssistant assistant{group, action, nullptr, nullptr, nullptr, nullptr};
    C::ChannelMessageReceiver receiver(assistant);
    EXPECT_EQ(receiver.partSum(), 0u);
    EXPECT_EQ(receiver.receiveControlChange(7, 1, C::GroupId_Edit, 0), 1u);
    EXPECT_EQ(receiver.receiveProgramChange(0, 1, 4), 1u);
    EXPECT_EQ(receiver.receivePitchBend(0, 0, 64, 0), 1u);
    EXPECT_EQ(receiver.controller(0), nullptr);
}

// The knob of the multi common block, through the assistant, reaches the knob's
// physical controller on every part of the selected part's channel.
TEST(ChannelMessageReceiver, AssignableKnobEndToEnd) {
    using MultiCommonSpec =
        C::CommonParamsSysExSpecIFaceTableForMultiMode<UINT8, 41, &C::sysExMultiCommonParam8Table,
                                                       &C::sysExSpecMultiCommonParam8Table>;
    ReceiveSide s(Multi);
    MultiCommonSpec spec;
    C::MultiCommonParam8ConvertUpdater knob{spec,
                                            &s.assistant,
                                            &s.side.tg,
                                            &s.side.sysEx,
                                            &s.system().system,
                                            &s.additional().multi,
                                            s.side.core.insUnitTool()};
    // The subscription has to exist before the write below, which is what triggers the knob. Being
    // declared after the knob, it is also released first, so the block does not keep a destroyed
    // updater.
    ModelSubscription<C::ModelParams<UINT8>> sub(s.multiCommonBlock(), &knob);
    s.setPart8(7, 1, 0); // part 7 shares part 0's channel
    LiveModels::write(s.multiCommonBlock(), 26, 99);
    // One write gives one record per part on the channel. The second status is 0xB7 although part
    // 7 listens to channel 0, which shows that the nibble names the part. Number 8 is the record
    // number of assign control 1, the same one that control change 16 produces.
    EXPECT_EQ(s.tg(), (std::vector<TgCommand>{{Phy, 0xB0, 8, 99}, {Phy, 0xB7, 8, 99}}));
    EXPECT_EQ(s.side.group.current(), C::GroupId_Edit);
}

// ---- control change routing ---------------------------------------------------------------

TEST(ChannelMessageControlChange, UnassignedNumberRunsOnlyTheTable) {
    // Neither 84 nor 80 is among the assigned numbers, so no physical record appears. The table
    // entry of 84 passes the message on, while that of 80 sends nothing; both answer 1.
    ReceiveSide s;
    EXPECT_EQ(s.cc(84, 5, Part), 1u);
    EXPECT_EQ(s.tg(), (std::vector<TgCommand>{{Edit, 0xB3, 84, 5}}));
    s.clearLog();
    EXPECT_EQ(s.cc(80, 5, Part), 1u);
    EXPECT_TRUE(s.tg().empty());
    // The pass-on carries the caller's source.
    s.cc(84, 5, Part, C::GroupId_EditorProgramChange);
    EXPECT_EQ(s.tg(),
              (std::vector<TgCommand>{{C::tgiMidiCommand(C::GroupId_EditorProgramChange), 0xB3, 84, 5}}));
}

// Number 11 is the initial assignment of foot control 1, so one message takes both paths, the
// table first. The receive switch silences the table's record but not the physical one, which goes
// out under number 4.
TEST(ChannelMessageControlChange, ExpressionOnFootControl1) {
    ReceiveSide s;
    EXPECT_EQ(s.cc(11, 70, Part), 1u);
    EXPECT_EQ(s.tg(), (std::vector<TgCommand>{{Edit, 0xB3, 11, 70}, {Phy, 0xB3, 4, 70}}));
    s.clearLog();
    s.setPart8(Part, C::cc_part::ReceiveVolumeExpression, 0);
    s.cc(11, 70, Part);
    EXPECT_EQ(s.tg(), (std::vector<TgCommand>{{Phy, 0xB3, 4, 70}}));
}

// Volume is written to the part by the table, while a foot control assigned to 7 adds its own
// record. The table must not run again for each matching controller, or the volume would be
// written two or three times.
TEST(ChannelMessageControlChange, VolumeRunsTheTableOnceWithOrWithoutAFootControl) {
    struct Row {
        char const* what;
        UINT8 fc1;
        UINT8 fc2;
        std::vector<TgCommand> sent;
    };
    for (Row const& row : {Row{"none", 11, 4, {}}, Row{"foot control 1", 7, 4, {{Phy, 0xB3, 4, 50}}},
                           Row{"both", 7, 7, {{Phy, 0xB3, 4, 50}, {Phy, 0xB3, 12, 50}}}}) {
        ReceiveSide s;
        // System parameters 38 and 39 hold the numbers of foot control 1 and 2. In the first row
        // they are 11 and 4, so nothing matches 7.
        s.setSystem8(38, row.fc1);
        s.setSystem8(39, row.fc2);
        UpdateRecorder writes;
        ModelSubscription<C::ModelParams<UINT8>> sub(s.partBlock(Part), &writes);
        EXPECT_EQ(s.cc(7, 50, Part), 1u);
        // Compares the whole list of writes, so a second write of the same volume fails even
        // though the final value would look right.
        EXPECT_EQ(writes.indexes(), std::vector<UINT32>{C::cc_part::Volume}) << row.what;
        EXPECT_EQ(s.part8(Part, C::cc_part::Volume), 50) << row.what;
        EXPECT_EQ(s.tg(), row.sent) << row.what;
    }
}

// System parameter 34 is the number of the foot switch. On 64 it adds record 5 after the table's
// pass-on. On 65 the table sends nothing and stores the switch in the part instead, 127 becoming
// 1, so just the physical record is seen.
TEST(ChannelMessageControlChange, HoldPedalsOnTheFootSwitch) {
    ReceiveSide s;
    s.cc(64, 127, Part);
    EXPECT_EQ(s.tg(), (std::vector<TgCommand>{{Edit, 0xB3, 64, 127}}));
    s.clearLog();
    s.setSystem8(34, 64);
    s.cc(64, 127, Part);
    EXPECT_EQ(s.tg(), (std::vector<TgCommand>{{Edit, 0xB3, 64, 127}, {Phy, 0xB3, 5, 127}}));
    s.clearLog();
    s.setSystem8(34, 65);
    s.cc(65, 127, Part);
    EXPECT_EQ(s.tg(), (std::vector<TgCommand>{{Phy, 0xB3, 5, 127}}));
    EXPECT_EQ(s.part8(Part, C::cc_part::PortamentoSwitch), 1);
}

// Number 1 yields a physical record even when no controller is assigned to it. A controller that
// is assigned to 1 adds its record after that one and does not replace it.
TEST(ChannelMessageControlChange, ModulationAlwaysRunsItsEntry) {
    ReceiveSide s;
    s.cc(1, 33, Part);
    EXPECT_EQ(s.tg(), (std::vector<TgCommand>{{Phy, 0xB3, 1, 33}}));
    s.clearLog();
    s.setSystem8(33, 1); // the ribbon on controller 1
    s.cc(1, 33, Part);
    EXPECT_EQ(s.tg(), (std::vector<TgCommand>{{Phy, 0xB3, 1, 33}, {Phy, 0xB3, 6, 33}}));
}

// Four controllers share number 20, assigned in an order that differs from the expected one. The
// records follow the registries: foot control 2 first, then the general ones by id 0, 4 and 6,
// giving 12, 6, 13, 7.
TEST(ChannelMessageControlChange, SharedNumberActsInRegistryOrder) {
    ReceiveSide s;
    s.setSystem8(33, 20); // ribbon, id 0
    s.setSystem8(37, 20); // breath, id 6
    s.setSystem8(40, 20); // assignable switch 1, id 4
    s.setSystem8(39, 20); // foot control 2, id 8, foot-controller registry first
    s.cc(20, 9, Part);
    EXPECT_EQ(s.tg(), (std::vector<TgCommand>{
                          {Phy, 0xB3, 12, 9}, {Phy, 0xB3, 6, 9}, {Phy, 0xB3, 13, 9}, {Phy, 0xB3, 7, 9}}));
}

// A stored number of 0 means that the controller is unassigned, so it must not match control
// change 0. That message still runs its table entry, which keeps 63 as the part's received bank
// MSB.
TEST(ChannelMessageControlChange, NumberZeroMatchesNoController) {
    ReceiveSide s;
    s.setSystem8(33, 0);
    s.setSystem8(28, 0);
    s.cc(0, 63, Part);
    EXPECT_TRUE(s.tg().empty());
    EXPECT_EQ(s.receiver->getPartBankSelectMsb(Part), 63);
    EXPECT_EQ(LiveModels::read(s.arpCommonBlock(), 0), 0);
}

// The arpeggio registry is left out for two source groups. The switch is turned on first, so that
// a wrongly handled 0 would show as a change from 1 to 0; the final call with another source does
// make that change.
TEST(ChannelMessageControlChange, ArpeggioControlsAreSkippedForSomeSources) {
    ReceiveSide s;
    EXPECT_EQ(s.cc(90, 127, Part), 1u);
    EXPECT_EQ(LiveModels::read(s.arpCommonBlock(), 0), 1);
    for (UINT32 group : {C::GroupId_EditorProgramChange, C::GroupId_ControlChangeNoArpeggio}) {
        s.cc(90, 0, Part, group);
        EXPECT_EQ(LiveModels::read(s.arpCommonBlock(), 0), 1) << group;
        EXPECT_TRUE(s.tg().empty());
        // The other registries are scanned as usual.
        s.cc(22, 5, Part, group);
        EXPECT_EQ(s.tg(), (std::vector<TgCommand>{{Phy, 0xB3, 6, 5}}));
        s.clearLog();
    }
    s.cc(90, 0, Part, C::GroupId_Received);
    EXPECT_EQ(LiveModels::read(s.arpCommonBlock(), 0), 0);
}

// Sends the number of every controller, in id order, to a part whose control-change reception is
// off. In multi state neither path reacts; in voice state the switch is ignored.
TEST(ChannelMessageControlChange, APartThatTakesNoControlChangesGetsNothingOutsideVoiceState) {
    std::vector<UINT8> const assigned{22, 88, 16, 17, 86, 87, 2, 11, 4, 90, 89, 85};
    ReceiveSide m(Multi);
    m.setPart8(Part, C::cc_part::ReceiveControlChange, 0);
    for (UINT8 control : assigned)
        m.cc(control, 100, Part);
    EXPECT_TRUE(m.tg().empty());
    EXPECT_EQ(LiveModels::read(m.arpCommonBlock(), 0), 0);

    ReceiveSide v(Voice);
    v.setPart8(Part, C::cc_part::ReceiveControlChange, 0);
    for (UINT8 control : assigned)
        v.cc(control, 100, Part);
    // Nine numbers give ten records, because 11 is both passed on by the table and sent by foot
    // control 1. The arpeggio numbers 90, 89 and 85 send nothing and show up in the model below.
    std::vector<TgCommand> const expected{{Phy, 0xB3, 6, 100}, {Phy, 0xB3, 5, 100},   {Phy, 0xB3, 8, 100},
                                          {Phy, 0xB3, 9, 100}, {Phy, 0xB3, 13, 100},  {Phy, 0xB3, 14, 100},
                                          {Phy, 0xB3, 7, 100}, {Edit, 0xB3, 11, 100}, {Phy, 0xB3, 4, 100},
                                          {Phy, 0xB3, 12, 100}};
    EXPECT_EQ(v.tg(), expected);
    // The message was for part 3, yet the arpeggio switch lands in part 0's block. Parameter 4,
    // checked next, is written in the block of part 3 itself.
    EXPECT_EQ(LiveModels::read(v.arpPartBlock(0), 0), 1); // arpeggio switch: part 0 in voice state
    EXPECT_EQ(LiveModels::read(v.arpPartBlock(Part), 4), 2);
}

// The receiver switches the current group to edit while it writes and puts the previous one back.
// Starting from a different group makes both halves visible; the recorder notes the group at the
// moment of the write.
TEST(ChannelMessageControlChange, RunsAsAnEditAndRestoresTheSource) {
    ReceiveSide s;
    UpdateRecorder writes(&s.side.group);
    ModelSubscription<C::ModelParams<UINT8>> sub(s.partBlock(Part), &writes);
    s.side.group.setup(C::GroupId_Received);
    s.cc(7, 50, Part, C::GroupId_Received);
    ASSERT_EQ(writes.calls.size(), 1u);
    EXPECT_EQ(writes.calls[0].group, C::GroupId_Edit);
    EXPECT_EQ(s.side.group.current(), C::GroupId_Received);
    // Undoes the setup above; the two calls have to be paired.
    s.side.group.returns();
}

// Number and value lose their top bit: 0x87 becomes 7 and 0xC8 becomes 0x48. The part is not
// masked but checked against the sixteen parts, and one beyond them is answered with 1 and
// ignored.
TEST(ChannelMessageControlChange, DataBytesAreSevenBitsAndPartsBounded) {
    ReceiveSide s;
    EXPECT_EQ(s.cc(0x87, 0xC8, Part), 1u); // controller 7, value 0x48
    EXPECT_EQ(s.part8(Part, C::cc_part::Volume), 0x48);
    UpdateRecorder writes;
    // Part 0 is watched because masking the part to four bits would turn 16 into 0 and write
    // there.
    ModelSubscription<C::ModelParams<UINT8>> sub(s.partBlock(0), &writes);
    for (UINT8 part : {16, 17, 255}) {
        EXPECT_EQ(s.cc(7, 1, part), 1u);
        EXPECT_EQ(s.cc(22, 1, part), 1u);
    }
    EXPECT_TRUE(writes.calls.empty());
    EXPECT_TRUE(s.tg().empty());
}

// ---- program change ----------------------------------------------------------------------

struct Selection {
    // A part's bank and program as read from its voice block. The fields are int rather than bytes
    // so that a failed comparison prints numbers, through the stream operator below.
    int msb;
    int lsb;
    int program;
    bool operator==(Selection const&) const = default;
};
std::ostream& operator<<(std::ostream& os, Selection const& s) {
    return os << s.msb << "/" << s.lsb << " #" << s.program;
}

Selection selectionOf(LiveModels& m, UINT32 part) {
    return {LiveModels::read(m.partVoice(part), 0), LiveModels::read(m.partVoice(part), 1),
            LiveModels::read(m.partVoice(part), 2)};
}
// Call this before sending bank-select bytes: writing parameter 2 of a part's voice block drops
// the bank bytes received for that part.
void select(LiveModels& m, UINT32 part, Selection s) {
    LiveModels::write(m.partVoice(part), 0, static_cast<UINT8>(s.msb));
    LiveModels::write(m.partVoice(part), 1, static_cast<UINT8>(s.lsb));
    LiveModels::write(m.partVoice(part), 2, static_cast<UINT8>(s.program));
}

// The same pair 63/60 in two states. In voice state the bank is refused but the program is still
// applied to the current bank, giving 63/0 with program 5. In both cases the received bytes are
// used up.
TEST(ChannelMessageProgramChange, MixingVoiceBankRefusedInVoiceStateTakenInMulti) {
    ReceiveSide v(Voice);
    select(v, 0, {63, 0, 9});
    v.cc(0, 63, 0);
    v.cc(32, 60, 0);
    EXPECT_EQ(v.receiver->receiveProgramChange(0, 5, C::GroupId_EditorProgramChange), 1u);
    EXPECT_EQ(selectionOf(v, 0), (Selection{63, 0, 5}));
    EXPECT_FALSE(v.receiver->isEffectivePartBankSelect(0));

    ReceiveSide m(Multi);
    select(m, 2, {63, 0, 9});
    m.cc(0, 63, 2);
    m.cc(32, 60, 2);
    EXPECT_EQ(m.receiver->receiveProgramChange(2, 5, C::GroupId_EditorProgramChange), 1u);
    EXPECT_EQ(selectionOf(m, 2), (Selection{63, 60, 5}));
    EXPECT_FALSE(m.receiver->isEffectivePartBankSelect(2));
}

// A bank of 64 programs ends at number 63, so 100 becomes 63 and 63 itself is kept. The bank bytes
// are used up by the first change; the later ones work on the bank now in the model. The top bit
// of the program is dropped, 0x85 giving 5.
TEST(ChannelMessageProgramChange, ProgramBeyondTheBankTakesItsLast) {
    ReceiveSide m(Multi);
    m.cc(0, 63, Part);
    m.cc(32, 32, Part); // 64 programs
    m.receiver->receiveProgramChange(Part, 100, 4);
    EXPECT_EQ(selectionOf(m, Part), (Selection{63, 32, 63}));
    m.receiver->receiveProgramChange(Part, 63, 4);
    EXPECT_EQ(selectionOf(m, Part).program, 63);
    m.receiver->receiveProgramChange(Part, 0x85, 4); // a data byte: 5
    EXPECT_EQ(selectionOf(m, Part).program, 5);
}

// With just the MSB received, the LSB 0 is taken from the model, which selects 127/0. That bank
// holds one voice, so program 5 is limited to 0. Both bytes need not have arrived for a bank
// change.
TEST(ChannelMessageProgramChange, AByteNotReceivedComesFromTheModel) {
    ReceiveSide m(Multi);
    select(m, Part, {63, 0, 9});
    m.cc(0, 127, Part); // 127/0: the one-voice bank
    m.receiver->receiveProgramChange(Part, 5, 4);
    EXPECT_EQ(selectionOf(m, Part), (Selection{127, 0, 0}));
}

// The pair 10/10 is no bank, so 63/32 stays, and the program is limited by that bank: 100 becomes
// 63.
TEST(ChannelMessageProgramChange, APairThatIsNoBankKeepsTheBank) {
    ReceiveSide m(Multi);
    select(m, Part, {63, 32, 9});
    m.cc(0, 10, Part);
    m.cc(32, 10, Part);
    m.receiver->receiveProgramChange(Part, 100, 4);
    EXPECT_EQ(selectionOf(m, Part), (Selection{63, 32, 63}));
}

// In voice state a part other than 0 keeps its bank even when a new pair was received. The program
// is limited by the bank it keeps, and the unused pair is still discarded.
TEST(ChannelMessageProgramChange, OtherVoicePartsOnlyTakeTheProgram) {
    ReceiveSide v(Voice);
    select(v, Part, {63, 32, 9});
    v.cc(0, 63, Part);
    v.cc(32, 1, Part);
    v.receiver->receiveProgramChange(Part, 100, 4);
    EXPECT_EQ(selectionOf(v, Part), (Selection{63, 32, 63}));
    EXPECT_FALSE(v.receiver->isEffectivePartBankSelect(Part));
}

// When neither the received pair nor the current selection is a bank, there is no program count to
// limit against, so the whole selection stays as it was.
TEST(ChannelMessageProgramChange, NoBankNoProgram) {
    ReceiveSide v(Voice);
    select(v, 0, {63, 60, 9}); // the mixing-voice bank is none in voice state
    v.cc(0, 63, 0);
    v.cc(32, 60, 0);
    v.receiver->receiveProgramChange(0, 3, 4);
    EXPECT_EQ(selectionOf(v, 0), (Selection{63, 60, 9}));
    // Nothing was written, and the received bytes are used up all the same.
    EXPECT_FALSE(v.receiver->isEffectivePartBankSelect(0));
    EXPECT_EQ(v.receiver->getPartBankSelectMsb(0), C::BankSelectManagementTool::NotReceived);
    ReceiveSide m(Multi);
    select(m, Part, {5, 5, 9});
    m.receiver->receiveProgramChange(Part, 3, 4);
    EXPECT_EQ(selectionOf(m, Part), (Selection{5, 5, 9}));
}

// Here the refusal comes before the bank bytes are looked at, so the MSB stays pending, unlike a
// change that finds no bank and uses the bytes up. The answer is 1 either way, so the model and
// the pending byte have to be checked.
TEST(ChannelMessageProgramChange, SwitchesAndChangeDisturbInMultiAndDemo) {
    for (UINT32 state : {Multi, Demo}) {
        ReceiveSide m(state);
        select(m, Part, {63, 0, 9});
        m.cc(0, 63, Part);
        m.setPart8(Part, C::cc_part::ReceiveProgramChange, 0);
        EXPECT_EQ(m.receiver->receiveProgramChange(Part, 5, 4), 1u);
        EXPECT_EQ(selectionOf(m, Part), (Selection{63, 0, 9}));
        EXPECT_EQ(m.receiver->getPartBankSelectMsb(Part), 63); // untouched
        m.setPart8(Part, C::cc_part::ReceiveProgramChange, 1);
        m.setChangeDisturb(1);
        m.receiver->receiveProgramChange(Part, 5, 4);
        EXPECT_EQ(selectionOf(m, Part), (Selection{63, 0, 9}));
        EXPECT_EQ(m.receiver->getPartBankSelectMsb(Part), 63);
        m.setChangeDisturb(0);
        m.receiver->receiveProgramChange(Part, 5, 4);
        EXPECT_EQ(selectionOf(m, Part), (Selection{63, 0, 5}));
    }
}

// The source decides the group that the model's updaters see during the write: a program change
// from the editor runs as a program change, one by system exclusive as an edit. Afterwards the
// group is edit again.
TEST(ChannelMessageProgramChange, TheProgramIsWrittenUnderTheSourcesGroup) {
    struct Row {
        UINT32 source;
        UINT32 group;
    };
    for (Row const& row : {Row{C::GroupId_EditorProgramChange, C::GroupId_ProgramChange},
                           Row{C::GroupId_EditorSystemExclusive, C::GroupId_Edit}}) {
        ReceiveSide m(Multi);
        select(m, Part, {63, 0, 9});
        UpdateRecorder writes(&m.side.group);
        ModelSubscription<C::ModelParams<UINT8>> sub(m.partVoice(Part), &writes);
        m.receiver->receiveProgramChange(Part, 5, row.source);
        ASSERT_FALSE(writes.calls.empty());
        // Looks at the last write, so that bank writes may come before it; the program number,
        // parameter 2, has to be the final one.
        EXPECT_EQ(writes.calls.back().index, 2u);
        EXPECT_EQ(writes.calls.back().group, row.group);
        EXPECT_EQ(m.side.group.current(), C::GroupId_Edit);
    }
}

// The receiver watches the program number of each part's voice block. A selection made directly in
// the model makes pending bank bytes stale, and a later program change must not pick them up. Both
// bytes go, but just for the part concerned.
TEST(ChannelMessageProgramChange, ANewProgramNumberInTheModelDropsReceivedBankBytes) {
    ReceiveSide m(Multi);
    m.cc(0, 63, Part);
    m.cc(32, 8, Part);
    EXPECT_TRUE(m.receiver->isEffectivePartBankSelect(Part));
    LiveModels::write(m.partVoice(Part + 1), 2, 7); // another part: kept
    EXPECT_TRUE(m.receiver->isEffectivePartBankSelect(Part));
    LiveModels::write(m.partVoice(Part), 2, 7);
    EXPECT_EQ(m.receiver->getPartBankSelectMsb(Part), C::BankSelectManagementTool::NotReceived);
    EXPECT_EQ(m.receiver->getPartBankSelectLsb(Part), C::BankSelectManagementTool::NotReceived);
}

TEST(ChannelMessageProgramChange, APartBeyondTheModelIsRefused) {
    ReceiveSide m(Multi);
    EXPECT_EQ(m.receiver->receiveProgramChange(16, 5, 4), 1u);
    EXPECT_EQ(m.receiver->receiveProgramChange(255, 5, 4), 1u);
}

// ---- other channel messages --------------------------------------------------------------------

TEST(ChannelMessagePitchBend, PhysicalControllerRecordBehindTheSwitch) {
    for (UINT32 state : {Multi, Demo}) {
        ReceiveSide s(state);
        // The answer 15 lets the message pass on, besides the record sent here. The record carries
        // 0x40, while the other data byte, 0x11, does not appear in it.
        EXPECT_EQ(s.receiver->receivePitchBend(Part, 0x11, 0x40, 0), 15u);
        EXPECT_EQ(s.tg(), (std::vector<TgCommand>{{Phy, 0xB3, 0, 0x40}}));
        s.clearLog();
        // With the switch off, multi and demo state hold the message back: the answer changes to 1
        // and no record is sent.
        s.setPart8(Part, C::cc_part::ReceivePitchBend, 0);
        EXPECT_EQ(s.receiver->receivePitchBend(Part, 0x11, 0x40, 0), 1u);
        EXPECT_TRUE(s.tg().empty());
    }
    // In voice state the switch has no effect. Part 15 is the last one, giving status 0xBF, and
    // part 16 is refused with 1.
    ReceiveSide v(Voice);
    v.setPart8(15, C::cc_part::ReceivePitchBend, 0);
    EXPECT_EQ(v.receiver->receivePitchBend(15, 0, 0x7F, 0), 15u);
    EXPECT_EQ(v.tg(), (std::vector<TgCommand>{{Phy, 0xBF, 0, 0x7F}}));
    v.clearLog();
    EXPECT_EQ(v.receiver->receivePitchBend(16, 0, 0x7F, 0), 1u);
    EXPECT_TRUE(v.tg().empty());
}

// The answer is the whole result here: 15 passes the message on, 1 holds it back. The switch
// counts in multi and demo state; in voice state and without a state it is ignored, but a part out
// of range is still held back.
TEST(ChannelMessageAfterTouch, PassedOnUnlessTheSwitchIsOff) {
    struct Row {
        UINT32 state;
        UINT8 sw;
        UINT32 answer;
    };
    for (Row const& row : {Row{Multi, 1, 15}, Row{Multi, 0, 1}, Row{Demo, 0, 1}, Row{Demo, 1, 15},
                           Row{Voice, 0, 15}, Row{NoState, 0, 15}}) {
        ReceiveSide s(row.state);
        s.setPart8(Part, C::cc_part::ReceiveChAfterTouch, row.sw);
        EXPECT_EQ(s.receiver->receiveAfterTouch(Part, 50), row.answer) << row.state << " " << int(row.sw);
    }
    ReceiveSide s(Voice);
    EXPECT_EQ(s.receiver->receiveAfterTouch(16, 50), 1u);
}

// Both conditions are needed: status 0xFB and source 3. The three calls at the end each change one
// of them, and are passed on with 15 without sending anything.
TEST(ChannelMessageRealTime, ContinueFromTheTimingSourceSendsTheMeasureTiming) {
    ReceiveSide s;
    EXPECT_EQ(s.receiver->receiveRealTimeMessage(0xFB, 3), 1u);
    ASSERT_EQ(s.side.bridge.log.size(), 1u);
    EXPECT_EQ(s.side.bridge.log[0].word, C::tgiMeasureTimingCommand);
    EXPECT_EQ(s.side.bridge.log[0].bytes, (Bytes{0, 0, 0, 0, 0, 0, 0, 0}));
    s.clearLog();
    EXPECT_EQ(s.receiver->receiveRealTimeMessage(0xFA, 3), 15u);
    EXPECT_EQ(s.receiver->receiveRealTimeMessage(0xFB, 2), 15u);
    EXPECT_EQ(s.receiver->receiveRealTimeMessage(0xF8, 3), 15u);
    EXPECT_TRUE(s.side.bridge.log.empty());
}

// These message kinds have no effect of their own in the receiver: they answer 15 and send nothing
// to the bridge.
TEST(ChannelMessageReceiver, EmptyEntriesPassOn) {
    ReceiveSide s;
    unsigned char const bytes[] = {0xF2, 0, 0};
    EXPECT_EQ(s.receiver->receiveNoteOn(0, 60, 100, 0), 15u);
    EXPECT_EQ(s.receiver->receiveNoteOff(0, 60, 0, 0), 15u);
    EXPECT_EQ(s.receiver->receivePolyAfter(0, 60, 10), 15u);
    EXPECT_EQ(s.receiver->receiveSystemCommon(bytes, 3, 0), 15u);
    EXPECT_TRUE(s.side.bridge.log.empty());
}

// ---- part bank-select state -----------------------------------------------------------------

TEST(ChannelMessageBankSelect, PerPartStateAndItsBounds) {
    // A part's bank select counts as effective once both bytes are there, so the MSB alone is not
    // enough. Resetting clears the state for that part.
    ReceiveSide s;
    EXPECT_EQ(s.receiver->setPartBankSelectMsb(4, 63), 1u);
    EXPECT_FALSE(s.receiver->isEffectivePartBankSelect(4));
    EXPECT_EQ(s.receiver->setPartBankSelectLsb(4, 9), 1u);
    EXPECT_TRUE(s.receiver->isEffectivePartBankSelect(4));
    EXPECT_EQ(s.receiver->getPartBankSelectMsb(4), 63);
    EXPECT_EQ(s.receiver->getPartBankSelectLsb(4), 9);
    s.receiver->resetPartBankSelect(4);
    EXPECT_FALSE(s.receiver->isEffectivePartBankSelect(4));
    // For a part out of range the setter answers 0 instead of 1, the getter reports that nothing
    // was received, and the reset is accepted without effect.
    EXPECT_EQ(s.receiver->setPartBankSelectMsb(16, 63), 0u);
    EXPECT_EQ(s.receiver->getPartBankSelectLsb(16), C::BankSelectManagementTool::NotReceived);
    EXPECT_FALSE(s.receiver->isEffectivePartBankSelect(16));
    s.receiver->resetPartBankSelect(200);
}

} // namespace channel_message_receiver_test
