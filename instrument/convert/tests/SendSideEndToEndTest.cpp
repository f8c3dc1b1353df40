// The send side end to end: the updater sets on the live core model, an edit of
// one leaf of every model in voice and in multi state, and the parameter changes
// that reach the bridge, byte for byte as the address tables give them. The
// framing of everything sent is then checked by an independent MIDI parser
// (python3-mido) reading the bytes from a file.
#include "ConvertTestSupport.h"
#include "MidoCheck.h"
#include "instrument/convert/SendUpdaterSets.h"
#include "instrument/message/SysExAddressTable.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"

#include <gtest/gtest.h>


#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace send_side_end_to_end_test {

using namespace CMA_tollan;
using cma_convert_test::Bytes;
using cma_convert_test::ConvertSide;

constexpr UINT32 VoiceState = StmcSrv_tollan::StateTyp_GeneralVoice;
constexpr UINT32 MultiState = StmcSrv_tollan::StateTyp_GeneralMulti;
// Device setting 3: every parameter change starts F0 43 13.
constexpr UINT8 DeviceSetting = 3;
// The low four bits carry the device setting, so 0x10 | 3 gives 0x13. The test has to hand the
// same setting to its ConvertSide before it edits anything.
constexpr UINT8 Status = 0x10 | DeviceSetting;

// The value as `groups` 7-bit groups, most significant first.
Bytes groupsOf(UINT32 value, UINT8 groups) {
    Bytes b;
    // The counter is signed because the loop ends by going below zero. Value 140 in two groups
    // gives 140 >> 7 = 1, then 140 & 0x7F = 12, so 01 0C. Bits above the first group are dropped,
    // and zero groups give no bytes.
    for (int g = groups - 1; g >= 0; --g)
        b.push_back(static_cast<UINT8>((value >> (7 * g)) & 0x7F));
    return b;
}

// Data bytes go in as given, so callers must have split them into 7-bit values: inside a SysEx a
// byte of 0x80 or more would read as a status byte.
Bytes parameterChange(SysExAddress a, Bytes const& data) {
    Bytes m{0xF0, 0x43, Status, 0x7F, 0x03, a.high, a.mid, a.low};
    m.insert(m.end(), data.begin(), data.end());
    m.push_back(0xF7);
    return m;
}

// The change of one index: the table's address (its own mid byte, or the
// instance's), the value in as many groups as the count table gives.
template <std::size_t N, std::size_t C>
Bytes changeOf(SysExAddressTable<N> const& table, SysExByteCountTable<C> const& counts, UINT32 index,
               UINT32 value, int mid = -1) {
    // A mid of -1 means the table's own mid byte, which is why the parameter is an int and not a
    // UINT8. The checks are EXPECT and not ASSERT because gtest's ASSERT macros need a function
    // returning void.
    SysExAddress a;
    bool const found =
        mid < 0 ? sysExAddressOf(table, index, a) : sysExAddressOf(table, index, static_cast<UINT8>(mid), a);
    EXPECT_TRUE(found) << "no address at " << index;
    UINT8 const groups = sysExByteCountAt(counts, index);
    EXPECT_GT(groups, 0) << "no data at " << index;
    return parameterChange(a, groupsOf(value, groups));
}

// What voice-addressed changes follow in multi state: 0D 00 00 with the part.
Bytes partSetControl(UINT8 part) {
    return parameterChange({0x0D, 0x00, 0x00}, {part});
}

template <class T> UINT32 stored(ModelParams<T>& block, UINT32 index) {
    // Expectations are computed from what the block holds after the write, not from the literal
    // passed to set. The widened result lets blocks of other value types feed groupsOf.
    T value{};
    block.get(value, index);
    return value;
}

// ---------------------------------------------------------------------------
// One leaf of one model: how it is written and what must arrive, per state.
struct Leaf {
    char const* name;
    // Runs first; expected runs after it on the same model, so its stored() calls see the value
    // just written.
    std::function<void(CoreModel&, UINT32 state)> write;
    // Messages in sending order. An empty list states that the write must send nothing in this
    // state.
    std::function<std::vector<Bytes>(CoreModel&, UINT32 state)> expected;
};

// The part a state edits: part 0 is the voice of voice state, part 3 a part of the multi.
UINT8 editedPart(UINT32 state) {
    return state == VoiceState ? 0 : 3;
}
bool multi(UINT32 state) {
    return state == MultiState;
}

