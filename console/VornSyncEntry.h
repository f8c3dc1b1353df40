#pragma once
// What the synchronisation dialog's requests share: the dialog page's class id
// and command, and the marshalled request.
#include "IUnknown.h"

#include <QUuid>

class QObject;
class VornIMemAPI_tollan;

namespace Vorn_SyncEntry {

// The class id of the synchronisation add-on's dialog page, and the command
// that opens it.
inline const QUuid kSyncDialogClassId{0xE3D8C25A, 0xD22E, 0x4F31, 0xBC, 0x92, 0xEB,
                                      0x36,       0x64,   0x5B,   0x1D, 0x80};
inline constexpr int kSyncDialogCommand = 6;

// The marshalled dialog request: the object behind the companion opens the
// dialog with the request's first argument (value non-zero: automatic).
void openSyncDialogBridge(QObject* companion, int automatic);

} // namespace Vorn_SyncEntry
