// The core model server: its models and how they are started, the state, the
// insertion units it records, and the creation, switching and ownership of the
// cross-parameter rules.
#include "CoreModelTestSupport.h"
#include "instrument/controller/ChangeUpdaters.h"
#include "instrument/controller/CoreModelServer.h"
#include "instrument/controller/CorrectUpdaters.h"
#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/controller/InsertionUnitManagementTool.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/model/WaveParameterModel.h"
#include "services/events/EventPort.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace CMA_tollan;
using cma_core_test::LiveCore;
using cma_core_test::RecordingJobReceiver;
using cma_core_test::valueOf;
using ModelSrv_tollan::ModelRoot;

// Checks the core model server from outside, through its accessors. Each test starts a fresh
// LiveCore, which holds the port manager and the server built on it, so no state passes from one
// test to the next. The first tests read the models, the state and the insertion units as
// construction leaves them. The later ones use AllRules, which runs the init calls that create the
// rules and then reads their enabled flags in one fixed order. Rules exist only after their init
// call, and they act by subscribing to parameter blocks of the models, so their counts and their
// teardown are checked on both sides.
constexpr UINT32 insertionSwitch = MultiParameterModel::PartNode::ExceptionalParam8::Index_InsertionSwitch;

// The spec numbers are read group by group: multi {parts, audio inputs, insertions}, voice {parts,
// insertion blocks, elements}, waveform {parts, elements, keybanks}. In the system group {1, 2, 8,
// 5} the 2 is the audio inputs, the 8 the micro tunings and the 5 the quick setups.
TEST(CoreModelServer, BuildsEveryModelWithTheSpecCounts) {
    LiveCore live(CoreModelSpec{{16, 2, 2}, {16, 2, 8}, {2, 3, 4}, {1, 2, 8, 5}, 1});
    CoreModelServer& core = *live.core;
    EXPECT_EQ(core.multi()->getPartSum(), 16u);
    EXPECT_EQ(core.multi()->getAudioInputPartSum(), 2u);
    EXPECT_EQ(core.multi()->getInsertionSum(), 2u);
    EXPECT_EQ(core.voice()->getPartSum(), 16u);
    EXPECT_EQ(core.voice()->getInsBlockSum(), 2u);
    EXPECT_EQ(core.voice()->getElementSum(), 8u);
    EXPECT_EQ(core.waveform()->getPartSum(), 2u);
    EXPECT_EQ(core.waveform()->getElementSum(), 3u);
    EXPECT_EQ(core.waveform()->getKeybankSum(), 4u);
    EXPECT_EQ(core.system()->getAudioInputPartSum(), 2u);
    EXPECT_EQ(core.system()->getMicroTuningSum(), 8u);
    EXPECT_EQ(core.system()->getQuickSetupSum(), 5u);
    EXPECT_NE(core.arpeggio(), nullptr);
    EXPECT_NE(core.additional(), nullptr);
    EXPECT_NE(core.insUnitTool(), nullptr);
}

TEST(CoreModelServer, AccessorsNeverCreateAndEveryPartHasItsVoice) {
    LiveCore live;
    CoreModelServer& core = *live.core;
    // Asking twice must give the same pointer; an accessor that built its model on demand would
    // hand out a second object.
    EXPECT_EQ(core.multi(), core.multi());
    EXPECT_EQ(core.system(), core.system());
    EXPECT_EQ(core.insUnitTool(), core.insUnitTool());
    VoiceParameterModelMap* voices = core.voice();
    ASSERT_EQ(voices->getModelSum(), 16u);
    for (UINT32 p = 0; p < 16; ++p) {
        VoiceParameterModel* voice = core.voice(p);
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice, voices->find(p));
        EXPECT_EQ(voice->getPart(), p);
        EXPECT_EQ(voice->getElementSum(), 8u);
    }
    // The count is taken again after the sixteen lookups, to show that reading voices 0 to 15
    // added none to the map.
    EXPECT_EQ(voices->getModelSum(), 16u);
}

