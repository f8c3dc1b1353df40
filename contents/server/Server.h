#pragma once
// The content server: owns the content folders, keeps the content model in step with
// them and answers the content requests that clients send to its port. Long jobs
// (project saves and loads, lists, formats) run one at a time on its worker thread,
// which reports to the requesting client with progress events.
#include "contents/files/GenericWaveFile.h"
#include "contents/files/ProjectFile.h"
#include "contents/interface/Interface.h"
#include "services/utilsrv/ThreadSynchronization.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace EvtSrv_tollan {
class EventPortManager;
class MemoryHolder;
} // namespace EvtSrv_tollan

namespace UtilSrv_tollan {
class Thread;
}

namespace ContSrv_tollan {

class Data;
class WaveformData;
class StorageRequests;

// Content-server event numbers.
inline constexpr UINT32 EvtTyp_RequestHostList = 0;
inline constexpr UINT32 EvtTyp_RequestSharedDirectoryList = 1;
inline constexpr UINT32 EvtTyp_MountSharedDirectory = 2;
inline constexpr UINT32 EvtTyp_RemountSharedDirectory = 3;
inline constexpr UINT32 EvtTyp_RemountAllSharedDirectory = 4;
inline constexpr UINT32 EvtTyp_UnmountSharedDirectory = 5;
inline constexpr UINT32 EvtTyp_UnmountAllSharedDirectory = 6;
inline constexpr UINT32 EvtTyp_RequestStorageDeviceList = 7;
inline constexpr UINT32 EvtTyp_GetStorageDeviceCapacity = 8;
inline constexpr UINT32 EvtTyp_FormatStorageDevice = 9;
inline constexpr UINT32 EvtTyp_CheckDirectory = 10;
inline constexpr UINT32 EvtTyp_RequestFileList = 11;
inline constexpr UINT32 EvtTyp_MakeDirectory = 12;
inline constexpr UINT32 EvtTyp_RemoveDirectory = 13;
inline constexpr UINT32 EvtTyp_RenameDirectory = 14;
inline constexpr UINT32 EvtTyp_RemoveProject = 15;
inline constexpr UINT32 EvtTyp_RenameProject = 16;
inline constexpr UINT32 EvtTyp_CopyProject = 17;
inline constexpr UINT32 EvtTyp_OpenProject = 20;
inline constexpr UINT32 EvtTyp_RequestContentsList = 21;
inline constexpr UINT32 EvtTyp_LoadContent = 22;
inline constexpr UINT32 EvtTyp_CancelLoad = 23;
inline constexpr UINT32 EvtTyp_CloseProject = 24;
inline constexpr UINT32 EvtTyp_LoadGenericFormat = 25;
inline constexpr UINT32 EvtTyp_LoadFactoryData = 26;
inline constexpr UINT32 EvtTyp_LoadDemoData = 27;
inline constexpr UINT32 EvtTyp_SaveContent = 30;
inline constexpr UINT32 EvtTyp_CancelSave = 31;
inline constexpr UINT32 EvtTyp_SaveGenericFormat = 32;
inline constexpr UINT32 EvtTyp_CopyContent = 40;
inline constexpr UINT32 EvtTyp_RenameContent = 41;
inline constexpr UINT32 EvtTyp_RemoveContent = 42;
inline constexpr UINT32 EvtTyp_MoveContentToUndo = 43;
inline constexpr UINT32 EvtTyp_ExecuteUndoContent = 44;
inline constexpr UINT32 EvtTyp_DestroyUndoContent = 45;
inline constexpr UINT32 EvtTyp_OverwriteConfig = 46;
inline constexpr UINT32 EvtTyp_OverwriteFavoriteFile = 47;
inline constexpr UINT32 EvtTyp_RequestKeybankList = 48;
inline constexpr UINT32 EvtTyp_RequestContentsSize = 49;
inline constexpr UINT32 EvtTyp_ReflectNetworkSetup = 50;
inline constexpr UINT32 EvtTyp_FinishSmfSave = 51;
inline constexpr UINT32 EvtTyp_FinishSmfLoad = 52;
inline constexpr UINT32 EvtTyp_SetLastSampleVoice = 53;
inline constexpr UINT32 EvtTyp_RequestLastSampleVoice = 54;
inline constexpr UINT32 EvtTyp_RequestLoadSaveFlag = 55;
inline constexpr UINT32 EvtTyp_SetCurrentMultiNumber = 56;
inline constexpr UINT32 EvtTyp_GetSequencerVoiceSum = 57;
inline constexpr UINT32 EvtTyp_SystemAlert = 58;
inline constexpr UINT32 EvtTyp_RestartUsbDriver = 59;
inline constexpr UINT32 EvtTyp_ProgressLoad = 60;
inline constexpr UINT32 EvtTyp_ProgressSave = 61;
inline constexpr UINT32 EvtTyp_ChangedStorageDevice = 62;
inline constexpr UINT32 EvtTyp_ReceiveHostList = 63;
inline constexpr UINT32 EvtTyp_ReceiveSharedDirectoryList = 64;
inline constexpr UINT32 EvtTyp_FinishStorageDeviceFormat = 65;
inline constexpr UINT32 EvtTyp_FinishRemoveDirectory = 66;
inline constexpr UINT32 EvtTyp_FinishReflectNetwork = 67;
inline constexpr UINT32 EvtTyp_FinishMountSharedDirectory = 68;
inline constexpr UINT32 EvtTyp_FinishUnmountSharedDirectory = 69;
inline constexpr UINT32 EvtTyp_LoadSongFromSmf = 70;
inline constexpr UINT32 EvtTyp_LoadPatternFromSmf = 71;
inline constexpr UINT32 EvtTyp_SaveSongToSmf = 72;
inline constexpr UINT32 EvtTyp_SavePatternToSmf = 73;
inline constexpr UINT32 EvtTyp_UpdateContents = 74;
inline constexpr UINT32 EvtTyp_PostLoadSystem = 75;
inline constexpr UINT32 EvtTyp_PostLoadSongChain = 76;
inline constexpr UINT32 EvtTyp_PostLoadSongPattern = 77;
inline constexpr UINT32 EvtTyp_PostLoadWaveform = 78;
inline constexpr UINT32 EvtTyp_PostLoadArpeggio = 79;
inline constexpr UINT32 EvtTyp_CheckCopyVoiceInMultiStore = 80;
inline constexpr UINT32 EvtTyp_ContentsServerLast = 80;

inline constexpr UINT32 ProgressValue_End = 1000;
inline constexpr UINT32 ProgressValue_CancelEnd = 0xFFFFFFFFu;
inline constexpr UINT32 ProgressValue_ErrorEnd = 0xFFFFFFFEu;

inline constexpr char ClientName_Mms[] = "Port_MmsWork";
inline constexpr char ClientName_Cms[] = "Port_CmsWork";
inline constexpr char FirmwareReleaseFile[] = "/etc/kvd-release";

// Identify version from the fourth line of the firmware release file; 0 when the line
// could not be read.
UINT8 identifyVersionFromLine(char const* line, bool lineRead);

class Server : public Interface {
public:
    // ---- job records ---------------------------------------------------------------
    class Parameter {
    public:
        explicit Parameter(UINT32 clientPortIndex) : clientPortIndex(clientPortIndex) {}
        virtual ~Parameter() = default;
        Parameter(Parameter const&) = delete;
        Parameter& operator=(Parameter const&) = delete;
        virtual bool isSaveProjectParameter() const { return false; }
        virtual bool isLoadProjectParameter() const { return false; }
        virtual bool isSaveWaveParameter() const { return false; }
        virtual bool isLoadWaveParameter() const { return false; }
        virtual bool isHostListParameter() const { return false; }
        virtual bool isSharedDirectoryListParameter() const { return false; }
        virtual bool isFormatParameter() const { return false; }

