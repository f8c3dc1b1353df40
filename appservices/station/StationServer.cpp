/*
 * Extends the content server with the station's own parts: a converter and reader for family
 * projects, a network browser, a wave loader and two device descriptors. A family file enters
 * through createProjectFile, and its contents pass through the convert functions, which share one
 * converter behind converterMutex_. Waveforms are then tied to the wave memory by copying ids and
 * addresses between keybanks and flat lists. Two C functions at the end create and delete the
 * server for a launcher.
 */
#include "appservices/station/StationServer.h"

#include "appservices/converter/ContentConverter.h"
#include "appservices/reader/NeblaContTypes.h"
#include "appservices/reader/NeblaProjectFile.h"
#include "appservices/station/GenericWaveSaveLoader.h"
#include "appservices/station/SambaBrowser.h"
#include "appservices/station/StationUtility.h"
#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "services/events/UDebug.h"
#include "services/utilsrv/ApplicationManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace ContSrv_tollan {

namespace {

// Each row has room for four characters and the terminating zero. The texts must be upper case,
// because they are compared with an ending that lastFourUpper has converted.
constexpr char FamilyExtensions[][5] = {
    ".J7A", ".K7A", ".K7V", ".K7W", ".K7G", ".K7P", ".K7S", ".K7E",
};
static_assert(sizeof FamilyExtensions / sizeof FamilyExtensions[0] == 8, "eight family project extensions");

// Upper-cased last four characters of a name; false for a shorter name.
bool lastFourUpper(char const* name, char (&out)[5]) {
    if (!name) return false;
    std::size_t n = std::strlen(name);
    // Shorter names are turned down before the subtraction below, which would otherwise wrap
    // around. "demo.k7a" gives ".K7A", "k7a" gives false, and a bare ".k7a" is just long enough.
    if (n < 4) return false;
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[n - 4 + i])));
    out[4] = 0;
    return true;
}

bool isFamilyProjectName(char const* path) {
    char ending[5];
    if (!lastFourUpper(path, ending)) return false;
    for (auto const& extension : FamilyExtensions)
        if (!std::strcmp(ending, extension)) return true;
    return false;
}

// Family drum, mixing and sample voices are named and stored as voices.
_ContType namingType(_ContType type) {
    UINT32 t = type;
    // A range test, so it relies on the order of the type values: whatever is numbered from
    // ContType_DrumVoice to ContType_SongSampleVoice is treated as a voice.
    return t >= ContType_DrumVoice && t <= ContType_SongSampleVoice ? ContType_Voice : type;
}

// The converter's system model: one audio-input part, one micro tuning, three quick
// set-ups.
constexpr CMA_tollan::SystemModelSpec ConverterSystemSpec{1, 1, 1, 3};

// O_CLOEXEC keeps the device descriptors out of the programs that the browser starts, and O_NOCTTY
// keeps a terminal device from becoming the controlling terminal of this process.
constexpr int DeviceOpenFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY;

} // namespace

// ---- category answers for the family reader --------------------------------------

UINT16 StationServer::ConverterCategories::getVoiceCategory(UINT8 main, UINT8 sub) const {
    return ContentConverter::getVoiceCategory(main, sub);
}

UINT16 StationServer::ConverterCategories::getPerformanceCategory(UINT8 category) const {
    return ContentConverter::getPerformanceCategory(category);
}

// ---- construction --------------------------------------------------------------------

int StationServer::noDevice(char const*, int) { return -1; }

StationServer::StationServer(EvtSrv_tollan::EventPortManager* manager, UINT32 multiTemplates, UINT32 masters,
                             UINT32 performances, UINT32 waveforms, UINT32 arpeggios, UINT32 patterns,
                             UINT32 songs, char const* presetDirectory, char const* userDirectory, bool startLocal,
                             bool loadWaveImage)
    : StationServer(manager, multiTemplates, masters, performances, waveforms, arpeggios, patterns, songs,
                    presetDirectory, userDirectory, startLocal, loadWaveImage, Settings()) {}

