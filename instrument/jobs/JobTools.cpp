// Construction of the job tools, the content-data and waveform files, content
// numbers and names, and the mixing-voice store.
#include "instrument/jobs/JobTools.h"

#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/server/WaveformFile.h"
#include "contents/server/Work.h"
#include "instrument/controller/CoreModel.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/jobs/JobResults.h"
#include "instrument/model/BankSelect.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/events/UDebug.h"
#include "services/model/ModelDefs.h"

#include <cstring>

namespace CMA_tollan {

namespace {

// Every compare buffer goes through here, so the single one and the voice ones share the same
// size, open mode and byte order. The mark is set before anyone can write to the buffer.
std::unique_ptr<ContSrv_tollan::Data> makeJobToolsBuffer() {
    auto data = std::make_unique<ContSrv_tollan::Data>(ContSrv_tollan::OpenMode_Write, JobTools::CompareBufferSize);
    data->setEndian(JobTools::ByteOrderMark);
    return data;
}

// Name lookups count the empty-content name (27) as found.
UINT32 jobToolsNameResult(ContSrv_tollan::_ContSrvResult r) {
    // All other server results fold into JobResult_Failed, so the detail of the server's answer
    // ends here.
    return r == ContSrv_tollan::ContSrvResult_Success || r == ContSrv_tollan::ContSrvResult_UnusedRecord ? JobResult_Done : JobResult_Failed;
}

// The name leaf's whole text, terminated whatever the leaf holds.
template <UINT32 N, class Leaf> std::string jobToolsReadName(Leaf& leaf) {
    // One byte more than the name size and zeroed, so a full-length name keeps all its N
    // characters and a shorter one still ends properly.
    char text[N + 1] = {};
    leaf.getFromServer(text, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), false);
    // Set again after the read, so the string built below stops inside the array even if the leaf
    // wrote to the last byte.
    text[N] = 0;
    return std::string(text);
}

UINT32 jobToolsReadParam8(ModelParams<UINT8>& block, UINT32 index) {
    // Zero is the answer whenever get leaves v untouched.
    UINT8 v = 0;
    block.get(v, index, false);
    return v;
}

} // namespace

// The eight pointers are only stored. The methods below test the ones they use, so a tool box
// without a work area or core model still answers with a failure code or null.
JobTools::JobTools(CoreModel* coreModel, SendMessageTools* sendTools, GeneralStateManagementTool* generalState,
                   ActionStateManagementTool* actionState, GroupIdManagementTool* groupId,
                   RecevedMidiCtrlManagementTool* receivedMidiCtrl, ContSrv_tollan::Work* work,
                   EvtSrv_tollan::EventPortManager* manager)
    : coreModel_(coreModel), sendTools_(sendTools), generalState_(generalState), actionState_(actionState),
      groupId_(groupId), receivedMidiCtrl_(receivedMidiCtrl), work_(work), manager_(manager) {
    buffer_ = makeJobToolsBuffer();
    // Room for all sixteen voice buffers at once, so the vector does not regrow while filling. The
    // index in the vector is the part number that getBuffers looks up.
    buffers_.reserve(VoiceCompareBufferSum);
    for (UINT32 i = 0; i < VoiceCompareBufferSum; ++i) buffers_.push_back(makeJobToolsBuffer());
}

// The destructor has to be defined here: the header only forward-declares Data, and destroying a
// unique_ptr to it needs the full type. Only the buffers are freed; the collaborators belong to
// others.
JobTools::~JobTools() {
    buffer_.reset();
    for (auto& b : buffers_) b.reset();
    buffers_.clear();
}

// The buffer stays owned by the tools, so the pointer is valid only as long as they live. Part 15
// gives the last buffer, part 16 gives null.
ContSrv_tollan::Data* JobTools::getBuffers(UINT32 part) const { return part < buffers_.size() ? buffers_[part].get() : nullptr; }

// Asked from the core model at each call and not kept, so callers get the model that is current at
// that moment and must test for null.
MultiParameterModel* JobTools::liveMulti() const { return coreModel_ ? coreModel_->multi() : nullptr; }

