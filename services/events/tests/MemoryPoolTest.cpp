/*
 * Checks the fixed, gap-managed and plain heap pools against exact ids, cursors and table
 * contents. Static and dynamic pools are built with the heap key, so their regions come from
 * process memory and no shared segment is involved. The static cases follow a cursor that moves
 * forward, while the dynamic cases read the entry table and the empty table after each change
 * through expectEntry and gaps. The last case runs a seeded mix of allocations, frees and resizes
 * and has expectConsistent compare both tables after each step.
 */
#include "services/events/MemoryPool.h"

#include "services/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using EvtSrv_tollan::DynamicMemoryPool;
using EvtSrv_tollan::MemoryPool;
using EvtSrv_tollan::StaticMemoryPool;
using EvtSrv_tollan::StdlibMemoryPool;

namespace {

constexpr SINT32 Heap = MemoryPool::HeapKey;

using tollan_test::LogCapture;

using Entry = DynamicMemoryPool::_entry_element_t;

// An entry is keyed by the id where its block starts; used is the block's length and free is the
// gap right behind it. The lookup asserts first because dereferencing end() would be undefined.
// That assertion returns from this helper only, so the calling test carries on.
void expectEntry(DynamicMemoryPool const& pool, UINT32 id, UINT32 used, UINT32 free) {
    auto const& table = pool.getEntryTable();
    auto it = table.find(id);
    ASSERT_NE(it, table.end()) << "no entry at " << id;
    EXPECT_EQ(it->second.used, used) << "entry " << id;
    EXPECT_EQ(it->second.free, free) << "entry " << id;
}

// Copies the empty table in its own iteration order, so comparing with a Gaps literal also checks
// the order among gaps of equal size. A pair holds the gap's length and the id of the entry in
// front of it, not the id where the gap starts: with 200 bytes used at id 100, {3792, 100} is the
// gap starting at id 300.
std::vector<std::pair<UINT32, UINT32>> gaps(DynamicMemoryPool const& pool) {
    return {pool.getEmptyTable().begin(), pool.getEmptyTable().end()};
}

using Gaps = std::vector<std::pair<UINT32, UINT32>>;

} // namespace

TEST(MemoryPool, RegionIsWholePagesAfterTheHeaderWord) {
    struct Row {
        UINT32 size;
        UINT32 firstId;
        UINT32 region;
    };
    // The region is size plus a 4-byte header, rounded up to 4096. 4092 + 4 fills one page
    // exactly, while 4093 + 4 = 4097 needs two. The first id shifts the id range but has no effect
    // on the rounding.
    Row const rows[] = {{1000, 0, 4096}, {4092, 0, 4096}, {4093, 0, 8192},  {0, 0, 4096},
                        {1000, 8192, 4096}, {8188, 4, 8192}, {8189, 4, 12288}};
    for (Row const& row : rows) {
        StaticMemoryPool pool(row.size, false, Heap, false, row.firstId);
        EXPECT_EQ(pool.getIdBegin(), row.firstId) << row.size;
        // The end id is exclusive, and the header word is not part of the id range.
        EXPECT_EQ(pool.getIdEnd(), row.firstId + row.region - 4) << row.size;
        EXPECT_EQ(pool.getMemorySize(), row.region - 4) << row.size;
        EXPECT_TRUE(pool.isServerProcess()); // a heap region always is
        EXPECT_EQ(pool.getShmKey(), Heap);
        EXPECT_EQ(pool.getSegmentId(), -1);
        EXPECT_EQ(pool.getNextKey(), Heap);
    }
}

