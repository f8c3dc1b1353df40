#pragma once
// The editor's own system-exclusive messages to and from the instrument:
//   bulk dump                F0 43 0n 7F 03 cH cL aH aM aL data... sum F7
//   parameter change         F0 43 1n 7F 03 aH aM aL data... F7
//   bulk dump request        F0 43 2n 7F 03 aH aM aL F7
//   parameter request        F0 43 3n 7F 03 aH aM aL F7
//   parameter-change request F0 43 4n 7F 03 aH aM aL data... F7
// n is the device number. A message to send is built on a fresh object (address,
// device number once, then the data); a received one is tested against a fresh
// object of the kind in question.
//
// Every reader of received bytes here takes the received length and reads nothing
// at or past it: a message too short for what is asked answers no.
#include "tollan_types.h"

#include <memory>

namespace VornEditorMidi_tollan {

// A parameter or block address: high, mid, low.
class Address {
public:
    constexpr Address() = default;
    constexpr Address(UINT8 h, UINT8 m, UINT8 l) : high(h), mid(m), low(l) {}

    constexpr bool operator==(const Address& other) const {
        return high == other.high && mid == other.mid && low == other.low;
    }
    constexpr bool operator!=(const Address& other) const { return !(*this == other); }

    UINT8 high = 0;
    UINT8 mid = 0;
    UINT8 low = 0;
};
static_assert(sizeof(Address) == 3);

// The direction of a synchronisation step: from the editor to the instrument, or
// fetched from the instrument.
enum SyncDirection : SINT32 { kSyncToInstrument = 0, kSyncFromInstrument = 1 };

// One pending bulk block: its address and its bulk type (13: none).
class AddressHasBulktype {
public:
    static constexpr SINT32 kNoBulkType = 13;

    constexpr AddressHasBulktype() = default;
    constexpr AddressHasBulktype(const Address& a, SINT32 type) : address(a), bulkType(type) {}

    constexpr bool operator==(const AddressHasBulktype& other) const {
        return address == other.address && bulkType == other.bulkType;
    }
    constexpr bool operator!=(const AddressHasBulktype& other) const { return !(*this == other); }

    Address address;
    SINT32 bulkType = kNoBulkType;
};

// The five-byte reply the instrument gives for each bulk block it took: F0 43 6n 02 F7.
inline constexpr UINT8 kBulkAcknowledge[5] = {0xF0, 0x43, 0x60, 0x02, 0xF7};
// The second model id a received message may carry instead of 7F 03.
inline constexpr UINT8 kAlternativeModelId[2] = {0x7F, 0x0B};

class MessageSuperClass {
public:
    virtual ~MessageSuperClass();

    MessageSuperClass& operator=(const MessageSuperClass&) = delete;

    // Writes the class's template over the message (allocating it the first time)
    // and the model id 7F 03 at modelIdIndex.
    virtual void initialize();
    virtual void setAddress(const Address& address);
    virtual Address getAddress() const;
    // The address of a received message; 00 00 00 when the message is too short to
    // hold one at this kind's offset.
    virtual Address getAddress(int length, const unsigned char* message) const;
    // ORs the low four bits into the status byte: a message gets its number once.
    virtual void setDeviceNumber(int number);
    virtual int length() const = 0;
    // True when the received message is of this object's kind: at least as long,
    // F0 43, the same status with the received device number ignored, and model id
    // 7F 03 or 7F 0B. This object's own device number must still be 0.
    virtual bool compareMessageKind(int length, const unsigned char* message) const;
    // compareMessageKind, and the same address.
    virtual bool compareAddress(int length, const unsigned char* message) const;
    virtual int deviceNumberIndex() const = 0;
    virtual int addressIndex() const = 0;
    virtual int modelIdIndex() const = 0;
    // Byte `index` of the class's template.
    virtual UINT8 templateByte(int index) const = 0;

    // The checksum over offsets 5 to length - 3, written at length - 2.
    void setCheckSum();

    // The message as built so far: length() bytes, F0 to F7.
    const unsigned char* message() const { return m_bytes.get(); }

protected:
    MessageSuperClass() = default;
    // A copy of the source's length() bytes.
    MessageSuperClass(const MessageSuperClass& source);

