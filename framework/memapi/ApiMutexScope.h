#pragma once
// Holds the recursive API mutex for a scope when it exists: it lives only
// between initialize and terminate.
//
// A document's worth of changes enters the API dozens of times per value, each
// inside a scope that already holds the mutex; such a nested scope leaves the
// mutex alone. Each thread remembers the mutex its innermost locking scope took:
// that scope holds it until it ends, so a nested scope of the same mutex needs
// no lock of its own.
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
        t_innermost = m_mutex;
    }
    ~ApiMutexScope() {
        if (!m_mutex || m_nested)
            return;
        t_innermost = m_outer;
        m_mutex->unlock();
    }
    // Whether a scope of this thread holds the mutex as its innermost lock.
    static bool heldHere(const std::recursive_mutex* mutex) { return mutex && mutex == t_innermost; }

    ApiMutexScope(const ApiMutexScope&) = delete;
    ApiMutexScope& operator=(const ApiMutexScope&) = delete;

private:
    // Owned by the thread; set only while a scope of that thread holds it.
    // Initial-exec: every API call reads it, and a direct load spares a call into
    // the loader each time; one pointer with a constant initialiser fits the static
    // space the loader keeps for libraries opened later (the host opens the shell).
    static inline thread_local std::recursive_mutex* t_innermost [[gnu::tls_model("initial-exec")]] = nullptr;
    std::recursive_mutex* m_mutex;
    // The mutex the enclosing locking scope of this thread took.
    std::recursive_mutex* m_outer = nullptr;
    bool m_nested = false;
};
