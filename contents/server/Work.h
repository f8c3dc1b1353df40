#pragma once
// The content work area: the client through which the model controller, the
// bulk-dump library and the editor core read and change contents. It reads the
// content model locally, asks the content server for every change that touches
// configuration or data files, and hands the server's notifications to hooks that a
// derived class fills in.
#include "contents/interface/Interface.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace EvtSrv_tollan {
class EventPortManager;
class MemoryHolder;
} // namespace EvtSrv_tollan

namespace ContSrv_tollan {

// A request event the worker sent was taken by its receiver.
inline bool sendSucceeded(EvtSrv_tollan::EventResult r) { return r == EvtSrv_tollan::EvtResult_Done; }

class DataFile;
class WaveformFile;

// Client port names the server knows by name.
inline constexpr char cmsName[] = "Port_CmsWork";
inline constexpr char mmsName[] = "Port_MmsWork";

// The kind of system load a notification reports; passed through unchanged.
using _LoadSystemType = UINT32;

// One keybank of a waveform as the server lists it.
struct _KeybankListElement {
    UINT8 values[6] = {};
    UINT32 words[2] = {};
    bool flags[2] = {};
};

// Top bit of a voice number map value: the value is an index of "PresetVoices".
inline constexpr UINT32 PresetVoiceIndexFlag = 0x80000000u;

// Answer to a server reply that is shorter than its fields.
inline constexpr _ContSrvResult ContSrvResult_ReplyCutShort = ContSrvResult_ShortRead;

class Work : public Interface {
public:
    struct _callback_func_t {
        void (*function)(_ContType type, void* user);
        void* user;
    };

    // The server's notices for a new client (75, 76) arrive while the port is being
    // built. A derived class that overrides the post-load hooks passes
    // holdNotices = true and calls releaseHeldNotices() at the end of its own
    // constructor, so its overrides hear them; otherwise this constructor releases them.
    Work(EvtSrv_tollan::EventPortManager* manager, char const* clientName, bool holdNotices = false);
    ~Work() override;

    using Interface::releaseHeldNotices;

    // Notifications 70 to 80; answers 1 for every event.
    EvtSrv_tollan::EventResult receiveMain(char const* source, UINT32 event,
                                           EvtSrv_tollan::MemoryHolder* payload,
                                           EvtSrv_tollan::MemoryHolder* reply) override;

    // ---- voice number map ------------------------------------------------------------
    void updateVoiceIncrease(UINT32 id, UINT32 number) override;
    void updateVoiceDecrease(UINT32 id) override;
    bool needContentNumber() override;
    // After the server confirmed a voice's removal; ContentNumber_All applies the rule
    // to every voice that is not a preset entry.
    void eraseVoiceMap(UINT32 number);
    // A snapshot, taken under the map's lock.
    std::map<UINT32, UINT32> getVoiceNumberMap() const;
    std::map<UINT32, UINT32> getUserVoiceMap() const;
    // true with the map's value when the number is in the voice number map.
    bool findVoiceNumber(UINT32 number, UINT32& value) const;

    // ---- content resolution --------------------------------------------------------
    // The model part id (or preset table index) of a content, ModelPartId_Void when
    // there is none. May rewrite the number (voice aliases, preset arpeggios); reports
    // the preset table through table when that is not null.
    UINT32 getContentId(_ContType type, UINT32& number, PresetContentsTable** table);

    // ---- hooks of a derived work area --------------------------------------------------
    virtual void postCopyVoiceInMultiStore() {}
    virtual void postLoadSystem(char const* /*path*/, _LoadSystemType /*type*/) {}
    virtual void postLoadSongChain(char const* /*path*/) {}
    virtual void postLoadSongPattern(_LoadSystemType /*type*/) {}
    virtual void postLoadWaveform() {}
    virtual void postLoadArpeggio() {}
    virtual void loadSongFromSmf(UINT32 /*port*/, UINT32 /*jobId*/, char const* /*path*/, UINT32 /*value*/) {}
    virtual void loadPatternFromSmf(UINT32 /*port*/, UINT32 /*jobId*/, char const* /*path*/,
                                    UINT32 /*value1*/, UINT32 /*value2*/) {}
    virtual void saveSongToSmf(UINT32 /*port*/, UINT32 /*jobId*/, char const* /*path*/, UINT32 /*value*/) {}
    virtual void savePatternToSmf(UINT32 /*port*/, UINT32 /*jobId*/, char const* /*path*/, UINT32 /*value1*/,
                                  UINT32 /*value2*/) {}

