/*
 * Checks how updaters attach to the leaves of a model tree, when they are called and who destroys
 * them. The fixture starts one local root; the ModelUpdaterRemote tests put a server root and a
 * client root on one event port manager instead. The tests read recorded calls and leaf values
 * straight after set returns, so they rely on delivery being finished by then. Updaters on a
 * test's stack die before the roots they are subscribed to, so they have to leave the list before
 * the test ends.
 */
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace {

constexpr char UpdaterServerName[] = "Model_Updaters";

class ModelUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(root.start(), 1u); }
    std::unique_ptr<EventPortManager> manager = makeManager();
    // Declared after manager because it is built from manager.get(), and members are destroyed in
    // reverse order, so the root goes before the manager it was given.
    SmallModel root{manager.get()};
};

TEST_F(ModelUpdaterTest, OnlyTheFirstUpdaterSubscribesAndTheLastCancels) {
    RecordingUpdater<UINT8> a, b;
    EXPECT_EQ(root.level.subscribe(&a), 1u);
    EXPECT_TRUE(root.level.hasSubscriber(SubscriberId_Server));
    // A further updater is answered 1 as well but adds no subscriber: two updaters now share the
    // one entry for SubscriberId_Server.
    EXPECT_EQ(root.level.subscribe(&b), 1u);
    EXPECT_EQ(root.level.getUpdaterSum(), 2u);
    EXPECT_EQ(root.level.getSubscriberSum(), 1u);
    EXPECT_EQ(root.level.unsubscribe(&a), 1u);
    EXPECT_TRUE(root.level.hasSubscriber(SubscriberId_Server));
    RecordingUpdater<UINT8> stranger;
    // Removing an updater that was not on the list still answers 1, so the answer does not tell
    // whether anything was removed; the sum does, and stays at 1.
    EXPECT_EQ(root.level.unsubscribe(&stranger), 1u);
    EXPECT_EQ(root.level.getUpdaterSum(), 1u);
    EXPECT_EQ(root.level.unsubscribe(&b), 1u);
    EXPECT_FALSE(root.level.hasSubscriber(SubscriberId_Server));
    EXPECT_EQ(root.level.getUpdaterSum(), 0u);
}

TEST_F(ModelUpdaterTest, UpdatersAreCalledInSubscriptionOrderAndTwiceWhenSubscribedTwice) {
    std::vector<int> order;
    RecordingUpdater<UINT8> a, b;
    a.onUpdate = [&](ModelPart*, UINT8 const&, UINT32) { order.push_back(1); };
    b.onUpdate = [&](ModelPart*, UINT8 const&, UINT32) { order.push_back(2); };
    root.level.subscribe(&a);
    root.level.subscribe(&b);
    // The list takes the same pointer again as a separate entry, so set(3) reaches a, b and a,
    // giving 1, 2, 1.
    root.level.subscribe(&a);
    root.level.set(3);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
    root.level.unsubscribe(nullptr);
}

TEST_F(ModelUpdaterTest, SubscribeWithValueDeliversTheCurrentValueBeforeReturning) {
    root.level.set(5);
    // first takes the leaf's subscription so that late is the second to ask. It also shows that
    // the current value goes to the newcomer alone, as the calls of first stay empty.
    RecordingUpdater<UINT8> first, late;
    root.level.subscribe(&first);
    bool delivered = false;
    late.onUpdate = [&](ModelPart*, UINT8 const& v, UINT32) { delivered = v == 5; };
    // On a serving root the second subscription with value answers 15 (already subscribed).
    EXPECT_EQ(root.level.subscribe(&late, true), 15u);
    EXPECT_TRUE(delivered);
    ASSERT_EQ(late.calls.size(), 1u);
    EXPECT_EQ(late.calls[0].index, ModelPartIndex_All);
    EXPECT_TRUE(first.calls.empty());
    root.level.unsubscribe(nullptr);
}

