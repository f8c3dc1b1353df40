/*
 * Turns the events of a port into calls of the virtual phase methods and sends the results back to
 * the manager. receiveMain decodes the payload, receiveAction runs the matching phase, and
 * resumeToManager answers unless the result says that the answer comes later or has already gone
 * out. The states have to be in states_ before registerToManager, which sends their selectors and
 * then brings the machine up to the manager's current state. answerId_ holds the id of the action
 * still to be answered, and critical_ records whether this port holds the others.
 */
#include "services/statemachine/StateMachineBase.h"

#include "services/events/UDebug.h"
#include "services/statemachine/State.h"
#include "services/statemachine/StateActionCodec.h"

#include <vector>

namespace StmcSrv_tollan {

using EvtSrv_tollan::EventResult;
using EvtSrv_tollan::MemoryHolder;

StateMachineBase::StateMachineBase(EvtSrv_tollan::EventPortManager* manager, UINT32 initialState)
    : EventPort(manager), state_(initialState),
      debugPortIndex_(static_cast<UINT32>(EvtSrv_tollan::EvtPortIndex_Max)) {
    // State-machine traffic must keep flowing while some machine holds the others.
    disableSuspend();
}

StateMachineBase::~StateMachineBase() {
    // A machine destroyed inside its critical section would otherwise leave the other ports held.
    resume();
    states_.clear();
}

char const* StateMachineBase::getServerPortName() { return getManagerName(); }

// The event number is itself the action, and the payload carries id, state and flag. The reply
// holder stays unused, because a phase is answered by a separate StateAct_Result event.
EventResult StateMachineBase::receiveMain(char const* source, UINT32 event, MemoryHolder* payload, MemoryHolder*) {
    StateActionPayload action;
    if (!payload || decodeStateAction(*payload, action) != StateDecode_Done) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StateMachineBase::receiveMain:: short payload of event [%u] from [%s].\n", event,
                          source ? source : "");
        return StateResult_NotHandled;
    }
    return receiveAction(source, action.id, static_cast<_StateAction>(event), action.state, action.flag);
}

// Drops the open action and the hold, so a later resumeToManager would carry the empty id.
void StateMachineBase::receiveMakeLocal(char const* serverName) {
    EventPort::receiveMakeLocal(serverName);
    answerId_ = MachineId_Max;
    resume();
}

// Returns the result of connecting or of sending the registration; the results of the phases run
// below do not reach the caller.
_StateResult StateMachineBase::registerToManager(char const* managerName, char const* ownName) {
    _StateResult r = connect(managerName, ownName, nullptr);
    if (r != StateResult_Done) return r;

    std::vector<StateSelector> selectors;
    selectors.reserve(states_.size());
    // Only states registered by now reach the manager, in ascending order because states_ is a
    // map.
    for (auto const& [number, info] : states_) selectors.push_back({number, info.selector});
    MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
    encodeRegistration(payload, selectors);
    MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
    r = sendServerPort(StateAct_Register, &payload, &reply, EvtSrv_tollan::EvtBehave_Void);

    UINT32 managerState = StateTyp_Void;
    UINT32 phase = 0;
    reply.rewind();
    if (decodeRegisterReply(reply, managerState, phase) != StateDecode_Done) return r;

    // Phases 2 and 4: the rest of the change comes from the manager.
    if (phase == StateAct_CheckAndCritical || phase == StateAct_Exit) return r;
    // In the other phases the manager's state is already the new one and this client is not in the
    // running round, so the machine catches up by itself.
    UINT32 converted = convertState(managerState, false);
    // Without registered states a machine takes part in the entry of every state, as the manager
    // also assumes.
    if (states_.empty()) {
        entry(converted);
        return r;
    }
    // The keys are the numbers sent to the manager, so the lookup uses its number and not the
    // converted one.
    auto it = states_.find(managerState);
    if (it == states_.end()) return r;
    UINT8 selector = it->second.selector;
    // Selector 0x01 runs check, entry and finish, 0x02 runs check and entry, and 0x00 or 0x04 runs
    // entry alone. After a refused check the entry is left out, but a critical state still gets
    // its finish.
    if (selector & (StateActSel_Critical | StateActSel_Check)) {
        if (checkAndCritical(converted, false) != StateResult_Failure) entry(converted);
    } else {
        entry(converted);
    }
    if (selector & StateActSel_Critical) finishCritical();
    return r;
}

// A plain machine handles no change requests; 15 differs from 22, so receiveAction reports no
// refusal for it.
_StateResult StateMachineBase::changeState(UINT32, bool) { return StateResult_NotHandled; }
_StateResult StateMachineBase::changeStateReserved(UINT32, bool) { return StateResult_NotHandled; }
UINT32 StateMachineBase::convertState(UINT32 state, bool) { return state; }
char const* StateMachineBase::getManagerName() { return ""; }