// The order in the body matters. The temporary folder is settled before the browser receives it,
// the device opener is filled in before it is called, and the factory image comes last, when the
// other members exist. A null preset directory is stored as an empty text, since a std::string
// must not be built from a null pointer.
StationServer::StationServer(EvtSrv_tollan::EventPortManager* manager, UINT32 multiTemplates, UINT32 masters,
                             UINT32 performances, UINT32 waveforms, UINT32 arpeggios, UINT32 patterns,
                             UINT32 songs, char const* presetDirectory, char const* userDirectory, bool startLocal,
                             bool loadWaveImage, Settings settings)
    : Server(manager, multiTemplates, masters, performances, waveforms, arpeggios, patterns, songs,
             presetDirectory, userDirectory, startLocal),
      settings_(std::move(settings)), presetDirectory_(presetDirectory ? presetDirectory : "") {
    temporaryFolder_ = settings_.temporaryFolder.empty() ? getWorkFolder() : settings_.temporaryFolder;
    // Without an opener from the settings, noDevice answers -1 for both devices, which the
    // destructor takes as nothing to close.
    if (!settings_.openDevice) settings_.openDevice = &StationServer::noDevice;

    converter_ = std::make_unique<ContentConverter>(manager, ConverterSystemSpec);
    browser_ = std::make_unique<SambaBrowser>(
        settings_.browseScript.empty() ? std::string(SambaBrowser::DefaultBrowseScript) : settings_.browseScript,
        settings_.netProgram.empty() ? std::string(SambaBrowser::DefaultNetProgram) : settings_.netProgram,
        temporaryFolder_);
    waveLoader_ = std::make_unique<GenericWaveSaveLoader>(*this);

    // Nothing is written to either device here, so neither is opened for writing.
    waveMemoryDevice_ = settings_.openDevice(WaveMemoryDevice, DeviceOpenFlags);
    networkDriverDevice_ = settings_.openDevice(NetworkDriverDevice, DeviceOpenFlags);

    if (loadWaveImage) loadFactoryWaveImage();
}

StationServer::~StationServer() {
    // No queued job may reach the members below once they start to go.
    stopSaveLoadThread();
    // The loader was given a reference to this server, so it goes first, while the server's
    // members still exist. The base class is destroyed only after this body has finished.
    waveLoader_.reset();
    browser_.reset();
    converter_.reset();
    if (waveMemoryDevice_ >= 0) ::close(waveMemoryDevice_);
    if (networkDriverDevice_ >= 0) ::close(networkDriverDevice_);
    waveMemoryDevice_ = networkDriverDevice_ = -1;
}

// Runs inside the constructor, so the calls made from here reach this class's own functions and
// not an override in a derived class. A file that is missing or empty is passed over silently, and
// construction goes on. With an empty preset directory the bare file name is opened, relative to
// the working directory.
void StationServer::loadFactoryWaveImage() {
    std::string path = presetDirectory_;
    if (!path.empty() && path.back() != '/') path += '/';
    path += FactoryWaveImageName;
    File image(path.c_str(), OpenMode_Read);
    if (!image.isOpen()) return;
    UINT32 size = image.getSize();
    if (size == 0) return;
    UINT32 waveId = getWaveId(size);
    std::printf("start to load wave image!!!\n");
    std::vector<UINT8> piece(FactoryWaveImagePieceSize);
    for (UINT32 offset = 0; offset < size;) {
        // Reports only when a piece begins exactly on a multiple of the report step, so the step
        // has to be a multiple of the piece size for a line at each step.
        if (offset % FactoryWaveImageReportStep == 0)
            std::printf("loaded %d[MB].\n", static_cast<int>(offset / FactoryWaveImageReportStep));
        // The last piece may be shorter: an image of 10 bytes in pieces of 4 would go over as 4, 4
        // and 2. The subtraction cannot wrap, as the loop runs only while offset is below size.
        UINT32 length = std::min(FactoryWaveImagePieceSize, size - offset);
        if (image.fread(piece.data(), 1, length) != length) {
            UDEBUG_LOCATION();
            UDebug::dumpError("StationServer::loadFactoryWaveImage:: short read. / offset [%u]\n", offset);
            break;
        }
        _ContSrvResult r = sendWaveImageToMemory(piece.data(), length, waveId, offset);
        if (r != ContSrvResult_Success) {
            UDEBUG_LOCATION();
            UDebug::dumpError("StationServer::loadFactoryWaveImage:: wave memory refused. / offset [%u] result [%u]\n",
                              offset, r);
            break;
        }
        offset += length;
    }
    // Also reached after a break above, so this message marks the end of the loop; a piece that
    // failed has been reported separately.
    std::printf("finish to load wave image!!!\n");
    std::fflush(stdout);
}

// ---- naming and conversion -----------------------------------------------------------

_ContSrvResult StationServer::createDataFilename(_ContType type, UINT32 number, std::string& fileName) {
    // The same type mapping is used here and in getContentNumberFromFilename. Changing one without
    // the other would produce names whose numbers can no longer be read back.
    return Server::createDataFilename(namingType(type), number, fileName);
}

