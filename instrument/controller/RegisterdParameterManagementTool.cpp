/*
 * Collects the two bytes of a parameter number in either order and tracks which kind is active.
 * Each received byte passes through a select step that recomputes its own flag and clears the
 * other, so at most one flag is set.
 */
#include "instrument/controller/RegisterdParameterManagementTool.h"

namespace CMA_tollan {

RegisterdParameterManagementTool::~RegisterdParameterManagementTool() = default;

void RegisterdParameterManagementTool::selectRPN() {
    bool const complete = rpnMsb_ != marker_ && rpnLsb_ != marker_;
    rpnFlag_ = complete ? 1 : 0;
    // Cleared even while the RPN is incomplete: a single RPN byte ends an active NRPN, whose bytes
    // are kept.
    nrpnFlag_ = 0;
}

void RegisterdParameterManagementTool::selectNRPN() {
    bool const complete = nrpnMsb_ != marker_ && nrpnLsb_ != marker_;
    nrpnFlag_ = complete ? 1 : 0;
    rpnFlag_ = 0;
}

void RegisterdParameterManagementTool::receivedRPNMsb(UINT8 value) {
    rpnMsb_ = value;
    selectRPN();
}

void RegisterdParameterManagementTool::receivedRPNLsb(UINT8 value) {
    rpnLsb_ = value;
    selectRPN();
}

void RegisterdParameterManagementTool::receivedNRPNMsb(UINT8 value) {
    nrpnMsb_ = value;
    selectNRPN();
}

void RegisterdParameterManagementTool::receivedNRPNLsb(UINT8 value) {
    nrpnLsb_ = value;
    selectNRPN();
}

void RegisterdParameterManagementTool::resetRPN() {
    rpnFlag_ = 0;
    rpnMsb_ = marker_;
    rpnLsb_ = marker_;
}

void RegisterdParameterManagementTool::resetNRPN() {
    nrpnFlag_ = 0;
    nrpnLsb_ = marker_;
}

bool RegisterdParameterManagementTool::isRPN(UINT16& out) const {
    // Written even when inactive: two unreceived bytes are masked to 127 each and give 32639, so
    // the answer must be tested before the number is used.
    out = number(rpnMsb_, rpnLsb_);
    return rpnFlag_ != 0;
}

bool RegisterdParameterManagementTool::isNRPN(UINT16& out) const {
    out = number(nrpnMsb_, nrpnLsb_);
    return nrpnFlag_ != 0;
}

} // namespace CMA_tollan
