/*
 * Writes and reads the two patcher payloads as flat sequences in a MemoryHolder, each decoder
 * taking the fields in the order its encoder wrote them. Sizes are checked before fields are read,
 * and input that is too short is answered with PatcherDecode_Refused. Nothing in a notice marks
 * whether it carries a port count, so both sides must agree on withPortCount.
 */
#include "services/stream/PatcherCodec.h"

#include "services/events/Convertor.h"

namespace StrmSrv_tollan {

using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::MemoryHolder;

namespace {

void encodeList(MemoryHolder& holder, std::vector<PatcherPortInfo> const& list) {
    Convertor::encode(holder, static_cast<UINT32>(list.size()));
    for (auto const& info : list) {
        Convertor::encode(holder, info.groupId);
        Convertor::encode(holder, info.value);
    }
}

bool decodeList(MemoryHolder& holder, std::vector<PatcherPortInfo>& list) {
    if (holder.getRestSize() < 4) return false;
    UINT32 count = 0;
    Convertor::decode(holder, count);
    // An entry takes 8 bytes, so 20 remaining bytes hold at most 2 and a count of 3 is refused
    // before reserve allocates. Dividing, unlike count * 8, cannot overflow.
    if (count > holder.getRestSize() / 8) return false;
    list.reserve(count);
    for (UINT32 i = 0; i < count; ++i) {
        PatcherPortInfo info;
        Convertor::decode(holder, info.groupId);
        Convertor::decode(holder, info.value);
        list.push_back(info);
    }
    return true;
}

} // namespace

void encodeGroupNotice(MemoryHolder& holder, GroupNotice const& notice, bool withPortCount) {
    Convertor::encode(holder, notice.sink);
    Convertor::encode(holder, notice.groupId);
    if (withPortCount) Convertor::encode(holder, notice.portCount);
}

UINT32 decodeGroupNotice(MemoryHolder& holder, GroupNotice& out, bool withPortCount) {
    if (holder.getRestSize() < (withPortCount ? 12u : 8u)) return PatcherDecode_Refused;
    Convertor::decode(holder, out.sink);
    Convertor::decode(holder, out.groupId);
    // Clears a count left over in a reused out.
    out.portCount = 0;
    if (withPortCount) Convertor::decode(holder, out.portCount);
    return PatcherDecode_Done;
}

void encodeGroupLists(MemoryHolder& holder, std::vector<PatcherPortInfo> const& sources,
                      std::vector<PatcherPortInfo> const& sinks) {
    encodeList(holder, sources);
    encodeList(holder, sinks);
}

UINT32 decodeGroupLists(MemoryHolder& holder, std::vector<PatcherPortInfo>& sources,
                        std::vector<PatcherPortInfo>& sinks) {
    // Both lists are decoded into temporaries, so a bad sink list leaves the caller's sources
    // unchanged too.
    std::vector<PatcherPortInfo> src;
    std::vector<PatcherPortInfo> snk;
    if (!decodeList(holder, src) || !decodeList(holder, snk)) return PatcherDecode_Refused;
    sources = std::move(src);
    sinks = std::move(snk);
    return PatcherDecode_Done;
}

} // namespace StrmSrv_tollan
