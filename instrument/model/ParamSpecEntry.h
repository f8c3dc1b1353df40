#pragma once
// One row of a parameter block's spec table: the description of one value of the
// block. Tables are constant arrays of these, one row per parameter index.
#include "tollan_types.h"

#include <cstddef>

namespace CMA_tollan {

// Field order is the tables' order: maximum comes before minimum.
template <class T> struct ParamSpecEntry {
    char const* name;
    UINT32 sum; // number of values; maximum - minimum + 1 in nearly every row
    T maximum;
    T minimum;
    T center;  // need not lie in the range
    T initial; // within minimum..maximum
    char const* const* valueStrings; // indexed by the value itself, or null
};

using ParamSpecEntry8 = ParamSpecEntry<UINT8>;
using ParamSpecEntry16 = ParamSpecEntry<UINT16>;
using ParamSpecEntry32 = ParamSpecEntry<UINT32>;

static_assert(offsetof(ParamSpecEntry8, name) == 0 &&
              offsetof(ParamSpecEntry8, sum) < offsetof(ParamSpecEntry8, maximum) &&
              offsetof(ParamSpecEntry8, maximum) < offsetof(ParamSpecEntry8, minimum) &&
              offsetof(ParamSpecEntry8, minimum) < offsetof(ParamSpecEntry8, center) &&
              offsetof(ParamSpecEntry8, center) < offsetof(ParamSpecEntry8, initial) &&
              offsetof(ParamSpecEntry8, initial) < offsetof(ParamSpecEntry8, valueStrings));
static_assert(sizeof(ParamSpecEntry8::sum) == 4 && sizeof(ParamSpecEntry8::maximum) == 1 &&
              sizeof(ParamSpecEntry16::maximum) == 2 && sizeof(ParamSpecEntry32::maximum) == 4);

} // namespace CMA_tollan
