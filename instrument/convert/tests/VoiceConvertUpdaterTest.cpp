/*
 * Drives a set of voice updaters with model edits and checks, entry by entry and in order, what
 * reaches a recording bridge: tone generator records, parameter change messages and edit flag
 * raises. VcuRig builds the models, specs and updaters, subscribes the updaters to the blocks of
 * chosen parts and undoes that on destruction. A test first prepares model values, then attaches a
 * voice, then edits through the block or calls update directly. The same edit gives different
 * output by state (voice or multi), current group and running action, so the tests vary these. In
 * bulk drawing the records stay in the shared buffer, where tests count and read them.
 */
#include "ConvertTestSupport.h"
#include "instrument/controller/InsertionUnitManagementTool.h"
#include "instrument/convert/TgTables.h"
#include "instrument/convert/UpdaterSetSpecs.h"
#include "instrument/convert/VoiceConvertUpdaters.h"
#include "instrument/message/MeassageSpecInterface.h"
#include "instrument/message/SysExAddressTable.h"
#include "instrument/message/SysExAddresses.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/model/ModelUpdater.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using namespace CMA_tollan;
using cma_convert_test::Bytes;
using cma_convert_test::ConvertSide;
using cma_convert_test::RecordingAssistant;
using cma_convert_test::RecordingBridge;
using cma_convert_test::SentKind;

constexpr UINT32 vcuVoiceState = StmcSrv_tollan::StateTyp_GeneralVoice;
constexpr UINT32 vcuMultiState = StmcSrv_tollan::StateTyp_GeneralMulti;
// Device number setting 2: every parameter change starts F0 43 12.
constexpr UINT8 vcuStatus = 0x12;

using VcuNameSpec = set_spec::VoiceName;
using VcuCommonSpec = set_spec::VoiceCommon8;
using VcuAudition8Spec = set_spec::VoiceAudition8;
using VcuAudition16Spec = set_spec::VoiceAudition16;
using VcuElement8Spec = set_spec::VoiceElement8;
using VcuElement16Spec = set_spec::VoiceElement16;
using VcuConnectSpec = set_spec::VoiceInsertion8;
using VcuInsLSpec = set_spec::VoiceInsertionL16;
using VcuInsASpec = set_spec::VoiceInsertionA16;
using VcuInsBSpec = set_spec::VoiceInsertionB16;

// What left through the bridge, comparable as a whole.
using VcuEntry = std::tuple<SentKind, UINT32, Bytes>;

// The command word already has the part number in its low bits, so two parts' records differ here
// even when their eight bytes are equal.
VcuEntry vcuTg(UINT32 command, Bytes record) { return {SentKind::Tg, command, std::move(record)}; }
VcuEntry vcuSysEx(Bytes message) { return {SentKind::Common, SysExRecordKindCommon, std::move(message)}; }
// An edit flag entry has no bytes; the part number takes the place that the command word has in a
// record. VcuEditFlagLog produces these entries.
VcuEntry vcuEdit(UINT32 part) { return {SentKind::EditFlag, part, {}}; }
// In multi state the tests expect this message directly before a parameter change, with the part
// as its one data byte. In voice state it must be absent.
VcuEntry vcuPartSetControl(UINT8 part) {
    return vcuSysEx({0xF0, 0x43, vcuStatus, 0x7F, 0x03, 0x0D, 0x00, 0x00, part, 0xF7});
}
// A parameter change to the address with the data bytes.
VcuEntry vcuChange(UINT8 high, UINT8 mid, UINT8 low, Bytes data) {
    // With address 40 00 40 and data {100} this gives F0 43 12 7F 03 40 00 40 64 F7. Data bytes
    // must already be split into 7-bit values by the caller, since a set top bit would not be a
    // data byte inside a system exclusive message.
    Bytes m{0xF0, 0x43, vcuStatus, 0x7F, 0x03, high, mid, low};
    m.insert(m.end(), data.begin(), data.end());
    m.push_back(0xF7);
    return vcuSysEx(std::move(m));
}
template <std::size_t N> VcuEntry vcuChangeAt(SysExAddressTable<N> const& table, UINT32 index, Bytes data) {
    SysExAddress a;
    // EXPECT is used because ASSERT needs a function returning void. A failed lookup is therefore
    // reported with its index, but the test carries on.
    EXPECT_TRUE(sysExAddressOf(table, index, a)) << "no address at " << index;
    return vcuChange(a.high, a.mid, a.low, std::move(data));
}
// A record of the 8-bit form: code bytes (the TG codes are all 00 here), 00 00 00 v.
Bytes vcuRecord8(UINT8 codeByte1, UINT8 value) { return {0, codeByte1, 0, 0, 0, 0, 0, value}; }
// The 16-bit form: 00 00 high low.
Bytes vcuRecord16(UINT8 codeByte1, UINT16 value) {
    // The value is split at bit 8, unlike the effect form below, which splits at bit 7. For
    // example 0x8310 gives the last two bytes 83 10.
    return {0, codeByte1, 0, 0, 0, 0, static_cast<UINT8>(value >> 8), static_cast<UINT8>(value & 0xFF)};
}
// An effect parameter: 00 00 (v >> 7) (v & 0x7F), bit 14 set during a preset change.
Bytes vcuEffectRecord(UINT8 unit, UINT16 value, bool presetChange) {
    // Bit 14 ends up as the top bit of the high byte after the shift by 7. Value 0x21 in a preset
    // change becomes 0x4021 and gives 80 21; without the change it gives 00 21. A value above 127
    // spreads over both bytes: 200 gives 01 48.
    UINT16 const v = presetChange ? static_cast<UINT16>(value | 0x4000) : value;
    return {0, unit, 0, 0, 0, 0, static_cast<UINT8>((v >> 7) & 0xFF), static_cast<UINT8>(v & 0x7F)};
}

std::vector<VcuEntry> vcuLog(RecordingBridge const& bridge) {
    std::vector<VcuEntry> out;
    for (auto const& s : bridge.log) out.emplace_back(s.kind, s.word, s.bytes);
    return out;
}

// Records, with the group current at that moment, what an updater is handed.
class VcuRecorder : public ModelSrv_tollan::ModelUpdater<UINT8> {
public:
    // The group tool is held by reference and must outlive the recorder. VcuRig ensures this by
    // keeping it inside side, which is declared before the recorders.
    explicit VcuRecorder(GroupIdManagementTool& group) : group_(group) {}
    struct Call {
        UINT8 value;
        UINT32 index;
        UINT32 group;
        bool operator==(Call const&) const = default;
    };
    // The group is read during the call, because the updater under test switches to a derived
    // group just for the forwarding and has put the old one back by the time a test could look.
    // The using line below keeps the base class's other update overloads visible, which this
    // override would otherwise hide.
    void update(ModelSrv_tollan::ModelPart*, UINT8 const& value, UINT32 index) override {
        calls.push_back({value, index, group_.current()});
    }
    using ModelSrv_tollan::ModelUpdater<UINT8>::update;
    std::vector<Call> calls;

private:
    GroupIdManagementTool& group_;
};

