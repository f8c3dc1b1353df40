// The multi recall, reflect and compare jobs and the question which voice a stored
// multi's part uses.
#include "instrument/jobs/MultiJobs.h"

#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "instrument/controller/CoreModel.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/controller/TemporaryCoreModel.h"
#include "instrument/jobs/ContentDataBlocks.h"
#include "instrument/jobs/JobPayload.h"
#include "instrument/jobs/JobResults.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/message/ModelUpdaterCma.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/events/UDebug.h"

#include <algorithm>
#include <memory>

namespace CMA_tollan {

namespace {

namespace mrb = contentdata;
using ContSrv_tollan::Data;

// Bounds the loops over part voices. As a part value, 16 is also the first index behind the parts
// 0-15, which MultiPartReflect::reflect treats as a case of its own.
constexpr UINT32 multiRecallPartSum = 16;
// Stands for "no voice content number". partVoiceContentNumber returns it without a live multi or
// for a part the model lacks, and reflectMultiPartContents turns it into a refusal instead of
// loading a voice.
constexpr UINT32 multiRecallNoNumber = 0xFFFFFFFFu;
constexpr UINT8 multiRecallKnobReset = 64;
// Indexes into the 8-bit parameters of the multi common block. They are written in a temporary
// copy when a multi is escaped with knobReset.
constexpr UINT32 multiRecallKnob1 = 26;
constexpr UINT32 multiRecallKnob2 = 27;

// v starts at 0, so a get that delivers nothing reads as 0 and not as a random value.
UINT8 multiRecallRead8(ModelParams<UINT8>& block, UINT32 index) {
    UINT8 v = 0;
    block.get(v, index, false);
    return v;
}

// Working buffer for blocks that are written and then read back. The byte order is set before
// anything is written, so both directions agree on it.
std::unique_ptr<Data> multiRecallLocalBuffer() {
    auto data = std::make_unique<Data>(ContSrv_tollan::OpenMode_Write, JobTools::CompareBufferSize);
    data->setEndian(JobTools::ByteOrderMark);
    return data;
}

// "Reflect" of the arpeggio common flags on for a scope.
class MultiRecallArpeggioReflect {
public:
    // The flag is set to 1 here and to 0 at the end, not back to its former value. Two of these
    // scopes must therefore not nest: the inner one's end would switch the flag off for the rest
    // of the outer one.
    explicit MultiRecallArpeggioReflect(ArpeggioParameterModel& arpeggio) : arpeggio_(arpeggio) { set(1); }
    ~MultiRecallArpeggioReflect() { set(0); }
    MultiRecallArpeggioReflect(MultiRecallArpeggioReflect const&) = delete;
    MultiRecallArpeggioReflect& operator=(MultiRecallArpeggioReflect const&) = delete;

private:
    void set(UINT8 v) { arpeggio_.commonFlag.param8.set(v, ArpeggioParameterModel::Index_FlagReflect, false); }
    ArpeggioParameterModel& arpeggio_;
};

// The reflect-multi action status on for a scope.
class MultiRecallReflecting {
public:
    // Like the arpeggio scope, this ends with a fixed false and not with the earlier status. Open
    // it around one load at a time; reflectMultiContents has left the common block's scope before
    // the part scopes begin.
    explicit MultiRecallReflecting(JobTools& tools) : tools_(tools) { tools_.changeStatusReflectMultiExecut(true); }
    ~MultiRecallReflecting() { tools_.changeStatusReflectMultiExecut(false); }
    MultiRecallReflecting(MultiRecallReflecting const&) = delete;
    MultiRecallReflecting& operator=(MultiRecallReflecting const&) = delete;

private:
    JobTools& tools_;
};

// Group 39 current for a scope (a tools without a group tool changes nothing).
class MultiRecallDerivedGroup {
public:
    // The group tool is looked up once and kept, so the setup here and the returns in the
    // destructor reach the same object as a pair, also when a job leaves early.
    explicit MultiRecallDerivedGroup(JobTools& tools) : tool_(tools.getGroupIdTool()) {
        if (tool_) tool_->setup(GroupId_Derived);
    }
    ~MultiRecallDerivedGroup() {
        if (tool_) tool_->returns();
    }
    MultiRecallDerivedGroup(MultiRecallDerivedGroup const&) = delete;
    MultiRecallDerivedGroup& operator=(MultiRecallDerivedGroup const&) = delete;

private:
    GroupIdManagementTool* tool_;
};

// Keeps parameter updates of one part from causing program changes while its block is loaded. The
// destructor enables them again without looking at the earlier state, also when the load of the
// part fails and the recall returns.
class MultiRecallProgramChangeOff {
public:
    MultiRecallProgramChangeOff(JobTools& tools, UINT32 part) : tools_(tools), part_(part) {
        tools_.enableProgramChangeFromParamUpdate(part_, false);
    }
    ~MultiRecallProgramChangeOff() { tools_.enableProgramChangeFromParamUpdate(part_, true); }
    MultiRecallProgramChangeOff(MultiRecallProgramChangeOff const&) = delete;
    MultiRecallProgramChangeOff& operator=(MultiRecallProgramChangeOff const&) = delete;

private:
    JobTools& tools_;
    UINT32 part_;
};

// Folds the checks for missing tools and a missing core model into one null result, so callers
// test a single pointer.
MultiParameterModel* multiRecallLiveMulti(JobTools* tools) {
    CoreModel* core = tools ? tools->getCoreModel() : nullptr;
    return core ? core->multi() : nullptr;
}

ArpeggioParameterModel* multiRecallLiveArpeggio(JobTools* tools) {
    CoreModel* core = tools ? tools->getCoreModel() : nullptr;
    return core ? core->arpeggio() : nullptr;
}

AdditionalParameterModel* multiRecallLiveAdditional(JobTools* tools) {
    CoreModel* core = tools ? tools->getCoreModel() : nullptr;
    return core ? core->additional() : nullptr;
}

// The voice reflect clears a part's voice edit flag unless it was built for the
// voice at-pre-store event; the multi at-pre-store reflect and the part reflect for
// a compare keep the flag as it was.
class MultiRecallVoiceFlagKeeper {
public:
    // `active` is only the caller's wish. The keeper stays idle when the additional model is
    // missing or has no such part, and the destructor then leaves the flag alone.
    MultiRecallVoiceFlagKeeper(JobTools& tools, UINT32 part, bool active) : tools_(tools), part_(part) {
        AdditionalParameterModel* additional = multiRecallLiveAdditional(&tools);
        active_ = active && additional && part < additional->voice.parts.getElementCount();
        if (active_)
            edited_ = multiRecallRead8(additional->voice.parts[part].param8,
                                       AdditionalParameterModel::VoiceNode::PartNode::ExceptionalParam8::Index_Mode);
    }
    // The flag goes back through the tools' set and clear calls. Only the value 1 counts as
    // edited, the same test that escapeMixContents uses to decide whether a voice is saved.
    ~MultiRecallVoiceFlagKeeper() {
        if (!active_) return;
        if (edited_ == 1)
            tools_.setEditFlagToVoice(part_);
        else
            tools_.clearEditFlagToVoice(part_);
    }
    MultiRecallVoiceFlagKeeper(MultiRecallVoiceFlagKeeper const&) = delete;
    MultiRecallVoiceFlagKeeper& operator=(MultiRecallVoiceFlagKeeper const&) = delete;

private:
    JobTools& tools_;
    UINT32 part_;
    bool active_ = false;
    UINT8 edited_ = 0;
};

// The current multi number is kept in the additional model at index 1 of its multi block. Without
// that model the result is 0, which callers can't tell from a real number 0.
UINT32 multiRecallCurrentNumber(JobTools* tools) {
    AdditionalParameterModel* additional = multiRecallLiveAdditional(tools);
    return additional ? multiRecallRead8(additional->multi.param8, 1) : 0;
}

} // namespace

// ---- recall and escape ---------------------------------------------------------------------------

MultiRecallBase::~MultiRecallBase() = default;

// The blocks carry no choice of order: each read starts where the one before ended. The first
// failure therefore ends the chain, and blocks already applied stay in the live multi.
UINT32 MultiRecallBase::recallMultiDataToCommonBlock(Data* data, bool insertion) {
    if (!tools_ || !data) return JobResult_Failed;
    UINT32 r = tools_->deserializeDataToMultiCommonNode(data);
    if (r == JobResult_Done) r = tools_->deserializeDataToMultiReverbNode(data, 0);
    if (r == JobResult_Done) r = tools_->deserializeDataToMultiChorusNode(data, 0);
    if (r == JobResult_Done) {
        if (insertion) {
            r = tools_->deserializeDataToMultiInsertionNode(data);
        } else {
            // The insertion block must be passed even when it isn't wanted, or the master EQ read
            // would start inside it.
            UINT32 size = 0;
            r = mrb::skipBlock(*data, size);
        }
    }
    if (r == JobResult_Done) r = tools_->deserializeDataToMultiMasterEqNode(data);
    if (r == JobResult_Done) r = tools_->deserializeDataToMultiMasterEffectNode(data);
    return r;
}

// Needs the data to stand at the arpeggio common block. The block size goes to the tools whatever
// the read's result is.
UINT32 MultiRecallBase::readArpeggioCommonBlock(Data* data) {
    ArpeggioParameterModel* arpeggio = multiRecallLiveArpeggio(tools_);
    if (!arpeggio || !data) return JobResult_Failed;
    MultiRecallArpeggioReflect reflect(*arpeggio);
    UINT32 size = 0;
    UINT32 const r = mrb::readBlock(*data, arpeggio->common, size);
    tools_->setBlockSize(size);
    return r;
}

// The part is checked against the arpeggio model before the data are touched, so a refused part
// leaves the read offset where it was.
UINT32 MultiRecallBase::readArpeggioPartBlock(Data* data, UINT32 part) {
    ArpeggioParameterModel* arpeggio = multiRecallLiveArpeggio(tools_);
    if (!arpeggio || !data || part >= arpeggio->parts.getElementCount()) return JobResult_Failed;
    MultiRecallArpeggioReflect reflect(*arpeggio);
    UINT32 size = 0;
    UINT32 const r = mrb::readBlock(*data, arpeggio->parts[part], size);
    tools_->setBlockSize(size);
    return r;
}

// Loads straight into the live models in the stored order: common and effect blocks, part count,
// parts, audio inputs, arpeggio common, arpeggio parts. Nothing is rolled back, so after a failure
// the live multi holds a mix of new and old blocks. Callers that must keep the old state have to
// escape it first.
UINT32 MultiRecallBase::recallMultiData(Data* data, UINT32& count) {
    MultiParameterModel* multi = multiRecallLiveMulti(tools_);
    ArpeggioParameterModel* arpeggio = multiRecallLiveArpeggio(tools_);
    if (!data || !multi || !arpeggio) return JobResult_Failed;
    UINT32 r = recallMultiDataToCommonBlock(data, true);
    if (r != JobResult_Done) return r;

    UINT32 n = 0;
    r = mrb::readCount(*data, n);
    if (r != mrb::Read_Done) return r;
    // Never past the model's last part.
    UINT32 const bound =
        std::min({mrb::PartSumMax, multi->parts.getElementCount(), arpeggio->parts.getElementCount()});
    // A larger count is refused, not cut down, because the blocks behind the surplus parts could
    // no longer be found. With models of 16 parts, a count of 17 ends here before any part block
    // is read.
    if (n > bound) {
        UDEBUG_LOCATION();
        UDebug::dumpError("MultiRecallBase::recallMultiData:: part count [%u] above [%u].\n", n, bound);
        return JobResult_NotAcceptable;
    }
    // Set only after the check, so a refused count leaves the caller's value alone. It is already
    // set when one of the later blocks fails, so it doesn't prove a complete recall.
    count = n;
    for (UINT32 p = 0; p < n; ++p) {
        // Lives for one pass of the loop, so a part gets its program changes back before the next
        // part is loaded.
        MultiRecallProgramChangeOff off(*tools_, p);
        r = tools_->deserializeDataToMultiPartNode(data, p);
        if (r != JobResult_Done) return r;
    }
    // The data hold a fixed number of audio-input blocks. One without a node in the live multi is
    // skipped, so that the arpeggio common block is still met at the right offset.
    for (UINT32 a = 0; a < mrb::AudioInputPartSum; ++a) {
        UINT32 size = 0;
        r = a < multi->audioInputParts.getElementCount() ? tools_->deserializeDataToMultiAudioInputPartNode(data, a)
                                                         : mrb::skipBlock(*data, size);
        if (r != JobResult_Done) return r;
    }
    // One scope covers the common block and all part blocks. Calling readArpeggioCommonBlock
    // within it would set the flag to 0 too early, so the blocks are read directly.
    MultiRecallArpeggioReflect reflect(*arpeggio);
    UINT32 size = 0;
    r = mrb::readBlock(*data, arpeggio->common, size);
    for (UINT32 p = 0; r == mrb::Read_Done && p < n; ++p)
        r = mrb::readBlock(*data, arpeggio->parts[p], size);
    tools_->setBlockSize(size);
    return r;
}

// The write order must match the read order of recallMultiData. A step that fails does not stop
// the later ones, it only makes the final result a failure; the caller must then not use the data
// as a complete multi.
UINT32 MultiRecallBase::escapeMultiData(Data* data, UINT32 count, bool knobReset) {
    MultiParameterModel* multi = multiRecallLiveMulti(tools_);
    if (!data || !multi || !tools_) return JobResult_Failed;
    bool written = true;
    // Remembers any failure: once written is false, no later success sets it back. The block call
    // is the argument, so it runs before this test and is never skipped.
    auto step = [&written](UINT32 r) { written = (r == JobResult_Done) && written; };

    if (!knobReset) {
        step(tools_->serializeDataFromMultiCommonNode(data));
    } else {
        // The knob values go out as 64 through a copy: the live multi keeps its own.
        TemporaryCoreModel* temporary = tools_->createTemporaryModel();
        // The copy is filled by way of bytes: the live common block is serialised into a local
        // buffer and read back into the temporary multi. There the two knobs are changed, and the
        // result is written to the caller's data.
        MultiParameterModel* copy = tools_->getTemporaryMultiModel(temporary);
        std::unique_ptr<Data> local = multiRecallLocalBuffer();
        bool ok = copy && tools_->serializeDataFromMultiCommonNode(local.get()) == JobResult_Done;
        if (ok) {
            // Writing left the offset behind the block, so the read needs it back at the start.
            local->rewind();
            UINT32 size = 0;
            ok = mrb::readBlock(*local, copy->common, size) == mrb::Read_Done;
        }
        if (ok) {
            copy->common.param8.set(multiRecallKnobReset, multiRecallKnob1, true);
            copy->common.param8.set(multiRecallKnobReset, multiRecallKnob2, true);
            UINT32 size = 0;
            ok = mrb::writeBlock(*data, copy->common, size);
        }
        // The result is recorded before the temporary model goes away. The model is destroyed on
        // success and failure alike, and the copy obtained from it must not be used after that.
        step(ok ? JobResult_Done : JobResult_Failed);
        tools_->destroyTemporaryModel(temporary);
    }
    step(tools_->serializeDataFromMultiReverbNode(data));
    step(tools_->serializeDataFromMultiChorusNode(data));
    step(tools_->serializeDataFormMultiInsertionNode(data));
    step(tools_->serializeDataFromMultiMasterEqNode(data));
    step(tools_->serializeDataFromMultiMasterEffectNode(data));

    // A count word that announces more blocks than follow would shift every later block.
    UINT32 const n = std::min(count, std::min(mrb::PartSumMax, multi->parts.getElementCount()));
    // The same n governs the part blocks and the arpeggio part blocks below. If count is 16 but
    // the multi has 8 parts, the word says at most 8 and as many blocks of each kind follow.
    step(mrb::writeCount(*data, n) ? JobResult_Done : JobResult_Failed);
    for (UINT32 p = 0; p < n; ++p)
        step(tools_->serializeDataFromMultiPartNode(data, p));
    // These blocks are written whatever n is, because the reader expects a fixed number of them.
    for (UINT32 a = 0; a < mrb::AudioInputPartSum; ++a)
        step(tools_->serializeDataFromMultiAudioInputPartNode(data, a));
    step(tools_->serializeDataFromArpeggioCommonNode(data));
    for (UINT32 p = 0; p < n; ++p)
        step(tools_->serializeDataFromArpeggioPartNode(data, p));
    return written ? JobResult_Done : JobResult_Failed;
}

UINT32 MultiRecallBase::getMultiData(ContSrv_tollan::_ContType, UINT32, Data&, bool) {
    return JobResult_NotAcceptable;
}

// Reads the bank and program bytes from the live multi, so after a recall it names the voice that
// the loaded multi selects. The part blocks must be in place before it is asked.
UINT32 MultiRecallBase::partVoiceContentNumber(UINT32 part) const {
    MultiParameterModel* multi = multiRecallLiveMulti(tools_);
    if (!multi || part >= multi->parts.getElementCount()) return multiRecallNoNumber;
    ModelParams<UINT8>& selection = multi->parts[part].voice;
    return JobTools::getVoiceContentNumber(multiRecallRead8(selection, PartVoiceSpecInterface::Index_Msb),
                                           multiRecallRead8(selection, PartVoiceSpecInterface::Index_Lsb),
                                           multiRecallRead8(selection, PartVoiceSpecInterface::Index_Program));
}

// ---- reflect -------------------------------------------------------------------------------------

MultiReflect::~MultiReflect() = default;

void MultiReflect::stopAllPlay() {
    if (tools_ && tools_->isConnectMmsEventPort()) tools_->sendMmsEventPortStopAllPlay(true, nullptr);
}

// Callers use this in pairs, on before a load and off after it. Models that don't exist are passed
// over, and without a core model nothing happens.
void MultiReflect::changeModelsSetting(bool on) {
    CoreModel* core = tools_ ? tools_->getCoreModel() : nullptr;
    if (!core) return;
    if (MultiParameterModel* multi = core->multi()) multi->enableUpdate(on);
    for (UINT32 p = 0; p < multiRecallPartSum; ++p)
        if (VoiceParameterModel* voice = core->voice(p)) voice->enableUpdate(on);
    if (ArpeggioParameterModel* arpeggio = core->arpeggio()) arpeggio->enableUpdate(on);
}

// The result starts as "no content", so missing data and an empty content come out the same way. A
// recall that refuses a block keeps its own code, which lets the caller tell a missing multi from
// a bad one.
UINT32 MultiReflect::reflectMultiFile(ContSrv_tollan::_ContType type, UINT32 number, UINT32& count) {
    if (!tools_) return JobResult_NoContent;
    std::unique_ptr<ContSrv_tollan::DataFile> file =
        tools_->openContentDataFile(type, number, ContSrv_tollan::OpenMode_Read);
    std::unique_ptr<Data> data = tools_->catchContentData(file.get());
    UINT32 r = JobResult_NoContent;
    if (data) {
        // An empty content holds no multi: it is initialised like a missing one.
        if (data->getSize() > 0) r = recallMultiData(data.get(), count);
        // The data go back to the file they were taken from before that file is closed.
        tools_->releaseContentData(file.get(), std::move(data));
    }
    tools_->closeContentDataFile(std::move(file));
    return r;
}

// Insertions and arpeggios are switched off first, then the multi is loaded with the reflect
// status on and the convert updater inactive. The part voices are not loaded here; that is left to
// reflectMultiPartContents.
UINT32 MultiReflect::reflectMultiCommonContents(ContSrv_tollan::_ContType type, UINT32 number, bool flag) {
    if (!tools_) return JobResult_Failed;
    if (flag) tools_->turnoffMultiMutoSoloSwitch();
    {
        // The block ends the derived group before the load, so the multi's own blocks are applied
        // under the group that was current before.
        MultiRecallDerivedGroup group(*tools_);
        tools_->turnoffAllInsertionSwitch();
        tools_->turnoffAllArpeggioSwitch();
    }
    UINT32 r = JobResult_Done;
    {
        MultiRecallReflecting reflecting(*tools_);
        if (convertUpdater_) convertUpdater_->active = false;
        UINT32 count = 0;
        r = reflectMultiFile(type, number, count);
        // Only missing or empty content leads to an initialised multi, and the result is then that
        // of the initialisation. Any other failure is passed on without initialising, so the live
        // multi may be partly loaded. The part mask 0xFFFF has all 16 bits set.
        if (r == JobResult_NoContent) {
            JobMixInit init(tools_, eventType_);
            r = init.initMix(1, 0, 1, 0xFFFF, 3);
        }
        if (convertUpdater_) convertUpdater_->active = true;
    }
    return r;
}

UINT32 MultiReflect::reflectMultiPartContents(UINT8 part) {
    if (!tools_) return JobResult_Failed;
    // Taken from the live multi, so the common contents have to be reflected first. The check
    // comes before the reflect status is switched on.
    UINT32 const number = partVoiceContentNumber(part);
    if (number == multiRecallNoNumber) return JobResult_NotAcceptable;
    MultiRecallReflecting reflecting(*tools_);
    return reflectVoiceContents(number, part, true);
}

// Loads the common contents and then the voices of all 16 parts. A failing common load ends the
// job, but a failing voice does not keep the later parts from loading. The last failure wins: if
// part 3 gives 24 and part 9 gives 22, the result is 22.
UINT32 MultiReflect::reflectMultiContents(ContSrv_tollan::_ContType type, UINT32 number, bool flag) {
    if (!tools_) return JobResult_Failed;
    bool const atPreStore = eventType_ == EvtTyp_ReflectOfMultiAtPreStore;
    UINT32 r = reflectMultiCommonContents(type, number, flag);
    // Done before the result is checked, so a failed load also leaves the multi marked as
    // unedited. At pre-store the flag must survive, because the edit is still to be stored.
    if (!atPreStore) tools_->clearEditFlagToMulti();
    if (r != JobResult_Done) return r;
    for (UINT32 p = 0; p < multiRecallPartSum; ++p) {
        UINT32 rp = JobResult_Done;
        {
            // The inner block makes the keeper put the flag back as soon as this part's voice is
            // loaded. For the other events it is idle and the flag is cleared below.
            MultiRecallVoiceFlagKeeper keep(*tools_, p, atPreStore);
            rp = reflectMultiPartContents(static_cast<UINT8>(p));
        }
        if (!atPreStore) tools_->clearEditFlagToVoice(p);
        if (rp != JobResult_Done) r = rp;
    }
    return r;
}

// The payload is read in sequence as type, number and an 8-bit flag, so the order of these reads
// is part of the event's format. A flag other than 0 also turns off the mute and solo switches.
UINT32 MultiReflect::execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder*) {
    if (!in) return JobResult_NoRequest;
    auto const type = static_cast<ContSrv_tollan::_ContType>(jobpayload::readU32(*in));
    UINT32 const number = jobpayload::readU32(*in);
    UINT8 const flag = jobpayload::readU8(*in);
    stopAllPlay();
    return reflectMultiContents(type, number, flag != 0);
}

