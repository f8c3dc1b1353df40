/*
 * Checks what a client call turns into: the event number and slots that are sent, whether a reply
 * is asked for, and which result the caller gets. A recording port takes the place of the job
 * server and answers from a table keyed by event, so requests and answers travel the real
 * in-process transport. Other tests run without that port to fix the fallbacks, or start real
 * models under the same manager to follow reference counts and the order of flag and request. The
 * payload codec is tested at the end on bare memory holders.
 */
#include "instrument/controller/ClientInterface.h"

#include "ControllerTestSupport.h"
#include "RecordingAssistantPortDouble.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/jobs/JobPayload.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/model/WaveParameterModel.h"
#include "services/events/MemoryHolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using cma_client_test::RecordingAssistantPortDouble;
using CMA_tollan::ClientInterface;
using EvtSrv_tollan::MemoryHolder;
namespace jp = CMA_tollan::jobpayload;

// The in-process transport without the pauses between connection attempts, so
// that a missing server is reported at once.
std::unique_ptr<EvtSrv_tollan::EventPortManager> clientTestManager() {
    // The options refer to the rows by address and a separate count, so the array is static to
    // outlive this function and the count must follow its length.
    static constexpr EvtSrv_tollan::EventPortManager::TransportRow rows[] = {
        {"EVTSRV_STOP_DIRECT", &cma_controller_test::createDirect}};
    EvtSrv_tollan::EventPortManager::Options options;
    options.transports = rows;
    options.transportsCount = 1;
    options.sleep = [](SINT32) {};
    return std::make_unique<EvtSrv_tollan::EventPortManager>(std::move(options));
}

// Members are destroyed in reverse order: the client goes first, then the port it talks to, and
// the manager that both were built on goes last.
class ClientInterfaceTest : public ::testing::Test {
protected:
    ClientInterfaceTest() : manager(clientTestManager()) {}

    // The stand-in first, so that the interface finds it when it connects.
    void withAssistant() {
        assistant = std::make_unique<RecordingAssistantPortDouble>(manager.get());
        // ASSERT_EQ may only stand in a function returning void, so this step cannot move into the
        // constructor.
        ASSERT_EQ(assistant->published, 1u);
        client = std::make_unique<ClientInterface>(manager.get(), "Port_ClientInterfaceTest");
    }
    // The second argument, the client's own port name, may be null; requests then find no server,
    // while models can still be looked up or built.
    void withoutAssistant() { client = std::make_unique<ClientInterface>(manager.get(), nullptr); }

    // Valid only after at least one request has arrived, so tests assert on the count or the
    // return value first.
    RecordingAssistantPortDouble::Received const& last() const { return assistant->received.back(); }

    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<RecordingAssistantPortDouble> assistant;
    std::unique_ptr<ClientInterface> client;
};