// Puts "Mode Edit/Compare" set to on into the bridge's log, so its order shows.
class VcuEditFlagLog : public ModelSrv_tollan::ModelUpdater<UINT8> {
public:
    VcuEditFlagLog(RecordingBridge& bridge, UINT32 part) : bridge_(bridge), part_(part) {}
    void update(ModelSrv_tollan::ModelPart*, UINT8 const& value, UINT32 index) override {
        // Only index 0 changing to on is logged. Switching the flag off, as resetEdit does,
        // therefore leaves no entry, nor does a change to another parameter of the same block.
        if (index == 0 && value == EditFlag_On) bridge_.editFlag(part_);
    }
    using ModelSrv_tollan::ModelUpdater<UINT8>::update;

private:
    RecordingBridge& bridge_;
    UINT32 part_;
};

// The voice updater set as the controller wires it, over the live models.
struct VcuRig {
    // All members, updaters included, are already built when this body runs, so the specs can be
    // given their assistant here. The edit flag logs are attached for every part, whether or not a
    // test attaches that part's voice, so an unexpected raise on another part would show up in the
    // log too.
    explicit VcuRig(UINT32 mode) : side(mode) {
        side.setDeviceSetting(2);
        // Every part a normal voice with its initial values.
        side.core.voice()->initialize();
        insASpec.initAssistant(&side.assistant);
        insBSpec.initAssistant(&side.assistant);
        auto& parts = additional().voice.parts;
        for (UINT32 p = 0; p < parts.getElementCount(); ++p) {
            // The logs are held by pointer because the blocks keep the address of each subscriber.
            // Growing the vector moves the pointers but not the objects.
            editLogs.push_back(std::make_unique<VcuEditFlagLog>(side.bridge, p));
            attach(parts[p].param8, *editLogs.back());
        }
    }
    // This body runs before any member is destroyed, so blocks and updaters both still exist while
    // they are unsubscribed. The order is the reverse of attaching.
    ~VcuRig() {
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) (*it)();
    }

    // Subscribes and stores the matching unsubscribe. The stored function holds both by reference,
    // so the block and the updater must live until the rig's destructor has run; an updater local
    // to a test is called directly instead of being attached here.
    template <class Block, class Updater> void attach(Block& block, Updater& updater) {
        block.subscribe(&updater);
        undo.push_back([&block, &updater] { block.unsubscribe(&updater); });
    }
    // Every updater of the set to the blocks of one part's voice.
    void attachVoice(UINT32 part) {
        // The same updater objects serve each part and each element that is attached, so an
        // updater has to work out part and element from the block it is called with. Attach after
        // preparing model values: from here on a changed value is announced and adds entries to
        // the log.
        VoiceParameterModel& v = voice(part);
        attach(v.common.param8, common);
        attach(v.common.name, name);
        attach(v.common.type, type);
        for (UINT32 e = 0; e < v.elements.getElementCount(); ++e) {
            attach(v.elements[e].param8, element8);
            attach(v.elements[e].param16, element16);
        }
        attach(v.audition.param8, audition8);
        attach(v.audition.param16, audition16);
        attach(v.insertion.param8, connect);
        attach(v.insertion.param16, insL);
        // Blocks 0 and 1 have the same layout but separate updaters, since each keeps its own
        // presetChange state and uses its own address table.
        attach(v.insertion.blocks[0].param16, insA);
        attach(v.insertion.blocks[1].param16, insB);
    }
    VcuRecorder& recordMultiPart(UINT32 part) {
        // The returned reference stays valid when more recorders are added, because the vector
        // owns pointers. The recorder stands where the multi part's own updater would be, so a
        // test sees what is forwarded there.
        recorders.push_back(std::make_unique<VcuRecorder>(side.group));
        attach(side.core.multi()->parts[part].param8, *recorders.back());
        return *recorders.back();
    }

    AdditionalParameterModel& additional() { return *side.core.additional(); }
    VoiceParameterModel& voice(UINT32 part) { return *side.core.voice(part); }
    ModelParams<UINT16>& insBlock(UINT32 part, UINT32 block) { return voice(part).insertion.blocks[block].param16; }
    std::vector<VcuEntry> log() const { return vcuLog(side.bridge); }
    void clear() { side.bridge.log.clear(); }
    // "Mode Edit/Compare" of the part off again (and the log emptied), so the next
    // edit shows.
    void resetEdit(UINT32 part) {
        // The flag has to go off first, because a voice edit made while it is already on adds no
        // further edit entry; the switch group test shows this with its second change. Clearing
        // the log afterwards removes whatever the reset itself caused.
        additional().voice.parts[part].param8.set(0, 0);
        clear();
    }
    void setBypass(UINT8 on) { additional().efSwitch.param8.set(on, 2, true); }
    // An effect type chosen while nothing listens.
    void setEffectType(UINT32 part, UINT32 block, UINT16 msb, UINT16 lsb) {
        // Indices 0 and 1 hold the two halves of the effect type. Call this before attachVoice, or
        // the insertion updaters react to the two writes and the log no longer starts empty.
        insBlock(part, block).set(msb, 0, true);
        insBlock(part, block).set(lsb, 1, true);
    }
    UINT16 typeData(UINT32 part, UINT32 block) {
        UINT16 msb = 0, lsb = 0;
        insBlock(part, block).get(msb, 0);
        insBlock(part, block).get(lsb, 1);
        // Joins the halves as a tone generator record carries them: 3 and 16 give 0x0310, and 2
        // and 64 give 0x0240.
        return static_cast<UINT16>((msb << 8) + lsb);
    }
    UINT32 tgRecords() const { return side.tg.recordCount(); }
    Bytes tgRecord(UINT32 n) const {
        // Records lie one after another behind the event header, so record n starts at the header
        // size plus n times the record size. There is no bounds check; tests assert the record
        // count before reading.
        UINT8 const* p = side.tg.convertToPointer(EvtSrv_tollan::EventHeaderSize + n * TGInterfaceBuffer::RecordSize);
        return Bytes(p, p + TGInterfaceBuffer::RecordSize);
    }

    // Declared first, so it is built before and destroyed after everything below. The updaters,
    // voiceNode and units take pointers into it in their initialisers, which makes the order of
    // these members significant.
    ConvertSide side;
    VcuNameSpec nameSpec;
    VcuCommonSpec commonSpec;
    VcuAudition8Spec audition8Spec;
    VcuAudition16Spec audition16Spec;
    VcuElement8Spec element8Spec;
    VcuElement16Spec element16Spec;
    VcuConnectSpec connectSpec;
    VcuInsLSpec insLSpec;
    VcuInsASpec insASpec;
    VcuInsBSpec insBSpec;
    AdditionalParameterModel::VoiceNode* voiceNode = &side.core.additional()->voice;
    InsertionUnitManagementTool* units = side.core.insUnitTool();

    // The updaters share one assistant, one record buffer and one message buffer from side. Only
    // those that can give records receive a code table and the record buffer, and only the
    // insertion updaters receive the unit tool, because their records name a unit.
    VoiceCommonNameConvertUpdater name{nameSpec, &side.assistant, &side.sysEx, voiceNode};
    // Has neither buffer nor voice node, just the assistant, through which it also reaches the
    // send tools. That is why removing those tools on the assistant is enough to silence it.
    VoiceCommonTypeConvertUpdater type{&side.assistant};
    VoiceCommonParam8ConvertUpdater common{commonSpec, &tgiVoiceCommonParam8Table, &side.assistant, &side.tg,
                                           &side.sysEx, voiceNode};
    VoiceAuditionParam8ConvertUpdater audition8{audition8Spec, &side.assistant, &side.sysEx, voiceNode};
    VoiceAuditionParam16ConvertUpdater audition16{audition16Spec, &side.assistant, &side.sysEx, voiceNode};
    VoiceElementParam8ConvertUpdater element8{element8Spec, &tgiVoiceElementParam8Table, &side.assistant, &side.tg,
                                              &side.sysEx, voiceNode};
    VoiceElementParam16ConvertUpdater element16{element16Spec, &tgiVoiceElementParam16Table, &side.assistant,
                                                &side.tg, &side.sysEx, voiceNode};
    EffectInsertionParam8ConvertUpdater connect{connectSpec, &tgiEffectInsertionParam8Table, &side.assistant,
                                                &side.tg, &side.sysEx, voiceNode, units};
    EffectInsertionLParam16ConvertUpdater insL{insLSpec, &tgiEffectInsertionLParam16Table, &side.assistant, &side.tg,
                                               &side.sysEx, voiceNode, units};
    EffectInsertionAParam16ConvertUpdater insA{insASpec, &tgiEffectInsertionAParam16Table, &side.assistant, &side.tg,
                                               &side.sysEx, voiceNode, units};
    EffectInsertionBParam16ConvertUpdater insB{insBSpec, &tgiEffectInsertionBParam16Table, &side.assistant, &side.tg,
                                               &side.sysEx, voiceNode, units};

    std::vector<std::unique_ptr<VcuEditFlagLog>> editLogs;
    std::vector<std::unique_ptr<VcuRecorder>> recorders;
    std::vector<std::function<void()>> undo;
};

