// What the receive paths remember between messages: the device-number setting
// (followed from the system model), bank selects per part (dropped when the
// part's program changes in the model), RPN/NRPN numbers, and the part-set
// control and bulk target.
#include "instrument/controller/BankSelectManagementTool.h"
#include "instrument/controller/DeviceIdManagementTool.h"
#include "instrument/controller/RecevedMidiCtrlManagementTool.h"
#include "instrument/controller/RegisterdParameterManagementTool.h"
#include "instrument/controller/tests/ControllerTestSupport.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"

#include <gtest/gtest.h>

#include <memory>

using namespace CMA_tollan;
using cma_controller_test::LocalServedModel;
using ModelSrv_tollan::ModelResult_Done;

namespace {

// Index into the system model's 8-bit parameters. The tool acts on this one and ignores changes at
// other indices, such as MasterVolume.
constexpr UINT32 DeviceNumber = 43;
constexpr UINT32 MasterVolume = 0;

class DeviceId : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running on a model that did not start.
    void SetUp() override { ASSERT_EQ(system.started(), ModelResult_Done); }
    void write(UINT32 index, UINT8 value) { ASSERT_EQ(system->system.param8.set(value, index, false), ModelResult_Done); }
    UINT32 updaters() { return system->system.param8.getUpdaterSum(); }

    LocalServedModel<SystemParameterModel> system{SystemModelSpec{0, 2, 8, 3}};
};

TEST_F(DeviceId, SettingRulesThroughTheModel) {
    struct Row {
        UINT8 setting;
        bool received;
        UINT8 sent;
    };
    // 0 to 15 select one device, and that number is also the one sent. 16 receives from every
    // device and sends as 0. 17 switches reception off, so no number is expected for it.
    Row const rows[] = {{0, true, 0}, {5, true, 5}, {15, true, 15}, {16, true, 0}, {17, false, 0}};
    DeviceIdManagementTool tool(system.get());
    // The writes come after construction, so without this call the tool would keep the setting it
    // read at first.
    tool.watchBegins();
    for (Row const& r : rows) {
        write(DeviceNumber, r.setting);
        EXPECT_EQ(tool.check(), r.received) << int(r.setting);
        // 0xAA can't be a device number. It shows that checkAndGet leaves its argument alone when
        // nothing is received, so a caller must not use the number after a false answer.
        UINT8 number = 0xAA;
        EXPECT_EQ(tool.checkAndGet(number), r.received) << int(r.setting);
        if (r.received) {
            EXPECT_EQ(tool.get(), r.sent) << int(r.setting);
            EXPECT_EQ(number, r.sent) << int(r.setting);
        } else {
            EXPECT_EQ(number, 0xAA) << "argument touched for setting " << int(r.setting);
        }
    }
}

TEST_F(DeviceId, ConstructionReadsTheSettingButFollowsOnlyAfterWatchBegins) {
    write(DeviceNumber, 5);
    DeviceIdManagementTool tool(system.get());
    EXPECT_EQ(tool.get(), 5);
    // The constructor only reads the model once; it does not subscribe. The 17 written next
    // therefore goes unnoticed, and the tool still answers from the 5.
    EXPECT_EQ(updaters(), 0u);

    write(DeviceNumber, 17);
    EXPECT_TRUE(tool.check()); // not watching yet

    tool.watchBegins(); // takes the current setting at once
    EXPECT_FALSE(tool.check());

    write(DeviceNumber, 9);
    EXPECT_TRUE(tool.check());
    EXPECT_EQ(tool.get(), 9);

    // The same leaf reports all its parameters, so the tool has to filter by index. Otherwise this
    // 3 would become the device number.
    write(MasterVolume, 3); // another parameter of the block
    EXPECT_EQ(tool.get(), 9);
}

TEST_F(DeviceId, FactorySettingIsAllDevices) {
    DeviceIdManagementTool tool(system.get());
    EXPECT_TRUE(tool.check());
    EXPECT_EQ(tool.get(), 0);
}

TEST_F(DeviceId, SubscribesOnceAndLeavesOnDestruction) {
    auto tool = std::make_unique<DeviceIdManagementTool>(system.get());
    tool->watchBegins();
    // A repeated call must not subscribe again: the count stays at 1 and falls to 0 with the tool.
    tool->watchBegins();
    EXPECT_EQ(updaters(), 1u);
    tool.reset();
    EXPECT_EQ(updaters(), 0u);
    write(DeviceNumber, 3); // nobody left to tell; must not reach the dead tool
}

