/*
 * Declares the multi's spec tables and defines the lists of values for parameters whose legal
 * values are not one unbroken range. Such a list maps a position to a stored value, and the text
 * tables for these parameters are laid out by the same positions.
 */
#pragma once
// The spec tables of the multi's blocks (common, part voice, part, part EQ, audio
// input part), the value tables of its list-driven parameters and its value names.
#include "instrument/model/ParamSpecEntry.h"
#include "instrument/model/VoiceParamSpecs.h"
#include "instrument/model/VoiceValueStrings.h"

namespace CMA_tollan {

// Each count fixes the length of its table. Too many rows fail to compile, but too few compile and
// leave zeroed rows at the end, so a count changes together with its rows.
inline constexpr UINT32 multiCommonParam8SpecSum = 41;
inline constexpr UINT32 multiPartVoiceSpecSum = 3;
inline constexpr UINT32 multiPartParam8SpecSum = 55;
inline constexpr UINT32 multiPartEqParam8SpecSum = 7;
inline constexpr UINT32 multiAudioInputPartParam8SpecSum = 8;

// The extern declarations give the constexpr definitions external linkage; without them in view
// the tables would be private to their source file.
extern const ParamSpecEntry8 multiCommonParam8Spec[multiCommonParam8SpecSum];
extern const ParamSpecEntry8 multiPartVoiceSpec[multiPartVoiceSpecSum];
extern const ParamSpecEntry8 multiPartParam8Spec[multiPartParam8SpecSum];
extern const ParamSpecEntry8 multiPartEqParam8Spec[multiPartEqParam8SpecSum];
extern const ParamSpecEntry8 multiAudioInputPartParam8Spec[multiAudioInputPartParam8SpecSum];

// Both ends of a run are included: 0 to 15 gives 16 values and 127 one more, 17 in all. PartNode's
// initial() takes the last entry as the value for reception off, so 127 has to stay at the end.
inline constexpr UINT32 partDeviceChannelValueTableSum = 17;
inline constexpr std::array<UINT8, partDeviceChannelValueTableSum> partDeviceChannelValueTable =
    voicelist::runs<17>({{0, 15}, {127, 127}});
// 1 + 8 + 16 + 1 = 26 values. The position, not the value, lines up with the output texts.
inline constexpr UINT32 partOutputSelectValueTableSum = 26;
inline constexpr std::array<UINT8, partOutputSelectValueTableSum> partOutputSelectValueTable =
    voicelist::runs<26>({{0, 0}, {8, 15}, {64, 79}, {127, 127}});
inline constexpr UINT32 aDPartOutputSelectValueTableSum = 26;
inline constexpr std::array<UINT8, aDPartOutputSelectValueTableSum> aDPartOutputSelectValueTable =
    voicelist::runs<26>({{0, 0}, {8, 15}, {64, 79}, {112, 112}});
// The same runs without a closing value, hence 25.
inline constexpr UINT32 vNetPartOutputSelectValueTableSum = 25;
inline constexpr std::array<UINT8, vNetPartOutputSelectValueTableSum> vNetPartOutputSelectValueTable =
    voicelist::runs<25>({{0, 0}, {8, 15}, {64, 79}});
// Largest sub-category of each performance main category 0 to 7.
inline constexpr UINT32 perfCateSubMaxValueTableSum = 8;
// Indexed by main category: category 5 allows sub-categories 0 to 11, category 7 just 0.
inline constexpr std::array<UINT8, perfCateSubMaxValueTableSum> perfCateSubMaxValueTable = {8, 4, 5, 5, 3, 11, 4, 0};

CMA_TOLLAN_VALUE_LIST(ProgramNumberStrings, 300)
CMA_TOLLAN_VALUE_LIST(ReceiveChannelStriongs, 17)
CMA_TOLLAN_VALUE_LIST(DetuneStrings, 256)
CMA_TOLLAN_VALUE_LIST(AudioInputModeStrings, 4)
CMA_TOLLAN_VALUE_LIST(AudioOutputSelectStrings, 26)
CMA_TOLLAN_VALUE_LIST(DrumOutputSelectStrings, 26)
CMA_TOLLAN_VALUE_LIST(ProgramNumberWithUnitStrings, 128)

} // namespace CMA_tollan
