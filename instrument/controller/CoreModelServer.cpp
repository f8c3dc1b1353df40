/*
 * Builds the instrument's live models, starts them, gives them their first values and takes them
 * down again. The constructor works in stages: create the models, start them, then initialise the
 * system, the insertion switches and the additional model. The cross-parameter rules are added
 * later by the init calls and hang on to blocks inside the models, which is why teardown removes
 * rules before models. The enable calls set a flag on rules that exist at that moment; some rules
 * are reached by more than one switch, so the order of those calls matters.
 */
#include "instrument/controller/CoreModelServer.h"

#include "instrument/controller/ChangeUpdaters.h"
#include "instrument/controller/CorrectUpdaters.h"
#include "instrument/controller/InsertionUnitManagementTool.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/model/WaveParameterModel.h"

namespace CMA_tollan {

// Stopping comes first, since the root may no longer exist once the reference is given up.
void ModelRootRelease::operator()(ModelSrv_tollan::ModelRoot* root) const {
    if (!root) return;
    root->stop();
    ModelSrv_tollan::ModelRoot::releaseModel(root);
}

namespace {

void coreStart(ModelSrv_tollan::ModelRoot& model, char const* name, bool local) {
    if (local)
        model.startAsLocalServer(name, false);
    else
        model.startAsServer(name, false);
}

// A switch thrown before the rule exists is lost, not remembered: enabling or disabling must be
// repeated after the init call that creates the rule.
template <class Updater> void coreEnable(std::unique_ptr<Updater> const& updater, bool on) {
    if (updater) updater->enabled = on;
}

} // namespace

CoreModelServer::CoreModelServer(EvtSrv_tollan::EventPortManager* manager, CoreModelSpec const& spec) {
    // The root models use reset with new because make_unique would return a pointer with the
    // default deleter, which deletes instead of stopping and releasing. The voice map is an
    // ordinary object and can use make_unique.
    multi_.reset(new MultiParameterModel(manager, spec.multi));
    voices_ = std::make_unique<VoiceParameterModelMap>(manager, spec.voice, true);
    waveform_.reset(new WaveParameterModel(manager, spec.waveform));
    arpeggio_.reset(new ArpeggioParameterModel(manager));
    system_.reset(new SystemParameterModel(manager, spec.system));
    additional_.reset(new AdditionalParameterModel(manager));

    // Any nonzero value counts as local. The choice applies to the whole set, so local and
    // published models are not mixed.
    bool const local = spec.localServer != 0;
    coreStart(*multi_, CoreModelName_Multi, local);
    if (local)
        voices_->startAsLocalServer(voiceParameterModelsName, false);
    else
        voices_->startAsServer(voiceParameterModelsName, false);
    coreStart(*waveform_, CoreModelName_Waveform, local);
    coreStart(*arpeggio_, CoreModelName_Arpeggio, local);
    coreStart(*system_, CoreModelName_System, local);
    coreStart(*additional_, CoreModelName_Additional, local);

    // Runs after the start calls above, so the system model is already registered when it takes
    // its first values.
    system_->initialize(true);

    insUnitTool_ = std::make_unique<InsertionUnitManagementTool>(
        tgiEffectInsParamUnitNumber, tgiEffectInsSwitchUnitNumber, InsertionUnitSum, InsertionUnitFree);

    // Every part's insertion switch takes the default of its spec. The model keeps
    // no more than eight on; the tool still records each part whose default is on,
    // in order, those beyond the units under numbers the scans never reach.
    multi_->insertionSwitchAllOff();
    // The part index and the unit number advance separately, because units are handed out without
    // gaps. With defaults on for parts 0, 2 and 5 the tool gets unit 0 for part 0, unit 1 for part
    // 2 and unit 2 for part 5.
    UINT32 const parts = multi_->parts.getElementCount();
    UINT8 unit = 0;
    for (UINT32 p = 0; p < parts; ++p) {
        auto& block = multi_->parts[p].param8;
        constexpr UINT32 index = MultiParameterModel::PartNode::ExceptionalParam8::Index_InsertionSwitch;
        auto* partSpec = block.getSpecification();
        // A block without a specification counts as switched off.
        UINT8 const on = partSpec ? partSpec->initial(index) : 0;
        block.set(on, index, true);
        // Exactly 1 means on; another nonzero default is written to the model but takes no unit.
        if (on == 1) {
            insUnitTool_->use(unit, p);
            ++unit;
        }
    }

    additional_->initialize(false);
}

CoreModelServer::~CoreModelServer() {
    // The rules go first, last created first, each leaving its blocks as it goes.
    auditionSwCorrect_.reset();
    masterEqCorrect_.reset();
    multiPartCorrect_.reset();
    multiCommonCorrect_.reset();
    voiceElementCorrect_.reset();
    voiceCommonCorrect_.reset();
    voiceTypeChange_.reset();
    waveNumberChange_.reset();
    waveSelectChange_.reset();
    programChange_.reset();
    demoChange_.reset();
    multiChange_.reset();
    insUnitTool_.reset();
    // The models follow in reverse order of construction. They have to outlast the rules above,
    // whose destructors still reach into these blocks to stop watching them.
    additional_.reset();
    system_.reset();
    arpeggio_.reset();
    waveform_.reset();
    voices_.reset();
    multi_.reset();
}

// The server keeps ownership of what the accessors return; the pointers are good until it is
// destroyed.
MultiParameterModel* CoreModelServer::multi() {
    return multi_.get();
}

VoiceParameterModelMap* CoreModelServer::voice() {
    return voices_.get();
}

VoiceParameterModel* CoreModelServer::voice(UINT32 part) {
    // The part number is not checked here; what an unknown part yields is up to the map.
    return voices_->parts(part);
}

WaveParameterModel* CoreModelServer::waveform() {
    return waveform_.get();
}

ArpeggioParameterModel* CoreModelServer::arpeggio() {
    return arpeggio_.get();
}

SystemParameterModel* CoreModelServer::system() {
    return system_.get();
}

AdditionalParameterModel* CoreModelServer::additional() {
    return additional_.get();
}

InsertionUnitManagementTool* CoreModelServer::insUnitTool() {
    return insUnitTool_.get();
}

// ---- switches ---------------------------------------------------------------------

void CoreModelServer::enableMultiChange(bool on) {
    // The two multi corrections follow the multi change rule. To have a correction on while multi
    // change is off, call its own switch after this one: the flag holds whatever was written last.
    coreEnable(multiChange_, on);
    coreEnable(multiCommonCorrect_, on);
    coreEnable(multiPartCorrect_, on);
}

void CoreModelServer::enableDemoChange(bool on) {
    coreEnable(demoChange_, on);
}

void CoreModelServer::enableProgramChange(bool on) {
    // Takes the voice common correction along, so this overrides an earlier
    // enableVoiceCommonParamCorrect.
    coreEnable(programChange_, on);
    coreEnable(voiceCommonCorrect_, on);
}

void CoreModelServer::enableWaveformChange(bool on) {
    // Selecting a wave and changing its number are separate rules but are switched as a pair.
    coreEnable(waveSelectChange_, on);
    coreEnable(waveNumberChange_, on);
}

void CoreModelServer::enableVoiceTypeChange(bool on) {
    coreEnable(voiceTypeChange_, on);
}

void CoreModelServer::enableMultiCommonParamCorrect(bool on) {
    // One master EQ rule serves both the multi and the system block, so this switch and
    // enableSystemParamCorrect share its flag. There is no counting: switching off here and then
    // on there leaves the rule on for both blocks.
    coreEnable(multiCommonCorrect_, on);
    coreEnable(masterEqCorrect_, on);
}

void CoreModelServer::enableMultiPartParamCorrect(bool on) {
    coreEnable(multiPartCorrect_, on);
}

void CoreModelServer::enableVoiceCommonParamCorrect(bool on) {
    coreEnable(voiceCommonCorrect_, on);
}

void CoreModelServer::enableVoiceElementParamCorrect(bool on) {
    coreEnable(voiceElementCorrect_, on);
}

void CoreModelServer::enableSystemParamCorrect(bool on) {
    // The audition switch rule also watches the system model, but none of these switches touches
    // it.
    coreEnable(masterEqCorrect_, on);
}

// ---- creation of the rules ----------------------------------------------------------

void CoreModelServer::initParameterCorrect(GroupIdManagementTool* groupIds) {
    // Each rule is tested by itself, so a repeated call fills in just what is absent. The group id
    // tool reaches the multi part rule when that is created; a different one passed later has no
    // effect. The last two rules take the whole core model because each ties two models together.
    if (!voiceTypeChange_) voiceTypeChange_ = std::make_unique<VoiceTypeChangeUpdater>(*voice());
    if (!voiceCommonCorrect_) voiceCommonCorrect_ = std::make_unique<VoiceCommonCorrectUpdater>(*voice());
    if (!voiceElementCorrect_) voiceElementCorrect_ = std::make_unique<VoiceElementCorrectUpdater>(*voice());
    if (!multiCommonCorrect_) multiCommonCorrect_ = std::make_unique<MultiCommonCorrectUpdater>(*multi());
    if (!multiPartCorrect_) multiPartCorrect_ = std::make_unique<MultiPartCorrectUpdater>(*multi(), *voice(), groupIds);
    if (!masterEqCorrect_) masterEqCorrect_ = std::make_unique<MasterEqCorrectUpdater>(this);
    if (!auditionSwCorrect_) auditionSwCorrect_ = std::make_unique<AuditionSwCorrectUpdater>(this);
}

void CoreModelServer::initMultiChange(JobReceiver& job, GeneralStateManagementTool* state) {
    // Once the rule exists, the job and state of a later call are ignored. The same holds for the
    // other init calls below.
    if (!multiChange_) multiChange_ = std::make_unique<MultiChangeUpdater>(*additional(), job, state);
}

void CoreModelServer::initDemoChange(JobReceiver& job, GeneralStateManagementTool* state) {
    if (!demoChange_) demoChange_ = std::make_unique<DemoChangeUpdater>(*additional(), job, state);
}

void CoreModelServer::initProgramChange(JobReceiver& job, GeneralStateManagementTool* state) {
    if (!programChange_) programChange_ = std::make_unique<ProgramChangeUpdater>(*multi(), *additional(), job, state);
}

void CoreModelServer::initWaveSelectChange(JobReceiver& job) {
    if (!waveSelectChange_) waveSelectChange_ = std::make_unique<WaveSelectChangeUpdater>(*voice(), job);
}

void CoreModelServer::initWaveNumberChange(JobReceiver& job) {
    if (!waveNumberChange_) waveNumberChange_ = std::make_unique<WaveNumberChangeUpdater>(*voice(), job);
}

void CoreModelServer::initMmsEventPort(EvtSrv_tollan::EventPort* port, UINT32 client) {
    // The port is not stored here, so this has to be called after initProgramChange.
    if (programChange_) programChange_->initMmsEventPort(port, client);
}

} // namespace CMA_tollan
