#include "console/VornQObject.h"

#include "console/AsyncManager.h"
#include "console/VornAssistant.h"
#include "console/IdentityRequest.h"
#include "console/MidiReceive.h"
#include "console/SynchronousBulkSender.h"
#include "console/TimerThread.h"
#include "console/VornIMemAPI.h"
#include "console/VornPreferences.h"
#include "console/VornSyncEntry.h"
#include "framework/appserver/MarshallEvent.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"

#include <QApplication>
#include <QEvent>
#include <QString>
#include <QTimer>

namespace {

// Editor state (block 216) and edit flags (block 215).
constexpr short kCompanionBlockEditorState = 216;
constexpr short kCompanionParamMode = 1;
constexpr short kCompanionParamOnline = 3;
constexpr int kCompanionOffline = 0;
constexpr int kCompanionConnected = 1;
constexpr int kCompanionOnline = 2;
constexpr short kCompanionBlockEditFlag = 215;
constexpr short kCompanionEditFlagAll = 1;
constexpr short kCompanionEditFlagGlobal = 2;
constexpr short kCompanionEditFlagMulti = 3;
constexpr short kCompanionEditFlagVoice = 4;
// The multi part's insertion switch and the arpeggio part's switch.
constexpr short kCompanionBlockMultiPart = 47;
constexpr short kCompanionParamInsertionSwitch = 55;
constexpr short kCompanionBlockArpeggioPart = 53;
constexpr short kCompanionParamArpeggioSwitch = 1;
constexpr short kCompanionParts = 16;

} // namespace

VornQObject_tollan::VornQObject_tollan(VornIMemAPI_tollan* memApi)
    : ModelServiceQObject_tollan(memApi), m_memApi(memApi) {
    Bulk::registerBulkMetaTypes();
    Transfer::registerMetaType();
    qRegisterMetaType<QList<IMemAPI::TSingleBaseAddress>>("QList<IMemAPI::TSingleBaseAddress>");

    for (int kind = 0; kind < 4; ++kind)
        DSL_registerExtension(QString::fromLatin1(kDocumentExtensions[kind]),
                              QString::fromLatin1(kDocumentDescriptions[kind]));

    // The heart-beat tick runs on this object's thread (queued from the timer's).
    m_heartBeatTimer = std::make_unique<CTimerThread_tollan>(kHeartBeatIntervalMs);
    connect(m_heartBeatTimer.get(), &CTimerThread_tollan::timeOut, this, &VornQObject_tollan::heartBeatTimeOut,
            Qt::AutoConnection);
    m_heartBeatTimer->start(QThread::InheritPriority);
    m_heartBeatTimer->startTimer();

    // The bulk time-out runs on the timer's thread and reports through the
    // marshalling of emitBulkError.
    m_bulkTimer = std::make_unique<CTimerThread_tollan>(kBulkTimeOutMs);
    connect(m_bulkTimer.get(), &CTimerThread_tollan::timeOut, this, &VornQObject_tollan::bulkTimeOut,
            Qt::DirectConnection);
    m_bulkTimer->start(QThread::InheritPriority);
}

VornQObject_tollan::~VornQObject_tollan() {
    m_heartBeatTimer.reset();
    m_bulkTimer.reset();
    endPoll();
    if (m_undoTimer) {
        m_undoTimer->disconnect();
        m_undoTimer->stop();
        m_undoTimer.reset();
    }
}

VornIMemAPI_tollan* VornQObject_tollan::memApi() const {
    return owner() ? m_memApi : nullptr;
}

