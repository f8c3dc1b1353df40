// File dumps against real content servers and work areas over temporary folders:
// the 7-in-8 packing, collecting, replacing and storing received contents, the
// store blocks, the mixing-voice limit, the refusals of malformed payloads, the
// answers to requests, and a round trip from one server's contents to another's.
#include "BulkTestSupport.h"

#include "bulk/BulkExecuterFile.h"
#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/interface/tests/ContentTestSupport.h"
#include "contents/server/Server.h"
#include "contents/server/Work.h"
#include "instrument/convert/tests/MidoCheck.h"
#include "services/events/Convertor.h"
#include "services/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bda_filedump_test {

using namespace BDA_tollan;
using bda_test::Bytes;
namespace cs = ContSrv_tollan;

using FD = BulkExecuterFileDump;

// ---- an independent packer, written from the byte layout ----------------------------------------

Bytes packSevenInEight(Bytes const& source) {
    Bytes out;
    // Each pass takes up to seven source bytes and emits one byte of top bits followed by the low
    // seven bits of each. A short last group still gets its own leading byte, so n bytes become n
    // plus n / 7 rounded up: 8 bytes become 10.
    for (std::size_t group = 0; group < source.size(); group += 7) {
        std::size_t const k = std::min<std::size_t>(7, source.size() - group);
        // The first byte of a group owns bit 6 and the seventh owns bit 0, also in a short group.
        // A lone 0xFF therefore packs into 40 7F, not 01 7F.
        UINT8 top = 0;
        for (std::size_t i = 0; i < k; ++i)
            if (source[group + i] >= 0x80) top = static_cast<UINT8>(top + (0x40 >> i));
        out.push_back(top);
        for (std::size_t i = 0; i < k; ++i) out.push_back(source[group + i] % 0x80);
    }
    return out;
}

// N's two bytes, the packed name, D's two bytes, the packed data.
Bytes fileDumpPayload(std::string const& name, Bytes const& data) {
    // Both lengths count packed bytes, not the original ones, written as two base-128 digits with
    // the high digit first. For 100 data bytes D is 115, written 00 73. An empty name still
    // contributes its length bytes 00 00. The digits stay below 128 only while the packed size is
    // at most 16383.
    Bytes const n = packSevenInEight(Bytes(name.begin(), name.end()));
    Bytes const d = packSevenInEight(data);
    Bytes out{static_cast<UINT8>(n.size() / 128), static_cast<UINT8>(n.size() % 128)};
    out.insert(out.end(), n.begin(), n.end());
    out.push_back(static_cast<UINT8>(d.size() / 128));
    out.push_back(static_cast<UINT8>(d.size() % 128));
    out.insert(out.end(), d.begin(), d.end());
    return out;
}

// Content bytes of every value, so that every top bit and group position occurs.
Bytes contentBytes(std::size_t n, UINT32 seed) {
    Bytes b(n);
    // The result depends on n and seed alone, so a test can call this again to get the expected
    // bytes instead of keeping a copy. Since 101 is odd, seeds that differ modulo 256 give
    // different bytes at every position, which lets a test tell which of two dumps was stored.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<UINT8>((i * 37 + seed * 101 + (i >> 3)) & 0xFF);
    return b;
}

// ---- a content server that records what it is asked and answers chosen requests ----------------

struct FileDumpRequest {
    UINT32 event;
    // First four payload bytes decoded as one word, or 0xFFFFFFFF when the request had no payload
    // or a shorter one. For the configuration rewrites the tests compare it with the content type.
    UINT32 firstWord;
};

// Sits in front of the real server's receiveMain: each request is recorded first, then either
// answered from a script or passed on unchanged. A scripted event does not reach the real server,
// so its effect on the files does not happen either.
class FileDumpServer : public cs::Server {
public:
    FileDumpServer(EvtSrv_tollan::EventPortManager* manager, std::string const& presetRoot,
                   std::string const& userRoot)
        : Server(manager, 128, 2, 4, 3, 8, 4, 4, presetRoot.c_str(), userRoot.c_str(), true) {}
    // The thread is stopped here because the members below are destroyed before the base
    // destructor runs, and by then calls no longer reach this override. A request still being
    // handled on that thread would find the mutex and maps gone.
    ~FileDumpServer() override { stopSaveLoadThread(); }

    EvtSrv_tollan::EventResult receiveMain(char const* source, UINT32 event, EvtSrv_tollan::MemoryHolder* payload,
                                           EvtSrv_tollan::MemoryHolder* reply) override {
        Script answer;
        bool scripted = false;
        {
            // The lock covers only the recording and the lookup. The base call further down runs
            // without it, since std::mutex is not recursive and a request arriving here again from
            // within that call would block for good.
            std::lock_guard lock(mutex_);
            UINT32 word = 0xFFFFFFFFu;
            if (payload && payload->getSize() >= 4) {
                // Decoding moves the read position, so the word is read from a rewound copy and
                // the payload goes on to the server with its own position untouched.
                EvtSrv_tollan::MemoryHolder copy(*payload);
                copy.rewind();
                EvtSrv_tollan::Convertor::decode(copy, word);
            }
            requests_.push_back({event, word});
            auto it = scripts_.find(event);
            if (it != scripts_.end()) {
                // The script is copied out while the lock is held, so the words can be encoded
                // after it is released even if a test replaces the script meanwhile.
                answer = it->second;
                scripted = true;
            }
        }
        if (!scripted) return Server::receiveMain(source, event, payload, reply);
        // A caller that passes no reply holder still gets the scripted event result; only the
        // words are dropped.
        if (reply) {
            reply->clear();
            for (UINT32 w : answer.words) EvtSrv_tollan::Convertor::encode(*reply, w);
        }
        return answer.result;
    }
    // The request is answered with these words and this event result.
    void script(UINT32 event, std::vector<UINT32> words, EvtSrv_tollan::EventResult result = 1) {
        std::lock_guard lock(mutex_);
        // A later script for the same event replaces the earlier one. The fixture scripts the
        // configuration rewrite in SetUp, and a test may override that answer at any point.
        scripts_[event] = {result, std::move(words)};
    }
    // The first payload words of the requests of one kind, in order.
    std::vector<UINT32> requests(UINT32 event) {
        std::lock_guard lock(mutex_);
        std::vector<UINT32> out;
        for (auto const& r : requests_)
            if (r.event == event) out.push_back(r.firstWord);
        return out;
    }
    void forget() {
        // Clears the record only; the scripts stay in force.
        std::lock_guard lock(mutex_);
        requests_.clear();
    }

private:
    struct Script {
        // The event result and the first reply word are separate: a request can be delivered with
        // result 1 and still carry a failure code in its words, as the voice sum test does with
        // 15.
        EvtSrv_tollan::EventResult result = 1;
        std::vector<UINT32> words;
    };
    std::mutex mutex_;
    std::map<UINT32, Script> scripts_;
    std::vector<FileDumpRequest> requests_;
};

// One content server with its own manager, folders and work area.
struct FileDumpContent {
    // The folders are created before the server that is given their paths, and the server exists
    // before the work area, whose requests it answers through the shared manager. The root must
    // differ between two instances that live at once, or they would share their files.
    explicit FileDumpContent(std::string const& root) : manager(bda_test::bdaMakeManager()) {
        std::string const preset = root + "/preset";
        std::string const user = root + "/user";
        std::filesystem::create_directories(preset + "/contents/voice");
        for (char const* sub : {"template", "voice", "waveform", "arpeggio", "pattern", "song", "backup"})
            std::filesystem::create_directories(user + "/contents/current/" + sub);
        server = std::make_unique<FileDumpServer>(manager.get(), preset, user);
        work = std::make_unique<cs::Work>(manager.get(), cs::cmsName);
    }
    ~FileDumpContent() {
        // The work area goes before the server it talks to. The manager, which both were given as
        // a plain pointer, is the first member and so is destroyed last.
        work.reset();
        server.reset();
    }