// The part number is combined into the low bits, so a voice record for part 3 has command
// 0xF0000703.
constexpr UINT32 vcuVoiceCommand = 0xF0000700;
constexpr UINT32 vcuInsertionCommand = 0xF0000600;

// ===========================================================================
// Voice common

TEST(VoiceCommonConvert, MultiStateChangeIsRecordThenPartSetControlThenChangeThenEditFlag) {
    // Multi state gives the longest sequence, and the comparison covers the whole log, so an
    // extra, missing or swapped entry fails. The part set control has to come before the change,
    // whose own address does not say which part is meant.
    VcuRig rig(vcuMultiState);
    rig.attachVoice(3);
    rig.voice(3).common.param8.set(100, 23, true); // "Volume"
    EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{
                             vcuTg(vcuVoiceCommand | 3, vcuRecord8(0, 100)),
                             vcuPartSetControl(3),
                             vcuChange(0x40, 0x00, 0x40, {100}),
                             vcuEdit(3),
                         }));
    EXPECT_EQ(rig.tgRecords(), 0u); // the sent record left the shared buffer
}

TEST(VoiceCommonConvert, VoiceStateChangeHasNoPartSetControl) {
    VcuRig rig(vcuVoiceState);
    rig.attachVoice(0);
    rig.voice(0).common.param8.set(90, 23, true);
    EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{
                             vcuTg(vcuVoiceCommand | 0, vcuRecord8(0, 90)),
                             vcuChange(0x40, 0x00, 0x40, {90}),
                             vcuEdit(0),
                         }));
}

// Stored 0 goes into the record as 1 and stored 1 as 0, while the parameter change carries the
// stored value unaltered. Inverting before both outputs are made would break the message.
TEST(VoiceCommonConvert, MonoPolyModeIsInvertedForTheToneGeneratorOnly) {
    struct Case {
        UINT8 stored;
        UINT8 tgData;
    };
    for (Case c : {Case{0, 1}, Case{1, 0}}) {
        VcuRig rig(vcuVoiceState);
        rig.attachVoice(1);
        rig.voice(1).common.param8.set(c.stored, 25, true);
        EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{
                                 vcuTg(vcuVoiceCommand | 1, vcuRecord8(0, c.tgData)),
                                 vcuChange(0x40, 0x00, 0x42, {c.stored}),
                                 vcuEdit(1),
                             }))
            << "stored " << int(c.stored);
    }
}

// These values belong to the part, so in voice state they are handed to the updater of the multi
// part's block instead of giving a voice record. Each pair maps a voice index to its multi index,
// for example 5 to 12. The mapping is not a fixed offset: 12 goes to 48 but 13 goes to 50.
TEST(VoiceCommonConvert, PartLevelValuesGoToTheMultiPartUpdaterUnderGroup39AndGiveNoVoiceRecord) {
    struct Case {
        UINT32 voiceIndex;
        UINT32 multiIndex;
    };
    Case const cases[] = {{5, 12},  {6, 17},  {7, 43},  {8, 44},  {9, 45},  {10, 46},
                          {11, 47}, {12, 48}, {13, 50}, {14, 51}, {15, 52}, {16, 53}};
    VcuRig rig(vcuVoiceState);
    rig.attachVoice(2);
    VcuRecorder& multiPart = rig.recordMultiPart(2);
    auto& multiBlock = rig.side.core.multi()->parts[2].param8;
    for (Case c : cases) {
        rig.resetEdit(2);
        multiPart.calls.clear();
        UINT8 before = 0;
        multiBlock.get(before, c.multiIndex);
        // Points the block at index 0 first, so the later check of the current index shows a move
        // made by the updater and not a position left from reading the value above or from the
        // previous pass.
        multiBlock[0];

        rig.voice(2).common.param8.set(70, c.voiceIndex, true);

        // Exactly one call, and under the derived group, so that the receiving updater can tell it
        // from an edit by the user. The value 70 arrives here although the multi model is not
        // written, as the comparison of before and after confirms.
        EXPECT_EQ(multiPart.calls, (std::vector<VcuRecorder::Call>{{70, c.multiIndex, GroupId_Derived}}))
            << "voice index " << c.voiceIndex;
        EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{
                                 vcuChangeAt(sysExNormalVoiceCommonParam8Table, c.voiceIndex, {70}),
                                 vcuEdit(2),
                             }))
            << "voice index " << c.voiceIndex;
        EXPECT_EQ(multiBlock.getCurrentIndex(), c.multiIndex) << "the block is pointed at the parameter";
        UINT8 after = 0;
        multiBlock.get(after, c.multiIndex);
        EXPECT_EQ(after, before) << "the multi model keeps its value";
        // The derived group must be limited to the forwarding. If it stayed current, the next edit
        // would be handled as derived and would lose its message.
        EXPECT_EQ(rig.side.group.current(), GroupId_Edit);
    }
}

TEST(VoiceCommonConvert, DrumNoteShiftReachesTheMultiPartAs64) {
    VcuRig rig(vcuVoiceState);
    // Set before attaching, because a type change with the type updater listening gives records of
    // its own, which would come first in the log.
    rig.voice(2).common.type.set(VoiceParameterModel::VoiceType_Drum);
    rig.attachVoice(2);
    VcuRecorder& multiPart = rig.recordMultiPart(2);
    // A drum voice has no "Note Shift" of its own: its block does not announce it,
    // so the value arrives as a job or a request hands it over.
    auto& block = rig.voice(2).common.param8;
    // The updater replaces the 50 it is given with 64 before forwarding it to multi index 17. The
    // edit flag is still raised, although no message goes out.
    rig.common.update(&block, 50, 6);
    EXPECT_EQ(multiPart.calls, (std::vector<VcuRecorder::Call>{{64, 17, GroupId_Derived}}));
    // No message: the drum voice's table has no address for it.
    EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{vcuEdit(2)}));

    // The counterpart with a normal voice: the same call forwards 50 unchanged, so the replacement
    // depends on the voice type and not on the index alone.
    VcuRig normal(vcuVoiceState);
    normal.attachVoice(2);
    VcuRecorder& normalPart = normal.recordMultiPart(2);
    normal.common.update(&normal.voice(2).common.param8, 50, 6);
    EXPECT_EQ(normalPart.calls, (std::vector<VcuRecorder::Call>{{50, 17, GroupId_Derived}}));
}

