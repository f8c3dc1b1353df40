/*
 * Supplies the common ground of the parameter memory: plain refusals for optional features, and
 * working code for locking, observer registration, host pointers and the blink timer. An alert
 * travels from the observer found under a key straight to the process method of each proxy
 * connected to it. The registry, the editor associations and the suspension count are guarded by
 * one recursive mutex, which exists from initialize to terminate. The companion is a Qt object
 * that stands in for this class in signal and slot connections. It has to be deleted while the
 * mutex and the registry still exist, because its children unregister themselves.
 */
#include "framework/memapi/StdIMemAPI.h"
#include "framework/memapi/ApiMutexScope.h"

#include "framework/memapi/MemAPIGuards.h"
#include "framework/memapi/MemProxy.h"
#include "framework/memapi/ObserverProxy.h"

#include <QLoggingCategory>
#include <QMdiArea>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcStdMemAPI, "tollan.memapi")

const char* const kBlinkSlot = SLOT(toggleBlinkOnOffState());

// Callers that do not want the code pass null.
void storeResult(SINT32* result, SINT32 code) {
    if (result)
        *result = code;
}

} // namespace

StdIMemAPI::StdIMemAPI() = default;

// The companion goes first, since its children still look up their connections. The guarded
// pointers turn null when an observer was deleted elsewhere, so none is deleted twice.
StdIMemAPI::~StdIMemAPI() {
    deleteCompanion();
    for (const QPointer<TObserverProxy>& observer : std::as_const(m_observers))
        delete observer.data();
    m_observers.clear();
}

// ---- Defaults -------------------------------------------------------------------

HRESULT StdIMemAPI::MAPI_stringList(int, QStringList*) const {
    return E_NOTIMPL;
}

HRESULT StdIMemAPI::MAPI_forceRecursiveUpdate(QWidget*) {
    return E_NOTIMPL;
}

HRESULT StdIMemAPI::MAPI_registerWindowControl(const char*, const QUuid&, int) {
    return E_NOTIMPL;
}

HRESULT StdIMemAPI::MAPI_sendWindowControl(const char*, unsigned short) {
    return E_NOTIMPL;
}

HRESULT StdIMemAPI::MAPI_performUndoRedo(bool) {
    return E_NOTIMPL;
}

HRESULT StdIMemAPI::MAPI_save4undo(TMemProxy_tollan*) {
    return E_NOTIMPL;
}

HRESULT StdIMemAPI::MAPI_pushUndoObject(QBuffer*) {
    return E_NOTIMPL;
}

HRESULT StdIMemAPI::MAPI_flushUndoBuffers() {
    return E_NOTIMPL;
}

HRESULT StdIMemAPI::MAPI_fullsnap(void*, bool, unsigned int, IMPClientProgressHandler*, SINT32*) {
    return E_FAIL;
}

HRESULT StdIMemAPI::MAPI_recallFeatureSet(UINT32*, unsigned short**, UINT32*, bool*, UINT32*) {
    return E_NOTIMPL;
}

void StdIMemAPI::MAPI_cancelRecall() {}

// Having no tasks counts as success, so a caller that checks the code carries on.
HRESULT StdIMemAPI::MAPI_serviceFrequentTasks() {
    return S_OK;
}

int StdIMemAPI::MAPI_MPNotify(const tagMPMSG&) {
    return 1;
}

HRESULT StdIMemAPI::MAPI_saveViaStream(QDataStream&) {
    return E_FAIL;
}

HRESULT StdIMemAPI::MAPI_loadViaStream(QDataStream&) {
    return E_FAIL;
}

HRESULT StdIMemAPI::MAPI_getIndParamEditState(short, short, short, bool& visible, bool& enabled) {
    // No edit state is supplied: callers leave their widgets as they are.
    visible = true;
    enabled = true;
    // CSimpleNotifier_tollan::visibilityChanged depends on this: with anything but S_OK it ignores
    // both flags and reports no change.
    return E_FAIL;
}

HRESULT StdIMemAPI::MAPI_saveIStream(IStream*) {
    return E_NOTIMPL;
}

HRESULT StdIMemAPI::MAPI_loadIStream(IStream*) {
    return E_NOTIMPL;
}

// The port number is dropped, so input from every port is handled as one stream.
HRESULT StdIMemAPI::MAPI_readMIDIFromPort(int, const void* data, int length, bool first, bool second) {
    return MAPI_readMIDI(data, length, first, second);
}

HRESULT StdIMemAPI::MAPI_setPortsFromPreferences() {
    return S_OK;
}

