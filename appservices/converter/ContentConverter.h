#pragma once
// Turns the sibling instruments' contents into this instrument's content data by
// filling private parameter models and writing their nodes' memory images.
// One conversion at a time per process: the effect-parameter conversion keeps
// process-wide state while it runs.
#include "appservices/converter/ConverterRecords.h"
#include "contents/files/ContTypes.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"

namespace EvtSrv_tollan {
class EventPortManager;
}

namespace ModelSrv_tollan {
class ModelNode;
}

namespace CMA_tollan {
class EffectSpecTableBase;
}

namespace ContSrv_tollan {

class Data;

class ContentConverter {
public:
    static constexpr UINT32 SourceSize_NormalVoice = 948;
    static constexpr UINT32 SourceSize_DrumVoice = 3915;
    static constexpr UINT32 SourceSize_Performance = 787;
    static constexpr UINT32 SourceSize_Multi = 1483;
    static constexpr UINT32 SourceSize_SystemForKv = 1556;
    static constexpr UINT32 SourceSize_SystemForJq = 545;

    static constexpr UINT32 NormalElementRecordSize = 159;
    static constexpr UINT32 DrumKeyRecordSize = 50;

    static constexpr UINT32 PresetWaveSum = 1936;
    static constexpr UINT32 PresetArpeggioSum = 1787;

    ContentConverter(EvtSrv_tollan::EventPortManager* manager, CMA_tollan::SystemModelSpec const& systemSpec);
    virtual ~ContentConverter();
    ContentConverter(ContentConverter const&) = delete;
    ContentConverter& operator=(ContentConverter const&) = delete;

    bool isReady() const { return ready_; }

    CMA_tollan::MultiParameterModel& multiModel() { return multiModel_; }
    CMA_tollan::VoiceParameterModel& voiceModel() { return voiceModel_; }
    CMA_tollan::ArpeggioParameterModel& arpeggioModel() { return arpeggioModel_; }
    CMA_tollan::SystemParameterModel& systemModel() { return systemModel_; }

    static UINT8* sourceBytes(Data const& source, UINT32 layoutSize);

    void serializeDataFromNodeWithSize(ModelSrv_tollan::ModelNode& node, Data& out);
    static _ContSrvResult writeRecordCount(Data& out, UINT32 count);

    static UINT16 getVoiceCategory(UINT8 main, UINT8 sub);
    static UINT16 getPerformanceCategory(UINT8 category);
    static UINT8 getVoiceKnobFunctionNumber(UINT8 knob);
    static UINT8 getControllerDestination(UINT8 const* destination);
    static UINT16 getVoiceElementWaveNumber(UINT8 bank, UINT8 const* pair);
    static UINT16 getArpeggioTypeNumber(UINT8 const* pair);
    static UINT8 getOutputSelectNnumber(UINT8 output);
    static UINT32 getOneMeasure(UINT8 meter);

    void setModelNormalVoiceElement(CMA_tollan::VoiceParameterModel::ElementNode& node, UINT32 element,
                                    UINT8 const* record);
    void setModelDrumVoiceElement(CMA_tollan::VoiceParameterModel::ElementNode& node, UINT32 key,
                                  UINT8 const* record);

    struct FilterEnvelopeTimes {
        UINT8 attack;
        UINT8 decay1;
        UINT8 decay2;
    };
    static FilterEnvelopeTimes filterEnvelopeTimes(UINT8 const (&levels)[5], UINT8 holdTime, UINT8 attack,
                                                   UINT8 decay1, UINT8 decay2);

    static _ContSrvResult convertEffectBlock(UINT8& typeMsb, UINT8& typeLsb,
                                             UINT8 (&parameter)[NeblaKvEffectParameterBytes],
                                             CMA_tollan::EffectSpecTableBase& spec);
    template <class Block> static _ContSrvResult convertEffectBlock(Block& block, CMA_tollan::EffectSpecTableBase& spec) {
        return convertEffectBlock(block.typeMsb, block.typeLsb, block.parameter, spec);
    }

    void setModelReverb(CMA_tollan::ReverbNode& node, nebla_kv_reverb_param_t const* block);
    void setModelChorus(CMA_tollan::ChorusNode& node, nebla_kv_chorus_param_t const* block);
    void setModelInsertion(CMA_tollan::BlockNode& node, nebla_kv_insertion_param_t const* block);
    void setModelMasterEffect(CMA_tollan::MasterEffectNode& node, nebla_kv_master_effect_param_t const* block);
    void setModelMasterEq(CMA_tollan::MasterEqNode& node, nebla_kv_master_eq_param_t const* block);

    // ---- voice, sample voice and waveform conversions ----

    // ---- performance, multi and system conversions ----

    // ---- sequence conversions ----

private:
    CMA_tollan::MultiParameterModel multiModel_;
    CMA_tollan::VoiceParameterModel voiceModel_;
    CMA_tollan::ArpeggioParameterModel arpeggioModel_;
    CMA_tollan::SystemParameterModel systemModel_;
    bool ready_ = false;
};

} // namespace ContSrv_tollan
