#pragma once
// The interfaces the shell answers for the host beyond the factory's ones:
// recall services, notifications and the MIDI event filter. Slot order is
// fixed by the host.
#include "HostInterfaces.h"
#include "IUnknown.h"
#include "tollan_types.h"

// The host's studio-wide recall of its devices, and the editor's entry in its
// device list.
class IMPServices : public IUnknown {
public:
    virtual HRESULT fullsnap(bool flag, IMPClientProgressHandler* progress, unsigned int selection) = 0;
    // *out: a UTF-16 text the host frees with free.
    virtual HRESULT itemName(int number, unsigned short** out) = 0;
    virtual HRESULT cancelFullsnap() = 0;
    // URL texts of the two icons; the host frees them with free.
    virtual HRESULT hostIcons(unsigned short** offIcon, unsigned short** onIcon) = 0;
    virtual HRESULT fullsnapFeatures(UINT32* count, unsigned short** description, UINT32* selection,
                                     bool* offline, UINT32* reserved) = 0;

protected:
    ~IMPServices() = default;
};

// What the host pushes to the editor.
class IMPNotificationSink : public IUnknown {
public:
    virtual HRESULT MPNotify(const tagMPMSG& message) = 0;

protected:
    ~IMPNotificationSink() = default;
};

// The road of incoming MIDI: the host hands over its queue of events.
class IMPEventFilter : public IUnknown {
public:
    // messageInfo: the host's record; its byte 24 has bit 0x40 set while MIDI
    // events wait.
    virtual HRESULT filterEvents(IMPEventQueue* queue, const void* messageInfo) = 0;
    virtual HRESULT filterInfo(UINT32* first, UINT32* second, UINT32* eventClasses) = 0;
    virtual HRESULT wantsEvents(UINT32 eventClasses) = 0;

protected:
    ~IMPEventFilter() = default;
};

// Byte of the host's message record that flags waiting MIDI events, and the bit.
inline constexpr int kMPMessageInfoFlagsOffset = 24;
inline constexpr UINT8 kMPMessageInfoMidiWaiting = 0x40;
