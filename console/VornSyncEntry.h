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

// Why the dialog was asked for; the dialog tells the user.
enum class OpenReason : int {
    None = 0,
    InstrumentFound,       // the heart-beat found the instrument
    InstrumentModeChanged, // the instrument reported another mode
    EditorModeChanged,     // the editor switched the instrument's mode
    NewDocument,           // a new document was started
    DocumentLoaded,        // a document was opened
    OnlineChosen,          // the user asked to go online
};

// How the editor reaches the instrument: by its open ports, or not: ports
// chosen that are not there now (the instrument switched off), or none.
enum class EditorPorts : int { Connected, Missing, NotChosen };

// The marshalled dialog request: the object behind the companion opens the
// dialog with the request's first argument (value non-zero: automatic).
void openSyncDialogBridge(QObject* companion, int automatic);

} // namespace Vorn_SyncEntry
