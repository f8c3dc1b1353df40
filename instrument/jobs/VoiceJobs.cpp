/*
 * Moves voices between their content files, the live models and the compare buffers, and
 * initialises them. Jobs unpack their request, then drive a shared JobTools, whose status
 * switches, group id and state decide which blocks are touched. Reflecting announces the change,
 * recalls the file or initialises a voice in its place, reloads the waveforms the elements name
 * and then reports completion. Compare escapes the live voice into a per-part buffer and later
 * recalls it from there. Storing writes the same block sequence into the voice file, so
 * escapeVoiceData serves both paths and its block order must stay as it is.
 */
#include "instrument/jobs/VoiceJobs.h"

#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/server/WaveformFile.h"
#include "instrument/controller/CoreModel.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/jobs/ContentDataBlocks.h"
#include "instrument/jobs/JobPayload.h"
#include "instrument/jobs/JobResults.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/BankSelect.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/model/WaveParameterModel.h"
#include "services/events/MemoryHolder.h"
#include "services/model/ModelDefs.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace CMA_tollan {

namespace {

namespace vjpay = jobpayload;

// Folds a part number into 0 to 15 before it indexes a model: 17 becomes 1. An out-of-range part
// therefore lands on another part instead of being refused.
constexpr UINT32 voiceJobsPartMask = 15;
constexpr UINT32 voiceJobsPartSum = 16;
constexpr UINT32 voiceJobsWaveSelect = 1;       // element 8-bit: 0 preset, 1 user waveform
constexpr UINT32 voiceJobsWaveNumber = 0;       // element 16-bit
constexpr UINT32 voiceJobsNumberOfElement = 22; // voice common 8-bit
constexpr UINT32 voiceJobsDrumKeySum = 73;
constexpr UINT32 voiceJobsKeybankTotalCount = 0; // wave common 16-bit
constexpr UINT32 voiceJobsPitchOffsetTable = 1;  // wave common 16-bit
constexpr UINT32 voiceJobsControllerReset = 2;   // system 8-bit
constexpr UINT32 voiceJobsParamWithVoice = 18;   // multi part 8-bit
constexpr UINT32 voiceJobsArpeggioSwitch = 0;    // arpeggio common 8-bit
constexpr UINT32 voiceJobsDialogProgress = 1;    // additional dialog result 8-bit
constexpr UINT8 voiceJobsProgressDone = 100;
constexpr UINT32 voiceJobsMixBank = 15; // entry of the voice bank table

using VoicePartMode = AdditionalParameterModel::VoiceNode::PartNode::ExceptionalParam8;

// One action status of the job tools on for a scope.
class VoiceJobsStatus {
public:
    using Change = void (JobTools::*)(bool);
    // The change is a member pointer, so one class serves every bool switch of JobTools. It is
    // called with true here and with false on leaving the scope, early returns included.
    VoiceJobsStatus(JobTools& tools, Change change) : tools_(tools), change_(change) {
        (tools_.*change_)(true);
    }
    // Writes false and does not restore the value found on entry, so a scope should not be opened
    // where the same status is already meant to stay on.
    ~VoiceJobsStatus() { (tools_.*change_)(false); }
    // A copy would switch the status off a second time, while the first scope might still be
    // running.
    VoiceJobsStatus(VoiceJobsStatus const&) = delete;
    VoiceJobsStatus& operator=(VoiceJobsStatus const&) = delete;

private:
    JobTools& tools_;
    Change change_;
};

template <class T> T voiceJobsRead(ModelParams<T>& block, UINT32 index) {
    // Starts from zero, so a get that leaves v untouched yields 0 and not an indeterminate value.
    T v{};
    block.get(v, index, false);
    return v;
}

UINT8 voiceJobsVoiceType(VoiceParameterModel& voice) {
    UINT8 type = 0;
    voice.common.type.get(type, false);
    return type;
}

// The elements a voice uses, never more than its model holds.
UINT32 voiceJobsElementsInUse(VoiceParameterModel& voice) {
    // The count comes from voice data, so it is clamped twice before it bounds a loop. A count of
    // 100 on a model holding 73 elements gives 73; a count of 8 stays 8.
    return std::min<UINT32>(voiceJobsRead(voice.common.param8, voiceJobsNumberOfElement),
                            std::min(voice.getElementSum(), voice.elements.getElementCount()));
}

// Accepts null tools, so callers need just one test on the result to cover both a missing JobTools
// and a missing core model.
CoreModel* voiceJobsCore(JobTools* tools) {
    return tools ? tools->getCoreModel() : nullptr;
}

// Null when tools, core or the voice model is missing. The part is masked here, so callers may
// pass it unmasked.
VoiceParameterModel* voiceJobsVoice(JobTools* tools, UINT32 part) {
    CoreModel* core = voiceJobsCore(tools);
    return core ? core->voice(part & voiceJobsPartMask) : nullptr;
}

UINT32 voiceJobsSelectionNumber(MultiParameterModel& multi, UINT32 part) {
    // Builds the content number from the bank and program the multi model holds for the part,
    // which tells what is selected and not what was last loaded.
    ModelParams<UINT8>& selection = multi.parts[part & voiceJobsPartMask].voice;
    return JobTools::getVoiceContentNumber(voiceJobsRead(selection, PartVoiceSpecInterface::Index_Msb),
                                           voiceJobsRead(selection, PartVoiceSpecInterface::Index_Lsb),
                                           voiceJobsRead(selection, PartVoiceSpecInterface::Index_Program));
}

// A block the current state does not let the voice carry: its size word, then
// room for it that keeps whatever bytes the buffer already holds there.
void voiceJobsPlaceholder(JobTools& tools, ContSrv_tollan::Data& data, ModelSrv_tollan::ModelPart& part) {
    // The size word is written even though no contents follow, so that a reader can step over the
    // block and the blocks behind it keep their places.
    UINT32 const size = part.getMemorySize(ModelSrv_tollan::ModelPartIndex_All);
    tools.setBlockSize(size);
    // Without its size word the block does not exist, so no room is reserved for it either.
    if (data.write(size) != 1) return;
    data.currentOffset(size);
}

} // namespace

