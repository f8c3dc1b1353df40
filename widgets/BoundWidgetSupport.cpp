#include "widgets/BoundWidgetSupport.h"

#include "framework/memapi/MemProxy.h"

#include <QDataStream>
#include <QVariant>
#include <QWidget>

namespace NS_Widgets_tollan {

void leaveObserver(TMemProxy_tollan& proxy) {
    UINT32 key = 0;
    if (proxy.memAPI && proxy.memAPIReady() &&
        IMemAPI::observerKey(proxy.block, proxy.parameter, proxy.channel, key))
        proxy.memAPI->MAPI_unregisterObserver(&proxy, key);
    proxy.connected = false;
}

void registerSilenced(TMemProxy_tollan& proxy) {
    UINT32 key = 0;
    if (!proxy.memAPI || !proxy.memAPIReady() ||
        !IMemAPI::observerKey(proxy.block, proxy.parameter, proxy.channel, key))
        return;
    TMemSilentHelper silence(proxy.silenceCounter, kMemProxyNotify);
    proxy.memAPI->MAPI_registerObserver(&proxy, key, nullptr);
}

QWidget* nearestEditorPage(QWidget* widget) {
    for (QWidget* candidate = widget; candidate; candidate = candidate->parentWidget())
        if (candidate->property(kEditorPageProperty).toBool())
            return candidate;
    return nullptr;
}

QDataStream* processStream(const Q_UINT8* rawData) {
    // The proxy operations pass the stream itself as the data pointer.
    return rawData ? const_cast<QDataStream*>(reinterpret_cast<const QDataStream*>(rawData)) : nullptr;
}

} // namespace NS_Widgets_tollan
