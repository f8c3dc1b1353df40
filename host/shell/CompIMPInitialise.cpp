/*
 * Ties the editor to its host, from loading the add-ons to deleting itself. The constructor
 * prepares what needs no host; MPConnect makes the parameter memory on the first connection and a
 * set of proxies on each, and MPDisconnect takes the proxies and the host registration back.
 * finalRelease brings the end onto the user-interface thread, where tearDown and the wrapper
 * destroy everything in a fixed order. The API lock covers the connection state and is entered
 * again by nested calls on the same thread; the proxy table has a second lock, taken inside it.
 */
#include "host/shell/CompIMPInitialise.h"

#include "IMemAPI.h"
#include "console/VornIMemAPI.h"
#include "framework/appserver/AppServer.h"
#include "framework/appserver/MarshallEvent.h"
#include "framework/modelservice/ModelServiceFactory.h"
#include "framework/utilities/DocumentFramework.h"
#include "framework/utilities/MenuStyle.h"
#include "framework/utilities/Utilities.h"
#include "host/shell/AddOnList.h"
#include "host/shell/CompIMPEventFilter.h"
#include "host/shell/CompIMPNotificationSink.h"
#include "host/shell/CompIMPServices.h"
#include "host/shell/CompIPersistStream.h"
#include "host/shell/CompISpecifyPropertyPages.h"
#include "host/shell/ShellFactory.h"
#include "host/shell/UserInterfaceServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSettings>
#include <QThread>
#include <QWidget>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <memory>
#include <chrono>
#include <utility>

namespace {

// The editor core's edit marks ("kEditFlag"): all of them, and the multi's.
constexpr short kInitEditFlagBlock = 215;
constexpr short kInitEditFlagAll = 1;
constexpr short kInitEditFlagMulti = 3;

// The document framework keeps its dirty flag for deriving classes; the shell
// marks the host's document saved or changed from outside.
struct InitDocumentFlagAccess : NS_Utilities_tollan::TDocuSaveLoad {
    // Naming the setter through the deriving struct is what makes the protected member reachable;
    // the call then works on a plain document, with no cast to this struct.
    static void set(NS_Utilities_tollan::TDocuSaveLoad& document, bool dirty) {
        (document.*&InitDocumentFlagAccess::setDocumentDirty)(dirty);
    }
};

// Null both without a memory and when the memory's Qt object is not a document, so callers test
// one result for the two cases.
NS_Utilities_tollan::TDocuSaveLoad* initDocumentOf(IMemAPI* memory) {
    return memory != nullptr ? dynamic_cast<NS_Utilities_tollan::TDocuSaveLoad*>(memory->MAPI_qself())
                             : nullptr;
}

IUnknown* initCreateComponent() {
    return new CompIMPInitialise_tollan();
}

// MacLoaderFactory makes this component for the initialisation type.
const TShellComponentRegistration_tollan s_initRegistration{EShellComponentType_tollan::Initialise,
                                                            &initCreateComponent};

} // namespace

// ---- The release-done flag ---------------------------------------------------------

void TReleaseDone_tollan::set() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_done = true;
    }
    // Notified after the lock is dropped, so a woken waiter does not run straight into it.
    m_changed.notify_all();
}

bool TReleaseDone_tollan::isSet() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_done;
}

// The condition is tested before waiting and after each wake-up, so a flag set earlier returns at
// once and a stray wake-up does not count. False means the time ran out with the flag still clear.
bool TReleaseDone_tollan::waitFor(int timeoutMs) const {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return m_done; });
}

// ---- Construction -------------------------------------------------------------------

