// The physical controllers on the live models: their caches, their gates, the
// tone-generator commands they send and the model values they write.
#include "instrument/receive/PhysicalControllers.h"
#include "instrument/receive/tests/ChannelMessageTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace physical_controller_test {

using namespace cma_receive_test;
namespace C = CMA_tollan;
using ModelSrv_tollan::ModelSubscription;

// Drives controller objects built on live models with control-change values, then checks the
// answer they return, the recorded tone-generator commands and the values left in the models. A
// controller reads its receive switches and control number when it is constructed and follows
// later model changes through subscriptions, so a test may change the models on either side of
// construction. Tone-generator controllers, knobs and assignable switches are driven through
// sendTgMidi, arpeggio controls through paramChange. Recorders subscribed to model blocks show
// whether a write happened at all, which a plain read of the value could miss.
constexpr UINT32 PhyCommand = 0x01000007;

// Builds controllers against one shared set of live models, so a write through setPart8 or
// setSystem8 reaches the caches of controllers that already exist. Controllers subscribe to these
// models and drop the subscriptions on destruction, so a test declares this object first and lets
// it be destroyed last.
struct Controllers : LiveModels {
    explicit Controllers(UINT32 state = Multi) : LiveModels(state) {}

    C::SystemParameterModel* sys() { return side.core.system(); }
    C::MultiParameterModel* mul() { return side.core.multi(); }
    C::SendMessageBridge* bridge() { return &side.bridge; }

    template <class T> std::unique_ptr<T> toneGen() { return std::make_unique<T>(sys(), mul(), bridge()); }
    // Knobs need voice 0 and the action state as well as the bridge, because besides sending a
    // command they can write their value back to a voice or multi block under a status bit.
    template <class T> std::unique_ptr<T> knob() {
        return std::make_unique<T>(sys(), mul(), bridge(), side.core.voice(0), &side.action);
    }
    // The additional model holds the on/off flags that an assignable switch writes per part.
    template <class T> std::unique_ptr<T> assignableSwitch() {
        return std::make_unique<T>(sys(), mul(), bridge(), side.core.additional());
    }
    // There is no bridge here: these controls act by writing the arpeggio model instead of sending
    // a tone-generator command.
    template <class T> std::unique_ptr<T> arp() {
        return std::make_unique<T>(sys(), mul(), side.core.arpeggio());
    }
    // Kept apart from arp() because this control also consults the action state, and answers
    // without writing while certain status bits are set.
    std::unique_ptr<C::Arpeggio1to5Type> arpType() {
        return std::make_unique<C::Arpeggio1to5Type>(sys(), mul(), side.core.arpeggio(), &side.action);
    }
    UINT32 state() const { return side.state.current(); }
};

// ---- caches ------------------------------------------------------------------------

TEST(PhysicalControllerCache, ConstructionReadsTheCurrentValues) {
    Controllers c;
    // These writes come before the ribbon exists, so no update can deliver them; the expected
    // values can only come from the constructor's own reading of the models.
    c.setSystem8(33, 50);
    c.setPart8(5, 37, 0);
    c.setPart8(6, C::cc_part::ReceiveControlChange, 0);
    auto ribbon = c.toneGen<C::Ribbon>();
    EXPECT_EQ(ribbon->controlNumber(Multi), 50);
    // Covers the whole 16-entry cache: part 5 has its own ribbon switch off and part 6 the general
    // one, so a mix-up of the two arrays or of neighbouring parts would show.
    for (UINT32 p = 0; p < 16; ++p) {
        EXPECT_EQ(ribbon->receiveSwitchUpdater().receiveSwitch[p], p == 5 ? 0 : 1) << p;
        EXPECT_EQ(ribbon->receiveSwitchUpdater().receiveControlChange[p], p == 6 ? 0 : 1) << p;
    }
}

