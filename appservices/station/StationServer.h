#pragma once
// The station's content server: the content server with its hooks filled in. The
// family's contents are converted through the content converter and their project
// files read by the family reader; network shares, storage capacity, file lists,
// sample-file loads and saves and the drivers are the station's own facilities.
// Every program the station runs gets an argument vector, never a command text.
#include "appservices/reader/NeblaCategoryConversion.h"
#include "contents/server/Server.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace UtilSrv_tollan {
class ApplicationManager;
}

namespace ContSrv_tollan {

class ContentConverter;
class GenericWaveSaveLoader;
class NetBrowser;

// Project extensions of the family's earlier instruments.
inline constexpr char ProjectExtension_NeblaKvAll[] = ".K7A";
inline constexpr char ProjectExtension_NeblaKvVoice[] = ".K7V";
inline constexpr char ProjectExtension_NeblaKvWaveform[] = ".K7W";
inline constexpr char ProjectExtension_NeblaKvArpeggio[] = ".K7G";
inline constexpr char ProjectExtension_NeblaKvPattern[] = ".K7P";
inline constexpr char ProjectExtension_NeblaKvSong[] = ".K7S";
inline constexpr char ProjectExtension_NeblaKvVoiceEditor[] = ".K7E";
inline constexpr char ProjectExtension_NeblaJqAll[] = ".J7A";

class StationServer : public Server {
public:
    static constexpr char WaveMemoryDevice[] = "/dev/wmd";
    static constexpr char NetworkDriverDevice[] = "/dev/vnet/control";
    static constexpr char FactoryWaveImageName[] = "nebla_kv.bin";
    static constexpr UINT32 FactoryWaveImagePieceSize = 1024;
    static constexpr UINT32 FactoryWaveImageReportStep = 0x100000;
    static constexpr UINT32 WaveMemorySize = 0x40000000u;
    static constexpr UINT32 LoadProgressScale = 950;
    static constexpr UINT32 SaveProgressScale = 900;
    // A line of df's output: at most this many bytes less one.
    static constexpr UINT32 DfLineSize = 256;

    static constexpr _ContSrvResult Result_NoWaveform = 32;
    static constexpr _ContSrvResult Result_MountFailed = 47;
    static constexpr _ContSrvResult Result_MakeDirectory = 49;

    // Opens a driver's device file with the flags given; -1 for no device.
    using DeviceOpener = std::function<int(char const* path, int flags)>;

    // Where the station's programs are and where its temporary files go; tests put
    // stand-ins in their place.
    struct Settings {
        std::string mountProgram = "/bin/mount";
        std::string unmountProgram = "/bin/umount";
        std::string dfProgram = "/bin/df";
        std::string usbRestartScript = "/usr/bin/velkor/restart_usbdrv.sh";
        std::string browseScript;      // empty: the browser's own
        std::string netProgram;        // empty: the browser's own
        std::string temporaryFolder;   // empty: the server's current contents folder
        DeviceOpener openDevice;       // empty: noDevice
    };

    // The drivers of the wave memory and the network are not part of this platform:
    // the stand-in answers "no device" for every path.
    static int noDevice(char const* path, int flags);

    StationServer(EvtSrv_tollan::EventPortManager* manager, UINT32 multiTemplates, UINT32 masters,
                  UINT32 performances, UINT32 waveforms, UINT32 arpeggios, UINT32 patterns, UINT32 songs,
                  char const* presetDirectory, char const* userDirectory, bool startLocal, bool loadWaveImage);
    StationServer(EvtSrv_tollan::EventPortManager* manager, UINT32 multiTemplates, UINT32 masters,
                  UINT32 performances, UINT32 waveforms, UINT32 arpeggios, UINT32 patterns, UINT32 songs,
                  char const* presetDirectory, char const* userDirectory, bool startLocal, bool loadWaveImage,
                  Settings settings);
    ~StationServer() override;

    // ---- naming and conversion ------------------------------------------------------
    _ContSrvResult createDataFilename(_ContType type, UINT32 number, std::string& fileName) override;
    UINT32 getContentNumberFromFilename(_ContType type, char const* fileName) override;
    _ContSrvResult convertFromNeblaJQ(_ContType type, Data& source, Data& destination) override;
    _ContSrvResult convertFromNeblaKV(_ContType type, Data& source, Data& destination) override;
    _ContSrvResult convertFromNeblaKVWaveform(Data& source, WaveformData& destination) override;
    _ContSrvResult exchangeWaveformNumber(Data& voice, std::map<UINT32, UINT32> const& waveformNumbers) override;
    _ContSrvResult exchangeVoiceName(Data& voice, char const* name) override;
    bool isUserVoiceInPerformance(Data& performance) override;
    std::unique_ptr<ProjectFile> createProjectFile(char const* path, UINT32 mode, UINT32 jobId,
                                                   _ContSrvResult& result) override;

    // ---- wave information and wave memory -------------------------------------------
    _ContSrvResult setWaveInfoToKeybank(WaveformData& waveform,
                                        std::vector<ProjectFile::_WaveInfo> const& waveInfos) override;
    _ContSrvResult getWaveInfoFromKeybank(WaveformData& waveform,
                                          std::vector<ProjectFile::_WaveInfo>& waveInfos) override;
    _ContSrvResult sendWaveImageToMemory(UINT8 const* block, UINT32 blockLength, UINT32 waveId,
                                         UINT32 offsetInWave) override;
    _ContSrvResult receiveWaveImageFromMemory(UINT8* block, UINT32 blockLength, UINT32 waveId,
                                              UINT32 offsetInWave) override;
    UINT32 getDimmSize() override;
    UINT32 getUnusedDimmSize() override;
    void clearDimm() override;
    UINT32 getWaveId(UINT32 byteCount) override;
    UINT32 getWaveAddress(UINT32 waveId) override;
    UINT32 getWaveSize(UINT32 waveId) override;
    void releaseWaveId(UINT32 waveId) override;

