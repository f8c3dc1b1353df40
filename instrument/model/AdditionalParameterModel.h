#pragma once
// State that belongs to operating the instrument and to the editor's own work but
// that the instrument does not keep in its memory: the current voice and multi,
// edit and compare modes, solo and mute, demo, audition, utility flags, QRT meter
// monitors, effect bypass, assignable switches, dialog results, tempo and the
// favourite operation. Published as "Model_AdditionalParameter".
#include "instrument/model/AdditionalParamSpecs.h"
#include "instrument/model/CustomModelRoot.h"
#include "instrument/model/ModelParams.h"
#include "instrument/model/ParamBlockNodes.h"
#include "instrument/model/ParamSpecInterface.h"
#include "services/model/ModelNode.h"
#include "services/model/ModelNodeArray.h"

namespace EvtSrv_tollan {
class EventPortManager;
}

namespace CMA_tollan {

// A block whose "Mode Edit/Compare" value moves one step at a time (0, 1, 2 and
// back): a jump between 0 and 2 is refused.
class AdditionalModeParam8 : public ModelParams<UINT8> {
public:
    AdditionalModeParam8(ModelSrv_tollan::ModelPart* parent, char const* name, Spec* spec, UINT32 modeIndex);
    ~AdditionalModeParam8() override;
    bool correctMemoryChild(void* element, UINT32 index) override;
    UINT32 getModeIndex() const { return modeIndex_; }
    // The mode to its initial value, through edit mode when it is in compare mode.
    void initializeMode(bool flag);
    // Every value to its initial value in index order, the mode as initializeMode does.
    void initializeAll(bool flag);

private:
    UINT32 modeIndex_;
};

class AdditionalParameterModel : public CustomModelRoot {
public:
    static constexpr char const* ModelName = "Model_AdditionalParameter";
    static constexpr UINT32 PartSum = 16;
    static constexpr UINT32 ElementSum = 8;
    static constexpr UINT32 MonitorSum = 2;
    static constexpr UINT8 Mode_None = 0;
    static constexpr UINT8 Mode_Edit = 1;
    static constexpr UINT8 Mode_Compare = 2;

    template <class T, ParamSpecEntry<T> const* Table, UINT32 N> using Spec = ParamSpecInterface<T, Table, N>;

    // A node with one plain 8-bit block.
    template <ParamSpecEntry8 const* Table, UINT32 N> class BlockNode : public ModelSrv_tollan::ModelNode {
    public:
        BlockNode(ModelSrv_tollan::ModelPart* parent, char const* name)
            : ModelNode(parent, name), param8(this, "param8", &spec) {}
        ~BlockNode() override = default;
        // Each index in ascending order takes its initial value.
        void initialize(bool flag) { initializeParams(param8, flag); }

        Spec<UINT8, Table, N> spec;
        ModelParams<UINT8> param8;
    };

    class VoiceNode : public ModelSrv_tollan::ModelNode {
    public:
        class PartNode : public ModelSrv_tollan::ModelNode {
        public:
            using ElementNode = BlockNode<ADD::voiceElementParam8Spec, ADD::voiceElementParam8SpecSum>;
            class ExceptionalParam8 : public AdditionalModeParam8 {
            public:
                static constexpr UINT32 Index_Mode = 0;
                static constexpr UINT32 Index_ChangeTrigger = 3;
                static constexpr UINT32 Index_ChangeExecute = 4;
                ExceptionalParam8(ModelSrv_tollan::ModelPart* parent, char const* name, Spec* spec)
                    : AdditionalModeParam8(parent, name, spec, Index_Mode) {}
                ~ExceptionalParam8() override;
            };

            PartNode(ModelSrv_tollan::ModelPart* parent, char const* name);
            ~PartNode() override;
            void initialize(bool flag);

            AdditionalParameterModel::Spec<UINT8, ADD::voicePartParam8Spec, ADD::voicePartParam8SpecSum> spec;
            ExceptionalParam8 param8;
            ModelSrv_tollan::ModelNodeArray<ElementNode, ElementSum> elements;
        };

        VoiceNode(ModelSrv_tollan::ModelPart* parent, char const* name);
        ~VoiceNode() override;
        void initialize(bool flag);

        AdditionalParameterModel::Spec<UINT8, ADD::voiceParam8Spec, ADD::voiceParam8SpecSum> spec;
        ModelParams<UINT8> param8;
        ModelSrv_tollan::ModelNodeArray<PartNode, PartSum> parts;
    };

    class MultiNode : public ModelSrv_tollan::ModelNode {
    public:
        using PartNode = BlockNode<ADD::multiPartParam8Spec, ADD::multiPartParam8SpecSum>;
        class ExceptionalParam8 : public AdditionalModeParam8 {
        public:
            static constexpr UINT32 Index_CurrentSelectPart = 3;
            static constexpr UINT32 Index_Mode = 5;
            static constexpr UINT32 Index_SoloSwitch = 7;
            ExceptionalParam8(ModelSrv_tollan::ModelPart* parent, char const* name, Spec* spec)
                : AdditionalModeParam8(parent, name, spec, Index_Mode) {}
            ~ExceptionalParam8() override;
        };

