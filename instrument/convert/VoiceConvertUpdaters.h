#pragma once
// The convert updaters of a part's voice: common, name, type, elements, audition,
// the insertion connect type and the insertion effect blocks L, A and B. One
// updater of each serves the blocks of every part; the part (and element) is
// read from where the changed block sits. Each turns a change into the tone
// generator's record(s) under the block's command word ORed with the part, the
// system-exclusive parameter change (in multi state preceded by the part-set
// control) and the voice's edit flag, in that order and behind the send gates.
#include "instrument/message/SendUpdaters.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "services/model/ModelUpdater.h"
#include "tollan_types.h"

#include <atomic>
#include <cstdint>

namespace CMA_tollan {

class InsertionUnitManagementTool;
class UpdaterAssistant;

// ---------------------------------------------------------------------------
// Voice common, 8-bit. The part-level values (5 to 16) belong to the tone
// generator's multi part: in voice state they are handed to the multi part
// block's updater instead of giving a record of their own. The assignable knob
// values are also played as the control change they are assigned to.
class VoiceCommonParam8ConvertUpdater : public UpdaterToSendBulkMeassage<UINT8, 93> {
public:
    using Base = UpdaterToSendBulkMeassage<UINT8, 93>;

    static constexpr UINT32 Index_Pan = 5;
    static constexpr UINT32 Index_NoteShift = 6;
    static constexpr UINT32 Index_Resonance = 16;
    static constexpr UINT32 Index_AssignableKnob1Value = 17;
    static constexpr UINT32 Index_AssignableKnob2Value = 18;
    static constexpr UINT32 Index_MonoPolyMode = 25;
    static constexpr UINT32 SystemIndex_Assign1ControlNumber = 35;
    static constexpr UINT32 SystemIndex_Assign2ControlNumber = 36;
    static constexpr UINT8 DrumNoteShift = 64;
    static constexpr UINT32 OwnTgBufferSize = 12;

    VoiceCommonParam8ConvertUpdater(Spec& spec, Table const* tgTable, UpdaterAssistant* assistant,
                                    TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
                                    AdditionalParameterModel::VoiceNode* voiceNode);
    ~VoiceCommonParam8ConvertUpdater() override;

    void execUpdate(ModelSrv_tollan::ModelPart* part, UINT8 const& value, UINT32 index) override;
    bool drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part, UINT8 value, UINT32 index) override;
    bool drawsOnlyIntoBuffer() const override { return true; }
    void sendMidiMessageIntroduction(ModelSrv_tollan::ModelPart* part, UINT8 value, UINT32 index,
                                     UINT8 status) override;
    UINT32 tgCommandOption(ModelSrv_tollan::ModelPart* part) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

    // Hands the value to the multi part block's updater at multiIndex under group
    // 39 (voice state only); the multi model keeps its stored value.
    virtual void updateToMultiPartParameter(ModelSrv_tollan::ModelPart* part, UINT8 value, UINT32 multiIndex);
    // Plays the value as the control change assigned at systemIndex of the system
    // block (voice state only, not for a value that came from a control change).
    virtual void updateToAssignableKnobValue(ModelSrv_tollan::ModelPart* part, UINT8 value, UINT32 systemIndex);

    UINT32 getPartNumber(ModelSrv_tollan::ModelPart* part) const;
    // The multi part index a part-level value goes to; 0 when index is none of them.
    static UINT32 multiPartIndexOf(UINT32 index);

    AdditionalParameterModel::VoiceNode* getVoiceNode() const { return voiceNode_; }
    TGInterfaceBuffer& ownTgBuffer1() { return ownTgi1_; }
    TGInterfaceBuffer& ownTgBuffer2() { return ownTgi2_; }

private:
    AdditionalParameterModel::VoiceNode* voiceNode_;
    TGInterfaceBuffer ownTgi1_{OwnTgBufferSize};
    TGInterfaceBuffer ownTgi2_{OwnTgBufferSize};
};

