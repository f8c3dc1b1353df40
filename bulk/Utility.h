#pragma once
// The instrument's "Device Number" setting as the bulk messages use it.
#include "tollan_types.h"

namespace CMA_tollan {
class JobTools;
}

namespace BDA_tollan::Utility_tollan {

// Settings 0-15 are device numbers; 16 (all) sends as 0; 17 switches bulk off.
inline constexpr UINT8 DeviceNumber_All = 16;
inline constexpr UINT8 DeviceNumber_Off = 17;
// Index of "Device Number" in the system block of the system model.
inline constexpr UINT32 DeviceNumber_Index = 0x2B;

// Returns the setting of the live system model; number (when not null) gets the
// device number to put in messages: the setting when it is 0-15, else 0. Without
// a core model the setting reads as off.
UINT8 getDeviceNumber(CMA_tollan::JobTools& tools, UINT8* number);

} // namespace BDA_tollan::Utility_tollan
