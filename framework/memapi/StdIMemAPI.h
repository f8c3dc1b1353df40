#pragma once
// The layer of the parameter-memory interface that every implementation
// shares: the recursive API mutex, the observer registry, the host's
// services, notification suspension and closing down, the editor window
// records, the blink timer and the text of result codes. Everything else
// keeps a fixed default answer here or is left to the layers above.
#include "IMemAPI.h"
#include "framework/memapi/ApiMutexScope.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <atomic>
#include <memory>
#include <mutex>

class QTimer;

class StdIMemAPI : public IMemAPI {
public:
    // Period of the shared blink timer.
    static constexpr int kBlinkPeriodMs = 512;

    // Answers of the operations this layer does not implement.
    HRESULT MAPI_stringList(int listId, QStringList* out) const override;
    HRESULT MAPI_translateErrorCode(SINT32 code, QString* text) override;
    HRESULT MAPI_forceRecursiveUpdate(QWidget* widget) override;
    HRESULT MAPI_associateEditor(short block, short parameter, short channel, int index, const QUuid& editor,
                                 int kind) override;
    HRESULT MAPI_getAssociatedEditor(short block, short parameter, short channel, int index, QUuid& editor,
                                     int& kind) override;
    HRESULT MAPI_registerWindowControl(const char* name, const QUuid& editor, int flags) override;
    HRESULT MAPI_sendWindowControl(const char* name, unsigned short command) override;
    HRESULT MAPI_performUndoRedo(bool redo) override;
    HRESULT MAPI_save4undo(TMemProxy_tollan* proxy) override;
    HRESULT MAPI_pushUndoObject(QBuffer* buffer) override;
    HRESULT MAPI_flushUndoBuffers() override;
    HRESULT MAPI_fullsnap(void* data, bool flag, unsigned int selection, IMPClientProgressHandler* progress,
                          SINT32* result) override;
    HRESULT MAPI_recallFeatureSet(UINT32* count, unsigned short** description, UINT32* selection,
                                  bool* offline, UINT32* reserved) override;
    void MAPI_cancelRecall() override;
    HRESULT MAPI_ignoreIntermediateChanges() const override;
    HRESULT MAPI_setIgnoreIntermediateChanges(bool ignore) const override;
    HRESULT MAPI_closingDown(bool set) const override;
    QObject* MAPI_qself() const override;
    unsigned int MAPI_online() const override;
    HRESULT MAPI_setOnline(unsigned int online) override;
    HRESULT MAPI_registerObserver(TMemProxyBasic_tollan* proxy, unsigned int key,
                                  TObserverProxy* observer) override;
    HRESULT MAPI_unregisterObserver(TMemProxyBasic_tollan* proxy, unsigned int key) override;
    TObserverProxy* MAPI_findObserver(unsigned int key, SINT32* result) const override;
    HRESULT MAPI_lock(bool lock) const override;
    // The holds this thread took with MAPI_lock (and MAPI_tryLock), let go and
    // taken again: a wait for work another thread does under the lock (an
    // answer the receive side takes) must not keep it. Answers how many.
    int releaseOwnLocks() const;
    void retakeOwnLocks(int count) const;
    // The API mutex (null outside initialize and terminate).
    std::recursive_mutex* apiMutex() const { return m_apiMutex.get(); }
    HRESULT MAPI_tryLock() const override;
    HRESULT MAPI_suspendNotifications(bool suspend) const override;
    HRESULT MAPI_blocked() const override;
    HRESULT MAPI_associate(TMIDIProxyInOut* io, IPrefsQuery* prefs, int index,
                           IClientServices* services) override;
    void MAPI_setWorkspace(QMdiArea* workspace) override;
    QMdiArea* MAPI_workspace(SINT32* result) const override;
    TMIDIProxyInOut* MAPI_ioProxy(int index) const override;
    int MAPI_proxiesNeeded() const override;
    IClientServices* MAPI_cs() const override;
    IPrefsQuery* MAPI_prefs() const override;
    QObject* MAPI_blinkingTimer(bool* phase, SINT32* result) const override;
    HRESULT MAPI_signalSlot(const char* signal, QObject* receiver, const char* slot,
                            bool connect) const override;
    HRESULT MAPI_slotSignal(const char* slot, QObject* sender, const char* signal,
                            bool connect) const override;
    HRESULT MAPI_serviceFrequentTasks() override;
    int MAPI_MPNotify(const tagMPMSG& message) override;
    HRESULT MAPI_saveViaStream(QDataStream& stream) override;
    HRESULT MAPI_loadViaStream(QDataStream& stream) override;
    HRESULT MAPI_getIndParamEditState(short block, short parameter, short channel, bool& visible,
                                      bool& enabled) override;
    HRESULT MAPI_saveIStream(IStream* stream) override;
    HRESULT MAPI_loadIStream(IStream* stream) override;
    HRESULT MAPI_readMIDIFromPort(int port, const void* data, int length, bool first, bool second) override;
    HRESULT MAPI_setPortsFromPreferences() override;
    int MAPI_getZR408FromInpatch(short first, short second, short third, bool* flag,
                                 IMemAPI::TSingleBaseAddress* address, SINT32* result) override;
    HRESULT MAPI_setZR408FromInpatch(short first, short second, short third, int value) override;
    HRESULT MAPI_reqMeterData(bool on, TMemProxyBasic_tollan* proxy, short first, short second,
                              short third) const override;
    void* MAPI_meterTable(int table, int& size, SINT32* result) const override;
    HRESULT MAPI_reqTimeCodeCounter(bool on, TMemProxyBasic_tollan* proxy) const override;
    void* MAPI_fsNotifier(SINT32* result) const override;
    HRESULT MAPI_showInformation(TMemProxy_tollan* proxy) override;
    HRESULT MAPI_hideInformation(TMemProxy_tollan* proxy) override;
    int MAPI_guideMode() const override;
    int MAPI_knobMode() const override;
    int MAPI_sliderMode() const override;

