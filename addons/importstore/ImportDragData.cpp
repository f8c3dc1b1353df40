/*
 * Packs list entries into a flat byte record for a drag and checks the record again on the way
 * back. encode writes a size that fits its count, and both tests go through decode before they
 * compare the token and the kind, so a record of the wrong shape or from another dialog is turned
 * down.
 */
#include "addons/importstore/ImportDragData.h"

#include <cstring>

namespace NS_ImportDrag_tollan {

QByteArray encode(std::uint32_t token, std::uint8_t kind, const QList<std::int32_t>& entries) {
    const auto count = std::int32_t(entries.size());
    // The zero fill also sets the three padding bytes after the kind; two entries make 12 + 8 = 20
    // bytes.
    QByteArray bytes(kHeaderSize + 4 * entries.size(), '\0');
    char* out = bytes.data();
    std::memcpy(out, &token, 4);
    out[4] = char(kind);
    std::memcpy(out + 8, &count, 4);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const std::int32_t entry = entries[i];
        std::memcpy(out + kHeaderSize + 4 * i, &entry, 4);
    }
    return bytes;
}

bool decode(const QByteArray& bytes, Record& record) {
    const std::int64_t size = bytes.size();
    if (size < kHeaderSize + 4) return false;
    const char* in = bytes.constData();
    std::memcpy(&record.token, in, 4);
    record.kind = std::uint8_t(in[4]);
    std::memcpy(&record.count, in + 8, 4);
    // 64-bit sums: 12 + 4 n wraps in 32 bits for a large n.
    const std::int64_t count = record.count;
    // Both size tests are needed: 19 bytes with count 1 pass this one, as 7 / 4 = 1, but 16 is not
    // 19.
    if (count <= 0 || count > (size - kHeaderSize) / 4) return false;
    if (size != kHeaderSize + 4 * count) return false;
    record.entries.resize(qsizetype(count));
    for (std::int64_t i = 0; i < count; ++i)
        std::memcpy(&record.entries[qsizetype(i)], in + kHeaderSize + 4 * i, 4);
    return true;
}

bool isFolderRecord(const QByteArray& bytes, std::uint32_t token, std::int32_t* entry) {
    Record record;
    if (bytes.size() != kHeaderSize + 4 || !decode(bytes, record)) return false;
    if (record.token != token || record.kind == kKindEntries || record.count != 1) return false;
    if (entry) *entry = record.entries.first();
    return true;
}

bool isEntriesRecord(const QByteArray& bytes, std::uint32_t token, QList<std::int32_t>* entries) {
    Record record;
    if (!decode(bytes, record)) return false;
    if (record.token != token || record.kind != kKindEntries) return false;
    if (entries) *entries = record.entries;
    return true;
}

} // namespace NS_ImportDrag_tollan
