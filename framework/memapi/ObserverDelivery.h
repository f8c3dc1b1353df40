#pragma once
// Moves a notification that reached a proxy off the user-interface thread onto
// that thread: one marshalled delivery per proxy at a time, which reloads the
// current value when it runs.
#include "IMemAPI.h"

#include <QObject>
#include <QPointer>

// Lives from the posting of one delivery to its execution. The proxy's Qt
// object is guarded, so a proxy destroyed meanwhile is simply skipped; the
// interface is held by a reference for as long as the guard lives.
class Z_Guard_tollan : public QObject {
    Q_OBJECT

public:
    Z_Guard_tollan(QObject* proxyObject, IMemAPI* api);
    ~Z_Guard_tollan() override;

    Z_Guard_tollan(const Z_Guard_tollan&) = delete;
    Z_Guard_tollan& operator=(const Z_Guard_tollan&) = delete;

    // Null once the proxy's Qt object was destroyed.
    QObject* proxyObject() const { return m_proxyObject.data(); }
    IMemAPI* memAPI() const { return m_api; }

private:
    QPointer<QObject> m_proxyObject;
    IMemAPI* m_api;
};

// Posts one delivery of process(null, 0, 0) for proxy to the user-interface
// thread, unless one is pending already or api is closing down. Any thread.
// Always 0.
int MAPI_postObserverEvent(IMemAPI* api, TMemProxyBasic_tollan* proxy);
