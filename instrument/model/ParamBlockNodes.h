#pragma once
// What the models' nodes share: walking a block to its initial values, and the
// plain nodes that hold nothing but their blocks and specs.
#include "instrument/model/ModelParams.h"
#include "services/model/ModelNode.h"

namespace CMA_tollan {

// Each index in ascending order takes the block's initial value for it (asked
// with the index made current), written through set.
template <class Block> void initializeParams(Block& block, bool flag) {
    UINT32 const n = block.getElementSum();
    for (UINT32 i = 0; i < n; ++i) {
        block[i];
        block.set(block.initial(), i, flag);
    }
}

// The same walk, each value written straight to the store of the block's root.
template <class T> void initializeParamsToServer(ModelParams<T>& block, bool flag) {
    UINT32 const n = block.getElementSum();
    for (UINT32 i = 0; i < n; ++i) {
        block[i];
        T const value = block.initial();
        block.setToServer(&value, i, block.getRoot(), flag);
    }
}

// A node with one 8-bit block ("param8").
template <class SpecT> class Param8BlockNode : public ModelSrv_tollan::ModelNode {
public:
    using Spec = SpecT;
    Param8BlockNode(ModelSrv_tollan::ModelPart* parent, char const* name)
        : ModelNode(parent, name), param8(this, "param8", &spec) {}
    ~Param8BlockNode() override = default;
    void initialize(bool flag) { initializeParamsToServer(param8, flag); }

    Spec spec;
    ModelParams<UINT8> param8;
};

// A node with an 8-bit and a 16-bit block, built and initialised in that order.
template <class Spec8, class Spec16> class Param8And16BlockNode : public ModelSrv_tollan::ModelNode {
public:
    using Param8Spec = Spec8;
    using Param16Spec = Spec16;
    Param8And16BlockNode(ModelSrv_tollan::ModelPart* parent, char const* name)
        : ModelNode(parent, name), param8(this, "param8", &spec8), param16(this, "param16", &spec16) {}
    ~Param8And16BlockNode() override = default;
    void initialize(bool flag) {
        initializeParamsToServer(param8, flag);
        initializeParamsToServer(param16, flag);
    }

    Param8Spec spec8;
    Param16Spec spec16;
    ModelParams<UINT8> param8;
    ModelParams<UINT16> param16;
};

} // namespace CMA_tollan