TEST_F(DeviceId, LeavesOtherUpdatersSubscribed) {
    BankSelectManagementTool other; // any UINT8 updater
    system->system.param8.subscribe(&other);
    {
        DeviceIdManagementTool tool(system.get());
        tool.watchBegins();
        EXPECT_EQ(updaters(), 2u);
    }
    EXPECT_EQ(updaters(), 1u);
    // other is destroyed before the fixture's model, so it must be taken off the leaf by hand.
    system->system.param8.unsubscribe(&other);
}

TEST(DeviceIdWithoutModel, AssumesAllDevicesAndWatchesNothing) {
    DeviceIdManagementTool tool(nullptr);
    // With a null model there is nothing to subscribe to, and the call must simply return. The
    // tool stays at its starting assumption: everything is received, and 0 is the number sent.
    tool.watchBegins();
    EXPECT_TRUE(tool.check());
    EXPECT_EQ(tool.get(), 0);
}

TEST(DeviceIdUpdate, ValuesBeyondOffAreNotReceived) {
    DeviceIdManagementTool tool(nullptr);
    UINT8 const value = 200;
    // update is called directly and with no model part, so it has to work from the value and the
    // index alone. 200 counts as off just as 17 does.
    tool.update(nullptr, value, DeviceNumber);
    EXPECT_FALSE(tool.check());
    UINT8 const other = 17;
    tool.update(nullptr, other, DeviceNumber + 1);
    EXPECT_FALSE(tool.check()); // only "Device Number" counts
}

TEST(BankSelect, MarkerEffectiveAndReset) {
    BankSelectManagementTool tool;
    // 0xFF marks a byte that has not been received. MIDI data bytes end at 127, so no real bank
    // select can be mistaken for it.
    EXPECT_EQ(tool.getMsb(), 0xFF);
    EXPECT_EQ(tool.getLsb(), 0xFF);
    EXPECT_FALSE(tool.isMsbEffective());
    EXPECT_FALSE(tool.isEffective());

    EXPECT_EQ(tool.setMsb(63), 1u);
    EXPECT_TRUE(tool.isMsbEffective());
    EXPECT_FALSE(tool.isLsbEffective());
    // A bank select counts only when both bytes have come; one of them alone leaves isEffective
    // false.
    EXPECT_FALSE(tool.isEffective());

    EXPECT_EQ(tool.setLsb(0), 1u); // 0 is a value, not the marker
    EXPECT_TRUE(tool.isEffective());
    EXPECT_EQ(tool.getMsb(), 63);
    EXPECT_EQ(tool.getLsb(), 0);

    tool.reset();
    EXPECT_EQ(tool.getMsb(), 0xFF);
    EXPECT_EQ(tool.getLsb(), 0xFF);
    EXPECT_FALSE(tool.isMsbEffective());
    EXPECT_FALSE(tool.isLsbEffective());
}

TEST(BankSelect, LsbAloneIsNotEffective) {
    BankSelectManagementTool tool;
    tool.setLsb(32);
    EXPECT_TRUE(tool.isLsbEffective());
    EXPECT_FALSE(tool.isEffective());
}

class BankSelectOnPart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(multi.started(), ModelResult_Done);
        // The tool learns of program changes only through this subscription to one part's voice
        // parameters, part index 3.
        voice().subscribe(&tool);
    }
    // tool is declared after multi and so is destroyed before it. It has to be unsubscribed while
    // both still exist.
    void TearDown() override { voice().unsubscribe(&tool); }
    ModelParams<UINT8>& voice() { return multi->parts[3].voice; }

    LocalServedModel<MultiParameterModel> multi{MultiModelSpec{16, 2, 2}};
    BankSelectManagementTool tool;
};

TEST_F(BankSelectOnPart, ProgramNumberChangeDropsReceivedBytes) {
    tool.setMsb(63);
    EXPECT_FALSE(tool.isEffective());
    UINT8 program = 0;
    ASSERT_EQ(voice().get(program, BankSelectManagementTool::Index_ProgramNumber, false), ModelResult_Done);
    // The new program is made from the stored one, so it differs from it whatever the model starts
    // with. The change drops the pending MSB, and 63 cannot be carried over to a later program.
    ASSERT_EQ(voice().set(static_cast<UINT8>(program + 1), BankSelectManagementTool::Index_ProgramNumber, false),
              ModelResult_Done);
    EXPECT_EQ(tool.getMsb(), 0xFF);
    EXPECT_FALSE(tool.isMsbEffective());
}