        MultiNode(ModelSrv_tollan::ModelPart* parent, char const* name);
        ~MultiNode() override;
        void initialize(bool flag);

        AdditionalParameterModel::Spec<UINT8, ADD::multiParam8Spec, ADD::multiParam8SpecSum> spec;
        ExceptionalParam8 param8;
        ModelSrv_tollan::ModelNodeArray<PartNode, PartSum> parts;
    };

    using DemoNode = BlockNode<ADD::demoParam8Spec, ADD::demoParam8SpecSum>;
    using AuditionNode = BlockNode<ADD::auditionParam8Spec, ADD::auditionParam8SpecSum>;
    using UtilityNode = BlockNode<ADD::utilityParam8Spec, ADD::utilityParam8SpecSum>;
    using SystemNode = BlockNode<ADD::systemParam8Spec, ADD::systemParam8SpecSum>;
    using EfBypassNode = BlockNode<ADD::efBypassParam8Spec, ADD::efBypassParam8SpecSum>;
    using DialogResultNode = BlockNode<ADD::dialogResultParam8Spec, ADD::dialogResultParam8SpecSum>;
    using FavoriteNode = BlockNode<ADD::favoriteParam8Spec, ADD::favoriteParam8SpecSum>;

    class QrtNode : public ModelSrv_tollan::ModelNode {
    public:
        using MonitorNode = BlockNode<ADD::qrtMonitorParam8Spec, ADD::qrtMonitorParam8SpecSum>;
        QrtNode(ModelSrv_tollan::ModelPart* parent, char const* name);
        ~QrtNode() override;
        void initialize(bool flag);

        AdditionalParameterModel::Spec<UINT8, ADD::qrtParam8Spec, ADD::qrtParam8SpecSum> spec;
        ModelParams<UINT8> param8;
        ModelSrv_tollan::ModelNodeArray<MonitorNode, MonitorSum> monitor;
    };

    class AsgnSwNode : public ModelSrv_tollan::ModelNode {
    public:
        using PartNode = BlockNode<ADD::asgnSwParam8Spec, ADD::asgnSwParam8SpecSum>;
        AsgnSwNode(ModelSrv_tollan::ModelPart* parent, char const* name);
        ~AsgnSwNode() override;
        void initialize(bool flag);

        ModelSrv_tollan::ModelNodeArray<PartNode, PartSum> parts;
    };

    class TempoNode : public ModelSrv_tollan::ModelNode {
    public:
        TempoNode(ModelSrv_tollan::ModelPart* parent, char const* name);
        ~TempoNode() override;
        void initialize(bool flag);

        AdditionalParameterModel::Spec<UINT8, ADD::tempoParam8Spec, ADD::tempoParam8SpecSum> spec8;
        AdditionalParameterModel::Spec<UINT16, ADD::tempoParam16Spec, ADD::tempoParam16SpecSum> spec16;
        ModelParams<UINT8> param8;
        ModelParams<UINT16> param16;
    };

    // Built unstarted; the owner starts it under ModelName.
    explicit AdditionalParameterModel(EvtSrv_tollan::EventPortManager* manager);
    ~AdditionalParameterModel() override;

    // Every value to its initial value, in tree order; flag goes to every store.
    void initialize(bool flag);

    // The block and index behind a named address of the editor; null when the
    // block, parameter or part is not one of them.
    ModelParams<UINT8>* findNamedParameter(UINT32 blockNumber, UINT32 parameterNumber, UINT32 part,
                                           UINT32& index);
    ModelParams<UINT8>* findNamedParameter(char const* blockName, char const* parameterName, UINT32 part,
                                           UINT32& index);

    VoiceNode voice;
    MultiNode multi;
    DemoNode demo;
    AuditionNode audition;
    UtilityNode utility;
    SystemNode system;
    QrtNode qrt;
    EfBypassNode efSwitch;
    AsgnSwNode asgnSw;
    DialogResultNode dialogResult;
    TempoNode tempo;
    FavoriteNode favorite;
};

// The named parameter addresses under which the editor exposes values of the
// additional model, and the block behind each.
enum class AdditionalNamedBlock : UINT32 { VoicePart, Audition, EfBypass, AsgnSwPart, Multi, MultiPart };

struct AdditionalNamedAddress {
    char const* blockName;
    UINT32 blockNumber;
    char const* parameterName;
    UINT32 parameterNumber;
    UINT32 partSum; // parts 0 to partSum - 1
    AdditionalNamedBlock block;
    UINT32 index;
};

inline constexpr UINT32 additionalNamedAddressSum = 11;
extern const AdditionalNamedAddress additionalNamedAddress[additionalNamedAddressSum];

} // namespace CMA_tollan
