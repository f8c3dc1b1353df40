/*
 * Pins down what an assistant consists of right after construction and what becomes of its pieces
 * when it goes. The fixture tests look into one ready-made assistant: its job vectors, updaters,
 * receivers and the messages its bridge recorded. The lifetime tests build their own Assistant,
 * mostly in an inner block, so the effects of its destructor can be read off a counter or a second
 * assistant. A bulk receiver added by a test is held by plain pointer, so it is either removed
 * again or declared to outlive the assistant.
 */
#include "AssistantTestSupport.h"

#include "instrument/controller/SendMessageBridge.h"
#include "instrument/convert/SendUpdaterSets.h"
#include "instrument/jobs/MultiJobs.h"
#include "instrument/jobs/SystemJobs.h"
#include "instrument/jobs/VoiceJobs.h"
#include "instrument/receive/ChannelMessageReceiver.h"
#include "services/statemachine/StateTypes.h"

#include <algorithm>
#include <typeinfo>

namespace {

using namespace cma_assistant_test;
using namespace CMA_tollan;

using AssistantComposition = AssistantFixture;

// Comparing the returned numbers with a literal list checks order, length and repeats in one go,
// and a mismatch prints as event numbers rather than pointers.
std::vector<UINT32> eventsOf(std::vector<JobReceiver*> const& jobs) {
    std::vector<UINT32> out;
    for (JobReceiver* j : jobs)
        out.push_back(j->eventType());
    return out;
}

TEST_F(AssistantComposition, StartsInMainWithGroup37NoStatusAndAPublicPort) {
    EXPECT_EQ(assistant->currentState(), StmcSrv_tollan::StateTyp_GeneralMain);
    EXPECT_FALSE(assistant->isStateVoice() || assistant->isStateMulti() || assistant->isStateDemo());
    EXPECT_EQ(assistant->groupId.current(), 37u);
    EXPECT_FALSE(assistant->getActionStateTool().check(0xFFFFFFFFu));
    EXPECT_TRUE(assistant->getBulkReceiver().empty());
    EXPECT_EQ(assistant->stopMessagePort(), nullptr);
    EXPECT_EQ(assistant->getReceivedMidiCtrlTool().getPartSum(), 16u);

    // A client finds the port under its name.
    EvtSrv_tollan::EventPort client(manager.get());
    EXPECT_EQ(client.connect(CmaEventPortName, "AssistantCompositionClient"), 1u);
    client.finish();
}

// Jobs live in two vectors, one for stores and one for the rest, and both comparisons are exact: a
// job added, dropped or moved in the assistant needs the same edit here.
TEST_F(AssistantComposition, JobsStandInTheirVectorsInDispatchOrder) {
    std::vector<UINT32> const other = {
        EvtTyp_ReflectOfWaveform,           EvtTyp_UserWaveformReload,
        EvtTyp_ReflectOfVoice,              EvtTyp_ReflectOfMulti,
        EvtTyp_ReflectOfMultiCommonBlock,   EvtTyp_ReflectOfMultiPartBlock,
        EvtTyp_ReflectOfDemoCommonBlock,    EvtTyp_ReflectOfDemoPartBlock,
        EvtTyp_ReflectOfSystem,             EvtTyp_ReflectOfVoiceAtPreStore,
        EvtTyp_RecallCompareOfVoiceAtPreStore, EvtTyp_ReflectOfMultiAtPreStore,
        EvtTyp_RecallCompareOfMultiAtPreStore, EvtTyp_GetProgramNumberForAppointPart,
        EvtTyp_ExecInsEffAllOff,            EvtTyp_ExecArpSwAllOff,
        EvtTyp_GetInfoFromMultiModel,       EvtTyp_GetInfoFromVoiceModel,
        EvtTyp_GetInfoFromWaveModel,        EvtTyp_GetInfoFromSystemModel,
        EvtTyp_RecallCompareOfVoice,        EvtTyp_RecallCompareOfMulti,
        EvtTyp_JobVoiceInit_Normal,         EvtTyp_JobVoiceInit_Drum,
        EvtTyp_JobMixInit};
    std::vector<UINT32> const store = {EvtTyp_StoreOfVoice, EvtTyp_StoreOfMix, EvtTyp_StoreOfMixVoice,
                                       EvtTyp_StoreOfSystem};
    EXPECT_EQ(eventsOf(assistant->getOtherJobs()), other);
    EXPECT_EQ(eventsOf(assistant->getJobReceiveHolder()), store);

    // Each job is of the class its event names, and works on the assistant's tools.
    struct Expect {
        UINT32 event;
        std::type_info const& type;
    };
    Expect const classes[] = {{EvtTyp_ReflectOfWaveform, typeid(WaveformReflect)},
                              {EvtTyp_UserWaveformReload, typeid(UserWaveformReload)},
                              {EvtTyp_ReflectOfVoice, typeid(VoiceReflect)},
                              {EvtTyp_ReflectOfMulti, typeid(MultiReflect)},
                              {EvtTyp_ReflectOfDemoPartBlock, typeid(DemoPartReflect)},
                              {EvtTyp_ReflectOfSystem, typeid(SystemReflect)},
                              {EvtTyp_RecallCompareOfMultiAtPreStore, typeid(MultiRecallCompareAtPreStore)},
                              {EvtTyp_GetInfoFromSystemModel, typeid(GetSystemModelInfo)},
                              {EvtTyp_RecallCompareOfMulti, typeid(MixRecallCompare)},
                              {EvtTyp_JobVoiceInit_Drum, typeid(JobVoiceInitDrum)},
                              {EvtTyp_JobMixInit, typeid(JobMixInit)},
                              {EvtTyp_StoreOfVoice, typeid(JobVoiceStore)},
                              {EvtTyp_StoreOfMix, typeid(JobMixStore)},
                              {EvtTyp_StoreOfMixVoice, typeid(JobMixVoiceStore)},
                              {EvtTyp_StoreOfSystem, typeid(SystemStore)}};
    for (auto const& e : classes) {
        // A fresh vector per event, because getJobReceiver appends; with a shared one the size
        // check of 1 would fail on the second row.
        std::vector<JobReceiver*> found;
        ASSERT_TRUE(assistant->getJobReceiver(e.event, found)) << e.event;
        ASSERT_EQ(found.size(), 1u);
        // typeid of the dereferenced pointer gives the run-time class, so a class derived from the
        // expected one fails too, which a dynamic_cast would let through.
        EXPECT_EQ(typeid(*found[0]), e.type) << e.event;
        EXPECT_EQ(found[0]->jobTools(), assistant->getJobTools()) << e.event;
    }
}

TEST_F(AssistantComposition, GetJobReceiverAppendsTheFirstAndLeavesTheOutputAloneWhenNoneAnswers) {
    std::vector<JobReceiver*> jobs;
    // Six lookups into one vector leave the jobs in the order asked, so index 3 is the voice
    // store, the fourth event.
    for (UINT32 event : {EvtTyp_ReflectOfVoice, EvtTyp_ReflectOfMulti, EvtTyp_ReflectOfSystem, EvtTyp_StoreOfVoice,
                         EvtTyp_StoreOfMix, EvtTyp_StoreOfMixVoice})
        EXPECT_TRUE(assistant->getJobReceiver(event, jobs)) << event;
    ASSERT_EQ(jobs.size(), 6u);
    EXPECT_EQ(jobs[3], assistant->getJobReceiveHolder()[0]);

    // Event 100 has a base class in the library but no job.
    EXPECT_FALSE(assistant->getJobReceiver(EvtTyp_JobSystemBulk, jobs));
    EXPECT_EQ(jobs.size(), 6u);

    // The bulk receivers come last.
    ScriptedJob bulk(EvtTyp_JobMixBulk, 1);
    // The vector holds the address of a local, so it is emptied before the test body ends;
    // otherwise the fixture would tear down the assistant with a dangling pointer in it.
    assistant->getBulkReceiver().push_back(&bulk);
    std::vector<JobReceiver*> found;
    ASSERT_TRUE(assistant->getJobReceiver(EvtTyp_JobMixBulk, found));
    EXPECT_EQ(found[0], &bulk);
    assistant->getBulkReceiver().clear();
}

TEST_F(AssistantComposition, TheMultiReflectJobsShareTheSetsPartVoiceUpdaterAndTheRulesAreWired) {
    ASSERT_NE(assistant->getUpdaterSets(), nullptr);
    auto* partVoice = assistant->getUpdaterSets()->multiPartVoiceUpdater();
    ASSERT_NE(partVoice, nullptr);
    for (UINT32 event : {EvtTyp_ReflectOfMulti, EvtTyp_ReflectOfMultiCommonBlock, EvtTyp_ReflectOfMultiPartBlock,
                         EvtTyp_ReflectOfDemoCommonBlock, EvtTyp_ReflectOfDemoPartBlock}) {
        std::vector<JobReceiver*> found;
        ASSERT_TRUE(assistant->getJobReceiver(event, found));
        // The demo block jobs pass this cast too: they are MultiReflect jobs and take the same
        // updater, so replacing it for one job alone breaks the equality below.
        auto* job = dynamic_cast<MultiReflect*>(found[0]);
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->convertUpdater(), partVoice) << event;
    }
    // The other multi jobs keep none.
    std::vector<JobReceiver*> compare;
    ASSERT_TRUE(assistant->getJobReceiver(EvtTyp_RecallCompareOfMulti, compare));
    // The compare job is a MultiReflect as well, so the class does not tell whether an updater is
    // present; a caller of convertUpdater() has to expect null.
    EXPECT_EQ(dynamic_cast<MultiReflect*>(compare[0])->convertUpdater(), nullptr);

