// The dump and request receivers over a whole side (models, content server,
// creator, table) with a recording bridge: refusals, acknowledgements, the
// messages of a request and the favourite node.
#include "BulkTestSupport.h"

#include "bulk/BulkExecuterCreator.h"
#include "bulk/BulkReceivers.h"
#include "bulk/BulkTable.h"
#include "instrument/convert/tests/MidoCheck.h"
#include "services/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace bda_receiver_test {

using namespace BDA_tollan;
using bda_test::Bytes;
using bda_test::hexOf;
namespace cs = ContSrv_tollan;

// Gives the side 129 preset voices: 0x3F0000 to 0x3F007F with flags alternating 0, 1, 0, 1, and
// 0x7F0000 with flag 3. The favourite tests at the end of these receivers' tests depend on exactly
// these flags, so a change here changes their expected bytes.
cs::ContentInfoList receiverPresetVoices() {
    cs::ContentInfoList list;
    for (UINT32 i = 0; i <= 128; ++i) {
        cs::_ContentInfo info;
        info.contentNumber = i < 128 ? 0x3F0000 + i : 0x7F0000;
        info.contentName = "P" + std::to_string(i);
        info.fileName = "p" + std::to_string(i);
        info.favoriteFlag = i < 128 ? i % 2 : 3;
        list.push_back(info);
    }
    return list;
}

class BulkReceiver : public ::testing::Test {
protected:
    // A system block that does not carry the device number.
    Bytes systemEq() {
        // The bridge must hold exactly one message afterwards. Any other number gives an empty
        // result, which the callers catch by asserting on the size before they use the bytes.
        EXPECT_EQ(side.requestBlocks(0x00, 0x20, 0x00), BDAErrChecker::SUCCESS);
        std::vector<Bytes> sent = side.takeSent();
        return sent.size() == 1 ? sent[0] : Bytes{};
    }
    // The table's current header serves as a witness. A lookup of a header address sets it and a
    // lookup of a system address clears it, so an unchanged header shows that a refused message
    // never got as far as the table.
    bool headerSet(UINT8 hi, UINT8 mid, UINT8 lo) {
        return side.table->currentHeader().isSameAddress(hi, mid, lo);
    }
    Bytes systemImage() { return bda_test::imageOf(*side.core->system()); }

    // Must be declared before the side, which is built inside this directory and has to be
    // destroyed before it.
    contenttest::TempDir dir;
    bda_test::BulkSide side{dir / "side", receiverPresetVoices()};
};

// ---- dumps ----------------------------------------------------------------------------------------

TEST_F(BulkReceiver, DumpsOfElevenBytesOrLessAreRefusedFirst) {
    // The lookup is made only for its effect: it leaves 0E 0F 00 as the current header, which the
    // check at the end expects to find untouched.
    ASSERT_NE(side.table->getBulkBlockForBulkDump(Address(0x0E, 0x0F, 0x00)), nullptr);
    // A header without data is 12 bytes long, the shortest dump there is, so its prefixes give the
    // lengths 0 to 11.
    Bytes const full = bda_test::bulkDumpMessage(0x0E, 0x0F, 0x00, {});
    for (UINT32 length = 0; length <= 11; ++length) {
        tollan_test::LogCapture log;
        Bytes m(full.begin(), full.begin() + std::min<std::size_t>(length, full.size()));
        EXPECT_EQ(side.dump->receiveBulkDump(m.data(), length, 4), BDAErrChecker::ERROR_MSG_SIZE) << length;
        EXPECT_EQ(log.count("error : invalid length ! [ length = " + std::to_string(length) + " ]\n"), 1)
            << log.text();
    }
    // Twelve is a length that passes, as the twelve byte dump below shows, so here it is the null
    // pointer that is refused.
    EXPECT_EQ(side.dump->receiveBulkDump(nullptr, 12, 4), BDAErrChecker::ERROR_MSG_SIZE);
    EXPECT_TRUE(headerSet(0x0E, 0x0F, 0x00));
    EXPECT_TRUE(side.bridge.sent.empty());
}

