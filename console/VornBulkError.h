#pragma once
// What can end a bulk transfer or a synchronisation early, as the companion's
// bulkError signal and the synchronisation's error reports carry it; and the Qt
// type registration of the bulk kinds, which signals carry by name.
#include "console/VornBankTypes.h"

#include <QMetaType>
#include <QString>

namespace Bulk {

enum Error : int {
    kErrorNone = 0,
    kErrorTimeOut = 1,
    kErrorCheckSum = 2,
    kErrorAborted = 3,
    kErrorMachineVersion = 4,
    kErrorNoEditorPort = 5,
    kErrorIncorrectHardware = 6,
    kErrorBusy = 7,
};

// What the instrument sent while a run went, for the words of its failure.
struct RunAnswers {
    int own = 0;            // whole messages of the editor's device number
    int cut = 0;            // its parameter changes and dumps that arrived cut short
    int otherDevice = -1;   // the last device number (0 to 15) another message of this maker named, or -1
    int editorDevice = 0;   // the editor's device number (0 to 15)
};

// Why a run failed and what the user can do about it, in words for a status
// line: "the instrument does not answer" and "Check that ...". Empty for none.
struct FailureReason {
    QString reason;
    QString remedy;
};
FailureReason failureReason(Error error, const RunAnswers& answers);
// "<what> failed: <reason>. <remedy>", e.g. "Synchronization failed: wrong checksum. Try again."
QString failureText(const QString& what, Error error, const RunAnswers& answers);

// Registers the names "Bulk::Error" and "Bulk::BulkType" for connections made
// by signature text; idempotent.
void registerBulkMetaTypes();

} // namespace Bulk

Q_DECLARE_METATYPE(Bulk::Error)
Q_DECLARE_METATYPE(Bulk::BulkType)
