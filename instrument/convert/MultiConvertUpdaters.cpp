/*
 * Turns changed multi values into tone generator records, MIDI messages and edit flags. Most
 * classes choose a record table, an edit flag and the part number for the command word, and leave
 * the sending to their base class. The updater of the part block does more: it picks a path by
 * index, may send the tone generator another value than the stored one, and adds records that
 * ignore the gates. Effects on insertion units depend on the unit tool, since a part has to hold a
 * unit before a record can address it.
 */
#include "instrument/convert/MultiConvertUpdaters.h"

#include "instrument/controller/CoreModel.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/InsertionUnitManagementTool.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/convert/ConvertUpdaterTools.h"
#include "instrument/message/UpdaterAssistant.h"
#include "instrument/model/VoiceParameterModel.h"

namespace CMA_tollan {

namespace {

// The stored value of a block; 0 when it cannot be read.
template <class T> T multiConvertRead(ModelSrv_tollan::ModelPart* block, UINT32 index) {
    T value{};
    if (block) block->getFromServer(&value, index, block->getRoot(), false);
    return value;
}

UINT8 multiConvertRead8(ModelParams<UINT8>& block, UINT32 index) {
    return multiConvertRead<UINT8>(&block, index);
}

// The effect-bypass block of the editor's state.
AdditionalParameterModel::EfBypassNode* multiConvertEfSwitch(UpdaterAssistant* assistant) {
    CoreModel* core = assistant ? assistant->getCoreModel() : nullptr;
    AdditionalParameterModel* additional = core ? core->additional() : nullptr;
    return additional ? &additional->efSwitch : nullptr;
}

// The multi that holds the block, else the core model's.
MultiParameterModel* multiConvertModelOf(UpdaterAssistant* assistant, ModelSrv_tollan::ModelPart* part) {
    // The block's own root comes first because an updater may serve a multi other than the core
    // model's; reading channels or switches from the core's would then mix two multis.
    if (part)
        if (auto* multi = dynamic_cast<MultiParameterModel*>(part->getRoot())) return multi;
    CoreModel* core = assistant ? assistant->getCoreModel() : nullptr;
    return core ? core->multi() : nullptr;
}

// Effect selectors 0, 2 and 3 go out with the type's parameter change.
bool multiConvertIsSelectorWithoutMessage(UINT32 index) {
    // Index 1 is not in the list and keeps its own message; it is the low half of the type word
    // put together in tgiFxTypeData.
    return index == 0 || index == 2 || index == 3;
}

} // namespace

namespace convert {

// Only a stored 1 counts as bypassed. Without the node, or when the value cannot be read, the
// effect is treated as active.
bool isEffectBypassed(AdditionalParameterModel::EfBypassNode* efSwitch, UINT32 bypassIndex) {
    return efSwitch && multiConvertRead8(efSwitch->param8, bypassIndex) == 1;
}

// Replaces the value for index 0 alone: a switch of 1 becomes 0 while the master bypass is on, and
// other indices pass through even then. The stored switch is not touched, so it is still known
// once the bypass ends.
UINT8 masterEffectSwitchTgValue(AdditionalParameterModel::EfBypassNode* efSwitch, UINT8 value, UINT32 index) {
    return index == 0 && isEffectBypassed(efSwitch, EfBypass_Master) ? UINT8{0} : value;
}

void setMultiEditFlag(UpdaterAssistant* assistant, AdditionalParameterModel::MultiNode* multi) {
    // In voice state a changed multi value leaves the multi's flag alone; callers whose block also
    // serves the voice use setMultiOrVoiceEditFlag instead.
    if (!assistant || !multi || assistant->isStateVoice()) return;
    setEditFlag(&multi->param8, AdditionalParameterModel::MultiNode::ExceptionalParam8::Index_Mode);
}

// The state alone decides which flag is raised. In voice state it is the one of voice part 0, and
// if that node is missing nothing is flagged; the multi's flag is not used as a substitute.
void setMultiOrVoiceEditFlag(UpdaterAssistant* assistant, AdditionalParameterModel::MultiNode* multi,
                             AdditionalParameterModel::VoiceNode::PartNode* voicePart0) {
    if (!assistant) return;
    if (!assistant->isStateVoice()) {
        setMultiEditFlag(assistant, multi);
        return;
    }
    if (voicePart0)
        setEditFlag(&voicePart0->param8,
                    AdditionalParameterModel::VoiceNode::PartNode::ExceptionalParam8::Index_Mode);
}

} // namespace convert

// ---------------------------------------------------------------------------

MultiAudioInputPartParam8ConvertUpdater::MultiAudioInputPartParam8ConvertUpdater(
    Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
    AdditionalParameterModel::MultiNode* multi, InsertionUnitManagementTool* insUnitTool)
    : UpdaterToSendMeassage(spec, &tgiMultiADPartParam8Table, assistant, tgBuffer, sysExBuffer,
                            SendUpdaterTgMask_Voice),
      multi_(multi), insUnitTool_(insUnitTool) {}

MultiAudioInputPartParam8ConvertUpdater::~MultiAudioInputPartParam8ConvertUpdater() = default;

// The block's parent is the part node, and its id is combined with the table's command to name the
// part.
UINT32 MultiAudioInputPartParam8ConvertUpdater::tgCommandOption(ModelSrv_tollan::ModelPart* part) {
    return convert::parentId(part);
}

// Neither the part nor the index matters here: a change anywhere in the block marks the multi as a
// whole.
void MultiAudioInputPartParam8ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    convert::setMultiEditFlag(assistant_, multi_);
}