// The numbers are what travels between client and job server, and the tests below spell them out
// as literals. Changing one breaks both sides' agreement even if every name still compiles.
TEST(JobEventNumbers, EveryJobEventHasItsFixedNumber) {
    struct Row {
        char const* name;
        UINT32 value;
        UINT32 expected;
    };
    using namespace CMA_tollan;
    Row const rows[] = {
        {"GetInfoFromSystemModel", EvtTyp_GetInfoFromSystemModel, 0},
        {"GetInfoFromMultiModel", EvtTyp_GetInfoFromMultiModel, 1},
        {"GetInfoFromVoiceModel", EvtTyp_GetInfoFromVoiceModel, 2},
        {"GetInfoFromWaveModel", EvtTyp_GetInfoFromWaveModel, 3},
        {"StoreOfSystem", EvtTyp_StoreOfSystem, 10},
        {"StoreOfMix", EvtTyp_StoreOfMix, 11},
        {"StoreOfMixVoice", EvtTyp_StoreOfMixVoice, 12},
        {"StoreOfVoice", EvtTyp_StoreOfVoice, 13},
        {"ReflectOfSystem", EvtTyp_ReflectOfSystem, 15},
        {"ReflectOfMulti", EvtTyp_ReflectOfMulti, 16},
        {"ReflectOfVoice", EvtTyp_ReflectOfVoice, 17},
        {"ReflectOfWaveform", EvtTyp_ReflectOfWaveform, 18},
        {"ReflectOfMultiAtPreStore", EvtTyp_ReflectOfMultiAtPreStore, 19},
        {"ReflectOfVoiceAtPreStore", EvtTyp_ReflectOfVoiceAtPreStore, 20},
        {"ReflectOfMultiCommonBlock", EvtTyp_ReflectOfMultiCommonBlock, 25},
        {"ReflectOfMultiPartBlock", EvtTyp_ReflectOfMultiPartBlock, 26},
        {"ReflectOfDemoCommonBlock", EvtTyp_ReflectOfDemoCommonBlock, 27},
        {"ReflectOfDemoPartBlock", EvtTyp_ReflectOfDemoPartBlock, 28},
        {"RecallCompareOfMulti", EvtTyp_RecallCompareOfMulti, 30},
        {"RecallCompareOfVoice", EvtTyp_RecallCompareOfVoice, 31},
        {"RecallCompareOfMultiAtPreStore", EvtTyp_RecallCompareOfMultiAtPreStore, 32},
        {"RecallCompareOfVoiceAtPreStore", EvtTyp_RecallCompareOfVoiceAtPreStore, 33},
        {"GetProgramNumberForAppointPart", EvtTyp_GetProgramNumberForAppointPart, 40},
        {"UserWaveformReload", EvtTyp_UserWaveformReload, 50},
        {"ExecInsEffAllOff", EvtTyp_ExecInsEffAllOff, 60},
        {"ExecArpSwAllOff", EvtTyp_ExecArpSwAllOff, 61},
        {"StopAll", EvtTyp_StopAll, 71},
        {"StopArpeggio", EvtTyp_StopArpeggio, 72},
        {"JobVoiceInit_Normal", EvtTyp_JobVoiceInit_Normal, 80},
        {"JobVoiceInit_Drum", EvtTyp_JobVoiceInit_Drum, 81},
        {"JobMixInit", EvtTyp_JobMixInit, 90},
        {"JobSystemBulk", EvtTyp_JobSystemBulk, 100},
        {"JobMixBulk", EvtTyp_JobMixBulk, 101},
        {"JobNormalVoiceBulk", EvtTyp_JobNormalVoiceBulk, 102},
        {"JobDrumVoiceBulk", EvtTyp_JobDrumVoiceBulk, 103},
        {"JobAllBulk", EvtTyp_JobAllBulk, 104},
    };
    for (auto const& r : rows)
        EXPECT_EQ(r.value, r.expected) << r.name;
    // The holders built by hand in the tests below use this same size.
    EXPECT_EQ(JobEventHolderSize, 996u);
    EXPECT_STREQ(CmaEventPortName, "Port_CoreModelandAssistant");
    EXPECT_STREQ(CmaToMmsEventPortName, "Port_CmaToMms");
}

TEST_F(ClientInterfaceTest, ReflectMultiWithReplyAnswersTheJobsResultByte) {
    withAssistant();
    // An answer holds the delivery result, the job's result byte and any further reply values.
    // Here delivery succeeds with 1 and the job says 24; with a reply the caller gets the 24.
    assistant->answers[CMA_tollan::EvtTyp_ReflectOfMulti] = {1, 24, {}};
    EXPECT_EQ(client->reflectMulti(5, true), 24u);
    ASSERT_EQ(assistant->received.size(), 1u);
    EXPECT_EQ(last().event, 16u);
    // The first slot tells the kinds of multi apart: 1 here, 21 for a preset and 22 for an initial
    // multi in the next test. The number and a closing 1 follow.
    EXPECT_EQ(last().slots, (std::vector<UINT32>{1, 5, 1}));
    EXPECT_TRUE(last().withReply);
}

TEST_F(ClientInterfaceTest, ReflectPresetMultiWithoutReplyAnswersTheDeliveryResult) {
    withAssistant();
    // The job's byte would be 24; without a reply only the delivery counts.
    assistant->answers[CMA_tollan::EvtTyp_ReflectOfMulti] = {1, 24, {}};
    EXPECT_EQ(client->reflectPresetMulti(300, false), 1u);
    // 300 does not fit in a byte, so this also shows that the number travels in a wide slot and is
    // not cut to 44.
    EXPECT_EQ(last().slots, (std::vector<UINT32>{21, 300, 1}));
    EXPECT_FALSE(last().withReply);
    EXPECT_EQ(client->reflectInitialMulti(7, false), 1u);
    EXPECT_EQ(last().slots, (std::vector<UINT32>{22, 7, 1}));
}

// A failed delivery wins over the reply: the table offers result byte 0, but the caller gets the
// 15 of the delivery, since no job has filled in that byte.
TEST_F(ClientInterfaceTest, AnEventNoJobAnswersComesBackAs15EvenWithAReply) {
    withAssistant();
    assistant->answers[CMA_tollan::EvtTyp_ReflectOfMulti] = {15, 0, {}};
    EXPECT_EQ(client->reflectMulti(5, true), 15u);
}