TEST(MemoryPool, IdsAndPointersTranslateInsideThePoolOnly) {
    // One page leaves 4092 usable bytes, so the valid ids are 100 to 4191 and 4192 is one past the
    // end.
    StaticMemoryPool pool(1000, false, Heap, false, 100);
    auto* begin = static_cast<UINT8*>(pool.getObjectPointer(100));
    EXPECT_EQ(pool.getObjectId(begin), 100u);
    EXPECT_EQ(pool.getObjectId(begin + 4091), 4191u);
    EXPECT_TRUE(pool.isEnablePointer(begin));
    EXPECT_TRUE(pool.isEnablePointer(begin + 4091));
    EXPECT_FALSE(pool.isEnablePointer(begin + 4092));
    EXPECT_FALSE(pool.isEnablePointer(begin - 1));
    EXPECT_TRUE(pool.isEnableId(100));
    EXPECT_TRUE(pool.isEnableId(4191));
    EXPECT_FALSE(pool.isEnableId(99));
    EXPECT_FALSE(pool.isEnableId(4192));
    EXPECT_EQ(pool.getId(begin + 8), 108u);
    EXPECT_EQ(pool.getPointer(108), begin + 8);
    int foreign = 0;
    EXPECT_EQ(pool.getId(&foreign), MemoryPool::IdVoid);
    EXPECT_EQ(pool.getPointer(4192), nullptr);
    EXPECT_EQ(pool.getPointer(99), nullptr);
}

TEST(MemoryPool, RegionThatCannotExistLeavesAnEmptyPool) {
    // The capture has to exist before the pool, so that a message logged during construction is
    // counted.
    LogCapture log;
    // Ids past 0xFFFFFFFF cannot be named, so no region is taken.
    DynamicMemoryPool pool(0xFFFFF000u, true, Heap, true, 0x100);
    // Begin and end are equal, which makes the id range empty. Although the pool is extendable,
    // the allocations below return null and create no extension.
    EXPECT_EQ(pool.getIdEnd(), 0x100u);
    EXPECT_EQ(pool.getMemorySize(), 0u);
    EXPECT_FALSE(pool.isEnableId(0x100));
    EXPECT_EQ(pool.getPointer(0x100), nullptr);
    EXPECT_EQ(pool.allocMemory(4), nullptr);
    EXPECT_EQ(pool.allocMemory(4, 0x100), nullptr);
    EXPECT_EQ(pool.allocMemory(4, 0x104), nullptr);
    EXPECT_EQ(pool.getExtendMemory(), nullptr);
    EXPECT_EQ(pool.getNextKey(), Heap);
    // A single line also shows that the refused allocations log nothing of their own.
    ASSERT_EQ(log.lines().size(), 1u);
    // With position 0, rfind can match only at the start of the string, so this is a prefix test
    // that leaves the logged size open.
    EXPECT_EQ(log.lines()[0].rfind("MemoryPool:: failed : create heap memory [ size = ", 0), 0u);
}

// The exception is StdlibMemoryPool. The static and dynamic pools here have heap regions too, yet
// they refuse zero bytes.
TEST(MemoryPool, ZeroBytesGiveNullExceptOnTheHeap) {
    StaticMemoryPool fixed(100, true, Heap, true);
    DynamicMemoryPool dynamic(100, true, Heap, true);
    EXPECT_EQ(fixed.allocMemory(0), nullptr);
    EXPECT_EQ(fixed.allocMemory(0, 0), nullptr);
    EXPECT_EQ(dynamic.allocMemory(0), nullptr);
    EXPECT_EQ(dynamic.allocMemory(0, 0), nullptr);
    EXPECT_EQ(fixed.getCursor(), 0u);
    StdlibMemoryPool heap;
    // The standard lets malloc(0) return either null or a unique pointer, so the result is not
    // checked, only handed back.
    void* p = heap.allocMemory(0);
    heap.freeMemory(p);
}

TEST(MemoryPool, UnusedKeyIsProcessTimesHundredPlusCount) {
    EXPECT_EQ(MemoryPool::getUnusedKey(1234, 7), 123407);
    // The counter is read live, so the expectation does not depend on what earlier tests in the
    // same process did to it.
    EXPECT_EQ(MemoryPool::getUnusedKey(), static_cast<SINT32>(getpid()) * 100 + static_cast<SINT32>(MemoryPool::counter.load()));
}