int StdIMemAPI::MAPI_getZR408FromInpatch(short, short, short, bool*, IMemAPI::TSingleBaseAddress*,
                                         SINT32* result) {
    // The code is what tells this refusal from a genuine value of 0.
    storeResult(result, E_NOTIMPL);
    return 0;
}

HRESULT StdIMemAPI::MAPI_setZR408FromInpatch(short, short, short, int) {
    return E_NOTIMPL;
}

HRESULT StdIMemAPI::MAPI_reqMeterData(bool, TMemProxyBasic_tollan*, short, short, short) const {
    return E_NOTIMPL;
}

void* StdIMemAPI::MAPI_meterTable(int, int&, SINT32* result) const {
    storeResult(result, E_NOTIMPL);
    return nullptr;
}

HRESULT StdIMemAPI::MAPI_reqTimeCodeCounter(bool, TMemProxyBasic_tollan*) const {
    return E_NOTIMPL;
}

void* StdIMemAPI::MAPI_fsNotifier(SINT32* result) const {
    storeResult(result, E_NOTIMPL);
    return nullptr;
}

HRESULT StdIMemAPI::MAPI_showInformation(TMemProxy_tollan*) {
    return E_NOTIMPL;
}

HRESULT StdIMemAPI::MAPI_hideInformation(TMemProxy_tollan*) {
    return E_NOTIMPL;
}

int StdIMemAPI::MAPI_guideMode() const {
    return 0;
}

int StdIMemAPI::MAPI_knobMode() const {
    return 0;
}

int StdIMemAPI::MAPI_sliderMode() const {
    return 1;
}

// ---- Error text ---------------------------------------------------------------------

HRESULT StdIMemAPI::MAPI_translateErrorCode(SINT32 code, QString* text) {
    // The digits are not padded: 1460 reads "error code:0x5b4".
    if (!text)
        return E_FAIL;
    // The code's own 32 bits: a failure shows as 8000xxxx, as the system writes it.
    *text = QStringLiteral("error code:0x%1").arg(static_cast<UINT32>(code), 0, 16);
    return S_OK;
}

// ---- Editor associations --------------------------------------------------------------

QString StdIMemAPI::editorAssociationKey(short block, short parameter, short channel, int index) {
    // Block 3, parameter 12, channel 0 and index 1 give "3;12;0;1". The separators keep 1 and 23
    // apart from 12 and 3.
    return QStringLiteral("%1;%2;%3;%4").arg(block).arg(parameter).arg(channel).arg(index);
}

HRESULT StdIMemAPI::MAPI_associateEditor(short block, short parameter, short channel, int index,
                                         const QUuid& editor, int kind) {
    const QString key = editorAssociationKey(block, parameter, channel, index);
    ApiMutexScope hold(m_apiMutex.get());
    // A second association for the same address and index replaces the first.
    m_editorAssociations.insert(key, TEditorAssociation{editor, kind});
    return S_OK;
}

HRESULT StdIMemAPI::MAPI_getAssociatedEditor(short block, short parameter, short channel, int index,
                                             QUuid& editor, int& kind) {
    const QString key = editorAssociationKey(block, parameter, channel, index);
    ApiMutexScope hold(m_apiMutex.get());
    const auto found = m_editorAssociations.constFind(key);
    // An unknown address is no error: the answer is still S_OK, and the null editor id is what
    // tells the caller.
    if (found == m_editorAssociations.constEnd()) {
        editor = QUuid();
        kind = 0;
    } else {
        editor = found->editor;
        kind = found->kind;
    }
    return S_OK;
}

// ---- Flags ----------------------------------------------------------------------------

HRESULT StdIMemAPI::MAPI_ignoreIntermediateChanges() const {
    // The flag is answered as a result code, so callers must compare with S_OK; treated as a
    // boolean, S_OK would read as false.
    return m_ignoreIntermediateChanges.load() ? S_OK : E_FAIL;
}

HRESULT StdIMemAPI::MAPI_setIgnoreIntermediateChanges(bool ignore) const {
    m_ignoreIntermediateChanges.store(ignore);
    return S_OK;
}

// With false this only asks. Once set, the flag stays until initialize clears it, and
// MAPI_registerObserver adds nothing in the meantime.
HRESULT StdIMemAPI::MAPI_closingDown(bool set) const {
    if (set)
        m_closingDown.store(true);
    return m_closingDown.load() ? S_OK : E_FAIL;
}

QObject* StdIMemAPI::MAPI_qself() const {
    return m_companion.data();
}

unsigned int StdIMemAPI::MAPI_online() const {
    return m_online.load();
}

