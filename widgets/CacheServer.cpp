/*
 * Keeps one record per key under a mutex: the first candidate offered is stored, and later callers
 * with the same key get that record instead of their own.
 */
#include "widgets/CacheServer.h"

#include <QMutexLocker>

TCachedData::~TCachedData() = default;

TCacheServer_tollan::TCacheServer_tollan() = default;

TCacheServer_tollan::~TCacheServer_tollan() = default;

std::shared_ptr<TCachedData> TCacheServer_tollan::shareData(const QString& key,
                                                            const std::shared_ptr<TCachedData>& candidate) {
    if (!candidate)
        return nullptr;
    QMutexLocker locker(&m_mutex);
    std::shared_ptr<TCachedData> taken;
    const auto found = m_records.find(key);
    if (found != m_records.end()) {
        taken = found->second;
    } else {
        m_records.emplace(key, candidate);
        // Comes after emplace() has copied the key, as the parameter may refer to this very
        // string.
        candidate->key.clear();
        taken = candidate;
    }
    ++taken->useCount;
    return taken;
}

int TCacheServer_tollan::cachedCount() const {
    QMutexLocker locker(&m_mutex);
    return static_cast<int>(m_records.size());
}
