// The editor name blocks: numbering of the groups, name slots, refusals and the
// message, against a real content server and work area over a temporary folder.
#include "BulkTestSupport.h"

#include "bulk/BulkExecuterNames.h"
#include "contents/interface/tests/ContentTestSupport.h"
#include "contents/server/Server.h"
#include "contents/server/Work.h"
#include "instrument/convert/tests/MidoCheck.h"
#include "services/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bda_name_block_test {

using namespace BDA_tollan;
using bda_test::Bytes;
namespace cs = ContSrv_tollan;

// Drives the wave and arp name executers from stored content names to a finished System Exclusive
// message, and checks every stage. Each test calls startContent first, stores names through the
// work area, builds an executer for one group with make, then asks it for its dump or hands it
// received data. A group holds sixteen names in 28-byte slots, so a message is 10 head bytes, 448
// data bytes, a checksum and F7, 460 in all. Wave group g starts at content 16g + 1 and arp group
// g at 16g, which is where the first numbers in the tests come from.
enum class NameKind { Wave, Arp };

char const* nameKindText(NameKind kind) { return kind == NameKind::Wave ? "wave" : "arp"; }

cs::_ContType nameContentType(NameKind kind) {
    return kind == NameKind::Wave ? cs::ContType_Waveform : cs::ContType_Arpeggio;
}

// The middle address byte, expected at byte 8 of the message. The make function writes the same
// two values as literals, so the two places must agree.
UINT8 nameMidAddress(NameKind kind) { return kind == NameKind::Wave ? 0x20 : 0x10; }

// A name of the given length that says which content it belongs to.
std::string nameBlockName(UINT32 number, std::size_t length) {
    // Sixteen bytes are enough: N, up to ten digits, the dash and the terminator take thirteen.
    char head[16];
    std::snprintf(head, sizeof head, "N%u-", number);
    std::string name = head;
    while (name.size() < length) name += static_cast<char>('a' + name.size() % 26);
    // Cuts the name when the head alone is longer than asked: number 17 with length 3 gives N17,
    // and length 0 gives an empty name. With room to spare the letters follow the position, so
    // number 7 with length 8 gives N7-defgh.
    name.resize(length);
    return name;
}

// Adds a content server, its work area and a second set of job tools to the common bulk fixture.
// The inherited tools have no work area, and one test relies on that.
class BulkNameBlock : public bda_test::BulkFixture {
protected:
    // A real server with user tables of the given sizes, its work area, and job
    // tools that reach the content through that work area.
    void startContent(UINT32 waveformSlots = 1025, UINT32 arpeggioSlots = 256) {
        // The folders are created before the server, which is given both roots when it is
        // constructed.
        std::filesystem::create_directories(presetRoot + "/contents");
        for (char const* sub : {"template", "voice", "waveform", "arpeggio", "pattern", "song", "backup"})
            std::filesystem::create_directories(userRoot + "/contents/current/" + sub);
        // The default of 1025 waveform slots leaves 1 to 1024 for users, as 0 is the dummy, which
        // is exactly 64 groups of 16. The 256 arpeggios count from 0 and make 16 groups.
        server = std::make_unique<cs::Server>(manager.get(), 128, 2, 4, waveformSlots, arpeggioSlots, 4, 4,
                                              presetRoot.c_str(), userRoot.c_str(), true);
        ASSERT_EQ(server->Interface::removeContent(cs::ContType_Arpeggio, cs::ContentNumber_Void), 1u);
        work = std::make_unique<cs::Work>(manager.get(), cs::cmsName);
        ASSERT_NE(work->getModel(), nullptr);
        // The job tools get the raw pointer of the work area, so they must be built after it and
        // released before it.
        content = std::make_unique<CMA_tollan::JobTools>(core.get(), &sendTools, &generalState, &actionState,
                                                          &groupId, &received, work.get(), manager.get());
    }
    void TearDown() override {
        // Reverse order of construction: the job tools point at the work area, and the work area
        // serves content of the server.
        content.reset();
        work.reset();
        server.reset();
    }

