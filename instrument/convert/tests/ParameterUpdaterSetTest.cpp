/*
 * Checks the updater sets for voice, multi, system and additional parameters in two ways. The
 * wiring tests build a set on a ConvertSide and compare addresses and masks, so each updater
 * listed in the rows must hold the set's own spec member and the expected masks, tables and
 * buffers. The behaviour tests run updaters and compare the messages recorded by a bridge, or byte
 * snapshots of buffers that must stay unchanged. Each set is given raw pointers into its
 * ConvertSide, so the side is declared first and destroyed last.
 */
#include "ConvertTestSupport.h"
#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/convert/ParameterUpdaterSets.h"
#include "instrument/convert/TgTables.h"
#include "instrument/message/SysExAddressTable.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/model/ModelUpdater.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace parameter_updater_set_test {

using namespace CMA_tollan;
using cma_convert_test::Bytes;
using cma_convert_test::ConvertSide;
using cma_convert_test::RecordingBridge;
using cma_convert_test::SentKind;

constexpr UINT32 VoiceState = StmcSrv_tollan::StateTyp_GeneralVoice;
constexpr UINT32 MultiState = StmcSrv_tollan::StateTyp_GeneralMulti;
// The SysEx mask that expectRows demands of every row, whichever TG mask the row has.
constexpr UINT32 MaskReflect = ActionStatus_Execut_Reflect;
constexpr UINT32 MaskTg = ActionStatus_Execut_SendTgiBulk;
// Holds the MaskTg bit plus the wave bulk bit. The rows expecting this mask are the ones for which
// no TG table or TG buffer is checked.
constexpr UINT32 MaskMidiOnly = ActionStatus_Execut_SendTgiBulk | ActionStatus_Execut_SendTgiBulkWave;
// Device setting 4: parameter changes start F0 43 14.
constexpr UINT8 Status = 0x14;

// What one send updater of a set was built with.
struct UpdaterRow {
    std::string name;
    // When false, spec is null and both masks are 0, so the other fields say nothing about the
    // updater.
    bool built;
    void const* spec;   // the spec the updater sends with
    void const* member; // the set's spec member listed for it
    UINT32 sysExMask;
    UINT32 tgMask;
};

// Accepts a null updater: decltype does not evaluate getSpec(), and each real call sits behind a
// null check. A set that failed to build an updater therefore yields a row with built false
// instead of a crash here.
template <class U, class S> UpdaterRow row(char const* name, U const* updater, S const& member) {
    using Spec = std::remove_reference_t<decltype(updater->getSpec())>;
    // The member is first converted to the type getSpec() returns and then to void. If that type
    // is a base class, the base part may sit at another address than the whole object, and
    // comparing raw void pointers without this step could fail for the right spec.
    return {name,
            updater != nullptr,
            updater ? static_cast<void const*>(&updater->getSpec()) : nullptr,
            static_cast<void const*>(static_cast<Spec const*>(&member)),
            updater ? updater->getSysExMask() : 0,
            updater ? updater->getTgMask() : 0};
}

// Rows and masks are matched by position: tgMasks[i] belongs to rows[i]. Adding or moving a row
// means making the same change in the mask list, because a swapped pair would be reported under
// the wrong expectation.
void expectRows(std::vector<UpdaterRow> const& rows, std::vector<UINT32> const& tgMasks) {
    // An ASSERT in this helper returns from the helper alone. The remaining rows go unchecked
    // while the calling test carries on with its next statement.
    ASSERT_EQ(rows.size(), tgMasks.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        // Checked before the other fields so that a missing updater gives one clear failure, not a
        // null spec and two zero masks.
        ASSERT_TRUE(rows[i].built);
        // Compares identity, not content. A copy of the spec with equal values would fail, which
        // matters because the tests read state such as voiceType back from the set's member.
        EXPECT_EQ(rows[i].spec, rows[i].member);
        EXPECT_EQ(rows[i].sysExMask, MaskReflect);
        EXPECT_EQ(rows[i].tgMask, tgMasks[i]);
    }
}

// The bytes a holder holds, header included.
Bytes snapshot(EvtSrv_tollan::MemoryHolder const& holder) {
    // The result is a copy, so it keeps the old bytes when the holder is written later. Comparing
    // two snapshots covers their length as well as their content.
    UINT8 const* p = holder.convertToPointer(0);
    return Bytes(p, p + holder.getSizeIncludeHeader());
}

