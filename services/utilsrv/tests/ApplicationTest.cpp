/*
 * Checks how ApplicationManager::loop drives its applications: who is ticked in a turn, when an
 * application leaves, and what ends the loop. Most loop tests use CountingApplication, which stays
 * for a set number of loopBack calls and records every tick result, so the expected vectors show
 * the turns one by one. Tests that need a loop still running put it on a second thread and end it
 * through exitLoop. The rest cover registration, finish, the extension library table and process
 * settings.
 */
#include "services/utilsrv/Application.h"
#include "services/utilsrv/ApplicationManager.h"

#include "ApplicationTestSupport.h"
#include "services/events/EventPortManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using UtilSrv_tollan::Application;
using UtilSrv_tollan::ApplicationManager;
using namespace ApplicationTestSupport;

namespace {

// An application that stays in the loop for a given number of loopBack calls.
class CountingApplication : public Application {
public:
    CountingApplication(ApplicationManager* manager, int stayTurns) : Application(manager), stay_(stayTurns) {}
    // The count is not reset by a new loop: with stayTurns 3, calls 1 to 3 return true and every
    // later one false.
    bool loopBack() override { return ++loopBacks <= stay_; }
    bool tick() override {
        bool result = Application::tick();
        ticks.push_back(result);
        return result;
    }
    int loopBacks = 0;
    std::vector<bool> ticks;

private:
    int stay_;
};

class ApplicationTest : public EventServerFixture {};

} // namespace

