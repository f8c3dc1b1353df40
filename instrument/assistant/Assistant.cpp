/*
 * Runs the instrument controller: clients' job events, general state changes and incoming MIDI all
 * pass through one object and act on the same live core model. A job event is tried against three
 * lists of job objects, and the first answer other than 15 ends the search. A state change runs
 * the old state's exit action, switches the state and the model, then runs the new state's entry
 * action. System-exclusive bytes are checked and routed by address under a group id that marks the
 * source of the change, while channel messages go to a separate receiver. Construction order
 * matters, because jobs need the job tools, and the wiring needs both the jobs and the updater
 * sets.
 */
#include "instrument/assistant/Assistant.h"

#include "instrument/controller/BankSelectManagementTool.h"
#include "instrument/controller/ChangeUpdaters.h"
#include "instrument/controller/ClientInterface.h"
#include "instrument/controller/EffectMonitorTool.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/controller/SendMessageBridge.h"
#include "instrument/controller/TgMidiCommand.h"
#include "instrument/convert/SendUpdaterSets.h"
#include "instrument/jobs/JobPayload.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/jobs/MultiJobs.h"
#include "instrument/jobs/SystemJobs.h"
#include "instrument/jobs/VoiceJobs.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/receive/ChannelMessageModels.h"
#include "instrument/receive/ChannelMessageReceiver.h"
#include "services/events/MemoryHolder.h"
#include "services/events/UDebug.h"
#include "services/model/ModelDefs.h"

#include <cstring>

