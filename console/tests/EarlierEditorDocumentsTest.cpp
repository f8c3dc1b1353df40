// The loaders of the earlier multi-part editors' documents and the rack voice
// file converter, on generated fixtures (EarlierEditorFixtures.h).
#include "console/EarlierEditorDocuments.h"
#include "EarlierEditorFixtures.h"
#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/memapi/tests/TestMemAPI.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "instrument/assistant/Assistant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <tuple>

namespace {

using earlier_fixture::EarlierBytes;
using earlier_fixture::MultiRecord;

// Records every parameter write; the last value of an address wins.
class EarlierRecordingMemory : public tollan_test::TestMemAPI {
public:
    // One recorded call, with the shorts widened to int. The channel argument is kept as part,
    // which is how the tests below address it.
    struct Write {
        int block, parameter, part, value;
        unsigned int flags;
        IMemAPI::EPostAction action;
    };
    // Every call in order, repeats included, so a test can check the flags and the action of each
    // write or that there was none.
    std::vector<Write> log;
    // Keyed by block, parameter and part. A later write to the same key replaces the earlier one.
    std::map<std::tuple<int, int, int>, int> values;

    // Only records. The base class is not called, and S_OK is returned whatever the address or
    // value.
    HRESULT MAPI_setIndParam(short block, short parameter, short channel, int value, unsigned int flags,
                             IMemAPI::EPostAction action) override {
        log.push_back({block, parameter, channel, value, flags, action});
        values[{block, parameter, channel}] = value;
        return S_OK;
    }
    // An empty optional means the address was never written, which the tests must tell apart from
    // a written 0. Comparing an empty optional with a number is false, so a missing write fails an
    // EXPECT_EQ as well.
    std::optional<int> value(int block, int parameter, int part) const {
        const auto it = values.find({block, parameter, part});
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    // Counts log entries, not addresses: two writes to the same parameter count as 2. Each
    // comparison adds 0 or 1.
    int writesToBlock(int block) const {
        int n = 0;
        for (const Write& w : log)
            n += w.block == block;
        return n;
    }
};

// Keeps the last name handed over and counts the calls, so a refused document can be shown to have
// delivered none.
class EarlierNameRecorder : public IEarlierMultiNameSink {
public:
    QByteArray name;
    int calls = 0;
    void setMultiName(const QByteArray& name10) override {
        name = name10;
        ++calls;
    }
};

// Loads a record through the whole document path of its kind.
struct EarlierLoad {
    // The results outlive the loader, which is a local of the constructor and is given pointers to
    // these two members.
    EarlierRecordingMemory memory;
    EarlierNameRecorder names;
    bool ok = false;

