/*
 * Registers a widget as observer of its parameter when connected, and logs the process calls it
 * receives.
 */
#pragma once
// A widget bound to a parameter, recording what its proxy side is asked.
#include "framework/memapi/MemProxy.h"

#include <QWidget>

#include <vector>

namespace tollan_test {

class TestProxyWidget : public QWidget, public TMemProxy_tollan {
    Q_OBJECT

public:
    struct Call {
        // The pointer as passed, not a copy; it is null in the call that ends a bind in
        // ValueMemAPI.
        const Q_UINT8* data;
        int operation;
        Q_UINT32 extra;
    };
    std::vector<Call> calls;
    int connects = 0;
    bool keepVisible = false;

    // Disconnects before the proxy base is destroyed.
    ~TestProxyWidget() override { disconnectMemAPI(); }

    void connectMemAPI() override {
        // Counts attempts, including those where a failed check prevents registration.
        ++connects;
        UINT32 key = 0;
        if (memAPI && memAPIReady() && IMemAPI::observerKey(block, parameter, channel, key))
            memAPI->MAPI_registerObserver(this, key, nullptr);
    }
    bool disableAutoHide() const override { return keepVisible; }

public slots:
    void process(const Q_UINT8* data, int operation, Q_UINT32 extra) override {
        calls.push_back({data, operation, extra});
    }
};

} // namespace tollan_test