    auto& core = assistant->coreModel;
    EXPECT_NE(core.programChangeUpdater(), nullptr);
    EXPECT_NE(core.waveSelectChangeUpdater(), nullptr);
    EXPECT_NE(core.waveNumberChangeUpdater(), nullptr);
    EXPECT_NE(core.multiPartCorrectUpdater(), nullptr);
    EXPECT_EQ(core.multiChangeUpdater(), nullptr);
    EXPECT_EQ(core.demoChangeUpdater(), nullptr);

    ASSERT_NE(assistant->getChannelMessageReceiver(), nullptr);
    // Controller ids run from 0 to 11. The id is printed as int because a UINT8 would come out as
    // a character.
    for (UINT8 id = 0; id < 12; ++id)
        EXPECT_NE(assistant->getChannelMessageReceiver()->controller(id), nullptr) << int(id);
    EXPECT_NE(assistant->getEffectMonitor(0), nullptr);
    EXPECT_NE(assistant->getEffectMonitor(1), nullptr);
    EXPECT_EQ(assistant->getEffectMonitor(2), nullptr);
}

TEST_F(AssistantComposition, OnlyTheSecondAudioInputPartOfMultiAndSystemReachesTheInstrument) {
    assistant->changeState(StmcSrv_tollan::StateTyp_GeneralMulti, StmcSrv_tollan::StateTyp_GeneralMain);
    clearSent();
    // Writes element 1 and returns how many messages that write caused, adding up both lists of
    // the bridge. The new value differs from the old one whatever that was (0 becomes 1, 5 becomes
    // 0), so a count of 0 means the part is silent, not that the value stayed the same.
    auto changeAndCount = [&](CMA_tollan::ModelParams<UINT8>& block) {
        clearSent();
        UINT8 const old = read(block, 1);
        block.set(static_cast<UINT8>(old == 0 ? 1 : 0), 1, false);
        return bridge.common.size() + bridge.tg.size();
    };
    EXPECT_EQ(changeAndCount(multi().audioInputParts[0].param8), 0u);
    EXPECT_GT(changeAndCount(multi().audioInputParts[1].param8), 0u);
    EXPECT_EQ(changeAndCount(system().audioInputParts[0].param8), 0u);
    EXPECT_GT(changeAndCount(system().audioInputParts[1].param8), 0u);
}

