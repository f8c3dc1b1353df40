#pragma once
// The editor-state updaters: they watch the blocks of the additional model (the
// editor's own state of the instrument: selections, edit and compare modes, solo
// and mute, effect bypass, assign switches, tempo, favourites, quick setup and
// the mutes of the inputs) and turn each change into what it means for the
// instrument: messages through the send tools or the message-updater base,
// compare jobs run through the assistant, message updates of the models switched
// off and on, and the parameters a solo, mute or bypass acts on sent once more
// through their own message updaters (under the derived group id 39).
#include "instrument/convert/UpdaterSetSpecs.h"
#include "instrument/message/MeassageSpecInterface.h"
#include "instrument/message/SendUpdaters.h"
#include "instrument/message/SysExAddressTable.h"
#include "instrument/model/AdditionalParamSpecs.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "services/model/ModelUpdater.h"
#include "tollan_types.h"

namespace CMA_tollan {

class InsertionUnitManagementTool;
class SendMessageTools;
class UpdaterAssistant;

// Editor-state ids shared by the rules.
namespace editor_state {
// The compare jobs' events carry these modes.
inline constexpr UINT8 CompareMode_Off = 0;
inline constexpr UINT8 CompareMode_On = 1;
// Parameters that a solo, mute or bypass acts on.
inline constexpr UINT32 Index_PartSwitch = 0;    // multi part 8-bit block
inline constexpr UINT32 Index_ElementSwitch = 0; // voice element 8-bit block
inline constexpr UINT32 Index_MasterEffectSwitch = 0;
// Effect blocks re-send at most this many parameters.
inline constexpr UINT32 EffectResendSum = 21;
// The effect type selector of an effect block: a block without a type is not re-sent.
inline constexpr UINT32 Index_EffectTypeSelector = 2;
// Elements whose switches a voice part's solo re-sends.
inline constexpr UINT32 SoloElementSum = 8;
} // namespace editor_state

// ---------------------------------------------------------------------------
// "voice" block: a new "Current Select Element" re-sends the solo of the current
// part (the part's "Solo Switch" when it is on), so the solo follows the element.
class AdditionalVoiceParam8Updater : public ModelSrv_tollan::ModelUpdater<UINT8> {
public:
    static constexpr UINT32 Index_CurrentSelectElement = 3;

    explicit AdditionalVoiceParam8Updater(UpdaterAssistant* assistant);
    ~AdditionalVoiceParam8Updater() override;

    using ModelSrv_tollan::ModelUpdater<UINT8>::update;
    void update(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 id) override;

    void updateToCurrentSelectElement(ModelSrv_tollan::ModelPart* block);

private:
    UpdaterAssistant* assistant_;
};

// ---------------------------------------------------------------------------
// Each voice part block: compare mode of the part (enter and leave compare with
// the voice compare job), its store-compare flag, and its solo (re-sends the
// element switches of the part).
class AdditionalVoicePartParam8Updater : public ModelSrv_tollan::ModelUpdater<UINT8>,
                                         public CollectInfoFromModelPart<UINT8> {
public:
    static constexpr UINT32 Index_ModeEditCompare = 0;
    static constexpr UINT32 Index_StoreCompareFlag = 1;
    static constexpr UINT32 Index_SoloSwitch = 2;
    static constexpr UINT32 PartSum = AdditionalParameterModel::PartSum;

    explicit AdditionalVoicePartParam8Updater(UpdaterAssistant* assistant);
    ~AdditionalVoicePartParam8Updater() override;

    using ModelSrv_tollan::ModelUpdater<UINT8>::update;
    void update(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 id) override;

    void updateToModeEditCompare(ModelSrv_tollan::ModelPart* block, UINT8 value);
    void updateToStoreCompareFlag(ModelSrv_tollan::ModelPart* block, UINT8 value);
    void updateToSoloSwitch(ModelSrv_tollan::ModelPart* block);

    // The last values seen per part (0 for a part at or beyond PartSum).
    UINT8 modeEditCompare(UINT32 part) const { return part < PartSum ? modeEditCompare_[part] : 0; }
    UINT8 storeCompareFlag(UINT32 part) const { return part < PartSum ? storeCompareFlag_[part] : 0; }

private:
    UpdaterAssistant* assistant_;
    UINT8 modeEditCompare_[PartSum] = {};
    UINT8 storeCompareFlag_[PartSum] = {};
};

// ---------------------------------------------------------------------------
// An element block of a voice part: its mute re-sends the element's switch.
// Built by no updater set; kept for a rule that may attach it.
class AdditionalVoiceElementParam8Updater : public ModelSrv_tollan::ModelUpdater<UINT8>,
                                            public CollectInfoFromModelPart<UINT8> {
public:
    static constexpr UINT32 Index_MuteSwitch = 0;

    explicit AdditionalVoiceElementParam8Updater(UpdaterAssistant* assistant);
    ~AdditionalVoiceElementParam8Updater() override;

    using ModelSrv_tollan::ModelUpdater<UINT8>::update;
    void update(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 id) override;

    void updateToMuteSwitch(ModelSrv_tollan::ModelPart* block);

private:
    UpdaterAssistant* assistant_;
};

// ---------------------------------------------------------------------------
// "multi" block: current part, compare mode of the multi (with the multi
// compare job), store-compare flag and solo. Solo goes out as solo * 128 + part.
class AdditionalMultiParam8Updater : public UpdaterToSendMIDIMeassage<UINT8> {
public:
    static constexpr UINT32 Index_CurrentSelectPart = 3;
    static constexpr UINT32 Index_ModeEditCompare = 5;
    static constexpr UINT32 Index_StoreCompareFlag = 6;
    static constexpr UINT32 Index_SoloSwitch = 7;

