/*
 * Exercises the part tree directly, with no messages sent: root lookup, subscriber lists, memory
 * layout and the flat, holder and text forms of the data. A node's init binds its children to
 * slots of an image that the test supplies, so init has to run before values are stored or read,
 * and the tests look into that image to see what was really stored. Flat calls answer with a byte
 * count, while the holder and text forms answer 1 when done and codes such as 22 or 23 when
 * refused.
 */
#include "ModelTestSupport.h"

#include "services/model/ModelScratch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace modeltest;

namespace {

// The event tests write these values as raw numbers, so a changed constant would break them and
// the message format together. The server id and the all-index share one value, as do the three
// void values; only the position of a word tells which one is meant.
TEST(ModelConstants, ValuesAreThe32BitOnes) {
    EXPECT_EQ(SubscriberId_Server, 0xFFFFFFFEu);
    EXPECT_EQ(ModelPartIndex_All, 0xFFFFFFFEu);
    EXPECT_EQ(SubscriberId_Void, 0xFFFFFFFFu);
    EXPECT_EQ(ModelPartIndex_Void, 0xFFFFFFFFu);
    EXPECT_EQ(ModelPartId_Void, 0xFFFFFFFFu);
    EXPECT_EQ(standardMaxNodeDepth, 8u);
    EXPECT_STREQ(delmtr, " ");
    EXPECT_EQ(StringFormat_Void, 0);
    EXPECT_EQ(StringFormat_WithUnit, 1);
    EXPECT_EQ(ModelRoot::EvtTyp_Model_Set, 1u);
    EXPECT_EQ(ModelRoot::EvtTyp_Model_Update, 6u);
    EXPECT_EQ(ModelRoot::EvtTyp_Model_DeserializeFromString, 17u);
    EXPECT_EQ(ModelRoot::EvtTyp_Model_ChildIds, 20u);
    EXPECT_EQ(ModelRoot::EvtTyp_Model_ElementNames, 24u);
}

// A leaf that refuses values above 100, as a limited leaf might.
class RefusingLeaf : public ModelLeaf<UINT8> {
public:
    using ModelLeaf<UINT8>::ModelLeaf;
    // Returning false refuses the value: 100 still passes, 101 does not.
    bool correctMemory(void* value, UINT32) override { return *static_cast<UINT8*>(value) <= 100; }
};

// Three children of 1, 2 and 4 bytes.
struct ThreeLeaves {
    // The node has to be declared before its children, because their constructors take its address
    // and it must outlive them. The order of a, b and c also fixes their ids as 0, 1 and 2.
    ModelNode node{nullptr, "node"};
    ModelLeaf<UINT8> a{&node, "a"};
    ModelLeaf<UINT16> b{&node, "b"};
    ModelLeaf<UINT32> c{&node, "c"};
    // Three slots of four bytes each; the alignment lets the UINT32 of c sit at offset 8. The
    // constructor body runs after this array is zeroed, so init binds to a cleared image.
    alignas(4) unsigned char image[12] = {};
    ThreeLeaves() { node.init(image); }
};

// With no parent there is no root to send through, so the five remote calls answer 22 and
// sendEvent answers 15 without needing a connection.
TEST(ModelPart, DetachedPartHasNoIdNoRootAndRefusesRemoteOperations) {
    ModelLeaf<UINT8> leaf;
    EXPECT_EQ(leaf.getId(), ModelPartId_Void);
    EXPECT_EQ(leaf.getRoot(), nullptr);
    UINT8 v = 3;
    EXPECT_EQ(leaf.setToServer(&v, ModelPartIndex_All, nullptr, false), 22u);
    EXPECT_EQ(leaf.getFromServer(&v, ModelPartIndex_All, nullptr, false), 22u);
    EXPECT_EQ(leaf.subscribeToServer(nullptr, false, nullptr, ModelPartIndex_All), 22u);
    EXPECT_EQ(leaf.unsubscribeToServer(nullptr), 22u);
    EXPECT_EQ(leaf.requestUpdateToServer(nullptr, ModelPartIndex_All, true, nullptr), 22u);
    EXPECT_EQ(leaf.sendEvent(nullptr, 7), 15u);
    EXPECT_EQ(leaf.getClass(), 0u);
}

// getRoot walks up to the top of the tree and answers it only when that top is a
// model root, from any depth, and follows the tree as parts are moved.
TEST(ModelPart, TheRootIsTheTopOfTheTreeWhenThatIsAModelRoot) {
    auto manager = makeManager();
    SmallModel model(manager.get());
    ModelNode sub(&model, "sub");
    ModelLeaf<UINT8> deep(&sub, "deep");
    ModelNode loose(nullptr, "loose");
    ModelLeaf<UINT8> looseLeaf(&loose, "leaf");
    SmallModel inner(manager.get());
    ModelNode holder(nullptr, "holder");
    // Once inner has a parent it is no longer the top of its tree. The walk ends at holder, a
    // plain node, so even the root itself answers null until it is taken out again.
    holder.add(&inner);

    struct Case {
        char const* name;
        ModelPart* part;
        ModelRoot* root;
    };
    Case const cases[] = {
        {"the root itself", &model, &model},
        {"a leaf of the root", &model.level, &model},
        {"a leaf of a node of the root", &deep, &model},
        {"a node of the root", &sub, &model},
        {"a leaf of a node of no root", &looseLeaf, nullptr},
        {"a node of no root", &loose, nullptr},
        {"a root under a plain node", &inner, nullptr},
        {"a leaf of a root under a plain node", &inner.word, nullptr},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.part->getRoot(), c.root);
        // Guards the table as well as the code: a part may have a root only where the expected one
        // really reports the root class.
        EXPECT_EQ(c.part->getRoot() != nullptr, c.root != nullptr && c.root->getClass() == ModelClass_Root);
    }
    // Moved out of the model and into it again.
    ASSERT_EQ(model.remove(&sub), ModelResult_Done);
    // deep itself is not touched by the move. Its answer changes because the walk passes through
    // sub, whose parent has changed.
    EXPECT_EQ(deep.getRoot(), nullptr);
    ASSERT_EQ(loose.add(&sub), ModelResult_Done);
    EXPECT_EQ(deep.getRoot(), nullptr);
    ASSERT_EQ(loose.remove(&sub), ModelResult_Done);
    ASSERT_EQ(model.add(&sub), ModelResult_Done);
    EXPECT_EQ(deep.getRoot(), &model);
    ASSERT_EQ(holder.remove(&inner), ModelResult_Done);
    EXPECT_EQ(inner.word.getRoot(), &inner);
}

