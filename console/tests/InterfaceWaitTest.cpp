// The one rule of a wait on the user-interface thread: timers, queued signals
// and deferred deletes run inside it, a signal from another thread ends its
// slice, and the thread's holds on the API mutex are let go meanwhile and
// taken back afterwards.
#include "console/InterfaceWait.h"

#include "framework/memapi/tests/TestMemAPI.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

namespace {

bool lockFreeElsewhere(const IMemAPI& api) {
    bool free = false;
    std::thread([&] {
        free = api.MAPI_tryLock() == S_OK;
        if (free) api.MAPI_lock(false);
    }).join();
    return free;
}

// What a caller guards against: an object closed by a queued call inside the
// wait is deleted there, as is one deleted later before the wait began.
TEST(InterfaceWait, TimersQueuedCallsAndDeferredDeletesRunInsideIt) {
    QPointer<QObject> before(new QObject);
    QPointer<QObject> during(new QObject);
    before->deleteLater();
    bool fired = false;
    bool queued = false;
    QTimer::singleShot(0, [&] { fired = true; });
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            queued = true;
            during->deleteLater();
        },
        Qt::QueuedConnection);
    TInterfaceWait waiting(nullptr);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(waiting.until([&] { return fired && queued && before.isNull() && during.isNull(); },
                              [&] { return clock.elapsed(); }, test_deadline::kMustComeMs, 10));
    EXPECT_TRUE(before.isNull());
    EXPECT_TRUE(during.isNull());
}

// A slice as long as the deadline ends when another thread's signal comes.
TEST(InterfaceWait, ASignalFromAnotherThreadEndsTheSlice) {
    std::atomic<bool> done{false};
    std::unique_ptr<QThread> worker(QThread::create([&] { done = true; }));
    TInterfaceWait waiting(nullptr);
    waiting.wakeOn(worker.get(), &QThread::finished);
    worker->start();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(waiting.until([&] { return done.load(); }, [&] { return clock.elapsed(); },
                              test_deadline::kMustComeMs, test_deadline::kMustComeMs));
    EXPECT_LT(clock.elapsed(), test_deadline::kMustComeMs) << "the slice ran to its end";
    worker->wait();
}

// The receive side that brings an answer takes the API mutex: the caller's
// holds are let go while it waits and are the caller's again afterwards.
TEST(InterfaceWait, TheThreadsHoldsOnTheApiMutexAreLetGoWhileItWaits) {
    tollan_test::TestMemAPI memory;
    ASSERT_EQ(memory.initialize(), S_OK);
    ASSERT_EQ(memory.MAPI_lock(true), S_OK);
    {
        ApiMutexScope scope(memory.apiMutex());
        std::atomic<bool> taken{false};
        std::thread other;
        {
            TInterfaceWait waiting(&memory);
            other = std::thread([&] {
                // Tries rather than blocks: held on, the test ends at its deadline.
                QDeadlineTimer deadline(test_deadline::kMustComeMs);
                while (!deadline.hasExpired()) {
                    if (memory.MAPI_tryLock() == S_OK) {
                        taken = true;
                        memory.MAPI_lock(false);
                        return;
                    }
                    std::this_thread::yield();
                }
            });
            QElapsedTimer clock;
            clock.start();
            EXPECT_TRUE(waiting.until([&] { return taken.load(); }, [&] { return clock.elapsed(); },
                                      test_deadline::kMustComeMs, 10));
        }
        other.join();
        EXPECT_FALSE(lockFreeElsewhere(memory));
    }
    EXPECT_FALSE(lockFreeElsewhere(memory));
    memory.MAPI_lock(false);
    EXPECT_TRUE(lockFreeElsewhere(memory));
    memory.terminate();
}

} // namespace
