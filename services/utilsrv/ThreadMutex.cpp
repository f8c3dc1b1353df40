/*
 * Wraps a pthread mutex with default attributes; a failed init is logged, while lock and unlock
 * hand the system's code to the caller.
 */
#include "services/utilsrv/ThreadMutex.h"

#include "services/events/UDebug.h"

#include <cstddef>
#include <type_traits>

namespace UtilSrv_tollan {

// In a standard-layout class the first member shares the object's address.
static_assert(std::is_standard_layout_v<ThreadMutex>, "the mutex must sit at the object's address");

ThreadMutex::ThreadMutex() {
    int rc = pthread_mutex_init(&mutex_, nullptr);
    if (rc != 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("pthread_mutex_init failed.\n");
    }
}

ThreadMutex::~ThreadMutex() { pthread_mutex_destroy(&mutex_); }

int ThreadMutex::lock() { return pthread_mutex_lock(&mutex_); }

int ThreadMutex::unlock() { return pthread_mutex_unlock(&mutex_); }

bool ThreadMutex::tryLock() { return pthread_mutex_trylock(&mutex_) == 0; }

} // namespace UtilSrv_tollan