TEST_F(ModelUpdaterTest, HandleEventInitializeOnlyForSeven) {
    RecordingUpdater<UINT8> a, b;
    root.level.subscribe(&a);
    root.level.subscribe(&b);
    EXPECT_EQ(root.level.handleEvent(7), 1u);
    EXPECT_EQ(a.initializes, 1);
    EXPECT_EQ(b.initializes, 1);
    EXPECT_EQ(root.level.handleEvent(6), 15u);
    EXPECT_EQ(a.initializes, 1);
    UINT8 v = 4;
    // callUpdater hands its index on unchanged, here 2. The single recorded call also shows that
    // neither handleEvent above produced an update call.
    EXPECT_EQ(root.level.callUpdater(v, 2), 1u);
    ASSERT_EQ(a.calls.size(), 1u);
    EXPECT_EQ(a.calls[0].index, 2u);
    root.level.unsubscribe(nullptr);
}

TEST_F(ModelUpdaterTest, LeafDestroysOwnedUpdatersAndLeavesOthersAlone) {
    // Declared ahead of holder and leaf so that they outlive both: a destroyed updater sets the
    // flag it was given, and holder.member is not destroyed until the test body ends.
    bool ownedGone = false, secondGone = false, memberGone = false;
    struct Holder {
        explicit Holder(bool* flag) : member(flag) {}
        RecordingUpdater<UINT8> member;
    } holder(&memberGone);
    {
        ModelLeaf<UINT8> leaf(&root, "temp");
        leaf.subscribe(std::make_unique<RecordingUpdater<UINT8>>(&ownedGone));
        leaf.subscribe(std::make_unique<RecordingUpdater<UINT8>>(&secondGone));
        leaf.subscribe(&holder.member);
        EXPECT_EQ(leaf.getUpdaterSum(), 3u);
    }
    EXPECT_TRUE(ownedGone);
    EXPECT_TRUE(secondGone);
    EXPECT_FALSE(memberGone);
    holder.member.calls.clear(); // still a live object
}

TEST_F(ModelUpdaterTest, DestroyedLeafCancelsItsSubscriptionAtAClientsServer) {
    auto m = makeManager();
    // Client and Server declare the same extra leaf after the same base, so the client's leaf has
    // its counterpart in the server's tree.
    struct Client : SmallModel {
        explicit Client(EventPortManager* mm) : SmallModel(mm), extra(this, "extra") {}
        ModelLeaf<UINT8> extra;
    };
    struct Server : SmallModel {
        explicit Server(EventPortManager* mm) : SmallModel(mm), extra(this, "extra") {}
        ModelLeaf<UINT8> extra;
    } server2(m.get());
    ASSERT_EQ(server2.startAsServer("Model_Cancel2"), 1u);
    {
        // The client is destroyed at the end of this block without an unsubscribe call, so the
        // drop from 1 to 0 subscribers comes from destruction alone.
        Client client(m.get());
        ASSERT_EQ(client.startAsClient("Model_Cancel2"), 1u);
        client.extra.subscribe(std::make_unique<RecordingUpdater<UINT8>>());
        EXPECT_EQ(server2.extra.getSubscriberSum(), 1u);
    }
    EXPECT_EQ(server2.extra.getSubscriberSum(), 0u);
}

TEST_F(ModelUpdaterTest, SubscriptionGuardUnsubscribes) {
    RecordingUpdater<UINT8> u;
    {
        ModelSubscription<ModelLeaf<UINT8>> guard(root.level, &u);
        EXPECT_EQ(guard.result(), 1u);
        EXPECT_EQ(root.level.getUpdaterSum(), 1u);
        root.level.set(3);
    }
    EXPECT_EQ(root.level.getUpdaterSum(), 0u);
    EXPECT_FALSE(root.level.hasSubscriber(SubscriberId_Server));
    EXPECT_EQ(u.calls.size(), 1u);
}