TEST(VoiceCommonConvert, PartLevelValueInMultiStateReachesNoMultiPart) {
    VcuRig rig(vcuMultiState);
    rig.attachVoice(4);
    VcuRecorder& multiPart = rig.recordMultiPart(4);
    // In multi state the value is not forwarded and there is no record in its place, but the
    // message, its part set control and the edit flag still go out.
    rig.voice(4).common.param8.set(30, 5, true); // "Pan"
    EXPECT_TRUE(multiPart.calls.empty());
    EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{
                             vcuPartSetControl(4),
                             vcuChange(0x40, 0x00, 0x1F, {30}),
                             vcuEdit(4),
                         }));
}

TEST(VoiceCommonConvert, PartLevelValueFollowsTheGatesOfTheRecordItReplaces) {
    {
        // Answering a request: the message only.
        VcuRig rig(vcuVoiceState);
        rig.attachVoice(0);
        VcuRecorder& multiPart = rig.recordMultiPart(0);
        // The scope sets the group for the rest of this block and ends before the rig is
        // destroyed, since it is declared after it. While a request is answered the forwarding and
        // the edit flag are both held back, just as a record would be.
        GroupIdScope request(rig.side.group, GroupId_AnswerRequest);
        rig.voice(0).common.param8.set(30, 5, true);
        EXPECT_TRUE(multiPart.calls.empty());
        EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{vcuChange(0x40, 0x00, 0x1F, {30})}));
    }
    {
        // A bulk for the tone generator: forwarded, nothing else, nothing collected.
        VcuRig rig(vcuVoiceState);
        rig.attachVoice(0);
        VcuRecorder& multiPart = rig.recordMultiPart(0);
        // A bulk normally collects a record in the shared buffer. A part-level value has none, so
        // it is still forwarded, while the log and the buffer both stay empty.
        rig.side.action.on(ActionStatus_Execut_SendTgiBulk);
        rig.voice(0).common.param8.set(30, 5, true);
        EXPECT_EQ(multiPart.calls, (std::vector<VcuRecorder::Call>{{30, 12, GroupId_Derived}}));
        EXPECT_TRUE(rig.log().empty());
        EXPECT_EQ(rig.tgRecords(), 0u);
    }
}

TEST(VoiceCommonConvert, BulkCollectsRecordsAndSendsNothing) {
    VcuRig rig(vcuMultiState);
    rig.attachVoice(6);
    rig.side.action.on(ActionStatus_Execut_SendTgiBulk);
    // Bulk drawing uses the same conversion as live sending but leaves the records in the buffer
    // in edit order. Even in multi state no part set control, message or edit flag appears.
    rig.voice(6).common.param8.set(5, 23, true);
    rig.voice(6).common.param8.set(0, 25, true);
    EXPECT_TRUE(rig.log().empty());
    ASSERT_EQ(rig.tgRecords(), 2u);
    EXPECT_EQ(rig.tgRecord(0), vcuRecord8(0, 5));
    EXPECT_EQ(rig.tgRecord(1), vcuRecord8(0, 1)); // mono/poly inverted here too
}

// Voice indices 17 and 18 are the two knobs, whose control numbers are read from system parameters
// 35 and 36. Turning knob 1 to 90 with control number 16 must play control 16 with value 90 on
// part 4. Control number 0 plays nothing, and neither does a value that itself came from a control
// change, which would otherwise be sent round again.
TEST(VoiceCommonConvert, AssignableKnobPlaysTheAssignedControlChange) {
    using CC = RecordingAssistant::ControlChange;
    struct Case {
        char const* what;
        UINT32 state;
        UINT32 index;
        UINT8 assign1;
        UINT8 assign2;
        bool fromControlChange;
        std::vector<CC> expected;
    };
    std::vector<Case> const cases = {
        {"knob 1", vcuVoiceState, 17, 16, 33, false, {{16, 90, GroupId_Edit, 4}}},
        {"knob 2", vcuVoiceState, 18, 16, 33, false, {{33, 90, GroupId_Edit, 4}}},
        {"control number 0", vcuVoiceState, 17, 0, 33, false, {}},
        {"value came from a control change", vcuVoiceState, 17, 16, 33, true, {}},
        {"multi state", vcuMultiState, 17, 16, 33, false, {}},
    };
    for (auto const& c : cases) {
        VcuRig rig(c.state);
        auto& system = rig.side.core.system()->system.param8;
        // Both numbers are set in each case, and to different values, so taking the wrong knob's
        // assignment gives a visible mismatch.
        system.set(c.assign1, 35, true);
        system.set(c.assign2, 36, true);
        rig.attachVoice(4);
        if (c.fromControlChange) rig.side.action.on(ActionStatus_Execut_AsgnValFromCC);
        rig.voice(4).common.param8.set(90, c.index, true);
        EXPECT_EQ(rig.side.assistant.controlChanges, c.expected) << c.what;
    }
    // The knob value still goes out as its own change first.
    VcuRig rig(vcuVoiceState);
    rig.attachVoice(4);
    rig.voice(4).common.param8.set(90, 17, true);
    EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{vcuChange(0x40, 0x00, 0x39, {90}), vcuEdit(4)}));
}

TEST(VoiceCommonConvert, ReflectingStoredDataGivesTheRecordOnly) {
    VcuRig rig(vcuMultiState);
    rig.attachVoice(3);
    // The same edit as in the first test of this group, but with stored data being reflected. The
    // tone generator has to follow, whereas the message and the edit flag would wrongly report the
    // voice as edited.
    rig.side.action.on(ActionStatus_Execut_ReflectVoice);
    rig.voice(3).common.param8.set(100, 23, true);
    EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{vcuTg(vcuVoiceCommand | 3, vcuRecord8(0, 100))}));
}

// ===========================================================================
// Name and type

TEST(VoiceNameConvert, EveryCharacterFollowsThePartSetControl) {
    // The array is longer than the text, and C++ fills the rest with zeros, so the characters
    // after "Ab" are expected as 0. Each of the 20 characters has a message of its own, at the
    // address of its position and with its own part set control, and a single edit flag follows
    // the last one: 41 entries in all.
    VcuRig rig(vcuMultiState);
    rig.attachVoice(6);
    char text[VoiceParameterModel::NameSize] = "Ab";
    auto& leaf = rig.voice(6).common.name;
    leaf.setToServer(text, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), true);
    std::vector<VcuEntry> expected;
    for (UINT8 i = 0; i < 20; ++i) {
        expected.push_back(vcuPartSetControl(6));
        UINT8 const c = i < 2 ? static_cast<UINT8>(text[i]) : 0;
        expected.push_back(vcuChange(0x40, 0x00, i, {c}));
    }
    expected.push_back(vcuEdit(6));
    EXPECT_EQ(rig.log(), expected);
}

TEST(VoiceNameConvert, VoiceStateSendsTheCharactersAlone) {
    VcuRig rig(vcuVoiceState);
    rig.attachVoice(0);
    char text[VoiceParameterModel::NameSize] = "Z";
    auto& leaf = rig.voice(0).common.name;
    leaf.setToServer(text, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), true);
    auto const log = rig.log();
    // Twenty characters and one edit flag. The size is asserted first because the fixed positions
    // below would otherwise read past the end.
    ASSERT_EQ(log.size(), 21u);
    EXPECT_EQ(log[0], vcuChange(0x40, 0x00, 0x00, {'Z'}));
    EXPECT_EQ(log[19], vcuChange(0x40, 0x00, 0x13, {0}));
    EXPECT_EQ(log[20], vcuEdit(0));
}

