/*
 * Drives a change of state through its phases without waiting in a loop. fanOut sends one phase to
 * the clients that take part and lists their ids in awaited_; answers, disconnections and
 * time-outs empty that list, and finishChangeStateStep then starts the next phase. If changing_ is
 * false, the phases came from a higher manager, which gets an answer instead. Machines in the same
 * process answer inside the send, so these methods can be entered again while a round is still
 * running. controls_ is keyed by port index, which shifts as clients come and go, while the ids
 * stay fixed.
 */
#include "services/statemachine/StateMachineManager.h"

#include "services/events/UDebug.h"
#include "services/statemachine/StateActionCodec.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace StmcSrv_tollan {

using EvtSrv_tollan::EventResult;
using EvtSrv_tollan::MemoryHolder;

std::atomic<SINT32> StateMachineManager::timeOutTime{StateMachineManager::timeOutVoid};

namespace {

constexpr UINT32 NoIndex = static_cast<UINT32>(EvtSrv_tollan::EvtPortIndex_Max);
// Client ids count up from 1, so 0 is free for the guard.
constexpr UINT32 GuardId = 0;

// Decimal text as the environment gives it; text that is no number gives 0.
SINT32 parseMilliseconds(char const* text) {
    errno = 0;
    // strtoll stops at the first character that is no digit and saturates on overflow: "250ms"
    // gives 250, and 5000000000 ends as 2147483647.
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<SINT32>(v);
}

// Indexed by Phase in fanOut, so the order has to follow that enum.
char const* const PhaseTraces[] = {
    "StateMachineManager::checkAndCritical:: can't success. / port=[%d] result=[%d]\n",
    "StateMachineManager::exit:: can't success. / port=[%d] result=[%d]\n",
    "StateMachineManager::entry:: can't success. / port=[%d] result=[%d]\n",
    "StateMachineManager::finishCritical:: can't success. / port=[%d] result=[%d]\n",
};

} // namespace

// A client without selectors takes part in the entry of every state; one with selectors takes no
// part in a state it did not register.
void _StateControl::setFlagsFor(UINT32 state) {
    if (selectors.empty()) {
        critical = check = exit = false;
        entry = true;
        return;
    }
    auto it = selectors.find(state);
    if (it == selectors.end()) {
        critical = check = entry = exit = false;
        return;
    }
    // For example, selector 0x05 sets critical and exit, clears check, and entry is set in any
    // case.
    critical = (it->second & StateActSel_Critical) != 0;
    check = (it->second & StateActSel_Check) != 0;
    exit = (it->second & StateActSel_Exit) != 0;
    entry = true;
}

StateMachineManager::StateMachineManager(EvtSrv_tollan::EventPortManager* manager)
    : StateMachineBase(manager, StateTyp_Void) {
    if (timeOutTime.load() == timeOutVoid) {
        char const* text = std::getenv("STMCSRV_TIMEOUT_TIME");
        SINT32 expected = timeOutVoid;
        // Stores only if the value is still unread, so when two managers start at once the first
        // value stays for both.
        timeOutTime.compare_exchange_strong(expected, text ? parseMilliseconds(text) : timeOutDisable);
    }
}

StateMachineManager::~StateMachineManager() {
    controls_.clear();
    awaited_.clear();
}

bool StateMachineManager::hasDebugPort() const { return debugPortIndex_ != NoIndex; }

// Gives null for an unknown name, and index is then left unchanged.
_StateControl* StateMachineManager::findControl(char const* clientName, UINT32& index) {
    SINT32 found = getClientPortIndex(clientName);
    if (found < 0) return nullptr;
    auto it = controls_.find(static_cast<UINT32>(found));
    if (it == controls_.end()) return nullptr;
    index = it->first;
    return &it->second;
}

// The guard id belongs to no client and gives null, which the caller skips.
char const* StateMachineManager::clientNameOfId(UINT32 id) {
    for (auto const& [index, control] : controls_)
        if (control.id == id) return getClientPortName(index);
    return nullptr;
}

// Removes a single occurrence, which matters for the guard id: it can be in the list twice when a
// round runs inside registerToManager.
bool StateMachineManager::removeInProgressIds(UINT32 id) {
    auto it = std::find(awaited_.begin(), awaited_.end(), id);
    if (it == awaited_.end()) return false;
    awaited_.erase(it);
    return true;
}

void StateMachineManager::setTimeOut() {
    // With the time-out disabled elapsed_ stays at timeOutStop and flush() never counts.
    if (timeOutTime.load() != timeOutDisable) elapsed_ = 0;
}

