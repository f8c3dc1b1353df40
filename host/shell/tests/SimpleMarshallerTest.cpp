// Records of host calls carried to the user-interface thread: the answer a
// host thread gets, the wait for a result with its limit, and the record's
// lifetime (references, deletion on the user-interface thread).
#include "host/shell/SimpleMarshaller.h"

#include "MemoryStream.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/utilities/Utilities.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A property page that records what reaches it, and on which thread.
class MarshallerFakePage final : public IPropertyPage_tollan {
public:
    // The out pointer is written without a check, so it must not be null. Every request is
    // refused, which leaves the page usable through its own interface alone.
    HRESULT QueryInterface(CFUUIDBytes, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The count starts at 1 for the fixture, which owns the page as a plain member, so nothing is
    // deleted at zero. A count of 1 therefore means that no record holds the page any more.
    ULONG AddRef() override { return ULONG(++references); }
    ULONG Release() override {
        {
            // Release may arrive on a host thread or on the interface thread. The counter is
            // atomic, but the list of threads needs the lock.
            std::lock_guard lock(mutex);
            releaseThreads.push_back(QThread::currentThread());
        }
        return ULONG(--references);
    }
    HRESULT SetPageSite(IUnknown*) override { return S_OK; }
    HRESULT Activate(MPHostWindowRef parent, const MPRect_tollan* rect, bool modal) override {
        note("Activate");
        activateParent = parent;
        // The rectangle is copied because the pointer need not outlive the call. A null one is
        // stored as four times -1 and told apart by activateHadRect.
        activateRect = rect != nullptr ? *rect : MPRect_tollan{-1, -1, -1, -1};
        activateHadRect = rect != nullptr;
        activateModal = modal;
        return answer;
    }
    HRESULT Deactivate() override { return S_OK; }
    HRESULT GetPageInfo(PROPPAGEINFO*) override { return S_OK; }
    HRESULT SetObjects(UINT32, IUnknown**) override { return S_OK; }
    HRESULT Show(UINT32 command) override {
        note("Show");
        shownCommand = command;
        return answer;
    }
    HRESULT Move(const MPRect_tollan* rect) override {
        note("Move");
        movedRect = *rect;
        return answer;
    }
    HRESULT IsPageDirty() override { return S_OK; }
    HRESULT Apply() override { return S_OK; }
    HRESULT Help(const unsigned short*) override { return S_OK; }
    HRESULT TranslateAccelerator(void*) override { return E_NOTIMPL; }

    // Takes no lock, unlike Release: the tests read these lists on the interface thread, where
    // they also expect the calls to run.
    void note(const char* call) {
        calls.push_back(call);
        callThreads.push_back(QThread::currentThread());
    }

    std::atomic<int> references{1};
    // A value other than 0 and E_FAIL, so a page answer that reached the poster cannot be mistaken
    // for a wait that ran out or was refused.
    HRESULT answer = 0x1234;
    std::vector<std::string> calls;
    std::vector<QThread*> callThreads;
    std::mutex mutex;
    std::vector<QThread*> releaseThreads;
    MPHostWindowRef activateParent = 0;
    MPRect_tollan activateRect{};
    bool activateHadRect = false;
    // Starts as the opposite of what the test expects, so a false afterwards proves that Activate
    // wrote it. The 99 in shownCommand serves the same end.
    bool activateModal = true;
    UINT32 shownCommand = 99;
    MPRect_tollan movedRect{};
};

// A clock that only moves when slept on; the test decides when done comes.
class MarshallerFakeClock final : public IMarshallerClock_tollan {
public:
    SINT64 nowMs() override { return now; }
    void sleepMs(int milliseconds) override {
        now += milliseconds;
        ++sleeps;
        // Runs on the waiting thread, inside the wait, and after the count went up: the first
        // sleep reports 1. A test can thus finish a record at an exact slice without a second
        // thread.
        if (onSleep) onSleep(sleeps);
    }
    SINT64 now = 1000000;
    int sleeps = 0;
    std::function<void(int)> onSleep;
};

// Puts the previous clock back on leaving the scope. Declare it after the clock it installs, so
// that it is destroyed first and the marshaller never keeps a pointer to a dead clock.
class MarshallerClockScope {
public:
    explicit MarshallerClockScope(IMarshallerClock_tollan* clock)
        : m_previous(TSimpleMarshaller::setWaitClock(clock)) {}
    ~MarshallerClockScope() { TSimpleMarshaller::setWaitClock(m_previous); }

private:
    IMarshallerClock_tollan* m_previous;
};

// The join blocks the interface thread, so no event posted by the work can run before the work
// returns. Work that needs its record processed must use a thread of its own beside a running
// event loop.
void marshallerRunOnHostThread(const std::function<void()>& work) {
    std::thread host(work);
    host.join();
}

void marshallerDrain() {
    tollan_test::drainEvents();
    QCoreApplication::processEvents();
    tollan_test::drainEvents();
}

class SimpleMarshallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Records that earlier tests let go of on a host thread go now.
        marshallerDrain();
        // The number of live records is shared by the whole process, so the tests compare with
        // this starting count and not with zero.
        recordsBefore = TSimpleMarshaller::liveRecords();
    }
    // Runs before the fixture's members are destroyed, because events still queued may hold
    // records that point to the page.
    void TearDown() override { marshallerDrain(); }

    tollan_test::ServerUse server;
    MarshallerFakePage page;
    int recordsBefore = 0;
};

