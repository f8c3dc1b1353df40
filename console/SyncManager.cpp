/*
 * Runs synchronisations between the editor and the instrument as a queue of weighted features,
 * worked off one at a time. A run takes the shared sync flag, queues its features and calls
 * startNextFeature, which starts a bulk transfer or hands a list of addresses to CSyncParamSender.
 * Progress from either side comes to progressed, and a step's 100 percent starts the next one. A
 * run ends in finishSync or finishAfterError, which both undo the connections and ignored
 * addresses before they give the flag back. CAutoSyncManager first waits for the instrument's
 * identity, while CDataSyncManager starts its features at once. The sender's list is used from
 * several threads and is guarded by its mutex.
 */
#include "console/SyncManager.h"

#include "console/VornPreferences.h"

#include "console/IdentityRequest.h"
#include "console/MidiReceive.h"
#include "console/TimerThread.h"
#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/appserver/MarshallEvent.h"
#include "framework/utilities/Utilities.h"

#include <QLoggingCategory>
#include <QThread>
#include <QTime>

#include <algorithm>

namespace {

// Its info lines (a request sent again after a lost answer, which the resend
// mends) are off unless asked for: QT_LOGGING_RULES="tollan.console.sync.info=true".
Q_LOGGING_CATEGORY(lcSyncManager, "tollan.console.sync", QtWarningMsg)

using SyncAddress = VornEditorMidi_tollan::Address;

// Indexed by feature number, so the order must stay that of the features. A weight is a share
// relative to the other queued features: one of 50 moves a run's percentage fifty times as far as
// one of 1.
constexpr int kSyncWeights[CSyncManager::kFeatureCount] = {1, 1, 1, 3, 3, 5, 1, 50, 10, 10, 10, 8, 10};

// What each group transfers, as the dialogs and the recall's progress name it;
// the current group's name depends on the mode.
constexpr const char* kSyncGroupNames[CSyncManager::kGroupCount] = {
    "Global", nullptr, "Voice", "Normal User 1", "Normal User 2", "Normal User 3", "Drum User", "Preset(Favorites)"};

// sendNext takes addresses from the front, so the order within a table is the order on the wire.
constexpr SyncAddress kSyncSetupAddresses[] = {
    {0x70, 0x02, 0x00}, {0x00, 0x00, 0x27}, {0x00, 0x00, 0x01}, {0x00, 0x00, 0x02}, {0x00, 0x00, 0x06},
    {0x00, 0x00, 0x09}, {0x00, 0x00, 0x0A}, {0x00, 0x00, 0x0B}, {0x00, 0x00, 0x14}, {0x00, 0x00, 0x15},
    {0x00, 0x00, 0x1E}, {0x00, 0x05, 0x0B}, {0x00, 0x05, 0x0C}, {0x70, 0x04, 0x00}, {0x70, 0x07, 0x00}};
constexpr SyncAddress kSyncGlobalLeading[] = {{0x00, 0x00, 0x00}, {0x70, 0x05, 0x00}, {0x70, 0x03, 0x00}};
constexpr SyncAddress kSyncGlobalMulti[] = {{0x64, 0x00, 0x00}, {0x64, 0x01, 0x00}, {0x00, 0x00, 0x0C}};
constexpr SyncAddress kSyncGlobalVoice[] = {{0x00, 0x00, 0x28}, {0x00, 0x00, 0x29}};
constexpr SyncAddress kSyncGlobalTrailing[] = {
    {0x00, 0x00, 0x21}, {0x00, 0x00, 0x22}, {0x00, 0x00, 0x25}, {0x00, 0x00, 0x26}, {0x00, 0x00, 0x2A},
    {0x00, 0x00, 0x2B}, {0x00, 0x00, 0x2C}, {0x00, 0x00, 0x2D}, {0x00, 0x00, 0x2E}, {0x00, 0x00, 0x2F},
    {0x00, 0x00, 0x30}, {0x00, 0x00, 0x31}, {0x00, 0x00, 0x32}};
// The current voice's parameters: sent one by one, and their echoes ignored meanwhile.
constexpr SyncAddress kSyncCurrentVoice[] = {{0x65, 0x00, 0x00}, {0x65, 0x00, 0x01}, {0x65, 0x00, 0x02}};

// Taking the array by reference lets N come from the table itself, so a table can grow without a
// count to keep in step. It appends and does not replace, which lets addressesOf join several
// tables.
template <std::size_t N>
void syncAppend(QList<SyncAddress>& list, const SyncAddress (&addresses)[N]) {
    for (const SyncAddress& address : addresses) list.append(address);
}

// Qt can carry these types through a queued connection only once they are registered, so the
// constructor calls this before it makes its connections.
void syncRegisterMetaTypes() {
    Bulk::registerBulkMetaTypes();
    qRegisterMetaType<CSyncManager::SyncFeature>("CSyncManager::SyncFeature");
    qRegisterMetaType<VornEditorMidi::SyncDirection>("VornEditorMidi::SyncDirection");
}

} // namespace

// ---- CSyncManager -------------------------------------------------------------------------------

