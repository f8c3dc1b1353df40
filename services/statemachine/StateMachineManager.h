#pragma once
// Owns one mode of a station: machines connect to its port, register their states
// and selectors, and every change of mode runs as the phases 2 (check and critical
// section), 4 (exit), 3 (entry) and 5 (finish of the critical section) over the
// machines that asked for them. The manager waits for every answer before it goes
// on; it never blocks: a phase advances on the answer that completes it, on a
// disconnection, or on the time-out counted by flush().
#include "services/statemachine/StateMachineBase.h"

#include <atomic>
#include <map>
#include <vector>

namespace StmcSrv_tollan {

// One connected client of a manager.
struct _StateControl {
    UINT32 id = 0;
    bool critical = false;
    bool check = false;
    bool entry = false;
    bool exit = false;
    bool inCritical = false;
    std::map<UINT32, UINT8> selectors;

    // The phases the client takes part in while `state` is current.
    void setFlagsFor(UINT32 state);
};

class StateMachineManager : public StateMachineBase {
public:
    static constexpr SINT32 timeOutDisable = -3;
    static constexpr SINT32 timeOutStop = -2;
    static constexpr SINT32 timeOutVoid = -1;
    // Milliseconds a manager waits for the answers of one phase; read from
    // STMCSRV_TIMEOUT_TIME by the first manager of the process (absent: disabled).
    static std::atomic<SINT32> timeOutTime;

    explicit StateMachineManager(EvtSrv_tollan::EventPortManager* manager);
    ~StateMachineManager() override;

    EvtSrv_tollan::EventResult receiveMain(char const* source, UINT32 event, EvtSrv_tollan::MemoryHolder* payload,
                                           EvtSrv_tollan::MemoryHolder* reply) override;
    void receiveConnection(char const* clientName, EvtSrv_tollan::MemoryHolder* reply) override;
    void receiveDisconnection(char const* clientName) override;
    void flush(int milliseconds) override;

    _StateResult registerToManager(char const* managerName = nullptr, char const* ownName = nullptr) override;
    _StateResult checkAndCritical(UINT32 target, bool force) override;
    _StateResult exit(UINT32 newState) override;
    _StateResult entry(UINT32 newState) override;
    _StateResult finishCritical() override;
    _StateResult changeState(UINT32 state, bool force) override;
    _StateResult changeStateReserved(UINT32 state, bool force) override;
    _StateResult receiveAction(char const* sender, UINT32 id, _StateAction action, UINT32 state, bool flag) override;
    virtual _StateResult finishChangeStateStep();

    _StateResult doFinishChangeState();
    _StateResult doReservedChangeState();
    void setTimeOut();
    void freeTimeOut() { elapsed_ = timeOutStop; }
    void addInProgressIds(UINT32 id) { awaited_.push_back(id); }
    bool removeInProgressIds(UINT32 id);

    // Observers for tools and tests.
    UINT32 getPhase() const { return phase_; }
    UINT32 getTargetState() const { return target_; }
    UINT32 getReservedState() const { return reserved_; }
    bool isChanging() const { return changing_; }
    SINT32 getElapsed() const { return elapsed_; }
    std::vector<UINT32> const& getAwaitedIds() const { return awaited_; }
    std::map<UINT32, _StateControl> const& getControls() const { return controls_; }

private:
    enum class Phase : UINT8 { Check, Exit, Entry, Finish };
    _StateResult fanOut(Phase phase, UINT32 state, bool flag);
    _StateControl* findControl(char const* clientName, UINT32& index);
    char const* clientNameOfId(UINT32 id);
    bool hasDebugPort() const;

    bool changing_ = false;
    bool failed_ = false;
    UINT32 target_ = StateTyp_Void;
    UINT32 phase_ = 0;
    UINT32 reserved_ = StateTyp_Void;
    bool reservedForce_ = false;
    UINT32 nextMachineId_ = 1;
    std::vector<UINT32> awaited_;
    std::map<UINT32, _StateControl> controls_;
    SINT32 elapsed_ = timeOutStop;
};

} // namespace StmcSrv_tollan
