#pragma once
// Numbers shared by every state machine and manager of a station: the state
// numbers, the selector bits a machine registers per state, the actions of the
// machine/manager protocol and their results.
#include "services/events/EventDefs.h"
#include "tollan_types.h"

namespace StmcSrv_tollan {

// General and running modes are separate number spaces (10..12 occur in both).
inline constexpr UINT32 StateTyp_Void = 0;
inline constexpr UINT32 StateTyp_Empty = 1;
inline constexpr UINT32 StateTyp_Return = 2;
inline constexpr UINT32 StateTyp_GeneralInit = 10;
inline constexpr UINT32 StateTyp_GeneralMain = 11;
inline constexpr UINT32 StateTyp_GeneralVoice = 13;
inline constexpr UINT32 StateTyp_GeneralPerformance = 14;
inline constexpr UINT32 StateTyp_GeneralSong = 15;
inline constexpr UINT32 StateTyp_GeneralPattern = 16;
inline constexpr UINT32 StateTyp_GeneralMulti = 17;
inline constexpr UINT32 StateTyp_GeneralDemo = 18;
inline constexpr UINT32 StateTyp_GeneralRemote = 50;
inline constexpr UINT32 StateTyp_GeneralMax = 100;
inline constexpr UINT32 StateTyp_RunningStop = 10;
inline constexpr UINT32 StateTyp_RunningPlay = 11;
inline constexpr UINT32 StateTyp_RunningRecord = 12;
inline constexpr UINT32 StateTyp_RunningMax = 20;
inline constexpr UINT32 StateTyp_LocalMin = 1000;

// Selector bits: in which phases a machine takes part while a state is current.
// Registering a state always includes the entry phase.
inline constexpr UINT8 StateActSel_Void = 0x00;
inline constexpr UINT8 StateActSel_Critical = 0x01;
inline constexpr UINT8 StateActSel_Check = 0x02;
inline constexpr UINT8 StateActSel_Exit = 0x04;
inline constexpr UINT8 StateActSel_All = 0x07;

// Event numbers of the machine/manager protocol.
enum _StateAction : UINT32 {
    StateAct_Void = 0,
    StateAct_Register = 1,
    StateAct_CheckAndCritical = 2,
    StateAct_Entry = 3,
    StateAct_Exit = 4,
    StateAct_FinishCritical = 5,
    StateAct_ChangeState = 6,
    StateAct_Result = 7,
    StateAct_TimeOut = 8,
    StateAct_ChangeStateReserved = 9,
    StateAct_DebugConnected = 10,
    StateAct_DebugDisconnected = 11,
    StateAct_DebugServerPort = 12,
    StateAct_DebugName = 13,
    StateAct_DebugPhase = 14,
    StateAct_DebugAwaited = 15,
    StateAct_DebugReceived = 16,
    StateAct_DebugRefused = 17,
};

// Results carry the event server's numbers; the protocol adds 16, 22 and 23.
using _StateResult = UINT32;
inline constexpr _StateResult StateResult_Done = 1;
inline constexpr _StateResult StateResult_NotClient = 13;
inline constexpr _StateResult StateResult_NotHandled = 15;
inline constexpr _StateResult StateResult_Pending = 16;
inline constexpr _StateResult StateResult_Failure = 22;
inline constexpr _StateResult StateResult_Answered = 23;

// The empty machine id (no action open): all 32 bits set, the event server's
// "no port index".
inline constexpr UINT32 MachineId_Max = static_cast<UINT32>(EvtSrv_tollan::EvtPortIndex_Max);
static_assert(MachineId_Max == 0xFFFFFFFFu);

// Port names of a station's two managers, and of the debugging client.
inline constexpr char StateMachine_GeneralManager[] = "State_General";
inline constexpr char StateMachine_RunningManager[] = "State_Running";
inline constexpr char DebugMachineName[] = "DebugMachine";

} // namespace StmcSrv_tollan
