/*
 * Checks an editor command's bank, program, part and flags, packs them into the small integers and
 * masks the controller's jobs take, and reduces each result to true or false. Voice
 * initialisations go to two jobs looked up in the model at construction, while stores and reflects
 * go through a client interface built on the event port manager. Single voices take a third way,
 * as content files opened through the model's job tools. Model, work and manager may each be null,
 * so an operation tests the pointers it cannot do without and fails when one is missing.
 */
#include "console/VornJobAssistant.h"

#include "contents/files/ContTypes.h"
#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/server/Work.h"
#include "instrument/assistant/Assistant.h"
#include "instrument/controller/ClientInterface.h"
#include "instrument/controller/CoreModel.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/controller/JobReceiver.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/jobs/VoiceJobs.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/BankSelect.h"
#include "services/events/UDebug.h"

#include <vector>

namespace {

// The result that counts as success throughout; storeMix is the one place that accepts another
// value as well.
constexpr UINT32 kJobDone = 1;
// "Program Number" of the additional model's multi node.
constexpr UINT32 kJobMultiProgramNumber = 0;
// Multi numbers travel as one byte.
constexpr int kJobMultiNumberMax = 0xFF;

constexpr bool jobBankValid(int bank) {
    return bank >= 0 && bank < CVornJobAssistant::kBankSum;
}

// Builds the number as msb, lsb and program, one byte each, with the program byte left zero. Bank
// 9 has msb 63 and lsb 9, so its base is 0x3F0000 | 0x0900 = 0x3F0900.
constexpr UINT32 jobBankBase(int bank) {
    return jobBankValid(bank) ? (UINT32(CMA_tollan::voiceBankSelTable[bank].msb) << 16) |
                                    (UINT32(CMA_tollan::voiceBankSelTable[bank].lsb) << 8)
                              : ContSrv_tollan::ContentNumber_Void;
}

// The bases the editor's banks have, tied to the controller's bank table.
static_assert(jobBankBase(0) == 0x3F0000 && jobBankBase(7) == 0x3F0700 && jobBankBase(8) == 0x3F0800 &&
              jobBankBase(9) == 0x3F0900 && jobBankBase(10) == 0x3F0A00 && jobBankBase(11) == 0 &&
              jobBankBase(12) == 0x7F0000 && jobBankBase(13) == 0x3F2000 && jobBankBase(14) == 0x3F2800 &&
              jobBankBase(15) == 0x3F3C00);
// jobBankValid limits the index by kBankSum while the lookup reads the controller's table, so both
// sizes have to agree.
static_assert(CVornJobAssistant::kBankSum == int(CMA_tollan::voiceBankSelTableSum));

// Mask needs at least count bits, or the upper flags are lost in the cast. Flags 0 and 2 set give
// 1 | 4 = 5.
template <class Mask> Mask jobMask(const bool* flags, int count) {
    Mask mask = 0;
    if (!flags) return mask;
    for (int n = 0; n < count; ++n)
        if (flags[n]) mask = static_cast<Mask>(mask | (Mask(1) << n));
    return mask;
}

// The first job of the event that is of the wanted class.
template <class Job> Job* jobFind(CMA_tollan::Assistant* model, UINT32 event) {
    // Several receivers may be registered for one event, so the class decides which is taken. The
    // pointer returned still belongs to the model's side; null means no model or no receiver of
    // that class.
    if (!model) return nullptr;
    std::vector<CMA_tollan::JobReceiver*> jobs;
    model->getJobReceiver(event, jobs);
    for (CMA_tollan::JobReceiver* job : jobs)
        if (auto* wanted = dynamic_cast<Job*>(job)) return wanted;
    return nullptr;
}

UINT8 jobFlag(bool on) {
    return on ? 1 : 0;
}

} // namespace

CVornJobAssistant::CVornJobAssistant(CMA_tollan::Assistant* model, ContSrv_tollan::Work* work,
                                     EvtSrv_tollan::EventPortManager* manager)
    : m_work(work) {
    // With a null model the tools stay null, and reading or writing single voices then answers
    // false.
    if (model) m_tools = model->getJobTools();
    if (manager) m_client = std::make_unique<CMA_tollan::ClientInterface>(manager, nullptr);
    m_initNormal = jobFind<CMA_tollan::JobVoiceInitNormal>(model, CMA_tollan::EvtTyp_JobVoiceInit_Normal);
    m_initDrum = jobFind<CMA_tollan::JobVoiceInitDrum>(model, CMA_tollan::EvtTyp_JobVoiceInit_Drum);
    // The model registers both jobs before anyone can ask for them: without them
    // the model is not the editor's, and no voice can be initialised.
    if (!hasVoiceInitJobs())
        UDebug::dumpError("CVornJobAssistant:: the model has no %s voice initialisation job.\n",
                          m_initNormal ? "drum" : "normal");
}

