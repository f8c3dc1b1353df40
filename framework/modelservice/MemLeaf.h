#pragma once
// The handle of one model leaf: a model node and the index of a value inside
// it (0 for a node with a single value). The node is held untyped; it is
// always a ModelSrv_tollan::ModelPart* converted to void*, so callers convert
// a derived node to ModelSrv_tollan::ModelPart* first.
#include "tollan_types.h"

struct TMemLeaf {
    void* node = nullptr;
    UINT32 index = 0;

    bool isNull() const { return node == nullptr; }
    friend bool operator==(const TMemLeaf&, const TMemLeaf&) = default;
};
