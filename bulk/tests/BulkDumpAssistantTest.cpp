// The bulk-dump assistant next to a real model controller: the classification of
// every kind of message with its message ids and log lines, the address check
// against the controller's job tools, the receive and request paths with their
// message ids, the keep-power-on message and the calling thread's priority around
// a store, the repetition to port 4, the bridge's registration, init, and an
// assistant without a message model.
#include "BulkAssistantTestSupport.h"

#include "bulk/BulkReceivers.h"
#include "services/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <thread>
#include <tuple>

namespace bda_assistant_unit_test {

using namespace BDA_tollan;
using bda_assistant_test::AssistantPair;
using bda_assistant_test::PairFixture;
using bda_test::Bytes;
using UtilSrv_tollan::Thread;
namespace ids = CMA_tollan::BDA_tollan;
namespace cs = ContSrv_tollan;

// The values of DeviceNumber_All and DeviceNumber_Off in bulk/Utility.h, as the system model
// stores them: 16 lets each device nibble in, 17 refuses a message of this instrument whatever its
// nibble.
constexpr UINT8 deviceAll = 16;
constexpr UINT8 deviceOff = 17;

// The golden header of the voice being edited: count 00 00, checksum 63.
Bytes const goldenHeader = {0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x0E, 0x0F, 0x00, 0x63, 0xF7};

// F0 43 sn 7F 03 a a a [data] F7 of a status and device.
Bytes shortMessage(UINT8 status, Bytes tail) {
    // The high nibble of status is the kind of message, the low one the device: 0x36 is a
    // parameter request of device 6. The frame adds six bytes, so a tail of three gives 9, the
    // length of a bulk request, and a tail of four gives 10.
    Bytes m = {0xF0, 0x43, status, 0x7F, 0x03};
    m.insert(m.end(), tail.begin(), tail.end());
    m.push_back(0xF7);
    return m;
}

Bytes withChecksum(Bytes m, UINT8 sum) {
    // The checksum stands just before F7, at index 10 of the 12 bytes of goldenHeader. Its right
    // value there is 63, since 0E + 0F + 00 is 1D and 80 - 1D is 63 in hex. m must hold at least
    // two bytes.
    m[m.size() - 2] = sum;
    return m;
}

// The scheduling of the thread that asks. The priority stays -1 when the query fails, so a failure
// can't pass for priority 0.
struct SchedulingNow {
    int policy = -1;
    int priority = -1;
};
SchedulingNow schedulingNow() {
    SchedulingNow s;
    sched_param param{};
    if (pthread_getschedparam(pthread_self(), &s.policy, &param) == 0) s.priority = param.sched_priority;
    return s;
}

// Id 7 opened and closed once per dump of a sequence of n dumps before the last.
std::vector<UINT16> receivingIds(std::size_t n) {
    std::vector<UINT16> out;
    // An 8 goes in front of each 7 but the first, so the last 7 stays open: n = 3 gives 7 8 7 8 7,
    // in general 2n - 1 ids, and n = 0 gives none. The caller appends whatever closes the last
    // one.
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) out.push_back(ids::MessageId_ReceivingEnd);
        out.push_back(ids::MessageId_Receiving);
    }
    return out;
}

// Each test gets a pair of its own from PairFixture. The helpers take their dumps from the pair's
// own answers and then clear the id log, because answering a request publishes 9 and 10, which
// would otherwise head the list a test compares.
class BulkAssistant : public PairFixture {
protected:
    // The voice being edited as the pair itself answers it: header, 24 blocks, footer.
    std::vector<Bytes> editedVoice() {
        // Outside the voice state the request for 0E 0F 00 is refused with a mode error, so the
        // state comes first.
        pair->toVoiceState();
        std::vector<Bytes> messages = pair->answer(0x0E, 0x0F, 0x00);
        EXPECT_EQ(messages.size(), 26u);
        ids().clear();
        return messages;
    }
    // The same blocks framed for voice 05 of user bank 8 (target 0A).
    std::vector<Bytes> userBankVoice() {
        std::vector<Bytes> messages = editedVoice();
        // The size check in editedVoice does not stop the test, so front and back are guarded
        // here. The empty result lets the caller's ASSERT on 26 stop it.
        if (messages.size() != 26) return {};
        // The two outer messages name the target; the 24 blocks between them fit either one. The
        // checksum is recomputed but stays 63 for this header, because 0E 0F 00 and 0E 0A 05 both
        // add up to 1D.
        messages.front() = bda_assistant_test::readdressed(messages.front(), 0x0E, 0x0A, 0x05);
        messages.back() = bda_assistant_test::readdressed(messages.back(), 0x0F, 0x0A, 0x05);
        return messages;
    }
    // The device goes into the request and has to match the setting unless that is 16: with
    // setting 5, a request of device 0 would be refused and the result would be empty.
    Bytes systemCommon(UINT8 device = 0) {
        std::vector<Bytes> messages = pair->answer(0x00, 0x00, 0x00, device);
        EXPECT_EQ(messages.size(), 1u);
        ids().clear();
        return messages.empty() ? Bytes{} : messages[0];
    }
    // Target 0A is the user bank selected by 3F 08.
    static constexpr UINT32 userBankVoiceNumber = 0x3F0805;
};

// ---- classification ---------------------------------------------------------------------------------

struct ClassifyRow {
    char const* name;
    Bytes message;
    // This and the receive switch are written into the live system model before the message is
    // handed over.
    UINT8 device;
    UINT8 receiveSwitch;
    // One value for two calls: checkBulkDumpMessage and receiveBulkDump have to agree on it.
    BulkMsgType expected;
    std::vector<UINT16> published; // by receiveBulkDump, from no open id
    char const* log;               // a line the refusal logs; empty: none looked for
};

