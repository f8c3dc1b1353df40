// The multi store, part copy and initialise jobs.
#include "instrument/jobs/MultiJobs.h"

#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "instrument/controller/CoreModel.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/jobs/ContentDataBlocks.h"
#include "instrument/jobs/JobPayload.h"
#include "instrument/jobs/JobResults.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/BankSelect.h"
#include "services/events/UDebug.h"

#include <cstring>
#include <memory>

namespace CMA_tollan {

namespace {

namespace msi = contentdata;
using ContSrv_tollan::Data;

// Sixteen matches the width of the part mask that initMix takes: bit p stands for part p, so a
// larger value would need a wider mask in the payload as well. JobMixStore passes the same value
// on as the part count.
constexpr UINT32 multiStorePartSum = 16;
constexpr UINT32 multiStoreAudioPartSum = 2;
constexpr UINT32 multiInitCommonParamSum = 41;
constexpr UINT32 multiInitPartParamSum = 55;
constexpr UINT32 multiInitPartEqSum = 7;
constexpr UINT32 multiInitMasterEqSum = 18;
constexpr UINT32 multiInitAudioParamSum = 8;
constexpr UINT32 multiInitArpCommon8Sum = 7;
constexpr UINT32 multiInitArpPart8Sum = 36;
constexpr UINT32 multiInitArpPart16Sum = 5;
// An index, not a count: the place of the effect type among the 16-bit parameters of the reverb,
// chorus, master effect and insertion blocks.
constexpr UINT32 multiInitEffectType = 2;
// Part numbers are zero-based here, so 9 is the tenth part, the one General MIDI reserves for
// drums.
constexpr UINT32 multiInitGmDrumPart = 9;
constexpr UINT32 multiInitGmDrumBank = 12;
constexpr UINT32 multiInitGmBank = 11;

// One value of a block to its initial value.
template <class Block> void multiInitSet(Block& block, UINT32 index, bool force) {
    // An index past the end is skipped, so a count constant larger than the block just stops
    // having an effect after the last element.
    if (index >= block.getElementSum()) return;
    // The subscript is there for its side effect. initial() takes no index and answers for the
    // element selected last, so without this line it would give the initial value of some earlier
    // element.
    block[index];
    block.set(block.initial(), index, force);
}

// sum is a number of elements, not an end index: first 0 and sum 3 touch elements 0, 1 and 2.
template <class Block> void multiInitRange(Block& block, UINT32 first, UINT32 sum, bool force) {
    for (UINT32 i = first; i < first + sum; ++i)
        multiInitSet(block, i, force);
}

// The text is cut to N - 1 characters and the zeroed array supplies the terminator, which strncpy
// leaves out when the text is too long. With N = 5, "Initialized Multi" would be stored as "Init".
template <UINT32 N> void multiInitName(VoiceNameLeaf<N>& leaf, char const* text, bool force) {
    char image[N] = {};
    std::strncpy(image, text, N - 1);
    leaf.setToServer(image, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), force);
}

// Used in pairs, 1 before a run of arpeggio writes and 0 after it. Code placed between the two
// calls must not return early, or the flag stays raised.
void multiInitReflect(ArpeggioParameterModel& arpeggio, UINT8 v) {
    arpeggio.commonFlag.param8.set(v, ArpeggioParameterModel::Index_FlagReflect, false);
}

// Holds the derived group id from construction to the end of the scope, whichever return ends it.
// Without tools or a group id tool it does nothing at both ends. Copying is deleted because a copy
// would call returns() a second time for one setup().
class MultiInitDerivedGroup {
public:
    explicit MultiInitDerivedGroup(JobTools* tools) : tool_(tools ? tools->getGroupIdTool() : nullptr) {
        if (tool_) tool_->setup(GroupId_Derived);
    }
    ~MultiInitDerivedGroup() {
        if (tool_) tool_->returns();
    }
    MultiInitDerivedGroup(MultiInitDerivedGroup const&) = delete;
    MultiInitDerivedGroup& operator=(MultiInitDerivedGroup const&) = delete;

private:
    GroupIdManagementTool* tool_;
};

// Keeps the multi reflect status on for its scope. It takes a reference, so the caller has to test
// its tools pointer first, as JobMixInit::execEvent does.
class MultiInitReflecting {
public:
    explicit MultiInitReflecting(JobTools& tools) : tools_(tools) { tools_.changeStatusReflectMultiExecut(true); }
    ~MultiInitReflecting() { tools_.changeStatusReflectMultiExecut(false); }
    MultiInitReflecting(MultiInitReflecting const&) = delete;
    MultiInitReflecting& operator=(MultiInitReflecting const&) = delete;

private:
    JobTools& tools_;
};

// Gives null when the tools, the core model or the multi model is missing. A non-null result
// therefore also proves that tools is not null, and callers such as copyPartToPart and
// initPartBlock rely on that when they use tools_ without a test of its own.
MultiParameterModel* multiInitMulti(JobTools* tools) {
    CoreModel* core = tools ? tools->getCoreModel() : nullptr;
    return core ? core->multi() : nullptr;
}

ArpeggioParameterModel* multiInitArpeggio(JobTools* tools) {
    CoreModel* core = tools ? tools->getCoreModel() : nullptr;
    return core ? core->arpeggio() : nullptr;
}

} // namespace

