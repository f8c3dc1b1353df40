#pragma once
// Content type numbers of the family's voice kinds. They are stored and named as
// voices (type 4) once they are taken into this instrument.
#include "tollan_types.h"

namespace ContSrv_tollan {

inline constexpr UINT8 ContType_DrumVoice = 23;
inline constexpr UINT8 ContType_MixingVoice = 24;
inline constexpr UINT8 ContType_PatternSampleVoice = 25;
inline constexpr UINT8 ContType_SongSampleVoice = 26;

} // namespace ContSrv_tollan
