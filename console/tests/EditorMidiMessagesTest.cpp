/*
 * Checks the System Exclusive messages the editor builds and the tests it applies to received
 * ones. Builder objects start from a fixed template, take an address, a device number and data
 * bytes, and are compared as whole byte strings. The same classes, used as fresh templates, and a
 * set of free functions then judge received bytes, including short, null and damaged input. The
 * last tests hold the results against the model's message buffer, the bulk library and the Python
 * library mido, so an error shared by builder and checker would still show. Multi-byte
 * expectations stand in an extra pair of parentheses because the commas of a braced list would
 * otherwise split the macro's arguments.
 */
#include "console/EditorMidiMessages.h"

#include "bulk/BulkReceivers.h"
#include "bulk/CheckSumCalculator.h"
#include "instrument/convert/tests/MidoCheck.h"
#include "instrument/message/SysExMessageBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace EdMidi = VornEditorMidi_tollan;
using EditorMidiBytes = std::vector<UINT8>;

// Takes a snapshot of exactly length() bytes, so a later change to the message does not alter what
// was captured, and anything the buffer holds beyond its length stays out of the comparison.
EditorMidiBytes editorMidiMessageBytes(const EdMidi::MessageSuperClass& m) { return EditorMidiBytes(m.message(), m.message() + m.length()); }

// The bulk checksum worked out here from its definition: two's complement, low
// seven bits, of the sum of count, address and data (offsets 5 to length - 3).
UINT8 editorMidiReferenceSum(const EditorMidiBytes& m) {
    unsigned sum = 0;
    // Written as i + 2 < size rather than i < size - 2, because the size is unsigned and would
    // wrap round for messages shorter than two bytes.
    for (std::size_t i = 5; i + 2 < m.size(); ++i) sum += m[i];
    // The outer remainder turns 128 into 0 when the sum is a multiple of 128, which keeps the
    // result a seven-bit value. A sum of 0x11 (17) gives 111, or 0x6F.
    return static_cast<UINT8>((128 - (sum % 128)) % 128);
}

// The order of the roles matters: the object supplies the expected kind and the bytes are what is
// being judged.
bool editorMidiKindMatches(const EdMidi::MessageSuperClass& fresh, const EditorMidiBytes& received) {
    return fresh.compareMessageKind(static_cast<int>(received.size()), received.data());
}

// A received message in a buffer of exactly its size, so a read past it is a finding.
struct EditorMidiReceived {
    // An empty message still gets one byte of storage, so its pointer is not null and its length
    // is 0. That keeps the empty case apart from the null pointer cases, which the tests check
    // separately.
    explicit EditorMidiReceived(const EditorMidiBytes& b) : bytes(new UINT8[b.empty() ? 1 : b.size()]), length(int(b.size())) {
        std::copy(b.begin(), b.end(), bytes.get());
    }
    std::unique_ptr<UINT8[]> bytes;
    int length;
};

} // namespace

// ---- building ------------------------------------------------------------------------------------

TEST(EditorMidiMessages, FreshMessagesAreTheTemplatesWithModelId7F03) {
    // The high half of the third byte tells the kinds apart: 1 change, 4 change request, 3
    // parameter request, 2 bulk request, 0 bulk dump. The bulk dump is three bytes longer than the
    // others: two for the count in front of the address and one for the checksum before F7.
    EXPECT_EQ(editorMidiMessageBytes(EdMidi::CParameterChange()), (EditorMidiBytes{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x00, 0x00, 0x00, 0xF7}));
    EXPECT_EQ(editorMidiMessageBytes(EdMidi::CParameterChangeRequest()),
              (EditorMidiBytes{0xF0, 0x43, 0x40, 0x7F, 0x03, 0x00, 0x00, 0x00, 0xF7}));
    EXPECT_EQ(editorMidiMessageBytes(EdMidi::CParameterRequest()), (EditorMidiBytes{0xF0, 0x43, 0x30, 0x7F, 0x03, 0x00, 0x00, 0x00, 0xF7}));
    EXPECT_EQ(editorMidiMessageBytes(EdMidi::CBulkDumpRequest()), (EditorMidiBytes{0xF0, 0x43, 0x20, 0x7F, 0x03, 0x00, 0x00, 0x00, 0xF7}));
    EXPECT_EQ(editorMidiMessageBytes(EdMidi::CBulkDump()),
              (EditorMidiBytes{0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7}));
    // The exported template keeps 00 00 where construction writes the model id.
    EXPECT_EQ(EditorMidiBytes(std::begin(EdMidi::CParameterChange::kMsgBase), std::end(EdMidi::CParameterChange::kMsgBase)),
              (EditorMidiBytes{0xF0, 0x43, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7}));
}

// One complete change, written out by hand. Device number 1 turns the status 0x10 into 0x11, and
// the length is eight header bytes, one data byte and the F7, so 10.
TEST(EditorMidiMessages, ParameterChangeGoldenBytes) {
    EdMidi::CParameterChange change;
    change.setAddress(EdMidi::Address(0x37, 0x02, 0x0E));
    change.setDeviceNumber(1);
    change.insertData(5);
    EXPECT_EQ(change.length(), 10);
    EXPECT_EQ(editorMidiMessageBytes(change), (EditorMidiBytes{0xF0, 0x43, 0x11, 0x7F, 0x03, 0x37, 0x02, 0x0E, 0x05, 0xF7}));
    EXPECT_EQ(change.getAddress(), EdMidi::Address(0x37, 0x02, 0x0E));
}