// The rows fix the order of the tests as well as their answers. A wrong first byte or maker wins
// over a device number that is off, and the receive switch refuses the 0E 0F 00 request before the
// mode test can, so that row publishes 14 and no 18. A parameter request for 70 00 06 is refused
// without an id, while one for 70 00 07 does publish its mismatch.
TEST_F(BulkAssistant, EveryKindOfMessageIsClassifiedWithItsIdsAndLogLine) {
    // Target 0A is accepted without the voice state, so this header gets as far as opening id 7.
    Bytes const header0A05 = bda_test::bulkDumpMessage(0x0E, 0x0A, 0x05, {});
    Bytes const request0F = bda_test::bulkRequestMessage(0x0E, 0x0F, 0x00);
    // Lengths separate neighbouring rows: a request has exactly 9 bytes and a dump at least 12, so
    // 10 and 11 are invalid. Where the count runs past the end, 00 05 calls for 12 + 5 = 17 bytes
    // and the message has 13.
    std::vector<ClassifyRow> const rows = {
        {"empty", {}, deviceAll, 1, BulkMsgType_NotThisInstrument, {}, ""},
        {"first byte not F0",
         {0xF1, 0x43, 0x20, 0x7F, 0x03, 0x0E, 0x0F, 0x00, 0xF7},
         deviceAll,
         1,
         BulkMsgType_NotSysEx,
         {},
         ""},
        {"F0 first even with the device off",
         {0xF1, 0x43, 0x20, 0x7F, 0x03, 0x0E, 0x0F, 0x00, 0xF7},
         deviceOff,
         1,
         BulkMsgType_NotSysEx,
         {},
         ""},
        {"8 bytes",
         {0xF0, 0x43, 0x20, 0x7F, 0x03, 0x0E, 0x0F, 0xF7},
         deviceAll,
         1,
         BulkMsgType_NotThisInstrument,
         {},
         ""},
        {"another maker",
         {0xF0, 0x44, 0x20, 0x7F, 0x03, 0x0E, 0x0F, 0x00, 0xF7},
         deviceOff,
         1,
         BulkMsgType_NotThisInstrument,
         {},
         ""},
        {"model 7F 04",
         {0xF0, 0x43, 0x20, 0x7F, 0x04, 0x0E, 0x0F, 0x00, 0xF7},
         deviceAll,
         1,
         BulkMsgType_NotThisInstrument,
         {},
         ""},
        {"model 00 03",
         {0xF0, 0x43, 0x20, 0x00, 0x03, 0x0E, 0x0F, 0x00, 0xF7},
         deviceAll,
         1,
         BulkMsgType_NotThisInstrument,
         {},
         ""},
        {"byte 3 anything with byte 4 0B",
         {0xF0, 0x43, 0x10, 0x55, 0x0B, 0x00, 0x00, 0x00, 0x01, 0xF7},
         deviceAll,
         1,
         BulkMsgType_ParameterChange,
         {},
         ""},
        // Passes the model test as a request, then the mode test refuses it outside voice mode.
        {"request with model 55 0B",
         {0xF0, 0x43, 0x20, 0x55, 0x0B, 0x0E, 0x0F, 0x00, 0xF7},
         deviceAll,
         1,
         BulkMsgType_BulkRequest,
         {ids::MessageId_ModeError},
         "error : mode error...!\n"},
        {"parameter change",
         shortMessage(0x10, {0x00, 0x00, 0x00, 0x01}),
         deviceAll,
         1,
         BulkMsgType_ParameterChange,
         {},
         ""},
        {"parameter request",
         shortMessage(0x30, {0x00, 0x00, 0x00}),
         deviceAll,
         1,
         BulkMsgType_ParameterRequest,
         {},
         ""},
        {"status 4n", shortMessage(0x40, {0x00, 0x00, 0x00}), deviceAll, 1, BulkMsgType_Status4, {}, ""},
        {"status 5n",
         shortMessage(0x50, {0x00, 0x00, 0x00}),
         deviceAll,
         1,
         BulkMsgType_Invalid,
         {ids::MessageId_Error},
         "ERROR: Bulk Dump Msg receiving error!\n"},
        {"status 7n",
         shortMessage(0x70, {0x00, 0x00, 0x00}),
         deviceAll,
         1,
         BulkMsgType_Invalid,
         {ids::MessageId_Error},
         "ERROR: Bulk Dump Msg receiving error!\n"},
        {"request of 10 bytes",
         shortMessage(0x20, {0x0E, 0x0F, 0x00, 0x00}),
         deviceAll,
         1,
         BulkMsgType_Invalid,
         {ids::MessageId_Error},
         ""},
        {"request, receive switch off",
         request0F,
         deviceAll,
         0,
         BulkMsgType_ReceiveSwitchOff,
         {ids::MessageId_ReceiveSwitchOff},
         "Receive Bulk Sw is OFF !!!\n"},
        {"dump of 11 bytes",
         {0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x0E, 0x0F, 0x00, 0xF7},
         deviceAll,
         1,
         BulkMsgType_Invalid,
         {ids::MessageId_Error},
         ""},
        {"dump of 12 bytes", header0A05, deviceAll, 1, BulkMsgType_BulkDump, {ids::MessageId_Receiving}, ""},
        {"dump, receive switch off",
         header0A05,
         deviceAll,
         0,
         BulkMsgType_ReceiveSwitchOff,
         {ids::MessageId_ReceiveSwitchOff},
         "Receive Bulk Sw is OFF !!!\n"},
        {"dump, wrong checksum",
         withChecksum(goldenHeader, 0x62),
         deviceAll,
         1,
         BulkMsgType_CheckSumError,
         {ids::MessageId_CheckSumError},
         "Check Sum Error!: Address=[0e,0f,00], Received Check Sum=[ 0x62 ], Correct Check Sum=[ 0x63 ]\n"},
        // The count says 5 data bytes, the message holds 1: the received checksum is not
        // read from beyond the message.
        {"dump, count past the end",
         {0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x05, 0x0E, 0x0A, 0x05, 0x11, 0x00, 0xF7},
         deviceAll,
         1,
         BulkMsgType_CheckSumError,
         {ids::MessageId_CheckSumError},
         "Check Sum Error!: Address=[0e,0a,05], count [5] runs past the message of [13] bytes\n"},
        {"device off, dump",
         goldenHeader,
         deviceOff,
         1,
         BulkMsgType_DeviceNumberOff,
         {ids::MessageId_DeviceNumberOff},
         "Device Number is set to [OFF]... so can't send SysExc.\n"},
        {"device off, parameter change",
         shortMessage(0x10, {0x00, 0x00, 0x00, 0x01}),
         deviceOff,
         1,
         BulkMsgType_DeviceNumberOff,
         {ids::MessageId_DeviceNumberOff},
         ""},
        {"device off, parameter request 70 00 06",
         shortMessage(0x30, {0x70, 0x00, 0x06}),
         deviceOff,
         1,
         BulkMsgType_DeviceNumberOff,
         {},
         ""},
        {"device 5, dump of device 6",
         bda_test::bulkDumpMessage(0x0E, 0x0A, 0x05, {}, 6),
         5,
         1,
         BulkMsgType_DeviceNumberMismatch,
         {ids::MessageId_DeviceNumberMismatch},
         "Wrong Device Number... so can't send SysExc. Utility DevNum=[5], Message Dev Num=[6]\n"},
        {"device 5, parameter request 70 00 06 of device 6",
         shortMessage(0x36, {0x70, 0x00, 0x06}),
         5,
         1,
         BulkMsgType_DeviceNumberMismatch,
         {},
         ""},
        {"device 5, parameter request 70 00 07 of device 6",
         shortMessage(0x36, {0x70, 0x00, 0x07}),
         5,
         1,
         BulkMsgType_DeviceNumberMismatch,
         {ids::MessageId_DeviceNumberMismatch},
         ""},
        {"device 5, parameter change 70 00 06 of device 6",
         shortMessage(0x16, {0x70, 0x00, 0x06, 0x00}),
         5,
         1,
         BulkMsgType_DeviceNumberMismatch,
         {ids::MessageId_DeviceNumberMismatch},
         ""},
        {"device 5, parameter change of device 5",
         shortMessage(0x15, {0x00, 0x00, 0x00, 0x01}),
         5,
         1,
         BulkMsgType_ParameterChange,
         {},
         ""},
    };
    for (ClassifyRow const& row : rows) {
        SCOPED_TRACE(row.name);
        pair->setDeviceNumber(row.device);
        pair->setReceiveSwitch(row.receiveSwitch);
        // The rows share one pair, so the traces of the last one are removed: init drops a
        // sequence that a header opened, showMsg(0) closes an id left open, and the ids are
        // cleared last because closing can publish an end id.
        pair->bda->init();
        pair->bda->showMsg(0);
        ids().clear();
        // The ids are not cleared after this call, so one published by the check alone would spoil
        // the comparison below. The capture starts later, so the line looked for has to come from
        // receive.
        EXPECT_EQ(pair->check(row.message), row.expected);
        tollan_test::LogCapture log;
        EXPECT_EQ(pair->receive(row.message), row.expected);
        EXPECT_EQ(ids(), row.published);
        if (*row.log) {
            EXPECT_TRUE(log.contains(row.log)) << log.text();
        }
    }
}