// Builds an expected parameter change as header, three address bytes, data and the closing F7. For
// example, change(0x0D, 0, 0, {3}) gives F0 43 14 7F 03 0D 00 00 03 F7. Data goes in unchanged, so
// a caller must pass bytes below 0x80, already split if the value is larger.
Bytes change(UINT8 high, UINT8 mid, UINT8 low, Bytes data) {
    Bytes m{0xF0, 0x43, Status, 0x7F, 0x03, high, mid, low};
    m.insert(m.end(), data.begin(), data.end());
    m.push_back(0xF7);
    return m;
}

// ===========================================================================
// Voice set

TEST(VoiceParameterUpdater, EveryUpdaterIsBuiltOnItsListedSpecTableAndBuffers) {
    ConvertSide side(MultiState);
    VoiceParameterUpdater set(&side.assistant, &side.tg, &side.sysEx);

    // commonType has no row in the list below, so its existence is checked on its own.
    ASSERT_TRUE(set.commonType);
    // Ten rows against ten masks. The name and the two audition updaters expect the extra wave
    // bit; the other seven expect MaskTg and are the same seven whose table and buffer are checked
    // next.
    expectRows(
        {row("commonName", set.commonName.get(), set.nameSpec),
         row("commonParam8", set.commonParam8.get(), set.commonSpec),
         row("auditionParam8", set.auditionParam8.get(), set.audition8Spec),
         row("auditionParam16", set.auditionParam16.get(), set.audition16Spec),
         row("elementParam8", set.elementParam8.get(), set.element8Spec),
         row("elementParam16", set.elementParam16.get(), set.element16Spec),
         row("insertionParam8", set.insertionParam8.get(), set.insertion8Spec),
         row("insertionLParam16", set.insertionLParam16.get(), set.insertionL16Spec),
         row("insertionAParam16", set.insertionAParam16.get(), set.insertionA16Spec),
         row("insertionBParam16", set.insertionBParam16.get(), set.insertionB16Spec)},
        {MaskMidiOnly, MaskTg, MaskMidiOnly, MaskMidiOnly, MaskTg, MaskTg, MaskTg, MaskTg, MaskTg, MaskTg});

    // Tables are compared by address, so an updater holding a different table object fails even if
    // the entries happen to match.
    EXPECT_EQ(set.commonParam8->getTgTable(), &tgiVoiceCommonParam8Table);
    EXPECT_EQ(set.elementParam8->getTgTable(), &tgiVoiceElementParam8Table);
    EXPECT_EQ(set.elementParam16->getTgTable(), &tgiVoiceElementParam16Table);
    EXPECT_EQ(set.insertionParam8->getTgTable(), &tgiEffectInsertionParam8Table);
    EXPECT_EQ(set.insertionLParam16->getTgTable(), &tgiEffectInsertionLParam16Table);
    EXPECT_EQ(set.insertionAParam16->getTgTable(), &tgiEffectInsertionAParam16Table);
    EXPECT_EQ(set.insertionBParam16->getTgTable(), &tgiEffectInsertionBParam16Table);
    // The updaters have different types, but getTgBuffer() gives each the same pointer type, which
    // lets one loop cover them all.
    for (TGInterfaceBuffer* tg : {set.commonParam8->getTgBuffer(), set.elementParam8->getTgBuffer(),
                                  set.elementParam16->getTgBuffer(), set.insertionParam8->getTgBuffer(),
                                  set.insertionLParam16->getTgBuffer(), set.insertionAParam16->getTgBuffer(),
                                  set.insertionBParam16->getTgBuffer()})
        EXPECT_EQ(tg, &side.tg);
    EXPECT_EQ(set.commonParam8->getSysExBuffer(), &side.sysEx);
    EXPECT_EQ(set.auditionParam16->getSysExBuffer(), &side.sysEx);
    EXPECT_EQ(set.commonParam8->getVoiceNode(), &side.core.additional()->voice);
    // Only the insertion A and B specs read the core model through the assistant.
    EXPECT_EQ(set.insertionA16Spec.assistant, &side.assistant);
    EXPECT_EQ(set.insertionB16Spec.assistant, &side.assistant);
}

