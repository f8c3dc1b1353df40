#pragma once
// Inner element of a model tree: an ordered list of child parts whose pieces of
// the memory image lie one after the other (each rounded up to 4 bytes), and the
// whole-tree operations carried down to them.
#include "services/model/ModelPart.h"

#include <vector>

namespace ModelSrv_tollan {

class ModelNode : public ModelPart {
public:
    explicit ModelNode(ModelPart* parent = nullptr, char const* name = nullptr);
    // Children still attached are detached (not destroyed), so none keeps a
    // pointer to a node that is gone.
    ~ModelNode() override;

    UINT32 getClass() const override { return ModelClass_Node; }
    UINT32 init(void* memory) override;
    void fin() override;
    UINT32 getChildIds(std::vector<UINT32>& ids) override;
    UINT32 getChildNames(std::vector<std::string>& names) override;
    UINT32 getMemorySize(UINT32 index) override;
    ModelPart* getChildPart(UINT32 id) override;
    UINT32 add(ModelPart* child) override;
    UINT32 remove(ModelPart* child) override;
    UINT32 invert(void* image, UINT32 index) override;

    using ModelPart::deserialize;
    using ModelPart::serialize;
    UINT32 serialize(void* destination, UINT32 index) override;
    UINT32 deserialize(void const* source, UINT32 index, ModelRoot* root, bool force) override;
    UINT32 serialize(EvtSrv_tollan::MemoryHolder& holder, UINT32 index) override;
    UINT32 deserialize(EvtSrv_tollan::MemoryHolder& holder, UINT32 index, ModelRoot* root, bool force) override;
    UINT32 serialize(std::ostringstream& stream, UINT32 index) override;
    UINT32 deserialize(std::istringstream& stream, UINT32 index, ModelRoot* root, bool force) override;

    void notifyConnectionFromClient(UINT32 subscriberId) override;
    void notifyDisconnectionFromClient(UINT32 subscriberId) override;

    std::vector<ModelPart*> const& getChildren() const { return children_; }
    UINT32 getChildSum() const { return static_cast<UINT32>(children_.size()); }
    UINT32 getNextChildId() const { return nextChildId_; }

protected:
    void setNextChildId(UINT32 id) { nextChildId_ = id; }
    // Appends a child that already carries its id (node vectors).
    void appendChild(ModelPart* child) { children_.push_back(child); }

private:
    std::vector<ModelPart*> children_;
    UINT32 nextChildId_ = 0;
};

// The child of a node with the given name; null for a part that is not a node or
// has no such child.
ModelPart* findChildNamed(ModelPart* part, char const* name);

} // namespace ModelSrv_tollan
