/*
 * Tests Thread: the mapping of its policies and priority levels to the system's scheduling values,
 * and the life of a thread object from creation or attach() to join, cancel, detach or
 * destruction. Routines report through records and flags owned by the test, which therefore has to
 * outlast the thread. Real-time scheduling needs a permission that may be absent, so
 * fifoPermitted() probes for it and the tests branch or skip. The refusal itself is checked in a
 * forked child that gives the permission up. LogCapture collects the failure messages that a test
 * expects.
 */
#include "services/utilsrv/Thread.h"

#include "framework/utilities/testing/TestDeadline.h"
#include "services/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using UtilSrv_tollan::Thread;

namespace {

using tollan_test::LogCapture;

constexpr auto Deadline = test_deadline::kMustCome;

// A flag another thread raises; waited on with a deadline.
class Flag {
public:
    void raise() {
        std::lock_guard<std::mutex> lock(mutex_);
        raised_ = true;
        // Notifying with the mutex held keeps the waiter from returning, and perhaps destroying
        // the flag, while the condition is still in use here.
        condition_.notify_all();
    }
    bool waitFor() {
        std::unique_lock<std::mutex> lock(mutex_);
        // Returns false when the deadline passes. The predicate also covers a flag raised before
        // the wait began.
        return condition_.wait_for(lock, Deadline, [this] { return raised_; });
    }
    bool isRaised() {
        std::lock_guard<std::mutex> lock(mutex_);
        return raised_;
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool raised_ = false;
};

// The -1 values mean "never filled in", which is how a test sees that a routine didn't run.
struct Scheduling {
    int policy = -1;
    int priority = -1;
};

Scheduling currentScheduling() {
    Scheduling s;
    sched_param param{};
    pthread_getschedparam(pthread_self(), &s.policy, &param);
    s.priority = param.sched_priority;
    return s;
}

// Reports the scheduling that the new thread really has, as opposed to what the Thread object
// claims. Returning arg lets a test check the join value as well.
void* recordScheduling(void* arg) {
    *static_cast<Scheduling*>(arg) = currentScheduling();
    return arg;
}

void* nothing(void*) { return nullptr; }

// Whether this process may start a thread under SCHED_FIFO.
bool fifoPermitted() {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Without this the new thread would inherit the caller's scheduling, the attributes below
    // would be ignored and the probe would succeed regardless of permission.
    pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attr, SCHED_FIFO);
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    pthread_attr_setschedparam(&attr, &param);
    pthread_t t;
    int rc = pthread_create(&t, &attr, &nothing, nullptr);
    pthread_attr_destroy(&attr);
    // The system checks the permission when the thread is created, so a failed creation is the
    // answer.
    if (rc != 0) return false;
    pthread_join(t, nullptr);
    return true;
}

// A span of 32 makes a quarter step of 8, which puts the five levels at 10, 18, 26, 34 and 42.
Thread::PriorityRange const Range32{10, 42};

} // namespace

TEST(ThreadEnums, ValuesAreFixed) {
    EXPECT_EQ(Thread::Policy_Fifo, 0);
    EXPECT_EQ(Thread::Policy_RoundRobin, 1);
    EXPECT_EQ(Thread::Policy_Other, 2);
    EXPECT_EQ(Thread::Priority_Lowest, 1);
    EXPECT_EQ(Thread::Priority_Low, 2);
    EXPECT_EQ(Thread::Priority_Middle, 3);
    EXPECT_EQ(Thread::Priority_High, 4);
    EXPECT_EQ(Thread::Priority_Highest, 5);
    EXPECT_EQ(Thread::ThreadResult_Success, 1u);
    EXPECT_EQ(Thread::ThreadResult_Failure, 2u);
    EXPECT_EQ(Thread::ThreadResult_NoSuchThread, 3u);
    EXPECT_EQ(Thread::ThreadResult_InvalidValue, 4u);
    EXPECT_EQ(Thread::ThreadResult_DeadLock, 5u);
    EXPECT_EQ(Thread::ThreadResult_NotAlive, 6u);
}