    HRESULT MAPI_suspended() const override;
    HRESULT initialize() override;
    HRESULT terminate() override;

    // The Qt object of a proxy (the widget or notifier it is part of), the
    // context of the connection from the observer of the proxy's key to its
    // process(); null for a proxy that is not a Qt object, which is not connected.
    virtual QObject* proxyQObject(TMemProxyBasic_tollan* proxy) const;

protected:
    StdIMemAPI();
    ~StdIMemAPI() override;

    StdIMemAPI(const StdIMemAPI&) = delete;
    StdIMemAPI& operator=(const StdIMemAPI&) = delete;

    struct TEditorAssociation {
        QUuid editor;
        SINT32 kind = 0;
    };

    // The key text of an editor association: "block;parameter;channel;index".
    static QString editorAssociationKey(short block, short parameter, short channel, int index);

    // Created by initialize, removed by terminate; recursive. A standard mutex,
    // so the thread checker sees what it guards (Qt's recursive mutex locks
    // inside the library, out of its sight).
    mutable std::unique_ptr<std::recursive_mutex> m_apiMutex;
    // Set by the layers above after initialize; deleted by terminate.
    QPointer<QObject> m_companion;
    // A child of the companion; made by the first MAPI_blinkingTimer.
    mutable QPointer<QTimer> m_blinkTimer;
    // Created and started by the model service; not owned here.
    MemAPITask* m_taskThread = nullptr;
    // The host's services, set by MAPI_associate; not owned.
    TMIDIProxyInOut* m_ioProxy = nullptr;
    // Read on the receive threads and the poll while MAPI_associate may set it:
    // atomic; readers load it once. The shell keeps the store alive until the
    // object is released (its receive threads stopped).
    std::atomic<IPrefsQuery*> m_prefs{nullptr};
    IClientServices* m_clientServices = nullptr;
    // Observer key -> observer. The registry owns its observers; the guard
    // keeps an observer that someone else deleted from being deleted twice.
    QHash<UINT32, QPointer<TObserverProxy>> m_observers;
    // Observer key -> each registration's connection to its proxy, so that
    // unregistering cuts that proxy's. Under the API mutex, as the registry.
    struct TProxyConnection {
        TMemProxyBasic_tollan* proxy;
        QMetaObject::Connection connection;
    };
    QHash<UINT32, QList<TProxyConnection>> m_connections;
    QPointer<QMdiArea> m_workspace;
    QHash<QString, TEditorAssociation> m_editorAssociations;
    // Set by any thread (the host at shut-down), read by every alert: atomic.
    mutable std::atomic<bool> m_closingDown{false};
    mutable std::atomic<bool> m_ignoreIntermediateChanges{false};
    std::atomic<UINT32> m_online{1};
    mutable std::atomic<bool> m_blinkPhase{false};
    mutable SINT32 m_suspensionCount = 0;

private:
    void deleteCompanion();
};

// Lets go of every hold this thread has on the API mutex for a scope (its
// MAPI_lock holds and its ApiMutexScope holds) and takes them again at its end.
class TOwnLocksReleased {
public:
    explicit TOwnLocksReleased(const StdIMemAPI& api)
        : m_scopes(api.apiMutex()), m_api(api), m_count(api.releaseOwnLocks()) {}
    ~TOwnLocksReleased() { m_api.retakeOwnLocks(m_count); }
    TOwnLocksReleased(const TOwnLocksReleased&) = delete;
    TOwnLocksReleased& operator=(const TOwnLocksReleased&) = delete;

private:
    // Given back last, after the MAPI_lock holds.
    ApiMutexScope::Released m_scopes;
    const StdIMemAPI& m_api;
    int m_count;
};
