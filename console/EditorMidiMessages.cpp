/*
 * Builds outgoing system-exclusive messages byte by byte and recognises received ones. Each
 * constructor runs its class's initialize, which lays down a template and the model id; the
 * address and device number are then written into those bytes, and insertData grows the array one
 * byte at a time. A bulk dump's checksum covers its count and address, but only insertData and
 * setCheckSum renew it, so an address set after the last data byte needs setCheckSum. Received
 * bytes are tested either against a freshly initialised object of the wanted kind or by the free
 * functions at the end, which need no object.
 */
#include "console/EditorMidiMessages.h"

#include "bulk/BulkReceivers.h"
#include "bulk/CheckSumCalculator.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace VornEditorMidi_tollan {

namespace {

// The bulk library writes and reads the same frame; the editor's own bytes must not drift from it.
static_assert(kBulkAcknowledge[0] == BDA_tollan::SysEx_Start && kBulkAcknowledge[1] == BDA_tollan::SysEx_Maker &&
              kBulkAcknowledge[2] == BDA_tollan::BulkDumpReceiver::AcknowledgeStatus &&
              kBulkAcknowledge[4] == BDA_tollan::SysEx_End &&
              sizeof(kBulkAcknowledge) == BDA_tollan::BulkDumpReceiver::AcknowledgeLength);
static_assert(kAlternativeModelId[0] == BDA_tollan::SysEx_Model1);
static_assert(CBulkDump::kBaseLength == int(BDA_tollan::BulkMsg_Frame));
static_assert(CBulkDump::kMaxByteCount == int(BDA_tollan::BulkMsg_CountMax));

constexpr int kEditorMidiStatusIndex = 2;
// The sum starts at the count, so status, device number and model id are outside it and can change
// without a new checksum.
constexpr int kEditorMidiChecksumFirst = int(BDA_tollan::BulkMsg_CountHigh);
constexpr int kEditorMidiBulkAddressHigh = int(BDA_tollan::BulkMsg_AddressHigh);

// The zeros at offsets 3 and 4 of these templates are placeholders that initialize overwrites with
// the model id.
constexpr UINT8 kEditorMidiBulkDumpRequestBase[CBulkDumpRequest::kLength] = {0xF0, 0x43, 0x20, 0x00, 0x00,
                                                                             0x00, 0x00, 0x00, 0xF7};
constexpr UINT8 kEditorMidiParameterRequestBase[CParameterRequest::kLength] = {0xF0, 0x43, 0x30, 0x00, 0x00,
                                                                               0x00, 0x00, 0x00, 0xF7};
constexpr UINT8 kEditorMidiBulkDumpBase[CBulkDump::kBaseLength] = {0xF0, 0x43, 0x00, 0x00, 0x00, 0x00,
                                                                   0x00, 0x00, 0x00, 0x00, 0x00, 0xF7};

// Template byte `index`; an index past the template is F7, the last byte of every one.
template <std::size_t N>
UINT8 editorMidiTemplateByte(const UINT8 (&base)[N], int index) {
    return index >= 0 && std::size_t(index) < N ? base[index] : BDA_tollan::SysEx_End;
}

// Two's complement of the 8-bit sum of offsets 5 to length - 3, in seven bits; the
// range follows the length, not the count field. The caller has checked length >= 7.
UINT8 editorMidiCheckSum(int length, const unsigned char* message) {
    UINT8 sum = 0;
    // Example: count 00 01, address 0C 00 00 and data 05 in a 13-byte message sum to 0x12, giving
    // 0x6E; 0x12 + 0x6E = 0x80, whose low seven bits are zero. Wrapping at 8 bits does no harm
    // because only seven bits are kept.
    for (int i = kEditorMidiChecksumFirst; i <= length - 3; ++i) sum = static_cast<UINT8>(sum + message[i]);
    return static_cast<UINT8>((0u - sum) & 0x7F);
}

// The system blocks: runs of consecutive mid bytes under high byte 00.
struct EditorMidiSystemRun {
    UINT8 firstMid;
    UINT8 count;
};
// {0x30, 8} stands for the addresses 00 30 00 to 00 37 00. The counts must add up to
// kEditorMidiSystemBlockCount.
constexpr EditorMidiSystemRun kEditorMidiSystemRuns[] = {{0x20, 2}, {0x41, 1}, {0x30, 8}, {0x50, 8}, {0x60, 3}};
constexpr std::size_t kEditorMidiSystemBlockCount = 22;

// Expands the runs into single addresses at compile time, in the order of the runs, so the lookup
// is a plain search.
constexpr std::array<Address, kEditorMidiSystemBlockCount> makeEditorMidiSystemAddresses() {
    std::array<Address, kEditorMidiSystemBlockCount> addresses{};
    std::size_t n = 0;
    for (EditorMidiSystemRun const& run : kEditorMidiSystemRuns)
        for (UINT8 i = 0; i < run.count; ++i) addresses[n++] = Address(0x00, UINT8(run.firstMid + i), 0x00);
    return addresses;
}

constexpr std::size_t editorMidiSystemRunTotal() {
    std::size_t total = 0;
    for (EditorMidiSystemRun const& run : kEditorMidiSystemRuns) total += run.count;
    return total;
}
// Too small a total would leave default 00 00 00 entries at the end of the array, and
// isSystemBulkDump would then accept that address.
static_assert(editorMidiSystemRunTotal() == kEditorMidiSystemBlockCount);

constexpr std::array<Address, kEditorMidiSystemBlockCount> kEditorMidiSystemAddresses = makeEditorMidiSystemAddresses();

} // namespace