void StateMachineManager::receiveConnection(char const* clientName, MemoryHolder* reply) {
    StateMachineBase::receiveConnection(clientName, reply);
    SINT32 found = getClientPortIndex(clientName);
    if (found < 0) return;
    UINT32 const at = static_cast<UINT32>(found);

    // The new client takes index `at`; those at or after it move up by one.
    std::map<UINT32, _StateControl> shifted;
    // With clients at 0, 1 and 2 and a new one at 1, the old 1 and 2 become 2 and 3.
    for (auto& [index, control] : controls_) shifted.emplace(index >= at ? index + 1 : index, std::move(control));
    controls_.swap(shifted);
    _StateControl control;
    // The flags start false, so the client is left out of the phases until it registers.
    control.id = nextMachineId_++;
    controls_[at] = std::move(control);

    bool const isDebug = clientName && std::strcmp(clientName, DebugMachineName) == 0;
    if (isDebug && !hasDebugPort()) {
        // Set before the sends below, which would otherwise return without sending. The first
        // debugging client then gets the present ports, phase and awaited machines.
        debugPortIndex_ = at;
        for (UINT32 i = 0; i < getServerPortsSum(); ++i)
            sendDebugAction(StateAct_DebugServerPort, getServerPortName(i), StateAct_Void, StateTyp_Void, false);
        for (UINT32 i = 0; i < getClientPortsSum(); ++i)
            sendDebugAction(StateAct_DebugConnected, getClientPortName(i), StateAct_Void, StateTyp_Void, false);
        sendDebugAction(StateAct_DebugPhase, "", static_cast<_StateAction>(phase_), StateTyp_Void, false);
        // A copy, because a send can lead back into this manager and change awaited_.
        std::vector<UINT32> const awaited = awaited_;
        for (UINT32 id : awaited)
            if (char const* name = clientNameOfId(id))
                sendDebugAction(StateAct_DebugAwaited, name, StateAct_Void, StateTyp_Void, false);
        return;
    }
    // Keep the debug index equal to the debug client's index.
    if (hasDebugPort() && at <= debugPortIndex_) ++debugPortIndex_;
    if (!isDebug) sendDebugAction(StateAct_DebugConnected, clientName, StateAct_Void, StateTyp_Void, false);
}

void StateMachineManager::receiveDisconnection(char const* clientName) {
    StateMachineBase::receiveDisconnection(clientName);
    UINT32 at = 0;
    _StateControl* control = findControl(clientName, at);
    if (!control) return;
    UINT32 const id = control->id;
    controls_.erase(at);
    // A client that leaves while awaited counts as having answered; otherwise the phase would hang
    // until the time-out. During a running fanOut the guard keeps the list filled, and fanOut
    // itself moves on.
    if (phase_ != 0 && removeInProgressIds(id) && awaited_.empty()) {
        freeTimeOut();
        finishChangeStateStep();
    }
    if (at == debugPortIndex_) {
        debugPortIndex_ = NoIndex;
    } else {
        // Sent with the old index; only then does the debugging client move down, for example from
        // 3 to 2 when client 1 leaves.
        sendDebugAction(StateAct_DebugDisconnected, clientName, StateAct_Void, StateTyp_Void, false);
        if (hasDebugPort() && at < debugPortIndex_) --debugPortIndex_;
    }
    std::map<UINT32, _StateControl> shifted;
    for (auto& [index, c] : controls_) shifted.emplace(index > at ? index - 1 : index, std::move(c));
    controls_.swap(shifted);
}

EventResult StateMachineManager::receiveMain(char const* source, UINT32 event, MemoryHolder* payload,
                                             MemoryHolder* reply) {
    if (event != StateAct_Register) return StateMachineBase::receiveMain(source, event, payload, reply);

    // The client uses state and phase to decide whether to catch up by itself or to wait for the
    // manager.
    if (reply) encodeRegisterReply(*reply, state_, phase_);
    UINT32 at = 0;
    _StateControl* control = findControl(source, at);
    if (!control) return StateResult_NotClient;
    std::vector<StateSelector> selectors;
    if (!payload || decodeRegistration(*payload, selectors) != StateDecode_Done) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StateMachineManager::receiveMain:: short registration from [%s].\n", source ? source : "");
        return StateResult_NotHandled;
    }
    // In phases 2 and 4 the client leaves the rest to the manager, so its flags must fit the state
    // to come. In a change from 10 to 11, a client joining in phase 4 with state 11 registered
    // gets the entry flag and is then sent the entry.
    UINT32 const reference =
        (phase_ == StateAct_CheckAndCritical || phase_ == StateAct_Exit) ? target_ : state_;
    for (auto const& s : selectors) {
        // emplace keeps the selector of a state this client registered before.
        control->selectors.emplace(s.state, s.selector);
        if (s.state != reference) continue;
        if (s.selector & StateActSel_Critical) control->critical = true;
        if (s.selector & StateActSel_Check) control->check = true;
        if (s.selector & StateActSel_Exit) control->exit = true;
        control->entry = true;
    }
    if (selectors.empty()) {
        control->critical = control->check = control->exit = false;
        control->entry = true;
    }
    return StateResult_Done;
}