// The list pointer stays null until somebody subscribes. Adding an id twice and removing an absent
// one both answer 15, and the refused second 3 leaves the list as {3, server}.
TEST(ModelPart, SubscriberListKeepsOrderAndRefusesDuplicates) {
    ModelPart part;
    EXPECT_EQ(part.getSubscriberIds(), nullptr);
    EXPECT_EQ(part.removeSubscriber(3), 15u);
    EXPECT_EQ(part.addSubscriber(3), 1u);
    EXPECT_EQ(part.addSubscriber(SubscriberId_Server), 1u);
    EXPECT_EQ(part.addSubscriber(3), 15u);
    ASSERT_NE(part.getSubscriberIds(), nullptr);
    EXPECT_EQ(*part.getSubscriberIds(), (std::vector<UINT32>{3, SubscriberId_Server}));
    EXPECT_EQ(part.removeSubscriber(3), 1u);
    EXPECT_EQ(part.removeSubscriber(3), 15u);
    EXPECT_EQ(part.getSubscriberSum(), 1u);
}

// The image starts as zero, so storing 0 changes nothing, yet the call returns 4 just as the real
// store of 5 does. The result therefore cannot tell a skipped store from a done one.
TEST(ModelPart, FlatStoreOfEqualValueWithoutForceDoesNothingAndReturnsSize) {
    ModelNode node;
    ModelLeaf<UINT32> leaf(&node, "w");
    alignas(4) unsigned char image[4] = {};
    node.init(image);
    leaf.addSubscriber(SubscriberId_Server);
    RecordingUpdater<UINT32> u;
    leaf.subscribe(&u);
    UINT32 zero = 0;
    ModelRoot* noRoot = nullptr;
    // No root: nobody is notified, but the store itself works.
    EXPECT_EQ(leaf.deserialize(static_cast<void const*>(&zero), ModelPartIndex_All, noRoot, false), 4u);
    UINT32 five = 5;
    EXPECT_EQ(leaf.deserialize(static_cast<void const*>(&five), ModelPartIndex_All, noRoot, false), 4u);
    UINT32 stored = 0;
    std::memcpy(&stored, image, 4);
    EXPECT_EQ(stored, 5u);
    // u is declared after leaf and so is destroyed first; unsubscribing keeps leaf from being left
    // with a dead updater.
    leaf.unsubscribe(&u);
}

