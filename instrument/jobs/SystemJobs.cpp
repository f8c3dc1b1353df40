/*
 * Answers queries about model sizes, switches insertion effects and arpeggios off, and writes or
 * reads the system content file. Store and reflect walk the system model through one shared
 * section routine, so what is read follows the order in which it was written. Both catch the data
 * from an opened file, run the walk, release the data and then close the file. Reading holds back
 * the corrections of the master section while its stored values come in. A failed read falls back
 * to the initial system model.
 */
#include "instrument/jobs/SystemJobs.h"

#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "instrument/controller/CoreModel.h"
#include "instrument/jobs/ContentDataBlocks.h"
#include "instrument/jobs/JobPayload.h"
#include "instrument/jobs/JobResults.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/model/WaveParameterModel.h"
#include "services/events/MemoryHolder.h"
#include "services/events/UDebug.h"
#include "services/model/ModelDefs.h"

#include <array>

namespace CMA_tollan {

namespace {

// "Mode Edit" of the additional model's "utility" block.
constexpr UINT32 systemJobsModeEditIndex = 2;
// The system content file: content type 13, number 0.
constexpr UINT32 systemJobsFileNumber = 0;

// Passes a missing tools pointer on as a null core, so callers need one test on the model they
// want.
CoreModel* systemJobsCore(JobTools* tools) {
    return tools ? tools->getCoreModel() : nullptr;
}

// The reply carries no names or count, so the position of a value is its meaning for the receiver.
// The order in the callers' lists is thus part of the message format.
UINT32 systemJobsReply(EvtSrv_tollan::MemoryHolder* out, std::array<UINT32, 3> const& values) {
    if (!out) return JobResult_Failed;
    for (UINT32 v : values)
        jobpayload::writeU32(*out, v);
    return JobResult_Done;
}

// Does nothing when the tools, the core or the additional model is missing, so it can also be
// called after a failed reflect.
void systemJobsClearModeEdit(JobTools* tools) {
    CoreModel* core = systemJobsCore(tools);
    if (AdditionalParameterModel* additional = core ? core->additional() : nullptr)
        additional->utility.param8.set(UINT8{0}, systemJobsModeEditIndex, false);
}

// What a walk does at the "master" section.
enum class SystemSection { Plain, Master };

// Every section of the system file, in file order; the visitor answers 1 to go on.
template <class Visit> UINT32 systemJobsForEachSection(SystemParameterModel& system, Visit&& visit) {
    UINT32 r = visit(system.system, SystemSection::Plain);
    for (UINT32 i = 0; r == JobResult_Done && i < system.getAudioInputPartSum(); ++i)
        r = visit(system.audioInputParts[i], SystemSection::Plain);
    // The one section passed as Master, which lets the reader treat it differently while the
    // writer ignores the mark.
    if (r == JobResult_Done) r = visit(system.master, SystemSection::Master);
    for (UINT32 i = 0; r == JobResult_Done && i < system.getMicroTuningSum(); ++i)
        r = visit(system.microTunings[i], SystemSection::Plain);
    if (r == JobResult_Done) r = visit(system.sequencer, SystemSection::Plain);
    for (UINT32 i = 0; r == JobResult_Done && i < system.getQuickSetupSum(); ++i)
        r = visit(system.quickSetups[i], SystemSection::Plain);
    return r;
}

// The master EQ's corrections (its own and the core model's rule for the system
// model) and the master effect's initialisation at a type change, off for the
// scope: the stored values are taken as they are.
class SystemJobsMasterAsStored {
public:
    // Three switches go off here, and the destructor turns them on again in reverse order. They
    // are set to on, not restored to an earlier state, so scopes of this class must not be nested.
    SystemJobsMasterAsStored(CoreModel& core, SystemParameterModel::MasterNode& master)
        : core_(core), master_(master) {
        core_.enableSystemParamCorrect(false);
        master_.eq.param8.changeCorrectType(false);
        master_.effect.spec16.enableInitAtChangeType(false);
    }
    ~SystemJobsMasterAsStored() {
        // Skipped when announceEffect() has already turned it on, so the switch is not set twice.
        if (!typeInitOn_) master_.effect.spec16.enableInitAtChangeType(true);
        master_.eq.param8.changeCorrectType(true);
        core_.enableSystemParamCorrect(true);
    }
    // A copy would turn the corrections back on at its own end, while the original scope is still
    // reading.
    SystemJobsMasterAsStored(SystemJobsMasterAsStored const&) = delete;
    SystemJobsMasterAsStored& operator=(SystemJobsMasterAsStored const&) = delete;