TEST(PhysicalControllerCache, NumberFollowsTheSystemModel) {
    Controllers c;
    auto ribbon = c.toneGen<C::Ribbon>();
    auto footSwitch = c.toneGen<C::FootSwitchAssignable>();
    auto foot2 = c.toneGen<C::FootControl2>();
    EXPECT_EQ(ribbon->controlNumber(Multi), 22);
    // Zero has to be stored like another number, not mistaken for "unset"; going back to 22 then
    // shows that the cache follows repeated changes.
    c.setSystem8(33, 0);
    EXPECT_EQ(ribbon->controlNumber(Multi), 0);
    c.setSystem8(33, 22);
    EXPECT_EQ(ribbon->controlNumber(Multi), 22);
    // System 34 is the foot switch's number; the multi part's 34 is foot control 2's switch.
    c.setSystem8(34, 70);
    EXPECT_EQ(footSwitch->controlNumber(Multi), 70);
    EXPECT_EQ(foot2->controlNumber(Multi), 4);
    c.setPart8(2, 34, 0);
    // The arguments are value, group, part and state. Part 2 now refuses foot control 2, while the
    // foot switch still accepts the same part, so index 34 must be told apart by the block that
    // reports it.
    EXPECT_EQ(foot2->sendTgMidi(1, 37, 2, Multi), C::PhysycalResult_NotTaken);
    EXPECT_EQ(footSwitch->sendTgMidi(1, 37, 2, Multi), C::PhysycalResult_Handled);
}

TEST(PhysicalControllerCache, AnOwnSwitchChangeReachesOnlyItsController) {
    Controllers c;
    auto ribbon = c.toneGen<C::Ribbon>();
    auto breath = c.toneGen<C::BreathControl>();
    c.setPart8(5, 37, 0); // "Receive Ribbon Controller"
    // The switch is cached per part and per controller: part 5 refuses the ribbon, part 4 still
    // takes it, and breath control on part 5 is unaffected.
    EXPECT_EQ(ribbon->sendTgMidi(1, 37, 5, Multi), C::PhysycalResult_NotTaken);
    EXPECT_EQ(ribbon->sendTgMidi(1, 37, 4, Multi), C::PhysycalResult_Handled);
    EXPECT_EQ(breath->sendTgMidi(1, 37, 5, Multi), C::PhysycalResult_Handled);
    // Another index of the part block changes no cache.
    c.setPart8(5, C::cc_part::ReceiveBankSelect, 0);
    EXPECT_EQ(breath->sendTgMidi(1, 37, 5, Multi), C::PhysycalResult_Handled);
}

TEST(PhysicalControllerCache, DestructionUnsubscribesFromEveryBlock) {
    Controllers c;
    // Subscriber counts are taken before construction, so the comparison holds whatever else is
    // already subscribed. Part 15 is the last cached part, where a subscribe or unsubscribe loop
    // that stops one short would show.
    UINT32 const systemBefore = c.systemBlock().getUpdaterSum();
    UINT32 const partBefore = c.partBlock(15).getUpdaterSum();
    {
        auto ribbon = c.toneGen<C::Ribbon>();
        auto hold = c.arp<C::ArpeggioHold>();
        // Two controllers exist, so each of the two blocks gains one subscriber per controller.
        EXPECT_EQ(c.systemBlock().getUpdaterSum(), systemBefore + 2);
        EXPECT_EQ(c.partBlock(15).getUpdaterSum(), partBefore + 2);
    }
    EXPECT_EQ(c.systemBlock().getUpdaterSum(), systemBefore);
    EXPECT_EQ(c.partBlock(15).getUpdaterSum(), partBefore);
    // A change after they went reaches nothing that is gone.
    c.setSystem8(33, 9);
    c.setPart8(15, 37, 0);
}

TEST(PhysicalControllerCache, AMultiWithMorePartsThanTheCacheIsBounded) {
    auto manager = cma_message_test::makePortManager();
    // The core receives a raw pointer to the port manager, so the manager is declared first and
    // outlives it.
    C::CoreModelServer core{manager.get(),
                            C::CoreModelSpec{{20, 2, 2}, {16, 2, 8}, {1, 1, 1}, {0, 2, 8, 4}, 1}};
    core.multi()->initialize(false);
    cma_message_test::RecordingBridge bridge;
    // Parts 15 and 16 sit on either side of the cache's end, and their counts show exactly where
    // subscribing stops.
    UINT32 const before15 = core.multi()->parts[15].param8.getUpdaterSum();
    UINT32 const before16 = core.multi()->parts[16].param8.getUpdaterSum();
    {
        C::Ribbon ribbon(core.system(), core.multi(), &bridge);
        EXPECT_EQ(core.multi()->parts[16].param8.getUpdaterSum(), before16);
        EXPECT_EQ(core.multi()->parts[15].param8.getUpdaterSum(), before15 + 1);
        // Part 17 exists in this larger multi but has no cache entry, so the controller has to
        // refuse it before indexing its arrays.
        EXPECT_EQ(ribbon.sendTgMidi(5, 37, 17, Multi), C::PhysycalResult_NotTaken);
        // Changes a part past the cache while the ribbon is alive. Since the ribbon did not
        // subscribe there, the update cannot be stored beyond its 16 entries.
        core.multi()->parts[16].param8.set(0, C::cc_part::ReceiveControlChange, true);
    }
    EXPECT_TRUE(bridge.log.empty());
}

