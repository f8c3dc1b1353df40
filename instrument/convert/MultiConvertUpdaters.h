#pragma once
// The convert updaters of the multi's blocks: common and name, the parts (8-bit
// values, voice selection, part EQ), the audio-input parts, reverb and chorus,
// master EQ and master effect, and the audio-input insertion blocks A and B.
// They send as their send-updater bases do (TG record, parameter change, edit
// flag) and add the multi's own conversions: the part switch with mute, solo
// and damp, the receive-switch bit fields, the envelope offsets, the insertion
// unit of a part, the assignable knobs as control changes, the effect bypass
// flags, and the multi's or the voice's edit flag.
#include "instrument/convert/TgTables.h"
#include "instrument/message/SendUpdaters.h"
#include "instrument/message/TGInterfaceBuffer.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "tollan_types.h"

namespace CMA_tollan {

class InsertionUnitManagementTool;

namespace convert {

// Values of the additional model's effect-bypass block ("efSwitch").
inline constexpr UINT32 EfBypass_Reverb = 0;
inline constexpr UINT32 EfBypass_Chorus = 1;
inline constexpr UINT32 EfBypass_Insertion = 2;
inline constexpr UINT32 EfBypass_Master = 3;

// True when the bypass value of the effect is 1; false without a block.
bool isEffectBypassed(AdditionalParameterModel::EfBypassNode* efSwitch, UINT32 bypassIndex);

// The master effect switch as the tone generator gets it: off (0) while
// "Master Effect ON/OFF" of the bypass block is 1, else the value itself.
UINT8 masterEffectSwitchTgValue(AdditionalParameterModel::EfBypassNode* efSwitch, UINT8 value, UINT32 index);

// The multi's edit flag ("Mode Edit/Compare" of the additional multi block);
// nothing in voice state.
void setMultiEditFlag(UpdaterAssistant* assistant, AdditionalParameterModel::MultiNode* multi);

// The edit flag of blocks that voice mode edits too: part 0's voice flag in voice
// state, the multi's otherwise.
void setMultiOrVoiceEditFlag(UpdaterAssistant* assistant, AdditionalParameterModel::MultiNode* multi,
                             AdditionalParameterModel::VoiceNode::PartNode* voicePart0);

} // namespace convert

// Size of the TG buffers the updaters own.
inline constexpr UINT32 MultiConvertOwnTgBufferSize = 12;

// ---------------------------------------------------------------------------
// Audio-input part (8 values); command option the audio-input part number.
class MultiAudioInputPartParam8ConvertUpdater : public UpdaterToSendMeassage<unsigned char, 8> {
public:
    MultiAudioInputPartParam8ConvertUpdater(Spec& spec, UpdaterAssistant* assistant,
                                            TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
                                            AdditionalParameterModel::MultiNode* multi,
                                            InsertionUnitManagementTool* insUnitTool);
    ~MultiAudioInputPartParam8ConvertUpdater() override;

    UINT32 tgCommandOption(ModelSrv_tollan::ModelPart* part) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

    AdditionalParameterModel::MultiNode* getAdditionalMulti() const { return multi_; }
    InsertionUnitManagementTool* getInsUnitTool() const { return insUnitTool_; }
    TGInterfaceBuffer& getOwnTgBuffer() { return ownTg_; }

protected:
    AdditionalParameterModel::MultiNode* multi_;
    InsertionUnitManagementTool* insUnitTool_;
    TGInterfaceBuffer ownTg_{MultiConvertOwnTgBufferSize};
};

// ---------------------------------------------------------------------------
// Master effect switch (1 value): the record carries 0 while the master effect
// is bypassed.
class MasterEffectParam8ConvertUpdater : public UpdaterToSendMeassage<unsigned char, 1> {
public:
    MasterEffectParam8ConvertUpdater(Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                                     SysExMessageBuffer* sysExBuffer,
                                     AdditionalParameterModel::MultiNode* multi,
                                     AdditionalParameterModel::EfBypassNode* efSwitch);
    ~MasterEffectParam8ConvertUpdater() override;