// Answering a request holds back other records, yet a type change still gives its three here, with
// no message and no edit flag. Only the middle record depends on the type: 127 for a drum voice
// and 0 for a normal one.
TEST(VoiceTypeConvert, TypeAsksForTheBulkTriggerOfItsKindWhateverTheGroup) {
    VcuRig rig(vcuMultiState);
    rig.attachVoice(5);
    GroupIdScope request(rig.side.group, GroupId_AnswerRequest);
    rig.voice(5).common.type.set(VoiceParameterModel::VoiceType_Drum);
    EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{
                             vcuTg(0xF0000205, {0, 0, 0, 0, 0, 0, 0, 63}),
                             vcuTg(0xF0000205, {0, 0, 0, 0, 0, 0, 0, 127}),
                             vcuTg(0xF0000205, {0, 0, 0, 0, 0, 0, 0, 5}),
                         }));
    rig.clear();
    rig.voice(5).common.type.set(VoiceParameterModel::VoiceType_Normal);
    EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{
                             vcuTg(0xF0000205, {0, 0, 0, 0, 0, 0, 0, 63}),
                             vcuTg(0xF0000205, {0, 0, 0, 0, 0, 0, 0, 0}),
                             vcuTg(0xF0000205, {0, 0, 0, 0, 0, 0, 0, 5}),
                         }));
}

TEST(VoiceTypeConvert, WithoutSendToolsNothingIsSent) {
    VcuRig rig(vcuMultiState);
    rig.attachVoice(5);
    // Removed after attaching, so the updater must ask the assistant for the tools at the time of
    // the update and accept that there are none.
    rig.side.assistant.setSendMessageTools(nullptr);
    rig.voice(5).common.type.set(VoiceParameterModel::VoiceType_Drum);
    EXPECT_TRUE(rig.log().empty());
}

// ===========================================================================
// Elements

TEST(VoiceElementConvert, RecordCarriesTheElementAndTheCommandThePart) {
    VcuRig rig(vcuMultiState);
    rig.attachVoice(3);
    // Element and part travel separately. In the record, element 5 is the second byte and part 3
    // is in the command; in the message, element 5 is the middle address byte and part 3 appears
    // only in the part set control before it.
    rig.voice(3).elements[5].param8.set(30, 6, true); // "Pan"
    EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{
                             vcuTg(vcuVoiceCommand | 3, vcuRecord8(5, 30)),
                             vcuPartSetControl(3),
                             vcuChange(0x41, 0x05, 0x08, {30}),
                             vcuEdit(3),
                         }));
}

// A sink that drops tone-generator commands gets no record drawn for it: the
// voice edits give the same changes and edit flags in the same order, and the
// shared record buffer is left as it was. A sink that takes them gets them all.
TEST(VoiceElementConvert, RecordsAreDrawnOnlyForASinkThatTakesThem) {
    struct Edit {
        char const* what;
        std::function<void(VcuRig&)> apply;
    };
    std::vector<Edit> const edits = {
        {"common volume", [](VcuRig& rig) { rig.voice(3).common.param8.set(100, 23, true); }},
        {"element pan", [](VcuRig& rig) { rig.voice(3).elements[5].param8.set(30, 6, true); }},
        {"element switch", [](VcuRig& rig) { rig.voice(3).elements[1].param8.set(1, 0, true); }},
    };
    for (UINT32 state : {vcuMultiState, vcuVoiceState}) {
        for (auto const& edit : edits) {
            SCOPED_TRACE(std::string(edit.what) + (state == vcuMultiState ? " in multi" : " in voice"));
            std::vector<VcuEntry> logs[2];
            for (bool takes : {true, false}) {
                VcuRig rig(state);
                rig.attachVoice(3);
                rig.side.bridge.takesTg = takes;
                // Measured after attaching and directly before the edit, so that a difference can
                // only come from the edit. Comparing the used size also catches a record that was
                // drawn into the buffer but not sent.
                UINT32 const usedBefore = rig.side.tg.getSizeIncludeHeader();
                edit.apply(rig);
                // The bool is the index: logs[1] is from the sink that takes records and logs[0]
                // from the one that drops them.
                logs[takes] = rig.log();
                if (!takes) {
                    EXPECT_EQ(rig.side.tg.getSizeIncludeHeader(), usedBefore);
                }
            }
            std::vector<VcuEntry> withoutRecords;
            for (auto const& e : logs[true])
                if (std::get<0>(e) != SentKind::Tg) withoutRecords.push_back(e);
            // Guards the comparison below. If the edit gave no record at all, both logs would
            // match without showing anything about dropped records.
            EXPECT_NE(withoutRecords.size(), logs[true].size()) << "the edit gives a record to a sink that takes them";
            EXPECT_EQ(logs[false], withoutRecords);
        }
    }
}

// A whole element image (as a document or a recall stores it) raises the part's
// edit flag right after its first changed value, and every later image or single
// edit raises it again once it was lowered in between.
TEST(VoiceElementConvert, AWholeImageRaisesTheEditFlagAtItsFirstChangeAndEachImageAgain) {
    VcuRig rig(vcuVoiceState);
    rig.attachVoice(3);
    auto& block = rig.voice(3).elements[5].param8;
    std::vector<UINT8> image(block.getMemorySize(ModelSrv_tollan::ModelPartIndex_All));
    // The image starts as a copy of the block's current values, so storing it later changes just
    // the two parameters overwritten in it. That is what makes two changes the expected number.
    ASSERT_EQ(block.serialize(image.data(), ModelSrv_tollan::ModelPartIndex_All), image.size());
    auto store = [&](UINT8 pan, UINT8 alternatePan) {
        image[6] = pan;           // "Pan"
        image[8] = alternatePan;  // "Alternate Pan Depth"
        block.setMemoryImage(image.data(), static_cast<UINT32>(image.size()), false,
                             ModelSrv_tollan::ModelPartIndex_All);
    };
    auto expectOneRaiseAfterTheFirstChange = [&](char const* what) {
        SCOPED_TRACE(what);
        std::vector<VcuEntry> const log = rig.log();
        std::vector<std::size_t> changes, raises;
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (std::get<0>(log[i]) == SentKind::EditFlag) raises.push_back(i);
            if (std::get<0>(log[i]) == SentKind::Common) changes.push_back(i);
        }
        // Exactly two messages and one raise are required, with the raise between the messages.
        // Records are not counted, as their positions do not matter here. The sizes are asserted
        // first because the entries are then read by position.
        ASSERT_EQ(changes.size(), 2u);
        ASSERT_EQ(raises.size(), 1u);
        EXPECT_EQ(log[raises[0]], vcuEdit(3));
        EXPECT_GT(raises[0], changes[0]);
        EXPECT_LT(raises[0], changes[1]);
    };
    rig.clear();
    store(30, 40);
    expectOneRaiseAfterTheFirstChange("first image");
    rig.resetEdit(3);
    // Both values differ from the previous image. Repeating 30 and 40 would change nothing in the
    // block, and there would be no changes to place the raise against.
    store(31, 41);
    expectOneRaiseAfterTheFirstChange("next image");
    rig.resetEdit(3);
    block.set(32, 6);
    EXPECT_EQ(rig.log().back(), vcuEdit(3));
    UINT8 flag = 0;
    rig.additional().voice.parts[3].param8.get(flag, 0);
    EXPECT_EQ(flag, EditFlag_On);
}