CSyncManager::CSyncManager(VornIMemAPI_tollan* memApi)
    : m_companion(memApi ? qobject_cast<VornQObject_tollan*>(memApi->MAPI_qself()) : nullptr), m_memApi(memApi) {
    syncRegisterMetaTypes();
    m_sender = std::make_unique<CSyncParamSender>(memApi, m_companion);
    // With an automatic connection, a report emitted on another thread is queued to this object's
    // thread, while one emitted on its own thread runs progressed before the emit returns.
    connect(m_sender.get(), &CSyncParamSender::progress, this, &CSyncManager::progressed, Qt::AutoConnection);
    for (int feature = 0; feature < kFeatureCount; ++feature) m_weights[feature] = kSyncWeights[feature];
    connect(this, &CSyncManager::forceSyncError, this, &CSyncManager::slotSyncError, Qt::AutoConnection);
}

CSyncManager::~CSyncManager() = default;

// The base class has no features of its own to queue, so it starts nothing; the derived managers
// each have their own start.
bool CSyncManager::start() {
    return false;
}

int CSyncManager::featureWeight(int feature) {
    return feature >= 0 && feature < kFeatureCount ? kSyncWeights[feature] : 0;
}

// The five single features are mapped by their distance from kFeature8, so features and groups
// must both stay numbered in a row and in the same order. Mode, setup and the system bulk belong
// to no group and give -1.
int CSyncManager::groupOfFeature(int feature) {
    switch (feature) {
    case kFeatureGlobalBulk:
    case kFeatureGlobalParams: return kGroupGlobal;
    case kFeatureCurrentBulk:
    case kFeatureCurrentParams: return kGroupCurrent;
    case kFeatureVoices: return kGroupVoices;
    case kFeature8:
    case kFeature9:
    case kFeature10:
    case kFeature11:
    case kFeature12: return kGroupFeature8 + (feature - kFeature8);
    default: return -1;
    }
}

// Whatever is not exactly kSyncToInstrument, an unknown group included, counts as a fetch, so an
// unexpected stored value cannot cause a write to the instrument.
VornEditorMidi::SyncDirection CSyncManager::groupDirection(int group) const {
    if (group < 0 || group >= kGroupCount) return VornEditorMidi::kSyncFromInstrument;
    // A group no dialog wrote fetches, and its caption says so.
    return groups[std::size_t(group)].direction.load() == VornEditorMidi::kSyncToInstrument
               ? VornEditorMidi::kSyncToInstrument
               : VornEditorMidi::kSyncFromInstrument;
}

// Setup and the system bulk have no group, so they are fetched whatever the user chose for the
// groups.
VornEditorMidi::SyncDirection CSyncManager::featureDirection(int feature) const {
    if (feature == kFeatureMode) {
        // The mode goes out only when the current voice or multi does.
        bool const send = groups[kGroupCurrent].enable.load() != 0 &&
                          groupDirection(kGroupCurrent) == VornEditorMidi::kSyncToInstrument;
        return send ? VornEditorMidi::kSyncToInstrument : VornEditorMidi::kSyncFromInstrument;
    }
    int const group = groupOfFeature(feature);
    return group < 0 ? VornEditorMidi::kSyncFromInstrument : groupDirection(group);
}

// The current group is answered before the name table is read because its entry there is null. A
// feature without a group has an empty name.
QString CSyncManager::featureName(int feature, bool voiceMode) {
    int const group = groupOfFeature(feature);
    if (group < 0) return {};
    if (group == kGroupCurrent) return voiceMode ? QStringLiteral("Current Voice") : QStringLiteral("Current Mix");
    return QString::fromLatin1(kSyncGroupNames[group]);
}

bool CSyncManager::isBulkFeature(int feature) {
    switch (feature) {
    case kFeatureSystemBulk:
    case kFeatureGlobalBulk:
    case kFeatureCurrentBulk:
    case kFeatureVoices:
    case kFeature8:
    case kFeature9:
    case kFeature10:
    case kFeature11:
    case kFeature12: return true;
    default: return false;
    }
}

// The numbers are cast to Bulk::BulkType by startNextFeature, so they must match that enumeration.
// kFeatureVoices covers 5 to 9 in one step; kFeature8 to kFeature12 each take one of the same
// five, so kFeature10 gives 5 + 2 = 7.
QList<int> CSyncManager::bulkTypesOf(int feature, bool voiceMode) {
    switch (feature) {
    case kFeatureSystemBulk: return {1};
    case kFeatureGlobalBulk: return voiceMode ? QList<int>{2, 3} : QList<int>{3};
    case kFeatureCurrentBulk: return {voiceMode ? 4 : 0};
    case kFeatureVoices: return {5, 6, 7, 8, 9};
    case kFeature8:
    case kFeature9:
    case kFeature10:
    case kFeature11:
    case kFeature12: return {5 + (feature - kFeature8)};
    default: return {};
    }
}

