/*
 * Hands out reference-counted client models and turns method calls into job events on the
 * controller's port. A model request goes through proxyOrClient, which reuses a proxy found by
 * name or builds a client, sized where needed by counts asked from the server. The getters keep
 * one reference per model in a cache until delAllModel, while the create forms give their
 * reference to the caller, who returns it through a destroy form. A job request fills a
 * short-lived holder from a payload struct, sends it, and reads the job's result only when a reply
 * was wanted and delivered.
 */
#include "instrument/controller/ClientInterface.h"

#include "instrument/controller/JobEventTypes.h"
#include "instrument/jobs/JobPayload.h"
#include "instrument/jobs/JobResults.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/BankSelect.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/model/WaveParameterModel.h"
#include "services/events/MemoryHolder.h"
#include "services/model/ModelDefs.h"

#include <memory>

namespace CMA_tollan {

namespace {

namespace jp = jobpayload;
using EvtSrv_tollan::MemoryHolder;

// The create forms answer with these two codes. The voice form can also answer 0, with a null
// model, when the part is out of range.
constexpr UINT32 clientIfProxyFound = 1;
constexpr UINT32 clientIfClientBuilt = 2;
// Bounds the index into voiceParameterModelsName, so valid parts run from 0 to 15.
constexpr UINT32 clientIfVoicePartSum = 16;
// Marks a missing content number. Zero could not serve, because bank 0/0 with program 0 forms
// content number 0.
constexpr UINT32 clientIfNoNumber = 0xFFFFFFFFu;

// The holder is freed when the requesting method returns, which relies on the send being finished
// with it by then.
std::unique_ptr<MemoryHolder> clientIfHolder() {
    return std::make_unique<MemoryHolder>(JobEventHolderSize);
}

// Releases one reference; true when the model went with it.
bool clientIfRelease(ModelSrv_tollan::ModelRoot* model) {
    // The null test lets callers pass empty cache slots and failed creations without checking
    // first.
    return model && ModelSrv_tollan::ModelRoot::releaseModel(model) == 0;
}

} // namespace

// The manager is also kept here because proxy lookups and new client models both need it.
ClientInterface::ClientInterface(EvtSrv_tollan::EventPortManager* manager, char const* clientName)
    : EventPort(manager), manager_(manager) {
    connect(CmaEventPortName, clientName, nullptr);
}

// The models are released while the port is still connected. The voice map is already empty when
// it is cleared at the end.
ClientInterface::~ClientInterface() {
    delAllModel();
    disconnect(nullptr);
    vceModels_.clear();
}

// Pointers the getters handed out earlier may dangle after this call, since the getters add no
// reference for their callers. The next getter call obtains the model afresh.
void ClientInterface::delAllModel() {
    // Every entry is cleared: the reference this interface held is gone, whether or
    // not other holders keep the model alive.
    clientIfRelease(addModel_);
    addModel_ = nullptr;
    clientIfRelease(sysModel_);
    sysModel_ = nullptr;
    clientIfRelease(mltModel_);
    mltModel_ = nullptr;
    clientIfRelease(arpModel_);
    arpModel_ = nullptr;
    // The loop advances through the iterator erase returns, so each entry's model is released
    // before its entry disappears.
    for (auto it = vceModels_.begin(); it != vceModels_.end(); it = vceModels_.erase(it))
        clientIfRelease(it->second);
}

// ---- model proxies ---------------------------------------------------------------------------

template <class Model, class Make>
UINT32 ClientInterface::proxyOrClient(char const* name, Model*& out, Make const& make) {
    // The old pointer is overwritten without a release, so out must not hold a reference that
    // still has to be returned.
    out = nullptr;
    // The lookup goes by name alone, hence the cast to confirm the type. On a match the reference
    // it brought passes to the caller with out.
    if (ModelSrv_tollan::ModelRoot* root = ModelSrv_tollan::ModelRoot::getModelClientProxy(manager_, name)) {
        if (auto* model = dynamic_cast<Model*>(root)) {
            out = model;
            return clientIfProxyFound;
        }
        // A port of that name that is some other model: not ours to keep.
        ModelSrv_tollan::ModelRoot::releaseModel(root);
    }
    // The factory runs only when no usable proxy was found, so any model-information request
    // inside it is skipped for an existing proxy.
    Model* model = make();
    model->startAsClient(name);
    out = model;
    return clientIfClientBuilt;
}

// On failure the values stay as the caller left them; newVoiceClient depends on this to keep its
// defaults.
bool ClientInterface::requestModelInfo(UINT32 event, UINT32 (&values)[3]) {
    MemoryHolder reply(JobEventHolderSize);
    if (sendServerPort(event, nullptr, &reply, EvtSrv_tollan::EvtBehave_BypassSuspend) !=
        EvtSrv_tollan::EvtResult_Done)
        return false;
    // The result word comes before the counts and has to be consumed first. Its value is not used;
    // success depends on the counts being readable.
    jp::readResult(reply);
    jp::ModelInfoReply info;
    if (!info.read(reply)) return false;
    for (UINT32 i = 0; i < 3; ++i)
        values[i] = info.values[i];
    return true;
}

UINT32 ClientInterface::createClientArpeggioParameterModel(ArpeggioParameterModel*& out) {
    // This model takes no counts, so no information request precedes its construction.
    return proxyOrClient(ArpeggioParameterModel::ModelName, out,
                         [this] { return new ArpeggioParameterModel(manager_); });
}

UINT32 ClientInterface::createClientAdditionalParameterModel(AdditionalParameterModel*& out) {
    return proxyOrClient(AdditionalParameterModel::ModelName, out,
                         [this] { return new AdditionalParameterModel(manager_); });
}

UINT32 ClientInterface::createClientMultiParameterModel(MultiParameterModel*& out) {
    return proxyOrClient("Model_MultiParameter", out, [this] {
        // These counts apply when the server's do not arrive. The array below is read only after a
        // successful request, so it needs no initial values.
        MultiModelSpec spec{1, 1, 2};
        UINT32 v[3];
        if (requestModelInfo(EvtTyp_GetInfoFromMultiModel, v)) spec = MultiModelSpec{v[0], v[1], v[2]};
        return new MultiParameterModel(manager_, spec);
    });
}

UINT32 ClientInterface::createClientWaveParameterModel(WaveParameterModel*& out) {
    return proxyOrClient(WaveParameterModel::ModelName, out, [this] {
        WaveformModelSpec spec{1, 1, 1};
        UINT32 v[3];
        if (requestModelInfo(EvtTyp_GetInfoFromWaveModel, v)) spec = WaveformModelSpec{v[0], v[1], v[2]};
        return new WaveParameterModel(manager_, spec);
    });
}

UINT32 ClientInterface::createClientSystemParameterModel(SystemParameterModel*& out) {
    return proxyOrClient(SystemParameterModel::ModelName, out, [this] {
        SystemModelSpec spec{1, 1, 1, 1};
        UINT32 v[3];
        // The reply fills the last three fields and the first stays 1: a reply of 4, 5, 6 gives
        // {1, 4, 5, 6}.
        if (requestModelInfo(EvtTyp_GetInfoFromSystemModel, v)) spec = SystemModelSpec{1, v[0], v[1], v[2]};
        return new SystemParameterModel(manager_, spec);
    });
}

// The caller owns specKnown and values, so one information request can serve several parts created
// in a row.
VoiceParameterModel* ClientInterface::newVoiceClient(UINT32 part, bool& specKnown, UINT32 (&values)[3]) {
    if (!specKnown) {
        values[0] = 1; // parts
        values[1] = 1; // elements
        values[2] = 2; // insertion blocks
        requestModelInfo(EvtTyp_GetInfoFromVoiceModel, values);
        // Set even when the request failed: the defaults then stand for the remaining parts and
        // the server is not asked again.
        specKnown = true;
    }
    // The last two counts change places, because the reply lists elements before insertion blocks
    // and the spec takes them the other way round. A reply of 16, 8, 2 becomes {16, 2, 8}.
    return new VoiceParameterModel(manager_, part, VoiceModelSpec{values[0], values[2], values[1]});
}

UINT32 ClientInterface::createClientVoiceParameterModel(VoiceParameterModel*& out, UINT32 part) {
    out = nullptr;
    // Checked before the name table is indexed; out is already null at this point.
    if (part >= clientIfVoicePartSum) return 0;
    bool known = false;
    UINT32 values[3];
    return proxyOrClient(voiceParameterModelsName[part], out,
                         [&] { return newVoiceClient(part, known, values); });
}

UINT32 ClientInterface::createClientVoiceParameterModel(std::vector<VoiceParameterModel*>& out,
                                                        UINT32 count) {
    // References held from an earlier call are returned first, so the same vector can be passed
    // again without leaking them.
    destroyClientVoiceParameterModel(out);
    // Shared by all rounds of the loop, so the counts are requested at most once, and not at all
    // if every part already has a proxy.
    bool known = false;
    UINT32 values[3];
    UINT32 part = 0;
    // A count of 3 handles parts 0 to 2, and a count of 20 stops after part 15 and answers 16.
    // Each model's position in out equals its part number.
    for (; part < clientIfVoicePartSum && part < count; ++part) {
        VoiceParameterModel* model = nullptr;
        proxyOrClient(voiceParameterModelsName[part], model,
                      [&] { return newVoiceClient(part, known, values); });
        out.push_back(model);
    }
    return part;
}

// The pointer forms drop the code that tells a found proxy from a new client. The caller still
// owns one reference either way.
ArpeggioParameterModel* ClientInterface::createClientArpeggioParameterModel() {
    ArpeggioParameterModel* m = nullptr;
    createClientArpeggioParameterModel(m);
    return m;
}
AdditionalParameterModel* ClientInterface::createClientAdditionalParameterModel() {
    AdditionalParameterModel* m = nullptr;
    createClientAdditionalParameterModel(m);
    return m;
}
MultiParameterModel* ClientInterface::createClientMultiParameterModel() {
    MultiParameterModel* m = nullptr;
    createClientMultiParameterModel(m);
    return m;
}
WaveParameterModel* ClientInterface::createClientWaveParameterModel() {
    WaveParameterModel* m = nullptr;
    createClientWaveParameterModel(m);
    return m;
}
SystemParameterModel* ClientInterface::createClientSystemParameterModel() {
    SystemParameterModel* m = nullptr;
    createClientSystemParameterModel(m);
    return m;
}
// Gives null for a part of 16 or more.
VoiceParameterModel* ClientInterface::createClientVoiceParameterModel(UINT32 part) {
    VoiceParameterModel* m = nullptr;
    createClientVoiceParameterModel(m, part);
    return m;
}

void ClientInterface::destroyClientArpeggioParameterModel(ArpeggioParameterModel* model) {
    clientIfRelease(model);
}
void ClientInterface::destroyClientAdditionalParameterModel(AdditionalParameterModel* model) {
    clientIfRelease(model);
}
void ClientInterface::destroyClientMultiParameterModel(MultiParameterModel* model) {
    clientIfRelease(model);
}
void ClientInterface::destroyClientWaveParameterModel(WaveParameterModel* model) {
    clientIfRelease(model);
}
void ClientInterface::destroyClientSystemParameterModel(SystemParameterModel* model) {
    clientIfRelease(model);
}
// The part number is not used; the pointer alone decides which reference is released.
void ClientInterface::destroyClientVoiceParameterModel(VoiceParameterModel* model, UINT32) {
    clientIfRelease(model);
}
void ClientInterface::destroyClientVoiceParameterModel(std::vector<VoiceParameterModel*>& models) {
    for (VoiceParameterModel* m : models)
        clientIfRelease(m);
    // Emptied so that no pointer remains whose reference has been given back.
    models.clear();
}

// The returned pointer is borrowed from the cache. Passing it to a destroy form would give back
// the cache's own reference and leave a stale pointer behind, to be released again by delAllModel.
AdditionalParameterModel* ClientInterface::getAddModel() {
    if (!addModel_) createClientAdditionalParameterModel(addModel_);
    return addModel_;
}
SystemParameterModel* ClientInterface::getSysModel() {
    if (!sysModel_) createClientSystemParameterModel(sysModel_);
    return sysModel_;
}
MultiParameterModel* ClientInterface::getMltModel() {
    if (!mltModel_) createClientMultiParameterModel(mltModel_);
    return mltModel_;
}
ArpeggioParameterModel* ClientInterface::getArpModel() {
    if (!arpModel_) createClientArpeggioParameterModel(arpModel_);
    return arpModel_;
}
VoiceParameterModel* ClientInterface::getVceModel(UINT32 part) {
    auto it = vceModels_.find(part);
    if (it != vceModels_.end()) return it->second;
    VoiceParameterModel* model = nullptr;
    createClientVoiceParameterModel(model, part);
    // A null result, as for part 16, is not stored, so the map holds only real models and
    // delAllModel can release each one.
    if (model) vceModels_[part] = model;
    return model;
}

// ---- job requests ------------------------------------------------------------------------------

UINT32 ClientInterface::send(UINT32 event, MemoryHolder* request, bool wantReply) {
    // Without a reply holder the caller learns only whether the event was delivered, not how the
    // job ended.
    if (!wantReply) return sendServerPort(event, request, nullptr, EvtSrv_tollan::EvtBehave_Void);
    MemoryHolder reply(JobEventHolderSize);
    UINT32 const delivered = sendServerPort(event, request, &reply, EvtSrv_tollan::EvtBehave_Void);
    // An undelivered request leaves no job result to read, so the delivery code is returned in its
    // place.
    if (delivered != EvtSrv_tollan::EvtResult_Done) return delivered;
    return jp::readResult(reply);
}

UINT32 ClientInterface::sendEvent(bool wantReply, UINT32 event, MemoryHolder* request) {
    if (!wantReply) return send(event, request, false);
    // Declared outside the if so that the substitute holder outlives the send below. A null
    // request is replaced only when a reply is wanted; otherwise null is passed on.
    std::unique_ptr<MemoryHolder> empty;
    if (!request) {
        empty = clientIfHolder();
        request = empty.get();
    }
    return send(event, request, true);
}

UINT32 ClientInterface::storeUtility() {
    return sendEvent(false, EvtTyp_StoreOfSystem, nullptr);
}

UINT32 ClientInterface::storeMix(UINT8 multi, bool withVoices, bool wantReply) {
    auto h = clientIfHolder();
    jp::StoreMixRequest{multi, static_cast<UINT8>(withVoices ? 1 : 0)}.write(*h);
    return send(EvtTyp_StoreOfMix, h.get(), wantReply);
}

UINT32 ClientInterface::storeMixVoice(UINT32 part, UINT8 bankIndex, UINT8 program) {
    // Checked before the table lookup, so a bad bank index sends no event. A valid one is
    // translated to the bank select pair the job expects.
    if (bankIndex >= voiceBankSelTable.size()) return JobResult_NotAcceptable;
    VoiceBankSel const bank = voiceBankSelTable[bankIndex];
    auto h = clientIfHolder();
    jp::StoreMixVoiceRequest{part, bank.msb, bank.lsb, program}.write(*h);
    return send(EvtTyp_StoreOfMixVoice, h.get(), false);
}

UINT32 ClientInterface::storeVoice(UINT8 bankIndex, UINT8 program) {
    if (bankIndex >= voiceBankSelTable.size()) return JobResult_NotAcceptable;
    VoiceBankSel const bank = voiceBankSelTable[bankIndex];
    auto h = clientIfHolder();
    jp::StoreVoiceRequest{bank.msb, bank.lsb, program}.write(*h);
    send(EvtTyp_StoreOfVoice, h.get(), false);
    // Once the bank index is valid the answer is done, whatever the delivery returned;
    // storeMixVoice passes the delivery result on instead.
    return JobResult_Done;
}

UINT32 ClientInterface::reflectMulti(UINT8 number, bool wantReply) {
    auto h = clientIfHolder();
    // The three multi reflects send the same event and differ in this first field: 1 here, 21 for
    // the preset form and 22 for the initial form.
    jp::ReflectMultiRequest{1, number, 1}.write(*h);
    return send(EvtTyp_ReflectOfMulti, h.get(), wantReply);
}

UINT32 ClientInterface::reflectPresetMulti(UINT16 number, bool wantReply) {
    auto h = clientIfHolder();
    jp::ReflectMultiRequest{21, number, 1}.write(*h);
    return send(EvtTyp_ReflectOfMulti, h.get(), wantReply);
}

UINT32 ClientInterface::reflectInitialMulti(UINT16 number, bool wantReply) {
    auto h = clientIfHolder();
    jp::ReflectMultiRequest{22, number, 1}.write(*h);
    return send(EvtTyp_ReflectOfMulti, h.get(), wantReply);
}

UINT32 ClientInterface::reflect(MemoryHolder* in) {
    // Accepts a request already packed in a holder, which must start with its event code. The
    // caller's holder is rewound and read, so its read position changes.
    if (!in || in->getSize() == 0) return JobResult_NoRequest;
    in->rewind();
    // Only a voice reflect is passed on. Reading the code also moves the position to the request
    // fields that follow.
    if (jp::readU32(*in) != EvtTyp_ReflectOfVoice) return JobResult_Base;
    jp::ReflectVoiceRequest request = jp::ReflectVoiceRequest::read(*in);
    // Any nonzero flag is sent as 1, so 5 becomes 1 and 0 stays 0.
    request.flag = request.flag != 0 ? 1 : 0;
    auto h = clientIfHolder();
    request.write(*h);
    return send(EvtTyp_ReflectOfVoice, h.get(), false);
}

UINT32 ClientInterface::reflectVoiceForComparison(UINT8 msb, UINT8 lsb, UINT8 program, UINT32 part,
                                                  bool wantReply) {
    auto h = clientIfHolder();
    jp::ReflectVoiceAtPreStoreRequest{msb, lsb, program, part}.write(*h);
    return send(EvtTyp_ReflectOfVoiceAtPreStore, h.get(), wantReply);
}

UINT32 ClientInterface::reflectMultiCommon(UINT8 number, bool flag, bool wantReply) {
    auto h = clientIfHolder();
    jp::ReflectMultiCommonRequest{number, static_cast<UINT8>(flag ? 1 : 0), 1}.write(*h);
    return send(EvtTyp_ReflectOfMultiCommonBlock, h.get(), wantReply);
}

UINT32 ClientInterface::reflectMultiPart(UINT8 part, bool flag, bool wantReply) {
    auto h = clientIfHolder();
    jp::ReflectMultiPartRequest{part, static_cast<UINT8>(flag ? 1 : 0)}.write(*h);
    return send(EvtTyp_ReflectOfMultiPartBlock, h.get(), wantReply);
}

UINT32 ClientInterface::reflectDemoCommon(UINT8 number, bool wantReply) {
    auto h = clientIfHolder();
    jp::ReflectDemoCommonRequest{number, 1}.write(*h);
    return send(EvtTyp_ReflectOfDemoCommonBlock, h.get(), wantReply);
}

UINT32 ClientInterface::reflectDemoPart(UINT8 part, bool wantReply) {
    auto h = clientIfHolder();
    jp::ReflectDemoPartRequest{part}.write(*h);
    return send(EvtTyp_ReflectOfDemoPartBlock, h.get(), wantReply);
}

UINT32 ClientInterface::changeComparisonOfMulti(UINT8 on, bool wantReply) {
    // Only 0 and 1 are accepted; 2 or more is refused before anything is sent.
    if (on > 1) return JobResult_NotAcceptable;
    auto h = clientIfHolder();
    jp::MultiCompareRequest{on}.write(*h);
    return sendEvent(wantReply, EvtTyp_RecallCompareOfMultiAtPreStore, h.get());
}

void ClientInterface::setVoiceCompareFlag(UINT32 part, UINT8 value) {
    AdditionalParameterModel* add = getAddModel();
    // Guards the parts array. An out-of-range part changes no flag here, but the comparison
    // methods still send their request with it.
    if (!add || part >= AdditionalParameterModel::PartSum) return;
    add->voice.parts[part].param8.set(value, 1, false); // "Store Compare Flag"
}

UINT32 ClientInterface::beginComparisonOfVoice(UINT32 part, bool wantReply) {
    // The flag is raised before the request and, in finishComparisonOfVoice, lowered after it, so
    // it is already set while either job is being requested.
    setVoiceCompareFlag(part, 1);
    auto h = clientIfHolder();
    jp::VoiceCompareRequest{1, part}.write(*h);
    return send(EvtTyp_RecallCompareOfVoiceAtPreStore, h.get(), wantReply);
}

UINT32 ClientInterface::finishComparisonOfVoice(UINT32 part, bool wantReply) {
    auto h = clientIfHolder();
    jp::VoiceCompareRequest{0, part}.write(*h);
    // The result is kept so that the flag can be cleared afterwards, whether or not the request
    // succeeded.
    UINT32 const r = send(EvtTyp_RecallCompareOfVoiceAtPreStore, h.get(), wantReply);
    setVoiceCompareFlag(part, 0);
    return r;
}

UINT32 ClientInterface::getVoiceContentsNumber(UINT8 multi, UINT8 part, UINT32& number) {
    auto h = clientIfHolder();
    jp::VoiceNumberOfMultiPartRequest{1, multi, part}.write(*h);
    MemoryHolder reply(JobEventHolderSize);
    // Sent directly rather than through send, which would read the result and discard the reply
    // along with the number behind it.
    UINT32 const delivered =
        sendServerPort(EvtTyp_GetProgramNumberForAppointPart, h.get(), &reply, EvtSrv_tollan::EvtBehave_Void);
    if (delivered != EvtSrv_tollan::EvtResult_Done) {
        number = clientIfNoNumber;
        return delivered;
    }
    // Must be read before the number, since the result comes first in the reply.
    UINT32 const result = jp::readResult(reply);
    // A reply without the number leaves none, rather than a made-up 0.
    number = reply.getRestSize() >= 4 ? jp::readU32(reply) : clientIfNoNumber;
    // The job's result is returned even when the number was absent, so callers should look at
    // both.
    return result;
}

UINT32 ClientInterface::reloadUserWaveform() {
    return sendEvent(false, EvtTyp_UserWaveformReload, nullptr);
}

UINT32 ClientInterface::jobVoiceInitNormal(UINT8 all, UINT8 wave, UINT8 common, UINT8 elementMask) {
    auto h = clientIfHolder();
    jp::VoiceInitNormalRequest{all, wave, common, elementMask}.write(*h);
    send(EvtTyp_JobVoiceInit_Normal, h.get(), false);
    // As in storeVoice, the delivery result is not passed on; jobVoiceInitDrum answers the same
    // way.
    return JobResult_Done;
}

UINT32 ClientInterface::jobVoiceInitDrum(UINT8 all, UINT8 wave, UINT8 common, UINT8 keyFlag, UINT8 key) {
    auto h = clientIfHolder();
    jp::VoiceInitDrumRequest{all, wave, common, keyFlag, key}.write(*h);
    send(EvtTyp_JobVoiceInit_Drum, h.get(), false);
    return JobResult_Done;
}

UINT32 ClientInterface::jobMixInit(UINT8 all, UINT8 gm, UINT8 common, UINT16 partMask, UINT8 audioMask) {
    auto h = clientIfHolder();
    jp::MixInitRequest{all, gm, common, partMask, audioMask}.write(*h);
    return send(EvtTyp_JobMixInit, h.get(), false);
}

// The four bulk jobs carry no request data and ask for no reply, so their answer is the delivery
// result.
UINT32 ClientInterface::jobMixBulk() {
    return sendEvent(false, EvtTyp_JobMixBulk, nullptr);
}
UINT32 ClientInterface::jobNormalVoiceBulk() {
    return sendEvent(false, EvtTyp_JobNormalVoiceBulk, nullptr);
}
UINT32 ClientInterface::jobDrumVoiceBulk() {
    return sendEvent(false, EvtTyp_JobDrumVoiceBulk, nullptr);
}
UINT32 ClientInterface::jobAllBulk() {
    return sendEvent(false, EvtTyp_JobAllBulk, nullptr);
}

// ---- comparison switches -------------------------------------------------------------------------

UINT32 ClientInterface::beginComparisonOfMulti(bool) {
    // Sets entry 6 of the cached additional model's multi block instead of sending a job event;
    // finishComparisonOfMulti sets it back to 0. Both answer done even if no model could be
    // obtained, and the bool argument has no effect.
    if (AdditionalParameterModel* add = getAddModel()) add->multi.param8.set(UINT8{1}, 6, false);
    return JobResult_Done;
}

UINT32 ClientInterface::finishComparisonOfMulti(bool) {
    if (AdditionalParameterModel* add = getAddModel()) add->multi.param8.set(UINT8{0}, 6, false);
    return JobResult_Done;
}

UINT32 ClientInterface::reflectMultiForComparison(UINT8 value, bool) {
    // Writes entry 0, the multi number that the MultiChangeUpdater rule concerns, not the switch
    // in entry 6. The last argument is true here, where the two switch methods pass false.
    if (AdditionalParameterModel* add = getAddModel()) add->multi.param8.set(value, 0, true);
    return JobResult_Done;
}

} // namespace CMA_tollan