// ---------------------------------------------------------------------------

MasterEffectParam8ConvertUpdater::MasterEffectParam8ConvertUpdater(
    Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
    AdditionalParameterModel::MultiNode* multi, AdditionalParameterModel::EfBypassNode* efSwitch)
    : UpdaterToSendMeassage(spec, &tgiMasterEffectParam8Table, assistant, tgBuffer, sysExBuffer,
                            SendUpdaterTgMask_Voice),
      multi_(multi), efSwitch_(efSwitch) {}

MasterEffectParam8ConvertUpdater::~MasterEffectParam8ConvertUpdater() = default;

// The replacement is made on the tone generator's path only. The MIDI message is sent elsewhere
// and still carries the real switch value.
void MasterEffectParam8ConvertUpdater::sendTgInterface(ModelSrv_tollan::ModelPart* part, unsigned char value,
                                                       UINT32 index) {
    UpdaterToSendMeassage::sendTgInterface(part, convert::masterEffectSwitchTgValue(efSwitch_, value, index),
                                           index);
}

void MasterEffectParam8ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    convert::setMultiEditFlag(assistant_, multi_);
}

// ---------------------------------------------------------------------------

MultiCommonNameConvertUpdater::MultiCommonNameConvertUpdater(Spec& spec, UpdaterAssistant* assistant,
                                                             SysExMessageBuffer* sysExBuffer,
                                                             AdditionalParameterModel::MultiNode* multi)
    : StringUpdaterToSendMIDIMeassage(spec, assistant, sysExBuffer), multi_(multi) {}

MultiCommonNameConvertUpdater::~MultiCommonNameConvertUpdater() = default;

void MultiCommonNameConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    convert::setMultiEditFlag(assistant_, multi_);
}

// ---------------------------------------------------------------------------

MultiCommonParam8ConvertUpdater::MultiCommonParam8ConvertUpdater(Spec& spec, UpdaterAssistant* assistant,
                                                                 TGInterfaceBuffer* tgBuffer,
                                                                 SysExMessageBuffer* sysExBuffer,
                                                                 SystemParameterModel::SystemNode* system,
                                                                 AdditionalParameterModel::MultiNode* multi,
                                                                 InsertionUnitManagementTool* insUnitTool)
    : UpdaterToSendMeassage(spec, &tgiMultiCommonParam8Table, assistant, tgBuffer, sysExBuffer,
                            SendUpdaterTgMask_Voice),
      system_(system), multi_(multi), insUnitTool_(insUnitTool) {}

MultiCommonParam8ConvertUpdater::~MultiCommonParam8ConvertUpdater() = default;

// Replaces the base's sequence completely, so the tone generator gate is not asked here. What is
// left is the MIDI message and the edit flag, followed by the effect of the two assignable knobs.
void MultiCommonParam8ConvertUpdater::execUpdate(ModelSrv_tollan::ModelPart* part, unsigned char const& value,
                                                 UINT32 index) {
    // The common values have no record of their own.
    if (!isBulkAssembly()) {
        if (passesSysExGate()) sendMidiMessage(part, value, index);
        if (passesEditFlagGate()) execEditFlag(part, index);
    }
    // Stands outside the bulk test on purpose of order: knob values act on the parts during bulk
    // assembly too, when message and flag are held back.
    if (index == Index_AssignableKnob1Value)
        updateToAssignableKnobValue(part, value, SystemIndex_Assign1ControlNumber);
    else if (index == Index_AssignableKnob2Value)
        updateToAssignableKnobValue(part, value, SystemIndex_Assign2ControlNumber);
}

void MultiCommonParam8ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    convert::setMultiEditFlag(assistant_, multi_);
}

// Plays a knob value as a control change on every part that shares the selected part's receive
// channel. For example, with controller 16 assigned, value 64, part 2 selected on channel 3 and
// part 5 also on channel 3, parts 2 and 5 each receive controller 16 with 64, in ascending part
// order.
void MultiCommonParam8ConvertUpdater::updateToAssignableKnobValue(ModelSrv_tollan::ModelPart* part,
                                                                  unsigned char value, UINT32 systemIndex) {
    // A value that came from a control change is not turned into one again.
    if (!assistant_ || !system_ || assistant_->checkActionStatus(ActionStatus_Execut_AsgnValFromCC) ||
        assistant_->isStateVoice())
        return;
    // The controller number is read anew at each change, so a new assignment takes effect with the
    // next knob value. 0 stands for no controller, and an unreadable value ends the same way.
    UINT8 const control = multiConvertRead8(system_->param8, systemIndex);
    if (control == 0) return;
    // The channel comes from the part selected in the editor, not from the changed block, which
    // belongs to the common values and has no channel.
    UINT32 const channel = getPartReceiveChannel(getCurrentPartIndx(), part);
    if (channel == NoReceiveChannel) return;
    UINT32 const sum = getPartSum(part);
    // The selected part is served by this loop like the others and gets no call of its own, which
    // would reach it twice.
    for (UINT32 i = 0; i < sum; ++i)
        if (getPartReceiveChannel(i, part) == channel)
            assistant_->receiveControlChange(control, value, GroupId_Edit, static_cast<unsigned char>(i));
}

UINT8 MultiCommonParam8ConvertUpdater::getCurrentPartIndx() {
    // Without the editor's state part 0 counts as selected.
    if (!multi_) return 0;
    return multiConvertRead8(multi_->param8,
                             AdditionalParameterModel::MultiNode::ExceptionalParam8::Index_CurrentSelectPart);
}

