#pragma once
// The road of incoming MIDI: the host hands over its event queue, and every
// event of a port that one of the shell's MIDI proxies uses goes to that
// proxy's read. Always an inner component of the initialisation component.
#include "host/shell/MPClientInterfaces.h"
#include "host/shell/ShellComponent.h"

#include <QMutex>

#include <atomic>
#include <vector>

class IMemAPI;
class IShellOwner_tollan;
class TInputOutput;

namespace NS_ShellMidi_tollan {

// The longest system-exclusive message taken from the host in one event; a
// longer length is refused as damaged.
inline constexpr UINT32 kMaxIncomingSysExLength = 1u << 20;

// A channel event as the bytes a proxy reads: status and two or one data
// bytes. length 0 for a kind that is not a channel message.
struct TChannelMessage {
    UINT8 bytes[3];
    int length;
};
TChannelMessage channelMessageOfEvent(const MPMidiEvent& event);

} // namespace NS_ShellMidi_tollan

class CompIMPEventFilter : public TShellComponent_tollan<IMPEventFilter, CompIMPEventFilter> {
public:
    static constexpr const TComponentTrace_tollan& kTrace = shellComponentTrace("CompIMPEventFilter");
    static constexpr CFUUIDBytes kOwnInterface = kIMPEventFilterBytes;

    // The most proxies the table holds.
    static constexpr int kMaxProxies = 16;

    // Count 1, owned by the creator. owner is the initialisation component
    // behind outer; null when there is none.
    CompIMPEventFilter(TComponentCore_tollan* outer, IShellOwner_tollan* owner);

    HRESULT filterEvents(IMPEventQueue* queue, const void* messageInfo) override;
    HRESULT filterInfo(UINT32* first, UINT32* second, UINT32* eventClasses) override;
    HRESULT wantsEvents(UINT32 eventClasses) override;

    // The proxy table (index = proxy number; not owned). Every change waits
    // for a running delivery to end, so once clearProxies has returned no
    // proxy of the table is in use by the filter and may be deleted.
    // False when the count or the index is out of range.
    bool setProxyCount(int count);
    bool setProxy(int index, TInputOutput* proxy);
    void clearProxies();
    int proxyCount() const;

protected:
    ~CompIMPEventFilter() override;

private:
    friend class TShellComponent_tollan<IMPEventFilter, CompIMPEventFilter>;

    IMemAPI* memoryInterface();
    void deliver(const MPMidiEvent& event);

    IShellOwner_tollan* m_owner;
    std::atomic<IMemAPI*> m_memory{nullptr}; // not counted
    // Held for every change of the table and for the whole of a delivery.
    mutable QMutex m_proxiesLock;
    std::vector<TInputOutput*> m_proxies;
};
