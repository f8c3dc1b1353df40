/*
 * Puts the editor's models back in step after the content server has loaded or copied something,
 * and starts the editor in the state and program that the system's power-on setting asks for. The
 * server calls the post hooks, which hand work to the injected runners or write leaves of the
 * models reached through the core model. Two member updaters work the other way and turn a leaf
 * change into a power-on run or a report to the server. The hooks do nothing until init has
 * supplied the pointers they need. The core model must outlive this object, because the destructor
 * unsubscribes from it.
 */
#include "instrument/controller/ContentsWork.h"

#include "contents/files/ContTypes.h"
#include "instrument/controller/CoreModel.h"
#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/BankSelect.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "services/model/ModelDefs.h"

#include <utility>

namespace CMA_tollan {

namespace {

// Leaves of the editor-state model.
constexpr UINT32 contWorkUtilityPowerOnTrigger = 4;
constexpr UINT32 contWorkMultiProgramNumber = 0;
constexpr UINT32 contWorkMultiCurrentNumber = 1;
constexpr UINT32 contWorkMultiMidiOutNumber = 2;
constexpr UINT32 contWorkVoiceMsb = 0;
constexpr UINT32 contWorkVoiceLsb = 1;
constexpr UINT32 contWorkVoiceProgram = 2;
constexpr UINT32 contWorkDemoProgramNumber = 0;
constexpr UINT32 contWorkEffectSwitchSum = 4; // reverb, chorus, insertion, master
constexpr UINT32 contWorkDialogExecute = 0;
// The system's "Power on Mode" leaf and its values.
constexpr UINT32 contWorkSystemPowerOnMode = 23;
constexpr UINT8 contWorkPowerOnMulti = 0;
// The five arpeggio assign types of a part; values above this one are re-announced.
constexpr UINT32 contWorkAssignTypeSum = 5;
// The comparison is strict: 8191 itself is left alone and 8192 is the first value written again.
constexpr UINT16 contWorkAssignTypeReannounceAbove = 8191;
constexpr UINT32 contWorkArpeggioPartSum = 16;

// The result code of get is dropped; v starts at zero, so a read that stores nothing comes back as
// zero.
template <class T> T contWorkRead(ModelParams<T>& block, UINT32 index) {
    T v{};
    block.get(v, index, false);
    return v;
}

// A block without a specification has no defaults, so zero stands in for them.
template <class T> T contWorkInitial(ModelParams<T>& block, UINT32 index) {
    auto* spec = block.getSpecification();
    return spec ? spec->initial(index) : T{};
}

// The bank of a voice power-on mode.
VoiceBankSel contWorkPowerOnBank(UINT8 mode) {
    // Mode 0 does not get this far, because execPowerOnMode deals with it first. Modes 1 and 2
    // have their own table entries, and 3 or any higher value shares entry 11.
    switch (mode) {
    case 1:
        return voiceBankSelTable[8];
    case 2:
        return voiceBankSelTable[0];
    default:
        return voiceBankSelTable[11];
    }
}

} // namespace

// The written value is ignored; a notice for the trigger leaf is enough. Force is off, so nothing
// is written if the editor is already in the state the mode asks for.
void ContentsWork::PowerOnModeProsecutor::update(ModelSrv_tollan::ModelPart*, UINT8 const&, UINT32 index) {
    if (index == contWorkUtilityPowerOnTrigger) work_->execPowerOnMode(false);
}

// Outside multi state, and before init has set the state tool, a change of the number is dropped
// and not kept for later.
void ContentsWork::CurrentMultiNumberSetter::update(ModelSrv_tollan::ModelPart*, UINT8 const& value,
                                                    UINT32 index) {
    if (index != contWorkMultiCurrentNumber) return;
    GeneralStateManagementTool* state = work_->stateTool();
    if (!state || !state->isStateMulti()) return;
    work_->setCurrentMultiNumber(ContSrv_tollan::ContType_Multi, value);
}

// The updaters just store this pointer, so they can be built before the constructor body runs. The
// runners are taken by value and moved in.
ContentsWork::ContentsWork(EvtSrv_tollan::EventPortManager* manager, char const* name, JobRunners runners)
    : Work(manager, name, true), powerOnModeProsecutor_(this), currentMultiNumberSetter_(this),
      runners_(std::move(runners)) {
    // The server's notices for a new client waited until the hooks above exist.
    releaseHeldNotices();
}

// The updaters are members of this object, so the model must let go of them before they are
// destroyed.
ContentsWork::~ContentsWork() {
    detachUpdaters();
}

// Subscriptions are made in init together with taking the core, so without a core there is nothing
// to undo.
void ContentsWork::detachUpdaters() {
    if (!core_) return;
    AdditionalParameterModel* add = core_->additional();
    if (!add) return;
    add->utility.param8.unsubscribe(&powerOnModeProsecutor_);
    add->multi.param8.unsubscribe(&currentMultiNumberSetter_);
}

// May be called again to fill in pointers that were null before; one that is already set is not
// replaced.
void ContentsWork::init(JobReceiver* systemReflect, GeneralStateManagementTool* state, CoreModel* core,
                        JobReceiver* userWaveformReload) {
    if (!systemReflect_) systemReflect_ = systemReflect;
    if (!state_) state_ = state;
    if (!userWaveformReload_) userWaveformReload_ = userWaveformReload;
    // Subscribing belongs to the branch that takes the core, so a second call cannot subscribe the
    // updaters twice.
    if (!core_ && core) {
        core_ = core;
        if (AdditionalParameterModel* add = core_->additional()) {
            add->utility.param8.subscribe(&powerOnModeProsecutor_, false,
                                          ModelSrv_tollan::ModelPartIndex_All);
            add->multi.param8.subscribe(&currentMultiNumberSetter_, false,
                                        ModelSrv_tollan::ModelPartIndex_All);
        }
    }
}

// Mode 0 leads to multi state, other modes to voice state with program 0 of the mode's bank. If
// the state has to change, force makes no difference; if it already fits, force decides between
// announcing the selection again and doing nothing.
void ContentsWork::execPowerOnMode(bool force) {
    if (!core_ || !state_) return;
    SystemParameterModel* system = core_->system();
    AdditionalParameterModel* add = core_->additional();
    if (!system || !add) return;
    UINT8 const mode = contWorkRead(system->system.param8, contWorkSystemPowerOnMode);

    if (mode == contWorkPowerOnMulti) {
        if (!state_->isStateMulti()) {
            state_->changeStateMultiToManager(false);
        } else if (force) {
            // The current number is copied to the program and MIDI out leaves as well: with 5 as
            // current, all three are written as 5, with the flag that runs updaters even for an
            // unchanged value.
            auto& multi = add->multi.param8;
            UINT8 const current = contWorkRead(multi, contWorkMultiCurrentNumber);
            multi.set(current, contWorkMultiCurrentNumber, true);
            multi.set(current, contWorkMultiProgramNumber, true);
            multi.set(current, contWorkMultiMidiOutNumber, true);
        }
        return;
    }

    VoiceBankSel const bank = contWorkPowerOnBank(mode);
    UINT8 const program = 0;
    if (!state_->isStateVoice()) {
        // The selection goes into the editor state before the state change is requested, so it is
        // in place when the voice state is entered.
        auto& voice = add->voice.param8;
        voice.set(bank.msb, contWorkVoiceMsb, false);
        voice.set(bank.lsb, contWorkVoiceLsb, false);
        voice.set(program, contWorkVoiceProgram, false);
        state_->changeStateVoiceToManager(false);
    } else if (force) {
        // Already in voice state, so the selection is written straight to the first part; a multi
        // without parts has no such entry.
        MultiParameterModel* multi = core_->multi();
        if (!multi || multi->getPartSum() == 0) return;
        auto& voice = multi->parts[0].voice;
        voice.set(bank.msb, contWorkVoiceMsb, false);
        voice.set(bank.lsb, contWorkVoiceLsb, false);
        // The program comes last and is the one write with the announcing flag, so whoever reacts
        // to it finds both bank bytes already set.
        voice.set(program, contWorkVoiceProgram, true);
    }
}

void ContentsWork::postCopyVoiceInMultiStore() {
    if (!core_) return;
    AdditionalParameterModel* add = core_->additional();
    if (!add) return;
    // Written with the announcing flag, so a second copy is noticed even if the leaf still holds 1
    // from the first.
    add->dialogResult.param8.set(UINT8{1}, contWorkDialogExecute, true);
    add->flush(0);
}

// The reflect job runs for every load type, while the resets and the power-on mode below follow
// for type 0 alone.
void ContentsWork::postLoadSystem(char const* path, ContSrv_tollan::_LoadSystemType type) {
    if (systemReflect_ && runners_.reflectSystemContents)
        runners_.reflectSystemContents(systemReflect_, path);
    if (type != 0 || !core_) return;
    AdditionalParameterModel* add = core_->additional();
    if (!add) return;

    // The restored number is the server's own: it is not reported back to it.
    auto& multi = add->multi.param8;
    multi.unsubscribe(&currentMultiNumberSetter_);
    multi.set(contWorkInitial(multi, contWorkMultiCurrentNumber), contWorkMultiCurrentNumber, false);
    multi.subscribe(&currentMultiNumberSetter_, false, ModelSrv_tollan::ModelPartIndex_All);

    // The demo number and the four effect switches, leaves 0 to 3, return to the defaults of their
    // specifications.
    auto& demo = add->demo.param8;
    demo.set(contWorkInitial(demo, contWorkDemoProgramNumber), contWorkDemoProgramNumber, false);
    auto& effects = add->efSwitch.param8;
    for (UINT32 i = 0; i < contWorkEffectSwitchSum; ++i)
        effects.set(contWorkInitial(effects, i), i, false);

    // Comes last so that it reads the numbers reset above. It is forced because the editor may
    // already be in the right state and would otherwise not announce the selection.
    execPowerOnMode(true);
}

void ContentsWork::postLoadWaveform() {
    // Calling an empty std::function throws, so the runner is tested along with the job.
    if (userWaveformReload_ && runners_.reloadUserWaveform) runners_.reloadUserWaveform(userWaveformReload_);
}

// In states other than voice, multi and demo the loaded values are not announced.
void ContentsWork::postLoadArpeggio() {
    if (!core_ || !state_) return;
    if (!state_->isStateVoice() && !state_->isStateMulti() && !state_->isStateDemo()) return;
    ArpeggioParameterModel* arpeggio = core_->arpeggio();
    if (!arpeggio) return;
    // Voice state plays a single part, so just part 0 is gone through; multi and demo go through
    // all 16.
    UINT32 const parts = state_->isStateVoice() ? 1 : contWorkArpeggioPartSum;
    for (UINT32 p = 0; p < parts; ++p) {
        auto& block = arpeggio->parts[p].param16;
        for (UINT32 i = 0; i < contWorkAssignTypeSum; ++i) {
            UINT16 const v = contWorkRead(block, i);
            // Rewritten so the leaf's updaters run again for the loaded value.
            if (v > contWorkAssignTypeReannounceAbove) block.set(v, i, true);
        }
    }
}

} // namespace CMA_tollan