CompIMPInitialise_tollan::CompIMPInitialise_tollan(const TInitialiseSetup_tollan& setup)
    : TShellComponent_tollan(nullptr), m_releaseDone(std::make_shared<TReleaseDone_tollan>()),
      m_portListDelayMs(setup.portListDelayMs) {
    // Balanced by ShellGiveBackAppServer_tollan at the end of doDiposeSelfAndFramework.
    ShellObtainAppServer_tollan();

    m_prefs = std::make_unique<EditorIPrefsQuery>(this);

    m_addOns = std::make_unique<TAddOnList>();
    m_addOns->attached = false;
    m_addOns->menuStyle = std::make_unique<CMenuStyle>();

    m_server = new CUserInterfaceServer_tollan(this);

    const QString folder =
        setup.pluginFolder.isEmpty() ? NS_AddOns_tollan::pluginFolder() : setup.pluginFolder;
    if (!folder.isEmpty()) NS_AddOns_tollan::loadAddOns(*m_addOns, folder, setup.addOnPasses);

    if (setup.memoryFactory != nullptr)
        m_memoryFactory = setup.memoryFactory;
    else if (setup.useEditorCoreFactory)
        m_memoryFactory = MemAPI_Factory();
    if (m_memoryFactory != nullptr) {
        // The memory does not exist yet and cannot be asked how many proxies it needs, so the
        // number is settled here. A count in the setup wins, the editor core's factory brings its
        // own, and a factory from the setup defaults to 0. A setup asking for 20 gets 16, the
        // filter's limit.
        const bool editorCore = setup.memoryFactory == nullptr;
        m_earlyProxies = setup.earlyProxies >= 0 ? setup.earlyProxies
                                                 : (editorCore ? VornIMemAPI_tollan::kProxiesNeeded : 0);
        m_earlyProxies = std::min(m_earlyProxies, CompIMPEventFilter::kMaxProxies);
    }

    // The holders keep the only reference of each inner component.
    auto keep = [](auto& holder, auto* inner) {
        // The holder takes its reference before the creator's is given up; the other way round the
        // count would reach 0 and the component would be gone.
        holder = inner;
        inner->Release();
    };
    keep(m_sink, new CompIMPNotificationSink(this, this));
    keep(m_pages, new CompISpecifyPropertyPages(this));
    keep(m_filter, new CompIMPEventFilter(this, this));
    keep(m_persist, new CompIPersistStream_tollan(this, this));
    keep(m_services, new CompIMPServices(this, this));
}

CompIMPInitialise_tollan::~CompIMPInitialise_tollan() {
    // Only the pointers are dropped here; deleting the server and a parentless widget is the work
    // of tearDown.
    m_server = nullptr;
    m_editorWidget = nullptr;
    m_hostOutput.clear();
    m_hostObject.clear();
    m_proxies.clear();
    // This component's count reads 0: each inner one counts on itself and goes.
    m_services.clear();
    m_persist.clear();
    m_filter.clear();
    m_pages.clear();
    m_sink.clear();
}

// ---- Queries ------------------------------------------------------------------------