TEST_F(BulkAssistant, DeviceNumberAllAcceptsEveryNibble) {
    // No setting is written before this loop, so it depends on the initialised model starting at
    // 16.
    for (UINT8 n = 0; n < 16; ++n) {
        SCOPED_TRACE(int(n));
        EXPECT_EQ(pair->check(shortMessage(static_cast<UINT8>(0x10 | n), {0x00, 0x00, 0x00, 0x01})),
                  BulkMsgType_ParameterChange);
        EXPECT_EQ(pair->check(bda_test::bulkDumpMessage(0x0E, 0x0A, 0x05, {}, n)), BulkMsgType_BulkDump);
    }
    // With 9 set, status 19 gets through and the other fifteen are a mismatch.
    pair->setDeviceNumber(9);
    for (UINT8 n = 0; n < 16; ++n)
        EXPECT_EQ(pair->check(shortMessage(static_cast<UINT8>(0x10 | n), {0x00, 0x00, 0x00, 0x01})),
                  n == 9 ? BulkMsgType_ParameterChange : BulkMsgType_DeviceNumberMismatch)
            << int(n);
}

// A sequence consists of the temporary model and the table's current header; both have to survive
// a bad checksum, and both have to go when the receive switch refuses a message.
TEST_F(BulkAssistant, AChecksumErrorKeepsTheSequenceOtherRefusalsDropIt) {
    ASSERT_EQ(pair->receive(bda_test::bulkDumpMessage(0x0E, 0x0A, 0x05, {})), BulkMsgType_BulkDump);
    ASSERT_NE(pair->bda->temporaryModel(), nullptr);
    EXPECT_EQ(pair->bda->table()->currentHeader().getMidAddress(), 0x0A);

    // The damaged message is itself a header, with mid address 0F. The table still showing 0A
    // proves that it was not taken.
    EXPECT_EQ(pair->receive(withChecksum(goldenHeader, 0x00)), BulkMsgType_CheckSumError);
    EXPECT_NE(pair->bda->temporaryModel(), nullptr);
    EXPECT_EQ(pair->bda->table()->currentHeader().getMidAddress(), 0x0A);

    pair->setReceiveSwitch(0);
    // A refused message ends the sequence even when it is a request and no dump.
    EXPECT_EQ(pair->receive(bda_test::bulkRequestMessage(0x00, 0x00, 0x00)), BulkMsgType_ReceiveSwitchOff);
    EXPECT_EQ(pair->bda->temporaryModel(), nullptr);
    EXPECT_EQ(pair->bda->table()->currentHeader().getBulkBlockType(), BulkBlockType_Void);
}

TEST_F(BulkAssistant, InitDropsTheTemporaryModelAndTheCurrentHeader) {
    // Gives init something to drop: the header creates the temporary model and becomes the current
    // header.
    ASSERT_EQ(pair->receive(bda_test::bulkDumpMessage(0x0E, 0x0A, 0x05, {})), BulkMsgType_BulkDump);
    ASSERT_NE(pair->bda->temporaryModel(), nullptr);
    EXPECT_EQ(pair->bda->table()->currentHeader().getBulkBlockType(), 3u);
    pair->bda->init();
    EXPECT_EQ(pair->bda->temporaryModel(), nullptr);
    EXPECT_EQ(pair->bda->table()->currentHeader().getBulkBlockType(), BulkBlockType_Void);
    EXPECT_TRUE(pair->bda->table()->currentHeader().isSameAddress(0, 0, 0));
    // Twice is harmless.
    pair->bda->init();
    EXPECT_EQ(pair->bda->temporaryModel(), nullptr);
}

// ---- the address check --------------------------------------------------------------------------------

struct AddressRow {
    // One address and the state it is checked in. An empty setup leaves the pair as it was built;
    // a number in brackets in a name is the job tools' result behind the answer.
    char const* name;
    std::function<void(AssistantPair&)> setup;
    Address address;
    BDAErr expected;
    std::vector<UINT16> published;
    char const* log;
};

