/*
 * Checks with Google Test what the system parameter updaters put out when a value changes: a TG
 * record, a system-exclusive parameter change and the system's edit flag. A test builds a
 * SystemSide or a fixture derived from it, calls an updater directly or through a subscribed
 * block, and then reads the bridge's log. The three kinds of output land in that one log, so their
 * order can be checked as well as their bytes. Which of them appear depends on state held in the
 * side: voice or multi state, the current group number and the running action. Cases that must not
 * influence one another therefore build a new side.
 */
#include "ConvertTestSupport.h"
#include "instrument/convert/SystemConvertUpdaters.h"
#include "instrument/convert/UpdaterSetSpecs.h"
#include "instrument/message/MeassageSpecInterface.h"
#include "instrument/message/SysExAddressTable.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "services/model/ModelUpdater.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace system_convert_test {

using namespace CMA_tollan;
using cma_convert_test::Bytes;
using cma_convert_test::ConvertSide;
using cma_convert_test::SentKind;

constexpr UINT32 Voice = StmcSrv_tollan::StateTyp_GeneralVoice;
constexpr UINT32 Multi = StmcSrv_tollan::StateTyp_GeneralMulti;

using SystemParam8Spec = set_spec::System8;
using SystemParam16Spec = set_spec::System16;
using SystemMasterEqSpec = set_spec::SystemMasterEq8;
// The same addresses in every state: shows the updater's own system-exclusive step
// in multi state, which the voice-mode spec above never completes.
using AnyStateMasterEqSpec =
    MIDIMeassageSpecInterface<UINT8, 18, &sysExVoiceMasterEqParam8Table, &sysExSpecMasterEqParam8Table>;
using SystemMasterEffect8Spec = set_spec::SystemMasterEffect8;
using SystemAudioPartSpec = set_spec::SystemAudioPart8;
using SystemMasterEffect16Spec = set_spec::SystemMasterEffect16;
using MicroTuningSpec = set_spec::SystemMicroTuning8;
using MicroTuningNameSpec = set_spec::MicroTuningName;
using QuickSetupSpec = set_spec::SystemQuickSetup8;
using QuickSetupNameSpec = set_spec::QuickSetupName;
using SeqSetupSpec = set_spec::SeqSetup8;

// Status byte of the parameter changes: device setting 1.
constexpr UINT8 Status = 0x11;

// A parameter change to the table's address (mid byte replaced when given).
template <std::size_t N>
Bytes change(SysExAddressTable<N> const& table, UINT32 index, std::initializer_list<UINT8> data,
             int mid = -1) {
    // The table entry gives the three address bytes. A negative mid keeps the middle one; -1 can
    // serve as "not given" because a real byte is never negative.
    const unsigned char* a = table[index];
    // Eight head bytes come first, then the data, then F7. With mid 0x41 and data {90}, the
    // message is F0 43 11 7F 03 a[0] 41 a[2] 5A F7. Tests that pass empty data rely on this layout
    // and insert or compare around the closing F7.
    Bytes b{0xF0, 0x43, Status, 0x7F, 0x03, a[0], mid < 0 ? a[1] : static_cast<UINT8>(mid), a[2]};
    b.insert(b.end(), data);
    b.push_back(0xF7);
    return b;
}

Bytes record(std::initializer_list<UINT8> bytes) {
    // The parentheses of the call keep the commas of the braced list from splitting the arguments
    // of a gtest macro, which a bare braced list would do.
    return Bytes(bytes);
}

// Records every write of EditFlag_On to "Mode Edit" into the bridge's log, so its
// place among the messages shows.
class ModeEditWatch : public ModelSrv_tollan::ModelUpdater<UINT8> {
public:
    // Only a reference to the bridge is kept, so the bridge must outlive the watch.
    explicit ModeEditWatch(cma_convert_test::RecordingBridge& bridge) : bridge_(bridge) {}
    void update(ModelSrv_tollan::ModelPart*, UINT8 const& value, UINT32 index) override {
        // Both conditions matter: writes to other utility indexes, and writes that clear the flag,
        // leave no log entry. A test can thus count an EditFlag entry as exactly one setting of
        // the flag.
        if (index == system_convert::UtilityIndex_ModeEdit && value == EditFlag_On) bridge_.editFlag(index);
    }

private:
    cma_convert_test::RecordingBridge& bridge_;
};

// Common ground for the tests: a convert side in the wanted state, with a watch on the utility
// block. Member order counts, because system, utility and watch are initialised from side and so
// must be declared after it.
struct SystemSide {
    explicit SystemSide(UINT32 mode = Multi) : side(mode) {
        // Must agree with the Status constant: setting 1 is the low digit of the 0x11 that
        // change() writes into the expected messages.
        side.setDeviceSetting(1);
        utility->subscribe(&watch);
    }
    // Runs before the members are destroyed, so the utility block never holds a pointer to a dead
    // watch.
    ~SystemSide() { utility->unsubscribe(&watch); }