void VornQObject_tollan::initialize() {
    VornIMemAPI_tollan* api = memApi();
    // Once: the undo timer is its mark.
    if (!api || m_undoTimer) return;
    CSimpleNotifier_tollan::Create(*api, this, QStringLiteral("00kEditorState/kMode"), -1,
                                   SLOT(changingMode(int)));
    CSimpleNotifier_tollan::Create(*api, this, QStringLiteral("00kEditFlag/kAll"), -1, SLOT(editFlagChanged(int)));
    CSimpleNotifier_tollan::Create(*api, this, QStringLiteral("00kEditorState/kOnline"), 0,
                                   SLOT(onlineStateSeen(int)));
    api->MAPI_assignServer(this, -1, -1, -1);

    m_undoTimer = std::make_unique<QTimer>();
    // One step per burst: the timer is restarted by every change of the burst.
    m_undoTimer->setSingleShot(true);
    connect(m_undoTimer.get(), &QTimer::timeout, this, &VornQObject_tollan::newUndoAction);

    {
        // The poll calls the object's virtual functions: not while a constructor
        // (the object's own, or a subclass's after it) may still be running.
        std::lock_guard<std::mutex> lock(m_pollMutex);
        if (!m_activeSense && !m_pollEnded) {
            m_activeSense = std::make_unique<ActiveSenseRequest>(api);
            if (m_pollStartWanted || !api->isThreadStartHeld()) m_activeSense->startPolling();
        }
    }

    m_heartBeatFlag.store(false);
    if (m_heartBeatTimer) m_heartBeatTimer->startTimer();

    objectStartNetworkOutput();
}

void VornQObject_tollan::initializeBridge(QObject* object) {
    if (auto* companion = qobject_cast<VornQObject_tollan*>(object)) companion->initialize();
}

ActiveSenseRequest* VornQObject_tollan::activeSense() const {
    std::lock_guard<std::mutex> lock(m_pollMutex);
    return m_activeSense.get();
}

void VornQObject_tollan::startPoll() {
    std::lock_guard<std::mutex> lock(m_pollMutex);
    if (m_pollEnded) return;
    if (m_activeSense)
        m_activeSense->startPolling();
    else
        m_pollStartWanted = true;
}

void VornQObject_tollan::endPoll() {
    std::unique_ptr<ActiveSenseRequest> poll;
    {
        std::lock_guard<std::mutex> lock(m_pollMutex);
        m_pollEnded = true;
        poll = std::move(m_activeSense);
    }
    // Joined without the poll mutex: the poll thread may wait for the API
    // mutex, whose holder may be about to take the poll mutex.
    poll.reset();
}

void VornQObject_tollan::stopThreads() {
    // The poll object goes; the timers stay (arming them later is harmless) but
    // their threads end.
    endPoll();
    if (m_heartBeatTimer) {
        m_heartBeatTimer->stopTimer();
        m_heartBeatTimer->stopThread();
    }
    if (m_bulkTimer) {
        m_bulkTimer->stopTimer();
        m_bulkTimer->stopThread();
    }
}

// ---- Timers ----------------------------------------------------------------------------------

void VornQObject_tollan::startHeartBeatTimer() {
    m_heartBeatFlag.store(false);
    if (m_heartBeatTimer) m_heartBeatTimer->startTimer();
}

void VornQObject_tollan::ownAnswerHeard() {
    m_ownAnswers.fetch_add(1);
    startHeartBeatTimer();
}

void VornQObject_tollan::stopHeartBeatTimer() {
    if (m_heartBeatTimer) m_heartBeatTimer->stopTimer();
}

void VornQObject_tollan::startBulkTimer() {
    if (m_bulkTimer) m_bulkTimer->startTimer();
}

void VornQObject_tollan::stopBulkTimer() {
    if (m_bulkTimer) m_bulkTimer->stopTimer();
}

void VornQObject_tollan::startUndoTimer() {
    if (!m_undoTimer) return;
    m_undoTimer->stop();
    m_undoTimer->start(QApplication::cursorFlashTime() / 2 + 1);
}

void VornQObject_tollan::newUndoAction() {
    if (m_undoTimer) objectNewUndoAction();
}

