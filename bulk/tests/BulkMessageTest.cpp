// The bulk dump message: result constants, addresses, the checksum and its test,
// the device number, and the messages an executer builds.
#include "BulkTestSupport.h"

#include "bulk/BDAErr.h"
#include "bulk/BulkExecuter.h"
#include "bulk/CheckSumCalculator.h"
#include "bulk/Utility.h"
#include "instrument/convert/tests/MidoCheck.h"
#include "services/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bda_message_test {

using BDA_tollan::BDAErr;
using BDA_tollan::BDAErrChecker;
using bda_test::Bytes;

// Each result is a bit set in one word. The error codes share bit 31 and add a detail bit below
// it, so ERROR_MSG_SIZE is 0x80000000 plus 0x08000000. The success kinds stay below that bit. The
// third check combines each row with SUCCESS_RECEIVED_FOOTER: 0 becomes 0x4000 and is still no
// error, while 0x88004000 still is one.
TEST(BulkResult, ConstantsAndErrorTest) {
    struct Row {
        BDAErr value;
        BDAErr expected;
        bool error;
    };
    Row const rows[] = {
        {BDAErrChecker::SUCCESS, 0, false},
        {BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK, 0x4, false},
        {BDAErrChecker::SUCCESS_DO_NOTHING, 0x8, false},
        {BDAErrChecker::SUCCESS_KEEP_POWER_ON_MSG_END, 0x10, false},
        {BDAErrChecker::SUCCESS_KEEP_POWER_ON_MSG_START, 0x20, false},
        {BDAErrChecker::SUCCESS_RC_MSG_END, 0x40, false},
        {BDAErrChecker::SUCCESS_RC_MSG_START, 0x80, false},
        {BDAErrChecker::SUCCESS_TX_MSG_END, 0x100, false},
        {BDAErrChecker::SUCCESS_TX_MSG_START, 0x200, false},
        {BDAErrChecker::SUCCESS_RECEIVED_1BLOCK_BULK, 0x400, false},
        {BDAErrChecker::SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH, 0x800, false},
        {BDAErrChecker::SUCCESS_RECEIVED_FILEDUMP, 0x1000, false},
        {BDAErrChecker::SUCCESS_RECEIVED_BLOCK_BULK, 0x2000, false},
        {BDAErrChecker::SUCCESS_RECEIVED_FOOTER, 0x4000, false},
        {BDAErrChecker::SUCCESS_RECEIVED_HEADER, 0x8000, false},
        {BDAErrChecker::ERROR_ALL, 0x80000000, true},
        {BDAErrChecker::ERROR_MIXING_VOICE_FULL, 0x81000000, true},
        {BDAErrChecker::ERROR_MEMORY_OVER_FLOW, 0x82000000, true},
        {BDAErrChecker::ERROR_NOT_FOUND_ADRS, 0x84000000, true},
        {BDAErrChecker::ERROR_MSG_SIZE, 0x88000000, true},
    };
    for (Row const& r : rows) {
        EXPECT_EQ(r.value, r.expected);
        EXPECT_EQ(BDAErrChecker::isError(r.value), r.error) << std::hex << r.value;
        // Combined with a success kind, an error stays an error.
        EXPECT_EQ(BDAErrChecker::isError(r.value | BDAErrChecker::SUCCESS_RECEIVED_FOOTER), r.error);
    }
}

// A new address is 0, 0, 0. The two partial comparisons ignore one byte: HiLo skips the middle
// byte and MidLo the high one, which lets a caller match a family of blocks whatever number the
// skipped byte holds.
TEST(BulkAddress, ComparesByteForByte) {
    BDA_tollan::Address a;
    EXPECT_TRUE(a.isSameAddress(0, 0, 0));
    a.setAddress(0x40, 0x07, 0x01);
    EXPECT_EQ(a.getHiAddress(), 0x40);
    EXPECT_EQ(a.getMidAddress(), 0x07);
    EXPECT_EQ(a.getLoAddress(), 0x01);
    EXPECT_TRUE(a.isSameAddress(BDA_tollan::Address(0x40, 0x07, 0x01)));
    EXPECT_FALSE(a.isSameAddress(0x40, 0x07, 0x02));
    EXPECT_TRUE(a.isSameAddressHiLo(0x40, 0x01));
    EXPECT_FALSE(a.isSameAddressHiLo(0x41, 0x01));
    EXPECT_TRUE(a.isSameAddressMidLo(0x07, 0x01));
    EXPECT_FALSE(a.isSameAddressMidLo(0x07, 0x00));
    BDA_tollan::Address b;
    b.setAddress(a);
    EXPECT_TRUE(b.isSameAddress(a.getAddress()));
}

