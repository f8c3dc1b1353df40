/*
 * These tests drive the server's use count, the start and end of Qt, posted marshal events and the
 * filtering of host events. Many of them run against the application object of the test program,
 * which plays the host; the fixture further down takes that object away so that the server has to
 * make its own. The server, the dispatcher and the application are shared by the whole process, so
 * a test gives back the uses it takes, or the next one would start from a wrong count.
 */
#include "framework/appserver/AppServer.h"

#include "AppServerTestSupport.h"
#include "framework/appserver/MarshallEvent.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QThread>

#include <thread>
#include <vector>

using tollan_test::drainEvents;
using tollan_test::processEventsUntil;

namespace {

// The join makes the release complete before the caller reads the count again. A last release made
// this way leaves the server object in place with a count of 0, so the pointer stays usable
// afterwards.
void releaseOnWorker(CAppServertollan* server)
{
    std::thread worker([server] { server->release(); });
    worker.join();
}

// Gives the server back to nothing, so the next Instance makes a new one.
void releaseAll(CAppServertollan* server)
{
    // The loop stops at 1 because the last release may remove the server, after which its count
    // must not be read. With 3 uses, two releases happen in the loop and the third below it.
    while (server->usageCount() > 1)
        server->release();
    server->release();
}

// Both parts matter: an application object alone is not enough, since posting a marshal event
// fails without a dispatcher.
bool qtRunning()
{
    return QCoreApplication::instance() && CAppServertollan::s_marshallDispatcher.load();
}

TEST(AppServerTest, TwoInstancesAndOneReleaseLeaveQtRunningWithOneUse)
{
    CAppServertollan* first = CAppServertollan::Instance();
    CAppServertollan* second = CAppServertollan::Instance();
    ASSERT_EQ(first, second);
    EXPECT_EQ(first->usageCount(), 2);

    first->release();
    EXPECT_EQ(first->usageCount(), 1);
    EXPECT_TRUE(qtRunning());
    EXPECT_EQ(first->app(), qApp);
    // This is the last use, so the pointer is not touched again; the checks that follow go through
    // globals or a new Instance.
    first->release();

    // The host made the application object: it outlives the server.
    EXPECT_TRUE(qtRunning());
    CAppServertollan* fresh = CAppServertollan::Instance();
    EXPECT_EQ(fresh->usageCount(), 1);
    // The cast gives null because the application is the host's own object and not the type the
    // server creates when none exists.
    EXPECT_EQ(qobject_cast<CApplication_tollan*>(fresh->app()), nullptr);
    fresh->release();
}

TEST(AppServerTest, NestedStartsAndEndsCountUsesInOrder)
{
    // Instance and use each add one to the same count, so the four calls give 4.
    CAppServertollan* server = CAppServertollan::Instance();
    server->use();
    CAppServertollan::Instance();
    server->use();
    EXPECT_EQ(server->usageCount(), 4);
    // The list ends at 1 on purpose: the release to 0 comes after the loop, where the count is no
    // longer read.
    const std::vector<SINT32> expectedAfterRelease{3, 2, 1};
    for (SINT32 expected : expectedAfterRelease) {
        server->release();
        EXPECT_EQ(server->usageCount(), expected);
    }
    server->release();
    EXPECT_TRUE(qtRunning());
}

TEST(AppServerTest, LastReleaseOnAWorkerLeavesTheServerForALaterInstance)
{
    CAppServertollan* server = CAppServertollan::Instance();
    releaseOnWorker(server);
    EXPECT_EQ(server->usageCount(), 0);
    EXPECT_TRUE(qtRunning());

    // Revived, not replaced.
    EXPECT_EQ(CAppServertollan::Instance(), server);
    EXPECT_EQ(server->usageCount(), 1);
    server->release();
}

TEST(AppServerTest, UsageCountNeverGoesBelowZero)
{
    CAppServertollan* server = CAppServertollan::Instance();
    releaseOnWorker(server);
    // The second release finds the count already at 0 and must leave it there instead of taking it
    // to -1.
    releaseOnWorker(server);
    EXPECT_EQ(server->usageCount(), 0);
    // A refused release on the user-interface thread does not remove the server either.
    server->release();
    EXPECT_EQ(server->usageCount(), 0);
    EXPECT_EQ(CAppServertollan::Instance(), server);
    EXPECT_EQ(server->usageCount(), 1);
    server->release();
}

TEST(AppServerTest, PrepareForBusyActionOnAWorkerChangesNothing)
{
    tollan_test::ServerUse server;
    std::thread worker([] { CAppServertollan::PrepareForBusyAction(); });
    worker.join();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Running the queued events before the second check catches a cursor change that was posted to
    // the user-interface thread instead of made at once.
    drainEvents();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(AppServerTest, PrepareForBusyActionKeepsTheWaitCursorUntilTheLoopRuns)
{
    tollan_test::ServerUse server;
    CAppServertollan::PrepareForBusyAction();
    // An assertion that ends the test is needed here, as the next line dereferences the cursor.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_TRUE(processEventsUntil([] { return QGuiApplication::overrideCursor() == nullptr; }));
}

// ---- Qt started by the server itself --------------------------------------------------

void discardNothing(QtMsgType, const QMessageLogContext&, const QString&)
{
}

// Removes the test program's application object for one test and brings it
// back afterwards, as a host would that has none.
class AppServerOwnApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tollan_test::g_qtTestEnvironment->TearDown();
        // Were an application still present, the server would use it and the tests would not reach
        // the path that creates one.
        ASSERT_EQ(QCoreApplication::instance(), nullptr);
    }
    void TearDown() override
    {
        // A test may have called SetUp itself, and Qt allows only one application object at a
        // time.
        if (!QCoreApplication::instance())
            tollan_test::g_qtTestEnvironment->SetUp();
    }
};

