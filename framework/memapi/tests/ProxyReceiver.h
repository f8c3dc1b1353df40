#pragma once
// A Qt object with the proxies' process slot, counting what reaches it.
#include "IMemAPI.h"

#include <QObject>
#include <QThread>

#include <atomic>

namespace tollan_test {

class ProxyReceiver : public QObject {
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
    void process(const Q_UINT8* data, int operation, Q_UINT32 extra);
};

} // namespace tollan_test