// ---- base ------------------------------------------------------------------------------------

MessageSuperClass::MessageSuperClass(const MessageSuperClass& source) {
    // The length is asked of the source, which is fully constructed; this object's own length() is
    // still pure virtual while the base part is being built.
    int const n = source.length();
    m_bytes = std::make_unique<unsigned char[]>(std::size_t(n));
    if (source.m_bytes) std::memcpy(m_bytes.get(), source.m_bytes.get(), std::size_t(n));
}

MessageSuperClass::~MessageSuperClass() = default;

void MessageSuperClass::initialize() {
    int const n = length();
    // An existing array is reused as it is, so a class whose length changes must release it or
    // keep the length within it before coming here.
    if (!m_bytes) m_bytes = std::make_unique<unsigned char[]>(std::size_t(n));
    for (int i = 0; i < n; ++i) m_bytes[i] = templateByte(i);
    // Written after the template loop, which would otherwise put the template's bytes back over
    // the model id.
    m_bytes[modelIdIndex()] = BDA_tollan::SysEx_Model1;
    m_bytes[modelIdIndex() + 1] = BDA_tollan::SysEx_Model2;
}

void MessageSuperClass::setAddress(const Address& address) {
    int const at = addressIndex();
    m_bytes[at] = address.high;
    m_bytes[at + 1] = address.mid;
    m_bytes[at + 2] = address.low;
}

Address MessageSuperClass::getAddress() const {
    int const at = addressIndex();
    return Address(m_bytes[at], m_bytes[at + 1], m_bytes[at + 2]);
}

Address MessageSuperClass::getAddress(int length, const unsigned char* message) const {
    int const at = addressIndex();
    // The offset depends on the kind: a bulk dump has its address at 7 and so needs 10 bytes, the
    // other kinds have it at 5 and need 8.
    if (!message || length < at + 3) return Address();
    return Address(message[at], message[at + 1], message[at + 2]);
}

void MessageSuperClass::setDeviceNumber(int number) {
    // Because bits are only added, setting 3 and then 5 leaves 7; initialize clears the number
    // again. A number above 15 loses its upper bits.
    m_bytes[deviceNumberIndex()] |= static_cast<unsigned char>(number & 0x0F);
}

bool MessageSuperClass::compareMessageKind(int length, const unsigned char* message) const {
    int const own = this->length();
    // The object's own length includes any data inserted into it, so an object with data would
    // refuse shorter messages of the same kind.
    if (!message || own > length) return false;
    int const status = deviceNumberIndex();
    int const model = modelIdIndex();
    // Our own length covers every offset read below; a received message is at least as long.
    if (std::max(status, model + 1) >= own) return false;
    if (std::memcmp(m_bytes.get(), message, std::size_t(status)) != 0) return false;
    // Only the received status is masked: own 0x10 matches a received 0x13, but an object already
    // numbered 3 holds 0x13 and matches nothing.
    if (m_bytes[status] != (message[status] & 0xF0)) return false;
    bool const ownModel = message[model] == m_bytes[model] && message[model + 1] == m_bytes[model + 1];
    bool const alternative = message[model] == kAlternativeModelId[0] && message[model + 1] == kAlternativeModelId[1];
    return ownModel || alternative;
}

