/*
 * Turns changes of a voice's parameters into outgoing traffic: tone generator records in one
 * buffer and MIDI messages in another, with the "edited" mark raised in the editor's voice state.
 * The updaters mostly fill in steps for base classes, which gate and order the sending: building a
 * record, introducing a message with its part, naming the part, raising the flag. A few also drive
 * other parts of the model, such as the multi part that stands in for a voice value, or the
 * insertion blocks replayed after a connect type change. The assistant, the buffers, the voice
 * node and the insertion unit tool are held as plain pointers and tested before use. Bulk assembly
 * takes its own path, since it collects records instead of sending single changes.
 */
#include "instrument/convert/VoiceConvertUpdaters.h"

#include "instrument/controller/CoreModel.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/InsertionUnitManagementTool.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/convert/ConvertUpdaterTools.h"
#include "instrument/effects/EffectParameterSpecTableInterface.h"
#include "instrument/message/UpdaterAssistant.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/model/ModelWholeStore.h"

namespace CMA_tollan {

namespace {

using VoiceConvertVoiceNode = AdditionalParameterModel::VoiceNode;

constexpr UINT32 voiceConvertModeIndex = AdditionalParameterModel::VoiceNode::PartNode::ExceptionalParam8::Index_Mode;

// Gives null both for a null part and for a part whose root is some other model, so callers need
// only the one test before they use the voice.
VoiceParameterModel* voiceConvertRootVoice(ModelSrv_tollan::ModelPart* part) {
    return part ? dynamic_cast<VoiceParameterModel*>(part->getRoot()) : nullptr;
}

// Answers false when there is no voice or its type can't be read, so an unknown voice is handled
// as a normal one.
bool voiceConvertIsDrum(ModelSrv_tollan::ModelPart* part) {
    VoiceParameterModel* voice = voiceConvertRootVoice(part);
    if (!voice) return false;
    UINT8 type = VoiceParameterModel::VoiceType_Normal;
    if (voice->common.type.get(type, false) != ModelSrv_tollan::ModelResult_Done) return false;
    return type == VoiceParameterModel::VoiceType_Drum;
}

// A failed read gives the zero value of T, which callers can't tell from a stored 0. Use it only
// where 0 is a fitting answer for "not readable", as with the switches and control numbers read
// below.
template <class T> T voiceConvertRead(ModelParams<T>& block, UINT32 index) {
    T value{};
    if (block.get(value, index, false) != ModelSrv_tollan::ModelResult_Done) return T{};
    return value;
}

// The stored 8-bit value of the changed block at index; 0 when it has none.
UINT8 voiceConvertStored8(ModelSrv_tollan::ModelPart* part, UINT32 index) {
    // The changed block arrives as a plain ModelPart, so its value is read through untyped memory.
    // Nothing checks the width: the caller must know that the block holds 8-bit values.
    void const* memory = part ? part->getMemory(index) : nullptr;
    return memory ? *static_cast<UINT8 const*>(memory) : UINT8{0};
}

// The 16-bit counterpart, with the same precondition: on a block of 8-bit values the cast would
// read two neighbours as one number.
UINT16 voiceConvertStored16(ModelSrv_tollan::ModelPart* part, UINT32 index) {
    void const* memory = part ? part->getMemory(index) : nullptr;
    return memory ? *static_cast<UINT16 const*>(memory) : UINT16{0};
}

// The part-set control ahead of a voice parameter change (multi state only).
void voiceConvertIntroduce(UpdaterAssistant* assistant, SysExMessageBuffer* buffer, UINT8 status,
                           ModelSrv_tollan::ModelPart* part) {
    if (!assistant || !buffer) return;
    convert::sendPartSetControl(*assistant, *buffer, status, static_cast<UINT8>(convert::voicePartNumber(part)));
}

// "Mode Edit/Compare" of the part's node in the editor's voice state.
void voiceConvertEditFlag(VoiceConvertVoiceNode* voiceNode, ModelSrv_tollan::ModelPart* part) {
    if (!voiceNode) return;
    UINT32 const p = convert::voicePartNumber(part);
    // A part number beyond the editor's parts raises no flag, and the test keeps the array access
    // below in range.
    if (p >= voiceNode->parts.getElementCount()) return;
    convert::setEditFlag(&voiceNode->parts[p].param8, voiceConvertModeIndex);
}

// The same, once a whole-image store of the changed block: after its first value
// raised the flag, nothing its later values do lowers it, so they find it up.
// raisedIn keeps the serial of the store that raised it last.
void voiceConvertEditFlagOnce(VoiceConvertVoiceNode* voiceNode, ModelSrv_tollan::ModelPart* part,
                              std::atomic<std::uint64_t>& raisedIn) {
    // The serial is read once, so the value compared is also the value recorded. Serial 0 means
    // the call belongs to no whole-image store: the flag is then raised on every call and raisedIn
    // keeps its old content. The comparison uses the serial alone, so two stores that each need
    // the flag raised through the same raisedIn must carry different serials.
    std::uint64_t const store = ModelSrv_tollan::WholeImageStore::serialOf(part);
    if (store != 0 && raisedIn.load(std::memory_order_relaxed) == store) return;
    voiceConvertEditFlag(voiceNode, part);
    if (store != 0) raisedIn.store(store, std::memory_order_relaxed);
}

} // namespace

// ===========================================================================
// Voice common

VoiceCommonParam8ConvertUpdater::VoiceCommonParam8ConvertUpdater(Spec& spec, Table const* tgTable,
                                                                 UpdaterAssistant* assistant,
                                                                 TGInterfaceBuffer* tgBuffer,
                                                                 SysExMessageBuffer* sysExBuffer,
                                                                 AdditionalParameterModel::VoiceNode* voiceNode)
    : Base(spec, tgTable, assistant, tgBuffer, sysExBuffer, SendUpdaterTgMask_Voice), voiceNode_(voiceNode) {}

VoiceCommonParam8ConvertUpdater::~VoiceCommonParam8ConvertUpdater() = default;

// Maps a voice index to the multi part index that stands in for it, with 0 meaning "no
// counterpart"; a real target can therefore never be 0. The table is addressed by distance from
// Index_Pan and must keep one entry for each index up to Index_Resonance. For example, Index_Pan +
// 7 gives 48 and Index_Pan + 8 gives 50, stepping over 49.
UINT32 VoiceCommonParam8ConvertUpdater::multiPartIndexOf(UINT32 index) {
    // Pan, Note Shift, the AEG times and level, the FEG times and depth, cutoff and
    // resonance: the FEG sustain level of the multi part (49) has no voice value.
    static constexpr UINT32 multiIndex[] = {12, 17, 43, 44, 45, 46, 47, 48, 50, 51, 52, 53};
    if (index < Index_Pan || index > Index_Resonance) return 0;
    return multiIndex[index - Index_Pan];
}

// Values without a multi counterpart take the base class's normal path. For the others that path
// is rebuilt here, because only the tone generator record changes its source, while the MIDI
// message and the edit flag still belong to the voice. The knob handling at the end runs on both
// paths and also during bulk assembly.
void VoiceCommonParam8ConvertUpdater::execUpdate(ModelSrv_tollan::ModelPart* part, UINT8 const& value,
                                                 UINT32 index) {
    UINT32 const multiIndex = multiPartIndexOf(index);
    if (multiIndex == 0) {
        Base::execUpdate(part, value, index);
    } else {
        // In place of a record of its own: the multi part's record, where a record
        // of this voice would have gone out or been collected.
        bool const bulk = this->isBulkAssembly();
        // Bulk assembly is ruled by tgFlag alone, a single change by the full gate. Without this
        // test the multi part would be updated even where this voice's own record would have been
        // held back.
        if (bulk ? this->tgFlag : this->passesTgGate()) {
            // The replacement for a drum voice's note shift applies only to the forwarded value.
            // The MIDI message below still carries the value that was set.
            UINT8 const forwarded = index == Index_NoteShift && voiceConvertIsDrum(part) ? DrumNoteShift : value;
            updateToMultiPartParameter(part, forwarded, multiIndex);
        }
        // During bulk assembly no single MIDI message goes out from this branch and the voice
        // isn't marked as edited by it.
        if (!bulk) {
            if (this->passesSysExGate()) sendMidiMessage(part, value, index);
            if (this->passesEditFlagGate()) execEditFlag(part, index);
        }
    }
    if (index == Index_AssignableKnob1Value)
        updateToAssignableKnobValue(part, value, SystemIndex_Assign1ControlNumber);
    else if (index == Index_AssignableKnob2Value)
        updateToAssignableKnobValue(part, value, SystemIndex_Assign2ControlNumber);
}

// Only the tone generator record gets the turned mode: 0 becomes 1, and 1 or any other non-zero
// value becomes 0. The MIDI message is given the value unturned. False tells the caller that no
// record was added, either for want of a code or of a buffer.
bool VoiceCommonParam8ConvertUpdater::drawUpTgIParameterCode(ModelSrv_tollan::ModelPart*, UINT8 value,
                                                             UINT32 index) {
    const unsigned char* code = tgCode(index);
    if (!code || !tgBuffer_) return false;
    // The tone generator counts the mode the other way round (1 mono, 0 poly).
    UINT8 const data = index == Index_MonoPolyMode ? static_cast<UINT8>(value == 0 ? 1 : 0) : value;
    tgBuffer_->addParameInterface(code, data);
    return true;
}

void VoiceCommonParam8ConvertUpdater::sendMidiMessageIntroduction(ModelSrv_tollan::ModelPart* part, UINT8,
                                                                  UINT32, UINT8 status) {
    voiceConvertIntroduce(assistant_, sysExBuffer_, status, part);
}

UINT32 VoiceCommonParam8ConvertUpdater::tgCommandOption(ModelSrv_tollan::ModelPart* part) {
    return getPartNumber(part);
}

void VoiceCommonParam8ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32) {
    voiceConvertEditFlag(voiceNode_, part);
}

