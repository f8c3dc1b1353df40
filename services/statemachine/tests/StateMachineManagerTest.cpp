/*
 * Drives a StateMachineManager through state changes with machines in the same process and
 * compares a shared log with the expected order of calls. A change runs as check (2), exit (4),
 * entry (3) and finish (5), and ends with phase 0. Answers normally arrive inside the send, so
 * changeState returns with the change already done; a Pending result stops the manager in its
 * phase until resumeToManager, a disconnect or a time-out moves it on. The time-out value is
 * static and shared by the managers, so a TimeOutSetting must exist before the manager that is to
 * use it.
 */
#include "StateTestSupport.h"

#include <gtest/gtest.h>

using namespace stmc_test;

namespace {

using Lines = std::vector<std::string>;

// Manager in state 11 with machine A registered for 11 and 13 with every selector.
struct Station {
    // Members are built in this order and destroyed in reverse: the setting comes before the
    // manager, and the event manager and log outlive the machine that uses them.
    TimeOutSetting timeOut{nullptr};
    std::unique_ptr<EventPortManager> events = makeEventManager();
    std::unique_ptr<StateMachineManager> manager = makeManager(events.get());
    Log log;
    std::unique_ptr<TestMachine> a = std::make_unique<TestMachine>(events.get(), log, "A");
    // The machine owns its state objects. These raw pointers let a test set results and hooks, and
    // they dangle once the machine is destroyed.
    LoggingState* a11 = a->add(StateTyp_GeneralMain, StateActSel_All);
    LoggingState* a13 = a->add(StateTyp_GeneralVoice, StateActSel_All);

    // The machine joins before the first change so that it follows the manager from state 0 to 11.
    // Clearing the log afterwards lets each test list just the lines of its own change.
    Station() {
        EXPECT_EQ(a->join(), 1u);
        EXPECT_EQ(manager->changeState(StateTyp_GeneralMain, false), 1u);
        log.lines.clear();
    }
};

} // namespace

TEST(StateMachineManager, MachineIdMaxIsConstantInitialised) {
    // constinit makes the build fail if MachineId_Max needs run-time initialisation, so static
    // objects can use it whatever their construction order.
    constinit static UINT32 id = MachineId_Max;
    EXPECT_EQ(id, 0xFFFFFFFFu);
    // All bits set reads as -1 once converted to a signed 32-bit value, so the two "no index"
    // constants match across the signed and unsigned types.
    EXPECT_EQ(static_cast<SINT32>(MachineId_Max), EvtSrv_tollan::EvtPortIndex_Max);
}

TEST(StateMachineManager, PhasesRunInOrderCheckExitEntryFinish) {
    Station s;
    PlainPort other(s.events.get());
    bool heldDuringExit = false;
    // The hold has to be sampled from inside the exit call, because it is already released when
    // changeState returns.
    s.a11->onExit = [&] { heldDuringExit = other.isHold(); };

    EXPECT_EQ(s.manager->changeState(StateTyp_GeneralVoice, false), 1u);
    // In "A:2 13" the 2 is the action and 13 the target state. The state objects log their own
    // call: check and exit get the target 13, while entry gets the state that was left, 11. Finish
    // carries no state.
    EXPECT_EQ(s.log.lines, (Lines{"A:2 13", "A.11.check 13", "A:4 13", "A.11.exit 13", "A:3 13", "A.13.entry 11",
                                  "A:5"}));
    EXPECT_TRUE(heldDuringExit) << "other ports are held during the critical section";
    EXPECT_FALSE(other.isHold());
    EXPECT_FALSE(s.a->isHold()) << "state-machine ports are never held";
    EXPECT_EQ(s.manager->getState(), StateTyp_GeneralVoice);
    EXPECT_EQ(s.a->getState(), StateTyp_GeneralVoice);
    EXPECT_EQ(s.manager->getPhase(), 0u);
    EXPECT_TRUE(s.manager->getAwaitedIds().empty());
}