MultiParameterModel* MultiCommonParam8ConvertUpdater::multiModelOf(ModelSrv_tollan::ModelPart* part) {
    return multiConvertModelOf(assistant_, part);
}

UINT32 MultiCommonParam8ConvertUpdater::getPartReceiveChannel(UINT32 partNumber,
                                                              ModelSrv_tollan::ModelPart* part) {
    MultiParameterModel* multi = multiModelOf(part);
    // The part number may come from stored editor state, so it is checked against the list before
    // it is used as an index.
    if (!multi || partNumber >= multi->parts.getElementCount()) return NoReceiveChannel;
    return multiConvertRead8(multi->parts[partNumber].param8,
                             MultiParameterModel::PartNode::ExceptionalParam8::Index_ReceiveChannel);
}

UINT32 MultiCommonParam8ConvertUpdater::getPartSum(ModelSrv_tollan::ModelPart* part) {
    MultiParameterModel* multi = multiModelOf(part);
    // 0 without a multi, which makes a loop over the parts end at once.
    return multi ? multi->getPartSum() : 0;
}

// ---------------------------------------------------------------------------

MultiPartVoiceConvertUpdater::MultiPartVoiceConvertUpdater(Spec& spec, UpdaterAssistant* assistant,
                                                           TGInterfaceBuffer* tgBuffer,
                                                           SysExMessageBuffer* sysExBuffer,
                                                           AdditionalParameterModel::MultiNode* multi)
    : UpdaterToSendMeassage(spec, &tgiMultiPartVoiceTable, assistant, tgBuffer, sysExBuffer,
                            SendUpdaterTgMask_Voice),
      multi_(multi) {}

MultiPartVoiceConvertUpdater::~MultiPartVoiceConvertUpdater() = default;

void MultiPartVoiceConvertUpdater::execUpdate(ModelSrv_tollan::ModelPart* part, unsigned char const& value,
                                              UINT32 index) {
    // The voice selection reaches the tone generator as a voice bulk, not as records.
    if (isBulkAssembly()) return;
    // Outside bulk assembly the message and the flag are sent under their own gates; one being
    // closed does not hold back the other.
    if (passesSysExGate()) sendMidiMessage(part, value, index);
    if (passesEditFlagGate()) execEditFlag(part, index);
}

UINT32 MultiPartVoiceConvertUpdater::tgCommandOption(ModelSrv_tollan::ModelPart* part) {
    return convert::parentId(part);
}

void MultiPartVoiceConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    convert::setMultiEditFlag(assistant_, multi_);
}

// ---------------------------------------------------------------------------

MultiPartEqParam8ConvertUpdater::MultiPartEqParam8ConvertUpdater(
    Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
    AdditionalParameterModel::MultiNode* multi, AdditionalParameterModel::VoiceNode::PartNode* voicePart0,
    MultiParameterModel::CommonNode* common, UINT8 lowFrequencyMax, UINT8 midFrequencyMax,
    UINT8 highFrequencyMax)
    : UpdaterToSendMeassage(spec, &tgiMultiPartEqParam8Table, assistant, tgBuffer, sysExBuffer,
                            SendUpdaterTgMask_Voice),
      multi_(multi), voicePart0_(voicePart0),
      common_(common), maxima_{lowFrequencyMax, midFrequencyMax, highFrequencyMax} {}

MultiPartEqParam8ConvertUpdater::~MultiPartEqParam8ConvertUpdater() = default;

// One level more than in the other part blocks. Asking for the block's own parent would give the
// id of the EQ node, and the record would name the wrong part. A null block gives 0.
UINT32 MultiPartEqParam8ConvertUpdater::tgCommandOption(ModelSrv_tollan::ModelPart* part) {
    // The block sits in the EQ node, which sits in the part.
    return convert::parentId(part ? part->getParentNode() : nullptr);
}

void MultiPartEqParam8ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    // The part EQ is edited in both states, so the flag follows the state: the multi's, or voice
    // part 0's in voice state.
    convert::setMultiOrVoiceEditFlag(assistant_, multi_, voicePart0_);
}

// ---------------------------------------------------------------------------

MultiPartParam8ConvertUpdater::MultiPartParam8ConvertUpdater(Spec& spec, UpdaterAssistant* assistant,
                                                             TGInterfaceBuffer* tgBuffer,
                                                             SysExMessageBuffer* sysExBuffer,
                                                             AdditionalParameterModel::MultiNode* multi,
                                                             InsertionUnitManagementTool* insUnitTool,
                                                             MultiParameterModel::CommonNode* common)
    : UpdaterToSendMeassage(spec, &tgiMultiPartParam8Table, assistant, tgBuffer, sysExBuffer,
                            SendUpdaterTgMask_Voice),
      multi_(multi), insUnitTool_(insUnitTool), common_(common) {}

MultiPartParam8ConvertUpdater::~MultiPartParam8ConvertUpdater() = default;