HRESULT StdIMemAPI::MAPI_setOnline(unsigned int online) {
    m_online.store(online);
    return S_OK;
}

// ---- Locks and suspension -----------------------------------------------------------

namespace {

// The MAPI_lock holds of this thread: of which mutex, how many. Owned by the
// thread; one mutex is followed (the editor has one interface object).
struct StdOwnLocks {
    const std::recursive_mutex* mutex = nullptr;
    int count = 0;
};
// Each thread sees its own count, so reading or changing it needs no lock.
thread_local StdOwnLocks t_ownLocks;

void stdOwnLockTaken(const std::recursive_mutex* mutex) {
    if (t_ownLocks.mutex != nullptr && t_ownLocks.mutex != mutex)
        return;
    t_ownLocks.mutex = mutex;
    ++t_ownLocks.count;
}

} // namespace

// Holds nest: two calls with true need two with false before another thread gets in. The unlocking
// call must come from the thread that holds the mutex.
HRESULT StdIMemAPI::MAPI_lock(bool lock) const {
    if (!m_apiMutex) {
        qCWarning(lcStdMemAPI) << "MAPI_lock(" << lock << "): no API mutex outside initialize/terminate";
        return E_FAIL;
    }
    if (lock) {
        m_apiMutex->lock();
        // Counted only once the mutex is really held.
        stdOwnLockTaken(m_apiMutex.get());
    } else {
        // At the last hold the mutex is forgotten, so that the thread can follow another one, such
        // as the one a later initialize creates.
        if (t_ownLocks.mutex == m_apiMutex.get() && t_ownLocks.count > 0 && --t_ownLocks.count == 0)
            t_ownLocks.mutex = nullptr;
        m_apiMutex->unlock();
    }
    return S_OK;
}

// E_FAIL covers both a missing mutex and one held by another thread. A success is a full hold and
// must be given back with MAPI_lock(false).
HRESULT StdIMemAPI::MAPI_tryLock() const {
    if (!m_apiMutex)
        return E_FAIL;
    if (!m_apiMutex->try_lock())
        return E_FAIL;
    stdOwnLockTaken(m_apiMutex.get());
    return S_OK;
}

// Lets other threads in while this one waits for them. After two MAPI_lock calls and one
// MAPI_tryLock it unlocks three times and answers 3, which the caller must hand to retakeOwnLocks.
// Holds taken through ApiMutexScope are not in the count and stay.
int StdIMemAPI::releaseOwnLocks() const {
    if (!m_apiMutex || t_ownLocks.mutex != m_apiMutex.get())
        return 0;
    const int count = t_ownLocks.count;
    // Cleared while the mutex is still held; retakeOwnLocks counts up again from zero.
    t_ownLocks = {};
    for (int i = 0; i < count; ++i)
        m_apiMutex->unlock();
    return count;
}

// Blocks until the mutex is free. State read before the release may have changed by then and
// should be read again.
void StdIMemAPI::retakeOwnLocks(int count) const {
    if (!m_apiMutex || count <= 0)
        return;
    for (int i = 0; i < count; ++i) {
        m_apiMutex->lock();
        stdOwnLockTaken(m_apiMutex.get());
    }
}

HRESULT StdIMemAPI::MAPI_suspendNotifications(bool suspend) const {
    ApiMutexScope hold(m_apiMutex.get());
    // Suspensions nest: true, true, false leaves 1, and notifications stay suspended. Calls must
    // be paired and start with true, as the count may also go below 0.
    m_suspensionCount += suspend ? 1 : -1;
    return S_OK;
}

HRESULT StdIMemAPI::MAPI_suspended() const {
    ApiMutexScope hold(m_apiMutex.get());
    return m_suspensionCount > 0 ? S_OK : E_FAIL;
}

HRESULT StdIMemAPI::MAPI_blocked() const {
    return MAPI_suspended();
}

// ---- Observer registry --------------------------------------------------------------

QObject* StdIMemAPI::proxyQObject(TMemProxyBasic_tollan* proxy) const {
    // The proxy base is not a Qt class, so the cast goes across to the other base of the full
    // object, as in CSimpleNotifier_tollan. A proxy without such a base gives null.
    return proxy ? dynamic_cast<QObject*>(proxy) : nullptr;
}