    UINT8 modeEdit() {
        // Starting at 0xFF keeps a read that wrote nothing from passing for a cleared flag, which
        // the tests compare with 0.
        UINT8 v = 0xFF;
        utility->get(v, system_convert::UtilityIndex_ModeEdit);
        return v;
    }
    void clearModeEdit() {
        // The log is emptied after the flag is written, so whatever the write itself might add is
        // gone too and the next check starts from nothing.
        utility->set(UINT8{0}, system_convert::UtilityIndex_ModeEdit, false);
        side.bridge.log.clear();
    }
    std::vector<SentKind> kinds() const { return side.bridge.kinds(); }
    std::vector<cma_convert_test::Sent> const& log() const { return side.bridge.log; }

    ConvertSide side;
    SystemParameterModel* system = side.core.system();
    ModelParams<UINT8>* utility = &side.core.additional()->utility.param8;
    ModeEditWatch watch{side.bridge};
};

// ---------------------------------------------------------------------------
// System 8-bit

struct SystemParam8Fixture : SystemSide {
    using SystemSide::SystemSide;
    // Declared before the updater, which receives it in its constructor. The base class is
    // complete by then, so side and utility can be passed as well.
    SystemParam8Spec spec;
    SystemParam8ConvertUpdater updater{spec, &side.assistant, &side.tg, &side.sysEx, utility};
    ModelParams<UINT8>& block = system->system.param8;
};

TEST(SystemParam8ConvertUpdater, RecordThenChangeThenModeEdit) {
    SystemParam8Fixture f;
    // Takes the whole path once: set() with true as its last argument notifies the subscribed
    // updater, where most other tests call update() directly. The updater must be unsubscribed
    // before the fixture ends, because it is destroyed before the block that lives in side.
    f.block.subscribe(&f.updater);
    f.block.set(UINT8{100}, 0, true); // "Master Volume"
    f.block.unsubscribe(&f.updater);

    ASSERT_EQ(f.kinds(), (std::vector<SentKind>{SentKind::Tg, SentKind::Common, SentKind::EditFlag}));
    EXPECT_EQ(f.log()[0].word, 0xF0000100u);
    // A record has eight data bytes, and a plain 8-bit value sits in the last one: 100 gives seven
    // zeros and then 100.
    EXPECT_EQ(f.log()[0].bytes, record({0, 0, 0, 0, 0, 0, 0, 100}));
    EXPECT_EQ(f.log()[1].bytes, change(sysExSystemParam8Table, 0, {100}));
    EXPECT_EQ(f.modeEdit(), EditFlag_On);
    // The record has been sent and none is left waiting in the TG interface.
    EXPECT_EQ(f.side.tg.recordCount(), 0u);
}

TEST(SystemParam8ConvertUpdater, IndexWithoutCodeGivesChangeOnly) {
    SystemParam8Fixture f;
    // A missing TG code suppresses the record alone; the parameter change and the edit flag do not
    // depend on it.
    f.updater.update(&f.block, UINT8{1}, 3); // "Local Switch"
    ASSERT_EQ(f.kinds(), (std::vector<SentKind>{SentKind::Common, SentKind::EditFlag}));
    EXPECT_EQ(f.log()[0].bytes, change(sysExSystemParam8Table, 3, {1}));
}

TEST(SystemParam8ConvertUpdater, ModeEditIsSetInVoiceAndMultiState) {
    for (UINT32 mode : {Voice, Multi}) {
        SCOPED_TRACE(mode);
        SystemParam8Fixture f(mode);
        // The flag has to start at 0, or finding it set after the update would prove nothing.
        ASSERT_EQ(f.modeEdit(), 0);
        f.updater.update(&f.block, UINT8{3}, 1);
        EXPECT_EQ(f.modeEdit(), EditFlag_On);
    }
}

TEST(SystemParam8ConvertUpdater, ModeEditFollowsTheEditGate) {
    struct Case {
        UINT32 group;
        UINT32 action;
        bool edit;
    } const cases[] = {
        {37, 0, true},  {7, 0, true},   {38, 0, true},
        {39, 0, false}, {40, 0, false}, {37, ActionStatus_Execut_ReflectMaster, false},
    };
    // Groups 37, 7 and 38 let the edit flag through, while 39 and 40 hold it back. The last case
    // keeps the open group 37 and changes only the action, so the ReflectMaster action is shown to
    // close the gate on its own.
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group << " action " << c.action);
        SystemParam8Fixture f;
        CMA_tollan::GroupIdScope scope(f.side.group, c.group);
        // The action is never switched off here because the next case gets a new fixture. Action 0
        // leaves the gate as the group sets it.
        f.side.action.on(c.action);
        f.updater.update(&f.block, UINT8{90}, 0);
        EXPECT_EQ(f.modeEdit(), c.edit ? EditFlag_On : 0);
    }
}