void VornQObject_tollan::heartBeatTimeOut() {
    // Answers of the editor's device number since the last tick: a tick comes
    // only after a whole period without one (each answer postpones it).
    UINT32 const answers = m_ownAnswers.load();
    bool const silent = answers == m_ownAnswersAtTick;
    m_ownAnswersAtTick = answers;
    if (silent)
        m_silentPeriods.fetch_add(1);
    else
        m_silentPeriods.store(0);
    // Ticking on while nothing answers: the off-line reason follows what the
    // instrument does meanwhile.
    if (m_heartBeatTimer) m_heartBeatTimer->startTimer();
    // A reply since the last tick: one more period.
    bool const replied = !m_heartBeatFlag.exchange(true);
    VornIMemAPI_tollan* api = memApi();
    if (!api) return;
    if (silent) askIdentity(*api);
    // A whole period without one: the instrument is gone.
    if (!replied && readParameter(kCompanionBlockEditorState, kCompanionParamOnline, 0) != kCompanionOffline) {
        // Said before the state changes, so that whoever tells the user hears
        // the reason first and takes the change as explained.
        emitTransferEnded(connectionLoss(*api));
        writeParameter(kCompanionBlockEditorState, kCompanionParamOnline, 0, kCompanionOffline);
        emit selfJob(false);
    }
    emit connectionChanged();
}

void VornQObject_tollan::askIdentity(VornIMemAPI_tollan& api) {
    // Not while a transfer runs (its own identity request waits for a reply),
    // and only where a reply can come from.
    if (!api.isSyncReady() || api.editorPorts() != Vorn_SyncEntry::EditorPorts::Connected) return;
    api.MAPI_writeMIDI(CIdentityRequest::kIdentityRequestMessage, int(sizeof CIdentityRequest::kIdentityRequestMessage));
}

bool VornQObject_tollan::answeredSincePortsChanged() const {
    return m_ownAnswers.load() != m_ownAnswersAtChange.load();
}

bool VornQObject_tollan::stillLooking() const {
    return !answeredSincePortsChanged() && m_silentPeriods.load() < kLookingPeriods;
}

void VornQObject_tollan::connectionInputsChanged(bool anew) {
    if (anew) {
        m_ownAnswersAtChange.store(m_ownAnswers.load());
        m_silentPeriods.store(0);
    }
    // By name: Qt makes and frees the queued call itself, with the hand-over
    // between threads under its own lock.
    QMetaObject::invokeMethod(this, "connectionChanged", Qt::QueuedConnection);
}

void VornQObject_tollan::onlineStateSeen(int online) {
    // Answering after being on line is the editor's leaving the on-line
    // state; after being off line, the instrument found.
    if (online == kCompanionOnline) {
        m_leftOnline = true;
        if (VornIMemAPI_tollan* api = memApi()) api->forgetHeldFoundOffer();
    } else if (online == kCompanionOffline) {
        m_leftOnline = false;
    }
    emit connectionChanged();
}

Transfer::Ending VornQObject_tollan::connectionLoss(VornIMemAPI_tollan& api) {
    // What the present says once the editor is off line, of the answers alone:
    // the ports say their own reason when it is read again.
    Transfer::ConnectionState state = api.connectionState();
    state.online = kCompanionOffline;
    state.ports = Vorn_SyncEntry::EditorPorts::Connected;
    state.looking = false;
    return Transfer::connectionEnding(state);
}

void VornQObject_tollan::bulkTimeOut() {
    emitBulkError(Bulk::kErrorTimeOut);
}

// ---- Editor state ------------------------------------------------------------------------------

int VornQObject_tollan::readParameter(short block, short parameter, short part) const {
    VornIMemAPI_tollan* api = memApi();
    return api ? api->MAPI_getIndParam(block, parameter, part, false, nullptr) : 0;
}

void VornQObject_tollan::writeParameter(short block, short parameter, short part, int value) {
    VornIMemAPI_tollan* api = memApi();
    if (!api) return;
    api->MAPI_setIndParam(block, parameter, part, value, api->MAPI_dirtyAllFlags(nullptr),
                          IMemAPI::EPostAction_Default);
}

void VornQObject_tollan::changingMode(int mode) {
    VornIMemAPI_tollan* api = memApi();
    if (!api) return;
    bool const wasOnline = readParameter(kCompanionBlockEditorState, kCompanionParamOnline, 0) == kCompanionOnline;
    if (wasOnline) writeParameter(kCompanionBlockEditorState, kCompanionParamOnline, 0, kCompanionConnected);
    objectChangeMode(mode);
    if (!wasOnline) return;
    HRESULT const sent = api->MAPI_sendModeChange();
    writeParameter(kCompanionBlockEditorState, kCompanionParamOnline, 0, kCompanionConnected);
    if (sent >= 0) {
        api->MAPI_preventOpenSyncDialog(false);
        api->openSyncDialogFor(int(Vorn_SyncEntry::OpenReason::EditorModeChanged), false);
    }
}