MultiReflectAtPreStore::~MultiReflectAtPreStore() = default;

UINT32 MultiReflectAtPreStore::execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder*) {
    if (!in) return JobResult_NoRequest;
    UINT32 const number = jobpayload::readU32(*in);
    if (!tools_) return JobResult_Failed;
    stopAllPlay();
    // Update sending is on for the whole load and goes off again below whether or not the load
    // worked. The current number is set before the load begins.
    changeModelsSetting(true);
    tools_->setCurrentMultiNumber(number);
    UINT32 const r = reflectMultiContents(ContSrv_tollan::ContType_Multi, number, true);
    changeModelsSetting(false);
    return r;
}

MultiCommonReflect::~MultiCommonReflect() = default;

// A compare sends model updates during the load and leaves the multi's edit flag as it is. A plain
// reflect does the opposite: it clears the flag, even when the load failed.
UINT32 MultiCommonReflect::reflect(ContSrv_tollan::_ContType type, UINT32 number, bool compare, bool flag) {
    if (!tools_) return JobResult_Failed;
    if (compare) changeModelsSetting(true);
    UINT32 const r = reflectMultiCommonContents(type, number, flag);
    if (compare)
        changeModelsSetting(false);
    else
        tools_->clearEditFlagToMulti();
    return r;
}