TEST(StateMachineManager, ManagerWithoutMachinesChangesAtOnce) {
    TimeOutSetting t(nullptr);
    auto events = makeEventManager();
    auto manager = makeManager(events.get());
    // With nobody to wait for, each phase is over as soon as it starts, so the call returns 1
    // instead of Pending.
    EXPECT_EQ(manager->changeState(StateTyp_GeneralMulti, false), 1u);
    EXPECT_EQ(manager->getState(), StateTyp_GeneralMulti);
    EXPECT_EQ(manager->getPhase(), 0u);
    EXPECT_FALSE(manager->isChanging());
}

// A refusal in check or exit keeps the manager in state 11, while a refusal in entry comes too
// late and leaves it in 13. In all three cases finish still runs, since the machine is in its
// critical section from action 2 on.
TEST(StateMachineManager, RefusalPaths) {
    struct Case {
        char const* name;
        int refuseIn; // 2 check, 4 exit, 3 entry
        Lines expected;
        UINT32 finalState;
    };
    std::vector<Case> const cases{
        {"check refused", 2, {"A:2 13", "A.11.check 13", "A:5"}, StateTyp_GeneralMain},
        {"exit refused", 4, {"A:2 13", "A.11.check 13", "A:4 13", "A.11.exit 13", "A:5"}, StateTyp_GeneralMain},
        {"entry refused",
         3,
         {"A:2 13", "A.11.check 13", "A:4 13", "A.11.exit 13", "A:3 13", "A.13.entry 11", "A:5"},
         StateTyp_GeneralVoice},
    };
    for (auto const& c : cases) {
        // A new station per case keeps a refusing result or a changed state from reaching the next
        // case.
        Station s;
        PlainPort other(s.events.get());
        // Check and exit are asked of the state being left, so they are set on a11; entry belongs
        // to the target, so it is set on a13.
        if (c.refuseIn == 2) s.a11->checkResult = StateResult_Failure;
        if (c.refuseIn == 4) s.a11->exitResult = StateResult_Failure;
        if (c.refuseIn == 3) s.a13->entryResult = StateResult_Failure;
        s.manager->changeState(StateTyp_GeneralVoice, false);
        EXPECT_EQ(s.log.lines, c.expected) << c.name;
        EXPECT_EQ(s.manager->getState(), c.finalState) << c.name;
        EXPECT_EQ(s.manager->getPhase(), 0u) << c.name;
        EXPECT_FALSE(other.isHold()) << c.name << ": the critical section still ends";
    }
}

TEST(StateMachineManager, RefusalInFinishPhaseEndsTheChange) {
    Station s;
    // The override applies to the machine's finish action itself, not to a state object, and stays
    // in force until it is reset.
    s.a->finishResult = StateResult_Failure;
    s.manager->changeState(StateTyp_GeneralVoice, false);
    EXPECT_EQ(s.log.lines, (Lines{"A:2 13", "A.11.check 13", "A:4 13", "A.11.exit 13", "A:3 13", "A.13.entry 11",
                                  "A:5"}))
        << "the finish phase is not repeated";
    EXPECT_EQ(s.manager->getPhase(), 0u);
    EXPECT_EQ(s.manager->getState(), StateTyp_GeneralVoice);

    // The refusal does not leak into the next change.
    s.a->finishResult.reset();
    s.log.lines.clear();
    EXPECT_EQ(s.manager->changeState(StateTyp_GeneralMain, false), 1u);
    EXPECT_EQ(s.manager->getState(), StateTyp_GeneralMain);
    // The way back gives the same seven lines with 11 and 13 swapped: three machine and state
    // pairs for check, exit and entry, plus the single finish line.
    EXPECT_EQ(s.log.lines.size(), 7u);
}