// The conversion is needed because the numbers differ: on Linux SCHED_OTHER is 0, which is the
// value of Policy_Fifo. What has no counterpart on the other side becomes the time-sharing policy.
TEST(ThreadPolicy, MapsBothWays) {
    struct Row {
        Thread::_PolicyType policy;
        int system;
    };
    Row const rows[] = {{Thread::Policy_Fifo, SCHED_FIFO},
                        {Thread::Policy_RoundRobin, SCHED_RR},
                        {Thread::Policy_Other, SCHED_OTHER}};
    for (Row const& row : rows) {
        EXPECT_EQ(Thread::getThreadPolicy(row.policy), row.system);
        EXPECT_EQ(Thread::getPolicy(row.system), row.policy);
    }
    EXPECT_EQ(Thread::getThreadPolicy(static_cast<Thread::_PolicyType>(7)), SCHED_OTHER);
    EXPECT_EQ(Thread::getPolicy(SCHED_BATCH), Thread::Policy_Other);
    EXPECT_EQ(Thread::getPolicy(SCHED_IDLE), Thread::Policy_Other);
}

// A level lies (level - 1) quarter steps above the minimum, for example High at 10 + 3 * 8 = 34.
TEST(ThreadPriority, LevelsSpreadOverTheRange) {
    struct Row {
        SINT32 priority;
        int expected;
    };
    // Out-of-range level values behave as the middle one.
    Row const rows[] = {{Thread::Priority_Lowest, 10}, {Thread::Priority_Low, 18},   {Thread::Priority_Middle, 26},
                        {Thread::Priority_High, 34},   {Thread::Priority_Highest, 42}, {0, 26},
                        {6, 26},                       {-3, 26}};
    for (Row const& row : rows)
        EXPECT_EQ(Thread::getThreadPriority(Range32, static_cast<Thread::_PriorityType>(row.priority), 0),
                  row.expected)
            << "level " << row.priority;
}

// Middle with -7 is 26 - 7 = 19; with 100 it would be 126 and stops at the maximum of 42.
TEST(ThreadPriority, OffsetIsAddedAndClamped) {
    EXPECT_EQ(Thread::getThreadPriority(Range32, Thread::Priority_Middle, -7), 19);
    EXPECT_EQ(Thread::getThreadPriority(Range32, Thread::Priority_Middle, 100), 42);
    EXPECT_EQ(Thread::getThreadPriority(Range32, Thread::Priority_Lowest, -1), 10);
    EXPECT_EQ(Thread::getThreadPriority(Range32, Thread::Priority_Highest, 1), 42);
    // 42 + INT32_MAX doesn't fit into 32 bits, so the sum must not be formed in a way that wraps
    // to a negative number and clamps to the minimum.
    EXPECT_EQ(Thread::getThreadPriority(Range32, Thread::Priority_Highest, INT32_MAX), 42);
    EXPECT_EQ(Thread::getThreadPriority(Range32, Thread::Priority_Lowest, INT32_MIN), 10);
}

// A priority between two levels reads as the upper one with a negative offset: 11 lies above
// Lowest at 10 and becomes Low at 18 with -7.
TEST(ThreadPriority, ReadsBackAsUpperLevelWithSignedOffset) {
    struct Row {
        int above;
        Thread::_PriorityType level;
        int offset;
    };
    Row const rows[] = {{0, Thread::Priority_Lowest, 0},   {1, Thread::Priority_Low, -7},
                        {8, Thread::Priority_Low, 0},      {9, Thread::Priority_Middle, -7},
                        {16, Thread::Priority_Middle, 0},  {17, Thread::Priority_High, -7},
                        {24, Thread::Priority_High, 0},    {25, Thread::Priority_Highest, -7},
                        {32, Thread::Priority_Highest, 0}};
    for (Row const& row : rows) {
        // A value that no row expects, so an offset left unwritten shows up.
        int offset = 12345;
        EXPECT_EQ(Thread::getPriority(Range32, Range32.min + row.above, offset), row.level) << "min+" << row.above;
        EXPECT_EQ(offset, row.offset) << "min+" << row.above;
    }
}