// Makes sure the key has an observer, then connects the proxy to it. Registering a proxy twice
// under one key connects it twice, and its process then runs twice for each trigger.
HRESULT StdIMemAPI::MAPI_registerObserver(TMemProxyBasic_tollan* proxy, unsigned int key,
                                          TObserverProxy* observer) {
    ApiMutexScope hold(m_apiMutex.get());
    // During shutdown the call succeeds without registering anything.
    if (MAPI_closingDown(false) == S_OK)
        return S_OK;

    // This takes the mutex a second time, which works because it is recursive. An entry whose
    // observer has been deleted also comes back as null and is replaced below.
    TObserverProxy* keyObserver = MAPI_findObserver(key, nullptr);
    if (!keyObserver) {
        // An observer handed in is used only when the key has no live one. Once entered, it is
        // deleted by the destructor unless it is taken out first.
        keyObserver = observer ? observer : new TObserverProxy();
        m_observers.insert(key, QPointer<TObserverProxy>(keyObserver));
    }
    // With no proxy, the call serves only to enter the observer.
    if (!proxy)
        return S_OK;

    QObject* target = proxyQObject(proxy);
    if (!target) {
        qCWarning(lcStdMemAPI) << "MAPI_registerObserver: proxy for key" << Qt::hex << key
                               << "has no Qt object; nothing connected";
        return E_FAIL;
    }
    // Direct: the proxy's process runs on the notifying thread and marshals
    // itself to the user-interface thread, merging a burst into one reload.
    // The proxy's Qt object is the context: its end cuts the connection.
    QMetaObject::Connection connection = QObject::connect(
        keyObserver, &TObserverProxy::trigger, target,
        [proxy](const Q_UINT8* data, int operation, Q_UINT32 extra) { proxy->process(data, operation, extra); },
        Qt::DirectConnection);
    if (!connection) {
        qCWarning(lcStdMemAPI) << "MAPI_registerObserver: cannot connect the observer of key" << Qt::hex << key
                               << "to" << target->metaObject()->className();
        return E_FAIL;
    }
    QList<TProxyConnection>& connections = m_connections[key];
    // Connections whose proxy went without unregistering are cut already.
    connections.removeIf([](const TProxyConnection& each) { return !each.connection; });
    connections.append(TProxyConnection{proxy, std::move(connection)});
    return S_OK;
}

// Cuts the proxy off from the key. The observer itself stays entered for ordinary keys, so a later
// registration finds and reuses it. An unknown proxy or key is no error.
HRESULT StdIMemAPI::MAPI_unregisterObserver(TMemProxyBasic_tollan* proxy, unsigned int key) {
    ApiMutexScope hold(m_apiMutex.get());
    if (proxy) {
        // Every registration of the proxy with the key is cut.
        const auto found = m_connections.find(key);
        if (found != m_connections.end()) {
            found->removeIf([proxy](const TProxyConnection& each) {
                if (each.proxy != proxy)
                    return false;
                // Cut here, so that the connection and its record disappear together.
                QObject::disconnect(each.connection);
                return true;
            });
            // An empty list is dropped so that keys no longer followed do not pile up.
            if (found->isEmpty())
                m_connections.erase(found);
        }
    }
    // The reserved key's observer goes back to whoever registered it.
    if (key == kReservedObserverKey)
        m_observers.remove(key);
    return S_OK;
}

TObserverProxy* StdIMemAPI::MAPI_findObserver(unsigned int key, SINT32* result) const {
    // S_OK is stored even when nothing is found; only the null pointer tells.
    storeResult(result, S_OK);
    const ApiMutexScope hold(m_apiMutex.get());
    // Looked at in place: every alert asks, and a copy of the guard costs more
    // than the look-up.
    const auto found = m_observers.constFind(key);
    return found == m_observers.cend() ? nullptr : found->data();
}

// ---- Host associations ------------------------------------------------------------

HRESULT StdIMemAPI::MAPI_associate(TMIDIProxyInOut* io, IPrefsQuery* prefs, int index,
                                   IClientServices* services) {
    // One port is served, in line with MAPI_proxiesNeeded.
    if (index != 0)
        return E_INVALIDARG;
    // The three host pointers are only kept, not owned: nothing here deletes them, and the host
    // must keep them alive while they are in use.
    m_ioProxy = io;
    m_prefs.store(prefs);
    m_clientServices = services;
    return S_OK;
}

TMIDIProxyInOut* StdIMemAPI::MAPI_ioProxy(int index) const {
    return index == 0 ? m_ioProxy : nullptr;
}

int StdIMemAPI::MAPI_proxiesNeeded() const {
    return 1;
}

IClientServices* StdIMemAPI::MAPI_cs() const {
    return m_clientServices;
}

IPrefsQuery* StdIMemAPI::MAPI_prefs() const {
    return m_prefs.load();
}

void StdIMemAPI::MAPI_setWorkspace(QMdiArea* workspace) {
    m_workspace = workspace;
}