UINT32 MultiCommonReflect::execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder*) {
    if (!in) return JobResult_NoRequest;
    UINT32 const number = jobpayload::readU32(*in);
    UINT8 const compare = jobpayload::readU8(*in);
    UINT8 const flag = jobpayload::readU8(*in);
    return reflect(ContSrv_tollan::ContType_Multi, number, compare != 0, flag != 0);
}

DemoCommonReflect::~DemoCommonReflect() = default;

// Shares the path of the multi common reflect but reads the preset song contents. It never runs as
// a compare, so the multi's edit flag is cleared at the end.
UINT32 DemoCommonReflect::execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder*) {
    if (!in) return JobResult_NoRequest;
    UINT32 const number = jobpayload::readU32(*in);
    UINT8 const flag = jobpayload::readU8(*in);
    return reflect(ContSrv_tollan::ContType_PresetSongMulti, number, false, flag != 0);
}

MultiPartReflect::~MultiPartReflect() = default;

// Parts 0-15 reload their voice. Part 16 loads nothing and, outside a compare, only sends the
// change-mix message; from 17 on the part is refused.
UINT32 MultiPartReflect::reflect(UINT8 part, bool compare) {
    if (!tools_) return JobResult_Failed;
    if (part < multiRecallPartSum) {
        if (compare) changeModelsSetting(true);
        UINT32 r = JobResult_Done;
        {
            // Active for a compare only. Its scope closes before update sending is switched off,
            // so the edit flag is restored while updates still go out.
            MultiRecallVoiceFlagKeeper keep(*tools_, part, compare);
            r = reflectMultiPartContents(part);
        }
        if (compare)
            changeModelsSetting(false);
        else
            tools_->clearEditFlagToVoice(part);
        return r;
    }
    if (part == multiRecallPartSum) {
        if (!compare) tools_->sendSysExGeneralOperateChangeMix();
        return JobResult_Done;
    }
    return JobResult_NotAcceptable;
}