    // A content as the editor stores it: its name, then its data file.
    bool put(cs::_ContType type, UINT32 number, std::string const& name, Bytes const& bytes) {
        // The system content has no name, so naming it is skipped and the name argument is
        // ignored.
        if (type != cs::ContType_System && work->setContentName(type, number, name.c_str(), false) != 1) return false;
        std::string path;
        if (work->getDataFilePath(type, number, path) != 1) return false;
        auto file = work->openDataFile(path.c_str(), cs::OpenMode_Write);
        if (!file) return false;
        auto data = file->openData();
        // The number of bytes taken is compared with the number given, because a short write is
        // reported through this count.
        bool ok = data && data->write(bytes.data(), static_cast<UINT32>(bytes.size())) == bytes.size();
        // The close call stands before ok in the condition so that it runs even when the write
        // failed; with the operands swapped, a failed write would leave the data open. The file is
        // closed in the same way on the next line.
        ok = file->closeData(std::move(data)) == 1 && ok;
        return work->closeDataFile(std::move(file), cs::ContType_Void) == 1 && ok;
    }
    // The data file's bytes; nothing when there is no file.
    std::optional<Bytes> bytes(cs::_ContType type, UINT32 number) {
        std::string path;
        // The path is asked of the work area, but the file itself is then read straight from the
        // disk, so the tests see what was really written. A content without a file gives nullopt,
        // which differs from a file of no bytes.
        if (work->getDataFilePath(type, number, path) != 1 || !cs::File::exists(path.c_str())) return std::nullopt;
        cs::DataFile file(path.c_str(), cs::OpenMode_Read);
        auto data = file.openData();
        if (!data) return std::nullopt;
        return Bytes(data->getPointer(), data->getPointer() + data->getSize());
    }
    // The name, or "<27>" for a content that does not exist.
    std::string name(cs::_ContType type, UINT32 number) {
        std::string text;
        cs::_ContSrvResult const r = work->getContentName(type, number, text);
        // Failures are returned as a number in angle brackets, so a comparison with an expected
        // name shows the code. A mixing voice that is not there reads as <27>, while a user voice
        // that is not there reads as the initial voice name.
        if (r == cs::ContSrvResult_UnusedRecord) return "<27>";
        return r == 1 ? text : "<" + std::to_string(r) + ">";
    }
    std::string configurationPath(cs::_ContType type) const {
        return server->getWorkFolder() + cs::Interface::getConfigurationName(type);
    }

    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<FileDumpServer> server;
    std::unique_ptr<cs::Work> work;
};

// ---- addresses --------------------------------------------------------------------------------------

struct FileDumpAddress {
    // The three address bytes as they stand in the message, high byte first.
    UINT8 hi, mid, lo;
    // The block type and the index are given to the executer along with the address, as set()
    // takes all three. They have to agree with the address bytes, so the helpers below build them
    // together.
    UINT32 type;
    UINT8 index;
};

// The bank moves the middle byte and is repeated as the index: bank 2, program 0x7F is 0C 0C 7F
// and has content number 0x3F0A7F.
constexpr FileDumpAddress userVoice(UINT8 bank, UINT8 program) { return {0x0C, UINT8(0x0A + bank), program, 27, bank}; }
// Here the part selects the middle byte and the multi is the low byte, the reverse of how the
// content number is laid out. Multi 0x7F, part 0x0F is address 0C 1F 7F but content number
// 0x3FFF8F.
constexpr FileDumpAddress mixingVoice(UINT8 multi, UINT8 part) {
    return {0x0C, UINT8(0x10 + part), multi, 32, part};
}
constexpr FileDumpAddress bank14Voice(UINT8 program) { return {0x0C, 0x28, program, 29, 0}; }
// These voices lie at 0x3F3C00 plus the program, outside the range of the multis' mixing voices,
// yet they count against the same limit.
constexpr FileDumpAddress bank15Voice(UINT8 program) { return {0x0C, 0x31, program, 31, 0}; }
constexpr FileDumpAddress multiAt(UINT8 number) { return {0x0C, 0x50, number, 33, 0}; }
constexpr FileDumpAddress systemAt{0x0C, 0x7F, 0x00, 34, 0};
constexpr FileDumpAddress storeAt{0x11, 0x00, 0x00, 35, 0};
// It has the same block type and index as the plain store block; only the middle address byte asks
// for the old mixing voices to be cleared.
constexpr FileDumpAddress storeClearingAt{0x11, 0x01, 0x00, 35, 0};

// One bank is 0x100 numbers wide although a program takes only seven bits, so bank 1, program 4 is
// 0x3F0904.
constexpr UINT32 userVoiceNumber(UINT8 bank, UINT8 program) { return 0x3F0800 + bank * 0x100 + program; }
// Each multi has a stride of 0x100 with its parts at the bottom: multi 5, part 0 is 0x3F8580.
constexpr UINT32 mixingVoiceNumber(UINT8 multi, UINT8 part) { return 0x3F8080 + multi * 0x100 + part; }

class BulkFileDump : public bda_test::BulkFixture {
protected:
    // The first server does not rewrite its configuration files: the scripted 1 reports success,
    // and the tests read from the record which types were asked for. A test that needs the real
    // rewrite makes a second server without this script.
    void SetUp() override {
        a = std::make_unique<FileDumpContent>(dir / "a");
        ASSERT_NE(a->work->getModel(), nullptr);
        a->server->script(cs::EvtTyp_OverwriteConfig, {1});
    }
    void TearDown() override {
        // The servers are taken down while the temporary folder still exists. Executers are locals
        // of the test bodies and hold a plain pointer to a work area, so they are gone before this
        // point.
        b.reset();
        a.reset();
    }

    std::unique_ptr<FD> make(cs::Work* work) {
        // The executer starts with no collected contents. A null work area is allowed here, which
        // is how a test reaches the failure of the content number lookup.
        return std::make_unique<FD>(&jobs, &tools, &temporary, &property, 0, work, FileDumpBufferList{});
    }
    static void at(FD& e, FileDumpAddress const& address) {
        // The address is state of the executer and applies to the calls that follow, so it has to
        // be set before each receive or request.
        e.set(Address(address.hi, address.mid, address.lo), static_cast<BulkBlockType>(address.type), address.index);
    }
    static BDAErr receive(FD& e, FileDumpAddress const& address, Bytes payload) {
        at(e, address);
        // The payload is only the body between the address and the checksum. The store blocks pass
        // an empty one, that is, size 0.
        return e.setBulkDumpMessage(payload.data(), static_cast<UINT32>(payload.size()));
    }
    static BDAErr request(FD& e, FileDumpAddress const& address, Bytes& message) {
        at(e, address);
        // Two stale messages are put in beforehand, so the size check proves that the executer
        // replaces the list instead of appending. A failed request also leaves exactly one entry,
        // and that one is empty.
        BulkMessages messages{Bytes{1, 2}, Bytes{3}};
        BDAErr const r = e.getBulkDumpMessage(messages);
        EXPECT_EQ(messages.size(), 1u);
        message = messages.empty() ? Bytes{} : messages[0];
        return r;
    }
    static std::vector<std::pair<cs::_ContType, UINT32>> collected(FD const& e) {
        // The pairs keep the order of the executer's list, which is also the order of storing, so
        // comparing whole vectors checks the order as well.
        std::vector<std::pair<cs::_ContType, UINT32>> out;
        for (auto const& b : e.buffers()) out.emplace_back(b->getContentsType(), b->getContentsNumber());
        return out;
    }

    // Declared before the servers so that it is destroyed after them, even if TearDown did not
    // reset them.
    contenttest::TempDir dir;
    std::unique_ptr<FileDumpContent> a;
    std::unique_ptr<FileDumpContent> b;
};

// What a user-bank voice that was never stored is called.
constexpr char initialVoiceName[] = "256:256:Initialized Voice";

// Results are combined with |, so one value can say that a dump was received and that something
// failed. A successful request is reported with this same code. Tests that name the error compare
// the whole value; the others ask isError.
constexpr BDAErr dumpReceived = BDAErrChecker::SUCCESS_RECEIVED_FILEDUMP;
constexpr BDAErr dumpStored = BDAErrChecker::SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH;

// ---- packing ----------------------------------------------------------------------------------------

TEST(FileDumpPacking, GoldenGroups) {
    // For the first row the top bits are set in bytes one, three and six: 0x40 + 0x10 + 0x02 gives
    // the leading 0x52, and 0x80, 0xFF and 0x81 lose their top bit to become 00, 7F and 01.
    struct Row {
        char const* what;
        Bytes source;
        Bytes packed;
    };
    Row const rows[] = {
        {"seven bytes", {0x80, 0x01, 0xFF, 0x7F, 0x00, 0x81, 0x02}, {0x52, 0x00, 0x01, 0x7F, 0x7F, 0x00, 0x01, 0x02}},
        {"one byte", {0xFF}, {0x40, 0x7F}},
        {"top bits only in the last of seven", {0, 0, 0, 0, 0, 0, 0x80}, {0x01, 0, 0, 0, 0, 0, 0, 0}},
        {"eight bytes: a full group and one", {0x80, 0, 0, 0, 0, 0, 0, 0x80}, {0x40, 0, 0, 0, 0, 0, 0, 0, 0x40, 0}},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.what);
        // The byte put in beforehand must be gone afterwards: for a source that is not empty,
        // encode replaces the target rather than adding to it. The same is checked for decode
        // below.
        Bytes packed{0xEE};
        ASSERT_TRUE(FD::encode(r.source, &packed));
        EXPECT_EQ(bda_test::hexOf(packed), bda_test::hexOf(r.packed));
        EXPECT_EQ(packed.size(), FD::packedSize(static_cast<UINT32>(r.source.size())));
        Bytes back{0xEE};
        ASSERT_TRUE(FD::decode(r.packed, &back));
        EXPECT_EQ(bda_test::hexOf(back), bda_test::hexOf(r.source));
    }
}