// checkAddress has three answers here: go on, do nothing, or refuse with ERROR_ALL. Results 25,
// 26, 27 and 32 have a log line of their own; 15 and 28 share one that prints the number, under
// the general error id. Of the refusals, 27 is the one that publishes no id.
TEST(BulkAssistantAddress, EveryAnswerOfTheJobToolsIsMapped) {
    // Used by the row for number 01: with the voice state set, the refusal is due to the number
    // and not to the state.
    auto voiceState = [](AssistantPair& p) { p.toVoiceState(); };
    std::vector<AddressRow> const rows = {
        {"accepted in any state", {}, Address(0x0C, 0x0A, 0x00), BDAErrChecker::SUCCESS, {}, ""},
        {"not for this state", {}, Address(0x72, 0x00, 0x00), BDAErrChecker::SUCCESS_DO_NOTHING, {}, ""},
        {"wrong state (25)",
         {},
         Address(0x0E, 0x0F, 0x00),
         BDAErrChecker::ERROR_ALL,
         {ids::MessageId_ModeError},
         "error : mode error...!\n"},
        {"wrong voice type (26)",
         [](AssistantPair& p) {
             // The state is right and the voice is not: part 0 becomes a drum voice, while 0E 0F
             // 00 asks for a normal one.
             p.toVoiceState();
             p.voice(0).initialize(CMA_tollan::VoiceParameterModel::VoiceType_Drum);
         },
         Address(0x0E, 0x0F, 0x00),
         BDAErrChecker::ERROR_ALL,
         {ids::MessageId_ModeError},
         "error : voice type error...!\n"},
        {"compare mode (27)",
         [](AssistantPair& p) {
             p.toVoiceState();
             auto& mode = p.additional().voice.parts[0].param8;
             mode.set(UINT8{1}, 0, false);
             mode.set(UINT8{2}, 0, false);
         },
         Address(0x0E, 0x0F, 0x00),
         BDAErrChecker::ERROR_ALL,
         {},
         "error : edit/compare error...!\n"},
        {"number out of range (28)",
         voiceState,
         Address(0x0E, 0x0F, 0x01),
         BDAErrChecker::ERROR_ALL,
         {ids::MessageId_Error},
         "error : unknown jobTools check result ! [ JOB::Result = 28 ]\n"},
        {"not handled here (15)",
         {},
         Address(0x0D, 0x00, 0x00),
         BDAErrChecker::ERROR_ALL,
         {ids::MessageId_Error},
         "error : unknown jobTools check result ! [ JOB::Result = 15 ]\n"},
        {"mixing voices full (32)",
         [](AssistantPair& p) {
             p.toMultiState();
             // This header address is checked while there is still room and has to be accepted;
             // the row's 40 00 00 then meets the full store. The numbers added run from 3F8080 to
             // 3F8F8F, 16 times 16. A failing ASSERT leaves just this lambda, so the row's own
             // checks still run.
             ASSERT_EQ(p.bda->checkAddress(Address(0x0E, 0x31, 0x03)), BDAErrChecker::SUCCESS);
             // 256 mixing voices: the store is full.
             for (UINT32 m = 0; m < 16; ++m)
                 for (UINT32 part = 0; part < 16; ++part)
                     p.addContent(cs::ContType_Voice, 0x3F8080 + m * 256 + part, "V");
         },
         Address(0x40, 0x00, 0x00),
         BDAErrChecker::ERROR_ALL,
         {ids::MessageId_MixingVoiceFull},
         "error : mixing voice full !\n"},
    };
    for (AddressRow const& row : rows) {
        SCOPED_TRACE(row.name);
        // Setups change the state, the edited voice and the stored contents, so each row gets a
        // folder and a pair of its own and nothing has to be undone.
        contenttest::TempDir dir;
        AssistantPair p(dir / "side");
        if (row.setup) row.setup(p);
        // The ids are cleared and the capture is started after the setup, since a setup can
        // publish ids or check an address itself.
        p.idLog->ids.clear();
        tollan_test::LogCapture log;
        EXPECT_EQ(p.bda->checkAddress(row.address), row.expected);
        EXPECT_EQ(p.idLog->ids, row.published);
        if (*row.log) {
            EXPECT_TRUE(log.contains(row.log)) << log.text();
        }
    }
}

// ---- receiving dumps ----------------------------------------------------------------------------------

TEST_F(BulkAssistant, AUserBankFooterStoresUnderTheKeepPowerOnMessageAtTheLowestPriority) {
    // The footer is the message that stores; the header and the 24 blocks before it fill the
    // temporary model.
    std::vector<Bytes> const messages = userBankVoice();
    ASSERT_EQ(messages.size(), 26u);
    std::vector<std::tuple<int, int, int>> changes;
    // Records the call and still makes it, so the scheduling read in the bridge hook is the
    // thread's real one.
    pair->bda->setPriorityChanger(
        [&](Thread& t, Thread::_PolicyType policy, Thread::_PriorityType priority, int offset) {
            changes.emplace_back(policy, priority, offset);
            return t.change(policy, priority, offset);
        });
    struct AtSend {
        DevicePortNum port;
        bool lowered;
        SchedulingNow scheduling;
    };
    std::vector<AtSend> sends;
    // The hook runs inside receive, on the same thread, which is how the priority can be seen
    // while the store is going on.
    pair->bridge->hook = [&](Bytes const&, DevicePortNum port) {
        sends.push_back({port, pair->bda->isPriorityChanged(), schedulingNow()});
    };
    // A value other than 0, so that the 0 read at the end shows the reset.
    pair->additional().dialogResult.param8.set(UINT8{9}, 0, false);
    SchedulingNow const before = schedulingNow();
    // No file yet, so the one found at the end is the work of this sequence.
    ASSERT_FALSE(pair->stored(cs::ContType_Voice, userBankVoiceNumber).has_value());
    pair->bridge->sent.clear();

    // On port 4, so that the footer is acknowledged while it is processed.
    for (Bytes const& m : messages)
        ASSERT_EQ(pair->receive(m, DevicePort_Acknowledge), BulkMsgType_BulkDump);

    // 25 dumps leave 49 ids with a 7 open. The footer closes it with 8 and runs under 1 and 2
    // instead of a 7 of its own, which makes 52 ids.
    std::vector<UINT16> expected = receivingIds(25);
    expected.insert(expected.end(),
                    {ids::MessageId_ReceivingEnd, ids::MessageId_KeepPowerOn, ids::MessageId_KeepPowerOnEnd});
    EXPECT_EQ(ids(), expected);
    EXPECT_EQ(pair->bda->currentMessageId(), 0u);
    // Lowered to the ordinary policy's lowest class, then back to what the thread had.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], std::make_tuple(int(Thread::Policy_Other), int(Thread::Priority_Lowest), 0));
    int offset = 0;
    // Splits the numeric priority into a class and an offset within it. The restoring call has to
    // carry both, because the class alone would not give the exact number back.
    Thread::_PriorityType const level = Thread::getPriority(before.policy, before.priority, offset);
    EXPECT_EQ(changes[1], std::make_tuple(int(Thread::getPolicy(before.policy)), int(level), offset));
    // The acknowledgement went out while the footer was being stored.
    ASSERT_EQ(pair->bridge->messages(), (std::vector<Bytes>{{0xF0, 0x43, 0x60, 0x02, 0xF7}}));
    // One message for 26 dumps on port 4: the header and the blocks are not acknowledged, only the
    // footer is.
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_TRUE(sends[0].lowered);
    EXPECT_EQ(sends[0].scheduling.policy, SCHED_OTHER);
    EXPECT_FALSE(pair->bda->isPriorityChanged());
    EXPECT_EQ(schedulingNow().policy, before.policy);
    EXPECT_EQ(schedulingNow().priority, before.priority);
    // Id 1 resets the dialog result's "Execute".
    EXPECT_EQ(AssistantPair::read(pair->additional().dialogResult.param8, 0), 0);
    // The voice was stored, and the sequence is over.
    EXPECT_TRUE(pair->stored(cs::ContType_Voice, userBankVoiceNumber).has_value());
    EXPECT_EQ(pair->bda->temporaryModel(), nullptr);
}