// ---- store ---------------------------------------------------------------------------------------

MultiStoreBase::~MultiStoreBase() = default;

// Opens the content, has escapeMultiData write the current multi into it, trims the used size and
// then gives data and file back. The file is opened for reading and writing, so an existing longer
// content can still be there when the new one is written over it.
UINT32 MultiStoreBase::storeMultiFile(ContSrv_tollan::_ContType type, UINT32 number, UINT32 count) {
    if (!tools_) return JobResult_NoContent;
    std::unique_ptr<ContSrv_tollan::DataFile> file =
        tools_->openContentDataFile(type, number, ContSrv_tollan::OpenMode_ReadWrite);
    std::unique_ptr<Data> data = tools_->catchContentData(file.get());
    // The file was opened separately from its data, so it is handed back here too before the job
    // gives up.
    if (!data) {
        tools_->closeContentDataFile(std::move(file));
        return JobResult_NoContent;
    }
    // True for the pattern and song multis alone; a plain multi, as JobMixStore stores it, passes
    // false.
    bool const knobReset =
        type == ContSrv_tollan::ContType_PatternMulti || type == ContSrv_tollan::ContType_SongMulti;
    // Writing has to start at the beginning, because the used size is later taken from the end
    // position. If tell() then answers EventHeaderSize + 500, the used size becomes 500, as the
    // header is not counted.
    data->rewind();
    UINT32 r = escapeMultiData(data.get(), count, knobReset);
    // The content is what was written: nothing of a longer old content stays behind it.
    if (r == JobResult_Done) data->setUsed(data->tell() - EvtSrv_tollan::EventHeaderSize);
    // The data goes back before the file it came from is closed. Both pointers are moved away by
    // these two calls, so neither can be used below.
    ContSrv_tollan::_ContSrvResult const released = tools_->releaseContentData(file.get(), std::move(data));
    ContSrv_tollan::_ContSrvResult const closed = tools_->closeContentDataFile(std::move(file));
    // A failed release or close turns a finished store into a failure. An earlier error is kept as
    // it is: if escapeMultiData failed, its own result is returned whatever the release and close
    // answered.
    if (r == JobResult_Done &&
        (released != ContSrv_tollan::ContSrvResult_Success || closed != ContSrv_tollan::ContSrvResult_Success)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("MultiStoreBase::storeMultiFile:: not kept / release [%u] close [%u]\n", released, closed);
        r = JobResult_ContentServerFailed;
    }
    return r;
}

// The template name is touched after a successful store only. Done also implies that tools_ is
// set, since storeMultiFile answers JobResult_NoContent without it.
UINT32 MultiStoreBase::storeMultiContents(ContSrv_tollan::_ContType type, UINT32 number, UINT32 count) {
    UINT32 const r = storeMultiFile(type, number, count);
    if (r == JobResult_Done) tools_->setTemplateName(number, nullptr);
    return r;
}

JobMixStore::~JobMixStore() = default;