        UINT32 clientPortIndex;
    };

    // A record that carries the data object of its job; the data goes with the record
    // when ownsData is set (a container being written then writes itself).
    template <class T> class DataTypeParameter : public Parameter {
    public:
        // Owns the data.
        DataTypeParameter(UINT32 clientPortIndex, std::unique_ptr<T> owned)
            : Parameter(clientPortIndex), data(owned.get()), ownsData(true), owned_(std::move(owned)) {}
        // Borrows it (a project that stays open).
        DataTypeParameter(UINT32 clientPortIndex, T* borrowed)
            : Parameter(clientPortIndex), data(borrowed), ownsData(false) {}
        T* data;
        bool const ownsData;

    private:
        std::unique_ptr<T> owned_;
    };

    class SaveProjectParameter : public DataTypeParameter<ProjectFile> {
    public:
        // path: the project file on disk; created: this request created it, so a
        // failed or cancelled save may remove it.
        SaveProjectParameter(UINT32 clientPortIndex, std::unique_ptr<ProjectFile> container, UINT32 jobId,
                             std::string path = {}, bool created = false)
            : DataTypeParameter(clientPortIndex, std::move(container)), jobId(jobId), path(std::move(path)),
              created(created) {}
        bool isSaveProjectParameter() const override { return true; }
        UINT32 jobId;
        std::string path;
        bool created;
    };

