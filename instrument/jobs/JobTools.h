#pragma once
// The tool box of every job and of the bulk executers: the live core model, the
// send tools, the state, action and group-id tools, the content work area and the
// compare buffers. Jobs reach the models, the content server and the instrument
// only through here. None of the operations is virtual and none takes a lock:
// callers run one at a time on the thread of the job.
#include "contents/files/ContTypes.h"
#include "tollan_types.h"

#include <memory>
#include <string>
#include <vector>

namespace EvtSrv_tollan {
class EventPort;
class EventPortManager;
class MemoryHolder;
} // namespace EvtSrv_tollan

namespace ContSrv_tollan {
class Data;
class DataFile;
class WaveformData;
class WaveformFile;
class Work;
} // namespace ContSrv_tollan

namespace CMA_tollan {

class ActionStateManagementTool;
class ArpeggioParameterModel;
class CoreModel;
class GeneralStateManagementTool;
class GroupIdManagementTool;
class MultiParameterModel;
class RecevedMidiCtrlManagementTool;
class SendMessageTools;
class SystemParameterModel;
class TemporaryCoreModel;
class VoiceParameterModel;
class VoiceParameterModelMap;
class WaveParameterModel;

// The bank select pairs of the three multi banks.
struct MultiBankSel {
    UINT8 msb;
    UINT8 lsb;
};
inline constexpr UINT32 multiBankSelTableSum = 3;
inline constexpr MultiBankSel multiBankSelTable[multiBankSelTableSum] = {{63, 64}, {63, 65}, {63, 66}};

class JobTools {
public:
    // Each compare buffer is a content buffer over a holder of this size.
    static constexpr UINT32 CompareBufferSize = 996;
    static constexpr UINT32 VoiceCompareBufferSum = 16;
    // Byte-order mark written into every buffer the tools make.
    static constexpr UINT8 ByteOrderMark = 2;

    // Group ids of output suspension.
    static constexpr UINT32 GroupId_Suspend = 38;
    static constexpr UINT32 GroupId_StoreMessage = 37;

    // None of the eight collaborators is owned.
    JobTools(CoreModel* coreModel, SendMessageTools* sendTools, GeneralStateManagementTool* generalState,
             ActionStateManagementTool* actionState, GroupIdManagementTool* groupId,
             RecevedMidiCtrlManagementTool* receivedMidiCtrl, ContSrv_tollan::Work* work,
             EvtSrv_tollan::EventPortManager* manager);
    virtual ~JobTools();

    JobTools(JobTools const&) = delete;
    JobTools& operator=(JobTools const&) = delete;

    // ---- collaborators ----
    CoreModel* getCoreModel() const { return coreModel_; }
    SendMessageTools* getSendTools() const { return sendTools_; }
    GeneralStateManagementTool* getGeneralStateTool() const { return generalState_; }
    ActionStateManagementTool* getActionStateTool() const { return actionState_; }
    GroupIdManagementTool* getGroupIdTool() const { return groupId_; }
    RecevedMidiCtrlManagementTool* getReceivedMidiCtrlTool() const { return receivedMidiCtrl_; }
    ContSrv_tollan::Work* getWork() const { return work_; }
    EvtSrv_tollan::EventPortManager* getEventPortManager() const { return manager_; }

    // Scratch word: the byte size of the block being moved to or from content data.
    UINT32 getBlockSize() const { return blockSize_; }
    void setBlockSize(UINT32 size) { blockSize_ = size; }

    // ---- compare buffers (used by the compare jobs only) ----
    ContSrv_tollan::Data* getBuffer() const { return buffer_.get(); }
    // Voice compare buffer of a part; null at or beyond the buffer count.
    ContSrv_tollan::Data* getBuffers(UINT32 part) const;
    UINT32 getBuffersSum() const { return static_cast<UINT32>(buffers_.size()); }