UINT32 MultiPartReflect::execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder*) {
    if (!in) return JobResult_NoRequest;
    UINT8 const part = jobpayload::readU8(*in);
    UINT8 const compare = jobpayload::readU8(*in);
    return reflect(part, compare != 0);
}

DemoPartReflect::~DemoPartReflect() = default;

UINT32 DemoPartReflect::execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder*) {
    if (!in) return JobResult_NoRequest;
    UINT8 const part = jobpayload::readU8(*in);
    return reflect(part, false);
}

// ---- compare -------------------------------------------------------------------------------------

MixRecallCompare::~MixRecallCompare() = default;

// Saves the live multi and, for the multi compare event, the edited voices, one buffer per part.
// An emptied voice buffer is a message to recallMixContents: this voice was not edited and can be
// loaded from its stored content.
UINT32 MixRecallCompare::escapeMixContents(Data* buffer) {
    UINT32 const r = escapeMultiData(buffer, multiRecallPartSum, true);
    if (r != JobResult_Done) return r;
    if (eventType_ != EvtTyp_RecallCompareOfMulti) return JobResult_Done;
    AdditionalParameterModel* additional = multiRecallLiveAdditional(tools_);
    for (UINT32 p = 0; p < multiRecallPartSum; ++p) {
        Data* voiceBuffer = p < tools_->getBuffersSum() ? tools_->getBuffers(p) : nullptr;
        if (!voiceBuffer) return JobResult_NotAcceptable;
        // The voice must be written from the start of the buffer, which an earlier compare may
        // have left at another offset.
        voiceBuffer->rewind();
        bool const edited =
            additional && p < additional->voice.parts.getElementCount() &&
            multiRecallRead8(additional->voice.parts[p].param8,
                             AdditionalParameterModel::VoiceNode::PartNode::ExceptionalParam8::Index_Mode) == 1;
        if (edited)
            escapeVoiceData(voiceBuffer, p);
        else if (voiceBuffer->getOpenMode() != ContSrv_tollan::OpenMode_Read)
            voiceBuffer->clear();
    }
    return JobResult_Done;
}

