#pragma once
// Convert updaters of the system blocks: system settings, master tune, the
// voice-mode master EQ and master effect, the voice-mode audio-input part, the
// micro-tuning user scales, quick setups, the sequencer setup and the two names.
// The voice-mode blocks give TG records only in voice state; every system edit
// marks "Mode Edit" of the editor's utility block, in every state.
#include "instrument/convert/MultiConvertUpdaters.h"
#include "instrument/convert/TgTables.h"
#include "instrument/message/SendUpdaters.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ModelParams.h"
#include "tollan_types.h"

namespace CMA_tollan {

namespace system_convert {

// "Mode Edit" of the additional model's utility block.
inline constexpr UINT32 UtilityIndex_ModeEdit = 2;

// Writes EditFlag_On to "Mode Edit" with the block's own set (no force).
void setSystemEditFlag(ModelParams<UINT8>* utility);

// Sets a TG flag for one call; it is true again on every way out.
class TgFlagScope {
public:
    TgFlagScope(bool& flag, bool on) : flag_(flag) { flag_ = on; }
    TgFlagScope(TgFlagScope const&) = delete;
    TgFlagScope& operator=(TgFlagScope const&) = delete;
    ~TgFlagScope() { flag_ = true; }

private:
    bool& flag_;
};

} // namespace system_convert

// ---------------------------------------------------------------------------
class SystemParam8ConvertUpdater : public UpdaterToSendMeassage<unsigned char, 48> {
public:
    static constexpr UINT32 Index_vNetAudioSetup = 30;
    static constexpr UINT32 Index_RbControlNumber = 33;
    static constexpr UINT32 Index_Assign1ControlNumber = 35;
    static constexpr UINT32 Index_Assign2ControlNumber = 36;
    static constexpr UINT32 Index_BcControlNumber = 37;
    static constexpr UINT32 Index_AssignableSwitch1Assign = 40;
    static constexpr UINT32 Index_AssignableSwitch2Assign = 41;
    // A controller assigned this number would leave sostenuto hanging.
    static constexpr UINT8 ControlNumber_Sostenuto = 64;
    static constexpr UINT8 SostenutoResetChannel = 0;

    SystemParam8ConvertUpdater(Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                               SysExMessageBuffer* sysExBuffer, ModelParams<UINT8>* utility);
    ~SystemParam8ConvertUpdater() override;

    void execUpdate(ModelSrv_tollan::ModelPart* part, unsigned char const& value, UINT32 index) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;
    // The monitor-switch record goes out whatever the gates; the block's own TG
    // record does not.
    virtual void updateTovNetMonitorSwitch(ModelSrv_tollan::ModelPart* part, unsigned char value,
                                           UINT32 index);

    static bool isControlNumberIndex(UINT32 index);

private:
    ModelParams<UINT8>* utility_;
};

// ---------------------------------------------------------------------------
// "Master Tune": one nibble a data byte.
class SystemParam16ConvertUpdater : public UpdaterToSendMeassage<unsigned short, 1> {
public:
    SystemParam16ConvertUpdater(Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                                SysExMessageBuffer* sysExBuffer, ModelParams<UINT8>* utility);
    ~SystemParam16ConvertUpdater() override;

    bool drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part, unsigned short value,
                                UINT32 index) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

private:
    ModelParams<UINT8>* utility_;
};

// ---------------------------------------------------------------------------
class SystemMasterEqParam8ConvertUpdater : public UpdaterToSendMeassage<unsigned char, 18> {
public:
    SystemMasterEqParam8ConvertUpdater(Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                                       SysExMessageBuffer* sysExBuffer, ModelParams<UINT8>* utility);
    ~SystemMasterEqParam8ConvertUpdater() override;

    void execUpdate(ModelSrv_tollan::ModelPart* part, unsigned char const& value, UINT32 index) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

private:
    ModelParams<UINT8>* utility_;
};

// ---------------------------------------------------------------------------
// The record carries 0 while "Master Effect ON/OFF" of the bypass block is 1.
class SystemMasterEffectParam8ConvertUpdater : public UpdaterToSendMeassage<unsigned char, 1> {
public:
    SystemMasterEffectParam8ConvertUpdater(Spec& spec, UpdaterAssistant* assistant,
                                           TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
                                           AdditionalParameterModel::EfBypassNode* efSwitch,
                                           ModelParams<UINT8>* utility);
    ~SystemMasterEffectParam8ConvertUpdater() override;

    void execUpdate(ModelSrv_tollan::ModelPart* part, unsigned char const& value, UINT32 index) override;
    void sendTgInterface(ModelSrv_tollan::ModelPart* part, unsigned char value, UINT32 index) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

private:
    AdditionalParameterModel::EfBypassNode* efSwitch_;
    ModelParams<UINT8>* utility_;
};