TEST_F(ModelUpdaterTest, OwnedUpdaterLeavingTheListIsDestroyedOnce) {
    bool gone = false;
    auto owned = std::make_unique<RecordingUpdater<UINT8>>(&gone);
    // Taken before the move, since owned is empty afterwards and unsubscribe still has to name the
    // updater.
    RecordingUpdater<UINT8>* raw = owned.get();
    root.level.subscribe(std::move(owned));
    EXPECT_EQ(root.level.unsubscribe(raw, true), 1u);
    EXPECT_TRUE(gone);
    EXPECT_EQ(root.level.getUpdaterSum(), 0u);
}

TEST_F(ModelUpdaterTest, UpdaterRemovedWhileTheListIsWalkedIsSkippedAndReleasedAfter) {
    bool gone = false;
    auto owned = std::make_unique<RecordingUpdater<UINT8>>(&gone);
    RecordingUpdater<UINT8>* second = owned.get();
    RecordingUpdater<UINT8> first;
    first.onUpdate = [&](ModelPart*, UINT8 const&, UINT32) {
        // Called from inside level's own walk over its updaters. Destruction is put off until the
        // walk has ended, so gone is still false here and true once set(9) returns; the sum then
        // counts first alone.
        root.level.unsubscribe(second, true);
        EXPECT_FALSE(gone); // not while the list is walked
    };
    root.level.subscribe(&first);
    root.level.subscribe(std::move(owned));
    root.level.set(9);
    EXPECT_TRUE(gone);
    EXPECT_EQ(root.level.getUpdaterSum(), 1u);
    root.level.unsubscribe(&first);
}

TEST_F(ModelUpdaterTest, NestedSetsFromAnUpdaterAndFromACorrection) {
    // An updater of level writes word and level itself (clamping to 100).
    RecordingUpdater<UINT8> onLevel;
    RecordingUpdater<UINT32> onWord;
    onLevel.onUpdate = [&](ModelPart*, UINT8 const& v, UINT32) {
        // Traced for set(150): word becomes 1500, the nested set(100) runs this updater again and
        // makes word 1000, and the recursion stops there because 100 is not above 100. That gives
        // two calls on each leaf.
        root.word.set(v * 10u);
        if (v > 100) root.level.set(100);
    };
    root.level.subscribe(&onLevel);
    root.word.subscribe(&onWord);
    EXPECT_EQ(root.level.set(150), 1u);
    UINT8 level = 0;
    UINT32 word = 0;
    root.level.get(level);
    root.word.get(word);
    EXPECT_EQ(level, 100);
    EXPECT_EQ(word, 1000u);
    ASSERT_EQ(onLevel.calls.size(), 2u);
    EXPECT_EQ(onLevel.calls[1].value, 100);
    ASSERT_EQ(onWord.calls.size(), 2u);
    root.level.unsubscribe(&onLevel);
    root.word.unsubscribe(&onWord);

    // A correction that writes another leaf while the store is running.
    struct Correcting : ModelLeaf<UINT8> {
        Correcting(ModelPart* parent, ModelLeaf<UINT32>* other) : ModelLeaf<UINT8>(parent, "c"), other(other) {}
        bool correctMemory(void* value, UINT32) override {
            auto* v = static_cast<UINT8*>(value);
            // Runs before the clamp so that the other leaf gets the value as written: set(70)
            // stores 1070 in target and 50 here. With the steps swapped, target would get 1050.
            other->set(*v + 1000u);
            if (*v > 50) *v = 50;
            return true;
        }
        ModelLeaf<UINT32>* other;
    };
    struct CorrectModel : ModelRoot {
        explicit CorrectModel(EventPortManager* m) : ModelRoot(m), target(this, "t"), corrected(this, &target) {}
        ModelLeaf<UINT32> target;
        Correcting corrected;
    } model(manager.get());
    ASSERT_EQ(model.start(), 1u);
    EXPECT_EQ(model.corrected.set(70), 1u);
    UINT8 c = 0;
    model.corrected.get(c);
    model.target.get(word);
    EXPECT_EQ(c, 50);
    EXPECT_EQ(word, 1070u);
}

