#pragma once
// The updater sets: for one model each, the message specs of its blocks and the
// updaters that turn a change of a block into messages for the instrument. A set
// builds its updaters once and hands them out; whoever subscribes them to the
// model's blocks unsubscribes them again before the set goes. The specs are
// members, built first and in their listed order; the updaters are built next,
// in their listed order, each given its spec, its TG table and the parts of the
// models it reads (from the assistant's core model). The sets own the updaters;
// everything else they point to is borrowed.
#include "instrument/controller/EditorStateUpdaters.h"
#include "instrument/convert/MultiConvertUpdaters.h"
#include "instrument/convert/SystemConvertUpdaters.h"
#include "instrument/convert/UpdaterSetSpecs.h"
#include "instrument/convert/VoiceConvertUpdaters.h"
#include "tollan_types.h"

#include <memory>

namespace CMA_tollan {

class SendMessageTools;
class SysExMessageBuffer;
class TGInterfaceBuffer;
class UpdaterAssistant;

// ---------------------------------------------------------------------------
// The voice models of every part: one updater per kind of block serves them all.
class VoiceParameterUpdater {
public:
    VoiceParameterUpdater(UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                          SysExMessageBuffer* sysExBuffer);
    ~VoiceParameterUpdater();

    VoiceParameterUpdater(VoiceParameterUpdater const&) = delete;
    VoiceParameterUpdater& operator=(VoiceParameterUpdater const&) = delete;

    set_spec::VoiceName nameSpec;
    set_spec::VoiceCommon8 commonSpec;
    set_spec::VoiceAudition8 audition8Spec;
    set_spec::VoiceAudition16 audition16Spec;
    set_spec::VoiceElement8 element8Spec;
    set_spec::VoiceElement16 element16Spec;
    set_spec::VoiceInsertion8 insertion8Spec;
    set_spec::VoiceInsertionL16 insertionL16Spec;
    set_spec::VoiceInsertionA16 insertionA16Spec;
    set_spec::VoiceInsertionB16 insertionB16Spec;

    std::unique_ptr<VoiceCommonNameConvertUpdater> commonName;
    std::unique_ptr<VoiceCommonTypeConvertUpdater> commonType;
    std::unique_ptr<VoiceCommonParam8ConvertUpdater> commonParam8;
    std::unique_ptr<VoiceAuditionParam8ConvertUpdater> auditionParam8;
    std::unique_ptr<VoiceAuditionParam16ConvertUpdater> auditionParam16;
    std::unique_ptr<VoiceElementParam8ConvertUpdater> elementParam8;
    std::unique_ptr<VoiceElementParam16ConvertUpdater> elementParam16;
    std::unique_ptr<EffectInsertionParam8ConvertUpdater> insertionParam8;
    std::unique_ptr<EffectInsertionLParam16ConvertUpdater> insertionLParam16;
    std::unique_ptr<EffectInsertionAParam16ConvertUpdater> insertionAParam16;
    std::unique_ptr<EffectInsertionBParam16ConvertUpdater> insertionBParam16;
};

// ---------------------------------------------------------------------------
// The multi model. Only the first TG buffer is used; the second is accepted and
// left alone.
class MultiParameterUpdater {
public:
    // The part EQ updater's maxima: parameters 0, 2 and 5 of part 0's EQ block.
    static constexpr UINT32 EqIndex_LowFrequency = 0;
    static constexpr UINT32 EqIndex_MidFrequency = 2;
    static constexpr UINT32 EqIndex_HighFrequency = 5;

    MultiParameterUpdater(UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                          TGInterfaceBuffer* unusedTgBuffer, SysExMessageBuffer* sysExBuffer);
    // The updaters go in the order they were built, then the specs.
    ~MultiParameterUpdater();

    MultiParameterUpdater(MultiParameterUpdater const&) = delete;
    MultiParameterUpdater& operator=(MultiParameterUpdater const&) = delete;

    set_spec::MultiName nameSpec;
    set_spec::MultiCommon8 commonSpec;
    set_spec::MultiPartVoice partVoiceSpec;
    set_spec::MultiPart8 partSpec;
    set_spec::MultiAudioPart8 audioPartSpec;
    set_spec::Reverb8 reverb8Spec;
    set_spec::Reverb16 reverb16Spec;
    set_spec::Chorus8 chorus8Spec;
    set_spec::Chorus16 chorus16Spec;
    set_spec::MultiInsertionA16 insertionA16Spec;
    set_spec::MultiInsertionB16 insertionB16Spec;
    set_spec::MultiMasterEq8 masterEqSpec;
    set_spec::MultiMasterEffect8 masterEffect8Spec;
    set_spec::MultiMasterEffect16 masterEffect16Spec;
    set_spec::PartEq8 partEqSpec;