// The span of 3 divided by 4 is 0 in integers, so all five levels fall on 5. The minimum reads as
// Lowest, and anything above it as Highest with its distance, which gives the same priority when
// converted back.
TEST(ThreadPriority, QuarterZeroReadsAsHighestWithDistance) {
    Thread::PriorityRange const narrow{5, 8};
    int offset = -1;
    EXPECT_EQ(Thread::getPriority(narrow, 5, offset), Thread::Priority_Lowest);
    EXPECT_EQ(offset, 0);
    for (int d = 1; d <= 3; ++d) {
        EXPECT_EQ(Thread::getPriority(narrow, 5 + d, offset), Thread::Priority_Highest);
        EXPECT_EQ(offset, d);
    }
}

TEST(ThreadPriority, ReadBackRoundTripsEveryPriority) {
    // The ranges include spans that 4 doesn't divide. For 0 to 5 the step is 1 and Highest is 4,
    // so 5 can only be expressed as Highest with +1; for 1 to 99 the step is 24 and Highest is 97,
    // so 98 and 99 take +1 and +2.
    Thread::PriorityRange const ranges[] = {{1, 99}, {0, 0}, {-20, 19}, {10, 42}, {0, 3}, {0, 5}};
    for (auto const& range : ranges) {
        for (int p = range.min; p <= range.max; ++p) {
            int offset = 0;
            Thread::_PriorityType level = Thread::getPriority(range, p, offset);
            EXPECT_EQ(Thread::getThreadPriority(range, level, offset), p) << range.min << ".." << range.max;
        }
    }
}

TEST(ThreadPriority, SystemFormsUseThePolicyRange) {
    int const fifoMin = sched_get_priority_min(SCHED_FIFO);
    int const fifoMax = sched_get_priority_max(SCHED_FIFO);
    EXPECT_EQ(Thread::getThreadPriority(SCHED_FIFO, Thread::Priority_Lowest, 0), fifoMin);
    // The division drops the remainder, so the highest level may lie below the maximum and an
    // offset is needed to reach it. With a range of 1 to 99, top is 97 and the maximum reads back
    // with offset 2.
    int const top = fifoMin + 4 * ((fifoMax - fifoMin) / 4);
    EXPECT_EQ(Thread::getThreadPriority(SCHED_FIFO, Thread::Priority_Highest, 0), top);
    EXPECT_EQ(Thread::getThreadPriority(SCHED_FIFO, Thread::Priority_Highest, 1000), fifoMax);
    int offset = 99;
    EXPECT_EQ(Thread::getPriority(SCHED_FIFO, fifoMax, offset), Thread::Priority_Highest);
    EXPECT_EQ(offset, fifoMax - top);
    // The time-sharing policy has one priority.
    EXPECT_EQ(Thread::getThreadPriority(SCHED_OTHER, Thread::Priority_Highest, 5), 0);
    EXPECT_EQ(Thread::getPriority(SCHED_OTHER, 0, offset), Thread::Priority_Lowest);
    EXPECT_EQ(offset, 0);
}

TEST(Thread, UnboundObjectRefusesWithNotAlive) {
    LogCapture log;
    Thread thread;
    EXPECT_FALSE(thread.isAlive());
    EXPECT_EQ(thread.getPolicy(), Thread::Policy_Other);
    EXPECT_EQ(thread.getPriority(), Thread::Priority_Middle);
    EXPECT_EQ(thread.getPriorityOffset(), 0);
    // With no thread bound, the request is refused before anything is stored, so the getters keep
    // their defaults.
    EXPECT_EQ(thread.change(Thread::Policy_Fifo, Thread::Priority_High, 3), Thread::ThreadResult_NotAlive);
    EXPECT_EQ(thread.getPolicy(), Thread::Policy_Other);
    EXPECT_EQ(thread.getPriority(), Thread::Priority_Middle);
    EXPECT_EQ(thread.getPriorityOffset(), 0);
    // Points the variable at itself as a mark that a refused join() must leave untouched.
    void* result = &result;
    EXPECT_EQ(thread.join(&result), Thread::ThreadResult_NotAlive);
    EXPECT_EQ(result, &result);
    EXPECT_EQ(thread.cancel(), Thread::ThreadResult_NotAlive);
    EXPECT_TRUE(log.lines().empty());
}