    // ---- contents-update callbacks -------------------------------------------------------
    void registerCallbackFunction(void (*function)(_ContType, void*), void* user);
    void deregisterCallbackFunction(void* user);

    // ---- plain requests --------------------------------------------------------------
    EvtSrv_tollan::EventResult checkCopyVoiceInMultiStore();
    void finishSmfLoad(UINT32 port, UINT32 jobId, _ContSrvResult result);
    void finishSmfSave(UINT32 port, UINT32 jobId, _ContSrvResult result);
    EvtSrv_tollan::EventResult reflectNetworkSetup();
    bool getLoadSaveFlag();
    _ContSrvResult requestOverWriteConfig(_ContType type);
    _ContSrvResult destroyUndoContent(_ContType type);
    _ContSrvResult executeUndoContent(_ContType type, UINT32 number);
    _ContSrvResult moveContentToUndo(_ContType type, UINT32 number);
    _ContSrvResult setLastSampleVoice(UINT32 number);
    _ContSrvResult getLastSampleVoice(UINT32& number);
    _ContSrvResult getMixingVoiceSumSync(UINT32& sum, UINT32& capacity);
    _ContSrvResult getContentsSize(_ContType type, UINT32& size, UINT32& capacity);
    _ContSrvResult getKeybankList(UINT32 waveformNumber, std::vector<_KeybankListElement>& list);

    // ---- local operations ------------------------------------------------------------------
    void sync() const;
    _ContSrvResult getVersionStrings(std::string& firmware, std::string& kernel, std::string& contents);
    _ContSrvResult getVersionValue(UINT8& value);

    // ---- names, favourites, information, changes -----------------------------------------
    _ContSrvResult getContentName(_ContType type, UINT32 number, std::string& name);
    _ContSrvResult setContentName(_ContType type, UINT32 number, char const* name, bool save);
    _ContSrvResult renameContent(_ContType type, UINT32 number, char const* name, bool flag);
    static _ContSrvResult addCategoryString(std::string& name, UINT32 main1, UINT32 sub1, UINT32 main2,
                                            UINT32 sub2);
    _ContSrvResult setContentFavoriteFlag(_ContType type, UINT32 number, _ContFavoriteFlag flag, bool save);
    _ContSrvResult setContentFavoriteFlag(_ContType type, UINT32 number, bool save);
    _ContSrvResult clearContentFavoriteFlag(_ContType type, UINT32 number, bool save);
    _ContSrvResult getContentInformation(_ContType type, UINT32 number, _ContentInfo& info);
    _ContSrvResult getContentInfoList(_ContType type, std::vector<_ContentInfo>& list);
    _ContSrvResult getPresetContentInfoList(PresetContentsTable& table, std::vector<_ContentInfo>& list);
    _ContSrvResult copyContent(_ContType type, UINT32 source, UINT32 destination);
    _ContSrvResult removeContent(_ContType type, UINT32 number);
    _ContSrvResult setCurrentMultiNumber(_ContType type, UINT32 number);
    UINT32 getUnusedWaveformNumber();
    _ContSrvResult setRelatedWaveformFiles(UINT32 voiceNumber, std::vector<UINT32> const& waveformNumbers,
                                           bool save);

    // ---- data files and backups -----------------------------------------------------------
    _ContSrvResult getDataFilePath(_ContType type, UINT32 number, std::string& path);
    _ContSrvResult createDataFilePathOnStorage(std::string& path);
    // The file belongs to the caller until it hands it back to closeDataFile.
    std::unique_ptr<DataFile> openDataFile(char const* path, UINT32 mode);
    _ContSrvResult closeDataFile(std::unique_ptr<DataFile> file, _ContType type);
    std::unique_ptr<WaveformFile> openWaveformFile(UINT32 waveformNumber, UINT32 mode);
    _ContSrvResult closeWaveformFile(std::unique_ptr<WaveformFile> file);
    _ContSrvResult createBackupDataFile(char const* path);
    _ContSrvResult restoreBackupDataFile(char const* path);
    _ContSrvResult removeBackupDataFile(char const* path);