TEST(ModelUpdaterRemote, NestedSetFromAClientUpdaterDuringAnUpdate) {
    auto manager = makeManager();
    SmallModel server(manager.get());
    ASSERT_EQ(server.startAsServer(UpdaterServerName), 1u);
    SmallModel client(manager.get());
    ASSERT_EQ(client.startAsClient(UpdaterServerName), 1u);
    // The client's updater answers every level with a word, through its own root,
    // while the server is still sending the update.
    RecordingUpdater<UINT8> onLevel;
    onLevel.onUpdate = [&](ModelPart*, UINT8 const& v, UINT32) { client.word.set(v + 1u); };
    RecordingUpdater<UINT32> onWord;
    ASSERT_EQ(client.level.subscribe(&onLevel), 1u);
    ASSERT_EQ(server.word.subscribe(&onWord), 1u);
    EXPECT_EQ(server.level.set(10), 1u);
    UINT32 w = 0;
    server.word.get(w);
    EXPECT_EQ(w, 11u);
    ASSERT_EQ(onWord.calls.size(), 1u);
    EXPECT_EQ(client.level.set(20), 1u);
    server.word.get(w);
    EXPECT_EQ(w, 21u);
    client.level.unsubscribe(&onLevel);
    server.word.unsubscribe(&onWord);
}

TEST(ModelUpdaterRemote, CorrectionOnTheServerLeavesClientsWithTheCorrectedValue) {
    auto manager = makeManager();
    SmallModel server(manager.get());
    ASSERT_EQ(server.startAsServer(UpdaterServerName), 1u);
    SmallModel client(manager.get());
    ASSERT_EQ(client.startAsClient(UpdaterServerName), 1u);
    RecordingUpdater<UINT8> correction;
    correction.onUpdate = [&](ModelPart*, UINT8 const& v, UINT32) {
        // The comparison ends the nesting: the inner set(100) calls this updater once more, and
        // 100 is not above 100.
        if (v > 100) server.level.set(100);
    };
    RecordingUpdater<UINT8> seen;
    ASSERT_EQ(server.level.subscribe(&correction), 1u);
    ASSERT_EQ(client.level.subscribe(&seen), 1u);
    EXPECT_EQ(client.level.set(150), 1u);
    UINT8 v = 0;
    server.level.get(v);
    EXPECT_EQ(v, 100);
    ASSERT_FALSE(seen.calls.empty());
    EXPECT_EQ(seen.calls.back().value, 100);
    // The client wrote 150 itself, yet its updater must not be shown that value, just the
    // corrected 100.
    for (auto const& c : seen.calls) EXPECT_NE(c.value, 150);
    client.level.unsubscribe(&seen);
    server.level.unsubscribe(&correction);
}

TEST(ModelUpdaterRemote, ClientSubscriptionWithValue) {
    auto manager = makeManager();
    SmallModel server(manager.get());
    ASSERT_EQ(server.startAsServer(UpdaterServerName), 1u);
    // Set before the client exists, so the client cannot have learned the 5 from an update.
    server.level.set(5);
    SmallModel client(manager.get());
    ASSERT_EQ(client.startAsClient(UpdaterServerName), 1u);
    RecordingUpdater<UINT8> u;
    EXPECT_EQ(client.level.subscribe(&u, true), 1u);
    // The current value, from the shared image, before subscribe returned; the
    // server saw the same value and sent nothing more.
    ASSERT_EQ(u.calls.size(), 1u);
    EXPECT_EQ(u.calls[0].value, 5);
    EXPECT_EQ(server.level.getSubscriberSum(), 1u);
    EXPECT_EQ(client.level.unsubscribe(&u), 1u);
    EXPECT_EQ(server.level.getSubscriberSum(), 0u);
}

} // namespace
