// The bulk assistant and the object's bulk operations: the queues of each kind of
// transfer, weights and progress, the sending and requesting steps, aborting,
// bulk-type reports, received dumps into the model, and the library's jobs.
#include "VornBulkTestSupport.h"

#include "bulk/BulkDumpAssistant.h"
#include "bulk/JobBulkBDA.h"
#include "bulk/tests/BulkTestSupport.h"
#include "console/MidiReceive.h"
#include "console/MidiReceiveThread.h"
#include "console/TimerThread.h"
#include "instrument/convert/tests/MidoCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vorn_bulk_test {

using bulk_assistant_test::BulkSuite;
using bulk_assistant_test::Bytes;
using Record = CVornBulkAssistant::Record;
using Address = VornEditorMidi_tollan::Address;

// The top bit is set, so this is a negative HRESULT and counts as a failure, unlike kEnded.
constexpr HRESULT kFailure = static_cast<HRESULT>(0x80000008u);
// A positive HRESULT: FAILED() would not catch it, so loops over the steps compare with S_OK to
// find the end.
constexpr HRESULT kEnded = 1;
// The type of the closing record, and also what lastBulkType() answers once a step has found the
// queue empty.
constexpr SINT32 kNone = 13;
// The record that ends most queues. Sending turns it into a dump without data; requesting passes
// over it without writing anything.
const Record kClosing{Address(0x11, 0x00, 0x00), kNone};

// `count` records from h m l, the low byte (or with mid the mid byte) counting up.
std::vector<Record> run(UINT8 h, UINT8 m, UINT8 l, int count, SINT32 type, bool mid = false) {
    // For example, run(0x00, 0x20, 0, 2, 2, true) gives 00 20 00 and 00 21 00, both of type 2;
    // without mid the second would be 00 20 01.
    std::vector<Record> out;
    for (int n = 0; n < count; ++n)
        out.emplace_back(mid ? Address(h, UINT8(m + n), l) : Address(h, m, UINT8(l + n)), type);
    return out;
}

std::vector<Record> join(std::initializer_list<std::vector<Record>> parts) {
    std::vector<Record> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::string text(const Record& r) {
    // Gives text such as "0E 5F 00/0". The longest result is 8 characters of address, a slash, 11
    // of number and the terminator, 21 in all, so 24 is enough.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02X %02X %02X/%d", r.address.high, r.address.mid, r.address.low,
                  int(r.bulkType));
    return buffer;
}

std::string text(const std::vector<Record>& records) {
    std::string s;
    for (const Record& r : records)
        s += text(r) + " ";
    return s;
}

Bytes request(UINT8 h, UINT8 m, UINT8 l, UINT8 device) {
    return bda_test::bulkRequestMessage(h, m, l, device);
}

// The two count bytes are zero because no data follows the address 11 00 00. The checksum brings
// the sum to a multiple of 128: 0x11 + 0x6F = 0x80. The device number is not part of that sum, so
// 6F holds for each device.
Bytes closingDump(UINT8 device) {
    return {0xF0, 0x43, device, 0x7F, 0x03, 0x00, 0x00, 0x11, 0x00, 0x00, 0x6F, 0xF7};
}

// A bulk dump as the layout says: F0 43 0n 7F 03, a 14-bit count that matches the
// data, the checksum of the independent checker, F7.
::testing::AssertionResult isFramedBulkDump(const Bytes& m) {
    // Twelve bytes are a dump without data. This check comes first because the ones below index
    // the message directly.
    if (m.size() < 12) return ::testing::AssertionFailure() << "short: " << bda_test::hexOf(m);
    // The high half of the third byte tells the kind of message and the low half is the device
    // number. A dump has 0 there; the parameter tests below meet 3 for a request and 1 for a
    // change.
    if (m[0] != 0xF0 || m[1] != 0x43 || (m[2] & 0xF0) != 0x00 || m[3] != 0x7F || m[4] != 0x03 || m.back() != 0xF7)
        return ::testing::AssertionFailure() << "frame: " << bda_test::hexOf(m);
    // Seven bits per byte: 01 48 means 128 + 72 = 200 data bytes, and the whole message must then
    // have 212.
    std::size_t const count = (std::size_t(m[5]) << 7) | m[6];
    if (count + 12 != m.size()) return ::testing::AssertionFailure() << "count " << count << " in " << m.size();
    // Data starts at index 10, after the frame, the count and the three address bytes; the
    // checksum is the last byte before F7.
    if (m[m.size() - 2] != bda_test::independentCheckSum(m, 10, count))
        return ::testing::AssertionFailure() << "checksum: " << bda_test::hexOf(m);
    return ::testing::AssertionSuccess();
}

// The address follows the two count bytes. The size is not checked here, so the message must have
// at least ten bytes.
Address addressOfDump(const Bytes& m) {
    return Address(m[7], m[8], m[9]);
}

// The tests drive the transfers step by step and compare whole queues and whole lists of written
// messages, because the order of the blocks matters as much as their content.
class VornBulkAssistant : public BulkSuite {
protected:
    // Returns a copy, so a queue taken before a step does not change with it.
    static std::vector<Record> queued() { return bulk().queue(); }