    void sendTgInterface(ModelSrv_tollan::ModelPart* part, unsigned char value, UINT32 index) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

protected:
    AdditionalParameterModel::MultiNode* multi_;
    AdditionalParameterModel::EfBypassNode* efSwitch_;
};

// ---------------------------------------------------------------------------
// Multi name: one parameter change a character; the multi's edit flag.
class MultiCommonNameConvertUpdater : public StringUpdaterToSendMIDIMeassage<unsigned char> {
public:
    MultiCommonNameConvertUpdater(Spec& spec, UpdaterAssistant* assistant, SysExMessageBuffer* sysExBuffer,
                                  AdditionalParameterModel::MultiNode* multi);
    ~MultiCommonNameConvertUpdater() override;

    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

protected:
    AdditionalParameterModel::MultiNode* multi_;
};

// ---------------------------------------------------------------------------
// Multi common (41 values): no TG record; the assignable knob values become
// control changes of every part on the selected part's receive channel.
class MultiCommonParam8ConvertUpdater : public UpdaterToSendMeassage<unsigned char, 41> {
public:
    static constexpr UINT32 Index_AssignableKnob1Value = 26;
    static constexpr UINT32 Index_AssignableKnob2Value = 27;
    // "Assign1 Control Number" and "Assign2 Control Number" of the system block.
    static constexpr UINT32 SystemIndex_Assign1ControlNumber = 35;
    static constexpr UINT32 SystemIndex_Assign2ControlNumber = 36;
    // What getPartReceiveChannel answers for a part the multi does not have.
    static constexpr UINT32 NoReceiveChannel = 0xFFFFFFFF;

    MultiCommonParam8ConvertUpdater(Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                                    SysExMessageBuffer* sysExBuffer, SystemParameterModel::SystemNode* system,
                                    AdditionalParameterModel::MultiNode* multi,
                                    InsertionUnitManagementTool* insUnitTool);
    ~MultiCommonParam8ConvertUpdater() override;

    void execUpdate(ModelSrv_tollan::ModelPart* part, unsigned char const& value, UINT32 index) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

    void updateToAssignableKnobValue(ModelSrv_tollan::ModelPart* part, unsigned char value,
                                     UINT32 systemIndex);
    // "Current Select Part" of the additional multi block.
    UINT8 getCurrentPartIndx();
    // "Receive Channel" of the part of the multi that holds `part` (the core
    // model's multi when `part` is in none).
    UINT32 getPartReceiveChannel(UINT32 partNumber, ModelSrv_tollan::ModelPart* part = nullptr);
    // The number of parts of that multi.
    UINT32 getPartSum(ModelSrv_tollan::ModelPart* part);

    TGInterfaceBuffer& getOwnTgBuffer() { return ownTg_; }

protected:
    MultiParameterModel* multiModelOf(ModelSrv_tollan::ModelPart* part);

    SystemParameterModel::SystemNode* system_;
    AdditionalParameterModel::MultiNode* multi_;
    InsertionUnitManagementTool* insUnitTool_;
    TGInterfaceBuffer ownTg_{MultiConvertOwnTgBufferSize};
};

// ---------------------------------------------------------------------------
// Part voice (bank select MSB, LSB, program): parameter change and edit flag,
// never a TG record, nothing during a TG bulk.
class MultiPartVoiceConvertUpdater : public UpdaterToSendMeassage<unsigned char, 3> {
public:
    MultiPartVoiceConvertUpdater(Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                                 SysExMessageBuffer* sysExBuffer, AdditionalParameterModel::MultiNode* multi);
    ~MultiPartVoiceConvertUpdater() override;

