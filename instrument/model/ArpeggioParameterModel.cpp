/*
 * Keeps the common counter of switched-on arpeggio parts in step with the part switches, and sets
 * the arpeggio model's blocks to their initial values. A new switch value passes through the
 * part's correctMemoryChild, which can still change it. That method reaches the other parts and
 * the counter through the root model, so the parts depend on sitting under an
 * ArpeggioParameterModel. The initial setup handles the counter first, then the common block, then
 * the parts.
 */
#include "instrument/model/ArpeggioParameterModel.h"

#include <cstring>

namespace CMA_tollan {

using ModelSrv_tollan::ModelResult_Done;

// Clamping before the base check means the base limit sees 0 or 1: an incoming 5 is rewritten to 1
// in the caller's buffer. In any other limit mode the value goes to the base untouched.
bool ArpeggioEditFlagLeaf::correctMemory(void* value, UINT32 index) {
    if (getLimitMode() == ModelSrv_tollan::LimitMode_Clamp) {
        UINT8 v;
        std::memcpy(&v, value, 1);
        if (v > 1) {
            v = 1;
            std::memcpy(value, &v, 1);
        }
    }
    return ModelLeafLimit::correctMemory(value, index);
}

// ---- parts ----------------------------------------------------------------------

ArpeggioParameterModel::PartNode::ExceptionalParam8::ExceptionalParam8(ModelSrv_tollan::ModelPart* parent,
                                                                       char const* name, Spec* spec)
    : ModelParams<UINT8>(parent, name, spec) {}
ArpeggioParameterModel::PartNode::ExceptionalParam8::~ExceptionalParam8() = default;

// The base correction runs first, so the switch logic works on an already corrected value, and its
// answer is what the caller gets even when the switch is then refused.
bool ArpeggioParameterModel::PartNode::ExceptionalParam8::correctMemoryChild(void* element, UINT32 index) {
    bool const ok = ModelParams<UINT8>::correctMemoryChild(element, index);
    if (index != Index_PartSwitch) return ok;

    // The element is the incoming value while getMemory gives the stored one; when they are equal
    // no part changes state and the counter needs no work.
    auto* value = static_cast<UINT8*>(element);
    auto const* current = static_cast<UINT8 const*>(getMemory(Index_PartSwitch));
    if (!current || *value == *current) return ok;

    auto* model = dynamic_cast<ArpeggioParameterModel*>(getRoot());
    if (!model) return ok;
    ModelParams<UINT8>& flags = model->commonFlag.param8;
    UINT8 const maximum = model->commonFlag.spec.maximum(Index_FlagCounter);
    UINT8 stored = 0;
    if (flags.get(stored, Index_FlagCounter, false) != ModelResult_Done) return ok;

    // The counter follows the switches themselves: counting the other parts that
    // are on keeps it from drifting when it was written or loaded out of step
    // with them (a counter in step steps by one, as before).
    UINT32 others = 0;
    for (UINT32 p = 0; p < PartSum; ++p) {
        ExceptionalParam8& block = model->parts[p].param8;
        if (&block == this) continue;
        auto const* on = static_cast<UINT8 const*>(block.getMemory(Index_PartSwitch));
        if (on && *on != 0) ++others;
    }
    // Starts from the other parts alone, then adds this one if it is going on. With a maximum of
    // 4, two others on and a 1 arriving give 3; a 0 arriving gives 2; four others on turn the 1
    // into 0 and leave the counter at 4.
    UINT8 counter = static_cast<UINT8>(others < maximum ? others : maximum);
    if (*value == 1) {
        if (others < maximum)
            ++counter;
        else
            *value = 0; // already as many parts on as may be
    }
    if (counter != stored) flags.set(counter, Index_FlagCounter, false);
    return ok;
}

ArpeggioParameterModel::PartNode::PartNode(ModelSrv_tollan::ModelPart* parent, char const* name)
    : ModelNode(parent, name), param16(this, "param16", &spec16), param8(this, "param8", &spec8) {}
ArpeggioParameterModel::PartNode::~PartNode() = default;

void ArpeggioParameterModel::PartNode::initialize(UINT8 voiceType, bool flag) {
    initializeParamsToServer(param8, flag);
    for (UINT32 i = 0; i < arpeggioPartParam16SpecSum; ++i) {
        // Indexing selects the element that the following initial() call answers for, so this
        // statement must stay although its result is unused.
        param16[i];
        UINT16 value = param16.initial();
        if (voiceType == VoiceType_Normal)
            value = normalArpeggioPartParam16Spec[i].initial;
        else if (voiceType == VoiceType_Drum)
            value = drumArpeggioPartParam16Spec[i].initial;
        param16.setToServer(&value, i, param16.getRoot(), flag);
    }
}

// ---- model ----------------------------------------------------------------------

ArpeggioParameterModel::ArpeggioParameterModel(EvtSrv_tollan::EventPortManager* manager)
    : CustomModelRoot(manager), common(this, "common"), parts(this, "parts", PartSum),
      commonFlag(this, "commonFlag"), partsFlag(this, "partsFlag", PartSum), editFlag(this, "editFlag") {
    // Needed for the clamp in ArpeggioEditFlagLeaf::correctMemory, which acts only in this mode.
    editFlag.setLimitMode(ModelSrv_tollan::LimitMode_Clamp);
}

ArpeggioParameterModel::~ArpeggioParameterModel() = default;

void ArpeggioParameterModel::initialize(bool drumAtPart10, bool flag, bool withFlags) {
    if (withFlags) {
        commonFlag.initialize(flag);
        for (UINT32 i = 0; i < PartSum; ++i)
            partsFlag[i].initialize(flag);
    } else {
        // Even without the other flags the counter restarts here, ahead of the parts whose
        // switches it counts.
        UINT8 const counter = commonFlag.spec.initial(Index_FlagCounter);
        commonFlag.param8.set(counter, Index_FlagCounter, flag);
    }
    common.initialize(flag);
    for (UINT32 i = 0; i < PartSum; ++i)
        parts[i].initialize(drumAtPart10 && i == DrumPart ? VoiceType_Drum : VoiceType_Normal, flag);
}

void ArpeggioParameterModel::enableUpdate(bool on) {
    common.param8.updateSwitch = on;
    common.param16.updateSwitch = on;
    for (UINT32 i = 0; i < PartSum; ++i) {
        parts[i].param16.updateSwitch = on;
        parts[i].param8.updateSwitch = on;
    }
    commonFlag.param8.updateSwitch = on;
    for (UINT32 i = 0; i < PartSum; ++i)
        partsFlag[i].param8.updateSwitch = on;
}

} // namespace CMA_tollan
