#pragma once
// The add-on's failure warnings: an import or a store that failed, as an
// ending worded by the editor core's one formatter.
#include "IUnknown.h"
#include "console/TransferEnding.h"

class QMessageBox;
class QString;
class QWidget;
class VornIMemAPI_tollan;

namespace NS_ImportStoreMessage_tollan {

// The ending's words in a warning with OK, titled with the program's name,
// returned at once: callers may sit in a drop or hold the core's lock, where a
// nested event loop has no place. The box is modal to the parent's window and
// deletes itself when closed.
QMessageBox* showEnding(QWidget* parent, VornIMemAPI_tollan* memory, const Transfer::Ending& ending);

// A file the import refused (unreadable, empty, a damaged editor document, no
// library file): as showEnding, in the critical box the Open refuses a file with.
QMessageBox* showFileRefusal(QWidget* parent, VornIMemAPI_tollan* memory, const Transfer::Ending& ending);

// A store that failed: the store's own end when the instrument did not confirm
// or refused it ("Store to USER1:006 failed: ..."); otherwise the attempt
// (kind and target) as one the editor could not carry out, with the core's
// words for the code. A store's own failure follows its late answer
// (followLateAnswer).
QMessageBox* showStoreFailure(QWidget* parent, VornIMemAPI_tollan* memory, HRESULT code,
                              const Transfer::Ending& attempted);

// While the box is up, an ending that takes back what it says (the store's
// late answer: "Stored to USER1:006 after all: ...") becomes its words, and
// it no longer warns.
void followLateAnswer(QMessageBox* box, VornIMemAPI_tollan* memory, const Transfer::Ending& said);

} // namespace NS_ImportStoreMessage_tollan