CVornJobAssistant::~CVornJobAssistant() = default;

// ---- voice numbers -----------------------------------------------------------------------------

UINT32 CVornJobAssistant::bankBase(int bank) {
    return jobBankBase(bank);
}

// The program check keeps the sum inside the bank: base 0x3F0800 plus 256 would be 0x3F0900, the
// first voice of bank 9. A valid case is bank 14, program 3, which gives 0x3F2803.
UINT32 CVornJobAssistant::voiceNumber(int bank, int program) {
    if (!jobBankValid(bank) || program < 0 || program >= int(CMA_tollan::voiceProgramNumberSum[bank]))
        return ContSrv_tollan::ContentNumber_Void;
    return jobBankBase(bank) + UINT32(program);
}

bool CVornJobAssistant::canStoreVoice(int bank) {
    return bank == 8 || bank == 9 || bank == 10 || bank == 14;
}

// A mixing voice may also go to the bank of the current multi's own voices, which a plain voice
// store refuses.
bool CVornJobAssistant::canStoreMixVoice(int bank) {
    return canStoreVoice(bank) || bank == kMixingVoiceBank;
}

UINT8 CVornJobAssistant::elementMask(const bool* elementFlags) {
    return jobMask<UINT8>(elementFlags, kElementFlagSum);
}

UINT16 CVornJobAssistant::partMask(const bool* partFlags) {
    return jobMask<UINT16>(partFlags, kPartSum);
}

UINT8 CVornJobAssistant::audioInputMask(const bool* audioInputFlags) {
    return jobMask<UINT8>(audioInputFlags, kAudioInputSum);
}

// ---- initialisations -----------------------------------------------------------------------------

bool CVornJobAssistant::voiceInitNormal(int part, bool all, bool wave, bool common, const bool* elementFlags) {
    if (!m_initNormal || part < 0 || part >= kPartSum) return false;
    return m_initNormal->initialize(UINT32(part), jobFlag(all), jobFlag(wave), jobFlag(common),
                                    elementMask(elementFlags)) == kJobDone;
}

bool CVornJobAssistant::voiceInitDrum(int part, bool all, bool wave, bool common, const bool* keyFlags) {
    if (!m_initDrum || part < 0 || part >= kPartSum) return false;
    // Without flags no key is chosen.
    return m_initDrum->initialize(UINT32(part), jobFlag(all), jobFlag(wave), jobFlag(common),
                                  keyFlags ? UINT8(kDrumKeySum) : UINT8(0), keyFlags) == kJobDone;
}

bool CVornJobAssistant::mixInit(bool all, bool gm, bool common, const bool* partFlags,
                                const bool* audioInputFlags) {
    if (!m_client) return false;
    return m_client->jobMixInit(jobFlag(all), jobFlag(gm), jobFlag(common), partMask(partFlags),
                                audioInputMask(audioInputFlags)) == kJobDone;
}

// ---- stores ---------------------------------------------------------------------------------------

bool CVornJobAssistant::storeVoice(int bank, int program) {
    // The voice number is computed here just to test the program's range; the job itself receives
    // bank and program separately.
    if (!m_client || !canStoreVoice(bank) || voiceNumber(bank, program) == ContSrv_tollan::ContentNumber_Void)
        return false;
    return m_client->storeVoice(UINT8(bank), UINT8(program)) == kJobDone;
}

bool CVornJobAssistant::storeMixVoice(int part, int bank, int program) {
    if (!m_client || part < 0 || part >= kPartSum || !canStoreMixVoice(bank) ||
        voiceNumber(bank, program) == ContSrv_tollan::ContentNumber_Void)
        return false;
    return m_client->storeMixVoice(UINT32(part), UINT8(bank), UINT8(program)) == kJobDone;
}

// ---- multis ----------------------------------------------------------------------------------------

bool CVornJobAssistant::reflectMulti(int number) {
    // The upper limit guards the UINT8 casts below: without it multi 256 would turn into multi 0.
    if (!m_client || !m_work || number < 0 || number > kJobMultiNumberMax) return false;
    // The work and, where there is one, the additional model learn the number before the job runs.
    // A missing core or additional model is no failure; that step is skipped and the multi is
    // still reflected.
    m_work->setCurrentMultiNumber(ContSrv_tollan::ContType_Multi, UINT32(number));
    CMA_tollan::CoreModel* core = m_tools ? m_tools->getCoreModel() : nullptr;
    if (CMA_tollan::AdditionalParameterModel* additional = core ? core->additional() : nullptr)
        additional->multi.param8.set(UINT8(number), kJobMultiProgramNumber, true);
    return m_client->reflectMulti(UINT8(number), true) == kJobDone;
}

