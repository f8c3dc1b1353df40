/*
 * Checks the two-way link between broadcasters and listeners: registering or removing on one side
 * must show on the other, and destroying either side must undo the link. Values sent through a
 * broadcaster arrive in RecordingListener, which stores them as text and can run a callback in the
 * middle of delivery. The later tests use that callback to observe order and to destroy a listener
 * during a notification.
 */
#include "addons/effects/toolkit/ZBroadcaster.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class RecordingListener : public ZListener {
public:
    // Records the call before running the callback, so it is counted whatever the callback does.
    // The guard is needed because calling an empty std::function throws.
    void valueChanged(SINT32 tag, float value) override {
        calls.push_back(std::to_string(tag) + "=" + std::to_string(value));
        if (onChange) {
            onChange();
        }
    }
    // Keeps only the tag and never runs onChange.
    void valueChangedAlt(SINT32 tag, float) override { alt.push_back(tag); }
    std::vector<std::string> calls;
    std::vector<SINT32> alt;
    std::function<void()> onChange;
};

} // namespace

TEST(ZBroadcasterTest, RegistrationIsSymmetricFromEitherSide) {
    ZBroadcaster b;
    RecordingListener l;
    EXPECT_TRUE(b.addListener(&l));
    EXPECT_TRUE(l.hasBroadcaster(&b));
    EXPECT_FALSE(l.addBroadcaster(&b)) << "already registered";
    EXPECT_TRUE(l.removeBroadcaster(&b));
    EXPECT_FALSE(b.hasListener(&l));
    EXPECT_TRUE(l.addBroadcaster(&b));
    EXPECT_TRUE(b.hasListener(&l));
    EXPECT_TRUE(b.removeListener(&l));
    EXPECT_FALSE(l.hasBroadcaster(&b));
    EXPECT_FALSE(b.removeListener(&l));
    EXPECT_FALSE(b.addListener(nullptr));
    EXPECT_FALSE(l.addBroadcaster(nullptr));
    EXPECT_FALSE(b.hasListener(nullptr));
}

TEST(ZBroadcasterTest, ADoubleRegistrationDeliversOnce) {
    ZBroadcaster b;
    RecordingListener l;
    b.addListener(&l);
    EXPECT_FALSE(b.addListener(&l));
    b.notifyValue(3, 0.5f);
    // std::to_string prints six decimals, so 0.5 becomes "0.500000"; a second delivery would add a
    // second entry.
    EXPECT_EQ(l.calls, (std::vector<std::string>{"3=0.500000"}));
}

TEST(ZBroadcasterTest, ListenersAreToldInRegistrationOrderUnlessSwitchedOff) {
    ZBroadcaster b;
    std::vector<int> order;
    RecordingListener first, second;
    first.onChange = [&] { order.push_back(1); };
    second.onChange = [&] { order.push_back(2); };
    b.addListener(&first);
    b.addListener(&second);
    b.notifyValue(0, 0.0f);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    second.setListening(false);
    b.notifyValue(0, 0.0f);
    // Only the earlier delivery counts for the second listener, while the first has now had two.
    EXPECT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(first.calls.size(), 2u);

    b.setBroadcasting(false);
    b.notifyValue(0, 0.0f);
    b.notifyValueAlt(0, 0.0f);
    EXPECT_EQ(first.calls.size(), 2u);
    EXPECT_TRUE(first.alt.empty());
    b.setBroadcasting(true);
    b.notifyValueAlt(9, 0.0f);
    EXPECT_EQ(first.alt, (std::vector<SINT32>{9}));
    EXPECT_TRUE(second.alt.empty());
}

TEST(ZBroadcasterTest, DestroyingEitherSideUnregistersItEverywhere) {
    RecordingListener l;
    auto b1 = std::make_unique<ZBroadcaster>();
    ZBroadcaster b2;
    b1->addListener(&l);
    b2.addListener(&l);
    // Kept for its address alone: after the reset it may be compared with but not dereferenced.
    ZBroadcaster* gone = b1.get();
    b1.reset();
    EXPECT_FALSE(l.hasBroadcaster(gone));
    EXPECT_TRUE(l.hasBroadcaster(&b2));

    auto l2 = std::make_unique<RecordingListener>();
    b2.addListener(l2.get());
    l2.reset();
    b2.notifyValue(1, 1.0f); // must not reach the destroyed listener
    EXPECT_EQ(l.calls.size(), 1u);
}

TEST(ZBroadcasterTest, AListenerMayDropAnotherWhileBeingTold) {
    ZBroadcaster b;
    RecordingListener first;
    auto second = std::make_unique<RecordingListener>();
    // Destroys the second listener while notifyValue is still running. The first must be
    // registered first, or the second would already have been told before it is dropped.
    first.onChange = [&] { second.reset(); };
    b.addListener(&first);
    b.addListener(second.get());
    b.notifyValue(1, 0.25f);
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_FALSE(second);
}

TEST(ZBroadcasterTest, StateObjectsRestoreTheFlags) {
    ZBroadcaster b;
    RecordingListener l;
    {
        ZBroadcasterStateSt quiet(b, false);
        ZListenerStateSt deaf(l, false);
        EXPECT_FALSE(b.isBroadcasting());
        EXPECT_FALSE(l.isListening());
        {
            // Saves the current flag, which is false here. The inner block then sets it to true,
            // and leaving the block must bring false back, not the outermost true.
            ZBroadcasterStateSt keep(b);
            b.setBroadcasting(true);
        }
        EXPECT_FALSE(b.isBroadcasting());
    }
    EXPECT_TRUE(b.isBroadcasting());
    EXPECT_TRUE(l.isListening());
}
