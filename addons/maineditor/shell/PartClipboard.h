#pragma once
// A whole part on the clipboard: four blocks (multi part, arpeggio part,
// arpeggio flags, voice), each preceded by its byte count as a signed 32-bit
// little-endian number. The blocks themselves are opaque here: the memory API
// makes and takes them.
#include <QByteArray>
#include <QString>

namespace NS_MainEditor_tollan {

inline constexpr char kPartClipboardMimeType[] = "application/x-velkor-tollan-part";
inline constexpr int kPartClipboardBlockCount = 4;

struct PartClipboardBlocks {
    QByteArray multiPart;
    QByteArray arpeggioPart;
    QByteArray arpeggioFlag;
    QByteArray voice;
};

// The four blocks, each behind its length.
QByteArray encodePartClipboard(const PartClipboardBlocks& blocks);

// 0 when the data are exactly four length-prefixed blocks, which are then in
// out; otherwise the number (1 to 4) of the first block whose length field is
// missing, negative, runs past the data, or (block 4) leaves bytes over. out is
// written only on success; reason, when given, says what was wrong.
int decodePartClipboard(const QByteArray& data, PartClipboardBlocks& out, QString* reason = nullptr);

} // namespace NS_MainEditor_tollan
