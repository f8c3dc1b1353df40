#pragma once
// Holds the recursive API mutex for a scope when it exists: it lives only
// between initialize and terminate.
//
// A document's worth of changes enters the API dozens of times per value, each
// inside a scope that already holds the mutex; such a nested scope leaves the
// mutex alone. Each thread remembers its innermost locking scope: that scope
// holds its mutex until it ends, so a nested scope of the same mutex needs no
// lock of its own.
#include <mutex>

class ApiMutexScope {
public:
    explicit ApiMutexScope(std::recursive_mutex* mutex) : m_mutex(mutex) {
        if (!m_mutex)
            return;
        if (heldHere(m_mutex)) {
            m_nested = true;
            return;
        }
        m_mutex->lock();
        m_outer = t_innermost;
        t_innermost = this;
    }
    ~ApiMutexScope() {
        if (!m_mutex || m_nested)
            return;
        t_innermost = m_outer;
        m_mutex->unlock();
    }
    // Whether a scope of this thread holds the mutex as its innermost lock.
    static bool heldHere(const std::recursive_mutex* mutex) {
        return mutex && t_innermost && mutex == t_innermost->m_mutex;
    }

    ApiMutexScope(const ApiMutexScope&) = delete;
    ApiMutexScope& operator=(const ApiMutexScope&) = delete;

    // Lets go of every hold the scopes of this thread have on the mutex while it
    // lives, and takes them again at its end: a wait for work another thread
    // does under the mutex must not keep it. Scopes opened meanwhile lock for
    // themselves, as the thread then holds nothing.
    class Released {
    public:
        explicit Released(std::recursive_mutex* mutex) : m_mutex(mutex), m_innermost(t_innermost) {
            if (!m_mutex)
                return;
            for (const ApiMutexScope* scope = m_innermost; scope; scope = scope->m_outer)
                m_count += scope->m_mutex == m_mutex ? 1 : 0;
            t_innermost = nullptr;
            for (int i = 0; i < m_count; ++i)
                m_mutex->unlock();
        }
        ~Released() {
            if (!m_mutex)
                return;
            for (int i = 0; i < m_count; ++i)
                m_mutex->lock();
            t_innermost = m_innermost;
        }
        Released(const Released&) = delete;
        Released& operator=(const Released&) = delete;

    private:
        std::recursive_mutex* m_mutex;
        ApiMutexScope* m_innermost;
        int m_count = 0;
    };

private:
    // Owned by the thread; set only while a scope of that thread holds its mutex.
    // Initial-exec: every API call reads it, and a direct load spares a call into
    // the loader each time; one pointer with a constant initialiser fits the static
    // space the loader keeps for libraries opened later (the host opens the shell).
    static inline thread_local ApiMutexScope* t_innermost [[gnu::tls_model("initial-exec")]] = nullptr;
    std::recursive_mutex* m_mutex;
    // The enclosing locking scope of this thread.
    ApiMutexScope* m_outer = nullptr;
    bool m_nested = false;
};
