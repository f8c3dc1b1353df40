// The bulk jobs, dispatched by a real model controller to the bulk-dump assistant
// built next to it: the edit-buffer jobs with their requests, device numbers and
// the receive switch, the refusals, and the whole-memory transmission with its 2609
// requests, its flag in the editor-state model and its pacing.
#include "BulkAssistantTestSupport.h"

#include "services/testsupport/LogCapture.h"

#include <gtest/gtest.h>

namespace bda_job_test {

using namespace BDA_tollan;
using bda_assistant_test::AssistantPair;
using bda_assistant_test::PairFixture;
using bda_test::Bytes;
namespace ids = CMA_tollan::BDA_tollan;

// Turns the fixed-size request into the byte vector the expectations are written in.
Bytes requestBytes(BulkRequest const& r) {
    return Bytes(r.begin(), r.end());
}

// The whole memory's requests written out from the transmission's order alone.
std::vector<Bytes> expectedAllBulkAddresses() {
    // Built without calling the job, so that a wrong range or order in the job cannot repeat
    // itself in the expectation. The ranges add up to 384 + 32 + 2048 + 128 + 1 + 8 + 7 + 1 =
    // 2609.
    std::vector<Bytes> out;
    auto add = [&](UINT8 hi, UINT8 mid, UINT8 lo) { out.push_back({hi, mid, lo}); };
    // Three middle bytes with 128 low bytes each: positions 0 to 383.
    for (UINT8 mid : {0x0A, 0x0B, 0x0C})
        for (int lo = 0; lo <= 0x7F; ++lo)
            add(0x0C, mid, static_cast<UINT8>(lo));
    for (int lo = 0; lo <= 0x1F; ++lo)
        add(0x0C, 0x28, static_cast<UINT8>(lo));
    // 16 middle bytes with 128 low bytes each fill positions 416 to 2463; 11 00, for example, is
    // at 416 + 128 = 544.
    for (int m = 0; m <= 0xF; ++m)
        for (int lo = 0; lo <= 0x7F; ++lo)
            add(0x0C, static_cast<UINT8>(0x10 + m), static_cast<UINT8>(lo));
    for (int lo = 0; lo <= 0x7F; ++lo)
        add(0x0C, 0x50, static_cast<UINT8>(lo));
    add(0x0C, 0x7F, 0x00);
    for (int bank = 0; bank <= 7; ++bank)
        add(0x71, static_cast<UINT8>(bank), 0x00);
    // The order is not ascending: 09 comes after 0C, and 21 after 28. Sorting this list would
    // break the comparison by position.
    for (UINT8 mid : {0x0A, 0x0B, 0x0C, 0x09, 0x20, 0x28, 0x21})
        add(0x71, mid, 0x00);
    add(0x11, 0x01, 0x00);
    return out;
}

// Two records carry these tests: calls holds the requests the jobs submit, with port and result,
// and sent holds the messages that go out in answer. The ids list holds the message numbers
// reported on the way. Tests clear them after the setup and before the step they measure, so that
// counts and positions belong to that step.
class BulkJob : public PairFixture {
protected:
    std::vector<Bytes> submitted() const {
        std::vector<Bytes> out;
        for (auto const& c : pair->bda->calls)
            out.push_back(c.bytes);
        return out;
    }
};

// ---- the edit-buffer jobs -------------------------------------------------------------------------

TEST_F(BulkJob, Event102AtDevice3SendsTheVoiceBeingEditedAs26DumpsOnPort1) {
    // Runs with reception on and then off: the job has to work in both cases and leave the switch
    // as it found it.
    for (UINT8 receiveSwitch : {UINT8{1}, UINT8{0}}) {
        SCOPED_TRACE(int(receiveSwitch));
        pair->toVoiceState();
        pair->setDeviceNumber(3);
        pair->setReceiveSwitch(receiveSwitch);
        pair->bda->calls.clear();
        pair->bridge->sent.clear();
        ids().clear();

        // The value 1 means the job was taken and 2 that it failed, while an empty optional means
        // that no job answers to the event.
        ASSERT_EQ(pair->dispatch(CMA_tollan::EvtTyp_JobNormalVoiceBulk), std::optional<UINT8>(1));

        ASSERT_EQ(pair->bda->calls.size(), 1u);
        // The third byte is 20 with the device number in its low half, so device 3 gives 23; the
        // dumps sent in answer carry plain 03.
        EXPECT_EQ(pair->bda->calls[0].bytes, (Bytes{0xF0, 0x43, 0x23, 0x7F, 0x03, 0x0E, 0x0F, 0x00, 0xF7}));
        EXPECT_EQ(pair->bda->calls[0].port, DevicePort_Job);
        EXPECT_EQ(pair->bda->calls[0].result, BulkMsgType_BulkRequest);

        auto const& sent = pair->bridge->sent;
        // One header, the 24 blocks of the normal voice holder and one footer.
        ASSERT_EQ(sent.size(), 26u);
        auto const& holder = pair->bda->table()->holder(BulkTable::Holder_NVoice);
        ASSERT_EQ(holder.size(), 24u);
        for (std::size_t i = 0; i < sent.size(); ++i) {
            SCOPED_TRACE(i);
            Bytes const& m = sent[i].bytes;
            EXPECT_EQ(sent[i].port, DevicePort_Job);
            // Has to hold before the fixed positions below are read; 12 is the length of a message
            // without a body.
            ASSERT_GE(m.size(), 12u);
            EXPECT_EQ(Bytes(m.begin(), m.begin() + 5), (Bytes{0xF0, 0x43, 0x03, 0x7F, 0x03}));
            // The length is split into two 7-bit halves: 01 10, for instance, means 128 + 16 = 144
            // body bytes and a message of 156.
            UINT32 const count = (UINT32(m[5]) << 7) | m[6];
            ASSERT_EQ(m.size(), count + 12u);
            EXPECT_EQ(m[m.size() - 2], bda_test::independentCheckSum(m, 10, count));
            EXPECT_EQ(m.back(), 0xF7);
            Bytes const address(m.begin() + 7, m.begin() + 10);
            if (i == 0) {
                EXPECT_EQ(address, (Bytes{0x0E, 0x0F, 0x00}));
            } else if (i == 25) {
                EXPECT_EQ(address, (Bytes{0x0F, 0x0F, 0x00}));
            } else {
                // Message 0 is the header, so messages 1 to 24 match holder entries 0 to 23. The
                // size check on the holder keeps this index in range.
                BulkBlock const* b = holder[i - 1];
                EXPECT_EQ(address, (Bytes{b->getHiAddress(), b->getMidAddress(), b->getLoAddress()}));
            }
        }
        // The switch was on only for the request.
        EXPECT_EQ(pair->receiveSwitch(), receiveSwitch);
        // Exactly these two, in this order: turning the switch on and back reports nothing of its
        // own.
        EXPECT_EQ(ids(), (std::vector<UINT16>{ids::MessageId_Transmitting, ids::MessageId_TransmittingEnd}));
    }
}

// One edit-buffer job with the state it needs. The address is the one requested, and dumps counts
// all messages sent in answer, the frame included.
struct EditBufferRow {
    char const* name;
    UINT32 event;
    bool multiState;
    bool drumAtPart0;
    Bytes address;
    std::size_t dumps;
};

TEST_F(BulkJob, TheDrumVoiceAndTheMultiJobsSendTheirEditBuffers) {
    std::vector<EditBufferRow> const rows = {
        {"drum voice", CMA_tollan::EvtTyp_JobDrumVoiceBulk, false, true, {0x0E, 0x2F, 0x00}, 83},
        {"multi", CMA_tollan::EvtTyp_JobMixBulk, true, false, {0x0E, 0x5F, 0x00}, 41},
    };
    for (EditBufferRow const& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.multiState) {
            pair->toMultiState();
        } else {
            pair->toVoiceState();
        }
        // The drum job asks for the edit buffer at 2F 00, so the live voice of part 0 is made a
        // drum voice first.
        if (row.drumAtPart0) pair->voice(0).initialize(CMA_tollan::VoiceParameterModel::VoiceType_Drum);
        // Cleared after the state change and the voice setup, so only what the dispatch causes is
        // counted.
        pair->bda->calls.clear();
        pair->bridge->sent.clear();
        ASSERT_EQ(pair->dispatch(row.event), std::optional<UINT8>(1));
        ASSERT_EQ(pair->bda->calls.size(), 1u);
        Bytes expected = {0xF0, 0x43, 0x20, 0x7F, 0x03};
        expected.insert(expected.end(), row.address.begin(), row.address.end());
        expected.push_back(0xF7);
        // Device number 16 (all) sends as 0.
        EXPECT_EQ(pair->bda->calls[0].bytes, expected);
        ASSERT_EQ(pair->bridge->sent.size(), row.dumps);
        Bytes const& last = pair->bridge->sent.back().bytes;
        // The footer closes with the middle byte of the request: 0E 2F 00 is ended by 0F 2F 00.
        EXPECT_EQ(Bytes(last.begin() + 7, last.begin() + 10), (Bytes{0x0F, row.address[1], 0x00}));
        for (auto const& s : pair->bridge->sent)
            EXPECT_EQ(s.port, DevicePort_Job);
    }
}