TEST(StateMachineManager, BusyManagerRefusesAndKeepsOnlyTheLatestReservation) {
    Station s;
    s.a11->checkResult = StateResult_Pending; // answered later
    // The unanswered check leaves the manager waiting in phase 2, which is what makes it busy for
    // the requests below.
    EXPECT_EQ(s.manager->changeState(StateTyp_GeneralVoice, false), StateResult_Pending);
    EXPECT_EQ(s.manager->getPhase(), 2u);
    // A plain request made during a change is refused and forgotten: 15 is never entered later.
    EXPECT_EQ(s.manager->changeState(StateTyp_GeneralSong, false), StateResult_Failure);
    // The Failure result means only that the change did not start now. The target is still stored,
    // and the next call overwrites 14 with 17.
    EXPECT_EQ(s.manager->changeStateReserved(StateTyp_GeneralPerformance, false), StateResult_Failure);
    EXPECT_EQ(s.manager->changeStateReserved(StateTyp_GeneralMulti, true), StateResult_Failure);
    EXPECT_EQ(s.manager->getReservedState(), StateTyp_GeneralMulti);

    s.a11->checkResult = StateResult_Done;
    // This one answer runs the remaining phases of the change to 13 and then the whole reserved
    // change to 17 before it returns.
    s.a->resumeToManager(StateResult_Done);
    // The change to 13 ran to its end, then only the latest reservation (17).
    EXPECT_EQ(s.manager->getState(), StateTyp_GeneralMulti);
    EXPECT_EQ(s.manager->getReservedState(), StateTyp_Void);
    EXPECT_EQ(s.manager->getPhase(), 0u);
    for (auto const& line : s.log.lines) EXPECT_EQ(line.find(" 14"), std::string::npos) << line;
}

TEST(StateMachineManager, VoidReservationDropsThePendingOne) {
    Station s;
    s.a11->checkResult = StateResult_Pending;
    s.manager->changeState(StateTyp_GeneralVoice, false);
    s.manager->changeStateReserved(StateTyp_GeneralMulti, false);
    // Reserving state 0 is no request to enter state 0: it clears the stored 17 and returns 1 even
    // though the manager is busy.
    EXPECT_EQ(s.manager->changeStateReserved(StateTyp_Void, false), 1u);
    s.a->resumeToManager(StateResult_Done);
    EXPECT_EQ(s.manager->getState(), StateTyp_GeneralVoice);
    EXPECT_EQ(s.manager->getPhase(), 0u);
}

TEST(StateMachineManager, MachineRequestsGoThroughEvents) {
    Station s;
    // A reserved request to an idle manager has nothing to wait for, so it is carried out at once
    // and the state is already 13 on return.
    EXPECT_EQ(s.a->changeStateReservedToManager(StateTyp_GeneralVoice, false), 1u);
    EXPECT_EQ(s.manager->getState(), StateTyp_GeneralVoice);
    EXPECT_EQ(s.a->changeStateToManager(StateTyp_GeneralMain, false), 1u);
    EXPECT_EQ(s.manager->getState(), StateTyp_GeneralMain);
}

// A's answer arrives while the manager is still sending the checks. Without a guard entry among
// the awaited ids, the list would be empty before B was asked and the exit phase would start
// early. The forged answer with id 0 must not remove that guard.
TEST(StateMachineManager, GuardHoldsUnderInProcessReentry) {
    Station s;
    TestMachine b(s.events.get(), s.log, "B");
    b.add(StateTyp_GeneralMain, StateActSel_Check);
    b.add(StateTyp_GeneralVoice, StateActSel_Check);
    // A answers inside the send, and also forges an answer with the guard's id.
    s.a->onCheck = [&] { s.a->sendActionToManager(0, StateAct_Result, 0, false); };
    ASSERT_EQ(b.join(), 1u);
    // Joining a manager that rests in state 11 makes B log lines of its own, which are dropped
    // here.
    s.log.lines.clear();
    // B has only the check selector, so it gets actions 2 and 3 but no exit and no finish. A
    // registered for all of them and gets all four.
    s.manager->changeState(StateTyp_GeneralVoice, false);
    // Nobody reaches the exit phase before every machine had its check.
    EXPECT_EQ(s.log.lines, (Lines{"A:2 13", "A.11.check 13", "B:2 13", "B.11.check 13", "A:4 13", "A.11.exit 13",
                                  "A:3 13", "A.13.entry 11", "B:3 13", "B.13.entry 11", "A:5"}));
    EXPECT_EQ(s.manager->getState(), StateTyp_GeneralVoice);
}