// ---- tone-generator controllers ---------------------------------------------------------

struct CodeRow {
    UINT8 id;
    UINT8 code;
};
// The codes are independent of the assignable control numbers: the ribbon listens on number 22 by
// default yet sends code 6.
constexpr CodeRow codeRows[] = {{C::PhysycalId_Ribbon, 6},
                                {C::PhysycalId_FootSwitchAssignable, 5},
                                {C::PhysycalId_Assign1Control, 8},
                                {C::PhysycalId_Assign2Control, 9},
                                {C::PhysycalId_AssignableSwitch1, 13},
                                {C::PhysycalId_AssignableSwitch2, 14},
                                {C::PhysycalId_BreathControl, 7},
                                {C::PhysycalId_FootControl1, 4},
                                {C::PhysycalId_FootControl2, 12}};

TEST(PhysicalControllerCommand, EachControlSendsItsCodeOnThePartsChannel) {
    ReceiveSide s(Multi);
    for (CodeRow const& row : codeRows) {
        // Without this, the comparison below would also see the commands of earlier rows.
        s.clearLog();
        C::PhysycalControllerBase* c = s.receiver->controller(row.id);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->sendTgMidi(100, C::GroupId_Edit, 12, Multi), C::PhysycalResult_Handled) << int(row.id);
        // The channel goes into the low four bits of the status byte: part 12 gives 0xB0 | 12 =
        // 0xBC.
        EXPECT_EQ(s.tg(), (std::vector<TgCommand>{{PhyCommand, 0xBC, row.code, 100}})) << int(row.id);
        // These nine controllers act through sendTgMidi and leave paramChange to other kinds of
        // control.
        EXPECT_EQ(c->paramChange(100, C::GroupId_Edit, 12, Multi), C::PhysycalResult_NotTaken);
    }
}

TEST(PhysicalControllerCommand, GateNeedsBothSwitchesOutsideVoiceState) {
    Controllers c;
    auto breath = c.toneGen<C::BreathControl>();
    // One part loses the general switch and another the controller's own, so each switch is shown
    // to block by itself.
    c.setPart8(4, C::cc_part::ReceiveControlChange, 0);
    c.setPart8(6, 36, 0); // "Receive Breath Controller"
    for (UINT32 state : {Multi, Demo, NoState}) {
        EXPECT_EQ(breath->sendTgMidi(1, 37, 4, state), C::PhysycalResult_NotTaken);
        EXPECT_EQ(breath->sendTgMidi(1, 37, 6, state), C::PhysycalResult_NotTaken);
    }
    EXPECT_TRUE(c.tg().empty());
    // Voice state ignores both switches, so the same two parts are now accepted.
    EXPECT_EQ(breath->sendTgMidi(1, 37, 4, Voice), C::PhysycalResult_Handled);
    EXPECT_EQ(breath->sendTgMidi(1, 37, 6, Voice), C::PhysycalResult_Handled);
    // Both commands come from the voice-state calls; the six refused calls added none.
    EXPECT_EQ(c.tg().size(), 2u);
}

TEST(PhysicalControllerCommand, AnyNonZeroSwitchValueIsTaken) {
    Controllers c;
    auto foot1 = c.toneGen<C::FootControl1>();
    auto hold = c.arp<C::ArpeggioHold>();
    // Values as a block would report them.
    foot1->receiveSwitchUpdater().update(&c.partBlock(2), 2, C::cc_part::ReceiveControlChange);
    // Index 33 here belongs to the part block, not to the system block, where 33 is the ribbon's
    // number. Calling the updater directly lets values other than 0 and 1 reach the cache.
    foot1->receiveSwitchUpdater().update(&c.partBlock(2), 3, 33);
    hold->receiveSwitchUpdater().update(&c.partBlock(2), 2, C::cc_part::ReceiveControlChange);
    EXPECT_EQ(foot1->sendTgMidi(1, 37, 2, Multi), C::PhysycalResult_Handled);
    // The arpeggio controls take exactly 1.
    EXPECT_EQ(hold->paramChange(1, 37, 2, Multi), C::PhysycalResult_NotTaken);
}