// The payload is the target number followed by the flag for taking the mixing voices along, and
// must be read in that order. The two early returns leave the reply empty; after them one result
// byte is written for success and failure alike.
UINT32 JobMixStore::execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) {
    if (!in) return JobResult_NoRequest;
    UINT32 const number = jobpayload::readU8(*in);
    UINT8 const withVoices = jobpayload::readU8(*in);
    if (!tools_) return JobResult_Failed;
    UINT32 r = storeMultiContents(ContSrv_tollan::ContType_Multi, number, multiStorePartSum);
    tools_->clearEditFlagToMulti();
    CoreModel* core = tools_->getCoreModel();
    AdditionalParameterModel* additional = core ? core->additional() : nullptr;
    // Stays 0 when there is no additional model, so the comparison below then works against multi
    // 0.
    UINT8 current = 0;
    if (additional) additional->multi.param8.get(current, 1, false);
    if (r == JobResult_Done) {
        // The mixing voices belong to the multi number they are stored under, so they need copying
        // just when the target differs. With current 5 and number 7 those of multi 5 go to multi
        // 7; with number 5 they are already in place.
        if (withVoices != 0 && current != number) {
            r = tools_->copyMixingVoiceAll(ContSrv_tollan::ContType_Multi, current, ContSrv_tollan::ContType_Multi,
                                           number);
            // JobResult_NotHandled from the voice copy counts as success, so the store is still
            // reported as done.
            if (r == JobResult_NotHandled) r = JobResult_Done;
        } else {
            r = JobResult_Done;
        }
    }
    // The byte is written before the failure return so that the requester learns of an error too.
    // On success it carries JobResult_Done, while the function itself returns JobResult_Base.
    if (out) jobpayload::writeU8(*out, static_cast<UINT8>(r));
    if (r != JobResult_Done) return r;
    tools_->checkCopyVoiceInMultiStore();
    return JobResult_Base;
}

// ---- copy from multi data ------------------------------------------------------------------------

MultiCopyPartBase::~MultiCopyPartBase() = default;

// Chooses the copy by the kind of the source index and refuses a target of another kind. Parts are
// passed on relative to firstPartIndex_: if that were 1, a copy from 3 to 5 would become part 2 to
// part 4. The two audio inputs may be copied onto each other, but not onto a normal part.
UINT32 MultiCopyPartBase::multiCopyPart(Data* data, UINT8 from, UINT8 to) {
    if (from == commonIndex_) return to == from ? copyCommonToCommon(data) : JobResult_NotAcceptable;
    // The range is half open: analogIndex_ itself is the first index that is no longer a normal
    // part.
    if (from >= firstPartIndex_ && from < analogIndex_) {
        if (to >= firstPartIndex_ && to < analogIndex_)
            return copyPartToPart(data, from - firstPartIndex_, to - firstPartIndex_);
        return JobResult_NotAcceptable;
    }
    if (from == analogIndex_) {
        // The subtraction gives 0 for the analog input. For the network input it gives 1 as long
        // as networkIndex_ directly follows analogIndex_; the copy methods refuse an index above
        // 1.
        if (to == analogIndex_ || to == networkIndex_) return copyADPartToAudioPart(data, to - analogIndex_);
        return JobResult_NotAcceptable;
    }
    if (from == networkIndex_) {
        if (to == analogIndex_ || to == from) return copyVNetPartToAudioPart(data, to - analogIndex_);
        return JobResult_NotAcceptable;
    }
    return JobResult_NotAcceptable;
}

// Takes two separate sections from the data, the common block and then the arpeggio common block,
// each searched for from its own head. If the second search fails, the common block has already
// been taken over although the result is JobResult_NotAcceptable.
UINT32 MultiCopyPartBase::copyCommonToCommon(Data* data) {
    if (!tools_ || tools_->multiSearchHead(data, JobTools::SearchPos_Common, 0) != 1) return JobResult_NotAcceptable;
    UINT32 r = recallMultiDataToCommonBlock(data, false);
    if (r != JobResult_Done) return r;
    if (tools_->multiSearchHead(data, JobTools::SearchPos_ArpeggioCommon, 0) != 1) return JobResult_NotAcceptable;
    r = readArpeggioCommonBlock(data);
    return r;
}