bool CVornJobAssistant::storeMix(int reflectNumber, int storeNumber) {
    if (!m_client || !m_work || storeNumber < 0 || storeNumber > kJobMultiNumberMax) return false;
    ContSrv_tollan::_ContSrvResult const removed =
        m_work->removeContent(ContSrv_tollan::ContType_Multi, UINT32(storeNumber));
    // UnusedRecord means the slot held nothing to remove, which is as good as a removal here. Any
    // other result stops the store.
    if (removed != ContSrv_tollan::ContSrvResult_Success && removed != ContSrv_tollan::ContSrvResult_UnusedRecord)
        return false;
    // Storing an edit buffer that did not take the multi would keep the wrong one.
    if (!reflectMulti(reflectNumber)) return false;
    // Unlike the other jobs, this one has two good results, 0 and 1, so comparing with kJobDone
    // alone would report some successful stores as failed.
    UINT32 const stored = m_client->storeMix(UINT8(storeNumber), true, true);
    return stored == 0 || stored == kJobDone;
}

bool CVornJobAssistant::reflectPresetMulti(UINT16 number, bool wantReply) {
    return m_client && m_client->reflectPresetMulti(number, wantReply) == kJobDone;
}

bool CVornJobAssistant::reflectInitialMulti(UINT16 number, bool wantReply) {
    return m_client && m_client->reflectInitialMulti(number, wantReply) == kJobDone;
}

// ---- single voices ----------------------------------------------------------------------------------

bool CVornJobAssistant::getBankVoice(ContSrv_tollan::Data& holder, int bank, int program) {
    UINT32 const number = voiceNumber(bank, program);
    if (!m_tools || number == ContSrv_tollan::ContentNumber_Void) return false;
    std::unique_ptr<ContSrv_tollan::DataFile> file =
        m_tools->openContentDataFile(ContSrv_tollan::ContType_Voice, number, ContSrv_tollan::OpenMode_Read);
    if (!file) return true;
    // The data is held by its own pointer once caught, so the file can be closed before the data
    // is looked at. That way the file is also closed when there was no data to catch.
    std::unique_ptr<ContSrv_tollan::Data> data = m_tools->catchContentData(file.get());
    m_tools->closeContentDataFile(std::move(file));
    if (!data) return false;
    holder.rewind();
    UINT32 const size = data->getSize();
    if (size == 0) return true;
    return holder.write(data->getPointer(), size) == size;
}

bool CVornJobAssistant::setBankVoice(const char* name, ContSrv_tollan::Data& holder, int bank, int program) {
    UINT32 const number = voiceNumber(bank, program);
    if (!m_tools || !m_work || !name || number == ContSrv_tollan::ContentNumber_Void) return false;
    // Only the bytes from the holder's current position count. A holder that has been read to its
    // end therefore asks for a removal.
    UINT32 const size = holder.getRestSize();
    // The results of the removals are not looked at, so clearing a voice that does not exist
    // answers true as well.
    if (size == 0) {
        if (bank == kMixingVoiceBank)
            m_work->removeMixingVoice(ContSrv_tollan::ContType_Multi, 0, UINT32(program));
        else
            m_work->removeContent(ContSrv_tollan::ContType_Voice, number);
        return true;
    }
    // The data released to the file is handed over with its ownership, while the holder stays with
    // the caller, so the bytes go into a separate object first.
    auto copy = std::make_unique<ContSrv_tollan::Data>(ContSrv_tollan::OpenMode_Write, size);
    if (copy->write(holder.convertToPointer(holder.tell()), size) != size) return false;
    std::unique_ptr<ContSrv_tollan::DataFile> file =
        m_tools->openContentDataFile(ContSrv_tollan::ContType_Voice, number, ContSrv_tollan::OpenMode_Write);
    if (!file) return false;
    // The result is kept and checked after the close, so a failed release does not leave the file
    // open.
    ContSrv_tollan::_ContSrvResult const released = m_tools->releaseContentData(file.get(), std::move(copy));
    m_tools->closeContentDataFile(std::move(file));
    // A voice whose bytes did not reach the file is not named as if it had.
    if (released != ContSrv_tollan::ContSrvResult_Success) return false;
    m_work->setContentName(ContSrv_tollan::ContType_Voice, number, name, false);
    return true;
}