// The part is handed on as it comes; setVoiceContentName masks it to 0-15 before calling.
VoiceParameterModel* JobTools::liveVoice(UINT32 part) const {
    return coreModel_ ? coreModel_->voice(part) : nullptr;
}

// ---- content data files ------------------------------------------------------------------------

std::unique_ptr<ContSrv_tollan::DataFile> JobTools::openContentDataFile(char const* path, UINT32 mode) {
    if (!path) return nullptr;
    // Tested before the work area is, so a file can be rewritten in place even when there is no
    // work area.
    if (mode == ContSrv_tollan::OpenMode_ReadWrite) {
        // The work area refuses to write preset folders and keeps its own records of
        // what it opened; a store that rewrites a file in place goes past both.
        auto file = std::make_unique<ContSrv_tollan::DataFile>(path, mode);
        // A file object exists even when the open failed. It is dropped here, so callers need only
        // test for null.
        return file->isOpen() ? std::move(file) : nullptr;
    }
    if (!work_) return nullptr;
    return work_->openDataFile(path, mode);
}

std::unique_ptr<ContSrv_tollan::DataFile> JobTools::openContentDataFile(ContSrv_tollan::_ContType type, UINT32 number, UINT32 mode) {
    if (!work_) return nullptr;
    std::string path;
    // The work area turns type and number into a path, and the path overload then does the
    // opening. ReadWrite therefore takes the direct route for numbered content as well.
    if (work_->getDataFilePath(type, number, path) != ContSrv_tollan::ContSrvResult_Success) {
        UDEBUG_LOCATION();
        UDebug::dumpError("JobTools::openContentDataFile:: no path for type [%u] number [%u].\n", type, number);
        return nullptr;
    }
    return openContentDataFile(path.c_str(), mode);
}

// Ownership of the data passes to the caller, who gives it back to the same file with
// releaseContentData before closing that file.
std::unique_ptr<ContSrv_tollan::Data> JobTools::catchContentData(ContSrv_tollan::DataFile* file) { return file ? file->openData() : nullptr; }

ContSrv_tollan::_ContSrvResult JobTools::releaseContentData(ContSrv_tollan::DataFile* file, std::unique_ptr<ContSrv_tollan::Data> data) {
    // Without a file the data is simply destroyed when the parameter goes out of scope.
    if (!file) return ContSrv_tollan::ContSrvResult_BadFile;
    return file->closeData(std::move(data));
}

ContSrv_tollan::_ContSrvResult JobTools::closeContentDataFile(std::unique_ptr<ContSrv_tollan::DataFile> file) {
    if (!file) return ContSrv_tollan::ContSrvResult_OutOfRange;
    if (!work_) return ContSrv_tollan::ContSrvResult_OutOfRange; // the file closes as it goes
    // Only the file is known here, not the type it was opened for, so ContType_Void is passed.
    // Files opened directly for ReadWrite come through here too.
    return work_->closeDataFile(std::move(file), ContSrv_tollan::ContType_Void);
}

// ---- waveform files ----------------------------------------------------------------------------

std::unique_ptr<ContSrv_tollan::WaveformFile> JobTools::openWaveformDataFile(UINT32 number, UINT32 mode) {
    return work_ ? work_->openWaveformFile(number, mode) : nullptr;
}

std::unique_ptr<ContSrv_tollan::WaveformData> JobTools::catchWaveformData(ContSrv_tollan::WaveformFile* file) {
    // Not open: the file's result becomes 61; cut short: 35. Both give null.
    return file ? file->openWaveformData() : nullptr;
}

ContSrv_tollan::_ContSrvResult JobTools::releaseWaveformData(ContSrv_tollan::WaveformFile* file, std::unique_ptr<ContSrv_tollan::WaveformData> data) {
    if (!file) return ContSrv_tollan::ContSrvResult_BadFile;
    return file->closeData(std::move(data));
}

ContSrv_tollan::_ContSrvResult JobTools::closeWaveformDataFile(std::unique_ptr<ContSrv_tollan::WaveformFile> file) {
    // With a file but no work area the caller still loses the file: it is destroyed with the
    // parameter, although the answer is OutOfRange.
    if (!file || !work_) return ContSrv_tollan::ContSrvResult_OutOfRange;
    return work_->closeWaveformFile(std::move(file));
}