// Index 14 becomes the bank pair (63, 40). The table further down has index 9 as (63, 9) and index
// 15 as (63, 60), so the pair must be looked up and cannot be computed from the index.
TEST_F(ClientInterfaceTest, StoreVoiceSendsTheBankPairOfItsIndexAndAlwaysAnswers1) {
    withAssistant();
    assistant->answers[CMA_tollan::EvtTyp_StoreOfVoice] = {15, 0, {}};
    // The delivery result is 15 here, yet the call answers 1: for a bank index within the table it
    // does not tell the caller whether the store was delivered.
    EXPECT_EQ(client->storeVoice(14, 3), 1u);
    EXPECT_EQ(last().event, 13u);
    EXPECT_EQ(last().slots, (std::vector<UINT32>{63, 40, 3}));
    EXPECT_FALSE(last().withReply);
}

// Three calls hide a missing server behind a 1, while the others pass on the delivery result 15.
// Callers can rely on the answer only for the second group.
TEST_F(ClientInterfaceTest, StoreVoiceWithoutAServerStillAnswers1) {
    withoutAssistant();
    EXPECT_EQ(client->storeVoice(14, 3), 1u);
    EXPECT_EQ(client->jobVoiceInitNormal(1, 0, 0, 0xFF), 1u);
    EXPECT_EQ(client->jobVoiceInitDrum(1, 0, 0, 0, 0), 1u);
    // The others report that nobody answered.
    EXPECT_EQ(client->storeUtility(), 15u);
    EXPECT_EQ(client->reflectMulti(5, true), 15u);
    EXPECT_EQ(client->jobMixInit(1, 0, 0, 0xFFFF, 3), 15u);
}

// Index 15 is the last valid one, so 16 is the first refused. The check comes before sending: the
// answer is 24 and the server never sees a request.
TEST_F(ClientInterfaceTest, ABankIndexBeyondTheTableIsRefusedAndNothingIsSent) {
    withAssistant();
    EXPECT_EQ(client->storeVoice(16, 3), 24u);
    EXPECT_EQ(client->storeMixVoice(0, 200, 3), 24u);
    EXPECT_TRUE(assistant->received.empty());
}

TEST_F(ClientInterfaceTest, GetVoiceContentsNumberWithoutAServerAnswers15AndNoNumber) {
    withoutAssistant();
    // Starting from 7 shows that the output is overwritten on failure too. 0xFFFFFFFF marks "no
    // number", since 0 is itself a possible content number.
    UINT32 number = 7;
    EXPECT_EQ(client->getVoiceContentsNumber(3, 2, number), 15u);
    EXPECT_EQ(number, 0xFFFFFFFFu);
}

TEST_F(ClientInterfaceTest, GetVoiceContentsNumberReadsTheNumberBehindTheResult) {
    withAssistant();
    // The reply carries the result byte in its first slot and the content number in the next one.
    assistant->answers[CMA_tollan::EvtTyp_GetProgramNumberForAppointPart] = {1, 1, {0x01020304}};
    UINT32 number = 0;
    EXPECT_EQ(client->getVoiceContentsNumber(3, 2, number), 1u);
    EXPECT_EQ(number, 0x01020304u);
    EXPECT_EQ(last().event, 40u);
    // A leading 1 is sent before the two arguments.
    EXPECT_EQ(last().slots, (std::vector<UINT32>{1, 3, 2}));
    EXPECT_TRUE(last().withReply);
}

TEST_F(ClientInterfaceTest, GetVoiceContentsNumberReversesAReplyMarkedReversed) {
    withAssistant();
    // The last member marks the reply as byte-reversed. The client has to turn the number back;
    // without that it would read 0x04030201.
    assistant->answers[CMA_tollan::EvtTyp_GetProgramNumberForAppointPart] = {1, 1, {0x01020304}, true};
    UINT32 number = 0;
    EXPECT_EQ(client->getVoiceContentsNumber(0, 0, number), 1u);
    EXPECT_EQ(number, 0x01020304u);
}

// Delivery worked but the job answered 24 and wrote no number. The result byte is passed on, and
// the output shows the missing value instead of a 0 read past the end.
TEST_F(ClientInterfaceTest, GetVoiceContentsNumberWithAReplyCutShortGivesNoNumber) {
    withAssistant();
    assistant->answers[CMA_tollan::EvtTyp_GetProgramNumberForAppointPart] = {1, 24, {}};
    UINT32 number = 0;
    EXPECT_EQ(client->getVoiceContentsNumber(0, 0, number), 24u);
    EXPECT_EQ(number, 0xFFFFFFFFu);
}

