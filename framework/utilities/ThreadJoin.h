#pragma once
// The join of a QThread as the thread sanitizer sees it. Qt is not instrumented:
// QThread::wait returning says nothing to the tool, so everything a finished
// thread wrote looks racy to the thread that joined it and then reads or deletes
// its members. The thread classes open a TRunScope at the top of run() and join
// with Tollan_Threads::join; in other builds both are plain Qt. Objects passed
// through Qt's event queue are handed over the same way (publish, takeOver).
#include <QDeadlineTimer>
#include <QThread>

#include "framework/utilities/ThreadHandOver.h"

namespace Tollan_Threads {

// Held for the whole of run(): its end publishes the thread's writes to the joiner.
class TRunScope {
public:
    explicit TRunScope(QThread* thread) : m_thread(thread) {}
    ~TRunScope() {
#if defined(__SANITIZE_THREAD__)
        __tsan_release(m_thread);
#endif
    }
    TRunScope(const TRunScope&) = delete;
    TRunScope& operator=(const TRunScope&) = delete;

private:
    QThread* m_thread;
};

// QThread::wait; when the thread has finished, its writes are the joiner's.
inline bool join(QThread* thread, QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever)) {
    bool const joined = thread->wait(deadline);
#if defined(__SANITIZE_THREAD__)
    if (joined) __tsan_acquire(thread);
#endif
    return joined;
}

inline bool join(QThread* thread, unsigned long milliseconds) {
    return join(thread, QDeadlineTimer(qint64(milliseconds)));
}

} // namespace Tollan_Threads
