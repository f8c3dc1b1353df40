#pragma once
// The asynchronous MIDI interface of the FireWire music-network drivers, as
// their plug-in bundles hand it out through the CoreFoundation plug-in model:
// COM-style objects whose slots follow QueryInterface, AddRef and Release.
// No such driver exists on Linux; tests register a fake one.
#include "IUnknown.h"
#include "platform/corefoundation/CFUUID.h"
#include "tollan_types.h"

#include <cstring>

// C21B0B5C-D9D3-410F-842B-47F179185EEC: both the plug-in type and the driver
// interface.
inline constexpr CFUUIDBytes kvNETAsyncPlugInTypeBytes{0xC2, 0x1B, 0x0B, 0x5C, 0xD9, 0xD3, 0x41, 0x0F,
                                                       0x84, 0x2B, 0x47, 0xF1, 0x79, 0x18, 0x5E, 0xEC};
inline constexpr CFUUIDBytes kvNETAsyncDriverInterfaceBytes = kvNETAsyncPlugInTypeBytes;
// 25DC25B0-75C4-476C-9D68-416555C3F7B6: the factory of the FireWire driver's bundle.
inline constexpr CFUUIDBytes kvNETAsyncFireWireFactoryBytes{0x25, 0xDC, 0x25, 0xB0, 0x75, 0xC4, 0x47, 0x6C,
                                                            0x9D, 0x68, 0x41, 0x65, 0x55, 0xC3, 0xF7, 0xB6};
// A6F5A3DD-6897-444B-AB55-18C008190804: the factory of the network driver's bundle.
inline constexpr CFUUIDBytes kvNETAsyncNetworkFactoryBytes{0xA6, 0xF5, 0xA3, 0xDD, 0x68, 0x97, 0x44, 0x4B,
                                                           0xAB, 0x55, 0x18, 0xC0, 0x08, 0x19, 0x08, 0x04};

// Device records, in an array the caller frees with free().
inline constexpr UINT32 kvNETDeviceRecordSize = 280;
inline constexpr UINT32 kvNETDeviceRecordId = 0;     // 64 bits as two words, high word first
inline constexpr UINT32 kvNETDeviceRecordVendor = 8; // one word
inline constexpr UINT32 kvNETDeviceRecordModel = 12; // one word
inline constexpr UINT32 kvNETDeviceRecordName = 24;  // zero-terminated 8-bit text to the record's end

// Port records, in an array the caller frees with free().
inline constexpr UINT32 kvNETPortRecordSize = 12;
inline constexpr UINT32 kvNETPortRecordId = 0;     // one word
inline constexpr UINT32 kvNETPortRecordBuffer = 8; // one word: sizes the output buffer

// Arguments the driver expects with its calls.
inline constexpr UINT32 kvNETObserverKind = 7;
inline constexpr UINT32 kvNETSendKind = 2;
inline constexpr UINT32 kvNETCloseKind = 3;

// Events a port reports to its observer.
inline constexpr UINT32 kvNETEventDataReceived = 1;
inline constexpr UINT32 kvNETEventReadyToSend = 4;

// What comes with a data event.
struct TvNETPortEventData {
    UINT32 length;
    const UINT8* bytes;
};

class IvNETAsyncPortObserver : public IUnknown {
public:
    virtual HRESULT onPortEvent(UINT32 event, const TvNETPortEventData* data) = 0; // 3

protected:
    ~IvNETAsyncPortObserver() = default;
};

class IvNETAsyncPort : public IUnknown {
public:
    virtual HRESULT SetObserver(UINT32 kind, IvNETAsyncPortObserver* observer) = 0;         // 3
    virtual HRESULT Send(UINT32 kind, UINT32 length, const UINT8* bytes, UINT32 flags) = 0; // 4
    virtual HRESULT Close(UINT32 kind) = 0;                                                 // 5

protected:
    ~IvNETAsyncPort() = default;
};

class IvNETAsyncDevice : public IUnknown {
public:
    // The port records of the device; *records is the caller's to free().
    virtual HRESULT GetPortList(UINT32* count, void** records) = 0;   // 3
    virtual HRESULT OpenPort(UINT32 portId, IvNETAsyncPort** port) = 0; // 4

protected:
    ~IvNETAsyncDevice() = default;
};

class IvNETAsyncDriver : public IUnknown {
public:
    // The device records of the network; *records is the caller's to free().
    virtual HRESULT GetDeviceList(UINT32* count, void** records) = 0;       // 3
    virtual HRESULT OpenDev(UINT64 deviceId, IvNETAsyncDevice** device) = 0; // 4

protected:
    ~IvNETAsyncDriver() = default;
};

// Record fields, read without alignment assumptions.
inline UINT32 vNETRecordWord(const UINT8* record, UINT32 offset) {
    UINT32 value = 0;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

inline void vNETSetRecordWord(UINT8* record, UINT32 offset, UINT32 value) {
    std::memcpy(record + offset, &value, sizeof value);
}

inline UINT64 vNETRecordDeviceId(const UINT8* record) {
    return (UINT64(vNETRecordWord(record, kvNETDeviceRecordId)) << 32) |
           vNETRecordWord(record, kvNETDeviceRecordId + 4);
}