    // Through the work area, as the editor renames a content.
    void store(NameKind kind, UINT32 number, std::string const& name) {
        // A failed ASSERT leaves only this helper and the test runs on, so the message names the
        // kind and number that could not be stored.
        ASSERT_EQ(work->setContentName(nameContentType(kind), number, name.c_str(), false), 1u)
            << nameKindText(kind) << " " << number;
    }
    std::string stored(NameKind kind, UINT32 number) {
        std::string name;
        // The marker keeps a content that cannot be read apart from one with an empty name.
        // Generated names start with N, so it never matches one of them.
        if (work->getContentName(nameContentType(kind), number, name) != 1) return "<none>";
        return name;
    }

    // The caller chooses the job tools, so a test can also build an executer that has no content
    // behind it. The address and block type are set here, so the result is ready for a dump or a
    // receive.
    std::unique_ptr<BulkExecuter> make(NameKind kind, UINT8 group, CMA_tollan::JobTools* with) {
        std::unique_ptr<BulkExecuter> e;
        if (kind == NameKind::Wave) {
            e = std::make_unique<BulkExecuterEditorWaveName>(&jobs, with, &temporary, &property,
                                                             EDITOR_WAVEARP_NAME_SIZE);
            // The group number is the low address byte, and it alone selects which sixteen names
            // are meant.
            e->set(Address(0x70, 0x20, group), static_cast<BulkBlockType>(BulkExecuterEditorWaveName::BlockType), 0);
        } else {
            e = std::make_unique<BulkExecuterEditorArpName>(&jobs, with, &temporary, &property,
                                                            EDITOR_WAVEARP_NAME_SIZE);
            e->set(Address(0x70, 0x10, group), static_cast<BulkBlockType>(BulkExecuterEditorArpName::BlockType), 0);
        }
        return e;
    }
    std::unique_ptr<BulkExecuter> make(NameKind kind, UINT8 group) { return make(kind, group, content.get()); }

    // Returns empty bytes unless there is exactly one message, so callers check for 460 bytes
    // before they index. Tests of a failed dump call the executer directly, because here no
    // message and one empty message look the same.
    static Bytes send(BulkExecuter& e, BDAErr& result) {
        BulkMessages messages;
        result = e.getBulkDumpMessage(messages);
        return messages.size() == 1 ? messages[0] : Bytes{};
    }
    static Bytes slotOf(Bytes const& message, UINT32 i) {
        // Slot 0 starts at byte 10 and slot 15 covers bytes 430 to 457, just before the checksum.
        // Nothing is bounds checked, so the message size must be asserted first.
        auto first = message.begin() + 10 + EDITOR_WAVEARP_NAME_LENGTH * i;
        return Bytes(first, first + EDITOR_WAVEARP_NAME_LENGTH);
    }
    // The expected slot: the name from the first byte, then zeros up to 28. A name of 28
    // characters leaves no zero, and a longer one would be cut.
    static Bytes slotImage(std::string const& name) {
        Bytes slot(EDITOR_WAVEARP_NAME_LENGTH, 0);
        for (std::size_t c = 0; c < name.size() && c < slot.size(); ++c) slot[c] = static_cast<UINT8>(name[c]);
        return slot;
    }

    // Declared first because both roots are built from it. Members are destroyed in reverse order,
    // so the folder object also outlives the server and the work area.
    contenttest::TempDir dir;
    std::string presetRoot = dir / "preset";
    std::string userRoot = dir / "user";
    std::unique_ptr<cs::Server> server;
    std::unique_ptr<cs::Work> work;
    std::unique_ptr<CMA_tollan::JobTools> content;
};

// ---- numbering ------------------------------------------------------------------------------------

