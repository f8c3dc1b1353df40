// The two sides of the message layer against each other: a value written into one
// live core model (A, with every send updater subscribed, in the editor's group)
// goes out as parameter changes; each of them is handed, from its address on, to
// the receive tree of a second, independent core model (B); B's leaf must then
// hold A's value. One row per block and state, several parts and elements each.
//
// Where a message cannot carry the value by design, the row says so and checks
// what happens instead (see the rows marked "by design"). Where B holds A's
// values, B is then asked for every address A sent, and must answer with A's
// message.
#include "ReceiveBasesTestSupport.h"
#include "instrument/convert/SendUpdaterSets.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/receive/SystemExclusiveHolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace send_receive_round_trip_test {

using namespace CMA_tollan;
using cma_convert_test::ConvertSide;
using cma_receive_test::Bytes;
using cma_receive_test::Multi;
using cma_receive_test::Voice;

using Values = std::vector<UINT32>;

// ---- the two sides ----

// A model as the controller holds it: every model at its initial values.
struct LiveSide : ConvertSide {
    explicit LiveSide(UINT32 state) : ConvertSide(state) {
        setDeviceSetting(0);
        core.multi()->initialize(false);
        core.voice()->initialize();
        core.arpeggio()->initialize(false, false, true);
    }
    void makeDrum(UINT32 part) { core.voice(part)->initialize(VoiceParameterModel::VoiceType_Drum, false); }
};

struct RoundTripPair {
    explicit RoundTripPair(UINT32 state) : a(state), b(state) {}

    // Hands every parameter change A sent to B's tree; the results in order.
    std::vector<UINT32> deliver(std::vector<Bytes> const& sent) {
        std::vector<UINT32> results;
        for (Bytes const& m : sent) {
            // F0 43 1n 7F 03 aH aM aL data F7: the tree gets aH to F7.
            EXPECT_GE(m.size(), 9u) << hex(m);
            if (m.size() < 9) continue;
            EXPECT_EQ(m[0], 0xF0) << hex(m);
            EXPECT_EQ(m[1], 0x43) << hex(m);
            EXPECT_EQ(m[2] & 0xF0, 0x10) << hex(m);
            EXPECT_EQ(m[3], 0x7F) << hex(m);
            EXPECT_EQ(m[4], 0x03) << hex(m);
            EXPECT_EQ(m.back(), 0xF7) << hex(m);
            results.push_back(
                holder.receivedParameterChange(&rx, m.data() + 5, static_cast<UINT32>(m.size() - 5)));
        }
        return results;
    }

    static std::string hex(Bytes const& m) {
        std::string s;
        char b[4];
        for (UINT8 c : m) {
            std::snprintf(b, sizeof b, "%02X ", c);
            s += b;
        }
        return s;
    }

    LiveSide a;
    SendUpdaterSets sets{&a.assistant, &a.tools, &a.sysEx};
    LiveSide b;
    ReceiveAssistant rx{b.assistant, &b.state, &b.received};
    SystemExclusiveHolder holder{&b.state};
};

// ---- what a row writes and reads ----

struct Probe {
    std::function<Values(CoreModel&)> read;
    std::function<void(CoreModel&)> write;
    // Applied to both models before A is written (nothing is delivered of it).
    std::function<void(CoreModel&)> setup = {};
};

template <class T> using BlockOf = std::function<ModelParams<T>&(CoreModel&)>;

template <class T> UINT32 valueAt(ModelParams<T>& block, UINT32 index) {
    T v{};
    block.get(v, index, false);
    return v;
}

// Leaves [first, first + count) read; the listed (index, value) pairs written in order.
template <class T>
Probe leaves(BlockOf<T> block, UINT32 first, UINT32 count, std::vector<std::pair<UINT32, UINT32>> writes) {
    return {[block, first, count](CoreModel& c) {
                Values v;
                for (UINT32 i = first; i < first + count; ++i)
                    v.push_back(valueAt(block(c), i));
                return v;
            },
            [block, writes](CoreModel& c) {
                for (auto [index, value] : writes)
                    block(c).set(static_cast<T>(value), index, true);
            }};
}

template <class T> Probe leaf(BlockOf<T> block, UINT32 index, UINT32 value) {
    return leaves<T>(block, index, 1, {{index, value}});
}

// An effect block: the type is its bank select (MSB, then LSB, which re-initialises
// the block from the type's first template). Both read the selectors, the
// template number and the first four parameters.
constexpr UINT32 EffectMsb = 0;
constexpr UINT32 EffectLsb = 1;
constexpr UINT32 EffectReadLeaves = 9;

// A's type changed.
Probe effectType(BlockOf<UINT16> block, UINT8 msb, UINT8 lsb) {
    return leaves<UINT16>(block, 0, EffectReadLeaves, {{EffectMsb, msb}, {EffectLsb, lsb}});
}

