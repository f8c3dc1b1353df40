/*
 * Runs a start routine on a POSIX thread and maps between the system's scheduling values and five
 * priority levels plus an offset. Both starting constructors fill a pthread attribute object and
 * go through start(), which hands a heap copy of routine and argument to threadEntry. Two flags
 * carry the state: alive_ lets change, join and cancel act on thread_, and started_ says that this
 * object still has to join or detach it. They change separately, so a cancelled thread is not
 * alive here and yet still gets detached.
 */
#include "services/utilsrv/Thread.h"

#include "services/events/UDebug.h"

#include <cerrno>
#include <cxxabi.h>
#include <memory>
#include <sched.h>

namespace UtilSrv_tollan {

namespace {

constexpr char const* SourcePath = "utilsrv/Thread";
constexpr char const* SignatureExplicit =
    "UtilSrv_tollan::Thread::Thread(void* (*)(void*), void*, UtilSrv_tollan::Thread::_PolicyType, "
    "UtilSrv_tollan::Thread::_PriorityType, int)";
constexpr char const* SignatureInherit = "UtilSrv_tollan::Thread::Thread(void* (*)(void*), void*)";
constexpr char const* SignatureChange =
    "UtilSrv_tollan::Thread::_ThreadResult UtilSrv_tollan::Thread::change(UtilSrv_tollan::Thread::_PolicyType, "
    "UtilSrv_tollan::Thread::_PriorityType, int)";

void logAt(int line, char const* signature, char const* message) {
    UDebug::dumpError("%s:%d [%s] ", SourcePath, line, signature);
    UDebug::dumpError("%s", message);
}

struct Start {
    Thread::StartRoutine fn;
    void* arg;
};

// Keeps exceptions from crossing the thread boundary. Cancellation and exit()
// unwind with a forced-unwind exception that must travel on to the thread's end.
// That exception carries no object, so the null check must not look at its handler.
__attribute__((no_sanitize("null"))) void* threadEntry(void* p) {
    // Copied to the stack and freed before the routine runs, since a routine ended by cancellation
    // or exit() does not return here to free it.
    Start const start = *static_cast<Start*>(p);
    delete static_cast<Start*>(p);
    try {
        return start.fn(start.arg);
    } catch (abi::__forced_unwind&) {
        // Swallowing the forced unwind would make glibc abort the process.
        throw;
    } catch (...) {
        UDebug::dumpError("%s:%d [%s] ", SourcePath, __LINE__, "threadEntry");
        UDebug::dumpError("uncaught exception in thread routine.\n");
        return nullptr;
    }
}

class Attributes {
public:
    Attributes() { ok_ = pthread_attr_init(&attr_) == 0; }
    ~Attributes() {
        if (ok_) pthread_attr_destroy(&attr_);
    }
    Attributes(Attributes const&) = delete;
    Attributes& operator=(Attributes const&) = delete;
    bool ok() const { return ok_; }
    pthread_attr_t* get() { return &attr_; }

private:
    pthread_attr_t attr_;
    bool ok_ = false;
};

int levelIndex(Thread::_PriorityType priority) {
    switch (priority) {
    case Thread::Priority_Lowest: return 0;
    case Thread::Priority_Low: return 1;
    case Thread::Priority_High: return 3;
    case Thread::Priority_Highest: return 4;
    default: return 2;
    }
}

} // namespace

Thread::Thread() = default;

Thread::Thread(StartRoutine fn, void* arg) {
    Attributes attr;
    if (attr.ok() && pthread_attr_setinheritsched(attr.get(), PTHREAD_INHERIT_SCHED) == 0 &&
        start(fn, arg, attr.get())) {
        // A thread that has already ended cannot be asked; it had what it inherited from us.
        if (!readScheduling(thread_)) readScheduling(pthread_self());
        alive_ = true;
        return;
    }
    logAt(__LINE__, SignatureInherit, "pthread_create failed.\n");
}

Thread::Thread(StartRoutine fn, void* arg, _PolicyType policy, _PriorityType priority, int offset)
    : policy_(policy), priority_(priority), priorityOffset_(offset) {
    int const systemPolicy = getThreadPolicy(policy);
    sched_param param{};
    param.sched_priority = getThreadPriority(systemPolicy, priority, offset);
    Attributes attr;
    // Without PTHREAD_EXPLICIT_SCHED the policy and priority in the attributes would be ignored in
    // favour of the creator's. The chain stops at the first failing call, so no thread starts with
    // half of its settings.
    if (attr.ok() && pthread_attr_setinheritsched(attr.get(), PTHREAD_EXPLICIT_SCHED) == 0 &&
        pthread_attr_setschedpolicy(attr.get(), systemPolicy) == 0 &&
        pthread_attr_setschedparam(attr.get(), &param) == 0 && start(fn, arg, attr.get())) {
        alive_ = true;
        return;
    }
    logAt(__LINE__, SignatureExplicit, "pthread_create failed.\n");
}

// An attached thread has started_ false and is left alone. Cancelling is a request, so the thread
// may still run for a while after this object is gone.
Thread::~Thread() {
    if (alive_ && started_) cancel();
    releaseStarted();
}

bool Thread::start(StartRoutine fn, void* arg, pthread_attr_t const* attr) {
    if (!fn) return false;
    auto routine = std::make_unique<Start>(Start{fn, arg});
    // On failure the unique_ptr still frees the copy. On success the new thread may already have
    // deleted it, and release() merely forgets the pointer.
    if (pthread_create(&thread_, attr, &threadEntry, routine.get()) != 0) return false;
    routine.release(); // the new thread owns it now
    started_ = true;
    return true;
}

// A started thread that nobody will join is detached so that its resources
// are reclaimed when it ends.
void Thread::releaseStarted() {
    if (started_) pthread_detach(thread_);
    started_ = false;
}

// Leaves the three fields untouched when the system call fails, so the constructor can try another
// thread.
bool Thread::readScheduling(pthread_t thread) {
    int systemPolicy = SCHED_OTHER;
    sched_param param{};
    if (pthread_getschedparam(thread, &systemPolicy, &param) != 0) return false;
    int offset = 0;
    policy_ = getPolicy(systemPolicy);
    priority_ = getPriority(systemPolicy, param.sched_priority, offset);
    priorityOffset_ = offset;
    return true;
}

void Thread::attach() {
    // Must come before thread_ is overwritten, or the handle of an earlier started thread would be
    // lost undetached.
    releaseStarted();
    thread_ = pthread_self();
    readScheduling(thread_);
    alive_ = true;
}

Thread::_ThreadResult Thread::change(_PolicyType policy, _PriorityType priority, int offset) {
    if (!alive_) return ThreadResult_NotAlive;
    // Stored unclamped and before the system call, so the getters report the request, not what the
    // system applied.
    policy_ = policy;
    priority_ = priority;
    priorityOffset_ = offset;
    int const systemPolicy = getThreadPolicy(policy);
    sched_param param{};
    param.sched_priority = getThreadPriority(systemPolicy, priority, offset);
    if (pthread_setschedparam(thread_, systemPolicy, &param) != 0) {
        logAt(__LINE__, SignatureChange, "pthread_setschedparam failed.\n");
        return ThreadResult_Failure;
    }
    return ThreadResult_Success;
}

Thread::_ThreadResult Thread::join(void** result) {
    if (!alive_) return ThreadResult_NotAlive;
    // Cleared before the call, so a later join or cancel returns ThreadResult_NotAlive even when
    // this one fails.
    alive_ = false;
    int const rc = pthread_join(thread_, result);
    switch (rc) {
    case 0:
        started_ = false;
        return ThreadResult_Success;
    case ESRCH:
        started_ = false;
        return ThreadResult_NoSuchThread;
    case EINVAL:
        // started_ stays set here and in the cases below, so the destructor still detaches the
        // thread.
        UDebug::dumpError("InvalidValue\n");
        return ThreadResult_InvalidValue;
    case EDEADLK:
        UDebug::dumpError("Dead Lock\n");
        return ThreadResult_DeadLock;
    default:
        UDebug::dumpError("Unknown Error\n");
        return ThreadResult_Failure;
    }
}

Thread::_ThreadResult Thread::cancel() {
    if (!alive_) return ThreadResult_NotAlive;
    alive_ = false;
    int const rc = pthread_cancel(thread_);
    if (rc == 0) return ThreadResult_Success;
    if (rc == ESRCH) return ThreadResult_NotAlive;
    UDebug::dumpError("Unknown Error\n");
    return ThreadResult_Failure;
}

void Thread::exit(void* value) { pthread_exit(value); }

int Thread::getThreadPolicy(_PolicyType policy) {
    switch (policy) {
    case Policy_Fifo: return SCHED_FIFO;
    case Policy_RoundRobin: return SCHED_RR;
    default: return SCHED_OTHER;
    }
}

Thread::_PolicyType Thread::getPolicy(int systemPolicy) {
    switch (systemPolicy) {
    case SCHED_FIFO: return Policy_Fifo;
    case SCHED_RR: return Policy_RoundRobin;
    default: return Policy_Other;
    }
}

Thread::PriorityRange Thread::getPriorityRange(int systemPolicy) {
    int min = sched_get_priority_min(systemPolicy);
    int max = sched_get_priority_max(systemPolicy);
    if (min < 0 || max < min) min = max = 0; // unknown policy: a single priority
    return {min, max};
}

int Thread::getThreadPriority(int systemPolicy, _PriorityType priority, int offset) {
    return getThreadPriority(getPriorityRange(systemPolicy), priority, offset);
}

Thread::_PriorityType Thread::getPriority(int systemPolicy, int systemPriority, int& offset) {
    return getPriority(getPriorityRange(systemPolicy), systemPriority, offset);
}

// Levels sit a quarter of the range apart. With 1 to 99 the quarter is 98 / 4 = 24, so the levels
// give 1, 25, 49, 73 and 97; Highest with offset 5 would be 102 and is clamped to 99. The 64-bit
// arithmetic keeps extreme ranges and offsets from overflowing before the clamp.
int Thread::getThreadPriority(PriorityRange range, _PriorityType priority, int offset) {
    SINT64 const quarter = (SINT64(range.max) - range.min) / 4;
    SINT64 const value = range.min + levelIndex(priority) * quarter + offset;
    if (value < range.min) return range.min;
    if (value > range.max) return range.max;
    return static_cast<int>(value);
}

// Picks the lowest level at or above the value and expresses the rest as offset. In 1 to 99, 50
// gives d = 49, just over 2 * 24, hence High with offset 49 - 72 = -23, and getThreadPriority
// turns that back into 50. 99 lies above the top level and gives Highest with offset 2. In a range
// of 0 to 0 the value 0 reads back as Lowest, whatever level was requested.
Thread::_PriorityType Thread::getPriority(PriorityRange range, int systemPriority, int& offset) {
    SINT64 const quarter = (SINT64(range.max) - range.min) / 4;
    SINT64 const d = SINT64(systemPriority) - range.min;
    _PriorityType level = Priority_Lowest;
    if (d > 3 * quarter)
        level = Priority_Highest;
    else if (d > 2 * quarter)
        level = Priority_High;
    else if (d > quarter)
        level = Priority_Middle;
    else if (d > 0)
        level = Priority_Low;
    offset = static_cast<int>(d - levelIndex(level) * quarter);
    return level;
}

} // namespace UtilSrv_tollan
