/*
 * Tests the machine's side of the protocol, with a small fake in place of the real manager. A
 * machine registers, learns the current state and phase from the reply, and then joins that state
 * by running its own check, entry and finish. Later actions are passed straight to receiveMain,
 * and the answer that comes back is read from the fake's list. The fake must exist before the
 * machine connects, because it makes its name public in its constructor.
 */
#include "StateTestSupport.h"

#include <gtest/gtest.h>

using namespace stmc_test;

namespace {

// Stands in for a manager: records what machines send and answers registrations.
class FakeManager : public EventPort {
public:
    explicit FakeManager(EventPortManager* m) : EventPort(m) {
        disableSuspend();
        makePublic(StateMachine_GeneralManager);
    }
    EventResult receiveMain(char const*, UINT32 event, MemoryHolder* payload, MemoryHolder* reply) override {
        if (event == StateAct_Register) {
            registrations.emplace_back();
            decodeRegistration(*payload, registrations.back());
            // The reply decides what the machine does next: state is the one to join, and phase
            // tells whether a change is under way. Both are set by the test before join.
            if (reply) encodeRegisterReply(*reply, state, phase);
            return 1;
        }
        StateActionPayload p;
        decodeStateAction(*payload, p);
        actions.push_back({event, p});
        return 1;
    }
    struct Action {
        UINT32 event;
        StateActionPayload payload;
    };
    UINT32 state = StateTyp_GeneralMain;
    UINT32 phase = 0;
    std::vector<std::vector<StateSelector>> registrations;
    std::vector<Action> actions;
};

// Builds the payload of an action as a machine receives it, already rewound so that decoding
// starts at the id.
MemoryHolder actionPayload(UINT32 id, UINT32 state, bool flag) {
    MemoryHolder h(996);
    encodeStateAction(h, id, state, flag);
    h.rewind();
    return h;
}

} // namespace

TEST(StateMachine, RegistrationSendsStatesInOrderAndJoinsCurrentState) {
    auto events = makeEventManager();
    FakeManager manager(events.get());
    Log log;
    TestMachine m(events.get(), log, "M");
    // The states are added as 13, then 11, and must arrive sorted by number.
    m.add(StateTyp_GeneralVoice, StateActSel_Exit);
    m.add(StateTyp_GeneralMain, StateActSel_Critical);
    EXPECT_EQ(m.join(), 1u);
    ASSERT_EQ(manager.registrations.size(), 1u);
    auto const& r = manager.registrations[0];
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].state, StateTyp_GeneralMain);
    EXPECT_EQ(r[0].selector, StateActSel_Critical);
    EXPECT_EQ(r[1].state, StateTyp_GeneralVoice);
    EXPECT_EQ(r[1].selector, StateActSel_Exit);
    // State 11 has the critical selector but not check, so action 2 opens the section without
    // asking the state object. Entry logs 0 as the previous state, and the finish closes the
    // section again.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"M:2 11", "M:3 11", "M.11.entry 0", "M:5"}));
    EXPECT_EQ(m.getState(), StateTyp_GeneralMain);
    EXPECT_FALSE(m.isCritical());
}

// In these phases the manager still has an entry to send. Joining now as well would enter a state
// that the machine is about to leave or would enter twice.
TEST(StateMachine, RegistrationInPhaseTwoOrFourDoesNotJoin) {
    for (UINT32 phase : {2u, 4u}) {
        auto events = makeEventManager();
        FakeManager manager(events.get());
        manager.phase = phase;
        Log log;
        TestMachine m(events.get(), log, "M");
        EXPECT_EQ(m.join(), 1u);
        EXPECT_TRUE(log.lines.empty()) << phase;
    }
}

TEST(StateMachine, RefusedCheckAtRegistrationSkipsEntryButFinishes) {
    auto events = makeEventManager();
    FakeManager manager(events.get());
    Log log;
    TestMachine m(events.get(), log, "M");
    // The machine starts in state 11 so that its own check is asked.
    auto* main = m.add(StateTyp_GeneralMain, StateActSel_Critical | StateActSel_Check);
    main->checkResult = StateResult_Failure;
    // Entering directly, without a manager, gives the machine a current object. Without one there
    // would be nobody to ask and the check would succeed.
    m.entry(StateTyp_GeneralMain);
    log.lines.clear();
    EXPECT_EQ(m.join(), 1u);
    // The refusal stops the join before entry, but action 5 still runs because action 2 had opened
    // the critical section.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"M:2 11", "M.11.check 11", "M:5"}));
}

