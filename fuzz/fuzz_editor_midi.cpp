// The editor's tests of received system-exclusive messages: the input is one
// received message, exactly as long as the input. Every free test and the kind,
// address and address-read of a fresh object of each of the five kinds run on it.
//
// Checked: no read past the message (the sanitizer), each yes answered only for
// bytes that really have that form, the checksum test agrees with a sum worked
// out here, and a short message's address reads as 00 00 00. The input is then
// also sent the other way: its bytes (seven bits of each) become the address and
// data of a built bulk dump and parameter change, which the same tests must
// recognise as what they are.
#include "FuzzSupport.h"

#include "console/EditorMidiMessages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using tollan_fuzz::check;
namespace EdMidi = VornEditorMidi_tollan;

constexpr std::size_t kEditorMidiFuzzMaxInput = 1 << 16;
// Bytes of the input that go into the built dump: enough to cross 128 and 256.
constexpr std::size_t kEditorMidiFuzzMaxBuilt = 600;

bool expectedCheckSum(const std::uint8_t* m, int length) {
    if (length < 12) return false;
    unsigned sum = 0;
    for (int i = 5; i <= length - 3; ++i) sum += m[i];
    return m[length - 2] == ((128 - (sum % 128)) % 128);
}

void checkKind(const EdMidi::MessageSuperClass& fresh, std::uint8_t status, const std::uint8_t* m, int length) {
    bool const kind = fresh.compareMessageKind(length, m);
    if (kind) {
        check(length >= fresh.length(), "kind accepted a message shorter than the kind");
        check(m[0] == 0xF0 && m[1] == 0x43, "kind accepted another start or maker");
        check((m[2] & 0xF0) == status, "kind accepted another status");
        check(m[3] == 0x7F && (m[4] == 0x03 || m[4] == 0x0B), "kind accepted another model id");
    }
    int const at = fresh.addressIndex();
    EdMidi::Address const read = fresh.getAddress(length, m);
    if (length < at + 3) {
        check(read == EdMidi::Address(), "address read from a message too short for it");
    } else {
        check(read == EdMidi::Address(m[at], m[at + 1], m[at + 2]), "address read from the wrong offset");
    }
    bool const address = fresh.compareAddress(length, m);
    check(!address || (kind && read == fresh.getAddress()), "address matched without the kind or the bytes");
}

void checkReceived(const std::uint8_t* m, int length) {
    bool const bulk = EdMidi::isBulkDump(length, m);
    check(!bulk || (length >= 12 && m[0] == 0xF0 && m[1] == 0x43 && (m[2] & 0xF0) == 0), "bulk dump misread");
    check(!EdMidi::isBulkDumpHigh71(length, m) || (bulk && m[7] == 0x71), "71 dump misread");
    check(!EdMidi::isBulkDumpHigh0C(length, m) || (bulk && m[7] == 0x0C), "0C dump misread");
    check(!EdMidi::isEmptyBulkDumpHigh0F(length, m) || (bulk && m[5] == 0 && m[6] == 0 && m[11] == 0xF7 && m[7] == 0x0F),
          "empty 0F dump misread");
    check(!EdMidi::isSystemBulkDump(length, m) || (bulk && m[7] == 0 && m[9] == 0), "system dump misread");
    check(EdMidi::isValidCheckSum(length, m) == expectedCheckSum(m, length), "checksum test disagrees");
    check(!EdMidi::isBulkAcknowledge(length, m) || (length == 5 && m[0] == 0xF0 && m[4] == 0xF7),
          "acknowledgement misread");

    checkKind(EdMidi::CParameterChange(), 0x10, m, length);
    checkKind(EdMidi::CParameterChangeRequest(), 0x40, m, length);
    checkKind(EdMidi::CParameterRequest(), 0x30, m, length);
    checkKind(EdMidi::CBulkDumpRequest(), 0x20, m, length);
    checkKind(EdMidi::CBulkDump(), 0x00, m, length);
}

void checkBuilt(const std::uint8_t* data, std::size_t size) {
    auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(i < size ? data[i] & 0x7F : 0); };
    EdMidi::Address const address(byteAt(0), byteAt(1), byteAt(2));
    int const device = byteAt(3) & 0x0F;
    std::size_t const count = size > 4 ? std::min(size - 4, kEditorMidiFuzzMaxBuilt) : 0;

    EdMidi::CBulkDump dump;
    dump.setAddress(address);
    dump.setDeviceNumber(device);
    dump.setCheckSum();
    EdMidi::CParameterChange change;
    change.setAddress(address);
    change.setDeviceNumber(device);
    for (std::size_t i = 0; i < count; ++i) {
        dump.insertData(byteAt(4 + i));
        change.insertData(byteAt(4 + i));
    }
    int const length = dump.length();
    const std::uint8_t* m = dump.message();
    check(length == 12 + int(count) && dump.getByteCount() == int(count), "built dump has the wrong count");
    check(m[length - 1] == 0xF7 && EdMidi::isBulkDump(length, m), "built dump not recognised");
    check(EdMidi::isValidCheckSum(length, m) && expectedCheckSum(m, length), "built dump has a wrong checksum");
    EdMidi::CBulkDump freshDump;
    freshDump.setAddress(address);
    check(freshDump.compareAddress(length, m), "built dump not matched by its address");
    check(EdMidi::CBulkDump().getAddress(length, m) == address, "built dump's address reads back wrong");

    EdMidi::CParameterChange freshChange;
    freshChange.setAddress(address);
    check(freshChange.compareAddress(change.length(), change.message()), "built change not matched");
    check(!EdMidi::CParameterRequest().compareMessageKind(change.length(), change.message()),
          "built change taken for a request");
    check(EdMidi::CParameterChange(change).length() == change.length(), "copy has another length");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kEditorMidiFuzzMaxInput) return 0;
    // A copy of exactly the input's size, so a read one past the message is caught.
    std::unique_ptr<std::uint8_t[]> received(new std::uint8_t[size ? size : 1]);
    for (std::size_t i = 0; i < size; ++i) received[i] = data[i];
    checkReceived(size ? received.get() : nullptr, int(size));
    checkBuilt(data, size);
    return 0;
}
