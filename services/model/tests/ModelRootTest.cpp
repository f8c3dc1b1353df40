/*
 * Exercises trees of model parts whose roots serve, serve locally or connect as clients through
 * one in-process port manager. A typical test starts a server root under a name, connects client
 * roots to it, writes through a part of one root and looks for the effect in the others by reads
 * and recording updaters. Result codes are compared as plain numbers: 1 is done, 15 is not
 * handled. Unless a hold is in force, an event has been delivered when the sending call returns,
 * so effects are checked on the next line without waiting.
 */
#include "ModelTestSupport.h"

#include "services/events/MemoryPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace modeltest;

namespace {

constexpr char RootServerName[] = "Model_Test";

class ModelRootTest : public ::testing::Test {
protected:
    // Roots get this manager as a raw pointer. As a fixture member it outlives them, because the
    // test body and its locals end first.
    std::unique_ptr<EventPortManager> manager = makeManager();
};

// A model with a nested node, so that part paths have more than one id.
class NestedModel : public ModelRoot {
public:
    // Members are built in declaration order, so inner exists before deep is hung below it. That
    // order also gives the ids: top is 0 and inner is 1 below the root, and deep is 0 below inner,
    // which makes the path to deep 1, 0.
    explicit NestedModel(EventPortManager* m) : ModelRoot(m), top(this, "top"), inner(this, "inner"), deep(&inner, "deep") {}
    ModelLeaf<UINT8> top;
    ModelNode inner;
    ModelLeaf<UINT32> deep;
};

// Walks one root through its modes: 0 is stopped, 1 is serving under a name and 3 is serving
// locally. The client mode 2 is checked where a connection succeeds. stop() gives 1 when it ended
// something and 15 when the root was stopped already.
TEST_F(ModelRootTest, ModeTransitions) {
    SmallModel root(manager.get());
    EXPECT_EQ(root.getClass(), 2u);
    EXPECT_EQ(root.getMode(), 0u);
    EXPECT_EQ(root.getReferenceCount(), 1);
    EXPECT_EQ(root.stop(), 15u);
    EXPECT_FALSE(root.level.isServer());

    EXPECT_EQ(root.start(), 1u);
    EXPECT_EQ(root.getMode(), 3u);
    EXPECT_TRUE(root.isServer());
    // A leaf has memory only while its root runs. stop() takes the pool and the leaf's memory away
    // together, so a pointer from getMemory() must not be kept across a stop.
    EXPECT_NE(root.level.getMemory(ModelPartIndex_All), nullptr);
    ASSERT_NE(root.getMemoryPool(), nullptr);
    // The pool of a local server has the key -1. The one of a server started with startAsServer()
    // must have a different key, which is checked further down.
    EXPECT_EQ(root.getMemoryPool()->getShmKey(), -1);
    EXPECT_EQ(root.stop(), 1u);
    EXPECT_EQ(root.getMode(), 0u);
    EXPECT_EQ(root.level.getMemory(ModelPartIndex_All), nullptr);
    EXPECT_EQ(root.getMemoryPool(), nullptr);
    EXPECT_EQ(root.stop(), 15u);

    EXPECT_EQ(root.startAsServer(RootServerName), 1u);
    EXPECT_EQ(root.getMode(), 1u);
    ASSERT_NE(root.getMemoryPool(), nullptr);
    EXPECT_NE(root.getMemoryPool()->getShmKey(), -1);
    // Another start stops first.
    EXPECT_EQ(root.startAsServer(RootServerName), 1u);
    EXPECT_EQ(root.getMode(), 1u);
    EXPECT_EQ(root.stop(), 1u);

    // A failed publication leaves the root stopped.
    EXPECT_EQ(root.startAsServer(""), 14u);
    EXPECT_EQ(root.getMode(), 0u);
    // A failed connection too.
    EXPECT_EQ(root.startAsClient("Nobody"), 3u);
    EXPECT_EQ(root.getMode(), 0u);
    // A local server can start again after a stop.
    EXPECT_EQ(root.startAsLocalServer("Local"), 1u);
    EXPECT_EQ(root.stop(), 1u);
    EXPECT_EQ(root.startAsLocalServer("Local"), 1u);
    EXPECT_EQ(root.getMode(), 3u);
}

// On a serving root set() stores the value and calls the local updaters before it returns, with no
// client involved. The recorder therefore holds the call right after the set.
TEST_F(ModelRootTest, LocalServerStoresAndNotifiesLocalUpdaters) {
    SmallModel root(manager.get());
    ASSERT_EQ(root.start(), 1u);
    RecordingUpdater<UINT8> u;
    EXPECT_EQ(root.level.subscribe(&u), 1u);
    EXPECT_EQ(root.level.set(42), 1u);
    ASSERT_EQ(u.calls.size(), 1u);
    EXPECT_EQ(u.calls[0].value, 42);
    // A single leaf has no element to name, so its updates carry ModelPartIndex_All as index, and
    // the part is the leaf that was subscribed.
    EXPECT_EQ(u.calls[0].index, ModelPartIndex_All);
    EXPECT_EQ(u.calls[0].part, &root.level);
    // Equal without force: nothing; with force: stored and notified again.
    EXPECT_EQ(root.level.set(42), 1u);
    EXPECT_EQ(u.calls.size(), 1u);
    EXPECT_EQ(root.level.set(42, true), 1u);
    EXPECT_EQ(u.calls.size(), 2u);
    UINT8 v = 0;
    EXPECT_EQ(root.level.get(v), 1u);
    EXPECT_EQ(v, 42);
    root.level.unsubscribe(&u);
}

// The server can stand in a part's subscriber list once at most. A second subscription and a
// second removal change nothing and say so with 15, so callers can tell a repeat from a first
// call.
TEST_F(ModelRootTest, SubscribeOnServingRootAddsServerOnce) {
    SmallModel root(manager.get());
    ASSERT_EQ(root.start(), 1u);
    EXPECT_EQ(root.level.subscribeToServer(&root, false, nullptr, ModelPartIndex_All), 1u);
    EXPECT_EQ(root.level.subscribeToServer(&root, false, nullptr, ModelPartIndex_All), 15u);
    EXPECT_EQ(root.level.unsubscribeToServer(&root), 1u);
    EXPECT_EQ(root.level.unsubscribeToServer(&root), 15u);
}

TEST_F(ModelRootTest, SendUpdateAfterEverySubscriberLeftIsDoneButNeverWithoutAList) {
    SmallModel root(manager.get());
    ASSERT_EQ(root.start(), 1u);
    UINT8 v = 9;
    // A part nobody ever subscribed to has no list: not handled.
    EXPECT_EQ(root.word.sendUpdate(&v, ModelPartIndex_All, &root, SubscriberId_Void), 15u);
    ASSERT_EQ(root.level.subscribeToServer(&root, false, nullptr, ModelPartIndex_All), 1u);
    ASSERT_EQ(root.level.unsubscribeToServer(&root), 1u);
    // The sum is 0 here just as for a part that never had a subscriber, but the list now exists.
    // That is what makes the next sends give 1 where root.word gave 15.
    ASSERT_EQ(root.level.getSubscriberSum(), 0u);
    // An emptied list: sent to all of nobody, which is done.
    EXPECT_EQ(root.level.sendUpdate(&v, ModelPartIndex_All, &root, SubscriberId_Void), 1u);
    EXPECT_EQ(root.level.sendUpdate(&v, ModelPartIndex_All, &root, SubscriberId_Server), 1u);
    EXPECT_EQ(root.level.sendUpdate(&v, ModelPartIndex_All, nullptr, SubscriberId_Void), 15u);
}

// subscribe() on a serving root also puts the server into the part's subscriber list. Sending to
// all subscribers must still reach the local updater once, not once for the list entry and once
// more for the updater.
TEST_F(ModelRootTest, SendUpdateToOnlyLocalSubscriberCallsUpdateOnce) {
    SmallModel root(manager.get());
    ASSERT_EQ(root.start(), 1u);
    RecordingUpdater<UINT8> u;
    root.level.subscribe(&u);
    UINT8 v = 9;
    EXPECT_EQ(root.level.sendUpdate(&v, ModelPartIndex_All, &root, SubscriberId_Void), 1u);
    EXPECT_EQ(u.calls.size(), 1u);
    // Without a root nobody hears of it.
    EXPECT_EQ(root.level.sendUpdate(&v, ModelPartIndex_All, nullptr, SubscriberId_Void), 15u);
    EXPECT_EQ(u.calls.size(), 1u);
    root.level.unsubscribe(&u);
}

// Follows one write on its whole way: client1 sends it to the server, the server stores it, calls
// its own updaters and then sends an update to the subscribed clients, the writer included.
TEST_F(ModelRootTest, ValueWrittenThroughClientReachesServerItsUpdatersAndEverySubscriber) {
    SmallModel server(manager.get());
    ASSERT_EQ(server.startAsServer(RootServerName), 1u);
    SmallModel client1(manager.get());
    SmallModel client2(manager.get());
    ASSERT_EQ(client1.startAsClient(RootServerName), 1u);
    ASSERT_EQ(client2.startAsClient(RootServerName), 1u);
    EXPECT_EQ(client1.getMode(), 2u);
    EXPECT_EQ(client1.getConnectionKind(), EvtSrv_tollan::PortEntityKind_Direct);

    RecordingUpdater<UINT8> onServer, onClient1, onClient2;
    ASSERT_EQ(server.level.subscribe(&onServer), 1u);
    ASSERT_EQ(client1.level.subscribe(&onClient1), 1u);
    ASSERT_EQ(client2.level.subscribe(&onClient2), 1u);
    // One entry stands for the server itself, because it has a local updater, and one for each of
    // the two clients: 1 + 2 = 3.
    EXPECT_EQ(server.level.getSubscriberSum(), 3u);

    std::vector<std::string> order;
    onServer.onUpdate = [&](ModelPart*, UINT8 const&, UINT32) { order.push_back("server"); };
    onClient1.onUpdate = [&](ModelPart*, UINT8 const&, UINT32) { order.push_back("client1"); };
    onClient2.onUpdate = [&](ModelPart*, UINT8 const&, UINT32) { order.push_back("client2"); };

    // The result 1 comes back through the client, and by then the three recorders have been
    // called. client1 hears of its own write by the same update as client2.
    EXPECT_EQ(client1.level.set(77), 1u);
    UINT8 v = 0;
    server.level.get(v);
    EXPECT_EQ(v, 77);
    // The clients share the server's image: their local reads see the new value.
    client2.level.get(v);
    EXPECT_EQ(v, 77);
    ASSERT_EQ(onServer.calls.size(), 1u);
    ASSERT_EQ(onClient1.calls.size(), 1u);
    ASSERT_EQ(onClient2.calls.size(), 1u);
    EXPECT_EQ(onClient2.calls[0].value, 77);
    // The update names the part in the receiver's own tree, not the server's part, so an updater
    // can use the pointer with its own root.
    EXPECT_EQ(onClient2.calls[0].part, &client2.level);
    // Local updaters first, then the remote subscribers.
    EXPECT_EQ(order.front(), "server");

    // A forced read goes to the server.
    EXPECT_EQ(client2.level.get(v, true), 1u);
    EXPECT_EQ(v, 77);

    // Strings, 16-bit values and array elements take the same way.
    char text[9] = "abc";
    // The whole buffer of 9 characters is handed over, as long as the ModelLeafString<9> it is
    // meant for. A shorter array would not do, since the leaf's size is fixed by its type.
    EXPECT_EQ(client2.name.setToServer(text, ModelPartIndex_All, &client2, false), 1u);
    EXPECT_STREQ(static_cast<char const*>(server.name.getMemory(ModelPartIndex_All)), "abc");
    // The 1 is a result code and not a byte count: this leaf has 16 bits and still gives 1.
    EXPECT_EQ(client2.flags.set(0xBEEF), 1u);
    UINT16 f = 0;
    server.flags.get(f);
    EXPECT_EQ(f, 0xBEEF);
    // On an element << writes and gives the result code, while >> reads into the variable on its
    // right. The element written here through the client is the one read on the server.
    EXPECT_EQ(client1.values[2] << 9, 1u);
    UINT8 e = 0;
    server.values[2] >> e;
    EXPECT_EQ(e, 9);

    // The recorders are declared after the models and so are destroyed first. They are
    // unsubscribed while both sides still exist.
    client1.level.unsubscribe(&onClient1);
    client2.level.unsubscribe(&onClient2);
    server.level.unsubscribe(&onServer);
    // Unsubscribing the last updater on a client also takes that client out of the server's list,
    // so the sum falls from 3 to 0.
    EXPECT_EQ(server.level.getSubscriberSum(), 0u);
}

// A subscriber id stays with its client, while the port index behind it moves up when an earlier
// port leaves. Subscriber lists hold ids, so they stay right only if getPortInfo() translates them
// after each such move.
TEST_F(ModelRootTest, DisconnectionRemapsPortsAndIdsAreNotReused) {
    SmallModel server(manager.get());
    ASSERT_EQ(server.startAsServer(RootServerName), 1u);
    auto client0 = std::make_unique<SmallModel>(manager.get());
    SmallModel client1(manager.get());
    ASSERT_EQ(client0->startAsClient(RootServerName), 1u);
    ASSERT_EQ(client1.startAsClient(RootServerName), 1u);
    ASSERT_NE(server.getPortInfo(0), nullptr);
    ASSERT_NE(server.getPortInfo(1), nullptr);
    EXPECT_EQ(server.getPortInfo(0)->index, 0u);
    EXPECT_EQ(server.getPortInfo(1)->index, 1u);
    RecordingUpdater<UINT8> u1;
    client1.level.subscribe(&u1);

    // Ids 0 and 1 were at ports 0 and 1. Without client0, id 0 has no entry any more and id 1 is
    // found at port 0.
    EXPECT_EQ(client0->stop(), 1u);
    EXPECT_EQ(server.getPortInfo(0), nullptr);
    ASSERT_NE(server.getPortInfo(1), nullptr);
    EXPECT_EQ(server.getPortInfo(1)->index, 0u);

    SmallModel client2(manager.get());
    ASSERT_EQ(client2.startAsClient(RootServerName), 1u);
    // client2 gets the fresh id 2 at port 1, and 3 is next. Giving it the free id 0 would let old
    // list entries of client0 reach the wrong client.
    EXPECT_EQ(server.getNextSubscriberId(), 3u);
    ASSERT_NE(server.getPortInfo(2), nullptr);
    EXPECT_EQ(server.getPortInfo(2)->index, 1u);

    // Subscriber 1 still reaches client 1 through port 0.
    server.level.set(5);
    ASSERT_EQ(u1.calls.size(), 1u);
    EXPECT_EQ(u1.calls[0].value, 5);
    client1.level.unsubscribe(&u1);
}

TEST_F(ModelRootTest, SubscriberWhosePortIsGoneCountsAsTwoOthersStillReceive) {
    SmallModel server(manager.get());
    ASSERT_EQ(server.startAsServer(RootServerName), 1u);
    SmallModel client(manager.get());
    ASSERT_EQ(client.startAsClient(RootServerName), 1u);
    RecordingUpdater<UINT8> u;
    client.level.subscribe(&u);
    // Puts an id into the list that no connection ever got, so that looking up its port must fail
    // while the real client stays reachable.
    server.level.addSubscriber(41); // a subscriber id without port
    UINT8 three = 3;
    // Storing reports 1 although one subscriber could not be told: the result is about the store,
    // not about the delivery.
    EXPECT_EQ(server.level.setToServer(&three, ModelPartIndex_All, &server, false), 1u);
    EXPECT_EQ(u.calls.size(), 1u);
    UINT8 v = 4;
    // Sending directly does report it, with 2. The loop over the subscribers must not end at the
    // failing id, so the client gets this second update too.
    EXPECT_EQ(server.level.sendUpdate(&v, ModelPartIndex_All, &server, SubscriberId_Void), 2u);
    EXPECT_EQ(u.calls.size(), 2u);
    client.level.unsubscribe(&u);
}

// The two switches are separate. With the client's switch off its set() is not handled and gives
// 15. With the server's switch off the client just hears nothing of the server's change.
TEST_F(ModelRootTest, SendingSwitchedOffGivesFifteen) {
    SmallModel server(manager.get());
    ASSERT_EQ(server.startAsServer(RootServerName), 1u);
    SmallModel client(manager.get());
    ASSERT_EQ(client.startAsClient(RootServerName), 1u);
    client.enableSendEventToServer(false);
    EXPECT_EQ(client.level.set(3), 15u);
    client.enableSendEventToServer(true);
    EXPECT_EQ(client.level.set(3), 1u);
    RecordingUpdater<UINT8> u;
    // Subscribing is itself sent to the server, so it has to come after the client's sending is on
    // again.
    client.level.subscribe(&u);
    server.enableSendEventToClient(false);
    server.level.set(4);
    EXPECT_TRUE(u.calls.empty());
    server.enableSendEventToClient(true);
    client.level.unsubscribe(&u);
}

// The count starts at 1 for the creator. Two proxies raise it to 3, and the three releases give 2,
// 1 and 0, the last of which destroys the root.
TEST_F(ModelRootTest, ProxyReferenceCounting) {
    bool destroyed = false;
    struct Watched : SmallModel {
        Watched(EventPortManager* m, bool* flag) : SmallModel(m), flag(flag) {}
        ~Watched() override { *flag = true; }
        bool* flag;
    };
    // Made with new because releaseModel() deletes the root when the count reaches 0. A local
    // variable or a unique_ptr would destroy it a second time. From that release on, root, p1 and
    // p2 all dangle.
    auto* root = new Watched(manager.get(), &destroyed);
    ASSERT_EQ(root->startAsLocalServer("Model_Local"), 1u);
    EXPECT_EQ(ModelRoot::getModelClientProxy(manager.get(), "Model_Nobody"), nullptr);
    ModelRoot* p1 = ModelRoot::getModelClientProxy(manager.get(), "Model_Local");
    ModelRoot* p2 = ModelRoot::getModelClientProxy(manager.get(), "Model_Local");
    EXPECT_EQ(p1, root);
    EXPECT_EQ(p2, root);
    EXPECT_EQ(root->getReferenceCount(), 3);
    EXPECT_EQ(ModelRoot::releaseModel(p1), 2);
    EXPECT_EQ(ModelRoot::releaseModel(p2), 1);
    EXPECT_FALSE(destroyed);
    EXPECT_FALSE(root->isNoReferenceCount());
    // A proxy is the serving root itself: its parts work locally.
    EXPECT_EQ(root->level.set(1), 1u);
    EXPECT_EQ(ModelRoot::releaseModel(root), 0);
    EXPECT_TRUE(destroyed);
    // The destroyed root must be gone from the manager's names as well, or this lookup would hand
    // out a dead pointer.
    EXPECT_EQ(ModelRoot::getModelClientProxy(manager.get(), "Model_Local"), nullptr);
}

// The name is found here, but the port behind it is a plain EventPort. The proxy lookup has to
// check the kind of port before it gives it out as a ModelRoot.
TEST_F(ModelRootTest, ProxyOfAPortThatIsNoModelIsNull) {
    RawPort port(manager.get());
    manager->addPort(&port, "Plain");
    EXPECT_EQ(ModelRoot::getModelClientProxy(manager.get(), "Plain"), nullptr);
}

TEST_F(ModelRootTest, MemoryImageOfNodeBelowRootThroughClient) {
    NestedModel server(manager.get());
    ASSERT_EQ(server.startAsServer(RootServerName), 1u);
    NestedModel client(manager.get());
    ASSERT_EQ(client.startAsClient(RootServerName), 1u);
    ASSERT_EQ(client.deep.set(0x01020304), 1u);
    UINT32 size = 0;
    void* image = client.inner.createMemoryImage(size, nullptr, ModelPartIndex_All);
    ASSERT_NE(image, nullptr);
    // Only the 4 bytes of deep lie below inner. The image of a node leaves out its siblings, here
    // top.
    EXPECT_EQ(size, 4u);
    UINT32 v = 0;
    std::memcpy(&v, image, 4);
    EXPECT_EQ(v, 0x01020304u);
    // And written back through the client.
    v = 0x0A0B0C0D;
    std::memcpy(image, &v, 4);
    EXPECT_EQ(client.inner.setMemoryImage(image, size, false, ModelPartIndex_All), 1u);
    UINT32 w = 0;
    server.deep.get(w);
    EXPECT_EQ(w, 0x0A0B0C0Du);
    // The image belongs to the caller, who gives it back through destroyMemoryImage() and not with
    // free or delete.
    ModelPart::destroyMemoryImage(image);

    // Save and load in holder and text forms travel to the server as well.
    MemoryHolder saved(996);
    // Both forms are saved while deep is 0x0A0B0C0D, which is 168496141 in the text. The text load
    // then sets it to 7, so the later load from the holder has something to restore.
    EXPECT_EQ(client.inner.save(saved, ModelPartIndex_All), 1u);
    std::ostringstream text;
    EXPECT_EQ(client.inner.save(text, ModelPartIndex_All), 1u);
    // In the text 1 says that a child's name follows, then come the name and the value, and the
    // closing 0 ends the children of inner. The node's own name is not written.
    EXPECT_EQ(text.str(), "1 deep 168496141 0 ");
    std::istringstream in("1 deep 7 0 ");
    EXPECT_EQ(client.inner.load(in, false, ModelPartIndex_All), 1u);
    server.deep.get(w);
    EXPECT_EQ(w, 7u);
    EXPECT_EQ(client.inner.load(saved, false, ModelPartIndex_All), 1u);
    server.deep.get(w);
    EXPECT_EQ(w, 0x0A0B0C0Du);

    // Queries.
    std::vector<UINT32> ids;
    EXPECT_EQ(client.getChildIdsFromServer(&client.inner, ids), 1u);
    EXPECT_EQ(ids, (std::vector<UINT32>{0}));
    std::vector<std::string> names;
    EXPECT_EQ(client.getChildNamesFromServer(&client, names), 1u);
    EXPECT_EQ(names, (std::vector<std::string>{"top", "inner"}));
    // The leaves hold 1 + 4 = 5 bytes, but the image of the whole tree takes 8, so it contains 3
    // bytes of padding.
    EXPECT_EQ(client.getMemorySizeFromServer(&client, ModelPartIndex_All), 8u);
    EXPECT_EQ(client.getElementSumFromServer(&client.deep), 0u);
}

TEST_F(ModelRootTest, SubscribeWithValueAnswersOnlyWhenDifferentAndOnlyToThatClient) {
    SmallModel server(manager.get());
    ASSERT_EQ(server.startAsServer(RootServerName), 1u);
    server.level.set(5);
    RawPort raw(manager.get());
    ASSERT_EQ(raw.connect(RootServerName), 1u);
    RawPort other(manager.get());
    ASSERT_EQ(other.connect(RootServerName), 1u);
    // The last word says whether a value comes along. It is 0 here, so other subscribes without
    // one and must not get an answer.
    MemoryHolder plain = words({0, 0xFFFFFFFFu, 0});
    ASSERT_EQ(other.sendServerPort(3, &plain), 1u);
    // raw subscribes with the same value: no update.
    MemoryHolder same = words({0, 0xFFFFFFFFu, 1, ModelPartIndex_All, 5});
    EXPECT_EQ(raw.sendServerPort(3, &same), 1u);
    EXPECT_TRUE(raw.received.empty());
    // ... with a different value: exactly one update, to raw only.
    MemoryHolder differs = words({0, 0xFFFFFFFFu, 1, ModelPartIndex_All, 9});
    EXPECT_EQ(raw.sendServerPort(3, &differs), 1u);
    ASSERT_EQ(raw.received.size(), 1u);
    EXPECT_EQ(raw.received[0].event, 6u);
    // The answer carries the server's 5 and not the 9 that was sent: the client's value is there
    // to be compared, never stored.
    EXPECT_EQ(raw.received[0].words, (std::vector<UINT32>{0, 0xFFFFFFFFu, ModelPartIndex_All, 5}));
    EXPECT_TRUE(other.received.empty());
}

} // namespace

