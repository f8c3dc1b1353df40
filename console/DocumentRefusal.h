#pragma once
// What the Open or an import says of an editor document it refused: the
// fault a check found, as an ending of that command, worded by Transfer's one
// formatter.
#include "console/DocumentFault.h"
#include "console/TransferEnding.h"

#include <QString>

namespace Vorn_Document {

// The ending of `kind` (the Open or the import of a file) for the file and the
// fault; systemWords are the device's words for a read it refused.
Transfer::Ending refusal(Transfer::Kind kind, const QString& file, const Fault& fault,
                         const QString& systemWords = QString());

} // namespace Vorn_Document