TEST(SystemParam8ConvertUpdater, vNetAudioSetupSendsTheMonitorSwitchOnlyAndWhateverTheGates) {
    struct Case {
        UINT32 group;
        std::vector<SentKind> expected;
    } const cases[] = {
        {37, {SentKind::Tg, SentKind::Common, SentKind::EditFlag}},
        {40, {SentKind::Tg, SentKind::Common}},
        {39, {SentKind::Tg}},
    };
    // The three groups separate the gates: 37 passes everything, 40 stops only the edit flag, and
    // 39 stops the parameter change as well. The TG message for this index appears in all three
    // cases.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.group);
        SystemParam8Fixture f;
        CMA_tollan::GroupIdScope scope(f.side.group, c.group);
        f.updater.update(&f.block, UINT8{2}, SystemParam8ConvertUpdater::Index_vNetAudioSetup);
        // Must be an ASSERT: the lines below index into the log, and a shorter log than expected
        // would be read past its end.
        ASSERT_EQ(f.kinds(), c.expected);
        EXPECT_EQ(f.log()[0].word, 0xF0000500u);
        EXPECT_EQ(f.log()[0].bytes, record({0, 0, 0, 0, 0, 0, 0, 2}));
        // Group 39 yields the TG message alone, so there is no second entry to compare.
        if (c.expected.size() > 1) {
            EXPECT_EQ(f.log()[1].bytes, change(sysExSystemParam8Table, 30, {2}));
        }
        EXPECT_TRUE(f.updater.tgFlag);
        EXPECT_EQ(f.side.tg.recordCount(), 0u);
    }
}

TEST(SystemParam8ConvertUpdater, vNetMonitorSwitchLeavesARunningBulkAlone) {
    SystemParam8Fixture f;
    // Puts one record in the TG interface to stand for a bulk under way. Its value 9 differs from
    // the 1 sent below, so the two cannot be confused.
    f.side.tg.addParameInterface(TG::S_MASTER_VOLUME, static_cast<unsigned char>(9));
    f.side.action.on(ActionStatus_Execut_SendTgiBulk);
    f.updater.update(&f.block, UINT8{1}, SystemParam8ConvertUpdater::Index_vNetAudioSetup);
    ASSERT_FALSE(f.log().empty());
    EXPECT_EQ(f.log()[0].bytes, record({0, 0, 0, 0, 0, 0, 0, 1}));
    // Still the one record from above: the switch went out by itself, neither sending the waiting
    // record nor adding its own to it.
    EXPECT_EQ(f.side.tg.recordCount(), 1u);
}

TEST(SystemParam8ConvertUpdater, SostenutoResetBeforeControlNumber64InVoiceState) {
    struct Case {
        UINT32 index;
        UINT8 value;
        UINT32 mode;
        bool reset;
    } const cases[] = {
        {35, 64, Voice, true}, // "Assign1 Control Number"
        {33, 64, Voice, true}, // "RB Control Number"
        {36, 64, Voice, true}, // "Assign2 Control Number"
        {37, 64, Voice, true}, // "BC Control Number"
        {40, 64, Voice, true}, // "Assignable Switch 1 Assign"
        {41, 64, Voice, true}, // "Assignable Switch 2 Assign"
        {35, 63, Voice, false}, {35, 65, Voice, false},
        {35, 64, Multi, false}, {34, 64, Voice, false}, // "FS Assign" is not one of them
        {38, 64, Voice, false},                         // "FC1 Control Number" neither
    };
    // The reset needs three things at once: one of the listed indexes, the value 64 and voice
    // state. The false cases each break just one of them, for instance 63 and 65 on either side of
    // the value, or multi state with index 35 and value 64.
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "index " << c.index << " value " << int(c.value) << " mode " << c.mode);
        SystemParam8Fixture f(c.mode);
        f.updater.update(&f.block, c.value, c.index);
        std::vector<SentKind> expected;
        // The reset stands first because it must go out before the change that assigns the new
        // control number.
        if (c.reset) expected.push_back(SentKind::Tg);
        expected.push_back(SentKind::Common);
        expected.push_back(SentKind::EditFlag);
        ASSERT_EQ(f.kinds(), expected);
        if (c.reset) {
            EXPECT_EQ(f.log()[0].word, 0x01000000u);
            // A control change on the first channel, setting control 64 to 0. A channel message
            // uses only three bytes, so the rest of the eight-byte field is left unchecked.
            EXPECT_EQ(Bytes(f.log()[0].bytes.begin(), f.log()[0].bytes.begin() + 3), (Bytes{0xB0, 64, 0}));
        }
        // With a reset in front, the parameter change moves from log entry 0 to entry 1.
        EXPECT_EQ(f.log()[c.reset ? 1 : 0].bytes, change(sysExSystemParam8Table, c.index, {c.value}));
    }
}

TEST(SystemParam8ConvertUpdater, NoSendToolsNoSostenutoReset) {
    SystemParam8Fixture f(Voice);
    // The reset travels through the assistant's send tools. Without them it is left out, and the
    // update still carries on to the parameter change and the edit flag.
    f.side.assistant.setSendMessageTools(nullptr);
    f.updater.update(&f.block, UINT8{64}, 35);
    EXPECT_EQ(f.kinds(), (std::vector<SentKind>{SentKind::Common, SentKind::EditFlag}));
}

TEST(SystemParam8ConvertUpdater, SostenutoResetIsNotGated) {
    SystemParam8Fixture f(Voice);
    // Group 39 stops both the parameter change and the edit flag, so the reset is the only entry
    // that remains.
    CMA_tollan::GroupIdScope scope(f.side.group, 39);
    f.updater.update(&f.block, UINT8{64}, 35);
    ASSERT_EQ(f.kinds(), (std::vector<SentKind>{SentKind::Tg}));
    EXPECT_EQ(f.log()[0].word, 0x01000000u);
}