// ---- lifetime -------------------------------------------------------------------------------

class CountingBridge : public SendMessageBridge {
public:
    // The counter belongs to the caller and is held by reference, since the count is read after
    // the bridge is gone. It has to outlive the bridge.
    explicit CountingBridge(int& destroyed) : destroyed_(destroyed) {}
    ~CountingBridge() override { ++destroyed_; }

private:
    int& destroyed_;
};

// The last constructor argument decides ownership: with true the assistant's destructor deletes
// the bridge, with false it leaves that to the caller.
TEST(AssistantLifetime, TheBridgeIsDeletedOnceWhenOwnedAndNeverWhenNot) {
    auto manager = cma_jobs_test::makeManager();
    for (bool own : {true, false}) {
        int destroyed = 0;
        auto* bridge = new CountingBridge(destroyed);
        {
            Assistant assistant(manager.get(), cma_vmd_test::vmdEditorSpec(), bridge, nullptr, own);
            EXPECT_EQ(destroyed, 0);
        }
        EXPECT_EQ(destroyed, own ? 1 : 0) << own;
        // Without ownership the bridge is still alive here and the test frees it. The destructor
        // then counts into destroyed, which is still in scope.
        if (!own) delete bridge;
    }
}

TEST(AssistantLifetime, BulkReceiversStayTheirOwnersAndThePortGoesLocal) {
    auto manager = cma_jobs_test::makeManager();
    int destroyed = 0;
    // Declared outside the block so it outlives the assistant; the counter stays at 0 unless the
    // assistant's destructor deletes what its bulk vector points to.
    ScriptedJob bulk(EvtTyp_JobAllBulk, 1, &destroyed);
    {
        // Declared before the assistant and so destroyed after it: locals go in reverse order, and
        // a bridge the assistant does not own must last through its destructor.
        RecordingBridge bridge;
        Assistant assistant(manager.get(), cma_vmd_test::vmdEditorSpec(), &bridge, nullptr, false);
        assistant.getBulkReceiver().push_back(&bulk);
    }
    EXPECT_EQ(destroyed, 0);
    // The name is free again: a new assistant publishes it.
    RecordingBridge bridge;
    Assistant again(manager.get(), cma_vmd_test::vmdEditorSpec(), &bridge, nullptr, false);
    EvtSrv_tollan::EventPort client(manager.get());
    EXPECT_EQ(client.connect(CmaEventPortName, "AssistantLifetimeClient"), 1u);
    client.finish();
}