// The global list is leading, then mode-dependent, then trailing addresses: 3 + 2 + 13 = 18 in
// voice mode, 3 + 3 + 13 = 19 otherwise. The current parameters give an empty list outside voice
// mode, a case startNextFeature handles before it reaches the sender.
QList<VornEditorMidi::Address> CSyncManager::addressesOf(int feature, bool voiceMode) {
    QList<SyncAddress> list;
    switch (feature) {
    case kFeatureMode: list.append(CSyncParamSender::kModeAddress); break;
    case kFeatureSetup: syncAppend(list, kSyncSetupAddresses); break;
    case kFeatureGlobalParams:
        syncAppend(list, kSyncGlobalLeading);
        if (voiceMode)
            syncAppend(list, kSyncGlobalVoice);
        else
            syncAppend(list, kSyncGlobalMulti);
        syncAppend(list, kSyncGlobalTrailing);
        break;
    case kFeatureCurrentParams:
        if (voiceMode) syncAppend(list, kSyncCurrentVoice);
        break;
    default: break;
    }
    return list;
}

// A stored mode of 0 is voice mode. Without a memory interface the answer is false, so the multi
// lists would be chosen.
bool CSyncManager::isVoiceMode() const {
    return m_memApi && m_memApi->MAPI_getIndParam(kBlockEditorState, kStateMode, 0, false, nullptr) == 0;
}

// Testing and taking the flag is one call, and false means no run was started. m_running is set
// only after the flag is held, because releaseSyncFlag relies on it to know whose flag it is. Past
// a true result m_memApi is not null, which the callers use without a further check.
bool CSyncManager::takeSyncFlag() {
    if (!m_memApi || !m_memApi->MAPI_trySetSyncReadyFlag()) return false;
    m_running.store(true);
    // Resets the step left by an earlier run, so that a report made before the first feature does
    // not carry the old step's name.
    m_currentFeature = kFeatureMode;
    // What the instrument sends from here on tells why this run may fail.
    if (CMidiReceive* dispatcher = m_memApi->midiReceive()) dispatcher->markRun();
    return true;
}

Bulk::RunAnswers CSyncManager::runAnswers() const {
    CMidiReceive* dispatcher = m_memApi ? m_memApi->midiReceive() : nullptr;
    return dispatcher ? dispatcher->runAnswers() : Bulk::RunAnswers{};
}

// The exchange reads and clears in one step, so when two endings meet only the first finds true
// and resets the flag.
void CSyncManager::releaseSyncFlag() {
    // Only the holder gives the flag back: another transfer may hold it now.
    if (!m_running.exchange(false)) return;
    if (m_memApi) m_memApi->MAPI_resetSyncReadyFlag();
}

// The last argument of MAPI_signalSlot makes the connection when true and removes it when false.
// Signals and slots are matched here by their text at run time, so a renamed slot or parameter
// type would still compile but no longer connect.
void CSyncManager::connectCompanion(bool on) {
    if (!m_memApi) return;
    // Never twice: a connection left from an earlier run would report twice.
    m_memApi->MAPI_signalSlot(SIGNAL(bulkProgress(int)), this, SLOT(progressed(int)), false);
    m_memApi->MAPI_signalSlot(SIGNAL(bulkError(Bulk::Error)), this, SLOT(errorOccured(Bulk::Error)), false);
    m_memApi->MAPI_signalSlot(SIGNAL(bulkEnd(bool)), this, SLOT(slotBulkEnd(bool)), false);
    if (!on) return;
    m_memApi->MAPI_signalSlot(SIGNAL(bulkProgress(int)), this, SLOT(progressed(int)), true);
    m_memApi->MAPI_signalSlot(SIGNAL(bulkError(Bulk::Error)), this, SLOT(errorOccured(Bulk::Error)), true);
    m_memApi->MAPI_signalSlot(SIGNAL(bulkEnd(bool)), this, SLOT(slotBulkEnd(bool)), true);
}

// m_totalWeight is fixed here for the run while m_queue shrinks; progressed works out the finished
// share from the difference. Set the queue only through this method, or the two no longer fit.
void CSyncManager::queueFeatures(const QList<SyncFeature>& features) {
    m_queue = features;
    m_totalWeight = 0;
    for (SyncFeature feature : m_queue) m_totalWeight += m_weights.value(feature);
    m_progress = 0;
}

// Must come before startNextFeature, so that the echoes of the first parameters sent are already
// ignored. m_ignoreRegistered is set only once a dispatcher is found, so removal undoes only what
// was registered.
void CSyncManager::registerIgnoredAddresses() {
    if (groups[kGroupCurrent].enable.load() == 0 || groupDirection(kGroupCurrent) != VornEditorMidi::kSyncToInstrument)
        return;
    CMidiReceive* dispatcher = m_memApi ? m_memApi->midiReceive() : nullptr;
    if (!dispatcher) return;
    m_ignoreRegistered.store(1);
    for (const SyncAddress& address : kSyncCurrentVoice) dispatcher->setIgnoredAddress(address, true);
}

// Both endings call this; the exchange makes a second call, or one in a run that registered
// nothing, do nothing.
void CSyncManager::removeIgnoredAddresses() {
    if (m_ignoreRegistered.exchange(0) == 0) return;
    CMidiReceive* dispatcher = m_memApi ? m_memApi->midiReceive() : nullptr;
    if (!dispatcher) return;
    for (const SyncAddress& address : kSyncCurrentVoice) dispatcher->setIgnoredAddress(address, false);
}