TEST(CoreModelServer, VoiceOfAPartBeyondTheCountIsMadeByTheMap) {
    LiveCore live;
    // The spec has 16 voices, numbered 0 to 15, so 16 is the first number beyond them. Asking for
    // it raises the count from 16 to 17 and returns a running local server instead of null. The
    // last check asks again and must get the same voice.
    VoiceParameterModel* extra = live.core->voice(16);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->getMode(), ModelRoot::Mode_LocalServer);
    EXPECT_EQ(live.core->voice()->getModelSum(), 17u);
    EXPECT_EQ(live.core->voice(16), extra);
}

TEST(CoreModelServer, WithTheLocalFlagModelsAreLocalServersUnderTheirNames) {
    // The argument becomes the last field of the spec, which decides how the server starts its
    // models: 1 gives local servers, 0 gives the published servers of the next test.
    LiveCore live(cma_core_test::editorSpec(1));
    CoreModelServer& core = *live.core;
    struct Row {
        char const* name;
        ModelRoot* model;
    };
    // The part numbers in the names start at one while the accessor counts from zero, so voice(0)
    // is found as Part1 and voice(15) as Part16.
    Row const rows[] = {
        {"Model_MultiParameter", core.multi()},         {"Model_VoiceParameterPart1", core.voice(0)},
        {"Model_VoiceParameterPart16", core.voice(15)}, {"Model_WaveParameter", core.waveform()},
        {"Model_ArpeggioParameter", core.arpeggio()},   {"Model_SystemParameter", core.system()},
        {"Model_AdditionalParameter", core.additional()},
    };
    for (auto const& row : rows) {
        EXPECT_EQ(row.model->getMode(), ModelRoot::Mode_LocalServer) << row.name;
        // The lookup runs through the same manager the server uses and returns the server's own
        // object, not a separate proxy, which is why the pointers can be compared.
        ModelRoot* found = ModelRoot::getModelClientProxy(live.manager.get(), row.name);
        EXPECT_EQ(found, row.model) << row.name;
        // Each successful lookup is paired with one releaseModel. The release lowers a reference
        // count, as the ownership test below shows when 1 goes to 0, so it must run once per model
        // found and not on null.
        if (found) ModelRoot::releaseModel(found);
    }
}

TEST(CoreModelServer, WithoutTheLocalFlagModelsArePublishedServers) {
    LiveCore live(cma_core_test::editorSpec(0));
    CoreModelServer& core = *live.core;
    // The element type is spelled out because the pointers have different model types; a plain
    // braced list would give the loop no common type to deduce.
    for (ModelRoot* model : std::initializer_list<ModelRoot*>{core.multi(), core.voice(0), core.voice(15),
                                                              core.waveform(), core.arpeggio(), core.system(),
                                                              core.additional()})
        EXPECT_EQ(model->getMode(), ModelRoot::Mode_Server);
    ModelRoot* found = ModelRoot::getModelClientProxy(live.manager.get(), "Model_SystemParameter");
    EXPECT_EQ(found, core.system());
    if (found) ModelRoot::releaseModel(found);
}

TEST(CoreModelServer, SystemAndAdditionalAreInitialised) {
    LiveCore live;
    CoreModelServer& core = *live.core;
    auto& system = core.system()->system.param8;
    for (UINT32 i = 0; i < system.getElementSum(); ++i) {
        // The index operator is called for its effect: it selects the parameter that initial()
        // describes on the next line. The value itself is read by explicit index and does not
        // depend on the selection.
        system[i];
        EXPECT_EQ(valueOf(system, i), system.initial()) << i;
    }
    auto& dialog = core.additional()->dialogResult.param8;
    for (UINT32 i = 0; i < dialog.getElementSum(); ++i) {
        dialog[i];
        EXPECT_EQ(valueOf(dialog, i), dialog.initial()) << i;
    }
}

