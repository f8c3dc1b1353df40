#pragma once
// The partner's access library for its FireWire audio interfaces, over the
// stream-device system access: a cached device list, channel-name lists per
// device and direction, channel lookups by label or running index, and the
// per-device option chosen from a list of named options.
#include "console/CPJSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace Krestal {

// The channel names of one device, direction 1 first. Each array holds
// exactly its count of names.
struct CPJChannelNameRecord {
    UINT32 count1 = 0;
    UINT32 count0 = 0;
    std::unique_ptr<CPJChannelName[]> names1;
    std::unique_ptr<CPJChannelName[]> names0;
};

// A device list with one channel-name record per listed device.
struct CPJChannelNameList {
    CPJDeviceInfo devices{};
    std::vector<std::unique_ptr<CPJChannelNameRecord>> records;
};

// What setDeviceOption answers for an option it cannot set.
inline constexpr SINT32 kCPJBadOption = static_cast<SINT32>(0xE00002C2u);

class CPJDriverLib {
public:
    // Finds the devices (the system's initialize; its answer is not kept).
    CPJDriverLib();
    // Over a given system object (none: every operation answers failure).
    explicit CPJDriverLib(std::unique_ptr<CPJSystem> system);
    virtual ~CPJDriverLib();
    CPJDriverLib(const CPJDriverLib&) = delete;
    CPJDriverLib& operator=(const CPJDriverLib&) = delete;

    // The system's device list; true when it could be read. Without any
    // device the list is all zero and the answer true.
    bool getDeviceList(CPJDeviceInfo* out);
    // Reads the device list into the cache and adds up the channel totals of
    // the supported devices: 1, or 0 when the read failed (nothing changes)
    // or no device is listed.
    SINT32 refreshDevices();

    static bool isSupportedModel(const char* modelName);

    // Fills the record's two arrays from the device's status; false when the
    // system failed.
    bool readChannelNames(UINT32 idHigh, UINT32 idLow, CPJChannelNameRecord& record);
    static SINT32 namesDiffer(UINT32 count, const CPJChannelName* first, const CPJChannelName* second);
    // 1, or 0 when a count or names could not be read (the list is then empty).
    SINT32 buildChannelNameList(CPJChannelNameList& list);
    static void clearChannelNameList(CPJChannelNameList& list);
    // 1 when the devices or their channel names differ from previous.
    SINT32 channelNamesChanged(const CPJChannelNameList& previous);

    // The index of the channel whose label "<display name> <channel name>"
    // equals label; names holds the device's names in that direction (at
    // most kCPJMaxChannelNames are looked at). -1 when none.
    SINT32 findChannel(UINT32 direction, const char* label, const CPJDeviceEntry& device,
                       const CPJChannelName* names);
    SINT32 findChannelInAnyDevice(UINT32 direction, const char* label, SINT32* deviceIndex);
    // deviceIndex counts the supported devices only.
    SINT32 findChannelInSupportedDevice(UINT32 direction, const char* label, SINT32* deviceIndex);
    // The channel's index over the channels of all devices.
    SINT32 globalChannelIndex(UINT32 direction, const char* label);
    SINT32 findChannelInNthSupportedDevice(UINT32 direction, UINT32 n, const char* label);
    // The channels of all devices before the n-th supported device, plus
    // offset: 1, or 0 when a count cannot be read or there is no such device.
    SINT32 channelBase(UINT32 direction, UINT32 n, UINT32 offset, UINT32* out);

    // The channel at a running index over the channels of all devices, when
    // its device is supported: 1, else 0.
    SINT32 channelNameAt(UINT32 direction, UINT32 runningIndex, UINT32* channelIndex, CPJChannelName* name,
                         SINT32* supportedIndex);
    // The label of the channel at a running index on a device of any model;
    // true when a supported device is at or before it.
    bool channelLabelAt(UINT32 direction, UINT32 runningIndex, std::string* label, SINT32* supportedIndex);

    // The current option of the cached device with that display name; -1
    // when there is none or it cannot be read.
    SINT32 getDeviceOption(const char* displayName);
    // Empty when the device or its current option is unknown.
    void getDeviceOptionName(const char* displayName, std::string* name);
    // 0 when the device is not cached or the option is current already;
    // kCPJBadOption for an option the device does not have or an unreadable
    // current option; else the system's answer.
    SINT32 setDeviceOption(UINT32 idHigh, UINT32 idLow, const char* optionName);

    const CPJDeviceInfo& cachedDevices() const { return m_devices; }
    UINT32 channelTotal(UINT32 direction) const { return direction != 0 ? m_total1 : m_total0; }

private:
    struct TChannelPlace;
    SINT32 locateChannel(UINT32 direction, UINT32 runningIndex, TChannelPlace* place);
    // Looks for label in each cached device that accept takes, in order.
    template <typename Accept>
    SINT32 findChannelWhere(UINT32 direction, const char* label, SINT32* deviceIndex, Accept accept);
    SINT32 findChannelInDevice(UINT32 direction, const char* label, const CPJDeviceEntry& device);
    UINT32 cachedCount() const;
    const CPJDeviceEntry* cachedDeviceNamed(const char* displayName) const;

    std::unique_ptr<CPJSystem> m_system;
    CPJDeviceInfo m_devices{};
    UINT32 m_total1 = 0;
    UINT32 m_total0 = 0;
    CPJChannelNameList m_channelNames;
};

} // namespace Krestal