// ---- waveform reflect ----------------------------------------------------------------------------

WaveformReflect::WaveformReflect(JobTools* tools, UINT32 eventType) : JobReceiver(tools, eventType) {}
WaveformReflect::~WaveformReflect() = default;

UINT32 WaveformReflect::execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder*) {
    if (!in) return JobResult_NoRequest;
    // Each read takes the next bytes of the request, so the order and widths here are the
    // request's layout: two 32-bit values, one 16-bit, one 8-bit. Reordering the reads changes
    // their meaning.
    UINT32 const part = vjpay::readU32(*in);
    UINT32 const element = vjpay::readU32(*in);
    UINT16 const number = vjpay::readU16(*in);
    UINT8 const select = vjpay::readU8(*in);
    // reflectWaveform gives no result, so the job answers done even when the waveform was not
    // found.
    reflectWaveform(number, select, part, element);
    return JobResult_Done;
}

// Select 0 hands the preset number to the tools, select 1 looks for a user waveform file, and
// other values change nothing. Besides this job, reflectWaveformFiles calls it for each element in
// use.
void WaveformReflect::reflectWaveform(UINT16 number, UINT8 select, UINT32 part, UINT32 element) {
    if (!tools_) return;
    switch (select) {
    case 0:
        tools_->storeTgPresetWaveform(static_cast<UINT8>(part), static_cast<UINT8>(element), number);
        break;
    case 1:
        // A user waveform without content is deleted from the element, so that the element does
        // not go on with the one it had before.
        if (reflectUserWaveformFile(part, element, number) == JobResult_NoContent)
            deleteWaveform(part, element);
        break;
    default:
        break;
    }
}

// Part and element are unnamed because the answer depends on the number alone: done when the file
// opens and gives data, otherwise no content.
UINT32 WaveformReflect::reflectUserWaveformFile(UINT32, UINT32, UINT16 number) {
    if (!tools_) return JobResult_NoContent;
    std::unique_ptr<ContSrv_tollan::WaveformFile> file =
        tools_->openWaveformDataFile(number, ContSrv_tollan::OpenMode_Read);
    bool caught = false;
    if (file) {
        // The data is taken from the open file and must be handed back before that file is closed,
        // hence the inner scope.
        std::unique_ptr<ContSrv_tollan::WaveformData> data = tools_->catchWaveformData(file.get());
        caught = data != nullptr;
        if (data) tools_->releaseWaveformData(file.get(), std::move(data));
    }
    // Reached whether or not data was caught, so an opened file is closed on either outcome.
    tools_->closeWaveformDataFile(std::move(file));
    return caught ? JobResult_Done : JobResult_NoContent;
}

void WaveformReflect::setKeybankTotalCount(UINT32 part, UINT32 element, UINT32 count) {
    CoreModel* core = voiceJobsCore(tools_);
    WaveParameterModel* wave = core ? core->waveform() : nullptr;
    if (!wave) return;
    // The selection has to be in place before the node is looked up and written, because the
    // fallback node 0,0 stands for whatever is selected.
    wave->setCurrentPart(part);
    wave->setCurrentElement(element);
    wave->setCurrentKeybank(0);
    // The model's blocks stand for the selected element unless it holds that one itself.
    WaveParameterModel::PartNode::ElementNode* node = wave->element(part, element);
    if (!node) node = wave->element(0, 0);
    if (!node) return;
    // The count is cut to 16 bits, so 65537 would be stored as 1. Both values are set with force,
    // which pushes them even when they equal the present ones.
    node->common.param16.set(static_cast<UINT16>(count), voiceJobsKeybankTotalCount, true);
    node->common.param16.set(UINT16{0}, voiceJobsPitchOffsetTable, true);
}

// ---- user waveform reload ------------------------------------------------------------------------

UserWaveformReload::~UserWaveformReload() = default;

UINT32 UserWaveformReload::execEvent(EvtSrv_tollan::MemoryHolder*, EvtSrv_tollan::MemoryHolder*) {
    reload();
    return JobResult_Done;
}

// In the voice state only part 0 is gone through, in the multi and demo states all 16 parts. In
// other states nothing is reloaded.
void UserWaveformReload::reload() {
    if (!tools_) return;
    if (tools_->isStateVoice()) {
        reloadOfPart(0);
    } else if (tools_->isStateMulti() || tools_->isStateDemo()) {
        for (UINT32 p = 0; p < voiceJobsPartSum; ++p)
            reloadOfPart(p);
    }
}

// Goes through the full range of the voice type, not the element count the voice states, so
// elements outside that count are reloaded too. An unknown voice type is left alone.
void UserWaveformReload::reloadOfPart(UINT32 part) {
    VoiceParameterModel* voice = voiceJobsVoice(tools_, part);
    if (!voice) return;
    UINT32 n = 0;
    switch (voiceJobsVoiceType(*voice)) {
    case VoiceParameterModel::VoiceType_Normal:
        n = VoiceParameterModel::NormalVoiceElementSum;
        break;
    case VoiceParameterModel::VoiceType_Drum:
        n = voiceJobsDrumKeySum;
        break;
    default:
        return;
    }
    // The limit of the type can exceed what this model holds; clamping keeps the index inside the
    // element table.
    n = std::min(n, voice->elements.getElementCount());
    for (UINT32 e = 0; e < n; ++e)
        reloadOfElement(part, e);
}