    AdditionalMultiParam8Updater(Spec& spec, UpdaterAssistant* assistant, SysExMessageBuffer* sysExBuffer);
    ~AdditionalMultiParam8Updater() override;

    void execUpdate(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 id) override;

    void updateToCurrentSelectPart(ModelSrv_tollan::ModelPart* block, UINT8 value);
    void updateToModeEditCompare(UINT8 value);
    void updateToStoreCompareFlag(UINT8 value);
    void updateToSoloSwitch(ModelSrv_tollan::ModelPart* block, UINT8 solo);

    UINT8 modeEditCompare() const { return modeEditCompare_; }
    UINT8 storeCompareFlag() const { return storeCompareFlag_; }

private:
    // Sends the parameter change when the message gates let it through.
    void messageStep(ModelSrv_tollan::ModelPart* block, UINT8 value, UINT32 id);

    UINT8 modeEditCompare_ = 0;
    UINT8 storeCompareFlag_ = 0;
};

// ---------------------------------------------------------------------------
// Each multi part block: the mute re-sends the part's switch, then goes out as
// mute * 128 + part.
class AdditionalMultiPartParam8Updater : public UpdaterToSendMIDIMeassage<UINT8> {
public:
    static constexpr UINT32 Index_MuteSwitch = 0;

    AdditionalMultiPartParam8Updater(Spec& spec, UpdaterAssistant* assistant,
                                     SysExMessageBuffer* sysExBuffer);
    ~AdditionalMultiPartParam8Updater() override;

    void execUpdate(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 id) override;

    void updateToMuteSwitch(ModelSrv_tollan::ModelPart* block, UINT32 id, UINT8 mute);
};

// "audition" block: the plain message updater over its spec.
class AdditionalAuditionParam8Updater : public UpdaterToSendMIDIMeassage<UINT8> {
public:
    using UpdaterToSendMIDIMeassage<UINT8>::UpdaterToSendMIDIMeassage;
    ~AdditionalAuditionParam8Updater() override;
};

// "tempo" 8-bit block: the plain message updater over its spec.
class AdditionalTempoParam8Updater : public UpdaterToSendMIDIMeassage<UINT8> {
public:
    using UpdaterToSendMIDIMeassage<UINT8>::UpdaterToSendMIDIMeassage;
    ~AdditionalTempoParam8Updater() override;
};

// ---------------------------------------------------------------------------
// "efSwitch" block: a bypass switch re-sends what it acts on (reverb, chorus, the
// insertion blocks of the parts that hold a unit, the master effect switch), then
// all switches go out as one byte: bit 0 insertion, bit 2 reverb, bit 3 chorus.
class AdditionalEfBypassParam8Updater : public UpdaterToSendMIDIMeassage<UINT8> {
public:
    static constexpr UINT32 Index_Reverb = 0;
    static constexpr UINT32 Index_Chorus = 1;
    static constexpr UINT32 Index_Insertion = 2;
    static constexpr UINT32 Index_Master = 3;
    static constexpr UINT8 Bit_Insertion = 0x01;
    static constexpr UINT8 Bit_Reverb = 0x04;
    static constexpr UINT8 Bit_Chorus = 0x08;

