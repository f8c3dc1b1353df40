#pragma once
// Two values set by received system-exclusive control messages: the part that
// voice-block messages address (the part-set control) and the target of a bulk
// dump announced by its header.
#include "tollan_types.h"

namespace CMA_tollan {

class RecevedMidiCtrlManagementTool {
public:
    static constexpr UINT8 BulkCtrl_None = 0xFF;

    // A part-set control at or beyond the part count starts as part 0.
    RecevedMidiCtrlManagementTool(UINT32 partSum, UINT32 partSetCtrl);
    virtual ~RecevedMidiCtrlManagementTool();

    void setBulkCtrlTarget(UINT8 target, UINT8 number);
    void clearBulkCtrlTarget();
    UINT8 getBulkCtrlTarget() const { return bulkCtrlTarget_; }
    UINT8 getBulkCtrlNumber() const { return bulkCtrlNumber_; }

    // Takes value when it names a part (below the part count); answers the value
    // held before the call either way.
    UINT32 setPartSetCtrl(UINT32 value);
    UINT32 getPartSetCtrl() const { return partSetCtrl_; }
    UINT32 getPartSum() const { return partSum_; }

private:
    UINT32 partSum_;
    UINT32 partSetCtrl_;
    UINT8 bulkCtrlTarget_ = BulkCtrl_None;
    UINT8 bulkCtrlNumber_ = BulkCtrl_None;
};

} // namespace CMA_tollan