// ---------------------------------------------------------------------------
// Master tune

TEST(SystemParam16ConvertUpdater, MasterTuneGoesOutOneNibbleADataByte) {
    struct Case {
        UINT16 value;
        Bytes data;
    } const cases[] = {
        {0x0400, {0x00, 0x04, 0x00, 0x00}},
        {0xABCD, {0x0A, 0x0B, 0x0C, 0x0D}},
        {0x0000, {0x00, 0x00, 0x00, 0x00}},
    };
    // The value is split from its highest nibble down: 0xABCD becomes 0A 0B 0C 0D and 0x0400
    // becomes 00 04 00 00. Four different digits in the second case would expose a wrong order.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.value);
        SystemSide s;
        SystemParam16Spec spec;
        SystemParam16ConvertUpdater updater{spec, &s.side.assistant, &s.side.tg, &s.side.sysEx, s.utility};
        updater.update(&s.system->system.param16, c.value, 0);
        ASSERT_EQ(s.kinds(), (std::vector<SentKind>{SentKind::Tg, SentKind::Common, SentKind::EditFlag}));
        EXPECT_EQ(s.log()[0].word, 0xF0000100u);
        // The four nibbles fill the last half of the eight-byte record, after four zeros.
        Bytes expected{0, 0, 0, 0};
        expected.insert(expected.end(), c.data.begin(), c.data.end());
        EXPECT_EQ(s.log()[0].bytes, expected);
        // The parameter change carries the same four nibbles.
        Bytes sysEx = change(sysExSystemParam16Table, 0, {});
        // change() has already added the closing F7, so the nibbles go in just before it.
        sysEx.insert(sysEx.end() - 1, c.data.begin(), c.data.end());
        EXPECT_EQ(s.log()[1].bytes, sysEx);
        EXPECT_EQ(s.modeEdit(), EditFlag_On);
    }
}

// ---------------------------------------------------------------------------
// Master EQ: TG records only in voice state

TEST(SystemMasterEqParam8ConvertUpdater, RecordOnlyInVoiceState) {
    {
        // Voice state gives the full sequence. The two blocks after this one repeat the same
        // update in multi state with different specs, which separates the updater's own rule from
        // that of the spec.
        SystemSide s(Voice);
        SystemMasterEqSpec spec;
        SystemMasterEqParam8ConvertUpdater updater{spec, &s.side.assistant, &s.side.tg, &s.side.sysEx,
                                                   s.utility};
        updater.update(&s.system->master.eq.param8, UINT8{70}, 1);
        ASSERT_EQ(s.kinds(), (std::vector<SentKind>{SentKind::Tg, SentKind::Common, SentKind::EditFlag}));
        EXPECT_EQ(s.log()[0].word, 0xF0000500u);
        EXPECT_EQ(s.log()[0].bytes, record({0, 0, 0, 0, 0, 0, 0, 70}));
        EXPECT_EQ(s.log()[1].bytes, change(sysExVoiceMasterEqParam8Table, 1, {70}));
        EXPECT_TRUE(updater.tgFlag);
    }
    {
        // The voice-mode spec has no message in multi state: only the edit flag.
        SystemSide s(Multi);
        SystemMasterEqSpec spec;
        SystemMasterEqParam8ConvertUpdater updater{spec, &s.side.assistant, &s.side.tg, &s.side.sysEx,
                                                   s.utility};
        updater.update(&s.system->master.eq.param8, UINT8{70}, 1);
        EXPECT_EQ(s.kinds(), (std::vector<SentKind>{SentKind::EditFlag}));
        EXPECT_TRUE(updater.tgFlag);
    }
    {
        SystemSide s(Multi);
        AnyStateMasterEqSpec spec;
        SystemMasterEqParam8ConvertUpdater updater{spec, &s.side.assistant, &s.side.tg, &s.side.sysEx,
                                                   s.utility};
        updater.update(&s.system->master.eq.param8, UINT8{70}, 1);
        // The record is still missing although this spec has an address in multi state, so it is
        // the updater that holds the record back, not the spec.
        ASSERT_EQ(s.kinds(), (std::vector<SentKind>{SentKind::Common, SentKind::EditFlag}));
        EXPECT_EQ(s.log()[0].bytes, change(sysExVoiceMasterEqParam8Table, 1, {70}));
        EXPECT_TRUE(updater.tgFlag);
    }
}

TEST(SystemMasterEqParam8ConvertUpdater, TgFlagIsTrueAfterEveryCall) {
    SystemSide s(Multi);
    SystemMasterEqSpec spec;
    SystemMasterEqParam8ConvertUpdater updater{spec, &s.side.assistant, &s.side.tg, &s.side.sysEx, s.utility};
    auto& block = s.system->master.eq.param8;
    // One updater serves all three groups, so a tgFlag left false by an earlier call would show up
    // in a later one.
    for (UINT32 group : {37u, 39u, 40u}) {
        CMA_tollan::GroupIdScope scope(s.side.group, group);
        updater.update(&block, UINT8{1}, 0);
        EXPECT_TRUE(updater.tgFlag);
    }
    // Voice state after multi state: the record is back.
    s.side.setMode(Voice);
    // Clears whatever the state switch may have logged, so that the first entry below belongs to
    // the update.
    s.side.bridge.log.clear();
    updater.update(&block, UINT8{5}, 0);
    EXPECT_EQ(s.kinds().front(), SentKind::Tg);
}