// Brings back what escapeMixContents saved. Reflect status and derived group stay on through the
// multi and the voices, unlike in reflectMultiCommonContents, and the scopes undo both on the
// early returns too.
UINT32 MixRecallCompare::recallMixContents(Data* buffer, UINT32& count) {
    if (!tools_) return JobResult_Failed;
    UINT32 r = JobResult_Done;
    {
        MultiRecallReflecting reflecting(*tools_);
        MultiRecallDerivedGroup group(*tools_);
        tools_->turnoffAllInsertionSwitch();
        tools_->turnoffAllArpeggioSwitch();
        r = recallMultiData(buffer, count);
        if (r != JobResult_Done) return r;
        bool const withVoices = eventType_ == EvtTyp_RecallCompareOfMulti;
        for (UINT32 p = 0; p < count; ++p) {
            // No voices were saved for other events, so each part's voice is loaded anew from the
            // number that the recalled multi selects.
            if (!withVoices) {
                reflectVoiceContents(partVoiceContentNumber(p), p, false);
                continue;
            }
            Data* voiceBuffer = p < tools_->getBuffersSum() ? tools_->getBuffers(p) : nullptr;
            if (!voiceBuffer) return JobResult_NotAcceptable;
            // A size equal to the header alone means that no voice data were saved. The part's
            // voice was unedited, so its stored content gives the same voice.
            if (voiceBuffer->getSizeIncludeHeader() == EvtSrv_tollan::EventHeaderSize) {
                reflectVoiceContents(partVoiceContentNumber(p), p, false);
            } else {
                voiceBuffer->rewind();
                recallVoiceData(voiceBuffer, p);
                reflectWaveformFiles(p);
                // Saved voices are edited ones by definition, so the flag is set again after the
                // load. Without it the next compare would not save this voice and the edit would
                // be lost.
                tools_->setEditFlagToVoice(p);
            }
        }
    }
    return r;
}