// A thread that comes in with SCHED_FIFO and priority 10 has to leave with exactly these, although
// it is in the ordinary policy while the footer is stored.
TEST_F(BulkAssistant, ARealTimeCallerGetsItsExactPriorityBack) {
    std::vector<Bytes> const messages = userBankVoice();
    ASSERT_EQ(messages.size(), 26u);
    struct Outcome {
        bool fifo = false;
        std::vector<BulkMsgType> results;
        SchedulingNow atAcknowledge;
        SchedulingNow after;
    } outcome;
    pair->bridge->hook = [&](Bytes const&, DevicePortNum) { outcome.atAcknowledge = schedulingNow(); };
    // A separate thread takes the real-time policy, so the thread that runs the tests keeps its
    // own. The outcome is read after join and needs no lock.
    std::thread receiver([&] {
        sched_param param{};
        param.sched_priority = 10;
        // The system can refuse this to a process without the right to real-time scheduling; then
        // no dump is sent and the test is skipped.
        outcome.fifo = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
        if (!outcome.fifo) return;
        for (Bytes const& m : messages)
            outcome.results.push_back(pair->receive(m, DevicePort_Acknowledge));
        outcome.after = schedulingNow();
        // SCHED_OTHER goes with priority 0. The scheduling is read before this, so going back does
        // not disturb the result.
        param.sched_priority = 0;
        pthread_setschedparam(pthread_self(), SCHED_OTHER, &param);
    });
    receiver.join();
    if (!outcome.fifo) GTEST_SKIP() << "this machine refuses a real-time thread";
    EXPECT_EQ(outcome.results, std::vector<BulkMsgType>(26, BulkMsgType_BulkDump));
    EXPECT_EQ(outcome.atAcknowledge.policy, SCHED_OTHER);
    EXPECT_EQ(outcome.atAcknowledge.priority, 0);
    EXPECT_EQ(outcome.after.policy, SCHED_FIFO);
    EXPECT_EQ(outcome.after.priority, 10);
}

// A policy that could not be put back must not be changed in the first place: the changer is not
// called even to lower the thread, and the footer stores all the same.
TEST_F(BulkAssistant, ABatchThreadIsLeftInItsPolicy) {
    std::vector<Bytes> const messages = userBankVoice();
    ASSERT_EQ(messages.size(), 26u);
    int calls = 0;
    pair->bda->setPriorityChanger([&](Thread& t, Thread::_PolicyType p, Thread::_PriorityType l, int o) {
        ++calls;
        return t.change(p, l, o);
    });
    struct Outcome {
        bool batch = false;
        std::vector<BulkMsgType> results;
        SchedulingNow atAcknowledge;
        SchedulingNow after;
    } outcome;
    pair->bridge->hook = [&](Bytes const&, DevicePortNum) { outcome.atAcknowledge = schedulingNow(); };
    // The wrapper knows no batch policy: restoring would make it the ordinary one.
    std::thread receiver([&] {
        sched_param param{};
        // Batch takes priority 0, which the empty param already holds.
        outcome.batch = pthread_setschedparam(pthread_self(), SCHED_BATCH, &param) == 0;
        if (!outcome.batch) return;
        for (Bytes const& m : messages)
            outcome.results.push_back(pair->receive(m, DevicePort_Acknowledge));
        outcome.after = schedulingNow();
    });
    receiver.join();
    if (!outcome.batch) GTEST_SKIP() << "this machine refuses the batch policy";
    EXPECT_EQ(outcome.results, std::vector<BulkMsgType>(26, BulkMsgType_BulkDump));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(outcome.atAcknowledge.policy, SCHED_BATCH);
    EXPECT_EQ(outcome.after.policy, SCHED_BATCH);
    EXPECT_TRUE(pair->stored(cs::ContType_Voice, userBankVoiceNumber).has_value());
}

TEST_F(BulkAssistant, AFailedPriorityChangeDoesNotStopTheStore) {
    std::vector<Bytes> const messages = userBankVoice();
    ASSERT_EQ(messages.size(), 26u);
    int calls = 0;
    // Reports a failure and leaves the thread as it is.
    pair->bda->setPriorityChanger([&](Thread&, Thread::_PolicyType, Thread::_PriorityType, int) {
        ++calls;
        return Thread::ThreadResult_Failure;
    });
    tollan_test::LogCapture log;
    for (Bytes const& m : messages)
        ASSERT_EQ(pair->receive(m), BulkMsgType_BulkDump);
    // Nothing to restore.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.contains("error : can't change the thread's priority ! [ result = 2 ]\n")) << log.text();
    // A lowering that failed is not remembered as a change, which is why no restoring call
    // follows.
    EXPECT_FALSE(pair->bda->isPriorityChanged());
    EXPECT_EQ(std::vector<UINT16>(ids().end() - 2, ids().end()),
              (std::vector<UINT16>{ids::MessageId_KeepPowerOn, ids::MessageId_KeepPowerOnEnd}));
    EXPECT_TRUE(pair->stored(cs::ContType_Voice, userBankVoiceNumber).has_value());
}

TEST_F(BulkAssistant, AFailedRestoreIsLoggedAndForgotten) {
    std::vector<Bytes> const messages = userBankVoice();
    ASSERT_EQ(messages.size(), 26u);
    int calls = 0;
    pair->bda->setPriorityChanger([&](Thread&, Thread::_PolicyType, Thread::_PriorityType, int) {
        // The first call is the lowering, the second the restoring. Neither touches the thread, so
        // the reported failure leaves no lowered thread behind for later tests.
        return ++calls == 1 ? Thread::ThreadResult_Success : Thread::ThreadResult_Failure;
    });
    tollan_test::LogCapture log;
    for (Bytes const& m : messages)
        ASSERT_EQ(pair->receive(m), BulkMsgType_BulkDump);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(log.contains("error : can't restore the thread's priority !")) << log.text();
    // The flag goes down even though restoring failed.
    EXPECT_FALSE(pair->bda->isPriorityChanged());
    EXPECT_TRUE(pair->stored(cs::ContType_Voice, userBankVoiceNumber).has_value());
}

// A footer for 0F 00 goes to the edit buffer and to no bank, so it counts as an ordinary dump: it
// gets 7 and 8 instead of 1 and 2, and the priority is not touched.
TEST_F(BulkAssistant, AnEditBufferFooterKeepsTheReceivingMessage) {
    std::vector<Bytes> const messages = editedVoice();
    ASSERT_EQ(messages.size(), 26u);
    int calls = 0;
    pair->bda->setPriorityChanger([&](Thread&, Thread::_PolicyType, Thread::_PriorityType, int) {
        ++calls;
        return Thread::ThreadResult_Success;
    });
    for (Bytes const& m : messages)
        ASSERT_EQ(pair->receive(m), BulkMsgType_BulkDump);
    // 26 dumps leave 51 ids with a 7 open, and the closing 8 makes 52.
    std::vector<UINT16> expected = receivingIds(26);
    expected.push_back(ids::MessageId_ReceivingEnd);
    EXPECT_EQ(ids(), expected);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(pair->bda->temporaryModel(), nullptr);
}