TEST(StateMachine, RegisterWithoutManagerNameIsEmptyName) {
    auto events = makeEventManager();
    // This class does not override getManagerName, so there is no name to connect to.
    class Nameless : public StateMachine {
    public:
        using StateMachine::StateMachine;
    } m(events.get(), nullptr);
    // Registering fails with 14, while the two requests on the machine that never connected fail
    // with 15.
    EXPECT_EQ(m.registerToManager(), 14u);
    EXPECT_EQ(m.changeStateToManager(StateTyp_GeneralMain, false), 15u);
    EXPECT_EQ(m.changeStateReservedToManager(StateTyp_GeneralMain, false), 15u);
}

TEST(StateMachine, FirstRegistrationStaysAndDeregisterHandsBack) {
    auto events = makeEventManager();
    Log log;
    TestMachine m(events.get(), log, "M");
    auto* first = m.add(StateTyp_GeneralMain, StateActSel_Check);
    // A second object for the same number does not replace the first, so the selectors of the
    // first stay in force too.
    m.add(StateTyp_GeneralMain, StateActSel_All);
    m.entry(StateTyp_GeneralMain);
    EXPECT_EQ(m.getCurrentObject(), first);
    // Ownership goes back to the caller, so the object lives as long as the returned pointer does.
    std::unique_ptr<State> back = m.deregisterStateObject(StateTyp_GeneralMain);
    EXPECT_EQ(back.get(), first);
    // The second call returns null: the duplicate was not kept behind the first one.
    EXPECT_EQ(m.deregisterStateObject(StateTyp_GeneralMain), nullptr);
}

TEST(StateMachine, EntryWithoutObjectThenExitAndCheckSucceed) {
    auto events = makeEventManager();
    Log log;
    TestMachine m(events.get(), log, "M");
    m.add(StateTyp_GeneralMain, StateActSel_Check);
    m.entry(StateTyp_GeneralMain);
    // Entering a state without an object is no error. The number still changes to 18 and the
    // current object becomes null, so the old one cannot be called by mistake.
    EXPECT_EQ(m.entry(StateTyp_GeneralDemo), 1u);
    EXPECT_EQ(m.getCurrentObject(), nullptr);
    EXPECT_EQ(m.getState(), StateTyp_GeneralDemo);
    // With no current object there is nothing that could refuse, so exit and check report success.
    EXPECT_EQ(m.exit(StateTyp_GeneralMain), 1u);
    EXPECT_EQ(m.checkAndCritical(StateTyp_GeneralMain, false), 1u);
}

TEST(StateMachine, ForcedCheckSkipsCheckButEntersCriticalSection) {
    auto events = makeEventManager();
    PlainPort other(events.get());
    Log log;
    TestMachine m(events.get(), log, "M");
    auto* main = m.add(StateTyp_GeneralMain, StateActSel_All);
    // The state would refuse if asked, so the result 1 below proves that force skipped the
    // question.
    main->checkResult = StateResult_Failure;
    m.entry(StateTyp_GeneralMain);
    log.lines.clear();
    EXPECT_EQ(m.checkAndCritical(StateTyp_GeneralVoice, true), 1u);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"M:2 13"}));
    EXPECT_TRUE(m.isCritical());
    EXPECT_TRUE(other.isHold());
    EXPECT_FALSE(m.isHold());
    // A second check while critical does not add a second hold.
    m.checkAndCritical(StateTyp_GeneralVoice, true);
    // One finish has to release the port after two checks. If each check added a hold, the port
    // would stay held here.
    EXPECT_EQ(m.finishCritical(), 1u);
    EXPECT_FALSE(other.isHold());
    EXPECT_FALSE(m.isCritical());
}

