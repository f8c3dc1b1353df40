/*
 * Lets a test run state machines inside one process and check what happened as plain text and
 * recorded events. The test owns a Log; the machines write to it and pass it on to the states they
 * create, so lines of machines and states stand in the order in which the calls ran. Result fields
 * and callbacks on both let a test steer a phase from outside. On the other end of the port, the
 * recorder answers phase events itself, while the time-out guard changes process-wide settings and
 * therefore has to be scoped around the managers it is meant for.
 */
#pragma once
// Fixtures of the state machine tests: an in-process event manager, machines and
// states that log every phase, and a recording debug client.
#include "services/events/Convertor.h"
#include "services/events/EventPortManager.h"
#include "services/statemachine/State.h"
#include "services/statemachine/StateActionCodec.h"
#include "services/statemachine/StateMachine.h"
#include "services/statemachine/StateMachineManager.h"
#include "services/testsupport/InProcessManager.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace stmc_test {

using namespace StmcSrv_tollan;
using EvtSrv_tollan::EventPort;
using EvtSrv_tollan::EventPortManager;
using EvtSrv_tollan::EventResult;
using EvtSrv_tollan::MemoryHolder;

// A manager with the in-process transport only; connect retries do not sleep.
inline std::unique_ptr<EventPortManager> makeEventManager() { return tollan_test::makeInProcessManager("stmc"); }

struct Log {
    std::vector<std::string> lines;
    void add(std::string const& line) { lines.push_back(line); }
};

class LoggingState : public State {
public:
    // Keeps a reference to the log, so the Log must outlive the state.
    LoggingState(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    _StateResult check(StateMachine*, UINT32 target) override {
        log_.add(name_ + ".check " + std::to_string(target));
        return checkResult;
    }
    _StateResult exit(StateMachine*, UINT32 newState) override {
        log_.add(name_ + ".exit " + std::to_string(newState));
        // Runs after the line is logged and before exitResult is read, so the callback can still
        // change the result of this very exit.
        if (onExit) onExit();
        return exitResult;
    }
    _StateResult entry(StateMachine*, UINT32 previous) override {
        log_.add(name_ + ".entry " + std::to_string(previous));
        return entryResult;
    }
    _StateResult checkResult = StateResult_Done;
    _StateResult exitResult = StateResult_Done;
    _StateResult entryResult = StateResult_Done;
    std::function<void()> onExit;

private:
    Log& log_;
    std::string name_;
};

// A machine of the general manager that logs the phases it is given.
class TestMachine : public StateMachine {
public:
    TestMachine(EventPortManager* m, Log& log, std::string name) : StateMachine(m, nullptr), log_(log), name_(name) {}
    char const* getManagerName() override { return StateMachine_GeneralManager; }
    // Logs before calling the base class, so this line precedes whatever the base call makes the
    // states log. Machine "m" asked for state 7 writes "m:2 7".
    _StateResult checkAndCritical(UINT32 target, bool force) override {
        log_.add(name_ + ":2 " + std::to_string(target));
        if (onCheck) onCheck();
        return StateMachine::checkAndCritical(target, force);
    }
    _StateResult exit(UINT32 newState) override {
        log_.add(name_ + ":4 " + std::to_string(newState));
        return StateMachine::exit(newState);
    }
    _StateResult entry(UINT32 newState) override {
        log_.add(name_ + ":3 " + std::to_string(newState));
        _StateResult r = StateMachine::entry(newState);
        // The base entry has already run in full; a set entryResult replaces only what the caller
        // is told.
        return entryResult ? *entryResult : r;
    }
    _StateResult finishCritical() override {
        log_.add(name_ + ":5");
        _StateResult r = StateMachine::finishCritical();
        return finishResult ? *finishResult : r;
    }
    // Names the state after machine and number: state 7 of "m" logs as "m.7". The raw pointer is
    // taken before ownership moves to the machine, so use it only while the machine keeps the
    // state.
    LoggingState* add(UINT32 state, UINT8 selector) {
        auto s = std::make_unique<LoggingState>(log_, name_ + "." + std::to_string(state));
        LoggingState* raw = s.get();
        registerStateObject(state, std::move(s), selector);
        return raw;
    }
    _StateResult join() { return registerToManager(nullptr, name_.c_str()); }

