// Removal of contents: one content, a type, voice and performance ranges, and the
// folder sweeps.
#include "contents/server/Server.h"
#include "contents/server/ServerConfigurationSupport.h"

#include "contents/files/Configuration.h"
#include "contents/files/Data.h"
#include "contents/server/Utility.h"
#include "contents/server/WaveformFile.h"
#include "services/events/UDebug.h"

#include <cstring>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace ContSrv_tollan {

using EvtSrv_tollan::MemoryHolder;

namespace {

// Deletes contents with their files and model entries, and empties folders. A request ends in
// removeContent for one content or removeContentAll for a whole type; the range removals walk the
// model themselves. The file goes first and the model entry last, because the entry holds the file
// name. Data files are deleted through the File layer, relative to the work folder, whereas the
// folder sweeps at the end work on disk paths through Utility_tollan and do not touch the model.
bool isDotEntry(char const* name) {
    return !std::strcmp(name, ".") || !std::strcmp(name, "..");
}

// Closes a folder on every exit; the close result is not used.
struct FolderCloser {
    // unique_ptr calls this only for a non-null pointer, so a folder that failed to open is not
    // closed.
    void operator()(DIR* d) const { Utility_tollan::closedir(d); }
};
using Folder = std::unique_ptr<DIR, FolderCloser>;

// Removes the data file and the companions of a song or pattern, in that order.
void removeWithCompanions(Server& server, _ContType type, std::string relative) {
    server.removeDataFile(relative);
    if (type == ContType_Pattern) {
        // Each exchange rewrites relative, so the multi name is derived from the chain name and
        // not from the original. A name without the expected extension fails the exchange, and no
        // file is removed for that step.
        if (Interface::exchangeExtension(relative, DataFileExtension_Pattern, DataFileExtension_PatternChain) ==
            ContSrvResult_Success)
            server.removeDataFile(relative);
        if (Interface::exchangeExtension(relative, DataFileExtension_PatternChain, DataFileExtension_PatternMulti) ==
            ContSrvResult_Success)
            server.removeDataFile(relative);
    } else if (type == ContType_Song) {
        if (Interface::exchangeExtension(relative, DataFileExtension_Song, DataFileExtension_SongMulti) ==
            ContSrvResult_Success)
            server.removeDataFile(relative);
    }
}

} // namespace

// Songs and patterns own a range of voices, which go first, together with a rewrite of the voice
// configuration. The number then chooses the way: all of a song, pattern or voice type is swept as
// a whole, the void number removes nothing, and any other goes through the single removal.
void Server::removeContent(char const*, MemoryHolder* request, MemoryHolder* reply) {
    UINT32 type = 0, number = 0;
    upkeep::FieldReader in(request);
    if (!in.word(type) || !in.word(number)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::removeContent:: request cut short.\n");
        upkeep::startReply(reply, ContSrvResult_OutOfRange);
        return;
    }
    _ContType t = static_cast<_ContType>(type);
    _ContSrvResult r = ContSrvResult_Success;
    if (t == ContType_Song || t == ContType_Pattern) {
        UINT32 first = 0, last = 0;
        if (getContentVoiceRange(t, number, first, last)) {
            removeVoiceContent(first, last, false);
            overwriteConfiguration(ContType_Voice, false);
        }
    }
    if (number == ContentNumber_All && (t == ContType_Song || t == ContType_Pattern || t == ContType_Voice))
        r = removeContentAll(t, false);
    else if (number != ContentNumber_Void) // names no content: nothing to remove
        r = removeContent(t, number);
    // Runs whatever the result was, so the configuration is also rewritten after a failed removal.
    overwriteConfiguration(t, false);
    upkeep::startReply(reply, r);
}

_ContSrvResult Server::removeContent(_ContType type, UINT32 number) {
    // The void number names every entry of the type in the model, as the model's own
    // operation reads it (the start-up clearing relies on that).
    if (number == ModelPartId_Void) return Interface::removeContent(type, number);
    // Callers pass a content number, while the model works with ids. A number without an id, or
    // with an unused record, has nothing to remove and counts as success, so removing twice does
    // no harm.
    UINT32 id = getContentId(type, number);
    if (id == ModelPartId_Void) return ContSrvResult_Success;
    _ContentInfo info;
    _ContSrvResult r = getContentInformation(type, id, info, false);
    if (r == ContSrvResult_UnusedRecord) return ContSrvResult_Success;
    if (r != ContSrvResult_Success) return r;
    std::string path;
    bool hasFile = getDataFilePath(type, info.fileName, path) == ContSrvResult_Success;
    _ContSrvResult pending = ContSrvResult_Success;
    // The wave ids in use can only be learned from the waveform file, so they are read and
    // released before the file is deleted. If its data cannot be opened, the method returns at
    // once and both file and entry stay.
    if (type == ContType_Waveform && hasFile) {
        WaveformFile file(path.c_str(), OpenMode_Read);
        std::unique_ptr<WaveformData> data = file.openWaveformData();
        if (!data) return file.getResult();
        std::vector<ProjectFile::_WaveInfo> waves;
        pending = getWaveInfoFromKeybank(*data, waves);
        file.closeData(std::move(data));
        for (auto const& wave : waves)
            releaseWaveId(wave.waveId);
    }
    if (hasFile) removeWithCompanions(*this, type, std::string(getSubDirectoryName(type)) + info.fileName);
    // A failure while collecting the wave ids is held back until the files are gone; the model
    // entry then stays.
    if (pending != ContSrvResult_Success) return pending;
    return Interface::removeContent(type, id);
}

