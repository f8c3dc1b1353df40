#pragma once
// The controller's content work area: the content server's hooks after system,
// waveform and arpeggio loads and after voices were copied in a multi store, and
// the instrument's power-on mode (the state and program the editor starts in).
// Two updaters watch the editor-state model: one runs the power-on mode when the
// editor asks for it, one tells the content server the current multi number.
#include "contents/server/Work.h"
#include "services/model/ModelUpdater.h"
#include "tollan_types.h"

#include <functional>

namespace EvtSrv_tollan {
class EventPortManager;
}

namespace CMA_tollan {

class CoreModel;
class GeneralStateManagementTool;
class JobReceiver;

class ContentsWork : public ContSrv_tollan::Work {
public:
    // How the two jobs given to init are run. The job classes sit above this one,
    // so their builder says how to call them; an empty runner skips its hook.
    struct JobRunners {
        std::function<void(JobReceiver* systemReflect, char const* path)> reflectSystemContents;
        std::function<void(JobReceiver* userWaveformReload)> reloadUserWaveform;
    };

    // Reacts to "Power on Mode Trigger" of the editor-state utility node.
    class PowerOnModeProsecutor : public ModelSrv_tollan::ModelUpdater<UINT8> {
    public:
        explicit PowerOnModeProsecutor(ContentsWork* work) : work_(work) {}
        using ModelSrv_tollan::ModelUpdater<UINT8>::update;
        void update(ModelSrv_tollan::ModelPart* part, UINT8 const& value, UINT32 index) override;

    private:
        ContentsWork* work_;
    };

    // Reports "Current Number" of the editor-state multi node in multi state.
    class CurrentMultiNumberSetter : public ModelSrv_tollan::ModelUpdater<UINT8> {
    public:
        explicit CurrentMultiNumberSetter(ContentsWork* work) : work_(work) {}
        using ModelSrv_tollan::ModelUpdater<UINT8>::update;
        void update(ModelSrv_tollan::ModelPart* part, UINT8 const& value, UINT32 index) override;

    private:
        ContentsWork* work_;
    };

    ContentsWork(EvtSrv_tollan::EventPortManager* manager, char const* name, JobRunners runners = {});
    ~ContentsWork() override;

    // Each pointer is taken only while still unset; none is owned. With the core
    // model the two updaters start watching the editor-state model.
    void init(JobReceiver* systemReflect, GeneralStateManagementTool* state, CoreModel* core,
              JobReceiver* userWaveformReload);

    // Applies the system's "Power on Mode"; force also re-announces the current
    // selection when the state is already the one the mode asks for.
    void execPowerOnMode(bool force);

    void postCopyVoiceInMultiStore() override;
    void postLoadSystem(char const* path, ContSrv_tollan::_LoadSystemType type) override;
    void postLoadWaveform() override;
    void postLoadArpeggio() override;

    GeneralStateManagementTool* stateTool() const { return state_; }
    CoreModel* coreModel() const { return core_; }

private:
    void detachUpdaters();

    GeneralStateManagementTool* state_ = nullptr;
    CoreModel* core_ = nullptr;
    JobReceiver* systemReflect_ = nullptr;
    JobReceiver* userWaveformReload_ = nullptr;
    PowerOnModeProsecutor powerOnModeProsecutor_;
    CurrentMultiNumberSetter currentMultiNumberSetter_;
    JobRunners runners_;
};

} // namespace CMA_tollan
