/*
 * Keeps the two halves of a bank select independently and puts both back to the marker on request
 * or when the part's program number changes.
 */
#include "instrument/controller/BankSelectManagementTool.h"

namespace CMA_tollan {

BankSelectManagementTool::~BankSelectManagementTool() = default;

UINT32 BankSelectManagementTool::setMsb(UINT8 value) {
    msb_ = value;
    return 1;
}

UINT32 BankSelectManagementTool::setLsb(UINT8 value) {
    lsb_ = value;
    return 1;
}

void BankSelectManagementTool::reset() {
    msb_ = marker_;
    lsb_ = marker_;
}

void BankSelectManagementTool::update(ModelSrv_tollan::ModelPart*, UINT8 const&, UINT32 index) {
    // Bank values written to the model at other indices leave the received halves alone.
    if (index == Index_ProgramNumber) reset();
}

} // namespace CMA_tollan