TEST(Thread, JoinsOnceThenIsNotAlive) {
    Scheduling seen;
    Thread thread(&recordScheduling, &seen);
    ASSERT_TRUE(thread.isAlive());
    void* result = nullptr;
    EXPECT_EQ(thread.join(&result), Thread::ThreadResult_Success);
    EXPECT_EQ(result, &seen);
    EXPECT_FALSE(thread.isAlive());
    // A successful join unbinds the object, so the system handle, which is no longer valid, isn't
    // used a second time.
    EXPECT_EQ(thread.join(&result), Thread::ThreadResult_NotAlive);
    EXPECT_EQ(thread.cancel(), Thread::ThreadResult_NotAlive);
    EXPECT_EQ(thread.join(nullptr), Thread::ThreadResult_NotAlive);
}

// Without a policy argument the thread takes over its creator's scheduling. The object stores what
// it read from the new thread, so the getters still answer after the join.
TEST(Thread, InheritedSchedulingIsReadBack) {
    Scheduling const mine = currentScheduling();
    Scheduling seen;
    Thread thread(&recordScheduling, &seen);
    ASSERT_TRUE(thread.isAlive());
    ASSERT_EQ(thread.join(nullptr), Thread::ThreadResult_Success);
    EXPECT_EQ(seen.policy, mine.policy);
    EXPECT_EQ(seen.priority, mine.priority);
    int offset = 0;
    EXPECT_EQ(thread.getPolicy(), Thread::getPolicy(mine.policy));
    EXPECT_EQ(thread.getPriority(), Thread::getPriority(mine.policy, mine.priority, offset));
    EXPECT_EQ(thread.getPriorityOffset(), offset);
}

TEST(Thread, TimeSharingThreadStartsAtEveryLevel) {
    // 0 and 6 lie just outside the five levels. The object returns them as given, while the
    // conversion treats them as the middle level.
    for (SINT32 level = 0; level <= 6; ++level) {
        for (int offset : {-50, 0, 50}) {
            Scheduling seen;
            auto priority = static_cast<Thread::_PriorityType>(level);
            Thread thread(&recordScheduling, &seen, Thread::Policy_Other, priority, offset);
            ASSERT_TRUE(thread.isAlive()) << "level " << level << " offset " << offset;
            EXPECT_EQ(thread.getPolicy(), Thread::Policy_Other);
            EXPECT_EQ(thread.getPriority(), priority);
            EXPECT_EQ(thread.getPriorityOffset(), offset);
            ASSERT_EQ(thread.join(nullptr), Thread::ThreadResult_Success);
            EXPECT_EQ(seen.policy, SCHED_OTHER);
            // The time-sharing range on Linux is the single value 0, so clamping absorbs any level
            // and offset.
            EXPECT_EQ(seen.priority, 0);
        }
    }
}

TEST(Thread, RealTimeThreadFollowsWhatTheSystemAllows) {
    bool const permitted = fifoPermitted();
    LogCapture log;
    Scheduling seen;
    Thread thread(&recordScheduling, &seen, Thread::Policy_Fifo, Thread::Priority_Middle, -2);
    // Both outcomes are valid. A system that refuses must leave an object without a thread and a
    // log of two lines, the place and then the message; there is no silent fallback to another
    // policy.
    if (permitted) {
        ASSERT_TRUE(thread.isAlive());
        ASSERT_EQ(thread.join(nullptr), Thread::ThreadResult_Success);
        EXPECT_EQ(seen.policy, SCHED_FIFO);
        EXPECT_EQ(seen.priority, Thread::getThreadPriority(SCHED_FIFO, Thread::Priority_Middle, -2));
        EXPECT_TRUE(log.lines().empty());
    } else {
        EXPECT_FALSE(thread.isAlive());
        EXPECT_EQ(seen.policy, -1); // the routine never ran
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[1], "pthread_create failed.\n");
    }
}

