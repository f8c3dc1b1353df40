#pragma once
// Starts the loop threads of a group of launcher managers and stops them again;
// can give every manager a port finder loaded from a library.
#include <vector>

namespace UtilSrv_tollan {

class LauncherApplicationManager;
class PortFinderLoader;

class LauncherStarter {
public:
    // Neither the managers nor the loader are owned; a null loader installs no finder.
    LauncherStarter(std::vector<LauncherApplicationManager*>* managers, PortFinderLoader* loader);
    ~LauncherStarter(); // removes the port finders, last manager first
    LauncherStarter(LauncherStarter const&) = delete;
    LauncherStarter& operator=(LauncherStarter const&) = delete;

    // For each manager, first to last: start its applications, then its loop thread
    // (a manager whose thread runs already is left alone).
    void loop();
    // For each manager, last to first: leave its loop, join its thread.
    void exitLoop();

    // The loop thread: the manager's loop, then its applications' end functions.
    static void* launcher_loop(void* manager);

private:
    std::vector<LauncherApplicationManager*>* managers_;
    PortFinderLoader* loader_;
};

} // namespace UtilSrv_tollan