// Both models set to the type first; then the listed leaves of A changed.
Probe effect(BlockOf<UINT16> block, UINT8 msb, UINT8 lsb, std::vector<std::pair<UINT32, UINT32>> then) {
    Probe p = leaves<UINT16>(block, 0, EffectReadLeaves, then);
    p.setup = [block, msb, lsb](CoreModel& c) {
        block(c).set(msb, EffectMsb, true);
        block(c).set(lsb, EffectLsb, true);
    };
    return p;
}

// A name leaf: its characters up to the terminator.
template <UINT32 N> using NameOf = std::function<ModelSrv_tollan::ModelLeafString<N>&(CoreModel&)>;

template <UINT32 N> Values readName(ModelSrv_tollan::ModelLeafString<N>& leaf) {
    char text[N + 1] = {};
    leaf.getFromServer(text, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), false);
    Values v;
    for (UINT32 i = 0; i < N && text[i]; ++i)
        v.push_back(static_cast<UINT8>(text[i]));
    return v;
}

template <UINT32 N> Probe name(NameOf<N> leafOf, std::string text) {
    return {[leafOf](CoreModel& c) { return readName<N>(leafOf(c)); },
            [leafOf, text](CoreModel& c) {
                char buffer[N] = {};
                std::memcpy(buffer, text.data(), std::min<std::size_t>(text.size(), N - 1));
                auto& l = leafOf(c);
                l.setToServer(buffer, ModelSrv_tollan::ModelPartIndex_All, l.getRoot(), true);
            }};
}

Values textValues(std::string const& text) {
    return Values(text.begin(), text.end());
}

// ---- the rows ----

enum class Outcome {
    Same,      // B holds what A holds; every message answered 1
    Expected,  // B holds the row's expected values; every message answered 1
    NotApplied // B keeps its values; the last message answered with the row's result
};

struct Row {
    std::string name;
    UINT32 state;
    Probe probe;
    int drumPart = -1; // a part that holds a drum voice on both sides
    Outcome outcome = Outcome::Same;
    Values expected = {};
    UINT32 result = ReceiveResult_Done;
};

// Accessors of the blocks.
BlockOf<UINT8> voiceCommon(UINT32 part) {
    return [part](CoreModel& c) -> ModelParams<UINT8>& { return c.voice(part)->common.param8; };
}
BlockOf<UINT8> element8(UINT32 part, UINT32 element) {
    return [part, element](CoreModel& c) -> ModelParams<UINT8>& {
        return c.voice(part)->elements[element].param8;
    };
}
BlockOf<UINT16> element16(UINT32 part, UINT32 element) {
    return [part, element](CoreModel& c) -> ModelParams<UINT16>& {
        return c.voice(part)->elements[element].param16;
    };
}
BlockOf<UINT8> insertion8(UINT32 part) {
    return [part](CoreModel& c) -> ModelParams<UINT8>& { return c.voice(part)->insertion.param8; };
}
BlockOf<UINT16> insertionBlock(UINT32 part, UINT32 block) {
    return [part, block](CoreModel& c) -> ModelParams<UINT16>& {
        return c.voice(part)->insertion.blocks[block].param16;
    };
}
BlockOf<UINT16> insertionL(UINT32 part) {
    return [part](CoreModel& c) -> ModelParams<UINT16>& { return c.voice(part)->insertion.param16; };
}
BlockOf<UINT8> audition8(UINT32 part) {
    return [part](CoreModel& c) -> ModelParams<UINT8>& { return c.voice(part)->audition.param8; };
}
BlockOf<UINT16> audition16(UINT32 part) {
    return [part](CoreModel& c) -> ModelParams<UINT16>& { return c.voice(part)->audition.param16; };
}
NameOf<VoiceParameterModel::NameSize> voiceName(UINT32 part) {
    return [part](CoreModel& c) -> ModelSrv_tollan::ModelLeafString<VoiceParameterModel::NameSize>& {
        return c.voice(part)->common.name;
    };
}