// Part 3 plays a drum voice, part 0 a normal one: the one common updater,
// attached to the blocks of all parts, sends each change with its own part's type.
TEST(VoiceParameterUpdater, OneCommonUpdaterSendsEachPartWithThatPartsVoiceType) {
    ConvertSide side(MultiState);
    // Must agree with the fixed Status byte that change() writes; another device setting would
    // make the expected messages differ in their third byte.
    side.setDeviceSetting(4);
    // Both voice types are in place before any edit, because the expected address depends on the
    // type of the part being edited.
    side.core.voice()->initialize();
    side.core.voice(3)->initialize(VoiceParameterModel::VoiceType_Drum);
    VoiceParameterUpdater set(&side.assistant, &side.tg, &side.sysEx);
    // Declared after the set, so the subscriptions are destroyed before the updater they point to.
    // Each sits behind a unique_ptr, which keeps its address fixed while the vector grows.
    std::vector<std::unique_ptr<ModelSrv_tollan::ModelSubscription<ModelParams<UINT8>>>> attached;
    for (UINT32 p = 0; p < side.core.voice()->getPartSum(); ++p)
        attached.push_back(std::make_unique<ModelSrv_tollan::ModelSubscription<ModelParams<UINT8>>>(
            side.core.voice(p)->common.param8, set.commonParam8.get()));

    constexpr UINT32 Volume = 23;
    SysExAddress normal, drum;
    // The expected addresses come from the two tables instead of being written out here, so the
    // test follows a change in the tables. A failed lookup stops the test before an unfilled
    // address is used.
    ASSERT_TRUE(sysExAddressOf(sysExNormalVoiceCommonParam8Table, Volume, normal));
    ASSERT_TRUE(sysExAddressOf(sysExDrumVoiceCommonParam8Table, Volume, drum));
    // A precondition of the test: with equal high bytes, the messages below might not show which
    // of the two tables had been used.
    ASSERT_NE(normal.high, drum.high);
    // Expected ahead of the parameter change itself, with the part number as its data byte: 03 for
    // part 3, 00 for part 0.
    Bytes const partSet3 = change(0x0D, 0x00, 0x00, {0x03});
    Bytes const partSet0 = change(0x0D, 0x00, 0x00, {0x00});

    // The drum part is edited first and the normal part second, so the shared spec has to change
    // its voiceType from Drum to Normal. A type fixed at construction or left over from the
    // previous send would fail one of the two halves.
    side.core.voice(3)->common.param8.set(100, Volume, true);
    EXPECT_EQ(set.commonSpec.voiceType, VoiceParameterModel::VoiceType_Drum);
    // The whole list is compared, so the order counts, and an additional message fails the test as
    // surely as a missing one. The value 100 fits in one 7-bit data byte.
    EXPECT_EQ(side.bridge.messages(),
              (std::vector<Bytes>{partSet3, change(drum.high, drum.mid, drum.low, {100})}));

    // Drops the two messages of the drum edit so that the next comparison sees those of part 0
    // alone.
    side.bridge.log.clear();
    side.core.voice(0)->common.param8.set(90, Volume, true);
    EXPECT_EQ(set.commonSpec.voiceType, VoiceParameterModel::VoiceType_Normal);
    EXPECT_EQ(side.bridge.messages(),
              (std::vector<Bytes>{partSet0, change(normal.high, normal.mid, normal.low, {90})}));
}

// ===========================================================================
// Multi set