// The final bool of the reflect, store and compare calls asks for a reply and is not sent as a
// slot: storeMix(9, true, true) sends just {9, 1}.
TEST_F(ClientInterfaceTest, EveryRequestSendsItsEventWithItsSlots) {
    withAssistant();
    struct Row {
        char const* what;
        std::function<UINT32(ClientInterface&)> call;
        UINT32 event;
        std::vector<UINT32> slots;
        bool withReply;
    };
    // The comparison calls go to the pre-store events, 20 for a voice and 32 for the multi switch,
    // not to 17 or 30. Calls without a flag for it, such as the init and bulk jobs, are sent
    // without a reply.
    Row const rows[] = {
        {"storeUtility", [](ClientInterface& c) { return c.storeUtility(); }, 10, {}, false},
        {"storeMix", [](ClientInterface& c) { return c.storeMix(9, true, true); }, 11, {9, 1}, true},
        {"storeMixVoice",
         [](ClientInterface& c) { return c.storeMixVoice(3, 9, 5); },
         12,
         {3, 63, 9, 5},
         false},
        {"storeMixVoice bank 15",
         [](ClientInterface& c) { return c.storeMixVoice(0, 15, 1); },
         12,
         {0, 63, 60, 1},
         false},
        {"reflectVoiceForComparison",
         [](ClientInterface& c) { return c.reflectVoiceForComparison(63, 8, 12, 4, true); },
         20,
         {63, 8, 12, 4, 1},
         true},
        {"reflectMultiCommon",
         [](ClientInterface& c) { return c.reflectMultiCommon(6, false, false); },
         25,
         {6, 0, 1},
         false},
        {"reflectMultiPart",
         [](ClientInterface& c) { return c.reflectMultiPart(15, true, true); },
         26,
         {15, 1},
         true},
        {"reflectDemoCommon",
         [](ClientInterface& c) { return c.reflectDemoCommon(2, false); },
         27,
         {2, 1},
         false},
        {"reflectDemoPart", [](ClientInterface& c) { return c.reflectDemoPart(11, true); }, 28, {11}, true},
        {"changeComparisonOfMulti",
         [](ClientInterface& c) { return c.changeComparisonOfMulti(1, true); },
         32,
         {1},
         true},
        {"reloadUserWaveform", [](ClientInterface& c) { return c.reloadUserWaveform(); }, 50, {}, false},
        {"jobVoiceInitNormal",
         [](ClientInterface& c) { return c.jobVoiceInitNormal(1, 0, 1, 0x81); },
         80,
         {1, 0, 1, 0x81},
         false},
        {"jobVoiceInitDrum",
         [](ClientInterface& c) { return c.jobVoiceInitDrum(0, 1, 0, 1, 72); },
         81,
         {0, 1, 0, 1, 72},
         false},
        {"jobMixInit",
         [](ClientInterface& c) { return c.jobMixInit(0, 1, 1, 0x8001, 2); },
         90,
         {0, 1, 1, 0x8001, 2},
         false},
        {"jobMixBulk", [](ClientInterface& c) { return c.jobMixBulk(); }, 101, {}, false},
        {"jobNormalVoiceBulk", [](ClientInterface& c) { return c.jobNormalVoiceBulk(); }, 102, {}, false},
        {"jobDrumVoiceBulk", [](ClientInterface& c) { return c.jobDrumVoiceBulk(); }, 103, {}, false},
        {"jobAllBulk", [](ClientInterface& c) { return c.jobAllBulk(); }, 104, {}, false},
        {"sendEvent", [](ClientInterface& c) { return c.sendEvent(true, 60, nullptr); }, 60, {}, true},
    };
    // Clearing the record for each row makes the size check prove that one call sends one event,
    // neither none nor two.
    for (auto const& r : rows) {
        assistant->received.clear();
        // Delivery result and job byte are both 1, so every row answers 1 whichever of the two its
        // call returns.
        assistant->answers[r.event] = {1, 1, {}};
        EXPECT_EQ(r.call(*client), 1u) << r.what;
        ASSERT_EQ(assistant->received.size(), 1u) << r.what;
        EXPECT_EQ(last().event, r.event) << r.what;
        EXPECT_EQ(last().slots, r.slots) << r.what;
        EXPECT_EQ(last().withReply, r.withReply) << r.what;
    }
}