BlockOf<UINT8> multiCommon() {
    return [](CoreModel& c) -> ModelParams<UINT8>& { return c.multi()->common.param8; };
}
NameOf<MultiParameterModel::NameSize> multiName() {
    return [](CoreModel& c) -> ModelSrv_tollan::ModelLeafString<MultiParameterModel::NameSize>& {
        return c.multi()->common.name;
    };
}
BlockOf<UINT8> part8(UINT32 part) {
    return [part](CoreModel& c) -> ModelParams<UINT8>& { return c.multi()->parts[part].param8; };
}
BlockOf<UINT8> partVoice(UINT32 part) {
    return [part](CoreModel& c) -> ModelParams<UINT8>& { return c.multi()->parts[part].voice; };
}
BlockOf<UINT8> partEq(UINT32 part) {
    return [part](CoreModel& c) -> ModelParams<UINT8>& { return c.multi()->parts[part].eq.param8; };
}
BlockOf<UINT8> multiAudioIn(UINT32 part) {
    return [part](CoreModel& c) -> ModelParams<UINT8>& { return c.multi()->audioInputParts[part].param8; };
}
BlockOf<UINT8> reverb8() {
    return [](CoreModel& c) -> ModelParams<UINT8>& { return c.multi()->reverb.param8; };
}
BlockOf<UINT16> reverb16() {
    return [](CoreModel& c) -> ModelParams<UINT16>& { return c.multi()->reverb.param16; };
}
BlockOf<UINT8> chorus8() {
    return [](CoreModel& c) -> ModelParams<UINT8>& { return c.multi()->chorus.param8; };
}
BlockOf<UINT16> chorus16() {
    return [](CoreModel& c) -> ModelParams<UINT16>& { return c.multi()->chorus.param16; };
}
BlockOf<UINT8> multiMasterEq() {
    return [](CoreModel& c) -> ModelParams<UINT8>& { return c.multi()->masterEq.param8; };
}
BlockOf<UINT8> multiMasterEffect8() {
    return [](CoreModel& c) -> ModelParams<UINT8>& { return c.multi()->masterEffect.param8; };
}
BlockOf<UINT16> multiMasterEffect16() {
    return [](CoreModel& c) -> ModelParams<UINT16>& { return c.multi()->masterEffect.param16; };
}
BlockOf<UINT16> multiInsertion(UINT32 block) {
    return
        [block](CoreModel& c) -> ModelParams<UINT16>& { return c.multi()->insertion.blocks[block].param16; };
}

BlockOf<UINT8> system8() {
    return [](CoreModel& c) -> ModelParams<UINT8>& { return c.system()->system.param8; };
}
BlockOf<UINT16> system16() {
    return [](CoreModel& c) -> ModelParams<UINT16>& { return c.system()->system.param16; };
}
BlockOf<UINT8> systemMasterEq() {
    return [](CoreModel& c) -> ModelParams<UINT8>& { return c.system()->master.eq.param8; };
}
BlockOf<UINT8> systemMasterEffect8() {
    return [](CoreModel& c) -> ModelParams<UINT8>& { return c.system()->master.effect.param8; };
}
BlockOf<UINT16> systemMasterEffect16() {
    return [](CoreModel& c) -> ModelParams<UINT16>& { return c.system()->master.effect.param16; };
}
BlockOf<UINT8> microTuning(UINT32 table) {
    return [table](CoreModel& c) -> ModelParams<UINT8>& { return c.system()->microTunings[table].param8; };
}
NameOf<SystemParameterModel::MicroTuningNameSize> microTuningName(UINT32 table) {
    return [table](
               CoreModel& c) -> ModelSrv_tollan::ModelLeafString<SystemParameterModel::MicroTuningNameSize>& {
        return c.system()->microTunings[table].name;
    };
}
BlockOf<UINT8> systemAudioIn(UINT32 part) {
    return [part](CoreModel& c) -> ModelParams<UINT8>& { return c.system()->audioInputParts[part].param8; };
}
BlockOf<UINT8> quickSetup(UINT32 setup) {
    return [setup](CoreModel& c) -> ModelParams<UINT8>& { return c.system()->quickSetups[setup].param8; };
}
NameOf<SystemParameterModel::QuickSetupNameSize> quickSetupName(UINT32 setup) {
    return
        [setup](CoreModel& c) -> ModelSrv_tollan::ModelLeafString<SystemParameterModel::QuickSetupNameSize>& {
            return c.system()->quickSetups[setup].name;
        };
}
BlockOf<UINT8> sequencer() {
    return [](CoreModel& c) -> ModelParams<UINT8>& { return c.system()->sequencer.param8; };
}

BlockOf<UINT8> arpCommon8() {
    return [](CoreModel& c) -> ModelParams<UINT8>& { return c.arpeggio()->common.param8; };
}
BlockOf<UINT16> arpCommon16() {
    return [](CoreModel& c) -> ModelParams<UINT16>& { return c.arpeggio()->common.param16; };
}
BlockOf<UINT8> arpPart8(UINT32 part) {
    return [part](CoreModel& c) -> ModelParams<UINT8>& { return c.arpeggio()->parts[part].param8; };
}
BlockOf<UINT16> arpPart16(UINT32 part) {
    return [part](CoreModel& c) -> ModelParams<UINT16>& { return c.arpeggio()->parts[part].param16; };
}

