#pragma once
// Holds the recursive API mutex for a scope when it exists: it lives only
// between initialize and terminate.
#include <QRecursiveMutex>

class ModelServiceApiLock {
public:
    explicit ModelServiceApiLock(QRecursiveMutex* mutex) : m_mutex(mutex) {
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
    QRecursiveMutex* m_mutex;
};