UINT32 JobTools::setRelatedWaveformFile(UINT32 voiceNumber, std::vector<UINT32> const& waveformNumbers) {
    if (!work_) return JobResult_Failed;
    return work_->setRelatedWaveformFiles(voiceNumber, waveformNumbers, true) == ContSrv_tollan::ContSrvResult_Success
               ? JobResult_Done
               : JobResult_Failed;
}

UINT32 JobTools::getLastSampleVoiceNumber(UINT32& number) {
    if (!work_) return JobResult_Failed;
    // Preset to Void so that a successful call that found no number is still recognised as a
    // failure. The caller's variable is written only after both checks pass.
    UINT32 n = ContSrv_tollan::ContentNumber_Void;
    if (work_->getLastSampleVoice(n) != ContSrv_tollan::ContSrvResult_Success || n == ContSrv_tollan::ContentNumber_Void) return JobResult_Failed;
    number = n;
    return JobResult_Done;
}

// ---- content numbers ---------------------------------------------------------------------------

UINT32 JobTools::getVoiceContentNumber(UINT8 msb, UINT8 lsb, UINT8 program) {
    // One byte each: msb in bits 16-23, lsb in bits 8-15, program in bits 0-7, so different
    // triples never share a number. For example 63, 64, 5 gives (63 * 256 + 64) * 256 + 5 =
    // 4145157.
    return (UINT32(msb) * 256 + lsb) * 256 + program;
}

UINT32 JobTools::getVoiceContentNumber(UINT8 bankIndex, UINT8 program) {
    // The index is checked against the table before it is used, and callers must treat Void as no
    // content.
    if (bankIndex >= voiceBankSelTable.size()) return ContSrv_tollan::ContentNumber_Void;
    VoiceBankSel const& bank = voiceBankSelTable[bankIndex];
    return getVoiceContentNumber(bank.msb, bank.lsb, program);
}

// Performances are numbered in one run, 128 to a bank, and the msb plays no part. LSB 65 with
// program 10 gives 10 + (65 - 64) * 128 = 138. Numbers are unique only while program stays below
// 128, since 128 in one bank equals 0 in the next.
UINT32 JobTools::getPerfContentNumber(UINT8 /*msb*/, UINT8 lsb, UINT8 program) {
    // Bank LSBs below the first multi bank's wrap around as unsigned numbers, as
    // the subtraction always did.
    return program + (UINT32(lsb) - multiBankSelTable[0].lsb) * 128;
}

UINT32 JobTools::getPerfContentNumber(UINT8 bankIndex, UINT8 program) {
    // Index 2 is the last bank, whose LSB 66 starts at number 256; index 3 already gives Void.
    if (bankIndex >= multiBankSelTableSum) return ContSrv_tollan::ContentNumber_Void;
    MultiBankSel const& bank = multiBankSelTable[bankIndex];
    return getPerfContentNumber(bank.msb, bank.lsb, program);
}

// ---- content names -----------------------------------------------------------------------------

UINT32 JobTools::getVoiceContentName(UINT32 number, std::string& name) {
    if (!work_) return JobResult_Failed;
    return jobToolsNameResult(work_->getContentName(ContSrv_tollan::ContType_Voice, number, name));
}

UINT32 JobTools::getWaveformContentName(UINT32 number, UINT32 bank, std::string& name) {
    ContSrv_tollan::_ContType type;
    // The bank is judged before the work area, so a bad bank answers 24 even when no work area is
    // present. The number counts within the chosen bank.
    switch (bank) {
    case 0: type = ContSrv_tollan::ContType_PresetWaveform; break;
    case 1: type = ContSrv_tollan::ContType_Waveform; break;
    default: return JobResult_NotAcceptable;
    }
    if (!work_) return JobResult_Failed;
    return jobToolsNameResult(work_->getContentName(type, number, name));
}

UINT32 JobTools::getArpeggioContentName(UINT32 number, UINT32 bank, std::string& name) {
    ContSrv_tollan::_ContType type;
    switch (bank) {
    case 0: type = ContSrv_tollan::ContType_PresetArpeggio; break;
    case 1: type = ContSrv_tollan::ContType_Arpeggio; break;
    default: return JobResult_NotAcceptable;
    }
    if (!work_) return JobResult_Failed;
    return jobToolsNameResult(work_->getContentName(type, number, name));
}

