#pragma once
// The arpeggio model's spec tables and the value names only they use.
#include "instrument/model/ParamSpecEntry.h"
#include "instrument/model/VoiceValueStrings.h"

namespace CMA_tollan {

inline constexpr UINT32 arpeggioCommonParam8SpecSum = 7;
inline constexpr UINT32 arpeggioCommonParam16SpecSum = 1;
inline constexpr UINT32 arpeggioCommonFlagParam8SpecSum = 2;
inline constexpr UINT32 arpeggioPartParam8SpecSum = 36;
inline constexpr UINT32 arpeggioPartParam16SpecSum = 5;
inline constexpr UINT32 arpeggioPartFlagParam8SpecSum = 2;

extern const ParamSpecEntry8 arpeggioCommonParam8Spec[arpeggioCommonParam8SpecSum];
extern const ParamSpecEntry16 arpeggioCommonParam16Spec[arpeggioCommonParam16SpecSum];
extern const ParamSpecEntry8 arpeggioCommonFlagParam8Spec[arpeggioCommonFlagParam8SpecSum];
extern const ParamSpecEntry8 arpeggioPartParam8Spec[arpeggioPartParam8SpecSum];
// The ranges of every part's assign types; its initial values are a normal voice's.
extern const ParamSpecEntry16 normalArpeggioPartParam16Spec[arpeggioPartParam16SpecSum];
// Read only for the initial values of a part that holds a drum voice.
extern const ParamSpecEntry16 drumArpeggioPartParam16Spec[arpeggioPartParam16SpecSum];
extern const ParamSpecEntry8 arpeggioPartFlagParam8Spec[arpeggioPartFlagParam8SpecSum];

CMA_TOLLAN_VALUE_LIST(ArpQuantizeValueStrings, 8)
CMA_TOLLAN_VALUE_LIST(ArpeggioSelectStrings, 5)
CMA_TOLLAN_VALUE_LIST(ArpMidiOutChannelStrings, 17)
CMA_TOLLAN_VALUE_LIST(ArpHoldStrings, 3)
CMA_TOLLAN_VALUE_LIST(ArpUnitMultiplyStrings, 7)
CMA_TOLLAN_VALUE_LIST(ArpKeyModeStrings, 5)
CMA_TOLLAN_VALUE_LIST(ArpVelModeStrings, 2)
CMA_TOLLAN_VALUE_LIST(ArpChangeTimingStrings, 2)
CMA_TOLLAN_VALUE_LIST(ArpTriggerModeStrings, 2)
// By value: v - 128 with its sign and "%" (values 28 to 228 are read).
CMA_TOLLAN_VALUE_LIST(PercentOffset128Strings, 229)

} // namespace CMA_tollan