TEST(SystemMasterEqParam8ConvertUpdater, IndexWithoutCodeGivesNoRecord) {
    SystemSide s(Voice);
    SystemMasterEqSpec spec;
    SystemMasterEqParam8ConvertUpdater updater{spec, &s.side.assistant, &s.side.tg, &s.side.sysEx, s.utility};
    // Index 7 yields neither a record nor a parameter change, even in voice state, yet the system
    // is still marked as edited.
    updater.update(&s.system->master.eq.param8, UINT8{1}, 7);
    EXPECT_EQ(s.kinds(), (std::vector<SentKind>{SentKind::EditFlag}));
}

// ---------------------------------------------------------------------------
// Master effect switch

struct MasterEffect8Fixture : SystemSide {
    using SystemSide::SystemSide;
    SystemMasterEffect8Spec spec;
    // The bypass switches live outside the system block. The updater is given this node so that it
    // can look up the master bypass when it builds a record.
    AdditionalParameterModel::EfBypassNode* efSwitch = &side.core.additional()->efSwitch;
    SystemMasterEffectParam8ConvertUpdater updater{spec,        &side.assistant, &side.tg,
                                                   &side.sysEx, efSwitch,        utility};
    ModelParams<UINT8>& block = system->master.effect.param8;

    void setBypass(UINT8 on) {
        // Sets the switch with notification off and then empties the log, so a test sees only the
        // output of the update that follows.
        efSwitch->param8.set(on, convert::EfBypass_Master, false);
        side.bridge.log.clear();
    }
};

TEST(SystemMasterEffectParam8ConvertUpdater, RecordCarries0WhileTheMasterEffectIsBypassed) {
    struct Case {
        UINT8 bypass;
        UINT8 value;
        UINT8 data;
    } const cases[] = {{1, 1, 0}, {0, 1, 1}, {0, 0, 0}, {1, 0, 0}};
    // The record carries the value only while the bypass is 0: bypass 1 with value 1 gives 0, and
    // bypass 0 with value 1 gives 1. A bypassed effect still produces a record; only its data
    // changes.
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "bypass " << int(c.bypass) << " value " << int(c.value));
        MasterEffect8Fixture f(Voice);
        f.setBypass(c.bypass);
        f.updater.update(&f.block, c.value, 0);
        ASSERT_EQ(f.kinds(), (std::vector<SentKind>{SentKind::Tg, SentKind::Common, SentKind::EditFlag}));
        EXPECT_EQ(f.log()[0].word, 0xF0000500u);
        EXPECT_EQ(f.log()[0].bytes, record({0, 0, 0, 0, 0, 0, 0, c.data}));
        // The parameter change carries the value itself.
        EXPECT_EQ(f.log()[1].bytes, change(sysExVoiceMasterEffectParam8Table, 0, {c.value}));
        EXPECT_TRUE(f.updater.tgFlag);
    }
}

TEST(SystemMasterEffectParam8ConvertUpdater, NoRecordInMultiState) {
    MasterEffect8Fixture f(Multi);
    f.setBypass(0);
    f.updater.update(&f.block, UINT8{1}, 0);
    // The voice-mode spec has no message in multi state either.
    EXPECT_EQ(f.kinds(), (std::vector<SentKind>{SentKind::EditFlag}));
    EXPECT_TRUE(f.updater.tgFlag);
    EXPECT_EQ(f.modeEdit(), EditFlag_On);
}

// ---------------------------------------------------------------------------
// Audio-input part

struct AudioPartFixture : SystemSide {
    using SystemSide::SystemSide;
    SystemAudioPartSpec spec;
    AdditionalParameterModel::MultiNode* multi = &side.core.additional()->multi;
    SystemAudioInputPartParam8ConvertUpdater updater{spec,  &side.assistant,         &side.tg, &side.sysEx,
                                                     multi, side.core.insUnitTool(), utility};
    // Part index 1 is used rather than 0 so that the part number shows: it appears as the last
    // digit of the record word 0xF0000301 and of the middle address byte 0x41.
    ModelParams<UINT8>& block = system->audioInputParts[1].param8;

    UINT8 multiModeEdit() {
        UINT8 v = 0xFF;
        multi->param8.get(v, 5);
        return v;
    }
};