TEST_F(BulkJob, TheRequestsOfTheEditBufferJobsAreBuiltOnce) {
    // Nothing has been dispatched yet, so the third byte is still 00; by the time a request is
    // submitted it holds 20 plus the device number.
    EXPECT_EQ(requestBytes(pair->bda->normalVoiceJob()->request()),
              (Bytes{0xF0, 0x43, 0x00, 0x7F, 0x03, 0x0E, 0x0F, 0x00, 0xF7}));
    EXPECT_EQ(requestBytes(pair->bda->drumVoiceJob()->request()),
              (Bytes{0xF0, 0x43, 0x00, 0x7F, 0x03, 0x0E, 0x2F, 0x00, 0xF7}));
    EXPECT_EQ(requestBytes(pair->bda->mixJob()->request()),
              (Bytes{0xF0, 0x43, 0x00, 0x7F, 0x03, 0x0E, 0x5F, 0x00, 0xF7}));
    // The controller finds the four jobs by their events; 100 finds none.
    std::vector<CMA_tollan::JobReceiver*> found;
    // The found list is not cleared between the calls: each hit is appended, which is why one
    // comparison can check all four jobs and their order.
    for (UINT32 event : {CMA_tollan::EvtTyp_JobNormalVoiceBulk, CMA_tollan::EvtTyp_JobDrumVoiceBulk,
                         CMA_tollan::EvtTyp_JobMixBulk, CMA_tollan::EvtTyp_JobAllBulk})
        EXPECT_TRUE(pair->assistant->getJobReceiver(event, found)) << event;
    EXPECT_EQ(found,
              (std::vector<CMA_tollan::JobReceiver*>{pair->bda->normalVoiceJob(), pair->bda->drumVoiceJob(),
                                                     pair->bda->mixJob(), pair->bda->allJob()}));
    EXPECT_FALSE(pair->assistant->getJobReceiver(CMA_tollan::EvtTyp_JobSystemBulk, found));
    // An event without a job gives an empty optional, which a caller can tell from the 2 of a job
    // that failed.
    EXPECT_EQ(pair->dispatch(CMA_tollan::EvtTyp_JobSystemBulk), std::nullopt);
}

