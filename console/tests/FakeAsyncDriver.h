#pragma once
// A scriptable network driver for tests: while a TFakeAsyncDriver lives, its
// factory is registered with the plug-in table under the FireWire driver's (or
// the network driver's) factory id. Devices and ports are scripted before the
// code under test runs; calls are recorded, failures given on request.
#include "platform/vnet/vNETAsyncDriver.h"
#include "tollan_types.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TollanFakeAsync {

using Bytes = std::vector<UINT8>;

struct TFakePort {
    UINT32 id = 0;
    UINT32 bufferValue = 17; // the record's word at offset 8
    bool failOpen = false;
};

struct TFakeDevice {
    UINT64 id = 0;
    std::string name;
    std::vector<TFakePort> ports;
    UINT32 vendor = 0xA0DE;
    UINT32 model = 0x110009;
    bool failOpen = false;
    bool failPortList = false;
};

// What the driver objects share with the test.
struct TFakeState {
    std::mutex lock;
    std::vector<TFakeDevice> devices;
    bool failDeviceList = false;
    bool failQuery = false;
    bool failSetObserver = false;
    std::atomic<bool> failSend{false};

    std::vector<Bytes> sent;
    int closes = 0;
    int openPorts = 0; // opened and not yet closed
    int liveObjects = 0;
    IvNETAsyncPortObserver* observer = nullptr;
    UINT32 observerKind = 0;

    TFakeDevice* device(UINT64 id);
};

class TFakeAsyncDriver {
public:
    // kind 1 registers the FireWire driver's factory, 0 the network driver's.
    explicit TFakeAsyncDriver(int kind = 1);
    ~TFakeAsyncDriver();
    TFakeAsyncDriver(const TFakeAsyncDriver&) = delete;
    TFakeAsyncDriver& operator=(const TFakeAsyncDriver&) = delete;

    void addDevice(TFakeDevice device);
    void setFailDeviceList(bool fail);
    void setFailQuery(bool fail);
    void setFailSetObserver(bool fail);
    void setFailSend(bool fail) { m_state->failSend = fail; }

    std::vector<Bytes> sent() const;
    std::size_t sentCount() const;
    int closes() const;
    int openPorts() const;
    int liveObjects() const;
    IvNETAsyncPortObserver* observer() const;
    UINT32 observerKind() const;
    // As the driver reports an event on the open port.
    HRESULT deliver(UINT32 event, const Bytes& bytes) const;

private:
    std::shared_ptr<TFakeState> m_state;
    int m_kind;
};

} // namespace TollanFakeAsync
