// The API lock's scopes: a nested scope of the mutex its thread already holds
// takes no lock of its own, yet the mutex stays held until the outermost scope
// ends, and another thread's scope still takes it.
#include "framework/memapi/ApiMutexScope.h"
#include "framework/utilities/testing/TestDeadline.h"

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
        ApiMutexScope outer(&first);
        EXPECT_FALSE(freeForAnotherThread(first));
        {
            ApiMutexScope nested(&first);
            {
                // Another mutex inside, and the first again inside that.
                ApiMutexScope other(&second);
                {
                    ApiMutexScope again(&first);
                    EXPECT_FALSE(freeForAnotherThread(first));
                    EXPECT_FALSE(freeForAnotherThread(second));
                }
                EXPECT_FALSE(freeForAnotherThread(first));
                EXPECT_FALSE(freeForAnotherThread(second));
            }
            EXPECT_FALSE(freeForAnotherThread(first));
            EXPECT_TRUE(freeForAnotherThread(second));
            EXPECT_TRUE(ApiMutexScope::heldHere(&first));
            EXPECT_FALSE(ApiMutexScope::heldHere(&second));
        }
        EXPECT_FALSE(freeForAnotherThread(first));
    }
    EXPECT_TRUE(freeForAnotherThread(first));
    EXPECT_TRUE(freeForAnotherThread(second));
    // Taken and given back again afterwards: the thread remembers nothing stale.
    {
        ApiMutexScope later(&second);
        EXPECT_FALSE(freeForAnotherThread(second));
    }
    EXPECT_TRUE(freeForAnotherThread(second));
}

TEST(ModelServiceLockTest, AnotherThreadsScopeTakesTheMutexItself) {
    std::recursive_mutex mutex;
    std::atomic<bool> released{false};
    std::future<bool> heldByItself;
    {
        ApiMutexScope mine(&mutex);
        ASSERT_TRUE(ApiMutexScope::heldHere(&mutex));
        // What this thread holds is not held by another.
        EXPECT_FALSE(std::async(std::launch::async, [&] { return ApiMutexScope::heldHere(&mutex); }).get());
        heldByItself = std::async(std::launch::async, [&] {
            ApiMutexScope theirs(&mutex);
            // Inside only once this thread's scope ended and said so.
            auto const deadline = std::chrono::steady_clock::now() + test_deadline::kMustCome;
            while (!released.load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            return released.load() && ApiMutexScope::heldHere(&mutex) && !freeForAnotherThread(mutex);
        });
    }
    EXPECT_FALSE(ApiMutexScope::heldHere(&mutex));
    released.store(true);
    EXPECT_TRUE(heldByItself.get());
    EXPECT_TRUE(freeForAnotherThread(mutex));
}

} // namespace
