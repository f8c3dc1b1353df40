/*
 * Turns a list of voices into one byte block and back, for the clipboard and for drags. The
 * encoder writes the header and then each record's head, name and data; the decoder walks the same
 * layout with one running offset and checks what is left before each step. Both use the same pair
 * of 32-bit helpers, so the byte order is fixed in one place. Refusals go through one helper that
 * sets the optional reason and hands back the error. A stricter reader decodes first and then
 * checks the range of the first record.
 */
#include "addons/maineditor/tree/VoiceClipboard.h"

#include <algorithm>

namespace NS_MainEditor_tollan {

namespace {

void voiceClipboardPut32(QByteArray& out, UINT32 value)
{
    // Lowest byte first, whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.append(char(UINT8(value >> (8 * i))));
}

// The caller has checked that four bytes are there.
UINT32 voiceClipboardGet32(const QByteArray& bytes, qsizetype offset)
{
    UINT32 value = 0;
    // char may be signed, so the byte goes through UINT8 before it is widened. Otherwise a byte FF
    // would become FFFFFFFF and overwrite the higher bytes.
    for (int i = 0; i < 4; ++i)
        value |= UINT32(UINT8(bytes[offset + i])) << (8 * i);
    return value;
}

// Returns the error it was given, so a caller can refuse in a single return statement.
VoiceClipboardError voiceClipboardRefuse(QString* reason, VoiceClipboardError error, const QString& text)
{
    if (reason)
        *reason = text;
    return error;
}

} // namespace

QByteArray encodeVoiceClipboard(const VoiceClipboard& clip)
{
    if (clip.records.empty())
        return {};
    QByteArray out;
    out.reserve(kVoiceClipboardHeaderSize);
    voiceClipboardPut32(out, clip.source);
    out.append(char(clip.wholeBank));
    out.append(char(clip.mixedBanks));
    out.append(2, '\0');
    voiceClipboardPut32(out, clip.drum);
    voiceClipboardPut32(out, UINT32(clip.records.size()));
    for (const VoiceClipboardRecord& record : clip.records) {
        voiceClipboardPut32(out, record.bank);
        voiceClipboardPut32(out, record.number);
        // The zero byte is counted, so a voice with an empty name has length 1 and stays distinct
        // from a hole, whose length is 0. A name of 5 characters gives 6.
        const UINT32 nameLength = record.hole ? 0 : UINT32(record.name.size() + 1);
        voiceClipboardPut32(out, nameLength);
        voiceClipboardPut32(out, UINT32(record.data.size()));
        if (!record.hole) {
            out.append(record.name);
            out.append('\0');
        }
        out.append(record.data);
    }
    return out;
}

VoiceClipboardError decodeVoiceClipboard(const QByteArray& bytes, VoiceClipboard& out, QString* reason)
{
    const qsizetype size = bytes.size();
    // Covers the fixed offsets 0 to 15 that the header reads below use.
    if (size < kVoiceClipboardHeaderSize)
        return voiceClipboardRefuse(reason, VoiceClipboardError::ShortHeader,
                                    QStringLiteral("voice block: %1 bytes, shorter than its 16-byte header").arg(size));
    VoiceClipboard clip;
    clip.source = voiceClipboardGet32(bytes, 0);
    clip.wholeBank = UINT8(bytes[4]);
    clip.mixedBanks = UINT8(bytes[5]);
    clip.drum = voiceClipboardGet32(bytes, 8);
    const UINT32 count = voiceClipboardGet32(bytes, 12);
    if (count == 0)
        return voiceClipboardRefuse(reason, VoiceClipboardError::NoRecords, QStringLiteral("voice block: count 0"));

    qsizetype offset = kVoiceClipboardHeaderSize;
    // A count larger than the bytes could hold ends at the first missing head,
    // so reserve only what the bytes allow.
    clip.records.reserve(std::size_t(std::min<qint64>(count, (size - offset) / kVoiceClipboardRecordHeadSize)));
    // A block of 48 bytes that claims 1000 records reserves (48 - 16) / 16 = 2 places, and the
    // loop ends at the latest when a third head is missing.
    for (UINT32 index = 0; index < count; ++index) {
        // Compares what is left instead of adding to the offset. The offset never passes size,
        // since each step forward was checked first, so the difference is not negative.
        if (size - offset < kVoiceClipboardRecordHeadSize)
            return voiceClipboardRefuse(reason, VoiceClipboardError::RecordHeadMissing,
                                        QStringLiteral("voice block: record %1 of %2: head missing at byte %3 of %4")
                                            .arg(index + 1)
                                            .arg(count)
                                            .arg(offset)
                                            .arg(size));
        VoiceClipboardRecord record;
        record.bank = voiceClipboardGet32(bytes, offset);
        record.number = voiceClipboardGet32(bytes, offset + 4);
        const UINT32 nameLength = voiceClipboardGet32(bytes, offset + 8);
        const UINT32 dataLength = voiceClipboardGet32(bytes, offset + 12);
        offset += kVoiceClipboardRecordHeadSize;
        // Summed in 64 bits: two 32-bit lengths cannot wrap there.
        const quint64 body = quint64(nameLength) + quint64(dataLength);
        // Once this passes, both lengths fit in the bytes that are left, so the casts to qsizetype
        // below lose nothing.
        if (body > quint64(size - offset))
            return voiceClipboardRefuse(reason, VoiceClipboardError::RecordPastEnd,
                                        QStringLiteral("voice block: record %1: name %2 and data %3 bytes, "
                                                       "only %4 left at byte %5")
                                            .arg(index + 1)
                                            .arg(nameLength)
                                            .arg(dataLength)
                                            .arg(size - offset)
                                            .arg(offset));
        if (nameLength == 0) {
            record.hole = true;
        } else {
            // The search runs on to the end of the block, so a zero found beyond this record's
            // name, in its data or a later record, has to be refused as well.
            const qsizetype zero = bytes.indexOf('\0', offset);
            if (zero < 0 || zero >= offset + qsizetype(nameLength))
                return voiceClipboardRefuse(reason, VoiceClipboardError::NameNotTerminated,
                                            QStringLiteral("voice block: record %1: no zero byte in its %2 name bytes")
                                                .arg(index + 1)
                                                .arg(nameLength));
            record.name = bytes.mid(offset, zero - offset);
        }
        // Moves on by the stated length, not by the text's: bytes between the first zero and the
        // end of the name field are skipped, and the data starts where the head says.
        offset += qsizetype(nameLength);
        record.data = bytes.mid(offset, qsizetype(dataLength));
        offset += qsizetype(dataLength);
        clip.records.push_back(std::move(record));
    }
    out = std::move(clip);
    return VoiceClipboardError::None;
}

VoiceClipboardError readVoiceClipboard(const QByteArray& bytes, VoiceClipboard& out, QString* reason)
{
    VoiceClipboard clip;
    // Decoded into a local block, so out also stays untouched when the range check below refuses.
    const VoiceClipboardError error = decodeVoiceClipboard(bytes, clip, reason);
    if (error != VoiceClipboardError::None)
        return error;
    // front() needs at least one record, which holds because a count of 0 was refused while
    // decoding. The range check covers this first record alone.
    const VoiceClipboardRecord& first = clip.records.front();
    if (first.bank > kVoiceClipboardLastBank)
        return voiceClipboardRefuse(reason, VoiceClipboardError::BankOutOfRange,
                                    QStringLiteral("voice block: first record's bank %1 is above 15").arg(first.bank));
    if (first.number > kVoiceClipboardLastNumber)
        return voiceClipboardRefuse(
            reason, VoiceClipboardError::NumberOutOfRange,
            QStringLiteral("voice block: first record's voice number %1 is above 127").arg(first.number));
    out = std::move(clip);
    return VoiceClipboardError::None;
}

} // namespace NS_MainEditor_tollan
