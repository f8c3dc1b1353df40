// Every kind of block through the whole table: side A's models (or content) are
// filled with data of their own, A's request receiver answers a request into the
// recording bridge, and those messages go into side B's dump receiver. B must end
// with the same memory images (or stored content) as A, and would send the same
// messages back.
#include "BulkTestSupport.h"

#include "bulk/BulkTable.h"
#include "contents/files/Data.h"
#include "instrument/convert/tests/MidoCheck.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace bda_round_trip_test {

using namespace BDA_tollan;
using bda_test::BulkSide;
using bda_test::Bytes;
namespace cs = ContSrv_tollan;

// Every model of a side as memory images.
std::vector<Bytes> tripImages(BulkSide& s) {
    // Twenty images in a fixed order: the multi, sixteen voices, the arpeggio, the system and the
    // additional model. Two sides are compared as whole vectors, so a difference in a model the
    // test did not mean to touch fails it as well.
    std::vector<Bytes> images;
    images.push_back(bda_test::imageOf(*s.core->multi()));
    for (UINT32 p = 0; p < 16; ++p)
        images.push_back(bda_test::imageOf(*s.core->voice(p)));
    images.push_back(bda_test::imageOf(*s.core->arpeggio()));
    images.push_back(bda_test::imageOf(*s.core->system()));
    images.push_back(bda_test::imageOf(*s.core->additional()));
    return images;
}

// The bytes of a stored content, empty when there is none.
Bytes tripStored(BulkSide& s, cs::_ContType type, UINT32 number) {
    auto file = s.tools->openContentDataFile(type, number, cs::OpenMode_Read);
    auto data = s.tools->catchContentData(file.get());
    // The bytes are copied out before the data goes back to the file, since the pointer is not to
    // be used after the release.
    Bytes out = data ? Bytes(data->getPointer(), data->getPointer() + data->getSize()) : Bytes{};
    // Only data that was obtained is released, and that comes before closing. The file is closed
    // in either case.
    if (data) s.tools->releaseContentData(file.get(), std::move(data));
    s.tools->closeContentDataFile(std::move(file));
    return out;
}

// Holds two sides that start alike. Tests fill A through its dump receiver, move the data with a
// request to A, and compare B with it. B is changed only by what A sent or by setup applied to
// both sides.
class BulkRoundTrip : public ::testing::Test {
protected:
    // Data of A's own: every block of the sequence is received with values of a
    // fixed generator, as an instrument would send them; the models keep what
    // their ranges allow.
    void fillSequence(BulkSide& s, UINT8 mid, UINT8 lo, BulkTable::HolderId data) {
        // The header must come first, because the data blocks are found only inside their
        // sequence. A failed assertion leaves just this helper and not the test, so the tests
        // check afterwards that the data has really arrived.
        ASSERT_FALSE(BDAErrChecker::isError(s.receive(bda_test::bulkDumpMessage(0x0E, mid, lo, {}))));
        for (BulkBlock* b : s.table->holder(data)) {
            // The size comes from the executer, so the dump always has the length its block
            // accepts.
            Bytes values(b->getExecuter()->getDataSize());
            for (UINT8& v : values)
                v = value();
            BDAErr const r = s.receive(
                bda_test::bulkDumpMessage(b->getHiAddress(), b->getMidAddress(), b->getLoAddress(), values));
            ASSERT_FALSE(BDAErrChecker::isError(r))
                << std::hex << int(b->getHiAddress()) << " " << int(b->getMidAddress());
        }
        // The footer completes the sequence and passes the collected data to its target, the
        // edited models or a stored content depending on the address.
        ASSERT_EQ(s.receive(bda_test::bulkDumpMessage(0x0F, mid, lo, {})),
                  BDAErrChecker::SUCCESS_RECEIVED_FOOTER);
    }

    // The request's answer from one side into the other: the messages sent, each
    // received without error; the last result is returned.
    std::vector<Bytes> transfer(BulkSide& from, BulkSide& to, UINT8 hi, UINT8 mid, UINT8 lo, BDAErr& last) {
        BDAErr const asked = from.requestBlocks(hi, mid, lo);
        EXPECT_FALSE(BDAErrChecker::isError(asked))
            << std::hex << int(hi) << " " << int(mid) << " " << int(lo);
        std::vector<Bytes> messages = from.takeSent();
        // Stays an error when nothing was sent, so an empty answer cannot pass for a successful
        // transfer.
        last = BDAErrChecker::ERROR_ALL;
        for (Bytes const& m : messages) {
            last = to.receive(m);
            // The first ten bytes end with the address, which is enough to tell which block was
            // refused.
            EXPECT_FALSE(BDAErrChecker::isError(last)) << bda_test::hexOf(Bytes(m.begin(), m.begin() + 10));
        }
        return messages;
    }