    // ---- shares, storage and file lists ---------------------------------------------
    _ContSrvResult mountSharedDirectory(char const* host, char const* share, char const* storage,
                                        char const* user, char const* password) override;
    _ContSrvResult remountSharedDirectory(char const* path) override;
    _ContSrvResult unmountSharedDirectory(char const* host, char const* share, char const* storage) override;
    _ContSrvResult getHostList(std::vector<std::string>& hosts) override;
    _ContSrvResult getSharedDirectoryList(char const* host, char const* user, char const* password,
                                          std::vector<std::string>& shares) override;
    _ContSrvResult getStorageDeviceCapacity(char const* path, UINT32& total, UINT32& used) override;
    _ContSrvResult encodeFileListElement(EvtSrv_tollan::MemoryHolder& payload, std::string const& folder,
                                         char const* name) override;
    // 0 to go on with the next line; otherwise the result (1: size and used found).
    virtual _ContSrvResult takeoutSizeFromDfCommandResult(char const* line, char const* path, UINT32& total,
                                                          UINT32& used);

    // ---- sample files ------------------------------------------------------------------
    _ContSrvResult loadWaveImage(UINT32 clientPortIndex, GenericWaveFile& file, UINT32 firstWaveId,
                                 UINT32 secondWaveId, UINT32 waveformNumber, UINT32 key, UINT32 unused) override;
    _ContSrvResult saveWaveImage(UINT32 clientPortIndex, GenericWaveFile& file, UINT32 waveformNumber,
                                 UINT32 keybankNumber, UINT32& progress) override;
    // `number` is set when a new sample voice is taken (ContentNumber_Unused).
    virtual _ContSrvResult getSampleVoiceFileName(UINT32 unused, UINT32& number, std::string& fileName);
    _ContSrvResult createKeybankFromWaveFile(GenericWaveFile const& file, UINT32 firstWaveId, UINT32 secondWaveId,
                                             WaveformData& waveform, UINT32 key);
    // 27 for a keybank index the record does not hold (properties then unset).
    _ContSrvResult getWaveFileInfoFromKeybank(GenericWaveFile& file, WaveformData& waveform, UINT32 keybankNumber,
                                              UINT32& firstWaveId, UINT32& secondWaveId);

    // ---- drivers ---------------------------------------------------------------------
    _ContSrvResult restartUsbDriver() override;
    _ContSrvResult initializeVNetDriver() override;

    // The file-list kind of a family project file by its name (0 for none).
    static UINT32 getFamilyFileKind(char const* name);
    // A host, share, user or folder name that can go to a program: not empty, no
    // leading "-", no line end.
    static bool isAcceptableName(char const* text);

    NetBrowser* getBrowser() const { return browser_.get(); }
    ContentConverter* getConverter() const { return converter_.get(); }
    int getWaveMemoryDevice() const { return waveMemoryDevice_; }
    int getNetworkDriverDevice() const { return networkDriverDevice_; }
    Settings const& getSettings() const { return settings_; }
    std::string const& getPresetDirectory() const { return presetDirectory_; }
    NeblaCategoryConversion const& getCategoryConversion() const { return categories_; }

    // The converter's category answers, as the family reader asks for them.
    class ConverterCategories : public NeblaCategoryConversion {
    public:
        UINT16 getVoiceCategory(UINT8 main, UINT8 sub) const override;
        UINT16 getPerformanceCategory(UINT8 category) const override;
    };

    // Sends the factory wave image of the preset folder to the wave memory.
    void loadFactoryWaveImage();

protected:
    // Inside the server's contents folder (after "." and ".." are applied).
    bool isInsideStationFolder(std::string const& path) const;
    std::string const& temporaryFolder() const { return temporaryFolder_; }

private:
    _ContSrvResult convertWithConverter(_ContType type, Data& source, Data& destination);
    _ContSrvResult createWaveform(GenericWaveFile const& file, UINT32& number);
    void removeCreatedWaveform(UINT32 number, std::string const& dataPath);
    _ContSrvResult mountPointOf(char const* host, char const* share, char const* storage, char const* user,
                                std::string& mountPoint) const;
    _ContSrvResult runMount(std::string const& host, std::string const& share, std::string const& mountPoint,
                            std::string const& user, std::string const& password);
    void runUnmount(std::string const& mountPoint);

    Settings settings_;
    std::string presetDirectory_;
    std::string temporaryFolder_;
    ConverterCategories categories_;
    std::mutex converterMutex_; // the converter does one conversion at a time
    std::unique_ptr<ContentConverter> converter_;
    std::unique_ptr<NetBrowser> browser_;
    std::unique_ptr<GenericWaveSaveLoader> waveLoader_;
    int waveMemoryDevice_ = -1;
    int networkDriverDevice_ = -1;
};

} // namespace ContSrv_tollan

// The launcher's entry points: the server built from the arguments and the
// environment, and its end.
extern "C" {
__attribute__((visibility("default"))) void* libvkrappcs_init(int argc, char** argv,
                                                               UtilSrv_tollan::ApplicationManager* manager);
__attribute__((visibility("default"))) void libvkrappcs_fin(void* server);
}
