// Received favourite marks: each bank's node turns 71 mid low flag into the flag of
// one voice content, checked against the bank's size and the flag's range; and the
// flag reaches a real content work area.
#include "instrument/convert/tests/ConvertTestSupport.h"
#include "instrument/receive/ReceivedFavorites.h"

#include "contents/files/Configuration.h"
#include "contents/server/Server.h"
#include "contents/server/Work.h"

#include "contents/interface/tests/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace receive_favorite_test {

using namespace CMA_tollan;
using Bytes = std::vector<UINT8>;

// A mark that passed the node's checks, as the store hook received it. The number packs bank MSB,
// bank LSB and program into one value, so 0x3F0805 is MSB 3F, LSB 08, program 5 counted from 0.
struct FavoriteCall {
    UINT32 number;
    UINT32 flag;
};
using FavoriteCalls = std::vector<FavoriteCall>;

// A favourite node whose flag is recorded instead of stored.
template <class Node> class Recorded : public Node {
public:
    FavoriteCalls calls;

protected:
    // This hook is where an accepted mark would go to the work area. Overriding it leaves the
    // node's address, size and flag checks in force, so calls holds just the marks that passed
    // them, and the assistant is not needed here.
    void storeContentFavoriteFlag(ReceiveAssistant*, UINT32 number, UINT32 flag) override {
        calls.push_back({number, flag});
    }
};

// The receive assistant is built from members of the base, which exist before it. It gets no
// content work area, unlike the one in ReceivedFavoriteWork.
struct FavoriteSide : cma_convert_test::ConvertSide {
    FavoriteSide() : ConvertSide(StmcSrv_tollan::StateTyp_GeneralMulti) {}
    ReceiveAssistant receive{assistant, &state, &received};
};

// Hands 71 mid low data.. F7 to the node as the tree does.
UINT32 mark(MIDIBase& node, ReceiveAssistant& rx, UINT8 mid, UINT8 low, Bytes data) {
    // The node gets the data behind the three address bytes and a length that includes the F7.
    // With data {2} the message is 71 mid low 02 F7, so the length is 5 - 3 = 2; with no data it
    // is 1, the F7 alone.
    Bytes m{0x71, mid, low};
    m.insert(m.end(), data.begin(), data.end());
    m.push_back(0xF7);
    return node.parameterChange(&rx, m.data(), m.data() + 3, static_cast<UINT32>(m.size() - 3));
}

// One bank under test: mid is its address in the message, bank the index its node reports, msb and
// lsb the upper bytes of its content numbers, and programs its size.
struct BankRow {
    char const* name;
    UINT8 mid;
    // The result is typed as the base class, which has no calls member, so the maker hands out the
    // address of the record through its argument.
    std::function<std::unique_ptr<MIDIBase>(FavoriteCalls**)> make;
    UINT32 bank;
    UINT8 msb, lsb;
    UINT32 programs;
};

// The record lives inside the node on the heap. Its address survives the move of the unique_ptr
// but is valid just as long as that node is.
template <class Node> std::unique_ptr<MIDIBase> makeRecorded(FavoriteCalls** calls) {
    auto node = std::make_unique<Recorded<Node>>();
    *calls = &node->calls;
    return node;
}

// Neither the mid byte nor the table order gives the bank index: GM is mid 09 but bank 11, user 1
// is mid 0A but bank 8, and the drum preset bank 13 stands before the GM drum bank 12.
std::vector<BankRow> bankRows() {
    return {
        {"preset 1", 0x00, makeRecorded<ReceiveFvrtOperateNormalVoicePre1>, 0, 0x3F, 0x00, 128},
        {"preset 2", 0x01, makeRecorded<ReceiveFvrtOperateNormalVoicePre2>, 1, 0x3F, 0x01, 128},
        {"preset 3", 0x02, makeRecorded<ReceiveFvrtOperateNormalVoicePre3>, 2, 0x3F, 0x02, 128},
        {"preset 4", 0x03, makeRecorded<ReceiveFvrtOperateNormalVoicePre4>, 3, 0x3F, 0x03, 128},
        {"preset 5", 0x04, makeRecorded<ReceiveFvrtOperateNormalVoicePre5>, 4, 0x3F, 0x04, 128},
        {"preset 6", 0x05, makeRecorded<ReceiveFvrtOperateNormalVoicePre6>, 5, 0x3F, 0x05, 128},
        {"preset 7", 0x06, makeRecorded<ReceiveFvrtOperateNormalVoicePre7>, 6, 0x3F, 0x06, 128},
        {"preset 8", 0x07, makeRecorded<ReceiveFvrtOperateNormalVoicePre8>, 7, 0x3F, 0x07, 128},
        {"GM", 0x09, makeRecorded<ReceiveFvrtOperateNormalVoiceGm>, 11, 0x00, 0x00, 128},
        {"user 1", 0x0A, makeRecorded<ReceiveFvrtOperateNormalVoiceUser1>, 8, 0x3F, 0x08, 128},
        {"user 2", 0x0B, makeRecorded<ReceiveFvrtOperateNormalVoiceUser2>, 9, 0x3F, 0x09, 128},
        {"user 3", 0x0C, makeRecorded<ReceiveFvrtOperateNormalVoiceUser3>, 10, 0x3F, 0x0A, 128},
        {"drum preset", 0x20, makeRecorded<ReceiveFvrtOperateDrumVoicePre>, 13, 0x3F, 0x20, 64},
        {"GM drum", 0x21, makeRecorded<ReceiveFvrtOperateDrumVoiceGm>, 12, 0x7F, 0x00, 1},
        {"drum user", 0x28, makeRecorded<ReceiveFvrtOperateDrumVoiceUser>, 14, 0x3F, 0x28, 32},
    };
}

