#pragma once
// The device access over IOKit and the stream-device driver's user-client
// plug-in: one plug-in and one driver interface per device found.
#include "console/CPJSystem.h"

#include <QStringList>

#include <atomic>
#include <vector>

class QString;
struct IOCFPlugInInterface;
struct VelkorFWStreamDeviceInterface;

class CPJSystemMac : public CPJSystem {
public:
    CPJSystemMac();
    ~CPJSystemMac() override;
    CPJSystemMac(const CPJSystemMac&) = delete;
    CPJSystemMac& operator=(const CPJSystemMac&) = delete;

    SINT32 initialize() override;
    SINT32 getDeviceList(CPJDeviceInfo* out) override;
    SINT32 setClockMode(UINT32 a) override;
    SINT32 setClockSource(UINT32 a, UINT32 b) override;
    SINT32 setSyncMode(UINT32 a) override;
    SINT32 setRouting(UINT32 a, UINT32 b, UINT32 c) override;
    SINT32 setMixerLevel(UINT32 a, UINT32 b, UINT32 c, UINT32 d) override;
    SINT32 getDeviceOption(UINT32 idHigh, UINT32 idLow, UINT32* option) override;
    SINT32 getChannelCount(UINT32 idHigh, UINT32 idLow, UINT32 direction, UINT32* count) override;
    SINT32 getChannelNames(UINT32 idHigh, UINT32 idLow, UINT32 direction, CPJChannelName* names,
                           UINT32 count) override;
    SINT32 setMonitor(UINT32 a) override;
    SINT32 setInputGain(UINT32 a, UINT32 b) override;
    SINT32 setOutputGain(UINT32 a, UINT32 b, UINT32 c) override;
    SINT32 setDeviceOption(UINT32 idHigh, UINT32 idLow, UINT32 option) override;
    SINT32 setNotification(CPJNotifyFunction function, void* reference) override;
    SINT32 getDriverProperty(UINT32 a, UINT32 b) override;
    SINT32 resetAllDevices() override;
    SINT32 openSupportPage(UINT32 modelId) override;
    SINT32 getDeviceDescription(UINT32 idHigh, UINT32 idLow, CPJDeviceDescription* out) override;
    SINT32 getDeviceName(UINT32 idHigh, UINT32 idLow, CPJDeviceNameBlock* out) override;
    SINT32 getSecondCount(UINT32 idHigh, UINT32 idLow, UINT32 direction, UINT32* count) override;
    SINT32 getSecondNames(UINT32 idHigh, UINT32 idLow, UINT32 direction, CPJChannelName* names,
                          UINT32 count) override;

    // Makes the first device that says it is current the current device: 0,
    // or 1 when none is and the last device's answer was a failure.
    SINT32 selectCurrentDevice();
    // -1 when there is none.
    SINT32 currentDeviceIndex() const { return m_current.load(); }
    int deviceCount() const { return static_cast<int>(m_devices.size()); }

    // The form the language preference is compared in: "ja_JP" gives
    // "ja-JP", "Japanese" gives "ja". Empty for an empty text.
    static QString canonicalLanguageIdentifier(const QString& language);

protected:
    // The user's languages, the preferred first.
    virtual QStringList preferredLanguages() const;

private:
    static SINT32 notificationEntry(void* object, UINT32 event, UINT32 a, UINT32 b, UINT32 c, UINT32 d);

    VelkorFWStreamDeviceInterface** currentDevice() const;
    void releaseDevices();
    // Reads the current device's status block of a device id and hands it to
    // copy when the driver succeeded.
    template <typename Copy>
    SINT32 readStatus(UINT32 idHigh, UINT32 idLow, Copy copy);
    SINT32 readCount(UINT32 idHigh, UINT32 idLow, UINT32 byteOffset, UINT32* count);
    SINT32 readNames(UINT32 idHigh, UINT32 idLow, UINT32 byteOffset, CPJChannelName* names, UINT32 count);

    std::atomic<SINT32> m_current{-1};
    std::atomic<CPJNotifyFunction> m_notify{nullptr};
    std::atomic<void*> m_reference{nullptr};
    std::vector<IOCFPlugInInterface**> m_plugIns;
    std::vector<VelkorFWStreamDeviceInterface**> m_devices;
};