TEST(SystemAudioInputPartParam8ConvertUpdater, RecordOnlyInVoiceStateSystemEditFlagInBoth) {
    {
        AudioPartFixture f(Voice);
        f.block.subscribe(&f.updater);
        f.block.set(UINT8{90}, 1, true); // "Volume"
        f.block.unsubscribe(&f.updater);
        ASSERT_EQ(f.kinds(), (std::vector<SentKind>{SentKind::Tg, SentKind::Common, SentKind::EditFlag}));
        EXPECT_EQ(f.log()[0].word, 0xF0000301u);
        EXPECT_EQ(f.log()[0].bytes, record({0, 0, 0, 0, 0, 0, 0, 90}));
        EXPECT_EQ(f.log()[1].bytes, change(sysExVoiceAudioPartParam8Table, 1, {90}, 0x41));
        EXPECT_TRUE(f.updater.tgFlag);
    }
    {
        AudioPartFixture f(Multi);
        // The multi's flag is compared with its earlier value, so the test does not depend on what
        // a new multi starts with.
        UINT8 const multiFlagBefore = f.multiModeEdit();
        f.updater.update(&f.block, UINT8{90}, 1);
        ASSERT_EQ(f.kinds(), (std::vector<SentKind>{SentKind::Common, SentKind::EditFlag}));
        EXPECT_EQ(f.log()[0].bytes, change(sysExVoiceAudioPartParam8Table, 1, {90}, 0x41));
        EXPECT_TRUE(f.updater.tgFlag);
        EXPECT_EQ(f.modeEdit(), EditFlag_On);
        // The system is marked, not the multi.
        EXPECT_EQ(f.multiModeEdit(), multiFlagBefore);
    }
}

TEST(SystemAudioInputPartParam8ConvertUpdater, GatesStillApplyInVoiceState) {
    AudioPartFixture f(Voice);
    {
        // The scope is closed before the next update, which therefore runs with the group gate
        // open again. Inside it, group 40 stops the record and the edit flag but lets the
        // parameter change pass.
        CMA_tollan::GroupIdScope scope(f.side.group, 40);
        f.updater.update(&f.block, UINT8{5}, 2);
    }
    EXPECT_EQ(f.kinds(), (std::vector<SentKind>{SentKind::Common}));
    EXPECT_TRUE(f.updater.tgFlag);
    f.side.bridge.log.clear();
    f.updater.update(&f.block, UINT8{1}, 7); // no code, no address
    EXPECT_EQ(f.kinds(), (std::vector<SentKind>{SentKind::EditFlag}));
}

// ---------------------------------------------------------------------------
// Master effect, 16-bit

struct MasterEffect16Fixture : SystemSide {
    using SystemSide::SystemSide;
    SystemMasterEffect16Spec spec;
    SystemMasterEffectParam16ConvertUpdater updater{spec, &side.assistant, &side.tg, &side.sysEx, utility};
    ModelParams<UINT16>& block = system->master.effect.param16;

    UINT16 stored(UINT32 index) {
        UINT16 v = 0;
        block.get(v, index);
        return v;
    }
};

TEST(SystemMasterEffectParam16ConvertUpdater, TypeRecordInVoiceStateCarriesBit15AndTheTypeData) {
    MasterEffect16Fixture f(Voice);
    // The type number is kept in two halves, the high byte at index 0 and the low byte at index 1.
    // Halves 1 and 2 would give 0x0102.
    UINT16 const typeData = static_cast<UINT16>((f.stored(0) << 8) + f.stored(1));
    EXPECT_EQ(f.updater.tgiFxTypeData(&f.block), typeData);

    // Index 4 triggers the type record, but the record is built from the two stored halves, not
    // from the value passed in. It must come before the parameter update below, because it also
    // sets the preset-change state.
    f.updater.update(&f.block, f.stored(4), 4);
    ASSERT_EQ(f.kinds(), (std::vector<SentKind>{SentKind::Tg, SentKind::Common, SentKind::EditFlag}));
    EXPECT_EQ(f.log()[0].word, 0xF0000500u);
    UINT16 const data = typeData | 0x8000;
    // Type data is split into two full bytes: 0x0102 with bit 15 added is 0x8102 and goes out as
    // 81 02.
    EXPECT_EQ(f.log()[0].bytes, record({0, 0, 0, 0, 0, 0, UINT8(data >> 8), UINT8(data & 0xFF)}));
    EXPECT_TRUE(f.updater.isPresetChange());

    // A parameter after the type carries the preset-change bit (bit 14 of 14).
    f.side.bridge.log.clear();
    f.updater.update(&f.block, UINT16{0x0105}, 5);
    ASSERT_FALSE(f.log().empty());
    UINT16 const v = 0x0105 | 0x4000;
    // Parameters are split after seven bits instead of eight: 0x0105 with the extra bit is 0x4105,
    // which gives 0x82 and 0x05.
    EXPECT_EQ(f.log()[0].bytes, record({0, 0, 0, 0, 0, 0, UINT8(v >> 7), UINT8(v & 0x7F)}));
    EXPECT_TRUE(f.updater.tgFlag);
}

TEST(SystemMasterEffectParam16ConvertUpdater, NoRecordInMultiState) {
    MasterEffect16Fixture f(Multi);
    f.updater.update(&f.block, UINT16{3}, 5);
    // The type update is included because in voice state it would set the preset-change state,
    // which must stay false here.
    f.updater.update(&f.block, f.stored(4), 4);
    for (auto const& sent : f.log())
        EXPECT_NE(sent.kind, SentKind::Tg);
    EXPECT_FALSE(f.updater.isPresetChange());
    EXPECT_TRUE(f.updater.tgFlag);
    EXPECT_EQ(f.modeEdit(), EditFlag_On);
}

