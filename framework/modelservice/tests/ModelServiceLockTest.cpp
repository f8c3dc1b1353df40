// The API lock's scopes: a nested scope of the mutex its thread already holds
// takes no lock of its own, yet the mutex stays held until the outermost scope
// ends, and another thread's scope still takes it.
#include "framework/modelservice/ModelServiceLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace {

// Whether another thread can take the mutex right now.
bool freeForAnotherThread(std::recursive_mutex& mutex) {
    return std::async(std::launch::async, [&mutex] {
               if (!mutex.try_lock())
                   return false;
               mutex.unlock();
               return true;
           })
        .get();
}

TEST(ModelServiceLockTest, NestedScopesKeepTheMutexHeldUntilTheOutermostEnds) {
    std::recursive_mutex first;
    std::recursive_mutex second;
    {
        ModelServiceApiLock outer(&first);
        EXPECT_FALSE(freeForAnotherThread(first));
        {
            ModelServiceApiLock nested(&first);
            {
                // Another mutex inside, and the first again inside that.
                ModelServiceApiLock other(&second);
                {
                    ModelServiceApiLock again(&first);
                    EXPECT_FALSE(freeForAnotherThread(first));
                    EXPECT_FALSE(freeForAnotherThread(second));
                }
                EXPECT_FALSE(freeForAnotherThread(first));
                EXPECT_FALSE(freeForAnotherThread(second));
            }
            EXPECT_FALSE(freeForAnotherThread(first));
            EXPECT_TRUE(freeForAnotherThread(second));
            EXPECT_TRUE(ModelServiceApiLock::heldHere(&first));
            EXPECT_FALSE(ModelServiceApiLock::heldHere(&second));
        }
        EXPECT_FALSE(freeForAnotherThread(first));
    }
    EXPECT_TRUE(freeForAnotherThread(first));
    EXPECT_TRUE(freeForAnotherThread(second));
    // Taken and given back again afterwards: the thread remembers nothing stale.
    {
        ModelServiceApiLock later(&second);
        EXPECT_FALSE(freeForAnotherThread(second));
    }
    EXPECT_TRUE(freeForAnotherThread(second));
}

TEST(ModelServiceLockTest, AnotherThreadsScopeTakesTheMutexItself) {
    std::recursive_mutex mutex;
    std::atomic<bool> released{false};
    std::future<bool> heldByItself;
    {
        ModelServiceApiLock mine(&mutex);
        ASSERT_TRUE(ModelServiceApiLock::heldHere(&mutex));
        // What this thread holds is not held by another.
        EXPECT_FALSE(std::async(std::launch::async, [&] { return ModelServiceApiLock::heldHere(&mutex); }).get());
        heldByItself = std::async(std::launch::async, [&] {
            ModelServiceApiLock theirs(&mutex);
            // Inside only once this thread's scope ended and said so.
            auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!released.load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            return released.load() && ModelServiceApiLock::heldHere(&mutex) && !freeForAnotherThread(mutex);
        });
    }
    EXPECT_FALSE(ModelServiceApiLock::heldHere(&mutex));
    released.store(true);
    EXPECT_TRUE(heldByItself.get());
    EXPECT_TRUE(freeForAnotherThread(mutex));
}

} // namespace