// ---------------------------------------------------------------------------
// Voice name: one parameter change a character, each after the part-set control.
class VoiceCommonNameConvertUpdater : public StringUpdaterToSendMIDIMeassage<unsigned char> {
public:
    VoiceCommonNameConvertUpdater(Spec& spec, UpdaterAssistant* assistant, SysExMessageBuffer* sysExBuffer,
                                  AdditionalParameterModel::VoiceNode* voiceNode);
    ~VoiceCommonNameConvertUpdater() override;

    void sendMidiMessageIntroduction(ModelSrv_tollan::ModelPart* part, unsigned char value, UINT32 index,
                                     UINT8 status) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

private:
    AdditionalParameterModel::VoiceNode* voiceNode_;
};

// ---------------------------------------------------------------------------
// Voice type (normal or drum): the tone generator reloads the part's voice of
// the new type, whatever the source of the change.
class VoiceCommonTypeConvertUpdater : public ModelSrv_tollan::ModelUpdater<UINT8> {
public:
    // The send tools are read from the assistant at each change (none: nothing sent).
    explicit VoiceCommonTypeConvertUpdater(UpdaterAssistant* assistant);
    ~VoiceCommonTypeConvertUpdater() override;

    void update(ModelSrv_tollan::ModelPart* part, UINT8 const& value, UINT32 index) override;
    using ModelSrv_tollan::ModelUpdater<UINT8>::update;

private:
    UpdaterAssistant* assistant_;
};

// ---------------------------------------------------------------------------
// Element, 8-bit. Records carry the element number in code byte 1. The element
// switch goes out as heard (solo and mute of the editor applied); the controller
// and LFO set switches go out as one mask per group.
class VoiceElementParam8ConvertUpdater : public UpdaterToSendBulkMeassage<UINT8, 136> {
public:
    using Base = UpdaterToSendBulkMeassage<UINT8, 136>;

    static constexpr UINT32 Index_ElementSwitch = 0;
    static constexpr UINT32 Index_ControllerSetFirst = 22;
    static constexpr UINT32 Index_ControllerSetLast = 27;
    static constexpr UINT32 Index_LfoSetFirst = 28;
    static constexpr UINT32 Index_LfoSetLast = 30;
    // Additional model: part block, voice block, element block.
    static constexpr UINT32 AddIndex_SoloSwitch = 2;
    static constexpr UINT32 AddIndex_CurrentSelectElement = 3;
    static constexpr UINT32 AddIndex_MuteSwitch = 0;

    VoiceElementParam8ConvertUpdater(Spec& spec, Table const* tgTable, UpdaterAssistant* assistant,
                                     TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
                                     AdditionalParameterModel::VoiceNode* voiceNode);
    ~VoiceElementParam8ConvertUpdater() override;

    void execUpdate(ModelSrv_tollan::ModelPart* part, UINT8 const& value, UINT32 index) override;
    bool drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part, UINT8 value, UINT32 index) override;
    bool drawsOnlyIntoBuffer() const override { return true; }
    void sendMidiMessage(ModelSrv_tollan::ModelPart* part, UINT8 value, UINT32 index) override;
    void sendMidiMessageIntroduction(ModelSrv_tollan::ModelPart* part, UINT8 value, UINT32 index,
                                     UINT8 status) override;
    UINT32 tgCommandOption(ModelSrv_tollan::ModelPart* part) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

    UINT32 getPartNumber(ModelSrv_tollan::ModelPart* part) const;
    UINT32 getElementNumber(ModelSrv_tollan::ModelPart* part) const;
    // The value the tone generator and the instrument get for a changed value.
    UINT8 valueToSend(ModelSrv_tollan::ModelPart* part, UINT8 value, UINT32 index);

private:
    UINT8 elementSwitchToSend(ModelSrv_tollan::ModelPart* part, UINT8 value);
    static UINT8 switchMask(ModelSrv_tollan::ModelPart* part, UINT8 value, UINT32 index, UINT32 first,
                            UINT32 last);

    AdditionalParameterModel::VoiceNode* voiceNode_;
    // The whole-image store that raised the edit flag last (any storing thread).
    std::atomic<std::uint64_t> editFlagRaisedIn_{0};
};

