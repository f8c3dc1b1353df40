#pragma once
// The client side of the model controller: client proxies of the controller's
// parameter models, and job requests sent as job events to the controller's port.
// Every request is synchronous; the interface takes no lock and serves one thread
// at a time.
#include "services/events/EventPort.h"
#include "tollan_types.h"

#include <map>
#include <vector>

namespace EvtSrv_tollan {
class EventPortManager;
class MemoryHolder;
} // namespace EvtSrv_tollan

namespace CMA_tollan {

class AdditionalParameterModel;
class SystemParameterModel;
class MultiParameterModel;
class ArpeggioParameterModel;
class WaveParameterModel;
class VoiceParameterModel;

// The controller's port, and the client port to which it sends stop events.
inline constexpr char CmaEventPortName[] = "Port_CoreModelandAssistant";
inline constexpr char CmaToMmsEventPortName[] = "Port_CmaToMms";

class ClientInterface : public EvtSrv_tollan::EventPort {
public:
    // Connects to the controller's port under clientName (null: no name).
    ClientInterface(EvtSrv_tollan::EventPortManager* manager, char const* clientName);
    ~ClientInterface() override;

    // Releases this interface's reference of every cached model and empties the caches.
    void delAllModel();

    // ---- client model proxies --------------------------------------------------------------
    // An existing proxy of the model (one more reference), or a new client of the
    // server model. The out forms answer 1 for an existing proxy, 2 for a new client.
    ArpeggioParameterModel* createClientArpeggioParameterModel();
    UINT32 createClientArpeggioParameterModel(ArpeggioParameterModel*& out);
    AdditionalParameterModel* createClientAdditionalParameterModel();
    UINT32 createClientAdditionalParameterModel(AdditionalParameterModel*& out);
    MultiParameterModel* createClientMultiParameterModel();
    UINT32 createClientMultiParameterModel(MultiParameterModel*& out);
    WaveParameterModel* createClientWaveParameterModel();
    UINT32 createClientWaveParameterModel(WaveParameterModel*& out);
    SystemParameterModel* createClientSystemParameterModel();
    UINT32 createClientSystemParameterModel(SystemParameterModel*& out);
    VoiceParameterModel* createClientVoiceParameterModel(UINT32 part);
    UINT32 createClientVoiceParameterModel(VoiceParameterModel*& out, UINT32 part);
    // Parts 0 up to count (16 at most) into out, which is released and emptied
    // first; answers the number of parts handled.
    UINT32 createClientVoiceParameterModel(std::vector<VoiceParameterModel*>& out, UINT32 count);

    // Each releases one reference; the model goes with its last one.
    void destroyClientArpeggioParameterModel(ArpeggioParameterModel* model);
    void destroyClientAdditionalParameterModel(AdditionalParameterModel* model);
    void destroyClientMultiParameterModel(MultiParameterModel* model);
    void destroyClientWaveParameterModel(WaveParameterModel* model);
    void destroyClientSystemParameterModel(SystemParameterModel* model);
    void destroyClientVoiceParameterModel(VoiceParameterModel* model, UINT32 part);
    void destroyClientVoiceParameterModel(std::vector<VoiceParameterModel*>& models);

    // Cached models, made on first use.
    AdditionalParameterModel* getAddModel();
    SystemParameterModel* getSysModel();
    MultiParameterModel* getMltModel();
    ArpeggioParameterModel* getArpModel();
    VoiceParameterModel* getVceModel(UINT32 part);

    // ---- job requests ------------------------------------------------------------------------
    // Without a reply the delivery result; with one, the job's result when the
    // delivery succeeded, else the delivery result.
    UINT32 storeUtility();
    UINT32 storeMix(UINT8 multi, bool withVoices, bool wantReply);
    UINT32 storeMixVoice(UINT32 part, UINT8 bankIndex, UINT8 program);
    UINT32 storeVoice(UINT8 bankIndex, UINT8 program);
    UINT32 reflectMulti(UINT8 number, bool wantReply);
    UINT32 reflectPresetMulti(UINT16 number, bool wantReply);
    UINT32 reflectInitialMulti(UINT16 number, bool wantReply);
    UINT32 reflect(EvtSrv_tollan::MemoryHolder* in);
    UINT32 reflectVoiceForComparison(UINT8 msb, UINT8 lsb, UINT8 program, UINT32 part, bool wantReply);
    UINT32 reflectMultiCommon(UINT8 number, bool flag, bool wantReply);
    UINT32 reflectMultiPart(UINT8 part, bool flag, bool wantReply);
    UINT32 reflectDemoCommon(UINT8 number, bool wantReply);
    UINT32 reflectDemoPart(UINT8 part, bool wantReply);
    UINT32 changeComparisonOfMulti(UINT8 on, bool wantReply);
    UINT32 beginComparisonOfVoice(UINT32 part, bool wantReply);
    UINT32 finishComparisonOfVoice(UINT32 part, bool wantReply);
    UINT32 getVoiceContentsNumber(UINT8 multi, UINT8 part, UINT32& number);
    UINT32 reloadUserWaveform();
    UINT32 jobVoiceInitNormal(UINT8 all, UINT8 wave, UINT8 common, UINT8 elementMask);
    UINT32 jobVoiceInitDrum(UINT8 all, UINT8 wave, UINT8 common, UINT8 keyFlag, UINT8 key);
    UINT32 jobMixInit(UINT8 all, UINT8 gm, UINT8 common, UINT16 partMask, UINT8 audioMask);
    UINT32 jobMixBulk();
    UINT32 jobNormalVoiceBulk();
    UINT32 jobDrumVoiceBulk();
    UINT32 jobAllBulk();
    UINT32 sendEvent(bool wantReply, UINT32 event, EvtSrv_tollan::MemoryHolder* request);

    // ---- comparison switches of the client additional model (no event) ------------
    UINT32 beginComparisonOfMulti(bool);
    UINT32 finishComparisonOfMulti(bool);
    UINT32 reflectMultiForComparison(UINT8 value, bool);

private:
    template <class Model, class Make> UINT32 proxyOrClient(char const* name, Model*& out, Make const& make);
    // The three counts of a model-information event; false when they did not come.
    bool requestModelInfo(UINT32 event, UINT32 (&values)[3]);
    VoiceParameterModel* newVoiceClient(UINT32 part, bool& specKnown, UINT32 (&values)[3]);
    UINT32 send(UINT32 event, EvtSrv_tollan::MemoryHolder* request, bool wantReply);
    void setVoiceCompareFlag(UINT32 part, UINT8 value);

    EvtSrv_tollan::EventPortManager* manager_;
    AdditionalParameterModel* addModel_ = nullptr;
    SystemParameterModel* sysModel_ = nullptr;
    MultiParameterModel* mltModel_ = nullptr;
    ArpeggioParameterModel* arpModel_ = nullptr;
    std::map<UINT32, VoiceParameterModel*> vceModels_;
};

} // namespace CMA_tollan
