#pragma once
// The program's heap while the editor starts. A start makes some tens of MB of
// small objects (the instrument model, the address tables, the window); each
// 4 KiB page of them first touched costs a page fault, and on a machine whose
// memory manager is paravirtualised a fault costs more than what is written
// into the page. The heap is therefore grown in one large step, and that
// stretch is offered to transparent huge pages (where the system lets a
// program ask for them: "madvise" or "always"), one fault per 2 MiB.
// Main thread, before and after the start; nothing here is needed for
// correctness, and a system without huge pages simply keeps small ones.
#include <cstddef>

namespace tollan_host {

// The heap grows by this much at a time while the editor starts.
inline constexpr std::size_t kHostStartHeapStep = std::size_t(64) << 20;
// Allocations below this come from the heap rather than a mapping of their own.
inline constexpr std::size_t kHostHeapMappedFrom = std::size_t(16) << 20;

// Free memory at the heap's end that stays with the program once the window is
// shown, rather than going back to the system at every free.
inline constexpr std::size_t kHostKeptFreeHeap = std::size_t(8) << 20;

// Before anything large is made: the step and the huge-page advice. The
// stretch advised, in bytes (0 when the system refused or nothing was grown).
std::size_t hostPrepareHeap();

// Once the window is shown: the heap grows in small steps again, as the C
// library's default, and keeps up to kHostKeptFreeHeap free at its end.
void hostSettleHeap();

} // namespace tollan_host
