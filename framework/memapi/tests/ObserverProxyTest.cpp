// The observer of one key: activation, the data event and delivery to
// proxies on other threads.
#include "framework/memapi/ObserverProxy.h"

#include "ProxyReceiver.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>

#include <thread>

namespace {

using tollan_test::ProxyReceiver;

// These macros turn the signatures into strings that Qt matches at run time. A misspelt type still
// compiles and makes connect fail, which is why some tests assert its result.
const char* const kTrigger = SIGNAL(trigger(const Q_UINT8*, int, Q_UINT32));
const char* const kProcess = SLOT(process(const Q_UINT8*, int, Q_UINT32));

TEST(TObserverProxy, ActivateWithoutProxiesDoesNothing) {
    TObserverProxy observer;
    EXPECT_EQ(observer.parent(), nullptr);
    const uchar byte = 3;
    // With nothing connected, a call with data and one without must both simply return.
    observer.activate(&byte);
    observer.activate(nullptr);
    SUCCEED();
}

TEST(TObserverProxy, ActivatePassesDataWithOperationZero) {
    TObserverProxy observer;
    ProxyReceiver receiver;
    ASSERT_TRUE(QObject::connect(&observer, kTrigger, &receiver, kProcess));
    // The low byte comes first: 0x34, 0x12 is read as 0x1234.
    const uchar data[2] = {0x34, 0x12};
    observer.activate(data);
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_EQ(receiver.lastWord, 0x1234);
    EXPECT_EQ(receiver.lastOperation, 0);
    EXPECT_EQ(receiver.lastExtra, 0u);
}

TEST(TObserverProxy, ProxyConnectedTwiceReceivesEveryTriggerTwice) {
    TObserverProxy observer;
    ProxyReceiver receiver;
    QObject::connect(&observer, kTrigger, &receiver, kProcess);
    // Qt keeps duplicate connections unless a unique one is asked for, so each trigger calls the
    // slot twice: 2 calls, then 4.
    QObject::connect(&observer, kTrigger, &receiver, kProcess);
    observer.activate(nullptr);
    EXPECT_EQ(receiver.calls, 2);
    observer.activate(nullptr);
    EXPECT_EQ(receiver.calls, 4);
}

TEST(TObserverProxy, DataEventHandsOnTheLowSixteenBits) {
    TObserverProxy observer;
    ProxyReceiver receiver;
    QObject::connect(&observer, kTrigger, &receiver, kProcess);
    // The number is carried in the pointer itself and is never an address to read from. Of
    // 0x12345678 the proxy receives 0x5678. sendEvent delivers at once and does not delete the
    // event, so it can live on the stack.
    TObserverProxyEvent event(reinterpret_cast<void*>(static_cast<quintptr>(0x12345678u)));
    EXPECT_TRUE(QCoreApplication::sendEvent(&observer, &event));
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_EQ(receiver.lastWord, 0x5678);
    EXPECT_EQ(receiver.lastOperation, 0);
    EXPECT_EQ(receiver.lastExtra, 0u);
}

TEST(TObserverProxy, OtherEventsAreNotHandled) {
    TObserverProxy observer;
    ProxyReceiver receiver;
    QObject::connect(&observer, kTrigger, &receiver, kProcess);
    // A type from Qt's user range that is not the data event. It must come back unhandled and
    // trigger nothing.
    QEvent other(static_cast<QEvent::Type>(1001));
    EXPECT_FALSE(QCoreApplication::sendEvent(&observer, &other));
    EXPECT_EQ(receiver.calls, 0);
}

TEST(TObserverProxy, DeferredDeletionStillWorks) {
    QPointer<TObserverProxy> observer(new TObserverProxy());
    observer->deleteLater();
    // Deletion arrives as an event too, so the observer's own event handling must pass it on to
    // QObject. Sending just this type runs it now, without an event loop.
    QCoreApplication::sendPostedEvents(observer.data(), QEvent::DeferredDelete);
    EXPECT_TRUE(observer.isNull());
}

TEST(TObserverProxy, ActivationFromAnotherThreadReachesTheProxyOnItsThread) {
    TObserverProxy observer;
    ProxyReceiver receiver;
    ASSERT_TRUE(QObject::connect(&observer, kTrigger, &receiver, kProcess));
    // Data is null here, so no buffer has to outlive the thread while the call is queued for the
    // receiver's thread.
    std::thread other([&] { observer.activate(nullptr); });
    other.join();
    const QDeadlineTimer deadline(test_deadline::kMustComeMs);
    // The queued call runs only when this thread handles events, so it does so in short turns
    // until the call arrives or the deadline ends a failing test.
    while (receiver.calls == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_EQ(receiver.lastThread, QThread::currentThread());
    // The receiver records -1 when it gets no data.
    EXPECT_EQ(receiver.lastWord, -1);
}

} // namespace
