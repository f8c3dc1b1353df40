#pragma once
// A proxy that is a Qt object, as the editor's widgets and notifiers are,
// counting what reaches its process(); process() is also a slot, for tests
// that connect the observer's signal to it themselves.
#include "IMemAPI.h"
#include "framework/memapi/MemProxy.h"

#include <QObject>
#include <QThread>

#include <atomic>

namespace tollan_test {

class ProxyReceiver : public QObject, public TMemProxyBasic_tollan {
    Q_OBJECT

public:
    std::atomic<int> calls{0};
    // The first 16-bit word behind the last data pointer, read while the
    // signal is delivered; -1 for a null pointer.
    int lastWord = -1;
    int lastOperation = -1;
    Q_UINT32 lastExtra = 0xFFFFFFFFu;
    QThread* lastThread = nullptr;

public slots:
    void process(const Q_UINT8* data, int operation, Q_UINT32 extra) override;
};

} // namespace tollan_test
