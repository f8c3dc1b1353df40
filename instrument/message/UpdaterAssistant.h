#pragma once
// What the send side of the message layer reads of the controller: the source of
// the change being processed (group id), the jobs in progress (action status),
// the device number, the general state, the core model and the outgoing sink.
// Nothing is owned; the controller that builds one keeps every tool alive for as
// long as the updaters that point to it.
#include "services/statemachine/StateTypes.h"
#include "tollan_types.h"

namespace CMA_tollan {

class ActionStateManagementTool;
class CoreModel;
class DeviceIdManagementTool;
class GeneralStateManagementTool;
class GroupIdManagementTool;
class SendMessageBridge;

class UpdaterAssistant {
public:
    // Without a device tool no system-exclusive message is built; without a state
    // tool the state is StateTyp_Void (neither voice nor multi); without a core
    // model nothing that needs one is sent; without a bridge nothing leaves.
    UpdaterAssistant(GroupIdManagementTool& groupId, ActionStateManagementTool& actionState,
                     DeviceIdManagementTool* deviceId, GeneralStateManagementTool* generalState,
                     CoreModel* coreModel, SendMessageBridge* bridge);
    virtual ~UpdaterAssistant();

    UpdaterAssistant(UpdaterAssistant const&) = delete;
    UpdaterAssistant& operator=(UpdaterAssistant const&) = delete;

    GroupIdManagementTool& groupIdTool() const { return groupId_; }
    ActionStateManagementTool& actionStateTool() const { return actionState_; }
    CoreModel* getCoreModel() const { return coreModel_; }
    SendMessageBridge* getSendMessageBridge() const { return bridge_; }

    UINT32 currentGroupId() const;
    // True when any bit of the mask is set in the action status.
    bool checkActionStatus(UINT32 mask) const;

    // "Device Number" is not above 16.
    virtual bool checkDeviceId() const;
    // The device nibble of outgoing messages: 16 ("all") gives 0.
    virtual UINT8 getDeviceId() const;

    virtual UINT32 currentState() const;
    bool isStateVoice() const { return currentState() == StmcSrv_tollan::StateTyp_GeneralVoice; }
    bool isStateMulti() const { return currentState() == StmcSrv_tollan::StateTyp_GeneralMulti; }

private:
    GroupIdManagementTool& groupId_;
    ActionStateManagementTool& actionState_;
    DeviceIdManagementTool* deviceId_;
    GeneralStateManagementTool* generalState_;
    CoreModel* coreModel_;
    SendMessageBridge* bridge_;
};

} // namespace CMA_tollan
