#pragma once
// The simulated instrument's memory as it starts: the bulk address table's
// blocks, and the data the bulk-dump library builds for each over freshly
// initialised models and an empty content store. This is the only use the
// instrument makes of the editor's libraries; from then on it answers from
// its own memory with its own framing.
#include "platform/siminstrument/SimMemory.h"

namespace tollan_sim {

// Problems (a block the library did not build, a message it built wrong) are
// listed in the image; they do not stop the rest.
SimMemoryImage buildInitialMemory();

} // namespace tollan_sim