_StateResult StateMachineManager::changeState(UINT32 state, bool force) {
    // One change at a time: phase_ is also set while a higher manager runs its phases here.
    if (phase_ != 0) return StateResult_Failure;
    // Set before the first phase, which can complete within the call and then relies on it.
    changing_ = true;
    return checkAndCritical(state, force);
}

// Tries the change at once and keeps it for later if the manager is busy. There is one
// reservation: a later one replaces it, and StateTyp_Void cancels it. A kept request still returns
// 22.
_StateResult StateMachineManager::changeStateReserved(UINT32 state, bool force) {
    if (state == StateTyp_Void) {
        reserved_ = StateTyp_Void;
        reservedForce_ = force;
        return StateResult_Done;
    }
    _StateResult r = changeState(state, force);
    if (r != StateResult_Failure) return r;
    reserved_ = state;
    reservedForce_ = force;
    return r;
}

_StateResult StateMachineManager::checkAndCritical(UINT32 target, bool force) {
    // Kept for the exit and entry phases, which finishChangeStateStep starts later.
    target_ = target;
    return fanOut(Phase::Check, target, force);
}

_StateResult StateMachineManager::exit(UINT32 newState) { return fanOut(Phase::Exit, newState, false); }

_StateResult StateMachineManager::entry(UINT32 newState) {
    // Set before the sends, so a client that registers during this phase is told the new state.
    state_ = newState;
    return fanOut(Phase::Entry, newState, false);
}

_StateResult StateMachineManager::finishCritical() { return fanOut(Phase::Finish, StateTyp_Void, false); }

// Returns 16 while answers are missing, otherwise the result of the next step. If every machine
// answers inside the send, the whole change runs nested in the first call.
_StateResult StateMachineManager::fanOut(Phase phase, UINT32 state, bool flag) {
    static constexpr _StateAction Actions[] = {StateAct_CheckAndCritical, StateAct_Exit, StateAct_Entry,
                                               StateAct_FinishCritical};
    _StateAction const action = Actions[static_cast<UINT8>(phase)];
    phase_ = action;
    // Keeps awaited_ filled during the loop. Without it the first machine to answer inside the
    // send would start the next phase before the others had received this one.
    addInProgressIds(GuardId);

    // Machines of this process answer inside the send and may connect or leave
    // meanwhile: walk a snapshot of the ids and find each control again.
    std::vector<UINT32> ids;
    ids.reserve(controls_.size());
    for (auto const& [index, control] : controls_) ids.push_back(control.id);
    for (UINT32 id : ids) {
        auto it = std::find_if(controls_.begin(), controls_.end(),
                               [id](auto const& entry) { return entry.second.id == id; });
        if (it == controls_.end()) continue;
        _StateControl& c = it->second;
        bool takesPart = false;
        switch (phase) {
        case Phase::Check:
            // Remembered for the finish phase, because the exit phase overwrites critical with the
            // flag of the new state.
            c.inCritical = c.critical;
            takesPart = c.critical || c.check;
            break;
        case Phase::Exit:
            // Read before setFlagsFor: the exit concerns the state being left, while the new flags
            // serve the coming entry. Clients that take no part get them too.
            takesPart = c.exit;
            c.setFlagsFor(state);
            break;
        case Phase::Entry: takesPart = c.entry; break;
        case Phase::Finish: takesPart = c.inCritical; break;
        }
        if (!takesPart) continue;
        // Copied because the send may rebuild controls_, after which the iterator and c must not
        // be used.
        UINT32 const index = it->first;
        // Listed before the send, or an answer arriving inside it would be ignored and the id
        // would then stay awaited.
        addInProgressIds(id);
        _StateResult r = sendActionToMachine(index, id, action, state, flag);
        // In-process delivery returns the machine's own answer: 16 means the
        // action was delivered and stays open, so the id stays awaited.
        if (r != StateResult_Done && r != StateResult_Pending) {
            removeInProgressIds(id);
            UDebug::dumpDummy(PhaseTraces[static_cast<UINT8>(phase)], static_cast<int>(index), static_cast<int>(r));
        }
    }

    removeInProgressIds(GuardId);
    if (awaited_.empty()) return finishChangeStateStep();
    setTimeOut();
    return StateResult_Pending;
}

