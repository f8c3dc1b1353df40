#pragma once
// The correction rules: when a parameter changes that decides the range or the
// meaning of another, the other is brought back into range, reset to the values
// that fit, or passed on to where the instrument expects it.
#include "instrument/controller/TriggerUpdater.h"
#include "tollan_types.h"

namespace CMA_tollan {

class CoreModel;
class GroupIdManagementTool;
class MultiParameterModel;
class VoiceParameterModelMap;
template <class T> class ModelParams;

// "Voice Category 1(Main)" (0) or "Voice Category 2(Main)" (2) of a voice's common
// block: its sub category (1 or 3) is written back, so that the block corrects it
// under the new main category.
class VoiceCommonCorrectUpdater final : public TriggerUpdater<UINT8> {
public:
    explicit VoiceCommonCorrectUpdater(VoiceParameterModelMap& voices);
    ~VoiceCommonCorrectUpdater() override;
    void exec(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 id) override;
};

// "EQ Type" (118) of an element: the five EQ values 119 to 123 take the type's
// defaults, each written with force.
class VoiceElementCorrectUpdater final : public TriggerUpdater<UINT8> {
public:
    static constexpr UINT32 Index_EqType = 118;
    static constexpr UINT32 Index_EqFirst = 119;
    static constexpr UINT32 EqValueSum = 5;

    explicit VoiceElementCorrectUpdater(VoiceParameterModelMap& voices);
    ~VoiceElementCorrectUpdater() override;
    void exec(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 id) override;

    static UINT32 partNumber(ModelSrv_tollan::ModelPart* block);
    static UINT32 elementNumber(ModelSrv_tollan::ModelPart* block);
    // The values written for an EQ type, before the block's own correction.
    static UINT8 const* eqValues(UINT8 eqType);
};

// The multi's "Performance Category 1(Main)" (0): its sub category (1) is written back.
class MultiCommonCorrectUpdater final : public TriggerUpdater<UINT8> {
public:
    explicit MultiCommonCorrectUpdater(MultiParameterModel& multi);
    ~MultiCommonCorrectUpdater() override;
    void exec(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 id) override;
};

// "Reverb Send" (14), "Chorus Send" (15) or "Part Mode" (2) of a multi part: the
// value goes to the first updater of the part's voice common block as the voice's
// 35, 36 or 25, under the derived group id; the voice's stored value stays.
class MultiPartCorrectUpdater final : public TriggerUpdater<UINT8> {
public:
    MultiPartCorrectUpdater(MultiParameterModel& multi, VoiceParameterModelMap& voices,
                            GroupIdManagementTool* groupIds);
    ~MultiPartCorrectUpdater() override;
    void exec(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 id) override;

    // The voice common parameter a multi part parameter stands for; false for others.
    static bool voiceParameterOf(UINT32 multiPartId, UINT32& voiceId);

private:
    VoiceParameterModelMap& voices_;
    GroupIdManagementTool* groupIds_;
};

// "EQ Low Shape" (3) of the multi's or the system's master EQ set to peak while
// "EQ Low Frequency" (1) is below 63 Hz: the frequency becomes 63 Hz (10).
class MasterEqCorrectUpdater final : public TriggerUpdater<UINT8> {
public:
    static constexpr UINT8 LowFrequencyOfPeak = 10;

    explicit MasterEqCorrectUpdater(CoreModel* core);
    ~MasterEqCorrectUpdater() override;
    void exec(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 id) override;
};

// Any change of the system's "Audition Switch Function" (20) switches the
// audition ("ON/OFF Switch" of the additional model's "audition" block) off.
class AuditionSwCorrectUpdater final : public TriggerUpdater<UINT8> {
public:
    static constexpr UINT32 Index_AuditionSwitchFunction = 20;

    explicit AuditionSwCorrectUpdater(CoreModel* core);
    ~AuditionSwCorrectUpdater() override;
    void exec(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 id) override;

private:
    ModelParams<UINT8>& audition_;
};

} // namespace CMA_tollan
