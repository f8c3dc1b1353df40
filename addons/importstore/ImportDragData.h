#pragma once
// The drag record the import list hands to the import user bank list: a 12-byte
// header (dialog token, kind, padding, count) and the entry numbers of the
// source view, all in the running program's byte order. Only the dialog whose
// token the record carries accepts it.
#include <QByteArray>
#include <QList>

#include <cstdint>

namespace NS_ImportDrag_tollan {

inline constexpr char kMimeType[] = "application/x-velkor-tollan-import";
inline constexpr int kHeaderSize = 12;
inline constexpr std::uint8_t kKindEntries = 0;
inline constexpr std::uint8_t kKindBank = 1;

// The header and entries of a record whose size fits its count.
struct Record {
    std::uint32_t token = 0;
    std::uint8_t kind = 0;
    std::int32_t count = 0;
    QList<std::int32_t> entries;
};

QByteArray encode(std::uint32_t token, std::uint8_t kind, const QList<std::int32_t>& entries);

// Reads a record: false for fewer than 16 bytes, a count that is not positive,
// more entries than the bytes hold, or a size other than 12 + 4 x count.
bool decode(const QByteArray& bytes, Record& record);

// The folder test: a whole bank (kind not 0), one entry, exactly 16 bytes,
// made by the dialog with this token.
bool isFolderRecord(const QByteArray& bytes, std::uint32_t token, std::int32_t* entry);

// The entries test: listed entries (kind 0), made by the dialog with this token.
bool isEntriesRecord(const QByteArray& bytes, std::uint32_t token, QList<std::int32_t>* entries);

} // namespace NS_ImportDrag_tollan