    // ---- mixing and sample voices --------------------------------------------------------
    _ContSrvResult getMixingVoiceSum(_ContType type, UINT32 number, UINT32& count, UINT32& capacity);
    _ContSrvResult getSampleVoiceSum(_ContType type, UINT32 number, UINT32& count, UINT32& capacity);
    _ContSrvResult getUnusedSampleVoiceNumberList(_ContType type, UINT32 number, std::vector<UINT32>& list);
    _ContSrvResult getUnusedSampleVoiceNumber(_ContType type, UINT32 number, UINT32& index);
    _ContSrvResult getMixingVoiceName(_ContType type, UINT32 number, UINT32 part, std::string& name);
    _ContSrvResult getSampleVoiceName(_ContType type, UINT32 number, UINT32 index, std::string& name);
    _ContSrvResult copyMixingVoice(_ContType sourceType, UINT32 sourceNumber, UINT32 sourcePart,
                                   _ContType destinationType, UINT32 destinationNumber,
                                   UINT32 destinationPart);
    _ContSrvResult copySampleVoice(_ContType sourceType, UINT32 sourceNumber, UINT32 sourceIndex,
                                   _ContType destinationType, UINT32 destinationNumber,
                                   UINT32 destinationIndex);
    _ContSrvResult removeMixingVoice(_ContType type, UINT32 number, UINT32 part);
    _ContSrvResult removeSampleVoice(_ContType type, UINT32 number, UINT32 index);
    _ContSrvResult removeSampleVoice(UINT32 waveformNumber);

    std::string const& getWorkDirectoryName() const { return workDirectory; }
    std::string const& getPresetDirectoryName() const { return presetDirectory; }

    // A voice content number of the three user banks or the drum bank.
    static bool isUserBankVoice(UINT32 number);

protected:
    // One request: the payload's 32-bit fields, and when reply is given the server's
    // answer, rewound. Answers the send result.
    EvtSrv_tollan::EventResult sendRequest(UINT32 event, std::vector<UINT32> const& fields,
                                           EvtSrv_tollan::MemoryHolder* reply);
    // A request answered by one u32 result: the send result, and the result read back
    // in result when the send succeeded (42 for a reply cut short).
    EvtSrv_tollan::EventResult sendRequest(UINT32 event, std::vector<UINT32> const& fields,
                                           _ContSrvResult& result);
    // A request answered by one u32 result: the send result when it is not 1, else
    // the result read back (42 for a reply cut short).
    _ContSrvResult requestResult(UINT32 event, std::vector<UINT32> const& fields);

private:
    enum class VoiceKind { Mixing, Sample };
    struct VoiceKindRules;
    static VoiceKindRules const& rulesOf(VoiceKind kind);

    UINT32 voiceNumberOf(VoiceKind kind, _ContType type, UINT32 number, UINT32 part) const;
    _ContSrvResult getVoiceSum(VoiceKind kind, _ContType type, UINT32 number, UINT32& count,
                               UINT32& capacity);
    _ContSrvResult getVoiceName(VoiceKind kind, _ContType type, UINT32 number, UINT32 part,
                                std::string& name);
    _ContSrvResult copyVoice(VoiceKind kind, _ContType sourceType, UINT32 sourceNumber, UINT32 sourcePart,
                             _ContType destinationType, UINT32 destinationNumber, UINT32 destinationPart);
    _ContSrvResult removeVoice(VoiceKind kind, _ContType type, UINT32 number, UINT32 part);
    _ContSrvResult setFavorite(_ContType type, UINT32 number, _ContFavoriteFlag flag, bool save);
    _ContSrvResult backupPaths(char const* path, std::string& backup) const;
    bool readPresetEntry(PresetContentsTable& table, UINT32 index, _PresetContentInfo& entry);
    void eraseVoiceMapLocked(UINT32 number);
    void fillVoiceNumberMap();
    void dispatchUpdateContents(_ContType type);

    // Guards voiceNumberMap and the interface's user-voice map: the content model's
    // update thread changes them while callers read them. Recursive, because a record
    // this work area adds reaches updateVoiceIncrease on the same thread.
    mutable std::recursive_mutex mapMutex_;
    std::map<UINT32, UINT32> voiceNumberMap;
    std::string workDirectory;
    std::string presetDirectory;
    // Copied under its lock before the callbacks run outside it.
    mutable std::mutex callbackMutex_;
    std::vector<_callback_func_t> callbackList;
};

// The process-wide registry of work areas by event-port manager; what it holds is
// destroyed at process exit, in key order.
class WorkManager {
public:
    static WorkManager& master();
    ~WorkManager();
    // Keeps the work area for the manager; false (nothing kept) when one is there.
    bool registerWork(EvtSrv_tollan::EventPortManager* manager, std::unique_ptr<Work> work);
    Work* find(EvtSrv_tollan::EventPortManager* manager);
    std::unique_ptr<Work> release(EvtSrv_tollan::EventPortManager* manager);

private:
    WorkManager() = default;
    std::mutex mutex_;
    std::map<EvtSrv_tollan::EventPortManager*, std::unique_ptr<Work>> works_;
};

} // namespace ContSrv_tollan