    // Runs MAPI steps until one answers ended (at most `limit`); the answers.
    static std::vector<HRESULT> stepAll(bool send, int limit = 200) {
        std::vector<HRESULT> answers;
        // The limit stops a transfer that would never end. 200 is above the longest prepared
        // queue, 130 records.
        for (int i = 0; i < limit; ++i) {
            HRESULT const r = send ? object().MAPI_sendNextBulk() : object().MAPI_requestNextBulk();
            // The answer is stored before the loop is left, so the last element is the one that
            // ended the run.
            answers.push_back(r);
            if (r != S_OK) break;
        }
        return answers;
    }
};

// ---- queues --------------------------------------------------------------------------------------

TEST_F(VornBulkAssistant, EachPreparedKindQueuesItsBlocksInSendingOrder) {
    // The count is written out beside the records, so a slip in how the expected list is put
    // together shows up too.
    struct Case {
        int type;
        std::size_t count;
        std::vector<Record> records;
    };
    // Type 0 has 1 + 16 + 16 blocks and the closing record, 34 in all. Types 1 and 10 have no
    // closing record. The records of type 10 carry the types 9, 5, 6, 7 and 8 instead of 10, and
    // these are what the bulk-type reports show later.
    std::vector<Case> const cases = {
        {0, 34, join({run(0x0E, 0x5F, 0, 1, 0), run(0x0E, 0x30, 0, 16, 0), run(0x0C, 0x31, 0, 16, 0), {kClosing}})},
        {1, 3, run(0x00, 0x60, 0, 3, 1, true)},
        {2, 4, join({run(0x00, 0x20, 0, 2, 2, true), run(0x00, 0x41, 0, 1, 2), {kClosing}})},
        {3, 17, join({run(0x00, 0x30, 0, 8, 3, true), run(0x00, 0x50, 0, 8, 3, true), {kClosing}})},
        {4, 2, join({run(0x0E, 0x0F, 0, 1, 4), {kClosing}})},
        {5, 130, join({run(0x0C, 0x0A, 0, 128, 5), run(0x71, 0x0A, 0, 1, 5), {kClosing}})},
        {6, 130, join({run(0x0C, 0x0B, 0, 128, 6), run(0x71, 0x0B, 0, 1, 6), {kClosing}})},
        {7, 130, join({run(0x0C, 0x0C, 0, 128, 7), run(0x71, 0x0C, 0, 1, 7), {kClosing}})},
        {8, 34, join({run(0x0C, 0x28, 0, 32, 8), run(0x71, 0x28, 0, 1, 8), {kClosing}})},
        {9, 12,
         join({run(0x71, 0x00, 0, 8, 9, true), run(0x71, 0x09, 0, 1, 9), run(0x71, 0x21, 0, 1, 9),
               run(0x71, 0x20, 0, 1, 9), {kClosing}})},
        {10, 15,
         join({run(0x71, 0x00, 0, 8, 9, true), run(0x71, 0x0A, 0, 1, 5), run(0x71, 0x0B, 0, 1, 6),
               run(0x71, 0x0C, 0, 1, 7), run(0x71, 0x09, 0, 1, 9), run(0x71, 0x21, 0, 1, 9), run(0x71, 0x20, 0, 1, 9),
               run(0x71, 0x28, 0, 1, 8)})},
    };
    for (const Case& c : cases) {
        // Preparing appends to the queue, so it has to be emptied before the next type.
        bulk().abort();
        ASSERT_EQ(object().MAPI_prepareBulk(Bulk::BulkType(c.type)), S_OK) << c.type;
        std::vector<Record> const q = queued();
        EXPECT_EQ(q.size(), c.count) << "type " << c.type;
        EXPECT_EQ(q, c.records) << "type " << c.type << ": " << text(q);
    }
}

TEST_F(VornBulkAssistant, PreparationsAppendToWhatIsQueued) {
    ASSERT_EQ(object().MAPI_prepareBulk(Bulk::BulkType(1)), S_OK);
    ASSERT_EQ(object().MAPI_prepareBulk(Bulk::BulkType(4)), S_OK);
    EXPECT_EQ(queued(), join({run(0x00, 0x60, 0, 3, 1, true), run(0x0E, 0x0F, 0, 1, 4), {kClosing}}));
    // Three blocks of type 1, one of type 4 and the closing record weigh 10 each, 50 together.
    EXPECT_EQ(bulk().totalWeight(), 50);
}

// 12 is not in the list because it stands for the edit buffer of the current mode and does queue
// something; the next test covers it. 11 and 13 do occur as types of single records, yet cannot be
// prepared as a kind.
TEST_F(VornBulkAssistant, TypesOutsideThePreparedKindsQueueNothingAndFail) {
    for (int type : {11, 13, 14, -1, 255}) {
        EXPECT_EQ(object().MAPI_prepareBulk(Bulk::BulkType(type)), kFailure) << type;
        // The assistant answers 1 or 0 where the object answers with an HRESULT, so both layers
        // are checked.
        EXPECT_EQ(bulk().prepareBulk(type), 0) << type;
        EXPECT_TRUE(queued().empty()) << type;
        EXPECT_EQ(bulk().totalWeight(), 0);
    }
}

