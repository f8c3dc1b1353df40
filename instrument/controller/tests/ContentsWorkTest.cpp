/*
 * Drives a ContentsWork through its hooks and checks what happens to a temporary core model, a
 * content server over temporary folders and a list of recorded jobs. The base fixture builds the
 * server, the models and the work but leaves out init, so a test first picks a general state with
 * useState and then calls initWork. From then on the work reacts to direct calls and to writes
 * into the model blocks it watches. Results are read back as stored values, logged updater calls,
 * recorded server requests or the state manager's state. A derived fixture adds raw arpeggio
 * values and a log per part.
 */
#include "instrument/controller/ContentsWork.h"

#include "contents/files/ContTypes.h"
#include "contents/interface/tests/ContentTestSupport.h"
#include "contents/server/Server.h"
#include "instrument/controller/CoreModelSpec.h"
#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/controller/JobReceiver.h"
#include "instrument/controller/TemporaryCoreModel.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "services/events/Convertor.h"
#include "services/model/ModelUpdater.h"
#include "services/statemachine/State.h"
#include "services/statemachine/StateMachine.h"
#include "services/statemachine/StateMachineManager.h"
#include "services/statemachine/StateTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace cs = ContSrv_tollan;
using CMA_tollan::ContentsWork;
using CMA_tollan::GeneralStateManagementTool;
using CMA_tollan::ModelParams;
using StmcSrv_tollan::StateTyp_GeneralDemo;
using StmcSrv_tollan::StateTyp_GeneralMain;
using StmcSrv_tollan::StateTyp_GeneralMulti;
using StmcSrv_tollan::StateTyp_GeneralVoice;

// A real content server over the test's folder that records the current-multi
// requests it serves and answers the configuration rewrite itself.
class CurrentMultiRecordingServer : public cs::Server {
public:
    CurrentMultiRecordingServer(EvtSrv_tollan::EventPortManager* manager, std::string const& presetRoot,
                                std::string const& userRoot)
        : Server(manager, 128, 2, 4, 3, 8, 4, 4, presetRoot.c_str(), userRoot.c_str(), true) {}
    // The thread is stopped here because the mutex, the list and the override below are gone by
    // the time the base destructor runs.
    ~CurrentMultiRecordingServer() override { stopSaveLoadThread(); }

