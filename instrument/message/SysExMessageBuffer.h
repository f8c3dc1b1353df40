#pragma once
// One outgoing system-exclusive message of the instrument's protocol inside the record
// the send-message bridge takes: behind the holder's 28-byte event header a record
// length (message bytes + 4) and a kind word (8 channel, 9 common), both in processor
// order, then the message bytes F0 ... F7.
//   parameter change: F0 43 1n 7F 03 aH aM aL data F7
//   bulk dump:        F0 43 0n 7F 03 00 count aH aM aL data sum F7
#include "services/events/MemoryHolder.h"
#include "tollan_types.h"

namespace CMA_tollan {

inline constexpr unsigned char sysExHeaderFormat[9] = {0xF0, 0x43, 0x1F, 0x7F, 0x03, 0x00, 0x00, 0x00, 0x00};
inline constexpr unsigned char sysExHeaderFormatBulkDump[7] = {0xF0, 0x43, 0x1F, 0x7F, 0x03, 0x00, 0x00};

inline constexpr UINT32 SysExRecordKindChannel = 8;
inline constexpr UINT32 SysExRecordKindCommon = 9;

class SysExMessageBuffer : public EvtSrv_tollan::MemoryHolder {
public:
    // Offsets into the holder's block.
    static constexpr UINT32 RecordHeaderOffset = EvtSrv_tollan::EventHeaderSize; // 28
    static constexpr UINT32 MessageOffset = RecordHeaderOffset + 8;              // 36
    static constexpr UINT32 ParameterChangeHeadSize = 8;
    static constexpr UINT32 BulkDumpHeadSize = 10;

    // headerTemplate: sysExHeaderFormat (9 bytes) or sysExHeaderFormatBulkDump (7
    // bytes, also for null); any other template is read as 7 bytes.
    SysExMessageBuffer(const unsigned char* headerTemplate, unsigned char size);
    // A template of a known length.
    SysExMessageBuffer(const unsigned char* headerTemplate, UINT32 templateLength, unsigned char size);
    ~SysExMessageBuffer() override;

    SysExMessageBuffer(SysExMessageBuffer const&) = delete;
    SysExMessageBuffer& operator=(SysExMessageBuffer const&) = delete;

    // Parameter change: status-and-device byte, address high, mid, low.
    void setHeader(unsigned char status, unsigned char high, unsigned char mid, unsigned char low);
    // Bulk dump: status-and-device byte, byte count, address high, mid, low.
    void setHeader(unsigned char status, unsigned char count, unsigned char high, unsigned char mid,
                   unsigned char low);

    void setData(unsigned char value);
    void setData(unsigned short value); // two 7-bit groups, bits 7..13 first
    void setData(UINT32 value, unsigned char groups); // 1 to 4 groups, most significant first
    void setReserved(unsigned char value);

    void addMIDIData(UINT32 kind);
    void addMIDIDataBulk(unsigned char count, UINT32 kind);

    UINT32 getMessageLength() const { return messageLength; }
    void setMessageLength(UINT32 length) { messageLength = length; }
    UINT32 getRecordHeader() const { return recordHeader; }
    UINT32 getMessageStart() const { return messageStart; }
    UINT32 getDataStart() const { return dataStart; }
    UINT32 getWritePosition() const { return writePosition; }
    // Bytes of the message written so far, from F0.
    UINT32 getWrittenLength() const { return writePosition - messageStart; }
    const unsigned char* getMessage() const { return convertToPointer(messageStart); }

private:
    void append(unsigned char value);
    void ownStorage();

    UINT32 messageLength = 0;
    UINT32 recordHeader = RecordHeaderOffset;
    UINT32 messageStart = MessageOffset;
    UINT32 dataStart = MessageOffset;
    UINT32 writePosition = MessageOffset;
};

// Readers of received or built system-exclusive bytes; none reads at or past `length`.

// The part a parameter change addresses (0xFF when none). Always answers false: every
// parameter change leaves as a common message.
bool checkSysExPartIndx(const unsigned char* message, UINT32 length, unsigned char& part);
bool checkSysExPartIndx(const SysExMessageBuffer& buffer, unsigned char& part);

inline constexpr UINT8 BulkSumUnavailable = 0xFF;
// The checksum (0 to 127) of a bulk dump over bytes 5 to 9 + count, count = byte 6;
// BulkSumUnavailable when the message is shorter than that.
UINT8 getBulkSumValue(const unsigned char* message, UINT32 length);
// True when the byte behind the data equals the checksum; false when it is missing.
bool bulkCheckSum(const unsigned char* message, UINT32 length);

} // namespace CMA_tollan
