// The frame of a voice or multi transfer: what a header prepares in either
// direction, what a footer stores, and their 12-byte messages.
#include "BulkTestSupport.h"

#include "bulk/BulkExecuterHeader.h"
#include "services/testsupport/LogCapture.h"

#include <gtest/gtest.h>

namespace bda_frame_test {

using namespace BDA_tollan;
using bda_test::Bytes;
using CMA_tollan::VoiceParameterModel;

// Header and footer are given the same temporary model holder and the same part-and-server-flag
// record, so what a received header prepares is what the later footer works on. The tests preset
// that record to values the call has to change, or has to keep, and read it back through the
// header.
class BulkFrame : public bda_test::BulkFixture {
protected:
    BulkFrame()
        : header(&jobs, &tools, &temporary, &property, BulkHeaderDataSize),
          footer(&jobs, &tools, &temporary, &property, BulkHeaderDataSize) {}

    // A header has no body: the address and kind given to set are all it works from, hence the
    // null data with length 0.
    BDAErr receiveHeader(UINT32 type, UINT8 mid, UINT8 lo) {
        header.set(Address(BulkHeaderAddressHigh, mid, lo), static_cast<BulkBlockType>(type), 0);
        return header.setBulkDumpMessage(nullptr, 0);
    }
    // Takes the header's kind and adds the offset here, so a header and its footer can be named
    // with the same constant.
    BDAErr receiveFooter(UINT32 type, UINT8 mid, UINT8 lo) {
        footer.set(Address(BulkFooterAddressHigh, mid, lo), static_cast<BulkBlockType>(type + FooterTypeOffset), 0);
        return footer.setBulkDumpMessage(nullptr, 0);
    }
    // Unlike receiveFooter, this passes the kind on as given, so a caller building a footer adds
    // FooterTypeOffset or uses the footer's own number, such as 16 or 21. If the executer does not
    // yield exactly one message the result is the single byte EE, which matches no expected frame
    // and is not empty either.
    Bytes build(BulkExecuter& e, UINT8 hi, UINT32 type, UINT8 mid, UINT8 lo, BDAErr& result) {
        e.set(Address(hi, mid, lo), static_cast<BulkBlockType>(type), 0);
        BulkMessages messages;
        result = e.getBulkDumpMessage(messages);
        return messages.size() == 1 ? messages[0] : Bytes{0xEE};
    }
    // Returns 0xFF when the part has no temporary voice model, so that case shows up as a wrong
    // type instead of a null access.
    UINT8 temporaryVoiceType(UINT32 part) {
        VoiceParameterModel* voice = tools.getTemporaryVoiceModel(temporary, part);
        UINT8 type = 0xFF;
        if (voice) voice->common.type.get(type, false);
        return type;
    }
    // Reads live voice 0, not the temporary copy, which lets a test tell whether a footer has
    // carried a value across.
    UINT8 liveCommon(UINT32 index) {
        UINT8 v = 0;
        core->voice(0)->common.param8.get(v, index, false);
        return v;
    }

