/*
 * Runs a group of managers, one loop thread for each. Construction installs the port finders, loop
 * starts applications and threads, exitLoop stops them in reverse order, and destruction removes
 * the finders. Applications start on the thread that calls loop but normally end on their own loop
 * thread. The manager list and the loader are used until destruction, so both must outlive the
 * starter.
 */
#include "services/utilsrv/LauncherStarter.h"

#include "services/events/UDebug.h"
#include "services/utilsrv/LauncherApplicationManager.h"

namespace UtilSrv_tollan {

LauncherStarter::LauncherStarter(std::vector<LauncherApplicationManager*>* managers, PortFinderLoader* loader)
    : managers_(managers), loader_(loader) {
    if (!loader_ || !managers_) return;
    for (LauncherApplicationManager* manager : *managers_) manager->initPortFinder(loader_);
}

// Only the finders are removed here; ending the threads is the job of exitLoop.
LauncherStarter::~LauncherStarter() {
    if (!loader_ || !managers_) return;
    for (auto it = managers_->rbegin(); it != managers_->rend(); ++it) (*it)->finPortFinder(loader_);
}

void* LauncherStarter::launcher_loop(void* argument) {
    auto* manager = static_cast<LauncherApplicationManager*>(argument);
    manager->runLoop(manager->loopPeriod_, true);
    manager->invokeFin();
    return nullptr;
}

void LauncherStarter::loop() {
    if (!managers_) return;
    for (LauncherApplicationManager* manager : *managers_) {
        if (manager->thread_) {
            UDEBUG_LOCATION();
            UDebug::dumpError("the manager's loop thread runs already.\n");
            // Skipping before invokeInit keeps running applications from being started a second
            // time.
            continue;
        }
        manager->invokeInit();
        // The flag is up before the thread exists, so an early exitLoop is kept.
        manager->armLoop();
        if (manager->ownScheduling_) {
            manager->thread_ = std::make_unique<Thread>(&LauncherStarter::launcher_loop, manager, manager->policy_,
                                                        manager->priority_, manager->priorityOffset_);
        } else {
            manager->thread_ = std::make_unique<Thread>(&LauncherStarter::launcher_loop, manager);
        }
    }
}

void LauncherStarter::exitLoop() {
    if (!managers_) return;
    for (auto it = managers_->rbegin(); it != managers_->rend(); ++it) {
        // One manager is stopped and joined before the one ahead of it in the list is told to
        // leave, so earlier managers still run while later ones end.
        LauncherApplicationManager* manager = *it;
        manager->exitLoop();
        if (!manager->thread_) continue;
        // Asked now because the Thread object is gone by the time the answer is used.
        bool const ran = manager->thread_->isAlive();
        manager->thread_->join(nullptr);
        manager->thread_.reset();
        // Without a thread the applications were started but nobody ended them.
        if (!ran) manager->invokeFin();
    }
}

} // namespace UtilSrv_tollan
