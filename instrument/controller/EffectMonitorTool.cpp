/*
 * Turns two raw readings of an effect into display steps, with the monitor node as both input and
 * output. update() copies the node's settings and asks for the monitoring to stop when the target
 * changes. While the copied switch is 1, execCycleMonitoring() counts ticks and then runs
 * execMonitoring(), which lets targetInfo() resolve the target, requests the raw values, converts
 * them by type and writes them back to the node.
 */
#include "instrument/controller/EffectMonitorTool.h"

#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/controller/InsertionUnitManagementTool.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/effects/EffectNodes.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/model/ModelDefs.h"

#include <cmath>

namespace CMA_tollan {

static_assert(sizeof(tblMeterDB) / sizeof(tblMeterDB[0]) == tblMeterDBSum);
static_assert(sizeof(tblLed) / sizeof(tblLed[0]) == tblLedSum);

namespace {

// The meter a compressor shows, from its meter-select parameter; Type_None for
// any other value.
UINT8 qrtMonitorMeterType(UINT16 select) {
    if (select == 0) return QrtMonitorManagementTool::Type_OutMeter;
    if (select == 1) return QrtMonitorManagementTool::Type_GrMeter;
    return QrtMonitorManagementTool::Type_None;
}

UINT16 qrtMonitorRead16(ModelParams<UINT16>& block, UINT32 index) {
    UINT16 v = 0;
    block.get(v, index, false);
    return v;
}

} // namespace

QrtMonitorManagementTool::QrtMonitorManagementTool(SendMessageTools* sendTools,
                                                   GeneralStateManagementTool* generalState,
                                                   InsertionUnitManagementTool* insUnitTool,
                                                   MonitorNode& monitor, VoiceParameterModelMap& voiceModels,
                                                   MasterEffectNode& voiceMasterEffect,
                                                   MasterEffectNode& multiMasterEffect, UINT8 cycle)
    : sendTools_(sendTools), generalState_(generalState), insUnitTool_(insUnitTool), monitor_(monitor),
      voiceModels_(voiceModels), voiceMasterEffect_(voiceMasterEffect), multiMasterEffect_(multiMasterEffect),
      cycle_(cycle) {
    // Stays last in the constructor: the initial call can enter update(), and a switch already at
    // 1 runs a refresh at once, which needs the members set.
    monitor_.param8.subscribe(this, true, ModelSrv_tollan::ModelPartIndex_All);
}

QrtMonitorManagementTool::~QrtMonitorManagementTool() {
    monitor_.param8.unsubscribe(this);
}

void QrtMonitorManagementTool::update(ModelSrv_tollan::ModelPart*, unsigned char const& value, UINT32 index) {
    switch (index) {
    case Index_Effect:
        monitoringOff();
        effect_ = value;
        break;
    case Index_Part:
        monitoringOff();
        part_ = value;
        break;
    case Index_Block:
        monitoringOff();
        block_ = value;
        break;
    // The value is checked against the stored effect, part and block, so those must be in place
    // before a type is chosen.
    case Index_Type: {
        // A type the target does not offer stops the monitoring.
        UINT8 effect = 0, unit = 0, block = 0, type = Type_None;
        if (!targetInfo(effect, unit, block, type) || type != value) monitoringOff();
        type_ = value;
        break;
    }
    case Index_Switch:
        // Only a change to 1 refreshes at once; repeating 1 leaves the running count alone.
        if (value != switch_ && value == 1) {
            execMonitoring(true);
            counter_ = 0;
        }
        switch_ = value;
        break;
    case Index_OutAdjust:
        outAdjust_ = value;
        break;
    case Index_GrAdjust:
        grAdjust_ = value;
        break;
    case Index_OutOffset:
        outOffset_ = value;
        break;
    case Index_GrOffset:
        grOffset_ = value;
        break;
    default: // the values written here
        break;
    }
}

// Writes the model only; switch_ follows when the change comes back through update().
void QrtMonitorManagementTool::monitoringOff() {
    monitor_.param8.set(UINT8{0}, Index_Switch, false);
}

// Without a state tool the multi's master effect is used.
MasterEffectNode& QrtMonitorManagementTool::currentMasterEffect() const {
    bool const voice = generalState_ && generalState_->isStateVoice();
    return voice ? voiceMasterEffect_ : multiMasterEffect_;
}

// Any effect other than Effect_Master is looked up as an insertion. On false, type is Type_None,
// but effect and possibly block are already written, so callers must test the result first.
bool QrtMonitorManagementTool::targetInfo(UINT8& effect, UINT8& unit, UINT8& block, UINT8& type) {
    type = Type_None;
    effect = effect_;
    if (effect_ == Effect_Master) {
        unit = 0;
        block = 0;
        MasterEffectNode& master = currentMasterEffect();
        if (qrtMonitorRead16(master.param16, EffectParam_Type) == MasterType_Compressor)
            type = qrtMonitorMeterType(qrtMonitorRead16(master.param16, EffectParam_MeterSelect));
        else
            type = Type_WahLed;
        return true;
    }
    block = block_;
    if (!insUnitTool_ || !insUnitTool_->seekUsed(part_, unit)) return false;
    VoiceParameterModel* voice = voiceModels_.find(part_);
    if (!voice || block_ >= voice->insertion.blocks.getElementCount()) return false;
    BlockNode& insertion = voice->insertion.blocks[block_];
    if (qrtMonitorRead16(insertion.param16, EffectParam_Type) == InsertionType_Compressor)
        type = qrtMonitorMeterType(qrtMonitorRead16(insertion.param16, EffectParam_MeterSelect));
    else
        type = Type_WahLed;
    return true;
}

void QrtMonitorManagementTool::writeValues(UINT8 first, UINT8 second, bool force) {
    monitor_.param8.set(first, Index_Value1, force);
    monitor_.param8.set(second, Index_Value2, force);
}

void QrtMonitorManagementTool::execMonitoring(bool notify) {
    UINT8 effect = 0, unit = 0, block = 0, type = Type_None;
    // A target with nothing to monitor has no conversion: treated as no target.
    bool const monitored = targetInfo(effect, unit, block, type) && type == type_ && type != Type_None;
    // A cyclic refresh without a valid target leaves the last values standing; only a notifying
    // one clears them.
    if (!monitored || !sendTools_) {
        if (notify) writeValues(0, 0, true);
        return;
    }
    UINT16 raw[2] = {0, 0};
    sendTools_->sendGetQrtValue(raw[0], raw[1], effect, unit, block);
    bool const master = effect == Effect_Master;
    UINT8 out[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        double const v = raw[i];
        switch (type) {
        case Type_OutMeter:
            // The node's offset counts for the master effect only. For an insertion with raw 32767
            // and adjustment 1, the level is 1.0, so 0 dB + 3.0 gives 3.0; no threshold lies above
            // that and the result is MeterOver.
            out[i] = convertMeter(v * outAdjust_ / 32767.0, 3.0 + (master ? outOffset_ : 0));
            break;
        case Type_GrMeter:
            out[i] = convertMeter(v * grAdjust_ / 13684.0, 2.23 + (master ? grOffset_ : 0));
            break;
        default:
            out[i] = convertLedWah(raw[i]);
            break;
        }
    }
    writeValues(out[0], out[1], notify);
}

void QrtMonitorManagementTool::execCycleMonitoring() {
    if (switch_ != 1) return;
    // With cycle_ 3, three ticks raise the counter to 3 and the fourth refreshes; with 0 every
    // tick does.
    if (counter_ != cycle_) {
        ++counter_;
        return;
    }
    execMonitoring(false);
    counter_ = 0;
}

// Returns the index of the first threshold above the level, so a level equal to a threshold
// already counts as the next step. Level 0.5 with offset 3.0 gives about -0.01 dB and step 19.
// Level 0 becomes minus infinity and lands on step 0.
UINT8 QrtMonitorManagementTool::convertMeter(double level, double offset) {
    double const x = 20.0 * std::log10(std::sqrt(level)) + offset;
    for (UINT32 i = 0; i < tblMeterDBSum; ++i)
        if (tblMeterDB[i] > x) return static_cast<UINT8>(i);
    return MeterOver;
}

UINT8 QrtMonitorManagementTool::convertLedWah(UINT16 value) {
    // Searches from the top for the highest step reached: 4681 gives 1, 4682 gives 2. Stopping at
    // 1 keeps the unsigned index from wrapping, and 0 is what remains.
    for (UINT32 i = tblLedSum - 1; i >= 1; --i)
        if (tblLed[i] <= value) return static_cast<UINT8>(i);
    return 0;
}

} // namespace CMA_tollan
