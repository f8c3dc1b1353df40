/*
 * Pins down how a byte ring of fixed capacity counts, wraps and refuses. Writes advance head,
 * reads advance tail, and both return the number of bytes moved, which can be less than was asked.
 * Each test builds its own buffer, in most cases of 8 bytes, and first writes and reads some bytes
 * to bring the two indices where its case needs them. The last test runs one writing and one
 * reading thread over a single buffer.
 */
#include "framework/utilities/CircularBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <thread>

namespace {

using Bytes8 = std::array<unsigned char, 8>;

// Eight different values, just enough to fill the usual buffer, so that a byte lost, repeated or
// out of place shows in a comparison.
constexpr Bytes8 kBytes{1, 2, 3, 4, 5, 6, 7, 8};

TEST(CircularBufferTest, WriteLongerThanCapacityTakesWhatFits) {
    CircularBuffer buffer(8);
    const unsigned char source[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(buffer.write(source, 10), 8);
    EXPECT_EQ(buffer.space(), 0);
    EXPECT_EQ(buffer.avail(), 8);
    // A full buffer refuses the byte instead of overwriting the oldest; the comparison after the
    // read confirms that 1 to 8 are still there.
    EXPECT_EQ(buffer.write(source, 1), 0);
    EXPECT_EQ(buffer.avail(), 8);

    unsigned char out[10] = {};
    EXPECT_EQ(buffer.read(out, 10), 8);
    EXPECT_EQ(std::memcmp(out, source, 8), 0);
    EXPECT_EQ(out[8], 0); // nothing beyond what was there
}

TEST(CircularBufferTest, WriteLongerThanFreeSpaceTakesOnlyTheFreeSpace) {
    CircularBuffer buffer(8);
    ASSERT_EQ(buffer.write(kBytes.data(), 5), 5);
    // 5 of 8 bytes are taken, so 3 of these 5 fit. The caller has to look at the returned count to
    // know what was left out.
    EXPECT_EQ(buffer.write(kBytes.data(), 5), 3);
    EXPECT_EQ(buffer.space(), 0);
}

TEST(CircularBufferTest, WriteWrapsAroundTheEnd) {
    CircularBuffer buffer(8);
    unsigned char out[8] = {};
    // Writing and reading 6 leaves the buffer empty with both indices at 6, so the next write has
    // only two bytes before the end.
    ASSERT_EQ(buffer.write(kBytes.data(), 6), 6);
    ASSERT_EQ(buffer.read(out, 6), 6);
    const unsigned char wrapped[5] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
    ASSERT_EQ(buffer.write(wrapped, 5), 5);
    // Two bytes at the end of the storage, three at its start.
    EXPECT_EQ(buffer.head(), 3);
    EXPECT_EQ(buffer.tail(), 6);
    // 6 + 2 = 8 just reaches the end, so these two bytes can be handed out in place. A third would
    // lie at the start of the storage, and contiguous(3) gives null although 5 bytes are
    // available.
    unsigned char* atEnd = buffer.contiguous(2);
    ASSERT_NE(atEnd, nullptr);
    EXPECT_EQ(atEnd[0], 0xA1);
    EXPECT_EQ(atEnd[1], 0xA2);
    // atEnd points at offset 6 of the storage, so index -6 is offset 0, still inside the same
    // block.
    EXPECT_EQ(atEnd[2 - 8], 0xA3); // the storage's first byte
    EXPECT_EQ(buffer.contiguous(3), nullptr);

    std::memset(out, 0, sizeof out);
    EXPECT_EQ(buffer.read(out, 5), 5);
    EXPECT_EQ(std::memcmp(out, wrapped, 5), 0);
    // 6 + 5 = 11, which wraps to 11 - 8 = 3, where head already stands.
    EXPECT_EQ(buffer.tail(), 3);
}

TEST(CircularBufferTest, IndexAtTheEndIsZeroAgain) {
    CircularBuffer buffer(8);
    unsigned char out[8];
    ASSERT_EQ(buffer.write(kBytes.data(), 6), 6);
    // The write ends exactly at the capacity, 6 + 2 = 8, and head must then be 0, not 8.
    ASSERT_EQ(buffer.write(kBytes.data(), 2), 2);
    EXPECT_EQ(buffer.head(), 0);
    ASSERT_EQ(buffer.read(out, 6), 6);
    ASSERT_EQ(buffer.read(out, 2), 2);
    EXPECT_EQ(buffer.tail(), 0);
    // Round after round, neither index ever equals the capacity.
    for (int round = 0; round < 24; ++round) {
        // Steps of 3 in 8 bytes bring the indices through 3, 6, 1, 4, 7, 2, 5 and 0, so 24 rounds
        // go three times through every position.
        ASSERT_EQ(buffer.write(kBytes.data(), 3), 3);
        ASSERT_EQ(buffer.read(out, 3), 3);
        EXPECT_LT(buffer.head(), buffer.size());
        EXPECT_LT(buffer.tail(), buffer.size());
    }
}

TEST(CircularBufferTest, FullAndEmptyAreToldApartByTheCount) {
    CircularBuffer buffer(8);
    unsigned char out[8] = {};
    ASSERT_EQ(buffer.write(kBytes.data(), 3), 3);
    ASSERT_EQ(buffer.read(out, 3), 3);
    // Both indices stand at 3, and 8 more bytes bring head round to 3 again. Equal indices
    // therefore mean full here and empty after the read below; avail() and space() tell which.
    ASSERT_EQ(buffer.write(kBytes.data(), 8), 8);
    EXPECT_EQ(buffer.head(), buffer.tail());
    EXPECT_EQ(buffer.avail(), 8);
    EXPECT_EQ(buffer.space(), 0);
    EXPECT_EQ(buffer.read(out, 8), 8);
    EXPECT_EQ(std::memcmp(out, kBytes.data(), 8), 0);
    EXPECT_EQ(buffer.head(), buffer.tail());
    EXPECT_EQ(buffer.avail(), 0);
    EXPECT_EQ(buffer.space(), 8);
}

TEST(CircularBufferTest, NullDestinationDiscards) {
    CircularBuffer buffer(8);
    ASSERT_EQ(buffer.write(kBytes.data(), 5), 5);
    // With no destination the read still moves tail on, so bytes 1 to 3 are gone and the next read
    // starts at 4.
    EXPECT_EQ(buffer.read(nullptr, 3), 3);
    EXPECT_EQ(buffer.avail(), 2);
    unsigned char out[2];
    ASSERT_EQ(buffer.read(out, 2), 2);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 5);
}

TEST(CircularBufferTest, ReadFromEmptyLeavesDestinationAlone) {
    CircularBuffer buffer(8);
    unsigned char out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // The marker differs from everything written here, so a byte the read touched without having
    // data for it would show.
    EXPECT_EQ(buffer.read(out, 4), 0);
    for (unsigned char byte : out)
        EXPECT_EQ(byte, 0xEE);
    ASSERT_EQ(buffer.write(kBytes.data(), 2), 2);
    EXPECT_EQ(buffer.read(out, 4), 2); // no more than there is
    EXPECT_EQ(out[2], 0xEE);
}

TEST(CircularBufferTest, ContiguousNeedsTheBytesBeforeTheEnd) {
    CircularBuffer buffer(8);
    unsigned char out[8];
    // Four bytes lying before the end.
    ASSERT_EQ(buffer.write(kBytes.data(), 6), 6);
    // Tail is now 2 and head 6: the bytes 3 to 6 lie in one piece.
    ASSERT_EQ(buffer.read(out, 2), 2);
    unsigned char* run = buffer.contiguous(4);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(std::memcmp(run, kBytes.data() + 2, 4), 0);
    // contiguous() only looks; the bytes stay available until a read removes them.
    EXPECT_EQ(buffer.avail(), 4);
    EXPECT_EQ(buffer.contiguous(5), nullptr); // only 4 available
    // Removing them afterwards with a null read.
    EXPECT_EQ(buffer.read(nullptr, 4), 4);
    EXPECT_EQ(buffer.avail(), 0);

    // Four bytes that wrap around the end.
    ASSERT_EQ(buffer.write(kBytes.data(), 4), 4);
    // Head has gone from 6 round to 2, while tail stays at 6. Only two of the four bytes lie
    // before the end, so a run of 4 is refused though 4 are available.
    EXPECT_EQ(buffer.tail(), 6);
    EXPECT_EQ(buffer.contiguous(4), nullptr);
    EXPECT_EQ(buffer.avail(), 4);
}

TEST(CircularBufferTest, ContiguousZeroIsTheReadPositionEvenWhenEmpty) {
    CircularBuffer buffer(8);
    unsigned char* position = buffer.contiguous(0);
    ASSERT_NE(position, nullptr);
    ASSERT_EQ(buffer.write(kBytes.data(), 3), 3);
    // The write went to the very address handed out before it, so the storage did not move.
    EXPECT_EQ(buffer.contiguous(3), position);
    ASSERT_EQ(buffer.read(nullptr, 3), 3);
    EXPECT_EQ(buffer.contiguous(0), position + 3);
}

TEST(CircularBufferTest, NoCapacityMeansNoStorageAndNoTransfer) {
    // A negative capacity must act as 0 and not reach an allocation as a size. Here even
    // contiguous(0) is null, unlike in an empty buffer that has storage.
    for (SINT32 capacity : {0, -1, -16384}) {
        CircularBuffer buffer(capacity);
        unsigned char out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        EXPECT_EQ(buffer.size(), 0) << capacity;
        EXPECT_EQ(buffer.space(), 0) << capacity;
        EXPECT_EQ(buffer.write(kBytes.data(), 4), 0) << capacity;
        EXPECT_EQ(buffer.avail(), 0) << capacity;
        EXPECT_EQ(buffer.read(out, 4), 0) << capacity;
        EXPECT_EQ(out[0], 0xEE) << capacity;
        EXPECT_EQ(buffer.contiguous(0), nullptr) << capacity;
        EXPECT_EQ(buffer.head(), 0) << capacity;
        EXPECT_EQ(buffer.tail(), 0) << capacity;
    }
}

TEST(CircularBufferTest, NegativeLengthsAndNullSourceMoveNothing) {
    CircularBuffer buffer(8);
    ASSERT_EQ(buffer.write(kBytes.data(), 4), 4);
    unsigned char out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(buffer.write(kBytes.data(), -3), 0);
    EXPECT_EQ(buffer.write(nullptr, 3), 0);
    EXPECT_EQ(buffer.read(out, -3), 0);
    EXPECT_EQ(buffer.contiguous(-1), nullptr);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(buffer.avail(), 4);
    // Head at 4 and tail at 0 are where the first write left them: a refused call moves neither
    // index.
    EXPECT_EQ(buffer.head(), 4);
    EXPECT_EQ(buffer.tail(), 0);
}

TEST(CircularBufferTest, MutexIsRecursive) {
    CircularBuffer buffer(8);
    ASSERT_TRUE(buffer.mutex().tryLock());
    // The same thread locks again while it holds the lock, which a plain mutex would refuse. Each
    // successful lock needs its own unlock.
    EXPECT_TRUE(buffer.mutex().tryLock());
    buffer.mutex().unlock();
    buffer.mutex().unlock();
}

TEST(CircularBufferTest, ProducerAndConsumerPassValuesInOrder) {
    // 18 bytes: the 4-byte values keep landing across the end of the storage.
    CircularBuffer buffer(18);
    constexpr UINT32 kValues = 200000;
    // 400 million turns for each thread: a value that never arrives ends in a failed check instead
    // of a hang.
    constexpr long long kIterationCap = 2000LL * kValues;

    // Only the producer touches this until join(), after which this thread may read it; stop is
    // atomic because both threads use it meanwhile.
    UINT32 produced = 0;
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        for (long long spin = 0; produced < kValues && spin < kIterationCap && !stop; ++spin) {
            // Only this thread fills the buffer, so room seen here can only grow before the write.
            // Four values take 16 of the 18 bytes, and the 2 left over make a fifth wait.
            if (buffer.space() < 4) {
                std::this_thread::yield();
                continue;
            }
            unsigned char bytes[4];
            std::memcpy(bytes, &produced, 4);
            if (buffer.write(bytes, 4) != 4)
                return; // a short write would lose a value: the check below fails
            ++produced;
        }
    });

    UINT32 consumed = 0;
    bool inOrder = true;
    for (long long spin = 0; consumed < kValues && spin < kIterationCap; ++spin) {
        // Waits for a whole value; as this is the only reader, the bytes seen here are still there
        // for the read.
        if (buffer.avail() < 4) {
            std::this_thread::yield();
            continue;
        }
        unsigned char bytes[4];
        if (buffer.read(bytes, 4) != 4) {
            inOrder = false;
            break;
        }
        UINT32 value;
        std::memcpy(&value, bytes, 4);
        // The values count up from 0, so the number consumed so far is also the value due next.
        if (value != consumed) {
            inOrder = false;
            break;
        }
        ++consumed;
    }
    // Set before the join: after an early break nobody empties the buffer, and the producer would
    // spin on a full one up to its cap.
    stop = true;
    producer.join();

    EXPECT_TRUE(inOrder) << "at value " << consumed;
    EXPECT_EQ(produced, kValues);
    EXPECT_EQ(consumed, kValues);
    EXPECT_EQ(buffer.avail(), 0);
}

} // namespace