TEST(CoreModelServer, TheStateStartsVoidAndKeepsTheFirstArgument) {
    LiveCore live;
    EXPECT_EQ(live.core->currentState(), StmcSrv_tollan::StateTyp_Void);
    // The two arguments differ so that the test can tell which one is kept: currentState() must
    // answer 5, not 9. The value 5 is taken as it is given.
    live.core->changeState(5, 9);
    EXPECT_EQ(live.core->currentState(), 5u);
    live.core->changeState(StmcSrv_tollan::StateTyp_GeneralMulti, 0);
    EXPECT_EQ(live.core->currentState(), StmcSrv_tollan::StateTyp_GeneralMulti);
}

TEST(CoreModelServer, InsertionUnitsFollowTheSwitchDefaults) {
    LiveCore live;
    CoreModelServer& core = *live.core;
    InsertionUnitManagementTool* tool = core.insUnitTool();
    EXPECT_EQ(tool->sum(), 8u);
    EXPECT_EQ(tool->freeMark(), 127u);
    // The table has one entry for each of the 16 parts although there are only 8 units, so the
    // numbers 8 to 15 in it stand for parts that have no unit.
    EXPECT_EQ(tool->table().size(), 16u);
    // Parts 0-7 under units 0-7, parts 8-15 under the numbers 8-15.
    for (UINT8 u = 0; u < 16; ++u) EXPECT_EQ(tool->seekPart(u), u) << int(u);
    UINT8 unit = 0;
    EXPECT_TRUE(tool->seekUsed(3, unit));
    EXPECT_EQ(unit, 3);
    // For a part without a unit the search fails and still writes its output: unit becomes 8, the
    // unit count, and not the 9 under which part 9 stands in the table. Callers must look at the
    // result before using the number.
    EXPECT_FALSE(tool->seekUsed(9, unit));
    EXPECT_EQ(unit, 8);
    // Parts 0 to 7 hold all eight units, so there is no free one to find.
    EXPECT_FALSE(tool->seekUnUsed(unit));
    // The model itself keeps no more than eight switches on.
    for (UINT32 p = 0; p < 16; ++p)
        EXPECT_EQ(valueOf(core.multi()->parts[p].param8, insertionSwitch), p < 8 ? 1u : 0u) << p;
    // The count kept by the model must agree with the switches read one by one above: eight on,
    // eight off.
    EXPECT_EQ(core.multi()->getInsCount(), 8u);
}

TEST(CoreModelServer, InsertionUnitsFollowTheMultiPartCount) {
    struct Row {
        UINT32 parts;
        UINT32 entries;
        UINT32 firstFree;
    };
    // The table has at least 8 entries and grows with the parts: 4 parts give 8 entries, 10 parts
    // give 10. The first free unit is the part count, up to 8: with 4 parts units 0 to 3 are taken
    // and 4 is free, while with 10 parts all are taken.
    Row const rows[] = {{4, 8, 4}, {10, 10, 8}, {1, 8, 1}};
    for (auto const& row : rows) {
        // Only the multi part count varies and the voice count stays at 16, so a table sized by
        // the voices would fail here.
        LiveCore live(CoreModelSpec{{row.parts, 1, 2}, {16, 2, 1}, {1, 1, 1}, {1, 1, 1, 1}, 1});
        InsertionUnitManagementTool* tool = live.core->insUnitTool();
        EXPECT_EQ(tool->table().size(), row.entries) << row.parts;
        for (UINT32 p = 0; p < row.parts; ++p) EXPECT_EQ(tool->table().at(static_cast<UINT8>(p)), p);
        UINT8 unit = 0;
        // With 10 parts the search must return false and leave 8 in unit, the same mark for "none"
        // that seekUsed gives; with 4 parts it returns true and 4.
        EXPECT_EQ(tool->seekUnUsed(unit), row.firstFree < 8) << row.parts;
        EXPECT_EQ(unit, row.firstFree) << row.parts;
    }
}

// ---- the rules ----------------------------------------------------------------------

