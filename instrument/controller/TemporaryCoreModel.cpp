/*
 * Builds a set of parameter models one by one, each on its first request, and returns the held one
 * from then on. Callers get plain pointers; the object keeps ownership and frees the models in its
 * destructor. Sizes are read from spec_ at the moment of building, so a change to it must come
 * before the first request. Voices bring a type-change rule along, and the insertion tool is
 * filled from the multi model.
 */
#include "instrument/controller/TemporaryCoreModel.h"

#include "instrument/controller/ChangeUpdaters.h"
#include "instrument/controller/InsertionUnitManagementTool.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/model/WaveParameterModel.h"

namespace CMA_tollan {

namespace {

// Built models answer in-process through their owner only.
template <class Model> Model* temporaryStarted(OwnedModel<Model>& slot, Model* built) {
    // The slot takes ownership before the start, so the model isn't lost if starting throws.
    slot.reset(built);
    built->startAsLocalServer("", false);
    return built;
}

} // namespace

TemporaryCoreModel::TemporaryCoreModel(EvtSrv_tollan::EventPortManager* manager)
    : spec_(DefaultSpec), manager_(manager) {}

TemporaryCoreModel::TemporaryCoreModel(EvtSrv_tollan::EventPortManager* manager, CoreModelSpec const& spec)
    : spec_(spec), manager_(manager) {}

TemporaryCoreModel::~TemporaryCoreModel() {
    // Explicit resets fix the order of destruction, whatever the order in which the members are
    // declared.
    multi_.reset();
    if (voices_) {
        // The rule leaves the voices before they go.
        voiceTypeChange_.reset();
        voices_.reset();
    }
    waveform_.reset();
    arpeggio_.reset();
    system_.reset();
    additional_.reset();
    insUnitTool_.reset();
}

MultiParameterModel* TemporaryCoreModel::multi() {
    if (multi_) return multi_.get();
    return temporaryStarted(multi_, new MultiParameterModel(manager_, spec_.multi));
}

VoiceParameterModelMap* TemporaryCoreModel::voice() {
    if (voices_) return voices_.get();
    voices_ = std::make_unique<VoiceParameterModelMap>(manager_, spec_.voice, false);
    voices_->start();
    // The rule refers to the map, so the map must exist first.
    voiceTypeChange_ = std::make_unique<VoiceTypeChangeUpdater>(*voices_);
    return voices_.get();
}

VoiceParameterModel* TemporaryCoreModel::voice(UINT32 part) {
    VoiceParameterModelMap* voices = voice();
    // A part already held is returned without subscribing again; the rule is attached just once,
    // when this method builds the part.
    if (VoiceParameterModel* held = voices->find(part)) return held;
    VoiceParameterModel* built = voices->parts(part);
    voiceTypeChange_->subscribe(*built);
    return built;
}

WaveParameterModel* TemporaryCoreModel::waveform() {
    if (waveform_) return waveform_.get();
    return temporaryStarted(waveform_, new WaveParameterModel(manager_, spec_.waveform));
}

ArpeggioParameterModel* TemporaryCoreModel::arpeggio() {
    if (arpeggio_) return arpeggio_.get();
    return temporaryStarted(arpeggio_, new ArpeggioParameterModel(manager_));
}

SystemParameterModel* TemporaryCoreModel::system() {
    if (system_) return system_.get();
    return temporaryStarted(system_, new SystemParameterModel(manager_, spec_.system));
}

AdditionalParameterModel* TemporaryCoreModel::additional() {
    if (additional_) return additional_.get();
    return temporaryStarted(additional_, new AdditionalParameterModel(manager_));
}

InsertionUnitManagementTool* TemporaryCoreModel::insUnitTool() {
    if (insUnitTool_) return insUnitTool_.get();
    auto tool = std::make_unique<InsertionUnitManagementTool>(tgiEffectInsParamUnitNumber, tgiEffectInsSwitchUnitNumber,
                                                              InsertionUnitSum, InsertionUnitFree);
    // Builds the multi model if nobody has asked for it yet.
    MultiParameterModel* model = multi();
    UINT32 parts = spec_.multi.partSum;
    // The specification may name more parts than the model has; the smaller number bounds the
    // index.
    if (parts > model->parts.getElementCount()) parts = model->parts.getElementCount();
    for (UINT32 p = 0; p < parts; ++p) {
        UINT8 on = 0;
        model->parts[p].param8.get(on, MultiParameterModel::PartNode::ExceptionalParam8::Index_InsertionSwitch, false);
        // Parts are visited in ascending order: with switches 1, 0, 1, part 0 asks for a unit
        // first, then part 2.
        if (on != 1) continue;
        UINT8 unit = 0;
        tool->seekUnUsed(unit);
        tool->use(unit, p);
    }
    // Stored only once filled. Later calls return it as it is and don't read the switches again.
    insUnitTool_ = std::move(tool);
    return insUnitTool_.get();
}

void TemporaryCoreModel::enableVoiceTypeChange(bool on) {
    // The rule exists only after voice() has run; an earlier call has no effect and isn't
    // remembered.
    if (voiceTypeChange_) voiceTypeChange_->enabled = on;
}

TemporaryCoreModelStateVoice::TemporaryCoreModelStateVoice(EvtSrv_tollan::EventPortManager* manager)
    : TemporaryCoreModel(manager) {
    // Changing the specification after the base constructor works because that constructor builds
    // no model.
    spec_.multi.partSum = 1;
    spec_.voice = VoiceModelSpec{1, 2, 73};
    spec_.waveform = WaveformModelSpec{1, 1, 1};
    spec_.system.reserved = 0;
}

} // namespace CMA_tollan
