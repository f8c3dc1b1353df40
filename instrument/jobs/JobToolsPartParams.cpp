// A multi part's settings that follow its voice: set when a voice comes into the
// part, copied into the voice when it is stored, and announced to the instrument.
// An announce hands a value to the block's first updater (its message updater,
// subscribed before any other) without storing it.
#include "instrument/jobs/JobTools.h"

#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/CoreModel.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"

#include <optional>

namespace CMA_tollan {

namespace {

// Multi part block ("param8" of a multi part).
namespace jobPartIdx {
// These are positions in the part's param8, so their values must follow the model's layout. The
// gaps, such as 12 and 24 to 41, are positions this code does not touch.
constexpr UINT32 ReceiveChannel = 1;
constexpr UINT32 PartMode = 2;
constexpr UINT32 VelocityLimitLow = 3;
constexpr UINT32 VelocityLimitHigh = 4;
constexpr UINT32 NoteLimitLow = 5;
constexpr UINT32 NoteLimitHigh = 6;
constexpr UINT32 PitchBendRangeUpper = 7;
constexpr UINT32 PitchBendRangeLower = 8;
constexpr UINT32 VelocitySenseDepth = 9;
constexpr UINT32 VelocitySenseOffset = 10;
constexpr UINT32 Volume = 11;
constexpr UINT32 Detune = 13;
constexpr UINT32 ReverbSend = 14;
constexpr UINT32 ChorusSend = 15;
constexpr UINT32 DryLevel = 16;
constexpr UINT32 NoteShift = 17;
constexpr UINT32 ParamWithVoice = 18;
constexpr UINT32 VoiceWithArp = 19;
constexpr UINT32 PortamentoSwitch = 20;
constexpr UINT32 PortamentoTime = 21;
constexpr UINT32 PortamentoMode = 22;
constexpr UINT32 OutputSelect = 23;
constexpr UINT32 VoiceElementPan = 42;
constexpr UINT32 AegAttackTime = 43;
constexpr UINT32 AegDecayTime = 44;
constexpr UINT32 AegSustainLevel = 45;
constexpr UINT32 AegReleaseTime = 46;
constexpr UINT32 FegAttackTime = 47;
constexpr UINT32 FegDecayTime = 48;
// The voice common block has no matching index below, which is why this parameter gets a fixed 64
// or its initial value and is absent from the store tables.
constexpr UINT32 FegSustainLevel = 49;
constexpr UINT32 FegReleaseTime = 50;
constexpr UINT32 FegDepth = 51;
constexpr UINT32 FilterCutoff = 52;
constexpr UINT32 FilterResonance = 53;
} // namespace jobPartIdx

// Voice common block ("param8" of a voice's common node).
namespace jobVoiceIdx {
// The same name stands for a different position in each namespace: NoteShift is 6 here and 17 in
// the part block. An index must be used only with the block of its own namespace; both are UINT32,
// so the compiler does not catch a mix-up.
constexpr UINT32 NoteShift = 6;
constexpr UINT32 AegAttackTime = 7;
constexpr UINT32 AegDecayTime = 8;
constexpr UINT32 AegSustainLevel = 9;
constexpr UINT32 AegReleaseTime = 10;
constexpr UINT32 FegAttackTime = 11;
constexpr UINT32 FegDecayTime = 12;
constexpr UINT32 FegReleaseTime = 13;
constexpr UINT32 FegDepth = 14;
constexpr UINT32 CutoffFrequency = 15;
constexpr UINT32 Resonance = 16;
constexpr UINT32 AssignableKnob1Value = 17;
constexpr UINT32 AssignableKnob2Value = 18;
constexpr UINT32 MonoPolyMode = 25;
constexpr UINT32 PitchBendRangeUpper = 28;
constexpr UINT32 PitchBendRangeLower = 29;
constexpr UINT32 PortamentoMode = 30;
constexpr UINT32 PortamentoSwitch = 31;
constexpr UINT32 PortamentoTime = 32;
constexpr UINT32 ReverbSend = 35;
constexpr UINT32 ChorusSend = 36;
} // namespace jobVoiceIdx

// Multi common block.
constexpr UINT32 jobPartMultiKnob1Value = 26;
constexpr UINT32 jobPartMultiKnob2Value = 27;
// System block.
constexpr UINT32 jobPartSystemControllerReset = 2;

// The value may differ from what the block holds, since nothing is written here. If the block has
// no updater, nothing is announced.
void jobPartAnnounce(ModelParams<UINT8>& block, UINT32 index, UINT8 value) {
    block[index];
    if (auto* first = block.firstUpdater()) first->update(&block, value, index);
}

UINT8 jobPartRead(ModelParams<UINT8>& block, UINT32 index) {
    UINT8 v = 0;
    block.get(v, index, false);
    return v;
}

// Takes index before value, like the announce helper, while the block's own set takes the value
// first.
void jobPartSet(ModelParams<UINT8>& block, UINT32 index, UINT8 value) { block.set(value, index, false); }

// Sends out again what the block already holds, for cases where the model is right and only the
// instrument has to be told.
void jobPartAnnounceCurrent(ModelParams<UINT8>& block, UINT32 index) {
    jobPartAnnounce(block, index, jobPartRead(block, index));
}

// Asks the entry itself for its initial value, so a reset follows the model's definition and needs
// no second table of defaults here.
UINT8 jobPartInitial(ModelParams<UINT8>& block, UINT32 index) { return block[index].initial(); }

// The tone-generator bulk status off for a scope, and back on afterwards if it was on.
class JobPartTgiBulkPause {
public:
    // was_ is filled in the initialiser list, before the body switches the status off; read
    // afterwards, it would no longer tell the earlier state. A null tool makes the whole object do
    // nothing.
    explicit JobPartTgiBulkPause(ActionStateManagementTool* tool)
        : tool_(tool), was_(tool && tool->check(ActionStatus_Execut_SendTgiBulk)) {
        if (tool_) tool_->off(ActionStatus_Execut_SendTgiBulk);
    }
    // A copy would have its own destructor and could switch the status back on while the first
    // pause is still in force.
    JobPartTgiBulkPause(JobPartTgiBulkPause const&) = delete;
    JobPartTgiBulkPause& operator=(JobPartTgiBulkPause const&) = delete;
    ~JobPartTgiBulkPause() {
        // Restores only what was on at the start. With one pause inside another, the inner one
        // finds the status off and leaves it off, and the outer one turns it on again.
        if (tool_ && was_) tool_->on(ActionStatus_Execut_SendTgiBulk);
    }

private:
    // Borrowed and possibly null; it has to outlive the pause because the destructor calls it.
    ActionStateManagementTool* tool_;
    bool was_;
};

} // namespace

// ---- entry: a voice went to the instrument for a part --------------------------------------------

void JobTools::storeTgBulkVoice(UINT32 part, bool flag) {
    // Looks up the type of the live voice and hands over to the overload below. A missing multi, a
    // part beyond getPartSum or a missing voice ends the call before anything is sent.
    MultiParameterModel* multi = liveMulti();
    if (!multi || part >= multi->getPartSum()) return;
    VoiceParameterModel* voice = liveVoice(part);
    if (!voice) return;
    UINT8 type = 0;
    voice->common.type.get(type, false);
    storeTgBulkVoice(part, type, flag);
}

// Sends the voice first and then brings the part's settings into line, in one of three ways: voice
// state announces defaults, a multi being reflected announces the part's own values, and otherwise
// the voice's values are copied into the part.
void JobTools::storeTgBulkVoice(UINT32 part, UINT8 type, bool /*flag*/) {
    // Without send tools, or when the send returns 0, the part's settings and the knobs are left
    // alone, as they should follow only a voice that went out.
    if (!sendTools_ || sendTools_->storeTgBulkVoice(static_cast<UINT8>(part), type) == 0) return;
    if (isStateVoice()) {
        if (type == VoiceParameterModel::VoiceType_Normal)
            initPartParameterWithNormalVoiceChange(part);
        else if (type == VoiceParameterModel::VoiceType_Drum)
            initPartParameterWithDrumVoiceChange(part);
        // Runs for every voice type, so a type that is neither normal nor drum still gets its knob
        // values announced.
        initPhysicalControllerForVoiceMode(part);
        return;
    }
    // While a multi is being reflected, the copy branch would overwrite the part values that
    // belong to that multi with the voice's, so this branch only announces them.
    if (isStatusReflectMultiExecut()) {
        if (type == VoiceParameterModel::VoiceType_Normal)
            rewritePartParamWithNormalVoiceChange(part);
        else if (type == VoiceParameterModel::VoiceType_Drum)
            rewritePartParamWithDrumVoiceChange(part);
    } else {
        if (type == VoiceParameterModel::VoiceType_Normal)
            copyPartParamWithNormalVoiceChange(part);
        else if (type == VoiceParameterModel::VoiceType_Drum)
            copyPartParamWithDrumVoiceChange(part);
    }
    initPhysicalControllerForMultiMode(part);
}

// ---- voice state: the part takes the voice's defaults ----------------------------------------

void JobTools::initPartParameterWithNormalVoiceChange(UINT32 part) { initPartParameterWithVoiceChange(part, false); }

void JobTools::initPartParameterWithDrumVoiceChange(UINT32 part) { initPartParameterWithVoiceChange(part, true); }

// Announces a full set of part values without storing one of them: the part block in the model
// keeps its multi settings. Values the voice has are read from its common block, the others are
// constants.
void JobTools::initPartParameterWithVoiceChange(UINT32 part, bool drum) {
    MultiParameterModel* multi = liveMulti();
    if (!multi || part >= multi->parts.getElementCount()) return;
    VoiceParameterModel* voice = liveVoice(part);
    if (!voice) return;
    ModelParams<UINT8>& p = multi->parts[part].param8;
    ModelParams<UINT8>& v = voice->common.param8;
    auto fromVoice = [&v](UINT32 index) { return jobPartRead(v, index); };

    jobPartAnnounce(p, jobPartIdx::ReceiveChannel, static_cast<UINT8>(part));
    // A drum voice gets the fixed mode 1 whatever its common block holds; the portamento lines
    // below replace the voice's values with constants in the same way.
    jobPartAnnounce(p, jobPartIdx::PartMode, drum ? UINT8{1} : fromVoice(jobVoiceIdx::MonoPolyMode));
    jobPartAnnounce(p, jobPartIdx::VelocityLimitLow, 1);
    jobPartAnnounce(p, jobPartIdx::VelocityLimitHigh, 127);
    jobPartAnnounce(p, jobPartIdx::NoteLimitLow, 0);
    jobPartAnnounce(p, jobPartIdx::NoteLimitHigh, 127);
    jobPartAnnounce(p, jobPartIdx::PitchBendRangeUpper, fromVoice(jobVoiceIdx::PitchBendRangeUpper));
    jobPartAnnounce(p, jobPartIdx::PitchBendRangeLower, fromVoice(jobVoiceIdx::PitchBendRangeLower));
    jobPartAnnounce(p, jobPartIdx::VelocitySenseDepth, 64);
    jobPartAnnounce(p, jobPartIdx::VelocitySenseOffset, 64);
    jobPartAnnounce(p, jobPartIdx::Volume, 127);
    // The one constant here above 127; it still fits the UINT8 that an announce carries.
    jobPartAnnounce(p, jobPartIdx::Detune, 128);
    jobPartAnnounce(p, jobPartIdx::ReverbSend, fromVoice(jobVoiceIdx::ReverbSend));
    jobPartAnnounce(p, jobPartIdx::ChorusSend, fromVoice(jobVoiceIdx::ChorusSend));
    jobPartAnnounce(p, jobPartIdx::DryLevel, 127);
    // Only a drum voice announces a note shift. For a normal voice the part's note shift is not
    // announced at all.
    if (drum) jobPartAnnounce(p, jobPartIdx::NoteShift, 64);
    jobPartAnnounce(p, jobPartIdx::PortamentoSwitch, drum ? UINT8{0} : fromVoice(jobVoiceIdx::PortamentoSwitch));
    jobPartAnnounce(p, jobPartIdx::PortamentoTime, drum ? UINT8{64} : fromVoice(jobVoiceIdx::PortamentoTime));
    jobPartAnnounce(p, jobPartIdx::PortamentoMode, drum ? UINT8{0} : fromVoice(jobVoiceIdx::PortamentoMode));
    jobPartAnnounce(p, jobPartIdx::OutputSelect, drum ? UINT8{127} : UINT8{0});
    jobPartAnnounce(p, jobPartIdx::VoiceElementPan, 1);
    jobPartAnnounce(p, jobPartIdx::FegSustainLevel, 64);
}

// ---- multi state: the part copies the voice -----------------------------------------------------

void JobTools::copyPartParamWithNormalVoiceChange(UINT32 part) { copyPartParamWithVoiceChange(part, false); }

void JobTools::copyPartParamWithDrumVoiceChange(UINT32 part) { copyPartParamWithVoiceChange(part, true); }

// Works in two tiers: part mode and portamento always follow the voice, while pitch bend,
// envelopes, filter and note shift follow only when withVoice is 1. Unlike the voice state method
// above, this one writes into the part block.
void JobTools::copyPartParamWithVoiceChange(UINT32 part, bool drum) {
    MultiParameterModel* multi = liveMulti();
    if (!multi || part >= multi->parts.getElementCount()) return;
    VoiceParameterModel* voice = liveVoice(part);
    if (!voice) return;
    ModelParams<UINT8>& p = multi->parts[part].param8;
    ModelParams<UINT8>& v = voice->common.param8;
    // Takes the part index first and the voice index second, the reverse of the order in
    // JobPartCopyRow further down.
    auto copy = [&](UINT32 partIndex, UINT32 voiceIndex) { jobPartSet(p, partIndex, jobPartRead(v, voiceIndex)); };
    auto initial = [&](UINT32 partIndex) { jobPartSet(p, partIndex, jobPartInitial(p, partIndex)); };

    // A local copy, so the override below lasts for this call only. With ParamWithVoice 0,
    // VoiceWithArp 1 and a program change as current group, withVoice becomes 1 and the full set
    // is copied, but the part still holds 0 for the next voice change.
    UINT8 withVoice = jobPartRead(p, jobPartIdx::ParamWithVoice);
    // A program change the editor issued for a part that plays its voice with the
    // arpeggio brings the whole voice along.
    if (jobPartRead(p, jobPartIdx::VoiceWithArp) == 1 && currentGroupId() == GroupId_ProgramChange) withVoice = 1;

    // Applies to drum voices too: here the part takes the drum voice's own mode and portamento
    // values, not the constants announced in voice state.
    copy(jobPartIdx::PartMode, jobVoiceIdx::MonoPolyMode);
    copy(jobPartIdx::PortamentoSwitch, jobVoiceIdx::PortamentoSwitch);
    copy(jobPartIdx::PortamentoTime, jobVoiceIdx::PortamentoTime);
    copy(jobPartIdx::PortamentoMode, jobVoiceIdx::PortamentoMode);

    if (withVoice == 1) {
        copy(jobPartIdx::PitchBendRangeUpper, jobVoiceIdx::PitchBendRangeUpper);
        copy(jobPartIdx::PitchBendRangeLower, jobVoiceIdx::PitchBendRangeLower);
        copy(jobPartIdx::AegAttackTime, jobVoiceIdx::AegAttackTime);
        copy(jobPartIdx::AegDecayTime, jobVoiceIdx::AegDecayTime);
        if (drum) {
            // For a drum voice only attack and decay of the amplitude envelope come from the
            // voice. These parameters go back to their initial values, so nothing from the part's
            // previous voice remains in them.
            for (UINT32 index : {jobPartIdx::AegSustainLevel, jobPartIdx::AegReleaseTime, jobPartIdx::FegAttackTime,
                                 jobPartIdx::FegDecayTime, jobPartIdx::FegSustainLevel, jobPartIdx::FegReleaseTime, jobPartIdx::FegDepth})
                initial(index);
        } else {
            copy(jobPartIdx::AegSustainLevel, jobVoiceIdx::AegSustainLevel);
            copy(jobPartIdx::AegReleaseTime, jobVoiceIdx::AegReleaseTime);
            copy(jobPartIdx::FegAttackTime, jobVoiceIdx::FegAttackTime);
            copy(jobPartIdx::FegDecayTime, jobVoiceIdx::FegDecayTime);
            // The voice offers no value for this one, so it gets 64, the same value that the voice
            // state method announces.
            jobPartSet(p, jobPartIdx::FegSustainLevel, 64);
            copy(jobPartIdx::FegReleaseTime, jobVoiceIdx::FegReleaseTime);
            copy(jobPartIdx::FegDepth, jobVoiceIdx::FegDepth);
        }
        copy(jobPartIdx::FilterCutoff, jobVoiceIdx::CutoffFrequency);
        copy(jobPartIdx::FilterResonance, jobVoiceIdx::Resonance);
        if (drum)
            initial(jobPartIdx::NoteShift);
        else
            copy(jobPartIdx::NoteShift, jobVoiceIdx::NoteShift);
    }

    // Declared this late so that the sets above run with the bulk status unchanged; it covers only
    // the two announcements below and ends with the method.
    JobPartTgiBulkPause pause(actionState_);
    // Runs in the other direction: the part's send levels are announced at the voice's indexes.
    // The part keeps its own sends, and the voice's stored ones are not written. If the part has
    // chorus send 40 and the voice 10, 40 is announced and the voice still holds 10.
    jobPartAnnounce(v, jobVoiceIdx::ChorusSend, jobPartRead(p, jobPartIdx::ChorusSend));
    jobPartAnnounce(v, jobVoiceIdx::ReverbSend, jobPartRead(p, jobPartIdx::ReverbSend));
}

// ---- multi state while a multi is reflected: announce only -----------------------------------------

void JobTools::rewritePartParamWithNormalVoiceChange(UINT32 part) {
    // Both models stay as they are in this method; a missing multi, part or voice means that
    // nothing is announced.
    MultiParameterModel* multi = liveMulti();
    if (!multi || part >= multi->parts.getElementCount()) return;
    VoiceParameterModel* voice = liveVoice(part);
    if (!voice) return;
    ModelParams<UINT8>& p = multi->parts[part].param8;
    ModelParams<UINT8>& v = voice->common.param8;
    // These go out through the part block and before the pause begins, so the bulk status is still
    // as the caller left it.
    for (UINT32 index : {jobPartIdx::PartMode, jobPartIdx::PortamentoSwitch, jobPartIdx::PortamentoTime, jobPartIdx::PortamentoMode,
                         jobPartIdx::PitchBendRangeUpper, jobPartIdx::PitchBendRangeLower})
        jobPartAnnounceCurrent(p, index);
    JobPartTgiBulkPause pause(actionState_);
    // Index and value come from different blocks: the part's mode is announced at the voice's
    // MonoPolyMode position. The same mode has already gone out through the part block above.
    jobPartAnnounce(v, jobVoiceIdx::MonoPolyMode, jobPartRead(p, jobPartIdx::PartMode));
    jobPartAnnounce(v, jobVoiceIdx::ChorusSend, jobPartRead(p, jobPartIdx::ChorusSend));
    jobPartAnnounce(v, jobVoiceIdx::ReverbSend, jobPartRead(p, jobPartIdx::ReverbSend));
}

// Shorter than the normal version: for a drum voice the part mode and portamento values are not
// announced, and the voice block gets only the two sends.
void JobTools::rewritePartParamWithDrumVoiceChange(UINT32 part) {
    MultiParameterModel* multi = liveMulti();
    if (!multi || part >= multi->parts.getElementCount()) return;
    VoiceParameterModel* voice = liveVoice(part);
    if (!voice) return;
    ModelParams<UINT8>& p = multi->parts[part].param8;
    ModelParams<UINT8>& v = voice->common.param8;
    jobPartAnnounceCurrent(p, jobPartIdx::PitchBendRangeUpper);
    jobPartAnnounceCurrent(p, jobPartIdx::PitchBendRangeLower);
    JobPartTgiBulkPause pause(actionState_);
    jobPartAnnounce(v, jobVoiceIdx::ReverbSend, jobPartRead(p, jobPartIdx::ReverbSend));
    jobPartAnnounce(v, jobVoiceIdx::ChorusSend, jobPartRead(p, jobPartIdx::ChorusSend));
}

// ---- a part's voice is stored: the voice takes the part's settings ---------------------------------

namespace {

// The destination comes first, as these rows are used for storing into the voice. Both fields have
// the same type, so a swapped pair would compile and copy between the wrong positions.
struct JobPartCopyRow {
    UINT32 voiceIndex;
    UINT32 partIndex;
};

// The reverse of the full copy for a normal voice: the row for NoteShift reads part position 17
// and writes voice position 6. The filter envelope's sustain level has no voice position, and the
// reverb and chorus sends are not carried into the voice. A parameter added to one direction
// usually needs its row here too.
constexpr JobPartCopyRow jobPartNormalStoreRows[] = {
    {jobVoiceIdx::MonoPolyMode, jobPartIdx::PartMode},
    {jobVoiceIdx::PortamentoSwitch, jobPartIdx::PortamentoSwitch},
    {jobVoiceIdx::PortamentoTime, jobPartIdx::PortamentoTime},
    {jobVoiceIdx::PortamentoMode, jobPartIdx::PortamentoMode},
    {jobVoiceIdx::PitchBendRangeUpper, jobPartIdx::PitchBendRangeUpper},
    {jobVoiceIdx::PitchBendRangeLower, jobPartIdx::PitchBendRangeLower},
    {jobVoiceIdx::AegAttackTime, jobPartIdx::AegAttackTime},
    {jobVoiceIdx::AegDecayTime, jobPartIdx::AegDecayTime},
    {jobVoiceIdx::AegSustainLevel, jobPartIdx::AegSustainLevel},
    {jobVoiceIdx::AegReleaseTime, jobPartIdx::AegReleaseTime},
    {jobVoiceIdx::FegAttackTime, jobPartIdx::FegAttackTime},
    {jobVoiceIdx::FegDecayTime, jobPartIdx::FegDecayTime},
    {jobVoiceIdx::FegReleaseTime, jobPartIdx::FegReleaseTime},
    {jobVoiceIdx::FegDepth, jobPartIdx::FegDepth},
    {jobVoiceIdx::CutoffFrequency, jobPartIdx::FilterCutoff},
    {jobVoiceIdx::Resonance, jobPartIdx::FilterResonance},
    {jobVoiceIdx::NoteShift, jobPartIdx::NoteShift},
};

// Leaves out the parameters that the copy direction resets to initial values for a drum voice,
// such as AegReleaseTime and NoteShift. The part never took them from the voice, so storing them
// would replace the voice's own values with unrelated ones.
constexpr JobPartCopyRow jobPartDrumStoreRows[] = {
    {jobVoiceIdx::MonoPolyMode, jobPartIdx::PartMode},
    {jobVoiceIdx::PortamentoSwitch, jobPartIdx::PortamentoSwitch},
    {jobVoiceIdx::PortamentoTime, jobPartIdx::PortamentoTime},
    {jobVoiceIdx::PortamentoMode, jobPartIdx::PortamentoMode},
    {jobVoiceIdx::PitchBendRangeUpper, jobPartIdx::PitchBendRangeUpper},
    {jobVoiceIdx::PitchBendRangeLower, jobPartIdx::PitchBendRangeLower},
    {jobVoiceIdx::AegAttackTime, jobPartIdx::AegAttackTime},
    {jobVoiceIdx::AegDecayTime, jobPartIdx::AegDecayTime},
    {jobVoiceIdx::CutoffFrequency, jobPartIdx::FilterCutoff},
    {jobVoiceIdx::Resonance, jobPartIdx::FilterResonance},
};

// The table is taken by reference to an array, so its length N comes from the type and a table can
// grow without a count to maintain.
template <std::size_t N>
void jobPartCopyToVoice(MultiParameterModel* multi, VoiceParameterModel* voice, UINT32 part,
                        JobPartCopyRow const (&rows)[N]) {
    // The callers pass the results of liveMulti and liveVoice straight in, so the null tests for
    // both are made here, together with the part range.
    if (!multi || !voice || part >= multi->parts.getElementCount()) return;
    ModelParams<UINT8>& p = multi->parts[part].param8;
    ModelParams<UINT8>& v = voice->common.param8;
    // Writes into the live voice, so this has to run before that voice is saved if the part's
    // settings are to be saved with it.
    for (JobPartCopyRow const& row : rows) jobPartSet(v, row.voiceIndex, jobPartRead(p, row.partIndex));
}

} // namespace

// Only the voice lookup is masked to 0 to 15. The full part number indexes the multi's parts and
// is tested against their count in jobPartCopyToVoice.
void JobTools::copyPartParamWithNormalVoiceStore(UINT32 part) {
    jobPartCopyToVoice(liveMulti(), liveVoice(part & 15), part, jobPartNormalStoreRows);
}

void JobTools::copyPartParamWithDrumVoiceStore(UINT32 part) {
    jobPartCopyToVoice(liveMulti(), liveVoice(part & 15), part, jobPartDrumStoreRows);
}

// ---- physical controllers ---------------------------------------------------------------------------

void JobTools::initPhysicalControllerForVoiceMode(UINT32 part) {
    // The knob values in voice state belong to the voice, so they are read from the common block
    // of the part's voice; in multi state the method below reads them from the multi.
    VoiceParameterModel* voice = liveVoice(part & 15);
    if (!voice) return;
    // The scope needs a reference to the tool, so it is held in an optional and built only if
    // there is one. It must be declared before the announcements and in the method's own block, so
    // that it lasts over both.
    std::optional<ActionStateScope> status;
    if (actionState_) status.emplace(*actionState_, ActionStatus_Execut_AsgnValFromPC);
    jobPartAnnounceCurrent(voice->common.param8, jobVoiceIdx::AssignableKnob1Value);
    jobPartAnnounceCurrent(voice->common.param8, jobVoiceIdx::AssignableKnob2Value);
}

// The part is ignored because the multi has one pair of knob values in its common block, shared by
// its parts.
void JobTools::initPhysicalControllerForMultiMode(UINT32 /*part*/) {
    MultiParameterModel* multi = liveMulti();
    if (!multi) return;
    std::optional<ActionStateScope> status;
    if (actionState_) status.emplace(*actionState_, ActionStatus_Execut_AsgnValFromPC);
    jobPartAnnounceCurrent(multi->common.param8, jobPartMultiKnob1Value);
    jobPartAnnounceCurrent(multi->common.param8, jobPartMultiKnob2Value);
}

// ---- controller reset ----------------------------------------------------------------------------------

void JobTools::changeoverControllerReset(UINT32 part, bool keep) {
    // Created before the first return, so it is in force for every path through this method,
    // including the resets at the end.
    OutputMidiSuspension suspension(*this, GroupId_Derived);
    SystemParameterModel* system = coreModel_ ? coreModel_->system() : nullptr;
    if (!system) return;
    ModelParams<UINT8>& block = system->system.param8;
    // With keep, the stored setting is announced and no controller is reset. Without it, 1 is
    // announced in place of the stored value, which stays in the model: with 0 stored, the
    // instrument is told 1 and a later call with keep announces 0 again.
    if (keep) {
        jobPartAnnounceCurrent(block, jobPartSystemControllerReset);
        return;
    }
    jobPartAnnounce(block, jobPartSystemControllerReset, 1);
    // The reset goes out after the setting has been announced; without send tools it is skipped,
    // but the assignable switches are still turned off.
    if (sendTools_) sendTools_->sendCtrlChangeReset(static_cast<UINT8>(part));
    turnoffAssignableFuncSwitch(part);
}

// The form without a part number: it takes the same two paths but calls the send and switch
// methods without a part. It opens no output suspension of its own, unlike the overload above.
void JobTools::changeoverControllerReset(bool keep) {
    SystemParameterModel* system = coreModel_ ? coreModel_->system() : nullptr;
    if (!system) return;
    ModelParams<UINT8>& block = system->system.param8;
    if (keep) {
        jobPartAnnounceCurrent(block, jobPartSystemControllerReset);
        return;
    }
    // Here too the 1 is only announced, so the user's stored setting is not lost through a
    // changeover.
    jobPartAnnounce(block, jobPartSystemControllerReset, 1);
    if (sendTools_) sendTools_->sendCtrlChangeReset();
    turnoffAssignableFuncSwitch();
}

} // namespace CMA_tollan