TEST(MultiParameterUpdater, EveryUpdaterIsBuiltOnItsListedSpecAndTheFirstBuffer) {
    ConvertSide side(MultiState);
    // A second buffer with its own address. Any updater wired to it instead of side.tg fails the
    // buffer loop further down.
    TGInterfaceBuffer spare{12};
    MultiParameterUpdater set(&side.assistant, &side.tg, &spare, &side.sysEx);

    // Fifteen rows, of which the name updater alone expects the wave bit.
    expectRows({row("commonName", set.commonName.get(), set.nameSpec),
                row("commonParam8", set.commonParam8.get(), set.commonSpec),
                row("reverbParam16", set.reverbParam16.get(), set.reverb16Spec),
                row("reverbParam8", set.reverbParam8.get(), set.reverb8Spec),
                row("chorusParam16", set.chorusParam16.get(), set.chorus16Spec),
                row("chorusParam8", set.chorusParam8.get(), set.chorus8Spec),
                row("insertionAParam16", set.insertionAParam16.get(), set.insertionA16Spec),
                row("insertionBParam16", set.insertionBParam16.get(), set.insertionB16Spec),
                row("masterEqParam8", set.masterEqParam8.get(), set.masterEqSpec),
                row("masterEffectParam8", set.masterEffectParam8.get(), set.masterEffect8Spec),
                row("masterEffectParam16", set.masterEffectParam16.get(), set.masterEffect16Spec),
                row("partVoice", set.partVoice.get(), set.partVoiceSpec),
                row("partEqParam8", set.partEqParam8.get(), set.partEqSpec),
                row("partParam8", set.partParam8.get(), set.partSpec),
                row("audioInputPartParam8", set.audioInputPartParam8.get(), set.audioPartSpec)},
               {MaskMidiOnly, MaskTg, MaskTg, MaskTg, MaskTg, MaskTg, MaskTg, MaskTg, MaskTg, MaskTg, MaskTg,
                MaskTg, MaskTg, MaskTg, MaskTg});

    // Several of these tables are shared between sets: insertion A and B with the voice set,
    // master EQ, master effect and the audio input part with the system set. Replacing one of them
    // for this set means checking the expectations of the others too.
    EXPECT_EQ(set.commonParam8->getTgTable(), &tgiMultiCommonParam8Table);
    EXPECT_EQ(set.reverbParam16->getTgTable(), &tgiVoiceEffectReverbParam16Table);
    EXPECT_EQ(set.reverbParam8->getTgTable(), &tgiVoiceEffectReverbParam8Table);
    EXPECT_EQ(set.chorusParam16->getTgTable(), &tgiVoiceEffectChorusParam16Table);
    EXPECT_EQ(set.chorusParam8->getTgTable(), &tgiVoiceEffectChorusParam8Table);
    EXPECT_EQ(set.insertionAParam16->getTgTable(), &tgiEffectInsertionAParam16Table);
    EXPECT_EQ(set.insertionBParam16->getTgTable(), &tgiEffectInsertionBParam16Table);
    EXPECT_EQ(set.masterEqParam8->getTgTable(), &tgiMasterEqParam8Table);
    EXPECT_EQ(set.masterEffectParam8->getTgTable(), &tgiMasterEffectParam8Table);
    EXPECT_EQ(set.masterEffectParam16->getTgTable(), &tgiMasterEffectParam16Table);
    EXPECT_EQ(set.partVoice->getTgTable(), &tgiMultiPartVoiceTable);
    EXPECT_EQ(set.partEqParam8->getTgTable(), &tgiMultiPartEqParam8Table);
    EXPECT_EQ(set.partParam8->getTgTable(), &tgiMultiPartParam8Table);
    EXPECT_EQ(set.audioInputPartParam8->getTgTable(), &tgiMultiADPartParam8Table);
    for (TGInterfaceBuffer* tg :
         {set.commonParam8->getTgBuffer(), set.reverbParam16->getTgBuffer(), set.reverbParam8->getTgBuffer(),
          set.chorusParam16->getTgBuffer(), set.chorusParam8->getTgBuffer(),
          set.insertionAParam16->getTgBuffer(), set.insertionBParam16->getTgBuffer(),
          set.masterEqParam8->getTgBuffer(), set.masterEffectParam8->getTgBuffer(),
          set.masterEffectParam16->getTgBuffer(), set.partVoice->getTgBuffer(),
          set.partEqParam8->getTgBuffer(), set.partParam8->getTgBuffer(),
          set.audioInputPartParam8->getTgBuffer()})
        EXPECT_EQ(tg, &side.tg);
    // Besides its table and buffer, the audio input part updater holds two pointers into the core,
    // which must be the core's own objects.
    EXPECT_EQ(set.audioInputPartParam8->getAdditionalMulti(), &side.core.additional()->multi);
    EXPECT_EQ(set.audioInputPartParam8->getInsUnitTool(), side.core.insUnitTool());

    // The all-mode specs read the first part's voice type through the assistant.
    for (UpdaterAssistant* a :
         {set.partVoiceSpec.assistant, set.reverb8Spec.assistant, set.reverb16Spec.assistant,
          set.chorus8Spec.assistant, set.chorus16Spec.assistant, set.insertionA16Spec.assistant,
          set.insertionB16Spec.assistant, set.partEqSpec.assistant})
        EXPECT_EQ(a, &side.assistant);
}