// The block 11 00 00 comes alone, with no header and no data, and still opens 1 where other dumps
// open 7. The two changer calls are the lowering and the restoring.
TEST_F(BulkAssistant, AStoreBlockOpensTheKeepPowerOnMessage) {
    int calls = 0;
    pair->bda->setPriorityChanger([&](Thread& t, Thread::_PolicyType p, Thread::_PriorityType l, int o) {
        ++calls;
        return t.change(p, l, o);
    });
    ASSERT_EQ(pair->receive(bda_test::bulkDumpMessage(0x11, 0x00, 0x00, {})), BulkMsgType_BulkDump);
    EXPECT_EQ(ids(), (std::vector<UINT16>{ids::MessageId_KeepPowerOn, ids::MessageId_KeepPowerOnEnd}));
    EXPECT_EQ(calls, 2);
}

TEST_F(BulkAssistant, AStrayBlockClosesTheReceivingMessageAndTheSequenceGoesOn) {
    std::vector<Bytes> const messages = userBankVoice();
    ASSERT_EQ(messages.size(), 26u);
    // The header and three blocks, which leaves 22 messages of the sequence to come.
    for (std::size_t i = 0; i < 4; ++i)
        ASSERT_EQ(pair->receive(messages[i]), BulkMsgType_BulkDump);
    // Kept for a comparison of pointers: the same model has to carry on, not a new one.
    CMA_tollan::TemporaryCoreModel* const model = pair->bda->temporaryModel();
    ASSERT_NE(model, nullptr);
    ids().clear();
    tollan_test::LogCapture log;
    // 40 05 00 is no block of the normal voice.
    EXPECT_EQ(pair->receive(bda_test::bulkDumpMessage(0x40, 0x05, 0x00, Bytes(10, 1))), BulkMsgType_BulkDump);
    EXPECT_TRUE(log.contains("error : not found block [ 40, 05, 00 ]\n")) << log.text();
    // The first 8 closes the block before; the stray one then gets a 7 and an 8 of its own. No
    // error id follows, so the log line is what tells of the unknown address.
    EXPECT_EQ(ids(), (std::vector<UINT16>{ids::MessageId_ReceivingEnd, ids::MessageId_Receiving,
                                          ids::MessageId_ReceivingEnd}));
    EXPECT_EQ(pair->bda->currentMessageId(), 0u);
    // No init: the model and the header stay for the rest of the sequence.
    EXPECT_EQ(pair->bda->temporaryModel(), model);
    EXPECT_TRUE(pair->bda->table()->currentHeader().isSameAddress(0x0E, 0x0A, 0x05));
    // Index 4 is the next block in order, so the rest arrives as if nothing had come between.
    for (std::size_t i = 4; i < messages.size(); ++i)
        ASSERT_EQ(pair->receive(messages[i]), BulkMsgType_BulkDump);
    EXPECT_EQ(std::vector<UINT16>(ids().end() - 2, ids().end()),
              (std::vector<UINT16>{ids::MessageId_KeepPowerOn, ids::MessageId_KeepPowerOnEnd}));
    EXPECT_TRUE(pair->stored(cs::ContType_Voice, userBankVoiceNumber).has_value());
}

// Unlike a stray block, a block that is known but cannot be taken ends the sequence: id 17 follows
// and the temporary model is dropped.
TEST_F(BulkAssistant, ARefusedBlockDropsTheSequence) {
    std::vector<Bytes> const messages = userBankVoice();
    ASSERT_EQ(messages.size(), 26u);
    for (std::size_t i = 0; i < 4; ++i)
        ASSERT_EQ(pair->receive(messages[i]), BulkMsgType_BulkDump);
    ids().clear();
    // A block of the right address and the wrong size.
    Bytes const cut = bda_test::bulkDumpMessage(0x40, 0x00, 0x00, Bytes(3, 1));
    // Still BulkDump: the result names the kind of message, and the failure shows in the ids.
    EXPECT_EQ(pair->receive(cut), BulkMsgType_BulkDump);
    EXPECT_EQ(ids(), (std::vector<UINT16>{ids::MessageId_ReceivingEnd, ids::MessageId_Receiving,
                                          ids::MessageId_ReceivingEnd, ids::MessageId_Error}));
    EXPECT_EQ(pair->bda->temporaryModel(), nullptr);
    // The footer of the dropped sequence finds no header.
    ids().clear();
    // The footer gives the same result as in a complete sequence, so the missing file is what
    // shows that nothing was stored.
    EXPECT_EQ(pair->receive(messages.back()), BulkMsgType_BulkDump);
    EXPECT_FALSE(pair->stored(cs::ContType_Voice, userBankVoiceNumber).has_value());
}

TEST_F(BulkAssistant, DumpsFromPorts1And5AreRepeatedToPort4) {
    // This dump is complete by itself, so the same bytes can be sent on each port without opening
    // a sequence.
    Bytes const system = systemCommon();
    ASSERT_FALSE(system.empty());
    // What the bridge has to send after one dump on the port: nothing, the same bytes again, or
    // the acknowledgement in their place.
    struct Row {
        DevicePortNum port;
        std::vector<bda_test::RecordingBulkBridge::Sent> sent;
    };
    // The low nibble of the third byte is the device; the setting is 16 here, which goes into
    // messages as 0.
    Bytes const acknowledge = {0xF0, 0x43, 0x60, 0x02, 0xF7};
    std::vector<Row> const rows = {
        {DevicePort_Editor, {}},
        {DevicePort_Job, {{system, DevicePort_Acknowledge}}},
        {DevicePort_Acknowledge, {{acknowledge, DevicePort_Acknowledge}}},
        {DevicePort_TestOnly, {{system, DevicePort_Acknowledge}}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.port);
        pair->bridge->sent.clear();
        ids().clear();
        EXPECT_EQ(pair->receive(system, row.port), BulkMsgType_BulkDump);
        ASSERT_EQ(pair->bridge->sent.size(), row.sent.size());
        for (std::size_t i = 0; i < row.sent.size(); ++i) {
            EXPECT_EQ(pair->bridge->sent[i].bytes, row.sent[i].bytes);
            EXPECT_EQ(pair->bridge->sent[i].port, row.sent[i].port);
        }
        EXPECT_EQ(ids(), (std::vector<UINT16>{ids::MessageId_Receiving, ids::MessageId_ReceivingEnd}));
    }
    // A refused message is not repeated.
    pair->bridge->sent.clear();
    // Adding 1 and keeping seven bits gives a wrong checksum that is still a data byte: 7F becomes
    // 00 and not 80.
    EXPECT_EQ(pair->receive(withChecksum(system, static_cast<UINT8>((system[system.size() - 2] + 1) & 0x7F)),
                            DevicePort_Job),
              BulkMsgType_CheckSumError);
    EXPECT_TRUE(pair->bridge->sent.empty());
}

