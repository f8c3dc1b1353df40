/*
 * Passes requests for the voice, multi or demo state to the state machine as reservations; the
 * three named methods all go through changeStateToManager().
 */
#include "instrument/controller/GeneralStateManagementTool.h"

#include "services/statemachine/StateMachine.h"

namespace CMA_tollan {

namespace {
// Answer of a reservation when no state machine is there to make it.
constexpr StmcSrv_tollan::_StateResult NoStateMachine = 2;
} // namespace

// The event port manager is not used. The machine may be null, and state_ starts from the caller's
// value.
GeneralStateManagementTool::GeneralStateManagementTool(EvtSrv_tollan::EventPortManager*,
                                                       StmcSrv_tollan::StateMachine* machine, UINT32 initialState)
    : machine_(machine), state_(initialState) {}

GeneralStateManagementTool::~GeneralStateManagementTool() = default;

// Hands back the machine's own answer, or NoStateMachine without one. state_ is not touched here,
// so a reservation alone does not alter the stored state.
StmcSrv_tollan::_StateResult GeneralStateManagementTool::changeStateToManager(UINT32 state, bool force) {
    if (!machine_) return NoStateMachine;
    return machine_->changeStateReservedToManager(state, force);
}

StmcSrv_tollan::_StateResult GeneralStateManagementTool::changeStateVoiceToManager(bool force) {
    return changeStateToManager(StmcSrv_tollan::StateTyp_GeneralVoice, force);
}

StmcSrv_tollan::_StateResult GeneralStateManagementTool::changeStateMultiToManager(bool force) {
    return changeStateToManager(StmcSrv_tollan::StateTyp_GeneralMulti, force);
}

StmcSrv_tollan::_StateResult GeneralStateManagementTool::changeStateDemoToManager(bool force) {
    return changeStateToManager(StmcSrv_tollan::StateTyp_GeneralDemo, force);
}

} // namespace CMA_tollan