// Takes the front feature off the queue before starting it, so progressed counts it as the current
// step and no longer as waiting. The return value tells whether the step got under way, not
// whether it finished.
bool CSyncManager::startNextFeature() {
    if (m_queue.isEmpty() || !m_memApi) return false;
    // Read anew for each feature, so a mode changed by an earlier step decides the bulk types and
    // addresses of the later ones.
    bool const voiceMode = isVoiceMode();
    SyncFeature const feature = m_queue.takeFirst();
    m_currentFeature = feature;
    VornEditorMidi::SyncDirection const direction = featureDirection(feature);

    if (isBulkFeature(feature)) {
        HRESULT result = S_OK;
        // The loop goes on after a failure, but a failed type leaves result negative, and then
        // nothing is sent or requested for the whole feature.
        for (int type : bulkTypesOf(feature, voiceMode)) {
            HRESULT const prepared = m_memApi->MAPI_prepareBulk(Bulk::BulkType(type));
            if (prepared < 0) result = prepared;
        }
        // Stays set for the rest of the run: from now on cancelRemaining leaves the ending to the
        // companion's bulkEnd.
        m_bulkRunning.store(1);
        emit syncNext(feature, direction);
        reportUnderWay();
        if (result >= 0)
            result = direction == VornEditorMidi::kSyncToInstrument ? m_memApi->MAPI_sendNextBulk()
                                                                    : m_memApi->MAPI_requestNextBulk();
        if (result < 0) {
            // No transfer went out, so no progress, error or end would ever come.
            qCWarning(lcSyncManager) << "feature" << int(feature) << "could not start its transfer:" << Qt::hex
                                     << UINT32(result);
            // Ending the run here also gives the flag back, which would otherwise stay taken and
            // keep later runs from starting.
            errorOccured(Bulk::kErrorAborted);
            return false;
        }
        return true;
    }

    if (feature == kFeatureCurrentParams && !voiceMode) {
        // Nothing to send in multi mode: the step completes at once.
        if (m_companion) {
            // The reports go through the companion so that they reach progressed by the same
            // connection as a real bulk. The one of 100 may start the next feature before it
            // returns, so nothing after it may rely on m_currentFeature.
            emit m_companion->bulkProgress(0);
            emit m_companion->bulkProgress(100);
        } else {
            progressed(0);
            progressed(100);
        }
        return true;
    }

    // Each address is paired with the feature's direction, which tells sendNext whether to ask for
    // the value or to send it.
    reportUnderWay();
    QList<CSyncParamSender::Pair> pairs;
    for (const SyncAddress& address : addressesOf(feature, voiceMode)) pairs.append({address, SINT32(direction)});
    m_sender->setDeviceNumber(deviceNumber.load());
    m_sender->setAddressList(pairs);
    return m_sender->startSending();
}

// Turns one step's percentage into that of the run. With a total of 20, a current weight of 10 and
// 5 still queued, 5 is finished: at 50 percent p is (10 * 50 + 5 * 100) / 20 = 50. Reports that
// arrive outside a run are dropped.
void CSyncManager::progressed(int percent) {
    if (!m_running.load()) return;
    int const w = m_weights.value(m_currentFeature);
    int r = 0;
    for (SyncFeature feature : m_queue) r += m_weights.value(feature);
    int const total = m_totalWeight;
    int p = w * percent + (total - r - w) * 100;
    if (total > 0) p /= total;
    bool const stepDone = percent >= 100;
    // Only the end of the last step sets 100; until then p is held at 99, since finishSync takes
    // anything above 99 as the sign of a complete run.
    bool const complete = stepDone && m_queue.isEmpty();
    if (complete)
        p = 100;
    else
        p = std::min(p, 99);
    if (p != m_progress) {
        // Listeners hear 99 at most here, while m_progress already holds 100. The 100 reaches them
        // with syncAbort once finishSync has cleaned up.
        emit syncProgress(complete ? 99 : p);
        m_progress = p;
        if (!complete) reportUnderWay();
    }
    if (complete) {
        // m_memApi cannot be null here: m_running is set only by takeSyncFlag, which refuses to
        // start without it.
        m_memApi->MAPI_allReceivedBulkProcess();
        cancelRemaining();
    } else if (stepDone) {
        m_memApi->MAPI_allReceivedBulkProcess();
        startNextFeature();
    }
}

// An end or cancel called on another thread (the abort thread) runs on the
// user-interface thread, which owns the run's state; as errors do.
void CSyncManager::finishSyncBridge(QObject* target, int success) {
    if (auto* manager = qobject_cast<CSyncManager*>(target)) manager->finishSync(success != 0);
}

void CSyncManager::cancelRemainingBridge(QObject* target) {
    if (auto* manager = qobject_cast<CSyncManager*>(target)) manager->cancelRemaining();
}

// Drops what is queued but lets the current step run out, so the run can still end as done.
// Progress then jumps: with a total of 20, a weight of 10 at 50 percent and 5 queued, it goes from
// 50 to (500 + 1000) / 20 = 75. Off the main thread the call is posted and returns at once; it
// goes on here only if the post fails.
void CSyncManager::cancelRemaining() {
    if (!NS_Utilities_tollan::mainThreadRunning() &&
        TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(this, &CSyncManager::cancelRemainingBridge)))
        return;
    m_queue.clear();
    // For a run without a bulk transfer that has reached 100; no bulkEnd would come to finish it.
    if (m_bulkRunning.load() == 0 && m_progress > 99) finishSync(true);
}

