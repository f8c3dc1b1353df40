#pragma once
// The editor's root inside the host: made for the initialisation type, it
// starts Qt, loads the add-ons, obtains the editor core's memory factory and
// aggregates the five inner components. MPConnect obtains the instrument's
// parameter memory, makes and associates the MIDI proxies, applies the
// preferences and registers the component as the host's notification sink;
// the last Release tears the shell down on the user-interface thread.
#include "EditorSettings.h"
#include "host/shell/EditorIPrefsQuery.h"
#include "host/shell/IMPInitialise.h"
#include "host/shell/PageObject.h"
#include "host/shell/ShellComponent.h"
#include "host/shell/ShellOwner.h"
#include "host/shell/TInputOutput.h"
#include "host/shell/UIServerOwner.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class CompIMPEventFilter;
class CompIMPNotificationSink;
class CompIMPServices;
class CompIPersistStream_tollan;
class CompISpecifyPropertyPages;
class CUserInterfaceServer_tollan;
class IMemAPI;
class QWidget;
class TAddOnList;

namespace NS_ShellInit_tollan {
// Where the editor keeps its settings (user scope).
using NS_EditorSettings_tollan::kSettingsApplication;
using NS_EditorSettings_tollan::kSettingsOrganisation;
// How long a release on another thread waits for the tear-down.
inline constexpr int kReleaseWaitMs = 10100;
// Flags of MPConnect's flags word that survive it.
inline constexpr UINT32 kKeptConnectFlags = 0x40;
} // namespace NS_ShellInit_tollan

// What the component is made with. The defaults are the host's: the editor
// core's factory and the bundle's plug-in folder.
struct TInitialiseSetup_tollan {
    // Used instead of MemAPI_Factory when set; its one reference passes to the
    // component.
    IUnknown* memoryFactory = nullptr;
    // False: no factory at all (the first MPConnect then fails).
    bool useEditorCoreFactory = true;
    // Empty: the bundle's plug-in folder.
    QString pluginFolder;
    int addOnPasses = 4;
    int portListDelayMs = TInputOutput::kPortListDelayMs;
    // Proxies made before the first connection's memory, so that their first
    // port-list loads (pauses included) run while the memory is made; the
    // memory's own count then decides how many stay. -1: the editor core's
    // count when its factory is used, else none.
    int earlyProxies = -1;
};

// Set when the deferred tear-down has finished. Shared by the releasing
// thread and the user-interface thread, so it lives until both let go.
class TReleaseDone_tollan {
public:
    void set();
    bool isSet() const;
    // True when set within timeoutMs.
    bool waitFor(int timeoutMs) const;

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    bool m_done = false;
};