_StateResult StateMachineBase::receiveAction(char const* sender, UINT32 id, _StateAction action, UINT32 state,
                                             bool flag) {
    // Change requests are never answered: they must not replace the id of an
    // action this port still has to answer.
    if (action != StateAct_ChangeState && action != StateAct_ChangeStateReserved) answerId_ = id;
    _StateResult r = StateResult_NotHandled;
    switch (action) {
    case StateAct_ChangeState:
    case StateAct_ChangeStateReserved:
        r = action == StateAct_ChangeState ? changeState(convertState(state, true), flag)
                                           : changeStateReserved(convertState(state, true), flag);
        // The debugging client gets the number as requested, before convertState.
        if (r == StateResult_Failure) sendDebugAction(StateAct_DebugRefused, sender, action, state, flag);
        return r;
    case StateAct_CheckAndCritical: r = checkAndCritical(convertState(state, false), flag); break;
    case StateAct_Exit: r = exit(convertState(state, false)); break;
    case StateAct_Entry: r = entry(convertState(state, false)); break;
    case StateAct_FinishCritical: r = finishCritical(); break;
    default: r = StateResult_NotHandled; break;
    }
    // 16 keeps answerId_ for a later resumeToManager. 23 means the answer went out during the
    // call, and a second one would carry the empty id.
    if (r != StateResult_Pending && r != StateResult_Answered) resumeToManager(r);
    return r;
}

// For a state that is already registered the new object is destroyed on return, and the result is
// still 1.
_StateResult StateMachineBase::registerStateObject(UINT32 state, std::unique_ptr<State> object, UINT8 selector) {
    if (states_.find(state) == states_.end()) states_[state] = _StateInfo{std::move(object), selector};
    return StateResult_Done;
}

// Null comes back for an unknown state and also for one registered without an object.
std::unique_ptr<State> StateMachineBase::deregisterStateObject(UINT32 state) {
    auto it = states_.find(state);
    if (it == states_.end()) return nullptr;
    std::unique_ptr<State> object = std::move(it->second.object);
    states_.erase(it);
    return object;
}

_StateResult StateMachineBase::changeStateToManager(UINT32 state, bool force) {
    return sendActionToManager(answerId_, StateAct_ChangeState, state, force);
}

_StateResult StateMachineBase::changeStateReservedToManager(UINT32 state, bool force) {
    return sendActionToManager(answerId_, StateAct_ChangeStateReserved, state, force);
}

_StateResult StateMachineBase::resumeToManager(_StateResult result) {
    UINT32 id = answerId_;
    // Cleared before the send: the manager may send its next phase from within it, and clearing
    // afterwards would wipe the id that phase has just stored.
    answerId_ = MachineId_Max;
    return sendActionToManager(id, StateAct_Result, 0, result == StateResult_Failure);
}

_StateResult StateMachineBase::sendActionToManager(UINT32 id, _StateAction action, UINT32 state, bool flag) {
    MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
    encodeStateAction(payload, id, state, flag);
    return sendServerPort(action, &payload, nullptr, EvtSrv_tollan::EvtBehave_Void);
}

_StateResult StateMachineBase::sendActionToMachine(UINT32 clientIndex, UINT32 id, _StateAction action, UINT32 state,
                                                   bool flag) {
    MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
    encodeStateAction(payload, id, state, flag);
    return sendClientPort(clientIndex, action, &payload, nullptr, EvtSrv_tollan::EvtBehave_Void);
}

// Sends two events, the name first and then the action, so the receiver has to pair them by order.
// The id field of the second carries the action number, not a machine id.
void StateMachineBase::sendDebugAction(_StateAction debugEvent, char const* name, _StateAction action, UINT32 state,
                                       bool flag) {
    if (debugPortIndex_ == static_cast<UINT32>(EvtSrv_tollan::EvtPortIndex_Max)) return;
    MemoryHolder namePayload(EvtSrv_tollan::EventPayloadSizeDefault);
    encodeDebugName(namePayload, name);
    sendClientPort(debugPortIndex_, StateAct_DebugName, &namePayload, nullptr, EvtSrv_tollan::EvtBehave_Void);
    MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
    encodeStateAction(payload, action, state, flag);
    sendClientPort(debugPortIndex_, debugEvent, &payload, nullptr, EvtSrv_tollan::EvtBehave_Void);
}

// Goes by the selector of state_ at the time of the call. It can only set critical_; a hold from
// an earlier state lasts until resume().
void StateMachineBase::suspendOther(bool& checkWanted) {
    checkWanted = false;
    bool const holding = critical_;
    auto it = states_.find(state_);
    if (it != states_.end()) {
        if (it->second.selector & StateActSel_Critical) critical_ = true;
        if (it->second.selector & StateActSel_Check) checkWanted = true;
    }
    if (critical_) {
        UDebug::dumpDummy("StateMachineBase::suspendOther by [ %s ].\n", getPortName());
        // One hold per critical section, so that the one resume() balances it.
        if (!holding) EventPort::suspendOther();
    }
}

// Does nothing without a hold, so the several callers need not check first.
void StateMachineBase::resume() {
    if (!critical_) return;
    EventPort::resume();
    critical_ = false;
    UDebug::dumpDummy("StateMachineBase::resume by [ %s ].\n", getPortName());
}

void StateMachineBase::deregisterToManager() {
    // The hold goes first, because after disconnecting no finish phase would come to release it.
    resume();
    disconnect(nullptr);
}

} // namespace StmcSrv_tollan