TEST(PhysicalControllerCommand, APartBeyondTheCacheIsNotTaken) {
    Controllers c;
    auto ribbon = c.toneGen<C::Ribbon>();
    auto assignSwitch = c.assignableSwitch<C::AssignableSwitch1>();
    auto hold = c.arp<C::ArpeggioHold>();
    // Voice state skips the receive switches, so this refusal must come from the bounds check.
    // Part 16 is the first index past the cache.
    EXPECT_EQ(ribbon->sendTgMidi(1, 37, 16, Voice), C::PhysycalResult_NotTaken);
    EXPECT_EQ(assignSwitch->sendTgMidi(100, 37, 200, Voice), C::PhysycalResult_NotTaken);
    EXPECT_EQ(hold->paramChange(1, 37, 16, Multi), C::PhysycalResult_NotTaken);
    EXPECT_TRUE(c.tg().empty());
}

// ---- assignable knobs ------------------------------------------------------------------------

TEST(PhysicalControllerKnob, EditSourceSendsAndWritesNothing) {
    Controllers c;
    auto knob = c.knob<C::Assign1Control>();
    UpdateRecorder multiWrites, voiceWrites;
    // The subscriptions are declared after the recorders they point to, so they are destroyed
    // first and cannot report to a dead recorder.
    ModelSubscription<C::ModelParams<UINT8>> a(c.multiCommonBlock(), &multiWrites);
    ModelSubscription<C::ModelParams<UINT8>> b(c.voiceBlock(0), &voiceWrites);
    // With the edit group the knob still sends, but does not write its value back: the change
    // would otherwise return to the model as a new write.
    EXPECT_EQ(knob->sendTgMidi(90, C::GroupId_Edit, 2, Multi), C::PhysycalResult_Handled);
    EXPECT_EQ(c.tg(), (std::vector<TgCommand>{{PhyCommand, 0xB2, 8, 90}}));
    EXPECT_TRUE(multiWrites.calls.empty());
    EXPECT_TRUE(voiceWrites.calls.empty());
    EXPECT_FALSE(c.side.action.check(C::ActionStatus_Execut_AsgnValFromCC));
}

// One state and part combination, with toVoice naming the block expected to receive the knob
// value.
struct KnobWriteRow {
    UINT32 state;
    UINT8 part;
    bool toVoice;
};

TEST(PhysicalControllerKnob, OwnerZeroSourcesWriteTheKnobValue) {
    // Only voice state together with part 0 writes to the voice; voice state with part 2, and demo
    // state even with part 0, go to the multi common block.
    for (KnobWriteRow const& row : {KnobWriteRow{Multi, 2, false}, KnobWriteRow{Voice, 0, true},
                                    KnobWriteRow{Voice, 2, false}, KnobWriteRow{Demo, 0, false}}) {
        for (UINT32 group : {25u, 26u, 27u, 28u}) {
            Controllers c(row.state);
            auto knob1 = c.knob<C::Assign1Control>();
            auto knob2 = c.knob<C::Assign2Control>();
            // These recorders also get the group and action state, so they can note at the moment
            // of each write whether it counts as coming from a control change.
            UpdateRecorder multiWrites(&c.side.group, &c.side.action),
                voiceWrites(&c.side.group, &c.side.action);
            ModelSubscription<C::ModelParams<UINT8>> a(c.multiCommonBlock(), &multiWrites);
            ModelSubscription<C::ModelParams<UINT8>> b(c.voiceBlock(0), &voiceWrites);
            EXPECT_EQ(knob1->sendTgMidi(90, group, row.part, row.state), C::PhysycalResult_Handled);
            EXPECT_EQ(knob2->sendTgMidi(30, group, row.part, row.state), C::PhysycalResult_Handled);
            UpdateRecorder& written = row.toVoice ? voiceWrites : multiWrites;
            EXPECT_TRUE((row.toVoice ? multiWrites : voiceWrites).calls.empty());
            // The two knobs sit at 17 and 18 in the voice block but at 26 and 27 in the multi
            // common block. The assert also guards the calls[0] and calls[1] accesses that follow.
            ASSERT_EQ(written.indexes(),
                      (row.toVoice ? std::vector<UINT32>{17, 18} : std::vector<UINT32>{26, 27}));
            EXPECT_EQ(written.calls[0].value, 90);
            EXPECT_EQ(written.calls[1].value, 30);
            // The knob's own updaters see the write as coming from a control change.
            EXPECT_TRUE(written.calls[0].fromControlChange);
            EXPECT_TRUE(written.calls[1].fromControlChange);
            // The status bit covers just the write: it was seen set inside the update and must be
            // clear again afterwards.
            EXPECT_FALSE(c.side.action.check(C::ActionStatus_Execut_AsgnValFromCC));
            // Writing the model does not replace the command; both knobs still send, for example
            // 0xB2, 8, 90 for knob 1 on part 2.
            EXPECT_EQ(c.tg(),
                      (std::vector<TgCommand>{{PhyCommand, static_cast<UINT8>(0xB0 | row.part), 8, 90},
                                              {PhyCommand, static_cast<UINT8>(0xB0 | row.part), 9, 30}}));
        }
    }
}