TEST(FileDumpPacking, NothingLeavesThePackedTargetAsItWasAndUnpacksToNothing) {
    // The two directions differ for empty input: encode returns success without touching the
    // target, while decode clears it. A caller that reuses a buffer for packing therefore has to
    // clear it itself.
    Bytes packed{1, 2, 3};
    EXPECT_TRUE(FD::encode(Bytes{}, &packed));
    EXPECT_EQ(packed, (Bytes{1, 2, 3}));
    Bytes target{9};
    EXPECT_TRUE(FD::decode(Bytes{}, &target));
    EXPECT_TRUE(target.empty());
}

TEST(FileDumpPacking, ALastGroupOfOneByteIsALengthError) {
    // These lengths are one more than a multiple of eight, so the last group is a byte of top bits
    // with nothing to apply it to. With 9 and 17 the groups before it are complete, yet the target
    // still comes back empty, not partly filled.
    for (std::size_t n : {1u, 9u, 17u}) {
        SCOPED_TRACE(n);
        tollan_test::LogCapture log;
        Bytes target{9};
        EXPECT_FALSE(FD::decode(Bytes(n, 0x11), &target));
        EXPECT_TRUE(target.empty());
        EXPECT_TRUE(log.contains("Length Error !!!\n")) << log.text();
    }
}

TEST(FileDumpPacking, SizesAndRoundTripsOfEveryLength) {
    // 100 bytes make 15 groups, so 115. 14331 bytes make 2048 groups, so 16379; with the four
    // length bytes that is 16383, the most a two-byte count can hold.
    EXPECT_EQ(FD::packedSize(100), 115u);
    EXPECT_EQ(FD::packedSize(14331), 16379u);
    // Up to 64 every remainder modulo seven occurs several times, with zero to nine full groups
    // before it. Length 0 passes because packed starts out empty and encode leaves it so.
    for (std::size_t n = 0; n <= 64; ++n) {
        SCOPED_TRACE(n);
        Bytes const source = contentBytes(n, static_cast<UINT32>(n));
        Bytes packed;
        ASSERT_TRUE(FD::encode(source, &packed));
        EXPECT_EQ(packed, packSevenInEight(source));
        for (UINT8 byte : packed) EXPECT_LT(byte, 0x80);
        Bytes back;
        ASSERT_TRUE(FD::decode(packed, &back));
        EXPECT_EQ(back, source);
    }
}

