/*
 * Drains the host's MIDI queue and hands what it finds to the proxies whose input port matches the
 * event's. filterEvents runs the loop and calls deliver for one event at a time, holding the table
 * lock from before the first event is taken until it returns, so a change of the proxy table waits
 * for the whole pass. System exclusive is passed on in the buffer it came in, while channel events
 * are first rebuilt into status and data bytes.
 */
#include "host/shell/CompIMPEventFilter.h"

#include "IMemAPI.h"
#include "host/shell/ShellOwner.h"
#include "host/shell/TInputOutput.h"

#include <QMutexLocker>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace NS_ShellMidi_tollan {

namespace {

// Kinds in the order of their status nibbles 0x8 to 0xE.
constexpr UINT32 kKindOrder[] = {kMPEventNoteOff,       kMPEventNoteOn,        kMPEventPolyPressure,
                                 kMPEventControlChange, kMPEventProgramChange, kMPEventChannelPressure,
                                 kMPEventPitchBend};
// The place in the table is used to compute the status byte, so a missing or swapped kind would
// shift the nibbles.
static_assert(std::size(kKindOrder) == 7);

} // namespace

// The kind's place gives the high nibble: note on is at 1, so on channel 2 the status is 0x80 + 16
// + 2 = 0x92. An unlisted kind leaves length 0, which deliver drops.
TChannelMessage channelMessageOfEvent(const MPMidiEvent& event) {
    TChannelMessage message{{0, 0, 0}, 0};
    for (int p = 0; p < int(std::size(kKindOrder)); ++p) {
        if (event.kind != kKindOrder[p]) continue;
        message.bytes[0] = UINT8(0x80 + 16 * p + (event.channel & 0x0F));
        message.bytes[1] = event.bytes[0];
        message.bytes[2] = event.bytes[1];
        const bool twoBytes = event.kind == kMPEventProgramChange || event.kind == kMPEventChannelPressure;
        message.length = twoBytes ? 2 : 3;
        break;
    }
    return message;
}

} // namespace NS_ShellMidi_tollan

using namespace NS_ShellMidi_tollan;

CompIMPEventFilter::CompIMPEventFilter(TComponentCore_tollan* outer, IShellOwner_tollan* owner)
    : TShellComponent_tollan(outer), m_owner(owner) {}

CompIMPEventFilter::~CompIMPEventFilter() = default;

bool CompIMPEventFilter::setProxyCount(int count) {
    if (count < 0 || count > kMaxProxies) {
        qWarning("CompIMPEventFilter: %d proxies refused (at most %d)", count, kMaxProxies);
        return false;
    }
    QMutexLocker locker(&m_proxiesLock);
    m_proxies.resize(std::size_t(count), nullptr);
    return true;
}

bool CompIMPEventFilter::setProxy(int index, TInputOutput* proxy) {
    QMutexLocker locker(&m_proxiesLock);
    if (index < 0 || index >= int(m_proxies.size())) {
        qWarning("CompIMPEventFilter: no place %d for a proxy (table of %d)", index, int(m_proxies.size()));
        return false;
    }
    m_proxies[std::size_t(index)] = proxy;
    return true;
}

// The table keeps its size and only its places become null, so filterEvents still takes and frees
// queued events afterwards.
void CompIMPEventFilter::clearProxies() {
    QMutexLocker locker(&m_proxiesLock);
    std::fill(m_proxies.begin(), m_proxies.end(), nullptr);
}

int CompIMPEventFilter::proxyCount() const {
    QMutexLocker locker(&m_proxiesLock);
    return int(m_proxies.size());
}

// The owner is asked again until it has a memory; the first one it gives is then kept.
IMemAPI* CompIMPEventFilter::memoryInterface() {
    IMemAPI* memory = m_memory.load();
    if (memory == nullptr && m_owner != nullptr) {
        memory = m_owner->shellMemoryInterface();
        if (memory != nullptr) m_memory.store(memory);
    }
    return memory;
}

void CompIMPEventFilter::deliver(const MPMidiEvent& event) {
    // Called with the table locked.
    if (event.kind == kMPEventSysEx) {
        // An empty message may come without a buffer, a longer one may not. Exactly 1048576 bytes
        // still pass.
        if (event.length > kMaxIncomingSysExLength || (event.length > 0 && event.sysexData == nullptr)) {
            qWarning("CompIMPEventFilter: system exclusive of %u bytes at %p on port %u refused",
                     event.length, static_cast<const void*>(event.sysexData), event.port);
            return;
        }
        for (TInputOutput* proxy : m_proxies) {
            if (proxy != nullptr && proxy->portHandle(kInput) == event.port)
                proxy->read(int(event.length), event.sysexData, true, false);
        }
        return;
    }
    const TChannelMessage message = channelMessageOfEvent(event);
    if (message.length == 0) return;
    for (TInputOutput* proxy : m_proxies) {
        if (proxy != nullptr && proxy->channelMessagesEnabled() && proxy->portHandle(kInput) == event.port)
            proxy->read(message.length, message.bytes, false, true);
    }
}

HRESULT CompIMPEventFilter::filterEvents(IMPEventQueue* queue, const void* messageInfo) {
    IMemAPI* memory = memoryInterface();
    if (memory == nullptr) return E_FAIL;
    // E_FAIL is the answer of a memory that keeps running; anything else means it is closing down.
    if (memory->MAPI_closingDown(false) != E_FAIL || queue == nullptr || messageInfo == nullptr) return S_OK;
    const UINT8 flags = static_cast<const UINT8*>(messageInfo)[kMPMessageInfoFlagsOffset];
    if ((flags & kMPMessageInfoMidiWaiting) == 0) return S_OK;

    QMutexLocker locker(&m_proxiesLock);
    // With an empty table the queue is not touched, so its events stay there.
    if (m_proxies.empty()) return S_OK;

    UINT32 delivered = 0;
    UINT32 more = 0;
    MPMidiEvent event;
    // The event is cleared before each call so that a pointer left from the previous one cannot be
    // freed twice.
    std::memset(static_cast<void*>(&event), 0, sizeof(event));
    HRESULT result = queue->MPFirstEvent(&delivered, &event, &more, kMPEventQueueMask);
    while (result == S_OK && delivered != 0) {
        // Once the memory closes down no more events are taken, but the one
        // in hand is still freed.
        const bool closing = memory->MAPI_closingDown(false) != E_FAIL;
        if (!closing) deliver(event);
        // The buffer is this loop's to free, whether a proxy read it, none matched or deliver
        // refused it.
        if ((event.kind & kMPEventHostDataKinds) != 0 && event.sysexData != nullptr) {
            std::free(event.sysexData);
            event.sysexData = nullptr;
        }
        if (closing || more == 0) break;
        delivered = 0;
        more = 0;
        std::memset(static_cast<void*>(&event), 0, sizeof(event));
        result = queue->MPNextEvent(&delivered, &event, &more, kMPEventQueueMask);
    }
    return S_OK;
}

HRESULT CompIMPEventFilter::filterInfo(UINT32* first, UINT32* second, UINT32* eventClasses) {
    if (first != nullptr) *first = 2;
    if (second != nullptr) *second = 2;
    if (eventClasses != nullptr) *eventClasses = 7;
    return S_OK;
}

HRESULT CompIMPEventFilter::wantsEvents(UINT32 eventClasses) {
    return (eventClasses & 0x7) != 0 ? S_OK : E_FAIL;
}
