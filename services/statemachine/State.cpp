/*
 * Default answers for a state that overrides nothing: it may be left and entered at once and
 * offers no sub-states.
 */
#include "services/statemachine/State.h"

namespace StmcSrv_tollan {

_StateResult State::check(StateMachine*, UINT32) { return StateResult_Done; }
_StateResult State::exit(StateMachine*, UINT32) { return StateResult_Done; }
_StateResult State::entry(StateMachine*, UINT32) { return StateResult_Done; }
State* State::getStateObject(UINT32, State*) { return nullptr; }

} // namespace StmcSrv_tollan