// The bytes are widened before the shift, then joined: (3F, 08, 5) gives 0x3F0000 + 0x0800 + 5 =
// 0x3F0805.
constexpr UINT32 contentNumber(UINT8 msb, UINT8 lsb, UINT8 program) {
    return (UINT32(msb) << 16) | (UINT32(lsb) << 8) | program;
}

TEST(ReceivedFavorite, EachBankMarksItsOwnContentsUpToItsSize) {
    for (auto const& row : bankRows()) {
        FavoriteSide side;
        FavoriteCalls* calls = nullptr;
        auto node = row.make(&calls);
        ASSERT_NE(calls, nullptr);
        EXPECT_EQ(static_cast<ReceiveFvrtOperateNormalVoicePre1&>(*node).getBankIndex(), row.bank)
            << row.name;
        // For 128 programs the last is 127 and one past it is the low byte 0x80. The GM drum bank
        // has a single program, so last is 0 there and both accepted marks hit the same content.
        UINT8 const last = static_cast<UINT8>(row.programs - 1);

        EXPECT_EQ(mark(*node, side.receive, row.mid, 0, {2}), ReceiveResult_Done) << row.name;
        EXPECT_EQ(mark(*node, side.receive, row.mid, last, {3}), ReceiveResult_Done) << row.name;
        // One past the bank, a flag above 3, and a low byte of 128: ignored, still 1.
        EXPECT_EQ(mark(*node, side.receive, row.mid, static_cast<UINT8>(row.programs), {1}),
                  ReceiveResult_Done);
        EXPECT_EQ(mark(*node, side.receive, row.mid, 0, {4}), ReceiveResult_Done);
        EXPECT_EQ(mark(*node, side.receive, row.mid, 0, {0x7F}), ReceiveResult_Done);
        EXPECT_EQ(mark(*node, side.receive, row.mid, 0x80, {1}), ReceiveResult_Done);

        // Refused marks return the same result as stored ones, so the number of recorded calls is
        // what tells them apart: six marks were sent and two may arrive.
        ASSERT_EQ(calls->size(), 2u) << row.name;
        EXPECT_EQ((*calls)[0].number, contentNumber(row.msb, row.lsb, 0)) << row.name;
        EXPECT_EQ((*calls)[0].flag, 2u);
        EXPECT_EQ((*calls)[1].number, contentNumber(row.msb, row.lsb, last)) << row.name;
        EXPECT_EQ((*calls)[1].flag, 3u);
        EXPECT_TRUE(side.bridge.log.empty());
    }
}

// Fixed numbers written out by hand, so that a mistake shared by the table and contentNumber would
// still show.
TEST(ReceivedFavorite, WorkedCasesOfTheUserAndDrumBanks) {
    FavoriteSide side;
    Recorded<ReceiveFvrtOperateNormalVoiceUser1> user1;
    EXPECT_EQ(mark(user1, side.receive, 0x0A, 0x05, {0x02}), ReceiveResult_Done);
    ASSERT_EQ(user1.calls.size(), 1u);
    EXPECT_EQ(user1.calls[0].number, 0x3F0805u); // user bank 1, program 6 counted from 1
    EXPECT_EQ(user1.calls[0].flag, 2u);

    // The GM drum bank holds one content: low byte 0 is stored as 0x7F0000, low byte 1 is already
    // past the end and leaves the count at 1.
    Recorded<ReceiveFvrtOperateDrumVoiceGm> gmDrum;
    EXPECT_EQ(mark(gmDrum, side.receive, 0x21, 0x00, {0x01}), ReceiveResult_Done);
    EXPECT_EQ(mark(gmDrum, side.receive, 0x21, 0x01, {0x01}), ReceiveResult_Done);
    ASSERT_EQ(gmDrum.calls.size(), 1u);
    EXPECT_EQ(gmDrum.calls[0].number, 0x7F0000u);

    Recorded<ReceiveFvrtOperateDrumVoicePre> drumPreset;
    // The drum preset bank has 64 programs, so 0x40 = 64 is the first one refused and 0x3F = 63
    // the last one taken.
    EXPECT_EQ(mark(drumPreset, side.receive, 0x20, 0x40, {0x01}), ReceiveResult_Done);
    EXPECT_TRUE(drumPreset.calls.empty());
    EXPECT_EQ(mark(drumPreset, side.receive, 0x20, 0x3F, {0x01}), ReceiveResult_Done);
    ASSERT_EQ(drumPreset.calls.size(), 1u);
    EXPECT_EQ(drumPreset.calls[0].number, 0x3F203Fu);
}