// A message built from the layout alone, with the independent checksum.
Bytes handBuilt(UINT8 device, UINT32 count, UINT8 hi, UINT8 mid, UINT8 lo, Bytes const& data) {
    // The count travels as two 7-bit halves, high half first: 448 becomes 03 40, since 3 * 128 +
    // 64 = 448. It is taken from the parameter and not from the data, so the caller must keep the
    // two in step.
    Bytes m = {0xF0, 0x43, device, 0x7F, 0x03, static_cast<UINT8>(count >> 7), static_cast<UINT8>(count & 0x7F),
               hi, mid, lo};
    m.insert(m.end(), data.begin(), data.end());
    // The data start at index 10, so the checksum lands at index 10 + count, the place where the
    // calculator looks for it.
    m.push_back(bda_test::independentCheckSum(m, 10, data.size()));
    m.push_back(0xF7);
    return m;
}

// The checksum brings the sum from the count bytes onward to a multiple of 128. In the empty
// message 0E + 0F = 1D, and 80 - 1D = 63. In the second one 04 + 40 + 07 + 05 + 01 + 02 = 53, and
// 80 - 53 = 2D.
TEST(BulkCheckSum, MatchesTheIndependentSumAndTheWorkedExamples) {
    BDA_tollan::CheckSumCalculator calc;
    Bytes const empty = {0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x0E, 0x0F, 0x00, 0x63, 0xF7};
    EXPECT_EQ(calc.getBulkSumValue(empty.data()), 0x63);
    Bytes const four = {0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x04, 0x40, 0x07, 0x00, 0x00, 0x05, 0x01, 0x02, 0x2D, 0xF7};
    EXPECT_EQ(calc.getBulkSumValue(four.data()), 0x2D);

    // Large and wrapping sums.
    Bytes big(448);
    // The step of 37 is odd, so the bytes run through all 128 values before they repeat, and the
    // mask keeps them legal as 7-bit data. The total goes far beyond one byte, so a result that
    // did not reduce it to 7 bits would show here.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<UINT8>((i * 37 + 11) & 0x7F);
    Bytes const m = handBuilt(0x00, 448, 0x70, 0x20, 0x3F, big);
    EXPECT_EQ(calc.getBulkSumValue(m.data()), m[10 + 448]);
    EXPECT_TRUE(calc.isCorrectCheckSum(m.data(), static_cast<UINT32>(m.size())));
    // The bounded form refuses a count whose data run past the length.
    UINT8 sum = 0xEE;
    // The length given here ends right after the data, at 458 bytes. That is enough, because this
    // form calculates the sum and does not need the received checksum byte.
    EXPECT_TRUE(calc.getBulkSumValue(m.data(), 10 + 448, sum));
    EXPECT_EQ(sum, m[10 + 448]);
    // The marker is set again so that a write by one of the two refused calls below would show.
    // One asks for a length one byte short of the data, the other for one that cuts the address.
    sum = 0xEE;
    EXPECT_FALSE(calc.getBulkSumValue(m.data(), 10 + 447, sum));
    EXPECT_FALSE(calc.getBulkSumValue(m.data(), 9, sum));
    EXPECT_EQ(sum, 0xEE);
    // Correct means: the low 7 bits of the sum of bytes 5 to 10 + count are zero.
    unsigned total = 0;
    // The upper bound is inclusive so that the checksum byte at index 458 takes part. F7 at 459
    // stays out.
    for (std::size_t i = 5; i <= 10 + 448; ++i) total += m[i];
    EXPECT_EQ(total & 0x7F, 0u);
}