// Checks voice and index again, so it can also be called for a single element without the clamp of
// reloadOfPart.
void UserWaveformReload::reloadOfElement(UINT32 part, UINT32 element) {
    VoiceParameterModel* voice = voiceJobsVoice(tools_, part);
    if (!voice || element >= voice->elements.getElementCount()) return;
    VoiceParameterModel::ElementNode& node = voice->elements[element];
    // Elements on a preset waveform are passed over, since a reload concerns user waveform files
    // alone.
    if (voiceJobsRead(node.param8, voiceJobsWaveSelect) != 1) return;
    UINT16 const number = voiceJobsRead(node.param16, voiceJobsWaveNumber);
    if (reflectUserWaveformFile(part, element, number) == JobResult_NoContent) deleteWaveform(part, element);
}

// ---- recall base ---------------------------------------------------------------------------------
// recallVoiceData and getVoiceData live with the content-data blocks they read.

VoiceRecallBase::~VoiceRecallBase() = default;

// Tells the voice type from the bank in the content number, without opening a file. This lets
// reflectVoiceContents choose an initialisation when the file itself cannot be read.
UINT32 VoiceRecallBase::traceVoiceType(UINT32 number) {
    // The number carries the bank MSB in bits 16 to 23 and the LSB in bits 8 to 15: 0x010203 gives
    // MSB 1 and LSB 2, and the low byte plays no part.
    UINT8 const msb = static_cast<UINT8>(number >> 16);
    UINT8 const lsb = static_cast<UINT8>(number >> 8);
    for (UINT32 bank : {12u, 13u, 14u})
        if (voiceBankSelTable[bank].msb == msb && voiceBankSelTable[bank].lsb == lsb) return 1;
    // 1 leads to the drum initialisation, 0 to the normal one. A bank that is not among the three
    // entries counts as normal.
    return 0;
}

// Writes the live voice at the data's offset, for a compare buffer as well as for a voice file.
// Every state goes through the same sequence of blocks; a block the state does not supply becomes
// a placeholder and is not dropped.
UINT32 VoiceRecallBase::escapeVoiceData(ContSrv_tollan::Data* data, UINT32 part) {
    CoreModel* core = voiceJobsCore(tools_);
    VoiceParameterModel* voice = core ? core->voice(part & voiceJobsPartMask) : nullptr;
    MultiParameterModel* multi = core ? core->multi() : nullptr;
    ArpeggioParameterModel* arpeggio = core ? core->arpeggio() : nullptr;
    // All models are tested before the first write, so a refusal leaves the data untouched.
    if (!data || !voice || !multi || !arpeggio) return JobResult_Failed;
    JobTools& tools = *tools_;
    UINT32 const p = part & voiceJobsPartMask;
    bool const voiceState = tools.isStateVoice();

    // A block that cannot be written is left out; the escape goes on with the next.
    tools.serializeDataFromVoiceCommonNode(data, p);
    tools.serializeDataFromVoiceInsertionNode(data, p);
    // Reverb, chorus and part EQ live in the multi model. They are taken as the voice's own in the
    // voice state; elsewhere their room is kept without writing the multi's values into the voice.
    if (voiceState) {
        tools.serializeDataFromMultiReverbNode(data);
        tools.serializeDataFromMultiChorusNode(data);
    } else {
        voiceJobsPlaceholder(tools, *data, multi->reverb);
        voiceJobsPlaceholder(tools, *data, multi->chorus);
    }
    // The element sum goes ahead of the elements, and the loop below uses the clamped count of the
    // same voice.
    tools.serializeDataFromVoiceElementSum(data, p);
    UINT32 const elements = voiceJobsElementsInUse(*voice);
    for (UINT32 e = 0; e < elements; ++e)
        tools.serializeDataFromVoiceElementNode(data, p, e);
    if (voiceState)
        tools.serializeDataFromMultiPartEqNode(data, p);
    else
        voiceJobsPlaceholder(tools, *data, multi->parts[p].eq);
    // Tested before the state, so under the program change group neither arpeggio block is
    // written, not even in the voice state.
    if (tools.currentGroupId() == GroupId_ProgramChange) {
        voiceJobsPlaceholder(tools, *data, arpeggio->common);
        voiceJobsPlaceholder(tools, *data, arpeggio->parts[p]);
    } else if (voiceState) {
        tools.serializeDataFromArpeggioCommonNode(data);
        tools.serializeDataFromArpeggioPartNode(data, p);
    } else if (tools.isStateMulti() || tools.isStateDemo()) {
        // In multi and demo the arpeggio common block gets a placeholder, while the part's own
        // arpeggio block is still written.
        voiceJobsPlaceholder(tools, *data, arpeggio->common);
        tools.serializeDataFromArpeggioPartNode(data, p);
    } else {
        voiceJobsPlaceholder(tools, *data, arpeggio->common);
        voiceJobsPlaceholder(tools, *data, arpeggio->parts[p]);
    }
    tools.serializeDataFromVoiceAuditionNode(data, p);
    // Done means that the models were there and the sequence was gone through; it does not report
    // the outcome of the single blocks.
    return JobResult_Done;
}

// Run after the voice model has changed, since it reads waveform number and select from the live
// elements. Elements beyond the count in use are not touched.
void VoiceRecallBase::reflectWaveformFiles(UINT32 part) {
    VoiceParameterModel* voice = voiceJobsVoice(tools_, part);
    if (!voice) return;
    UINT32 const n = voiceJobsElementsInUse(*voice);
    for (UINT32 e = 0; e < n; ++e) {
        VoiceParameterModel::ElementNode& node = voice->elements[e];
        reflectWaveform(voiceJobsRead(node.param16, voiceJobsWaveNumber),
                        voiceJobsRead(node.param8, voiceJobsWaveSelect), part, e);
    }
}