UINT32 VoiceCommonParam8ConvertUpdater::getPartNumber(ModelSrv_tollan::ModelPart* part) const {
    return convert::voicePartNumber(part);
}

// Works in voice state only. The value is handed straight to the first updater of the multi part's
// block, which then does the sending by its own rules; if the block has no updater, nothing goes
// out. The scope object lives until the function returns, so the updater runs under the derived
// group id and not as an edit of its own.
void VoiceCommonParam8ConvertUpdater::updateToMultiPartParameter(ModelSrv_tollan::ModelPart* part, UINT8 value,
                                                                 UINT32 multiIndex) {
    if (!assistant_ || !assistant_->isStateVoice()) return;
    CoreModel* core = assistant_->getCoreModel();
    MultiParameterModel* multi = core ? core->multi() : nullptr;
    if (!multi) return;
    UINT32 const p = getPartNumber(part);
    if (p >= multi->parts.getElementCount()) return;
    GroupIdScope derived(assistant_->groupIdTool(), GroupId_Derived);
    ModelParams<UINT8>& block = multi->parts[p].param8;
    block[multiIndex];
    if (auto* updater = block.firstUpdater()) updater->update(&block, value, multiIndex);
}

// Plays a knob's new value as the control change that the system settings assign to that knob. The
// status test comes first because a control change can itself set the knob value; without it, that
// value would be fed back in as another control change.
void VoiceCommonParam8ConvertUpdater::updateToAssignableKnobValue(ModelSrv_tollan::ModelPart* part, UINT8 value,
                                                                  UINT32 systemIndex) {
    if (!assistant_) return;
    // A value that a control change set is not played back as one.
    if (assistant_->checkActionStatus(ActionStatus_Execut_AsgnValFromCC)) return;
    if (!assistant_->isStateVoice()) return;
    CoreModel* core = assistant_->getCoreModel();
    SystemParameterModel* system = core ? core->system() : nullptr;
    if (!system) return;
    UINT8 const control = voiceConvertRead(system->system.param8, systemIndex);
    // Control number 0 counts as unassigned. A failed read also gives 0, so it ends here as well.
    if (control == 0) return;
    assistant_->receiveControlChange(control, value, GroupId_Edit, static_cast<unsigned char>(getPartNumber(part)));
}