    // ---- content data files ----
    // ReadWrite files are opened here directly, outside the work area's bookkeeping;
    // other modes through the work area. A file that does not open gives null.
    std::unique_ptr<ContSrv_tollan::DataFile> openContentDataFile(char const* path, UINT32 mode);
    std::unique_ptr<ContSrv_tollan::DataFile> openContentDataFile(ContSrv_tollan::_ContType type, UINT32 number,
                                                                  UINT32 mode);
    std::unique_ptr<ContSrv_tollan::Data> catchContentData(ContSrv_tollan::DataFile* file);
    ContSrv_tollan::_ContSrvResult releaseContentData(ContSrv_tollan::DataFile* file,
                                                      std::unique_ptr<ContSrv_tollan::Data> data);
    // Closing a null file is harmless.
    ContSrv_tollan::_ContSrvResult closeContentDataFile(std::unique_ptr<ContSrv_tollan::DataFile> file);

    // ---- waveform files ----
    std::unique_ptr<ContSrv_tollan::WaveformFile> openWaveformDataFile(UINT32 number, UINT32 mode);
    std::unique_ptr<ContSrv_tollan::WaveformData> catchWaveformData(ContSrv_tollan::WaveformFile* file);
    ContSrv_tollan::_ContSrvResult releaseWaveformData(ContSrv_tollan::WaveformFile* file,
                                                       std::unique_ptr<ContSrv_tollan::WaveformData> data);
    ContSrv_tollan::_ContSrvResult closeWaveformDataFile(std::unique_ptr<ContSrv_tollan::WaveformFile> file);
    UINT32 setRelatedWaveformFile(UINT32 voiceNumber, std::vector<UINT32> const& waveformNumbers);
    UINT32 getLastSampleVoiceNumber(UINT32& number);

    // ---- content numbers ----
    static UINT32 getVoiceContentNumber(UINT8 msb, UINT8 lsb, UINT8 program);
    // ContentNumber_Void for a bank index beyond the voice bank table.
    static UINT32 getVoiceContentNumber(UINT8 bankIndex, UINT8 program);
    static UINT32 getPerfContentNumber(UINT8 msb, UINT8 lsb, UINT8 program);
    // ContentNumber_Void for a bank index beyond the multi bank table.
    static UINT32 getPerfContentNumber(UINT8 bankIndex, UINT8 program);

    // ---- content names: 1 done (the server's 1 or 27), 2 not done ----
    UINT32 getVoiceContentName(UINT32 number, std::string& name);
    // Bank 0 preset, 1 user; 24 for another bank.
    UINT32 getWaveformContentName(UINT32 number, UINT32 bank, std::string& name);
    UINT32 getArpeggioContentName(UINT32 number, UINT32 bank, std::string& name);
    // Numbers from 8192 on are user arpeggios (number - 8192).
    UINT32 getArpeggioContentName(UINT32 number, std::string& name);
    // A null name takes the live model's name (and categories).
    UINT32 setTemplateName(UINT32 number, char const* name);
    UINT32 setVoiceContentName(UINT32 number, UINT32 part, char const* name, UINT32 category1Main,
                               UINT32 category1Sub, UINT32 category2Main, UINT32 category2Sub);
    UINT32 setPerformanceContentName(UINT32 number, char const* name, UINT32 categoryMain, UINT32 categorySub);

    // ---- mixing voices ----
    UINT32 copyMixingVoice(ContSrv_tollan::_ContType sourceType, UINT32 sourceMulti, UINT32 sourcePart,
                           ContSrv_tollan::_ContType destinationType, UINT32 destinationMulti,
                           UINT32 destinationPart);
    UINT32 copyMixingVoiceAll(ContSrv_tollan::_ContType sourceType, UINT32 sourceMulti,
                              ContSrv_tollan::_ContType destinationType, UINT32 destinationMulti);
    UINT32 removeMixingVoice(ContSrv_tollan::_ContType type, UINT32 multi, UINT32 part);
    UINT32 checkMixingVoiceStoreSpace(bool tell);
    UINT32 checkPresenceOfMixVoiceContent(UINT32 number);
    UINT32 setCurrentMultiNumber(UINT32 number);
    UINT32 checkCopyVoiceInMultiStore();