TEST(StateMachineManager, TimeOutAbsentMeansNever) {
    Station s;
    // Without a setting the time-out is the disable value, which differs from a time-out of 0:
    // that one does expire.
    EXPECT_EQ(StateMachineManager::timeOutTime.load(), StateMachineManager::timeOutDisable);
    s.a11->checkResult = StateResult_Pending;
    s.manager->changeState(StateTyp_GeneralVoice, false);
    // Even a very long flush changes nothing, because the elapsed counter stays at its stop value
    // and no time is added to it.
    s.manager->flush(1000000);
    EXPECT_EQ(s.manager->getPhase(), 2u);
    EXPECT_EQ(s.manager->getElapsed(), StateMachineManager::timeOutStop);
    EXPECT_FALSE(s.manager->getAwaitedIds().empty());
}

TEST(StateMachineManager, TimeOutZeroExpiresOnFirstPositiveFlush) {
    TimeOutSetting t("0");
    auto events = makeEventManager();
    auto manager = makeManager(events.get());
    EXPECT_EQ(StateMachineManager::timeOutTime.load(), 0);
    Log log;
    TestMachine a(events.get(), log, "A");
    // This manager has not changed state yet and is in state 0, so the machine needs an object for
    // state 0 to be asked for a check.
    LoggingState* a0 = a.add(StateTyp_Void, StateActSel_Check);
    // A state registered without selectors still takes part in the entry phase; the selectors
    // cover only critical, check and exit.
    a.add(StateTyp_GeneralVoice, StateActSel_Void);
    ASSERT_EQ(a.join(), 1u);
    a0->checkResult = StateResult_Pending;
    EXPECT_EQ(manager->changeState(StateTyp_GeneralVoice, false), StateResult_Pending);
    // Waiting with a time-out set starts the counter at 0 instead of the stop value.
    EXPECT_EQ(manager->getElapsed(), 0);
    manager->flush(0);
    EXPECT_EQ(manager->getPhase(), 2u) << "0 ms is not past a time-out of 0";
    // The elapsed time must exceed the limit: 0 > 0 was false after the first flush, while 0 + 3 =
    // 3 > 0 ends the wait. The missing answer is then treated as given, so the change reaches 13
    // instead of being refused.
    manager->flush(3);
    EXPECT_EQ(manager->getPhase(), 0u) << "the change went on without the answer";
    EXPECT_EQ(manager->getState(), StateTyp_GeneralVoice);
    // A late answer does not start another step.
    a.resumeToManager(StateResult_Failure);
    EXPECT_EQ(manager->getPhase(), 0u);
    EXPECT_EQ(manager->getState(), StateTyp_GeneralVoice);
}

TEST(StateMachineManager, TimeOutTextThatIsNoNumberIsZero) {
    {
        // Text without a number gives 0, which means expiry at the first positive flush. It does
        // not switch the time-out off as a missing setting does.
        TimeOutSetting t("abc");
        auto events = makeEventManager();
        StateMachineManager m(events.get());
        EXPECT_EQ(StateMachineManager::timeOutTime.load(), 0);
    }
    {
        TimeOutSetting t("25");
        auto events = makeEventManager();
        StateMachineManager m(events.get());
        // Building a second manager under the same setting leaves the shared value at 25.
        StateMachineManager second(events.get());
        EXPECT_EQ(StateMachineManager::timeOutTime.load(), 25);
    }
}

TEST(StateMachineManager, RegistrationReplyAndUnknownSender) {
    Station s;
    MemoryHolder payload(996);
    encodeRegistration(payload, {});
    MemoryHolder reply(996);
    // Reading starts at the current position, so the holder goes back to its start after being
    // written.
    payload.rewind();
    // A sender that is no client gets an error result, but the reply is filled in all the same
    // with state 11 and phase 0.
    EXPECT_EQ(s.manager->receiveMain("nobody", StateAct_Register, &payload, &reply), StateResult_NotClient);
    reply.rewind();
    // Phase starts at 9 so that the expected 0 can only come from the decoded reply.
    UINT32 state = 0, phase = 9;
    ASSERT_EQ(decodeRegisterReply(reply, state, phase), StateDecode_Done);
    EXPECT_EQ(state, StateTyp_GeneralMain);
    EXPECT_EQ(phase, 0u);

    // A registration whose count claims more than it carries is refused.
    MemoryHolder bad(996);
    // The count says 1000 pairs and none follow, so the registration must be refused before
    // anything is stored.
    EvtSrv_tollan::Convertor::encode(bad, UINT32(1000));
    MemoryHolder reply2(996);
    PlainPort raw(s.events.get());
    ASSERT_EQ(raw.connect(StateMachine_GeneralManager, "raw"), 1u);
    EXPECT_EQ(raw.sendServerPort(StateAct_Register, &bad, &reply2), StateResult_NotHandled);
    // Key 1 is the raw port, as A holds index 0. Connecting already created its control; the
    // refused registration added no selectors to it.
    EXPECT_TRUE(s.manager->getControls().at(1).selectors.empty());
}