    // Builds the document, picks the loader that matches the record's kind and runs the load at
    // once. A test must check ok before it relies on what memory holds.
    explicit EarlierLoad(const MultiRecord& record) {
        const EarlierBytes doc = record.document();
        if (record.keyboard) {
            CKeyboardMultiPartLoader loader(&memory);
            loader.setNameSink(&names);
            ok = loader.load(doc);
        } else {
            CRackMultiPartLoader loader(&memory);
            loader.setNameSink(&names);
            ok = loader.load(doc);
        }
    }
};

// The parameter is true for the keyboard kind and false for the rack kind, so each TEST_P below
// runs once for either.
class EarlierBothKinds : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Kinds, EarlierBothKinds, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Keyboard" : "Rack"; });

TEST_P(EarlierBothKinds, DocumentOfAnyOtherSizeIsRefusedBeforeAnyWrite) {
    MultiRecord record(GetParam());
    const EarlierBytes doc = record.document();
    // The valid size of the kind that is not under test: a complete document of the other editor
    // has to be refused too.
    const std::size_t otherKind =
        GetParam() ? tollan_earlier::kRackDocumentSize : tollan_earlier::kKeyboardDocumentSize;
    // Nothing at all, a bare record without the rest of its document, one byte either side of the
    // right size, and the other kind's size.
    for (std::size_t size : {std::size_t(0), std::size_t(tollan_earlier::kMultiRecordSize), doc.size() - 1,
                             doc.size() + 1, otherKind}) {
        // The buffer starts as a true copy of the valid document, cut off or filled up with zeros,
        // so that the size is what differs and not the leading content.
        EarlierBytes bytes(size, 0);
        std::copy_n(doc.begin(), std::min(size, doc.size()), bytes.begin());
        EarlierRecordingMemory memory;
        EarlierNameRecorder names;
        // Both loaders are built and a base reference selects one. The cast gives the two branches
        // of the conditional a common type, so the reference binds to the loader itself and not to
        // a copy.
        CKeyboardMultiPartLoader keyboard(&memory);
        CRackMultiPartLoader rack(&memory);
        CEarlierMultiPartLoaderBase& loader =
            GetParam() ? static_cast<CEarlierMultiPartLoaderBase&>(keyboard) : rack;
        loader.setNameSink(&names);
        EXPECT_FALSE(loader.load(bytes)) << size;
        EXPECT_TRUE(memory.log.empty()) << size;
        EXPECT_EQ(names.calls, 0) << size;
        EXPECT_EQ(loader.findArpeggioPart(), -1) << "no record was taken";
    }
}

TEST_P(EarlierBothKinds, FieldsFollowTheOffsetTableAndIndexBeyondIsRefused) {
    MultiRecord record(GetParam());
    EarlierRecordingMemory memory;
    CKeyboardMultiPartLoader keyboard(&memory);
    CRackMultiPartLoader rack(&memory);
    CEarlierMultiPartLoaderBase& loader =
        GetParam() ? static_cast<CEarlierMultiPartLoaderBase&>(keyboard) : rack;
    QByteArray bytes;
    // Before any load both the read and the apply must answer false, even for index 0, which is
    // valid afterwards.
    EXPECT_FALSE(loader.fieldBytes(0, bytes)) << "no record yet";
    EXPECT_FALSE(loader.applyField(0));
    ASSERT_TRUE(loader.load(record.document()));
    const auto& offsets = record.offsets();
    // The table has one entry more than there are fields. The last one closes the last field, so
    // offsets[i + 1] - offsets[i] is a length for every i.
    ASSERT_EQ(loader.fieldCount(), int(offsets.size()) - 1);
    for (int i = 0; i < loader.fieldCount(); ++i) {
        ASSERT_TRUE(loader.fieldBytes(i, bytes)) << i;
        EXPECT_EQ(bytes.size(), offsets[i + 1] - offsets[i]) << i;
        // QByteArray holds char, which may be signed. Without the cast a byte from 0x80 upwards
        // could compare as a negative number.
        EXPECT_EQ(UINT8(bytes[0]), record.bytes[offsets[i]]) << i;
    }
    ASSERT_TRUE(loader.fieldBytes(record.partField(0), bytes));
    // A part's field is 58 bytes long for both kinds; the field checked next differs in length
    // between them.
    EXPECT_EQ(bytes.size(), 58);
    ASSERT_TRUE(loader.fieldBytes(record.byte0Field(), bytes));
    EXPECT_EQ(bytes.size(), GetParam() ? 246 : 379);
    // One below the range, the first index past the end, and one far outside it.
    for (int bad : {-1, loader.fieldCount(), 100}) {
        EXPECT_FALSE(loader.applyField(bad)) << bad;
        EXPECT_FALSE(loader.fieldBytes(bad, bytes)) << bad;
    }
    // A skipped field answers true and writes nothing.
    memory.log.clear();
    EXPECT_TRUE(loader.applyField(1));
    EXPECT_TRUE(memory.log.empty());
}

// Looks at the whole log rather than the final values, so a single write with other flags or
// another action fails even if a later one replaces it.
TEST_P(EarlierBothKinds, EveryWriteUsesPostActionOneAndTheRecordTail) {
    MultiRecord record(GetParam());
    EarlierLoad load(record);
    ASSERT_TRUE(load.ok);
    ASSERT_FALSE(load.memory.log.empty());
    for (const auto& w : load.memory.log) {
        EXPECT_EQ(w.action, IMemAPI::EPostAction_Default);
        EXPECT_EQ(w.flags, 0u);
    }
    EXPECT_EQ(load.names.name, QByteArray("FixtureMlt"));
}

TEST_P(EarlierBothKinds, ReceiveChannelAboveFifteenBecomesSixteen) {
    struct Case {
        UINT8 byte;
        int channel;
    };
    // 15 is the last channel taken as it is, and 16 and above all give 16. 0x80 and 0xFF check
    // that the byte is compared as unsigned: read as signed they would be negative and slip under
    // the limit.
    const Case cases[] = {{0, 0}, {15, 15}, {16, 16}, {17, 16}, {127, 16}, {0x80, 16}, {0xFF, 16}};
    for (const Case& c : cases) {
        MultiRecord record(GetParam());
        record.part(4, 3) = c.byte;
        EarlierLoad load(record);
        ASSERT_TRUE(load.ok);
        EXPECT_EQ(load.memory.value(47, 2, 4), c.channel) << int(c.byte);
        // Part 5 was not changed, and the fixture gives it its own index as channel.
        EXPECT_EQ(load.memory.value(47, 2, 5), 5) << "other parts keep their own";
    }
}

TEST(EarlierVoiceSelection, OldBanksMapToThisInstrumentsBanks) {
    struct Case {
        int msb, lsb, program;
        int newMsb, newLsb, newProgram;
    };
    // Programs count from 0 here, while the notes beside the rows count from 1: program 126 in the
    // row {63, 0, 126} is the 127 of its note.
    const Case cases[] = {
        {63, 7, 5, 63, 9, 5}, // old user bank -> user bank 9, same program
        {63, 6, 0, 63, 8, 0},       {63, 8, 127, 63, 10, 127},
        {63, 40, 12, 63, 40, 12},   // user drum bank unchanged
        {63, 0, 0, 63, 0, 0},       // (63,0,1) -> (63,0,1)
        {63, 0, 126, 63, 0, 82},    // (63,0,127) -> (63,0,83)
        {63, 1, 0, 63, 0, 82},      // (63,1,1) -> (63,0,83)
        {63, 32, 63, 63, 32, 0},    // (63,32,64) -> (63,32,1)
        {0, 0, 5, 0, 0, 5},         // no row: unchanged
        {63, 32, 100, 63, 32, 100}, // beyond the 64 drum rows: unchanged
    };
    for (const Case& c : cases) {
        tollan_earlier::TVoiceSelection out;
        // An address without a table row still answers true and comes back unchanged; false is
        // kept for numbers out of range, as checked at the end.
        ASSERT_TRUE(tollan_earlier::convertVoiceSelection(c.msb, c.lsb, c.program, out));
        EXPECT_EQ(std::tie(out.msb, out.lsb, out.program), std::tie(c.newMsb, c.newLsb, c.newProgram))
            << c.msb << "/" << c.lsb << "/" << c.program;
    }
    tollan_earlier::TVoiceSelection out;
    // A negative number in each of the three places, then a bank number above 127. The first
    // element names std::tuple, which fixes the type of the braced ones after it.
    for (auto [msb, lsb, program] : {std::tuple{-1, 0, 0}, {63, -128, 0}, {63, 0, -1}, {128, 0, 0}})
        EXPECT_FALSE(tollan_earlier::convertVoiceSelection(msb, lsb, program, out)) << msb << lsb << program;
}

TEST(EarlierVoiceSelection, TableHasItsBanksInOrder) {
    const auto table = tollan_earlier::voiceNumberTable();
    ASSERT_EQ(table.size(), 832u);
    // Six banks of 128 rows, with programs counted from 1. Row 130 is bank 130 / 128 = 1, program
    // 130 % 128 + 1 = 3.
    for (int i = 0; i < 768; ++i) {
        EXPECT_EQ(table[i].oldMsb, 63);
        EXPECT_EQ(table[i].oldLsb, i / 128);
        EXPECT_EQ(table[i].oldProgram1, i % 128 + 1);
    }
    // The last 64 rows are the drum bank, programs 1 to 64. This is why program 100 of bank 32
    // finds no row in the test above.
    for (int i = 768; i < 832; ++i) {
        EXPECT_EQ(table[i].oldLsb, 32);
        EXPECT_EQ(table[i].oldProgram1, i - 768 + 1);
    }
}

TEST_P(EarlierBothKinds, PartVoiceIsWrittenAfterConversionAndOutOfRangeBankIsNotSelected) {
    MultiRecord record(GetParam());
    record.part(2, 0) = 63;
    record.part(2, 1) = 7;
    record.part(2, 2) = 33;
    // As a signed byte 0xC0 is -64, which the conversion refuses, so no voice parameter may be
    // written for part 9.
    record.part(9, 0) = 0xC0; // reads as a negative bank number
    EarlierLoad load(record);
    ASSERT_TRUE(load.ok);
    EXPECT_EQ(load.memory.value(45, 1, 2), 63);
    EXPECT_EQ(load.memory.value(45, 2, 2), 9);
    // The program stays 33, because only the bank number moves for this user bank, from 7 to 9.
    EXPECT_EQ(load.memory.value(45, 3, 2), 33);
    EXPECT_FALSE(load.memory.value(45, 1, 9).has_value());
    EXPECT_FALSE(load.memory.value(45, 3, 9).has_value());
    EXPECT_EQ(load.memory.value(47, 2, 9), 9) << "the rest of the part is still applied";
}

TEST_P(EarlierBothKinds, PartFieldBytesReachTheirParameters) {
    MultiRecord record(GetParam());
    const int p = 11;
    record.part(p, 4) = 2;   // part mode
    record.part(p, 13) = 90; // volume
    record.part(p, 16) = 4;
    record.part(p, 17) = 3;    // detune 4*16+3
    record.part(p, 23) = 0xF6; // cutoff -10
    // Bits 2 and 6. Below, parameters 25 and 29 must be 1 while 24 and 26 stay 0, so a mask that
    // is off by one bit shows up.
    record.part(p, 31) = 0x04 | 0x40;
    record.part(p, 32) = 0x08;
    record.part(p, 33) = 0x04 | 0x40;
    record.part(p, 42) = 77;
    // 300 and, further down, 1000 do not fit into one byte, so a loader that read only one of the
    // two bytes would fail.
    record.set14(record.part(p, 46), 300);
    record.set14(record.part(p, 54), 1000);
    record.part(p, 56) = 40;
    EarlierLoad load(record);
    ASSERT_TRUE(load.ok);
    // Reads the last value written for part 11. It returns the optional, so a parameter that was
    // never written fails its check.
    auto v = [&](int block, int parameter) { return load.memory.value(block, parameter, p); };
    EXPECT_EQ(v(47, 3), 2);
    EXPECT_EQ(v(47, 12), 90);
    EXPECT_EQ(v(47, 14), 67);
    EXPECT_EQ(v(47, 53), -10);
    EXPECT_EQ(v(47, 24), 0);
    EXPECT_EQ(v(47, 25), 1);
    EXPECT_EQ(v(47, 26), 0);
    EXPECT_EQ(v(47, 29), 1);
    EXPECT_EQ(v(47, 32), 1);
    EXPECT_EQ(v(47, 30), 0);
    EXPECT_EQ(v(47, 34), 1); // byte 33 bit 2
    EXPECT_EQ(v(47, 38), 1); // byte 33 bit 6
    EXPECT_EQ(v(47, 35), 0);
    EXPECT_EQ(v(47, 49), 77);
    EXPECT_EQ(v(46, 1), 300);
    EXPECT_EQ(v(46, 6), 1000);
    EXPECT_EQ(v(46, 7), 40);
}

TEST_P(EarlierBothKinds, DetuneKeepsTheLowByteOfSignedArithmetic) {
    MultiRecord record(GetParam());
    record.part(0, 16) = 0xFF; // -1
    record.part(0, 17) = 0x02;
    EarlierLoad load(record);
    // -1 * 16 + 2 is -14, and its low byte is 242. That is what must be written, not the negative
    // number.
    EXPECT_EQ(load.memory.value(47, 14, 0), (-16 + 2) & 0xFF);
}

TEST_P(EarlierBothKinds, MasterEqShapeTwoOnlyForTheKeyboardKind) {
    MultiRecord record(GetParam());
    // Each byte holds 10 plus its own index, so a value tells which byte it came from: 22 is byte
    // 12 and 29 is byte 19.
    for (int i = 0; i < 20; ++i)
        record.masterEq(i) = UINT8(10 + i);
    EarlierLoad load(record);
    ASSERT_TRUE(load.ok);
    EXPECT_EQ(load.memory.value(42, 1, 0), 10);
    EXPECT_EQ(load.memory.value(42, 11, 0), 20);
    // Parameter 11 takes byte 10 and parameter 12 takes byte 12. After the second gap parameter 15
    // takes byte 16, so from there the byte index is one ahead of the parameter.
    EXPECT_EQ(load.memory.value(42, 12, 0), 22) << "byte 11 is not read";
    EXPECT_EQ(load.memory.value(42, 15, 0), 26) << "byte 15 is not read";
    EXPECT_EQ(load.memory.value(42, 18, 0), 29);
    if (GetParam())
        EXPECT_EQ(load.memory.value(42, 8, 0), 17);
    else
        EXPECT_FALSE(load.memory.value(42, 8, 0).has_value());
}

TEST_P(EarlierBothKinds, CommonFieldControlNumbersSwitchesAndLastField) {
    MultiRecord record(GetParam());
    record.common(69) = 33;
    record.common(70) = 44;
    record.common(88) = 16;
    // Bytes 91 and 92 hold different values because they arrive crosswise: byte 91 goes to
    // parameter 21 and byte 92 to parameter 20.
    record.common(91) = 5;
    record.common(92) = 4;
    record.common(94) = 19;
    // Insertion switches: parts 0, 6 (byte 99), 7 (byte 98), 15 (byte 97 bit 1).
    record.common(99) = 0x41;
    record.common(98) = 0x01;
    record.common(97) = 0x02;
    record.at(record.byte0Field(), 0) = 3;
    EarlierLoad load(record);
    ASSERT_TRUE(load.ok);
    EXPECT_EQ(load.memory.value(37, 27, 0), 33);
    EXPECT_EQ(load.memory.value(37, 28, 0), 44);
    EXPECT_EQ(load.memory.value(1, 17, 0), 16);
    EXPECT_EQ(load.memory.value(1, 20, 0), 4);
    EXPECT_EQ(load.memory.value(1, 21, 0), 5);
    EXPECT_EQ(load.memory.value(1, 15, 0), 19);
    EXPECT_EQ(load.memory.value(37, 22, 0), 3);
    // All sixteen parts are checked, since a part that is off must have an explicit 0 written and
    // not be left out.
    for (int p = 0; p < 16; ++p) {
        const bool on = p == 0 || p == 6 || p == 7 || p == 15;
        EXPECT_EQ(load.memory.value(47, 55, p), on ? 1 : 0) << p;
    }
}

TEST_P(EarlierBothKinds, ArpeggioUnusedWritesNoArpeggioParameter) {
    MultiRecord record(GetParam());
    // This byte at 0 turns the arpeggio off for the whole record, and it must win over the mark
    // set on part 3.
    record.common(22) = 0;
    record.part(3, 31) = 0x02; // would be the arpeggio part
    record.set14(record.common(20), 500);
    EarlierLoad load(record);
    ASSERT_TRUE(load.ok);
    EXPECT_EQ(load.memory.writesToBlock(51), 0);
    EXPECT_EQ(load.memory.writesToBlock(53), 0);
    EXPECT_EQ(load.memory.writesToBlock(54), 0);
    // Without a memory object load() still takes the record, which is enough to ask for the
    // arpeggio part.
    CKeyboardMultiPartLoader keyboard(nullptr);
    CRackMultiPartLoader rack(nullptr);
    CEarlierMultiPartLoaderBase& loader =
        GetParam() ? static_cast<CEarlierMultiPartLoaderBase&>(keyboard) : rack;
    ASSERT_TRUE(loader.load(record.document()));
    EXPECT_EQ(loader.findArpeggioPart(), -1);
}

TEST_P(EarlierBothKinds, ArpeggioGoesToTheLastMarkedPart) {
    MultiRecord record(GetParam());
    record.common(22) = 1;
    record.part(3, 31) = 0x02;
    // Parts 3 and 12 both carry bit 0x02 and the later one wins. The extra bit 0x04 must not
    // disturb the test for the mark, nor count as one on part 14.
    record.part(12, 31) = 0x02 | 0x04;
    record.part(14, 31) = 0x04; // other bits only
    CKeyboardMultiPartLoader keyboard(nullptr);
    CRackMultiPartLoader rack(nullptr);
    CEarlierMultiPartLoaderBase& loader =
        GetParam() ? static_cast<CEarlierMultiPartLoaderBase&>(keyboard) : rack;
    ASSERT_TRUE(loader.load(record.document()));
    EXPECT_EQ(loader.findArpeggioPart(), 12);

    // The arpeggio is in use here, but no part carries the mark, so there is no part to write it
    // to.
    MultiRecord none(GetParam());
    none.common(22) = 1;
    EarlierLoad load(none);
    EXPECT_EQ(load.memory.writesToBlock(53), 0) << "no part marked";
}

TEST_P(EarlierBothKinds, ArpeggioTypeEqualToThirdAssignedSetsIndexTwo) {
    MultiRecord record(GetParam());
    record.common(22) = 1;
    record.part(5, 31) = 0x02;
    record.common(17) = 1;
    record.common(18) = 9;
    // Bytes 23 to 33 hold 1 to 11 and go to parameters 5 to 15 of block 53. The first and the last
    // of them are checked below.
    for (int i = 0; i < 11; ++i)
        record.common(23 + i) = UINT8(i + 1);
    record.set14(record.common(34), 200);
    record.set14(record.common(38), 129);
    // The third entry equals the type set in the record, so the index becomes 2 and the five
    // assigned types stay as they are.
    const int assigned[5] = {1000, 2000, 1234, 1500, 7};
    for (int i = 0; i < 5; ++i)
        record.set14(record.common(42 + 2 * i), assigned[i]);
    record.set14(record.common(20), 1234);
    EarlierLoad load(record);
    ASSERT_TRUE(load.ok);
    // The index is written for part 0 although the arpeggio belongs to part 5; the types
    // themselves are written for part 5.
    EXPECT_EQ(load.memory.value(51, 7, 0), 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(load.memory.value(54, 1 + i, 5), assigned[i]) << i;
    EXPECT_EQ(load.memory.value(53, 1, 5), 1);
    EXPECT_EQ(load.memory.value(53, 2, 5), 1);
    EXPECT_EQ(load.memory.value(53, 3, 5), 9);
    EXPECT_EQ(load.memory.value(53, 5, 5), 1);
    EXPECT_EQ(load.memory.value(53, 15, 5), 11);
    EXPECT_EQ(load.memory.value(53, 16, 5), 200);
    EXPECT_EQ(load.memory.value(53, 18, 5), 129);
    EXPECT_EQ(load.memory.value(51, 1, 5), 1);
    // Block 53 belongs to the marked part alone, so part 0 must have received nothing.
    EXPECT_FALSE(load.memory.value(53, 1, 0).has_value());
}

TEST_P(EarlierBothKinds, ArpeggioTypeNotAssignedReplacesTheFirstAndIndexZero) {
    MultiRecord record(GetParam());
    record.common(22) = 1;
    record.part(0, 31) = 0x02;
    for (int i = 0; i < 5; ++i)
        record.set14(record.common(42 + 2 * i), 10 + i);
    // 999 is none of the assigned 10 to 14. It takes the place of the first, the second keeps 11,
    // and the index points at the replaced entry.
    record.set14(record.common(20), 999);
    EarlierLoad load(record);
    ASSERT_TRUE(load.ok);
    EXPECT_EQ(load.memory.value(54, 1, 0), 999);
    EXPECT_EQ(load.memory.value(54, 2, 0), 11);
    EXPECT_EQ(load.memory.value(51, 7, 0), 0);
}

// ---- Converter --------------------------------------------------------------------------------

UINT32 earlierRead32(const EarlierBytes& b, UINT32 at) {
    // Most significant byte first. The bytes are widened before the shift, because a byte from
    // 0x80 upwards shifted by 24 would not fit a signed int. The caller must keep at + 3 inside
    // the buffer.
    return (UINT32(b[at]) << 24) | (UINT32(b[at + 1]) << 16) | (UINT32(b[at + 2]) << 8) | b[at + 3];
}
std::string earlierText(const EarlierBytes& b, UINT32 at, UINT32 n) {
    // The length is given explicitly, so zero bytes inside the text are kept and compared instead
    // of ending it.
    return std::string(reinterpret_cast<const char*>(&b[at]), n);
}

TEST(EarlierRackConverter, ValidFileGivesImageAWithBanksAAndBAndImageBWithBankC) {
    using C = CK9EToK7EConverter;
    // A kind-7 file: the voice file followed by more of its own.
    EarlierBytes kind7 = earlier_fixture::rackVoiceFile();
    kind7.resize(kind7.size() + 4096, 0x11);
    // Only the leading voice file is passed on. The converter wants exactly kInputSize bytes and
    // would refuse the longer file as a whole.
    const std::span<const UINT8> head(kind7.data(), C::kInputSize);
    // The fill is not zero, so the places expected to be 0 below prove that the converter cleared
    // them.
    EarlierBytes a(C::kImageSize, 0xEE), b(C::kImageSize, 0xEE);
    ASSERT_EQ(C::instance().convert(head, a, b), 1);

    EXPECT_EQ(earlierText(a, 0, 32), "B3162 VCE EDITORVer 01.00       ");
    EXPECT_EQ(earlierText(a, 48, 4), "QTLB");
    EXPECT_EQ(a[40], 0);
    // The entries from offset 128 are 8 bytes each, four of text and a 32-bit number. Number 6
    // gives 0x7B00, where the normal voices' data records begin.
    EXPECT_EQ(earlierText(a, 128 + 8 * 6, 4), "DNVC");
    EXPECT_EQ(earlierRead32(a, 128 + 8 * 6 + 4), 0x7B00u);
    EXPECT_EQ(earlierRead32(a, 128 + 8 * 9 + 4), 0x7F960u);
    EXPECT_EQ(earlierText(a, 0x240, 4), "ENVC");
    // 32 bytes of head and 256 entries of 32 bytes: 0x20 + 0x2000. From 0x240 this reaches 0x2260,
    // the end used when the two images are compared.
    EXPECT_EQ(earlierRead32(a, 0x244), 0x2020u);
    EXPECT_EQ(a[0x248], 0xFF);
    // 0x420 bytes before the first drum block plus 32 blocks of 0x13D0 bytes make 0x27E20.
    EXPECT_EQ(earlierRead32(a, 0x45B24), 0x27E20u);
    EXPECT_EQ(a[0x200], 0) << "EROT holds nothing";

    // First normal entry: name, number, size, record offset.
    EXPECT_EQ(earlierText(a, 0x260, 16), std::string("A000      \0\0\0\0\0\0", 16));
    EXPECT_EQ(earlierRead32(a, 0x270), 0x80000u);
    // 0x3B4 is 948, the used part of a block. The blocks lie 0x3C0 = 960 bytes apart, which leaves
    // the 12 bytes checked further down.
    EXPECT_EQ(earlierRead32(a, 0x274), 0x3B4u);
    EXPECT_EQ(earlierRead32(a, 0x278), 0x20u);
    // Entry 128 is bank B's first voice.
    const UINT32 e128 = 0x260 + 128 * 32;
    EXPECT_EQ(earlierText(a, e128, 4), "B000");
    EXPECT_EQ(earlierRead32(a, e128 + 16), 0x90000u);
    // Record offsets advance by 32 and start at 32, so entry n has 32 * (n + 1); for entry 128
    // that is 32 * 129.
    EXPECT_EQ(earlierRead32(a, e128 + 24), 0x20u * 129);
    // The number starts again at 0x90000 with bank B, so the last entry, 255, is 127 above it.
    EXPECT_EQ(earlierRead32(a, 0x260 + 255 * 32 + 16), 0x9007Fu);
    // Data record of voice 5 and its block.
    EXPECT_EQ(earlierRead32(a, 0x7B20 + 5 * 32 + 8), 0x2020u + 0x3C0u * 5);
    const EarlierBytes file = earlier_fixture::rackVoiceFile();
    // The same voice in the source file and in the image. The two step sizes differ, so each side
    // needs its own offset.
    const UINT32 src = C::kBankOffsets[0] + 5 * C::kNormalVoiceSize;
    const UINT32 dst = C::kNormalBlocksAt + 5 * C::kNormalBlockSize;
    EXPECT_EQ(earlierText(a, dst, 10), "A005      ");
    EXPECT_EQ(a[dst + 52], 2);
    EXPECT_EQ(a[dst + 100], file[src + 100]) << "second common block copied";
    EXPECT_EQ(a[dst + 311], file[src + 311]);
    // Element 2 starts at 312 in the block, from 316 + 2 * 159 in the voice.
    const UINT32 el2 = dst + 312 + 2 * 159;
    // Elements are 159 bytes apart on both sides but begin 4 bytes earlier in the block, at 312
    // instead of 316.
    EXPECT_EQ(a[el2 + 0], file[src + 316 + 2 * 159]);
    EXPECT_EQ(a[el2 + 2], 2);
    EXPECT_EQ(a[el2 + 5], 1);
    EXPECT_EQ(a[el2 + 19], 127);
    EXPECT_EQ(a[el2 + 23], 0);
    EXPECT_EQ(a[el2 + 24], file[src + 316 + 2 * 159 + 24]);
    // 312 + 4 * 159 = 948, so this is the first byte after four elements.
    EXPECT_EQ(a[dst + 948], 0) << "12 bytes not set";

    // Drums.
    EXPECT_EQ(earlierText(a, 0x2280 + 3 * 32, 6), "DRUM03");
    EXPECT_EQ(earlierRead32(a, 0x2280 + 3 * 32 + 16), 3u);
    // A drum voice uses 0x13C9 bytes while its blocks lie 0x13D0 apart, so 7 bytes remain at the
    // end of each block.
    EXPECT_EQ(earlierRead32(a, 0x2280 + 3 * 32 + 20), 0x13C9u);
    EXPECT_EQ(earlierRead32(a, 0x45B40 + 3 * 32 + 8), 0x420u + 0x13D0u * 3);
    const UINT32 drum = C::kDrumBlocksAt + 3 * C::kDrumBlockSize;
    // The keys follow 82 and then 183 bytes of the drum block and are 50 bytes apart, so key0 + 50
    // is the second key.
    const UINT32 key0 = drum + 82 + 183;
    EXPECT_EQ(a[key0 + 8], 63);
    EXPECT_EQ(a[key0 + 9], 16);
    EXPECT_EQ(a[key0 + 50 + 8], 5) << "a key with a value keeps it";
    EXPECT_EQ(a[key0 + 50 + 9], 0);

    // Image B: bank C in the first 128, bank B and the drums as in A.
    EXPECT_EQ(earlierText(b, 0x260, 10), "C000      ");
    // Bank C takes over bank A's place together with its numbers, so its first voice is 0x80000
    // again.
    EXPECT_EQ(earlierRead32(b, 0x270), 0x80000u);
    EXPECT_EQ(earlierText(b, C::kNormalBlocksAt + 127 * C::kNormalBlockSize, 4), "C127");
    EXPECT_TRUE(std::equal(a.begin() + e128, a.begin() + 0x2260, b.begin() + e128));
    // From block 128 to the very end the images must be equal, which takes in the blocks of bank B
    // and everything behind them.
    EXPECT_TRUE(std::equal(a.begin() + C::kNormalBlocksAt + 128 * C::kNormalBlockSize, a.end(),
                           b.begin() + C::kNormalBlocksAt + 128 * C::kNormalBlockSize));
}

TEST(EarlierRackConverter, ConversionIsTheSameOnEveryCallAndWithoutImageB) {
    using C = CK9EToK7EConverter;
    const EarlierBytes file = earlier_fixture::rackVoiceFile();
    // The two images start with different content, zeros and 0x33. They can only be equal
    // afterwards if every byte was set or cleared by the conversion.
    EarlierBytes first(C::kImageSize), second(C::kImageSize, 0x33);
    ASSERT_EQ(
        C::instance().convert(file.data(), UINT32(file.size()), first.data(), UINT32(first.size()), nullptr),
        1);
    // Same conversion through the span form. An empty span stands for no image B, as the null
    // pointer does in the call above.
    ASSERT_EQ(C::instance().convert(file, second, {}), 1);
    EXPECT_EQ(first, second);
}

TEST(EarlierRackConverter, WrongSizesOrHeaderAreRefusedAndNothingIsWritten) {
    using C = CK9EToK7EConverter;
    const EarlierBytes good = earlier_fixture::rackVoiceFile();
    struct Case {
        const char* name;
        std::size_t inputSize;
        std::size_t imageASize;
        std::size_t imageBSize;
        int headerByte; // -1: keep; else the byte put at offset 15 (the header's zero)
        int firstByte;
    };
    const Case cases[] = {
        {"short input", C::kInputSize - 1, C::kImageSize, C::kImageSize, -1, -1},
        {"long input", C::kInputSize + 1, C::kImageSize, C::kImageSize, -1, -1},
        {"empty input", 0, C::kImageSize, C::kImageSize, -1, -1},
        {"short image A", C::kInputSize, C::kImageSize - 1, C::kImageSize, -1, -1},
        {"short image B", C::kInputSize, C::kImageSize, C::kImageSize - 32, -1, -1},
        {"header not ended", C::kInputSize, C::kImageSize, C::kImageSize, 'X', -1},
        {"header text differs", C::kInputSize, C::kImageSize, C::kImageSize, -1, 'C'},
    };
    for (const Case& c : cases) {
        // The input is a copy of the good file, cut short or with a zero added, so each row breaks
        // just the one condition it names.
        EarlierBytes input(c.inputSize, 0);
        std::copy_n(good.begin(), std::min(c.inputSize, good.size()), input.begin());
        // Only rows with a full-size input set these bytes. The empty input keeps both at -1,
        // otherwise the index would lie outside the buffer.
        if (c.headerByte >= 0) input[15] = UINT8(c.headerByte);
        if (c.firstByte >= 0) input[0] = UINT8(c.firstByte);
        EarlierBytes a(c.imageASize, 0xEE), b(c.imageBSize, 0xEE);
        EXPECT_EQ(C::instance().convert(input, a, b), 0) << c.name;
        // Both images must keep their fill, also when only one of them has the wrong size: the
        // checks have to come before the first write.
        EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](UINT8 x) { return x == 0xEE; })) << c.name;
        EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](UINT8 x) { return x == 0xEE; })) << c.name;
    }
    EarlierBytes a(C::kImageSize);
    // A null input or a null image A is refused even with the right size beside it. Only image B
    // may be missing.
    EXPECT_EQ(C::instance().convert(nullptr, C::kInputSize, a.data(), C::kImageSize, nullptr), 0);
    EXPECT_EQ(C::instance().convert(good.data(), C::kInputSize, nullptr, C::kImageSize, nullptr), 0);
}

