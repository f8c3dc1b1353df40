#pragma once
// The one object that holds the instrument's complete live model: the multi, the
// voices of the parts, the waveform, arpeggio, system and additional models, the
// insertion-unit tool, and the cross-parameter rules that tie parameters
// together. The models are built and started by the constructor; the rules exist
// only after their init calls and are switched on and off in groups.
#include "instrument/controller/CoreModel.h"
#include "instrument/controller/CoreModelSpec.h"

#include <memory>

namespace EvtSrv_tollan {
class EventPort;
class EventPortManager;
} // namespace EvtSrv_tollan

namespace CMA_tollan {

class AuditionSwCorrectUpdater;
class DemoChangeUpdater;
class GeneralStateManagementTool;
class GroupIdManagementTool;
class JobReceiver;
class MasterEqCorrectUpdater;
class MultiChangeUpdater;
class MultiCommonCorrectUpdater;
class MultiPartCorrectUpdater;
class ProgramChangeUpdater;
class VoiceCommonCorrectUpdater;
class VoiceElementCorrectUpdater;
class VoiceTypeChangeUpdater;
class WaveNumberChangeUpdater;
class WaveSelectChangeUpdater;

// Stops a model root and gives up the reference its creator holds.
struct ModelRootRelease {
    void operator()(ModelSrv_tollan::ModelRoot* root) const;
};
template <class Model> using OwnedModel = std::unique_ptr<Model, ModelRootRelease>;

// The names the server publishes its models under.
inline constexpr char const* CoreModelName_Multi = "Model_MultiParameter";
inline constexpr char const* CoreModelName_Waveform = "Model_WaveParameter";
inline constexpr char const* CoreModelName_Arpeggio = "Model_ArpeggioParameter";
inline constexpr char const* CoreModelName_System = "Model_SystemParameter";
inline constexpr char const* CoreModelName_Additional = "Model_AdditionalParameter";

class CoreModelServer : public CoreModel {
public:
    CoreModelServer(EvtSrv_tollan::EventPortManager* manager, CoreModelSpec const& spec);
    ~CoreModelServer() override;

    MultiParameterModel* multi() override;
    VoiceParameterModelMap* voice() override;
    VoiceParameterModel* voice(UINT32 part) override;
    WaveParameterModel* waveform() override;
    ArpeggioParameterModel* arpeggio() override;
    SystemParameterModel* system() override;
    AdditionalParameterModel* additional() override;
    InsertionUnitManagementTool* insUnitTool() override;

    void enableMultiChange(bool on) override;
    void enableDemoChange(bool on) override;
    void enableProgramChange(bool on) override;
    void enableWaveformChange(bool on) override;
    void enableVoiceTypeChange(bool on) override;
    void enableMultiCommonParamCorrect(bool on) override;
    void enableMultiPartParamCorrect(bool on) override;
    void enableVoiceCommonParamCorrect(bool on) override;
    void enableVoiceElementParamCorrect(bool on) override;
    void enableSystemParamCorrect(bool on) override;

    // The second argument is not used.
    void changeState(UINT32 state, UINT32) override { state_ = state; }
    UINT32 currentState() override { return state_; }

    // Each creates its rules once; a second call creates nothing.
    virtual void initParameterCorrect(GroupIdManagementTool* groupIds);
    virtual void initMultiChange(JobReceiver& job, GeneralStateManagementTool* state);
    virtual void initDemoChange(JobReceiver& job, GeneralStateManagementTool* state);
    virtual void initProgramChange(JobReceiver& job, GeneralStateManagementTool* state);
    virtual void initWaveSelectChange(JobReceiver& job);
    virtual void initWaveNumberChange(JobReceiver& job);

    // The port and client through which the program change rule forwards; ignored
    // until initProgramChange has created that rule.
    void initMmsEventPort(EvtSrv_tollan::EventPort* port, UINT32 client);

    // The rules, null until created.
    MultiChangeUpdater* multiChangeUpdater() const { return multiChange_.get(); }
    DemoChangeUpdater* demoChangeUpdater() const { return demoChange_.get(); }
    ProgramChangeUpdater* programChangeUpdater() const { return programChange_.get(); }
    WaveSelectChangeUpdater* waveSelectChangeUpdater() const { return waveSelectChange_.get(); }
    WaveNumberChangeUpdater* waveNumberChangeUpdater() const { return waveNumberChange_.get(); }
    VoiceTypeChangeUpdater* voiceTypeChangeUpdater() const { return voiceTypeChange_.get(); }
    VoiceCommonCorrectUpdater* voiceCommonCorrectUpdater() const { return voiceCommonCorrect_.get(); }
    VoiceElementCorrectUpdater* voiceElementCorrectUpdater() const { return voiceElementCorrect_.get(); }
    MultiCommonCorrectUpdater* multiCommonCorrectUpdater() const { return multiCommonCorrect_.get(); }
    MultiPartCorrectUpdater* multiPartCorrectUpdater() const { return multiPartCorrect_.get(); }
    MasterEqCorrectUpdater* masterEqCorrectUpdater() const { return masterEqCorrect_.get(); }
    AuditionSwCorrectUpdater* auditionSwCorrectUpdater() const { return auditionSwCorrect_.get(); }

private:
    OwnedModel<MultiParameterModel> multi_;
    std::unique_ptr<VoiceParameterModelMap> voices_;
    OwnedModel<WaveParameterModel> waveform_;
    OwnedModel<ArpeggioParameterModel> arpeggio_;
    OwnedModel<SystemParameterModel> system_;
    OwnedModel<AdditionalParameterModel> additional_;
    std::unique_ptr<InsertionUnitManagementTool> insUnitTool_;
    UINT32 state_ = StmcSrv_tollan::StateTyp_Void;

    // In order of declaration; destroyed last first.
    std::unique_ptr<MultiChangeUpdater> multiChange_;
    std::unique_ptr<DemoChangeUpdater> demoChange_;
    std::unique_ptr<ProgramChangeUpdater> programChange_;
    std::unique_ptr<WaveSelectChangeUpdater> waveSelectChange_;
    std::unique_ptr<WaveNumberChangeUpdater> waveNumberChange_;
    std::unique_ptr<VoiceTypeChangeUpdater> voiceTypeChange_;
    std::unique_ptr<VoiceCommonCorrectUpdater> voiceCommonCorrect_;
    std::unique_ptr<VoiceElementCorrectUpdater> voiceElementCorrect_;
    std::unique_ptr<MultiCommonCorrectUpdater> multiCommonCorrect_;
    std::unique_ptr<MultiPartCorrectUpdater> multiPartCorrect_;
    std::unique_ptr<MasterEqCorrectUpdater> masterEqCorrect_;
    std::unique_ptr<AuditionSwCorrectUpdater> auditionSwCorrect_;
};

} // namespace CMA_tollan
