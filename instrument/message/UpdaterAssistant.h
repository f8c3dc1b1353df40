#pragma once
// The controller as the send side sees it: the source of the change being
// processed (group id), the jobs in progress (action status), the device number,
// the general state, the core model, the outgoing sink and the job dispatch. The
// assistant is one; tests build it alone over their own tools. Nothing is owned:
// whoever builds one keeps every tool alive for as long as the updaters that
// point to it.
#include "services/statemachine/StateTypes.h"
#include "tollan_types.h"

namespace EvtSrv_tollan {
class MemoryHolder;
}

namespace CMA_tollan {

class ActionStateManagementTool;
class CoreModel;
class DeviceIdManagementTool;
class GeneralStateManagementTool;
class GroupIdManagementTool;
class SendMessageBridge;
class SendMessageTools;

// Where the assistant's control changes are applied (the channel-message entries).
class ControlChangeReceiver {
public:
    virtual ~ControlChangeReceiver();
    // 1 handled, 15 not.
    virtual UINT32 receiveControlChange(unsigned char control, unsigned char value, UINT32 groupId,
                                        unsigned char part) = 0;
};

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
    // The controller's fixed recipes (damp, bulk triggers, sostenuto reset); null
    // until the controller hands them over, and then nothing is sent through them.
    SendMessageTools* getSendMessageTools() const { return sendTools_; }
    void setSendMessageTools(SendMessageTools* tools) { sendTools_ = tools; }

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
    bool isStateDemo() const { return currentState() == StmcSrv_tollan::StateTyp_GeneralDemo; }

    // The receiver of control changes; not owned, null for none.
    ControlChangeReceiver* getControlChangeReceiver() const { return controlChangeReceiver_; }
    void setControlChangeReceiver(ControlChangeReceiver* receiver) { controlChangeReceiver_ = receiver; }

    // A control change as if received (assignable knobs forward theirs here): 1
    // handled, 15 not. Goes to the control-change receiver; 15 while none is set.
    virtual UINT32 receiveControlChange(unsigned char control, unsigned char value, UINT32 groupId,
                                        unsigned char part);
    // Runs the job that answers the event (compare recalls): 1 answered, 15 none
    // did. This view has no jobs; the assistant dispatches to its own.
    virtual UINT32 receiveMain(char const* port, UINT32 eventType, EvtSrv_tollan::MemoryHolder* in,
                               EvtSrv_tollan::MemoryHolder* out);

private:
    GroupIdManagementTool& groupId_;
    ActionStateManagementTool& actionState_;
    DeviceIdManagementTool* deviceId_;
    GeneralStateManagementTool* generalState_;
    CoreModel* coreModel_;
    SendMessageBridge* bridge_;
    SendMessageTools* sendTools_ = nullptr;
    ControlChangeReceiver* controlChangeReceiver_ = nullptr;
};

} // namespace CMA_tollan
