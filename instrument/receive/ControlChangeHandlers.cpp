/*
 * Turns a control change into a model write, a tone generator command, a stored byte or just an
 * answer that tells the receiver whether to pass it on. The receiver picks the handler from
 * convertControlChangeToModel by control number and hands it the value, the low byte of the group
 * id, the part and itself; models and bridge are reached through that receiver pointer. Bank
 * select and registered-parameter handlers leave bytes in the receiver for later messages: data
 * entry, increment and decrement change the bend range only while the pitch bend parameter is
 * selected. Absent blocks read as 0 and take no write, so a missing part fails its receive switch.
 */
#include "instrument/receive/ControlChangeHandlers.h"

#include "instrument/controller/CoreModel.h"
#include "instrument/controller/RegisterdParameterManagementTool.h"
#include "instrument/controller/SendMessageBridge.h"
#include "instrument/controller/TgMidiCommand.h"
#include "instrument/message/ControllerAssignmentUpdaters.h"
#include "instrument/message/UpdaterAssistant.h"
#include "instrument/receive/ChannelMessageModels.h"
#include "instrument/receive/ChannelMessageReceiver.h"

namespace CMA_tollan {

// Two headers name this index. If they drifted apart, the gates below would test a different byte
// than the updaters mean, so the build stops instead.
static_assert(cc_part::ReceiveControlChange == PartParam8Index_ReceiveControlChange);

namespace cm = channel_models;

// The handlers' own helpers; the group id they are given names the source and
// is not consulted by any of them.
namespace control_change {

// A null receiver or core yields null, which the block lookups turn into an absent block, so the
// callers need no tests of their own.
CoreModel* coreOf(ChannelMessageReceiver* a) {
    return a ? a->assistant().getCoreModel() : nullptr;
}

MultiParameterModel* multiOf(ChannelMessageReceiver* a) {
    CoreModel* core = coreOf(a);
    return core ? core->multi() : nullptr;
}

bool isVoice(ChannelMessageReceiver* a) {
    return a && a->assistant().isStateVoice();
}
// A null receiver counts as being in no state, here and in isVoice: multiDemoGate then lets it
// through and partGate does not.
bool isMultiOrDemo(ChannelMessageReceiver* a) {
    return a && (a->assistant().isStateMulti() || a->assistant().isStateDemo());
}

ModelParams<UINT8>* partBlock(ChannelMessageReceiver* a, unsigned char part) {
    return cm::multiPartParam8(multiOf(a), part);
}
// Null for a part the voice map lacks; nothing is created for it.
ModelParams<UINT8>* voiceBlock(ChannelMessageReceiver* a, unsigned char part) {
    return cm::voiceCommonParam8(coreOf(a), part);
}

// The part's "Receive Control Change".
UINT8 getReceiveSwitch(unsigned char /*groupId*/, unsigned char part, ChannelMessageReceiver* a) {
    return cm::read8(partBlock(a, part), cc_part::ReceiveControlChange);
}

// The part's "Receive Control Change" and its value index both 1.
bool getReceiveSwitch(unsigned char groupId, unsigned char part, ChannelMessageReceiver* a, UINT32 index) {
    // Both switches must be exactly 1, so the general switch turned off overrules the particular
    // one.
    return getReceiveSwitch(groupId, part, a) == 1 && cm::read8(partBlock(a, part), index) == 1;
}

// Forced unless the caller says otherwise, so a value equal to the stored one is written again.
void setMultiPartParam8(ChannelMessageReceiver* a, unsigned char part, unsigned char value, UINT32 index,
                        bool force = true) {
    cm::write8(partBlock(a, part), index, value, force);
}

void setVoiceCommonParam8(ChannelMessageReceiver* a, unsigned char part, unsigned char value, UINT32 index,
                          bool force = true) {
    cm::write8(voiceBlock(a, part), index, value, force);
}

// In multi or demo state the part must take control changes; elsewhere nothing is tested.
bool multiDemoGate(unsigned char groupId, unsigned char part, ChannelMessageReceiver* a) {
    return !isMultiOrDemo(a) || getReceiveSwitch(groupId, part, a) == 1;
}

// Outside voice state the part must take control changes.
bool partGate(unsigned char groupId, unsigned char part, ChannelMessageReceiver* a) {
    // Stricter than multiDemoGate: in a state that is neither voice, multi nor demo the switch is
    // still tested here, while that gate stays open.
    return isVoice(a) || getReceiveSwitch(groupId, part, a) == 1;
}

// A three-byte channel message handed to the sink as a whole record, so a sink
// that reads one stays inside.
void sendTg(ChannelMessageReceiver* a, UINT32 command, unsigned char status, unsigned char data1,
            unsigned char data2) {
    SendMessageBridge* bridge = a ? a->assistant().getSendMessageBridge() : nullptr;
    // Without a bridge the message is dropped, and the handlers still answer as if it had been
    // sent.
    if (!bridge) return;
    unsigned char const message[8] = {status, data1, data2, 0, 0, 0, 0, 0};
    bridge->sendTgCommand(command, message);
}

unsigned char statusOf(unsigned char part) {
    // A control change status on the part's channel: part 3 gives 0xB3, and part 16 wraps round to
    // 0xB0.
    return static_cast<unsigned char>(0xB0 + (part % 16));
}

// A part value: the voice common block in voice state, else the multi part block
// behind its gate (the part gate, or the part's own receive switch).
constexpr UINT32 GatePart = 0xFFFFFFFFu;

// The two indexes name the same parameter in two block layouts, and the state decides which is
// used. Volume 100 in voice state goes to the voice's common block with no switch tested; in multi
// state it goes to the part block if both Receive Control Change and the volume switch are 1.
UINT32 partValue(unsigned char value, unsigned char groupId, unsigned char part, ChannelMessageReceiver* a,
                 UINT32 voiceIndex, UINT32 partIndex, UINT32 gateSwitch) {
    if (isVoice(a)) {
        setVoiceCommonParam8(a, part, value, voiceIndex);
        return ControlChange_Handled;
    }
    // GatePart selects the general gate in place of a switch index. Voice state has already
    // returned, so partGate comes down to Receive Control Change alone.
    bool const takes =
        gateSwitch == GatePart ? partGate(groupId, part, a) : getReceiveSwitch(groupId, part, a, gateSwitch);
    // A refused value is still answered as handled, so it is not passed on to the tone generator
    // by another way.
    if (!takes) return ControlChange_Handled;
    setMultiPartParam8(a, part, value, partIndex);
    return ControlChange_Handled;
}

// Passed on in multi and demo state only when the part's switch lets it through.
UINT32 passOnTest(ChannelMessageReceiver* a, bool switchPasses) {
    // The caller has already read the switch, but outside multi and demo state its value is
    // disregarded.
    if (!isMultiOrDemo(a)) return ControlChange_PassOn;
    return switchPasses ? ControlChange_PassOn : ControlChange_Handled;
}

UINT32 bankSelect(unsigned char value, unsigned char groupId, unsigned char part, ChannelMessageReceiver* a,
                  bool msb) {
    // The receiver is dereferenced below to store the byte, so null has to end here.
    if (!a) return ControlChange_Handled;
    if (isMultiOrDemo(a)) {
        // A byte refused here never reaches the receiver's store, so the next program change falls
        // back on the bank byte the voice block holds.
        if (!getReceiveSwitch(groupId, part, a, cc_part::ReceiveBankSelect)) return ControlChange_Handled;
        CoreModel* core = coreOf(a);
        UINT8 const disturb = cm::read8(cm::additionalMultiParam8(core ? core->additional() : nullptr),
                                        cc_other::AdditionalChangeDisturb);
        if (disturb == 1) return ControlChange_Handled;
    }
    // A data byte; the tools' not-received marker is beyond seven bits.
    unsigned char const byte = static_cast<unsigned char>(value & 0x7F);
    // Only stored; the model is untouched until a program change. Control 0 with 63, then control
    // 32 with 8, then a program change makes applyReceivedBank check the pair 63 and 8.
    if (msb)
        a->setPartBankSelectMsb(part, byte);
    else
        a->setPartBankSelectLsb(part, byte);
    return ControlChange_Handled;
}

// Tells the shared handler below which of the four selection bytes has arrived.
enum class RpnKind { NrpnLsb, NrpnMsb, RpnLsb, RpnMsb };

// Files the byte in the part's tool, which data entry, increment and decrement later ask for the
// selected number.
UINT32 registeredParameter(unsigned char value, unsigned char groupId, unsigned char part,
                           ChannelMessageReceiver* a, RpnKind kind) {
    if (!multiDemoGate(groupId, part, a)) return ControlChange_Handled;
    RegisterdParameterManagementTool* tool = a ? a->getRegisterdParameterTool(part) : nullptr;
    if (tool) {
        UINT8 const byte = static_cast<UINT8>(value & 0x7F);
        switch (kind) {
        case RpnKind::NrpnLsb:
            tool->receivedNRPNLsb(byte);
            break;
        case RpnKind::NrpnMsb:
            tool->receivedNRPNMsb(byte);
            break;
        case RpnKind::RpnLsb:
            tool->receivedRPNLsb(byte);
            break;
        case RpnKind::RpnMsb:
            tool->receivedRPNMsb(byte);
            break;
        }
    }
    // Passed on even after storing, so the sender gets the same selection that is kept here.
    return ControlChange_PassOn;
}

// Registered parameter numbers of the MIDI standard. Data for the first is stored in the model by
// this code, data for the two tunings is passed on, and data for other numbers goes no further.
constexpr UINT16 RpnPitchBendSensitivity = 0;
constexpr UINT16 RpnFineTuning = 1;
constexpr UINT16 RpnCoarseTuning = 2;

// What the selected registered parameter makes of data: true with the number when
// it is the pitch bend range; otherwise result holds the answer.
bool pitchBendRangeSelected(ChannelMessageReceiver* a, unsigned char part, UINT32& result) {
    RegisterdParameterManagementTool* tool = a ? a->getRegisterdParameterTool(part) : nullptr;
    UINT16 number = 0;
    // With no registered parameter selected, data has no target and is answered as handled.
    if (!tool || !tool->isRPN(number)) {
        result = ControlChange_Handled;
        return false;
    }
    if (number == RpnFineTuning || number == RpnCoarseTuning) {
        result = ControlChange_PassOn;
        return false;
    }
    // Set for both outcomes: a number such as 5 returns false with handled, so its data is
    // dropped.
    result = ControlChange_Handled;
    return number == RpnPitchBendSensitivity;
}

// The bend range's blocks and indexes: voice common in voice state, the multi part otherwise.
struct BendRange {
    // Null when the part has no such block; reads then give 0 and the writes do nothing, so users
    // of the range need no test.
    ModelParams<UINT8>* block;
    UINT32 upper;
    UINT32 lower;
};

BendRange bendRangeOf(ChannelMessageReceiver* a, unsigned char part) {
    if (isVoice(a))
        return {voiceBlock(a, part), cc_voice::PitchBendRangeUpper, cc_voice::PitchBendRangeLower};
    return {partBlock(a, part), cc_part::PitchBendRangeUpper, cc_part::PitchBendRangeLower};
}

// Range ends are stored with 64 as zero semitones: 88 is 24 up and 40 is 24 down.
constexpr UINT8 BendCentre = 64;
constexpr UINT8 BendUpperMax = 88;
constexpr UINT8 BendLowerMin = 40;
constexpr UINT8 BendSemitonesMax = 24;

// Widens the upper end by one semitone: 66 becomes 67 and 88 stays. A value below the centre is
// first brought to 64.
UINT8 incrementUpper(UINT8 u) {
    return u <= 63 ? 64 : u <= 87 ? static_cast<UINT8>(u + 1) : BendUpperMax;
}
// The mirror image: widening the lower end means counting down, so 62 becomes 61 and 40 stays,
// while a value above the centre goes to 64.
UINT8 incrementLower(UINT8 l) {
    return l > 64 ? 64 : l >= 41 ? static_cast<UINT8>(l - 1) : BendLowerMin;
}
// Narrows toward the centre: 66 becomes 65 and 64 stays. A value above 88 is pulled back to 88
// rather than stepped.
UINT8 decrementUpper(UINT8 u) {
    return u <= 64 ? 64 : u <= 88 ? static_cast<UINT8>(u - 1) : BendUpperMax;
}
// Narrowing the lower end counts up: 62 becomes 63 and 64 stays, while a value below 40 goes to
// 40.
UINT8 decrementLower(UINT8 l) {
    return l >= 64 ? 64 : l >= 40 ? static_cast<UINT8>(l + 1) : BendLowerMin;
}

// Shared by data increment and decrement. The two ends move independently, so an uneven range
// stays uneven until one end meets a limit: 66 and 40 widen to 67 and 40.
UINT32 stepBendRange(unsigned char groupId, unsigned char part, ChannelMessageReceiver* a, bool increment) {
    if (!multiDemoGate(groupId, part, a)) return ControlChange_Handled;
    UINT32 result = ControlChange_Handled;
    // The result already holds the answer for the other parameters: pass on for the tunings,
    // handled for the rest.
    if (!pitchBendRangeSelected(a, part, result)) return result;
    BendRange const range = bendRangeOf(a, part);
    UINT8 const upper = cm::read8(range.block, range.upper);
    UINT8 const lower = cm::read8(range.block, range.lower);
    // Not forced, so an end already at its limit, which steps to its own value, causes no write.
    cm::write8(range.block, range.upper, increment ? incrementUpper(upper) : decrementUpper(upper), false);
    cm::write8(range.block, range.lower, increment ? incrementLower(lower) : decrementLower(lower), false);
    return ControlChange_Handled;
}

} // namespace control_change

namespace cc = control_change;

// ---- fixed answers ------------------------------------------------------------

UINT32 controlChangeNone(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*) {
    // The receiver treats this answer like handled: only ControlChange_PassOn makes
    // convertAndPassOn send something.
    return ControlChange_Ignored;
}

// Defines a handler whose answer depends on neither value, part nor state.
#define TOLLAN_CC_FIXED(name, answer)                                                                        \
    UINT32 name(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*) {                      \
        return answer;                                                                                       \
    }

// Of this list only Hold 1 and portamento control are passed on, and no receive switch is tested
// for them here, not even in multi state. The others end in the receiver without touching the
// model.
TOLLAN_CC_FIXED(controlChangeMsbBalanceControl, ControlChange_Handled)
TOLLAN_CC_FIXED(controlChangeMsbGeneralPurposeController1, ControlChange_Handled)
TOLLAN_CC_FIXED(controlChangeMsbGeneralPurposeController2, ControlChange_Handled)
TOLLAN_CC_FIXED(controlChangeMsbGeneralPurposeController3, ControlChange_Handled)
TOLLAN_CC_FIXED(controlChangeMsbGeneralPurposeController4, ControlChange_Handled)
TOLLAN_CC_FIXED(controlChangeLsbModulation, ControlChange_Ignored)
TOLLAN_CC_FIXED(controlChangeLsbPortamentoTime, ControlChange_Handled)
TOLLAN_CC_FIXED(controlChangeLsbMainVolume, ControlChange_Handled)
TOLLAN_CC_FIXED(controlChangeLsbBalanceControl, ControlChange_Handled)
TOLLAN_CC_FIXED(controlChangeLsbPanpot, ControlChange_Handled)
TOLLAN_CC_FIXED(controlChangeLsbExpression, ControlChange_Ignored)
TOLLAN_CC_FIXED(controlChangeLsbGeneralPurposeController1, ControlChange_Handled)
TOLLAN_CC_FIXED(controlChangeLsbGeneralPurposeController2, ControlChange_Handled)
TOLLAN_CC_FIXED(controlChangeLsbGeneralPurposeController3, ControlChange_Handled)
TOLLAN_CC_FIXED(controlChangeLsbGeneralPurposeController4, ControlChange_Handled)
TOLLAN_CC_FIXED(controlChangeHold1, ControlChange_PassOn)
TOLLAN_CC_FIXED(controlChangeSoftPedal, ControlChange_Ignored)
TOLLAN_CC_FIXED(controlChangeHold2, ControlChange_Ignored)
TOLLAN_CC_FIXED(controlChangeMemoryPatchSelect, ControlChange_Ignored)
TOLLAN_CC_FIXED(controlChangePortamentoControl, ControlChange_PassOn)
TOLLAN_CC_FIXED(controlChangeEffectSendLevel2, ControlChange_Ignored)
TOLLAN_CC_FIXED(controlChangeEffectSendLevel4, ControlChange_Ignored)
TOLLAN_CC_FIXED(controlChangeEffectSendLevel5, ControlChange_Ignored)
TOLLAN_CC_FIXED(controlChangeLocalController, ControlChange_Ignored)

#undef TOLLAN_CC_FIXED

// ---- part values ----------------------------------------------------------------

UINT32 controlChangeMsbPortamentoTime(unsigned char v, unsigned char g, unsigned char p,
                                      ChannelMessageReceiver* a) {
    // GatePart means no switch of its own: outside voice state Receive Control Change alone
    // decides.
    return cc::partValue(v, g, p, a, cc_voice::PortamentoTime, cc_part::PortamentoTime, cc::GatePart);
}
UINT32 controlChangeMsbMainVolume(unsigned char v, unsigned char g, unsigned char p,
                                  ChannelMessageReceiver* a) {
    // Volume shares its receive switch with expression, so turning that switch off stops controls
    // 7 and 11 together in multi state.
    return cc::partValue(v, g, p, a, cc_voice::Volume, cc_part::Volume, cc_part::ReceiveVolumeExpression);
}
UINT32 controlChangeMsbPanpot(unsigned char v, unsigned char g, unsigned char p, ChannelMessageReceiver* a) {
    // Pan has its own receive switch, tested together with the general one outside voice state.
    return cc::partValue(v, g, p, a, cc_voice::Pan, cc_part::Pan, cc_part::ReceivePan);
}
UINT32 controlChangePortamento(unsigned char v, unsigned char g, unsigned char p, ChannelMessageReceiver* a) {
    // The controller is a switch with its threshold in the middle: 63 stores 0 and 64 stores 1.
    unsigned char const on = v > 63 ? 1 : 0;
    return cc::partValue(on, g, p, a, cc_voice::PortamentoSwitch, cc_part::PortamentoSwitch, cc::GatePart);
}
UINT32 controlChangeHarmonicContents(unsigned char v, unsigned char g, unsigned char p,
                                     ChannelMessageReceiver* a) {
    // The value goes in unscaled, as for the other part values; the voice and part blocks just
    // hold it at different indexes.
    return cc::partValue(v, g, p, a, cc_voice::Resonance, cc_part::FilterResonanceWidth, cc::GatePart);
}
UINT32 controlChangeReleaseTime(unsigned char v, unsigned char g, unsigned char p,
                                ChannelMessageReceiver* a) {
    return cc::partValue(v, g, p, a, cc_voice::AegReleaseTime, cc_part::AegReleaseTime, cc::GatePart);
}
UINT32 controlChangeAttackTime(unsigned char v, unsigned char g, unsigned char p, ChannelMessageReceiver* a) {
    return cc::partValue(v, g, p, a, cc_voice::AegAttackTime, cc_part::AegAttackTime, cc::GatePart);
}
UINT32 controlChangeBrightness(unsigned char v, unsigned char g, unsigned char p, ChannelMessageReceiver* a) {
    // Brightness is the filter cutoff in both blocks.
    return cc::partValue(v, g, p, a, cc_voice::CutoffFrequency, cc_part::FilterCutoffFrequency, cc::GatePart);
}
UINT32 controlChangeDecayTime(unsigned char v, unsigned char g, unsigned char p, ChannelMessageReceiver* a) {
    return cc::partValue(v, g, p, a, cc_voice::AegDecayTime, cc_part::AegDecayTime, cc::GatePart);
}
UINT32 controlChangeEffectSendLevel1(unsigned char v, unsigned char g, unsigned char p,
                                     ChannelMessageReceiver* a) {
    // Effect send 1 is the reverb send; sends 2, 4 and 5 have fixed answers and store nothing.
    return cc::partValue(v, g, p, a, cc_voice::ReverbSend, cc_part::ReverbSend, cc::GatePart);
}
UINT32 controlChangeEffectSendLevel3(unsigned char v, unsigned char g, unsigned char p,
                                     ChannelMessageReceiver* a) {
    // Effect send 3 is the chorus send.
    return cc::partValue(v, g, p, a, cc_voice::ChorusSend, cc_part::ChorusSend, cc::GatePart);
}

// ---- pass-on tests --------------------------------------------------------------

UINT32 controlChangeMsbExpression(unsigned char, unsigned char g, unsigned char p,
                                  ChannelMessageReceiver* a) {
    // Expression is not kept in the model, so the value is not read; the handler just decides
    // whether it travels on.
    return cc::passOnTest(a, cc::getReceiveSwitch(g, p, a, cc_part::ReceiveVolumeExpression));
}
UINT32 controlChangeSosutenutoPedal(unsigned char, unsigned char g, unsigned char p,
                                    ChannelMessageReceiver* a) {
    // Sostenuto goes by the part's sustain switch.
    return cc::passOnTest(a, cc::getReceiveSwitch(g, p, a, cc_part::ReceiveSustain));
}
UINT32 controlChangeAllSoundOff(unsigned char, unsigned char g, unsigned char p, ChannelMessageReceiver* a) {
    // Uses the overload that returns the raw switch byte, hence the comparison with 1; no
    // particular switch is involved.
    return cc::passOnTest(a, cc::getReceiveSwitch(g, p, a) == 1);
}

// ---- bank select ----------------------------------------------------------------

UINT32 controlChangeMsbBankSelect(unsigned char v, unsigned char g, unsigned char p,
                                  ChannelMessageReceiver* a) {
    return cc::bankSelect(v, g, p, a, true);
}
UINT32 controlChangeLsbBankSelect(unsigned char v, unsigned char g, unsigned char p,
                                  ChannelMessageReceiver* a) {
    return cc::bankSelect(v, g, p, a, false);
}

// ---- modulation -----------------------------------------------------------------

// The wheel goes to the tone generator as a physical-controller value.
UINT32 controlChangeMsbModulation(unsigned char v, unsigned char g, unsigned char p,
                                  ChannelMessageReceiver* a) {
    // Outside multi and demo state the wheel is sent without any switch test.
    if (cc::isMultiOrDemo(a) && !cc::getReceiveSwitch(g, p, a, cc_part::ReceiveModulationWheel))
        return ControlChange_Handled;
    // The 1 stands where the receiver's pitch bend puts its controller index 0. Part 2 with value
    // 90 gives B2 01 5A.
    cc::sendTg(a, tgiMidiCommandOfPhyController(), cc::statusOf(p), 1, v);
    return ControlChange_Handled;
}

// ---- registered parameters --------------------------------------------------------

UINT32 controlChangeNrpnLsb(unsigned char v, unsigned char g, unsigned char p, ChannelMessageReceiver* a) {
    // This and the next three handlers differ only in the byte they file; control numbers 98 to
    // 101 select them.
    return cc::registeredParameter(v, g, p, a, cc::RpnKind::NrpnLsb);
}
UINT32 controlChangeNrpnMsb(unsigned char v, unsigned char g, unsigned char p, ChannelMessageReceiver* a) {
    return cc::registeredParameter(v, g, p, a, cc::RpnKind::NrpnMsb);
}
UINT32 controlChangeRpnLsb(unsigned char v, unsigned char g, unsigned char p, ChannelMessageReceiver* a) {
    return cc::registeredParameter(v, g, p, a, cc::RpnKind::RpnLsb);
}
UINT32 controlChangeRpnMsb(unsigned char v, unsigned char g, unsigned char p, ChannelMessageReceiver* a) {
    return cc::registeredParameter(v, g, p, a, cc::RpnKind::RpnMsb);
}

// Pitch bend range: v semitones each way up to 24 (written forced); beyond, the
// widest range, written only when it differs.
UINT32 controlChangeMsbDataEntry(unsigned char v, unsigned char g, unsigned char p,
                                 ChannelMessageReceiver* a) {
    // Unlike increment and decrement, this tests the part's switch in every state other than
    // voice.
    if (!cc::partGate(g, p, a)) return ControlChange_Handled;
    UINT32 result = ControlChange_Handled;
    if (!cc::pitchBendRangeSelected(a, p, result)) return result;
    cc::BendRange const range = cc::bendRangeOf(a, p);
    if (v <= cc::BendSemitonesMax) {
        // Both ends are set evenly about the centre: v = 2 gives 66 and 62. The limit of 24 keeps
        // the sum at 88 or less and the difference at 40 or more.
        cm::write8(range.block, range.upper, static_cast<UINT8>(cc::BendCentre + v), true);
        cm::write8(range.block, range.lower, static_cast<UINT8>(cc::BendCentre - v), true);
    } else {
        cm::write8(range.block, range.upper, cc::BendUpperMax, false);
        cm::write8(range.block, range.lower, cc::BendLowerMin, false);
    }
    return ControlChange_Handled;
}

UINT32 controlChangeLsbDataEntry(unsigned char, unsigned char g, unsigned char p, ChannelMessageReceiver* a) {
    if (!cc::multiDemoGate(g, p, a)) return ControlChange_Handled;
    UINT32 result = ControlChange_Handled;
    // Called for the result alone, so its return value is dropped: the low byte of a tuning is
    // passed on, while that of the bend range is swallowed and changes nothing.
    cc::pitchBendRangeSelected(a, p, result);
    return result;
}

UINT32 controlChangeDataIncrement(unsigned char, unsigned char g, unsigned char p,
                                  ChannelMessageReceiver* a) {
    // The value byte is not used, so each message moves the range by one step whatever it carries.
    return cc::stepBendRange(g, p, a, true);
}
UINT32 controlChangeDataDecrement(unsigned char, unsigned char g, unsigned char p,
                                  ChannelMessageReceiver* a) {
    return cc::stepBendRange(g, p, a, false);
}

// ---- channel mode messages ----------------------------------------------------------

UINT32 controlChangeResetAllController(unsigned char, unsigned char g, unsigned char p,
                                       ChannelMessageReceiver* a) {
    // Tested before anything is reset, so a part that refuses control changes keeps all its
    // settings and the message stops here.
    if (!cc::multiDemoGate(g, p, a)) return ControlChange_Handled;
    // Value 0 is below the threshold of 64, so portamento is switched off, in the voice or the
    // part according to the state.
    controlChangePortamento(0, g, p, a);
    // In the MIDI standard 127 in both bytes selects no parameter, so later data entry no longer
    // reaches the bend range. The pass-on answers of these four calls are dropped; only the reset
    // message itself is passed on.
    controlChangeRpnLsb(127, g, p, a);
    controlChangeRpnMsb(127, g, p, a);
    controlChangeNrpnLsb(127, g, p, a);
    controlChangeNrpnMsb(127, g, p, a);
    CoreModel* core = cc::coreOf(a);
    ModelParams<UINT8>* asgnSw = cm::asgnSwParam8(core ? core->additional() : nullptr, p);
    // Clears the part's two assignable switches. Not forced, so a switch that is already 0 is not
    // written again.
    cm::write8(asgnSw, cc_other::AsgnSwSwitch1, 0, false);
    cm::write8(asgnSw, cc_other::AsgnSwSwitch2, 0, false);
    return ControlChange_PassOn;
}

UINT32 controlChangeAllNoteOff(unsigned char, unsigned char g, unsigned char p, ChannelMessageReceiver* a) {
    if (!cc::multiDemoGate(g, p, a)) return ControlChange_Handled;
    // The message is built afresh with data 123 and 0, since the omni handlers come through here
    // with other control numbers. The command follows from the group id, unlike that of the
    // modulation wheel.
    cc::sendTg(a, tgiMidiCommand(g), cc::statusOf(p), 123, 0);
    // Already sent, so passing it on as well would deliver it twice.
    return ControlChange_Handled;
}

namespace control_change {
// Omni off puts back the basic receive channel's initial value; omni on makes it omni.
UINT32 omni(unsigned char v, unsigned char g, unsigned char p, ChannelMessageReceiver* a, bool on) {
    // Comes before the state test, so the notes end in multi and demo state too, where the receive
    // channel is left alone.
    controlChangeAllNoteOff(v, g, p, a);
    if (!isVoice(a)) return ControlChange_Handled;
    CoreModel* core = coreOf(a);
    ModelParams<UINT8>* system = cm::systemParam8(core ? core->system() : nullptr);
    if (!system) return ControlChange_Handled;
    UINT8 value = cc_other::BasicReceiveChannelOmni;
    if (!on) {
        auto* spec = system->getSpecification();
        // Taken from the block's specification, so omni off returns to the parameter's initial
        // value and not to the channel that was set before omni on. Without a specification it is
        // 0.
        value = spec ? spec->initial(cc_other::SystemBasicReceiveChannel) : 0;
    }
    cm::write8(system, cc_other::SystemBasicReceiveChannel, value, true);
    return ControlChange_Handled;
}

constexpr UINT8 MonoPoly_Mono = 0;
constexpr UINT8 MonoPoly_Poly = 1;
// Largest channel count that mono on accepts in its value byte.
constexpr unsigned char MonoChannelsMax = 16;

// Stores the mode in the voice's common block in voice state, elsewhere in the part block if the
// part takes control changes.
UINT32 monoPoly(unsigned char g, unsigned char p, ChannelMessageReceiver* a, UINT8 mode) {
    if (isVoice(a)) {
        setVoiceCommonParam8(a, p, mode, cc_voice::MonoPolyMode);
        return ControlChange_Handled;
    }
    if (!partGate(g, p, a)) return ControlChange_Handled;
    setMultiPartParam8(a, p, mode, cc_part::PartMode);
    return ControlChange_Handled;
}
} // namespace control_change

UINT32 controlChangeOmuniOff(unsigned char v, unsigned char g, unsigned char p, ChannelMessageReceiver* a) {
    return cc::omni(v, g, p, a, false);
}
UINT32 controlChangeOmuniOn(unsigned char v, unsigned char g, unsigned char p, ChannelMessageReceiver* a) {
    return cc::omni(v, g, p, a, true);
}
UINT32 controlChangeMonoOn(unsigned char v, unsigned char g, unsigned char p, ChannelMessageReceiver* a) {
    // The value is a number of channels, so 16 is accepted and 17 changes nothing. Beyond this
    // test the count is not used.
    if (v > cc::MonoChannelsMax) return ControlChange_Handled;
    return cc::monoPoly(g, p, a, cc::MonoPoly_Mono);
}
UINT32 controlChangePoryOn(unsigned char, unsigned char g, unsigned char p, ChannelMessageReceiver* a) {
    // Poly on carries no meaningful value, so none is checked.
    return cc::monoPoly(g, p, a, cc::MonoPoly_Poly);
}

// ---- the table ------------------------------------------------------------------------

namespace control_change {

// Pairs a control number with its handler. Rows are placed by number, so their order does not
// matter, but of two rows with one number the later would win.
struct TableRow {
    UINT8 number;
    ControlChangeHandler handler;
};

// Every controller not listed is controlChangeNone.
constexpr TableRow tableRows[] = {
    {0, &controlChangeMsbBankSelect},
    {1, &controlChangeMsbModulation},
    {5, &controlChangeMsbPortamentoTime},
    {6, &controlChangeMsbDataEntry},
    {7, &controlChangeMsbMainVolume},
    {8, &controlChangeMsbBalanceControl},
    {10, &controlChangeMsbPanpot},
    {11, &controlChangeMsbExpression},
    {15, &controlChangeMsbGeneralPurposeController1},
    {16, &controlChangeMsbGeneralPurposeController2},
    {17, &controlChangeMsbGeneralPurposeController3},
    {18, &controlChangeMsbGeneralPurposeController4},
    {32, &controlChangeLsbBankSelect},
    {33, &controlChangeLsbModulation},
    {37, &controlChangeLsbPortamentoTime},
    {38, &controlChangeLsbDataEntry},
    {39, &controlChangeLsbMainVolume},
    {40, &controlChangeLsbBalanceControl},
    {42, &controlChangeLsbPanpot},
    {43, &controlChangeLsbExpression},
    {47, &controlChangeLsbGeneralPurposeController1},
    {48, &controlChangeLsbGeneralPurposeController2},
    {49, &controlChangeLsbGeneralPurposeController3},
    {50, &controlChangeLsbGeneralPurposeController4},
    {64, &controlChangeHold1},
    {65, &controlChangePortamento},
    {66, &controlChangeSosutenutoPedal},
    {67, &controlChangeSoftPedal},
    {69, &controlChangeHold2},
    {70, &controlChangeMemoryPatchSelect},
    {71, &controlChangeHarmonicContents},
    {72, &controlChangeReleaseTime},
    {73, &controlChangeAttackTime},
    {74, &controlChangeBrightness},
    {75, &controlChangeDecayTime},
    {84, &controlChangePortamentoControl},
    {91, &controlChangeEffectSendLevel1},
    {92, &controlChangeEffectSendLevel2},
    {93, &controlChangeEffectSendLevel3},
    {94, &controlChangeEffectSendLevel4},
    {95, &controlChangeEffectSendLevel5},
    {96, &controlChangeDataIncrement},
    {97, &controlChangeDataDecrement},
    {98, &controlChangeNrpnLsb},
    {99, &controlChangeNrpnMsb},
    {100, &controlChangeRpnLsb},
    {101, &controlChangeRpnMsb},
    {120, &controlChangeAllSoundOff},
    {121, &controlChangeResetAllController},
    {122, &controlChangeLocalController},
    {123, &controlChangeAllNoteOff},
    {124, &controlChangeOmuniOff},
    {125, &controlChangeOmuniOn},
    {126, &controlChangeMonoOn},
    {127, &controlChangePoryOn},
};

// Runs at compile time, where a row number past the end of the array would fail the build.
constexpr std::array<ControlChangeHandler, ControlChangeSum> makeTable() {
    std::array<ControlChangeHandler, ControlChangeSum> table{};
    // Each entry gets a handler before the rows are laid over it, so the receiver can call an
    // entry without testing for null; control 2, which has no row, stays at controlChangeNone.
    for (auto& entry : table)
        entry = &controlChangeNone;
    for (TableRow const& row : tableRows)
        table[row.number] = row.handler;
    return table;
}

} // namespace control_change

// Initialised at compile time, so the table is complete before any constructor of a static object
// runs. An index must stay below ControlChangeSum; the receiver masks its control number for this.
constinit const std::array<ControlChangeHandler, ControlChangeSum> convertControlChangeToModel =
    control_change::makeTable();

} // namespace CMA_tollan
