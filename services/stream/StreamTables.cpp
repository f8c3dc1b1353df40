/*
 * Builds port names from the name tables, checking type and group before either is used as an
 * index; the port number is not limited.
 */
#include "services/stream/StreamTables.h"

namespace StrmSrv_tollan {

std::string makeStreamPortName(UINT32 type, UINT32 groupId, UINT32 port, bool sink) {
    if (type >= StreamTypeNameSum || groupId >= GroupNameSum) return std::string();
    std::string name = StreamTypeNameTable[type];
    name += '_';
    name += GroupNameTable[groupId];
    name += '_';
    name += std::to_string(port);
    name += '_';
    name += StreamPortKindNameTable[sink ? 1 : 0];
    return name;
}

} // namespace StrmSrv_tollan