TEST_F(BulkNameBlock, EachGroupAnswersWithItsSixteenContents) {
    struct Row {
        NameKind kind;
        UINT8 group;
        UINT32 first; // content number of name 0
    };
    // The first and last group of each kind: wave 3F is 63 * 16 + 1 = 1009, arp 0F is 15 * 16 =
    // 240.
    Row const rows[] = {
        {NameKind::Wave, 0x00, 1},
        {NameKind::Wave, 0x3F, 1009},
        {NameKind::Arp, 0x00, 0},
        {NameKind::Arp, 0x0F, 240},
    };
    startContent();
    for (Row const& r : rows) {
        // The neighbours of the group carry names too, so a group shifted by one shows.
        for (UINT32 n = r.first == 0 ? 0 : r.first - 1; n <= r.first + 16; ++n) {
            // Waveform 0 is the dummy waveform, not a user one.
            if (r.kind == NameKind::Wave && (n == 0 || n > 1024)) continue;
            // The upper neighbour of arp group 0F would be 240 + 16 = 256, one past the table.
            if (r.kind == NameKind::Arp && n > 255) continue;
            // Lengths run from 4 to 23, so names next to each other differ in length as well as
            // text and all fit a slot.
            store(r.kind, n, nameBlockName(n, 4 + n % 20));
        }
    }
    // A separate loop, so every group is read with the names of all the other groups already in
    // place.
    for (Row const& r : rows) {
        SCOPED_TRACE(std::string(nameKindText(r.kind)) + " group " + std::to_string(r.group));
        auto e = make(r.kind, r.group);
        BDAErr result = 1;
        Bytes const m = send(*e, result);
        EXPECT_EQ(result, BDAErrChecker::SUCCESS);
        ASSERT_EQ(m.size(), 460u);
        EXPECT_EQ(m[7], 0x70);
        EXPECT_EQ(m[8], nameMidAddress(r.kind));
        EXPECT_EQ(m[9], r.group);
        for (UINT32 i = 0; i < 16; ++i) {
            std::string const expected = nameBlockName(r.first + i, 4 + (r.first + i) % 20);
            // Checks the store first, so a wrong slot below points at the block and not at the
            // content.
            EXPECT_EQ(stored(r.kind, r.first + i), expected);
            EXPECT_EQ(slotOf(m, i), slotImage(expected)) << "name " << i;
        }
    }
}

// ---- name lengths ---------------------------------------------------------------------------------

TEST_F(BulkNameBlock, ATwentyEightCharacterNameFillsItsSlot) {
    startContent();
    for (NameKind kind : {NameKind::Wave, NameKind::Arp}) {
        SCOPED_TRACE(nameKindText(kind));
        // Group 1 starts at 1 * 16 + 1 = 17 for waves and at 16 for arps.
        UINT32 const first = kind == NameKind::Wave ? 17 : 16; // group 01
        for (UINT32 i = 0; i < 16; ++i) {
            // Slots 5 and 15 (the last bytes of the block) are full; the rest short.
            std::size_t const length = i == 5 || i == 15 ? 28 : 3 + i;
            store(kind, first + i, nameBlockName(first + i, length));
        }
        auto e = make(kind, 0x01);
        BDAErr result = 1;
        Bytes const m = send(*e, result);
        EXPECT_EQ(result, BDAErrChecker::SUCCESS);
        ASSERT_EQ(m.size(), 460u);
        for (UINT32 i : {5u, 15u}) {
            Bytes const slot = slotOf(m, i);
            EXPECT_EQ(std::string(slot.begin(), slot.end()), nameBlockName(first + i, 28));
            // A full slot carries no terminator, so a reader has to stop at 28 bytes and cannot
            // look for a zero.
            for (UINT8 b : slot) EXPECT_NE(b, 0) << "slot " << i;
        }
        // The slots after the full ones start at their own offsets.
        EXPECT_EQ(slotOf(m, 6), slotImage(nameBlockName(first + 6, 9)));
        // Short names have length 3 + i, so slot 14 holds 17 characters. It starts at byte 10 + 14
        // * 28 = 402.
        EXPECT_EQ(slotOf(m, 14), slotImage(nameBlockName(first + 14, 17)));
        // The checksum stands right after the data, at byte 458, and covers the 448 data bytes
        // without the head.
        EXPECT_EQ(m[10 + 448], bda_test::independentCheckSum(m, 10, 448));
        EXPECT_EQ(m.back(), 0xF7);
    }
}