void runOnTarget(QObject* target, int value)
{
    // The thread is stored as a bare address, which is only compared later and never dereferenced.
    target->setProperty("ranOn", QVariant::fromValue(static_cast<void*>(QThread::currentThread())));
    target->setProperty("value", value);
}

TEST_F(AppServerOwnApplicationTest, StartsQtWhenNoneRunsAndEndsItWithTheLastRelease)
{
    // The dispatcher went with the test program's application object.
    EXPECT_EQ(CAppServertollan::s_marshallDispatcher.load(), nullptr);
    QtMessageHandler before = qInstallMessageHandler(discardNothing);

    CAppServertollan* server = CAppServertollan::Instance();
    auto* application = qobject_cast<CApplication_tollan*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(server->app(), application);
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeMenuBar));
    EXPECT_FALSE(QGuiApplication::desktopSettingsAware());
    ASSERT_NE(CAppServertollan::s_marshallDispatcher.load(), nullptr);

    QObject target;
    // Posting only queues the event; the callback runs once the loop below processes events, so
    // the value is waited for.
    TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(&target, &runOnTarget, 3));
    EXPECT_TRUE(processEventsUntil([&] { return target.property("value").toInt() == 3; }));

    // A second editor and a release on a worker keep it all.
    CAppServertollan::Instance();
    // The count goes from 2 to 1 here, so this is not the last use and the application must
    // survive.
    releaseOnWorker(server);
    EXPECT_EQ(QCoreApplication::instance(), application);

    server->release();
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(CAppServertollan::s_marshallDispatcher.load(), nullptr);
    EXPECT_TRUE(QGuiApplication::desktopSettingsAware());
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeMenuBar));
    // Our handler is back in place.
    EXPECT_EQ(qInstallMessageHandler(before), discardNothing);
    // With the dispatcher gone, post returns false and deletes the event, so the callback never
    // runs with 4.
    EXPECT_FALSE(TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(&target, &runOnTarget, 4)));

    // And it starts again.
    CAppServertollan* again = CAppServertollan::Instance();
    EXPECT_NE(qobject_cast<CApplication_tollan*>(QCoreApplication::instance()), nullptr);
    releaseAll(again);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

