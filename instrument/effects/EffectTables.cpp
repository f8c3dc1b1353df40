// Parameter lists, presets and type tables of the five effect families.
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
// Block index is slot number plus 4, so "Reverb Time" sits at index 5. Names are looked up by raw
// value: "LPF Cutoff" reads entries 34 to 60 of the table from which "HPF Cutoff" reads 0 to 52.
// Slots 3, 10 and 11 must keep their places, because the chorus and reverb families derive their
// lists by changing those slots by number.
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
// Entry for entry the same as the "TVX Hall" list; the two types differ in their presets. The
// chorus and reverb families derive their own room lists from this one, so a changed range here
// reaches three families.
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
// Holds the same slots and ranges as the hall and room lists, which lets the reverb family treat
// the three alike when it widens slots 3 and 11. The empty slots 6-9 keep "Dry/Wet Balance" at
// slot 10.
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
// The two times are tenths of a millisecond and have no name table; they are formatted on demand,
// from "0.1ms" for 1 to "1638.3ms" for 16383. The low and high EQ frequencies read one shared
// table, at 4-40 and 28-58, so their ranges overlap between 28 and 40.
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
// The times here are positions 0-19 in a table of names, not tenths of milliseconds as in "Cross
// Delay", so their display kind is plain. "Lag" takes slot 6, and the balance and EQ stay at the
// slots of the untimed version.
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
// A single delay time puts feedback level and damping one and two slots in, at 2 and 3, instead of
// 3 and 5 as in the cross delays. "L/R Diffusion" and "Lag" read the same time names and both run
// from 1 to 127.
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
// Identical to the mono list in slots, ranges and name tables; the difference between the types
// lies in their MSB/LSB pair and presets. A preset row written for one would pass the range check
// of the other.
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
// The time stops at 14860, shown as "1486.0ms", below the 16383 of the other delays. The EQ sits
// in slots 6-9 here, not 13-16, so a preset row copied from another delay would put its values
// under the wrong parameters.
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
// Four separate times fill slots 1-4, each formatted from tenths of milliseconds, and feedback
// follows at 5 and 6. With 16383 as maximum and 1 as minimum the count is 16383, as the
// compile-time check requires.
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
// Three output times come first and the single feedback time is slot 4. "Delay Level C" at slot 6
// pushes the damping to slot 7, one later than in "Delay LR", so rows of the two types are not
// interchangeable.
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
// Same ranges as "Delay LR"; just slots 3 and 4 carry other names, L and R instead of 1 and 2.
// This list serves the insertion and master families directly and the chorus family with slot 10
// emptied.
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
// Slot 2 is empty so that "PM Depth" and what follows sit where "2 Modulator" has them. "EQ Mid
// Width" covers 1-120, and its name is picked by the raw value, so entry 0 of that table is not
// used by this slot.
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
// The "G Chorus" list with "AM Depth" filling slot 2; the other fifteen slots are equal. A change
// to a shared range has to be made in both lists to keep them alike.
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
// With one depth instead of two, feedback and delay offset come at slots 3 and 4, one earlier than
// in "G Chorus". Slot 5 is then left empty, which keeps the EQ at slots 6-9 and the mid band at
// 11-13.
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
// No feedback and no input mode: "Delay Offset" moves up to slot 3 and slots 14-16 are empty. The
// EQ and balance slots match the chorus lists, so those columns can be compared directly.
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
// There is no LFO; "Detune" runs 14-114, which gives 101 values, and each channel has its own
// initial delay. The four EQ slots follow the balance at 11-14, unlike the choruses, which have
// them at 6-9.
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
// Seven slots in use, with "Mix" at slot 7 doing without a "Dry/Wet Balance" at slot 10. The
// chorus family therefore empties slot 7 of this list, not slot 10. "Type" holds 0-2 and is shown
// through a name table.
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
// Uses all sixteen slots. Its feedback differs from the other flangers: 0-200 with a table of its
// own, not 1-127. A feedback value copied from "Tempo Flanger" would be in range here and yet
// select an unrelated name.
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
// "LFO Speed" uses 5-29 of the same name table that the tempo delays read from 0 to 19, so that
// table needs at least 30 entries. "LFO Phase difference" runs 4-124, hence 121 values.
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
// The level of the input takes the place of an LFO here: sensitivity, attack, release and
// threshold slots stand where speed and depth would be. "Delay Offset" has no name table, unlike
// in the other flangers that have it, and so needs no name conversion.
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
// Speed reaches 252, higher than the 235 of "QRT Flanger", and reads a table of its own. There is
// neither a mix nor a balance slot, which is why the chorus family takes this list unchanged.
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
// "Stage" stops at 3 and "Mode" at 1, where the mono list allows 5 and 2; both read the same name
// tables from the start. Presets carried over from mono must be brought inside these limits.
// "Spread" is added as slot 8.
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
// "Stage" is a plain number from 4 to 22, not a position in a name table as in the QRT phasers.
// "Phase Shift Offset" at slot 3 moves feedback to slot 4. The two names of "Diffusion" come from
// the stereo input mode table.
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
// "Stage" has just three values, 4 to 6. "Level Offset" is slot 2 here but slot 9 in "Dynamic
// Flanger", while slots 4-8 agree in both lists, so check that column when moving a row between
// them.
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
// Slot 10 is empty because this type has no dry/wet balance. "LFO Wave" is a bare number 0-28 with
// no names, whereas "PAN Direction" has six named choices.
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
// Has separate amplitude and pitch depths at slots 2 and 3, as "2 Modulator" does, but no
// feedback, offset or balance. "Phase Difference" uses the 4-124 range and names of the tempo
// flanger.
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
// Slow speeds take 0-63 and fast speeds 64-127 of one speed table, so a slow setting can never
// index a faster entry than a fast one. Slot 10 is the single empty slot, which leaves the balance
// between rotor and horn at slot 9 as the only balance.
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
// "Over Drive" and "Output Level" run 0-100 through percent names, not 0-127 as in "AMP Simulator
// 2". These first five slots are repeated in "Comp Distortion Delay", so the two lists should
// change together.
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
// Drive and output are plain numbers up to 127. "AMP Type" takes the place of the device and
// speaker pair, and an adjustable low-pass, 34-60, stands in slot 3.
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
// Slots 12-15 repeat the four controls of "Classic Compressor" with the same ranges and names; a
// compressor setting moves between the types by shifting it eleven slots. The EQ has a low and a
// mid band, and slot 4 is a low-pass instead of a high band.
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
// Slots 1-5 are those of "AMP Simulator 1", 6-8 are delay times in tenths of milliseconds, and
// "Compress" at 13 uses 79-121 as the compressor thresholds do. The master family uses this very
// list, with presets of its own.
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
// Levels, attack and release each have 201 steps; input and output share one name table, while
// attack and release have separate ones. The master family reuses the list, so a narrower range
// has to suit both sets of presets.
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
// "Threshold" starts at 79 and ends at 121, 43 values, and picks its name by that raw number. The
// remaining eleven slots are empty and must be 0 in the preset rows by this file's convention.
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
// Three bands of four slots each, in the order attack, threshold, ratio, gain: low 1-4, mid 5-8,
// high 9-12. Attack and release reach 29 and 23 in the tables where the classic compressor stops
// at 19 and 15, and thresholds begin at 73 instead of 79.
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
// The offsets do not start at 0: "Resonance Offset" is 40-88 and "Output" 24-84, so a 0 in those
// columns of a preset would fail the compile-time check. The three wah lists share slots 2-4 and
// 6-8.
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
// "Sensitivity" replaces the speed of "QRT Auto Wah" and "Direction" its LFO wave. "Attack Offset"
// stands alone at slot 11 with the narrow range 59-69, so a preset row must not leave that column
// at 0.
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
// The "QRT Touch Wah" list with "Pedal Control" in slot 1 and no "Attack Offset" at slot 11. The
// other seven used slots have equal ranges and names.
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
// "Pre-LPF Cutoff" may go down to 10, further than the 34 at which the other low-pass cutoffs
// stop. The space at the end of the "Emphasis" name is part of the text a caller receives. The
// master family uses this list too.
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
// "Mod Mix Balance" has the 1-127 range of a balance but no names, so it is treated as a number.
// Resonance and "EQ Width" both begin at 10, and 111 values take them to 120.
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
// Slots 1-9 describe the clicks and noise, slots 11 and 12 the dry signal; slot 10 is empty since
// the levels are set separately. Both cutoffs use 34-60 of the shared frequency table.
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
// "HPF Cutoff" reaches 52 and "LPF Cutoff" starts at 34, so a preset can make the two cross; the
// range check looks at each slot alone. The master family shares this list.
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
// Slots 4-10 match "Dynamic Flanger": attack, release, curve, direction, threshold, level offset
// and balance. Slots 2 and 3 hold the cutoffs of "Ring Modulator" instead of delay offset and
// feedback.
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
// "Filter Type" comes first, which moves sensitivity to slot 2 and the attack to threshold group
// to 5-9, one later than in the other dynamic types. The balance still falls on slot 10. The
// master family uses the list with other thresholds.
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
// Fills all sixteen slots. Slot 10 is "Dry Mix Level" here, a level of 0-127 and not a balance.
// The delay time ends at 3700, "370.0ms", while its offset for the right side is a plain 0-884
// without a unit in its text.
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
// The three levels run from 0, whereas the other users of this name table begin at 1 or higher, so
// its entry 0 must exist. Mutes and the main switch share the off/on names. Insertion and master
// both use the list.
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
// "Divide Type" takes seven entries, 5-11, from the tempo name table. "Pan AEG Type" and "Pan
// Type" share one table but use its first five and first ten entries. The master family refers to
// this list as well.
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
// The delay time reaches 7400, "740.0ms", twice the limit of "Auto Synth". "FB Hi Damp Ofst R" has
// nineteen values, 1-19, against the ten of the damping it belongs to.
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
// Gains share one table but not one range: shelves and output use 60-300, the three peaking bands
// 0-360, with 180 in the middle of both. Slot 10 is a band frequency, so nothing here can be
// treated as the usual balance slot.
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
// "HPF Cutoff" covers 28-58, the upper part of the frequency table, not 0-52 as the HPF cutoffs of
// other insertion lists do. The level of the added signal is slot 3; there is no slot 10 balance.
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
// Four slots in use. "Move Speed" starts at 1 and ends at 62, so a preset needs a value there
// other than 0; "Vowel" has five named choices.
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
// "Damper Control" stands apart in the last slot, block index 20, behind five empty ones. Those
// empty entries are what holds it there, so removing one would move it to another index.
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
// Two voices with the same ranges: slots 1-4 and 5-8 hold pitch, fine, delay and feedback, and
// slots 11-14 hold pan and level of each. The pitch range 40-88 lies evenly about 64, as does
// 14-114 for fine.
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
// The initial delay uses the full 0-127 of a table of which the insertion reverbs use the first 64
// entries. "Density" has four values here against five in the reverb lists.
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
// Slot 10 is emptied, but the preset rows, shared with the insertion family, still hold a balance
// there (26 in "Basic"). The compile-time check passes over it because the slot's count is 0.
constexpr EffectParamList chorusTypeTVXHallParameterSpec = withUnusedSlot(effectTypeTVXHallParameterSpec, 10);
// Keeps the insertion delays of 0-63 in slots 3 and 11; the reverb family's version of the same
// list widens them to 0-127.
constexpr EffectParamList chorusTypeTVXRoomParameterSpec = withUnusedSlot(effectTypeTVXRoomParameterSpec, 10);
// The source list is passed by value, so emptying the slot here leaves the insertion family's list
// untouched.
constexpr EffectParamList chorusTypeTVXStageParameterSpec = withUnusedSlot(effectTypeTVXStageParameterSpec, 10);
// Counting starts at 1 in the helper, so 10 clears array element 9, the "Dry/Wet Balance", which
// is block index 14.
constexpr EffectParamList chorusTypeCrossDelayParameterSpec = withUnusedSlot(effectTypeCrossDelayParameterSpec, 10);
// "Lag" at slot 6 and the EQ at 13-16 stay in use; losing the balance leaves slots 7-12 empty in
// one run.
constexpr EffectParamList chorusTypeTempoCrossDelayParameterSpec = withUnusedSlot(effectTypeTempoCrossDelayParameterSpec, 10);
// After the change slots 6-12 are empty, and the tempo, feedback and EQ slots keep the insertion
// ranges.
constexpr EffectParamList chorusTypeTempoDelayMonoParameterSpec = withUnusedSlot(effectTypeTempoDelayMonoParameterSpec, 10);
// Equal to the mono version, since the two source lists are equal.
constexpr EffectParamList chorusTypeTempoDelayStereoParameterSpec = withUnusedSlot(effectTypeTempoDelayStereoParameterSpec, 10);
// The four delay times and the EQ remain; the emptied slot reports itself as not effective to the
// block.
constexpr EffectParamList chorusTypeDelayLRParameterSpec = withUnusedSlot(effectTypeDelayLRParameterSpec, 10);
// "Delay Level C" at slot 6 is unaffected, being a level of one tap and not the balance.
constexpr EffectParamList chorusTypeDelayLCRParameterSpec = withUnusedSlot(effectTypeDelayLCRParameterSpec, 10);
// The master family uses the source list with its balance, so it shows the slot that is hidden
// here.
constexpr EffectParamList chorusTypeDelayLRStereoParameterSpec = withUnusedSlot(effectTypeDelayLRStereoParameterSpec, 10);
// Slots 2, 10, 14 and 16 are now empty, while the EQ around slot 10 keeps its numbering.
constexpr EffectParamList chorusTypeGChorusParameterSpec = withUnusedSlot(effectTypeGChorusParameterSpec, 10);
// "AM Depth" in slot 2 stays, so this list still differs from the "G Chorus" one in that slot.
constexpr EffectParamList chorusType2ModulatorParameterSpec = withUnusedSlot(effectType2ModulatorParameterSpec, 10);
// Slot 5 was empty already; with 10, 14 and 16 that makes four empty slots.
constexpr EffectParamList chorusTypeTVXChorusParameterSpec = withUnusedSlot(effectTypeTVXChorusParameterSpec, 10);
// Leaves the modulation in slots 1-3 and the EQ in 6-9 and 11-13.
constexpr EffectParamList chorusTypeSymphonicParameterSpec = withUnusedSlot(effectTypeSymphonicParameterSpec, 10);
// The EQ here begins directly behind the emptied slot, at 11, so the number passed must not be off
// by one.
constexpr EffectParamList chorusTypeEnsembleDetuneParameterSpec = withUnusedSlot(effectTypeEnsembleDetuneParameterSpec, 10);
// The one list that loses slot 7: "Mix" is there, and slot 10 is empty in the source already.
constexpr EffectParamList chorusTypeQRTFlangerParameterSpec = withUnusedSlot(effectTypeQRTFlangerParameterSpec, 7);
// Here the source fills all sixteen slots, so slot 10 becomes the only empty one.
constexpr EffectParamList chorusTypeClassicFlangerParameterSpec = withUnusedSlot(effectTypeClassicFlangerParameterSpec, 10);
// The tempo speed range of 5-29 and the phase difference at slot 14 are carried over as they are.
constexpr EffectParamList chorusTypeTempoFlangerParameterSpec = withUnusedSlot(effectTypeTempoFlangerParameterSpec, 10);
// Copied without a change, since the source has neither a mix nor a balance slot to empty.
constexpr EffectParamList chorusTypeQRTPhaserMonoParameterSpec = effectTypeQRTPhaserMonoParameterSpec;
// Also an unchanged copy; "Spread" at slot 8 is the last slot in use.
constexpr EffectParamList chorusTypeQRTPhaserStereoParameterSpec = effectTypeQRTPhaserStereoParameterSpec;
// "Stage" and "Diffusion" at slots 11 and 12 follow the emptied slot and keep their positions.
constexpr EffectParamList chorusTypeTempoPhaserParameterSpec = withUnusedSlot(effectTypeTempoPhaserParameterSpec, 10);
// Goes with the last chorus type, 22, the single member of the chorus family's "Misc" category.
constexpr EffectParamList chorusTypeEarlyReflectionParameterSpec = withUnusedSlot(effectTypeEarlyReflectionParameterSpec, 10);

// The reverb family's lists.
constexpr EffectParamList reverbTypeNoEffectParameterSpec = unusedParamList<EffectParameterSum>();
// The reverb time has its own name table, so the same number need not mean the same time as in the
// T9 lists. Room size, the two ratios and decay occupy slots 6-9, which the T9 and TVX lists leave
// empty. The space ending the first name is part of the text.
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
// Written out in full, yet equal in content to the "TVX Hall" list once that has lost its balance
// and had its delays widened. Slots 3 and 11 run 0-127 from the start, so the widening helper is
// not needed.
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
// Differs from the "NIMBRA Hall" list in one place, the name table of the reverb time. Ranges and
// slots agree, so the preset rows of both have the same columns.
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
// Same entries as the "T9 Hall" list; the rooms get their character from the presets. Keep the T9
// lists in step when a range changes.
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
// Third list with the T9 layout, again with the same entries. The plate presets use its "ER/Rev
// Balance" at 100, near the upper end of 1-127.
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
// Width, height and depth share one name table of at least 105 entries and take slots 6-8, which
// the T9 reverbs leave empty. "Space Type" has two values without names. Slot 10 is the only empty
// slot.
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
// Uses the 32-slot layout, so the last slot is block index 36. The ten band gains cover 46-82,
// wider than the 52-76 of the EQ gains that read the same table. "HPF Freq" has a name table of
// its own, read from entry 27 up. Formant, threshold, frequency and gain slots start above 0, so a
// preset must give each of them a value.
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
// One row per preset, its values in parameter order, the unused slots 0. Above
// each type's rows: its parameters by slot and a ruler of the slot numbers. A
// type's first preset is a plain, usable setting; each other preset starts from
// it and moves the parameters its name speaks of (times, sizes, speeds, depths,
// drive, thresholds, gains and frequencies), read through the parameter's value
// names. The first presets of "TVX Hall", "Tempo Delay Mono", "G Chorus",
// "QRT Compressor 300", "NIMBRA Hall", "Vocoder" and the master "Multi Band Comp"
// are the instrument's own.

constexpr EffectTemplateValues insertionTemplate_THRU_NoTemplate{};
// The compile-time check demands at least one preset per type, so even a type without parameters
// has this all-zero row. The chorus family's "No Effect" uses it as well.
constexpr EffectTemplateEntry insertionTemplate_THRU[1] = {
    {"No Template", insertionTemplate_THRU_NoTemplate.data()},
};

// "TVX Hall": 1 Reverb Time; 2 Diffusion; 3 Initial Delay; 4 HPF Cutoff; 5 LPF Cutoff; 10 Dry/Wet Balance;
//   11 Reverb Delay; 12 Density; 13 ER/Rev Balance; 14 Feedback High Damp; 15 Feedback Level.
//                                                                      1   2   3   4   5  6  7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_TVX_HALL_Basic     = {21, 10,  7, 19, 51, 0, 0, 0, 0, 26, 11,  4, 56,  9, 64,  0};
// Longer and later than "Basic": reverb time goes 21 to 33, initial delay 7 to 15 and reverb delay
// 11 to 18, with balance up from 26 to 30 and "ER/Rev Balance" from 56 to 64.
constexpr EffectTemplateValues insertionTemplate_TVX_HALL_BigHall   = {33, 10, 15, 19, 52, 0, 0, 0, 0, 30, 18,  4, 64,  9, 64,  0};
// Shorter and darker: time falls from 21 to 13, the delays to 4 and 5, and the cutoffs close in
// from 19 and 51 to 22 and 47.
constexpr EffectTemplateValues insertionTemplate_TVX_HALL_Backstage = {13, 10,  4, 22, 47, 0, 0, 0, 0, 26,  5,  3, 48,  9, 64,  0};
// Time drops to 11 and balance from 26 to 16; "LPF Cutoff" opens to 54 and the damping value goes
// to its maximum, 10.
constexpr EffectTemplateValues insertionTemplate_TVX_HALL_Light     = {11,  7,  7, 19, 54, 0, 0, 0, 0, 16, 11,  4, 56, 10, 64,  0};
// Diffusion is halved from 10 to 5 and both delays grow, to 20 and 22, while time rises moderately
// to 25.
constexpr EffectTemplateValues insertionTemplate_TVX_HALL_Gymnasium = {25,  5, 20, 19, 53, 0, 0, 0, 0, 26, 22,  4, 40, 10, 64,  0};
// A block stores a preset by its position here, so reordering rows changes what stored numbers
// select. Position 0 is what a newly chosen type starts with. The insertion, chorus and reverb
// families share these rows.
constexpr EffectTemplateEntry insertionTemplate_TVX_HALL[5] = {
    {"Basic", insertionTemplate_TVX_HALL_Basic.data()},
    {"Big Hall", insertionTemplate_TVX_HALL_BigHall.data()},
    {"Backstage", insertionTemplate_TVX_HALL_Backstage.data()},
    {"Light", insertionTemplate_TVX_HALL_Light.data()},
    {"Gymnasium", insertionTemplate_TVX_HALL_Gymnasium.data()},
};