QMdiArea* StdIMemAPI::MAPI_workspace(SINT32* result) const {
    QMdiArea* workspace = m_workspace.data();
    storeResult(result, workspace ? S_OK : E_FAIL);
    return workspace;
}

// ---- Qt connections and the blink timer ----------------------------------------

HRESULT StdIMemAPI::MAPI_signalSlot(const char* signal, QObject* receiver, const char* slot,
                                    bool connect) const {
    ApiMutexScope hold(m_apiMutex.get());
    QObject* companion = m_companion.data();
    if (!companion || !receiver || !signal || !slot)
        return E_FAIL;
    // The companion is the sender here and the receiver in MAPI_slotSignal. Disconnecting a pair
    // that was not connected answers E_FAIL, because Qt reports that nothing was cut.
    const bool done = connect ? static_cast<bool>(QObject::connect(companion, signal, receiver, slot))
                              : QObject::disconnect(companion, signal, receiver, slot);
    return done ? S_OK : E_FAIL;
}

HRESULT StdIMemAPI::MAPI_slotSignal(const char* slot, QObject* sender, const char* signal,
                                    bool connect) const {
    ApiMutexScope hold(m_apiMutex.get());
    QObject* companion = m_companion.data();
    if (!companion || !sender || !signal || !slot)
        return E_FAIL;
    const bool done = connect ? static_cast<bool>(QObject::connect(sender, signal, companion, slot))
                              : QObject::disconnect(sender, signal, companion, slot);
    return done ? S_OK : E_FAIL;
}

// The timer is made and started on the first request and shared afterwards. It belongs to the
// thread of that first caller, which needs a running event loop for the ticks.
QObject* StdIMemAPI::MAPI_blinkingTimer(bool* phase, SINT32* result) const {
    storeResult(result, S_OK);
    if (!m_blinkTimer) {
        QObject* companion = m_companion.data();
        // The companion as parent takes the timer with it; with none, deleteCompanion deletes the
        // timer itself.
        auto* timer = new QTimer(companion);
        timer->setInterval(kBlinkPeriodMs);
        timer->setSingleShot(false);
        // Only a companion that offers the slot follows the ticks; the others
        // get a timer that just ticks.
        if (companion &&
            companion->metaObject()->indexOfSlot(QMetaObject::normalizedSignature("toggleBlinkOnOffState()")) >= 0)
            QObject::connect(timer, SIGNAL(timeout()), companion, kBlinkSlot);
        timer->start();
        m_blinkTimer = timer;
    }
    if (phase)
        *phase = m_blinkPhase.load();
    // The phase above is only read; asking for the timer does not change it.
    return m_blinkTimer.data();
}

// ---- Life cycle -----------------------------------------------------------------

void StdIMemAPI::deleteCompanion() {
    // A timer without a companion has no parent to take it along.
    if (m_blinkTimer && !m_blinkTimer->parent())
        delete m_blinkTimer.data();
    QObject* companion = m_companion.data();
    // Cleared before the deletion, so that code run by the dying children gets null from
    // MAPI_qself instead of a half-destroyed object.
    m_companion = nullptr;
    if (!companion)
        return;
    // A Qt object may be deleted directly only on its own thread; otherwise its thread's event
    // loop does it later.
    if (companion->thread() == QThread::currentThread())
        delete companion;
    else
        companion->deleteLater();
}

// Puts the object back to its starting state and may be called again. No thread may hold the old
// mutex at that moment, since it is destroyed here. The new one comes first because deleting an
// earlier companion can unregister observers. Entered observers and editor associations are kept.
HRESULT StdIMemAPI::initialize() {
    m_apiMutex = std::make_unique<std::recursive_mutex>();
    deleteCompanion();
    // A timer whose companion is still waiting for its deferred deletion is forgotten here, so the
    // next request makes a new one.
    m_blinkTimer = nullptr;
    m_taskThread = nullptr;
    m_ioProxy = nullptr;
    m_prefs.store(nullptr);
    m_clientServices = nullptr;
    m_closingDown.store(false);
    m_ignoreIntermediateChanges.store(false);
    m_blinkPhase.store(false);
    m_online.store(1);
    m_suspensionCount = 0;
    m_workspace = nullptr;
    return S_OK;
}

HRESULT StdIMemAPI::terminate() {
    // The companion's children (notifiers, proxies) unregister their
    // observers as they go, which takes the interface mutex: it goes last.
    deleteCompanion();
    // From here MAPI_lock and MAPI_tryLock answer E_FAIL until the next initialize. The observers
    // remain until the destructor.
    m_apiMutex.reset();
    return S_OK;
}
