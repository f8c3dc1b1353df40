#pragma once
// A ready-made machine that keeps one State object per registered state and hands
// each phase to the object of the current state.
#include "services/statemachine/StateMachineBase.h"

namespace StmcSrv_tollan {

class StateMachine : public StateMachineBase {
public:
    // initial: the current object until the first entry; not owned.
    StateMachine(EvtSrv_tollan::EventPortManager* manager, State* initial);
    ~StateMachine() override;

    _StateResult checkAndCritical(UINT32 target, bool force) override;
    _StateResult exit(UINT32 newState) override;
    _StateResult entry(UINT32 newState) override;
    _StateResult finishCritical() override;
    virtual State* getStateObject(UINT32 state, State* current);

    State* getCurrentObject() const { return current_; }

private:
    State* current_;
};

} // namespace StmcSrv_tollan