// ---- Through the editor's own object ------------------------------------------------------------

// One object for the suite; each test loads a whole document before reading.
class EarlierOnTheEditor : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Created once for all tests of the suite, so its parameters carry over from one test to
        // the next.
        object = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
        if (object->companion()) object->companion()->stopThreads();
        object->vornAssistant()->cmaAssistant()->coreModel.multi()->initialize(false);
    }
    static void TearDownTestSuite() {
        // The object is given up through its own Release() and not with delete; the pointer is
        // cleared so that nothing uses it afterwards.
        object->Release();
        object = nullptr;
    }
    static int get(short block, short parameter, short part) {
        SINT32 result = 0;
        return object->MAPI_getIndParam(block, parameter, part, false, &result);
    }
    static inline VornIMemAPI_tollan* object = nullptr;
};

TEST_F(EarlierOnTheEditor, KeyboardDocumentSetsNameChannelAndUserBank) {
    MultiRecord record(true);
    std::memcpy(record.bytes.data(), "Earlier 01", 10);
    // Above the limit, so channel 16 is expected below.
    record.part(3, 3) = 17;
    record.part(2, 0) = 63;
    record.part(2, 1) = 7;
    record.part(2, 2) = 33;
    record.common(22) = 0;
    record.part(1, 31) = 0x02;
    // Read before the load, because their values are not known here. With the arpeggio unused the
    // load must leave both as they were, although part 1 carries the mark.
    const int arpSwitchBefore = get(53, 1, 1);
    const int arpTypeBefore = get(54, 1, 1);
    CKeyboardMultiPartLoader loader(object);
    ASSERT_TRUE(loader.load(record.document()));
    QString name;
    // No name sink was set on this loader, so the name has to reach the object by the loader's own
    // way.
    ASSERT_EQ(object->MAPI_getStringParam(36, 1, 0, name), S_OK);
    EXPECT_EQ(name.trimmed(), QStringLiteral("Earlier 01"));
    EXPECT_EQ(get(47, 2, 3), 16);
    EXPECT_EQ(get(45, 1, 2), 63);
    EXPECT_EQ(get(45, 2, 2), 9);
    EXPECT_EQ(get(45, 3, 2), 33);
    EXPECT_EQ(get(53, 1, 1), arpSwitchBefore);
    EXPECT_EQ(get(54, 1, 1), arpTypeBefore);
}

} // namespace