UINT32 StationServer::getContentNumberFromFilename(_ContType type, char const* fileName) {
    return Server::getContentNumberFromFilename(namingType(type), fileName);
}

// Takes no lock itself; the caller must hold converterMutex_, since several branches work on the
// shared converter object. The types that share a branch differ in where they are used, not in how
// they are converted. An unknown type is logged and answered with OutOfRange.
_ContSrvResult StationServer::convertWithConverter(_ContType type, Data& source, Data& destination) {
    ContentConverter& c = *converter_;
    switch (static_cast<UINT32>(type)) {
    case ContType_DrumVoice: return c.convertDrumVoice(source, destination);
    case ContType_MixingVoice:
    case ContType_Voice: return c.convertNormalVoice(source, destination);
    case ContType_PatternSampleVoice:
    case ContType_SongSampleVoice: return c.convertSampleVoice(source, destination);
    case ContType_Multi:
    case ContType_PatternMulti:
    case ContType_SongMulti: return c.convertMulti(source, destination);
    case ContType_Performance: return c.convertPerformance(source, destination);
    case ContType_Arpeggio: return ContentConverter::convertArpeggio(source, destination);
    case ContType_Pattern: return ContentConverter::convertPattern(source, destination);
    case ContType_Song: return ContentConverter::convertSong(source, destination);
    case ContType_System: return c.convertSystemForKv(source, destination);
    case ContType_SongChain: {
        // Taken over as it is.
        UINT32 size = source.getSize();
        destination.seek(0, 2);
        // An empty source writes nothing and still counts as success; a write that stores fewer
        // bytes than asked is a failure.
        if (size && destination.write(source.getPointer(), size) != size) return ContSrvResult_WriteRefused;
        return ContSrvResult_Success;
    }
    // Success with the destination left as it was, so a project holding these types does not fail
    // because of them.
    case ContType_Master:
    case ContType_PatternChain: return ContSrvResult_Success; // nothing of these is taken
    default:
        UDEBUG_LOCATION();
        UDebug::dumpError("StationServer::convertFromNeblaKV:: no conversion for the type. / [%u]\n",
                          static_cast<UINT32>(type));
        return ContSrvResult_OutOfRange;
    }
}

_ContSrvResult StationServer::convertFromNeblaKV(_ContType type, Data& source, Data& destination) {
    // The same result stands for a missing converter and for an unknown type; only the latter
    // leaves a log entry.
    if (!converter_) return ContSrvResult_OutOfRange;
    _ContSrvResult r;
    {
        std::lock_guard lock(converterMutex_);
        r = convertWithConverter(type, source, destination);
    }
    // Done after a failed conversion as well, so the caller finds the position at the start in
    // either case. The lock is already released, as it guards the converter and not the caller's
    // data.
    destination.rewind();
    return r;
}

_ContSrvResult StationServer::convertFromNeblaJQ(_ContType type, Data& source, Data& destination) {
    if (!converter_) return ContSrvResult_OutOfRange;
    // System data is the one type with a conversion of its own here. The hand-over happens before
    // the lock is taken, because convertFromNeblaKV locks the same mutex and would otherwise lock
    // it twice on one thread.
    if (type != ContType_System) return convertFromNeblaKV(type, source, destination);
    _ContSrvResult r;
    {
        std::lock_guard lock(converterMutex_);
        r = converter_->convertSystemForJq(source, destination);
    }
    destination.rewind();
    return r;
}

_ContSrvResult StationServer::convertFromNeblaKVWaveform(Data& source, WaveformData& destination) {
    if (!converter_) return ContSrvResult_OutOfRange;
    std::lock_guard lock(converterMutex_);
    return converter_->convertWaveform(source, destination);
}

_ContSrvResult StationServer::exchangeWaveformNumber(Data& voice, std::map<UINT32, UINT32> const& waveformNumbers) {
    // With nothing to exchange the voice is right as it stands, so this succeeds even without a
    // converter and without waiting for the lock.
    if (waveformNumbers.empty()) return ContSrvResult_Success;
    if (!converter_) return ContSrvResult_OutOfRange;
    std::lock_guard lock(converterMutex_);
    return converter_->exchangeWaveformNumber(voice, waveformNumbers);
}

_ContSrvResult StationServer::exchangeVoiceName(Data& voice, char const* name) {
    if (!name || !converter_) return ContSrvResult_OutOfRange;
    std::lock_guard lock(converterMutex_);
    return converter_->exchangeVoiceName(voice, name);
}

bool StationServer::isUserVoiceInPerformance(Data& performance) {
    if (!converter_) return false;
    std::lock_guard lock(converterMutex_);
    return converter_->isUserVoiceInPerformance(performance);
}