UINT32 JobTools::getArpeggioContentName(UINT32 number, std::string& name) {
    // Splits one continuous number range into the two banks: 8191 is still preset 8191, while 8200
    // becomes user arpeggio 8.
    constexpr UINT32 userArpeggioFirst = 8192;
    if (number < userArpeggioFirst) return getArpeggioContentName(number, 0, name);
    return getArpeggioContentName(number - userArpeggioFirst, 1, name);
}

UINT32 JobTools::setTemplateName(UINT32 number, char const* name) {
    if (!work_) return JobResult_Failed;
    // Declared outside the branch because name may point into it below, and it has to live until
    // setContentName has returned.
    std::string text;
    if (!name) {
        MultiParameterModel* multi = liveMulti();
        if (!multi) return JobResult_Failed;
        text = jobToolsReadName<MultiParameterModel::NameSize>(multi->common.name);
        name = text.c_str();
    }
    return work_->setContentName(ContSrv_tollan::ContType_Multi, number, name, true) == ContSrv_tollan::ContSrvResult_Success ? JobResult_Done
                                                                                              : JobResult_Failed;
}

UINT32 JobTools::setVoiceContentName(UINT32 number, UINT32 part, char const* name, UINT32 category1Main,
                                     UINT32 category1Sub, UINT32 category2Main, UINT32 category2Sub) {
    if (!work_) return JobResult_Failed;
    std::string text;
    if (name) {
        text = name;
    } else {
        // The mask keeps the part within 0-15, so 17 addresses part 1. The part matters only when
        // no name is given.
        VoiceParameterModel* voice = liveVoice(part & 15);
        if (!voice) return JobResult_Failed;
        text = jobToolsReadName<VoiceParameterModel::NameSize>(voice->common.name);
        // With a null name the categories passed in are replaced too, so that name and categories
        // come from the same live voice.
        category1Main = jobToolsReadParam8(voice->common.param8, 0);
        category1Sub = jobToolsReadParam8(voice->common.param8, 1);
        category2Main = jobToolsReadParam8(voice->common.param8, 2);
        category2Sub = jobToolsReadParam8(voice->common.param8, 3);
    }
    // The categories become part of the text itself, so this must come before the name is stored.
    // It is also why a given name is copied into a string first.
    ContSrv_tollan::Work::addCategoryString(text, category1Main, category1Sub, category2Main, category2Sub);
    return work_->setContentName(ContSrv_tollan::ContType_Voice, number, text.c_str(), true) == ContSrv_tollan::ContSrvResult_Success
               ? JobResult_Done
               : JobResult_Failed;
}

UINT32 JobTools::setPerformanceContentName(UINT32 number, char const* name, UINT32 categoryMain,
                                           UINT32 categorySub) {
    if (!work_) return JobResult_Failed;
    std::string text;
    if (name) {
        text = name;
    } else {
        // As for voices, a null name takes both name and categories from the live multi, and the
        // passed categories are then ignored.
        MultiParameterModel* multi = liveMulti();
        if (!multi) return JobResult_Failed;
        text = jobToolsReadName<MultiParameterModel::NameSize>(multi->common.name);
        categoryMain = jobToolsReadParam8(multi->common.param8, 0);
        categorySub = jobToolsReadParam8(multi->common.param8, 1);
    }
    // A performance has one category pair, so the second pair of addCategoryString is filled with
    // this value.
    constexpr UINT32 noCategory = 0xFFFFFFFFu;
    ContSrv_tollan::Work::addCategoryString(text, categoryMain, categorySub, noCategory, noCategory);
    return work_->setContentName(ContSrv_tollan::ContType_Performance, number, text.c_str(), true) == ContSrv_tollan::ContSrvResult_Success
               ? JobResult_Done
               : JobResult_Failed;
}

// ---- mixing voices -----------------------------------------------------------------------------

