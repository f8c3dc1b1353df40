/*
 * Builds the four updater sets and settles the order in which their updaters are destroyed. Each
 * constructor copies pointers out of the assistant's core model into a local UpdaterSetInputs and
 * passes them, with the specs and message buffers, to the updaters it creates. The voice and multi
 * sets first hand the assistant to those of their specs that need it. The model pointers are
 * looked up once, during construction, so the core model has to be in place by then; nothing here
 * looks them up again. Missing parts of the model travel on as null pointers instead of stopping
 * construction.
 */
#include "instrument/convert/ParameterUpdaterSets.h"

#include "instrument/controller/CoreModel.h"
#include "instrument/convert/TgTables.h"
#include "instrument/message/UpdaterAssistant.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"

namespace CMA_tollan {

namespace {

// What the sets read of the core model; all null without an assistant or model.
struct UpdaterSetInputs {
    // Copies the model pointers once. The accessors below work from these copies and never go back
    // to the assistant.
    explicit UpdaterSetInputs(UpdaterAssistant* assistant) {
        core = assistant ? assistant->getCoreModel() : nullptr;
        // The member initialisers have already run, so leaving here keeps the other four pointers
        // null, and the accessors then return null as well.
        if (!core) return;
        // Each of these may be null on its own even when the core model exists, which is why the
        // accessors test the one pointer they use and not core.
        additional = core->additional();
        system = core->system();
        multi = core->multi();
        insUnitTool = core->insUnitTool();
    }

    AdditionalParameterModel::VoiceNode* additionalVoice() const {
        // The test has to come before the address is taken: a member address formed from a null
        // model is undefined and might not compare equal to null, so a receiver could not
        // recognise it.
        return additional ? &additional->voice : nullptr;
    }
    AdditionalParameterModel::MultiNode* additionalMulti() const {
        return additional ? &additional->multi : nullptr;
    }
    AdditionalParameterModel::VoiceNode::PartNode* additionalVoicePart0() const {
        // The order of the two tests matters, because the count may only be read once the model is
        // known to exist. An empty part list gives null too, so parts[0] is never indexed without
        // an element.
        if (!additional || additional->voice.parts.getElementCount() == 0) return nullptr;
        return &additional->voice.parts[0];
    }
    AdditionalParameterModel::EfBypassNode* efSwitch() const {
        return additional ? &additional->efSwitch : nullptr;
    }
    // The 8-bit utility block belongs to the additional model, not the system model, although the
    // system set is its main user.
    ModelParams<UINT8>* utility() const { return additional ? &additional->utility.param8 : nullptr; }
    SystemParameterModel::SystemNode* systemNode() const { return system ? &system->system : nullptr; }
    MultiParameterModel::CommonNode* multiCommon() const { return multi ? &multi->common : nullptr; }

