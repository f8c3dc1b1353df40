#pragma once
// The bank select MSB and LSB received for one part, kept until a program change
// uses them or the part's program number changes in the model.
#include "services/model/ModelUpdater.h"
#include "tollan_types.h"

namespace CMA_tollan {

class BankSelectManagementTool : public ModelSrv_tollan::ModelUpdater<UINT8> {
public:
    static constexpr UINT8 NotReceived = 0xFF;
    // Index of "Program Number" in a multi part's voice block.
    static constexpr UINT32 Index_ProgramNumber = 2;

    BankSelectManagementTool() = default;
    ~BankSelectManagementTool() override;

    UINT32 setMsb(UINT8 value);
    UINT32 setLsb(UINT8 value);
    UINT8 getMsb() const { return msb_; }
    UINT8 getLsb() const { return lsb_; }

    bool isMsbEffective() const { return msb_ != marker_; }
    bool isLsbEffective() const { return lsb_ != marker_; }
    bool isEffective() const { return isMsbEffective() && isLsbEffective(); }
    void reset();

    // A new program number for the part drops what was received.
    using ModelSrv_tollan::ModelUpdater<UINT8>::update;
    void update(ModelSrv_tollan::ModelPart* part, UINT8 const& value, UINT32 index) override;

private:
    UINT8 marker_ = NotReceived;
    UINT8 msb_ = NotReceived;
    UINT8 lsb_ = NotReceived;
};

} // namespace CMA_tollan
