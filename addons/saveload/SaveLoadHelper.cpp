#include "addons/saveload/SaveLoadHelper.h"

#include "IClientServices.h"
#include "IPrefsQuery.h"
#include "console/TransferEnding.h"
#include "console/VornIMemAPI.h"
#include "console/VornSyncEntry.h"
#include "framework/utilities/ComSupport.h"
#include "framework/utilities/DocumentFramework.h"
#include "framework/utilities/Utilities.h"

#include <QMessageBox>
#include <QSettings>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWidget>

SaveLoadHelper::SaveLoadHelper(IMemAPI* memory, QWidget* parentWidget, int actionNumber)
    : QObject(nullptr), memAPI(dynamic_cast<VornIMemAPI_tollan*>(memory)), parent(parentWidget),
      action(actionNumber) {
    if (memAPI && NS_Utilities_tollan::mainThreadRunning()) {
        memAPI->MAPI_lock(true);
        lockHeld = true;
        QTimer::singleShot(kDelayMs, this, &SaveLoadHelper::performAction);
    } else {
        // Not the editor core's memory, or not the user-interface thread: no action.
        deleteLater();
    }
}

SaveLoadHelper::~SaveLoadHelper() {
    // Gone before its action started (the event loop ended first): the lock
    // must not stay taken.
    if (lockHeld && memAPI) memAPI->MAPI_lock(false);
}

void SaveLoadHelper::showFailure(QWidget* parent, NS_Utilities_tollan::TDocuSaveLoad& documents, HRESULT code,
                                 bool loaded) {
    // After a load the code is the synchronisation offer's: the document is in.
    Transfer::Ending ending = loaded ? Transfer::Ending{Transfer::Kind::Synchronization, Transfer::Outcome::NotStarted,
                                                        Transfer::Reason::EditorFault}
                                     : Transfer::Ending{Transfer::Kind::OpenDocument, Transfer::Outcome::Failed,
                                                        Transfer::Reason::EditorFault};
    // A file the load did not name is not known here; a loaded one is the document.
    if (loaded) ending.target = documents.DSL_documentName();
    memAPI->MAPI_translateErrorCode(code, &ending.detail);
    QMessageBox box(QMessageBox::Warning, documents.DSL_moduleName(), Transfer::text(ending), QMessageBox::Ok, parent);
    // A file's name is never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void SaveLoadHelper::performAction() {
    auto* documents = dynamic_cast<NS_Utilities_tollan::TDocuSaveLoad*>(memAPI->MAPI_qself());
    memAPI->MAPI_lock(false);
    lockHeld = false;
    if (!documents) {
        deleteLater();
        return;
    }
    memAPI->MAPI_cancelCompare();
    memAPI->MAPI_cancelLibrary();
    IPrefsQuery* prefs = memAPI->MAPI_prefs();
    if (!prefs) {
        deleteLater();
        return;
    }
    documents->DSL_setWorkingDirectry(prefs->value(kWorkingFolderPreference).toString());

    QWidget* documentParent = parent.data();
    switch (action) {
    case ActionNew:
        documents->DSL_newSession();
        break;
    case ActionOpen: {
        HRESULT code = documents->DSL_load(documentParent, 0);
        const bool loaded = code == S_OK;
        if (loaded) {
            // Every loaded document is offered to the instrument.
            memAPI->MAPI_preventOpenSyncDialog(false);
            code = memAPI->openSyncDialogFor(int(Vorn_SyncEntry::OpenReason::DocumentLoaded), false);
        }
        IClientServices* services = memAPI->MAPI_cs();
        if (services) services->reopenEditors(true);
        // A refused file was named in its own box; what is left is a failure
        // nobody has told of yet.
        if (UINT32(code) > 1 && !NS_Utilities_tollan::aborted(code) && code != NS_Utilities_tollan::kDocumentFailureTold) {
            QWidget* main = nullptr;
            if (!services || services->mainWidget(&main) != S_OK) main = nullptr;
            showFailure(main ? main->parentWidget() : nullptr, *documents, code, loaded);
        }
        break;
    }
    case ActionSave:
        documents->DSL_save(documentParent, 0);
        break;
    case ActionSaveAs:
        documents->DSL_saveAs(documentParent, 0);
        break;
    default:
        break;
    }

    prefs->setValue(kWorkingFolderPreference, QVariant(documents->DSL_getWorkingDirectry()));
    QSettings settings(QSettings::UserScope, QString::fromLatin1(kSettingsOrganisation),
                       QString::fromLatin1(kSettingsApplication));
    prefs->saveToSettings(settings);
    deleteLater();
}
