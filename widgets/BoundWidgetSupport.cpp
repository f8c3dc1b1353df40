/*
 * Registers and unregisters bound widgets as observers of the memory, and works out the value a
 * widget takes after a reset, paste or copy. An observer is filed under a key made from block,
 * parameter and channel, so leaving needs the same key as joining. The single-address helpers
 * compute the key anew each time, while the list helpers remember the keys they used.
 */
#include "widgets/BoundWidgetSupport.h"

#include "framework/memapi/MemProxy.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/SimpleNotifier.h"

#include <QDataStream>
#include <QLoggingCategory>
#include <QVariant>
#include <QWidget>

namespace NS_Widgets_tollan {

// Call this before the proxy's address changes: the key comes from the current block, parameter
// and channel, and a new address would leave the old registration standing.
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
    // The counter stays raised until the function returns, which covers the registration call.
    TMemSilentHelper silence(proxy.silenceCounter, kMemProxyNotify);
    proxy.memAPI->MAPI_registerObserver(&proxy, key, nullptr);
}

// The observer must already have its memory, as it is used here without a test. Two notifiers on
// one address register once, and calling again with the same keys adds nothing.
void registerNotifierKeys(TMemProxy_tollan& observer, const QList<CSimpleNotifier_tollan*>& notifiers,
                          QList<UINT32>& keys) {
    for (CSimpleNotifier_tollan* notifier : notifiers) {
        UINT32 key = 0;
        if (!notifier->memAPIReady() ||
            !IMemAPI::observerKey(notifier->block, notifier->parameter, notifier->channel, key) ||
            keys.contains(key))
            continue;
        observer.memAPI->MAPI_registerObserver(&observer, key, nullptr);
        keys.append(key);
    }
}

// Works from the recorded keys, so it does not matter whether the notifiers have since been
// deleted or given other addresses. Without a memory the keys are just forgotten.
void unregisterKeys(TMemProxy_tollan& observer, QList<UINT32>& keys) {
    if (observer.memAPI)
        for (UINT32 key : std::as_const(keys))
            observer.memAPI->MAPI_unregisterObserver(&observer, key);
    keys.clear();
    observer.connected = false;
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

// The proxy has to be bound, since reset and paste go straight to its memory. The caller gets a
// value back and has to store it itself.
int operationValue(TMemProxy_tollan& proxy, const Q_UINT8* rawData, int operation, int current,
                   const QLoggingCategory& log, QDataStream** copied) {
    IMemAPI* const memAPI = proxy.memAPI;
    // Cleared first, so a stream in copied afterwards means that a record was written.
    if (copied)
        *copied = nullptr;
    switch (operation) {
    case kMemProxyReset:
        return memAPI->MAPI_getIndParamDefault(proxy.block, proxy.parameter, proxy.channel, false, nullptr);
    case kMemProxyPaste:
        if (QDataStream* stream = processStream(rawData)) {
            // A record that cannot be read is logged; one for a parameter that is not identical is
            // passed over silently. Both keep the current value.
            TParamInfoReader record(nullptr);
            if (!record.read(*stream))
                qCWarning(log) << "paste into" << proxy.block << proxy.parameter << proxy.channel
                               << ": no usable record";
            else if ((memAPI->MAPI_identicalElements(proxy.block, proxy.parameter, record.parameter, nullptr) &
                      0xFF) != 0)
                return record.value;
        }
        return current;
    case kMemProxyCopy:
        if (QDataStream* stream = processStream(rawData)) {
            TParamInfoWriter(proxy, current, stream, -1);
            if (copied)
                *copied = stream;
        }
        return current;
    case kMemProxyResetAlt: {
        // The error tells whether an alternative default exists; any answer but S_OK falls back to
        // the ordinary default.
        SINT32 error = S_OK;
        const int alternative =
            memAPI->MAPI_getIndParamDefault(proxy.block, proxy.parameter, proxy.channel, true, &error);
        return error == S_OK
                   ? alternative
                   : memAPI->MAPI_getIndParamDefault(proxy.block, proxy.parameter, proxy.channel, false, nullptr);
    }
    default:
        return current;
    }
}

} // namespace NS_Widgets_tollan
