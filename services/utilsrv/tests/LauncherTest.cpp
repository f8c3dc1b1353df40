/*
 * Checks the launcher from single invokers up to the starter that drives a list of managers.
 * Control runs from loop() through each manager's invokers, which create the applications, to the
 * manager's thread, which calls their loopBack; exitLoop() stops the threads and ends the
 * applications in reverse. Static applications write to a journal in this file, those of the demo
 * library to one inside the library, read through DemoJournal. Loop threads write while a test
 * reads, so tests wait for a line to appear and compare whole journals once the loops have ended.
 */
#include "services/utilsrv/LauncherAppInvoker.h"
#include "services/utilsrv/LauncherApplicationManager.h"
#include "services/utilsrv/LauncherStarter.h"

#include "ApplicationTestSupport.h"
#include "services/events/EventPortManager.h"
#include "services/events/PortEntityManager.h"
#include "services/events/PortFinder.h"
#include "services/utilsrv/Application.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using UtilSrv_tollan::ApplicationManager;
using UtilSrv_tollan::LauncherApplicationManager;
using UtilSrv_tollan::LauncherAppInvoker;
using UtilSrv_tollan::LauncherDynamicAppInvoker;
using UtilSrv_tollan::LauncherStarter;
using UtilSrv_tollan::LauncherStaticAppInvoker;
using UtilSrv_tollan::PortFinderLoader;
using UtilSrv_tollan::Thread;
using namespace ApplicationTestSupport;