TEST(PhysicalControllerKnob, APartThatDoesNotTakeItClearsTheBitToo) {
    Controllers c;
    auto knob = c.knob<C::Assign2Control>();
    c.setPart8(3, 39, 0); // "Receive Assign 2"
    UpdateRecorder multiWrites;
    ModelSubscription<C::ModelParams<UINT8>> a(c.multiCommonBlock(), &multiWrites);
    EXPECT_EQ(knob->sendTgMidi(90, 25, 3, Multi), C::PhysycalResult_NotTaken);
    // The refusal path has to clear the bit as well, or later unrelated writes would look as if
    // they came from a control change.
    EXPECT_FALSE(c.side.action.check(C::ActionStatus_Execut_AsgnValFromCC));
    EXPECT_TRUE(multiWrites.calls.empty());
    EXPECT_TRUE(c.tg().empty());
}

// ---- assignable switches -----------------------------------------------------------------------

TEST(PhysicalControllerAssignableSwitch, FlagThenGatedCommand) {
    Controllers c;
    auto sw1 = c.assignableSwitch<C::AssignableSwitch1>();
    auto sw2 = c.assignableSwitch<C::AssignableSwitch2>();
    // The flag turns on from 64, so 64 stores 1 and 63 stores 0, while the command carries the raw
    // value unchanged.
    EXPECT_EQ(sw1->sendTgMidi(64, 37, 3, Multi), C::PhysycalResult_Handled);
    EXPECT_EQ(LiveModels::read(c.asgnSwBlock(3), 0), 1);
    EXPECT_EQ(sw1->sendTgMidi(63, 37, 3, Multi), C::PhysycalResult_Handled);
    EXPECT_EQ(LiveModels::read(c.asgnSwBlock(3), 0), 0);
    EXPECT_EQ(sw2->sendTgMidi(127, 37, 3, Multi), C::PhysycalResult_Handled);
    // Both switches share the part's block: the first uses index 0, the second index 1.
    EXPECT_EQ(LiveModels::read(c.asgnSwBlock(3), 1), 1);
    EXPECT_EQ(c.tg(),
              (std::vector<TgCommand>{
                  {PhyCommand, 0xB3, 13, 64}, {PhyCommand, 0xB3, 13, 63}, {PhyCommand, 0xB3, 14, 127}}));
    // The part does not take it: the flag is written all the same, nothing is sent.
    c.clearLog();
    c.setPart8(3, 40, 0); // "Receive A.Function 1"
    EXPECT_EQ(sw1->sendTgMidi(100, 37, 3, Multi), C::PhysycalResult_NotTaken);
    // The flag was 0 after the value 63, so reading 1 here proves that this refused call wrote it.
    EXPECT_EQ(LiveModels::read(c.asgnSwBlock(3), 0), 1);
    EXPECT_TRUE(c.tg().empty());
}

// ---- arpeggio controls ----------------------------------------------------------------------------

