#include "instrument/controller/GroupIdManagementTool.h"

#include "services/events/UDebug.h"

namespace CMA_tollan {

GroupIdManagementTool::~GroupIdManagementTool() = default;

void GroupIdManagementTool::setup(UINT32 id) {
    saved_.push_back(current_);
    current_ = id;
}

void GroupIdManagementTool::returns() {
    if (saved_.empty()) {
        // An unpaired returns(): keep the id rather than invent one.
        UDebug::dumpDummy("GroupIdManagementTool::returns:: nothing to return to (current %u).\n", current_);
        return;
    }
    current_ = saved_.back();
    saved_.pop_back();
}

} // namespace CMA_tollan