void CSyncManager::slotBulkEnd(bool success) {
    finishSync(success);
}

// The end for success and for cancelling; errors go through finishAfterError. The m_running test
// is made after the hand-over to the main thread, so a posted call that arrives after the run has
// ended does nothing.
void CSyncManager::finishSync(bool success) {
    if (!NS_Utilities_tollan::mainThreadRunning() &&
        TMarshallEvent_tollan::post(
            std::make_unique<TMarshallEvent_tollan>(this, &CSyncManager::finishSyncBridge, success ? 1 : 0)))
        return;
    // Each run ends once: nothing when this manager holds no synchronisation.
    if (!m_running.load()) return;
    // A successful bulkEnd can arrive while later features are still queued. It counts as the end
    // of the run only after progressed has set 100.
    if (success && m_progress <= 99) return;
    removeIgnoredAddresses();
    m_sender->stop();
    // A run stopped with success false is held to 99 even if it had reached 100, so it is reported
    // below as cancelled and not as done.
    m_progress = success ? std::min(m_progress, 100) : std::min(m_progress, 99);
    int const percent = m_progress;
    onSyncFinished(percent);
    // Before the abort, so that an end or error the companion raises because of it does not come
    // back into this manager.
    connectCompanion(false);
    releaseSyncFlag();
    if (m_memApi) m_memApi->MAPI_abortBulk();
    // Sends the saved percent, which is needed again below after m_progress has been cleared for
    // the next run.
    emit syncAbort(percent);
    m_progress = 0;
    // Stopped before its end without an error: whoever stopped it cancelled it.
    reportEnding(percent > 99 ? Transfer::done(transferKind()) : Transfer::cancelled(transferKind()));
}

void CSyncManager::reportUnderWay() {
    // The recall says its own progress.
    if (m_recallRun.load() || !m_running.load() || !m_companion) return;
    Transfer::Ending running{transferKind(), Transfer::Outcome::UnderWay};
    running.step = featureName(m_currentFeature, isVoiceMode());
    running.stepPercent = std::clamp(m_progress, 0, 99);
    m_companion->emitTransferEnded(running);
}

// The exchange clears the recall mark, so it silences the ending of one run only; reportUnderWay
// just reads it.
void CSyncManager::reportEnding(const Transfer::Ending& ending) {
    // The recall's run ends with the recall, which says so itself.
    if (m_recallRun.exchange(false)) return;
    if (m_companion) m_companion->emitTransferEnded(ending);
}

// Only these three groups are set; the single-feature groups keep what they hold. With withEnables
// false the directions and the device number are still taken over, but all three groups are
// switched off.
void CSyncManager::configureFromPreferences(IPrefsQuery* prefs, bool withEnables) {
    struct GroupPrefs {
        int group;
        int enablePref;
        int fetchPref;
    };
    constexpr GroupPrefs table[] = {{kGroupGlobal, kPrefGlobalEnable, kPrefGlobalFetch},
                                    {kGroupCurrent, kPrefCurrentEnable, kPrefCurrentFetch},
                                    {kGroupVoices, kPrefVoicesEnable, kPrefVoicesFetch}};
    for (const GroupPrefs& g : table) {
        groups[g.group].direction.store(Vorn_Prefs::value(prefs, g.fetchPref) != 0 ? 1 : 0);
        groups[g.group].enable.store(withEnables && Vorn_Prefs::value(prefs, g.enablePref) != 0 ? 1 : 0);
    }
    deviceNumber.store(Vorn_Prefs::value(prefs, kPrefDeviceNumber));
}

// On the manager's own thread the slot is called directly; from another thread the signal's
// automatic connection queues it to the manager's thread, and the caller does not wait for it.
void CSyncManager::forceError() {
    if (QThread::currentThread() != thread())
        emit forceSyncError();
    else
        slotSyncError();
}

void CSyncManager::slotSyncError() {
    errorOccured(Bulk::kErrorAborted);
}

// Called off the main thread, it is posted and comes through here a second time, so m_running is
// tested again and a run that ended meanwhile is left alone.
void CSyncManager::errorOccured(Bulk::Error error) {
    if (!m_running.load()) return;
    if (!NS_Utilities_tollan::mainThreadRunning()) {
        TMarshallEvent_tollan::post(
            std::make_unique<TMarshallEvent_tollan>(this, &CSyncManager::errorOccuredBridge, int(error)));
        return;
    }
    finishAfterError(error);
}

void CSyncManager::errorOccuredBridge(QObject* target, int error) {
    if (auto* manager = qobject_cast<CSyncManager*>(target)) manager->errorOccured(Bulk::Error(error));
}

// The counterpart of finishSync for errors. onSyncFinished gets the progress reached before it is
// cleared, and the reported ending adds what the instrument sent since takeSyncFlag marked the
// run.
void CSyncManager::finishAfterError(Bulk::Error error) {
    removeIgnoredAddresses();
    m_queue.clear();
    m_sender->stop();
    onSyncFinished(m_progress);
    // bulkEnd too: the companion's bulkEnd(false) after its error is this same end.
    connectCompanion(false);
    releaseSyncFlag();
    if (m_memApi) m_memApi->MAPI_abortBulk();
    emit syncError(error);
    m_progress = 0;
    reportEnding(Transfer::failed(transferKind(), error, runAnswers()));
}