TEST(EditorMidiMessages, InsertDataAppendsInOrderInFrontOfF7) {
    EdMidi::CParameterChangeRequest request;
    request.setAddress(EdMidi::Address(0x38, 0x04, 0x3A));
    request.setDeviceNumber(0x0F);
    // Four insertions grow the nine-byte template to 13. The value 0x7F appears twice, so a wrong
    // order or a dropped duplicate would show in the bytes.
    for (UINT8 v : {0x01, 0x7F, 0x02, 0x7F}) request.insertData(v);
    EXPECT_EQ(request.length(), 13);
    EXPECT_EQ(request.dataCount(), 4);
    EXPECT_EQ(editorMidiMessageBytes(request),
              (EditorMidiBytes{0xF0, 0x43, 0x4F, 0x7F, 0x03, 0x38, 0x04, 0x3A, 0x01, 0x7F, 0x02, 0x7F, 0xF7}));
}

// After initialize() the old address and data must be gone while the status keeps its 0x40, so
// device number 2 gives 0x42. If the template of a plain parameter change were written back
// instead, the status would come out as 0x12.
TEST(EditorMidiMessages, AReinitialisedChangeRequestStaysARequest) {
    EdMidi::CParameterChangeRequest request;
    request.setAddress(EdMidi::Address(0x70, 0x02, 0x00));
    request.insertData(3);
    request.initialize();
    request.setAddress(EdMidi::Address(0x70, 0x02, 0x01));
    request.setDeviceNumber(2);
    request.insertData(4);
    EXPECT_EQ(editorMidiMessageBytes(request),
              (EditorMidiBytes{0xF0, 0x43, 0x42, 0x7F, 0x03, 0x70, 0x02, 0x01, 0x04, 0xF7}));
}

TEST(EditorMidiMessages, PerKindOffsetsAndLengths) {
    struct Row {
        const char* name;
        // The base class pointer lets one loop run over the five kinds, so the index functions and
        // setAddress() are exercised through the common interface.
        std::unique_ptr<EdMidi::MessageSuperClass> message;
        int length, deviceNumberIndex, addressIndex, modelIdIndex;
    };
    // Only the bulk dump has its address at offset 7, because its two count bytes take offsets 5
    // and 6. The device number and the model id sit at the same offsets in each kind.
    Row rows[] = {
        {"parameter change", std::make_unique<EdMidi::CParameterChange>(), 9, 2, 5, 3},
        {"parameter-change request", std::make_unique<EdMidi::CParameterChangeRequest>(), 9, 2, 5, 3},
        {"parameter request", std::make_unique<EdMidi::CParameterRequest>(), 9, 2, 5, 3},
        {"bulk dump request", std::make_unique<EdMidi::CBulkDumpRequest>(), 9, 2, 5, 3},
        {"bulk dump", std::make_unique<EdMidi::CBulkDump>(), 12, 2, 7, 3},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.message->length(), row.length);
        EXPECT_EQ(row.message->deviceNumberIndex(), row.deviceNumberIndex);
        EXPECT_EQ(row.message->addressIndex(), row.addressIndex);
        EXPECT_EQ(row.message->modelIdIndex(), row.modelIdIndex);
        // The address lands where the index says, and reads back.
        row.message->setAddress(EdMidi::Address(0x11, 0x22, 0x33));
        // Three different address bytes are used so that swapped high, middle and low bytes cannot
        // pass. The framing checks below confirm that writing the address left F0 and F7 in place.
        EditorMidiBytes const m = editorMidiMessageBytes(*row.message);
        EXPECT_EQ((EditorMidiBytes{m[row.addressIndex], m[row.addressIndex + 1], m[row.addressIndex + 2]}),
                  (EditorMidiBytes{0x11, 0x22, 0x33}));
        EXPECT_EQ(row.message->getAddress(), EdMidi::Address(0x11, 0x22, 0x33));
        EXPECT_EQ(m.front(), 0xF0);
        EXPECT_EQ(m.back(), 0xF7);
    }
    // Inserted data starts right behind the three address bytes, at 5 + 3 = 8.
    EXPECT_EQ(EdMidi::CParameterChange().dataIndex(), 8);
    EXPECT_EQ(EdMidi::CParameterChangeRequest().dataIndex(), 8);
}

// A second device number mixes with the first: 1 | 2 is 3, so the status reads 0x33 and not 0x32.
// A message that is to be reused for another device must go through initialize() first.
TEST(EditorMidiMessages, DeviceNumberIsOredInAndNeverCleared) {
    EdMidi::CParameterRequest request;
    request.setDeviceNumber(1);
    request.setDeviceNumber(2);
    EXPECT_EQ(request.message()[2], 0x33);
    // Only the low four bits reach the status byte.
    EdMidi::CBulkDump dump;
    // 0x1A loses its upper half and leaves 0x0A. Without that mask the extra bit would change the
    // status from a bulk dump to another kind. In the same way 0x35 adds only 5 to the request's
    // 0x40.
    dump.setDeviceNumber(0x1A);
    EXPECT_EQ(dump.message()[2], 0x0A);
    EdMidi::CParameterChangeRequest changeRequest;
    changeRequest.setDeviceNumber(0x35);
    EXPECT_EQ(changeRequest.message()[2], 0x45);
}

// The index counts from the first inserted byte, not from the start of the message. The two writes
// go in descending order to show that each one touches only its own position.
TEST(EditorMidiMessages, SetDataOverwritesInsertedBytesOnly) {
    EdMidi::CParameterChange change;
    change.insertData(0x10);
    change.insertData(0x20);
    EXPECT_TRUE(change.setData(0x55, 1));
    EXPECT_TRUE(change.setData(0x44, 0));
    EditorMidiBytes const written = editorMidiMessageBytes(change);
    EXPECT_EQ(written, (EditorMidiBytes{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x00, 0x00, 0x00, 0x44, 0x55, 0xF7}));
    // Past the inserted data (this would be the F7) or before it: refused, nothing written.
    EXPECT_FALSE(change.setData(0x01, 2));
    EXPECT_FALSE(change.setData(0x01, -1));
    // A fresh message has no inserted data, so even index 0 is out of range; its offset 8 holds
    // the F7.
    EXPECT_FALSE(EdMidi::CParameterChange().setData(0x01, 0));
    EXPECT_EQ(editorMidiMessageBytes(change), written);
}