    class LoadProjectParameter : public DataTypeParameter<ProjectFile> {
    public:
        LoadProjectParameter(UINT32 clientPortIndex, std::unique_ptr<ProjectFile> container, UINT32 jobId)
            : DataTypeParameter(clientPortIndex, std::move(container)), jobId(jobId) {}
        LoadProjectParameter(UINT32 clientPortIndex, ProjectFile* openProject, UINT32 jobId)
            : DataTypeParameter(clientPortIndex, openProject), jobId(jobId) {}
        bool isLoadProjectParameter() const override { return true; }
        UINT32 jobId;
        std::map<UINT32, ProjectFile::EntryList> loadMap;
        std::map<UINT32, UINT32> waveformNumberMap;
        UINT32 reportedContentNumber = ContentNumber_Void;
        UINT32 loadSystemType = 0;
        bool checkSequencerMemory = false;
        bool performanceOnly = false;
    };

    class SaveWaveParameter : public DataTypeParameter<GenericWaveFile> {
    public:
        // created: this request created the sample file, so a save that does not end
        // well may remove it.
        SaveWaveParameter(UINT32 clientPortIndex, std::unique_ptr<GenericWaveFile> file, UINT32 jobId,
                          UINT32 waveformNumber, UINT32 keybankNumber, bool created)
            : DataTypeParameter(clientPortIndex, std::move(file)), jobId(jobId),
              waveformNumber(waveformNumber), keybankNumber(keybankNumber), created(created) {}
        bool isSaveWaveParameter() const override { return true; }
        UINT32 jobId;
        UINT32 waveformNumber;
        UINT32 keybankNumber;
        bool created;
    };

    class LoadWaveParameter : public DataTypeParameter<GenericWaveFile> {
    public:
        LoadWaveParameter(UINT32 clientPortIndex, std::unique_ptr<GenericWaveFile> file,
                          UINT32 waveformNumber, UINT32 first, UINT32 second)
            : DataTypeParameter(clientPortIndex, std::move(file)), waveformNumber(waveformNumber),
              first(first), second(second) {}
        bool isLoadWaveParameter() const override { return true; }
        UINT32 firstWaveId = 0xFFFFFFFFu;
        UINT32 secondWaveId = 0xFFFFFFFFu;
        UINT32 waveformNumber;
        UINT32 first;
        UINT32 second;
    };

    class HostListParameter : public Parameter {
    public:
        using Parameter::Parameter;
        bool isHostListParameter() const override { return true; }
    };

    class SharedDirectoryListParameter : public Parameter {
    public:
        SharedDirectoryListParameter(UINT32 clientPortIndex, std::string host, std::string user,
                                     std::string password)
            : Parameter(clientPortIndex), host(std::move(host)), user(std::move(user)),
              password(std::move(password)) {}
        bool isSharedDirectoryListParameter() const override { return true; }
        std::string host, user, password;
    };

    class FormatParameter : public Parameter {
    public:
        FormatParameter(UINT32 clientPortIndex, std::string device, std::string label)
            : Parameter(clientPortIndex), device(std::move(device)), label(std::move(label)) {}
        bool isFormatParameter() const override { return true; }
        std::string device, label;
    };

    // A request handler: sending port, request payload, reply holder or null.
    using Handler = void (Server::*)(char const*, EvtSrv_tollan::MemoryHolder*, EvtSrv_tollan::MemoryHolder*);
    struct RequestRow {
        UINT32 event;
        char const* name;
        Handler handler;
        bool worker;
    };
    // The row of a request number; null for numbers the server does not take.
    static RequestRow const* findRequest(UINT32 event);

