#pragma once
// Holds the recursive API mutex for a scope when it exists: it lives only
// between initialize and terminate.
#include <mutex>

class ModelServiceApiLock {
public:
    explicit ModelServiceApiLock(std::recursive_mutex* mutex) : m_mutex(mutex) {
        if (m_mutex)
            m_mutex->lock();
    }
    ~ModelServiceApiLock() {
        if (m_mutex)
            m_mutex->unlock();
    }
    ModelServiceApiLock(const ModelServiceApiLock&) = delete;
    ModelServiceApiLock& operator=(const ModelServiceApiLock&) = delete;

private:
    std::recursive_mutex* m_mutex;
};