// Unlike a plain bool flag, this switch is a number: 2 is refused with 24 before sending and is
// not treated as "on".
TEST_F(ClientInterfaceTest, AMultiCompareSwitchOtherThan0Or1IsRefusedUnsent) {
    withAssistant();
    EXPECT_EQ(client->changeComparisonOfMulti(2, true), 24u);
    EXPECT_TRUE(assistant->received.empty());
}

// The holder's first slot names the event and decides the outcome: no holder or an empty one gives
// 23, another event gives 0, and only ReflectOfVoice is sent on.
TEST_F(ClientInterfaceTest, ReflectForwardsAReflectVoiceHolder) {
    withAssistant();
    EXPECT_EQ(client->reflect(nullptr), 23u);
    MemoryHolder empty(996);
    EXPECT_EQ(client->reflect(&empty), 23u);

    MemoryHolder other(996);
    jp::writeU32(other, CMA_tollan::EvtTyp_ReflectOfWaveform);
    jp::writeU32(other, 1);
    EXPECT_EQ(client->reflect(&other), 0u);
    EXPECT_TRUE(assistant->received.empty());

    MemoryHolder in(996);
    jp::writeU32(in, CMA_tollan::EvtTyp_ReflectOfVoice);
    jp::writeU32(in, 500);
    jp::writeU32(in, 3);
    // The last field is a byte used as a flag: 7 goes in and 1 is sent.
    jp::writeU8(in, 7);
    EXPECT_EQ(client->reflect(&in), 1u);
    EXPECT_EQ(last().event, 17u);
    // The event number is taken off the front and becomes the event itself, so only the three
    // fields behind it are sent.
    EXPECT_EQ(last().slots, (std::vector<UINT32>{500, 3, 1}));
    EXPECT_FALSE(last().withReply);
}

TEST_F(ClientInterfaceTest, ReflectReadsAHolderMarkedReversedByteReversed) {
    withAssistant();
    // The mark only says how the content is to be read, so the test swaps the wide values itself
    // before writing: 0x00000102 goes in as 0x02010000 and has to be sent on as 0x102. The single
    // byte needs no swap.
    MemoryHolder in(EvtSrv_tollan::MemoryEndianReversed, 996);
    jp::writeU32(in, __builtin_bswap32(CMA_tollan::EvtTyp_ReflectOfVoice));
    jp::writeU32(in, __builtin_bswap32(0x00000102));
    jp::writeU32(in, __builtin_bswap32(5));
    jp::writeU8(in, 0);
    EXPECT_EQ(client->reflect(&in), 1u);
    EXPECT_EQ(last().slots, (std::vector<UINT32>{0x102, 5, 0}));
}

// A count beyond the sixteen parts is cut to 16, and the return value tells how many parts were
// handled.
TEST_F(ClientInterfaceTest, AVoiceVectorOfCount20HandlesTheSixteenParts) {
    withAssistant();
    assistant->answers[CMA_tollan::EvtTyp_GetInfoFromVoiceModel] = {1, 1, {16, 8, 2}};
    std::vector<CMA_tollan::VoiceParameterModel*> models;
    EXPECT_EQ(client->createClientVoiceParameterModel(models, 20), 16u);
    ASSERT_EQ(models.size(), 16u);
    for (UINT32 p = 0; p < 16; ++p) {
        ASSERT_NE(models[p], nullptr);
        EXPECT_EQ(models[p]->getPart(), p);
        EXPECT_EQ(models[p]->getElementSum(), 8u); // the reply's second value
        EXPECT_EQ(models[p]->getInsBlockSum(), 2u);
    }
    // One spec request for the whole call.
    EXPECT_EQ(assistant->events(), (std::vector<UINT32>{2}));
    // A count of 0 is a valid call: it answers 0 and empties the vector.
    EXPECT_EQ(client->createClientVoiceParameterModel(models, 0), 0u);
    EXPECT_TRUE(models.empty());
}

// Parts run from 0 to 15, so 16 is the first without a model. It is turned down before the model
// information is requested, and the pointer stays null.
TEST_F(ClientInterfaceTest, APartBeyondTheSixteenVoiceModelsGetsNoModel) {
    withAssistant();
    CMA_tollan::VoiceParameterModel* voice = nullptr;
    EXPECT_EQ(client->createClientVoiceParameterModel(voice, 16), 0u);
    EXPECT_EQ(voice, nullptr);
    EXPECT_EQ(client->getVceModel(16), nullptr);
    EXPECT_TRUE(assistant->received.empty());
}

