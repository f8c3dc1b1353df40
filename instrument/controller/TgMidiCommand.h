#pragma once
// Channel messages for the tone generator travel as commands whose code is the
// base code ORed with the number of the source that issued them. The source is
// read from the group id of the change being processed.
#include "tollan_types.h"

#include <iterator>

namespace CMA_tollan {

inline constexpr UINT32 tgMidiInterfaceCommand = 0x01000000;

// Source numbers that are not taken from a group id.
inline constexpr UINT32 TgMidiOwner_Other = 8;
inline constexpr UINT32 TgMidiOwner_ControllerReset = 3;
inline constexpr UINT32 TgMidiOwner_PhysicalController = 7;

struct TgMidiOwnerRow {
    UINT32 groupId;
    UINT32 owner;
};

// Groups with a source number of their own; every other group is TgMidiOwner_Other.
inline constexpr TgMidiOwnerRow tgMidiOwnerTable[] = {
    {1, 2},  {2, 2},
    {4, 1}, // program change issued by the editor
    {11, 3}, {12, 3}, {17, 3}, {18, 3},
    {25, 0}, {26, 0}, {27, 0}, {28, 0},
};
inline constexpr UINT32 tgMidiOwnerTableSum = 11;
static_assert(std::size(tgMidiOwnerTable) == tgMidiOwnerTableSum);

constexpr UINT32 ownerIdFromGroupId(UINT32 groupId) {
    for (TgMidiOwnerRow const& row : tgMidiOwnerTable)
        if (row.groupId == groupId) return row.owner;
    return TgMidiOwner_Other;
}

constexpr UINT32 tgiMidiCommand(UINT32 groupId) {
    return tgMidiInterfaceCommand | ownerIdFromGroupId(groupId);
}
constexpr UINT32 getTgiMidiCommand(UINT32 groupId) {
    return tgiMidiCommand(groupId);
}
// Physical-controller values: status 0xB0 | part, controller index, value.
constexpr UINT32 tgiMidiCommandOfPhyController() {
    return tgMidiInterfaceCommand | TgMidiOwner_PhysicalController;
}

static_assert(tgiMidiCommandOfPhyController() == 0x01000007);

} // namespace CMA_tollan
