#pragma once
// The master EQ block (five bands) and its value names. The multi and system
// models both hold a master EQ node over this table.
#include "instrument/model/ParamSpecEntry.h"
#include "instrument/model/VoiceValueStrings.h"

namespace CMA_tollan {

inline constexpr UINT32 masterEqParam8SpecSum = 18;
extern const ParamSpecEntry8 masterEqParam8Spec[masterEqParam8SpecSum];

CMA_TOLLAN_VALUE_LIST(MEqGainStrings, 129)
CMA_TOLLAN_VALUE_LIST(MEqFrequencyStrings, 62)
CMA_TOLLAN_VALUE_LIST(MEqShapeStrings, 2)

} // namespace CMA_tollan
