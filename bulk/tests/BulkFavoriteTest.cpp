// The favourite blocks against real content servers and work areas over temporary
// folders (flags in, flags out, a round trip between two servers), and the
// screen-capture answer.
#include "BulkTestSupport.h"

#include "bulk/BulkExecuterFavorite.h"
#include "contents/files/Configuration.h"
#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/interface/tests/ContentTestSupport.h"
#include "contents/server/Server.h"
#include "contents/server/Work.h"
#include "instrument/convert/tests/MidoCheck.h"
#include "services/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bda_favorite_test {

using namespace BDA_tollan;
using bda_test::Bytes;
namespace cs = ContSrv_tollan;

// The lowest byte of a content number is the program, so favoriteBank0 + 127 is 0x3F007F, and
// adding an index below 128 never reaches another bank's numbers.
constexpr UINT32 favoriteBank0 = 0x3F0000;   // bank index 0: preset voices here
constexpr UINT32 favoriteSingle = 0x7F0000;  // bank index 12: one preset voice
constexpr UINT32 favoriteBank13 = 0x3F2000;  // bank index 13: no voices at all

// Preset flag of a voice before any block arrives.
UINT32 favoriteInitial(UINT32 number) { return number == favoriteSingle ? 2 : (number & 0xFF) % 3; }

// One content server with its own manager, folders and work area.
struct FavoriteContent {
    // The order of steps matters: the preset list must be on disk before the server is built over
    // that folder, the work area needs a running server, and the flags go in through the work
    // area. The manager is built in the initialiser list because both the server and the work area
    // take a pointer to it.
    explicit FavoriteContent(std::string const& root) : manager(bda_test::bdaMakeManager()) {
        std::string const preset = root + "/preset";
        user = root + "/user";
        std::filesystem::create_directories(preset + "/contents");
        for (char const* sub : {"template", "voice", "waveform", "arpeggio", "pattern", "song", "backup"})
            std::filesystem::create_directories(user + "/contents/current/" + sub);
        cs::ContentInfoList list;
        // The list has 129 entries: indexes 0 to 127 are the programs of bank 0 and index 128 is
        // the single voice. Tests that compare the favourite file expect one byte per entry in
        // this same order.
        for (UINT32 i = 0; i <= 128; ++i) {
            cs::_ContentInfo info;
            info.contentNumber = i < 128 ? favoriteBank0 + i : favoriteSingle;
            info.contentName = "P" + std::to_string(i);
            info.fileName = "p" + std::to_string(i);
            info.favoriteFlag = favoriteInitial(info.contentNumber);
            list.push_back(info);
        }
        {
            // The inner block ends the life of the write-mode file object before the server is
            // constructed over the same preset folder.
            cs::Configuration_tollan file((preset + "/contents/voice.cfg").c_str(), cs::OpenMode_Write, &list);
            file.setContentInfo(nullptr);
        }
        server = std::make_unique<cs::Server>(manager.get(), 128, 2, 4, 16, 16, 4, 4, preset.c_str(), user.c_str(),
                                              true);
        work = std::make_unique<cs::Work>(manager.get(), cs::cmsName);
        // Flags set as the editor sets them, without a rewrite: from now on the
        // favourite file exists only when the server rewrote it.
        for (cs::_ContentInfo const& info : list)
            flagsSet += work->setContentFavoriteFlag(cs::ContType_Voice, info.contentNumber, info.favoriteFlag, false) ==
                        cs::ContSrvResult_Success;
        // Removing comes after the flags, so a file left by the start of the server cannot be
        // mistaken for a rewrite. A missing file is no error here: remove then just returns false.
        std::filesystem::remove(favoriteFile());
    }
    // The work area goes first, then its server. The manager is released afterwards as a member,
    // because both were given a raw pointer to it.
    ~FavoriteContent() {
        work.reset();
        server.reset();
    }
    // An unused record is accepted as well as a found one, so a voice that does not exist reads as
    // flag 0. Other results give 0xDEAD, which no expected flag between 0 and 3 can equal, so a
    // failed lookup shows up as a failed comparison.
    UINT32 flag(UINT32 number) {
        cs::_ContentInfo info;
        cs::_ContSrvResult const r = work->getContentInformation(cs::ContType_Voice, number, info);
        return r == cs::ContSrvResult_Success || r == cs::ContSrvResult_UnusedRecord ? info.favoriteFlag : 0xDEAD;
    }
    // The strings are joined without adding a separator, so one of the two has to bring it.
    std::string favoriteFile() const { return server->getWorkFolder() + cs::DataFileName_Favorite; }
    // Returns a copy, because the data object is released when the function ends. A file that
    // yields no data gives an empty vector, which fails the comparison with an expected list of
    // flags.
    Bytes favoriteFileBytes() const {
        // Read through the server's own file layer.
        cs::DataFile file(favoriteFile().c_str(), cs::OpenMode_Read);
        std::unique_ptr<cs::Data> data = file.openData();
        if (!data) return {};
        return Bytes(data->getPointer(), data->getPointer() + data->getSize());
    }

