#pragma once
// Payloads of the machine/manager protocol. Every decoder is bounded by the bytes
// the holder has and refuses a short payload with StateDecode_Refused.
#include "tollan_types.h"

#include <vector>

namespace EvtSrv_tollan {
class MemoryHolder;
}

namespace StmcSrv_tollan {

// What a decoder answers for a payload that does not hold what it must.
inline constexpr UINT32 StateDecode_Done = 1;
inline constexpr UINT32 StateDecode_Refused = 15;

// Actions 2 to 17 (and 6, 7, 9 from a machine): {u32 id, u32 state, u8 flag}.
struct StateActionPayload {
    UINT32 id = 0;
    UINT32 state = 0;
    bool flag = false;
};

// One registered state as it travels in a registration.
struct StateSelector {
    UINT32 state = 0;
    UINT8 selector = 0;
};

void encodeStateAction(EvtSrv_tollan::MemoryHolder& holder, UINT32 id, UINT32 state, bool flag);
UINT32 decodeStateAction(EvtSrv_tollan::MemoryHolder& holder, StateActionPayload& out);

// Registration: u32 count, then per state u32 number and u8 selector.
void encodeRegistration(EvtSrv_tollan::MemoryHolder& holder, std::vector<StateSelector> const& states);
UINT32 decodeRegistration(EvtSrv_tollan::MemoryHolder& holder, std::vector<StateSelector>& out);

// Reply to a registration: the manager's current state and phase.
void encodeRegisterReply(EvtSrv_tollan::MemoryHolder& holder, UINT32 state, UINT32 phase);
UINT32 decodeRegisterReply(EvtSrv_tollan::MemoryHolder& holder, UINT32& state, UINT32& phase);

// Debug name: u32 length, then the bytes without terminator.
void encodeDebugName(EvtSrv_tollan::MemoryHolder& holder, char const* name);

} // namespace StmcSrv_tollan
