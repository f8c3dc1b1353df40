// Changes made on another thread reach bound notifiers on the user-interface
// thread: merged per notifier, skipped for notifiers that are gone, held back
// while notifications are suspended, not posted while closing down.
#include "framework/memapi/ObserverDelivery.h"

#include "NotifierReceiver.h"
#include "ValueMemAPI.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/MemAPIGuards.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QThread>

#include <thread>

namespace {

using tollan_test::drainEvents;
using tollan_test::NotifierReceiver;
using tollan_test::processEventsUntil;
using tollan_test::ServerUse;
using tollan_test::ValueMemAPI;

constexpr short kDeliveryBlock = 3;
constexpr short kDeliveryParameter = 10;

class ObserverDeliveryTest : public ::testing::Test {
protected:
    ObserverDeliveryTest() {
        memory.nameAddress(QStringLiteral("Voice/Level"), kDeliveryBlock, kDeliveryParameter);
        // Stored before any notifier is bound, so the value read on binding is 100 and each
        // receiver starts with {100}.
        memory.setStored(kDeliveryBlock, kDeliveryParameter, 1, 100);
    }
    // Handles what is still posted while the memory and the receivers exist, since members are
    // destroyed after this body.
    ~ObserverDeliveryTest() override { drainEvents(); }

    CSimpleNotifier_tollan* bind(NotifierReceiver& target) {
        return CSimpleNotifier_tollan::Create(memory, &target, QStringLiteral("01Voice/Level"), 0,
                                              SLOT(onValue(int)));
    }

    // Changes the value on another thread, times times, and waits for it.
    void changeElsewhere(int times, int firstValue) {
        // Joining blocks the user-interface thread until the changes are made, so no delivery can
        // run in between and the pending counts can be checked exactly.
        std::thread other([&] {
            for (int i = 0; i < times; ++i)
                memory.change(kDeliveryBlock, kDeliveryParameter, 1, firstValue + i);
        });
        other.join();
    }