// ---- voice reflect -------------------------------------------------------------------------------

VoiceReflect::VoiceReflect(JobTools* tools, UINT32 eventType) : VoiceRecallBase(tools, eventType) {
    // The nodes are looked up once and kept as pointers into the core model, which must outlive
    // this job. Without a core the constructor leaves early, so the users of both nodes test them
    // for null.
    CoreModel* core = voiceJobsCore(tools);
    if (!core) return;
    if (SystemParameterModel* system = core->system()) systemNode_ = &system->system;
    if (AdditionalParameterModel* additional = core->additional()) additionalVoiceNode_ = &additional->voice;
}

VoiceReflect::~VoiceReflect() = default;

UINT32 VoiceReflect::execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder*) {
    if (!in) return JobResult_NoRequest;
    UINT32 const number = vjpay::readU32(*in);
    UINT32 const part = vjpay::readU32(*in);
    UINT8 const flag = vjpay::readU8(*in);
    // Any nonzero flag asks for the full change, in which preReflect also resets the switches.
    return reflectVoiceContents(number, part, flag != 0);
}

// Runs before the first block of the new voice is applied. The trigger is sent for every change,
// the switch resets for a full one only.
void VoiceReflect::preReflect(UINT32 part, bool full) {
    if (!tools_) return;
    // Held until the function returns, so it covers the trigger as well as both switch resets.
    OutputMidiSuspension derived(*tools_, GroupId_Derived);
    if (additionalVoiceNode_) {
        // The same value again, forced: its updaters hear that a change begins.
        VoicePartMode& block = additionalVoiceNode_->parts[part & voiceJobsPartMask].param8;
        block.set(voiceJobsRead<UINT8>(block, VoicePartMode::Index_ChangeTrigger),
                  VoicePartMode::Index_ChangeTrigger, true);
    }
    if (!full) return;
    // The assignable function switches are reset only if the system setting asks for it, whereas
    // mute and solo are reset on each full change.
    if (systemNode_ && voiceJobsRead(systemNode_->param8, voiceJobsControllerReset) == 1)
        tools_->turnoffAssignableFuncSwitch(part);
    tools_->turnoffVoiceMutoSoloSwitch(part);
}

// Closes what preReflect opened: the execute value is set to itself with force, so that its
// updaters hear that the change is complete.
void VoiceReflect::postReflect(UINT32 part, bool) {
    if (!additionalVoiceNode_) return;
    VoicePartMode& block = additionalVoiceNode_->parts[part & voiceJobsPartMask].param8;
    block.set(voiceJobsRead<UINT8>(block, VoicePartMode::Index_ChangeExecute),
              VoicePartMode::Index_ChangeExecute, true);
}

// Recalls straight into the live model, so a failure part-way can leave some blocks already
// changed. reflectVoiceContents deals with that by initialising the voice.
UINT32 VoiceReflect::reflectVoiceFile(UINT32 number, UINT32 part) {
    if (!tools_) return JobResult_NoContent;
    std::unique_ptr<ContSrv_tollan::DataFile> file =
        tools_->openContentDataFile(ContSrv_tollan::ContType_Voice, number, ContSrv_tollan::OpenMode_Read);
    std::unique_ptr<ContSrv_tollan::Data> data = tools_->catchContentData(file.get());
    UINT32 r = JobResult_NoContent;
    if (data) {
        r = recallVoiceData(data.get(), part);
        // The data goes back to the file before the file is closed, also when the recall was
        // refused.
        tools_->releaseContentData(file.get(), std::move(data));
    }
    tools_->closeContentDataFile(std::move(file));
    return r;
}

// The order matters: announce, recall or initialise, load waveforms, then report completion. If
// the recall fails, the result is that of the initialisation, so a missing file can still answer
// done.
UINT32 VoiceReflect::reflectVoiceContents(UINT32 number, UINT32 part, bool full) {
    if (!tools_ || !voiceJobsVoice(tools_, part)) return JobResult_Failed;
    preReflect(part, full);
    UINT32 r = JobResult_Failed;
    {
        // The inner scope switches the reflect status off before postReflect announces the end of
        // the change.
        VoiceJobsStatus reflecting(*tools_, &JobTools::changeStatusReflectVoiceExecut);
        r = reflectVoiceFile(number, part);
        // Stored data that could not be applied whole leaves no half voice behind.
        if (r != JobResult_Done) {
            UINT8 const on = 1;
            if (traceVoiceType(number) == 0) {
                JobVoiceInitNormal init(tools_, EvtTyp_JobVoiceInit_Normal);
                // The first flag asks for everything, so the mask does not decide here; 0xFF names
                // all eight elements all the same.
                r = init.initialize(part, on, on, on, UINT8{0xFF});
            } else {
                JobVoiceInitDrum init(tools_, EvtTyp_JobVoiceInit_Drum);
                // The typed UINT8{0} selects the overload with a single key. A bare 0 would
                // convert equally well to the flag pointer of the other overload and make the call
                // ambiguous.
                r = init.initialize(part, on, on, on, on, UINT8{0});
            }
        }
        // Comes after recall and initialisation alike, because either may have changed the
        // waveforms the elements name.
        reflectWaveformFiles(part);
        // The reflect before a store leaves the edit flag as it is; any other event type clears
        // it, as the part now holds a freshly loaded voice.
        if (eventType_ != EvtTyp_ReflectOfVoiceAtPreStore) tools_->clearEditFlagToVoice(part);
    }
    postReflect(part, full);
    return r;
}

VoiceReflectAtPreStore::~VoiceReflectAtPreStore() = default;

