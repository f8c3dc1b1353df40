/*
 * Tests the mutex and the mutex with a condition signal, both from one thread and with a second
 * thread in play. Holder keeps a lock on another thread so that a test can see contention without
 * relying on timing. The later tests follow the worker pattern: shared data changes under the
 * lock, a signal announces the change, and the waiting side checks its condition again after
 * wait() returns.
 */
#include "services/utilsrv/Thread.h"
#include "services/utilsrv/ThreadMutex.h"
#include "services/utilsrv/ThreadSynchronization.h"

#include <gtest/gtest.h>

#include <deque>
#include <future>
#include <thread>
#include <vector>

using UtilSrv_tollan::Thread;
using UtilSrv_tollan::ThreadLockGuard;
using UtilSrv_tollan::ThreadMutex;
using UtilSrv_tollan::ThreadSynchronization;

namespace {

// Holds a lockable on another thread until released.
template <class Lockable>
class Holder {
public:
    // Returns once the other thread really owns the lock, so the caller can expect its own
    // tryLock() to fail. Locking and unlocking happen on that one thread, because a mutex has to
    // be released by its owner.
    explicit Holder(Lockable& lockable) {
        auto lockedFuture = locked_.get_future();
        thread_ = std::thread([&lockable, this] {
            lockable.lock();
            locked_.set_value();
            release_.get_future().wait();
            lockable.unlock();
        });
        lockedFuture.wait();
    }
    ~Holder() { release(); }
    void release() {
        // Makes a second call harmless: the destructor calls release() again after an explicit
        // one, and setting the promise twice would throw.
        if (!thread_.joinable()) return;
        release_.set_value();
        // Joining guarantees that the unlock has happened by the time release() returns.
        thread_.join();
    }

private:
    std::promise<void> locked_;
    std::promise<void> release_;
    std::thread thread_;
};

} // namespace

TEST(ThreadMutex, ObjectAddressIsTheMutex) {
    ThreadMutex mutex;
    // Callers that hold the address of the object can pass it where the system mutex is expected,
    // which works only while the mutex sits at offset zero.
    EXPECT_EQ(static_cast<void*>(&mutex), static_cast<void*>(mutex.getMutex()));
    EXPECT_EQ(mutex.lock(), 0);
    EXPECT_EQ(mutex.unlock(), 0);
}

TEST(ThreadMutex, TryLockTakesAFreeMutexOnly) {
    ThreadMutex mutex;
    ASSERT_TRUE(mutex.tryLock());
    EXPECT_FALSE(mutex.tryLock()); // not recursive
    EXPECT_EQ(mutex.unlock(), 0);
    {
        Holder<ThreadMutex> holder(mutex);
        EXPECT_FALSE(mutex.tryLock());
        holder.release();
        // Taken on this thread after the holder has let go, and given back after the block; the
        // holder's destructor finds nothing left to do.
        EXPECT_TRUE(mutex.tryLock());
    }
    EXPECT_EQ(mutex.unlock(), 0);
}

TEST(ThreadMutex, GuardReleasesOnScopeExit) {
    ThreadMutex mutex;
    {
        ThreadLockGuard<ThreadMutex> guard(mutex);
        EXPECT_FALSE(mutex.tryLock());
    }
    EXPECT_TRUE(mutex.tryLock());
    mutex.unlock();
}

TEST(ThreadSynchronization, TryLockActsOnItsMutex) {
    ThreadSynchronization sync;
    {
        Holder<ThreadSynchronization> holder(sync);
        EXPECT_FALSE(sync.tryLock());
    }
    // The holder's scope has ended, so its thread has unlocked and been joined.
    ASSERT_TRUE(sync.tryLock());
    EXPECT_EQ(sync.unlock(), 0);
    // A signal with nobody waiting succeeds and is simply lost.
    EXPECT_EQ(sync.sendSignal(), 0);
}

namespace {

// The worker pattern: lock, wait while the queue is empty, take one job, run it.
struct WorkQueue {
    // Guards jobs. done needs no lock: the worker alone writes it, and the test reads it after
    // joining the worker.
    ThreadSynchronization sync;
    std::deque<int> jobs;
    std::vector<int> done;
};

// Jobs count up from 0, so a negative value can't be mistaken for one.
constexpr int StopJob = -1;

void* worker(void* arg) {
    auto& queue = *static_cast<WorkQueue*>(arg);
    for (;;) {
        // The emptiness check has to come before the first wait: a job may have been queued before
        // this thread ran, and its signal is then gone. Checking again afterwards covers a wakeup
        // without a job.
        queue.sync.lock();
        while (queue.jobs.empty()) queue.sync.wait();
        int const job = queue.jobs.front();
        queue.jobs.pop_front();
        queue.sync.unlock();
        // Decided after unlocking, so the worker doesn't end with the mutex held.
        if (job == StopJob) return nullptr;
        queue.done.push_back(job * 2);
    }
}

} // namespace

TEST(ThreadSynchronization, WorkerTakesEveryJobInOrder) {
    WorkQueue queue;
    Thread thread(&worker, &queue);
    ASSERT_TRUE(thread.isAlive());
    std::vector<int> expected;
    for (int job = 0; job < 200; ++job) {
        queue.sync.lock();
        queue.jobs.push_back(job);
        // Signalled with the lock held, so it can't fall between the worker's emptiness check and
        // its wait.
        EXPECT_EQ(queue.sync.sendSignal(), 0);
        queue.sync.unlock();
        expected.push_back(job * 2);
    }
    queue.sync.lock();
    queue.jobs.push_back(StopJob);
    queue.sync.sendSignal();
    queue.sync.unlock();
    ASSERT_EQ(thread.join(nullptr), Thread::ThreadResult_Success);
    EXPECT_EQ(queue.done, expected);
}

TEST(ThreadSynchronization, WaitReleasesTheMutexWhileBlocked) {
    ThreadSynchronization sync;
    bool ready = false;
    std::promise<void> waiting;
    auto waitingFuture = waiting.get_future();
    std::thread waiter([&] {
        sync.lock();
        // Announced with the mutex held. The main thread may wake at once, but its lock() has to
        // block until wait() gives the mutex up.
        waiting.set_value();
        while (!ready) EXPECT_EQ(sync.wait(), 0);
        sync.unlock();
    });
    waitingFuture.wait();
    // Only possible while the waiter is blocked in wait().
    EXPECT_EQ(sync.lock(), 0);
    // Changed under the lock and before the signal; the waiter would otherwise wake, still see
    // false and wait again.
    ready = true;
    sync.sendSignal();
    sync.unlock();
    waiter.join();
}