// Mode 1 saves the edited multi and shows the stored one; mode 0 brings the edited one back. Both
// use the same tools buffer, so a mode 0 relies on an earlier mode 1 having filled it.
UINT32 MixRecallCompare::execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder*) {
    if (!in) return JobResult_NoRequest;
    UINT8 const mode = jobpayload::readU8(*in);
    Data* buffer = tools_ ? tools_->getBuffer() : nullptr;
    if (!buffer) return JobResult_NotAcceptable;
    if (mode > 1) return JobResult_NotAcceptable;
    buffer->rewind();
    tools_->sendMmsEventPortStopArpeggio(true, nullptr);
    if (mode == 1) {
        UINT32 const r = escapeMixContents(buffer);
        // The stored multi overwrites the live one next, so it is loaded only after the edit has
        // been saved in full.
        if (r != JobResult_Done) return r;
        return reflectMultiContents(ContSrv_tollan::ContType_Multi, multiRecallCurrentNumber(tools_), false);
    }
    UINT32 count = 0;
    return recallMixContents(buffer, count);
}

MultiRecallCompareAtPreStore::~MultiRecallCompareAtPreStore() = default;

// Only saves and doesn't load the stored multi, unlike mode 1 of the base job. Update sending goes
// off even when saving failed or the state isn't multi, and it stays off until cancelCompare.
UINT32 MultiRecallCompareAtPreStore::setupCompare(Data* buffer) {
    UINT32 r = JobResult_Done;
    if (tools_ && tools_->isStateMulti()) r = escapeMixContents(buffer);
    changeModelsSetting(false);
    return r;
}

