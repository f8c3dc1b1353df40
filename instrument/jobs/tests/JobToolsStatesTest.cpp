// Output suspension, general state, action status, the rule switches, edit flags,
// the switching off of switch families, the MMS stop requests and the gated
// forwards to the send tools.
#include "JobsTestSupport.h"

#include "instrument/controller/JobEventTypes.h"
#include "services/events/EventPort.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace CMA_tollan;
using namespace cma_jobs_test;

namespace {

using JobsStatus = JobToolsFixture;

// ---- output suspension ---------------------------------------------------------------------

TEST_F(JobsStatus, SuspendTwiceResumeOnceStaysSuspended) {
    // The case is measured from the edit group, which the fixture has to leave current.
    ASSERT_EQ(tools.currentGroupId(), GroupId_Edit);
    tools.suspendOutputMidi();
    // Called without an id, suspendOutputMidi makes 38 the current group.
    EXPECT_EQ(tools.currentGroupId(), 38u);
    tools.suspendOutputMidi();
    // A suspend counts even when the id repeats: after two calls the groups lie as Edit, 38, 38,
    // so the first resume only uncovers the other 38 and the second one reaches Edit.
    tools.resumeOutputMidi();
    EXPECT_EQ(tools.currentGroupId(), 38u);
    tools.resumeOutputMidi();
    EXPECT_EQ(tools.currentGroupId(), GroupId_Edit);
    // An unpaired resume keeps the group.
    tools.resumeOutputMidi();
    EXPECT_EQ(tools.currentGroupId(), GroupId_Edit);
}

// Resuming goes back to whichever group was current before the matching suspend, not to a fixed
// one: ProgramChange, 39, 41 unwinds to 39 and then to ProgramChange, without passing through the
// edit group.
TEST_F(JobsStatus, SuspendWithAnIdNestsInsideAnOuterGroup) {
    groupId.setup(GroupId_ProgramChange);
    tools.suspendOutputMidi(39);
    EXPECT_EQ(tools.currentGroupId(), 39u);
    tools.suspendOutputMidi(41);
    EXPECT_EQ(tools.currentGroupId(), 41u);
    tools.resumeOutputMidi();
    EXPECT_EQ(tools.currentGroupId(), 39u);
    tools.resumeOutputMidi();
    EXPECT_EQ(tools.currentGroupId(), GroupId_ProgramChange);
}

// The guard ties the resume to the end of its scope, so the same group must come back after an
// early return, after a normal return with two guards alive, and after an exception.
TEST_F(JobsStatus, TheSuspensionGuardBalancesEveryWayOut) {
    auto early = [this](bool leaveEarly) {
        OutputMidiSuspension suspended(tools);
        EXPECT_EQ(tools.currentGroupId(), 38u);
        if (leaveEarly) return 1;
        // Locals are destroyed in reverse order, so this guard takes 39 back to 38 before the
        // outer one takes 38 back to Edit.
        OutputMidiSuspension inner(tools, 39);
        EXPECT_EQ(tools.currentGroupId(), 39u);
        return 2;
    };
    EXPECT_EQ(early(true), 1);
    EXPECT_EQ(tools.currentGroupId(), GroupId_Edit);
    EXPECT_EQ(early(false), 2);
    EXPECT_EQ(tools.currentGroupId(), GroupId_Edit);
    try {
        OutputMidiSuspension suspended(tools);
        // The exception leaves the scope while the guard is alive, so its destructor has to resume
        // during unwinding.
        throw std::runtime_error("failed");
    } catch (std::runtime_error const&) {
    }
    EXPECT_EQ(tools.currentGroupId(), GroupId_Edit);
    // Back to the edit group: nothing is left on the stack.
    groupId.returns();
    EXPECT_EQ(tools.currentGroupId(), GroupId_Edit);
}

// ---- general state ------------------------------------------------------------------------------

TEST_F(JobsStatus, StateQueriesFollowTheGeneralStateTool) {
    // One row holds a general state and the three answers expected in it. GeneralMain belongs to
    // none of the queried states, so it expects false three times.
    struct Row {
        UINT32 state;
        bool voice, multi, demo;
    };
    for (Row row : {Row{StmcSrv_tollan::StateTyp_GeneralMain, false, false, false},
                    Row{StmcSrv_tollan::StateTyp_GeneralVoice, true, false, false},
                    Row{StmcSrv_tollan::StateTyp_GeneralMulti, false, true, false},
                    Row{StmcSrv_tollan::StateTyp_GeneralDemo, false, false, true}}) {
        // The state is changed on the state tool directly, behind the job tools, so the queries
        // pass only if they follow that tool at the time of the call.
        generalState.changeState(row.state);
        EXPECT_EQ(tools.currentState(), row.state);
        EXPECT_EQ(tools.isStateVoice(), row.voice) << row.state;
        EXPECT_EQ(tools.isStateMulti(), row.multi) << row.state;
        EXPECT_EQ(tools.isStateDemo(), row.demo) << row.state;
    }
}

// ---- action status ------------------------------------------------------------------------------

TEST_F(JobsStatus, EachStatusChangeSetsAndClearsItsOwnBit) {
    // Member pointers let one loop run the same checks on each pair of change and query, next to
    // the bit the pair is meant to use.
    struct Row {
        char const* name;
        void (JobTools::*change)(bool);
        bool (JobTools::*query)() const;
        UINT32 bit;
    };
    Row const rows[] = {
        {"ReflectMulti", &JobTools::changeStatusReflectMultiExecut, &JobTools::isStatusReflectMultiExecut,
         ActionStatus_Execut_ReflectMulti},
        {"ReflectVoice", &JobTools::changeStatusReflectVoiceExecut, &JobTools::isStatusReflectVoiceExecut,
         ActionStatus_Execut_ReflectVoice},
        {"ReflectWave", &JobTools::changeStatusReflectWaveformExecut, &JobTools::isStatusReflectWaveformExecut,
         ActionStatus_Execut_ReflectWave},
        {"ReflectMaster", &JobTools::changeStatusReflectMasterExecut, &JobTools::isStatusReflectMasterExecut,
         ActionStatus_Execut_ReflectMaster},
        {"SendTgiBulk", &JobTools::changeStatusSendTgiType, &JobTools::isStatusSendTgiType,
         ActionStatus_Execut_SendTgiBulk},
        {"SendTgiBulkWave", &JobTools::changeStatusSendTgiTypeToWaveform, &JobTools::isStatusSendTgiTypeToWaveform,
         ActionStatus_Execut_SendTgiBulkWave},
    };
    for (Row const& row : rows) {
        // This bit belongs to no row. It is set before the change and checked after the clear, so
        // a change that overwrites the whole status word instead of its own bit fails.
        actionState.on(ActionStatus_Execut_AsgnValFromCC);
        (tools.*row.change)(true);
        EXPECT_TRUE((tools.*row.query)()) << row.name;
        // The bit is also read from actionState itself, because a change and a query that agreed
        // on a wrong bit would satisfy the query alone.
        EXPECT_TRUE(actionState.check(row.bit)) << row.name;
        // No other row's bit may be on, which catches both a change that touches a neighbour and
        // an earlier row that failed to clear its own.
        for (Row const& other : rows)
            if (other.bit != row.bit) {
                EXPECT_FALSE(actionState.check(other.bit)) << row.name << "/" << other.name;
            }
        (tools.*row.change)(false);
        EXPECT_FALSE((tools.*row.query)()) << row.name;
        EXPECT_TRUE(actionState.check(ActionStatus_Execut_AsgnValFromCC)) << row.name;
    }
}

TEST_F(JobsStatus, AMasterReflectSwitchesTheSystemCorrectionTheOtherWay) {
    tools.changeStatusReflectMasterExecut(true);
    tools.changeStatusReflectMasterExecut(false);
    // The recorded order shows the inversion: setting the status to true switches the correction
    // off, and setting it to false switches it on again.
    EXPECT_EQ(core->switches, (std::vector<std::string>{"SystemParamCorrect off", "SystemParamCorrect on"}));
}

// Emptying is a side effect of the call itself, not of a change in the status: the first half
// passes false while the status is already clear, and the second half passes true.
TEST_F(JobsStatus, TheToneGeneratorStatusEmptiesItsBuffersEvenWhenAlreadyClear) {
    // ASSERT_GT leaves only the lambda when it fails, and it compiles here because the lambda
    // returns void.
    auto fill = [](TGInterfaceBuffer* b) {
        b->addParameInterface(UINT8{1}, UINT8{2}, UINT8{3}, UINT8{4}, UINT8{5});
        ASSERT_GT(b->getSize(), 0u);
    };
    fill(sendTools.commonTgiBuffer());
    fill(sendTools.voiceTgiBuffer());
    fill(sendTools.waveformTgiBuffer());
    ASSERT_FALSE(tools.isStatusSendTgiType());
    tools.changeStatusSendTgiType(false);
    EXPECT_EQ(sendTools.commonTgiBuffer()->getSize(), 0u);
    EXPECT_EQ(sendTools.voiceTgiBuffer()->getSize(), 0u);
    // An emptied buffer has size 0 but its position is at EventHeaderSize, not at 0, so the next
    // parameter is written behind the room for the event header.
    EXPECT_EQ(sendTools.commonTgiBuffer()->tell(), EvtSrv_tollan::EventHeaderSize);
    EXPECT_EQ(sendTools.voiceTgiBuffer()->tell(), EvtSrv_tollan::EventHeaderSize);
    // The waveform buffer goes with the waveform status, so the common and voice pair is emptied
    // without it.
    EXPECT_GT(sendTools.waveformTgiBuffer()->getSize(), 0u);

    // The common buffer is filled again so that the waveform change below can be seen to leave it
    // alone.
    fill(sendTools.commonTgiBuffer());
    tools.changeStatusSendTgiTypeToWaveform(true);
    EXPECT_EQ(sendTools.waveformTgiBuffer()->getSize(), 0u);
    EXPECT_EQ(sendTools.waveformTgiBuffer()->tell(), EvtSrv_tollan::EventHeaderSize);
    EXPECT_GT(sendTools.commonTgiBuffer()->getSize(), 0u);
    EXPECT_TRUE(tools.isStatusSendTgiTypeToWaveform());
}

// ---- rule switches ----------------------------------------------------------------------------------

TEST_F(JobsStatus, ParameterUpdateSwitchesReachBothRulesInOrder) {
    tools.enableProgramChangeFromParamUpdate(3, false);
    tools.enableWaveformChangeFromParamUpdate(3, 5, true);
    tools.enableExecMultiPartVoiceConvertUpdater(false);
    // Three calls leave four entries. The first two calls each switch a change rule and then its
    // correction rule to the same value, while enableExecMultiPartVoiceConvertUpdater adds no
    // entry.
    EXPECT_EQ(core->switches, (std::vector<std::string>{"ProgramChange off", "VoiceCommonParamCorrect off",
                                                        "WaveformChange on", "VoiceElementParamCorrect on"}));
}

// ---- edit flags ----------------------------------------------------------------------------------------

TEST_F(JobsStatus, EditFlagsWriteTheModeOfTheirBlockOnly) {
    // The multi keeps its edit flag at index 5 of its common block, while a voice keeps it at
    // index 0 of its own part's block.
    auto& multiBlock = additional().multi.param8;
    tools.setEditFlagToMulti();
    EXPECT_EQ(read(multiBlock, 5), 1);
    tools.clearEditFlagToMulti();
    EXPECT_EQ(read(multiBlock, 5), 0);

    tools.setEditFlagToVoice(3);
    EXPECT_EQ(read(additional().voice.parts[3].param8, 0), 1);
    // The other fifteen parts must still read 0, so a flag written to the wrong part or to all of
    // them is caught.
    for (UINT32 p = 0; p < 16; ++p)
        if (p != 3) {
            EXPECT_EQ(read(additional().voice.parts[p].param8, 0), 0) << p;
        }
    tools.clearEditFlagToVoice(3);
    EXPECT_EQ(read(additional().voice.parts[3].param8, 0), 0);
    // A part beyond the editor state's parts changes nothing.
    tools.setEditFlagToVoice(16);
    for (UINT32 p = 0; p < 16; ++p) EXPECT_EQ(read(additional().voice.parts[p].param8, 0), 0) << p;
}

// ---- switching off --------------------------------------------------------------------------------------

TEST_F(JobsStatus, InsertionAndArpeggioSwitchesGoOffOnEveryPart) {
    // The arpeggio switches start at 1, so a 0 read afterwards comes from the call.
    for (UINT32 p = 0; p < 16; ++p) write(arpeggio().parts[p].param8, 0, 1);
    tools.turnoffAllInsertionSwitch();
    tools.turnoffAllArpeggioSwitch();
    for (UINT32 p = 0; p < 16; ++p) {
        // The insertion switch is read at index 54 of the part's block, the arpeggio switch at
        // index 0 of the arpeggio part.
        EXPECT_EQ(read(partBlock(p), 54), 0) << p;
        EXPECT_EQ(read(arpeggio().parts[p].param8, 0), 0) << p;
    }
}

TEST_F(JobsStatus, MuteAndSoloSwitchesGoOff) {
    auto& add = additional();
    // The multi has one switch at index 7 of its common block and one at index 0 of each part. A
    // voice has one at index 2 of its part block and one at index 0 of each of its eight elements.
    write(add.multi.param8, 7, 1);
    for (UINT32 p = 0; p < 16; ++p) write(add.multi.parts[p].param8, 0, 1);
    write(add.voice.parts[2].param8, 2, 1);
    // Part 3 is set exactly like part 2 but is never named in a call, so it serves as the control.
    write(add.voice.parts[3].param8, 2, 1);
    for (UINT32 e = 0; e < 8; ++e) {
        write(add.voice.parts[2].elements[e].param8, 0, 1);
        write(add.voice.parts[3].elements[e].param8, 0, 1);
    }
    tools.turnoffMultiMutoSoloSwitch();
    EXPECT_EQ(read(add.multi.param8, 7), 0);
    for (UINT32 p = 0; p < 16; ++p) EXPECT_EQ(read(add.multi.parts[p].param8, 0), 0) << p;

    tools.turnoffVoiceMutoSoloSwitch(2);
    EXPECT_EQ(read(add.voice.parts[2].param8, 2), 0);
    // Part 3 still reading 1 shows two things: the call for part 2 stayed within its part, and the
    // multi call before it did not reach the voice switches.
    EXPECT_EQ(read(add.voice.parts[3].param8, 2), 1);
    for (UINT32 e = 0; e < 8; ++e) {
        EXPECT_EQ(read(add.voice.parts[2].elements[e].param8, 0), 0) << e;
        EXPECT_EQ(read(add.voice.parts[3].elements[e].param8, 0), 1) << e;
    }
}

// Without an argument the call covers parts 0 to 4 and not all sixteen: part 4 reads 0 afterwards
// and part 5 keeps its 1. Each part has two switches, at indices 0 and 1.
TEST_F(JobsStatus, AssignableSwitchesOfAllPartsMeanPartsZeroToFour) {
    auto& parts = additional().asgnSw.parts;
    for (UINT32 p = 0; p < 16; ++p) {
        write(parts[p].param8, 0, 1);
        write(parts[p].param8, 1, 1);
    }
    tools.turnoffAssignableFuncSwitch();
    for (UINT32 p = 0; p < 16; ++p) {
        UINT8 expected = p < 5 ? 0 : 1;
        EXPECT_EQ(read(parts[p].param8, 0), expected) << p;
        EXPECT_EQ(read(parts[p].param8, 1), expected) << p;
    }
    // With a part given, only that part is switched off, even one above 4. Parts 8 and 10 still
    // hold the 1 written at the start and show that the neighbours are left alone.
    tools.turnoffAssignableFuncSwitch(9);
    EXPECT_EQ(read(parts[9].param8, 0), 0);
    EXPECT_EQ(read(parts[9].param8, 1), 0);
    EXPECT_EQ(read(parts[8].param8, 0), 1);
    EXPECT_EQ(read(parts[10].param8, 1), 1);
}

// ---- the MMS client -------------------------------------------------------------------------------------

class StopRecorder : public EvtSrv_tollan::EventPort {
public:
    explicit StopRecorder(EvtSrv_tollan::EventPortManager* manager) : EventPort(manager) {}
    // Each received event adds one entry to all three vectors, so the same index describes the
    // same event in each of them.
    EvtSrv_tollan::EventResult receiveMain(char const*, UINT32 event, EvtSrv_tollan::MemoryHolder* payload,
                                           EvtSrv_tollan::MemoryHolder* reply) override {
        events.push_back(event);
        withReply.push_back(reply != nullptr);
        // 0xEE stands for a payload that is absent or shorter than four bytes, which keeps the
        // first byte from being read when it is not there.
        firstSlots.push_back(payload && payload->getSize() >= 4 ? payload->getPointer()[0] : 0xEE);
        return 1;
    }
    std::vector<UINT32> events;
    std::vector<bool> withReply;
    std::vector<UINT8> firstSlots;
};

// The client is connected before the first requests, so what holds them back is the port not yet
// being stored in the tools, not an absent receiver.
TEST_F(JobsStatus, StopRequestsGoToTheMmsClientOnlyOnceAPortIsStored) {
    EvtSrv_tollan::EventPort controller(manager.get());
    // The controller port has to be public before the client connects, because the client finds it
    // by this name.
    ASSERT_EQ(controller.makePublic("Port_TestController"), 1u);
    StopRecorder client(manager.get());
    ASSERT_EQ(client.connect("Port_TestController", "Port_CmaToMms", nullptr), 1u);
    SINT32 index = controller.getClientPortIndex("Port_CmaToMms");
    // The index is checked while it is still signed; a negative one would turn into a huge value
    // in the cast to UINT32 below.
    ASSERT_GE(index, 0);

    EXPECT_FALSE(tools.isConnectMmsEventPort());
    // Without a stored port the requests are dropped silently: nothing is thrown and the client
    // receives no event.
    tools.sendMmsEventPortStopAllPlay(true, nullptr);
    tools.sendMmsEventPortStopArpeggio(false, nullptr);
    EXPECT_TRUE(client.events.empty());

    tools.initMmsEventPort(&controller, static_cast<UINT32>(index));
    EXPECT_TRUE(tools.isConnectMmsEventPort());
    tools.sendMmsEventPortStopAllPlay(true, nullptr);
    EvtSrv_tollan::MemoryHolder request(JobEventHolderSize);
    UINT8 const marker[4] = {0x5A, 0, 0, 0};
    // The marker is written at the holder's current position and has to arrive as the first
    // payload byte, which shows that the caller's request is passed on.
    std::memcpy(request.getCurrentPointer(4), marker, 4);
    tools.sendMmsEventPortStopArpeggio(false, &request);
    // This stops the case if an event is missing, since firstSlots[1] below exists only after two
    // events.
    ASSERT_EQ(client.events, (std::vector<UINT32>{EvtTyp_StopAll, EvtTyp_StopArpeggio}));
    // The first argument decides whether a reply holder goes along: true gives the client one,
    // false gives it a null reply.
    EXPECT_EQ(client.withReply, (std::vector<bool>{true, false}));
    EXPECT_EQ(client.firstSlots[1], 0x5A);
    // The connection is undone in the reverse order of its making, while both ports still exist.
    client.disconnect(nullptr);
    controller.makeLocal();
}

// ---- gated forwards -------------------------------------------------------------------------------------

TEST_F(JobsStatus, StoreMessagesLeaveOnlyWhileTheEditGroupIsCurrent) {
    ASSERT_EQ(groupId.current(), GroupId_Edit);
    tools.sendSysExGeneralOperateStoreSystem();
    tools.sendSysExGeneralOperateStoreInformationMessage(1, 2, 3);
    ASSERT_EQ(bridge.common.size(), 2u);
    // The information message carries its three bytes before F7.
    Bytes const& info = bridge.common[1];
    // The size is checked first because end() - 4 would point before the start of a shorter
    // message.
    ASSERT_GE(info.size(), 4u);
    EXPECT_EQ(Bytes(info.end() - 4, info.end()), (Bytes{1, 2, 3, 0xF7}));

    for (UINT32 group : {38u, 39u, 42u}) {
        // The guard lives for one pass of the loop, so each group is entered from Edit rather than
        // nested in the one before.
        OutputMidiSuspension suspended(tools, group);
        tools.sendSysExGeneralOperateStoreSystem();
        tools.sendSysExGeneralOperateStoreInformationMessage(1, 2, 3);
    }
    // The count is still the two messages sent before the loop: the six calls made in other groups
    // were dropped without an error.
    EXPECT_EQ(bridge.common.size(), 2u);
}

TEST_F(JobsStatus, ChangeVoiceLeavesOnlyInTheVoiceState) {
    // This message depends on the general state: the same call sends nothing in the multi state
    // and one message in the voice state.
    generalState.changeState(StmcSrv_tollan::StateTyp_GeneralMulti);
    tools.sendSysExGeneralOperateChangeVoice();
    EXPECT_TRUE(bridge.common.empty());
    generalState.changeState(StmcSrv_tollan::StateTyp_GeneralVoice);
    tools.sendSysExGeneralOperateChangeVoice();
    EXPECT_EQ(bridge.common.size(), 1u);
    // The ungated ones leave in any group.
    OutputMidiSuspension suspended(tools);
    tools.sendSysExGeneralOperateChangeMix();
    tools.sendSysExGeneralOperateCopyMixVoice(4);
    tools.sendSysExModeChange(1);
    // One voice change from before the suspension and three messages sent during it make four.
    EXPECT_EQ(bridge.common.size(), 4u);
}

} // namespace