    // A sequence both ways: what B received it sends back unchanged.
    void sequenceTrip(UINT8 mid, UINT8 lo, std::size_t messages) {
        BDAErr last = 0;
        std::vector<Bytes> const sent = transfer(a, b, 0x0E, mid, lo, last);
        // The expected number includes the header and the footer.
        EXPECT_EQ(sent.size(), messages);
        EXPECT_EQ(last, BDAErrChecker::SUCCESS_RECEIVED_FOOTER);
        // Both sides are asked afresh, as the transfer has already taken A's first answer. The
        // result codes are compared here and the messages in the next step.
        EXPECT_EQ(b.requestBlocks(0x0E, mid, lo), a.requestBlocks(0x0E, mid, lo));
        // Nothing cleared B's bridge after the transfer, so this also shows that B sent nothing
        // while receiving.
        EXPECT_EQ(b.takeSent(), a.takeSent());
        framing(sent);
    }

    static void framing(std::vector<Bytes> const& messages) {
        cma_mido::MidoRun const run = cma_mido::parseWithMido(messages);
        ASSERT_TRUE(run.error.empty()) << run.error;
        // The parser is required: without it the test fails and is not skipped.
        ASSERT_FALSE(run.midoMissing()) << "python3-mido is missing: scripts/setup.sh installs it";
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.lines, cma_mido::sysExLines(messages));
    }

    // Both sides need the multi state, because a sequence trip sends B's data back as well and B
    // has to answer for the same target.
    void bothInMulti() {
        a.generalState.changeState(StmcSrv_tollan::StateTyp_GeneralMulti);
        b.generalState.changeState(StmcSrv_tollan::StateTyp_GeneralMulti);
    }

    // 1 to 7F: a name ends at its first zero byte, so a zero inside one would not
    // come back; an instrument's names have none.
    UINT8 value() { return static_cast<UINT8>(1 + generator() % 0x7F); }

    // The fixed seed gives each test the same values on every run. The generator moves on from
    // call to call, so blocks and voices filled one after the other get different data.
    std::minstd_rand generator{20240611};
    contenttest::TempDir dir;
    // Each side has a directory of its own. Content stored by A can reach B only through messages.
    BulkSide a{dir / "a"};
    BulkSide b{dir / "b"};
    // Declared after B because it is taken from the finished side before the test body runs. It
    // also stands for A's starting images, as both sides are built alike.
    std::vector<Bytes> const initial = tripImages(b);
};

TEST_F(BulkRoundTrip, SystemBlocks) {
    for (BulkBlock* block : a.table->holder(BulkTable::Holder_System)) {
        Bytes values(block->getExecuter()->getDataSize());
        for (UINT8& v : values)
            v = value();
        // System blocks need no header or footer; each one is complete in itself and written at
        // once.
        ASSERT_EQ(a.receive(bda_test::bulkDumpMessage(block->getHiAddress(), block->getMidAddress(),
                                                      block->getLoAddress(), values)),
                  BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK);
    }
    // The side must still be able to send.
    a.setDeviceNumber(0);
    // Guards against a comparison of two untouched sides, which would succeed without any
    // transfer.
    ASSERT_NE(tripImages(a), initial);
    std::vector<Bytes> all;
    for (BulkBlock* block : a.table->holder(BulkTable::Holder_System)) {
        BDAErr last = 0;
        std::vector<Bytes> const sent =
            transfer(a, b, block->getHiAddress(), block->getMidAddress(), block->getLoAddress(), last);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(last, BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK);
        // Collected so that the MIDI parser has to run only once for all the blocks.
        all.push_back(sent[0]);
    }
    EXPECT_EQ(tripImages(b), tripImages(a));
    framing(all);
}

TEST_F(BulkRoundTrip, NormalVoiceBeingEdited) {
    fillSequence(a, 0x0F, 0x00, BulkTable::Holder_NVoice);
    ASSERT_NE(tripImages(a), initial);
    // 24 data blocks with a header and a footer.
    sequenceTrip(0x0F, 0x00, 26);
    EXPECT_EQ(tripImages(b), tripImages(a));
}