    // ---- temporary core models ----
    // A private model set of the live dimensions; the caller owns it from create to
    // destroy. Every getter and initialiser answers null for a null model.
    TemporaryCoreModel* createTemporaryModel();
    void destroyTemporaryModel(TemporaryCoreModel* model);
    MultiParameterModel* getTemporaryMultiModel(TemporaryCoreModel* model);
    VoiceParameterModelMap* getTemporaryVoiceModels(TemporaryCoreModel* model);
    VoiceParameterModel* getTemporaryVoiceModel(TemporaryCoreModel* model, UINT32 part);
    WaveParameterModel* getTemporaryWaveformModel(TemporaryCoreModel* model);
    ArpeggioParameterModel* getTemporaryArpeggioModel(TemporaryCoreModel* model);
    SystemParameterModel* getTemporarySystemModel(TemporaryCoreModel* model);
    MultiParameterModel* initTemporaryMultiModel(TemporaryCoreModel* model);
    VoiceParameterModel* initTemporaryVoiceModel(TemporaryCoreModel* model, UINT32 part, bool normal);
    VoiceParameterModelMap* initTemporaryVoiceModels(TemporaryCoreModel* model);
    WaveParameterModel* initTemporaryWaveformModel(TemporaryCoreModel* model);
    ArpeggioParameterModel* initTemporaryArpeggioModel(TemporaryCoreModel* model);
    SystemParameterModel* initTemporarySystemModel(TemporaryCoreModel* model);
    ArpeggioParameterModel* initTemporaryArpeggioModel(TemporaryCoreModel* model, bool voiceMode, UINT32 part,
                                                       bool normal);

    // ---- output suspension and group ids ----
    // Pair every suspend with a resume; OutputMidiSuspension does it for a scope.
    void suspendOutputMidi();
    void suspendOutputMidi(UINT32 id);
    void resumeOutputMidi();
    UINT32 currentGroupId() const;

    // ---- general state ----
    UINT32 currentState() const;
    bool isStateVoice() const;
    bool isStateMulti() const;
    bool isStateDemo() const;

    // ---- action status ----
    void changeStatusReflectMultiExecut(bool on);
    bool isStatusReflectMultiExecut() const;
    void changeStatusReflectVoiceExecut(bool on);
    bool isStatusReflectVoiceExecut() const;
    void changeStatusReflectWaveformExecut(bool on);
    bool isStatusReflectWaveformExecut() const;
    // Also switches the system parameter correction to the opposite.
    void changeStatusReflectMasterExecut(bool on);
    bool isStatusReflectMasterExecut() const;
    // Both also empty the tone-generator buffers of their kind.
    void changeStatusSendTgiType(bool on);
    bool isStatusSendTgiType() const;
    void changeStatusSendTgiTypeToWaveform(bool on);
    bool isStatusSendTgiTypeToWaveform() const;

    // ---- the core model's cross-parameter rules ----
    void enableProgramChangeFromParamUpdate(UINT32 part, bool on);
    void enableWaveformChangeFromParamUpdate(UINT32 part, UINT32 element, bool on);
    void enableExecMultiPartVoiceConvertUpdater(bool on);

    // ---- edit flags ----
    void setEditFlagToMulti();
    void clearEditFlagToMulti();
    void setEditFlagToVoice(UINT32 part);
    void clearEditFlagToVoice(UINT32 part);

    // ---- switching off ----
    void turnoffAllInsertionSwitch();
    void turnoffAllArpeggioSwitch();
    void turnoffMultiMutoSoloSwitch();
    void turnoffVoiceMutoSoloSwitch(UINT32 part);
    void turnoffAssignableFuncSwitch(UINT32 part);
    // Parts 0 to 4 only.
    void turnoffAssignableFuncSwitch();

    // ---- the MMS client ----
    void initMmsEventPort(EvtSrv_tollan::EventPort* port, UINT32 client);
    bool isConnectMmsEventPort() const { return mmsPort_ != nullptr; }
    void sendMmsEventPortStopArpeggio(bool wantAnswer, EvtSrv_tollan::MemoryHolder* request);
    void sendMmsEventPortStopAllPlay(bool wantAnswer, EvtSrv_tollan::MemoryHolder* request);

    // ---- forwards to the send tools ----
    void storeTgBulkWaveform(UINT8 a, UINT8 b);
    void storeTgPresetWaveform(UINT8 a, UINT8 b, UINT16 number);
    void storeTgUserWaveform(UINT8 a, UINT8 b, UINT16 number);
    void sendTgBulkWaveform(UINT8 index);
    void sendTgBulkUserWaveform(UINT32 a, UINT32 b, const unsigned char* data);
    void sendBulkTriggerToNormalVoice(UINT8 part);
    void sendBulkTriggerToDrumVoice(UINT8 part);
    // The two store messages go out only while group 37 is current.
    void sendSysExGeneralOperateStoreInformationMessage(UINT8 a, UINT8 b, UINT8 c);
    void sendSysExGeneralOperateStoreSystem();
    void sendSysExGeneralOperateCopyMixVoice(UINT8 part);
    void sendSysExGeneralOperateChangeMix();
    // Only in the voice state.
    void sendSysExGeneralOperateChangeVoice();
    void sendSysExModeChange(UINT8 mode);

