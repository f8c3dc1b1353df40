// Rack voice files through the converter to two voice library images.
//
// Input: byte 0 chooses how the rest is handed over: even, as the whole file as it
// stands (anything but a valid file must be refused); odd, tiled over a file of
// the right size after its header text, so every voice and drum gets fuzzed bytes.
// Invariants: a refusal writes nothing; a conversion writes the header, chunk table
// and chunk headers, 256 normal entries numbered 0x80000 + n and 0x90000 + n with
// the input's names (zero after the 10 characters), 32 drum entries, data records
// pointing at their blocks, the defaults in every block; image B differs from
// image A only in its first 128 entries and data blocks, which hold bank C.
#include "FuzzSupport.h"

#include "console/EarlierEditorDocuments.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using tollan_fuzz::check;
using RackFuzzConv = CK9EToK7EConverter;

std::uint32_t rackFuzz32(const std::vector<UINT8>& b, std::uint32_t at) {
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
           b[at + 3];
}

void rackFuzzCheckNormal(const std::vector<UINT8>& image, const std::vector<UINT8>& input, int entry,
                         int bank, int voice, std::uint32_t number) {
    const std::uint32_t at = RackFuzzConv::kNormalEntriesAt + entry * 32;
    const UINT8* source = &input[RackFuzzConv::kBankOffsets[bank] + voice * RackFuzzConv::kNormalVoiceSize];
    check(std::memcmp(&image[at], source, 10) == 0, "entry name from the voice");
    for (int i = 10; i < 16; ++i)
        check(image[at + i] == 0, "name padded with zeros");
    check(rackFuzz32(image, at + 16) == number, "voice number");
    check(rackFuzz32(image, at + 20) == 0x3B4 && rackFuzz32(image, at + 24) == 0x20u * (entry + 1),
          "entry size and record offset");
    const std::uint32_t record = RackFuzzConv::kNormalRecordsAt + entry * 32;
    check(rackFuzz32(image, record + 8) == 0x2020u + 0x3C0u * entry, "data record offset");
    const UINT8* block = &image[RackFuzzConv::kNormalBlocksAt + entry * RackFuzzConv::kNormalBlockSize];
    check(block[52] == 2, "common default");
    check(std::memcmp(block + 53, source + 53, 312 - 53) == 0, "common blocks copied");
    for (int e = 0; e < 4; ++e) {
        const UINT8* element = block + 312 + e * 159;
        check(element[1] == 0 && element[2] == e && element[5] == 1 && element[6] == 1 && element[7] == 0 &&
                  element[19] == 127 && element[20] == 127 && element[23] == 0,
              "element defaults");
        check(element[24] == source[316 + e * 159 + 24], "element copied");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::vector<UINT8> input;
    if ((data[0] & 1) == 0) {
        input.assign(data + 1, data + size);
    } else {
        input.assign(RackFuzzConv::kInputSize, 0);
        std::memcpy(input.data(), "B3170 VCE V1.00", 16);
        if (size > 1)
            for (std::size_t i = 16, j = 0; i < input.size(); ++i, j = (j + 1) % (size - 1))
                input[i] = data[1 + j];
    }
    std::vector<UINT8> a(RackFuzzConv::kImageSize, 0xEE), b(RackFuzzConv::kImageSize, 0xEE);
    const int result = RackFuzzConv::instance().convert(input, a, b);
    const bool valid = input.size() == RackFuzzConv::kInputSize && RackFuzzConv::hasHeader(input);
    if (!valid) {
        check(result == 0, "invalid file refused");
        for (std::size_t i = 0; i < a.size(); i += 997)
            check(a[i] == 0xEE && b[i] == 0xEE, "nothing written on refusal");
        return 0;
    }
    check(result == 1, "valid file converts");
    check(std::memcmp(a.data(), "B3162 VCE EDITORVer 01.00       ", 32) == 0 &&
              std::memcmp(&a[48], "QTLB", 4) == 0,
          "image header");
    check(std::memcmp(&a[0x7B00], "DNVC", 4) == 0 && rackFuzz32(a, 0x7B04) == 0x3E020, "DNVC chunk header");
    for (int n = 0; n < 256; ++n)
        rackFuzzCheckNormal(a, input, n, n / 128, n % 128, (n < 128 ? 0x80000u : 0x90000u) + n % 128);
    for (int d = 0; d < 32; ++d) {
        const std::uint32_t at = RackFuzzConv::kDrumEntriesAt + d * 32;
        const UINT8* source = &input[RackFuzzConv::kDrumOffset + d * RackFuzzConv::kDrumVoiceSize];
        check(std::memcmp(&a[at], source, 10) == 0 && rackFuzz32(a, at + 16) == std::uint32_t(d) &&
                  rackFuzz32(a, at + 20) == 0x13C9,
              "drum entry");
        const UINT8* block = &a[RackFuzzConv::kDrumBlocksAt + d * RackFuzzConv::kDrumBlockSize];
        check(block[52] == 2, "drum common default");
        for (int k = 0; k < 73; ++k) {
            const UINT8* key = block + 82 + 183 + k * 50;
            check(key[8] != 0 || key[9] != 0, "empty key filled");
        }
    }
    for (int v = 0; v < 128; ++v)
        rackFuzzCheckNormal(b, input, v, 2, v, 0x80000u + v);
    const std::size_t entriesEnd = RackFuzzConv::kNormalEntriesAt + 128 * 32;
    const std::size_t blocksBegin = RackFuzzConv::kNormalBlocksAt;
    const std::size_t blocksEnd = blocksBegin + 128 * RackFuzzConv::kNormalBlockSize;
    check(std::memcmp(a.data(), b.data(), RackFuzzConv::kNormalEntriesAt) == 0 &&
              std::memcmp(&a[entriesEnd], &b[entriesEnd], blocksBegin - entriesEnd) == 0 &&
              std::memcmp(&a[blocksEnd], &b[blocksEnd], a.size() - blocksEnd) == 0,
          "image B is image A outside bank C");
    return 0;
}