// ===========================================================================
// Voice name

VoiceCommonNameConvertUpdater::VoiceCommonNameConvertUpdater(Spec& spec, UpdaterAssistant* assistant,
                                                             SysExMessageBuffer* sysExBuffer,
                                                             AdditionalParameterModel::VoiceNode* voiceNode)
    : StringUpdaterToSendMIDIMeassage<unsigned char>(spec, assistant, sysExBuffer), voiceNode_(voiceNode) {}

VoiceCommonNameConvertUpdater::~VoiceCommonNameConvertUpdater() = default;

// The voice name has no tone generator side: its updater is given neither a table nor a tone
// generator buffer, so a change leads to a MIDI message and the edit flag only.
void VoiceCommonNameConvertUpdater::sendMidiMessageIntroduction(ModelSrv_tollan::ModelPart* part, unsigned char,
                                                                UINT32, UINT8 status) {
    voiceConvertIntroduce(assistant_, sysExBuffer_, status, part);
}

void VoiceCommonNameConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32) {
    voiceConvertEditFlag(voiceNode_, part);
}

// ===========================================================================
// Voice type

VoiceCommonTypeConvertUpdater::VoiceCommonTypeConvertUpdater(UpdaterAssistant* assistant) : assistant_(assistant) {}

VoiceCommonTypeConvertUpdater::~VoiceCommonTypeConvertUpdater() = default;