// One name over the limit costs the whole block: it is neither shortened nor left out. The first,
// a middle and the last slot are tried.
TEST_F(BulkNameBlock, ATwentyNineCharacterNameFailsTheWholeBlock) {
    startContent();
    for (NameKind kind : {NameKind::Wave, NameKind::Arp}) {
        for (UINT32 slot : {0u, 9u, 15u}) {
            SCOPED_TRACE(std::string(nameKindText(kind)) + " slot " + std::to_string(slot));
            UINT32 const first = kind == NameKind::Wave ? 33 : 32; // group 02
            for (UINT32 i = 0; i < 16; ++i)
                store(kind, first + i, nameBlockName(first + i, i == slot ? 29 : 28));
            // The content itself keeps all 29 characters, so the limit belongs to the block and
            // not to the store.
            ASSERT_EQ(stored(kind, first + slot).size(), 29u);
            auto e = make(kind, 0x02);
            tollan_test::LogCapture log;
            BulkMessages messages;
            EXPECT_EQ(e->getBulkDumpMessage(messages), BDAErrChecker::ERROR_ALL);
            // The failed dump still adds one entry to the list, and that entry is empty. A caller
            // must go by the result and not by the number of messages.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_TRUE(messages[0].empty());
            // Only the wave kind logs this text. For arps the result alone tells of the failure.
            EXPECT_EQ(log.count("WaveName is too long !!!"), kind == NameKind::Wave ? 1 : 0);
            // A name that is too long is reported differently from a name that cannot be read.
            EXPECT_EQ(log.count("getting error"), 0);
        }
    }
}

// ---- refusals -------------------------------------------------------------------------------------

TEST_F(BulkNameBlock, AReceivedBlockIsRefusedAndWritesNothing) {
    startContent();
    for (NameKind kind : {NameKind::Wave, NameKind::Arp}) {
        UINT32 const first = kind == NameKind::Wave ? 81 : 80; // group 05
        for (UINT32 i = 0; i < 16; ++i) store(kind, first + i, nameBlockName(first + i, 10));
    }
    struct Row {
        NameKind kind;
        UINT32 size;
        BDAErr expected;
        char const* log;
        // Text of the other check, which must stay out of the log. It shows which of the two
        // refusals was reached.
        char const* notLogged;
    };
    // The right length is 16 * 28 = 448, hex 1c0. One byte less is 1bf, and one byte more is
    // refused the same way.
    Row const rows[] = {
        {NameKind::Wave, 448, BDAErrChecker::ERROR_ALL, "Editor wave bulk is request only !!!", "Wrong data length"},
        {NameKind::Arp, 448, BDAErrChecker::ERROR_ALL, "Editor arp bulk is request only !!!", "Wrong data length"},
        // The length is looked at before the direction.
        {NameKind::Wave, 447, BDAErrChecker::ERROR_MSG_SIZE,
         "Wrong data length. (Editor Wave Name): Correct = [1c0], Data = [1bf]", "request only"},
        {NameKind::Arp, 447, BDAErrChecker::ERROR_MSG_SIZE,
         "Wrong data length. (Editor Arp Name): Correct = [1c0], Data = [1bf]", "request only"},
        {NameKind::Arp, 449, BDAErrChecker::ERROR_MSG_SIZE, "Wrong data length. (Editor Arp Name)", "request only"},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(std::string(nameKindText(r.kind)) + " " + std::to_string(r.size));
        UINT32 const first = r.kind == NameKind::Wave ? 81 : 80;
        // Received bytes that would be names of the group if they were taken.
        Bytes data(r.size);
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<UINT8>('A' + i % 26);
        // The executer gets a writable pointer, so a copy is kept to show that the caller's buffer
        // stays as it was.
        Bytes const before = data;
        auto e = make(r.kind, 0x05);
        tollan_test::LogCapture log;
        EXPECT_EQ(e->setBulkDumpMessage(data.data(), r.size), r.expected);
        EXPECT_EQ(data, before);
        EXPECT_TRUE(log.contains(r.log)) << log.text();
        EXPECT_FALSE(log.contains(r.notLogged)) << log.text();
        // Reads back the whole group, since a partial write would also break the refusal.
        for (UINT32 i = 0; i < 16; ++i) EXPECT_EQ(stored(r.kind, first + i), nameBlockName(first + i, 10));
    }
}