TEST(StdlibMemoryPool, PassesThroughToTheHeap) {
    StdlibMemoryPool heap;
    EXPECT_FALSE(heap.isEnableExtend());
    EXPECT_EQ(heap.getIdBegin(), 0u);
    // This pool has no id range, so a request at an id is refused and getId gives IdVoid even for
    // its own blocks.
    EXPECT_EQ(heap.allocMemory(8, 0), nullptr);
    auto* p = static_cast<char*>(heap.allocMemory(16));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "0123456789abcdef", 16);
    EXPECT_EQ(heap.getId(p), MemoryPool::IdVoid);
    // Resizing may move the block, so the old pointer must be replaced by the result. Only the
    // first 16 bytes were written, so only they are compared.
    p = static_cast<char*>(heap.resizeMemory(p, 4000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, "0123456789abcdef", 16), 0);
    EXPECT_EQ(heap.resizeMemory(p, 0), nullptr); // releases it
    heap.clearMemory();
}

// ---------------------------------------------------------------------------
// Static pools

TEST(StaticMemoryPool, BlocksFollowEachOtherOnFourByteSteps) {
    // Sizes 5, 8 and 1 take 8, 8 and 4 bytes, which puts the blocks at offsets 0, 8 and 16 and the
    // cursor at 20. Running with a nonzero first id shows that the cursor is an id, not an offset
    // into the region.
    for (UINT32 first : {0u, 8192u}) {
        StaticMemoryPool pool(1000, false, Heap, true, first);
        void* a = pool.allocMemory(5);
        void* b = pool.allocMemory(8);
        void* c = pool.allocMemory(1);
        ASSERT_TRUE(a && b && c);
        EXPECT_EQ(pool.getId(a), first);
        EXPECT_EQ(pool.getId(b), first + 8);
        EXPECT_EQ(pool.getId(c), first + 16);
        EXPECT_EQ(pool.getCursor(), first + 20);
    }
}

TEST(StaticMemoryPool, FullPoolExtendsOrRefuses) {
    StaticMemoryPool closed(4092, false, Heap, true);
    ASSERT_NE(closed.allocMemory(4000), nullptr);
    // 4000 + 100 passes the 4092 available bytes, and this pool may not extend.
    EXPECT_EQ(closed.allocMemory(100), nullptr);
    EXPECT_EQ(closed.getExtendMemory(), nullptr);

    StaticMemoryPool open(4092, true, Heap, true);
    EXPECT_EQ(open.allocMemory(4093), nullptr); // no extension of the same size could hold it
    EXPECT_EQ(open.getExtendMemory(), nullptr);
    ASSERT_NE(open.allocMemory(4000), nullptr);
    void* spilled = open.allocMemory(100);
    ASSERT_NE(spilled, nullptr);
    MemoryPool* extension = open.getExtendMemory();
    ASSERT_NE(extension, nullptr);
    // The extension continues the numbering where the first pool ends, so an id names one place in
    // the whole chain.
    EXPECT_EQ(extension->getIdBegin(), 4092u);
    EXPECT_EQ(extension->getMemorySize(), 4092u);
    EXPECT_TRUE(extension->isEnableExtend());
    EXPECT_EQ(open.getId(spilled), 4092u);
    // Once extended, every request goes on to the extension.
    void* next = open.allocMemory(4);
    // The first pool still has 92 bytes left, but the request goes behind the spilled block: 4092
    // + 100 = 4192. The first pool's cursor therefore stays at 4000.
    EXPECT_EQ(open.getId(next), 4192u);
    EXPECT_EQ(open.getCursor(), 4000u);

    // Clearing drops the extension along with its blocks, so spilled and next must not be used
    // from here on.
    open.clearMemory();
    EXPECT_EQ(open.getExtendMemory(), nullptr);
    EXPECT_EQ(open.getCursor(), 0u);
    EXPECT_EQ(open.getId(open.allocMemory(4)), 0u);
}

