/*
 * Checks a state tool that keeps its own stored state next to an optional state machine.
 * changeState writes the stored state directly, and current, compare and the three isState tests
 * read it back. The ToManager calls take the other path: they hand the request to the machine and
 * leave the stored state as it was. Without a machine the tool answers 2 by itself; with one, its
 * answer must equal what the machine gives for the same request.
 */
#include "instrument/controller/GeneralStateManagementTool.h"

#include "ControllerTestSupport.h"
#include "services/statemachine/StateMachine.h"

#include <gtest/gtest.h>

namespace {

using namespace CMA_tollan;
using namespace StmcSrv_tollan;

TEST(GeneralState, TestsFollowTheStoredState) {
    GeneralStateManagementTool tool(nullptr, nullptr, StateTyp_GeneralMain);
    struct Row {
        UINT32 state;
        bool voice, multi, demo;
    };
    // Main and Performance answer no to all three tests, so none of the three can be worked out
    // from the other two.
    Row const rows[] = {
        {StateTyp_GeneralMain, false, false, false},  {StateTyp_GeneralVoice, true, false, false},
        {StateTyp_GeneralMulti, false, true, false},  {StateTyp_GeneralDemo, false, false, true},
        {StateTyp_GeneralPerformance, false, false, false},
    };
    EXPECT_EQ(tool.current(), StateTyp_GeneralMain);
    for (auto const& row : rows) {
        tool.changeState(row.state);
        EXPECT_EQ(tool.current(), row.state);
        EXPECT_TRUE(tool.compare(row.state));
        // compare is an exact match, so the number just above the stored state must fail.
        EXPECT_FALSE(tool.compare(row.state + 1));
        EXPECT_EQ(tool.isStateVoice(), row.voice) << row.state;
        EXPECT_EQ(tool.isStateMulti(), row.multi) << row.state;
        EXPECT_EQ(tool.isStateDemo(), row.demo) << row.state;
    }
}

TEST(GeneralState, WithoutAStateMachineAReservationAnswers2AndChangesNothing) {
    GeneralStateManagementTool tool(nullptr, nullptr, StateTyp_GeneralMain);
    EXPECT_EQ(tool.changeStateToManager(StateTyp_GeneralMulti, true), 2u);
    EXPECT_EQ(tool.changeStateVoiceToManager(false), 2u);
    EXPECT_EQ(tool.changeStateMultiToManager(false), 2u);
    EXPECT_EQ(tool.changeStateDemoToManager(false), 2u);
    EXPECT_EQ(tool.current(), StateTyp_GeneralMain);
}

TEST(GeneralState, AReservationGoesToTheStateMachineAndLeavesTheStoredState) {
    auto manager = cma_controller_test::makeManager();
    StateMachine machine(manager.get(), nullptr);
    GeneralStateManagementTool tool(manager.get(), &machine, StateTyp_GeneralVoice);
    // The machine has no manager to reserve with: the tool answers as the machine does.
    UINT32 direct = machine.changeStateReservedToManager(StateTyp_GeneralMulti, false);
    // 2 is the tool's own answer when it has no machine. If the machine answered 2 as well, the
    // equality below could not show that the call reached it.
    EXPECT_NE(direct, 2u);
    EXPECT_EQ(tool.changeStateMultiToManager(false), direct);
    EXPECT_EQ(tool.current(), StateTyp_GeneralVoice);
}

} // namespace