TEST(FileDumpPacking, OneGroupLimits) {
    UINT8 source[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    UINT8 packed[9] = {0xEE, 0xEE};
    // One group holds at most seven source bytes, or eight packed ones, and a larger count is
    // refused. A count of zero still writes the byte of top bits, which is why packed[0] becomes 0
    // while packed[1] keeps its 0xEE.
    EXPECT_FALSE(FD::encode7byteTo8byte(source, 8, packed));
    EXPECT_TRUE(FD::encode7byteTo8byte(source, 0, packed));
    EXPECT_EQ(packed[0], 0x00);
    EXPECT_EQ(packed[1], 0xEE);
    UINT8 target[8] = {0xEE};
    EXPECT_FALSE(FD::decode8byteTo7byte(packed, 9, target));
    // At this level a group of only the top-bits byte is accepted and yields nothing. Refusing
    // such a group is the job of decode, which sees the length of the whole sequence.
    EXPECT_TRUE(FD::decode8byteTo7byte(packed, 1, target));
    EXPECT_EQ(target[0], 0xEE);
}

TEST(FileDumpPacking, ByteCountsAndMixingVoiceNumbers) {
    EXPECT_EQ(FD::getByteCount(0x00, 0x73), 115u);
    // Each byte carries seven bits: 127 * 128 + 127 is 16383. Larger sizes cannot be written in
    // the two bytes, which is where the limit on a dump comes from.
    EXPECT_EQ(FD::getByteCount(0x7F, 0x7F), 16383u);
    UINT8 high = 0xEE, low = 0xEE;
    EXPECT_TRUE(FD::setByteCount(&high, &low, 115));
    EXPECT_EQ(high, 0x00);
    EXPECT_EQ(low, 0x73);
    EXPECT_TRUE(FD::setByteCount(&high, &low, 0x3FFF));
    EXPECT_EQ(high, 0x7F);
    EXPECT_EQ(low, 0x7F);
    EXPECT_FALSE(FD::setByteCount(nullptr, &low, 1));
    EXPECT_FALSE(FD::setByteCount(&high, nullptr, 1));

    struct Row {
        cs::_ContType type;
        UINT32 number;
        bool mixing;
    };
    // The rows sit on both sides of each border: the sixteen numbers from 0x3F3C00, and 0x3F8000
    // to 0x3FFFFF. The last row has a number inside the second range but is a multi, so the type
    // has to be tested too.
    Row const rows[] = {
        {cs::ContType_Voice, 0x3F3BFF, false}, {cs::ContType_Voice, 0x3F3C00, true},
        {cs::ContType_Voice, 0x3F3C0F, true},  {cs::ContType_Voice, 0x3F3C10, false},
        {cs::ContType_Voice, 0x3F7FFF, false}, {cs::ContType_Voice, 0x3F8000, true},
        {cs::ContType_Voice, 0x3FFFFF, true},  {cs::ContType_Voice, 0x400000, false},
        {cs::ContType_Multi, 0x3F8080, false},
    };
    for (Row const& r : rows) EXPECT_EQ(FD::isMixingVoice(r.type, r.number), r.mixing) << std::hex << r.number;
}

// ---- content of an address --------------------------------------------------------------------------

TEST_F(BulkFileDump, ContentTypesAndNumbersOfTheAddresses) {
    auto e = make(a->work.get());
    struct Row {
        FileDumpAddress address;
        cs::_ContType type;
        SINT32 res;
        UINT32 number;
    };
    // Some banks are shorter than 128 programs: the last valid one and the one after it are listed
    // for 0C 20 and 0C 28. Beyond the end the type is still a voice and only the number fails, so
    // a caller has to check the number even when the type is known.
    Row const rows[] = {
        {{0x0C, 0x00, 0x05, 25, 0}, cs::ContType_Voice, 0, 0x3F0005},
        {{0x0C, 0x07, 0x7F, 25, 7}, cs::ContType_Voice, 0, 0x3F077F},
        {{0x0C, 0x09, 0x10, 26, 0}, cs::ContType_Voice, 0, 0x000010},
        {userVoice(0, 3), cs::ContType_Voice, 0, 0x3F0803},
        {userVoice(2, 0x7F), cs::ContType_Voice, 0, 0x3F0A7F},
        {{0x0C, 0x20, 0x3F, 28, 0}, cs::ContType_Voice, 0, 0x3F203F},
        {{0x0C, 0x20, 0x40, 28, 0}, cs::ContType_Voice, -1, 0},
        {{0x0C, 0x21, 0x00, 30, 0}, cs::ContType_Voice, 0, 0x7F0000},
        {bank14Voice(0x1F), cs::ContType_Voice, 0, 0x3F281F},
        {bank14Voice(0x20), cs::ContType_Voice, -1, 0},
        {bank15Voice(0x0F), cs::ContType_Voice, 0, 0x3F3C0F},
        {mixingVoice(0, 0), cs::ContType_Voice, 0, 0x3F8080},
        {mixingVoice(0x7F, 0x0F), cs::ContType_Voice, 0, 0x3FFF8F},
        {multiAt(0x7F), cs::ContType_Multi, 0, 0x7F},
        {systemAt, cs::ContType_System, 0, 0},
        {storeAt, cs::ContType_Void, -1, 0},
    };
    tollan_test::LogCapture log;
    for (Row const& r : rows) {
        SCOPED_TRACE(bda_test::hexOf(Bytes{r.address.hi, r.address.mid, r.address.lo}));
        at(*e, r.address);
        EXPECT_EQ(e->getContentsType(), r.type);
        // The start value is a marker for the success case: the number is compared only when the
        // result is 0, and for failing rows nothing is asserted about it.
        UINT32 number = 0xDEAD;
        EXPECT_EQ(e->getContentsNumber(&number), r.res);
        if (r.res == 0) {
            EXPECT_EQ(number, r.number);
        }
    }
    // The log is captured over all rows, so these lines show that both errors were reported, not
    // which row reported them.
    EXPECT_TRUE(log.contains("Get Contents Type Error !!!\n"));
    EXPECT_TRUE(log.contains("Get Contents Number Error !!!\n"));
}

// ---- receiving and storing ------------------------------------------------------------------------

TEST_F(BulkFileDump, ReceivedContentsWaitForTheStoreBlockAndAreThenWritten) {
    auto e = make(a->work.get());
    Bytes const voice = contentBytes(300, 1);
    Bytes const multi = contentBytes(41, 2);
    Bytes const system = contentBytes(7, 3);
    EXPECT_EQ(receive(*e, userVoice(1, 4), fileDumpPayload("1:2:Brass", voice)), dumpReceived);
    EXPECT_EQ(receive(*e, multiAt(9), fileDumpPayload("Multi Nine", multi)), dumpReceived);
    EXPECT_EQ(receive(*e, systemAt, fileDumpPayload("", system)), dumpReceived);
    // Receiving only adds to the list held by the executer, in order of arrival. The next checks
    // confirm that the server still knows neither file nor name.
    EXPECT_EQ(collected(*e), (std::vector<std::pair<cs::_ContType, UINT32>>{
                                 {cs::ContType_Voice, userVoiceNumber(1, 4)},
                                 {cs::ContType_Multi, 9},
                                 {cs::ContType_System, 0}}));
    // Nothing is written before the store block.
    EXPECT_EQ(a->bytes(cs::ContType_Voice, userVoiceNumber(1, 4)), std::nullopt);
    EXPECT_EQ(a->name(cs::ContType_Voice, userVoiceNumber(1, 4)), initialVoiceName);

    // The store block writes everything collected and empties the list, so a second store block
    // would not write the contents again.
    EXPECT_EQ(receive(*e, storeAt, {}), dumpStored);
    EXPECT_TRUE(e->buffers().empty());
    EXPECT_EQ(a->bytes(cs::ContType_Voice, userVoiceNumber(1, 4)), voice);
    EXPECT_EQ(a->name(cs::ContType_Voice, userVoiceNumber(1, 4)), "1:2:Brass");
    EXPECT_EQ(a->bytes(cs::ContType_Multi, 9), multi);
    EXPECT_EQ(a->name(cs::ContType_Multi, 9), "Multi Nine");
    EXPECT_EQ(a->bytes(cs::ContType_System, 0), system);
    // One configuration rewrite per run of a type, the last one after the loop.
    EXPECT_EQ(a->server->requests(cs::EvtTyp_OverwriteConfig),
              (std::vector<UINT32>{cs::ContType_Voice, cs::ContType_Multi, cs::ContType_System}));
}

TEST_F(BulkFileDump, ASecondDumpOfAContentReplacesTheFirstAndKeepsItsPlace) {
    auto e = make(a->work.get());
    Bytes const first = contentBytes(20, 1);
    Bytes const second = contentBytes(33, 2);
    ASSERT_EQ(receive(*e, userVoice(0, 3), fileDumpPayload("First", first)), dumpReceived);
    ASSERT_EQ(receive(*e, multiAt(1), fileDumpPayload("M", contentBytes(5, 3))), dumpReceived);
    ASSERT_EQ(receive(*e, userVoice(0, 3), fileDumpPayload("Second", second)), dumpReceived);
    // Two entries, not three: a content is identified by its type and number together, and the
    // later dump takes over the position of the earlier one. Moving it to the end would change the
    // order of storing.
    ASSERT_EQ(collected(*e), (std::vector<std::pair<cs::_ContType, UINT32>>{
                                 {cs::ContType_Voice, userVoiceNumber(0, 3)}, {cs::ContType_Multi, 1}}));
    // The buffer holds the payload still packed, exactly as received. Unpacking for the files
    // happens at the store block.
    EXPECT_EQ(e->buffers()[0]->getFileDumpData(), fileDumpPayload("Second", second));

    EXPECT_EQ(receive(*e, storeAt, {}), dumpStored);
    EXPECT_EQ(a->bytes(cs::ContType_Voice, userVoiceNumber(0, 3)), second);
    EXPECT_EQ(a->name(cs::ContType_Voice, userVoiceNumber(0, 3)), "Second");
    // Stored in order of first arrival: the voice, then the multi.
    EXPECT_EQ(a->server->requests(cs::EvtTyp_OverwriteConfig),
              (std::vector<UINT32>{cs::ContType_Voice, cs::ContType_Multi}));
}

TEST_F(BulkFileDump, TheConfigurationIsRewrittenWhenTheTypeChanges) {
    auto e = make(a->work.get());
    // The types arrive as voice, voice, multi, voice. That makes three runs, so the voice
    // configuration is rewritten twice: contents are stored in order of arrival and not sorted by
    // type.
    for (FileDumpAddress const& address : {userVoice(0, 1), userVoice(0, 2), multiAt(3), userVoice(0, 4)})
        ASSERT_EQ(receive(*e, address, fileDumpPayload("X", contentBytes(9, address.lo))), dumpReceived);
    EXPECT_EQ(receive(*e, storeAt, {}), dumpStored);
    EXPECT_EQ(a->server->requests(cs::EvtTyp_OverwriteConfig),
              (std::vector<UINT32>{cs::ContType_Voice, cs::ContType_Multi, cs::ContType_Voice}));
    // An empty store block still asks once, for no type.
    a->server->forget();
    EXPECT_EQ(receive(*e, storeAt, {}), dumpStored);
    EXPECT_EQ(a->server->requests(cs::EvtTyp_OverwriteConfig), (std::vector<UINT32>{cs::ContType_Void}));
}

TEST_F(BulkFileDump, TheRealServerRewritesTheVoiceConfiguration) {
    b = std::make_unique<FileDumpContent>(dir / "b"); // no scripted answers
    auto e = make(b->work.get());
    // Opens the file anew on each call, so it shows the state at that moment. A file that cannot
    // be opened as data reads as empty text.
    auto configuration = [&] {
        cs::DataFile file(b->configurationPath(cs::ContType_Voice).c_str(), cs::OpenMode_Read);
        auto data = file.openData();
        return data ? std::string(data->getPointer(), data->getPointer() + data->getSize()) : std::string();
    };
    // The name must be absent at first and after the dump, otherwise finding it at the end would
    // not prove that the store block caused the rewrite.
    ASSERT_EQ(configuration().find("Warm Pad"), std::string::npos);
    ASSERT_EQ(receive(*e, userVoice(2, 0x11), fileDumpPayload("Warm Pad", contentBytes(64, 4))), dumpReceived);
    EXPECT_EQ(configuration().find("Warm Pad"), std::string::npos);
    EXPECT_EQ(receive(*e, storeAt, {}), dumpStored);
    EXPECT_NE(configuration().find("Warm Pad"), std::string::npos);
}

TEST_F(BulkFileDump, ADataLengthOfZeroDeletesTheContent) {
    ASSERT_TRUE(a->put(cs::ContType_Voice, userVoiceNumber(0, 7), "Old", contentBytes(50, 1)));
    auto e = make(a->work.get());
    // Both lengths are zero, so there is neither name nor data. A data length of zero means
    // removal and not an empty file, and it is collected like other dumps and carried out at the
    // store block.
    ASSERT_EQ(receive(*e, userVoice(0, 7), Bytes{0x00, 0x00, 0x00, 0x00}), dumpReceived);
    // A content that is not there is "deleted" too.
    ASSERT_EQ(receive(*e, userVoice(0, 8), Bytes{0x00, 0x00, 0x00, 0x00}), dumpReceived);
    EXPECT_EQ(receive(*e, storeAt, {}), dumpStored);
    // A user voice falls back to its initial name once removed, unlike a mixing voice, which then
    // has no record at all. The missing data file is the second sign that it is gone.
    EXPECT_EQ(a->name(cs::ContType_Voice, userVoiceNumber(0, 7)), initialVoiceName);
    EXPECT_EQ(a->bytes(cs::ContType_Voice, userVoiceNumber(0, 7)), std::nullopt);
}

TEST_F(BulkFileDump, ARefusedKindDiscardsEverythingCollected) {
    auto e = make(a->work.get());
    ASSERT_EQ(receive(*e, userVoice(0, 1), fileDumpPayload("A", contentBytes(8, 1))), dumpReceived);
    ASSERT_EQ(receive(*e, multiAt(2), fileDumpPayload("B", contentBytes(8, 2))), dumpReceived);
    struct Row {
        char const* what;
        FileDumpAddress address;
    };
    Row const rows[] = {
        {"preset bank 0C 00 05", {0x0C, 0x00, 0x05, 25, 0}},
        {"bank 11", {0x0C, 0x09, 0x05, 26, 0}},
        {"bank 13", {0x0C, 0x20, 0x05, 28, 0}},
        {"bank 12", {0x0C, 0x21, 0x00, 30, 0}},
        {"an accepted kind beyond its bank", bank14Voice(0x20)},
        {"a block type of another executer", {0x0C, 0x50, 0x00, 36, 0}},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.what);
        // Each refusal empties the list, so one content is collected again before every row.
        // Without this, the check after the refusal would pass from the second row on whatever the
        // executer did.
        ASSERT_EQ(receive(*e, userVoice(0, 1), fileDumpPayload("A", contentBytes(8, 1))), dumpReceived);
        ASSERT_FALSE(e->buffers().empty());
        tollan_test::LogCapture log;
        // A refused address drops the whole collection, in contrast to a malformed or overlong
        // payload at an accepted address, which leaves it alone.
        EXPECT_EQ(receive(*e, r.address, fileDumpPayload("C", contentBytes(8, 3))), BDAErrChecker::ERROR_ALL);
        EXPECT_TRUE(e->buffers().empty());
    }
    // Nothing collected: the store block writes nothing.
    EXPECT_EQ(receive(*e, storeAt, {}), dumpStored);
    EXPECT_EQ(a->bytes(cs::ContType_Voice, userVoiceNumber(0, 1)), std::nullopt);
    EXPECT_EQ(a->bytes(cs::ContType_Multi, 2), std::nullopt);
}