TEST_F(BulkJob, EveryDeviceNumberGoesIntoTheRequest) {
    pair->toVoiceState();
    // Calls the job directly, without the controller, for the 16 single device numbers and for 16,
    // which stands for all.
    for (UINT8 setting = 0; setting <= 16; ++setting) {
        SCOPED_TRACE(int(setting));
        pair->setDeviceNumber(setting);
        pair->bda->calls.clear();
        ASSERT_EQ(pair->bda->normalVoiceJob()->requestNormalVoiceBulk(), 1u);
        ASSERT_EQ(pair->bda->calls.size(), 1u);
        // Setting 16 needs its own case, as 20 | 10 in hex would give 30 and change the upper half
        // of the byte. Setting 15 gives 2F.
        EXPECT_EQ(pair->bda->calls[0].bytes[2], setting == 16 ? 0x20 : 0x20 | setting);
    }
}

TEST_F(BulkJob, WithTheDeviceNumberOffNothingIsSentAndTheSwitchIsNotTouched) {
    pair->toVoiceState();
    pair->setDeviceNumber(17);
    pair->setReceiveSwitch(0);
    // Comparing the switch before and after would not notice a job that turns it on and back
    // again. The watch logs writes to the block, so an empty log shows that no such round trip
    // took place. It is attached after the setup to keep the test's own write out of the log.
    cma_vmd_test::VmdLog log;
    cma_vmd_test::VmdWatch<UINT8> watch(pair->system().system.param8, log, "system");
    for (UINT32 event : {CMA_tollan::EvtTyp_JobNormalVoiceBulk, CMA_tollan::EvtTyp_JobDrumVoiceBulk,
                         CMA_tollan::EvtTyp_JobMixBulk, CMA_tollan::EvtTyp_JobAllBulk}) {
        SCOPED_TRACE(event);
        // Cleared for each event, so the message must be reported exactly once by each of the four
        // jobs.
        ids().clear();
        pair->bridge->sent.clear();
        pair->bda->calls.clear();
        EXPECT_EQ(pair->dispatch(event), std::optional<UINT8>(2));
        EXPECT_EQ(ids(), (std::vector<UINT16>{ids::MessageId_DeviceNumberOff}));
        EXPECT_TRUE(pair->bda->calls.empty());
        EXPECT_TRUE(pair->bridge->sent.empty());
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(pair->receiveSwitch(), 0);
    // The whole-memory job checks the device number before it raises its flag, so a refused start
    // leaves no transmission waiting.
    EXPECT_EQ(pair->allBulkFlag(), 0);
    EXPECT_FALSE(pair->bda->allJob()->isRunning());
}

TEST_F(BulkJob, ARequestTheAssistantRefusesFailsAndTheSwitchIsRestored) {
    pair->toVoiceState();
    pair->setReceiveSwitch(0);
    // The block keeps its values: the job cannot switch bulk reception on.
    pair->system().system.param8.enableUpdate(false);
    tollan_test::LogCapture log;
    EXPECT_EQ(pair->dispatch(CMA_tollan::EvtTyp_JobNormalVoiceBulk), std::optional<UINT8>(2));
    pair->system().system.param8.enableUpdate(true);
    EXPECT_TRUE(log.contains("Job Bulk Error !!!\n")) << log.text();
    // The request did reach the assistant here, unlike with the device number off, where the job
    // gives up before submitting. The refusal comes back as the result of the call and the job
    // turns it into 2.
    ASSERT_EQ(pair->bda->calls.size(), 1u);
    EXPECT_EQ(pair->bda->calls[0].result, BulkMsgType_ReceiveSwitchOff);
    EXPECT_EQ(ids(), (std::vector<UINT16>{ids::MessageId_ReceiveSwitchOff}));
    EXPECT_EQ(pair->receiveSwitch(), 0);
}

TEST_F(BulkJob, ARequestRefusedByTheModeTestStillCountsAsTaken) {
    pair->toMultiState();
    pair->bridge->sent.clear();
    // The 1 means that the request was handed over, not that dumps went out. A caller learns of
    // the wrong mode from the reported message alone.
    EXPECT_EQ(pair->dispatch(CMA_tollan::EvtTyp_JobNormalVoiceBulk), std::optional<UINT8>(1));
    EXPECT_TRUE(pair->bridge->sent.empty());
    EXPECT_EQ(ids(), (std::vector<UINT16>{ids::MessageId_ModeError}));
}

TEST_F(BulkJob, TheToolsSaveAndRestoreTheReceiveSwitch) {
    JobBulkTools tools(pair->bda.get(), &pair->tools(), pair->bda->messageModel());
    BulkRequest request;
    // Filled with a value that appears nowhere in the expected request, so a byte that initBulkReq
    // left out would show.
    request.fill(0x55);
    JobBulkTools::initBulkReq(request.data());
    EXPECT_EQ(requestBytes(request), (Bytes{0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x00, 0xF7}));
    // Tried from both positions: setBulkRcvSw has to save the old value before it writes the new
    // one, or the reset would put back 1 where 0 was.
    for (UINT8 before : {UINT8{0}, UINT8{1}}) {
        pair->setReceiveSwitch(before);
        tools.setBulkRcvSw(true);
        EXPECT_EQ(tools.savedReceiveSwitch(), before);
        EXPECT_EQ(pair->receiveSwitch(), 1);
        tools.resetBulkRcvSw();
        EXPECT_EQ(pair->receiveSwitch(), before);
    }
    // The loop ended with the switch at 1, so this saves 1 and writes 0, and the reset brings back
    // 1.
    tools.setBulkRcvSw(false);
    EXPECT_EQ(pair->receiveSwitch(), 0);
    tools.resetBulkRcvSw();
    EXPECT_EQ(pair->receiveSwitch(), 1);
}

// ---- the whole memory -------------------------------------------------------------------------------

TEST_F(BulkJob, TheWholeMemoryIs2609RequestsInOrder) {
    std::vector<BulkRequest> const& requests = pair->bda->allJob()->requests();
    ASSERT_EQ(requests.size(), JobAllBulkBDA::RequestSum);
    std::vector<Bytes> const addresses = expectedAllBulkAddresses();
    // Checks the helper's own count, which also keeps the index into its list valid in the loop
    // below.
    ASSERT_EQ(addresses.size(), 2609u);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        Bytes expected = {0xF0, 0x43, 0x00, 0x7F, 0x03};
        expected.insert(expected.end(), addresses[i].begin(), addresses[i].end());
        expected.push_back(0xF7);
        ASSERT_EQ(requestBytes(requests[i]), expected) << i;
    }
    // The boundaries of every range, by position.
    struct Boundary {
        std::size_t position;
        Bytes address;
    };
    // Fixed positions catch a mistake that the job and the helper might share. The first and last
    // entries of the ranges are named: 2464 is 416 + 16 * 128, and 2608 is the last of the 2609.
    for (Boundary const& b : std::vector<Boundary>{
             {0, {0x0C, 0x0A, 0x00}},    {383, {0x0C, 0x0C, 0x7F}},  {384, {0x0C, 0x28, 0x00}},
             {415, {0x0C, 0x28, 0x1F}},  {416, {0x0C, 0x10, 0x00}},  {543, {0x0C, 0x10, 0x7F}},
             {544, {0x0C, 0x11, 0x00}},  {2463, {0x0C, 0x1F, 0x7F}}, {2464, {0x0C, 0x50, 0x00}},
             {2591, {0x0C, 0x50, 0x7F}}, {2592, {0x0C, 0x7F, 0x00}}, {2593, {0x71, 0x00, 0x00}},
             {2600, {0x71, 0x07, 0x00}}, {2601, {0x71, 0x0A, 0x00}}, {2603, {0x71, 0x0C, 0x00}},
             {2604, {0x71, 0x09, 0x00}}, {2605, {0x71, 0x20, 0x00}}, {2606, {0x71, 0x28, 0x00}},
             {2607, {0x71, 0x21, 0x00}}, {2608, {0x11, 0x01, 0x00}}})
        EXPECT_EQ(Bytes(requests[b.position].begin() + 5, requests[b.position].begin() + 8), b.address)
            << b.position;
    // Idle until the flag is set.
    EXPECT_FALSE(pair->bda->allJob()->isRunning());
    // Idle is expressed as a position at the end of the list, the same place a finished
    // transmission reaches.
    EXPECT_EQ(pair->bda->allJob()->nextPosition(), requests.size());
}