    void execUpdate(ModelSrv_tollan::ModelPart* part, unsigned char const& value, UINT32 index) override;
    UINT32 tgCommandOption(ModelSrv_tollan::ModelPart* part) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

protected:
    AdditionalParameterModel::MultiNode* multi_;
};

// ---------------------------------------------------------------------------
// Part EQ (7 values); command option the part that holds the EQ node.
class MultiPartEqParam8ConvertUpdater : public UpdaterToSendMeassage<unsigned char, 7> {
public:
    MultiPartEqParam8ConvertUpdater(Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                                    SysExMessageBuffer* sysExBuffer,
                                    AdditionalParameterModel::MultiNode* multi,
                                    AdditionalParameterModel::VoiceNode::PartNode* voicePart0,
                                    MultiParameterModel::CommonNode* common, UINT8 lowFrequencyMax,
                                    UINT8 midFrequencyMax, UINT8 highFrequencyMax);
    ~MultiPartEqParam8ConvertUpdater() override;

    UINT32 tgCommandOption(ModelSrv_tollan::ModelPart* part) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

    UINT8 lowFrequencyMax() const { return maxima_[0]; }
    UINT8 midFrequencyMax() const { return maxima_[1]; }
    UINT8 highFrequencyMax() const { return maxima_[2]; }

protected:
    AdditionalParameterModel::MultiNode* multi_;
    AdditionalParameterModel::VoiceNode::PartNode* voicePart0_;
    MultiParameterModel::CommonNode* common_;
    UINT8 maxima_[3];
};

// ---------------------------------------------------------------------------
// Part, 8-bit (55 values). The tone generator gets, per parameter, the part
// switch as silenced by mute and solo, the receive switches one by one (the
// parameter change carries their group's bit field), the envelope values as
// offsets from 64 (decays twice), the detune as two nibbles, and the insertion
// switch as the part's insertion unit.
class MultiPartParam8ConvertUpdater : public UpdaterToSendMeassage<unsigned char, 55> {
public:
    static constexpr UINT32 Index_PartSwitch = 0;
    static constexpr UINT32 Index_Detune = 13;
    static constexpr UINT32 Index_PortamentoSwitch = 20;
    static constexpr UINT32 Index_ReceiveSwitch1First = 24;
    static constexpr UINT32 Index_ReceiveSwitch1Last = 28;
    static constexpr UINT32 Index_ReceiveVolume = 29;
    static constexpr UINT32 Index_ReceiveSwitch2First = 29;
    static constexpr UINT32 Index_ReceiveSwitch2Last = 34;
    static constexpr UINT32 Index_ReceiveSwitch3First = 35;
    static constexpr UINT32 Index_ReceiveSwitch3Last = 41;
    static constexpr UINT32 Index_AegDecayTime = 44;
    static constexpr UINT32 Index_FegDecayTime = 48;
    static constexpr UINT32 Index_InsertionSwitch = 54;
    // The command of the insertion-switch records, whatever the part.
    static constexpr UINT32 InsertionSwitchCommand = 0xF0000100;

    MultiPartParam8ConvertUpdater(Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                                  SysExMessageBuffer* sysExBuffer, AdditionalParameterModel::MultiNode* multi,
                                  InsertionUnitManagementTool* insUnitTool,
                                  MultiParameterModel::CommonNode* common);
    ~MultiPartParam8ConvertUpdater() override;

    void execUpdate(ModelSrv_tollan::ModelPart* part, unsigned char const& value, UINT32 index) override;
    bool drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part, unsigned char value, UINT32 index) override;
    UINT32 tgCommandOption(ModelSrv_tollan::ModelPart* part) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

    // The plain flow with a TG value of its own; the parameter change carries value.
    void updateToSendMessage(ModelSrv_tollan::ModelPart* part, unsigned char value, UINT32 index,
                             unsigned char tgValue);
    // Offset from 64, as the tone generator takes the envelope values.
    static unsigned char complementData(unsigned char value) {
        return static_cast<unsigned char>(value - 64);
    }
    void updateToAegDecayTime(ModelSrv_tollan::ModelPart* part, unsigned char value, UINT32 index);
    void updateToFegDecayTime(ModelSrv_tollan::ModelPart* part, unsigned char value, UINT32 index);
    void updateToInsSwitch(ModelSrv_tollan::ModelPart* part, unsigned char value, UINT32 index);
    void updateToReceiveSwitch1(ModelSrv_tollan::ModelPart* part, unsigned char value, UINT32 index);
    void updateToReceiveSwitch2(ModelSrv_tollan::ModelPart* part, unsigned char value, UINT32 index);
    void updateToReceiveSwitch3(ModelSrv_tollan::ModelPart* part, unsigned char value, UINT32 index);