bool MessageSuperClass::compareAddress(int length, const unsigned char* message) const {
    if (!compareMessageKind(length, message)) return false;
    int const at = addressIndex();
    if (length < at + 3) return false;
    return std::memcmp(m_bytes.get() + at, message + at, 3) == 0;
}

void MessageSuperClass::setCheckSum() {
    int const n = length();
    // The nine-byte requests have no checksum and are left alone. The test is by length only, so
    // call this on bulk dumps: in a parameter change with three or more data bytes, offset n - 2
    // holds data.
    if (n < CBulkDump::kBaseLength) return;
    m_bytes[n - 2] = editorMidiCheckSum(n, m_bytes.get());
}

// ---- parameter change ----------------------------------------------------------------------------

CParameterChange::CParameterChange() { CParameterChange::initialize(); }

// The base copies the bytes using the source's length; m_length must take the same value, or later
// inserts would work from the wrong end.
CParameterChange::CParameterChange(const CParameterChange& source)
    : MessageSuperClass(source), m_length(source.length()) {}

CParameterChange::~CParameterChange() = default;

void CParameterChange::initialize() {
    if (m_length != kBaseLength) {
        releaseBytes();
        // Set before the base initialize, which reads length() for both the allocation and the
        // template loop.
        m_length = kBaseLength;
    }
    MessageSuperClass::initialize();
}

UINT8 CParameterChange::templateByte(int index) const { return editorMidiTemplateByte(kMsgBase, index); }

void CParameterChange::insertData(unsigned char value) {
    int const oldLength = m_length;
    auto grown = std::make_unique<unsigned char[]>(std::size_t(oldLength) + 1);
    // Copies all but the final F7, whose place the new byte takes: the first insert puts the value
    // at offset 8 and F7 at offset 9. The value is stored without masking to seven bits.
    std::memcpy(grown.get(), message(), std::size_t(oldLength) - 1);
    grown[oldLength - 1] = value;
    grown[oldLength] = BDA_tollan::SysEx_End;
    m_length = oldLength + 1;
    adoptBytes(std::move(grown));
}

bool CParameterChange::setData(unsigned char value, int n) {
    // Data can be overwritten but not appended here; on an empty message even n = 0 is refused,
    // which protects the F7 at that offset.
    if (n < 0 || n >= dataCount()) return false;
    bytes()[dataIndex() + n] = value;
    return true;
}

// The base constructor has already built a plain change with status 0x10, since virtual calls
// there stay in the base; this second pass gives the request its status.
CParameterChangeRequest::CParameterChangeRequest() { CParameterChangeRequest::initialize(); }

void CParameterChangeRequest::initialize() {
    // Starting again keeps the kind: a request, not a plain change.
    CParameterChange::initialize();
    // Replaces the whole status byte, so the device number has to be set after this.
    bytes()[deviceNumberIndex()] = kStatus;
}

CParameterChangeRequest::~CParameterChangeRequest() = default;

// ---- requests ------------------------------------------------------------------------------------

CParameterRequest::CParameterRequest() { CParameterRequest::initialize(); }

CParameterRequest::~CParameterRequest() = default;

UINT8 CParameterRequest::templateByte(int index) const {
    return editorMidiTemplateByte(kEditorMidiParameterRequestBase, index);
}

CBulkDumpRequest::CBulkDumpRequest() { CBulkDumpRequest::initialize(); }

CBulkDumpRequest::~CBulkDumpRequest() = default;

UINT8 CBulkDumpRequest::templateByte(int index) const {
    return editorMidiTemplateByte(kEditorMidiBulkDumpRequestBase, index);
}

// ---- bulk dump -----------------------------------------------------------------------------------

CBulkDump::CBulkDump() { CBulkDump::initialize(); }

CBulkDump::~CBulkDump() = default;

void CBulkDump::initialize() {
    if (m_length != kBaseLength) {
        // Drops the grown array so that the base allocates one of exactly the base length; the
        // template also returns the count and checksum to zero.
        releaseBytes();
        m_length = kBaseLength;
    }
    MessageSuperClass::initialize();
}