TEST_F(VornBulkAssistant, TheEditBufferOfTheModeIsTheMultiOrTheVoice) {
    ASSERT_EQ(object().MAPI_prepareBulk(Bulk::BulkType(12)), S_OK);
    EXPECT_EQ(queued().size(), 34u);
    EXPECT_EQ(queued().front(), Record(Address(0x0E, 0x5F, 0x00), 0));

    bulk().abort();
    object().setVoiceModeFlag(true);
    ASSERT_EQ(object().MAPI_prepareBulk(Bulk::BulkType(12)), S_OK);
    EXPECT_EQ(queued(), join({run(0x0E, 0x0F, 0, 1, 4), {kClosing}}));

    // The checker makes the same choice without queuing: 12 becomes 4 in voice mode and 0 in multi
    // mode, and other types pass through unchanged.
    EXPECT_EQ(object().bulkTypeChecker(Bulk::BulkType(12)), Bulk::BulkType(4));
    object().setVoiceModeFlag(false);
    EXPECT_EQ(object().bulkTypeChecker(Bulk::BulkType(12)), Bulk::BulkType(0));
    for (int other : {0, 4, 5, 11, 13})
        EXPECT_EQ(object().bulkTypeChecker(Bulk::BulkType(other)), Bulk::BulkType(other));
}

TEST_F(VornBulkAssistant, TheVoiceBeingEditedIsTheDrumBlockForADrumVoice) {
    auto& type = model().voice(0)->common.type;
    ASSERT_EQ(type.set(UINT8{1}, false), ModelSrv_tollan::ModelResult_Done);
    EXPECT_EQ(bulk().prepareBulk(4), 1);
    // The type is put back before the queue is looked at. The address is fixed when the record is
    // queued, so 0E 2F 00 stays; for a voice that is not a drum voice it would be 0E 0F 00.
    ASSERT_EQ(type.set(UINT8{0}, false), ModelSrv_tollan::ModelResult_Done);
    EXPECT_EQ(queued(), join({run(0x0E, 0x2F, 0, 1, 4), {kClosing}}));
}

// Each new voice goes in front of the closing record, so after two calls there is still one such
// record, at the end. Were it left between them, the transfer would be closed before the second
// voice.
TEST_F(VornBulkAssistant, SingleVoicesShareOneClosingRecordAtTheEnd) {
    ASSERT_EQ(object().MAPI_prepareBulk(VoiceBank::Bank(8), 3), S_OK);
    ASSERT_EQ(object().MAPI_prepareBulk(VoiceBank::Bank(9), 4), S_OK);
    EXPECT_EQ(queued(), (std::vector<Record>{{Address(0x0C, 0x0A, 0x03), 5}, {Address(0x0C, 0x0B, 0x04), 6}, kClosing}));

    // The closing record of a prepared kind moves behind the voice as well.
    bulk().abort();
    // Type 2 leaves three blocks and the closing record; the voice goes between them. That makes
    // five records of weight 10, or 50.
    ASSERT_EQ(bulk().prepareBulk(2), 1);
    ASSERT_EQ(bulk().prepareVoiceBulk(15, 2), 1);
    EXPECT_EQ(queued(), join({run(0x00, 0x20, 0, 2, 2, true), run(0x00, 0x41, 0, 1, 2), run(0x0C, 0x31, 2, 1, 11),
                              {kClosing}}));
    EXPECT_EQ(bulk().totalWeight(), 50);
}

TEST_F(VornBulkAssistant, EachVoiceBankHasItsAddressByteAndTypeAndOtherBanksAreRefused) {
    struct Case {
        int bank;
        UINT8 mid;
        SINT32 type;
    };
    // The voice number 0x1F has to turn up unchanged as the low address byte. It is also the last
    // of the 32 voices that type 8 queues under 0C 28.
    for (Case c : {Case{8, 0x0A, 5}, Case{9, 0x0B, 6}, Case{10, 0x0C, 7}, Case{14, 0x28, 8}, Case{15, 0x31, 11}}) {
        bulk().abort();
        ASSERT_EQ(object().MAPI_prepareBulk(VoiceBank::Bank(c.bank), 0x1F), S_OK) << c.bank;
        EXPECT_EQ(queued(), (std::vector<Record>{{Address(0x0C, c.mid, 0x1F), c.type}, kClosing})) << c.bank;
    }
    bulk().abort();
    // Takes the numbers next to the accepted banks 8 to 10, 14 and 15, where an error in a range
    // check would show.
    for (int bank : {0, 1, 7, 11, 12, 13, 16, -1}) {
        EXPECT_EQ(object().MAPI_prepareBulk(VoiceBank::Bank(bank), 0), kFailure) << bank;
        EXPECT_TRUE(queued().empty()) << bank;
    }
    // The number is the request's address byte: seven bits.
    for (int number : {-1, 128, 300}) {
        // The range has to be checked before the number is cut to a byte: 300 would become 0x2C,
        // which looks like a valid address byte.
        EXPECT_EQ(object().MAPI_prepareBulk(VoiceBank::Bank(8), number), kFailure) << number;
        EXPECT_TRUE(queued().empty()) << number;
    }
}