TEST(StaticMemoryPool, BlockAtAnIdMovesTheCursor) {
    StaticMemoryPool pool(1000, false, Heap, true);
    void* at = pool.allocMemory(10, 40);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(pool.getId(at), 40u);
    // The 10 bytes round up to 12, so the cursor jumps to 40 + 12 = 52. The skipped ids 0 to 39
    // are now behind it and cannot be requested any more, as the next line shows for id 20.
    EXPECT_EQ(pool.getCursor(), 52u);
    EXPECT_EQ(pool.allocMemory(4, 20), nullptr);   // below the cursor
    EXPECT_EQ(pool.allocMemory(4, 4092), nullptr); // outside, no extension
    // An unaligned id is rounded up to the next multiple of four, here 53 to 56, so a caller must
    // take the id from the returned pointer.
    EXPECT_EQ(pool.getId(pool.allocMemory(4, 53)), 56u);
    // A block that would not fit behind its id is refused rather than placed elsewhere.
    EXPECT_EQ(pool.allocMemory(100, 4000), nullptr);
    EXPECT_EQ(pool.getCursor(), 60u);
    EXPECT_EQ(pool.getExtendMemory(), nullptr);
}

TEST(StaticMemoryPool, ResizeCopiesIntoANewBlock) {
    StaticMemoryPool pool(1000, true, Heap, true);
    EXPECT_EQ(pool.resizeMemory(nullptr, 0), nullptr);
    auto* a = static_cast<UINT8*>(pool.resizeMemory(nullptr, 8)); // null: a plain allocation
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(pool.getId(a), 0u);
    std::memcpy(a, "ABCDEFGH", 8);
    // The new block overlaps the bytes copied from the old one.
    auto* b = static_cast<UINT8*>(pool.resizeMemory(a, 12));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(pool.getId(b), 8u);
    EXPECT_EQ(std::memcmp(b, "ABCDEFGH", 8), 0);
    EXPECT_EQ(pool.getCursor(), 20u);
    // A pointer not handed out yet is a plain allocation.
    auto* c = static_cast<UINT8*>(pool.resizeMemory(static_cast<UINT8*>(pool.getPointer(100)), 4));
    EXPECT_EQ(pool.getId(c), 20u);
    int foreign = 0;
    EXPECT_EQ(pool.resizeMemory(&foreign, 4), nullptr);
}

TEST(StaticMemoryPool, ResizeNearTheEndCopiesOnlyUpToThePoolEnd) {
    StaticMemoryPool pool(4092, true, Heap, true);
    // 4080 + 12 fills the pool to its last byte. The resize to 3000 must go to the extension, and
    // only 12 source bytes exist before the region ends, so copying the full new size would read
    // past it.
    ASSERT_NE(pool.allocMemory(4080), nullptr);
    auto* last = static_cast<UINT8*>(pool.allocMemory(12));
    ASSERT_NE(last, nullptr);
    std::memcpy(last, "0123456789ab", 12);
    auto* moved = static_cast<UINT8*>(pool.resizeMemory(last, 3000));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(pool.getId(moved), 4092u);
    EXPECT_EQ(std::memcmp(moved, "0123456789ab", 12), 0);
}

// ---------------------------------------------------------------------------
// Dynamic pools

TEST(DynamicMemoryPool, FreshPoolIsOneGap) {
    DynamicMemoryPool pool(4092, false, Heap, true, 16);
    ASSERT_EQ(pool.getEntryTable().size(), 1u);
    // A pool without blocks still has one entry, with used 0 at the first id, so that the leading
    // gap has an entry to belong to.
    expectEntry(pool, 16, 0, 4092);
    EXPECT_EQ(gaps(pool), (Gaps{{4092, 16}}));
}