TEST_F(BankSelectOnPart, BankBytesInTheModelDoNotReset) {
    tool.setMsb(63);
    tool.setLsb(2);
    UINT8 msb = 0;
    ASSERT_EQ(voice().get(msb, 0, false), ModelResult_Done);
    // Picks a value that differs from the stored one, so this is a real change: 63 becomes 0,
    // anything else becomes 63. Indices 0 and 1 are the bank bytes, and the tool must keep its
    // received pair when they change.
    voice().set(static_cast<UINT8>(msb == 63 ? 0 : 63), 0, false);
    UINT8 lsb = 0;
    ASSERT_EQ(voice().get(lsb, 1, false), ModelResult_Done);
    voice().set(static_cast<UINT8>(lsb == 5 ? 6 : 5), 1, false);
    EXPECT_TRUE(tool.isEffective());
    EXPECT_EQ(tool.getMsb(), 63);
    EXPECT_EQ(tool.getLsb(), 2);
}

TEST_F(BankSelectOnPart, AnotherPartsProgramChangeLeavesItAlone) {
    tool.setMsb(63);
    tool.setLsb(2);
    // The tool is subscribed to part 3 only, so the program change of part 4 must not clear what
    // it holds.
    auto& other = multi->parts[4].voice;
    UINT8 program = 0;
    ASSERT_EQ(other.get(program, BankSelectManagementTool::Index_ProgramNumber, false), ModelResult_Done);
    other.set(static_cast<UINT8>(program + 1), BankSelectManagementTool::Index_ProgramNumber, false);
    EXPECT_TRUE(tool.isEffective());
}

// RPN/NRPN: each row applies one step and states both numbers afterwards.
struct NumberStep {
    char const* what;
    // Null applies nothing, so the row only checks the tool as it stands.
    void (RegisterdParameterManagementTool::*op)(UINT8);
    UINT8 value;
    bool rpn;
    UINT16 rpnNumber;
    bool nrpn;
    UINT16 nrpnNumber;
};

// The bytes are joined with a factor of 256, not 128, so this is 32639 and not 16383.
constexpr UINT16 Unset = 127 * 256 + 127; // both bytes at the marker, seven bits each

// The rows build on each other: the tool keeps its state from row to row, and also between two
// calls with the same tool.
void run(RegisterdParameterManagementTool& tool, NumberStep const* steps, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        NumberStep const& s = steps[i];
        if (s.op) (tool.*s.op)(s.value);
        // isRPN and isNRPN write the number even when they answer false; 0xBEEF would remain if
        // they did not.
        UINT16 rpn = 0xBEEF, nrpn = 0xBEEF;
        EXPECT_EQ(tool.isRPN(rpn), s.rpn) << s.what;
        EXPECT_EQ(rpn, s.rpnNumber) << s.what;
        EXPECT_EQ(tool.isNRPN(nrpn), s.nrpn) << s.what;
        EXPECT_EQ(nrpn, s.nrpnNumber) << s.what;
    }
}

using R = RegisterdParameterManagementTool;

TEST(RegisteredParameters, RpnThenIncompleteNrpn) {
    // RPN MSB 0 with the LSB still unset reads 0 * 256 + 127 = 127 and is not valid yet; LSB 1
    // completes it to 1. The NRPN MSB then ends the RPN selection at once, although the NRPN is
    // incomplete, and the RPN number stays stored.
    NumberStep const steps[] = {
        {"fresh", nullptr, 0, false, Unset, false, Unset},
        {"RPN MSB 0", &R::receivedRPNMsb, 0, false, 0 * 256 + 127, false, Unset},
        {"RPN LSB 1", &R::receivedRPNLsb, 1, true, 1, false, Unset},
        {"NRPN MSB 2, LSB unset", &R::receivedNRPNMsb, 2, false, 1, false, 2 * 256 + 127},
    };
    RegisterdParameterManagementTool tool;
    run(tool, steps, std::size(steps));
}

TEST(RegisteredParameters, NrpnAndSwitchingBack) {
    // Whichever kind received a byte last is the selected one, and it is valid once both its bytes
    // have come. NRPN 1 and 5 give 261; later LSB 6 alone selects NRPN again with the kept MSB and
    // gives 262. In the last row the number equals Unset but the answer is true, so only the
    // return value tells a real 127/127 from missing bytes.
    NumberStep const steps[] = {
        {"NRPN MSB 1", &R::receivedNRPNMsb, 1, false, Unset, false, 1 * 256 + 127},
        {"NRPN LSB 5", &R::receivedNRPNLsb, 5, false, Unset, true, 261},
        {"RPN LSB first", &R::receivedRPNLsb, 2, false, 127 * 256 + 2, false, 261},
        {"RPN MSB completes", &R::receivedRPNMsb, 0, true, 2, false, 261},
        {"NRPN LSB again selects NRPN", &R::receivedNRPNLsb, 6, false, 2, true, 262},
        {"RPN MSB 127", &R::receivedRPNMsb, 127, true, 127 * 256 + 2, false, 262},
        {"RPN null 127/127 is a number, not the marker", &R::receivedRPNLsb, 127, true, Unset, false, 262},
    };
    RegisterdParameterManagementTool tool;
    run(tool, steps, std::size(steps));
}

