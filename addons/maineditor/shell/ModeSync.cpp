#include "addons/maineditor/shell/ModeSync.h"

#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/shell/SharedPageConstants.h"
#include "IPrefsQuery.h"
#include "console/IdentityRequest.h"
#include "console/SyncManager.h"
#include "console/VornIMemAPI.h"
#include "console/VornSyncEntry.h"
#include "framework/memapi/SimpleNotifier.h"

#include <QLabel>
#include <QPixmap>
#include <QVariant>

#include <algorithm>

ModeSync::ModeSync(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : QFrame(parent), m_owner(owner)
{
    setupUi(this);

    // Made after the form, so it lies above every button of it.
    m_coverLabel = new QLabel(this);
    m_coverLabel->setObjectName(QStringLiteral("coverLabel"));
    m_coverLabel->setGeometry(rect());
    m_coverLabel->hide();

    m_switchImages = std::make_unique<QPixmap>(QStringLiteral(":/img/sync/nbqe_nsw_on_offline.png"));
    // The switch shows its offline frame until the online parameter is known.
    updateSwitchImage();

    connect(btnOnline, &QAbstractButton::clicked, this, &ModeSync::onlineClicked);
}

ModeSync::~ModeSync() = default;

void ModeSync::setMemAPI(IMemAPI* memory)
{
    if (m_syncing)
        syncCompleted();
    delete m_onlineNotifier.data();
    m_memAPI = dynamic_cast<VornIMemAPI_tollan*>(memory);
    if (!m_memAPI)
        return;

    m_onlineNotifier = CSimpleNotifier_tollan::Create(*m_memAPI, this, QStringLiteral("00kEditorState/kOnline"), 0,
                                                      SLOT(onlineChanged(int)));
    m_memAPI->MAPI_assignServer(this, -1, -1, -1);
    // Binding reports no value of its own: show the one the memory holds now.
    if (m_onlineNotifier)
        onlineChanged(m_onlineNotifier->getValue());
}

int ModeSync::switchFrame() const
{
    // An online value the strip has no frame for is kept inside the strip.
    return m_syncing ? kSyncingFrame : std::clamp(m_onlineValue, 0, kSwitchFrames - 1);
}

void ModeSync::updateSwitchImage()
{
    if (!m_switchImages || m_switchImages->isNull())
        return;
    const int frameHeight = m_switchImages->height() / kSwitchFrames;
    const QRect frame(0, switchFrame() * frameHeight, m_switchImages->width(), frameHeight);
    bgOnline->setBackgroundPixmap(m_switchImages->copy(frame));
}

void ModeSync::connectSyncEnd(bool on)
{
    if (!m_memAPI)
        return;
    CIdentityRequest* identity = m_memAPI->MAPI_getIdentityRequest();
    CAutoSyncManager* autoSync = m_memAPI->MAPI_getAutoSyncManager();
    if (on) {
        // Unique: a second click while syncing must not double the connections.
        if (identity)
            connect(identity, SIGNAL(emitTimeOutErr( Bulk::Error )), this, SLOT(syncCompleted()),
                    Qt::UniqueConnection);
        if (autoSync)
            connect(autoSync, SIGNAL(syncAbort( int )), this, SLOT(syncCompleted()), Qt::UniqueConnection);
        // Closed without a run: nothing else would end the syncing frame.
        if (QObject* companion = m_memAPI->MAPI_qself())
            connect(companion, SIGNAL(syncDialogClosed()), this, SLOT(syncCompleted()), Qt::UniqueConnection);
        return;
    }
    if (identity)
        disconnect(identity, SIGNAL(emitTimeOutErr( Bulk::Error )), this, SLOT(syncCompleted()));
    if (autoSync)
        disconnect(autoSync, SIGNAL(syncAbort( int )), this, SLOT(syncCompleted()));
    if (QObject* companion = m_memAPI->MAPI_qself())
        disconnect(companion, SIGNAL(syncDialogClosed()), this, SLOT(syncCompleted()));
}

void ModeSync::onlineClicked()
{
    if (!m_onlineNotifier)
        return;
    const int value = m_onlineNotifier->getValue();
    if (value == 0 || value == kOfflineValue) {
        if (!m_memAPI)
            return;
        IPrefsQuery* prefs = m_memAPI->MAPI_prefs();
        if (!prefs)
            return;
        m_memAPI->MAPI_preventOpenSyncDialog(false);
        const int automatic = prefs->value(kPrefSyncOnClick).toInt();
        const HRESULT opened =
            m_memAPI->openSyncDialogFor(int(Vorn_SyncEntry::OpenReason::OnlineChosen), automatic != 0);
        // Refused (1) or prevented meanwhile: nothing runs that would ever end
        // the syncing frame.
        if (opened != S_OK || m_memAPI->preventDialog())
            return;
        connectSyncEnd(true);
        m_syncing = true;
        updateSwitchImage();
    } else if (value == kOnlineValue) {
        m_onlineNotifier->setValue(kOfflineValue);
    }
}

void ModeSync::onlineChanged(int value)
{
    m_onlineValue = value;
    if (value != 0 && m_syncing) {
        syncCompleted();
        return;
    }
    updateSwitchImage();
}

void ModeSync::syncCompleted()
{
    connectSyncEnd(false);
    m_syncing = false;
    updateSwitchImage();
}

void ModeSync::compareMode(bool on)
{
    if (on) {
        QPixmap cover(size());
        const bool voice = m_owner && m_owner->lastCompareKind() == 1;
        cover.fill(voice ? kColorVoiceCompareCover : kColorMixingCompareCover);
        m_coverLabel->setGeometry(rect());
        m_coverLabel->setPixmap(cover);
        m_coverLabel->raise();
        m_coverLabel->show();
    } else {
        m_coverLabel->hide();
    }
    // The covered buttons take no key input while the editor compares.
    if (m_owner)
        m_owner->blockInput(this, on);
}