UINT8 CBulkDump::templateByte(int index) const { return editorMidiTemplateByte(kEditorMidiBulkDumpBase, index); }

void CBulkDump::insertData(unsigned char value) {
    int const oldLength = m_length;
    auto grown = std::make_unique<unsigned char[]>(std::size_t(oldLength) + 1);
    // Everything before the old checksum; the new byte takes its place.
    std::memcpy(grown.get(), message(), std::size_t(oldLength) - 2);
    // The first insert turns 12 bytes into 13: value at offset 10, checksum at 11, F7 at 12.
    // Offset 11 stays zero until setCheckSum fills it.
    grown[oldLength - 2] = value;
    grown[oldLength] = BDA_tollan::SysEx_End;
    m_length = oldLength + 1;
    adoptBytes(std::move(grown));
    // The count is read from the adopted bytes and must be updated before the checksum, which
    // covers it.
    setByteCount((getByteCount() + 1) & kMaxByteCount);
    setCheckSum();
}

int CBulkDump::getByteCount() const {
    return int(BDA_tollan::bulkMessageCount(message()));
}

void CBulkDump::setByteCount(int count) {
    // Example: 200 is stored as 01 48, since 1 * 128 + 72 = 200. The checksum is not renewed here.
    bytes()[BDA_tollan::BulkMsg_CountHigh] = static_cast<unsigned char>((count >> 7) & 0x7F);
    bytes()[BDA_tollan::BulkMsg_CountLow] = static_cast<unsigned char>(count & 0x7F);
}

// ---- tests of received messages --------------------------------------------------------------

bool isBulkDump(int length, const unsigned char* message) {
    // The length is tested before any byte is read, and its minimum of 12 lets the tests built on
    // this one read offsets up to 11 without checks of their own.
    return message && length >= CBulkDump::kBaseLength && message[0] == BDA_tollan::SysEx_Start &&
           message[1] == BDA_tollan::SysEx_Maker && (message[kEditorMidiStatusIndex] & 0xF0) == 0x00;
}

bool isBulkDumpHigh71(int length, const unsigned char* message) {
    return isBulkDump(length, message) && message[kEditorMidiBulkAddressHigh] == 0x71;
}

bool isBulkDumpHigh0C(int length, const unsigned char* message) {
    return isBulkDump(length, message) && message[kEditorMidiBulkAddressHigh] == 0x0C;
}

bool isEmptyBulkDumpHigh0F(int length, const unsigned char* message) {
    // F7 is looked for at offset 11, not at the end of the received length, so bytes after it do
    // not make the answer no.
    return isBulkDump(length, message) && message[BDA_tollan::BulkMsg_CountHigh] == 0 &&
           message[BDA_tollan::BulkMsg_CountLow] == 0 && message[CBulkDump::kBaseLength - 1] == BDA_tollan::SysEx_End &&
           message[kEditorMidiBulkAddressHigh] == 0x0F;
}

bool isSystemBulkDump(int length, const unsigned char* message) {
    if (!isBulkDump(length, message)) return false;
    Address const address(message[BDA_tollan::BulkMsg_AddressHigh], message[BDA_tollan::BulkMsg_AddressMid],
                          message[BDA_tollan::BulkMsg_AddressLow]);
    // All three address bytes must match: 00 30 00 is a system block, 00 30 01 is not.
    return std::find(kEditorMidiSystemAddresses.begin(), kEditorMidiSystemAddresses.end(), address) !=
           kEditorMidiSystemAddresses.end();
}

bool isValidCheckSum(int length, const unsigned char* message) {
    if (!message || length < CBulkDump::kBaseLength) return false;
    // The whole byte is compared, so a received checksum with its top bit set fails.
    return message[length - 2] == editorMidiCheckSum(length, message);
}

bool isBulkAcknowledge(int length, const unsigned char* message) {
    // The length must be exact, unlike the bulk tests, which accept longer input; any device
    // number passes because the low four status bits are masked off.
    if (!message || length != int(sizeof(kBulkAcknowledge))) return false;
    return message[0] == kBulkAcknowledge[0] && message[1] == kBulkAcknowledge[1] &&
           (message[2] & 0xF0) == kBulkAcknowledge[2] && message[3] == kBulkAcknowledge[3] &&
           message[4] == kBulkAcknowledge[4];
}

} // namespace VornEditorMidi_tollan