void VornQObject_tollan::editFlagChanged(int flag) {
    setDocumentDirty(flag != 0);
}

void VornQObject_tollan::callOffPreventOpenSyncDialog() {
    if (VornIMemAPI_tollan* api = memApi()) api->MAPI_preventOpenSyncDialog(false);
}

bool VornQObject_tollan::isBulkTransmitting() const {
    VornIMemAPI_tollan* api = memApi();
    return api && !api->isSyncReady();
}

void VornQObject_tollan::clearInsEffArpSw() {
    for (short part = 0; part < kCompanionParts; ++part) {
        writeParameter(kCompanionBlockMultiPart, kCompanionParamInsertionSwitch, part, 0);
        writeParameter(kCompanionBlockArpeggioPart, kCompanionParamArpeggioSwitch, part, 0);
    }
}

void VornQObject_tollan::clearAllEditFlags() {
    writeParameter(kCompanionBlockEditFlag, kCompanionEditFlagAll, 0, 0);
    writeParameter(kCompanionBlockEditFlag, kCompanionEditFlagGlobal, 0, 0);
    writeParameter(kCompanionBlockEditFlag, kCompanionEditFlagMulti, 0, 0);
    for (short part = 0; part < kCompanionParts; ++part)
        writeParameter(kCompanionBlockEditFlag, kCompanionEditFlagVoice, part, 0);
    objectClearSavedEditFlags();
}

void VornQObject_tollan::initialAllCompareData() {
    if (VornIMemAPI_tollan* api = memApi()) api->MAPI_initialMultiParam();
}

// ---- Events and notes ---------------------------------------------------------------------------

bool VornQObject_tollan::eventFilter(QObject* watched, QEvent* event) {
    return objectEventFilter(watched, event);
}

void VornQObject_tollan::emitNoteOn(int part, int note, int velocity) {
    objectReceiveNoteOn(part, note, velocity);
    emit noteOn(part, note, velocity);
}

void VornQObject_tollan::emitNoteOff(int part, int note, int velocity) {
    objectReceiveNoteOff(part, note, velocity);
    emit noteOff(part, note, velocity);
}

// ---- Bulk reports --------------------------------------------------------------------------------

void VornQObject_tollan::emitBulkTypeChange(Bulk::BulkType type) {
    if (NS_Utilities_tollan::mainThreadRunning()) {
        emit bulkTypeChange(type);
        return;
    }
    TMarshallEvent_tollan::post(
        std::make_unique<TMarshallEvent_tollan>(this, &VornQObject_tollan::emitBulkTypeChangeBridge, int(type)));
}

void VornQObject_tollan::emitBulkTypeChangeBridge(QObject* target, int type) {
    if (auto* companion = qobject_cast<VornQObject_tollan*>(target))
        companion->emitBulkTypeChange(Bulk::BulkType(type));
}

void VornQObject_tollan::emitBulkError(Bulk::Error error) {
    if (NS_Utilities_tollan::mainThreadRunning()) {
        m_pendingError.store(Bulk::kErrorNone);
        if (VornIMemAPI_tollan* api = memApi()) api->MAPI_abortBulk();
        emit bulkError(error);
        emitBulkEnd(false);
        return;
    }
    // A later error replaces one not yet reported; the first event to arrive
    // reports it and the others find nothing.
    m_pendingError.store(error);
    TMarshallEvent_tollan::post(
        std::make_unique<TMarshallEvent_tollan>(this, &VornQObject_tollan::emitBulkErrorBridge, int(error)));
}

void VornQObject_tollan::emitTransferEnded(const Transfer::Ending& ending) {
    if (NS_Utilities_tollan::mainThreadRunning()) {
        emit transferEnded(ending);
        return;
    }
    // Handed over under a lock of ours rather than as a queued argument: the
    // copy is made and read under the same lock.
    {
        std::lock_guard<std::mutex> lock(m_endingsMutex);
        m_endingsElsewhere.push_back(ending);
    }
    QMetaObject::invokeMethod(this, "takeEndingsElsewhere", Qt::QueuedConnection);
}

