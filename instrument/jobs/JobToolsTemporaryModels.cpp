// The job tools' temporary core models: built with the live models' dimensions,
// handed out and initialised through their accessors, destroyed by their owner.
#include "instrument/jobs/JobTools.h"

#include "instrument/controller/CoreModel.h"
#include "instrument/controller/TemporaryCoreModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/model/WaveParameterModel.h"

namespace CMA_tollan {

namespace {

// Parts of the voice, multi and arpeggio models that a temporary model is asked for.
constexpr UINT32 temporaryPartLast = 15;

} // namespace

// The caller owns the result and either passes it to destroyTemporaryModel() or keeps it in a
// unique_ptr, as getVoiceData() does. The dimensions are read from the live models at this moment,
// so those models have to exist already. Null comes back when there is no core model.
TemporaryCoreModel* JobTools::createTemporaryModel() {
    if (!coreModel_) return nullptr;
    // Dimensions of the live models; the system's first word, its quick-setup count
    // and the local-server flag keep these values.
    CoreModelSpec spec{{1, 1, 2}, {1, 2, 1}, {1, 1, 1}, {1, 1, 1, 1}, 0};
    MultiParameterModel* multi = coreModel_->multi();
    spec.multi = MultiModelSpec{multi->getPartSum(), multi->getAudioInputPartSum(), multi->getInsertionSum()};
    VoiceParameterModelMap* voices = coreModel_->voice();
    spec.voice = VoiceModelSpec{voices->getPartSum(), voices->getInsBlockSum(), voices->getElementSum()};
    WaveParameterModel* waveform = coreModel_->waveform();
    spec.waveform = WaveformModelSpec{waveform->getPartSum(), waveform->getElementSum(), waveform->getKeybankSum()};
    SystemParameterModel* system = coreModel_->system();
    spec.system.audioInputPartSum = system->getAudioInputPartSum();
    spec.system.microTuningSum = system->getMicroTuningSum();
    return new TemporaryCoreModel(manager_, spec);
}

// A null model is accepted, since deleting null does nothing. Pointers obtained from the accessors
// below end with the model.
void JobTools::destroyTemporaryModel(TemporaryCoreModel* model) {
    delete model;
}

// The result belongs to the temporary model and must not be deleted by the caller. A null model
// gives null, so a failed creation can be passed straight on.
MultiParameterModel* JobTools::getTemporaryMultiModel(TemporaryCoreModel* model) {
    return model ? model->multi() : nullptr;
}

VoiceParameterModelMap* JobTools::getTemporaryVoiceModels(TemporaryCoreModel* model) {
    return model ? model->voice() : nullptr;
}

// Accepts parts 0 to 15; part 16 gives null. The limit is the fixed constant, not a count asked of
// the model.
VoiceParameterModel* JobTools::getTemporaryVoiceModel(TemporaryCoreModel* model, UINT32 part) {
    if (!model || part > temporaryPartLast) return nullptr;
    return model->voice(part);
}

WaveParameterModel* JobTools::getTemporaryWaveformModel(TemporaryCoreModel* model) {
    return model ? model->waveform() : nullptr;
}

ArpeggioParameterModel* JobTools::getTemporaryArpeggioModel(TemporaryCoreModel* model) {
    return model ? model->arpeggio() : nullptr;
}

SystemParameterModel* JobTools::getTemporarySystemModel(TemporaryCoreModel* model) {
    return model ? model->system() : nullptr;
}

// Returns the same object as getTemporaryMultiModel(), so a caller can initialise and fetch in one
// step. What it held before is replaced.
MultiParameterModel* JobTools::initTemporaryMultiModel(TemporaryCoreModel* model) {
    if (!model) return nullptr;
    MultiParameterModel* multi = model->multi();
    multi->initialize(false);
    return multi;
}

// Unlike the initialiser for the whole map, this one needs a voice type, chosen from the flag. It
// has the same part limit as the getter.
VoiceParameterModel* JobTools::initTemporaryVoiceModel(TemporaryCoreModel* model, UINT32 part, bool normal) {
    if (!model || part > temporaryPartLast) return nullptr;
    VoiceParameterModel* voice = model->voice(part);
    voice->initialize(normal ? VoiceParameterModel::VoiceType_Normal : VoiceParameterModel::VoiceType_Drum);
    return voice;
}

VoiceParameterModelMap* JobTools::initTemporaryVoiceModels(TemporaryCoreModel* model) {
    if (!model) return nullptr;
    VoiceParameterModelMap* voices = model->voice();
    voices->initialize();
    return voices;
}

WaveParameterModel* JobTools::initTemporaryWaveformModel(TemporaryCoreModel* model) {
    if (!model) return nullptr;
    WaveParameterModel* waveform = model->waveform();
    waveform->initialize();
    return waveform;
}

// Resets the arpeggio model without preparing any one part; the overload with a part sets it up
// for a single voice.
ArpeggioParameterModel* JobTools::initTemporaryArpeggioModel(TemporaryCoreModel* model) {
    if (!model) return nullptr;
    ArpeggioParameterModel* arpeggio = model->arpeggio();
    arpeggio->initialize(false, false, false);
    return arpeggio;
}

SystemParameterModel* JobTools::initTemporarySystemModel(TemporaryCoreModel* model) {
    if (!model) return nullptr;
    SystemParameterModel* system = model->system();
    system->initialize(false);
    return system;
}

// In voice mode one part is to play alone. The common block is initialised and all part switches
// are cleared, then the chosen part is initialised for its voice type, and last a common value is
// set to 1. Outside voice mode the result equals that of the one-argument overload, and part and
// normal are not used.
ArpeggioParameterModel* JobTools::initTemporaryArpeggioModel(TemporaryCoreModel* model, bool voiceMode, UINT32 part,
                                                              bool normal) {
    if (!model) return nullptr;
    ArpeggioParameterModel* arpeggio = model->arpeggio();
    if (!voiceMode) {
        arpeggio->initialize(false, false, false);
        return arpeggio;
    }
    arpeggio->common.initialize(false);
    UINT32 const parts = arpeggio->parts.getElementCount();
    for (UINT32 p = 0; p < parts; ++p) {
        UINT8 const off = 0;
        arpeggio->parts[p].param8.set(off, ArpeggioParameterModel::Index_PartSwitch, false);
    }
    // Comes after the loop, so the chosen part's switch ends with the value its own initialisation
    // gives it. A part beyond the count initialises nothing and leaves the part switches off.
    if (part < parts)
        arpeggio->parts[part].initialize(normal ? ArpeggioParameterModel::VoiceType_Normal
                                                : ArpeggioParameterModel::VoiceType_Drum,
                                         false);
    // Has to follow common.initialize(), which would otherwise decide this value.
    UINT8 const on = 1;
    arpeggio->common.param8.set(on, 0, false);
    return arpeggio;
}

} // namespace CMA_tollan
