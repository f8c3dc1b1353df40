/*
 * Keeps the part-set control within the part count by testing it at construction and at each
 * change. The bulk target and its number are set and cleared as a pair, independently of the part.
 */
#include "instrument/controller/RecevedMidiCtrlManagementTool.h"

#include "services/events/UDebug.h"

namespace CMA_tollan {

RecevedMidiCtrlManagementTool::RecevedMidiCtrlManagementTool(UINT32 partSum, UINT32 partSetCtrl)
    : partSum_(partSum), partSetCtrl_(partSetCtrl < partSum ? partSetCtrl : 0) {}

RecevedMidiCtrlManagementTool::~RecevedMidiCtrlManagementTool() = default;

void RecevedMidiCtrlManagementTool::setBulkCtrlTarget(UINT8 target, UINT8 number) {
    bulkCtrlTarget_ = target;
    bulkCtrlNumber_ = number;
}

void RecevedMidiCtrlManagementTool::clearBulkCtrlTarget() {
    bulkCtrlTarget_ = BulkCtrl_None;
    bulkCtrlNumber_ = BulkCtrl_None;
}

UINT32 RecevedMidiCtrlManagementTool::setPartSetCtrl(UINT32 value) {
    UINT32 const previous = partSetCtrl_;
    // An unchanged value leaves before the range test and logs nothing.
    if (value == previous) return previous;
    if (value >= partSum_) {
        UDebug::dumpDummy("RecevedMidiCtrlManagementTool::setPartSetCtrl:: part %u beyond count %u refused.\n", value,
                          partSum_);
        // An accepted change answers the same value, so only getPartSetCtrl() shows whether the
        // new part was taken.
        return previous;
    }
    partSetCtrl_ = value;
    return previous;
}

} // namespace CMA_tollan