TEST(SystemMasterEffectParam16ConvertUpdater, NoParameterChangeForTheTypeSelectorHalves) {
    for (UINT32 index : {0u, 2u, 3u}) {
        SCOPED_TRACE(index);
        MasterEffect16Fixture f(Voice);
        f.updater.update(&f.block, f.stored(index), index);
        // Indexes below 4 give no record either.
        EXPECT_EQ(f.kinds(), (std::vector<SentKind>{SentKind::EditFlag}));
    }
    // Index 1 and the parameters have their change.
    for (UINT32 index : {1u, 5u}) {
        SCOPED_TRACE(index);
        MasterEffect16Fixture f(Voice);
        f.updater.update(&f.block, f.stored(index), index);
        auto messages = f.side.bridge.messages();
        // The messages are counted rather than the log entries, since index 5 can bring a TG
        // record along with its change.
        ASSERT_EQ(messages.size(), 1u);
        Bytes const head = change(sysExVoiceMasterEffectParam16Table, index, {});
        // Only the eight head bytes and the closing F7 are compared; the data depends on the
        // stored defaults and is left open.
        EXPECT_EQ(Bytes(messages[0].begin(), messages[0].begin() + 8), Bytes(head.begin(), head.begin() + 8));
        EXPECT_EQ(messages[0].back(), 0xF7);
    }
}

// ---------------------------------------------------------------------------
// Micro tuning

struct MicroTuningFixture : SystemSide {
    using SystemSide::SystemSide;
    MicroTuningSpec spec;
    SystemMicroTuningParam8ConvertUpdater updater{spec, &side.assistant, &side.tg, &side.sysEx, utility};
    ModelParams<UINT8>& scale(UINT32 n) { return system->microTunings[n].param8; }
};

TEST(SystemMicroTuningParam8ConvertUpdater, OffsetBecomesASignedByte) {
    struct Case {
        UINT8 value;
        UINT8 data;
    } const cases[] = {{128, 0x00}, {29, 0x9D}, {227, 0x63}, {129, 0x01}, {127, 0xFF}};
    // The stored value has its centre at 128, and the record carries the distance from it as a
    // two's complement byte: 29 is 99 below and gives 0x9D, 227 is 99 above and gives 0x63, and
    // 127 gives 0xFF.
    for (auto const& c : cases) {
        SCOPED_TRACE(int(c.value));
        EXPECT_EQ(SystemMicroTuningParam8ConvertUpdater::complementData(c.value), c.data);
        MicroTuningFixture f;
        f.updater.update(&f.scale(0), c.value, 2);
        ASSERT_FALSE(f.log().empty());
        EXPECT_EQ(f.log()[0].word, 0xF0000900u);
        EXPECT_EQ(f.log()[0].bytes, record({0, 0, 0, 0, 0, 0, 0, c.data}));
        // The parameter change carries the stored value.
        EXPECT_EQ(f.log()[1].bytes, change(sysExSystemMicroTuningParam8Table, 2,
                                           {UINT8(c.value >> 7), UINT8(c.value & 0x7F)}, 0x30));
    }
}

TEST(SystemMicroTuningParam8ConvertUpdater, ScaleNumberGoesIntoCodeByte2) {
    for (UINT32 n : {0u, 3u, 7u}) {
        SCOPED_TRACE(n);
        MicroTuningFixture f;
        auto& block = f.scale(n);
        // The updater works out the scale from the block it is handed, so one updater can serve
        // every scale.
        EXPECT_EQ(f.updater.getTableNumber(&block), n);
        block.subscribe(&f.updater);
        block.set(UINT8{29}, 11, true); // "B"
        block.unsubscribe(&f.updater);
        ASSERT_EQ(f.kinds(), (std::vector<SentKind>{SentKind::Tg, SentKind::Common, SentKind::EditFlag}));
        // The scale number goes into byte 2 of the record and is added to 0x30 in the parameter
        // change: scale 7 gives 7 and 0x37.
        EXPECT_EQ(f.log()[0].bytes, record({0, 0, UINT8(n), 0, 0, 0, 0, 0x9D}));
        EXPECT_EQ(f.log()[1].bytes, change(sysExSystemMicroTuningParam8Table, 11, {0x00, 29}, 0x30 + n));
    }
}

TEST(SystemMicroTuningParam8ConvertUpdater, ScaleBeyondTheTableGivesNoRecord) {
    MicroTuningFixture f;
    // A block whose parent id lies beyond the 8 user scales (multi part 9).
    auto& foreign = f.side.core.multi()->parts[9].param8;
    // The number is returned as it is, without a limit, so the update itself has to refuse a scale
    // outside 0 to 7.
    EXPECT_EQ(f.updater.getTableNumber(&foreign), 9u);
    f.updater.update(&foreign, UINT8{128}, 0);
    for (auto const& sent : f.log())
        EXPECT_NE(sent.kind, SentKind::Tg);
    // Shows that no record was left waiting either, which the log alone would not reveal.
    EXPECT_EQ(f.side.tg.recordCount(), 0u);
}

// ---------------------------------------------------------------------------
// Quick setup, sequencer setup, names