// Chooses one path per index, and each path asks the gates itself, so nothing is sent before the
// choice is made. The single indices are handled first, then the three ranges of receive switches,
// and what remains goes out unchanged. Where a path alters the value, that is meant for the tone
// generator; the MIDI message keeps the stored value, except for the receive switches.
void MultiPartParam8ConvertUpdater::execUpdate(ModelSrv_tollan::ModelPart* part, unsigned char const& value,
                                               UINT32 index) {
    switch (index) {
    case Index_PartSwitch:
        updateToPartSwitch(part, value, index);
        return;
    case Index_PortamentoSwitch:
        // Only the lowest bit reaches the tone generator: 3 becomes 1 and 2 becomes 0, while the
        // MIDI message still carries 3 or 2.
        updateToSendMessage(part, value, index, static_cast<unsigned char>(value & 1));
        return;
    case 43: // AEG Attack Time
    case 45: // AEG Sustain Level
    case 46: // AEG Release Time
    case 47: // FEG Attack Time
    case 49: // FEG Sustain Level
    case 50: // FEG Release Time
    case 51: // FEG Depth
        // Only the tone generator gets the complement. The two decay times are missing from this
        // group because each of them needs a second record as well.
        updateToSendMessage(part, value, index, complementData(value));
        return;
    case Index_AegDecayTime:
        updateToAegDecayTime(part, value, index);
        return;
    case Index_FegDecayTime:
        updateToFegDecayTime(part, value, index);
        return;
    case Index_InsertionSwitch:
        updateToInsSwitch(part, value, index);
        return;
    default:
        break;
    }
    // Both ends of a range belong to it. The group matters because its switches are sent together
    // as one byte in the MIDI message.
    if (index >= Index_ReceiveSwitch1First && index <= Index_ReceiveSwitch1Last)
        updateToReceiveSwitch1(part, value, index);
    else if (index >= Index_ReceiveSwitch2First && index <= Index_ReceiveSwitch2Last)
        updateToReceiveSwitch2(part, value, index);
    else if (index >= Index_ReceiveSwitch3First && index <= Index_ReceiveSwitch3Last)
        updateToReceiveSwitch3(part, value, index);
    else
        updateToSendMessage(part, value, index, value);
}

// Appends one record to the shared buffer, or returns false and leaves the buffer alone when the
// index has no code or no buffer was given.
bool MultiPartParam8ConvertUpdater::drawUpTgIParameterCode(ModelSrv_tollan::ModelPart*, unsigned char value,
                                                           UINT32 index) {
    const unsigned char* code = tgCode(index);
    if (!code || !tgBuffer_) return false;
    // The detune value is split into its two halves. 0x7A gives (7 << 8) | 0x0A = 0x070A, and the
    // cast to 16 bits selects the wider record; as a single byte the halves would not be
    // separated.
    if (index == Index_Detune) {
        // Two nibbles: 00 00 0h 0l.
        tgBuffer_->addParameInterface(code,
                                      static_cast<unsigned short>(((value >> 4) << 8) | (value & 0x0F)));
    } else {
        tgBuffer_->addParameInterface(code, value);
    }
    return true;
}

UINT32 MultiPartParam8ConvertUpdater::tgCommandOption(ModelSrv_tollan::ModelPart* part) {
    return convert::parentId(part);
}

void MultiPartParam8ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    convert::setMultiEditFlag(assistant_, multi_);
}

// The common ending for most part values. tgValue is what the tone generator is to hear and value
// is what was stored; they are separate parameters so that a correction for one does not leak into
// the other. Each gate is asked on its own, so a closed one stops its own step and no more.
void MultiPartParam8ConvertUpdater::updateToSendMessage(ModelSrv_tollan::ModelPart* part, unsigned char value,
                                                        UINT32 index, unsigned char tgValue) {
    if (passesTgGate()) sendTgInterface(part, tgValue, index);
    if (passesSysExGate()) sendMidiMessage(part, value, index);
    if (passesEditFlagGate()) execEditFlag(part, index);
}

// Decides whether the part may sound and sends the tone generator 0 if not. With solo on and part
// 3 selected, switching on part 5 sends 0 to the tone generator but 1 in the MIDI message. Without
// solo, a muted part gets the same treatment.
void MultiPartParam8ConvertUpdater::updateToPartSwitch(ModelSrv_tollan::ModelPart* part, unsigned char value,
                                                       UINT32 index) {
    // In voice state solo and mute of the multi are not looked at, and the switch goes out as
    // stored.
    if (!assistant_ || assistant_->isStateVoice()) {
        updateToSendMessage(part, value, index, value);
        return;
    }
    UINT32 const p = convert::parentId(part);
    // Stands when there is no editor state to ask; otherwise one of the two branches below
    // replaces it.
    bool silenced = value == 0;
    if (multi_) {
        using MultiBlock = AdditionalParameterModel::MultiNode::ExceptionalParam8;
        // Solo outranks mute: while it is on, the selected part is not silenced even if its mute
        // is set, and all other parts are.
        bool const solo = multiConvertRead8(multi_->param8, MultiBlock::Index_SoloSwitch) != 0;
        if (solo) {
            // The selected part's own value is not tested here. If it is 0, the 0 goes out as an
            // ordinary value and without a damp.
            silenced = multiConvertRead8(multi_->param8, MultiBlock::Index_CurrentSelectPart) != p;
        } else {
            // A part number beyond the editor's list counts as not muted, which also keeps the
            // index inside the list.
            bool const mute =
                p < multi_->parts.getElementCount() && multiConvertRead8(multi_->parts[p].param8, 0) != 0;
            silenced = mute || value == 0;
        }
    }
    if (!silenced) {
        updateToSendMessage(part, value, index, value);
        return;
    }
    // The damp goes ahead of the record that turns the part off and does not depend on the gates.
    if (SendMessageTools* tools = assistant_->getSendMessageTools()) tools->sendDamp(static_cast<UINT8>(p));
    // Only the last argument is 0. Passing it as the value too would report a part as switched off
    // that is merely muted or outside the solo.
    updateToSendMessage(part, value, index, 0);
}

