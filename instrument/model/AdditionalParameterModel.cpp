/*
 * Builds the tree of editor-state blocks, resets it to initial values and finds the block behind a
 * named address. Resetting walks down from the model: each node resets its own parameters first
 * and then its children, with the same flag passed to each store. Blocks with an edit/compare mode
 * go through AdditionalModeParam8, whose check refuses a direct jump between none and compare, so
 * their reset steps through edit. A named address, given as numbers or as text, is matched against
 * one table, which yields a block of the tree and an index into it for the caller to use.
 */
#include "instrument/model/AdditionalParameterModel.h"

#include <cstring>

namespace CMA_tollan {

using ModelSrv_tollan::ModelResult_Done;

namespace {

using Named = AdditionalNamedBlock;

} // namespace

// Parameter numbers start at 1 and are not the row indexes of the spec tables. They need not
// follow the same order either: for block 4, parameter 1 is index 4 and parameter 2 is index 3.
// Each pair of numbers and each pair of names must stay unique, as the lookups stop at the first
// match.
constexpr AdditionalNamedAddress additionalNamedAddress[additionalNamedAddressSum] = {
    {"kSystemVoicePartParam8", 4, "kChangeExecute", 1, 16, Named::VoicePart, 4},
    {"kSystemVoicePartParam8", 4, "kChangeTrigger", 2, 16, Named::VoicePart, 3},
    {"kAuditionParam8", 11, "kSwitch", 1, 1, Named::Audition, 0},
    {"kEfBypassSwitchParam8", 13, "kReverb", 1, 1, Named::EfBypass, 0},
    {"kEfBypassSwitchParam8", 13, "kChorus", 2, 1, Named::EfBypass, 1},
    {"kEfBypassSwitchParam8", 13, "kInsertion", 3, 1, Named::EfBypass, 2},
    {"kAssignableSwitchParam8", 14, "kSw1", 1, 16, Named::AsgnSwPart, 0},
    {"kAssignableSwitchParam8", 14, "kSw2", 2, 16, Named::AsgnSwPart, 1},
    {"kPartSoloParam8", 15, "kCurrentSelectPart", 1, 1, Named::Multi, 3},
    {"kPartSoloParam8", 15, "kSoloSwitch", 2, 1, Named::Multi, 7},
    {"kPartMuteParam8", 16, "kMuteSwitch", 1, 16, Named::MultiPart, 0},
};
// Rows left out of the initialiser would be zeroed at the end of the array, so a name in the last
// row proves that all 11 are filled.
static_assert(additionalNamedAddress[additionalNamedAddressSum - 1].blockName != nullptr, "a row is missing");

// ---- mode edit/compare --------------------------------------------------------------

AdditionalModeParam8::AdditionalModeParam8(ModelSrv_tollan::ModelPart* parent, char const* name, Spec* spec,
                                           UINT32 modeIndex)
    : ModelParams<UINT8>(parent, name, spec), modeIndex_(modeIndex) {}
AdditionalModeParam8::~AdditionalModeParam8() = default;

// The base check runs first for every index, and its verdict stands except for a forbidden mode
// step, which turns the result into false. For the mode, element must point to at least one
// readable byte.
bool AdditionalModeParam8::correctMemoryChild(void* element, UINT32 index) {
    bool const ok = ModelParams<UINT8>::correctMemoryChild(element, index);
    if (index != modeIndex_) return ok;
    auto const* stored = static_cast<UINT8 const*>(getMemory(index));
    // With no stored value there is nothing to compare with, so the base verdict is kept.
    if (!stored) return ok;
    UINT8 candidate;
    // Copied after the base call, so the comparison sees the element as that call left it.
    std::memcpy(&candidate, element, 1);
    using M = AdditionalParameterModel;
    // From 0, a new value of 2 is refused, while 1 passes on the base verdict; from 2, only the
    // step to 0 is refused here.
    if ((candidate == M::Mode_Compare && *stored == M::Mode_None) ||
        (candidate == M::Mode_None && *stored == M::Mode_Compare))
        return false;
    return ok;
}

// From compare (2) with an initial value of 0, this stores 1 and then 0, because
// correctMemoryChild would refuse 2 to 0 directly. From the other modes a single store is enough.
// initial() takes no index, so the subscript just before it has to select the entry; the two
// statements belong together.
void AdditionalModeParam8::initializeMode(bool flag) {
    UINT8 current = 0;
    if (get(current, modeIndex_, false) == ModelResult_Done &&
        current == AdditionalParameterModel::Mode_Compare) {
        UINT8 const edit = AdditionalParameterModel::Mode_Edit;
        set(edit, modeIndex_, flag);
    }
    (*this)[modeIndex_];
    set(initial(), modeIndex_, flag);
}

// The mode entry must not take the plain path, since a store from compare straight to 0 would be
// refused. For the other entries the subscript again comes right before initial(), which depends
// on it.
void AdditionalModeParam8::initializeAll(bool flag) {
    UINT32 const n = getElementSum();
    for (UINT32 i = 0; i < n; ++i) {
        if (i == modeIndex_) {
            initializeMode(flag);
            continue;
        }
        (*this)[i];
        set(initial(), i, flag);
    }
}

// ---- nodes --------------------------------------------------------------------------

AdditionalParameterModel::VoiceNode::PartNode::ExceptionalParam8::~ExceptionalParam8() = default;

// The header declares spec before param8, so spec is already built when param8 receives its
// address and is destroyed after it. The other nodes depend on the same order.
AdditionalParameterModel::VoiceNode::PartNode::PartNode(ModelSrv_tollan::ModelPart* parent, char const* name)
    : ModelNode(parent, name), param8(this, "param8", &spec), elements(this, "elements", ElementSum) {}
AdditionalParameterModel::VoiceNode::PartNode::~PartNode() = default;

void AdditionalParameterModel::VoiceNode::PartNode::initialize(bool flag) {
    // The mode leaves compare mode through edit mode.
    param8.initializeAll(flag);
    for (UINT32 e = 0; e < ElementSum; ++e)
        elements[e].initialize(flag);
}

AdditionalParameterModel::VoiceNode::VoiceNode(ModelSrv_tollan::ModelPart* parent, char const* name)
    : ModelNode(parent, name), param8(this, "param8", &spec), parts(this, "parts", PartSum) {}
AdditionalParameterModel::VoiceNode::~VoiceNode() = default;

// Resets 213 values: 5 of the voice, then 5 and 8 element mutes for each of the 16 parts. This
// block has no compare mode, so the plain initializeParams is enough.
void AdditionalParameterModel::VoiceNode::initialize(bool flag) {
    initializeParams(param8, flag);
    for (UINT32 p = 0; p < PartSum; ++p)
        parts[p].initialize(flag);
}

AdditionalParameterModel::MultiNode::ExceptionalParam8::~ExceptionalParam8() = default;

AdditionalParameterModel::MultiNode::MultiNode(ModelSrv_tollan::ModelPart* parent, char const* name)
    : ModelNode(parent, name), param8(this, "param8", &spec), parts(this, "parts", PartSum) {}
AdditionalParameterModel::MultiNode::~MultiNode() = default;

// The mode is index 5 here, so the program numbers and selected parts before it are reset first.
void AdditionalParameterModel::MultiNode::initialize(bool flag) {
    param8.initializeAll(flag);
    for (UINT32 p = 0; p < PartSum; ++p)
        parts[p].initialize(flag);
}

AdditionalParameterModel::QrtNode::QrtNode(ModelSrv_tollan::ModelPart* parent, char const* name)
    : ModelNode(parent, name), param8(this, "param8", &spec), monitor(this, "monitor", MonitorSum) {}
AdditionalParameterModel::QrtNode::~QrtNode() = default;

void AdditionalParameterModel::QrtNode::initialize(bool flag) {
    initializeParams(param8, flag);
    for (UINT32 m = 0; m < MonitorSum; ++m)
        monitor[m].initialize(flag);
}

AdditionalParameterModel::AsgnSwNode::AsgnSwNode(ModelSrv_tollan::ModelPart* parent, char const* name)
    : ModelNode(parent, name), parts(this, "parts", PartSum) {}
AdditionalParameterModel::AsgnSwNode::~AsgnSwNode() = default;

// This node has no parameters of its own, only two switches for each of 16 parts.
void AdditionalParameterModel::AsgnSwNode::initialize(bool flag) {
    for (UINT32 p = 0; p < PartSum; ++p)
        parts[p].initialize(flag);
}

AdditionalParameterModel::TempoNode::TempoNode(ModelSrv_tollan::ModelPart* parent, char const* name)
    : ModelNode(parent, name), param8(this, "param8", &spec8), param16(this, "param16", &spec16) {}
AdditionalParameterModel::TempoNode::~TempoNode() = default;

// The blocks differ in value type, UINT8 and UINT16, so each is reset by its own call.
void AdditionalParameterModel::TempoNode::initialize(bool flag) {
    initializeParams(param8, flag);
    initializeParams(param16, flag);
}

// ---- model --------------------------------------------------------------------------

AdditionalParameterModel::AdditionalParameterModel(EvtSrv_tollan::EventPortManager* manager)
    : CustomModelRoot(manager), voice(this, "voice"), multi(this, "multi"), demo(this, "demo"),
      audition(this, "audition"), utility(this, "utility"), system(this, "system"), qrt(this, "qrt"),
      efSwitch(this, "efSwitch"), asgnSw(this, "asgnSw"), dialogResult(this, "dialogResult"),
      tempo(this, "tempo"), favorite(this, "favorite") {}

AdditionalParameterModel::~AdditionalParameterModel() = default;

// Children are listed by hand in the order of their declaration; a node added to the class is not
// reset until it gets a line here.
void AdditionalParameterModel::initialize(bool flag) {
    voice.initialize(flag);
    multi.initialize(flag);
    demo.initialize(flag);
    audition.initialize(flag);
    utility.initialize(flag);
    system.initialize(flag);
    qrt.initialize(flag);
    efSwitch.initialize(flag);
    asgnSw.initialize(flag);
    dialogResult.initialize(flag);
    tempo.initialize(flag);
    favorite.initialize(flag);
}

// Block 4, parameter 1, part 5 yields voice.parts[5].param8 with index 4. The returned block
// belongs to the model and lives as long as it does. When the address or part is unknown, index
// keeps the caller's old value.
ModelParams<UINT8>* AdditionalParameterModel::findNamedParameter(UINT32 blockNumber, UINT32 parameterNumber,
                                                                 UINT32 part, UINT32& index) {
    for (AdditionalNamedAddress const& a : additionalNamedAddress) {
        if (a.blockNumber != blockNumber || a.parameterNumber != parameterNumber) continue;
        // Must come before the parts[part] accesses below. partSum is 16 for blocks repeated per
        // part, equal to PartSum, and 1 for the others, which accept part 0 alone.
        if (part >= a.partSum) return nullptr;
        index = a.index;
        // There is no default label, so a compiler that checks enum switches can warn about a new
        // block kind without a case.
        switch (a.block) {
        case Named::VoicePart:
            return &voice.parts[part].param8;
        case Named::Audition:
            return &audition.param8;
        case Named::EfBypass:
            return &efSwitch.param8;
        case Named::AsgnSwPart:
            return &asgnSw.parts[part].param8;
        case Named::Multi:
            return &multi.param8;
        case Named::MultiPart:
            return &multi.parts[part].param8;
        }
        return nullptr;
    }
    return nullptr;
}

ModelParams<UINT8>* AdditionalParameterModel::findNamedParameter(char const* blockName,
                                                                 char const* parameterName, UINT32 part,
                                                                 UINT32& index) {
    // strcmp has undefined behaviour on a null pointer, so both names are tested first.
    if (!blockName || !parameterName) return nullptr;
    // Names are compared exactly, including case. A match only supplies the two numbers; the part
    // check and the choice of block stay in the numeric overload, so both ways of addressing give
    // the same result.
    for (AdditionalNamedAddress const& a : additionalNamedAddress)
        if (std::strcmp(a.blockName, blockName) == 0 && std::strcmp(a.parameterName, parameterName) == 0)
            return findNamedParameter(a.blockNumber, a.parameterNumber, part, index);
    return nullptr;
}

} // namespace CMA_tollan
