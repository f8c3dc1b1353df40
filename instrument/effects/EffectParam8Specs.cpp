/*
 * Constant rows for the 8-bit parameters beside the effect blocks, in which each count equals
 * maximum minus minimum plus one, and a pan, running from 1 to 127, therefore has 127 values
 * rather than 128.
 */
#include "instrument/effects/EffectParam8Specs.h"

#include "instrument/model/ValueStrings.h"

namespace CMA_tollan {

constexpr ParamSpecEntry8 effectMasterParam8Spec[effectMasterParam8SpecSum] = {
    {.name = "Master Effect ON/OFF", .sum = 2, .maximum = 1, .minimum = 0, .center = 0, .initial = 0,
     .valueStrings = OffOnSwitchStrings.data()},
};

// Slot order is the block index: 0 is the return, 1 the pan. The pan starts at its centre, 64.
constexpr ParamSpecEntry8 effectReverbParam8Spec[effectReverbParam8SpecSum] = {
    {.name = "Reverb Return", .sum = 128, .maximum = 127, .minimum = 0, .center = 0, .initial = 64,
     .valueStrings = nullptr},
    {.name = "Reverb Pan", .sum = 127, .maximum = 127, .minimum = 1, .center = 64, .initial = 64,
     .valueStrings = PanValueStrings.data()},
};

constexpr ParamSpecEntry8 effectChorusParam8Spec[effectChorusParam8SpecSum] = {
    {.name = "Chorus Return", .sum = 128, .maximum = 127, .minimum = 0, .center = 0, .initial = 96,
     .valueStrings = nullptr},
    {.name = "Chorus Pan", .sum = 127, .maximum = 127, .minimum = 1, .center = 64, .initial = 64,
     .valueStrings = PanValueStrings.data()},
    {.name = "Chorus To Reverb", .sum = 128, .maximum = 127, .minimum = 0, .center = 0, .initial = 0,
     .valueStrings = nullptr},
};

// Differs from the drum row just in its initial value, 1 against 0; both must keep the same range
// and names.
constexpr ParamSpecEntry8 normalEffectInsertionParam8Spec[effectInsertionParam8SpecSum] = {
    {.name = "Insertion Connect Type", .sum = 3, .maximum = 2, .minimum = 0, .center = 0, .initial = 1,
     .valueStrings = InsertionConnectTypeStrings.data()},
};

constexpr ParamSpecEntry8 drumEffectInsertionParam8Spec[effectInsertionParam8SpecSum] = {
    {.name = "Insertion Connect Type", .sum = 3, .maximum = 2, .minimum = 0, .center = 0, .initial = 0,
     .valueStrings = InsertionConnectTypeStrings.data()},
};

// Indexed by voice type, so the order of the two pointers decides which initial value a voice
// gets.
constexpr ParamSpecEntry8 const* const effectInsertionParam8ParameterSpec[VoiceTypeSum] = {
    normalEffectInsertionParam8Spec,
    drumEffectInsertionParam8Spec,
};

} // namespace CMA_tollan
