/*
 * Builds the system memory as a tree of nodes and works on it as a whole: resetting the values and
 * switching updates on or off. A reset runs down from the model to each node, which writes its own
 * name, if it has one, and its parameter blocks, passing the same flag along. The numbers of
 * audio-input parts, micro tunings and quick setups are fixed at construction and kept in the
 * model, where they size the node arrays and bound the loops over them.
 */
#include "instrument/model/SystemParameterModel.h"

#include <cstdio>
#include <cstring>

namespace CMA_tollan {

using ModelSrv_tollan::ModelPartIndex_All;

// ---- master ---------------------------------------------------------------------

SystemParameterModel::MasterNode::MasterNode(ModelSrv_tollan::ModelPart* parent, char const* name)
    : ModelNode(parent, name), eq(this, "eq"), effect(this, "effect") {
    eq.param8.changeCorrectType(true);
}
SystemParameterModel::MasterNode::~MasterNode() = default;

void SystemParameterModel::MasterNode::initialize(bool flag) {
    initializeParamsToServer(eq.param8, flag);
    initializeParamsToServer(effect.param8, flag);
    // Only the type: what a type change does to the rest of the block is the
    // effect node's business.
    UINT16 const type = effect.spec16.initial(EffectSpecTableBase::Index_Type);
    effect.param16.set(type, EffectSpecTableBase::Index_Type, flag);
}

// ---- micro tunings --------------------------------------------------------------

SystemParameterModel::MicroTuningNode::MicroTuningNode(ModelSrv_tollan::ModelPart* parent, char const* name)
    : ModelNode(parent, name), name(this, "name"), param8(this, "param8", &spec) {}
SystemParameterModel::MicroTuningNode::~MicroTuningNode() = default;

void SystemParameterModel::MicroTuningNode::initialize(bool flag) {
    // Zero-filled, and snprintf is given the full size, so the text stays terminated within 20
    // characters; a longer composed name would be cut.
    char text[MicroTuningNameSize] = {};
    UINT32 const number = getId();
    // Keeps the read inside the eight names: id 7 takes the last one, "Init Tuning 8", and id 8 is
    // composed as "Init Tuning 9".
    if (number < microTuningNameSum)
        std::snprintf(text, sizeof text, "%s", microTuningName[number]);
    else // beyond the eight listed names, the same pattern
        std::snprintf(text, sizeof text, "Init Tuning %u", static_cast<unsigned>(number) + 1u);
    name.setToServer(text, ModelPartIndex_All, name.getRoot(), flag);
    initializeParamsToServer(param8, flag);
}

// ---- quick setups ---------------------------------------------------------------

SystemParameterModel::QuickSetupNode::ExceptionalParam8::ExceptionalParam8(ModelSrv_tollan::ModelPart* parent,
                                                                           char const* name, Spec* spec)
    : ModelParams<UINT8>(parent, name, spec) {}
SystemParameterModel::QuickSetupNode::ExceptionalParam8::~ExceptionalParam8() = default;

// Picks the initial value by the parent node's id and the parameter index currently selected in
// this block, so the index must be set before the call. For setup 0 and index 1 (MIDI Sync) it
// reads 2, "auto", where the spec row would give 0, "internal".
UINT8 SystemParameterModel::QuickSetupNode::ExceptionalParam8::initial() {
    static constexpr std::array<UINT8, systemQuickSetupParam8SpecSum> const*
        tables[systemQuickSetupInitValueTableSum] = {&systemQuickSetupParam8InitValueTavle0,
                                                     &systemQuickSetupParam8InitValueTavle1,
                                                     &systemQuickSetupParam8InitValueTavle2};
    ModelSrv_tollan::ModelPart* node = getParentNode();
    UINT32 const index = getCurrentIndex();
    // Both bounds are checked before the tables are read; a block without a parent, or a setup
    // from id 3 on, falls through to the spec row.
    if (node && node->getId() < systemQuickSetupInitValueTableSum && index < systemQuickSetupParam8SpecSum)
        return (*tables[node->getId()])[index];
    return ModelParams<UINT8>::initial();
}

// The class declares spec before param8, so spec is already constructed when its address is passed
// on and outlives param8 at destruction.
SystemParameterModel::QuickSetupNode::QuickSetupNode(ModelSrv_tollan::ModelPart* parent, char const* name)
    : ModelNode(parent, name), name(this, "name"), param8(this, "param8", &spec) {}
SystemParameterModel::QuickSetupNode::~QuickSetupNode() = default;

void SystemParameterModel::QuickSetupNode::initialize(bool flag) {
    char text[QuickSetupNameSize] = {};
    // Fills 8 of the 9 bytes; the last keeps the zero from the initialiser and terminates the
    // name.
    std::memset(text, ' ', QuickSetupNameSize - 1);
    name.setToServer(text, ModelPartIndex_All, name.getRoot(), flag);
    initializeParamsToServer(param8, flag);
}

// ---- model ----------------------------------------------------------------------

SystemParameterModel::SystemParameterModel(EvtSrv_tollan::EventPortManager* manager,
                                           SystemModelSpec const& spec)
    : CustomModelRoot(manager), system(this, "system"),
      audioInputParts(this, "audioInputParts", spec.audioInputPartSum), master(this, "master"),
      microTunings(this, "microTunings", spec.microTuningSum), sequencer(this, "sequencer"),
      quickSetups(this, "quickSetups", spec.quickSetupSum), audioInputPartSum_(spec.audioInputPartSum),
      microTuningSum_(spec.microTuningSum), quickSetupSum_(spec.quickSetupSum) {}

SystemParameterModel::~SystemParameterModel() = default;

// A count of zero simply skips that group.
void SystemParameterModel::initialize(bool flag) {
    system.initialize(flag);
    for (UINT32 i = 0; i < audioInputPartSum_; ++i)
        audioInputParts[i].initialize(flag);
    master.initialize(flag);
    for (UINT32 i = 0; i < microTuningSum_; ++i)
        microTunings[i].initialize(flag);
    sequencer.initialize(flag);
    for (UINT32 i = 0; i < quickSetupSum_; ++i)
        quickSetups[i].initialize(flag);
}

void SystemParameterModel::enableUpdateForVoiceMode(bool on) {
    for (UINT32 i = 0; i < audioInputPartSum_; ++i)
        audioInputParts[i].param8.updateSwitch = on;
    master.eq.param8.updateSwitch = on;
    master.effect.param16.updateSwitch = on;
    master.effect.param8.updateSwitch = on;
}

// Overwrites the voice-mode group as well, so to leave only that group updating, call
// enableUpdate(false) first and enableUpdateForVoiceMode(true) after it.
void SystemParameterModel::enableUpdate(bool on) {
    enableUpdateForVoiceMode(on);
    system.param8.updateSwitch = on;
    system.param16.updateSwitch = on;
    for (UINT32 i = 0; i < microTuningSum_; ++i)
        microTunings[i].param8.updateSwitch = on;
    sequencer.param8.updateSwitch = on;
    for (UINT32 i = 0; i < quickSetupSum_; ++i)
        quickSetups[i].param8.updateSwitch = on;
}

} // namespace CMA_tollan
