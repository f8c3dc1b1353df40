#pragma once
// A page's (or a level's) settings on the clipboard: the values behind the
// relative ("F...") addresses of its widgets, in one little-endian block.
//   header (12 bytes): voice-mode flag (s32, 1 voice mode, 0 multi mode),
//                      voice type (s32, block 58 parameter 2; non-zero a drum
//                      voice), record count N (s32, at least 1)
//   record: value type (s32: 2 integer, 10 text), address length a (s32), the
//           address's a bytes (ASCII), then an integer (s32) for type 2, or a
//           text length t (s32) and the text's t bytes for type 10; a record of
//           any other type ends after its address.
// The part tree writes and reads these blocks; every reader goes through
// decodePageClipboard, which refuses the whole block when any length or count
// does not fit the bytes.
#include "tollan_types.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <variant>

namespace NS_MainEditor_tollan {

inline constexpr int kPageClipboardHeaderSize = 12;
inline constexpr SINT32 kPageClipboardIntegerType = 2;
inline constexpr SINT32 kPageClipboardTextType = 10;

// An address's value: an integer parameter or a text parameter.
using PageClipboardValue = std::variant<SINT32, QString>;
// Address -> value; each address once.
using PageClipboardRecord = QMap<QString, PageClipboardValue>;

struct PageClipboard {
    SINT32 voiceMode = 0;
    SINT32 voiceType = 0;
    PageClipboardRecord record;

    bool operator==(const PageClipboard&) const = default;
};

enum class PageClipboardError {
    None = 0,
    ShortHeader,      // fewer than 12 bytes
    BadCount,         // N < 1, or more records than the bytes could hold
    RecordHeadPastEnd, // a record's type, length or value word runs past the end
    BadLength,        // a negative address or text length
    RecordPastEnd,    // an address or text runs past the end
};

// The block for the clipboard; empty for an empty record, since a block never
// carries count 0.
QByteArray encodePageClipboard(const PageClipboard& clip);
// Reads a whole block into clip. On an error clip is left as it was and, when
// reason is given, it says why. A key met twice keeps the later value.
PageClipboardError decodePageClipboard(const QByteArray& bytes, PageClipboard& clip, QString* reason = nullptr);

// The MIME type of a copy kind, and for kind 1 the common page (0-4), for kind
// 3 the element group (0-3) and the filter or amplitude sub-page (0-1); empty
// when nothing matches.
QString pageClipboardMimeType(int kind, int commonPage, int elementGroup, int filterPage, int amplitudePage);

} // namespace NS_MainEditor_tollan