TEST_F(SimpleMarshallerTest, ARecordHoldsOneReferenceOnItsTargetForItsLife) {
    auto record = std::make_unique<IPropertyPage_Show_params_tollan>(&page, 1u);
    EXPECT_EQ(page.references.load(), 2);
    EXPECT_EQ(record->result(), 0);
    EXPECT_EQ(record->doneCount(), 0);
    EXPECT_EQ(record->target(), &page);
    // Marking a record done raises its count but keeps the target: the reference goes with the
    // record itself, as the step from 2 back to 1 shows.
    record->markDone();
    EXPECT_EQ(record->doneCount(), 1);
    record.reset();
    EXPECT_EQ(page.references.load(), 1);

    IPropertyPage_removeUI_params_tollan without(nullptr);
    EXPECT_EQ(without.target(), nullptr);
}

TEST_F(SimpleMarshallerTest, OnTheInterfaceThreadTheWaitAnswersFailAtOnce) {
    MarshallerFakeClock clock;
    MarshallerClockScope scope(&clock);
    auto record = std::make_unique<IPropertyPage_Show_params_tollan>(&page, 1u);
    // The record is finished with a result of its own, yet the wait answers E_FAIL: the thread is
    // judged before the stored result.
    record->setResult(0x77);
    record->markDone();
    EXPECT_EQ(record->waitForResult(false), E_FAIL);
    EXPECT_EQ(clock.sleeps, 0);

    // With deleteAfter the record goes: it was never posted, so it goes now.
    IPropertyPage_Show_params_tollan* posterShare = record.release();
    // The unique_ptr had to let go first, since this call gives up the record and a second owner
    // would delete it again.
    EXPECT_EQ(posterShare->waitForResult(true), E_FAIL);
    EXPECT_EQ(TSimpleMarshaller::liveRecords(), recordsBefore);
    EXPECT_EQ(page.references.load(), 1);
}

struct MarshallerWaitCase {
    const char* name;
    int doneAtSleep; // 0: never
    SINT32 stored;
    SINT32 expected;
    int expectedSleeps;
};

TEST_F(SimpleMarshallerTest, WaitingElsewhereAnswersTheStoredResultOnceDoneOrZeroAfterTheLimit) {
    // When the slice divides the limit evenly, limitSleeps sleeps reach exactly the limit and the
    // wait still takes one more slice. The last case shows that done is looked at again after that
    // final sleep, before the wait gives up with 0.
    constexpr int limitSleeps = TSimpleMarshaller::kWaitLimitMs / TSimpleMarshaller::kWaitSliceMs;
    const MarshallerWaitCase cases[] = {
        {"done after three slices", 3, 0x42, 0x42, 3},
        {"done with a failure", 1, E_INVALIDARG, E_INVALIDARG, 1},
        {"never done", 0, 0x42, 0, limitSleeps + 1},
        {"done in the slice that ran out", limitSleeps + 1, 0x42, 0x42, limitSleeps + 1},
    };
    for (const MarshallerWaitCase& c : cases) {
        MarshallerFakeClock clock;
        MarshallerClockScope scope(&clock);
        auto record = std::make_unique<IPropertyPage_Show_params_tollan>(&page, 1u);
        clock.onSleep = [&](int sleeps) {
            // Sleeps are counted from 1, so a doneAtSleep of 0 never matches. The result is stored
            // before the mark, because a waiter that sees the mark takes the result.
            if (sleeps == c.doneAtSleep) {
                record->setResult(c.stored);
                record->markDone();
            }
        };
        SINT32 answer = -1;
        // The wait has to leave the interface thread, where it would answer E_FAIL at once.
        // Passing false leaves the record with the unique_ptr.
        marshallerRunOnHostThread([&] { answer = record->waitForResult(false); });
        EXPECT_EQ(answer, c.expected) << c.name;
        EXPECT_EQ(clock.sleeps, c.expectedSleeps) << c.name;
    }
}