HRESULT CompIMPInitialise_tollan::queryOwn(CFUUIDBytes interfaceId, void** out) {
    if (out == nullptr) return E_INVALIDARG;
    if (ShellSameIdentifier_tollan(interfaceId, kIUnknownBytes) ||
        ShellSameIdentifier_tollan(interfaceId, kOwnInterface)) {
        AddRef();
        *out = static_cast<IMPInitialise_tollan*>(this);
        return S_OK;
    }
    // The inner components are asked in this order and the first that knows the interface answers.
    // The result is set to null only after all have declined.
    TComponentCore_tollan* inner[] = {m_services.get(), m_filter.get(), m_persist.get(), m_sink.get(),
                                      m_pages.get()};
    for (TComponentCore_tollan* component : inner) {
        if (component != nullptr && component->ownQuery(interfaceId, out) == S_OK) return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// ---- Connection ---------------------------------------------------------------------

HRESULT CompIMPInitialise_tollan::MPConnect(IUnknown* host, IMPMidiOutput* output, void*, void*,
                                            UINT32* flags) {
    QMutexLocker locker(&m_apiLock);
    if (host == nullptr || flags == nullptr) return E_INVALIDARG;
    *flags &= NS_ShellInit_tollan::kKeptConnectFlags;
    // A second connection without a disconnection first undoes the earlier one, so its proxies and
    // registration do not linger.
    if (m_hostObject) MPDisconnect();
    m_hostObject = host;
    // A second, atomic copy of the pointer lets shellHostObject answer without waiting for the API
    // lock.
    m_hostObjectView.store(host);
    m_hostOutput = output;

    HRESULT result = S_OK;
    // Judged by the missing memory, not by a flag: after a failed attempt the next connection
    // counts as the first again and asks the factory once more.
    const bool firstConnection = m_memory.load() == nullptr;
    std::vector<TInputOutput*> early;
    if (firstConnection) {
        // Making the memory takes a while, and each proxy's first load pauses
        // before each of its lists on its own thread: the two overlap.
        early = makeProxies(m_earlyProxies);
        result = E_UNEXPECTED;
        if (m_memoryFactory != nullptr) {
            void* made = nullptr;
            result = m_memoryFactory->QueryInterface(kIMemAPIInterfaceBytes, &made);
            // A factory that claims success without an object has failed.
            if (result == S_OK && made == nullptr) result = E_UNEXPECTED;
            // An object handed back together with a failure code still carries a reference, which
            // is released here.
            if (result == S_OK)
                m_memory.store(static_cast<IMemAPI*>(made));
            else if (made != nullptr)
                static_cast<IMemAPI*>(made)->Release();
        }
        if (result != S_OK)
            qWarning("CompIMPInitialise: no parameter memory from the editor core's factory (0x%08X)",
                     unsigned(result));
    }
    if (IMemAPI* memory = m_memory.load(); memory != nullptr && result == S_OK) {
        // Every connection gets its proxies: the previous disconnection took them.
        createProxies(std::exchange(early, {}));
        // Preferences, the clean mark and the add-ons are handled once per memory. A later
        // connection only sets the ports again, for the new proxies, and only if the memory has a
        // proxy 0.
        if (firstConnection) {
            applyPreferences();
            markDocumentClean();
            attachAddOns();
        } else if (memory->MAPI_ioProxy(0) != nullptr) {
            memory->MAPI_setPortsFromPreferences();
        }
    }
    // No memory to give them to.
    for (TInputOutput* proxy : early)
        proxy->Release();
    early.clear();
    // The host is called without the lock, because it may call back while it registers the sink,
    // and a call from another of its threads would otherwise block.
    locker.unlock();

    UINT32 cookie = 0;
    if (!adviseHost(host, kIMPNotificationSinkBytes, static_cast<IMPInitialise_tollan*>(this), true, &cookie))
        cookie = 0;
    locker.relock();
    m_sinkCookie = cookie;
    // The host object and the cookie stay even after a failure, so a later MPDisconnect still
    // withdraws the registration.
    if (result != S_OK) releaseProxies();
    return result;
}

HRESULT CompIMPInitialise_tollan::MPDisconnect() {
    QMutexLocker locker(&m_apiLock);
    // A cookie of 0 stands for no registration. The withdrawal comes while the host object is
    // still held; without a connection the whole method does nothing harmful and still answers
    // S_OK.
    if (m_hostObject && m_sinkCookie != 0) {
        unadviseHost(m_hostObject.get(), kIMPNotificationSinkBytes, static_cast<IMPInitialise_tollan*>(this),
                     true, m_sinkCookie);
        m_sinkCookie = 0;
    }
    // The proxies go before the host's output they send to, and only after
    // the memory and the event filter stopped handing them MIDI.
    releaseProxies();
    m_hostOutput.clear();
    m_hostObjectView.store(nullptr);
    m_hostObject.clear();
    return S_OK;
}

// The caller owns the proxies made here and must either hand them to createProxies or release
// them.
std::vector<TInputOutput*> CompIMPInitialise_tollan::makeProxies(int count) {
    std::vector<TInputOutput*> made;
    for (int i = 0; i < count; ++i)
        made.push_back(new TInputOutput(this, m_hostOutput.get(), i, m_portListDelayMs));
    return made;
}

void CompIMPInitialise_tollan::createProxies(std::vector<TInputOutput*> early) {
    IMemAPI* memory = m_memory.load();
    // The memory's wish is held within the filter's table: 20 becomes 16, and a negative number
    // becomes 0.
    const int needed = std::clamp(memory->MAPI_proxiesNeeded(), 0, CompIMPEventFilter::kMaxProxies);
    {
        QMutexLocker proxiesLocker(&m_proxiesLock);
        // The table gets its full size with null places first, so that the loop below can fill it
        // by index and readers meanwhile see null for a proxy not yet made.
        m_proxies.assign(std::size_t(needed), nullptr);
    }
    m_filter->setProxyCount(needed);
    IClientServices* services = m_server ? static_cast<IClientServices*>(m_server.data()) : nullptr;
    // Early proxies beyond the need are given up: with 4 made and 3 needed, the one at index 3 is
    // released.
    for (std::size_t i = std::size_t(needed); i < early.size(); ++i)
        early[i]->Release();
    for (int i = 0; i < needed; ++i) {
        auto* made = std::size_t(i) < early.size() ? early[std::size_t(i)]
                                                   : new TInputOutput(this, m_hostOutput.get(), i, m_portListDelayMs);
        {
            QMutexLocker proxiesLocker(&m_proxiesLock);
            m_proxies[std::size_t(i)] = made;
        }
        // The filter learns of the proxy last, so no incoming event is delivered to it before the
        // memory and the proxy know each other.
        memory->MAPI_associate(made, m_prefs.get(), i, services);
        made->setMemoryInterface(memory);
        m_filter->setProxy(i, made);
    }
}

void CompIMPInitialise_tollan::releaseProxies() {
    QMutexLocker locker(&m_apiLock);
    std::vector<TInputOutput*> gone;
    {
        QMutexLocker proxiesLocker(&m_proxiesLock);
        // The swap leaves the member table empty at once, so a second call finds nothing to
        // release.
        gone.swap(m_proxies);
    }
    IMemAPI* memory = m_memory.load();
    if (memory != nullptr && !gone.empty()) {
        const int needed = memory->MAPI_proxiesNeeded();
        for (int i = 0; i < needed; ++i)
            memory->MAPI_associate(nullptr, nullptr, i, nullptr);
    }
    // This waits for a running delivery to end; only then may the proxies be released below.
    if (m_filter) m_filter->clearProxies();
    for (TInputOutput* proxy : gone) {
        if (proxy != nullptr) proxy->Release();
    }
}

void CompIMPInitialise_tollan::applyPreferences() {
    IMemAPI* memory = m_memory.load();
    // Without a proxy 0 the stored settings are not even read.
    if (memory->MAPI_ioProxy(0) == nullptr) return;
    QSettings settings(QSettings::UserScope, QString::fromLatin1(NS_ShellInit_tollan::kSettingsOrganisation),
                       QString::fromLatin1(NS_ShellInit_tollan::kSettingsApplication));
    // The store handed to the memory in createProxies is filled first, so that the steps below
    // find the user's settings in it.
    m_prefs->loadFromSettings(settings);

    // The editor core's own start-up steps; the shell takes no answer of them.
    if (auto* core = dynamic_cast<VornIMemAPI_tollan*>(memory)) {
        core->MAPI_setModeFromPreferences();
        core->MAPI_portPrefsAutoSettting();
        core->MAPI_initializeOutputSelect();
        // Two state parameters of the editor core start cleared: its edit marks.
        for (short parameter : {kInitEditFlagAll, kInitEditFlagMulti})
            core->MAPI_setIndParam(kInitEditFlagBlock, parameter, 0, 0, 0xFFFFFFFFu, IMemAPI::EPostAction_Default);
    }
    memory->MAPI_setPortsFromPreferences();
}

// Called after applyPreferences, so that parameter changes made during start-up do not leave a
// fresh document marked as changed.
void CompIMPInitialise_tollan::markDocumentClean() {
    if (NS_Utilities_tollan::TDocuSaveLoad* document = initDocumentOf(m_memory.load()))
        InitDocumentFlagAccess::set(*document, false);
}

// ---- Host registration --------------------------------------------------------------

bool CompIMPInitialise_tollan::adviseHost(IUnknown* host, CFUUIDBytes sinkId, IUnknown* sink,
                                          bool keepReference, UINT32* cookie) {
    if (host == nullptr || sink == nullptr || cookie == nullptr) return false;
    void* found = nullptr;
    if (host->QueryInterface(kIConnectionPointContainerBytes, &found) != S_OK || found == nullptr)
        return false;
    auto* container = static_cast<IConnectionPointContainer*>(found);
    bool advised = false;
    IConnectionPoint* point = nullptr;
    // The way leads from the host's container to the connection point for the sink's interface.
    // Both references obtained on the way are released whatever Advise answers.
    if (container->FindConnectionPoint(sinkId, &point) == S_OK && point != nullptr) {
        advised = point->Advise(sink, cookie) == S_OK;
        point->Release();
        // The host holds its own reference after Advise. Without keepReference one is taken off
        // again, so the registration does not raise the sink's count: from 1 to 2 and back to 1.
        if (advised && !keepReference) sink->Release();
    }
    container->Release();
    return advised;
}

bool CompIMPInitialise_tollan::unadviseHost(IUnknown* host, CFUUIDBytes sinkId, IUnknown* sink,
                                            bool keepReference, UINT32 cookie) {
    if (host == nullptr) return false;
    void* found = nullptr;
    if (host->QueryInterface(kIConnectionPointContainerBytes, &found) != S_OK || found == nullptr)
        return false;
    auto* container = static_cast<IConnectionPointContainer*>(found);
    bool withdrawn = false;
    IConnectionPoint* point = nullptr;
    if (container->FindConnectionPoint(sinkId, &point) == S_OK && point != nullptr) {
        // The counterpart of adviseHost: the host will release a reference that was already taken
        // off, so it is put back first. If the host refuses the withdrawal, the extra reference is
        // removed again.
        if (!keepReference && sink != nullptr) sink->AddRef();
        withdrawn = point->Unadvise(cookie) == S_OK;
        if (!keepReference && sink != nullptr && !withdrawn) sink->Release();
        point->Release();
    }
    container->Release();
    return withdrawn;
}

// ---- For the siblings ---------------------------------------------------------------

bool CompIMPInitialise_tollan::documentDirty() const {
    QMutexLocker locker(&m_apiLock);
    NS_Utilities_tollan::TDocuSaveLoad* document = initDocumentOf(m_memory.load());
    return document != nullptr && document->DSL_documentDirty();
}

void CompIMPInitialise_tollan::setDocumentDirty(bool dirty) {
    QMutexLocker locker(&m_apiLock);
    NS_Utilities_tollan::TDocuSaveLoad* document = initDocumentOf(m_memory.load());
    if (document == nullptr) return;
    // Clean means saved: the document's own change marks go with the flag.
    if (dirty)
        InitDocumentFlagAccess::set(*document, true);
    else
        document->DSL_documentSaved();
}

bool CompIMPInitialise_tollan::shellHasUserInterfaceServer() const {
    return !m_server.isNull();
}

QWidget* CompIMPInitialise_tollan::editorWidget(QWidget* parent) {
    // Off the user-interface thread the widget is neither made nor moved; the caller gets what
    // exists, possibly null.
    if (!NS_Utilities_tollan::mainThreadRunning()) return m_editorWidget;
    if (QWidget* widget = m_editorWidget) {
        QWidget* target = parent;
        IMemAPI* memory = shellMemoryInterface();
        // With no parent given, the widget is parked under the server's hidden parent while the
        // memory is running. Once the memory closes down, or without a server, it ends up
        // parentless, the case in which tearDown deletes it.
        if (target == nullptr && memory != nullptr && memory->MAPI_closingDown(false) == E_FAIL && m_server)
            target = m_server->hiddenParent(true);
        const QSize size = widget->size();
        // Changing the parent hides a Qt widget, so it has to be shown again by whoever embeds it.
        // The size is carried over by hand.
        widget->setParent(target);
        widget->move(0, 0);
        widget->resize(size);
        return widget;
    }
    auto* made = new QWidget(parent);
    made->setWindowTitle(QStringLiteral("NEBLA-TOLLAN"));
    made->setFocusPolicy(Qt::ClickFocus);
    m_editorWidget = made;
    return made;
}

void CompIMPInitialise_tollan::attachAddOns() {
    NS_AddOns_tollan::attachAddOns(m_addOns.get(), m_memory.load(), m_server.data());
}

void CompIMPInitialise_tollan::notifyAddOns(int value) {
    NS_AddOns_tollan::notifyAddOns(m_addOns.get(), m_memory.load(), value);
}

void CompIMPInitialise_tollan::buildAddOnMenus(CUserInterfaceServer_tollan* server) {
    NS_AddOns_tollan::buildAddOnMenus(m_addOns.get(), m_memory.load(), server);
}

IMemAPI* CompIMPInitialise_tollan::shellMemoryInterface() const {
    return m_memory.load();
}

IUnknown* CompIMPInitialise_tollan::shellHostObject() const {
    return m_hostObjectView.load();
}

IUnknown* CompIMPInitialise_tollan::shellClient() const {
    return const_cast<IMPInitialise_tollan*>(static_cast<const IMPInitialise_tollan*>(this));
}

// No reference is added: the pointer holds only until the next disconnection. An index outside the
// table gives null.
TInputOutput* CompIMPInitialise_tollan::proxy(int index) const {
    QMutexLocker locker(&m_apiLock);
    return index >= 0 && index < int(m_proxies.size()) ? m_proxies[std::size_t(index)] : nullptr;
}

void CompIMPInitialise_tollan::uiRefreshPortLists() {
    // The API lock keeps a disconnection from deleting them meanwhile.
    QMutexLocker locker(&m_apiLock);
    std::vector<TInputOutput*> proxies;
    {
        QMutexLocker proxiesLocker(&m_proxiesLock);
        // Working on a copy keeps the table lock free while the port lists are being queried.
        proxies = m_proxies;
    }
    for (auto it = proxies.rbegin(); it != proxies.rend(); ++it) {
        if (*it != nullptr) (*it)->refreshPortLists();
    }
}

void CompIMPInitialise_tollan::uiRefreshPortListsThen(std::function<void()> allLoaded) {
    QMutexLocker locker(&m_apiLock);
    std::vector<TInputOutput*> proxies;
    {
        QMutexLocker proxiesLocker(&m_proxiesLock);
        proxies = m_proxies;
    }
    // The places without a proxy go first, because the counter below must equal the number of
    // reports that will come; one too many and allLoaded would not be called.
    proxies.erase(std::remove(proxies.begin(), proxies.end(), nullptr), proxies.end());
    if (proxies.empty()) {
        if (allLoaded) allLoaded();
        return;
    }
    // The pauses before the queries run on the proxies' threads, side by side;
    // the last proxy to finish reports for all. A proxy is deleted only after
    // its load ended.
    auto remaining = std::make_shared<std::atomic<int>>(int(proxies.size()));
    auto report = std::make_shared<std::function<void()>>(std::move(allLoaded));
    for (auto it = proxies.rbegin(); it != proxies.rend(); ++it) {
        (*it)->refreshPortListsInBackground([remaining, report] {
            // fetch_sub answers the value before the subtraction: three proxies see 3, 2 and 1,
            // and the one that sees 1 makes the call. The atomic counter lets reports from
            // different threads arrive in any order.
            if (remaining->fetch_sub(1) == 1 && *report) (*report)();
        });
    }
}

CUserInterfaceServer_tollan* CompIMPInitialise_tollan::userInterfaceServer() const {
    return m_server.data();
}

UINT32 CompIMPInitialise_tollan::sinkCookie() const {
    QMutexLocker locker(&m_apiLock);
    return m_sinkCookie;
}

// Null places are left out, so the number can be smaller than the table.
int CompIMPInitialise_tollan::proxyCount() const {
    QMutexLocker locker(&m_apiLock);
    return int(
        std::count_if(m_proxies.begin(), m_proxies.end(), [](TInputOutput* p) { return p != nullptr; }));
}

IUnknown* CompIMPInitialise_tollan::memoryFactory() const {
    QMutexLocker locker(&m_apiLock);
    return m_memoryFactory;
}

// ---- Final release ------------------------------------------------------------------

bool CompIMPInitialise_tollan::finalRelease() {
    // True means the tear-down is done, false that it was put off, timed out or could not be
    // handed over. Off the user-interface thread the work is posted there and awaited; on it, open
    // dialogs put it off to another pass, otherwise it runs at once.
    const bool onInterfaceThread = NS_Utilities_tollan::mainThreadRunning();
    {
        QMutexLocker locker(&m_apiLock);
        // The proxies are Qt objects of the user-interface thread: elsewhere
        // the disconnection waits for the pass there.
        if (m_hostObject && onInterfaceThread) MPDisconnect();
        // Announced before any tear-down, on either thread, so that the event filter stops taking
        // events from the host's queue.
        if (IMemAPI* memory = m_memory.load()) memory->MAPI_closingDown(true);
    }

    if (!onInterfaceThread) {
        if (m_tornDown.load()) return true;
        // Qt's objects go on their own thread: hand the tear-down over and
        // wait for it. The flag is shared, so a late tear-down still finds it.
        const std::shared_ptr<TReleaseDone_tollan> done = m_releaseDone;
        auto* wrapper = new ObjectWrapper_tollan(this, done);
        // A Qt object can be moved only from the thread it lives on, so this happens here, before
        // posting. The wrapper's deleteLater then runs on the application's thread.
        if (QCoreApplication* application = QCoreApplication::instance())
            wrapper->moveToThread(application->thread());
        if (!TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(
                wrapper, &ObjectWrapper_tollan::releaseSelfCallback))) {
            qWarning("CompIMPInitialise: no user-interface thread to tear the editor down on; it stays");
            delete wrapper;
            return false;
        }
        // Only the local flag may be used from here on: the component, with its own pointer to the
        // flag, can be deleted before the wait ends.
        const bool finished = done->waitFor(NS_ShellInit_tollan::kReleaseWaitMs);
        if (!finished)
            qWarning("CompIMPInitialise: the tear-down did not finish within %d ms",
                     NS_ShellInit_tollan::kReleaseWaitMs);
        return finished;
    }

    if (!m_tornDown.load() && m_server && m_server->dialogObserver()->moreProcessingNeeded()) {
        // Tear down once the dialogs' event loops have unwound.
        m_server->dialogObserver()->cancelAllDialogs();
        // The next pass carries the same flag, so a thread waiting in finalRelease is woken by the
        // pass that completes the work. The false below keeps the present pass from setting it
        // early.
        auto* wrapper = new ObjectWrapper_tollan(this, m_releaseDone);
        if (!TMarshallEvent_tollan::post(
                std::make_unique<TMarshallEvent_tollan>(wrapper, &ObjectWrapper_tollan::releaseSelfCallback)))
            delete wrapper;
        return false;
    }
    if (m_tornDown.load()) return true;

    tearDown();
    // The disposer lives on the stack because it deletes this component. After the call no member
    // may be touched, hence the constant answer.
    ObjectWrapper_tollan disposer(this, m_releaseDone);
    disposer.doDiposeSelfAndFramework();
    return true;
}

void CompIMPInitialise_tollan::tearDown() {
    QMutexLocker locker(&m_apiLock);
    // Set before anything is deleted, so that a finalRelease entered during the deletions does not
    // start a second tear-down.
    m_tornDown.store(true);
    delete m_server.data();
    // A widget without a parent is nobody else's.
    if (QWidget* widget = m_editorWidget; widget != nullptr && widget->parentWidget() == nullptr)
        delete widget;
    if (m_addOns) m_addOns->menuStyle.reset();
    m_addOns.reset();
    // The parameter memory's receive threads read the preferences: they stop with
    // its release, before the store goes.
    if (IMemAPI* memory = m_memory.exchange(nullptr)) memory->Release();
    m_prefs.reset();
    // The factory goes last, after the memory that came from it.
    if (IUnknown* factory = std::exchange(m_memoryFactory, nullptr)) factory->Release();
}

// ---- The wrapper --------------------------------------------------------------------

ObjectWrapper_tollan::ObjectWrapper_tollan(CompIMPInitialise_tollan* component,
                                           std::shared_ptr<TReleaseDone_tollan> done)
    : m_component(component), m_done(std::move(done)) {}

void ObjectWrapper_tollan::releaseSelfCallback(QObject* target) {
    if (auto* wrapper = qobject_cast<ObjectWrapper_tollan*>(target)) wrapper->doReleaseSelf();
}

void ObjectWrapper_tollan::doReleaseSelf() {
    // Events already pending are handled while the component still exists. User input is held back
    // in the queue, so it cannot start new work at this point.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Taking the pointer out makes a second call on the same wrapper harmless.
    if (CompIMPInitialise_tollan* component = std::exchange(m_component, nullptr)) {
        // The flag was taken (m_done) before the component can go. A release
        // deferred again (a dialog still runs) says so when it is done.
        if (component->finalRelease() && m_done) m_done->set();
    }
    // Deferred, since the wrapper is still the target of the callback being run.
    deleteLater();
}

void ObjectWrapper_tollan::doDiposeSelfAndFramework() {
    CompIMPInitialise_tollan* component = std::exchange(m_component, nullptr);
    // Leaving here on a second call also keeps the application server from being given back twice.
    if (component == nullptr) return;
    if (NS_Utilities_tollan::mainThreadRunning()) {
        // Wait for any holder of the lock before it goes with the component.
        { QMutexLocker locker(&component->m_apiLock); }
        delete component;
        NS_Utilities_tollan::milisecondDelay(75);
    }
    // The last step, after the component's destructor has run, since the constructor obtained the
    // server before anything else.
    ShellGiveBackAppServer_tollan();
}