    // Sits in front of the base handler: a configuration rewrite ends here, while a current-multi
    // request is noted and then still served by Server, like other events.
    EvtSrv_tollan::EventResult receiveMain(char const* source, UINT32 event,
                                           EvtSrv_tollan::MemoryHolder* payload,
                                           EvtSrv_tollan::MemoryHolder* reply) override {
        if (event == cs::EvtTyp_OverwriteConfig) {
            // A caller may pass no reply holder; the event still counts as handled. Otherwise the
            // reply is emptied first, so it holds nothing but the encoded 1.
            if (reply) {
                reply->clear();
                EvtSrv_tollan::Convertor::encode(*reply, UINT32{1});
            }
            return 1;
        }
        if (event == cs::EvtTyp_SetCurrentMultiNumber && payload) {
            // Decoding moves the read position, so it is done on a rewound copy and
            // Server::receiveMain below still gets the payload as it arrived.
            EvtSrv_tollan::MemoryHolder copy(*payload);
            copy.rewind();
            UINT32 type = 0, number = 0;
            // The payload carries the type first and the number second; type 1 with number 5 is
            // recorded as {1, 5}.
            EvtSrv_tollan::Convertor::decodeWord(copy, type);
            EvtSrv_tollan::Convertor::decodeWord(copy, number);
            // The lock ends with this block, so the base handler runs without holding the mutex.
            std::lock_guard lock(mutex_);
            currentMulti_.push_back({type, number});
        }
        return Server::receiveMain(source, event, payload, reply);
    }
    // Returns a copy taken under the lock, so a test can compare it while further requests may
    // still be added.
    std::vector<std::pair<UINT32, UINT32>> currentMulti() {
        std::lock_guard lock(mutex_);
        return currentMulti_;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<UINT32, UINT32>> currentMulti_;
};

// The general state machine the editor's states are reserved with.
class GeneralMachine : public StmcSrv_tollan::StateMachine {
public:
    explicit GeneralMachine(EvtSrv_tollan::EventPortManager* manager) : StateMachine(manager, nullptr) {
        // These are the states that useState and the power-on modes switch between. Each gets a
        // plain State object, as the tests look at the state number and not at any state
        // behaviour.
        for (UINT32 s :
             {StateTyp_GeneralMain, StateTyp_GeneralVoice, StateTyp_GeneralMulti, StateTyp_GeneralDemo})
            registerStateObject(s, std::make_unique<StmcSrv_tollan::State>(),
                                StmcSrv_tollan::StateActSel_Check);
    }
    // Must be the same name that useState makes public on the state manager, since the machine
    // registers under it.
    char const* getManagerName() override { return StmcSrv_tollan::StateMachine_GeneralManager; }
};

// What a block hands an updater, in order.
class ValueLog : public ModelSrv_tollan::ModelUpdater<UINT8> {
public:
    using ModelSrv_tollan::ModelUpdater<UINT8>::update;
    // Stores the index before the value, the reverse of the parameter order, so an expected {2, 0}
    // reads as leaf 2 announced with value 0.
    void update(ModelSrv_tollan::ModelPart*, UINT8 const& value, UINT32 index) override {
        calls.push_back({index, value});
    }
    std::vector<std::pair<UINT32, UINT8>> calls;
};

// The same log for 16-bit blocks, used on the arpeggio parameters.
class ValueLog16 : public ModelSrv_tollan::ModelUpdater<UINT16> {
public:
    using ModelSrv_tollan::ModelUpdater<UINT16>::update;
    void update(ModelSrv_tollan::ModelPart*, UINT16 const& value, UINT32 index) override {
        calls.push_back({index, value});
    }
    std::vector<std::pair<UINT32, UINT16>> calls;
};

// Reads one leaf by value. The result starts at zero, so it is defined even if get writes nothing.
template <class T> T cwRead(ModelParams<T>& block, UINT32 index) {
    T v{};
    block.get(v, index, false);
    return v;
}

class ContentsWorkTest : public ::testing::Test {
protected:
    // The order matters: folders before the server that works on them, contents and initial model
    // values before the work, and the runners before they are moved into it. Calling init is left
    // to the tests, since it needs the state tool that useState makes.
    void SetUp() override {
        for (char const* sub : {"template", "voice", "waveform", "arpeggio", "pattern", "song", "backup"})
            std::filesystem::create_directories(userRoot + "/contents/current/" + sub);
        std::filesystem::create_directories(presetRoot + "/contents/voice");
        server = std::make_unique<CurrentMultiRecordingServer>(manager.get(), presetRoot, userRoot);
        for (cs::_ContType t : {cs::ContType_Multi, cs::ContType_Master, cs::ContType_Performance,
                                cs::ContType_Arpeggio, cs::ContType_Pattern, cs::ContType_Song})
            ASSERT_EQ(server->Interface::removeContent(t, cs::ContentNumber_Void), 1u);
        // Multi 5 is the number the tests write into the selection, so it has to exist on the
        // server.
        for (UINT32 number : {0u, 5u})
            addMulti(number);

        core = std::make_unique<CMA_tollan::TemporaryCoreModel>(
            manager.get(), CMA_tollan::CoreModelSpec{{16, 2, 2}, {16, 2, 8}, {1, 1, 1}, {0, 2, 8, 3}, 1});
        // Several expectations rest on these initial values, such as {63, 0, 0} for a voice
        // selection that nothing has touched.
        core->multi()->initialize(false);
        core->arpeggio()->initialize(false, false, false);
        core->system()->initialize(false);
        core->additional()->initialize(false);

        ContentsWork::JobRunners runners;
        // The runners note the call instead of doing the job. A null path is replaced by a text,
        // because appending a null pointer to a string is undefined.
        runners.reflectSystemContents = [this](CMA_tollan::JobReceiver* job, char const* path) {
            ran.push_back({job, std::string("reflectSystemContents ") + (path ? path : "<null>")});
        };
        runners.reloadUserWaveform = [this](CMA_tollan::JobReceiver* job) { ran.push_back({job, "reload"}); };
        work = std::make_unique<ContentsWork>(manager.get(), cs::cmsName, std::move(runners));
        ASSERT_NE(work->getModel(), nullptr);
    }
    // The work goes first, while the server, the core model, the state tool and the job receivers
    // it was given are still alive.
    void TearDown() override {
        work.reset();
        server.reset();
    }