std::unique_ptr<ProjectFile> StationServer::createProjectFile(char const* path, UINT32 mode, UINT32 jobId,
                                                              _ContSrvResult& result) {
    // The base class is asked first, and the family reader is tried only for what it declines.
    // Family files can only be read: any other mode returns null, with result left as the base
    // class set it.
    if (auto own = Server::createProjectFile(path, mode, jobId, result)) return own;
    if (mode != OpenMode_Read || !isFamilyProjectName(path)) return nullptr;
    _ContSrvResult made = ContSrvResult_Success;
    // The reader reports through made, and result is overwritten only from here on. If reading
    // failed, the half-built object is destroyed on return and the caller gets null together with
    // the reason. The path is not null here, since isFamilyProjectName turns a null path down.
    auto family = std::make_unique<NeblaProjectFile>(path, mode, this, jobId, made, &categories_);
    result = made;
    if (made != ContSrvResult_Success) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StationServer::createProjectFile:: family file not read. / [%s] result [%u]\n", path,
                          made);
        return nullptr;
    }
    return family;
}

// ---- wave information and wave memory ------------------------------------------------

_ContSrvResult StationServer::setWaveInfoToKeybank(WaveformData& waveform,
                                                   std::vector<ProjectFile::_WaveInfo> const& waveInfos) {
    std::size_t next = 0;
    UINT32 keybanks = waveform.getKeybankSum();
    // Walks the keybanks and the flat sample list side by side, a stereo keybank using two entries
    // and any other using one. With three samples, a stereo keybank followed by a mono one takes
    // samples 0 and 1, then 2. The loop ends when the samples run out, so further keybanks stay as
    // they are and that is no error.
    for (UINT32 index = 0; next < waveInfos.size(); ++index) {
        if (index >= keybanks) {
            UDEBUG_LOCATION();
            UDebug::dumpError("StationServer::setWaveInfoToKeybank:: more samples than keybanks. / keybanks [%u]\n",
                              keybanks);
            return ContSrvResult_BadFormat;
        }
        WaveformData::Keybank keybank{};
        _ContSrvResult r = waveform.getKeybank(keybank, index);
        if (r != ContSrvResult_Success) return r;
        keybank.waveAddress[0] = waveInfos[next].waveAddress;
        keybank.waveId[0] = waveInfos[next].waveId;
        ++next;
        if (keybank.sampleBlockCount == 2) {
            // Checked before the keybank is written back, so this one keeps its old values; the
            // keybanks before it have already been changed.
            if (next >= waveInfos.size()) {
                UDEBUG_LOCATION();
                UDebug::dumpError("StationServer::setWaveInfoToKeybank:: stereo keybank without its right sample."
                                  " / keybank [%u]\n",
                                  index);
                return ContSrvResult_BadFormat;
            }
            keybank.waveAddress[1] = waveInfos[next].waveAddress;
            keybank.waveId[1] = waveInfos[next].waveId;
            ++next;
        }
        // The keybank was read into a local copy, so the new ids and addresses take effect only
        // with this call.
        r = waveform.setKeybank(keybank, index);
        if (r != ContSrvResult_Success) return r;
    }
    return ContSrvResult_Success;
}

_ContSrvResult StationServer::getWaveInfoFromKeybank(WaveformData& waveform,
                                                     std::vector<ProjectFile::_WaveInfo>& waveInfos) {
    // Builds the list in the order setWaveInfoToKeybank consumes it: keybank by keybank, left
    // before right. On a failing keybank the entries gathered so far stay in the list.
    waveInfos.clear();
    UINT32 keybanks = waveform.getKeybankSum();
    for (UINT32 index = 0; index < keybanks; ++index) {
        WaveformData::Keybank keybank{};
        _ContSrvResult r = waveform.getKeybank(keybank, index);
        if (r != ContSrvResult_Success) return r;
        UINT32 channels = keybank.sampleBlockCount == 2 ? 2 : 1;
        for (UINT32 c = 0; c < channels; ++c) {
            UINT32 id = keybank.waveId[c];
            ProjectFile::_WaveInfo info;
            info.size = getWaveSize(id);
            info.waveId = id;
            // The address is looked up from the id; the one stored in the keybank is not used.
            info.waveAddress = getWaveAddress(id);
            waveInfos.push_back(info);
        }
    }
    return ContSrvResult_Success;
}

_ContSrvResult StationServer::sendWaveImageToMemory(UINT8 const*, UINT32, UINT32, UINT32) {
    return ContSrvResult_Success;
}

_ContSrvResult StationServer::receiveWaveImageFromMemory(UINT8*, UINT32, UINT32, UINT32) {
    return ContSrvResult_Success;
}