namespace {

// Exit codes of the unprivileged child below.
enum ChildCode {
    ChildPassed = 0,
    ChildSkipped = 77,
    // The codes after this count on from 10, so an exit status of 13 in a failed run is
    // ChildChangeResult.
    ChildStarted = 10,
    ChildRoutineRan,
    ChildCreateLog,
    ChildChangeResult,
    ChildChangeLog,
    ChildChangeStored,
    ChildSchedulingChanged,
};

// Works through the refusal step by step and returns the code of the first check that fails. It
// changes limits and user ids for good, so it must run in a process that can be thrown away.
int unprivilegedFifoChecks() {
    rlimit none{0, 0};
    if (setrlimit(RLIMIT_RTPRIO, &none) != 0) return ChildSkipped;
    // Root isn't bound by the limit set above, so the user has to change too. The group goes
    // first, because the right to change it is lost together with the root user.
    if (geteuid() == 0 && (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0))
        return ChildSkipped;
    // Asks the system instead of trusting the two steps above; where the right is still there, the
    // refusal can't be tested.
    if (fifoPermitted()) return ChildSkipped;

    LogCapture log;
    Scheduling seen;
    {
        Thread thread(&recordScheduling, &seen, Thread::Policy_Fifo, Thread::Priority_High, 0);
        if (thread.isAlive()) return ChildStarted;
    }
    if (seen.policy != -1) return ChildRoutineRan;
    std::string const createPrefix = "utilsrv/Thread:";
    std::string const createSignature =
        "[UtilSrv_tollan::Thread::Thread(void* (*)(void*), void*, UtilSrv_tollan::Thread::_PolicyType, "
        "UtilSrv_tollan::Thread::_PriorityType, int)] ";
    // The first line names the source place and the constructor's full signature, so a change of
    // its parameters has to be repeated in the expected text.
    if (log.lines().size() != 2 || log.lines()[0].rfind(createPrefix, 0) != 0 ||
        log.lines()[0].find(createSignature) == std::string::npos || log.lines()[1] != "pthread_create failed.\n")
        return ChildCreateLog;

    Scheduling const before = currentScheduling();
    Thread self;
    self.attach();
    if (self.change(Thread::Policy_Fifo, Thread::Priority_Highest, -1) != Thread::ThreadResult_Failure)
        return ChildChangeResult;
    std::string const changeSignature =
        "[UtilSrv_tollan::Thread::_ThreadResult UtilSrv_tollan::Thread::change(UtilSrv_tollan::Thread::_PolicyType, "
        "UtilSrv_tollan::Thread::_PriorityType, int)] ";
    // The log isn't cleared between steps, so the two lines of the failed change follow at index 2
    // and 3.
    if (log.lines().size() != 4 || log.lines()[2].find(changeSignature) == std::string::npos ||
        log.lines()[3] != "pthread_setschedparam failed.\n")
        return ChildChangeLog;
    // A refused change on a bound thread still stores the requested values, unlike one on an
    // unbound object. The getters then give the request, not the scheduling in force, which the
    // next check reads from the system.
    if (self.getPolicy() != Thread::Policy_Fifo || self.getPriority() != Thread::Priority_Highest ||
        self.getPriorityOffset() != -1)
        return ChildChangeStored;
    Scheduling const after = currentScheduling();
    if (after.policy != before.policy || after.priority != before.priority) return ChildSchedulingChanged;
    self.detach();
    return ChildPassed;
}

} // namespace

TEST(Thread, RealTimeRefusedWithoutPermissionFailsCleanly) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit() ends the child without the exit handlers and destructors copied from the parent, and
    // keeps it from going on with the remaining tests.
    if (child == 0) _exit(unprivilegedFifoChecks());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == ChildSkipped) GTEST_SKIP() << "cannot drop the right to real-time scheduling here";
    EXPECT_EQ(WEXITSTATUS(status), ChildPassed);
}

