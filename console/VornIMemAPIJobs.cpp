// The object's job commands: voices of any bank as bytes, storing voices and
// mixing voices, and the voice and mix initialisations. The jobs are the job
// assistant's; here the editor's state follows them (edit flags, baselines,
// undo history) and, online, the instrument gets the new edit buffer.
#include "console/VornIMemAPI.h"
#include "console/SynchronousBulkSender.h"

#include "console/EditorMidiMessages.h"
#include "console/InterfaceWait.h"
#include "console/MidiReceive.h"
#include "console/TimerThread.h"
#include "console/VornAssistant.h"
#include "console/VornJobAssistant.h"
#include "console/VornNameTables.h"
#include "console/VornPreferences.h"
#include "console/VornQObject.h"
#include "framework/memapi/ApiMutexScope.h"
#include "contents/files/ContTypes.h"
#include "framework/utilities/Utilities.h"

#include <QLoggingCategory>
#include <QScopedValueRollback>

#include <chrono>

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
// The instrument's store of a voice: the part (0 in voice mode), the bank's
// LSB and the program; its answer, the same message back, says it was stored.
constexpr VornEditorMidi_tollan::Address kJobsStoreVoice{0x70, 0x00, 0x00};
// One slice of the wait for the store's answer: the wait clock is read between slices.
constexpr int kJobsStoreWaitSliceMs = 20;
// The common blocks whose values go out before the edit buffer.
constexpr VornEditorMidi_tollan::Address kJobsResendFirst{0x64, 0x01, 0x00};
constexpr VornEditorMidi_tollan::Address kJobsResendSecond{0x64, 0x00, 0x00};

// When a store was asked and given up, on a clock no test scales.
qint64 jobsSteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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

QString VornIMemAPI_tollan::storeTarget(unsigned bank, int number) {
    const Vorn_Names::VoiceBankRow* row = Vorn_Names::voiceBank(bank);
    QString name = row ? QString::fromLatin1(row->name).toUpper() : QString::number(bank);
    // "Normal User 1" reads as the instrument shows it: "USER1".
    if (name.startsWith(QLatin1String("NORMAL USER "))) name = QStringLiteral("USER") + name.mid(12);
    return QStringLiteral("%1:%2").arg(name).arg(number + 1, 3, 10, QLatin1Char('0'));
}

void VornIMemAPI_tollan::takeStoreAnswers() {
    CMidiReceive* dispatcher = midiReceive();
    if (!dispatcher) return;
    for (const CMidiReceive::HeardChange& heard : dispatcher->takeHeardChanges())
        storeAnswerHeard(heard.address, heard.device, heard.data, heard.offline);
    // No store waits or may still be answered late: the receive side keeps nothing more.
    if (m_storeAnswers.size() == 0) dispatcher->keepHeardChanges(false);
}

void VornIMemAPI_tollan::storeAnswerHeard(const VornEditorMidi_tollan::Address& address, int device,
                                          const std::vector<UINT8>& data, bool offline) {
    CStoreAnswers::Heard const heard = m_storeAnswers.hear(device, address, data, jobsSteadyMs());
    switch (heard.what) {
    case CStoreAnswers::Heard::What::Nothing:
        return;
    case CStoreAnswers::Heard::What::Answer:
        if (offline) storeAnswerIntoModel(address, device, data);
        if (m_storeWait) m_storeWait->wake();
        return;
    case CStoreAnswers::Heard::What::OtherDevice:
        if (m_storeWait) m_storeWait->wake();
        return;
    case CStoreAnswers::Heard::What::LateAnswer:
        if (offline) storeAnswerIntoModel(address, device, data);
        // The user was told it failed: now what the instrument did after all.
        endStore(heard.ending);
        return;
    }
}