// Sends up to two records and one message for a receive switch. Both records carry the single
// switch in value, while the message carries the whole group in bitField, which the caller has to
// build from the stored switches.
void MultiPartParam8ConvertUpdater::updateToReceiveSwitch(ModelSrv_tollan::ModelPart* part,
                                                          unsigned char value, UINT32 index,
                                                          unsigned char bitField) {
    if (passesTgGate()) sendTgInterface(part, value, index);
    // The switch's second record goes out whatever the flag and the group; volume
    // and expression only where the multi's parts play.
    bool const secondRecord = index != Index_ReceiveVolume ||
                              (assistant_ && (assistant_->isStateMulti() || assistant_->isStateDemo()));
    // An index without an entry in this table has no second record, and the null code is what
    // stops it below.
    const unsigned char* code = tgiMultiPartReceiveSwitchTable.code(index);
    if (secondRecord && code && tgBuffer_)
        convert::sendRecord(bridge_, *tgBuffer_, code, value,
                            tgiMultiPartReceiveSwitchTable.command | tgCommandOption(part));
    // The group's members share one address: the change carries all of them.
    if (passesSysExGate()) sendMidiMessage(part, bitField, index);
    if (passesEditFlagGate()) execEditFlag(part, index);
}

namespace {

// The receive switches of a group as one byte: bit b set when the switch at
// first + i (bits[i] = b) is 1.
template <UINT32 N>
unsigned char multiConvertSwitchBits(ModelSrv_tollan::ModelPart* part, UINT32 first, UINT8 const (&bits)[N]) {
    // The switches are read from the model, so the changed one counts with what is stored at this
    // moment. In the second group, pan and modulation wheel alone give bits 1 and 3, that is 2 + 8
    // = 10. The length of the bit list sets how many indices are read, so it has to match the
    // group's range.
    unsigned char field = 0;
    for (UINT32 i = 0; i < N; ++i)
        if (multiConvertRead<UINT8>(part, first + i) == 1)
            field = static_cast<unsigned char>(field | (1u << bits[i]));
    return field;
}

// Receive Control Change, Bank Select, Program Change, Ch After Touch, Pitch Bend.
constexpr UINT8 multiConvertReceiveBits1[] = {2, 3, 4, 5, 6};
// Volume/Expression, Pan, Sustain, Modulation Wheel, Foot Controller 1 and 2.
constexpr UINT8 multiConvertReceiveBits2[] = {0, 1, 2, 3, 5, 6};
// Foot Switch, Breath, Ribbon, Assign 1 and 2, A.Function 1 and 2.
constexpr UINT8 multiConvertReceiveBits3[] = {0, 1, 2, 3, 4, 5, 6};

} // namespace

// With all five switches on the byte is 4 + 8 + 16 + 32 + 64 = 124; bits 0 and 1 stay clear in
// this group.
void MultiPartParam8ConvertUpdater::updateToReceiveSwitch1(ModelSrv_tollan::ModelPart* part,
                                                           unsigned char value, UINT32 index) {
    updateToReceiveSwitch(part, value, index,
                          multiConvertSwitchBits(part, Index_ReceiveSwitch1First, multiConvertReceiveBits1));
}

// Bit 4 is skipped, so the foot controllers sit on bits 5 and 6 and a full group gives 111, not
// 63. A list without the gap would move both of them one place down.
void MultiPartParam8ConvertUpdater::updateToReceiveSwitch2(ModelSrv_tollan::ModelPart* part,
                                                           unsigned char value, UINT32 index) {
    updateToReceiveSwitch(part, value, index,
                          multiConvertSwitchBits(part, Index_ReceiveSwitch2First, multiConvertReceiveBits2));
}

// Here the bits follow the index order without a gap: seven switches fill bits 0 to 6, and all of
// them on give 127.
void MultiPartParam8ConvertUpdater::updateToReceiveSwitch3(ModelSrv_tollan::ModelPart* part,
                                                           unsigned char value, UINT32 index) {
    updateToReceiveSwitch(part, value, index,
                          multiConvertSwitchBits(part, Index_ReceiveSwitch3First, multiConvertReceiveBits3));
}

void MultiPartParam8ConvertUpdater::updateToDecayTime(ModelSrv_tollan::ModelPart* part, unsigned char value,
                                                      UINT32 index, TGInterfaceTable<1> const& decay2Table) {
    // Computed once and used for both records, so the two decays cannot differ.
    unsigned char const data = complementData(value);
    updateToSendMessage(part, value, index, data);
    // The second decay follows the first whatever the gates.
    if (tgBuffer_)
        convert::sendRecord(bridge_, *tgBuffer_, decay2Table.code(0), data,
                            decay2Table.command | tgCommandOption(part));
}

// The envelopes differ in the table for the second decay and in nothing else.
void MultiPartParam8ConvertUpdater::updateToAegDecayTime(ModelSrv_tollan::ModelPart* part,
                                                         unsigned char value, UINT32 index) {
    updateToDecayTime(part, value, index, tgiPartPartAegDecay2TimeTable);
}

void MultiPartParam8ConvertUpdater::updateToFegDecayTime(ModelSrv_tollan::ModelPart* part,
                                                         unsigned char value, UINT32 index) {
    updateToDecayTime(part, value, index, tgiPartPartFegDecay2TimeTable);
}

