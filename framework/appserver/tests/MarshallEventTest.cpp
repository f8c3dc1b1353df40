/*
 * Checks calls that are packed into events and run by the dispatcher on the user-interface thread,
 * both posted and synchronous. The callbacks write what they received into their target, or into a
 * static list when they have none, and the tests compare these records after draining the queue.
 * The fixture holds a server for the whole test, because the dispatcher has to exist before
 * anything is posted. For the synchronous form a worker calls send while the main thread runs a
 * pump function, which decides whether the event is delivered, dropped or left waiting.
 */
#include "framework/appserver/MarshallEvent.h"

#include "AppServerTestSupport.h"
#include "IUnknown.h"
#include "framework/appserver/AppServer.h"
#include "framework/utilities/ThreadHandOver.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TOLLAN_HAVE_ASAN 1
#endif

using tollan_test::drainEvents;
using tollan_test::processEventsUntil;
using tollan_test::ServerUse;

namespace {

// What a callback saw, kept on its target.
struct Call {
    // Zeroes stand for arguments that a callback does not have.
    explicit Call(int eventType = 0, int a = 0, int b = 0, int c = 0)
        : type(eventType)
        , words{a, b, c}
    {
    }
    // Written by the callback itself, so it shows which callback ran; the event's own type is
    // checked separately.
    int type = 0;
    QObject* target = nullptr;
    QThread* thread = nullptr;
    int words[3] = {0, 0, 0};
    // Kept apart from words, as a value such as 0xFFFFFFFE does not fit an int.
    unsigned int unsignedWord = 0;
    QObject* object = nullptr;
    // A copy, because the event deletes its string after delivery.
    QString text;
};

class Recorder : public QObject {
public:
    // Has no lock: the callbacks append on the user-interface thread, and the tests read it on the
    // same thread.
    std::vector<Call> calls;
};

// The second base marks the target as one to be called through its plain pointer.
class UnguardedRecorder : public Recorder, public IWithoutProtection_tollan {
};

Recorder* recorderOf(QObject* target)
{
    // The class has no Q_OBJECT, so qobject_cast cannot be used. A null target gives null, which
    // sends the record to the untargeted list.
    return dynamic_cast<Recorder*>(target);
}

// Calls without a target land here (user-interface thread only).
std::vector<Call>& untargetedCalls()
{
    // Outlives the single test, so the fixture clears it in SetUp.
    static std::vector<Call> calls;
    return calls;
}

// Fills in the target and the current thread; the callbacks supply the type and the arguments.
void record(QObject* target, Call call)
{
    call.target = target;
    call.thread = QThread::currentThread();
    if (Recorder* recorder = recorderOf(target))
        recorder->calls.push_back(call);
    else
        untargetedCalls().push_back(call);
}

void onPlain(QObject* target)
{
    // The callbacks use 1256 to 1261, one number for each argument shape.
    record(target, Call(1256));
}

void onInt(QObject* target, int value)
{
    Call call(1257);
    call.words[0] = value;
    record(target, call);
}

void onUInt(QObject* target, unsigned int value)
{
    Call call(1258);
    call.unsignedWord = value;
    record(target, call);
}

void onObject(QObject* target, QObject* object)
{
    Call call(1259);
    call.object = object;
    record(target, call);
}

void onThreeInts(QObject* target, int a, int b, int c)
{
    record(target, Call(1260, a, b, c));
}

void onString(QObject* target, QString* text)
{
    Call call(1261);
    // A null pointer gets its own text, so that it cannot be mistaken for an empty string.
    call.text = text ? *text : QStringLiteral("<null>");
    record(target, call);
}

// Leaves the string alone, so that its deletion can only come from the event.
void ignoreString(QObject*, QString*)
{
}

class MarshallEventTest : public ::testing::Test {
protected:
    // The server member is constructed before this runs, so the dispatcher must already be there;
    // if it is not, the test body is skipped.
    void SetUp() override
    {
        untargetedCalls().clear();
        ASSERT_NE(CAppServertollan::s_marshallDispatcher.load(), nullptr);
    }
    // Runs before m_server is destroyed, so leftover events are handled while the server is still
    // held.
    void TearDown() override { drainEvents(); }

