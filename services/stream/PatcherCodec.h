#pragma once
// Payloads of the patcher port: the group notices (events 0 to 2) and the
// connection reply that carries the source and sink group lists. Decoders are
// bounded by the bytes the holder has.
#include "tollan_types.h"

#include <vector>

namespace EvtSrv_tollan {
class MemoryHolder;
}

namespace StrmSrv_tollan {

// A group id and a second value: the port count in the group lists, the sink flag
// (1 sink, 0 source) in a subscription list, the port index in a connection list.
struct PatcherPortInfo {
    UINT32 groupId = 0;
    UINT32 value = 0;
    bool operator==(PatcherPortInfo const&) const = default;
};

struct GroupNotice {
    bool sink = false;
    UINT32 groupId = 0;
    UINT32 portCount = 0; // absent in a remove notice
};

inline constexpr UINT32 PatcherDecode_Done = 1;
inline constexpr UINT32 PatcherDecode_Refused = 15;

// sink at offset 0 (one byte, 3 of padding), group id at 4, port count at 8.
void encodeGroupNotice(EvtSrv_tollan::MemoryHolder& holder, GroupNotice const& notice, bool withPortCount);
UINT32 decodeGroupNotice(EvtSrv_tollan::MemoryHolder& holder, GroupNotice& out, bool withPortCount);

// N, N × (group id, port count), M, M × (group id, port count).
void encodeGroupLists(EvtSrv_tollan::MemoryHolder& holder, std::vector<PatcherPortInfo> const& sources,
                      std::vector<PatcherPortInfo> const& sinks);
UINT32 decodeGroupLists(EvtSrv_tollan::MemoryHolder& holder, std::vector<PatcherPortInfo>& sources,
                        std::vector<PatcherPortInfo>& sinks);

} // namespace StrmSrv_tollan
