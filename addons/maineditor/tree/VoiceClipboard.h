#pragma once
// Voices on the clipboard and in drags: one byte block, little-endian.
//   header (16 bytes): source token (u32), whole bank (u8), mixed banks (u8),
//                      two zero bytes, drum (u32), record count (u32)
//   record: bank (u32), number (u32), name length n (u32, counting the zero
//           byte), data length d (u32), the name's n bytes, the data's d bytes
// A record with n = 0 is a hole: it keeps its place in the row order and
// carries no voice. The voice library writes and reads these blocks, the
// mixer's part strips read them; every reader goes through decodeVoiceClipboard.
#include "tollan_types.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace NS_MainEditor_tollan {

inline constexpr char kVoiceClipboardMimeType[] = "application/x-velkor-tollan-voice";
inline constexpr int kVoiceClipboardHeaderSize = 16;
inline constexpr int kVoiceClipboardRecordHeadSize = 16;
// What a user of the first record accepts: banks 0 to 15, voices 0 to 127.
inline constexpr UINT32 kVoiceClipboardLastBank = 15;
inline constexpr UINT32 kVoiceClipboardLastNumber = 127;

struct VoiceClipboardRecord {
    UINT32 bank = 0;
    UINT32 number = 0;
    // The ASCII name text without its zero byte; hole records have none.
    QByteArray name;
    QByteArray data;
    // Name length 0 on the clipboard: a row without a voice.
    bool hole = false;

    bool operator==(const VoiceClipboardRecord&) const = default;
};

struct VoiceClipboard {
    UINT32 source = 0;
    UINT8 wholeBank = 0;
    UINT8 mixedBanks = 0;
    UINT32 drum = 0;
    std::vector<VoiceClipboardRecord> records;

    bool operator==(const VoiceClipboard&) const = default;
};

enum class VoiceClipboardError {
    None = 0,
    ShortHeader,       // fewer than 16 bytes
    NoRecords,         // count 0
    RecordHeadMissing, // a record's 16-byte head runs past the end
    RecordPastEnd,     // a record's name and data run past the end
    NameNotTerminated, // n >= 1 but no zero byte among the name's bytes
    BankOutOfRange,    // first record's bank above 15 (users' check)
    NumberOutOfRange,  // first record's number above 127 (users' check)
};

// The block for the clipboard; empty when there is no record, since a block
// never carries count 0. Bytes 6 and 7 are written as zero.
QByteArray encodeVoiceClipboard(const VoiceClipboard& clip);

// Reads a block that may come from another process. Every length is checked
// against the bytes present before anything is taken; out is written only on
// success; reason, when given, says what was wrong and where.
VoiceClipboardError decodeVoiceClipboard(const QByteArray& bytes, VoiceClipboard& out, QString* reason = nullptr);

// decodeVoiceClipboard, then the check that every user of the block makes:
// the first record names a voice the instrument has (bank <= 15, number <= 127).
VoiceClipboardError readVoiceClipboard(const QByteArray& bytes, VoiceClipboard& out, QString* reason = nullptr);

} // namespace NS_MainEditor_tollan