// Both receivers share the side's table but have no bridge. They must give up before the lookup,
// because a header dump that got through would have created the temporary model and set the
// current header.
TEST_F(BulkReceiver, WithoutABridgeNothingIsReceivedOrAnswered) {
    BulkDumpReceiver dump(side.table.get(), side.tools.get(), nullptr, nullptr);
    BulkRequestReceiver request(side.table.get(), side.tools.get(), nullptr, side.work.get());
    tollan_test::LogCapture log;
    Bytes m = bda_test::bulkDumpMessage(0x0E, 0x0F, 0x00, {});
    EXPECT_EQ(dump.receiveBulkDump(m.data(), static_cast<UINT32>(m.size()), 4), BDAErrChecker::ERROR_ALL);
    EXPECT_EQ(log.count("error : bda bridge is NULL !\n"), 1) << log.text();
    Bytes r = bda_test::bulkRequestMessage(0x00, 0x00, 0x00);
    EXPECT_EQ(request.receiveBulkRequest(r.data(), 9, 0), BDAErrChecker::ERROR_ALL);
    // This text has a blank before the line end and the dump receiver's has none. The two counts
    // therefore cannot match each other's line, although both are taken from the same log.
    EXPECT_EQ(log.count("error : bda bridge is NULL ! \n"), 1) << log.text();
    // The table was not asked.
    EXPECT_EQ(side.temporary, nullptr);
    EXPECT_TRUE(side.table->currentHeader().isSameAddress(0, 0, 0));
    // Registered later, the bridge carries the answer.
    request.registerBulkDumpBridge(&side.bridge);
    EXPECT_EQ(request.receiveBulkRequest(r.data(), 9, 0), BDAErrChecker::SUCCESS);
    EXPECT_EQ(side.bridge.sent.size(), 1u);
}

// Twelve bytes is the frame alone: ten up to the end of the address, then the checksum and F7. The
// receiver accepts that length, and what becomes of an empty dump is left to the block it reaches.
TEST_F(BulkReceiver, ATwelveByteDumpReachesItsBlockWithNoData) {
    // A header has no data: it prepares the transfer.
    EXPECT_EQ(side.receive(bda_test::bulkDumpMessage(0x0E, 0x0F, 0x00, {})), BDAErrChecker::SUCCESS);
    EXPECT_NE(side.temporary, nullptr);
    EXPECT_TRUE(headerSet(0x0E, 0x0F, 0x00));
    // A system block of no data reaches its executer, which refuses the size.
    Bytes const before = systemImage();
    tollan_test::LogCapture log;
    // Sent on port 4, where a completed system dump would be acknowledged, so the empty bridge
    // below shows that a refused one is not.
    EXPECT_EQ(side.receive(bda_test::bulkDumpMessage(0x00, 0x00, 0x00, {}), 4),
              BDAErrChecker::ERROR_MSG_SIZE);
    // 0x88000000 is the code of ERROR_MSG_SIZE. A failure of the general kind is logged as
    // 0x80000000, as the failed footer further down shows.
    EXPECT_EQ(log.count("error : setBulkDumpMessage() ! [ BDAErr = 0x88000000 ] \n"), 1) << log.text();
    EXPECT_EQ(systemImage(), before);
    EXPECT_TRUE(side.bridge.sent.empty());
}