MultiParameterModel* MultiPartParam8ConvertUpdater::multiModelOf(ModelSrv_tollan::ModelPart* part) {
    return multiConvertModelOf(assistant_, part);
}

// Finds or assigns the insertion unit of part p and puts it in unit; false means that none is to
// be had and unit is unchanged. Suppose part 3 holds unit 0, unit 1 is free and part 0 is switched
// on: part 3 is switched off, part 0 takes unit 0, and part 3 is switched on again and moves to
// unit 1. The tool is used without a test, so the caller must have checked it and the assistant.
bool MultiPartParam8ConvertUpdater::takeInsertionUnit(ModelSrv_tollan::ModelPart* part, UINT32 p,
                                                      UINT8& unit) {
    InsertionUnitManagementTool& tool = *insUnitTool_;
    // A part that already holds a unit keeps it, so switching on twice does not use up a second
    // one.
    if (tool.seekUsed(p, unit)) return true;
    UINT8 free = 0;
    // Every unit taken: the part gets none (and no record names a unit beyond them).
    if (!tool.seekUnUsed(free)) return false;
    // Parts other than 0 accept any free unit. Part 0 accepts the free one at once only if its
    // parameter code is 0; otherwise it tries for unit 0 below.
    if (p != 0 || tool.tgiParameterCode(free) == 0) {
        tool.use(free, p);
        unit = free;
        return true;
    }
    // Part 0 plays on unit 0: its holder gives it up and takes another one.
    UINT32 const holder = tool.seekPart(0);
    MultiParameterModel* multi = multiModelOf(part);
    // The free mark means that nobody has to give way. The test for 0 keeps part 0 from being
    // switched off and on as its own holder.
    if (holder != tool.freeMark() && holder != 0) {
        if (!multi || holder >= multi->parts.getElementCount()) {
            // Not a part whose switch could hand the unit over: part 0 takes the free one.
            tool.use(free, p);
            unit = free;
            return true;
        }
        // Both stores below run under the derived group id, so they can be told from an edit of
        // the holder's switch. The scope closes with this branch.
        GroupIdScope scope(assistant_->groupIdTool(), GroupId_Derived);
        auto& holderBlock = multi->parts[holder].param8;
        UINT8 const off = 0;
        UINT8 const on = 1;
        // The order of the three steps carries the exchange. Off lets the holder's own update give
        // up unit 0, then part 0 claims it, and on makes the holder look for a unit again. Were
        // the holder switched on before the claim, it could be given unit 0 back. The nested
        // update is for a part other than 0, so it takes the direct way above and does not come
        // here again.
        holderBlock.setToServer(&off, Index_InsertionSwitch, holderBlock.getRoot(), true);
        tool.use(0, 0);
        holderBlock.setToServer(&on, Index_InsertionSwitch, holderBlock.getRoot(), true);
    } else {
        // Unit 0 has no other holder, so it is claimed without a handover.
        tool.use(0, 0);
    }
    unit = 0;
    return true;
}

// Sends one record that ties a unit to a part or frees it. The third byte of the table's code is
// replaced by the unit's switch code, which is how a single table entry serves all units.
void MultiPartParam8ConvertUpdater::sendInsertionSwitchRecord(UINT8 unit, UINT32 data, bool wide) {
    const unsigned char* code = tgCode(Index_InsertionSwitch);
    if (!code || !insUnitTool_) return;
    // A buffer of its own is used, so these records do not mix with those being collected in the
    // shared one. The start is remembered so that just the new record is sent.
    UINT32 const from = ownTg_.getSizeIncludeHeader();
    ownTg_.setCurrentOffset(from);
    unsigned char const switchCode = insUnitTool_->tgiSwitchCode(unit);
    // The type of the data selects the record's width: 32 bits for a part number when a unit is
    // taken, one byte for the free mark when it is released.
    if (wide)
        ownTg_.addParameInterface(code[0], code[1], switchCode, code[3], data);
    else
        ownTg_.addParameInterface(code[0], code[1], switchCode, code[3], static_cast<unsigned char>(data));
    send_updater::sendTgRecordsFrom(bridge_, ownTg_, from, InsertionSwitchCommand);
}

// Keeps the unit table in step with the switch, tells the tone generator, and then sends the MIDI
// message and the flag as usual. The first half does not ask the tone generator gate, because the
// table has to be right whatever is being sent.
void MultiPartParam8ConvertUpdater::updateToInsSwitch(ModelSrv_tollan::ModelPart* part, unsigned char value,
                                                      UINT32 index) {
    UINT32 const p = convert::parentId(part);
    // Both pointers are needed by takeInsertionUnit, which uses them untested. Without them the
    // switch is still reported by message and flag.
    if (insUnitTool_ && assistant_) {
        UINT8 unit = 0;
        if (value != 0) {
            // When all units are taken no record goes out, yet the message and the flag below
            // still follow, since the stored switch did change.
            if (takeInsertionUnit(part, p, unit)) {
                sendInsertionSwitchRecord(unit, p, true);
                // While a whole multi is being reflected, the voice is not asked to send its
                // insertion data again from here.
                if (!assistant_->checkActionStatus(ActionStatus_Execut_ReflectMulti)) {
                    // The part's voice sends its connection and both insertion blocks to the unit.
                    GroupIdScope scope(assistant_->groupIdTool(), GroupId_Derived);
                    CoreModel* core = assistant_->getCoreModel();
                    // Comes after the unit was taken and its record sent, because the voice's
                    // insertion blocks can only be addressed to a unit the part already holds.
                    if (VoiceParameterModel* voice = core ? core->voice(p) : nullptr)
                        convert::resendParameter(voice->insertion.param8, 0);
                }
            }
        } else if (insUnitTool_->seekUsed(p, unit)) {
            sendInsertionSwitchRecord(unit, insUnitTool_->freeMark(), false);
            // Clearing the entry makes the unit available to the next part that asks, including
            // the one switched on right after this in an exchange with part 0.
            insUnitTool_->use(unit, insUnitTool_->freeMark());
        }
    }
    // Placed after the unit handling: bulk assembly holds back the message and the flag but not
    // the table or its records.
    if (isBulkAssembly()) return;
    if (passesSysExGate()) sendMidiMessage(part, value, index);
    if (passesEditFlagGate()) execEditFlag(part, index);
}