    // Registers a content on the server. The overload without a parameter below is unrelated: it
    // returns the model's multi selection block.
    void addMulti(UINT32 number) {
        cs::_ContentInfo info;
        info.contentNumber = number;
        info.contentName = "Multi " + std::to_string(number);
        cs::_ContSrvResult r = 0;
        server->addContentInformation(cs::ContType_Multi, info, r);
        ASSERT_EQ(r, 1u) << number;
    }

    // The state tool, with the general state machine and its manager when asked.
    void useState(UINT32 state, bool withMachine = false) {
        // The manager has to be public before the machine registers with it, and the machine
        // registered before the starting state can be set. Without a machine the tool gets a null
        // pointer and just the starting state.
        if (withMachine) {
            stateManager = std::make_unique<StmcSrv_tollan::StateMachineManager>(manager.get());
            ASSERT_EQ(stateManager->makePublic(StmcSrv_tollan::StateMachine_GeneralManager), 1u);
            machine = std::make_unique<GeneralMachine>(manager.get());
            ASSERT_EQ(machine->registerToManager(nullptr, "ContentsWorkTest"), 1u);
            ASSERT_EQ(stateManager->changeState(state, false), 1u);
        }
        stateTool = std::make_unique<GeneralStateManagementTool>(manager.get(), machine.get(), state);
    }
    // Call useState first; otherwise the work is handed a null state tool.
    void initWork() { work->init(&systemReflect, stateTool.get(), core.get(), &waveformReload); }

    // The power-on mode is kept at index 23 of the system block. In these tests 0 stands for multi
    // and 1 to 3 for voice selections.
    void setPowerOnMode(UINT8 mode) { core->system()->system.param8.set(mode, 23, false); }
    ModelParams<UINT8>& addVoice() { return core->additional()->voice.param8; }
    ModelParams<UINT8>& addMulti() { return core->additional()->multi.param8; }
    // Reads leaves 0 to 2 in order, so a whole selection can be compared with one expected list.
    std::vector<UINT8> triple(ModelParams<UINT8>& block) {
        return {cwRead(block, 0), cwRead(block, 1), cwRead(block, 2)};
    }

    // The pointer tells which of the two receivers the work passed on; the text tells which runner
    // was called and with what path.
    struct Ran {
        CMA_tollan::JobReceiver* job;
        std::string what;
    };