    unsigned char* bytes() { return m_bytes.get(); }
    // Drops the bytes; the next initialize allocates them again.
    void releaseBytes() { m_bytes.reset(); }
    // Replaces the bytes with a new array (length() must already tell its size).
    void adoptBytes(std::unique_ptr<unsigned char[]> bytes) { m_bytes = std::move(bytes); }

private:
    std::unique_ptr<unsigned char[]> m_bytes;
};

class CParameterChange : public MessageSuperClass {
public:
    static constexpr int kBaseLength = 9;
    // F0 43 10 00 00 00 00 00 F7; the model id is written over offsets 3 and 4.
    static constexpr UINT8 kMsgBase[kBaseLength] = {0xF0, 0x43, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7};

    CParameterChange();
    CParameterChange(const CParameterChange& source);
    ~CParameterChange() override;

    // On a message that has data already, starts again from the empty one.
    void initialize() override;
    int length() const override { return m_length; }
    int deviceNumberIndex() const override { return 2; }
    int addressIndex() const override { return 5; }
    int modelIdIndex() const override { return 3; }
    UINT8 templateByte(int index) const override;
    virtual int dataIndex() const { return 8; }

    // Appends one data byte in front of F7.
    void insertData(unsigned char value);
    // Overwrites data byte n; false (nothing written) when fewer than n + 1 data
    // bytes have been inserted.
    bool setData(unsigned char value, int n);
    int dataCount() const { return m_length - kBaseLength; }

private:
    SINT32 m_length = kBaseLength;
};

// A parameter change whose status is 0x4n: the instrument applies it and answers.
class CParameterChangeRequest : public CParameterChange {
public:
    static constexpr UINT8 kStatus = 0x40;

    CParameterChangeRequest();
    CParameterChangeRequest(const CParameterChangeRequest& source) = default;
    ~CParameterChangeRequest() override;
    void initialize() override;
};

class CParameterRequest : public MessageSuperClass {
public:
    static constexpr int kLength = 9;

    CParameterRequest();
    ~CParameterRequest() override;

    int length() const override { return kLength; }
    int deviceNumberIndex() const override { return 2; }
    int addressIndex() const override { return 5; }
    int modelIdIndex() const override { return 3; }
    UINT8 templateByte(int index) const override;
};

class CBulkDumpRequest : public MessageSuperClass {
public:
    static constexpr int kLength = 9;

    CBulkDumpRequest();
    ~CBulkDumpRequest() override;

    int length() const override { return kLength; }
    int deviceNumberIndex() const override { return 2; }
    int addressIndex() const override { return 5; }
    int modelIdIndex() const override { return 3; }
    UINT8 templateByte(int index) const override;
};

class CBulkDump : public MessageSuperClass {
public:
    static constexpr int kBaseLength = 12;
    // The byte count is 14 bits, seven in each of offsets 5 and 6.
    static constexpr int kMaxByteCount = 0x3FFF;

    CBulkDump();
    ~CBulkDump() override;

    // On a message that has data already, starts again from the empty one.
    void initialize() override;
    int length() const override { return m_length; }
    int deviceNumberIndex() const override { return 2; }
    int addressIndex() const override { return 7; }
    int modelIdIndex() const override { return 3; }
    UINT8 templateByte(int index) const override;

    // Appends one data byte in front of the checksum, counts it (in 14 bits: the
    // count wraps from 16383 to 0) and writes the checksum again.
    void insertData(unsigned char value);
    // The byte count of offsets 5 and 6, high seven bits first.
    int getByteCount() const;
    void setByteCount(int count);

private:
    SINT32 m_length = kBaseLength;
};

// Tests of received messages, by length and bytes.

// At least 12 bytes, F0 43 and status 0x0n (the model id is not looked at).
bool isBulkDump(int length, const unsigned char* message);
// A bulk dump to an address whose high byte is 0x71.
bool isBulkDumpHigh71(int length, const unsigned char* message);
// A bulk dump to an address whose high byte is 0x0C.
bool isBulkDumpHigh0C(int length, const unsigned char* message);
// A bulk dump of no data (count 0, F7 at offset 11) to an address 0F xx xx.
bool isEmptyBulkDumpHigh0F(int length, const unsigned char* message);
// A bulk dump of one of the 22 system blocks.
bool isSystemBulkDump(int length, const unsigned char* message);
// The byte at length - 2 is the checksum of offsets 5 to length - 3 (the range
// follows the length, not the count field). No for anything shorter than an empty
// bulk dump (12 bytes).
bool isValidCheckSum(int length, const unsigned char* message);
// Exactly F0 43 6n 02 F7.
bool isBulkAcknowledge(int length, const unsigned char* message);

} // namespace VornEditorMidi_tollan

// Signal and slot signatures spell the namespace without its suffix.
namespace VornEditorMidi = VornEditorMidi_tollan;
