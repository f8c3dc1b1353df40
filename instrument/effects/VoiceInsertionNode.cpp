/*
 * Sets up a voice's insertion parameters and passes initial values and the reflect and update
 * switches on to them and to the first two blocks. The connect type's initial value comes from
 * spec8, which is tied to the voice's type leaf, so binding should precede initialize().
 */
#include "instrument/effects/VoiceInsertionNode.h"

#include "services/model/ModelNode.h"
#include "services/model/ModelRoot.h"

#include <cstring>

namespace CMA_tollan {


// The specs are declared before the parameters that take their addresses, so they are constructed
// first.
VoiceInsertionNode::VoiceInsertionNode(ModelSrv_tollan::ModelPart* parent, char const* name, UINT32 blockCount)
    : ModelNode(parent, name), param8(this, "param8", &spec8), param16(&spec16, this, "param16"),
      blocks(this, "blocks", blockCount) {
    bindVoiceType();
}

VoiceInsertionNode::~VoiceInsertionNode() = default;

bool VoiceInsertionNode::bindVoiceType() {
    ModelSrv_tollan::ModelPart* root = getRoot();
    auto* leaf = dynamic_cast<ModelSrv_tollan::ModelLeafBase<UINT8>*>(ModelSrv_tollan::findChildNamed(ModelSrv_tollan::findChildNamed(root, "common"), "type"));
    // Also taken when the leaf holds another value type, as the cast then yields null; an earlier
    // binding stays in place.
    if (!leaf) return false;
    spec8.initTypeBase(leaf);
    return true;
}

void VoiceInsertionNode::initialize(bool notify) {
    param8.set(spec8.initial(Index_ConnectType), Index_ConnectType, notify);
    param16.set(spec16.initial(EffectSpecTableBase::Index_Type), EffectSpecTableBase::Index_Type, notify);
    // Only A and B are initialised, however many blocks the voice was built with.
    UINT32 const n = blocks.getElementCount() < 2 ? blocks.getElementCount() : 2;
    for (UINT32 i = 0; i < n; ++i) blocks[i].initialize(notify);
}

void VoiceInsertionNode::enableReflect(bool on) {
    param8.reflectSwitch = on;
    param16.reflectSwitch = on;
    // Further blocks keep their switches unchanged.
    UINT32 const n = blocks.getElementCount() < 2 ? blocks.getElementCount() : 2;
    for (UINT32 i = 0; i < n; ++i) blocks[i].enableReflect(on);
}

void VoiceInsertionNode::enableUpdate(bool on) {
    param8.updateSwitch = on;
    param16.updateSwitch = on;
    UINT32 const n = blocks.getElementCount() < 2 ? blocks.getElementCount() : 2;
    for (UINT32 i = 0; i < n; ++i) blocks[i].enableUpdate(on);
}

} // namespace CMA_tollan
