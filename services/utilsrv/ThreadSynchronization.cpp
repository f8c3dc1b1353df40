#include "services/utilsrv/ThreadSynchronization.h"

#include "services/events/UDebug.h"

namespace UtilSrv_tollan {

ThreadSynchronization::ThreadSynchronization() {
    int rc = pthread_cond_init(&condition_, nullptr);
    if (rc != 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("pthread_cond_init failed.\n");
    }
}

// The condition goes first; the mutex member is destroyed after this body.
ThreadSynchronization::~ThreadSynchronization() { pthread_cond_destroy(&condition_); }

int ThreadSynchronization::sendSignal() { return pthread_cond_signal(&condition_); }

int ThreadSynchronization::wait() { return pthread_cond_wait(&condition_, mutex_.getMutex()); }

} // namespace UtilSrv_tollan
