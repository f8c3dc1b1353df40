/*
 * Pins down the byte form of a voice clipboard block: what encodeVoiceClipboard writes, what
 * decodeVoiceClipboard takes back and where readVoiceClipboard is stricter. Many blocks are
 * assembled byte by byte with RawBlock, so an error shared by encoder and decoder cannot cancel
 * itself out. A table of broken blocks runs through both readers, which must leave the caller's
 * clipboard as it was when they refuse. The last two tests compare with a Python script: one reads
 * a block file that must exist before the run, the other hands over a written block with the
 * output expected for it.
 */
#include "addons/maineditor/tree/VoiceClipboard.h"
#include "framework/utilities/testing/OutsideCheck.h"
#include "framework/utilities/testing/TestsFolder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>
#include <initializer_list>
#include <string>

namespace {

using namespace NS_MainEditor_tollan;

// Bytes put together by hand, independently of the writer.
struct RawBlock {
    QByteArray bytes;

    // Appends the least significant byte first, so 0x11223344 becomes 44 33 22 11 whatever the
    // byte order of the machine. The block itself is returned, so a whole block can be written as
    // one chain.
    RawBlock& u32(UINT32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.append(char(UINT8(value >> (8 * i))));
        return *this;
    }
    RawBlock& u8(UINT8 value)
    {
        bytes.append(char(value));
        return *this;
    }
    // The length is passed in rather than measured, so a test can include the zero byte, leave it
    // out or cut the name short.
    RawBlock& text(const char* value, int length)
    {
        bytes.append(value, length);
        return *this;
    }
    // Sixteen bytes: source, the whole-bank byte, three zero bytes of which the last two are
    // reserved, the drum word and the count. The count is written as given and not compared with
    // the records that follow, which lets a test announce too many.
    RawBlock& header(UINT32 count, UINT8 whole = 0, UINT32 drum = 0)
    {
        return u32(0x11223344).u8(whole).u8(0).u8(0).u8(0).u32(drum).u32(count);
    }
    // A record of bank, number, the name with its zero byte and data bytes 1..d.
    RawBlock& record(UINT32 bank, UINT32 number, const char* name, int dataLength)
    {
        // The zero byte counts in the stored name length: "0:0:A" is written with length 6.
        const int n = int(std::strlen(name)) + 1;
        u32(bank).u32(number).u32(UINT32(n)).u32(UINT32(dataLength)).text(name, n);
        for (int i = 0; i < dataLength; ++i)
            u8(UINT8(i + 1));
        return *this;
    }
};

// Leaves the hole flag at its default, so tests that need a hole build that record themselves.
VoiceClipboardRecord voice(UINT32 bank, UINT32 number, const char* name, QByteArray data)
{
    VoiceClipboardRecord record;
    record.bank = bank;
    record.number = number;
    record.name = name;
    record.data = std::move(data);
    return record;
}

TEST(VoiceClipboardTest, OneVoiceIsItsGoldenBytes)
{
    VoiceClipboard clip;
    clip.source = 0x11223344;
    clip.records.push_back(voice(9, 5, "3:0:MyPad", QByteArray("\x01\x02\x03\x04", 4)));
    const QByteArray bytes = encodeVoiceClipboard(clip);

    // The first four groups are the header, the next four the record head. Length 0a is the nine
    // characters of the name plus its zero byte, which the 10 passed below takes from the
    // literal's own terminator.
    const QByteArray golden = QByteArray::fromHex("44332211"
                                                  "00000000"
                                                  "00000000"
                                                  "01000000"
                                                  "09000000"
                                                  "05000000"
                                                  "0a000000"
                                                  "04000000") +
                              QByteArray("3:0:MyPad", 10) + QByteArray("\x01\x02\x03\x04", 4);
    // 16 header bytes, 16 of record head, 10 of name and 4 of data make 46.
    ASSERT_EQ(bytes.size(), 16 + 16 + 10 + 4);
    EXPECT_EQ(bytes.toHex(), golden.toHex());

    VoiceClipboard back;
    ASSERT_EQ(decodeVoiceClipboard(bytes, back), VoiceClipboardError::None);
    EXPECT_EQ(back, clip);
}

TEST(VoiceClipboardTest, WholeDrumBankKeepsRowOrderAndFlags)
{
    VoiceClipboard clip;
    clip.source = 0xCAFE0001;
    clip.wholeBank = 1;
    clip.drum = 1;
    // Length and fill differ from row to row, from 20 times 'a' for number 0 to 27 times 'h' for
    // number 7, so swapped or shifted records cannot compare equal.
    for (UINT32 number = 0; number < 8; ++number)
        clip.records.push_back(voice(13, number, "7:2:Kit", QByteArray(int(20 + number), char('a' + number))));
    const QByteArray bytes = encodeVoiceClipboard(clip);
    EXPECT_EQ(UINT8(bytes[4]), 1);
    EXPECT_EQ(UINT8(bytes[5]), 0);
    EXPECT_EQ(bytes.mid(6, 2), QByteArray(2, '\0'));
    // The drum flag is a full 32-bit word at offset 8, unlike the single-byte flag at offset 4.
    // The count of 8 follows at offset 12.
    EXPECT_EQ(bytes.mid(8, 4), QByteArray("\x01\0\0\0", 4));
    EXPECT_EQ(bytes.mid(12, 4), QByteArray("\x08\0\0\0", 4));

    VoiceClipboard back;
    ASSERT_EQ(readVoiceClipboard(bytes, back), VoiceClipboardError::None);
    EXPECT_EQ(back, clip);
}

TEST(VoiceClipboardTest, WriterMakesNoBlockWithoutRecords)
{
    // The result is an empty array, not a bare header with count zero, which the decoder would
    // refuse as NoRecords.
    EXPECT_TRUE(encodeVoiceClipboard(VoiceClipboard{}).isEmpty());
}

TEST(VoiceClipboardTest, HoleKeepsItsPlaceAndReservedBytesAreIgnored)
{
    RawBlock raw;
    raw.header(3).record(1, 0, "0:0:A", 2);
    // A hole is a record head whose two lengths are both zero. No name follows, not even a zero
    // byte, so the next record head starts at once.
    raw.u32(1).u32(1).u32(0).u32(0); // the hole
    raw.record(1, 2, "0:0:C", 3);
    raw.bytes[6] = char(0x7F); // another writer's reserved bytes
    raw.bytes[7] = char(0x01);

    VoiceClipboard clip;
    ASSERT_EQ(decodeVoiceClipboard(raw.bytes, clip), VoiceClipboardError::None);
    ASSERT_EQ(clip.records.size(), 3u);
    EXPECT_FALSE(clip.records[0].hole);
    EXPECT_TRUE(clip.records[1].hole);
    EXPECT_EQ(clip.records[1].number, 1u);
    EXPECT_EQ(clip.records[2].name, QByteArray("0:0:C"));
    EXPECT_EQ(clip.records[2].data, QByteArray("\x01\x02\x03", 3));
    // Written again: the hole stays a hole, the reserved bytes become zero.
    const QByteArray again = encodeVoiceClipboard(clip);
    EXPECT_EQ(again.mid(6, 2), QByteArray(2, '\0'));
    // The encoder writes zeros at offsets 6 and 7, so the patched bytes are put back before the
    // blocks are compared.
    raw.bytes[6] = raw.bytes[7] = '\0';
    EXPECT_EQ(again.toHex(), raw.bytes.toHex());
}

// One broken or borderline block with the result expected from each reader. The two results differ
// just where the first record's bank or number is out of range.
struct RefusalCase {
    const char* name;
    QByteArray bytes;
    VoiceClipboardError decoded; // decodeVoiceClipboard
    VoiceClipboardError used;    // readVoiceClipboard
};

std::vector<RefusalCase> refusalCases()
{
    using E = VoiceClipboardError;
    std::vector<RefusalCase> cases;
    cases.push_back({"empty", QByteArray(), E::ShortHeader, E::ShortHeader});
    // One byte less than the 16 a header takes.
    cases.push_back({"fifteen bytes", QByteArray(15, '\0'), E::ShortHeader, E::ShortHeader});
    cases.push_back({"count zero", RawBlock().header(0).bytes, E::NoRecords, E::NoRecords});
    cases.push_back({"count zero with a record", RawBlock().header(0).record(0, 0, "A", 1).bytes, E::NoRecords,
                     E::NoRecords});
    cases.push_back({"count above records", RawBlock().header(2).record(0, 0, "A", 1).bytes, E::RecordHeadMissing,
                     E::RecordHeadMissing});
    // A count of 4294967295 with one record present gives the same answer as a count of 2: the
    // second record head is missing.
    cases.push_back({"count all ones", RawBlock().header(0xFFFFFFFFu).record(0, 0, "A", 1).bytes,
                     E::RecordHeadMissing, E::RecordHeadMissing});
    {
        RawBlock raw;
        // Three of the four head words, so 12 bytes where 16 are needed.
        raw.header(1).u32(0).u32(0).u32(1);
        cases.push_back({"record head cut", raw.bytes, E::RecordHeadMissing, E::RecordHeadMissing});
    }
    {
        QByteArray cut = RawBlock().header(1).record(0, 0, "0:0:Pad", 4).bytes;
        cut.chop(1);
        cases.push_back({"data one byte short", cut, E::RecordPastEnd, E::RecordPastEnd});
    }
    {
        RawBlock raw;
        raw.header(1).u32(0).u32(0).u32(40).u32(0).text("short\0", 6);
        cases.push_back({"name past the end", raw.bytes, E::RecordPastEnd, E::RecordPastEnd});
    }
    {
        // 2 + 0xFFFFFFFF wraps to 1 in 32 bits, which would fit.
        RawBlock raw;
        raw.header(1).u32(0).u32(0).u32(2).u32(0xFFFFFFFFu).text("A\0", 2);
        cases.push_back({"lengths summing past 32 bits", raw.bytes, E::RecordPastEnd, E::RecordPastEnd});
    }
    {
        RawBlock raw;
        // Taken as signed 32-bit numbers both lengths would be -1 and slip under a plain upper
        // limit.
        raw.header(1).u32(0).u32(0).u32(0xFFFFFFFFu).u32(0xFFFFFFFFu).text("A\0", 2);
        cases.push_back({"both lengths all ones", raw.bytes, E::RecordPastEnd, E::RecordPastEnd});
    }
    {
        RawBlock raw;
        // The zero after ABCD belongs to the data, since the name length of 4 ends before it, so
        // it must not count as the terminator.
        raw.header(1).u32(0).u32(0).u32(4).u32(1).text("ABCD", 4).u8(0);
        cases.push_back({"name without zero byte", raw.bytes, E::NameNotTerminated, E::NameNotTerminated});
    }
    {
        RawBlock raw;
        // The first record is good, so this also shows that a refusal late in the block leaves
        // nothing of the earlier records in the output.
        raw.header(2).record(0, 0, "A", 1).u32(0).u32(1).u32(3).u32(0).text("XYZ", 3);
        cases.push_back({"second name without zero byte", raw.bytes, E::NameNotTerminated, E::NameNotTerminated});
    }
    // Banks up to 15 and numbers up to 127 pass readVoiceClipboard; decodeVoiceClipboard leaves
    // these ranges alone.
    cases.push_back({"first bank 16", RawBlock().header(1).record(16, 0, "A", 1).bytes, E::None, E::BankOutOfRange});
    cases.push_back({"first number 128", RawBlock().header(1).record(15, 128, "A", 1).bytes, E::None,
                     E::NumberOutOfRange});
    cases.push_back({"last bank and number", RawBlock().header(1).record(15, 127, "A", 1).bytes, E::None, E::None});
    // The range test covers the first record: bank 16 and number 200 in the second are accepted by
    // both readers.
    cases.push_back({"later bank 16", RawBlock().header(2).record(0, 0, "A", 1).record(16, 200, "B", 1).bytes,
                     E::None, E::None});
    return cases;
}

TEST(VoiceClipboardTest, RefusesWhatItCannotTrust)
{
    for (const RefusalCase& c : refusalCases()) {
        SCOPED_TRACE(c.name);
        // Filled with a record on purpose: an output that was cleared on refusal would otherwise
        // look the same as one left alone.
        VoiceClipboard untouched;
        untouched.source = 77;
        untouched.records.push_back(voice(3, 4, "kept", QByteArray("k")));

        VoiceClipboard out = untouched;
        QString reason;
        EXPECT_EQ(decodeVoiceClipboard(c.bytes, out, &reason), c.decoded);
        if (c.decoded != VoiceClipboardError::None) {
            EXPECT_EQ(out, untouched);
            EXPECT_FALSE(reason.isEmpty());
        }

        // Reset between the readers, because a block such as "first bank 16" decodes well and has
        // already replaced the output.
        out = untouched;
        reason.clear();
        EXPECT_EQ(readVoiceClipboard(c.bytes, out, &reason), c.used);
        if (c.used != VoiceClipboardError::None) {
            EXPECT_EQ(out, untouched);
            EXPECT_FALSE(reason.isEmpty());
        }
    }
}

// ---- struct cross-check ------------------------------------------------------------------

TEST(VoiceClipboardTest, StructMadeBlockReadsFieldForField)
{
    // Made by the script before the tests run.
    QFile file(QString::fromStdString(outside_check::madeBefore("voice-block.bin").string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();

    VoiceClipboard clip;
    ASSERT_EQ(readVoiceClipboard(file.readAll(), clip), VoiceClipboardError::None);
    EXPECT_EQ(clip.source, 0x5A17C0DEu);
    EXPECT_EQ(clip.wholeBank, 0);
    EXPECT_EQ(clip.mixedBanks, 1);
    EXPECT_EQ(clip.drum, 0u);
    ASSERT_EQ(clip.records.size(), 2u);
    EXPECT_EQ(clip.records[0], voice(9, 5, "3:0:MyPad", QByteArray("\x01\x02\x03\x04", 4)));
    QByteArray second;
    // Ten data bytes with the values 10 to 19.
    for (char b = 10; b < 20; ++b)
        second.append(b);
    EXPECT_EQ(clip.records[1], voice(12, 127, "7:2:Kit", second));
}

TEST(VoiceClipboardTest, StructReadsWhatTheWriterMade)
{
    VoiceClipboard clip;
    // Above 2147483647, so a reader that took the source as signed would print a negative number.
    clip.source = 4000000000u;
    clip.wholeBank = 1;
    clip.mixedBanks = 0;
    clip.drum = 1;
    clip.records.push_back(voice(12, 0, "8:1:Kick", QByteArray("\xAA\xBB", 2)));
    VoiceClipboardRecord hole;
    hole.bank = 12;
    hole.number = 1;
    hole.hole = true;
    clip.records.push_back(hole);
    // A named voice with empty data is not a hole: its name length is 10 and its data length 0,
    // while the hole has 0 for both.
    clip.records.push_back(voice(12, 2, "8:3:Snare", QByteArray()));

    // In the record lines, bank and number are followed by the two lengths, the name and the data
    // in hex. The length 9 for "8:1:Kick" again includes the zero byte.
    outside_check::Check({"/usr/bin/python3", (testsFolder() / "voice_clipboard_check.py").string(), "read", "written.bin"})
        .withFile("written.bin", encodeVoiceClipboard(clip).toStdString())
        .expectOutput("header 4000000000 1 0 0 1 3\n"
                      "record 12 0 9 2 8:1:Kick aabb\n"
                      "record 12 1 0 0 - \n"
                      "record 12 2 10 0 8:3:Snare \n"
                      "exact\n")
        .submit();
}

} // namespace