TEST(MultiParameterUpdater, PartEqUpdaterHoldsTheMaximaOfThePartZeroEqFrequencies) {
    ConvertSide side(MultiState);
    // The second buffer is null here, so building a set must not depend on that argument being
    // present.
    MultiParameterUpdater set(&side.assistant, &side.tg, nullptr, &side.sysEx);
    // The expected maxima are read from the model's spec at run time, so changing a range in the
    // model needs no edit here. The updater must have picked them up from the same place.
    auto& spec = side.core.multi()->parts[0].eq.spec;
    EXPECT_EQ(set.partEqParam8->lowFrequencyMax(), spec.maximum(MultiParameterUpdater::EqIndex_LowFrequency));
    EXPECT_EQ(set.partEqParam8->midFrequencyMax(), spec.maximum(MultiParameterUpdater::EqIndex_MidFrequency));
    EXPECT_EQ(set.partEqParam8->highFrequencyMax(),
              spec.maximum(MultiParameterUpdater::EqIndex_HighFrequency));
    // Three different parameters: a mixed-up index would show.
    EXPECT_NE(spec.maximum(0), spec.maximum(1));
    EXPECT_NE(spec.maximum(2), spec.maximum(3));
}

// Every updater of the set runs, once plainly and once while a TG bulk is
// collected: the second buffer keeps every byte it had.
TEST(MultiParameterUpdater, SecondToneGeneratorBufferIsNeverTouched) {
    // Both states are run because a set may be used in either one; the trace names the state in
    // which a failure occurred.
    for (UINT32 state : {MultiState, VoiceState}) {
        SCOPED_TRACE(state);
        ConvertSide side(state);
        side.setDeviceSetting(4);
        TGInterfaceBuffer spare{12};
        // Taken before the set is constructed, so a write made by the constructor would be caught
        // as well as one made by an update.
        Bytes const before = snapshot(spare);
        MultiParameterUpdater set(&side.assistant, &side.tg, &spare, &side.sysEx);
        MultiParameterModel& m = *side.core.multi();
        // The array elements after the text are zero-filled by the initializer, so the updater
        // gets a full NameSize block with defined content.
        char name[MultiParameterModel::NameSize] = "Spare";

        // Calls update() directly with the model block, a value and an index, without subscribing
        // to the model. Captures are by reference, so both runs use the same set, side and spare
        // buffer.
        auto runAll = [&] {
            set.commonName->update(&m.common.name, name, 0);
            set.commonParam8->update(&m.common.param8, UINT8{3}, 2);
            set.reverbParam16->update(&m.reverb.param16, UINT16{1}, 4);
            set.reverbParam8->update(&m.reverb.param8, UINT8{90}, 0);
            set.chorusParam16->update(&m.chorus.param16, UINT16{1}, 4);
            set.chorusParam8->update(&m.chorus.param8, UINT8{90}, 0);
            set.insertionAParam16->update(&m.insertion.blocks[0].param16, UINT16{1}, 4);
            set.insertionBParam16->update(&m.insertion.blocks[1].param16, UINT16{1}, 4);
            set.masterEqParam8->update(&m.masterEq.param8, UINT8{60}, 0);
            set.masterEffectParam8->update(&m.masterEffect.param8, UINT8{1}, 0);
            set.masterEffectParam16->update(&m.masterEffect.param16, UINT16{1}, 4);
            set.partVoice->update(&m.parts[2].voice, UINT8{5}, 2);
            set.partEqParam8->update(&m.parts[2].eq.param8, UINT8{40}, 1);
            // This updater is run with six indexes where the others get one, to cover more of its
            // parameters.
            for (UINT32 index : {0u, 2u, 13u, 24u, 44u, 54u})
                set.partParam8->update(&m.parts[2].param8, UINT8{1}, index);
            set.audioInputPartParam8->update(&m.audioInputParts[1].param8, UINT8{1}, 1);
        };
        runAll();
        // Guards against an empty pass: if no updater sent anything, an unchanged spare buffer
        // would prove nothing.
        EXPECT_FALSE(side.bridge.log.empty());
        // This is the bit held in the TG masks of the rows, so the second run meets updaters whose
        // mask matches the active status. The first run had it unset by this test.
        side.action.on(ActionStatus_Execut_SendTgiBulk);
        runAll();
        side.action.off(ActionStatus_Execut_SendTgiBulk);

        // One comparison after both runs is enough, since a snapshot covers every byte from the
        // header on.
        EXPECT_EQ(snapshot(spare), before);
    }
}

// ===========================================================================
// System set

