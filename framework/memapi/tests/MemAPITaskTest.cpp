// The task thread of the parameter memory: announcing changes, the scan for
// dirty parameters, waking, merging wake requests and stopping.
#include "framework/memapi/MemAPITask.h"

#include "ProxyReceiver.h"
#include "ValueMemAPI.h"
#include "framework/memapi/ApiMutexScope.h"
#include "framework/memapi/MemAPIGuards.h"
#include "framework/memapi/ObserverProxy.h"
#include "framework/utilities/testing/TestDeadline.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using tollan_test::ProxyReceiver;
using tollan_test::ValueMemAPI;

// Records the blocks its scan visits.
class RecordingTask : public MemAPITask {
public:
    using MemAPITask::MemAPITask;
    // Stops and joins here, while the overrides and the members below still exist; the thread
    // calls processSingleElement through the table and would otherwise use a destroyed mutex and
    // vector. The request comes first because wait alone would not end an idle thread.
    ~RecordingTask() override {
        requestTermination();
        wait();
    }

    // Runs on the task thread during a scan. The mutex is let go before the base class does its
    // work, so visited never waits for a whole block.
    void processSingleElement(int block) override {
        {
            QMutexLocker locker(&m_mutex);
            m_visited.push_back(block);
        }
        // Counted after the record is stored, so a test that sees n visits finds at least n
        // entries in the list.
        ++visits;
        MemAPITask::processSingleElement(block);
    }
    std::vector<int> visited() const {
        QMutexLocker locker(&m_mutex);
        return m_visited;
    }
    std::atomic<int> visits{0};

private:
    // Guards m_visited, which the task thread extends while a test may copy it.
    mutable QMutex m_mutex;
    std::vector<int> m_visited;
};

// Polls until done answers true or the deadline passes, yielding between attempts. The condition
// is asked once more after expiry, so a result that arrived while this thread was not running
// still counts.
bool waitFor(const std::function<bool()>& done, int deadlineMs = test_deadline::kMustComeMs) {
    const QDeadlineTimer deadline(deadlineMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        std::this_thread::yield();
    }
    return true;
}

// Registers receiver as an observer of address (1, 2, 3).
void observeAddress(ValueMemAPI& memory, ProxyReceiver& receiver) {
    // The fatal assertions leave just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop as well. The key is (1 << 22) + (2 << 11) + 3 = 4198403.
    UINT32 key = 0;
    ASSERT_TRUE(IMemAPI::observerKey(1, 2, 3, key));
    ASSERT_EQ(memory.MAPI_registerObserver(&receiver, key, nullptr), S_OK);
}

TEST(MemAPITask, AlertProxyNeedsAnInterfaceAnObserverAndNoSuspension) {
    // A task without an interface must answer false before it touches the lock or the registry.
    MemAPITask orphan(nullptr);
    EXPECT_FALSE(orphan.alertProxy(1, 2, 3));

    ValueMemAPI memory;
    MemAPITask task(&memory);
    EXPECT_FALSE(task.alertProxy(1, 2, 3)) << "no observer";
    EXPECT_EQ(memory.registrySize(), 0) << "nothing was made for the address";

    ProxyReceiver receiver;
    ASSERT_NO_FATAL_FAILURE(observeAddress(memory, receiver));

    {
        // The suspension ends with this block, so the same alert succeeds right after it. The
        // single call counted there also shows that the suspended alert was dropped, not kept for
        // later.
        TMemAPISuspender suspended(memory);
        EXPECT_FALSE(task.alertProxy(1, 2, 3));
    }
    EXPECT_TRUE(task.alertProxy(1, 2, 3));
    EXPECT_EQ(receiver.calls, 1);

    // Addresses the key cannot hold are refused rather than folded onto others.
    EXPECT_FALSE(task.alertProxy(1, 2 + IMemAPI::kObserverKeyFieldLimit, 3));
    EXPECT_FALSE(task.alertProxy(-1, 2, 3));
}

// Counts the interface locks taken and given back through MAPI_lock.
class LockCountingMemAPI : public ValueMemAPI {
public:
    // Counts the requests and then forwards them, so locking still works as usual. The counters
    // are mutable because the interface declares MAPI_lock const.
    HRESULT MAPI_lock(bool lock) const override {
        (lock ? locks : unlocks) += 1;
        return ValueMemAPI::MAPI_lock(lock);
    }
    // A hold taken directly on this mutex, as the scope in the test below does, bypasses MAPI_lock
    // and is not counted.
    std::recursive_mutex* apiMutex() const { return m_apiMutex.get(); }
    mutable int locks = 0;
    mutable int unlocks = 0;
};

