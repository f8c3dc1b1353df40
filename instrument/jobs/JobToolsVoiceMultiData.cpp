// Voice and multi content data: the block format, the search heads, whole voices
// and multis written from and read into temporary models, their load, store and
// reflect, and the one-block operations on the live model that the voice and multi
// jobs apply, skip or initialise block by block.
#include "instrument/jobs/ContentDataBlocks.h"
#include "instrument/jobs/JobTools.h"

#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "instrument/controller/ChangeUpdaters.h"
#include "instrument/controller/CoreModel.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/controller/TemporaryCoreModel.h"
#include "instrument/jobs/JobResults.h"
#include "instrument/jobs/MultiJobs.h"
#include "instrument/jobs/VoiceJobs.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/events/MemoryHolder.h"
#include "services/events/UDebug.h"
#include "services/model/ModelDefs.h"
#include "services/model/ModelParameters.h"
#include "services/model/ModelPart.h"
#include "services/statemachine/StateTypes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

namespace CMA_tollan {

// ---- the block format --------------------------------------------------------------------------

namespace contentdata {

// Moves voices and multis between models and a byte stream, where a block is a size word followed
// by its memory image and a count word can precede a group. The writers fix an order that the
// readers and search layouts have to match. Readers accept an image only at exactly the node's
// size, while scope guards hold back corrections and type defaults. A store sends the stream to a
// content file; a reflect recalls it into the live model. The skip and initialise methods renew
// single live blocks without taking over stored values.
bool writeBlock(ContSrv_tollan::Data& data, ModelSrv_tollan::ModelPart& part, UINT32& size) {
    size = 0;
    void* image = part.createMemoryImage(size, nullptr, ModelSrv_tollan::ModelPartIndex_All);
    // A size without its bytes would shift every later block: all or nothing.
    bool const written = image && data.write(size) == 1 &&
                         (size == 0 || data.write(static_cast<UINT8 const*>(image), size) == size);
    // Reached on success and on failure alike, so the image is released in both cases.
    ModelSrv_tollan::ModelPart::destroyMemoryImage(image);
    return written;
}

bool writeCount(ContSrv_tollan::Data& data, UINT32 count) {
    return data.write(count) == 1;
}

// The caller's count changes only after a complete word has been read. The value is not judged
// here: each user has to compare it with its own bound before looping over it.
UINT32 readCount(ContSrv_tollan::Data& data, UINT32& count) {
    UINT32 word = 0;
    if (data.read(&word) != 1) return Read_CutShort;
    count = word;
    return Read_Done;
}

// Checks the remaining data first and the expected size second. With 10 bytes left after the word,
// a size of 40 is cut short even if 40 was expected, while a size of 8 against an expected 12 is
// not acceptable. On refusal the offset goes back to the size word and the caller's size stays as
// it was.
UINT32 readBlockSize(ContSrv_tollan::Data& data, UINT32 expected, UINT32& size) {
    UINT32 const at = data.tell();
    UINT32 word = 0;
    if (data.read(&word) != 1) return Read_CutShort;
    UINT32 result = Read_Done;
    if (word > data.getRestSize())
        result = Read_CutShort;
    else if (word != expected)
        result = Read_NotAcceptable;
    if (result != Read_Done) {
        UDEBUG_LOCATION();
        // Printed before the offset is moved back, so the number of bytes left is counted from
        // behind the size word.
        UDebug::dumpError(
            "contentdata::readBlockSize:: block refused at offset [%u] / size [%u] left [%u] need [%u]\n", at,
            word, data.getRestSize(), expected);
        data.seek(static_cast<SINT32>(at), 0);
        return result;
    }
    size = word;
    return Read_Done;
}

// The stored size must equal the node's memory size, so an image from a node of other dimensions
// is refused before the model is touched. The image is taken straight from the data's own buffer.
// On success the offset stands behind the block, at the next size or count word.
UINT32 readBlock(ContSrv_tollan::Data& data, ModelSrv_tollan::ModelPart& part, UINT32& size) {
    UINT32 const r = readBlockSize(data, part.getMemorySize(ModelSrv_tollan::ModelPartIndex_All), size);
    if (r != Read_Done) return r;
    // The image is stored before the offset moves on: nothing the store sets off
    // reaches this buffer.
    part.setMemoryImage(data.convertToPointer(data.tell()), size, true, ModelSrv_tollan::ModelPartIndex_All);
    // Mode 1 moves relative to the current offset; the restoring seeks use mode 0 with an offset
    // counted from the start.
    data.seek(static_cast<SINT32>(size), 1);
    return Read_Done;
}

// Needs no node, so it can step over blocks the model has no place for. The size only has to fit
// the remaining data: a word of 12 moves the offset 16 bytes in total, a word of 0 moves it past
// the word alone. When the block does not fit, the offset returns to the size word.
UINT32 skipBlock(ContSrv_tollan::Data& data, UINT32& size) {
    UINT32 const at = data.tell();
    UINT32 word = 0;
    if (data.read(&word) != 1) return Read_CutShort;
    if (word > data.getRestSize()) {
        data.seek(static_cast<SINT32>(at), 0);
        return Read_CutShort;
    }
    size = word;
    data.seek(static_cast<SINT32>(word), 1);
    return Read_Done;
}

// Walks the layout from the start of the data and stops with the offset on the wanted block's size
// word, ready for readBlock() or skipBlock(). Earlier blocks are skipped by their stored sizes, so
// no model is needed. The index matters only for a group row. On failure the offset stays where
// the walk ended, so a caller that wants to go on has to save and restore it.
bool SearchHead::seek(ContSrv_tollan::Data& data, UINT32 position, UINT32 index) const {
    if (data.seek(static_cast<SINT32>(DataStart), 0) != 0) return false;
    UINT32 count = 0;
    UINT32 size = 0;
    for (UINT32 r = 0; r < rowSum_; ++r) {
        LayoutRow const& row = rows_[r];
        switch (row.step) {
        case LayoutStep::Block:
            if (row.position == position) return true;
            if (skipBlock(data, size) != Read_Done) return false;
            break;
        case LayoutStep::Count:
            // A count above countMax_ ends the search before it can drive a group loop.
            if (readCount(data, count) != Read_Done || count > countMax_) return false;
            break;
        case LayoutStep::Group: {
            // A fixed sum takes precedence over the count. The count keeps its value until the
            // next count row, so several groups can share one count word, as the multi parts and
            // the arpeggio parts do in the written data.
            UINT32 const n = row.fixedSum ? row.fixedSum : count;
            bool const here = row.position == position;
            // Valid indices run from 0 to n - 1. In a group of 4, index 2 skips two blocks and
            // stops at the third, while index 4 is refused.
            if (here && index >= n) return false;
            UINT32 const steps = here ? index : n;
            for (UINT32 i = 0; i < steps; ++i)
                if (skipBlock(data, size) != Read_Done) return false;
            if (here) return true;
            break;
        }
        }
    }
    // Reached when no row of the layout carries the wanted position.
    return false;
}

} // namespace contentdata

namespace {

using ContSrv_tollan::Data;
using ModelSrv_tollan::ModelPartIndex_All;
namespace vmb = contentdata;

using EffectSpec16 = ModelSrv_tollan::ParameterSpecInterface<UINT16>;

// Used in two ways: as the highest part accepted, and as a mask for live voices. As a mask it
// folds the part into 0 to 15, so 17 becomes 1.
constexpr UINT32 voiceMultiPartLast = 15;
// An index into a multi part's 8-bit block. In the multi and demo states the voice recall reads
// the arpeggio part block when the value there is 1.
constexpr UINT32 voiceMultiParamWithVoice = 18;
// Caps the insertion units handled one by one. Together with the voice insertion's own effect spec
// they fill the three slots of VoiceMultiTypeInitOff, so raising this means widening that guard.
constexpr UINT32 voiceMultiInsertionUnitSum = 2;
// This index belongs to the element's 8-bit block, the wave number below to its 16-bit block.
// Together they are the values kept when an element is initialised without its wave.
constexpr UINT32 voiceMultiElementWaveSelect = 1;
constexpr UINT32 voiceMultiElementWaveNumber = 0;

// A fresh buffer for one pass through a whole voice or multi. The byte order is set before the
// first word goes in, because the size and count words depend on it.
std::unique_ptr<Data> voiceMultiBuffer() {
    auto data = std::make_unique<Data>(ContSrv_tollan::OpenMode_Write, JobTools::CompareBufferSize);
    data->setEndian(JobTools::ByteOrderMark);
    return data;
}

// Initialisation at a type change off for up to three effect specs, for a scope:
// a stored type comes with its stored parameters, which the type's defaults must
// not replace.
class VoiceMultiTypeInitOff {
public:
    // Empty slots are allowed, so a caller can pass null for an insertion unit the model does not
    // have.
    VoiceMultiTypeInitOff(EffectSpec16* a, EffectSpec16* b = nullptr, EffectSpec16* c = nullptr)
        : specs_{a, b, c} {
        for (EffectSpec16* s : specs_)
            if (s) s->enableInitAtChangeType(false);
    }
    // Switches the initialisation on without looking at what it was before. Two scopes over the
    // same spec must therefore not nest: the inner one would end the protection of the outer one.
    ~VoiceMultiTypeInitOff() {
        for (EffectSpec16* s : specs_)
            if (s) s->enableInitAtChangeType(true);
    }
    VoiceMultiTypeInitOff(VoiceMultiTypeInitOff const&) = delete;
    VoiceMultiTypeInitOff& operator=(VoiceMultiTypeInitOff const&) = delete;

private:
    std::array<EffectSpec16*, 3> specs_;
};

// A block's exceptional correction off for a scope: stored values are taken as
// they are, not corrected one against another while they arrive.
class VoiceMultiCorrectionOff {
public:
    explicit VoiceMultiCorrectionOff(CorrectableParam8& block) : block_(block) {
        block_.changeCorrectType(false);
    }
    // Turns the correction on rather than restoring an earlier setting, so scopes on one block
    // must not overlap.
    ~VoiceMultiCorrectionOff() { block_.changeCorrectType(true); }
    VoiceMultiCorrectionOff(VoiceMultiCorrectionOff const&) = delete;
    VoiceMultiCorrectionOff& operator=(VoiceMultiCorrectionOff const&) = delete;

private:
    CorrectableParam8& block_;
};

// The voice-type rule of one or two core models off for a scope: a stored voice
// brings its own element count with its type.
class VoiceMultiVoiceTypeRuleOff {
public:
    // When both arguments name the same model, the second is dropped and the rule is switched once
    // each way. Null models are passed over, so a missing live model does no harm here.
    VoiceMultiVoiceTypeRuleOff(CoreModel* a, CoreModel* b = nullptr) : a_(a), b_(b == a ? nullptr : b) {
        if (a_) a_->enableVoiceTypeChange(false);
        if (b_) b_->enableVoiceTypeChange(false);
    }
    ~VoiceMultiVoiceTypeRuleOff() {
        if (b_) b_->enableVoiceTypeChange(true);
        if (a_) a_->enableVoiceTypeChange(true);
    }
    VoiceMultiVoiceTypeRuleOff(VoiceMultiVoiceTypeRuleOff const&) = delete;
    VoiceMultiVoiceTypeRuleOff& operator=(VoiceMultiVoiceTypeRuleOff const&) = delete;

private:
    CoreModel* a_;
    CoreModel* b_;
};

// "Reflect" of the arpeggio common flags on while the arpeggio common block arrives.
class VoiceMultiArpeggioReflect {
public:
    // The flag is 1 from construction to destruction, and so it falls back to 0 on early returns
    // as well. Keep the scope around the arpeggio reads or announcements it is meant for.
    explicit VoiceMultiArpeggioReflect(ArpeggioParameterModel& arpeggio) : arpeggio_(arpeggio) { set(1); }
    ~VoiceMultiArpeggioReflect() { set(0); }
    VoiceMultiArpeggioReflect(VoiceMultiArpeggioReflect const&) = delete;
    VoiceMultiArpeggioReflect& operator=(VoiceMultiArpeggioReflect const&) = delete;

private:
    void set(UINT8 v) {
        arpeggio_.commonFlag.param8.set(v, ArpeggioParameterModel::Index_FlagReflect, false);
    }
    ArpeggioParameterModel& arpeggio_;
};

// The waveform change and the element correction of the live core model off.
class VoiceMultiWaveformRulesOff {
public:
    // Keeps part and element so that the destructor ends the scope with the same arguments it
    // began with.
    VoiceMultiWaveformRulesOff(JobTools& tools, UINT32 part, UINT32 element)
        : tools_(tools), part_(part), element_(element) {
        tools_.enableWaveformChangeFromParamUpdate(part_, element_, false);
    }
    ~VoiceMultiWaveformRulesOff() { tools_.enableWaveformChangeFromParamUpdate(part_, element_, true); }
    VoiceMultiWaveformRulesOff(VoiceMultiWaveformRulesOff const&) = delete;
    VoiceMultiWaveformRulesOff& operator=(VoiceMultiWaveformRulesOff const&) = delete;

private:
    JobTools& tools_;
    UINT32 part_;
    UINT32 element_;
};

// One action status of the job tools on for a scope (when asked to).
class VoiceMultiStatus {
public:
    using Change = void (JobTools::*)(bool);
    // Takes the status as a pointer to one of the tools' change methods, so one class serves them
    // all. With active = false the guard does nothing. The choice is kept in active_, so the end
    // matches the beginning even if the state that decided it has changed in between.
    VoiceMultiStatus(JobTools& tools, Change change, bool active = true)
        : tools_(tools), change_(change), active_(active) {
        if (active_) (tools_.*change_)(true);
    }
    ~VoiceMultiStatus() {
        if (active_) (tools_.*change_)(false);
    }
    VoiceMultiStatus(VoiceMultiStatus const&) = delete;
    VoiceMultiStatus& operator=(VoiceMultiStatus const&) = delete;

private:
    JobTools& tools_;
    Change change_;
    bool active_;
};

// Sends the initialise event from the block's root. The readers call it after the image is stored
// and type initialisation is on again.
void voiceMultiInitialize(ModelSrv_tollan::ModelParameters<UINT16>& block) {
    block.sendInitialize(block.getRoot());
}

// An effect node (reverb, chorus, master effect) with its type initialisation off
// during the image and its initialise event after it.
template <class Node> UINT32 voiceMultiReadEffectNode(Data& data, Node& node, UINT32& size) {
    UINT32 r = vmb::Read_Done;
    {
        // The guard's scope closes before the initialise event is sent, so the event runs with
        // type initialisation on again. Merging the two scopes would change that.
        VoiceMultiTypeInitOff off(&node.spec16);
        r = vmb::readBlock(data, node, size);
    }
    // A refused image sends no event, since the node still holds its earlier values.
    if (r == vmb::Read_Done) voiceMultiInitialize(node.param16);
    return r;
}

// Both the guard slots and the event loop use this number, so a node with a single block leaves
// the second slot empty and gets one event.
UINT32 voiceMultiUnitSum(MultiParameterModel::InsertionNode::Blocks& blocks) {
    return std::min(blocks.getElementCount(), voiceMultiInsertionUnitSum);
}

// The insertion node arrives as one image that covers its units. Type initialisation therefore has
// to be off for the units together before the read, and each unit gets its own event after it.
UINT32 voiceMultiReadMultiInsertion(Data& data, MultiParameterModel::InsertionNode& node, UINT32& size) {
    UINT32 const units = voiceMultiUnitSum(node.blocks);
    UINT32 r = vmb::Read_Done;
    {
        VoiceMultiTypeInitOff off(units > 0 ? &node.blocks[0].spec16 : nullptr,
                                  units > 1 ? &node.blocks[1].spec16 : nullptr);
        r = vmb::readBlock(data, node, size);
    }
    if (r != vmb::Read_Done) return r;
    for (UINT32 u = 0; u < units; ++u)
        voiceMultiInitialize(node.blocks[u].param16);
    return r;
}

// Differs from the multi insertion in that the node has an effect type and parameters of its own
// beside its units. They take the third guard slot and one more initialise event, sent after those
// of the units.
UINT32 voiceMultiReadVoiceInsertion(Data& data, VoiceParameterModel::InsertionNode& node, UINT32& size) {
    UINT32 const units = std::min(node.blocks.getElementCount(), voiceMultiInsertionUnitSum);
    UINT32 r = vmb::Read_Done;
    {
        VoiceMultiTypeInitOff off(units > 0 ? &node.blocks[0].spec16 : nullptr,
                                  units > 1 ? &node.blocks[1].spec16 : nullptr, &node.spec16);
        r = vmb::readBlock(data, node, size);
    }
    if (r != vmb::Read_Done) return r;
    for (UINT32 u = 0; u < units; ++u)
        voiceMultiInitialize(node.blocks[u].param16);
    voiceMultiInitialize(node.param16);
    return r;
}

// A refused read leaves through the guard too, so the correction is on again whatever the result.
UINT32 voiceMultiReadMasterEq(Data& data, MasterEqNode& node, UINT32& size) {
    VoiceMultiCorrectionOff off(node.param8);
    return vmb::readBlock(data, node, size);
}

// Serves temporary models. The live recall reads its elements itself, because it also has to hold
// back the waveform rules of the core model.
UINT32 voiceMultiReadElement(Data& data, VoiceParameterModel::ElementNode& node, UINT32& size) {
    VoiceMultiCorrectionOff off(node.param8);
    return vmb::readBlock(data, node, size);
}

// The count word of a group, refused above what the model holds.
UINT32 voiceMultiReadBoundedCount(Data& data, UINT32 bound, UINT32& count) {
    UINT32 n = 0;
    UINT32 const r = vmb::readCount(data, n);
    if (r != vmb::Read_Done) return r;
    // A count equal to the bound is accepted. A refused count leaves the caller's variable alone,
    // but the word itself has been read and the offset is not moved back.
    if (n > bound) {
        UDEBUG_LOCATION();
        UDebug::dumpError("JobTools:: content data count [%u] above [%u].\n", n, bound);
        return vmb::Read_NotAcceptable;
    }
    count = n;
    return vmb::Read_Done;
}

// One count drives both the multi parts and the arpeggio parts, so the smallest of the three
// limits applies. With 16 multi parts and 8 arpeggio parts, no more than 8 can be written or read.
UINT32 voiceMultiPartBound(MultiParameterModel& multi, ArpeggioParameterModel& arpeggio) {
    return std::min({vmb::PartSumMax, multi.parts.getElementCount(), arpeggio.parts.getElementCount()});
}

// Keeps element loops inside both the format's limit and the voice model's array.
UINT32 voiceMultiElementBound(VoiceParameterModel& voice) {
    return std::min(vmb::ElementSumMax, voice.elements.getElementCount());
}

// The value starts at 0, which is also the answer if get() writes nothing. Callers cannot tell the
// two apart.
UINT8 voiceMultiRead8(ModelParams<UINT8>& block, UINT32 index) {
    UINT8 v = 0;
    block.get(v, index, false);
    return v;
}

// Gives the type that audition.initialize() needs. Call it after the common block is in place,
// since that is where the type comes from.
UINT8 voiceMultiVoiceType(VoiceParameterModel& voice) {
    UINT8 type = 0;
    voice.common.type.get(type, false);
    return type;
}

// The buffer has one character more than the name can hold and is terminated by hand, so a name
// that fills all N characters still ends properly.
template <UINT32 N, class Leaf> std::string voiceMultiReadName(Leaf& leaf) {
    char text[N + 1] = {};
    leaf.getFromServer(text, ModelPartIndex_All, leaf.getRoot(), false);
    text[N] = 0;
    return std::string(text);
}

// Every value of a block handed to its updaters again, as if it had just been set;
// with askSpec only the values the block's spec lets through.
template <class T> void voiceMultiAnnounce(ModelParams<T>& block, bool askSpec) {
    // No value is changed: each one is read and passed to callUpdater() in index order. A block
    // without a spec is announced in full even with askSpec, and a value that cannot be read is
    // passed over.
    auto* spec = block.getSpecification();
    UINT32 const n = block.getElementSum();
    for (UINT32 i = 0; i < n; ++i) {
        if (askSpec && spec && !spec->isEnableUpdate(i)) continue;
        T value{};
        if (block.get(value, i, false) != ModelSrv_tollan::ModelResult_Done) continue;
        block.callUpdater(value, i);
    }
}

// An effect block announced with its type initialisation off, then its initialise event.
void voiceMultiAnnounceEffect(ModelParams<UINT16>& block, EffectSpec16& spec) {
    {
        // Announcing the type would otherwise trigger its defaults and replace the live parameters
        // that are still to be announced. The event follows once the guard has ended, as in the
        // readers.
        VoiceMultiTypeInitOff off(&spec);
        voiceMultiAnnounce(block, true);
    }
    voiceMultiInitialize(block);
}

} // namespace

// ---- positioning ---------------------------------------------------------------------------------

UINT32 JobTools::multiSearchHead(Data* data, SearchPos position, UINT32 index) {
    // Answers 1 when the block was found and 0 for missing data or a failed search. After 1 the
    // offset stands on the block's size word.
    if (!data) return 0;
    return vmb::SearchHead::multi().seek(*data, position, index) ? 1 : 0;
}

UINT32 JobTools::voiceSearchHead(Data* data, SearchPos position, UINT32 index) {
    if (!data) return 0;
    return vmb::SearchHead::voice().seek(*data, position, index) ? 1 : 0;
}

// ---- whole multi and voice, with a temporary model -----------------------------------------------

UINT32 JobTools::serializeMultiDataFromTemporaryModel(TemporaryCoreModel* model, Data* data, UINT32 partSum) {
    // Both refusals happen before the first byte is written, so a refused call leaves the data
    // untouched. The caller chooses how many parts go in: a partSum of 4 gives four multi part
    // blocks and, after the audio inputs and the arpeggio common block, four arpeggio part blocks.
    if (!model || !data) return JobResult_Failed;
    MultiParameterModel& multi = *model->multi();
    ArpeggioParameterModel& arpeggio = *model->arpeggio();
    // The data must read back into a model of these dimensions.
    if (partSum > voiceMultiPartBound(multi, arpeggio) ||
        multi.audioInputParts.getElementCount() < vmb::AudioInputPartSum)
        return JobResult_NotAcceptable;
    // A block whose size word cannot be written is left out; the rest still goes.
    vmb::writeBlock(*data, multi.common, blockSize_);
    vmb::writeBlock(*data, multi.reverb, blockSize_);
    vmb::writeBlock(*data, multi.chorus, blockSize_);
    vmb::writeBlock(*data, multi.insertion, blockSize_);
    vmb::writeBlock(*data, multi.masterEq, blockSize_);
    vmb::writeBlock(*data, multi.masterEffect, blockSize_);
    // The only count word in multi data. The arpeggio part group further down relies on it and the
    // audio input group has a fixed size, so neither writes a count.
    vmb::writeCount(*data, partSum);
    for (UINT32 p = 0; p < partSum; ++p)
        vmb::writeBlock(*data, multi.parts[p], blockSize_);
    for (UINT32 a = 0; a < vmb::AudioInputPartSum; ++a)
        vmb::writeBlock(*data, multi.audioInputParts[a], blockSize_);
    vmb::writeBlock(*data, arpeggio.common, blockSize_);
    for (UINT32 p = 0; p < partSum; ++p)
        vmb::writeBlock(*data, arpeggio.parts[p], blockSize_);
    // Leaves the data ready to be read from its beginning by whoever gets it next.
    data->rewind();
    return JobResult_Done;
}

// Reads in the order the serialiser writes; the first refused block ends the reading and its
// result is returned. Blocks read before that stay in the model, so after a failure it holds a
// mixture and should be discarded or initialised. partSum is set as soon as the count has been
// accepted, which can be before a later failure.
UINT32 JobTools::deserializeMultiDataToTemporaryModel(TemporaryCoreModel* model, Data* data,
                                                      UINT32& partSum) {
    if (!model || !data) return JobResult_Failed;
    MultiParameterModel& multi = *model->multi();
    ArpeggioParameterModel& arpeggio = *model->arpeggio();
    UINT32 r = vmb::readBlock(*data, multi.common, blockSize_);
    if (r == vmb::Read_Done) r = voiceMultiReadEffectNode(*data, multi.reverb, blockSize_);
    if (r == vmb::Read_Done) r = voiceMultiReadEffectNode(*data, multi.chorus, blockSize_);
    if (r == vmb::Read_Done) r = voiceMultiReadMultiInsertion(*data, multi.insertion, blockSize_);
    if (r == vmb::Read_Done) r = voiceMultiReadMasterEq(*data, multi.masterEq, blockSize_);
    if (r == vmb::Read_Done) r = voiceMultiReadEffectNode(*data, multi.masterEffect, blockSize_);
    UINT32 n = 0;
    // The bound comes from this model, not from the one that wrote the data, so data with more
    // parts than this model holds is refused as a whole.
    if (r == vmb::Read_Done) r = voiceMultiReadBoundedCount(*data, voiceMultiPartBound(multi, arpeggio), n);
    if (r != vmb::Read_Done) return r;
    partSum = n;
    for (UINT32 p = 0; p < n; ++p) {
        r = vmb::readBlock(*data, multi.parts[p], blockSize_);
        if (r != vmb::Read_Done) return r;
    }
    // The data holds a fixed number of audio input blocks. Where the model has fewer, the surplus
    // is stepped over; otherwise the arpeggio blocks would be read from the wrong offset.
    UINT32 const audioInputs = multi.audioInputParts.getElementCount();
    for (UINT32 a = 0; a < vmb::AudioInputPartSum; ++a) {
        r = a < audioInputs ? vmb::readBlock(*data, multi.audioInputParts[a], blockSize_)
                            : vmb::skipBlock(*data, blockSize_);
        if (r != vmb::Read_Done) return r;
    }
    {
        // The reflect flag covers the arpeggio common block alone and is 0 again before the part
        // blocks are read.
        VoiceMultiArpeggioReflect reflect(arpeggio);
        r = vmb::readBlock(*data, arpeggio.common, blockSize_);
    }
    if (r != vmb::Read_Done) return r;
    for (UINT32 p = 0; p < n; ++p) {
        r = vmb::readBlock(*data, arpeggio.parts[p], blockSize_);
        if (r != vmb::Read_Done) return r;
    }
    return JobResult_Done;
}

// A voice is gathered from three models: the voice itself, the effects and this part's EQ from the
// multi, and the common and part blocks from the arpeggio. Parts above 15 fail, and a part that
// the multi or arpeggio model lacks is not acceptable; both are decided before anything is
// written.
UINT32 JobTools::serializeVoiceDataFromTemporaryModel(TemporaryCoreModel* model, Data* data, UINT32 part) {
    if (!model || !data || part > voiceMultiPartLast) return JobResult_Failed;
    VoiceParameterModel& voice = *model->voice(part);
    MultiParameterModel& multi = *model->multi();
    ArpeggioParameterModel& arpeggio = *model->arpeggio();
    if (part >= multi.parts.getElementCount() || part >= arpeggio.parts.getElementCount())
        return JobResult_NotAcceptable;
    vmb::writeBlock(*data, voice.common, blockSize_);
    vmb::writeBlock(*data, voice.insertion, blockSize_);
    vmb::writeBlock(*data, multi.reverb, blockSize_);
    vmb::writeBlock(*data, multi.chorus, blockSize_);
    // No more element blocks than the voice model has.
    UINT32 const elements =
        std::min<UINT32>(voiceMultiRead8(voice.common.param8, VoiceTypeChangeUpdater::Index_NumberOfElement),
                         voiceMultiElementBound(voice));
    // The count has to equal the number of blocks that follow. If the common block says 8 elements
    // and the model holds 4, the count is 4 and four blocks are written.
    vmb::writeCount(*data, elements);
    for (UINT32 e = 0; e < elements; ++e)
        vmb::writeBlock(*data, voice.elements[e], blockSize_);
    vmb::writeBlock(*data, multi.parts[part].eq, blockSize_);
    vmb::writeBlock(*data, arpeggio.common, blockSize_);
    vmb::writeBlock(*data, arpeggio.parts[part], blockSize_);
    // Has to stay the last block, because the readers take the end of the data at this point to
    // mean that there is no audition block.
    vmb::writeBlock(*data, voice.audition, blockSize_);
    data->rewind();
    return JobResult_Done;
}

// Part selects the voice, the part EQ and the arpeggio part. Reverb, chorus and arpeggio common
// exist once in the temporary model, so loading a second voice into the same model replaces those
// of the first.
UINT32 JobTools::deserializeVoiceDataToTemporaryModel(TemporaryCoreModel* model, Data* data, UINT32 part) {
    if (!model || !data || part > voiceMultiPartLast) return JobResult_Failed;
    VoiceParameterModel& voice = *model->voice(part);
    MultiParameterModel& multi = *model->multi();
    ArpeggioParameterModel& arpeggio = *model->arpeggio();
    UINT32 r = vmb::Read_Done;
    {
        // The temporary model's own rule would reset the element count with the type.
        VoiceMultiVoiceTypeRuleOff off(coreModel_, model);
        r = vmb::readBlock(*data, voice.common, blockSize_);
    }
    if (r == vmb::Read_Done) r = voiceMultiReadVoiceInsertion(*data, voice.insertion, blockSize_);
    if (r == vmb::Read_Done) r = voiceMultiReadEffectNode(*data, multi.reverb, blockSize_);
    if (r == vmb::Read_Done) r = voiceMultiReadEffectNode(*data, multi.chorus, blockSize_);
    UINT32 elements = 0;
    // The count is checked against this voice's elements before the loop uses it. On a refusal
    // elements stays 0, and r stops the steps that follow.
    if (r == vmb::Read_Done) r = voiceMultiReadBoundedCount(*data, voiceMultiElementBound(voice), elements);
    for (UINT32 e = 0; r == vmb::Read_Done && e < elements; ++e)
        r = voiceMultiReadElement(*data, voice.elements[e], blockSize_);
    // Without a multi part to take the EQ, its block is still stepped over, so that the arpeggio
    // blocks behind it are found.
    if (r == vmb::Read_Done)
        r = part < multi.parts.getElementCount() ? vmb::readBlock(*data, multi.parts[part].eq, blockSize_)
                                                 : vmb::skipBlock(*data, blockSize_);
    if (r == vmb::Read_Done) {
        VoiceMultiArpeggioReflect reflect(arpeggio);
        r = vmb::readBlock(*data, arpeggio.common, blockSize_);
    }
    if (r == vmb::Read_Done) r = vmb::readBlock(*data, arpeggio.parts[part], blockSize_);
    if (r != vmb::Read_Done) return r;
    // Data written before voices had an audition block ends here.
    if (data->isEnd()) {
        // Uses the voice type from the common block read above, so the default audition fits the
        // voice that was just loaded.
        voice.audition.initialize(voiceMultiVoiceType(voice), true);
        return JobResult_Done;
    }
    r = vmb::readBlock(*data, voice.audition, blockSize_);
    return r == vmb::Read_Done ? JobResult_Done : r;
}

// ---- load, store and reflect ---------------------------------------------------------------------

UINT32 JobTools::loadMultiFromTemporaryModel(TemporaryCoreModel* model, ContSrv_tollan::_ContType type,
                                             UINT32 number) {
    if (!model) return JobResult_Failed;
    // The multi jobs answer a request for stored multi data with 24 and fetch
    // nothing; an empty buffer is not read into the model as if it were a multi.
    std::unique_ptr<Data> buffer = voiceMultiBuffer();
    // getMultiData() fills the buffer. Its result is passed on before the model is touched, so a
    // refused request leaves the temporary model as it was.
    MultiRecallBase job(this, EvtTyp_ReflectOfMulti);
    UINT32 const r = job.getMultiData(type, number, *buffer, true);
    if (r != JobResult_Done) return r;
    // Filling can leave the offset behind the last byte; reading starts at the front.
    buffer->rewind();
    UINT32 partSum = 0;
    return deserializeMultiDataToTemporaryModel(model, buffer.get(), partSum);
}

// Loads into part 0 of the temporary model, whatever the number. A number without stored content
// is no error here, because getVoiceContentData() asks for an initialised voice in that case.
UINT32 JobTools::loadVoiceFromTemporaryModel(TemporaryCoreModel* model, UINT32 number, UINT32 /*unused*/) {
    if (!model) return JobResult_Failed;
    std::unique_ptr<Data> buffer = voiceMultiBuffer();
    getVoiceContentData(number, *buffer);
    buffer->rewind();
    return deserializeVoiceDataToTemporaryModel(model, buffer.get(), 0);
}

// Passes create = true, so a voice without stored content is replaced by an initialised one.
void JobTools::getVoiceContentData(UINT32 number, Data& out) {
    VoiceRecallBase job(this, EvtTyp_ReflectOfVoice);
    job.getVoiceData(number, out, true);
}

// Tries the content file first. With stored content the bytes are shared with out; without it,
// create decides between building an initialised voice in a temporary model and answering
// JobResult_NoContent. The data is released before the file it came from is closed, on the found
// path and on the empty one.
UINT32 VoiceRecallBase::getVoiceData(UINT32 number, Data& out, bool create) {
    if (!tools_) return JobResult_Failed;
    JobTools& tools = *tools_;
    std::unique_ptr<ContSrv_tollan::DataFile> file =
        tools.openContentDataFile(ContSrv_tollan::ContType_Voice, number, ContSrv_tollan::OpenMode_Read);
    std::unique_ptr<Data> data = tools.catchContentData(file.get());
    // Content no longer than DataStart holds no block and is treated like a missing voice.
    if (data && data->getSizeIncludeHeader() > vmb::DataStart) {
        // Shares the stored bytes; the holder detaches before anyone writes.
        static_cast<EvtSrv_tollan::MemoryHolder&>(out) = *data;
        out.rewind();
        tools.releaseContentData(file.get(), std::move(data));
        tools.closeContentDataFile(std::move(file));
        return JobResult_Done;
    }
    if (data) tools.releaseContentData(file.get(), std::move(data));
    if (create) {
        // No stored voice: an initialised one of the bank's voice type.
        std::unique_ptr<TemporaryCoreModel> fresh(tools.createTemporaryModel());
        if (fresh) {
            // Voice type 1 gives a drum voice, any other value a normal one. All pieces go into
            // part 0, which is also the part serialised below; the multi and arpeggio models are
            // needed because voice data includes blocks from both.
            tools.initTemporaryVoiceModel(fresh.get(), 0, traceVoiceType(number) != 1);
            tools.initTemporaryMultiModel(fresh.get());
            tools.initTemporaryArpeggioModel(fresh.get(), true, 0, true);
            tools.serializeVoiceDataFromTemporaryModel(fresh.get(), &out, 0);
        }
    }
    tools.closeContentDataFile(std::move(file));
    // With create the caller has been served by the initialised voice; without it, the result says
    // that nothing was stored.
    return create ? JobResult_Done : JobResult_NoContent;
}

namespace {

// Writes the buffer's data as the content of an open data file; 1, 22 without file
// or data, 29 when the content server does not keep what was written.
UINT32 voiceMultiWriteContent(JobTools& tools, std::unique_ptr<ContSrv_tollan::DataFile> file,
                              Data const& bytes, auto&& name) {
    // Takes ownership of the file and closes it on the paths where one was opened, so callers must
    // not use it afterwards.
    if (!file) return JobResult_NoContent;
    std::unique_ptr<Data> data = tools.catchContentData(file.get());
    if (!data) {
        tools.closeContentDataFile(std::move(file));
        return JobResult_NoContent;
    }
    // An empty buffer writes nothing, but the naming, release and close still run.
    if (bytes.getSize()) data->write(bytes.getPointer(), bytes.getSize());
    // The name is set while the content data is still held, before the release.
    name();
    // Both results are collected before either is judged, so a failed release does not keep the
    // file from being closed. One failure of the two is enough to report
    // JobResult_ContentServerFailed.
    ContSrv_tollan::_ContSrvResult const released = tools.releaseContentData(file.get(), std::move(data));
    ContSrv_tollan::_ContSrvResult const closed = tools.closeContentDataFile(std::move(file));
    if (released != ContSrv_tollan::ContSrvResult_Success ||
        closed != ContSrv_tollan::ContSrvResult_Success) {
        UDEBUG_LOCATION();
        UDebug::dumpError("JobTools:: content not kept / release [%u] close [%u]\n", released, closed);
        return JobResult_ContentServerFailed;
    }
    return JobResult_Done;
}

} // namespace

// Writes the first partSum parts of the model. The naming step is passed as a callback, so it runs
// only after the file has been opened and its data obtained.
UINT32 JobTools::storeMultiFromTemporaryModel(TemporaryCoreModel* model, ContSrv_tollan::_ContType type,
                                              UINT32 number, UINT32 partSum) {
    if (!model) return JobResult_Failed;
    std::unique_ptr<Data> buffer = voiceMultiBuffer();
    // Refused before the file is opened: opening it for writing would empty it.
    UINT32 const r = serializeMultiDataFromTemporaryModel(model, buffer.get(), partSum);
    if (r != JobResult_Done) return r;
    MultiParameterModel& multi = *model->multi();
    return voiceMultiWriteContent(
        *this, openContentDataFile(type, number, ContSrv_tollan::OpenMode_Write), *buffer, [&] {
            // Other content types are stored without setting a name here. For a performance, the
            // values at indices 0 and 1 of the common block go along with the name.
            if (type != ContSrv_tollan::ContType_Performance) return;
            std::string const name = voiceMultiReadName<MultiParameterModel::NameSize>(multi.common.name);
            setPerformanceContentName(number, name.c_str(), voiceMultiRead8(multi.common.param8, 0),
                                      voiceMultiRead8(multi.common.param8, 1));
        });
}

// Serialises before opening the file, for the same reason as the multi store. The name is set for
// the number and part given, together with the first four values of the voice's common block.
UINT32 JobTools::storeVoiceFromTemporaryModel(TemporaryCoreModel* model, UINT32 number, UINT32 part) {
    if (!model) return JobResult_Failed;
    std::unique_ptr<Data> buffer = voiceMultiBuffer();
    UINT32 const r = serializeVoiceDataFromTemporaryModel(model, buffer.get(), part);
    if (r != JobResult_Done) return r;
    VoiceParameterModel& voice = *model->voice(part);
    return voiceMultiWriteContent(
        *this, openContentDataFile(ContSrv_tollan::ContType_Voice, number, ContSrv_tollan::OpenMode_Write),
        *buffer, [&] {
            std::string const name = voiceMultiReadName<VoiceParameterModel::NameSize>(voice.common.name);
            ModelParams<UINT8>& common = voice.common.param8;
            setVoiceContentName(number, part, name.c_str(), voiceMultiRead8(common, 0),
                                voiceMultiRead8(common, 1), voiceMultiRead8(common, 2),
                                voiceMultiRead8(common, 3));
        });
}

// Runs the temporary multi through the same byte format as stored content, so the live model is
// changed by the ordinary recall. The order matters: stop the arpeggio, serialise, raise the
// status, switch insertions and arpeggios off, recall the multi, then reflect each part's voice.
// If serialising fails, the live model's blocks have not been touched.
UINT32 JobTools::reflectMultiFromTemporaryModel(TemporaryCoreModel* model, UINT32 partSum) {
    if (!model) return JobResult_Failed;
    sendMmsEventPortStopArpeggio(false, nullptr);
    std::unique_ptr<Data> buffer = voiceMultiBuffer();
    UINT32 r = serializeMultiDataFromTemporaryModel(model, buffer.get(), partSum);
    if (r != JobResult_Done) return r;
    UINT32 applied = 0;
    {
        VoiceMultiStatus reflecting(*this, &JobTools::changeStatusReflectMultiExecut);
        turnoffAllInsertionSwitch();
        turnoffAllArpeggioSwitch();
        r = recallMultiDataToLiveModel(*buffer, applied);
        MultiParameterModel* multi = liveMulti();
        // The voices are chosen from the live parts after the recall, so bank and program are
        // those that just arrived. The loop covers the number of parts the recall reported, not
        // the number requested, and does not start after a failure.
        for (UINT32 p = 0; r == JobResult_Done && multi && p < applied; ++p) {
            ModelParams<UINT8>& selection = multi->parts[p].voice;
            reflectVoiceContentsOfPart(
                getVoiceContentNumber(voiceMultiRead8(selection, PartVoiceSpecInterface::Index_Msb),
                                      voiceMultiRead8(selection, PartVoiceSpecInterface::Index_Lsb),
                                      voiceMultiRead8(selection, PartVoiceSpecInterface::Index_Program)),
                p);
        }
    }
    if (r != JobResult_Done) return r;
    // Set after the status scope has closed, and only when the recall succeeded.
    setEditFlagToMulti();
    return JobResult_Done;
}

// The multi status is raised only outside the voice state. There it has a visible effect:
// recallVoiceData() sees it and leaves the live part's arpeggio block alone, so reflecting a voice
// into a multi does not bring the voice's arpeggio.
UINT32 JobTools::reflectVoiceFromTemporaryModel(TemporaryCoreModel* model, UINT32 part) {
    if (!model) return JobResult_Failed;
    if (isStateVoice()) sendMmsEventPortStopArpeggio(true, nullptr);
    std::unique_ptr<Data> buffer = voiceMultiBuffer();
    UINT32 r = serializeVoiceDataFromTemporaryModel(model, buffer.get(), part);
    if (r != JobResult_Done) return r;
    {
        VoiceMultiStatus multiStatus(*this, &JobTools::changeStatusReflectMultiExecut, !isStateVoice());
        VoiceMultiStatus voiceStatus(*this, &JobTools::changeStatusReflectVoiceExecut);
        r = recallVoiceDataToLiveModel(*buffer, part);
        // The waveform files follow the element blocks, so they are reflected only when the whole
        // voice has been recalled.
        if (r == JobResult_Done) reflectWaveformFilesOfPart(part);
    }
    if (r != JobResult_Done) return r;
    setEditFlagToVoice(part);
    return JobResult_Done;
}

// Gives no result, so while a multi is being reflected the loop goes on to the next part whatever
// happened to this one.
void JobTools::reflectVoiceContentsOfPart(UINT32 number, UINT32 part) {
    VoiceReflect job(this, EvtTyp_ReflectOfVoice);
    job.reflectVoiceContents(number, part, false);
}

void JobTools::reflectWaveformFilesOfPart(UINT32 part) {
    VoiceRecallBase job(this, EvtTyp_ReflectOfWaveform);
    job.reflectWaveformFiles(part);
}

// ---- recall into the live model ------------------------------------------------------------------

UINT32 JobTools::recallMultiDataToLiveModel(Data& data, UINT32& partSum) {
    // partSum is filled in by the recall, which tells the caller how many parts to follow up.
    MultiRecallBase job(this, EvtTyp_ReflectOfMulti);
    return job.recallMultiData(&data, partSum);
}

UINT32 JobTools::recallVoiceDataToLiveModel(Data& data, UINT32 part) {
    VoiceRecallBase job(this, EvtTyp_ReflectOfVoice);
    return job.recallVoiceData(&data, part);
}

// The voice jobs' recall: it needs the block readers and scope guards of this file.
UINT32 VoiceRecallBase::recallVoiceData(Data* dataIn, UINT32 part) {
    CoreModel* core = tools_ ? tools_->getCoreModel() : nullptr;
    VoiceParameterModel* voice = core ? core->voice(part & voiceMultiPartLast) : nullptr;
    MultiParameterModel* multi = core ? core->multi() : nullptr;
    ArpeggioParameterModel* arpeggio = core ? core->arpeggio() : nullptr;
    // All four pieces are needed before the first byte is read; otherwise the call fails with the
    // live model and the data offset unchanged.
    if (!dataIn || !voice || !multi || !arpeggio) return JobResult_Failed;
    Data& data = *dataIn;
    JobTools& tools = *tools_;
    SendMessageTools* send = tools.getSendTools();
    UINT8 const tgPart = static_cast<UINT8>(part);
    UINT32 size = 0;
    // Hands the last block size to the tools however the function is left. It holds a reference,
    // so the value counted is the one at the end, and it replaces sizes that the tools' own block
    // readers stored in the meantime.
    struct SizeKeeper {
        JobTools& tools;
        UINT32& size;
        ~SizeKeeper() { tools.setBlockSize(size); }
    } keeper{tools, size};
    // Covers the rest of the function. The status change empties the common and voice buffers now
    // and again at the end, so what the send calls below gather has to be dealt with inside this
    // scope.
    VoiceMultiStatus tgBulk(tools, &JobTools::changeStatusSendTgiType);

    UINT32 r = vmb::Read_Done;
    {
        // Without this, the type in the common image would bring its own element count and
        // override the stored one. The rule is on again before the bulk message is sent.
        VoiceMultiVoiceTypeRuleOff off(core);
        r = vmb::readBlock(data, voice->common, size);
    }
    if (r != vmb::Read_Done) return r;
    if (send) send->sendTgBulkCategoryVoice(tgPart);

    r = voiceMultiReadVoiceInsertion(data, voice->insertion, size);
    if (r != vmb::Read_Done) return r;
    if (send) send->sendTgBulkCategoryInsertion(tgPart);

    // The system effects come later, and only in the voice state.
    r = vmb::skipBlock(data, size);
    // Together with the skip above, this steps over reverb and chorus and brings the offset to the
    // element count.
    if (r == vmb::Read_Done) r = vmb::skipBlock(data, size);
    UINT32 elements = 0;
    if (r == vmb::Read_Done) r = voiceMultiReadBoundedCount(data, voiceMultiElementBound(*voice), elements);
    if (r != vmb::Read_Done) return r;
    for (UINT32 e = 0; e < elements; ++e) {
        {
            // Both guards live for one element: the first stops values correcting each other, the
            // second keeps the arriving wave number from acting as a waveform change. They end
            // before the element is sent.
            VoiceMultiCorrectionOff correction(voice->elements[e].param8);
            VoiceMultiWaveformRulesOff rules(tools, part, e);
            r = vmb::readBlock(data, voice->elements[e], size);
        }
        if (r != vmb::Read_Done) return r;
        if (send) send->sendTgBulkCategoryVoice(tgPart);
    }
    // Comes after the common, insertion and element blocks, and before the bulk status ends and
    // clears the buffers.
    tools.storeTgBulkVoice(part, false);

    bool const voiceState = tools.isStateVoice();
    if (voiceState) {
        // Remembers the offset of the part EQ block, goes back for reverb and chorus, which lie
        // next to each other, and then returns. Without the seek back, the EQ would be read from
        // the element count onwards.
        UINT32 const at = data.tell();
        if (tools.voiceSearchHead(&data, JobTools::SearchPos_Reverb, part) != 1) return JobResult_NoContent;
        r = tools.deserializeDataToMultiReverbNode(&data, part);
        if (r == JobResult_Done) r = tools.deserializeDataToMultiChorusNode(&data, part);
        if (r != JobResult_Done) return r;
        data.seek(static_cast<SINT32>(at), 0);
        r = tools.deserializeDataToMultiPartEqNode(&data, part);
    } else {
        // Outside the voice state the live part keeps its own EQ, and the effects skipped earlier
        // are not fetched either.
        r = vmb::skipBlock(data, size);
    }
    if (r != JobResult_Done) return r;

    // Under a program change the live arpeggio stays as it is. The two blocks are still stepped
    // over, because the audition block lies behind them.
    if (tools.currentGroupId() == GroupId_ProgramChange) {
        r = vmb::skipBlock(data, size);
        if (r == vmb::Read_Done) r = vmb::skipBlock(data, size);
    } else {
        VoiceMultiArpeggioReflect reflect(*arpeggio);
        ArpeggioParameterModel::PartNode& arpeggioPart = arpeggio->parts[part & voiceMultiPartLast];
        // The arpeggio common block is shared between the parts, so it is taken from the voice
        // only in the voice state. In the multi and demo states the part block may still be taken;
        // in any other state both are skipped.
        if (voiceState) {
            r = vmb::readBlock(data, arpeggio->common, size);
            if (r == vmb::Read_Done) r = vmb::readBlock(data, arpeggioPart, size);
        } else if (tools.isStateMulti() || tools.isStateDemo()) {
            r = vmb::skipBlock(data, size);
            // The part block is read when no multi reflect is running, the multi has this part,
            // and the part's value at index 18 is 1. During a multi reflect the multi's own
            // arpeggio part has to survive the voices recalled after it.
            bool const withVoice = !tools.isStatusReflectMultiExecut() && part < multi->parts.getElementCount() &&
                                   voiceMultiRead8(multi->parts[part].param8, voiceMultiParamWithVoice) == 1;
            if (r == vmb::Read_Done)
                r = withVoice ? vmb::readBlock(data, arpeggioPart, size) : vmb::skipBlock(data, size);
        } else {
            r = vmb::skipBlock(data, size);
            if (r == vmb::Read_Done) r = vmb::skipBlock(data, size);
        }
    }
    if (r != vmb::Read_Done) return r;

    // Data without an audition block ends here; the block is then initialised for the type the
    // recalled common block carries.
    if (data.isEnd()) {
        voice->audition.initialize(voiceMultiVoiceType(*voice), true);
        return JobResult_Done;
    }
    r = vmb::readBlock(data, voice->audition, size);
    return r == vmb::Read_Done ? JobResult_Done : r;
}

// Re-announces instead of initialising: the part EQ, then (unless an editor program
// change is running) the arpeggio blocks the state lets a voice carry.
void JobVoiceInitBase::skipToCommon2Block(UINT32 part) {
    CoreModel* core = tools_ ? tools_->getCoreModel() : nullptr;
    MultiParameterModel* multi = core ? core->multi() : nullptr;
    ArpeggioParameterModel* arpeggio = core ? core->arpeggio() : nullptr;
    if (!multi || !arpeggio) return;
    // The EQ is announced before the program change test, so it goes out in that case too.
    if (part < multi->parts.getElementCount()) voiceMultiAnnounce(multi->parts[part].eq.param8, false);
    if (tools_->currentGroupId() == GroupId_ProgramChange) return;
    VoiceMultiArpeggioReflect reflect(*arpeggio);
    bool const voiceState = tools_->isStateVoice();
    if (voiceState) {
        // Limited to the voice state, as in the recall, because the common block is shared between
        // the parts.
        voiceMultiAnnounce(arpeggio->common.param8, false);
        voiceMultiAnnounce(arpeggio->common.param16, false);
    }
    // In the voice state the part block is announced without regard to the multi status. In other
    // states a running multi reflect holds it back.
    if ((voiceState || !tools_->isStatusReflectMultiExecut()) && part < arpeggio->parts.getElementCount()) {
        voiceMultiAnnounce(arpeggio->parts[part].param8, false);
        voiceMultiAnnounce(arpeggio->parts[part].param16, false);
    }
}

// ---- one block of the live model -----------------------------------------------------------------

UINT32 JobTools::deserializeDataToMultiCommonNode(Data* data) {
    // Like the other one-block readers below, this starts at the current offset and leaves it
    // behind the block on success. Callers have to go through the data in its stored order or
    // place the offset first with a search head.
    MultiParameterModel* multi = liveMulti();
    if (!data || !multi) return JobResult_Failed;
    return vmb::readBlock(*data, multi->common, blockSize_);
}

// The reverb belongs to the whole multi; the part is used only to address the bulk message. That
// message is sent after a successful read, so a refused block sends nothing.
UINT32 JobTools::deserializeDataToMultiReverbNode(Data* data, UINT32 part) {
    MultiParameterModel* multi = liveMulti();
    if (!data || !multi) return JobResult_Failed;
    UINT32 const r = voiceMultiReadEffectNode(*data, multi->reverb, blockSize_);
    if (r == vmb::Read_Done && sendTools_) sendTools_->sendTgBulkCategoryEffect(static_cast<UINT8>(part));
    return r;
}

UINT32 JobTools::deserializeDataToMultiChorusNode(Data* data, UINT32 part) {
    MultiParameterModel* multi = liveMulti();
    if (!data || !multi) return JobResult_Failed;
    UINT32 const r = voiceMultiReadEffectNode(*data, multi->chorus, blockSize_);
    if (r == vmb::Read_Done && sendTools_) sendTools_->sendTgBulkCategoryEffect(static_cast<UINT8>(part));
    return r;
}

// The multi insertion node belongs to no single part, so its bulk message goes out with part 0.
UINT32 JobTools::deserializeDataToMultiInsertionNode(Data* data) {
    MultiParameterModel* multi = liveMulti();
    if (!data || !multi) return JobResult_Failed;
    UINT32 const r = voiceMultiReadMultiInsertion(*data, multi->insertion, blockSize_);
    if (r == vmb::Read_Done && sendTools_) sendTools_->sendTgBulkCategoryInsertion(0);
    return r;
}

UINT32 JobTools::deserializeDataToMultiMasterEqNode(Data* data) {
    MultiParameterModel* multi = liveMulti();
    if (!data || !multi) return JobResult_Failed;
    return voiceMultiReadMasterEq(*data, multi->masterEq, blockSize_);
}

UINT32 JobTools::deserializeDataToMultiMasterEffectNode(Data* data) {
    MultiParameterModel* multi = liveMulti();
    if (!data || !multi) return JobResult_Failed;
    return voiceMultiReadEffectNode(*data, multi->masterEffect, blockSize_);
}

// Reads the EQ alone, which is the form voice data carries. Multi data has the EQ inside the whole
// part block, for which the method below is meant; the sizes differ, so the two cannot stand in
// for each other.
UINT32 JobTools::deserializeDataToMultiPartEqNode(Data* data, UINT32 part) {
    MultiParameterModel* multi = liveMulti();
    if (!data || !multi || part >= multi->parts.getElementCount()) return JobResult_Failed;
    return vmb::readBlock(*data, multi->parts[part].eq, blockSize_);
}

UINT32 JobTools::deserializeDataToMultiPartNode(Data* data, UINT32 part) {
    MultiParameterModel* multi = liveMulti();
    if (!data || !multi || part >= multi->parts.getElementCount()) return JobResult_Failed;
    return vmb::readBlock(*data, multi->parts[part], blockSize_);
}

// An index the model does not have fails without moving the offset. A caller that wants to go on
// has to step over the block itself.
UINT32 JobTools::deserializeDataToMultiAudioInputPartNode(Data* data, UINT32 index) {
    MultiParameterModel* multi = liveMulti();
    if (!data || !multi || index >= multi->audioInputParts.getElementCount()) return JobResult_Failed;
    return vmb::readBlock(*data, multi->audioInputParts[index], blockSize_);
}

// ---- the live model written block by block -------------------------------------------------------

namespace {

// Folds a missing argument, an index out of range and a failed write into the same
// JobResult_Failed. The callers build their condition with &&, so null and range tests run before
// anything is indexed or written.
UINT32 voiceMultiWritten(bool ok) {
    return ok ? JobResult_Done : JobResult_Failed;
}

} // namespace

// Appends at the current offset and does not rewind, unlike the serialisers for whole voices and
// multis. The caller sets the order of the blocks and rewinds when done.
UINT32 JobTools::serializeDataFromMultiCommonNode(Data* data) {
    MultiParameterModel* multi = liveMulti();
    return voiceMultiWritten(data && multi && vmb::writeBlock(*data, multi->common, blockSize_));
}

UINT32 JobTools::serializeDataFromMultiReverbNode(Data* data) {
    MultiParameterModel* multi = liveMulti();
    return voiceMultiWritten(data && multi && vmb::writeBlock(*data, multi->reverb, blockSize_));
}

UINT32 JobTools::serializeDataFromMultiChorusNode(Data* data) {
    MultiParameterModel* multi = liveMulti();
    return voiceMultiWritten(data && multi && vmb::writeBlock(*data, multi->chorus, blockSize_));
}

UINT32 JobTools::serializeDataFormMultiInsertionNode(Data* data) {
    MultiParameterModel* multi = liveMulti();
    return voiceMultiWritten(data && multi && vmb::writeBlock(*data, multi->insertion, blockSize_));
}

UINT32 JobTools::serializeDataFromMultiMasterEqNode(Data* data) {
    MultiParameterModel* multi = liveMulti();
    return voiceMultiWritten(data && multi && vmb::writeBlock(*data, multi->masterEq, blockSize_));
}

UINT32 JobTools::serializeDataFromMultiMasterEffectNode(Data* data) {
    MultiParameterModel* multi = liveMulti();
    return voiceMultiWritten(data && multi && vmb::writeBlock(*data, multi->masterEffect, blockSize_));
}

UINT32 JobTools::serializeDataFromMultiPartEqNode(Data* data, UINT32 part) {
    MultiParameterModel* multi = liveMulti();
    return voiceMultiWritten(data && multi && part < multi->parts.getElementCount() &&
                             vmb::writeBlock(*data, multi->parts[part].eq, blockSize_));
}

// Writes the whole part, as multi data needs it; the method above writes only the EQ, as voice
// data needs it.
UINT32 JobTools::serializeDataFromMultiPartNode(Data* data, UINT32 part) {
    MultiParameterModel* multi = liveMulti();
    return voiceMultiWritten(data && multi && part < multi->parts.getElementCount() &&
                             vmb::writeBlock(*data, multi->parts[part], blockSize_));
}

UINT32 JobTools::serializeDataFromMultiAudioInputPartNode(Data* data, UINT32 index) {
    MultiParameterModel* multi = liveMulti();
    return voiceMultiWritten(data && multi && index < multi->audioInputParts.getElementCount() &&
                             vmb::writeBlock(*data, multi->audioInputParts[index], blockSize_));
}

// Live voices are addressed with the part masked to 0 to 15, so 16 means part 0. The methods for
// multi parts refuse a part beyond the count instead.
UINT32 JobTools::serializeDataFromVoiceCommonNode(Data* data, UINT32 part) {
    VoiceParameterModel* voice = liveVoice(part & voiceMultiPartLast);
    return voiceMultiWritten(data && voice && vmb::writeBlock(*data, voice->common, blockSize_));
}

// The limit is the number of elements the model holds, not the number the voice uses.
// serializeDataFromVoiceElementSum() gives the count, and that many elements should follow it.
UINT32 JobTools::serializeDataFromVoiceElementNode(Data* data, UINT32 part, UINT32 element) {
    VoiceParameterModel* voice = liveVoice(part & voiceMultiPartLast);
    return voiceMultiWritten(data && voice && element < voice->elements.getElementCount() &&
                             vmb::writeBlock(*data, voice->elements[element], blockSize_));
}

UINT32 JobTools::serializeDataFromVoiceInsertionNode(Data* data, UINT32 part) {
    VoiceParameterModel* voice = liveVoice(part & voiceMultiPartLast);
    return voiceMultiWritten(data && voice && vmb::writeBlock(*data, voice->insertion, blockSize_));
}

// In voice data this block comes last; the recall takes an earlier end of the data to mean that it
// is absent.
UINT32 JobTools::serializeDataFromVoiceAuditionNode(Data* data, UINT32 part) {
    VoiceParameterModel* voice = liveVoice(part & voiceMultiPartLast);
    return voiceMultiWritten(data && voice && vmb::writeBlock(*data, voice->audition, blockSize_));
}

UINT32 JobTools::serializeDataFromArpeggioCommonNode(Data* data) {
    ArpeggioParameterModel* arpeggio = coreModel_ ? coreModel_->arpeggio() : nullptr;
    return voiceMultiWritten(data && arpeggio && vmb::writeBlock(*data, arpeggio->common, blockSize_));
}

UINT32 JobTools::serializeDataFromArpeggioPartNode(Data* data, UINT32 part) {
    ArpeggioParameterModel* arpeggio = coreModel_ ? coreModel_->arpeggio() : nullptr;
    return voiceMultiWritten(data && arpeggio && part < arpeggio->parts.getElementCount() &&
                             vmb::writeBlock(*data, arpeggio->parts[part], blockSize_));
}

// The system blocks use the same size-and-image form, but are not among the blocks the whole-voice
// and whole-multi serialisers write.
UINT32 JobTools::serializeDataFromSystemNode(Data* data) {
    SystemParameterModel* system = coreModel_ ? coreModel_->system() : nullptr;
    return voiceMultiWritten(data && system && vmb::writeBlock(*data, system->system, blockSize_));
}

UINT32 JobTools::serializeDataFromSystemMasterEqNode(Data* data) {
    SystemParameterModel* system = coreModel_ ? coreModel_->system() : nullptr;
    return voiceMultiWritten(data && system && vmb::writeBlock(*data, system->master.eq, blockSize_));
}

UINT32 JobTools::serializeDataFromSystemMasterEffectNode(Data* data) {
    SystemParameterModel* system = coreModel_ ? coreModel_->system() : nullptr;
    return voiceMultiWritten(data && system && vmb::writeBlock(*data, system->master.effect, blockSize_));
}

UINT32 JobTools::serializeDataFromVoiceElementSum(Data* data, UINT32 part) {
    VoiceParameterModel* voice = liveVoice(part & voiceMultiPartLast);
    if (!data || !voice) return JobResult_Failed;
    // As many as there are element blocks to write.
    UINT32 const elements =
        std::min<UINT32>(voiceMultiRead8(voice->common.param8, VoiceTypeChangeUpdater::Index_NumberOfElement),
                         voiceMultiElementBound(*voice));
    // Writes the count word alone and no blocks. If the common block says 8 and the model holds 4
    // elements, the word is 4, which is the number a reader with the same model accepts.
    return voiceMultiWritten(vmb::writeCount(*data, elements));
}

// ---- skipping: the live block announced again ----------------------------------------------------

namespace {

// Steps over the block when there is data; a block that runs past the data ends it.
UINT32 voiceMultiSkip(Data* data, UINT32& size) {
    // Null data counts as success, so the skip methods can also be used just to announce the live
    // block again. With data, the offset moves past the stored block without its content being
    // used.
    return data ? vmb::skipBlock(*data, size) : vmb::Read_Done;
}

} // namespace

// Keeps the live reverb and discards the stored one. The 16-bit values go first, with type
// initialisation off so that announcing the type does not reset them, followed by the 8-bit values
// and the bulk message. If the skip fails, nothing is announced.
UINT32 JobTools::skipDataToMultiReverbNode(Data* data, UINT32 part) {
    MultiParameterModel* multi = liveMulti();
    if (!multi) return JobResult_Failed;
    UINT32 const r = voiceMultiSkip(data, blockSize_);
    if (r != vmb::Read_Done) return r;
    voiceMultiAnnounceEffect(multi->reverb.param16, multi->reverb.spec16);
    voiceMultiAnnounce(multi->reverb.param8, true);
    if (sendTools_) sendTools_->sendTgBulkCategoryEffect(static_cast<UINT8>(part));
    return JobResult_Done;
}

// Follows the same order as the reverb. The part again serves only to address the bulk message.
UINT32 JobTools::skipDataToMultiChorusNode(Data* data, UINT32 part) {
    MultiParameterModel* multi = liveMulti();
    if (!multi) return JobResult_Failed;
    UINT32 const r = voiceMultiSkip(data, blockSize_);
    if (r != vmb::Read_Done) return r;
    voiceMultiAnnounceEffect(multi->chorus.param16, multi->chorus.spec16);
    voiceMultiAnnounce(multi->chorus.param8, true);
    if (sendTools_) sendTools_->sendTgBulkCategoryEffect(static_cast<UINT8>(part));
    return JobResult_Done;
}

UINT32 JobTools::skipDataToVoiceCommonNode(Data* data, UINT32 part) {
    VoiceParameterModel* voice = liveVoice(part & voiceMultiPartLast);
    if (!voice) return JobResult_Failed;
    UINT32 const r = voiceMultiSkip(data, blockSize_);
    if (r != vmb::Read_Done) return r;
    {
        // Announcing the live voice type would otherwise run the type rule and change the element
        // count of a voice that is meant to stay as it is.
        VoiceMultiVoiceTypeRuleOff off(coreModel_);
        voiceMultiAnnounce(voice->common.param8, true);
    }
    if (sendTools_) sendTools_->sendTgBulkCategoryVoice(static_cast<UINT8>(part));
    return JobResult_Done;
}

UINT32 JobTools::skipDataToVoiceInsertionNode(Data* data, UINT32 part) {
    VoiceParameterModel* voice = liveVoice(part & voiceMultiPartLast);
    if (!voice) return JobResult_Failed;
    UINT32 const r = voiceMultiSkip(data, blockSize_);
    if (r != vmb::Read_Done) return r;
    VoiceParameterModel::InsertionNode& insertion = voice->insertion;
    // The connect type only: the leading group's other values are not announced.
    if (insertion.param8.getElementSum() > 0 &&
        insertion.spec8.isEnableUpdate(VoiceInsertionNode::Index_ConnectType)) {
        UINT8 connect = voiceMultiRead8(insertion.param8, VoiceInsertionNode::Index_ConnectType);
        insertion.param8.callUpdater(connect, VoiceInsertionNode::Index_ConnectType);
    }
    // The node's own effect is announced before its units, each with its own type guard and
    // initialise event.
    voiceMultiAnnounceEffect(insertion.param16, insertion.spec16);
    UINT32 const units = std::min(insertion.blocks.getElementCount(), voiceMultiInsertionUnitSum);
    for (UINT32 u = 0; u < units; ++u)
        voiceMultiAnnounceEffect(insertion.blocks[u].param16, insertion.blocks[u].spec16);
    if (sendTools_) sendTools_->sendTgBulkCategoryInsertion(static_cast<UINT8>(part));
    return JobResult_Done;
}

// Refuses an element the voice does not hold before moving in the data, so the offset is unchanged
// after such a failure.
UINT32 JobTools::skipDataToVoiceElementNode(Data* data, UINT32 part, UINT32 element) {
    VoiceParameterModel* voice = liveVoice(part & voiceMultiPartLast);
    if (!voice || element >= voice->elements.getElementCount()) return JobResult_Failed;
    UINT32 const r = voiceMultiSkip(data, blockSize_);
    if (r != vmb::Read_Done) return r;
    VoiceParameterModel::ElementNode& node = voice->elements[element];
    {
        VoiceMultiCorrectionOff correction(node.param8);
        VoiceMultiWaveformRulesOff rules(*this, part, element);
        // The 8-bit values are announced without asking the spec. Of the 16-bit values only the
        // wave number follows, still under both guards, so that it does not count as a waveform
        // change.
        voiceMultiAnnounce(node.param8, false);
        UINT16 wave = 0;
        if (node.param16.getElementSum() > 0 &&
            node.param16.get(wave, voiceMultiElementWaveNumber, false) == ModelSrv_tollan::ModelResult_Done)
            node.param16.callUpdater(wave, voiceMultiElementWaveNumber);
    }
    if (sendTools_) sendTools_->sendTgBulkCategoryVoice(static_cast<UINT8>(part));
    return JobResult_Done;
}

// ---- initialising --------------------------------------------------------------------------------

void JobTools::initializeDataToMultiReverbNode(UINT32 part) {
    // Changes the live reverb first and sends the bulk message afterwards, so the message is
    // raised for the initialised values. The part does not select a reverb; it only addresses the
    // message.
    MultiParameterModel* multi = liveMulti();
    if (!multi) return;
    multi->reverb.initialize(true);
    if (sendTools_) sendTools_->sendTgBulkCategoryEffect(static_cast<UINT8>(part));
}

void JobTools::initializeDataToMultiChorusNode(UINT32 part) {
    MultiParameterModel* multi = liveMulti();
    if (!multi) return;
    multi->chorus.initialize(true);
    if (sendTools_) sendTools_->sendTgBulkCategoryEffect(static_cast<UINT8>(part));
}

// The voice type is given by the caller. The type rule is off while the block is initialised, and
// on again before the voice is sent.
void JobTools::initializeDataToVoiceCommonNode(UINT32 part, UINT8 voiceType) {
    VoiceParameterModel* voice = liveVoice(part & voiceMultiPartLast);
    if (!voice) return;
    {
        VoiceMultiVoiceTypeRuleOff off(coreModel_);
        voice->common.initialize(voiceType, true);
    }
    if (sendTools_) sendTools_->sendTgBulkCategoryVoice(static_cast<UINT8>(part));
}

// The part is masked to find the voice, while the bulk message carries the part as given.
void JobTools::initializeDataToVoiceInsertionNode(UINT32 part) {
    VoiceParameterModel* voice = liveVoice(part & voiceMultiPartLast);
    if (!voice) return;
    voice->insertion.initialize(true);
    if (sendTools_) sendTools_->sendTgBulkCategoryInsertion(static_cast<UINT8>(part));
}

// Initialises value by value instead of calling the node's own initialise, because the wave may
// have to survive. With initializeWave false, the wave select and the wave number are read and set
// again unchanged, while the other 8-bit values go back to their initial ones.
void JobTools::initializeDataToVoiceElementNode(UINT32 part, UINT32 element, bool initializeWave) {
    VoiceParameterModel* voice = liveVoice(part & voiceMultiPartLast);
    if (!voice || element >= voice->elements.getElementCount()) return;
    VoiceParameterModel::ElementNode& node = voice->elements[element];
    {
        VoiceMultiCorrectionOff correction(node.param8);
        VoiceMultiWaveformRulesOff rules(*this, part, element);
        UINT32 const n = node.param8.getElementSum();
        for (UINT32 i = 0; i < n; ++i) {
            UINT8 value = 0;
            if (!initializeWave && i == voiceMultiElementWaveSelect) {
                node.param8.get(value, i, false);
            } else {
                // The subscript stands alone for its effect: it selects index i, and initial()
                // then answers for the selected value. Removing the line would make initial()
                // answer for another index.
                node.param8[i];
                value = node.param8.initial();
            }
            node.param8.set(value, i, true);
        }
        if (node.param16.getElementSum() > 0) {
            UINT16 wave = 0;
            if (initializeWave) {
                // Selects the wave number first, for the same reason as in the loop above.
                node.param16[voiceMultiElementWaveNumber];
                wave = node.param16.initial();
            } else {
                node.param16.get(wave, voiceMultiElementWaveNumber, false);
            }
            // Set after the 8-bit values and inside both guards, so the new or kept wave number
            // does not set off a waveform change or the element correction.
            node.param16.set(wave, voiceMultiElementWaveNumber, true);
        }
    }
    if (sendTools_) sendTools_->sendTgBulkCategoryVoice(static_cast<UINT8>(part));
}

} // namespace CMA_tollan