TEST(BulkCheckSum, TestNeedsTheChecksumByteAndComparesItWhole) {
    BDA_tollan::CheckSumCalculator calc;
    Bytes const good = handBuilt(0x00, 4, 0x40, 0x07, 0x00, {0x00, 0x05, 0x01, 0x02});
    Bytes badSum = good;
    // Index 14 is 10 + count for four data bytes. The mask keeps the changed value within 7 bits,
    // so the refusal comes from the value and not from an illegal byte.
    badSum[14] = static_cast<UINT8>((badSum[14] + 1) & 0x7F);
    Bytes highBit = good;
    // The low 7 bits still match: 2D becomes AD. A comparison that masked bit 7 away would accept
    // this message.
    highBit[14] = static_cast<UINT8>(highBit[14] | 0x80);
    Bytes bigCount = good;
    bigCount[5] = 0x7F; // count 16260 + 4 over a 16-byte message
    struct Row {
        char const* name;
        // The rows hold references, so several of them can share one message and cut it to
        // different lengths. The messages must therefore outlive the table.
        Bytes const& message;
        UINT32 length;
        bool correct;
        bool tooShortLog;
    };
    Row const rows[] = {
        {"whole message", good, 16, true, false},
        {"without F7 (count + 11)", good, 15, true, false},
        {"ends before the checksum (count + 10)", good, 14, false, true},
        {"wrong checksum", badSum, 16, false, false},
        {"checksum with bit 7", highBit, 16, false, false},
        {"count beyond the message", bigCount, 16, false, true},
        {"no count bytes", good, 6, false, true},
        {"empty", good, 0, false, true},
    };
    for (Row const& r : rows) {
        // The capture is made anew for each row, so the count below covers this row's call alone.
        // A wrong checksum must return false without the line about a short message; that line
        // belongs to lengths that do not reach the checksum.
        tollan_test::LogCapture log;
        // Copy exactly length bytes, so a read past them is caught by the sanitizer.
        Bytes const exact(r.message.begin(), r.message.begin() + r.length);
        EXPECT_EQ(calc.isCorrectCheckSum(exact.data(), r.length), r.correct) << r.name;
        EXPECT_EQ(log.count("Message is too short!!!\n"), r.tooShortLog ? 1 : 0) << r.name;
    }
}

TEST(BulkCheckSum, RefusalLinePrintsTheReceivedSumOnlyInsideTheMessage) {
    BDA_tollan::CheckSumCalculator calc;
    Bytes m = handBuilt(0x00, 4, 0x40, 0x07, 0x00, {0x00, 0x05, 0x01, 0x02});
    // The right value is 2D, so the line has to show two different numbers, the received one and
    // the calculated one.
    m[14] = 0x11;
    {
        tollan_test::LogCapture log;
        calc.dumpCheckSumError(m.data(), static_cast<UINT32>(m.size()));
        EXPECT_TRUE(log.contains("Check Sum Error!: Address=[40,07,00], Received Check Sum=[ 0x11 ], Correct Check "
                                 "Sum=[ 0x2d ]\n"))
            << log.text();
    }
    {
        // Count 0x3F04: byte 10 + count lies far outside the 16 bytes.
        m[5] = 0x7E;
        // The copy has no bytes behind the message, so reading the checksum where the count points
        // would leave the buffer. The address at indexes 7 to 9 is still inside and is printed;
        // the received sum has to be left out.
        Bytes const exact(m.begin(), m.end());
        tollan_test::LogCapture log;
        calc.dumpCheckSumError(exact.data(), static_cast<UINT32>(exact.size()));
        EXPECT_TRUE(log.contains("Check Sum Error!: Address=[40,07,00]")) << log.text();
        EXPECT_FALSE(log.contains("Received Check Sum")) << log.text();
        EXPECT_TRUE(log.contains("runs past the message of [16] bytes")) << log.text();
    }
}

// An executer of a data block whose data are given by the test.
class FixedExecuter : public BDA_tollan::BulkExecuter {
public:
    // The base class is built before the members, so data.size() is read while the parameter still
    // holds its bytes. The move into data_ happens afterwards.
    FixedExecuter(bda_test::BulkFixture& f, Bytes data, BDAErr result = BDAErrChecker::SUCCESS)
        : BulkExecuter(&f.jobs, &f.tools, &f.temporary, &f.property, static_cast<UINT32>(data.size())),
          data_(std::move(data)), result_(result) {}
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BDA_tollan::BulkDumpType direction) override {
        ++calls;
        // The size check has to come first: it ties size to the length given to the base class,
        // which is data_.size(), and so keeps the index into data_ below in range.
        if (checkDataSize(data, size) != BDAErrChecker::SUCCESS) return BDAErrChecker::ERROR_MSG_SIZE;
        // A true direction means that data were received and are to be stored. False asks the
        // block to fill the buffer for a dump. Both paths end with the result chosen by the test.
        if (direction) {
            received.assign(data, data + size);
            return result_;
        }
        // An executer that skips a byte sends 0 there, which holds only as long as the caller
        // clears the buffer first. This loop checks that before it overwrites each byte.
        for (UINT32 i = 0; i < size; ++i) {
            EXPECT_EQ(data[i], 0) << "the buffer comes zeroed";
            data[i] = data_[i];
        }
        return result_;
    }
    int calls = 0;
    // Holds the data of the last accepted block. A refused block leaves it unchanged, so a test
    // must clear it before a call whose refusal it wants to see.
    Bytes received;

