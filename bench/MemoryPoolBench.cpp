// The memory pools of the event server in their heap form: the dynamic pool
// allocating 256 blocks of mixed sizes, resizing every other one and freeing them
// all (against malloc, realloc and free of the same sizes), the static pool
// handing out 256 blocks and clearing (against a bump pointer over a buffer), and
// the pointer-to-id-and-back translation (against pointer arithmetic). Counter
// "ratio": subject / baseline.
#include "BenchRatio.h"

#include "services/events/MemoryPool.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace EvtSrv_tollan;
using tollan_bench::LoopClock;

namespace {

constexpr UINT32 PoolBenchBlocks = 256;
// Room for the largest case: 256 blocks of at most 1,015 bytes are 259,840 bytes, and doubling
// every other one adds at most 129,920, well below 1,048,576.
constexpr UINT32 PoolBenchSize = 1024 * 1024;

// The seed is fixed, so every benchmark here works through the same 256 sizes and a ratio compares
// equal work.
std::array<UINT32, PoolBenchBlocks> poolBenchSizes() {
    std::array<UINT32, PoolBenchBlocks> sizes{};
    UINT32 seed = 7;
    for (UINT32& s : sizes) {
        // Unsigned arithmetic wraps modulo 2^32. The low bits of such a generator repeat after
        // short periods, so the size comes from the upper 16. From seed 7 the first step gives
        // 3429651764; shifted that is 52332, modulo 1000 it is 332, and the first size is 348.
        // Sizes run from 16 to 1,015.
        seed = seed * 1103515245u + 12345u;
        s = 16 + (seed >> 16) % 1000;
    }
    return sizes;
}

} // namespace

static void BM_MallocReallocFreeBaseline(benchmark::State& state) {
    auto const sizes = poolBenchSizes();
    std::array<void*, PoolBenchBlocks> blocks{};
    LoopClock clock;
    for (auto _ : state) {
        for (UINT32 i = 0; i < PoolBenchBlocks; ++i) blocks[i] = std::malloc(sizes[i]);
        // Blocks 0, 2, 4 and so on double in size while their odd neighbours stay allocated. The
        // block may move, so the returned pointer replaces the old one.
        for (UINT32 i = 0; i < PoolBenchBlocks; i += 2) blocks[i] = std::realloc(blocks[i], sizes[i] * 2);
        // Makes the pointers count as used; otherwise the compiler could remove malloc and free
        // pairs whose memory nobody reads.
        benchmark::DoNotOptimize(blocks.data());
        for (void* b : blocks) std::free(b);
    }
    tollan_bench::recordBaseline(state, "malloc", clock);
}
BENCHMARK(BM_MallocReallocFreeBaseline);

static void BM_DynamicPoolAllocResizeFree(benchmark::State& state) {
    auto const sizes = poolBenchSizes();
    DynamicMemoryPool pool(PoolBenchSize, false, MemoryPool::HeapKey, true);
    std::array<void*, PoolBenchBlocks> blocks{};
    LoopClock clock;
    for (auto _ : state) {
        for (UINT32 i = 0; i < PoolBenchBlocks; ++i) blocks[i] = pool.allocMemory(sizes[i]);
        // Same order and sizes as the malloc baseline. The slot takes the returned pointer, which
        // is the one to free below.
        for (UINT32 i = 0; i < PoolBenchBlocks; i += 2) blocks[i] = pool.resizeMemory(blocks[i], sizes[i] * 2);
        benchmark::DoNotOptimize(blocks.data());
        for (void* b : blocks) {
            if (!b) {
                state.SkipWithError("pool ran out");
                break;
            }
            pool.freeMemory(b);
        }
    }
    tollan_bench::setRatio(state, "malloc", clock);
    // Everything was freed: half the pool is one free run again.
    void* half = pool.allocMemory(PoolBenchSize / 2);
    if (!half) state.SkipWithError("blocks left behind");
    pool.freeMemory(half);
}
BENCHMARK(BM_DynamicPoolAllocResizeFree);