// A voice-addressed change, behind the part-set control in multi state.
std::vector<Bytes> voiceChange(UINT32 state, Bytes change) {
    // The order matters: the control names the part that the change behind it applies to. For part
    // 3 the list is 0D 00 00 with data 03, then the change; voice state sends the change alone.
    if (!multi(state)) return {change};
    return {partSetControl(editedPart(state)), change};
}

constexpr char VoiceName[] = "Tollan";
constexpr UINT32 VoiceVolume = 23;
constexpr UINT32 ElementNumber = 2;
constexpr UINT32 ElementIndex = 40;
// Differs from the edited part 3, so a change addressed to the edited part instead of the part
// written would not match.
constexpr UINT8 MultiPart = 4;
constexpr UINT8 MutedPart = 2;
constexpr UINT8 SwitchedPart = 2;
constexpr UINT32 MicroTuning = 2;
constexpr UINT32 QuickSetup = 1;
constexpr UINT32 ArpeggioLoop = 3;

std::vector<Leaf> leaves() {
    return {
        {"voice common",
         [](CoreModel& c, UINT32 s) { c.voice(editedPart(s))->common.param8.set(100, VoiceVolume, true); },
         [](CoreModel& c, UINT32 s) {
             // The addresses come from the normal-voice table, so the voice of the edited part
             // must be of the normal type; a drum voice has a table of its own.
             auto& b = c.voice(editedPart(s))->common.param8;
             return voiceChange(s,
                                changeOf(sysExNormalVoiceCommonParam8Table, sysExSpecVoiceCommonParam8Table,
                                         VoiceVolume, stored(b, VoiceVolume)));
         }},
        {"voice element",
         [](CoreModel& c, UINT32 s) {
             c.voice(editedPart(s))->elements[ElementNumber].param8.set(5, ElementIndex, true);
         },
         [](CoreModel& c, UINT32 s) {
             // Elements share one table and differ in the mid byte, passed here as the last
             // argument: element 2 is expected at mid 02.
             auto& b = c.voice(editedPart(s))->elements[ElementNumber].param8;
             return voiceChange(s,
                                changeOf(sysExNormalVoiceElementParam8Table, sysExSpecVoiceElementParam8Table,
                                         ElementIndex, stored(b, ElementIndex), ElementNumber));
         }},
        {"voice insertion",
         [](CoreModel& c, UINT32 s) { c.voice(editedPart(s))->insertion.param8.set(1, 0, true); },
         [](CoreModel& c, UINT32 s) {
             auto& b = c.voice(editedPart(s))->insertion.param8;
             return voiceChange(
                 s, changeOf(sysExNormalVoiceInsParam8Table, sysExSpecInsParam8Table, 0, stored(b, 0)));
         }},
        {"voice name",
         [](CoreModel& c, UINT32 s) {
             // The zero fill matters: memcpy brings in six letters and their terminator, and the
             // expectation below asks for a zero at each position past the text.
             char text[VoiceParameterModel::NameSize] = {};
             std::memcpy(text, VoiceName, sizeof VoiceName);
             auto& leaf = c.voice(editedPart(s))->common.name;
             leaf.setToServer(text, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), true);
         },
         [](CoreModel&, UINT32 s) {
             std::vector<Bytes> out;
             // In multi state each character gets its own part-set control, so the list alternates
             // control and change and is twice as long as the name table.
             for (UINT32 i = 0; i < sysExNormalVoiceNameTable.size(); ++i) {
                 SysExAddress a;
                 EXPECT_TRUE(sysExAddressOf(sysExNormalVoiceNameTable, i, a));
                 UINT8 const c = i < std::strlen(VoiceName) ? static_cast<UINT8>(VoiceName[i]) : 0;
                 for (Bytes& b : voiceChange(s, parameterChange(a, {c})))
                     out.push_back(std::move(b));
             }
             return out;
         }},
        {"multi common", [](CoreModel& c, UINT32) { c.multi()->common.param8.set(1, 2, true); },
         [](CoreModel& c, UINT32 s) {
             // In voice state the write still goes into the multi model, but no message may leave.
             if (!multi(s)) return std::vector<Bytes>{};
             return std::vector<Bytes>{changeOf(sysExMultiCommonParam8Table, sysExSpecMultiCommonParam8Table,
                                                2, stored(c.multi()->common.param8, 2))};
         }},
        {"multi part", [](CoreModel& c, UINT32) { c.multi()->parts[MultiPart].param8.set(1, 2, true); },
         [](CoreModel& c, UINT32 s) {
             if (!multi(s)) return std::vector<Bytes>{};
             return std::vector<Bytes>{changeOf(sysExMultiPartParam8Table, sysExSpecMultiPartParam8Table, 2,
                                                stored(c.multi()->parts[MultiPart].param8, 2), MultiPart)};
         }},
        {"multi part EQ",
         [](CoreModel& c, UINT32 s) { c.multi()->parts[editedPart(s)].eq.param8.set(40, 1, true); },
         [](CoreModel& c, UINT32 s) {
             // The same multi block is edited in both states. Voice state sends part 0 through the
             // voice's own address table, with that table's mid byte and without a part-set
             // control, while the byte counts come from one table for both.
             UINT32 const v = stored(c.multi()->parts[editedPart(s)].eq.param8, 1);
             if (multi(s))
                 return std::vector<Bytes>{changeOf(sysExMultiPartEqParam8Table,
                                                    sysExSpecMultiPartEqParam8Table, 1, v, editedPart(s))};
             return std::vector<Bytes>{
                 changeOf(sysExNormalVoicePartEqParam8Table, sysExSpecMultiPartEqParam8Table, 1, v)};
         }},
        {"multi part voice",
         [](CoreModel& c, UINT32 s) { c.multi()->parts[editedPart(s)].voice.set(5, 2, true); },
         [](CoreModel& c, UINT32 s) {
             UINT32 const v = stored(c.multi()->parts[editedPart(s)].voice, 2);
             if (multi(s))
                 return std::vector<Bytes>{
                     changeOf(sysExMultiPartVoiceTable, sysExSpecMultiPartVoiceTable, 2, v, editedPart(s))};
             return std::vector<Bytes>{
                 changeOf(sysExVoicePartVoiceTable, sysExSpecMultiPartVoiceTable, 2, v)};
         }},
        {"multi effect", [](CoreModel& c, UINT32) { c.multi()->reverb.param8.set(90, 0, true); },
         [](CoreModel& c, UINT32 s) {
             UINT32 const v = stored(c.multi()->reverb.param8, 0);
             // Only the address depends on the state. The conditional needs both tables to have
             // one type, and therefore the same number of entries.
             auto const& table = multi(s) ? sysExMultiReverbParam8Table : sysExNormalVoiceReverbParam8Table;
             return std::vector<Bytes>{changeOf(table, sysExSpecMultiReverbParam8Table, 0, v)};
         }},
        {"system", [](CoreModel& c, UINT32) { c.system()->system.param8.set(3, 0, true); },
         [](CoreModel& c, UINT32) {
             return std::vector<Bytes>{changeOf(sysExSystemParam8Table, sysExSpecSystemParam8Table, 0,
                                                stored(c.system()->system.param8, 0))};
         }},
        {"micro tuning",
         [](CoreModel& c, UINT32) { c.system()->microTunings[MicroTuning].param8.set(140, 0, true); },
         [](CoreModel& c, UINT32) {
             // 140 does not fit in seven bits; over two groups it goes out as 01 0C. The mid byte
             // picks the tuning, here 0x30 + 2 = 0x32.
             return std::vector<Bytes>{
                 changeOf(sysExSystemMicroTuningParam8Table, sysExSpecMicroTuningParam8Table, 0,
                          stored(c.system()->microTunings[MicroTuning].param8, 0), 0x30 + MicroTuning)};
         }},
        {"quick setup",
         [](CoreModel& c, UINT32) { c.system()->quickSetups[QuickSetup].param8.set(1, 0, true); },
         [](CoreModel& c, UINT32) {
             return std::vector<Bytes>{
                 changeOf(sysExSystemQuickSetupParam8Table, sysExSpecQuickSetupParam8Table, 0,
                          stored(c.system()->quickSetups[QuickSetup].param8, 0), 0x60 + QuickSetup)};
         }},
        // Solo and mute go out as switch * 128 + part, the assign switches as
        // (switches * 16 + part) split into two nibbles.
        {"additional solo",
         [](CoreModel& c, UINT32) {
             c.additional()->multi.param8.set(
                 1, AdditionalParameterModel::MultiNode::ExceptionalParam8::Index_SoloSwitch, true);
         },
         [](CoreModel& c, UINT32) {
             // The write touches the switch only, but the message also carries the currently
             // selected part, so that part is read from the model. With part 0 selected the value
             // is 128, which two groups carry as 01 00.
             UINT32 const part =
                 stored(c.additional()->multi.param8,
                        AdditionalParameterModel::MultiNode::ExceptionalParam8::Index_CurrentSelectPart);
             return std::vector<Bytes>{
                 changeOf(sysExAddMultiParam8Table, sysExSpecAddMultiParam8Table,
                          AdditionalParameterModel::MultiNode::ExceptionalParam8::Index_SoloSwitch,
                          (1 * 128 + part) & 0xFF)};
         }},
        {"additional mute",
         [](CoreModel& c, UINT32) { c.additional()->multi.parts[MutedPart].param8.set(1, 0, true); },
         [](CoreModel&, UINT32) {
             return std::vector<Bytes>{changeOf(sysExAddMultiPartParam8Table,
                                                sysExSpecAddMultiPartParam8Table, 0, 1 * 128 + MutedPart)};
         }},
        {"additional assign switch",
         [](CoreModel& c, UINT32) { c.additional()->asgnSw.parts[SwitchedPart].param8.set(1, 0, true); },
         [](CoreModel&, UINT32) {
             // Switch 1 of part 2 gives 18, or 0x12. Multiplying the high nibble by 8 moves it
             // from bit 4 to bit 7, so 16 becomes 128, and the sum 130 splits into the 7-bit
             // groups 01 and 02, one per nibble.
             UINT32 const v = 1 * 16 + SwitchedPart;
             return std::vector<Bytes>{changeOf(sysExAddAsgnSwParam8Table, sysExSpecAddAsgnSwParam8Table, 0,
                                                (v & 0xF0) * 8 + (v & 0x0F))};
         }},
        {"arpeggio",
         [](CoreModel& c, UINT32 s) { c.arpeggio()->parts[editedPart(s)].param8.set(1, ArpeggioLoop, true); },
         [](CoreModel& c, UINT32 s) {
             UINT32 const v = stored(c.arpeggio()->parts[editedPart(s)].param8, ArpeggioLoop);
             if (multi(s))
                 return std::vector<Bytes>{changeOf(sysExMultiArpPartParam8Table, sysExSpecArpPartParam8Table,
                                                    ArpeggioLoop, v, editedPart(s))};
             return std::vector<Bytes>{
                 changeOf(sysExNormalVoiceArpPartParam8Table, sysExSpecArpPartParam8Table, ArpeggioLoop, v)};
         }},
    };
}