TEST(ReceivedFavorite, FlagZeroClearsAndEveryFlagUpTo3IsPassedOn) {
    FavoriteSide side;
    Recorded<ReceiveFvrtOperateNormalVoicePre3> node;
    for (UINT8 flag : {0, 1, 2, 3, 4, 5, 0x7F})
        mark(node, side.receive, 0x02, 0x10, {flag});
    // Seven flags go in and 0 to 3 come out in the order sent, which lets the loop index stand for
    // the expected flag. Zero has to be stored too, since it is what clears a mark.
    ASSERT_EQ(node.calls.size(), 4u);
    for (UINT32 i = 0; i < 4; ++i) {
        EXPECT_EQ(node.calls[i].flag, i);
        EXPECT_EQ(node.calls[i].number, 0x3F0210u);
    }
}

// Two ways to lack the flag: the F7 directly after the address, with length 1, and a message that
// ends at the address, with length 0. In the second the data pointer is one past the end and must
// not be read.
TEST(ReceivedFavorite, AMarkWithoutItsFlagByteIsNotHandled) {
    FavoriteSide side;
    Recorded<ReceiveFvrtOperateNormalVoicePre1> node;
    EXPECT_EQ(mark(node, side.receive, 0x00, 0x05, {}), ReceiveResult_NotHandled);
    Bytes bare{0x71, 0x00, 0x05};
    EXPECT_EQ(node.parameterChange(&side.receive, bare.data(), bare.data() + 3, 0), ReceiveResult_NotHandled);
    EXPECT_TRUE(node.calls.empty());
}

// A request is handed over whole, with its full size, unlike a parameter change. One side serves
// all the banks, so the two checks after the loop cover every request sent.
TEST(ReceivedFavorite, RequestsAnswer1AndSendNothing) {
    FavoriteSide side;
    for (auto const& row : bankRows()) {
        FavoriteCalls* calls = nullptr;
        auto node = row.make(&calls);
        Bytes request{0x71, row.mid, 0x05, 0xF7};
        EXPECT_EQ(node->request(&side.receive, request.data(), 4), ReceiveResult_Done) << row.name;
        Bytes unterminated{0x71, row.mid, 0x05};
        EXPECT_EQ(node->request(&side.receive, unterminated.data(), 3), ReceiveResult_Done) << row.name;
        EXPECT_TRUE(calls->empty());
    }
    EXPECT_TRUE(side.bridge.log.empty());
    EXPECT_TRUE(side.assistant.mainCalls.empty());
}

// The bank is an argument here, so the call is not tied to the node's own bank. Index 14 on a
// preset 1 node records the last drum user voice: program 31 is 1F, giving 0x3F281F.
TEST(ReceivedFavorite, BanksBeyondTheVoiceBanksAreIgnored) {
    FavoriteSide side;
    Recorded<ReceiveFvrtOperateNormalVoicePre1> node;
    // Row 15 is the mixing-voice bank of multi parts, 16 is beyond the table.
    EXPECT_EQ(node.setContentFavoriteFlag(&side.receive, 15, 0, 1), ReceiveResult_Done);
    EXPECT_EQ(node.setContentFavoriteFlag(&side.receive, 16, 0, 1), ReceiveResult_Done);
    EXPECT_EQ(node.setContentFavoriteFlag(&side.receive, 0xFFFFFFFFu, 0, 1), ReceiveResult_Done);
    EXPECT_TRUE(node.calls.empty());
    EXPECT_EQ(node.setContentFavoriteFlag(&side.receive, 14, 31, 1), ReceiveResult_Done);
    ASSERT_EQ(node.calls.size(), 1u);
    EXPECT_EQ(node.calls[0].number, 0x3F281Fu);
}

// This node has the real store hook and the assistant has no work area. The mark must still end
// normally with the done result.
TEST(ReceivedFavorite, WithoutAWorkAreaNothingIsStored) {
    FavoriteSide side;
    ReceiveFvrtOperateNormalVoiceUser1 node;
    EXPECT_EQ(mark(node, side.receive, 0x0A, 0x05, {0x02}), ReceiveResult_Done);
}

