#pragma once
// One assignable arpeggio slot on the clipboard: its type and its two rate
// offsets, three signed 32-bit little-endian fields, 12 bytes in all.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace NS_PartCommon_tollan {

inline constexpr int kArpeggioSlotRecordSize = 12;

inline QString arpeggioSlotMimeType() {
    return QStringLiteral("application/x-velkor-tollan-part-common-arpeggiator-sf");
}

struct ArpeggioSlotRecord {
    int32_t type = 0;
    int32_t velocityRateOffset = 0;
    int32_t gateTimeRateOffset = 0;
};

QByteArray writeArpeggioSlotRecord(const ArpeggioSlotRecord& record);
// Nothing unless the data are exactly one record long.
std::optional<ArpeggioSlotRecord> readArpeggioSlotRecord(const QByteArray& data);

} // namespace NS_PartCommon_tollan
