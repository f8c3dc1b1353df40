// The work area's data files: their paths, opening with the template fall-back,
// closing with the storage capacity check, backups and new files on storage.
#include "contents/server/Work.h"

#include "contents/files/File.h"
#include "contents/server/Utility.h"
#include "contents/server/WaveformFile.h"
#include "services/events/UDebug.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace ContSrv_tollan {

namespace {

// The two templates lie in the voice folder of the preset directory; openDataFile reads one of
// them in place of a user voice that has no file yet.
constexpr char TemplateVoiceNormal[] = "normal.vce";
constexpr char TemplateVoiceDrum[] = "drum.vce";

// A voice data file name: six hex digits, then "-" (the last component with its "/").
constexpr std::size_t VoiceComponentMinimum = 9;
// In "/3F0800-" the slash is at index 0, the digits at 1 to 6 and the dash at 7. The minimum
// length of 9 asks for at least one character after the dash.
constexpr std::size_t VoiceComponentDash = 7;

// Both ends belong to the range: 0x3F2800 to 0x3F281F covers 32 numbers.
constexpr bool inRange(UINT32 n, UINT32 first, UINT32 last) {
    return n >= first && n <= last;
}

// An empty prefix matches nothing; otherwise a directory that is not set would claim every path. A
// text shorter than the prefix simply compares unequal.
bool beginsWith(std::string const& text, std::string const& prefix) {
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

// Creates and opens a unique file from the path's folder and "/XXXXXX"; the path
// then names the new file. -1 on failure, the path unchanged.
// The size of a type after a close; never wraps below 0.
UINT32 minusSaturated(UINT32 a, UINT32 b) {
    // For 5 and 8 this gives 0, where a plain unsigned subtraction would give 4294967293 and make
    // a small total look far over capacity.
    return a > b ? a - b : 0;
}

} // namespace

// ---- paths ---------------------------------------------------------------------------------

_ContSrvResult Work::getDataFilePath(_ContType type, UINT32 number, std::string& path) {
    // Builds the path from directory, type folder and file name. Success does not mean that the
    // file exists, since user paths are derived from the number alone.
    PresetContentsTable* table = nullptr;
    UINT32 id = getContentId(type, number, &table);
    if (id != ModelPartId_Void && table) {
        _PresetContentInfo entry{};
        if (!readPresetEntry(*table, id, entry)) return ContSrvResult_OutOfRange;
        path = presetDirectory + getSubDirectoryName(type) +
               std::string(entry.fileName, strnlen(entry.fileName, sizeof entry.fileName));
        // The preset entry's song file name is turned into that of its song multi by swapping the
        // extension, and the result of the swap becomes the answer.
        if (type == ContType_PresetSongMulti)
            return exchangeExtension(path, DataFileExtension_Song, DataFileExtension_SongMulti);
        return ContSrvResult_Success;
    }
    // Two unresolved cases still have a path: a voice number not yet in use, so that a new voice
    // can be written, and the dummy waveform.
    if (id == ModelPartId_Void) {
        bool voice = type == ContType_Voice && number != ContentNumber_Void;
        bool dummyWaveform = type == ContType_Waveform && number == ContentNumber_DummyWaveform && model;
        if (!voice && !dummyWaveform) return ContSrvResult_OutOfRange;
    }
    std::string file;
    _ContSrvResult r = createDataFilename(type, number, file);
    if (r == ContSrvResult_Success) path = workDirectory + getSubDirectoryName(type) + file;
    return r;
}

_ContSrvResult Work::createDataFilePathOnStorage(std::string& path) {
    std::string storage;
    _ContSrvResult r = getStorageDirectory(storage);
    if (r != ContSrvResult_Success) return r;
    // Without a storage folder the template would name the file-system root.
    if (storage.empty() || storage.back() != '/') {
        UDEBUG_LOCATION();
        UDebug::dumpError("Work::createDataFilePathOnStorage:: no storage folder. / [%s]\n", storage.c_str());
        return ContSrvResult_OutOfRange;
    }
    // Works on a copy, so the caller's path stays unchanged when creation fails.
    std::string made = storage;
    int fd = Utility_tollan::mkstemp(made);
    if (fd < 0) return Utility_tollan::getError(Utility_tollan::DefaultResult_Open);
    ::close(fd);
    // Only the descriptor was closed; the new file stays on storage and keeps the name taken until
    // the caller writes or removes it.
    path = made;
    return ContSrvResult_Success;
}

// ---- data files --------------------------------------------------------------------------

std::unique_ptr<DataFile> Work::openDataFile(char const* path, UINT32 mode) {
    // The directory a path begins with picks the rules: work files may be written and can fall
    // back to a template, preset files are read only, and other paths are opened as given.
    if (!path) return nullptr;
    std::string p = path;
    auto opened = [](std::unique_ptr<DataFile> file) {
        // An object whose file did not open is destroyed here, so callers need to test only for
        // null.
        return file && file->isOpen() ? std::move(file) : nullptr;
    };
    if (beginsWith(p, workDirectory)) {
        // Only reading a missing file goes on to the template search; any other mode opens the
        // path itself, so a write never lands in a template.
        if (mode != OpenMode_Read || File::exists(path))
            return opened(std::make_unique<DataFile>(path, mode));
        // A voice that was never written reads as the template of its bank.
        std::size_t slash = p.rfind('/');
        if (slash == std::string::npos) return nullptr;
        std::string component = p.substr(slash);
        // The length is tested first, which keeps the index of the dash inside the string.
        if (component.size() < VoiceComponentMinimum || component[VoiceComponentDash] != '-') return nullptr;
        // The 1 skips the slash. A number of 0x3F2805 selects the drum template, 0x3F0810 the
        // normal one, and a number outside both banks has no template.
        UINT32 number = getContentNumberFromFilename(ContType_Voice, component.c_str() + 1);
        char const* templateName = nullptr;
        if (inRange(number, 0x3F2800, 0x3F281F))
            templateName = TemplateVoiceDrum;
        else if (inRange(number, 0x3F0800, 0x3F0A7F))
            templateName = TemplateVoiceNormal;
        if (!templateName) return nullptr;
        std::string preset = presetDirectory + SubdirName_Voice + templateName;
        return opened(std::make_unique<DataFile>(preset.c_str(), mode));
    }
    if (beginsWith(p, presetDirectory)) {
        if (mode != OpenMode_Read || !File::exists(path)) return nullptr;
        return opened(std::make_unique<DataFile>(path, mode));
    }
    if (mode == OpenMode_Read && !File::exists(path)) return nullptr;
    return opened(std::make_unique<DataFile>(path, mode, true));
}

// Takes the file over and ends its life before measuring; the content is removed again when its
// type then exceeds the capacity.
_ContSrvResult Work::closeDataFile(std::unique_ptr<DataFile> file, _ContType type) {
    if (!file) return ContSrvResult_OutOfRange;
    // The path is copied out first because the file object is gone after the reset, and the path
    // is still needed for the companion and for removal.
    std::string path = file->getPath();
    file.reset();
    UINT32 capacity = getContentsCapacity(type);
    // A void type or a capacity of 0 means that no limit applies, and the file is kept without
    // measuring.
    if (type == ContType_Void || capacity == 0) return ContSrvResult_Success;
    UINT32 size = Interface::getContentsSize(type, workDirectory);
    // Each attempt starts again from the original path, and the second pair of extensions is tried
    // only when it is given and the first did not fit.
    auto companionOf = [&path](char const* from, char const* to, char const* from2, char const* to2) {
        std::string companion = path;
        if (exchangeExtension(companion, from, to) == ContSrvResult_Success) return companion;
        companion = path;
        if (from2 && exchangeExtension(companion, from2, to2) == ContSrvResult_Success) return companion;
        return path;
    };
    // Songs and patterns are measured together, less the companion file of the one just closed:
    // 300 for songs, 200 for patterns and a companion of 20 give 480 to compare with the capacity.
    if (type == ContType_Song) {
        size += Interface::getContentsSize(ContType_Pattern, workDirectory);
        std::string companion = companionOf(DataFileExtension_Song, DataFileExtension_SongMulti,
                                            DataFileExtension_PatternChain, DataFileExtension_PatternMulti);
        size = minusSaturated(size, getFileSize(companion.c_str()));
    } else if (type == ContType_Pattern) {
        size += Interface::getContentsSize(ContType_Song, workDirectory);
        std::string companion =
            companionOf(DataFileExtension_Pattern, DataFileExtension_PatternMulti, nullptr, nullptr);
        size = minusSaturated(size, getFileSize(companion.c_str()));
    }
    // A total equal to the capacity still fits.
    if (size <= capacity) return ContSrvResult_Success;
    // The content just written does not fit: it is not kept.
    File::remove(path.c_str());
    UDEBUG_LOCATION();
    UDebug::dumpError("Work::closeDataFile:: type [%u] over its capacity [%u KiB]. / used [%u KiB] [%s]\n",
                      type, capacity, size, path.c_str());
    // The file is already removed at this point; the type decides only which result the caller
    // sees.
    switch (type) {
    case ContType_Arpeggio:
        return 29;
    case ContType_Pattern:
    case ContType_Song:
        return 28;
    case ContType_Waveform:
        return 32;
    default:
        return ContSrvResult_NoSpace;
    }
}

// Opens an existing waveform or the dummy waveform, whose number has no record but still yields a
// file name. A copy of the number is resolved because getContentId may rewrite it.
std::unique_ptr<WaveformFile> Work::openWaveformFile(UINT32 waveformNumber, UINT32 mode) {
    UINT32 number = waveformNumber;
    if (getContentId(ContType_Waveform, number, nullptr) == ModelPartId_Void &&
        !(number == ContentNumber_DummyWaveform && model))
        return nullptr;
    std::string file;
    if (createDataFilename(ContType_Waveform, number, file) != ContSrvResult_Success) return nullptr;
    std::string path = workDirectory + SubdirName_Waveform + file;
    auto opened = std::make_unique<WaveformFile>(path.c_str(), mode);
    return opened->isOpen() ? std::move(opened) : nullptr;
}

// Follows closeDataFile's order of copying the path, closing, then measuring, but counts waveforms
// alone and answers the same 32 when the file had to be removed.
_ContSrvResult Work::closeWaveformFile(std::unique_ptr<WaveformFile> file) {
    if (!file) return ContSrvResult_OutOfRange;
    std::string path = file->getPath();
    file.reset();
    UINT32 capacity = getContentsCapacity(ContType_Waveform);
    if (capacity == 0 || Interface::getContentsSize(ContType_Waveform, workDirectory) <= capacity)
        return ContSrvResult_Success;
    File::remove(path.c_str());
    return 32;
}

// ---- backups --------------------------------------------------------------------------------

_ContSrvResult Work::backupPaths(char const* path, std::string& backup) const {
    if (!path) return ContSrvResult_OutOfRange;
    // Also turns away an empty path, and guarantees that the search for the last slash finds one.
    if (path[0] != '/') return ContSrvResult_IsDirectory;
    char const* last = std::strrchr(path, '/');
    std::string name = last + 1;
    // A folder or "." / ".." would move something other than one data file.
    if (!isSafeFileName(name)) return ContSrvResult_OutOfRange;
    // The folder of the original is not kept, so a backup is identified by its file name alone and
    // restoring needs the same path again.
    backup = workDirectory + SubdirName_Backup + name;
    return ContSrvResult_Success;
}

// The file is moved, not copied: after a successful backup its path is free until the caller
// writes it anew or restores it.
_ContSrvResult Work::createBackupDataFile(char const* path) {
    std::string backup;
    _ContSrvResult r = backupPaths(path, backup);
    if (r != ContSrvResult_Success) return r;
    struct stat status {};
    r = Utility_tollan::stat(path, &status);
    if (r == ContSrvResult_NoEntry) return ContSrvResult_Success; // nothing to back up
    if (r != ContSrvResult_Success) return r;
    return Utility_tollan::rename(path, backup.c_str());
}

// Undoes a change: an existing backup is moved back over the path. If there is none, as when
// createBackupDataFile found nothing to move, the file written since is removed.
_ContSrvResult Work::restoreBackupDataFile(char const* path) {
    std::string backup;
    _ContSrvResult r = backupPaths(path, backup);
    if (r != ContSrvResult_Success) return r;
    struct stat status {};
    r = Utility_tollan::stat(backup.c_str(), &status);
    if (r == ContSrvResult_Success) return Utility_tollan::rename(backup.c_str(), path);
    // Only a backup that is not there means the file had none; anything else is
    // answered and nothing is deleted.
    if (r != ContSrvResult_NoEntry) return r;
    return Utility_tollan::remove(path);
}

// Drops the backup once the new file is to be kept; the path given is that of the original, which
// is not touched.
_ContSrvResult Work::removeBackupDataFile(char const* path) {
    std::string backup;
    _ContSrvResult r = backupPaths(path, backup);
    if (r != ContSrvResult_Success) return r;
    return Utility_tollan::remove(backup.c_str());
}

} // namespace ContSrv_tollan