namespace {

// A client that reports its connection as a socket one: it gets no image.
class RemoteClient : public SmallModel {
public:
    using SmallModel::SmallModel;
    // Whatever kind is reported, the base class is told Socket. It then keeps no shared image,
    // although the events still travel in process.
    void notifyConnectPortEntityKind(EvtSrv_tollan::_PortEntityKind) override {
        SmallModel::notifyConnectPortEntityKind(EvtSrv_tollan::PortEntityKind_Socket);
    }
};

TEST_F(ModelRootTest, ClientWithoutImageReadsThroughTheServer) {
    SmallModel server(manager.get());
    ASSERT_EQ(server.startAsServer(RootServerName), 1u);
    server.level.set(61);
    RemoteClient client(manager.get());
    ASSERT_EQ(client.startAsClient(RootServerName), 1u);
    EXPECT_EQ(client.getConnectionKind(), EvtSrv_tollan::PortEntityKind_Socket);
    EXPECT_EQ(client.getMemoryPool(), nullptr);
    EXPECT_EQ(client.level.getMemory(ModelPartIndex_All), nullptr);
    UINT8 v = 0;
    // Even without force this read has to ask the server, since there is no local memory to read
    // from.
    EXPECT_EQ(client.level.get(v, false), 1u);
    EXPECT_EQ(v, 61);
    RecordingUpdater<UINT8> u;
    // The second argument asks for the current value, so the updater is called with 61 during
    // subscribe(), before anything changes.
    EXPECT_EQ(client.level.subscribe(&u, true), 1u);
    ASSERT_EQ(u.calls.size(), 1u);
    EXPECT_EQ(u.calls[0].value, 61);
    EXPECT_EQ(client.level.set(62), 1u);
    ASSERT_EQ(u.calls.size(), 2u);
    EXPECT_EQ(u.calls[1].value, 62);
    char text[9] = {};
    EXPECT_EQ(client.name.getFromServer(text, ModelPartIndex_All, &client, false), 1u);
    client.level.unsubscribe(&u);
}

// A hold on one port holds the others too, as server.isHold() shows. Events sent meanwhile are
// queued and handed over when the guard goes out of scope, so the inner braces decide when
// delivery happens.
TEST_F(ModelRootTest, StoreToAHeldServerIsDeliveredWhenTheHoldEnds) {
    SmallModel server(manager.get());
    ASSERT_EQ(server.startAsServer(RootServerName), 1u);
    SmallModel client(manager.get());
    ASSERT_EQ(client.startAsClient(RootServerName), 1u);
    RecordingUpdater<UINT8> u;
    client.level.subscribe(&u);
    {
        EvtSrv_tollan::EventPort::SuspendGuard hold(client);
        EXPECT_TRUE(server.isHold());
        // Under a hold 1 means that the event was taken, not that the value is stored: the server
        // still reads 0.
        EXPECT_EQ(client.level.set(8), 1u);
        UINT8 v = 0;
        server.level.get(v);
        EXPECT_EQ(v, 0);
        EXPECT_TRUE(u.calls.empty());
    }
    UINT8 v = 0;
    server.level.get(v);
    EXPECT_EQ(v, 8);
    ASSERT_EQ(u.calls.size(), 1u);
    EXPECT_EQ(u.calls[0].value, 8);
    client.level.unsubscribe(&u);
}

} // namespace

