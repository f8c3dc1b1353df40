#include "platform/host/HostHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace tollan_host {

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
// The C library's default padding of a heap extension.
constexpr int kDefaultTopPad = 128 * 1024;

} // namespace

std::size_t hostPrepareHeap() {
    // A fixed mapping threshold keeps the large buffers of a start (pictures,
    // documents) on the advised heap instead of mappings of their own.
    if (mallopt(M_MMAP_THRESHOLD, int(kHostHeapMappedFrom)) != 1 || mallopt(M_TOP_PAD, int(kHostStartHeapStep)) != 1)
        return 0;
    // An allocation larger than what the heap has free makes it grow by the
    // step now, so that the stretch can be advised before it is touched.
    auto* const before = static_cast<char*>(sbrk(0));
    void* volatile probe = std::malloc(std::size_t(1) << 20);
    std::free(probe);
    auto* const after = static_cast<char*>(sbrk(0));
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(before) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(after) & ~(kHugePage - 1);
    if (last <= first || madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) != 0)
        return 0;
    return std::size_t(last - first);
}

void hostSettleHeap() {
    mallopt(M_TOP_PAD, kDefaultTopPad);
    // An Open reads, frames and holds a document of about a megabyte in
    // buffers freed at its end; kept, the next Open reuses their pages
    // instead of faulting fresh ones in.
    mallopt(M_TRIM_THRESHOLD, int(kHostKeptFreeHeap));
}

} // namespace tollan_host
