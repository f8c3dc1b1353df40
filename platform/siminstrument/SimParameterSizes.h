#pragma once
// How many data bytes the value at a parameter address has, as the editor's
// message layer sends it.
#include "platform/siminstrument/SimTypes.h"

#include <cstddef>

namespace tollan_sim {

// 1 for an address the message layer does not send.
std::size_t simParameterByteCount(SimAddress address);

} // namespace tollan_sim