namespace {

class RefuseAbove100 : public ModelLeaf<UINT8> {
public:
    using ModelLeaf<UINT8>::ModelLeaf;
    // Returning false refuses the value before it is stored. 100 still passes and 101 does not.
    // The pointer is to the new value, here always a UINT8.
    bool correctMemory(void* value, UINT32) override { return *static_cast<UINT8*>(value) <= 100; }
};

TEST(ModelPartStore, EqualSkippedForcedStoredRefusedDropped) {
    auto manager = makeManager();
    struct StoreModel : ModelRoot {
        explicit StoreModel(EventPortManager* m) : ModelRoot(m), plain(this, "plain"), picky(this, "picky") {}
        ModelLeaf<UINT8> plain;
        RefuseAbove100 picky;
    } model(manager.get());
    ASSERT_EQ(model.start(), 1u);
    RecordingUpdater<UINT8> onPlain, onPicky;
    model.plain.subscribe(&onPlain);
    model.picky.subscribe(&onPicky);
    UINT8 v = 0;
    // Equal without force: the size, nothing stored, nobody told.
    EXPECT_EQ(model.plain.deserialize(static_cast<void const*>(&v), ModelPartIndex_All, &model, false), 1u);
    EXPECT_TRUE(onPlain.calls.empty());
    // Forced: stored and told.
    EXPECT_EQ(model.plain.deserialize(static_cast<void const*>(&v), ModelPartIndex_All, &model, true), 1u);
    EXPECT_EQ(onPlain.calls.size(), 1u);
    // Refused: neither stored nor told, in every form.
    v = 200;
    // A refusal is not visible in the result, which is 1 all the same, and force does not get
    // round it. A caller that must know has to read the value back.
    EXPECT_EQ(model.picky.set(v), 1u);
    EXPECT_EQ(model.picky.set(v, true), 1u);
    MemoryHolder h = words({200});
    EXPECT_EQ(model.picky.load(h, true, ModelPartIndex_All), 1u);
    std::istringstream text("200 ");
    EXPECT_EQ(model.picky.load(text, true, ModelPartIndex_All), 1u);
    // Starts at 7 so that the 0 checked below must come from the leaf and not from this variable.
    UINT8 stored = 7;
    model.picky.get(stored);
    EXPECT_EQ(stored, 0);
    EXPECT_TRUE(onPicky.calls.empty());
    EXPECT_EQ(model.picky.set(50), 1u);
    EXPECT_EQ(onPicky.calls.size(), 1u);
    model.plain.unsubscribe(&onPlain);
    model.picky.unsubscribe(&onPicky);
}

} // namespace

