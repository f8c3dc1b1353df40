/*
 * Gives the tool's virtual destructor its one out-of-line definition.
 */
#include "instrument/controller/ActionStateManagementTool.h"

namespace CMA_tollan {

ActionStateManagementTool::~ActionStateManagementTool() = default;

} // namespace CMA_tollan
