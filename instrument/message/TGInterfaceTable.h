#pragma once
// The tone-generator table of one parameter block: the block's command word and,
// per parameter index, the 4-byte TG code of its record (null: no record). The
// sender ORs its command option, usually the part number, into the word.
#include "tollan_types.h"

#include <array>

namespace CMA_tollan {

template <UINT32 N> struct TGInterfaceTable {
    UINT32 command;
    std::array<const unsigned char*, N> codes;

    // Null for an index without a record or beyond the table.
    constexpr const unsigned char* code(UINT32 index) const { return index < N ? codes[index] : nullptr; }
};

} // namespace CMA_tollan
