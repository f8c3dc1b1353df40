/*
 * Defines the numbers that tell jobs and outgoing events apart, and the one capacity their holders
 * share. The numbers are plain integers rather than an enum, so the compiler accepts an unrelated
 * value or a repeated number without complaint. They are distinct and lie in groups with gaps
 * between them. Being compile-time constants, they reach only code that is built again after a
 * change.
 */
#pragma once
// The job event numbers: what a client asks the controller to run, and what the
// controller sends out to the client connected as "Port_CmaToMms" (71, 72).
#include "tollan_types.h"

namespace CMA_tollan {

// 0 is a real event number, so it cannot double as a mark for no event.
inline constexpr UINT32 EvtTyp_GetInfoFromSystemModel = 0;
inline constexpr UINT32 EvtTyp_GetInfoFromMultiModel = 1;
inline constexpr UINT32 EvtTyp_GetInfoFromVoiceModel = 2;
inline constexpr UINT32 EvtTyp_GetInfoFromWaveModel = 3;
inline constexpr UINT32 EvtTyp_StoreOfSystem = 10;
inline constexpr UINT32 EvtTyp_StoreOfMix = 11;
inline constexpr UINT32 EvtTyp_StoreOfMixVoice = 12;
inline constexpr UINT32 EvtTyp_StoreOfVoice = 13;
inline constexpr UINT32 EvtTyp_ReflectOfSystem = 15;
inline constexpr UINT32 EvtTyp_ReflectOfMulti = 16;
inline constexpr UINT32 EvtTyp_ReflectOfVoice = 17;
inline constexpr UINT32 EvtTyp_ReflectOfWaveform = 18;
// The pre-store numbers lie 3 above their plain forms here (16 and 19, 17 and 20), but only 2
// above in the recall group (30 and 32), so one form cannot be derived from the other by a fixed
// offset.
inline constexpr UINT32 EvtTyp_ReflectOfMultiAtPreStore = 19;
inline constexpr UINT32 EvtTyp_ReflectOfVoiceAtPreStore = 20;
inline constexpr UINT32 EvtTyp_ReflectOfMultiCommonBlock = 25;
inline constexpr UINT32 EvtTyp_ReflectOfMultiPartBlock = 26;
inline constexpr UINT32 EvtTyp_ReflectOfDemoCommonBlock = 27;
inline constexpr UINT32 EvtTyp_ReflectOfDemoPartBlock = 28;
inline constexpr UINT32 EvtTyp_RecallCompareOfMulti = 30;
inline constexpr UINT32 EvtTyp_RecallCompareOfVoice = 31;
inline constexpr UINT32 EvtTyp_RecallCompareOfMultiAtPreStore = 32;
inline constexpr UINT32 EvtTyp_RecallCompareOfVoiceAtPreStore = 33;
inline constexpr UINT32 EvtTyp_GetProgramNumberForAppointPart = 40;
inline constexpr UINT32 EvtTyp_UserWaveformReload = 50;
inline constexpr UINT32 EvtTyp_ExecInsEffAllOff = 60;
inline constexpr UINT32 EvtTyp_ExecArpSwAllOff = 61;
// The outgoing numbers share one range with the requests, so a new request must not take 71 or 72.
inline constexpr UINT32 EvtTyp_StopAll = 71;
inline constexpr UINT32 EvtTyp_StopArpeggio = 72;
inline constexpr UINT32 EvtTyp_JobVoiceInit_Normal = 80;
inline constexpr UINT32 EvtTyp_JobVoiceInit_Drum = 81;
inline constexpr UINT32 EvtTyp_JobMixInit = 90;
inline constexpr UINT32 EvtTyp_JobSystemBulk = 100;
inline constexpr UINT32 EvtTyp_JobMixBulk = 101;
inline constexpr UINT32 EvtTyp_JobNormalVoiceBulk = 102;
inline constexpr UINT32 EvtTyp_JobDrumVoiceBulk = 103;
inline constexpr UINT32 EvtTyp_JobAllBulk = 104;

// Capacity of every job event holder, request and reply.
inline constexpr UINT32 JobEventHolderSize = 996;

} // namespace CMA_tollan