TEST(DynamicMemoryPool, BestFitReusesTheFreedFirstBlock) {
    DynamicMemoryPool pool(4092, false, Heap, true);
    void* a = pool.allocMemory(100);
    void* b = pool.allocMemory(200);
    EXPECT_EQ(pool.getId(a), 0u);
    EXPECT_EQ(pool.getId(b), 100u);
    pool.freeMemory(a);
    // The first block has no entry in front to take over its space, so its entry stays with used 0
    // and its 100 bytes become a gap. The next request for 100 prefers this exact fit to the gap
    // of 3792.
    expectEntry(pool, 0, 0, 100);
    expectEntry(pool, 100, 200, 3792);
    EXPECT_EQ(gaps(pool), (Gaps{{100, 0}, {3792, 100}}));
    void* c = pool.allocMemory(100);
    EXPECT_EQ(pool.getId(c), 0u);
    expectEntry(pool, 0, 100, 0);
    EXPECT_EQ(gaps(pool), (Gaps{{3792, 100}}));
}

TEST(DynamicMemoryPool, SizesRoundUpToFourBytes) {
    DynamicMemoryPool pool(4092, false, Heap, true);
    EXPECT_EQ(pool.getId(pool.allocMemory(5)), 0u);
    EXPECT_EQ(pool.getId(pool.allocMemory(1)), 8u);
    expectEntry(pool, 0, 8, 0);
    expectEntry(pool, 8, 4, 4080);
}

TEST(DynamicMemoryPool, EqualGapsAreTakenInTheOrderTheyAppeared) {
    DynamicMemoryPool pool(4092, false, Heap, true);
    void* blocks[6];
    for (void*& block : blocks) block = pool.allocMemory(40);
    pool.freeMemory(blocks[3]); // gap of 40 after block 2 (id 80)
    pool.freeMemory(blocks[1]); // gap of 40 after block 0 (id 0)
    // Both gaps are 40 long, and the one freed first comes first although its id is higher. The
    // blocks then land at 80 + 40 = 120 and 0 + 40 = 40, behind the used part of each entry.
    EXPECT_EQ(gaps(pool), (Gaps{{40, 80}, {40, 0}, {3852, 200}}));
    EXPECT_EQ(pool.getId(pool.allocMemory(40)), 120u);
    EXPECT_EQ(pool.getId(pool.allocMemory(40)), 40u);
}

TEST(DynamicMemoryPool, FreeMergesIntoThePrecedingGap) {
    DynamicMemoryPool pool(4092, false, Heap, true);
    void* a = pool.allocMemory(100);
    void* b = pool.allocMemory(100);
    void* c = pool.allocMemory(100);
    ASSERT_EQ(pool.getId(c), 200u);
    pool.freeMemory(b);
    EXPECT_EQ(pool.getEntryTable().count(100), 0u);
    // Freeing b removes its entry and adds its 100 bytes to the gap of the entry in front. Freeing
    // c then hands over its own 100 bytes and the 3792 behind it: 100 + 100 + 3792 = 3992.
    expectEntry(pool, 0, 100, 100);
    expectEntry(pool, 200, 100, 3792);
    pool.freeMemory(c);
    expectEntry(pool, 0, 100, 3992);
    EXPECT_EQ(gaps(pool), (Gaps{{3992, 0}}));
    // A later block fitting the merged gap sits at its start.
    EXPECT_EQ(pool.getId(pool.allocMemory(150)), 100u);
    pool.freeMemory(a);
    expectEntry(pool, 0, 0, 100);
    // Pointers that are not a block's start change nothing.
    auto before = pool.getEntryTable().size();
    // Id 104 lies inside the block that starts at 100. Freeing needs the exact start of a block,
    // and other pointers, null included, are ignored.
    pool.freeMemory(static_cast<UINT8*>(pool.getPointer(104)));
    int foreign = 0;
    pool.freeMemory(&foreign);
    pool.freeMemory(nullptr);
    EXPECT_EQ(pool.getEntryTable().size(), before);
}

