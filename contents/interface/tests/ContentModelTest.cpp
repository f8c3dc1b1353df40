/*
 * Checks the data side of the contents service: which children the model has and in what order,
 * how the size table sets the lengths of its tables, and how preset records are written and read.
 * Records are taken through the binary form, in both byte orders, and through the text form. Cut
 * or overlong input is tried as well, because decoding must neither overrun the fixed text fields
 * nor leave a half-written record.
 */
#include "contents/interface/ContentsServiceModel.h"

#include "ContentTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace ContSrv_tollan;
using EvtSrv_tollan::MemoryHolder;

namespace {

// The record starts zeroed and at most 31 characters are copied into each 32-byte field, so the
// last byte stays 0. strncpy alone would not terminate a text of 31 characters or more.
_PresetContentInfo record(SINT32 number, SINT32 flag, char const* name, char const* file) {
    _PresetContentInfo r{};
    r.contentNumber = number;
    r.favoriteFlag = flag;
    std::strncpy(r.contentName, name, 31);
    std::strncpy(r.fileName, file, 31);
    return r;
}

// Turns the four bytes round, for example 0x00000005 into 0x05000000; applied twice it gives the
// original value.
UINT32 reversed(UINT32 v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

} // namespace

TEST(ContentModel, TwentyFiveChildrenInOrder) {
    auto manager = contenttest::makeManager();
    ContentsServiceModel model(manager.get(), _ContentsSizeTable{});
    std::vector<std::string> names;
    ASSERT_EQ(model.getChildNames(names), 1u);
    // Compared as a sequence, so a child that is added, renamed or moved in the model makes this
    // fail until the list follows.
    std::vector<std::string> const expected = {
        "ClickVoices",
        "PresetVoices",
        "PresetWavefoms",
        "PresetArpeggios",
        "PresetPatterns",
        "PresetSongs",
        "PresetMultiTemplates",
        "InitialMultiTemplates",
        "UserMultiTemplates",
        "UserMasters",
        "UserPerformances",
        "UserWaveforms",
        "UserArpeggios",
        "UserPatterns",
        "UserSongs",
        "UserVoices",
        "VoiceOffset",
        "WorkDirectoryName",
        "PresetDirectoryName",
        "StorageDirectoryName",
        "FirmwareVersion",
        "KernelVersion",
        "ContentsVersion",
        "IdentifyVersion",
        "MessageID",
    };
    EXPECT_EQ(names, expected);
    // All zero: empty tables, no voices, the two offsets.
    EXPECT_EQ(model.clickVoices.getElementSum(), 0u);
    EXPECT_EQ(model.userMultiTemplates.getElementCount(), 0u);
    EXPECT_EQ(model.userVoices.getChildSum(), 0u);
    EXPECT_EQ(model.voiceOffset.getElementSum(), 2u);
    std::vector<std::string> contentNames;
    Content c(nullptr, nullptr);
    c.getChildNames(contentNames);
    EXPECT_EQ(contentNames, (std::vector<std::string>{"ContentName", "FileName", "FavoriteFlag",
                                                      "ContentNumber", "RelatedFiles"}));
}

TEST(ContentModel, TablesTakeTheirSizes) {
    auto manager = contenttest::makeManager();
    _ContentsSizeTable sizes{};
    // Each entry belongs to one table: 0 to the user multis, 3 to the user waveforms, 8 to the
    // preset voices and 14 to the initial multis. The entries left at 0 give empty tables, as the
    // user masters show.
    sizes[0] = 128;
    sizes[3] = 1;
    sizes[8] = 7;
    sizes[14] = 2;
    ContentsServiceModel model(manager.get(), sizes);
    ASSERT_EQ(model.startAsLocalServer("Model_ContentsService", true), 1u);
    EXPECT_EQ(model.userMultiTemplates.getElementCount(), 128u);
    EXPECT_EQ(model.userWaveforms.getElementCount(), 1u);
    EXPECT_EQ(model.userMasters.getElementCount(), 0u);
    EXPECT_EQ(model.presetVoices.getElementSum(), 7u);
    EXPECT_EQ(model.initialMultiTemplates.getElementSum(), 2u);
    // Element i of a user table is content i, addressable and writable.
    EXPECT_EQ(model.userMultiTemplates[127].getId(), 127u);
    EXPECT_EQ(model.userMultiTemplates[127].contentNumber.set(127, true), 1u);
    UINT32 n = 0;
    model.userMultiTemplates[127].contentNumber.get(n);
    EXPECT_EQ(n, 127u);
}

TEST(ContentModel, PresetRecordEncodesTo80Bytes) {
    auto manager = contenttest::makeManager();
    PresetContentsTable table(nullptr, "t", 1);
    _PresetContentInfo r = record(5, 1, "Init", "005-Song.sng");
    MemoryHolder holder(EvtSrv_tollan::EventPayloadSizeDefault);
    ASSERT_EQ(table.encodeChild(holder, &r), 1u);
    ASSERT_EQ(holder.getSize(), PresetRecordEncodedSize);
    UINT32 words[20];
    std::memcpy(words, holder.getPointer(), 80);
    // The layout is number, flag, length, 32 bytes of name, length, 32 bytes of file name: 4 + 4 +
    // 4 + 32 + 4 + 32 = 80. Both lengths state the field size of 32 and not the length of the
    // text. The second one stands at byte 44, which is word 11.
    EXPECT_EQ(words[0], 5u);
    EXPECT_EQ(words[1], 1u);
    EXPECT_EQ(words[2], 32u);
    EXPECT_EQ(std::memcmp(holder.getPointer() + 12, "Init\0", 5), 0);
    EXPECT_EQ(words[11], 32u);
    EXPECT_EQ(std::memcmp(holder.getPointer() + 48, "005-Song.sng\0", 13), 0);

    // Same record as a machine of the other byte order writes it.
    for (UINT32 at : {0u, 4u, 8u, 44u}) {
        UINT32 w;
        std::memcpy(&w, holder.getPointer() + at, 4);
        w = reversed(w);
        std::memcpy(holder.getPointer() + at, &w, 4);
    }
    // The holder has to be told the byte order before decoding; otherwise the number 5 would be
    // read as 0x05000000. Rewinding puts the reading position back at the start.
    holder.setEndian(EvtSrv_tollan::MemoryEndianReversed);
    holder.rewind();
    _PresetContentInfo back{};
    ASSERT_EQ(table.decodeChild(holder, &back), 1u);
    EXPECT_EQ(back.contentNumber, 5);
    EXPECT_EQ(back.favoriteFlag, 1);
    EXPECT_STREQ(back.contentName, "Init");
    EXPECT_STREQ(back.fileName, "005-Song.sng");
}

TEST(ContentModel, PresetRecordDecodeIsBounded) {
    PresetContentsTable table(nullptr, "t", 1);
    _PresetContentInfo r = record(9, 0, "Name", "File");
    MemoryHolder full(EvtSrv_tollan::EventPayloadSizeDefault);
    table.encodeChild(full, &r);
    // Every cut short of the whole record is refused and leaves the element alone.
    for (UINT32 cut = 0; cut < PresetRecordEncodedSize; cut += 4) {
        MemoryHolder part(EvtSrv_tollan::EventPayloadSizeDefault);
        std::memcpy(part.getCurrentPointer(cut), full.getPointer(), cut);
        part.rewind();
        _PresetContentInfo out = record(77, 7, "keep", "keep");
        EXPECT_EQ(table.decodeChild(part, &out), 22u) << cut;
        EXPECT_EQ(out.contentNumber, 77) << cut;
    }
    // A stated length beyond the field fills the field and keeps its terminator.
    MemoryHolder longName(EvtSrv_tollan::EventPayloadSizeDefault);
    EvtSrv_tollan::Convertor::encode(longName, UINT32(1));
    EvtSrv_tollan::Convertor::encode(longName, UINT32(0));
    // Only 31 of the 40 characters fit beside the terminator, but the decoder still has to step
    // over the whole stated length. Otherwise the file name behind it would be read from the rest
    // of this text.
    EvtSrv_tollan::Convertor::encode(longName, std::string(40, 'n'));
    EvtSrv_tollan::Convertor::encode(longName, std::string("f"));
    longName.rewind();
    _PresetContentInfo out{};
    ASSERT_EQ(table.decodeChild(longName, &out), 1u);
    EXPECT_EQ(std::string(out.contentName), std::string(31, 'n'));
    EXPECT_STREQ(out.fileName, "f");
}

TEST(ContentModel, PresetRecordText) {
    PresetContentsTable table(nullptr, "t", 1);
    _PresetContentInfo r = record(5, 1, "Init", "A.sng");
    std::ostringstream out;
    ASSERT_EQ(table.toStringChild(out, &r, 0), 1u);
    // The four fields stand in the order of the binary form, each followed by a space, the last
    // one included. Reading accepts that trailing space.
    EXPECT_EQ(out.str(), "5 1 Init A.sng ");
    std::istringstream in(out.str());
    _PresetContentInfo back{};
    ASSERT_EQ(table.fromStringChild(in, &back, 0), 1u);
    EXPECT_EQ(back.contentNumber, 5);
    EXPECT_EQ(back.favoriteFlag, 1);
    EXPECT_STREQ(back.contentName, "Init");
    EXPECT_STREQ(back.fileName, "A.sng");
    // The file name is missing here, and the text reader reports this with 22, the same code as
    // the binary decoder uses for a record that ends early.
    std::istringstream cut("5 1 Init");
    EXPECT_EQ(table.fromStringChild(cut, &back, 0), 22u);
}