TEST_F(BulkRoundTrip, DrumVoiceBeingEdited) {
    // Both voices must be drum voices before the transfer, since the dump carries the data of a
    // drum voice into a voice that is already one.
    for (BulkSide* s : {&a, &b})
        s->core->voice(0)->initialize(CMA_tollan::VoiceParameterModel::VoiceType_Drum);
    // Taken again after the change of type. Against the earlier images A would differ through the
    // type alone, even if no data had arrived.
    std::vector<Bytes> const drumInitial = tripImages(b);
    fillSequence(a, 0x2F, 0x00, BulkTable::Holder_DVoice);
    ASSERT_NE(tripImages(a), drumInitial);
    // 81 data blocks with a header and a footer.
    sequenceTrip(0x2F, 0x00, 83);
    EXPECT_EQ(tripImages(b), tripImages(a));
}

TEST_F(BulkRoundTrip, MultiBeingEdited) {
    bothInMulti();
    fillSequence(a, 0x5F, 0x00, BulkTable::Holder_Multi);
    ASSERT_NE(tripImages(a), initial);
    // 39 data blocks with a header and a footer.
    sequenceTrip(0x5F, 0x00, 41);
    EXPECT_EQ(tripImages(b), tripImages(a));
}

TEST_F(BulkRoundTrip, VoicesOfMultiParts) {
    bothInMulti();
    // The bank of a part decides which kind of voice its address stands for, so parts 3, 5 and 6
    // are prepared in the same way on both sides.
    for (BulkSide* s : {&a, &b}) {
        s->setPartBank(3, 63, 8);  // a normal voice
        s->setPartBank(5, 63, 32); // a drum voice
        s->setPartBank(6, 63, 60); // a mixing voice
        s->core->voice(5)->initialize(CMA_tollan::VoiceParameterModel::VoiceType_Drum);
    }
    // The middle address 30 selects the voice of a part, and the low address is the part number.
    fillSequence(a, 0x30, 0x03, BulkTable::Holder_NVoice);
    fillSequence(a, 0x30, 0x05, BulkTable::Holder_DVoice);
    fillSequence(a, 0x30, 0x06, BulkTable::Holder_NVoice);
    sequenceTrip(0x30, 0x03, 26);
    sequenceTrip(0x30, 0x05, 83);
    sequenceTrip(0x30, 0x06, 26);
    // Checked once after all three trips, so a part that overwrote another one's voice would show.
    EXPECT_EQ(tripImages(b), tripImages(a));
}

TEST_F(BulkRoundTrip, StoredVoicesOfUserBanks) {
    struct Row {
        UINT8 mid, lo;
        BulkTable::HolderId data;
        UINT32 number;
        std::size_t messages;
    };
    // The low address is the voice number within the bank. The middle address gives the bank: 0A
    // becomes 08 and 0C becomes 0A, two less, while 28 stays 28. So 0A 05 is content 0x3F0805.
    Row const rows[] = {
        {0x0A, 0x05, BulkTable::Holder_NVoice, 0x3F0805, 26},
        {0x0C, 0x7F, BulkTable::Holder_NVoice, 0x3F0A7F, 26},
        {0x28, 0x03, BulkTable::Holder_DVoice, 0x3F2803, 83},
    };
    for (Row const& r : rows) {
        // B must not have this voice yet, or equal bytes afterwards could be its own.
        ASSERT_TRUE(tripStored(b, cs::ContType_Voice, r.number).empty());
        fillSequence(a, r.mid, r.lo, r.data);
        // Kept before the trip, so B is compared with what A stored when it was filled.
        Bytes const stored = tripStored(a, cs::ContType_Voice, r.number);
        ASSERT_FALSE(stored.empty()) << std::hex << r.number;
        sequenceTrip(r.mid, r.lo, r.messages);
        EXPECT_EQ(tripStored(b, cs::ContType_Voice, r.number), stored) << std::hex << r.number;
    }
    // The live models were not the target.
    EXPECT_EQ(tripImages(b), initial);
}

TEST_F(BulkRoundTrip, MixingVoice) {
    bothInMulti();
    // Bank 63, 60 in hex is 3F 3C, the bank given to the mixing voice part above, and 04 is the
    // low address of the sequence.
    UINT32 const number = 0x3F3C04;
    fillSequence(a, 0x31, 0x04, BulkTable::Holder_NVoice);
    Bytes const stored = tripStored(a, cs::ContType_Voice, number);
    ASSERT_FALSE(stored.empty());
    sequenceTrip(0x31, 0x04, 26);
    EXPECT_EQ(tripStored(b, cs::ContType_Voice, number), stored);
}

