/*
 * Tests a buffer of level values per channel that are queued with a delay and shown once it has
 * passed. push() queues a value with the base delay added to its own, advance() moves time on and
 * takes over what has come due, and getCurrent() reads the value last taken over. Some tests drive
 * a ZVuChannel directly to see the steps apart: there advance() is followed by an explicit
 * consume().
 */
#include "addons/effects/toolkit/ZVuBuffer.h"

#include <gtest/gtest.h>

namespace {

TEST(ZVuBufferTest, ChannelsStartAtTheGivenValue) {
    ZVuBuffer buffer(3, 0.4f);
    EXPECT_EQ(buffer.channelCount(), 3);
    for (SINT32 channel = 0; channel < 3; ++channel)
        EXPECT_EQ(buffer.getCurrent(channel), 0.4f) << channel;
    // A negative channel count gives an empty buffer.
    EXPECT_EQ(ZVuBuffer(-2, 0.0f).channelCount(), 0);
}

TEST(ZVuBufferTest, ADelayedValueShowsOnlyOnceBaseDelayAndDelayHavePassed) {
    ZVuBuffer buffer(1, 0.0f);
    buffer.setBaseDelay(50);
    buffer.push(0, 0.8f, 100);
    buffer.advance(100);
    EXPECT_EQ(buffer.getCurrent(0), 0.0f);
    // The value is due at 50 + 100 = 150. At 149 the old one still shows, and at exactly 150 the
    // new one does.
    buffer.advance(49);
    EXPECT_EQ(buffer.getCurrent(0), 0.0f);
    buffer.advance(1);
    EXPECT_EQ(buffer.getCurrent(0), 0.8f);
}

TEST(ZVuBufferTest, OfTwoValuesDueInOneBlockTheLaterShows) {
    ZVuBuffer buffer(1, 0.0f);
    buffer.push(0, 0.3f, 10);
    buffer.push(0, 0.7f, 20);
    buffer.push(0, 0.9f, 200);
    // At 64 the values due at 10 and 20 have passed and the last of them wins. The one due at 200
    // waits until the time reaches 264.
    buffer.advance(64);
    EXPECT_EQ(buffer.getCurrent(0), 0.7f);
    buffer.advance(200);
    EXPECT_EQ(buffer.getCurrent(0), 0.9f);
}

TEST(ZVuBufferTest, ConsumeStopsAtTheFirstValueNotYetDue) {
    ZVuChannel channel;
    channel.push(0.2f, 0);
    channel.push(0.5f, 30);
    channel.push(0.6f, 0); // due, but queued behind one that is not
    channel.consume();
    float value = -1.0f;
    channel.getCurrent(value);
    EXPECT_EQ(value, 0.2f);
    EXPECT_EQ(channel.pendingCount(), 2);
    channel.advance(30);
    // Once 0.5 is due it no longer blocks 0.6, so a single consume() takes both and ends on the
    // later.
    channel.consume();
    channel.getCurrent(value);
    EXPECT_EQ(value, 0.6f);
    EXPECT_EQ(channel.pendingCount(), 0);
}

TEST(ZVuBufferTest, ValueAtLooksAheadWithoutTakingAnythingOff) {
    ZVuChannel channel;
    channel.reset(0.1f);
    channel.push(0.3f, 10);
    channel.push(0.5f, 20);
    float value = 0.0f;
    // The offset counts from now: 5 is before the first value, 10 meets it exactly, and 100 is
    // past both.
    channel.valueAt(value, 5);
    EXPECT_EQ(value, 0.1f);
    channel.valueAt(value, 10);
    EXPECT_EQ(value, 0.3f);
    channel.valueAt(value, 100);
    EXPECT_EQ(value, 0.5f);
    channel.getCurrent(value);
    EXPECT_EQ(value, 0.1f);
    EXPECT_EQ(channel.pendingCount(), 2);

    channel.advance(10);
    channel.consume();
    channel.getCurrent(value);
    EXPECT_EQ(value, 0.3f);
    channel.advance(10);
    channel.consume();
    channel.getCurrent(value);
    EXPECT_EQ(value, 0.5f);
}

TEST(ZVuBufferTest, BadChannelsAreIgnored) {
    // With one channel, index 1 is the first one out of range. Writes to it are dropped, and
    // reading it gives 0.
    ZVuBuffer buffer(1, 0.0f);
    buffer.push(1, 0.9f, 0);
    buffer.push(-1, 0.9f, 0);
    buffer.reset(1, 0.9f);
    buffer.reset(-1, 0.9f);
    buffer.consumeAll();
    EXPECT_EQ(buffer.getCurrent(1), 0.0f);
    EXPECT_EQ(buffer.getCurrent(-1), 0.0f);
    EXPECT_EQ(buffer.getCurrent(0), 0.0f);
    EXPECT_EQ(buffer.channel(0)->pendingCount(), 0);
    EXPECT_EQ(buffer.channel(1), nullptr);
}

TEST(ZVuBufferTest, ResetShowsAtOnceAndDropsPendingValues) {
    ZVuBuffer buffer(2, 0.0f);
    buffer.push(0, 0.9f, 5);
    buffer.push(1, 0.9f, 5);
    buffer.reset(0, 0.2f);
    EXPECT_EQ(buffer.getCurrent(0), 0.2f);
    buffer.advance(5);
    EXPECT_EQ(buffer.getCurrent(0), 0.2f);
    EXPECT_EQ(buffer.getCurrent(1), 0.9f);
    buffer.resetAll(0.0f);
    EXPECT_EQ(buffer.getCurrent(0), 0.0f);
    EXPECT_EQ(buffer.getCurrent(1), 0.0f);
}

TEST(ZVuBufferTest, ConsumeAllShowsValuesPushedWithoutDelay) {
    ZVuBuffer buffer(2, 0.0f);
    buffer.push(0, 0.4f, 0);
    buffer.push(1, 0.6f, 0);
    buffer.push(1, 0.8f, 1);
    buffer.consumeAll();
    EXPECT_EQ(buffer.getCurrent(0), 0.4f);
    EXPECT_EQ(buffer.getCurrent(1), 0.6f);
}

TEST(ZVuBufferTest, BaseDelayAppliesToEveryChannelAndToLaterPushesOnly) {
    ZVuBuffer buffer(2, 0.0f);
    buffer.push(0, 0.1f, 0);
    buffer.setBaseDelay(8);
    buffer.push(1, 0.2f, 0);
    // Channel 0's value was pushed before the base delay was set and is due at 0. Channel 1's is
    // due at 8.
    buffer.consumeAll();
    EXPECT_EQ(buffer.getCurrent(0), 0.1f);
    EXPECT_EQ(buffer.getCurrent(1), 0.0f);
    buffer.advance(8);
    EXPECT_EQ(buffer.getCurrent(1), 0.2f);
    EXPECT_EQ(buffer.channel(0)->baseDelay(), 8);
}

TEST(ZVuBufferTest, TheRingHolds255PendingValuesAndTheNextOneEmptiesIt) {
    ZVuChannel channel;
    for (int i = 1; i <= 255; ++i)
        channel.push(static_cast<float>(i), 0);
    EXPECT_EQ(channel.pendingCount(), 255);
    channel.consume();
    float value = 0.0f;
    channel.getCurrent(value);
    EXPECT_EQ(value, 255.0f);

    ZVuChannel overfull;
    // The 256th push takes the count from 255 to 0, so values must be consumed before that many
    // are waiting.
    for (int i = 1; i <= 256; ++i)
        overfull.push(static_cast<float>(i), 0);
    EXPECT_EQ(overfull.pendingCount(), 0);
    overfull.consume();
    overfull.getCurrent(value);
    EXPECT_EQ(value, 0.0f); // every pending value is lost
}

TEST(ZVuBufferTest, TheRingWrapsAroundWhenConsumedEveryBlock) {
    ZVuBuffer buffer(1, 0.0f);
    // 600 pushes pass the ring's end more than once. A delay of 3 against an advance of 4 makes
    // each value due within its own block.
    for (int block = 0; block < 600; ++block) {
        buffer.push(0, static_cast<float>(block), 3);
        buffer.advance(4);
        ASSERT_EQ(buffer.getCurrent(0), static_cast<float>(block)) << block;
    }
}

} // namespace
