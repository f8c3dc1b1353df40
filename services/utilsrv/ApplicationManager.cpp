/*
 * Runs the shared loop for a list of applications it does not own. Each turn receives events,
 * ticks the applications and flushes outgoing events, until the loop flag is cleared or a turn in
 * which no application wants to stay. The flag must be armed before runLoop, or no turn takes
 * place.
 */
#include "services/utilsrv/ApplicationManager.h"

#include "services/events/EventPortManager.h"
#include "services/events/UDebug.h"
#include "services/utilsrv/Application.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace UtilSrv_tollan {

ApplicationManager::ApplicationManager() : eventPortManager_(std::make_unique<EvtSrv_tollan::EventPortManager>()) {}

ApplicationManager::~ApplicationManager() { finish(); }

// Leaves a null pointer, which runLoop checks for before it starts.
void ApplicationManager::finish() { eventPortManager_.reset(); }

void ApplicationManager::addApplication(Application* application) { applications_.push_back(application); }

void ApplicationManager::removeApplication(Application* application) {
    auto found = std::find(applications_.begin(), applications_.end(), application);
    if (found != applications_.end()) applications_.erase(found);
}

void ApplicationManager::loop(int milliseconds, bool skipWhileSuspended) {
    armLoop();
    runLoop(milliseconds, skipWhileSuspended);
}

void ApplicationManager::runLoop(int milliseconds, bool skipWhileSuspended) {
    // By index: an application may leave the list while it runs.
    for (std::size_t i = 0; i < applications_.size(); ++i) applications_[i]->initLoop();
    EvtSrv_tollan::EventPortManager* events = eventPortManager_.get();
    if (!events) {
        UDEBUG_LOCATION();
        UDebug::dumpError("no event port manager after finish.\n");
        return;
    }
    // Held for the whole run, not per turn. exitLoop needs no lock because it only clears an
    // atomic flag.
    std::lock_guard<EvtSrv_tollan::EventPortManager> held(*events);
    bool goOn = true;
    while (goOn && loopFlag_ == 1) {
        events->receiveEvent(milliseconds);
        // With no applications the loop keeps serving events until exitLoop.
        if (applications_.empty()) {
            goOn = true;
        } else if (skipWhileSuspended && events->isHold()) {
            goOn = true;
        } else {
            // Ticks of false, true, false leave this true, so one willing application keeps the
            // loop going.
            goOn = false;
            // Every application ticks, even after one has asked to stay.
            for (std::size_t i = 0; i < applications_.size(); ++i) goOn = applications_[i]->tick() || goOn;
        }
        // Also runs in the last turn, so events from the final ticks are flushed.
        events->flushSendEvent(milliseconds);
    }
}

void ApplicationManager::registerExtensionLibrary(char const* name, char const* library) {
    if (!name) {
        UDEBUG_LOCATION();
        UDebug::dumpError("refused an extension library without a name.\n");
        return;
    }
    extensionLibraries_.push_back({name, library});
}

char const* ApplicationManager::getExtensionLibrary(char const* name) const {
    if (!name) return nullptr;
    // The first entry registered under a name wins. Null names were refused on registration, so
    // strcmp gets two valid pointers.
    for (ExtensionLibraryInfo const& info : extensionLibraries_)
        if (std::strcmp(info.name, name) == 0) return info.library;
    return nullptr;
}

} // namespace UtilSrv_tollan