// ---- CAutoSyncManager ----------------------------------------------------------------------------

CAutoSyncManager::CAutoSyncManager(VornIMemAPI_tollan* memApi) : CSyncManager(memApi) {
    // These connections last as long as the manager, so time-outs and wrong hardware may be heard
    // between runs; errorOccured drops them while m_running is false.
    if (CIdentityRequest* identity = memApi ? memApi->MAPI_getIdentityRequest() : nullptr) {
        connect(identity, &CIdentityRequest::emitMachineVersion, this, &CAutoSyncManager::recieveMachineVer,
                Qt::AutoConnection);
        connect(identity, &CIdentityRequest::emitTimeOutErr, this, &CSyncManager::errorOccured, Qt::AutoConnection);
        connect(identity, &CIdentityRequest::emitIncorrectHardware, this, &CAutoSyncManager::receiveIncorrectHardware,
                Qt::AutoConnection);
    }
}

CAutoSyncManager::~CAutoSyncManager() = default;

// True means only that the identity was asked for; the features are queued later, in
// recieveMachineVer. Once the flag is held, each failure goes through errorOccured, which gives it
// back.
bool CAutoSyncManager::start() {
    if (!takeSyncFlag()) return false;
    if (!m_memApi->MAPI_isEditorPortConnection()) {
        errorOccured(Bulk::kErrorNoEditorPort);
        return false;
    }
    CIdentityRequest* identity = m_memApi->MAPI_getIdentityRequest();
    if (!identity) {
        errorOccured(Bulk::kErrorAborted);
        return false;
    }
    if (VornAssistant_tollan* assistant = m_memApi->MAPI_getVornAssistant())
        assistant->setBulkDeviceNumber(deviceNumber.load());
    // Set before the request goes out, so that a quick answer already finds the state that starts
    // the transfer.
    m_state.store(kStateWaitVersion);
    identity->startActiveSense();
    // Asking for the identity is its first step.
    reportUnderWay();
    return true;
}

// Only version 0 is accepted. What it sets off depends on the state: waiting starts the transfer,
// finished goes to idle, and any other state becomes aborted and ends a run under way.
void CAutoSyncManager::recieveMachineVer(int version) {
    if (version != 0) {
        errorOccured(Bulk::kErrorMachineVersion);
        return;
    }
    int const state = m_state.load();
    if (state == kStateWaitVersion) {
        m_bulkRunning.store(0);
        m_state.store(kStateSyncing);
        m_memApi->MAPI_flushUndoBuffers();
        connectCompanion(true);
        m_memApi->MAPI_sendCompareAuditionRequest();
        // The mode comes first because the later features choose their addresses and bulk types by
        // it. These three are always queued; the groups follow only if enabled, with parameters
        // ahead of their bulk.
        QList<SyncFeature> features{kFeatureMode, kFeatureSetup, kFeatureSystemBulk};
        if (groups[kGroupGlobal].enable.load() != 0) features << kFeatureGlobalParams << kFeatureGlobalBulk;
        if (groups[kGroupCurrent].enable.load() != 0) features << kFeatureCurrentParams << kFeatureCurrentBulk;
        if (groups[kGroupVoices].enable.load() != 0) features << kFeatureVoices;
        queueFeatures(features);
        registerIgnoredAddresses();
        startNextFeature();
        return;
    }
    if (state == kStateFinished) {
        m_state.store(kStateIdle);
        return;
    }
    m_state.store(kStateAborted);
    errorOccured(Bulk::kErrorAborted);
}

void CAutoSyncManager::receiveIncorrectHardware() {
    errorOccured(Bulk::kErrorIncorrectHardware);
}

// Called by both endings while the flag is still held. Only 100 percent sets the state to on-line;
// a lesser end takes an on-line state back to connected and leaves any other state as it is.
void CAutoSyncManager::onSyncFinished(int percent) {
    m_state.store(kStateFinished);
    if (!m_memApi) return;
    if (percent <= 99) {
        // Stopped or failed part-way: what the editor holds is no longer what the
        // instrument holds, and the on-line box must not say otherwise.
        if (m_memApi->MAPI_getIndParam(kBlockEditorState, kStateOnline, 0, false, nullptr) == kOnline)
            m_memApi->MAPI_setIndParam(kBlockEditorState, kStateOnline, 0, kConnected, 0,
                                       IMemAPI::EPostAction_Default);
        return;
    }
    m_memApi->MAPI_setIndParam(kBlockEditorState, kStateOnline, 0, kOnline, 0, IMemAPI::EPostAction_Default);
    m_memApi->MAPI_sendCompareAuditionRequest();
}

// ---- CDataSyncManager ----------------------------------------------------------------------------

CDataSyncManager::CDataSyncManager(VornIMemAPI_tollan* memApi) : CSyncManager(memApi) {}

CDataSyncManager::~CDataSyncManager() = default;