// The copy is changed in two ways, by growing it and by overwriting its first data byte. With a
// shared buffer either change could reach the source, whose bytes must still end in 05 F7.
TEST(EditorMidiMessages, CopyOfAParameterChangeOwnsItsOwnBytes) {
    EdMidi::CParameterChange source;
    source.setAddress(EdMidi::Address(0x0A, 0x00, 0x01));
    source.insertData(5);
    EdMidi::CParameterChange copy(source);
    EXPECT_EQ(editorMidiMessageBytes(copy), editorMidiMessageBytes(source));
    EXPECT_NE(copy.message(), source.message());
    copy.insertData(6);
    copy.setData(0x7F, 0);
    EXPECT_EQ(editorMidiMessageBytes(source), (EditorMidiBytes{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x0A, 0x00, 0x01, 0x05, 0xF7}));
    EXPECT_EQ(editorMidiMessageBytes(copy), (EditorMidiBytes{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x0A, 0x00, 0x01, 0x7F, 0x06, 0xF7}));

    // The copy of a change request must keep both its status 0x40 and its inserted data.
    EdMidi::CParameterChangeRequest request;
    request.insertData(3);
    EdMidi::CParameterChangeRequest requestCopy(request);
    EXPECT_EQ(editorMidiMessageBytes(requestCopy), (EditorMidiBytes{0xF0, 0x43, 0x40, 0x7F, 0x03, 0x00, 0x00, 0x00, 0x03, 0xF7}));
}

// Starting again clears the address and the data and restores the template's length. For the bulk
// dump the count and the checksum, which each insertion rewrites, must go back to zero as well, so
// the result equals a newly built dump.
TEST(EditorMidiMessages, InitializeStartsAGrownMessageAgain) {
    EdMidi::CParameterChange change;
    change.setAddress(EdMidi::Address(1, 2, 3));
    change.insertData(9);
    change.initialize();
    EXPECT_EQ(editorMidiMessageBytes(change), (EditorMidiBytes{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x00, 0x00, 0x00, 0xF7}));
    EdMidi::CBulkDump dump;
    dump.insertData(9);
    dump.insertData(9);
    dump.initialize();
    EXPECT_EQ(editorMidiMessageBytes(dump), editorMidiMessageBytes(EdMidi::CBulkDump()));
}

// ---- bulk dump -----------------------------------------------------------------------------------

TEST(EditorMidiMessages, BulkDumpInsertCountsAndRewritesTheChecksum) {
    // Each insertion updates count and checksum at once, so the dump is complete after each byte
    // and needs no closing call. Address and device number are set first here: the address is part
    // of the sum, while the device number lies in front of its range.
    EdMidi::CBulkDump dump;
    dump.setAddress(EdMidi::Address(0x0E, 0x30, 0x05));
    dump.setDeviceNumber(2);
    dump.insertData(0x41);
    EXPECT_EQ(dump.length(), 13);
    EXPECT_EQ(dump.getByteCount(), 1);
    // 00 01 0E 30 05 41 sums to 0x85: low seven bits 0x05, negated 0x7B.
    EXPECT_EQ(editorMidiMessageBytes(dump),
              (EditorMidiBytes{0xF0, 0x43, 0x02, 0x7F, 0x03, 0x00, 0x01, 0x0E, 0x30, 0x05, 0x41, 0x7B, 0xF7}));

    EditorMidiBytes expectedData{0x41};
    // 300 further bytes carry the count past 127 into its high byte; at the end it is 301, sent as
    // 02 2D (2 * 128 + 45). The factor 37 is odd, so the pattern runs through all 128 seven-bit
    // values before it repeats. ASSERT stops at the first bad length instead of reporting
    // hundreds.
    for (int i = 0; i < 300; ++i) {
        UINT8 const v = static_cast<UINT8>((i * 37 + 11) & 0x7F);
        dump.insertData(v);
        expectedData.push_back(v);
        EditorMidiBytes const m = editorMidiMessageBytes(dump);
        ASSERT_EQ(int(m.size()), 12 + int(expectedData.size()));
        ASSERT_EQ(dump.getByteCount(), int(expectedData.size()));
        ASSERT_EQ(m[5] * 128 + m[6], int(expectedData.size()));
        ASSERT_EQ(m[m.size() - 2], editorMidiReferenceSum(m)) << "after " << expectedData.size() << " bytes";
        ASSERT_EQ(m.back(), 0xF7);
    }
    EditorMidiBytes const m = editorMidiMessageBytes(dump);
    // The data lies between the ten header bytes and the two closing bytes, checksum and F7.
    EXPECT_EQ(EditorMidiBytes(m.begin() + 10, m.end() - 2), expectedData);
    EXPECT_TRUE(EdMidi::isValidCheckSum(dump.length(), dump.message()));
}

// setAddress() does not refresh the checksum, so a dump without data still carries the template's
// 0 and is invalid until setCheckSum() is called. Here the sum is 0x11 alone, and 0x80 - 0x11
// gives 0x6F.
TEST(EditorMidiMessages, EmptyBulkDumpChecksumCoversCountAndAddress) {
    EdMidi::CBulkDump dump;
    dump.setAddress(EdMidi::Address(0x11, 0x00, 0x00));
    EXPECT_FALSE(EdMidi::isValidCheckSum(dump.length(), dump.message()));
    dump.setCheckSum();
    EXPECT_EQ(editorMidiMessageBytes(dump), (EditorMidiBytes{0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x11, 0x00, 0x00, 0x6F, 0xF7}));
    EXPECT_TRUE(EdMidi::isValidCheckSum(dump.length(), dump.message()));
}