BlockOf<UINT8> addMulti() {
    return [](CoreModel& c) -> ModelParams<UINT8>& { return c.additional()->multi.param8; };
}
BlockOf<UINT8> addMultiPart(UINT32 part) {
    return [part](CoreModel& c) -> ModelParams<UINT8>& { return c.additional()->multi.parts[part].param8; };
}
BlockOf<UINT8> addAsgnSw(UINT32 part) {
    return [part](CoreModel& c) -> ModelParams<UINT8>& { return c.additional()->asgnSw.parts[part].param8; };
}
BlockOf<UINT8> addEfBypass() {
    return [](CoreModel& c) -> ModelParams<UINT8>& { return c.additional()->efSwitch.param8; };
}
BlockOf<UINT8> addAudition() {
    return [](CoreModel& c) -> ModelParams<UINT8>& { return c.additional()->audition.param8; };
}
BlockOf<UINT8> addUtility() {
    return [](CoreModel& c) -> ModelParams<UINT8>& { return c.additional()->utility.param8; };
}
BlockOf<UINT8> addFavorite() {
    return [](CoreModel& c) -> ModelParams<UINT8>& { return c.additional()->favorite.param8; };
}
BlockOf<UINT8> addTempo() {
    return [](CoreModel& c) -> ModelParams<UINT8>& { return c.additional()->tempo.param8; };
}

std::string where(UINT32 state) {
    return state == Voice ? " (voice)" : " (multi)";
}

// Leaves of the blocks the rows use.
constexpr UINT32 VoiceVolume = 23;       // 40 00 40
constexpr UINT32 VoiceLfoSpeed = 59;     // 40 06 ..
constexpr UINT32 VoiceCtrlSet1Dest = 40; // 40 06 01, value in the second data byte
constexpr UINT32 ElementLevel = 33;
constexpr UINT32 ElementWide = 54;       // two 7-bit groups
constexpr UINT32 ElementControlBox = 22; // leaves 22 to 27, one byte
constexpr UINT32 ElementLfoBox = 28;     // leaves 28 to 30, one byte
constexpr UINT32 EffectTemplate = 4;
constexpr UINT32 EffectParameter1 = 5; // the effect parameters follow the template number
constexpr UINT32 EffectParameter3 = 7;
constexpr UINT32 PartVolume = 11;
constexpr UINT32 PartDetune = 13;
constexpr UINT32 PartSwitch1 = 24;         // 24 to 28
constexpr UINT32 PartSwitch2 = 29;         // 29 to 34
constexpr UINT32 PartSwitch3 = 35;         // 35 to 41
constexpr UINT32 PartInsertionSwitch = 54; // every part's in one message
constexpr UINT32 SystemIndividualOut = 9;  // 9 to 15, one byte

std::vector<Row> voiceRows(UINT32 state, UINT32 part) {
    std::string const at = " part " + std::to_string(part) + where(state);
    return {
        {"voice common 40 00" + at, state, leaf<UINT8>(voiceCommon(part), VoiceVolume, 77)},
        {"voice common 40 06" + at, state, leaf<UINT8>(voiceCommon(part), VoiceLfoSpeed, 40)},
        {"voice controller-set destination" + at, state,
         leaf<UINT8>(voiceCommon(part), VoiceCtrlSet1Dest, 12)},
        {"voice name" + at, state, name<VoiceParameterModel::NameSize>(voiceName(part), "Round Trip Voice")},
        // By design: a colon of a voice name is stored as a space.
        {"voice name with a colon" + at, state,
         name<VoiceParameterModel::NameSize>(voiceName(part), "Pad:Warm"), -1, Outcome::Expected,
         textValues("Pad Warm")},
        {"element 1 8-bit" + at, state, leaf<UINT8>(element8(part, 0), ElementLevel, 90)},
        {"element 4 8-bit" + at, state, leaf<UINT8>(element8(part, 3), ElementLevel, 33)},
        {"element 8 8-bit" + at, state, leaf<UINT8>(element8(part, 7), ElementLevel, 12)},
        {"element 6 8-bit, two groups" + at, state, leaf<UINT8>(element8(part, 5), ElementWide, 200)},
        // Packed switch bytes: the message carries the whole group, which B spreads
        // over the same leaves.
        {"element 3 control-box switches" + at, state,
         leaves<UINT8>(element8(part, 2), ElementControlBox, 6,
                       {{ElementControlBox + 2, 1}, {ElementControlBox, 0}})},
        {"element 5 LFO-box switches" + at, state,
         leaves<UINT8>(element8(part, 4), ElementLfoBox, 3, {{ElementLfoBox + 1, 0}})},
        {"element 2 16-bit" + at, state, leaf<UINT16>(element16(part, 1), 0, 300)},
        {"element 8 16-bit" + at, state, leaf<UINT16>(element16(part, 7), 0, 1000)},
        {"insertion connection" + at, state, leaf<UINT8>(insertion8(part), 0, 0)},
        {"insertion A type" + at, state, effectType(insertionBlock(part, 0), 1, 18)},
        {"insertion B type" + at, state, effectType(insertionBlock(part, 1), 2, 16)},
        {"insertion A template" + at, state, effect(insertionBlock(part, 0), 2, 16, {{EffectTemplate, 3}})},
        {"insertion A parameter" + at, state,
         effect(insertionBlock(part, 0), 2, 0, {{EffectParameter1, 5000}})},
        {"insertion B parameter" + at, state,
         effect(insertionBlock(part, 1), 1, 2, {{EffectParameter3, 40}})},
        {"audition 8-bit" + at, state, leaf<UINT8>(audition8(part), 0, 70)},
        {"audition 16-bit" + at, state, leaf<UINT16>(audition16(part), 0, 200)},
    };
}

