// The page block of the part tree's copy and paste: its byte layout (checked
// with python's struct as well), the reader's refusals and the MIME types.
#include "PageClipboardCheck.h"

#include "addons/maineditor/tree/PageClipboard.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <initializer_list>
#include <string>
#include <vector>

namespace page_clipboard_test {
namespace {

using namespace NS_MainEditor_tollan;

// Builds expected blocks by hand, apart from the writer under test. Each value becomes four bytes
// with the low byte first, so 1 gives 01 00 00 00.
QByteArray words(std::initializer_list<qint32> values)
{
    QByteArray out;
    for (qint32 value : values) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        out.append(bytes, 4);
    }
    return out;
}

// An integer record: type 2, key length, key bytes, value. Nothing is padded or terminated, so the
// key "FEa" gives 4 + 4 + 3 + 4 = 15 bytes.
QByteArray intRecord(const QByteArray& key, qint32 value)
{
    return words({2, qint32(key.size())}) + key + words({value});
}

// A text record: type 10, then the key as in an integer record, then the text with its own length
// in front. "FEc" with "x" takes 4 + 4 + 3 + 4 + 1 = 16 bytes.
QByteArray textRecord(const QByteArray& key, const QByteArray& text)
{
    return words({10, qint32(key.size())}) + key + words({qint32(text.size())}) + text;
}

// The keys are inserted out of order, so that a writer that kept the order of insertion would be
// noticed. The value 0x01020304 has four different bytes and shows their order; -12 covers the
// sign.
PageClipboard sample()
{
    PageClipboard clip;
    clip.voiceMode = 1;
    clip.voiceType = 0;
    clip.record.insert(QStringLiteral("FEkMultiPartParam8/kDetune"), SINT32(-12));
    clip.record.insert(QStringLiteral("FEkVoiceCommon/kName"), QStringLiteral("Warm Pad"));
    clip.record.insert(QStringLiteral("FCkVoiceElementParam8/kOutputSelect"), SINT32(0x01020304));
    return clip;
}

TEST(PageClipboardTest, TheWriterLaysOutLittleEndianWordsAndRecordsInKeyOrder)
{
    const QByteArray block = encodePageClipboard(sample());
    // The header is three words: voice mode 1, voice type 0 and the count of 3 records.
    const QByteArray expected = words({1, 0, 3}) + intRecord("FCkVoiceElementParam8/kOutputSelect", 0x01020304) +
                                intRecord("FEkMultiPartParam8/kDetune", -12) +
                                textRecord("FEkVoiceCommon/kName", "Warm Pad");
    EXPECT_EQ(block.toHex().toStdString(), expected.toHex().toStdString());
    // The integer's low byte comes first whatever the machine.
    const int at = 12 + 8 + int(qstrlen("FCkVoiceElementParam8/kOutputSelect"));
    EXPECT_EQ(block.mid(at, 4), QByteArray("\x04\x03\x02\x01", 4));
}

// Mode and type alone are not worth a block. This fits the reader, which refuses a count of zero.
TEST(PageClipboardTest, AnEmptyRecordWritesNoBlock)
{
    PageClipboard clip;
    clip.voiceMode = 1;
    clip.voiceType = 1;
    EXPECT_TRUE(encodePageClipboard(clip).isEmpty());
}

// A second reading of the format that shares no code with the reader in C++. Mode and type get
// new, differing values here, so a swap would show in the header line; 16909060 is 0x01020304 in
// decimal.
TEST(PageClipboardTest, StructReadsWhatTheWriterMadeFieldForField)
{
    PageClipboard clip = sample();
    clip.voiceMode = 0;
    clip.voiceType = 3;
    // An empty text is still written, as a record with text length 0, and counts as the fourth
    // record.
    clip.record.insert(QStringLiteral("FDkSystemMicroTuning/kName"), QString());
    page_clipboard_test::structCheck(encodePageClipboard(clip))
        .expectOutput("header 0 3 4\n"
                      "int FCkVoiceElementParam8/kOutputSelect 16909060\n"
                      "text FDkSystemMicroTuning/kName \n"
                      "int FEkMultiPartParam8/kDetune -12\n"
                      "text FEkVoiceCommon/kName " + QByteArray("Warm Pad").toHex().toStdString() + "\n"
                      "exact\n")
        .submit();
}

TEST(PageClipboardTest, TheReaderReadsTheWritersBlockBack)
{
    const PageClipboard clip = sample();
    PageClipboard back;
    ASSERT_EQ(decodePageClipboard(encodePageClipboard(clip), back), PageClipboardError::None);
    EXPECT_EQ(back, clip);
}

TEST(PageClipboardTest, ARecordOfAnotherTypeIsPassedAndATwiceKeyKeepsTheLaterValue)
{
    // The record of type 7 ends after its key, and the next record follows at once: the reader
    // passes over type, length and key only. It still counts in the header, so four records give
    // two entries, as "FEa" comes twice.
    const QByteArray block = words({0, 1, 4}) + intRecord("FEa", 1) + words({7, 3}) + QByteArray("FEb") +
                             intRecord("FEa", 9) + textRecord("FEc", "x");
    PageClipboard clip;
    ASSERT_EQ(decodePageClipboard(block, clip), PageClipboardError::None);
    EXPECT_EQ(clip.voiceType, 1);
    ASSERT_EQ(clip.record.size(), 2);
    EXPECT_EQ(clip.record.value(QStringLiteral("FEa")), PageClipboardValue(SINT32(9)));
    EXPECT_EQ(clip.record.value(QStringLiteral("FEc")), PageClipboardValue(QStringLiteral("x")));
}

struct Refusal {
    const char* name;
    QByteArray bytes;
    PageClipboardError error;
};

// The error tells which check failed. A negative length is BadLength, and a key or text longer
// than the rest is RecordPastEnd. RecordHeadPastEnd means that the word after the key, a value or
// a text length, does not fit.
TEST(PageClipboardTest, TheReaderRefusesTheWholeBlockWhenAnyLengthOrCountDoesNotFit)
{
    const QByteArray good = intRecord("FEa", 5);
    // The good record has 15 bytes. A count of 3 is refused for that size before any record is
    // read, while a count of 2 with 23 bytes passes and fails only at the second record's length.
    // "eleven bytes" is one short of the 12-byte header.
    const std::vector<Refusal> cases = {
        {"empty", QByteArray(), PageClipboardError::ShortHeader},
        {"eleven bytes", words({0, 0}) + QByteArray(3, '\0'), PageClipboardError::ShortHeader},
        {"count zero", words({0, 0, 0}) + good, PageClipboardError::BadCount},
        {"count negative", words({0, 0, -1}) + good, PageClipboardError::BadCount},
        {"more records than fit", words({0, 0, 3}) + good, PageClipboardError::BadCount},
        {"huge count", words({0, 0, 0x7fffffff}) + good, PageClipboardError::BadCount},
        {"second record's address length is garbage", words({0, 0, 2}) + good + words({2}) + QByteArray(4, 'x'),
         PageClipboardError::RecordPastEnd},
        {"negative address length", words({0, 0, 1, 2, -4, 1}), PageClipboardError::BadLength},
        {"address past the end", words({0, 0, 1, 2, 100}) + QByteArray("FEa"), PageClipboardError::RecordPastEnd},
        {"huge address length", words({0, 0, 1, 2, 0x7fffffff}) + QByteArray(8, 'F'),
         PageClipboardError::RecordPastEnd},
        {"integer cut", words({0, 0, 1, 2, 3}) + QByteArray("FEa") + QByteArray(2, '\0'),
         PageClipboardError::RecordHeadPastEnd},
        {"text length missing", words({0, 0, 1, 10, 3}) + QByteArray("FEa"), PageClipboardError::RecordHeadPastEnd},
        {"negative text length", words({0, 0, 1, 10, 3}) + QByteArray("FEa") + words({-1}),
         PageClipboardError::BadLength},
        {"text past the end", words({0, 0, 1, 10, 3}) + QByteArray("FEa") + words({5}) + QByteArray("abc"),
         PageClipboardError::RecordPastEnd},
        {"good first record, bad second", words({0, 0, 2}) + good + words({10, 3}) + QByteArray("FEb") + words({9}),
         PageClipboardError::RecordPastEnd},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        PageClipboard kept = sample();
        // Starts out filled, so that a reader that cleared or partly filled its output before
        // refusing would be caught.
        PageClipboard out = kept;
        QString reason;
        EXPECT_EQ(decodePageClipboard(c.bytes, out, &reason), c.error);
        // Nothing of a refused block is taken, not even its good records.
        EXPECT_EQ(out, kept);
        EXPECT_FALSE(reason.isEmpty());
    }
}

// Only the selectors that matter for a kind may be looked at: common for kind 1, group for kind 3,
// and then filter for group 1 or amplitude for group 2. The others hold 5, 4, 2 and 2, values with
// no page of their own, so reading one by mistake would lose the type.
TEST(PageClipboardTest, EachKindAndPageHasItsMimeType)
{
    // A null type means that the combination has no MIME type and an empty string is expected.
    struct Case {
        int kind, common, group, filter, amplitude;
        const char* type;
    };
    const QString base = QStringLiteral("application/x-velkor-tollan-part-");
    const std::vector<Case> cases = {
        {0, 5, 4, 2, 2, "common"},
        {1, 0, 4, 2, 2, "common-general"},
        {1, 1, 4, 2, 2, "common-arpeggiator"},
        {1, 2, 4, 2, 2, "common-controlset"},
        {1, 3, 4, 2, 2, "common-lfo"},
        {1, 4, 4, 2, 2, "common-effect"},
        {1, 5, 4, 2, 2, nullptr},
        {2, 5, 4, 2, 2, "element"},
        {3, 5, 0, 2, 2, "element-oscillator-pitch"},
        {3, 5, 1, 0, 2, "element-filter-type-feg"},
        {3, 5, 1, 1, 2, "element-filter-scale"},
        {3, 5, 1, 2, 2, nullptr},
        {3, 5, 2, 2, 0, "element-amplitude-level-pan-aeg"},
        {3, 5, 2, 2, 1, "element-amplitude-scale"},
        {3, 5, 2, 0, 2, nullptr},
        {3, 5, 3, 2, 2, "element-lfo-eq"},
        {3, 5, 4, 2, 2, nullptr},
        {4, 5, 4, 2, 2, "element-all"},
        {5, 0, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.common) + " " + std::to_string(c.group) + " " +
                     std::to_string(c.filter) + " " + std::to_string(c.amplitude));
        EXPECT_EQ(pageClipboardMimeType(c.kind, c.common, c.group, c.filter, c.amplitude),
                  c.type ? base + QLatin1String(c.type) : QString());
    }
}

} // namespace
} // namespace page_clipboard_test
