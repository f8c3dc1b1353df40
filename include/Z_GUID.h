#pragma once
// A 16-byte interface or class identifier. The numeric fields are held in the
// processor's own byte order; identifiers are compared as their 16 bytes.
#include "tollan_types.h"

#include <cstddef>
#include <cstring>

struct Z_GUID {
    UINT32 Data1;
    UINT16 Data2;
    UINT16 Data3;
    UINT8 Data4[8];

    constexpr Z_GUID(UINT32 data1, UINT16 data2, UINT16 data3, UINT8 b0, UINT8 b1, UINT8 b2, UINT8 b3,
                     UINT8 b4, UINT8 b5, UINT8 b6, UINT8 b7)
        : Data1(data1), Data2(data2), Data3(data3), Data4{b0, b1, b2, b3, b4, b5, b6, b7} {}
};

// Identifiers are copied and compared as plain bytes across library boundaries.
static_assert(sizeof(Z_GUID) == 16);
static_assert(offsetof(Z_GUID, Data1) == 0 && offsetof(Z_GUID, Data2) == 4 && offsetof(Z_GUID, Data3) == 6 &&
              offsetof(Z_GUID, Data4) == 8);

inline bool operator==(const Z_GUID& first, const Z_GUID& second) {
    return std::memcmp(&first, &second, sizeof(Z_GUID)) == 0;
}