// ---------------------------------------------------------------------------
class SystemMasterEffectParam16ConvertUpdater : public EffectUpdaterToSendMeassage<unsigned short, 21> {
public:
    SystemMasterEffectParam16ConvertUpdater(Spec& spec, UpdaterAssistant* assistant,
                                            TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
                                            ModelParams<UINT8>* utility);
    ~SystemMasterEffectParam16ConvertUpdater() override;

    void execUpdate(ModelSrv_tollan::ModelPart* part, unsigned short const& value, UINT32 index) override;
    // Indexes 0, 2 and 3 have no parameter change of their own.
    void sendMidiMessage(ModelSrv_tollan::ModelPart* part, unsigned short value, UINT32 index) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;
    // (block value 0 << 8) + block value 1.
    UINT16 tgiFxTypeData(ModelSrv_tollan::ModelPart* part) override;

private:
    ModelParams<UINT8>* utility_;
};

// ---------------------------------------------------------------------------
// The voice-mode audio-input part: the multi's audio-input updater whose records
// go out in voice state only and whose edit marks the system.
class SystemAudioInputPartParam8ConvertUpdater : public MultiAudioInputPartParam8ConvertUpdater {
public:
    SystemAudioInputPartParam8ConvertUpdater(Spec& spec, UpdaterAssistant* assistant,
                                             TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
                                             AdditionalParameterModel::MultiNode* multi,
                                             InsertionUnitManagementTool* insUnitTool,
                                             ModelParams<UINT8>* utility);
    ~SystemAudioInputPartParam8ConvertUpdater() override;

    void execUpdate(ModelSrv_tollan::ModelPart* part, unsigned char const& value, UINT32 index) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

private:
    ModelParams<UINT8>* utility_;
};

// ---------------------------------------------------------------------------
// One updater serves the 12 notes of every user scale.
class SystemMicroTuningParam8ConvertUpdater : public UpdaterToSendMeassage<unsigned char, 12> {
public:
    SystemMicroTuningParam8ConvertUpdater(Spec& spec, UpdaterAssistant* assistant,
                                          TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
                                          ModelParams<UINT8>* utility);
    ~SystemMicroTuningParam8ConvertUpdater() override;

    // Code byte 2 is the user scale; the data the offset as a signed byte. A
    // scale beyond the table gives no record.
    bool drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part, unsigned char value, UINT32 index) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

    // The user scale the block belongs to.
    UINT32 getTableNumber(ModelSrv_tollan::ModelPart* part);
    // Stored around 128; the tone generator takes the signed offset.
    static unsigned char complementData(unsigned char value) {
        return static_cast<unsigned char>((value - 128) & 0xFF);
    }

private:
    ModelParams<UINT8>* utility_;
};

// ---------------------------------------------------------------------------
// System-exclusive only: their base's message and the system edit flag.
class SystemQuickSetupParam8ConvertUpdater : public UpdaterToSendMIDIMeassage<unsigned char> {
public:
    SystemQuickSetupParam8ConvertUpdater(Spec& spec, UpdaterAssistant* assistant,
                                         SysExMessageBuffer* sysExBuffer, ModelParams<UINT8>* utility);
    ~SystemQuickSetupParam8ConvertUpdater() override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

private:
    ModelParams<UINT8>* utility_;
};

class SystemSeqSetupParam8ConvertUpdater : public UpdaterToSendMIDIMeassage<unsigned char> {
public:
    SystemSeqSetupParam8ConvertUpdater(Spec& spec, UpdaterAssistant* assistant,
                                       SysExMessageBuffer* sysExBuffer, ModelParams<UINT8>* utility);
    ~SystemSeqSetupParam8ConvertUpdater() override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

private:
    ModelParams<UINT8>* utility_;
};

class MicroTuningNameConvertUpdater : public StringUpdaterToSendMIDIMeassage<unsigned char> {
public:
    MicroTuningNameConvertUpdater(Spec& spec, UpdaterAssistant* assistant, SysExMessageBuffer* sysExBuffer,
                                  ModelParams<UINT8>* utility);
    ~MicroTuningNameConvertUpdater() override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

private:
    ModelParams<UINT8>* utility_;
};

class QuickSetupNameConvertUpdater : public StringUpdaterToSendMIDIMeassage<unsigned char> {
public:
    QuickSetupNameConvertUpdater(Spec& spec, UpdaterAssistant* assistant, SysExMessageBuffer* sysExBuffer,
                                 ModelParams<UINT8>* utility);
    ~QuickSetupNameConvertUpdater() override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

private:
    ModelParams<UINT8>* utility_;
};

} // namespace CMA_tollan