    TGInterfaceBuffer& getOwnTgBuffer() { return ownTg_; }

protected:
    void updateToPartSwitch(ModelSrv_tollan::ModelPart* part, unsigned char value, UINT32 index);
    void updateToReceiveSwitch(ModelSrv_tollan::ModelPart* part, unsigned char value, UINT32 index,
                               unsigned char bitField);
    void updateToDecayTime(ModelSrv_tollan::ModelPart* part, unsigned char value, UINT32 index,
                           TGInterfaceTable<1> const& decay2Table);
    // The insertion unit part p gets when its switch goes on; false when none is free.
    bool takeInsertionUnit(ModelSrv_tollan::ModelPart* part, UINT32 p, UINT8& unit);
    void sendInsertionSwitchRecord(UINT8 unit, UINT32 data, bool wide);
    MultiParameterModel* multiModelOf(ModelSrv_tollan::ModelPart* part);

    AdditionalParameterModel::MultiNode* multi_;
    InsertionUnitManagementTool* insUnitTool_;
    MultiParameterModel::CommonNode* common_;
    // The insertion-switch records go through a buffer of their own, apart from
    // the records a running bulk collects in the shared one.
    TGInterfaceBuffer ownTg_{MultiConvertOwnTgBufferSize};
};

// ---------------------------------------------------------------------------
// Reverb and chorus, 8-bit: the plain flow; the edit flag of the multi, or of
// part 0's voice in voice state.
class EffectReverbParam8ConvertUpdater : public UpdaterToSendMeassage<unsigned char, 2> {
public:
    EffectReverbParam8ConvertUpdater(Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                                     SysExMessageBuffer* sysExBuffer,
                                     AdditionalParameterModel::MultiNode* multi,
                                     AdditionalParameterModel::VoiceNode::PartNode* voicePart0);
    ~EffectReverbParam8ConvertUpdater() override;

    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

protected:
    AdditionalParameterModel::MultiNode* multi_;
    AdditionalParameterModel::VoiceNode::PartNode* voicePart0_;
};

class EffectChorusParam8ConvertUpdater : public UpdaterToSendMeassage<unsigned char, 3> {
public:
    EffectChorusParam8ConvertUpdater(Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                                     SysExMessageBuffer* sysExBuffer,
                                     AdditionalParameterModel::MultiNode* multi,
                                     AdditionalParameterModel::VoiceNode::PartNode* voicePart0);
    ~EffectChorusParam8ConvertUpdater() override;

    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

protected:
    AdditionalParameterModel::MultiNode* multi_;
    AdditionalParameterModel::VoiceNode::PartNode* voicePart0_;
};

// ---------------------------------------------------------------------------
// The multi's 16-bit effect blocks. The type record carries (value 0 << 8) +
// value 1 of the block, 0 while the effect is bypassed; the selectors 0, 2 and 3
// have no parameter change of their own (the type's address carries them).
class MultiEffectParam16ConvertUpdater : public EffectUpdaterToSendMeassage<unsigned short, 21> {
public:
    // bypassIndex: the effect's value in the bypass block, or NoBypass.
    static constexpr UINT32 NoBypass = 0xFFFFFFFF;

    MultiEffectParam16ConvertUpdater(Spec& spec, Table const* tgTable, UpdaterAssistant* assistant,
                                     TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
                                     AdditionalParameterModel::MultiNode* multi, UINT32 bypassIndex);
    ~MultiEffectParam16ConvertUpdater() override;

    void sendMidiMessage(ModelSrv_tollan::ModelPart* part, unsigned short value, UINT32 index) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;
    UINT16 tgiFxTypeData(ModelSrv_tollan::ModelPart* part) override;

protected:
    AdditionalParameterModel::MultiNode* multi_;
    UINT32 bypassIndex_;
};