TEST(PhysicalControllerArpeggio, SwitchWritesCommonOrPartZero) {
    Controllers c;
    auto sw = c.arp<C::ArpeggioSwitch>();
    // In multi state the switch is stored once in the common block, whichever part received it; 64
    // is the lowest value that means on.
    EXPECT_EQ(sw->paramChange(64, 37, 5, Multi), C::PhysycalResult_Handled);
    EXPECT_EQ(LiveModels::read(c.arpCommonBlock(), 0), 1);
    EXPECT_EQ(sw->paramChange(63, 37, 5, Multi), C::PhysycalResult_Handled);
    EXPECT_EQ(LiveModels::read(c.arpCommonBlock(), 0), 0);
    // Voice state: part node 0, whatever the part.
    EXPECT_EQ(sw->paramChange(100, 37, 5, Voice), C::PhysycalResult_Handled);
    EXPECT_EQ(LiveModels::read(c.arpPartBlock(0), 0), 1);
    EXPECT_EQ(LiveModels::read(c.arpPartBlock(5), 0), 0);
    EXPECT_EQ(LiveModels::read(c.arpCommonBlock(), 0), 0);
    c.setPart8(5, C::cc_part::ReceiveControlChange, 0);
    // Here the gate comes before the write, unlike the assignable switches: value 100 would store
    // 1, but the common value stays 0.
    EXPECT_EQ(sw->paramChange(100, 37, 5, Multi), C::PhysycalResult_NotTaken);
    EXPECT_EQ(LiveModels::read(c.arpCommonBlock(), 0), 0);
}

TEST(PhysicalControllerArpeggio, HoldOffBelow64OnFrom64) {
    Controllers c;
    auto hold = c.arp<C::ArpeggioHold>();
    // Hold is stored as 1 for off and 2 for on, so starting from 0 makes the write of "off"
    // visible.
    LiveModels::write(c.arpPartBlock(7), 4, 0);
    EXPECT_EQ(hold->paramChange(63, 37, 7, Multi), C::PhysycalResult_Handled);
    EXPECT_EQ(LiveModels::read(c.arpPartBlock(7), 4), 1);
    EXPECT_EQ(hold->paramChange(64, 37, 7, Multi), C::PhysycalResult_Handled);
    EXPECT_EQ(LiveModels::read(c.arpPartBlock(7), 4), 2);
    // The neighbouring part keeps its value, since hold belongs to the part that received it.
    EXPECT_EQ(LiveModels::read(c.arpPartBlock(6), 4), 1);
}

TEST(PhysicalControllerArpeggio, DirectSelectBoundaries) {
    struct Row {
        UINT8 value;
        UINT8 select;
    };
    Controllers c;
    c.setSystem8(C::Arpeggio1to5Type::SystemIndex_SelectSwitchMode, C::Arpeggio1to5Type::Mode_Direct);
    auto type = c.arpType();
    // The rows test both edges of five zones: 0-25, 26-50, 51-76, 77-101 and 102-127. They are not
    // equal in width, and a plain value * 5 / 128 would fail: 51 gives 255 / 128 = 1, but 2 is
    // expected. The last row drops from 4 back to 2, so the result depends on the value and not on
    // the previous selection.
    for (Row const& row : {Row{0, 0}, Row{25, 0}, Row{26, 1}, Row{50, 1}, Row{51, 2}, Row{76, 2}, Row{77, 3},
                           Row{101, 3}, Row{102, 4}, Row{127, 4}, Row{60, 2}}) {
        EXPECT_EQ(type->paramChange(row.value, 37, 0, Multi), C::PhysycalResult_Handled);
        EXPECT_EQ(LiveModels::read(c.arpCommonBlock(), C::Arpeggio1to5Type::Index_Select), row.select)
            << int(row.value);
    }
}

TEST(PhysicalControllerArpeggio, IncStepsAndWrapsWhateverTheValue) {
    Controllers c;
    c.setSystem8(C::Arpeggio1to5Type::SystemIndex_SelectSwitchMode, C::Arpeggio1to5Type::Mode_Inc);
    auto type = c.arpType();
    for (UINT8 current = 0; current < 5; ++current) {
        LiveModels::write(c.arpCommonBlock(), C::Arpeggio1to5Type::Index_Select, current);
        // The values run 0, 30, 60, 90, 120 and do not affect the step; even 0 advances. From
        // selection 4 the result wraps to (4 + 1) % 5 = 0.
        EXPECT_EQ(type->paramChange(static_cast<UINT8>(current * 30), 37, 0, Multi),
                  C::PhysycalResult_Handled);
        EXPECT_EQ(LiveModels::read(c.arpCommonBlock(), C::Arpeggio1to5Type::Index_Select), (current + 1) % 5);
    }
}

