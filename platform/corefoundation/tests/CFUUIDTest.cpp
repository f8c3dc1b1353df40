/*
 * These tests check UUID objects from both sources: created ones, which the test must release, and
 * constant ones, which are shared and survive any release. They cover the byte order, the null
 * cases, the identity of constants across calls and threads, and equality by content.
 */
#include "platform/corefoundation/CFUUID.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// The bytes vary from place to place, so a swap or reversal of the order would show in a
// comparison.
constexpr CFUUIDBytes kSample{0x81, 0x4B, 0x47, 0xE3, 0xF1, 0xBF, 0x4F, 0x0B,
                              0xBF, 0xA4, 0x2F, 0x52, 0xC0, 0x43, 0x83, 0xB7};

bool sameBytes(const CFUUIDBytes& first, const CFUUIDBytes& second) {
    return std::memcmp(&first, &second, sizeof(CFUUIDBytes)) == 0;
}

// Spells out the bytes of kSample again, as the function takes sixteen separate arguments; the two
// lists must stay the same.
CFUUIDRef sampleConstant() {
    return CFUUIDGetConstantUUIDWithBytes(kCFAllocatorDefault, 0x81, 0x4B, 0x47, 0xE3, 0xF1, 0xBF, 0x4F, 0x0B,
                                          0xBF, 0xA4, 0x2F, 0x52, 0xC0, 0x43, 0x83, 0xB7);
}

TEST(CFUUIDTest, BytesComeBackInTheOrderGiven) {
    CFUUIDRef created = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, kSample);
    ASSERT_NE(created, nullptr);
    const CFUUIDBytes back = CFUUIDGetUUIDBytes(created);
    EXPECT_TRUE(sameBytes(back, kSample));
    // The first and last fields are checked by name, which ties the order to the struct's fields
    // and not just to a round trip.
    EXPECT_EQ(back.byte0, 0x81);
    EXPECT_EQ(back.byte15, 0xB7);
    EXPECT_TRUE(sameBytes(CFUUIDGetUUIDBytes(sampleConstant()), kSample));
    CFRelease(created);
}

TEST(CFUUIDTest, NullHasZeroBytes) {
    EXPECT_TRUE(sameBytes(CFUUIDGetUUIDBytes(nullptr), CFUUIDBytes{}));
}

// Two releases without a matching retain would free a created object; a constant must still be
// there and be returned again. Changing the last byte from 0xB7 to 0xB8 must give another object.
TEST(CFUUIDTest, ConstantIsOneObjectPerBytesAndSurvivesRelease) {
    CFUUIDRef first = sampleConstant();
    CFRelease(first);
    CFRelease(first);
    CFUUIDRef second = sampleConstant();
    EXPECT_EQ(first, second);
    EXPECT_TRUE(sameBytes(CFUUIDGetUUIDBytes(second), kSample));
    CFUUIDRef other =
        CFUUIDGetConstantUUIDWithBytes(kCFAllocatorDefault, 0x81, 0x4B, 0x47, 0xE3, 0xF1, 0xBF, 0x4F, 0x0B,
                                       0xBF, 0xA4, 0x2F, 0x52, 0xC0, 0x43, 0x83, 0xB8);
    EXPECT_NE(other, first);
}

// These bytes appear nowhere else in this file, so the eight threads compete to make the object
// for the first time.
TEST(CFUUIDTest, ConstantFromSeveralThreadsIsOneObject) {
    constexpr int kThreads = 8;
    // Sized up front so that each thread writes its own element and the vector never reallocates
    // meanwhile.
    std::vector<CFUUIDRef> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&seen, i] {
            seen[static_cast<std::size_t>(i)] =
                CFUUIDGetConstantUUIDWithBytes(kCFAllocatorDefault, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                               0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x01);
        });
    }
    // All threads must have finished before the slots are read.
    for (auto& thread : threads)
        thread.join();
    for (CFUUIDRef each : seen)
        EXPECT_EQ(each, seen.front());
}

TEST(CFUUIDTest, EqualComparesContentsOfDistinctObjects) {
    CFUUIDRef a = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, kSample);
    CFUUIDRef b = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, kSample);
    // Two creations from the same bytes must be separate objects, or the comparison below would
    // only test a pointer with itself.
    ASSERT_NE(a, b);
    EXPECT_TRUE(CFEqual(a, b));
    EXPECT_TRUE(CFEqual(a, sampleConstant()));
    EXPECT_TRUE(CFEqual(a, a));
    // Flips the lowest bit of one byte at a time, such as 0x81 to 0x80 in byte 0, so an equality
    // test that skipped any byte would fail at that byte.
    for (int byte = 0; byte < 16; ++byte) {
        CFUUIDBytes changed = kSample;
        reinterpret_cast<UINT8*>(&changed)[byte] ^= 0x01;
        CFUUIDRef c = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, changed);
        EXPECT_FALSE(CFEqual(a, c)) << "byte " << byte;
        CFRelease(c);
    }
    CFRelease(a);
    CFRelease(b);
}

// Null is unequal even to null, and releasing null must be harmless.
TEST(CFUUIDTest, NullIsNeverEqual) {
    CFUUIDRef a = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, kSample);
    EXPECT_FALSE(CFEqual(a, nullptr));
    EXPECT_FALSE(CFEqual(nullptr, a));
    EXPECT_FALSE(CFEqual(nullptr, nullptr));
    CFRelease(nullptr);
    CFRelease(a);
}

} // namespace