    Server(EvtSrv_tollan::EventPortManager* manager, UINT32 multiTemplates, UINT32 masters,
           UINT32 performances, UINT32 waveforms, UINT32 arpeggios, UINT32 patterns, UINT32 songs,
           char const* presetRoot, char const* userRoot, bool local);
    // A derived server calls stopSaveLoadThread() first in its own destructor, so that
    // no queued job reaches a half-destroyed object.
    ~Server() override;

    EvtSrv_tollan::EventResult receiveMain(char const* source, UINT32 event,
                                           EvtSrv_tollan::MemoryHolder* payload,
                                           EvtSrv_tollan::MemoryHolder* reply) override;
    void setClientPortIndex(UINT32 index, char const* clientName) override;

    // ---- jobs ---------------------------------------------------------------------
    // A fresh id from the server's one counter (projects, loads and saves).
    UINT32 createJobId();
    // Marks an accepted load or save job busy until its end event.
    void addRunningJob(UINT32 jobId);
    bool isRunningJob(UINT32 jobId);
    bool getCancelFlag(UINT32 jobId);
    // Marks a running job as cancelled; false when the id is not running.
    bool setCancelFlag(UINT32 jobId);
    void wakeupSaveLoadThread(std::unique_ptr<Parameter> job);
    // Queues the stop record and waits for the worker to end; idempotent.
    void stopSaveLoadThread();
    // Whether the worker was started (by the first job, never by construction).
    bool hasSaveLoadThread();
    void sendLoadProgress(UINT32 clientPortIndex, UINT32 jobId, UINT32 value, _ContSrvResult result,
                          UINT32 contentNumber, bool takeLock);
    void sendSaveProgress(UINT32 clientPortIndex, UINT32 jobId, UINT32 value, _ContSrvResult result,
                          bool takeLock);

    // ---- notifications ---------------------------------------------------------------
    _ContSrvResult sendPostLoadEvent(UINT32 event, UINT32 clientPortIndex,
                                     EvtSrv_tollan::MemoryHolder* payload);
    _ContSrvResult sendPostLoadWaveformEvent();
    _ContSrvResult sendEventToMmsClientPort(UINT32 event, UINT32 requestingPortIndex, UINT32 jobId,
                                            std::string const& path, UINT32 first, UINT32 second);

    // ---- folders and contents ------------------------------------------------------
    using Interface::getWorkDirectory;
    void getWorkDirectory(std::string& out, _ContType type);
    std::string const& getWorkFolder() const { return workFolder_; }
    std::string const& getStorageFolder() const { return storageFolder_; }
    std::string const& getContentsFolder() const { return contentsFolder_; }
    // Normalises a path a client gave and keeps it inside the content folder; 57
    // for a path that leaves it, 61 for an empty one.
    _ContSrvResult resolveClientPath(std::string const& given, std::string& resolved) const;
    _ContSrvResult setEntryInformation(_ContType type, ProjectFile::EntryElement& element);
    void getSampleVoiceName(std::string& out, UINT32 waveformNumber);
    _ContSrvResult reloadConfiguration(PresetContentsTable& table, std::string const& path);
    UINT32 getLastSampleVoice() const { return lastSampleVoice_; }
    SINT32 getSequencerClientPort() const { return sequencerClientPort_; }
    SINT32 getModelClientPort() const { return modelClientPort_; }

