/*
 * Appends 8-byte records to a memory holder that grows as needed. Each add method reserves its
 * record through newRecord, which writes the code half, and hands the returned pointer to
 * setParamData, which writes the data half; the overloads differ in how they split the value into
 * bytes. currentRecord remembers the latest record as an offset from the start of the holder, so
 * it stays valid when growth moves the block.
 */
#include "instrument/message/TGInterfaceBuffer.h"

namespace CMA_tollan {

namespace {

unsigned char byteOf(UINT32 v) { return static_cast<unsigned char>(v & 0xFF); }

} // namespace

TGInterfaceBuffer::TGInterfaceBuffer(UINT32 size) : EvtSrv_tollan::MemoryHolder(size) {}

TGInterfaceBuffer::~TGInterfaceBuffer() = default;

void TGInterfaceBuffer::setParamCode(unsigned char* record, unsigned char c0, unsigned char c1, unsigned char c2,
                                     unsigned char c3) {
    record[0] = c0;
    record[1] = c1;
    record[2] = c2;
    record[3] = c3;
}

void TGInterfaceBuffer::setParamData(unsigned char* record, unsigned char d0, unsigned char d1, unsigned char d2,
                                     unsigned char d3) {
    record[4] = d0;
    record[5] = d1;
    record[6] = d2;
    record[7] = d3;
}

unsigned char* TGInterfaceBuffer::newRecord(unsigned char c0, unsigned char c1, unsigned char c2,
                                            unsigned char c3) {
    // The pointer is valid until the next reservation moves the block. Every
    // caller writes the data half at once: the record's bytes need no clearing.
    currentRecord = currentOffsetToFill(RecordSize);
    // The pointer is taken after the reservation, since one taken earlier could refer to the
    // block's old place.
    unsigned char* record = convertToPointer(currentRecord);
    setParamCode(record, c0, c1, c2, c3);
    return record;
}

// Reads four bytes without a null check. TGInterfaceTable::code gives null for an index without a
// record, so filter that out before calling.
unsigned char* TGInterfaceBuffer::newRecord(const unsigned char* code) {
    return newRecord(code[0], code[1], code[2], code[3]);
}

// The data must not lie in this same buffer: the reservation may move the block before the four
// bytes are read.
void TGInterfaceBuffer::addParameInterface(const unsigned char* code, const unsigned char* data) {
    setParamData(newRecord(code), data[0], data[1], data[2], data[3]);
}

void TGInterfaceBuffer::addParameInterface(const unsigned char* code, unsigned char value) {
    setParamData(newRecord(code), 0, 0, 0, value);
}

void TGInterfaceBuffer::addParameInterface(const unsigned char* code, unsigned short value) {
    setParamData(newRecord(code), 0, 0, byteOf(value >> 8), byteOf(value));
}

void TGInterfaceBuffer::addParameInterface(const unsigned char* code, UINT32 value) {
    // 0x01020304 is stored as 01 02 03 04, whatever the byte order of the host.
    setParamData(newRecord(code), byteOf(value >> 24), byteOf(value >> 16), byteOf(value >> 8), byteOf(value));
}

void TGInterfaceBuffer::addParameInterface(unsigned char c0, unsigned char c1, unsigned char c2, unsigned char c3,
                                           const unsigned char* data) {
    setParamData(newRecord(c0, c1, c2, c3), data[0], data[1], data[2], data[3]);
}

void TGInterfaceBuffer::addParameInterface(unsigned char c0, unsigned char c1, unsigned char c2, unsigned char c3,
                                           unsigned char value) {
    setParamData(newRecord(c0, c1, c2, c3), 0, 0, 0, value);
}

void TGInterfaceBuffer::addParameInterface(unsigned char c0, unsigned char c1, unsigned char c2, unsigned char c3,
                                           unsigned short value) {
    setParamData(newRecord(c0, c1, c2, c3), 0, 0, byteOf(value >> 8), byteOf(value));
}

void TGInterfaceBuffer::addParameInterface(unsigned char c0, unsigned char c1, unsigned char c2, unsigned char c3,
                                           UINT32 value) {
    setParamData(newRecord(c0, c1, c2, c3), byteOf(value >> 24), byteOf(value >> 16), byteOf(value >> 8),
                 byteOf(value));
}

void TGInterfaceBuffer::addParameInterfaceType2(unsigned char c0, unsigned char c1, unsigned char c2,
                                                unsigned char c3, unsigned short value) {
    // Splits at bit 7: 300 gives 0 0 2 44, as 2 * 128 + 44 = 300. The third byte stays below 0x80
    // for values under 0x4000.
    setParamData(newRecord(c0, c1, c2, c3), 0, 0, byteOf(value >> 7), byteOf(value & 0x7F));
}

void TGInterfaceBuffer::addParameInterfaceType3(unsigned char c0, unsigned char c1, unsigned char c2,
                                                unsigned char c3, unsigned short value) {
    // 0x1234 becomes 1 2 3 4. The top nibble needs no mask, because a 16-bit value shifted by 12
    // is at most 15.
    setParamData(newRecord(c0, c1, c2, c3), byteOf(value >> 12), byteOf((value >> 8) & 0x0F),
                 byteOf((value >> 4) & 0x0F), byteOf(value & 0x0F));
}

void TGInterfaceBuffer::addEffectParameInterface(unsigned char c0, unsigned char c1, unsigned char c2,
                                                 unsigned char c3, unsigned short value, bool flag) {
    // Bit 14 lands in bit 7 of the third data byte after the shift by 7: 300 gives 0 0 2 44
    // without the flag and 0 0 0x82 44 with it.
    addParameInterfaceType2(c0, c1, c2, c3, flag ? static_cast<unsigned short>(value | 0x4000) : value);
}

} // namespace CMA_tollan