// A change of type sends no parameter of its own but triggers a bulk for the part, of the kind
// that fits the new type. The choice rests on the value passed in, not on the stored type, and any
// non-zero value selects the drum bulk.
void VoiceCommonTypeConvertUpdater::update(ModelSrv_tollan::ModelPart* part, UINT8 const& value, UINT32) {
    SendMessageTools* tools = assistant_ ? assistant_->getSendMessageTools() : nullptr;
    if (!tools) return;
    auto const p = static_cast<UINT8>(convert::voicePartNumber(part));
    if (value != 0)
        tools->sendBulkTriggerToDrumVoice(p);
    else
        tools->sendBulkTriggerToNormalVoice(p);
}

// ===========================================================================
// Element, 8-bit

VoiceElementParam8ConvertUpdater::VoiceElementParam8ConvertUpdater(Spec& spec, Table const* tgTable,
                                                                   UpdaterAssistant* assistant,
                                                                   TGInterfaceBuffer* tgBuffer,
                                                                   SysExMessageBuffer* sysExBuffer,
                                                                   AdditionalParameterModel::VoiceNode* voiceNode)
    : Base(spec, tgTable, assistant, tgBuffer, sysExBuffer, SendUpdaterTgMask_Voice), voiceNode_(voiceNode) {}

VoiceElementParam8ConvertUpdater::~VoiceElementParam8ConvertUpdater() = default;

// Outside bulk assembly every index is sent at once, including a single switch of a group. In bulk
// assembly the first switches of a group are passed over and only the last adds a record, as the
// mask built there already covers the whole group; otherwise the same mask would be collected once
// per switch.
void VoiceElementParam8ConvertUpdater::execUpdate(ModelSrv_tollan::ModelPart* part, UINT8 const& value,
                                                  UINT32 index) {
    if (!this->isBulkAssembly()) {
        this->sendImmediately(part, value, index);
        return;
    }
    if (!this->tgFlag || !tgCode(index)) return;
    // Each switch group is collected once, as a mask, at its last index.
    bool const controllerSet = index >= Index_ControllerSetFirst && index < Index_ControllerSetLast;
    bool const lfoSet = index >= Index_LfoSetFirst && index < Index_LfoSetLast;
    if (controllerSet || lfoSet) return;
    drawUpTgIParameterCode(part, value, index);
}

// Packs a run of switches into one byte, with the first index in bit 0 and any non-zero value
// counting as on. Three switches holding 1, 0, 1 give 1 + 4 = 5. The changed index uses the value
// passed in, the others are read from the block's memory. The cast keeps eight bits, so first to
// last may span eight switches at most.
UINT8 VoiceElementParam8ConvertUpdater::switchMask(ModelSrv_tollan::ModelPart* part, UINT8 value, UINT32 index,
                                                   UINT32 first, UINT32 last) {
    UINT8 mask = 0;
    for (UINT32 i = first; i <= last; ++i) {
        UINT8 const v = i == index ? value : voiceConvertStored8(part, i);
        if (v != 0) mask = static_cast<UINT8>(mask | (1u << (i - first)));
    }
    return mask;
}