// Takes bank and program in place of a ready content number, and always asks for the full change.
UINT32 VoiceReflectAtPreStore::execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder*) {
    if (!in) return JobResult_NoRequest;
    UINT8 const msb = vjpay::readU8(*in);
    UINT8 const lsb = vjpay::readU8(*in);
    UINT8 const program = vjpay::readU8(*in);
    UINT32 const part = vjpay::readU32(*in);
    CoreModel* core = voiceJobsCore(tools_);
    if (!core) return JobResult_Failed;
    UINT32 const number = JobTools::getVoiceContentNumber(msb, lsb, program);
    // Multi and arpeggio are shared by all parts, so this switch reaches beyond the given part;
    // only the voice model is the part's own.
    auto enable = [&](bool on) {
        core->multi()->enableUpdate(on);
        core->voice(part & voiceJobsPartMask)->enableUpdate(on);
        core->arpeggio()->enableUpdate(on);
    };
    // Updates are on just for the reflect and off again afterwards. VoiceRecallCompareAtPreStore
    // switches them off when it escapes a voice and on when it recalls it, so this job fits in
    // between.
    enable(true);
    UINT32 const r = reflectVoiceContents(number, part, true);
    enable(false);
    return r;
}

// ---- voice compare -------------------------------------------------------------------------------

VoiceRecallCompare::~VoiceRecallCompare() = default;

ContSrv_tollan::Data* VoiceRecallCompare::compareBuffer(UINT32 part) {
    // The part is checked against the number of buffers and not masked, so a part without a buffer
    // is refused instead of sharing another part's.
    if (!tools_ || part >= tools_->getBuffersSum()) return nullptr;
    ContSrv_tollan::Data* buffer = tools_->getBuffers(part);
    // Escape and recall both work from the data's offset, so each use has to start at the
    // beginning of the buffer.
    if (buffer) buffer->rewind();
    return buffer;
}

void VoiceRecallCompare::enableUpdateOfPart(UINT32 part, bool on) {
    CoreModel* core = voiceJobsCore(tools_);
    if (!core) return;
    core->multi()->enableUpdate(on);
    core->voice(part & voiceJobsPartMask)->enableUpdate(on);
    core->arpeggio()->enableUpdate(on);
}

UINT32 VoiceRecallCompare::escapeVoiceContents(ContSrv_tollan::Data* data, UINT32 part) {
    return escapeVoiceData(data, part);
}

UINT32 VoiceRecallCompare::recallVoiceContents(ContSrv_tollan::Data* data, UINT32 part) {
    if (!tools_) return JobResult_Failed;
    // The reflect status and the derived group stay in force through the recall and the waveform
    // loading, and both end on return.
    VoiceJobsStatus reflecting(*tools_, &JobTools::changeStatusReflectVoiceExecut);
    OutputMidiSuspension derived(*tools_, GroupId_Derived);
    UINT32 const r = recallVoiceData(data, part);
    // Done even if the recall was refused part-way, because the elements changed until then
    // already name other waveforms.
    reflectWaveformFiles(part);
    return r;
}

// Mode 1 keeps the live voice in the part's buffer and shows the stored one; mode 0 brings the
// kept voice back. Mode 0 relies on an earlier mode 1 for the same part.
UINT32 VoiceRecallCompare::execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder*) {
    if (!in) return JobResult_NoRequest;
    UINT8 const mode = vjpay::readU8(*in);
    UINT32 const part = vjpay::readU32(*in);
    ContSrv_tollan::Data* buffer = compareBuffer(part);
    CoreModel* core = voiceJobsCore(tools_);
    if (!buffer || !core) return JobResult_NotAcceptable;
    switch (mode) {
    case 1:
        // The escape has to come first, because the reflect overwrites the live voice it saves.
        escapeVoiceContents(buffer, part);
        return reflectVoiceContents(voiceJobsSelectionNumber(*core->multi(), part), part, true);
    case 0:
        return recallVoiceContents(buffer, part);
    default:
        return JobResult_NotAcceptable;
    }
}

VoiceRecallCompareAtPreStore::~VoiceRecallCompareAtPreStore() = default;

// Differs from the plain compare in mode 1: the voice is only saved and updates are switched off,
// with no stored voice loaded.
UINT32 VoiceRecallCompareAtPreStore::execEvent(EvtSrv_tollan::MemoryHolder* in,
                                               EvtSrv_tollan::MemoryHolder*) {
    if (!in) return JobResult_NoRequest;
    UINT8 const mode = vjpay::readU8(*in);
    UINT32 const part = vjpay::readU32(*in);
    ContSrv_tollan::Data* buffer = compareBuffer(part);
    if (!buffer) return JobResult_NotAcceptable;
    switch (mode) {
    case 1:
        escapeVoiceContents(buffer, part);
        // Updates stay off after the job returns, until mode 0 for the part turns them on again.
        enableUpdateOfPart(part, false);
        return JobResult_Done;
    case 0:
        // Switched on before the recall, so that the returning voice is applied with updates
        // enabled.
        enableUpdateOfPart(part, true);
        return recallVoiceContents(buffer, part);
    default:
        return JobResult_NotAcceptable;
    }
}

// ---- voice initialise ----------------------------------------------------------------------------

JobVoiceInitBase::~JobVoiceInitBase() = default;

void JobVoiceInitBase::initializeToCommon1Block(UINT32 part, UINT8 voiceType) {
    if (!tools_) return;
    tools_->initializeDataToVoiceCommonNode(part, voiceType);
    tools_->initializeDataToVoiceInsertionNode(part);
}