// Works from the outside in: the configuration file, then the type's folder, then every model
// entry of the type, which the void id at the end stands for.
_ContSrvResult Server::removeContentAll(_ContType type, bool) {
    std::string configuration = getConfigurationName(type);
    if (!configuration.empty()) File::remove((getWorkFolder() + configuration).c_str());
    std::string subfolder = getSubDirectoryName(type);
    // A type without a folder of its own must not sweep the whole work folder.
    if (!subfolder.empty()) {
        // The undo folder lies inside the type folder; its list survives the sweep.
        std::string undoList = getUndoFolder(type) + ".config";
        ContentInfoList kept;
        bool keep = File::exists(undoList.c_str());
        if (keep) {
            // The list is copied out because the reader is gone, and its file swept, before the
            // list is written back.
            Configuration_tollan reader(undoList.c_str(), OpenMode_Read);
            ContentInfoList* list = nullptr;
            if (reader.getContentInfo(list) == ContSrvResult_Success && list) kept = *list;
        }
        File::remove((getWorkFolder() + subfolder + "*").c_str());
        if (keep) {
            Configuration_tollan writer(undoList.c_str(), OpenMode_Write, &kept);
            writer.setContentInfo(nullptr);
        }
    }
    return Interface::removeContent(type, ModelPartId_Void);
}

// Removes the voices numbered first to last, both included, and stops at the first failure; voices
// handled before it remain removed.
_ContSrvResult Server::removeVoiceContent(UINT32 first, UINT32 last, bool moveToUndo) {
    if (!model) return ContSrvResult_NoModel;
    std::vector<UINT32> ids;
    // The ids are gathered before anything is removed, so the loop does not walk a child list that
    // it is changing.
    model->userVoices.getChildIds(ids);
    for (UINT32 id : ids) {
        _ContentInfo info;
        // A voice whose number is not written yet lies in no range; it is read all the same.
        _ContSrvResult r = getContentInformation(ContType_Voice, id, info, true);
        if (r != ContSrvResult_Success) return r;
        if (info.contentNumber < first || info.contentNumber > last) continue;
        // Without undo the file is deleted, unless its name is unsafe or contains a star, which
        // File::remove would take as a pattern matching other files. The model entry goes in
        // either case.
        if (moveToUndo) {
            // A voice whose files could not be moved stays, and so does the rest.
            r = moveContentToUndoDirectory(ContType_Voice, info);
            if (r != ContSrvResult_Success) return r;
        } else if (isSafeFileName(info.fileName) && info.fileName.find('*') == std::string::npos)
            removeDataFile(SubdirName_Voice + info.fileName);
        r = Interface::removeContent(ContType_Voice, id);
        if (r != ContSrvResult_Success) return r;
    }
    return ContSrvResult_Success;
}

// Unlike voices, performances are addressed by their position, which serves as the id, and a slot
// that cannot be read is skipped instead of ending the loop.
_ContSrvResult Server::removePerformanceContent(UINT32 first, UINT32 last) {
    if (!model) return ContSrvResult_NoModel;
    _ContSrvResult r = ContSrvResult_Success;
    UINT32 count = model->userPerformances.getElementCount();
    for (UINT32 i = 0; i < count; ++i) {
        _ContentInfo info;
        r = getContentInformation(ContType_Performance, i, info, false);
        if (r != ContSrvResult_Success) continue;
        if (info.contentNumber < first || info.contentNumber > last) continue;
        if (isSafeFileName(info.fileName) && info.fileName.find('*') == std::string::npos)
            removeDataFile(SubdirName_Performance + info.fileName);
        r = Interface::removeContent(ContType_Performance, i);
    }
    return r;
}

// Follows removeVoiceContent without the undo branch, choosing voices by isSampleVoice instead of
// by a range.
_ContSrvResult Server::removeSampleVoiceContent() {
    if (!model) return ContSrvResult_NoModel;
    std::vector<UINT32> ids;
    model->userVoices.getChildIds(ids);
    for (UINT32 id : ids) {
        _ContentInfo info;
        _ContSrvResult r = getContentInformation(ContType_Voice, id, info, true);
        if (r != ContSrvResult_Success) return r;
        if (!upkeep::isSampleVoice(info.contentNumber)) continue;
        if (isSafeFileName(info.fileName) && info.fileName.find('*') == std::string::npos)
            removeDataFile(SubdirName_Voice + info.fileName);
        r = Interface::removeContent(ContType_Voice, id);
        if (r != ContSrvResult_Success) return r;
    }
    return ContSrvResult_Success;
}

