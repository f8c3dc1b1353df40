// The object's job commands: voices of any bank as bytes, storing voices and
// mixing voices, and the voice and mix initialisations. The jobs are the job
// assistant's; here the editor's state follows them (edit flags, baselines,
// undo history) and, online, the instrument gets the new edit buffer.
#include "console/VornIMemAPI.h"
#include "console/SynchronousBulkSender.h"

#include "console/EditorMidiMessages.h"
#include "console/VornAssistant.h"
#include "console/VornQObject.h"
#include "framework/memapi/ApiMutexScope.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcJobs, "tollan.console.jobs")

constexpr int kJobsPartSum = 16;
constexpr int kJobsAudioInputSum = 2;
constexpr unsigned int kJobsAllDirty = 0xFFFFFFFFu;
// kEditFlag/kVoice of a part.
constexpr short kJobsEditFlagBlock = 215;
constexpr short kJobsEditFlagVoice = 4;
// The edit buffer of the current mode, as a bulk type.
constexpr int kJobsBulkEditBuffer = 12;
// The common blocks whose values go out before the edit buffer.
constexpr VornEditorMidi_tollan::Address kJobsResendFirst{0x64, 0x01, 0x00};
constexpr VornEditorMidi_tollan::Address kJobsResendSecond{0x64, 0x00, 0x00};

bool jobsPart(int part) {
    return part >= 0 && part < kJobsPartSum;
}

bool jobsChosen(bool all, const bool* flags, int n) {
    return all || (flags && flags[n]);
}

void jobsWrite(VornIMemAPI_tollan& object, short block, short parameter, short part, int value) {
    object.MAPI_setIndParam(block, parameter, part, value, kJobsAllDirty, IMemAPI::EPostAction_Default);
}

// After an initialisation the instrument gets the whole edit buffer again.
void jobsResendEditBuffer(VornIMemAPI_tollan& object) {
    { TStopSendScope stopped(&object, TStopSendScope::Reach::Everywhere); }
    VornQObject_tollan* companion = object.companion();
    if (companion) emit companion->waitBulk(true);
    object.MAPI_parameterChangeSend(kJobsResendFirst);
    object.MAPI_parameterChangeSend(kJobsResendSecond);
    object.MAPI_abortBulk();
    const bool prepared = object.MAPI_prepareBulk(Bulk::BulkType(kJobsBulkEditBuffer)) == S_OK;
    const HRESULT sent = prepared ? object.MAPI_sendNextBulk() : E_FAIL;
    if (sent == S_OK) return;
    // Only a transfer under way ends with a bulk end that takes the wait down.
    if (sent < 0) {
        qCWarning(lcJobs) << "the edit buffer could not be sent again:"
                          << (prepared ? "the transfer did not start" : "nothing to prepare");
        object.MAPI_abortBulk();
    }
    if (companion) emit companion->waitBulk(false);
}

// The part after a voice initialisation: no edits, a new baseline, no undo.
HRESULT jobsVoiceInitialised(VornIMemAPI_tollan& object, int part) {
    jobsWrite(object, kJobsEditFlagBlock, kJobsEditFlagVoice, short(part), 0);
    object.MAPI_flushUndoBuffers();
    object.MAPI_initialVoiceParam(part);
    if (object.isOnline()) jobsResendEditBuffer(object);
    return S_OK;
}

} // namespace

HRESULT VornIMemAPI_tollan::MAPI_getBankVoiceParam(QByteArray& data, VoiceBank::Bank bank, int number) {
    VornAssistant_tollan* assistant = vornAssistant();
    return assistant && assistant->getBankVoiceData(data, int(bank), number) ? S_OK : E_FAIL;
}

