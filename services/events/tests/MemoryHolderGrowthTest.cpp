// A holder grown in many steps keeps its capacity steps and its bytes, and a
// reservation the caller does not fill is zero however the bytes there were
// written, cut, shared or moved before.
#include "services/events/MemoryHolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using namespace EvtSrv_tollan;

namespace {

bool allZero(MemoryHolder const& h, UINT32 at, UINT32 n) {
    for (UINT32 i = 0; i < n; ++i)
        if (h.convertToPointer(at)[i] != 0) return false;
    return true;
}

} // namespace

TEST(MemoryHolderGrowth, ManySmallStepsKeepCapacityStepsAndBytes) {
    MemoryHolder h(996); // expands by 1024
    constexpr UINT32 Step = 100;
    constexpr UINT32 Steps = 3000;
    for (UINT32 s = 0; s < Steps; ++s) {
        UINT8* p = h.currentPointer(Step);
        for (UINT32 i = 0; i < Step; ++i) p[i] = static_cast<UINT8>(s + i);
        UINT32 const used = EventHeaderSize + (s + 1) * Step;
        ASSERT_EQ(h.getCapacity(), (used + 1023) / 1024 * 1024) << s;
    }
    ASSERT_EQ(h.getSize(), Steps * Step);
    for (UINT32 s = 0; s < Steps; ++s)
        for (UINT32 i = 0; i < Step; ++i)
            ASSERT_EQ(h.getPointer()[s * Step + i], static_cast<UINT8>(s + i)) << s << " " << i;
}

