#pragma once
// The instrument's general state (voice, multi, demo, or main before the first
// change). Reading and storing it is local; a change through the state-machine
// manager is only reserved there, and needs a state machine to reserve it with.
#include "services/statemachine/StateTypes.h"
#include "tollan_types.h"

namespace EvtSrv_tollan {
class EventPortManager;
}
namespace StmcSrv_tollan {
class StateMachine;
}

namespace CMA_tollan {

class GeneralStateManagementTool {
public:
    // The manager is not kept; the state machine is not owned and may be null.
    GeneralStateManagementTool(EvtSrv_tollan::EventPortManager* manager, StmcSrv_tollan::StateMachine* machine,
                               UINT32 initialState);
    virtual ~GeneralStateManagementTool();

    GeneralStateManagementTool(GeneralStateManagementTool const&) = delete;
    GeneralStateManagementTool& operator=(GeneralStateManagementTool const&) = delete;

    UINT32 current() const { return state_; }
    bool compare(UINT32 state) const { return state_ == state; }
    bool isStateVoice() const { return compare(StmcSrv_tollan::StateTyp_GeneralVoice); }
    bool isStateMulti() const { return compare(StmcSrv_tollan::StateTyp_GeneralMulti); }
    bool isStateDemo() const { return compare(StmcSrv_tollan::StateTyp_GeneralDemo); }

    // Stores the state; nothing else happens.
    void changeState(UINT32 state) { state_ = state; }

    // Reserves a change with the state-machine manager: 2 without a state
    // machine, the state left as it is.
    StmcSrv_tollan::_StateResult changeStateToManager(UINT32 state, bool force);
    StmcSrv_tollan::_StateResult changeStateVoiceToManager(bool force);
    StmcSrv_tollan::_StateResult changeStateMultiToManager(bool force);
    StmcSrv_tollan::_StateResult changeStateDemoToManager(bool force);

private:
    StmcSrv_tollan::StateMachine* machine_;
    UINT32 state_;
};

} // namespace CMA_tollan