// from selects the section in the data and to the part in the model. Only to is checked against
// the model here; whether from exists is decided by the search.
UINT32 MultiCopyPartBase::copyPartToPart(Data* data, UINT32 from, UINT32 to) {
    MultiParameterModel* multi = multiInitMulti(tools_);
    if (!multi || to >= multi->parts.getElementCount()) return JobResult_NotAcceptable;
    if (tools_->multiSearchHead(data, JobTools::SearchPos_Part, from) != 1) return JobResult_NotAcceptable;
    UINT32 r = tools_->deserializeDataToMultiPartNode(data, to);
    if (r != JobResult_Done) return r;
    // The receive channel is set to the target's own index, so it does not depend on what the
    // source part had stored. A copy from part 2 to part 4 ends with the value 4.
    multi->parts[to].param8.set(static_cast<UINT8>(to), MultiParameterModel::PartNode::ExceptionalParam8::Index_ReceiveChannel,
                                false);
    if (tools_->multiSearchHead(data, JobTools::SearchPos_ArpeggioPart, from) != 1) return JobResult_NotAcceptable;
    return readArpeggioPartBlock(data, to);
}

// Reads the first audio input section, number 0, into audio input part index of the model, where 0
// is the analog and 1 the network input.
UINT32 MultiCopyPartBase::copyADPartToAudioPart(Data* data, UINT32 index) {
    if (!tools_ || index > 1) return JobResult_NotAcceptable;
    if (tools_->multiSearchHead(data, JobTools::SearchPos_AudioInputPart, 0) != 1) return JobResult_NotAcceptable;
    UINT32 r = tools_->deserializeDataToMultiAudioInputPartNode(data, index);
    // The insertion section is taken over for target 0 alone; a copy to the network input ends
    // here with the part parameters.
    if (r != JobResult_Done || index == 1) return r;
    if (tools_->multiSearchHead(data, JobTools::SearchPos_Insertion, 0) != 1) return JobResult_NotAcceptable;
    return tools_->deserializeDataToMultiInsertionNode(data);
}

// Same as copyADPartToAudioPart but from audio input section 1, and without the insertion section
// for either target.
UINT32 MultiCopyPartBase::copyVNetPartToAudioPart(Data* data, UINT32 index) {
    if (!tools_ || index > 1) return JobResult_NotAcceptable;
    if (tools_->multiSearchHead(data, JobTools::SearchPos_AudioInputPart, 1) != 1) return JobResult_NotAcceptable;
    return tools_->deserializeDataToMultiAudioInputPartNode(data, index);
}

// ---- initialise ----------------------------------------------------------------------------------

MultiInitBase::MultiInitBase(JobTools* tools, UINT32 eventType) : JobReceiver(tools, eventType) {}
MultiInitBase::~MultiInitBase() = default;

// Needs both the multi and the arpeggio model; if one is missing, nothing is changed at all.
void MultiInitBase::initCommonBlock(bool force) {
    MultiParameterModel* multi = multiInitMulti(tools_);
    ArpeggioParameterModel* arpeggio = multiInitArpeggio(tools_);
    if (!multi || !arpeggio) return;
    multiInitName(multi->common.name, "Initialized Multi", false);
    multiInitRange(multi->common.param8, 0, multiInitCommonParamSum, force);
    multiInitSet(multi->reverb.param16, multiInitEffectType, force);
    multiInitRange(multi->reverb.param8, 0, 2, force);
    multiInitSet(multi->chorus.param16, multiInitEffectType, force);
    multiInitRange(multi->chorus.param8, 0, 3, force);
    multiInitRange(multi->masterEq.param8, 0, multiInitMasterEqSum, force);
    multiInitSet(multi->masterEffect.param8, 0, force);
    multiInitSet(multi->masterEffect.param16, multiInitEffectType, force);
    multiInitRange(arpeggio->commonFlag.param8, 0, 2, force);
    // The flag is raised around the arpeggio common writes and lowered after the last of them.
    multiInitReflect(*arpeggio, 1);
    multiInitRange(arpeggio->common.param8, 0, multiInitArpCommon8Sum, force);
    multiInitSet(arpeggio->common.param16, 0, force);
    multiInitReflect(*arpeggio, 0);
}