TEST_F(BulkFileDump, AMixingVoiceWithoutAWorkAreaIsAWrongContentNumber) {
    auto e = make(nullptr);
    tollan_test::LogCapture log;
    // With a work area such an address has a number, as the address table shows. Without one the
    // lookup gives -1, and the dump is refused before anything is collected.
    EXPECT_EQ(receive(*e, mixingVoice(1, 2), fileDumpPayload("A", contentBytes(8, 1))), BDAErrChecker::ERROR_ALL);
    EXPECT_TRUE(log.contains("error : wrong content number ! [ res = -1 ] \n")) << log.text();
}

TEST_F(BulkFileDump, ADumpOverTheCountLimitIsRefusedAndKeepsTheCollectedContents) {
    auto e = make(a->work.get());
    Bytes const kept = fileDumpPayload("Kept", contentBytes(16, 1));
    ASSERT_EQ(receive(*e, userVoice(0, 1), kept), dumpReceived);
    // One byte more than the 16383 that two seven-bit bytes can express.
    Bytes big(16384, 0);
    tollan_test::LogCapture log;
    EXPECT_EQ(receive(*e, userVoice(0, 2), big), BDAErrChecker::ERROR_ALL);
    EXPECT_TRUE(log.contains("File Dump over length !!!!\n")) << log.text();
    // The length is checked for store blocks too, before any storing: the collected content is
    // still in the list afterwards instead of having been written.
    EXPECT_EQ(receive(*e, storeAt, big), BDAErrChecker::ERROR_ALL);
    ASSERT_EQ(e->buffers().size(), 1u);
    EXPECT_EQ(e->buffers()[0]->getFileDumpData(), kept);
}

TEST_F(BulkFileDump, TheLargestPayloadIsTaken) {
    // 16383 bytes: N = 0 and D = 16379 packed bytes (16379 % 8 = 3, a last group of two).
    Bytes const content = contentBytes(16379 - (16379 + 7) / 8, 5);
    // Takes the packed size back to the plain one: 16379 packed bytes are 2048 groups, each with
    // one byte of top bits, which leaves 14331 bytes of content. The system is used since its
    // empty name costs only the two length bytes.
    Bytes const payload = fileDumpPayload("", content);
    ASSERT_EQ(payload.size(), 16383u);
    auto e = make(a->work.get());
    EXPECT_EQ(receive(*e, systemAt, payload), dumpReceived);
    EXPECT_EQ(receive(*e, storeAt, {}), dumpStored);
    EXPECT_EQ(a->bytes(cs::ContType_System, 0), content);
}

