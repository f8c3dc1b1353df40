#pragma once
// The "insertion" node of a voice: the connect type of the insertion blocks, the
// insertion-L (vocoder) effect block and the insertion blocks A and B.
// The voice model names it VoiceParameterModel::InsertionNode.
#include "instrument/effects/EffectNodes.h"
#include "instrument/model/ParamSpecTableInterface.h"
#include "services/model/ModelNodeArray.h"

namespace CMA_tollan {

class VoiceInsertionNode : public ModelSrv_tollan::ModelNode {
public:
    using Param8Spec = ParamSpecTableInterface<UINT8, effectInsertionParam8ParameterSpec, VoiceTypeSum,
                                               effectInsertionParam8SpecSum>;
    using Blocks = ModelSrv_tollan::ModelNodeArray<BlockNode, 0>;

    static constexpr UINT32 Index_ConnectType = 0;

    // Binds the connect type to the voice's "type" leaf ("common"/"type" under the
    // model root) when the tree already has one.
    VoiceInsertionNode(ModelSrv_tollan::ModelPart* parent, char const* name, UINT32 blockCount);
    ~VoiceInsertionNode() override;

    // Connect type (1 in a normal voice, 0 in a drum voice), then the L block's
    // type (0, "Thru"), then blocks A and B, all with the flag.
    void initialize(bool notify);

    // Switches every block of the node: the connect type, the L block, blocks A and B.
    void enableReflect(bool on);
    void enableUpdate(bool on);

    // Looks the voice's "type" leaf up under the model root again; false when the
    // tree has none (the normal voice's rows are read then).
    bool bindVoiceType();
    void bindVoiceType(ModelSrv_tollan::ModelLeafBase<UINT8>* leaf) { spec8.initTypeBase(leaf); }

    Param8Spec spec8;
    InsertionLEffectSpec spec16;
    ModelParams<UINT8> param8;
    EffectNodelParams<UINT16> param16;
    Blocks blocks;
};

} // namespace CMA_tollan