    ServerUse m_server;
};

TEST_F(MarshallEventTest, EveryShapeCarriesItsArgumentsAndType)
{
    Recorder target;
    QObject object;
    struct Case {
        const char* name;
        // A factory, so that each event is created in the loop and has an owner at once.
        std::function<TMarshallEvent_tollan*()> make;
        int type;
    };
    const std::vector<Case> cases{
        {"plain", [&] { return new TMarshallEvent_tollan(&target, &onPlain); }, 1256},
        {"int", [&] { return new TMarshallEvent_tollan(&target, &onInt, -7); }, 1257},
        {"uint", [&] { return new TMarshallEvent_tollan(&target, &onUInt, 0xFFFFFFFEu); }, 1258},
        {"object", [&] { return new TMarshallEvent_tollan(&target, &onObject, &object); }, 1259},
        {"three", [&] { return new TMarshallEvent_tollan(&target, &onThreeInts, 1, -2, 3); }, 1260},
        {"string", [&] { return new TMarshallEvent_tollan(&target, &onString, new QString("x")); }, 1261},
    };
    for (const Case& c : cases) {
        // Type checks come before post, which takes the event over and leaves this pointer empty.
        std::unique_ptr<TMarshallEvent_tollan> event(c.make());
        EXPECT_EQ(int(event->type()), c.type) << c.name;
        EXPECT_TRUE(isMarshallEventType(event->type())) << c.name;
        ASSERT_TRUE(TMarshallEvent_tollan::post(std::move(event))) << c.name;
    }
    drainEvents();

    ASSERT_EQ(target.calls.size(), cases.size());
    // Events are delivered in posting order, so call i belongs to case i.
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(target.calls[i].type, cases[i].type) << cases[i].name;
        EXPECT_EQ(target.calls[i].target, &target) << cases[i].name;
    }
    EXPECT_EQ(target.calls[1].words[0], -7);
    EXPECT_EQ(target.calls[2].unsignedWord, 0xFFFFFFFEu);
    EXPECT_EQ(target.calls[3].object, &object);
    EXPECT_EQ(target.calls[4].words[0], 1);
    EXPECT_EQ(target.calls[4].words[1], -2);
    EXPECT_EQ(target.calls[4].words[2], 3);
    EXPECT_EQ(target.calls[5].text, QStringLiteral("x"));
    // The direct neighbours of the range: 1256 to 1261 belong to it, 1255 and 1262 do not.
    EXPECT_FALSE(isMarshallEventType(1255));
    EXPECT_FALSE(isMarshallEventType(1262));
}

TEST_F(MarshallEventTest, PostsFromAWorkerRunOnTheUserInterfaceThreadInOrder)
{
    Recorder target;
    constexpr int kCount = 200;
    std::atomic<int> posted{0};
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i) {
            // Alternate shapes: order holds across them.
            if (i % 2)
                TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(&target, &onInt, i));
            else
                TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(&target, &onThreeInts, i, 0, 0));
            ++posted;
        }
    });
    // Runs while the worker is still posting.
    EXPECT_TRUE(processEventsUntil([&] { return target.calls.size() == kCount; }));
    // The worker refers to target and posted, so it has to end before they go out of scope.
    worker.join();
    // Delivers anything beyond the expected 200 calls, so the exact count below would reveal a
    // duplicate.
    drainEvents();

    ASSERT_EQ(target.calls.size(), size_t(kCount));
    for (int i = 0; i < kCount; ++i) {
        // Both shapes carry i in the first word, so one comparison covers the order across them.
        EXPECT_EQ(target.calls[i].words[0], i);
        EXPECT_EQ(target.calls[i].thread, qApp->thread());
    }
    EXPECT_NE(qApp->thread(), nullptr);
}

TEST_F(MarshallEventTest, DeletedTargetIsNotCalledButNoTargetIs)
{
    auto doomed = std::make_unique<Recorder>();
    TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(doomed.get(), &onPlain));
    TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(doomed.get(), &onString, new QString("s")));
    TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(nullptr, &onInt, 5));
    // The target goes after posting and before delivery, so the events are already queued when it
    // dies.
    doomed.reset();
    drainEvents();

    // If a deleted target were passed on as null, its two events would land here as well and the
    // count would be 3.
    ASSERT_EQ(untargetedCalls().size(), 1u);
    EXPECT_EQ(untargetedCalls()[0].type, 1257);
    EXPECT_EQ(untargetedCalls()[0].target, nullptr);
    EXPECT_EQ(untargetedCalls()[0].words[0], 5);
}

TEST_F(MarshallEventTest, ObjectDestroyedBeforeDeliveryArrivesAsNull)
{
    Recorder target;
    auto object = std::make_unique<QObject>();
    TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(&target, &onObject, object.get()));
    // A living object beside the destroyed one shows that only the dead pointer is replaced by
    // null. The call itself still happens, as its target is alive.
    QObject kept;
    TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(&target, &onObject, &kept));
    object.reset();
    drainEvents();

    ASSERT_EQ(target.calls.size(), 2u);
    EXPECT_EQ(target.calls[0].object, nullptr);
    EXPECT_EQ(target.calls[1].object, &kept);
}