// An alert made while a scope of the calling thread holds the interface mutex
// (a commit walking its records) reaches the same observers and takes no lock
// of its own; any other alert takes the lock once and gives it back.
TEST(MemAPITask, AnAlertUnderAHeldScopeTakesNoLockOfItsOwn) {
    LockCountingMemAPI memory;
    MemAPITask task(&memory);
    ProxyReceiver receiver;
    ASSERT_NO_FATAL_FAILURE(observeAddress(memory, receiver));
    struct Case {
        const char* name;
        bool scopeHeld;
        bool suspended;
        int parameter;
        bool activated;
        int locks;
    };
    // The receiver observes (1, 2, 3), so parameter 2 finds it and parameter 5 finds nobody. The
    // lock count follows scopeHeld alone: a suspended or unobserved alert still takes the lock
    // once when the caller holds none.
    const Case cases[] = {
        {"held, observer", true, false, 2, true, 0},
        {"held, suspended", true, true, 2, false, 0},
        {"held, no observer", true, false, 5, false, 0},
        {"not held, observer", false, false, 2, true, 1},
        {"not held, suspended", false, true, 2, false, 1},
        {"not held, no observer", false, false, 5, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int callsBefore = receiver.calls;
        // Reset before the suspender is made, so the expected 0 of the row "held, suspended" also
        // requires that suspending does not go through MAPI_lock.
        memory.locks = 0;
        memory.unlocks = 0;
        // Optional, so that a suspension made inside the if lasts to the end of the row and is
        // lifted before the next one.
        std::optional<TMemAPISuspender> suspended;
        if (c.suspended)
            suspended.emplace(memory);
        bool activated = false;
        if (c.scopeHeld) {
            const ApiMutexScope scope(memory.apiMutex());
            ASSERT_TRUE(ApiMutexScope::heldHere(memory.apiMutex()));
            // The last argument tells the task that the calling thread already holds the mutex;
            // the assertion above makes sure that this is true when it is passed.
            activated = task.alertProxy(1, c.parameter, 3, true);
        } else {
            activated = task.alertProxy(1, c.parameter, 3, false);
        }
        EXPECT_EQ(activated, c.activated);
        // The receiver lives through all rows, so its calls are compared with the count at the
        // start of the row.
        EXPECT_EQ(receiver.calls - callsBefore, c.activated ? 1 : 0);
        EXPECT_EQ(memory.locks, c.locks);
        // As many unlocks as locks, also for the rows where nothing is announced, so the early
        // exits give the lock back too.
        EXPECT_EQ(memory.unlocks, c.locks);
    }
}

// The alerts come before start, so they are all pending when the thread first looks. Merged into
// one scan, they give 2 passes over 3 blocks, 6 visits; three separate scans would give 18.
TEST(MemAPITask, ThreeAlertsBeforeWakingMakeOneScanOfTwoPasses) {
    ValueMemAPI memory;
    memory.blocks = 3;
    RecordingTask task(&memory);
    task.alert();
    task.alert();
    task.alert();
    EXPECT_TRUE(task.wakeRequest());
    task.start();
    ASSERT_TRUE(waitFor([&] { return task.visits.load() >= 6; }));
    // The scan took all three requests when it began. (Looked at before the
    // termination, whose own wake requests may stay untaken.)
    EXPECT_FALSE(task.wakeRequest());
    task.requestTermination();
    ASSERT_TRUE(task.wait(QDeadlineTimer(test_deadline::kMustComeMs)));
    // Read after the join, when the list can no longer grow. The order shows that the second pass
    // starts after the first has covered all blocks, and the exact length rules out a further
    // scan.
    EXPECT_EQ(task.visited(), (std::vector<int>{0, 1, 2, 0, 1, 2}));
}

// One scan is 2 passes over 2 blocks, 4 visits, so the rounds are complete at 4, 8 and 12.
TEST(MemAPITask, EachLaterAlertMakesAnotherScan) {
    ValueMemAPI memory;
    memory.blocks = 2;
    RecordingTask task(&memory);
    task.start();
    for (int round = 1; round <= 3; ++round) {
        task.alert();
        // Waiting for the round's visits before the next alert keeps the requests from merging
        // into one scan.
        ASSERT_TRUE(waitFor([&] { return task.visits.load() >= 4 * round; })) << round;
    }
    task.requestTermination();
    ASSERT_TRUE(task.wait(QDeadlineTimer(test_deadline::kMustComeMs)));
    // Exactly 12 after the join: the wake that termination causes must not start a scan of its
    // own.
    EXPECT_EQ(task.visits.load(), 12);
}

// Stays in its first block until termination is requested.
class BusyTask : public MemAPITask {
public:
    using MemAPITask::MemAPITask;
    ~BusyTask() override {
        requestTermination();
        wait();
    }
    void processSingleElement(int) override {
        // Counted on entry, so the test can tell that the thread is inside the block before it
        // asks for the stop.
        ++visits;
        // Bounds the loop, so that a stop request which never shows up fails the test instead of
        // hanging it.
        const QDeadlineTimer deadline(test_deadline::kMustComeMs);
        while (!stopRequested() && !deadline.hasExpired())
            std::this_thread::yield();
    }
    std::atomic<int> visits{0};
};

TEST(MemAPITask, TerminationEndsAScanInProgress) {
    ValueMemAPI memory;
    memory.blocks = 100;
    BusyTask task(&memory);
    task.alert();
    task.start();
    // Without this wait, termination could come before the scan began and the test would not cover
    // a scan in progress.
    ASSERT_TRUE(waitFor([&] { return task.visits.load() > 0; }));
    task.requestTermination();
    EXPECT_TRUE(task.stopRequested());
    ASSERT_TRUE(task.wait(QDeadlineTimer(test_deadline::kMustComeMs)));
    // 99 more blocks and a second pass were still due, so a count of 1 means the stop is looked at
    // between blocks.
    EXPECT_EQ(task.visits.load(), 1) << "no further block once stopped";
}

// Uses MemAPITask itself, whose own destructor must stop and join: Qt aborts the program when a
// QThread object is destroyed while still running.
TEST(MemAPITask, IdleThreadStopsAndJoinsWhenDestroyed) {
    ValueMemAPI memory;
    auto task = std::make_unique<MemAPITask>(&memory);
    task->start();
    ASSERT_TRUE(waitFor([&] { return task->isRunning(); }));
    // The destruction runs on another thread so that this one can limit how long it waits for it.
    auto destroyed = std::async(std::launch::async, [&task] { task.reset(); });
    EXPECT_EQ(destroyed.wait_for(test_deadline::kMustCome), std::future_status::ready);
}

// The task is never started; the blocks are scanned on the test's own thread, so the counts can be
// read without waiting. Both dirty parameters are in block 1, and block 0 is the clean case.
TEST(MemAPITask, ScanAnnouncesDirtyParametersAndSendsTheSmSet) {
    ValueMemAPI memory;
    memory.blocks = 2;
    memory.paramsPerBlock = 3;
    memory.channelsPerBlock = 2;
    memory.setStored(1, 2, 1, 64);
    memory.setStored(1, 0, 0, 5);
    memory.markDirty(1, 2, 1, ValueMemAPI::kSmFlag);
    memory.markDirty(1, 0, 0, ValueMemAPI::kLcdFlag);

    ProxyReceiver smReceiver;
    ProxyReceiver lcdReceiver;
    UINT32 smKey = 0;
    UINT32 lcdKey = 0;
    ASSERT_TRUE(IMemAPI::observerKey(1, 2, 1, smKey));
    ASSERT_TRUE(IMemAPI::observerKey(1, 0, 0, lcdKey));
    ASSERT_EQ(memory.MAPI_registerObserver(&smReceiver, smKey, nullptr), S_OK);
    ASSERT_EQ(memory.MAPI_registerObserver(&lcdReceiver, lcdKey, nullptr), S_OK);

    MemAPITask task(&memory);
    task.processSingleElement(0);
    EXPECT_EQ(smReceiver.calls, 0);
    task.processSingleElement(1);
    EXPECT_EQ(smReceiver.calls, 1);
    EXPECT_EQ(lcdReceiver.calls, 1);
    // Both observers were called but one message went out: the parameter with the sm flag is sent
    // with its stored value 64, the one with the lcd flag is announced and not sent.
    ASSERT_EQ(memory.sent.size(), 1u);
    EXPECT_EQ(memory.sent[0].block, 1);
    EXPECT_EQ(memory.sent[0].parameter, 2);
    EXPECT_EQ(memory.sent[0].channel, 1);
    EXPECT_EQ(memory.sent[0].value, 64);

    // The flags were cleared: a second scan finds nothing.
    task.processSingleElement(1);
    EXPECT_EQ(smReceiver.calls, 1);
    EXPECT_EQ(memory.sent.size(), 1u);

    // A value that cannot be read is announced but not sent.
    memory.directReadFails = true;
    memory.markDirty(1, 2, 1, ValueMemAPI::kSmFlag);
    task.processSingleElement(1);
    EXPECT_EQ(smReceiver.calls, 2);
    EXPECT_EQ(memory.sent.size(), 1u);
}

TEST(MemAPITask, ScanWaitsForTheLockWithoutBlocking) {
    ValueMemAPI memory;
    memory.blocks = 1;
    memory.paramsPerBlock = 1;
    memory.channelsPerBlock = 1;
    memory.markDirty(0, 0, 0, ValueMemAPI::kSmFlag);
    MemAPITask task(&memory);
    // Taken before the thread starts, so the scan cannot get in first.
    memory.MAPI_lock(true);
    task.alert();
    task.start();
    // Held here: the scan keeps trying and sends nothing.
    QDeadlineTimer holdFor(5);
    while (!holdFor.hasExpired())
        std::this_thread::yield();
    // An atomic counter, as the scan thread may be sending while this thread looks.
    EXPECT_EQ(memory.sentCount.load(), 0);
    memory.MAPI_lock(false);
    // No second alert is given: the scan that was kept out must complete by itself once the lock
    // is free.
    ASSERT_TRUE(waitFor([&] { return memory.sentCount.load() == 1; }));
    task.requestTermination();
    EXPECT_TRUE(task.wait(QDeadlineTimer(test_deadline::kMustComeMs)));
}

// Throws from the chosen step of a scan, as a failing memory might.
class ThrowingMemAPI : public ValueMemAPI {
public:
    enum class Step { ElementDirty, ParamDirty, Send };
    // Set before the scan starts; the default lets both dirty queries through to the sending step.
    Step throwAt = Step::Send;

    // Throws before it forwards, so the base class sees nothing of the failed query.
    HRESULT MAPI_getElementDirty(short block, unsigned int flags) override {
        if (throwAt == Step::ElementDirty)
            throw std::runtime_error("element dirty");
        return ValueMemAPI::MAPI_getElementDirty(block, flags);
    }
    HRESULT MAPI_getIndParamDirty(short block, short parameter, short channel, unsigned int flags,
                                  bool clear) override {
        if (throwAt == Step::ParamDirty)
            throw std::runtime_error("parameter dirty");
        return ValueMemAPI::MAPI_getIndParamDirty(block, parameter, channel, flags, clear);
    }
    // Throws whatever throwAt says. For the other two steps the scan has already failed earlier
    // and does not get here.
    HRESULT MAPI_postParamChangeMIDImsg(short, short, short, int) const override {
        throw std::runtime_error("send");
    }
};

// True when another thread can take the interface mutex now.
bool lockFreeForOthers(const IMemAPI& memory) {
    // Needs no atomic: it is written on the other thread and read after the join. The attempt must
    // come from another thread because the mutex is recursive and a thread that still held it
    // would succeed again.
    bool taken = false;
    std::thread other([&] {
        taken = memory.MAPI_tryLock() == S_OK;
        // The thread that took the mutex must also release it, so the unlock happens before the
        // thread ends.
        if (taken)
            memory.MAPI_lock(false);
    });
    other.join();
    return taken;
}

TEST(MemAPITask, ScanGivesTheLockBackOnEveryExit) {
    // The three steps leave the scan at different depths: at the block query, at the parameter
    // query, and after a dirty parameter was found and read.
    for (const auto step : {ThrowingMemAPI::Step::ElementDirty, ThrowingMemAPI::Step::ParamDirty,
                            ThrowingMemAPI::Step::Send}) {
        SCOPED_TRACE(static_cast<int>(step));
        ThrowingMemAPI memory;
        memory.blocks = 1;
        memory.paramsPerBlock = 1;
        memory.channelsPerBlock = 1;
        memory.setStored(0, 0, 0, 9);
        memory.markDirty(0, 0, 0, ValueMemAPI::kSmFlag);
        memory.throwAt = step;
        MemAPITask task(&memory);
        // Checked before the scan as well, so a failure below can be blamed on the scan and not on
        // the setup.
        ASSERT_TRUE(lockFreeForOthers(memory));
        // The exception must reach the caller unchanged; a scan that swallowed it fails here even
        // if it gave the lock back.
        EXPECT_THROW(task.processSingleElement(0), std::runtime_error);
        EXPECT_TRUE(lockFreeForOthers(memory)) << "the scan left the interface mutex held";
    }
}

} // namespace
