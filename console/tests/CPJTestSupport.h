#pragma once
// What the audio-interface tests share to fill the driver's blocks.
#include "tollan_types.h"

#include <cstring>
#include <vector>

namespace cpj_test {

// A native-order word at a byte offset of a driver block.
inline void putWord(std::vector<UINT8>& block, UINT32 byteOffset, UINT32 value) {
    std::memcpy(block.data() + byteOffset, &value, 4);
}

} // namespace cpj_test
