#pragma once
// What can end a bulk transfer or a synchronisation early, as the companion's
// bulkError signal and the synchronisation's error reports carry it; and the Qt
// type registration of the bulk kinds, which signals carry by name.
#include "console/VornBankTypes.h"

#include <QMetaType>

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

// Registers the names "Bulk::Error" and "Bulk::BulkType" for connections made
// by signature text; idempotent.
void registerBulkMetaTypes();

} // namespace Bulk

Q_DECLARE_METATYPE(Bulk::Error)
Q_DECLARE_METATYPE(Bulk::BulkType)
