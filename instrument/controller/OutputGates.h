#pragma once
// What a model change may produce, by its source (the current group id) and the
// jobs in progress (the action-status bits of the updater's mask). Every send
// and convert updater applies these to its outputs.
#include "tollan_types.h"

namespace CMA_tollan {

class ActionStateManagementTool;
class GroupIdManagementTool;

// A tone-generator record: not while a request is answered.
bool isTgInterfaceAllowed(GroupIdManagementTool const& group);
// A system-exclusive parameter change: no mask bit set, and a source of the
// controller's own that did not come from the instrument and was not derived.
bool isSysExMessageAllowed(GroupIdManagementTool const& group, ActionStateManagementTool const& status,
                           UINT32 mask);
// The edit flag: no mask bit set, and neither derived nor answering a request.
bool isEditFlagAllowed(GroupIdManagementTool const& group, ActionStateManagementTool const& status, UINT32 mask);

} // namespace CMA_tollan
