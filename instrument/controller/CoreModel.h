#pragma once
// Everything in the controller reaches the instrument's models through this
// interface, so that a job runs the same code on the live models and on a
// private temporary set. The accessors never fail: a model is always there (the
// server built it, a temporary model builds it when first asked). The switches of
// the cross-parameter rules do nothing unless an implementation has such rules.
#include "services/statemachine/StateTypes.h"
#include "tollan_types.h"

namespace CMA_tollan {

class MultiParameterModel;
class VoiceParameterModelMap;
class VoiceParameterModel;
class WaveParameterModel;
class ArpeggioParameterModel;
class SystemParameterModel;
class AdditionalParameterModel;
class InsertionUnitManagementTool;

class CoreModel {
public:
    CoreModel() = default;
    CoreModel(CoreModel const&) = delete;
    CoreModel& operator=(CoreModel const&) = delete;
    virtual ~CoreModel();

    virtual MultiParameterModel* multi() = 0;
    virtual VoiceParameterModelMap* voice() = 0;
    virtual VoiceParameterModel* voice(UINT32 part) = 0;
    virtual WaveParameterModel* waveform() = 0;
    virtual ArpeggioParameterModel* arpeggio() = 0;
    virtual SystemParameterModel* system() = 0;
    virtual AdditionalParameterModel* additional() = 0;
    virtual InsertionUnitManagementTool* insUnitTool() = 0;

    virtual void enableMultiChange(bool) {}
    virtual void enableDemoChange(bool) {}
    virtual void enableProgramChange(bool) {}
    virtual void enableWaveformChange(bool) {}
    virtual void enableVoiceTypeChange(bool) {}
    virtual void enableMultiCommonParamCorrect(bool) {}
    virtual void enableMultiPartParamCorrect(bool) {}
    virtual void enableVoiceCommonParamCorrect(bool) {}
    virtual void enableVoiceElementParamCorrect(bool) {}
    virtual void enableSystemParamCorrect(bool) {}

    virtual void changeState(UINT32, UINT32) {}
    virtual UINT32 currentState() { return StmcSrv_tollan::StateTyp_Void; }
};

} // namespace CMA_tollan
