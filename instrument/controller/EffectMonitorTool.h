#pragma once
// The live meters of an effect (a compressor's output and gain-reduction meters,
// a wah's LED) polled from the tone generator while a monitor node's "Switch" is
// on, and written as display steps into the node's "Value 1" and "Value 2". The
// owner ticks execCycleMonitoring(); a refresh happens once per cycle length + 1
// ticks. Nothing is owned; the owner keeps every collaborator alive for as long as
// the tool.
#include "instrument/model/AdditionalParameterModel.h"
#include "services/model/ModelUpdater.h"
#include "tollan_types.h"

namespace CMA_tollan {

class GeneralStateManagementTool;
class InsertionUnitManagementTool;
class MasterEffectNode;
class SendMessageTools;
class VoiceParameterModelMap;

// Level thresholds in decibels of the meter steps.
inline constexpr UINT32 tblMeterDBSum = 31;
inline constexpr double tblMeterDB[tblMeterDBSum] = {-22, -20,  -18, -16,  -14, -12,  -10, -8.5, -7, -6,  -5,
                                                     -4,  -3.5, -3,  -2.5, -2,  -1.5, -1,  -0.5, 0,  0.3, 0.6,
                                                     1,   1.3,  1.6, 2,    2.2, 2.4,  2.6, 2.8,  3};
// Lowest raw value of each LED step of the wah.
inline constexpr UINT32 tblLedSum = 8;
inline constexpr UINT16 tblLed[tblLedSum] = {0, 1, 4682, 9363, 14044, 18725, 23406, 28087};

class QrtMonitorManagementTool : public ModelSrv_tollan::ModelUpdater<unsigned char> {
public:
    using MonitorNode = AdditionalParameterModel::QrtNode::MonitorNode;

    // The monitor node's leaves.
    static constexpr UINT32 Index_Effect = 0;
    static constexpr UINT32 Index_Part = 1;
    static constexpr UINT32 Index_Block = 2;
    static constexpr UINT32 Index_Type = 3;
    static constexpr UINT32 Index_Switch = 4;
    static constexpr UINT32 Index_Value1 = 5;
    static constexpr UINT32 Index_Value2 = 6;
    static constexpr UINT32 Index_OutAdjust = 7;
    static constexpr UINT32 Index_GrAdjust = 8;
    static constexpr UINT32 Index_OutOffset = 9;
    static constexpr UINT32 Index_GrOffset = 10;

    static constexpr UINT8 Effect_Insertion = 0;
    static constexpr UINT8 Effect_Master = 1;

    // What a target offers to monitor.
    static constexpr UINT8 Type_OutMeter = 0;
    static constexpr UINT8 Type_GrMeter = 1;
    static constexpr UINT8 Type_WahLed = 2;
    static constexpr UINT8 Type_None = 3;

    // Effect type indices (parameter 2 of an effect block) and the parameter that
    // chooses which compressor meter is shown.
    static constexpr UINT32 EffectParam_Type = 2;
    static constexpr UINT32 EffectParam_MeterSelect = 10;
    static constexpr UINT16 MasterType_Compressor = 2;
    static constexpr UINT16 InsertionType_Compressor = 32;

    // The meter step above every threshold; 31 never occurs.
    static constexpr UINT8 MeterOver = 32;

    // Subscribes to every leaf of the monitor node with an initial call, so the
    // adjustment and offset copies hold the node's current values.
    QrtMonitorManagementTool(SendMessageTools* sendTools, GeneralStateManagementTool* generalState,
                             InsertionUnitManagementTool* insUnitTool, MonitorNode& monitor,
                             VoiceParameterModelMap& voiceModels, MasterEffectNode& voiceMasterEffect,
                             MasterEffectNode& multiMasterEffect, UINT8 cycle);
    ~QrtMonitorManagementTool() override;

    QrtMonitorManagementTool(QrtMonitorManagementTool const&) = delete;
    QrtMonitorManagementTool& operator=(QrtMonitorManagementTool const&) = delete;

    using ModelSrv_tollan::ModelUpdater<unsigned char>::update;
    void update(ModelSrv_tollan::ModelPart* part, unsigned char const& value, UINT32 index) override;

    // "Switch" to 0 on the server, announced only if it changes.
    void monitoringOff();
    // The target of the stored effect, part and block; false when the part uses no
    // insertion unit (or the block does not exist).
    bool targetInfo(UINT8& effect, UINT8& unit, UINT8& block, UINT8& type);
    // One refresh. With notify, the values are written with force (and zeros when
    // there is nothing to monitor).
    void execMonitoring(bool notify);
    // One tick: counts while the switch is on, refreshes when the count is full.
    void execCycleMonitoring();

    static UINT8 convertMeter(double level, double offset);
    static UINT8 convertLedWah(UINT16 value);

    // The copies of the node's leaves and the tick counter.
    UINT8 effect() const { return effect_; }
    UINT8 part() const { return part_; }
    UINT8 block() const { return block_; }
    UINT8 type() const { return type_; }
    UINT8 switchValue() const { return switch_; }
    UINT8 counter() const { return counter_; }
    UINT8 cycle() const { return cycle_; }
    UINT8 outAdjustment() const { return outAdjust_; }
    UINT8 grAdjustment() const { return grAdjust_; }
    UINT8 outOffset() const { return outOffset_; }
    UINT8 grOffset() const { return grOffset_; }

private:
    MasterEffectNode& currentMasterEffect() const;
    void writeValues(UINT8 first, UINT8 second, bool force);

    SendMessageTools* sendTools_;
    GeneralStateManagementTool* generalState_;
    InsertionUnitManagementTool* insUnitTool_;
    MonitorNode& monitor_;
    VoiceParameterModelMap& voiceModels_;
    MasterEffectNode& voiceMasterEffect_;
    MasterEffectNode& multiMasterEffect_;
    UINT8 cycle_;
    UINT8 counter_ = 0;
    UINT8 effect_ = 0;
    UINT8 part_ = 0;
    UINT8 block_ = 0;
    UINT8 type_ = Type_None;
    UINT8 switch_ = 0;
    UINT8 outAdjust_ = 0;
    UINT8 grAdjust_ = 0;
    UINT8 outOffset_ = 0;
    UINT8 grOffset_ = 0;
};

} // namespace CMA_tollan
