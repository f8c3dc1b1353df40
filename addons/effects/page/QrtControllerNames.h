#pragma once
// The MIDI control-change names by number, as the effects' "Midi" lists show
// them; shared by every effect with a controller choice.
#include "include/tollan_types.h"

inline constexpr SINT32 kQrtControllerCount = 128;

// The 128 names in controller order, followed by a null (a value-name list).
const char* const* qrtControllerNames();
