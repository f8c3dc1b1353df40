#pragma once
// What can end a bulk transfer or a synchronisation early, as the companion's
// bulkError signal and the synchronisation's error reports carry it (worded by
// console/TransferEnding.h); and the Qt type registration of the bulk kinds,
// which signals carry by name.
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
    // A synchronisation with every group switched off: nothing to run.
    kErrorNothingChosen = 8,
};

// What the instrument sent while a run went, for the words of its failure.
struct RunAnswers {
    int own = 0;            // whole messages of the editor's device number
    int cut = 0;            // its parameter changes and dumps that arrived cut short
    int otherDevice = -1;   // the last device number (0 to 15) another message of this maker named, or -1
    int editorDevice = 0;   // the editor's device number (0 to 15)
};

// Registers the names "Bulk::Error" and "Bulk::BulkType" for connections made
// by signature text; idempotent.
void registerBulkMetaTypes();

} // namespace Bulk

Q_DECLARE_METATYPE(Bulk::Error)
Q_DECLARE_METATYPE(Bulk::BulkType)