    // Declared before the server and the work area, so it is destroyed after them. Keep this order
    // when adding members.
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::string user;
    // Counts the successful calls in the constructor, one per comparison that is true. A
    // constructor cannot use ASSERT, so SetUp checks the total of 129.
    UINT32 flagsSet = 0;
    std::unique_ptr<cs::Server> server;
    std::unique_ptr<cs::Work> work;
};

// What make() needs for one bank: the index gives the content numbers, mid and type address the
// block, and voices is both the number of flags and the payload size in bytes.
struct FavoriteBank {
    UINT8 bankIndex;
    UINT8 mid;
    UINT32 type;
    UINT32 voices;
};
constexpr FavoriteBank favoriteBank0Row{0, 0x00, 82, 128};
// The middle address byte does not follow the bank index: index 12 is addressed with 0x21, while
// index 13 is addressed with 0x20.
constexpr FavoriteBank favoriteBank12Row{12, 0x21, 87, 1};
constexpr FavoriteBank favoriteBank13Row{13, 0x20, 85, 64};

class BulkFavorite : public bda_test::BulkFixture {
protected:
    // These assertions pin the starting state the tests compare against. Program 1 must read 1 % 3
    // = 1 and the single voice 2, which shows that the constructor's flags really reached the work
    // area.
    void SetUp() override {
        a = std::make_unique<FavoriteContent>(dir / "a");
        ASSERT_NE(a->work->getModel(), nullptr);
        ASSERT_EQ(a->flag(favoriteBank0 + 1), 1u);
        ASSERT_EQ(a->flag(favoriteSingle), 2u);
        ASSERT_EQ(a->flagsSet, 129u);
    }
    // Shuts the servers down while their temporary folders still exist.
    void TearDown() override {
        b.reset();
        a.reset();
    }

    // As the creator builds them: numbers from the job tools' bank table.
    std::unique_ptr<BulkExecuterFavorite> make(FavoriteBank const& bank, cs::Work* work, UINT8 lo = 0,
                                               CMA_tollan::JobTools* with = nullptr) {
        UINT32 const first = CMA_tollan::JobTools::getVoiceContentNumber(bank.bankIndex, 0);
        // The end is exclusive: bank 0 covers 0x3F0000 up to but not including 0x3F0080, and the
        // single voice covers just 0x7F0000.
        UINT32 const end = CMA_tollan::JobTools::getVoiceContentNumber(bank.bankIndex, 0) + bank.voices;
        auto e = std::make_unique<BulkExecuterFavorite>(&jobs, with ? with : &tools, &temporary, &property,
                                                        bank.voices, work, cs::ContType_Voice, first, end);
        // The low address byte is the program the block starts at. It is 0 for a valid block; the
        // refusal test passes other values to push the block over the end of its bank.
        e->set(Address(0x71, bank.mid, lo), static_cast<BulkBlockType>(bank.type), 0);
        return e;
    }

    // Indexes 0 to 2 hold the bytes of a content number, highest first, and index 3 holds the flag
    // of that voice.
    UINT8 favoriteNode(UINT32 index) { return bda_test::getParam(core->additional()->favorite.param8, index); }
    Bytes favoriteNodeBytes() {
        return {favoriteNode(0), favoriteNode(1), favoriteNode(2), favoriteNode(3)};
    }

