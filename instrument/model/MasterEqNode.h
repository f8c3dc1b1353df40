#pragma once
// The master EQ node ("param8", 18 values) of the multi and system models. Its
// block keeps the low band's frequency at 63 Hz or above while the low band is a
// peak filter, unless its correction is switched off.
#include "instrument/model/MasterEqParamSpecs.h"
#include "instrument/model/ModelParams.h"
#include "instrument/model/ParamSpecInterface.h"
#include "services/model/ModelNode.h"

namespace CMA_tollan {

class MasterEqNode : public ModelSrv_tollan::ModelNode {
public:
    using Spec = ParamSpecInterface<UINT8, masterEqParam8Spec, masterEqParam8SpecSum>;

    class ExceptionalParam8 : public CorrectableParam8 {
    public:
        static constexpr UINT32 Index_LowFrequency = 1;
        static constexpr UINT32 Index_LowShape = 3;
        static constexpr UINT8 LowShape_Peak = 1;
        // "63Hz": the lowest frequency of a peaking low band.
        static constexpr UINT8 LowFrequencyMinOfPeak = 10;

        ExceptionalParam8(ModelSrv_tollan::ModelPart* parent, char const* name, Spec* spec);
        ~ExceptionalParam8() override;

        bool correctMemoryChild(void* element, UINT32 index) override;
    };

    MasterEqNode(ModelSrv_tollan::ModelPart* parent, char const* name);
    ~MasterEqNode() override;
    // The 18 initial values, each written with force.
    void initialize(bool force);

    Spec spec;
    ExceptionalParam8 param8;
};

} // namespace CMA_tollan