    // Empty means that the result of the base class is passed on unchanged.
    std::optional<_StateResult> finishResult;
    std::optional<_StateResult> entryResult;
    std::function<void()> onCheck;

private:
    Log& log_;
    std::string name_;
};

// A manager port published under "State_General".
inline std::unique_ptr<StateMachineManager> makeManager(EventPortManager* m) {
    auto manager = std::make_unique<StateMachineManager>(m);
    manager->makePublic(StateMachine_GeneralManager);
    return manager;
}

// A debug client: records the name/event pairs and answers every phase as done.
class DebugRecorder : public EventPort {
public:
    explicit DebugRecorder(EventPortManager* m) : EventPort(m) { disableSuspend(); }
    struct Entry {
        UINT32 event;
        std::string name;
        UINT32 action;
        UINT32 state;
    };
    // A name event only sets pendingName; the events that follow are recorded under it.
    EventResult receiveMain(char const*, UINT32 event, MemoryHolder* payload, MemoryHolder*) override {
        if (event == StateAct_DebugName) {
            UINT32 length = 0;
            EvtSrv_tollan::Convertor::decodeBase(*payload, length);
            // decodeBase leaves the read position behind the length, so tell() is the first
            // character. The length bounds the copy, with no need for a terminator.
            pendingName.assign(reinterpret_cast<char const*>(payload->convertToPointer(payload->tell())), length);
            return 1;
        }
        StateActionPayload p;
        decodeStateAction(*payload, p);
        // Relies on the phase codes being contiguous between these two values.
        if (event >= StateAct_CheckAndCritical && event <= StateAct_FinishCritical) {
            phases.push_back(event);
            MemoryHolder answer(996);
            // Echoes the id of the request, so that the answer names the action it belongs to.
            encodeStateAction(answer, p.id, 0, false);
            sendServerPort(StateAct_Result, &answer);
            return 1;
        }
        // pendingName is not cleared, so several events after one name event all carry that name.
        // Phase events never get here.
        entries.push_back({event, pendingName, p.id, p.state});
        return 1;
    }
    std::vector<Entry> of(UINT32 event) const {
        std::vector<Entry> out;
        for (auto const& e : entries)
            if (e.event == event) out.push_back(e);
        return out;
    }
    std::string pendingName;
    std::vector<Entry> entries;
    std::vector<UINT32> phases;
};

// A port of the same process that state machines hold during critical sections.
class PlainPort : public EventPort {
public:
    using EventPort::EventPort;
};

// Resets the process-wide time-out so that the next manager reads the environment.
class TimeOutSetting {
public:
    explicit TimeOutSetting(char const* value) {
        StateMachineManager::timeOutTime = StateMachineManager::timeOutVoid;
        // Copied into a string before setenv or unsetenv below, which may invalidate the pointer
        // from getenv.
        if (char const* old = std::getenv("STMCSRV_TIMEOUT_TIME")) old_ = old;
        if (value)
            setenv("STMCSRV_TIMEOUT_TIME", value, 1);
        else
            unsetenv("STMCSRV_TIMEOUT_TIME");
    }
    // A copy would restore the environment a second time, possibly over a newer setting.
    TimeOutSetting(TimeOutSetting const&) = delete;
    TimeOutSetting& operator=(TimeOutSetting const&) = delete;
    // Puts back the saved value. Nested settings must end in reverse order, or an outer value
    // comes back too early.
    ~TimeOutSetting() {
        if (old_)
            setenv("STMCSRV_TIMEOUT_TIME", old_->c_str(), 1);
        else
            unsetenv("STMCSRV_TIMEOUT_TIME");
        StateMachineManager::timeOutTime = StateMachineManager::timeOutVoid;
    }

private:
    // Empty if the variable was not set at all, which is restored by unsetting it; a variable set
    // to "" is kept as such.
    std::optional<std::string> old_;
};

} // namespace stmc_test