TEST_F(BulkNameBlock, AMissingNameFailsTheBlock) {
    // Tables that end inside the last group: waveforms up to 1016, arpeggios up to 249.
    startContent(1017, 250);
    // Every number the table has in this group gets a name, so the first one missing is 1017, in
    // slot 8. For arps it is 250, in slot 10.
    for (UINT32 n = 1009; n <= 1016; ++n) store(NameKind::Wave, n, nameBlockName(n, 6));
    for (UINT32 n = 240; n <= 249; ++n) store(NameKind::Arp, n, nameBlockName(n, 6));
    struct Row {
        NameKind kind;
        UINT8 group;
        bool withWork;
        char const* log;
    };
    Row const rows[] = {
        {NameKind::Wave, 0x3F, true, "Wave Name getting error !!!"},
        {NameKind::Arp, 0x0F, true, "Arp Name getting error !!!"},
        // Job tools without a work area reach no content at all.
        {NameKind::Wave, 0x00, false, "Wave Name getting error !!!"},
        {NameKind::Arp, 0x00, false, "Arp Name getting error !!!"},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(std::string(nameKindText(r.kind)) + (r.withWork ? " with" : " without") + " work area");
        auto e = make(r.kind, r.group, r.withWork ? content.get() : &tools);
        tollan_test::LogCapture log;
        BulkMessages messages;
        EXPECT_EQ(e->getBulkDumpMessage(messages), BDAErrChecker::ERROR_ALL);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].empty());
        // Logged once per block, although eight waveform names or six arpeggio names are missing.
        EXPECT_EQ(log.count(r.log), 1) << log.text();
    }
    // The same groups build while every name is there.
    auto e = make(NameKind::Wave, 0x3E);
    BDAErr result = 1;
    EXPECT_EQ(send(*e, result).size(), 460u);
    EXPECT_EQ(result, BDAErrChecker::SUCCESS);
}

// ---- characters and the message ---------------------------------------------------------------------

TEST_F(BulkNameBlock, ANameByteWithBitSevenGoesAsAQuestionMark) {
    startContent();
    store(NameKind::Wave, 1, "Caf\xE9 Wave");
    store(NameKind::Wave, 2, "\xC3\xA9t\xC3\xA9");
    // 28 bytes with the high one last, so the replacement is also tried on the final byte of a
    // full slot.
    store(NameKind::Wave, 3, std::string(27, 'x') + "\xFF");
    store(NameKind::Arp, 0, "Arp \x80 end");
    auto wave = make(NameKind::Wave, 0x00);
    auto arp = make(NameKind::Arp, 0x00);
    BDAErr result = 1;
    Bytes const w = send(*wave, result);
    EXPECT_EQ(result, BDAErrChecker::SUCCESS);
    Bytes const a = send(*arp, result);
    EXPECT_EQ(result, BDAErrChecker::SUCCESS);
    ASSERT_EQ(w.size(), 460u);
    ASSERT_EQ(a.size(), 460u);
    EXPECT_EQ(slotOf(w, 0), slotImage("Caf? Wave"));
    EXPECT_EQ(slotOf(w, 1), slotImage("??t??"));
    EXPECT_EQ(slotOf(w, 2), slotImage(std::string(27, 'x') + "?"));
    EXPECT_EQ(slotOf(a, 0), slotImage("Arp ? end"));
    for (Bytes const* m : {&w, &a}) {
        // Leaves out only the opening F0 and the closing F7, so the head and the checksum are held
        // to seven bits too.
        for (std::size_t i = 1; i + 1 < m->size(); ++i) ASSERT_LT((*m)[i], 0x80) << "byte " << i;
        // The sum is taken over the bytes as sent, with the question marks and not the stored
        // characters.
        EXPECT_EQ((*m)[458], bda_test::independentCheckSum(*m, 10, 448));
    }
}