    // ---- hooks of a derived server ------------------------------------------------
    virtual _ContSrvResult convertFromNeblaJQ(_ContType type, Data& source, Data& destination);
    virtual _ContSrvResult convertFromNeblaKV(_ContType type, Data& source, Data& destination);
    virtual _ContSrvResult convertFromNeblaKVWaveform(Data& source, WaveformData& destination);
    virtual _ContSrvResult exchangeWaveformNumber(Data& voice,
                                                  std::map<UINT32, UINT32> const& waveformNumbers);
    virtual _ContSrvResult exchangeVoiceName(Data& voice, char const* name);
    virtual bool isUserVoiceInPerformance(Data& performance);
    virtual _ContSrvResult setWaveInfoToKeybank(WaveformData& waveform,
                                                std::vector<ProjectFile::_WaveInfo> const& waveInfos);
    virtual _ContSrvResult getWaveInfoFromKeybank(WaveformData& waveform,
                                                  std::vector<ProjectFile::_WaveInfo>& waveInfos);
    virtual _ContSrvResult sendWaveImageToMemory(UINT8 const* block, UINT32 blockLength, UINT32 waveId,
                                                 UINT32 offsetInWave);
    virtual _ContSrvResult receiveWaveImageFromMemory(UINT8* block, UINT32 blockLength, UINT32 waveId,
                                                      UINT32 offsetInWave);
    virtual _ContSrvResult mountSharedDirectory(char const* host, char const* share, char const* storage,
                                                char const* user, char const* password);
    virtual _ContSrvResult remountSharedDirectory(char const* path);
    virtual _ContSrvResult unmountSharedDirectory(char const* host, char const* share, char const* storage);
    virtual _ContSrvResult getHostList(std::vector<std::string>& hosts);
    virtual _ContSrvResult getSharedDirectoryList(char const* host, char const* user, char const* password,
                                                  std::vector<std::string>& shares);
    virtual _ContSrvResult encodeFileListElement(EvtSrv_tollan::MemoryHolder& payload, std::string const& folder,
                                                 char const* name);
    StorageRequests& getStorageRequests() { return *storageRequests_; }
    virtual _ContSrvResult getStorageDeviceCapacity(char const* path, UINT32& total, UINT32& used);
    virtual _ContSrvResult executeStorageDeviceFormat(char const* device, char const* label);
    // The sample-file jobs' bodies. progress receives the end value the save reached.
    virtual _ContSrvResult loadWaveImage(UINT32 clientPortIndex, GenericWaveFile& file, UINT32 firstWaveId,
                                         UINT32 secondWaveId, UINT32 waveformNumber, UINT32 first,
                                         UINT32 second);
    virtual _ContSrvResult saveWaveImage(UINT32 clientPortIndex, GenericWaveFile& file, UINT32 waveformNumber,
                                         UINT32 keybankNumber, UINT32& progress);
    virtual UINT32 getDimmSize();
    virtual UINT32 getUnusedDimmSize();
    virtual void clearDimm();
    virtual UINT32 getWaveId(UINT32 byteCount);
    virtual UINT32 getWaveAddress(UINT32 waveId);
    virtual UINT32 getWaveSize(UINT32 waveId);
    virtual void releaseWaveId(UINT32 waveId);
    virtual _ContSrvResult reflectNetworkSetup(bool flag);
    virtual _ContSrvResult restartUsbDriver();
    virtual _ContSrvResult initializeVNetDriver();

    // ---- project files, loading and samples ----
    // Whether the path ends in one of the project extensions (last five characters,
    // compared in upper case).
    static bool isProjectFileName(std::string const& path);
    // The pair file extension of an earlier sibling project (".K7x" -> ".K8x", exact
    // case); pair is left unchanged for any other name.
    static void getPairFileExtension(std::string const& fileName, std::string& pair);
    // Makes the container of a project path; null for another extension (result
    // untouched) or when the container reports a failure (result set).
    virtual std::unique_ptr<ProjectFile> createProjectFile(char const* path, UINT32 mode, UINT32 jobId,
                                                           _ContSrvResult& result);
    bool isOpenProject(UINT32 projectId);
    _ContSrvResult saveContent(SaveProjectParameter& job, _ContType type);
    _ContSrvResult saveVoice(SaveProjectParameter& job, UINT32 voiceKind);
    _ContSrvResult saveSystem(SaveProjectParameter& job);
    _ContSrvResult saveFavorite(SaveProjectParameter& job);
    // Writes the contents of a save type into the job's container.
    _ContSrvResult saveContentsOfType(SaveProjectParameter& job, UINT32 saveType);

