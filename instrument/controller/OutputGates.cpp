/*
 * Decides from the current source id and the job status bits which outputs a model change may
 * cause, changing neither tool.
 */
#include "instrument/controller/OutputGates.h"

#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/GroupIdManagementTool.h"

namespace CMA_tollan {

bool isTgInterfaceAllowed(GroupIdManagementTool const& group) { return !group.check(GroupId_AnswerRequest); }

bool isSysExMessageAllowed(GroupIdManagementTool const& group, ActionStateManagementTool const& status,
                           UINT32 mask) {
    if (status.check(mask)) return false;
    UINT32 const id = group.current();
    // Edit (37) passes, 38 and 39 fail, and an outside id such as 7 already fails the first test.
    return id > GroupId_OutsideLast && id != GroupId_Received && id != GroupId_Derived;
}

bool isEditFlagAllowed(GroupIdManagementTool const& group, ActionStateManagementTool const& status, UINT32 mask) {
    if (status.check(mask)) return false;
    UINT32 const id = group.current();
    // Received (38) and outside ids pass here, unlike in the system-exclusive gate.
    return id != GroupId_Derived && id != GroupId_AnswerRequest;
}

} // namespace CMA_tollan
