#pragma once
// Bytes, addresses and the fixed values of the simulated instrument.
#include "tollan_types.h"

#include <compare>
#include <vector>

namespace tollan_sim {

using Bytes = std::vector<UINT8>;

// A three-byte address of a parameter or a bulk block.
struct SimAddress {
    UINT8 hi = 0;
    UINT8 mid = 0;
    UINT8 lo = 0;

    constexpr UINT32 key() const { return (UINT32{hi} << 16) | (UINT32{mid} << 8) | lo; }
    friend constexpr auto operator<=>(SimAddress const&, SimAddress const&) = default;
};

// The instrument's ports are numbered 1 to 4, as their names are.
inline constexpr int kSimPortCount = 4;
// Acknowledgements of received bulk dumps always leave on this port.
inline constexpr int kSimAcknowledgePort = 4;

inline constexpr UINT8 kSimSysExStart = 0xF0;
inline constexpr UINT8 kSimSysExEnd = 0xF7;
inline constexpr UINT8 kSimMaker = 0x43;
inline constexpr UINT8 kSimModel1 = 0x7F;
inline constexpr UINT8 kSimModel2 = 0x03;
inline constexpr UINT8 kSimUniversalNonRealTime = 0x7E;

// High nibbles of byte 2 of the instrument's messages.
inline constexpr UINT8 kSimStatusBulkDump = 0x00;
inline constexpr UINT8 kSimStatusParameterChange = 0x10;
inline constexpr UINT8 kSimStatusBulkRequest = 0x20;
inline constexpr UINT8 kSimStatusParameterRequest = 0x30;
inline constexpr UINT8 kSimStatusParameterChangeRequest = 0x40;
inline constexpr UINT8 kSimStatusAcknowledge = 0x60;

} // namespace tollan_sim