// A result byte of 0 is a proper answer and must not be replaced by the delivery result 1.
TEST_F(ClientInterfaceTest, AMixStoreWithReplyAnswersTheJobsZero) {
    withAssistant();
    assistant->answers[CMA_tollan::EvtTyp_StoreOfMix] = {1, 0, {0}};
    EXPECT_EQ(client->storeMix(3, false, true), 0u);
    EXPECT_EQ(last().slots, (std::vector<UINT32>{3, 0}));
    // Without a reply the delivery result stands.
    EXPECT_EQ(client->storeMix(3, false, false), 1u);
}

// With no server to ask, a voice model gets 1 element and 2 insertion blocks, and a multi model 1
// part, 1 audio input part and 2 insertion blocks. The answer is 2 here, where no started model
// exists, against 1 in the sharing test below, where one is found.
TEST_F(ClientInterfaceTest, ModelSpecsFallBackToTheirDefaultsWithoutAnAnswer) {
    withoutAssistant();
    CMA_tollan::VoiceParameterModel* voice = nullptr;
    EXPECT_EQ(client->createClientVoiceParameterModel(voice, 4), 2u);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->getElementSum(), 1u);
    EXPECT_EQ(voice->getInsBlockSum(), 2u);
    // Every successful create call is matched by a destroy call for the same part, since these
    // models are not kept in the client's cache.
    client->destroyClientVoiceParameterModel(voice, 4);

    CMA_tollan::MultiParameterModel* multi = nullptr;
    EXPECT_EQ(client->createClientMultiParameterModel(multi), 2u);
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->getPartSum(), 1u);
    EXPECT_EQ(multi->getAudioInputPartSum(), 1u);
    EXPECT_EQ(multi->getInsertionSum(), 2u);
    client->destroyClientMultiParameterModel(multi);
}

TEST_F(ClientInterfaceTest, TheMultiSpecComesFromTheModelInformationReply) {
    withAssistant();
    // The first value is the part count, 16 instead of the default 1; the audio input and
    // insertion counts follow it.
    assistant->answers[CMA_tollan::EvtTyp_GetInfoFromMultiModel] = {1, 1, {16, 2, 2}};
    CMA_tollan::MultiParameterModel* multi = client->createClientMultiParameterModel();
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->getPartSum(), 16u);
    EXPECT_EQ(multi->getAudioInputPartSum(), 2u);
    EXPECT_EQ(multi->getInsertionSum(), 2u);
    client->destroyClientMultiParameterModel(multi);
}

// Here the server does answer, but its reply holds a result byte and no counts. The defaults must
// survive that, since zeros read from a short reply would make a model without parts.
TEST_F(ClientInterfaceTest, AReplyWithoutTheThreeCountsKeepsTheDefaults) {
    withAssistant();
    assistant->answers[CMA_tollan::EvtTyp_GetInfoFromMultiModel] = {1, 2, {}};
    CMA_tollan::MultiParameterModel* multi = client->createClientMultiParameterModel();
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->getPartSum(), 1u);
    EXPECT_EQ(multi->getInsertionSum(), 2u);
    client->destroyClientMultiParameterModel(multi);
}

TEST_F(ClientInterfaceTest, ProxiesOfOneModelAreSharedAndLiveUntilTheLastHolderReleases) {
    CMA_tollan::VoiceModelSpec const spec{16, 2, 8};
    // The model lives by its reference count, which starts at 1 for this test. It is handed to
    // releaseModel() at the end and is never deleted directly.
    auto* server = new CMA_tollan::VoiceParameterModel(manager.get(), 3, spec);
    // A client finds the model by this name, so the name's index must be the part that
    // getVceModel() is asked for.
    ASSERT_EQ(server->startAsServer(CMA_tollan::voiceParameterModelsName[3]), 1u);
    withoutAssistant();
    auto second = std::make_unique<ClientInterface>(manager.get(), nullptr);

    CMA_tollan::VoiceParameterModel* first = client->getVceModel(3);
    // Within one process the client gets the server object itself, not a copy, so a value stored
    // through either pointer is seen by both.
    EXPECT_EQ(first, server);
    EXPECT_EQ(client->getVceModel(3), first); // cached: no second reference
    EXPECT_EQ(server->getReferenceCount(), 2);
    EXPECT_EQ(second->getVceModel(3), first);
    // The count is now the test's own reference plus one for each of the two clients, however
    // often a client asks.
    EXPECT_EQ(server->getReferenceCount(), 3);

    CMA_tollan::VoiceParameterModel* found = nullptr;
    // This way of getting the model bypasses the cache and takes a further reference, which has to
    // be given back by the destroy call below and not by the client's destructor.
    EXPECT_EQ(second->createClientVoiceParameterModel(found, 3), 1u);
    EXPECT_EQ(found, server);
    second->destroyClientVoiceParameterModel(found, 3);

    // Destroying a client releases its cached reference: 3 becomes 2, then 1 after the second
    // client, which leaves the test's own.
    client.reset();
    EXPECT_EQ(server->getReferenceCount(), 2);
    second.reset();
    EXPECT_EQ(server->getReferenceCount(), 1);
    // releaseModel() answers the references that remain; 0 means this was the last one and the
    // pointer must not be used again.
    EXPECT_EQ(ModelSrv_tollan::ModelRoot::releaseModel(server), 0);
}