TEST_F(VornBulkAssistant, PreparingNeedsThePreferencesForTheDeviceNumber) {
    object().setWithPrefs(false);
    EXPECT_EQ(object().MAPI_prepareBulk(Bulk::BulkType(2)), kFailure);
    EXPECT_EQ(object().MAPI_prepareBulk(VoiceBank::Bank(8), 1), kFailure);
    EXPECT_TRUE(queued().empty());
    object().setWithPrefs(true);
    // Preference 0 holds the device number. It is changed only after the refused calls, so reading
    // 11 below shows that preparing fetches it.
    object().prefs().setValue(0, 11);
    ASSERT_EQ(object().MAPI_prepareBulk(Bulk::BulkType(2)), S_OK);
    EXPECT_EQ(bulk().deviceNumber(), 11);
}

// ---- weights and progress ----------------------------------------------------------------------

TEST_F(VornBulkAssistant, TheMultiEditBufferWeighs196AndTheFirstStepIsFivePercent) {
    ASSERT_EQ(object().MAPI_prepareBulk(Bulk::BulkType(0)), S_OK);
    // The 16 part voices at 0E 30 weigh 1 each. The other 18 records, which are 0E 5F 00, the 16
    // blocks at 0C 31 and the closing record, weigh 10 each: 16 + 180 = 196.
    EXPECT_EQ(bulk().totalWeight(), 16 * 1 + 18 * 10);
    EXPECT_EQ(assistant().bulkProgress(), 0);
    EXPECT_EQ(CVornBulkAssistant::weightOf(Record(Address(0x0E, 0x30, 0x07), 0)), 1);
    EXPECT_EQ(CVornBulkAssistant::weightOf(Record(Address(0x0E, 0x31, 0x07), 0)), 10);
    EXPECT_EQ(CVornBulkAssistant::weightOf(kClosing), 10);

    ASSERT_EQ(object().MAPI_sendNextBulk(), S_OK);
    // The first step takes 0E 5F 00 with its weight of 10 off the queue: 1000 / 196 is 5 in whole
    // numbers.
    EXPECT_EQ(assistant().bulkProgress(), (196 - 186) * 100 / 196);
    EXPECT_EQ(assistant().bulkProgress(), 5);
    EXPECT_EQ(bulk().direction(), CVornBulkAssistant::kDirectionSend);
    EXPECT_TRUE(bulkTimerActive());
    // One acknowledgement is awaited for the step, although it wrote several messages.
    EXPECT_EQ(object().midiReceive()->expectedReplyNum(), 1);
    EXPECT_EQ(object().midiReceive()->expectedReplyKind(), CMidiReceive::ReplyKind::Acknowledgements);

    // The multi's whole sequence went out, header to footer.
    std::vector<Bytes> const sent = object().written();
    // One record of the queue stands for a whole sequence of dumps, so there must be a header at
    // 0E 5F 00, a footer at 0F 5F 00 and something between them.
    ASSERT_GE(sent.size(), 3u);
    for (const Bytes& m : sent)
        EXPECT_TRUE(isFramedBulkDump(m));
    EXPECT_EQ(addressOfDump(sent.front()), Address(0x0E, 0x5F, 0x00));
    EXPECT_EQ(addressOfDump(sent.back()), Address(0x0F, 0x5F, 0x00));
}

TEST_F(VornBulkAssistant, ProgressReaches100OnlyWhenTheQueueIsEmpty) {
    // The recorders are connected before anything is queued, so they see each report of the
    // transfer.
    companion_test::SignalRecord<int> progress(companion(), &VornQObject_tollan::bulkProgress);
    companion_test::SignalRecord<bool> ended(companion(), &VornQObject_tollan::bulkEnd);
    ASSERT_EQ(object().MAPI_prepareBulk(Bulk::BulkType(0)), S_OK);
    int underWay = 0;
    for (int i = 0; i < 100; ++i) {
        bool const remaining = !queued().empty();
        int const before = assistant().bulkProgress();
        if (remaining) {
            EXPECT_LT(before, 100) << "step " << i;
        }
        HRESULT const r = object().MAPI_requestNextBulk();
        // Looks at the queue again after the step: as long as a record is left, even if only the
        // closing one, progress has to stay below 100.
        if (!queued().empty()) {
            EXPECT_LT(assistant().bulkProgress(), 100) << "step " << i;
        }
        if (r != S_OK) {
            EXPECT_EQ(r, kEnded);
            break;
        }
        ++underWay;
    }
    // 0E 5F 00 alone, the part voices with 0C 31 00, then 0C 31 01 to 0F one by one.
    EXPECT_EQ(underWay, 17);
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(assistant().bulkProgress(), 100);
    EXPECT_FALSE(bulkTimerActive());
    ASSERT_GT(progress.count(), 0);
    // 100 is the last report, and the loop below checks that no earlier one reached it, so a
    // listener can take 100 as the end.
    EXPECT_EQ(std::get<0>(progress.at(progress.count() - 1)), 100);
    for (int i = 0; i + 1 < progress.count(); ++i)
        EXPECT_LT(std::get<0>(progress.at(i)), 100);
    ASSERT_EQ(ended.count(), 1);
    EXPECT_TRUE(std::get<0>(ended.at(0)));
    // 33 requests: none for the closing record.
    EXPECT_EQ(object().written().size(), 33u);
}