namespace {

// Filled by the thread and checked after it has ended. The results start as failures, so a step
// that never ran can't pass.
struct AttachRecord {
    Scheduling initial;
    Thread::_PolicyType policy = Thread::Policy_Other;
    Thread::_PriorityType priority = Thread::Priority_Middle;
    int offset = 0;
    Thread::_ThreadResult lowered = Thread::ThreadResult_Failure;
    Scheduling whileLowered;
    Thread::_ThreadResult restored = Thread::ThreadResult_Failure;
    Scheduling afterRestore;
};

// Has the signature of a routine but acts on whichever thread calls it: one test calls it
// directly, the other starts a thread with it.
void* attachLowerRestore(void* arg) {
    auto& record = *static_cast<AttachRecord*>(arg);
    record.initial = currentScheduling();
    Thread self;
    // Binds the object to the calling thread and reads its current scheduling, which the three
    // getters then give back.
    self.attach();
    record.policy = self.getPolicy();
    record.priority = self.getPriority();
    record.offset = self.getPriorityOffset();
    record.lowered = self.change(Thread::Policy_Other, Thread::Priority_Lowest, 0);
    record.whileLowered = currentScheduling();
    // Level and offset together stand for the exact priority, so passing back the values read
    // after attach() restores it without loss.
    record.restored = self.change(record.policy, record.priority, record.offset);
    record.afterRestore = currentScheduling();
    self.detach();
    return nullptr;
}

void expectLowerRestore(AttachRecord const& record) {
    EXPECT_EQ(record.lowered, Thread::ThreadResult_Success);
    EXPECT_EQ(record.whileLowered.policy, SCHED_OTHER);
    EXPECT_EQ(record.whileLowered.priority, sched_get_priority_min(SCHED_OTHER));
    EXPECT_EQ(record.restored, Thread::ThreadResult_Success);
    EXPECT_EQ(record.afterRestore.policy, record.initial.policy);
    EXPECT_EQ(record.afterRestore.priority, record.initial.priority);
}

} // namespace

TEST(Thread, AttachLowerAndRestoreOnTimeSharingThread) {
    AttachRecord record;
    attachLowerRestore(&record);
    EXPECT_EQ(record.policy, Thread::Policy_Other);
    expectLowerRestore(record);
}

TEST(Thread, AttachLowerAndRestoreOnRealTimeThread) {
    // Permission is needed twice: to start the thread, and to climb back to real-time from the
    // lowered state.
    if (!fifoPermitted()) GTEST_SKIP() << "real-time scheduling is not permitted here";
    AttachRecord record;
    Thread thread(&attachLowerRestore, &record, Thread::Policy_Fifo, Thread::Priority_High, 3);
    ASSERT_TRUE(thread.isAlive());
    ASSERT_EQ(thread.join(nullptr), Thread::ThreadResult_Success);
    EXPECT_EQ(record.initial.policy, SCHED_FIFO);
    EXPECT_EQ(record.initial.priority, Thread::getThreadPriority(SCHED_FIFO, Thread::Priority_High, 3));
    // The level isn't compared because it can differ from the requested one. In a range of 1 to
    // 99, High with 3 is 76, which reads back as Highest with -21.
    EXPECT_EQ(record.policy, Thread::Policy_Fifo);
    expectLowerRestore(record);
}

TEST(Thread, JoiningItselfIsDeadLock) {
    LogCapture log;
    Thread self;
    self.attach();
    ASSERT_TRUE(self.isAlive());
    // The system detects that a thread waits for itself and returns an error instead of blocking.
    // The object is unbound all the same, so the next check finds it not alive.
    EXPECT_EQ(self.join(nullptr), Thread::ThreadResult_DeadLock);
    EXPECT_FALSE(self.isAlive());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "Dead Lock\n");
}

namespace {

// Raises its flag when its scope is left, which proves that the stack was unwound and the
// destructors of locals ran.
struct ScopeMark {
    Flag* flag;
    ~ScopeMark() { flag->raise(); }
};

void* exitFromInside(void* arg) {
    ScopeMark mark{static_cast<Flag*>(arg)};
    // Control doesn't come back from here, so the routine has no return statement and its value is
    // the one passed to exit().
    Thread::exit(reinterpret_cast<void*>(std::uintptr_t{0x1234}));
}

} // namespace

TEST(Thread, ExitUnwindsTheRoutineAndGivesItsValue) {
    Flag unwound;
    Thread thread(&exitFromInside, &unwound);
    ASSERT_TRUE(thread.isAlive());
    void* result = nullptr;
    ASSERT_EQ(thread.join(&result), Thread::ThreadResult_Success);
    EXPECT_EQ(result, reinterpret_cast<void*>(std::uintptr_t{0x1234}));
    // No waiting is needed, as the join above has already seen the thread end.
    EXPECT_TRUE(unwound.isRaised());
}

