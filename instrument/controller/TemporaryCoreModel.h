#pragma once
// A private, complete set of instrument models for a job to fill, read or compare
// without touching the live models. Each model is built when it is first asked
// for and started as a local server under "" (reachable in this process through
// its owner only, never published). No message goes out from it and only one rule
// runs in it: a new voice type resets the voice's element count.
#include "instrument/controller/CoreModel.h"
#include "instrument/controller/CoreModelServer.h"
#include "instrument/controller/CoreModelSpec.h"

#include <memory>

namespace EvtSrv_tollan {
class EventPortManager;
}

namespace CMA_tollan {

class VoiceTypeChangeUpdater;

class TemporaryCoreModel : public CoreModel {
public:
    // The smallest set: one part of everything, two insertion blocks.
    static constexpr CoreModelSpec DefaultSpec{{1, 1, 2}, {1, 2, 1}, {1, 1, 1}, {1, 1, 1, 1}, 0};

    // The manager is not owned; it is given to every model built.
    explicit TemporaryCoreModel(EvtSrv_tollan::EventPortManager* manager);
    // The dimensions are copied; the local-server flag is kept but not read.
    TemporaryCoreModel(EvtSrv_tollan::EventPortManager* manager, CoreModelSpec const& spec);
    ~TemporaryCoreModel() override;

    MultiParameterModel* multi() override;
    VoiceParameterModelMap* voice() override;
    VoiceParameterModel* voice(UINT32 part) override;
    WaveParameterModel* waveform() override;
    ArpeggioParameterModel* arpeggio() override;
    SystemParameterModel* system() override;
    AdditionalParameterModel* additional() override;
    // Built on first call from the multi's insertion switches at that time.
    InsertionUnitManagementTool* insUnitTool() override;

    // Switches the voice type rule, once the voices exist.
    void enableVoiceTypeChange(bool on) override;

    void changeState(UINT32 state, UINT32) override { state_ = state; }
    UINT32 currentState() override { return state_; }

    CoreModelSpec const& spec() const { return spec_; }
    EvtSrv_tollan::EventPortManager* eventPortManager() const { return manager_; }

    // What has been built so far; nothing is built by asking.
    bool hasMulti() const { return multi_ != nullptr; }
    bool hasVoice() const { return voices_ != nullptr; }
    bool hasWaveform() const { return waveform_ != nullptr; }
    bool hasArpeggio() const { return arpeggio_ != nullptr; }
    bool hasSystem() const { return system_ != nullptr; }
    bool hasAdditional() const { return additional_ != nullptr; }
    bool hasInsUnitTool() const { return insUnitTool_ != nullptr; }
    VoiceTypeChangeUpdater* voiceTypeChangeUpdater() const { return voiceTypeChange_.get(); }

protected:
    CoreModelSpec spec_;

private:
    OwnedModel<MultiParameterModel> multi_;
    std::unique_ptr<VoiceParameterModelMap> voices_;
    OwnedModel<WaveParameterModel> waveform_;
    OwnedModel<ArpeggioParameterModel> arpeggio_;
    OwnedModel<SystemParameterModel> system_;
    OwnedModel<AdditionalParameterModel> additional_;
    std::unique_ptr<InsertionUnitManagementTool> insUnitTool_;
    EvtSrv_tollan::EventPortManager* manager_;
    UINT32 state_ = StmcSrv_tollan::StateTyp_Void;
    std::unique_ptr<VoiceTypeChangeUpdater> voiceTypeChange_;
};

// One part whose voice can hold a drum voice of 73 keys.
class TemporaryCoreModelStateVoice : public TemporaryCoreModel {
public:
    explicit TemporaryCoreModelStateVoice(EvtSrv_tollan::EventPortManager* manager);
};

} // namespace CMA_tollan
