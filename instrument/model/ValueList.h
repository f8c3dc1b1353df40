#pragma once
// Declares one value-name list: its length Name##Sum and the list itself, a
// constant array of texts built at compile time beside its definition.
#include "tollan_types.h"

#include <array>

#define CMA_TOLLAN_VALUE_LIST(Name, Count)                                                                   \
    inline constexpr UINT32 Name##Sum = Count;                                                               \
    extern const std::array<char const*, Name##Sum> Name;