namespace {

// Two updates are queued for two clients. Each client must get both, in the order they were set,
// with no update lost, doubled or merged into the later one.
TEST(ModelRootHeld, UpdatesStackedForSeveralHeldClientsReachEachOnce) {
    auto manager = makeManager();
    SmallModel server(manager.get());
    ASSERT_EQ(server.startAsServer("Model_Held"), 1u);
    SmallModel a(manager.get()), b(manager.get());
    ASSERT_EQ(a.startAsClient("Model_Held"), 1u);
    ASSERT_EQ(b.startAsClient("Model_Held"), 1u);
    RecordingUpdater<UINT8> ua, ub;
    a.level.subscribe(&ua);
    b.level.subscribe(&ub);
    // This port is connected to nothing. Its hold still stops the deliveries between the server
    // and its clients, because they share a manager.
    RawPort holder(manager.get());
    {
        EvtSrv_tollan::EventPort::SuspendGuard hold(holder);
        EXPECT_EQ(server.level.set(12), 1u);
        EXPECT_EQ(server.level.set(13), 1u);
        EXPECT_TRUE(ua.calls.empty());
        EXPECT_TRUE(ub.calls.empty());
    }
    ASSERT_EQ(ua.calls.size(), 2u);
    ASSERT_EQ(ub.calls.size(), 2u);
    EXPECT_EQ(ua.calls[0].value, 12);
    EXPECT_EQ(ua.calls[1].value, 13);
    EXPECT_EQ(ub.calls[1].value, 13);
    EXPECT_EQ(ua.calls[0].part, &a.level);
    EXPECT_EQ(ub.calls[0].part, &b.level);
    a.level.unsubscribe(&ua);
    b.level.unsubscribe(&ub);
}

} // namespace