// Ids and addresses are plain values here, with no allocation behind them: an image of 4096 bytes
// gets the id 4096, and that id gives the address 4096. Two images of equal size therefore share
// an id. As nothing is reserved, the unused size equals the full size and releasing an id changes
// nothing.
UINT32 StationServer::getDimmSize() { return WaveMemorySize; }
UINT32 StationServer::getUnusedDimmSize() { return WaveMemorySize; }
void StationServer::clearDimm() {}
UINT32 StationServer::getWaveId(UINT32 byteCount) { return byteCount; }
UINT32 StationServer::getWaveAddress(UINT32 waveId) { return waveId; }
UINT32 StationServer::getWaveSize(UINT32) { return 0; }
void StationServer::releaseWaveId(UINT32) {}

_ContSrvResult StationServer::initializeVNetDriver() { return ContSrvResult_Success; }

// Compares the last four characters regardless of case and answers the kind from the table, or 0
// for a null, short or unrelated name. The two "All" extensions share kind 1, so the kind alone
// does not tell which of the two families a file comes from.
UINT32 StationServer::getFamilyFileKind(char const* name) {
    struct KindRow {
        char const* extension;
        UINT32 kind;
    };
    static constexpr KindRow rows[] = {
        {ProjectExtension_NeblaJqAll, 1},      {ProjectExtension_NeblaKvAll, 1},
        {ProjectExtension_NeblaKvVoice, 2},    {ProjectExtension_NeblaKvWaveform, 3},
        {ProjectExtension_NeblaKvArpeggio, 4}, {ProjectExtension_NeblaKvPattern, 5},
        {ProjectExtension_NeblaKvSong, 6},     {ProjectExtension_NeblaKvVoiceEditor, 7},
    };
    // Compares only the number of rows, not their texts. A new extension has to be added to both
    // tables, or isFamilyProjectName and this function would disagree.
    static_assert(sizeof rows / sizeof rows[0] == sizeof FamilyExtensions / sizeof FamilyExtensions[0],
                  "a kind for every family extension");
    char ending[5];
    if (!lastFourUpper(name, ending)) return 0;
    for (auto const& row : rows)
        if (!std::strcmp(ending, row.extension)) return row.kind;
    return 0;
}

} // namespace ContSrv_tollan

// ---- the launcher's entry points ------------------------------------------------------

namespace {

constexpr char PresetDirectoryVariable[] = "NEBLA_QE_EDITOR_PRESET";
constexpr char DefaultPresetDirectory[] = "/usr/share/velkor";

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by its plain name. The
// launcher gets an untyped pointer that it owns and has to hand back to libvkrappcs_fin; null
// means that no server was made.
extern "C" void* libvkrappcs_init(int argc, char** argv, UtilSrv_tollan::ApplicationManager* manager) {
    if (!manager || !manager->getEventPortManager()) {
        UDEBUG_LOCATION();
        UDebug::dumpError("libvkrappcs_init:: no application manager with an event port manager.\n");
        return nullptr;
    }
    bool startLocal = false, loadWaveImage = false;
    // Accepts a null argv and null entries. Options may come in any order, and arguments that
    // match neither text are ignored.
    for (int i = 0; argv && i < argc; ++i) {
        if (!argv[i]) continue;
        if (!std::strcmp(argv[i], "--start-local")) startLocal = true;
        if (!std::strcmp(argv[i], "--load-waveimage")) loadWaveImage = true;
    }
    std::string user = ContSrv_tollan::getStationUserDirectory();
    char const* preset = std::getenv(PresetDirectoryVariable);
    // An unset variable and an empty one both lead to the default. The value is copied at once,
    // because the text getenv points to may change with a later change of the environment.
    std::string presetDirectory = preset && *preset ? preset : DefaultPresetDirectory;
    // The counts follow the constructor's parameter order: 128 multi templates, no masters or
    // performances, 1 waveform, and no arpeggios, patterns or songs. The shorter constructor is
    // used, so the settings keep their defaults and no device is opened.
    return new ContSrv_tollan::StationServer(manager->getEventPortManager(), 128, 0, 0, 1, 0, 0, 0,
                                             presetDirectory.c_str(), user.c_str(), startLocal, loadWaveImage);
}

extern "C" void libvkrappcs_fin(void* server) {
    // The cast must name the very type that libvkrappcs_init created, because a void pointer
    // carries no type to convert from. Passing null does nothing; passing the same pointer twice
    // would delete the server twice.
    delete static_cast<ContSrv_tollan::StationServer*>(server);
}