// Needs no identity answer, so the first feature starts within this call. Mode, setup and system
// bulk are not part of this run.
bool CDataSyncManager::start() {
    m_bulkRunning.store(0);
    if (!takeSyncFlag()) return false;
    if (!m_memApi->MAPI_isEditorPortConnection()) {
        errorOccured(Bulk::kErrorNoEditorPort);
        return false;
    }
    connectCompanion(true);
    QList<SyncFeature> features;
    if (groups[kGroupGlobal].enable.load() != 0) features << kFeatureGlobalParams << kFeatureGlobalBulk;
    if (groups[kGroupCurrent].enable.load() != 0) features << kFeatureCurrentParams << kFeatureCurrentBulk;
    // Each of these five features has a group of its own, so they are switched on and directed one
    // by one.
    for (int feature = kFeature8; feature <= kFeature12; ++feature)
        if (groups[std::size_t(groupOfFeature(feature))].enable.load() != 0) features << SyncFeature(feature);
    queueFeatures(features);
    if (m_queue.isEmpty()) {
        // Nothing enabled: nothing would ever end the run and give the flag back.
        connectCompanion(false);
        releaseSyncFlag();
        reportEnding({transferKind(), Transfer::Outcome::NotStarted, Transfer::Reason::NothingChosen});
        return false;
    }
    registerIgnoredAddresses();
    return startNextFeature();
}

// A run of chosen data leaves the editor's on-line state as it was, whether it succeeds or not.
void CDataSyncManager::onSyncFinished(int) {}

// ---- CSyncParamSender ------------------------------------------------------------------------------

CSyncParamSender::CSyncParamSender(VornIMemAPI_tollan* memApi, VornQObject_tollan* companion)
    : m_memApi(memApi), m_companion(companion), m_resendTimer(std::make_unique<CTimerThread_tollan>(kResendMs)) {
    // Runs on the timer's thread, like the companion's bulk time-out.
    connect(m_resendTimer.get(), &CTimerThread_tollan::timeOut, this, [this] { resendAwaited(); },
            Qt::DirectConnection);
}

CSyncParamSender::~CSyncParamSender() = default;

// A list size above 0 marks a list as active: answers and resends are turned away while it is 0.
// The size stays fixed while m_pending shrinks, which gives reportProgress its percentage.
void CSyncParamSender::setAddressList(const QList<Pair>& list) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending = list;
    m_listSize.store(int(list.size()));
}

QList<CSyncParamSender::Pair> CSyncParamSender::pending() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending;
}

VornEditorMidi::Address CSyncParamSender::awaited() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_awaited;
}

// Clearing the size and the stored request under the lock comes first, so an answer or resend that
// takes the lock afterwards finds nothing to do, even before the timer is stopped and the signal
// disconnected.
void CSyncParamSender::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.clear();
        m_listSize.store(0);
        m_awaitedRequest.clear();
    }
    m_resendTimer->stopTimer();
    if (CMidiReceive* dispatcher = m_memApi ? m_memApi->midiReceive() : nullptr)
        disconnect(dispatcher, &CMidiReceive::parameterChangeReceive, this, &CSyncParamSender::parameterChangeReceived);
}

bool CSyncParamSender::startSending() {
    // The resend timer's thread runs from the first list on: an editor core that
    // never synchronises starts none.
    if (!m_resendTimer->isRunning()) m_resendTimer->start(QThread::InheritPriority);
    // The direct connection runs parameterChangeReceived on the thread that emits the signal,
    // hence the mutex around the list. The unique flag keeps repeated calls, one for each list,
    // from handling an answer twice.
    if (CMidiReceive* dispatcher = m_memApi ? m_memApi->midiReceive() : nullptr)
        connect(dispatcher, &CMidiReceive::parameterChangeReceive, this, &CSyncParamSender::parameterChangeReceived,
                Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
    if (m_memApi)
        m_memApi->MAPI_signalSlot(SIGNAL(bulkError(Bulk::Error)), this, SLOT(parameterChangeError(Bulk::Error)),
                                  false);
    return sendNext();
}

int CSyncParamSender::readParameter(short block, short parameter, short part) const {
    return m_memApi ? m_memApi->MAPI_getIndParam(block, parameter, part, false, nullptr) : 0;
}

// Sends the editor's own value and awaits the reply. Any address but kModeAddress gets the voice
// of part 0, so call it only for that address and kPartVoiceAddress.
bool CSyncParamSender::writeChangeRequest(const VornEditorMidi::Address& address) {
    if (!m_memApi) return false;
    int const value = address == kModeAddress
                          ? readParameter(CSyncManager::kBlockEditorState, CSyncManager::kStateMode, 0)
                          : readParameter(CSyncManager::kBlockMultiPart, CSyncManager::kMultiPartVoice, 0);
    VornEditorMidi_tollan::CParameterChangeRequest request;
    request.setAddress(address);
    request.setDeviceNumber(m_deviceNumber.load());
    // A MIDI data byte has its top bit clear, so only the low seven bits go out.
    request.insertData(UINT8(value & 0x7F));
    if (m_companion) m_companion->startBulkTimer();
    return writeAwaitedRequest(request.message(), request.length());
}

// Keeps its own copy of the message, since the caller's request object is gone by the time a
// resend is due. A new request starts with its full number of resends. Callers must have checked
// m_memApi.
bool CSyncParamSender::writeAwaitedRequest(const UINT8* message, int length) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_awaitedRequest.assign(message, message + std::max(length, 0));
        m_resends.store(0);
    }
    // Started before the write, so that an answer that comes at once finds the timer running and
    // can stop it.
    m_resendTimer->startTimer();
    return m_memApi->MAPI_writeMIDI(message, length) >= 0;
}