    // Members are destroyed in reverse order, so the declaration order is part of the design: the
    // folder outlives the paths and servers built on it, the event manager outlives its users, and
    // the job list outlives the work whose runners write to it.
    contenttest::TempDir dir;
    std::string presetRoot = dir / "preset";
    std::string userRoot = dir / "user";
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = contenttest::makeManager();
    std::unique_ptr<CurrentMultiRecordingServer> server;
    std::unique_ptr<CMA_tollan::TemporaryCoreModel> core;
    std::unique_ptr<StmcSrv_tollan::StateMachineManager> stateManager;
    std::unique_ptr<GeneralMachine> machine;
    std::unique_ptr<GeneralStateManagementTool> stateTool;
    CMA_tollan::JobReceiver systemReflect{nullptr, 15};
    CMA_tollan::JobReceiver waveformReload{nullptr, 50};
    std::vector<Ran> ran;
    std::unique_ptr<ContentsWork> work;
};

// The state tool exists here but is never handed to the work, so every hook runs without its
// pointers. Mode 2 in multi state is a case that does change the voice selection once init has
// run.
TEST_F(ContentsWorkTest, BeforeInitEveryHookIsInert) {
    useState(StateTyp_GeneralMulti);
    setPowerOnMode(2);
    work->execPowerOnMode(true);
    work->postLoadWaveform();
    work->postLoadArpeggio();
    work->postCopyVoiceInMultiStore();
    work->postLoadSystem("/x", 0);
    EXPECT_TRUE(ran.empty());
    // After init, postCopyVoiceInMultiStore would have left a 1 here.
    EXPECT_EQ(cwRead(core->additional()->dialogResult.param8, 0), 0u);
    // Nothing watches the editor-state model yet.
    addMulti().set(UINT8{5}, 1, false);
    EXPECT_TRUE(server->currentMulti().empty());
}

TEST_F(ContentsWorkTest, InitTakesEachPointerOnlyWhileItIsUnset) {
    useState(StateTyp_GeneralMulti);
    initWork();
    // One spare receiver serves for both job arguments, so a runner called with either replaced
    // pointer would show up in the comparisons below.
    CMA_tollan::JobReceiver otherJob{nullptr, 50};
    GeneralStateManagementTool otherState(manager.get(), nullptr, StateTyp_GeneralVoice);
    CMA_tollan::TemporaryCoreModel otherCore(manager.get());
    work->init(&otherJob, &otherState, &otherCore, &otherJob);
    EXPECT_EQ(work->stateTool(), stateTool.get());
    EXPECT_EQ(work->coreModel(), core.get());
    work->postLoadWaveform();
    work->postLoadSystem("/sys", 1);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0].job, &waveformReload);
    EXPECT_EQ(ran[0].what, "reload");
    EXPECT_EQ(ran[1].job, &systemReflect);
    EXPECT_EQ(ran[1].what, "reflectSystemContents /sys");
}

TEST_F(ContentsWorkTest, AVoicePowerOnModeOutsideTheVoiceStateSelectsItsBankAndAsksForTheVoiceState) {
    struct Row {
        UINT8 mode;
        std::vector<UINT8> selection;
    };
    // Each row pairs a mode with the three selection leaves it must produce: mode 1 gives {63, 8,
    // 0}, for instance.
    Row const rows[] = {{1, {63, 8, 0}}, {2, {63, 0, 0}}, {3, {0, 0, 0}}};
    useState(StateTyp_GeneralMulti);
    initWork();
    for (auto const& r : rows) {
        // All three leaves are set to 5 before each row. No expected selection contains a 5, so
        // every leaf must have been written by the mode and none can be left over from the row
        // before.
        addVoice().set(UINT8{5}, 0, false);
        addVoice().set(UINT8{5}, 1, false);
        addVoice().set(UINT8{5}, 2, false);
        setPowerOnMode(r.mode);
        work->execPowerOnMode(false);
        EXPECT_EQ(triple(addVoice()), r.selection) << int(r.mode);
    }
}

// Repeats the mode 2 row with a registered state machine, so that the state request can be
// followed through to the state manager.
TEST_F(ContentsWorkTest, PowerOnMode2InMultiStateChangesTheStateToVoice) {
    useState(StateTyp_GeneralMulti, true);
    initWork();
    for (UINT32 i = 0; i < 3; ++i)
        addVoice().set(UINT8{5}, i, false);
    setPowerOnMode(2);
    work->execPowerOnMode(false);
    EXPECT_EQ(triple(addVoice()), (std::vector<UINT8>{63, 0, 0}));
    EXPECT_EQ(stateManager->getState(), StateTyp_GeneralVoice);
}

// The opposite direction: mode 0 while in voice state must bring the manager to the multi state.
TEST_F(ContentsWorkTest, PowerOnModeMultiOutsideTheMultiStateAsksForTheMultiState) {
    useState(StateTyp_GeneralVoice, true);
    initWork();
    setPowerOnMode(0);
    work->execPowerOnMode(false);
    EXPECT_EQ(stateManager->getState(), StateTyp_GeneralMulti);
}

