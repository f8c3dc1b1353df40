/*
 * Keeps dependent 8-bit parameters consistent when the one they depend on changes. Each rule
 * watches its blocks in its constructor, gets the changed block, value and leaf id in exec, and
 * stops watching in its destructor, so the watched models must outlive it. Most ids are ignored; a
 * matching one leads to writes in the same block, in another model, or to a direct call of a voice
 * block's updater. Which part or element is concerned is worked out from the block's place in the
 * model tree.
 */
#include "instrument/controller/CorrectUpdaters.h"

#include "instrument/controller/CoreModel.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"

namespace CMA_tollan {

using ModelSrv_tollan::ModelPart;

namespace {

using CorrectBlock8 = ModelSrv_tollan::ModelLeavesBase<UINT8>;

// Writes a parameter back with its own value, so the block corrects it again.
void correctWriteBack(ModelPart* block, UINT32 id) {
    // A null block or one that does not hold 8-bit leaves fails the cast and is left alone.
    auto* params = dynamic_cast<CorrectBlock8*>(block);
    if (!params) return;
    UINT8 value = 0;
    // Without this check a failed read would overwrite the parameter with the 0 that value starts
    // from.
    if (params->get(value, id, false) != ModelSrv_tollan::ModelResult_Done) return;
    params->set(value, id, false);
}

// The block hangs below a numbered node, so the parent's id gives the part or element number. With
// no block or no parent the answer is 0, which callers cannot tell from a real number 0.
UINT32 correctParentId(ModelPart* block) {
    ModelPart* parent = block ? block->getParentNode() : nullptr;
    return parent ? parent->getId() : 0;
}

// EQ Q, low frequency, low gain, high frequency, high gain.
constexpr UINT8 correctEqOf2Band[VoiceElementCorrectUpdater::EqValueSum] = {0, 54, 64, 231, 64};
// Type 1 uses the low band alone: frequency 157 and gain 64, with both high values at 0.
constexpr UINT8 correctEqOfPeq[VoiceElementCorrectUpdater::EqValueSum] = {0, 157, 64, 0, 0};
constexpr UINT8 correctEqOfOther[VoiceElementCorrectUpdater::EqValueSum] = {0, 0, 0, 0, 0};

} // namespace

// ---- voice common -----------------------------------------------------------------

VoiceCommonCorrectUpdater::VoiceCommonCorrectUpdater(VoiceParameterModelMap& voices) {
    // A part for which find returns null is skipped, and nothing here starts watching it later.
    UINT32 const parts = voices.getPartSum();
    for (UINT32 p = 0; p < parts; ++p)
        if (VoiceParameterModel* voice = voices.find(p)) watch(voice->common.param8);
}

VoiceCommonCorrectUpdater::~VoiceCommonCorrectUpdater() {
    // Done while the object is still whole, so that no notice can reach exec on a half-destroyed
    // rule. The other rules do the same.
    unwatchAll();
}

// A sub category has to fit its main category, so a new main value makes the block check the
// matching sub value again. The notice for that rewrite carries a sub id, which matches neither
// branch, so the rule does not set itself off again.
void VoiceCommonCorrectUpdater::exec(ModelPart* block, UINT8 const&, UINT32 id) {
    if (id == CommonParam8SpecInterface::Index_Category1Main)
        correctWriteBack(block, CommonParam8SpecInterface::Index_Category1Sub);
    else if (id == CommonParam8SpecInterface::Index_Category2Main)
        correctWriteBack(block, CommonParam8SpecInterface::Index_Category2Sub);
}

// ---- voice element ----------------------------------------------------------------

VoiceElementCorrectUpdater::VoiceElementCorrectUpdater(VoiceParameterModelMap& voices) {
    UINT32 const parts = voices.getPartSum();
    for (UINT32 p = 0; p < parts; ++p) {
        VoiceParameterModel* voice = voices.find(p);
        if (!voice) continue;
        // The smaller of the configured number and the nodes present is used: with 8 configured
        // and 4 nodes, elements 0 to 3 are watched, which keeps the index in range.
        UINT32 elements = voices.getElementSum();
        if (elements > voice->elements.getElementCount()) elements = voice->elements.getElementCount();
        for (UINT32 e = 0; e < elements; ++e) watch(voice->elements[e].param8);
    }
}

VoiceElementCorrectUpdater::~VoiceElementCorrectUpdater() {
    unwatchAll();
}

// The part number is held by the voice model at the root of the tree, not by the block's parent,
// whose id is the element number. A block under another kind of root gives 0.
UINT32 VoiceElementCorrectUpdater::partNumber(ModelPart* block) {
    auto* voice = block ? dynamic_cast<VoiceParameterModel*>(block->getRoot()) : nullptr;
    return voice ? voice->getPart() : 0;
}

UINT32 VoiceElementCorrectUpdater::elementNumber(ModelPart* block) {
    return correctParentId(block);
}

// Types 0 and 1 have their own defaults; 2 and above get five zeros. Each table has EqValueSum
// entries, the count that exec reads.
UINT8 const* VoiceElementCorrectUpdater::eqValues(UINT8 eqType) {
    if (eqType == 0) return correctEqOf2Band;
    if (eqType == 1) return correctEqOfPeq;
    return correctEqOfOther;
}

// Choosing an EQ type replaces the previous settings with the defaults of the new type. A value of
// 1 writes 0, 157, 64, 0 and 0 to the five leaves from Index_EqFirst on, in the order of the
// tables.
void VoiceElementCorrectUpdater::exec(ModelPart* block, UINT8 const& value, UINT32 id) {
    if (id != Index_EqType) return;
    auto* params = dynamic_cast<CorrectBlock8*>(block);
    if (!params) return;
    UINT8 const* values = eqValues(value);
    for (UINT32 i = 0; i < EqValueSum; ++i) params->set(values[i], Index_EqFirst + i, true);
}

// ---- multi common -----------------------------------------------------------------

MultiCommonCorrectUpdater::MultiCommonCorrectUpdater(MultiParameterModel& multi) {
    watch(multi.common.param8);
}

MultiCommonCorrectUpdater::~MultiCommonCorrectUpdater() {
    unwatchAll();
}

// Same rule as for the voice categories, with a single main and sub pair.
void MultiCommonCorrectUpdater::exec(ModelPart* block, UINT8 const&, UINT32 id) {
    if (id == MultiCommonParam8SpecInterface::Index_CategoryMain)
        correctWriteBack(block, MultiCommonParam8SpecInterface::Index_CategorySub);
}

// ---- multi part -------------------------------------------------------------------

MultiPartCorrectUpdater::MultiPartCorrectUpdater(MultiParameterModel& multi, VoiceParameterModelMap& voices,
                                                 GroupIdManagementTool* groupIds)
    : voices_(voices), groupIds_(groupIds) {
    UINT32 const parts = multi.parts.getElementCount();
    for (UINT32 p = 0; p < parts; ++p) watch(multi.parts[p].param8);
}

MultiPartCorrectUpdater::~MultiPartCorrectUpdater() {
    unwatchAll();
}

// Translates a multi part leaf to its voice common leaf, for example 15 to 36. For other ids
// voiceId is left as it was and the result tells the caller to stop.
bool MultiPartCorrectUpdater::voiceParameterOf(UINT32 multiPartId, UINT32& voiceId) {
    switch (multiPartId) {
    case 14: // "Reverb Send"
        voiceId = 35;
        return true;
    case 15: // "Chorus Send"
        voiceId = 36;
        return true;
    case 2: // "Part Mode" -> "Mono/Poly Mode"
        voiceId = 25;
        return true;
    default:
        return false;
    }
}

void MultiPartCorrectUpdater::exec(ModelPart* block, UINT8 const& value, UINT32 id) {
    UINT32 voiceId = 0;
    if (!voiceParameterOf(id, voiceId)) return;
    // The watched blocks belong to the nodes of multi.parts, so the parent's id is the part
    // number, which also picks the voice.
    UINT32 const part = correctParentId(block);
    // The group id comes back on every path out of the rule.
    struct Derived {
        GroupIdManagementTool* tool;
        // The tool may be null, in which case no group id is set or returned. The object is
        // declared before the voice lookup so that the lookup and the forwarded update both run
        // under the derived id.
        explicit Derived(GroupIdManagementTool* t) : tool(t) {
            if (tool) tool->setup(GroupId_Derived);
        }
        ~Derived() {
            if (tool) tool->returns();
        }
    } derived(groupIds_);
    VoiceParameterModel* voice = voices_.parts(part);
    if (!voice) return;
    ModelParams<UINT8>& common = voice->common.param8;
    common[voiceId];
    // The value is not written to the voice's leaf here; it is handed to the block's first updater
    // as if that leaf had changed. Reverb Send 40 on part 3 becomes an update of leaf 35 with 40
    // on the common block of voice 3. Without an updater nothing happens.
    if (ModelSrv_tollan::ModelUpdater<UINT8>* first = common.firstUpdater()) first->update(&common, value, voiceId);
}

// ---- master EQ --------------------------------------------------------------------

MasterEqCorrectUpdater::MasterEqCorrectUpdater(CoreModel* core) {
    // The models are used without a null check, so the core must already have its multi and system
    // models. Both EQ blocks share this one rule.
    watch(core->multi()->masterEq.param8);
    watch(core->system()->master.eq.param8);
}

MasterEqCorrectUpdater::~MasterEqCorrectUpdater() {
    unwatchAll();
}

// Acts when the low shape becomes peak, which does not go below a least frequency. The correction
// goes to the block that reported the change, so the multi and system EQs stay independent.
void MasterEqCorrectUpdater::exec(ModelPart* block, UINT8 const& value, UINT32 id) {
    if (id != MasterEqNode::ExceptionalParam8::Index_LowShape || value != MasterEqNode::ExceptionalParam8::LowShape_Peak)
        return;
    auto* params = dynamic_cast<CorrectBlock8*>(block);
    if (!params) return;
    UINT8 frequency = 0;
    // A failed read must end here, because the starting 0 would otherwise pass for a frequency
    // below the limit.
    if (params->get(frequency, MasterEqNode::ExceptionalParam8::Index_LowFrequency, false) !=
        ModelSrv_tollan::ModelResult_Done)
        return;
    // A frequency at or above the limit keeps its value; a lower one is raised to exactly the
    // limit.
    if (frequency < LowFrequencyOfPeak)
        params->set(LowFrequencyOfPeak, MasterEqNode::ExceptionalParam8::Index_LowFrequency, false);
}

// ---- audition switch --------------------------------------------------------------

AuditionSwCorrectUpdater::AuditionSwCorrectUpdater(CoreModel* core) : audition_(core->additional()->audition.param8) {
    watch(core->system()->system.param8);
}

AuditionSwCorrectUpdater::~AuditionSwCorrectUpdater() {
    unwatchAll();
}

// The new function itself does not matter: a notice for this leaf sets leaf 0 of the audition
// block to 0.
void AuditionSwCorrectUpdater::exec(ModelPart*, UINT8 const&, UINT32 id) {
    if (id != Index_AuditionSwitchFunction) return;
    audition_.set(0, 0, false);
}

} // namespace CMA_tollan
