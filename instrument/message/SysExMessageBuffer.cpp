/*
 * Builds one outgoing system-exclusive message in a holder's block and reads back part numbers and
 * checksums from finished bytes. A constructor or setHeader reserves the 8-byte record header and
 * then the message area, and the setData overloads push bytes through append at writePosition.
 * addMIDIData or addMIDIDataBulk fills in the record header. Positions are kept as offsets and
 * turned into pointers just before use. Each setHeader clears the block, so it has to come before
 * the data and the record header.
 */
#include "instrument/message/SysExMessageBuffer.h"

#include <cstring>

namespace CMA_tollan {

namespace {

// Compares the pointer, not the bytes: a copy of the 9-byte template elsewhere in memory counts as
// 7 bytes.
UINT32 templateLengthOf(const unsigned char* headerTemplate) {
    return headerTemplate == sysExHeaderFormat ? sizeof(sysExHeaderFormat) : sizeof(sysExHeaderFormatBulkDump);
}

// memcpy keeps processor byte order and needs no alignment at the target.
void putWord(UINT8* at, UINT32 value) { std::memcpy(at, &value, sizeof value); }

} // namespace

SysExMessageBuffer::SysExMessageBuffer(const unsigned char* headerTemplate, unsigned char size)
    : SysExMessageBuffer(headerTemplate, templateLengthOf(headerTemplate), size) {}

SysExMessageBuffer::SysExMessageBuffer(const unsigned char* headerTemplate, UINT32 templateLength,
                                       unsigned char size)
    : EvtSrv_tollan::MemoryHolder(UINT32(size) + 8) {
    if (!headerTemplate) {
        headerTemplate = sysExHeaderFormatBulkDump;
        templateLength = sizeof(sysExHeaderFormatBulkDump);
    }
    // Reservation order fixes the layout: the record header must lie directly before the message
    // bytes.
    recordHeader = getCurrentOffset(8);
    messageStart = getCurrentOffset(size);
    // The message area holds `size` bytes; a longer template is cut there.
    UINT32 copied = templateLength < size ? templateLength : size;
    std::memcpy(convertToPointer(messageStart), headerTemplate, copied);
    dataStart = writePosition = messageStart + copied;
    messageLength = size;
}

SysExMessageBuffer::~SysExMessageBuffer() = default;

void SysExMessageBuffer::ownStorage() {
    // A zero reservation moves a shared block to one of this holder's own.
    if (isShared()) getCurrentOffset(0);
}

// Writes in place while the position is inside the used area; otherwise extends that area first.
// storage_ is indexed only after either step, since both may change the block.
void SysExMessageBuffer::append(unsigned char value) {
    if (writePosition >= usedEnd_) {
        // Grow instead of writing past the block when a message outgrows its size.
        currentOffset_ = usedEnd_;
        getCurrentOffset(writePosition + 1 - usedEnd_);
    } else {
        ownStorage();
    }
    storage_[writePosition++] = value;
}

// Reserves the 8 head bytes only, so data bytes grow the block through append. messageLength stays
// as it was, and addMIDIData relies on it.
void SysExMessageBuffer::setHeader(unsigned char status, unsigned char high, unsigned char mid,
                                   unsigned char low) {
    clear();
    recordHeader = getCurrentOffset(8);
    messageStart = getCurrentOffset(ParameterChangeHeadSize);
    dataStart = writePosition = messageStart + ParameterChangeHeadSize;
    UINT8* m = convertToPointer(messageStart);
    m[0] = 0xF0;
    m[1] = 0x43;
    m[2] = status;
    m[3] = 0x7F;
    m[4] = 0x03;
    m[5] = high;
    m[6] = mid;
    m[7] = low;
}

void SysExMessageBuffer::setHeader(unsigned char status, unsigned char count, unsigned char high,
                                   unsigned char mid, unsigned char low) {
    clear();
    recordHeader = getCurrentOffset(8);
    // 12 is the 10 head bytes plus checksum and F7; with count 4 the area is 16 bytes.
    messageStart = getCurrentOffset(UINT32(count) + 12);
    dataStart = writePosition = messageStart + BulkDumpHeadSize;
    UINT8* m = convertToPointer(messageStart);
    m[0] = 0xF0;
    m[1] = 0x43;
    m[2] = status;
    m[3] = 0x7F;
    m[4] = 0x03;
    m[5] = 0x00;
    m[6] = count;
    m[7] = high;
    m[8] = mid;
    m[9] = low;
}

void SysExMessageBuffer::setData(unsigned char value) { append(value); }

// Bits 14 and 15 are dropped. 300 goes out as 2, then 44 (2 * 128 + 44).
void SysExMessageBuffer::setData(unsigned short value) {
    append(static_cast<unsigned char>((value >> 7) & 0x7F));
    append(static_cast<unsigned char>(value & 0x7F));
}

void SysExMessageBuffer::setData(UINT32 value, unsigned char groups) {
    // A group count outside 1 to 4 writes nothing.
    if (groups < 1 || groups > 4) return;
    for (int g = groups - 1; g >= 0; --g) append(static_cast<unsigned char>((value >> (7 * g)) & 0x7F));
}

void SysExMessageBuffer::setReserved(unsigned char value) { append(value); }

void SysExMessageBuffer::addMIDIData(UINT32 kind) {
    ownStorage();
    putWord(convertToPointer(recordHeader), messageLength + 4);
    putWord(convertToPointer(recordHeader + 4), kind);
}

void SysExMessageBuffer::addMIDIDataBulk(unsigned char count, UINT32 kind) {
    ownStorage();
    // 16 is the 12 bytes around the data plus the 4 of the kind word, so messageLength plays no
    // part here.
    putWord(convertToPointer(recordHeader), UINT32(count) + 16);
    putWord(convertToPointer(recordHeader + 4), kind);
}

bool checkSysExPartIndx(const unsigned char* message, UINT32 length, unsigned char& part) {
    part = 0xFF;
    if (!message || length < 7) return false;
    if (message[0] != 0xF0 || (message[2] & 0xF0) != 0x10) return false;
    UINT8 high = message[5];
    switch (high) {
    case 0x31: case 0x34: case 0x35: case 0x37: case 0x38: case 0x39:
        part = message[6];
        break;
    default:
        // 0x45 is left out of the ranges and keeps 0xFF.
        if ((high >= 0x40 && high <= 0x44) || (high >= 0x46 && high <= 0x4A)) part = 0;
        break;
    }
    return false;
}

bool checkSysExPartIndx(const SysExMessageBuffer& buffer, unsigned char& part) {
    return checkSysExPartIndx(buffer.getMessage(), buffer.getWrittenLength(), part);
}

UINT8 getBulkSumValue(const unsigned char* message, UINT32 length) {
    if (!message || length < 7) return BulkSumUnavailable;
    UINT32 count = message[6];
    if (length < 10 + count) return BulkSumUnavailable;
    UINT8 sum = 0;
    // With count 1, address 01 02 03 and data 04 the sum is 11, giving (256 - 11) & 0x7F = 117; 11
    // + 117 = 128 has its low seven bits clear.
    for (UINT32 i = 5; i < 10 + count; ++i) sum = static_cast<UINT8>(sum + message[i]);
    return static_cast<UINT8>((0x100 - sum) & 0x7F);
}

bool bulkCheckSum(const unsigned char* message, UINT32 length) {
    if (!message || length < 7) return false;
    UINT32 count = message[6];
    // One byte more than the sum itself needs, so the checksum byte is readable and
    // BulkSumUnavailable cannot come back below.
    if (length < 11 + count) return false;
    return message[10 + count] == getBulkSumValue(message, length);
}

} // namespace CMA_tollan