    // Declared before a and b, so the folders are removed only after both contents are gone.
    contenttest::TempDir dir;
    std::unique_ptr<FavoriteContent> a;
    std::unique_ptr<FavoriteContent> b;
};

// ---- receiving ------------------------------------------------------------------------------------

TEST_F(BulkFavorite, AReceivedBlockSetsTheFlagsAndRewritesTheFavouriteFileWithTheLast) {
    // The file must be absent at the start; otherwise its presence at the end would not show that
    // the block caused a rewrite.
    ASSERT_FALSE(std::filesystem::exists(a->favoriteFile()));
    auto e = make(favoriteBank0Row, a->work.get());
    Bytes data(128);
    // The values run 1, 0, 3, 2 and repeat. The flag 3 does not occur in the initial state, and
    // the pattern of four drifts against the initial pattern of three, so skipped or shifted
    // programs are noticed.
    for (UINT32 i = 0; i < 128; ++i) data[i] = static_cast<UINT8>((i * 7 + 1) % 4);
    EXPECT_EQ(e->setBulkDumpMessage(data.data(), 128), BDAErrChecker::SUCCESS_RECEIVED_1BLOCK_BULK);
    for (UINT32 i = 0; i < 128; ++i) EXPECT_EQ(a->flag(favoriteBank0 + i), data[i]) << "program " << i;
    // The neighbour outside the bank keeps its flag.
    EXPECT_EQ(a->flag(favoriteSingle), 2u);
    // The file is written by the server after the last flag: it holds every new flag.
    Bytes expected = data;
    // The single voice is the last entry of the file and still has its initial 2, although the
    // block did not carry it.
    expected.push_back(2);
    EXPECT_EQ(a->favoriteFileBytes(), expected);
}

TEST_F(BulkFavorite, TheSingleVoiceBankCarriesOneByte) {
    auto e = make(favoriteBank12Row, a->work.get());
    EXPECT_EQ(e->getDataSize(), 1u);
    UINT8 flag = 3;
    EXPECT_EQ(e->setBulkDumpMessage(&flag, 1), BDAErrChecker::SUCCESS_RECEIVED_1BLOCK_BULK);
    EXPECT_EQ(a->flag(favoriteSingle), 3u);
    EXPECT_EQ(a->flag(favoriteBank0 + 127), favoriteInitial(favoriteBank0 + 127));
    // One received byte still rewrites the file with the flags of the 129 preset voices, not only
    // those of the addressed bank.
    ASSERT_EQ(a->favoriteFileBytes().size(), 129u);
    EXPECT_EQ(a->favoriteFileBytes().back(), 3);

    // The same executer now answers with the flag it has just received, so the 3 in the message
    // comes from the work area and not from the initial state.
    BulkMessages messages;
    EXPECT_EQ(e->getBulkDumpMessage(messages), BDAErrChecker::SUCCESS);
    ASSERT_EQ(messages.size(), 1u);
    Bytes const& m = messages[0];
    // After the five header bytes come the size 00 01, the address 71 21 00, the flag 03, the
    // checksum and F7. The checksum covers size, address and data: 0x01 + 0x71 + 0x21 + 0x03 is
    // 150, and 150 + 0x6A is 256, whose low seven bits are zero.
    EXPECT_EQ(bda_test::hexOf(m), "F0 43 00 7F 03 00 01 71 21 00 03 6A F7");
    EXPECT_EQ(m[11], bda_test::independentCheckSum(m, 10, 1));
}

TEST_F(BulkFavorite, VoicesThatDoNotExistAreSkippedOnReceive) {
    auto e = make(favoriteBank13Row, a->work.get());
    Bytes data(64, 1);
    // The work area answers 15 for a voice it does not know: taken, nothing set.
    EXPECT_EQ(e->setBulkDumpMessage(data.data(), 64), BDAErrChecker::SUCCESS_RECEIVED_1BLOCK_BULK);
    // A result of 0 rather than 0xDEAD also shows that the lookup still answers with an unused
    // record, so the block has not created a voice.
    for (UINT32 i = 0; i < 64; ++i) EXPECT_EQ(a->flag(favoriteBank13 + i), 0u);
}