_StateResult StateMachineManager::receiveAction(char const* sender, UINT32 id, _StateAction action, UINT32 state,
                                                bool flag) {
    sendDebugAction(StateAct_DebugReceived, sender, action, state, flag);
    switch (action) {
    case StateAct_Result:
        // An answer nobody awaits (late after a time-out, or naming the manager's own
        // guard) must not advance the phase a second time.
        if (id == GuardId || !removeInProgressIds(id)) return StateResult_Done;
        // One refusal marks the whole phase, but the other answers are still awaited.
        if (flag) failed_ = true;
        if (!awaited_.empty()) return StateResult_Done;
        freeTimeOut();
        return finishChangeStateStep();
    case StateAct_TimeOut:
        // Missing answers are given up without setting failed_, so a time-out moves the phase on
        // and does not count as a refusal.
        awaited_.clear();
        freeTimeOut();
        return finishChangeStateStep();
    default: return StateMachineBase::receiveAction(sender, id, action, state, flag);
    }
}

_StateResult StateMachineManager::finishChangeStateStep() {
    if (!changing_) {
        // The phases were asked by a higher manager: answer it.
        _StateResult r = failed_ ? StateResult_Failure : StateResult_Done;
        failed_ = false;
        resumeToManager(r);
        if (phase_ == StateAct_FinishCritical) doFinishChangeState();
        // Tells receiveAction that the answer is already sent.
        return StateResult_Answered;
    }
    if (failed_) {
        failed_ = false;
        // A refusal skips to the finish phase; one in the finish phase itself ends
        // the change, so a machine that keeps refusing cannot repeat it forever.
        if (phase_ != StateAct_FinishCritical) phase_ = StateAct_Entry;
    }
    // A full change runs 2, 4, 3, 5. One refused in phase 2 runs 2, 5 and leaves state_ as it was.
    switch (phase_) {
    case StateAct_CheckAndCritical: return exit(target_);
    case StateAct_Exit: return entry(target_);
    case StateAct_Entry: return finishCritical();
    case StateAct_FinishCritical: return doFinishChangeState();
    default: return StateResult_Done;
    }
}

_StateResult StateMachineManager::doFinishChangeState() {
    // Both are reset before the reservation starts, because changeState refuses while phase_ is
    // set.
    changing_ = false;
    phase_ = 0;
    if (reserved_ == StateTyp_Void) return StateResult_Done;
    return doReservedChangeState();
}

_StateResult StateMachineManager::doReservedChangeState() {
    UINT32 const state = reserved_;
    bool const force = reservedForce_;
    // Cleared first, since the change may finish within the call and would otherwise start the
    // same reservation again.
    reserved_ = StateTyp_Void;
    return changeStateReserved(state, force);
}

void StateMachineManager::flush(int milliseconds) {
    if (elapsed_ == timeOutStop) return;
    // Added in 64 bits and clamped, so a large step cannot overflow elapsed_.
    SINT64 const sum = static_cast<SINT64>(elapsed_) + milliseconds;
    elapsed_ = static_cast<SINT32>(std::clamp<SINT64>(sum, INT32_MIN, INT32_MAX));
    // Strictly greater: with a limit of 100, a count of 100 still waits and 101 ends the phase.
    if (elapsed_ > timeOutTime.load()) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StateMachineManager::flush:: time out [ %d msec ] !\n", static_cast<int>(elapsed_));
        // Stopped before the action runs, because that can begin a phase which starts its own
        // count.
        elapsed_ = timeOutStop;
        receiveAction("TimeOut", answerId_, StateAct_TimeOut, StateTyp_Void, true);
    }
    StateMachineBase::flush(milliseconds);
}

_StateResult StateMachineManager::registerToManager(char const* managerName, char const* ownName) {
    // The base class runs the catch-up phases one after another. This extra guard keeps awaited_
    // filled, so each fanOut returns 16 instead of moving on by itself and answering a higher
    // manager that asked nothing.
    addInProgressIds(GuardId);
    _StateResult r = StateMachineBase::registerToManager(managerName, ownName);
    removeInProgressIds(GuardId);
    return r;
}

} // namespace StmcSrv_tollan