// ---------------------------------------------------------------------------
// Element, 16-bit (wave number).
class VoiceElementParam16ConvertUpdater : public UpdaterToSendBulkMeassage<UINT16, 1> {
public:
    VoiceElementParam16ConvertUpdater(Spec& spec, Table const* tgTable, UpdaterAssistant* assistant,
                                      TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
                                      AdditionalParameterModel::VoiceNode* voiceNode);
    ~VoiceElementParam16ConvertUpdater() override;

    bool drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part, UINT16 value, UINT32 index) override;
    void sendMidiMessageIntroduction(ModelSrv_tollan::ModelPart* part, UINT16 value, UINT32 index,
                                     UINT8 status) override;
    UINT32 tgCommandOption(ModelSrv_tollan::ModelPart* part) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

    UINT32 getPartNumber(ModelSrv_tollan::ModelPart* part) const;
    UINT32 getElementNumber(ModelSrv_tollan::ModelPart* part) const;

private:
    AdditionalParameterModel::VoiceNode* voiceNode_;
    // The whole-image store that raised the edit flag last (any storing thread).
    std::atomic<std::uint64_t> editFlagRaisedIn_{0};
};

// ---------------------------------------------------------------------------
// Audition settings: system-exclusive change and edit flag only.
class VoiceAuditionParam8ConvertUpdater : public UpdaterToSendMIDIMeassage<UINT8> {
public:
    VoiceAuditionParam8ConvertUpdater(Spec& spec, UpdaterAssistant* assistant, SysExMessageBuffer* sysExBuffer,
                                      AdditionalParameterModel::VoiceNode* voiceNode);
    ~VoiceAuditionParam8ConvertUpdater() override;

    void sendMidiMessageIntroduction(ModelSrv_tollan::ModelPart* part, UINT8 value, UINT32 index,
                                     UINT8 status) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

private:
    AdditionalParameterModel::VoiceNode* voiceNode_;
};

class VoiceAuditionParam16ConvertUpdater : public UpdaterToSendMIDIMeassage<UINT16> {
public:
    VoiceAuditionParam16ConvertUpdater(Spec& spec, UpdaterAssistant* assistant, SysExMessageBuffer* sysExBuffer,
                                       AdditionalParameterModel::VoiceNode* voiceNode);
    ~VoiceAuditionParam16ConvertUpdater() override;

    void sendMidiMessageIntroduction(ModelSrv_tollan::ModelPart* part, UINT16 value, UINT32 index,
                                     UINT8 status) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

private:
    AdditionalParameterModel::VoiceNode* voiceNode_;
};

// ---------------------------------------------------------------------------
// Insertion connect type. The record goes to the insertion unit the part uses
// (code byte 1); a new connection makes the tone generator forget the units'
// effects, so both insertion blocks are played to it again.
class EffectInsertionParam8ConvertUpdater : public UpdaterToSendBulkMeassage<UINT8, 1> {
public:
    using Base = UpdaterToSendBulkMeassage<UINT8, 1>;

    static constexpr UINT32 Index_ConnectType = 0;
    // Connect types from this one on replay nothing.
    static constexpr UINT8 ConnectTypeSum = 3;
    // Indexes replayed of each insertion block.
    static constexpr UINT32 ReplayParameterSum = 21;

    EffectInsertionParam8ConvertUpdater(Spec& spec, Table const* tgTable, UpdaterAssistant* assistant,
                                        TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
                                        AdditionalParameterModel::VoiceNode* voiceNode,
                                        InsertionUnitManagementTool* unitTool);
    ~EffectInsertionParam8ConvertUpdater() override;