TEST(StateMachineManager, RegistrationDuringCheckTakesTargetFlagsAndNoEntry) {
    Station s;
    s.a11->checkResult = StateResult_Pending;
    s.manager->changeState(StateTyp_GeneralVoice, false);
    TestMachine b(s.events.get(), s.log, "B");
    b.add(StateTyp_GeneralVoice, StateActSel_Check);
    ASSERT_EQ(b.join(), 1u);
    // The manager is in the middle of a change, so B is not brought into state 11 first. It waits
    // for the entry phase of the target, 13.
    EXPECT_EQ(s.log.lines, (Lines{"A:2 13", "A.11.check 13"})) << "no immediate entry in phase 2";
    auto const& controlB = s.manager->getControls().at(1);
    EXPECT_TRUE(controlB.check);
    EXPECT_TRUE(controlB.entry);
    s.log.lines.clear();
    // B missed the check and has no exit selector, so it first appears at entry. It logs 0 as the
    // state it left because it never entered 11.
    s.a->resumeToManager(StateResult_Done);
    EXPECT_EQ(s.log.lines,
              (Lines{"A:4 13", "A.11.exit 13", "A:3 13", "A.13.entry 11", "B:3 13", "B.13.entry 0", "A:5"}));
}

TEST(StateMachineManager, MachineWithoutStatesEntersEveryStateAndJoinsAtOnce) {
    Station s;
    TestMachine c(s.events.get(), s.log, "C");
    ASSERT_EQ(c.join(), 1u);
    // The manager is at rest, so joining enters the current state at once. Having no state
    // objects, C logs just the machine line.
    EXPECT_EQ(s.log.lines, (Lines{"C:3 11"}));
    EXPECT_EQ(c.getState(), StateTyp_GeneralMain);
    s.log.lines.clear();
    s.manager->changeState(StateTyp_GeneralDemo, false);
    // A registered only 11 and 13, so it leaves 11 but gets no entry for 18. C, without a list of
    // states, gets the entry and neither check nor exit.
    EXPECT_EQ(s.log.lines, (Lines{"A:2 18", "A.11.check 18", "A:4 18", "A.11.exit 18", "C:3 18", "A:5"}));
}

TEST(StateMachineManager, DisconnectedAwaitedMachineCountsAsAnswered) {
    Station s;
    Log otherLog;
    auto b = std::make_unique<TestMachine>(s.events.get(), otherLog, "B");
    b->add(StateTyp_GeneralMain, StateActSel_Check)->checkResult = StateResult_Pending;
    b->add(StateTyp_GeneralVoice, StateActSel_Void);
    ASSERT_EQ(b->join(), 1u);
    TestMachine c(s.events.get(), s.log, "C");
    ASSERT_EQ(c.join(), 1u);
    ASSERT_EQ(s.manager->getControls().size(), 3u);
    s.log.lines.clear();
    EXPECT_EQ(s.manager->changeState(StateTyp_GeneralVoice, false), StateResult_Pending);
    // Destroying the port disconnects it. The manager drops B from the awaited ids and runs the
    // remaining phases inside this statement, so no time-out is needed.
    b.reset(); // B leaves while awaited
    EXPECT_EQ(s.manager->getPhase(), 0u);
    EXPECT_EQ(s.manager->getState(), StateTyp_GeneralVoice);
    // Keys follow the client indices: A 0, C 1.
    auto const& controls = s.manager->getControls();
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(std::string(s.manager->getClientPortName(0)), "A");
    EXPECT_EQ(std::string(s.manager->getClientPortName(1)), "C");
    // The map key moves when a client leaves, but the id stays with its machine: C goes from key 2
    // to key 1 and keeps id 3. Answers are matched by id, so they stay valid after such a shift.
    EXPECT_EQ(controls.at(0).id, 1u);
    EXPECT_EQ(controls.at(1).id, 3u);
}