TEST_F(ContentsWorkTest, PowerOnModeMultiInMultiStateReannouncesTheCurrentNumberOnlyWhenForced) {
    useState(StateTyp_GeneralMulti);
    initWork();
    setPowerOnMode(0);
    // Makes 5 the current number and accounts for the first server request. The log is attached
    // afterwards, so it does not contain this write.
    addMulti().set(UINT8{5}, 1, false);
    ASSERT_EQ(server->currentMulti().size(), 1u);
    ValueLog log;
    addMulti().subscribe(&log, false, ModelSrv_tollan::ModelPartIndex_All);

    work->execPowerOnMode(false);
    EXPECT_TRUE(log.calls.empty());

    work->execPowerOnMode(true);
    // The number leaf 1 is announced first, then leaves 0 and 2, which carry 5 as well. Of these
    // just leaf 1 is reported to the server, which takes the count from 1 to 2.
    EXPECT_EQ(log.calls, (std::vector<std::pair<UINT32, UINT8>>{{1, 5}, {0, 5}, {2, 5}}));
    EXPECT_EQ(server->currentMulti().size(), 2u);
    // The log is a local that dies before the block, so the block must not keep a pointer to it.
    addMulti().unsubscribe(&log);
}

TEST_F(ContentsWorkTest, AVoicePowerOnModeInVoiceStateSelectsPart0sVoiceOnlyWhenForced) {
    useState(StateTyp_GeneralVoice);
    initWork();
    setPowerOnMode(1);
    // Part 0 is given exactly the selection that mode 1 stands for, {63, 8, 0}, so the call has no
    // value left to change.
    auto& part0 = core->multi()->parts[0].voice;
    part0.set(UINT8{63}, 0, false);
    part0.set(UINT8{8}, 1, false);
    part0.set(UINT8{0}, 2, false);
    ValueLog log;
    part0.subscribe(&log, false, ModelSrv_tollan::ModelPartIndex_All);

    work->execPowerOnMode(false);
    EXPECT_TRUE(log.calls.empty());

    // Bank unchanged and not forced; the program is announced although unchanged.
    work->execPowerOnMode(true);
    EXPECT_EQ(log.calls, (std::vector<std::pair<UINT32, UINT8>>{{2, 0}}));
    part0.unsubscribe(&log);
}

// Leaf 4 of the utility block is the trigger. A write to leaf 3 must leave the selection alone;
// mode 1 would have turned its leaf 1 from 0 into 8.
TEST_F(ContentsWorkTest, ThePowerOnTriggerRunsTheModeUnforced) {
    useState(StateTyp_GeneralMulti);
    initWork();
    setPowerOnMode(1);
    core->additional()->utility.param8.set(UINT8{1}, 3, true); // another leaf: nothing
    EXPECT_EQ(cwRead(addVoice(), 1), 0u);
    core->additional()->utility.param8.set(UINT8{1}, 4, true);
    EXPECT_EQ(triple(addVoice()), (std::vector<UINT8>{63, 8, 0}));
}

TEST_F(ContentsWorkTest, TheCurrentMultiNumberReachesTheServerOnlyInMultiState) {
    useState(StateTyp_GeneralVoice);
    initWork();
    addMulti().set(UINT8{5}, 1, false);
    EXPECT_TRUE(server->currentMulti().empty());

    // From here the same write must be reported, which shows that the state is looked at when the
    // number is written and not just once in init.
    stateTool->changeState(StateTyp_GeneralMulti);
    addMulti().set(UINT8{0}, 0, true); // "Program Number": not reported
    EXPECT_TRUE(server->currentMulti().empty());
    // Leaf 1 was already given 5 while in voice state, so the write passes true to reach the
    // updaters even if the value is unchanged.
    addMulti().set(UINT8{5}, 1, true);
    EXPECT_EQ(server->currentMulti(), (std::vector<std::pair<UINT32, UINT32>>{{1, 5}}));
}