// ---- requesting ----------------------------------------------------------------------------------

TEST_F(VornBulkAssistant, TheFirstTwoRequestingStepsSendTheMultiThenThePartVoicesWithTheNextBlock) {
    object().prefs().setValue(0, 5);
    ASSERT_EQ(object().MAPI_prepareBulk(Bulk::BulkType(0)), S_OK);

    ASSERT_EQ(object().MAPI_requestNextBulk(), S_OK);
    // The first step asks for the multi alone. The part voices wait for the second step, which
    // asks for all 16 together with the next block.
    EXPECT_EQ(object().written(), (std::vector<Bytes>{request(0x0E, 0x5F, 0x00, 5)}));
    EXPECT_EQ(bulk().direction(), CVornBulkAssistant::kDirectionRequest);
    EXPECT_TRUE(bulkTimerActive());
    EXPECT_EQ(object().midiReceive()->expectedReplyNum(), 1);

    object().clearWritten();
    ASSERT_EQ(object().MAPI_requestNextBulk(), S_OK);
    std::vector<Bytes> expected;
    for (UINT8 part = 0; part < 16; ++part)
        expected.push_back(request(0x0E, 0x30, part, 5));
    expected.push_back(request(0x0C, 0x31, 0x00, 5));
    EXPECT_EQ(object().written(), expected);
    // The two steps took 1 + 17 = 18 records off the queue. That leaves 0C 31 01 to 0C 31 0F and
    // the closing record, 16 in all.
    EXPECT_EQ(queued().size(), 34u - 18u);
    // One answer awaited for each request of the step.
    EXPECT_EQ(object().midiReceive()->expectedReplyNum(), 17);
    EXPECT_EQ(object().midiReceive()->expectedReplyKind(), CMidiReceive::ReplyKind::Dumps);
}

// The end's report may start the next transfer at once (a synchronisation's
// next step, on the same thread): that transfer keeps its time-out running and
// its own replies awaited.
TEST_F(VornBulkAssistant, ATransferStartedByTheEndReportKeepsItsTimeOutAndItsReplies) {
    for (bool send : {true, false}) {
        SCOPED_TRACE(send ? "the first sent" : "the first asked for");
        // The transfer started inside the previous round is still unfinished, so it is cleared
        // away before the next round prepares its own.
        bulk().abort();
        ASSERT_EQ(object().MAPI_prepareBulk(Bulk::BulkType(1)), S_OK);
        bool started = false;
        // The connection belongs to this object and ends with it at the close of the round, before
        // a later report could reach the captured flag.
        QObject context;
        QObject::connect(
            companion(), &VornQObject_tollan::bulkProgress, &context,
            [&](int percent) {
                // The second transfer reports progress through this same connection, so the flag
                // keeps it from starting a third one.
                if (percent < 100 || started) return;
                started = true;
                ASSERT_EQ(object().MAPI_prepareBulk(Bulk::BulkType(2)), S_OK);
                ASSERT_EQ(object().MAPI_sendNextBulk(), S_OK);
            },
            Qt::DirectConnection);
        // The connection is direct, so the second transfer starts inside the last of these steps,
        // before that step returns. Its answer still belongs to the first transfer and is kEnded.
        std::vector<HRESULT> const answers = stepAll(send, 10);
        ASSERT_FALSE(answers.empty());
        EXPECT_EQ(answers.back(), kEnded);
        ASSERT_TRUE(started);
        // A step that stopped the timer or reset the awaited replies after its report would hit
        // the new transfer. The clean-up therefore has to come before the report.
        EXPECT_TRUE(bulkTimerActive()) << "the next transfer's time-out was stopped";
        EXPECT_EQ(object().midiReceive()->expectedReplyKind(), CMidiReceive::ReplyKind::Acknowledgements);
        EXPECT_EQ(object().midiReceive()->expectedReplyNum(), 1);
    }
}

