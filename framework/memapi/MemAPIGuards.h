#pragma once
// Scope guards for the paired operations of the parameter-memory interface,
// so that every path, errors included, gives back what it took.
#include "IMemAPI.h"

// Holds the interface mutex (MAPI_lock) for a scope.
class TMemAPILocker {
public:
    explicit TMemAPILocker(const IMemAPI& api) : TMemAPILocker(&api) {}
    // Without an interface nothing is taken.
    explicit TMemAPILocker(const IMemAPI* api) : m_api(api), m_locked(api && api->MAPI_lock(true) == S_OK) {}
    ~TMemAPILocker() {
        if (m_locked)
            m_api->MAPI_lock(false);
    }
    TMemAPILocker(const TMemAPILocker&) = delete;
    TMemAPILocker& operator=(const TMemAPILocker&) = delete;

    // False when the interface had no mutex to take.
    bool locked() const { return m_locked; }

private:
    const IMemAPI* m_api;
    bool m_locked;
};

// Suspends notifications for a scope.
class TMemAPISuspender {
public:
    explicit TMemAPISuspender(const IMemAPI& api) : m_api(api) { m_api.MAPI_suspendNotifications(true); }
    ~TMemAPISuspender() { m_api.MAPI_suspendNotifications(false); }
    TMemAPISuspender(const TMemAPISuspender&) = delete;
    TMemAPISuspender& operator=(const TMemAPISuspender&) = delete;

private:
    const IMemAPI& m_api;
};