TEST_F(BulkJob, AllBulkSendsEveryRequestInOrderThenStops) {
    JobAllBulkBDA& job = *pair->bda->allJob();
    pair->setDeviceNumber(4);
    pair->bridge->sent.clear();
    pair->bda->calls.clear();
    // The dispatch raises the flag and sets the position to the start; the sending itself is left
    // to repeated calls of transmitAllBulk, one request per call.
    EXPECT_EQ(pair->dispatch(CMA_tollan::EvtTyp_JobAllBulk), std::optional<UINT8>(1));
    EXPECT_EQ(pair->allBulkFlag(), 1);
    EXPECT_TRUE(job.isRunning());
    EXPECT_EQ(job.nextPosition(), 0u);
    // Nothing goes out before the first transmitAllBulk.
    EXPECT_TRUE(pair->bda->calls.empty());

    std::vector<Bytes> const addresses = expectedAllBulkAddresses();
    for (std::size_t i = 0; i < JobAllBulkBDA::RequestSum; ++i) {
        // Checked before each call, so the flag may not drop early; it has to be cleared by the
        // call that sends the last request.
        ASSERT_EQ(pair->allBulkFlag(), 1) << i;
        job.transmitAllBulk();
    }
    EXPECT_EQ(pair->allBulkFlag(), 0);
    EXPECT_FALSE(job.isRunning());
    // One pause per request, the last one included.
    EXPECT_EQ(pair->sleeps, 2609);
    ASSERT_EQ(pair->bda->calls.size(), 2609u);
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        auto const& call = pair->bda->calls[i];
        Bytes expected = {0xF0, 0x43, 0x24, 0x7F, 0x03};
        expected.insert(expected.end(), addresses[i].begin(), addresses[i].end());
        expected.push_back(0xF7);
        ASSERT_EQ(call.bytes, expected) << i;
        ASSERT_EQ(call.port, DevicePort_Job) << i;
        ASSERT_EQ(call.result, BulkMsgType_BulkRequest) << i;
    }
    // Every content, favourite table and the store block was answered on port 1.
    EXPECT_GE(pair->bridge->sent.size(), 2609u);
    for (auto const& s : pair->bridge->sent)
        ASSERT_EQ(s.port, DevicePort_Job);

    // One more: nothing is sent and nothing waited.
    tollan_test::LogCapture log;
    pair->bda->calls.clear();
    job.transmitAllBulk();
    EXPECT_TRUE(log.contains("error : iterator indicates end !\n")) << log.text();
    EXPECT_TRUE(pair->bda->calls.empty());
    EXPECT_EQ(pair->sleeps, 2609);
    EXPECT_EQ(pair->allBulkFlag(), 0);
}