    BulkExecuterHeader header;
    BulkExecuterFooter footer;
};

TEST_F(BulkFrame, ReceivedHeadersPrepareTheVoiceOfTheirKind) {
    struct Row {
        UINT32 type;
        UINT8 mid;
        UINT8 lo;
        UINT8 voiceType;
    };
    // The multi part voice and the multi have tests of their own below, since the voice type of
    // the first depends on the live part and not on the kind.
    Row const rows[] = {
        {1, 0x00, 0x00, VoiceParameterModel::VoiceType_Normal}, {2, 0x09, 0x7F, VoiceParameterModel::VoiceType_Normal},
        {3, 0x0A, 0x05, VoiceParameterModel::VoiceType_Normal}, {4, 0x0F, 0x00, VoiceParameterModel::VoiceType_Normal},
        {5, 0x20, 0x3F, VoiceParameterModel::VoiceType_Drum},   {6, 0x28, 0x1F, VoiceParameterModel::VoiceType_Drum},
        {7, 0x21, 0x00, VoiceParameterModel::VoiceType_Drum},   {8, 0x2F, 0x00, VoiceParameterModel::VoiceType_Drum},
        {10, 0x31, 0x03, VoiceParameterModel::VoiceType_Normal},
    };
    for (Row const& r : rows) {
        // Preset again for each row; otherwise a row could pass on the part number and flag that
        // the row before it left behind.
        property = {9, true};
        EXPECT_EQ(receiveHeader(r.type, r.mid, r.lo), BDAErrChecker::SUCCESS) << r.type;
        ASSERT_NE(temporary, nullptr);
        EXPECT_EQ(header.getVoicePartNum(), 0) << r.type;
        EXPECT_FALSE(header.isServerModel()) << r.type;
        EXPECT_EQ(temporaryVoiceType(0), r.voiceType) << r.type;
        EXPECT_TRUE(temporary->hasMulti()) << r.type;
        EXPECT_TRUE(temporary->hasArpeggio()) << r.type;
    }
}

TEST_F(BulkFrame, ReceivedMultiPartHeaderFollowsThePartsVoiceType) {
    // The address stays 30 05 on both passes while live voice 5 changes its type, so the type of
    // the temporary voice has to follow the live part. The low byte 05 is the part number.
    for (UINT8 type : {VoiceParameterModel::VoiceType_Drum, VoiceParameterModel::VoiceType_Normal}) {
        core->voice(5)->initialize(type);
        property = {0, true};
        EXPECT_EQ(receiveHeader(BulkHeaderType_MultiPartVoice, 0x30, 0x05), BDAErrChecker::SUCCESS);
        EXPECT_EQ(header.getVoicePartNum(), 5);
        EXPECT_FALSE(header.isServerModel());
        EXPECT_EQ(temporaryVoiceType(5), type);
    }
}

TEST_F(BulkFrame, ReceivedMultiHeaderPreparesTheMulti) {
    // Part 3 must be replaced by 0: a multi header does not keep the part of an earlier transfer.
    property = {3, true};
    EXPECT_EQ(receiveHeader(BulkHeaderType_Multi, 0x5F, 0x00), BDAErrChecker::SUCCESS);
    EXPECT_EQ(header.getVoicePartNum(), 0);
    EXPECT_FALSE(header.isServerModel());
    ASSERT_NE(temporary, nullptr);
    EXPECT_TRUE(temporary->hasMulti());
}

TEST_F(BulkFrame, HeaderOfAnUnknownKindFailsAndKeepsTheFlag) {
    // The address 0F 00 is one the voice edit header accepts, so the kind alone causes the
    // failure. The log is opened inside the loop to make the count of 1 hold for each kind.
    for (UINT32 type : {0u, 12u, 13u}) {
        tollan_test::LogCapture log;
        property = {0, true};
        EXPECT_EQ(receiveHeader(type, 0x0F, 0x00), BDAErrChecker::ERROR_ALL) << type;
        EXPECT_EQ(log.count("Model Initialization Error !!!\n"), 1) << log.text();
        EXPECT_TRUE(header.isServerModel());
        // A fresh model is left in the holder all the same.
        EXPECT_NE(temporary, nullptr);
    }
}

TEST_F(BulkFrame, SentHeadersOfLiveDataSetTheServerFlag) {
    struct Row {
        UINT32 type;
        UINT8 mid;
        UINT8 lo;
        UINT8 part;
    };
    // These kinds take live data, so the flag must turn from false to true. The preset part 7
    // becomes 0, except for kind 9, where the low byte 0C gives part 12.
    Row const rows[] = {{4, 0x0F, 0x00, 0}, {8, 0x2F, 0x00, 0}, {9, 0x30, 0x0C, 12}, {11, 0x5F, 0x00, 0}};
    for (Row const& r : rows) {
        property = {7, false};
        BDAErr result = 1;
        Bytes const m = build(header, BulkHeaderAddressHigh, r.type, r.mid, r.lo, result);
        EXPECT_EQ(result, BDAErrChecker::SUCCESS) << r.type;
        EXPECT_TRUE(header.isServerModel()) << r.type;
        EXPECT_EQ(header.getVoicePartNum(), r.part) << r.type;
        // Bytes 5 and 6 are the body length, zero for a frame message, which leaves 12 bytes in
        // all.
        Bytes expected = {0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x0E, r.mid, r.lo};
        expected.push_back(bda_test::independentCheckSum(expected, 10, 0));
        expected.push_back(0xF7);
        EXPECT_EQ(m, expected) << r.type;
    }
    BDAErr result = 1;
    // Written out in full so the check does not lean on the checksum helper: 0E + 0F + 00 = 1D,
    // and 80 - 1D = 63.
    EXPECT_EQ(bda_test::hexOf(build(header, 0x0E, 4, 0x0F, 0x00, result)), "F0 43 00 7F 03 00 00 0E 0F 00 63 F7");
}

TEST_F(BulkFrame, SentHeaderOfAStoredVoiceLoadsItIntoTheTemporaryModel) {
    // The flag starts set and must be cleared, because the blocks that follow are to come from the
    // loaded temporary model and not from live data.
    property = {0, true};
    BDAErr result = 1;
    Bytes const m = build(header, BulkHeaderAddressHigh, BulkHeaderType_Voice00To07, 0x01, 0x10, result);
    EXPECT_EQ(result, BDAErrChecker::SUCCESS);
    EXPECT_FALSE(header.isServerModel());
    EXPECT_NE(temporary, nullptr);
    EXPECT_EQ(bda_test::hexOf(m), "F0 43 00 7F 03 00 00 0E 01 10 61 F7");
}

TEST_F(BulkFrame, SentHeaderThatCannotLoadFailsWithAnEmptyMessage) {
    tollan_test::LogCapture log;
    property = {0, true};
    BDAErr result = 0;
    // Program 128 does not exist.
    Bytes const m = build(header, BulkHeaderAddressHigh, BulkHeaderType_Voice00To07, 0x01, 0x80, result);
    EXPECT_EQ(result, BDAErrChecker::ERROR_ALL);
    // Empty and not EE, so one message was put in the list although the build failed; the result
    // code is what tells the failure.
    EXPECT_TRUE(m.empty());
    EXPECT_TRUE(header.isServerModel());
    EXPECT_EQ(log.count("loadForReceivedSysExBulk Error !!!\n"), 1) << log.text();
}

TEST_F(BulkFrame, DeviceNumberOffStopsBothFrameMessages) {
    setDeviceNumber(17);
    BDAErr result = 0;
    build(header, BulkHeaderAddressHigh, BulkHeaderType_VoiceEdit, 0x0F, 0x00, result);
    EXPECT_EQ(result, BDAErrChecker::ERROR_ALL);
    result = 0;
    build(footer, BulkFooterAddressHigh, BulkHeaderType_VoiceEdit + FooterTypeOffset, 0x0F, 0x00, result);
    // The footer's success kind stays beside the error bit.
    EXPECT_TRUE(BDAErrChecker::isError(result));
    // Comparing with ERROR_ALL alone would miss this failure, so a caller has to test the result
    // with isError.
    EXPECT_EQ(result, BDAErrChecker::ERROR_ALL | BDAErrChecker::SUCCESS_RECEIVED_FOOTER);
}

TEST_F(BulkFrame, FooterMessageReportsAReceivedFooterAndStoresNothing) {
    BDAErr result = 0;
    Bytes const m = build(footer, BulkFooterAddressHigh, 16, 0x0F, 0x00, result);
    EXPECT_EQ(bda_test::hexOf(m), "F0 43 00 7F 03 00 00 0F 0F 00 62 F7");
    // Building a footer gives the received-footer code too, although nothing was received; plain
    // SUCCESS is not what a sender gets back.
    EXPECT_EQ(result, BDAErrChecker::SUCCESS_RECEIVED_FOOTER);
    EXPECT_EQ(result, 0x4000u);
    EXPECT_EQ(m[10], bda_test::independentCheckSum(m, 10, 0));
    EXPECT_EQ(temporary, nullptr);
    // The device number changes byte 2 but does not enter the checksum: 0F + 30 + 0F = 4E, and 80
    // - 4E = 32.
    setDeviceNumber(3);
    EXPECT_EQ(bda_test::hexOf(build(footer, BulkFooterAddressHigh, 21, 0x30, 0x0F, result)),
              "F0 43 03 7F 03 00 00 0F 30 0F 32 F7");
}

TEST_F(BulkFrame, ReceivedEditVoiceTransferReachesTheLiveVoice) {
    ASSERT_EQ(receiveHeader(BulkHeaderType_VoiceEdit, 0x0F, 0x00), BDAErrChecker::SUCCESS);
    // Stand in for a data block: one value of the temporary voice's common block.
    auto& block = tools.getTemporaryVoiceModel(temporary, 0)->common.param8;
    UINT32 index = 0;
    UINT8 value = 0;
    // Looks for the first element that has a real range and whose live value is not already the
    // maximum. Writing the maximum there is in range and sure to differ from the live voice, so
    // the later comparison cannot pass by chance.
    for (; index < block.getElementSum(); ++index) {
        auto* spec = block.getSpecification();
        if (spec->maximum(index) > spec->minimum(index) && liveCommon(index) != spec->maximum(index)) {
            value = spec->maximum(index);
            break;
        }
    }
    // The index equals the element count when the search found nothing, and the set below would
    // then be out of range.
    ASSERT_LT(index, block.getElementSum());
    block.set(value, index, false);
    EXPECT_EQ(receiveFooter(BulkHeaderType_VoiceEdit, 0x0F, 0x00), BDAErrChecker::SUCCESS_RECEIVED_FOOTER);
    EXPECT_EQ(liveCommon(index), value);
    // The temporary model stays until the next header.
    EXPECT_NE(temporary, nullptr);
}

TEST_F(BulkFrame, FooterFailures) {
    // Gives the footer a prepared model, so the failures below come from the direction and the
    // state.
    ASSERT_EQ(receiveHeader(BulkHeaderType_VoiceEdit, 0x0F, 0x00), BDAErrChecker::SUCCESS);
    {
        // Applied in the building direction: refused, and nothing is stored.
        tollan_test::LogCapture log;
        // Calls execBulkBlock directly because setBulkDumpMessage takes no direction. The absent
        // store message in the log shows that the refusal comes before any attempt to store.
        footer.set(Address(0x0F, 0x0F, 0x00), static_cast<BulkBlockType>(16), 0);
        EXPECT_EQ(footer.execBulkBlock(nullptr, 0, BulkDumpType_Send), BDAErrChecker::ERROR_ALL);
        EXPECT_EQ(log.count("RWFlag Error !!!\n"), 1) << log.text();
        EXPECT_EQ(log.count("storeForReceivedSysExBulk"), 0) << log.text();
    }
    {
        // The voice edit buffer is not a target in the multi state.
        generalState.changeState(StmcSrv_tollan::StateTyp_GeneralMulti);
        tollan_test::LogCapture log;
        // The header was accepted before the state changed, so the target is checked again when
        // the footer stores. The failed store leaves the temporary model in place.
        EXPECT_EQ(receiveFooter(BulkHeaderType_VoiceEdit, 0x0F, 0x00), BDAErrChecker::ERROR_ALL);
        EXPECT_EQ(log.count("storeForReceivedSysExBulk Error !!!\n"), 1) << log.text();
        EXPECT_NE(temporary, nullptr);
    }
}

} // namespace bda_frame_test