TEST(DynamicMemoryPool, ResizeInPlaceKeepsThePointer) {
    DynamicMemoryPool pool(4092, false, Heap, true);
    void* a = pool.allocMemory(100);
    void* b = pool.allocMemory(100);
    ASSERT_TRUE(a && b);
    pool.freeMemory(b);
    // With b freed, a has a gap of 3992 right behind it and grows without moving. Used and free
    // trade bytes, so their sum stays 4092 through both resizes.
    EXPECT_EQ(pool.resizeMemory(a, 200), a);
    expectEntry(pool, 0, 200, 3892);
    EXPECT_EQ(pool.resizeMemory(a, 10), a);
    expectEntry(pool, 0, 12, 4080);
    EXPECT_EQ(gaps(pool), (Gaps{{4080, 0}}));
}

TEST(DynamicMemoryPool, ResizePastTheGapMovesAndCopiesTheUsedBytes) {
    DynamicMemoryPool pool(4092, false, Heap, true);
    auto* a = static_cast<UINT8*>(pool.allocMemory(100));
    auto* b = static_cast<UINT8*>(pool.allocMemory(100));
    std::memset(a, 0xAA, 100);
    std::memset(b, 0xBB, 100);
    // The block at id 100 leaves a no gap to grow into, so it moves to id 200 and its old place
    // becomes a gap.
    auto* moved = static_cast<UINT8*>(pool.resizeMemory(a, 300));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(pool.getId(moved), 200u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(moved[i], 0xAA) << i;
    // Copying all 300 bytes would bring in 0xBB from the neighbour b. The check for zero works
    // because nothing has been written to ids 200 and up before.
    for (int i = 100; i < 300; ++i) ASSERT_EQ(moved[i], 0) << i; // only the old used size
    expectEntry(pool, 0, 0, 100);
    expectEntry(pool, 100, 100, 0);
    expectEntry(pool, 200, 300, 3592);
    EXPECT_EQ(gaps(pool), (Gaps{{100, 0}, {3592, 200}}));
}

TEST(DynamicMemoryPool, FailedMoveKeepsTheOldBlock) {
    DynamicMemoryPool pool(4092, false, Heap, true);
    auto* a = static_cast<UINT8*>(pool.allocMemory(100));
    ASSERT_NE(pool.allocMemory(3992), nullptr);
    std::memset(a, 0x5A, 100);
    // 100 + 3992 fills the pool, so the move finds no room. Null here means the caller still owns
    // the old block, whereas null after a resize to 0 means the block is gone.
    EXPECT_EQ(pool.resizeMemory(a, 200), nullptr);
    expectEntry(pool, 0, 100, 0);
    EXPECT_EQ(a[99], 0x5A);
    EXPECT_EQ(pool.resizeMemory(a, 0), nullptr); // frees
    expectEntry(pool, 0, 0, 100);
    // A pointer inside the pool but not at a block start: a plain allocation.
    void* fresh = pool.resizeMemory(pool.getPointer(40), 8);
    EXPECT_EQ(pool.getId(fresh), 0u);
}

TEST(DynamicMemoryPool, BlockAtAnIdSplitsTheGap) {
    DynamicMemoryPool pool(4092, false, Heap, true);
    ASSERT_NE(pool.allocMemory(100), nullptr);
    void* placed = pool.allocMemory(50, 200);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(pool.getId(placed), 200u);
    expectEntry(pool, 0, 100, 100);
    // The 50 bytes round up to 52, which leaves 4092 - 252 = 3840 behind the block.
    expectEntry(pool, 200, 52, 3840);
    // The part before the placed block is not offered again until a neighbour is freed.
    EXPECT_EQ(gaps(pool), (Gaps{{3840, 200}}));
    EXPECT_EQ(pool.allocMemory(4, 40), nullptr);   // inside a block
    EXPECT_EQ(pool.allocMemory(104, 100), nullptr); // runs past the gap
    EXPECT_EQ(pool.allocMemory(4, 4092), nullptr);  // outside, not extendable
    // The gap of 100 in front of the placed block is missing from the empty table, but a request
    // by id goes by the entries and can still fill it exactly.
    EXPECT_EQ(pool.getId(pool.allocMemory(100, 100)), 100u);
    expectEntry(pool, 0, 100, 0);
    expectEntry(pool, 100, 100, 0);
    pool.freeMemory(pool.getPointer(200));
    // The freed 52 bytes and the 3840 behind them go to the entry in front: 52 + 3840 = 3892.
    expectEntry(pool, 100, 100, 3892);
    EXPECT_EQ(gaps(pool), (Gaps{{3892, 100}}));
}

TEST(DynamicMemoryPool, BlockAtTheFirstIdReplacesTheEmptyEntry) {
    DynamicMemoryPool pool(4092, false, Heap, true);
    EXPECT_EQ(pool.getId(pool.allocMemory(8, 0)), 0u);
    // The new block has the same id as the empty first entry and must take its place, not stand
    // beside it.
    ASSERT_EQ(pool.getEntryTable().size(), 1u);
    expectEntry(pool, 0, 8, 4084);
    EXPECT_EQ(gaps(pool), (Gaps{{4084, 0}}));
}

TEST(DynamicMemoryPool, ClearReturnsToTheFreshState) {
    DynamicMemoryPool pool(4092, true, Heap, true);
    ASSERT_NE(pool.allocMemory(4000), nullptr);
    ASSERT_NE(pool.allocMemory(1000), nullptr);
    ASSERT_NE(pool.getExtendMemory(), nullptr);
    pool.clearMemory();
    EXPECT_EQ(pool.getExtendMemory(), nullptr);
    ASSERT_EQ(pool.getEntryTable().size(), 1u);
    expectEntry(pool, 0, 0, 4092);
    EXPECT_EQ(gaps(pool), (Gaps{{4092, 0}}));
}

TEST(DynamicMemoryPool, IdsRunOnAlongTheExtensionChain) {
    DynamicMemoryPool pool(4092, true, Heap, true);
    ASSERT_EQ(pool.getId(pool.allocMemory(4092)), 0u);
    ASSERT_EQ(pool.getId(pool.allocMemory(4092)), 4092u);
    auto* third = static_cast<UINT8*>(pool.allocMemory(100));
    ASSERT_NE(third, nullptr);
    // This is the second extension and so the third pool, holding ids from 2 * 4092 = 8184.
    MemoryPool* second = pool.getExtendMemory()->getExtendMemory();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getIdBegin(), 8184u);
    EXPECT_EQ(pool.getId(third + 10), 8194u);
    EXPECT_EQ(pool.getPointer(8194), third + 10);
    EXPECT_EQ(pool.getExtendMemory()->getId(third), 8184u);
    int foreign = 0;
    EXPECT_EQ(pool.getId(&foreign), MemoryPool::IdVoid);
    EXPECT_EQ(pool.getPointer(3 * 4092), nullptr);
    EXPECT_EQ(pool.allocMemory(5000), nullptr); // larger than any pool of the chain

    // Frees and resizes find their pool along the chain.
    pool.freeMemory(third);
    // The used count drops to 0 in the third pool although the free was called on the first. The
    // cast holds because a dynamic pool extends itself with dynamic pools.
    EXPECT_EQ(static_cast<DynamicMemoryPool*>(second)->getEntryTable().begin()->second.used, 0u);

    pool.deleteExtendMemory();
    EXPECT_EQ(pool.getExtendMemory(), nullptr);
    // The block's memory went with the extensions, so the pointer serves here only as an address
    // to look up and is not dereferenced.
    EXPECT_EQ(pool.getId(third), MemoryPool::IdVoid);
}