TEST(PhysicalControllerArpeggio, TypeWritesNothingWhileReflectingOrReapplying) {
    for (UINT32 bit : {C::ActionStatus_Execut_ReflectMulti, C::ActionStatus_Execut_AsgnValFromPC}) {
        Controllers c;
        auto type = c.arpType();
        UpdateRecorder writes;
        ModelSubscription<C::ModelParams<UINT8>> sub(c.arpCommonBlock(), &writes);
        // Even a part that does not take the control answers 1.
        c.setPart8(0, C::cc_part::ReceiveControlChange, 0);
        // The bit stays set while this scope object lives. It is declared after the models and so
        // ends before them.
        C::ActionStateScope busy(c.side.action, bit);
        // The part's receive switch is off, yet the answer is Handled, so the status bits must be
        // tested before the gate.
        EXPECT_EQ(type->paramChange(100, 37, 0, Multi), C::PhysycalResult_Handled);
        EXPECT_TRUE(writes.calls.empty());
    }
    // Counter-check with no status bit set: the same switched-off part is now refused, so the
    // Handled above was due to the bit.
    Controllers c;
    auto type = c.arpType();
    c.setPart8(0, C::cc_part::ReceiveControlChange, 0);
    EXPECT_EQ(type->paramChange(100, 37, 0, Multi), C::PhysycalResult_NotTaken);
}

// ---- which part acts first ---------------------------------------------------------------------------

struct HasProcessedRow {
    char const* name;
    UINT8 layer;
    UINT8 basic;
    std::vector<std::pair<UINT8, UINT8>> channels; // part, receive channel (others: the part number)
    std::vector<UINT8> takesNone;                  // parts with "Receive Control Change" off
    UINT8 part;
    // True means an earlier part acts in place of the asked part.
    bool expected;
};

// An earlier part counts when it takes control changes and hears the same channel. With the layer
// off, giving part 5 channel 2 makes part 2 act for it, unless part 2's switch is off. With the
// layer on, parts 0 to 3 listen on the basic channel: 16 is omni, where even part 5 on its own
// channel follows them, and 127 is off, where layer parts do not defer but later parts still
// compare channels. On basic channel 3, part 5 follows the layer parts if it also listens on 3.
std::vector<HasProcessedRow> hasProcessedRows() {
    return {
        {"layer off, 2 and 5 share a channel", 0, 0, {{5, 2}}, {}, 5, true},
        {"layer off, the first on the channel acts", 0, 0, {{5, 2}}, {}, 2, false},
        {"layer off, the earlier part takes nothing", 0, 0, {{5, 2}}, {2}, 5, false},
        {"layer off, no shared channel", 0, 0, {}, {}, 5, false},
        {"omni, a layer part after part 0", 1, 16, {}, {}, 2, true},
        {"omni, part 0", 1, 16, {}, {}, 0, false},
        {"omni, part 5 after layer parts", 1, 16, {}, {}, 5, true},
        {"omni, part 5, layer parts off, no shared channel", 1, 16, {}, {0, 1, 2, 3}, 5, false},
        {"omni, part 5, layer parts off, part 4 shares", 1, 16, {{5, 4}}, {0, 1, 2, 3}, 5, true},
        {"off, a layer part", 1, 127, {}, {}, 2, false},
        {"off, part 6 shares with part 4", 1, 127, {{6, 4}}, {}, 6, true},
        {"off, part 6 alone", 1, 127, {}, {}, 6, false},
        {"channel 3, a layer part after part 0", 1, 3, {}, {}, 2, true},
        {"channel 3, a layer part after parts that take nothing", 1, 3, {}, {0, 1}, 2, false},
        {"channel 3, part 0", 1, 3, {}, {}, 0, false},
        {"channel 3, part 5 on the basic channel", 1, 3, {{5, 3}}, {}, 5, true},
        {"channel 3, part 5 on the basic channel, layer parts off", 1, 3, {{5, 3}}, {0, 1, 2, 3}, 5, false},
        {"channel 3, part 5 on another channel", 1, 3, {}, {}, 5, false},
        {"channel 3, part 5 shares with part 4", 1, 3, {{5, 9}, {4, 9}}, {}, 5, true},
    };
}