std::vector<Row> drumRows(UINT32 state, UINT32 part) {
    std::string const at = " drum part " + std::to_string(part) + where(state);
    int const drum = static_cast<int>(part);
    return {
        {"drum common 46 00" + at, state, leaf<UINT8>(voiceCommon(part), VoiceVolume, 66), drum},
        {"drum controller-set destination 46 08" + at, state,
         leaf<UINT8>(voiceCommon(part), VoiceCtrlSet1Dest, 9), drum},
        {"drum name" + at, state, name<VoiceParameterModel::NameSize>(voiceName(part), "Round Trip Kit"),
         drum},
        {"drum key 1 8-bit" + at, state, leaf<UINT8>(element8(part, 0), ElementLevel, 80), drum},
        {"drum key 6 8-bit" + at, state, leaf<UINT8>(element8(part, 5), ElementLevel, 21), drum},
        {"drum key 8 pan" + at, state, leaf<UINT8>(element8(part, 7), 6, 30), drum},
        {"drum key 3 16-bit" + at, state, leaf<UINT16>(element16(part, 2), 0, 250), drum},
        {"drum insertion connection" + at, state, leaf<UINT8>(insertion8(part), 0, 1), drum},
        {"drum insertion B parameter" + at, state,
         effect(insertionBlock(part, 1), 2, 0, {{EffectParameter1 + 2, 99}}), drum},
        {"drum audition 16-bit" + at, state, leaf<UINT16>(audition16(part), 0, 120), drum},
    };
}

// The multi's blocks at their voice-mode addresses (40 or 46): part 0 and the
// multi's effects.
std::vector<Row> voiceModeMultiRows(int drumPart) {
    std::string const at = drumPart < 0 ? " (voice)" : " (voice, drum)";
    return {
        {"part EQ" + at, Voice, leaf<UINT8>(partEq(0), 1, 70), drumPart},
        {"part EQ, two groups" + at, Voice, leaf<UINT8>(partEq(0), 0, 20), drumPart},
        {"reverb 8-bit" + at, Voice, leaf<UINT8>(reverb8(), 0, 90), drumPart},
        {"reverb parameter" + at, Voice, effect(reverb16(), 1, 1, {{EffectParameter3, 100}}), drumPart},
        {"chorus 8-bit" + at, Voice, leaf<UINT8>(chorus8(), 2, 50), drumPart},
        {"chorus parameter" + at, Voice, effect(chorus16(), 2, 0, {{EffectParameter1, 3000}}), drumPart},
        {"arpeggio common 8-bit" + at, Voice, leaf<UINT8>(arpCommon8(), 6, 3), drumPart},
        {"arpeggio common 16-bit" + at, Voice, leaf<UINT16>(arpCommon16(), 0, 150), drumPart},
        {"arpeggio part 8-bit" + at, Voice, leaf<UINT8>(arpPart8(0), 3, 0), drumPart},
        {"arpeggio part 8-bit, two groups" + at, Voice, leaf<UINT8>(arpPart8(0), 26, 150), drumPart},
        {"arpeggio part 16-bit" + at, Voice, leaf<UINT16>(arpPart16(0), 2, 20), drumPart},
    };
}

// The favourite flag of program 6 of the first user bank.
Probe favouriteFlag() {
    Probe p = leaf<UINT8>(addFavorite(), 3, 1);
    p.setup = [](CoreModel& c) {
        c.additional()->favorite.param8.set(0x3F, 0, true);
        c.additional()->favorite.param8.set(0x08, 1, true);
        c.additional()->favorite.param8.set(5, 2, true);
    };
    return p;
}