TEST(SystemParameterUpdater, EveryUpdaterIsBuiltOnItsListedSpecWithTheUtilityBlock) {
    ConvertSide side(VoiceState);
    SystemParameterUpdater set(&side.assistant, &side.tg, &side.sysEx, &side.tools);

    // Eleven rows. The two name updaters, quick setup and sequencer setup expect the wave bit, and
    // the seven between them have a table and a buffer checked below.
    expectRows({row("microTuningName", set.microTuningName.get(), set.microTuningNameSpec),
                row("quickSetupName", set.quickSetupName.get(), set.quickSetupNameSpec),
                row("systemParam8", set.systemParam8.get(), set.system8Spec),
                row("systemParam16", set.systemParam16.get(), set.system16Spec),
                row("masterEqParam8", set.masterEqParam8.get(), set.masterEqSpec),
                row("masterEffectParam8", set.masterEffectParam8.get(), set.masterEffect8Spec),
                row("masterEffectParam16", set.masterEffectParam16.get(), set.masterEffect16Spec),
                row("audioInputPartParam8", set.audioInputPartParam8.get(), set.audioPartSpec),
                row("microTuningParam8", set.microTuningParam8.get(), set.microTuningSpec),
                row("quickSetupParam8", set.quickSetupParam8.get(), set.quickSetupSpec),
                row("seqSetupParam8", set.seqSetupParam8.get(), set.seqSetupSpec)},
               {MaskMidiOnly, MaskMidiOnly, MaskTg, MaskTg, MaskTg, MaskTg, MaskTg, MaskTg, MaskTg,
                MaskMidiOnly, MaskMidiOnly});

    EXPECT_EQ(set.systemParam8->getTgTable(), &tgiSystemParam8Table);
    EXPECT_EQ(set.systemParam16->getTgTable(), &tgiSystemParam16Table);
    EXPECT_EQ(set.masterEqParam8->getTgTable(), &tgiMasterEqParam8Table);
    EXPECT_EQ(set.masterEffectParam8->getTgTable(), &tgiMasterEffectParam8Table);
    EXPECT_EQ(set.masterEffectParam16->getTgTable(), &tgiMasterEffectParam16Table);
    EXPECT_EQ(set.audioInputPartParam8->getTgTable(), &tgiMultiADPartParam8Table);
    EXPECT_EQ(set.microTuningParam8->getTgTable(), &tgiSystemMicroTuningParam8Table);
    for (TGInterfaceBuffer* tg :
         {set.systemParam8->getTgBuffer(), set.systemParam16->getTgBuffer(),
          set.masterEqParam8->getTgBuffer(), set.masterEffectParam8->getTgBuffer(),
          set.masterEffectParam16->getTgBuffer(), set.audioInputPartParam8->getTgBuffer(),
          set.microTuningParam8->getTgBuffer()})
        EXPECT_EQ(tg, &side.tg);
    EXPECT_EQ(set.audioInputPartParam8->getAdditionalMulti(), &side.core.additional()->multi);
    EXPECT_EQ(set.audioInputPartParam8->getInsUnitTool(), side.core.insUnitTool());

    // Every system edit marks "Mode Edit" of the utility block the set handed over.
    auto& utility = side.core.additional()->utility.param8;
    UINT8 flag = 0;
    // Cleared first, so that finding the flag on afterwards can be put down to the update and not
    // to the model's starting value.
    utility.set(0, system_convert::UtilityIndex_ModeEdit, true);
    // One updater stands in for the others here; the edit is made on the sequencer block while the
    // flag is read from the utility block.
    set.seqSetupParam8->update(&side.core.system()->sequencer.param8, UINT8{1}, 0);
    utility.get(flag, system_convert::UtilityIndex_ModeEdit);
    EXPECT_EQ(flag, EditFlag_On);
}

// A send-tools object of its own, recording what goes through it.
struct SpareTools {
    // Shares the side's action, received and device objects, so these tools see the same state as
    // the side, but sends through its own bridge. Messages sent this way are thus kept apart from
    // side.bridge. The side must outlive this object.
    explicit SpareTools(ConvertSide& side) : tools(&bridge, &side.action, &side.received, &side.device) {}
    // True while nothing has been logged on the bridge and all three buffers still hold their
    // bytes from construction. One logged send makes it false for good unless the log is cleared.
    bool untouched() {
        return bridge.log.empty() && snapshot(*tools.commonTgiBuffer()) == common &&
               snapshot(*tools.voiceTgiBuffer()) == voice && snapshot(*tools.waveformTgiBuffer()) == waveform;
    }
    RecordingBridge bridge;
    // Members are initialized in declaration order. The tools come after the bridge they are given
    // and before the snapshots, which read the tools' buffers; moving a snapshot above this line
    // would read an object not yet constructed.
    SendMessageTools tools;
    Bytes common = snapshot(*tools.commonTgiBuffer());
    Bytes voice = snapshot(*tools.voiceTgiBuffer());
    Bytes waveform = snapshot(*tools.waveformTgiBuffer());
};

