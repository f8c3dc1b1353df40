/*
 * Hands a notification to the user-interface thread. MAPI_postObserverEvent() raises the proxy's
 * pendingDeliveries, wraps the proxy in a guard and posts an event; deliverToProxy() later runs
 * process() under the memory's lock, lowers the counter and deletes the guard. An event destroyed
 * without having run lowers and deletes in its destructor instead, so the counter does not stay
 * raised on a living proxy.
 */
#include "framework/memapi/ObserverDelivery.h"

#include "framework/appserver/MarshallEvent.h"
#include "framework/memapi/MemAPIGuards.h"
#include "framework/memapi/MemProxy.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcObserverDelivery, "tollan.memapi.delivery")

TMemProxyBasic_tollan* proxyOf(QObject* object) {
    // The two classes are unrelated, so the cast goes across the complete object; a null object
    // gives null.
    return dynamic_cast<TMemProxyBasic_tollan*>(object);
}

// Runs on the user-interface thread from the dispatcher.
void deliverToProxy(QObject* target) {
    auto* guard = qobject_cast<Z_Guard_tollan*>(target);
    if (!guard)
        return;
    IMemAPI* api = guard->memAPI();
    {
        std::unique_ptr<TMemAPILocker> locker;
        if (api)
            locker = std::make_unique<TMemAPILocker>(*api);
        if (TMemProxyBasic_tollan* proxy = proxyOf(guard->proxyObject())) {
            proxy->process(nullptr, 0, 0);
            // Lowered only after process(), so a post made while it runs adds no second delivery.
            proxy->pendingDeliveries.fetch_sub(1);
        }
    }
    if (api)
        api->MAPI_serviceFrequentTasks();
    // Comes last because the guard's reference keeps api alive for the call above. It also clears
    // the event's m_guard, so the event's destructor finds nothing left to do.
    delete guard;
}

// A delivery whose guard goes with it when it is dropped undelivered (no
// dispatcher, or the application went away first); the proxy may then be
// marshalled to again.
class TObserverDeliveryEvent : public TMarshallEvent_tollan {
public:
    explicit TObserverDeliveryEvent(Z_Guard_tollan* guard)
        : TMarshallEvent_tollan(guard, &deliverToProxy), m_guard(guard) {}

    ~TObserverDeliveryEvent() override {
        Z_Guard_tollan* guard = m_guard.data();
        if (!guard)
            return;
        if (TMemProxyBasic_tollan* proxy = proxyOf(guard->proxyObject()))
            proxy->pendingDeliveries.fetch_sub(1);
        delete guard;
    }

private:
    QPointer<Z_Guard_tollan> m_guard;
};

} // namespace

Z_Guard_tollan::Z_Guard_tollan(QObject* proxyObject, IMemAPI* api)
    : QObject(nullptr), m_proxyObject(proxyObject), m_api(api) {
    if (m_api)
        m_api->AddRef();
}

Z_Guard_tollan::~Z_Guard_tollan() {
    if (m_api)
        m_api->Release();
}

int MAPI_postObserverEvent(IMemAPI* api, TMemProxyBasic_tollan* proxy) {
    if (!api || !proxy)
        return 0;
    // Makes the test of the counter and its raising one step among threads that post through the
    // same interface.
    TMemAPILocker locker(*api);
    if (api->MAPI_closingDown(false) == S_OK || proxy->pendingDeliveries.load() > 0)
        return 0;
    auto* proxyObject = dynamic_cast<QObject*>(proxy);
    if (!proxyObject) {
        qCWarning(lcObserverDelivery) << "MAPI_postObserverEvent: proxy has no Qt object; nothing posted";
        return 0;
    }
    proxy->pendingDeliveries.fetch_add(1);
    auto* guard = new Z_Guard_tollan(proxyObject, proxy->memAPI);
    // Made here, run and deleted on the user-interface thread.
    if (QCoreApplication* app = QCoreApplication::instance())
        guard->moveToThread(app->thread());
    // The result can be ignored: an event that is dropped undoes the raise and deletes the guard
    // itself.
    TMarshallEvent_tollan::post(std::make_unique<TObserverDeliveryEvent>(guard));
    return 0;
}
