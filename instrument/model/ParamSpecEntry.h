#pragma once
// One row of a parameter block's spec table: the description of one value of the
// block. Tables are constant arrays of these, one row per parameter index.
#include "tollan_types.h"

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

} // namespace CMA_tollan