    // ---- part parameters on a voice change ----
    void storeTgBulkVoice(UINT32 part, bool flag);
    // Type 0 normal, 1 drum; other types touch no part parameter.
    void storeTgBulkVoice(UINT32 part, UINT8 type, bool flag);
    void initPartParameterWithNormalVoiceChange(UINT32 part);
    void initPartParameterWithDrumVoiceChange(UINT32 part);
    void copyPartParamWithNormalVoiceChange(UINT32 part);
    void copyPartParamWithDrumVoiceChange(UINT32 part);
    void rewritePartParamWithNormalVoiceChange(UINT32 part);
    void rewritePartParamWithDrumVoiceChange(UINT32 part);
    void copyPartParamWithNormalVoiceStore(UINT32 part);
    void copyPartParamWithDrumVoiceStore(UINT32 part);
    void initPhysicalControllerForVoiceMode(UINT32 part);
    void initPhysicalControllerForMultiMode(UINT32 part);
    void changeoverControllerReset(UINT32 part, bool keep);
    void changeoverControllerReset(bool keep);

    // ---- voice and multi content data ----
    // Content data is a sequence of blocks, each a big-endian 32-bit byte count and
    // one model block's memory image, from offset 28 of the buffer on. Readers
    // answer 1, 22 for data cut short (a count or block that runs past the end) or
    // 24 for data this model cannot take (a count above the model's, a block whose
    // size is not its node's); a refused read stops where it is and writes nothing
    // further. Part counts are at most 16, element counts at most 73.

    // Where a block lies in voice or multi data (values as stored in the layouts).
    enum SearchPos : UINT32 {
        SearchPos_Common = 0,
        SearchPos_Reverb = 1,
        SearchPos_Chorus = 2,
        SearchPos_Insertion = 3,
        SearchPos_PartEq = 4,          // voice data only
        SearchPos_MasterEq = 5,        // multi data only
        SearchPos_MasterEffect = 6,    // multi data only
        SearchPos_Part = 7,            // multi data only, with a part index
        SearchPos_AudioInputPart = 8,  // multi data only, with an index 0-1
        SearchPos_ArpeggioCommon = 9,
        SearchPos_ArpeggioPart = 10,   // with a part index in multi data
        SearchPos_Element = 11,        // voice data only, with an element index
    };

    // The data's offset onto the size word of the named block: 1, or 0 when the data
    // does not hold it (the offset is then anywhere inside the data).
    UINT32 multiSearchHead(ContSrv_tollan::Data* data, SearchPos position, UINT32 index);
    UINT32 voiceSearchHead(ContSrv_tollan::Data* data, SearchPos position, UINT32 index);

    // Whole voice or multi through a temporary model; 2 for a null model (or a part
    // above 15). Writers leave the offset at 28.
    UINT32 serializeMultiDataFromTemporaryModel(TemporaryCoreModel* model, ContSrv_tollan::Data* data,
                                                UINT32 partSum);
    UINT32 deserializeMultiDataToTemporaryModel(TemporaryCoreModel* model, ContSrv_tollan::Data* data,
                                                UINT32& partSum);
    UINT32 serializeVoiceDataFromTemporaryModel(TemporaryCoreModel* model, ContSrv_tollan::Data* data, UINT32 part);
    UINT32 deserializeVoiceDataToTemporaryModel(TemporaryCoreModel* model, ContSrv_tollan::Data* data, UINT32 part);
    // No stored multi data is obtained: the answer of the multi data request (24).
    UINT32 loadMultiFromTemporaryModel(TemporaryCoreModel* model, ContSrv_tollan::_ContType type, UINT32 number);
    // Into part 0 whatever the third argument says.
    UINT32 loadVoiceFromTemporaryModel(TemporaryCoreModel* model, UINT32 number, UINT32 unused);
    UINT32 storeMultiFromTemporaryModel(TemporaryCoreModel* model, ContSrv_tollan::_ContType type, UINT32 number,
                                        UINT32 partSum);
    UINT32 storeVoiceFromTemporaryModel(TemporaryCoreModel* model, UINT32 number, UINT32 part);
    UINT32 reflectMultiFromTemporaryModel(TemporaryCoreModel* model, UINT32 partSum);
    UINT32 reflectVoiceFromTemporaryModel(TemporaryCoreModel* model, UINT32 part);

