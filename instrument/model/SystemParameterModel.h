#pragma once
// The instrument's system memory: global settings, audio-input parts, master EQ
// and master effect, user micro tunings, sequencer synchronisation and quick
// setups. Published as "Model_SystemParameter".
#include "instrument/effects/EffectNodes.h"
#include "instrument/model/CustomModelRoot.h"
#include "instrument/model/MasterEqNode.h"
#include "instrument/model/ModelParams.h"
#include "instrument/model/ParamBlockNodes.h"
#include "instrument/model/SystemSpecInterfaces.h"
#include "instrument/model/VoiceNameLeaf.h"
#include "services/model/ModelLeaf.h"
#include "services/model/ModelNode.h"
#include "services/model/ModelNodeArray.h"

namespace EvtSrv_tollan {
class EventPortManager;
}

namespace CMA_tollan {

// A name leaf with the parameter blocks' update and reflect switches.
template <UINT32 N> using ModelLeafStr = VoiceNameLeaf<N>;

// Construction record; the first field is not read by the model.
struct SystemModelSpec {
    UINT32 reserved;
    UINT32 audioInputPartSum;
    UINT32 microTuningSum;
    UINT32 quickSetupSum;
};

class SystemParameterModel : public CustomModelRoot {
public:
    static constexpr char const* ModelName = "Model_SystemParameter";
    static constexpr UINT32 MicroTuningNameSize = 21;
    static constexpr UINT32 QuickSetupNameSize = 9;

    class SystemNode
        : public Param8And16BlockNode<SystemParam8SpecInterface,
                                      ParamSpecInterface<UINT16, systemParam16Spec, systemParam16SpecSum>> {
    public:
        using Param8And16BlockNode::Param8And16BlockNode;
    };

    class AudioInputPartNode : public Param8BlockNode<SystemAudioInputPartParam8SpecInterface> {
    public:
        using Param8BlockNode::Param8BlockNode;
    };

    class MasterNode : public ModelSrv_tollan::ModelNode {
    public:
        MasterNode(ModelSrv_tollan::ModelPart* parent, char const* name);
        ~MasterNode() override;
        // The EQ, the master effect switch and the effect type.
        void initialize(bool flag);

        MasterEqNode eq;
        MasterEffectNode effect;
    };

    class MicroTuningNode : public ModelSrv_tollan::ModelNode {
    public:
        using Spec = ParamSpecInterface<UINT8, systemMicroTuningParam8Spec, systemMicroTuningParam8SpecSum>;
        MicroTuningNode(ModelSrv_tollan::ModelPart* parent, char const* name);
        ~MicroTuningNode() override;
        // "Init Tuning <id + 1>", then the 12 values.
        void initialize(bool flag);

        Spec spec;
        ModelLeafStr<MicroTuningNameSize> name;
        ModelParams<UINT8> param8;
    };

    class SequencerNode
        : public Param8BlockNode<ParamSpecInterface<UINT8, systemSeqParam8Spec, systemSeqParam8SpecSum>> {
    public:
        using Param8BlockNode::Param8BlockNode;
    };

    class QuickSetupNode : public ModelSrv_tollan::ModelNode {
    public:
        using Spec = ParamSpecInterface<UINT8, systemQuickSetupParam8Spec, systemQuickSetupParam8SpecSum>;

        // Quick setups 0 to 2 have initial values of their own.
        class ExceptionalParam8 : public ModelParams<UINT8> {
        public:
            ExceptionalParam8(ModelSrv_tollan::ModelPart* parent, char const* name, Spec* spec);
            ~ExceptionalParam8() override;
            UINT8 initial() override;
        };

        QuickSetupNode(ModelSrv_tollan::ModelPart* parent, char const* name);
        ~QuickSetupNode() override;
        // Eight blanks as the name, then the 4 values.
        void initialize(bool flag);

        Spec spec;
        ModelSrv_tollan::ModelLeafString<QuickSetupNameSize> name;
        ExceptionalParam8 param8;
    };

    using AudioInputParts = ModelSrv_tollan::ModelNodeArray<AudioInputPartNode, 0>;
    using MicroTunings = ModelSrv_tollan::ModelNodeArray<MicroTuningNode, 0>;
    using QuickSetups = ModelSrv_tollan::ModelNodeArray<QuickSetupNode, 0>;

    // Built unstarted; the owner starts it under ModelName.
    SystemParameterModel(EvtSrv_tollan::EventPortManager* manager, SystemModelSpec const& spec);
    ~SystemParameterModel() override;

    // Every value to its initial value, in tree order; flag goes to every store.
    void initialize(bool flag);
    // Update switches: the voice-mode group (audio-input parts, master EQ and
    // effect), and that group plus the system, micro-tuning, sequencer and
    // quick-setup blocks. Name leaves keep theirs.
    void enableUpdateForVoiceMode(bool on);
    void enableUpdate(bool on);

    UINT32 getAudioInputPartSum() const { return audioInputPartSum_; }
    UINT32 getMicroTuningSum() const { return microTuningSum_; }
    UINT32 getQuickSetupSum() const { return quickSetupSum_; }

    SystemNode system;
    AudioInputParts audioInputParts;
    MasterNode master;
    MicroTunings microTunings;
    SequencerNode sequencer;
    QuickSetups quickSetups;

private:
    UINT32 audioInputPartSum_;
    UINT32 microTuningSum_;
    UINT32 quickSetupSum_;
};

} // namespace CMA_tollan