// Inverting works in place on the caller's bytes, so the leaf needs neither a parent nor an image.
TEST(ModelPart, InvertReversesOneScalar) {
    ModelLeaf<UINT32> leaf;
    unsigned char bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(leaf.invert(bytes, ModelPartIndex_All), 4u);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[1], 3);
    EXPECT_EQ(bytes[2], 2);
    EXPECT_EQ(bytes[3], 1);
}

TEST(ModelPart, MemoryImageWithoutRootIsLocal) {
    ThreeLeaves t;
    UINT16 v = 0x1234;
    std::memcpy(t.image + 4, &v, 2);
    t.image[0] = 9;
    UINT32 size = 0;
    // The image comes back as a separate block whose length is written to size. The caller has to
    // give it back through destroyMemoryImage.
    void* image = t.node.createMemoryImage(size, nullptr, ModelPartIndex_All);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(std::memcmp(image, t.image, 12), 0);
    ModelPart::destroyMemoryImage(image);
    // A null image is refused with 0 even though the stated size of 12 fits.
    EXPECT_EQ(t.node.setMemoryImage(nullptr, 12, false, ModelPartIndex_All), 0u);
    // An image shorter than the part is refused, nothing is read past its end.
    unsigned char shortImage[4] = {1, 2, 3, 4};
    EXPECT_EQ(t.node.setMemoryImage(shortImage, 4, false, ModelPartIndex_All), 0u);
    EXPECT_EQ(t.image[0], 9);
}

// InlineSize itself still fits on the stack, and one byte more moves the scratch to the heap. The
// last byte of the large one, at index InlineSize, reads as zero.
TEST(ModelScratch, SmallValuesOnStackLargeOnHeap) {
    ModelScratch small(ModelScratch::InlineSize);
    ModelScratch large(ModelScratch::InlineSize + 1);
    EXPECT_FALSE(small.isOnHeap());
    EXPECT_TRUE(large.isOnHeap());
    EXPECT_EQ(large.size(), ModelScratch::InlineSize + 1);
    EXPECT_EQ(large.bytes()[ModelScratch::InlineSize], 0);
}

// Each child starts on a four-byte boundary, so 1, 2 and 4 bytes take three slots, 12 bytes in
// all. The fixture has already called init; calling it again with the same image gives the same
// layout, and fin unbinds the children so that their memory is null.
TEST(ModelNode, ChildrenOfOneTwoFourBytesTakeTwelveBytesAtZeroFourEight) {
    ThreeLeaves t;
    EXPECT_EQ(t.node.getMemorySize(ModelPartIndex_All), 12u);
    EXPECT_EQ(t.node.init(t.image), 12u);
    EXPECT_EQ(t.a.getMemory(ModelPartIndex_All), t.image + 0);
    EXPECT_EQ(t.b.getMemory(ModelPartIndex_All), t.image + 4);
    EXPECT_EQ(t.c.getMemory(ModelPartIndex_All), t.image + 8);
    EXPECT_EQ(t.node.getClass(), 1u);
    std::vector<UINT32> ids;
    t.node.getChildIds(ids);
    EXPECT_EQ(ids, (std::vector<UINT32>{0, 1, 2}));
    t.node.fin();
    EXPECT_EQ(t.a.getMemory(ModelPartIndex_All), nullptr);
}

// Even with no children each form is complete: the holder form is just the four-byte terminator
// and the text form just the end tag 0. A null image is accepted because there is nothing to bind.
TEST(ModelNode, EmptyNode) {
    ModelNode node;
    EXPECT_EQ(node.getMemorySize(ModelPartIndex_All), 0u);
    EXPECT_EQ(node.init(nullptr), 0u);
    MemoryHolder h(996);
    EXPECT_EQ(node.serialize(h, ModelPartIndex_All), 1u);
    EXPECT_EQ(h.getSize(), 4u);
    UINT32 w = 0;
    std::memcpy(&w, h.getPointer(), 4);
    EXPECT_EQ(w, 0xFFFFFFFFu);
    std::ostringstream text;
    EXPECT_EQ(node.serialize(text, ModelPartIndex_All), 1u);
    EXPECT_EQ(text.str(), "0 ");
}