TEST(RegisteredParameters, Resets) {
    RegisterdParameterManagementTool tool;
    tool.receivedRPNMsb(0);
    tool.receivedRPNLsb(1);
    // Clears both RPN bytes, so the LSB 3 that follows is not enough: the number reads 127 * 256 +
    // 3 and the answer stays false.
    tool.resetRPN();
    NumberStep const afterRpnReset[] = {
        {"RPN reset", nullptr, 0, false, Unset, false, Unset},
        {"LSB alone after RPN reset", &R::receivedRPNLsb, 3, false, 127 * 256 + 3, false, Unset},
    };
    run(tool, afterRpnReset, std::size(afterRpnReset));

    tool.receivedNRPNMsb(1);
    tool.receivedNRPNLsb(5);
    // Unlike resetRPN this clears the LSB only. The MSB 1 survives, so a single LSB 6 completes
    // the number again: 1 * 256 + 6 = 262.
    tool.resetNRPN();
    NumberStep const afterNrpnReset[] = {
        {"NRPN reset keeps its MSB", nullptr, 0, false, 127 * 256 + 3, false, 1 * 256 + 127},
        {"LSB alone after NRPN reset", &R::receivedNRPNLsb, 6, false, 127 * 256 + 3, true, 262},
    };
    run(tool, afterNrpnReset, std::size(afterNrpnReset));
}

TEST(ReceivedControl, BulkTarget) {
    RecevedMidiCtrlManagementTool tool(16, 0);
    // 0xFF in both bytes means that no bulk target is set; the two are set and cleared together.
    EXPECT_EQ(tool.getBulkCtrlTarget(), 0xFF);
    EXPECT_EQ(tool.getBulkCtrlNumber(), 0xFF);
    tool.setBulkCtrlTarget(0x0E, 0x7F);
    EXPECT_EQ(tool.getBulkCtrlTarget(), 0x0E);
    EXPECT_EQ(tool.getBulkCtrlNumber(), 0x7F);
    tool.clearBulkCtrlTarget();
    EXPECT_EQ(tool.getBulkCtrlTarget(), 0xFF);
    EXPECT_EQ(tool.getBulkCtrlNumber(), 0xFF);
}

TEST(ReceivedControl, PartSetControlBounds) {
    struct Step {
        UINT32 value;
        UINT32 answer; // the value held before
        UINT32 after;
    };
    // With 16 parts the valid values are 0 to 15. 16 is refused and 5 stays; 15 is taken and the
    // answer is the 5 held before. Both cases answer 5, so a caller has to read the value back to
    // know whether it was accepted.
    Step const steps[] = {
        {5, 0, 5},   {5, 5, 5},   {16, 5, 5},   {15, 5, 15}, {127, 15, 15},
        {0xFFFFFFFFu, 15, 15}, {0, 15, 0},
    };
    RecevedMidiCtrlManagementTool tool(16, 0);
    EXPECT_EQ(tool.getPartSetCtrl(), 0u);
    for (Step const& s : steps) {
        EXPECT_EQ(tool.setPartSetCtrl(s.value), s.answer) << s.value;
        EXPECT_EQ(tool.getPartSetCtrl(), s.after) << s.value;
    }
}

TEST(ReceivedControl, InitialPartSetControlOutsideThePartsStartsAtZero) {
    RecevedMidiCtrlManagementTool inside(16, 7);
    EXPECT_EQ(inside.getPartSetCtrl(), 7u);
    // The first value past the last part is not clamped to 15 but replaced by 0.
    RecevedMidiCtrlManagementTool outside(16, 16);
    EXPECT_EQ(outside.getPartSetCtrl(), 0u);
    // With no parts at all no value is in range, so each setting is refused and 0 remains.
    RecevedMidiCtrlManagementTool none(0, 0);
    EXPECT_EQ(none.setPartSetCtrl(1), 0u);
    EXPECT_EQ(none.getPartSetCtrl(), 0u);
}

} // namespace
