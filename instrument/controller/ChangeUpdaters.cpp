/*
 * Turns changes in the parameter models into job requests. Each updater watches its blocks from
 * construction on, and its exec ignores the indices it doesn't handle, collects the rest of the
 * request from the same or a neighbouring block, and runs the job before returning. A program
 * change in the voice state goes to a connected client instead of the job, and a voice type change
 * runs no job but writes back to the model. The order in which the requests are encoded is a
 * contract with the code that reads them.
 */
#include "instrument/controller/ChangeUpdaters.h"

#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/controller/JobReceiver.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/events/Convertor.h"
#include "services/events/EventPort.h"
#include "services/events/MemoryHolder.h"

namespace CMA_tollan {

// Instantiates the template for the two value types that the updaters below watch.
template class TriggerUpdater<UINT8>;
template class TriggerUpdater<UINT16>;

using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::MemoryHolder;
using ModelSrv_tollan::ModelPart;

namespace {

// The id of the enclosing node serves as the part or element number. A missing block or parent
// gives 0, which is also a valid number, so callers that need to tell the two apart have to check
// the block themselves.
UINT32 changeParentId(ModelPart* block) {
    ModelPart* parent = block ? block->getParentNode() : nullptr;
    return parent ? parent->getId() : 0;
}

// An element block's parent only yields the element number, so the part is taken from the voice
// model at the root of the tree.
UINT32 changeVoicePart(ModelPart* block) {
    auto* voice = block ? dynamic_cast<VoiceParameterModel*>(block->getRoot()) : nullptr;
    return voice ? voice->getPart() : 0;
}

// Every element block of one kind of every voice model the map holds, for the
// counts of each model.
template <class Watch> void changeForEachElement(VoiceParameterModelMap& voices, Watch const& watch) {
    UINT32 const parts = voices.getPartSum();
    for (UINT32 p = 0; p < parts; ++p) {
        VoiceParameterModel* voice = voices.find(p);
        // Parts without a voice model are skipped, and nothing here comes back for a model added
        // to the map later.
        if (!voice) continue;
        UINT32 elements = voices.getElementSum();
        // Uses the smaller of the two counts: with 8 elements in the map's count and 4 in the
        // voice, only elements 0 to 3 are watched.
        if (elements > voice->elements.getElementCount()) elements = voice->elements.getElementCount();
        for (UINT32 e = 0; e < elements; ++e) watch(voice->elements[e]);
    }
}

// The job of a multi or demo number: (u32 number, u8 1) from the first payload
// slot of a fresh request, with a fresh reply.
void changeRunNumberJob(JobReceiver& job, UINT32 number) {
    MemoryHolder in(JobEventHolderSize);
    MemoryHolder out(JobEventHolderSize);
    Convertor::encodeBase<UINT32>(in, number);
    Convertor::encodeBase<UINT8>(in, 1);
    // Encoding moves the holder's position forward, so it is rewound for the job to read from the
    // number on.
    in.rewind();
    out.rewind();
    // Neither the job's result nor its reply is looked at.
    job.execEvent(&in, &out);
}

void changeReflectWaveform(JobReceiver& job, UINT32 part, UINT32 element, UINT16 number, UINT8 select) {
    MemoryHolder in(JobEventHolderSize);
    writeWaveformReflectRequest(in, part, element, number, select);
    job.execEvent(&in, nullptr);
}

} // namespace

// The order is fixed: part, element, wave number in 16 bits, then the select in 8. The reader has
// to decode the same widths in the same order.
void writeWaveformReflectRequest(MemoryHolder& holder, UINT32 part, UINT32 element, UINT16 waveNumber,
                                 UINT8 waveSelect) {
    Convertor::encodeBase<UINT32>(holder, part);
    Convertor::encodeBase<UINT32>(holder, element);
    Convertor::encodeBase<UINT16>(holder, waveNumber);
    Convertor::encodeBase<UINT8>(holder, waveSelect);
    holder.rewind();
}

// Here the content number comes first and the part second, unlike in the waveform request, which
// opens with the part.
void writeVoiceReflectRequest(MemoryHolder& holder, UINT32 contentNumber, UINT32 part, UINT8 flag) {
    Convertor::encodeBase<UINT32>(holder, contentNumber);
    Convertor::encodeBase<UINT32>(holder, part);
    Convertor::encodeBase<UINT8>(holder, flag);
    holder.rewind();
}

// ---- program change ---------------------------------------------------------------

ProgramChangeUpdater::ProgramChangeUpdater(MultiParameterModel& multi, AdditionalParameterModel&, JobReceiver& job,
                                           GeneralStateManagementTool* state)
    : multi_(multi), job_(job), state_(state) {
    UINT32 const parts = multi_.parts.getElementCount();
    for (UINT32 p = 0; p < parts; ++p) watch(multi_.parts[p].voice);
}

ProgramChangeUpdater::~ProgramChangeUpdater() {
    // Detaches while exec still resolves to this class; once this destructor has run, a
    // notification could no longer reach it.
    unwatchAll();
}

// With a null port every program change goes to the job, whatever the state.
void ProgramChangeUpdater::initMmsEventPort(EvtSrv_tollan::EventPort* port, UINT32 client) {
    port_ = port;
    client_ = client;
}

UINT32 ProgramChangeUpdater::partNumber(ModelPart* block) {
    return changeParentId(block);
}

void ProgramChangeUpdater::exec(ModelPart* block, UINT8 const& value, UINT32 id) {
    // Bank select changes alone start nothing. The bank is read when the program number changes,
    // so whoever selects a voice has to write MSB and LSB before the program number, or the
    // request names the old bank.
    if (id != Index_ProgramNumber) return;
    // A null block or one of another value type makes the cast fail and ends the call here.
    auto* voice = dynamic_cast<ModelSrv_tollan::ModelLeavesBase<UINT8>*>(block);
    if (!voice) return;
    UINT32 const part = partNumber(block);
    UINT8 msb = 0;
    UINT8 lsb = 0;
    voice->get(msb, Index_BankSelectMsb, false);
    voice->get(lsb, Index_BankSelectLsb, false);
    UINT32 const number = voiceContentNumber(msb, lsb, value);

    if (port_ && state_ && state_->isStateVoice()) {
        // The connected client plays the voice itself; nothing happens here.
        MemoryHolder request(JobEventHolderSize);
        // The reflect event type travels as the first word of a request sent as EvtTyp_StopAll.
        // After it come the number, part and flag that the job would otherwise receive, in the
        // same order.
        Convertor::encodeBase<UINT32>(request, EvtTyp_ReflectOfVoice);
        Convertor::encodeBase<UINT32>(request, number);
        Convertor::encodeBase<UINT32>(request, part);
        Convertor::encodeBase<UINT8>(request, 1);
        port_->sendClientPort(client_, EvtTyp_StopAll, &request, nullptr, EvtSrv_tollan::EvtBehave_Void);
        return;
    }
    MemoryHolder in(JobEventHolderSize);
    writeVoiceReflectRequest(in, number, part, 1);
    job_.execEvent(&in, nullptr);
}

// ---- multi and demo ---------------------------------------------------------------

MultiChangeUpdater::MultiChangeUpdater(AdditionalParameterModel& additional, JobReceiver& job,
                                       GeneralStateManagementTool* state)
    : job_(job), state_(state) {
    watch(additional.multi.param8);
}

MultiChangeUpdater::~MultiChangeUpdater() {
    unwatchAll();
}

void MultiChangeUpdater::exec(ModelPart*, UINT8 const& value, UINT32 id) {
    // Index 0 holds the selected number; the block's other parameters, such as modes and flags,
    // must not start the job.
    if (id != 0) return;
    changeRunNumberJob(job_, value);
}

DemoChangeUpdater::DemoChangeUpdater(AdditionalParameterModel& additional, JobReceiver& job,
                                     GeneralStateManagementTool* state)
    : job_(job), state_(state) {
    watch(additional.demo.param8);
}

DemoChangeUpdater::~DemoChangeUpdater() {
    unwatchAll();
}

void DemoChangeUpdater::exec(ModelPart*, UINT8 const& value, UINT32 id) {
    // As for a multi, only the number at index 0 counts, and the 8-bit value is widened to the 32
    // bits of the request.
    if (id != 0) return;
    changeRunNumberJob(job_, value);
}

// ---- waveforms --------------------------------------------------------------------

WaveSelectChangeUpdater::WaveSelectChangeUpdater(VoiceParameterModelMap& voices, JobReceiver& job) : job_(job) {
    // Only the 8-bit blocks are watched here. The wave number lives in the 16-bit block of the
    // same element and has its own updater below.
    changeForEachElement(voices, [this](VoiceParameterModel::ElementNode& element) { watch(element.param8); });
}

WaveSelectChangeUpdater::~WaveSelectChangeUpdater() {
    unwatchAll();
}

UINT32 WaveSelectChangeUpdater::partNumber(ModelPart* block) {
    return changeVoicePart(block);
}

UINT32 WaveSelectChangeUpdater::elementNumber(ModelPart* block) {
    return changeParentId(block);
}

void WaveSelectChangeUpdater::exec(ModelPart* block, UINT8 const& value, UINT32 id) {
    if (id != Index_WaveSelect) return;
    // The sibling block is reached through the common parent; a block that doesn't sit under an
    // element is ignored.
    auto* element = block ? dynamic_cast<VoiceParameterModel::ElementNode*>(block->getParentNode()) : nullptr;
    if (!element) return;
    UINT16 number = 0;
    element->param16.get(number, WaveNumberChangeUpdater::Index_WaveNumber, false);
    // Select and number each run the job on their own change. Going from select 0, number 10 to
    // select 1, number 20 in that order requests first number 10 with select 1 and then number 20
    // with select 1.
    changeReflectWaveform(job_, partNumber(block), elementNumber(block), number, value);
}

WaveNumberChangeUpdater::WaveNumberChangeUpdater(VoiceParameterModelMap& voices, JobReceiver& job) : job_(job) {
    changeForEachElement(voices, [this](VoiceParameterModel::ElementNode& element) { watch(element.param16); });
}

WaveNumberChangeUpdater::~WaveNumberChangeUpdater() {
    unwatchAll();
}

UINT32 WaveNumberChangeUpdater::partNumber(ModelPart* block) {
    return changeVoicePart(block);
}

UINT32 WaveNumberChangeUpdater::elementNumber(ModelPart* block) {
    return changeParentId(block);
}

void WaveNumberChangeUpdater::exec(ModelPart* block, UINT16 const& value, UINT32 id) {
    if (id != Index_WaveNumber) return;
    auto* element = block ? dynamic_cast<VoiceParameterModel::ElementNode*>(block->getParentNode()) : nullptr;
    if (!element) return;
    UINT8 select = 0;
    // The mirror of the select updater: the new number arrives as the argument, and the select is
    // read as it stands in the model.
    element->param8.get(select, WaveSelectChangeUpdater::Index_WaveSelect, false);
    changeReflectWaveform(job_, partNumber(block), elementNumber(block), value, select);
}

// ---- voice type -------------------------------------------------------------------

VoiceTypeChangeUpdater::VoiceTypeChangeUpdater(VoiceParameterModelMap& voices) {
    // Parts the map has no voice for are passed over; subscribe() can attach a voice separately.
    UINT32 const parts = voices.getPartSum();
    for (UINT32 p = 0; p < parts; ++p)
        if (VoiceParameterModel* voice = voices.find(p)) subscribe(*voice);
}

VoiceTypeChangeUpdater::~VoiceTypeChangeUpdater() {
    unwatchAll();
}

void VoiceTypeChangeUpdater::subscribe(VoiceParameterModel& voice) {
    watch(voice.common.type);
}

// The new type itself is not looked at: any change in the watched block puts the number of
// elements back to its initial value.
void VoiceTypeChangeUpdater::exec(ModelPart* block, UINT8 const&, UINT32) {
    auto* voice = block ? dynamic_cast<VoiceParameterModel*>(block->getRoot()) : nullptr;
    if (!voice) return;
    ModelParams<UINT8>& common = voice->common.param8;
    // initial() takes no index, so this subscript comes first to point the block at the element
    // count whose initial value is read next.
    common[Index_NumberOfElement];
    common.set(common.initial(), Index_NumberOfElement, false);
}

} // namespace CMA_tollan