private:
    Bytes data_;
    BDAErr result_;
};

class BulkExecuterMessage : public bda_test::BulkFixture {
protected:
    Bytes build(FixedExecuter& e, UINT8 hi, UINT8 mid, UINT8 lo, BDAErr* result = nullptr) {
        // The address must be set before the message is asked for, because its three bytes go into
        // the header and into the checksum.
        e.set(BDA_tollan::Address(hi, mid, lo), BDA_tollan::BulkBlockType_Void, 0);
        BDA_tollan::BulkMessages messages;
        BDAErr const r = e.getBulkDumpMessage(messages);
        if (result) *result = r;
        EXPECT_EQ(messages.size(), 1u);
        // The size check above does not stop the test, so an empty vector is handled here instead
        // of calling front() on it.
        return messages.empty() ? Bytes{} : messages.front();
    }
};

TEST_F(BulkExecuterMessage, WorkedExamples) {
    FixedExecuter none(*this, {});
    // Starts away from SUCCESS, which is 0, so the check below proves that the call returned it.
    BDAErr r = 1;
    EXPECT_EQ(bda_test::hexOf(build(none, 0x0E, 0x0F, 0x00, &r)), "F0 43 00 7F 03 00 00 0E 0F 00 63 F7");
    EXPECT_EQ(r, BDAErrChecker::SUCCESS);
    FixedExecuter four(*this, {0x00, 0x05, 0x01, 0x02});
    EXPECT_EQ(bda_test::hexOf(build(four, 0x40, 0x07, 0x00)), "F0 43 00 7F 03 00 04 40 07 00 00 05 01 02 2D F7");
}

TEST_F(BulkExecuterMessage, AValueBeyondSevenBitsLeavesAsTheLargestWithALogLine) {
    tollan_test::LogCapture log;
    // 00 and 7F are the ends of the legal range and pass unchanged; 80 and FF are both sent as 7F.
    // The checksum covers the bytes as sent: 04 + 37 + 02 + 3 * 7F is 1BA, its low 7 bits are 3A,
    // and 80 - 3A gives 46.
    FixedExecuter e(*this, {0x00, 0x80, 0xFF, 0x7F});
    Bytes const m = build(e, 0x37, 0x02, 0x00);
    EXPECT_EQ(bda_test::hexOf(m), "F0 43 00 7F 03 00 04 37 02 00 00 7F 7F 7F " +
                                      bda_test::hexOf(Bytes{bda_test::independentCheckSum(
                                          Bytes{0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x04, 0x37, 0x02, 0x00, 0x00,
                                                0x7F, 0x7F, 0x7F},
                                          10, 4)}) +
                                      " F7");
    EXPECT_TRUE(log.contains("Bulk data byte 1 of 37 02 00 is 0x80")) << log.text();
    EXPECT_TRUE(log.contains("Bulk data byte 2 of 37 02 00 is 0xff")) << log.text();
}

TEST_F(BulkExecuterMessage, CountBytesAndChecksumOfLargeBlocks) {
    // The sizes cover both halves of the count: 448 gives 03 40, 82 gives 00 52, and 10240 gives
    // 50 00, where the low half is zero.
    for (UINT32 size : {448u, 82u, 10240u}) {
        Bytes data(size);
        for (UINT32 i = 0; i < size; ++i) data[i] = static_cast<UINT8>((i * 13 + 5) & 0x7F);
        FixedExecuter e(*this, data);
        Bytes const m = build(e, 0x70, 0x20, 0x01);
        // Twelve bytes surround the data: ten up to the address, then the checksum and F7. The
        // test stops here on a wrong size, because the indexes below depend on it.
        ASSERT_EQ(m.size(), size + 12);
        EXPECT_EQ(m[5], static_cast<UINT8>(size >> 7)) << size;
        EXPECT_EQ(m[6], static_cast<UINT8>(size & 0x7F)) << size;
        EXPECT_EQ(Bytes(m.begin() + 10, m.begin() + 10 + size), data);
        EXPECT_EQ(m[10 + size], bda_test::independentCheckSum(m, 10, size)) << size;
        EXPECT_EQ(m.back(), 0xF7);
    }
    FixedExecuter e448(*this, Bytes(448));
    Bytes const m448 = build(e448, 0, 0, 0);
    EXPECT_EQ(m448[5], 0x03);
    EXPECT_EQ(m448[6], 0x40);
    FixedExecuter e82(*this, Bytes(82));
    Bytes const m82 = build(e82, 0, 0, 0);
    EXPECT_EQ(m82[5], 0x00);
    EXPECT_EQ(m82[6], 0x52);
}