TEST_F(BulkJob, RequestAllBulkTwiceDoesNotRestart) {
    JobAllBulkBDA& job = *pair->bda->allJob();
    ASSERT_EQ(job.requestAllBulk(), 1u);
    // Moves the position away from the start, so that a restart by the second request would be
    // visible.
    for (int i = 0; i < 3; ++i)
        job.transmitAllBulk();
    EXPECT_EQ(job.nextPosition(), 3u);
    // Still answers 1, but the flag is already set and the position stays. The fourth request sent
    // is therefore 0C 0A 03 and not 0C 0A 00 again.
    EXPECT_EQ(job.requestAllBulk(), 1u);
    EXPECT_EQ(job.nextPosition(), 3u);
    EXPECT_EQ(pair->allBulkFlag(), 1);
    job.transmitAllBulk();
    ASSERT_EQ(pair->bda->calls.size(), 4u);
    EXPECT_EQ(Bytes(pair->bda->calls[3].bytes.begin() + 5, pair->bda->calls[3].bytes.begin() + 8),
              (Bytes{0x0C, 0x0A, 0x03}));
}

TEST_F(BulkJob, TheTransmissionFollowsTheFlagWhoeverSetsIt) {
    JobAllBulkBDA& job = *pair->bda->allJob();
    // Written straight into the model without requestAllBulk: the job reacts to the change of the
    // flag, so whoever writes it starts or stops the transmission.
    pair->setAllBulkFlag(1);
    EXPECT_TRUE(job.isRunning());
    EXPECT_EQ(job.nextPosition(), 0u);
    job.transmitAllBulk();
    job.transmitAllBulk();
    EXPECT_EQ(job.nextPosition(), 2u);
    // Cleared from outside: the next call finds the end.
    pair->setAllBulkFlag(0);
    EXPECT_FALSE(job.isRunning());
    tollan_test::LogCapture log;
    pair->bda->calls.clear();
    job.transmitAllBulk();
    EXPECT_TRUE(log.contains("error : iterator indicates end !\n"));
    EXPECT_TRUE(pair->bda->calls.empty());
    // Set again: from the first request.
    pair->setAllBulkFlag(1);
    // Going from 0 back to 1 starts over, although two requests had been sent; asking again while
    // the flag stays 1 does not.
    EXPECT_EQ(job.nextPosition(), 0u);
    job.transmitAllBulk();
    ASSERT_EQ(pair->bda->calls.size(), 1u);
    EXPECT_EQ(Bytes(pair->bda->calls[0].bytes.begin() + 5, pair->bda->calls[0].bytes.begin() + 8),
              (Bytes{0x0C, 0x0A, 0x00}));
}