// Stands in for initializeToCommon1Block when the commons are not asked for. It passes null
// because no serialised data is being walked through. Reverb and chorus are skipped here, though
// their initialisation sits in initializeToCommon2Block.
void JobVoiceInitBase::skipToCommon1Block(UINT32 part) {
    if (!tools_) return;
    tools_->skipDataToVoiceCommonNode(nullptr, part);
    tools_->skipDataToVoiceInsertionNode(nullptr, part);
    tools_->skipDataToMultiReverbNode(nullptr, part);
    tools_->skipDataToMultiChorusNode(nullptr, part);
}

void JobVoiceInitBase::initializeToElementBlock(UINT32 part, UINT32 element, UINT8 wave) {
    if (tools_) tools_->initializeDataToVoiceElementNode(part, element, wave != 0);
}

void JobVoiceInitBase::skipToElementBlock(UINT32 part, UINT32 element) {
    if (tools_) tools_->skipDataToVoiceElementNode(nullptr, part, element);
}

// Handles the blocks that follow the elements. Those belonging to the multi and arpeggio models
// depend on state and group; the audition is initialised in every case.
void JobVoiceInitBase::initializeToCommon2Block(UINT32 part) {
    CoreModel* core = voiceJobsCore(tools_);
    if (!core) return;
    UINT32 const p = part & voiceJobsPartMask;
    MultiParameterModel& multi = *core->multi();
    ArpeggioParameterModel& arpeggio = *core->arpeggio();
    VoiceParameterModel& voice = *core->voice(p);
    bool const voiceState = tools_->isStateVoice();
    // Only in the voice state do these multi blocks serve the voice alone. Elsewhere initialising
    // one voice would change effects that the other parts use.
    if (voiceState) {
        tools_->initializeDataToMultiReverbNode(part);
        tools_->initializeDataToMultiChorusNode(part);
        multi.parts[p].eq.initialize(false);
    }
    // A program change leaves the arpeggio untouched, matching the placeholders escapeVoiceData
    // writes under the same group.
    if (tools_->currentGroupId() != GroupId_ProgramChange) {
        UINT8 const type = voiceJobsVoiceType(voice);
        // The reflect flag is raised around the arpeggio changes and lowered after them, so an
        // early return between the two would leave it set.
        arpeggio.commonFlag.param8.set(UINT8{1}, ArpeggioParameterModel::Index_FlagReflect, false);
        if (voiceState) {
            arpeggio.common.initialize(false);
            arpeggio.parts[p].initialize(type, false);
            // Set after the initialisation of the common block, which could otherwise overwrite
            // the switch, and with force.
            arpeggio.common.param8.set(UINT8{1}, voiceJobsArpeggioSwitch, true);
        } else if ((tools_->isStateMulti() || tools_->isStateDemo()) &&
                   !tools_->isStatusReflectMultiExecut() &&
                   voiceJobsRead(multi.parts[p].param8, voiceJobsParamWithVoice) == 1) {
            arpeggio.parts[p].initialize(type, false);
        }
        arpeggio.commonFlag.param8.set(UINT8{0}, ArpeggioParameterModel::Index_FlagReflect, false);
    }
    voice.audition.initialize(0, false);
}

template <class Select>
UINT32 JobVoiceInitBase::initializeVoice(UINT32 part, UINT8 voiceType, UINT8 all, UINT8 common,
                                         Select const& select) {
    // The sequence shared by normal and drum voices; select decides for each element whether to
    // initialise or skip it. Values other than 1 in all or common count as off.
    VoiceParameterModel* voice = voiceJobsVoice(tools_, part);
    if (!voice) return JobResult_Failed;
    VoiceJobsStatus tgType(*tools_, &JobTools::changeStatusSendTgiType);
    bool const everything = all == 1;
    bool const commons = everything || common == 1;
    if (commons)
        initializeToCommon1Block(part, voiceType);
    else
        skipToCommon1Block(part);
    // Counted after the common block was handled, since initialising it can change the number of
    // elements the voice states.
    UINT32 const elements = voiceJobsElementsInUse(*voice);
    for (UINT32 e = 0; e < elements; ++e)
        select(e, everything);
    // Placed after the element loop, so the bulk is stored once with all elements settled instead
    // of once for each.
    tools_->storeTgBulkVoice(part, false);
    if (commons)
        initializeToCommon2Block(part);
    else
        skipToCommon2Block(part);
    return JobResult_Done;
}

template <class Init>
UINT32 JobVoiceInitBase::runOnPartZero(EvtSrv_tollan::MemoryHolder* in, Init const& init) {
    // The frame shared by both initialise events, which work on part 0 and are refused outside the
    // voice state. The result of init is not passed on.
    if (!in) return JobResult_NoRequest;
    if (!tools_) return JobResult_Failed;
    if (!tools_->isStateVoice()) return JobResult_WrongState;
    {
        // The scope ends before the message below is sent, so the voice change is reported with
        // the reflect status already off.
        VoiceJobsStatus reflecting(*tools_, &JobTools::changeStatusReflectVoiceExecut);
        init(*in);
        reflectWaveformFiles(0);
        // An initialised voice differs from the stored one, so the edit flag is set here, where
        // reflectVoiceContents clears it.
        tools_->setEditFlagToVoice(0);
    }
    tools_->sendSysExGeneralOperateChangeVoice();
    return JobResult_Done;
}

JobVoiceInitNormal::~JobVoiceInitNormal() = default;

UINT32 JobVoiceInitNormal::initialize(UINT32 part, UINT8 all, UINT8 wave, UINT8 common, UINT8 mask) {
    return initializeVoice(part, VoiceParameterModel::VoiceType_Normal, all, common,
                           [&](UINT32 e, bool everything) {
                               // Bit e of the mask stands for element e: 0x05 chooses elements 0
                               // and 2. The test e < 8 keeps the shift within the eight bits of
                               // the mask.
                               bool const chosen = everything || (e < 8 && ((mask >> e) & 1u) != 0);
                               if (chosen)
                                   initializeToElementBlock(part, e, wave);
                               else
                                   skipToElementBlock(part, e);
                           });
}

