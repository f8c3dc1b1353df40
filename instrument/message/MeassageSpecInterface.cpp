/*
 * Answers what the message specs ask of the model while a parameter change is built: the voice
 * type that picks an address table, the instance number for an address byte, and values that
 * combine several parameters. The voice type helpers differ in how they find the voice model and
 * in whether they ask its server. A missing model or failed read gives VoiceType_Unknown, while
 * numbers and switches fall back to 0. Nothing is kept between calls.
 */
#include "instrument/message/MeassageSpecInterface.h"

#include "instrument/controller/CoreModel.h"
#include "instrument/message/UpdaterAssistant.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/model/ModelDefs.h"
#include "services/model/ModelPart.h"

namespace CMA_tollan::message_spec {

namespace {

UINT8 messageSpecTypeFromServer(VoiceParameterModel* model) {
    if (!model) return VoiceType_Unknown;
    auto& leaf = model->common.type;
    UINT8 value = VoiceType_Unknown;
    if (leaf.getFromServer(&value, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), true) !=
        ModelSrv_tollan::ModelResult_Done)
        return VoiceType_Unknown;
    return value;
}

// A part whose root is another kind of model, such as a multi, gives null here and so ends as
// VoiceType_Unknown in the callers.
VoiceParameterModel* messageSpecRootVoice(ModelSrv_tollan::ModelPart* part) {
    return part ? dynamic_cast<VoiceParameterModel*>(part->getRoot()) : nullptr;
}

// V has to match the width of the block's values, because the memory is read through a plain cast.
template <class V> V messageSpecMemoryValue(ModelSrv_tollan::ModelPart* part, UINT32 index) {
    void* memory = part ? part->getMemory(index) : nullptr;
    return memory ? *static_cast<V const*>(memory) : V{0};
}

} // namespace

UINT8 voiceTypeOfFirstPart(UpdaterAssistant* assistant) {
    CoreModel* core = assistant ? assistant->getCoreModel() : nullptr;
    return messageSpecTypeFromServer(core ? core->voice(0) : nullptr);
}

UINT8 voiceTypeOfRoot(ModelSrv_tollan::ModelPart* part) { return messageSpecTypeFromServer(messageSpecRootVoice(part)); }

UINT8 localVoiceTypeOfRoot(ModelSrv_tollan::ModelPart* part) {
    VoiceParameterModel* model = messageSpecRootVoice(part);
    if (!model) return VoiceType_Unknown;
    UINT8 value = VoiceType_Unknown;
    if (model->common.type.get(value, false) != ModelSrv_tollan::ModelResult_Done) return VoiceType_Unknown;
    return value;
}

UINT8 voiceTypeOfCorePart(UpdaterAssistant* assistant, ModelSrv_tollan::ModelPart* part) {
    VoiceParameterModel* root = messageSpecRootVoice(part);
    CoreModel* core = assistant ? assistant->getCoreModel() : nullptr;
    if (!root || !core) return VoiceType_Unknown;
    // The root supplies just the part number; the type comes from the core's voice of that part,
    // which need not be the model holding the block.
    return messageSpecTypeFromServer(core->voice(root->getPart()));
}

UINT8 instanceNumberOf(ModelSrv_tollan::ModelPart* part) {
    ModelSrv_tollan::ModelPart* node = part ? part->getParentNode() : nullptr;
    // The id is cut to eight bits, and a result of 0 can mean node 0 or no node.
    return node ? static_cast<UINT8>(node->getId()) : UINT8{0};
}

UINT8 outerInstanceNumberOf(ModelSrv_tollan::ModelPart* part) {
    ModelSrv_tollan::ModelPart* node = part ? part->getParentNode() : nullptr;
    return instanceNumberOf(node);
}

// The changed half comes from the argument and the other from memory, so category 3 with type 5
// gives (3 << 7) + 5 = 389 whichever of the two changed.
UINT32 effectTypeRule(ModelSrv_tollan::ModelPart* part, UINT32 index, UINT32 value) {
    if (index == 0) return (value << 7) + messageSpecMemoryValue<UINT16>(part, 1);
    if (index == 1) return (UINT32(messageSpecMemoryValue<UINT16>(part, 0)) << 7) + value;
    return value;
}

UINT32 switchPackingRule(ModelSrv_tollan::ModelPart* part) {
    UINT32 packed = 0;
    // Index 9 lands in bit 0 and index 15 in bit 6: with 9 and 11 on, the result is 1 + 4 = 5.
    for (UINT32 k = 0; k <= SwitchPackingLast - SwitchPackingFirst; ++k)
        if (messageSpecMemoryValue<UINT8>(part, SwitchPackingFirst + k)) packed |= 1u << k;
    return packed;
}

UINT32 partSwitchRule(ModelSrv_tollan::ModelPart* part) {
    auto* multi = part ? dynamic_cast<MultiParameterModel*>(part->getRoot()) : nullptr;
    if (!multi) return 0;
    // Four 7-bit groups carry at most 28 parts.
    constexpr UINT32 maskBits = 28;
    UINT32 const partSum = multi->getPartSum() < maskBits ? multi->getPartSum() : maskBits;
    UINT32 mask = 0;
    for (UINT32 p = 0; p < partSum; ++p) {
        auto& block = multi->parts[p].param8;
        UINT8 value = 0;
        // A part whose read fails counts as off; parts 0 and 4 on give 1 + 16 = 17.
        if (block.getFromServer(&value, PartSwitchIndex, block.getRoot(), true) == ModelSrv_tollan::ModelResult_Done &&
            value)
            mask |= 1u << p;
    }
    return mask;
}

} // namespace CMA_tollan::message_spec