namespace CMA_tollan {

namespace {

// Group ids of the receive entry.
constexpr UINT32 assistantGroup_Store = 37;
// Held while a state change runs its exit and entry actions, so the writes they cause carry this
// group and not that of the caller.
constexpr UINT32 assistantGroup_Derived = 39;
constexpr UINT32 assistantGroup_Request = 40;
// The one source whose own-maker messages skip the device check. Like group 12, it is then
// processed as group 37.
constexpr UINT32 assistantGroup_DeviceOffAllowed = 27;
constexpr UINT32 assistantGroup_Editor = 12;
// Messages of type 0x40 are taken from this source only, and are likewise processed as group 37.
constexpr UINT32 assistantGroup_StoreMessage = 18;

// The instrument's own system-exclusive messages: F0 43 sn 7F mm aH aM aL ...
constexpr UINT8 assistantMaker = 0x43;
// F0, maker, type with device number, 7F and model byte: the address starts at index 5.
constexpr UINT32 assistantHeaderSize = 5;
constexpr UINT32 assistantAddressSize = 3;
// Header, address, one data byte and F7.
constexpr UINT32 assistantChangeMinimum = assistantHeaderSize + assistantAddressSize + 2;
// Header, address and F7.
constexpr UINT32 assistantRequestMinimum = assistantHeaderSize + assistantAddressSize + 1;

// "dialogResult" is parameter 0 of its block.
constexpr UINT32 assistantDialogResultIndex = 0;
// Source line of the unknown-result log, as the error convention prints it.
constexpr int assistantUnknownErrorLine = 3466;

// Additional model: multi node and voice part node parameters.
constexpr UINT32 assistantAddMulti_CurrentSelectPart = 3;
constexpr UINT32 assistantAddMulti_CurrentSelectAudioPart = 4;
constexpr UINT32 assistantAddMulti_ModeEditCompare = 5;
constexpr UINT32 assistantAddMulti_StoreCompareFlag = 6;
constexpr UINT32 assistantAddVoicePart_ModeEditCompare = 0;
constexpr UINT32 assistantAddVoicePart_StoreCompareFlag = 1;
constexpr UINT32 assistantAddSystem_ClavierType = 0;

// Multi part parameters of the voice entry.
constexpr UINT32 assistantPart_PartSwitch = 0;
constexpr UINT32 assistantPart_VoiceWithArp = 19;
// First and last are both included, so entering the voice state switches on 41 - 24 + 1 = 18
// parameters.
constexpr UINT32 assistantPart_FirstReceiveSwitch = 24;
constexpr UINT32 assistantPart_LastReceiveSwitch = 41;
constexpr UINT32 assistantPart_InsertionSwitch = 54;

// System parameters written by the universal messages.
constexpr UINT32 assistantSystem_MasterVolume = 0;
constexpr UINT32 assistantSystem_Layer1to4PartsSwitch = 6;
constexpr UINT8 assistantMasterVolumeMax = 127;

// Used for MIDI channels as well as for parts: part and channel loops both run from 0 to 15.
constexpr UINT32 assistantPartSum = 16;
constexpr UINT32 assistantStopHolderSize = 996;

// Compare modes.
constexpr UINT8 assistantCompare_Off = 0;
// The step between on and off. Leaving a comparison passes through it and doesn't jump from 2 to
// 0.
constexpr UINT8 assistantCompare_Edit = 1;
constexpr UINT8 assistantCompare_On = 2;

UINT8 assistantRead8(ModelParams<UINT8>& block, UINT32 index) {
    return channel_models::read8(&block, index);
}

// 2 -> 1, then 1 -> 0: a compare left through the edit state.
void assistantLeaveCompare(ModelParams<UINT8>& block, UINT32 index, bool notify) {
    // Two separate tests, not an else: the second reads back what the first wrote. A block at 2 is
    // written twice, a block at 1 once, and a block at 0 stays untouched.
    if (assistantRead8(block, index) == assistantCompare_On) block.set(assistantCompare_Edit, index, notify);
    if (assistantRead8(block, index) == assistantCompare_Edit) block.set(assistantCompare_Off, index, notify);
}

} // namespace

// The base classes are constructed before any member, so the member addresses they receive here
// belong to objects whose constructors haven't run yet. The members follow in the order of their
// declaration in the class, not in the order of this list; a new dependency between members must
// respect that order.
Assistant::Assistant(EvtSrv_tollan::EventPortManager* manager, CoreModelSpec const& spec,
                     SendMessageBridge* bridge, StmcSrv_tollan::StateMachine* machine, bool ownBridge)
    : EvtSrv_tollan::EventPort(manager),
      UpdaterAssistant(groupId, actionState_, &deviceId_, &generalState_, &coreModel, bridge),
      ReceiveAssistant(*this, &generalState_, &receivedMidiCtrl_, &work_), coreModel(manager, spec),
      work_(manager, ContSrv_tollan::cmsName,
            ContentsWork::JobRunners{[](JobReceiver* job, char const* path) {
                                         // The work area hands back a plain JobReceiver, so the
                                         // cast recovers the concrete job. A null pointer or a job
                                         // of another type is skipped silently.
                                         if (auto* reflect = dynamic_cast<SystemReflect*>(job))
                                             reflect->reflectSystemContents(path);
                                     },
                                     [](JobReceiver* job) {
                                         if (auto* reload = dynamic_cast<UserWaveformReload*>(job))
                                             reload->reload();
                                     }}),
      bulkBuffer_(sysExHeaderFormatBulkDump, 128),
      generalState_(manager, machine, StmcSrv_tollan::StateTyp_GeneralMain),
      receivedMidiCtrl_(spec.voice.partSum, 0), deviceId_(coreModel.system()), bridge_(bridge),
      sendTools_(bridge, &actionState_, &receivedMidiCtrl_, &deviceId_), sysExHolder_(&generalState_),
      ownsBridge_(ownBridge) {
    // The destructor doesn't run for an object whose constructor throws, and the job lists hold
    // raw pointers. The catch block therefore has to call release itself before passing the
    // exception on.
    try {
        setSendMessageTools(&sendTools_);
        makePublic(CmaEventPortName);
        // Must come before buildJobs, which hands this pointer to the jobs it creates.
        jobTools_ = std::make_unique<JobTools>(&coreModel, &sendTools_, &generalState_, &actionState_,
                                               &groupId, &receivedMidiCtrl_, &work_, getEventPortManager());
        buildJobs();
        // Must come before wireJobs, which reads the multi part voice updater from these sets
        // without a null check.
        updaters_ = std::make_unique<SendUpdaterSets>(this, &sendTools_, &bulkBuffer_);
        wireJobs();
        deviceId_.watchBegins();
        // Both lookups search the list filled by buildJobs; called earlier, they would yield null.
        work_.init(findJob<SystemReflect>(EvtTyp_ReflectOfSystem), &generalState_, &coreModel,
                   findJob<UserWaveformReload>(EvtTyp_UserWaveformReload));
        channel_ = std::make_unique<ChannelMessageReceiver>(*this);
        AdditionalParameterModel* additional = coreModel.additional();
        // The monitors need all four model parts. If one is absent the slots stay null, which
        // getEffectMonitor passes on to its caller and cycleQrtMonitoring skips.
        if (additional && coreModel.system() && coreModel.multi() && coreModel.voice()) {
            for (UINT32 slot = 0; slot < EffectMonitorSum; ++slot)
                monitors_[slot] = std::make_unique<QrtMonitorManagementTool>(
                    &sendTools_, &generalState_, coreModel.insUnitTool(), additional->qrt.monitor[slot],
                    *coreModel.voice(), coreModel.system()->master.effect, coreModel.multi()->masterEffect,
                    EffectMonitorCycle);
        }
    } catch (...) {
        release();
        throw;
    }
}

Assistant::~Assistant() {
    release();
}

// Searches the other jobs only, so a store job is never found here. Both the event id and the
// concrete type must match; on an id match with the wrong type the search goes on. Returns null
// when nothing fits.
template <class Job> Job* Assistant::findJob(UINT32 event) const {
    for (JobReceiver* job : otherJobs_)
        if (job->eventType() == event)
            if (auto* typed = dynamic_cast<Job*>(job)) return typed;
    return nullptr;
}

// Creates the jobs and sorts them into two lists, which decides how receiveMain treats them: a
// store job reports its progress through the dialog result, a job in the other list doesn't. The
// lists own the raw pointers until release deletes them.
void Assistant::buildJobs() {
    JobTools* tools = jobTools_.get();
    auto other = [&](auto job) { otherJobs_.push_back(job.release()); };
    auto store = [&](auto job) { storeJobs_.push_back(job.release()); };
    other(std::make_unique<WaveformReflect>(tools, EvtTyp_ReflectOfWaveform));
    other(std::make_unique<UserWaveformReload>(tools, EvtTyp_UserWaveformReload));
    other(std::make_unique<VoiceReflect>(tools, EvtTyp_ReflectOfVoice));
    other(std::make_unique<MultiReflect>(tools, EvtTyp_ReflectOfMulti));
    other(std::make_unique<MultiCommonReflect>(tools, EvtTyp_ReflectOfMultiCommonBlock));
    other(std::make_unique<MultiPartReflect>(tools, EvtTyp_ReflectOfMultiPartBlock));
    other(std::make_unique<DemoCommonReflect>(tools, EvtTyp_ReflectOfDemoCommonBlock));
    other(std::make_unique<DemoPartReflect>(tools, EvtTyp_ReflectOfDemoPartBlock));
    other(std::make_unique<SystemReflect>(tools, EvtTyp_ReflectOfSystem));
    other(std::make_unique<VoiceReflectAtPreStore>(tools, EvtTyp_ReflectOfVoiceAtPreStore));
    other(std::make_unique<VoiceRecallCompareAtPreStore>(tools, EvtTyp_RecallCompareOfVoiceAtPreStore));
    other(std::make_unique<MultiReflectAtPreStore>(tools, EvtTyp_ReflectOfMultiAtPreStore));
    other(std::make_unique<MultiRecallCompareAtPreStore>(tools, EvtTyp_RecallCompareOfMultiAtPreStore));
    other(std::make_unique<GetVceContNumberFromMltCont>(tools, EvtTyp_GetProgramNumberForAppointPart));
    other(std::make_unique<ExecInsEffAllOff>(tools, EvtTyp_ExecInsEffAllOff));
    other(std::make_unique<ExecArpSwAllOff>(tools, EvtTyp_ExecArpSwAllOff));
    other(std::make_unique<GetMultiModelInfo>(tools, EvtTyp_GetInfoFromMultiModel));
    other(std::make_unique<GetVoiceModelInfo>(tools, EvtTyp_GetInfoFromVoiceModel));
    other(std::make_unique<GetWaveModelInfo>(tools, EvtTyp_GetInfoFromWaveModel));
    other(std::make_unique<GetSystemModelInfo>(tools, EvtTyp_GetInfoFromSystemModel));
    other(std::make_unique<VoiceRecallCompare>(tools, EvtTyp_RecallCompareOfVoice));
    other(std::make_unique<MixRecallCompare>(tools, EvtTyp_RecallCompareOfMulti));
    store(std::make_unique<JobVoiceStore>(tools, EvtTyp_StoreOfVoice));
    other(std::make_unique<JobVoiceInitNormal>(tools, EvtTyp_JobVoiceInit_Normal));
    other(std::make_unique<JobVoiceInitDrum>(tools, EvtTyp_JobVoiceInit_Drum));
    other(std::make_unique<JobMixInit>(tools, EvtTyp_JobMixInit));
    store(std::make_unique<JobMixStore>(tools, EvtTyp_StoreOfMix));
    store(std::make_unique<JobMixVoiceStore>(tools, EvtTyp_StoreOfMixVoice));
    store(std::make_unique<SystemStore>(tools, EvtTyp_StoreOfSystem));
}

// Connects finished jobs with the updaters and the core model. It relies on buildJobs and the
// updater sets having been made. Each lookup may return null, in which case that connection is
// left out.
void Assistant::wireJobs() {
    MultiPartVoiceConvertUpdater* partVoice = updaters_->multiPartVoiceUpdater();
    // The lookup asks for MultiReflect on all five events, so a job gets the converter only if its
    // class is MultiReflect or derives from it.
    for (UINT32 event :
         {EvtTyp_ReflectOfMulti, EvtTyp_ReflectOfMultiCommonBlock, EvtTyp_ReflectOfMultiPartBlock,
          EvtTyp_ReflectOfDemoCommonBlock, EvtTyp_ReflectOfDemoPartBlock})
        if (MultiReflect* job = findJob<MultiReflect>(event)) job->initConvertUpdater(partVoice);
    coreModel.initParameterCorrect(&groupId);
    if (VoiceReflect* voice = findJob<VoiceReflect>(EvtTyp_ReflectOfVoice))
        coreModel.initProgramChange(*voice, &generalState_);
    if (WaveformReflect* wave = findJob<WaveformReflect>(EvtTyp_ReflectOfWaveform)) {
        coreModel.initWaveSelectChange(*wave);
        coreModel.initWaveNumberChange(*wave);
    }
}

void Assistant::release() {
    // Makes a second call harmless: after a failed constructor, or when the destructor calls
    // again, nothing is deleted twice.
    if (released_) return;
    released_ = true;
    // The monitors, then the controllers with the part bank selects they follow.
    for (auto& monitor : monitors_)
        monitor.reset();
    channel_.reset();
    if (updaters_) updaters_->release();
    updaters_.reset();
    // The store and other jobs are deleted while the job tools still exist, since they were built
    // with a pointer to them. The tools go only after both lists are empty.
    for (JobReceiver* job : storeJobs_)
        delete job;
    storeJobs_.clear();
    for (JobReceiver* job : otherJobs_)
        delete job;
    otherJobs_.clear();
    // The bulk-dump assistant's jobs stay its own.
    bulkReceivers_.clear();
    jobTools_.reset();
    makeLocal();
    // The bridge goes after the channel receiver, updaters, jobs and job tools. Without ownership
    // only the pointer is dropped and the caller remains responsible for deleting it.
    if (ownsBridge_ && bridge_) delete bridge_;
    bridge_ = nullptr;
}

QrtMonitorManagementTool* Assistant::getEffectMonitor(UINT32 slot) const {
    return slot < EffectMonitorSum ? monitors_[slot].get() : nullptr;
}

// ---- dispatch ----------------------------------------------------------------------

EvtSrv_tollan::EventResult Assistant::receiveMain(char const*, UINT32 event,
                                                  EvtSrv_tollan::MemoryHolder* payload,
                                                  EvtSrv_tollan::MemoryHolder* reply) {
    // Clears the first answer slot up front, so a caller that passed a reply reads 0 when no job
    // answers.
    if (reply) jobpayload::writeU32(*reply, 0);

    // Offers the event to the matching jobs of one list in turn. 15 means "not mine" and lets the
    // next match try; any other value, 0 included, is the answer and stops the walk.
    auto walk = [&](std::vector<JobReceiver*> const& jobs, UINT32& answer) {
        for (JobReceiver* job : jobs) {
            if (job->eventType() != event) continue;
            UINT32 const r = job->execEvent(payload, reply);
            if (r != 15) {
                answer = r;
                return true;
            }
        }
        return false;
    };
    // The job's result travels in the reply, while receiveMain itself returns only whether a job
    // answered. A job that answers 3 gives a reply starting with 3 and a return value of 1.
    auto answerReply = [&](UINT32 result) {
        if (!reply) return;
        // Only the first byte: a job may have appended slots behind it.
        reply->rewind();
        *reply->convertToPointer(reply->getCurrentOffset(4)) = static_cast<UINT8>(result);
    };

    UINT32 answer = 0;
    // These two lists are tried before the store jobs and return at once, so their events leave
    // the dialog result as it was.
    if (walk(otherJobs_, answer) || walk(bulkReceivers_, answer)) {
        answerReply(answer);
        return 1;
    }

    AdditionalParameterModel* additional = coreModel.additional();
    // Flushes after the write. Without an additional model there is no dialog result to show, and
    // the dispatch goes on without it.
    auto setDialogResult = [&](UINT8 value) {
        if (!additional) return;
        additional->dialogResult.param8.set(value, assistantDialogResultIndex, true);
        additional->flush(0);
    };
    // Set before the store jobs run, so clients can see the search start. It is also set for an
    // event that turns out to have no job at all.
    setDialogResult(DialogResult_Looking);

    UINT32 result = 0;
    UINT32 delivered = 15;
    if (walk(storeJobs_, answer)) {
        answerReply(answer);
        result = answer;
        // From here a store job has answered: 1 becomes Done, a value above 1 becomes Error, and 0
        // leaves Looking in place. When no job answers but at least one list has entries, result
        // is 15, which logs the error and shows Error, and 15 is returned.
        delivered = 1;
    } else if (!otherJobs_.empty() || !storeJobs_.empty() || !bulkReceivers_.empty()) {
        result = 15;
    }

    if (result == 1) {
        setDialogResult(DialogResult_Done);
    } else if (result > 1) {
        UDebug::dumpError("%s:%d [%s] ", "Assistant", assistantUnknownErrorLine, __PRETTY_FUNCTION__);
        UDebug::dumpError("The event(job) Unknown error. \n");
        setDialogResult(DialogResult_Error);
    }
    return delivered;
}

// Stops at the first match and looks only at the event id, without running the job. The order is
// other, store, bulk, whereas receiveMain tries the bulk receivers before the store jobs.
bool Assistant::getJobReceiver(UINT32 event, std::vector<JobReceiver*>& jobs) const {
    for (auto const* list : {&otherJobs_, &storeJobs_, &bulkReceivers_})
        for (JobReceiver* job : *list)
            if (job->eventType() == event) {
                jobs.push_back(job);
                return true;
            }
    return false;
}

// ---- the stop-message client ---------------------------------------------------------

void Assistant::receiveConnection(char const* clientName, EvtSrv_tollan::MemoryHolder* reply) {
    EventPort::receiveConnection(clientName, reply);
    // Only the first connection of this one client counts. Once mmsPort_ is set, later connections
    // change neither the port nor the stored client index.
    if (!clientName || std::strcmp(clientName, CmaToMmsEventPortName) != 0 || mmsPort_) return;
    mmsPort_ = this;
    // Looked up after the base class has handled the connection. sendStopAll uses this index later
    // to address the client.
    mmsClient_ = static_cast<UINT32>(getClientPortIndex(clientName));
    coreModel.initMmsEventPort(mmsPort_, mmsClient_);
    // The port is made public before the job tools are built, and release drops them again, so the
    // pointer can be null here.
    if (jobTools_) jobTools_->initMmsEventPort(mmsPort_, mmsClient_);
}

void Assistant::sendStopAll() {
    // Until the stop client has connected there is nobody to tell, and the request is dropped, not
    // kept for later.
    if (!mmsPort_) return;
    EvtSrv_tollan::MemoryHolder request(assistantStopHolderSize);
    EvtSrv_tollan::MemoryHolder answer(assistantStopHolderSize);
    mmsPort_->sendClientPort(mmsClient_, EvtTyp_StopAll, &request, &answer, EvtSrv_tollan::EvtBehave_Void);
}

// ---- general states -----------------------------------------------------------------

void Assistant::changeState(UINT32 state, UINT32 argument) {
    // Asking for the current state does nothing at all: no exit or entry action, no mode message
    // and no stop event.
    if (generalState_.current() == state) return;
    bool first = false;
    {
        // The inner braces limit the derived group to the transition itself. The mode message or
        // stop event below is sent after this scope has ended.
        GroupIdScope derived(groupId, assistantGroup_Derived);
        // Chosen by the state being left, so it must run before generalState_ changes. A start
        // from none of the three states counts as the first change and announces the mode change
        // instead. Leaving demo needs no action.
        if (generalState_.isStateVoice()) {
            exitStateVoice(argument);
        } else if (generalState_.isStateMulti()) {
            exitStateMulti(argument);
        } else if (!generalState_.isStateDemo()) {
            sendTools_.notifyModeChange(true);
            first = true;
        }
        // The state and the model change before the entry action, which therefore works on the new
        // state. Going from voice to multi runs exitStateVoice, the two changes, entryStateMulti
        // and then the stop event.
        generalState_.changeState(state);
        coreModel.changeState(state, argument);
        if (generalState_.isStateVoice())
            entryStateVoice(argument);
        else if (generalState_.isStateMulti())
            entryStateMulti(argument);
    }

    // The first change sends the mode as 0 for voice, 5 for multi or 6 for demo, and nothing for
    // another state. Later changes send the stop event instead.
    if (first) {
        if (state == StmcSrv_tollan::StateTyp_GeneralVoice)
            sendTools_.sendSysExModeChange(0);
        else if (state == StmcSrv_tollan::StateTyp_GeneralMulti)
            sendTools_.sendSysExModeChange(5);
        else if (state == StmcSrv_tollan::StateTyp_GeneralDemo)
            sendTools_.sendSysExModeChange(6);
    } else {
        sendStopAll();
    }
}

// Saves the voice selection and ends a running comparison. The three selection values of part 0 go
// into the additional model, from which entryStateVoice reads them when the voice state returns.
// Returns 1 even if a model is missing or has no parts, though then nothing is saved.
UINT32 Assistant::exitStateVoice(UINT32) {
    jobTools_->turnoffVoiceMutoSoloSwitch(0);
    MultiParameterModel* multi = coreModel.multi();
    AdditionalParameterModel* additional = coreModel.additional();
    if (!multi || !additional || multi->parts.getElementCount() == 0) return 1;
    ModelParams<UINT8>& selection = multi->parts[0].voice;
    for (UINT32 i = 0; i < 3; ++i)
        additional->voice.param8.set(assistantRead8(selection, i), i, false);

    auto& part = additional->voice.parts[0].param8;
    // Full comparison is undone by hand, not by assistantLeaveCompare, because updates of the
    // multi, voice and arpeggio models must be enabled again before the mode drops to edit.
    if (assistantRead8(part, assistantAddVoicePart_ModeEditCompare) == assistantCompare_On) {
        // The end of a comparison, as the compare job's cancel does it.
        multi->enableUpdate(true);
        if (VoiceParameterModel* voice = coreModel.voice(0)) voice->enableUpdate(true);
        if (ArpeggioParameterModel* arpeggio = coreModel.arpeggio()) arpeggio->enableUpdate(true);
        part.set(0, assistantAddVoicePart_StoreCompareFlag, false);
        part.set(assistantCompare_Edit, assistantAddVoicePart_ModeEditCompare, true);
    }
    // Reads the mode again, so a comparison just lowered from 2 to 1 is also taken to 0 here.
    if (assistantRead8(part, assistantAddVoicePart_ModeEditCompare) == assistantCompare_Edit)
        part.set(assistantCompare_Off, assistantAddVoicePart_ModeEditCompare, true);
    return 1;
}

// Sends stored values again without changing them: each one is read and handed to the block's
// updaters. last is included, and the range is cut at the block's size, so 0 to 6 on a block of
// five parameters stops at 4.
template <class T> void Assistant::runUpdaters(ModelParams<T>& block, UINT32 first, UINT32 last) {
    for (UINT32 i = first; i <= last && i < block.getElementSum(); ++i) {
        T value{};
        block.get(value, i, false);
        block[i];
        block.callUpdater(value, i);
    }
}

// Passes the system's second audio input part, master EQ and master effect through their updaters
// again, because voice mode takes them from the system model. Called by entryStateVoice once the
// insertion switches are set.
void Assistant::resendSystemForVoiceMode() {
    SystemParameterModel* system = coreModel.system();
    if (!system) return;
    if (system->audioInputParts.getElementCount() > 1) runUpdaters(system->audioInputParts[1].param8, 0, 6);
    runUpdaters(system->master.eq.param8, 0, 17);

    MasterEffectNode& effect = system->master.effect;
    // Initialising on a type change stays off while parameter 0 and the 16-bit values are run, and
    // sendInitialize is then called once. An early return added in between would leave it switched
    // off.
    effect.spec16.enableInitAtChangeType(false);
    runUpdaters(effect.param8, 0, 0);
    // Goes through indices 0 to 20 one at a time, so those not enabled for update can be left out.
    for (UINT32 i = 0; i < 21; ++i)
        if (effect.spec16.isEnableUpdate(i)) runUpdaters(effect.param16, i, i);
    effect.param16.sendInitialize(effect.param16.getRoot());
    effect.spec16.enableInitAtChangeType(true);
}

// Sets up part 0 as the only sounding part and recalls the voice saved in the additional model.
// Without that model the parts and switches are still prepared, but no voice is reflected.
UINT32 Assistant::entryStateVoice(UINT32) {
    MultiParameterModel* multi = coreModel.multi();
    AdditionalParameterModel* additional = coreModel.additional();
    // Starts at 1: part 0 carries the voice and is left out of the damping.
    for (UINT8 part = 1; part < assistantPartSum; ++part)
        sendTools_.sendDamp(part);
    // Has to precede the writes to part 0, which turn its own insertion switch back on; in the
    // reverse order that switch would be lost.
    jobTools_->turnoffAllInsertionSwitch();
    if (multi && multi->parts.getElementCount() > 0) {
        ModelParams<UINT8>& part = multi->parts[0].param8;
        part.set(1, assistantPart_InsertionSwitch, true);
        part.set(1, assistantPart_PartSwitch, true);
        for (UINT32 i = assistantPart_FirstReceiveSwitch; i <= assistantPart_LastReceiveSwitch; ++i)
            part.set(1, i, true);
    }
    resendSystemForVoiceMode();
    if (multi && multi->parts.getElementCount() > 0)
        multi->parts[0].param8.set(0, assistantPart_VoiceWithArp, false);
    jobTools_->turnoffAllArpeggioSwitch();
    jobTools_->turnoffMultiMutoSoloSwitch();
    if (channel_) channel_->resetPartBankSelect(0);
    // Opens a bracket that is closed with true at the end. A return added in between would leave
    // the controller reset off.
    jobTools_->changeoverControllerReset(false);

    if (additional) {
        // The values are copied out first and then written back unchanged. The point of the write
        // is its notification, and the copy also serves the content number below.
        UINT8 selection[3] = {};
        for (UINT32 i = 0; i < 3; ++i)
            selection[i] = assistantRead8(additional->voice.param8, i);
        // The write itself must recall nothing: the voice is reflected once below.
        coreModel.enableProgramChange(false);
        for (UINT32 i = 0; i < 3; ++i)
            additional->voice.param8.set(selection[i], i, true);
        coreModel.enableProgramChange(true);
        // A temporary job run directly, without the event dispatch, so it writes no reply and no
        // dialog result. Program changes are already enabled again by this point.
        VoiceReflect reflect(jobTools_.get(), EvtTyp_ReflectOfVoice);
        reflect.reflectVoiceContents(
            JobTools::getVoiceContentNumber(selection[0], selection[1], selection[2]), 0, true);
    }
    jobTools_->changeoverControllerReset(true);
    return 1;
}

// Ends the comparisons of the multi and of the voice parts, restores the model settings through
// the pre-store compare job and clears the multi's name. Unlike exitStateVoice, it keeps no
// selection for later.
UINT32 Assistant::exitStateMulti(UINT32) {
    jobTools_->turnoffMultiMutoSoloSwitch();
    AdditionalParameterModel* additional = coreModel.additional();
    if (additional) {
        assistantLeaveCompare(additional->multi.param8, assistantAddMulti_ModeEditCompare, false);
        VoiceParameterModelMap* voices = coreModel.voice();
        // No voice models means no parts to visit. The loop also stops at the number of part
        // nodes, so neither count can run past the other.
        UINT32 const parts = voices ? voices->getPartSum() : 0;
        for (UINT32 p = 0; p < parts && p < additional->voice.parts.getElementCount(); ++p)
            assistantLeaveCompare(additional->voice.parts[p].param8, assistantAddVoicePart_ModeEditCompare,
                                  false);
    }
    MultiRecallCompareAtPreStore cancel(jobTools_.get(), EvtTyp_RecallCompareOfMultiAtPreStore);
    cancel.changeModelsSetting(true);
    if (additional) additional->multi.param8.set(0, assistantAddMulti_StoreCompareFlag, false);
    if (MultiParameterModel* multi = coreModel.multi()) {
        char empty[MultiParameterModel::NameSize] = {};
        multi->common.name.setToServer(empty, ModelSrv_tollan::ModelPartIndex_All,
                                       multi->common.name.getRoot(), false);
    }
    return 1;
}

// Selects part 0 and audio part 1, then clears leftover bank selects and controllers. It recalls
// no contents, unlike entryStateVoice.
UINT32 Assistant::entryStateMulti(UINT32) {
    if (AdditionalParameterModel* additional = coreModel.additional()) {
        additional->multi.param8.set(0, assistantAddMulti_CurrentSelectPart, false);
        additional->multi.param8.set(1, assistantAddMulti_CurrentSelectAudioPart, false);
    }
    // Bank selects arrive by two routes, control changes and system-exclusive messages, and each
    // keeps its own state. Both are cleared, so a half-received bank select can't affect the next
    // program change.
    for (UINT8 part = 0; part < assistantPartSum; ++part) {
        if (channel_) channel_->resetPartBankSelect(part);
        getSysExBankSelectTools(part).reset();
    }
    for (UINT8 channel = 0; channel < assistantPartSum; ++channel) {
        // Control change 0x79, Reset All Controllers, with value 0; channel 9 gives B9 79 00. The
        // bridge receives it directly, and sendTools_ sends its own reset for the same channel.
        unsigned char const reset[4] = {static_cast<unsigned char>(0xB0 | channel), 0x79, 0x00, 0x00};
        if (bridge_) bridge_->sendTgCommand(tgMidiInterfaceCommand | 3, reset);
        sendTools_.sendCtrlChangeReset(channel);
    }
    return 1;
}

// Brackets a bulk write of a multi: call with false before and with true after. Switching on also
// sends the effect blocks' initialisation, held back until then, before part correction and
// program changes resume. The core model's switches are set even when there is no multi.
void Assistant::enableMultiParamCorrectAndProgramChange(bool on) {
    coreModel.enableMultiCommonParamCorrect(on);
    MultiParameterModel* multi = coreModel.multi();
    if (multi) {
        multi->reverb.spec16.enableInitAtChangeType(on);
        multi->chorus.spec16.enableInitAtChangeType(on);
        multi->masterEffect.spec16.enableInitAtChangeType(on);
        // Handles at most two insertion blocks, or fewer if the model has fewer.
        for (UINT32 b = 0; b < 2 && b < multi->insertion.blocks.getElementCount(); ++b)
            multi->insertion.blocks[b].spec16.enableInitAtChangeType(on);
        if (on) {
            multi->reverb.param16.sendInitialize(multi->reverb.param16.getRoot());
            multi->chorus.param16.sendInitialize(multi->chorus.param16.getRoot());
            multi->masterEffect.param16.sendInitialize(multi->masterEffect.param16.getRoot());
            for (UINT32 b = 0; b < 2 && b < multi->insertion.blocks.getElementCount(); ++b)
                multi->insertion.blocks[b].param16.sendInitialize(
                    multi->insertion.blocks[b].param16.getRoot());
        }
    }
    coreModel.enableMultiPartParamCorrect(on);
    coreModel.enableProgramChange(on);
}

// ---- system-exclusive receive ---------------------------------------------------------

UINT32 Assistant::receiveSystemExclusive(UINT32 length, const unsigned char* message, UINT32 group,
                                         unsigned char spare) {
    // Two bytes are needed before the maker can be read. Rejected messages also return 1, so the
    // caller can't tell from the result whether anything was applied.
    if (!message || length < 2 || message[0] != 0xF0) return 1;
    if (message[1] != assistantMaker) {
        receiveSystemExclusiveOtherThanVelkor(length, message, group, spare);
        return 1;
    }
    // The length test must stay first, since it protects the reads at indices 3 and 4.
    if (length < assistantHeaderSize || message[3] != 0x7F || (message[4] != 0x03 && message[4] != 0x0B))
        return 1;
    // Messages of other makers have already branched off above, so this device check doesn't cover
    // them.
    if (group != assistantGroup_DeviceOffAllowed && !deviceId_.check()) return 1;

    bool const storeGroup = group == assistantGroup_DeviceOffAllowed || group == assistantGroup_Editor;
    GroupIdScope received(groupId, storeGroup ? assistantGroup_Store : group);
    unsigned char const* address = message + assistantHeaderSize;
    // Counts from the address high byte through F7. F0 43 10 7F 03 aH aM aL dd F7 has length 10,
    // which leaves 5: three address bytes, one data byte and F7.
    UINT32 const addressSize = length - assistantHeaderSize;
    // The low four bits hold the device number and are masked off, so 0x13 is handled as 0x10, a
    // parameter change. 0x30 asks for a value, and other types fall through unanswered.
    switch (message[2] & 0xF0) {
    case 0x10:
        if (length >= assistantChangeMinimum)
            sysExHolder_.receivedParameterChange(this, address, addressSize);
        break;
    case 0x30:
        if (length >= assistantRequestMinimum) {
            // Replaces the outer group for the duration of the request, so the handler sees 40
            // whichever source asked.
            GroupIdScope request(groupId, assistantGroup_Request);
            sysExHolder_.receivedRequest(this, address, addressSize);
        }
        break;
    case 0x40:
        if (group == assistantGroup_StoreMessage && length >= assistantChangeMinimum) {
            GroupIdScope store(groupId, assistantGroup_Store);
            sysExHolder_.receivedParameterChange(this, address, addressSize);
        }
        break;
    default:
        break;
    }
    return 1;
}

// Handles three universal messages and ignores the rest: master volume at eight bytes, GM System
// On and the identity request at six. Group and spare are unused. The result is 1 in every case.
UINT32 Assistant::receiveSystemExclusiveOtherThanVelkor(UINT32 length, const unsigned char* message, UINT32,
                                                        unsigned char) {
    if (!message) return 1;
    if (length == 8) {
        static constexpr unsigned char masterVolume[5] = {0xF0, 0x7F, 0x7F, 0x04, 0x01};
        // Matches only the broadcast device number 7F. The level comes from the high data byte and
        // the low one is ignored: F0 7F 7F 04 01 00 64 F7 sets the volume to 100.
        if (std::memcmp(message, masterVolume, 5) == 0 && message[7] == 0xF7)
            if (SystemParameterModel* system = coreModel.system())
                system->system.param8.set(static_cast<UINT8>(message[6] & 0x7F), assistantSystem_MasterVolume,
                                          true);
        return 1;
    }
    if (length != 6) return 1;

    static constexpr unsigned char gmOn[6] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    // Obeyed only in the multi and demo states. In another state it drops to the identity test
    // below, where it can't match, and so has no effect.
    if (std::memcmp(message, gmOn, 6) == 0 && (generalState_.isStateMulti() || generalState_.isStateDemo())) {
        AdditionalParameterModel* additional = coreModel.additional();
        if (!additional) return 1;
        // Resetting the mix during a comparison would overwrite models that are only on loan for
        // it. One part in full comparison, or a set store-compare flag, is enough to ignore the
        // message.
        bool comparing = assistantRead8(additional->multi.param8, assistantAddMulti_ModeEditCompare) ==
                         assistantCompare_On;
        for (UINT32 p = 0;
             !comparing && p < assistantPartSum && p < additional->voice.parts.getElementCount(); ++p)
            comparing = assistantRead8(additional->voice.parts[p].param8,
                                       assistantAddVoicePart_ModeEditCompare) == assistantCompare_On;
        UINT8 const storeCompare =
            assistantRead8(additional->multi.param8, assistantAddMulti_StoreCompareFlag);
        if (comparing || storeCompare == 1) return 1;

        EvtSrv_tollan::MemoryHolder request(JobEventHolderSize);
        jobpayload::MixInitRequest init;
        init.all = 1;
        init.gm = 1;
        // The order matters: clear, write, then rewind, so the job reads the request from its
        // start.
        request.clear();
        init.write(request);
        request.rewind();
        // Uses the normal dispatch with no reply holder, so the job's own result isn't examined
        // and the two system values below are written regardless.
        receiveMain("", EvtTyp_JobMixInit, &request, nullptr);
        if (SystemParameterModel* system = coreModel.system()) {
            system->system.param8.set(assistantMasterVolumeMax, assistantSystem_MasterVolume, false);
            system->system.param8.set(0, assistantSystem_Layer1to4PartsSwitch, false);
        }
        return 1;
    }

    unsigned char masked[6];
    std::memcpy(masked, message, 6);
    // Masking the device number accepts 00 to 0F: 05 becomes 00 and matches. The broadcast number
    // 7F becomes 70 and gets no identity reply.
    masked[2] &= 0xF0;
    static constexpr unsigned char identityRequest[6] = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
    if (std::memcmp(masked, identityRequest, 6) != 0) return 1;
    UINT8 clavier = 0;
    if (AdditionalParameterModel* additional = coreModel.additional())
        clavier = assistantRead8(additional->system.param8, assistantAddSystem_ClavierType);
    UINT8 version = 0;
    work_.getVersionValue(version);
    sendTools_.sendSysExIdentityReply(clavier, version);
    return 1;
}

UINT32 Assistant::receiveSysExParameterChange(const unsigned char* address, UINT32 size) {
    // The handler needs a full three-byte address; shorter input gives 15. No device check is made
    // and no group is set here, so the caller's group stays in force.
    if (!address || size < assistantAddressSize) return 15;
    return sysExHolder_.receivedParameterChange(this, address, size);
}

UINT32 Assistant::requestSysExParameterChange(const unsigned char* address, UINT32 size) {
    // Unlike a request arriving through receiveSystemExclusive, this one doesn't switch to group
    // 40 itself.
    if (!address || size < assistantAddressSize) return 15;
    return sysExHolder_.receivedRequest(this, address, size);
}

// ---- channel messages -----------------------------------------------------------------

UINT32 Assistant::receiveProgramChange(unsigned char part, unsigned char program, UINT32 group) {
    // The receiver exists only from late in the constructor until release. Outside that time this
    // and the three handlers below answer 15, "not handled".
    return channel_ ? channel_->receiveProgramChange(part, program, group) : 15;
}
UINT32 Assistant::receivePitchBend(unsigned char part, unsigned char lsb, unsigned char msb, UINT32 unused) {
    return channel_ ? channel_->receivePitchBend(part, lsb, msb, unused) : 15;
}
UINT32 Assistant::receiveAfterTouch(unsigned char part, unsigned char value) {
    return channel_ ? channel_->receiveAfterTouch(part, value) : 15;
}
UINT32 Assistant::receiveRealTimeMessage(unsigned char status, UINT32 source) {
    return channel_ ? channel_->receiveRealTimeMessage(status, source) : 15;
}

void Assistant::cycleQrtMonitoring() {
    for (auto& monitor : monitors_)
        if (monitor) monitor->execCycleMonitoring();
}

} // namespace CMA_tollan