TEST_F(MarshallEventTest, StringIsDeletedAfterDeliveryAndWhenDroppedUndelivered)
{
    Recorder target;
    // The raw pointers are kept for their addresses only; once posted, the strings belong to the
    // events.
    auto* delivered = new QString(QStringLiteral("delivered"));
    auto* ignored = new QString(QStringLiteral("ignored"));
    TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(&target, &onString, delivered));
    TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(&target, &ignoreString, ignored));
    {
        // Never posted: its string goes with it.
        TMarshallEvent_tollan neverPosted(&target, &onString, new QString(QStringLiteral("never")));
    }
    drainEvents();

    // One call, since ignoreString records nothing and the third event was never posted.
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].text, QStringLiteral("delivered"));
#ifdef TOLLAN_HAVE_ASAN
    // Freed memory stays poisoned in the sanitizer's quarantine.
    EXPECT_TRUE(__asan_address_is_poisoned(delivered));
    EXPECT_TRUE(__asan_address_is_poisoned(ignored));
#endif
}

TEST_F(MarshallEventTest, UnprotectedTargetIsCalledThroughItsPlainPointer)
{
    UnguardedRecorder target;
    TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(&target, &onUInt, 9u));
    drainEvents();
    ASSERT_EQ(target.calls.size(), 1u);
    // The class has two bases, so the comparison is made on the QObject part, which is what the
    // callback receives.
    EXPECT_EQ(target.calls[0].target, static_cast<QObject*>(&target));
    EXPECT_EQ(target.calls[0].unsignedWord, 9u);
}

TEST_F(MarshallEventTest, DispatcherLeavesOtherEventsAlone)
{
    Recorder target;
    // Posted the way other libraries post, straight to the dispatcher member.
    QCoreApplication::postEvent(CAppServertollan::s_marshallDispatcher, new QEvent(static_cast<QEvent::Type>(1262)));
    // One number below the range, after one above it. The queue owns both events and deletes them.
    QCoreApplication::postEvent(CAppServertollan::s_marshallDispatcher.load(),
                                new QEvent(static_cast<QEvent::Type>(1255)));
    // A real marshal event behind the foreign ones shows that the dispatcher carries on after
    // them.
    TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(&target, &onPlain));
    drainEvents();
    EXPECT_EQ(target.calls.size(), 1u);

    // A null callback is not called.
    TMarshallEvent_tollan::post(
        std::make_unique<TMarshallEvent_tollan>(&target, TMarshallEvent_tollan::PlainCallback(nullptr)));
    drainEvents();
    // Still the one call from before: the event with the null callback was taken from the queue
    // without effect.
    EXPECT_EQ(target.calls.size(), 1u);
    EXPECT_FALSE(TMarshallEvent_tollan::post(nullptr));
}

// ---- Synchronous form ---------------------------------------------------------------

SINT32 combine(QObject* target, int a, int b, int c)
{
    record(target, Call(1260, a, b, c));
    // Each argument gets its own decimal digit, so 4, 5, 6 gives 456 and a swapped pair would give
    // another number.
    return a * 100 + b * 10 + c;
}

// Filled by the worker and read after the join.
struct SendOutcome {
    SINT32 result = 0;
    // Tells a result returned by the callback from the E_FAIL of a call that never ran.
    bool ran = false;
    bool done = false;
};

// Sends from a worker while the user-interface thread runs pump().
SendOutcome sendFromWorker(QObject* target, SINT32 timeoutMs, const std::function<void(std::atomic<bool>&)>& pump)
{
    SendOutcome outcome;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // Blocks the worker until the callback has run, its event is dropped or the timeout
        // passes.
        outcome.result = TMarshallEvent_tollan::send(target, &combine, 4, 5, 6, timeoutMs, &outcome.ran);
        done = true;
    });
    pump(done);
    // The worker writes to locals of this function, so it must end before they are read or
    // returned. If the pump gives up early, this waits for send to return.
    worker.join();
    outcome.done = done;
    return outcome;
}

void pumpUntilDone(std::atomic<bool>& done)
{
    // Also ends at the helper's deadline, so a hanging send does not keep the pump going for ever.
    processEventsUntil([&] { return done.load(); });
}

TEST_F(MarshallEventTest, SendFromAWorkerReturnsTheCallbacksResult)
{
    Recorder target;
    const SendOutcome outcome = sendFromWorker(&target, 60000, pumpUntilDone);
    EXPECT_TRUE(outcome.done);
    EXPECT_TRUE(outcome.ran);
    EXPECT_EQ(outcome.result, 456);
    ASSERT_EQ(target.calls.size(), 1u);
    // Called from the worker, yet recorded on the application's thread.
    EXPECT_EQ(target.calls[0].thread, qApp->thread());
}

