// Parameter lists, presets and type tables of the five effect families.
// Preset values marked "generated" are not the instrument's: a type's first
// preset is filled in within each parameter's range, its other presets hold the
// first one's values, and every such preset holds what its name fixes; only the
// values known from the instrument are written out.
#include "instrument/effects/EffectTables.h"

#include "instrument/effects/EffectParameterLists.h"
#include "instrument/effects/EffectTemplates.h"
#include "instrument/effects/EffectValueNames.h"
#include "instrument/effects/EffectTableRules.h"
#include "instrument/model/ValueStrings.h"

#include <iterator>

namespace CMA_tollan {

// Columns: name, value count, maximum, minimum, centre, reserved, value names, display kind.

constexpr EffectParamList effectTypeThruParameterSpec = unusedParamList<EffectParameterSum>();
constexpr EffectParamList effectTypeTVXHallParameterSpec = {{
    {"Reverb Time", 70, 69, 0, 0, 0, effectDataAssignTable4.data(), EffectDisplay_Plain},
    {"Diffusion", 11, 10, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Initial Delay", 64, 63, 0, 0, 0, effectDataAssignTable5.data(), EffectDisplay_Plain},
    {"HPF Cutoff", 53, 52, 0, 0, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"LPF Cutoff", 27, 60, 34, 34, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    {"Reverb Delay", 64, 63, 0, 0, 0, effectDataAssignTable5.data(), EffectDisplay_Plain},
    {"Density", 5, 4, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"ER/Rev Balance", 127, 127, 1, 1, 0, effectDataAssignTableERBalance.data(), EffectDisplay_Plain},
    {"Feedback High Damp", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    unusedSlot,
}};
constexpr EffectParamList effectTypeTVXRoomParameterSpec = {{
    {"Reverb Time", 70, 69, 0, 0, 0, effectDataAssignTable4.data(), EffectDisplay_Plain},
    {"Diffusion", 11, 10, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Initial Delay", 64, 63, 0, 0, 0, effectDataAssignTable5.data(), EffectDisplay_Plain},
    {"HPF Cutoff", 53, 52, 0, 0, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"LPF Cutoff", 27, 60, 34, 34, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    {"Reverb Delay", 64, 63, 0, 0, 0, effectDataAssignTable5.data(), EffectDisplay_Plain},
    {"Density", 5, 4, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"ER/Rev Balance", 127, 127, 1, 1, 0, effectDataAssignTableERBalance.data(), EffectDisplay_Plain},
    {"Feedback High Damp", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    unusedSlot,
}};
constexpr EffectParamList effectTypeTVXStageParameterSpec = {{
    {"Reverb Time", 70, 69, 0, 0, 0, effectDataAssignTable4.data(), EffectDisplay_Plain},
    {"Diffusion", 11, 10, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Initial Delay", 64, 63, 0, 0, 0, effectDataAssignTable5.data(), EffectDisplay_Plain},
    {"HPF Cutoff", 53, 52, 0, 0, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"LPF Cutoff", 27, 60, 34, 34, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    {"Reverb Delay", 64, 63, 0, 0, 0, effectDataAssignTable5.data(), EffectDisplay_Plain},
    {"Density", 5, 4, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"ER/Rev Balance", 127, 127, 1, 1, 0, effectDataAssignTableERBalance.data(), EffectDisplay_Plain},
    {"Feedback High Damp", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    unusedSlot,
}};
constexpr EffectParamList effectTypeCrossDelayParameterSpec = {{
    {"Delay Time L>R", 16383, 16383, 1, 1, 0, nullptr, EffectDisplay_DelayTime},
    {"Delay Time R>L", 16383, 16383, 1, 1, 0, nullptr, EffectDisplay_DelayTime},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Input Select", 3, 2, 0, 0, 0, effectDataAssignTableInputSelect.data(), EffectDisplay_Plain},
    {"Feedback High Damp", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
}};
constexpr EffectParamList effectTypeTempoCrossDelayParameterSpec = {{
    {"Delay Time L>R", 20, 19, 0, 0, 0, effectDataAssignTable14.data(), EffectDisplay_Plain},
    {"Delay Time R>L", 20, 19, 0, 0, 0, effectDataAssignTable14.data(), EffectDisplay_Plain},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Input Select", 3, 2, 0, 0, 0, effectDataAssignTableInputSelect.data(), EffectDisplay_Plain},
    {"Feedback High Damp", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Lag", 127, 127, 1, 1, 0, effectDataAssignTableTimeMs.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
}};
constexpr EffectParamList effectTypeTempoDelayMonoParameterSpec = {{
    {"Delay Time", 20, 19, 0, 0, 0, effectDataAssignTable14.data(), EffectDisplay_Plain},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Feedback High Damp", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"L/R Diffusion", 127, 127, 1, 1, 0, effectDataAssignTableTimeMs.data(), EffectDisplay_Plain},
    {"Lag", 127, 127, 1, 1, 0, effectDataAssignTableTimeMs.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
}};
constexpr EffectParamList effectTypeTempoDelayStereoParameterSpec = {{
    {"Delay Time", 20, 19, 0, 0, 0, effectDataAssignTable14.data(), EffectDisplay_Plain},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Feedback High Damp", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"L/R Diffusion", 127, 127, 1, 1, 0, effectDataAssignTableTimeMs.data(), EffectDisplay_Plain},
    {"Lag", 127, 127, 1, 1, 0, effectDataAssignTableTimeMs.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
}};
constexpr EffectParamList effectTypeControlDelayParameterSpec = {{
    {"Delay Time", 14860, 14860, 1, 1, 0, nullptr, EffectDisplay_DelayTime},
    {"Transition Rate", 48, 48, 1, 1, 0, nullptr, EffectDisplay_Plain},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Feedback High Damp", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    unusedSlot,
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    {"Control Type", 2, 1, 0, 0, 0, effectDataAssignTableControlDelayType.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeDelayLRParameterSpec = {{
    {"Delay Time L", 16383, 16383, 1, 1, 0, nullptr, EffectDisplay_DelayTime},
    {"Delay Time R", 16383, 16383, 1, 1, 0, nullptr, EffectDisplay_DelayTime},
    {"Feedback Time 1", 16383, 16383, 1, 1, 0, nullptr, EffectDisplay_DelayTime},
    {"Feedback Time 2", 16383, 16383, 1, 1, 0, nullptr, EffectDisplay_DelayTime},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Feedback High Damp", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
}};
constexpr EffectParamList effectTypeDelayLCRParameterSpec = {{
    {"Delay Time L", 16383, 16383, 1, 1, 0, nullptr, EffectDisplay_DelayTime},
    {"Delay Time R", 16383, 16383, 1, 1, 0, nullptr, EffectDisplay_DelayTime},
    {"Delay Time C", 16383, 16383, 1, 1, 0, nullptr, EffectDisplay_DelayTime},
    {"Feedback Time", 16383, 16383, 1, 1, 0, nullptr, EffectDisplay_DelayTime},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Delay Level C", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Feedback High Damp", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
}};
constexpr EffectParamList effectTypeDelayLRStereoParameterSpec = {{
    {"Delay Time L", 16383, 16383, 1, 1, 0, nullptr, EffectDisplay_DelayTime},
    {"Delay Time R", 16383, 16383, 1, 1, 0, nullptr, EffectDisplay_DelayTime},
    {"Feedback Time L", 16383, 16383, 1, 1, 0, nullptr, EffectDisplay_DelayTime},
    {"Feedback Time R", 16383, 16383, 1, 1, 0, nullptr, EffectDisplay_DelayTime},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Feedback High Damp", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
}};
constexpr EffectParamList effectTypeGChorusParameterSpec = {{
    {"LFO Speed", 128, 127, 0, 0, 0, effectDataAssignTable1.data(), EffectDisplay_Plain},
    unusedSlot,
    {"PM Depth", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Delay Offset", 128, 127, 0, 0, 0, effectDataAssignTable2.data(), EffectDisplay_Plain},
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    {"EQ Mid Frequency", 41, 54, 14, 14, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Mid Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ Mid Width", 120, 120, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    unusedSlot,
    {"Input Mode", 2, 1, 0, 0, 0, effectDataAssignTableStereoInputMode.data(), EffectDisplay_Plain},
    unusedSlot,
}};
constexpr EffectParamList effectType2ModulatorParameterSpec = {{
    {"LFO Speed", 128, 127, 0, 0, 0, effectDataAssignTable1.data(), EffectDisplay_Plain},
    {"AM Depth", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"PM Depth", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Delay Offset", 128, 127, 0, 0, 0, effectDataAssignTable2.data(), EffectDisplay_Plain},
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    {"EQ Mid Frequency", 41, 54, 14, 14, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Mid Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ Mid Width", 120, 120, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    unusedSlot,
    {"Input Mode", 2, 1, 0, 0, 0, effectDataAssignTableStereoInputMode.data(), EffectDisplay_Plain},
    unusedSlot,
}};
constexpr EffectParamList effectTypeTVXChorusParameterSpec = {{
    {"LFO Speed", 128, 127, 0, 0, 0, effectDataAssignTable1.data(), EffectDisplay_Plain},
    {"LFO Depth", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Delay Offset", 128, 127, 0, 0, 0, effectDataAssignTable2.data(), EffectDisplay_Plain},
    unusedSlot,
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    {"EQ Mid Frequency", 41, 54, 14, 14, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Mid Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ Mid Width", 120, 120, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    unusedSlot,
    {"Input Mode", 2, 1, 0, 0, 0, effectDataAssignTableStereoInputMode.data(), EffectDisplay_Plain},
    unusedSlot,
}};
constexpr EffectParamList effectTypeSymphonicParameterSpec = {{
    {"LFO Speed", 128, 127, 0, 0, 0, effectDataAssignTable1.data(), EffectDisplay_Plain},
    {"LFO Depth", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Delay Offset", 128, 127, 0, 0, 0, effectDataAssignTable2.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    {"EQ Mid Frequency", 41, 54, 14, 14, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Mid Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ Mid Width", 120, 120, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeEnsembleDetuneParameterSpec = {{
    {"Detune", 101, 114, 14, 14, 0, effectDataAssignTableDetune.data(), EffectDisplay_Plain},
    {"Initial Delay Lch", 128, 127, 0, 0, 0, effectDataAssignTable2.data(), EffectDisplay_Plain},
    {"Initial Delay Rch", 128, 127, 0, 0, 0, effectDataAssignTable2.data(), EffectDisplay_Plain},
    {"Spread", 64, 63, 0, 0, 0, nullptr, EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeQRTFlangerParameterSpec = {{
    {"Speed", 236, 235, 0, 0, 0, effectDataAssignTable22.data(), EffectDisplay_Plain},
    {"Manual", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Depth", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Feedback", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Type", 3, 2, 0, 0, 0, ValuePlus1Strings.data(), EffectDisplay_Plain},
    {"Spread", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Mix", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeClassicFlangerParameterSpec = {{
    {"LFO Speed", 128, 127, 0, 0, 0, effectDataAssignTable1.data(), EffectDisplay_Plain},
    {"LFO Depth", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"LFO Wave", 3, 2, 0, 0, 0, effectDataAssignTableLfoWave.data(), EffectDisplay_Plain},
    {"Delay Offset", 140, 139, 0, 0, 0, effectDataAssignTable20.data(), EffectDisplay_Plain},
    {"Feedback Level", 201, 200, 0, 0, 0, PercentOffset100Strings.data(), EffectDisplay_Plain},
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    {"EQ Mid Frequency", 41, 54, 14, 14, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Mid Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ Mid Width", 120, 120, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Modulation Phase", 17, 16, 0, 0, 0, effectDataAssignTable21.data(), EffectDisplay_Plain},
    {"Feedback High Damp", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Analog Feel", 11, 10, 0, 0, 0, nullptr, EffectDisplay_Plain},
}};
constexpr EffectParamList effectTypeTempoFlangerParameterSpec = {{
    {"LFO Speed", 25, 29, 5, 5, 0, effectDataAssignTable14.data(), EffectDisplay_Plain},
    {"LFO Depth", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Delay Offset", 128, 127, 0, 0, 0, effectDataAssignTable2.data(), EffectDisplay_Plain},
    {"LFO Phase Reset", 3, 2, 0, 0, 0, effectDataAssignTableLfoPhaseReset.data(), EffectDisplay_Plain},
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    {"EQ Mid Frequency", 41, 54, 14, 14, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Mid Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ Mid Width", 120, 120, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"LFO Phase difference", 121, 124, 4, 4, 0, effectDataAssignTableLfoPhaseDifference.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeDynamicFlangerParameterSpec = {{
    {"Sensitivity", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Delay Offset", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Attack Time", 128, 127, 0, 0, 0, effectDataAssignTable17.data(), EffectDisplay_Plain},
    {"Release Time", 128, 127, 0, 0, 0, effectDataAssignTable18.data(), EffectDisplay_Plain},
    {"Release Curve", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Direction", 2, 1, 0, 0, 0, effectDataAssignTableDirection.data(), EffectDisplay_Plain},
    {"Threshold Level", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Level Offset", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
}};
constexpr EffectParamList effectTypeQRTPhaserMonoParameterSpec = {{
    {"Speed", 253, 252, 0, 0, 0, effectDataAssignTable23.data(), EffectDisplay_Plain},
    {"Manual", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Depth", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Feedback", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Stage", 6, 5, 0, 0, 0, effectDataAssignTableStage.data(), EffectDisplay_Plain},
    {"Mode", 3, 2, 0, 0, 0, ValuePlus1Strings.data(), EffectDisplay_Plain},
    {"Color", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeQRTPhaserStereoParameterSpec = {{
    {"Speed", 253, 252, 0, 0, 0, effectDataAssignTable23.data(), EffectDisplay_Plain},
    {"Manual", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Depth", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Feedback", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Stage", 4, 3, 0, 0, 0, effectDataAssignTableStage.data(), EffectDisplay_Plain},
    {"Mode", 2, 1, 0, 0, 0, ValuePlus1Strings.data(), EffectDisplay_Plain},
    {"Color", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Spread", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeTempoPhaserParameterSpec = {{
    {"LFO Speed", 25, 29, 5, 5, 0, effectDataAssignTable14.data(), EffectDisplay_Plain},
    {"LFO Depth", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Phase Shift Offset", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"LFO Phase Reset", 3, 2, 0, 0, 0, effectDataAssignTableLfoPhaseReset.data(), EffectDisplay_Plain},
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    {"Stage", 19, 22, 4, 4, 0, nullptr, EffectDisplay_Plain},
    {"Diffusion", 2, 1, 0, 0, 0, effectDataAssignTableStereoInputMode.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeDynamicPhaserParameterSpec = {{
    {"Sensitivity", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Level Offset", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Attack Time", 128, 127, 0, 0, 0, effectDataAssignTable17.data(), EffectDisplay_Plain},
    {"Release Time", 128, 127, 0, 0, 0, effectDataAssignTable18.data(), EffectDisplay_Plain},
    {"Release Curve", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Direction", 2, 1, 0, 0, 0, effectDataAssignTableDirection.data(), EffectDisplay_Plain},
    {"Threshold Level", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    unusedSlot,
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    {"Stage", 3, 6, 4, 4, 0, nullptr, EffectDisplay_Plain},
    unusedSlot,
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
}};
constexpr EffectParamList effectTypeAutoPanParameterSpec = {{
    {"LFO Speed", 128, 127, 0, 0, 0, effectDataAssignTable1.data(), EffectDisplay_Plain},
    {"L/R Depth", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"F/R Depth", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"PAN Direction", 6, 5, 0, 0, 0, effectDataAssignTablePanDirection.data(), EffectDisplay_Plain},
    {"LFO Wave", 29, 28, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    unusedSlot,
    {"EQ Mid Frequency", 41, 54, 14, 14, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Mid Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ Mid Width", 120, 120, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    unusedSlot,
    {"Input Mode", 2, 1, 0, 0, 0, effectDataAssignTableStereoInputMode.data(), EffectDisplay_Plain},
    unusedSlot,
}};
constexpr EffectParamList effectTypeTremoloParameterSpec = {{
    {"LFO Speed", 128, 127, 0, 0, 0, effectDataAssignTable1.data(), EffectDisplay_Plain},
    {"AM Depth", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"PM Depth", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    unusedSlot,
    {"EQ Mid Frequency", 41, 54, 14, 14, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Mid Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ Mid Width", 120, 120, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Phase Difference", 121, 124, 4, 4, 0, effectDataAssignTableLfoPhaseDifference.data(), EffectDisplay_Plain},
    {"Input Mode", 2, 1, 0, 0, 0, effectDataAssignTableStereoInputMode.data(), EffectDisplay_Plain},
    unusedSlot,
}};
constexpr EffectParamList effectTypeRotarySpeakerParameterSpec = {{
    {"Rotor Speed Slow", 64, 63, 0, 0, 0, effectDataAssignTable1.data(), EffectDisplay_Plain},
    {"Horn Speed Slow", 64, 63, 0, 0, 0, effectDataAssignTable1.data(), EffectDisplay_Plain},
    {"Rotor Speed Fast", 64, 127, 64, 64, 0, effectDataAssignTable1.data(), EffectDisplay_Plain},
    {"Horn Speed Fast", 64, 127, 64, 64, 0, effectDataAssignTable1.data(), EffectDisplay_Plain},
    {"Slow-Fast Time of R", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Slow-Fast Time of H", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Drive Rotor", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Drive Horn", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Rotor/Horn Balance", 127, 127, 1, 1, 0, effectDataAssignTableRotorHornBalance.data(), EffectDisplay_Plain},
    unusedSlot,
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"Mic L-R Angle", 61, 60, 0, 0, 0, effectDataAssignTableMicLRAngle.data(), EffectDisplay_Plain},
    {"Speed Control", 2, 1, 0, 0, 0, effectDataAssignTableSpeedControl.data(), EffectDisplay_Plain},
}};
constexpr EffectParamList effectTypeAMPSimulator1ParameterSpec = {{
    {"Over Drive", 101, 100, 0, 0, 0, PercentStrings.data(), EffectDisplay_Plain},
    {"Device", 5, 4, 0, 0, 0, effectDataAssignTableDistortionDevice.data(), EffectDisplay_Plain},
    {"Speaker Type", 6, 5, 0, 0, 0, effectDataAssignTableSpeakerType.data(), EffectDisplay_Plain},
    {"Presence", 21, 20, 0, 0, 0, effectDataAssignTablePresence.data(), EffectDisplay_Plain},
    {"Output Level", 101, 100, 0, 0, 0, PercentStrings.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeAMPSimulator2ParameterSpec = {{
    {"Drive", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"AMP Type", 7, 6, 0, 0, 0, effectDataAssignTableAmpType.data(), EffectDisplay_Plain},
    {"LPF Cutoff", 27, 60, 34, 34, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"Output Level", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeCompDistortionParameterSpec = {{
    {"Drive", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"LPF Cutoff", 27, 60, 34, 34, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"Output Level", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    unusedSlot,
    {"EQ Mid Frequency", 41, 54, 14, 14, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Mid Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ Mid Width", 120, 120, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    {"Edge", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Attack", 20, 19, 0, 0, 0, effectDataAssignTable8.data(), EffectDisplay_Plain},
    {"Release", 16, 15, 0, 0, 0, effectDataAssignTable9.data(), EffectDisplay_Plain},
    {"Threshold", 43, 121, 79, 79, 0, effectDataAssignTableCompress.data(), EffectDisplay_Plain},
    {"Ratio", 8, 7, 0, 0, 0, effectDataAssignTable10.data(), EffectDisplay_Plain},
    unusedSlot,
}};
constexpr EffectParamList effectTypeCompDistortionDelayParameterSpec = {{
    {"Over Drive", 101, 100, 0, 0, 0, PercentStrings.data(), EffectDisplay_Plain},
    {"Device", 5, 4, 0, 0, 0, effectDataAssignTableDistortionDevice.data(), EffectDisplay_Plain},
    {"Speaker Type", 6, 5, 0, 0, 0, effectDataAssignTableSpeakerType.data(), EffectDisplay_Plain},
    {"Presence", 21, 20, 0, 0, 0, effectDataAssignTablePresence.data(), EffectDisplay_Plain},
    {"Output Level", 101, 100, 0, 0, 0, PercentStrings.data(), EffectDisplay_Plain},
    {"Delay Time L", 16383, 16383, 1, 1, 0, nullptr, EffectDisplay_DelayTime},
    {"Delay Time R", 16383, 16383, 1, 1, 0, nullptr, EffectDisplay_DelayTime},
    {"Feedback Time", 16383, 16383, 1, 1, 0, nullptr, EffectDisplay_DelayTime},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    {"Delay Mix", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Feedback High Damp", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Compress", 43, 121, 79, 79, 0, effectDataAssignTableCompress.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeQRTCompressor300ParameterSpec = {{
    {"Input Level", 201, 200, 0, 0, 0, effectDataAssignTable28.data(), EffectDisplay_Plain},
    {"Output Level", 201, 200, 0, 0, 0, effectDataAssignTable28.data(), EffectDisplay_Plain},
    {"Ratio", 5, 4, 0, 0, 0, effectDataAssignTableQrtCompRatio.data(), EffectDisplay_Plain},
    {"Attack", 201, 200, 0, 0, 0, effectDataAssignTable29.data(), EffectDisplay_Plain},
    {"Release", 201, 200, 0, 0, 0, effectDataAssignTable30.data(), EffectDisplay_Plain},
    {"Meter", 2, 1, 0, 0, 0, effectDataAssignTableQrtCompMeter.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeClassicCompressorParameterSpec = {{
    {"Attack", 20, 19, 0, 0, 0, effectDataAssignTable8.data(), EffectDisplay_Plain},
    {"Release", 16, 15, 0, 0, 0, effectDataAssignTable9.data(), EffectDisplay_Plain},
    {"Threshold", 43, 121, 79, 79, 0, effectDataAssignTableCompress.data(), EffectDisplay_Plain},
    {"Ratio", 8, 7, 0, 0, 0, effectDataAssignTable10.data(), EffectDisplay_Plain},
    {"Output Level", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeMultiBandCompParameterSpec = {{
    {"Low Attack", 30, 29, 0, 0, 0, effectDataAssignTable8.data(), EffectDisplay_Plain},
    {"Low Threshold", 49, 121, 73, 73, 0, effectDataAssignTableCompress.data(), EffectDisplay_Plain},
    {"Low Ratio", 8, 7, 0, 0, 0, effectDataAssignTable10.data(), EffectDisplay_Plain},
    {"Low Gain", 56, 55, 0, 0, 0, effectDataAssignTable15.data(), EffectDisplay_Plain},
    {"Mid Attack", 30, 29, 0, 0, 0, effectDataAssignTable8.data(), EffectDisplay_Plain},
    {"Mid Threshold", 49, 121, 73, 73, 0, effectDataAssignTableCompress.data(), EffectDisplay_Plain},
    {"Mid Ratio", 8, 7, 0, 0, 0, effectDataAssignTable10.data(), EffectDisplay_Plain},
    {"Mid Gain", 56, 55, 0, 0, 0, effectDataAssignTable15.data(), EffectDisplay_Plain},
    {"High Attack", 30, 29, 0, 0, 0, effectDataAssignTable8.data(), EffectDisplay_Plain},
    {"High Threshold", 49, 121, 73, 73, 0, effectDataAssignTableCompress.data(), EffectDisplay_Plain},
    {"High Ratio", 8, 7, 0, 0, 0, effectDataAssignTable10.data(), EffectDisplay_Plain},
    {"High Gain", 56, 55, 0, 0, 0, effectDataAssignTable15.data(), EffectDisplay_Plain},
    {"Divide Freq Low", 125, 124, 0, 0, 0, effectDataAssignTable31.data(), EffectDisplay_Plain},
    {"Divide Freq High", 125, 124, 0, 0, 0, effectDataAssignTable31.data(), EffectDisplay_Plain},
    {"Common Release", 24, 23, 0, 0, 0, effectDataAssignTable9.data(), EffectDisplay_Plain},
    unusedSlot,
}};
constexpr EffectParamList effectTypeQRTAutoWahParameterSpec = {{
    {"Speed", 255, 254, 0, 0, 0, effectDataAssignTable24.data(), EffectDisplay_Plain},
    {"Bottom", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Top", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Resonance Offset", 49, 88, 40, 40, 0, effectDataAssignTableResonanceOffset.data(), EffectDisplay_Plain},
    {"LFO Wave", 2, 1, 0, 0, 0, effectDataAssignTableWahLfoWave.data(), EffectDisplay_Plain},
    {"Type", 4, 3, 0, 0, 0, effectDataAssignTableWahType.data(), EffectDisplay_Plain},
    {"Overdrive", 81, 80, 0, 0, 0, effectDataAssignTableOverdrive.data(), EffectDisplay_Plain},
    {"Output", 61, 84, 24, 24, 0, effectDataAssignTableOutput.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeQRTTouchWahParameterSpec = {{
    {"Sensitivity", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Bottom", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Top", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Resonance Offset", 49, 88, 40, 40, 0, effectDataAssignTableResonanceOffset.data(), EffectDisplay_Plain},
    {"Direction", 2, 1, 0, 0, 0, effectDataAssignTableDirection.data(), EffectDisplay_Plain},
    {"Type", 4, 3, 0, 0, 0, effectDataAssignTableWahType.data(), EffectDisplay_Plain},
    {"Overdrive", 81, 80, 0, 0, 0, effectDataAssignTableOverdrive.data(), EffectDisplay_Plain},
    {"Output", 61, 84, 24, 24, 0, effectDataAssignTableOutput.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    {"Attack Offset", 11, 69, 59, 59, 0, Value64Strings.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeQRTPedalWahParameterSpec = {{
    {"Pedal Control", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Bottom", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Top", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Resonance Offset", 49, 88, 40, 40, 0, effectDataAssignTableResonanceOffset.data(), EffectDisplay_Plain},
    {"Direction", 2, 1, 0, 0, 0, effectDataAssignTableDirection.data(), EffectDisplay_Plain},
    {"Type", 4, 3, 0, 0, 0, effectDataAssignTableWahType.data(), EffectDisplay_Plain},
    {"Overdrive", 81, 80, 0, 0, 0, effectDataAssignTableOverdrive.data(), EffectDisplay_Plain},
    {"Output", 61, 84, 24, 24, 0, effectDataAssignTableOutput.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeLoFiParameterSpec = {{
    {"Sampling Freq. Ctrl", 128, 127, 0, 0, 0, effectDataAssignTable13.data(), EffectDisplay_Plain},
    {"Word Length", 127, 127, 1, 1, 0, nullptr, EffectDisplay_Plain},
    {"Output Gain", 43, 42, 0, 0, 0, effectDataAssignTableLoFiOutputGain.data(), EffectDisplay_Plain},
    {"Pre-LPF Cutoff", 51, 60, 10, 10, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"Filter Type", 6, 5, 0, 0, 0, effectDataAssignTableFilterType.data(), EffectDisplay_Plain},
    {"Pre-LPF Resonance", 111, 120, 10, 10, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Bit Assign", 7, 6, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Emphasis ", 2, 1, 0, 0, 0, OffOnSwitchStrings.data(), EffectDisplay_Plain},
    unusedSlot,
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    {"Input Mode", 2, 1, 0, 0, 0, effectDataAssignTableStereoInputMode.data(), EffectDisplay_Plain},
    unusedSlot,
}};
constexpr EffectParamList effectTypeNoisyParameterSpec = {{
    {"Mod Depth", 11, 10, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Mod Speed", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Mod Feedback", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Mod Mix Balance", 127, 127, 1, 1, 0, nullptr, EffectDisplay_Plain},
    {"Drive", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"AM Speed", 128, 127, 0, 0, 0, effectDataAssignTable1.data(), EffectDisplay_Plain},
    {"AM Depth", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"LPF Frequency", 27, 60, 34, 34, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"LPF Resonance", 111, 120, 10, 10, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    {"EQ Frequency", 41, 54, 14, 14, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ Width", 111, 120, 10, 10, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeDigitalTurntableParameterSpec = {{
    {"Click Density", 6, 5, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Click Level", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Noise Tone", 7, 6, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Noise Mod Speed", 128, 127, 0, 0, 0, effectDataAssignTable1.data(), EffectDisplay_Plain},
    {"Noise Mod Depth", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Dry Send to Noise", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Noise LPF Cutoff", 27, 60, 34, 34, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"Noise LPF Q", 111, 120, 10, 10, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Noise Level", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    unusedSlot,
    {"Dry Level", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Dry LPF Cutoff", 27, 60, 34, 34, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeRingModulatorParameterSpec = {{
    {"OSC Freq. Coarse", 128, 127, 0, 0, 0, effectDataAssignTable19.data(), EffectDisplay_Plain},
    {"OSC Freq. Fine", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"LFO Wave", 2, 1, 0, 0, 0, effectDataAssignTableTecLfoWave.data(), EffectDisplay_Plain},
    {"LFO Depth", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"LFO Speed", 128, 127, 0, 0, 0, effectDataAssignTable1.data(), EffectDisplay_Plain},
    {"HPF Cutoff", 53, 52, 0, 0, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"LPF Cutoff", 27, 60, 34, 34, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
}};
constexpr EffectParamList effectTypeDynamicRingModulatorParameterSpec = {{
    {"Sensitivity", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"HPF Cutoff", 53, 52, 0, 0, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"LPF Cutoff", 27, 60, 34, 34, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"Attack Time", 128, 127, 0, 0, 0, effectDataAssignTable17.data(), EffectDisplay_Plain},
    {"Release Time", 128, 127, 0, 0, 0, effectDataAssignTable18.data(), EffectDisplay_Plain},
    {"Release Curve", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Direction", 2, 1, 0, 0, 0, effectDataAssignTableDirection.data(), EffectDisplay_Plain},
    {"Threshold Level", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Level Offset", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
}};
constexpr EffectParamList effectTypeDynamicFilterParameterSpec = {{
    {"Filter Type", 6, 5, 0, 0, 0, effectDataAssignTableTecFilterType.data(), EffectDisplay_Plain},
    {"Sensitivity", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Level Offset", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Resonance", 128, 127, 0, 0, 0, effectDataAssignTableResonance.data(), EffectDisplay_Plain},
    {"Attack Time", 128, 127, 0, 0, 0, effectDataAssignTable17.data(), EffectDisplay_Plain},
    {"Release Time", 128, 127, 0, 0, 0, effectDataAssignTable18.data(), EffectDisplay_Plain},
    {"Release Curve", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Direction", 2, 1, 0, 0, 0, effectDataAssignTableDirection.data(), EffectDisplay_Plain},
    {"Threshold Level", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
}};
constexpr EffectParamList effectTypeAutoSynthParameterSpec = {{
    {"Mod Speed", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Mod Wave Type", 4, 3, 0, 0, 0, effectDataAssignTableModWaveType.data(), EffectDisplay_Plain},
    {"Mod Depth", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Mod Depth Ofst R", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"HPF Frequency", 53, 52, 0, 0, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"LPF Frequency", 27, 60, 34, 34, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"Delay Time", 3700, 3700, 1, 1, 0, nullptr, EffectDisplay_DelayTime},
    {"Delay Time Ofst R", 885, 884, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Delay Level", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Dry Mix Level", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"FB Level Ofst R", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"AM Speed", 128, 127, 0, 0, 0, effectDataAssignTable1.data(), EffectDisplay_Plain},
    {"AM Wave", 4, 3, 0, 0, 0, effectDataAssignTableAmWave.data(), EffectDisplay_Plain},
    {"AM Depth", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"AM Inverse R", 2, 1, 0, 0, 0, effectDataAssignTableAmInverseR.data(), EffectDisplay_Plain},
}};
constexpr EffectParamList effectTypeIsolatorParameterSpec = {{
    {"On/off Switch", 2, 1, 0, 0, 0, OffOnSwitchStrings.data(), EffectDisplay_Plain},
    {"Low Level", 128, 127, 0, 0, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Mid Level", 128, 127, 0, 0, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"High Level", 128, 127, 0, 0, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Low Mute", 2, 1, 0, 0, 0, OffOnSwitchStrings.data(), EffectDisplay_Plain},
    {"Mid Mute", 2, 1, 0, 0, 0, OffOnSwitchStrings.data(), EffectDisplay_Plain},
    {"High Mute", 2, 1, 0, 0, 0, OffOnSwitchStrings.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeSliceParameterSpec = {{
    {"Divide Type", 7, 11, 5, 5, 0, effectDataAssignTable14.data(), EffectDisplay_Plain},
    {"Gate Time", 101, 100, 0, 0, 0, PercentStrings.data(), EffectDisplay_Plain},
    {"Pan AEG Type", 5, 4, 0, 0, 0, effectDataAssignTablePanType.data(), EffectDisplay_Plain},
    {"Pan AEG Min Level", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Pan Depth", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Divide Min Level", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Pan Type", 10, 9, 0, 0, 0, effectDataAssignTablePanType.data(), EffectDisplay_Plain},
    {"Drive", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"AEG Phase", 16, 15, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"EQ High Frequency", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ High Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
}};
constexpr EffectParamList effectTypeTechModulationParameterSpec = {{
    {"Mod Speed", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Mod Depth", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Mod Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"Mod Mix Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    {"Pre Mod HPF Cutoff", 53, 52, 0, 0, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"Mod LPF Cutoff", 27, 60, 34, 34, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"Mod LPF Resonance", 111, 120, 10, 10, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Delay Time", 7400, 7400, 1, 1, 0, nullptr, EffectDisplay_DelayTime},
    {"Delay Time Ofst R", 885, 884, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"FB Level Ofst R", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Feedback Hi Damp", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"FB Hi Damp Ofst R", 19, 19, 1, 1, 0, effectDataAssignTableFBHiDampOfstR.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeQRTEQ500ParameterSpec = {{
    {"LSH F", 73, 84, 12, 12, 0, effectDataAssignTable31.data(), EffectDisplay_Plain},
    {"LSH G", 241, 300, 60, 60, 0, effectDataAssignTableQrt500EqGain.data(), EffectDisplay_Plain},
    {"PEQ2 Q", 61, 60, 0, 0, 0, effectDataAssignTable32.data(), EffectDisplay_Plain},
    {"PEQ2 F", 105, 124, 20, 20, 0, effectDataAssignTable31.data(), EffectDisplay_Plain},
    {"PEQ2 G", 361, 360, 0, 0, 0, effectDataAssignTableQrt500EqGain.data(), EffectDisplay_Plain},
    {"PEQ3 Q", 61, 60, 0, 0, 0, effectDataAssignTable32.data(), EffectDisplay_Plain},
    {"PEQ3 F", 105, 124, 20, 20, 0, effectDataAssignTable31.data(), EffectDisplay_Plain},
    {"PEQ3 G", 361, 360, 0, 0, 0, effectDataAssignTableQrt500EqGain.data(), EffectDisplay_Plain},
    {"PEQ4 Q", 61, 60, 0, 0, 0, effectDataAssignTable32.data(), EffectDisplay_Plain},
    {"PEQ4 F", 105, 124, 20, 20, 0, effectDataAssignTable31.data(), EffectDisplay_Plain},
    {"PEQ4 G", 361, 360, 0, 0, 0, effectDataAssignTableQrt500EqGain.data(), EffectDisplay_Plain},
    {"HSH F", 65, 124, 60, 60, 0, effectDataAssignTable31.data(), EffectDisplay_Plain},
    {"HSH G", 241, 300, 60, 60, 0, effectDataAssignTableQrt500EqGain.data(), EffectDisplay_Plain},
    {"OUTPUT", 241, 300, 60, 60, 0, effectDataAssignTableQrt500EqGain.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeHarmonicEnhancerParameterSpec = {{
    {"HPF Cutoff", 31, 58, 28, 28, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"Drive", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Mix Level", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeTalkingModulatorParameterSpec = {{
    {"Vowel", 5, 4, 0, 0, 0, effectDataAssignTableVowel.data(), EffectDisplay_Plain},
    {"Move Speed", 62, 62, 1, 1, 0, nullptr, EffectDisplay_Plain},
    {"Drive", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Output Level", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeDamperResonanceParameterSpec = {{
    {"HPF Cutoff", 53, 52, 0, 0, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"LPF Cutoff", 27, 60, 34, 34, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Frequency", 37, 40, 4, 4, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"EQ Low Gain", 25, 76, 52, 52, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"Hi Resonance", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Pedal Response", 3, 2, 0, 0, 0, effectDataAssignTablePedalResponse.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    {"Damper Control", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
}};
constexpr EffectParamList effectTypePitchChangeParameterSpec = {{
    {"Pitch 1", 49, 88, 40, 40, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Fine1", 101, 114, 14, 14, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Initial Delay 1", 128, 127, 0, 0, 0, effectDataAssignTable7.data(), EffectDisplay_Plain},
    {"Feedback Level 1", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Pitch 2", 49, 88, 40, 40, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Fine 2", 101, 114, 14, 14, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Initial Delay 2", 128, 127, 0, 0, 0, effectDataAssignTable7.data(), EffectDisplay_Plain},
    {"Feedback Level 2", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    unusedSlot,
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    {"Pan 1", 127, 127, 1, 1, 0, PanValueStrings.data(), EffectDisplay_Plain},
    {"Output Level 1", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Pan 2", 127, 127, 1, 1, 0, PanValueStrings.data(), EffectDisplay_Plain},
    {"Output Level 2", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList effectTypeEarlyReflectionParameterSpec = {{
    {"Type", 6, 5, 0, 0, 0, effectDataAssignTableReflectionType.data(), EffectDisplay_Plain},
    {"Room Size", 128, 127, 0, 0, 0, effectDataAssignTable6.data(), EffectDisplay_Plain},
    {"Diffusion", 11, 10, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Initial Delay", 128, 127, 0, 0, 0, effectDataAssignTable5.data(), EffectDisplay_Plain},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"HPF Cutoff", 53, 52, 0, 0, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"LPF Cutoff", 27, 60, 34, 34, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    {"Dry/Wet Balance", 127, 127, 1, 1, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    {"Liveness", 11, 10, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Density", 4, 3, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Feedback High Damp", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};

// The chorus family's own lists: the insertion list of the type with one slot unused.
constexpr EffectParamList chorusTypeNoEffectParameterSpec = unusedParamList<EffectParameterSum>();
constexpr EffectParamList chorusTypeTVXHallParameterSpec = withUnusedSlot(effectTypeTVXHallParameterSpec, 10);
constexpr EffectParamList chorusTypeTVXRoomParameterSpec = withUnusedSlot(effectTypeTVXRoomParameterSpec, 10);
constexpr EffectParamList chorusTypeTVXStageParameterSpec = withUnusedSlot(effectTypeTVXStageParameterSpec, 10);
constexpr EffectParamList chorusTypeCrossDelayParameterSpec = withUnusedSlot(effectTypeCrossDelayParameterSpec, 10);
constexpr EffectParamList chorusTypeTempoCrossDelayParameterSpec = withUnusedSlot(effectTypeTempoCrossDelayParameterSpec, 10);
constexpr EffectParamList chorusTypeTempoDelayMonoParameterSpec = withUnusedSlot(effectTypeTempoDelayMonoParameterSpec, 10);
constexpr EffectParamList chorusTypeTempoDelayStereoParameterSpec = withUnusedSlot(effectTypeTempoDelayStereoParameterSpec, 10);
constexpr EffectParamList chorusTypeDelayLRParameterSpec = withUnusedSlot(effectTypeDelayLRParameterSpec, 10);
constexpr EffectParamList chorusTypeDelayLCRParameterSpec = withUnusedSlot(effectTypeDelayLCRParameterSpec, 10);
constexpr EffectParamList chorusTypeDelayLRStereoParameterSpec = withUnusedSlot(effectTypeDelayLRStereoParameterSpec, 10);
constexpr EffectParamList chorusTypeGChorusParameterSpec = withUnusedSlot(effectTypeGChorusParameterSpec, 10);
constexpr EffectParamList chorusType2ModulatorParameterSpec = withUnusedSlot(effectType2ModulatorParameterSpec, 10);
constexpr EffectParamList chorusTypeTVXChorusParameterSpec = withUnusedSlot(effectTypeTVXChorusParameterSpec, 10);
constexpr EffectParamList chorusTypeSymphonicParameterSpec = withUnusedSlot(effectTypeSymphonicParameterSpec, 10);
constexpr EffectParamList chorusTypeEnsembleDetuneParameterSpec = withUnusedSlot(effectTypeEnsembleDetuneParameterSpec, 10);
constexpr EffectParamList chorusTypeQRTFlangerParameterSpec = withUnusedSlot(effectTypeQRTFlangerParameterSpec, 7);
constexpr EffectParamList chorusTypeClassicFlangerParameterSpec = withUnusedSlot(effectTypeClassicFlangerParameterSpec, 10);
constexpr EffectParamList chorusTypeTempoFlangerParameterSpec = withUnusedSlot(effectTypeTempoFlangerParameterSpec, 10);
constexpr EffectParamList chorusTypeQRTPhaserMonoParameterSpec = effectTypeQRTPhaserMonoParameterSpec;
constexpr EffectParamList chorusTypeQRTPhaserStereoParameterSpec = effectTypeQRTPhaserStereoParameterSpec;
constexpr EffectParamList chorusTypeTempoPhaserParameterSpec = withUnusedSlot(effectTypeTempoPhaserParameterSpec, 10);
constexpr EffectParamList chorusTypeEarlyReflectionParameterSpec = withUnusedSlot(effectTypeEarlyReflectionParameterSpec, 10);

// The reverb family's lists.
constexpr EffectParamList reverbTypeNoEffectParameterSpec = unusedParamList<EffectParameterSum>();
constexpr EffectParamList reverbTypeNIMBRAHallParameterSpec = {{
    {"Reverb Time ", 70, 69, 0, 0, 0, effectDataAssignTable25.data(), EffectDisplay_Plain},
    {"Diffusion", 11, 10, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Initial Delay", 128, 127, 0, 0, 0, effectDataAssignTable5.data(), EffectDisplay_Plain},
    {"HPF Cutoff", 53, 52, 0, 0, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"LPF Cutoff", 27, 60, 34, 34, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"Room Size", 32, 31, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"High Ratio", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Low Ratio", 14, 14, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Decay", 64, 63, 0, 0, 0, nullptr, EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList reverbTypeT9HallParameterSpec = {{
    {"Reverb Time", 70, 69, 0, 0, 0, effectDataAssignTable4.data(), EffectDisplay_Plain},
    {"Diffusion", 11, 10, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Initial Delay", 128, 127, 0, 0, 0, effectDataAssignTable5.data(), EffectDisplay_Plain},
    {"HPF Cutoff", 53, 52, 0, 0, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"LPF Cutoff", 27, 60, 34, 34, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    {"Reverb Delay", 128, 127, 0, 0, 0, effectDataAssignTable5.data(), EffectDisplay_Plain},
    {"Density", 5, 4, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"ER/Rev Balance", 127, 127, 1, 1, 0, effectDataAssignTableERBalance.data(), EffectDisplay_Plain},
    {"Feedback High Damp", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    unusedSlot,
}};
// The insertion list with "Dry/Wet Balance" unused and the delays widened to 0-127.
constexpr EffectParamList reverbTypeTVXHallParameterSpec = withWideDelays(withUnusedSlot(effectTypeTVXHallParameterSpec, 10));
constexpr EffectParamList reverbTypeNIMBRARoomParameterSpec = {{
    {"Reverb Time ", 70, 69, 0, 0, 0, effectDataAssignTable26.data(), EffectDisplay_Plain},
    {"Diffusion", 11, 10, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Initial Delay", 128, 127, 0, 0, 0, effectDataAssignTable5.data(), EffectDisplay_Plain},
    {"HPF Cutoff", 53, 52, 0, 0, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"LPF Cutoff", 27, 60, 34, 34, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"Room Size", 32, 31, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"High Ratio", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Low Ratio", 14, 14, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Decay", 64, 63, 0, 0, 0, nullptr, EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};
constexpr EffectParamList reverbTypeT9RoomParameterSpec = {{
    {"Reverb Time", 70, 69, 0, 0, 0, effectDataAssignTable4.data(), EffectDisplay_Plain},
    {"Diffusion", 11, 10, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Initial Delay", 128, 127, 0, 0, 0, effectDataAssignTable5.data(), EffectDisplay_Plain},
    {"HPF Cutoff", 53, 52, 0, 0, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"LPF Cutoff", 27, 60, 34, 34, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    {"Reverb Delay", 128, 127, 0, 0, 0, effectDataAssignTable5.data(), EffectDisplay_Plain},
    {"Density", 5, 4, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"ER/Rev Balance", 127, 127, 1, 1, 0, effectDataAssignTableERBalance.data(), EffectDisplay_Plain},
    {"Feedback High Damp", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    unusedSlot,
}};
// The insertion list with "Dry/Wet Balance" unused and the delays widened to 0-127.
constexpr EffectParamList reverbTypeTVXRoomParameterSpec = withWideDelays(withUnusedSlot(effectTypeTVXRoomParameterSpec, 10));
constexpr EffectParamList reverbTypeT9PlateParameterSpec = {{
    {"Reverb Time", 70, 69, 0, 0, 0, effectDataAssignTable4.data(), EffectDisplay_Plain},
    {"Diffusion", 11, 10, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Initial Delay", 128, 127, 0, 0, 0, effectDataAssignTable5.data(), EffectDisplay_Plain},
    {"HPF Cutoff", 53, 52, 0, 0, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"LPF Cutoff", 27, 60, 34, 34, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    {"Reverb Delay", 128, 127, 0, 0, 0, effectDataAssignTable5.data(), EffectDisplay_Plain},
    {"Density", 5, 4, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"ER/Rev Balance", 127, 127, 1, 1, 0, effectDataAssignTableERBalance.data(), EffectDisplay_Plain},
    {"Feedback High Damp", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    unusedSlot,
}};
// The insertion list with "Dry/Wet Balance" unused and the delays widened to 0-127.
constexpr EffectParamList reverbTypeTVXStageParameterSpec = withWideDelays(withUnusedSlot(effectTypeTVXStageParameterSpec, 10));
constexpr EffectParamList reverbTypeSpaceSimulatorParameterSpec = {{
    {"Reverb Time", 70, 69, 0, 0, 0, effectDataAssignTable4.data(), EffectDisplay_Plain},
    {"Diffusion", 11, 10, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Initial Delay", 128, 127, 0, 0, 0, effectDataAssignTable5.data(), EffectDisplay_Plain},
    {"HPF Cutoff", 53, 52, 0, 0, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"LPF Cutoff", 27, 60, 34, 34, 0, effectDataAssignTable3.data(), EffectDisplay_Plain},
    {"Width", 105, 104, 0, 0, 0, effectDataAssignTable11.data(), EffectDisplay_Plain},
    {"Height", 105, 104, 0, 0, 0, effectDataAssignTable11.data(), EffectDisplay_Plain},
    {"Depth", 105, 104, 0, 0, 0, effectDataAssignTable11.data(), EffectDisplay_Plain},
    {"Wall Vary", 31, 30, 0, 0, 0, nullptr, EffectDisplay_Plain},
    unusedSlot,
    {"Reverb Delay", 128, 127, 0, 0, 0, effectDataAssignTable5.data(), EffectDisplay_Plain},
    {"Density", 5, 4, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"ER/Rev Balance", 127, 127, 1, 1, 0, effectDataAssignTableERBalance.data(), EffectDisplay_Plain},
    {"Feedback High Damp", 10, 10, 1, 1, 0, ValueDivision10Strings.data(), EffectDisplay_Plain},
    {"Feedback Level", 127, 127, 1, 1, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Space Type", 2, 1, 0, 0, 0, nullptr, EffectDisplay_Plain},
}};

// The insertion-L lists.
constexpr EffectParamListL insertionLThruParameterSpec = unusedParamList<EffectParameterSumL>();
constexpr EffectParamListL insertionLVocoderParameterSpec = {{
    {"Formant Shift", 5, 66, 62, 62, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Formant Offset", 127, 127, 1, 64, 0, Value64Strings.data(), EffectDisplay_Plain},
    {"Vocoder Attack", 30, 29, 0, 0, 0, effectDataAssignTable8.data(), EffectDisplay_Plain},
    {"Vocoder Release", 24, 23, 0, 0, 0, effectDataAssignTable9.data(), EffectDisplay_Plain},
    {"Gate Switch", 2, 1, 0, 0, 0, OffOnSwitchStrings.data(), EffectDisplay_Plain},
    {"Mic Gate Threshold", 43, 97, 55, 0, 0, effectDataAssignTableCompress.data(), EffectDisplay_Plain},
    {"HPF Freq", 32, 58, 27, 0, 0, effectDataAssignTableVocoHPFCutoffFrequency.data(), EffectDisplay_Plain},
    {"HPF Output Level", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    unusedSlot,
    {"Dry/Wet Balance", 127, 127, 1, 64, 0, effectDataAssignTableDWBalance.data(), EffectDisplay_Plain},
    {"Mic Level", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Inst Input Level", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Noise Input Level", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"Output Level", 128, 127, 0, 0, 0, nullptr, EffectDisplay_Plain},
    {"BPF1 Gain", 37, 82, 46, 64, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"BPF2 Gain", 37, 82, 46, 64, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"BPF3 Gain", 37, 82, 46, 64, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"BPF4 Gain", 37, 82, 46, 64, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"BPF5 Gain", 37, 82, 46, 64, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"BPF6 Gain", 37, 82, 46, 64, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"BPF7 Gain", 37, 82, 46, 64, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"BPF8 Gain", 37, 82, 46, 64, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"BPF9 Gain", 37, 82, 46, 64, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    {"BPF10 Gain", 37, 82, 46, 64, 0, effectDataAssignTableGain.data(), EffectDisplay_Plain},
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
    unusedSlot,
}};

// ---- Presets ----

// Values that the names of presets the instrument's data do not give fix; every
// other value of such a preset is the type's first preset's. Values are those the
// parameter's value names show: gains 0.0dB or +0 (180, 64), note values "8th/3"
// (6), "8th" (8), "8th." (10), "4th" (11), "2nd" (14), "16th" (5).
constexpr EffectNamedValue effectPresetNamedValues[] = {
    // A flat EQ: every gain and the output at 0.0dB.
    {"QRT EQ 500", "Flat", "LSH G", 180},
    {"QRT EQ 500", "Flat", "PEQ2 G", 180},
    {"QRT EQ 500", "Flat", "PEQ3 G", 180},
    {"QRT EQ 500", "Flat", "PEQ4 G", 180},
    {"QRT EQ 500", "Flat", "HSH G", 180},
    {"QRT EQ 500", "Flat", "OUTPUT", 180},
    // A flat isolator: every band at 0 and none muted.
    {"Isolator", "Flat", "Low Level", 64},
    {"Isolator", "Flat", "Mid Level", 64},
    {"Isolator", "Flat", "High Level", 64},
    {"Isolator", "Flat", "Low Mute", 0},
    {"Isolator", "Flat", "Mid Mute", 0},
    {"Isolator", "Flat", "High Mute", 0},
    // Only the middle band: the isolator on, low and high muted.
    {"Isolator", "Mid Only", "On/off Switch", 1},
    {"Isolator", "Mid Only", "Low Mute", 1},
    {"Isolator", "Mid Only", "Mid Mute", 0},
    {"Isolator", "Mid Only", "High Mute", 1},
    // Tempo echoes: the delay is the note value the name gives.
    {"Tempo Cross Delay", "4beat Echo", "Delay Time L>R", 11},
    {"Tempo Cross Delay", "4beat Echo", "Delay Time R>L", 11},
    {"Tempo Cross Delay", "Dotted 8th Echo", "Delay Time L>R", 10},
    {"Tempo Cross Delay", "Dotted 8th Echo", "Delay Time R>L", 10},
    {"Tempo Cross Delay", "8beat Echo", "Delay Time L>R", 8},
    {"Tempo Cross Delay", "8beat Echo", "Delay Time R>L", 8},
    {"Tempo Cross Delay", "Triplet Echo", "Delay Time L>R", 6},
    {"Tempo Cross Delay", "Triplet Echo", "Delay Time R>L", 6},
    {"Tempo Cross Delay", "2beat Echo", "Delay Time L>R", 14},
    {"Tempo Cross Delay", "2beat Echo", "Delay Time R>L", 14},
    {"Tempo Delay Mono", "Mono Out 4beat", "Delay Time", 11},
    {"Tempo Delay Mono", "Dotted 8th Echo", "Delay Time", 10},
    {"Tempo Delay Mono", "8beat Echo", "Delay Time", 8},
    {"Tempo Delay Mono", "Mono Out Dot8", "Delay Time", 10},
    {"Tempo Delay Mono", "Mono Out 8beat", "Delay Time", 8},
    {"Tempo Delay Mono", "Triplet Echo", "Delay Time", 6},
    {"Tempo Delay Mono", "Triplet Mono", "Delay Time", 6},
    {"Tempo Delay Stereo", "4beat Echo", "Delay Time", 11},
    {"Tempo Delay Stereo", "Dotted 8th Echo", "Delay Time", 10},
    {"Tempo Delay Stereo", "8beat Echo", "Delay Time", 8},
    {"Tempo Delay Stereo", "Triplet Echo", "Delay Time", 6},
    // Phaser stages the name counts.
    {"QRT Phaser Mono", "Deep Six", "Stage", 1},
    {"QRT Phaser Mono", "Deep Eight", "Stage", 2},
    {"QRT Phaser Mono", "Lite Eight", "Stage", 2},
    {"QRT Phaser Mono", "Red Twelve", "Stage", 4},
    {"QRT Phaser Mono", "Blue Sixteen", "Stage", 5},
    {"QRT Phaser Stereo", "Deep Six", "Stage", 1},
    {"QRT Phaser Stereo", "Deep Eight", "Stage", 2},
    // Envelope followers: "Follow" sweeps up, "Reverse" down.
    {"Dynamic Flanger", "Follow", "Direction", 0},
    {"Dynamic Flanger", "Reverse", "Direction", 1},
    {"Dynamic Phaser", "Follow", "Direction", 0},
    {"Dynamic Phaser", "Reverse", "Direction", 1},
    {"QRT Touch Wah", "Follow", "Direction", 0},
    {"QRT Touch Wah", "Reverse", "Direction", 1},
    // Wah types: "High", "Low", "Bass".
    {"QRT Auto Wah", "Low", "Type", 2},
    {"QRT Auto Wah", "High", "Type", 0},
    {"QRT Auto Wah", "For Bass", "Type", 3},
    {"QRT Touch Wah", "For Bass", "Type", 3},
    {"QRT Pedal Wah", "Low", "Type", 2},
    {"QRT Pedal Wah", "High", "Type", 0},
    // Amplifiers, speakers and devices the name gives.
    {"AMP Simulator 1", "Stack1", "Speaker Type", 1},
    {"AMP Simulator 1", "Stack2", "Speaker Type", 1},
    {"AMP Simulator 1", "Twin Boost", "Speaker Type", 3},
    {"AMP Simulator 1", "Transistor", "Device", 0},
    {"AMP Simulator 1", "Fuzz", "Device", 4},
    {"AMP Simulator 2", "Stack1", "AMP Type", 1},
    {"AMP Simulator 2", "Stack2", "AMP Type", 1},
    {"AMP Simulator 2", "Combo", "AMP Type", 2},
    {"AMP Simulator 2", "Crunch", "AMP Type", 4},
    {"AMP Simulator 2", "Hi Gain", "AMP Type", 5},
    {"AMP Simulator 2", "British", "AMP Type", 6},
    {"AMP Simulator 2", "Tube Drive", "AMP Type", 3},
    {"AMP Simulator 2", "Tube Clean", "AMP Type", 3},
    // Filters the name gives.
    {"Lo-Fi", "Old Phone", "Filter Type", 3},
    {"Dynamic Filter", "HiPass", "Filter Type", 3},
    {"Dynamic Filter", "LoPass", "Filter Type", 0},
    // Slices of the note value the name gives.
    {"Slice", "8th Pan", "Divide Type", 8},
    {"Slice", "16th Mute", "Divide Type", 5},
    // Pitch: a detune keeps both pitches, the others move pitch 1 by their interval.
    {"Pitch Change", "Detune", "Pitch 1", 64},
    {"Pitch Change", "Detune", "Pitch 2", 64},
    {"Pitch Change", "Oct Echo", "Pitch 1", 76},
    {"Pitch Change", "Octaver", "Pitch 1", 52},
    {"Pitch Change", "Plus 4th", "Pitch 1", 69},
    {"Pitch Change", "Minus 4th", "Pitch 1", 59},
    {"Rotary Speaker", "Fast First", "Speed Control", 1},
    {"Early Reflection", "Reverse", "Type", 3},
};

constexpr EffectTemplateValues insertionTemplate_THRU_NoTemplate{};
constexpr EffectTemplateEntry insertionTemplate_THRU[1] = {
    {"No Template", insertionTemplate_THRU_NoTemplate.data()},
};

constexpr EffectTemplateValues insertionTemplate_TVX_HALL_Basic = {21, 10, 7, 19, 51, 0, 0, 0, 0, 26, 11, 4, 56, 9, 64, 0};
constexpr EffectTemplateValues insertionTemplate_TVX_HALL_BigHall = namedPreset(effectTypeTVXHallParameterSpec, insertionTemplate_TVX_HALL_Basic, "TVX Hall", "Big Hall", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TVX_HALL_Backstage = namedPreset(effectTypeTVXHallParameterSpec, insertionTemplate_TVX_HALL_Basic, "TVX Hall", "Backstage", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TVX_HALL_Light = namedPreset(effectTypeTVXHallParameterSpec, insertionTemplate_TVX_HALL_Basic, "TVX Hall", "Light", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TVX_HALL_Gymnasium = namedPreset(effectTypeTVXHallParameterSpec, insertionTemplate_TVX_HALL_Basic, "TVX Hall", "Gymnasium", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_TVX_HALL[5] = {
    {"Basic", insertionTemplate_TVX_HALL_Basic.data()},
    {"Big Hall", insertionTemplate_TVX_HALL_BigHall.data()},
    {"Backstage", insertionTemplate_TVX_HALL_Backstage.data()},
    {"Light", insertionTemplate_TVX_HALL_Light.data()},
    {"Gymnasium", insertionTemplate_TVX_HALL_Gymnasium.data()},
};

constexpr EffectTemplateValues insertionTemplate_TVX_ROOM_Basic = namedPreset(effectTypeTVXRoomParameterSpec, generatedPreset(effectTypeTVXRoomParameterSpec, 0), "TVX Room", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TVX_ROOM_Open = namedPreset(effectTypeTVXRoomParameterSpec, insertionTemplate_TVX_ROOM_Basic, "TVX Room", "Open", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TVX_ROOM_Wide = namedPreset(effectTypeTVXRoomParameterSpec, insertionTemplate_TVX_ROOM_Basic, "TVX Room", "Wide", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TVX_ROOM_Tight = namedPreset(effectTypeTVXRoomParameterSpec, insertionTemplate_TVX_ROOM_Basic, "TVX Room", "Tight", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_TVX_ROOM[4] = {
    {"Basic", insertionTemplate_TVX_ROOM_Basic.data()},
    {"Open", insertionTemplate_TVX_ROOM_Open.data()},
    {"Wide", insertionTemplate_TVX_ROOM_Wide.data()},
    {"Tight", insertionTemplate_TVX_ROOM_Tight.data()},
};

constexpr EffectTemplateValues insertionTemplate_TVX_STAGE_Basic = namedPreset(effectTypeTVXStageParameterSpec, generatedPreset(effectTypeTVXStageParameterSpec, 0), "TVX Stage", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TVX_STAGE_Small = namedPreset(effectTypeTVXStageParameterSpec, insertionTemplate_TVX_STAGE_Basic, "TVX Stage", "Small", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TVX_STAGE_Big = namedPreset(effectTypeTVXStageParameterSpec, insertionTemplate_TVX_STAGE_Basic, "TVX Stage", "Big", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_TVX_STAGE[3] = {
    {"Basic", insertionTemplate_TVX_STAGE_Basic.data()},
    {"Small", insertionTemplate_TVX_STAGE_Small.data()},
    {"Big", insertionTemplate_TVX_STAGE_Big.data()},
};

constexpr EffectTemplateValues insertionTemplate_CROSS_DELAY_Basic = namedPreset(effectTypeCrossDelayParameterSpec, generatedPreset(effectTypeCrossDelayParameterSpec, 0), "Cross Delay", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_CROSS_DELAY_Short = namedPreset(effectTypeCrossDelayParameterSpec, insertionTemplate_CROSS_DELAY_Basic, "Cross Delay", "Short", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_CROSS_DELAY_Long = namedPreset(effectTypeCrossDelayParameterSpec, insertionTemplate_CROSS_DELAY_Basic, "Cross Delay", "Long", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_CROSS_DELAY_VeryLong = namedPreset(effectTypeCrossDelayParameterSpec, insertionTemplate_CROSS_DELAY_Basic, "Cross Delay", "Very Long", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_CROSS_DELAY[4] = {
    {"Basic", insertionTemplate_CROSS_DELAY_Basic.data()},
    {"Short", insertionTemplate_CROSS_DELAY_Short.data()},
    {"Long", insertionTemplate_CROSS_DELAY_Long.data()},
    {"Very Long", insertionTemplate_CROSS_DELAY_VeryLong.data()},
};

constexpr EffectTemplateValues insertionTemplate_TEMPO_CROSS_DELAY_4beatEcho = namedPreset(effectTypeTempoCrossDelayParameterSpec, generatedPreset(effectTypeTempoCrossDelayParameterSpec, 0), "Tempo Cross Delay", "4beat Echo", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TEMPO_CROSS_DELAY_Dotted8thEcho = namedPreset(effectTypeTempoCrossDelayParameterSpec, insertionTemplate_TEMPO_CROSS_DELAY_4beatEcho, "Tempo Cross Delay", "Dotted 8th Echo", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TEMPO_CROSS_DELAY_8beatEcho = namedPreset(effectTypeTempoCrossDelayParameterSpec, insertionTemplate_TEMPO_CROSS_DELAY_4beatEcho, "Tempo Cross Delay", "8beat Echo", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TEMPO_CROSS_DELAY_TripletEcho = namedPreset(effectTypeTempoCrossDelayParameterSpec, insertionTemplate_TEMPO_CROSS_DELAY_4beatEcho, "Tempo Cross Delay", "Triplet Echo", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TEMPO_CROSS_DELAY_2beatEcho = namedPreset(effectTypeTempoCrossDelayParameterSpec, insertionTemplate_TEMPO_CROSS_DELAY_4beatEcho, "Tempo Cross Delay", "2beat Echo", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_TEMPO_CROSS_DELAY[5] = {
    {"4beat Echo", insertionTemplate_TEMPO_CROSS_DELAY_4beatEcho.data()},
    {"Dotted 8th Echo", insertionTemplate_TEMPO_CROSS_DELAY_Dotted8thEcho.data()},
    {"8beat Echo", insertionTemplate_TEMPO_CROSS_DELAY_8beatEcho.data()},
    {"Triplet Echo", insertionTemplate_TEMPO_CROSS_DELAY_TripletEcho.data()},
    {"2beat Echo", insertionTemplate_TEMPO_CROSS_DELAY_2beatEcho.data()},
};

constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_MONO_4beatEcho = {11, 80, 10, 72, 64, 0, 0, 0, 0, 48, 0, 0, 22, 64, 46, 64};
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_MONO_MonoOut4beat = namedPreset(effectTypeTempoDelayMonoParameterSpec, insertionTemplate_TEMPO_DELAY_MONO_4beatEcho, "Tempo Delay Mono", "Mono Out 4beat", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_MONO_Dotted8thEcho = namedPreset(effectTypeTempoDelayMonoParameterSpec, insertionTemplate_TEMPO_DELAY_MONO_4beatEcho, "Tempo Delay Mono", "Dotted 8th Echo", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_MONO_8beatEcho = namedPreset(effectTypeTempoDelayMonoParameterSpec, insertionTemplate_TEMPO_DELAY_MONO_4beatEcho, "Tempo Delay Mono", "8beat Echo", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_MONO_MonoOutDot8 = namedPreset(effectTypeTempoDelayMonoParameterSpec, insertionTemplate_TEMPO_DELAY_MONO_4beatEcho, "Tempo Delay Mono", "Mono Out Dot8", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_MONO_MonoOut8beat = namedPreset(effectTypeTempoDelayMonoParameterSpec, insertionTemplate_TEMPO_DELAY_MONO_4beatEcho, "Tempo Delay Mono", "Mono Out 8beat", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_MONO_TripletEcho = namedPreset(effectTypeTempoDelayMonoParameterSpec, insertionTemplate_TEMPO_DELAY_MONO_4beatEcho, "Tempo Delay Mono", "Triplet Echo", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_MONO_TripletMono = namedPreset(effectTypeTempoDelayMonoParameterSpec, insertionTemplate_TEMPO_DELAY_MONO_4beatEcho, "Tempo Delay Mono", "Triplet Mono", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_MONO_AnalogDelay = namedPreset(effectTypeTempoDelayMonoParameterSpec, insertionTemplate_TEMPO_DELAY_MONO_4beatEcho, "Tempo Delay Mono", "Analog Delay", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_TEMPO_DELAY_MONO[9] = {
    {"4beat Echo", insertionTemplate_TEMPO_DELAY_MONO_4beatEcho.data()},
    {"Mono Out 4beat", insertionTemplate_TEMPO_DELAY_MONO_MonoOut4beat.data()},
    {"Dotted 8th Echo", insertionTemplate_TEMPO_DELAY_MONO_Dotted8thEcho.data()},
    {"8beat Echo", insertionTemplate_TEMPO_DELAY_MONO_8beatEcho.data()},
    {"Mono Out Dot8", insertionTemplate_TEMPO_DELAY_MONO_MonoOutDot8.data()},
    {"Mono Out 8beat", insertionTemplate_TEMPO_DELAY_MONO_MonoOut8beat.data()},
    {"Triplet Echo", insertionTemplate_TEMPO_DELAY_MONO_TripletEcho.data()},
    {"Triplet Mono", insertionTemplate_TEMPO_DELAY_MONO_TripletMono.data()},
    {"Analog Delay", insertionTemplate_TEMPO_DELAY_MONO_AnalogDelay.data()},
};

constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_STEREO_4beatEcho = namedPreset(effectTypeTempoDelayStereoParameterSpec, generatedPreset(effectTypeTempoDelayStereoParameterSpec, 0), "Tempo Delay Stereo", "4beat Echo", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_STEREO_Dotted8thEcho = namedPreset(effectTypeTempoDelayStereoParameterSpec, insertionTemplate_TEMPO_DELAY_STEREO_4beatEcho, "Tempo Delay Stereo", "Dotted 8th Echo", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_STEREO_8beatEcho = namedPreset(effectTypeTempoDelayStereoParameterSpec, insertionTemplate_TEMPO_DELAY_STEREO_4beatEcho, "Tempo Delay Stereo", "8beat Echo", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_STEREO_TripletEcho = namedPreset(effectTypeTempoDelayStereoParameterSpec, insertionTemplate_TEMPO_DELAY_STEREO_4beatEcho, "Tempo Delay Stereo", "Triplet Echo", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_TEMPO_DELAY_STEREO[4] = {
    {"4beat Echo", insertionTemplate_TEMPO_DELAY_STEREO_4beatEcho.data()},
    {"Dotted 8th Echo", insertionTemplate_TEMPO_DELAY_STEREO_Dotted8thEcho.data()},
    {"8beat Echo", insertionTemplate_TEMPO_DELAY_STEREO_8beatEcho.data()},
    {"Triplet Echo", insertionTemplate_TEMPO_DELAY_STEREO_TripletEcho.data()},
};

constexpr EffectTemplateValues insertionTemplate_CONTROL_DELAY_Basic = namedPreset(effectTypeControlDelayParameterSpec, generatedPreset(effectTypeControlDelayParameterSpec, 0), "Control Delay", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_CONTROL_DELAY[1] = {
    {"Basic", insertionTemplate_CONTROL_DELAY_Basic.data()},
};

constexpr EffectTemplateValues insertionTemplate_DELAY_LR_Basic = namedPreset(effectTypeDelayLRParameterSpec, generatedPreset(effectTypeDelayLRParameterSpec, 0), "Delay LR", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_Mono = namedPreset(effectTypeDelayLRParameterSpec, insertionTemplate_DELAY_LR_Basic, "Delay LR", "Mono", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_Doubling = namedPreset(effectTypeDelayLRParameterSpec, insertionTemplate_DELAY_LR_Basic, "Delay LR", "Doubling", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_Short = namedPreset(effectTypeDelayLRParameterSpec, insertionTemplate_DELAY_LR_Basic, "Delay LR", "Short", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_Fast = namedPreset(effectTypeDelayLRParameterSpec, insertionTemplate_DELAY_LR_Basic, "Delay LR", "Fast", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_Long = namedPreset(effectTypeDelayLRParameterSpec, insertionTemplate_DELAY_LR_Basic, "Delay LR", "Long", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_VeryLong = namedPreset(effectTypeDelayLRParameterSpec, insertionTemplate_DELAY_LR_Basic, "Delay LR", "Very Long", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_AnalogDelay = namedPreset(effectTypeDelayLRParameterSpec, insertionTemplate_DELAY_LR_Basic, "Delay LR", "Analog Delay", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_PingPong = namedPreset(effectTypeDelayLRParameterSpec, insertionTemplate_DELAY_LR_Basic, "Delay LR", "Ping Pong", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_Bounce = namedPreset(effectTypeDelayLRParameterSpec, insertionTemplate_DELAY_LR_Basic, "Delay LR", "Bounce", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_DELAY_LR[10] = {
    {"Basic", insertionTemplate_DELAY_LR_Basic.data()},
    {"Mono", insertionTemplate_DELAY_LR_Mono.data()},
    {"Doubling", insertionTemplate_DELAY_LR_Doubling.data()},
    {"Short", insertionTemplate_DELAY_LR_Short.data()},
    {"Fast", insertionTemplate_DELAY_LR_Fast.data()},
    {"Long", insertionTemplate_DELAY_LR_Long.data()},
    {"Very Long", insertionTemplate_DELAY_LR_VeryLong.data()},
    {"Analog Delay", insertionTemplate_DELAY_LR_AnalogDelay.data()},
    {"Ping Pong", insertionTemplate_DELAY_LR_PingPong.data()},
    {"Bounce", insertionTemplate_DELAY_LR_Bounce.data()},
};

constexpr EffectTemplateValues insertionTemplate_DELAY_LCR_Bounce = namedPreset(effectTypeDelayLCRParameterSpec, generatedPreset(effectTypeDelayLCRParameterSpec, 0), "Delay LCR", "Bounce", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DELAY_LCR_AnalogDelay = namedPreset(effectTypeDelayLCRParameterSpec, insertionTemplate_DELAY_LCR_Bounce, "Delay LCR", "Analog Delay", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_DELAY_LCR[2] = {
    {"Bounce", insertionTemplate_DELAY_LCR_Bounce.data()},
    {"Analog Delay", insertionTemplate_DELAY_LCR_AnalogDelay.data()},
};

constexpr EffectTemplateValues insertionTemplate_DELAY_LR_STEREO_Basic = namedPreset(effectTypeDelayLRStereoParameterSpec, generatedPreset(effectTypeDelayLRStereoParameterSpec, 0), "Delay LR Stereo", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_STEREO_Doubling = namedPreset(effectTypeDelayLRStereoParameterSpec, insertionTemplate_DELAY_LR_STEREO_Basic, "Delay LR Stereo", "Doubling", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_STEREO_Short = namedPreset(effectTypeDelayLRStereoParameterSpec, insertionTemplate_DELAY_LR_STEREO_Basic, "Delay LR Stereo", "Short", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_STEREO_Fast = namedPreset(effectTypeDelayLRStereoParameterSpec, insertionTemplate_DELAY_LR_STEREO_Basic, "Delay LR Stereo", "Fast", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_STEREO_Long = namedPreset(effectTypeDelayLRStereoParameterSpec, insertionTemplate_DELAY_LR_STEREO_Basic, "Delay LR Stereo", "Long", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_STEREO_VeryLong = namedPreset(effectTypeDelayLRStereoParameterSpec, insertionTemplate_DELAY_LR_STEREO_Basic, "Delay LR Stereo", "Very Long", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_STEREO_AnalogDelay = namedPreset(effectTypeDelayLRStereoParameterSpec, insertionTemplate_DELAY_LR_STEREO_Basic, "Delay LR Stereo", "Analog Delay", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_DELAY_LR_STEREO[7] = {
    {"Basic", insertionTemplate_DELAY_LR_STEREO_Basic.data()},
    {"Doubling", insertionTemplate_DELAY_LR_STEREO_Doubling.data()},
    {"Short", insertionTemplate_DELAY_LR_STEREO_Short.data()},
    {"Fast", insertionTemplate_DELAY_LR_STEREO_Fast.data()},
    {"Long", insertionTemplate_DELAY_LR_STEREO_Long.data()},
    {"Very Long", insertionTemplate_DELAY_LR_STEREO_VeryLong.data()},
    {"Analog Delay", insertionTemplate_DELAY_LR_STEREO_AnalogDelay.data()},
};

constexpr EffectTemplateValues insertionTemplate_G_CHORUS_Basic = {5, 0, 54, 73, 99, 22, 64, 46, 66, 52, 34, 64, 6, 0, 1, 0};
constexpr EffectTemplateValues insertionTemplate_G_CHORUS_Fast = namedPreset(effectTypeGChorusParameterSpec, insertionTemplate_G_CHORUS_Basic, "G Chorus", "Fast", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_G_CHORUS_Deep = namedPreset(effectTypeGChorusParameterSpec, insertionTemplate_G_CHORUS_Basic, "G Chorus", "Deep", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_G_CHORUS_Mist = namedPreset(effectTypeGChorusParameterSpec, insertionTemplate_G_CHORUS_Basic, "G Chorus", "Mist", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_G_CHORUS_Bright = namedPreset(effectTypeGChorusParameterSpec, insertionTemplate_G_CHORUS_Basic, "G Chorus", "Bright", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_G_CHORUS[5] = {
    {"Basic", insertionTemplate_G_CHORUS_Basic.data()},
    {"Fast", insertionTemplate_G_CHORUS_Fast.data()},
    {"Deep", insertionTemplate_G_CHORUS_Deep.data()},
    {"Mist", insertionTemplate_G_CHORUS_Mist.data()},
    {"Bright", insertionTemplate_G_CHORUS_Bright.data()},
};

constexpr EffectTemplateValues insertionTemplate_2_MODULATOR_Basic = namedPreset(effectType2ModulatorParameterSpec, generatedPreset(effectType2ModulatorParameterSpec, 0), "2 Modulator", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_2_MODULATOR_Fast = namedPreset(effectType2ModulatorParameterSpec, insertionTemplate_2_MODULATOR_Basic, "2 Modulator", "Fast", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_2_MODULATOR_Deep = namedPreset(effectType2ModulatorParameterSpec, insertionTemplate_2_MODULATOR_Basic, "2 Modulator", "Deep", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_2_MODULATOR_Mist = namedPreset(effectType2ModulatorParameterSpec, insertionTemplate_2_MODULATOR_Basic, "2 Modulator", "Mist", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_2_MODULATOR_Multi = namedPreset(effectType2ModulatorParameterSpec, insertionTemplate_2_MODULATOR_Basic, "2 Modulator", "Multi", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_2_MODULATOR_PanningMod = namedPreset(effectType2ModulatorParameterSpec, insertionTemplate_2_MODULATOR_Basic, "2 Modulator", "Panning Mod", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_2_MODULATOR_Vibrator = namedPreset(effectType2ModulatorParameterSpec, insertionTemplate_2_MODULATOR_Basic, "2 Modulator", "Vibrator", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_2_MODULATOR_Wonder = namedPreset(effectType2ModulatorParameterSpec, insertionTemplate_2_MODULATOR_Basic, "2 Modulator", "Wonder", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_2_MODULATOR_Shimmer = namedPreset(effectType2ModulatorParameterSpec, insertionTemplate_2_MODULATOR_Basic, "2 Modulator", "Shimmer", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_2_MODULATOR[9] = {
    {"Basic", insertionTemplate_2_MODULATOR_Basic.data()},
    {"Fast", insertionTemplate_2_MODULATOR_Fast.data()},
    {"Deep", insertionTemplate_2_MODULATOR_Deep.data()},
    {"Mist", insertionTemplate_2_MODULATOR_Mist.data()},
    {"Multi", insertionTemplate_2_MODULATOR_Multi.data()},
    {"Panning Mod", insertionTemplate_2_MODULATOR_PanningMod.data()},
    {"Vibrator", insertionTemplate_2_MODULATOR_Vibrator.data()},
    {"Wonder", insertionTemplate_2_MODULATOR_Wonder.data()},
    {"Shimmer", insertionTemplate_2_MODULATOR_Shimmer.data()},
};

constexpr EffectTemplateValues insertionTemplate_TVX_CHORUS_Basic = namedPreset(effectTypeTVXChorusParameterSpec, generatedPreset(effectTypeTVXChorusParameterSpec, 0), "TVX Chorus", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TVX_CHORUS_Fast = namedPreset(effectTypeTVXChorusParameterSpec, insertionTemplate_TVX_CHORUS_Basic, "TVX Chorus", "Fast", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TVX_CHORUS_Deep = namedPreset(effectTypeTVXChorusParameterSpec, insertionTemplate_TVX_CHORUS_Basic, "TVX Chorus", "Deep", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TVX_CHORUS_Slow = namedPreset(effectTypeTVXChorusParameterSpec, insertionTemplate_TVX_CHORUS_Basic, "TVX Chorus", "Slow", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TVX_CHORUS_Flangy = namedPreset(effectTypeTVXChorusParameterSpec, insertionTemplate_TVX_CHORUS_Basic, "TVX Chorus", "Flangy", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_TVX_CHORUS[5] = {
    {"Basic", insertionTemplate_TVX_CHORUS_Basic.data()},
    {"Fast", insertionTemplate_TVX_CHORUS_Fast.data()},
    {"Deep", insertionTemplate_TVX_CHORUS_Deep.data()},
    {"Slow", insertionTemplate_TVX_CHORUS_Slow.data()},
    {"Flangy", insertionTemplate_TVX_CHORUS_Flangy.data()},
};

constexpr EffectTemplateValues insertionTemplate_SYMPHONIC_Basic = namedPreset(effectTypeSymphonicParameterSpec, generatedPreset(effectTypeSymphonicParameterSpec, 0), "Symphonic", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_SYMPHONIC_Fast = namedPreset(effectTypeSymphonicParameterSpec, insertionTemplate_SYMPHONIC_Basic, "Symphonic", "Fast", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_SYMPHONIC_Deep = namedPreset(effectTypeSymphonicParameterSpec, insertionTemplate_SYMPHONIC_Basic, "Symphonic", "Deep", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_SYMPHONIC_Slow = namedPreset(effectTypeSymphonicParameterSpec, insertionTemplate_SYMPHONIC_Basic, "Symphonic", "Slow", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_SYMPHONIC_Analog = namedPreset(effectTypeSymphonicParameterSpec, insertionTemplate_SYMPHONIC_Basic, "Symphonic", "Analog", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_SYMPHONIC[5] = {
    {"Basic", insertionTemplate_SYMPHONIC_Basic.data()},
    {"Fast", insertionTemplate_SYMPHONIC_Fast.data()},
    {"Deep", insertionTemplate_SYMPHONIC_Deep.data()},
    {"Slow", insertionTemplate_SYMPHONIC_Slow.data()},
    {"Analog", insertionTemplate_SYMPHONIC_Analog.data()},
};

constexpr EffectTemplateValues insertionTemplate_ENSEMBLE_DETUNE_Basic = namedPreset(effectTypeEnsembleDetuneParameterSpec, generatedPreset(effectTypeEnsembleDetuneParameterSpec, 0), "Ensemble Detune", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_ENSEMBLE_DETUNE_SoftWide = namedPreset(effectTypeEnsembleDetuneParameterSpec, insertionTemplate_ENSEMBLE_DETUNE_Basic, "Ensemble Detune", "Soft Wide", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_ENSEMBLE_DETUNE_DeepWide = namedPreset(effectTypeEnsembleDetuneParameterSpec, insertionTemplate_ENSEMBLE_DETUNE_Basic, "Ensemble Detune", "Deep Wide", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_ENSEMBLE_DETUNE_StereoSim = namedPreset(effectTypeEnsembleDetuneParameterSpec, insertionTemplate_ENSEMBLE_DETUNE_Basic, "Ensemble Detune", "Stereo Sim", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_ENSEMBLE_DETUNE[4] = {
    {"Basic", insertionTemplate_ENSEMBLE_DETUNE_Basic.data()},
    {"Soft Wide", insertionTemplate_ENSEMBLE_DETUNE_SoftWide.data()},
    {"Deep Wide", insertionTemplate_ENSEMBLE_DETUNE_DeepWide.data()},
    {"Stereo Sim", insertionTemplate_ENSEMBLE_DETUNE_StereoSim.data()},
};

constexpr EffectTemplateValues insertionTemplate_QRT_FLANGER_Basic = namedPreset(effectTypeQRTFlangerParameterSpec, generatedPreset(effectTypeQRTFlangerParameterSpec, 0), "QRT Flanger", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_FLANGER_DeepMod1 = namedPreset(effectTypeQRTFlangerParameterSpec, insertionTemplate_QRT_FLANGER_Basic, "QRT Flanger", "Deep Mod1", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_FLANGER_DeepMod2 = namedPreset(effectTypeQRTFlangerParameterSpec, insertionTemplate_QRT_FLANGER_Basic, "QRT Flanger", "Deep Mod2", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_FLANGER_MadMod = namedPreset(effectTypeQRTFlangerParameterSpec, insertionTemplate_QRT_FLANGER_Basic, "QRT Flanger", "Mad Mod", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_QRT_FLANGER[4] = {
    {"Basic", insertionTemplate_QRT_FLANGER_Basic.data()},
    {"Deep Mod1", insertionTemplate_QRT_FLANGER_DeepMod1.data()},
    {"Deep Mod2", insertionTemplate_QRT_FLANGER_DeepMod2.data()},
    {"Mad Mod", insertionTemplate_QRT_FLANGER_MadMod.data()},
};

constexpr EffectTemplateValues insertionTemplate_CLASSIC_FLANGER_Basic = namedPreset(effectTypeClassicFlangerParameterSpec, generatedPreset(effectTypeClassicFlangerParameterSpec, 0), "Classic Flanger", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_CLASSIC_FLANGER_FlangeChorus = namedPreset(effectTypeClassicFlangerParameterSpec, insertionTemplate_CLASSIC_FLANGER_Basic, "Classic Flanger", "Flange Chorus", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_CLASSIC_FLANGER_Psychedelic = namedPreset(effectTypeClassicFlangerParameterSpec, insertionTemplate_CLASSIC_FLANGER_Basic, "Classic Flanger", "Psychedelic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_CLASSIC_FLANGER_Jet = namedPreset(effectTypeClassicFlangerParameterSpec, insertionTemplate_CLASSIC_FLANGER_Basic, "Classic Flanger", "Jet", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_CLASSIC_FLANGER[4] = {
    {"Basic", insertionTemplate_CLASSIC_FLANGER_Basic.data()},
    {"Flange Chorus", insertionTemplate_CLASSIC_FLANGER_FlangeChorus.data()},
    {"Psychedelic", insertionTemplate_CLASSIC_FLANGER_Psychedelic.data()},
    {"Jet", insertionTemplate_CLASSIC_FLANGER_Jet.data()},
};

constexpr EffectTemplateValues insertionTemplate_TEMPO_FLANGER_DeepMod = namedPreset(effectTypeTempoFlangerParameterSpec, generatedPreset(effectTypeTempoFlangerParameterSpec, 0), "Tempo Flanger", "Deep Mod", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TEMPO_FLANGER_FlangeChorus = namedPreset(effectTypeTempoFlangerParameterSpec, insertionTemplate_TEMPO_FLANGER_DeepMod, "Tempo Flanger", "Flange Chorus", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TEMPO_FLANGER_Metallic = namedPreset(effectTypeTempoFlangerParameterSpec, insertionTemplate_TEMPO_FLANGER_DeepMod, "Tempo Flanger", "Metallic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TEMPO_FLANGER_Psychedelic = namedPreset(effectTypeTempoFlangerParameterSpec, insertionTemplate_TEMPO_FLANGER_DeepMod, "Tempo Flanger", "Psychedelic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TEMPO_FLANGER_Jet = namedPreset(effectTypeTempoFlangerParameterSpec, insertionTemplate_TEMPO_FLANGER_DeepMod, "Tempo Flanger", "Jet", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_TEMPO_FLANGER[5] = {
    {"Deep Mod", insertionTemplate_TEMPO_FLANGER_DeepMod.data()},
    {"Flange Chorus", insertionTemplate_TEMPO_FLANGER_FlangeChorus.data()},
    {"Metallic", insertionTemplate_TEMPO_FLANGER_Metallic.data()},
    {"Psychedelic", insertionTemplate_TEMPO_FLANGER_Psychedelic.data()},
    {"Jet", insertionTemplate_TEMPO_FLANGER_Jet.data()},
};

constexpr EffectTemplateValues insertionTemplate_DYNAMIC_FLANGER_Follow = namedPreset(effectTypeDynamicFlangerParameterSpec, generatedPreset(effectTypeDynamicFlangerParameterSpec, 0), "Dynamic Flanger", "Follow", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_FLANGER_Reverse = namedPreset(effectTypeDynamicFlangerParameterSpec, insertionTemplate_DYNAMIC_FLANGER_Follow, "Dynamic Flanger", "Reverse", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_FLANGER_Distorted = namedPreset(effectTypeDynamicFlangerParameterSpec, insertionTemplate_DYNAMIC_FLANGER_Follow, "Dynamic Flanger", "Distorted", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_FLANGER_Sync = namedPreset(effectTypeDynamicFlangerParameterSpec, insertionTemplate_DYNAMIC_FLANGER_Follow, "Dynamic Flanger", "Sync", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_DYNAMIC_FLANGER[4] = {
    {"Follow", insertionTemplate_DYNAMIC_FLANGER_Follow.data()},
    {"Reverse", insertionTemplate_DYNAMIC_FLANGER_Reverse.data()},
    {"Distorted", insertionTemplate_DYNAMIC_FLANGER_Distorted.data()},
    {"Sync", insertionTemplate_DYNAMIC_FLANGER_Sync.data()},
};

constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_EPiano = namedPreset(effectTypeQRTPhaserMonoParameterSpec, generatedPreset(effectTypeQRTPhaserMonoParameterSpec, 0), "QRT Phaser Mono", "E Piano", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_Orange90 = namedPreset(effectTypeQRTPhaserMonoParameterSpec, insertionTemplate_QRT_PHASER_MONO_EPiano, "QRT Phaser Mono", "Orange90", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_TwoPhase = namedPreset(effectTypeQRTPhaserMonoParameterSpec, insertionTemplate_QRT_PHASER_MONO_EPiano, "QRT Phaser Mono", "Two Phase", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_DeepSix = namedPreset(effectTypeQRTPhaserMonoParameterSpec, insertionTemplate_QRT_PHASER_MONO_EPiano, "QRT Phaser Mono", "Deep Six", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_DeepEight = namedPreset(effectTypeQRTPhaserMonoParameterSpec, insertionTemplate_QRT_PHASER_MONO_EPiano, "QRT Phaser Mono", "Deep Eight", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_LiteEight = namedPreset(effectTypeQRTPhaserMonoParameterSpec, insertionTemplate_QRT_PHASER_MONO_EPiano, "QRT Phaser Mono", "Lite Eight", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_DeepSweeper = namedPreset(effectTypeQRTPhaserMonoParameterSpec, insertionTemplate_QRT_PHASER_MONO_EPiano, "QRT Phaser Mono", "Deep Sweeper", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_Orange100 = namedPreset(effectTypeQRTPhaserMonoParameterSpec, insertionTemplate_QRT_PHASER_MONO_EPiano, "QRT Phaser Mono", "Orange100", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_RedTwelve = namedPreset(effectTypeQRTPhaserMonoParameterSpec, insertionTemplate_QRT_PHASER_MONO_EPiano, "QRT Phaser Mono", "Red Twelve", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_BlueSixteen = namedPreset(effectTypeQRTPhaserMonoParameterSpec, insertionTemplate_QRT_PHASER_MONO_EPiano, "QRT Phaser Mono", "Blue Sixteen", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_Clavi1 = namedPreset(effectTypeQRTPhaserMonoParameterSpec, insertionTemplate_QRT_PHASER_MONO_EPiano, "QRT Phaser Mono", "Clavi1", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_Clavi2 = namedPreset(effectTypeQRTPhaserMonoParameterSpec, insertionTemplate_QRT_PHASER_MONO_EPiano, "QRT Phaser Mono", "Clavi2", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_EGuitar1 = namedPreset(effectTypeQRTPhaserMonoParameterSpec, insertionTemplate_QRT_PHASER_MONO_EPiano, "QRT Phaser Mono", "E.Guitar1", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_EGuitar2 = namedPreset(effectTypeQRTPhaserMonoParameterSpec, insertionTemplate_QRT_PHASER_MONO_EPiano, "QRT Phaser Mono", "E.Guitar2", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_EGuitar3 = namedPreset(effectTypeQRTPhaserMonoParameterSpec, insertionTemplate_QRT_PHASER_MONO_EPiano, "QRT Phaser Mono", "E.Guitar3", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_Vibrato1 = namedPreset(effectTypeQRTPhaserMonoParameterSpec, insertionTemplate_QRT_PHASER_MONO_EPiano, "QRT Phaser Mono", "Vibrato1", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_Vibrato2 = namedPreset(effectTypeQRTPhaserMonoParameterSpec, insertionTemplate_QRT_PHASER_MONO_EPiano, "QRT Phaser Mono", "Vibrato2", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_Vibrato3 = namedPreset(effectTypeQRTPhaserMonoParameterSpec, insertionTemplate_QRT_PHASER_MONO_EPiano, "QRT Phaser Mono", "Vibrato3", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_Ambience1 = namedPreset(effectTypeQRTPhaserMonoParameterSpec, insertionTemplate_QRT_PHASER_MONO_EPiano, "QRT Phaser Mono", "Ambience1", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_Ambience2 = namedPreset(effectTypeQRTPhaserMonoParameterSpec, insertionTemplate_QRT_PHASER_MONO_EPiano, "QRT Phaser Mono", "Ambience2", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_QRT_PHASER_MONO[20] = {
    {"E Piano", insertionTemplate_QRT_PHASER_MONO_EPiano.data()},
    {"Orange90", insertionTemplate_QRT_PHASER_MONO_Orange90.data()},
    {"Two Phase", insertionTemplate_QRT_PHASER_MONO_TwoPhase.data()},
    {"Deep Six", insertionTemplate_QRT_PHASER_MONO_DeepSix.data()},
    {"Deep Eight", insertionTemplate_QRT_PHASER_MONO_DeepEight.data()},
    {"Lite Eight", insertionTemplate_QRT_PHASER_MONO_LiteEight.data()},
    {"Deep Sweeper", insertionTemplate_QRT_PHASER_MONO_DeepSweeper.data()},
    {"Orange100", insertionTemplate_QRT_PHASER_MONO_Orange100.data()},
    {"Red Twelve", insertionTemplate_QRT_PHASER_MONO_RedTwelve.data()},
    {"Blue Sixteen", insertionTemplate_QRT_PHASER_MONO_BlueSixteen.data()},
    {"Clavi1", insertionTemplate_QRT_PHASER_MONO_Clavi1.data()},
    {"Clavi2", insertionTemplate_QRT_PHASER_MONO_Clavi2.data()},
    {"E.Guitar1", insertionTemplate_QRT_PHASER_MONO_EGuitar1.data()},
    {"E.Guitar2", insertionTemplate_QRT_PHASER_MONO_EGuitar2.data()},
    {"E.Guitar3", insertionTemplate_QRT_PHASER_MONO_EGuitar3.data()},
    {"Vibrato1", insertionTemplate_QRT_PHASER_MONO_Vibrato1.data()},
    {"Vibrato2", insertionTemplate_QRT_PHASER_MONO_Vibrato2.data()},
    {"Vibrato3", insertionTemplate_QRT_PHASER_MONO_Vibrato3.data()},
    {"Ambience1", insertionTemplate_QRT_PHASER_MONO_Ambience1.data()},
    {"Ambience2", insertionTemplate_QRT_PHASER_MONO_Ambience2.data()},
};

constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_DeepSweeper = namedPreset(effectTypeQRTPhaserStereoParameterSpec, generatedPreset(effectTypeQRTPhaserStereoParameterSpec, 0), "QRT Phaser Stereo", "Deep Sweeper", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_EPiano1 = namedPreset(effectTypeQRTPhaserStereoParameterSpec, insertionTemplate_QRT_PHASER_STEREO_DeepSweeper, "QRT Phaser Stereo", "E.Piano1", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_EPiano2 = namedPreset(effectTypeQRTPhaserStereoParameterSpec, insertionTemplate_QRT_PHASER_STEREO_DeepSweeper, "QRT Phaser Stereo", "E.Piano2", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_Clavi1 = namedPreset(effectTypeQRTPhaserStereoParameterSpec, insertionTemplate_QRT_PHASER_STEREO_DeepSweeper, "QRT Phaser Stereo", "Clavi1", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_Clavi2 = namedPreset(effectTypeQRTPhaserStereoParameterSpec, insertionTemplate_QRT_PHASER_STEREO_DeepSweeper, "QRT Phaser Stereo", "Clavi2", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_EGuitar1 = namedPreset(effectTypeQRTPhaserStereoParameterSpec, insertionTemplate_QRT_PHASER_STEREO_DeepSweeper, "QRT Phaser Stereo", "E.Guitar1", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_EGuitar2 = namedPreset(effectTypeQRTPhaserStereoParameterSpec, insertionTemplate_QRT_PHASER_STEREO_DeepSweeper, "QRT Phaser Stereo", "E.Guitar2", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_EGuitar3 = namedPreset(effectTypeQRTPhaserStereoParameterSpec, insertionTemplate_QRT_PHASER_STEREO_DeepSweeper, "QRT Phaser Stereo", "E.Guitar3", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_DeepSix = namedPreset(effectTypeQRTPhaserStereoParameterSpec, insertionTemplate_QRT_PHASER_STEREO_DeepSweeper, "QRT Phaser Stereo", "Deep Six", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_DeepEight = namedPreset(effectTypeQRTPhaserStereoParameterSpec, insertionTemplate_QRT_PHASER_STEREO_DeepSweeper, "QRT Phaser Stereo", "Deep Eight", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_Vibrato1 = namedPreset(effectTypeQRTPhaserStereoParameterSpec, insertionTemplate_QRT_PHASER_STEREO_DeepSweeper, "QRT Phaser Stereo", "Vibrato1", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_Vibrato2 = namedPreset(effectTypeQRTPhaserStereoParameterSpec, insertionTemplate_QRT_PHASER_STEREO_DeepSweeper, "QRT Phaser Stereo", "Vibrato2", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_Vibrato3 = namedPreset(effectTypeQRTPhaserStereoParameterSpec, insertionTemplate_QRT_PHASER_STEREO_DeepSweeper, "QRT Phaser Stereo", "Vibrato3", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_Ambience1 = namedPreset(effectTypeQRTPhaserStereoParameterSpec, insertionTemplate_QRT_PHASER_STEREO_DeepSweeper, "QRT Phaser Stereo", "Ambience1", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_Ambience2 = namedPreset(effectTypeQRTPhaserStereoParameterSpec, insertionTemplate_QRT_PHASER_STEREO_DeepSweeper, "QRT Phaser Stereo", "Ambience2", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_QRT_PHASER_STEREO[15] = {
    {"Deep Sweeper", insertionTemplate_QRT_PHASER_STEREO_DeepSweeper.data()},
    {"E.Piano1", insertionTemplate_QRT_PHASER_STEREO_EPiano1.data()},
    {"E.Piano2", insertionTemplate_QRT_PHASER_STEREO_EPiano2.data()},
    {"Clavi1", insertionTemplate_QRT_PHASER_STEREO_Clavi1.data()},
    {"Clavi2", insertionTemplate_QRT_PHASER_STEREO_Clavi2.data()},
    {"E.Guitar1", insertionTemplate_QRT_PHASER_STEREO_EGuitar1.data()},
    {"E.Guitar2", insertionTemplate_QRT_PHASER_STEREO_EGuitar2.data()},
    {"E.Guitar3", insertionTemplate_QRT_PHASER_STEREO_EGuitar3.data()},
    {"Deep Six", insertionTemplate_QRT_PHASER_STEREO_DeepSix.data()},
    {"Deep Eight", insertionTemplate_QRT_PHASER_STEREO_DeepEight.data()},
    {"Vibrato1", insertionTemplate_QRT_PHASER_STEREO_Vibrato1.data()},
    {"Vibrato2", insertionTemplate_QRT_PHASER_STEREO_Vibrato2.data()},
    {"Vibrato3", insertionTemplate_QRT_PHASER_STEREO_Vibrato3.data()},
    {"Ambience1", insertionTemplate_QRT_PHASER_STEREO_Ambience1.data()},
    {"Ambience2", insertionTemplate_QRT_PHASER_STEREO_Ambience2.data()},
};

constexpr EffectTemplateValues insertionTemplate_TEMPO_PHASER_Basic = namedPreset(effectTypeTempoPhaserParameterSpec, generatedPreset(effectTypeTempoPhaserParameterSpec, 0), "Tempo Phaser", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TEMPO_PHASER_DeepPhase = namedPreset(effectTypeTempoPhaserParameterSpec, insertionTemplate_TEMPO_PHASER_Basic, "Tempo Phaser", "Deep Phase", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_TEMPO_PHASER[2] = {
    {"Basic", insertionTemplate_TEMPO_PHASER_Basic.data()},
    {"Deep Phase", insertionTemplate_TEMPO_PHASER_DeepPhase.data()},
};

constexpr EffectTemplateValues insertionTemplate_DYNAMIC_PHASER_Follow = namedPreset(effectTypeDynamicPhaserParameterSpec, generatedPreset(effectTypeDynamicPhaserParameterSpec, 0), "Dynamic Phaser", "Follow", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_PHASER_Reverse = namedPreset(effectTypeDynamicPhaserParameterSpec, insertionTemplate_DYNAMIC_PHASER_Follow, "Dynamic Phaser", "Reverse", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_PHASER_Light = namedPreset(effectTypeDynamicPhaserParameterSpec, insertionTemplate_DYNAMIC_PHASER_Follow, "Dynamic Phaser", "Light", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_DYNAMIC_PHASER[3] = {
    {"Follow", insertionTemplate_DYNAMIC_PHASER_Follow.data()},
    {"Reverse", insertionTemplate_DYNAMIC_PHASER_Reverse.data()},
    {"Light", insertionTemplate_DYNAMIC_PHASER_Light.data()},
};

constexpr EffectTemplateValues insertionTemplate_AUTO_PAN_EPiano = namedPreset(effectTypeAutoPanParameterSpec, generatedPreset(effectTypeAutoPanParameterSpec, 0), "Auto Pan", "E Piano", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AUTO_PAN_Smooth = namedPreset(effectTypeAutoPanParameterSpec, insertionTemplate_AUTO_PAN_EPiano, "Auto Pan", "Smooth", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AUTO_PAN_Oval = namedPreset(effectTypeAutoPanParameterSpec, insertionTemplate_AUTO_PAN_EPiano, "Auto Pan", "Oval", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AUTO_PAN_RightTurn = namedPreset(effectTypeAutoPanParameterSpec, insertionTemplate_AUTO_PAN_EPiano, "Auto Pan", "Right Turn", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AUTO_PAN_SuperSlow = namedPreset(effectTypeAutoPanParameterSpec, insertionTemplate_AUTO_PAN_EPiano, "Auto Pan", "Super Slow", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_AUTO_PAN[5] = {
    {"E Piano", insertionTemplate_AUTO_PAN_EPiano.data()},
    {"Smooth", insertionTemplate_AUTO_PAN_Smooth.data()},
    {"Oval", insertionTemplate_AUTO_PAN_Oval.data()},
    {"Right Turn", insertionTemplate_AUTO_PAN_RightTurn.data()},
    {"Super Slow", insertionTemplate_AUTO_PAN_SuperSlow.data()},
};

constexpr EffectTemplateValues insertionTemplate_TREMOLO_Fast = namedPreset(effectTypeTremoloParameterSpec, generatedPreset(effectTypeTremoloParameterSpec, 0), "Tremolo", "Fast", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TREMOLO_Slow = namedPreset(effectTypeTremoloParameterSpec, insertionTemplate_TREMOLO_Fast, "Tremolo", "Slow", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TREMOLO_SuperFast = namedPreset(effectTypeTremoloParameterSpec, insertionTemplate_TREMOLO_Fast, "Tremolo", "Super Fast", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TREMOLO_StereoVibrato = namedPreset(effectTypeTremoloParameterSpec, insertionTemplate_TREMOLO_Fast, "Tremolo", "Stereo Vibrato", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TREMOLO_Spring = namedPreset(effectTypeTremoloParameterSpec, insertionTemplate_TREMOLO_Fast, "Tremolo", "Spring", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TREMOLO_Relax = namedPreset(effectTypeTremoloParameterSpec, insertionTemplate_TREMOLO_Fast, "Tremolo", "Relax", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_TREMOLO[6] = {
    {"Fast", insertionTemplate_TREMOLO_Fast.data()},
    {"Slow", insertionTemplate_TREMOLO_Slow.data()},
    {"Super Fast", insertionTemplate_TREMOLO_SuperFast.data()},
    {"Stereo Vibrato", insertionTemplate_TREMOLO_StereoVibrato.data()},
    {"Spring", insertionTemplate_TREMOLO_Spring.data()},
    {"Relax", insertionTemplate_TREMOLO_Relax.data()},
};

constexpr EffectTemplateValues insertionTemplate_ROTARY_SPEAKER_Basic = namedPreset(effectTypeRotarySpeakerParameterSpec, generatedPreset(effectTypeRotarySpeakerParameterSpec, 0), "Rotary Speaker", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_ROTARY_SPEAKER_HornMic = namedPreset(effectTypeRotarySpeakerParameterSpec, insertionTemplate_ROTARY_SPEAKER_Basic, "Rotary Speaker", "Horn Mic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_ROTARY_SPEAKER_Light = namedPreset(effectTypeRotarySpeakerParameterSpec, insertionTemplate_ROTARY_SPEAKER_Basic, "Rotary Speaker", "Light", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_ROTARY_SPEAKER_HeavyRotor = namedPreset(effectTypeRotarySpeakerParameterSpec, insertionTemplate_ROTARY_SPEAKER_Basic, "Rotary Speaker", "Heavy Rotor", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_ROTARY_SPEAKER_FastFirst = namedPreset(effectTypeRotarySpeakerParameterSpec, insertionTemplate_ROTARY_SPEAKER_Basic, "Rotary Speaker", "Fast First", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_ROTARY_SPEAKER[5] = {
    {"Basic", insertionTemplate_ROTARY_SPEAKER_Basic.data()},
    {"Horn Mic", insertionTemplate_ROTARY_SPEAKER_HornMic.data()},
    {"Light", insertionTemplate_ROTARY_SPEAKER_Light.data()},
    {"Heavy Rotor", insertionTemplate_ROTARY_SPEAKER_HeavyRotor.data()},
    {"Fast First", insertionTemplate_ROTARY_SPEAKER_FastFirst.data()},
};

constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_Stack1 = namedPreset(effectTypeAMPSimulator1ParameterSpec, generatedPreset(effectTypeAMPSimulator1ParameterSpec, 0), "AMP Simulator 1", "Stack1", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_Stack2 = namedPreset(effectTypeAMPSimulator1ParameterSpec, insertionTemplate_AMP_SIMULATOR_1_Stack1, "AMP Simulator 1", "Stack2", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_TwinBoost = namedPreset(effectTypeAMPSimulator1ParameterSpec, insertionTemplate_AMP_SIMULATOR_1_Stack1, "AMP Simulator 1", "Twin Boost", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_OldAmp = namedPreset(effectTypeAMPSimulator1ParameterSpec, insertionTemplate_AMP_SIMULATOR_1_Stack1, "AMP Simulator 1", "Old Amp", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_Transistor = namedPreset(effectTypeAMPSimulator1ParameterSpec, insertionTemplate_AMP_SIMULATOR_1_Stack1, "AMP Simulator 1", "Transistor", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_Modern = namedPreset(effectTypeAMPSimulator1ParameterSpec, insertionTemplate_AMP_SIMULATOR_1_Stack1, "AMP Simulator 1", "Modern", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_USClean = namedPreset(effectTypeAMPSimulator1ParameterSpec, insertionTemplate_AMP_SIMULATOR_1_Stack1, "AMP Simulator 1", "US-Clean", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_JClean = namedPreset(effectTypeAMPSimulator1ParameterSpec, insertionTemplate_AMP_SIMULATOR_1_Stack1, "AMP Simulator 1", "J-Clean", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_Fuzz = namedPreset(effectTypeAMPSimulator1ParameterSpec, insertionTemplate_AMP_SIMULATOR_1_Stack1, "AMP Simulator 1", "Fuzz", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_SmallBlues = namedPreset(effectTypeAMPSimulator1ParameterSpec, insertionTemplate_AMP_SIMULATOR_1_Stack1, "AMP Simulator 1", "Small Blues", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_BuzzyBottom = namedPreset(effectTypeAMPSimulator1ParameterSpec, insertionTemplate_AMP_SIMULATOR_1_Stack1, "AMP Simulator 1", "Buzzy Bottom", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_BeatCrunch = namedPreset(effectTypeAMPSimulator1ParameterSpec, insertionTemplate_AMP_SIMULATOR_1_Stack1, "AMP Simulator 1", "Beat Crunch", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_BeatDrive = namedPreset(effectTypeAMPSimulator1ParameterSpec, insertionTemplate_AMP_SIMULATOR_1_Stack1, "AMP Simulator 1", "Beat Drive", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_AMP_SIMULATOR_1[13] = {
    {"Stack1", insertionTemplate_AMP_SIMULATOR_1_Stack1.data()},
    {"Stack2", insertionTemplate_AMP_SIMULATOR_1_Stack2.data()},
    {"Twin Boost", insertionTemplate_AMP_SIMULATOR_1_TwinBoost.data()},
    {"Old Amp", insertionTemplate_AMP_SIMULATOR_1_OldAmp.data()},
    {"Transistor", insertionTemplate_AMP_SIMULATOR_1_Transistor.data()},
    {"Modern", insertionTemplate_AMP_SIMULATOR_1_Modern.data()},
    {"US-Clean", insertionTemplate_AMP_SIMULATOR_1_USClean.data()},
    {"J-Clean", insertionTemplate_AMP_SIMULATOR_1_JClean.data()},
    {"Fuzz", insertionTemplate_AMP_SIMULATOR_1_Fuzz.data()},
    {"Small Blues", insertionTemplate_AMP_SIMULATOR_1_SmallBlues.data()},
    {"Buzzy Bottom", insertionTemplate_AMP_SIMULATOR_1_BuzzyBottom.data()},
    {"Beat Crunch", insertionTemplate_AMP_SIMULATOR_1_BeatCrunch.data()},
    {"Beat Drive", insertionTemplate_AMP_SIMULATOR_1_BeatDrive.data()},
};

constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_2_Stack1 = namedPreset(effectTypeAMPSimulator2ParameterSpec, generatedPreset(effectTypeAMPSimulator2ParameterSpec, 0), "AMP Simulator 2", "Stack1", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_2_Stack2 = namedPreset(effectTypeAMPSimulator2ParameterSpec, insertionTemplate_AMP_SIMULATOR_2_Stack1, "AMP Simulator 2", "Stack2", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_2_Combo = namedPreset(effectTypeAMPSimulator2ParameterSpec, insertionTemplate_AMP_SIMULATOR_2_Stack1, "AMP Simulator 2", "Combo", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_2_Crunch = namedPreset(effectTypeAMPSimulator2ParameterSpec, insertionTemplate_AMP_SIMULATOR_2_Stack1, "AMP Simulator 2", "Crunch", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_2_HiGain = namedPreset(effectTypeAMPSimulator2ParameterSpec, insertionTemplate_AMP_SIMULATOR_2_Stack1, "AMP Simulator 2", "Hi Gain", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_2_British = namedPreset(effectTypeAMPSimulator2ParameterSpec, insertionTemplate_AMP_SIMULATOR_2_Stack1, "AMP Simulator 2", "British", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_2_TubeDrive = namedPreset(effectTypeAMPSimulator2ParameterSpec, insertionTemplate_AMP_SIMULATOR_2_Stack1, "AMP Simulator 2", "Tube Drive", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_2_TubeClean = namedPreset(effectTypeAMPSimulator2ParameterSpec, insertionTemplate_AMP_SIMULATOR_2_Stack1, "AMP Simulator 2", "Tube Clean", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_AMP_SIMULATOR_2[8] = {
    {"Stack1", insertionTemplate_AMP_SIMULATOR_2_Stack1.data()},
    {"Stack2", insertionTemplate_AMP_SIMULATOR_2_Stack2.data()},
    {"Combo", insertionTemplate_AMP_SIMULATOR_2_Combo.data()},
    {"Crunch", insertionTemplate_AMP_SIMULATOR_2_Crunch.data()},
    {"Hi Gain", insertionTemplate_AMP_SIMULATOR_2_HiGain.data()},
    {"British", insertionTemplate_AMP_SIMULATOR_2_British.data()},
    {"Tube Drive", insertionTemplate_AMP_SIMULATOR_2_TubeDrive.data()},
    {"Tube Clean", insertionTemplate_AMP_SIMULATOR_2_TubeClean.data()},
};

constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_Basic = namedPreset(effectTypeCompDistortionParameterSpec, generatedPreset(effectTypeCompDistortionParameterSpec, 0), "Comp Distortion", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_Booster = namedPreset(effectTypeCompDistortionParameterSpec, insertionTemplate_COMP_DISTORTION_Basic, "Comp Distortion", "Booster", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_SchoolBoy = namedPreset(effectTypeCompDistortionParameterSpec, insertionTemplate_COMP_DISTORTION_Basic, "Comp Distortion", "School Boy", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_Detroit = namedPreset(effectTypeCompDistortionParameterSpec, insertionTemplate_COMP_DISTORTION_Basic, "Comp Distortion", "Detroit", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_LongLead = namedPreset(effectTypeCompDistortionParameterSpec, insertionTemplate_COMP_DISTORTION_Basic, "Comp Distortion", "Long Lead", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_80sClean = namedPreset(effectTypeCompDistortionParameterSpec, insertionTemplate_COMP_DISTORTION_Basic, "Comp Distortion", "80s Clean", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_COMP_DISTORTION[6] = {
    {"Basic", insertionTemplate_COMP_DISTORTION_Basic.data()},
    {"Booster", insertionTemplate_COMP_DISTORTION_Booster.data()},
    {"School Boy", insertionTemplate_COMP_DISTORTION_SchoolBoy.data()},
    {"Detroit", insertionTemplate_COMP_DISTORTION_Detroit.data()},
    {"Long Lead", insertionTemplate_COMP_DISTORTION_LongLead.data()},
    {"80s Clean", insertionTemplate_COMP_DISTORTION_80sClean.data()},
};

constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_DELAY_Hard1 = namedPreset(effectTypeCompDistortionDelayParameterSpec, generatedPreset(effectTypeCompDistortionDelayParameterSpec, 0), "Comp Distortion Delay", "Hard1", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_DELAY_Hard2 = namedPreset(effectTypeCompDistortionDelayParameterSpec, insertionTemplate_COMP_DISTORTION_DELAY_Hard1, "Comp Distortion Delay", "Hard2", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_DELAY_Grunge = namedPreset(effectTypeCompDistortionDelayParameterSpec, insertionTemplate_COMP_DISTORTION_DELAY_Hard1, "Comp Distortion Delay", "Grunge", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_DELAY_Voodoo = namedPreset(effectTypeCompDistortionDelayParameterSpec, insertionTemplate_COMP_DISTORTION_DELAY_Hard1, "Comp Distortion Delay", "Voodoo", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_DELAY_Texas = namedPreset(effectTypeCompDistortionDelayParameterSpec, insertionTemplate_COMP_DISTORTION_DELAY_Hard1, "Comp Distortion Delay", "Texas", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_DELAY_Rockabilly = namedPreset(effectTypeCompDistortionDelayParameterSpec, insertionTemplate_COMP_DISTORTION_DELAY_Hard1, "Comp Distortion Delay", "Rockabilly", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_DELAY_LASession = namedPreset(effectTypeCompDistortionDelayParameterSpec, insertionTemplate_COMP_DISTORTION_DELAY_Hard1, "Comp Distortion Delay", "LA Session", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_DELAY_ThinTechno = namedPreset(effectTypeCompDistortionDelayParameterSpec, insertionTemplate_COMP_DISTORTION_DELAY_Hard1, "Comp Distortion Delay", "Thin Techno", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_COMP_DISTORTION_DELAY[8] = {
    {"Hard1", insertionTemplate_COMP_DISTORTION_DELAY_Hard1.data()},
    {"Hard2", insertionTemplate_COMP_DISTORTION_DELAY_Hard2.data()},
    {"Grunge", insertionTemplate_COMP_DISTORTION_DELAY_Grunge.data()},
    {"Voodoo", insertionTemplate_COMP_DISTORTION_DELAY_Voodoo.data()},
    {"Texas", insertionTemplate_COMP_DISTORTION_DELAY_Texas.data()},
    {"Rockabilly", insertionTemplate_COMP_DISTORTION_DELAY_Rockabilly.data()},
    {"LA Session", insertionTemplate_COMP_DISTORTION_DELAY_LASession.data()},
    {"Thin Techno", insertionTemplate_COMP_DISTORTION_DELAY_ThinTechno.data()},
};

constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_Basic = {48, 115, 1, 101, 96, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_CompSustainer = namedPreset(effectTypeQRTCompressor300ParameterSpec, insertionTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Comp Sustainer", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_60sDrumKit = namedPreset(effectTypeQRTCompressor300ParameterSpec, insertionTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "60sDrumKit", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_NaturalKick = namedPreset(effectTypeQRTCompressor300ParameterSpec, insertionTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Natural Kick", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_OldPiano = namedPreset(effectTypeQRTCompressor300ParameterSpec, insertionTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Old Piano", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_ValveToneBass = namedPreset(effectTypeQRTCompressor300ParameterSpec, insertionTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Valve Tone Bass", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_HardBasic = namedPreset(effectTypeQRTCompressor300ParameterSpec, insertionTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Hard Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_FastAtkBoost = namedPreset(effectTypeQRTCompressor300ParameterSpec, insertionTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Fast Atk + Boost", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_SoftAtkBoost = namedPreset(effectTypeQRTCompressor300ParameterSpec, insertionTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Soft Atk + Boost", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_AttackTight = namedPreset(effectTypeQRTCompressor300ParameterSpec, insertionTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Attack & Tight", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_HardAtkBoost = namedPreset(effectTypeQRTCompressor300ParameterSpec, insertionTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Hard Atk + Boost", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_VocalComp117x = namedPreset(effectTypeQRTCompressor300ParameterSpec, insertionTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Vocal Comp 117x", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_Unplugged = namedPreset(effectTypeQRTCompressor300ParameterSpec, insertionTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Unplugged", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_AttackComp = namedPreset(effectTypeQRTCompressor300ParameterSpec, insertionTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Attack Comp", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_PunchyMaster = namedPreset(effectTypeQRTCompressor300ParameterSpec, insertionTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Punchy Master", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_Pinched = namedPreset(effectTypeQRTCompressor300ParameterSpec, insertionTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Pinched", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_QRT_COMPRESSOR_300[16] = {
    {"Basic", insertionTemplate_QRT_COMPRESSOR_300_Basic.data()},
    {"Comp Sustainer", insertionTemplate_QRT_COMPRESSOR_300_CompSustainer.data()},
    {"60sDrumKit", insertionTemplate_QRT_COMPRESSOR_300_60sDrumKit.data()},
    {"Natural Kick", insertionTemplate_QRT_COMPRESSOR_300_NaturalKick.data()},
    {"Old Piano", insertionTemplate_QRT_COMPRESSOR_300_OldPiano.data()},
    {"Valve Tone Bass", insertionTemplate_QRT_COMPRESSOR_300_ValveToneBass.data()},
    {"Hard Basic", insertionTemplate_QRT_COMPRESSOR_300_HardBasic.data()},
    {"Fast Atk + Boost", insertionTemplate_QRT_COMPRESSOR_300_FastAtkBoost.data()},
    {"Soft Atk + Boost", insertionTemplate_QRT_COMPRESSOR_300_SoftAtkBoost.data()},
    {"Attack & Tight", insertionTemplate_QRT_COMPRESSOR_300_AttackTight.data()},
    {"Hard Atk + Boost", insertionTemplate_QRT_COMPRESSOR_300_HardAtkBoost.data()},
    {"Vocal Comp 117x", insertionTemplate_QRT_COMPRESSOR_300_VocalComp117x.data()},
    {"Unplugged", insertionTemplate_QRT_COMPRESSOR_300_Unplugged.data()},
    {"Attack Comp", insertionTemplate_QRT_COMPRESSOR_300_AttackComp.data()},
    {"Punchy Master", insertionTemplate_QRT_COMPRESSOR_300_PunchyMaster.data()},
    {"Pinched", insertionTemplate_QRT_COMPRESSOR_300_Pinched.data()},
};

constexpr EffectTemplateValues insertionTemplate_CLASSIC_COMPRESSOR_Basic = namedPreset(effectTypeClassicCompressorParameterSpec, generatedPreset(effectTypeClassicCompressorParameterSpec, 0), "Classic Compressor", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_CLASSIC_COMPRESSOR_Attack = namedPreset(effectTypeClassicCompressorParameterSpec, insertionTemplate_CLASSIC_COMPRESSOR_Basic, "Classic Compressor", "Attack", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_CLASSIC_COMPRESSOR_ForVintageKeys = namedPreset(effectTypeClassicCompressorParameterSpec, insertionTemplate_CLASSIC_COMPRESSOR_Basic, "Classic Compressor", "For Vintage Keys", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_CLASSIC_COMPRESSOR_PackComp = namedPreset(effectTypeClassicCompressorParameterSpec, insertionTemplate_CLASSIC_COMPRESSOR_Basic, "Classic Compressor", "Pack Comp", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_CLASSIC_COMPRESSOR_Gate = namedPreset(effectTypeClassicCompressorParameterSpec, insertionTemplate_CLASSIC_COMPRESSOR_Basic, "Classic Compressor", "Gate", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_CLASSIC_COMPRESSOR_TightPopRhythm = namedPreset(effectTypeClassicCompressorParameterSpec, insertionTemplate_CLASSIC_COMPRESSOR_Basic, "Classic Compressor", "Tight Pop Rhythm", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_CLASSIC_COMPRESSOR_CuttingComp = namedPreset(effectTypeClassicCompressorParameterSpec, insertionTemplate_CLASSIC_COMPRESSOR_Basic, "Classic Compressor", "Cutting Comp", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_CLASSIC_COMPRESSOR_BasicBass = namedPreset(effectTypeClassicCompressorParameterSpec, insertionTemplate_CLASSIC_COMPRESSOR_Basic, "Classic Compressor", "Basic Bass", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_CLASSIC_COMPRESSOR_OldRecordPiano = namedPreset(effectTypeClassicCompressorParameterSpec, insertionTemplate_CLASSIC_COMPRESSOR_Basic, "Classic Compressor", "Old Record Piano", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_CLASSIC_COMPRESSOR[9] = {
    {"Basic", insertionTemplate_CLASSIC_COMPRESSOR_Basic.data()},
    {"Attack", insertionTemplate_CLASSIC_COMPRESSOR_Attack.data()},
    {"For Vintage Keys", insertionTemplate_CLASSIC_COMPRESSOR_ForVintageKeys.data()},
    {"Pack Comp", insertionTemplate_CLASSIC_COMPRESSOR_PackComp.data()},
    {"Gate", insertionTemplate_CLASSIC_COMPRESSOR_Gate.data()},
    {"Tight Pop Rhythm", insertionTemplate_CLASSIC_COMPRESSOR_TightPopRhythm.data()},
    {"Cutting Comp", insertionTemplate_CLASSIC_COMPRESSOR_CuttingComp.data()},
    {"Basic Bass", insertionTemplate_CLASSIC_COMPRESSOR_BasicBass.data()},
    {"Old Record Piano", insertionTemplate_CLASSIC_COMPRESSOR_OldRecordPiano.data()},
};

// generated (not from the instrument)
constexpr EffectTemplateValues insertionTemplate_MULTI_BAND_COMP_Basic = {16, 94, 3, 41, 15, 88, 3, 40, 4, 90, 3, 40, 52, 96, 6, 0};
constexpr EffectTemplateValues insertionTemplate_MULTI_BAND_COMP_Maximizer = namedPreset(effectTypeMultiBandCompParameterSpec, insertionTemplate_MULTI_BAND_COMP_Basic, "Multi Band Comp", "Maximizer", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_MULTI_BAND_COMP_Wild = namedPreset(effectTypeMultiBandCompParameterSpec, insertionTemplate_MULTI_BAND_COMP_Basic, "Multi Band Comp", "Wild", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_MULTI_BAND_COMP_Attacky = namedPreset(effectTypeMultiBandCompParameterSpec, insertionTemplate_MULTI_BAND_COMP_Basic, "Multi Band Comp", "Attacky", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_MULTI_BAND_COMP_Hard = namedPreset(effectTypeMultiBandCompParameterSpec, insertionTemplate_MULTI_BAND_COMP_Basic, "Multi Band Comp", "Hard", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_MULTI_BAND_COMP_HipClub = namedPreset(effectTypeMultiBandCompParameterSpec, insertionTemplate_MULTI_BAND_COMP_Basic, "Multi Band Comp", "Hip Club", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_MULTI_BAND_COMP_SlapBassch = namedPreset(effectTypeMultiBandCompParameterSpec, insertionTemplate_MULTI_BAND_COMP_Basic, "Multi Band Comp", "Slap Bass(ch)", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_MULTI_BAND_COMP[7] = {
    {"Basic", insertionTemplate_MULTI_BAND_COMP_Basic.data()},
    {"Maximizer", insertionTemplate_MULTI_BAND_COMP_Maximizer.data()},
    {"Wild", insertionTemplate_MULTI_BAND_COMP_Wild.data()},
    {"Attacky", insertionTemplate_MULTI_BAND_COMP_Attacky.data()},
    {"Hard", insertionTemplate_MULTI_BAND_COMP_Hard.data()},
    {"Hip Club", insertionTemplate_MULTI_BAND_COMP_HipClub.data()},
    {"Slap Bass(ch)", insertionTemplate_MULTI_BAND_COMP_SlapBassch.data()},
};

constexpr EffectTemplateValues insertionTemplate_QRT_AUTO_WAH_Low = namedPreset(effectTypeQRTAutoWahParameterSpec, generatedPreset(effectTypeQRTAutoWahParameterSpec, 0), "QRT Auto Wah", "Low", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_AUTO_WAH_High = namedPreset(effectTypeQRTAutoWahParameterSpec, insertionTemplate_QRT_AUTO_WAH_Low, "QRT Auto Wah", "High", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_AUTO_WAH_ForBass = namedPreset(effectTypeQRTAutoWahParameterSpec, insertionTemplate_QRT_AUTO_WAH_Low, "QRT Auto Wah", "For Bass", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_QRT_AUTO_WAH[3] = {
    {"Low", insertionTemplate_QRT_AUTO_WAH_Low.data()},
    {"High", insertionTemplate_QRT_AUTO_WAH_High.data()},
    {"For Bass", insertionTemplate_QRT_AUTO_WAH_ForBass.data()},
};

constexpr EffectTemplateValues insertionTemplate_QRT_TOUCH_WAH_Follow = namedPreset(effectTypeQRTTouchWahParameterSpec, generatedPreset(effectTypeQRTTouchWahParameterSpec, 0), "QRT Touch Wah", "Follow", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_TOUCH_WAH_HiQ = namedPreset(effectTypeQRTTouchWahParameterSpec, insertionTemplate_QRT_TOUCH_WAH_Follow, "QRT Touch Wah", "Hi Q", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_TOUCH_WAH_ForBass = namedPreset(effectTypeQRTTouchWahParameterSpec, insertionTemplate_QRT_TOUCH_WAH_Follow, "QRT Touch Wah", "For Bass", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_TOUCH_WAH_Reverse = namedPreset(effectTypeQRTTouchWahParameterSpec, insertionTemplate_QRT_TOUCH_WAH_Follow, "QRT Touch Wah", "Reverse", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_QRT_TOUCH_WAH[4] = {
    {"Follow", insertionTemplate_QRT_TOUCH_WAH_Follow.data()},
    {"Hi Q", insertionTemplate_QRT_TOUCH_WAH_HiQ.data()},
    {"For Bass", insertionTemplate_QRT_TOUCH_WAH_ForBass.data()},
    {"Reverse", insertionTemplate_QRT_TOUCH_WAH_Reverse.data()},
};

constexpr EffectTemplateValues insertionTemplate_QRT_PEDAL_WAH_Low = namedPreset(effectTypeQRTPedalWahParameterSpec, generatedPreset(effectTypeQRTPedalWahParameterSpec, 0), "QRT Pedal Wah", "Low", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_PEDAL_WAH_High = namedPreset(effectTypeQRTPedalWahParameterSpec, insertionTemplate_QRT_PEDAL_WAH_Low, "QRT Pedal Wah", "High", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_QRT_PEDAL_WAH[2] = {
    {"Low", insertionTemplate_QRT_PEDAL_WAH_Low.data()},
    {"High", insertionTemplate_QRT_PEDAL_WAH_High.data()},
};

constexpr EffectTemplateValues insertionTemplate_LO_FI_LoFi = namedPreset(effectTypeLoFiParameterSpec, generatedPreset(effectTypeLoFiParameterSpec, 0), "Lo-Fi", "Lo-Fi", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_LO_FI_OldPhone = namedPreset(effectTypeLoFiParameterSpec, insertionTemplate_LO_FI_LoFi, "Lo-Fi", "Old Phone", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_LO_FI_Overload = namedPreset(effectTypeLoFiParameterSpec, insertionTemplate_LO_FI_LoFi, "Lo-Fi", "Overload", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_LO_FI_MaxLoFi = namedPreset(effectTypeLoFiParameterSpec, insertionTemplate_LO_FI_LoFi, "Lo-Fi", "Max Lo-Fi", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_LO_FI[4] = {
    {"Lo-Fi", insertionTemplate_LO_FI_LoFi.data()},
    {"Old Phone", insertionTemplate_LO_FI_OldPhone.data()},
    {"Overload", insertionTemplate_LO_FI_Overload.data()},
    {"Max Lo-Fi", insertionTemplate_LO_FI_MaxLoFi.data()},
};

constexpr EffectTemplateValues insertionTemplate_NOISY_Noisy = namedPreset(effectTypeNoisyParameterSpec, generatedPreset(effectTypeNoisyParameterSpec, 0), "Noisy", "Noisy", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_NOISY_TremoloNoise = namedPreset(effectTypeNoisyParameterSpec, insertionTemplate_NOISY_Noisy, "Noisy", "Tremolo Noise", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_NOISY_FuzzNoise = namedPreset(effectTypeNoisyParameterSpec, insertionTemplate_NOISY_Noisy, "Noisy", "Fuzz Noise", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_NOISY[3] = {
    {"Noisy", insertionTemplate_NOISY_Noisy.data()},
    {"Tremolo Noise", insertionTemplate_NOISY_TremoloNoise.data()},
    {"Fuzz Noise", insertionTemplate_NOISY_FuzzNoise.data()},
};

constexpr EffectTemplateValues insertionTemplate_DIGITAL_TURNTABLE_OldRecord1 = namedPreset(effectTypeDigitalTurntableParameterSpec, generatedPreset(effectTypeDigitalTurntableParameterSpec, 0), "Digital Turntable", "Old Record1", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DIGITAL_TURNTABLE_OldRecord2 = namedPreset(effectTypeDigitalTurntableParameterSpec, insertionTemplate_DIGITAL_TURNTABLE_OldRecord1, "Digital Turntable", "Old Record2", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DIGITAL_TURNTABLE_ShortWaveRadio = namedPreset(effectTypeDigitalTurntableParameterSpec, insertionTemplate_DIGITAL_TURNTABLE_OldRecord1, "Digital Turntable", "Short Wave Radio", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_DIGITAL_TURNTABLE[3] = {
    {"Old Record1", insertionTemplate_DIGITAL_TURNTABLE_OldRecord1.data()},
    {"Old Record2", insertionTemplate_DIGITAL_TURNTABLE_OldRecord2.data()},
    {"Short Wave Radio", insertionTemplate_DIGITAL_TURNTABLE_ShortWaveRadio.data()},
};

constexpr EffectTemplateValues insertionTemplate_RING_MODULATOR_Basic = namedPreset(effectTypeRingModulatorParameterSpec, generatedPreset(effectTypeRingModulatorParameterSpec, 0), "Ring Modulator", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_RING_MODULATOR_Slow = namedPreset(effectTypeRingModulatorParameterSpec, insertionTemplate_RING_MODULATOR_Basic, "Ring Modulator", "Slow", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_RING_MODULATOR_Tremolo = namedPreset(effectTypeRingModulatorParameterSpec, insertionTemplate_RING_MODULATOR_Basic, "Ring Modulator", "Tremolo", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_RING_MODULATOR_Crazy = namedPreset(effectTypeRingModulatorParameterSpec, insertionTemplate_RING_MODULATOR_Basic, "Ring Modulator", "Crazy", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_RING_MODULATOR[4] = {
    {"Basic", insertionTemplate_RING_MODULATOR_Basic.data()},
    {"Slow", insertionTemplate_RING_MODULATOR_Slow.data()},
    {"Tremolo", insertionTemplate_RING_MODULATOR_Tremolo.data()},
    {"Crazy", insertionTemplate_RING_MODULATOR_Crazy.data()},
};

constexpr EffectTemplateValues insertionTemplate_DYNAMIC_RING_MODULATOR_Basic = namedPreset(effectTypeDynamicRingModulatorParameterSpec, generatedPreset(effectTypeDynamicRingModulatorParameterSpec, 0), "Dynamic Ring Modulator", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_RING_MODULATOR_Metallic = namedPreset(effectTypeDynamicRingModulatorParameterSpec, insertionTemplate_DYNAMIC_RING_MODULATOR_Basic, "Dynamic Ring Modulator", "Metallic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_RING_MODULATOR_Sputter = namedPreset(effectTypeDynamicRingModulatorParameterSpec, insertionTemplate_DYNAMIC_RING_MODULATOR_Basic, "Dynamic Ring Modulator", "Sputter", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_RING_MODULATOR_SharpEdge = namedPreset(effectTypeDynamicRingModulatorParameterSpec, insertionTemplate_DYNAMIC_RING_MODULATOR_Basic, "Dynamic Ring Modulator", "Sharp Edge", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_DYNAMIC_RING_MODULATOR[4] = {
    {"Basic", insertionTemplate_DYNAMIC_RING_MODULATOR_Basic.data()},
    {"Metallic", insertionTemplate_DYNAMIC_RING_MODULATOR_Metallic.data()},
    {"Sputter", insertionTemplate_DYNAMIC_RING_MODULATOR_Sputter.data()},
    {"Sharp Edge", insertionTemplate_DYNAMIC_RING_MODULATOR_SharpEdge.data()},
};

constexpr EffectTemplateValues insertionTemplate_DYNAMIC_FILTER_Basic = namedPreset(effectTypeDynamicFilterParameterSpec, generatedPreset(effectTypeDynamicFilterParameterSpec, 0), "Dynamic Filter", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_FILTER_HiPass = namedPreset(effectTypeDynamicFilterParameterSpec, insertionTemplate_DYNAMIC_FILTER_Basic, "Dynamic Filter", "HiPass", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_FILTER_LoPass = namedPreset(effectTypeDynamicFilterParameterSpec, insertionTemplate_DYNAMIC_FILTER_Basic, "Dynamic Filter", "LoPass", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_FILTER_Squish = namedPreset(effectTypeDynamicFilterParameterSpec, insertionTemplate_DYNAMIC_FILTER_Basic, "Dynamic Filter", "Squish", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_DYNAMIC_FILTER[4] = {
    {"Basic", insertionTemplate_DYNAMIC_FILTER_Basic.data()},
    {"HiPass", insertionTemplate_DYNAMIC_FILTER_HiPass.data()},
    {"LoPass", insertionTemplate_DYNAMIC_FILTER_LoPass.data()},
    {"Squish", insertionTemplate_DYNAMIC_FILTER_Squish.data()},
};

constexpr EffectTemplateValues insertionTemplate_AUTO_SYNTH_Echo = namedPreset(effectTypeAutoSynthParameterSpec, generatedPreset(effectTypeAutoSynthParameterSpec, 0), "Auto Synth", "Echo", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AUTO_SYNTH_SpaceWalking = namedPreset(effectTypeAutoSynthParameterSpec, insertionTemplate_AUTO_SYNTH_Echo, "Auto Synth", "Space Walking", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_AUTO_SYNTH_RobotoDelay = namedPreset(effectTypeAutoSynthParameterSpec, insertionTemplate_AUTO_SYNTH_Echo, "Auto Synth", "Roboto Delay", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_AUTO_SYNTH[3] = {
    {"Echo", insertionTemplate_AUTO_SYNTH_Echo.data()},
    {"Space Walking", insertionTemplate_AUTO_SYNTH_SpaceWalking.data()},
    {"Roboto Delay", insertionTemplate_AUTO_SYNTH_RobotoDelay.data()},
};

constexpr EffectTemplateValues insertionTemplate_ISOLATOR_MidOnly = namedPreset(effectTypeIsolatorParameterSpec, generatedPreset(effectTypeIsolatorParameterSpec, 0), "Isolator", "Mid Only", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_ISOLATOR_Near = namedPreset(effectTypeIsolatorParameterSpec, insertionTemplate_ISOLATOR_MidOnly, "Isolator", "Near", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_ISOLATOR_Flat = namedPreset(effectTypeIsolatorParameterSpec, insertionTemplate_ISOLATOR_MidOnly, "Isolator", "Flat", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_ISOLATOR[3] = {
    {"Mid Only", insertionTemplate_ISOLATOR_MidOnly.data()},
    {"Near", insertionTemplate_ISOLATOR_Near.data()},
    {"Flat", insertionTemplate_ISOLATOR_Flat.data()},
};

constexpr EffectTemplateValues insertionTemplate_SLICE_SliceBeat = namedPreset(effectTypeSliceParameterSpec, generatedPreset(effectTypeSliceParameterSpec, 0), "Slice", "Slice Beat", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_SLICE_8thPan = namedPreset(effectTypeSliceParameterSpec, insertionTemplate_SLICE_SliceBeat, "Slice", "8th Pan", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_SLICE_16thMute = namedPreset(effectTypeSliceParameterSpec, insertionTemplate_SLICE_SliceBeat, "Slice", "16th Mute", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_SLICE_Rock = namedPreset(effectTypeSliceParameterSpec, insertionTemplate_SLICE_SliceBeat, "Slice", "Rock", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_SLICE[4] = {
    {"Slice Beat", insertionTemplate_SLICE_SliceBeat.data()},
    {"8th Pan", insertionTemplate_SLICE_8thPan.data()},
    {"16th Mute", insertionTemplate_SLICE_16thMute.data()},
    {"Rock", insertionTemplate_SLICE_Rock.data()},
};

constexpr EffectTemplateValues insertionTemplate_TECH_MODULATION_StarTrain = namedPreset(effectTypeTechModulationParameterSpec, generatedPreset(effectTypeTechModulationParameterSpec, 0), "Tech Modulation", "Star Train", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TECH_MODULATION_Numerator = namedPreset(effectTypeTechModulationParameterSpec, insertionTemplate_TECH_MODULATION_StarTrain, "Tech Modulation", "Numerator", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TECH_MODULATION_ActiveDist = namedPreset(effectTypeTechModulationParameterSpec, insertionTemplate_TECH_MODULATION_StarTrain, "Tech Modulation", "Active Dist", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TECH_MODULATION_Astonish = namedPreset(effectTypeTechModulationParameterSpec, insertionTemplate_TECH_MODULATION_StarTrain, "Tech Modulation", "Astonish", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_TECH_MODULATION_DriftArmor = namedPreset(effectTypeTechModulationParameterSpec, insertionTemplate_TECH_MODULATION_StarTrain, "Tech Modulation", "Drift Armor", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_TECH_MODULATION[5] = {
    {"Star Train", insertionTemplate_TECH_MODULATION_StarTrain.data()},
    {"Numerator", insertionTemplate_TECH_MODULATION_Numerator.data()},
    {"Active Dist", insertionTemplate_TECH_MODULATION_ActiveDist.data()},
    {"Astonish", insertionTemplate_TECH_MODULATION_Astonish.data()},
    {"Drift Armor", insertionTemplate_TECH_MODULATION_DriftArmor.data()},
};

constexpr EffectTemplateValues insertionTemplate_QRT_EQ_500_Flat = namedPreset(effectTypeQRTEQ500ParameterSpec, generatedPreset(effectTypeQRTEQ500ParameterSpec, 0), "QRT EQ 500", "Flat", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_EQ_500_RadioSpeaker = namedPreset(effectTypeQRTEQ500ParameterSpec, insertionTemplate_QRT_EQ_500_Flat, "QRT EQ 500", "Radio Speaker", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_QRT_EQ_500_DanceBdSn = namedPreset(effectTypeQRTEQ500ParameterSpec, insertionTemplate_QRT_EQ_500_Flat, "QRT EQ 500", "Dance Bd & Sn", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_QRT_EQ_500[3] = {
    {"Flat", insertionTemplate_QRT_EQ_500_Flat.data()},
    {"Radio Speaker", insertionTemplate_QRT_EQ_500_RadioSpeaker.data()},
    {"Dance Bd & Sn", insertionTemplate_QRT_EQ_500_DanceBdSn.data()},
};

constexpr EffectTemplateValues insertionTemplate_HARMONIC_ENHANCER_Edge = namedPreset(effectTypeHarmonicEnhancerParameterSpec, generatedPreset(effectTypeHarmonicEnhancerParameterSpec, 0), "Harmonic Enhancer", "Edge", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_HARMONIC_ENHANCER_HiEdge = namedPreset(effectTypeHarmonicEnhancerParameterSpec, insertionTemplate_HARMONIC_ENHANCER_Edge, "Harmonic Enhancer", "Hi Edge", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_HARMONIC_ENHANCER_MidEdge = namedPreset(effectTypeHarmonicEnhancerParameterSpec, insertionTemplate_HARMONIC_ENHANCER_Edge, "Harmonic Enhancer", "Mid Edge", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_HARMONIC_ENHANCER[3] = {
    {"Edge", insertionTemplate_HARMONIC_ENHANCER_Edge.data()},
    {"Hi Edge", insertionTemplate_HARMONIC_ENHANCER_HiEdge.data()},
    {"Mid Edge", insertionTemplate_HARMONIC_ENHANCER_MidEdge.data()},
};

constexpr EffectTemplateValues insertionTemplate_TALKING_MODULATOR_Basic = namedPreset(effectTypeTalkingModulatorParameterSpec, generatedPreset(effectTypeTalkingModulatorParameterSpec, 0), "Talking Modulator", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_TALKING_MODULATOR[1] = {
    {"Basic", insertionTemplate_TALKING_MODULATOR_Basic.data()},
};

constexpr EffectTemplateValues insertionTemplate_DAMPER_RESONANCE_Basic = namedPreset(effectTypeDamperResonanceParameterSpec, generatedPreset(effectTypeDamperResonanceParameterSpec, 0), "Damper Resonance", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_DAMPER_RESONANCE[1] = {
    {"Basic", insertionTemplate_DAMPER_RESONANCE_Basic.data()},
};

constexpr EffectTemplateValues insertionTemplate_PITCH_CHANGE_Detune = namedPreset(effectTypePitchChangeParameterSpec, generatedPreset(effectTypePitchChangeParameterSpec, 0), "Pitch Change", "Detune", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_PITCH_CHANGE_OctEcho = namedPreset(effectTypePitchChangeParameterSpec, insertionTemplate_PITCH_CHANGE_Detune, "Pitch Change", "Oct Echo", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_PITCH_CHANGE_Octaver = namedPreset(effectTypePitchChangeParameterSpec, insertionTemplate_PITCH_CHANGE_Detune, "Pitch Change", "Octaver", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_PITCH_CHANGE_Plus4th = namedPreset(effectTypePitchChangeParameterSpec, insertionTemplate_PITCH_CHANGE_Detune, "Pitch Change", "Plus 4th", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_PITCH_CHANGE_Minus4th = namedPreset(effectTypePitchChangeParameterSpec, insertionTemplate_PITCH_CHANGE_Detune, "Pitch Change", "Minus 4th", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_PITCH_CHANGE_Oval = namedPreset(effectTypePitchChangeParameterSpec, insertionTemplate_PITCH_CHANGE_Detune, "Pitch Change", "Oval", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_PITCH_CHANGE_StepUp = namedPreset(effectTypePitchChangeParameterSpec, insertionTemplate_PITCH_CHANGE_Detune, "Pitch Change", "Step Up", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_PITCH_CHANGE_StepDown = namedPreset(effectTypePitchChangeParameterSpec, insertionTemplate_PITCH_CHANGE_Detune, "Pitch Change", "Step Down", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_PITCH_CHANGE[8] = {
    {"Detune", insertionTemplate_PITCH_CHANGE_Detune.data()},
    {"Oct Echo", insertionTemplate_PITCH_CHANGE_OctEcho.data()},
    {"Octaver", insertionTemplate_PITCH_CHANGE_Octaver.data()},
    {"Plus 4th", insertionTemplate_PITCH_CHANGE_Plus4th.data()},
    {"Minus 4th", insertionTemplate_PITCH_CHANGE_Minus4th.data()},
    {"Oval", insertionTemplate_PITCH_CHANGE_Oval.data()},
    {"Step Up", insertionTemplate_PITCH_CHANGE_StepUp.data()},
    {"Step Down", insertionTemplate_PITCH_CHANGE_StepDown.data()},
};

constexpr EffectTemplateValues insertionTemplate_EARLY_REFLECTION_Close = namedPreset(effectTypeEarlyReflectionParameterSpec, generatedPreset(effectTypeEarlyReflectionParameterSpec, 0), "Early Reflection", "Close", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_EARLY_REFLECTION_Far = namedPreset(effectTypeEarlyReflectionParameterSpec, insertionTemplate_EARLY_REFLECTION_Close, "Early Reflection", "Far", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_EARLY_REFLECTION_Reverse = namedPreset(effectTypeEarlyReflectionParameterSpec, insertionTemplate_EARLY_REFLECTION_Close, "Early Reflection", "Reverse", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_EARLY_REFLECTION_Gate = namedPreset(effectTypeEarlyReflectionParameterSpec, insertionTemplate_EARLY_REFLECTION_Close, "Early Reflection", "Gate", effectPresetNamedValues); // generated
constexpr EffectTemplateValues insertionTemplate_EARLY_REFLECTION_70sGate = namedPreset(effectTypeEarlyReflectionParameterSpec, insertionTemplate_EARLY_REFLECTION_Close, "Early Reflection", "70s Gate", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry insertionTemplate_EARLY_REFLECTION[5] = {
    {"Close", insertionTemplate_EARLY_REFLECTION_Close.data()},
    {"Far", insertionTemplate_EARLY_REFLECTION_Far.data()},
    {"Reverse", insertionTemplate_EARLY_REFLECTION_Reverse.data()},
    {"Gate", insertionTemplate_EARLY_REFLECTION_Gate.data()},
    {"70s Gate", insertionTemplate_EARLY_REFLECTION_70sGate.data()},
};

constexpr EffectTemplateValues masterTemplate_COMP_DISTORTION_DELAY_Hard1 = namedPreset(effectTypeCompDistortionDelayParameterSpec, generatedPreset(effectTypeCompDistortionDelayParameterSpec, 20), "Comp Distortion Delay", "Hard1", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_COMP_DISTORTION_DELAY_Hard2 = namedPreset(effectTypeCompDistortionDelayParameterSpec, masterTemplate_COMP_DISTORTION_DELAY_Hard1, "Comp Distortion Delay", "Hard2", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_COMP_DISTORTION_DELAY_Grunge = namedPreset(effectTypeCompDistortionDelayParameterSpec, masterTemplate_COMP_DISTORTION_DELAY_Hard1, "Comp Distortion Delay", "Grunge", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_COMP_DISTORTION_DELAY_Voodoo = namedPreset(effectTypeCompDistortionDelayParameterSpec, masterTemplate_COMP_DISTORTION_DELAY_Hard1, "Comp Distortion Delay", "Voodoo", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_COMP_DISTORTION_DELAY_Texas = namedPreset(effectTypeCompDistortionDelayParameterSpec, masterTemplate_COMP_DISTORTION_DELAY_Hard1, "Comp Distortion Delay", "Texas", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_COMP_DISTORTION_DELAY_Rockabilly = namedPreset(effectTypeCompDistortionDelayParameterSpec, masterTemplate_COMP_DISTORTION_DELAY_Hard1, "Comp Distortion Delay", "Rockabilly", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_COMP_DISTORTION_DELAY_LASession = namedPreset(effectTypeCompDistortionDelayParameterSpec, masterTemplate_COMP_DISTORTION_DELAY_Hard1, "Comp Distortion Delay", "LA Session", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_COMP_DISTORTION_DELAY_ThinTechno = namedPreset(effectTypeCompDistortionDelayParameterSpec, masterTemplate_COMP_DISTORTION_DELAY_Hard1, "Comp Distortion Delay", "Thin Techno", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry masterTemplate_COMP_DISTORTION_DELAY[8] = {
    {"Hard1", masterTemplate_COMP_DISTORTION_DELAY_Hard1.data()},
    {"Hard2", masterTemplate_COMP_DISTORTION_DELAY_Hard2.data()},
    {"Grunge", masterTemplate_COMP_DISTORTION_DELAY_Grunge.data()},
    {"Voodoo", masterTemplate_COMP_DISTORTION_DELAY_Voodoo.data()},
    {"Texas", masterTemplate_COMP_DISTORTION_DELAY_Texas.data()},
    {"Rockabilly", masterTemplate_COMP_DISTORTION_DELAY_Rockabilly.data()},
    {"LA Session", masterTemplate_COMP_DISTORTION_DELAY_LASession.data()},
    {"Thin Techno", masterTemplate_COMP_DISTORTION_DELAY_ThinTechno.data()},
};

constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_Basic = {61, 95, 1, 101, 96, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_CompSustainer = namedPreset(effectTypeQRTCompressor300ParameterSpec, masterTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Comp Sustainer", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_60sDrumKit = namedPreset(effectTypeQRTCompressor300ParameterSpec, masterTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "60sDrumKit", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_NaturalKick = namedPreset(effectTypeQRTCompressor300ParameterSpec, masterTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Natural Kick", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_OldPiano = namedPreset(effectTypeQRTCompressor300ParameterSpec, masterTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Old Piano", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_ValveToneBass = namedPreset(effectTypeQRTCompressor300ParameterSpec, masterTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Valve Tone Bass", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_HardBasic = namedPreset(effectTypeQRTCompressor300ParameterSpec, masterTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Hard Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_FastAtkBoost = namedPreset(effectTypeQRTCompressor300ParameterSpec, masterTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Fast Atk + Boost", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_SoftAtkBoost = namedPreset(effectTypeQRTCompressor300ParameterSpec, masterTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Soft Atk + Boost", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_AttackTight = namedPreset(effectTypeQRTCompressor300ParameterSpec, masterTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Attack & Tight", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_HardAtkBoost = namedPreset(effectTypeQRTCompressor300ParameterSpec, masterTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Hard Atk + Boost", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_VocalComp117x = namedPreset(effectTypeQRTCompressor300ParameterSpec, masterTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Vocal Comp 117x", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_Unplugged = namedPreset(effectTypeQRTCompressor300ParameterSpec, masterTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Unplugged", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_AttackComp = namedPreset(effectTypeQRTCompressor300ParameterSpec, masterTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Attack Comp", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_PunchyMaster = namedPreset(effectTypeQRTCompressor300ParameterSpec, masterTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Punchy Master", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_Pinched = namedPreset(effectTypeQRTCompressor300ParameterSpec, masterTemplate_QRT_COMPRESSOR_300_Basic, "QRT Compressor 300", "Pinched", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry masterTemplate_QRT_COMPRESSOR_300[16] = {
    {"Basic", masterTemplate_QRT_COMPRESSOR_300_Basic.data()},
    {"Comp Sustainer", masterTemplate_QRT_COMPRESSOR_300_CompSustainer.data()},
    {"60sDrumKit", masterTemplate_QRT_COMPRESSOR_300_60sDrumKit.data()},
    {"Natural Kick", masterTemplate_QRT_COMPRESSOR_300_NaturalKick.data()},
    {"Old Piano", masterTemplate_QRT_COMPRESSOR_300_OldPiano.data()},
    {"Valve Tone Bass", masterTemplate_QRT_COMPRESSOR_300_ValveToneBass.data()},
    {"Hard Basic", masterTemplate_QRT_COMPRESSOR_300_HardBasic.data()},
    {"Fast Atk + Boost", masterTemplate_QRT_COMPRESSOR_300_FastAtkBoost.data()},
    {"Soft Atk + Boost", masterTemplate_QRT_COMPRESSOR_300_SoftAtkBoost.data()},
    {"Attack & Tight", masterTemplate_QRT_COMPRESSOR_300_AttackTight.data()},
    {"Hard Atk + Boost", masterTemplate_QRT_COMPRESSOR_300_HardAtkBoost.data()},
    {"Vocal Comp 117x", masterTemplate_QRT_COMPRESSOR_300_VocalComp117x.data()},
    {"Unplugged", masterTemplate_QRT_COMPRESSOR_300_Unplugged.data()},
    {"Attack Comp", masterTemplate_QRT_COMPRESSOR_300_AttackComp.data()},
    {"Punchy Master", masterTemplate_QRT_COMPRESSOR_300_PunchyMaster.data()},
    {"Pinched", masterTemplate_QRT_COMPRESSOR_300_Pinched.data()},
};

constexpr EffectTemplateValues masterTemplate_MULTI_BAND_COMP_Basic = {16, 90, 3, 41, 15, 84, 3, 40, 4, 84, 3, 40, 52, 96, 6, 0};
constexpr EffectTemplateValues masterTemplate_MULTI_BAND_COMP_Maximizer = withLowerThresholds(insertionTemplate_MULTI_BAND_COMP_Maximizer); // generated
constexpr EffectTemplateValues masterTemplate_MULTI_BAND_COMP_Wild = withLowerThresholds(insertionTemplate_MULTI_BAND_COMP_Wild); // generated
constexpr EffectTemplateValues masterTemplate_MULTI_BAND_COMP_Attacky = withLowerThresholds(insertionTemplate_MULTI_BAND_COMP_Attacky); // generated
constexpr EffectTemplateValues masterTemplate_MULTI_BAND_COMP_Hard = withLowerThresholds(insertionTemplate_MULTI_BAND_COMP_Hard); // generated
constexpr EffectTemplateValues masterTemplate_MULTI_BAND_COMP_HipClub = withLowerThresholds(insertionTemplate_MULTI_BAND_COMP_HipClub); // generated
constexpr EffectTemplateValues masterTemplate_MULTI_BAND_COMP_SlapBassch = withLowerThresholds(insertionTemplate_MULTI_BAND_COMP_SlapBassch); // generated
constexpr EffectTemplateEntry masterTemplate_MULTI_BAND_COMP[7] = {
    {"Basic", masterTemplate_MULTI_BAND_COMP_Basic.data()},
    {"Maximizer", masterTemplate_MULTI_BAND_COMP_Maximizer.data()},
    {"Wild", masterTemplate_MULTI_BAND_COMP_Wild.data()},
    {"Attacky", masterTemplate_MULTI_BAND_COMP_Attacky.data()},
    {"Hard", masterTemplate_MULTI_BAND_COMP_Hard.data()},
    {"Hip Club", masterTemplate_MULTI_BAND_COMP_HipClub.data()},
    {"Slap Bass(ch)", masterTemplate_MULTI_BAND_COMP_SlapBassch.data()},
};

constexpr EffectTemplateValues masterTemplate_DYNAMIC_FILTER_Basic = namedPreset(effectTypeDynamicFilterParameterSpec, generatedPreset(effectTypeDynamicFilterParameterSpec, 20), "Dynamic Filter", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_DYNAMIC_FILTER_HiPass = namedPreset(effectTypeDynamicFilterParameterSpec, masterTemplate_DYNAMIC_FILTER_Basic, "Dynamic Filter", "HiPass", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_DYNAMIC_FILTER_LoPass = namedPreset(effectTypeDynamicFilterParameterSpec, masterTemplate_DYNAMIC_FILTER_Basic, "Dynamic Filter", "LoPass", effectPresetNamedValues); // generated
constexpr EffectTemplateValues masterTemplate_DYNAMIC_FILTER_Squish = namedPreset(effectTypeDynamicFilterParameterSpec, masterTemplate_DYNAMIC_FILTER_Basic, "Dynamic Filter", "Squish", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry masterTemplate_DYNAMIC_FILTER[4] = {
    {"Basic", masterTemplate_DYNAMIC_FILTER_Basic.data()},
    {"HiPass", masterTemplate_DYNAMIC_FILTER_HiPass.data()},
    {"LoPass", masterTemplate_DYNAMIC_FILTER_LoPass.data()},
    {"Squish", masterTemplate_DYNAMIC_FILTER_Squish.data()},
};

constexpr EffectTemplateValues reverbTemplate_NONE_EFFECT_NoTemplate{};
constexpr EffectTemplateEntry reverbTemplate_NONE_EFFECT[1] = {
    {"No Template", reverbTemplate_NONE_EFFECT_NoTemplate.data()},
};

constexpr EffectTemplateValues reverbTemplate_NIMBRA_HALL_Basic = {32, 10, 43, 13, 49, 29, 8, 7, 55, 0, 0, 0, 0, 0, 0, 0};
constexpr EffectTemplateValues reverbTemplate_NIMBRA_HALL_SmallHall = namedPreset(reverbTypeNIMBRAHallParameterSpec, reverbTemplate_NIMBRA_HALL_Basic, "NIMBRA Hall", "Small Hall", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_NIMBRA_HALL_Clean = namedPreset(reverbTypeNIMBRAHallParameterSpec, reverbTemplate_NIMBRA_HALL_Basic, "NIMBRA Hall", "Clean", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_NIMBRA_HALL_Church = namedPreset(reverbTypeNIMBRAHallParameterSpec, reverbTemplate_NIMBRA_HALL_Basic, "NIMBRA Hall", "Church", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_NIMBRA_HALL_BrightHall = namedPreset(reverbTypeNIMBRAHallParameterSpec, reverbTemplate_NIMBRA_HALL_Basic, "NIMBRA Hall", "Bright Hall", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry reverbTemplate_NIMBRA_HALL[5] = {
    {"Basic", reverbTemplate_NIMBRA_HALL_Basic.data()},
    {"Small Hall", reverbTemplate_NIMBRA_HALL_SmallHall.data()},
    {"Clean", reverbTemplate_NIMBRA_HALL_Clean.data()},
    {"Church", reverbTemplate_NIMBRA_HALL_Church.data()},
    {"Bright Hall", reverbTemplate_NIMBRA_HALL_BrightHall.data()},
};

constexpr EffectTemplateValues reverbTemplate_T9_HALL_Basic = namedPreset(reverbTypeT9HallParameterSpec, generatedPreset(reverbTypeT9HallParameterSpec, 0), "T9 Hall", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_T9_HALL_BigHall = namedPreset(reverbTypeT9HallParameterSpec, reverbTemplate_T9_HALL_Basic, "T9 Hall", "Big Hall", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_T9_HALL_Backstage = namedPreset(reverbTypeT9HallParameterSpec, reverbTemplate_T9_HALL_Basic, "T9 Hall", "Backstage", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_T9_HALL_Ballad = namedPreset(reverbTypeT9HallParameterSpec, reverbTemplate_T9_HALL_Basic, "T9 Hall", "Ballad", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_T9_HALL_Light = namedPreset(reverbTypeT9HallParameterSpec, reverbTemplate_T9_HALL_Basic, "T9 Hall", "Light", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry reverbTemplate_T9_HALL[5] = {
    {"Basic", reverbTemplate_T9_HALL_Basic.data()},
    {"Big Hall", reverbTemplate_T9_HALL_BigHall.data()},
    {"Backstage", reverbTemplate_T9_HALL_Backstage.data()},
    {"Ballad", reverbTemplate_T9_HALL_Ballad.data()},
    {"Light", reverbTemplate_T9_HALL_Light.data()},
};

constexpr EffectTemplateValues reverbTemplate_NIMBRA_ROOM_Basic = namedPreset(reverbTypeNIMBRARoomParameterSpec, generatedPreset(reverbTypeNIMBRARoomParameterSpec, 0), "NIMBRA Room", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_NIMBRA_ROOM_Basement = namedPreset(reverbTypeNIMBRARoomParameterSpec, reverbTemplate_NIMBRA_ROOM_Basic, "NIMBRA Room", "Basement", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_NIMBRA_ROOM_Garage = namedPreset(reverbTypeNIMBRARoomParameterSpec, reverbTemplate_NIMBRA_ROOM_Basic, "NIMBRA Room", "Garage", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_NIMBRA_ROOM_Bedroom = namedPreset(reverbTypeNIMBRARoomParameterSpec, reverbTemplate_NIMBRA_ROOM_Basic, "NIMBRA Room", "Bedroom", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry reverbTemplate_NIMBRA_ROOM[4] = {
    {"Basic", reverbTemplate_NIMBRA_ROOM_Basic.data()},
    {"Basement", reverbTemplate_NIMBRA_ROOM_Basement.data()},
    {"Garage", reverbTemplate_NIMBRA_ROOM_Garage.data()},
    {"Bedroom", reverbTemplate_NIMBRA_ROOM_Bedroom.data()},
};

constexpr EffectTemplateValues reverbTemplate_T9_ROOM_Basic = namedPreset(reverbTypeT9RoomParameterSpec, generatedPreset(reverbTypeT9RoomParameterSpec, 0), "T9 Room", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_T9_ROOM_Open = namedPreset(reverbTypeT9RoomParameterSpec, reverbTemplate_T9_ROOM_Basic, "T9 Room", "Open", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_T9_ROOM_Wide = namedPreset(reverbTypeT9RoomParameterSpec, reverbTemplate_T9_ROOM_Basic, "T9 Room", "Wide", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_T9_ROOM_Tight = namedPreset(reverbTypeT9RoomParameterSpec, reverbTemplate_T9_ROOM_Basic, "T9 Room", "Tight", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry reverbTemplate_T9_ROOM[4] = {
    {"Basic", reverbTemplate_T9_ROOM_Basic.data()},
    {"Open", reverbTemplate_T9_ROOM_Open.data()},
    {"Wide", reverbTemplate_T9_ROOM_Wide.data()},
    {"Tight", reverbTemplate_T9_ROOM_Tight.data()},
};

constexpr EffectTemplateValues reverbTemplate_T9_PLATE_Basic = namedPreset(reverbTypeT9PlateParameterSpec, generatedPreset(reverbTypeT9PlateParameterSpec, 0), "T9 Plate", "Basic", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_T9_PLATE_BrightVocal = namedPreset(reverbTypeT9PlateParameterSpec, reverbTemplate_T9_PLATE_Basic, "T9 Plate", "Bright Vocal", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_T9_PLATE_SmoothVocal = namedPreset(reverbTypeT9PlateParameterSpec, reverbTemplate_T9_PLATE_Basic, "T9 Plate", "Smooth Vocal", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_T9_PLATE_ShortBright = namedPreset(reverbTypeT9PlateParameterSpec, reverbTemplate_T9_PLATE_Basic, "T9 Plate", "Short Bright", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_T9_PLATE_MetalSplash = namedPreset(reverbTypeT9PlateParameterSpec, reverbTemplate_T9_PLATE_Basic, "T9 Plate", "Metal Splash", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry reverbTemplate_T9_PLATE[5] = {
    {"Basic", reverbTemplate_T9_PLATE_Basic.data()},
    {"Bright Vocal", reverbTemplate_T9_PLATE_BrightVocal.data()},
    {"Smooth Vocal", reverbTemplate_T9_PLATE_SmoothVocal.data()},
    {"Short Bright", reverbTemplate_T9_PLATE_ShortBright.data()},
    {"Metal Splash", reverbTemplate_T9_PLATE_MetalSplash.data()},
};

constexpr EffectTemplateValues reverbTemplate_SPACE_SIMULATOR_Tunnel = namedPreset(reverbTypeSpaceSimulatorParameterSpec, generatedPreset(reverbTypeSpaceSimulatorParameterSpec, 0), "Space Simulator", "Tunnel", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_SPACE_SIMULATOR_Basement = namedPreset(reverbTypeSpaceSimulatorParameterSpec, reverbTemplate_SPACE_SIMULATOR_Tunnel, "Space Simulator", "Basement", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_SPACE_SIMULATOR_Canyon = namedPreset(reverbTypeSpaceSimulatorParameterSpec, reverbTemplate_SPACE_SIMULATOR_Tunnel, "Space Simulator", "Canyon", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_SPACE_SIMULATOR_WhiteRoom = namedPreset(reverbTypeSpaceSimulatorParameterSpec, reverbTemplate_SPACE_SIMULATOR_Tunnel, "Space Simulator", "White Room", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_SPACE_SIMULATOR_SmallRoom = namedPreset(reverbTypeSpaceSimulatorParameterSpec, reverbTemplate_SPACE_SIMULATOR_Tunnel, "Space Simulator", "Small Room", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_SPACE_SIMULATOR_LiveRoom = namedPreset(reverbTypeSpaceSimulatorParameterSpec, reverbTemplate_SPACE_SIMULATOR_Tunnel, "Space Simulator", "Live Room", effectPresetNamedValues); // generated
constexpr EffectTemplateValues reverbTemplate_SPACE_SIMULATOR_3Walls = namedPreset(reverbTypeSpaceSimulatorParameterSpec, reverbTemplate_SPACE_SIMULATOR_Tunnel, "Space Simulator", "3 Walls", effectPresetNamedValues); // generated
constexpr EffectTemplateEntry reverbTemplate_SPACE_SIMULATOR[7] = {
    {"Tunnel", reverbTemplate_SPACE_SIMULATOR_Tunnel.data()},
    {"Basement", reverbTemplate_SPACE_SIMULATOR_Basement.data()},
    {"Canyon", reverbTemplate_SPACE_SIMULATOR_Canyon.data()},
    {"White Room", reverbTemplate_SPACE_SIMULATOR_WhiteRoom.data()},
    {"Small Room", reverbTemplate_SPACE_SIMULATOR_SmallRoom.data()},
    {"Live Room", reverbTemplate_SPACE_SIMULATOR_LiveRoom.data()},
    {"3 Walls", reverbTemplate_SPACE_SIMULATOR_3Walls.data()},
};

constexpr EffectTemplateValuesL insertionLTemplate_THRU_Empty{};
constexpr EffectTemplateEntry insertionLTemplate_THRU[1] = {
    {"---", insertionLTemplate_THRU_Empty.data()},
};

constexpr EffectTemplateValuesL insertionLTemplate_VOCODER_Basic = {64, 64, 9, 14, 1, 82, 55, 64, 0, 127, 127, 127, 0, 96, 60, 60, 60, 60, 64, 64, 68, 72, 76, 76, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr EffectTemplateEntry insertionLTemplate_VOCODER[1] = {
    {"Basic", insertionLTemplate_VOCODER_Basic.data()},
};

// ---- Types, numbers and categories ----

constexpr EffectTypeEntry masterParameterSpecTable[masterTypeSum] = {
    {"Delay LR Stereo", effectTypeDelayLRStereoParameterSpec.data(), insertionTemplate_DELAY_LR_STEREO, std::size(insertionTemplate_DELAY_LR_STEREO)},
    {"Comp Distortion Delay", effectTypeCompDistortionDelayParameterSpec.data(), masterTemplate_COMP_DISTORTION_DELAY, std::size(masterTemplate_COMP_DISTORTION_DELAY)},
    {"QRT Compressor 300", effectTypeQRTCompressor300ParameterSpec.data(), masterTemplate_QRT_COMPRESSOR_300, std::size(masterTemplate_QRT_COMPRESSOR_300)},
    {"Multi Band Comp", effectTypeMultiBandCompParameterSpec.data(), masterTemplate_MULTI_BAND_COMP, std::size(masterTemplate_MULTI_BAND_COMP)},
    {"Lo-Fi", effectTypeLoFiParameterSpec.data(), insertionTemplate_LO_FI, std::size(insertionTemplate_LO_FI)},
    {"Ring Modulator", effectTypeRingModulatorParameterSpec.data(), insertionTemplate_RING_MODULATOR, std::size(insertionTemplate_RING_MODULATOR)},
    {"Dynamic Filter", effectTypeDynamicFilterParameterSpec.data(), masterTemplate_DYNAMIC_FILTER, std::size(masterTemplate_DYNAMIC_FILTER)},
    {"Isolator", effectTypeIsolatorParameterSpec.data(), insertionTemplate_ISOLATOR, std::size(insertionTemplate_ISOLATOR)},
    {"Slice", effectTypeSliceParameterSpec.data(), insertionTemplate_SLICE, std::size(insertionTemplate_SLICE)},
};
constexpr EffectBankPair masterTypeTable[masterTypeSum] = {
    {2, 72}, {7, 48}, {8, 0}, {8, 32}, {11, 0}, {12, 0}, {12, 32}, {12, 64}, {12, 80},
};
constexpr EffectCategoryEntry masterCategoryTable[masterCategorySum] = {
    {"Delay", "Dly", 0},
    {"Distortion", "Dst", 1},
    {"Compressor", "Cmp", 2},
    {"Lo-Fi", "L-F", 4},
    {"Tech", "Tec", 5},
};
static_assert(std::size(masterParameterSpecTable) == masterTypeSum);
static_assert(isWellFormedFamily(masterParameterSpecTable, masterTypeSum, masterCategoryTable, masterCategorySum, EffectParameterSum));

constexpr EffectTypeEntry reverbParameterSpecTable[reverbTypeSum] = {
    {"No Effect", reverbTypeNoEffectParameterSpec.data(), reverbTemplate_NONE_EFFECT, std::size(reverbTemplate_NONE_EFFECT)},
    {"NIMBRA Hall", reverbTypeNIMBRAHallParameterSpec.data(), reverbTemplate_NIMBRA_HALL, std::size(reverbTemplate_NIMBRA_HALL)},
    {"T9 Hall", reverbTypeT9HallParameterSpec.data(), reverbTemplate_T9_HALL, std::size(reverbTemplate_T9_HALL)},
    {"TVX Hall", reverbTypeTVXHallParameterSpec.data(), insertionTemplate_TVX_HALL, std::size(insertionTemplate_TVX_HALL)},
    {"NIMBRA Room", reverbTypeNIMBRARoomParameterSpec.data(), reverbTemplate_NIMBRA_ROOM, std::size(reverbTemplate_NIMBRA_ROOM)},
    {"T9 Room", reverbTypeT9RoomParameterSpec.data(), reverbTemplate_T9_ROOM, std::size(reverbTemplate_T9_ROOM)},
    {"TVX Room", reverbTypeTVXRoomParameterSpec.data(), insertionTemplate_TVX_ROOM, std::size(insertionTemplate_TVX_ROOM)},
    {"T9 Plate", reverbTypeT9PlateParameterSpec.data(), reverbTemplate_T9_PLATE, std::size(reverbTemplate_T9_PLATE)},
    {"TVX Stage", reverbTypeTVXStageParameterSpec.data(), insertionTemplate_TVX_STAGE, std::size(insertionTemplate_TVX_STAGE)},
    {"Space Simulator", reverbTypeSpaceSimulatorParameterSpec.data(), reverbTemplate_SPACE_SIMULATOR, std::size(reverbTemplate_SPACE_SIMULATOR)},
};
constexpr EffectBankPair reverbTypeTable[reverbTypeSum] = {
    {0, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 16}, {1, 17}, {1, 18}, {1, 32}, {1, 48}, {1, 64},
};
constexpr EffectCategoryEntry reverbCategoryTable[reverbCategorySum] = {
    {"---", "---", 0},
    {"Reverb", "Rev", 1},
};
static_assert(std::size(reverbParameterSpecTable) == reverbTypeSum);
static_assert(isWellFormedFamily(reverbParameterSpecTable, reverbTypeSum, reverbCategoryTable, reverbCategorySum, EffectParameterSum));

constexpr EffectTypeEntry chorusParameterSpecTable[chorusTypeSum] = {
    {"No Effect", chorusTypeNoEffectParameterSpec.data(), insertionTemplate_THRU, std::size(insertionTemplate_THRU)},
    {"TVX Hall", chorusTypeTVXHallParameterSpec.data(), insertionTemplate_TVX_HALL, std::size(insertionTemplate_TVX_HALL)},
    {"TVX Room", chorusTypeTVXRoomParameterSpec.data(), insertionTemplate_TVX_ROOM, std::size(insertionTemplate_TVX_ROOM)},
    {"TVX Stage", chorusTypeTVXStageParameterSpec.data(), insertionTemplate_TVX_STAGE, std::size(insertionTemplate_TVX_STAGE)},
    {"Cross Delay", chorusTypeCrossDelayParameterSpec.data(), insertionTemplate_CROSS_DELAY, std::size(insertionTemplate_CROSS_DELAY)},
    {"Tempo Cross Delay", chorusTypeTempoCrossDelayParameterSpec.data(), insertionTemplate_TEMPO_CROSS_DELAY, std::size(insertionTemplate_TEMPO_CROSS_DELAY)},
    {"Tempo Delay Mono", chorusTypeTempoDelayMonoParameterSpec.data(), insertionTemplate_TEMPO_DELAY_MONO, std::size(insertionTemplate_TEMPO_DELAY_MONO)},
    {"Tempo Delay Stereo", chorusTypeTempoDelayStereoParameterSpec.data(), insertionTemplate_TEMPO_DELAY_STEREO, std::size(insertionTemplate_TEMPO_DELAY_STEREO)},
    {"Delay LR", chorusTypeDelayLRParameterSpec.data(), insertionTemplate_DELAY_LR, std::size(insertionTemplate_DELAY_LR)},
    {"Delay LCR", chorusTypeDelayLCRParameterSpec.data(), insertionTemplate_DELAY_LCR, std::size(insertionTemplate_DELAY_LCR)},
    {"Delay LR Stereo", chorusTypeDelayLRStereoParameterSpec.data(), insertionTemplate_DELAY_LR_STEREO, std::size(insertionTemplate_DELAY_LR_STEREO)},
    {"G Chorus", chorusTypeGChorusParameterSpec.data(), insertionTemplate_G_CHORUS, std::size(insertionTemplate_G_CHORUS)},
    {"2 Modulator", chorusType2ModulatorParameterSpec.data(), insertionTemplate_2_MODULATOR, std::size(insertionTemplate_2_MODULATOR)},
    {"TVX Chorus", chorusTypeTVXChorusParameterSpec.data(), insertionTemplate_TVX_CHORUS, std::size(insertionTemplate_TVX_CHORUS)},
    {"Symphonic", chorusTypeSymphonicParameterSpec.data(), insertionTemplate_SYMPHONIC, std::size(insertionTemplate_SYMPHONIC)},
    {"Ensemble Detune", chorusTypeEnsembleDetuneParameterSpec.data(), insertionTemplate_ENSEMBLE_DETUNE, std::size(insertionTemplate_ENSEMBLE_DETUNE)},
    {"QRT Flanger", chorusTypeQRTFlangerParameterSpec.data(), insertionTemplate_QRT_FLANGER, std::size(insertionTemplate_QRT_FLANGER)},
    {"Classic Flanger", chorusTypeClassicFlangerParameterSpec.data(), insertionTemplate_CLASSIC_FLANGER, std::size(insertionTemplate_CLASSIC_FLANGER)},
    {"Tempo Flanger", chorusTypeTempoFlangerParameterSpec.data(), insertionTemplate_TEMPO_FLANGER, std::size(insertionTemplate_TEMPO_FLANGER)},
    {"QRT Phaser Mono", chorusTypeQRTPhaserMonoParameterSpec.data(), insertionTemplate_QRT_PHASER_MONO, std::size(insertionTemplate_QRT_PHASER_MONO)},
    {"QRT Phaser Stereo", chorusTypeQRTPhaserStereoParameterSpec.data(), insertionTemplate_QRT_PHASER_STEREO, std::size(insertionTemplate_QRT_PHASER_STEREO)},
    {"Tempo Phaser", chorusTypeTempoPhaserParameterSpec.data(), insertionTemplate_TEMPO_PHASER, std::size(insertionTemplate_TEMPO_PHASER)},
    {"Early Reflection", chorusTypeEarlyReflectionParameterSpec.data(), insertionTemplate_EARLY_REFLECTION, std::size(insertionTemplate_EARLY_REFLECTION)},
};
constexpr EffectBankPair chorusTypeTable[chorusTypeSum] = {
    {0, 0}, {1, 2}, {1, 18}, {1, 48}, {2, 0}, {2, 16}, {2, 32}, {2, 40}, {2, 64}, {2, 80}, {2, 72}, {3, 0}, {3, 16}, {3, 32}, {3, 48}, {3, 64}, {4, 0}, {4, 16}, {4, 32}, {5, 0}, {5, 16}, {5, 32}, {13, 80},
};
constexpr EffectCategoryEntry chorusCategoryTable[chorusCategorySum] = {
    {"---", "---", 0},
    {"Reverb", "Rev", 1},
    {"Delay", "Dly", 4},
    {"Chorus", "Cho", 11},
    {"Flanger", "Flg", 16},
    {"Phaser", "Pha", 19},
    {"Misc", "Msc", 22},
};
static_assert(std::size(chorusParameterSpecTable) == chorusTypeSum);
static_assert(isWellFormedFamily(chorusParameterSpecTable, chorusTypeSum, chorusCategoryTable, chorusCategorySum, EffectParameterSum));

constexpr EffectTypeEntry insertionParameterSpecTable[insertionTypeSum] = {
    {"Thru", effectTypeThruParameterSpec.data(), insertionTemplate_THRU, std::size(insertionTemplate_THRU)},
    {"TVX Hall", effectTypeTVXHallParameterSpec.data(), insertionTemplate_TVX_HALL, std::size(insertionTemplate_TVX_HALL)},
    {"TVX Room", effectTypeTVXRoomParameterSpec.data(), insertionTemplate_TVX_ROOM, std::size(insertionTemplate_TVX_ROOM)},
    {"TVX Stage", effectTypeTVXStageParameterSpec.data(), insertionTemplate_TVX_STAGE, std::size(insertionTemplate_TVX_STAGE)},
    {"Cross Delay", effectTypeCrossDelayParameterSpec.data(), insertionTemplate_CROSS_DELAY, std::size(insertionTemplate_CROSS_DELAY)},
    {"Tempo Cross Delay", effectTypeTempoCrossDelayParameterSpec.data(), insertionTemplate_TEMPO_CROSS_DELAY, std::size(insertionTemplate_TEMPO_CROSS_DELAY)},
    {"Tempo Delay Mono", effectTypeTempoDelayMonoParameterSpec.data(), insertionTemplate_TEMPO_DELAY_MONO, std::size(insertionTemplate_TEMPO_DELAY_MONO)},
    {"Tempo Delay Stereo", effectTypeTempoDelayStereoParameterSpec.data(), insertionTemplate_TEMPO_DELAY_STEREO, std::size(insertionTemplate_TEMPO_DELAY_STEREO)},
    {"Control Delay", effectTypeControlDelayParameterSpec.data(), insertionTemplate_CONTROL_DELAY, std::size(insertionTemplate_CONTROL_DELAY)},
    {"Delay LR", effectTypeDelayLRParameterSpec.data(), insertionTemplate_DELAY_LR, std::size(insertionTemplate_DELAY_LR)},
    {"Delay LCR", effectTypeDelayLCRParameterSpec.data(), insertionTemplate_DELAY_LCR, std::size(insertionTemplate_DELAY_LCR)},
    {"Delay LR Stereo", effectTypeDelayLRStereoParameterSpec.data(), insertionTemplate_DELAY_LR_STEREO, std::size(insertionTemplate_DELAY_LR_STEREO)},
    {"G Chorus", effectTypeGChorusParameterSpec.data(), insertionTemplate_G_CHORUS, std::size(insertionTemplate_G_CHORUS)},
    {"2 Modulator", effectType2ModulatorParameterSpec.data(), insertionTemplate_2_MODULATOR, std::size(insertionTemplate_2_MODULATOR)},
    {"TVX Chorus", effectTypeTVXChorusParameterSpec.data(), insertionTemplate_TVX_CHORUS, std::size(insertionTemplate_TVX_CHORUS)},
    {"Symphonic", effectTypeSymphonicParameterSpec.data(), insertionTemplate_SYMPHONIC, std::size(insertionTemplate_SYMPHONIC)},
    {"Ensemble Detune", effectTypeEnsembleDetuneParameterSpec.data(), insertionTemplate_ENSEMBLE_DETUNE, std::size(insertionTemplate_ENSEMBLE_DETUNE)},
    {"QRT Flanger", effectTypeQRTFlangerParameterSpec.data(), insertionTemplate_QRT_FLANGER, std::size(insertionTemplate_QRT_FLANGER)},
    {"Classic Flanger", effectTypeClassicFlangerParameterSpec.data(), insertionTemplate_CLASSIC_FLANGER, std::size(insertionTemplate_CLASSIC_FLANGER)},
    {"Tempo Flanger", effectTypeTempoFlangerParameterSpec.data(), insertionTemplate_TEMPO_FLANGER, std::size(insertionTemplate_TEMPO_FLANGER)},
    {"Dynamic Flanger", effectTypeDynamicFlangerParameterSpec.data(), insertionTemplate_DYNAMIC_FLANGER, std::size(insertionTemplate_DYNAMIC_FLANGER)},
    {"QRT Phaser Mono", effectTypeQRTPhaserMonoParameterSpec.data(), insertionTemplate_QRT_PHASER_MONO, std::size(insertionTemplate_QRT_PHASER_MONO)},
    {"QRT Phaser Stereo", effectTypeQRTPhaserStereoParameterSpec.data(), insertionTemplate_QRT_PHASER_STEREO, std::size(insertionTemplate_QRT_PHASER_STEREO)},
    {"Tempo Phaser", effectTypeTempoPhaserParameterSpec.data(), insertionTemplate_TEMPO_PHASER, std::size(insertionTemplate_TEMPO_PHASER)},
    {"Dynamic Phaser", effectTypeDynamicPhaserParameterSpec.data(), insertionTemplate_DYNAMIC_PHASER, std::size(insertionTemplate_DYNAMIC_PHASER)},
    {"Auto Pan", effectTypeAutoPanParameterSpec.data(), insertionTemplate_AUTO_PAN, std::size(insertionTemplate_AUTO_PAN)},
    {"Tremolo", effectTypeTremoloParameterSpec.data(), insertionTemplate_TREMOLO, std::size(insertionTemplate_TREMOLO)},
    {"Rotary Speaker", effectTypeRotarySpeakerParameterSpec.data(), insertionTemplate_ROTARY_SPEAKER, std::size(insertionTemplate_ROTARY_SPEAKER)},
    {"AMP Simulator 1", effectTypeAMPSimulator1ParameterSpec.data(), insertionTemplate_AMP_SIMULATOR_1, std::size(insertionTemplate_AMP_SIMULATOR_1)},
    {"AMP Simulator 2", effectTypeAMPSimulator2ParameterSpec.data(), insertionTemplate_AMP_SIMULATOR_2, std::size(insertionTemplate_AMP_SIMULATOR_2)},
    {"Comp Distortion", effectTypeCompDistortionParameterSpec.data(), insertionTemplate_COMP_DISTORTION, std::size(insertionTemplate_COMP_DISTORTION)},
    {"Comp Distortion Delay", effectTypeCompDistortionDelayParameterSpec.data(), insertionTemplate_COMP_DISTORTION_DELAY, std::size(insertionTemplate_COMP_DISTORTION_DELAY)},
    {"QRT Compressor 300", effectTypeQRTCompressor300ParameterSpec.data(), insertionTemplate_QRT_COMPRESSOR_300, std::size(insertionTemplate_QRT_COMPRESSOR_300)},
    {"Classic Compressor", effectTypeClassicCompressorParameterSpec.data(), insertionTemplate_CLASSIC_COMPRESSOR, std::size(insertionTemplate_CLASSIC_COMPRESSOR)},
    {"Multi Band Comp", effectTypeMultiBandCompParameterSpec.data(), insertionTemplate_MULTI_BAND_COMP, std::size(insertionTemplate_MULTI_BAND_COMP)},
    {"QRT Auto Wah", effectTypeQRTAutoWahParameterSpec.data(), insertionTemplate_QRT_AUTO_WAH, std::size(insertionTemplate_QRT_AUTO_WAH)},
    {"QRT Touch Wah", effectTypeQRTTouchWahParameterSpec.data(), insertionTemplate_QRT_TOUCH_WAH, std::size(insertionTemplate_QRT_TOUCH_WAH)},
    {"QRT Pedal Wah", effectTypeQRTPedalWahParameterSpec.data(), insertionTemplate_QRT_PEDAL_WAH, std::size(insertionTemplate_QRT_PEDAL_WAH)},
    {"Lo-Fi", effectTypeLoFiParameterSpec.data(), insertionTemplate_LO_FI, std::size(insertionTemplate_LO_FI)},
    {"Noisy", effectTypeNoisyParameterSpec.data(), insertionTemplate_NOISY, std::size(insertionTemplate_NOISY)},
    {"Digital Turntable", effectTypeDigitalTurntableParameterSpec.data(), insertionTemplate_DIGITAL_TURNTABLE, std::size(insertionTemplate_DIGITAL_TURNTABLE)},
    {"Ring Modulator", effectTypeRingModulatorParameterSpec.data(), insertionTemplate_RING_MODULATOR, std::size(insertionTemplate_RING_MODULATOR)},
    {"Dynamic Ring Modulator", effectTypeDynamicRingModulatorParameterSpec.data(), insertionTemplate_DYNAMIC_RING_MODULATOR, std::size(insertionTemplate_DYNAMIC_RING_MODULATOR)},
    {"Dynamic Filter", effectTypeDynamicFilterParameterSpec.data(), insertionTemplate_DYNAMIC_FILTER, std::size(insertionTemplate_DYNAMIC_FILTER)},
    {"Auto Synth", effectTypeAutoSynthParameterSpec.data(), insertionTemplate_AUTO_SYNTH, std::size(insertionTemplate_AUTO_SYNTH)},
    {"Isolator", effectTypeIsolatorParameterSpec.data(), insertionTemplate_ISOLATOR, std::size(insertionTemplate_ISOLATOR)},
    {"Slice", effectTypeSliceParameterSpec.data(), insertionTemplate_SLICE, std::size(insertionTemplate_SLICE)},
    {"Tech Modulation", effectTypeTechModulationParameterSpec.data(), insertionTemplate_TECH_MODULATION, std::size(insertionTemplate_TECH_MODULATION)},
    {"QRT EQ 500", effectTypeQRTEQ500ParameterSpec.data(), insertionTemplate_QRT_EQ_500, std::size(insertionTemplate_QRT_EQ_500)},
    {"Harmonic Enhancer", effectTypeHarmonicEnhancerParameterSpec.data(), insertionTemplate_HARMONIC_ENHANCER, std::size(insertionTemplate_HARMONIC_ENHANCER)},
    {"Talking Modulator", effectTypeTalkingModulatorParameterSpec.data(), insertionTemplate_TALKING_MODULATOR, std::size(insertionTemplate_TALKING_MODULATOR)},
    {"Damper Resonance", effectTypeDamperResonanceParameterSpec.data(), insertionTemplate_DAMPER_RESONANCE, std::size(insertionTemplate_DAMPER_RESONANCE)},
    {"Pitch Change", effectTypePitchChangeParameterSpec.data(), insertionTemplate_PITCH_CHANGE, std::size(insertionTemplate_PITCH_CHANGE)},
    {"Early Reflection", effectTypeEarlyReflectionParameterSpec.data(), insertionTemplate_EARLY_REFLECTION, std::size(insertionTemplate_EARLY_REFLECTION)},
};
constexpr EffectBankPair insertionTypeTable[insertionTypeSum] = {
    {0, 0}, {1, 2}, {1, 18}, {1, 48}, {2, 0}, {2, 16}, {2, 32}, {2, 40}, {2, 48}, {2, 64}, {2, 80}, {2, 72}, {3, 0}, {3, 16}, {3, 32}, {3, 48}, {3, 64}, {4, 0}, {4, 16}, {4, 32}, {4, 48}, {5, 0}, {5, 16}, {5, 32}, {5, 48}, {6, 0}, {6, 16}, {6, 32}, {7, 0}, {7, 16}, {7, 32}, {7, 48}, {8, 0}, {8, 16}, {8, 32}, {10, 0}, {10, 16}, {10, 32}, {11, 0}, {11, 16}, {11, 32}, {12, 0}, {12, 16}, {12, 32}, {12, 48}, {12, 64}, {12, 80}, {12, 96}, {13, 0}, {13, 16}, {13, 32}, {13, 48}, {13, 64}, {13, 80},
};
constexpr EffectCategoryEntry insertionCategoryTable[insertionCategorySum] = {
    {"---", "---", 0},
    {"Reverb", "Rev", 1},
    {"Delay", "Dly", 4},
    {"Chorus", "Cho", 12},
    {"Flanger", "Flg", 17},
    {"Phaser", "Pha", 21},
    {"Trem&Rotary", "T&R", 25},
    {"Distortion", "Dst", 28},
    {"Compressor", "Cmp", 32},
    {"Wah", "Wah", 35},
    {"Lo-Fi", "L-F", 38},
    {"Tech", "Tec", 41},
    {"Misc", "Msc", 48},
};
static_assert(std::size(insertionParameterSpecTable) == insertionTypeSum);
static_assert(isWellFormedFamily(insertionParameterSpecTable, insertionTypeSum, insertionCategoryTable, insertionCategorySum, EffectParameterSum));

constexpr EffectTypeEntry insertionLParameterSpecTable[insertionLTypeSum] = {
    {"Thru", insertionLThruParameterSpec.data(), insertionLTemplate_THRU, std::size(insertionLTemplate_THRU)},
    {"Vocoder", insertionLVocoderParameterSpec.data(), insertionLTemplate_VOCODER, std::size(insertionLTemplate_VOCODER)},
};
constexpr EffectBankPair insertionLTypeTable[insertionLTypeSum] = {
    {0, 0}, {13, 96},
};
constexpr EffectCategoryEntry insertionLCategoryTable[insertionLCategorySum] = {
    {"---", "---", 0},
    {"Misc", "Msc", 1},
};
static_assert(std::size(insertionLParameterSpecTable) == insertionLTypeSum);

// Every fixed value names a type, preset and parameter that exist, and holds in
// every family that offers the type.
constexpr bool namedValuesHold() {
    for (EffectNamedValue const& f : effectPresetNamedValues) {
        bool offered = false;
        for (EffectFamily const& family : {masterEffectFamily, reverbEffectFamily, chorusEffectFamily,
                                           insertionEffectFamily, insertionLEffectFamily}) {
            if (!namedValueHolds(family.types, family.typeSum, family.parameterSum, f)) return false;
            for (UINT32 t = 0; t < family.typeSum; ++t)
                offered = offered || sameText(family.types[t].name, f.type);
        }
        if (!offered) return false;
    }
    return true;
}
static_assert(namedValuesHold());
static_assert(isWellFormedFamily(insertionLParameterSpecTable, insertionLTypeSum, insertionLCategoryTable, insertionLCategorySum, EffectParameterSumL));

} // namespace CMA_tollan