TEST_F(ClientInterfaceTest, DelAllModelReleasesEveryCachedModelOnce) {
    auto* server = new CMA_tollan::AdditionalParameterModel(manager.get());
    ASSERT_EQ(server->startAsServer(CMA_tollan::AdditionalParameterModel::ModelName), 1u);
    withoutAssistant();
    EXPECT_EQ(client->getAddModel(), server);
    EXPECT_EQ(server->getReferenceCount(), 2);
    // The test keeps its own reference throughout, so the count drops to 1 and the model outlives
    // the call.
    client->delAllModel();
    EXPECT_EQ(server->getReferenceCount(), 1);
    // The cache was emptied: the next use takes a fresh reference.
    EXPECT_EQ(client->getAddModel(), server);
    EXPECT_EQ(server->getReferenceCount(), 2);
    // If delAllModel() had left the old pointer in the cache, the steps since then would have
    // given a wrong count here.
    client.reset();
    EXPECT_EQ(server->getReferenceCount(), 1);
    ModelSrv_tollan::ModelRoot::releaseModel(server);
}

// Adds a running additional model, which holds the comparison flags, so the tests can watch what
// the client writes there besides what it sends.
class ClientInterfaceCompareTest : public ClientInterfaceTest {
protected:
    void SetUp() override {
        add = new CMA_tollan::AdditionalParameterModel(manager.get());
        // The model is started before withAssistant() builds the client, so it can be found by
        // name from the client's first use on.
        ASSERT_EQ(add->startAsServer(CMA_tollan::AdditionalParameterModel::ModelName), 1u);
        add->initialize(false);
        withAssistant();
    }
    void TearDown() override {
        // The client may hold a cached reference to the model, so it is destroyed first; the
        // release after it then gives back the last one, while the manager still exists.
        client.reset();
        ModelSrv_tollan::ModelRoot::releaseModel(add);
    }
    // Parameter 1 of the part's block is the comparison flag.
    UINT8 voiceCompareFlag(UINT32 part) {
        UINT8 v = 0;
        add->voice.parts[part].param8.get(v, 1, false);
        return v;
    }
    // In the multi block, index 6 is the comparison switch and index 0 the multi number.
    UINT8 multiLeaf(UINT32 index) {
        UINT8 v = 0;
        add->multi.param8.get(v, index, false);
        return v;
    }
    CMA_tollan::AdditionalParameterModel* add = nullptr;
};

TEST_F(ClientInterfaceCompareTest, BeginSetsThePartsFlagBeforeSendingAndFinishClearsItAfter) {
    // The probe runs while the request is being received and keeps what it saw. It can therefore
    // tell whether the flag was written before or after sending, which the final value alone
    // cannot.
    assistant->probe = [this] { return voiceCompareFlag(2) == 1; };
    EXPECT_EQ(client->beginComparisonOfVoice(2, true), 1u);
    EXPECT_EQ(last().event, 33u);
    // The slots are the switch and the part: {1, 2} begins the comparison and {0, 2} ends it.
    EXPECT_EQ(last().slots, (std::vector<UINT32>{1, 2}));
    EXPECT_TRUE(last().probe);
    // The flag surrounds both jobs: it is set before the first request and cleared only after the
    // second has been answered, so the job sees 1 each time. Part 1 stays at 0.
    EXPECT_EQ(voiceCompareFlag(2), 1u);
    EXPECT_EQ(voiceCompareFlag(1), 0u);

    EXPECT_EQ(client->finishComparisonOfVoice(2, true), 1u);
    EXPECT_EQ(last().slots, (std::vector<UINT32>{0, 2}));
    EXPECT_TRUE(last().probe); // still set while the job ran
    EXPECT_EQ(voiceCompareFlag(2), 0u);
}

