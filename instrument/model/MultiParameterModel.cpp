/*
 * Holds the working state of a multi: its common data, effects, master EQ, parts and audio input
 * parts. Beyond setting starting values, it limits how many parts may have their insertion switch
 * on and steps a part's voice through banks and programs. The limit rests on a count in the model:
 * a part's block checks the count when a switch value is corrected, and the model recounts from
 * the stored switches once a value has been copied in. Bank and program rules come from shared
 * voice selection functions, which the part nodes feed with their stored values.
 */
#include "instrument/model/MultiParameterModel.h"

#include "instrument/model/ParamBlockNodes.h"
#include "services/model/ModelRoot.h"

#include <cstdio>

namespace CMA_tollan {

using ModelSrv_tollan::ModelPart;
using ModelSrv_tollan::ModelPartIndex_All;

namespace {

// A block without memory at this index reads as 0, which the insertion code takes as switched off.
UINT8 storedValue(ModelPart& block, UINT32 index) {
    auto const* memory = static_cast<UINT8 const*>(block.getMemory(index));
    return memory ? *memory : 0;
}

} // namespace

// ---- common ---------------------------------------------------------------------

MultiParameterModel::CommonNode::CommonNode(ModelPart* parent, char const* name)
    : ModelNode(parent, name), name(this, "name"), param8(this, "param8", &spec) {}

MultiParameterModel::CommonNode::~CommonNode() = default;

void MultiParameterModel::CommonNode::initialize(bool force) {
    // The zeroed buffer goes to the server at its full length, so the characters after the text
    // are zero. snprintf cuts the text if the name field is shorter and keeps the terminator.
    char image[NameSize] = {};
    std::snprintf(image, sizeof(image), "%s", "Initialized Multi");
    name.setToServer(image, ModelPartIndex_All, name.getRoot(), force);
    initializeParams(param8, force);
}

// ---- insertion ------------------------------------------------------------------

MultiParameterModel::InsertionNode::InsertionNode(ModelPart* parent, char const* name, UINT32 blockCount)
    : ModelNode(parent, name), blocks(this, "blocks", blockCount) {}

MultiParameterModel::InsertionNode::~InsertionNode() = default;

void MultiParameterModel::InsertionNode::initialize(bool force) {
    // Resets at most the first two blocks: a model with one block resets one, a model with five
    // still two, and the others keep their contents.
    UINT32 const n = blocks.getElementCount() < 2 ? blocks.getElementCount() : 2;
    for (UINT32 i = 0; i < n; ++i) blocks[i].initialize(force);
}

// ---- parts ----------------------------------------------------------------------

MultiParameterModel::PartNode::EqNode::EqNode(ModelPart* parent, char const* name)
    : ModelNode(parent, name), param8(this, "param8", &spec) {}

MultiParameterModel::PartNode::EqNode::~EqNode() = default;

void MultiParameterModel::PartNode::EqNode::initialize(bool force) {
    initializeParams(param8, force);
}

MultiParameterModel::PartNode::ExceptionalParam8::ExceptionalParam8(ModelPart* parent, char const* name, Spec* spec)
    : ModelParams<UINT8>(parent, name, spec) {}

MultiParameterModel::PartNode::ExceptionalParam8::~ExceptionalParam8() = default;

// Null when the block's root is not a MultiParameterModel, so callers test the result before using
// the count.
MultiParameterModel* MultiParameterModel::PartNode::ExceptionalParam8::model() {
    return dynamic_cast<MultiParameterModel*>(getRoot());
}

// Relies on a part node's id being its number within the model. A block without a parent node
// counts as part 0.
UINT32 MultiParameterModel::PartNode::ExceptionalParam8::partNumber() const {
    ModelPart const* part = getParentNode();
    return part ? part->getId() : 0;
}

UINT8 MultiParameterModel::PartNode::ExceptionalParam8::getInsCount() {
    MultiParameterModel* m = model();
    return m ? m->getInsCount() : 0;
}

void MultiParameterModel::PartNode::ExceptionalParam8::incInsCount() {
    if (MultiParameterModel* m = model()) m->incInsCount();
}

void MultiParameterModel::PartNode::ExceptionalParam8::decInsCount() {
    if (MultiParameterModel* m = model()) m->decInsCount();
}

// Called for the parameter at the current index; parameters other than the two handled here take
// the value from the spec. Part 3 receives on stored channel 3, shown as 4, while part 16 gets 127
// from the end of the channel list.
UINT8 MultiParameterModel::PartNode::ExceptionalParam8::initial() {
    UINT32 const part = partNumber();
    if (getCurrentIndex() == Index_ReceiveChannel) {
        // Channels 1 to 16 by part; a part beyond them starts with reception off.
        return part < 16 ? static_cast<UINT8>(part) : partDeviceChannelValueTable[partDeviceChannelValueTableSum - 1];
    }
    // Parts from InsertionPartMax on start switched off, so the starting state does not ask for
    // more insertions than the limit.
    if (getCurrentIndex() == Index_InsertionSwitch && part >= InsertionPartMax) return 0;
    return ModelParams<UINT8>::initial();
}

// Lets a switch go on while fewer than InsertionPartMax parts have it on, and otherwise turns the
// request into 0. The result is true either way: a refused request is changed, not rejected. A new
// value other than 0 or 1 also ends up as 0.
bool MultiParameterModel::PartNode::ExceptionalParam8::correctMemoryChild(void* element, UINT32 index) {
    if (index != Index_InsertionSwitch) return ModelParams<UINT8>::correctMemoryChild(element, index);
    auto* value = static_cast<UINT8*>(element);
    UINT8 const stored = storedValue(*this, index);
    // Has to come before the limit test. With the limit reached, writing 1 again to a switch that
    // is already on would otherwise turn it off.
    if (*value == stored) return true;
    // The count itself changes only when the switch is stored (copyMemory).
    UINT8 const count = getInsCount();
    if (count != 0 && *value == 0) return true;
    if (count < InsertionPartMax && *value == 1) return true;
    *value = 0;
    return true;
}

UINT32 MultiParameterModel::PartNode::ExceptionalParam8::copyMemory(void* destination, void const* source,
                                                                    UINT32 index) {
    // The copy comes first because the recount reads the stored switches.
    UINT32 const r = ModelParams<UINT8>::copyMemory(destination, source, index);
    // Copies out of the block, or into a buffer elsewhere, do not change the model and need no
    // recount.
    bool const intoModel = destination != nullptr && destination == getMemory(index);
    // A whole-block copy can change the switch as well. Counting afresh instead of adding or
    // subtracting one keeps the count right even when the same value is written again.
    if (intoModel && (index == Index_InsertionSwitch || index == ModelPartIndex_All))
        if (MultiParameterModel* m = model()) m->recountInsertion();
    return r;
}

MultiParameterModel::PartNode::PartNode(ModelPart* parent, char const* name)
    : ModelNode(parent, name), voice(this, "voice", &voiceSpec), eq(this, "eq"), param8(this, "param8", &spec8) {}

MultiParameterModel::PartNode::~PartNode() = default;

void MultiParameterModel::PartNode::initialize(bool force) {
    initializeParams(voice, force);
    eq.initialize(force);
    initializeParams(param8, force);
}

// Starts from bank 0/0, program 0, and overwrites that with the part's stored values.
VoiceSelection MultiParameterModel::PartNode::currentSelection() {
    VoiceSelection s{0, 0, 0};
    voice.get(s.msb, PartVoiceSpecInterface::Index_Msb, false);
    voice.get(s.lsb, PartVoiceSpecInterface::Index_Lsb, false);
    voice.get(s.program, PartVoiceSpecInterface::Index_Program, false);
    return s;
}

// Without the program flag the stored program number is left alone, which the bank steps use when
// they are not to adjust it.
void MultiParameterModel::PartNode::write(VoiceSelection const& selection, bool program) {
    voice.set(selection.msb, PartVoiceSpecInterface::Index_Msb, true);
    voice.set(selection.lsb, PartVoiceSpecInterface::Index_Lsb, true);
    if (program) voice.set(selection.program, PartVoiceSpecInterface::Index_Program, true);
}

// Returns the position of the part's bank in the voice bank list, or -1 if the list does not have
// it. The count comes back through the reference.
SINT32 MultiParameterModel::PartNode::currentBankSelectIndx(UINT32& count, bool multi) {
    VoiceSelection const s = currentSelection();
    UINT32 index = 0;
    if (!findVoiceBankSelect(s.msb, s.lsb, index, count, multi)) return -1;
    return static_cast<SINT32>(index);
}

// Corrects the caller's three values with the part's stored selection as the reference. Nothing is
// written to the part, and the result is true whether or not a value changed.
bool MultiParameterModel::PartNode::correctBankSelAndProgramNum(UINT8& msb, UINT8& lsb, UINT8& program, bool multi) {
    VoiceSelection received{msb, lsb, program};
    correctVoiceSelection(received, currentSelection(), multi);
    msb = received.msb;
    lsb = received.lsb;
    program = received.program;
    return true;
}

// Common body of the program steps; the function passed in decides the direction. It works on a
// copy, so the part is written only after a successful step. The caller's three values are filled
// in either way, and the return value tells whether the part was changed.
bool MultiParameterModel::PartNode::stepProgramNumber(ProgramStep step, UINT8& msb, UINT8& lsb,
                                                      UINT8& program, UINT16 stepSize, bool multi,
                                                      bool wrap) {
    VoiceSelection s = currentSelection();
    bool const moved = step(s, stepSize, multi, wrap);
    if (moved) write(s, true);
    msb = s.msb;
    lsb = s.lsb;
    program = s.program;
    return moved;
}

bool MultiParameterModel::PartNode::incrementProgramNumber(UINT8& msb, UINT8& lsb, UINT8& program,
                                                           UINT16 step, bool multi, bool wrap) {
    return stepProgramNumber(&incrementVoiceProgram, msb, lsb, program, step, multi, wrap);
}

bool MultiParameterModel::PartNode::decrementProgramNumber(UINT8& msb, UINT8& lsb, UINT8& program, UINT16 step,
                                                           bool multi, bool wrap) {
    return stepProgramNumber(&decrementVoiceProgram, msb, lsb, program, step, multi, wrap);
}

// For callers that do not need the new selection; the part itself is still updated.
bool MultiParameterModel::PartNode::incrementProgramNumber(UINT16 step, bool multi, bool wrap) {
    UINT8 msb = 0, lsb = 0, program = 0;
    return incrementProgramNumber(msb, lsb, program, step, multi, wrap);
}

bool MultiParameterModel::PartNode::decrementProgramNumber(UINT16 step, bool multi, bool wrap) {
    UINT8 msb = 0, lsb = 0, program = 0;
    return decrementProgramNumber(msb, lsb, program, step, multi, wrap);
}

// If there is no bank to step to, the part stays as it was. The same flag decides whether the
// program may be adjusted and whether it is written back, so an adjusted program is not lost.
bool MultiParameterModel::PartNode::incrementBankSelect(bool multi, bool adjustProgram) {
    VoiceSelection s = currentSelection();
    if (!incrementVoiceBank(s, multi, adjustProgram)) return false;
    write(s, adjustProgram);
    return true;
}

bool MultiParameterModel::PartNode::decrementBankSelect(bool multi, bool adjustProgram) {
    VoiceSelection s = currentSelection();
    if (!decrementVoiceBank(s, multi, adjustProgram)) return false;
    write(s, adjustProgram);
    return true;
}

MultiParameterModel::AudioInputPartNode::AudioInputPartNode(ModelPart* parent, char const* name)
    : ModelNode(parent, name), param8(this, "param8", &spec) {}

MultiParameterModel::AudioInputPartNode::~AudioInputPartNode() = default;

void MultiParameterModel::AudioInputPartNode::initialize(bool force) {
    initializeParams(param8, force);
}

// ---- model ----------------------------------------------------------------------

MultiParameterModel::MultiParameterModel(EvtSrv_tollan::EventPortManager* manager, MultiModelSpec const& spec)
    : CustomModelRoot(manager), partSum_(spec.partSum), audioInputPartSum_(spec.audioInputPartSum),
      insertionSum_(spec.insertionSum), common(this, "common"), reverb(this, "reverb"), chorus(this, "chorus"),
      insertion(this, "insertion", spec.insertionSum), masterEq(this, "masterEq"),
      masterEffect(this, "masterEffect"), parts(this, "parts", spec.partSum),
      audioInputParts(this, "audioInputParts", spec.audioInputPartSum) {}

// Members go in reverse order of construction.
MultiParameterModel::~MultiParameterModel() = default;

void MultiParameterModel::initialize(bool force) {
    common.initialize(force);
    reverb.initialize(force);
    chorus.initialize(force);
    insertion.initialize(force);
    masterEq.initialize(force);
    masterEffect.initialize(force);
    // Has to come before the parts. Switches left on would still fill the count, and a part that
    // should start with its insertion on could be corrected to off.
    insertionSwitchAllOff();
    for (UINT32 p = 0; p < parts.getElementCount(); ++p) parts[p].initialize(force);
    for (UINT32 p = 0; p < audioInputParts.getElementCount(); ++p) audioInputParts[p].initialize(force);
}

void MultiParameterModel::insertionSwitchAllOff() {
    UINT32 const n = parts.getElementCount();
    for (UINT32 p = 0; p < n; ++p) {
        PartNode& part = parts[p];
        // Parts already off are skipped and get no write.
        if (storedValue(part.param8, PartNode::ExceptionalParam8::Index_InsertionSwitch) == 0) continue;
        // With a count above zero, the 0 written next passes correctMemoryChild as an ordinary
        // switching off. The 1 is provisional and is replaced by the recount.
        insCount_ = 1;
        part.param8.set(0, PartNode::ExceptionalParam8::Index_InsertionSwitch, true);
    }
    // Zero once every switch is off; a write the model did not take keeps its part
    // counted.
    recountInsertion();
}

// Derives the count from the stored switches alone, so it can be called at any time and repeated
// without harm.
void MultiParameterModel::recountInsertion() {
    UINT32 on = 0;
    UINT32 const n = parts.getElementCount();
    for (UINT32 p = 0; p < n; ++p)
        if (storedValue(parts[p].param8, PartNode::ExceptionalParam8::Index_InsertionSwitch) != 0) ++on;
    // Capped because the count is a UINT8: 256 switched parts would wrap to 0 and make the limit
    // look unused.
    insCount_ = static_cast<UINT8>(on > 255 ? 255 : on);
}

// The one list of blocks that both switches act on; a new block has to be added here to follow
// them. The callable must accept any block type, since the blocks differ in value type and class.
template <class F> void MultiParameterModel::forEachSwitchedBlock(F const& f) {
    f(common.name);
    f(common.param8);
    f(reverb.param16);
    f(reverb.param8);
    f(chorus.param16);
    f(chorus.param8);
    f(masterEq.param8);
    f(masterEffect.param16);
    f(masterEffect.param8);
    for (UINT32 p = 0; p < parts.getElementCount(); ++p) {
        f(parts[p].voice);
        f(parts[p].eq.param8);
        f(parts[p].param8);
    }
    for (UINT32 p = 0; p < audioInputParts.getElementCount(); ++p) f(audioInputParts[p].param8);
}

// Off freezes the listed blocks against incoming data while they still consume it. The setting
// stays until the next call.
void MultiParameterModel::enableUpdate(bool on) {
    forEachSwitchedBlock([on](auto& block) { block.enableUpdate(on); });
}

// In a block's memory form this takes effect only while updates are on, because the update switch
// is tested first.
void MultiParameterModel::enableReflect(bool on) {
    forEachSwitchedBlock([on](auto& block) { block.enableReflect(on); });
}

// Like getBankSelectIndx, this asks the shared voice bank list and does not depend on the state of
// this model.
bool MultiParameterModel::checkBankSelect(UINT8 msb, UINT8 lsb, bool multi) {
    return checkVoiceBankSelect(msb, lsb, multi);
}

bool MultiParameterModel::getBankSelectIndx(UINT8 msb, UINT8 lsb, UINT32& index, UINT32& count, bool multi) {
    return findVoiceBankSelect(msb, lsb, index, count, multi);
}

} // namespace CMA_tollan