// Sends the stored request again, at most kMaxResends times after the first sending. Once it is
// answered, stopped or used up, it returns false without starting the timer again.
bool CSyncParamSender::resendAwaited() {
    std::vector<UINT8> request;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_listSize.load() == 0 || m_awaitedRequest.empty() || m_resends.load() >= kMaxResends) return false;
        // Copied so that the write happens without the lock, which the handler of an answer needs
        // as well.
        request = m_awaitedRequest;
        m_resends.fetch_add(1);
    }
    qCInfo(lcSyncManager) << "no answer to"
                             << QByteArray(reinterpret_cast<const char*>(request.data()), qsizetype(request.size()))
                                    .toHex(' ')
                             << ": asked again";
    m_resendTimer->startTimer();
    return m_memApi && m_memApi->MAPI_writeMIDI(request.data(), int(request.size())) >= 0;
}

// Values sent through the model need no reply, so the loop runs straight on to the next address. A
// fetch, the mode or the part's voice ends the loop after one message, and parameterChangeReceived
// calls back here for the rest.
bool CSyncParamSender::sendNext() {
    if (!m_memApi) return false;
    for (;;) {
        Pair pair;
        bool last = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_pending.isEmpty()) return false;
            pair = m_pending.takeFirst();
            // Noted under the lock because, after the report below, m_pending may already hold the
            // next feature's list and can no longer tell whether this one is done.
            last = m_pending.isEmpty();
            // Only addresses that wait for a reply become the awaited one; the others are sent and
            // forgotten.
            if (pair.bulkType != VornEditorMidi::kSyncToInstrument || pair.address == kModeAddress ||
                pair.address == kPartVoiceAddress)
                m_awaited = pair.address;
        }
        VornEditorMidi_tollan::CParameterRequest request;
        request.setAddress(pair.address);
        request.setDeviceNumber(m_deviceNumber.load());

        if (pair.bulkType == VornEditorMidi::kSyncToInstrument) {
            if (pair.address == kModeAddress || pair.address == kPartVoiceAddress) return writeChangeRequest(pair.address);
            // The model answers the request as the instrument would ask it, and so
            // sends its value; no reply is awaited.
            VornAssistant_tollan* assistant = m_memApi->MAPI_getVornAssistant();
            bool const accepted =
                assistant && assistant->receiveSysEx(UINT32(request.length()), request.message());
            if (!accepted)
                qCWarning(lcSyncManager) << "the model did not send parameter" << Qt::hex << pair.address.high
                                         << pair.address.mid << pair.address.low << ": the list goes on";
            reportProgress();
            // The last report may already have started the next feature's list.
            if (last) return true;
            continue;
        }
        if (m_companion) m_companion->startBulkTimer();
        return writeAwaitedRequest(request.message(), request.length());
    }
}

// Handles the reply to the one outstanding request; other parameter changes are ignored. A mode
// request may be answered at kModeReplyAddress too.
void CSyncParamSender::parameterChangeReceived(VornEditorMidi::Address address, int value) {
    bool more = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_listSize.load() == 0) return;
        bool const awaited = address == m_awaited || (m_awaited == kModeAddress && address == kModeReplyAddress);
        if (!awaited) return;
        more = !m_pending.isEmpty();
        // From here a resend that is already due finds nothing to repeat.
        m_awaitedRequest.clear();
    }
    m_resendTimer->stopTimer();
    if (m_companion) m_companion->stopBulkTimer();
    bool const mode = address == kModeAddress || address == kModeReplyAddress;
    // Any value will do for an ordinary parameter, but a mode reply must be 0 or 5. Otherwise no
    // progress is reported and the list waits while the editor's mode is sent.
    if (!mode || value == 0 || value == 5) {
        reportProgress();
        // After the last one the report may already have started the next list.
        if (more) sendNext();
        return;
    }
    // The instrument is in a mode the editor does not show: set it to the editor's again.
    writeChangeRequest(kModeAddress);
}

void CSyncParamSender::parameterChangeError(Bulk::Error) {}

// Counts an address as done once it has left m_pending, so it must be called after the value was
// sent or its answer came. Three addresses give 33, 66 and 100 percent, rounded down.
void CSyncParamSender::reportProgress() {
    int size = 0;
    int left = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        size = m_listSize.load();
        left = int(m_pending.size());
    }
    if (size <= 0) return;
    int const percent = (size - left) * 100 / size;
    if (percent >= 100) {
        // The list is closed before the report is emitted, because the report may start the next
        // list at once; closing afterwards would clear the new list's size and cut its connection.
        m_listSize.store(0);
        if (CMidiReceive* dispatcher = m_memApi ? m_memApi->midiReceive() : nullptr) {
            disconnect(dispatcher, &CMidiReceive::parameterChangeReceive, this,
                       &CSyncParamSender::parameterChangeReceived);
            dispatcher->setParameterSendTime(QTime::currentTime());
        }
    }
    // Emitted without the lock: a slot run directly may come back into setAddressList, which takes
    // the same non-recursive mutex.
    emit progress(percent);
}