class CompIMPInitialise_tollan
    : public TShellComponent_tollan<IMPInitialise_tollan, CompIMPInitialise_tollan>,
      public IShellOwner_tollan,
      public IUIServerOwner_tollan,
      public IPrefsOwner_tollan,
      public IPageObject_tollan {
public:
    static constexpr const TComponentTrace_tollan& kTrace = shellComponentTrace("CompIMPInitialise_tollan");
    static constexpr CFUUIDBytes kOwnInterface = kIMPInitialiseBytes;

    // Free-standing, count 1 (the host's). User-interface thread.
    explicit CompIMPInitialise_tollan(const TInitialiseSetup_tollan& setup = {});

    // IUnknown and the initialisation interface; any other identifier goes to
    // the inner components (services, event filter, persistent stream, sink,
    // page list), whose answer counts on this component.
    HRESULT queryOwn(CFUUIDBytes interfaceId, void** out);

    HRESULT MPConnect(IUnknown* host, IMPMidiOutput* output, void* reserved1, void* reserved2,
                      UINT32* flags) override;
    HRESULT MPDisconnect() override;

    // ---- For the sibling components
    bool documentDirty() const override;
    void setDocumentDirty(bool dirty) override;
    bool shellHasUserInterfaceServer() const override;
    QWidget* editorWidget(QWidget* parent) override;
    TAddOnList* addOnList() const { return m_addOns.get(); }
    void attachAddOns();
    void notifyAddOns(int value) override;
    void buildAddOnMenus(CUserInterfaceServer_tollan* server) override;

    // ---- IShellOwner_tollan
    IMemAPI* shellMemoryInterface() const override;
    IUnknown* shellHostObject() const override;
    IUnknown* shellClient() const override;
    TInputOutput* proxy(int index) const override;

    // ---- IUIServerOwner_tollan
    IMemAPI* uiMemoryInterface() const override { return shellMemoryInterface(); }
    TAddOnList* uiAddOnList() const override { return m_addOns.get(); }
    IPrefsQuery* uiPreferences() const override { return m_prefs.get(); }
    TMIDIProxyInOut* uiProxy(int index) const override { return proxy(index); }
    void uiRefreshPortLists() override;
    void uiRefreshPortListsThen(std::function<void()> allLoaded) override;
    void uiSetBusy(bool busy) override { m_busy.store(busy); }
    bool uiReopenRequested() const override { return m_reopenRequest.load(); }
    void uiSetReopenRequested(bool requested) override { m_reopenRequest.store(requested); }
    void uiNotifyAddOns(int value) override { notifyAddOns(value); }
    IUnknown* uiInitialiser() const override { return shellClient(); }

    // ---- IPrefsOwner_tollan
    IMemAPI* prefsMemoryInterface() const override { return shellMemoryInterface(); }
    IUnknown* prefsHostObject() const override { return shellHostObject(); }

    // ---- IPageObject_tollan
    bool pageBusy() const override { return m_busy.load(); }
    void setPageBusy(bool busy) override { m_busy.store(busy); }
    IMemAPI* pageMemoryInterface() const override { return shellMemoryInterface(); }
    CUserInterfaceServer_tollan* pageUserInterfaceServer() const override { return userInterfaceServer(); }

    // ---- State, as it stands
    CUserInterfaceServer_tollan* userInterfaceServer() const;
    EditorIPrefsQuery* preferences() const { return m_prefs.get(); }
    UINT32 sinkCookie() const;
    int proxyCount() const;
    bool tornDown() const { return m_tornDown.load(); }
    IUnknown* memoryFactory() const;
    QRecursiveMutex& apiLock() const { return m_apiLock; }

    // Registers sink at the host's connection point of sinkId (true on
    // success, the cookie in *cookie); with keepReference false the reference
    // the point took is given back at once.
    static bool adviseHost(IUnknown* host, CFUUIDBytes sinkId, IUnknown* sink, bool keepReference,
                           UINT32* cookie);
    static bool unadviseHost(IUnknown* host, CFUUIDBytes sinkId, IUnknown* sink, bool keepReference,
                             UINT32 cookie);

protected:
    ~CompIMPInitialise_tollan() override;

private:
    friend class TShellComponent_tollan<IMPInitialise_tollan, CompIMPInitialise_tollan>;
    friend class ObjectWrapper_tollan;

    // The count reached 0: tear down on the user-interface thread. True when
    // the component is gone (or torn down already), false when deferred.
    bool finalRelease();
    void tearDown();
    // Proxies 0 to count - 1, not yet associated (API lock held).
    std::vector<TInputOutput*> makeProxies(int count);
    // Makes the memory's proxies and associates them (API lock held): those of
    // early first, in their order; early ones past the memory's count go.
    void createProxies(std::vector<TInputOutput*> early = {});
    // Withdraws them from the event filter and the memory, then deletes them.
    void releaseProxies();
    // The first connection's preferences and editor-core start-up.
    void applyPreferences();
    void markDocumentClean();

    mutable QRecursiveMutex m_apiLock;
    std::atomic<bool> m_busy{false};
    TInterfaceHolder_tollan<CompIMPNotificationSink> m_sink;
    TInterfaceHolder_tollan<CompISpecifyPropertyPages> m_pages;
    IUnknown* m_memoryFactory = nullptr; // one reference
    // One reference. Read without the API lock, which the owner's users may
    // reach while they hold the memory's own lock.
    std::atomic<IMemAPI*> m_memory{nullptr};
    TInterfaceHolder_tollan<CompIMPEventFilter> m_filter;
    TInterfaceHolder_tollan<CompIPersistStream_tollan> m_persist;
    TInterfaceHolder_tollan<CompIMPServices> m_services;
    std::vector<TInputOutput*> m_proxies; // owned; each goes by its Release
    // Guards the vector alone and is never held while calling out, so the
    // proxies can be looked up under any other lock.
    mutable QMutex m_proxiesLock;
    TInterfaceHolder_tollan<IUnknown> m_hostObject;
    std::atomic<IUnknown*> m_hostObjectView{nullptr}; // what m_hostObject holds
    TInterfaceHolder_tollan<IMPMidiOutput> m_hostOutput;
    UINT32 m_sinkCookie = 0;
    std::unique_ptr<TAddOnList> m_addOns;
    std::unique_ptr<EditorIPrefsQuery> m_prefs;
    QPointer<CUserInterfaceServer_tollan> m_server; // owned
    QPointer<QWidget> m_editorWidget;
    std::atomic<bool> m_reopenRequest{true};
    std::atomic<bool> m_tornDown{false};
    std::shared_ptr<TReleaseDone_tollan> m_releaseDone;
    // Set by the constructor, read-only afterwards.
    int m_portListDelayMs;
    int m_earlyProxies = 0;
};

// Carries the deferred steps of the tear-down to the user-interface thread.
class ObjectWrapper_tollan : public QObject {
    Q_OBJECT
public:
    ObjectWrapper_tollan(CompIMPInitialise_tollan* component, std::shared_ptr<TReleaseDone_tollan> done);
    CompIMPInitialise_tollan* component() const { return m_component; }

    // The marshal event's callback: doReleaseSelf on the wrapper.
    static void releaseSelfCallback(QObject* target);

public slots:
    // Runs the final release again on the user-interface thread, then says so.
    void doReleaseSelf();
    // Deletes the component and gives the application server back.
    void doDiposeSelfAndFramework();

private:
    CompIMPInitialise_tollan* m_component;
    std::shared_ptr<TReleaseDone_tollan> m_done;
};