void MultiInitBase::initPartBlockParam8(UINT32, MultiParameterModel::PartNode& node, bool force) {
    multiInitRange(node.param8, 0, multiInitPartParamSum, force);
}

// Puts one part back to its initial state: bank and program, EQ, part parameters, arpeggio, and
// last the voice contents. A non-zero gm replaces the initial bank by a General MIDI one. A part
// number outside either model is ignored.
void MultiInitBase::initPartBlock(UINT32 part, UINT8 gm, bool force) {
    MultiParameterModel* multi = multiInitMulti(tools_);
    ArpeggioParameterModel* arpeggio = multiInitArpeggio(tools_);
    if (!multi || !arpeggio || part >= multi->parts.getElementCount() || part >= arpeggio->parts.getElementCount())
        return;
    MultiParameterModel::PartNode& node = multi->parts[part];
    ModelParams<UINT8>& voice = node.voice;
    UINT8 msb = 0;
    UINT8 lsb = 0;
    // The bank is worked out first and written afterwards, so both branches share the same writes.
    // The program takes its initial value in both cases.
    if (gm == 0) {
        // As in multiInitSet, the subscript selects the element that the following initial()
        // answers for, so these lines have to stay in pairs.
        voice[PartVoiceSpecInterface::Index_Msb];
        msb = voice.initial();
        voice[PartVoiceSpecInterface::Index_Lsb];
        lsb = voice.initial();
    } else {
        // With gm set, part 9 takes table entry 12 and the other parts take entry 11.
        VoiceBankSel const& bank = voiceBankSelTable[part == multiInitGmDrumPart ? multiInitGmDrumBank : multiInitGmBank];
        msb = bank.msb;
        lsb = bank.lsb;
    }
    voice.set(msb, PartVoiceSpecInterface::Index_Msb, force);
    voice.set(lsb, PartVoiceSpecInterface::Index_Lsb, force);
    // Program changes caused by parameter updates are held off for this part while the program is
    // set. The voice is loaded explicitly at the end, once the remaining parameters are in place.
    tools_->enableProgramChangeFromParamUpdate(part, false);
    multiInitSet(voice, PartVoiceSpecInterface::Index_Program, force);
    tools_->enableProgramChangeFromParamUpdate(part, true);

    multiInitRange(node.eq.param8, 0, multiInitPartEqSum, force);
    initPartBlockParam8(part, node, force);

    multiInitReflect(*arpeggio, 1);
    multiInitRange(arpeggio->parts[part].param8, 0, multiInitArpPart8Sum, force);
    multiInitRange(arpeggio->parts[part].param16, 0, multiInitArpPart16Sum, force);
    // The flag blocks have a count of their own, which the check at the top does not cover.
    if (part < arpeggio->partsFlag.getElementCount()) multiInitRange(arpeggio->partsFlag[part].param8, 0, 2, force);
    multiInitReflect(*arpeggio, 0);

    // The common-block reflects set the parts up without loading their voices.
    if (eventType_ == EvtTyp_ReflectOfMultiCommonBlock || eventType_ == EvtTyp_ReflectOfDemoCommonBlock) return;
    UINT8 program = 0;
    // The voice number is built from what the model holds now, not from the values passed to set()
    // above.
    voice.get(msb, PartVoiceSpecInterface::Index_Msb, false);
    voice.get(lsb, PartVoiceSpecInterface::Index_Lsb, false);
    voice.get(program, PartVoiceSpecInterface::Index_Program, false);
    VoiceReflect reflect(tools_, EvtTyp_ReflectOfVoice);
    reflect.reflectVoiceContents(JobTools::getVoiceContentNumber(msb, lsb, program), part, false);
}