struct AllRules {
    // Holds a live core with its rules created, together with the objects the rules are handed.
    // The members are constructed before the constructor body runs, so each init call gets a
    // receiver, a state and a group id tool that already exist.
    LiveCore live;
    GroupIdManagementTool groupIds;
    GeneralStateManagementTool state{nullptr, nullptr, StmcSrv_tollan::StateTyp_GeneralMulti};
    // The event type given to a recorder decides how it decodes a request, so it has to match the
    // rule it is passed to. The wave select and wave number rules share one recorder because both
    // ask for the same event.
    RecordingJobReceiver voiceReflect{EvtTyp_ReflectOfVoice};
    RecordingJobReceiver waveformReflect{EvtTyp_ReflectOfWaveform};
    RecordingJobReceiver multiJob{EvtTyp_ReflectOfMulti};
    RecordingJobReceiver demoJob{EvtTyp_ReflectOfDemoCommonBlock};

    explicit AllRules(bool withMultiAndDemo = true) {
        CoreModelServer& core = *live.core;
        // This one call creates all the correction rules, whereas each of the calls after it is
        // for a single change rule.
        core.initParameterCorrect(&groupIds);
        core.initProgramChange(voiceReflect, &state);
        core.initWaveSelectChange(waveformReflect);
        core.initWaveNumberChange(waveformReflect);
        // Passing false leaves these two rules out, and flags() then shows -1 in its first two
        // places.
        if (withMultiAndDemo) {
            core.initMultiChange(multiJob, &state);
            core.initDemoChange(demoJob, &state);
        }
    }

    // The enabled flags in member order; -1 for a rule that does not exist.
    std::vector<int> flags() const {
        CoreModelServer const& c = *live.core;
        // The lambda is generic because the updaters have different types. Converting the flag to
        // int leaves -1 free for a missing rule, apart from 0 for disabled and 1 for enabled.
        auto flag = [](auto* u) { return u ? int(u->enabled) : -1; };
        return {flag(c.multiChangeUpdater()),        flag(c.demoChangeUpdater()),
                flag(c.programChangeUpdater()),      flag(c.waveSelectChangeUpdater()),
                flag(c.waveNumberChangeUpdater()),   flag(c.voiceTypeChangeUpdater()),
                flag(c.voiceCommonCorrectUpdater()), flag(c.voiceElementCorrectUpdater()),
                flag(c.multiCommonCorrectUpdater()), flag(c.multiPartCorrectUpdater()),
                flag(c.masterEqCorrectUpdater()),    flag(c.auditionSwCorrectUpdater())};
    }
};

TEST(CoreModelServer, RulesDoNotExistUntilCreatedAndStartEnabled) {
    LiveCore live;
    CoreModelServer& core = *live.core;
    EXPECT_EQ(core.voiceTypeChangeUpdater(), nullptr);
    EXPECT_EQ(core.programChangeUpdater(), nullptr);
    EXPECT_EQ(core.auditionSwCorrectUpdater(), nullptr);
    // Switching rules that do not exist changes nothing and does not fail.
    core.enableMultiChange(false);
    // These switches and initMmsEventPort all work on rules that are still null here, so each must
    // check for its rule before touching it.
    core.enableProgramChange(false);
    core.enableSystemParamCorrect(false);
    core.initMmsEventPort(nullptr, 3);

    // AllRules brings its own core, separate from the one above, whose rules are never created.
    AllRules rules;
    // The round brackets matter: they make twelve ones, where braces would make a list of the two
    // numbers 12 and 1. A missing rule would show as -1 and fail as well.
    EXPECT_EQ(rules.flags(), std::vector<int>(12, 1));
}