// "TVX Room": 1 Reverb Time; 2 Diffusion; 3 Initial Delay; 4 HPF Cutoff; 5 LPF Cutoff; 10 Dry/Wet Balance;
//   11 Reverb Delay; 12 Density; 13 ER/Rev Balance; 14 Feedback High Damp; 15 Feedback Level.
//                                                                  1   2   3   4   5  6  7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_TVX_ROOM_Basic = { 7,  8,  2, 14, 49, 0, 0, 0, 0, 24,  5,  3, 48,  6, 64,  0};
// Diffusion at its maximum of 10 and a higher low-pass, 54 against 49, with time raised from 7 to
// 11 and damping from 6 to 8.
constexpr EffectTemplateValues insertionTemplate_TVX_ROOM_Open  = {11, 10,  2, 14, 54, 0, 0, 0, 0, 24,  5,  3, 60,  8, 64,  0};
// The widening comes from the delays: 2 becomes 12 and 5 becomes 15, with density one step higher
// at 4.
constexpr EffectTemplateValues insertionTemplate_TVX_ROOM_Wide  = { 9, 10, 12, 14, 49, 0, 0, 0, 0, 24, 15,  4, 48,  6, 64,  0};
// Time 1 and delays 1 and 2 lie near the bottom of their ranges; density falls to 2 and the
// low-pass to 46.
constexpr EffectTemplateValues insertionTemplate_TVX_ROOM_Tight = { 1,  5,  1, 14, 46, 0, 0, 0, 0, 24,  2,  2, 40,  6, 64,  0};
// Also read by the chorus family, which ignores the 24 in slot 10, and by the reverb family, which
// allows longer delays than these rows use.
constexpr EffectTemplateEntry insertionTemplate_TVX_ROOM[4] = {
    {"Basic", insertionTemplate_TVX_ROOM_Basic.data()},
    {"Open", insertionTemplate_TVX_ROOM_Open.data()},
    {"Wide", insertionTemplate_TVX_ROOM_Wide.data()},
    {"Tight", insertionTemplate_TVX_ROOM_Tight.data()},
};

// "TVX Stage": 1 Reverb Time; 2 Diffusion; 3 Initial Delay; 4 HPF Cutoff; 5 LPF Cutoff; 10 Dry/Wet Balance;
//   11 Reverb Delay; 12 Density; 13 ER/Rev Balance; 14 Feedback High Damp; 15 Feedback Level.
//                                                                   1  2   3   4   5  6  7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_TVX_STAGE_Basic = {16, 9, 10, 16, 52, 0, 0, 0, 0, 28, 14,  4, 60,  8, 64,  0};
// Both delays are half of "Basic", 10 to 5 and 14 to 7; time drops from 16 to 9 and density from 4
// to 3.
constexpr EffectTemplateValues insertionTemplate_TVX_STAGE_Small = { 9, 9,  5, 16, 52, 0, 0, 0, 0, 28,  7,  3, 60,  8, 64,  0};
// Time 25 against 16 and delays of 16 and 22; the filters and balance stay as in "Basic".
constexpr EffectTemplateValues insertionTemplate_TVX_STAGE_Big   = {25, 9, 16, 16, 52, 0, 0, 0, 0, 28, 22,  4, 68,  8, 64,  0};
// Three presets, so the highest Preset number is 2 for this type. A stored 4, valid for "TVX
// Hall", falls back to 0 here.
constexpr EffectTemplateEntry insertionTemplate_TVX_STAGE[3] = {
    {"Basic", insertionTemplate_TVX_STAGE_Basic.data()},
    {"Small", insertionTemplate_TVX_STAGE_Small.data()},
    {"Big", insertionTemplate_TVX_STAGE_Big.data()},
};

// "Cross Delay": 1 Delay Time L>R; 2 Delay Time R>L; 3 Feedback Level; 4 Input Select; 5 Feedback High Damp;
//   10 Dry/Wet Balance; 13 EQ Low Frequency; 14 EQ Low Gain; 15 EQ High Frequency; 16 EQ High Gain.
//                                                                           1      2   3  4  5  6  7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_CROSS_DELAY_Basic    = { 2500,  3750, 84, 2, 7, 0, 0, 0, 0, 40,  0,  0, 14, 62, 52, 62};
// "100.0ms" and "150.0ms": the 2 to 3 ratio of "Basic" is kept at two fifths of its times, with
// feedback lowered from 84 to 74.
constexpr EffectTemplateValues insertionTemplate_CROSS_DELAY_Short    = { 1000,  1500, 74, 2, 7, 0, 0, 0, 0, 40,  0,  0, 14, 62, 52, 62};
// Exactly twice the times of "Basic", 500 and 750 ms, and feedback up from 84 to 92.
constexpr EffectTemplateValues insertionTemplate_CROSS_DELAY_Long     = { 5000,  7500, 92, 2, 7, 0, 0, 0, 0, 40,  0,  0, 14, 62, 52, 62};
// Doubles "Long" to 1000 and 1500 ms. Another doubling would give 30000, beyond the 16383 the slot
// allows.
constexpr EffectTemplateValues insertionTemplate_CROSS_DELAY_VeryLong = {10000, 15000, 96, 2, 7, 0, 0, 0, 0, 40,  0,  0, 14, 62, 52, 62};
// Times differ by preset while input select, damping, balance and EQ are the same in the four
// rows. Used by insertion and chorus.
constexpr EffectTemplateEntry insertionTemplate_CROSS_DELAY[4] = {
    {"Basic", insertionTemplate_CROSS_DELAY_Basic.data()},
    {"Short", insertionTemplate_CROSS_DELAY_Short.data()},
    {"Long", insertionTemplate_CROSS_DELAY_Long.data()},
    {"Very Long", insertionTemplate_CROSS_DELAY_VeryLong.data()},
};

// "Tempo Cross Delay": 1 Delay Time L>R; 2 Delay Time R>L; 3 Feedback Level; 4 Input Select; 5 Feedback High Damp;
//   6 Lag; 10 Dry/Wet Balance; 13 EQ Low Frequency; 14 EQ Low Gain; 15 EQ High Frequency; 16 EQ High Gain.
//                                                                                   1   2   3  4  5   6  7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_TEMPO_CROSS_DELAY_4beatEcho     = {11, 11, 88, 2, 7, 64, 0, 0, 0, 40,  0,  0, 14, 62, 52, 62};
// Both times move one entry down the tempo table, from 11 to 10; the rest is the first row.
constexpr EffectTemplateValues insertionTemplate_TEMPO_CROSS_DELAY_Dotted8thEcho = {10, 10, 88, 2, 7, 64, 0, 0, 0, 40,  0,  0, 14, 62, 52, 62};
// Entry 8 for both directions, with feedback kept at 88.
constexpr EffectTemplateValues insertionTemplate_TEMPO_CROSS_DELAY_8beatEcho     = { 8,  8, 88, 2, 7, 64, 0, 0, 0, 40,  0,  0, 14, 62, 52, 62};
// Entry 6 is the shortest position used in this group; the two directions stay equal.
constexpr EffectTemplateValues insertionTemplate_TEMPO_CROSS_DELAY_TripletEcho   = { 6,  6, 88, 2, 7, 64, 0, 0, 0, 40,  0,  0, 14, 62, 52, 62};
// The one row with another feedback, 80 instead of 88, beside the higher time entry 14.
constexpr EffectTemplateValues insertionTemplate_TEMPO_CROSS_DELAY_2beatEcho     = {14, 14, 80, 2, 7, 64, 0, 0, 0, 40,  0,  0, 14, 62, 52, 62};
// No "Basic" here: "4beat Echo" comes first and is what selecting the type loads.
constexpr EffectTemplateEntry insertionTemplate_TEMPO_CROSS_DELAY[5] = {
    {"4beat Echo", insertionTemplate_TEMPO_CROSS_DELAY_4beatEcho.data()},
    {"Dotted 8th Echo", insertionTemplate_TEMPO_CROSS_DELAY_Dotted8thEcho.data()},
    {"8beat Echo", insertionTemplate_TEMPO_CROSS_DELAY_8beatEcho.data()},
    {"Triplet Echo", insertionTemplate_TEMPO_CROSS_DELAY_TripletEcho.data()},
    {"2beat Echo", insertionTemplate_TEMPO_CROSS_DELAY_2beatEcho.data()},
};

// "Tempo Delay Mono": 1 Delay Time; 2 Feedback Level; 3 Feedback High Damp; 4 L/R Diffusion; 5 Lag;
//   10 Dry/Wet Balance; 13 EQ Low Frequency; 14 EQ Low Gain; 15 EQ High Frequency; 16 EQ High Gain.
//                                                                                  1   2   3   4   5  6  7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_MONO_4beatEcho     = {11, 80, 10, 72, 64, 0, 0, 0, 0, 48,  0,  0, 22, 64, 46, 64};
// "4beat Echo" with one change, "L/R Diffusion" from 72 to 64, the value the mono-named presets
// share.
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_MONO_MonoOut4beat  = {11, 80, 10, 64, 64, 0, 0, 0, 0, 48,  0,  0, 22, 64, 46, 64};
// Time entry 10 and feedback 84; diffusion stays at 72.
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_MONO_Dotted8thEcho = {10, 84, 10, 72, 64, 0, 0, 0, 0, 48,  0,  0, 22, 64, 46, 64};
// Time entry 8, with feedback lowered to 76.
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_MONO_8beatEcho     = { 8, 76, 10, 72, 64, 0, 0, 0, 0, 48,  0,  0, 22, 64, 46, 64};
// The dotted eighth row with diffusion at 64 instead of 72.
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_MONO_MonoOutDot8   = {10, 84, 10, 64, 64, 0, 0, 0, 0, 48,  0,  0, 22, 64, 46, 64};
// The "8beat Echo" row with diffusion at 64.
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_MONO_MonoOut8beat  = { 8, 76, 10, 64, 64, 0, 0, 0, 0, 48,  0,  0, 22, 64, 46, 64};
// Time entry 6 and the same feedback of 76 as the eighth note row.
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_MONO_TripletEcho   = { 6, 76, 10, 72, 64, 0, 0, 0, 0, 48,  0,  0, 22, 64, 46, 64};
// "Triplet Echo" again with diffusion at 64, so each of the four echoes has its mono counterpart.
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_MONO_TripletMono   = { 6, 76, 10, 64, 64, 0, 0, 0, 0, 48,  0,  0, 22, 64, 46, 64};
// Keeps the four beat time but repeats more, 92, and dampens further, 4 against 10; EQ gains fall
// to 60 and 58 and the high frequency to 43.
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_MONO_AnalogDelay   = {11, 92,  4, 72, 64, 0, 0, 0, 0, 48,  0,  0, 22, 60, 43, 58};
// Echo and mono rows are not stored in pairs, so Preset 1 is the partner of 0 but 4 is the partner
// of 2 and 5 of 3.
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

// "Tempo Delay Stereo": 1 Delay Time; 2 Feedback Level; 3 Feedback High Damp; 4 L/R Diffusion; 5 Lag;
//   10 Dry/Wet Balance; 13 EQ Low Frequency; 14 EQ Low Gain; 15 EQ High Frequency; 16 EQ High Gain.
//                                                                                    1   2  3   4   5  6  7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_STEREO_4beatEcho     = {11, 80, 8, 76, 64, 0, 0, 0, 0, 48,  0,  0, 22, 64, 46, 64};
// Time entry 10 and feedback 84, the same pair of values as the mono type's dotted row.
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_STEREO_Dotted8thEcho = {10, 84, 8, 76, 64, 0, 0, 0, 0, 48,  0,  0, 22, 64, 46, 64};
// Time entry 8 with feedback 76; damping 8 and diffusion 76 are common to this group.
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_STEREO_8beatEcho     = { 8, 76, 8, 76, 64, 0, 0, 0, 0, 48,  0,  0, 22, 64, 46, 64};
// Time entry 6, otherwise equal to the eighth note row.
constexpr EffectTemplateValues insertionTemplate_TEMPO_DELAY_STEREO_TripletEcho   = { 6, 76, 8, 76, 64, 0, 0, 0, 0, 48,  0,  0, 22, 64, 46, 64};
// The first row is again the four beat echo, matching the tempo delays above, so a switch between
// those types starts from the same time entry.
constexpr EffectTemplateEntry insertionTemplate_TEMPO_DELAY_STEREO[4] = {
    {"4beat Echo", insertionTemplate_TEMPO_DELAY_STEREO_4beatEcho.data()},
    {"Dotted 8th Echo", insertionTemplate_TEMPO_DELAY_STEREO_Dotted8thEcho.data()},
    {"8beat Echo", insertionTemplate_TEMPO_DELAY_STEREO_8beatEcho.data()},
    {"Triplet Echo", insertionTemplate_TEMPO_DELAY_STEREO_TripletEcho.data()},
};

// "Control Delay": 1 Delay Time; 2 Transition Rate; 3 Feedback Level; 4 Feedback High Damp; 6 EQ Low Frequency;
//   7 EQ Low Gain; 8 EQ High Frequency; 9 EQ High Gain; 10 Dry/Wet Balance; 11 Control Type.
//                                                                         1   2   3  4  5   6   7   8   9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_CONTROL_DELAY_Basic = {4000, 24, 84, 7, 0, 14, 64, 52, 62, 48,  0,  0,  0,  0,  0,  0};
// With one preset the Preset selector's maximum is 0. Its delay time of 4000 is shown as
// "400.0ms", and "Control Type" starts at its first choice.
constexpr EffectTemplateEntry insertionTemplate_CONTROL_DELAY[1] = {
    {"Basic", insertionTemplate_CONTROL_DELAY_Basic.data()},
};

// "Delay LR": 1 Delay Time L; 2 Delay Time R; 3 Feedback Time 1; 4 Feedback Time 2; 5 Feedback Level;
//   6 Feedback High Damp; 10 Dry/Wet Balance; 13 EQ Low Frequency; 14 EQ Low Gain; 15 EQ High Frequency;
//   16 EQ High Gain.
//                                                                           1      2      3      4    5  6  7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_Basic       = { 2500,  3750,  5000,  7500,  84, 7, 0, 0, 0, 40,  0,  0, 14, 64, 52, 62};
// The four times are all 2500, so left and right repeat together at "250.0ms"; feedback remains 84
// as in "Basic".
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_Mono        = { 2500,  2500,  2500,  2500,  84, 7, 0, 0, 0, 40,  0,  0, 14, 64, 52, 62};
// Very short times, "17.0ms" and "23.0ms", with feedback at 64 and the balance raised from 40 to
// 64.
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_Doubling    = {  170,   230,   170,   230,  64, 7, 0, 0, 0, 64,  0,  0, 14, 64, 52, 62};
// Feedback times equal the delay times here, 100 and 150 ms, where "Basic" has them twice as long.
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_Short       = { 1000,  1500,  1000,  1500,  74, 7, 0, 0, 0, 40,  0,  0, 14, 64, 52, 62};
// Shorter still at 80 and 120 ms, but with the highest feedback of the group, 104.
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_Fast        = {  800,  1200,   800,  1200, 104, 7, 0, 0, 0, 40,  0,  0, 14, 64, 52, 62};
// Left and right double to 500 and 750 ms, while the feedback times rise to 750 and 1000 ms.
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_Long        = { 5000,  7500,  7500, 10000,  92, 7, 0, 0, 0, 40,  0,  0, 14, 64, 52, 62};
// Feedback times equal the delays again, and 15000 stays below the 16383 limit.
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_VeryLong    = {10000, 15000, 10000, 15000,  96, 7, 0, 0, 0, 40,  0,  0, 14, 64, 52, 62};
// The times of "Basic" with stronger feedback, 92, and damping 3; the EQ is turned down to 61 and
// 58 with the high band at 43.
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_AnalogDelay = { 2500,  3750,  5000,  7500,  92, 3, 0, 0, 0, 40,  0,  0, 14, 61, 43, 58};
// Right comes at twice the left time, 500 against 250 ms, and both feedback times equal the right
// one.
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_PingPong    = { 2500,  5000,  5000,  5000,  94, 7, 0, 0, 0, 40,  0,  0, 14, 64, 52, 62};
// Each feedback time is one and a half times its delay: 3000 gives 4500 and 1500 gives 2250. The
// left side is the later one here.
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_Bounce      = { 3000,  1500,  4500,  2250,  88, 7, 0, 0, 0, 40,  0,  0, 14, 64, 52, 62};
// Ten presets for insertion and chorus. "Delay LR Stereo" repeats seven of these rows under its
// own names, so a correction to one of them belongs in both places.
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

// "Delay LCR": 1 Delay Time L; 2 Delay Time R; 3 Delay Time C; 4 Feedback Time; 5 Feedback Level; 6 Delay Level C;
//   7 Feedback High Damp; 10 Dry/Wet Balance; 13 EQ Low Frequency; 14 EQ Low Gain; 15 EQ High Frequency;
//   16 EQ High Gain.
//                                                                           1     2     3     4   5    6  7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_DELAY_LCR_Bounce      = {3750, 2500, 5000, 5000, 88, 100, 7, 0, 0, 40,  0,  0, 14, 64, 52, 62};
// Centre and feedback time are both 6000, "600.0ms". Compared with "Bounce", the centre level is
// lower, 80 against 100, and damping goes from 7 to 3.
constexpr EffectTemplateValues insertionTemplate_DELAY_LCR_AnalogDelay = {3000, 4500, 6000, 6000, 94,  80, 3, 0, 0, 40,  0,  0, 14, 61, 43, 58};
// "Bounce" is position 0 and so the starting preset; its right tap comes first at 250 ms, then
// left at 375 and centre at 500.
constexpr EffectTemplateEntry insertionTemplate_DELAY_LCR[2] = {
    {"Bounce", insertionTemplate_DELAY_LCR_Bounce.data()},
    {"Analog Delay", insertionTemplate_DELAY_LCR_AnalogDelay.data()},
};

// "Delay LR Stereo": 1 Delay Time L; 2 Delay Time R; 3 Feedback Time L; 4 Feedback Time R; 5 Feedback Level;
//   6 Feedback High Damp; 10 Dry/Wet Balance; 13 EQ Low Frequency; 14 EQ Low Gain; 15 EQ High Frequency;
//   16 EQ High Gain.
//                                                                                  1      2      3      4    5  6  7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_STEREO_Basic       = { 2500,  3750,  5000,  7500,  84, 7, 0, 0, 0, 40,  0,  0, 14, 64, 52, 62};
// Holds the values of the "Delay LR" row of the same name.
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_STEREO_Doubling    = {  170,   230,   170,   230,  64, 7, 0, 0, 0, 64,  0,  0, 14, 64, 52, 62};
// 100 and 150 ms for delays and feedback alike, again as in "Delay LR".
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_STEREO_Short       = { 1000,  1500,  1000,  1500,  74, 7, 0, 0, 0, 40,  0,  0, 14, 64, 52, 62};
// Short times with feedback at 104, close to but inside the 127 limit.
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_STEREO_Fast        = {  800,  1200,   800,  1200, 104, 7, 0, 0, 0, 40,  0,  0, 14, 64, 52, 62};
// The feedback times, 7500 and 10000, are each 2500 longer than the delays.
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_STEREO_Long        = { 5000,  7500,  7500, 10000,  92, 7, 0, 0, 0, 40,  0,  0, 14, 64, 52, 62};
// The longest row, reaching 1500 ms on the right.
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_STEREO_VeryLong    = {10000, 15000, 10000, 15000,  96, 7, 0, 0, 0, 40,  0,  0, 14, 64, 52, 62};
// Damping 3 and the lowered high EQ, 43 and 58, are what set it apart from "Basic", besides
// feedback at 92.
constexpr EffectTemplateValues insertionTemplate_DELAY_LR_STEREO_AnalogDelay = { 2500,  3750,  5000,  7500,  92, 3, 0, 0, 0, 40,  0,  0, 14, 61, 43, 58};
// "Mono", "Ping Pong" and "Bounce" of "Delay LR" have no row here, so equal Preset numbers mean
// different settings in the two types. The master family points at this array too, for its type 0.
constexpr EffectTemplateEntry insertionTemplate_DELAY_LR_STEREO[7] = {
    {"Basic", insertionTemplate_DELAY_LR_STEREO_Basic.data()},
    {"Doubling", insertionTemplate_DELAY_LR_STEREO_Doubling.data()},
    {"Short", insertionTemplate_DELAY_LR_STEREO_Short.data()},
    {"Fast", insertionTemplate_DELAY_LR_STEREO_Fast.data()},
    {"Long", insertionTemplate_DELAY_LR_STEREO_Long.data()},
    {"Very Long", insertionTemplate_DELAY_LR_STEREO_VeryLong.data()},
    {"Analog Delay", insertionTemplate_DELAY_LR_STEREO_AnalogDelay.data()},
};