    // One block of the live model at the data's offset.
    UINT32 deserializeDataToMultiCommonNode(ContSrv_tollan::Data* data);
    UINT32 deserializeDataToMultiReverbNode(ContSrv_tollan::Data* data, UINT32 part);
    UINT32 deserializeDataToMultiChorusNode(ContSrv_tollan::Data* data, UINT32 part);
    UINT32 deserializeDataToMultiInsertionNode(ContSrv_tollan::Data* data);
    UINT32 deserializeDataToMultiMasterEqNode(ContSrv_tollan::Data* data);
    UINT32 deserializeDataToMultiMasterEffectNode(ContSrv_tollan::Data* data);
    UINT32 deserializeDataToMultiPartEqNode(ContSrv_tollan::Data* data, UINT32 part);
    UINT32 deserializeDataToMultiPartNode(ContSrv_tollan::Data* data, UINT32 part);
    UINT32 deserializeDataToMultiAudioInputPartNode(ContSrv_tollan::Data* data, UINT32 index);

    // 1, or 2 when nothing could be written (no such block, a buffer not for writing).
    UINT32 serializeDataFromMultiCommonNode(ContSrv_tollan::Data* data);
    UINT32 serializeDataFromMultiReverbNode(ContSrv_tollan::Data* data);
    UINT32 serializeDataFromMultiChorusNode(ContSrv_tollan::Data* data);
    UINT32 serializeDataFormMultiInsertionNode(ContSrv_tollan::Data* data);
    UINT32 serializeDataFromMultiMasterEqNode(ContSrv_tollan::Data* data);
    UINT32 serializeDataFromMultiMasterEffectNode(ContSrv_tollan::Data* data);
    UINT32 serializeDataFromMultiPartEqNode(ContSrv_tollan::Data* data, UINT32 part);
    UINT32 serializeDataFromMultiPartNode(ContSrv_tollan::Data* data, UINT32 part);
    UINT32 serializeDataFromMultiAudioInputPartNode(ContSrv_tollan::Data* data, UINT32 index);
    UINT32 serializeDataFromVoiceCommonNode(ContSrv_tollan::Data* data, UINT32 part);
    UINT32 serializeDataFromVoiceElementNode(ContSrv_tollan::Data* data, UINT32 part, UINT32 element);
    UINT32 serializeDataFromVoiceInsertionNode(ContSrv_tollan::Data* data, UINT32 part);
    UINT32 serializeDataFromVoiceAuditionNode(ContSrv_tollan::Data* data, UINT32 part);
    UINT32 serializeDataFromArpeggioCommonNode(ContSrv_tollan::Data* data);
    UINT32 serializeDataFromArpeggioPartNode(ContSrv_tollan::Data* data, UINT32 part);
    UINT32 serializeDataFromSystemNode(ContSrv_tollan::Data* data);
    UINT32 serializeDataFromSystemMasterEqNode(ContSrv_tollan::Data* data);
    UINT32 serializeDataFromSystemMasterEffectNode(ContSrv_tollan::Data* data);
    // The count word: "Number of Element" of the voice of (part & 15).
    UINT32 serializeDataFromVoiceElementSum(ContSrv_tollan::Data* data, UINT32 part);

    // Step over one block (none without data) and announce the live block's current
    // values to its updaters again instead of loading it; then its tone-generator bulk.
    UINT32 skipDataToMultiReverbNode(ContSrv_tollan::Data* data, UINT32 part);
    UINT32 skipDataToMultiChorusNode(ContSrv_tollan::Data* data, UINT32 part);
    UINT32 skipDataToVoiceCommonNode(ContSrv_tollan::Data* data, UINT32 part);
    UINT32 skipDataToVoiceInsertionNode(ContSrv_tollan::Data* data, UINT32 part);
    UINT32 skipDataToVoiceElementNode(ContSrv_tollan::Data* data, UINT32 part, UINT32 element);