    _ContSrvResult executeLoadWave(UINT32 clientPortIndex, std::unique_ptr<GenericWaveFile> file, UINT32 jobId,
                                   UINT32 waveformNumber, UINT32 first, UINT32 second);
    _ContSrvResult checkLoadDestinationWaveform(UINT32 waveformNumber);
    _ContSrvResult checkSavaSourceKeybank(UINT32 waveformNumber, UINT32 keybankNumber);
    _ContSrvResult getWaveformFileName(UINT32 waveformNumber, std::string& path);
    _ContSrvResult setWaveImageId(LoadProjectParameter& job, bool allWaveforms);
    _ContSrvResult getWaveIdAddress(ProjectFile::EntryList& entries);
    // Gives back every wave id reserved in the entries and voids them.
    void releaseWaveIds(ProjectFile::EntryList& entries);
    static UINT32 getWaveImageSize(ProjectFile::EntryList const& entries);
    void getUnusedWaveformList(std::deque<UINT32>& numbers);
    _ContSrvResult copyWaveImage(UINT32 sourceWaveId, UINT32 byteCount, UINT32& newWaveId, UINT32& newAddress);

    _ContSrvResult executeLoadContent(UINT32 clientPortIndex, ProjectFile* container,
                                      std::unique_ptr<ProjectFile> owned, UINT32 jobId, UINT32 loadType,
                                      UINT32 loadSystemType, UINT32 source, UINT32 destination);
    _ContSrvResult setLoadContentMap(LoadProjectParameter& job, _ContType type, UINT32& destination,
                                     UINT32 source);
    _ContSrvResult setLoadContentMapMulti(LoadProjectParameter& job, _ContType type, UINT32 destinationBase,
                                          UINT32 firstSource, UINT32 lastSource);
    _ContSrvResult setLoadContentMapRelated(LoadProjectParameter& job, ProjectFile::EntryList const& voices);
    _ContSrvResult checkVoiceContentSum(LoadProjectParameter& job, UINT32 voiceKind, UINT32 destination);
    _ContSrvResult setVoiceContentNumber(LoadProjectParameter& job, UINT32 voiceKind, UINT32 source,
                                         UINT32 destination);
    _ContSrvResult removeContentByLoad(UINT32 loadType, UINT32 destination);
    // After the load hook: memory of a failed load goes back, the waveform
    // configuration is rewritten and the model client told.
    void finishLoadWave(LoadWaveParameter& job, _ContSrvResult loaded);

protected:
    void openProject(char const* source, EvtSrv_tollan::MemoryHolder* request,
                     EvtSrv_tollan::MemoryHolder* reply);
    void closeProject(char const* source, EvtSrv_tollan::MemoryHolder* request,
                      EvtSrv_tollan::MemoryHolder* reply);
    void copyProject(char const* source, EvtSrv_tollan::MemoryHolder* request,
                     EvtSrv_tollan::MemoryHolder* reply);
    void saveContent(char const* source, EvtSrv_tollan::MemoryHolder* request,
                     EvtSrv_tollan::MemoryHolder* reply);
    void saveGenericFormat(char const* source, EvtSrv_tollan::MemoryHolder* request,
                           EvtSrv_tollan::MemoryHolder* reply);
    void loadGenericFormat(char const* source, EvtSrv_tollan::MemoryHolder* request,
                           EvtSrv_tollan::MemoryHolder* reply);
    void loadContent(char const* source, EvtSrv_tollan::MemoryHolder* request,
                     EvtSrv_tollan::MemoryHolder* reply);
    void loadFactoryData(char const* source, EvtSrv_tollan::MemoryHolder* request,
                         EvtSrv_tollan::MemoryHolder* reply);
    // ----

public:
    // ---- configuration, lists, removal, undo and copy ----
    using Interface::getContentInfoList;
    using Interface::getSequencerVoiceSum;
    using Interface::getUnusedSampleVoiceNumber;
    using Interface::removeContent;
    using Interface::removeVoiceContent;
    using Interface::setCurrentMultiNumber;
    using MemoryHolderPtr = EvtSrv_tollan::MemoryHolder*;

    // Configuration files and the favourites file.
    void overwriteConfiguration(_ContType type, bool takeLock);
    void reloadAllConfiguration();
    void reloadConfiguration(_ContType type, std::string const& path);
    void checkConfiguration(_ContType type, std::string const& path);
    void overwriteFavoriteFile();
    void reloadFavoriteFile();
    void overwriteConfig(char const* source, MemoryHolderPtr request, MemoryHolderPtr reply);
    void overwriteFavoriteFile(char const* source, MemoryHolderPtr request, MemoryHolderPtr reply);

