/*
 * Runs a change of state through the state objects. checkAndCritical and exit ask the object being
 * left, entry looks up the new object and makes it current, and finishCritical resumes what
 * checkAndCritical suspended. A step that needs a state object and finds none logs this and
 * answers done, so the change is not held up.
 */
#include "services/statemachine/StateMachine.h"

#include "services/events/UDebug.h"
#include "services/statemachine/State.h"

namespace StmcSrv_tollan {

StateMachine::StateMachine(EvtSrv_tollan::EventPortManager* manager, State* initial)
    : StateMachineBase(manager, StateTyp_Void), current_(initial) {}

StateMachine::~StateMachine() = default;

_StateResult StateMachine::checkAndCritical(UINT32 target, bool force) {
    bool checkWanted = false;
    suspendOther(checkWanted);
    // force skips the question to the current state but not the suspension, which has already
    // happened.
    if (!checkWanted || force) return StateResult_Done;
    if (current_) return current_->check(this, target);
    UDebug::dumpDummy("StateMachine::checkAndCritical:: can't get state object [ %d ] !\n", static_cast<int>(target));
    return StateResult_Done;
}

_StateResult StateMachine::exit(UINT32 newState) {
    if (current_) return current_->exit(this, newState);
    UDebug::dumpDummy("StateMachine::exit:: can't get state object [ %d ] !\n", static_cast<int>(newState));
    return StateResult_Done;
}

_StateResult StateMachine::entry(UINT32 newState) {
    State* object = getStateObject(newState, current_);
    UINT32 previous = state_;
    // Both members change before the callback, so the machine already stands in the new state when
    // entry runs; the old number survives in previous.
    state_ = newState;
    current_ = object;
    if (object) return object->entry(this, previous);
    UDebug::dumpDummy("StateMachine::entry:: can't get state object [ %d ] !\n", static_cast<int>(newState));
    return StateResult_Done;
}

_StateResult StateMachine::finishCritical() {
    resume();
    return StateResult_Done;
}

State* StateMachine::getStateObject(UINT32 state, State* current) {
    if (current) {
        // The current state is asked first, so a sub-state it hands out wins over a table entry
        // with the same number.
        if (State* sub = current->getStateObject(state, current)) return sub;
    }
    auto it = states_.find(state);
    if (it != states_.end()) return it->second.object.get();
    return nullptr;
}

} // namespace StmcSrv_tollan
