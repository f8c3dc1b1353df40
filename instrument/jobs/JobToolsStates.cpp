// Output suspension, states, action status, edit flags, the switching off of whole
// families of switches, the stop requests to the MMS client and the forwards to
// the send tools.
#include "instrument/jobs/JobTools.h"

#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/CoreModel.h"
#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "services/events/EventDefs.h"
#include "services/events/EventPort.h"
#include "services/events/MemoryHolder.h"
#include "services/statemachine/StateTypes.h"

#include <algorithm>

namespace CMA_tollan {

namespace {

// Puts the running conditions of the instrument behind one set of calls: the group id, the general
// state, the action status bits, the core model's update rules, the live switches, an event port
// and the send tools. The helpers behind these calls may be absent; a change is then dropped, and
// a query answers false or a default value. Callers raise a condition before a batch of parameter
// changes and lower it afterwards, so on and off calls belong in pairs. The switch-off methods
// write 0 straight into the parameter blocks, bounded by the element counts of the models they
// walk.
constexpr UINT32 jobStatesAssignablePartSum = 5;

// Writes 0 at one index of an 8-bit block. The index is handed on as it is; the callers bound the
// part and element loops, not this index.
void jobStatesSetOff(ModelParams<UINT8>& block, UINT32 index) {
    UINT8 const off = 0;
    block.set(off, index, false);
}

} // namespace

// ---- output suspension and group ids ----------------------------------------------------------

void JobTools::suspendOutputMidi() { suspendOutputMidi(GroupId_Suspend); }

// A caller that suspends has to call resumeOutputMidi() on its failure paths too, since nothing
// here undoes the setup by itself. The id in force also steers other code: recallVoiceData() steps
// over the arpeggio blocks while it is GroupId_ProgramChange.
void JobTools::suspendOutputMidi(UINT32 id) {
    if (groupId_) groupId_->setup(id);
}

// Takes no id: the group id tool decides which id is in force afterwards.
void JobTools::resumeOutputMidi() {
    if (groupId_) groupId_->returns();
}

// Without a group id tool the answer is GroupId_Edit, so a comparison with another id, such as the
// program change test in the voice recall, fails and the ordinary branch runs.
UINT32 JobTools::currentGroupId() const { return groupId_ ? groupId_->current() : GroupId_Edit; }

// ---- general state -----------------------------------------------------------------------------

UINT32 JobTools::currentState() const {
    // StateTyp_Void stands in when there is no state tool, in step with the three predicates
    // below, which then answer false.
    return generalState_ ? generalState_->current() : StmcSrv_tollan::StateTyp_Void;
}
// The three predicates can be false together, for instance without a state tool. Code that
// branches on them needs a final else: recallVoiceData() steps over both arpeggio blocks in that
// case.
bool JobTools::isStateVoice() const { return generalState_ && generalState_->isStateVoice(); }
bool JobTools::isStateMulti() const { return generalState_ && generalState_->isStateMulti(); }
bool JobTools::isStateDemo() const { return generalState_ && generalState_->isStateDemo(); }

// ---- action status -----------------------------------------------------------------------------

void JobTools::changeStatus(UINT32 bit, bool on) {
    // Each request is handed on as it comes, without a count of nested ones. Two overlapping
    // scopes on the same bit are therefore not told apart here.
    if (!actionState_) return;
    if (on)
        actionState_->on(bit);
    else
        actionState_->off(bit);
}

// A missing tool reads as "off", so code guarded by a status behaves as if no such action were
// running.
bool JobTools::isStatus(UINT32 bit) const { return actionState_ && actionState_->check(bit); }

// While this is on, a voice recalled in the multi or demo state does not bring its arpeggio part
// block: recallVoiceData() and skipToCommon2Block() both ask for it.
void JobTools::changeStatusReflectMultiExecut(bool on) { changeStatus(ActionStatus_Execut_ReflectMulti, on); }
bool JobTools::isStatusReflectMultiExecut() const { return isStatus(ActionStatus_Execut_ReflectMulti); }

// Reflecting a single voice raises this around the recall and the waveform files. Outside the
// voice state the multi status is raised along with it.
void JobTools::changeStatusReflectVoiceExecut(bool on) { changeStatus(ActionStatus_Execut_ReflectVoice, on); }
bool JobTools::isStatusReflectVoiceExecut() const { return isStatus(ActionStatus_Execut_ReflectVoice); }

void JobTools::changeStatusReflectWaveformExecut(bool on) { changeStatus(ActionStatus_Execut_ReflectWave, on); }
bool JobTools::isStatusReflectWaveformExecut() const { return isStatus(ActionStatus_Execut_ReflectWave); }

// The correction runs opposite to the status: on = true disables it, on = false enables it. The
// earlier setting is not remembered, so ending the status turns the correction on whatever it was
// before.
void JobTools::changeStatusReflectMasterExecut(bool on) {
    changeStatus(ActionStatus_Execut_ReflectMaster, on);
    // The system correction would fight a master reflect that writes its values one by one.
    if (coreModel_) coreModel_->enableSystemParamCorrect(!on);
}
bool JobTools::isStatusReflectMasterExecut() const { return isStatus(ActionStatus_Execut_ReflectMaster); }

// The common and voice buffers are emptied when the status goes on and again when it goes off.
// Bytes that are still wanted have to be taken out of them before the status ends; the voice
// recall calls storeTgBulkVoice() inside the scope for that reason.
void JobTools::changeStatusSendTgiType(bool on) {
    changeStatus(ActionStatus_Execut_SendTgiBulk, on);
    if (!sendTools_) return;
    sendTools_->commonTgiBuffer()->clear();
    sendTools_->voiceTgiBuffer()->clear();
}
bool JobTools::isStatusSendTgiType() const { return isStatus(ActionStatus_Execut_SendTgiBulk); }

// Has its own bit and buffer, so a waveform transfer can start or end without emptying the common
// and voice buffers.
void JobTools::changeStatusSendTgiTypeToWaveform(bool on) {
    changeStatus(ActionStatus_Execut_SendTgiBulkWave, on);
    if (sendTools_) sendTools_->waveformTgiBuffer()->clear();
}
bool JobTools::isStatusSendTgiTypeToWaveform() const { return isStatus(ActionStatus_Execut_SendTgiBulkWave); }

// ---- the core model's rules --------------------------------------------------------------------

void JobTools::enableProgramChangeFromParamUpdate(UINT32 /*part*/, bool on) {
    // The part is not used: both rules belong to the core model as a whole, so a change meant for
    // one part holds for the others until it is undone. The two rules are switched together.
    if (!coreModel_) return;
    coreModel_->enableProgramChange(on);
    coreModel_->enableVoiceCommonParamCorrect(on);
}

// Part and element are not used, so switching the rules off for one element does so for the whole
// core model. Keep such a scope as short as the one block it protects.
void JobTools::enableWaveformChangeFromParamUpdate(UINT32 /*part*/, UINT32 /*element*/, bool on) {
    if (!coreModel_) return;
    coreModel_->enableWaveformChange(on);
    coreModel_->enableVoiceElementParamCorrect(on);
}

void JobTools::enableExecMultiPartVoiceConvertUpdater(bool /*on*/) {}

// ---- edit flags --------------------------------------------------------------------------------

namespace {

// Does nothing when the core model or its additional model is absent. The value is 1 for edited
// and 0 for not edited.
void jobStatesSetMultiMode(CoreModel* core, UINT8 value) {
    if (!core || !core->additional()) return;
    auto& block = core->additional()->multi.param8;
    block.set(value, AdditionalParameterModel::MultiNode::ExceptionalParam8::Index_Mode, false);
}

// A part at or beyond the element count is ignored before the array is indexed, so callers need
// not know how many parts the additional model holds.
void jobStatesSetVoiceMode(CoreModel* core, UINT32 part, UINT8 value) {
    if (!core || !core->additional()) return;
    auto& parts = core->additional()->voice.parts;
    if (part >= parts.getElementCount()) return;
    parts[part].param8.set(value, AdditionalParameterModel::VoiceNode::PartNode::ExceptionalParam8::Index_Mode,
                           false);
}

} // namespace

// Reflecting a multi sets this as its last step, after the recall has succeeded; a failed reflect
// returns earlier and leaves the flag as it was. The voice flag is handled the same way for its
// part.
void JobTools::setEditFlagToMulti() { jobStatesSetMultiMode(coreModel_, 1); }
void JobTools::clearEditFlagToMulti() { jobStatesSetMultiMode(coreModel_, 0); }
void JobTools::setEditFlagToVoice(UINT32 part) { jobStatesSetVoiceMode(coreModel_, part, 1); }
void JobTools::clearEditFlagToVoice(UINT32 part) { jobStatesSetVoiceMode(coreModel_, part, 0); }

// ---- switching off -----------------------------------------------------------------------------

void JobTools::turnoffAllInsertionSwitch() {
    MultiParameterModel* multi = liveMulti();
    if (!multi) return;
    // Runs over the parts the live multi has. In a multi reflect this comes before the recall, so
    // the insertion switches are off while the new blocks arrive and take their values from the
    // part blocks.
    for (UINT32 p = 0; p < multi->parts.getElementCount(); ++p)
        jobStatesSetOff(multi->parts[p].param8, MultiParameterModel::PartNode::ExceptionalParam8::Index_InsertionSwitch);
}

// The switches are in the arpeggio model; the multi model serves as a second bound. With 16 multi
// parts and 8 arpeggio parts, n is 8 and parts 0 to 7 are switched off. If either model is absent,
// nothing is written.
void JobTools::turnoffAllArpeggioSwitch() {
    MultiParameterModel* multi = liveMulti();
    ArpeggioParameterModel* arpeggio = coreModel_ ? coreModel_->arpeggio() : nullptr;
    if (!multi || !arpeggio) return;
    UINT32 const n = std::min(multi->parts.getElementCount(), arpeggio->parts.getElementCount());
    for (UINT32 p = 0; p < n; ++p)
        jobStatesSetOff(arpeggio->parts[p].param8, ArpeggioParameterModel::Index_PartSwitch);
}

// Solo is one value for the whole multi, while mute is held per part at index 0 of the part's own
// block. That is why one write is followed by a loop.
void JobTools::turnoffMultiMutoSoloSwitch() {
    AdditionalParameterModel* additional = coreModel_ ? coreModel_->additional() : nullptr;
    if (!additional) return;
    jobStatesSetOff(additional->multi.param8, AdditionalParameterModel::MultiNode::ExceptionalParam8::Index_SoloSwitch);
    constexpr UINT32 muteSwitch = 0;
    for (UINT32 p = 0; p < additional->multi.parts.getElementCount(); ++p)
        jobStatesSetOff(additional->multi.parts[p].param8, muteSwitch);
}

// Mirrors the multi version one level down: solo sits at index 2 of the part's block, mute at
// index 0 of each element's block. The part is checked before it is used as an index.
void JobTools::turnoffVoiceMutoSoloSwitch(UINT32 part) {
    AdditionalParameterModel* additional = coreModel_ ? coreModel_->additional() : nullptr;
    if (!additional || part >= additional->voice.parts.getElementCount()) return;
    auto& voicePart = additional->voice.parts[part];
    constexpr UINT32 soloSwitch = 2;
    constexpr UINT32 muteSwitch = 0;
    jobStatesSetOff(voicePart.param8, soloSwitch);
    for (UINT32 e = 0; e < voicePart.elements.getElementCount(); ++e)
        jobStatesSetOff(voicePart.elements[e].param8, muteSwitch);
}

// Clears both switches of one part, at indices 0 and 1. A part the additional model does not hold
// is ignored.
void JobTools::turnoffAssignableFuncSwitch(UINT32 part) {
    AdditionalParameterModel* additional = coreModel_ ? coreModel_->additional() : nullptr;
    if (!additional || part >= additional->asgnSw.parts.getElementCount()) return;
    auto& block = additional->asgnSw.parts[part].param8;
    jobStatesSetOff(block, 0);
    jobStatesSetOff(block, 1);
}

// Tries parts 0 to 4. The one-part overload checks the range, so a model with 4 parts simply lets
// the call for part 4 pass.
void JobTools::turnoffAssignableFuncSwitch() {
    for (UINT32 p = 0; p < jobStatesAssignablePartSum; ++p) turnoffAssignableFuncSwitch(p);
}

// ---- the MMS client ----------------------------------------------------------------------------

void JobTools::initMmsEventPort(EvtSrv_tollan::EventPort* port, UINT32 client) {
    // Keeps the pointer without taking ownership, so the port has to outlive its use here. Until
    // this has been called, stop requests return without sending.
    mmsPort_ = port;
    mmsClient_ = client;
}

// A null request is replaced by an empty local holder. wantAnswer decides whether a holder for the
// answer is passed; its content is not handed back to the caller. Both local holders end with this
// call.
void JobTools::sendMmsEventPortStop(UINT32 event, bool wantAnswer, EvtSrv_tollan::MemoryHolder* request) {
    if (!mmsPort_) return;
    EvtSrv_tollan::MemoryHolder localRequest(JobEventHolderSize);
    EvtSrv_tollan::MemoryHolder answer(JobEventHolderSize);
    mmsPort_->sendClientPort(mmsClient_, event, request ? request : &localRequest, wantAnswer ? &answer : nullptr,
                             EvtSrv_tollan::EvtBehave_Void);
}

// A voice reflect in the voice state asks for an answer, while a multi reflect does not.
void JobTools::sendMmsEventPortStopArpeggio(bool wantAnswer, EvtSrv_tollan::MemoryHolder* request) {
    sendMmsEventPortStop(EvtTyp_StopArpeggio, wantAnswer, request);
}

void JobTools::sendMmsEventPortStopAllPlay(bool wantAnswer, EvtSrv_tollan::MemoryHolder* request) {
    sendMmsEventPortStop(EvtTyp_StopAll, wantAnswer, request);
}

// ---- forwards to the send tools ----------------------------------------------------------------

void JobTools::storeTgBulkWaveform(UINT8 a, UINT8 b) {
    if (sendTools_) sendTools_->storeTgBulkWaveform(a, b);
}
void JobTools::storeTgPresetWaveform(UINT8 a, UINT8 b, UINT16 number) {
    if (sendTools_) sendTools_->storeTgPresetWaveform(a, b, number);
}
void JobTools::storeTgUserWaveform(UINT8 a, UINT8 b, UINT16 number) {
    if (sendTools_) sendTools_->storeTgUserWaveform(a, b, number);
}
void JobTools::sendTgBulkWaveform(UINT8 index) {
    if (sendTools_) sendTools_->sendTgBulkWaveform(index);
}
void JobTools::sendTgBulkUserWaveform(UINT32 a, UINT32 b, const unsigned char* data) {
    if (sendTools_) sendTools_->sendTgBulkUserWaveform(a, b, data);
}
void JobTools::sendBulkTriggerToNormalVoice(UINT8 part) {
    if (sendTools_) sendTools_->sendBulkTriggerToNormalVoice(part);
}
void JobTools::sendBulkTriggerToDrumVoice(UINT8 part) {
    if (sendTools_) sendTools_->sendBulkTriggerToDrumVoice(part);
}
// Three conditions must hold: send tools, a group id tool, and its check of GroupId_StoreMessage.
// Without a group id tool there is nothing to ask, and the message is not sent.
void JobTools::sendSysExGeneralOperateStoreInformationMessage(UINT8 a, UINT8 b, UINT8 c) {
    // A store reported by the instrument itself is not reported back to it.
    if (sendTools_ && groupId_ && groupId_->check(GroupId_StoreMessage))
        sendTools_->sendSysExGeneralOperateStoreInformationMessage(a, b, c);
}
// Uses the same gate as the store information message, so both kinds of store report are held back
// under the same conditions.
void JobTools::sendSysExGeneralOperateStoreSystem() {
    if (sendTools_ && groupId_ && groupId_->check(GroupId_StoreMessage))
        sendTools_->sendSysExGeneralOperateStoreSystem();
}
void JobTools::sendSysExGeneralOperateCopyMixVoice(UINT8 part) {
    if (sendTools_) sendTools_->sendSysExGeneralOperateCopyMixVoice(part);
}
void JobTools::sendSysExGeneralOperateChangeMix() {
    if (sendTools_) sendTools_->sendSysExGeneralOperateChangeMix();
}
// Sent in the voice state alone; its counterpart for the mix has no such condition.
void JobTools::sendSysExGeneralOperateChangeVoice() {
    if (sendTools_ && isStateVoice()) sendTools_->sendSysExGeneralOperateChangeVoice();
}
void JobTools::sendSysExModeChange(UINT8 mode) {
    if (sendTools_) sendTools_->sendSysExModeChange(mode);
}

} // namespace CMA_tollan