// The results are dropped, so one entry that cannot be removed does not keep the others from being
// tried.
void Server::removeContentByMemoryFull(_ContType type, ProjectFile::EntryList const& entries) {
    for (auto const& entry : entries)
        removeContent(type, entry.contentNumber);
}

// Reports success whatever became of the file, so a missing one is no error. The path is used as
// given: a star in it acts as a pattern, and names taken from records must be tested by the
// caller.
_ContSrvResult Server::removeDataFile(std::string const& relativePath) {
    File::remove((getWorkFolder() + relativePath).c_str());
    return ContSrvResult_Success;
}

namespace {

// One sweep over a folder: entries that are not folders go when `doomed` says so;
// folders are entered when `descend` is set. A link to a folder is neither entered
// nor removed, so a loop of links cannot make the sweep endless.
_ContSrvResult sweepFolder(std::string const& folder, bool descend, bool (*doomed)(std::string const&)) {
    // The folder must end in a slash, as entry names are appended directly. A folder that cannot
    // be opened counts as already empty.
    _ContSrvResult r = ContSrvResult_Success;
    Folder d(Utility_tollan::opendir(folder.c_str(), r));
    if (!d) return ContSrvResult_Success;
    // Clears what opendir left in r, which would otherwise be returned for a folder without
    // entries.
    r = ContSrvResult_Success;
    while (dirent* entry = ::readdir(d.get())) {
        if (isDotEntry(entry->d_name)) continue;
        std::string path = folder + entry->d_name;
        struct stat status {};
        r = Utility_tollan::stat(path.c_str(), &status);
        if (r != ContSrvResult_Success) break;
        if (S_ISDIR(status.st_mode)) {
            // The stat above follows links, so a link to a folder looks like a folder; lstat tells
            // the two apart.
            struct stat own {};
            if (Utility_tollan::lstat(path.c_str(), &own) != ContSrvResult_Success || S_ISLNK(own.st_mode))
                continue;
            if (!descend) continue;
            // Only the files inside go; the subfolder itself is left in place.
            r = sweepFolder(path + "/", descend, doomed);
        } else if (doomed(path)) {
            r = Utility_tollan::remove(path.c_str());
        }
        if (r != ContSrvResult_Success) break;
    }
    return r;
}

// A dot counts only after the last slash. In "/a.b/c" the dot is at 2 and the slash at 4, so the
// file has no extension; "/a/.x" has its dot at 3 after the slash at 2 and is spared by the sweep.
bool hasNoExtension(std::string const& path) {
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash);
}

bool always(std::string const&) {
    return true;
}

} // namespace

// Takes files without an extension as temporary; anything with a dot in its own name stays.
_ContSrvResult Server::removeTemporaryFile(std::string const& folder, bool descend) {
    return sweepFolder(folder, descend, &hasNoExtension);
}

_ContSrvResult Server::removeAllFile(std::string const& folder, bool descend) {
    return sweepFolder(folder, descend, &always);
}

// Empties the folder but keeps the folder itself. A failing stat is reported, whereas a folder
// that exists but cannot be opened gives success.
_ContSrvResult Server::removeAll(std::string const& folder) {
    struct stat status {};
    _ContSrvResult r = Utility_tollan::stat(folder.c_str(), &status);
    if (r != ContSrvResult_Success) return r;
    if (status.st_blocks == 0) sizeByBlocks = true;
    Folder d(Utility_tollan::opendir(folder.c_str(), r));
    if (!d) return ContSrvResult_Success;
    std::string base = folder;
    // Supplies the slash that joining the entry names needs, so callers may pass the folder with
    // or without it.
    if (base.empty() || base.back() != '/') base += '/';
    r = ContSrvResult_Success;
    while (dirent* entry = ::readdir(d.get())) {
        if (isDotEntry(entry->d_name)) continue;
        std::string path = base + entry->d_name;
        struct stat own {};
        // Because lstat describes the entry itself, a link to a folder falls into the other
        // branch: the link is removed and its target is not entered.
        r = Utility_tollan::lstat(path.c_str(), &own);
        if (r != ContSrvResult_Success) break;
        if (S_ISDIR(own.st_mode)) {
            r = removeAllFile(path + "/", true);
            if (r == ContSrvResult_Success) r = Utility_tollan::remove(path.c_str());
        } else {
            r = Utility_tollan::remove(path.c_str());
        }
        if (r != ContSrvResult_Success) break;
    }
    return r;
}

} // namespace ContSrv_tollan
