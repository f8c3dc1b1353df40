// The bounded walk over converted content: records, counts, and a voice's layout.
#include "appservices/converter/ConvertedContentReader.h"
#include "contents/files/Data.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using ContSrv_tollan::ConvertedContentReader;
using ContSrv_tollan::ConvertedRecord;
using ContSrv_tollan::ConvertedVoiceLayout;
using ContSrv_tollan::Data;

namespace {

// Shifts the value out most significant byte first, so 2 becomes 00 00 00 02; each cast keeps only
// the low eight bits.
void readerBe32(std::vector<UINT8>& out, UINT32 v) {
    out.push_back(static_cast<UINT8>(v >> 24));
    out.push_back(static_cast<UINT8>(v >> 16));
    out.push_back(static_cast<UINT8>(v >> 8));
    out.push_back(static_cast<UINT8>(v));
}

// Lays a record out as a four-byte big-endian size followed by that many image bytes, so an empty
// image still takes four bytes.
void record(std::vector<UINT8>& out, std::vector<UINT8> const& image) {
    readerBe32(out, static_cast<UINT32>(image.size()));
    out.insert(out.end(), image.begin(), image.end());
}

std::unique_ptr<Data> readerDataOf(std::vector<UINT8> const& bytes) {
    // The four extra bytes are capacity only: the tests below expect the data to end after the
    // last byte written.
    auto data = std::make_unique<Data>(ContSrv_tollan::OpenMode_Write, static_cast<UINT32>(bytes.size()) + 4);
    if (!bytes.empty()) data->write(bytes.data(), static_cast<UINT32>(bytes.size()));
    // Writing moves the position, and the tests expect the first record at the start.
    data->rewind();
    return data;
}

// common, insertion, reverb, chorus, count, elements.
std::vector<UINT8> voiceBytes(UINT32 count, UINT32 elementsPresent) {
    std::vector<UINT8> v;
    record(v, {1, 2, 3, 4});
    record(v, {5, 6});
    record(v, {});
    record(v, {7});
    // The count is written as given, whatever number of elements follows, which lets the refusal
    // tests build voices whose count and content disagree.
    readerBe32(v, count);
    // Each element image starts with 0x10 plus its index, so elements taken in the wrong order
    // show in their first byte.
    for (UINT32 i = 0; i < elementsPresent; ++i) record(v, {static_cast<UINT8>(0x10 + i), 0, 0, 0});
    return v;
}

TEST(ConvertedReader, RecordsAndCountsInOrder) {
    std::vector<UINT8> bytes;
    record(bytes, {9, 8, 7});
    readerBe32(bytes, 2);
    record(bytes, {1});
    record(bytes, {});
    auto data = readerDataOf(bytes);
    ConvertedContentReader reader(*data);

    ConvertedRecord r;
    ASSERT_EQ(reader.readRecord(r), ContSrv_tollan::ContSrvResult_Success);
    // The offset names the image, not the start of the record: the size field takes bytes 0 to 3.
    EXPECT_EQ(r.offset, 4u);
    EXPECT_EQ(r.size, 3u);
    ASSERT_NE(reader.image(r), nullptr);
    EXPECT_EQ(reader.image(r)[0], 9);
    EXPECT_EQ(reader.image(r)[2], 7);

    UINT32 count = 0;
    ASSERT_EQ(reader.readCount(count), ContSrv_tollan::ContSrvResult_Success);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(reader.readRecord(r), ContSrv_tollan::ContSrvResult_Success);
    // The first record fills bytes 0 to 6, the count 7 to 10 and the next size field 11 to 14, so
    // this image begins at 15.
    EXPECT_EQ(r.offset, 15u);
    EXPECT_EQ(r.size, 1u);
    ASSERT_EQ(reader.readRecord(r), ContSrv_tollan::ContSrvResult_Success);
    EXPECT_EQ(r.size, 0u);
    EXPECT_EQ(reader.rest(), 0u);
    // Nothing left: no size.
    EXPECT_EQ(reader.readRecord(r), ContSrv_tollan::ContSrvResult_ShortRead);
}

TEST(ConvertedReader, RefusalsLeaveThePositionAlone) {
    struct Case {
        char const* name;
        std::vector<UINT8> bytes;
        bool count;
        ContSrv_tollan::_ContSrvResult expected;
    } const cases[] = {
        {"size cut short", {0, 0, 0}, false, ContSrv_tollan::ContSrvResult_ShortRead},
        {"image past the end", {0, 0, 0, 5, 1, 2, 3, 4}, false, ContSrv_tollan::ContSrvResult_SeekFailed},
        {"huge size", {0xFF, 0xFF, 0xFF, 0xFF, 1}, false, ContSrv_tollan::ContSrvResult_SeekFailed},
        {"count cut short", {0, 0}, true, ContSrv_tollan::ContSrvResult_ShortRead},
        {"count beyond the bytes left", {0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}, true,
         ContSrv_tollan::ContSrvResult_ShortRead},
        {"huge count", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, true, ContSrv_tollan::ContSrvResult_ShortRead},
    };
    // A record takes at least its four size bytes, so a count of 3 needs 12 bytes and is refused
    // with 8 left. For the huge size, image offset 4 plus 0xFFFFFFFF wraps to 3 in 32 bits, so a
    // bound tested by such a sum would let it pass.
    for (auto const& c : cases) {
        auto data = readerDataOf(c.bytes);
        ConvertedContentReader reader(*data);
        UINT32 const before = data->tell();
        // Starting values other than zero reveal a refused read that clears or fills its output.
        ConvertedRecord r{77, 88};
        UINT32 count = 99;
        auto const result = c.count ? reader.readCount(count) : reader.readRecord(r);
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_EQ(data->tell(), before) << c.name;
        EXPECT_EQ(r.offset, 77u) << c.name;
        EXPECT_EQ(count, 99u) << c.name;
    }
}

TEST(ConvertedReader, CountAtItsBoundIsAccepted) {
    // Two records of nothing but their sizes: eight bytes after the count.
    std::vector<UINT8> bytes;
    readerBe32(bytes, 2);
    readerBe32(bytes, 0);
    readerBe32(bytes, 0);
    auto data = readerDataOf(bytes);
    ConvertedContentReader reader(*data);
    UINT32 count = 0;
    // The bound is inclusive: 2 records times 4 bytes equals the 8 bytes left.
    EXPECT_EQ(reader.readCount(count), ContSrv_tollan::ContSrvResult_Success);
    EXPECT_EQ(count, 2u);
}

TEST(ConvertedReader, ImageOutsideTheDataIsNull) {
    auto data = readerDataOf({1, 2, 3, 4});
    ConvertedContentReader reader(*data);
    EXPECT_NE(reader.image({0, 4}), nullptr);
    EXPECT_EQ(reader.image({1, 4}), nullptr);
    // In 32 bits this offset plus 2 wraps to 1, which would look like a range inside the four
    // bytes.
    EXPECT_EQ(reader.image({0xFFFFFFFFu, 2}), nullptr);
}

TEST(ConvertedReader, VoiceLayout) {
    auto data = readerDataOf(voiceBytes(3, 3));
    data->seek(0, 2); // the walk starts at the data's start wherever the position is
    ConvertedVoiceLayout layout;
    ASSERT_EQ(readConvertedVoice(*data, layout), ContSrv_tollan::ContSrvResult_Success);
    EXPECT_EQ(layout.common.offset, 4u);
    EXPECT_EQ(layout.common.size, 4u);
    EXPECT_EQ(layout.insertion.size, 2u);
    EXPECT_EQ(layout.reverb.size, 0u);
    EXPECT_EQ(layout.chorus.size, 1u);
    ASSERT_EQ(layout.elements.size(), 3u);
    // Offsets in the layout count from the start of the data, so a second reader can resolve them
    // after the walk.
    ConvertedContentReader reader(*data);
    for (UINT32 i = 0; i < 3; ++i) EXPECT_EQ(reader.image(layout.elements[i])[0], 0x10 + i);
    EXPECT_EQ(data->getRestSize(), 0u);
}

TEST(ConvertedReader, VoiceLayoutRefusals) {
    struct Case {
        char const* name;
        std::vector<UINT8> bytes;
        ContSrv_tollan::_ContSrvResult expected;
    };
    // Two elements leave 16 bytes after the count, and 3 times 4 is only 12, so the count itself
    // passes; the failure comes when the third size is read.
    std::vector<UINT8> tooMany = voiceBytes(3, 2);
    // Four bytes for each of 0x40000000 records make 2^32, which wraps to 0 in 32 bits, so this
    // count catches a bound computed too narrowly.
    std::vector<UINT8> oversized = voiceBytes(0x40000000u, 1);
    std::vector<UINT8> cutElement = voiceBytes(2, 2);
    // The last element still announces four image bytes but has two, hence a failed seek and not a
    // short read.
    cutElement.resize(cutElement.size() - 2);
    std::vector<UINT8> noCount = voiceBytes(0, 0);
    // With no elements the count is the last thing written, so dropping four bytes removes exactly
    // that field.
    noCount.resize(noCount.size() - 4);
    std::vector<UINT8> cutCommon = {0, 0, 0, 9, 1, 2};
    Case const cases[] = {
        {"empty", {}, ContSrv_tollan::ContSrvResult_ShortRead},
        {"common image past the end", cutCommon, ContSrv_tollan::ContSrvResult_SeekFailed},
        {"no element count", noCount, ContSrv_tollan::ContSrvResult_ShortRead},
        {"fewer elements than counted", tooMany, ContSrv_tollan::ContSrvResult_ShortRead},
        {"count beyond the data", oversized, ContSrv_tollan::ContSrvResult_ShortRead},
        {"last element cut", cutElement, ContSrv_tollan::ContSrvResult_SeekFailed},
    };
    for (auto const& c : cases) {
        auto data = readerDataOf(c.bytes);
        ConvertedVoiceLayout layout;
        EXPECT_EQ(readConvertedVoice(*data, layout), c.expected) << c.name;
        // No case holds more than two complete elements, so a larger list would mean it was sized
        // from the count before the elements were read.
        EXPECT_LE(layout.elements.size(), 2u) << c.name;
    }
}

TEST(ConvertedReader, NoElementsIsAVoice) {
    auto data = readerDataOf(voiceBytes(0, 0));
    ConvertedVoiceLayout layout;
    EXPECT_EQ(readConvertedVoice(*data, layout), ContSrv_tollan::ContSrvResult_Success);
    EXPECT_TRUE(layout.elements.empty());
}

} // namespace
