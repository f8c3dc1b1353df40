#pragma once
// The small model tree of the model target and its seeds: leaves of every kind, an
// element array, a nested node and a fixed node array, over an image block of
// exactly the tree's size, so that a write past it is a write past the block.
#include "FuzzSupport.h"

#include "services/model/ModelLeaf.h"
#include "services/model/ModelNode.h"
#include "services/model/ModelNodeArray.h"

#include <cstdlib>
#include <vector>

namespace tollan_fuzz {

using namespace ModelSrv_tollan;

inline char const* const elementNames[] = {"first", "second", "third", "fourth"};

struct Inner : ModelNode {
    Inner(ModelPart* parent, char const* name) : ModelNode(parent, name) {}
    ModelLeaf<SINT16> detune{this, "detune"};
    ModelLeafString<5> tag{this, nullptr};
};

struct Tree {
    ModelNode node{nullptr, "tree"};
    ModelLeaf<UINT8> level{&node, "level"};
    ModelLeaf<UINT16> flags{&node, nullptr};
    ModelLeaf<UINT32> word{&node, "word"};
    ModelLeafLimit<SINT32, -100, 100> offset{&node, "offset"};
    ModelLeafString<9> name{&node, "name"};
    ModelLeaves<UINT8, 0> values{&node, "values", elementNames, 4};
    ModelLeaves<SINT16, 1> wide{&node, nullptr, elementNames, 3};
    Inner inner{&node, "inner"};
    ModelNodeArray<ModelLeaf<UINT16>, 0> parts{&node, "parts", 3};

    UINT8* image = nullptr;
    UINT32 size = 0;

    Tree() {
        std::vector<UINT8> probe(4096);
        size = node.init(probe.data());
        check(size > 0 && size <= probe.size(), "tree size");
        node.fin();
        image = static_cast<UINT8*>(std::calloc(1, size));
        check(node.init(image) == size, "tree size changed");
    }
    ~Tree() {
        node.fin();
        std::free(image);
    }
    Tree(Tree const&) = delete;
    Tree& operator=(Tree const&) = delete;
};

} // namespace tollan_fuzz
