/*
 * Converts an arpeggio slot to a byte record and back, with fixed byte order so that the result
 * does not depend on the host.
 */
#include "addons/maineditor/partcommon/ArpeggioSlotRecord.h"

#include <QtEndian>

namespace NS_PartCommon_tollan {

QByteArray writeArpeggioSlotRecord(const ArpeggioSlotRecord& record) {
    QByteArray data(kArpeggioSlotRecordSize, '\0');
    auto* bytes = reinterpret_cast<uchar*>(data.data());
    // The low byte comes first: a type of 258 is stored as 02 01 00 00.
    qToLittleEndian<qint32>(record.type, bytes);
    qToLittleEndian<qint32>(record.velocityRateOffset, bytes + 4);
    qToLittleEndian<qint32>(record.gateTimeRateOffset, bytes + 8);
    return data;
}

std::optional<ArpeggioSlotRecord> readArpeggioSlotRecord(const QByteArray& data) {
    // The exact length check keeps the reads at offsets 0, 4 and 8 inside the data.
    if (data.size() != kArpeggioSlotRecordSize) return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    ArpeggioSlotRecord record;
    record.type = qFromLittleEndian<qint32>(bytes);
    record.velocityRateOffset = qFromLittleEndian<qint32>(bytes + 4);
    record.gateTimeRateOffset = qFromLittleEndian<qint32>(bytes + 8);
    return record;
}

} // namespace NS_PartCommon_tollan