// Works out whether an element sounds, from its own switch and the editor's solo and mute. The
// model isn't changed, so the stored switch survives a solo or mute. Drum voices, elements beyond
// the normal voice's range and parts unknown to the editor pass their value through.
UINT8 VoiceElementParam8ConvertUpdater::elementSwitchToSend(ModelSrv_tollan::ModelPart* part, UINT8 value) {
    UINT32 const element = getElementNumber(part);
    if (element >= VoiceParameterModel::NormalVoiceElementSum || !voiceNode_ || voiceConvertIsDrum(part))
        return value;
    UINT32 const p = getPartNumber(part);
    if (p >= voiceNode_->parts.getElementCount()) return value;
    auto& partNode = voiceNode_->parts[p];
    // Solo is tested before mute and outranks it. With solo on and element 2 selected, element 0
    // sends 0, while element 2 sends its own switch even if it is muted. A selected element that
    // is switched off still stays off.
    if (voiceConvertRead(partNode.param8, AddIndex_SoloSwitch) == 1) {
        // Solo: only the element the editor shows sounds.
        if (voiceConvertRead(voiceNode_->param8, AddIndex_CurrentSelectElement) != element) return 0;
        return value;
    }
    if (element < partNode.elements.getElementCount() &&
        voiceConvertRead(partNode.elements[element].param8, AddIndex_MuteSwitch) == 1)
        return 0;
    return value;
}

// Both ends of each group are included here, so a change of any one switch sends the mask of the
// whole group. The bounds must agree with those in execUpdate, which passes over a group's indices
// up to, but not including, the last.
UINT8 VoiceElementParam8ConvertUpdater::valueToSend(ModelSrv_tollan::ModelPart* part, UINT8 value, UINT32 index) {
    if (index == Index_ElementSwitch) return elementSwitchToSend(part, value);
    if (index >= Index_ControllerSetFirst && index <= Index_ControllerSetLast)
        return switchMask(part, value, index, Index_ControllerSetFirst, Index_ControllerSetLast);
    if (index >= Index_LfoSetFirst && index <= Index_LfoSetLast)
        return switchMask(part, value, index, Index_LfoSetFirst, Index_LfoSetLast);
    return value;
}

bool VoiceElementParam8ConvertUpdater::drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part, UINT8 value,
                                                              UINT32 index) {
    const unsigned char* code = tgCode(index);
    if (!code || !tgBuffer_) return false;
    // The element number takes the place of the table's second code byte, so one table row serves
    // all elements of the voice.
    tgBuffer_->addParameInterface(code[0], static_cast<unsigned char>(getElementNumber(part)), code[2], code[3],
                                  valueToSend(part, value, index));
    return true;
}

// The MIDI message carries the same worked-out value as the tone generator record: a group mask,
// or 0 for an element silenced by solo or mute, and not the raw value of the changed index.
void VoiceElementParam8ConvertUpdater::sendMidiMessage(ModelSrv_tollan::ModelPart* part, UINT8 value,
                                                       UINT32 index) {
    buildParameterChange(part, valueToSend(part, value, index), index, true);
}

void VoiceElementParam8ConvertUpdater::sendMidiMessageIntroduction(ModelSrv_tollan::ModelPart* part, UINT8,
                                                                   UINT32, UINT8 status) {
    voiceConvertIntroduce(assistant_, sysExBuffer_, status, part);
}

UINT32 VoiceElementParam8ConvertUpdater::tgCommandOption(ModelSrv_tollan::ModelPart* part) {
    return getPartNumber(part);
}

// An element block can be stored as a whole image, which reports its values one after another, so
// the flag is raised only for the first of them. The serial is kept per updater in
// editFlagRaisedIn_.
void VoiceElementParam8ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32) {
    voiceConvertEditFlagOnce(voiceNode_, part, editFlagRaisedIn_);
}

UINT32 VoiceElementParam8ConvertUpdater::getPartNumber(ModelSrv_tollan::ModelPart* part) const {
    return convert::voicePartNumber(part);
}

UINT32 VoiceElementParam8ConvertUpdater::getElementNumber(ModelSrv_tollan::ModelPart* part) const {
    return convert::parentId(part);
}

// ===========================================================================
// Element, 16-bit

VoiceElementParam16ConvertUpdater::VoiceElementParam16ConvertUpdater(Spec& spec, Table const* tgTable,
                                                                     UpdaterAssistant* assistant,
                                                                     TGInterfaceBuffer* tgBuffer,
                                                                     SysExMessageBuffer* sysExBuffer,
                                                                     AdditionalParameterModel::VoiceNode* voiceNode)
    : UpdaterToSendBulkMeassage<UINT16, 1>(spec, tgTable, assistant, tgBuffer, sysExBuffer, SendUpdaterTgMask_Voice),
      voiceNode_(voiceNode) {}

VoiceElementParam16ConvertUpdater::~VoiceElementParam16ConvertUpdater() = default;