std::vector<Row> multiRows() {
    std::vector<Row> rows = {
        {"multi common", Multi, leaf<UINT8>(multiCommon(), 2, 1)},
        {"multi common knob", Multi, leaf<UINT8>(multiCommon(), 26, 100)},
        {"multi name", Multi, name<MultiParameterModel::NameSize>(multiName(), "Round Trip Multi")},
        // By design: a colon of a multi name is stored as a space.
        {"multi name with a colon", Multi, name<MultiParameterModel::NameSize>(multiName(), "Live:Set"), -1,
         Outcome::Expected, textValues("Live Set")},
        {"reverb 8-bit", Multi, leaf<UINT8>(reverb8(), 1, 40)},
        // The MSB goes out with the LSB: one message carries both leaves.
        {"reverb type", Multi, effectType(reverb16(), 1, 2)},
        {"reverb template", Multi, effect(reverb16(), 1, 0, {{EffectTemplate, 2}})},
        {"reverb parameter", Multi, effect(reverb16(), 1, 1, {{EffectParameter3, 11}})},
        {"chorus 8-bit", Multi, leaf<UINT8>(chorus8(), 0, 30)},
        {"chorus type", Multi, effectType(chorus16(), 2, 16)},
        {"chorus parameter", Multi, effect(chorus16(), 2, 0, {{EffectParameter1 + 1, 9000}})},
        {"master EQ", Multi, leaf<UINT8>(multiMasterEq(), 0, 70)},
        {"master EQ frequency", Multi, leaf<UINT8>(multiMasterEq(), 5, 30)},
        {"master effect 8-bit", Multi, leaf<UINT8>(multiMasterEffect8(), 0, 1)},
        {"master effect type", Multi, effectType(multiMasterEffect16(), 7, 48)},
        {"master effect parameter", Multi, effect(multiMasterEffect16(), 8, 0, {{EffectParameter1, 150}})},
        {"audio-input part 2", Multi, leaf<UINT8>(multiAudioIn(1), 1, 50)},
        {"arpeggio common 8-bit", Multi, leaf<UINT8>(arpCommon8(), 0, 1)},
        {"arpeggio common 8-bit, two groups", Multi, leaf<UINT8>(arpCommon8(), 2, 130)},
        {"arpeggio common 16-bit", Multi, leaf<UINT16>(arpCommon16(), 0, 180)},
        // By design: the multi's insertion blocks A and B have no receive handler
        // (no node under 36 03 and 36 04): the change is answered 15, not applied.
        {"multi insertion A parameter (not received)",
         Multi,
         effect(multiInsertion(0), 2, 0, {{EffectParameter1, 500}}),
         -1,
         Outcome::NotApplied,
         {},
         ReceiveResult_NotHandled},
        {"multi insertion B type (not received)",
         Multi,
         effectType(multiInsertion(1), 1, 2),
         -1,
         Outcome::NotApplied,
         {},
         ReceiveResult_NotHandled},
    };
    for (UINT32 part : {0u, 7u, 15u}) {
        std::string const at = " part " + std::to_string(part);
        std::vector<Row> perPart = {
            {"part 8-bit" + at, Multi, leaf<UINT8>(part8(part), PartVolume, 50)},
            {"part detune" + at, Multi, leaf<UINT8>(part8(part), PartDetune, 70)},
            {"part receive switch 1" + at, Multi,
             leaves<UINT8>(part8(part), PartSwitch1, 5, {{PartSwitch1 + 2, 0}})},
            {"part receive switch 2" + at, Multi,
             leaves<UINT8>(part8(part), PartSwitch2, 6, {{PartSwitch2 + 4, 0}})},
            {"part receive switch 3" + at, Multi,
             leaves<UINT8>(part8(part), PartSwitch3, 7, {{PartSwitch3 + 6, 0}})},
            {"part EQ" + at, Multi, leaf<UINT8>(partEq(part), 1, 70)},
            {"part EQ, two groups" + at, Multi, leaf<UINT8>(partEq(part), 5, 40)},
            {"part voice program" + at, Multi, leaf<UINT8>(partVoice(part), 2, 17)},
            {"arpeggio part 8-bit" + at, Multi, leaf<UINT8>(arpPart8(part), 3, 0)},
            {"arpeggio part 8-bit, two groups" + at, Multi, leaf<UINT8>(arpPart8(part), 28, 140)},
            {"arpeggio part 16-bit" + at, Multi, leaf<UINT16>(arpPart16(part), 1, 30)},
            {"mute" + at, Multi, leaf<UINT8>(addMultiPart(part), 0, 1)},
            {"assign switch" + at, Multi, leaves<UINT8>(addAsgnSw(part), 0, 2, {{1, 1}})},
        };
        rows.insert(rows.end(), perPart.begin(), perPart.end());
    }
    std::vector<Row> more = {
        // One message carries the insertion switches of all parts.
        {"insertion part switch",
         Multi,
         {[](CoreModel& c) {
              Values v;
              for (UINT32 p = 0; p < 16; ++p)
                  v.push_back(valueAt(c.multi()->parts[p].param8, PartInsertionSwitch));
              return v;
          },
          [](CoreModel& c) {
              c.multi()->parts[2].param8.set(0, PartInsertionSwitch, true);
              c.multi()->parts[12].param8.set(1, PartInsertionSwitch, true);
          }}},
        // Bank select MSB and LSB wait for the program number, which writes all three.
        {"part voice bank and program", Multi, leaves<UINT8>(partVoice(9), 0, 3, {{0, 63}, {1, 8}, {2, 5}})},
        // By design: a bank select alone only waits for its program number.
        {"part voice bank select MSB alone",
         Multi,
         leaf<UINT8>(partVoice(4), 0, 63),
         -1,
         Outcome::NotApplied,
         {},
         ReceiveResult_Done},
        {"selected part", Multi, leaf<UINT8>(addMulti(), 3, 6)},
        {"solo", Multi, leaves<UINT8>(addMulti(), 3, 5, {{3, 4}, {7, 1}})},
        {"effect bypass reverb", Multi, leaves<UINT8>(addEfBypass(), 0, 3, {{0, 0}})},
        {"effect bypass chorus and insertion", Multi, leaves<UINT8>(addEfBypass(), 0, 3, {{1, 0}, {2, 0}})},
        {"audition switch", Multi, leaf<UINT8>(addAudition(), 0, 1)},
        {"quick setup number", Multi, leaf<UINT8>(addUtility(), 0, 2)},
        // By design: a favourite flag is kept with the voice's content (the content
        // work area), not in the model's favourite block.
        {"favourite flag (kept with the content)",
         Multi,
         favouriteFlag(),
         -1,
         Outcome::NotApplied,
         {},
         ReceiveResult_Done},
        // By design: the tempo source is reported by the instrument, never set by it
        // (a change at 70 07 00 is taken and ignored).
        {"tempo source",
         Multi,
         leaf<UINT8>(addTempo(), 0, 1),
         -1,
         Outcome::NotApplied,
         {},
         ReceiveResult_Done},
    };
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

std::vector<Row> systemRows(UINT32 state) {
    std::string const at = where(state);
    return {
        {"system 8-bit" + at, state, leaf<UINT8>(system8(), 0, 100)},
        {"system network monitor setup" + at, state, leaf<UINT8>(system8(), 30, 1)},
        {"system individual outputs" + at, state,
         leaves<UINT8>(system8(), SystemIndividualOut, 7,
                       {{SystemIndividualOut + 1, 1}, {SystemIndividualOut + 6, 1}})},
        {"master tune" + at, state, leaf<UINT16>(system16(), 0, 0x3A5)},
        {"micro tuning 1" + at, state, leaf<UINT8>(microTuning(0), 0, 140)},
        {"micro tuning 8" + at, state, leaf<UINT8>(microTuning(7), 11, 20)},
        // A colon stays a colon in a micro-tuning or quick-setup name.
        {"micro tuning 3 name" + at, state,
         name<SystemParameterModel::MicroTuningNameSize>(microTuningName(2), "Werck:III")},
        {"audio-input part 2" + at, state, leaf<UINT8>(systemAudioIn(1), 2, 20)},
        {"quick setup 1" + at, state, leaf<UINT8>(quickSetup(0), 0, 1)},
        {"quick setup 3" + at, state, leaf<UINT8>(quickSetup(2), 3, 1)},
        // By design: the tree serves quick setups 1 to 3 (mid 60 to 62); the model's
        // fourth goes out at mid 63, which has no node.
        {"quick setup 4 (not received)" + at,
         state,
         leaf<UINT8>(quickSetup(3), 0, 0),
         -1,
         Outcome::NotApplied,
         {},
         ReceiveResult_NotHandled},
        {"quick setup 2 name" + at, state,
         name<SystemParameterModel::QuickSetupNameSize>(quickSetupName(1), "Live:1")},
        {"sequencer setup" + at, state, leaf<UINT8>(sequencer(), 1, 0)},
    };
}

// The system's master EQ and effect are those of voice mode (the multi has its
// own): the send side addresses them only there.
std::vector<Row> systemMasterRows() {
    return {
        {"system master EQ (voice)", Voice, leaf<UINT8>(systemMasterEq(), 4, 80)},
        {"system master EQ frequency (voice)", Voice, leaf<UINT8>(systemMasterEq(), 1, 20)},
        {"system master effect 8-bit (voice)", Voice, leaf<UINT8>(systemMasterEffect8(), 0, 1)},
        {"system master effect type (voice)", Voice, effectType(systemMasterEffect16(), 12, 0)},
        {"system master effect template (voice)", Voice,
         effect(systemMasterEffect16(), 8, 0, {{EffectTemplate, 5}})},
        {"system master effect parameter (voice)", Voice,
         effect(systemMasterEffect16(), 7, 48, {{EffectParameter1, 60}})},
    };
}

std::vector<Row> allRows() {
    std::vector<Row> rows;
    auto add = [&rows](std::vector<Row> more) { rows.insert(rows.end(), more.begin(), more.end()); };
    add(voiceRows(Voice, 0));
    add(voiceRows(Multi, 3));
    add(voiceRows(Multi, 14));
    add(drumRows(Voice, 0));
    add(drumRows(Multi, 6));
    add(voiceModeMultiRows(-1));
    add(voiceModeMultiRows(0));
    add(multiRows());
    add(systemRows(Voice));
    add(systemRows(Multi));
    add(systemMasterRows());
    add({
        // The voice of voice mode: part 0's voice block at 65 00 xx.
        {"voice-mode voice program", Voice, leaf<UINT8>(partVoice(0), 2, 9)},
        // The voice's own 16-bit insertion block (40 05) has no receive handler.
        {"insertion L parameter (not received) (voice)",
         Voice,
         effect(insertionL(0), 13, 96, {{EffectParameter1 + 1, 100}}),
         -1,
         Outcome::NotApplied,
         {},
         ReceiveResult_NotHandled},
        {"mute (voice-mode part 0)", Multi, leaf<UINT8>(addMultiPart(0), 0, 1)},
    });
    return rows;
}

std::string show(Values const& v) {
    std::string s = "{";
    for (UINT32 x : v)
        s += " " + std::to_string(x);
    return s + " }";
}

// ===========================================================================

// The address bytes of a parameter change (F0 43 1n 7F 03 aH aM aL ...).
Bytes addressOf(Bytes const& m) {
    return Bytes(m.begin() + 5, m.begin() + 8);
}

// A message that carries the part-set control (0D 00 00) for the voice blocks after it.
bool isPartSetControl(Bytes const& m) {
    return m.size() > 7 && m[5] == 0x0D;
}

class SendReceiveRoundTrip : public ::testing::TestWithParam<Row> {};

// A written, its messages delivered to B, B read. Then, where B holds A's values,
// B is asked for each address A sent: B's answer (through its own send updaters)
// is the last message A sent to that address.
TEST_P(SendReceiveRoundTrip, TheSecondModelHoldsWhatTheFirstSent) {
    Row const& row = GetParam();
    RoundTripPair pair(row.state);
    if (row.drumPart >= 0) {
        pair.a.makeDrum(static_cast<UINT32>(row.drumPart));
        pair.b.makeDrum(static_cast<UINT32>(row.drumPart));
    }
    if (row.probe.setup) {
        row.probe.setup(pair.a.core);
        row.probe.setup(pair.b.core);
    }
    pair.a.bridge.log.clear();

    Values const before = row.probe.read(pair.b.core);
    ASSERT_EQ(show(before), show(row.probe.read(pair.a.core))) << "the two models start alike";
    {
        GroupIdScope edit(pair.a.group, GroupId_Edit);
        row.probe.write(pair.a.core);
    }
    Values const written = row.probe.read(pair.a.core);
    ASSERT_NE(show(written), show(before)) << "the row's value must change A's leaf";

    std::vector<Bytes> const sent = pair.a.bridge.messages();
    ASSERT_FALSE(sent.empty()) << "A sent nothing";
    std::vector<UINT32> const results = pair.deliver(sent);
    ASSERT_EQ(results.size(), sent.size());
    Values const received = row.probe.read(pair.b.core);

    std::string trace = "sent:\n";
    for (std::size_t i = 0; i < sent.size(); ++i)
        trace += "  " + RoundTripPair::hex(sent[i]) + "-> " + std::to_string(results[i]) + "\n";
    SCOPED_TRACE(trace);

    switch (row.outcome) {
    case Outcome::Same:
        for (UINT32 r : results)
            EXPECT_EQ(r, ReceiveResult_Done);
        EXPECT_EQ(show(received), show(written));
        break;
    case Outcome::Expected:
        for (UINT32 r : results)
            EXPECT_EQ(r, ReceiveResult_Done);
        EXPECT_EQ(show(received), show(row.expected));
        break;
    case Outcome::NotApplied:
        EXPECT_EQ(results.back(), row.result);
        EXPECT_EQ(show(received), show(before));
        break;
    }

    // Requests answer voice blocks from part 0's voice, whatever the part-set
    // control says, so rows that address another part's voice are not asked.
    if (row.outcome != Outcome::Same) return;
    for (Bytes const& m : sent)
        if (isPartSetControl(m)) return;
    SendUpdaterSets answering(&pair.b.assistant, &pair.b.tools, &pair.b.sysEx);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        Bytes const address = addressOf(sent[i]);
        bool laterToSameAddress = false;
        for (std::size_t j = i + 1; j < sent.size(); ++j)
            laterToSameAddress |= addressOf(sent[j]) == address;
        if (laterToSameAddress) continue;
        SCOPED_TRACE("request " + RoundTripPair::hex(address));
        pair.b.bridge.log.clear();
        Bytes request = address;
        request.push_back(0xF7);
        EXPECT_EQ(pair.holder.receivedRequest(&pair.rx, request.data(), static_cast<UINT32>(request.size())),
                  ReceiveResult_Done);
        std::vector<Bytes> const answers = pair.b.bridge.messages();
        bool found = false;
        for (Bytes const& answer : answers)
            found |= answer == sent[i];
        EXPECT_TRUE(found) << "expected " << RoundTripPair::hex(sent[i]) << "among " << answers.size()
                           << " answers"
                           << (answers.empty() ? "" : ", first " + RoundTripPair::hex(answers[0]));
    }
}

std::string rowName(::testing::TestParamInfo<Row> const& info) {
    std::string name;
    for (char c : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return std::to_string(info.index) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(EveryBlock, SendReceiveRoundTrip, ::testing::ValuesIn(allRows()), rowName);

} // namespace send_receive_round_trip_test
