/*
 * Turns changes of the additional model's blocks into three kinds of action: compare jobs, renewed
 * sending of live parameters, and messages to the instrument. A block's update() or execUpdate()
 * picks a handler by parameter id, and the handler reaches the live models through the assistant's
 * core model. Parameters whose effect depends on solo, mute or bypass are re-sent under the
 * derived group id, and that scope has to end before the handler's own message step, which lets
 * through the controller's own changes. Compare mode and store flag are remembered between calls,
 * so that a repeated value does nothing. Missing tools or models make the step concerned drop out
 * quietly.
 */
#include "instrument/controller/EditorStateUpdaters.h"

#include "instrument/controller/CoreModel.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/InsertionUnitManagementTool.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/convert/ConvertUpdaterTools.h"
#include "instrument/message/UpdaterAssistant.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/events/Convertor.h"
#include "services/events/MemoryHolder.h"
#include "services/model/ModelDefs.h"
#include "services/model/ModelLeaf.h"

#include <algorithm>

namespace CMA_tollan {

using ModelSrv_tollan::ModelPart;

namespace {

constexpr UINT8 editorStateModeEdit = AdditionalParameterModel::Mode_Edit;
constexpr UINT8 editorStateModeCompare = AdditionalParameterModel::Mode_Compare;

// A stored 8-bit value of the block; 0 when the block holds none there.
UINT8 editorStateRead8(ModelPart* block, UINT32 index) {
    // A block of another value type fails the cast and also reads as 0. Callers that test for 1
    // therefore treat an unreadable switch as off, but they cannot tell it from a stored 0.
    auto* leaves = dynamic_cast<ModelSrv_tollan::ModelLeavesBase<UINT8>*>(block);
    UINT8 value = 0;
    if (!leaves || leaves->get(value, index, false) != ModelSrv_tollan::ModelResult_Done) return 0;
    return value;
}

bool editorStateMultiOrDemo(UpdaterAssistant const& assistant) {
    return assistant.isStateMulti() || assistant.isStateDemo();
}

// The voice part that holds an element block of the additional model: the
// element's node sits in the part's element array, so the part is the nearest
// voice part node above it.
bool editorStateVoicePartOfElement(ModelPart* block, UINT32& part) {
    // The search starts at the block's grandparent, since the parent is the element's own node.
    // part is written just when a voice part node is found, so the caller has to test the result
    // first.
    ModelPart* node = block ? block->getParentNode() : nullptr;
    for (node = node ? node->getParentNode() : nullptr; node; node = node->getParentNode()) {
        if (dynamic_cast<AdditionalParameterModel::VoiceNode::PartNode*>(node)) {
            part = node->getId();
            return true;
        }
    }
    return false;
}

// The model the changed block belongs to, else the live one.
AdditionalParameterModel* editorStateAdditionalOf(ModelPart* block, CoreModel* core) {
    // Asking the block's own root first matters when the block sits in a model other than the
    // core's: the handler then reads the switches that belong to the change.
    if (block)
        if (auto* own = dynamic_cast<AdditionalParameterModel*>(block->getRoot())) return own;
    return core ? core->additional() : nullptr;
}

// Runs a compare job through the assistant's dispatcher: the mode, then (voice
// compare) the part, each in its own slot, read from the start of the payload.
void editorStateRunCompare(UpdaterAssistant& assistant, UINT32 event, UINT8 mode, bool withPart,
                           UINT32 part) {
    // The reader takes the values in the order they were written, so the mode must go in before
    // the part. Without rewind() reading would begin behind the last value. The holder is local,
    // so its payload exists until receiveMain() returns and no longer.
    EvtSrv_tollan::MemoryHolder in(JobEventHolderSize);
    EvtSrv_tollan::Convertor::encodeBase<UINT8>(in, mode);
    if (withPart) EvtSrv_tollan::Convertor::encodeBase<UINT32>(in, part);
    in.rewind();
    assistant.receiveMain("", event, &in, nullptr);
}

void editorStateSendCompareMode(UpdaterAssistant& assistant, UINT8 mode) {
    if (SendMessageTools* tools = assistant.getSendMessageTools()) tools->sendSysExCompareMode(mode);
}

// The message updates of the multi, every part's voice and the arpeggio model.
void editorStateEnableModels(CoreModel* core, bool on) {
    // Each model is looked up and tested by itself, so a missing one does not keep the others from
    // being switched.
    if (!core) return;
    if (MultiParameterModel* multi = core->multi()) multi->enableUpdate(on);
    if (VoiceParameterModelMap* voices = core->voice()) {
        UINT32 const parts = voices->getPartSum();
        for (UINT32 p = 0; p < parts; ++p)
            if (VoiceParameterModel* voice = core->voice(p)) voice->enableUpdate(on);
    }
    if (ArpeggioParameterModel* arpeggio = core->arpeggio()) arpeggio->enableUpdate(on);
}

// The voice model of a part the voice map has; null for others.
VoiceParameterModel* editorStateVoiceOf(CoreModel* core, UINT32 part) {
    if (!core) return nullptr;
    VoiceParameterModelMap* voices = core->voice();
    // The bound is tested before core->voice(part), so a part number taken from a tree node cannot
    // ask for a voice beyond the map.
    if (!voices || part >= voices->getPartSum()) return nullptr;
    return core->voice(part);
}

// The part switch (or any parameter) of a multi part, when the multi has the part.
void editorStateResendMultiPart(CoreModel* core, UINT32 part, UINT32 index) {
    MultiParameterModel* multi = core ? core->multi() : nullptr;
    // Part numbers come from another model's tree, which may hold more parts than the multi; those
    // are ignored.
    if (!multi || part >= multi->parts.getElementCount()) return;
    convert::resendParameter(multi->parts[part].param8, index);
}

void editorStateResendElementSwitch(VoiceParameterModel& voice, UINT32 element) {
    // Callers may pass a fixed range of element numbers; the ones this voice lacks are skipped
    // here.
    if (element >= voice.elements.getElementCount()) return;
    convert::resendParameter(voice.elements[element].param8, editor_state::Index_ElementSwitch);
}

// An effect block's first parameters that its spec lets through, then the
// block's initialise event (which ends a preset change in its message updater).
template <class T> void editorStateResendEffect(ModelParams<T>& block) {
    auto* spec = block.getSpecification();
    // Without a spec neither the parameters nor the closing event are sent. The count is the
    // smaller of EffectResendSum and the spec's own sum, so a short block is not read past its
    // end.
    if (!spec) return;
    UINT32 const n = std::min<UINT32>(editor_state::EffectResendSum, spec->parameterSum());
    for (UINT32 i = 0; i < n; ++i)
        if (spec->isEnableUpdate(i)) convert::resendParameter(block, i);
    // Sent after the loop, so that the event closes the run of parameters, and sent even when the
    // spec let none of them through.
    block.sendEvent(block.getRoot(), ModelSrv_tollan::EvtTyp_Model_Initialize);
}

// Keeps the block's spec from re-initialising the effect while its type is re-sent.
class EditorStateInitAtTypeChangeOff {
public:
    // The destructor sets the flag to true instead of restoring what it found. Two of these on the
    // same block must therefore not be nested: the inner one would switch initialising on again
    // while the outer still needs it off.
    explicit EditorStateInitAtTypeChangeOff(ModelParams<UINT16>& block) : spec_(block.getSpecification()) {
        if (spec_) spec_->enableInitAtChangeType(false);
    }
    ~EditorStateInitAtTypeChangeOff() {
        if (spec_) spec_->enableInitAtChangeType(true);
    }
    // A copy would switch initialising on again at its own end, ahead of the original.
    EditorStateInitAtTypeChangeOff(EditorStateInitAtTypeChangeOff const&) = delete;
    EditorStateInitAtTypeChangeOff& operator=(EditorStateInitAtTypeChangeOff const&) = delete;

private:
    ModelParams<UINT16>::Spec* spec_;
};

// The message step: the parameter change, when the third switch is on, no job
// holds messages back and the change is the controller's own (not received, not
// derived).
void editorStateMessageStep(UpdaterToSendMIDIMeassage<UINT8>& updater, ModelPart* block, UINT8 value,
                            UINT32 id) {
    // Callers must have left their derived group id scope by now, or the gate would take the
    // change for a derived one and drop the message.
    if (updater.passesSysExGate()) updater.sendMidiMessage(block, value, id);
}

} // namespace

// ---- voice ----------------------------------------------------------------------

AdditionalVoiceParam8Updater::AdditionalVoiceParam8Updater(UpdaterAssistant* assistant)
    : assistant_(assistant) {}

AdditionalVoiceParam8Updater::~AdditionalVoiceParam8Updater() = default;

void AdditionalVoiceParam8Updater::update(ModelPart* block, UINT8 const&, UINT32 id) {
    if (id == Index_CurrentSelectElement) updateToCurrentSelectElement(block);
}

// Selecting another element changes what a running solo refers to, so the solo of the part in
// question is run again. In multi or demo state that is the selected part; otherwise part 0 stands
// for the single voice.
void AdditionalVoiceParam8Updater::updateToCurrentSelectElement(ModelPart* block) {
    if (!assistant_) return;
    AdditionalParameterModel* additional = editorStateAdditionalOf(block, assistant_->getCoreModel());
    if (!additional) return;
    UINT32 part = 0;
    if (editorStateMultiOrDemo(*assistant_))
        part =
            editorStateRead8(&additional->multi.param8,
                             AdditionalParameterModel::MultiNode::ExceptionalParam8::Index_CurrentSelectPart);
    // The selected part is a stored value, so it is held against this model's part count before it
    // is used as an index.
    if (part >= additional->voice.parts.getElementCount()) return;
    auto& partBlock = additional->voice.parts[part].param8;
    // Its first updater, the voice part updater, runs the part's solo again.
    if (editorStateRead8(&partBlock, AdditionalVoicePartParam8Updater::Index_SoloSwitch) == 1)
        convert::resendParameter(partBlock, AdditionalVoicePartParam8Updater::Index_SoloSwitch);
}

// ---- voice part -----------------------------------------------------------------

AdditionalVoicePartParam8Updater::AdditionalVoicePartParam8Updater(UpdaterAssistant* assistant)
    : assistant_(assistant) {}

AdditionalVoicePartParam8Updater::~AdditionalVoicePartParam8Updater() = default;

void AdditionalVoicePartParam8Updater::update(ModelPart* block, UINT8 const& value, UINT32 id) {
    switch (id) {
    case Index_ModeEditCompare:
        updateToModeEditCompare(block, value);
        break;
    case Index_StoreCompareFlag:
        updateToStoreCompareFlag(block, value);
        break;
    case Index_SoloSwitch:
        updateToSoloSwitch(block);
        break;
    default:
        break;
    }
}

// Follows the mode for each part separately. Work is done on the two transitions edit to compare
// and compare to edit; any other change is just recorded.
void AdditionalVoicePartParam8Updater::updateToModeEditCompare(ModelPart* block, UINT8 value) {
    // The parent's id is the part number. The bound protects the per-part array, which is indexed
    // with it next.
    UINT32 const part = convert::parentId(block);
    if (part >= PartSum || !assistant_) return;
    UINT8 const old = modeEditCompare_[part];
    if (value == old) return;
    CoreModel* core = assistant_->getCoreModel();
    MultiParameterModel* multi = core ? core->multi() : nullptr;
    ArpeggioParameterModel* arpeggio = core ? core->arpeggio() : nullptr;
    VoiceParameterModel* voice = editorStateVoiceOf(core, part);

    // Entering compare runs the recall job before the updates are switched off, and leaving
    // switches them on before its job. The recalled values thus meet the models ahead of the hold
    // in one direction and after its release in the other. The instrument is told the mode last in
    // both.
    if (old == editorStateModeEdit && value == editorStateModeCompare) {
        editorStateRunCompare(*assistant_, EvtTyp_RecallCompareOfVoice, editor_state::CompareMode_On, true,
                              part);
        if (editorStateMultiOrDemo(*assistant_)) {
            // The other parts keep playing: only this part's voice selection is held.
            if (multi && part < multi->parts.getElementCount()) multi->parts[part].voice.enableUpdate(false);
        } else {
            // Outside multi and demo state the whole multi and the arpeggio model are held, not
            // just one part's voice selection.
            if (multi) multi->enableUpdate(false);
            if (arpeggio) arpeggio->enableUpdate(false);
        }
        if (voice) voice->enableUpdate(false);
        editorStateSendCompareMode(*assistant_, editor_state::CompareMode_On);
    } else if (old == editorStateModeCompare && value == editorStateModeEdit) {
        // All three are switched on whatever the state is, so this also covers a multi or arpeggio
        // model that was left on when compare began.
        if (multi) multi->enableUpdate(true);
        if (voice) voice->enableUpdate(true);
        if (arpeggio) arpeggio->enableUpdate(true);
        editorStateRunCompare(*assistant_, EvtTyp_RecallCompareOfVoice, editor_state::CompareMode_Off, true,
                              part);
        editorStateSendCompareMode(*assistant_, editor_state::CompareMode_Off);
    }
    // Recorded last, and for transitions without work too. A change from some third mode to
    // compare does nothing above, but the following change to edit is then seen as leaving compare
    // and runs that branch.
    modeEditCompare_[part] = value;
}

// The flag is sent through the same message as the compare mode. It is remembered per part, so one
// part's flag does not hide a change in another, and it is stored even when there is no assistant
// to send it.
void AdditionalVoicePartParam8Updater::updateToStoreCompareFlag(ModelPart* block, UINT8 value) {
    UINT32 const part = convert::parentId(block);
    if (part >= PartSum) return;
    if (value == storeCompareFlag_[part]) return;
    storeCompareFlag_[part] = value;
    if (assistant_) editorStateSendCompareMode(*assistant_, value);
}

// The new solo value is not needed here: the switches of the part's elements are sent again with
// their stored values, up to SoloElementSum of them. Elements the voice does not have are skipped
// by the helper.
void AdditionalVoicePartParam8Updater::updateToSoloSwitch(ModelPart* block) {
    if (!assistant_) return;
    VoiceParameterModel* voice = editorStateVoiceOf(assistant_->getCoreModel(), convert::parentId(block));
    if (!voice) return;
    // Has to be a named local, so that it lasts through the loop and every re-sent switch counts
    // as derived, not as an edit by the controller.
    GroupIdScope derived(assistant_->groupIdTool(), GroupId_Derived);
    for (UINT32 e = 0; e < editor_state::SoloElementSum; ++e)
        editorStateResendElementSwitch(*voice, e);
}

// ---- voice element --------------------------------------------------------------

AdditionalVoiceElementParam8Updater::AdditionalVoiceElementParam8Updater(UpdaterAssistant* assistant)
    : assistant_(assistant) {}

AdditionalVoiceElementParam8Updater::~AdditionalVoiceElementParam8Updater() = default;

void AdditionalVoiceElementParam8Updater::update(ModelPart* block, UINT8 const&, UINT32 id) {
    if (id == Index_MuteSwitch) updateToMuteSwitch(block);
}

// Mute concerns a single element, so one switch is re-sent, where solo re-sends those of the whole
// part. The element number is the id of the block's parent, and the part is searched further up
// the tree.
void AdditionalVoiceElementParam8Updater::updateToMuteSwitch(ModelPart* block) {
    if (!assistant_) return;
    UINT32 part = 0;
    if (!editorStateVoicePartOfElement(block, part)) return;
    UINT32 const element = convert::parentId(block);
    GroupIdScope derived(assistant_->groupIdTool(), GroupId_Derived);
    if (VoiceParameterModel* voice = editorStateVoiceOf(assistant_->getCoreModel(), part))
        editorStateResendElementSwitch(*voice, element);
}

// ---- multi ----------------------------------------------------------------------

AdditionalMultiParam8Updater::AdditionalMultiParam8Updater(Spec& spec, UpdaterAssistant* assistant,
                                                           SysExMessageBuffer* sysExBuffer)
    : UpdaterToSendMIDIMeassage<UINT8>(spec, assistant, sysExBuffer) {}

AdditionalMultiParam8Updater::~AdditionalMultiParam8Updater() = default;

void AdditionalMultiParam8Updater::execUpdate(ModelPart* block, UINT8 const& value, UINT32 id) {
    switch (id) {
    case Index_CurrentSelectPart:
        updateToCurrentSelectPart(block, value);
        break;
    case Index_ModeEditCompare:
        updateToModeEditCompare(value);
        break;
    case Index_StoreCompareFlag:
        updateToStoreCompareFlag(value);
        break;
    case Index_SoloSwitch:
        updateToSoloSwitch(block, value);
        break;
    default:
        break;
    }
}

void AdditionalMultiParam8Updater::messageStep(ModelPart* block, UINT8 value, UINT32 id) {
    editorStateMessageStep(*this, block, value, id);
}

// The selection is sent first. A solo that is on is then run again with 1, because its message
// carries the selected part and would otherwise still name the former one.
void AdditionalMultiParam8Updater::updateToCurrentSelectPart(ModelPart* block, UINT8 value) {
    messageStep(block, value, Index_CurrentSelectPart);
    if (editorStateRead8(block, Index_SoloSwitch) == 1) updateToSoloSwitch(block, 1);
}

// The counterpart of the voice part's compare handling for the whole multi, with a single
// remembered mode. The models are held in each state, while the recall job and the compare message
// are limited to multi and demo.
void AdditionalMultiParam8Updater::updateToModeEditCompare(UINT8 value) {
    UINT8 const old = modeEditCompare_;
    if (value == old) return;
    if (assistant_) {
        CoreModel* core = assistant_->getCoreModel();
        if (old == editorStateModeEdit && value == editorStateModeCompare) {
            if (editorStateMultiOrDemo(*assistant_)) {
                editorStateRunCompare(*assistant_, EvtTyp_RecallCompareOfMulti, editor_state::CompareMode_On,
                                      false, 0);
                editorStateSendCompareMode(*assistant_, editor_state::CompareMode_On);
            }
            // Held after the recall job, as for a voice part; the branch below releases the models
            // before its job for the same reason.
            editorStateEnableModels(core, false);
        } else if (old == editorStateModeCompare && value == editorStateModeEdit) {
            editorStateEnableModels(core, true);
            if (editorStateMultiOrDemo(*assistant_)) {
                editorStateRunCompare(*assistant_, EvtTyp_RecallCompareOfMulti, editor_state::CompareMode_Off,
                                      false, 0);
                editorStateSendCompareMode(*assistant_, editor_state::CompareMode_Off);
            }
        }
    }
    // Recorded without an assistant too, so the next change is still compared with the latest
    // mode.
    modeEditCompare_ = value;
}

void AdditionalMultiParam8Updater::updateToStoreCompareFlag(UINT8 value) {
    // A repeated flag is dropped here, so the instrument gets one message per change.
    if (value == storeCompareFlag_) return;
    storeCompareFlag_ = value;
    if (assistant_) editorStateSendCompareMode(*assistant_, value);
}

// Soloing one part affects how the others sound, so the part switches are re-sent for all parts in
// multi or demo state and for part 0 in voice state. The solo message to the instrument follows.
void AdditionalMultiParam8Updater::updateToSoloSwitch(ModelPart* block, UINT8 solo) {
    if (!assistant_) return;
    {
        // The inner braces end the derived scope before the message step below. With the scope
        // still open, the solo message would be held back as derived.
        GroupIdScope derived(assistant_->groupIdTool(), GroupId_Derived);
        CoreModel* core = assistant_->getCoreModel();
        MultiParameterModel* multi = core ? core->multi() : nullptr;
        // Stays 0 in any other state, or when there is no multi, and the loop then sends nothing.
        UINT32 parts = 0;
        if (assistant_->isStateVoice())
            parts = 1;
        else if (editorStateMultiOrDemo(*assistant_) && multi)
            parts = multi->parts.getElementCount();
        for (UINT32 p = 0; p < parts; ++p)
            editorStateResendMultiPart(core, p, editor_state::Index_PartSwitch);
    }
    UINT8 const current = editorStateRead8(block, Index_CurrentSelectPart);
    // Solo and part share one byte: solo in the top bit, the part below it. Solo 1 with part 3
    // gives 131, solo 0 with part 3 gives 3. The mask keeps the result in a byte, so a solo of 2
    // with part 3 would come out as 3.
    messageStep(block, static_cast<UINT8>((solo * 128 + current) & 0xFF), Index_SoloSwitch);
}

// ---- multi part -----------------------------------------------------------------

AdditionalMultiPartParam8Updater::AdditionalMultiPartParam8Updater(Spec& spec, UpdaterAssistant* assistant,
                                                                   SysExMessageBuffer* sysExBuffer)
    : UpdaterToSendMIDIMeassage<UINT8>(spec, assistant, sysExBuffer) {}

AdditionalMultiPartParam8Updater::~AdditionalMultiPartParam8Updater() = default;

void AdditionalMultiPartParam8Updater::execUpdate(ModelPart* block, UINT8 const& value, UINT32 id) {
    if (id == Index_MuteSwitch) updateToMuteSwitch(block, id, value);
}

// Re-sends this part's switch as derived, then sends the mute itself once the scope has closed.
void AdditionalMultiPartParam8Updater::updateToMuteSwitch(ModelPart* block, UINT32 id, UINT8 mute) {
    if (!assistant_) return;
    UINT32 const part = convert::parentId(block);
    {
        GroupIdScope derived(assistant_->groupIdTool(), GroupId_Derived);
        editorStateResendMultiPart(assistant_->getCoreModel(), part, editor_state::Index_PartSwitch);
    }
    // Packed like the solo message, but with the muted part in place of the selected one: mute 1
    // on part 5 gives 133, mute 0 gives 5.
    editorStateMessageStep(*this, block, static_cast<UINT8>((mute * 128 + part) & 0xFF), id);
}

// ---- audition and tempo 8-bit ------------------------------------------------------

AdditionalAuditionParam8Updater::~AdditionalAuditionParam8Updater() = default;
AdditionalTempoParam8Updater::~AdditionalTempoParam8Updater() = default;

// ---- effect bypass --------------------------------------------------------------

AdditionalEfBypassParam8Updater::AdditionalEfBypassParam8Updater(
    Spec& spec, UpdaterAssistant* assistant, SysExMessageBuffer* sysExBuffer,
    AdditionalParameterModel::MultiNode* multiNode,
    AdditionalParameterModel::VoiceNode::PartNode* voicePartNode, InsertionUnitManagementTool* insUnitTool,
    SendMessageTools* sendTools)
    : UpdaterToSendMIDIMeassage<UINT8>(spec, assistant, sysExBuffer), multiNode_(multiNode),
      voicePartNode_(voicePartNode), insUnitTool_(insUnitTool), sendTools_(sendTools) {}

AdditionalEfBypassParam8Updater::~AdditionalEfBypassParam8Updater() = default;

// Collects three switches into one byte, so each message states them together. A bit is set for a
// stored value of exactly 1. The master switch has no bit here.
UINT8 AdditionalEfBypassParam8Updater::getBypassSwData(ModelPart* block) {
    UINT8 data = 0;
    if (editorStateRead8(block, Index_Insertion) == 1) data |= Bit_Insertion;
    if (editorStateRead8(block, Index_Reverb) == 1) data |= Bit_Reverb;
    if (editorStateRead8(block, Index_Chorus) == 1) data |= Bit_Chorus;
    return data;
}

void AdditionalEfBypassParam8Updater::execUpdate(ModelPart* block, UINT8 const& value, UINT32 id) {
    // Parameters beyond the bypass switches have nothing to re-send and go out with their own
    // value. The ones up to Index_Master re-send their effect first and then send the combined
    // byte.
    if (id > Index_Master) {
        editorStateMessageStep(*this, block, value, id);
        return;
    }
    if (assistant_) {
        GroupIdScope derived(assistant_->groupIdTool(), GroupId_Derived);
        switch (id) {
        case Index_Reverb:
            resendReverb();
            break;
        case Index_Chorus:
            resendChorus();
            break;
        case Index_Insertion:
            resendInsertion();
            break;
        // Takes the ids up to Index_Master that have no case of their own.
        default:
            resendMaster();
            break;
        }
    }
    // Outside the derived scope on purpose of the gate, and reached without an assistant as well.
    // A change of the master switch sends the byte too, with the states of the other three.
    editorStateMessageStep(*this, block, getBypassSwData(block), id);
}

void AdditionalEfBypassParam8Updater::resendReverb() {
    CoreModel* core = assistant_ ? assistant_->getCoreModel() : nullptr;
    if (MultiParameterModel* multi = core ? core->multi() : nullptr)
        editorStateResendEffect(multi->reverb.param16);
}

void AdditionalEfBypassParam8Updater::resendChorus() {
    CoreModel* core = assistant_ ? assistant_->getCoreModel() : nullptr;
    if (MultiParameterModel* multi = core ? core->multi() : nullptr)
        editorStateResendEffect(multi->chorus.param16);
}

// Goes through the parts for which the tool reports an insertion unit in use and re-sends the
// effect blocks of their voices.
void AdditionalEfBypassParam8Updater::resendInsertion() {
    CoreModel* core = assistant_ ? assistant_->getCoreModel() : nullptr;
    VoiceParameterModelMap* voices = core ? core->voice() : nullptr;
    if (!voices || !insUnitTool_) return;
    UINT32 const parts = voices->getPartSum();
    for (UINT32 p = 0; p < parts; ++p) {
        UINT8 unit = 0;
        if (!insUnitTool_->seekUsed(p, unit)) continue;
        VoiceParameterModel* voice = core->voice(p);
        if (!voice) continue;
        // At most two blocks are handled, and fewer when the voice holds fewer.
        UINT32 const blocks = std::min<UINT32>(2, voice->insertion.blocks.getElementCount());
        for (UINT32 b = 0; b < blocks; ++b) {
            auto& block = voice->insertion.blocks[b].param16;
            // Re-sending starts with the block's first parameters, and a re-sent type must not
            // make the spec replace the stored values with the type's defaults. The object lives
            // for one pass, so initialising is on again before the next block.
            EditorStateInitAtTypeChangeOff hold(block);
            UINT16 type = 0;
            block.get(type, editor_state::Index_EffectTypeSelector, false);
            // Type 0 leaves the block out of the re-sending.
            if (type != 0) editorStateResendEffect(block);
        }
        // Sent once per part, after its blocks, and also when both had type 0.
        if (sendTools_) sendTools_->sendSetBoxControlValue(static_cast<UINT8>(p));
    }
}

void AdditionalEfBypassParam8Updater::resendMaster() {
    CoreModel* core = assistant_ ? assistant_->getCoreModel() : nullptr;
    if (!core) return;
    // The master effect in force belongs to the system in voice state and to the multi in multi
    // state, so the switch is re-sent from there. In other states nothing goes out.
    if (assistant_->isStateVoice()) {
        if (SystemParameterModel* system = core->system())
            convert::resendParameter(system->master.effect.param8, editor_state::Index_MasterEffectSwitch);
    } else if (assistant_->isStateMulti()) {
        if (MultiParameterModel* multi = core->multi())
            convert::resendParameter(multi->masterEffect.param8, editor_state::Index_MasterEffectSwitch);
    }
}

// ---- assign switches ---------------------------------------------------------------

AdditionalAsgnSwParam8Updater::AdditionalAsgnSwParam8Updater(Spec& spec, UpdaterAssistant* assistant,
                                                             SysExMessageBuffer* sysExBuffer)
    : UpdaterToSendMIDIMeassage<UINT8>(spec, assistant, sysExBuffer) {}

AdditionalAsgnSwParam8Updater::~AdditionalAsgnSwParam8Updater() = default;

// Both assign switches travel in one byte, whichever of them changed: the switches in the upper
// nibble, the parent's id in the lower. With switch 2 on, switch 1 off and id 3, it is 2 * 16 + 3
// = 35; with both on, 51. Other parameters keep their value.
UINT8 AdditionalAsgnSwParam8Updater::messageValue(ModelPart* block, UINT8 value, UINT32 id) {
    if (id != Index_Switch1 && id != Index_Switch2) return value;
    UINT8 const switches = static_cast<UINT8>((editorStateRead8(block, Index_Switch2) == 1 ? 2 : 0) |
                                              (editorStateRead8(block, Index_Switch1) == 1 ? 1 : 0));
    // The mask keeps the id within its nibble, so it cannot run into the switch bits.
    return static_cast<UINT8>(switches * 16 + (convert::parentId(block) & 0x0F));
}

void AdditionalAsgnSwParam8Updater::execUpdate(ModelPart* block, UINT8 const& value, UINT32 id) {
    UINT8 const message = messageValue(block, value, id);
    // While a bulk is being assembled the packed value goes into it and the function returns, so
    // the same change is not sent a second time as a single parameter message.
    if (isBulkAssembly()) {
        sendMessageToBulk(block, message, id);
        return;
    }
    editorStateMessageStep(*this, block, message, id);
}

// ---- system, utility, tempo, favourite ------------------------------------------------

AdditionalSystemParam8Updater::AdditionalSystemParam8Updater(SendMessageTools* sendTools)
    : sendTools_(sendTools) {}

AdditionalSystemParam8Updater::~AdditionalSystemParam8Updater() = default;

// The model stores mute and the tools take the opposite, so the value is turned round once for the
// four cases: 0 becomes 1, and anything else becomes 0. The first argument of each call, 0 or 1,
// tells the two inputs or the two monitors apart.
void AdditionalSystemParam8Updater::update(ModelPart*, UINT8 const& value, UINT32 id) {
    if (!sendTools_) return;
    // The instrument takes 1 for sounding, 0 for muted.
    UINT32 const sounding = value == 0 ? 1 : 0;
    switch (id) {
    case Index_MuteAdInputPart:
        sendTools_->sendAudioInPartMute(0, sounding);
        break;
    case Index_MutevNetInput:
        sendTools_->sendAudioInPartMute(1, sounding);
        break;
    case Index_MutevNetMainOutMonitor:
        sendTools_->sendvNetMonitorInMute(0, sounding);
        break;
    case Index_MutevNetAsgnOutMonitor:
        sendTools_->sendvNetMonitorInMute(1, sounding);
        break;
    default:
        break;
    }
}

AdditionalUtilityParam8Updater::AdditionalUtilityParam8Updater(SendMessageTools* sendTools)
    : sendTools_(sendTools) {}

AdditionalUtilityParam8Updater::~AdditionalUtilityParam8Updater() = default;

void AdditionalUtilityParam8Updater::update(ModelPart*, UINT8 const& value, UINT32 id) {
    if (id == Index_QuickSetup && sendTools_) sendTools_->sendSysExQuickSetupNumber(value);
}

AdditionalTempoParam16Updater::AdditionalTempoParam16Updater(SendMessageTools* sendTools)
    : sendTools_(sendTools) {}

AdditionalTempoParam16Updater::~AdditionalTempoParam16Updater() = default;

// The tempo is passed on as stored, without scaling or a range check at this point.
void AdditionalTempoParam16Updater::update(ModelPart*, UINT16 const& value, UINT32 id) {
    if (id == Index_Tempo && sendTools_) sendTools_->sendSetTempo(value);
}

AdditionalFavoriteParam8Updater::AdditionalFavoriteParam8Updater(SendMessageTools* sendTools)
    : sendTools_(sendTools) {}

AdditionalFavoriteParam8Updater::~AdditionalFavoriteParam8Updater() = default;

// The flag alone does not say which entry it is for, so bank and program are read from the same
// block and sent with it. They must be stored before the flag changes; a value that cannot be read
// goes out as 0.
void AdditionalFavoriteParam8Updater::update(ModelPart* block, UINT8 const& value, UINT32 id) {
    if (id != Index_FavoriteFlag || !sendTools_) return;
    sendTools_->sendSysExFavoriteOperateFavoriteFlag(editorStateRead8(block, Index_BankSelectMsb),
                                                     editorStateRead8(block, Index_BankSelectLsb),
                                                     editorStateRead8(block, Index_ProgramNumber), value);
}

} // namespace CMA_tollan