    // The multi node and the first voice part node are handed over by the updater
    // set; the rules read neither.
    AdditionalEfBypassParam8Updater(Spec& spec, UpdaterAssistant* assistant, SysExMessageBuffer* sysExBuffer,
                                    AdditionalParameterModel::MultiNode* multiNode,
                                    AdditionalParameterModel::VoiceNode::PartNode* voicePartNode,
                                    InsertionUnitManagementTool* insUnitTool, SendMessageTools* sendTools);
    ~AdditionalEfBypassParam8Updater() override;

    void execUpdate(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 id) override;

    UINT8 getBypassSwData(ModelSrv_tollan::ModelPart* block);

    AdditionalParameterModel::MultiNode* multiNode() const { return multiNode_; }
    AdditionalParameterModel::VoiceNode::PartNode* voicePartNode() const { return voicePartNode_; }

private:
    void resendReverb();
    void resendChorus();
    void resendInsertion();
    void resendMaster();

    AdditionalParameterModel::MultiNode* multiNode_;
    AdditionalParameterModel::VoiceNode::PartNode* voicePartNode_;
    InsertionUnitManagementTool* insUnitTool_;
    SendMessageTools* sendTools_;
};

// ---------------------------------------------------------------------------
// Each assign-switch part block: both switches and the part go out in one value,
// ((Switch2 ? 2 : 0) | (Switch1 ? 1 : 0)) * 16 + part.
class AdditionalAsgnSwParam8Updater : public UpdaterToSendMIDIMeassage<UINT8> {
public:
    static constexpr UINT32 Index_Switch1 = 0;
    static constexpr UINT32 Index_Switch2 = 1;

    AdditionalAsgnSwParam8Updater(Spec& spec, UpdaterAssistant* assistant, SysExMessageBuffer* sysExBuffer);
    ~AdditionalAsgnSwParam8Updater() override;

    void execUpdate(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 id) override;

    // The value handed to the message spec for a change of id.
    static UINT8 messageValue(ModelSrv_tollan::ModelPart* block, UINT8 value, UINT32 id);
};

// ---------------------------------------------------------------------------
// "system" block: the mutes of the audio inputs and of the network monitor inputs.
class AdditionalSystemParam8Updater : public ModelSrv_tollan::ModelUpdater<UINT8> {
public:
    static constexpr UINT32 Index_MuteAdInputPart = 1;
    static constexpr UINT32 Index_MutevNetInput = 2;
    static constexpr UINT32 Index_MutevNetMainOutMonitor = 3;
    static constexpr UINT32 Index_MutevNetAsgnOutMonitor = 4;

    explicit AdditionalSystemParam8Updater(SendMessageTools* sendTools);
    ~AdditionalSystemParam8Updater() override;

    using ModelSrv_tollan::ModelUpdater<UINT8>::update;
    void update(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 id) override;

private:
    SendMessageTools* sendTools_;
};

// "utility" block: the quick setup number.
class AdditionalUtilityParam8Updater : public ModelSrv_tollan::ModelUpdater<UINT8> {
public:
    static constexpr UINT32 Index_QuickSetup = 0;

    explicit AdditionalUtilityParam8Updater(SendMessageTools* sendTools);
    ~AdditionalUtilityParam8Updater() override;

    using ModelSrv_tollan::ModelUpdater<UINT8>::update;
    void update(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 id) override;

private:
    SendMessageTools* sendTools_;
};

// "tempo" 16-bit block: the tempo.
class AdditionalTempoParam16Updater : public ModelSrv_tollan::ModelUpdater<UINT16> {
public:
    static constexpr UINT32 Index_Tempo = 0;

    explicit AdditionalTempoParam16Updater(SendMessageTools* sendTools);
    ~AdditionalTempoParam16Updater() override;

    using ModelSrv_tollan::ModelUpdater<UINT16>::update;
    void update(ModelSrv_tollan::ModelPart* block, UINT16 const& value, UINT32 id) override;

private:
    SendMessageTools* sendTools_;
};

// "favorite" block: the favourite flag of the voice named by the same block.
class AdditionalFavoriteParam8Updater : public ModelSrv_tollan::ModelUpdater<UINT8> {
public:
    static constexpr UINT32 Index_BankSelectMsb = 0;
    static constexpr UINT32 Index_BankSelectLsb = 1;
    static constexpr UINT32 Index_ProgramNumber = 2;
    static constexpr UINT32 Index_FavoriteFlag = 3;

    explicit AdditionalFavoriteParam8Updater(SendMessageTools* sendTools);
    ~AdditionalFavoriteParam8Updater() override;

    using ModelSrv_tollan::ModelUpdater<UINT8>::update;
    void update(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 id) override;

private:
    SendMessageTools* sendTools_;
};

} // namespace CMA_tollan