// ---- through a content work area and server in this process -----------------------

namespace cs = ContSrv_tollan;

// Writes a voice configuration with one record per pair, the file name being the content name plus
// .vce. The list is declared before the configuration that holds its address, so it is destroyed
// after it.
void writeVoicePresets(std::string const& path, std::vector<std::pair<UINT32, char const*>> const& records) {
    cs::ContentInfoList list;
    for (auto const& [number, name] : records) {
        cs::_ContentInfo info;
        info.contentNumber = number;
        info.contentName = name;
        info.fileName = std::string(name) + ".vce";
        list.push_back(info);
    }
    cs::Configuration_tollan file(path.c_str(), cs::OpenMode_Write, &list);
    file.setContentInfo(nullptr);
}

class ReceivedFavoriteWork : public ::testing::Test {
protected:
    void SetUp() override {
        std::string contents = presetRoot + "/contents/";
        // The preset record and the user folders are put on disk before the server is built over
        // the two roots. The preset test relies on 0x3F0100 being there, MSB 3F, LSB 01, program
        // 0.
        writeVoicePresets(contents + "voice.cfg", {{0x3F0100, "Grand"}});
        for (char const* sub : {"template", "voice", "waveform", "arpeggio", "pattern", "song", "backup"})
            std::filesystem::create_directories(userRoot + "/contents/current/" + sub);
        server = std::make_unique<cs::Server>(events.get(), 128, 2, 4, 3, 8, 4, 4, presetRoot.c_str(),
                                              userRoot.c_str(), true);
        work = std::make_unique<cs::Work>(events.get(), cs::cmsName);
        ASSERT_NE(work->getModel(), nullptr);
        receive = std::make_unique<ReceiveAssistant>(side.assistant, &side.state, &side.received, work.get());
    }
    // Taken down in reverse of SetUp: the assistant holds the pointer to the work area, so it goes
    // first, and the save and load thread is stopped before its server is destroyed. The server is
    // null if SetUp ended early.
    void TearDown() override {
        receive.reset();
        work.reset();
        if (server) server->stopSaveLoadThread();
        server.reset();
    }
    // A failed lookup gives FFFFFFFF, which lies outside the flags 0 to 3, so a missing content
    // cannot pass for an unmarked one.
    UINT32 flagOf(UINT32 number) {
        cs::_ContentInfo info;
        if (work->getContentInformation(cs::ContType_Voice, number, info) != 1) return 0xFFFFFFFFu;
        return info.favoriteFlag;
    }

    // The order of the members matters: the folder comes before the roots taken from it, and the
    // event manager before the server and work area that use it, so each outlives its users.
    contenttest::TempDir dir;
    std::string presetRoot = dir / "preset";
    std::string userRoot = dir / "user";
    std::unique_ptr<EvtSrv_tollan::EventPortManager> events = contenttest::makeManager();
    cma_convert_test::ConvertSide side;
    std::unique_ptr<cs::Server> server;
    std::unique_ptr<cs::Work> work;
    std::unique_ptr<ReceiveAssistant> receive;
};

TEST_F(ReceivedFavoriteWork, AMarkSetsTheFlagOfAUserVoice) {
    // Naming the user voice first gives the mark a content to land on, and its flag is checked to
    // be 0 so that the later 2 can come only from the mark.
    ASSERT_EQ(work->setContentName(cs::ContType_Voice, 0x3F0805, "Mine", false), 1u);
    ASSERT_EQ(flagOf(0x3F0805), 0u);
    ReceiveFvrtOperateNormalVoiceUser1 node;
    EXPECT_EQ(mark(node, *receive, 0x0A, 0x05, {0x02}), ReceiveResult_Done);
    EXPECT_EQ(flagOf(0x3F0805), 2u);
    // Out of range: the flag stays.
    EXPECT_EQ(mark(node, *receive, 0x0A, 0x05, {0x04}), ReceiveResult_Done);
    EXPECT_EQ(flagOf(0x3F0805), 2u);
}

TEST_F(ReceivedFavoriteWork, AMarkSetsTheFlagOfAPresetVoice) {
    ASSERT_EQ(flagOf(0x3F0100), 0u);
    ReceiveFvrtOperateNormalVoicePre2 node;
    EXPECT_EQ(mark(node, *receive, 0x01, 0x00, {0x03}), ReceiveResult_Done);
    EXPECT_EQ(flagOf(0x3F0100), 3u);
    // Sending 0 after 3 shows that a mark can be taken back, and that zero is stored and not
    // skipped as an empty value.
    EXPECT_EQ(mark(node, *receive, 0x01, 0x00, {0x00}), ReceiveResult_Done);
    EXPECT_EQ(flagOf(0x3F0100), 0u);
}

} // namespace receive_favorite_test
