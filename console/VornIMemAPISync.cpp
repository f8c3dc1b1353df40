#include "console/VornIMemAPI.h"
#include "console/VornPreferences.h"

#include "IClientServices.h"
#include "IPrefsQuery.h"
#include "console/Fullsnap.h"
#include "console/SyncManager.h"
#include "console/SynchronousBulkSender.h"
#include "console/VornQObject.h"
#include "console/VornSyncEntry.h"
#include "framework/appserver/MarshallEvent.h"
#include "framework/memapi/ApiMutexScope.h"
#include "framework/modelservice/ModelServiceQObject.h"
#include "framework/utilities/ComSupport.h"
#include "framework/utilities/Utilities.h"

#include <QMetaObject>
#include <QVariant>
#include <QWidget>

namespace {
constexpr short kSyncEntryBlockEditFlag = 215;
constexpr short kSyncEntryEditFlagAll = 1;

// The offers that follow a new or opened document rather than a request.
bool offersAfterDocument(int reason) {
    using Reason = Vorn_SyncEntry::OpenReason;
    return reason == int(Reason::NewDocument) || reason == int(Reason::DocumentLoaded);
}
} // namespace

HRESULT VornIMemAPI_tollan::MAPI_openSyncDialog(bool automatic, bool ignoreState) {
    // The receive threads and the heart-beat ask from their own threads: the
    // shell's window list belongs to the user-interface thread, so the request
    // goes there before the shell is asked anything.
    if (!NS_Utilities_tollan::mainThreadRunning()) {
        if (m_preventDialog) {
            holdFoundOffer(automatic);
            return 1;
        }
        {
            ApiMutexScope lock(m_apiMutex.get());
            m_dialogAutomatic = automatic;
        }
        // The request travels with its argument, so a later one cannot change it.
        TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(
            MAPI_qself(), &Vorn_SyncEntry::openSyncDialogBridge, automatic ? 1 : 0));
        return S_OK;
    }

    IClientServices* services = MAPI_cs();
    QWidget* window = nullptr;
    if (services)
        services->editorWindow(Vorn_SyncEntry::kSyncDialogClassId, Vorn_SyncEntry::kSyncDialogCommand,
                               &window);
    {
        ApiMutexScope lock(m_apiMutex.get());
        if (m_preventDialog) {
            holdFoundOffer(automatic);
            return 1;
        }
        if (window && !m_syncReady.load()) return 1;
    }

    {
        ApiMutexScope lock(m_apiMutex.get());
        if (!m_syncReady.load()) {
            // MAPI_resetSyncReadyFlag opens it once the running transfer ends.
            m_dialogAutomatic = automatic;
            m_dialogPending = true;
            return S_OK;
        }
    }

    if (!window && offersAfterDocument(m_dialogReason.load())) {
        // Offered after a document only where a synchronisation can start:
        // without the instrument's ports the status bar says why instead, and
        // no dialog holds the next commands back.
        if (editorPorts() != Vorn_SyncEntry::EditorPorts::Connected) {
            if (VornQObject_tollan* c = companion()) c->emitTransferEnded(connectionEnding());
            return 1;
        }
    }

    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs) return E_FAIL;
    int const globalEnable = Vorn_Prefs::value(prefs, CSyncManager::kPrefGlobalEnable);
    int const currentEnable = Vorn_Prefs::value(prefs, CSyncManager::kPrefCurrentEnable);
    int const voicesEnable = Vorn_Prefs::value(prefs, CSyncManager::kPrefVoicesEnable);

    VornQObject_tollan* c = companion();
    bool const fresh =
        c && c->isNewDocument() &&
        MAPI_getIndParam(kSyncEntryBlockEditFlag, kSyncEntryEditFlagAll, 0, false, nullptr) == 0;
    bool opened = false;
    auto openWindow = [&] {
        if (!services) return;
        QWidget* created = nullptr;
        opened = services->openEditor(Vorn_SyncEntry::kSyncDialogClassId, Vorn_SyncEntry::kSyncDialogCommand,
                                      &created, nullptr, true) == S_OK;
        if (created) window = created;
        // The dialog is there: whatever was held back is offered by it.
        if (opened) m_heldFoundOffer.store(-1);
    };

    if (!automatic || (!ignoreState && (!isOnline() || fresh))) {
        openWindow();
    } else if (globalEnable == 0 && currentEnable == 0 && voicesEnable == 0) {
        // Synchronise at once, the directions as the preferences say.
        CAutoSyncManager* manager = MAPI_getAutoSyncManager();
        if (!manager) return S_OK;
        manager->configureFromPreferences(prefs, false);
        manager->start();
        return S_OK;
    } else if (window) {
        if (c) emit c->syncDialogRestart();
    } else {
        openWindow();
        if (c) emit c->syncDialogStart();
    }

    if (opened && window) window->update();
    return S_OK;
}

