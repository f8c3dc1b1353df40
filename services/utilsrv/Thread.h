#pragma once
// A POSIX thread with portable scheduling terms: a policy, one of five priority
// levels spread over the policy's range, and a signed offset from that level.
#include "tollan_types.h"

#include <pthread.h>

namespace UtilSrv_tollan {

class Thread {
public:
    enum _PolicyType : SINT32 {
        Policy_Fifo = 0,
        Policy_RoundRobin = 1,
        Policy_Other = 2,
    };
    enum _PriorityType : SINT32 {
        Priority_Lowest = 1,
        Priority_Low = 2,
        Priority_Middle = 3, // also any value outside 1 to 5
        Priority_High = 4,
        Priority_Highest = 5,
    };
    enum _ThreadResult : UINT32 {
        ThreadResult_Success = 1,
        ThreadResult_Failure = 2,
        ThreadResult_NoSuchThread = 3,
        ThreadResult_InvalidValue = 4,
        ThreadResult_DeadLock = 5,
        ThreadResult_NotAlive = 6,
    };

    // Lowest and highest system priority of a policy; the level mapping depends on nothing else.
    struct PriorityRange {
        int min;
        int max;
    };

    using StartRoutine = void* (*)(void*);

    // Not alive; meant for attach().
    Thread();
    // Inherits the creator's scheduling and reads it back.
    Thread(StartRoutine fn, void* arg);
    // Explicit scheduling.
    Thread(StartRoutine fn, void* arg, _PolicyType policy, _PriorityType priority, int offset);
    // Cancels a thread that this object started and that is still alive.
    ~Thread();
    Thread(Thread const&) = delete;
    Thread& operator=(Thread const&) = delete;

    void attach();
    void detach() { alive_ = false; }
    _ThreadResult change(_PolicyType policy, _PriorityType priority, int offset);
    _ThreadResult join(void** result);
    _ThreadResult cancel();
    [[noreturn]] static void exit(void* value);

    _PolicyType getPolicy() const { return policy_; }
    _PriorityType getPriority() const { return priority_; }
    int getPriorityOffset() const { return priorityOffset_; }
    bool isAlive() const { return alive_; }

    static int getThreadPolicy(_PolicyType policy);
    static int getThreadPriority(int systemPolicy, _PriorityType priority, int offset);
    static _PolicyType getPolicy(int systemPolicy);
    static _PriorityType getPriority(int systemPolicy, int systemPriority, int& offset);

    // The same mappings over a given range (what the system forms use with the policy's range).
    static PriorityRange getPriorityRange(int systemPolicy);
    static int getThreadPriority(PriorityRange range, _PriorityType priority, int offset);
    static _PriorityType getPriority(PriorityRange range, int systemPriority, int& offset);

private:
    bool start(StartRoutine fn, void* arg, pthread_attr_t const* attr);
    bool readScheduling(pthread_t thread);
    void releaseStarted();

    _PolicyType policy_ = Policy_Other;
    _PriorityType priority_ = Priority_Middle;
    SINT32 priorityOffset_ = 0;
    bool alive_ = false;
    pthread_t thread_{};
    // This object started thread_ and nobody has joined or detached it yet.
    bool started_ = false;
};

// The original's enums were 32-bit values in every record that carries them.
static_assert(sizeof(Thread::_PolicyType) == 4 && sizeof(Thread::_PriorityType) == 4 &&
              sizeof(Thread::_ThreadResult) == 4);

} // namespace UtilSrv_tollan