TEST_F(VornBulkAssistant, ARequestingStepSkipsTheClosingRecord) {
    ASSERT_EQ(object().MAPI_prepareBulk(Bulk::BulkType(2)), S_OK);
    std::vector<HRESULT> const answers = stepAll(false);
    // Four records are queued but only three requests leave; the fourth call has just the closing
    // record left and answers kEnded.
    EXPECT_EQ(answers, (std::vector<HRESULT>{S_OK, S_OK, S_OK, kEnded}));
    EXPECT_EQ(object().written(), (std::vector<Bytes>{request(0x00, 0x20, 0x00, 0), request(0x00, 0x21, 0x00, 0),
                                                      request(0x00, 0x41, 0x00, 0)}));
    // Stepping on an empty queue is allowed: it answers 0, and the last type stays at kNone.
    EXPECT_EQ(bulk().requestNextBulk(), 0);
    EXPECT_EQ(bulk().lastBulkType(), kNone);
}

// ---- sending -------------------------------------------------------------------------------------

TEST_F(VornBulkAssistant, SendingStepsSendEachBlockFromTheModelThenTheClosingDump) {
    object().prefs().setValue(0, 3);
    ASSERT_EQ(object().MAPI_prepareBulk(Bulk::BulkType(2)), S_OK);
    std::vector<std::vector<Bytes>> steps;
    std::vector<HRESULT> answers;
    for (int i = 0; i < 10; ++i) {
        // Cleared before each step, so that every message can be matched to the step that wrote
        // it.
        object().clearWritten();
        HRESULT const r = object().MAPI_sendNextBulk();
        answers.push_back(r);
        steps.push_back(object().written());
        if (r != S_OK) break;
        EXPECT_TRUE(bulkTimerActive()) << i;
    }
    // One S_OK more than when requesting the same blocks: here the closing record is a step of its
    // own that writes a dump, and only the fifth call finds nothing left.
    ASSERT_EQ(answers, (std::vector<HRESULT>{S_OK, S_OK, S_OK, S_OK, kEnded}));
    std::vector<Address> const blocks = {Address(0x00, 0x20, 0x00), Address(0x00, 0x21, 0x00),
                                         Address(0x00, 0x41, 0x00)};
    std::vector<Bytes> all;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        ASSERT_EQ(steps[b].size(), 1u) << b;
        EXPECT_TRUE(isFramedBulkDump(steps[b][0])) << b;
        EXPECT_EQ(addressOfDump(steps[b][0]), blocks[b]) << b;
        // More than the 12 bytes of an empty dump, so the block really carries data from the
        // model.
        EXPECT_GT(steps[b][0].size(), 12u) << b;
        all.push_back(steps[b][0]);
    }
    // The closing record: a dump of 11 00 00 without data, with the preference's device number.
    EXPECT_EQ(steps[3], std::vector<Bytes>{closingDump(3)});
    EXPECT_TRUE(isFramedBulkDump(steps[3][0]));
    all.push_back(steps[3][0]);
    EXPECT_TRUE(steps[4].empty());
    EXPECT_FALSE(bulkTimerActive());
    EXPECT_EQ(assistant().bulkProgress(), 100);

    // An independent parser reads the same system-exclusive messages.
    cma_mido::MidoRun const parsed = cma_mido::parseWithMido(all);
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    // A mido that is not installed fails the test instead of skipping it, so the comparison below
    // cannot drop out unnoticed.
    ASSERT_FALSE(parsed.midoMissing()) << "python3-mido is not installed";
    EXPECT_EQ(parsed.lines, cma_mido::sysExLines(all));
}

TEST_F(VornBulkAssistant, AFailedWriteEndsTheStepAndAbortsTheTransfer) {
    companion_test::SignalRecord<Bulk::Error> errors(companion(), &VornQObject_tollan::bulkError);
    for (bool send : {true, false}) {
        bulk().abort();
        ASSERT_EQ(object().MAPI_prepareBulk(Bulk::BulkType(2)), S_OK);
        object().setFailWrites(true);
        // The recorder runs through both rounds, so the first error of this round is found at the
        // count taken here.
        int const before = errors.count();
        EXPECT_EQ(send ? object().MAPI_sendNextBulk() : object().MAPI_requestNextBulk(), kEnded) << send;
        // Writing is allowed again before the checks, so that the abort which opens the next round
        // is not affected.
        object().setFailWrites(false);
        EXPECT_TRUE(queued().empty()) << send;
        EXPECT_FALSE(bulkTimerActive()) << send;
        ASSERT_GT(errors.count(), before) << send;
        EXPECT_EQ(std::get<0>(errors.at(before)), Bulk::kErrorAborted) << send;
    }
}

// ---- aborting ------------------------------------------------------------------------------------

