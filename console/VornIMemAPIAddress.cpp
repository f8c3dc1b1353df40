// Named-address resolution: a page assigns itself with its part and offsets, and
// every parameter proxy below it gets its concrete address from the instance code
// in front of its block name.
#include "console/VornIMemAPI.h"

#include "framework/memapi/MemProxy.h"
#include "framework/memapi/ApiMutexScope.h"

#include <QObject>
#include <QPointer>
#include <QSignalBlocker>

#include <optional>
#include <vector>

namespace {

// Instance codes of a named address ("FF" .. "FB").
constexpr SINT16 kInstanceNoPart = -1;
// The channel is taken from the part; block and parameter stay as listed.
constexpr SINT16 kInstancePagePart = -2;       // FE
// The first offset moves the block, and the channel becomes the entry's own channelBase, whatever
// the part.
constexpr SINT16 kInstanceEntryStart = -3;     // FD
// Block as for FD, channel from the part as for FE.
constexpr SINT16 kInstancePageElement = -4;    // FC
// As FC, and the second offset moves the parameter too.
constexpr SINT16 kInstanceElementSecond = -5;  // FB

} // namespace

// The addresses are set between the blocking and the reloading pass, so the reload meets the new
// ones. A part of -1 stands for the channel a proxy already has; a negative offset keeps its
// earlier block or parameter.
HRESULT VornIMemAPI_tollan::MAPI_assignServer(QObject* object, int part, int firstOffset, int secondOffset) const {
    listNumericAddress(object);
    if (MAPI_closingDown(false) == S_OK) return S_OK;

    auto* self = const_cast<VornIMemAPI_tollan*>(this);
    ApiMutexScope lock(m_apiMutex.get());
    {
        // Stays empty without a companion; otherwise the end of this scope restores its signals
        // before the pending check below.
        std::optional<QSignalBlocker> quiet;
        if (QObject* companion = m_companion.data()) quiet.emplace(companion);
        assignServerChannel(EActionMode_BlockSignals, object, part);
        assignServerAddress(object, firstOffset, secondOffset, part);
    }
    // A commit asked for while the companion was quiet is asked for now.
    if (!m_pending.isEmpty()) self->updateRequest();
    assignServerChannel(EActionMode_UnblockAndReload, object, part);
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_assignServerBlock(QObject* object, int n) const {
    return MAPI_assignServer(object, 0, n, -1);
}

HRESULT VornIMemAPI_tollan::MAPI_assignServerPart(QObject* object, int part) const {
    return MAPI_assignServer(object, part, -1, -1);
}

HRESULT VornIMemAPI_tollan::MAPI_assignServerPartBlock(QObject* object, int part, int n) const {
    return MAPI_assignServer(object, part, n, -1);
}

// The element travels as the first offset, so it moves the block, not the parameter.
HRESULT VornIMemAPI_tollan::MAPI_assignServerPartElement(QObject* object, int part, int element) const {
    return MAPI_assignServer(object, part, element, -1);
}

// Depth first, children before their parent. The mutex is taken again at each level, so the scope
// must let the owning thread enter repeatedly.
void VornIMemAPI_tollan::assignServerAddress(QObject* object, int firstOffset, int secondOffset, int part) const {
    if (!object || MAPI_closingDown(false) == S_OK) return;
    ApiMutexScope lock(m_apiMutex.get());
    // Children may go while the walk runs: each is guarded.
    std::vector<QPointer<QObject>> children;
    for (QObject* child : object->children())
        children.emplace_back(child);
    for (const QPointer<QObject>& child : children)
        if (child) assignServerAddress(child.data(), firstOffset, secondOffset, part);

    auto* proxy = dynamic_cast<TMemProxy_tollan*>(object);
    if (!proxy) return;
    // A counter rather than a flag, so silencing can nest; no return may slip in before the
    // matching decrement.
    ++proxy->silenceCounter;
    const_cast<VornIMemAPI_tollan*>(this)->MAPI_assignServerAddress(proxy, static_cast<short>(firstOffset),
                                                                   static_cast<short>(secondOffset),
                                                                   static_cast<short>(part));
    --proxy->silenceCounter;
}

HRESULT VornIMemAPI_tollan::MAPI_assignServerAddress(TMemProxy_tollan* proxy, short firstOffset, short secondOffset,
                                                     short part) {
    if (part < -1) return E_FAIL;
    if (!proxy) return E_FAIL;
    ApiMutexScope lock(m_apiMutex.get());
    assignServerInit(proxy);

    const IMemAPI::TCompleteAddress& list = proxy->addressList;
    // With an empty list the proxy keeps its address fields, and a part of -1 stays -1, which ends
    // in E_FAIL after applyConnection.
    if (list.count > 0 && list.addresses) {
        // Saved now because copying the chosen entry overwrites both.
        SINT16 const previousBlock = proxy->block;
        SINT16 const previousParameter = proxy->parameter;
        if (part == -1) part = proxy->channel >= 0 ? proxy->channel : 0;

        const IMemAPI::TSingleAddress* chosen = nullptr;
        const IMemAPI::TSingleAddress& first = list.addresses[0];
        // Such a first entry is taken without looking at its part range.
        if ((first.channel >= kInstanceNoPart || first.channel == kInstanceEntryStart) && first.parameter >= 0) {
            chosen = &first;
        } else {
            for (SINT32 i = 0; i < list.count && !chosen; ++i) {
                const IMemAPI::TSingleAddress& entry = list.addresses[i];
                // The first range holding the part wins: channelBase 16 with channelCount 16
                // covers 16 to 31, so part 20 matches and an FE entry gives channel 20 - 16 = 4.
                if (entry.channelBase <= part && entry.channelBase + entry.channelCount > part) chosen = &entry;
            }
        }
        if (chosen) static_cast<IMemAPI::TSingleAddress&>(*proxy) = *chosen;

        SINT16 const instance = proxy->channel;
        bool const movesBlock = instance == kInstanceElementSecond || instance == kInstancePageElement ||
                                instance == kInstanceEntryStart;
        if (movesBlock) {
            // The offset is added to the freshly copied block, so repeated calls don't pile up:
            // listed block 32 gives 35 for offset 3, then 37 for offset 5. A following -1 keeps
            // 37.
            if (firstOffset >= 0)
                proxy->block = static_cast<SINT16>(proxy->block + firstOffset);
            else if (previousBlock >= 0)
                proxy->block = previousBlock;
        }
        if (instance == kInstanceElementSecond) {
            if (secondOffset >= 0)
                proxy->parameter = static_cast<SINT16>(proxy->parameter + secondOffset);
            else if (previousParameter >= 0)
                proxy->parameter = previousParameter;
        }
        if (instance == kInstanceEntryStart)
            proxy->channel = proxy->channelBase;
        else if (instance == kInstancePagePart || instance == kInstancePageElement ||
                 instance == kInstanceElementSecond)
            proxy->channel = static_cast<SINT16>(part - proxy->channelBase);

        if (chosen) proxy->connected = true;
    }
    // Gets the part, not the channel: 20 in the case above, where the channel is 4.
    proxy->applyConnection(part);
    return part >= 0 ? S_OK : E_FAIL;
}
