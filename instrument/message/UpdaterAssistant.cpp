/*
 * Answers the send side's questions by passing each one to the tool that knows, with a fixed reply
 * where an optional tool is null. The group id and action state tools are references and must
 * exist, while the device and state tools may be absent. Control changes go on to a receiver that
 * is set after construction, and receiveMain is left for a derived class to override.
 */
#include "instrument/message/UpdaterAssistant.h"

#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/DeviceIdManagementTool.h"
#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/controller/GroupIdManagementTool.h"

namespace CMA_tollan {

UpdaterAssistant::UpdaterAssistant(GroupIdManagementTool& groupId, ActionStateManagementTool& actionState,
                                   DeviceIdManagementTool* deviceId, GeneralStateManagementTool* generalState,
                                   CoreModel* coreModel, SendMessageBridge* bridge)
    : groupId_(groupId), actionState_(actionState), deviceId_(deviceId), generalState_(generalState),
      coreModel_(coreModel), bridge_(bridge) {}

UpdaterAssistant::~UpdaterAssistant() = default;

UINT32 UpdaterAssistant::currentGroupId() const { return groupId_.current(); }

bool UpdaterAssistant::checkActionStatus(UINT32 mask) const { return actionState_.check(mask); }

bool UpdaterAssistant::checkDeviceId() const { return deviceId_ && deviceId_->check(); }

// A 0 does not prove that a device tool is there; checkDeviceId returns false without one, so ask
// it first.
UINT8 UpdaterAssistant::getDeviceId() const { return deviceId_ ? deviceId_->get() : UINT8{0}; }

UINT32 UpdaterAssistant::currentState() const {
    return generalState_ ? generalState_->current() : StmcSrv_tollan::StateTyp_Void;
}

ControlChangeReceiver::~ControlChangeReceiver() = default;

UINT32 UpdaterAssistant::receiveControlChange(unsigned char control, unsigned char value, UINT32 groupId,
                                              unsigned char part) {
    // The receiver uses the same 15 for a change it did not handle, so the result does not tell
    // the two cases apart.
    if (!controlChangeReceiver_) return 15;
    return controlChangeReceiver_->receiveControlChange(control, value, groupId, part);
}

UINT32 UpdaterAssistant::receiveMain(char const*, UINT32, EvtSrv_tollan::MemoryHolder*, EvtSrv_tollan::MemoryHolder*) {
    return 15;
}

} // namespace CMA_tollan