TEST_F(BulkRoundTrip, VoiceAsAFileDump) {
    fillSequence(a, 0x0A, 0x05, BulkTable::Holder_NVoice);
    Bytes const stored = tripStored(a, cs::ContType_Voice, 0x3F0805);
    ASSERT_FALSE(stored.empty());
    BDAErr last = 0;
    // For a file dump the high address is 0C, and the other two bytes repeat the address of the
    // stored voice, 0A 05. The whole voice travels in one message instead of 26.
    std::vector<Bytes> const sent = transfer(a, b, 0x0C, 0x0A, 0x05, last);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(last, BDAErrChecker::SUCCESS_RECEIVED_FILEDUMP);
    // Collected until the store block.
    EXPECT_TRUE(tripStored(b, cs::ContType_Voice, 0x3F0805).empty());
    // The store block is requested from A like any other and passed on to B, where its receipt
    // writes the collected voice.
    std::vector<Bytes> const store = transfer(a, b, 0x11, 0x00, 0x00, last);
    ASSERT_EQ(store.size(), 1u);
    // Tested as a bit, because the result may carry other bits beside it.
    EXPECT_TRUE(last & BDAErrChecker::SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH);
    EXPECT_EQ(tripStored(b, cs::ContType_Voice, 0x3F0805), stored);
    framing({sent[0], store[0]});
}

TEST_F(BulkRoundTrip, FavouriteFlags) {
    // The drum voices 0x3F2800 to 0x3F281F, all with flag 0, so a flag other than 0 found later
    // must have come with the dump.
    cs::ContentInfoList voices;
    for (UINT32 p = 0; p < 32; ++p) {
        cs::_ContentInfo info;
        info.contentNumber = 0x3F2800 + p;
        info.contentName = "D" + std::to_string(p);
        info.fileName = "d" + std::to_string(p);
        info.favoriteFlag = 0;
        voices.push_back(info);
    }
    // Sides of their own are needed because the fixture's two are built without a voice list.
    BulkSide from(dir / "from", voices);
    BulkSide to(dir / "to", voices);
    Bytes flags(32);
    for (UINT32 p = 0; p < 32; ++p)
        flags[p] = static_cast<UINT8>(generator() % 4);
    // One message carries the 32 flags, one byte for each voice in order. It sets them on the
    // sending side before they are requested from it.
    ASSERT_EQ(from.receive(bda_test::bulkDumpMessage(0x71, 0x28, 0x00, flags)),
              BDAErrChecker::SUCCESS_RECEIVED_1BLOCK_BULK);
    BDAErr last = 0;
    std::vector<Bytes> const sent = transfer(from, to, 0x71, 0x28, 0x00, last);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(last, BDAErrChecker::SUCCESS_RECEIVED_1BLOCK_BULK);
    for (UINT32 p = 0; p < 32; ++p) {
        cs::_ContentInfo info;
        // Read from the receiving side's work area, not from another dump, so the check does not
        // depend on the code that builds messages.
        ASSERT_EQ(to.work->getContentInformation(cs::ContType_Voice, 0x3F2800 + p, info), 1u);
        EXPECT_EQ(info.favoriteFlag, flags[p]) << p;
    }
}

TEST_F(BulkRoundTrip, RequestOnlyBlocksAreRefusedOnReceipt) {
    struct Row {
        UINT8 hi, mid, lo;
    };
    // Blocks that answer a request but take no data.
    Row const rows[] = {{0x70, 0x20, 0x00}, {0x70, 0x10, 0x0F}, {0x51, 0x00, 0x00}};
    for (Row const& r : rows) {
        ASSERT_FALSE(BDAErrChecker::isError(a.requestBlocks(r.hi, r.mid, r.lo)))
            << std::hex << int(r.hi) << " " << int(r.mid);
        std::vector<Bytes> const sent = a.takeSent();
        ASSERT_EQ(sent.size(), 1u);
        // The message is exactly what A sent, so it is well formed and the refusal is due to the
        // kind of block. On port 4 an accepted dump could be acknowledged, which the next check
        // rules out.
        EXPECT_TRUE(BDAErrChecker::isError(b.receive(sent[0], 4))) << std::hex << int(r.hi);
        EXPECT_TRUE(b.bridge.sent.empty());
    }
    EXPECT_EQ(tripImages(b), initial);
}

} // namespace bda_round_trip_test