namespace {

// Raised by the thread's own end, after its stack has fully unwound.
struct ThreadEnd {
    Flag* flag = nullptr;
    ~ThreadEnd() {
        if (flag) flag->raise();
    }
};
// Each thread has its own copy, with a null flag until the routine sets it, so other threads end
// without raising anything.
thread_local ThreadEnd threadEnd;

// Shared with the blocked thread, which uses it up to its very end; the owner has to wait for
// ended before letting it go.
struct Blocked {
    int pipe[2] = {-1, -1};
    Flag started;
    Flag unwound;
    Flag ended;
};

void* blockUntilCancelled(void* arg) {
    auto& blocked = *static_cast<Blocked*>(arg);
    threadEnd.flag = &blocked.ended;
    ScopeMark mark{&blocked.unwound};
    // Raised last: once the test sees it, both end markers are in place, and a cancel that arrives
    // at any later moment is still recorded.
    blocked.started.raise();
    char byte;
    // Nobody writes to the pipe, so read() blocks, and it is a point where a cancel takes effect.
    // It returns 0 once the writing end is closed, which is the ordinary way out.
    while (read(blocked.pipe[0], &byte, 1) != 0) {
    }
    return nullptr;
}

class BlockedThread : public ::testing::Test {
protected:
    Blocked blocked;
    void SetUp() override { ASSERT_EQ(pipe(blocked.pipe), 0); }
    void TearDown() override {
        close(blocked.pipe[0]);
        close(blocked.pipe[1]);
    }
};

} // namespace

TEST_F(BlockedThread, CancelEndsTheThreadThroughItsRoutine) {
    Thread thread(&blockUntilCancelled, &blocked);
    ASSERT_TRUE(thread.isAlive());
    ASSERT_TRUE(blocked.started.waitFor());
    EXPECT_EQ(thread.cancel(), Thread::ThreadResult_Success);
    EXPECT_FALSE(thread.isAlive());
    // cancel() has already given up the thread, so the end can't be awaited with join(); the flags
    // take over that part.
    EXPECT_EQ(thread.join(nullptr), Thread::ThreadResult_NotAlive);
    EXPECT_TRUE(blocked.unwound.waitFor());
    // Also protects the fixture: the pipe and the flags must not disappear while the thread is
    // still using them.
    EXPECT_TRUE(blocked.ended.waitFor());
}

// An object that started its thread and is still bound cancels it when destroyed.
TEST_F(BlockedThread, DestructorCancelsAStartedThread) {
    {
        Thread thread(&blockUntilCancelled, &blocked);
        ASSERT_TRUE(thread.isAlive());
        ASSERT_TRUE(blocked.started.waitFor());
    }
    EXPECT_TRUE(blocked.unwound.waitFor());
    EXPECT_TRUE(blocked.ended.waitFor());
}

TEST(Thread, DestroyingAnAttachedObjectLeavesTheThreadRunning) {
    bool survived = false;
    std::thread helper([&survived] {
        {
            Thread self;
            self.attach();
        }
        // Carries out a cancel request that is pending. Had the destructor of the attached object
        // sent one, the thread would end here and survived would stay false.
        pthread_testcancel();
        survived = true;
    });
    helper.join();
    EXPECT_TRUE(survived);
}

namespace {

void* throwing(void*) { throw std::runtime_error("routine failed"); }

} // namespace

TEST(Thread, ExceptionInRoutineEndsOnlyThatThread) {
    LogCapture log;
    Thread thread(&throwing, nullptr);
    ASSERT_TRUE(thread.isAlive());
    // Holds a non-null value beforehand, so the null checked below must have been written by
    // join().
    void* result = &result;
    // The exception is caught inside the thread and logged, so the process goes on and the join
    // counts as a normal end with a null value.
    EXPECT_EQ(thread.join(&result), Thread::ThreadResult_Success);
    EXPECT_EQ(result, nullptr);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[1], "uncaught exception in thread routine.\n");
}

