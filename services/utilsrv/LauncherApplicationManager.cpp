/*
 * Manages the applications of one launcher manager: it owns their invokers, registers a port
 * finder with the event port manager and stores the scheduling for the loop thread.
 * LauncherStarter drives it, calling invokeInit before the thread starts and invokeFin after the
 * loop ends. The thread uses the invokers, so it has to be joined before they are destroyed.
 */
#include "services/utilsrv/LauncherApplicationManager.h"

#include "services/events/EventPortManager.h"
#include "services/events/UDebug.h"
#include "services/utilsrv/ExtensionLoader.h"
#include "services/utilsrv/LauncherAppInvoker.h"

#include <string>

namespace UtilSrv_tollan {

std::atomic<UINT32> LauncherApplicationManager::uniqueIdCounter{0};

LauncherApplicationManager::LauncherApplicationManager() {
    // fetch_add returns the old value, so the first manager gets 0 and adds "0-"; being atomic, it
    // gives managers built on different threads different numbers.
    UINT32 const id = uniqueIdCounter.fetch_add(1);
    std::string const suffix = std::to_string(id) + "-";
    if (EvtSrv_tollan::EventPortManager* events = getEventPortManager()) events->addUniqueName(suffix.c_str());
}

LauncherApplicationManager::~LauncherApplicationManager() {
    if (thread_) {
        // Destroyed while its loop still runs: end the loop before anything goes away.
        exitLoop();
        // launcher_loop calls invokeFin on that thread, so the invokers must outlive this join.
        thread_->join(nullptr);
        thread_.reset();
    }
    finish();
    while (!invokers_.empty()) invokers_.pop_back();
}

void LauncherApplicationManager::setPortName(char const* name) {
    if (EvtSrv_tollan::EventPortManager* events = getEventPortManager()) events->setUniqueName(name ? name : "");
}

void LauncherApplicationManager::addAppInvoker(LauncherAppInvoker* invoker) {
    if (!invoker) {
        UDEBUG_LOCATION();
        UDebug::dumpError("refused a null application invoker.\n");
        return;
    }
    invokers_.emplace_back(invoker);
}

void LauncherApplicationManager::invokeInit() {
    for (auto& invoker : invokers_) invoker->init(this);
}

void LauncherApplicationManager::invokeFin() {
    for (auto it = invokers_.rbegin(); it != invokers_.rend(); ++it) (*it)->fin();
}

void LauncherApplicationManager::initPortFinder(PortFinderLoader* loader) {
    if (!loader) return;
    portFinder_ = loader->createPortFinder();
    // Without a finder the event port manager keeps its current setting.
    if (!portFinder_) return;
    if (EvtSrv_tollan::EventPortManager* events = getEventPortManager()) events->setPortFinder(portFinder_);
}

void LauncherApplicationManager::finPortFinder(PortFinderLoader* loader) {
    if (!portFinder_ || !loader) return;
    // Unregistered first, so the event port manager is not left with a pointer to a destroyed
    // finder. The loader should be the one that created it, since its library supplies the
    // matching destroy function.
    if (EvtSrv_tollan::EventPortManager* events = getEventPortManager()) events->clearPortFinder(portFinder_);
    loader->destroyPortFinder(portFinder_);
    portFinder_ = nullptr;
}

void LauncherApplicationManager::setScheduling(Thread::_PolicyType policy, Thread::_PriorityType priority,
                                               int offset) {
    // These values are read when LauncherStarter::loop creates the thread; a later change waits
    // for the next thread.
    ownScheduling_ = true;
    policy_ = policy;
    priority_ = priority;
    priorityOffset_ = offset;
}

} // namespace UtilSrv_tollan