// The count is held in bytes 5 and 6 as two groups of seven bits and must equal the message size
// less 12. The test breaks that rule from both sides, through the data and through the count
// itself.
TEST_F(BulkReceiver, ACountThatDisagreesWithTheMessageWritesNothing) {
    // A master EQ of other values than the side's own, so that a write would show.
    for (UINT32 i = 0; i < 18; ++i)
        if (i != 7) bda_test::scrambleParam(side.core->system()->master.eq.param8, i);
    Bytes const changed = systemEq();
    // 20 data bytes and the 12 of the frame. The edits below rely on this layout, with the
    // checksum and F7 as the last two bytes.
    ASSERT_EQ(changed.size(), 32u);
    // The message keeps the changed values while the live model goes back to its initial ones.
    // Without this reset a wrongly accepted dump would write what is already there and the image
    // comparison would miss it.
    side.core->system()->initialize(false);
    side.setDeviceNumber(0);
    ASSERT_NE(side.table->getBulkBlockForBulkDump(Address(0x0E, 0x0F, 0x00)), nullptr);
    Bytes const before = systemImage();
    struct Row {
        char const* what;
        Bytes message;
    };
    Bytes longer = changed;
    // end() - 2 is the checksum, so the extra byte lands behind the last data byte: 21 data bytes
    // against a count of 20.
    longer.insert(longer.end() - 2, 0x00); // one data byte more than the count says
    Bytes shorter = changed;
    // end() - 3 is the last data byte, which leaves 19 against a count of 20.
    shorter.erase(shorter.end() - 3); // one less
    Bytes bigCount = changed;
    // Only the high seven bits of the count change: 0x7F * 128 + 20 = 16276 announced for 20 bytes
    // present.
    bigCount[5] = 0x7F; // 16383 + data
    Row const rows[] = {{"longer", longer}, {"shorter", shorter}, {"count", bigCount}};
    for (Row const& r : rows) {
        tollan_test::LogCapture log;
        Bytes m = r.message;
        EXPECT_EQ(side.dump->receiveBulkDump(m.data(), static_cast<UINT32>(m.size()), 4),
                  BDAErrChecker::ERROR_MSG_SIZE)
            << r.what;
        // The text is matched in part, so it holds for all three rows whatever numbers the line
        // carries.
        EXPECT_EQ(log.count("does not match the message"), 1) << log.text();
        EXPECT_EQ(systemImage(), before) << r.what;
        // Refused before the table: the sequence goes on.
        EXPECT_TRUE(headerSet(0x0E, 0x0F, 0x00)) << r.what;
    }
    EXPECT_TRUE(side.bridge.sent.empty());
    // The well-formed one is written.
    EXPECT_EQ(side.receive(changed), BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK);
    EXPECT_NE(systemImage(), before);
}

TEST_F(BulkReceiver, ShortAndLongBlocksOfEveryKindWriteNothing) {
    struct Row {
        UINT8 headerMid; // 0: no sequence
        BulkTable::HolderId holder;
    };
    Row const rows[] = {{0x00, BulkTable::Holder_System},
                        {0x0F, BulkTable::Holder_NVoice},
                        {0x2F, BulkTable::Holder_DVoice},
                        {0x5F, BulkTable::Holder_Multi},
                        {0x00, BulkTable::Holder_Favorite}};
    for (Row const& r : rows) {
        // Voice and multi blocks are found only inside their own sequence, so the header has to be
        // received first. System and favourite blocks are addressed directly.
        if (r.headerMid) {
            ASSERT_EQ(side.receive(bda_test::bulkDumpMessage(0x0E, r.headerMid, 0x00, {})), 0u);
        }
        // Takes the live system model and, once a header has created them, the temporary voice,
        // multi and arpeggio models. Sequence blocks write into the temporary ones, so the live
        // image alone would not show a stray write.
        auto images = [&] {
            std::vector<Bytes> out = {systemImage()};
            if (side.temporary) {
                out.push_back(bda_test::imageOf(*side.tools->getTemporaryVoiceModel(side.temporary, 0)));
                out.push_back(bda_test::imageOf(*side.tools->getTemporaryMultiModel(side.temporary)));
                out.push_back(bda_test::imageOf(*side.tools->getTemporaryArpeggioModel(side.temporary)));
            }
            return out;
        };
        std::vector<Bytes> const before = images();
        for (BulkBlock* b : side.table->holder(r.holder)) {
            UINT32 const size = b->getExecuter()->getDataSize();
            // The arpeggio and audition blocks of a voice answer a wrong size as any other failure.
            UINT32 const type = b->getBulkBlockType();
            BDAErr const expected = type == 52 || type == 53 || type == 63 || type == 64
                                        ? BDAErrChecker::ERROR_ALL
                                        : BDAErrChecker::ERROR_MSG_SIZE;
            // One byte below and one above the right size. Count and data agree in both messages,
            // so the receiver lets them through and the refusal comes from the block's executer. A
            // block of one data byte gets an empty dump here.
            for (UINT32 wrong : {size - 1, size + 1}) {
                Bytes data(wrong, 0x01);
                // The address is read back from the block, so blocks added to a holder are covered
                // without a change here. Port 4 is used so that a wrongly accepted dump could show
                // up as an acknowledgement.
                BDAErr const result = side.receive(
                    bda_test::bulkDumpMessage(b->getHiAddress(), b->getMidAddress(), b->getLoAddress(), data),
                    4);
                EXPECT_EQ(result, expected) << std::hex << int(b->getHiAddress()) << " "
                                            << int(b->getMidAddress()) << " size " << std::dec << wrong;
            }
        }
        EXPECT_EQ(images(), before) << r.holder;
        // Refused by the block, not by the table: the sequence goes on.
        if (r.headerMid) {
            EXPECT_TRUE(headerSet(0x0E, r.headerMid, 0x00)) << r.holder;
        }
        EXPECT_TRUE(side.bridge.sent.empty()) << r.holder;
    }
}