void VornQObject_tollan::takeEndingsElsewhere() {
    std::vector<Transfer::Ending> endings;
    {
        std::lock_guard<std::mutex> lock(m_endingsMutex);
        endings.swap(m_endingsElsewhere);
    }
    for (const Transfer::Ending& ending : endings) emit transferEnded(ending);
}

void VornQObject_tollan::emitBulkErrorBridge(QObject* target, int) {
    auto* companion = qobject_cast<VornQObject_tollan*>(target);
    if (!companion) return;
    int const pending = companion->m_pendingError.exchange(Bulk::kErrorNone);
    if (pending != Bulk::kErrorNone) companion->emitBulkError(Bulk::Error(pending));
}

void VornQObject_tollan::emitBulkEnd(bool complete) {
    objectBulkSenderEnded(complete);
    if (NS_Utilities_tollan::mainThreadRunning()) {
        int const pending = m_pendingError.exchange(Bulk::kErrorNone);
        if (pending != Bulk::kErrorNone)
            emitBulkError(Bulk::Error(pending)); // ends with bulkEnd(false)
        else
            emit bulkEnd(complete);
        return;
    }
    TMarshallEvent_tollan::post(
        std::make_unique<TMarshallEvent_tollan>(this, &VornQObject_tollan::emitBulkEndBridge, complete ? 1 : 0));
}

void VornQObject_tollan::emitBulkEndBridge(QObject* target, int complete) {
    if (auto* companion = qobject_cast<VornQObject_tollan*>(target)) companion->emitBulkEnd(complete != 0);
}

void VornQObject_tollan::emitBulkProgress(int percent) {
    if (m_lastProgress.exchange(percent) == percent) return;
    emit bulkProgress(percent);
    if (percent > 99) emitBulkEnd(true);
}

// ---- Operations of the object that come with other parts ------------------------------------------

int VornQObject_tollan::objectChangeMode(int mode) {
    VornIMemAPI_tollan* api = memApi();
    return api ? api->changeMode(mode) : 0;
}

bool VornQObject_tollan::objectEventFilter(QObject* watched, QEvent* event) {
    VornIMemAPI_tollan* api = memApi();
    return api && api->eventFilter(watched, event);
}

void VornQObject_tollan::objectNewUndoAction() {
    if (VornIMemAPI_tollan* api = memApi()) api->newUndoAction();
}

void VornQObject_tollan::objectReceiveNoteOn(int channel, int note, int velocity) {
    if (VornIMemAPI_tollan* api = memApi()) api->receiveNoteOn(channel, note, velocity);
}

void VornQObject_tollan::objectReceiveNoteOff(int channel, int note, int velocity) {
    if (VornIMemAPI_tollan* api = memApi()) api->receiveNoteOff(channel, note, velocity);
}

void VornQObject_tollan::objectBulkSenderEnded(bool complete) {
    if (VornIMemAPI_tollan* api = memApi())
        if (CSynchronousBulkSender* sender = api->bulkSender()) sender->bulkEnded(complete);
}

void VornQObject_tollan::objectClearSavedEditFlags() {
    if (VornIMemAPI_tollan* api = memApi()) api->clearSavedEditFlags();
}

void VornQObject_tollan::objectStartNetworkOutput() {
    if (VornIMemAPI_tollan* api = memApi())
        if (CAsyncManager* manager = api->asyncManager()) manager->startOutputThread();
}

// ---- Type registration ------------------------------------------------------------------------------

void Bulk::registerBulkMetaTypes() {
    qRegisterMetaType<Bulk::Error>("Bulk::Error");
    qRegisterMetaType<Bulk::BulkType>("Bulk::BulkType");
}

void VornQObject_tollan::takeStoreAnswers() {
    if (m_memApi) m_memApi->takeStoreAnswers();
}

void VornQObject_tollan::offerHeldFound() {
    if (m_memApi) m_memApi->offerHeldFound();
}
