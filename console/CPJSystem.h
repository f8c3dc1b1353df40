#pragma once
// Access to the FireWire stream devices of the instrument family and of the
// partner's audio interfaces through their kernel driver: the device list,
// per-device status (channel counts and names) and operations forwarded to
// the current device's driver.
#include "tollan_types.h"

#include <cstddef>

// One device as the device list hands it on; the byte layout is the driver's.
struct CPJDeviceEntry {
    UINT8 bytes[672];
};

// The device list: header words, the number of devices (at most three) and
// their entries.
struct CPJDeviceInfo {
    UINT32 header[12];
    UINT32 count;
    CPJDeviceEntry devices[3];
};
static_assert(sizeof(CPJDeviceInfo) == 2068);
static_assert(offsetof(CPJDeviceInfo, devices) == 52);

// Where a device entry keeps what is known of it.
inline constexpr UINT32 kCPJEntryDeviceId = 0;       // 8 bytes, high word first
inline constexpr UINT32 kCPJEntryModelName = 16;     // 32 bytes
inline constexpr UINT32 kCPJEntryDisplayName = 80;   // 32 bytes
inline constexpr UINT32 kCPJEntryOptionCount = 412;  // one word
inline constexpr UINT32 kCPJEntryOptionNames = 416;  // up to eight names of 32 bytes
inline constexpr UINT32 kCPJMaxDevices = 3;

// A channel name: zero-terminated text in 32 bytes.
struct CPJChannelName {
    char text[32];
};
static_assert(sizeof(CPJChannelName) == 32);

// The most names a status block holds per direction and kind.
inline constexpr UINT32 kCPJMaxChannelNames = 32;

// The description block of a device's status.
struct CPJDeviceDescription {
    UINT32 words[2];
    UINT8 text[256];
    UINT32 values[8];
};
static_assert(sizeof(CPJDeviceDescription) == 296);

// The name block of a device's status.
struct CPJDeviceNameBlock {
    UINT32 words[2];
    UINT8 names[256];
};
static_assert(sizeof(CPJDeviceNameBlock) == 264);

// What a notification reaches: the reference given with it, the event, the
// driver's first two values as a pair, 1, and its last two values.
using CPJNotifyFunction = SINT32 (*)(void* reference, UINT32 event, const UINT32* pair, UINT32 one, UINT32 c,
                                     UINT32 d);

// Operations answer 0 on success, 1 on a driver failure and -1 when there is
// no current device (or nothing to write into), unless said otherwise.
class CPJSystem {
public:
    virtual ~CPJSystem() = default;

    // Finds the devices and picks the current one: 0, or 1 / 4800 (no driver
    // or no device).
    virtual SINT32 initialize() = 0;
    virtual SINT32 getDeviceList(CPJDeviceInfo* out) = 0;
    virtual SINT32 setClockMode(UINT32 a) = 0;
    virtual SINT32 setClockSource(UINT32 a, UINT32 b) = 0;
    virtual SINT32 setSyncMode(UINT32 a) = 0;
    virtual SINT32 setRouting(UINT32 a, UINT32 b, UINT32 c) = 0;
    virtual SINT32 setMixerLevel(UINT32 a, UINT32 b, UINT32 c, UINT32 d) = 0;
    virtual SINT32 getDeviceOption(UINT32 idHigh, UINT32 idLow, UINT32* option) = 0;
    virtual SINT32 getChannelCount(UINT32 idHigh, UINT32 idLow, UINT32 direction, UINT32* count) = 0;
    // Copies count names (at most kCPJMaxChannelNames) into names.
    virtual SINT32 getChannelNames(UINT32 idHigh, UINT32 idLow, UINT32 direction, CPJChannelName* names,
                                   UINT32 count) = 0;
    virtual SINT32 setMonitor(UINT32 a) = 0;
    virtual SINT32 setInputGain(UINT32 a, UINT32 b) = 0;
    virtual SINT32 setOutputGain(UINT32 a, UINT32 b, UINT32 c) = 0;
    virtual SINT32 setDeviceOption(UINT32 idHigh, UINT32 idLow, UINT32 option) = 0;
    virtual SINT32 setNotification(CPJNotifyFunction function, void* reference) = 0;
    // Answers the driver's answer unchanged.
    virtual SINT32 getDriverProperty(UINT32 a, UINT32 b) = 0;
    // Every device, not only the current one.
    virtual SINT32 resetAllDevices() = 0;
    virtual SINT32 openSupportPage(UINT32 modelId) = 0;
    virtual SINT32 getDeviceDescription(UINT32 idHigh, UINT32 idLow, CPJDeviceDescription* out) = 0;
    virtual SINT32 getDeviceName(UINT32 idHigh, UINT32 idLow, CPJDeviceNameBlock* out) = 0;
    virtual SINT32 getSecondCount(UINT32 idHigh, UINT32 idLow, UINT32 direction, UINT32* count) = 0;
    virtual SINT32 getSecondNames(UINT32 idHigh, UINT32 idLow, UINT32 direction, CPJChannelName* names,
                                  UINT32 count) = 0;
};