TEST(CoreModelServer, EachSwitchSetsExactlyTheRulesOfItsRow) {
    using Switch = void (CoreModelServer::*)(bool);
    // Some switches cover more than the rule they are named for. MultiChange also turns off the
    // multi common and multi part corrections, ProgramChange the voice common correction,
    // WaveformChange both wave rules, and MultiCommon the master EQ rule, which System reaches
    // too. The last column stays 1 in each row, since none of these switches touches the audition
    // rule.
    struct Row {
        char const* name;
        Switch op;
        std::vector<int> off; // expected flags after op(false), member order
    };
    //                          mc dc pc ws wn vt vc ve mcc mpc meq aud
    Row const rows[] = {
        {"MultiChange", &CoreModelServer::enableMultiChange, {0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1}},
        {"DemoChange", &CoreModelServer::enableDemoChange, {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"ProgramChange", &CoreModelServer::enableProgramChange, {1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1}},
        {"WaveformChange", &CoreModelServer::enableWaveformChange, {1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1}},
        {"VoiceTypeChange", &CoreModelServer::enableVoiceTypeChange, {1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1}},
        {"MultiCommon", &CoreModelServer::enableMultiCommonParamCorrect, {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1}},
        {"MultiPart", &CoreModelServer::enableMultiPartParamCorrect, {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1}},
        {"VoiceCommon", &CoreModelServer::enableVoiceCommonParamCorrect, {1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}},
        {"VoiceElement", &CoreModelServer::enableVoiceElementParamCorrect, {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1}},
        {"System", &CoreModelServer::enableSystemParamCorrect, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1}},
    };
    AllRules rules;
    CoreModelServer& core = *rules.live.core;
    // Each row is switched off and on again before the next, so the flags are all 1 when a row
    // starts and a 0 can only come from the row's own switch.
    for (auto const& row : rows) {
        (core.*row.op)(false);
        EXPECT_EQ(rules.flags(), row.off) << row.name;
        (core.*row.op)(true);
        EXPECT_EQ(rules.flags(), std::vector<int>(12, 1)) << row.name;
    }
}

TEST(CoreModelServer, WithoutMultiAndDemoRulesTheirSwitchesSkipThem) {
    AllRules rules(false);
    CoreModelServer& core = *rules.live.core;
    core.enableMultiChange(false);
    core.enableDemoChange(false);
    // The two missing rules stay at -1. The multi switch still goes on to its other two rules,
    // which gives the zeros in places nine and ten, while the demo switch has nothing else to turn
    // off.
    EXPECT_EQ(rules.flags(), (std::vector<int>{-1, -1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1}));
}

TEST(CoreModelServer, ASecondInitCreatesNothing) {
    AllRules rules;
    CoreModelServer& core = *rules.live.core;
    // The addresses are stored as void pointers so that rules of different types fit in one list
    // and can be compared at once.
    std::vector<void const*> const before = {
        core.multiChangeUpdater(),        core.demoChangeUpdater(),         core.programChangeUpdater(),
        core.waveSelectChangeUpdater(),   core.waveNumberChangeUpdater(),   core.voiceTypeChangeUpdater(),
        core.voiceCommonCorrectUpdater(), core.voiceElementCorrectUpdater(), core.multiCommonCorrectUpdater(),
        core.multiPartCorrectUpdater(),   core.masterEqCorrectUpdater(),    core.auditionSwCorrectUpdater()};
    RecordingJobReceiver other(EvtTyp_ReflectOfVoice);
    // The second round passes null tools and another receiver on purpose. If a rule were replaced
    // or given new arguments, its address or the place where its request arrives would change.
    core.initParameterCorrect(nullptr);
    core.initProgramChange(other, nullptr);
    core.initWaveSelectChange(other);
    core.initWaveNumberChange(other);
    core.initMultiChange(other, nullptr);
    core.initDemoChange(other, nullptr);
    std::vector<void const*> const after = {
        core.multiChangeUpdater(),        core.demoChangeUpdater(),         core.programChangeUpdater(),
        core.waveSelectChangeUpdater(),   core.waveNumberChangeUpdater(),   core.voiceTypeChangeUpdater(),
        core.voiceCommonCorrectUpdater(), core.voiceElementCorrectUpdater(), core.multiCommonCorrectUpdater(),
        core.multiPartCorrectUpdater(),   core.masterEqCorrectUpdater(),    core.auditionSwCorrectUpdater()};
    EXPECT_EQ(after, before);
    // The first rule keeps its job and is subscribed once: one change, one recall.
    core.multi()->parts[0].voice.set(UINT8(7), ProgramChangeUpdater::Index_ProgramNumber, false);
    // A second subscription would record two calls here, and a swapped receiver would move the
    // call to the other recorder.
    EXPECT_EQ(rules.voiceReflect.calls.size(), 1u);
    EXPECT_TRUE(other.calls.empty());
}

