#pragma once
// The behaviour of one state of a StateMachine. Every answer is a _StateResult:
// 1 done, 22 refused, 16 answered later through resumeToManager, 23 already answered.
#include "services/statemachine/StateTypes.h"

namespace StmcSrv_tollan {

class StateMachine;

class State {
public:
    virtual ~State() = default;
    // May the current state be left for target?
    virtual _StateResult check(StateMachine* machine, UINT32 target);
    // The current state is being left for newState.
    virtual _StateResult exit(StateMachine* machine, UINT32 newState);
    // This state has been entered; previous is the state that was left.
    virtual _StateResult entry(StateMachine* machine, UINT32 previous);
    // Lets a state hand out the object of another state (sub-states); not owned.
    virtual State* getStateObject(UINT32 state, State* current);
};

} // namespace StmcSrv_tollan