// ===========================================================================

TEST(SendSideEndToEnd, EveryModelsLeafReachesTheBridgeAsItsParameterChangeAndParsesAsSysEx) {
    std::vector<Bytes> everything;
    for (UINT32 state : {VoiceState, MultiState}) {
        ConvertSide side(state);
        side.setDeviceSetting(DeviceSetting);
        // Declared after side so that it is destroyed first, while the model blocks it subscribed
        // to still exist.
        SendUpdaterSets sets(&side.assistant, &side.tools, &side.sysEx);
        CoreModel& core = side.core;
        for (Leaf const& leaf : leaves()) {
            SCOPED_TRACE(std::string(leaf.name) + (multi(state) ? " in multi state" : " in voice state"));
            // The leaves of one state share a model and a bridge; clearing the log keeps earlier
            // messages out of this comparison.
            side.bridge.log.clear();
            {
                GroupIdScope edit(side.group, GroupId_Edit);
                leaf.write(core, state);
            }
            std::vector<Bytes> const sent = side.bridge.messages();
            // Compares whole lists, so a surplus, absent or reordered message fails just as a
            // wrong byte does. EXPECT lets the remaining leaves run.
            EXPECT_EQ(sent, leaf.expected(core, state));
            everything.insert(everything.end(), sent.begin(), sent.end());
        }
    }
    // Without this check a run that sent nothing would pass the last comparison, empty against
    // empty.
    ASSERT_FALSE(everything.empty());

    cma_mido::MidoRun const run = cma_mido::parseWithMido(everything);
    ASSERT_TRUE(run.error.empty()) << run.error << " (scripts/setup.sh installs python3 and python3-mido)";
    // Checked before the exit code so that a machine without python3-mido fails with the remedy in
    // the message, not with a bare parser failure.
    ASSERT_FALSE(run.midoMissing()) << "python3-mido is missing: scripts/setup.sh installs it";
    ASSERT_EQ(run.exitCode, 0) << "the parser failed";
    EXPECT_EQ(run.lines, cma_mido::sysExLines(everything));
}

} // namespace send_side_end_to_end_test
