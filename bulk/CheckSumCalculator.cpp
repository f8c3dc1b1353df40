/*
 * Sums a bulk dump message from its count to its last data byte and compares the result with the
 * checksum received. The summing loop relies on the count inside the message, so the functions
 * given a length test it first. The overload without a length leaves that to its caller.
 */
#include "bulk/CheckSumCalculator.h"

#include "services/events/UDebug.h"

namespace BDA_tollan {

namespace {

// Two's complement of the 8-bit sum of count, address and data, in 7 bits.
UINT8 checkSumOverRange(const UINT8* message, UINT32 count) {
    // Wrapping at 8 bits loses nothing, since only the low 7 bits are kept. Count 00 01, address
    // 0E 0F 00 and data 05 add up to hex 23, which gives 5D; 23 + 5D = 80, whose low 7 bits are
    // zero.
    UINT8 sum = 0;
    for (UINT32 i = BulkMsg_CountHigh; i < BulkMsg_Data + count; ++i) sum = static_cast<UINT8>(sum + message[i]);
    return static_cast<UINT8>((0u - sum) & 0x7F);
}

} // namespace

CheckSumCalculator::~CheckSumCalculator() = default;

UINT8 CheckSumCalculator::getBulkSumValue(const UINT8* message) const {
    return checkSumOverRange(message, bulkMessageCount(message));
}

bool CheckSumCalculator::getBulkSumValue(const UINT8* message, UINT32 length, UINT8& sum) const {
    if (!message || length < BulkMsg_Data) return false;
    UINT32 const count = bulkMessageCount(message);
    // Length is at least 10 here, so the subtraction cannot wrap. The checksum byte itself need
    // not be present.
    if (length - BulkMsg_Data < count) return false;
    sum = checkSumOverRange(message, count);
    return true;
}

bool CheckSumCalculator::isCorrectCheckSum(const UINT8* message, UINT32 length) const {
    // Count bytes first: a message that does not even hold them is too short.
    if (!message || length < BulkMsg_Data + 1 || length - (BulkMsg_Data + 1) < bulkMessageCount(message)) {
        UDebug::dumpError("Message is too short!!!\n");
        return false;
    }
    UINT8 sum = 0;
    getBulkSumValue(message, length, sum);
    return message[BulkMsg_Data + bulkMessageCount(message)] == sum;
}

void CheckSumCalculator::dumpCheckSumError(const UINT8* message, UINT32 length) const {
    if (!message || length < BulkMsg_Data) {
        UDebug::dumpError("Check Sum Error!: message of [%u] bytes has no address\n", length);
        return;
    }
    UINT32 const count = bulkMessageCount(message);
    UINT8 sum = 0;
    // Strictly greater, because the checksum follows the data: with count 1, 11 bytes hold the
    // data but no checksum and get the second message.
    if (length - BulkMsg_Data > count && getBulkSumValue(message, length, sum)) {
        UDebug::dumpError("Check Sum Error!: Address=[%02x,%02x,%02x], Received Check Sum=[ 0x%02x ], Correct Check "
                          "Sum=[ 0x%02x ]\n",
                          message[BulkMsg_AddressHigh], message[BulkMsg_AddressMid], message[BulkMsg_AddressLow],
                          message[BulkMsg_Data + count], sum);
        return;
    }
    UDebug::dumpError("Check Sum Error!: Address=[%02x,%02x,%02x], count [%u] runs past the message of [%u] bytes\n",
                      message[BulkMsg_AddressHigh], message[BulkMsg_AddressMid], message[BulkMsg_AddressLow], count,
                      length);
}

} // namespace BDA_tollan
