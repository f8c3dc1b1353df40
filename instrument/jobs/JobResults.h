#pragma once
// Results shared by the job tools and the jobs. The dispatch writes the result of
// the job that answered into the first byte of the reply's first slot; 15 tells
// the dispatch to try the next receiver of the same event number.
#include "tollan_types.h"

namespace CMA_tollan {

inline constexpr UINT32 JobResult_Base = 0;           // a receiver that handles nothing
inline constexpr UINT32 JobResult_Done = 1;
inline constexpr UINT32 JobResult_Failed = 2;         // a name not read or written; no temporary model
inline constexpr UINT32 JobResult_NotHandled = 15;    // not this receiver
inline constexpr UINT32 JobResult_NoContent = 22;     // content file or data not obtained
inline constexpr UINT32 JobResult_NoRequest = 23;     // request holder missing
inline constexpr UINT32 JobResult_NotAcceptable = 24; // payload value or bank not acceptable
inline constexpr UINT32 JobResult_WrongState = 25;
inline constexpr UINT32 JobResult_WrongVoiceType = 26;
inline constexpr UINT32 JobResult_InCompareMode = 27;
inline constexpr UINT32 JobResult_OutOfRange = 28;
inline constexpr UINT32 JobResult_ContentServerFailed = 29;
inline constexpr UINT32 JobResult_MixingVoiceFull = 32;

} // namespace CMA_tollan