TEST_F(BulkReceiver, AnUnknownAddressIsNotFound) {
    tollan_test::LogCapture log;
    // The eight data bytes agree with the count, so the message is well formed and only its
    // address is at fault.
    EXPECT_EQ(side.receive(bda_test::bulkDumpMessage(0x00, 0x40, 0x00, Bytes(8, 0)), 4),
              BDAErrChecker::ERROR_NOT_FOUND_ADRS);
    EXPECT_EQ(log.count("error : not found block [ 00, 40, 00 ]\n"), 1) << log.text();
    // A data block outside its sequence is not found either, and not acknowledged.
    EXPECT_EQ(side.receive(bda_test::bulkDumpMessage(0x40, 0x07, 0x00, Bytes(4, 0)), 4),
              BDAErrChecker::ERROR_NOT_FOUND_ADRS);
    EXPECT_TRUE(side.bridge.sent.empty());
}

// The third byte of the acknowledgement is 0x60 plus the device number: setting 5 gives 65 and
// setting 15 gives 6F. Setting 16 answers as 60 like setting 0, and setting 17 gives no
// acknowledgement at all.
TEST_F(BulkReceiver, ACompletedSystemDumpIsAcknowledgedOnlyOnPortFour) {
    // Fetched once, before the settings change, because a side set to 17 answers no request. The
    // same bytes are then accepted under every setting in the table.
    Bytes const m = systemEq();
    ASSERT_FALSE(m.empty());
    struct Row {
        UINT8 setting;
        DevicePortNum port;
        char const* ack; // empty: nothing sent
    };
    Row const rows[] = {
        {5, 4, "F0 43 65 02 F7"},
        {5, 0, ""},
        {5, 1, ""},
        {5, 5, ""},
        {17, 4, ""},
        {16, 4, "F0 43 60 02 F7"},
        {0, 4, "F0 43 60 02 F7"},
        {15, 4, "F0 43 6F 02 F7"},
    };
    for (Row const& r : rows) {
        side.setDeviceNumber(r.setting);
        EXPECT_EQ(side.receive(m, r.port), BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK);
        std::vector<bda_test::RecordingBulkBridge::Sent> const sent = side.bridge.sent;
        // Emptied after each row, so that a row expecting silence does not see the acknowledgement
        // of the row before.
        side.bridge.sent.clear();
        std::string const where = std::to_string(r.setting) + " port " + std::to_string(r.port);
        if (*r.ack == 0) {
            EXPECT_TRUE(sent.empty()) << where;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << where;
        EXPECT_EQ(hexOf(sent[0].bytes), r.ack) << where;
        EXPECT_EQ(sent[0].port, 4u) << where;
        // The receiver builds the same bytes when asked directly, so the bridge got them
        // unaltered.
        EXPECT_EQ(hexOf(side.dump->acknowledgeMessage()), r.ack) << where;
    }
}

TEST_F(BulkReceiver, OnlyTheFooterOfASequenceIsAcknowledged) {
    ASSERT_EQ(side.requestBlocks(0x0E, 0x0F, 0x00), BDAErrChecker::SUCCESS_RECEIVED_FOOTER);
    // Taking the messages also empties the bridge. Anything found in it later was sent by the dump
    // receiver.
    std::vector<Bytes> const messages = side.takeSent();
    // The header, 24 data blocks and the footer.
    ASSERT_EQ(messages.size(), 26u);
    // Stops before the last message, the footer. Port 4 is used throughout, so the silence up to
    // there is due to the kind of block and not to the port.
    for (std::size_t i = 0; i + 1 < messages.size(); ++i) {
        BDAErr const r = side.receive(messages[i], 4);
        EXPECT_FALSE(BDAErrChecker::isError(r)) << i;
        EXPECT_TRUE(side.bridge.sent.empty()) << i;
    }
    EXPECT_EQ(side.receive(messages.back(), 4), BDAErrChecker::SUCCESS_RECEIVED_FOOTER);
    ASSERT_EQ(side.bridge.sent.size(), 1u);
    EXPECT_EQ(hexOf(side.bridge.sent[0].bytes), "F0 43 60 02 F7");
}

TEST_F(BulkReceiver, AFailedBlockIsReportedAndNotAcknowledged) {
    // The header has to arrive while the voice is still a valid target. The state changes
    // afterwards, in the middle of the sequence, and so the failure appears at the footer.
    ASSERT_EQ(side.receive(bda_test::bulkDumpMessage(0x0E, 0x0F, 0x00, {})), BDAErrChecker::SUCCESS);
    // The voice edit buffer is no target in the multi state: the footer's store fails.
    side.generalState.changeState(StmcSrv_tollan::StateTyp_GeneralMulti);
    tollan_test::LogCapture log;
    BDAErr const r = side.receive(bda_test::bulkDumpMessage(0x0F, 0x0F, 0x00, {}), 4);
    EXPECT_EQ(r, BDAErrChecker::ERROR_ALL);
    EXPECT_EQ(log.count("error : setBulkDumpMessage() ! [ BDAErr = 0x80000000 ] \n"), 1) << log.text();
    EXPECT_TRUE(side.bridge.sent.empty());
}

// ---- requests -------------------------------------------------------------------------------------

TEST_F(BulkReceiver, ARequestOfAnyOtherLengthIsRefusedWithoutTheTable) {
    // Sets the current header, so that a lookup made for a refused request would be noticed.
    ASSERT_NE(side.table->getBulkBlockForBulkDump(Address(0x0E, 0x0F, 0x00)), nullptr);
    Bytes m = bda_test::bulkRequestMessage(0x00, 0x00, 0x00);
    // A zero before the closing F7 makes the nine byte request ten bytes long. The loop reuses
    // this buffer and varies only the length it announces.
    m.insert(m.end() - 1, 0x00);
    ASSERT_EQ(m.size(), 10u);
    for (UINT32 length : {10u, 8u, 0u}) {
        EXPECT_EQ(side.request->receiveBulkRequest(m.data(), length, 0), BDAErrChecker::ERROR_MSG_SIZE)
            << length;
        // A system lookup would have cleared the header.
        EXPECT_TRUE(headerSet(0x0E, 0x0F, 0x00)) << length;
    }
    // Nine is the right length for a request, so this refusal is for the missing pointer.
    EXPECT_EQ(side.request->receiveBulkRequest(nullptr, 9, 0), BDAErrChecker::ERROR_MSG_SIZE);
    EXPECT_TRUE(side.bridge.sent.empty());
}

// Three ways to name nothing that can be answered: an address no block has, a data block without
// its sequence, and a footer on its own. All three must give the same result and log line.
TEST_F(BulkReceiver, ARequestThatAnswersNothingIsNotFound) {
    for (Bytes address : {Bytes{0x00, 0x40, 0x00}, Bytes{0x40, 0x00, 0x00}, Bytes{0x0F, 0x0F, 0x00}}) {
        tollan_test::LogCapture log;
        EXPECT_EQ(side.requestBlocks(address[0], address[1], address[2]),
                  BDAErrChecker::ERROR_NOT_FOUND_ADRS);
        char text[64];
        // The request receiver logs the address in lower case hex separated by blanks, such as [
        // 0f 0f 00 ], while the dump receiver separates it with commas.
        std::snprintf(text, sizeof text, "error : not found address ! [ %02x %02x %02x ]\n", address[0],
                      address[1], address[2]);
        EXPECT_EQ(log.count(text), 1) << log.text();
    }
    EXPECT_TRUE(side.bridge.sent.empty());
}

TEST_F(BulkReceiver, TheMultiIsAnsweredWithFortyOneMessagesInTableOrder) {
    side.generalState.changeState(StmcSrv_tollan::StateTyp_GeneralMulti);
    side.setDeviceNumber(3);
    // The request comes in on port 1, and the loop below expects the whole answer to leave on that
    // port.
    BDAErr const r = side.requestBlocks(0x0E, 0x5F, 0x00, 1);
    EXPECT_FALSE(BDAErrChecker::isError(r));
    EXPECT_EQ(r, BDAErrChecker::SUCCESS_RECEIVED_FOOTER);
    ASSERT_EQ(side.bridge.sent.size(), 41u);
    BulkBlockHolder blocks;
    // The expected order is built from the table itself: the header, the 39 blocks of the multi
    // holder, then the footer, 41 in all.
    std::vector<Address> order = {Address(0x0E, 0x5F, 0x00)};
    for (BulkBlock* b : side.table->holder(BulkTable::Holder_Multi))
        order.emplace_back(b->getHiAddress(), b->getMidAddress(), b->getLoAddress());
    order.emplace_back(0x0F, 0x5F, 0x00);
    for (std::size_t i = 0; i < 41; ++i) {
        Bytes const& m = side.bridge.sent[i].bytes;
        ASSERT_GE(m.size(), 12u) << i;
        EXPECT_EQ(side.bridge.sent[i].port, 1u) << i;
        // The third byte carries the device number, set to 3 above.
        EXPECT_EQ(m[2], 0x03) << i;
        EXPECT_TRUE(order[i].isSameAddress(m[7], m[8], m[9])) << i;
        // The count is the message's data.
        EXPECT_EQ(bulkMessageCount(m.data()), m.size() - 12) << i;
        EXPECT_EQ(m[m.size() - 2], bda_test::independentCheckSum(m, 10, m.size() - 12)) << i;
    }
    // A separate MIDI parser reads the stream too, so an error shared by the code and these checks
    // is less likely to pass. A missing python3-mido fails the test instead of skipping it.
    cma_mido::MidoRun const run = cma_mido::parseWithMido(side.bridge.messages());
    ASSERT_TRUE(run.error.empty()) << run.error;
    ASSERT_FALSE(run.midoMissing()) << "python3-mido is missing: scripts/setup.sh installs it";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, cma_mido::sysExLines(side.bridge.messages()));
}

