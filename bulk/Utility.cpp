/*
 * Turns the live system model's device setting into two answers, the raw setting and the nibble
 * for a message, with off and 0 when no model is reachable.
 */
#include "bulk/Utility.h"

#include "instrument/controller/CoreModel.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/SystemParameterModel.h"

namespace BDA_tollan::Utility_tollan {

UINT8 getDeviceNumber(CMA_tollan::JobTools& tools, UINT8* number) {
    // Cleared first, so that the early return leaves 0 too.
    if (number) *number = 0;
    CMA_tollan::CoreModel* core = tools.getCoreModel();
    CMA_tollan::SystemParameterModel* system = core ? core->system() : nullptr;
    if (!system) return DeviceNumber_Off;
    UINT8 setting = DeviceNumber_Off;
    system->system.param8[DeviceNumber_Index];
    system->system.param8.get(setting, DeviceNumber_Index, false);
    // Only a real device number reaches the status byte's low nibble.
    if (number && setting < DeviceNumber_All) *number = setting;
    return setting;
}

} // namespace BDA_tollan::Utility_tollan
