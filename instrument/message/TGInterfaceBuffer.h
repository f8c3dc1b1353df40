#pragma once
// Tone-generator-interface records, 8 bytes each from offset 28 of the holder: a
// 4-byte parameter code and 4 data bytes. Appending grows the holder.
#include "services/events/MemoryHolder.h"
#include "tollan_types.h"

namespace CMA_tollan {

class TGInterfaceBuffer : public EvtSrv_tollan::MemoryHolder {
public:
    static constexpr UINT32 RecordSize = 8;

    explicit TGInterfaceBuffer(UINT32 size);
    ~TGInterfaceBuffer() override;

    TGInterfaceBuffer(TGInterfaceBuffer const&) = delete;
    TGInterfaceBuffer& operator=(TGInterfaceBuffer const&) = delete;

    static void setParamCode(unsigned char* record, unsigned char c0, unsigned char c1, unsigned char c2,
                             unsigned char c3);
    static void setParamData(unsigned char* record, unsigned char d0, unsigned char d1, unsigned char d2,
                             unsigned char d3);

    // Code from a 4-byte table entry.
    void addParameInterface(const unsigned char* code, const unsigned char* data); // data d[0..3]
    void addParameInterface(const unsigned char* code, unsigned char value);       // 0 0 0 v
    void addParameInterface(const unsigned char* code, unsigned short value);      // 0 0 hi lo
    void addParameInterface(const unsigned char* code, UINT32 value);              // big-endian

    void addParameInterface(unsigned char c0, unsigned char c1, unsigned char c2, unsigned char c3,
                            const unsigned char* data);
    void addParameInterface(unsigned char c0, unsigned char c1, unsigned char c2, unsigned char c3,
                            unsigned char value);
    void addParameInterface(unsigned char c0, unsigned char c1, unsigned char c2, unsigned char c3,
                            unsigned short value);
    void addParameInterface(unsigned char c0, unsigned char c1, unsigned char c2, unsigned char c3, UINT32 value);

    // 0 0 (v >> 7) (v & 0x7F)
    void addParameInterfaceType2(unsigned char c0, unsigned char c1, unsigned char c2, unsigned char c3,
                                 unsigned short value);
    // one nibble a byte, most significant first
    void addParameInterfaceType3(unsigned char c0, unsigned char c1, unsigned char c2, unsigned char c3,
                                 unsigned short value);
    // Type2, with bit 14 of the value set when the flag is on
    void addEffectParameInterface(unsigned char c0, unsigned char c1, unsigned char c2, unsigned char c3,
                                  unsigned short value, bool flag);

    // Offset of the record appended last (28 before the first).
    UINT32 getCurrentRecord() const { return currentRecord; }
    unsigned char* currentRecordPointer() const { return convertToPointer(currentRecord); }
    // Records held: the bytes behind the header in whole records.
    UINT32 recordCount() const { return getSize() / RecordSize; }

private:
    unsigned char* newRecord(const unsigned char* code);
    unsigned char* newRecord(unsigned char c0, unsigned char c1, unsigned char c2, unsigned char c3);

    UINT32 currentRecord = EvtSrv_tollan::EventHeaderSize;
};

} // namespace CMA_tollan