// ---- refusals ---------------------------------------------------------------------------------------

TEST_F(BulkFavorite, WrongLengthsAreRefusedAndWriteNothing) {
    struct Row {
        FavoriteBank bank;
        UINT32 size;
        char const* log;
    };
    Row const rows[] = {
        {favoriteBank0Row, 127, "error : invalid length. ( Favorite ): Correct = [0x80], Data = [0x7f]"},
        {favoriteBank0Row, 129, "error : invalid length. ( Favorite ): Correct = [0x80], Data = [0x81]"},
        {favoriteBank0Row, 0, "error : invalid length. ( Favorite ): Correct = [0x80], Data = [0x00]"},
        {favoriteBank12Row, 2, "error : invalid length. ( Favorite ): Correct = [0x01], Data = [0x02]"},
        {favoriteBank13Row, 63, "error : invalid length. ( Favorite ): Correct = [0x40], Data = [0x3f]"},
    };
    // The rows share one server and nothing is reset between them, so the checks at the end of the
    // loop body also guard against a change left by an earlier row.
    for (Row const& r : rows) {
        SCOPED_TRACE(std::to_string(r.bank.bankIndex) + " size " + std::to_string(r.size));
        auto e = make(r.bank, a->work.get());
        // One byte more than the announced size keeps the buffer non-empty for size 0. The fill
        // value 3 differs from the initial flags, so a write in either direction would be visible.
        Bytes data(r.size + 1, 3);
        // The length check has to come before the work in both directions: receiving could change
        // flags, and sending could change the buffer.
        for (BulkDumpType direction : {BulkDumpType_Received, BulkDumpType_Send}) {
            tollan_test::LogCapture log;
            EXPECT_EQ(e->execBulkBlock(data.data(), r.size, direction), BDAErrChecker::ERROR_MSG_SIZE);
            EXPECT_TRUE(log.contains(r.log)) << log.text();
            EXPECT_EQ(data, Bytes(r.size + 1, 3));
        }
        for (UINT32 i = 0; i < 128; ++i) ASSERT_EQ(a->flag(favoriteBank0 + i), favoriteInitial(favoriteBank0 + i));
        EXPECT_EQ(a->flag(favoriteSingle), 2u);
        EXPECT_FALSE(std::filesystem::exists(a->favoriteFile()));
        // The node is still zero, so the refused send stopped before the step that stores the
        // voice number and flag.
        EXPECT_EQ(favoriteNodeBytes(), Bytes(4, 0));
    }
}