    // A live block to its initial values, then its tone-generator bulk.
    void initializeDataToMultiReverbNode(UINT32 part);
    void initializeDataToMultiChorusNode(UINT32 part);
    void initializeDataToVoiceCommonNode(UINT32 part, UINT8 voiceType);
    void initializeDataToVoiceInsertionNode(UINT32 part);
    void initializeDataToVoiceElementNode(UINT32 part, UINT32 element, bool initializeWave);

    // ---- received bulk dumps ----
    // Targets and numbers of bulk headers and footers (address mid and low).
    UINT32 checkBulkCtrlTarget(UINT8 target, UINT8 number);
    // Whether a block address fits the state and the target its header announced.
    UINT32 checkModeForReceivedSysExBulk(TemporaryCoreModel* model, UINT8 high, UINT8 mid, UINT8 low);
    UINT32 loadForReceivedSysExBulk(TemporaryCoreModel* model, UINT8 target, UINT8 number);
    UINT32 storeForReceivedSysExBulk(TemporaryCoreModel* model, UINT8 target, UINT8 number);

private:
    // Voice or multi content data applied to the live models, block by block, as the
    // voice and multi recall do it.
    UINT32 recallVoiceDataToLiveModel(ContSrv_tollan::Data& data, UINT32 part);
    UINT32 recallMultiDataToLiveModel(ContSrv_tollan::Data& data, UINT32& partSum);
    // The stored voice, or a freshly initialised one when none is stored.
    void getVoiceContentData(UINT32 number, ContSrv_tollan::Data& out);
    // The waveform of every element of the part's live voice made known to the instrument.
    void reflectWaveformFilesOfPart(UINT32 part);
    // The part's voice content reflected by the voice reflect job.
    void reflectVoiceContentsOfPart(UINT32 number, UINT32 part);
    // The checks of a voice edit buffer target (15 normal, 47 drum) in a header or
    // footer, or for a data block, and of a data block against the recorded target.
    UINT32 checkVoiceEditTarget(UINT8 voiceType, UINT8 number, bool forBlock);
    UINT32 checkRecordedTargetBlock(UINT8 recorded, UINT8 number, bool drum);
    UINT32 compareModeOfVoicePart(UINT32 part, bool withStoreFlag);

    void initPartParameterWithVoiceChange(UINT32 part, bool drum);
    void copyPartParamWithVoiceChange(UINT32 part, bool drum);
    void changeStatus(UINT32 bit, bool on);
    bool isStatus(UINT32 bit) const;
    void sendMmsEventPortStop(UINT32 event, bool wantAnswer, EvtSrv_tollan::MemoryHolder* request);
    // The live models; null without a core model.
    MultiParameterModel* liveMulti() const;
    VoiceParameterModel* liveVoice(UINT32 part) const;

    CoreModel* coreModel_;
    SendMessageTools* sendTools_;
    GeneralStateManagementTool* generalState_;
    ActionStateManagementTool* actionState_;
    GroupIdManagementTool* groupId_;
    RecevedMidiCtrlManagementTool* receivedMidiCtrl_;
    ContSrv_tollan::Work* work_;
    EvtSrv_tollan::EventPortManager* manager_;
    UINT32 blockSize_ = 0;
    std::unique_ptr<ContSrv_tollan::Data> buffer_;
    std::vector<std::unique_ptr<ContSrv_tollan::Data>> buffers_;
    EvtSrv_tollan::EventPort* mmsPort_ = nullptr;
    UINT32 mmsClient_ = 0;
};

// Output to the instrument suspended for a scope: group 38 (or the given id) is
// current until the scope ends, on every path out of it.
class OutputMidiSuspension {
public:
    explicit OutputMidiSuspension(JobTools& tools) : tools_(tools) { tools_.suspendOutputMidi(); }
    OutputMidiSuspension(JobTools& tools, UINT32 id) : tools_(tools) { tools_.suspendOutputMidi(id); }
    OutputMidiSuspension(OutputMidiSuspension const&) = delete;
    OutputMidiSuspension& operator=(OutputMidiSuspension const&) = delete;
    ~OutputMidiSuspension() { tools_.resumeOutputMidi(); }

private:
    JobTools& tools_;
};

} // namespace CMA_tollan