TEST_F(BulkExecuterMessage, DeviceNumberSetting) {
    struct Row {
        UINT8 setting;
        UINT8 raw;
        UINT8 number;
        BDAErr result;
    };
    Row const rows[] = {
        {0, 0, 0x00, BDAErrChecker::SUCCESS},   {5, 5, 0x05, BDAErrChecker::SUCCESS},
        {15, 15, 0x0F, BDAErrChecker::SUCCESS}, {16, 16, 0x00, BDAErrChecker::SUCCESS},
        {17, 17, 0x00, BDAErrChecker::ERROR_ALL},
    };
    // Settings 0 to 15 are the device number itself. 16 is accepted and gives number 0, while 17
    // gives 0 as well but makes the message fail. The returned raw value is what tells these cases
    // apart.
    for (Row const& r : rows) {
        setDeviceNumber(r.setting);
        // A marker that no setting produces, so the number is seen to be written even for the
        // refused setting.
        UINT8 number = 0xAA;
        EXPECT_EQ(BDA_tollan::Utility_tollan::getDeviceNumber(tools, &number), r.raw);
        EXPECT_EQ(number, r.number) << int(r.setting);
        FixedExecuter e(*this, {0x01});
        BDAErr result = 1;
        Bytes const m = build(e, 0x00, 0x00, 0x00, &result);
        EXPECT_EQ(result, r.result) << int(r.setting);
        if (r.result == BDAErrChecker::SUCCESS) {
            ASSERT_EQ(m.size(), 13u);
            EXPECT_EQ(m[2], r.number) << int(r.setting);
        } else {
            // The header stops after F0 43: the message is not to be sent.
            EXPECT_EQ(bda_test::hexOf(m), "F0 43");
        }
    }
}

TEST_F(BulkExecuterMessage, OneMessagePerBlockWhateverTheVectorHeld) {
    FixedExecuter e(*this, {0x01, 0x02});
    e.set(BDA_tollan::Address(0x40, 0x00, 0x00), BDA_tollan::BulkBlockType_Void, 3);
    // Three old messages are in the vector beforehand. The call must replace them, not append to
    // them, or a caller that reuses its vector would send stale bytes again.
    BDA_tollan::BulkMessages messages(3, Bytes{0x99, 0x98});
    EXPECT_EQ(e.getBulkDumpMessage(messages), BDAErrChecker::SUCCESS);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(bda_test::hexOf(messages[0]), "F0 43 00 7F 03 00 02 40 00 00 01 02 3B F7");
    // The index is kept in the executer and does not appear in the message, whose address bytes
    // are still 40 00 00.
    EXPECT_EQ(e.getIndex(), 3);
}

TEST_F(BulkExecuterMessage, ExecuterFailureLeavesTheMessageEmpty) {
    tollan_test::LogCapture log;
    // The block fills its byte and then reports an error. The error must reach the caller
    // unchanged, and the filled byte must not leave in a message. The vector still gets its one
    // entry, an empty one.
    FixedExecuter e(*this, {0x01}, BDAErrChecker::ERROR_MEMORY_OVER_FLOW);
    BDAErr r = 0;
    Bytes const m = build(e, 0x40, 0, 0, &r);
    EXPECT_EQ(r, BDAErrChecker::ERROR_MEMORY_OVER_FLOW);
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(log.count("Bulk create Error !!!\n"), 1) << log.text();
    // The location line comes first.
    ASSERT_GE(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find("BulkExecuter"), std::string::npos) << log.lines()[0];
}

TEST_F(BulkExecuterMessage, SuccessKindsOfTheExecuterAreNotPassedOn) {
    // The block returns 0x2000, which describes a reception. A dump reduces it to plain SUCCESS,
    // so its caller can compare with 0; errors, in contrast, pass through.
    FixedExecuter e(*this, {0x01}, BDAErrChecker::SUCCESS_RECEIVED_BLOCK_BULK);
    BDAErr r = 1;
    build(e, 0x40, 0, 0, &r);
    EXPECT_EQ(r, BDAErrChecker::SUCCESS);
}