TEST_F(SimpleMarshallerTest, WaitingWithDeleteAfterDoesNotWait) {
    MarshallerFakeClock clock;
    MarshallerClockScope scope(&clock);
    SINT32 notDone = -1;
    SINT32 done = -1;
    marshallerRunOnHostThread([&] {
        // Held by a plain pointer because waitForResult(true) takes the record over; it must not
        // be touched after that call.
        auto* first = new IPropertyPage_Show_params_tollan(&page, 1u);
        notDone = first->waitForResult(true);
        auto* second = new IPropertyPage_Show_params_tollan(&page, 1u);
        second->setResult(0x55);
        second->markDone();
        done = second->waitForResult(true);
    });
    EXPECT_EQ(notDone, 0);
    EXPECT_EQ(done, 0x55);
    EXPECT_EQ(clock.sleeps, 0);
    // Records let go on a host thread are deleted on the interface thread, so the counts below are
    // right only once its events have run.
    marshallerDrain();
    EXPECT_EQ(TSimpleMarshaller::liveRecords(), recordsBefore);
    EXPECT_EQ(page.references.load(), 1);
}

TEST_F(SimpleMarshallerTest, HostThreadCallsAnswerZeroAndRunAtTheNextEventProcessing) {
    const MPRect_tollan rect{10, 20, 1010, 736};
    std::vector<SINT32> answers;
    marshallerRunOnHostThread([&] {
        auto post = [&](std::unique_ptr<TSimpleMarshaller> record,
                        TMarshallEvent_tollan::PlainCallback process) {
            // The true given to post keeps a share for the poster, which makes the returned
            // pointer usable. The wait then drops that share without sleeping and answers 0, since
            // the record is not done yet.
            answers.push_back(TSimpleMarshaller::post(std::move(record), process, true)->waitForResult(true));
        };
        post(std::make_unique<IPropertyPage_Activate_params_tollan>(&page, 77, &rect),
             &IPropertyPage_Activate_params_tollan::process);
        post(std::make_unique<IPropertyPage_Show_params_tollan>(&page, 5u),
             &IPropertyPage_Show_params_tollan::process);
        post(std::make_unique<IPropertyPage_Move_params_tollan>(&page, rect),
             &IPropertyPage_Move_params_tollan::process);
    });
    EXPECT_EQ(answers, (std::vector<SINT32>{0, 0, 0}));
    // The user-interface thread was waiting for the host thread: nothing ran yet.
    EXPECT_TRUE(page.calls.empty());
    // The fixture's own reference plus one for each of the three queued records.
    EXPECT_EQ(page.references.load(), 4);

    marshallerDrain();
    // The calls run in the order in which they were posted.
    EXPECT_EQ(page.calls, (std::vector<std::string>{"Activate", "Show", "Move"}));
    for (QThread* thread : page.callThreads)
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    EXPECT_EQ(page.activateParent, 77);
    EXPECT_TRUE(page.activateHadRect);
    EXPECT_FALSE(page.activateModal);
    EXPECT_EQ(page.activateRect.right, 1010);
    EXPECT_EQ(page.shownCommand, 5u);
    EXPECT_EQ(page.movedRect.bottom, 736);
    EXPECT_EQ(TSimpleMarshaller::liveRecords(), recordsBefore);
    EXPECT_EQ(page.references.load(), 1);
}

TEST_F(SimpleMarshallerTest, ANullRectangleStaysNullOnTheInterfaceThread) {
    marshallerRunOnHostThread([&] {
        // With false the poster keeps no share, so the returned pointer is left unused and the
        // record goes with its event.
        TSimpleMarshaller::post(std::make_unique<IPropertyPage_Activate_params_tollan>(&page, 3, nullptr),
                                &IPropertyPage_Activate_params_tollan::process, false);
    });
    marshallerDrain();
    ASSERT_EQ(page.calls, (std::vector<std::string>{"Activate"}));
    EXPECT_FALSE(page.activateHadRect);
}

