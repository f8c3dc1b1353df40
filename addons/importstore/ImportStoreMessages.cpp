#include "addons/importstore/ImportStoreMessages.h"

#include "console/VornIMemAPI.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>
#include <QWidget>

namespace NS_ImportStoreMessage_tollan {

QString errorText(VornIMemAPI_tollan* memory, HRESULT code) {
    QString text;
    if (memory) memory->MAPI_translateErrorCode(code, &text);
    return text;
}

QMessageBox* showWarning(QWidget* parent, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, QString(), text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // File and voice names come from outside: never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::Ok);
    box->open();
    return box;
}

QMessageBox* showStoreFailure(QWidget* parent, VornIMemAPI_tollan* memory, HRESULT code) {
    // A store the instrument did not confirm or refused: which, why and what to do.
    if (memory) {
        const Transfer::Ending& ending = memory->lastStoreEnding();
        const bool store = ending.kind == Transfer::Kind::StoreVoice || ending.kind == Transfer::Kind::StoreGlobal ||
                           ending.kind == Transfer::Kind::StoreMixing;
        if (store && ending.outcome != Transfer::Outcome::Done) return showWarning(parent, Transfer::text(ending));
    }
    return showWarning(parent, QCoreApplication::translate("ImportStoreAddOn",
                                                           "Store operation not complete due to an error.\n\n%1")
                                   .arg(errorText(memory, code)));
}

} // namespace NS_ImportStoreMessage_tollan
