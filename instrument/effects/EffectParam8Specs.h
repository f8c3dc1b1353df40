#pragma once
// The 8-bit blocks that sit beside the effect blocks: the return and pan of the
// reverb and chorus, the master effect switch, and the insertion connect type of
// a voice (normal and drum rows).
#include "instrument/model/ParamSpecEntry.h"

namespace CMA_tollan {

inline constexpr UINT32 effectMasterParam8SpecSum = 1;
inline constexpr UINT32 effectReverbParam8SpecSum = 2;
inline constexpr UINT32 effectChorusParam8SpecSum = 3;
inline constexpr UINT32 effectInsertionParam8SpecSum = 1;

extern const ParamSpecEntry8 effectMasterParam8Spec[effectMasterParam8SpecSum];
extern const ParamSpecEntry8 effectReverbParam8Spec[effectReverbParam8SpecSum];
extern const ParamSpecEntry8 effectChorusParam8Spec[effectChorusParam8SpecSum];
extern const ParamSpecEntry8 normalEffectInsertionParam8Spec[effectInsertionParam8SpecSum];
extern const ParamSpecEntry8 drumEffectInsertionParam8Spec[effectInsertionParam8SpecSum];

// Normal voice first, drum voice second.
inline constexpr UINT32 VoiceTypeSum = 2;
extern ParamSpecEntry8 const* const effectInsertionParam8ParameterSpec[VoiceTypeSum];

} // namespace CMA_tollan