TEST(StateMachineManager, DebugMachineIsToldTheSituation) {
    Station s;
    s.a11->checkResult = StateResult_Pending;
    s.manager->changeState(StateTyp_GeneralVoice, false);
    DebugRecorder debug(s.events.get());
    // Connecting in the middle of a phase makes the manager send a picture of the present: the
    // clients including the new one, the phase, and who is still awaited.
    ASSERT_EQ(debug.connect(StateMachine_GeneralManager, DebugMachineName), 1u);
    EXPECT_EQ(s.manager->getDebugPortIndex(), 1u);
    auto connected = debug.of(StateAct_DebugConnected);
    ASSERT_EQ(connected.size(), 2u);
    EXPECT_EQ(connected[0].name, "A");
    EXPECT_EQ(connected[1].name, "DebugMachine");
    auto phase = debug.of(StateAct_DebugPhase);
    ASSERT_EQ(phase.size(), 1u);
    EXPECT_EQ(phase[0].action, 2u);
    EXPECT_EQ(phase[0].name, "");
    auto awaited = debug.of(StateAct_DebugAwaited);
    ASSERT_EQ(awaited.size(), 1u);
    EXPECT_EQ(awaited[0].name, "A");

    // Answers are reported (16); a refused request is reported (17).
    s.manager->changeState(StateTyp_GeneralSong, false);
    // Two requests are refused here, but only one report follows: the direct call has no sending
    // client, while this one came from A as an event.
    s.a->changeStateToManager(StateTyp_GeneralSong, false);
    auto refused = debug.of(StateAct_DebugRefused);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].name, "A");
    EXPECT_EQ(refused[0].action, StateAct_ChangeState);
    EXPECT_EQ(refused[0].state, StateTyp_GeneralSong);
    s.a->resumeToManager(StateResult_Done);
    EXPECT_FALSE(debug.of(StateAct_DebugReceived).empty());
    EXPECT_EQ(s.manager->getState(), StateTyp_GeneralVoice);
    // The debug client took part in the entry phase like any control without selectors.
    EXPECT_EQ(debug.phases, (std::vector<UINT32>{StateAct_Entry}));

    // A client after the debug client leaves its index; one before it leaving moves it down.
    TestMachine c(s.events.get(), s.log, "C");
    ASSERT_EQ(c.join(), 1u);
    EXPECT_EQ(s.manager->getDebugPortIndex(), 1u);
    EXPECT_EQ(debug.of(StateAct_DebugConnected).back().name, "C");
    {
        // The local variable takes the machine and destroys it at the closing brace, which
        // disconnects A while the rest of the station lives on.
        auto moved = std::move(s.a);
    }
    // The debug client was at index 1; with A at index 0 gone it moves down to 0. A stale index
    // would send the reports to C.
    EXPECT_EQ(s.manager->getDebugPortIndex(), 0u);
    EXPECT_EQ(debug.of(StateAct_DebugDisconnected).back().name, "A");
}