TEST(VoiceElementConvert, ElementNumberReplacesCodeByteOneOnly) {
    // Four distinct bytes, because the real codes are all 00 and could not show which byte is
    // replaced. With element 2 the record starts A1 02 C3 D4: only B2 gives way to the element.
    // The array is static so that the constexpr table can hold its address.
    static constexpr unsigned char code[4] = {0xA1, 0xB2, 0xC3, 0xD4};
    static constexpr TGInterfaceTable<136> table = [] {
        TGInterfaceTable<136> t{0xF0000700, {}};
        t.codes[6] = code;
        return t;
    }();
    VcuRig rig(vcuVoiceState);
    VoiceElementParam8ConvertUpdater updater{rig.element8Spec, &table,         &rig.side.assistant, &rig.side.tg,
                                             &rig.side.sysEx,  rig.voiceNode};
    // Called directly on a part that was not attached, so the part number 7 in the command must
    // come from the block itself. Only the first entry is checked, as the message and the edit
    // flag are covered elsewhere.
    updater.update(&rig.voice(7).elements[2].param8, 30, 6);
    ASSERT_FALSE(rig.log().empty());
    EXPECT_EQ(rig.log()[0], vcuTg(0xF0000707, {0xA1, 0x02, 0xC3, 0xD4, 0, 0, 0, 30}));
}

// What goes out is the stored switch combined with solo and mute from the editor's own model. With
// solo on, only the current element sounds and mute is ignored; with solo off, mute decides. With
// element 5 current and soloed, element 3 goes out as 0 although 1 was stored. A drum voice
// ignores both.
TEST(VoiceElementConvert, ElementSwitchIsSentAsTheEditorLetsItSound) {
    struct Case {
        char const* what;
        UINT32 element;
        UINT8 solo;
        UINT8 currentElement;
        UINT8 mute;
        bool drum;
        UINT8 expected;
    };
    Case const cases[] = {
        {"solo on another element", 3, 1, 5, 0, false, 0},
        {"solo on this element", 5, 1, 5, 0, false, 1},
        {"solo wins over mute", 5, 1, 5, 1, false, 1},
        {"muted", 3, 0, 5, 1, false, 0},
        {"neither", 3, 0, 5, 0, false, 1},
        {"drum key, solo elsewhere", 3, 1, 5, 0, true, 1},
        {"drum key, muted", 3, 0, 5, 1, true, 1},
    };
    for (Case const& c : cases) {
        VcuRig rig(vcuVoiceState);
        if (c.drum) rig.voice(1).common.type.set(VoiceParameterModel::VoiceType_Drum);
        auto& part = rig.additional().voice.parts[1];
        // Solo is a setting of the part, the current element is shared by all parts, and mute
        // belongs to the single element. All three are set before attaching, so they add nothing
        // to the log.
        part.param8.set(c.solo, 2, true);
        rig.additional().voice.param8.set(c.currentElement, 3, true);
        part.elements[c.element].param8.set(c.mute, 0, true);
        rig.attachVoice(1);
        auto& block = rig.voice(1).elements[c.element].param8;
        rig.element8.update(&block, 1, 0);
        // Normal and drum voices have different addresses for the switch. The middle byte is
        // replaced by the element number, and the message carries the value after solo and mute,
        // the same as the record does.
        auto const* address = c.drum ? SX::DRM::VE_ELEMENT_ASSIGN : SX::NML::VE_ELEMENT_ASSIGN;
        EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{
                                 vcuTg(vcuVoiceCommand | 1, vcuRecord8(static_cast<UINT8>(c.element), c.expected)),
                                 vcuChange(address[0], static_cast<UINT8>(c.element), address[2], {c.expected}),
                                 vcuEdit(1),
                             }))
            << c.what;

        // The bulk draw-up applies the same rule.
        rig.clear();
        // The live record has already left the buffer, so the one record counted now comes from
        // the bulk alone.
        rig.side.action.on(ActionStatus_Execut_SendTgiBulk);
        rig.element8.update(&block, 1, 0);
        ASSERT_EQ(rig.tgRecords(), 1u) << c.what;
        EXPECT_EQ(rig.tgRecord(0), vcuRecord8(static_cast<UINT8>(c.element), c.expected)) << c.what;
        EXPECT_TRUE(rig.log().empty()) << c.what;
    }
}

TEST(VoiceElementConvert, SwitchGroupsGoOutAsOneMask) {
    VcuRig rig(vcuVoiceState);
    auto& block = rig.voice(1).elements[2].param8;
    // Sets 1 and 4 on, LFO set 1 on, the others off.
    for (UINT32 index = 22; index <= 30; ++index)
        block.set(index == 22 || index == 25 || index == 28 ? 1 : 0, index, true);
    rig.attachVoice(1);

    // Indices 22 and 25 are already on, which is 1 + 8 = 9; index 23 adds 2 and the group goes out
    // as 0x0B. Below, index 28 gives 1 and index 30 adds 4, so the second group goes out as 0x05.
    // The edit flag follows the first change only, since it is still on at the second.
    block.set(1, 23, true); // set 2 on
    block.set(1, 30, true); // LFO set 3 on
    EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{
                             vcuTg(vcuVoiceCommand | 1, vcuRecord8(2, 0x0B)),
                             vcuChange(0x41, 0x02, 0x19, {0x00, 0x0B}),
                             vcuEdit(1),
                             vcuTg(vcuVoiceCommand | 1, vcuRecord8(2, 0x05)),
                             vcuChange(0x41, 0x02, 0x1B, {0x00, 0x05}),
                         }));
}

TEST(VoiceElementConvert, BulkDrawsEachSwitchGroupOnce) {
    VcuRig rig(vcuVoiceState);
    rig.attachVoice(0);
    rig.side.action.on(ActionStatus_Execut_SendTgiBulk);
    auto& block = rig.voice(0).elements[4].param8;
    // Nine switches are set but only two records are drawn, each at the last index of its group.
    // By then all the bits of the group are stored, so the masks are complete: 0x3F for six bits
    // and 0x07 for three.
    for (UINT32 index = 22; index <= 30; ++index) block.set(1, index, true);
    EXPECT_TRUE(rig.log().empty());
    ASSERT_EQ(rig.tgRecords(), 2u);
    EXPECT_EQ(rig.tgRecord(0), vcuRecord8(4, 0x3F)); // at index 27
    EXPECT_EQ(rig.tgRecord(1), vcuRecord8(4, 0x07)); // at index 30
}

TEST(VoiceElementConvert, WaveNumberHasNoRecordButItsChange) {
    VcuRig rig(vcuMultiState);
    rig.attachVoice(3);
    auto& block = rig.voice(3).elements[1].param16;
    block.set(300, 0, true);
    UINT16 stored = 0;
    block.get(stored, 0);
    // Makes sure the block took the value as given, because the expected bytes are worked out from
    // 300: 2 * 128 + 44, so 02 2C in the message.
    ASSERT_EQ(stored, 300);
    EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{
                             vcuPartSetControl(3),
                             vcuChange(0x41, 0x01, 0x03, {0x02, 0x2C}),
                             vcuEdit(3),
                         }));
    rig.side.action.on(ActionStatus_Execut_SendTgiBulk);
    block.set(301, 0, true);
    EXPECT_EQ(rig.tgRecords(), 0u);
}

