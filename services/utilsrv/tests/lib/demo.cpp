// A launcher application library for the tests: demo_init / demo_fin start and
// end one application per invoker, and the library doubles as a port-finder
// library. What happens is written into a journal the tests read.
#include "services/events/PortFinder.h"
#include "services/utilsrv/Application.h"
#include "services/utilsrv/ApplicationManager.h"

#include <pthread.h>
#include <sched.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex journalMutex;
std::vector<std::string> journalLines;

void note(std::string line) {
    std::lock_guard<std::mutex> lock(journalMutex);
    journalLines.push_back(std::move(line));
}

class DemoApplication : public UtilSrv_tollan::Application {
public:
    DemoApplication(UtilSrv_tollan::ApplicationManager* manager, std::string label)
        : Application(manager), label_(std::move(label)) {}

    // Stays in the loop; the first turn reports the scheduling of the loop's thread.
    bool loopBack() override {
        if (!reported_) {
            reported_ = true;
            int policy = 0;
            sched_param param{};
            pthread_getschedparam(pthread_self(), &policy, &param);
            note("loop " + label_ + " policy " + std::to_string(policy) + " priority " +
                 std::to_string(param.sched_priority));
        }
        return true;
    }

    std::string const& label() const { return label_; }

private:
    std::string label_;
    bool reported_ = false;
};

// Serves the direct transport, the one every test manager has; numbered in order of creation.
class DemoPortFinder : public EvtSrv_tollan::PortFinder {
public:
    explicit DemoPortFinder(int number) : number(number) {}
    EvtSrv_tollan::_PortEntityKind getFindPortKind() override { return EvtSrv_tollan::PortEntityKind_Direct; }
    int const number;
};

int findersCreated = 0;

} // namespace

extern "C" {

// argv[0] labels the application.
void* demo_init(int argc, char** argv, UtilSrv_tollan::ApplicationManager* manager) {
    std::string label = argc > 0 && argv && argv[0] ? argv[0] : "";
    note("init " + label + " args " + std::to_string(argc));
    return new DemoApplication(manager, label);
}

void demo_fin(void* application) {
    auto* demo = static_cast<DemoApplication*>(application);
    note("fin " + (demo ? demo->label() : std::string("(none)")));
    delete demo;
}

EvtSrv_tollan::PortFinder* launcher_createPortFinder() {
    int number = 0;
    {
        std::lock_guard<std::mutex> lock(journalMutex);
        number = ++findersCreated;
    }
    note("create finder " + std::to_string(number));
    return new DemoPortFinder(number);
}

void launcher_destroyPortFinder(EvtSrv_tollan::PortFinder* finder) {
    auto* demo = static_cast<DemoPortFinder*>(finder);
    note("destroy finder " + (demo ? std::to_string(demo->number) : std::string("(none)")));
    delete demo;
}

// Test access to the journal.
void demo_journal_copy(std::vector<std::string>* out) {
    std::lock_guard<std::mutex> lock(journalMutex);
    *out = journalLines;
}

void demo_journal_clear() {
    std::lock_guard<std::mutex> lock(journalMutex);
    journalLines.clear();
    findersCreated = 0;
}

} // extern "C"