TEST(StateMachineManager, ManagerRegisteredToAHigherManagerRunsItsPhases) {
    TimeOutSetting t(nullptr);
    auto events = makeEventManager();
    auto top = makeManager(events.get());
    // The override gives the sub-manager a public name of its own, so both managers can live in
    // one event manager and clients can choose between them.
    class SubManager : public StateMachineManager {
    public:
        using StateMachineManager::StateMachineManager;
        char const* getManagerName() override { return StateMachine_RunningManager; }
    } sub(events.get());
    ASSERT_EQ(sub.makePublic(nullptr), 1u);
    ASSERT_EQ(sub.registerToManager(StateMachine_GeneralManager, "Sub"), 1u);
    EXPECT_TRUE(sub.getAwaitedIds().empty()) << "the registration guard is gone";
    Log log;
    class RunningMachine : public TestMachine {
    public:
        using TestMachine::TestMachine;
        char const* getManagerName() override { return StateMachine_RunningManager; }
    } m(events.get(), log, "M");
    ASSERT_EQ(m.join(), 1u);
    log.lines.clear();

    EXPECT_EQ(top->changeState(StateTyp_GeneralMain, false), 1u);
    // The top sends its entry to the sub-manager, which runs a change of its own to 11. M has no
    // state objects, so only its entry line appears.
    EXPECT_EQ(log.lines, (Lines{"M:3 11"})) << "the top's entry phase reached the sub-manager's machine";
    EXPECT_EQ(sub.getState(), StateTyp_GeneralMain);
    EXPECT_EQ(top->getState(), StateTyp_GeneralMain);
    EXPECT_EQ(top->getPhase(), 0u) << "the sub-manager answered its phase";

    // A debugging client of the sub-manager is told its server ports.
    DebugRecorder debug(events.get());
    ASSERT_EQ(debug.connect(StateMachine_RunningManager, DebugMachineName), 1u);
    auto servers = debug.of(StateAct_DebugServerPort);
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].name, StateMachine_GeneralManager);
}

TEST(StateMachineManager, DeregisteredMachineTakesNoPartAndEndsItsSection) {
    Station s;
    PlainPort other(s.events.get());
    s.a11->checkResult = StateResult_Pending;
    s.manager->changeState(StateTyp_GeneralVoice, false);
    // The critical section begins with action 2 even though the check is unanswered, so the other
    // port is already held.
    ASSERT_TRUE(other.isHold());
    // Leaving does three things at once: it releases the hold, removes the control and counts as
    // the missing answer. Without the last, the manager would wait in phase 2 for a machine that
    // is gone.
    s.a->deregisterToManager();
    EXPECT_FALSE(other.isHold());
    EXPECT_EQ(s.manager->getPhase(), 0u) << "its leaving counted as its answer";
    EXPECT_EQ(s.manager->getControls().size(), 0u);
    s.log.lines.clear();
    EXPECT_EQ(s.manager->changeState(StateTyp_GeneralMain, false), 1u);
    EXPECT_TRUE(s.log.lines.empty());
}

TEST(StateMachineManager, ChangeRequestDoesNotReplaceTheOpenAnswerId) {
    TimeOutSetting t(nullptr);
    auto events = makeEventManager();
    auto top = makeManager(events.get());
    DebugRecorder helper(events.get()); // a client of the top that answers every phase
    ASSERT_EQ(helper.connect(StateMachine_GeneralManager, "helper"), 1u);
    class SubManager : public StateMachineManager {
    public:
        using StateMachineManager::StateMachineManager;
        char const* getManagerName() override { return StateMachine_RunningManager; }
    } sub(events.get());
    ASSERT_EQ(sub.makePublic(nullptr), 1u);
    ASSERT_EQ(sub.registerToManager(StateMachine_GeneralManager, "Sub"), 1u);
    Log log;
    class RunningMachine : public TestMachine {
    public:
        using TestMachine::TestMachine;
        char const* getManagerName() override { return StateMachine_RunningManager; }
    } m(events.get(), log, "M");
    ASSERT_EQ(m.join(), 1u);
    // While M's entry is open, the sub-manager cannot finish its change and so cannot answer the
    // top.
    m.entryResult = StateResult_Pending;

    EXPECT_EQ(top->changeState(StateTyp_GeneralMain, false), StateResult_Pending);
    // The id of the top's open action is kept until the answer is sent, and it is the only link
    // between that answer and the action.
    UINT32 const subId = sub.getAnswerId();
    EXPECT_NE(subId, MachineId_Max);
    // The machine asks for a change while the sub-manager still owes the top an answer.
    EXPECT_EQ(m.changeStateToManager(StateTyp_GeneralVoice, false), StateResult_Failure);
    EXPECT_EQ(sub.getAnswerId(), subId);
    // M's answer ends the sub-manager's change, and the sub-manager then answers the top with the
    // kept id. Had M's refused request replaced that id, the top would still be waiting in its
    // entry phase.
    m.resumeToManager(StateResult_Done);
    EXPECT_EQ(top->getPhase(), 0u) << "the top got its answer";
    EXPECT_EQ(top->getState(), StateTyp_GeneralMain);
}
