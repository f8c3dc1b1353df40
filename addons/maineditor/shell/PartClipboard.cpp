/*
 * Packs four byte blocks into one flat array and takes them apart again. Both directions rely on
 * the same block order and the same little-endian length helpers, so a change to one side must be
 * matched in the other. Decoding moves one offset through the data and gathers the blocks in a
 * local array, which reaches the caller's struct after the last check has passed.
 */
#include "addons/maineditor/shell/PartClipboard.h"

#include "tollan_types.h"

#include <array>

namespace NS_MainEditor_tollan {

namespace {

void partClipboardPutLength(QByteArray& data, qsizetype length)
{
    // Shifting an unsigned value keeps the byte order independent of the host: 300 (0x12C) is
    // stored as 2C 01 00 00.
    const auto bits = static_cast<UINT32>(static_cast<SINT32>(length));
    for (int i = 0; i < 4; ++i)
        data.append(char(UINT8(bits >> (8 * i))));
}

SINT32 partClipboardLengthAt(const QByteArray& data, qsizetype offset)
{
    // The caller must have made sure that four bytes exist at offset. Each one goes through UINT8
    // first, because a signed char of 0x80 or more would sign-extend and set the higher bits too.
    UINT32 bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= UINT32(UINT8(data[offset + i])) << (8 * i);
    return static_cast<SINT32>(bits);
}

} // namespace

QByteArray encodePartClipboard(const PartClipboardBlocks& blocks)
{
    QByteArray data;
    data.reserve(4 * kPartClipboardBlockCount + blocks.multiPart.size() + blocks.arpeggioPart.size() +
                 blocks.arpeggioFlag.size() + blocks.voice.size());
    for (const QByteArray* block : {&blocks.multiPart, &blocks.arpeggioPart, &blocks.arpeggioFlag, &blocks.voice}) {
        partClipboardPutLength(data, block->size());
        data.append(*block);
    }
    return data;
}

int decodePartClipboard(const QByteArray& data, PartClipboardBlocks& out, QString* reason)
{
    // The data may come from another process: every length is checked against
    // the bytes present before anything is taken.
    std::array<QByteArray, kPartClipboardBlockCount> blocks;
    qsizetype offset = 0;
    const qsizetype size = data.size();
    for (int n = 0; n < kPartClipboardBlockCount; ++n) {
        const int number = n + 1;
        if (size - offset < 4) {
            if (reason)
                *reason = QStringLiteral("block %1: length field missing at byte %2").arg(number).arg(offset);
            return number;
        }
        const SINT32 length = partClipboardLengthAt(data, offset);
        offset += 4;
        if (length < 0) {
            if (reason)
                *reason = QStringLiteral("block %1: negative length %2").arg(number).arg(length);
            return number;
        }
        // Comparing with the bytes left avoids adding an unchecked length to offset. In 10 bytes
        // of data a first length of 6 just fits, 7 returns 1, and 0 gives an empty block.
        if (qsizetype(length) > size - offset) {
            if (reason)
                *reason = QStringLiteral("block %1: length %2 runs past the %3 bytes left")
                              .arg(number)
                              .arg(length)
                              .arg(size - offset);
            return number;
        }
        blocks[std::size_t(n)] = data.mid(offset, length);
        offset += length;
    }
    // Four empty blocks take exactly 16 bytes; a 17th byte ends here and returns 4.
    if (offset != size) {
        if (reason)
            *reason = QStringLiteral("block %1: %2 bytes left over after it")
                          .arg(kPartClipboardBlockCount)
                          .arg(size - offset);
        return kPartClipboardBlockCount;
    }
    out.multiPart = blocks[0];
    out.arpeggioPart = blocks[1];
    out.arpeggioFlag = blocks[2];
    out.voice = blocks[3];
    return 0;
}

} // namespace NS_MainEditor_tollan