HRESULT VornIMemAPI_tollan::openSyncDialogFor(int reason, bool automatic) {
    int const before = m_dialogReason.exchange(reason);
    HRESULT const result = MAPI_openSyncDialog(automatic, false);
    if (result == 1) m_dialogReason.compare_exchange_strong(reason, before);
    return result;
}

void VornIMemAPI_tollan::MAPI_preventOpenSyncDialog(bool prevent) {
    {
        ApiMutexScope lock(m_apiMutex.get());
        m_preventDialog = prevent;
    }
    // The hold ends: the instrument found meanwhile is offered, after whatever
    // the caller opens itself (its dialog takes the offer's place).
    if (!prevent) offerHeldFoundLater();
}

void VornIMemAPI_tollan::offerHeldFoundLater() {
    if (m_heldFoundOffer.load() < 0) return;
    // By name: a recall's thread may ask, and Qt makes and frees the queued
    // call itself, under its own lock.
    if (QObject* companion = MAPI_qself()) QMetaObject::invokeMethod(companion, "offerHeldFound", Qt::QueuedConnection);
}

void VornIMemAPI_tollan::holdFoundOffer(bool automatic) {
    if (m_dialogReason.load() == int(Vorn_SyncEntry::OpenReason::InstrumentFound))
        m_heldFoundOffer.store(automatic ? 1 : 0);
}

void VornIMemAPI_tollan::offerHeldFound() {
    if (m_preventDialog) return; // held again before this turn came: kept for the next end
    // A recall decides by its end whether there is anything left to offer.
    if (recallUnderWay()) return;
    int const automatic = m_heldFoundOffer.exchange(-1);
    if (automatic < 0) return;
    // Found, and neither lost again nor brought in step meanwhile.
    if (MAPI_getIndParam(CSyncManager::kBlockEditorState, CSyncManager::kStateOnline, 0, false, nullptr) !=
        CSyncManager::kConnected)
        return;
    openSyncDialogFor(int(Vorn_SyncEntry::OpenReason::InstrumentFound), automatic != 0);
}

bool VornIMemAPI_tollan::recallUnderWay() {
    if (CFullsnap* driver = fullsnapDriver(); driver && driver->isRecallRunning()) return true;
    ApiMutexScope lock(m_apiMutex.get());
    return m_recallHoldsSync;
}

void VornIMemAPI_tollan::MAPI_synchronousBulkSendStart() {
    if (m_bulkSender) m_bulkSender->start();
}

namespace Vorn_SyncEntry {

void openSyncDialogBridge(QObject* companion, int automatic) {
    auto* self = qobject_cast<ModelServiceQObject_tollan*>(companion);
    if (!self) return;
    if (auto* owner = dynamic_cast<VornIMemAPI_tollan*>(self->owner()))
        owner->MAPI_openSyncDialog(automatic != 0, false);
}

} // namespace Vorn_SyncEntry

// ---- the host's recall ----------------------------------------------------------------------------

HRESULT VornIMemAPI_tollan::MAPI_fullsnap(void*, bool, unsigned int, IMPClientProgressHandler* progress, SINT32*) {
    CFullsnap* driver = fullsnapDriver();
    if (!driver) return E_FAIL;
    driver->fullsnap(progress);
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_recallFeatureSet(UINT32* count, unsigned short** description, UINT32* selection,
                                                  bool* offline, UINT32* reserved) {
    if (count) *count = 0xFFFFFFFFu;
    if (description) *description = CreateOLEString(QStringLiteral("According to Editor Setting"));
    if (selection) *selection = 0;
    if (offline) *offline = false;
    if (reserved) *reserved = 0;
    return S_OK;
}

void VornIMemAPI_tollan::MAPI_cancelRecall() {
    if (CFullsnap* driver = fullsnapDriver()) driver->cancelRecall();
}
