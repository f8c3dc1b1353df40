#pragma once
// The add-on's failure warnings: what failed, then the editor core's own text
// for the result code.
#include "IUnknown.h"

class QMessageBox;
class QString;
class QWidget;
class VornIMemAPI_tollan;

namespace NS_ImportStoreMessage_tollan {

// The core's text for a result code (empty without a core).
QString errorText(VornIMemAPI_tollan* memory, HRESULT code);

// Shows a warning with OK and returns at once: callers may sit in a drop or
// hold the core's lock, where a nested event loop has no place. The box is
// modal to the parent's window and deletes itself when closed.
QMessageBox* showWarning(QWidget* parent, const QString& text);

// The words of the store's own end when the instrument did not confirm or
// refused it ("Store to USER1:006 failed: ..."); otherwise "Store operation not
// complete due to an error." with the core's text.
QMessageBox* showStoreFailure(QWidget* parent, VornIMemAPI_tollan* memory, HRESULT code);

} // namespace NS_ImportStoreMessage_tollan