TEST_F(BulkExecuterMessage, BaseExecuterHasNoBlockOfItsOwn) {
    // No set() call comes before these checks, so they also fix the starting values: the void
    // block type and index 0.
    BDA_tollan::BulkExecuter base(&jobs, &tools, &temporary, &property, 4);
    UINT8 data[4] = {};
    EXPECT_EQ(base.execBulkBlock(data, 4, true), BDAErrChecker::ERROR_ALL);
    EXPECT_EQ(base.setBulkDumpMessage(data, 4), BDAErrChecker::ERROR_ALL);
    EXPECT_EQ(base.getDataSize(), 4u);
    EXPECT_EQ(base.getBulkBlockType(), BDA_tollan::BulkBlockType_Void);
    EXPECT_EQ(base.getIndex(), 0);
    BDA_tollan::BulkMessages messages;
    tollan_test::LogCapture log;
    EXPECT_EQ(base.getBulkDumpMessage(messages), BDAErrChecker::ERROR_ALL);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].empty());
}

// Both entries must run the same check, because a block can be reached through either one. The
// buffer holds five bytes, so even the oversized request stays inside it.
TEST_F(BulkExecuterMessage, ReceivedDataGoThroughTheSizeCheck) {
    FixedExecuter e(*this, Bytes(4));
    Bytes data = {1, 2, 3, 4, 5};
    tollan_test::LogCapture log;
    // The same result through either entry, for each size.
    for (UINT32 size : {4u, 3u, 5u, 0u}) {
        e.received.clear();
        BDAErr const viaSet = e.setBulkDumpMessage(data.data(), size);
        Bytes const got = e.received;
        e.received.clear();
        EXPECT_EQ(e.execBulkBlock(data.data(), size, true), viaSet) << size;
        EXPECT_EQ(viaSet, size == 4 ? BDAErrChecker::SUCCESS : BDAErrChecker::ERROR_MSG_SIZE) << size;
        EXPECT_EQ(got, (size == 4 ? Bytes{1, 2, 3, 4} : Bytes{})) << size;
    }
    // Three wrong sizes through two entries give six lines. The null pointer is tried after this
    // count so that it cannot disturb it.
    EXPECT_EQ(log.count("Bulk size Error !!!"), 6) << log.text();
    EXPECT_EQ(e.checkDataSize(nullptr, 4), BDAErrChecker::ERROR_MSG_SIZE);
}

TEST_F(BulkExecuterMessage, SharedPropertyIsSharedBetweenExecuters) {
    // Both executers get a pointer to the fixture's property, so a value set through one is at
    // once seen by the other. Switching the server model for one block therefore switches it for
    // the rest.
    FixedExecuter a(*this, {});
    FixedExecuter b(*this, {});
    a.setVoicePartNum(7);
    a.setServerModel(true);
    EXPECT_EQ(b.getVoicePartNum(), 7);
    EXPECT_TRUE(b.isServerModel());
    EXPECT_EQ(property.voicePartNum, 7);
    b.setServerModel(false);
    EXPECT_FALSE(a.isServerModel());
}

TEST_F(BulkExecuterMessage, FramingCheckedByAnIndependentParser) {
    std::vector<Bytes> messages;
    for (UINT32 size : {0u, 4u, 82u, 448u}) {
        Bytes data(size);
        for (UINT32 i = 0; i < size; ++i) data[i] = static_cast<UINT8>((i * 7 + 3) & 0x7F);
        FixedExecuter e(*this, data);
        // The low address byte follows the size, 448 giving 40 and 82 giving 52, so the messages
        // also differ in their address.
        messages.push_back(build(e, 0x40, 0x01, static_cast<UINT8>(size & 0x7F)));
    }
    // This affects the message built next. Those already in the vector keep device number 0.
    setDeviceNumber(9);
    FixedExecuter e(*this, {0x7F, 0x00});
    messages.push_back(build(e, 0x0E, 0x30, 0x05));
    // The messages are parsed in one run and compared as a whole, so a bad frame that swallowed
    // its neighbour would change the list of lines.
    cma_mido::MidoRun const run = cma_mido::parseWithMido(messages);
    ASSERT_TRUE(run.error.empty()) << run.error;
    ASSERT_FALSE(run.midoMissing()) << "python3-mido is missing: scripts/setup.sh installs it";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, cma_mido::sysExLines(messages));
}

} // namespace bda_message_test
