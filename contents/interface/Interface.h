#pragma once
// The event port through which the content server and its clients reach the
// content model: the server form publishes the port and serves the model, the
// client form connects to it and shares the model. Both offer the records of the
// model, the per-type tables, the voice-number arithmetic, content sizes on disk
// and the voice accounting.
#include "contents/files/ContTypes.h"
#include "contents/interface/ContentsServiceModel.h"
#include "services/events/EventPort.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct stat;

namespace EvtSrv_tollan {
class EventPortManager;
class MemoryHolder;
} // namespace EvtSrv_tollan

namespace ContSrv_tollan {

inline constexpr char SubdirName_Multi[] = "template/";
inline constexpr char SubdirName_Master[] = "master/";
inline constexpr char SubdirName_Performance[] = "performance/";
inline constexpr char SubdirName_Voice[] = "voice/";
inline constexpr char SubdirName_Waveform[] = "waveform/";
inline constexpr char SubdirName_Arpeggio[] = "arpeggio/";
inline constexpr char SubdirName_Pattern[] = "pattern/";
inline constexpr char SubdirName_Song[] = "song/";
inline constexpr char SubdirName_InitialMulti[] = "inittemplate/";
inline constexpr char SubdirName_Backup[] = "backup/";

inline constexpr char ConfigName_Multi[] = "template.cfg";
inline constexpr char ConfigName_Master[] = "master.cfg";
inline constexpr char ConfigName_Performance[] = "performance.cfg";
inline constexpr char ConfigName_Voice[] = "voice.cfg";
inline constexpr char ConfigName_Waveform[] = "waveform.cfg";
inline constexpr char ConfigName_Arpeggio[] = "arpeggio.cfg";
inline constexpr char ConfigName_Pattern[] = "pattern.cfg";
inline constexpr char ConfigName_Song[] = "song.cfg";
inline constexpr char ConfigName_InitialMulti[] = "inittemplate.cfg";
inline constexpr char ConfigName_ClickVoice[] = "click_voice.cfg";

inline constexpr char DataFileExtension_Multi[] = ".mlt";
inline constexpr char DataFileExtension_Master[] = ".mst";
inline constexpr char DataFileExtension_Performance[] = ".pfm";
inline constexpr char DataFileExtension_Voice[] = ".vce";
inline constexpr char DataFileExtension_Waveform[] = ".wfm";
inline constexpr char DataFileExtension_Arpeggio[] = ".arp";
inline constexpr char DataFileExtension_Pattern[] = ".ptn";
inline constexpr char DataFileExtension_Song[] = ".sng";
inline constexpr char DataFileExtension_PatternChain[] = ".pch";
inline constexpr char DataFileExtension_PatternMulti[] = ".pmt";
inline constexpr char DataFileExtension_SongMulti[] = ".smt";
inline constexpr char DataFileExtension_WaveImage[] = ".wim";

inline constexpr char DataFileName_System[] = "system.sys";
inline constexpr char DataFileName_Favorite[] = "favorite.fvt";
inline constexpr char DataFileName_SongChain[] = "songchain.sch";

inline constexpr char PortName_ContentsService[] = "Port_ContentsService";
inline constexpr char ModelName_ContentsService[] = "Model_ContentsService";

inline constexpr UINT32 ModelPartId_Void = 0xFFFFFFFFu;

using _ContFavoriteFlag = UINT32;

class Interface : public EvtSrv_tollan::EventPort {
public:
    enum _VoiceType : UINT32 {
        VoiceType_Any = 0,
        VoiceType_Preset = 1,
        VoiceType_Song = 2,
        VoiceType_Pattern = 3,
        VoiceType_Sequencer = 4,
        VoiceType_Multi = 5,
        VoiceType_PresetSong = 6,
        VoiceType_PresetMulti = 7,
        VoiceType_InitialMulti = 8,
    };

    // Client form: connects to the content server's port under clientName. With
    // holdUntilBuilt, notices the server sends while this port is being built are
    // held, and a derived class hears them when it calls releaseHeldNotices() at
    // the end of its constructor (during construction only this base would).
    Interface(EvtSrv_tollan::EventPortManager* manager, bool watchVoices, char const* clientName,
              bool holdUntilBuilt = false);
    // Server form: capacities of the seven user tables in size-table order.
    Interface(EvtSrv_tollan::EventPortManager* manager, UINT32 multiTemplates, UINT32 masters,
              UINT32 performances, UINT32 waveforms, UINT32 arpeggios, UINT32 patterns, UINT32 songs,
              char const* presetDirectory, bool local);
    ~Interface() override;

