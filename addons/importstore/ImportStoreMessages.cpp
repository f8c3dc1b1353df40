/*
 * Tells the user of a failed import or store in a message box that does not hold up the caller.
 * Both kinds of warning are built by showBox and differ in their icon. For a store,
 * showStoreFailure first picks the ending to word, either the core's own record or one made from
 * the error code, and followLateAnswer can rewrite the open box later.
 */
#include "addons/importstore/ImportStoreMessages.h"

#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/utilities/DocumentFramework.h"

#include <QMessageBox>
#include <QString>
#include <QWidget>

namespace NS_ImportStoreMessage_tollan {

namespace {

QString programName(VornIMemAPI_tollan* memory) {
    // The title stays empty without a core, or when its object does not offer TDocuSaveLoad.
    auto* documents = memory ? dynamic_cast<NS_Utilities_tollan::TDocuSaveLoad*>(memory->MAPI_qself()) : nullptr;
    return documents ? documents->DSL_moduleName() : QString();
}

QMessageBox* showBox(QMessageBox::Icon icon, QWidget* parent, VornIMemAPI_tollan* memory,
                     const Transfer::Ending& ending) {
    auto* box = new QMessageBox(icon, programName(memory), Transfer::text(ending), QMessageBox::Ok, parent);
    // The box outlives this call and deletes itself on closing, so callers must not keep the
    // returned pointer beyond that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // File and voice names come from outside: never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::Ok);
    box->open();
    return box;
}

} // namespace

void followLateAnswer(QMessageBox* box, VornIMemAPI_tollan* memory, const Transfer::Ending& said) {
    VornQObject_tollan* companion = memory ? memory->companion() : nullptr;
    // The lambda below holds its own copy of the ending, because the caller's reference may not
    // last as long as the box.
    if (!box || !companion) return;
    // The box is the connection's context: gone with it.
    QObject::connect(companion, &VornQObject_tollan::transferEnded, box, [box, said](const Transfer::Ending& later) {
        // Each later ending is compared with the one first shown; one that does not take it back
        // leaves the box unchanged.
        if (!Transfer::takesBack(said, later)) return;
        box->setIcon(QMessageBox::Information);
        box->setText(Transfer::text(later));
    });
}

QMessageBox* showEnding(QWidget* parent, VornIMemAPI_tollan* memory, const Transfer::Ending& ending) {
    return showBox(QMessageBox::Warning, parent, memory, ending);
}

QMessageBox* showFileRefusal(QWidget* parent, VornIMemAPI_tollan* memory, const Transfer::Ending& ending) {
    return showBox(QMessageBox::Critical, parent, memory, ending);
}

QMessageBox* showStoreFailure(QWidget* parent, VornIMemAPI_tollan* memory, HRESULT code,
                              const Transfer::Ending& attempted) {
    if (memory) {
        const Transfer::Ending& ending = memory->lastStoreEnding();
        const bool store = ending.kind == Transfer::Kind::StoreVoice || ending.kind == Transfer::Kind::StoreGlobal ||
                           ending.kind == Transfer::Kind::StoreMixing;
        // A record of another kind of transfer, or of a store that went through, cannot explain
        // this failure, so the code falls through to the ending built below.
        if (store && ending.outcome != Transfer::Outcome::Done) {
            QMessageBox* box = showEnding(parent, memory, ending);
            followLateAnswer(box, memory, ending);
            return box;
        }
    }
    // Copied to keep the caller's kind and target; outcome and reason are overwritten whatever the
    // caller set.
    Transfer::Ending failed = attempted;
    failed.outcome = Transfer::Outcome::Failed;
    failed.reason = Transfer::Reason::EditorFault;
    if (memory) memory->MAPI_translateErrorCode(code, &failed.detail);
    return showEnding(parent, memory, failed);
}

} // namespace NS_ImportStoreMessage_tollan