void VornIMemAPI_tollan::storeAnswerIntoModel(const VornEditorMidi_tollan::Address& address, int device,
                                              const std::vector<UINT8>& data) {
    VornAssistant_tollan* assistant = vornAssistant();
    if (!assistant) return;
    VornEditorMidi_tollan::CParameterChange answer;
    answer.setAddress(address);
    answer.setDeviceNumber(device);
    for (UINT8 byte : data) answer.insertData(byte);
    // Nothing of it goes back to the instrument, which sent it.
    TStopSendScope stopped(this, TStopSendScope::Reach::ThisThread);
    if (!assistant->receiveSysEx(UINT32(answer.length()), answer.message()))
        qCDebug(lcJobs) << "the model did not take the answer of a store heard off line";
}

Transfer::Ending VornIMemAPI_tollan::askInstrument(const Transfer::Ending& store,
                                                   const VornEditorMidi_tollan::Address& address,
                                                   const std::vector<UINT8>& data) {
    // Until the request went out nothing was asked: each reason says why not.
    Transfer::Ending ending = store;
    ending.outcome = Transfer::Outcome::NotStarted;
    IPrefsQuery* prefs = MAPI_prefs();
    CMidiReceive* dispatcher = midiReceive();
    VornQObject_tollan* told = companion();
    if (!dispatcher || !told) {
        ending.reason = Transfer::Reason::CannotListen;
        return ending;
    }
    // No preferences, no ports chosen.
    if (!prefs) {
        ending.reason = Transfer::Reason::NoPortChosen;
        return ending;
    }
    // The receive side keeps every parameter change once the model took it and
    // has the companion take them over on this thread, where the stores are kept.
    dispatcher->keepHeardChanges(true);
    int const device = Vorn_Prefs::value(prefs, Vorn_Prefs::kDeviceNumber);
    VornEditorMidi_tollan::CParameterChangeRequest request;
    request.setAddress(address);
    request.setDeviceNumber(device);
    for (UINT8 byte : data) request.insertData(byte);

    int const cutBefore = dispatcher->cutMessagesHeard();
    UINT32 const ticket = m_storeAnswers.ask({device, address, data}, store, jobsSteadyMs());
    if (MAPI_writeMIDI(request.message(), request.length()) < 0) {
        m_storeAnswers.forget(ticket);
        ending.reason = unsentReason();
        return ending;
    }
    ending.outcome = Transfer::Outcome::Failed;
    // The status bar says what the editor waits for.
    Transfer::Ending underWay = store;
    underWay.outcome = Transfer::Outcome::UnderWay;
    underWay.reason = Transfer::Reason::None;
    told->emitTransferEnded(underWay);
    bool confirmed = false;
    {
        // What runs meanwhile and what the caller guards against: InterfaceWait.h.
        // It lets go of the object's lock, which the receive side takes to hear
        // the answer and the shell holds while a menu command runs.
        TInterfaceWait waiting(this);
        QScopedValueRollback<TInterfaceWait*> current(m_storeWait, &waiting);
        // In slices, so that the wait clock (which tests scale) decides when it ends.
        confirmed = waiting.until(
            [&] { return m_storeAnswers.isAnswered(ticket) || m_storeAnswers.otherDevice(ticket) >= 0; },
            [this] { return voiceChangeWaitClock(); }, Vorn_Timing::scaledInterval(kStoreConfirmWaitMs),
            kJobsStoreWaitSliceMs) &&
            m_storeAnswers.isAnswered(ticket);
    }
    Bulk::RunAnswers answers;
    answers.otherDevice = m_storeAnswers.otherDevice(ticket);
    answers.editorDevice = device & 0x0F;
    answers.cut = dispatcher->cutMessagesHeard() - cutBefore;
    // Unanswered, it is kept: a late answer says what became of it, and confirms no other.
    m_storeAnswers.stopWaiting(ticket, jobsSteadyMs());
    if (confirmed) {
        ending.outcome = Transfer::Outcome::Done;
        ending.reason = Transfer::Reason::None;
        return ending;
    }
    Transfer::Ending const failed = Transfer::failed(store.kind, Bulk::kErrorTimeOut, answers);
    ending.reason = failed.reason;
    ending.otherDevice = failed.otherDevice;
    ending.editorDevice = failed.editorDevice;
    return ending;
}