// The loop goes on while at least one application stays. The second one returns true in turns 1 to
// 3 and false in turn 4, which is therefore the last; the first has left in turn 1 but is still
// ticked in the other three. In the second loop both counts are past their limit, so one call each
// is enough to leave.
TEST_F(ApplicationTest, TwoApplicationsMakeFourTurns) {
    ApplicationManager manager;
    CountingApplication leaves(&manager, 0); // loopBack always false
    CountingApplication stays(&manager, 3);  // true three times
    manager.loop(0, false);
    EXPECT_EQ(leaves.ticks, (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(leaves.loopBacks, 1); // not asked again once it left
    EXPECT_EQ(stays.ticks, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(stays.loopBacks, 4);
    EXPECT_EQ(stays.getLoopState(), Application::LoopState_Left);

    // The next loop lets both join again.
    manager.loop(0, false);
    EXPECT_EQ(leaves.loopBacks, 2);
    EXPECT_EQ(stays.loopBacks, 5);
}

TEST_F(ApplicationTest, TickAfterLeavingReturnsFalseUntilInitLoop) {
    ApplicationManager manager;
    CountingApplication app(&manager, 1);
    EXPECT_FALSE(app.tick()); // never initialised
    EXPECT_EQ(app.loopBacks, 0);
    // Joins the loop: with one turn to stay, the first tick asks loopBack and gets true, the
    // second gets false, and the third returns false without asking, which leaves the count at 2.
    app.initLoop();
    EXPECT_TRUE(app.tick());
    EXPECT_FALSE(app.tick());
    EXPECT_FALSE(app.tick());
    EXPECT_EQ(app.loopBacks, 2);
    app.initLoop();
    EXPECT_FALSE(app.tick());
    EXPECT_EQ(app.loopBacks, 3);
    Application base(&manager);
    base.initLoop();
    EXPECT_FALSE(base.tick()); // the base loopBack leaves at once
}

TEST_F(ApplicationTest, ApplicationsJoinAndLeaveTheirManager) {
    ApplicationManager manager;
    EXPECT_EQ(manager.getApplicationSum(), 0u);
    {
        Application a(&manager);
        Application b(&manager);
        EXPECT_EQ(manager.getApplicationSum(), 2u);
        manager.removeApplication(&a);
        manager.removeApplication(&a); // absent: nothing
        EXPECT_EQ(manager.getApplicationSum(), 1u);
        EXPECT_EQ(a.getApplicationManager(), &manager);
    }
    // Destruction took out the application that was still registered, and destroying the one
    // already removed did no harm.
    EXPECT_EQ(manager.getApplicationSum(), 0u);
}

TEST_F(ApplicationTest, WithoutApplicationsTheLoopRunsUntilExitLoop) {
    ApplicationManager manager;
    std::atomic<bool> returned{false};
    std::thread runner([&] {
        manager.loop(1, false);
        returned = true;
    });
    // exitLoop is repeated: the loop raises its flag when it starts.
    bool const ended = waitFor([&] {
        manager.exitLoop();
        return returned.load();
    });
    runner.join();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(manager.isInLoop());
}

TEST_F(ApplicationTest, ExitLoopEndsTheLoopAfterTheTurnInProgress) {
    class Exiting : public Application {
    public:
        using Application::Application;
        bool loopBack() override {
            // loopBack keeps returning true, so the flag set in turn 2 is what ends this loop.
            if (++turns == 2) getApplicationManager()->exitLoop();
            return true;
        }
        int turns = 0;
    };
    ApplicationManager manager;
    Exiting app(&manager);
    manager.loop(0, false);
    EXPECT_EQ(app.turns, 2);
}

TEST_F(ApplicationTest, SuspendedTurnsTickNoApplicationWhenAsked) {
    ApplicationManager manager;
    CountingApplication app(&manager, 1000000);
    manager.getEventPortManager()->suspend(nullptr);
    std::atomic<bool> returned{false};
    std::thread runner([&] {
        manager.loop(1, true);
        returned = true;
    });
    // Turns go by while suspended: the loop is seen waiting in a turn's receive,
    // out of it, and in the next one's.
    EvtSrv_tollan::EventPortManager* events = manager.getEventPortManager();
    // Counts changes from outside to inside the select. Two of them mean that a whole turn passed
    // in between, so the empty tick list below is not just a loop that had yet to begin.
    int entered = 0;
    bool inside = false;
    ASSERT_TRUE(waitFor([&] {
        bool const now = events->isInSelect();
        if (now && !inside) ++entered;
        inside = now;
        return entered >= 2;
    }));
    bool const ended = waitFor([&] {
        manager.exitLoop();
        return returned.load();
    });
    runner.join();
    ASSERT_TRUE(ended);
    // Read after the join, so the runner no longer touches the vector.
    EXPECT_TRUE(app.ticks.empty());
    manager.getEventPortManager()->resume();

    // Without skipping, a suspension does not stop the ticks.
    manager.getEventPortManager()->suspend(nullptr);
    CountingApplication once(&manager, 0);
    app.ticks.clear();
    // Its million turns would keep the loop below running; the other application leaves in the
    // first turn.
    manager.removeApplication(&app);
    manager.loop(0, false);
    EXPECT_EQ(once.ticks, (std::vector<bool>{false}));
    manager.getEventPortManager()->resume();
}

TEST_F(ApplicationTest, FinishDeletesTheEventPortManagerOnce) {
    ApplicationManager manager;
    EXPECT_NE(manager.getEventPortManager(), nullptr);
    manager.finish();
    EXPECT_EQ(manager.getEventPortManager(), nullptr);
    manager.finish();
    // Would stay for five turns, so an empty tick list shows that the loop did not make even one.
    CountingApplication app(&manager, 5);
    manager.loop(0, false); // nothing to loop on: returns at once
    EXPECT_TRUE(app.ticks.empty());
}

TEST_F(ApplicationTest, ExtensionLibrariesAreLookedUpByTheFirstRegistration) {
    ApplicationManager manager;
    EXPECT_EQ(manager.getExtensionLibrarySum(), 0u);
    // Named arrays give each library a distinct address, and EXPECT_EQ on char pointers compares
    // addresses, not text. The duplicate "codec" entry counts towards the sum, but lookup keeps
    // returning the first; "cod" shows that a prefix does not match.
    static char const first[] = "libfirst.so";
    static char const second[] = "libsecond.so";
    manager.registerExtensionLibrary("codec", first);
    manager.registerExtensionLibrary("codec", second);
    manager.registerExtensionLibrary("other", second);
    EXPECT_EQ(manager.getExtensionLibrarySum(), 3u);
    EXPECT_EQ(manager.getExtensionLibrary("codec"), first); // the stored pointer itself
    EXPECT_EQ(manager.getExtensionLibrary("other"), second);
    EXPECT_EQ(manager.getExtensionLibrary("cod"), nullptr);
    EXPECT_EQ(manager.getExtensionLibrary("unknown"), nullptr);
    EXPECT_EQ(manager.getExtensionLibrary(nullptr), nullptr);
    manager.registerExtensionLibrary(nullptr, first); // refused
    EXPECT_EQ(manager.getExtensionLibrarySum(), 3u);
}

TEST_F(ApplicationTest, DefaultLoopPeriodIs10) { EXPECT_EQ(ApplicationManager::defaultLoopPeriod, 10); }

TEST_F(ApplicationTest, TheLoopChangesNoSignalDispositionNorTheUmask) {
    // Read before the manager exists and compared after it is gone, so its constructor and
    // destructor are covered as well as the loop.
    ProcessSettings const before = ProcessSettings::read();
    {
        ApplicationManager manager;
        CountingApplication app(&manager, 2);
        manager.loop(0, true);
    }
    EXPECT_TRUE(ProcessSettings::read() == before);
}