TEST_F(BulkNameBlock, TheMessageOfOneBlock) {
    startContent();
    // Lengths run 23 to 28 for 1009 to 1014, then 0 to 9 for 1015 to 1024, so the block holds a
    // full slot and, right after it, an empty one.
    for (UINT32 n = 1009; n <= 1024; ++n) store(NameKind::Wave, n, nameBlockName(n, n % 29));
    // Lengths fall from 28 for arp 240 to 13 for arp 255.
    for (UINT32 n = 240; n <= 255; ++n) store(NameKind::Arp, n, nameBlockName(n, 28 - n % 16));
    struct Row {
        NameKind kind;
        UINT8 group;
        UINT8 device;
        char const* head;
    };
    // The last two rows differ only in the device number, which shows as the third byte of the
    // head.
    Row const rows[] = {
        {NameKind::Wave, 0x3F, 0, "F0 43 00 7F 03 03 40 70 20 3F"},
        {NameKind::Arp, 0x0F, 0, "F0 43 00 7F 03 03 40 70 10 0F"},
        {NameKind::Arp, 0x0F, 5, "F0 43 05 7F 03 03 40 70 10 0F"},
    };
    std::vector<cma_mido::Bytes> messages;
    for (Row const& r : rows) {
        SCOPED_TRACE(r.head);
        // Set on every pass before the message is built, so no row depends on the device number
        // left by another.
        setDeviceNumber(r.device);
        auto e = make(r.kind, r.group);
        BDAErr result = 1;
        Bytes const m = send(*e, result);
        EXPECT_EQ(result, BDAErrChecker::SUCCESS);
        ASSERT_EQ(m.size(), 460u);
        EXPECT_EQ(bda_test::hexOf(Bytes(m.begin(), m.begin() + 10)), r.head);
        EXPECT_EQ(m[458], bda_test::independentCheckSum(m, 10, 448));
        EXPECT_EQ(m[459], 0xF7);
        // A changed data byte changes the checksum: the sum covers the data.
        Bytes changed = m;
        // Byte 457 is the last one the checksum covers. In the wave block it is padding, as name
        // 1024 has 9 characters, so zeros count in the range too.
        changed[10 + 447] ^= 0x01;
        EXPECT_NE(bda_test::independentCheckSum(changed, 10, 448), m[458]);
        messages.emplace_back(m.begin(), m.end());
    }
    // One run parses all collected messages with a separate MIDI library, so the framing is not
    // judged by this code alone.
    cma_mido::MidoRun const run = cma_mido::parseWithMido(messages);
    ASSERT_TRUE(run.error.empty()) << run.error;
    // A missing mido fails the test and does not skip it.
    ASSERT_FALSE(run.midoMissing()) << "python3-mido is missing: scripts/setup.sh installs it";
    EXPECT_EQ(run.exitCode, 0);
    // Compares line by line, so the number, order and bytes of the messages must all survive the
    // parser.
    EXPECT_EQ(run.lines, cma_mido::sysExLines(messages));
}

} // namespace bda_name_block_test