// The creator with one object replaced by an executer that always fails.
class ReceiverFailingCreator : public BulkExecuterCreator {
public:
    // The base gets the side's own manager, jobs, tools, temporary model and work area. All
    // positions but the failing one therefore act on the side as usual.
    ReceiverFailingCreator(bda_test::BulkSide& side, UINT32 failing)
        : BulkExecuterCreator(side.manager.get(), &side.jobs, side.tools.get(), &side.temporary,
                              side.work.get()),
          failing_(failing), broken_(&side.jobs, side.tools.get(), &side.temporary, nullptr, 20) {}
    // The table asks by position, so the swap happens here and the table needs no change. The
    // executer handed out belongs to this object, which must outlive any table built from it. The
    // cast is needed because the method is const while its result is not.
    BulkExecuter* getExecuter(UINT32 position) const override {
        return position == failing_ ? const_cast<BulkExecuter*>(&broken_)
                                    : BulkExecuterCreator::getExecuter(position);
    }

private:
    UINT32 failing_;
    BulkExecuter broken_; // the base builds nothing: ERROR_ALL
};

TEST_F(BulkReceiver, AFailingBlockStopsTheAnswerAfterTheMessagesBeforeIt) {
    side.generalState.changeState(StmcSrv_tollan::StateTyp_GeneralMulti);
    ReceiverFailingCreator creator(side, BulkExecuterCreator::Pos_MultiCommonMeq);
    // A table of its own, so the side's table keeps its working executers. It is declared after
    // the creator and therefore destroyed before it.
    BulkTable table(&creator, nullptr, side.tools.get());
    BulkRequestReceiver request(&table, side.tools.get(), &side.bridge, side.work.get());
    Bytes m = bda_test::bulkRequestMessage(0x0E, 0x5F, 0x00);
    tollan_test::LogCapture log;
    BDAErr const r = request.receiveBulkRequest(m.data(), 9, 0);
    EXPECT_TRUE(BDAErrChecker::isError(r));
    EXPECT_EQ(r, BDAErrChecker::ERROR_ALL);
    EXPECT_EQ(log.count("error : getBulkDumpMessage() ! [ BDAErr = 0x80000000 ]\n"), 1) << log.text();
    // The header and the multi's common, reverb and chorus blocks; the fifth (master EQ) failed.
    ASSERT_EQ(side.bridge.sent.size(), 4u);
    // Byte 8 is the middle part of the address. 02 is the chorus block, the last one before the
    // failure.
    EXPECT_EQ(side.bridge.sent[3].bytes[8], 0x02);
}

