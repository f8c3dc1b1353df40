/*
 * Connects the blocks of the live parameter models to the updaters that pass their changes on, and
 * takes those connections apart again. The constructor builds all the sets before the first
 * subscription, because the subscribe methods dereference the set pointers without a check. Each
 * subscription goes through attach, which also records an entry with its type erased, so teardown
 * can walk one flat list without asking the models again. Teardown cancels first and destroys
 * afterwards, since the recorded entries hold plain pointers to updaters the sets own.
 */
#include "instrument/convert/SendUpdaterSets.h"

#include "instrument/controller/CoreModel.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/message/UpdaterAssistant.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/model/WaveParameterModel.h"
#include "services/model/ModelDefs.h"

#include <algorithm>

namespace CMA_tollan {

namespace {

// Gives both pointers back the types they had in attach. The updater must have been stored as
// Block::Updater*, not as its derived class: a cast through void* does not adjust for a base at a
// different offset.
template <class Block> void sendUpdaterSetsCancel(void* block, void* updater) {
    static_cast<Block*>(block)->unsubscribe(static_cast<typename Block::Updater*>(updater));
}

// The second audio-input part is the one the sets watch; the first has no
// updater of theirs.
constexpr UINT32 SendUpdaterSetsAudioInputPart = 1;
// Insertion blocks 1 and 2 (A and B) of a voice or of the multi's audio input.
constexpr UINT32 SendUpdaterSetsInsertionA = 0;
constexpr UINT32 SendUpdaterSetsInsertionB = 1;

} // namespace

// Building and subscribing can both throw. Whatever was subscribed before the failure is undone
// here, and the caller still receives the original exception.
SendUpdaterSets::SendUpdaterSets(UpdaterAssistant* assistant, SendMessageTools* sendTools,
                                 SysExMessageBuffer* sysExBuffer) {
    try {
        build(assistant, sendTools, sysExBuffer);
        subscribeAll(assistant);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws. The smart pointers
        // would still free the updaters, but the blocks would keep pointers to them, so the
        // release has to be explicit.
        release();
        throw;
    }
}

SendUpdaterSets::~SendUpdaterSets() {
    release();
}

// The order matters: cancelling passes raw updater pointers to the blocks, so the updaters must
// still exist at that point. Afterwards the list is empty and the set pointers are null, which is
// what makes a repeated call harmless.
void SendUpdaterSets::release() {
    cancelSubscriptions();
    destroySets();
}

// This is the same updater that subscribeMulti attaches to the voice block of every multi part, so
// a caller must not keep the pointer past release().
MultiPartVoiceConvertUpdater* SendUpdaterSets::multiPartVoiceUpdater() const {
    return multi_ ? multi_->partVoice.get() : nullptr;
}

// ---------------------------------------------------------------------------
void SendUpdaterSets::build(UpdaterAssistant* assistant, SendMessageTools* sendTools,
                            SysExMessageBuffer* sysExBuffer) {
    // Without send tools the three buffers are null, yet every set is still built, so the
    // subscribe methods can rely on the sets being there.
    TGInterfaceBuffer* commonTg = sendTools ? sendTools->commonTgiBuffer() : nullptr;
    TGInterfaceBuffer* voiceTg = sendTools ? sendTools->voiceTgiBuffer() : nullptr;
    TGInterfaceBuffer* waveformTg = sendTools ? sendTools->waveformTgiBuffer() : nullptr;

    multi_ = std::make_unique<MultiParameterUpdater>(assistant, commonTg, voiceTg, sysExBuffer);
    voice_ = std::make_unique<VoiceParameterUpdater>(assistant, voiceTg, sysExBuffer);

    waveform_ = std::make_unique<WaveformSet>();
    waveform_->commonParam16 = std::make_unique<WaveCommonParam16ConvertUpdater>(assistant, waveformTg);
    waveform_->keybankParam8 = std::make_unique<WaveKeybankParam8ConvertUpdater>(assistant, waveformTg);
    waveform_->keybankParam16 = std::make_unique<WaveKeybankParam16ConvertUpdater>(assistant, waveformTg);
    waveform_->keybankParam32 = std::make_unique<WaveKeybankParam32ConvertUpdater>(assistant, waveformTg);

    // Each step of this chain yields null if the one before it did. A missing assistant, core
    // model or additional model therefore leads to null nodes below, not to a failed build.
    CoreModel* core = assistant ? assistant->getCoreModel() : nullptr;
    AdditionalParameterModel* additional = core ? core->additional() : nullptr;
    AdditionalParameterModel::MultiNode* multiNode = additional ? &additional->multi : nullptr;
    // Points into the model itself, at the first voice part. The count is tested first, so an
    // empty array gives null and is never indexed.
    AdditionalParameterModel::VoiceNode::PartNode* voicePart0 =
        additional && additional->voice.parts.getElementCount() > 0 ? &additional->voice.parts[0] : nullptr;

    // The specs come first because each arpeggio updater is constructed with one of them.
    // destroySets keeps the matching order and drops them after the updaters.
    arpeggio_ = std::make_unique<ArpeggioSet>();
    arpeggio_->specs = std::make_unique<ArpeggioSpecs>();
    ArpeggioSpecs& specs = *arpeggio_->specs;
    // All-mode specs read the first part's voice type in voice state.
    specs.common8.initAssistant(assistant);
    // All four specs get the assistant before any updater is built on them.
    specs.common16.initAssistant(assistant);
    specs.part8.initAssistant(assistant);
    specs.part16.initAssistant(assistant);
    arpeggio_->commonParam8 = std::make_unique<ArpeggioUpdaterToSendMIDIMeassage<UINT8>>(
        specs.common8, assistant, sysExBuffer, multiNode, voicePart0);
    arpeggio_->commonParam16 = std::make_unique<ArpeggioUpdaterToSendMIDIMeassage<UINT16>>(
        specs.common16, assistant, sysExBuffer, multiNode, voicePart0);
    arpeggio_->partParam8 = std::make_unique<ArpeggioUpdaterToSendMIDIMeassage<UINT8>>(
        specs.part8, assistant, sysExBuffer, multiNode, voicePart0);
    arpeggio_->partParam16 = std::make_unique<ArpeggioUpdaterToSendMIDIMeassage<UINT16>>(
        specs.part16, assistant, sysExBuffer, multiNode, voicePart0);

    // The system and additional sets also receive the send tools themselves, besides the common TG
    // buffer taken from them.
    system_ = std::make_unique<SystemParameterUpdater>(assistant, commonTg, sysExBuffer, sendTools);
    additional_ = std::make_unique<AdditionalParameterUpdater>(assistant, commonTg, sysExBuffer, sendTools);
}

// ---------------------------------------------------------------------------
template <class Block, class Updater> void SendUpdaterSets::attach(Block& block, Updater* updater) {
    // A null updater leaves neither a subscription nor a list entry. For others the entry is
    // stored first: if growing the list throws, the block has not been touched yet, whereas the
    // reverse order could leave a subscription that nothing would cancel.
    if (!updater) return;
    // The implicit conversion to the block's own updater type happens here, before the pointer
    // becomes void*. sendUpdaterSetsCancel relies on exactly this type when it casts back.
    typename Block::Updater* u = updater;
    // Kept before it is made: a failing subscription is cancelled too, harmlessly.
    subscriptions_.push_back(Subscription{&block, u, &sendUpdaterSetsCancel<Block>});
    block.subscribe(u, false, ModelSrv_tollan::ModelPartIndex_All);
}

// Without a core model this returns quietly, leaving the sets built and subscriptionSum() at 0.
// Each method called below also tolerates its own model being absent, so one missing model does
// not hold back the others.
void SendUpdaterSets::subscribeAll(UpdaterAssistant* assistant) {
    CoreModel* core = assistant ? assistant->getCoreModel() : nullptr;
    if (!core) return;
    subscribeMulti(*core);
    subscribeVoice(*core);
    subscribeWaveform(*core);
    subscribeArpeggio(*core);
    subscribeSystem(*core);
    subscribeAdditional(*core);
}

// Attaches the multi's single blocks once and its part blocks in a loop. The part updaters are
// shared: with 16 parts the loop makes 48 subscriptions on just three updaters.
void SendUpdaterSets::subscribeMulti(CoreModel& core) {
    MultiParameterModel* model = core.multi();
    MultiParameterUpdater& set = *multi_;
    if (!model) return;
    attach(model->common.name, set.commonName.get());
    attach(model->common.param8, set.commonParam8.get());
    attach(model->reverb.param16, set.reverbParam16.get());
    attach(model->reverb.param8, set.reverbParam8.get());
    attach(model->chorus.param16, set.chorusParam16.get());
    attach(model->chorus.param8, set.chorusParam8.get());
    // The count is checked separately for each insertion block, so a model with one block gets A
    // attached and B left out.
    UINT32 const blocks = model->insertion.blocks.getElementCount();
    if (blocks > SendUpdaterSetsInsertionA)
        attach(model->insertion.blocks[SendUpdaterSetsInsertionA].param16, set.insertionAParam16.get());
    if (blocks > SendUpdaterSetsInsertionB)
        attach(model->insertion.blocks[SendUpdaterSetsInsertionB].param16, set.insertionBParam16.get());
    attach(model->masterEq.param8, set.masterEqParam8.get());
    attach(model->masterEffect.param8, set.masterEffectParam8.get());
    attach(model->masterEffect.param16, set.masterEffectParam16.get());
    for (UINT32 p = 0; p < model->parts.getElementCount(); ++p) {
        MultiParameterModel::PartNode& part = model->parts[p];
        attach(part.voice, set.partVoice.get());
        attach(part.eq.param8, set.partEqParam8.get());
        attach(part.param8, set.partParam8.get());
    }
    // The wanted part has index 1, so at least two audio-input parts must exist.
    if (model->audioInputParts.getElementCount() > SendUpdaterSetsAudioInputPart)
        attach(model->audioInputParts[SendUpdaterSetsAudioInputPart].param8, set.audioInputPartParam8.get());
}

// Walks every part of the voice map and attaches the same updaters to each voice found, so an
// updater has to tell from the changed block which part it is serving.
void SendUpdaterSets::subscribeVoice(CoreModel& core) {
    VoiceParameterModelMap* map = core.voice();
    VoiceParameterUpdater& set = *voice_;
    if (!map) return;
    for (UINT32 p = 0; p < map->getPartSum(); ++p) {
        VoiceParameterModel* voice = core.voice(p);
        // A part without a voice is skipped and the remaining parts are still attached.
        if (!voice) continue;
        attach(voice->common.name, set.commonName.get());
        attach(voice->common.type, set.commonType.get());
        attach(voice->common.param8, set.commonParam8.get());
        attach(voice->insertion.param8, set.insertionParam8.get());
        // The insertion's own 16-bit block has a separate updater from those of insertion blocks A
        // and B below.
        attach(voice->insertion.param16, set.insertionLParam16.get());
        UINT32 const blocks = voice->insertion.blocks.getElementCount();
        if (blocks > SendUpdaterSetsInsertionA)
            attach(voice->insertion.blocks[SendUpdaterSetsInsertionA].param16, set.insertionAParam16.get());
        if (blocks > SendUpdaterSetsInsertionB)
            attach(voice->insertion.blocks[SendUpdaterSetsInsertionB].param16, set.insertionBParam16.get());
        attach(voice->audition.param8, set.auditionParam8.get());
        attach(voice->audition.param16, set.auditionParam16.get());
        // An element beyond the voice's own array would be its refusing stand-in.
        UINT32 const elements = std::min(map->getElementSum(), voice->elements.getElementCount());
        // The smaller of the two counts is the limit: if the map allows 8 elements and the voice
        // holds 4, only indexes 0 to 3 are attached.
        for (UINT32 e = 0; e < elements; ++e) {
            attach(voice->elements[e].param8, set.elementParam8.get());
            attach(voice->elements[e].param16, set.elementParam16.get());
        }
    }
}

// Follows one element only, the one at (0, 0), and within it the first keybank. A missing model
// and a missing element end the same way, with nothing attached.
void SendUpdaterSets::subscribeWaveform(CoreModel& core) {
    WaveParameterModel* model = core.waveform();
    WaveParameterModel::PartNode::ElementNode* element = model ? model->element(0, 0) : nullptr;
    if (!element) return;
    attach(element->common.param16, waveform_->commonParam16.get());
    // Tested after the common block is attached, so an element without keybanks still has its
    // common parameters followed.
    if (element->keybanks.getElementCount() == 0) return;
    WaveParameterModel::PartNode::ElementNode::KeybankNode& keybank = element->keybanks[0];
    attach(keybank.param8, waveform_->keybankParam8.get());
    attach(keybank.param16, waveform_->keybankParam16.get());
    attach(keybank.param32, waveform_->keybankParam32.get());
}

// Two subscriptions for the common blocks and two per part: a model with 4 parts gives 2 + 8 = 10,
// shared among four updaters.
void SendUpdaterSets::subscribeArpeggio(CoreModel& core) {
    ArpeggioParameterModel* model = core.arpeggio();
    if (!model) return;
    attach(model->common.param8, arpeggio_->commonParam8.get());
    attach(model->common.param16, arpeggio_->commonParam16.get());
    for (UINT32 p = 0; p < model->parts.getElementCount(); ++p) {
        attach(model->parts[p].param8, arpeggio_->partParam8.get());
        attach(model->parts[p].param16, arpeggio_->partParam16.get());
    }
}

// Micro tunings and quick setups are arrays whose units share one name updater and one parameter
// updater. For micro tunings, the parameter updater finds the unit again from the parent of the
// changed block.
void SendUpdaterSets::subscribeSystem(CoreModel& core) {
    SystemParameterModel* model = core.system();
    SystemParameterUpdater& set = *system_;
    if (!model) return;
    attach(model->system.param8, set.systemParam8.get());
    attach(model->system.param16, set.systemParam16.get());
    if (model->audioInputParts.getElementCount() > SendUpdaterSetsAudioInputPart)
        attach(model->audioInputParts[SendUpdaterSetsAudioInputPart].param8, set.audioInputPartParam8.get());
    attach(model->master.eq.param8, set.masterEqParam8.get());
    attach(model->master.effect.param16, set.masterEffectParam16.get());
    attach(model->master.effect.param8, set.masterEffectParam8.get());
    for (UINT32 m = 0; m < model->microTunings.getElementCount(); ++m) {
        attach(model->microTunings[m].name, set.microTuningName.get());
        attach(model->microTunings[m].param8, set.microTuningParam8.get());
    }
    for (UINT32 q = 0; q < model->quickSetups.getElementCount(); ++q) {
        attach(model->quickSetups[q].name, set.quickSetupName.get());
        attach(model->quickSetups[q].param8, set.quickSetupParam8.get());
    }
    attach(model->sequencer.param8, set.seqSetupParam8.get());
}

// The voice, multi and assignable switch parts are looped over separately because each array has
// its own length.
void SendUpdaterSets::subscribeAdditional(CoreModel& core) {
    AdditionalParameterModel* model = core.additional();
    AdditionalParameterUpdater& set = *additional_;
    if (!model) return;
    attach(model->voice.param8, set.voiceParam8.get());
    for (UINT32 p = 0; p < model->voice.parts.getElementCount(); ++p)
        attach(model->voice.parts[p].param8, set.voicePartParam8.get());
    attach(model->multi.param8, set.multiParam8.get());
    for (UINT32 p = 0; p < model->multi.parts.getElementCount(); ++p)
        attach(model->multi.parts[p].param8, set.multiPartParam8.get());
    attach(model->audition.param8, set.auditionParam8.get());
    attach(model->system.param8, set.systemParam8.get());
    attach(model->utility.param8, set.utilityParam8.get());
    attach(model->efSwitch.param8, set.efBypassParam8.get());
    for (UINT32 p = 0; p < model->asgnSw.parts.getElementCount(); ++p)
        attach(model->asgnSw.parts[p].param8, set.asgnSwParam8.get());
    attach(model->tempo.param8, set.tempoParam8.get());
    attach(model->tempo.param16, set.tempoParam16.get());
    attach(model->favorite.param8, set.favoriteParam8.get());
}

// ---------------------------------------------------------------------------
void SendUpdaterSets::cancelSubscriptions() {
    // In the order they were made: model by model as subscribed.
    for (Subscription const& s : subscriptions_)
        s.cancel(s.block, s.updater);
    // Emptying the list keeps a later release() from cancelling through pointers to updaters that
    // no longer exist.
    subscriptions_.clear();
}

// Must run after cancelSubscriptions. The members are reset one by one to fix the order
// explicitly, as a struct left to its destructor would drop them in reverse order of declaration.
void SendUpdaterSets::destroySets() {
    multi_.reset();
    voice_.reset();
    // Null when the constructor failed before this set was made, or after an earlier release.
    if (waveform_) {
        waveform_->commonParam16.reset();
        waveform_->keybankParam8.reset();
        waveform_->keybankParam16.reset();
        waveform_->keybankParam32.reset();
    }
    waveform_.reset();
    if (arpeggio_) {
        arpeggio_->commonParam8.reset();
        arpeggio_->commonParam16.reset();
        arpeggio_->partParam8.reset();
        arpeggio_->partParam16.reset();
        // Last within the set, because the four updaters above were constructed on these specs.
        arpeggio_->specs.reset();
    }
    arpeggio_.reset();
    system_.reset();
    additional_.reset();
}

} // namespace CMA_tollan
