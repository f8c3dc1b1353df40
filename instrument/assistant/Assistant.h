#pragma once
// The controller of the instrument model: one per editor. It owns the live core
// model, the content work area, the state tools, the send tools, the receive tree,
// the job tools and every job, the send-updater sets, the physical controllers and
// the effect monitors, and is itself the event port "Port_CoreModelandAssistant"
// through which clients ask for jobs.
//
// The updaters and receive handlers see it through the two views they were built
// against (UpdaterAssistant, ReceiveAssistant); its dispatch answers the job
// events both views forward. Nothing is locked: the editor core calls in from one
// thread at a time.
#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/ClientInterface.h"
#include "instrument/controller/ContentsWork.h"
#include "instrument/controller/CoreModelServer.h"
#include "instrument/controller/CoreModelSpec.h"
#include "instrument/controller/DeviceIdManagementTool.h"
#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/RecevedMidiCtrlManagementTool.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/message/SysExMessageBuffer.h"
#include "instrument/message/UpdaterAssistant.h"
#include "instrument/model/ModelParams.h"
#include "instrument/receive/ReceiveBases.h"
#include "instrument/receive/SystemExclusiveHolder.h"
#include "services/events/EventPort.h"
#include "tollan_types.h"

#include <array>
#include <memory>
#include <vector>

namespace StmcSrv_tollan {
class StateMachine;
}

namespace CMA_tollan {

class ChannelMessageReceiver;
class JobReceiver;
class JobTools;
class QrtMonitorManagementTool;
class SendMessageBridge;
class SendUpdaterSets;

class Assistant : public EvtSrv_tollan::EventPort, public UpdaterAssistant, public ReceiveAssistant {
public:
    static constexpr UINT32 EffectMonitorSum = 2;
    // Ticks between two effect-monitor refreshes.
    static constexpr UINT8 EffectMonitorCycle = 50;
    // "dialogResult" values.
    static constexpr UINT8 DialogResult_Looking = 0;
    static constexpr UINT8 DialogResult_Done = 1;
    static constexpr UINT8 DialogResult_Error = 2;

    // A null state machine keeps the general state here alone. With ownBridge the
    // bridge is deleted with the assistant.
    Assistant(EvtSrv_tollan::EventPortManager* manager, CoreModelSpec const& spec, SendMessageBridge* bridge,
              StmcSrv_tollan::StateMachine* machine, bool ownBridge);
    ~Assistant() override;

    Assistant(Assistant const&) = delete;
    Assistant& operator=(Assistant const&) = delete;

    // Both views answer these alike; the send side's are the ones.
    using UpdaterAssistant::getCoreModel;
    using UpdaterAssistant::getSendMessageBridge;
    using UpdaterAssistant::getSendMessageTools;
    using UpdaterAssistant::groupIdTool;

    // ---- what the editor core reaches ----
    JobTools* getJobTools() const { return jobTools_.get(); }
    ContSrv_tollan::Work* getWork() { return &work_; }
    ContentsWork& contentsWork() { return work_; }
    std::vector<JobReceiver*>& getJobReceiveHolder() { return storeJobs_; }
    std::vector<JobReceiver*> const& getOtherJobs() const { return otherJobs_; }
    // The bulk-dump assistant appends its jobs here; they stay its own.
    std::vector<JobReceiver*>& getBulkReceiver() { return bulkReceivers_; }
    SendMessageTools& getSendTools() { return sendTools_; }
    SystemExclusiveHolder& getSysExHolder() { return sysExHolder_; }
    SendUpdaterSets* getUpdaterSets() const { return updaters_.get(); }
    ChannelMessageReceiver* getChannelMessageReceiver() const { return channel_.get(); }
    QrtMonitorManagementTool* getEffectMonitor(UINT32 slot) const;
    DeviceIdManagementTool& getDeviceIdTool() { return deviceId_; }
    RecevedMidiCtrlManagementTool& getReceivedMidiCtrlTool() { return receivedMidiCtrl_; }
    GeneralStateManagementTool& getGeneralStateTool() { return generalState_; }
    ActionStateManagementTool& getActionStateTool() { return actionState_; }

    // ---- job dispatch ----
    // 1 when a job answered, 15 when none did.
    EvtSrv_tollan::EventResult receiveMain(char const* source, UINT32 event, EvtSrv_tollan::MemoryHolder* payload,
                                           EvtSrv_tollan::MemoryHolder* reply) override;
    // The first job of the event, looked for in the other jobs, the store jobs and
    // the bulk receivers; appended to jobs. False when none answers the event.
    bool getJobReceiver(UINT32 event, std::vector<JobReceiver*>& jobs) const;