    void receiveConnection(char const* clientName, EvtSrv_tollan::MemoryHolder* reply) override;

protected:
    void releaseHeldNotices();

public:

    // ---- tables of the content types --------------------------------------------
    static char const* getSubDirectoryName(_ContType type);
    static char const* getConfigurationName(_ContType type);
    static char const* getDataFileExtension(_ContType type);
    static char const* getEmptyContnetName(_ContType type, UINT32 number);

    virtual _ContSrvResult createDataFilename(_ContType type, UINT32 number, std::string& fileName);
    virtual UINT32 getContentNumberFromFilename(_ContType type, char const* fileName);
    // Hooks of the voice watchers and of the connection.
    virtual void updateVoiceIncrease(UINT32 id, UINT32 contentNumber);
    virtual void updateVoiceDecrease(UINT32 id);
    virtual bool needContentNumber();
    virtual void setClientPortIndex(UINT32 index, char const* clientName);

    static UINT32 getContentsCapacity(_ContType type);
    static UINT32 getMixingVoiceCapacity(_ContType type);
    static UINT32 getSampleVoiceCapacity(_ContType type);

    UINT32 getMixingVoiceNumber(_ContType type, UINT32 number, UINT32 part) const;
    UINT32 getSampleVoiceNumber(_ContType type, UINT32 number, UINT32 index) const;
    static void getVoiceContentNumberLimit(_VoiceType type, UINT32 number, UINT32& lowest, UINT32& highest);
    UINT32 getVoiceContentNumber(UINT32 number) const;

    _ContSrvResult setCurrentMultiNumber(UINT32 n);
    _ContSrvResult setCurrentSongNumber(UINT32 n);
    _ContSrvResult setCurrentPatternNumber(UINT32 n);
    _ContSrvResult setCurrentPresetSongNumber(UINT32 n);
    _ContSrvResult setCurrentPresetMultiNumber(UINT32 n);
    _ContSrvResult setCurrentInitialMultiNumber(UINT32 n);

    // ---- versions and directories -------------------------------------------
    _ContSrvResult setContentsVersion(char const* text);
    _ContSrvResult getContentsVersion(std::string& text);
    _ContSrvResult setFirmwareVersion(char const* text);
    _ContSrvResult getFirmwareVersion(std::string& text);
    _ContSrvResult setKernelVersion(char const* text);
    _ContSrvResult getKernelVersion(std::string& text);
    _ContSrvResult setWorkDirectory(char const* text);
    _ContSrvResult getWorkDirectory(std::string& text);
    _ContSrvResult setPresetDirectory(char const* text);
    _ContSrvResult getPresetDirectory(std::string& text);
    _ContSrvResult setStorageDirectory(char const* text);
    _ContSrvResult getStorageDirectory(std::string& text);
    _ContSrvResult setIdentifyVersion(UINT8 version);
    _ContSrvResult getIdentifyVersion(UINT8& version);
    _ContSrvResult setMessageId(UINT16 id);

    // ---- content records -------------------------------------------------------
    _ContSrvResult getContentInformation(_ContType type, UINT32 number, _ContentInfo& info,
                                         bool includeUnused);
    _ContSrvResult getContentName(_ContType type, UINT32 number, std::string& name, bool includeUnused);
    _ContSrvResult getFilename(_ContType type, UINT32 number, std::string& path);
    _ContSrvResult getContentNumber(_ContType type, UINT32 number, UINT32& contentNumber);
    _ContSrvResult setContentName(_ContType type, UINT32 number, char const* name);
    _ContSrvResult setContentFavoriteFlag(_ContType type, UINT32 number, _ContFavoriteFlag flag);
    _ContSrvResult setRelatedFiles(_ContType type, UINT32 number, std::vector<std::string> const& files);

