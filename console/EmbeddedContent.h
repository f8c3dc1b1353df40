#pragma once
// The factory content and the user templates that the editor core carries inside
// its library, and their registration as virtual content files under an editor's
// content root ("/NEBLA-TOLLAN1" ...), where its content server finds them: the
// factory files under root + "/Preset", the user templates under root +
// "/UserTemplate". Nothing is written to disk.
#include "tollan_types.h"

class QByteArray;
class QString;

namespace Vorn_EmbeddedContent {

// One embedded file: its path relative to the content root ("/"-separated, no
// leading "/"), its bytes (constant data of this library) and its size.
struct TEmbeddedContentRecord {
    char const* path;
    UINT8 const* data;
    UINT32 size;
};

// Both tables are sorted by path in byte order. The factory table is registered
// as fixed files (the bytes are not copied), the user templates as ordinary files
// (copied, so the content server may change them).
extern TEmbeddedContentRecord const factoryContents[];
extern UINT32 const factoryContentsCount;
extern TEmbeddedContentRecord const userTemplateContents[];
extern UINT32 const userTemplateContentsCount;

inline constexpr UINT32 FactoryContentsCount = 1646;
inline constexpr UINT32 UserTemplateContentsCount = 417;

// Folders below the content root, as the content server is given them.
inline constexpr char PresetFolder[] = "/Preset";
inline constexpr char UserTemplateFolder[] = "/UserTemplate";

// The virtual path of a record: the root, "/" and the record's path, in the local
// 8-bit encoding.
QByteArray virtualPath(QString const& contentRoot, TEmbeddedContentRecord const& record);

// Every function below refuses an empty root (false, nothing done): its patterns
// would reach every editor's files.

// Registers the factory table, then the user templates, in table order.
bool registerEmbeddedContents(QString const& contentRoot);

// Removes every virtual file under root + "/UserTemplate" and registers the user
// templates again: whatever the user changed or added there is gone afterwards.
bool rewriteUserTemplates(QString const& contentRoot);

// Removes every virtual file under the root; other roots keep theirs.
bool removeEmbeddedContents(QString const& contentRoot);

} // namespace Vorn_EmbeddedContent