// For the multi, comparing is only a state of the additional model: the switch goes to index 6 and
// the number 42 to index 0. No event goes out, and the answer is 1 with or without a reply asked
// for.
TEST_F(ClientInterfaceCompareTest, TheMultiCompareSwitchesWriteTheEditorStateAndSendNothing) {
    EXPECT_EQ(client->beginComparisonOfMulti(false), 1u);
    EXPECT_EQ(multiLeaf(6), 1u);
    EXPECT_EQ(client->finishComparisonOfMulti(true), 1u);
    EXPECT_EQ(multiLeaf(6), 0u);
    EXPECT_EQ(client->reflectMultiForComparison(42, false), 1u);
    EXPECT_EQ(multiLeaf(0), 42u);
    EXPECT_TRUE(assistant->received.empty());
}

TEST(JobPayloadCodec, RecordsReadBackWhatWasWrittenAndReverseUnderMark1) {
    MemoryHolder h(996);
    jp::MixInitRequest{1, 0, 1, 0xBEEF, 3}.write(h);
    jp::ReflectWaveformRequest{2, 7, 0x1234, 1}.write(h);
    // Five fields of the first record and four of the second make nine slots of 4 bytes, 36 in
    // all. Byte and 16-bit fields take a full slot as well.
    EXPECT_EQ(h.getSize(), 36u); // nine slots, one per field
    h.rewind();
    // The two records share one read position, so they must be read in the order they were
    // written.
    jp::MixInitRequest const mix = jp::MixInitRequest::read(h);
    EXPECT_EQ(mix.partMask, 0xBEEF);
    EXPECT_EQ(mix.audioMask, 3);
    jp::ReflectWaveformRequest const wave = jp::ReflectWaveformRequest::read(h);
    EXPECT_EQ(wave.element, 7u);
    EXPECT_EQ(wave.waveNumber, 0x1234);
    EXPECT_EQ(wave.waveSelect, 1);
    // Being exactly at the end shows that reading consumed as many slots as writing produced.
    EXPECT_TRUE(h.isEnd());

    // Under mark 1 wide fields are reversed, a byte field is not.
    h.setEndian(EvtSrv_tollan::MemoryEndianReversed);
    h.rewind();
    jp::MixInitRequest const reversed = jp::MixInitRequest::read(h);
    EXPECT_EQ(reversed.all, 1);
    // 0xBEEF is reversed within its own two bytes and gives 0xEFBE. Reversing the whole four-byte
    // slot would have moved those bytes out of the field.
    EXPECT_EQ(reversed.partMask, 0xEFBE);
}

TEST(JobPayloadCodec, AShortRequestReadsZerosWithoutReadingPastItsEnd) {
    MemoryHolder h(996);
    jp::writeU32(h, 9);
    h.rewind();
    // Only the first of the request's slots exists. The part reads 9, the rest read 0, and the
    // read position stops at the end of the holder instead of running on.
    jp::StoreMixVoiceRequest const r = jp::StoreMixVoiceRequest::read(h);
    EXPECT_EQ(r.part, 9u);
    EXPECT_EQ(r.msb, 0);
    EXPECT_EQ(r.program, 0);
    EXPECT_TRUE(h.isEnd());
}

TEST(JobPayloadCodec, TheResultTakesTheFirstByteAndKeepsSlotsBehindIt) {
    MemoryHolder reply(996);
    jp::writeU32(reply, 0);
    jp::writeU32(reply, 0xCAFEF00D);
    // The result is written into the first byte of the reply even though two slots are already
    // there; the second slot must stay as it was.
    jp::writeResult(reply, 24);
    EXPECT_EQ(jp::readResult(reply), 24);
    // Reading the result leaves the read position behind the whole first slot, not behind its one
    // byte, so the next read gets the second slot.
    EXPECT_EQ(jp::readU32(reply), 0xCAFEF00Du);

    MemoryHolder empty(996);
    EXPECT_EQ(jp::readResult(empty), 0);
    jp::writeResult(empty, 1);
    // In an empty holder the result makes a full slot of 4 bytes, so values added later start at
    // the next slot. Before that, an empty holder reads as result 0.
    EXPECT_EQ(empty.getSize(), 4u);
    EXPECT_EQ(jp::readResult(empty), 1);
}

} // namespace