TEST_F(ContentsWorkTest, ASystemLoadOfType0RestoresTheEditorStateWithoutReportingTheMultiNumber) {
    useState(StateTyp_GeneralMulti);
    initWork();
    setPowerOnMode(1);
    // The restored initial number would be reported if the setter were attached.
    UINT8 const initial = core->additional()->multi.spec.initial(1);
    // Proves that writing the initial number is reported while the setter is attached. If the
    // initial value were 5, the second write would change nothing and the count of 2 would fail.
    addMulti().set(UINT8{5}, 1, false);
    addMulti().set(initial, 1, false);
    ASSERT_EQ(server->currentMulti().size(), 2u);
    // Third request. It also moves the number away from its initial value, so the restore during
    // the load is a real change that an attached setter would report.
    addMulti().set(UINT8{5}, 1, false);
    auto& demo = core->additional()->demo.param8;
    auto& effects = core->additional()->efSwitch.param8;
    // The demo value and the four effect switches are moved off their restored values, so the
    // checks after the load cannot pass by chance.
    demo.set(UINT8{9}, 0, false);
    for (UINT32 i = 0; i < 4; ++i)
        effects.set(UINT8{0}, i, false);

    work->postLoadSystem("/system.file", 0);

    EXPECT_EQ(cwRead(addMulti(), 1), initial);
    EXPECT_EQ(server->currentMulti().size(), 3u); // only the write of 5 above
    EXPECT_EQ(cwRead(demo, 0), core->additional()->demo.spec.initial(0));
    for (UINT32 i = 0; i < 4; ++i)
        EXPECT_EQ(cwRead(effects, i), 1u) << i;
    // Then the power-on mode ran.
    EXPECT_EQ(triple(addVoice()), (std::vector<UINT8>{63, 8, 0}));
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].what, "reflectSystemContents /system.file");
    // The setter is attached again.
    addMulti().set(UINT8{5}, 1, false);
    EXPECT_EQ(server->currentMulti().size(), 4u);
}

// Type 2 must still run the reflect job, but the demo value of 9 stays and the power-on mode is
// not applied.
TEST_F(ContentsWorkTest, ASystemLoadOfAnotherTypeOnlyReflectsTheSystem) {
    useState(StateTyp_GeneralMulti);
    initWork();
    setPowerOnMode(1);
    core->additional()->demo.param8.set(UINT8{9}, 0, false);
    work->postLoadSystem("/system.file", 2);
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_EQ(cwRead(core->additional()->demo.param8, 0), 9u);
    // The power-on mode did not run: the voice selection keeps its initial values.
    EXPECT_EQ(triple(addVoice()), (std::vector<UINT8>{63, 0, 0}));
}

// Adds arpeggio parts filled with values around the 8191 limit and a log for each part, to see
// which leaves postLoadArpeggio announces again.
class ContentsWorkArpeggioTest : public ContentsWorkTest {
protected:
    void prepare(UINT32 state) {
        useState(state);
        initWork();
        for (UINT32 p : {0u, 1u, 15u}) {
            auto& block = core->arpeggio()->parts[p].param16;
            // A loaded image may hold assign types above 8191, which a write would
            // correct: put them straight into the stored values.
            storeRaw(block, 0, 9000);
            // The highest value that is not announced again; together with 8192 below it pins the
            // limit exactly.
            storeRaw(block, 1, 8191);
            storeRaw(block, 2, 8192);
            block.subscribe(&logs[p], false, ModelSrv_tollan::ModelPartIndex_All);
        }
    }
    // The logs belong to this derived class and are destroyed before the core model in the base,
    // so they are taken off the blocks first.
    void TearDown() override {
        for (UINT32 p : {0u, 1u, 15u})
            core->arpeggio()->parts[p].param16.unsubscribe(&logs[p]);
        ContentsWorkTest::TearDown();
    }
    // Copies the bytes past set, so neither its correction nor any updater runs. The value must
    // have the block's element type, as its size decides how much is written.
    static void storeRaw(ModelParams<UINT16>& block, UINT32 index, UINT16 value) {
        std::memcpy(block.getMemory(index), &value, sizeof value);
    }
    // Keeps the order of the announcements but drops the values, so the tests check which leaves
    // were announced and not what was passed.
    std::vector<UINT32> indexes(UINT32 part) const {
        std::vector<UINT32> out;
        for (auto const& c : logs[part].calls)
            out.push_back(c.first);
        return out;
    }
    // Indexed by part number, hence 16 entries although parts 0, 1 and 15 are the ones subscribed.
    ValueLog16 logs[16];
};