// Audio input 0 also resets the insertion effect types, in line with copyADPartToAudioPart, which
// takes the insertions along for that input. Index 1 resets its own parameters and nothing else.
void MultiInitBase::initAudioPartBlock(UINT32 index, bool force) {
    MultiParameterModel* multi = multiInitMulti(tools_);
    if (!multi || index >= multi->audioInputParts.getElementCount()) return;
    multiInitRange(multi->audioInputParts[index].param8, 0, multiInitAudioParamSum, force);
    if (index != 0) return;
    // At most two insertion blocks are reset, or fewer if the model has fewer. Their type is set
    // to a plain 0, not to the block's initial value.
    UINT32 const units = std::min<UINT32>(multi->insertion.blocks.getElementCount(), 2);
    for (UINT32 u = 0; u < units; ++u)
        multi->insertion.blocks[u].param16.set(0, multiInitEffectType, force);
}

JobMixInit::~JobMixInit() = default;

// parts and audio are bit masks, bit 0 being the first part or input. all equal to 1 overrides
// common and both masks; other non-zero values of all do not count as everything.
UINT32 JobMixInit::initMix(UINT8 all, UINT8 gm, UINT8 common, UINT16 parts, UINT8 audio) {
    MultiParameterModel* multi = multiInitMulti(tools_);
    ArpeggioParameterModel* arpeggio = multiInitArpeggio(tools_);
    if (!multi || !arpeggio) return JobResult_Failed;
    // Declared before the first write so that the derived group id covers the whole initialisation
    // up to the return.
    MultiInitDerivedGroup group(tools_);
    bool const everything = all == 1;
    if (common == 1 || everything) {
        initCommonBlock(true);
        // Has to follow initCommonBlock, which writes its own default name and would replace this
        // one.
        if (gm != 0) multiInitName(multi->common.name, "GM", true);
    }
    UINT32 partMask = parts;
    UINT32 audioMask = audio;
    if (everything) {
        partMask = 0xFFFF;
        audioMask = 3;
        // The switches go off before the blocks are reset. Here that is done for the whole
        // instrument, in the other branch just for the marked parts.
        tools_->turnoffAllInsertionSwitch();
        tools_->turnoffAllArpeggioSwitch();
    } else {
        // Parts outside the mask keep their insertion and arpeggio switches. A mask of 0x0005
        // switches off parts 0 and 2.
        for (UINT32 p = 0; p < multiStorePartSum && p < multi->parts.getElementCount(); ++p) {
            if (!(partMask & (1u << p))) continue;
            multi->parts[p].param8.set(0, MultiParameterModel::PartNode::ExceptionalParam8::Index_InsertionSwitch, false);
            if (p < arpeggio->parts.getElementCount())
                arpeggio->parts[p].param8.set(0, ArpeggioParameterModel::Index_PartSwitch, false);
        }
    }
    // Bits without a matching part do no harm to the model, as initPartBlock checks the number
    // itself. With mask 0x0201 and gm set, part 0 gets the GM bank and part 9 the GM drum bank.
    for (UINT32 p = 0; p < multiStorePartSum; ++p)
        if (partMask & (1u << p)) initPartBlock(p, gm, true);
    for (UINT32 a = 0; a < multiStoreAudioPartSum; ++a)
        if (audioMask & (1u << a)) initAudioPartBlock(a, true);
    return JobResult_Done;
}

// The payload order is all, gm, common, the 16-bit part mask and the audio mask. The arpeggio is
// stopped first, before any parameter it may be using is reset.
UINT32 JobMixInit::execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder*) {
    if (!in) return JobResult_NoRequest;
    if (!tools_) return JobResult_Failed;
    tools_->sendMmsEventPortStopArpeggio(true, nullptr);
    UINT8 const all = jobpayload::readU8(*in);
    UINT8 const gm = jobpayload::readU8(*in);
    UINT8 const common = jobpayload::readU8(*in);
    UINT16 const parts = jobpayload::readU16(*in);
    UINT8 const audio = jobpayload::readU8(*in);
    UINT32 r = JobResult_Done;
    {
        // The inner block ends the reflect status before the change message is sent below; without
        // the braces the message would go out with the status still on.
        MultiInitReflecting reflecting(*tools_);
        r = initMix(all, gm, common, parts, audio);
        tools_->setEditFlagToMulti();
    }
    tools_->sendSysExGeneralOperateChangeMix();
    return r;
}

} // namespace CMA_tollan