Transfer::Reason VornIMemAPI_tollan::unsentReason() {
    // Sending stopped while parameters are written in bulk or a transfer runs.
    if (isStopSend()) return Transfer::Reason::Busy;
    switch (editorPorts()) {
    case Vorn_SyncEntry::EditorPorts::NotChosen:
        return Transfer::Reason::NoPortChosen;
    case Vorn_SyncEntry::EditorPorts::Missing:
        return Transfer::Reason::PortMissing;
    case Vorn_SyncEntry::EditorPorts::Connected:
        break;
    }
    return Transfer::Reason::SendFailed;
}

HRESULT VornIMemAPI_tollan::endStore(const Transfer::Ending& ending) {
    m_lastStoreEnding = ending;
    if (VornQObject_tollan* c = companion()) c->emitTransferEnded(ending);
    bool const stored = ending.outcome == Transfer::Outcome::Done || ending.outcome == Transfer::Outcome::DoneInEditorOnly;
    return stored ? S_OK : kStoreNotConfirmed;
}

HRESULT VornIMemAPI_tollan::storeVoiceOf(int part, VoiceBank::Bank bank, int number) {
    m_lastStoreEnding = {};
    // On line or off line is decided once, here, from the state the status bar
    // shows: a store asked on line stays one to its end, whatever the
    // heart-beat finds while it waits (its answer then still stores the voice
    // here), and one asked off line is made in the editor only.
    bool const online = isOnline();
    Transfer::Ending ending{Transfer::Kind::StoreVoice, Transfer::Outcome::Refused};
    ending.target = storeTarget(unsigned(bank), number);
    // Refused before anything is asked: no part, or no slot the voice can go to.
    if (part >= 0 && !jobsPart(part)) {
        ending.reason = Transfer::Reason::NoSuchPart;
        return endStore(ending);
    }
    unsigned msb = 0, lsb = 0;
    bool const writable = part < 0 ? CVornJobAssistant::canStoreVoice(int(bank))
                                   : CVornJobAssistant::canStoreMixVoice(int(bank));
    if (number < 0 || number > 0x7F || !writable ||
        CVornJobAssistant::voiceNumber(int(bank), number) == ContSrv_tollan::ContentNumber_Void ||
        FAILED(MAPI_getVoiceMSBLSBFromBank(unsigned(bank), &msb, &lsb))) {
        ending.reason = Transfer::Reason::NoSuchSlot;
        return endStore(ending);
    }
    int const voicePart = part < 0 ? 0 : part;
    if (online) {
        // The instrument stores first; its answer stores the voice here too.
        ending = askInstrument(ending, kJobsStoreVoice, {UINT8(voicePart), UINT8(lsb & 0x7F), UINT8(number)});
        if (ending.outcome != Transfer::Outcome::Done) return endStore(ending);
    } else {
        ApiMutexScope lock(m_apiMutex.get());
        VornAssistant_tollan* assistant = vornAssistant();
        // A voice that was not stored is not selected either.
        bool const stored = assistant && (part < 0 ? assistant->storeVoice(int(bank), number)
                                                   : assistant->storeMixVoice(part, int(bank), number));
        if (!stored) {
            ending.outcome = Transfer::Outcome::Failed;
            ending.reason = Transfer::Reason::NotStoredInEditor;
            return endStore(ending);
        }
        // Off line the editor keeps it, and says the instrument has not got it.
        ending.outcome = Transfer::Outcome::DoneInEditorOnly;
        ending.reason = Transfer::Reason::NotSent;
    }
    HRESULT const result = endStore(ending);
    // Then the part selects the stored voice, outside the mutex: the voice change
    // may wait for the receive side, which takes it. The answer stays the store's.
    if (FAILED(MAPI_voiceChange(voicePart, msb, lsb, unsigned(number), true, false)))
        qCWarning(lcJobs) << "the stored voice" << ending.target << "was not selected on part" << voicePart + 1;
    return result;
}

HRESULT VornIMemAPI_tollan::MAPI_storeVoice(VoiceBank::Bank bank, int number) {
    return storeVoiceOf(-1, bank, number);
}

HRESULT VornIMemAPI_tollan::MAPI_storeMixVoice(int part, VoiceBank::Bank bank, int number) {
    return storeVoiceOf(part, bank, number);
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