TEST_F(BulkReceiver, ARequestWhileTheDeviceNumberIsOffSendsNothing) {
    // Setting 17 switches the device number off. A single block and a sequence are both tried,
    // since each must report an error and not merely stay silent.
    side.setDeviceNumber(17);
    EXPECT_TRUE(BDAErrChecker::isError(side.requestBlocks(0x00, 0x00, 0x00)));
    EXPECT_TRUE(BDAErrChecker::isError(side.requestBlocks(0x0E, 0x0F, 0x00)));
    EXPECT_TRUE(side.bridge.sent.empty());
}

TEST_F(BulkReceiver, AFavouriteRequestShowsTheSingleDrumVoiceInTheEditorState) {
    // Reads the first four parameters of the node: the three bytes of a content number, then its
    // favourite flag.
    auto node = [&] {
        auto& block = side.core->additional()->favorite.param8;
        return Bytes{bda_test::getParam<UINT8>(block, 0), bda_test::getParam<UINT8>(block, 1),
                     bda_test::getParam<UINT8>(block, 2), bda_test::getParam<UINT8>(block, 3)};
    };
    // The node must not hold the expected values yet, or the comparison at the end would prove
    // nothing.
    ASSERT_NE(node(), (Bytes{0x7F, 0x00, 0x00, 0x03}));
    EXPECT_EQ(side.requestBlocks(0x71, 0x00, 0x00), BDAErrChecker::SUCCESS);
    ASSERT_EQ(side.bridge.sent.size(), 1u);
    Bytes const& m = side.bridge.sent[0].bytes;
    // 128 flags, one for each voice of the bank, and the 12 bytes of the frame.
    ASSERT_EQ(m.size(), 140u);
    for (UINT32 i = 0; i < 128; ++i)
        EXPECT_EQ(m[10 + i], i % 2) << i;
    // The node shows voice 0x7F0000 with its flag 3, split into 7F 00 00 03, although the request
    // asked for the flags of another bank.
    EXPECT_EQ(node(), (Bytes{0x7F, 0x00, 0x00, 0x03}));
}