TEST_F(BulkFavorite, ProgramsBeyondTheBankAreRefusedAndWriteNothing) {
    struct Row {
        char const* name;
        FavoriteBank bank;
        UINT8 lo;
        UINT32 first; // overrides the bank's first number when not 0
        char const* log;
    };
    Row const rows[] = {
        // The block would run past program 127 into the next bank.
        {"shifted bank 0", favoriteBank0Row, 0x05, 0, "[ lo = 5 ]"},
        {"shifted by one", favoriteBank0Row, 0x01, 0, "[ lo = 1 ]"},
        {"past the single voice", favoriteBank12Row, 0x01, 0, "[ lo = 1 ]"},
        {"last low address", favoriteBank12Row, 0x7F, 0, "[ lo = 127 ]"},
        // A bank index beyond the table gives no first number.
        {"void bank", favoriteBank0Row, 0x00, cs::ContentNumber_Void, "[ lo = 0 ]"},
    };
    UINT8 const before = 1; // a request would write 2, the flag of 7F 00 00
    for (Row const& r : rows) {
        SCOPED_TRACE(r.name);
        // Puts a known value in the node's flag byte for each row, so the check at the end of the
        // loop does not depend on the row before.
        core->additional()->favorite.param8.set(before, 3, false);
        std::unique_ptr<BulkExecuterFavorite> e;
        // make() takes its numbers from the bank table and cannot produce a void first number, so
        // this row builds the executer directly. The lo address is valid here; the range check
        // must fail on the content number alone.
        if (r.first) {
            e = std::make_unique<BulkExecuterFavorite>(&jobs, &tools, &temporary, &property, r.bank.voices,
                                                       a->work.get(), cs::ContType_Voice, r.first, r.first + 128);
            e->set(Address(0x71, r.bank.mid, r.lo), static_cast<BulkBlockType>(r.bank.type), 0);
        } else {
            e = make(r.bank, a->work.get(), r.lo);
        }
        Bytes data(r.bank.voices, 3);
        {
            tollan_test::LogCapture log;
            BDAErr const result = e->setBulkDumpMessage(data.data(), r.bank.voices);
            EXPECT_TRUE(BDAErrChecker::isError(result));
            // The received-block bit may be set together with an error, so it is masked out before
            // comparing. What remains must be exactly ERROR_ALL.
            EXPECT_EQ(result & ~BDAErrChecker::SUCCESS_RECEIVED_1BLOCK_BULK, BDAErrChecker::ERROR_ALL);
            EXPECT_TRUE(log.contains(std::string("error : invalid lo address ! ") + r.log)) << log.text();
        }
        {
            tollan_test::LogCapture log;
            BulkMessages messages;
            EXPECT_EQ(e->getBulkDumpMessage(messages) & ~BDAErrChecker::SUCCESS_RECEIVED_1BLOCK_BULK, BDAErrChecker::ERROR_ALL);
            // A refused request still leaves one entry in the list, but an empty one. Callers must
            // look at the result or the entry's size, not at the number of messages.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_TRUE(messages[0].empty());
            EXPECT_TRUE(log.contains(std::string("error : wrong lo address ! ") + r.log)) << log.text();
        }
        // Both directions have run by now, so this covers the refused dump and the refused request
        // together.
        for (UINT32 i = 0; i < 128; ++i) ASSERT_EQ(a->flag(favoriteBank0 + i), favoriteInitial(favoriteBank0 + i));
        EXPECT_EQ(a->flag(favoriteSingle), 2u);
        EXPECT_FALSE(std::filesystem::exists(a->favoriteFile()));
        // The request wrote no additional model either.
        EXPECT_EQ(favoriteNode(3), before);
    }
}

// ---- answering --------------------------------------------------------------------------------------

TEST_F(BulkFavorite, ARequestAnswersTheFlagsAndSetsTheFavouriteNode) {
    auto e = make(favoriteBank0Row, a->work.get());
    BulkMessages messages;
    EXPECT_EQ(e->getBulkDumpMessage(messages), BDAErrChecker::SUCCESS);
    ASSERT_EQ(messages.size(), 1u);
    Bytes const& m = messages[0];
    // 140 is 10 bytes up to the end of the address, 128 flags, the checksum and F7.
    ASSERT_EQ(m.size(), 140u);
    // The size travels as two 7-bit bytes, so 01 00 means 1 * 128 + 0 = 128.
    EXPECT_EQ(bda_test::hexOf(Bytes(m.begin(), m.begin() + 10)), "F0 43 00 7F 03 01 00 71 00 00");
    for (UINT32 i = 0; i < 128; ++i) EXPECT_EQ(m[10 + i], favoriteInitial(favoriteBank0 + i)) << "program " << i;
    EXPECT_EQ(m[138], bda_test::independentCheckSum(m, 10, 128));
    EXPECT_EQ(m[139], 0xF7);
    // The node receives the number 7F 00 00 and the flag 2 of the single voice, although the
    // request was for bank 0.
    EXPECT_EQ(favoriteNodeBytes(), (Bytes{0x7F, 0x00, 0x00, 0x02}));
}

