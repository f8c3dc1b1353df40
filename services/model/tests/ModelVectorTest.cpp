/*
 * Exercises nodes that hold many children of one type: an array of fixed length, and a vector
 * whose children are made and removed while the model runs. ListModel sets the vector between two
 * plain leaves, and the tests run it as a local root, as a server with clients, from holder words,
 * from text and across a restart. increaseChild answers the id of the new child, and that id, not
 * a position, is what operator[], decreaseChild and the stored data use.
 */
#include "ModelTestSupport.h"

#include "services/events/MemoryPool.h"
#include "services/model/ModelNodeArray.h"
#include "services/model/ModelNodeVector.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace modeltest;

namespace {

using Item = ModelLeaf<UINT8>;
using ItemVector = ModelNodeVector<Item>;

// Keeps ids and no pointers, as a child named to preDecrease is about to go. Tests declare the
// recorder after the model, so it is destroyed first and must be unsubscribed before the body
// ends.
class VectorRecorder : public ModelUpdater<Item> {
public:
    void postIncrease(ModelPart*, UINT32 index) override { increases.push_back(index); }
    void preDecrease(ModelPart*, UINT32 index) override { decreases.push_back(index); }
    std::vector<UINT32> increases;
    std::vector<UINT32> decreases;
};

class ListModel : public ModelRoot {
public:
    explicit ListModel(EventPortManager* m) : ModelRoot(m), head(this, "head"), list(this, "list"), tail(this, "tail") {}
    ModelLeaf<UINT8> head;
    ItemVector list;
    ModelLeaf<UINT32> tail;
};

std::vector<UINT32> ids(ModelNode& node) {
    std::vector<UINT32> out;
    node.getChildIds(out);
    return out;
}

// A missing child yields 0, which looks the same as a stored 0; the tests therefore compare
// against non-zero values.
UINT8 valueOf(ItemVector& list, UINT32 id) {
    UINT8 v = 0;
    if (Item* item = list[id]) item->get(v);
    return v;
}

constexpr char VectorServerName[] = "Model_List";

class ModelVectorTest : public ::testing::Test {
protected:
    // The fixture holds just the manager: each test builds its own roots, which are locals and so
    // are destroyed before it.
    std::unique_ptr<EventPortManager> manager = makeManager();
};

TEST(ModelNodeArray, ElementsAreChildrenInIndexOrder) {
    struct ArrayModel : ModelRoot {
        explicit ArrayModel(EventPortManager* m) : ModelRoot(m), parts(this, "parts", 16) {}
        ModelNodeArray<ModelLeaf<UINT8>, 16> parts;
    };
    auto manager = makeManager();
    ArrayModel model(manager.get());
    ASSERT_EQ(model.start(), 1u);
    EXPECT_EQ(model.parts.getElementCount(), 16u);
    std::vector<UINT32> expect;
    for (UINT32 i = 0; i < 16; ++i) expect.push_back(i);
    EXPECT_EQ(ids(model.parts), expect);
    EXPECT_EQ(model.parts[3].getId(), 3u);
    EXPECT_EQ(model.parts.getChildPart(3), &model.parts[3]);
    EXPECT_EQ(model.parts[3].set(9), 1u);
    // Each element takes four bytes although it holds a UINT8: 16 * 4 = 64.
    EXPECT_EQ(model.getMemorySize(ModelPartIndex_All), 64u);
    // Beyond the count: a detached stand-in that stores nothing.
    EXPECT_EQ(model.parts[16].set(1), 22u);
    EXPECT_EQ(model.parts[16].getParentNode(), nullptr);
}

TEST_F(ModelVectorTest, LocalChildrenComeAndGo) {
    ListModel model(manager.get());
    ASSERT_EQ(model.start(true), 1u);
    VectorRecorder rec;
    model.list.subscribe(&rec);
    // Unlike on a leaf, a local updater on the vector adds no SubscriberId_Server entry.
    EXPECT_FALSE(model.list.hasSubscriber(SubscriberId_Server));
    EXPECT_EQ(model.list.increaseChild(), 0u);
    EXPECT_EQ(model.list.increaseChild(), 1u);
    EXPECT_EQ(rec.increases, (std::vector<UINT32>{0, 1}));
    ASSERT_NE(model.list[1], nullptr);
    EXPECT_NE(model.list[1]->getMemory(ModelPartIndex_All), nullptr);
    EXPECT_EQ(model.list[1]->set(4), 1u);
    EXPECT_EQ(valueOf(model.list, 1), 4);
    // No child has id 5, so the call is refused with 15 and leaves nothing in decreases, which
    // holds just the 0 from the next call.
    EXPECT_EQ(model.list.decreaseChild(5), 15u);
    EXPECT_EQ(model.list.decreaseChild(0), 1u);
    EXPECT_EQ(rec.decreases, (std::vector<UINT32>{0}));
    EXPECT_EQ(ids(model.list), (std::vector<UINT32>{1}));
    // Ids are not reused.
    EXPECT_EQ(model.list.increaseChild(), 2u);
    // The vector takes no room in its parent's layout.
    EXPECT_EQ(static_cast<unsigned char*>(model.tail.getMemory(ModelPartIndex_All)) -
                  static_cast<unsigned char*>(model.head.getMemory(ModelPartIndex_All)),
              4);
    model.list.unsubscribe(&rec);
}

TEST_F(ModelVectorTest, LateClientGetsOneIncreasePerChildAndSharesTheBlocks) {
    ListModel server(manager.get());
    ASSERT_EQ(server.startAsServer(VectorServerName, true), 1u);
    server.list.increaseChild();
    server.list.increaseChild();
    server.list[1]->set(42);
    server.tail.set(7);
    ListModel client(manager.get());
    VectorRecorder rec;
    // Subscribed before the client starts, because the children already on the server are reported
    // while startAsClient runs.
    client.list.subscribe(&rec);
    ASSERT_EQ(client.startAsClient(VectorServerName), 1u);
    EXPECT_EQ(rec.increases, (std::vector<UINT32>{0, 1}));
    EXPECT_EQ(ids(client.list), (std::vector<UINT32>{0, 1}));
    EXPECT_EQ(valueOf(client.list, 1), 42);
    UINT32 t = 0;
    client.tail.get(t);
    EXPECT_EQ(t, 7u);
    // Every connected client is a subscriber of the vector.
    EXPECT_TRUE(server.list.hasSubscriber(0));
    EXPECT_EQ(server.list.getMemoryId(1), client.list.getMemoryId(1));
    client.list.unsubscribe(&rec);
}

TEST_F(ModelVectorTest, ChildrenAreMirroredOnEveryClient) {
    ListModel server(manager.get());
    ASSERT_EQ(server.startAsServer(VectorServerName, true), 1u);
    server.list.increaseChild();
    server.list.increaseChild();
    ListModel a(manager.get()), b(manager.get());
    ASSERT_EQ(a.startAsClient(VectorServerName), 1u);
    ASSERT_EQ(b.startAsClient(VectorServerName), 1u);
    VectorRecorder recA, recB;
    // Both clients are already connected, so children 0 and 1 were announced earlier and the
    // recorders see just what follows, beginning with 2.
    a.list.subscribe(&recA);
    b.list.subscribe(&recB);

    // A client asks (8): the server makes child 2, tells the others (9), answers the asker.
    EXPECT_EQ(a.list.increaseChild(), 2u);
    EXPECT_EQ(ids(server.list), (std::vector<UINT32>{0, 1, 2}));
    EXPECT_EQ(ids(a.list), (std::vector<UINT32>{0, 1, 2}));
    EXPECT_EQ(ids(b.list), (std::vector<UINT32>{0, 1, 2}));
    EXPECT_EQ(recA.increases, (std::vector<UINT32>{2}));
    EXPECT_EQ(recB.increases, (std::vector<UINT32>{2}));
    ASSERT_EQ(a.list[2]->set(11), 1u);
    EXPECT_EQ(valueOf(b.list, 2), 11);
    EXPECT_EQ(valueOf(server.list, 2), 11);

    // A client removes (10): the server removes and tells every client (11).
    EXPECT_EQ(b.list.decreaseChild(0), 1u);
    EXPECT_EQ(ids(server.list), (std::vector<UINT32>{1, 2}));
    EXPECT_EQ(ids(a.list), (std::vector<UINT32>{1, 2}));
    EXPECT_EQ(ids(b.list), (std::vector<UINT32>{1, 2}));
    EXPECT_EQ(recA.decreases, (std::vector<UINT32>{0}));
    EXPECT_EQ(b.list.decreaseChild(0), 15u);

    // The server adds: every client follows.
    EXPECT_EQ(server.list.increaseChild(), 3u);
    EXPECT_EQ(ids(b.list), (std::vector<UINT32>{1, 2, 3}));
    a.list.unsubscribe(&recA);
    b.list.unsubscribe(&recB);
}

TEST_F(ModelVectorTest, HolderDataNamesExactlyTheChildren) {
    ListModel server(manager.get());
    ASSERT_EQ(server.startAsServer(VectorServerName, true), 1u);
    for (int i = 0; i < 3; ++i) server.list.increaseChild();
    ListModel client(manager.get());
    ASSERT_EQ(client.startAsClient(VectorServerName), 1u);

    // Pairs of id and value, closed by ModelPartIndex_Void: child 0 gets 5 and child 7 gets 9. The
    // vector held 0, 1 and 2, so 0 is kept, 1 and 2 are removed because they are not named, and 7
    // is made. The next free id moves past the highest one read, to 8.
    MemoryHolder h = words({0, 5, 7, 9, ModelPartIndex_Void});
    h.rewind();
    EXPECT_EQ(server.list.deserialize(h, ModelPartIndex_All, &server, false), 1u);
    EXPECT_EQ(ids(server.list), (std::vector<UINT32>{0, 7}));
    EXPECT_EQ(ids(client.list), (std::vector<UINT32>{0, 7}));
    EXPECT_GE(server.list.getNextChildId(), 8u);
    EXPECT_EQ(valueOf(server.list, 7), 9);
    EXPECT_EQ(valueOf(client.list, 7), 9);
    EXPECT_EQ(valueOf(client.list, 0), 5);
    EXPECT_EQ(server.list.increaseChild(), 8u);

    // Written back in the node's holder form, by id.
    MemoryHolder out(996);
    EXPECT_EQ(server.list.serialize(out, ModelPartIndex_All), 1u);
    // Children 0, 7 and 8 give an id and a value each, six words, and the closing word makes
    // seven.
    EXPECT_EQ(out.getSize(), 7u * 4u);

    // A child named twice, or a value cut short, stops the reading.
    MemoryHolder twice = words({0, 1, 0, 2, ModelPartIndex_Void});
    twice.rewind();
    EXPECT_EQ(server.list.deserialize(twice, ModelPartIndex_All, &server, false), 23u);
    // ModelPartIndex_All cannot serve as a child id; it is refused with 22, while the repeated id
    // above has its own answer, 23.
    MemoryHolder reserved = words({ModelPartIndex_All, 1, ModelPartIndex_Void});
    reserved.rewind();
    EXPECT_EQ(server.list.deserialize(reserved, ModelPartIndex_All, &server, false), 22u);
    MemoryHolder cut = words({0});
    cut.rewind();
    EXPECT_EQ(server.list.deserialize(cut, ModelPartIndex_All, &server, false), 22u);
}

TEST_F(ModelVectorTest, TextData) {
    ListModel model(manager.get());
    ASSERT_EQ(model.start(true), 1u);
    model.list.increaseChild();
    model.list.increaseChild();
    // Falls into the groups 2 1 6 and 2 4 8, then a closing 0: child 1 gets 6 and child 4 gets 8.
    // Child 0 is not named and goes, child 4 is made, and save writes the same text back, trailing
    // space included.
    std::istringstream in("2 1 6 2 4 8 0 ");
    EXPECT_EQ(model.list.load(in, false, ModelPartIndex_All), 1u);
    EXPECT_EQ(ids(model.list), (std::vector<UINT32>{1, 4}));
    EXPECT_EQ(valueOf(model.list, 4), 8);
    std::ostringstream out;
    EXPECT_EQ(model.list.save(out, ModelPartIndex_All), 1u);
    EXPECT_EQ(out.str(), "2 1 6 2 4 8 0 ");
    // A group that opens with 3 in place of 2 is not accepted, and load answers 2.
    std::istringstream bad("3 1 6 0 ");
    EXPECT_EQ(model.list.load(bad, false, ModelPartIndex_All), 2u);
}

TEST_F(ModelVectorTest, StoppedRootLeavesChildrenWithoutMemory) {
    ListModel model(manager.get());
    ASSERT_EQ(model.start(true), 1u);
    model.list.increaseChild();
    EXPECT_EQ(model.stop(), 1u);
    // Stopping takes the block away but keeps the child object and its id, so the same child can
    // be given memory again by the next start.
    ASSERT_NE(model.list[0], nullptr);
    EXPECT_EQ(model.list[0]->getMemory(ModelPartIndex_All), nullptr);
    EXPECT_EQ(model.list[0]->set(3), 15u); // stopped: no server to send to
    // Started again, the child gets a block of the new pool.
    ASSERT_EQ(model.start(true), 1u);
    EXPECT_NE(model.list[0]->getMemory(ModelPartIndex_All), nullptr);
    EXPECT_EQ(model.list[0]->set(3), 1u);
}

} // namespace
