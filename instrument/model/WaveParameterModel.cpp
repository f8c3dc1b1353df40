/*
 * Builds the parameter tables, the node tree and the model root for a configurable number of
 * parts, elements and keybanks. The tables give each parameter its name and range; the spec
 * objects in the nodes are bound to them, and each value block is given a pointer to its spec. The
 * construction record is handed down level by level, each level using its own count and passing on
 * the rest. The selection leaves sit beside the tree, and the lookup and the bulk switches do not
 * consult them.
 */
#include "instrument/model/WaveParameterModel.h"

namespace CMA_tollan {

namespace {

// The count is formed as UINT32 because 0 to 65535 has 65536 values, one more than a UINT16 can
// hold.
constexpr ParamSpecEntry16 row16(char const* name, UINT16 maximum) {
    return {name, static_cast<UINT32>(maximum) + 1, maximum, 0, 0, 0, nullptr};
}
// Both ends count: 1 to 127 gives 127 - 1 + 1 = 127 values, and 0 to 255 gives 256, which no
// longer fits in a UINT8.
constexpr ParamSpecEntry8 row8(char const* name, UINT8 minimum, UINT8 maximum) {
    return {name, static_cast<UINT32>(maximum) - minimum + 1, maximum, minimum, minimum, minimum, nullptr};
}
// The full 32-bit range; its count is stored as 0xFFFFFFFF.
constexpr ParamSpecEntry32 row32(char const* name) {
    // The true count, 4294967296, does not fit in 32 bits.
    return {name, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 0, nullptr};
}

} // namespace

// The extern declarations in the header give these constexpr tables external linkage, so they can
// serve as template arguments of the spec types everywhere. Keep rows and size constants in step:
// too many rows do not compile, too few leave zeroed entries with a null name.
constexpr ParamSpecEntry16 waveCommonParam16Spec[waveCommonParam16SpecSum] = {
    row16("KEYBANK TOTAL COUNT", 65535),
    row16("NOTE -> PITCH OFFSET TABLE NUMBER", 16383),
};

constexpr ParamSpecEntry8 waveKeybankParam8Spec[waveKeybankParam8SpecSum] = {
    row8("NOTE LIMIT LOW", 0, 127),
    row8("NOTE LIMIT HIGH", 0, 127),
    row8("VELOCITY LIMIT LOW", 1, 127),
    row8("VELOCITY LIMIT HIGH", 1, 127),
    row8("VOLUME", 0, 255),
    row8("PAN", 1, 127),
    row8("PROTECT", 0, 127),
    row8("PITCH FIXED", 0, 1),
    row8("CENTER NOTE", 0, 127),
    row8("TUNE COARSE ", 0, 127),
    row8("TUNE FINE", 0, 127),
    row8("SAMPLE BLOCK COUNT", 1, 2),
    row8("LOOP TUNE", 0, 127),
    row8("FORMAT", 0, 10),
    row8("PLAY MODE", 0, 3),
    row8("LOOP FRACTION", 0, 63),
    row8("LPC COEF", 0, 31),
    row8("PITCH UP LIMIT", 0, 1),
    row8("WXC WAVE LOOP", 0, 127),
};

constexpr ParamSpecEntry16 waveKeybankParam16Spec[waveKeybankParam16SpecSum] = {
    row16("WXC Z-1", 65535),   row16("WXC Z-2", 65535),   row16("WXC Z-3", 65535),
    row16("WXC COEF1", 65535), row16("WXC COEF2", 65535), row16("WXC COEF3", 65535),
};

constexpr ParamSpecEntry32 waveKeybankParam32Spec[waveKeybankParam32SpecSum] = {
    row32("SAMPLE RATE"),
    row32("START SAMPLE POINT"),
    row32("LOOP START SAMPLE POINT"),
    row32("LOOP END SAMPLE POINT"),
    row32("SAMPLE LENGTH"),
    row32("WAVE START ADDRESS MONO/STEREO L"),
    row32("WAVE START ADDRESS STEREO R"),
    row32("WMD ID START ADDRESS MONO/STEREO L"),
    row32("WMD ID START ADDRESS STEREO R"),
};

using ElementNode = WaveParameterModel::PartNode::ElementNode;

// The spec member is declared before the block, so it is built before its address is taken and
// destroyed after the block.
ElementNode::CommonNode::CommonNode(ModelSrv_tollan::ModelPart* parent, char const* name)
    : ModelNode(parent, name), param16(this, "param16", &spec16) {}
ElementNode::CommonNode::~CommonNode() = default;

ElementNode::KeybankNode::KeybankNode(ModelSrv_tollan::ModelPart* parent, char const* name)
    : ModelNode(parent, name), param8(this, "param8", &spec8), param16(this, "param16", &spec16),
      param32(this, "param32", &spec32) {}
ElementNode::KeybankNode::~KeybankNode() = default;

ElementNode::ElementNode(ModelSrv_tollan::ModelPart* parent, char const* name, UINT32 keybankSum)
    : ModelNode(parent, name), common(this, "common"), keybanks(this, "keybanks", keybankSum) {}
ElementNode::~ElementNode() = default;

WaveParameterModel::PartNode::PartNode(ModelSrv_tollan::ModelPart* parent, char const* name,
                                       UINT32 elementSum, UINT32 keybankSum)
    : ModelNode(parent, name), elements(this, "elements", elementSum, keybankSum) {}
WaveParameterModel::PartNode::~PartNode() = default;

// The tree is sized from spec, not from partSum_ and the other counts: those are declared after
// parts and are not yet set when it is built.
WaveParameterModel::WaveParameterModel(EvtSrv_tollan::EventPortManager* manager,
                                       WaveformModelSpec const& spec)
    : CustomModelRoot(manager), parts(this, "parts", spec.partSum, spec.elementSum, spec.keybankSum),
      currentPart(this, "currentPart"), currentElement(this, "currentElement"),
      currentKeybank(this, "currentKeybank"), partSum_(spec.partSum), elementSum_(spec.elementSum),
      keybankSum_(spec.keybankSum) {}

WaveParameterModel::~WaveParameterModel() = default;

// The result of get is dropped, so the preset 0 is what a caller sees if get writes nothing.
UINT8 WaveParameterModel::getCurrentPart() {
    UINT8 value = 0;
    currentPart.get(value, false);
    return value;
}

UINT8 WaveParameterModel::getCurrentElement() {
    UINT8 value = 0;
    currentElement.get(value, false);
    return value;
}

UINT16 WaveParameterModel::getCurrentKeybank() {
    UINT16 value = 0;
    currentKeybank.get(value, false);
    return value;
}

// Only the low byte survives, so 256 selects part 0.
UINT32 WaveParameterModel::setCurrentPart(UINT32 number) {
    return currentPart.set(static_cast<UINT8>(number & 0xFFu), false);
}

UINT32 WaveParameterModel::setCurrentElement(UINT32 number) {
    return currentElement.set(static_cast<UINT8>(number & 0xFFu), false);
}

UINT32 WaveParameterModel::setCurrentKeybank(UINT32 number) {
    return currentKeybank.set(static_cast<UINT16>(number & 0xFFFFu), false);
}

WaveParameterModel::PartNode::ElementNode* WaveParameterModel::element(UINT32 part, UINT32 element) {
    PartNode* p = parts.nodeAt(part);
    return p ? p->elements.nodeAt(element) : nullptr;
}

// The callable receives blocks of three different types, so it must be generic. Each element
// yields 1 + 3 * keybankSum_ calls, for example 13 with four keybanks.
template <class F> void WaveParameterModel::forEachBlockSet(F const& f) {
    for (UINT32 p = 0; p < partSum_; ++p)
        for (UINT32 e = 0; e < elementSum_; ++e) {
            ElementNode* node = element(p, e);
            if (!node) continue;
            f(node->common.param16);
            for (UINT32 k = 0; k < keybankSum_; ++k) {
                ElementNode::KeybankNode& keybank = node->keybanks[k];
                f(keybank.param8);
                f(keybank.param16);
                f(keybank.param32);
            }
        }
}

void WaveParameterModel::enableReflect(bool on) {
    forEachBlockSet([on](auto& block) { block.reflectSwitch = on; });
}

void WaveParameterModel::enableUpdate(bool on) {
    forEachBlockSet([on](auto& block) { block.updateSwitch = on; });
}

} // namespace CMA_tollan
