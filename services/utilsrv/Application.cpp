/*
 * Keeps an application listed with its manager for its lifetime and gates its periodic work by
 * loop state.
 */
#include "services/utilsrv/Application.h"

#include "services/utilsrv/ApplicationManager.h"

namespace UtilSrv_tollan {

Application::Application(ApplicationManager* manager) : manager_(manager) {
    if (manager_) manager_->addApplication(this);
}

// A manager passed in must outlive the application.
Application::~Application() {
    if (manager_) manager_->removeApplication(this);
}

bool Application::tick() {
    if (loopState_ != LoopState_InLoop) return false;
    if (loopBack()) return true;
    loopState_ = LoopState_Left;
    return false;
}

} // namespace UtilSrv_tollan