TEST_F(VornBulkAssistant, AbortingATransferTowardsTheInstrumentSendsTheClosingDumpOnce) {
    object().prefs().setValue(0, 3);
    ASSERT_EQ(object().MAPI_prepareBulk(Bulk::BulkType(2)), S_OK);
    ASSERT_EQ(object().MAPI_sendNextBulk(), S_OK);
    object().clearWritten();

    // While sending, the instrument is waiting for further blocks, so the abort writes the closing
    // dump at once instead of leaving it in the queue.
    EXPECT_EQ(object().MAPI_abortBulk(), S_OK);
    EXPECT_EQ(object().written(), std::vector<Bytes>{closingDump(3)});
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(bulk().totalWeight(), 0);
    EXPECT_EQ(assistant().bulkProgress(), 0);
    // The direction falls back to requesting. That is why the second abort below writes nothing
    // more.
    EXPECT_EQ(bulk().direction(), CVornBulkAssistant::kDirectionRequest);
    EXPECT_FALSE(bulkTimerActive());
    // -1 means that no reply is awaited; a running step has 1 or more.
    EXPECT_EQ(object().midiReceive()->expectedReplyNum(), -1);
    EXPECT_EQ(object().midiReceive()->expectedReplyKind(), CMidiReceive::ReplyKind::None);

    EXPECT_EQ(object().MAPI_abortBulk(), S_OK);
    // The list was not cleared after the first abort, so a size of 1 means the second one added
    // nothing.
    EXPECT_EQ(object().written().size(), 1u);
}

// Only a transfer that sends is closed with a dump. A request that is given up just loses its
// queue and its timer.
TEST_F(VornBulkAssistant, AbortingARequestSendsNothing) {
    ASSERT_EQ(object().MAPI_prepareBulk(Bulk::BulkType(2)), S_OK);
    ASSERT_EQ(object().MAPI_requestNextBulk(), S_OK);
    object().clearWritten();
    EXPECT_EQ(object().MAPI_abortBulk(), S_OK);
    EXPECT_TRUE(object().written().empty());
    EXPECT_TRUE(queued().empty());
    EXPECT_FALSE(bulkTimerActive());
}

// ---- bulk-type reports ----------------------------------------------------------------------------

TEST_F(VornBulkAssistant, EachNewBulkTypeBelowTenIsReportedOnce) {
    companion_test::SignalRecord<Bulk::BulkType> types(companion(), &VornQObject_tollan::bulkTypeChange);
    auto reported = [&types] {
        std::vector<int> out;
        for (int i = 0; i < types.count(); ++i)
            out.push_back(int(std::get<0>(types.at(i))));
        return out;
    };
    ASSERT_EQ(object().MAPI_prepareBulk(Bulk::BulkType(10)), S_OK);
    stepAll(false);
    // The 15 records carry eight 9s, then 5, 6, 7, three 9s and an 8. A run of equal types is
    // reported once, so there are six reports, and 9 appears twice because other types came
    // between.
    EXPECT_EQ(reported(), (std::vector<int>{9, 5, 6, 7, 9, 8}));

    // A voice of bank 15 is type 11: not shown.
    ASSERT_EQ(object().MAPI_prepareBulk(VoiceBank::Bank(15), 1), S_OK);
    stepAll(false);
    EXPECT_EQ(reported().size(), 6u);

    // Once a step found the queue empty, the next transfer reports its type even
    // when it is the type of the last one (type 1 has no closing record).
    for (int again = 0; again < 2; ++again) {
        ASSERT_EQ(bulk().prepareBulk(1), 1);
        for (int step = 0; step < 3; ++step)
            EXPECT_EQ(bulk().requestNextBulk(), 1);
        // After the third block the type is still 1. It takes the fourth call, which finds the
        // queue empty, to reset it, and only then can the next round report type 1 again.
        EXPECT_EQ(bulk().lastBulkType(), 1);
        EXPECT_EQ(bulk().requestNextBulk(), 0);
        EXPECT_EQ(bulk().lastBulkType(), kNone);
    }
    EXPECT_EQ(reported(), (std::vector<int>{9, 5, 6, 7, 9, 8, 1, 1}));
}

// ---- received dumps ----------------------------------------------------------------------------

TEST_F(VornBulkAssistant, AReceivedDumpChangesTheModelOnlyWithItsChecksumRight) {
    // The master EQ as the model holds it now, as the instrument would send it.
    ASSERT_EQ(bulk().prepareBulk(2), 1);
    ASSERT_EQ(bulk().sendNextBulk(), 1);
    std::vector<Bytes> const sent = object().written();
    ASSERT_EQ(sent.size(), 1u);
    Bytes const dump = sent[0];
    ASSERT_EQ(addressOfDump(dump), Address(0x00, 0x20, 0x00));
    // The abort of a sending transfer writes a closing dump too; the block needed here has already
    // been copied.
    bulk().abort();

    auto& eq = model().system()->master.eq;
    Bytes const original = bda_test::imageOf(eq);
    // Parameter 7 is not in the dump.
    for (UINT32 i : {0u, 3u, 8u, 12u, 17u})
        bda_test::scrambleParam(eq.param8, i);
    Bytes const changed = bda_test::imageOf(eq);
    // Without a real difference, the check at the end could not tell a dump that was applied from
    // one that was ignored.
    ASSERT_NE(changed, original);

    Bytes bad = dump;
    // Only one bit of the checksum changes; address and data stay intact, so the refusal can only
    // come from the checksum.
    bad[bad.size() - 2] ^= 0x01;
    EXPECT_FALSE(assistant().deliverBulkBlock(bad.data(), UINT32(bad.size())));
    // Eleven bytes, one fewer than the shortest possible dump.
    Bytes const truncated(dump.begin(), dump.begin() + 11);
    EXPECT_FALSE(assistant().deliverBulkBlock(truncated.data(), UINT32(truncated.size())));
    EXPECT_FALSE(assistant().deliverBulkBlock(nullptr, 12));
    // Compared once after all three refusals: none of them may have changed even a part of the
    // block.
    EXPECT_EQ(bda_test::imageOf(eq), changed);

    EXPECT_TRUE(assistant().deliverBulkBlock(dump.data(), UINT32(dump.size())));
    EXPECT_EQ(bda_test::imageOf(eq), original);
}

