#pragma once
// The instrument's arpeggio memory: the settings common to the multi, the 16
// parts with their five assigned arpeggio types, and the editor's flags beside
// them. A common counter keeps how many parts have their arpeggio on; at most
// four may. Published as "Model_ArpeggioParameter".
#include "instrument/model/ArpeggioParamSpecs.h"
#include "instrument/model/CustomModelRoot.h"
#include "instrument/model/ModelParams.h"
#include "instrument/model/ParamBlockNodes.h"
#include "instrument/model/ParamSpecInterface.h"
#include "services/model/ModelLeaf.h"
#include "services/model/ModelNode.h"
#include "services/model/ModelNodeArray.h"

namespace EvtSrv_tollan {
class EventPortManager;
}

namespace CMA_tollan {

// A 0/1 leaf that clamps: a value above 1 is stored as 1 whichever way it
// arrives (a set, a set event or a memory image).
class ArpeggioEditFlagLeaf : public ModelSrv_tollan::ModelLeafLimit<UINT8, 0, 1> {
public:
    explicit ArpeggioEditFlagLeaf(ModelSrv_tollan::ModelPart* parent = nullptr, char const* name = nullptr)
        : ModelLeafLimit(parent, name) {}
    bool correctMemory(void* value, UINT32 index) override;
};

class ArpeggioParameterModel : public CustomModelRoot {
public:
    static constexpr char const* ModelName = "Model_ArpeggioParameter";
    static constexpr UINT32 PartSum = 16;
    static constexpr UINT32 DrumPart = 9; // part 10
    static constexpr UINT8 VoiceType_Normal = 0;
    static constexpr UINT8 VoiceType_Drum = 1;
    static constexpr UINT32 Index_PartSwitch = 0;
    static constexpr UINT32 Index_FlagReflect = 0;
    static constexpr UINT32 Index_FlagCounter = 1;

    class CommonNode
        : public Param8And16BlockNode<
              ParamSpecInterface<UINT8, arpeggioCommonParam8Spec, arpeggioCommonParam8SpecSum>,
              ParamSpecInterface<UINT16, arpeggioCommonParam16Spec, arpeggioCommonParam16SpecSum>> {
    public:
        using Param8And16BlockNode::Param8And16BlockNode;
    };

    class PartNode : public ModelSrv_tollan::ModelNode {
    public:
        using Param8Spec = ParamSpecInterface<UINT8, arpeggioPartParam8Spec, arpeggioPartParam8SpecSum>;
        using Param16Spec =
            ParamSpecInterface<UINT16, normalArpeggioPartParam16Spec, arpeggioPartParam16SpecSum>;

        // Switching a part's arpeggio on or off keeps the common counter; a part
        // beyond the counter's maximum stays off.
        class ExceptionalParam8 : public ModelParams<UINT8> {
        public:
            ExceptionalParam8(ModelSrv_tollan::ModelPart* parent, char const* name, Spec* spec);
            ~ExceptionalParam8() override;
            bool correctMemoryChild(void* element, UINT32 index) override;
        };

        PartNode(ModelSrv_tollan::ModelPart* parent, char const* name);
        ~PartNode() override;
        // The 36 values, then the five assign types of the voice type (0 normal,
        // 1 drum, any other the block's own initial values).
        void initialize(UINT8 voiceType, bool flag);

        Param16Spec spec16;
        Param8Spec spec8;
        ModelParams<UINT16> param16;
        ExceptionalParam8 param8;
    };

    class CommonFlagNode
        : public Param8BlockNode<
              ParamSpecInterface<UINT8, arpeggioCommonFlagParam8Spec, arpeggioCommonFlagParam8SpecSum>> {
    public:
        using Param8BlockNode::Param8BlockNode;
    };

    class PartFlagNode
        : public Param8BlockNode<
              ParamSpecInterface<UINT8, arpeggioPartFlagParam8Spec, arpeggioPartFlagParam8SpecSum>> {
    public:
        using Param8BlockNode::Param8BlockNode;
    };

    using Parts = ModelSrv_tollan::ModelNodeArray<PartNode, PartSum>;
    using PartFlags = ModelSrv_tollan::ModelNodeArray<PartFlagNode, PartSum>;

    // Built unstarted; the owner starts it under ModelName.
    explicit ArpeggioParameterModel(EvtSrv_tollan::EventPortManager* manager);
    ~ArpeggioParameterModel() override;

    // withFlags: every flag to its initial value, else only the counter (to 0).
    // Then the common block and the parts (part 10 as a drum part when
    // drumAtPart10). The edit flag is left alone.
    void initialize(bool drumAtPart10, bool flag, bool withFlags);
    void enableUpdate(bool on);

    CommonNode common;
    Parts parts;
    CommonFlagNode commonFlag;
    PartFlags partsFlag;
    ArpeggioEditFlagLeaf editFlag;
};

} // namespace CMA_tollan