TEST(PhysicalControllerArpeggio, HasProcessed) {
    for (HasProcessedRow const& row : hasProcessedRows()) {
        // Fresh models per row, because channel and switch overrides would otherwise carry over
        // into the next one.
        Controllers c;
        c.setSystem8(C::Arpeggio1to5Type::SystemIndex_Layer4Parts, row.layer);
        c.setSystem8(C::Arpeggio1to5Type::SystemIndex_BasicReceiveChannel, row.basic);
        for (auto [part, channel] : row.channels)
            c.setPart8(part, 1, channel);
        for (UINT8 part : row.takesNone)
            c.setPart8(part, C::cc_part::ReceiveControlChange, 0);
        auto type = c.arpType();
        EXPECT_EQ(type->hasProcessed(37, row.part, Multi), row.expected) << row.name;
        // Only multi state defers to an earlier part.
        EXPECT_FALSE(type->hasProcessed(37, row.part, Voice)) << row.name;
        EXPECT_FALSE(type->hasProcessed(37, row.part, Demo)) << row.name;
    }
}

TEST(PhysicalControllerArpeggio, TheLaterPartOfASharedChannelWritesNothing) {
    Controllers c;
    c.setSystem8(C::Arpeggio1to5Type::SystemIndex_SelectSwitchMode, C::Arpeggio1to5Type::Mode_Direct);
    // Index 1 of the part block is the receive channel, so part 5 now shares channel 2 with part
    // 2.
    c.setPart8(5, 1, 2);
    auto type = c.arpType();
    UpdateRecorder writes;
    ModelSubscription<C::ModelParams<UINT8>> sub(c.arpCommonBlock(), &writes);
    // Part 5 is asked first and still writes nothing, so the decision comes from the model
    // settings and not from a record of earlier calls. In stepping mode, two writing parts would
    // advance the selection twice for one message.
    EXPECT_EQ(type->paramChange(127, 37, 5, Multi), C::PhysycalResult_Handled);
    EXPECT_TRUE(writes.calls.empty());
    EXPECT_EQ(type->paramChange(127, 37, 2, Multi), C::PhysycalResult_Handled);
    EXPECT_EQ(LiveModels::read(c.arpCommonBlock(), C::Arpeggio1to5Type::Index_Select), 4);
}

TEST(PhysicalControllerArpeggio, EarlierPartScans) {
    Controllers c;
    auto type = c.arpType();
    // The layer parts take nothing in multi state, which makes multi and voice state give
    // different answers in the scans below.
    for (UINT8 p = 0; p < 4; ++p)
        c.setPart8(p, C::cc_part::ReceiveControlChange, 0);
    c.setPart8(3, 1, 7);
    c.setPart8(7, 1, 7);
    // Empty ranges.
    EXPECT_FALSE(type->checkRcvSwOfPreParts(37, 0, Voice, 0, 3));
    EXPECT_FALSE(type->checkRcvSwOfPreParts(37, 5, Voice, 4, 3));
    // Starting at the asked part itself must find nothing, or part 3 would match its own channel.
    EXPECT_FALSE(type->checkRcvChOfPreParts(37, 3, Voice, 3, 15));
    EXPECT_FALSE(type->checkRcvChOfPreParts(37, 9, Voice, 5, 4));
    // Voice state counts every earlier part as taking control changes.
    EXPECT_FALSE(type->checkRcvSwOfPreParts(37, 3, Multi, 0, 3));
    EXPECT_TRUE(type->checkRcvSwOfPreParts(37, 3, Voice, 0, 3));
    // Part 3 shares channel 7 with part 7 but has its switch off, so it counts in voice state and
    // not in multi state.
    EXPECT_FALSE(type->checkRcvChOfPreParts(37, 7, Multi, 0, 15));
    EXPECT_TRUE(type->checkRcvChOfPreParts(37, 7, Voice, 0, 15));
    // The scan stops at last.
    EXPECT_FALSE(type->checkRcvChOfPreParts(37, 7, Voice, 0, 2));
    // A part the multi does not have.
    EXPECT_FALSE(type->checkRcvChOfPreParts(37, 40, Voice, 0, 15));
}

} // namespace physical_controller_test