TEST_F(BulkJob, AJobBuiltWhileTheFlagIsSetRunsAtOnceAndLeavesTheBlockWhenGone) {
    pair->setAllBulkFlag(1);
    {
        // The flag was raised before this job existed, so no change will announce it; the
        // constructor has to look at the current value. The sleeper passed in returns success
        // without waiting.
        JobAllBulkBDA second(pair->bda.get(), &pair->tools(), pair->bda->messageModel(), [] { return true; });
        EXPECT_TRUE(second.isRunning());
        EXPECT_EQ(second.nextPosition(), 0u);
    }
    // The first job still follows the flag; the second's updater is gone with it.
    pair->setAllBulkFlag(0);
    // This write and the next would reach a destroyed job if the second one had left its updater
    // attached to the block.
    EXPECT_FALSE(pair->bda->allJob()->isRunning());
    pair->setAllBulkFlag(1);
    EXPECT_TRUE(pair->bda->allJob()->isRunning());
}

TEST_F(BulkJob, WithTheDeviceNumberOffTheWholeMemoryIsNotStarted) {
    JobAllBulkBDA& job = *pair->bda->allJob();
    // Starts a transmission and sends one request first, so the refusal below meets a job that is
    // already running.
    ASSERT_EQ(job.requestAllBulk(), 1u);
    job.transmitAllBulk();
    pair->setDeviceNumber(17);
    ids().clear();
    // The refusal does more than return 2: it also clears the flag, which ends the running
    // transmission.
    EXPECT_EQ(job.requestAllBulk(), 2u);
    EXPECT_EQ(ids(), (std::vector<UINT16>{ids::MessageId_DeviceNumberOff}));
    EXPECT_EQ(pair->allBulkFlag(), 0);
    EXPECT_FALSE(job.isRunning());
}

