/*
 * Holds the master EQ's parameter block, raising the low frequency to a higher floor while the low
 * shape is peak.
 */
#include "instrument/model/MasterEqNode.h"

namespace CMA_tollan {

MasterEqNode::ExceptionalParam8::ExceptionalParam8(ModelSrv_tollan::ModelPart* parent, char const* name,
                                                   Spec* spec)
    : CorrectableParam8(parent, name, spec) {}

MasterEqNode::ExceptionalParam8::~ExceptionalParam8() = default;

bool MasterEqNode::ExceptionalParam8::correctMemoryChild(void* element, UINT32 index) {
    if (isCorrectType() && index == Index_LowFrequency) {
        // Reads the stored shape, so a new shape must be stored before the frequency for this
        // floor to follow it. The floor is applied ahead of the base correction, which then has
        // the last word.
        auto const* shape = static_cast<UINT8 const*>(getMemory(Index_LowShape));
        auto* value = static_cast<UINT8*>(element);
        if (shape && *shape == LowShape_Peak && *value < LowFrequencyMinOfPeak) *value = LowFrequencyMinOfPeak;
    }
    return ModelParams<UINT8>::correctMemoryChild(element, index);
}

MasterEqNode::MasterEqNode(ModelSrv_tollan::ModelPart* parent, char const* name)
    : ModelNode(parent, name), param8(this, "param8", &spec) {}

MasterEqNode::~MasterEqNode() = default;

void MasterEqNode::initialize(bool force) {
    UINT32 const n = spec.parameterSum();
    for (UINT32 i = 0; i < n; ++i) {
        // Selects the parameter whose initial value the next line reads.
        param8[i];
        param8.set(param8.initial(), i, force);
    }
}

} // namespace CMA_tollan