TEST_F(AppServerOwnApplicationTest, FirstInstanceOnAHostThreadStillDispatchesOnTheUserInterfaceThread)
{
    tollan_test::g_qtTestEnvironment->SetUp(); // the host's application, but no dispatcher yet
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    ASSERT_EQ(CAppServertollan::s_marshallDispatcher.load(), nullptr);

    CAppServertollan* server = nullptr;
    // The join also makes the assignment to the captured pointer visible to this thread before it
    // is used.
    std::thread host([&] { server = CAppServertollan::Instance(); });
    host.join();
    ASSERT_NE(CAppServertollan::s_marshallDispatcher.load(), nullptr);
    // Qt delivers a posted event on the thread its receiver belongs to, so the dispatcher must
    // belong to the application's thread even though a worker caused its creation.
    EXPECT_EQ(CAppServertollan::s_marshallDispatcher.load()->thread(), qApp->thread());

    QObject target;
    TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(&target, &runOnTarget, 8));
    EXPECT_TRUE(processEventsUntil([&] { return target.property("value").toInt() == 8; }));
    EXPECT_EQ(target.property("ranOn").value<void*>(), static_cast<void*>(qApp->thread()));
    releaseAll(server);
    EXPECT_NE(QCoreApplication::instance(), nullptr);
}

// ---- Host events -------------------------------------------------------------------------

struct NextHandlerCalls {
    int count = 0;
    SINT32 answer = 0;
};

// The context pointer carries the counter through the filter, so a test sees both how often the
// next handler was asked and what its answer led to.
SINT32 countingNext(void* context)
{
    auto* calls = static_cast<NextHandlerCalls*>(context);
    ++calls->count;
    return calls->answer;
}

TEST(AppServerTest, HostEventFilterFollowsTheHostEventTable)
{
    struct Case {
        const char* name;
        THostEvent_tollan event;
        SINT32 nextAnswer;
        bool handled;
        int nextCalls;
    };
    const UINT32 cmds = hostEventClass("cmds");
    const UINT32 wind = hostEventClass("wind");
    const UINT32 mous = hostEventClass("mous");
    // In the mouse rows the first flag says that the front window is modal and the second that the
    // mouse is in it. Outside a modal window the event counts as handled whatever the next handler
    // answers, as the mouse-up row shows, and a move (kind 5) is handled without asking it.
    const std::vector<Case> cases{
        {"command handled by host", {cmds, 1}, 0, true, 1},
        {"command left by host", {cmds, 1}, kHostEventNotHandled, false, 1},
        {"application", {hostEventClass("appl"), 3}, 0, true, 1},
        {"appearance", {hostEventClass("appr"), 1}, 0, true, 1},
        {"high-level", {hostEventClass("eppc"), 1}, 0, true, 1},
        {"class one", {1, 0}, 0, true, 1},
        {"menu", {hostEventClass("menu"), 4}, 0, true, 1},
        {"menu left by host", {hostEventClass("menu"), 4}, kHostEventNotHandled, false, 1},
        {"window activated", {wind, 6}, 0, false, 0},
        {"other window kind", {wind, 5}, 0, false, 0},
        {"mouse down outside modal", {mous, 1, true, false}, 0, true, 1},
        {"mouse up outside modal", {mous, 2, true, false}, kHostEventNotHandled, true, 1},
        {"mouse moved outside modal", {mous, 5, true, false}, 0, true, 0},
        {"mouse in modal front window", {mous, 1, true, true}, 0, false, 0},
        {"mouse, front window not modal", {mous, 1, false, false}, 0, false, 0},
        {"keyboard", {hostEventClass("keyb"), 1}, 0, false, 0},
    };
    for (const Case& c : cases) {
        // Each row gets a new counter, so the expected number of calls is for that row alone.
        NextHandlerCalls calls{0, c.nextAnswer};
        EXPECT_EQ(CApplication_tollan::hostEventFilter(c.event, &countingNext, &calls), c.handled) << c.name;
        EXPECT_EQ(calls.count, c.nextCalls) << c.name;
    }
}

TEST(AppServerTest, HostMenuAndWindowActivationCloseQtPopups)
{
    // Kind 0 selects the menu class and 6 a window activation. The table above expects the latter
    // to be left unhandled, yet it must still close the popup.
    for (UINT32 kind : {0u, 6u}) {
        QMenu menu;
        menu.addAction(QStringLiteral("item"));
        menu.popup(QPoint(10, 10));
        // Without waiting for the popup to become active, the checks after the filter could pass
        // with nothing having been closed.
        ASSERT_TRUE(processEventsUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        const THostEvent_tollan event{kind == 0 ? hostEventClass("menu") : hostEventClass("wind"), kind};
        CApplication_tollan::hostEventFilter(event, nullptr, nullptr);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << kind;
        EXPECT_FALSE(menu.isVisible()) << kind;
    }
}

} // namespace
