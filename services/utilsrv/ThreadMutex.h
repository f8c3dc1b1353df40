#pragma once
// A plain (non-recursive) POSIX mutex. The object's address is the mutex's address.
#include <pthread.h>

namespace UtilSrv_tollan {

class ThreadMutex {
public:
    ThreadMutex();
    ~ThreadMutex();
    ThreadMutex(ThreadMutex const&) = delete;
    ThreadMutex& operator=(ThreadMutex const&) = delete;

    // The system's result: 0 on success.
    int lock();
    int unlock();
    // True when the mutex was free and the caller now holds it; never blocks.
    bool tryLock();
    pthread_mutex_t* getMutex() { return &mutex_; }

private:
    pthread_mutex_t mutex_;
};

// Holds a lock for one scope, so every path (errors included) releases it.
template <class Lockable>
class ThreadLockGuard {
public:
    explicit ThreadLockGuard(Lockable& lockable) : lockable_(lockable) { lockable_.lock(); }
    ~ThreadLockGuard() { lockable_.unlock(); }
    ThreadLockGuard(ThreadLockGuard const&) = delete;
    ThreadLockGuard& operator=(ThreadLockGuard const&) = delete;

private:
    Lockable& lockable_;
};

} // namespace UtilSrv_tollan