TEST_F(MarshallEventTest, SendOnTheUserInterfaceThreadRunsAtOnce)
{
    Recorder target;
    bool ran = false;
    // No event processing: posting and waiting here would never finish.
    EXPECT_EQ(TMarshallEvent_tollan::send(&target, &combine, 1, 2, 3, 60000, &ran), 123);
    EXPECT_TRUE(ran);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].thread, QThread::currentThread());
}

// Deletes the target just before the dispatcher receives the call aimed at it,
// after the caller has made and posted its event.
class DeleteBeforeDelivery : public QObject {
public:
    explicit DeleteBeforeDelivery(QObject* doomed)
        : m_doomed(doomed)
    {
    }
    // Qt calls this ahead of the dispatcher's own handling, on the dispatcher's thread.
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Ahead of the dispatcher: the event posted by the worker is ours first here.
        Tollan_Threads::takeOver(event);
        if (event->type() == kMarshallEventThreeInts && m_doomed) {
            // Cleared afterwards, so a second event of this type does not delete the target again.
            delete m_doomed;
            m_doomed = nullptr;
        }
        // Lets the event go on to the dispatcher, which then meets a target that is gone.
        return false;
    }

private:
    QObject* m_doomed;
};

TEST_F(MarshallEventTest, SendToATargetDeletedBeforeDeliveryDoesNotRun)
{
    // A raw pointer, because the filter deletes the object while send is waiting.
    auto* target = new Recorder;
    DeleteBeforeDelivery deleter(target);
    CAppServertollan::s_marshallDispatcher.load()->installEventFilter(&deleter);
    const SendOutcome outcome = sendFromWorker(target, 60000, pumpUntilDone);
    CAppServertollan::s_marshallDispatcher.load()->removeEventFilter(&deleter);
    EXPECT_TRUE(outcome.done);
    EXPECT_FALSE(outcome.ran);
    EXPECT_EQ(outcome.result, E_FAIL);
    // The callback was not run with a null target in place of the deleted one either.
    EXPECT_TRUE(untargetedCalls().empty());
}

TEST_F(MarshallEventTest, SendGivesUpAfterItsTimeoutAndNeverRunsLater)
{
    Recorder target;
    // The user-interface thread does not take events while the worker waits.
    const SendOutcome outcome = sendFromWorker(&target, 20, [](std::atomic<bool>&) {});
    EXPECT_TRUE(outcome.done);
    EXPECT_FALSE(outcome.ran);
    EXPECT_EQ(outcome.result, E_FAIL);
    // Gives an event still in the queue its chance to run. The target is alive, so a late call
    // would be recorded.
    drainEvents();
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(MarshallEventTest, SendWakesWhenItsEventIsDropped)
{
    Recorder target;
    // A long timeout: only the dropped event can end the wait in time.
    const SendOutcome outcome = sendFromWorker(&target, 600000, [](std::atomic<bool>& done) {
        // Drops whatever reaches the dispatcher, as its deletion at shut-down
        // does, without ever delivering it.
        const auto deadline = std::chrono::steady_clock::now() + test_deadline::kMustCome;
        while (!done && std::chrono::steady_clock::now() < deadline) {
            // Deletes queued events without delivering them. It is repeated because the worker may
            // post at any moment after it starts.
            QCoreApplication::removePostedEvents(CAppServertollan::s_marshallDispatcher.load());
            std::this_thread::yield();
        }
    });
    EXPECT_TRUE(outcome.done);
    EXPECT_FALSE(outcome.ran);
    EXPECT_EQ(outcome.result, E_FAIL);
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(MarshallEventTest, SendDoesNotWaitOnceTheEventLoopWasLeft)
{
    Recorder target;
    // Queued before exec, so the loop quits as soon as it handles the timer.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec(); // leaves at once, announcing aboutToQuit
    EXPECT_TRUE(CMarshallDispatcher_tollan::eventLoopLeft());

    // The pump does nothing, so send has to return by itself; if it waited, the join would last
    // the full ten minutes.
    const SendOutcome outcome = sendFromWorker(&target, 600000, [](std::atomic<bool>&) {});
    EXPECT_TRUE(outcome.done);
    EXPECT_FALSE(outcome.ran);
    EXPECT_EQ(outcome.result, E_FAIL);

    // The loop runs again once a marshal event is delivered.
    TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(&target, &onPlain));
    drainEvents();
    EXPECT_FALSE(CMarshallDispatcher_tollan::eventLoopLeft());
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].type, 1256);

    // With the flag cleared by the delivery above, send waits for its callback again.
    const SendOutcome again = sendFromWorker(&target, 60000, pumpUntilDone);
    EXPECT_TRUE(again.ran);
    EXPECT_EQ(again.result, 456);
}

} // namespace