    // Lists, names, sizes and numbers.
    _ContSrvResult getContentInfoList(_ContType type, std::vector<_ContentInfo>& list);
    UINT32 getContentId(_ContType type, UINT32 number);
    _ContSrvResult getUnusedSampleVoiceNumber(UINT32& number);
    static bool isSingleContentNumber(UINT32 number);
    static UINT32 getUserBankSize(_ContType type, UINT32 bank);
    static UINT32 getUserProgramNumber(_ContType type, UINT32 bank, UINT32 index);
    _ContSrvResult checkSequencerMemorySize(_ContType type, UINT32 addedKiB);
    static void changeFileExtension(std::string& path, char const* extension);
    // The voice block of song or pattern n (or all of them); false for a number
    // whose block would leave the sequencer voices.
    static bool getContentVoiceRange(_ContType type, UINT32 number, UINT32& first, UINT32& last);
    // Type folder + a data file name; 57 for a name that is not one path component.
    _ContSrvResult getDataFilePath(_ContType type, std::string const& fileName, std::string& path) const;
    // The entries of event 21's reply, then its end mark.
    static void encodeContentsList(EvtSrv_tollan::MemoryHolder& reply, ProjectFile::EntryList const& entries);
    void requestContentsList(char const* source, MemoryHolderPtr request, MemoryHolderPtr reply);
    void requestContentsSize(char const* source, MemoryHolderPtr request, MemoryHolderPtr reply);
    void getSequencerVoiceSum(char const* source, MemoryHolderPtr request, MemoryHolderPtr reply);
    void setCurrentMultiNumber(char const* source, MemoryHolderPtr request, MemoryHolderPtr reply);
    void renameContent(char const* source, MemoryHolderPtr request, MemoryHolderPtr reply);
    void requestKeybankList(char const* source, MemoryHolderPtr request, MemoryHolderPtr reply);

    // Removal.
    _ContSrvResult removeContent(_ContType type, UINT32 number);
    _ContSrvResult removeContentAll(_ContType type, bool flag);
    _ContSrvResult removeVoiceContent(UINT32 first, UINT32 last, bool moveToUndo);
    _ContSrvResult removePerformanceContent(UINT32 first, UINT32 last);
    // Every sample voice of the sequencer, with its data file.
    _ContSrvResult removeSampleVoiceContent();
    void removeContentByMemoryFull(_ContType type, ProjectFile::EntryList const& entries);
    _ContSrvResult removeDataFile(std::string const& relativePath);
    _ContSrvResult removeTemporaryFile(std::string const& folder, bool descend);
    _ContSrvResult removeAllFile(std::string const& folder, bool descend);
    _ContSrvResult removeAll(std::string const& folder);
    void removeContent(char const* source, MemoryHolderPtr request, MemoryHolderPtr reply);

    // The undo folder.
    std::string getUndoFolder(_ContType type) const;
    _ContSrvResult moveToUndoDirectory(_ContType type, UINT32 number);
    _ContSrvResult moveToUndoDirectoryAll(_ContType type);
    // Moves the data files and lists the record; on a failure nothing stays moved or
    // listed and the file system's result is answered.
    _ContSrvResult moveContentToUndoDirectory(_ContType type, _ContentInfo const& info);
    _ContSrvResult restoreUndoDirectory(_ContType type);
    _ContSrvResult clearUndoDirectory(_ContType type);
    void moveContentToUndo(char const* source, MemoryHolderPtr request, MemoryHolderPtr reply);
    void executeUndoContent(char const* source, MemoryHolderPtr request, MemoryHolderPtr reply);
    void destroyUndoContent(char const* source, MemoryHolderPtr request, MemoryHolderPtr reply);