class EffectReverbParam16ConvertUpdater : public MultiEffectParam16ConvertUpdater {
public:
    EffectReverbParam16ConvertUpdater(Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                                      SysExMessageBuffer* sysExBuffer,
                                      AdditionalParameterModel::MultiNode* multi,
                                      AdditionalParameterModel::VoiceNode::PartNode* voicePart0);
    ~EffectReverbParam16ConvertUpdater() override;

    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

protected:
    AdditionalParameterModel::VoiceNode::PartNode* voicePart0_;
};

class EffectChorusParam16ConvertUpdater : public MultiEffectParam16ConvertUpdater {
public:
    EffectChorusParam16ConvertUpdater(Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                                      SysExMessageBuffer* sysExBuffer,
                                      AdditionalParameterModel::MultiNode* multi,
                                      AdditionalParameterModel::VoiceNode::PartNode* voicePart0);
    ~EffectChorusParam16ConvertUpdater() override;

    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

protected:
    AdditionalParameterModel::VoiceNode::PartNode* voicePart0_;
};

class MultiMasterEffectParam16ConvertUpdater : public MultiEffectParam16ConvertUpdater {
public:
    MultiMasterEffectParam16ConvertUpdater(Spec& spec, UpdaterAssistant* assistant,
                                           TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
                                           AdditionalParameterModel::MultiNode* multi);
    ~MultiMasterEffectParam16ConvertUpdater() override;
};

// ---------------------------------------------------------------------------
// Master EQ (18 values): the plain flow, the multi's edit flag.
class MasterEqParam8ConvertUpdater : public UpdaterToSendMeassage<unsigned char, 18> {
public:
    MasterEqParam8ConvertUpdater(Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                                 SysExMessageBuffer* sysExBuffer, AdditionalParameterModel::MultiNode* multi);
    ~MasterEqParam8ConvertUpdater() override;

    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

protected:
    AdditionalParameterModel::MultiNode* multi_;
};

// ---------------------------------------------------------------------------
// Audio-input insertion blocks A and B: the records go to the insertion unit
// that the audio input (part 64) holds, under command option 64.
class MultiAdInsParam16ConvertUpdater : public MultiEffectParam16ConvertUpdater {
public:
    static constexpr UINT32 AudioInputPart = 64;

    MultiAdInsParam16ConvertUpdater(Spec& spec, Table const* tgTable, UpdaterAssistant* assistant,
                                    TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
                                    AdditionalParameterModel::MultiNode* multi,
                                    InsertionUnitManagementTool* insUnitTool);
    ~MultiAdInsParam16ConvertUpdater() override;

    bool drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part, unsigned short value,
                                UINT32 index) override;
    UINT32 tgCommandOption(ModelSrv_tollan::ModelPart* part) override;
    unsigned char tgiParamCode2(UINT32 index) override;

    UINT8 currentUnit() const { return currentUnit_; }

protected:
    InsertionUnitManagementTool* insUnitTool_;
    UINT8 currentUnit_ = 0;
};

class MultiAdInsAParam16ConvertUpdater : public MultiAdInsParam16ConvertUpdater {
public:
    MultiAdInsAParam16ConvertUpdater(Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                                     SysExMessageBuffer* sysExBuffer,
                                     AdditionalParameterModel::MultiNode* multi,
                                     InsertionUnitManagementTool* insUnitTool);
    ~MultiAdInsAParam16ConvertUpdater() override;
};

class MultiAdInsBParam16ConvertUpdater : public MultiAdInsParam16ConvertUpdater {
public:
    MultiAdInsBParam16ConvertUpdater(Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                                     SysExMessageBuffer* sysExBuffer,
                                     AdditionalParameterModel::MultiNode* multi,
                                     InsertionUnitManagementTool* insUnitTool);
    ~MultiAdInsBParam16ConvertUpdater() override;
};

} // namespace CMA_tollan
