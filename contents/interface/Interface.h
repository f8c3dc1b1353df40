#pragma once
// What the content server and its clients agree on about content types: directories,
// configuration files, data-file names, empty-content names, capacities and the
// arithmetic of voice content numbers.
#include "contents/files/ContTypes.h"

#include <array>
#include <string>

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

inline constexpr UINT32 ModelPartId_Void = 0xFFFFFFFFu;

// Capacities of the user tables (0 to 6) and sizes of the preset tables (7 to 14).
using _ContentsSizeTable = std::array<UINT32, 15>;

// The two voice offsets the content model keeps: element 0 for the mixing voices,
// element 1 for the sample voices of the current multi, song or pattern.
class VoiceOffsetLeaves {
public:
    virtual ~VoiceOffsetLeaves() = default;
    virtual UINT32 getVoiceOffset(UINT32 element) const = 0;
    virtual void setVoiceOffset(UINT32 element, UINT32 value) = 0;
};

class Interface {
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

    Interface();
    // Entries 0 to 6 of the size table: the user capacities.
    explicit Interface(std::array<UINT32, 7> const& userCapacities);
    virtual ~Interface();
    Interface(Interface const&) = delete;
    Interface& operator=(Interface const&) = delete;

    static char const* getSubDirectoryName(_ContType type);
    static char const* getConfigurationName(_ContType type);
    static char const* getDataFileExtension(_ContType type);
    static char const* getEmptyContnetName(_ContType type, UINT32 number);

    virtual _ContSrvResult createDataFilename(_ContType type, UINT32 number, std::string& fileName);
    virtual UINT32 getContentNumberFromFilename(_ContType type, char const* fileName);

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

    // Adds a record to the content model; the number (or voice id) that now holds it,
    // or ModelPartId_Void. Without a content model nothing is added (result 39).
    virtual UINT32 addContentInformation(_ContType type, _ContentInfo& info, _ContSrvResult& result);

    // The voice offsets of the content model; not owned, null without a model.
    void attachVoiceOffsets(VoiceOffsetLeaves* leaves) { voiceOffsets_ = leaves; }
    _ContentsSizeTable const& getContentsSizeTable() const { return contentsSizeTable; }

protected:
    _ContSrvResult setVoiceOffsets(UINT32 p, UINT32 mixingBase, UINT32 sampleBase);

    _ContentsSizeTable contentsSizeTable{};
    VoiceOffsetLeaves* voiceOffsets_ = nullptr;
};

} // namespace ContSrv_tollan
