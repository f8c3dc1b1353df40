#pragma once
// The bulk dump message of the instrument and its checksum:
//   F0 43 0n 7F 03 countHi countLo addrHi addrMid addrLo data... sum F7
// with a 14-bit byte count and a 7-bit checksum over count, address and data.
#include "tollan_types.h"

namespace BDA_tollan {

// Offsets and sizes of the bulk dump message.
inline constexpr UINT32 BulkMsg_CountHigh = 5;
inline constexpr UINT32 BulkMsg_CountLow = 6;
inline constexpr UINT32 BulkMsg_AddressHigh = 7;
inline constexpr UINT32 BulkMsg_AddressMid = 8;
inline constexpr UINT32 BulkMsg_AddressLow = 9;
inline constexpr UINT32 BulkMsg_Data = 10;
// Everything but the data: header, count, address, checksum and F7.
inline constexpr UINT32 BulkMsg_Frame = 12;
inline constexpr UINT32 BulkMsg_CountMax = 0x3FFF;

inline constexpr UINT8 SysEx_Start = 0xF0;
inline constexpr UINT8 SysEx_End = 0xF7;
inline constexpr UINT8 SysEx_Maker = 0x43;
inline constexpr UINT8 SysEx_Model1 = 0x7F;
inline constexpr UINT8 SysEx_Model2 = 0x03;

// The data byte count of bytes 5 and 6; the caller has checked that they exist.
inline constexpr UINT32 bulkMessageCount(const UINT8* message) {
    return (static_cast<UINT32>(message[BulkMsg_CountHigh]) << 7) | message[BulkMsg_CountLow];
}

class CheckSumCalculator {
public:
    CheckSumCalculator() = default;
    virtual ~CheckSumCalculator();

    // Checksum (0-127) of a message given by its F0 byte, whose bytes up to the
    // last data byte (10 + count - 1) must all be there: only for messages built here.
    UINT8 getBulkSumValue(const UINT8* message) const;
    // The same within length bytes: false when the count's data run past them.
    bool getBulkSumValue(const UINT8* message, UINT32 length, UINT8& sum) const;
    // True when the message holds its checksum byte (length >= count + 11) and
    // that byte, compared whole, equals the computed checksum.
    bool isCorrectCheckSum(const UINT8* message, UINT32 length) const;
    // The refusal line of a received message whose checksum test failed. The
    // received and computed checksums are printed only when the message holds them.
    void dumpCheckSumError(const UINT8* message, UINT32 length) const;
};

} // namespace BDA_tollan