TEST_F(BulkFavorite, ARequestForABankWithoutVoicesStillAnswers) {
    auto e = make(favoriteBank13Row, a->work.get());
    cs::_ContentInfo info;
    // Makes sure the bank really is empty for the work area; otherwise the zeros below could be
    // flags of existing voices.
    ASSERT_EQ(a->work->getContentInformation(cs::ContType_Voice, favoriteBank13, info), cs::ContSrvResult_UnusedRecord);
    BulkMessages messages;
    EXPECT_EQ(e->getBulkDumpMessage(messages), BDAErrChecker::SUCCESS);
    ASSERT_EQ(messages.size(), 1u);
    Bytes const& m = messages[0];
    ASSERT_EQ(m.size(), 76u);
    EXPECT_EQ(bda_test::hexOf(Bytes(m.begin(), m.begin() + 10)), "F0 43 00 7F 03 00 40 71 20 00");
    EXPECT_EQ(Bytes(m.begin() + 10, m.begin() + 74), Bytes(64, 0));
    EXPECT_EQ(m[74], bda_test::independentCheckSum(m, 10, 64));
    // The node gets the same voice and flag as after a request for bank 0, so its content does not
    // depend on the requested bank.
    EXPECT_EQ(favoriteNodeBytes(), (Bytes{0x7F, 0x00, 0x00, 0x02}));
}

TEST_F(BulkFavorite, RoundTripBetweenTwoServers) {
    // The second content has its own manager and folders, so b can learn a's flags only through
    // the messages.
    b = std::make_unique<FavoriteContent>(dir / "b");
    // Flags chosen on server a through its work area.
    for (UINT32 i = 0; i < 128; ++i)
        ASSERT_EQ(a->work->setContentFavoriteFlag(cs::ContType_Voice, favoriteBank0 + i, (i * 5 + 3) % 4, false), 1u);
    ASSERT_EQ(a->work->setContentFavoriteFlag(cs::ContType_Voice, favoriteSingle, 1, false), 1u);
    std::vector<cma_mido::Bytes> sent;
    // Bank 13 is left out because it has no voices whose flags could be carried over.
    for (FavoriteBank const& bank : {favoriteBank0Row, favoriteBank12Row}) {
        auto from = make(bank, a->work.get());
        BulkMessages messages;
        ASSERT_EQ(from->getBulkDumpMessage(messages), BDAErrChecker::SUCCESS);
        ASSERT_EQ(messages.size(), 1u);
        Bytes m = messages[0];
        ASSERT_EQ(m.size(), bank.voices + 12);
        EXPECT_EQ(m[10 + bank.voices], bda_test::independentCheckSum(m, 10, bank.voices));
        sent.emplace_back(m.begin(), m.end());
        auto to = make(bank, b->work.get());
        // The receiving side gets only the payload: the 10 leading bytes, the checksum and F7 are
        // cut off here, so the checksum is verified by the test above and not by this call.
        EXPECT_EQ(to->setBulkDumpMessage(m.data() + 10, bank.voices), BDAErrChecker::SUCCESS_RECEIVED_1BLOCK_BULK);
    }
    // The flags follow 3, 0, 1, 2, while b started with 0, 1, 2. A block that was ignored would
    // already fail at program 0.
    for (UINT32 i = 0; i < 128; ++i) EXPECT_EQ(b->flag(favoriteBank0 + i), (i * 5 + 3) % 4) << "program " << i;
    EXPECT_EQ(b->flag(favoriteSingle), 1u);
    // Each block rewrote b's favourite file after its last flag.
    Bytes expectedFile;
    for (UINT32 i = 0; i < 128; ++i) expectedFile.push_back(static_cast<UINT8>((i * 5 + 3) % 4));
    expectedFile.push_back(1);
    EXPECT_EQ(b->favoriteFileBytes(), expectedFile);

    // An outside MIDI parser must read the messages back as the same SysEx data. This catches
    // framing errors, such as a data byte above 0x7F, that comparing the two servers would not
    // show.
    cma_mido::MidoRun const run = cma_mido::parseWithMido(sent);
    ASSERT_TRUE(run.error.empty()) << run.error;
    ASSERT_FALSE(run.midoMissing()) << "python3-mido is missing: scripts/setup.sh installs it";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, cma_mido::sysExLines(sent));
}