TEST(DynamicMemoryPool, IdsOutsideTheChainCreateAtMostTheNextPool) {
    DynamicMemoryPool pool(4092, true, Heap, true, 4092);
    EXPECT_EQ(pool.allocMemory(4, 0), nullptr); // below the first id: never in any extension
    EXPECT_EQ(pool.getExtendMemory(), nullptr);
    EXPECT_EQ(pool.allocMemory(4, 0x80000000u), nullptr); // far beyond: no run of new pools
    EXPECT_EQ(pool.getExtendMemory(), nullptr);
    // The pool covers ids 4092 to 8183, and the next one would cover 8184 to 12275. Id 8224 falls
    // into that range, so exactly one extension is created.
    void* next = pool.allocMemory(4, 8184 + 40);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(pool.getId(next), 8224u);
    ASSERT_NE(pool.getExtendMemory(), nullptr);
    EXPECT_EQ(pool.getExtendMemory()->getExtendMemory(), nullptr);
}

namespace {

// The entries partition the pool, and every gap is offered exactly once.
void expectConsistent(DynamicMemoryPool const& pool) {
    UINT32 expectedId = pool.getIdBegin();
    std::multiset<std::pair<UINT32, UINT32>> offered;
    for (auto const& [id, entry] : pool.getEntryTable()) {
        ASSERT_EQ(id, expectedId);
        ASSERT_EQ(entry.used % 4, 0u);
        expectedId = id + entry.used + entry.free;
        if (entry.free > 0) offered.emplace(entry.free, id);
    }
    ASSERT_EQ(expectedId, pool.getIdEnd());
    std::multiset<std::pair<UINT32, UINT32>> table(pool.getEmptyTable().begin(), pool.getEmptyTable().end());
    ASSERT_EQ(table, offered);
}

// Records what the test expects of a live block: size is the requested length, not the rounded
// one, and tag is the byte it is filled with.
struct Block {
    UINT8* pointer;
    UINT32 size;
    UINT8 tag;
};

} // namespace