TEST(VoiceElementConvert, WaveNumberDrawUpPutsTheElementInCodeByteOne) {
    // The standard table gives the wave number no record, so a table with a code is needed to
    // reach this path at all.
    static constexpr unsigned char code[4] = {0xA1, 0xB2, 0xC3, 0xD4};
    static constexpr TGInterfaceTable<1> table{0xF0000700, {code}};
    VcuRig rig(vcuVoiceState);
    VoiceElementParam16ConvertUpdater updater{rig.element16Spec, &table,         &rig.side.assistant, &rig.side.tg,
                                              &rig.side.sysEx,   rig.voiceNode};
    updater.update(&rig.voice(2).elements[6].param16, 0x1234, 0);
    ASSERT_FALSE(rig.log().empty());
    // The 16-bit value is split into whole bytes here, 12 and 34, not into 7-bit halves as in the
    // messages. Element 6 replaces the second code byte and part 2 is in the command.
    EXPECT_EQ(rig.log()[0], vcuTg(0xF0000702, {0xA1, 0x06, 0xC3, 0xD4, 0, 0, 0x12, 0x34}));
}

// ===========================================================================
// Audition

TEST(VoiceAuditionConvert, ChangesFollowThePartSetControlAndMarkTheVoice) {
    VcuRig rig(vcuMultiState);
    rig.attachVoice(7);
    auto& block8 = rig.voice(7).audition.param8;
    block8.set(70, 0, true);
    // The expected messages use the values read back from the block, so the test holds even if the
    // block adjusts what it is given.
    UINT8 shift = 0;
    block8.get(shift, 0);
    auto& block16 = rig.voice(7).audition.param16;
    block16.set(200, 0, true);
    UINT16 phrase = 0;
    block16.get(phrase, 0);
    // Audition values give no records, only messages. The 16-bit value is split at bit 7, so 200
    // would go out as 01 48. The second change brings its own part set control but no second edit
    // flag, as the flag is already on.
    EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{
                             vcuPartSetControl(7),
                             vcuChange(0x40, 0x07, 0x02, {shift}),
                             vcuEdit(7),
                             vcuPartSetControl(7),
                             vcuChange(0x40, 0x07, 0x00, {static_cast<UINT8>(phrase >> 7), static_cast<UINT8>(phrase & 0x7F)}),
                         }));

    rig.clear();
    // A wave bulk also silences both audition updaters, even in multi state.
    rig.side.action.on(ActionStatus_Execut_SendTgiBulkWave);
    block8.set(71, 0, true);
    block16.set(201, 0, true);
    EXPECT_TRUE(rig.log().empty());
}

// ===========================================================================
// Insertion connect type

TEST(VoiceInsertionConvert, ConnectTypeReplaysBlocksAAndBAsRecordsOnly) {
    VcuRig rig(vcuMultiState);
    // Bypass is switched off and both effect types are chosen before attaching, so the type
    // records below carry real types and the log begins with the connect type.
    rig.setBypass(0);
    rig.setEffectType(3, 0, 3, 16);
    rig.setEffectType(3, 1, 2, 64);
    rig.attachVoice(3);
    UINT8 const unit = 3; // the server gave part 3 unit 3

    rig.voice(3).insertion.param8.set(2, 0, true);

    std::vector<VcuEntry> expected = {
        vcuTg(vcuInsertionCommand | 3, vcuRecord8(unit, 2)),
        vcuPartSetControl(3),
        vcuChange(0x40, 0x00, 0x4E, {2}),
        vcuEdit(3),
    };
    // Replays block A and then block B. Indices 0 to 3 give no record, so each block starts at 4,
    // which sends the type with the top bit set: 0x8310 for A and 0x8240 for B. The other enabled
    // parameters follow with bit 14 set, because a preset change is then running. Nothing but
    // records is expected, as the user changed only the connect type.
    for (UINT32 b = 0; b < 2; ++b) {
        auto& block = rig.insBlock(3, b);
        auto* spec = block.getSpecification();
        UINT16 const type = rig.typeData(3, b);
        // A type of 0 would make the expected type record look the same as a bypassed one, so the
        // setup is checked first.
        ASSERT_NE(type, 0) << "block " << b;
        for (UINT32 i = 4; i < 21; ++i) {
            if (!spec->isEnableUpdate(i)) continue;
            if (i == 4) {
                expected.push_back(vcuTg(vcuInsertionCommand | 3, vcuRecord16(unit, 0x8000 | type)));
                continue;
            }
            UINT16 v = 0;
            block.get(v, i);
            expected.push_back(vcuTg(vcuInsertionCommand | 3, vcuEffectRecord(unit, v, true)));
        }
        // The block's initialisation ends the preset change with the type once more.
        expected.push_back(vcuTg(vcuInsertionCommand | 3, vcuRecord16(unit, 0x8000 | type)));
    }
    // Guards against a specification that enables almost nothing, in which case the replay would
    // hardly be tested.
    EXPECT_GT(expected.size(), 10u);
    EXPECT_EQ(rig.log(), expected);
    // The preset change has to be over in both blocks, or the next single edit would go out with
    // bit 14 set. The group must be back as well, or that edit would give no message.
    EXPECT_EQ(rig.insA.presetChange, 0);
    EXPECT_EQ(rig.insB.presetChange, 0);
    EXPECT_EQ(rig.side.group.current(), GroupId_Edit);
    EXPECT_EQ(rig.side.assistant.controlChanges.size(), 0u);
}

TEST(VoiceInsertionConvert, ConnectTypeFromThreeOnReplaysNothing) {
    VcuRig rig(vcuVoiceState);
    rig.setBypass(0);
    rig.attachVoice(0);
    // The block keeps the type below 3; a value from elsewhere (a received image
    // handed over as it is) may still be 3.
    auto& block = rig.voice(0).insertion.param8;
    // The value 3 is passed on in the record, the message and the edit flag, but neither block is
    // replayed: the log ends after three entries.
    rig.connect.update(&block, 3, 0);
    EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{
                             vcuTg(vcuInsertionCommand | 0, vcuRecord8(0, 3)),
                             vcuChange(0x40, 0x00, 0x4E, {3}),
                             vcuEdit(0),
                         }));
}

TEST(VoiceInsertionConvert, PartWithoutUnitGivesNoRecord) {
    VcuRig rig(vcuMultiState);
    rig.setBypass(0);
    UINT8 unit = 0;
    // Checks the precondition that part 9 holds no unit. Without a unit there is no number to put
    // into an insertion record, so the records are dropped while the messages and the edit flag
    // remain.
    ASSERT_FALSE(rig.units->seekUsed(9, unit));
    rig.attachVoice(9);
    rig.voice(9).insertion.param8.set(2, 0, true);
    // Neither the connect type nor the replayed blocks find a unit.
    EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{
                             vcuPartSetControl(9),
                             vcuChange(0x40, 0x00, 0x4E, {2}),
                             vcuEdit(9),
                         }));
    rig.resetEdit(9);
    // The same rule for a single effect parameter. The edit flag was lowered just before, so it
    // must show again.
    rig.insA.update(&rig.insBlock(9, 0), 20, 6);
    EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{
                             vcuPartSetControl(9),
                             vcuChangeAt(sysExNormalVoiceInsAParam16Table, 6, {0x00, 20}),
                             vcuEdit(9),
                         }));
}

