#include "framework/memapi/ObserverProxy.h"

#include <QMetaType>

namespace {

// The signal's argument types under the names its signature uses, so that a
// proxy living on another thread receives the trigger queued.
void registerTriggerTypes() {
    static const bool registered = [] {
        qRegisterMetaType<const Q_UINT8*>("const Q_UINT8*");
        qRegisterMetaType<Q_UINT32>("Q_UINT32");
        return true;
    }();
    (void)registered;
}

} // namespace

TObserverProxy::TObserverProxy() : QObject(nullptr) {
    registerTriggerTypes();
}

void TObserverProxy::activate(const uchar* data) {
    emit trigger(data, 0, 0);
}

bool TObserverProxy::event(QEvent* event) {
    if (event->type() != static_cast<QEvent::Type>(TObserverProxyEvent::kType)) {
        // Other custom events are not ours; the toolkit's own (deferred
        // deletion, queued calls) still need the usual handling.
        if (event->type() >= QEvent::User)
            return false;
        return QObject::event(event);
    }
    const auto* dataEvent = dynamic_cast<const TObserverProxyEvent*>(event);
    const auto word = reinterpret_cast<quintptr>(dataEvent ? dataEvent->data() : nullptr);
    m_eventWord = static_cast<UINT16>(word & 0xFFFFu);
    emit trigger(reinterpret_cast<const Q_UINT8*>(&m_eventWord), 0, 0);
    return true;
}