// Counterpart of setupCompare. Updates are switched on before anything else, so the recall below
// is sent out, and they come back even when there is no multi to recall.
UINT32 MultiRecallCompareAtPreStore::cancelCompare(Data* buffer) {
    changeModelsSetting(true);
    if (!tools_ || !tools_->isStateMulti()) return JobResult_Done;
    UINT32 const number = multiRecallCurrentNumber(tools_);
    tools_->setCurrentMultiNumber(number);
    UINT32 count = 0;
    return recallMixContents(buffer, count);
}

UINT32 MultiRecallCompareAtPreStore::execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder*) {
    if (!in) return JobResult_NoRequest;
    UINT8 const mode = jobpayload::readU8(*in);
    Data* buffer = tools_ ? tools_->getBuffer() : nullptr;
    if (!buffer) return JobResult_NotAcceptable;
    // Both modes work from the start of the buffer: setup writes there and cancel reads there.
    buffer->rewind();
    if (mode == 1) return setupCompare(buffer);
    if (mode == 0) return cancelCompare(buffer);
    return JobResult_NotAcceptable;
}

// ---- the voice of a stored multi's part -----------------------------------------------------------

GetVceContNumberFromMltCont::~GetVceContNumberFromMltCont() = default;

UINT32 GetVceContNumberFromMltCont::getContentsNumberFromContents(ContSrv_tollan::_ContType type, UINT32 multi,
                                                                  UINT32 /*part*/, UINT32& /*number*/) {
    std::unique_ptr<Data> buffer = multiRecallLocalBuffer();
    return getMultiData(type, multi, *buffer, true);
}

UINT32 GetVceContNumberFromMltCont::execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) {
    if (!in || !out) return JobResult_NoRequest;
    auto const type = static_cast<ContSrv_tollan::_ContType>(jobpayload::readU32(*in));
    UINT32 const multi = jobpayload::readU32(*in);
    UINT32 const part = jobpayload::readU32(*in);
    UINT32 number = multiRecallNoNumber;
    UINT32 const r = getContentsNumberFromContents(type, multi, part, number);
    // The number is written whatever the result is, so the receiver always finds a word in the
    // reply. It must look at the result before using that word, since 0xFFFFFFFF means no number.
    jobpayload::writeU32(*out, number);
    return r;
}

} // namespace CMA_tollan