    // The type initialisation back on, then the effect block's updaters told that
    // the block was initialised; the EQ correction stays off until the scope ends.
    void announceEffect() {
        // Call it after the section has been read completely: from here on a type change
        // initialises the effect again and would overwrite values still being taken over.
        master_.effect.spec16.enableInitAtChangeType(true);
        typeInitOn_ = true;
        master_.effect.param16.sendEvent(master_.effect.param16.getRoot(),
                                         ModelSrv_tollan::EvtTyp_Model_Initialize);
    }

private:
    CoreModel& core_;
    SystemParameterModel::MasterNode& master_;
    // Set by announceEffect() and read by the destructor; it stays false when the read failed.
    bool typeInitOn_ = false;
};

} // namespace

// ---- model information --------------------------------------------------------------------------

GetSystemModelInfo::~GetSystemModelInfo() = default;

// The reply order is audio input parts, micro tunings, quick setups. The request has no
// parameters, so the input holder is not looked at. The three queries below follow the same
// pattern with their own model, and fail without writing anything when it is missing.
UINT32 GetSystemModelInfo::execEvent(EvtSrv_tollan::MemoryHolder*, EvtSrv_tollan::MemoryHolder* out) {
    CoreModel* core = systemJobsCore(tools_);
    SystemParameterModel* system = core ? core->system() : nullptr;
    if (!system) return JobResult_Failed;
    return systemJobsReply(
        out, {system->getAudioInputPartSum(), system->getMicroTuningSum(), system->getQuickSetupSum()});
}

GetMultiModelInfo::~GetMultiModelInfo() = default;

UINT32 GetMultiModelInfo::execEvent(EvtSrv_tollan::MemoryHolder*, EvtSrv_tollan::MemoryHolder* out) {
    CoreModel* core = systemJobsCore(tools_);
    MultiParameterModel* multi = core ? core->multi() : nullptr;
    if (!multi) return JobResult_Failed;
    return systemJobsReply(out,
                           {multi->getPartSum(), multi->getAudioInputPartSum(), multi->getInsertionSum()});
}

GetVoiceModelInfo::~GetVoiceModelInfo() = default;

// Here the order is parts, elements, insertion blocks, so the third value differs in kind from the
// key bank count that the wave query sends in that place.
UINT32 GetVoiceModelInfo::execEvent(EvtSrv_tollan::MemoryHolder*, EvtSrv_tollan::MemoryHolder* out) {
    CoreModel* core = systemJobsCore(tools_);
    VoiceParameterModelMap* voices = core ? core->voice() : nullptr;
    if (!voices) return JobResult_Failed;
    return systemJobsReply(out, {voices->getPartSum(), voices->getElementSum(), voices->getInsBlockSum()});
}

GetWaveModelInfo::~GetWaveModelInfo() = default;

UINT32 GetWaveModelInfo::execEvent(EvtSrv_tollan::MemoryHolder*, EvtSrv_tollan::MemoryHolder* out) {
    CoreModel* core = systemJobsCore(tools_);
    WaveParameterModel* wave = core ? core->waveform() : nullptr;
    if (!wave) return JobResult_Failed;
    return systemJobsReply(out, {wave->getPartSum(), wave->getElementSum(), wave->getKeybankSum()});
}

// ---- switching off ----------------------------------------------------------------------------

ExecInsEffAllOff::~ExecInsEffAllOff() = default;

// Answers done even without tools; there is then nothing to switch off, and the requester sees no
// error.
UINT32 ExecInsEffAllOff::execEvent(EvtSrv_tollan::MemoryHolder*, EvtSrv_tollan::MemoryHolder*) {
    if (tools_) tools_->turnoffAllInsertionSwitch();
    return JobResult_Done;
}

ExecArpSwAllOff::~ExecArpSwAllOff() = default;

UINT32 ExecArpSwAllOff::execEvent(EvtSrv_tollan::MemoryHolder*, EvtSrv_tollan::MemoryHolder*) {
    if (tools_) tools_->turnoffAllArpeggioSwitch();
    return JobResult_Done;
}

// ---- system store -----------------------------------------------------------------------------

SystemStore::~SystemStore() = default;

// The edit mark is cleared and the store message sent after a successful store only, so a failed
// one still shows as edited. Done also implies that tools_ is set, as storeSystemFile refuses to
// run without it.
UINT32 SystemStore::execEvent(EvtSrv_tollan::MemoryHolder*, EvtSrv_tollan::MemoryHolder*) {
    UINT32 const r = storeSystemFile();
    if (r != JobResult_Done) return r;
    systemJobsClearModeEdit(tools_);
    tools_->sendSysExGeneralOperateStoreSystem();
    return JobResult_Done;
}

// Opens the system file for writing and has escapeSystemData fill it. The result starts as
// JobResult_NoContent, so a file whose data cannot be caught is reported that way without a branch
// of its own.
UINT32 SystemStore::storeSystemFile() {
    if (!tools_) return JobResult_NoContent;
    auto file = tools_->openContentDataFile(ContSrv_tollan::ContType_System, systemJobsFileNumber,
                                            ContSrv_tollan::OpenMode_Write);
    if (!file) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Data doesn't break out in the specified system file. \n");
        // The close call is made for the null file as well, so an open attempt is paired with a
        // close on this path too.
        tools_->closeContentDataFile(std::move(file));
        return JobResult_NoContent;
    }
    auto data = tools_->catchContentData(file.get());
    UINT32 r = JobResult_NoContent;
    if (data) {
        r = escapeSystemData(data.get());
    } else {
        UDEBUG_LOCATION();
        UDebug::dumpError("The specified system file doesn't open it. \n");
    }
    // The data is given back before its file closes, whether or not the walk succeeded.
    tools_->releaseContentData(file.get(), std::move(data));
    tools_->closeContentDataFile(std::move(file));
    return r;
}