UINT32 JobVoiceInitNormal::execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder*) {
    return runOnPartZero(in, [this](EvtSrv_tollan::MemoryHolder& request) {
        UINT8 const all = vjpay::readU8(request);
        UINT8 const wave = vjpay::readU8(request);
        UINT8 const common = vjpay::readU8(request);
        UINT8 const mask = vjpay::readU8(request);
        initialize(0, all, wave, common, mask);
    });
}

JobVoiceInitDrum::~JobVoiceInitDrum() = default;

UINT32 JobVoiceInitDrum::initialize(UINT32 part, UINT8 all, UINT8 wave, UINT8 common, UINT8 keyFlag,
                                    UINT8 key) {
    return initializeVoice(part, VoiceParameterModel::VoiceType_Drum, all, common,
                           [&](UINT32 e, bool everything) {
                               // Without everything, exactly one key is initialised: keyFlag 1 and
                               // key 5 touch element 5 and skip the rest. With keyFlag 0 all are
                               // skipped.
                               if (everything || (keyFlag == 1 && e == key))
                                   initializeToElementBlock(part, e, wave);
                               else
                                   skipToElementBlock(part, e);
                           });
}

UINT32 JobVoiceInitDrum::initialize(UINT32 part, UINT8 all, UINT8 wave, UINT8 common, UINT8 keyCount,
                                    bool const* keyFlags) {
    return initializeVoice(part, VoiceParameterModel::VoiceType_Drum, all, common,
                           [&](UINT32 e, bool everything) {
                               if (everything) initializeToElementBlock(part, e, 1);
                               if (keyFlags && e < keyCount && keyFlags[e])
                                   initializeToElementBlock(part, e, wave);
                               else
                                   skipToElementBlock(part, e);
                           });
}

UINT32 JobVoiceInitDrum::execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder*) {
    return runOnPartZero(in, [this](EvtSrv_tollan::MemoryHolder& request) {
        UINT8 const all = vjpay::readU8(request);
        UINT8 const wave = vjpay::readU8(request);
        UINT8 const common = vjpay::readU8(request);
        UINT8 const keyFlag = vjpay::readU8(request);
        UINT8 const key = vjpay::readU8(request);
        initialize(0, all, wave, common, keyFlag, key);
    });
}

// ---- voice store ---------------------------------------------------------------------------------

JobVoiceStore::~JobVoiceStore() = default;

// Lays the stored form of the voice selected on the current part into the data as a base. The
// escape that follows writes over it, and its placeholders then keep these bytes for blocks a
// multi does not supply.
UINT32 JobVoiceStore::serializeVoiceData(ContSrv_tollan::Data* data) {
    CoreModel* core = voiceJobsCore(tools_);
    if (!data || !core) return JobResult_Failed;
    UINT32 const current =
        voiceJobsRead<UINT8>(core->additional()->multi.param8,
                             AdditionalParameterModel::MultiNode::ExceptionalParam8::Index_CurrentSelectPart);
    UINT32 const number = voiceJobsSelectionNumber(*core->multi(), current);
    // A buffer of its own, so that a getVoiceData that fails leaves the target data as it was.
    ContSrv_tollan::Data buffer(ContSrv_tollan::OpenMode_Write, JobTools::CompareBufferSize);
    buffer.setEndian(JobTools::ByteOrderMark);
    UINT32 const r = getVoiceData(number, buffer, true);
    if (r != JobResult_Done) return r;
    // The header is not part of the copy: with 500 bytes behind DataStart, size is 500 whatever
    // the header takes.
    UINT32 const size = buffer.getSizeIncludeHeader() - contentdata::DataStart;
    UINT32 const at = data->currentOffset(size);
    if (size) std::memcpy(data->convertToPointer(at), buffer.getPointer(), size);
    // Back to the first byte after the header, so that escapeVoiceData writes over the base and
    // not behind it.
    data->seek(static_cast<SINT32>(contentdata::DataStart), 0);
    return JobResult_Done;
}

UINT32 JobVoiceStore::storeVoiceFile(UINT32 number, UINT32 part) {
    if (!tools_) return JobResult_NoContent;
    std::unique_ptr<ContSrv_tollan::DataFile> file = tools_->openContentDataFile(
        ContSrv_tollan::ContType_Voice, number, ContSrv_tollan::OpenMode_ReadWrite);
    std::unique_ptr<ContSrv_tollan::Data> data = tools_->catchContentData(file.get());
    if (!data) {
        tools_->closeContentDataFile(std::move(file));
        return JobResult_NoContent;
    }
    // Must precede the escape, because placeholders keep the bytes already present at their place.
    // In the voice state no base is needed, as the live models supply reverb, chorus and EQ.
    if (tools_->isStateMulti()) serializeVoiceData(data.get());
    escapeVoiceData(data.get(), part);
    // What the file held behind the new voice is not part of it.
    data->setUsed(data->tell() - contentdata::DataStart);
    // Release comes before close, and its result decides whether the store counts as done.
    ContSrv_tollan::_ContSrvResult const released = tools_->releaseContentData(file.get(), std::move(data));
    ContSrv_tollan::_ContSrvResult const closed = tools_->closeContentDataFile(std::move(file));
    if (released != ContSrv_tollan::ContSrvResult_Success) return JobResult_ContentServerFailed;
    (void)closed;
    return JobResult_Done;
}