// The count field has room for two seven-bit values, so its largest value is 127 * 128 + 127 =
// 16383. One more byte makes it 0 while the message itself keeps growing. The number of data bytes
// in a larger dump therefore has to come from length(), not from getByteCount().
TEST(EditorMidiMessages, ByteCountWrapsFrom16383ToZero) {
    EdMidi::CBulkDump dump;
    dump.setAddress(EdMidi::Address(0x01, 0x02, 0x03));
    for (int i = 0; i < 16383; ++i) dump.insertData(static_cast<unsigned char>(i & 0x7F));
    ASSERT_EQ(dump.getByteCount(), 16383);
    EXPECT_EQ(dump.message()[5], 0x7F);
    EXPECT_EQ(dump.message()[6], 0x7F);
    dump.insertData(0x55);
    EXPECT_EQ(dump.getByteCount(), 0);
    EXPECT_EQ(dump.length(), 12 + 16384);
    // The checksum still covers every data byte: its range follows the length.
    EditorMidiBytes const m = editorMidiMessageBytes(dump);
    EXPECT_EQ(m[m.size() - 2], editorMidiReferenceSum(m));
    EXPECT_TRUE(EdMidi::isValidCheckSum(dump.length(), dump.message()));
}

// 0x1234 is 4660, which is 36 * 128 + 52, so the bytes are 0x24 and 0x34. setByteCount() only
// writes the field: it adds no data and leaves the checksum alone. A caller who uses it directly
// must call setCheckSum() afterwards.
TEST(EditorMidiMessages, ByteCountAccessorsAreFourteenBitsHighFirst) {
    EdMidi::CBulkDump dump;
    dump.setByteCount(0x1234);
    EXPECT_EQ(dump.message()[5], 0x24);
    EXPECT_EQ(dump.message()[6], 0x34);
    EXPECT_EQ(dump.getByteCount(), 0x1234);
    // The count alone does not move the checksum's range, so the old sum is now wrong.
    EXPECT_FALSE(EdMidi::isValidCheckSum(dump.length(), dump.message()));
    dump.setCheckSum();
    EXPECT_TRUE(EdMidi::isValidCheckSum(dump.length(), dump.message()));
}

// ---- testing received messages ------------------------------------------------------------------