// "G Chorus": 1 LFO Speed; 3 PM Depth; 4 Feedback Level; 5 Delay Offset; 6 EQ Low Frequency; 7 EQ Low Gain;
//   8 EQ High Frequency; 9 EQ High Gain; 10 Dry/Wet Balance; 11 EQ Mid Frequency; 12 EQ Mid Gain; 13 EQ Mid Width;
//   15 Input Mode.
//                                                                   1  2    3   4   5   6   7   8   9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_G_CHORUS_Basic  = { 5, 0,  54, 73, 99, 22, 64, 46, 66, 52, 34, 64,  6,  0,  1,  0};
// Speed rises from 5 to 60 while "PM Depth" is reduced from 54 to 40.
constexpr EffectTemplateValues insertionTemplate_G_CHORUS_Fast   = {60, 0,  40, 73, 99, 22, 64, 46, 66, 52, 34, 64,  6,  0,  1,  0};
// Depth doubles, 54 to 110, with feedback at 80 and speed 12.
constexpr EffectTemplateValues insertionTemplate_G_CHORUS_Deep   = {12, 0, 110, 80, 99, 22, 64, 46, 66, 52, 34, 64,  6,  0,  1,  0};
// More feedback, 84, and a higher balance, 64, with the low gain cut to 60 and the high gain
// raised to 68.
constexpr EffectTemplateValues insertionTemplate_G_CHORUS_Mist   = { 7, 0,  80, 84, 99, 22, 60, 46, 68, 64, 34, 64,  6,  0,  1,  0};
// An EQ change alone: low gain 62, high frequency 48 and high gain 72; the modulation is that of
// "Basic".
constexpr EffectTemplateValues insertionTemplate_G_CHORUS_Bright = { 5, 0,  54, 73, 99, 22, 62, 48, 72, 52, 34, 64,  6,  0,  1,  0};
// Slot 2 is 0 in these rows because this type has no "AM Depth"; the chorus family reads them too.
constexpr EffectTemplateEntry insertionTemplate_G_CHORUS[5] = {
    {"Basic", insertionTemplate_G_CHORUS_Basic.data()},
    {"Fast", insertionTemplate_G_CHORUS_Fast.data()},
    {"Deep", insertionTemplate_G_CHORUS_Deep.data()},
    {"Mist", insertionTemplate_G_CHORUS_Mist.data()},
    {"Bright", insertionTemplate_G_CHORUS_Bright.data()},
};

// "2 Modulator": 1 LFO Speed; 2 AM Depth; 3 PM Depth; 4 Feedback Level; 5 Delay Offset; 6 EQ Low Frequency;
//   7 EQ Low Gain; 8 EQ High Frequency; 9 EQ High Gain; 10 Dry/Wet Balance; 11 EQ Mid Frequency; 12 EQ Mid Gain;
//   13 EQ Mid Width; 15 Input Mode.
//                                                                          1    2    3   4   5   6   7   8   9   10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_2_MODULATOR_Basic      = {40,  16,  60, 72, 64, 22, 64, 46, 64,  64, 34, 64, 10,  0,  1,  0};
// Speed 64 against 40, with "PM Depth" eased from 60 to 50.
constexpr EffectTemplateValues insertionTemplate_2_MODULATOR_Fast       = {64,  16,  50, 72, 64, 22, 64, 46, 64,  64, 34, 64, 10,  0,  1,  0};
// Both depths nearly double, 16 to 30 and 60 to 110, at the speed of "Basic".
constexpr EffectTemplateValues insertionTemplate_2_MODULATOR_Deep       = {40,  30, 110, 72, 64, 22, 64, 46, 64,  64, 34, 64, 10,  0,  1,  0};
// Half the speed, 20, with feedback 84, balance 72 and a small lift of the high gain to 68.
constexpr EffectTemplateValues insertionTemplate_2_MODULATOR_Mist       = {20,  16,  80, 84, 64, 22, 64, 46, 68,  72, 34, 64, 10,  0,  1,  0};
// "Delay Offset" moves from 64 to 96 and feedback to 88, the changes that set this row apart.
constexpr EffectTemplateValues insertionTemplate_2_MODULATOR_Multi      = {32,  16,  70, 88, 96, 22, 64, 46, 64,  64, 34, 64, 10,  0,  1,  0};
// Weight shifts between the depths: "AM Depth" 100 and "PM Depth" 20.
constexpr EffectTemplateValues insertionTemplate_2_MODULATOR_PanningMod = {56, 100,  20, 72, 64, 22, 64, 46, 64,  64, 34, 64, 10,  0,  1,  0};
// Pitch modulation alone: amplitude depth 0, pitch depth 127 and the balance at its maximum, 127,
// with feedback at 64.
constexpr EffectTemplateValues insertionTemplate_2_MODULATOR_Vibrator   = {76,   0, 127, 64, 64, 22, 64, 46, 64, 127, 34, 64, 10,  0,  1,  0};
// The slowest of the group at 12, with both depths high, 60 and 100, and feedback 94.
constexpr EffectTemplateValues insertionTemplate_2_MODULATOR_Wonder     = {12,  60, 100, 94, 64, 22, 64, 46, 64,  64, 34, 64, 10,  0,  1,  0};
// The fastest at 88 but with the smallest depths in use, 8 and 16; the high gain is raised to 70.
constexpr EffectTemplateValues insertionTemplate_2_MODULATOR_Shimmer    = {88,   8,  16, 72, 64, 22, 64, 46, 70,  64, 34, 64, 10,  0,  1,  0};
// Nine presets against five for "G Chorus", so a Preset number of 5 to 8 is valid here and falls
// back to 0 there.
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

// "TVX Chorus": 1 LFO Speed; 2 LFO Depth; 3 Feedback Level; 4 Delay Offset; 6 EQ Low Frequency; 7 EQ Low Gain;
//   8 EQ High Frequency; 9 EQ High Gain; 10 Dry/Wet Balance; 11 EQ Mid Frequency; 12 EQ Mid Gain; 13 EQ Mid Width;
//   15 Input Mode.
//                                                                     1    2    3   4  5   6   7   8   9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_TVX_CHORUS_Basic  = {36,  64,  70, 80, 0, 22, 64, 46, 64, 64, 34, 64, 10,  0,  1,  0};
// Speed 64 with the depth reduced from 64 to 48, so faster motion goes with less excursion.
constexpr EffectTemplateValues insertionTemplate_TVX_CHORUS_Fast   = {64,  48,  70, 80, 0, 22, 64, 46, 64, 64, 34, 64, 10,  0,  1,  0};
// Depth 110 at a lower speed, 28 instead of 36.
constexpr EffectTemplateValues insertionTemplate_TVX_CHORUS_Deep   = {28, 110,  70, 80, 0, 22, 64, 46, 64, 64, 34, 64, 10,  0,  1,  0};
// Speed falls to 16 while depth goes up to 80.
constexpr EffectTemplateValues insertionTemplate_TVX_CHORUS_Slow   = {16,  80,  70, 80, 0, 22, 64, 46, 64, 64, 34, 64, 10,  0,  1,  0};
// Feedback 104 and a small delay offset, 16 instead of 80, separate this row from the others.
constexpr EffectTemplateValues insertionTemplate_TVX_CHORUS_Flangy = {24,  80, 104, 16, 0, 22, 64, 46, 64, 64, 34, 64, 10,  0,  1,  0};
// Slot 5 is unused, so "Delay Offset" is the fourth column; the chorus family reads the same rows.
constexpr EffectTemplateEntry insertionTemplate_TVX_CHORUS[5] = {
    {"Basic", insertionTemplate_TVX_CHORUS_Basic.data()},
    {"Fast", insertionTemplate_TVX_CHORUS_Fast.data()},
    {"Deep", insertionTemplate_TVX_CHORUS_Deep.data()},
    {"Slow", insertionTemplate_TVX_CHORUS_Slow.data()},
    {"Flangy", insertionTemplate_TVX_CHORUS_Flangy.data()},
};

// "Symphonic": 1 LFO Speed; 2 LFO Depth; 3 Delay Offset; 6 EQ Low Frequency; 7 EQ Low Gain; 8 EQ High Frequency;
//   9 EQ High Gain; 10 Dry/Wet Balance; 11 EQ Mid Frequency; 12 EQ Mid Gain; 13 EQ Mid Width.
//                                                                    1    2    3  4  5   6   7   8   9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_SYMPHONIC_Basic  = {40,  80,  92, 0, 0, 22, 64, 46, 64, 64, 34, 64, 10,  0,  0,  0};
// Speed 64 and depth 64, down from 80.
constexpr EffectTemplateValues insertionTemplate_SYMPHONIC_Fast   = {64,  64,  92, 0, 0, 22, 64, 46, 64, 64, 34, 64, 10,  0,  0,  0};
// Just the depth changes, from 80 to 120.
constexpr EffectTemplateValues insertionTemplate_SYMPHONIC_Deep   = {40, 120,  92, 0, 0, 22, 64, 46, 64, 64, 34, 64, 10,  0,  0,  0};
// Half the speed of "Basic", 20, with depth raised to 96.
constexpr EffectTemplateValues insertionTemplate_SYMPHONIC_Slow   = {20,  96,  92, 0, 0, 22, 64, 46, 64, 64, 34, 64, 10,  0,  0,  0};
// The EQ takes part here: the high band moves from 46 to 40 and its gain from 64 to 58; the offset
// grows to 100.
constexpr EffectTemplateValues insertionTemplate_SYMPHONIC_Analog = {32,  90, 100, 0, 0, 22, 64, 40, 58, 64, 34, 64, 10,  0,  0,  0};
// Slots 14-16 are 0 because this type has no input mode, unlike the chorus types beside it.
constexpr EffectTemplateEntry insertionTemplate_SYMPHONIC[5] = {
    {"Basic", insertionTemplate_SYMPHONIC_Basic.data()},
    {"Fast", insertionTemplate_SYMPHONIC_Fast.data()},
    {"Deep", insertionTemplate_SYMPHONIC_Deep.data()},
    {"Slow", insertionTemplate_SYMPHONIC_Slow.data()},
    {"Analog", insertionTemplate_SYMPHONIC_Analog.data()},
};

// "Ensemble Detune": 1 Detune; 2 Initial Delay Lch; 3 Initial Delay Rch; 4 Spread; 10 Dry/Wet Balance;
//   11 EQ Low Frequency; 12 EQ Low Gain; 13 EQ High Frequency; 14 EQ High Gain.
//                                                                             1   2    3   4  5  6  7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_ENSEMBLE_DETUNE_Basic     = {74, 72,  88, 40, 0, 0, 0, 0, 0, 64, 14, 64, 52, 64,  0,  0};
// Less detune, 70 against 74, with "Spread" at its maximum of 63 and a lower balance, 56.
constexpr EffectTemplateValues insertionTemplate_ENSEMBLE_DETUNE_SoftWide  = {70, 72,  88, 63, 0, 0, 0, 0, 0, 56, 14, 64, 52, 64,  0,  0};
// Detune 84 and delays of 80 and 100, twenty apart where "Basic" has them sixteen apart.
constexpr EffectTemplateValues insertionTemplate_ENSEMBLE_DETUNE_DeepWide  = {84, 80, 100, 63, 0, 0, 0, 0, 0, 64, 14, 64, 52, 64,  0,  0};
// Detune lies just two above 64, and the channels differ mainly through their delays, 64 and 100.
constexpr EffectTemplateValues insertionTemplate_ENSEMBLE_DETUNE_StereoSim = {66, 64, 100, 63, 0, 0, 0, 0, 0, 64, 14, 64, 52, 64,  0,  0};
// The balance stands in the tenth column as usual, but the EQ values follow it at 11-14.
constexpr EffectTemplateEntry insertionTemplate_ENSEMBLE_DETUNE[4] = {
    {"Basic", insertionTemplate_ENSEMBLE_DETUNE_Basic.data()},
    {"Soft Wide", insertionTemplate_ENSEMBLE_DETUNE_SoftWide.data()},
    {"Deep Wide", insertionTemplate_ENSEMBLE_DETUNE_DeepWide.data()},
    {"Stereo Sim", insertionTemplate_ENSEMBLE_DETUNE_StereoSim.data()},
};

