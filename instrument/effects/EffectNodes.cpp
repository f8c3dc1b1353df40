#include "instrument/effects/EffectNodes.h"

namespace CMA_tollan {

BlockNode::BlockNode(ModelSrv_tollan::ModelPart* parent, char const* name) : EffectNodeBase(parent, name) {}
BlockNode::~BlockNode() = default;
UINT32 BlockNode::initialize(bool force) { return initializeEffect(force); }

// Out of line so each node's vtable has one home.
ReverbNode::~ReverbNode() = default;
ChorusNode::~ChorusNode() = default;
MasterEffectNode::~MasterEffectNode() = default;

} // namespace CMA_tollan
