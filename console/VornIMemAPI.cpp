/*
 * Carries the parameter-memory object from the factory that makes it to the Release that ends it,
 * with byte buffers, the on-line answer, the sync-ready flag and the menu-bar lock in between. The
 * constructor runs initialize, which sets up the content root, model, assistant, companion and
 * receive threads in that order. The translator and the managers are made by installTranslator, at
 * once or through a posted event. At count 0 Release runs Destroy_VornIMemAPI, which ends the
 * threads before it deletes what they use.
 */
#include "console/VornIMemAPI.h"

#include "console/AsyncManager.h"
#include "console/EmbeddedContent.h"
#include "console/Fullsnap.h"
#include "console/IdentityRequest.h"
#include "console/MidiPortNameManager.h"
#include "console/MidiReceive.h"
#include "console/MidiReceiveThread.h"
#include "console/SyncManager.h"
#include "console/SynchronousBulkSender.h"
#include "console/VornQObject.h"
#include "console/VornAssistant.h"
#include "contents/files/File.h"
#include "framework/appserver/MarshallEvent.h"
#include "framework/modelservice/ModelServiceAssistant.h"
#include "framework/memapi/ApiMutexScope.h"
#include "framework/modelservice/ModelServiceQObject.h"
#include "framework/utilities/Utilities.h"
#include "IPrefsQuery.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <QVariant>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Objects made in this process; each takes the next number for its content root.
std::atomic<int> g_vornInstanceNumber{0};
// The process-wide factory.
VornFactory* g_vornFactory = nullptr;

// The editor's bundle.
const QString kVornBundleIdentifier = QStringLiteral("net.nebla.tollan.editor");

// Traces go nowhere.
void vornTrace(const char*, ...) {}