    // Copy.
    _ContSrvResult copyContent(_ContType type, UINT32 source, UINT32 destination, bool moveToUndo);
    _ContSrvResult copyVoiceContent(UINT32 source, UINT32 destination);
    _ContSrvResult copyVoiceContentExchangeWaveformNumber(UINT32 source, UINT32 destination,
                                                          std::map<UINT32, UINT32> const& waveformNumbers,
                                                          bool moveToUndo);
    _ContSrvResult copyWaveformContent(UINT32 source, UINT32 destination);
    _ContSrvResult copySongPatternContent(_ContType type, UINT32 voiceKind, UINT32 source, UINT32 destination);
    _ContSrvResult selectVoiceWave(std::vector<_ContentInfo>& voices, std::vector<_ContentInfo>& waveforms,
                                   UINT32 voiceKind, UINT32 number);
    void copyContent(char const* source, MemoryHolderPtr request, MemoryHolderPtr reply);
    void checkCopyVoiceInMultiStore(char const* source, MemoryHolderPtr request, MemoryHolderPtr reply);
    // ----

protected:
    // Delivery of one event to a client port (every client for EvtPortIndex_Max).
    virtual _ContSrvResult sendEvent(UINT32 clientPortIndex, UINT32 eventType,
                                     EvtSrv_tollan::MemoryHolder& payload);
    // Flushes the file system's buffers before a save's end is told (sync).
    virtual void flushFileSystem();
    // The load job's body; a server without a loader ends the job with an error.
    virtual void load(LoadProjectParameter& job);
    void readFirmwareVersion();

    // ---- request handlers ------------------------------------------------------------
    void cancelLoad(char const* source, EvtSrv_tollan::MemoryHolder* request,
                    EvtSrv_tollan::MemoryHolder* reply);
    void cancelSave(char const* source, EvtSrv_tollan::MemoryHolder* request,
                    EvtSrv_tollan::MemoryHolder* reply);
    void finishSmfSave(char const* source, EvtSrv_tollan::MemoryHolder* request,
                       EvtSrv_tollan::MemoryHolder* reply);
    void finishSmfLoad(char const* source, EvtSrv_tollan::MemoryHolder* request,
                       EvtSrv_tollan::MemoryHolder* reply);
    void setLastSampleVoice(char const* source, EvtSrv_tollan::MemoryHolder* request,
                            EvtSrv_tollan::MemoryHolder* reply);
    void requestLastSampleVoice(char const* source, EvtSrv_tollan::MemoryHolder* request,
                                EvtSrv_tollan::MemoryHolder* reply);
    void requestLoadSaveFlag(char const* source, EvtSrv_tollan::MemoryHolder* request,
                             EvtSrv_tollan::MemoryHolder* reply);
    void restartUsbDriverRequest(char const* source, EvtSrv_tollan::MemoryHolder* request,
                                 EvtSrv_tollan::MemoryHolder* reply);
    // Requests whose handlers this server does not serve yet: reply 15.
    void notServed(char const* source, EvtSrv_tollan::MemoryHolder* request,
                   EvtSrv_tollan::MemoryHolder* reply);

    // Where the contents' data files are looked for (tests point it elsewhere).
    void setWorkFolder(std::string folder) { workFolder_ = std::move(folder); }
    // Cancels a job whether or not it is marked running (container tests).
    void markCancelled(UINT32 jobId) {
        std::lock_guard lock(jobMutex_);
        cancelledJobs_.insert(jobId);
    }

    std::mutex jobMutex_; // guards the running and cancelled sets
    std::set<UINT32> runningJobs_;
    std::set<UINT32> cancelledJobs_;

private:
    std::unique_ptr<StorageRequests> storageRequests_;
    static void* saveLoadThread(void* server);
    void runSaveLoadThread();
    void startSaveLoadThread();
    bool cancelJob(EvtSrv_tollan::MemoryHolder* request, EvtSrv_tollan::MemoryHolder* reply);
    void finishSmf(EvtSrv_tollan::MemoryHolder* request, bool save);
    void forgetJob(UINT32 jobId, UINT32 endValue);
    void removeCreatedFile(std::string const& path);
    UINT32 takeEndValue(UINT32 jobId);

    SINT32 sequencerClientPort_;
    SINT32 modelClientPort_;
    std::atomic<UINT32> jobCounter_{0};
    std::map<UINT32, std::unique_ptr<ProjectFile>> openProjects_;
    std::string contentsFolder_;
    std::string workFolder_;
    std::string storageFolder_;
    std::atomic<UINT32> lastSampleVoice_;
    std::unique_ptr<UtilSrv_tollan::Thread> worker_;
    UtilSrv_tollan::ThreadSynchronization sync_;
    std::deque<std::unique_ptr<Parameter>> jobQueue_; // under sync_
    bool workerStarted_ = false;                      // under sync_
    bool workerStopped_ = false;                      // under sync_
    std::map<UINT32, UINT32> endValues_;              // under jobMutex_: end value of finished jobs
};

} // namespace ContSrv_tollan