TEST(MemoryHolderGrowth, UnfilledReservationIsZeroAfterEveryKindOfEarlierWrite) {
    struct Case {
        char const* name;
        // Leaves the holder with its used end at the header and returns the holder
        // to reserve in.
        std::function<MemoryHolder*(MemoryHolder& h, std::vector<MemoryHolder>& keep)> prepare;
    };
    Case const cases[] = {
        {"written, cut, then grown far",
         [](MemoryHolder& h, std::vector<MemoryHolder>&) {
             std::memset(h.currentPointer(3000), 0xAB, 3000);
             h.setCurrentOffset(EventHeaderSize);
             h.currentOffset(200000);
             h.setCurrentOffset(EventHeaderSize);
             return &h;
         }},
        {"sized ahead, cut, written in parts, cleared",
         [](MemoryHolder& h, std::vector<MemoryHolder>&) {
             h.currentOffset(50000);
             h.setCurrentOffset(EventHeaderSize);
             for (int i = 0; i < 50; ++i) std::memset(h.currentPointer(1000), 0xCD, 1000);
             h.clear();
             return &h;
         }},
        {"content made present with setUsed and written",
         [](MemoryHolder& h, std::vector<MemoryHolder>&) {
             h.setUsed(40000);
             std::memset(h.getPointer(), 0xEF, 40000);
             h.setCurrentOffset(EventHeaderSize);
             return &h;
         }},
        {"shared, then the copy writes and cuts",
         [](MemoryHolder& h, std::vector<MemoryHolder>& keep) {
             std::memset(h.currentPointer(2000), 0x11, 2000);
             keep.emplace_back(h);
             MemoryHolder& copy = keep.back();
             copy.seek(0, 2);
             std::memset(copy.currentPointer(5000), 0x22, 5000);
             copy.setCurrentOffset(EventHeaderSize);
             return &copy;
         }},
        {"made from bytes, then cut",
         [](MemoryHolder&, std::vector<MemoryHolder>& keep) {
             std::vector<UINT8> const bytes(6000, 0x44);
             keep.emplace_back(MemoryEndianDefault, bytes.data(), UINT32(bytes.size()));
             MemoryHolder& made = keep.back();
             made.setCurrentOffset(EventHeaderSize);
             return &made;
         }},
        {"duplicate of a written holder, cut",
         [](MemoryHolder& h, std::vector<MemoryHolder>& keep) {
             std::memset(h.currentPointer(3000), 0x33, 3000);
             keep.emplace_back(*h.duplicate());
             MemoryHolder& copy = keep.back();
             copy.setCurrentOffset(EventHeaderSize);
             return &copy;
         }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryHolder h(996);
        std::vector<MemoryHolder> keep;
        keep.reserve(1);
        MemoryHolder* target = c.prepare(h, keep);
        UINT32 const n = target->getCapacity() - EventHeaderSize + 4096; // beyond the capacity too
        UINT32 const at = target->currentOffset(n);
        EXPECT_TRUE(allZero(*target, at, n));
        EXPECT_EQ(target->getSize(), n);
    }
}

TEST(MemoryHolderGrowth, SharerKeepsItsBytesWhenTheOtherGrows) {
    MemoryHolder h(996);
    std::memset(h.currentPointer(2000), 0x5A, 2000);
    MemoryHolder copy(h);
    copy.seek(0, 2);
    std::memset(copy.currentPointer(100000), 0xA5, 100000);
    ASSERT_EQ(h.getSize(), 2000u);
    for (UINT32 i = 0; i < 2000; ++i) ASSERT_EQ(h.getPointer()[i], 0x5A) << i;
    ASSERT_EQ(copy.getSize(), 102000u);
    EXPECT_EQ(copy.getPointer()[1999], 0x5A);
    EXPECT_EQ(copy.getPointer()[2000], 0xA5);
    // The original's own later reservation is zero, not the copy's bytes.
    h.seek(0, 2);
    UINT32 const at = h.currentOffset(5000);
    EXPECT_TRUE(allZero(h, at, 5000));
}

// A reservation the caller fills is not cleared first; grown bytes past its end
// are zero, and once the content is cut back a plain reservation over the filled
// and the earlier bytes reads zero again.
TEST(MemoryHolderGrowth, FilledReservationKeepsZerosPastItsEnd) {
    struct Case {
        char const* name;
        UINT32 size;    // of the fresh holder
        UINT32 earlier; // bytes of 0x77 written and cleared first
        UINT32 fill;
    };
    Case const cases[] = {
        {"grows in one step", 4, 0, 50},
        {"grows far", 996, 0, 300000},
        {"within the capacity, over earlier bytes", 996, 900, 400},
        {"beyond earlier bytes and the capacity", 996, 900, 5000},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryHolder h(c.size);
        if (c.earlier) {
            std::memset(h.currentPointer(c.earlier), 0x77, c.earlier);
            h.clear();
        }
        UINT32 const at = h.currentOffsetToFill(c.fill);
        ASSERT_EQ(at, EventHeaderSize);
        ASSERT_EQ(h.getSize(), c.fill);
        ASSERT_GE(h.getCapacity(), at + c.fill);
        std::memset(h.convertToPointer(at), 0x99, c.fill);
        // Grown bytes past the filled ones are zero; earlier bytes wait for the
        // reservation that takes them.
        if (!c.earlier) {
            EXPECT_TRUE(allZero(h, at + c.fill, h.getCapacity() - (at + c.fill)));
        }
        // The capacity steps are those of a plain reservation.
        MemoryHolder plain(c.size);
        plain.currentOffset(c.fill);
        EXPECT_EQ(h.getCapacity(), plain.getCapacity());
        // Cut back, then reserved over the filled bytes and beyond the capacity.
        h.setCurrentOffset(EventHeaderSize + 3);
        UINT32 const n = h.getCapacity();
        UINT32 const again = h.currentOffset(n);
        EXPECT_EQ(again, EventHeaderSize + 3u);
        EXPECT_TRUE(allZero(h, again, n));
        EXPECT_EQ(h.getPointer()[2], 0x99);
    }
}

TEST(MemoryHolderGrowth, FilledReservationOfASharedHolderLeavesTheSharerAlone) {
    MemoryHolder h(996);
    std::memset(h.currentPointer(100), 0x5A, 100);
    MemoryHolder copy(h);
    copy.seek(0, 2);
    UINT32 const at = copy.currentOffsetToFill(2000);
    std::memset(copy.convertToPointer(at), 0xA5, 2000);
    ASSERT_EQ(h.getSize(), 100u);
    for (UINT32 i = 0; i < 100; ++i) ASSERT_EQ(h.getPointer()[i], 0x5A) << i;
    EXPECT_EQ(copy.getSize(), 2100u);
    EXPECT_EQ(copy.getPointer()[99], 0x5A);
    EXPECT_EQ(copy.getPointer()[100], 0xA5);
    EXPECT_TRUE(allZero(copy, at + 2000, copy.getCapacity() - (at + 2000)));
}