// Lists the user waveforms the voice depends on. A waveform used by two elements appears twice,
// and a voice with presets alone hands over an empty list.
UINT32 JobVoiceStore::setRelatedWaveform(UINT32 number, UINT32 part) {
    VoiceParameterModel* voice = voiceJobsVoice(tools_, part);
    if (!voice) return JobResult_Failed;
    std::vector<UINT32> waves;
    UINT32 const n = voiceJobsElementsInUse(*voice);
    for (UINT32 e = 0; e < n; ++e) {
        VoiceParameterModel::ElementNode& node = voice->elements[e];
        if (voiceJobsRead(node.param8, voiceJobsWaveSelect) == 1)
            waves.push_back(voiceJobsRead(node.param16, voiceJobsWaveNumber));
    }
    return tools_->setRelatedWaveformFile(number, waves);
}

// Name and waveform relations are set only once the file is stored. The tools need no test here,
// since storeVoiceFile cannot answer done without them.
UINT32 JobVoiceStore::storeVoiceContents(UINT32 number, UINT32 part) {
    UINT32 const r = storeVoiceFile(number, part);
    if (r != JobResult_Done) return r;
    tools_->setVoiceContentName(number, part, nullptr, 0, 0, 0, 0);
    setRelatedWaveform(number, part);
    return r;
}

// Called by both store jobs whatever the result, so the progress reaches 100 after a failed store
// as well.
void JobVoiceStore::finishProgress() {
    CoreModel* core = voiceJobsCore(tools_);
    AdditionalParameterModel* additional = core ? core->additional() : nullptr;
    if (!additional) return;
    additional->dialogResult.param8.set(voiceJobsProgressDone, voiceJobsDialogProgress, true);
    // The flush follows at once, so the final value does not have to wait for a later one.
    additional->flush(0);
}

UINT32 JobVoiceStore::execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder*) {
    if (!in) return JobResult_NoRequest;
    UINT8 const msb = vjpay::readU8(*in);
    UINT8 const lsb = vjpay::readU8(*in);
    UINT8 const program = vjpay::readU8(*in);
    if (!tools_) return JobResult_Failed;
    // This job stores part 0 only; JobMixVoiceStore takes the part from its request.
    UINT32 const r = storeVoiceContents(JobTools::getVoiceContentNumber(msb, lsb, program), 0);
    tools_->clearEditFlagToVoice(0);
    finishProgress();
    if (r == JobResult_Done) tools_->sendSysExGeneralOperateStoreInformationMessage(0, lsb, program);
    return r;
}

JobMixVoiceStore::~JobMixVoiceStore() = default;

UINT32 JobMixVoiceStore::execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder*) {
    if (!in) return JobResult_NoRequest;
    UINT32 const part = vjpay::readU32(*in);
    UINT8 const msb = vjpay::readU8(*in);
    UINT8 const lsb = vjpay::readU8(*in);
    UINT8 const program = vjpay::readU8(*in);
    CoreModel* core = voiceJobsCore(tools_);
    if (!core) return JobResult_Failed;
    // Refuses a part above 15. The masked helpers would otherwise store part 16 as part 0.
    if (part >= voiceJobsPartSum) return JobResult_NotAcceptable;
    UINT32 const number = JobTools::getVoiceContentNumber(msb, lsb, program);

    VoiceBankSel const mix = voiceBankSelTable[voiceJobsMixBank];
    // Space is checked only for a voice that is new in the mix bank; replacing an existing one
    // passes without the check. Other banks and programs beyond the bank's size skip it as well.
    if (msb == mix.msb && lsb == mix.lsb && program < voiceProgramNumberSum[voiceJobsMixBank] &&
        tools_->checkPresenceOfMixVoiceContent(number) != JobResult_Done) {
        UINT32 const space = tools_->checkMixingVoiceStoreSpace(true);
        if (space != JobResult_Done) return space;
    }
    {
        // Part parameters are copied into the voice before it is stored, so that the file includes
        // them. The group ends with this scope, ahead of the store itself.
        OutputMidiSuspension storing(*tools_, GroupId_MixVoiceStore);
        switch (voiceJobsVoiceType(*core->voice(part))) {
        case VoiceParameterModel::VoiceType_Normal:
            tools_->copyPartParamWithNormalVoiceStore(part);
            break;
        case VoiceParameterModel::VoiceType_Drum:
            tools_->copyPartParamWithDrumVoiceStore(part);
            break;
        default:
            break;
        }
    }
    UINT32 const r = storeVoiceContents(number, part);
    tools_->clearEditFlagToVoice(part);
    if (r == JobResult_Done) {
        // Other parts that show this voice now differ from what is stored.
        MultiParameterModel& multi = *core->multi();
        AdditionalParameterModel& additional = *core->additional();
        // Two tables are indexed in step, so the shorter one sets the limit.
        UINT32 const parts =
            std::min(multi.parts.getElementCount(), additional.voice.parts.getElementCount());
        for (UINT32 q = 0; q < parts; ++q) {
            // Compares full content numbers, so a part counts only if bank and program both match.
            // The storing part is passed over, because its live voice is what was just written.
            if (q == part || voiceJobsSelectionNumber(multi, q) != number) continue;
            VoicePartMode& mode = additional.voice.parts[q].param8;
            // Only a mode of 0 is raised to 1; a part already in another mode keeps it.
            if (voiceJobsRead<UINT8>(mode, VoicePartMode::Index_Mode) == 0)
                mode.set(UINT8{1}, VoicePartMode::Index_Mode, false);
        }
    }
    finishProgress();
    // The message goes out for a successful store only, and names the part along with bank LSB and
    // program.
    if (r == JobResult_Done)
        tools_->sendSysExGeneralOperateStoreInformationMessage(static_cast<UINT8>(part), lsb, program);
    return r;
}

} // namespace CMA_tollan