TEST(AssistantLifetime, WithoutAStateMachineTheManagerRequestsAnswer2) {
    auto manager = cma_jobs_test::makeManager();
    RecordingBridge bridge;
    Assistant assistant(manager.get(), cma_vmd_test::vmdEditorSpec(), &bridge, nullptr, false);
    // Both modes answer 2, and the request alone does not move the state: it is still Main
    // afterwards.
    EXPECT_EQ(assistant.getGeneralStateTool().changeStateVoiceToManager(false), 2u);
    EXPECT_EQ(assistant.getGeneralStateTool().changeStateMultiToManager(false), 2u);
    EXPECT_EQ(assistant.currentState(), StmcSrv_tollan::StateTyp_GeneralMain);
}

// ---- the stop-message client --------------------------------------------------------------

class StopClient : public EvtSrv_tollan::EventPort {
public:
    using EventPort::EventPort;
    // finish() is called here because events and the receiveMain override are already gone when
    // the base destructor runs.
    ~StopClient() override { finish(); }
    EvtSrv_tollan::EventResult receiveMain(char const*, UINT32 event, EvtSrv_tollan::MemoryHolder*,
                                           EvtSrv_tollan::MemoryHolder*) override {
        events.push_back(event);
        return 1;
    }
    std::vector<UINT32> events;
};

TEST_F(AssistantComposition, TheFirstStopClientIsKeptAndGetsTheStopEventsOfLaterModeChanges) {
    StopClient first(manager.get());
    ASSERT_EQ(first.connect(CmaEventPortName, CmaToMmsEventPortName), 1u);
    auto* port = assistant->stopMessagePort();
    ASSERT_EQ(port, assistant.get());
    UINT32 const client = assistant->stopMessageClient();
    EXPECT_TRUE(assistant->getJobTools()->isConnectMmsEventPort());

    EvtSrv_tollan::EventPort other(manager.get());
    EXPECT_EQ(other.connect(CmaEventPortName, "SomeOtherClient"), 1u);
    EXPECT_EQ(assistant->stopMessagePort(), port);
    EXPECT_EQ(assistant->stopMessageClient(), client);

    // The first change sends the mode message instead; later ones the stop event.
    assistant->changeState(StmcSrv_tollan::StateTyp_GeneralMulti, StmcSrv_tollan::StateTyp_GeneralMain);
    // Counts over everything received since connecting, so the expected totals grow 0, 1, 2 over
    // the three mode changes.
    auto stops = [&] { return std::count(first.events.begin(), first.events.end(), EvtTyp_StopAll); };
    EXPECT_EQ(stops(), 0);
    assistant->changeState(StmcSrv_tollan::StateTyp_GeneralVoice, StmcSrv_tollan::StateTyp_GeneralMain);
    EXPECT_EQ(stops(), 1);
    assistant->changeState(StmcSrv_tollan::StateTyp_GeneralDemo, StmcSrv_tollan::StateTyp_GeneralMain);
    EXPECT_EQ(stops(), 2);
    other.finish();
}

} // namespace
