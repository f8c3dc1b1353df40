#pragma once
// An application manager of the launcher: its applications are started and
// ended by invokers, and its loop runs on a thread of its own with the
// scheduling set here.
#include "services/utilsrv/ApplicationManager.h"
#include "services/utilsrv/Thread.h"

#include <atomic>
#include <memory>
#include <vector>

namespace EvtSrv_tollan {
class PortFinder;
}

namespace UtilSrv_tollan {

class LauncherAppInvoker;
class LauncherStarter;
class PortFinderLoader;

class LauncherApplicationManager : public ApplicationManager {
public:
    // Managers constructed in this process; each appends its number and "-" to its
    // event port manager's unique name base.
    static std::atomic<UINT32> uniqueIdCounter;

    LauncherApplicationManager();
    // Ends a loop thread that still runs, then finish, then the invokers, last first.
    ~LauncherApplicationManager();

    // Replaces the whole unique name base.
    void setPortName(char const* name);

    // The manager owns the invoker.
    void addAppInvoker(LauncherAppInvoker* invoker);
    UINT32 getAppInvokerSum() const { return static_cast<UINT32>(invokers_.size()); }
    LauncherAppInvoker* getAppInvoker(UINT32 index) const {
        return index < invokers_.size() ? invokers_[index].get() : nullptr;
    }
    void invokeInit(); // first to last
    void invokeFin();  // last to first

    void initPortFinder(PortFinderLoader* loader);
    void finPortFinder(PortFinderLoader* loader);
    EvtSrv_tollan::PortFinder* getPortFinder() const { return portFinder_; }

    // Scheduling of the loop's thread, set before LauncherStarter::loop.
    void setScheduling(Thread::_PolicyType policy, Thread::_PriorityType priority, int offset);
    void setInheritScheduling() { ownScheduling_ = false; }
    bool isOwnScheduling() const { return ownScheduling_; }
    Thread::_PolicyType getPolicy() const { return policy_; }
    Thread::_PriorityType getPriority() const { return priority_; }
    int getPriorityOffset() const { return priorityOffset_; }
    void setLoopPeriod(int milliseconds) { loopPeriod_ = milliseconds; }
    int getLoopPeriod() const { return loopPeriod_; }

    Thread* getThread() const { return thread_.get(); }

private:
    friend class LauncherStarter;

    std::vector<std::unique_ptr<LauncherAppInvoker>> invokers_;
    EvtSrv_tollan::PortFinder* portFinder_ = nullptr;
    bool ownScheduling_ = false;
    Thread::_PolicyType policy_ = Thread::Policy_Other;
    Thread::_PriorityType priority_ = static_cast<Thread::_PriorityType>(0); // taken as Priority_Middle
    int priorityOffset_ = 0;
    int loopPeriod_ = defaultLoopPeriod;
    std::unique_ptr<Thread> thread_; // created and ended by the starter
};

} // namespace UtilSrv_tollan