static void BM_BumpPointerBaseline(benchmark::State& state) {
    auto const sizes = poolBenchSizes();
    std::vector<UINT8> region(PoolBenchSize);
    std::array<void*, PoolBenchBlocks> blocks{};
    LoopClock clock;
    for (auto _ : state) {
        // Starting again at 0 is the counterpart of clearMemory in the static pool's loop.
        UINT64 cursor = 0;
        for (UINT32 i = 0; i < PoolBenchBlocks; ++i) {
            // Only addresses are worked out; the region's bytes are not touched in the loop. No
            // bounds check is needed, as the sizes add up to far less than the region.
            blocks[i] = region.data() + cursor;
            cursor += roundUp4(sizes[i]);
        }
        benchmark::DoNotOptimize(blocks.data());
    }
    tollan_bench::recordBaseline(state, "bump", clock);
}
BENCHMARK(BM_BumpPointerBaseline);

static void BM_StaticPoolAllocClear(benchmark::State& state) {
    auto const sizes = poolBenchSizes();
    StaticMemoryPool pool(PoolBenchSize, false, MemoryPool::HeapKey, true);
    std::array<void*, PoolBenchBlocks> blocks{};
    LoopClock clock;
    for (auto _ : state) {
        // Clearing comes first in the round, so the last round's blocks are still allocated when
        // the loop ends. Without it the rounds would add up until the pool was full.
        pool.clearMemory();
        for (UINT32 i = 0; i < PoolBenchBlocks; ++i) blocks[i] = pool.allocMemory(sizes[i]);
        benchmark::DoNotOptimize(blocks.data());
    }
    tollan_bench::setRatio(state, "bump", clock);
    // Looks at the last round's pointers after the ratio is taken, so the check costs no measured
    // time.
    for (void* b : blocks)
        if (!b) state.SkipWithError("pool ran out");
}
BENCHMARK(BM_StaticPoolAllocClear);

static void BM_PointerArithmeticBaseline(benchmark::State& state) {
    auto const sizes = poolBenchSizes();
    std::vector<UINT8> region(PoolBenchSize);
    std::array<UINT8*, PoolBenchBlocks> blocks{};
    UINT64 cursor = 0;
    for (UINT32 i = 0; i < PoolBenchBlocks; ++i) {
        blocks[i] = region.data() + cursor;
        cursor += roundUp4(sizes[i]);
    }
    UINT8* base = region.data();
    // Hides where base came from; otherwise the compiler could reduce base + (b - base) to b and
    // leave nothing to time.
    benchmark::DoNotOptimize(base);
    LoopClock clock;
    for (auto _ : state) {
        UINT64 sum = 0;
        for (UINT8* b : blocks) {
            // The offset stands in for the pool's id. It fits 32 bits because the region is 1 MiB.
            UINT32 id = static_cast<UINT32>(b - base);
            sum += reinterpret_cast<std::uintptr_t>(base + id);
        }
        benchmark::DoNotOptimize(sum);
    }
    tollan_bench::recordBaseline(state, "arithmetic", clock);
}
BENCHMARK(BM_PointerArithmeticBaseline);

static void BM_PoolIdRoundTrip(benchmark::State& state) {
    auto const sizes = poolBenchSizes();
    StaticMemoryPool pool(PoolBenchSize, false, MemoryPool::HeapKey, true);
    std::array<void*, PoolBenchBlocks> blocks{};
    // Allocation is finished before the clock starts, so only the translation is timed.
    for (UINT32 i = 0; i < PoolBenchBlocks; ++i) blocks[i] = pool.allocMemory(sizes[i]);
    LoopClock clock;
    for (auto _ : state) {
        UINT64 sum = 0;
        // Adding up the addresses keeps every translated pointer in use, as in the baseline; the
        // total itself has no meaning and may wrap.
        for (void* b : blocks) sum += reinterpret_cast<std::uintptr_t>(pool.getPointer(pool.getId(b)));
        benchmark::DoNotOptimize(sum);
    }
    tollan_bench::setRatio(state, "arithmetic", clock);
    // Checks each block by itself outside the timed part, because the sum would not show which
    // translation went wrong.
    for (void* b : blocks)
        if (!b || pool.getPointer(pool.getId(b)) != b) state.SkipWithError("id does not lead back to its block");
}
BENCHMARK(BM_PoolIdRoundTrip);