TEST(DynamicMemoryPool, RandomWorkKeepsTablesAndContentsIntact) {
    DynamicMemoryPool pool(16380, false, Heap, true);
    // The seed is fixed and the raw generator output is reduced with %, so the sequence is the
    // same with any standard library; the standard distributions would not guarantee that.
    std::mt19937 random(20261213);
    std::vector<Block> blocks;
    UINT8 nextTag = 1;
    for (int step = 0; step < 2000; ++step) {
        UINT32 const choice = random() % 10;
        // Out of ten choices, five allocate, three free and two resize. With no live blocks the
        // step allocates, which also keeps the modulo by blocks.size() below from dividing by
        // zero.
        if (choice < 5 || blocks.empty()) {
            UINT32 const size = 1 + random() % 600;
            auto* p = static_cast<UINT8*>(pool.allocMemory(size));
            // Null is a legal result, since the pool cannot extend and may be full or too
            // fragmented.
            if (p) {
                std::memset(p, nextTag, size);
                blocks.push_back({p, size, nextTag++});
            }
        } else if (choice < 8) {
            std::size_t const i = random() % blocks.size();
            pool.freeMemory(blocks[i].pointer);
            blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            Block& block = blocks[random() % blocks.size()];
            UINT32 const size = 1 + random() % 900;
            auto* p = static_cast<UINT8*>(pool.resizeMemory(block.pointer, size));
            // After a failed resize the old block is still valid, so its record stays as it is and
            // its contents go on being checked.
            if (p) {
                for (UINT32 k = 0; k < std::min(size, block.size); ++k) ASSERT_EQ(p[k], block.tag) << "step " << step;
                // Bytes gained by growing have no defined content, so the whole block is filled
                // again before the new size is recorded.
                std::memset(p, block.tag, size);
                block.pointer = p;
                block.size = size;
            }
        }
        // The helper's assertions return only from the helper; this wrapper makes a failure there
        // end the test at the step that caused it.
        ASSERT_NO_FATAL_FAILURE(expectConsistent(pool)) << "step " << step;
        // The tables are checked at each step, the contents of the live blocks only at each
        // eighth.
        if (step % 8 != 0) continue;
        for (Block const& block : blocks)
            for (UINT32 k = 0; k < block.size; ++k) ASSERT_EQ(block.pointer[k], block.tag) << "step " << step;
    }
}