TEST(EditorMidiMessages, CompareMessageKindTable) {
    // Each row is tested against fresh objects of the five kinds. The device number in the
    // received status is ignored, and the model ids 7F 03 and 7F 0B are both accepted. The minimum
    // is the length of the kind's own template, 9 or 12 bytes, and longer messages match too.
    struct Row {
        const char* name;
        EditorMidiBytes received;
        bool parameterChange, parameterRequest, bulkDump;
    };
    const Row rows[] = {
        {"parameter change 7F 03", {0xF0, 0x43, 0x13, 0x7F, 0x03, 0x37, 0x02, 0x0E, 0x05, 0xF7}, true, false, false},
        {"parameter change 7F 0B", {0xF0, 0x43, 0x1F, 0x7F, 0x0B, 0x37, 0x02, 0x0E, 0x05, 0xF7}, true, false, false},
        {"parameter change 7F 05", {0xF0, 0x43, 0x11, 0x7F, 0x05, 0x37, 0x02, 0x0E, 0x05, 0xF7}, false, false, false},
        {"parameter change 7E 03", {0xF0, 0x43, 0x11, 0x7E, 0x03, 0x37, 0x02, 0x0E, 0x05, 0xF7}, false, false, false},
        {"parameter change without data", {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x00, 0x00, 0x00, 0xF7}, true, false, false},
        {"eight bytes", {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x00, 0x00, 0xF7}, false, false, false},
        {"another maker", {0xF0, 0x41, 0x10, 0x7F, 0x03, 0x00, 0x00, 0x00, 0xF7}, false, false, false},
        {"no F0", {0xF1, 0x43, 0x10, 0x7F, 0x03, 0x00, 0x00, 0x00, 0xF7}, false, false, false},
        {"parameter request", {0xF0, 0x43, 0x35, 0x7F, 0x03, 0x70, 0x00, 0x06, 0xF7}, false, true, false},
        {"bulk dump", {0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x11, 0x00, 0x00, 0x6F, 0xF7}, false, false, true},
        {"bulk dump 7F 0B", {0xF0, 0x43, 0x04, 0x7F, 0x0B, 0x00, 0x00, 0x11, 0x00, 0x00, 0x6F, 0xF7}, false, false,
         true},
        {"eleven-byte bulk dump", {0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x11, 0x00, 0x00, 0xF7}, false, false,
         false},
        {"empty", {}, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditorMidiReceived const r(row.received);
        EXPECT_EQ(EdMidi::CParameterChange().compareMessageKind(r.length, r.bytes.get()), row.parameterChange);
        EXPECT_EQ(EdMidi::CParameterRequest().compareMessageKind(r.length, r.bytes.get()), row.parameterRequest);
        EXPECT_EQ(EdMidi::CBulkDump().compareMessageKind(r.length, r.bytes.get()), row.bulkDump);
        // No row has a status of 4n or 2n, so the two request kinds must refuse the whole table.
        EXPECT_FALSE(EdMidi::CParameterChangeRequest().compareMessageKind(r.length, r.bytes.get()));
        EXPECT_FALSE(EdMidi::CBulkDumpRequest().compareMessageKind(r.length, r.bytes.get()));
    }
    // The length given with the null pointer would be long enough, so the refusal has to come from
    // the pointer. The second call is the reverse: good bytes with a negative length.
    EXPECT_FALSE(EdMidi::CParameterChange().compareMessageKind(9, nullptr));
    EXPECT_FALSE(EdMidi::CParameterChange().compareMessageKind(-1, rows[0].received.data()));
}

// Only the received status has its device number removed before the comparison. Once the object
// itself holds device number 1, its status 0x11 no longer matches, even though the message was
// sent by device 1. Objects used for comparing must therefore never be given a device number.
TEST(EditorMidiMessages, ComparingObjectMustKeepDeviceNumberZero) {
    EditorMidiBytes const received{0xF0, 0x43, 0x11, 0x7F, 0x03, 0x00, 0x00, 0x00, 0xF7};
    EdMidi::CParameterChange fresh;
    EXPECT_TRUE(editorMidiKindMatches(fresh, received));
    fresh.setDeviceNumber(1);
    EXPECT_FALSE(editorMidiKindMatches(fresh, received));
}

// Flipping one bit in each address byte in turn shows that none of the three is left out. The
// request with status 0x32 has the same address but is another kind, and the length 8 is below the
// minimum for a parameter change.
TEST(EditorMidiMessages, CompareAddressNeedsKindAndAllThreeBytes) {
    EdMidi::CParameterChange meter;
    meter.setAddress(EdMidi::Address(0x37, 0x05, 0x0E));
    EditorMidiBytes received{0xF0, 0x43, 0x12, 0x7F, 0x03, 0x37, 0x05, 0x0E, 0x10, 0x01, 0xF7};
    EXPECT_TRUE(meter.compareAddress(int(received.size()), received.data()));
    for (std::size_t at : {5u, 6u, 7u}) {
        EditorMidiBytes changed = received;
        changed[at] ^= 0x01;
        EXPECT_FALSE(meter.compareAddress(int(changed.size()), changed.data())) << "offset " << at;
    }
    EditorMidiBytes request = received;
    request[2] = 0x32;
    EXPECT_FALSE(meter.compareAddress(int(request.size()), request.data()));
    EXPECT_FALSE(meter.compareAddress(8, received.data()));

    EdMidi::CBulkDump dump;
    dump.setAddress(EdMidi::Address(0x0E, 0x30, 0x00));
    // The dump's address is compared at offset 7, behind the count. Its checksum byte is 00 where
    // the sum calls for 0x1F, so a matching address says nothing about the checksum; that needs
    // isValidCheckSum().
    EditorMidiBytes const bulk{0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x01, 0x0E, 0x30, 0x00, 0x22, 0x00, 0xF7};
    EXPECT_TRUE(dump.compareAddress(int(bulk.size()), bulk.data()));
}

// This overload of getAddress() does not look at the kind. Asked as a bulk dump, the parameter
// change yields its offsets 7 to 9, which are 0E 05 F7. A caller has to establish the kind first
// or it gets an address made of data.
TEST(EditorMidiMessages, ReceivedAddressIsReadAtTheKindsOffsetAndOnlyWhenPresent) {
    EditorMidiBytes const change{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37, 0x02, 0x0E, 0x05, 0xF7};
    EXPECT_EQ(EdMidi::CParameterChange().getAddress(int(change.size()), change.data()), EdMidi::Address(0x37, 0x02, 0x0E));
    EXPECT_EQ(EdMidi::CBulkDump().getAddress(int(change.size()), change.data()), EdMidi::Address(0x0E, 0x05, 0xF7));
    // Too short for the address: nothing is read, the answer is 00 00 00.
    EditorMidiReceived const shortChange(EditorMidiBytes(change.begin(), change.begin() + 7));
    EXPECT_EQ(EdMidi::CParameterChange().getAddress(shortChange.length, shortChange.bytes.get()), EdMidi::Address());
    // The bulk address ends at offset 9 and so needs ten bytes; nine are one too few. For the
    // parameter change it ends at offset 7, and the seven bytes above are one short as well.
    EditorMidiReceived const shortBulk(EditorMidiBytes(change.begin(), change.begin() + 9));
    EXPECT_EQ(EdMidi::CBulkDump().getAddress(shortBulk.length, shortBulk.bytes.get()), EdMidi::Address());
    EXPECT_EQ(EdMidi::CParameterChange().getAddress(10, nullptr), EdMidi::Address());
    EXPECT_EQ(EdMidi::CParameterChange().getAddress(-5, change.data()), EdMidi::Address());
}

// The general test looks at the framing start, the maker, the status and the minimum length, but
// not at the model id. The three narrower tests add a condition on the address high byte at offset
// 7, and each row that meets one of them is also a bulk dump.
TEST(EditorMidiMessages, BulkDumpRecognition) {
    struct Row {
        const char* name;
        EditorMidiBytes received;
        bool bulk, high71, high0C, empty0F;
    };
    // The 0F rows separate the conditions for an empty dump: both count bytes must be 0, so 00 01
    // and 01 00 each refuse it, and F7 must stand at offset 11, directly behind the checksum.
    const Row rows[] = {
        {"any model id", {0xF0, 0x43, 0x05, 0x12, 0x34, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7}, true, false,
         false, false},
        {"eleven bytes", {0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7}, false, false, false,
         false},
        {"parameter change status", {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7}, false,
         false, false, false},
        {"another maker", {0xF0, 0x44, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7}, false, false,
         false, false},
        {"no F0", {0xF7, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7}, false, false, false,
         false},
        {"high 71", {0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x01, 0x71, 0x00, 0x00, 0x05, 0x09, 0xF7}, true, true, false,
         false},
        {"high 0C", {0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x74, 0xF7}, true, false, true,
         false},
        {"empty 0F", {0xF0, 0x43, 0x03, 0x7F, 0x03, 0x00, 0x00, 0x0F, 0x30, 0x02, 0x3F, 0xF7}, true, false, false,
         true},
        {"0F with a count", {0xF0, 0x43, 0x03, 0x7F, 0x03, 0x00, 0x01, 0x0F, 0x30, 0x02, 0x00, 0x3E, 0xF7}, true,
         false, false, false},
        {"0F with a high count", {0xF0, 0x43, 0x03, 0x7F, 0x03, 0x01, 0x00, 0x0F, 0x30, 0x02, 0x00, 0x3E, 0xF7}, true,
         false, false, false},
        {"0F, offset 11 not F7", {0xF0, 0x43, 0x03, 0x7F, 0x03, 0x00, 0x00, 0x0F, 0x30, 0x02, 0x3F, 0x00, 0xF7},
         true, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditorMidiReceived const r(row.received);
        EXPECT_EQ(EdMidi::isBulkDump(r.length, r.bytes.get()), row.bulk);
        EXPECT_EQ(EdMidi::isBulkDumpHigh71(r.length, r.bytes.get()), row.high71);
        EXPECT_EQ(EdMidi::isBulkDumpHigh0C(r.length, r.bytes.get()), row.high0C);
        EXPECT_EQ(EdMidi::isEmptyBulkDumpHigh0F(r.length, r.bytes.get()), row.empty0F);
    }
    EXPECT_FALSE(EdMidi::isBulkDump(12, nullptr));
}

// The middle bytes accepted are 20, 21, 41, the runs 30 to 37 and 50 to 57, and 60 to 62, which
// makes 3 + 8 + 8 + 3 = 22. High and low byte must both be 0.
TEST(EditorMidiMessages, SystemBulkDumpIsOneOfTheTwentyTwoSystemBlocks) {
    const EdMidi::Address system[] = {
        {0x00, 0x20, 0x00}, {0x00, 0x21, 0x00}, {0x00, 0x41, 0x00}, {0x00, 0x30, 0x00}, {0x00, 0x31, 0x00},
        {0x00, 0x32, 0x00}, {0x00, 0x33, 0x00}, {0x00, 0x34, 0x00}, {0x00, 0x35, 0x00}, {0x00, 0x36, 0x00},
        {0x00, 0x37, 0x00}, {0x00, 0x50, 0x00}, {0x00, 0x51, 0x00}, {0x00, 0x52, 0x00}, {0x00, 0x53, 0x00},
        {0x00, 0x54, 0x00}, {0x00, 0x55, 0x00}, {0x00, 0x56, 0x00}, {0x00, 0x57, 0x00}, {0x00, 0x60, 0x00},
        {0x00, 0x61, 0x00}, {0x00, 0x62, 0x00},
    };
    static_assert(std::size(system) == 22);
    // Mostly the direct neighbours of the accepted values, such as 2F and 38 around the run 30 to
    // 37, so a range that is one too wide is caught. The others have a valid middle byte with a
    // high or low byte that is not 0, or a middle byte of 0.
    const EdMidi::Address others[] = {
        {0x00, 0x22, 0x00}, {0x00, 0x1F, 0x00}, {0x00, 0x2F, 0x00}, {0x00, 0x38, 0x00}, {0x00, 0x40, 0x00},
        {0x00, 0x42, 0x00}, {0x00, 0x4F, 0x00}, {0x00, 0x58, 0x00}, {0x00, 0x5F, 0x00}, {0x00, 0x63, 0x00},
        {0x00, 0x20, 0x01}, {0x01, 0x20, 0x00}, {0x00, 0x00, 0x00}, {0x00, 0x60, 0x7F},
    };
    // Builds a complete dump of 13 bytes with device number 0, so the changes below start from a
    // message that is accepted.
    auto dumpTo = [](const EdMidi::Address& a) {
        EdMidi::CBulkDump dump;
        dump.setAddress(a);
        dump.insertData(0x01);
        return editorMidiMessageBytes(dump);
    };
    for (const EdMidi::Address& a : system) {
        EditorMidiBytes const m = dumpTo(a);
        EXPECT_TRUE(EdMidi::isSystemBulkDump(int(m.size()), m.data())) << int(a.mid);
        // Not a bulk dump at all: no.
        EditorMidiBytes request = m;
        request[2] = 0x20;
        EXPECT_FALSE(EdMidi::isSystemBulkDump(int(request.size()), request.data()));
        // The bytes are unchanged and only the stated length falls below the twelve-byte minimum,
        // so the length alone must lead to the refusal.
        EXPECT_FALSE(EdMidi::isSystemBulkDump(11, m.data()));
    }
    for (const EdMidi::Address& a : others) {
        EditorMidiBytes const m = dumpTo(a);
        EXPECT_FALSE(EdMidi::isSystemBulkDump(int(m.size()), m.data())) << int(a.high) << " " << int(a.mid) << " "
                                                                      << int(a.low);
    }
}

// The built dump is 16 bytes long: ten of header, four of data, the checksum and F7. Count,
// address and data add up to 246, which leaves 118 and gives the checksum 0x0A.
TEST(EditorMidiMessages, ChecksumTestTable) {
    EdMidi::CBulkDump built;
    built.setAddress(EdMidi::Address(0x0E, 0x30, 0x03));
    for (UINT8 v : {0x10, 0x7F, 0x00, 0x22}) built.insertData(v);
    EditorMidiBytes const good = editorMidiMessageBytes(built);
    EditorMidiBytes badSum = good;
    badSum[good.size() - 2] ^= 0x01;
    EditorMidiBytes badData = good;
    // Data starts at offset 10, so this alters the second data byte, from 0x7F to 0x7B, and leaves
    // the checksum as it was.
    badData[11] ^= 0x04;
    // The count field says two bytes, the length four: the range follows the length.
    EditorMidiBytes countOff = good;
    countOff[6] = 2;
    // The sum is worked out again over the full length with the changed count, so the only thing
    // odd about this message is its count field.
    countOff[countOff.size() - 2] = editorMidiReferenceSum(countOff);
    // An empty dump of all zeros sums to 0: checksum 0.
    EditorMidiBytes const zeros{0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7};

    // The short rows show why a minimum length is needed. In the six-byte one the range to be
    // summed is empty, giving 0, and the byte in front of F7 is 0 too, so the sum alone would pass
    // it. The eleven zeros behave the same way.
    struct Row {
        const char* name;
        EditorMidiBytes message;
        bool valid;
    } const rows[] = {
        {"built", good, true},
        {"checksum off by one bit", badSum, false},
        {"data byte changed", badData, false},
        {"count field not the length", countOff, true},
        {"empty dump of zeros", zeros, true},
        {"eleven bytes", EditorMidiBytes(zeros.begin(), zeros.end() - 1), false},
        {"six bytes ending in 00 F7", {0xF0, 0x43, 0x00, 0x7F, 0x00, 0xF7}, false},
        {"one byte", {0xF0}, false},
        {"nothing", {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditorMidiReceived const r(row.message);
        EXPECT_EQ(EdMidi::isValidCheckSum(r.length, r.bytes.get()), row.valid);
    }
    EXPECT_FALSE(EdMidi::isValidCheckSum(12, nullptr));
}

// The acknowledgement must fill the message completely. In the row followed by F7 the first five
// bytes are right and the last byte is F7 as well, so only the length tells it apart. The device
// number in the low half of 6n is free, as the rows for 0, 5 and 15 show.
TEST(EditorMidiMessages, BulkAcknowledgeIsExactlyFiveBytes) {
    struct Row {
        const char* name;
        EditorMidiBytes message;
        bool acknowledge;
    } const rows[] = {
        {"device 5", {0xF0, 0x43, 0x65, 0x02, 0xF7}, true},
        {"device 0", {0xF0, 0x43, 0x60, 0x02, 0xF7}, true},
        {"device 15", {0xF0, 0x43, 0x6F, 0x02, 0xF7}, true},
        {"followed by a byte", {0xF0, 0x43, 0x65, 0x02, 0xF7, 0x00}, false},
        {"followed by F7", {0xF0, 0x43, 0x65, 0x02, 0xF7, 0xF7}, false},
        {"four bytes", {0xF0, 0x43, 0x65, 0x02}, false},
        {"status 5n", {0xF0, 0x43, 0x55, 0x02, 0xF7}, false},
        {"not 02", {0xF0, 0x43, 0x65, 0x03, 0xF7}, false},
        {"another maker", {0xF0, 0x42, 0x65, 0x02, 0xF7}, false},
        {"no F7", {0xF0, 0x43, 0x65, 0x02, 0xF0}, false},
        {"nothing", {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditorMidiReceived const r(row.message);
        EXPECT_EQ(EdMidi::isBulkAcknowledge(r.length, r.bytes.get()), row.acknowledge);
    }
    EXPECT_FALSE(EdMidi::isBulkAcknowledge(5, nullptr));
}

// ---- the records -------------------------------------------------------------------------------

TEST(EditorMidiMessages, AddressAndBulkTypePairCompareEveryField) {
    // Each inequality changes one byte only, so a comparison that skipped a byte would fail here.
    EXPECT_EQ(EdMidi::Address(), EdMidi::Address(0, 0, 0));
    EXPECT_NE(EdMidi::Address(1, 2, 3), EdMidi::Address(1, 2, 4));
    EXPECT_NE(EdMidi::Address(1, 2, 3), EdMidi::Address(1, 3, 3));
    EXPECT_NE(EdMidi::Address(1, 2, 3), EdMidi::Address(0, 2, 3));
    EdMidi::Address copied(0x70, 0x00, 0x06);
    EdMidi::Address assigned;
    assigned = copied;
    EXPECT_EQ(assigned, copied);

    // A default pair holds address 00 00 00 and bulk type 13. Code that treats it as the empty
    // value relies on both, and the pairs below differ in just the type or just the address to
    // show that both are compared.
    EdMidi::AddressHasBulktype const none;
    EXPECT_EQ(none.address, EdMidi::Address());
    EXPECT_EQ(none.bulkType, 13);
    EdMidi::AddressHasBulktype const pair(EdMidi::Address(0x0E, 0x30, 0x00), 11);
    EdMidi::AddressHasBulktype copy = pair;
    EXPECT_EQ(copy, pair);
    EXPECT_NE(EdMidi::AddressHasBulktype(EdMidi::Address(0x0E, 0x30, 0x00), 12), pair);
    EXPECT_NE(EdMidi::AddressHasBulktype(EdMidi::Address(0x0E, 0x30, 0x01), 11), pair);
    copy = none;
    EXPECT_EQ(copy, none);
}

// ---- agreement with the model and the bulk library -------------------------------------------

TEST(EditorMidiMessages, HeadersAgreeWithTheModelsMessageBuffer) {
    // The model's buffer takes the finished status byte 0x11 and needs its F7 written as if it
    // were data. The editor's message starts from a template, adds the device number 1 and keeps
    // F7 at the end by itself. The two must still produce the same bytes.
    CMA_tollan::SysExMessageBuffer model(CMA_tollan::sysExHeaderFormat, 32);
    model.setHeader(0x11, 0x37, 0x02, 0x0E);
    model.setData(static_cast<unsigned char>(0x05));
    model.setData(static_cast<unsigned char>(0xF7));
    EditorMidiBytes const modelBytes(model.getMessage(), model.getMessage() + model.getWrittenLength());

    EdMidi::CParameterChange change;
    change.setAddress(EdMidi::Address(0x37, 0x02, 0x0E));
    change.setDeviceNumber(1);
    change.insertData(5);
    EXPECT_EQ(editorMidiMessageBytes(change), modelBytes);

    // A bulk dump of fewer than 128 bytes: same header, same checksum at the same place.
    EditorMidiBytes data;
    // 127 is the largest count that fits in the low count byte. The model's header call is given
    // only that one byte for the count, so the comparison holds only below 128.
    for (int i = 0; i < 127; ++i) data.push_back(static_cast<UINT8>((i * 5 + 3) & 0x7F));
    CMA_tollan::SysExMessageBuffer modelDump(nullptr, 200);
    modelDump.setHeader(0x03, static_cast<unsigned char>(data.size()), 0x0E, 0x30, 0x04);
    for (UINT8 v : data) modelDump.setData(static_cast<unsigned char>(v));
    EdMidi::CBulkDump dump;
    dump.setAddress(EdMidi::Address(0x0E, 0x30, 0x04));
    dump.setDeviceNumber(3);
    for (UINT8 v : data) dump.insertData(v);
    EditorMidiBytes const editor = editorMidiMessageBytes(dump);
    EditorMidiBytes const modelHead(modelDump.getMessage(), modelDump.getMessage() + modelDump.getWrittenLength());
    // The model's buffer holds header and data only, so it is two bytes shorter than the editor's
    // dump, which ends in checksum and F7. The ASSERT also protects std::equal below, which would
    // read past the editor's bytes if they were fewer.
    ASSERT_EQ(modelHead.size(), editor.size() - 2);
    EXPECT_TRUE(std::equal(modelHead.begin(), modelHead.end(), editor.begin()));
    EXPECT_EQ(CMA_tollan::getBulkSumValue(editor.data(), UINT32(editor.size())), editor[editor.size() - 2]);
    EXPECT_TRUE(CMA_tollan::bulkCheckSum(editor.data(), UINT32(editor.size())));
}

TEST(EditorMidiMessages, BulkLibraryAcceptsTheEditorsChecksumsAndAcknowledgement) {
    BDA_tollan::CheckSumCalculator calculator;
    // The counts lie on both sides of 128, where the high count byte comes into use, and include
    // 0.
    for (int count : {0, 1, 127, 128, 129, 500}) {
        EdMidi::CBulkDump dump;
        dump.setAddress(EdMidi::Address(0x08, 0x00, 0x00));
        // Needed for the count of 0, where no insertion follows to write the checksum. For the
        // other counts the first insertion replaces it.
        dump.setCheckSum();
        for (int i = 0; i < count; ++i) dump.insertData(static_cast<UINT8>((i * 13 + 1) & 0x7F));
        EXPECT_TRUE(calculator.isCorrectCheckSum(dump.message(), UINT32(dump.length()))) << count << " bytes";
        EXPECT_EQ(calculator.getBulkSumValue(dump.message()), dump.message()[dump.length() - 2]);
    }
    // The receiver gets null for its four arguments because it is only asked for its
    // acknowledgement message here and receives nothing.
    BDA_tollan::BulkDumpReceiver receiver(nullptr, nullptr, nullptr, nullptr);
    std::vector<UINT8> const& acknowledge = receiver.acknowledgeMessage();
    EXPECT_TRUE(EdMidi::isBulkAcknowledge(int(acknowledge.size()), acknowledge.data()));
}

// Mido is an independent parser, so it can catch framing errors that this file's own expectations
// share. The list has at least one message of each of the five kinds, with device numbers up to 15
// and the data values 0x00 and 0x7F at the ends of the range.
TEST(EditorMidiMessages, EveryBuiltMessageIsWellFramedForMido) {
    std::vector<EditorMidiBytes> messages;
    auto add = [&messages](const EdMidi::MessageSuperClass& m) { messages.push_back(editorMidiMessageBytes(m)); };

    EdMidi::CParameterChange change;
    change.setAddress(EdMidi::Address(0x37, 0x02, 0x0E));
    change.setDeviceNumber(1);
    change.insertData(5);
    add(change);
    EdMidi::CParameterChangeRequest changeRequest;
    changeRequest.setAddress(EdMidi::Address(0x70, 0x02, 0x00));
    changeRequest.setDeviceNumber(15);
    changeRequest.insertData(0x7F);
    changeRequest.insertData(0x00);
    add(changeRequest);
    EdMidi::CParameterRequest request;
    request.setAddress(EdMidi::Address(0x70, 0x00, 0x06));
    request.setDeviceNumber(4);
    add(request);
    EdMidi::CBulkDumpRequest bulkRequest;
    bulkRequest.setAddress(EdMidi::Address(0x0E, 0x30, 0x00));
    add(bulkRequest);
    EdMidi::CBulkDump emptyDump;
    emptyDump.setAddress(EdMidi::Address(0x11, 0x00, 0x00));
    emptyDump.setDeviceNumber(9);
    emptyDump.setCheckSum();
    add(emptyDump);
    EdMidi::CBulkDump dump;
    dump.setAddress(EdMidi::Address(0x00, 0x20, 0x00));
    // The values run from 0x7F down to 0 and then start again, staying within seven bits, since a
    // byte of 0x80 or more would be a MIDI status byte. With 200 bytes the count needs both its
    // bytes, 01 48.
    for (int i = 0; i < 200; ++i) dump.insertData(static_cast<UINT8>(0x7F - (i & 0x7F)));
    add(dump);

    cma_mido::MidoRun const run = cma_mido::parseWithMido(messages);
    ASSERT_TRUE(run.error.empty()) << run.error;
    // A missing mido makes the test fail rather than skip, so the check cannot drop out unnoticed.
    // The conditions go from the run itself to its output, so the first one reported is the
    // nearest to the cause.
    ASSERT_FALSE(run.midoMissing()) << "python3-mido is not installed";
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, cma_mido::sysExLines(messages));
}