TEST(ModelNode, RemovedIdIsNotReused) {
    ModelNode node;
    // Held by pointer so that it can be destroyed before its siblings. It had id 0; y keeps 1 and
    // z gets 2, leaving a hole at 0. Holder data names children by id, so a reused id would make
    // old data reach a different child.
    auto first = std::make_unique<ModelLeaf<UINT8>>(&node, "x");
    ModelLeaf<UINT8> second(&node, "y");
    first.reset();
    ModelLeaf<UINT8> third(&node, "z");
    EXPECT_EQ(second.getId(), 1u);
    EXPECT_EQ(third.getId(), 2u);
    EXPECT_EQ(node.getChildPart(0), nullptr);
    EXPECT_EQ(node.remove(&third), 1u);
    EXPECT_EQ(third.getId(), ModelPartId_Void);
    EXPECT_EQ(node.remove(&third), 22u);
}

// The usual order is turned round here. The dying node clears the child's parent and id, so the
// child's own destructor later has no freed node to reach for.
TEST(ModelNode, NodeDestroyedBeforeItsChildrenDetachesThem) {
    auto node = std::make_unique<ModelNode>();
    ModelLeaf<UINT8> child(node.get(), "c");
    node.reset();
    EXPECT_EQ(child.getParentNode(), nullptr);
    EXPECT_EQ(child.getId(), ModelPartId_Void);
}

TEST(ModelNode, HolderFormEndsWithTerminatorAndReadsAnyOrder) {
    ThreeLeaves t;
    t.image[0] = 7;
    UINT16 b = 300;
    UINT32 c = 70000;
    std::memcpy(t.image + 4, &b, 2);
    std::memcpy(t.image + 8, &c, 4);
    MemoryHolder h(996);
    EXPECT_EQ(t.node.serialize(h, ModelPartIndex_All), 1u);
    // id, value slot per child, then the terminator.
    ASSERT_EQ(h.getSize(), 28u);
    // Seven words: 0, 7, 1, 300, 2, 70000 and the terminator. The one-byte and two-byte values
    // take a full word each, and those two words are not compared here.
    UINT32 words[7];
    std::memcpy(words, h.getPointer(), 28);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[2], 1u);
    EXPECT_EQ(words[4], 2u);
    EXPECT_EQ(words[5], 70000u);
    EXPECT_EQ(words[6], 0xFFFFFFFFu);

    // Reverse order is read correctly.
    ThreeLeaves u;
    MemoryHolder r(996);
    // The pairs are (2, 5), (1, 6) and (0, 4), so c becomes 5, b 6 and a 4. Encoding leaves the
    // position at the end, hence the rewind before reading.
    for (UINT32 w : {2u, 5u, 1u, 6u, 0u, 4u, 0xFFFFFFFFu}) Convertor::encode(r, w);
    r.rewind();
    EXPECT_EQ(u.node.deserialize(r, ModelPartIndex_All, nullptr, false), 1u);
    EXPECT_EQ(u.image[0], 4);
    EXPECT_EQ(u.image[4], 6);
    EXPECT_EQ(u.image[8], 5);
}

struct HolderCase {
    char const* name;
    std::vector<UINT32> words;
    UINT32 result;
    UINT8 a, b; // values after reading
};

// Reading stores child by child and does not roll back, so what came before the error stays: in
// "child twice" a keeps 4, not 5. An unknown or repeated id gives 23, missing data 22. Running out
// of data is accepted in place of the terminator once all three children have been read.
TEST(ModelNode, HolderFormFailures) {
    HolderCase const cases[] = {
        {"missing child stores the others", {0, 4, 1, 6, 0xFFFFFFFFu}, 22, 4, 6},
        {"unknown child", {0, 4, 9, 6, 0xFFFFFFFFu}, 23, 4, 0},
        {"child twice", {0, 4, 0, 5, 0xFFFFFFFFu}, 23, 4, 0},
        {"value cut short", {0, 4, 1}, 22, 4, 0},
        {"data ends before terminator", {0, 4, 1, 6, 2, 8}, 1, 4, 6},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ThreeLeaves t;
        MemoryHolder h = words(c.words);
        h.rewind();
        EXPECT_EQ(t.node.deserialize(h, ModelPartIndex_All, nullptr, false), c.result);
        EXPECT_EQ(t.image[0], c.a);
        EXPECT_EQ(t.image[4], c.b);
    }
}