// "QRT Flanger": 1 Speed; 2 Manual; 3 Depth; 4 Feedback; 5 Type; 6 Spread; 7 Mix.
//                                                                         1   2    3    4  5   6   7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_QRT_FLANGER_Basic    = {108, 64,  64,  80, 0, 64, 64, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Depth 64 to 110 at a slower speed, 90; feedback and type stay.
constexpr EffectTemplateValues insertionTemplate_QRT_FLANGER_DeepMod1 = { 90, 64, 110,  80, 0, 64, 64, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Full depth of 127, feedback 96 and the second flanger type, stored as 1.
constexpr EffectTemplateValues insertionTemplate_QRT_FLANGER_DeepMod2 = { 60, 64, 127,  96, 1, 64, 64, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Moves "Manual" as well, from 64 to 32, and takes the last type, stored as 2, with speed 204 and
// feedback 120.
constexpr EffectTemplateValues insertionTemplate_QRT_FLANGER_MadMod   = {204, 32, 127, 120, 2, 64, 64, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Slot 7, "Mix", is 64 in the four rows; the chorus family leaves that slot unused and passes over
// the value.
constexpr EffectTemplateEntry insertionTemplate_QRT_FLANGER[4] = {
    {"Basic", insertionTemplate_QRT_FLANGER_Basic.data()},
    {"Deep Mod1", insertionTemplate_QRT_FLANGER_DeepMod1.data()},
    {"Deep Mod2", insertionTemplate_QRT_FLANGER_DeepMod2.data()},
    {"Mad Mod", insertionTemplate_QRT_FLANGER_MadMod.data()},
};

// "Classic Flanger": 1 LFO Speed; 2 LFO Depth; 3 LFO Wave; 4 Delay Offset; 5 Feedback Level; 6 EQ Low Frequency;
//   7 EQ Low Gain; 8 EQ High Frequency; 9 EQ High Gain; 10 Dry/Wet Balance; 11 EQ Mid Frequency; 12 EQ Mid Gain;
//   13 EQ Mid Width; 14 Modulation Phase; 15 Feedback High Damp; 16 Analog Feel.
//                                                                                1    2  3   4    5   6   7   8   9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_CLASSIC_FLANGER_Basic        = {40,  64, 0, 40, 140, 22, 64, 46, 64, 64, 34, 64, 10, 12,  8,  3};
// The offset is doubled to 80 and feedback brought down from 140 to 110, with depth 80.
constexpr EffectTemplateValues insertionTemplate_CLASSIC_FLANGER_FlangeChorus = {32,  80, 0, 80, 110, 22, 64, 46, 64, 64, 34, 64, 10, 12,  8,  3};
// Full depth, the second wave and feedback 180, on the 0-200 scale of this type.
constexpr EffectTemplateValues insertionTemplate_CLASSIC_FLANGER_Psychedelic  = {12, 127, 1, 40, 180, 22, 64, 46, 64, 64, 34, 64, 10, 12,  8,  3};
// Very slow at 7 with a small offset of 20, feedback 190 and "Analog Feel" doubled from 3 to 6.
constexpr EffectTemplateValues insertionTemplate_CLASSIC_FLANGER_Jet          = { 7, 100, 0, 20, 190, 22, 64, 46, 64, 64, 34, 64, 10, 12,  8,  6};
// Slots 14-16 hold real values in this type, so its rows have no unused columns to be left at 0.
constexpr EffectTemplateEntry insertionTemplate_CLASSIC_FLANGER[4] = {
    {"Basic", insertionTemplate_CLASSIC_FLANGER_Basic.data()},
    {"Flange Chorus", insertionTemplate_CLASSIC_FLANGER_FlangeChorus.data()},
    {"Psychedelic", insertionTemplate_CLASSIC_FLANGER_Psychedelic.data()},
    {"Jet", insertionTemplate_CLASSIC_FLANGER_Jet.data()},
};

// "Tempo Flanger": 1 LFO Speed; 2 LFO Depth; 3 Feedback Level; 4 Delay Offset; 5 LFO Phase Reset;
//   6 EQ Low Frequency; 7 EQ Low Gain; 8 EQ High Frequency; 9 EQ High Gain; 10 Dry/Wet Balance; 11 EQ Mid Frequency;
//   12 EQ Mid Gain; 13 EQ Mid Width; 14 LFO Phase difference.
//                                                                              1    2    3   4  5   6   7   8   9  10  11  12  13   14  15  16
constexpr EffectTemplateValues insertionTemplate_TEMPO_FLANGER_DeepMod      = {17, 110,  94, 40, 0, 22, 64, 46, 64, 64, 34, 64, 10,  94,  0,  0};
// Lower depth and feedback than the first row, 64 and 72, with the offset doubled to 80.
constexpr EffectTemplateValues insertionTemplate_TEMPO_FLANGER_FlangeChorus = {14,  64,  72, 80, 0, 22, 64, 46, 64, 64, 34, 64, 10,  94,  0,  0};
// Feedback 114 at a small offset of 8, and the speed entry 11.
constexpr EffectTemplateValues insertionTemplate_TEMPO_FLANGER_Metallic     = {11,  40, 114,  8, 0, 22, 64, 46, 64, 64, 34, 64, 10,  94,  0,  0};
// The row that changes the phase difference, from 94 to its maximum of 124; depth is also at its
// maximum.
constexpr EffectTemplateValues insertionTemplate_TEMPO_FLANGER_Psychedelic  = {21, 127, 104, 40, 0, 22, 64, 46, 64, 64, 34, 64, 10, 124,  0,  0};
// Speed 29 is the last entry allowed in the 5-29 range, so it can not be raised further without
// widening the slot.
constexpr EffectTemplateValues insertionTemplate_TEMPO_FLANGER_Jet          = {29, 127, 120, 16, 0, 22, 64, 46, 64, 64, 34, 64, 10,  94,  0,  0};
// "Deep Mod" is the starting preset. Speed columns are positions in the tempo table and can not be
// compared with the free-running flangers.
constexpr EffectTemplateEntry insertionTemplate_TEMPO_FLANGER[5] = {
    {"Deep Mod", insertionTemplate_TEMPO_FLANGER_DeepMod.data()},
    {"Flange Chorus", insertionTemplate_TEMPO_FLANGER_FlangeChorus.data()},
    {"Metallic", insertionTemplate_TEMPO_FLANGER_Metallic.data()},
    {"Psychedelic", insertionTemplate_TEMPO_FLANGER_Psychedelic.data()},
    {"Jet", insertionTemplate_TEMPO_FLANGER_Jet.data()},
};

// "Dynamic Flanger": 1 Sensitivity; 2 Delay Offset; 3 Feedback Level; 4 Attack Time; 5 Release Time;
//   6 Release Curve; 7 Direction; 8 Threshold Level; 9 Level Offset; 10 Dry/Wet Balance; 13 EQ Low Frequency;
//   14 EQ Low Gain; 15 EQ High Frequency; 16 EQ High Gain.
//                                                                              1   2    3   4   5   6  7   8   9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_FLANGER_Follow    = { 80, 40,  94, 16, 64, 64, 0, 40, 30, 64,  0,  0, 14, 64, 52, 64};
// "Follow" with "Direction" set to 1; the other fifteen columns are equal.
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_FLANGER_Reverse   = { 80, 40,  94, 16, 64, 64, 1, 40, 30, 64,  0,  0, 14, 64, 52, 64};
// Sensitivity 110 and feedback 120 at a smaller delay offset, 16, with level offset 80 and high
// gain 70.
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_FLANGER_Distorted = {110, 16, 120, 16, 64, 64, 0, 40, 80, 64,  0,  0, 14, 64, 52, 70};
// Reacts faster: attack 16 to 2, release 64 to 40 and curve 64 to 20, from a higher threshold of
// 60.
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_FLANGER_Sync      = {100, 40,  94,  2, 40, 20, 0, 60, 30, 64,  0,  0, 14, 64, 52, 64};
// Position 0 and 1 are the same setting in opposite directions, as in "Dynamic Phaser".
constexpr EffectTemplateEntry insertionTemplate_DYNAMIC_FLANGER[4] = {
    {"Follow", insertionTemplate_DYNAMIC_FLANGER_Follow.data()},
    {"Reverse", insertionTemplate_DYNAMIC_FLANGER_Reverse.data()},
    {"Distorted", insertionTemplate_DYNAMIC_FLANGER_Distorted.data()},
    {"Sync", insertionTemplate_DYNAMIC_FLANGER_Sync.data()},
};

// "QRT Phaser Mono": 1 Speed; 2 Manual; 3 Depth; 4 Feedback; 5 Stage; 6 Mode; 7 Color.
//                                                                                1   2    3    4  5  6    7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_EPiano      = { 90, 64,  70,  40, 0, 0,  32, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// "Mode" 1 and "Color" 0, with the feedback halved to 20 against "E Piano" and the depth at 100.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_Orange90    = {126, 64, 100,  20, 0, 1,   0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Uses the third mode, stored as 2, which the stereo phaser does not have.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_TwoPhase    = {108, 64, 110,  60, 0, 2,  64, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Stage entry 1 with full depth and feedback 80, at a slower speed of 72.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_DeepSix     = { 72, 64, 127,  80, 1, 0,  32, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// "Deep Six" with the stage one entry further, at 2.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_DeepEight   = { 72, 64, 127,  80, 2, 0,  32, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// The stage entry of "Deep Eight" with gentle values: depth 50 and feedback 30.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_LiteEight   = { 96, 64,  50,  30, 2, 0,  32, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Slow, 30, and the one row outside the two "Clavi" presets whose "Manual" differs from 64: it is
// 48.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_DeepSweeper = { 30, 48, 127, 100, 3, 0,  48, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// "Orange90" with feedback 70 instead of 20 and color 64 instead of 0.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_Orange100   = {126, 64, 100,  70, 0, 1,  64, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Stage entry 4, one below the last, with feedback 90.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_RedTwelve   = { 84, 64, 100,  90, 4, 0,  80, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Stage entry 5 is the maximum in this list; the stereo list ends at 3.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_BlueSixteen = { 60, 64, 110, 100, 5, 0, 100, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// "Manual" goes up to 80 and speed to 138, on stage entry 1.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_Clavi1      = {138, 80,  64,  50, 1, 0,  40, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// A step beyond "Clavi1" in each of its six moving columns but mode: speed 162, manual 90, depth
// 80, feedback 70, stage 2, color 60.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_Clavi2      = {162, 90,  80,  70, 2, 0,  60, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Second mode on the first stage entry, with depth 90 and a low color of 20.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_EGuitar1    = {114, 64,  90,  40, 0, 1,  20, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Compared with "E.Guitar1", speed, depth, feedback, stage and color go up; the mode stays 1.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_EGuitar2    = {150, 64, 100,  60, 1, 1,  40, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Mode 2 here, which is why the stereo type's row of this name can not be an exact copy.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_EGuitar3    = {186, 64, 110,  90, 2, 2,  60, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Feedback and color are 0 in the three vibrato rows, leaving speed, depth and stage to shape
// them.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_Vibrato1    = {204, 64, 100,   0, 3, 0,   0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Faster, 216, and one stage entry higher than "Vibrato1", at 4.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_Vibrato2    = {216, 64, 110,   0, 4, 0,   0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Fastest row of the list at 228, on the last stage entry, with a reduced depth of 90.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_Vibrato3    = {228, 64,  90,   0, 5, 0,   0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// The slowest row, 12, with little depth, 40, and a high color value, 100.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_Ambience1   = { 12, 64,  40,  20, 3, 0, 100, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Color at its maximum of 127 and stage entry 4; speed is twice that of "Ambience1".
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_MONO_Ambience2   = { 24, 64,  60,  40, 4, 0, 127, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Twenty presets, the most of any type here, so Preset runs to 19. Position 0 is "E Piano",
// whereas the stereo type begins with "Deep Sweeper".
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

// "QRT Phaser Stereo": 1 Speed; 2 Manual; 3 Depth; 4 Feedback; 5 Stage; 6 Mode; 7 Color; 8 Spread.
//                                                                                  1   2    3    4  5  6    7    8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_DeepSweeper = { 30, 48, 127, 100, 3, 0,  48, 100, 0,  0,  0,  0,  0,  0,  0,  0};
// The mono "E Piano" values with "Spread" 64 added in slot 8.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_EPiano1     = { 90, 64,  70,  40, 0, 0,  32,  64, 0,  0,  0,  0,  0,  0,  0,  0};
// A second electric piano without a mono counterpart: speed 120, stage entry 1, spread 96.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_EPiano2     = {120, 64,  90,  60, 1, 0,  48,  96, 0,  0,  0,  0,  0,  0,  0,  0};
// The mono "Clavi1" values with spread 64.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_Clavi1      = {138, 80,  64,  50, 1, 0,  40,  64, 0,  0,  0,  0,  0,  0,  0,  0};
// The mono "Clavi2" values with a wider spread of 96.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_Clavi2      = {162, 90,  80,  70, 2, 0,  60,  96, 0,  0,  0,  0,  0,  0,  0,  0};
// The mono "E.Guitar1" values with the smallest spread above 0 in this list, 48.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_EGuitar1    = {114, 64,  90,  40, 0, 1,  20,  48, 0,  0,  0,  0,  0,  0,  0,  0};
// The mono "E.Guitar2" values with spread 80.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_EGuitar2    = {150, 64, 100,  60, 1, 1,  40,  80, 0,  0,  0,  0,  0,  0,  0,  0};
// Mode is 1 where the mono row has 2, because this list's "Mode" ends at 1; a 2 would stop the
// build.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_EGuitar3    = {186, 64, 110,  90, 2, 1,  60, 112, 0,  0,  0,  0,  0,  0,  0,  0};
// The mono "Deep Six" values with spread 64.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_DeepSix     = { 72, 64, 127,  80, 1, 0,  32,  64, 0,  0,  0,  0,  0,  0,  0,  0};
// The mono "Deep Eight" values with spread 64.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_DeepEight   = { 72, 64, 127,  80, 2, 0,  32,  64, 0,  0,  0,  0,  0,  0,  0,  0};
// Spread 0, the only row with none; stage entry 3 is the highest allowed here.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_Vibrato1    = {204, 64, 100,   0, 3, 0,   0,   0, 0,  0,  0,  0,  0,  0,  0,  0};
// Stage entry 3 in place of the mono row's 4, which lies beyond this list's range; spread 64 sets
// it apart from "Vibrato1".
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_Vibrato2    = {216, 64, 110,   0, 3, 0,   0,  64, 0,  0,  0,  0,  0,  0,  0,  0};
// Stage entry 2 against 5 in mono, and full spread at 127.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_Vibrato3    = {228, 64,  90,   0, 2, 0,   0, 127, 0,  0,  0,  0,  0,  0,  0,  0};
// The mono "Ambience1" values with full spread.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_Ambience1   = { 12, 64,  40,  20, 3, 0, 100, 127, 0,  0,  0,  0,  0,  0,  0,  0};
// Stage entry 2 where the mono row uses 4; the other six shared columns are equal, and spread is
// full.
constexpr EffectTemplateValues insertionTemplate_QRT_PHASER_STEREO_Ambience2   = { 24, 64,  60,  40, 2, 0, 127, 127, 0,  0,  0,  0,  0,  0,  0,  0};
// The order differs from the mono type's, so a Preset number does not select the preset of the
// same name in both.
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

// "Tempo Phaser": 1 LFO Speed; 2 LFO Depth; 3 Phase Shift Offset; 4 Feedback Level; 5 LFO Phase Reset;
//   6 EQ Low Frequency; 7 EQ Low Gain; 8 EQ High Frequency; 9 EQ High Gain; 10 Dry/Wet Balance; 11 Stage;
//   12 Diffusion.
//                                                                          1    2   3    4  5   6   7   8   9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_TEMPO_PHASER_Basic     = {17,  80, 64,  84, 0, 14, 64, 52, 64, 64,  8,  1,  0,  0,  0,  0};
// Full depth, feedback 104 and twice the stages, 16 against 8, with the speed entry moved from 17
// to 21.
constexpr EffectTemplateValues insertionTemplate_TEMPO_PHASER_DeepPhase = {21, 127, 64, 104, 0, 14, 64, 52, 64, 64, 16,  1,  0,  0,  0,  0};
// "Stage" is stored as the number itself, within 4-22, not as a position in the stage names.
constexpr EffectTemplateEntry insertionTemplate_TEMPO_PHASER[2] = {
    {"Basic", insertionTemplate_TEMPO_PHASER_Basic.data()},
    {"Deep Phase", insertionTemplate_TEMPO_PHASER_DeepPhase.data()},
};

// "Dynamic Phaser": 1 Sensitivity; 2 Level Offset; 3 Feedback Level; 4 Attack Time; 5 Release Time; 6 Release Curve;
//   7 Direction; 8 Threshold Level; 10 Dry/Wet Balance; 11 Stage; 13 EQ Low Frequency; 14 EQ Low Gain;
//   15 EQ High Frequency; 16 EQ High Gain.
//                                                                          1   2   3   4   5   6  7   8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_PHASER_Follow  = {80, 30, 94, 16, 64, 64, 0, 40, 0, 64,  6,  0, 14, 64, 52, 64};
// Differs from "Follow" in the direction column alone.
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_PHASER_Reverse = {80, 30, 94, 16, 64, 64, 1, 40, 0, 64,  6,  0, 14, 64, 52, 64};
// Stage falls from 6 to 4, from the top of the range to the bottom, with sensitivity 50, feedback
// 74 and balance 48.
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_PHASER_Light   = {50, 30, 74, 16, 64, 64, 0, 40, 0, 48,  4,  0, 14, 64, 52, 64};
// Three presets, so the "Sync" position 3 of "Dynamic Flanger" has no counterpart here.
constexpr EffectTemplateEntry insertionTemplate_DYNAMIC_PHASER[3] = {
    {"Follow", insertionTemplate_DYNAMIC_PHASER_Follow.data()},
    {"Reverse", insertionTemplate_DYNAMIC_PHASER_Reverse.data()},
    {"Light", insertionTemplate_DYNAMIC_PHASER_Light.data()},
};

// "Auto Pan": 1 LFO Speed; 2 L/R Depth; 3 F/R Depth; 4 PAN Direction; 5 LFO Wave; 6 EQ Low Frequency; 7 EQ Low Gain;
//   8 EQ High Frequency; 9 EQ High Gain; 11 EQ Mid Frequency; 12 EQ Mid Gain; 13 EQ Mid Width; 15 Input Mode.
//                                                                      1    2    3  4   5   6   7   8   9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_AUTO_PAN_EPiano    = {72,  96,  40, 0,  0, 22, 64, 46, 64,  0, 34, 64, 10,  0,  1,  0};
// The only row with a wave other than 0: it takes 14 from the unnamed 0-28, at a slower speed of
// 40.
constexpr EffectTemplateValues insertionTemplate_AUTO_PAN_Smooth    = {40,  80,  20, 0, 14, 22, 64, 46, 64,  0, 34, 64, 10,  0,  1,  0};
// Both depths are 100, so left/right and front/rear move alike, in direction 3.
constexpr EffectTemplateValues insertionTemplate_AUTO_PAN_Oval      = {48, 100, 100, 3,  0, 22, 64, 46, 64,  0, 34, 64, 10,  0,  1,  0};
// Same depths as "Oval" but direction 4 and a slightly higher speed, 56.
constexpr EffectTemplateValues insertionTemplate_AUTO_PAN_RightTurn = {56, 100, 100, 4,  0, 22, 64, 46, 64,  0, 34, 64, 10,  0,  1,  0};
// Speed 7 with the left/right depth at its maximum of 127.
constexpr EffectTemplateValues insertionTemplate_AUTO_PAN_SuperSlow = { 7, 127,  20, 0,  0, 22, 64, 46, 64,  0, 34, 64, 10,  0,  1,  0};
// The tenth column is 0 in these rows because the type has no dry/wet balance.
constexpr EffectTemplateEntry insertionTemplate_AUTO_PAN[5] = {
    {"E Piano", insertionTemplate_AUTO_PAN_EPiano.data()},
    {"Smooth", insertionTemplate_AUTO_PAN_Smooth.data()},
    {"Oval", insertionTemplate_AUTO_PAN_Oval.data()},
    {"Right Turn", insertionTemplate_AUTO_PAN_RightTurn.data()},
    {"Super Slow", insertionTemplate_AUTO_PAN_SuperSlow.data()},
};

// "Tremolo": 1 LFO Speed; 2 AM Depth; 3 PM Depth; 6 EQ Low Frequency; 7 EQ Low Gain; 8 EQ High Frequency;
//   9 EQ High Gain; 11 EQ Mid Frequency; 12 EQ Mid Gain; 13 EQ Mid Width; 14 Phase Difference; 15 Input Mode.
//                                                                          1   2    3  4  5   6   7   8   9  10  11  12  13   14  15  16
constexpr EffectTemplateValues insertionTemplate_TREMOLO_Fast          = { 80, 90,   0, 0, 0, 22, 64, 46, 64,  0, 34, 64, 10,  64,  1,  0};
// "Fast" with the speed lowered from 80 to 48.
constexpr EffectTemplateValues insertionTemplate_TREMOLO_Slow          = { 48, 90,   0, 0, 0, 22, 64, 46, 64,  0, 34, 64, 10,  64,  1,  0};
// Speed 100, with the amplitude depth eased from 90 to 80.
constexpr EffectTemplateValues insertionTemplate_TREMOLO_SuperFast     = {100, 80,   0, 0, 0, 22, 64, 46, 64,  0, 34, 64, 10,  64,  1,  0};
// Swaps the kind of modulation: amplitude depth 0, pitch depth 100, and the phase difference at
// its maximum, 124.
constexpr EffectTemplateValues insertionTemplate_TREMOLO_StereoVibrato = { 72,  0, 100, 0, 0, 22, 64, 46, 64,  0, 34, 64, 10, 124,  1,  0};
// Mixes both depths, 60 and 30, with a phase difference halfway between the plain rows and the
// vibrato, 94.
constexpr EffectTemplateValues insertionTemplate_TREMOLO_Spring        = { 64, 60,  30, 0, 0, 22, 64, 46, 64,  0, 34, 64, 10,  94,  1,  0};
// The slowest row, 36, with low depths of 50 and 10.
constexpr EffectTemplateValues insertionTemplate_TREMOLO_Relax         = { 36, 50,  10, 0, 0, 22, 64, 46, 64,  0, 34, 64, 10,  64,  1,  0};
// "Fast" is the starting preset; phase difference is 64 in the rows that do not change it.
constexpr EffectTemplateEntry insertionTemplate_TREMOLO[6] = {
    {"Fast", insertionTemplate_TREMOLO_Fast.data()},
    {"Slow", insertionTemplate_TREMOLO_Slow.data()},
    {"Super Fast", insertionTemplate_TREMOLO_SuperFast.data()},
    {"Stereo Vibrato", insertionTemplate_TREMOLO_StereoVibrato.data()},
    {"Spring", insertionTemplate_TREMOLO_Spring.data()},
    {"Relax", insertionTemplate_TREMOLO_Relax.data()},
};

// "Rotary Speaker": 1 Rotor Speed Slow; 2 Horn Speed Slow; 3 Rotor Speed Fast; 4 Horn Speed Fast;
//   5 Slow-Fast Time of R; 6 Slow-Fast Time of H; 7 Drive Rotor; 8 Drive Horn; 9 Rotor/Horn Balance;
//   11 EQ Low Frequency; 12 EQ Low Gain; 13 EQ High Frequency; 14 EQ High Gain; 15 Mic L-R Angle; 16 Speed Control.
//                                                                             1   2   3   4    5   6   7   8    9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_ROTARY_SPEAKER_Basic      = {40, 44, 84, 88,  80, 40, 30, 30,  64,  0, 14, 64, 52, 64, 60,  0};
// Balance moves from 64 to 100 and the microphone angle from 60 to 40; the speeds are untouched.
constexpr EffectTemplateValues insertionTemplate_ROTARY_SPEAKER_HornMic    = {40, 44, 84, 88,  80, 40, 30, 30, 100,  0, 14, 64, 52, 64, 40,  0};
// Times between slow and fast are halved, 80 to 40 and 40 to 20, and both drives fall from 30 to
// 10.
constexpr EffectTemplateValues insertionTemplate_ROTARY_SPEAKER_Light      = {40, 44, 84, 88,  40, 20, 10, 10,  64,  0, 14, 64, 52, 64, 60,  0};
// Acts on the rotor alone: fast speed 80, change time 120 and drive 80, with the balance shifted
// to 30.
constexpr EffectTemplateValues insertionTemplate_ROTARY_SPEAKER_HeavyRotor = {40, 44, 80, 88, 120, 40, 80, 30,  30,  0, 14, 64, 52, 64, 60,  0};
// "Basic" with "Speed Control" at 1, its second choice.
constexpr EffectTemplateValues insertionTemplate_ROTARY_SPEAKER_FastFirst  = {40, 44, 84, 88,  80, 40, 30, 30,  64,  0, 14, 64, 52, 64, 60,  1};
// Fast speeds in these rows have to be 64 or more and slow ones 63 or less, since the two ranges
// do not overlap.
constexpr EffectTemplateEntry insertionTemplate_ROTARY_SPEAKER[5] = {
    {"Basic", insertionTemplate_ROTARY_SPEAKER_Basic.data()},
    {"Horn Mic", insertionTemplate_ROTARY_SPEAKER_HornMic.data()},
    {"Light", insertionTemplate_ROTARY_SPEAKER_Light.data()},
    {"Heavy Rotor", insertionTemplate_ROTARY_SPEAKER_HeavyRotor.data()},
    {"Fast First", insertionTemplate_ROTARY_SPEAKER_FastFirst.data()},
};

// "AMP Simulator 1": 1 Over Drive; 2 Device; 3 Speaker Type; 4 Presence; 5 Output Level; 10 Dry/Wet Balance.
//                                                                               1  2  3   4   5  6  7  8  9   10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_Stack1      = {60, 2, 1, 13, 50, 0, 0, 0, 0, 127,  0,  0,  0,  0,  0,  0};
// Next device entry, 3, with more drive, 80, and output lowered to 45.
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_Stack2      = {80, 3, 1, 15, 45, 0, 0, 0, 0, 127,  0,  0,  0,  0,  0,  0};
// Speaker entry 3 and device 1, with drive down to 35 and output up to 60.
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_TwinBoost   = {35, 1, 3, 14, 60, 0, 0, 0, 0, 127,  0,  0,  0,  0,  0,  0};
// Presence falls to 7, about half of "Stack1", on device 1.
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_OldAmp      = {45, 1, 2,  7, 55, 0, 0, 0, 0, 127,  0,  0,  0,  0,  0,  0};
// Device entry 0, shared just with "J-Clean" in this group.
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_Transistor  = {50, 0, 2, 10, 50, 0, 0, 0, 0, 127,  0,  0,  0,  0,  0,  0};
// The highest drive, 90, paired with the lowest output, 40, on the "Stack2" device and speaker.
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_Modern      = {90, 3, 1, 16, 40, 0, 0, 0, 0, 127,  0,  0,  0,  0,  0,  0};
// Drive 10 with output 70; the output column rises as the drive goes down.
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_USClean     = {10, 1, 3, 12, 70, 0, 0, 0, 0, 127,  0,  0,  0,  0,  0,  0};
// Drive 8 is the lowest here; device 0 and speaker 2 as in "Transistor".
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_JClean      = { 8, 0, 2, 14, 70, 0, 0, 0, 0, 127,  0,  0,  0,  0,  0,  0};
// Device entry 4, the last one, with drive 85.
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_Fuzz        = {85, 4, 2, 10, 45, 0, 0, 0, 0, 127,  0,  0,  0,  0,  0,  0};
// The device and speaker of "Old Amp" with a little less drive, 40, and presence 8.
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_SmallBlues  = {40, 1, 2,  8, 55, 0, 0, 0, 0, 127,  0,  0,  0,  0,  0,  0};
// Presence 4 is the lowest in the group, on the last device entry.
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_BuzzyBottom = {70, 4, 1,  4, 50, 0, 0, 0, 0, 127,  0,  0,  0,  0,  0,  0};
// One of two rows with a balance below the maximum, 100 instead of 127, and the first with speaker
// entry 4.
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_BeatCrunch  = {55, 2, 4, 12, 50, 0, 0, 0, 0, 100,  0,  0,  0,  0,  0,  0};
// Speaker entry 5, the last allowed, and the same balance of 100 as "Beat Crunch".
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_1_BeatDrive   = {75, 3, 5, 14, 45, 0, 0, 0, 0, 100,  0,  0,  0,  0,  0,  0};
// Thirteen presets. Drive and output columns are on a 0-100 scale, so rows can not be moved to
// "AMP Simulator 2", which uses 0-127.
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

// "AMP Simulator 2": 1 Drive; 2 AMP Type; 3 LPF Cutoff; 4 Output Level; 10 Dry/Wet Balance.
//                                                                              1  2   3    4  5  6  7  8  9   10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_2_Stack1    = { 70, 1, 50,  80, 0, 0, 0, 0, 0, 127,  0,  0,  0,  0,  0,  0};
// The same amp type as "Stack1" with drive 95 and both low-pass and output brought down, to 48 and
// 72.
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_2_Stack2    = { 95, 1, 48,  72, 0, 0, 0, 0, 0, 127,  0,  0,  0,  0,  0,  0};
// Amp type 2 with lower drive, 50, and higher output, 88.
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_2_Combo     = { 50, 2, 51,  88, 0, 0, 0, 0, 0, 127,  0,  0,  0,  0,  0,  0};
// Amp type 4, with drive 60 between "Combo" and "Stack1".
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_2_Crunch    = { 60, 4, 49,  84, 0, 0, 0, 0, 0, 127,  0,  0,  0,  0,  0,  0};
// Highest drive, 115, and lowest output, 64, on amp type 5.
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_2_HiGain    = {115, 5, 47,  64, 0, 0, 0, 0, 0, 127,  0,  0,  0,  0,  0,  0};
// Amp type 6, the last entry of the 0-6 range.
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_2_British   = { 80, 6, 49,  76, 0, 0, 0, 0, 0, 127,  0,  0,  0,  0,  0,  0};
// Amp type 3 driven at 90, with the lowest low-pass of the group, 46.
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_2_TubeDrive = { 90, 3, 46,  74, 0, 0, 0, 0, 0, 127,  0,  0,  0,  0,  0,  0};
// The amp type of "Tube Drive" with drive 20, the low-pass open to 52 and output 100.
constexpr EffectTemplateValues insertionTemplate_AMP_SIMULATOR_2_TubeClean = { 20, 3, 52, 100, 0, 0, 0, 0, 0, 127,  0,  0,  0,  0,  0,  0};
// Amp type 0 is valid but not used by these eight rows; the balance is 127 throughout.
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

// "Comp Distortion": 1 Drive; 2 EQ Low Frequency; 3 EQ Low Gain; 4 LPF Cutoff; 5 Output Level; 7 EQ Mid Frequency;
//   8 EQ Mid Gain; 9 EQ Mid Width; 10 Dry/Wet Balance; 11 Edge; 12 Attack; 13 Release; 14 Threshold; 15 Ratio.
//                                                                              1   2   3   4    5  6   7   8   9   10   11  12  13   14  15  16
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_Basic     = { 64, 14, 64, 50,  80, 0, 34, 64, 10, 127,  64, 10,  9, 100,  4,  0};
// Little drive and edge, 30 each, against a high output of 110, with a higher threshold and a
// lower ratio entry, 2.
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_Booster   = { 30, 14, 64, 50, 110, 0, 34, 68, 10, 127,  30, 10,  9, 110,  2,  0};
// The mid band is pushed, 37 and 70, and drive and edge both go to 90.
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_SchoolBoy = { 90, 14, 64, 49,  80, 0, 37, 70, 10, 127,  90, 10,  9, 100,  4,  0};
// Lifts the low band to 68 and closes the low-pass to 47, with drive and edge at 100.
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_Detroit   = {100, 14, 68, 47,  80, 0, 34, 64, 10, 127, 100, 10,  9, 100,  4,  0};
// Release entry 13, threshold 92 and ratio entry 6 change the compressor along with the drive of
// 110.
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_LongLead  = {110, 14, 64, 48,  80, 0, 36, 68, 10, 127,  64, 10, 13,  92,  6,  0};
// Drive and edge fall to 10 while the compressor works harder: attack entry 4, threshold 96 and
// ratio entry 5.
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_80sClean  = { 10, 14, 64, 54, 100, 0, 34, 64, 10, 127,  10,  4,  9,  96,  5,  0};
// Six insertion presets; unlike the type with a delay, this one has no counterpart in the master
// family.
constexpr EffectTemplateEntry insertionTemplate_COMP_DISTORTION[6] = {
    {"Basic", insertionTemplate_COMP_DISTORTION_Basic.data()},
    {"Booster", insertionTemplate_COMP_DISTORTION_Booster.data()},
    {"School Boy", insertionTemplate_COMP_DISTORTION_SchoolBoy.data()},
    {"Detroit", insertionTemplate_COMP_DISTORTION_Detroit.data()},
    {"Long Lead", insertionTemplate_COMP_DISTORTION_LongLead.data()},
    {"80s Clean", insertionTemplate_COMP_DISTORTION_80sClean.data()},
};

// "Comp Distortion Delay": 1 Over Drive; 2 Device; 3 Speaker Type; 4 Presence; 5 Output Level; 6 Delay Time L;
//   7 Delay Time R; 8 Feedback Time; 9 Feedback Level; 10 Dry/Wet Balance; 11 Delay Mix; 12 Feedback High Damp;
//   13 Compress.
//                                                                                    1  2  3   4   5     6     7     8   9   10  11  12   13  14  15  16
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_DELAY_Hard1      = {70, 2, 1, 13, 50, 2500, 3750, 5000, 80, 127, 40,  7, 100,  0,  0,  0};
// Times grow to 300, 450 and 600 ms, drive to 90, and the device moves on to entry 3.
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_DELAY_Hard2      = {90, 3, 1, 15, 45, 3000, 4500, 6000, 80, 127, 40,  7,  96,  0,  0,  0};
// Presence drops to 6 and the delay is held back, with mix 24 and damping 5.
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_DELAY_Grunge     = {85, 3, 1,  6, 50, 2000, 3000, 4000, 76, 127, 24,  5, 104,  0,  0,  0};
// Longer times, up to 750 ms of feedback time, with device entry 4 and delay mix 48.
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_DELAY_Voodoo     = {75, 4, 2, 12, 50, 3750, 5000, 7500, 88, 127, 48,  7, 100,  0,  0,  0};
// Right and feedback time are equal at 180 ms, left is 120 ms, and drive is down to 50.
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_DELAY_Texas      = {50, 1, 3, 14, 55, 1200, 1800, 1800, 68, 127, 32,  7, 108,  0,  0,  0};
// Three equal times of "100.0ms" make one echo, with feedback at 64 and a high mix of 64.
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_DELAY_Rockabilly = {30, 1, 2, 16, 60, 1000, 1000, 1000, 64, 127, 64,  7, 112,  0,  0,  0};
// Device entry 0 with drive 20; compress 92 is the lowest of this group.
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_DELAY_LASession  = {20, 0, 3, 13, 60, 3750, 5000, 7500, 84, 127, 40,  7,  92,  0,  0,  0};
// Speaker entry 4, presence 18 and damping at its maximum of 10, with feedback 94.
constexpr EffectTemplateValues insertionTemplate_COMP_DISTORTION_DELAY_ThinTechno = {60, 2, 4, 18, 50, 1250, 2500, 2500, 94, 127, 56, 10, 100,  0,  0,  0};
// The master family keeps its own rows of these eight presets with compress 5 lower, so a change
// here is to be repeated there.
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

// "QRT Compressor 300": 1 Input Level; 2 Output Level; 3 Ratio; 4 Attack; 5 Release; 6 Meter.
//                                                                                     1    2  3    4    5  6  7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_Basic         = { 48, 115, 1, 101,  96, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Input rises to 70 while output falls to 105, with ratio entry 2 and a much longer release
// position, 150.
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_CompSustainer = { 70, 105, 2, 110, 150, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Ratio entry 3 with attack 70 and release 60, both shorter positions than in "Basic".
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_60sDrumKit    = { 80, 100, 3,  70,  60, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Less input, 40, more output, 120, and the attack position moved up to 130.
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_NaturalKick   = { 40, 120, 1, 130,  70, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Ratio entry 0, the first, with the highest release position of the group, 170.
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_OldPiano      = { 55, 118, 0, 120, 170, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Ratio stays at entry 1; attack 110 and release 130 give it its shape.
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_ValveToneBass = { 60, 112, 1, 110, 130, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Ratio entry 4 is the last one; attack and release remain those of "Basic".
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_HardBasic     = { 60, 105, 4, 101,  96, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Attack position 40 with output 140; its partner is the soft row that follows.
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_FastAtkBoost  = { 50, 140, 1,  40,  96, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Equal to "Fast Atk + Boost" except for the attack position, 160 instead of 40.
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_SoftAtkBoost  = { 50, 140, 1, 160,  96, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Attack 150 followed by a short release position, 40, the lowest in the group.
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_AttackTight   = { 60, 112, 2, 150,  40, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// The third row with output 140, here with ratio entry 3 and input 60.
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_HardAtkBoost  = { 60, 140, 3,  80,  96, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Keeps ratio entry 1 with attack 90 and release 110, near the values of "Basic".
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_VocalComp117x = { 58, 118, 1,  90, 110, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// The lowest input, 38, and ratio entry 0, with attack and release both at 120.
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_Unplugged     = { 38, 122, 0, 120, 120, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Attack 180 is the highest position used; release stays at 96.
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_AttackComp    = { 64, 112, 2, 180,  96, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Attack 140 and release 80 with output 118, on ratio entry 1.
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_PunchyMaster  = { 56, 118, 1, 140,  80, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Strongest input, 100, with the lowest output, 92, the last ratio entry and the lowest attack
// position, 20.
constexpr EffectTemplateValues insertionTemplate_QRT_COMPRESSOR_300_Pinched       = {100,  92, 4,  20,  50, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Sixteen insertion presets. The master rows are these with input plus 13 and output minus 20, so
// 48 and 115 become 61 and 95.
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

// "Classic Compressor": 1 Attack; 2 Release; 3 Threshold; 4 Ratio; 5 Output Level.
//                                                                                     1   2    3  4    5  6  7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_CLASSIC_COMPRESSOR_Basic          = { 9,  9, 100, 4,  80, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Attack entry 17 is the highest of this group; threshold 96 and ratio entry 5 compress more than
// "Basic".
constexpr EffectTemplateValues insertionTemplate_CLASSIC_COMPRESSOR_Attack         = {17,  9,  96, 5,  84, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Milder: threshold 104, ratio entry 2 and output 76, with attack and release at 12.
constexpr EffectTemplateValues insertionTemplate_CLASSIC_COMPRESSOR_ForVintageKeys = {12, 12, 104, 2,  76, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Threshold 88, the lowest here, with ratio entry 6 and output 100 to make up the level.
constexpr EffectTemplateValues insertionTemplate_CLASSIC_COMPRESSOR_PackComp       = { 3,  7,  88, 6, 100, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Attack and release at entry 0 and ratio at entry 7, the ends of their ranges, with threshold
// 112.
constexpr EffectTemplateValues insertionTemplate_CLASSIC_COMPRESSOR_Gate           = { 0,  0, 112, 7,  96, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Attack 5 and release 6, with the threshold and ratio of "Attack".
constexpr EffectTemplateValues insertionTemplate_CLASSIC_COMPRESSOR_TightPopRhythm = { 5,  6,  96, 5,  88, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Attack entry 2 with threshold 92 and ratio entry 6, between "Pack Comp" and "Tight Pop Rhythm".
constexpr EffectTemplateValues insertionTemplate_CLASSIC_COMPRESSOR_CuttingComp    = { 2,  8,  92, 6,  92, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Keeps the ratio entry of "Basic", 4, with attack 7, release 11 and threshold 98.
constexpr EffectTemplateValues insertionTemplate_CLASSIC_COMPRESSOR_BasicBass      = { 7, 11,  98, 4,  84, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Release entry 14 is one short of the maximum of 15 in this list.
constexpr EffectTemplateValues insertionTemplate_CLASSIC_COMPRESSOR_OldRecordPiano = {14, 14,  94, 3,  86, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Nine presets; thresholds must stay within 79-121, a tighter range than the multi-band type
// allows.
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

// "Basic" is the instrument's master "Basic" with its thresholds 4, 4 and 6 steps higher.
// "Multi Band Comp": 1 Low Attack; 2 Low Threshold; 3 Low Ratio; 4 Low Gain; 5 Mid Attack; 6 Mid Threshold;
//   7 Mid Ratio; 8 Mid Gain; 9 High Attack; 10 High Threshold; 11 High Ratio; 12 High Gain; 13 Divide Freq Low;
//   14 Divide Freq High; 15 Common Release.
//                                                                              1   2  3   4   5   6  7   8   9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_MULTI_BAND_COMP_Basic      = {16, 94, 3, 41, 15, 88, 3, 40,  4, 90,  3, 40, 52, 96,  6,  0};
// Raises the three ratios from entry 3 to 5 and the gains to 46, with thresholds at 86, 84 and 84.
constexpr EffectTemplateValues insertionTemplate_MULTI_BAND_COMP_Maximizer  = {10, 86, 5, 46,  8, 84, 5, 46,  4, 84,  5, 46, 52, 96,  4,  0};
// Ratio entry 7, the maximum, in each band, with thresholds near 80, gains 48 and attacks of 1 and
// 2.
constexpr EffectTemplateValues insertionTemplate_MULTI_BAND_COMP_Wild       = { 2, 80, 7, 48,  2, 80, 7, 48,  1, 82,  7, 48, 52, 96,  2,  0};
// Attack entries of 22 to 26 use the part of the range beyond 19 that the classic compressor does
// not have.
constexpr EffectTemplateValues insertionTemplate_MULTI_BAND_COMP_Attacky    = {26, 92, 4, 41, 24, 88, 4, 40, 22, 88,  4, 40, 52, 96,  8,  0};
// Between "Maximizer" and "Wild" in ratio, entry 6, with gains of 44.
constexpr EffectTemplateValues insertionTemplate_MULTI_BAND_COMP_Hard       = { 8, 88, 6, 44,  6, 84, 6, 44,  3, 86,  6, 44, 52, 96,  5,  0};
// Treats the low band most strongly, threshold 86 and gain 46, and lowers the lower split from 52
// to 45.
constexpr EffectTemplateValues insertionTemplate_MULTI_BAND_COMP_HipClub    = {15, 86, 5, 46, 13, 88, 3, 40,  4, 88,  3, 44, 45, 96,  7,  0};
// The one row that moves both split frequencies, to 39 and 84; the high band loses gain, 38.
constexpr EffectTemplateValues insertionTemplate_MULTI_BAND_COMP_SlapBassch = {10, 90, 4, 41,  8, 88, 3, 40,  2, 84,  5, 38, 39, 84,  4,  0};
// The master family repeats these seven rows with lower thresholds. Both sets must respect the
// 73-121 limits.
constexpr EffectTemplateEntry insertionTemplate_MULTI_BAND_COMP[7] = {
    {"Basic", insertionTemplate_MULTI_BAND_COMP_Basic.data()},
    {"Maximizer", insertionTemplate_MULTI_BAND_COMP_Maximizer.data()},
    {"Wild", insertionTemplate_MULTI_BAND_COMP_Wild.data()},
    {"Attacky", insertionTemplate_MULTI_BAND_COMP_Attacky.data()},
    {"Hard", insertionTemplate_MULTI_BAND_COMP_Hard.data()},
    {"Hip Club", insertionTemplate_MULTI_BAND_COMP_HipClub.data()},
    {"Slap Bass(ch)", insertionTemplate_MULTI_BAND_COMP_SlapBassch.data()},
};

// "QRT Auto Wah": 1 Speed; 2 Bottom; 3 Top; 4 Resonance Offset; 5 LFO Wave; 6 Type; 7 Overdrive; 8 Output.
//                                                                        1   2    3   4  5  6  7   8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_QRT_AUTO_WAH_Low     = {90, 10,  70, 68, 0, 2, 0, 64, 0,  0,  0,  0,  0,  0,  0,  0};
// Shifts the sweep upward, 50 to 127 instead of 10 to 70, with resonance 72 and wah type 0.
constexpr EffectTemplateValues insertionTemplate_QRT_AUTO_WAH_High    = {90, 50, 127, 72, 0, 0, 0, 64, 0,  0,  0,  0,  0,  0,  0,  0};
// Sweeps 0 to 50 at a lower speed, with wah type 3 and the only overdrive of the group, 8.
constexpr EffectTemplateValues insertionTemplate_QRT_AUTO_WAH_ForBass = {60,  0,  50, 60, 0, 3, 8, 64, 0,  0,  0,  0,  0,  0,  0,  0};
// "Low" is the starting preset; output stays at 64 in the three rows.
constexpr EffectTemplateEntry insertionTemplate_QRT_AUTO_WAH[3] = {
    {"Low", insertionTemplate_QRT_AUTO_WAH_Low.data()},
    {"High", insertionTemplate_QRT_AUTO_WAH_High.data()},
    {"For Bass", insertionTemplate_QRT_AUTO_WAH_ForBass.data()},
};

// "QRT Touch Wah": 1 Sensitivity; 2 Bottom; 3 Top; 4 Resonance Offset; 5 Direction; 6 Type; 7 Overdrive; 8 Output;
//   11 Attack Offset.
//                                                                          1   2    3   4  5  6  7   8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_QRT_TOUCH_WAH_Follow  = { 80, 10, 100, 68, 0, 1, 0, 64, 0,  0, 64,  0,  0,  0,  0,  0};
// Resonance at its maximum of 88, otherwise "Follow".
constexpr EffectTemplateValues insertionTemplate_QRT_TOUCH_WAH_HiQ     = { 80, 10, 100, 88, 0, 1, 0, 64, 0,  0, 64,  0,  0,  0,  0,  0};
// Range 0 to 60 with wah type 3, as for the bass row of the auto wah, and sensitivity 100 to
// match.
constexpr EffectTemplateValues insertionTemplate_QRT_TOUCH_WAH_ForBass = {100,  0,  60, 68, 0, 3, 0, 64, 0,  0, 64,  0,  0,  0,  0,  0};
// "Follow" with "Direction" at 1.
constexpr EffectTemplateValues insertionTemplate_QRT_TOUCH_WAH_Reverse = { 80, 10, 100, 68, 1, 1, 0, 64, 0,  0, 64,  0,  0,  0,  0,  0};
// Column 11 is 64 throughout because "Attack Offset" accepts 59-69; a 0 there would fail the
// build.
constexpr EffectTemplateEntry insertionTemplate_QRT_TOUCH_WAH[4] = {
    {"Follow", insertionTemplate_QRT_TOUCH_WAH_Follow.data()},
    {"Hi Q", insertionTemplate_QRT_TOUCH_WAH_HiQ.data()},
    {"For Bass", insertionTemplate_QRT_TOUCH_WAH_ForBass.data()},
    {"Reverse", insertionTemplate_QRT_TOUCH_WAH_Reverse.data()},
};

// "QRT Pedal Wah": 1 Pedal Control; 2 Bottom; 3 Top; 4 Resonance Offset; 5 Direction; 6 Type; 7 Overdrive; 8 Output.
//                                                                      1   2    3   4  5  6  7   8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_QRT_PEDAL_WAH_Low  = {64,  0,  80, 68, 0, 2, 0, 64, 0,  0,  0,  0,  0,  0,  0,  0};
// Range 40 to 127 with resonance 72 and type 0, where "Low" has 0 to 80, 68 and type 2.
constexpr EffectTemplateValues insertionTemplate_QRT_PEDAL_WAH_High = {64, 40, 127, 72, 0, 0, 0, 64, 0,  0,  0,  0,  0,  0,  0,  0};
// "Pedal Control" is 64 in both rows, the middle of its travel, until something moves it.
constexpr EffectTemplateEntry insertionTemplate_QRT_PEDAL_WAH[2] = {
    {"Low", insertionTemplate_QRT_PEDAL_WAH_Low.data()},
    {"High", insertionTemplate_QRT_PEDAL_WAH_High.data()},
};

// "Lo-Fi": 1 Sampling Freq. Ctrl; 2 Word Length; 3 Output Gain; 4 Pre-LPF Cutoff; 5 Filter Type;
//   6 Pre-LPF Resonance; 7 Bit Assign; 8 Emphasis ; 10 Dry/Wet Balance; 15 Input Mode.
//                                                                   1   2   3   4  5   6  7  8  9   10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_LO_FI_LoFi     = {  4, 24, 12, 50, 0, 10, 2, 0, 0, 127,  0,  0,  0,  0,  1,  0};
// Filter entry 3 with resonance 20 and a lower cutoff, 44; input mode is 0, the only row here with
// that choice.
constexpr EffectTemplateValues insertionTemplate_LO_FI_OldPhone = { 12, 20, 18, 44, 3, 20, 2, 0, 0, 127,  0,  0,  0,  0,  0,  0};
// Output gain goes from 12 to 30 and "Bit Assign" from 2 to 5, with the filter as in "Lo-Fi".
constexpr EffectTemplateValues insertionTemplate_LO_FI_Overload = {  4, 30, 30, 50, 0, 10, 5, 0, 0, 127,  0,  0,  0,  0,  1,  0};
// Puts the sampling control at its maximum, 127, and the word length at its minimum, 1, with bit
// assign also at its maximum, 6.
constexpr EffectTemplateValues insertionTemplate_LO_FI_MaxLoFi  = {127,  1, 24, 34, 0, 40, 6, 0, 0, 127,  0,  0,  0,  0,  1,  0};
// Insertion and master point at these same rows, so an edit changes both families.
constexpr EffectTemplateEntry insertionTemplate_LO_FI[4] = {
    {"Lo-Fi", insertionTemplate_LO_FI_LoFi.data()},
    {"Old Phone", insertionTemplate_LO_FI_OldPhone.data()},
    {"Overload", insertionTemplate_LO_FI_Overload.data()},
    {"Max Lo-Fi", insertionTemplate_LO_FI_MaxLoFi.data()},
};

// "Noisy": 1 Mod Depth; 2 Mod Speed; 3 Mod Feedback; 4 Mod Mix Balance; 5 Drive; 6 AM Speed; 7 AM Depth;
//   8 LPF Frequency; 9 LPF Resonance; 10 Dry/Wet Balance; 11 EQ Frequency; 12 EQ Gain; 13 EQ Width.
//                                                                     1   2   3   4    5   6    7   8   9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_NOISY_Noisy        = {5, 64, 74, 64,  64, 64,   0, 52, 20, 80, 34, 64, 20,  0,  0,  0};
// "AM Depth" is 0 in "Noisy", so its speed has no depth to act with; this row sets the depth to
// 100 and the speed to 76.
constexpr EffectTemplateValues insertionTemplate_NOISY_TremoloNoise = {5, 64, 74, 64,  64, 76, 100, 52, 20, 80, 34, 64, 20,  0,  0,  0};
// Drive 120 and modulation depth 8, with the low-pass at 48 and the EQ at 38 with gain 70.
constexpr EffectTemplateValues insertionTemplate_NOISY_FuzzNoise    = {8, 64, 74, 64, 120, 64,   0, 48, 20, 80, 38, 70, 20,  0,  0,  0};
// The balance is 80 in the three rows; modulation speed, feedback and mix are common as well.
constexpr EffectTemplateEntry insertionTemplate_NOISY[3] = {
    {"Noisy", insertionTemplate_NOISY_Noisy.data()},
    {"Tremolo Noise", insertionTemplate_NOISY_TremoloNoise.data()},
    {"Fuzz Noise", insertionTemplate_NOISY_FuzzNoise.data()},
};

// "Digital Turntable": 1 Click Density; 2 Click Level; 3 Noise Tone; 4 Noise Mod Speed; 5 Noise Mod Depth;
//   6 Dry Send to Noise; 7 Noise LPF Cutoff; 8 Noise LPF Q; 9 Noise Level; 11 Dry Level; 12 Dry LPF Cutoff.
//                                                                                   1   2  3   4   5   6   7   8   9  10   11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_DIGITAL_TURNTABLE_OldRecord1     = {3, 64, 3, 40, 40, 32, 48, 20, 50,  0, 100, 50,  0,  0,  0,  0};
// More clicks and noise: density 5, click level 90 and noise level 80, with the dry low-pass
// lowered to 44.
constexpr EffectTemplateValues insertionTemplate_DIGITAL_TURNTABLE_OldRecord2     = {5, 90, 5, 40, 40, 32, 48, 20, 80,  0, 100, 44,  0,  0,  0,  0};
// Few clicks but strong, quickly modulated noise: speed 88, depth 90 and level 90, with the dry
// signal at 90 through cutoff 40.
constexpr EffectTemplateValues insertionTemplate_DIGITAL_TURNTABLE_ShortWaveRadio = {1, 20, 6, 88, 90, 32, 44, 20, 90,  0,  90, 40,  0,  0,  0,  0};
// The dry level and cutoff are in columns 11 and 12, behind the empty tenth.
constexpr EffectTemplateEntry insertionTemplate_DIGITAL_TURNTABLE[3] = {
    {"Old Record1", insertionTemplate_DIGITAL_TURNTABLE_OldRecord1.data()},
    {"Old Record2", insertionTemplate_DIGITAL_TURNTABLE_OldRecord2.data()},
    {"Short Wave Radio", insertionTemplate_DIGITAL_TURNTABLE_ShortWaveRadio.data()},
};

// "Ring Modulator": 1 OSC Freq. Coarse; 2 OSC Freq. Fine; 3 LFO Wave; 4 LFO Depth; 5 LFO Speed; 6 HPF Cutoff;
//   7 LPF Cutoff; 10 Dry/Wet Balance; 13 EQ Low Frequency; 14 EQ Low Gain; 15 EQ High Frequency; 16 EQ High Gain.
//                                                                           1   2  3    4   5  6   7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_RING_MODULATOR_Basic   = { 72, 64, 0,   0, 64, 0, 58, 0, 0, 96,  0,  0, 14, 64, 52, 64};
// Gives the LFO a depth of 64, where "Basic" has 0, and slows it to 28.
constexpr EffectTemplateValues insertionTemplate_RING_MODULATOR_Slow    = { 60, 64, 0,  64, 28, 0, 58, 0, 0, 96,  0,  0, 14, 64, 52, 64};
// The coarse frequency drops from 72 to 16 and the balance from 96 to 64, while the LFO depth
// stays 0.
constexpr EffectTemplateValues insertionTemplate_RING_MODULATOR_Tremolo = { 16, 64, 0,   0, 64, 0, 58, 0, 0, 64,  0,  0, 14, 64, 52, 64};
// Second LFO wave, full depth and speed 96 on a higher coarse frequency, 100.
constexpr EffectTemplateValues insertionTemplate_RING_MODULATOR_Crazy   = {100, 64, 1, 127, 96, 0, 58, 0, 0, 96,  0,  0, 14, 64, 52, 64};
// Read by both the insertion and the master family, so these four rows have no separate master
// version.
constexpr EffectTemplateEntry insertionTemplate_RING_MODULATOR[4] = {
    {"Basic", insertionTemplate_RING_MODULATOR_Basic.data()},
    {"Slow", insertionTemplate_RING_MODULATOR_Slow.data()},
    {"Tremolo", insertionTemplate_RING_MODULATOR_Tremolo.data()},
    {"Crazy", insertionTemplate_RING_MODULATOR_Crazy.data()},
};

// "Dynamic Ring Modulator": 1 Sensitivity; 2 HPF Cutoff; 3 LPF Cutoff; 4 Attack Time; 5 Release Time;
//   6 Release Curve; 7 Direction; 8 Threshold Level; 9 Level Offset; 10 Dry/Wet Balance; 13 EQ Low Frequency;
//   14 EQ Low Gain; 15 EQ High Frequency; 16 EQ High Gain.
//                                                                                     1   2   3   4   5   6  7   8    9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_RING_MODULATOR_Basic     = { 80,  0, 58, 16, 64, 64, 0, 40,  64, 96,  0,  0, 14, 64, 52, 64};
// Level offset 110 and an HPF at 20, with a slight lift of the high gain to 68.
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_RING_MODULATOR_Metallic  = { 80, 20, 58, 16, 64, 64, 0, 40, 110, 96,  0,  0, 14, 64, 52, 68};
// Attack 2 and release 20 with a threshold of 70 and sensitivity 120.
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_RING_MODULATOR_Sputter   = {120,  0, 58,  2, 20, 64, 0, 70,  64, 96,  0,  0, 14, 64, 52, 64};
// Attack at 0 and the HPF at 26, the highest in this group, with high gain 70.
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_RING_MODULATOR_SharpEdge = { 80, 26, 58,  0, 36, 64, 0, 40,  64, 96,  0,  0, 14, 64, 52, 70};
// HPF 0 and LPF 58 leave the filter slots wide in "Basic"; the named rows narrow it from the low
// side.
constexpr EffectTemplateEntry insertionTemplate_DYNAMIC_RING_MODULATOR[4] = {
    {"Basic", insertionTemplate_DYNAMIC_RING_MODULATOR_Basic.data()},
    {"Metallic", insertionTemplate_DYNAMIC_RING_MODULATOR_Metallic.data()},
    {"Sputter", insertionTemplate_DYNAMIC_RING_MODULATOR_Sputter.data()},
    {"Sharp Edge", insertionTemplate_DYNAMIC_RING_MODULATOR_SharpEdge.data()},
};

// "Dynamic Filter": 1 Filter Type; 2 Sensitivity; 3 Level Offset; 4 Resonance; 5 Attack Time; 6 Release Time;
//   7 Release Curve; 8 Direction; 9 Threshold Level; 10 Dry/Wet Balance; 13 EQ Low Frequency; 14 EQ Low Gain;
//   15 EQ High Frequency; 16 EQ High Gain.
//                                                                        1    2   3    4   5   6   7  8   9   10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_FILTER_Basic  = {4,  80, 40,  60, 16, 64, 64, 0, 64, 127,  0,  0, 14, 64, 52, 64};
// Filter entry 3 with the level offset halved from 40 to 20.
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_FILTER_HiPass = {3,  80, 20,  60, 16, 64, 64, 0, 64, 127,  0,  0, 14, 64, 52, 64};
// Filter entry 0 with level offset 30; resonance and timing are those of "Basic".
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_FILTER_LoPass = {0,  80, 30,  60, 16, 64, 64, 0, 64, 127,  0,  0, 14, 64, 52, 64};
// Filter entry 2, resonance 100, a fast attack of 2 and a higher threshold of 80.
constexpr EffectTemplateValues insertionTemplate_DYNAMIC_FILTER_Squish = {2, 110, 40, 100,  2, 40, 64, 0, 80, 127,  0,  0, 14, 64, 52, 64};
// The master family has its own four rows that differ in the threshold column alone.
constexpr EffectTemplateEntry insertionTemplate_DYNAMIC_FILTER[4] = {
    {"Basic", insertionTemplate_DYNAMIC_FILTER_Basic.data()},
    {"HiPass", insertionTemplate_DYNAMIC_FILTER_HiPass.data()},
    {"LoPass", insertionTemplate_DYNAMIC_FILTER_LoPass.data()},
    {"Squish", insertionTemplate_DYNAMIC_FILTER_Squish.data()},
};

// "Auto Synth": 1 Mod Speed; 2 Mod Wave Type; 3 Mod Depth; 4 Mod Depth Ofst R; 5 HPF Frequency; 6 LPF Frequency;
//   7 Delay Time; 8 Delay Time Ofst R; 9 Delay Level; 10 Dry Mix Level; 11 Feedback Level; 12 FB Level Ofst R;
//   13 AM Speed; 14 AM Wave; 15 AM Depth; 16 AM Inverse R.
//                                                                            1  2    3   4   5   6     7    8   9   10   11  12  13  14   15  16
constexpr EffectTemplateValues insertionTemplate_AUTO_SYNTH_Echo         = { 40, 0,  40, 64, 10, 56, 2500, 125, 80, 100,  88, 64,  0,  0,   0,  0};
// The delay is at its limit, 3700 or "370.0ms"; amplitude modulation, at 0 in "Echo", is set to
// speed 40 and depth 60.
constexpr EffectTemplateValues insertionTemplate_AUTO_SYNTH_SpaceWalking = { 10, 2, 100, 64, 10, 50, 3700, 125, 80, 100, 100, 64, 40,  1,  60,  0};
// Halves the delay of "Echo" to 125 ms, uses full filtering values of 24 and 48, and inverts the
// right side's AM with a 1 in the last column.
constexpr EffectTemplateValues insertionTemplate_AUTO_SYNTH_RobotoDelay  = {100, 1,  80, 64, 24, 48, 1250, 125, 80, 100,  94, 64, 88,  3, 100,  1};
// "Delay Time Ofst R" is 125 in the three rows and is added to no other column here; it is a slot
// of its own.
constexpr EffectTemplateEntry insertionTemplate_AUTO_SYNTH[3] = {
    {"Echo", insertionTemplate_AUTO_SYNTH_Echo.data()},
    {"Space Walking", insertionTemplate_AUTO_SYNTH_SpaceWalking.data()},
    {"Roboto Delay", insertionTemplate_AUTO_SYNTH_RobotoDelay.data()},
};

// "Isolator": 1 On/off Switch; 2 Low Level; 3 Mid Level; 4 High Level; 5 Low Mute; 6 Mid Mute; 7 High Mute.
//                                                                   1   2   3   4  5  6  7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_ISOLATOR_MidOnly = {1, 64, 80, 64, 1, 0, 1, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Shapes by level instead of muting: 72, 68 and 52 for low, mid and high.
constexpr EffectTemplateValues insertionTemplate_ISOLATOR_Near    = {1, 72, 68, 52, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Levels of 64 in the three bands and no mutes; the main switch is still 1, as in the other rows.
constexpr EffectTemplateValues insertionTemplate_ISOLATOR_Flat    = {1, 64, 64, 64, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// "Mid Only" is first, so selecting this type mutes the low and high bands until another preset is
// taken. The insertion and master families share the rows.
constexpr EffectTemplateEntry insertionTemplate_ISOLATOR[3] = {
    {"Mid Only", insertionTemplate_ISOLATOR_MidOnly.data()},
    {"Near", insertionTemplate_ISOLATOR_Near.data()},
    {"Flat", insertionTemplate_ISOLATOR_Flat.data()},
};

// "Slice": 1 Divide Type; 2 Gate Time; 3 Pan AEG Type; 4 Pan AEG Min Level; 5 Pan Depth; 6 Divide Min Level;
//   7 Pan Type; 8 Drive; 9 AEG Phase; 10 Dry/Wet Balance; 13 EQ Low Frequency; 14 EQ Low Gain; 15 EQ High Frequency;
//   16 EQ High Gain.
//                                                                  1    2  3   4    5    6  7   8  9   10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_SLICE_SliceBeat = {5,  60, 0,  0,  64,   0, 0,  0, 0, 127,  0,  0, 14, 64, 52, 64};
// Gate 100 and "Divide Min Level" 127 leave the work to the pan: depth 127, pan type 2 and the AEG
// pan switched to entry 1.
constexpr EffectTemplateValues insertionTemplate_SLICE_8thPan    = {8, 100, 1, 64, 127, 127, 2,  0, 0, 127,  0,  0, 14, 64, 52, 64};
// "Slice Beat" with the gate time cut from 60 to 40.
constexpr EffectTemplateValues insertionTemplate_SLICE_16thMute  = {5,  40, 0,  0,  64,   0, 0,  0, 0, 127,  0,  0, 14, 64, 52, 64};
// Divide entry 7, gate 80, drive 80 and an AEG phase of 4; the pan columns stay as in the first
// row.
constexpr EffectTemplateValues insertionTemplate_SLICE_Rock      = {7,  80, 0,  0,  64,   0, 0, 80, 4, 127,  0,  0, 14, 64, 52, 64};
// The divide column has to be 5-11, since this type uses just that part of the tempo table. The
// master family reads the same rows.
constexpr EffectTemplateEntry insertionTemplate_SLICE[4] = {
    {"Slice Beat", insertionTemplate_SLICE_SliceBeat.data()},
    {"8th Pan", insertionTemplate_SLICE_8thPan.data()},
    {"16th Mute", insertionTemplate_SLICE_16thMute.data()},
    {"Rock", insertionTemplate_SLICE_Rock.data()},
};

// "Tech Modulation": 1 Mod Speed; 2 Mod Depth; 3 Mod Gain; 4 Mod Mix Balance; 5 Pre Mod HPF Cutoff;
//   6 Mod LPF Cutoff; 7 Mod LPF Resonance; 8 Delay Time; 9 Delay Time Ofst R; 10 Dry/Wet Balance; 11 Feedback Level;
//   12 FB Level Ofst R; 13 Feedback Hi Damp; 14 FB Hi Damp Ofst R.
//                                                                               1    2   3    4   5   6    7     8    9  10   11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_TECH_MODULATION_StarTrain  = { 20,  60, 64,  64, 10, 54,  20, 3000, 100, 64,  94, 64,  6, 10,  0,  0};
// Delay halved to 150 ms, modulation speed 90 and depth 100, with the resonance raised from 20 to
// 60.
constexpr EffectTemplateValues insertionTemplate_TECH_MODULATION_Numerator  = { 90, 100, 67,  64, 10, 54,  60, 1500, 100, 64,  84, 64,  6, 10,  0,  0};
// "Mod Gain" at its maximum, 76, and the modulation mix at 100, through a lower cutoff of 48.
constexpr EffectTemplateValues insertionTemplate_TECH_MODULATION_ActiveDist = { 50,  40, 76, 100, 10, 48,  20, 3000, 100, 64,  94, 64,  6, 10,  0,  0};
// Speed and depth both at 127 with a delay of just "50.0ms" and feedback 114.
constexpr EffectTemplateValues insertionTemplate_TECH_MODULATION_Astonish   = {127, 127, 64,  64, 10, 54, 100,  500, 100, 64, 114, 64,  6, 10,  0,  0};
// Very slow, 5, with the delay doubled to 600 ms; the one row that moves both right-side offsets,
// to 300 and 72.
constexpr EffectTemplateValues insertionTemplate_TECH_MODULATION_DriftArmor = {  5, 110, 64,  64, 10, 54,  20, 6000, 300, 64, 104, 72,  3, 10,  0,  0};
// "Star Train" starts the type; insertion alone uses these rows, and the delays fit the 7400
// limit.
constexpr EffectTemplateEntry insertionTemplate_TECH_MODULATION[5] = {
    {"Star Train", insertionTemplate_TECH_MODULATION_StarTrain.data()},
    {"Numerator", insertionTemplate_TECH_MODULATION_Numerator.data()},
    {"Active Dist", insertionTemplate_TECH_MODULATION_ActiveDist.data()},
    {"Astonish", insertionTemplate_TECH_MODULATION_Astonish.data()},
    {"Drift Armor", insertionTemplate_TECH_MODULATION_DriftArmor.data()},
};

// "QRT EQ 500": 1 LSH F; 2 LSH G; 3 PEQ2 Q; 4 PEQ2 F; 5 PEQ2 G; 6 PEQ3 Q; 7 PEQ3 F; 8 PEQ3 G; 9 PEQ4 Q; 10 PEQ4 F;
//   11 PEQ4 G; 12 HSH F; 13 HSH G; 14 OUTPUT.
//                                                                           1    2   3   4    5   6   7    8   9  10   11   12   13   14  15  16
constexpr EffectTemplateValues insertionTemplate_QRT_EQ_500_Flat         = {36, 180, 18, 51, 180, 18, 72, 180, 18, 96, 180, 108, 180, 180,  0,  0};
// Both shelf gains are at 60, the lowest value shelves accept, while the third and fourth bands
// rise to 240 and 210 from the flat 180.
constexpr EffectTemplateValues insertionTemplate_QRT_EQ_500_RadioSpeaker = {60,  60, 18, 51, 180, 12, 75, 240, 18, 87, 210,  96,  60, 180,  0,  0};
// Raises the low shelf to 240 and bands 2 and 4 to 210 and 220, cuts band 3 to 140 and lowers the
// output to 160.
constexpr EffectTemplateValues insertionTemplate_QRT_EQ_500_DanceBdSn    = {24, 240, 18, 42, 210, 24, 57, 140, 18, 90, 220, 108, 200, 160,  0,  0};
// 180 is the middle of both gain ranges and is what "Flat" uses in its six gain columns, the
// output included.
constexpr EffectTemplateEntry insertionTemplate_QRT_EQ_500[3] = {
    {"Flat", insertionTemplate_QRT_EQ_500_Flat.data()},
    {"Radio Speaker", insertionTemplate_QRT_EQ_500_RadioSpeaker.data()},
    {"Dance Bd & Sn", insertionTemplate_QRT_EQ_500_DanceBdSn.data()},
};

// "Harmonic Enhancer": 1 HPF Cutoff; 2 Drive; 3 Mix Level.
//                                                                             1   2   3  4  5  6  7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_HARMONIC_ENHANCER_Edge    = {46, 64, 64, 0, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Cutoff 52 instead of 46, with drive 80 and a higher mix of 72.
constexpr EffectTemplateValues insertionTemplate_HARMONIC_ENHANCER_HiEdge  = {52, 80, 72, 0, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Cutoff lowered to 38 so that more of the middle passes to the drive, with mix 60.
constexpr EffectTemplateValues insertionTemplate_HARMONIC_ENHANCER_MidEdge = {38, 70, 60, 0, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Columns 4-16 are unused for this type; three values make a complete preset.
constexpr EffectTemplateEntry insertionTemplate_HARMONIC_ENHANCER[3] = {
    {"Edge", insertionTemplate_HARMONIC_ENHANCER_Edge.data()},
    {"Hi Edge", insertionTemplate_HARMONIC_ENHANCER_HiEdge.data()},
    {"Mid Edge", insertionTemplate_HARMONIC_ENHANCER_MidEdge.data()},
};

// "Talking Modulator": 1 Vowel; 2 Move Speed; 3 Drive; 4 Output Level.
//                                                                          1   2   3    4  5  6  7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_TALKING_MODULATOR_Basic = {0, 20, 40, 100, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// A single preset, so Preset stays 0. "Move Speed" holds 20, since that slot does not accept 0.
constexpr EffectTemplateEntry insertionTemplate_TALKING_MODULATOR[1] = {
    {"Basic", insertionTemplate_TALKING_MODULATOR_Basic.data()},
};

// "Damper Resonance": 1 HPF Cutoff; 2 LPF Cutoff; 3 EQ Low Frequency; 4 EQ Low Gain; 5 Hi Resonance;
//   6 Pedal Response; 10 Dry/Wet Balance; 16 Damper Control.
//                                                                          1   2   3   4  5  6  7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_DAMPER_RESONANCE_Basic = {10, 54, 14, 64, 5, 1, 0, 0, 0, 64,  0,  0,  0,  0,  0,  0};
// "Damper Control" is the sixteenth column and starts at 0; the seventh to ninth and eleventh to
// fifteenth are unused.
constexpr EffectTemplateEntry insertionTemplate_DAMPER_RESONANCE[1] = {
    {"Basic", insertionTemplate_DAMPER_RESONANCE_Basic.data()},
};

// "Pitch Change": 1 Pitch 1; 2 Fine1; 3 Initial Delay 1; 4 Feedback Level 1; 5 Pitch 2; 6 Fine 2; 7 Initial Delay 2;
//   8 Feedback Level 2; 10 Dry/Wet Balance; 11 Pan 1; 12 Output Level 1; 13 Pan 2; 14 Output Level 2.
//                                                                         1   2   3    4   5   6   7    8  9  10  11   12  13   14  15  16
constexpr EffectTemplateValues insertionTemplate_PITCH_CHANGE_Detune   = {64, 72,  2,  64, 64, 56,  4,  64, 0, 64, 32, 100, 96, 100,  0,  0};
// Both voices go 12 above 64, with longer delays of 60 and 80 and feedback 94 in place of 64.
constexpr EffectTemplateValues insertionTemplate_PITCH_CHANGE_OctEcho  = {76, 64, 60,  94, 76, 64, 80,  94, 0, 64, 32, 100, 96, 100,  0,  0};
// One voice 12 below 64 and one 12 above, without delay, both panned to 64; the lower one is
// louder, 110 against 70.
constexpr EffectTemplateValues insertionTemplate_PITCH_CHANGE_Octaver  = {52, 64,  0,  64, 76, 64,  0,  64, 0, 64, 64, 110, 64,  70,  0,  0};
// Both pitches are 69, five above 64; the second voice has its fine value at 70, so the two are
// not identical.
constexpr EffectTemplateValues insertionTemplate_PITCH_CHANGE_Plus4th  = {69, 64,  2,  64, 69, 70,  4,  64, 0, 64, 32, 100, 96, 100,  0,  0};
// Mirror of "Plus 4th": pitches 59 and the second fine value 58, each as far below 64 as the other
// row is above.
constexpr EffectTemplateValues insertionTemplate_PITCH_CHANGE_Minus4th = {59, 64,  2,  64, 59, 58,  4,  64, 0, 64, 32, 100, 96, 100,  0,  0};
// Voices on opposite sides, 71 and 59, seven above and five below 64.
constexpr EffectTemplateValues insertionTemplate_PITCH_CHANGE_Oval     = {71, 64,  2,  64, 59, 64,  4,  64, 0, 64, 32, 100, 96, 100,  0,  0};
// Steps of one and two above 64, the second delayed twice as long, 80 against 40, with feedback
// 104 to keep the steps going.
constexpr EffectTemplateValues insertionTemplate_PITCH_CHANGE_StepUp   = {65, 64, 40, 104, 66, 64, 80, 104, 0, 64, 32, 100, 96, 100,  0,  0};
// "Step Up" turned downward: 63 and 62, with the same delays and feedback.
constexpr EffectTemplateValues insertionTemplate_PITCH_CHANGE_StepDown = {63, 64, 40, 104, 62, 64, 80, 104, 0, 64, 32, 100, 96, 100,  0,  0};
// Pans of 32 and 96 place the voices at equal distances from 64; "Octaver" alone keeps both in the
// middle.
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

// "Early Reflection": 1 Type; 2 Room Size; 3 Diffusion; 4 Initial Delay; 5 Feedback Level; 6 HPF Cutoff;
//   7 LPF Cutoff; 10 Dry/Wet Balance; 11 Liveness; 12 Density; 13 Feedback High Damp.
//                                                                           1   2  3   4   5  6   7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues insertionTemplate_EARLY_REFLECTION_Close   = {0, 12, 7,  2, 64, 6, 54, 0, 0, 40,  4,  2,  7,  0,  0,  0};
// Second reflection type, with room size 60, initial delay 24 and a darker low-pass at 47.
constexpr EffectTemplateValues insertionTemplate_EARLY_REFLECTION_Far     = {1, 60, 7, 24, 64, 6, 47, 0, 0, 56,  6,  3,  7,  0,  0,  0};
// Type entry 3 with room size 40, balance 64 and the highest liveness of the group, 8.
constexpr EffectTemplateValues insertionTemplate_EARLY_REFLECTION_Reverse = {3, 40, 7, 10, 64, 6, 54, 0, 0, 64,  8,  2,  7,  0,  0,  0};
// Type entry 2 with liveness 0 and density 3, and more wet signal at 72.
constexpr EffectTemplateValues insertionTemplate_EARLY_REFLECTION_Gate    = {2, 20, 7,  4, 64, 6, 54, 0, 0, 72,  0,  3,  7,  0,  0,  0};
// Type entry 4; the low-pass is lower than for "Gate", 48 against 54, and density is 2.
constexpr EffectTemplateValues insertionTemplate_EARLY_REFLECTION_70sGate = {4, 30, 7,  5, 64, 6, 48, 0, 0, 72,  2,  2,  7,  0,  0,  0};
// Type entry 5 is allowed by the list but has no preset here. Insertion and chorus share the five
// rows.
constexpr EffectTemplateEntry insertionTemplate_EARLY_REFLECTION[5] = {
    {"Close", insertionTemplate_EARLY_REFLECTION_Close.data()},
    {"Far", insertionTemplate_EARLY_REFLECTION_Far.data()},
    {"Reverse", insertionTemplate_EARLY_REFLECTION_Reverse.data()},
    {"Gate", insertionTemplate_EARLY_REFLECTION_Gate.data()},
    {"70s Gate", insertionTemplate_EARLY_REFLECTION_70sGate.data()},
};

// The master family's own presets are the insertion ones set for the whole mix:
// the "Multi Band Comp" thresholds 4, 4 and 6 steps lower (low, mid, high), the
// "Comp Distortion Delay" Compress and the "Dynamic Filter" Threshold Level 5 steps
// lower, the "QRT Compressor 300" driven 13 steps harder with its output 20 steps
// lower.

// "Comp Distortion Delay": 1 Over Drive; 2 Device; 3 Speaker Type; 4 Presence; 5 Output Level; 6 Delay Time L;
//   7 Delay Time R; 8 Feedback Time; 9 Feedback Level; 10 Dry/Wet Balance; 11 Delay Mix; 12 Feedback High Damp;
//   13 Compress.
//                                                                                 1  2  3   4   5     6     7     8   9   10  11  12   13  14  15  16
constexpr EffectTemplateValues masterTemplate_COMP_DISTORTION_DELAY_Hard1      = {70, 2, 1, 13, 50, 2500, 3750, 5000, 80, 127, 40,  7,  95,  0,  0,  0};
// Compress 91 is the insertion row's 96 less 5; the delay and amp columns are equal.
constexpr EffectTemplateValues masterTemplate_COMP_DISTORTION_DELAY_Hard2      = {90, 3, 1, 15, 45, 3000, 4500, 6000, 80, 127, 40,  7,  91,  0,  0,  0};
// Compress 99 against 104 in the insertion family.
constexpr EffectTemplateValues masterTemplate_COMP_DISTORTION_DELAY_Grunge     = {85, 3, 1,  6, 50, 2000, 3000, 4000, 76, 127, 24,  5,  99,  0,  0,  0};
// Compress 95 against 100, with the longer delays of the insertion row.
constexpr EffectTemplateValues masterTemplate_COMP_DISTORTION_DELAY_Voodoo     = {75, 4, 2, 12, 50, 3750, 5000, 7500, 88, 127, 48,  7,  95,  0,  0,  0};
// Compress 103, from 108.
constexpr EffectTemplateValues masterTemplate_COMP_DISTORTION_DELAY_Texas      = {50, 1, 3, 14, 55, 1200, 1800, 1800, 68, 127, 32,  7, 103,  0,  0,  0};
// Compress 107, from 112, still the highest of the eight.
constexpr EffectTemplateValues masterTemplate_COMP_DISTORTION_DELAY_Rockabilly = {30, 1, 2, 16, 60, 1000, 1000, 1000, 64, 127, 64,  7, 107,  0,  0,  0};
// Compress 87, from 92: the lowest of the group and still above the slot's minimum of 79.
constexpr EffectTemplateValues masterTemplate_COMP_DISTORTION_DELAY_LASession  = {20, 0, 3, 13, 60, 3750, 5000, 7500, 84, 127, 40,  7,  87,  0,  0,  0};
// Compress 95, from 100; damping stays at its maximum of 10.
constexpr EffectTemplateValues masterTemplate_COMP_DISTORTION_DELAY_ThinTechno = {60, 2, 4, 18, 50, 1250, 2500, 2500, 94, 127, 56, 10,  95,  0,  0,  0};
// Names and order equal the insertion array's, so a Preset number selects the matching setting in
// both families.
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

// "QRT Compressor 300": 1 Input Level; 2 Output Level; 3 Ratio; 4 Attack; 5 Release; 6 Meter.
//                                                                                  1    2  3    4    5  6  7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_Basic         = { 61,  95, 1, 101,  96, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Input 70 plus 13 is 83 and output 105 minus 20 is 85; ratio, attack and release are unchanged.
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_CompSustainer = { 83,  85, 2, 110, 150, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Input 93 and output 80, from 80 and 100.
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_60sDrumKit    = { 93,  80, 3,  70,  60, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Input 53 and output 100, from 40 and 120.
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_NaturalKick   = { 53, 100, 1, 130,  70, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Input 68 and output 98, from 55 and 118.
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_OldPiano      = { 68,  98, 0, 120, 170, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Input 73 and output 92, from 60 and 112.
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_ValveToneBass = { 73,  92, 1, 110, 130, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Input 73 and output 85, from 60 and 105, on the last ratio entry.
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_HardBasic     = { 73,  85, 4, 101,  96, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Input 63 and output 120, from 50 and 140; the fast attack position of 40 stays.
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_FastAtkBoost  = { 63, 120, 1,  40,  96, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// The same levels as the fast attack row, again differing from it in the attack alone.
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_SoftAtkBoost  = { 63, 120, 1, 160,  96, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Input 73 and output 92, the levels of "Valve Tone Bass" here as in the insertion family.
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_AttackTight   = { 73,  92, 2, 150,  40, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Input 73 and output 120, from 60 and 140.
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_HardAtkBoost  = { 73, 120, 3,  80,  96, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Input 71 and output 98, from 58 and 118.
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_VocalComp117x = { 71,  98, 1,  90, 110, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Input 51 and output 102, from 38 and 122; this remains the lowest input.
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_Unplugged     = { 51, 102, 0, 120, 120, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Input 77 and output 92, from 64 and 112.
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_AttackComp    = { 77,  92, 2, 180,  96, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Input 69 and output 98, from 56 and 118.
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_PunchyMaster  = { 69,  98, 1, 140,  80, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Input 113 and output 72, from 100 and 92, the widest gap between the two levels.
constexpr EffectTemplateValues masterTemplate_QRT_COMPRESSOR_300_Pinched       = {113,  72, 4,  20,  50, 1, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0};
// Sixteen rows in the insertion order. Adding a preset to one family alone would shift the numbers
// that follow it.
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

// "Multi Band Comp": 1 Low Attack; 2 Low Threshold; 3 Low Ratio; 4 Low Gain; 5 Mid Attack; 6 Mid Threshold;
//   7 Mid Ratio; 8 Mid Gain; 9 High Attack; 10 High Threshold; 11 High Ratio; 12 High Gain; 13 Divide Freq Low;
//   14 Divide Freq High; 15 Common Release.
//                                                                           1   2  3   4   5   6  7   8   9  10  11  12  13  14  15  16
constexpr EffectTemplateValues masterTemplate_MULTI_BAND_COMP_Basic      = {16, 90, 3, 41, 15, 84, 3, 40,  4, 84,  3, 40, 52, 96,  6,  0};
// Thresholds 82, 80 and 78 come from 86, 84 and 84.
constexpr EffectTemplateValues masterTemplate_MULTI_BAND_COMP_Maximizer  = {10, 82, 5, 46,  8, 80, 5, 46,  4, 78,  5, 46, 52, 96,  4,  0};
// Thresholds are 76 in each band, from 80, 80 and 82, just above the minimum of 73.
constexpr EffectTemplateValues masterTemplate_MULTI_BAND_COMP_Wild       = { 2, 76, 7, 48,  2, 76, 7, 48,  1, 76,  7, 48, 52, 96,  2,  0};
// Thresholds 88, 84 and 82, from 92, 88 and 88; the long attack entries are kept.
constexpr EffectTemplateValues masterTemplate_MULTI_BAND_COMP_Attacky    = {26, 88, 4, 41, 24, 84, 4, 40, 22, 82,  4, 40, 52, 96,  8,  0};
// Thresholds 84, 80 and 80, from 88, 84 and 86.
constexpr EffectTemplateValues masterTemplate_MULTI_BAND_COMP_Hard       = { 8, 84, 6, 44,  6, 80, 6, 44,  3, 80,  6, 44, 52, 96,  5,  0};
// Thresholds 82, 84 and 82, from 86, 88 and 88, with the lower split still at 45.
constexpr EffectTemplateValues masterTemplate_MULTI_BAND_COMP_HipClub    = {15, 82, 5, 46, 13, 84, 3, 40,  4, 82,  3, 44, 45, 96,  7,  0};
// Thresholds 86, 84 and 78, from 90, 88 and 84; the split frequencies remain 39 and 84.
constexpr EffectTemplateValues masterTemplate_MULTI_BAND_COMP_SlapBassch = {10, 86, 4, 41,  8, 84, 3, 40,  2, 78,  5, 38, 39, 84,  4,  0};
// Lowering these thresholds by another 4 would take "Wild" to 72, below the slot's minimum, and
// the build would stop.
constexpr EffectTemplateEntry masterTemplate_MULTI_BAND_COMP[7] = {
    {"Basic", masterTemplate_MULTI_BAND_COMP_Basic.data()},
    {"Maximizer", masterTemplate_MULTI_BAND_COMP_Maximizer.data()},
    {"Wild", masterTemplate_MULTI_BAND_COMP_Wild.data()},
    {"Attacky", masterTemplate_MULTI_BAND_COMP_Attacky.data()},
    {"Hard", masterTemplate_MULTI_BAND_COMP_Hard.data()},
    {"Hip Club", masterTemplate_MULTI_BAND_COMP_HipClub.data()},
    {"Slap Bass(ch)", masterTemplate_MULTI_BAND_COMP_SlapBassch.data()},
};

// "Dynamic Filter": 1 Filter Type; 2 Sensitivity; 3 Level Offset; 4 Resonance; 5 Attack Time; 6 Release Time;
//   7 Release Curve; 8 Direction; 9 Threshold Level; 10 Dry/Wet Balance; 13 EQ Low Frequency; 14 EQ Low Gain;
//   15 EQ High Frequency; 16 EQ High Gain.
//                                                                     1    2   3    4   5   6   7  8   9   10  11  12  13  14  15  16
constexpr EffectTemplateValues masterTemplate_DYNAMIC_FILTER_Basic  = {4,  80, 40,  60, 16, 64, 64, 0, 59, 127,  0,  0, 14, 64, 52, 64};
// Threshold 59 from 64; filter entry and level offset follow the insertion row.
constexpr EffectTemplateValues masterTemplate_DYNAMIC_FILTER_HiPass = {3,  80, 20,  60, 16, 64, 64, 0, 59, 127,  0,  0, 14, 64, 52, 64};
// Threshold 59 again, with filter entry 0.
constexpr EffectTemplateValues masterTemplate_DYNAMIC_FILTER_LoPass = {0,  80, 30,  60, 16, 64, 64, 0, 59, 127,  0,  0, 14, 64, 52, 64};
// Threshold 75 from 80, the highest of the four in either family.
constexpr EffectTemplateValues masterTemplate_DYNAMIC_FILTER_Squish = {2, 110, 40, 100,  2, 40, 64, 0, 75, 127,  0,  0, 14, 64, 52, 64};
// Four rows in the insertion order; the parameter list itself is shared, so both sets are checked
// against the same ranges.
constexpr EffectTemplateEntry masterTemplate_DYNAMIC_FILTER[4] = {
    {"Basic", masterTemplate_DYNAMIC_FILTER_Basic.data()},
    {"HiPass", masterTemplate_DYNAMIC_FILTER_HiPass.data()},
    {"LoPass", masterTemplate_DYNAMIC_FILTER_LoPass.data()},
    {"Squish", masterTemplate_DYNAMIC_FILTER_Squish.data()},
};

// Value-initialised, so the sixteen values are 0, which suits a type whose slots are all unused.
constexpr EffectTemplateValues reverbTemplate_NONE_EFFECT_NoTemplate{};
// Gives type 0 of the reverb family the one preset the check demands, as the "Thru" array does for
// the insertion family.
constexpr EffectTemplateEntry reverbTemplate_NONE_EFFECT[1] = {
    {"No Template", reverbTemplate_NONE_EFFECT_NoTemplate.data()},
};

// "NIMBRA Hall": 1 Reverb Time ; 2 Diffusion; 3 Initial Delay; 4 HPF Cutoff; 5 LPF Cutoff; 6 Room Size;
//   7 High Ratio; 8 Low Ratio; 9 Decay.
//                                                                       1   2   3   4   5   6   7   8   9  10  11  12  13  14  15  16
constexpr EffectTemplateValues reverbTemplate_NIMBRA_HALL_Basic      = {32, 10, 43, 13, 49, 29,  8,  7, 55,  0,  0,  0,  0,  0,  0,  0};
// Time 15, room size 16 and decay 40 shrink together, and the initial delay is about halved to 20.
constexpr EffectTemplateValues reverbTemplate_NIMBRA_HALL_SmallHall  = {15, 10, 20, 13, 49, 16,  8,  7, 40,  0,  0,  0,  0,  0,  0,  0};
// Diffusion falls to 6 and the HPF rises to 19; the ratios move apart, high 10 and low 5.
constexpr EffectTemplateValues reverbTemplate_NIMBRA_HALL_Clean      = {24,  6, 43, 19, 49, 29, 10,  5, 55,  0,  0,  0,  0,  0,  0,  0};
// Room size 31 and decay 63 are the maxima of their slots; time is 51 and the low ratio 12.
constexpr EffectTemplateValues reverbTemplate_NIMBRA_HALL_Church     = {51, 10, 80, 13, 47, 31,  8, 12, 63,  0,  0,  0,  0,  0,  0,  0};
// Raises both cutoffs, 22 and 57, and the high ratio to its maximum of 10, at the time of "Basic".
constexpr EffectTemplateValues reverbTemplate_NIMBRA_HALL_BrightHall = {32, 10, 43, 22, 57, 29, 10,  7, 55,  0,  0,  0,  0,  0,  0,  0};
// The initial delay reaches 80 in "Church", which fits because the reverb family allows 127 in
// that slot.
constexpr EffectTemplateEntry reverbTemplate_NIMBRA_HALL[5] = {
    {"Basic", reverbTemplate_NIMBRA_HALL_Basic.data()},
    {"Small Hall", reverbTemplate_NIMBRA_HALL_SmallHall.data()},
    {"Clean", reverbTemplate_NIMBRA_HALL_Clean.data()},
    {"Church", reverbTemplate_NIMBRA_HALL_Church.data()},
    {"Bright Hall", reverbTemplate_NIMBRA_HALL_BrightHall.data()},
};

// "T9 Hall": 1 Reverb Time; 2 Diffusion; 3 Initial Delay; 4 HPF Cutoff; 5 LPF Cutoff; 11 Reverb Delay; 12 Density;
//   13 ER/Rev Balance; 14 Feedback High Damp; 15 Feedback Level.
//                                                                  1   2   3   4   5  6  7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues reverbTemplate_T9_HALL_Basic     = {23, 10, 20, 16, 50, 0, 0, 0, 0,  0, 18,  4, 58,  8, 64,  0};
// Time 36 with delays of 30 and 32, and "ER/Rev Balance" up from 58 to 70.
constexpr EffectTemplateValues reverbTemplate_T9_HALL_BigHall   = {36, 10, 30, 16, 50, 0, 0, 0, 0,  0, 32,  4, 70,  8, 64,  0};
// Half the time of "Basic", 12, with delays 6 and 8, density 3 and a lower low-pass of 46.
constexpr EffectTemplateValues reverbTemplate_T9_HALL_Backstage = {12, 10,  6, 16, 46, 0, 0, 0, 0,  0,  8,  3, 48,  8, 64,  0};
// Longer than "Basic" at 29 but more damped, 5 against 8, with the low-pass at 46.
constexpr EffectTemplateValues reverbTemplate_T9_HALL_Ballad    = {29, 10, 24, 16, 46, 0, 0, 0, 0,  0, 18,  4, 72,  5, 64,  0};
// Time 10, diffusion 7 and density 2 thin the sound, while the low-pass opens to 54.
constexpr EffectTemplateValues reverbTemplate_T9_HALL_Light     = {10,  7, 20, 16, 54, 0, 0, 0, 0,  0, 18,  2, 50,  8, 64,  0};
// Slots 6-10 are unused and stay 0 in the T9 rows; feedback level is 64 in these five.
constexpr EffectTemplateEntry reverbTemplate_T9_HALL[5] = {
    {"Basic", reverbTemplate_T9_HALL_Basic.data()},
    {"Big Hall", reverbTemplate_T9_HALL_BigHall.data()},
    {"Backstage", reverbTemplate_T9_HALL_Backstage.data()},
    {"Ballad", reverbTemplate_T9_HALL_Ballad.data()},
    {"Light", reverbTemplate_T9_HALL_Light.data()},
};

// "NIMBRA Room": 1 Reverb Time ; 2 Diffusion; 3 Initial Delay; 4 HPF Cutoff; 5 LPF Cutoff; 6 Room Size;
//   7 High Ratio; 8 Low Ratio; 9 Decay.
//                                                                     1  2   3   4   5   6  7   8   9  10  11  12  13  14  15  16
constexpr EffectTemplateValues reverbTemplate_NIMBRA_ROOM_Basic    = { 7, 8,  6, 14, 48, 12, 7,  8, 30,  0,  0,  0,  0,  0,  0,  0};
// High ratio 4 and low ratio 12 turn the balance toward the low end, together with cutoffs of 6
// and 42.
constexpr EffectTemplateValues reverbTemplate_NIMBRA_ROOM_Basement = {11, 8,  6,  6, 42, 10, 4, 12, 38,  0,  0,  0,  0,  0,  0,  0};
// Less diffusion, 5, a larger room of 18, decay 45 and a more open low-pass at 53.
constexpr EffectTemplateValues reverbTemplate_NIMBRA_ROOM_Garage   = {15, 5, 12, 14, 53, 18, 9,  8, 45,  0,  0,  0,  0,  0,  0,  0};
// The smallest setting: time 2, delay 2, room size 5 and decay 18, with a high ratio of 3.
constexpr EffectTemplateValues reverbTemplate_NIMBRA_ROOM_Bedroom  = { 2, 6,  2, 14, 44,  5, 3,  8, 18,  0,  0,  0,  0,  0,  0,  0};
// Time values index the room table, so they should not be compared with the "NIMBRA Hall" rows.
constexpr EffectTemplateEntry reverbTemplate_NIMBRA_ROOM[4] = {
    {"Basic", reverbTemplate_NIMBRA_ROOM_Basic.data()},
    {"Basement", reverbTemplate_NIMBRA_ROOM_Basement.data()},
    {"Garage", reverbTemplate_NIMBRA_ROOM_Garage.data()},
    {"Bedroom", reverbTemplate_NIMBRA_ROOM_Bedroom.data()},
};

// "T9 Room": 1 Reverb Time; 2 Diffusion; 3 Initial Delay; 4 HPF Cutoff; 5 LPF Cutoff; 11 Reverb Delay; 12 Density;
//   13 ER/Rev Balance; 14 Feedback High Damp; 15 Feedback Level.
//                                                              1   2   3   4   5  6  7  8  9  10  11  12  13  14  15  16
constexpr EffectTemplateValues reverbTemplate_T9_ROOM_Basic = { 8,  8,  4, 14, 50, 0, 0, 0, 0,  0,  6,  3, 50,  7, 64,  0};
// Time 12, low-pass 55 and damping 9, with "ER/Rev Balance" raised to 62.
constexpr EffectTemplateValues reverbTemplate_T9_ROOM_Open  = {12,  8,  4, 14, 55, 0, 0, 0, 0,  0,  6,  3, 62,  9, 64,  0};
// The delays grow from 4 and 6 to 14 and 18, with diffusion at 10 and density 4.
constexpr EffectTemplateValues reverbTemplate_T9_ROOM_Wide  = {10, 10, 14, 14, 50, 0, 0, 0, 0,  0, 18,  4, 50,  7, 64,  0};
// Time 2, delays 1 and 2, diffusion 4 and density 1, each the lowest of the group.
constexpr EffectTemplateValues reverbTemplate_T9_ROOM_Tight = { 2,  4,  1, 14, 50, 0, 0, 0, 0,  0,  2,  1, 40,  7, 64,  0};
// Carries the preset names of "TVX Room" in the same order, though the values are its own.
constexpr EffectTemplateEntry reverbTemplate_T9_ROOM[4] = {
    {"Basic", reverbTemplate_T9_ROOM_Basic.data()},
    {"Open", reverbTemplate_T9_ROOM_Open.data()},
    {"Wide", reverbTemplate_T9_ROOM_Wide.data()},
    {"Tight", reverbTemplate_T9_ROOM_Tight.data()},
};

// "T9 Plate": 1 Reverb Time; 2 Diffusion; 3 Initial Delay; 4 HPF Cutoff; 5 LPF Cutoff; 11 Reverb Delay; 12 Density;
//   13 ER/Rev Balance; 14 Feedback High Damp; 15 Feedback Level.
//                                                                     1   2   3   4   5  6  7  8  9  10  11  12   13  14  15  16
constexpr EffectTemplateValues reverbTemplate_T9_PLATE_Basic       = {15, 10,  2, 16, 53, 0, 0, 0, 0,  0,  1,  4, 100,  9, 64,  0};
// Initial delay 19 and cutoffs of 22 and 57, with the damping value at 10.
constexpr EffectTemplateValues reverbTemplate_T9_PLATE_BrightVocal = {17, 10, 19, 22, 57, 0, 0, 0, 0,  0,  1,  4, 100, 10, 64,  0};
// Longer than the bright one, 21, and darker, with a low-pass of 48 and damping 6.
constexpr EffectTemplateValues reverbTemplate_T9_PLATE_SmoothVocal = {21, 10, 13, 18, 48, 0, 0, 0, 0,  0,  1,  4, 100,  6, 64,  0};
// Time falls from 15 to 6, with the low-pass at 56 and damping at 10.
constexpr EffectTemplateValues reverbTemplate_T9_PLATE_ShortBright = { 6, 10,  2, 16, 56, 0, 0, 0, 0,  0,  1,  4, 100, 10, 64,  0};
// Diffusion 3 and density 2 with feedback 80, the single plate row whose feedback is not 64.
constexpr EffectTemplateValues reverbTemplate_T9_PLATE_MetalSplash = {27,  3,  2, 16, 58, 0, 0, 0, 0,  0,  1,  2, 100, 10, 80,  0};
// Reverb delay 1 and "ER/Rev Balance" 100 are common to the five plates and set them apart from
// the halls and rooms.
constexpr EffectTemplateEntry reverbTemplate_T9_PLATE[5] = {
    {"Basic", reverbTemplate_T9_PLATE_Basic.data()},
    {"Bright Vocal", reverbTemplate_T9_PLATE_BrightVocal.data()},
    {"Smooth Vocal", reverbTemplate_T9_PLATE_SmoothVocal.data()},
    {"Short Bright", reverbTemplate_T9_PLATE_ShortBright.data()},
    {"Metal Splash", reverbTemplate_T9_PLATE_MetalSplash.data()},
};

// "Space Simulator": 1 Reverb Time; 2 Diffusion; 3 Initial Delay; 4 HPF Cutoff; 5 LPF Cutoff; 6 Width; 7 Height;
//   8 Depth; 9 Wall Vary; 11 Reverb Delay; 12 Density; 13 ER/Rev Balance; 14 Feedback High Damp; 15 Feedback Level;
//   16 Space Type.
//                                                                          1   2   3   4   5    6    7    8   9  10  11  12  13  14  15  16
constexpr EffectTemplateValues reverbTemplate_SPACE_SIMULATOR_Tunnel    = {25,  6,  6, 10, 48,  12,  12, 104,  5,  0, 20,  3, 56,  6, 64,  0};
// Depth 104 is the maximum while width and height are 12, which gives the long narrow shape.
constexpr EffectTemplateValues reverbTemplate_SPACE_SIMULATOR_Basement  = { 9,  8,  4, 10, 42,  32,   8,  36, 20,  0,  8,  3, 52,  6, 64,  0};
// Low and wide, 32 by 8 by 36, with the darkest low-pass of the group, 42, and wall variation 20.
constexpr EffectTemplateValues reverbTemplate_SPACE_SIMULATOR_Canyon    = {47, 10, 64, 10, 50, 104, 104, 104, 30,  0, 96,  3, 80,  6, 64,  1};
// The three dimensions and the wall variation are at their maxima, 104 and 30, with delays of 64
// and 96 and space type 1.
constexpr EffectTemplateValues reverbTemplate_SPACE_SIMULATOR_WhiteRoom = { 5, 10,  2, 10, 56,  20,  12,  20,  0,  0,  3,  3, 52,  6, 64,  0};
// Wall variation 0 with the brightest low-pass, 56, in a space of 20 by 12 by 20.
constexpr EffectTemplateValues reverbTemplate_SPACE_SIMULATOR_SmallRoom = { 3,  8,  1, 10, 50,  12,   8,  16, 10,  0,  2,  3, 48,  6, 64,  0};
// The shortest time, 3, and the smallest volume of the seven, 12 by 8 by 16.
constexpr EffectTemplateValues reverbTemplate_SPACE_SIMULATOR_LiveRoom  = {11,  8,  5, 10, 53,  36,  16,  44, 15,  0,  8,  3, 48,  6, 64,  0};
// Time 11 in a space of 36 by 16 by 44 with wall variation 15.
constexpr EffectTemplateValues reverbTemplate_SPACE_SIMULATOR_3Walls    = { 6,  8,  4, 10, 52,  44,  20,  32,  8,  0,  6,  3, 40,  6, 64,  1};
// Shares space type 1 with "Canyon" and has the lowest "ER/Rev Balance", 40.
constexpr EffectTemplateEntry reverbTemplate_SPACE_SIMULATOR[7] = {
    {"Tunnel", reverbTemplate_SPACE_SIMULATOR_Tunnel.data()},
    {"Basement", reverbTemplate_SPACE_SIMULATOR_Basement.data()},
    {"Canyon", reverbTemplate_SPACE_SIMULATOR_Canyon.data()},
    {"White Room", reverbTemplate_SPACE_SIMULATOR_WhiteRoom.data()},
    {"Small Room", reverbTemplate_SPACE_SIMULATOR_SmallRoom.data()},
    {"Live Room", reverbTemplate_SPACE_SIMULATOR_LiveRoom.data()},
    {"3 Walls", reverbTemplate_SPACE_SIMULATOR_3Walls.data()},
};

// Uses the 32-value row type, so the 16-value empty row of the insertion family can not stand in
// for it.
constexpr EffectTemplateValuesL insertionLTemplate_THRU_Empty{};
// The preset of "Thru" is named "---" here and "No Template" in the other families, and callers
// see that text.
constexpr EffectTemplateEntry insertionLTemplate_THRU[1] = {
    {"---", insertionLTemplate_THRU_Empty.data()},
};

// Slots 15-24 are the band gains and climb from 60 in the first four bands to 76 in the last two.
// Slot 9 and slots 25-32 are unused. "Mic Gate Threshold" 82 and "HPF Freq" 55 lie inside their
// ranges of 55-97 and 27-58, neither of which includes 0.
constexpr EffectTemplateValuesL insertionLTemplate_VOCODER_Basic = {64, 64, 9, 14, 1, 82, 55, 64, 0, 127, 127, 127, 0, 96, 60, 60, 60, 60, 64, 64, 68, 72, 76, 76, 0, 0, 0, 0, 0, 0, 0, 0};
// One preset, loaded when "Vocoder" is selected, since a type change sets Preset to 0.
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
// Row n is the number of type n. The pairs equal those the insertion family gives the same
// effects, such as {2, 72} for "Delay LR Stereo". No row is {0, 0}, so that pair matches nothing
// and falls back to type 0, which here is a real delay and not an empty effect.
constexpr EffectBankPair masterTypeTable[masterTypeSum] = {
    {2, 72}, {7, 48}, {8, 0}, {8, 32}, {11, 0}, {12, 0}, {12, 32}, {12, 64}, {12, 80},
};
// Each row gives the first type of its run, and a run ends where the next begins: types 2 and 3
// are "Compressor". Type 3 finds category 2, because 4 is above it and 2 is not. There is no empty
// category in this family.
constexpr EffectCategoryEntry masterCategoryTable[masterCategorySum] = {
    {"Delay", "Dly", 0},
    {"Distortion", "Dst", 1},
    {"Compressor", "Cmp", 2},
    {"Lo-Fi", "L-F", 4},
    {"Tech", "Tec", 5},
};
// Ties the number of type rows to the constant that the interface uses as the limit for the Type
// selector.
static_assert(std::size(masterParameterSpecTable) == masterTypeSum);
// Stops the build when a preset value leaves its slot's range, a name or pointer is null or the
// categories are out of order. A type row left out would show up as a null name. The pair table is
// not an argument, so its order has to be kept by hand.
static_assert(isWellFormedFamily(masterParameterSpecTable, masterTypeSum, masterCategoryTable, masterCategorySum, EffectParameterSum));

// The TVX rows join reverb lists with insertion presets; this works because the reverb lists allow
// longer delays and ignore slot 10. Row order fixes the Type number and must agree with the pair
// table and the category starts below.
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
// The low numbers step within each kind: 0-2 for halls, 16-18 for rooms, then plate, stage and
// space. {1, 2} for "TVX Hall" and {1, 18} for "TVX Room" are the same pairs as in the insertion
// family.
constexpr EffectBankPair reverbTypeTable[reverbTypeSum] = {
    {0, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 16}, {1, 17}, {1, 18}, {1, 32}, {1, 48}, {1, 64},
};
// Types 1-9 form one run, so choosing "Reverb" while one of them is active changes nothing, and
// from "No Effect" it selects type 1, "NIMBRA Hall".
constexpr EffectCategoryEntry reverbCategoryTable[reverbCategorySum] = {
    {"---", "---", 0},
    {"Reverb", "Rev", 1},
};
// The category and type counts are separate constants; this one concerns the ten reverb types.
static_assert(std::size(reverbParameterSpecTable) == reverbTypeSum);
// Checks the borrowed insertion presets against the reverb lists as well, so a new "TVX Hall"
// preset has to fit both families to compile.
static_assert(isWellFormedFamily(reverbParameterSpecTable, reverbTypeSum, reverbCategoryTable, reverbCategorySum, EffectParameterSum));

// Pairs each chorus list with the insertion family's presets, so a preset edited for insertion
// changes the chorus effect too. "Control Delay" and the dynamic types are absent, which is why
// Type numbers drift from the insertion ones: "G Chorus" is 11 here and 12 there.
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
// The search compares pairs one by one, so they need not ascend: {2, 80} for "Delay LCR" comes
// before {2, 72} for "Delay LR Stereo". What matters is that each stands in its type's row. {13,
// 80} is "Early Reflection", type 22.
constexpr EffectBankPair chorusTypeTable[chorusTypeSum] = {
    {0, 0}, {1, 2}, {1, 18}, {1, 48}, {2, 0}, {2, 16}, {2, 32}, {2, 40}, {2, 64}, {2, 80}, {2, 72}, {3, 0}, {3, 16}, {3, 32}, {3, 48}, {3, 64}, {4, 0}, {4, 16}, {4, 32}, {5, 0}, {5, 16}, {5, 32}, {13, 80},
};
// Starts must ascend strictly and the first must be 0, or the backward search could miss a type.
// Choosing "Delay" from a chorus type selects type 4, "Cross Delay". "Misc" holds the single last
// type.
constexpr EffectCategoryEntry chorusCategoryTable[chorusCategorySum] = {
    {"---", "---", 0},
    {"Reverb", "Rev", 1},
    {"Delay", "Dly", 4},
    {"Chorus", "Cho", 11},
    {"Flanger", "Flg", 16},
    {"Phaser", "Pha", 19},
    {"Misc", "Msc", 22},
};
// Twenty-three rows are expected; the constant also sizes the pair table.
static_assert(std::size(chorusParameterSpecTable) == chorusTypeSum);
// Slots emptied for the chorus family are not range-checked, so the balance values left in the
// shared presets pass.
static_assert(isWellFormedFamily(chorusParameterSpecTable, chorusTypeSum, chorusCategoryTable, chorusCategorySum, EffectParameterSum));

// The largest family, and the source of presets for most chorus types and several reverb and
// master ones. Inserting a type in the middle moves the numbers of those after it, so the pair
// table and the category starts have to move in the same edit.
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
// MSB 1 to 13 roughly follows the categories, with 9 not used, and the LSB picks the type within.
// For {7, 32} the search ends at row 30, "Comp Distortion". A pair that is not listed, such as {9,
// 0}, gives type 0, "Thru".
constexpr EffectBankPair insertionTypeTable[insertionTypeSum] = {
    {0, 0}, {1, 2}, {1, 18}, {1, 48}, {2, 0}, {2, 16}, {2, 32}, {2, 40}, {2, 48}, {2, 64}, {2, 80}, {2, 72}, {3, 0}, {3, 16}, {3, 32}, {3, 48}, {3, 64}, {4, 0}, {4, 16}, {4, 32}, {4, 48}, {5, 0}, {5, 16}, {5, 32}, {5, 48}, {6, 0}, {6, 16}, {6, 32}, {7, 0}, {7, 16}, {7, 32}, {7, 48}, {8, 0}, {8, 16}, {8, 32}, {10, 0}, {10, 16}, {10, 32}, {11, 0}, {11, 16}, {11, 32}, {12, 0}, {12, 16}, {12, 32}, {12, 48}, {12, 64}, {12, 80}, {12, 96}, {13, 0}, {13, 16}, {13, 32}, {13, 48}, {13, 64}, {13, 80},
};
// Type 30 belongs to category 7, "Distortion": 32 is above it and 28 is the first start that is
// not. Choosing category 7 from "Cross Delay" selects type 28, "AMP Simulator 1". The second
// column is the short name, three characters long.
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
// A new insertion type needs the count constant raised together with this table and the pair
// table.
static_assert(std::size(insertionParameterSpecTable) == insertionTypeSum);
// Runs over 54 types with their presets at compile time, so a mistyped value in the rows above is
// caught in the build instead of by a block at run time.
static_assert(isWellFormedFamily(insertionParameterSpecTable, insertionTypeSum, insertionCategoryTable, insertionCategorySum, EffectParameterSum));

// Uses 32-slot lists and rows throughout; mixing in a 16-slot list would make the check read past
// its end, since the length comes from the family's parameter count.
constexpr EffectTypeEntry insertionLParameterSpecTable[insertionLTypeSum] = {
    {"Thru", insertionLThruParameterSpec.data(), insertionLTemplate_THRU, std::size(insertionLTemplate_THRU)},
    {"Vocoder", insertionLVocoderParameterSpec.data(), insertionLTemplate_VOCODER, std::size(insertionLTemplate_VOCODER)},
};
// {13, 96} follows the insertion family's last pair, {13, 80}, but is not known there, so that
// family would answer it with type 0.
constexpr EffectBankPair insertionLTypeTable[insertionLTypeSum] = {
    {0, 0}, {13, 96},
};
// Two runs of one type each; choosing "Misc" selects "Vocoder".
constexpr EffectCategoryEntry insertionLCategoryTable[insertionLCategorySum] = {
    {"---", "---", 0},
    {"Misc", "Msc", 1},
};
// Two rows are expected, "Thru" and "Vocoder".
static_assert(std::size(insertionLParameterSpecTable) == insertionLTypeSum);

// Passes the larger parameter count, so the 32 slots of both lists and of their presets are
// covered.
static_assert(isWellFormedFamily(insertionLParameterSpecTable, insertionLTypeSum, insertionLCategoryTable, insertionLCategorySum, EffectParameterSumL));

} // namespace CMA_tollan