// CFUUIDBytes is sixteen single bytes without padding, so comparing the memory compares the
// identifiers exactly.
bool vornSameId(const CFUUIDBytes& a, const CFUUIDBytes& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// ---- byte block ---------------------------------------------------------------------------

void TVornByteBlock::release() {
    if (owned && data) std::free(data);
    owned = 0;
    data = nullptr;
    size = 0;
}

void TVornByteBlock::clear() {
    release();
}

// The bytes must not lie in the block's own buffer, which release frees before the pointer is
// taken.
void TVornByteBlock::wrap(void* bytes, UINT32 length) {
    release();
    data = bytes;
    size = length;
}

bool TVornByteBlock::allocate(UINT32 length) {
    // A length of 0 still asks for 1 byte, as malloc or realloc of 0 may answer null and would
    // read as a failure. An owned buffer keeps its content up to the smaller size; wrapped bytes
    // are not carried over.
    void* grown = owned ? std::realloc(data, length ? length : 1) : std::malloc(length ? length : 1);
    // A failed allocation keeps the buffer and the size the block had.
    if (!grown) return false;
    // Not for an owned buffer: realloc has already taken that memory over, and release would free
    // it again.
    if (!owned) release();
    data = grown;
    owned = 1;
    size = length;
    return true;
}

// The source must not point into this block's own buffer, which allocate may move. With null bytes
// the block gets its size, but nothing is copied in.
bool TVornByteBlock::copyIn(const void* bytes, UINT32 length) {
    if (!allocate(length)) return false;
    if (length && bytes) std::memcpy(data, bytes, length);
    return true;
}

// ---- factory -------------------------------------------------------------------------------

VornFactory::VornFactory() = default;

VornFactory::~VornFactory() {
    // Cleared so that the next MemAPI_Factory call makes a new factory instead of handing out a
    // deleted one.
    if (g_vornFactory == this) g_vornFactory = nullptr;
}

// The object starts with a count of 1 that belongs to the caller, who gives it back with Release.
// Running out of memory gives null.
void* VornFactory::createModelServiceIMemAPI() {
    try {
        return new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The first call makes the factory and adds no reference of its own; later calls add one each.
// After a failed allocation the pointer is still null, so the next call tries again.
extern "C" VornFactory* MemAPI_Factory() {
    if (g_vornFactory) {
        g_vornFactory->AddRef();
        return g_vornFactory;
    }
    g_vornFactory = new (std::nothrow) VornFactory();
    return g_vornFactory;
}

// ---- identity --------------------------------------------------------------------------------

VornIMemAPI_tollan::VornIMemAPI_tollan(IUnknown* outer, CFUUIDBytes factoryId, bool registerFactory)
    : m_outer(outer), m_nonDelegating(&VornIMemAPI_tollan::NonDelegatingQueryInterface) {
    // No plug-in registry exists here: the identifier is kept only when asked.
    if (registerFactory) {
        m_factoryId = factoryId;
        m_factoryRegistered = true;
    }
    vornTrace("VornIMemAPI::VornIMemAPI() Constructor called - useCount: 1");
    // Virtual calls made during construction stop at this class: initialize runs as defined here,
    // even if a derived class overrides it.
    Init_VornIMemAPI();
}

VornIMemAPI_tollan::~VornIMemAPI_tollan() = default;

HRESULT VornIMemAPI_tollan::QueryInterface(CFUUIDBytes interfaceId, void** out) {
    if (m_outer) return m_outer->QueryInterface(interfaceId, out);
    return (this->*m_nonDelegating)(nullptr, interfaceId, out);
}

// A match hands out a reference the caller must release. An unknown identifier sets the output to
// null.
HRESULT VornIMemAPI_tollan::NonDelegatingQueryInterface(IUnknown*, CFUUIDBytes interfaceId, void** out) {
    if (!out) return E_NOINTERFACE;
    if (vornSameId(interfaceId, kIUnknownInterfaceBytes) || vornSameId(interfaceId, kIMemAPIInterfaceBytes)) {
        AddRef();
        *out = this;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG VornIMemAPI_tollan::AddRef() {
    if (m_outer) return m_outer->AddRef();
    SINT32 const count = m_refCount.fetch_add(1) + 1;
    vornTrace("VornIMemAPI_tollan:: AddRef() yields:%ld", long(count));
    return static_cast<ULONG>(count);
}

// The count starts at 1 for the maker: one QueryInterface makes it 2, and the second Release
// brings it to 0. fetch_sub answers the value before, so just one thread sees 0 and destroys the
// object. No member may be read after that, hence the constant result.
ULONG VornIMemAPI_tollan::Release() {
    if (m_outer) return m_outer->Release();
    SINT32 const count = m_refCount.fetch_sub(1) - 1;
    vornTrace("VornIMemAPI::Release() yields:%ld", long(count));
    if (count != 0) return static_cast<ULONG>(count);
    Destroy_VornIMemAPI();
    return 0;
}

// ---- start-up ------------------------------------------------------------------------------------

HRESULT VornIMemAPI_tollan::Init_VornIMemAPI() {
    initialize();
    return 0;
}

HRESULT VornIMemAPI_tollan::initialize() {
    // Run from the constructor: the observer thread starts once the object is whole.
    const TaskStartHold hold(*this);
    // fetch_add answers the old value: the first object gets 1 and the root "/NEBLA-TOLLAN1", the
    // second gets 2, so their contents stay apart.
    int const number = g_vornInstanceNumber.fetch_add(1) + 1;
    m_contentRoot = QString::fromLatin1(kContentRootBase) + QString::number(number);
    Vorn_EmbeddedContent::registerEmbeddedContents(m_contentRoot);
    m_portNameManager = new CMidiPortNameManager(this);
    m_asyncManager = new CAsyncManager(this);

    HRESULT const result = ModelServiceIMemAPI_tollan::initialize();

    QByteArray const preset = (m_contentRoot + QLatin1String(Vorn_EmbeddedContent::PresetFolder)).toLocal8Bit();
    QByteArray const user = (m_contentRoot + QLatin1String(Vorn_EmbeddedContent::UserTemplateFolder)).toLocal8Bit();
    setAssistant(std::make_unique<VornAssistant_tollan>(this, preset.constData(), user.constData()));
    if (auto* assistant = vornAssistant()) assistant->registerLeafMaps();

    m_editorProxy = nullptr;
    m_voiceMode = false;
    m_syncReady = true;
    m_blockWriteInitial = true;
    m_blockWriteCompare = true;
    {
        std::lock_guard<std::mutex> marks(m_voiceChangeMutex);
        for (std::atomic<bool>& mark : m_voiceChangeWaits) mark.store(false);
    }
    m_savedEditFlags.fill(false);

    auto* companion = new VornQObject_tollan(this);
    m_companion = companion;
    // Either way the translator step is asked for before the companion's initialize. When posted,
    // the identity request, the sync managers and the recall driver stay null until that event has
    // run.
    if (NS_Utilities_tollan::mainThreadRunning()) {
        installTranslator();
        companion->initialize();
    } else {
        TMarshallEvent_tollan::post(
            std::make_unique<TMarshallEvent_tollan>(companion, &VornIMemAPI_tollan::installTranslator_bridge));
        TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(companion, &VornQObject_tollan::initializeBridge));
    }

    MAPI_initialMultiParam();
    for (int part = 0; part < 16; ++part)
        MAPI_initialVoiceParam(part);

    // Both threads are given the receiver, so it is made before them and deleted after them.
    m_midiReceive = new CMidiReceive(this, companion);
    m_receiveThread = new CMidiReceiveThread(m_midiReceive);
    m_preReceiveThread = new CPreMidiReceiveThread(m_midiReceive);
    if (!m_bulkSender) m_bulkSender = new CSynchronousBulkSender(this);

    m_preventDialog = true;
    m_stopSendCount.store(0);
    m_dialogPending = false;
    m_stopReceiveNoteOn = false;
    m_menuBarLock = 0;
    m_portIds.fill(QUuid());
    m_networkDevice = 0;
    m_networkPort = 0;
    MAPI_initializeEffectBypass();
    return result;
}

// The base call is qualified because an unqualified one would come back here.
TMemLeaf VornIMemAPI_tollan::leafFromAddress(short block, short parameter, short channel) const {
    ApiMutexScope lock(m_apiMutex.get());
    return m_leafMaps.leafInMode(ModelServiceIMemAPI_tollan::leafFromAddress(block, parameter, channel), m_voiceMode);
}

bool VornIMemAPI_tollan::isOnline() const {
    // Asked once per changed value while a document loads: while no inside value
    // changed since, the answer kept is read without the lock.
    if (m_onlineKnownFor.load(std::memory_order_acquire) == insideGeneration())
        return m_onlineKnown.load(std::memory_order_relaxed);
    ApiMutexScope lock(m_apiMutex.get());
    bool const online = insideValueRemembered(216, 3, 0, m_onlineMemo) == 2;
    // Kept only where the read was remembered (an inside value, not a leaf).
    if (m_onlineMemo.generation == insideGeneration()) {
        // The answer is stored before its generation: a reader that sees the new generation is
        // then sure to see the answer that goes with it. The other way round it could take an old
        // answer as current.
        m_onlineKnown.store(online, std::memory_order_relaxed);
        m_onlineKnownFor.store(m_onlineMemo.generation, std::memory_order_release);
    }
    return online;
}

// Test and clear happen under one lock, so of two threads asking at once only one gets true. That
// one must give the flag back through MAPI_resetSyncReadyFlag, or later requests are refused.
bool VornIMemAPI_tollan::MAPI_trySetSyncReadyFlag() {
    ApiMutexScope lock(m_apiMutex.get());
    if (!m_syncReady) return false;
    m_syncReady = false;
    return true;
}

// The flags are copied and cleared under the mutex and acted on after this scope has left it. A
// pending dialog opens after a plain synchronisation; after a recall it is dropped and the held
// offer is looked at instead.
void VornIMemAPI_tollan::MAPI_resetSyncReadyFlag() {
    bool open = false;
    bool automatic = false;
    bool recallEnded = false;
    {
        ApiMutexScope lock(m_apiMutex.get());
        m_syncReady = true;
        recallEnded = m_recallHoldsSync;
        // After the host's recall the request has been answered by the recall.
        open = m_dialogPending && !m_recallHoldsSync;
        automatic = m_dialogAutomatic;
        m_dialogPending = false;
        m_recallHoldsSync = false;
    }
    // A dialog asked for while a transfer ran opens now.
    if (open) MAPI_openSyncDialog(automatic, false);
    // Not the recall's answer: a recall that did not bring the editor on line
    // leaves the instrument found still to be offered.
    if (recallEnded) offerHeldFoundLater();
}

void VornIMemAPI_tollan::markSyncForRecall() {
    ApiMutexScope lock(m_apiMutex.get());
    // With the flag free, a mark would last until the next reset and drop the dialog of a run that
    // was no recall.
    if (!m_syncReady) m_recallHoldsSync = true;
}

// ---- the menu-bar lock: counted, the menu bar disabled while it is above 0 -----------------

void VornIMemAPI_tollan::MAPI_lockMenuBar(bool lock) {
    VornQObject_tollan* c = companion();
    if (lock) {
        // Only the first lock and the last unlock are told: lock, lock, unlock, unlock emits
        // disableMenuBar once and enableMenuBar once.
        if (m_menuBarLock == 0 && c) emit c->disableMenuBar();
        ++m_menuBarLock;
        return;
    }
    // An unlock too many leaves no debt: at 0 it tells nothing and stays 0.
    if (m_menuBarLock <= 0) return;
    if (--m_menuBarLock == 0 && c) emit c->enableMenuBar();
}

void VornIMemAPI_tollan::MAPI_lockMenuBarReset() {
    m_menuBarLock = 0;
    if (VornQObject_tollan* c = companion()) emit c->enableMenuBar();
}

bool VornIMemAPI_tollan::MAPI_isLockMenuBar() const {
    return m_menuBarLock > 0;
}

VornQObject_tollan* VornIMemAPI_tollan::companion() const {
    return qobject_cast<VornQObject_tollan*>(m_companion.data());
}

bool VornIMemAPI_tollan::isBulkTransmitting() const {
    VornQObject_tollan* c = companion();
    return c && c->isBulkTransmitting();
}

VornAssistant_tollan* VornIMemAPI_tollan::vornAssistant() const {
    return dynamic_cast<VornAssistant_tollan*>(assistant());
}

// The caller must hold the API mutex, which guards the kept pointer and serial. The cast is
// repeated only after the serial has changed.
VornAssistant_tollan* VornIMemAPI_tollan::vornAssistantLocked() const {
    UINT64 const serial = m_assistantSerial.load();
    if (serial != m_castAssistantSerial) {
        m_castAssistant = dynamic_cast<VornAssistant_tollan*>(assistant());
        m_castAssistantSerial = serial;
    }
    return m_castAssistant;
}

QString VornIMemAPI_tollan::bundleFolder() {
    return NS_Utilities_tollan::moduleLocation(&kVornBundleIdentifier);
}

QString VornIMemAPI_tollan::translatorFileName(const QString& locale) {
    return bundleFolder() + QStringLiteral("/tollan_") + locale.left(255) + QStringLiteral(".qm");
}

void VornIMemAPI_tollan::installTranslator() {
    // Made without a parent, and installing it does not hand it over: this object deletes it at
    // teardown.
    auto* translator = new QTranslator();
    if (translator->load(translatorFileName(QLocale::system().name()))) {
        m_translator = translator;
        // Any translation switches the Japanese-language layout on.
        NS_Utilities_tollan::setIsLanguageJp(true);
        if (QCoreApplication::instance()) QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
        m_translator = nullptr;
    }
    if (!m_identityRequest) m_identityRequest = new CIdentityRequest(this);
    // The managers connect to the identity request: they come after it.
    if (!m_autoSync) m_autoSync = new CAutoSyncManager(this);
    if (!m_dataSync) m_dataSync = new CDataSyncManager(this);
    // Given the auto-sync manager, so it is made after it and deleted before it.
    if (!m_fullsnap) m_fullsnap = new CFullsnap(this, m_autoSync);
}

// Entry for the posted event: it finds the memory object through the companion's owner and does
// nothing if either cast fails.
void VornIMemAPI_tollan::installTranslator_bridge(QObject* object) {
    auto* companion = qobject_cast<ModelServiceQObject_tollan*>(object);
    if (!companion) return;
    if (auto* owner = dynamic_cast<VornIMemAPI_tollan*>(companion->owner())) owner->installTranslator();
}

int VornIMemAPI_tollan::MAPI_incDecMode() const {
    IPrefsQuery* prefs = MAPI_prefs();
    return prefs ? prefs->value(540).toInt() : 0;
}

bool VornIMemAPI_tollan::initUserDataDir() {
    // Rewritten before the reload, which would otherwise work from the old files.
    Vorn_EmbeddedContent::rewriteUserTemplates(m_contentRoot);
    VornAssistant_tollan* assistant = vornAssistant();
    if (!assistant) return false;
    assistant->reloadAllConfiguration();
    return true;
}

// A failure does not undo the steps before it: without an instrument assistant the user templates
// are already rewritten when E_FAIL is answered.
HRESULT VornIMemAPI_tollan::MAPI_editorDataInit() {
    if (!initUserDataDir()) return E_FAIL;
    // The mode's own start values: the first multi in multi mode, the
    // default voice in voice mode.
    if (!initializeModeParam()) return E_FAIL;
    MAPI_initializeMicroTuning();
    MAPI_initializeControllerAssign();
    MAPI_initializeEffectBypass();
    MAPI_initializeIndParam(1, 1, 0);
    MAPI_initializeIndParam(1, 7, 0);
    // Nothing of the old document comes back with a mode change or stays marked.
    clearAllModeParamBuffer();
    if (VornQObject_tollan* c = companion()) c->DSL_eraseCurrentDocument(0);
    // Comes last, so that undo cannot lead back into the document just given up.
    MAPI_flushUndoBuffers();
    return S_OK;
}

// ---- teardown -----------------------------------------------------------------------------------

void VornIMemAPI_tollan::Destroy_VornIMemAPI() {
    // The companion's threads take the API mutex, which terminate deletes: they
    // stop first, without the mutex held.
    if (VornQObject_tollan* c = companion()) c->stopThreads();
    MAPI_releaseMidiPort();
    if (m_translator) {
        // The application object may be gone by now; the translator is deleted either way.
        if (QCoreApplication::instance()) QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
        m_translator = nullptr;
    }
    MAPI_flushUndoBuffers();
    // The workers take the API mutex: they end before it is held here.
    delete m_receiveThread;
    m_receiveThread = nullptr;
    delete m_preReceiveThread;
    m_preReceiveThread = nullptr;
    // Its thread takes the API mutex too.
    delete m_bulkSender;
    m_bulkSender = nullptr;
    {
        ApiMutexScope lock(m_apiMutex.get());
        // Users go before what they use: the recall driver before the auto-sync manager, and both
        // sync managers before the identity request they connect to.
        delete m_fullsnap;
        m_fullsnap = nullptr;
        delete m_autoSync;
        m_autoSync = nullptr;
        delete m_dataSync;
        m_dataSync = nullptr;
        delete m_midiReceive;
        m_midiReceive = nullptr;
        delete m_asyncManager;
        m_asyncManager = nullptr;
        delete m_identityRequest;
        m_identityRequest = nullptr;
    }
    Vorn_EmbeddedContent::removeEmbeddedContents(m_contentRoot);
    delete m_portNameManager;
    m_portNameManager = nullptr;
    // The voice-mode twins' updaters are removed while the assistant can still be reached.
    if (auto* assistant = this->assistant()) {
        for (const auto& leaf : m_leafMaps.voiceModeLeaves())
            assistant->deleteUpdater(leaf);
    }
    // Whatever locks the API mutex has to be finished by here. After the delete no member may be
    // touched.
    terminate();
    delete this;
}