TEST(CoreModelServer, RulesWatchTheBlocksOfEveryPart) {
    AllRules rules;
    CoreModelServer& core = *rules.live.core;
    // Rules on a part's block watch 16 blocks and rules on elements 16 times 8, that is 128. The
    // master EQ rule watches two, the EQ of the multi model and that of the system model. The
    // multi, demo, multi common and audition rules watch a single block.
    EXPECT_EQ(core.programChangeUpdater()->watchedSum(), 16u);
    EXPECT_EQ(core.waveSelectChangeUpdater()->watchedSum(), 16u * 8u);
    EXPECT_EQ(core.waveNumberChangeUpdater()->watchedSum(), 16u * 8u);
    EXPECT_EQ(core.voiceTypeChangeUpdater()->watchedSum(), 16u);
    EXPECT_EQ(core.voiceCommonCorrectUpdater()->watchedSum(), 16u);
    EXPECT_EQ(core.voiceElementCorrectUpdater()->watchedSum(), 16u * 8u);
    EXPECT_EQ(core.multiCommonCorrectUpdater()->watchedSum(), 1u);
    EXPECT_EQ(core.multiPartCorrectUpdater()->watchedSum(), 16u);
    EXPECT_EQ(core.masterEqCorrectUpdater()->watchedSum(), 2u);
    EXPECT_EQ(core.auditionSwCorrectUpdater()->watchedSum(), 1u);
    EXPECT_EQ(core.multiChangeUpdater()->watchedSum(), 1u);
    EXPECT_EQ(core.demoChangeUpdater()->watchedSum(), 1u);
    // The last part and the last element are probed because a loop that stops one short would miss
    // exactly these.
    EXPECT_TRUE(core.multiPartCorrectUpdater()->isWatching(core.multi()->parts[15].param8));
    EXPECT_TRUE(core.voiceElementCorrectUpdater()->isWatching(core.voice(15)->elements[7].param8));
}

TEST(CoreModelServer, RulesFollowTheModelsPartCounts) {
    // The multi model gets 6 parts and the voices 3, so the counts tell which model a rule
    // follows. Program change and multi part correction count multi parts and give 6, voice type
    // counts voices and gives 3, and the element rules give 3 times 4, which is 12.
    LiveCore live(CoreModelSpec{{6, 1, 2}, {3, 2, 4}, {1, 1, 1}, {1, 1, 1, 1}, 1});
    RecordingJobReceiver job(EvtTyp_ReflectOfVoice);
    live.core->initParameterCorrect(nullptr);
    live.core->initProgramChange(job, nullptr);
    live.core->initWaveSelectChange(job);
    EXPECT_EQ(live.core->programChangeUpdater()->watchedSum(), 6u);
    EXPECT_EQ(live.core->multiPartCorrectUpdater()->watchedSum(), 6u);
    EXPECT_EQ(live.core->voiceTypeChangeUpdater()->watchedSum(), 3u);
    EXPECT_EQ(live.core->waveSelectChangeUpdater()->watchedSum(), 12u);
    EXPECT_EQ(live.core->voiceElementCorrectUpdater()->watchedSum(), 12u);
}