HRESULT VornIMemAPI_tollan::MAPI_setBankVoiceParam(const char* name, QByteArray& data, VoiceBank::Bank bank,
                                                   int number) {
    VornAssistant_tollan* assistant = vornAssistant();
    if (!assistant || !name) return E_FAIL;
    if (!assistant->setBankVoiceData(name, data, int(bank), number)) return E_FAIL;
    // Online the instrument gets the voice too, with the rest of the batch
    // when the caller starts the synchronous bulk send.
    if (isOnline() && m_bulkSender) m_bulkSender->addRequest(bank, SINT32(number));
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_storeVoice(VoiceBank::Bank bank, int number) {
    {
        ApiMutexScope lock(m_apiMutex.get());
        VornAssistant_tollan* assistant = vornAssistant();
        // A voice that was not stored is not selected either.
        if (!assistant || !assistant->storeVoice(int(bank), number)) return E_FAIL;
    }
    // Outside the mutex: the voice change may wait for the receive side, which takes it.
    unsigned msb = 0, lsb = 0;
    if (FAILED(MAPI_getVoiceMSBLSBFromBank(unsigned(bank), &msb, &lsb))) return E_FAIL;
    return MAPI_voiceChange(0, msb, lsb, unsigned(number), true, false);
}

HRESULT VornIMemAPI_tollan::MAPI_storeMixVoice(int part, VoiceBank::Bank bank, int number) {
    {
        ApiMutexScope lock(m_apiMutex.get());
        VornAssistant_tollan* assistant = vornAssistant();
        if (!assistant || !assistant->storeMixVoice(part, int(bank), number)) return E_FAIL;
    }
    unsigned msb = 0, lsb = 0;
    if (FAILED(MAPI_getVoiceMSBLSBFromBank(unsigned(bank), &msb, &lsb))) return E_FAIL;
    return MAPI_voiceChange(part, msb, lsb, unsigned(number), true, false);
}

HRESULT VornIMemAPI_tollan::MAPI_mixInit(bool allParts, bool gm, bool common, bool* partFlags,
                                         bool* audioInputFlags, bool setOutputSelect, bool fromPresetMulti,
                                         int presetMultiNumber) {
    VornAssistant_tollan* assistant = vornAssistant();
    if (!assistant) return E_FAIL;
    if (fromPresetMulti) {
        if (presetMultiNumber < 0 || presetMultiNumber > 0xFFFF ||
            !assistant->reflectInitialMulti(UINT16(presetMultiNumber), false))
            return E_FAIL;
    } else if (!assistant->mixInit(allParts, gm, common, partFlags, audioInputFlags)) {
        return E_FAIL;
    }
    if (setOutputSelect) {
        for (int part = 0; part < kJobsPartSum; ++part)
            if (jobsChosen(allParts, partFlags, part)) setOutputSelectVNET(part, true);
        for (int input = 0; input < kJobsAudioInputSum; ++input)
            if (jobsChosen(allParts, audioInputFlags, input)) setOutputSelectVNET(input, false);
    }
    MAPI_initialMultiParam();
    for (int part = 0; part < kJobsPartSum; ++part)
        if (jobsChosen(allParts, partFlags, part))
            jobsWrite(*this, kJobsEditFlagBlock, kJobsEditFlagVoice, short(part), 0);
    MAPI_flushUndoBuffers();
    if (isOnline()) jobsResendEditBuffer(*this);
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_voiceInitNormal(int part, bool all, bool wave, bool common, bool* elementFlags) {
    VornAssistant_tollan* assistant = vornAssistant();
    if (!assistant || !jobsPart(part) || !assistant->voiceInitNormal(part, all, wave, common, elementFlags))
        return E_FAIL;
    return jobsVoiceInitialised(*this, part);
}

HRESULT VornIMemAPI_tollan::MAPI_voiceInitDrum(int part, bool all, bool wave, bool common, bool* keyFlags) {
    VornAssistant_tollan* assistant = vornAssistant();
    if (!assistant || !jobsPart(part) || !assistant->voiceInitDrum(part, all, wave, common, keyFlags))
        return E_FAIL;
    return jobsVoiceInitialised(*this, part);
}