    std::unique_ptr<MultiCommonNameConvertUpdater> commonName;
    std::unique_ptr<MultiCommonParam8ConvertUpdater> commonParam8;
    std::unique_ptr<EffectReverbParam16ConvertUpdater> reverbParam16;
    std::unique_ptr<EffectReverbParam8ConvertUpdater> reverbParam8;
    std::unique_ptr<EffectChorusParam16ConvertUpdater> chorusParam16;
    std::unique_ptr<EffectChorusParam8ConvertUpdater> chorusParam8;
    std::unique_ptr<MultiAdInsAParam16ConvertUpdater> insertionAParam16;
    std::unique_ptr<MultiAdInsBParam16ConvertUpdater> insertionBParam16;
    std::unique_ptr<MasterEqParam8ConvertUpdater> masterEqParam8;
    std::unique_ptr<MasterEffectParam8ConvertUpdater> masterEffectParam8;
    std::unique_ptr<MultiMasterEffectParam16ConvertUpdater> masterEffectParam16;
    std::unique_ptr<MultiPartVoiceConvertUpdater> partVoice;
    std::unique_ptr<MultiPartEqParam8ConvertUpdater> partEqParam8;
    std::unique_ptr<MultiPartParam8ConvertUpdater> partParam8;
    std::unique_ptr<MultiAudioInputPartParam8ConvertUpdater> audioInputPartParam8;

private:
    void releaseUpdaters();
};

// ---------------------------------------------------------------------------
// The system model. The send tools argument is accepted and left alone.
class SystemParameterUpdater {
public:
    SystemParameterUpdater(UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                           SysExMessageBuffer* sysExBuffer, SendMessageTools* unusedSendTools);
    ~SystemParameterUpdater();

    SystemParameterUpdater(SystemParameterUpdater const&) = delete;
    SystemParameterUpdater& operator=(SystemParameterUpdater const&) = delete;

    set_spec::System8 system8Spec;
    set_spec::System16 system16Spec;
    set_spec::SystemMasterEq8 masterEqSpec;
    set_spec::SystemMasterEffect8 masterEffect8Spec;
    set_spec::SystemMasterEffect16 masterEffect16Spec;
    set_spec::SystemAudioPart8 audioPartSpec;
    set_spec::SystemMicroTuning8 microTuningSpec;
    set_spec::MicroTuningName microTuningNameSpec;
    set_spec::QuickSetupName quickSetupNameSpec;
    set_spec::SystemQuickSetup8 quickSetupSpec;
    set_spec::SeqSetup8 seqSetupSpec;

    std::unique_ptr<MicroTuningNameConvertUpdater> microTuningName;
    std::unique_ptr<QuickSetupNameConvertUpdater> quickSetupName;
    std::unique_ptr<SystemParam8ConvertUpdater> systemParam8;
    std::unique_ptr<SystemParam16ConvertUpdater> systemParam16;
    std::unique_ptr<SystemMasterEqParam8ConvertUpdater> masterEqParam8;
    std::unique_ptr<SystemMasterEffectParam8ConvertUpdater> masterEffectParam8;
    std::unique_ptr<SystemMasterEffectParam16ConvertUpdater> masterEffectParam16;
    std::unique_ptr<SystemAudioInputPartParam8ConvertUpdater> audioInputPartParam8;
    std::unique_ptr<SystemMicroTuningParam8ConvertUpdater> microTuningParam8;
    std::unique_ptr<SystemQuickSetupParam8ConvertUpdater> quickSetupParam8;
    std::unique_ptr<SystemSeqSetupParam8ConvertUpdater> seqSetupParam8;
};

// ---------------------------------------------------------------------------
// The additional model (the editor's own state). The TG buffer argument is
// accepted and left alone.
class AdditionalParameterUpdater {
public:
    AdditionalParameterUpdater(UpdaterAssistant* assistant, TGInterfaceBuffer* unusedTgBuffer,
                               SysExMessageBuffer* sysExBuffer, SendMessageTools* sendTools);
    ~AdditionalParameterUpdater();

    AdditionalParameterUpdater(AdditionalParameterUpdater const&) = delete;
    AdditionalParameterUpdater& operator=(AdditionalParameterUpdater const&) = delete;

    set_spec::AddMulti8 multiSpec;
    set_spec::AddMultiPart8 multiPartSpec;
    set_spec::AddAudition8 auditionSpec;
    set_spec::AddFxBypass8 fxBypassSpec;
    set_spec::AddAsgnSw8 asgnSwSpec;
    set_spec::AddTempo8 tempoSpec;

    std::unique_ptr<AdditionalVoiceParam8Updater> voiceParam8;
    std::unique_ptr<AdditionalVoicePartParam8Updater> voicePartParam8;
    std::unique_ptr<AdditionalMultiParam8Updater> multiParam8;
    std::unique_ptr<AdditionalMultiPartParam8Updater> multiPartParam8;
    std::unique_ptr<AdditionalAuditionParam8Updater> auditionParam8;
    std::unique_ptr<AdditionalSystemParam8Updater> systemParam8;
    std::unique_ptr<AdditionalUtilityParam8Updater> utilityParam8;
    std::unique_ptr<AdditionalEfBypassParam8Updater> efBypassParam8;
    std::unique_ptr<AdditionalAsgnSwParam8Updater> asgnSwParam8;
    std::unique_ptr<AdditionalTempoParam8Updater> tempoParam8;
    std::unique_ptr<AdditionalTempoParam16Updater> tempoParam16;
    std::unique_ptr<AdditionalFavoriteParam8Updater> favoriteParam8;
};

} // namespace CMA_tollan
