#pragma once
// Hosts several applications on one event-server loop: receives events, lets
// every application do its periodic work, flushes outgoing events. Also keeps a
// table of named extension libraries.
#include "tollan_types.h"

#include <atomic>
#include <memory>
#include <vector>

namespace EvtSrv_tollan {
class EventPortManager;
}

namespace UtilSrv_tollan {

class Application;

class ApplicationManager {
public:
    // Texts are not copied: the registering program keeps them alive.
    struct ExtensionLibraryInfo {
        char const* name;
        char const* library;
    };

    // Customary milliseconds one turn of the loop waits for events.
    static constexpr int defaultLoopPeriod = 10;

    ApplicationManager(); // creates its event port manager (EVTSRV_ settings)
    ~ApplicationManager(); // finish; the applications are not deleted
    ApplicationManager(ApplicationManager const&) = delete;
    ApplicationManager& operator=(ApplicationManager const&) = delete;

    // Deletes the event port manager; a second call does nothing.
    void finish();
    EvtSrv_tollan::EventPortManager* getEventPortManager() const { return eventPortManager_.get(); }

    void addApplication(Application* application);
    void removeApplication(Application* application);
    UINT32 getApplicationSum() const { return static_cast<UINT32>(applications_.size()); }

    // Runs until exitLoop or until every application has left the loop; with
    // skipWhileSuspended, turns during a suspension tick no application.
    void loop(int milliseconds, bool skipWhileSuspended);
    // May be called from another thread; the loop ends after the turn in progress.
    void exitLoop() { loopFlag_ = 0; }
    bool isInLoop() const { return loopFlag_ == 1; }

    void registerExtensionLibrary(char const* name, char const* library);
    char const* getExtensionLibrary(char const* name) const;
    UINT32 getExtensionLibrarySum() const { return static_cast<UINT32>(extensionLibraries_.size()); }

protected:
    // loop without its first step: a launcher sets the flag before the loop's thread
    // starts, so that an exitLoop arriving before the thread runs is not lost.
    void armLoop() { loopFlag_ = 1; }
    void runLoop(int milliseconds, bool skipWhileSuspended);

private:
    std::vector<Application*> applications_;
    std::unique_ptr<EvtSrv_tollan::EventPortManager> eventPortManager_;
    std::atomic<SINT32> loopFlag_{0};
    std::vector<ExtensionLibraryInfo> extensionLibraries_;
};

} // namespace UtilSrv_tollan