TEST(SystemParameterUpdater, SendToolsArgumentIsNeverTouched) {
    for (UINT32 state : {VoiceState, MultiState}) {
        SCOPED_TRACE(state);
        ConvertSide side(state);
        side.setDeviceSetting(4);
        SpareTools spare(side);
        // The tools argument is the separate object, while the SysEx buffer belongs to the side.
        // Sends made through the buffer and sends made through the tools can therefore be told
        // apart by which bridge logs them.
        SystemParameterUpdater set(&side.assistant, &side.tg, &side.sysEx, &spare.tools);
        SystemParameterModel& s = *side.core.system();
        char name[SystemParameterModel::MicroTuningNameSize] = "Scale";

        set.microTuningName->update(&s.microTunings[1].name, name, 0);
        set.quickSetupName->update(&s.quickSetups[1].name, name, 0);
        for (UINT32 index : {0u, 9u, 30u, 35u, 40u, 43u})
            set.systemParam8->update(&s.system.param8, UINT8{1}, index);
        // 1000 is above 255, so the value needs both bytes of the 16-bit parameter.
        set.systemParam16->update(&s.system.param16, UINT16{1000}, 0);
        set.masterEqParam8->update(&s.master.eq.param8, UINT8{60}, 0);
        set.masterEffectParam8->update(&s.master.effect.param8, UINT8{1}, 0);
        set.masterEffectParam16->update(&s.master.effect.param16, UINT16{1}, 4);
        set.audioInputPartParam8->update(&s.audioInputParts[1].param8, UINT8{1}, 1);
        // 130 is above 127, so it does not fit in a single 7-bit SysEx data byte.
        set.microTuningParam8->update(&s.microTunings[1].param8, UINT8{130}, 0);
        set.quickSetupParam8->update(&s.quickSetups[1].param8, UINT8{1}, 0);
        set.seqSetupParam8->update(&s.sequencer.param8, UINT8{1}, 0);

        // Shows that the updates did send through the side; without it, the check on the spare
        // tools would also pass if nothing had run.
        EXPECT_FALSE(side.bridge.log.empty());
        EXPECT_TRUE(spare.untouched());
    }
}

// ===========================================================================
// Additional set

TEST(AdditionalParameterUpdater, EveryUpdaterIsBuiltOnItsListedSpec) {
    ConvertSide side(MultiState);
    AdditionalParameterUpdater set(&side.assistant, &side.tg, &side.sysEx, &side.tools);

    // These six get an existence check alone, as they are not among the send updaters that row()
    // describes. The bool casts are needed because unique_ptr converts to bool explicitly.
    for (bool built : {bool(set.voiceParam8), bool(set.voicePartParam8), bool(set.systemParam8),
                       bool(set.utilityParam8), bool(set.tempoParam16), bool(set.favoriteParam8)})
        EXPECT_TRUE(built);
    // All six expect the wave bit, so this set has no TG table or TG buffer to compare.
    expectRows({row("multiParam8", set.multiParam8.get(), set.multiSpec),
                row("multiPartParam8", set.multiPartParam8.get(), set.multiPartSpec),
                row("auditionParam8", set.auditionParam8.get(), set.auditionSpec),
                row("efBypassParam8", set.efBypassParam8.get(), set.fxBypassSpec),
                row("asgnSwParam8", set.asgnSwParam8.get(), set.asgnSwSpec),
                row("tempoParam8", set.tempoParam8.get(), set.tempoSpec)},
               {MaskMidiOnly, MaskMidiOnly, MaskMidiOnly, MaskMidiOnly, MaskMidiOnly, MaskMidiOnly});
    // The six updaters are of different classes. A braced list in a range loop needs one element
    // type, hence the cast of each to the common base.
    for (UpdaterToSendMIDIMeassage<UINT8>* u :
         {static_cast<UpdaterToSendMIDIMeassage<UINT8>*>(set.multiParam8.get()),
          static_cast<UpdaterToSendMIDIMeassage<UINT8>*>(set.multiPartParam8.get()),
          static_cast<UpdaterToSendMIDIMeassage<UINT8>*>(set.auditionParam8.get()),
          static_cast<UpdaterToSendMIDIMeassage<UINT8>*>(set.efBypassParam8.get()),
          static_cast<UpdaterToSendMIDIMeassage<UINT8>*>(set.asgnSwParam8.get()),
          static_cast<UpdaterToSendMIDIMeassage<UINT8>*>(set.tempoParam8.get())})
        EXPECT_EQ(u->getSysExBuffer(), &side.sysEx);
    EXPECT_EQ(set.efBypassParam8->multiNode(), &side.core.additional()->multi);
    EXPECT_EQ(set.efBypassParam8->voicePartNode(), &side.core.additional()->voice.parts[0]);
    // Both editor flags start cleared.
    EXPECT_EQ(set.multiParam8->modeEditCompare(), 0);
    EXPECT_EQ(set.multiParam8->storeCompareFlag(), 0);
    // The voice part updater keeps its two flags per part, so each part is checked; the multi
    // updater above has a single pair.
    for (UINT32 p = 0; p < AdditionalVoicePartParam8Updater::PartSum; ++p) {
        EXPECT_EQ(set.voicePartParam8->modeEditCompare(p), 0);
        EXPECT_EQ(set.voicePartParam8->storeCompareFlag(p), 0);
    }
}