    ServerUse server;
    ValueMemAPI memory;
    NotifierReceiver first;
    NotifierReceiver second;
};

TEST_F(ObserverDeliveryTest, BurstFromAnotherThreadGivesOneReloadPerNotifier) {
    CSimpleNotifier_tollan* a = bind(first);
    CSimpleNotifier_tollan* b = bind(second);
    ASSERT_EQ(first.values, std::vector<int>{100});
    ASSERT_EQ(second.values, std::vector<int>{100});
    // Counted after binding, which already reads the value once for each notifier.
    const int readsBefore = memory.reads;
    const int tasksBefore = memory.frequentTasks;

    // Writes 1 to 10. The first change posts one delivery for each notifier and the other nine
    // merge with it. As the delivery reads the value when it runs, the receivers see 10 and none
    // of the values before it.
    changeElsewhere(10, 1);
    EXPECT_EQ(a->pendingDeliveries.load(), 1);
    EXPECT_EQ(b->pendingDeliveries.load(), 1);
    EXPECT_EQ(first.values.size(), 1u) << "nothing runs before the user-interface thread does";

    ASSERT_TRUE(processEventsUntil([&] { return a->pendingDeliveries == 0 && b->pendingDeliveries == 0; }));
    drainEvents();
    EXPECT_EQ(first.values, (std::vector<int>{100, 10}));
    EXPECT_EQ(second.values, (std::vector<int>{100, 10}));
    EXPECT_EQ(first.lastThread, QThread::currentThread());
    EXPECT_EQ(memory.reads - readsBefore, 2) << "one reload each";
    EXPECT_EQ(memory.frequentTasks - tasksBefore, 2);
    EXPECT_TRUE(memory.writes.empty()) << "a delivered change is not written back";
    EXPECT_EQ(memory.references(), 1u) << "every guard gave its reference back";
}

TEST_F(ObserverDeliveryTest, NotifierDestroyedWhilePendingIsSkipped) {
    // QPointer turns null when the notifier is deleted, and it does not own it.
    QPointer<CSimpleNotifier_tollan> notifier(bind(first));
    changeElsewhere(1, 7);
    ASSERT_EQ(notifier->pendingDeliveries.load(), 1);
    // One reference is the memory's own; the other belongs to the guard of the waiting delivery
    // and keeps the interface alive until that has run.
    EXPECT_EQ(memory.references(), 2u);
    const int readsBefore = memory.reads;
    const int tasksBefore = memory.frequentTasks;
    delete notifier.data();

    // No value will arrive to wait for, so the task count shows that the delivery has run. It
    // rises even though the notifier is gone, while the read count must not.
    ASSERT_TRUE(processEventsUntil([&] { return memory.frequentTasks > tasksBefore; }));
    EXPECT_EQ(memory.reads, readsBefore);
    EXPECT_EQ(first.values, std::vector<int>{100});
    EXPECT_EQ(memory.references(), 1u) << "the guard was deleted";
    // The lock was given back.
    std::thread other([&] {
        // Tried from another thread, which could not get the lock if the delivery had kept it on
        // this one.
        EXPECT_EQ(memory.MAPI_tryLock(), S_OK);
        memory.MAPI_lock(false);
    });
    other.join();
}

TEST_F(ObserverDeliveryTest, NothingIsPostedWhileClosingDown) {
    CSimpleNotifier_tollan* notifier = bind(first);
    memory.MAPI_closingDown(true);
    changeElsewhere(3, 1);
    // A delivery posted now could run after the objects it needs are gone, so the changes must
    // leave nothing pending.
    EXPECT_EQ(notifier->pendingDeliveries.load(), 0);
    drainEvents();
    EXPECT_EQ(first.values, std::vector<int>{100});
}

TEST_F(ObserverDeliveryTest, SuspensionHoldsNotificationsBackUntilResumed) {
    CSimpleNotifier_tollan* notifier = bind(first);
    {
        TMemAPISuspender suspended(memory);
        // The result of change tells whether the notification went out: false while suspended,
        // true after the resume.
        std::thread other([&] { EXPECT_FALSE(memory.change(kDeliveryBlock, kDeliveryParameter, 1, 55)); });
        other.join();
        EXPECT_EQ(notifier->pendingDeliveries.load(), 0);
        drainEvents();
        EXPECT_EQ(first.values, std::vector<int>{100});
    }
    // Announced again after the resume, the held change arrives.
    std::thread other([&] { EXPECT_TRUE(memory.change(kDeliveryBlock, kDeliveryParameter, 1, 55)); });
    other.join();
    // The two values are the 100 from binding and the 55 announced after the resume.
    ASSERT_TRUE(processEventsUntil([&] { return first.values.size() == 2; }));
    EXPECT_EQ(first.values.back(), 55);
}

TEST_F(ObserverDeliveryTest, PostingNeedsBothArgumentsAndAQtProxy) {
    CSimpleNotifier_tollan* notifier = bind(first);
    // The result is 0 for refused and accepted posts alike, so the pending count is what shows
    // whether anything was posted.
    EXPECT_EQ(MAPI_postObserverEvent(nullptr, notifier), 0);
    EXPECT_EQ(MAPI_postObserverEvent(&memory, nullptr), 0);
    EXPECT_EQ(notifier->pendingDeliveries.load(), 0);

    // On the user-interface thread too, a post merges with a pending one.
    EXPECT_EQ(MAPI_postObserverEvent(&memory, notifier), 0);
    // The first post raises the count to 1; the second finds it pending and adds nothing, so one
    // delivery brings it back to 0.
    EXPECT_EQ(MAPI_postObserverEvent(&memory, notifier), 0);
    EXPECT_EQ(notifier->pendingDeliveries.load(), 1);
    ASSERT_TRUE(processEventsUntil([&] { return notifier->pendingDeliveries == 0; }));
}

TEST(ZGuard, ForgetsItsObjectAndHoldsTheInterface) {
    ValueMemAPI memory;
    auto object = std::make_unique<QObject>();
    {
        // The guard watches the object without owning it and has no parent, so the object's
        // destruction turns its pointer null but does not destroy the guard. Its reference to the
        // interface is separate and lasts until the guard ends, taking the count from 1 to 2 and
        // back.
        Z_Guard_tollan guard(object.get(), &memory);
        EXPECT_EQ(guard.parent(), nullptr);
        EXPECT_EQ(guard.proxyObject(), object.get());
        EXPECT_EQ(guard.memAPI(), &memory);
        EXPECT_EQ(memory.references(), 2u);
        object.reset();
        EXPECT_EQ(guard.proxyObject(), nullptr);
    }
    EXPECT_EQ(memory.references(), 1u);
}

} // namespace