// ---------------------------------------------------------------------------

EffectReverbParam8ConvertUpdater::EffectReverbParam8ConvertUpdater(
    Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
    AdditionalParameterModel::MultiNode* multi, AdditionalParameterModel::VoiceNode::PartNode* voicePart0)
    : UpdaterToSendMeassage(spec, &tgiVoiceEffectReverbParam8Table, assistant, tgBuffer, sysExBuffer,
                            SendUpdaterTgMask_Voice),
      multi_(multi), voicePart0_(voicePart0) {}

EffectReverbParam8ConvertUpdater::~EffectReverbParam8ConvertUpdater() = default;

void EffectReverbParam8ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    // The reverb serves both states, so its block carries the flag nodes of both and the state
    // picks one.
    convert::setMultiOrVoiceEditFlag(assistant_, multi_, voicePart0_);
}

EffectChorusParam8ConvertUpdater::EffectChorusParam8ConvertUpdater(
    Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
    AdditionalParameterModel::MultiNode* multi, AdditionalParameterModel::VoiceNode::PartNode* voicePart0)
    : UpdaterToSendMeassage(spec, &tgiVoiceEffectChorusParam8Table, assistant, tgBuffer, sysExBuffer,
                            SendUpdaterTgMask_Voice),
      multi_(multi), voicePart0_(voicePart0) {}

EffectChorusParam8ConvertUpdater::~EffectChorusParam8ConvertUpdater() = default;

void EffectChorusParam8ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    convert::setMultiOrVoiceEditFlag(assistant_, multi_, voicePart0_);
}

// ---------------------------------------------------------------------------

MultiEffectParam16ConvertUpdater::MultiEffectParam16ConvertUpdater(
    Spec& spec, Table const* tgTable, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
    SysExMessageBuffer* sysExBuffer, AdditionalParameterModel::MultiNode* multi, UINT32 bypassIndex)
    : EffectUpdaterToSendMeassage(spec, tgTable, assistant, tgBuffer, sysExBuffer, SendUpdaterTgMask_Voice),
      multi_(multi), bypassIndex_(bypassIndex) {}

MultiEffectParam16ConvertUpdater::~MultiEffectParam16ConvertUpdater() = default;

// Only the MIDI message is dropped for these selectors. Their records and edit flag take other
// methods and are not affected.
void MultiEffectParam16ConvertUpdater::sendMidiMessage(ModelSrv_tollan::ModelPart* part, unsigned short value,
                                                       UINT32 index) {
    if (multiConvertIsSelectorWithoutMessage(index)) return;
    EffectUpdaterToSendMeassage::sendMidiMessage(part, value, index);
}

void MultiEffectParam16ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    convert::setMultiEditFlag(assistant_, multi_);
}

// Builds the effect type from its two stored halves: high 1 and low 16 give 256 + 16 = 272, or
// 0x0110. While the effect is bypassed the result is 0 and the stored halves stay, so the type can
// be built again afterwards. The master effect passes NoBypass and skips this test; its bypass
// works through the switch in MasterEffectParam8ConvertUpdater.
UINT16 MultiEffectParam16ConvertUpdater::tgiFxTypeData(ModelSrv_tollan::ModelPart* part) {
    if (bypassIndex_ != NoBypass && convert::isEffectBypassed(multiConvertEfSwitch(assistant_), bypassIndex_))
        return 0;
    UINT16 const high = multiConvertRead<UINT16>(part, 0);
    UINT16 const low = multiConvertRead<UINT16>(part, 1);
    return static_cast<UINT16>((high << 8) + low);
}

EffectReverbParam16ConvertUpdater::EffectReverbParam16ConvertUpdater(
    Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
    AdditionalParameterModel::MultiNode* multi, AdditionalParameterModel::VoiceNode::PartNode* voicePart0)
    : MultiEffectParam16ConvertUpdater(spec, &tgiVoiceEffectReverbParam16Table, assistant, tgBuffer,
                                       sysExBuffer, multi, convert::EfBypass_Reverb),
      voicePart0_(voicePart0) {}

EffectReverbParam16ConvertUpdater::~EffectReverbParam16ConvertUpdater() = default;

// Replaces the inherited rule, which flags the multi alone and would leave a reverb edit in voice
// state unmarked.
void EffectReverbParam16ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    convert::setMultiOrVoiceEditFlag(assistant_, multi_, voicePart0_);
}

EffectChorusParam16ConvertUpdater::EffectChorusParam16ConvertUpdater(
    Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
    AdditionalParameterModel::MultiNode* multi, AdditionalParameterModel::VoiceNode::PartNode* voicePart0)
    : MultiEffectParam16ConvertUpdater(spec, &tgiVoiceEffectChorusParam16Table, assistant, tgBuffer,
                                       sysExBuffer, multi, convert::EfBypass_Chorus),
      voicePart0_(voicePart0) {}