// ---- single parameters ----------------------------------------------------------------------------

TEST_F(VornBulkAssistant, AParameterRequestGoesToTheInstrumentWithTheDeviceNumber) {
    bulk().setDeviceNumber(9);
    EXPECT_EQ(bulk().requestParameter(Address(0x00, 0x20, 0x03)), 1);
    // The third byte is 0x30 plus the device number 9. A request has neither count nor checksum,
    // so the address is followed directly by F7.
    EXPECT_EQ(object().written(),
              (std::vector<Bytes>{{0xF0, 0x43, 0x39, 0x7F, 0x03, 0x00, 0x20, 0x03, 0xF7}}));
    object().setFailWrites(true);
    EXPECT_EQ(bulk().requestParameter(Address(0x00, 0x20, 0x03)), 0);
}

TEST_F(VornBulkAssistant, AParameterRequestFedToTheModelIsAnsweredByTheModelNotSent) {
    // The model's answers leave only while the editor is online.
    ASSERT_EQ(object().MAPI_setIndParam(216, 3, 0, 2, object().MAPI_dirtyAllFlags(nullptr),
                                        IMemAPI::EPostAction_Default),
              S_OK);
    // Going online may write messages of its own; they are dropped so that only the answer is
    // counted.
    object().clearWritten();
    EXPECT_TRUE(bulk().sendParameter(Address(0x00, 0x00, 0x00)));
    // Copied before the parameter is set back, because that call may write as well.
    std::vector<Bytes> const written = object().written();
    object().MAPI_setIndParam(216, 3, 0, 0, object().MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
    // No request went to the instrument: the one message is the model's parameter change.
    ASSERT_EQ(written.size(), 1u);
    Bytes const& answer = written[0];
    // Eight bytes up to the end of the address, at least one of value and F7 make ten; the checks
    // below index into them.
    ASSERT_GE(answer.size(), 10u) << bda_test::hexOf(answer);
    EXPECT_EQ(answer[2] & 0xF0, 0x10) << bda_test::hexOf(answer);
    EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 2), (Bytes{0xF0, 0x43}));
    EXPECT_EQ(Bytes(answer.begin() + 3, answer.begin() + 8), (Bytes{0x7F, 0x03, 0x00, 0x00, 0x00}));
    EXPECT_EQ(answer.back(), 0xF7);
}

// ---- the library's jobs -----------------------------------------------------------------------------

TEST_F(VornBulkAssistant, TheLibrarysJobsLeaveTheModelsListsWithIt) {
    CMA_tollan::Assistant* cma = assistant().cmaAssistant();
    BDA_tollan::BulkDumpAssistant* own = bulk().bulkDumpAssistant();
    ASSERT_NE(own, nullptr);
    std::vector<CMA_tollan::JobReceiver*> const before = cma->getBulkReceiver();
    EXPECT_NE(std::find(before.begin(), before.end(), own->allJob()), before.end());
    {
        // A second assistant on the same model adds its jobs to the model's list when it is built
        // and has to take them out when it is destroyed at the end of this block.
        CVornBulkAssistant other(cma, assistant().modelCore()->manager(), &object());
        ASSERT_NE(other.bulkDumpAssistant(), nullptr);
        std::vector<CMA_tollan::JobReceiver*> const with = cma->getBulkReceiver();
        // Each assistant adds four receivers to the list.
        EXPECT_EQ(with.size(), before.size() + 4);
        EXPECT_NE(std::find(with.begin(), with.end(), other.bulkDumpAssistant()->allJob()), with.end());
    }
    // The whole list is compared, order included. A job left behind would be a pointer to a
    // destroyed object, and the model would use it for the next dump.
    EXPECT_EQ(cma->getBulkReceiver(), before);
}

// ---- waiting for the receive side -----------------------------------------------------------------

TEST_F(VornBulkAssistant, WaitingForTheReceiveSideReturnsWithItsQueueEmpty) {
    // Nothing queued: at once.
    object().MAPI_allReceivedBulkProcess();
    UINT8 const noteOn[3] = {0x90, 0x3C, 0x40};
    // Twenty messages of three bytes each give the receive side something to work through before
    // the wait begins.
    for (int i = 0; i < 20; ++i)
        object().receiveThread()->pushData(noteOn, 3);
    object().MAPI_allReceivedBulkProcess();
    // Checked right after the call returns, so the call itself has to wait until the queue has
    // been emptied.
    EXPECT_TRUE(object().receiveThread()->isQueueEmpty());
}

} // namespace vorn_bulk_test
