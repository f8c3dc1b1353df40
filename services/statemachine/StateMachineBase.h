#pragma once
// Common base of state machines and of their manager: an event port that registers
// its states with a manager port and answers the manager's phases (check and
// critical section, exit, entry, finish of the critical section).
#include "services/events/EventPort.h"
#include "services/statemachine/StateTypes.h"

#include <map>
#include <memory>

namespace StmcSrv_tollan {

class State;

// One registered state: its behaviour object (owned, may be null) and selector.
struct _StateInfo {
    std::unique_ptr<State> object;
    UINT8 selector = StateActSel_Void;
};

class StateMachineBase : public EvtSrv_tollan::EventPort {
public:
    StateMachineBase(EvtSrv_tollan::EventPortManager* manager, UINT32 initialState);
    ~StateMachineBase() override;

    using EvtSrv_tollan::EventPort::getServerPortName;
    using EvtSrv_tollan::EventPort::suspendOther;

    char const* getServerPortName() override;
    EvtSrv_tollan::EventResult receiveMain(char const* source, UINT32 event, EvtSrv_tollan::MemoryHolder* payload,
                                           EvtSrv_tollan::MemoryHolder* reply) override;
    void receiveMakeLocal(char const* serverName) override;

    // Connects to the manager (null: getServerPortName()) and registers the states.
    virtual _StateResult registerToManager(char const* managerName = nullptr, char const* ownName = nullptr);
    virtual _StateResult checkAndCritical(UINT32 target, bool force) = 0;
    virtual _StateResult exit(UINT32 newState) = 0;
    virtual _StateResult entry(UINT32 newState) = 0;
    virtual _StateResult finishCritical() = 0;
    virtual _StateResult changeState(UINT32 state, bool force);
    virtual _StateResult changeStateReserved(UINT32 state, bool force);
    // Maps state numbers; request is true for change requests, false for phases.
    virtual UINT32 convertState(UINT32 state, bool request);
    virtual char const* getManagerName();
    virtual _StateResult receiveAction(char const* sender, UINT32 id, _StateAction action, UINT32 state, bool flag);

    // Registration before registerToManager; the first registration of a state stays.
    _StateResult registerStateObject(UINT32 state, std::unique_ptr<State> object, UINT8 selector);
    // Removes the state and hands its object back to the caller.
    std::unique_ptr<State> deregisterStateObject(UINT32 state);
    UINT32 getState() const { return state_; }

    _StateResult changeStateToManager(UINT32 state, bool force);
    _StateResult changeStateReservedToManager(UINT32 state, bool force);
    // Answers the open action with the result; only 22 counts as a failure.
    _StateResult resumeToManager(_StateResult result);
    _StateResult sendActionToManager(UINT32 id, _StateAction action, UINT32 state, bool flag);
    _StateResult sendActionToMachine(UINT32 clientIndex, UINT32 id, _StateAction action, UINT32 state, bool flag);
    void sendDebugAction(_StateAction debugEvent, char const* name, _StateAction action, UINT32 state, bool flag);

    // Critical section: holds the other ports of the process while the current
    // state's selector asks for it; checkWanted tells whether it asks for a check.
    void suspendOther(bool& checkWanted);
    void resume();
    void deregisterToManager();

    UINT32 getAnswerId() const { return answerId_; }
    bool isCritical() const { return critical_; }
    UINT32 getDebugPortIndex() const { return debugPortIndex_; }

protected:
    UINT32 state_;
    UINT32 answerId_ = MachineId_Max;
    UINT32 debugPortIndex_;
    std::map<UINT32, _StateInfo> states_;
    bool critical_ = false;
};

} // namespace StmcSrv_tollan