// Builds the record like the 8-bit updater, with the element number in the second code byte, but
// the value goes out as it stands: solo, mute and switch masks don't touch it.
bool VoiceElementParam16ConvertUpdater::drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part, UINT16 value,
                                                               UINT32 index) {
    const unsigned char* code = tgCode(index);
    if (!code || !tgBuffer_) return false;
    tgBuffer_->addParameInterface(code[0], static_cast<unsigned char>(getElementNumber(part)), code[2], code[3],
                                  static_cast<unsigned short>(value));
    return true;
}

void VoiceElementParam16ConvertUpdater::sendMidiMessageIntroduction(ModelSrv_tollan::ModelPart* part, UINT16,
                                                                    UINT32, UINT8 status) {
    voiceConvertIntroduce(assistant_, sysExBuffer_, status, part);
}

UINT32 VoiceElementParam16ConvertUpdater::tgCommandOption(ModelSrv_tollan::ModelPart* part) {
    return getPartNumber(part);
}

void VoiceElementParam16ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32) {
    voiceConvertEditFlagOnce(voiceNode_, part, editFlagRaisedIn_);
}

UINT32 VoiceElementParam16ConvertUpdater::getPartNumber(ModelSrv_tollan::ModelPart* part) const {
    return convert::voicePartNumber(part);
}

UINT32 VoiceElementParam16ConvertUpdater::getElementNumber(ModelSrv_tollan::ModelPart* part) const {
    return convert::parentId(part);
}

// ===========================================================================
// Audition

VoiceAuditionParam8ConvertUpdater::VoiceAuditionParam8ConvertUpdater(Spec& spec, UpdaterAssistant* assistant,
                                                                     SysExMessageBuffer* sysExBuffer,
                                                                     AdditionalParameterModel::VoiceNode* voiceNode)
    : UpdaterToSendMIDIMeassage<UINT8>(spec, assistant, sysExBuffer), voiceNode_(voiceNode) {}

VoiceAuditionParam8ConvertUpdater::~VoiceAuditionParam8ConvertUpdater() = default;

// Audition values go out as MIDI messages only. The updater is built without a tone generator
// table or buffer, so there is no record to draw up.
void VoiceAuditionParam8ConvertUpdater::sendMidiMessageIntroduction(ModelSrv_tollan::ModelPart* part, UINT8,
                                                                    UINT32, UINT8 status) {
    voiceConvertIntroduce(assistant_, sysExBuffer_, status, part);
}

void VoiceAuditionParam8ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32) {
    voiceConvertEditFlag(voiceNode_, part);
}

VoiceAuditionParam16ConvertUpdater::VoiceAuditionParam16ConvertUpdater(
    Spec& spec, UpdaterAssistant* assistant, SysExMessageBuffer* sysExBuffer,
    AdditionalParameterModel::VoiceNode* voiceNode)
    : UpdaterToSendMIDIMeassage<UINT16>(spec, assistant, sysExBuffer), voiceNode_(voiceNode) {}

VoiceAuditionParam16ConvertUpdater::~VoiceAuditionParam16ConvertUpdater() = default;

void VoiceAuditionParam16ConvertUpdater::sendMidiMessageIntroduction(ModelSrv_tollan::ModelPart* part, UINT16,
                                                                     UINT32, UINT8 status) {
    voiceConvertIntroduce(assistant_, sysExBuffer_, status, part);
}

void VoiceAuditionParam16ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32) {
    voiceConvertEditFlag(voiceNode_, part);
}

// ===========================================================================
// Insertion connect type

EffectInsertionParam8ConvertUpdater::EffectInsertionParam8ConvertUpdater(
    Spec& spec, Table const* tgTable, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
    SysExMessageBuffer* sysExBuffer, AdditionalParameterModel::VoiceNode* voiceNode,
    InsertionUnitManagementTool* unitTool)
    : Base(spec, tgTable, assistant, tgBuffer, sysExBuffer, SendUpdaterTgMask_Voice), voiceNode_(voiceNode),
      unitTool_(unitTool) {}

EffectInsertionParam8ConvertUpdater::~EffectInsertionParam8ConvertUpdater() = default;

// Bulk state is read at entry, so the decision below doesn't depend on what the base call does.
// The connect type itself goes through the base class first and the insertion blocks follow it.
void EffectInsertionParam8ConvertUpdater::execUpdate(ModelSrv_tollan::ModelPart* part, UINT8 const& value,
                                                     UINT32 index) {
    bool const bulk = this->isBulkAssembly();
    Base::execUpdate(part, value, index);
    // A bulk job sends the insertion blocks itself.
    if (index == Index_ConnectType && !bulk) updateToConnectType(part, value, index);
}