UINT32 JobTools::copyMixingVoice(ContSrv_tollan::_ContType sourceType, UINT32 sourceMulti, UINT32 sourcePart,
                                 ContSrv_tollan::_ContType destinationType, UINT32 destinationMulti, UINT32 destinationPart) {
    if (!work_) return JobResult_ContentServerFailed;
    // The server's result for a full store, kept apart from the other failures because the user is
    // told about it.
    constexpr ContSrv_tollan::_ContSrvResult storeFull = 33;
    switch (work_->copyMixingVoice(sourceType, sourceMulti, sourcePart, destinationType, destinationMulti,
                                   destinationPart)) {
    case ContSrv_tollan::ContSrvResult_Success: return JobResult_Done;
    // Handed back by a job, this value makes the dispatch try the next receiver instead of ending
    // with an error.
    case ContSrv_tollan::ContSrvResult_OutOfRange: return JobResult_NotHandled;
    case storeFull:
        // The popup goes out on each full store; there is no switch for it as in
        // checkMixingVoiceStoreSpace. Without send tools the result code alone reports it.
        if (sendTools_) sendTools_->sendPopupMixingVoiceFull();
        return JobResult_MixingVoiceFull;
    default: return JobResult_ContentServerFailed;
    }
}

UINT32 JobTools::copyMixingVoiceAll(ContSrv_tollan::_ContType sourceType, UINT32 sourceMulti, ContSrv_tollan::_ContType destinationType,
                                    UINT32 destinationMulti) {
    // ContentNumber_All stands in for both part numbers, so results and the popup are handled
    // exactly as for a single copy.
    return copyMixingVoice(sourceType, sourceMulti, ContSrv_tollan::ContentNumber_All, destinationType, destinationMulti,
                           ContSrv_tollan::ContentNumber_All);
}

UINT32 JobTools::removeMixingVoice(ContSrv_tollan::_ContType type, UINT32 multi, UINT32 part) {
    if (!work_) return JobResult_ContentServerFailed;
    // Same mapping as in copyMixingVoice, but without a case for a full store, which falls under
    // the general failure.
    switch (work_->removeMixingVoice(type, multi, part)) {
    case ContSrv_tollan::ContSrvResult_Success: return JobResult_Done;
    case ContSrv_tollan::ContSrvResult_OutOfRange: return JobResult_NotHandled;
    default: return JobResult_ContentServerFailed;
    }
}

UINT32 JobTools::checkMixingVoiceStoreSpace(bool tell) {
    if (!work_) return JobResult_ContentServerFailed;
    UINT32 used = 0;
    UINT32 limit = 0;
    // The sum is taken over all multis, as the store limit is shared between them.
    if (work_->getMixingVoiceSum(ContSrv_tollan::ContType_Multi, ContSrv_tollan::ContentNumber_All, used, limit) != ContSrv_tollan::ContSrvResult_Success)
        return JobResult_ContentServerFailed;
    // Done means at least one more voice fits: with a limit of 16, 15 used passes and 16 used is
    // full.
    if (used < limit) return JobResult_Done;
    // Callers that only want to know pass false and get the same result code without a popup.
    if (tell && sendTools_) sendTools_->sendPopupMixingVoiceFull();
    return JobResult_MixingVoiceFull;
}

UINT32 JobTools::checkPresenceOfMixVoiceContent(UINT32 number) {
    if (!work_) return JobResult_ContentServerFailed;
    // Filled by the query and then dropped; only whether the query succeeds matters. Absent
    // content and a failing server give the same answer.
    ContSrv_tollan::_ContentInfo info;
    return work_->getContentInformation(ContSrv_tollan::ContType_Voice, number, info) == ContSrv_tollan::ContSrvResult_Success
               ? JobResult_Done
               : JobResult_ContentServerFailed;
}

UINT32 JobTools::setCurrentMultiNumber(UINT32 number) {
    // The answer is Done even without a work area, so a job cannot learn from it whether the
    // number was taken over.
    if (work_) work_->setCurrentMultiNumber(ContSrv_tollan::ContType_Multi, number);
    return JobResult_Done;
}

UINT32 JobTools::checkCopyVoiceInMultiStore() {
    // Here too the outcome of the work area's check is not passed on.
    if (work_) work_->checkCopyVoiceInMultiStore();
    return JobResult_Done;
}

} // namespace CMA_tollan
