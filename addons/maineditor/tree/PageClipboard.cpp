/*
 * Turns the copied settings of a page into one block of bytes and back, and names the MIME type
 * for each kind of copy. The encoder writes the header and then the records in the key order of
 * the map; the decoder reads the same sequence through a bounds-checked cursor. It collects into a
 * local clip and hands that over only after the last record. Both sides use four-byte
 * little-endian words, so the block does not depend on the byte order of the machine.
 */
#include "addons/maineditor/tree/PageClipboard.h"

#include <QtEndian>

namespace NS_MainEditor_tollan {

namespace {

void pageClipPut(QByteArray& out, SINT32 value)
{
    char bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    out.append(bytes, 4);
}

// The length is taken after the conversion, so it counts the bytes that follow. "F12" becomes 3,
// 0, 0, 0 and three characters, seven bytes in all. Text has to stay within Latin-1 to come back
// unchanged.
void pageClipPutText(QByteArray& out, const QString& text)
{
    const QByteArray latin = text.toLatin1();
    pageClipPut(out, SINT32(latin.size()));
    out.append(latin);
}

// A cursor that never reads past the end of its bytes.
class PageClipReader {
public:
    explicit PageClipReader(const QByteArray& bytes) : m_bytes(bytes) {}

    qsizetype left() const { return m_bytes.size() - m_at; }
    // On failure neither the value nor the position changes; on success the cursor moves on by
    // four bytes.
    bool word(SINT32& value)
    {
        if (left() < 4)
            return false;
        value = qFromLittleEndian<qint32>(m_bytes.constData() + m_at);
        m_at += 4;
        return true;
    }
    // A length-counted ASCII text.
    PageClipboardError text(QString& value)
    {
        SINT32 length = 0;
        if (!word(length))
            return PageClipboardError::RecordHeadPastEnd;
        // The sign has to be tested before the size: a negative length would pass the comparison
        // with left() and then move the cursor backwards. A length of 5 with 3 bytes left is
        // refused by the second test.
        if (length < 0)
            return PageClipboardError::BadLength;
        if (qsizetype(length) > left())
            return PageClipboardError::RecordPastEnd;
        value = QString::fromLatin1(m_bytes.constData() + m_at, length);
        m_at += length;
        return PageClipboardError::None;
    }

private:
    // Only a reference, so the byte array has to outlive the reader.
    const QByteArray& m_bytes;
    qsizetype m_at = 0;
};

const char* pageClipReason(PageClipboardError error)
{
    switch (error) {
    case PageClipboardError::None: return "";
    case PageClipboardError::ShortHeader: return "fewer than 12 bytes";
    case PageClipboardError::BadCount: return "the record count does not fit the data";
    case PageClipboardError::RecordHeadPastEnd: return "a record's words run past the end";
    case PageClipboardError::BadLength: return "a negative length";
    case PageClipboardError::RecordPastEnd: return "a record's text runs past the end";
    }
    // Reached only by a number outside the enumeration, since the switch names each enumerator.
    return "";
}

} // namespace

// One integer record with the address "F1" takes 12 bytes of header, 4 for the type, 4 for the
// length, 2 for the address and 4 for the value: 26 bytes.
QByteArray encodePageClipboard(const PageClipboard& clip)
{
    QByteArray out;
    if (clip.record.isEmpty())
        return out;
    pageClipPut(out, clip.voiceMode);
    pageClipPut(out, clip.voiceType);
    pageClipPut(out, SINT32(clip.record.size()));
    for (auto it = clip.record.cbegin(); it != clip.record.cend(); ++it) {
        if (const auto* number = std::get_if<SINT32>(&it.value())) {
            pageClipPut(out, kPageClipboardIntegerType);
            pageClipPutText(out, it.key());
            pageClipPut(out, *number);
        } else {
            pageClipPut(out, kPageClipboardTextType);
            pageClipPutText(out, it.key());
            pageClipPutText(out, std::get<QString>(it.value()));
        }
    }
    return out;
}

PageClipboardError decodePageClipboard(const QByteArray& bytes, PageClipboard& clip, QString* reason)
{
    // Passes the error through, so each failing test can fill in the reason and leave in a single
    // return.
    const auto refuse = [reason](PageClipboardError error) {
        if (reason)
            *reason = QString::fromLatin1(pageClipReason(error));
        return error;
    };
    PageClipReader in(bytes);
    PageClipboard read;
    // Checked against the bytes left before the loop starts: 20 bytes hold at most 20 / 8 = 2
    // records, so a count of 3 is refused at once and a huge count cannot drive the loop.
    SINT32 count = 0;
    if (!in.word(read.voiceMode) || !in.word(read.voiceType) || !in.word(count))
        return refuse(PageClipboardError::ShortHeader);
    // The smallest record is its type and an empty address: eight bytes.
    if (count < 1 || qsizetype(count) > in.left() / 8)
        return refuse(PageClipboardError::BadCount);
    for (SINT32 n = 0; n < count; ++n) {
        SINT32 type = 0;
        if (!in.word(type))
            return refuse(PageClipboardError::RecordHeadPastEnd);
        QString key;
        if (const PageClipboardError error = in.text(key); error != PageClipboardError::None)
            return refuse(error);
        // A record of another type adds nothing and the loop goes on behind its address. The map
        // can therefore end up with fewer entries than the count, even with none.
        if (type == kPageClipboardIntegerType) {
            SINT32 value = 0;
            if (!in.word(value))
                return refuse(PageClipboardError::RecordHeadPastEnd);
            read.record.insert(key, value);
        } else if (type == kPageClipboardTextType) {
            QString value;
            if (const PageClipboardError error = in.text(value); error != PageClipboardError::None)
                return refuse(error);
            read.record.insert(key, value);
        }
    }
    clip = std::move(read);
    // Clears a message left from an earlier call, so a caller that reuses the string finds it
    // empty after success.
    if (reason)
        reason->clear();
    return PageClipboardError::None;
}

// Only the arguments that belong to the kind are looked at. Kind 3 with group 1 reads filterPage
// and ignores amplitudePage, so filterPage 1 gives the "element-filter-scale" type.
QString pageClipboardMimeType(int kind, int commonPage, int elementGroup, int filterPage, int amplitudePage)
{
    // The position is the common page number, so page 3 gives "lfo". The range test in case 1 has
    // to match the length of this table, because it guards the indexing.
    static const char* const kCommon[] = {"general", "arpeggiator", "controlset", "lfo", "effect"};
    const QString base = QStringLiteral("application/x-velkor-tollan-part-");
    switch (kind) {
    case 0:
        return base + QStringLiteral("common");
    case 1:
        if (commonPage < 0 || commonPage > 4)
            return {};
        return base + QStringLiteral("common-") + QLatin1String(kCommon[commonPage]);
    case 2:
        return base + QStringLiteral("element");
    case 3:
        switch (elementGroup) {
        case 0: return base + QStringLiteral("element-oscillator-pitch");
        case 1:
            if (filterPage == 0)
                return base + QStringLiteral("element-filter-type-feg");
            if (filterPage == 1)
                return base + QStringLiteral("element-filter-scale");
            return {};
        case 2:
            if (amplitudePage == 0)
                return base + QStringLiteral("element-amplitude-level-pan-aeg");
            if (amplitudePage == 1)
                return base + QStringLiteral("element-amplitude-scale");
            return {};
        case 3: return base + QStringLiteral("element-lfo-eq");
        default: return {};
        }
    case 4:
        return base + QStringLiteral("element-all");
    default:
        return {};
    }
}

} // namespace NS_MainEditor_tollan
