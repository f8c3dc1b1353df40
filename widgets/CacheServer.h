#pragma once
// Records that several widgets of one container can share by a key, so that
// identical widgets prepare their pictures once.
#include <QMutex>
#include <QString>

#include <map>
#include <memory>

// The base of a shareable record.
class TCachedData {
public:
    TCachedData() = default;
    virtual ~TCachedData();

    TCachedData(const TCachedData&) = delete;
    TCachedData& operator=(const TCachedData&) = delete;

    // Number of widgets that took the record from a cache server.
    int useCount = 0;
    // The sharing key; emptied once offered to a cache or when none applies.
    QString key;
};

// Mixed into a container widget; the widgets inside look for the nearest
// ancestor that is one. Records stay in the server once stored, for later
// widgets of the same key, and go with the server.
class TCacheServer_tollan {
public:
    TCacheServer_tollan();
    ~TCacheServer_tollan();

    TCacheServer_tollan(const TCacheServer_tollan&) = delete;
    TCacheServer_tollan& operator=(const TCacheServer_tollan&) = delete;

    // The record stored under key, or candidate, which is then stored under
    // it (and its key emptied). The record answered counts one more user.
    // Null for a null candidate.
    std::shared_ptr<TCachedData> shareData(const QString& key, const std::shared_ptr<TCachedData>& candidate);

    int cachedCount() const;

private:
    mutable QMutex m_mutex;
    std::map<QString, std::shared_ptr<TCachedData>> m_records;
};