TEST(Thread, DetachUnbindsWithoutStoppingTheThread) {
    Blocked blocked;
    ASSERT_EQ(pipe(blocked.pipe), 0);
    {
        Thread thread(&blockUntilCancelled, &blocked);
        ASSERT_TRUE(thread.isAlive());
        // After this the object has no claim on the thread, and its destructor at the end of the
        // block doesn't cancel it.
        thread.detach();
        EXPECT_FALSE(thread.isAlive());
        EXPECT_EQ(thread.cancel(), Thread::ThreadResult_NotAlive);
        EXPECT_EQ(thread.join(nullptr), Thread::ThreadResult_NotAlive);
    }
    ASSERT_TRUE(blocked.started.waitFor());
    EXPECT_FALSE(blocked.unwound.isRaised());
    close(blocked.pipe[1]); // end of file lets the routine return
    // The reading end may be closed only after this, because the routine reads from it until it
    // ends.
    EXPECT_TRUE(blocked.ended.waitFor());
    EXPECT_TRUE(blocked.unwound.isRaised());
    close(blocked.pipe[0]);
}

// A null routine is treated like a refusal by the system: the same two log lines, an unbound
// object and getters at their defaults.
TEST(Thread, MissingRoutineIsACreationFailure) {
    LogCapture log;
    Thread thread(nullptr, nullptr);
    EXPECT_FALSE(thread.isAlive());
    EXPECT_EQ(thread.getPolicy(), Thread::Policy_Other);
    EXPECT_EQ(thread.getPriority(), Thread::Priority_Middle);
    EXPECT_EQ(thread.getPriorityOffset(), 0);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].rfind("utilsrv/Thread:", 0), 0u);
    // The signature has two parameters, as this is the constructor that inherits scheduling.
    EXPECT_NE(log.lines()[0].find(" [UtilSrv_tollan::Thread::Thread(void* (*)(void*), void*)] "), std::string::npos);
    EXPECT_EQ(log.lines()[1], "pthread_create failed.\n");
    EXPECT_EQ(thread.join(nullptr), Thread::ThreadResult_NotAlive);
}

namespace {

struct InheritRecord {
    Scheduling seen;
    bool alive = false;
    Thread::_PolicyType policy = Thread::Policy_Other;
    Thread::_PriorityType priority = Thread::Priority_Middle;
    int offset = 0;
};

// Runs on the outer thread, so the inner one inherits the outer's scheduling and not that of the
// test.
void* createInheriting(void* arg) {
    auto& record = *static_cast<InheritRecord*>(arg);
    Thread inner(&recordScheduling, &record.seen);
    record.alive = inner.isAlive();
    record.policy = inner.getPolicy();
    record.priority = inner.getPriority();
    record.offset = inner.getPriorityOffset();
    // The inner thread writes into the record, so it has to finish before the outer one ends and
    // the test reads it.
    inner.join(nullptr);
    return nullptr;
}

} // namespace

TEST(Thread, RealTimeSchedulingIsInheritedAndReadBack) {
    if (!fifoPermitted()) GTEST_SKIP() << "real-time scheduling is not permitted here";
    InheritRecord record;
    Thread outer(&createInheriting, &record, Thread::Policy_Fifo, Thread::Priority_Low, 2);
    ASSERT_TRUE(outer.isAlive());
    ASSERT_EQ(outer.join(nullptr), Thread::ThreadResult_Success);
    ASSERT_TRUE(record.alive);
    EXPECT_EQ(record.seen.policy, SCHED_FIFO);
    EXPECT_EQ(record.seen.priority, Thread::getThreadPriority(SCHED_FIFO, Thread::Priority_Low, 2));
    EXPECT_EQ(record.policy, Thread::Policy_Fifo);
    // In a range of 1 to 99, Low with 2 is 25 + 2 = 27, which lies below Middle at 49 and is
    // stored as Middle with -22.
    EXPECT_EQ(record.priority, Thread::Priority_Middle); // above Low's base: the upper level
    EXPECT_EQ(Thread::getThreadPriority(SCHED_FIFO, record.priority, record.offset), record.seen.priority);
}