TEST_F(BulkReceiver, AFavouriteRequestWithoutAWorkAreaReportsTheFailureAfterSending) {
    // Only this receiver lacks the work area. The table is the side's, whose blocks still have
    // theirs, so sending succeeds and just the later update of the node fails.
    BulkRequestReceiver request(side.table.get(), side.tools.get(), &side.bridge, nullptr);
    Bytes m = bda_test::bulkRequestMessage(0x71, 0x21, 0x00);
    tollan_test::LogCapture log;
    BDAErr const r = request.receiveBulkRequest(m.data(), 9, 0);
    EXPECT_EQ(r, BDAErrChecker::ERROR_ALL);
    EXPECT_EQ(log.count("error : contWork->getContentInformation() !"), 1) << log.text();
    // The block itself reads through the creator's work area: its message went out.
    ASSERT_EQ(side.bridge.sent.size(), 1u);
    // From the count onwards: one data byte, address 71 21 00, flag 3. The checksum follows from
    // 00 + 01 + 71 + 21 + 00 + 03 = 96 hex, whose low seven bits are 16, and 80 - 16 = 6A.
    EXPECT_EQ(hexOf(Bytes(side.bridge.sent[0].bytes.begin() + 5, side.bridge.sent[0].bytes.end())),
              "00 01 71 21 00 03 6A F7");
}

TEST_F(BulkReceiver, OtherSingleBlocksDoNotTouchTheFavouriteNode) {
    auto& block = side.core->additional()->favorite.param8;
    UINT8 const before = bda_test::getParam<UINT8>(block, 0);
    // A favourite request would put 7F here, so the value must differ beforehand for the test to
    // notice one.
    ASSERT_NE(before, 0x7F);
    EXPECT_EQ(side.requestBlocks(0x00, 0x00, 0x00), BDAErrChecker::SUCCESS);
    EXPECT_EQ(side.requestBlocks(0x51, 0x00, 0x00), BDAErrChecker::SUCCESS);
    EXPECT_EQ(bda_test::getParam<UINT8>(block, 0), before);
    // One message for each request, so both blocks were really answered and the node was left
    // alone by successful requests.
    EXPECT_EQ(side.bridge.sent.size(), 2u);
}

} // namespace bda_receiver_test