// Tag 1 introduces a child by name, tag 2 one by id, and 0 ends the node. So "1 level 100 " is
// followed by "2 1 5 " for the unnamed child with id 1. On reading, the entries may come in either
// order.
TEST(ModelNode, TextFormOfNamedAndUnnamedChildren) {
    ModelNode node;
    ModelLeaf<UINT8> level(&node, "level");
    ModelLeaf<UINT8> unnamed(&node, nullptr);
    alignas(4) unsigned char image[8] = {100, 0, 0, 0, 5, 0, 0, 0};
    node.init(image);
    std::ostringstream text;
    EXPECT_EQ(node.serialize(text, ModelPartIndex_All), 1u);
    EXPECT_EQ(text.str(), "1 level 100 2 1 5 0 ");

    image[0] = 0;
    image[4] = 0;
    std::istringstream in("2 1 55 1 level 99 0 ");
    EXPECT_EQ(node.deserialize(in, ModelPartIndex_All, nullptr, false), 1u);
    EXPECT_EQ(image[0], 99);
    EXPECT_EQ(image[4], 55);
}

// An unknown tag gives 2, an unknown name or id 23, and a missing child, missing end tag or
// unreadable value 22. Unlike the holder form, the text must carry its end tag even when both
// children are present.
TEST(ModelNode, TextFormFailures) {
    struct Case {
        char const* text;
        UINT32 result;
    } const cases[] = {
        {"3 level 1 0 ", 2},
        {"1 nobody 1 0 ", 23},
        {"2 7 1 0 ", 23},
        {"1 level 1 0 ", 22},          // the unnamed child is missing
        {"1 level 1 2 1 5 ", 22},      // no end tag
        {"1 level abc 2 1 5 0 ", 22},  // a value that does not parse
        {"1 level 1 2 1 5 0 ", 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        ModelNode node;
        ModelLeaf<UINT8> level(&node, "level");
        ModelLeaf<UINT8> unnamed(&node, nullptr);
        alignas(4) unsigned char image[8] = {};
        node.init(image);
        std::istringstream in(c.text);
        EXPECT_EQ(node.deserialize(in, ModelPartIndex_All, nullptr, false), c.result);
    }
}

// Flat data is the image byte for byte, gaps included. Inverting swaps inside each scalar and
// leaves the gaps: 2, 3 becomes 3, 2 and 4, 5, 6, 7 becomes 7, 6, 5, 4, while the single byte of a
// stays.
TEST(ModelNode, FlatFormIsTheImageAndInvertReversesEachScalar) {
    ThreeLeaves t;
    unsigned char src[12] = {1, 0, 0, 0, 2, 3, 0, 0, 4, 5, 6, 7};
    EXPECT_EQ(t.node.deserialize(static_cast<void const*>(src), ModelPartIndex_All, nullptr, false), 12u);
    unsigned char out[12] = {};
    EXPECT_EQ(t.node.serialize(static_cast<void*>(out), ModelPartIndex_All), 12u);
    EXPECT_EQ(std::memcmp(out, src, 12), 0);
    EXPECT_EQ(t.node.invert(out, ModelPartIndex_All), 12u);
    unsigned char expect[12] = {1, 0, 0, 0, 3, 2, 0, 0, 7, 6, 5, 4};
    EXPECT_EQ(std::memcmp(out, expect, 12), 0);
}

// A refused 200 still answers 1 in both the flat and the holder form, so callers cannot learn of
// the refusal from the result; the unchanged image shows it.
TEST(ModelNode, RefusedValueIsNeitherStoredNorNotified) {
    ModelNode node;
    RefusingLeaf leaf(&node, "r");
    alignas(4) unsigned char image[4] = {};
    node.init(image);
    UINT8 v = 200;
    EXPECT_EQ(leaf.deserialize(static_cast<void const*>(&v), ModelPartIndex_All, nullptr, false), 1u);
    EXPECT_EQ(image[0], 0);
    MemoryHolder h = words({200});
    h.rewind();
    EXPECT_EQ(leaf.deserialize(h, ModelPartIndex_All, nullptr, false), 1u);
    EXPECT_EQ(image[0], 0);
}

} // namespace