namespace {

char const* const libraryFolder = TOLLAN_UTILSRV_TEST_LIBRARY_DIR;
std::string const launcherDemoPath = std::string(TOLLAN_UTILSRV_TEST_LIBRARY_DIR) + "/demo.so";

using Lines = std::vector<std::string>;

// The test's own journal, for the static applications.
std::mutex journalMutex;
// Written by the test thread and by loop threads, so access it only with journalMutex held.
Lines journalLines;

void note(std::string const& line) {
    std::lock_guard<std::mutex> lock(journalMutex);
    journalLines.push_back(line);
}

// Returns a copy, so a caller can search it while loop threads go on adding lines.
Lines journal() {
    std::lock_guard<std::mutex> lock(journalMutex);
    return journalLines;
}

bool journalHas(std::string const& line) {
    Lines lines = journal();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Joins the manager it is built with and needs nothing but a label, which tells its journal lines
// from those of other applications.
class StaticApplication : public UtilSrv_tollan::Application {
public:
    StaticApplication(ApplicationManager* manager, std::string label)
        : Application(manager), label(std::move(label)) {}
    bool loopBack() override {
        // loopBack runs again and again. exchange returns the old value, so only the first call
        // writes, and the journal gets one loop line however long the loop lasts.
        if (!running.exchange(true)) note("loop " + label);
        return true;
    }
    std::string label;
    std::atomic<bool> running{false};
};

// The new application travels as a void pointer until staticFin casts it back and deletes it, so
// the two functions must agree on the type.
void* staticInit(int argc, char** argv, ApplicationManager* manager) {
    std::string label = argc > 0 ? argv[0] : "";
    note("init " + label);
    return new StaticApplication(manager, label);
}

void staticFin(void* application) {
    auto* app = static_cast<StaticApplication*>(application);
    // The label is read before the delete. A null application is noted as "(none)", and deleting
    // null does nothing.
    note("fin " + (app ? app->label : std::string("(none)")));
    delete app;
}

// Writable arrays, because argv entries are char* and a string literal does not convert to that.
char labelA[] = "a", labelB[] = "b", labelC[] = "c";
char* argvA[] = {labelA};
char* argvB[] = {labelB};
char* argvC[] = {labelC};

// Returns a new invoker; the tests give it to a manager and do not delete it themselves.
LauncherStaticAppInvoker* staticInvoker(char** argv) {
    return new LauncherStaticAppInvoker("static", 1, argv, &staticInit, &staticFin);
}

// Access to the demo library's journal through a loader of our own.
class DemoJournal {
public:
    // The system loads the same library file only once per process, so this loader reaches the
    // very journal that the invokers' applications write to. Construction clears it, so create a
    // DemoJournal before the applications whose lines are wanted.
    DemoJournal() : loader_(launcherDemoPath.c_str()) {
        copy_ = reinterpret_cast<void (*)(Lines*)>(loader_.function("demo_journal_copy"));
        auto clear = reinterpret_cast<void (*)()>(loader_.function("demo_journal_clear"));
        if (clear) clear();
    }
    // Tests assert this first, because without the copy function lines() returns an empty list,
    // which looks like a journal with no entries.
    bool ready() const { return copy_ != nullptr; }
    Lines lines() const {
        Lines out;
        if (copy_) copy_(&out);
        return out;
    }
    bool has(std::string const& line) const {
        Lines l = lines();
        return std::find(l.begin(), l.end(), line) != l.end();
    }

private:
    // Keeps the library loaded for as long as copy_ points into it.
    UtilSrv_tollan::DLLoader loader_;
    void (*copy_)(Lines*) = nullptr;
};

class LauncherTest : public EventServerFixture {
protected:
    void SetUp() override {
        EventServerFixture::SetUp();
        std::lock_guard<std::mutex> lock(journalMutex);
        // Lines from an earlier test would upset the comparisons of the whole list.
        journalLines.clear();
    }
};

} // namespace

TEST_F(LauncherTest, DynamicInvokerComposesTheLibraryAndFunctionNames) {
    DemoJournal demo;
    ASSERT_TRUE(demo.ready());
    LauncherDynamicAppInvoker invoker("demo", 1, argvA, libraryFolder);
    // The suffix goes onto the bare name each time: after demo.so comes demo_init, not
    // demo.so_init.
    EXPECT_STREQ(invoker.addName(".so"), "demo.so");
    EXPECT_STREQ(invoker.addName("_init"), "demo_init");
    EXPECT_STREQ(invoker.addName("_fin"), "demo_fin");
    ASSERT_NE(invoker.getHandle(), nullptr);

    ApplicationManager manager;
    void* app = invoker.init(&manager);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(invoker.getApplication(), app);
    EXPECT_EQ(manager.getApplicationSum(), 1u); // the library's application joined
    invoker.fin();
    EXPECT_EQ(manager.getApplicationSum(), 0u);
    EXPECT_EQ(invoker.getApplication(), nullptr);
    // The demo's first line holds the first argument and the argument count, here a and 1.
    EXPECT_EQ(demo.lines(), (Lines{"init a args 1", "fin a"}));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(LauncherTest, DynamicInvokerOpensOnlyPlainNames) {
    struct Case {
        std::string name;
        bool opens;
    } const cases[] = {
        {"demo", true},
        {"", false},
        {"../utilsrv-test/demo", false},
        {std::string(TOLLAN_UTILSRV_TEST_LIBRARY_DIR) + "/demo", false},
        {"de mo", false},
        {"demo;x", false},
        {std::string(64, 'd'), false},   // would be cut to 64 characters
        {std::string(63, 'd'), false},   // a plain name, but no such library
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        LauncherDynamicAppInvoker invoker(c.name.c_str(), 0, nullptr, libraryFolder);
        EXPECT_EQ(invoker.getHandle() != nullptr, c.opens);
        ApplicationManager manager;
        EXPECT_EQ(invoker.init(&manager) != nullptr, c.opens);
        EXPECT_EQ(manager.getApplicationSum(), c.opens ? 1u : 0u);
        // Called for refused names as well: with no application to end, it must leave the manager
        // empty.
        invoker.fin();
        EXPECT_EQ(invoker.getApplication(), nullptr);
        EXPECT_EQ(manager.getApplicationSum(), 0u);
    }
    // The longest valid name has 63 characters. One more and the name is refused whole, not
    // shortened into a different one.
    EXPECT_TRUE(LauncherDynamicAppInvoker::isValidName(std::string(63, 'd').c_str()));
    EXPECT_FALSE(LauncherDynamicAppInvoker::isValidName(std::string(64, 'd').c_str()));
    EXPECT_TRUE(log.contains("refused the application name [../utilsrv-test/demo]"));
}

TEST_F(LauncherTest, DynamicInvokerWithoutAFolderUsesTheLoadersSearchPath) {
    LauncherDynamicAppInvoker invoker("demo", 0, nullptr);
    EXPECT_EQ(invoker.getHandle(), nullptr); // the test folder is not on the search path
    // The logged name has no folder part, so the bare file name went to the system's search.
    EXPECT_TRUE(log.contains("DLLoader failed to open library [demo.so] / error ["));
    ApplicationManager manager;
    EXPECT_EQ(invoker.init(&manager), nullptr);
}

TEST_F(LauncherTest, AtMostSixteenArgumentsAreKept) {
    std::vector<std::string> texts;
    for (int i = 0; i < 20; ++i) texts.push_back("arg" + std::to_string(i));
    std::vector<char*> argv;
    // These pointers lead into the strings of texts, which must stay alive and unchanged while
    // argv is in use.
    for (auto& t : texts) argv.push_back(t.data());
    LauncherStaticAppInvoker invoker("many", 20, argv.data(), nullptr, nullptr);
    // Of arg0 to arg19 the first 16 stay, so index 15 is the last valid one and index 16 gives
    // null.
    EXPECT_EQ(invoker.getArgumentSum(), 16);
    EXPECT_STREQ(invoker.getArgument(15), "arg15");
    EXPECT_EQ(invoker.getArgument(16), nullptr);
    // A count without an argv is taken as no arguments, and so is a negative count with a valid
    // argv below.
    LauncherStaticAppInvoker none("none", 3, nullptr, nullptr, nullptr);
    EXPECT_EQ(none.getArgumentSum(), 0);
    LauncherStaticAppInvoker negative("negative", -1, argv.data(), nullptr, nullptr);
    EXPECT_EQ(negative.getArgumentSum(), 0);
}

TEST_F(LauncherTest, StaticInvokerPassesItsArgumentsAndManager) {
    // Static, because only a lambda without captures converts to a plain function pointer, and
    // statics can be used without capturing them.
    static ApplicationManager* seenManager;
    static int seenArgc;
    static char* seenArgv0;
    static void* ended;
    // Statics keep their values when the test is repeated in one process, so they are reset here.
    // The -1 shows whether init was called at all.
    seenManager = nullptr, seenArgc = -1, seenArgv0 = nullptr, ended = nullptr;
    // Only the address matters: it plays the application and is compared, never read.
    static int token;
    LauncherStaticAppInvoker invoker(
        "x", 1, argvB,
        [](int argc, char** argv, ApplicationManager* m) -> void* {
            seenArgc = argc, seenArgv0 = argv[0], seenManager = m;
            return &token;
        },
        [](void* app) { ended = app; });
    ApplicationManager manager;
    EXPECT_EQ(invoker.init(&manager), &token);
    EXPECT_EQ(seenManager, &manager);
    EXPECT_EQ(seenArgc, 1);
    // Compares addresses, not text: the invoker hands on the very pointer it was given.
    EXPECT_EQ(seenArgv0, labelB);
    invoker.fin();
    EXPECT_EQ(ended, &token);
}

TEST_F(LauncherTest, ManagersAppendTheirNumberToTheUniqueNameBase) {
    std::string base = EvtSrv_tollan::EventPortManager().getUniqueName();
    // The counter is shared by the whole process and earlier tests may have moved it, so the
    // expected names are worked out from its present value. If it were 4, m0 would end in "4-" and
    // m1 in "5-".
    UINT32 const first = LauncherApplicationManager::uniqueIdCounter;
    LauncherApplicationManager m0;
    LauncherApplicationManager m1;
    // In a fresh test process the numbers are 0 and 1.
    EXPECT_EQ(m0.getEventPortManager()->getUniqueName(), base + std::to_string(first) + "-");
    EXPECT_EQ(m1.getEventPortManager()->getUniqueName(), base + std::to_string(first + 1) + "-");
    if (first == 0) {
        EXPECT_EQ(m0.getEventPortManager()->getUniqueName().substr(base.size()), "0-");
        EXPECT_EQ(m1.getEventPortManager()->getUniqueName().substr(base.size()), "1-");
    }
    m1.setPortName("studio-x-");
    // The given name replaces the whole old one, number included.
    EXPECT_EQ(m1.getEventPortManager()->getUniqueName(), "studio-x-");
}

TEST_F(LauncherTest, ManagerDefaults) {
    LauncherApplicationManager m;
    // Without its own scheduling, a manager's loop thread keeps the level of the thread that
    // started it.
    EXPECT_FALSE(m.isOwnScheduling());
    EXPECT_EQ(m.getPolicy(), Thread::Policy_Other);
    EXPECT_EQ(static_cast<int>(m.getPriority()), 0);
    EXPECT_EQ(m.getPriorityOffset(), 0);
    EXPECT_EQ(m.getLoopPeriod(), 10);
    EXPECT_EQ(m.getPortFinder(), nullptr);
    EXPECT_EQ(m.getThread(), nullptr);
    EXPECT_EQ(m.getAppInvokerSum(), 0u);
}

TEST_F(LauncherTest, InvokeFinEndsInTheReverseOrderOfInvokeInit) {
    {
        LauncherApplicationManager m;
        m.addAppInvoker(staticInvoker(argvA));
        m.addAppInvoker(staticInvoker(argvB));
        m.addAppInvoker(staticInvoker(argvC));
        m.addAppInvoker(nullptr); // refused
        EXPECT_EQ(m.getAppInvokerSum(), 3u);
        // Called directly, with no starter and no thread, so no loop lines appear between the init
        // and fin lines.
        m.invokeInit();
        EXPECT_EQ(m.getApplicationSum(), 3u);
        m.invokeFin();
        EXPECT_EQ(m.getApplicationSum(), 0u);
    }
    EXPECT_EQ(journal(), (Lines{"init a", "init b", "init c", "fin c", "fin b", "fin a"}));
}

TEST_F(LauncherTest, StarterStartsAndStopsManagersInOrder) {
    DemoJournal demo;
    ASSERT_TRUE(demo.ready());
    auto m1 = std::make_unique<LauncherApplicationManager>();
    auto m2 = std::make_unique<LauncherApplicationManager>();
    m1->addAppInvoker(staticInvoker(argvA));
    m1->addAppInvoker(staticInvoker(argvB));
    m2->addAppInvoker(staticInvoker(argvC));
    m2->addAppInvoker(new LauncherDynamicAppInvoker("demo", 1, argvA, libraryFolder));
    for (auto* m : {m1.get(), m2.get()}) m->setLoopPeriod(1);
    std::vector<LauncherApplicationManager*> managers{m1.get(), m2.get()};
    {
        // The starter gets a pointer to the list, so the list and its managers are declared first
        // and outlive it.
        LauncherStarter starter(&managers, nullptr);
        EXPECT_EQ(m1->getPortFinder(), nullptr); // no loader, no finder
        starter.loop();
        ASSERT_NE(m1->getThread(), nullptr);
        ASSERT_NE(m2->getThread(), nullptr);
        EXPECT_TRUE(m1->getThread()->isAlive());
        // Every application reaches its loop on its manager's thread.
        ASSERT_TRUE(waitFor([&] {
            // The static applications are looked for by line. The demo one is counted: its init
            // line and its first loop line make 2.
            return journalHas("loop a") && journalHas("loop b") && journalHas("loop c") &&
                   demo.lines().size() >= 2;
        }));
        starter.exitLoop();
        // The thread objects are gone after exitLoop(), so the journals can be read below as
        // finished lists.
        EXPECT_EQ(m1->getThread(), nullptr);
        EXPECT_EQ(m2->getThread(), nullptr);
    }
    Lines lines = journal();
    // Three static applications with an init, a loop and a fin line each make 9. The demo
    // application writes to its own journal.
    ASSERT_EQ(lines.size(), 9u);
    // A line that is absent gets the list's size as its position, here 9, and so sorts after all
    // real ones.
    auto at = [&](std::string const& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    // M1's applications start, then M1's loop runs them; M2's start after M1's.
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 2), (Lines{"init a", "init b"}));
    // M1's loop already runs while M2 starts, so "loop a" and "init c" may come in either order.
    // Only the pairs checked here are fixed.
    EXPECT_LT(at("init b"), at("init c"));
    EXPECT_LT(at("init b"), at("loop a"));
    EXPECT_LT(at("init c"), at("loop c"));
    // Stops: M2 first (its invokers last to first), then M1.
    EXPECT_EQ(Lines(lines.end() - 3, lines.end()), (Lines{"fin c", "fin b", "fin a"}));
    Lines demoLines = demo.lines();
    // One init, one loop and one fin line.
    ASSERT_EQ(demoLines.size(), 3u);
    EXPECT_EQ(demoLines.front(), "init a args 1");
    EXPECT_EQ(demoLines.back(), "fin a");
    // The demo application (M2's last invoker) ended before M2's first one.
    EXPECT_EQ(m2->getApplicationSum(), 0u);
    EXPECT_EQ(m1->getApplicationSum(), 0u);
}

TEST_F(LauncherTest, AnEarlyExitLoopIsNotLost) {
    LauncherApplicationManager m;
    m.addAppInvoker(staticInvoker(argvA));
    std::vector<LauncherApplicationManager*> managers{&m};
    LauncherStarter starter(&managers, nullptr);
    starter.loop();
    starter.exitLoop(); // possibly before the thread entered its loop
    // No loop line is expected, since the exit may come before the first round. What must hold is
    // that the application was ended.
    EXPECT_TRUE(journalHas("fin a"));
    EXPECT_EQ(m.getApplicationSum(), 0u);
}

TEST_F(LauncherTest, StarterInstallsAndRemovesPortFinders) {
    // Declared before the starter, which needs the loader again at its end to destroy the finders.
    PortFinderLoader loader(launcherDemoPath.c_str());
    DemoJournal demo;
    ASSERT_TRUE(demo.ready());
    LauncherApplicationManager m1, m2;
    // Reads the finder from the transport itself, so the test can compare it with the pointer the
    // manager keeps.
    auto transportFinder = [](LauncherApplicationManager& m) {
        return m.getEventPortManager()->getPortEntityManager(0)->getPortFinder();
    };
    // The demo's finder is of the direct kind, so the checks on transport 0 mean something only if
    // that transport is of the same kind.
    ASSERT_EQ(m1.getEventPortManager()->getPortEntityManager(0)->getPortEntityKind(),
              EvtSrv_tollan::PortEntityKind_Direct);
    std::vector<LauncherApplicationManager*> managers{&m1, &m2};
    {
        LauncherStarter starter(&managers, &loader);
        ASSERT_NE(m1.getPortFinder(), nullptr);
        ASSERT_NE(m2.getPortFinder(), nullptr);
        EXPECT_NE(m1.getPortFinder(), m2.getPortFinder());
        // Given to the transport of the finder's kind.
        EXPECT_EQ(transportFinder(m1), m1.getPortFinder());
        EXPECT_EQ(transportFinder(m2), m2.getPortFinder());
        EXPECT_EQ(demo.lines(), (Lines{"create finder 1", "create finder 2"}));
    }
    EXPECT_EQ(m1.getPortFinder(), nullptr);
    EXPECT_EQ(m2.getPortFinder(), nullptr);
    // The transport must let go of the finder too, or it would keep a pointer to a destroyed
    // object.
    EXPECT_EQ(transportFinder(m1), nullptr);
    EXPECT_EQ(transportFinder(m2), nullptr);
    // Removed last manager first.
    EXPECT_EQ(demo.lines(), (Lines{"create finder 1", "create finder 2", "destroy finder 2", "destroy finder 1"}));
    m1.finPortFinder(&loader); // none held: nothing
    EXPECT_EQ(demo.lines().size(), 4u);
}

TEST_F(LauncherTest, AStarterWithoutALoaderInstallsNoFinder) {
    LauncherApplicationManager m;
    std::vector<LauncherApplicationManager*> managers{&m};
    { LauncherStarter starter(&managers, nullptr); }
    EXPECT_EQ(m.getPortFinder(), nullptr);
    EXPECT_EQ(m.getEventPortManager()->getPortEntityManager(0)->getPortFinder(), nullptr);
    PortFinderLoader noLibrary;
    m.initPortFinder(&noLibrary); // the loader finds no function: still none
    EXPECT_EQ(m.getPortFinder(), nullptr);
}

TEST_F(LauncherTest, OwnSchedulingSetsTheLoopThreadsLevel) {
    DemoJournal demo;
    ASSERT_TRUE(demo.ready());
    LauncherApplicationManager own, inherited;
    own.addAppInvoker(new LauncherDynamicAppInvoker("demo", 1, argvA, libraryFolder));
    inherited.addAppInvoker(new LauncherDynamicAppInvoker("demo", 1, argvB, libraryFolder));
    own.setScheduling(Thread::Policy_Other, Thread::Priority_High, 0);
    own.setLoopPeriod(1);
    inherited.setLoopPeriod(1);
    std::vector<LauncherApplicationManager*> managers{&own, &inherited};
    LauncherStarter starter(&managers, nullptr);
    starter.loop();
    // The number for a level depends on the policy, so it is asked for and not written into the
    // test.
    int const otherLevel = Thread::getThreadPriority(SCHED_OTHER, Thread::Priority_High, 0);
    int policy = 0;
    sched_param param{};
    // The second manager inherits its level from the thread that calls loop(), which is this one,
    // so the expected values are read from here.
    pthread_getschedparam(pthread_self(), &policy, &param);
    std::string const ownLine =
        "loop a policy " + std::to_string(SCHED_OTHER) + " priority " + std::to_string(otherLevel);
    std::string const inheritedLine =
        "loop b policy " + std::to_string(policy) + " priority " + std::to_string(param.sched_priority);
    bool const reported = waitFor([&] { return demo.has(ownLine) && demo.has(inheritedLine); });
    // The loops end before the result is checked, so a failure prints a finished journal.
    starter.exitLoop();
    EXPECT_TRUE(reported) << ::testing::PrintToString(demo.lines());
}

TEST_F(LauncherTest, OwnRealTimeSchedulingRunsTheLoopAtTheLevelsPriority) {
    DemoJournal demo;
    ASSERT_TRUE(demo.ready());
    LauncherApplicationManager m;
    m.addAppInvoker(new LauncherDynamicAppInvoker("demo", 1, argvC, libraryFolder));
    m.setScheduling(Thread::Policy_RoundRobin, Thread::Priority_High, -1);
    m.setLoopPeriod(1);
    std::vector<LauncherApplicationManager*> managers{&m};
    LauncherStarter starter(&managers, nullptr);
    starter.loop();
    // Without the needed privilege the system refuses to create a real-time thread. The test
    // cannot go on then, but exitLoop() still has to end the application that was already started.
    if (!m.getThread()->isAlive()) {
        starter.exitLoop();
        GTEST_SKIP() << "real-time scheduling is not permitted here";
    }
    // Needs the same level and the same offset of -1 as setScheduling above, or the expected line
    // would name another priority.
    int const level = Thread::getThreadPriority(SCHED_RR, Thread::Priority_High, -1);
    std::string const line = "loop c policy " + std::to_string(SCHED_RR) + " priority " + std::to_string(level);
    bool const reported = waitFor([&] { return demo.has(line); });
    starter.exitLoop();
    EXPECT_TRUE(reported) << ::testing::PrintToString(demo.lines());
    EXPECT_EQ(demo.lines().back(), "fin c");
}

namespace {

// Takes the right to real-time scheduling away from this process.
void dropRealTimePrivilege() {
    // Version 3 of the interface spreads the capabilities over two 32-bit words, hence the array
    // of two below. A pid of 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return;
    // CAP_SYS_NICE is number 23, so its word is 23 / 32 = 0 and its mask is 1 << 23.
    UINT32 const bit = 1u << (CAP_SYS_NICE % 32);
    data[CAP_SYS_NICE / 32].effective &= ~bit;
    // Cleared here as well, because a capability that is still permitted could be made effective
    // again.
    data[CAP_SYS_NICE / 32].permitted &= ~bit;
    ::syscall(SYS_capset, &header, data);
}

// 0 when the loop thread could not start and the application was still ended.
int runWithoutRealTimePrivilege() {
    dropRealTimePrivilege();
    bool started = true;
    {
        LauncherApplicationManager m;
        m.addAppInvoker(staticInvoker(argvA));
        m.setScheduling(Thread::Policy_Fifo, Thread::Priority_Highest, 0);
        std::vector<LauncherApplicationManager*> managers{&m};
        LauncherStarter starter(&managers, nullptr);
        starter.loop();
        // Has to be read before exitLoop(), which drops the thread object and leaves getThread()
        // null.
        started = m.getThread()->isAlive();
        starter.exitLoop();
    }
    // 2 tells that the thread ran after all, 1 that the journal differs. 0 needs init followed
    // directly by fin, with no loop line between them.
    if (started) return 2;
    return journal() == Lines{"init a", "fin a"} ? 0 : 1;
}

} // namespace

TEST_F(LauncherTest, ALoopThreadThatCouldNotStartStillEndsItsApplications) {
    // In this style the child process starts the test program afresh instead of going on from a
    // copy of the present one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The privilege cannot be taken back once dropped, so this happens in a child process, and the
    // exit code carries the result out.
    EXPECT_EXIT(std::exit(runWithoutRealTimePrivilege()), ::testing::ExitedWithCode(0), "");
}

TEST_F(LauncherTest, LauncherChangesNoSignalDispositionNorTheUmask) {
    ProcessSettings const before = ProcessSettings::read();
    {
        LauncherApplicationManager m;
        m.addAppInvoker(staticInvoker(argvA));
        m.setLoopPeriod(1);
        std::vector<LauncherApplicationManager*> managers{&m};
        LauncherStarter starter(&managers, nullptr);
        starter.loop();
        // Makes sure the loop really ran between the two snapshots; otherwise equal settings would
        // prove little.
        ASSERT_TRUE(waitFor([] { return journalHas("loop a"); }));
        starter.exitLoop();
    }
    EXPECT_TRUE(ProcessSettings::read() == before);
}

TEST_F(LauncherTest, ASecondLoopLeavesRunningManagersAlone) {
    LauncherApplicationManager m;
    m.addAppInvoker(staticInvoker(argvA));
    m.setLoopPeriod(1);
    std::vector<LauncherApplicationManager*> managers{&m};
    LauncherStarter starter(&managers, nullptr);
    starter.loop();
    Thread* first = m.getThread();
    // The manager already has its thread, so this call must log the fact and leave thread and
    // applications as they are.
    starter.loop();
    EXPECT_EQ(m.getThread(), first);
    EXPECT_TRUE(log.contains("the manager's loop thread runs already."));
    starter.exitLoop();
    Lines const lines = journal();
    // A restart would have created the application a second time.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "init a"), 1);
    EXPECT_EQ(lines.back(), "fin a");
}

TEST_F(LauncherTest, AManagerDestroyedWhileItsLoopRunsEndsItFirst) {
    {
        LauncherApplicationManager m;
        m.addAppInvoker(staticInvoker(argvA));
        m.setLoopPeriod(1);
        std::vector<LauncherApplicationManager*> managers{&m};
        LauncherStarter starter(&managers, nullptr);
        starter.loop();
        // The loop has to be running before the scope ends, or this could turn into the early-exit
        // case tested above.
        ASSERT_TRUE(waitFor([] { return journalHas("loop a"); }));
    } // starter, then manager, without exitLoop
    // The test itself never calls exitLoop(), so leaving the scope must have stopped the loop and
    // ended the application.
    EXPECT_EQ(journal().back(), "fin a");
}