    void execUpdate(ModelSrv_tollan::ModelPart* part, UINT8 const& value, UINT32 index) override;
    bool drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part, UINT8 value, UINT32 index) override;
    void sendMidiMessageIntroduction(ModelSrv_tollan::ModelPart* part, UINT8 value, UINT32 index,
                                     UINT8 status) override;
    UINT32 tgCommandOption(ModelSrv_tollan::ModelPart* part) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;

    // Under group 39: for a connect type below 3, every enabled parameter of the
    // part's insertion blocks A and B goes to the block's updater again, then the
    // block is re-initialised.
    virtual void updateToConnectType(ModelSrv_tollan::ModelPart* part, UINT8 value, UINT32 index);

    UINT32 getPartNumber(ModelSrv_tollan::ModelPart* part) const;

private:
    AdditionalParameterModel::VoiceNode* voiceNode_;
    InsertionUnitManagementTool* unitTool_;
};

// ---------------------------------------------------------------------------
// Insertion effect blocks. Code byte 1 of every record is the parameter code of
// the insertion unit the part uses; the L block (vocoder) exists on unit 0 only.
// The type record carries the type's MSB/LSB, or 0 while the editor bypasses the
// insertion effects.
namespace voice_convert {

template <UINT32 N, bool UnitZeroOnly>
class InsertionEffectConvertUpdater : public EffectUpdaterToSendBulkMeassage<UINT16, N> {
public:
    using Base = EffectUpdaterToSendBulkMeassage<UINT16, N>;
    using Spec = typename Base::Spec;
    using Table = typename Base::Table;

    // "Insertion Effect ON/OFF" of the editor's effect-bypass block.
    static constexpr UINT32 EfSwitchIndex_Insertion = 2;

    InsertionEffectConvertUpdater(Spec& spec, Table const* tgTable, UpdaterAssistant* assistant,
                                  TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
                                  AdditionalParameterModel::VoiceNode* voiceNode,
                                  InsertionUnitManagementTool* unitTool);
    ~InsertionEffectConvertUpdater() override;

    bool drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part, UINT16 value, UINT32 index) override;
    void sendMidiMessage(ModelSrv_tollan::ModelPart* part, UINT16 value, UINT32 index) override;
    void sendMidiMessageIntroduction(ModelSrv_tollan::ModelPart* part, UINT16 value, UINT32 index,
                                     UINT8 status) override;
    UINT32 tgCommandOption(ModelSrv_tollan::ModelPart* part) override;
    void execEditFlag(ModelSrv_tollan::ModelPart* part, UINT32 index) override;
    UINT16 tgiFxTypeData(ModelSrv_tollan::ModelPart* part) override;
    unsigned char tgiParamCode2(UINT32 index) override;

    UINT32 getPartNumber(ModelSrv_tollan::ModelPart* part) const;
    UINT8 getCurrentUnit() const { return currentUnit_; }

private:
    AdditionalParameterModel::VoiceNode* voiceNode_;
    InsertionUnitManagementTool* unitTool_;
    UINT8 currentUnit_ = 0;
};

extern template class InsertionEffectConvertUpdater<37, true>;
extern template class InsertionEffectConvertUpdater<21, false>;

} // namespace voice_convert

class EffectInsertionLParam16ConvertUpdater : public voice_convert::InsertionEffectConvertUpdater<37, true> {
public:
    using InsertionEffectConvertUpdater::InsertionEffectConvertUpdater;
    ~EffectInsertionLParam16ConvertUpdater() override;
};

class EffectInsertionAParam16ConvertUpdater : public voice_convert::InsertionEffectConvertUpdater<21, false> {
public:
    using InsertionEffectConvertUpdater::InsertionEffectConvertUpdater;
    ~EffectInsertionAParam16ConvertUpdater() override;
};

class EffectInsertionBParam16ConvertUpdater : public voice_convert::InsertionEffectConvertUpdater<21, false> {
public:
    using InsertionEffectConvertUpdater::InsertionEffectConvertUpdater;
    ~EffectInsertionBParam16ConvertUpdater() override;
};

} // namespace CMA_tollan