    // ---- general states ----
    UINT32 currentState() const override { return generalState_.current(); }
    bool isStateVoice() const { return generalState_.isStateVoice(); }
    bool isStateMulti() const { return generalState_.isStateMulti(); }
    bool isStateDemo() const { return generalState_.isStateDemo(); }
    // Runs the exit action of the old state and the entry action of the new one
    // under the derived group; nothing when the state is the current one.
    void changeState(UINT32 state, UINT32 argument);
    UINT32 entryStateVoice(UINT32 argument);
    UINT32 exitStateVoice(UINT32 argument);
    UINT32 entryStateMulti(UINT32 argument);
    UINT32 exitStateMulti(UINT32 argument);
    UINT32 entryStateDemo(UINT32) { return 1; }
    UINT32 exitStateDemo(UINT32) { return 1; }
    // Off while the editor core writes a whole multi at once.
    void enableMultiParamCorrectAndProgramChange(bool on);

    // ---- the client that receives the stop events ----
    void receiveConnection(char const* clientName, EvtSrv_tollan::MemoryHolder* reply) override;
    EvtSrv_tollan::EventPort* stopMessagePort() const { return mmsPort_; }
    UINT32 stopMessageClient() const { return mmsClient_; }

    // ---- system-exclusive receive: 1 in every case ----
    UINT32 receiveSystemExclusive(UINT32 length, const unsigned char* message, UINT32 groupId, unsigned char spare);
    UINT32 receiveSystemExclusiveOtherThanVelkor(UINT32 length, const unsigned char* message, UINT32 groupId,
                                                 unsigned char spare);
    // From the address on; size counts the bytes from the address high byte to F7.
    // 15 when no handler takes the address.
    UINT32 receiveSysExParameterChange(const unsigned char* address, UINT32 size);
    UINT32 requestSysExParameterChange(const unsigned char* address, UINT32 size);
    UINT32 receiveSysExBulk(const unsigned char*, const unsigned char*, unsigned char) { return 15; }

    // ---- channel messages: 1 consumed, 15 not handled here ----
    UINT32 receiveProgramChange(unsigned char part, unsigned char program, UINT32 groupId);
    // Control changes: UpdaterAssistant::receiveControlChange (to the channel receiver).
    UINT32 receivePitchBend(unsigned char part, unsigned char lsb, unsigned char msb, UINT32 unused);
    UINT32 receiveAfterTouch(unsigned char part, unsigned char value);
    UINT32 receiveRealTimeMessage(unsigned char status, UINT32 source);

    // ---- effect monitors: one tick of both ----
    void cycleQrtMonitoring();

    // The live model (its accessors are the editor core's way in) and the source of
    // the change being processed (the editor core brackets its writes with 37).
    CoreModelServer coreModel;

private:
    void buildJobs();
    void wireJobs();
    // Everything the constructor built, in the destructor's order; safe on a
    // partly built assistant.
    void release();
    void sendStopAll();
    // Every updater of the block once for each parameter from first to last.
    template <class T> static void runUpdaters(ModelParams<T>& block, UINT32 first, UINT32 last);
    void resendSystemForVoiceMode();
    template <class Job> Job* findJob(UINT32 event) const;

    ContentsWork work_;
    std::unique_ptr<SendUpdaterSets> updaters_;
    SysExMessageBuffer bulkBuffer_;
    GeneralStateManagementTool generalState_;
    ActionStateManagementTool actionState_;

public:
    GroupIdManagementTool groupId;

private:
    RecevedMidiCtrlManagementTool receivedMidiCtrl_;
    DeviceIdManagementTool deviceId_;
    SendMessageBridge* bridge_;
    SendMessageTools sendTools_;
    std::array<std::unique_ptr<QrtMonitorManagementTool>, EffectMonitorSum> monitors_;
    SystemExclusiveHolder sysExHolder_;
    std::unique_ptr<JobTools> jobTools_;
    std::vector<JobReceiver*> storeJobs_;
    std::vector<JobReceiver*> otherJobs_;
    std::vector<JobReceiver*> bulkReceivers_;
    // The physical controllers, the control-change bank selects and the
    // registered-parameter state of the parts.
    std::unique_ptr<ChannelMessageReceiver> channel_;
    EvtSrv_tollan::EventPort* mmsPort_ = nullptr;
    UINT32 mmsClient_ = 0;
    bool ownsBridge_;
    bool released_ = false;
};

} // namespace CMA_tollan
