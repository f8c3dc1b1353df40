#pragma once
// A mutex with one condition: signal one waiter, wait without time-out. It keeps
// no state of its own; users keep their condition under the mutex and test it
// again after every return of wait().
#include "services/utilsrv/ThreadMutex.h"

#include <pthread.h>

namespace UtilSrv_tollan {

class ThreadSynchronization {
public:
    ThreadSynchronization();
    ~ThreadSynchronization();
    ThreadSynchronization(ThreadSynchronization const&) = delete;
    ThreadSynchronization& operator=(ThreadSynchronization const&) = delete;

    int lock() { return mutex_.lock(); }
    int unlock() { return mutex_.unlock(); }
    bool tryLock() { return mutex_.tryLock(); }

    // Wakes at most one waiter; lost when nobody waits.
    int sendSignal();
    // Call with the mutex held; it is released while blocked and held again on return.
    int wait();

private:
    ThreadMutex mutex_;
    pthread_cond_t condition_;
};

} // namespace UtilSrv_tollan
