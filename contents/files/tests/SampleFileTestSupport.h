#pragma once
// Helpers shared by the sample-file tests: file images as byte vectors, and a
// file's image streamed in or out in blocks of a chosen size.
#include "contents/files/GenericWaveFile.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace SampleFileTestSupport {

using Bytes = std::vector<UINT8>;

// A four-character chunk or form id, in file order.
inline void append(Bytes& b, char const* id) {
    b.insert(b.end(), id, id + 4);
}

// Writes the whole image in blocks of at most `block` bytes; the first refusal ends it.
inline ContSrv_tollan::_ContSrvResult writeAll(ContSrv_tollan::GenericWaveFile& f, Bytes const& image,
                                               UINT32 block) {
    f.initImageReadWrite();
    ContSrv_tollan::_ContSrvResult r = ContSrv_tollan::ContSrvResult_Success;
    for (std::size_t at = 0; at < image.size();) {
        UINT32 size = std::min<UINT32>(block, static_cast<UINT32>(image.size() - at));
        r = f.writeImage(image.data() + at, size);
        if (r != ContSrv_tollan::ContSrvResult_Success || size == 0) break;
        at += size;
    }
    return r;
}

// Reads the image in blocks of `block` bytes until a refusal or an empty block.
inline Bytes readAll(ContSrv_tollan::GenericWaveFile& f, UINT32 block) {
    f.initImageReadWrite();
    Bytes out, buffer(block);
    for (;;) {
        UINT32 size = block;
        if (f.readImage(buffer.data(), size) != ContSrv_tollan::ContSrvResult_Success || size == 0) break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + size);
    }
    return out;
}

} // namespace SampleFileTestSupport