// The plain updaters send through the set's send tools; the TG buffer argument
// keeps every byte, whatever the updaters do.
TEST(AdditionalParameterUpdater, ToneGeneratorArgumentIsNeverTouchedAndTheSendToolsAreUsed) {
    for (UINT32 state : {MultiState, VoiceState}) {
        SCOPED_TRACE(state);
        ConvertSide side(state);
        side.setDeviceSetting(4);
        TGInterfaceBuffer spareTg{12};
        Bytes const before = snapshot(spareTg);
        // Unlike in the system set's test, these tools are meant to be used. They first have to
        // stay untouched and then have to log messages.
        SpareTools setTools(side);
        AdditionalParameterUpdater set(&side.assistant, &spareTg, &side.sysEx, &setTools.tools);
        AdditionalParameterModel& a = *side.core.additional();

        // The eight updates up to the check must not go through the tools. They have to come
        // before the four below, because untouched() looks at the whole log since construction.
        set.voiceParam8->update(&a.voice.param8, UINT8{1},
                                AdditionalVoiceParam8Updater::Index_CurrentSelectElement);
        set.voicePartParam8->update(&a.voice.parts[1].param8, UINT8{1},
                                    AdditionalVoicePartParam8Updater::Index_SoloSwitch);
        set.multiParam8->update(&a.multi.param8, UINT8{1}, AdditionalMultiParam8Updater::Index_SoloSwitch);
        set.multiPartParam8->update(&a.multi.parts[2].param8, UINT8{1}, 0);
        set.auditionParam8->update(&a.audition.param8, UINT8{1}, 0);
        set.efBypassParam8->update(&a.efSwitch.param8, UINT8{1},
                                   AdditionalEfBypassParam8Updater::Index_Reverb);
        set.asgnSwParam8->update(&a.asgnSw.parts[2].param8, UINT8{1}, 0);
        set.tempoParam8->update(&a.tempo.param8, UINT8{1}, 0);
        EXPECT_TRUE(setTools.untouched());

        // From here on the tools are expected to send. The count checked afterwards is a total
        // with a lower bound of 4, so an updater may send more than one message.
        set.systemParam8->update(&a.system.param8, UINT8{1},
                                 AdditionalSystemParam8Updater::Index_MuteAdInputPart);
        set.utilityParam8->update(&a.utility.param8, UINT8{2},
                                  AdditionalUtilityParam8Updater::Index_QuickSetup);
        set.tempoParam16->update(&a.tempo.param16, UINT16{1200}, AdditionalTempoParam16Updater::Index_Tempo);
        set.favoriteParam8->update(&a.favorite.param8, UINT8{1},
                                   AdditionalFavoriteParam8Updater::Index_FavoriteFlag);
        // Mute, quick setup, tempo and favourite each leave through the set's tools.
        EXPECT_GE(setTools.bridge.log.size(), 4u);

        // Compared after all twelve updates, so neither the SysEx updaters nor those using the
        // tools may write to the TG argument.
        EXPECT_EQ(snapshot(spareTg), before);
    }
}

} // namespace parameter_updater_set_test
