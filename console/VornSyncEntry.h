#pragma once
// Pieces of the synchronisation entry points that the host's recall and the
// marshalled dialog request reach without a member of their own yet.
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

// The recall feature set the host shows: every output given is filled (the
// description is a new OLE string the caller frees); always 0.
HRESULT recallFeatureSet(UINT32* count, unsigned short** description, UINT32* selection, bool* offline,
                         UINT32* reserved);

// Stops a running host recall; there is none while the recall driver does not
// exist.
void cancelRecall(VornIMemAPI_tollan* memApi);

} // namespace Vorn_SyncEntry