TEST_F(ContentsWorkArpeggioTest, InVoiceStateOnlyPart0sHighAssignTypesAreAnnouncedAgain) {
    prepare(StateTyp_GeneralVoice);
    // Confirms that the raw 9000 was stored and reads back uncorrected before the hook runs.
    ASSERT_EQ(cwRead(core->arpeggio()->parts[0].param16, 0), 9000u);
    work->postLoadArpeggio();
    // 9000 and 8192 run the updaters again; 8191 and the low initial values do not.
    EXPECT_EQ(indexes(0), (std::vector<UINT32>{0, 2}));
    EXPECT_TRUE(logs[1].calls.empty());
    EXPECT_TRUE(logs[15].calls.empty());
}

// All three sampled parts hold the same values, so each must announce leaves 0 and 2, where voice
// state stopped at part 0.
TEST_F(ContentsWorkArpeggioTest, InMultiStateEveryPartIsLookedAt) {
    prepare(StateTyp_GeneralMulti);
    work->postLoadArpeggio();
    for (UINT32 p : {0u, 1u, 15u})
        EXPECT_EQ(indexes(p), (std::vector<UINT32>{0, 2})) << p;
}

TEST_F(ContentsWorkArpeggioTest, OutsideVoiceMultiAndDemoNothingIsAnnounced) {
    prepare(StateTyp_GeneralMain);
    work->postLoadArpeggio();
    for (UINT32 p : {0u, 1u, 15u})
        EXPECT_TRUE(logs[p].calls.empty()) << p;
}

TEST_F(ContentsWorkTest, ACopyOfVoicesInAMultiStoreReportsExecuteEvenWhenAlreadySet) {
    useState(StateTyp_GeneralMulti);
    initWork();
    auto& dialog = core->additional()->dialogResult.param8;
    // The result is already 1 before the log is attached, so the single logged {0, 1} can come
    // from the hook alone, and it proves that an unchanged value is announced too.
    dialog.set(UINT8{1}, 0, false);
    ValueLog log;
    dialog.subscribe(&log, false, ModelSrv_tollan::ModelPartIndex_All);
    work->postCopyVoiceInMultiStore();
    EXPECT_EQ(log.calls, (std::vector<std::pair<UINT32, UINT8>>{{0, 1}}));
    dialog.unsubscribe(&log);
}

TEST_F(ContentsWorkTest, DestroyingTheWorkStopsItsWatching) {
    useState(StateTyp_GeneralMulti);
    initWork();
    // After init the work holds one updater on the utility block, for the power-on trigger, and
    // one on the multi selection, for the current number.
    EXPECT_EQ(core->additional()->utility.param8.getUpdaterSum(), 1u);
    EXPECT_EQ(addMulti().getUpdaterSum(), 1u);
    work.reset();
    EXPECT_EQ(core->additional()->utility.param8.getUpdaterSum(), 0u);
    EXPECT_EQ(addMulti().getUpdaterSum(), 0u);
    setPowerOnMode(1);
    // With mode 1 a live trigger would set leaf 1 of the voice selection to 8; it stays 0 because
    // the updater went with the work. The core model outlives the work, so this write is valid.
    core->additional()->utility.param8.set(UINT8{1}, 4, true);
    EXPECT_EQ(cwRead(addVoice(), 1), 0u);
}

} // namespace