TEST_F(BulkFileDump, AMalformedPayloadIsRefusedAndNothingIsWritten) {
    // The whole payload is 2 + 5 + 2 + 23 = 32 bytes. One byte less or one more must both fail, so
    // the two lengths have to account for the payload exactly.
    Bytes const good = fileDumpPayload("Name", contentBytes(20, 1)); // N = 5, D = 23
    auto withTail = good;
    withTail.push_back(0x00);
    auto cut = good;
    cut.pop_back();
    struct Row {
        char const* what;
        Bytes payload;
    };
    // The two rows with a length byte above 0x7F would be well formed if the top bit were simply
    // masked off: 82 would become 2 and all the sizes would fit. In the last two rows the lengths
    // add up, but 1 and 9 packed bytes end in a group without data.
    Row const rows[] = {
        {"empty", {}},
        {"one byte", {0x00}},
        {"three bytes", {0x00, 0x00, 0x00}},
        {"name past the end", {0x00, 0x05, 0x00, 0x00, 0x00}},
        {"name length far past the end", {0x7F, 0x7F, 0x00, 0x00}},
        {"data length bytes missing", {0x00, 0x01, 0x00, 0x00}},
        {"data past the end", {0x00, 0x00, 0x00, 0x03, 0x00, 0x01}},
        {"data one byte short", cut},
        {"one byte more than announced", withTail},
        {"name length not seven-bit", {0x00, 0x82, 0x00, 0x00, 0x00, 0x00}},
        {"data length not seven-bit", {0x00, 0x00, 0x80, 0x02, 0x00, 0x01}},
        {"packed name ends in a single byte", {0x00, 0x01, 0x00, 0x00, 0x00}},
        {"packed data ends in a single byte", {0x00, 0x00, 0x00, 0x09, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    auto e = make(a->work.get());
    Bytes const kept = fileDumpPayload("Kept", contentBytes(10, 2));
    ASSERT_EQ(receive(*e, multiAt(4), kept), dumpReceived);
    for (Row const& r : rows) {
        SCOPED_TRACE(r.what);
        tollan_test::LogCapture log;
        // The error is the one for a wrong message size, and the collection survives it. A refused
        // address, by contrast, gives ERROR_ALL and discards it.
        EXPECT_EQ(receive(*e, userVoice(0, 9), r.payload), BDAErrChecker::ERROR_MSG_SIZE);
        EXPECT_TRUE(log.contains("refused")) << log.text();
        // What was collected before stays, unchanged, and nothing joins it.
        ASSERT_EQ(e->buffers().size(), 1u);
        EXPECT_EQ(e->buffers()[0]->getFileDumpData(), kept);
    }
    // A malformed dump does not replace a content collected before.
    EXPECT_EQ(receive(*e, multiAt(4), cut), BDAErrChecker::ERROR_MSG_SIZE);
    EXPECT_EQ(e->buffers()[0]->getFileDumpData(), kept);
    // The content collected before the bad dumps is still stored, which shows that the executer
    // goes on working after a refusal.
    EXPECT_EQ(receive(*e, storeAt, {}), dumpStored);
    EXPECT_EQ(a->bytes(cs::ContType_Voice, userVoiceNumber(0, 9)), std::nullopt);
    EXPECT_EQ(a->bytes(cs::ContType_Multi, 4), contentBytes(10, 2));
}

TEST_F(BulkFileDump, ACollectedPayloadShorterThanItsLengthsIsNotStored) {
    ASSERT_TRUE(a->put(cs::ContType_Voice, userVoiceNumber(0, 5), "Old", contentBytes(12, 9)));
    auto e = make(a->work.get());
    struct Row {
        char const* what;
        Bytes bytes;
        BDAErr result;
    };
    Row const rows[] = {
        {"empty", {}, BDAErrChecker::ERROR_ALL},
        {"a single byte", {0x00}, BDAErrChecker::ERROR_MSG_SIZE},
        {"data past the end", {0x00, 0x00, 0x00, 0x09, 0x00}, BDAErrChecker::ERROR_MSG_SIZE},
        {"name past the end", {0x00, 0x09, 0x00, 0x00}, BDAErrChecker::ERROR_MSG_SIZE},
        {"data that does not unpack", {0x00, 0x00, 0x00, 0x01, 0x40}, BDAErrChecker::ERROR_ALL},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.what);
        // The buffer is filled directly, past the checks made on receiving, to show that
        // writeFileDump checks the lengths again itself before it reads through them.
        FileDumpBuffer buffer(cs::ContType_Voice, userVoiceNumber(0, 5));
        ASSERT_TRUE(buffer.initData(r.bytes.data(), static_cast<UINT32>(r.bytes.size())));
        UINT32 sum = 0;
        tollan_test::LogCapture log;
        // Lengths that run past the end give ERROR_MSG_SIZE, while an empty buffer and data that
        // fit but do not unpack give ERROR_ALL. In each case the old file and name must be intact,
        // so the checks have to come before the first change.
        EXPECT_EQ(e->writeFileDump(buffer, sum, 256), r.result);
        EXPECT_EQ(a->bytes(cs::ContType_Voice, userVoiceNumber(0, 5)), contentBytes(12, 9));
        EXPECT_EQ(a->name(cs::ContType_Voice, userVoiceNumber(0, 5)), "Old");
    }
}

TEST_F(BulkFileDump, TheNameEndsAtItsLastByteOrItsFirstNul) {
    auto e = make(a->work.get());
    // The length is given explicitly, since a string built from the literal alone would already
    // end at the NUL. The 19-character name in the next dump carries no terminator, so its end has
    // to come from the unpacked length.
    std::string const withNul("AB\0CD", 5);
    ASSERT_EQ(receive(*e, userVoice(0, 1), fileDumpPayload("ABCDEFGHIJKLMNOPQRS", contentBytes(3, 1))), dumpReceived);
    ASSERT_EQ(receive(*e, userVoice(0, 2), fileDumpPayload(withNul, contentBytes(3, 2))), dumpReceived);
    EXPECT_EQ(receive(*e, storeAt, {}), dumpStored);
    EXPECT_EQ(a->name(cs::ContType_Voice, userVoiceNumber(0, 1)), "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(a->name(cs::ContType_Voice, userVoiceNumber(0, 2)), "AB");
}

// ---- store blocks and mixing voices -----------------------------------------------------------------

TEST_F(BulkFileDump, StoreBlock1101ReplacesEveryMultisMixingVoicesByTheCollectedOnes) {
    for (UINT8 multi : {UINT8{0}, UINT8{64}, UINT8{127}})
        ASSERT_TRUE(a->put(cs::ContType_Voice, mixingVoiceNumber(multi, 3), "Mix", contentBytes(8, multi)));
    ASSERT_TRUE(a->put(cs::ContType_Voice, mixingVoiceNumber(5, 0), "Mix", contentBytes(8, 5)));
    // A user voice lies outside the mixing range and has to survive the clearing.
    ASSERT_TRUE(a->put(cs::ContType_Voice, userVoiceNumber(0, 1), "User", contentBytes(8, 6)));
    auto e = make(a->work.get());

    // 11 00 00 keeps them.
    EXPECT_EQ(receive(*e, storeAt, {}), dumpStored);
    EXPECT_EQ(a->name(cs::ContType_Voice, mixingVoiceNumber(127, 3)), "Mix");
    // With the plain store block not a single removal may be asked for, even though four mixing
    // voices are stored and none was collected.
    EXPECT_TRUE(a->server->requests(cs::EvtTyp_RemoveContent).empty());

    // 11 01 00: the collected mixing voice of multi 5 is stored, then the others go.
    Bytes const fresh = contentBytes(40, 7);
    ASSERT_EQ(receive(*e, mixingVoice(5, 0), fileDumpPayload("Fresh", fresh)), dumpReceived);
    // Four mixing voices are stored beforehand, and the collected one takes over the number of the
    // one in multi 5. Only the other three are removed, in the first, a middle and the last multi,
    // so the clearing has to cover the whole range.
    EXPECT_EQ(receive(*e, storeClearingAt, {}), dumpStored);
    for (UINT8 multi : {UINT8{0}, UINT8{64}, UINT8{127}}) {
        EXPECT_EQ(a->name(cs::ContType_Voice, mixingVoiceNumber(multi, 3)), "<27>") << int(multi);
        EXPECT_EQ(a->bytes(cs::ContType_Voice, mixingVoiceNumber(multi, 3)), std::nullopt) << int(multi);
    }
    EXPECT_EQ(a->name(cs::ContType_Voice, mixingVoiceNumber(5, 0)), "Fresh");
    EXPECT_EQ(a->bytes(cs::ContType_Voice, mixingVoiceNumber(5, 0)), fresh);
    EXPECT_EQ(a->name(cs::ContType_Voice, userVoiceNumber(0, 1)), "User");
    // The one written over is not removed.
    EXPECT_EQ(a->server->requests(cs::EvtTyp_RemoveContent).size(), 3u);
}

// A data holder that takes fewer bytes than it is given, for the content
// numbers chosen: a write that fails half-way.
class ShortWriteFD : public FD {
public:
    using FD::FD;
    std::set<UINT32> shortFor;
    // writeContentData is not told which content it writes, so writeFileDump notes the number here
    // first. The order matters: without it, the choice would be made for the content before.
    UINT32 current = 0;

protected:
    UINT32 writeContentData(cs::Data& data, UINT8 const* bytes, UINT32 size) override {
        // Half is passed on to the real write, whose count then falls short of the size the caller
        // asked for. That difference is what the storing code sees as the failure: 200 bytes give
        // a count of 100.
        UINT32 const taken = shortFor.count(current) ? size / 2 : size;
        return FD::writeContentData(data, bytes, taken);
    }

public:
    BDAErr writeFileDump(FileDumpBuffer& buffer, UINT32& sum, UINT32 max) override {
        current = buffer.getContentsNumber();
        return FD::writeFileDump(buffer, sum, max);
    }
};

TEST_F(BulkFileDump, AShortWriteKeepsTheStoredContentAndItsName) {
    Bytes const before = contentBytes(64, 11);
    ASSERT_TRUE(a->put(cs::ContType_Voice, userVoiceNumber(0, 7), "Kept", before));
    ShortWriteFD e(&jobs, &tools, &temporary, &property, 0, a->work.get(), FileDumpBufferList{});
    e.shortFor = {userVoiceNumber(0, 7)};
    Bytes const other = contentBytes(30, 12);
    ASSERT_EQ(receive(e, userVoice(0, 7), fileDumpPayload("Lost", contentBytes(200, 13))), dumpReceived);
    ASSERT_EQ(receive(e, userVoice(0, 8), fileDumpPayload("Other", other)), dumpReceived);
    tollan_test::LogCapture log;
    // One failed content marks the whole result with ERROR_ALL but does not end the storing, as
    // the second content shows.
    EXPECT_EQ(receive(e, storeAt, {}), dumpStored | BDAErrChecker::ERROR_ALL);
    EXPECT_TRUE(log.contains("error : contentsData->write() ! [ res size = 100 ] \n")) << log.text();
    EXPECT_EQ(a->bytes(cs::ContType_Voice, userVoiceNumber(0, 7)), before);
    EXPECT_EQ(a->name(cs::ContType_Voice, userVoiceNumber(0, 7)), "Kept");
    // Nothing of the attempt is left beside it; the next content is still stored.
    std::string path;
    ASSERT_EQ(a->work->getDataFilePath(cs::ContType_Voice, userVoiceNumber(0, 7), path), 1);
    // The unfinished data must not stay behind under the neighbouring name with .new, and the file
    // proper must still hold the 64 bytes from before.
    EXPECT_FALSE(cs::File::exists((path + ".new").c_str()));
    EXPECT_EQ(a->bytes(cs::ContType_Voice, userVoiceNumber(0, 8)), other);
    EXPECT_EQ(a->name(cs::ContType_Voice, userVoiceNumber(0, 8)), "Other");
}

TEST_F(BulkFileDump, AFailedWriteOfAReplacingStoreKeepsTheOldMixingVoices) {
    ASSERT_TRUE(a->put(cs::ContType_Voice, mixingVoiceNumber(2, 3), "Old", contentBytes(8, 2)));
    ASSERT_TRUE(a->put(cs::ContType_Voice, mixingVoiceNumber(9, 0), "Old too", contentBytes(8, 9)));
    ShortWriteFD e(&jobs, &tools, &temporary, &property, 0, a->work.get(), FileDumpBufferList{});
    // Part 0 is written in full and part 1 fails, so the store has partly succeeded when the
    // question of clearing arises.
    e.shortFor = {mixingVoiceNumber(4, 1)};
    Bytes const fresh = contentBytes(20, 4);
    ASSERT_EQ(receive(e, mixingVoice(4, 0), fileDumpPayload("Fresh", fresh)), dumpReceived);
    ASSERT_EQ(receive(e, mixingVoice(4, 1), fileDumpPayload("Broken", contentBytes(20, 5))), dumpReceived);
    EXPECT_EQ(receive(e, storeClearingAt, {}), dumpStored | BDAErrChecker::ERROR_ALL);
    // The old mixing voices are removed only when the new ones were written without error. After a
    // failure the old voices and the newly stored part 0 exist side by side, so no content is
    // lost.
    EXPECT_TRUE(a->server->requests(cs::EvtTyp_RemoveContent).empty());
    EXPECT_EQ(a->name(cs::ContType_Voice, mixingVoiceNumber(2, 3)), "Old");
    EXPECT_EQ(a->bytes(cs::ContType_Voice, mixingVoiceNumber(9, 0)), contentBytes(8, 9));
    EXPECT_EQ(a->bytes(cs::ContType_Voice, mixingVoiceNumber(4, 0)), fresh);
    EXPECT_EQ(a->bytes(cs::ContType_Voice, mixingVoiceNumber(4, 1)), std::nullopt);
}

// The old mixing voices make no room before they go: a replacing store of as
// many new ones as the memory holds is taken whole.
TEST_F(BulkFileDump, AReplacingStoreCountsOnlyTheNewMixingVoices) {
    for (UINT8 part = 0; part < 3; ++part)
        ASSERT_TRUE(a->put(cs::ContType_Voice, mixingVoiceNumber(1, part), "Old", contentBytes(8, part)));
    // The server counts the three old ones among 256 stored.
    a->server->script(cs::EvtTyp_GetSequencerVoiceSum, {1, 0, 256});
    // Counting on from the reported 256 would refuse the first new voice. All three are stored, so
    // the voices that are about to be removed must not use up the limit.
    auto e = make(a->work.get());
    for (UINT8 part = 0; part < 3; ++part)
        ASSERT_EQ(receive(*e, mixingVoice(7, part), fileDumpPayload("New", contentBytes(9, part))), dumpReceived);
    EXPECT_EQ(receive(*e, storeClearingAt, {}), dumpStored);
    for (UINT8 part = 0; part < 3; ++part) {
        EXPECT_EQ(a->name(cs::ContType_Voice, mixingVoiceNumber(7, part)), "New") << int(part);
        EXPECT_EQ(a->name(cs::ContType_Voice, mixingVoiceNumber(1, part)), "<27>") << int(part);
    }
}

TEST_F(BulkFileDump, TheMixingVoiceLimitRefusesNewOnesOnly) {
    // The server reports 254 of 256 stored.
    a->server->script(cs::EvtTyp_GetSequencerVoiceSum, {1, 0, 254});
    ASSERT_TRUE(a->put(cs::ContType_Voice, mixingVoiceNumber(0, 1), "Existing", contentBytes(8, 1)));
    auto e = make(a->work.get());
    // Traced from 254: New0 makes 255, and New1 in bank 15 makes 256. Again overwrites an existing
    // voice and counts nothing, and New2 would be number 257 and is refused.
    ASSERT_EQ(receive(*e, mixingVoice(0, 0), fileDumpPayload("New0", contentBytes(9, 2))), dumpReceived);
    ASSERT_EQ(receive(*e, bank15Voice(3), fileDumpPayload("New1", contentBytes(9, 3))), dumpReceived);
    ASSERT_EQ(receive(*e, mixingVoice(0, 1), fileDumpPayload("Again", contentBytes(9, 4))), dumpReceived);
    ASSERT_EQ(receive(*e, mixingVoice(0, 2), fileDumpPayload("New2", contentBytes(9, 5))), dumpReceived);
    ASSERT_EQ(receive(*e, multiAt(3), fileDumpPayload("Multi", contentBytes(9, 6))), dumpReceived);

    tollan_test::LogCapture log;
    // The refusal sets its own error bit next to the stored code, and the store goes on to the
    // multi collected after it.
    BDAErr const r = receive(*e, storeAt, {});
    EXPECT_EQ(r, dumpStored | BDAErrChecker::ERROR_MIXING_VOICE_FULL);
    EXPECT_TRUE(log.contains("error: over num of mixing voices [ num of mixvoice = 257 ] !\n")) << log.text();
    EXPECT_EQ(a->name(cs::ContType_Voice, mixingVoiceNumber(0, 0)), "New0");
    EXPECT_EQ(a->name(cs::ContType_Voice, 0x3F3C03), "New1");
    EXPECT_EQ(a->bytes(cs::ContType_Voice, mixingVoiceNumber(0, 1)), contentBytes(9, 4));
    EXPECT_EQ(a->name(cs::ContType_Voice, mixingVoiceNumber(0, 2)), "<27>");
    EXPECT_EQ(a->bytes(cs::ContType_Voice, mixingVoiceNumber(0, 2)), std::nullopt);
    // The other contents are still stored.
    EXPECT_EQ(a->bytes(cs::ContType_Multi, 3), contentBytes(9, 6));
}

TEST_F(BulkFileDump, ADeletedMixingVoiceMakesRoom) {
    // The count is passed by reference and carried from one content to the next; here the test
    // plays the store loop, with a limit of 5 instead of 256. It starts full.
    UINT32 sum = 5;
    ASSERT_TRUE(a->put(cs::ContType_Voice, mixingVoiceNumber(1, 1), "Gone", contentBytes(8, 1)));
    auto e = make(a->work.get());
    FileDumpBuffer removal(cs::ContType_Voice, mixingVoiceNumber(1, 1));
    Bytes const nothing{0, 0, 0, 0};
    ASSERT_TRUE(removal.initData(nothing.data(), 4));
    // The removal lowers the count to 4, so the next new voice is accepted and brings it back to
    // 5. A removal therefore helps only the contents stored after it.
    EXPECT_EQ(e->writeFileDump(removal, sum, 5), BDAErrChecker::SUCCESS);
    EXPECT_EQ(sum, 4u);
    FileDumpBuffer fresh(cs::ContType_Voice, mixingVoiceNumber(1, 2));
    Bytes const payload = fileDumpPayload("Fresh", contentBytes(8, 2));
    ASSERT_TRUE(fresh.initData(payload.data(), static_cast<UINT32>(payload.size())));
    EXPECT_EQ(e->writeFileDump(fresh, sum, 5), BDAErrChecker::SUCCESS);
    EXPECT_EQ(sum, 5u);
    // Full now; a refused one does not count.
    FileDumpBuffer more(cs::ContType_Voice, mixingVoiceNumber(1, 3));
    ASSERT_TRUE(more.initData(payload.data(), static_cast<UINT32>(payload.size())));
    EXPECT_EQ(e->writeFileDump(more, sum, 5), BDAErrChecker::ERROR_MIXING_VOICE_FULL);
    EXPECT_EQ(sum, 5u);
    // A user voice never counts.
    FileDumpBuffer user(cs::ContType_Voice, userVoiceNumber(1, 3));
    ASSERT_TRUE(user.initData(payload.data(), static_cast<UINT32>(payload.size())));
    EXPECT_EQ(e->writeFileDump(user, sum, 5), BDAErrChecker::SUCCESS);
    EXPECT_EQ(sum, 5u);
}

TEST_F(BulkFileDump, AFailedSumQueryDiscardsTheCollectedContents) {
    // The request is delivered, but its first word is 15 instead of 1. The tests that script a
    // valid count put the count in the third word.
    a->server->script(cs::EvtTyp_GetSequencerVoiceSum, {15, 0, 0});
    auto e = make(a->work.get());
    ASSERT_EQ(receive(*e, userVoice(0, 1), fileDumpPayload("A", contentBytes(8, 1))), dumpReceived);
    tollan_test::LogCapture log;
    // Without a count the limit cannot be applied, so nothing is stored, not even this user voice,
    // and the list is emptied all the same. The sender has to send the contents again.
    EXPECT_EQ(receive(*e, storeAt, {}), dumpStored | BDAErrChecker::ERROR_ALL);
    EXPECT_TRUE(log.contains("getMixingVoiceSumSync() ! [ ContSrvResult = 15 ]")) << log.text();
    EXPECT_TRUE(e->buffers().empty());
    EXPECT_EQ(a->bytes(cs::ContType_Voice, userVoiceNumber(0, 1)), std::nullopt);
}

TEST_F(BulkFileDump, AFailedConfigurationRewriteIsReportedAndTheRestStillStored) {
    auto e = make(a->work.get());
    ASSERT_EQ(receive(*e, userVoice(0, 1), fileDumpPayload("A", contentBytes(8, 1))), dumpReceived);
    ASSERT_EQ(receive(*e, multiAt(1), fileDumpPayload("B", contentBytes(8, 2))), dumpReceived);
    // Here the event itself fails with 15 and no words come back. It is scripted after the dumps
    // and replaces the answer from SetUp.
    a->server->script(cs::EvtTyp_OverwriteConfig, {}, 15);
    EXPECT_TRUE(BDAErrChecker::isError(receive(*e, storeAt, {})));
    EXPECT_EQ(a->bytes(cs::ContType_Voice, userVoiceNumber(0, 1)), contentBytes(8, 1));
    EXPECT_EQ(a->bytes(cs::ContType_Multi, 1), contentBytes(8, 2));
    // The multi's rewrite is still asked for after the voice's has failed, so an error in one run
    // does not skip the next.
    EXPECT_EQ(a->server->requests(cs::EvtTyp_OverwriteConfig).size(), 2u);
    EXPECT_TRUE(e->buffers().empty());
}

// ---- requests ---------------------------------------------------------------------------------------

TEST_F(BulkFileDump, AVoiceWithoutADataFileIsAnsweredWithFourZeroBytes) {
    auto e = make(a->work.get());
    Bytes m;
    // The answer for a missing content is the payload that asks for removal. Received and stored
    // elsewhere, it deletes the content there, so both sides end up alike.
    EXPECT_EQ(request(*e, bank15Voice(5), m), dumpReceived);
    EXPECT_EQ(bda_test::hexOf(m), "F0 43 00 7F 03 00 04 0C 31 05 00 00 00 00 " +
                                      bda_test::hexOf(Bytes{bda_test::independentCheckSum(m, 10, 4)}) + " F7");
    // The checksum brings the count, address and payload bytes to a multiple of 128: 04 + 0C + 31
    // + 05 is 0x46, and 0x80 - 0x46 is 0x3A. The literal value checks the test's own helper as
    // well.
    EXPECT_EQ(m[14], 0x3A);
}

TEST_F(BulkFileDump, TheStoreBlocksAreAnsweredWithAnEmptyBody) {
    auto e = make(a->work.get());
    Bytes m;
    EXPECT_EQ(request(*e, storeAt, m), dumpReceived);
    // With a count of zero the checksum covers the address alone: 0x80 - 0x11 is 0x6F, and with
    // the middle byte 01 it is 0x6E.
    EXPECT_EQ(bda_test::hexOf(m), "F0 43 00 7F 03 00 00 11 00 00 6F F7");
    EXPECT_EQ(request(*e, storeClearingAt, m), dumpReceived);
    EXPECT_EQ(bda_test::hexOf(m), "F0 43 00 7F 03 00 00 11 01 00 6E F7");
}

TEST_F(BulkFileDump, AHundredByteFilePacksInto115Bytes) {
    Bytes const content = contentBytes(100, 8);
    ASSERT_TRUE(a->put(cs::ContType_Voice, userVoiceNumber(0, 0x20), "Strings", content));
    auto e = make(a->work.get());
    Bytes m;
    EXPECT_EQ(request(*e, userVoice(0, 0x20), m), dumpReceived);
    // Name "Strings": 7 bytes pack into 8.
    Bytes const payload = bda_test::bulkPayloadOf(m);
    // The payload is 127 bytes, the largest count that still fits in the low byte with the high
    // byte at zero. The data length sits at offset 10, after the two length bytes and the eight
    // packed bytes of the name.
    ASSERT_EQ(payload.size(), 2u + 8u + 2u + 115u);
    EXPECT_EQ(m[5], 0x00);
    EXPECT_EQ(m[6], 127);
    EXPECT_EQ(bda_test::hexOf(Bytes(payload.begin(), payload.begin() + 2)), "00 08");
    EXPECT_EQ(bda_test::hexOf(Bytes(payload.begin() + 10, payload.begin() + 12)), "00 73");
    EXPECT_EQ(payload, fileDumpPayload("Strings", content));
    EXPECT_EQ(m[m.size() - 2], bda_test::independentCheckSum(m, 10, payload.size()));
}

TEST_F(BulkFileDump, TheSystemIsAnsweredWithoutAName) {
    Bytes const content = contentBytes(30, 3);
    ASSERT_TRUE(a->put(cs::ContType_System, 0, "", content));
    auto e = make(a->work.get());
    Bytes m;
    EXPECT_EQ(request(*e, systemAt, m), dumpReceived);
    EXPECT_EQ(bda_test::bulkPayloadOf(m), fileDumpPayload("", content));
    // The name length is written even though there is no name; a reader needs these two bytes to
    // find the data length behind them.
    EXPECT_EQ(m[10], 0x00);
    EXPECT_EQ(m[11], 0x00);
}

TEST_F(BulkFileDump, AnAnswerOverTheCountLimitIsNotBuilt) {
    // 16380 content bytes pack into 18720: more than a message can carry.
    ASSERT_TRUE(a->put(cs::ContType_Multi, 2, "Big", contentBytes(16380, 1)));
    auto e = make(a->work.get());
    tollan_test::LogCapture log;
    Bytes m;
    // The size is known only once the file has been packed into the answer: 16380 bytes need 2340
    // groups. The failure leaves an empty message rather than a shortened one, which a receiver
    // could take for a whole content.
    EXPECT_TRUE(BDAErrChecker::isError(request(*e, multiAt(2), m)));
    EXPECT_TRUE(m.empty());
    EXPECT_TRUE(log.contains("error: file dump data is over flow !")) << log.text();
    EXPECT_TRUE(log.contains("Read File Dump Error !!!\n")) << log.text();
}

TEST_F(BulkFileDump, RequestsOfNoContentOrWithTheDeviceNumberOffFail) {
    auto e = make(a->work.get());
    Bytes m;
    {
        tollan_test::LogCapture log;
        // The address is one past the end of its bank, so it has a type but no number. The
        // received code is kept beside the error.
        EXPECT_EQ(request(*e, {0x0C, 0x20, 0x40, 28, 0}, m), dumpReceived | BDAErrChecker::ERROR_ALL);
        EXPECT_TRUE(m.empty());
    }
    // With 17 the device number is off, so even the system, which has no name and no range to get
    // wrong, is not answered.
    setDeviceNumber(17);
    EXPECT_TRUE(BDAErrChecker::isError(request(*e, systemAt, m)));
    setDeviceNumber(5);
    EXPECT_EQ(request(*e, storeAt, m), dumpReceived);
    // The device number appears in the third byte of the message, which is 00 in the other tests.
    // The same executer takes up the new value without being rebuilt.
    EXPECT_EQ(m[2], 0x05);
}

// ---- round trip ------------------------------------------------------------------------------------

TEST_F(BulkFileDump, RoundTripBetweenTwoServers) {
    b = std::make_unique<FileDumpContent>(dir / "b");
    b->server->script(cs::EvtTyp_OverwriteConfig, {1});
    struct Row {
        FileDumpAddress address;
        cs::_ContType type;
        UINT32 number;
        std::string name;
        std::size_t size;
    };
    // Sizes 1, 7, 8, 14 and 15 lie around the group borders of the packing, and the large ones
    // need both digits of the counts. The addresses take the ends of the banks and of the multi
    // range.
    std::vector<Row> const rows = {
        {userVoice(0, 0), cs::ContType_Voice, userVoiceNumber(0, 0), "1:3:Grand Piano", 1},
        {userVoice(1, 0x40), cs::ContType_Voice, userVoiceNumber(1, 0x40), "17:Bass", 7},
        {userVoice(2, 0x7F), cs::ContType_Voice, userVoiceNumber(2, 0x7F), "Pad", 8},
        {bank14Voice(0x1F), cs::ContType_Voice, 0x3F281F, "Drum Kit", 2000},
        {bank15Voice(0x0F), cs::ContType_Voice, 0x3F3C0F, "Mix 15", 513},
        {mixingVoice(0x7F, 0x0F), cs::ContType_Voice, mixingVoiceNumber(0x7F, 0x0F), "Part 16", 14},
        {mixingVoice(3, 0), cs::ContType_Voice, mixingVoiceNumber(3, 0), "Part 1", 100},
        {multiAt(0), cs::ContType_Multi, 0, "First Multi", 3000},
        {multiAt(0x7F), cs::ContType_Multi, 0x7F, "Last Multi", 15},
        {systemAt, cs::ContType_System, 0, "", 300},
    };
    UINT32 seed = 1;
    // Seeds run from 1 in row order. The check in the loop below rebuilds them from the row's
    // position, so the order of rows may change but both loops must use the same one.
    for (Row const& r : rows) ASSERT_TRUE(a->put(r.type, r.number, r.name, contentBytes(r.size, seed++))) << r.name;

    auto from = make(a->work.get());
    auto to = make(b->work.get());
    std::vector<cma_mido::Bytes> sent;
    for (Row const& r : rows) {
        SCOPED_TRACE(r.name);
        Bytes m;
        ASSERT_EQ(request(*from, r.address, m), dumpReceived);
        // Ten bytes up to the address, four length bytes, the checksum and the closing F7 are the
        // least an answer can have, so the fixed positions read below exist.
        ASSERT_GE(m.size(), 16u);
        // The count is put together from seven bits each. For First Multi it is 2 + 13 + 2 + 3429
        // = 3446, sent as 1A 76.
        UINT32 const count = (UINT32(m[5]) << 7) | m[6];
        ASSERT_EQ(m.size(), count + 12u);
        EXPECT_EQ(bda_test::hexOf(Bytes(m.begin(), m.begin() + 10)),
                  bda_test::hexOf(Bytes{0xF0, 0x43, 0x00, 0x7F, 0x03, m[5], m[6], r.address.hi, r.address.mid,
                                        r.address.lo}));
        EXPECT_EQ(m[m.size() - 2], bda_test::independentCheckSum(m, 10, count));
        // The pointer difference gives the row's index and so the seed used when it was put. It
        // works only because r is a reference into rows.
        EXPECT_EQ(bda_test::bulkPayloadOf(m), fileDumpPayload(r.name, contentBytes(r.size, &r - rows.data() + 1)));
        // Between F0 and F7 a set top bit would be read as a status byte and break off the
        // message.
        for (UINT8 byte : Bytes(m.begin() + 1, m.end() - 1)) ASSERT_LT(byte, 0x80);
        sent.emplace_back(m.begin(), m.end());
        at(*to, r.address);
        // The receiver gets the body alone: ten bytes are skipped, and the count leaves out the
        // checksum and F7.
        EXPECT_EQ(to->setBulkDumpMessage(m.data() + 10, count), dumpReceived);
    }
    Bytes store;
    ASSERT_EQ(request(*from, storeAt, store), dumpReceived);
    sent.emplace_back(store.begin(), store.end());
    at(*to, storeAt);
    // A store block has no body, so only the address set before it matters. After this call the
    // second server holds the files.
    EXPECT_EQ(to->setBulkDumpMessage(store.data() + 10, 0), dumpStored);

    for (Row const& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(b->bytes(r.type, r.number), a->bytes(r.type, r.number));
        // Two missing files would also compare equal above, so the file has to be shown to exist.
        ASSERT_TRUE(b->bytes(r.type, r.number).has_value());
        if (r.type != cs::ContType_System) {
            EXPECT_EQ(b->name(r.type, r.number), r.name);
        }
    }

    // The messages actually exchanged are given to an independent MIDI parser, so their framing is
    // not judged only by code that shares this program's assumptions.
    cma_mido::MidoRun const run = cma_mido::parseWithMido(sent);
    ASSERT_TRUE(run.error.empty()) << run.error;
    ASSERT_FALSE(run.midoMissing()) << "python3-mido is missing: scripts/setup.sh installs it";
    EXPECT_EQ(run.exitCode, 0);
    // The parser has to find the same messages in the same order, the store block last.
    EXPECT_EQ(run.lines, cma_mido::sysExLines(sent));
}

} // namespace bda_filedump_test