    // These null defaults are what the early return in the constructor relies on. The struct owns
    // none of the five objects; it lives only as long as the set's constructor runs, while the
    // pointers taken from it go on to the updaters.
    CoreModel* core = nullptr;
    AdditionalParameterModel* additional = nullptr;
    SystemParameterModel* system = nullptr;
    MultiParameterModel* multi = nullptr;
    InsertionUnitManagementTool* insUnitTool = nullptr;
};

// The maximum of one parameter of a block, read the way the block hands it out:
// select the parameter, then ask.
UINT8 updaterSetMaximumOf(ModelParams<UINT8>& block, UINT32 index) {
    // Called for its effect on the block, so the result is dropped on purpose. The selection is
    // not put back afterwards: the block is left on this index.
    block[index];
    // Starts at 0 so that the function returns a defined value even if the block writes nothing.
    UINT8 value = 0;
    block.maximum(value);
    return value;
}

} // namespace

// ---------------------------------------------------------------------------
VoiceParameterUpdater::VoiceParameterUpdater(UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                                             SysExMessageBuffer* sysExBuffer) {
    // Only the two 16-bit insertion specs for A and B take the assistant in this set. They get it
    // before any updater is built, so no updater is ever constructed with a spec that still lacks
    // it.
    insertionA16Spec.initAssistant(assistant);
    insertionB16Spec.initAssistant(assistant);

    UpdaterSetInputs const in(assistant);
    // Null when there is no assistant, core model or additional model; the updaters below are then
    // still created and receive the null.
    auto* voiceNode = in.additionalVoice();
    InsertionUnitManagementTool* units = in.insUnitTool;

    commonName = std::make_unique<VoiceCommonNameConvertUpdater>(nameSpec, assistant, sysExBuffer, voiceNode);
    // Takes the assistant alone: there is no spec, buffer or model node for this one.
    commonType = std::make_unique<VoiceCommonTypeConvertUpdater>(assistant);
    commonParam8 = std::make_unique<VoiceCommonParam8ConvertUpdater>(
        commonSpec, &tgiVoiceCommonParam8Table, assistant, tgBuffer, sysExBuffer, voiceNode);
    // The name and the two audition updaters get the SysEx buffer but no TG buffer or table,
    // unlike the element and insertion updaters, which get both.
    auditionParam8 =
        std::make_unique<VoiceAuditionParam8ConvertUpdater>(audition8Spec, assistant, sysExBuffer, voiceNode);
    auditionParam16 = std::make_unique<VoiceAuditionParam16ConvertUpdater>(audition16Spec, assistant,
                                                                           sysExBuffer, voiceNode);
    elementParam8 = std::make_unique<VoiceElementParam8ConvertUpdater>(
        element8Spec, &tgiVoiceElementParam8Table, assistant, tgBuffer, sysExBuffer, voiceNode);
    elementParam16 = std::make_unique<VoiceElementParam16ConvertUpdater>(
        element16Spec, &tgiVoiceElementParam16Table, assistant, tgBuffer, sysExBuffer, voiceNode);
    // The four insertion updaters also receive the insertion unit tool, which comes straight from
    // the core model and can be null separately from voiceNode.
    insertionParam8 = std::make_unique<EffectInsertionParam8ConvertUpdater>(
        insertion8Spec, &tgiEffectInsertionParam8Table, assistant, tgBuffer, sysExBuffer, voiceNode, units);
    insertionLParam16 = std::make_unique<EffectInsertionLParam16ConvertUpdater>(
        insertionL16Spec, &tgiEffectInsertionLParam16Table, assistant, tgBuffer, sysExBuffer, voiceNode,
        units);
    insertionAParam16 = std::make_unique<EffectInsertionAParam16ConvertUpdater>(
        insertionA16Spec, &tgiEffectInsertionAParam16Table, assistant, tgBuffer, sysExBuffer, voiceNode,
        units);
    insertionBParam16 = std::make_unique<EffectInsertionBParam16ConvertUpdater>(
        insertionB16Spec, &tgiEffectInsertionBParam16Table, assistant, tgBuffer, sysExBuffer, voiceNode,
        units);
}

// Members are destroyed in reverse order of declaration: insertionBParam16 goes first and
// commonName last, and only then the specs. Declaring the specs above the updaters is what keeps
// every spec alive longer than the updater built with it.
VoiceParameterUpdater::~VoiceParameterUpdater() = default;

// ---------------------------------------------------------------------------
MultiParameterUpdater::MultiParameterUpdater(UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                                             TGInterfaceBuffer* /*unusedTgBuffer*/,
                                             SysExMessageBuffer* sysExBuffer) {
    // This runs ahead of the try block because no updater exists yet, so a failure here leaves
    // nothing for releaseUpdaters to do.
    partVoiceSpec.initAssistant(assistant);
    reverb8Spec.initAssistant(assistant);
    reverb16Spec.initAssistant(assistant);
    chorus8Spec.initAssistant(assistant);
    chorus16Spec.initAssistant(assistant);
    insertionA16Spec.initAssistant(assistant);
    insertionB16Spec.initAssistant(assistant);
    partEqSpec.initAssistant(assistant);

    UpdaterSetInputs const in(assistant);
    auto* multiNode = in.additionalMulti();
    // Part 0 of the additional voice model goes to the reverb, chorus and part EQ updaters. It is
    // null when that model has no parts.
    auto* voicePart0 = in.additionalVoicePart0();
    auto* common = in.multiCommon();
    InsertionUnitManagementTool* units = in.insUnitTool;

    // The destructor does not run when a constructor fails: give the updaters
    // built so far back in their table order here too.
    try {
        commonName =
            std::make_unique<MultiCommonNameConvertUpdater>(nameSpec, assistant, sysExBuffer, multiNode);
        commonParam8 = std::make_unique<MultiCommonParam8ConvertUpdater>(
            commonSpec, assistant, tgBuffer, sysExBuffer, in.systemNode(), multiNode, units);
        reverbParam16 = std::make_unique<EffectReverbParam16ConvertUpdater>(
            reverb16Spec, assistant, tgBuffer, sysExBuffer, multiNode, voicePart0);
        reverbParam8 = std::make_unique<EffectReverbParam8ConvertUpdater>(reverb8Spec, assistant, tgBuffer,
                                                                          sysExBuffer, multiNode, voicePart0);
        chorusParam16 = std::make_unique<EffectChorusParam16ConvertUpdater>(
            chorus16Spec, assistant, tgBuffer, sysExBuffer, multiNode, voicePart0);
        chorusParam8 = std::make_unique<EffectChorusParam8ConvertUpdater>(chorus8Spec, assistant, tgBuffer,
                                                                          sysExBuffer, multiNode, voicePart0);
        insertionAParam16 = std::make_unique<MultiAdInsAParam16ConvertUpdater>(
            insertionA16Spec, assistant, tgBuffer, sysExBuffer, multiNode, units);
        insertionBParam16 = std::make_unique<MultiAdInsBParam16ConvertUpdater>(
            insertionB16Spec, assistant, tgBuffer, sysExBuffer, multiNode, units);
        masterEqParam8 = std::make_unique<MasterEqParam8ConvertUpdater>(masterEqSpec, assistant, tgBuffer,
                                                                        sysExBuffer, multiNode);
        masterEffectParam8 = std::make_unique<MasterEffectParam8ConvertUpdater>(
            masterEffect8Spec, assistant, tgBuffer, sysExBuffer, multiNode, in.efSwitch());
        masterEffectParam16 = std::make_unique<MultiMasterEffectParam16ConvertUpdater>(
            masterEffect16Spec, assistant, tgBuffer, sysExBuffer, multiNode);
        partVoice = std::make_unique<MultiPartVoiceConvertUpdater>(partVoiceSpec, assistant, tgBuffer,
                                                                   sysExBuffer, multiNode);

        // With no multi model, or one without parts, these zeros are what the part EQ updater
        // receives as its three maxima.
        UINT8 maxima[3] = {0, 0, 0};
        if (in.multi && in.multi->parts.getElementCount() > 0) {
            ModelParams<UINT8>& eq = in.multi->parts[0].eq.param8;
            // Only part 0 is asked, and only now, during construction. The three calls select
            // parameters 0, 2 and 5 in turn, so the block is left with 5 selected.
            maxima[0] = updaterSetMaximumOf(eq, EqIndex_LowFrequency);
            maxima[1] = updaterSetMaximumOf(eq, EqIndex_MidFrequency);
            maxima[2] = updaterSetMaximumOf(eq, EqIndex_HighFrequency);
        }
        partEqParam8 = std::make_unique<MultiPartEqParam8ConvertUpdater>(
            partEqSpec, assistant, tgBuffer, sysExBuffer, multiNode, voicePart0, common, maxima[0], maxima[1],
            maxima[2]);
        partParam8 = std::make_unique<MultiPartParam8ConvertUpdater>(partSpec, assistant, tgBuffer,
                                                                     sysExBuffer, multiNode, units, common);
        audioInputPartParam8 = std::make_unique<MultiAudioInputPartParam8ConvertUpdater>(
            audioPartSpec, assistant, tgBuffer, sysExBuffer, multiNode, units);
    } catch (...) {
        // Without this call the unique_ptr members would still free their updaters, but last built
        // first. If building partEqParam8 throws, the twelve updaters from commonName to partVoice
        // go in that order, and the three pointers after them are still empty.
        releaseUpdaters();
        // Passes the original exception on, so the caller never gets a half-built set.
        throw;
    }
}

MultiParameterUpdater::~MultiParameterUpdater() {
    // The destructor body runs before any member is destroyed, so the specs are still alive while
    // the updaters go. Afterwards the pointers are empty and only the specs remain, destroyed from
    // partEqSpec back to nameSpec.
    releaseUpdaters();
}

// Follows the build order of the constructor, and both lists have to change together. An updater
// missing here would still be freed by its unique_ptr, but after all the listed ones. Resetting an
// empty pointer does nothing, so this also works on a partly built set.
void MultiParameterUpdater::releaseUpdaters() {
    commonName.reset();
    commonParam8.reset();
    reverbParam16.reset();
    reverbParam8.reset();
    chorusParam16.reset();
    chorusParam8.reset();
    insertionAParam16.reset();
    insertionBParam16.reset();
    masterEqParam8.reset();
    masterEffectParam8.reset();
    masterEffectParam16.reset();
    partVoice.reset();
    partEqParam8.reset();
    partParam8.reset();
    audioInputPartParam8.reset();
}

// ---------------------------------------------------------------------------
SystemParameterUpdater::SystemParameterUpdater(UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                                               SysExMessageBuffer* sysExBuffer,
                                               SendMessageTools* /*unusedSendTools*/) {
    UpdaterSetInputs const in(assistant);
    // All eleven updaters of this set receive this block, or null when there is no additional
    // model. The system model itself is not read here.
    ModelParams<UINT8>* utility = in.utility();

    microTuningName =
        std::make_unique<MicroTuningNameConvertUpdater>(microTuningNameSpec, assistant, sysExBuffer, utility);
    quickSetupName =
        std::make_unique<QuickSetupNameConvertUpdater>(quickSetupNameSpec, assistant, sysExBuffer, utility);
    systemParam8 =
        std::make_unique<SystemParam8ConvertUpdater>(system8Spec, assistant, tgBuffer, sysExBuffer, utility);
    systemParam16 = std::make_unique<SystemParam16ConvertUpdater>(system16Spec, assistant, tgBuffer,
                                                                  sysExBuffer, utility);
    masterEqParam8 = std::make_unique<SystemMasterEqParam8ConvertUpdater>(masterEqSpec, assistant, tgBuffer,
                                                                          sysExBuffer, utility);
    masterEffectParam8 = std::make_unique<SystemMasterEffectParam8ConvertUpdater>(
        masterEffect8Spec, assistant, tgBuffer, sysExBuffer, in.efSwitch(), utility);
    masterEffectParam16 = std::make_unique<SystemMasterEffectParam16ConvertUpdater>(
        masterEffect16Spec, assistant, tgBuffer, sysExBuffer, utility);
    // Besides the utility block, this one needs the multi node of the additional model and the
    // insertion unit tool, both of which may be null.
    audioInputPartParam8 = std::make_unique<SystemAudioInputPartParam8ConvertUpdater>(
        audioPartSpec, assistant, tgBuffer, sysExBuffer, in.additionalMulti(), in.insUnitTool, utility);
    microTuningParam8 = std::make_unique<SystemMicroTuningParam8ConvertUpdater>(
        microTuningSpec, assistant, tgBuffer, sysExBuffer, utility);
    quickSetupParam8 = std::make_unique<SystemQuickSetupParam8ConvertUpdater>(quickSetupSpec, assistant,
                                                                              sysExBuffer, utility);
    seqSetupParam8 =
        std::make_unique<SystemSeqSetupParam8ConvertUpdater>(seqSetupSpec, assistant, sysExBuffer, utility);
}

// The updaters go in reverse, seqSetupParam8 first and microTuningName last, followed by the
// specs. Unlike the multi set, this one does not impose the build order on destruction.
SystemParameterUpdater::~SystemParameterUpdater() = default;

// ---------------------------------------------------------------------------
AdditionalParameterUpdater::AdditionalParameterUpdater(UpdaterAssistant* assistant,
                                                       TGInterfaceBuffer* /*unusedTgBuffer*/,
                                                       SysExMessageBuffer* sysExBuffer,
                                                       SendMessageTools* sendTools) {
    UpdaterSetInputs const in(assistant);

    voiceParam8 = std::make_unique<AdditionalVoiceParam8Updater>(assistant);
    voicePartParam8 = std::make_unique<AdditionalVoicePartParam8Updater>(assistant);
    multiParam8 = std::make_unique<AdditionalMultiParam8Updater>(multiSpec, assistant, sysExBuffer);
    multiPartParam8 =
        std::make_unique<AdditionalMultiPartParam8Updater>(multiPartSpec, assistant, sysExBuffer);
    auditionParam8 = std::make_unique<AdditionalAuditionParam8Updater>(auditionSpec, assistant, sysExBuffer);
    // This updater and those for utility, tempo 16 and favorites are given only the send tools
    // passed to the constructor, with no spec, assistant or SysEx buffer.
    systemParam8 = std::make_unique<AdditionalSystemParam8Updater>(sendTools);
    utilityParam8 = std::make_unique<AdditionalUtilityParam8Updater>(sendTools);
    // The bypass rules send through the assistant's own send tools.
    efBypassParam8 = std::make_unique<AdditionalEfBypassParam8Updater>(
        fxBypassSpec, assistant, sysExBuffer, in.additionalMulti(), in.additionalVoicePart0(), in.insUnitTool,
        assistant ? assistant->getSendMessageTools() : nullptr);
    asgnSwParam8 = std::make_unique<AdditionalAsgnSwParam8Updater>(asgnSwSpec, assistant, sysExBuffer);
    tempoParam8 = std::make_unique<AdditionalTempoParam8Updater>(tempoSpec, assistant, sysExBuffer);
    tempoParam16 = std::make_unique<AdditionalTempoParam16Updater>(sendTools);
    favoriteParam8 = std::make_unique<AdditionalFavoriteParam8Updater>(sendTools);
}

// Destroys favoriteParam8 first and voiceParam8 last, then the six specs.
AdditionalParameterUpdater::~AdditionalParameterUpdater() = default;

} // namespace CMA_tollan