TEST(CoreModelServer, InitMmsEventPortReachesTheProgramChangeRule) {
    AllRules rules;
    CoreModelServer& core = *rules.live.core;
    EXPECT_EQ(core.programChangeUpdater()->mmsEventPort(), nullptr);
    EvtSrv_tollan::EventPort port(rules.live.manager.get());
    core.initMmsEventPort(&port, 4);
    // The port and the client number are kept in the program change rule itself, so that rule has
    // to be created before this call for them to be stored.
    EXPECT_EQ(core.programChangeUpdater()->mmsEventPort(), &port);
    EXPECT_EQ(core.programChangeUpdater()->mmsClient(), 4u);
}

// Each rule subscribes once to each block it watches; the server then goes with
// every rule in place (rules first, while the models they leave still exist).
TEST(CoreModelServer, RulesSubscribeOncePerBlockAndGoBeforeTheModels) {
    // The manager and the server are made by hand here instead of through LiveCore, because the
    // server has to be destroyed in the middle of the test while the manager lives on.
    auto manager = cma_controller_test::makeManager();
    RecordingJobReceiver job(EvtTyp_ReflectOfVoice);
    auto core = std::make_unique<CoreModelServer>(manager.get(), cma_core_test::editorSpec());
    auto& element = core->voice(2)->elements[1].param8;
    auto& partVoice = core->multi()->parts[3].voice;
    EXPECT_EQ(element.getUpdaterSum(), 0u);
    core->initParameterCorrect(nullptr);
    core->initProgramChange(job, nullptr);
    core->initWaveSelectChange(job);
    core->initParameterCorrect(nullptr);
    // The two subscribers are the element correction and the wave select rule. The repeated
    // initParameterCorrect must not add a third. The part's voice block has one, the program
    // change rule.
    EXPECT_EQ(element.getUpdaterSum(), 2u);
    EXPECT_EQ(partVoice.getUpdaterSum(), 1u);
    partVoice.set(UINT8(1), ProgramChangeUpdater::Index_ProgramNumber, false);
    std::vector<ModelRoot*> kept = {core->multi(), core->additional(), core->system()};
    // The extra reference keeps these three models alive after the server has gone, so that the
    // test can still look at them.
    for (ModelRoot* root : kept) root->increaseReferenceCount();
    core.reset();
    // The single call comes from the program number set above; taking the rules and models down
    // must not send another request.
    EXPECT_EQ(job.calls.size(), 1u);
    for (ModelRoot* root : kept) {
        EXPECT_EQ(root->getMode(), ModelRoot::Mode_Stopped);
        // One reference is left, the one taken above, so the server has given back its own. The
        // release that follows returns 0, and the model must not be used after it.
        EXPECT_EQ(root->getReferenceCount(), 1);
        EXPECT_EQ(ModelRoot::releaseModel(root), 0);
    }
}

TEST(TriggerUpdater, AnUpdaterLeavesItsBlocksBeforeItGoes) {
    LiveCore live;
    VoiceParameterModel& voice = *live.core->voice(4);
    auto& element = voice.elements[0].param8;
    // No rule exists yet, so this changes the type alone, and the EQ value read next is the one
    // that must still be there at the end.
    element.set(UINT8(3), VoiceElementCorrectUpdater::Index_EqType, false);
    UINT8 const q = static_cast<UINT8>(valueOf(element, VoiceElementCorrectUpdater::Index_EqFirst));
    {
        // The rule is built directly on the voice map, without the server's init calls. Its
        // constructor subscribes to the elements of all 16 voices, and its destructor must leave
        // them at the end of this scope.
        VoiceElementCorrectUpdater rule(*live.core->voice());
        EXPECT_EQ(element.getUpdaterSum(), 1u);
        EXPECT_EQ(rule.watchedSum(), 16u * 8u);
    }
    EXPECT_EQ(element.getUpdaterSum(), 0u);
    // A change after the rule is gone reaches nothing (the sanitizer would see a
    // call into the destroyed rule).
    element.set(UINT8(1), VoiceElementCorrectUpdater::Index_EqType, false);
    EXPECT_EQ(valueOf(element, VoiceElementCorrectUpdater::Index_EqFirst), q);
}

} // namespace
