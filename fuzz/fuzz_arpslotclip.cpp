// One arpeggio slot on the clipboard, as another process may have put it
// there: the input bytes, whatever their length, go through the slot record's
// reader.
//
// Checked: the reader takes exactly the inputs of 12 bytes; an accepted record
// written again gives the input back byte for byte.
#include "FuzzSupport.h"

#include "addons/maineditor/partcommon/ArpeggioSlotRecord.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

using tollan_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size > 1 << 16)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    const auto record = NS_PartCommon_tollan::readArpeggioSlotRecord(input);
    check(record.has_value() == (size == NS_PartCommon_tollan::kArpeggioSlotRecordSize),
          "the reader's answer does not follow the length");
    if (record)
        check(NS_PartCommon_tollan::writeArpeggioSlotRecord(*record) == input, "the record writes back differently");
    return 0;
}
