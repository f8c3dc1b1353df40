// The two schedulers: manual time for the tests, real time for the program.
#include "platform/siminstrument/SimScheduler.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(SimScheduler, ManualTimeRunsDueTasksInTimeThenGivenOrder) {
    tollan_sim::SimManualScheduler clock;
    std::vector<int> ran;
    std::vector<std::chrono::microseconds> at;
    auto task = [&](int n) {
        // n is copied because the parameter is gone once task returns; the vectors and the clock
        // outlive the tasks and are taken by reference.
        return [&, n] {
            ran.push_back(n);
            at.push_back(clock.now());
        };
    };
    clock.schedule(30ms, task(1));
    clock.schedule(10ms, task(2));
    clock.schedule(10ms, task(3));
    // Even a task with no delay waits for advance, so ran is still empty below.
    clock.schedule(0ms, task(4));
    EXPECT_TRUE(ran.empty());
    clock.advance(10ms);
    EXPECT_EQ(ran, (std::vector<int>{4, 2, 3}));
    // While a task runs, now() is its own due time, not the end of the advance: task 4 sees 0.
    EXPECT_EQ(at, (std::vector<std::chrono::microseconds>{0us, 10000us, 10000us}));
    // A task that schedules another within the same advance sees it run too.
    clock.schedule(5ms, [&] { clock.schedule(5ms, task(5)); });
    // From 10ms, the outer task runs at 15ms and task 5 at 20ms, ahead of task 1 at 30ms.
    clock.advance(20ms);
    EXPECT_EQ(ran, (std::vector<int>{4, 2, 3, 5, 1}));
    EXPECT_EQ(clock.now(), 30000us);
    EXPECT_EQ(clock.pending(), 0u);
}

TEST(SimScheduler, RealTimeRunsTasksOnItsThreadInOrder) {
    // These are declared outside the block so that they outlive the scheduler's thread.
    std::mutex lock;
    std::condition_variable done;
    std::vector<int> ran;
    {
        tollan_sim::SimRealTimeScheduler clock;
        clock.schedule(20ms, [&] {
            std::lock_guard guard(lock);
            ran.push_back(2);
            done.notify_all();
        });
        clock.schedule(0ms, [&] {
            std::lock_guard guard(lock);
            ran.push_back(1);
        });
        // Declared after the clock, so the lock is released before the scheduler is destroyed,
        // even when the assertion fails.
        std::unique_lock guard(lock);
        ASSERT_TRUE(done.wait_for(guard, test_deadline::kMustCome, [&] { return ran.size() == 2; }));
        EXPECT_GE(clock.now(), 20000us);
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(SimScheduler, RealTimeDropsWhatIsNotDueWhenItEnds) {
    bool ran = false;
    {
        tollan_sim::SimRealTimeScheduler clock;
        // An hour's delay would stall the test if the destructor waited for pending tasks.
        clock.schedule(1h, [&] { ran = true; });
    }
    EXPECT_FALSE(ran);
}

} // namespace
