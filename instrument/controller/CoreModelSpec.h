#pragma once
// The dimensions of a complete set of instrument models, as the editor core fills
// them in: the counts of each model in their models' own order, then whether the
// models start as local servers (registered in this process only) rather than as
// published servers.
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/model/WaveParameterModel.h"
#include "tollan_types.h"

namespace CMA_tollan {

struct CoreModelSpec {
    MultiModelSpec multi;
    VoiceModelSpec voice;
    WaveformModelSpec waveform;
    SystemModelSpec system;
    UINT32 localServer;
};

// Thirteen counts and the flag, 32 bits each, without padding.
static_assert(sizeof(CoreModelSpec) == 14 * sizeof(UINT32));

} // namespace CMA_tollan