TEST(VoiceInsertionConvert, BulkDrawsTheConnectTypeAndReplaysNothing) {
    VcuRig rig(vcuMultiState);
    rig.attachVoice(3);
    rig.side.action.on(ActionStatus_Execut_SendTgiBulk);
    // In a bulk the change of connect type gives its own record only, with unit 3 and value 2.
    // Blocks A and B are not replayed from here, which would add records to the buffer.
    rig.voice(3).insertion.param8.set(2, 0, true);
    EXPECT_TRUE(rig.log().empty());
    ASSERT_EQ(rig.tgRecords(), 1u);
    EXPECT_EQ(rig.tgRecord(0), vcuRecord8(3, 2));
}

// ===========================================================================
// Insertion effect blocks

TEST(VoiceInsertionEffectConvert, LGivesRecordsOnUnitZeroOnlyAAndBOnAnyUnit) {
    VcuRig rig(vcuVoiceState);
    rig.attachVoice(0);
    rig.attachVoice(3);
    // Part 0 has unit 0, so the L block gives a record. The same call for part 3, which has unit
    // 3, gives only the message and the edit flag.
    rig.insL.update(&rig.voice(0).insertion.param16, 0x10, 5);
    EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{
                             vcuTg(vcuInsertionCommand | 0, vcuEffectRecord(0, 0x10, false)),
                             vcuChangeAt(sysExNormalVoiceInsLParam16Table, 5, {0x00, 0x10}),
                             vcuEdit(0),
                         }));
    rig.clear();
    rig.insL.update(&rig.voice(3).insertion.param16, 0x10, 5);
    EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{
                             vcuChangeAt(sysExNormalVoiceInsLParam16Table, 5, {0x00, 0x10}),
                             vcuEdit(3),
                         }));
    // Part 3 was marked as edited by the call above, so its flag has to be lowered for the next
    // edit to raise it. Clearing the log was enough earlier, when only part 0 had been marked.
    rig.resetEdit(3);
    rig.insA.update(&rig.insBlock(3, 0), 0x10, 5);
    rig.insB.update(&rig.insBlock(3, 1), 0x11, 20);
    auto const log = rig.log();
    // Record, message and edit flag for A, then record and message for B. The flag is already on
    // at the second edit, which makes five entries and not six.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0], vcuTg(vcuInsertionCommand | 3, vcuEffectRecord(3, 0x10, false)));
    EXPECT_EQ(log[1], vcuChangeAt(sysExNormalVoiceInsAParam16Table, 5, {0x00, 0x10}));
    EXPECT_EQ(log[3], vcuTg(vcuInsertionCommand | 3, vcuEffectRecord(3, 0x11, false)));
    EXPECT_EQ(log[4], vcuChangeAt(sysExNormalVoiceInsBParam16Table, 20, {0x00, 0x11}));
}

TEST(VoiceInsertionEffectConvert, SelectorsGiveNoRecordAndOnlyTheLsbAChange) {
    VcuRig rig(vcuVoiceState);
    rig.attachVoice(3);
    auto& block = rig.insBlock(3, 0);
    // These three indices raise the edit flag and do nothing else. Index 1 alone has a message,
    // checked below, so one choice of effect type does not give two.
    for (UINT32 index : {0u, 2u, 3u}) {
        rig.resetEdit(3);
        rig.insA.update(&block, 1, index);
        EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{vcuEdit(3)})) << "index " << index;
    }
    rig.resetEdit(3);
    rig.insA.update(&block, 16, 1);
    EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{vcuChange(0x40, 0x03, 0x00, {0x00, 16}), vcuEdit(3)}));
}

TEST(VoiceInsertionEffectConvert, TypeChangeStartsAPresetChangeThatInitialisationEnds) {
    VcuRig rig(vcuVoiceState);
    rig.setBypass(0);
    rig.setEffectType(3, 0, 3, 16);
    rig.attachVoice(3);
    auto& block = rig.insBlock(3, 0);
    UINT16 preset = 0;
    block.get(preset, 4);
    GroupIdScope derived(rig.side.group, GroupId_Derived); // records only

    // Updating index 4 sends the type and opens the preset change: 3 and 16 make 0x0310, with the
    // top bit 0x8310. The next value 0x21 goes out with bit 14 set, as 80 21. The block's
    // initialisation sends the type again and closes the change, after which the same value goes
    // out as 00 21.
    rig.insA.update(&block, preset, 4);
    rig.insA.update(&block, 0x21, 5);
    block.sendInitialize(block.getRoot());
    rig.insA.update(&block, 0x21, 5);

    EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{
                             vcuTg(vcuInsertionCommand | 3, vcuRecord16(3, 0x8310)),
                             vcuTg(vcuInsertionCommand | 3, vcuEffectRecord(3, 0x21, true)),
                             vcuTg(vcuInsertionCommand | 3, vcuRecord16(3, 0x8310)),
                             vcuTg(vcuInsertionCommand | 3, vcuEffectRecord(3, 0x21, false)),
                         }));
    // The updater remembers the unit it last worked for, here that of part 3.
    EXPECT_EQ(rig.insA.getCurrentUnit(), 3);
}

TEST(VoiceInsertionEffectConvert, BypassedTypeIs8000LiveAndZeroInABulk) {
    VcuRig rig(vcuVoiceState);
    rig.setBypass(1);
    rig.setEffectType(3, 0, 3, 16);
    rig.attachVoice(3);
    auto& block = rig.insBlock(3, 0);
    GroupIdScope derived(rig.side.group, GroupId_Derived);
    // With bypass on, the chosen type 0x0310 is replaced by 0. Sent live it keeps the top bit and
    // becomes 0x8000; drawn for a bulk it has no top bit and is 0x0000.
    rig.insA.update(&block, UINT16{0}, 4);
    EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{vcuTg(vcuInsertionCommand | 3, vcuRecord16(3, 0x8000))}));
    block.sendInitialize(block.getRoot()); // ends the preset change

    rig.clear();
    rig.side.action.on(ActionStatus_Execut_SendTgiBulk);
    rig.insA.update(&block, UINT16{0}, 4);
    EXPECT_TRUE(rig.log().empty());
    ASSERT_EQ(rig.tgRecords(), 1u);
    EXPECT_EQ(rig.tgRecord(0), vcuRecord16(3, 0x0000));
    // The initialisation above had already closed the live preset change, so this shows that
    // drawing the type for a bulk does not open a new one. Nothing in the bulk would close it
    // again.
    EXPECT_EQ(rig.insA.presetChange, 0);
}

TEST(VoiceInsertionEffectConvert, EffectChangeInMultiStateFollowsThePartSetControl) {
    VcuRig rig(vcuMultiState);
    rig.attachVoice(2);
    // Block B uses the address table of its own block, here 40 04 05 for index 6. The record comes
    // before the part set control, as it names its part in the command and does not need it. The
    // value 0x45 is below 128, so its high byte is 00 in both the record and the message.
    rig.insB.update(&rig.insBlock(2, 1), 0x45, 6);
    EXPECT_EQ(rig.log(), (std::vector<VcuEntry>{
                             vcuTg(vcuInsertionCommand | 2, vcuEffectRecord(2, 0x45, false)),
                             vcuPartSetControl(2),
                             vcuChange(0x40, 0x04, 0x05, {0x00, 0x45}),
                             vcuEdit(2),
                         }));
}

} // namespace
