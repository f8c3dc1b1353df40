// A drag record dropped on the import user bank list, as another dialog or
// program may have made it: the input bytes, whatever their length, through the
// reader and the two checks the drop calls.
//
// Input: bytes 0 to 3 are the token the receiving dialog holds; the rest is the
// record. Checked: an accepted record has a positive count, exactly 12 + 4 x
// count bytes and that many entries, and the writer's record of it equals the
// input but for the three padding bytes; the folder check accepts only 16-byte
// records of another kind than entries, with count 1 and the dialog's token; the
// entries check only kind 0 with the dialog's token; neither accepts what the
// reader refuses.
#include "FuzzSupport.h"

#include "addons/importstore/ImportDragData.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using tollan_fuzz::check;
namespace drag = NS_ImportDrag_tollan;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 4 || size > (1 << 20)) return 0;
    std::uint32_t token = 0;
    std::memcpy(&token, bytes, 4);
    const QByteArray input(reinterpret_cast<const char*>(bytes + 4), qsizetype(size - 4));

    drag::Record record;
    const bool read = drag::decode(input, record);
    std::int32_t entry = -7;
    const bool folder = drag::isFolderRecord(input, token, &entry);
    QList<std::int32_t> entries{-7};
    const bool listed = drag::isEntriesRecord(input, token, &entries);
    check(!(folder && listed), "one record passed both checks");
    if (!read) {
        check(!folder && !listed, "a check accepted a record the reader refused");
        check(entry == -7 && entries == QList<std::int32_t>{-7}, "a refused record changed the output");
        return 0;
    }
    check(record.count > 0, "an accepted record without entries");
    check(std::int64_t(input.size()) == drag::kHeaderSize + 4 * std::int64_t(record.count),
          "an accepted record whose size does not fit its count");
    check(record.entries.size() == record.count, "the entries do not match the count");
    QByteArray again = drag::encode(record.token, record.kind, record.entries);
    check(again.size() == input.size(), "the writer's record has another size");
    std::memcpy(again.data() + 5, input.constData() + 5, 3);
    check(again == input, "the writer's record differs from the input");

    const bool mine = record.token == token;
    check(folder == (mine && record.kind != drag::kKindEntries && record.count == 1 && input.size() == 16),
          "the folder check disagrees with the record");
    if (folder) check(entry == record.entries.first(), "the folder check gave another entry");
    check(listed == (mine && record.kind == drag::kKindEntries), "the entries check disagrees with the record");
    if (listed) check(entries == record.entries, "the entries check gave other entries");
    return 0;
}