    UINT32 getContentId(_ContType type, UINT32 number);
    UINT32 getUnusedContentNumber(UserContentsTable& table, UINT32 start);
    // The number (user tables) or voice id (voices) that now holds the record, or
    // ModelPartId_Void with the reason in result.
    virtual UINT32 addContentInformation(_ContType type, _ContentInfo& info, _ContSrvResult& result);
    _ContSrvResult setContentInformation(_ContType type, Content& node, _ContentInfo& info);
    _ContSrvResult setRelatedFiles(Content& node, std::vector<std::string> const& files);
    _ContSrvResult getRelatedFiles(Content& node, std::vector<std::string>& files);
    _ContSrvResult removeRelatedFiles(Content& node);
    _ContSrvResult removeContent(_ContType type, UINT32 number);
    _ContSrvResult removeContentFromModel(UserContentsTable& table, UINT32 number, char const* emptyName);
    _ContSrvResult removeContentFromModel(ContentVector& voices, UINT32 id);
    _ContSrvResult removeVoiceContent(Content& voice);
    // The voice with that id (as the vector's own look-up finds it), or null.
    static Content* voiceById(ContentVector& voices, UINT32 id);
    // Each voice with its id, in the vector's order, from one walk over its children.
    static std::vector<std::pair<UINT32, Content*>> voicesOf(ContentVector& voices);
    void getContentInfoList(UserContentsTable& table, std::vector<_ContentInfo>& list, bool includeUnused,
                            UINT32 start);
    void getContentInfoList(ContentVector& voices, std::vector<_ContentInfo>& list);
    UINT32 addSongPatternInformation(_ContentInfo const& info);

    // ---- sizes on disk, in KiB (512-byte blocks) -----------------------------
    UINT32 getAlignmentFileSize(struct stat const& status) const;
    UINT32 getFileSize(char const* path);
    UINT32 getContentSize(_ContType type, std::string& path);
    UINT32 getContentsFileSize(char const* directory);
    UINT32 getFixedDataFileSize(_ContType type, std::string const& directory);
    UINT32 getContentsSize(_ContType type, std::string const& directory);
    static UINT32 getPresetContentsSize(std::string const& path);

    // ---- voice accounting -----------------------------------------------------
    _ContSrvResult getSampleVoiceContainer(_ContType type, UINT32 number, std::set<UINT32>& used);
    _ContSrvResult getSequencerVoiceSum(UINT32& mixing, UINT32& sample, UINT32 excluded);
    _ContSrvResult getSequencerVoiceSum(UINT32& mixing, UINT32& sample, _ContType type, UINT32 number);
    _ContSrvResult getUnusedSampleVoiceNumber(_ContType type, UINT32 number, std::vector<UINT32>& free);
    void getVoiceInfoList(ContentVector& voices, std::vector<_ContentInfo>& list);
    void getSampleVoiceInfoList(ContentVector& voices, std::vector<_ContentInfo>& list);

    // ---- state -----------------------------------------------------------------
    ContentsServiceModel* getModel() const { return model; }
    _ContentsSizeTable const& getContentsSizeTable() const { return contentsSizeTable; }
    bool isServerForm() const { return isServer; }
    bool isSizeByBlocks() const { return sizeByBlocks; }
    std::map<UINT32, UINT32> const& getPresetVoiceIds() const { return presetVoiceIds; }

    // Writes each string with its length, then an empty string as the end mark.
    static void encodeStringList(EvtSrv_tollan::MemoryHolder& holder, std::vector<std::string> const& list);
    // Replaces the first occurrence of from by to; 15 when from does not occur.
    static _ContSrvResult exchangeExtension(std::string& text, char const* from, char const* to);

protected:
    // The record addressed by type and number (voice id for type 4), or null with 39.
    Content* addressContent(_ContType type, UINT32 number);
    _ContSrvResult readContent(Content& node, _ContentInfo& info);
    _ContSrvResult setVoiceOffsets(UINT32 p, UINT32 mixingBase, UINT32 sampleBase);
    _ContSrvResult setText(ModelSrv_tollan::ModelPart& leaf, char const* text, UINT32 limit,
                           bool force = false);
    _ContSrvResult getText(ModelSrv_tollan::ModelPart& leaf, std::string& text, UINT32 size);
    _ContSrvResult countSequencerVoices(UINT32 first, UINT32 last, UINT32 excluded, UINT32& mixing,
                                        UINT32& sample);

    ContentsServiceModel* model = nullptr;
    _ContentsSizeTable contentsSizeTable{};
    bool isServer = false;
    bool sizeByBlocks = false;
    VoiceContentUpdater* voiceUpdater = nullptr; // owned by the subscription to UserVoices
    std::map<UINT32, UINT32> presetVoiceIds;
};

} // namespace ContSrv_tollan