TEST(StateMachine, ActionsAreAnsweredWithTheirId) {
    auto events = makeEventManager();
    FakeManager manager(events.get());
    Log log;
    TestMachine m(events.get(), log, "M");
    auto* main = m.add(StateTyp_GeneralMain, StateActSel_Check);
    ASSERT_EQ(m.join(), 1u);
    manager.actions.clear();
    log.lines.clear();

    struct Case {
        UINT32 event;
        UINT32 id;
        _StateResult checkResult;
        bool failedFlag;
    };
    std::vector<Case> const cases{
        {StateAct_CheckAndCritical, 5, StateResult_Done, false},
        {StateAct_CheckAndCritical, 6, StateResult_Failure, true},
        {StateAct_CheckAndCritical, 7, StateResult_NotHandled, false}, // only 22 is a failure
        {StateAct_Exit, 8, StateResult_Done, false},
        {99, 9, StateResult_Done, false}, // unknown actions are answered as done
    };
    for (auto const& c : cases) {
        main->checkResult = c.checkResult;
        // Each round starts with an empty list, so the one action found is the answer to this
        // round's id.
        manager.actions.clear();
        MemoryHolder p = actionPayload(c.id, StateTyp_GeneralVoice, false);
        m.receiveMain(StateMachine_GeneralManager, c.event, &p, nullptr);
        ASSERT_EQ(manager.actions.size(), 1u) << c.event;
        EXPECT_EQ(manager.actions[0].event, StateAct_Result);
        EXPECT_EQ(manager.actions[0].payload.id, c.id);
        EXPECT_EQ(manager.actions[0].payload.flag, c.failedFlag) << c.id;
        // Once the answer is out, the id returns to the "none" value, so a later resume cannot
        // answer the same action twice.
        EXPECT_EQ(m.getAnswerId(), MachineId_Max);
    }

    // A pending answer is sent later, with the id of its action.
    main->checkResult = StateResult_Pending;
    manager.actions.clear();
    MemoryHolder p = actionPayload(42, StateTyp_GeneralVoice, false);
    // 16 is the pending result: nothing is sent yet, and id 42 is kept for the later answer.
    EXPECT_EQ(m.receiveMain(StateMachine_GeneralManager, StateAct_CheckAndCritical, &p, nullptr), 16u);
    EXPECT_TRUE(manager.actions.empty());
    EXPECT_EQ(m.getAnswerId(), 42u);
    m.resumeToManager(StateResult_Failure);
    ASSERT_EQ(manager.actions.size(), 1u);
    EXPECT_EQ(manager.actions[0].payload.id, 42u);
    EXPECT_TRUE(manager.actions[0].payload.flag);
}

TEST(StateMachine, ShortPayloadIsRefusedWithoutAnswer) {
    auto events = makeEventManager();
    FakeManager manager(events.get());
    Log log;
    TestMachine m(events.get(), log, "M");
    ASSERT_EQ(m.join(), 1u);
    manager.actions.clear();
    log.lines.clear();
    MemoryHolder shortPayload(996);
    // Only the 4-byte id is present, while a full action takes 12 bytes.
    EvtSrv_tollan::Convertor::encode(shortPayload, UINT32(5));
    shortPayload.rewind();
    EXPECT_EQ(m.receiveMain(StateMachine_GeneralManager, StateAct_Entry, &shortPayload, nullptr), 15u);
    // No answer goes out although an id could have been read: the payload is taken whole or not at
    // all.
    EXPECT_TRUE(manager.actions.empty());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(shortPayload.getSize(), 4u);
}

TEST(StateMachine, WithdrawnManagerEndsCriticalSection) {
    auto events = makeEventManager();
    PlainPort other(events.get());
    auto manager = std::make_unique<FakeManager>(events.get());
    Log log;
    TestMachine m(events.get(), log, "M");
    m.add(StateTyp_GeneralMain, StateActSel_Critical);
    // A plain connect is used instead of join, so the machine is not led through the current state
    // and the test controls each step itself.
    ASSERT_EQ(m.connect(StateMachine_GeneralManager, "M"), 1u);
    m.entry(StateTyp_GeneralMain);
    MemoryHolder p = actionPayload(3, StateTyp_GeneralVoice, false);
    m.checkAndCritical(StateTyp_GeneralVoice, false);
    ASSERT_TRUE(other.isHold());
    // Withdrawing the public name cuts the connection. The finish action can no longer arrive, so
    // the machine must end its critical section itself or the other port would stay held for good.
    manager->makeLocal();
    EXPECT_FALSE(other.isHold());
    EXPECT_EQ(m.getAnswerId(), MachineId_Max);
}