TEST_F(SimpleMarshallerTest, ARecordPostedFromAHostThreadIsDeletedOnTheInterfaceThread) {
    QThread* const interfaceThread = QCoreApplication::instance()->thread();
    // The poster lets go first: the event's share is the last.
    marshallerRunOnHostThread([&] {
        TSimpleMarshaller::post(std::make_unique<IPropertyPage_Show_params_tollan>(&page, 0u),
                                &IPropertyPage_Show_params_tollan::process, true)
            ->waitForResult(true);
    });
    marshallerDrain();
    // The poster waits until done and lets go last, on its own thread.
    std::atomic<bool> finished{false};
    SINT32 answer = -1;
    std::thread host([&] {
        TSimpleMarshaller* record =
            TSimpleMarshaller::post(std::make_unique<IPropertyPage_Show_params_tollan>(&page, 1u),
                                    &IPropertyPage_Show_params_tollan::process, true);
        // Passing false keeps the poster's share through the wait, so it has to be released by
        // hand on the next line.
        answer = record->waitForResult(false);
        record->releasePosterShare();
        finished = true;
    });
    // Events must run here while the host thread waits, because the page is called on this thread.
    // Joining first would block that call, and the wait would end at its limit with 0 instead of
    // 0x1234.
    const bool done = tollan_test::processEventsUntil([&] { return finished.load(); });
    host.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(answer, 0x1234);
    // The poster may have dropped the last share on its own thread, which leaves the deletion to
    // an event on this one.
    marshallerDrain();

    EXPECT_EQ(TSimpleMarshaller::liveRecords(), recordsBefore);
    EXPECT_EQ(page.references.load(), 1);
    std::lock_guard lock(page.mutex);
    // One release for each of the two records, whichever side let go last.
    ASSERT_EQ(page.releaseThreads.size(), 2u);
    for (QThread* thread : page.releaseThreads)
        EXPECT_EQ(thread, interfaceThread);
}

TEST_F(SimpleMarshallerTest, ProcessFunctionsIgnoreObjectsOfAnotherKind) {
    QObject plain;
    // The process functions take any QObject and check its kind first. A foreign object, a null or
    // another kind of record is passed over and not marked done, as the zero count of the Move
    // record shows.
    IPropertyPage_Show_params_tollan::process(&plain);
    IPropertyPage_Show_params_tollan::process(nullptr);
    IPropertyPage_Move_params_tollan move(&page, MPRect_tollan{0, 0, 1, 1});
    IPropertyPage_Show_params_tollan::process(&move);
    IPropertyPage_Activate_params_tollan::process(&move);
    IPersistStream_Load_params_tollan::process(&move);
    EXPECT_TRUE(page.calls.empty());
    EXPECT_EQ(move.doneCount(), 0);

    // A target of another kind: nothing is called; a page call fails.
    IPropertyPage_removeUI_params_tollan removeUI(&page);
    IPropertyPage_removeUI_params_tollan::process(&removeUI);
    EXPECT_TRUE(page.calls.empty());
    IPropertyPage_Show_params_tollan withoutPage(nullptr, 1u);
    // The kind is right but the page is missing, so the record is still marked done, with E_FAIL.
    // A poster waiting on it gets the failure without waiting out the limit.
    IPropertyPage_Show_params_tollan::process(&withoutPage);
    EXPECT_EQ(withoutPage.result(), E_FAIL);
    EXPECT_EQ(withoutPage.doneCount(), 1);
}

TEST_F(SimpleMarshallerTest, TheLoadRecordHoldsTheStreamUntilItRanOrWentUnrun) {
    tollan_test::MemoryStream stream;
    // The stream counts its creator as 1 and the record as 2.
    auto* unrun = new IPersistStream_Load_params_tollan(&page, &stream);
    EXPECT_EQ(stream.references, 2u);
    unrun->releasePosterShare(); // never posted: goes at once
    EXPECT_EQ(stream.references, 1u);
    EXPECT_EQ(page.references.load(), 1);

    // Run against a target that is no persistent stream: fails, lets go.
    IPersistStream_Load_params_tollan ran(&page, &stream);
    IPersistStream_Load_params_tollan::process(&ran);
    EXPECT_EQ(ran.result(), E_FAIL);
    EXPECT_EQ(ran.doneCount(), 1);
    // The stream is let go by the run itself, while the record is still alive, so a poster that
    // keeps its share does not keep the stream open.
    EXPECT_EQ(ran.stream, nullptr);
    EXPECT_EQ(stream.references, 1u);
}

} // namespace