TEST_F(BulkAssistant, TheAcknowledgementCarriesTheDeviceNumber) {
    // Set before systemCommon, whose request has to carry the same 5 to be answered.
    pair->setDeviceNumber(5);
    Bytes const system = systemCommon(5);
    ASSERT_FALSE(system.empty());
    ASSERT_EQ(system[2], 0x05);
    pair->bridge->sent.clear();
    ASSERT_EQ(pair->receive(system, DevicePort_Acknowledge), BulkMsgType_BulkDump);
    ASSERT_EQ(pair->bridge->sent.size(), 1u);
    EXPECT_EQ(pair->bridge->sent[0].port, DevicePort_Acknowledge);
    // 60 with device 5 in the low nibble is 65.
    EXPECT_EQ(pair->bridge->sent[0].bytes, (Bytes{0xF0, 0x43, 0x65, 0x02, 0xF7}));
}

TEST_F(BulkAssistant, AMixingVoiceStoreOverTheLimitIsReportedWith19) {
    // The scripted answer carries 256, the number at which the address rows found the store full,
    // so no contents have to be added.
    pair->server->script(cs::EvtTyp_GetSequencerVoiceSum, {1, 0, 256});
    // A mixing voice as a file: no name, four data bytes.
    Bytes const payload = {0x00, 0x00, 0x00, 0x05, 0x00, 0x01, 0x02, 0x03, 0x04};
    ASSERT_EQ(pair->receive(bda_test::bulkDumpMessage(0x0C, 0x10, 0x00, payload)), BulkMsgType_BulkDump);
    // The data alone raises no error although the store is full; its 7 stays open until the next
    // message.
    EXPECT_EQ(ids(), (std::vector<UINT16>{ids::MessageId_Receiving}));
    ASSERT_EQ(pair->receive(bda_test::bulkDumpMessage(0x11, 0x00, 0x00, {})), BulkMsgType_BulkDump);
    // The 19 comes after the 2: the keep-power-on message is closed before the failure is shown.
    EXPECT_EQ(ids(), (std::vector<UINT16>{ids::MessageId_Receiving, ids::MessageId_ReceivingEnd,
                                          ids::MessageId_KeepPowerOn, ids::MessageId_KeepPowerOnEnd,
                                          ids::MessageId_MixingVoiceFull}));
}

TEST_F(BulkAssistant, NoDumpIsTakenWhileAFileIsLoadedOrSaved) {
    Bytes const system = systemCommon();
    ASSERT_FALSE(system.empty());
    auto& block = pair->system().system.param8;
    UINT8 const first = AssistantPair::read(block, 0);
    Bytes changed = bda_test::bulkPayloadOf(system);
    // Differs from the present value in either case, 0 becoming 1 and anything else 0, so a dump
    // taken in spite of the flag would show in the block.
    changed[0] = static_cast<UINT8>(first == 0 ? 1 : 0);
    Bytes const dump = bda_test::bulkDumpMessage(0x00, 0x00, 0x00, changed);

    pair->server->script(cs::EvtTyp_RequestLoadSaveFlag, {1});
    pair->bridge->sent.clear();
    {
        // Each message has a capture of its own, so the line of one can't satisfy the check of the
        // other.
        tollan_test::LogCapture log;
        // Classified as usual and then dropped before it gets an id. The job port is used because
        // a dump taken there would also be repeated to port 4.
        EXPECT_EQ(pair->receive(dump, DevicePort_Job), BulkMsgType_BulkDump);
        EXPECT_TRUE(log.contains("error : can't receive bulk while loding/saving file !\n")) << log.text();
    }
    {
        tollan_test::LogCapture log;
        EXPECT_EQ(pair->receive(bda_test::bulkRequestMessage(0x00, 0x00, 0x00)), BulkMsgType_BulkRequest);
        EXPECT_TRUE(log.contains("error : can't receive bulk while loading/saving file !\n")) << log.text();
    }
    EXPECT_EQ(AssistantPair::read(block, 0), first);
    EXPECT_TRUE(pair->bridge->sent.empty());
    EXPECT_TRUE(ids().empty());

    // The same dump goes in once the flag is 0, so the flag alone kept it out.
    pair->server->script(cs::EvtTyp_RequestLoadSaveFlag, {0});
    EXPECT_EQ(pair->receive(dump), BulkMsgType_BulkDump);
    EXPECT_EQ(AssistantPair::read(block, 0), changed[0]);
}

// ---- requests ------------------------------------------------------------------------------------------

TEST_F(BulkAssistant, ARequestIsAnsweredUnderTheTransmittingMessage) {
    Bytes const request = bda_test::bulkRequestMessage(0x00, 0x00, 0x00);
    // The answer leaves through the port its request came in by, so a job's request and the
    // editor's are told apart by the port alone.
    for (DevicePortNum port : {DevicePort_Editor, DevicePort_Job}) {
        SCOPED_TRACE(port);
        pair->bridge->sent.clear();
        ids().clear();
        EXPECT_EQ(pair->receive(request, port), BulkMsgType_BulkRequest);
        ASSERT_EQ(pair->bridge->sent.size(), 1u);
        EXPECT_EQ(pair->bridge->sent[0].port, port);
        // 52 data bytes in a frame of 12: five bytes up to the model, two of count, three of
        // address, the checksum and F7.
        EXPECT_EQ(pair->bridge->sent[0].bytes.size(), 52u + 12u);
        EXPECT_EQ(ids(), (std::vector<UINT16>{ids::MessageId_Transmitting, ids::MessageId_TransmittingEnd}));
    }
}

// Classification and mode test run for this port too, and just the answer is left out: an accepted
// request passes without a 9, a refused one still publishes 18.
TEST_F(BulkAssistant, ARequestFromPort5IsTestedButNotAnswered) {
    pair->bridge->sent.clear();
    EXPECT_EQ(pair->receive(bda_test::bulkRequestMessage(0x00, 0x00, 0x00), DevicePort_TestOnly),
              BulkMsgType_BulkRequest);
    EXPECT_TRUE(pair->bridge->sent.empty());
    EXPECT_TRUE(ids().empty());
    // Refused by the mode test, it is reported all the same.
    EXPECT_EQ(pair->receive(bda_test::bulkRequestMessage(0x0E, 0x0F, 0x00), DevicePort_TestOnly),
              BulkMsgType_BulkRequest);
    EXPECT_EQ(ids(), (std::vector<UINT16>{ids::MessageId_ModeError}));
}