// Writes the sections through the shared walk. The master section needs no special treatment here,
// as values are only read from the model, so the visitor leaves the section kind unnamed.
UINT32 SystemStore::escapeSystemData(ContSrv_tollan::Data* data) {
    CoreModel* core = systemJobsCore(tools_);
    SystemParameterModel* system = core ? core->system() : nullptr;
    if (!data || !system) return JobResult_NoContent;
    return systemJobsForEachSection(*system, [&](ModelSrv_tollan::ModelPart& node, SystemSection) -> UINT32 {
        UINT32 size = 0;
        // The image is freed on every path; a section whose size cannot be written
        // ends the escape, as every later section would be misplaced.
        if (contentdata::writeBlock(*data, node, size)) return JobResult_Done;
        UDEBUG_LOCATION();
        // The name is replaced by an empty text when null, because %s must not be given a null
        // pointer.
        UDebug::dumpError(
            "SystemStore::escapeSystemData:: section [%s] not written / size [%u] offset [%u]\n",
            node.getName() ? node.getName() : "", size, data->tell());
        return JobResult_NoContent;
    });
}

// ---- system reflect ---------------------------------------------------------------------------

SystemReflect::~SystemReflect() = default;

// Loads the file and, if that fails, initialises the whole system model. A walk that broke off
// halfway has already changed some sections, and the initialisation keeps such a mixture from
// staying. The edit mark is cleared in both cases, and the result of the read is returned even
// after the fallback.
UINT32 SystemReflect::reflectSystemContents(char const* path) {
    UINT32 const r = reflectSystemFile(path);
    if (r != JobResult_Done) {
        CoreModel* core = systemJobsCore(tools_);
        if (SystemParameterModel* system = core ? core->system() : nullptr) system->initialize(true);
    }
    systemJobsClearModeEdit(tools_);
    return r;
}

UINT32 SystemReflect::reflectSystemFile(char const* path) {
    if (!tools_) return JobResult_NoContent;
    // A null path is legal here, but %s needs a string, so the messages use this one.
    char const* shown = path ? path : "";
    // A null path is not opened at all and takes the same way out as a file that failed to open.
    auto file = path ? tools_->openContentDataFile(path, ContSrv_tollan::OpenMode_Read) : nullptr;
    if (!file) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Data doesn't break out in the specified system file. ( path=%s )\n", shown);
        tools_->closeContentDataFile(std::move(file));
        return JobResult_NoContent;
    }
    auto data = tools_->catchContentData(file.get());
    UINT32 r = JobResult_NoContent;
    if (data) {
        r = recallSystemData(data.get());
    } else {
        UDEBUG_LOCATION();
        UDebug::dumpError("The specified system file doesn't open it. ( path=%s )\n", shown);
    }
    tools_->releaseContentData(file.get(), std::move(data));
    tools_->closeContentDataFile(std::move(file));
    return r;
}

// The counterpart of escapeSystemData. Plain sections are read straight into the model, and the
// first one that fails ends the walk with its own result.
UINT32 SystemReflect::recallSystemData(ContSrv_tollan::Data* data) {
    CoreModel* core = systemJobsCore(tools_);
    SystemParameterModel* system = core ? core->system() : nullptr;
    if (!data || !system) return JobResult_NoContent;
    return systemJobsForEachSection(*system,
                                    [&](ModelSrv_tollan::ModelPart& node, SystemSection kind) -> UINT32 {
                                        UINT32 size = 0;
                                        if (kind == SystemSection::Plain)
                                            return contentdata::readBlock(*data, node, size);
                                        // Lives for the master section alone: it ends with this
                                        // visit, so the corrections are on again before the micro
                                        // tunings are read.
                                        SystemJobsMasterAsStored asStored(*core, system->master);
                                        UINT32 const r = contentdata::readBlock(*data, node, size);
                                        // The updaters are told after a complete read only. After
                                        // a failed one the destructor turns the type
                                        // initialisation back on without an event, and
                                        // reflectSystemContents then initialises the model.
                                        if (r == JobResult_Done) asStored.announceEffect();
                                        return r;
                                    });
}

} // namespace CMA_tollan