// The record is addressed to an insertion unit, not to the part, so the part's unit has to be
// looked up first. A part that holds no unit adds no record, and the unit's code replaces the
// second code byte.
bool EffectInsertionParam8ConvertUpdater::drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part, UINT8 value,
                                                                 UINT32 index) {
    const unsigned char* code = tgCode(index);
    if (!code || !tgBuffer_ || !unitTool_) return false;
    UINT8 unit = 0;
    if (!unitTool_->seekUsed(getPartNumber(part), unit)) return false;
    tgBuffer_->addParameInterface(code[0], unitTool_->tgiParameterCode(unit), code[2], code[3], value);
    return true;
}

void EffectInsertionParam8ConvertUpdater::sendMidiMessageIntroduction(ModelSrv_tollan::ModelPart* part, UINT8,
                                                                      UINT32, UINT8 status) {
    voiceConvertIntroduce(assistant_, sysExBuffer_, status, part);
}

UINT32 EffectInsertionParam8ConvertUpdater::tgCommandOption(ModelSrv_tollan::ModelPart* part) {
    return getPartNumber(part);
}

void EffectInsertionParam8ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32) {
    voiceConvertEditFlag(voiceNode_, part);
}

UINT32 EffectInsertionParam8ConvertUpdater::getPartNumber(ModelSrv_tollan::ModelPart* part) const {
    return convert::voicePartNumber(part);
}

// Sends the insertion blocks again after a new connect type. The value serves only as a range
// check: whatever the type, every block that has a specification is replayed from its stored
// values.
void EffectInsertionParam8ConvertUpdater::updateToConnectType(ModelSrv_tollan::ModelPart* part, UINT8 value,
                                                              UINT32) {
    if (!assistant_) return;
    GroupIdScope derived(assistant_->groupIdTool(), GroupId_Derived);
    if (value >= ConnectTypeSum) return;
    VoiceParameterModel* voice = voiceConvertRootVoice(part);
    if (!voice) return;
    auto& blocks = voice->insertion.blocks;
    UINT32 const blockSum = blocks.getElementCount();
    for (UINT32 b = 0; b < blockSum; ++b) {
        ModelParams<UINT16>& block = blocks[b].param16;
        auto* spec = block.getSpecification();
        if (!spec) continue;
        // Resending the stored values includes the effect type, which must not set off the
        // initialisation tied to a type change while the replay runs. The setting is turned on
        // again at the end of each pass whatever it was before, so any exit added between the two
        // calls would leave it off.
        spec->enableInitAtChangeType(false);
        // Takes the smaller of the block's own parameter count and the replay limit, so the loop
        // never asks for an index the specification doesn't have.
        UINT32 const parameters = spec->parameterSum() < ReplayParameterSum ? spec->parameterSum() : ReplayParameterSum;
        for (UINT32 i = 0; i < parameters; ++i)
            if (spec->isEnableUpdate(i)) convert::resendParameter(block, i);
        block.sendInitialize(block.getRoot());
        spec->enableInitAtChangeType(true);
    }
}

// ===========================================================================
// Insertion effect blocks

namespace voice_convert {

template <UINT32 N, bool UnitZeroOnly>
InsertionEffectConvertUpdater<N, UnitZeroOnly>::InsertionEffectConvertUpdater(
    Spec& spec, Table const* tgTable, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
    SysExMessageBuffer* sysExBuffer, AdditionalParameterModel::VoiceNode* voiceNode,
    InsertionUnitManagementTool* unitTool)
    : Base(spec, tgTable, assistant, tgBuffer, sysExBuffer, SendUpdaterTgMask_Voice), voiceNode_(voiceNode),
      unitTool_(unitTool) {}

template <UINT32 N, bool UnitZeroOnly>
InsertionEffectConvertUpdater<N, UnitZeroOnly>::~InsertionEffectConvertUpdater() = default;

// With UnitZeroOnly, a record is drawn up only if the unit's tone generator code is 0; the test
// looks at the code, not at the unit number. A part without a unit adds nothing.
template <UINT32 N, bool UnitZeroOnly>
bool InsertionEffectConvertUpdater<N, UnitZeroOnly>::drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part,
                                                                           UINT16 value, UINT32 index) {
    if (!unitTool_) return false;
    UINT8 unit = 0;
    bool const found = unitTool_->seekUsed(getPartNumber(part), unit);
    // Kept in the object because tgiParamCode2 gets only an index and can't look up the part. It
    // has to be set before drawUpEffect, or the record could name the unit of an earlier call.
    currentUnit_ = unit;
    if (!found) return false;
    if (UnitZeroOnly && unitTool_->tgiParameterCode(currentUnit_) != 0) return false;
    return this->drawUpEffect(part, value, index);
}