TEST(SystemQuickSetupParam8ConvertUpdater, ChangeAndModeEditInBothStates) {
    for (UINT32 mode : {Voice, Multi}) {
        SCOPED_TRACE(mode);
        SystemSide s(mode);
        QuickSetupSpec spec;
        // This updater takes no TG interface, so a parameter change and the edit flag are the
        // whole output in both states. Setup 2 shows as the middle address byte 0x62.
        SystemQuickSetupParam8ConvertUpdater updater{spec, &s.side.assistant, &s.side.sysEx, s.utility};
        updater.update(&s.system->quickSetups[2].param8, UINT8{1}, 1);
        ASSERT_EQ(s.kinds(), (std::vector<SentKind>{SentKind::Common, SentKind::EditFlag}));
        EXPECT_EQ(s.log()[0].bytes, change(sysExSystemQuickSetupParam8Table, 1, {1}, 0x62));
        EXPECT_EQ(s.modeEdit(), EditFlag_On);
    }
}

TEST(SystemSeqSetupParam8ConvertUpdater, ChangeAndModeEditNothingDuringATgBulk) {
    SystemSide s(Voice);
    SeqSetupSpec spec;
    SystemSeqSetupParam8ConvertUpdater updater{spec, &s.side.assistant, &s.side.sysEx, s.utility};
    auto& block = s.system->sequencer.param8;
    updater.update(&block, UINT8{1}, 0);
    ASSERT_EQ(s.kinds(), (std::vector<SentKind>{SentKind::Common, SentKind::EditFlag}));
    EXPECT_EQ(s.log()[0].bytes, change(sysExSystemSeqSetupParam8Table, 0, {1}));

    for (UINT32 bulk : {ActionStatus_Execut_SendTgiBulk, ActionStatus_Execut_SendTgiBulkWave}) {
        // The first update has set the flag and filled the log; both must be reset or the checks
        // below would see old results.
        s.clearModeEdit();
        s.side.action.on(bulk);
        updater.update(&block, UINT8{0}, 1);
        EXPECT_TRUE(s.log().empty());
        EXPECT_EQ(s.modeEdit(), 0);
        // Switched off again so that the second round tests its own action alone, since the side
        // is shared by both rounds.
        s.side.action.off(bulk);
    }
}

TEST(MicroTuningNameConvertUpdater, OneChangePerCharacterThenModeEdit) {
    SystemSide s;
    MicroTuningNameSpec spec;
    MicroTuningNameConvertUpdater updater{spec, &s.side.assistant, &s.side.sysEx, s.utility};
    updater.update(&s.system->microTunings[4].name, "Ab", 0);
    auto const kinds = s.kinds();
    // Twenty parameter changes, one for each character place, followed by a single edit flag
    // rather than one per character.
    ASSERT_EQ(kinds.size(), 21u);
    EXPECT_EQ(kinds.back(), SentKind::EditFlag);
    auto const messages = s.side.bridge.messages();
    ASSERT_EQ(messages.size(), 20u);
    EXPECT_EQ(messages[0], change(sysExMicroTuningNameTable, 0, {'A'}, 0x54));
    EXPECT_EQ(messages[1], change(sysExMicroTuningNameTable, 1, {'b'}, 0x54));
    // The whole field is sent even for a two-letter name. Places after the text carry 0, so no
    // character of a longer earlier name can remain at the receiver.
    EXPECT_EQ(messages[19], change(sysExMicroTuningNameTable, 19, {0}, 0x54));
    EXPECT_EQ(s.modeEdit(), EditFlag_On);
}

TEST(QuickSetupNameConvertUpdater, OneChangePerCharacterThenModeEdit) {
    SystemSide s(Voice);
    QuickSetupNameSpec spec;
    QuickSetupNameConvertUpdater updater{spec, &s.side.assistant, &s.side.sysEx, s.utility};
    updater.update(&s.system->quickSetups[1].name, "Live", 0);
    auto const messages = s.side.bridge.messages();
    // This name has eight places: "Live" fills 0 to 3, and the places from 4 on carry 0.
    ASSERT_EQ(messages.size(), 8u);
    EXPECT_EQ(messages[0], change(sysExQuickSetupNameTable, 0, {'L'}, 0x61));
    EXPECT_EQ(messages[3], change(sysExQuickSetupNameTable, 3, {'e'}, 0x61));
    EXPECT_EQ(messages[4], change(sysExQuickSetupNameTable, 4, {0}, 0x61));
    EXPECT_EQ(s.kinds().back(), SentKind::EditFlag);
    EXPECT_EQ(s.modeEdit(), EditFlag_On);
}

TEST(SystemConvertUpdaters, NumericUpdatersIgnoreTexts) {
    SystemSide s;
    SystemParam8Spec spec;
    SystemParam8ConvertUpdater updater{spec, &s.side.assistant, &s.side.tg, &s.side.sysEx, s.utility};
    // Index 0 gives a record, a change and an edit flag when it receives a number, so the silence
    // here comes from the text value alone.
    updater.update(&s.system->system.param8, "text", 0);
    EXPECT_TRUE(s.log().empty());
    EXPECT_EQ(s.modeEdit(), 0);
}

} // namespace system_convert_test
