#include "instrument/effects/EffectNodes.h"

namespace CMA_tollan {

BlockNode::BlockNode(ModelSrv_tollan::ModelPart* parent, char const* name) : EffectNodeBase(parent, name) {}
BlockNode::~BlockNode() = default;
UINT32 BlockNode::initialize(bool force) { return initializeEffect(force); }

ReverbNode::ReverbNode(ModelSrv_tollan::ModelPart* parent, char const* name)
    : EffectNodeBase(parent, name), param8(this, "param8", &spec8) {}
ReverbNode::~ReverbNode() = default;
UINT32 ReverbNode::initialize(bool force) {
    initializeBlock(param8, spec8, force);
    return initializeEffect(force);
}

ChorusNode::ChorusNode(ModelSrv_tollan::ModelPart* parent, char const* name)
    : EffectNodeBase(parent, name), param8(this, "param8", &spec8) {}
ChorusNode::~ChorusNode() = default;
UINT32 ChorusNode::initialize(bool force) {
    initializeBlock(param8, spec8, force);
    return initializeEffect(force);
}

MasterEffectNode::MasterEffectNode(ModelSrv_tollan::ModelPart* parent, char const* name)
    : EffectNodeBase(parent, name), param8(this, "param8", &spec8) {}
MasterEffectNode::~MasterEffectNode() = default;
UINT32 MasterEffectNode::initialize(bool force) {
    initializeBlock(param8, spec8, force);
    return initializeEffect(force);
}

} // namespace CMA_tollan