TEST_F(BulkJob, AFailedRequestOrPauseIsLoggedAndTheSequenceGoesOn) {
    JobAllBulkBDA& job = *pair->bda->allJob();
    ASSERT_EQ(job.requestAllBulk(), 1u);
    // With reception off and the block frozen, the job cannot turn the switch on, so the assistant
    // refuses the request.
    pair->setReceiveSwitch(0);
    pair->system().system.param8.enableUpdate(false);
    {
        tollan_test::LogCapture log;
        job.transmitAllBulk();
        EXPECT_TRUE(log.contains("error : all bulk send error ! [ CMA::JOB::Result = 2 ]\n")) << log.text();
    }
    pair->system().system.param8.enableUpdate(true);
    // The position moves on and the pause is still made: a refused request is skipped, not tried
    // again, and cannot hold up the rest.
    EXPECT_EQ(job.nextPosition(), 1u);
    EXPECT_EQ(pair->sleeps, 1);

    // Replaces the pause by one that reports failure, with the block writable again, so this time
    // the pause alone goes wrong.
    job.setSleeper([] { return false; });
    {
        tollan_test::LogCapture log;
        job.transmitAllBulk();
        EXPECT_TRUE(log.contains("error: failed to nanosleep !\n")) << log.text();
    }
    EXPECT_EQ(job.nextPosition(), 2u);
    // The second request went through although its pause failed: the failure is logged and the
    // position has advanced to 2.
    ASSERT_EQ(pair->bda->calls.size(), 2u);
    EXPECT_EQ(pair->bda->calls[1].result, BulkMsgType_BulkRequest);
}

} // namespace bda_job_test