TEST_F(BulkAssistant, ARequestOfNoBlockOrRefusedByTheModeIsReported) {
    pair->bridge->sent.clear();
    {
        tollan_test::LogCapture log;
        EXPECT_EQ(pair->receive(bda_test::bulkRequestMessage(0x40, 0x00, 0x00)), BulkMsgType_BulkRequest);
        EXPECT_TRUE(log.contains("error : not found address ! [ 40 00 00 ]\n")) << log.text();
        // The address is looked up under the transmitting message, so 9 and 10 are published
        // before the error.
        EXPECT_EQ(ids(), (std::vector<UINT16>{ids::MessageId_Transmitting, ids::MessageId_TransmittingEnd,
                                              ids::MessageId_Error}));
    }
    ids().clear();
    // In the multi state the mode test refuses 0E 0F 00 before the transmitting message is opened,
    // which leaves 18 as the one id.
    pair->toMultiState();
    {
        tollan_test::LogCapture log;
        EXPECT_EQ(pair->receive(bda_test::bulkRequestMessage(0x0E, 0x0F, 0x00)), BulkMsgType_BulkRequest);
        EXPECT_TRUE(log.contains("error : mode error...!\n")) << log.text();
        EXPECT_EQ(ids(), (std::vector<UINT16>{ids::MessageId_ModeError}));
    }
    // Covers both requests, as the list is not cleared between them.
    EXPECT_TRUE(pair->bridge->sent.empty());
}

// ---- the bridge and the message model -----------------------------------------------------------------

TEST_F(BulkAssistant, TheBridgeRegistersItselfWithTheAssistant) {
    EXPECT_EQ(pair->bda->bridge(), pair->bridge.get());
    {
        // A bridge takes over when it is constructed, and the answer then goes to it alone. The
        // first one has to be registered again before this scope ends, or the assistant would keep
        // a pointer to a destroyed bridge.
        bda_test::RecordingBulkBridge second(pair->bda.get());
        EXPECT_EQ(pair->bda->bridge(), &second);
        pair->bridge->sent.clear();
        EXPECT_EQ(pair->receive(bda_test::bulkRequestMessage(0x00, 0x00, 0x00)), BulkMsgType_BulkRequest);
        EXPECT_EQ(second.sent.size(), 1u);
        EXPECT_TRUE(pair->bridge->sent.empty());
        // Gone without unregistering: the editor core registers the next one.
        pair->bda->registerBDABridge(pair->bridge.get());
    }
    tollan_test::LogCapture log;
    // With a null assistant the constructor logs and does no more; the bridge registered before
    // stays in place.
    bda_test::RecordingBulkBridge orphan(nullptr);
    EXPECT_TRUE(log.contains("error : bridge without a bulk dump assistant, nothing registered !\n"))
        << log.text();
    EXPECT_EQ(pair->bda->bridge(), pair->bridge.get());
}

TEST_F(BulkAssistant, WithoutABridgeADumpFailsAndNothingIsRepeated) {
    // Fetched while there is a bridge, since the answer is read from it.
    Bytes const system = systemCommon();
    ASSERT_FALSE(system.empty());
    // Null takes the bridge away from the assistant. The recording bridge itself lives on, so its
    // list can still be checked.
    pair->bda->registerBDABridge(nullptr);
    tollan_test::LogCapture log;
    // With a bridge, a dump on the job port would be repeated to port 4. Here it ends in error id
    // 17, and the result is BulkDump all the same.
    EXPECT_EQ(pair->receive(system, DevicePort_Job), BulkMsgType_BulkDump);
    EXPECT_TRUE(log.contains("error : bda bridge is NULL !\n")) << log.text();
    EXPECT_EQ(ids(), (std::vector<UINT16>{ids::MessageId_Receiving, ids::MessageId_ReceivingEnd,
                                          ids::MessageId_Error}));
    EXPECT_TRUE(pair->bridge->sent.empty());
}

TEST(BulkAssistantMessageModel, WithoutAMessageModelNoIdIsPublished) {
    contenttest::TempDir dir;
    // With false the assistant gets no model, while the pair still serves one and records its ids,
    // so an id that did get out would be seen.
    AssistantPair p(dir / "side", false);
    EXPECT_FALSE(p.bda->messageModel()->hasModel());
    EXPECT_EQ(p.receive(withChecksum(goldenHeader, 0)), BulkMsgType_CheckSumError);
    p.setDeviceNumber(deviceOff);
    EXPECT_EQ(p.receive(goldenHeader), BulkMsgType_DeviceNumberOff);
    // Goes through the controller's event port to the normal voice job, which returns 2 because
    // the device number is off.
    EXPECT_EQ(p.dispatch(CMA_tollan::EvtTyp_JobNormalVoiceBulk), std::optional<UINT8>(2));
    EXPECT_TRUE(p.idLog->ids.empty());
    // The assistant still keeps track of what it would have shown.
    EXPECT_EQ(p.bda->currentMessageId(), ids::MessageId_DeviceNumberOff);
}

TEST(BulkAssistantMessageModel, TheAssistantWritesIntoTheServedModel) {
    contenttest::TempDir dir;
    AssistantPair p(dir / "side");
    ASSERT_TRUE(p.bda->messageModel()->hasModel());
    // The same object on both sides: the assistant attaches to the served model and does not make
    // one of its own.
    EXPECT_EQ(p.bda->messageModel()->get()->getModel(), p.messageServer->getModel());
    p.bda->showMsg(ids::MessageId_Receiving);
    p.bda->showMsg(ids::MessageId_Transmitting);
    p.bda->showMsg(ids::MessageId_KeepPowerOn);
    p.bda->showMsg(ids::MessageId_Error);
    // Four calls give seven ids, because opening a message first closes the one before: 9 is
    // preceded by 8, 1 by 10 and 17 by 2.
    EXPECT_EQ(p.idLog->ids, (std::vector<UINT16>{7, 8, 9, 10, 1, 2, 17}));
}

TEST(BulkAssistantLifetime, AnAssistantGoneInTheMiddleOfASequenceLeavesNothingBehind) {
    contenttest::TempDir dir;
    AssistantPair p(dir / "side");
    // Opens a sequence, so that the assistant is destroyed while it has a temporary model.
    ASSERT_EQ(p.receive(bda_test::bulkDumpMessage(0x0E, 0x0A, 0x05, {})), BulkMsgType_BulkDump);
    ASSERT_NE(p.bda->temporaryModel(), nullptr);
    // The bridge goes before the assistant, as in the pair's destructor, which later finds both
    // pointers empty.
    p.bridge.reset();
    p.bda.reset();
    // The all-bulk job's updater left the editor-state block with it.
    p.setAllBulkFlag(1);
    // The block belongs to the controller and outlives the assistant. An updater still attached to
    // it would be called by these writes with a pointer to a job that is gone.
    p.setAllBulkFlag(0);
    EXPECT_EQ(p.allBulkFlag(), 0);
}

} // namespace bda_assistant_unit_test
