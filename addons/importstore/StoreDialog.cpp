#include "addons/importstore/StoreDialog.h"

#include "addons/importstore/UserBankList.h"
#include "addons/importstore/ImportStoreAddresses.h"
#include "addons/importstore/ImportStoreMessages.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"

#include <QPointer>
#include <QScopedValueRollback>


StoreSuperClass::StoreSuperClass(QWidget* parent) : QFrame(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setupUi(this);
    setContextMenuPolicy(Qt::NoContextMenu);
    NS_Utilities_tollan::adjustFont(this);
    btnStore->hide();
    frameEnter->setVisible(false);
    connect(btnStore, &QAbstractButton::clicked, this, &StoreSuperClass::accept);
    m_keys = new DialogKeys_tollan(this, frameEnter, kTimerMs, [this] { cancel(); }, [this] { accept(); });
}

void StoreSuperClass::attached() {
    m_memory = vornMemAPI();
    if (!m_memory) return;
    m_modeNotifier = CSimpleNotifier_tollan::Create(*m_memory, this, QStringLiteral("00kEditorState/kModeOnHardwareSide"),
                                                    0, "1modeChanged()");
    if (m_modeNotifier) m_mode = m_modeNotifier->getValue();
}

void StoreSuperClass::modeChanged() {
    if (!m_modeNotifier || m_modeNotifier->getValue() == m_mode) return;
    if (m_storing) {
        m_closeAfterStore = true;
        return;
    }
    storeNameEdit->forceAbort();
    setFocus(Qt::OtherFocusReason);
    close();
}

void StoreSuperClass::accept() {
    if (storeNameEdit->isEditing()) {
        storeNameEdit->finishEditing();
        setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!btnStore->isVisible() || m_storing) return;
    // The store waits for the instrument with events running: whatever frees
    // the dialog meanwhile (its window closed) leaves nothing to touch here.
    QPointer<StoreSuperClass> alive(this);
    m_storing = true;
    bool const stored = store();
    if (!alive) return;
    m_storing = false;
    if (stored || m_closeAfterStore) close();
}

void StoreSuperClass::cancel() {
    if (storeNameEdit->isEditing()) {
        storeNameEdit->forceAbort();
        setFocus(Qt::OtherFocusReason);
        return;
    }
    close();
}

StoreVoice::StoreVoice(QWidget* parent) : StoreSuperClass(parent) {}

void StoreVoice::attached() {
    StoreSuperClass::attached();
    if (!m_memory) return;
    m_part = m_memory->MAPI_getIndParam(NS_ImportStoreAddress_tollan::kEditorStateBlock, NS_ImportStoreAddress_tollan::kCurrentPart, 0, false, nullptr);
    storeNameEdit->setNamedAddress(QStringLiteral("FEkVoiceCommon/kName"));
    m_memory->MAPI_assignServerPart(storeNameEdit, m_part);
    m_list = new StoreVoiceUserBankList(this, m_memory);
    m_list->move(79, 98);
    m_list->show();
    connect(m_list.data(), &UserBankList::selectChanged, this, &StoreVoice::selectChanged);
    m_typeNotifier = CSimpleNotifier_tollan::Create(*m_memory, this, QStringLiteral("FEkVoiceCommon/kType"), m_part,
                                                    "1selectChanged()");
    if (m_typeNotifier) m_voiceType = m_typeNotifier->getValue();
    selectChanged();
}

void StoreVoice::allOpen() {
    if (m_list) m_list->allOpen();
}

void StoreVoice::allClose() {
    if (m_list) m_list->allClose();
}

void StoreVoice::selectChanged() {
    const bool allowed = m_list && m_list->currentEntry() >= 0 && m_typeNotifier &&
                         m_typeNotifier->getValue() == m_voiceType;
    btnStore->setVisible(allowed);
    frameEnter->setVisible(allowed);
}

bool StoreVoice::store() {
    int bank = 0;
    int number = 0;
    if (!m_memory || !m_list || !m_list->currentSlot(&bank, &number)) return false;
    // The store waits for the instrument with events running: what follows it
    // is taken first, so that a store made while the dialog was freed is marked
    // all the same, and the dialog is not touched once it is gone.
    VornIMemAPI_tollan* const memory = m_memory;
    const int part = m_part;
    QPointer<StoreVoice> alive(this);
    const HRESULT stored = memory->MAPI_isVoiceMode()
                               ? memory->MAPI_storeVoice(VoiceBank::Bank(bank), number)
                               : memory->MAPI_storeMixVoice(part, VoiceBank::Bank(bank), number);
    // Not stored: the edits stay marked and undoable, and the dialog stays
    // open to say which store failed, why and what to do (freed meanwhile, the
    // store's end is in the status bar).
    if (FAILED(stored)) {
        if (alive) {
            Transfer::Ending attempted{Transfer::Kind::StoreVoice, Transfer::Outcome::Failed};
            attempted.target = VornIMemAPI_tollan::storeTarget(unsigned(bank), number);
            NS_ImportStoreMessage_tollan::showStoreFailure(this, memory, stored, attempted);
        }
        return false;
    }
    const unsigned flags = memory->MAPI_dirtyAllFlags(nullptr);
    memory->MAPI_setIndParam(NS_ImportStoreAddress_tollan::kEditFlagBlock, NS_ImportStoreAddress_tollan::kEditFlagVoice, short(part), 0, flags, IMemAPI::EPostAction_Default);
    memory->MAPI_setIndParam(NS_ImportStoreAddress_tollan::kEditFlagBlock, NS_ImportStoreAddress_tollan::kEditFlagAll, 0, 1, flags, IMemAPI::EPostAction_Default);
    memory->MAPI_flushUndoBuffers();
    return true;
}