TEST_F(BulkFavorite, WithoutAnAdditionalModelTheRequestFails) {
    // The flags are still answered; only the favourite node cannot be written.
    CMA_tollan::JobTools bare(nullptr, &sendTools, &generalState, &actionState, &groupId, &received, nullptr,
                              manager.get());
    // The last argument replaces the fixture's job tools, while the work area is the usual one, so
    // looking up the flag still works.
    auto e = make(favoriteBank12Row, a->work.get(), 0, &bare);
    // 0x55 is not a flag used here, so finding 2 afterwards shows that the byte was written even
    // though the call reports an error.
    UINT8 data = 0x55;
    tollan_test::LogCapture log;
    EXPECT_EQ(e->execBulkBlockForBulkReq(&data, 1), BDAErrChecker::ERROR_ALL);
    EXPECT_EQ(data, 2);
    EXPECT_TRUE(log.contains("error : contWork->getContentInformation() !")) << log.text();
}

// ---- screen capture ---------------------------------------------------------------------------------

class BulkScreenCap : public bda_test::BulkFixture {
protected:
    // The executer is a member with its own initialiser, so it exists before this body gives it
    // its address.
    BulkScreenCap() { e.set(Address(0x51, 0x00, 0x00), static_cast<BulkBlockType>(BulkExecuterScreenCap::BlockType), 0); }
    BulkExecuterScreenCap e{&jobs, &tools, &temporary, &property, SCREEN_CAP_BLOCK_SIZE};
};

// The payload is seven bytes. Read as 7-bit pairs, 01 20 is 160 and 00 40 is 64, and 160 * 64 is
// the 10240 that getDataSize reports. The device number changes only the third byte: the checksum
// starts at the size bytes, so it stays 47 in both rows.
TEST_F(BulkScreenCap, TheAnswerGivesTheDisplaySize) {
    struct Row {
        UINT8 device;
        char const* expected;
    };
    Row const rows[] = {
        {0, "F0 43 00 7F 03 00 07 51 00 00 00 00 01 20 00 40 00 47 F7"},
        {5, "F0 43 05 7F 03 00 07 51 00 00 00 00 01 20 00 40 00 47 F7"},
    };
    std::vector<cma_mido::Bytes> sent;
    for (Row const& r : rows) {
        SCOPED_TRACE(r.expected);
        setDeviceNumber(r.device);
        // The list starts with two stale messages to show that the answer replaces the content
        // instead of adding to it.
        BulkMessages messages{Bytes{1, 2, 3}, Bytes{4}};
        EXPECT_EQ(e.getBulkDumpMessage(messages), BDAErrChecker::SUCCESS);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(bda_test::hexOf(messages[0]), r.expected);
        EXPECT_EQ(messages[0][17], bda_test::independentCheckSum(messages[0], 10, 7));
        sent.emplace_back(messages[0].begin(), messages[0].end());
    }
    cma_mido::MidoRun const run = cma_mido::parseWithMido(sent);
    ASSERT_TRUE(run.error.empty()) << run.error;
    ASSERT_FALSE(run.midoMissing()) << "python3-mido is missing: scripts/setup.sh installs it";
    EXPECT_EQ(run.lines, cma_mido::sysExLines(sent));
}

TEST_F(BulkScreenCap, DeviceNumberOffSendsNothing) {
    setDeviceNumber(17);
    // The stale message must disappear too. Unlike a refused favourite request, this failure
    // leaves no entry at all, so there is nothing a caller could send.
    BulkMessages messages{Bytes{1}};
    EXPECT_TRUE(BDAErrChecker::isError(e.getBulkDumpMessage(messages)));
    EXPECT_TRUE(messages.empty());
}

TEST_F(BulkScreenCap, AReceivedDumpIsRefusedAndScreenDataIsUntouched) {
    // The buffer has the full block size, so the refusal cannot come from a length check.
    Bytes data(SCREEN_CAP_BLOCK_SIZE, 0x12);
    EXPECT_EQ(e.setBulkDumpMessage(data.data(), SCREEN_CAP_BLOCK_SIZE), BDAErrChecker::ERROR_ALL);
    // getScreenData reports success without touching its argument, so a caller cannot tell from
    // the result that no picture was delivered.
    std::vector<unsigned char> screen{9, 8, 7};
    EXPECT_EQ(e.getScreenData(screen), BDAErrChecker::SUCCESS);
    EXPECT_EQ(screen, (std::vector<unsigned char>{9, 8, 7}));
    EXPECT_EQ(e.getDataSize(), 10240u);
}

} // namespace bda_favorite_test
