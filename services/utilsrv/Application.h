#pragma once
// One of several cooperating applications that share an application manager's
// event-server loop. An application joins its manager's list when constructed
// and leaves it when destroyed.
#include "tollan_types.h"

#include <atomic>

namespace UtilSrv_tollan {

class ApplicationManager;

class Application {
public:
    static constexpr SINT32 LoopState_Left = 0;
    static constexpr SINT32 LoopState_InLoop = 1;

    explicit Application(ApplicationManager* manager);
    virtual ~Application();
    Application(Application const&) = delete;
    Application& operator=(Application const&) = delete;

    // One unit of periodic work; true to stay in the loop.
    virtual bool loopBack() { return false; }
    virtual void exitLoop() { loopState_ = LoopState_Left; }
    virtual void initLoop() { loopState_ = LoopState_InLoop; }
    // loopBack while in the loop; false once it has returned false, until initLoop.
    virtual bool tick();

    ApplicationManager* getApplicationManager() const { return manager_; }
    SINT32 getLoopState() const { return loopState_; }

private:
    ApplicationManager* manager_;
    std::atomic<SINT32> loopState_{LoopState_Left};
};

} // namespace UtilSrv_tollan
