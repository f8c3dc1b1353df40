#pragma once
// The instrument's asynchronous MIDI ports on the FireWire music network: the
// network driver's plug-in is looked up, the instrument's ports are listed,
// one is opened, outgoing system-exclusive messages go to it directly or
// collected in an output buffer that a background thread flushes, and
// incoming data is split into messages for the IMemAPI object.
#include "platform/vnet/vNETAsyncDriver.h"
#include "tollan_types.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CAsyncManager;
class CBridgeToIMemAPI;
class ModelServiceIMemAPI_tollan;

struct TAsyncPortEntry {
    UINT64 deviceId = 0;
    UINT32 portId = 0;
    QString name;
    int audioInterface = 0; // the device is one of the audio-interface driver's devices too
};

// Receives the open port's events on the driver's thread. The manager owns it:
// the reference counting is only there for the driver's sake.
class CAsyncPortObserver final : public IvNETAsyncPortObserver {
public:
    CAsyncPortObserver(ModelServiceIMemAPI_tollan* memApi, CAsyncManager* manager);
    ~CAsyncPortObserver();
    CAsyncPortObserver(const CAsyncPortObserver&) = delete;
    CAsyncPortObserver& operator=(const CAsyncPortObserver&) = delete;

    HRESULT QueryInterface(CFUUIDBytes interfaceId, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // Data: each whole system-exclusive message goes to the object's port 1.
    // Ready to send: the output thread flushes at once.
    HRESULT onPortEvent(UINT32 event, const TvNETPortEventData* data) override;

    // Hands each whole message (F0 .. F7) at the start of the data to deliver,
    // which answers whether it was accepted. Stops at the first byte that does
    // not start a message or at a message cut off by the end: E_FAIL. Otherwise
    // 1 or 0 for the last message. Never reads past length.
    using Deliver = std::function<bool(const UINT8* message, int length)>;
    static HRESULT splitMessages(const UINT8* bytes, UINT32 length, const Deliver& deliver);

private:
    std::unique_ptr<CBridgeToIMemAPI> m_bridge;
    CAsyncManager* m_manager;
};

// Flushes the manager's output buffer every period, or at once when woken;
// its manager starts it once it holds the thread.
class CAsyncOutputThread final : public QThread {
public:
    CAsyncOutputThread(CAsyncManager* manager, int periodMs);
    ~CAsyncOutputThread() override;
    void wake();

protected:
    void run() override;

private:
    CAsyncManager* m_manager;
    int m_periodMs;
    // Standard locks, so the thread checker sees what they guard.
    std::condition_variable m_wait;
    std::mutex m_mutex;
    bool m_stop = false;  // under m_mutex
    bool m_woken = false; // under m_mutex
};

class CAsyncManager : public QObject {
    Q_OBJECT
public:
    // The device ids of the audio-interface driver access; false when its list
    // could not be read.
    using AudioDeviceSource = std::function<bool(std::vector<UINT64>& deviceIds)>;

    static constexpr int kOutputPeriodMs = 300;
    static constexpr UINT32 kInstrumentVendor = 0xA0DE;
    static constexpr UINT32 kInstrumentModel = 0x110009;

    // Loads a driver (the FireWire driver's plug-in, else the network driver's)
    // and lists the ports. Without audio source the audio-interface driver
    // access is asked.
    explicit CAsyncManager(ModelServiceIMemAPI_tollan* memApi, AudioDeviceSource audioDevices = {},
                           int outputPeriodMs = kOutputPeriodMs);
    ~CAsyncManager() override;
    CAsyncManager(const CAsyncManager&) = delete;
    CAsyncManager& operator=(const CAsyncManager&) = delete;

    // Rebuilds the port list; its names, "Not Assigned" first.
    QStringList refreshPortList();
    // 1 when open, or for device id 0 (no port); 0 on failure.
    int openPort(UINT64 deviceId, UINT32 portId);
    // position: 1-based after "Not Assigned"; 0 out of the list.
    int openPortAt(int position);
    void closePort();
    // 1 when sent or buffered, 0 when not.
    int write(const UINT8* bytes, int length);
    // The ids of the entry at index (0 is "Not Assigned"); false, with ids 0,
    // when the index is outside the list.
    bool getPortFromIndex(int index, UINT64& deviceId, UINT32& portId) const;
    // -1 when the port is not listed.
    int getPortIndex(UINT64 deviceId, UINT32 portId) const;
    bool isPortAssigned() const;
    int isAudioInterfaceDevice(UINT64 deviceId) const;
    // position: 1-based after "Not Assigned"; 0 out of the list.
    int isAudioInterfacePort(int position) const;
    void startOutputThread();
    void wakeOutputThread();

    bool hasDriver() const { return m_driver != nullptr; }
    const QList<TAsyncPortEntry>& portList() const { return m_ports; }
    UINT64 selectedDeviceId() const;
    UINT32 selectedPortId() const;
    SINT32 bufferCapacity() const;
    SINT32 bufferedBytes() const;

    // The output thread's periodic flush: a failure is reported to the next writer.
    void flushFromThread();

private:
    class OutputLock;

    bool loadDriver(int kind);
    HRESULT sendNow(const UINT8* bytes, int length);
    bool flushLocked();
    // The names of a list holding only "Not Assigned".
    static QStringList notAssignedOnly();

    // The driver, the port, the port list and the output buffer are guarded by
    // m_outputMutex (writers, the output thread's flush, the driver's wake-up).
    IvNETAsyncDriver* m_driver = nullptr;
    IvNETAsyncDevice* m_pAsyncDev = nullptr;
    IvNETAsyncPort* m_port = nullptr;
    std::unique_ptr<CAsyncPortObserver> m_observer;
    QList<TAsyncPortEntry> m_ports;
    TAsyncPortEntry m_selected;
    std::unique_ptr<std::recursive_mutex> m_outputMutex;
    std::unique_ptr<CAsyncOutputThread> m_outputThread;
    int m_idle = 1;
    int m_failed = 0;
    std::vector<UINT8> m_buffer;
    SINT32 m_capacity = 0;
    SINT32 m_used = 0;
    AudioDeviceSource m_audioDevices;
    int m_outputPeriodMs;
};