EffectChorusParam16ConvertUpdater::~EffectChorusParam16ConvertUpdater() = default;

// As for the reverb, the inherited rule would miss an edit made in voice state.
void EffectChorusParam16ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    convert::setMultiOrVoiceEditFlag(assistant_, multi_, voicePart0_);
}

MultiMasterEffectParam16ConvertUpdater::MultiMasterEffectParam16ConvertUpdater(
    Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
    AdditionalParameterModel::MultiNode* multi)
    : MultiEffectParam16ConvertUpdater(spec, &tgiMasterEffectParam16Table, assistant, tgBuffer, sysExBuffer,
                                       multi, NoBypass) {}

MultiMasterEffectParam16ConvertUpdater::~MultiMasterEffectParam16ConvertUpdater() = default;

// ---------------------------------------------------------------------------

MasterEqParam8ConvertUpdater::MasterEqParam8ConvertUpdater(Spec& spec, UpdaterAssistant* assistant,
                                                           TGInterfaceBuffer* tgBuffer,
                                                           SysExMessageBuffer* sysExBuffer,
                                                           AdditionalParameterModel::MultiNode* multi)
    : UpdaterToSendMeassage(spec, &tgiMasterEqParam8Table, assistant, tgBuffer, sysExBuffer,
                            SendUpdaterTgMask_Voice),
      multi_(multi) {}

MasterEqParam8ConvertUpdater::~MasterEqParam8ConvertUpdater() = default;

// The master EQ block has no voice counterpart here, so a change in voice state raises no flag.
void MasterEqParam8ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    convert::setMultiEditFlag(assistant_, multi_);
}

// ---------------------------------------------------------------------------

MultiAdInsParam16ConvertUpdater::MultiAdInsParam16ConvertUpdater(Spec& spec, Table const* tgTable,
                                                                 UpdaterAssistant* assistant,
                                                                 TGInterfaceBuffer* tgBuffer,
                                                                 SysExMessageBuffer* sysExBuffer,
                                                                 AdditionalParameterModel::MultiNode* multi,
                                                                 InsertionUnitManagementTool* insUnitTool)
    : MultiEffectParam16ConvertUpdater(spec, tgTable, assistant, tgBuffer, sysExBuffer, multi,
                                       convert::EfBypass_Insertion),
      insUnitTool_(insUnitTool) {}

MultiAdInsParam16ConvertUpdater::~MultiAdInsParam16ConvertUpdater() = default;

// Addresses the record to the unit that the audio input holds at this moment. Without a unit it
// returns false and nothing is appended, so insertion values changed meanwhile stay in the model
// only.
bool MultiAdInsParam16ConvertUpdater::drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part,
                                                             unsigned short value, UINT32 index) {
    UINT8 unit = 0;
    if (!insUnitTool_ || !insUnitTool_->seekUsed(AudioInputPart, unit)) return false;
    // Has to be set before drawUpEffect, because tgiParamCode2 answers for the unit kept here. The
    // lookup is repeated for each value since the unit may have changed hands in between.
    currentUnit_ = unit;
    return drawUpEffect(part, value, index);
}

// A fixed number instead of the parent's id: these blocks belong to the audio input, which uses
// the same number as the key in the unit table.
UINT32 MultiAdInsParam16ConvertUpdater::tgCommandOption(ModelSrv_tollan::ModelPart*) {
    return AudioInputPart;
}

// Turns the unit found last into its parameter code. The 0 without a tool does not come up while a
// record is drawn up, because drawUpTgIParameterCode has already refused by then.
unsigned char MultiAdInsParam16ConvertUpdater::tgiParamCode2(UINT32) {
    return insUnitTool_ ? insUnitTool_->tgiParameterCode(currentUnit_) : 0;
}

// Insertion A and B differ in their record table alone. Both look up the same key in the tool they
// are given, so with a common tool they address the same unit.
MultiAdInsAParam16ConvertUpdater::MultiAdInsAParam16ConvertUpdater(Spec& spec, UpdaterAssistant* assistant,
                                                                   TGInterfaceBuffer* tgBuffer,
                                                                   SysExMessageBuffer* sysExBuffer,
                                                                   AdditionalParameterModel::MultiNode* multi,
                                                                   InsertionUnitManagementTool* insUnitTool)
    : MultiAdInsParam16ConvertUpdater(spec, &tgiEffectInsertionAParam16Table, assistant, tgBuffer,
                                      sysExBuffer, multi, insUnitTool) {}

MultiAdInsAParam16ConvertUpdater::~MultiAdInsAParam16ConvertUpdater() = default;

MultiAdInsBParam16ConvertUpdater::MultiAdInsBParam16ConvertUpdater(Spec& spec, UpdaterAssistant* assistant,
                                                                   TGInterfaceBuffer* tgBuffer,
                                                                   SysExMessageBuffer* sysExBuffer,
                                                                   AdditionalParameterModel::MultiNode* multi,
                                                                   InsertionUnitManagementTool* insUnitTool)
    : MultiAdInsParam16ConvertUpdater(spec, &tgiEffectInsertionBParam16Table, assistant, tgBuffer,
                                      sysExBuffer, multi, insUnitTool) {}

MultiAdInsBParam16ConvertUpdater::~MultiAdInsBParam16ConvertUpdater() = default;

} // namespace CMA_tollan