// A change of one of these three indices alone sends no MIDI message from here; it takes the LSB's
// own update to send the effect type. Tone generator records aren't filtered this way.
template <UINT32 N, bool UnitZeroOnly>
void InsertionEffectConvertUpdater<N, UnitZeroOnly>::sendMidiMessage(ModelSrv_tollan::ModelPart* part,
                                                                    UINT16 value, UINT32 index) {
    // MSB, type and category travel with the LSB's message.
    if (index == EffectSpecTableBase::Index_Msb || index == EffectSpecTableBase::Index_Type ||
        index == EffectSpecTableBase::Index_Category)
        return;
    Base::sendMidiMessage(part, value, index);
}

template <UINT32 N, bool UnitZeroOnly>
void InsertionEffectConvertUpdater<N, UnitZeroOnly>::sendMidiMessageIntroduction(ModelSrv_tollan::ModelPart* part,
                                                                                UINT16, UINT32, UINT8 status) {
    voiceConvertIntroduce(this->assistant_, this->sysExBuffer_, status, part);
}

template <UINT32 N, bool UnitZeroOnly>
UINT32 InsertionEffectConvertUpdater<N, UnitZeroOnly>::tgCommandOption(ModelSrv_tollan::ModelPart* part) {
    return getPartNumber(part);
}

template <UINT32 N, bool UnitZeroOnly>
void InsertionEffectConvertUpdater<N, UnitZeroOnly>::execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32) {
    voiceConvertEditFlag(voiceNode_, part);
}

// Joins the stored MSB and LSB into one type number: 2 and 5 give 2 * 256 + 5 = 517. While the
// editor's insertion switch reads 1, type 0 is reported instead and the stored type stays as it
// is. If the voice node or its root model is absent, the switch counts as not set.
template <UINT32 N, bool UnitZeroOnly>
UINT16 InsertionEffectConvertUpdater<N, UnitZeroOnly>::tgiFxTypeData(ModelSrv_tollan::ModelPart* part) {
    auto* additional = voiceNode_ ? dynamic_cast<AdditionalParameterModel*>(voiceNode_->getRoot()) : nullptr;
    if (additional && voiceConvertRead(additional->efSwitch.param8, EfSwitchIndex_Insertion) == 1) return 0;
    UINT32 const msb = voiceConvertStored16(part, EffectSpecTableBase::Index_Msb);
    UINT32 const lsb = voiceConvertStored16(part, EffectSpecTableBase::Index_Lsb);
    return static_cast<UINT16>((msb << 8) + lsb);
}

// Answers for the unit found by the latest drawUpTgIParameterCode call, whatever the index. It
// isn't meaningful before that call.
template <UINT32 N, bool UnitZeroOnly>
unsigned char InsertionEffectConvertUpdater<N, UnitZeroOnly>::tgiParamCode2(UINT32) {
    return unitTool_ ? unitTool_->tgiParameterCode(currentUnit_) : 0;
}

template <UINT32 N, bool UnitZeroOnly>
UINT32 InsertionEffectConvertUpdater<N, UnitZeroOnly>::getPartNumber(ModelSrv_tollan::ModelPart* part) const {
    return convert::voicePartNumber(part);
}

// The member functions are defined in this source file, so other files can link only against the
// combinations instantiated here. A block with another size or unit rule needs its own line.
template class InsertionEffectConvertUpdater<37, true>;
template class InsertionEffectConvertUpdater<21, false>;

} // namespace voice_convert

EffectInsertionLParam16ConvertUpdater::~EffectInsertionLParam16ConvertUpdater() = default;
EffectInsertionAParam16ConvertUpdater::~EffectInsertionAParam16ConvertUpdater() = default;
EffectInsertionBParam16ConvertUpdater::~EffectInsertionBParam16ConvertUpdater() = default;

} // namespace CMA_tollan
