// The undo folder beside a type folder: contents moved aside with their records,
// brought back, or destroyed.
#include "contents/server/Server.h"
#include "contents/server/ServerConfigurationSupport.h"

#include "contents/files/Configuration.h"
#include "contents/server/Utility.h"
#include "services/events/UDebug.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace ContSrv_tollan {

using EvtSrv_tollan::MemoryHolder;

namespace {

// Appended to a type folder. The closing slash lets file names be added to the result directly.
constexpr char UndoSubfolder[] = "undo/";
// Name of the record list inside an undo folder. restoreUndoDirectory also compares folder entries
// with it, to keep the list apart from data files.
constexpr char UndoList[] = ".config";

// Closes the folder on each way out of a function, early returns included. unique_ptr does not
// call it for a folder that failed to open.
struct FolderCloser {
    void operator()(DIR* d) const { Utility_tollan::closedir(d); }
};
using Folder = std::unique_ptr<DIR, FolderCloser>;

// Songs and patterns carry voices with them, so restoring or clearing their undo folder also
// handles the voice folder.
bool isSongOrPattern(UINT32 type) {
    return type == ContType_Song || type == ContType_Pattern;
}

// One rename already done or still planned, kept with both ends so that it can be reversed.
struct UndoMove {
    std::string from;
    std::string to;
};

// Puts files moved into an undo folder back, the last first.
void undoMovesBack(std::vector<UndoMove> const& done) {
    // A move that cannot be reversed is logged and the others are still tried, so one stuck file
    // does not strand the rest.
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        if (Utility_tollan::rename(it->to.c_str(), it->from.c_str()) != ContSrvResult_Success) {
            UDEBUG_LOCATION();
            UDebug::dumpError("Server:: can't move [%s] back to [%s].\n", it->to.c_str(), it->from.c_str());
        }
    }
}

} // namespace

std::string Server::getUndoFolder(_ContType type) const {
    return getWorkFolder() + getSubDirectoryName(type) + UndoSubfolder;
}

// Moves the files of one content aside and appends its record to the undo list; either both happen
// or the files are put back. The live record is not touched here: moveToUndoDirectory removes it
// after this has succeeded.
_ContSrvResult Server::moveContentToUndoDirectory(_ContType type, _ContentInfo const& info) {
    std::string undo = getUndoFolder(type);
    std::string from;
    _ContSrvResult r = getDataFilePath(type, info.fileName, from);
    if (r != ContSrvResult_Success) return r;
    std::vector<UndoMove> moves{{from, undo + info.fileName}};
    // Adds the next file of the same content by exchanging the extension of the last one in the
    // list, at both ends of the move. If either exchange fails, nothing is added.
    auto companion = [&](char const* oldExtension, char const* newExtension) {
        UndoMove next = moves.back();
        if (Interface::exchangeExtension(next.from, oldExtension, newExtension) == ContSrvResult_Success &&
            Interface::exchangeExtension(next.to, oldExtension, newExtension) == ContSrvResult_Success)
            moves.push_back(next);
    };
    if (type == ContType_Song) {
        companion(DataFileExtension_Song, DataFileExtension_SongMulti);
    } else if (type == ContType_Pattern) {
        // The order matters: the second call starts from the chain file that the first has just
        // added, giving pattern, chain and multi file in turn.
        companion(DataFileExtension_Pattern, DataFileExtension_PatternChain);
        companion(DataFileExtension_PatternChain, DataFileExtension_PatternMulti);
    }
    // A file that is not there has nothing to move: the record alone keeps the content
    // as it was. Any other failure puts back what moved and leaves the entry alone.
    std::vector<UndoMove> done;
    for (auto const& move : moves) {
        struct stat status {};
        r = Utility_tollan::lstat(move.from.c_str(), &status);
        if (r == ContSrvResult_NoEntry) continue;
        if (r == ContSrvResult_Success) r = Utility_tollan::rename(move.from.c_str(), move.to.c_str());
        if (r != ContSrvResult_Success) {
            UDEBUG_LOCATION();
            UDebug::dumpError("Server::moveContentToUndoDirectory:: can't move [%s] to [%s] (%u).\n",
                              move.from.c_str(), move.to.c_str(), r);
            undoMovesBack(done);
            return r;
        }
        // Only files that really moved are noted, so a rollback does not look for companions that
        // never existed.
        done.push_back(move);
    }
    Configuration_tollan list((undo + UndoList).c_str(), OpenMode_ReadWrite);
    ContentInfoList* records = nullptr;
    r = list.getResult();
    if (r == ContSrvResult_Success && list.isOpen()) r = list.getContentInfo(records);
    if (r == ContSrvResult_Success && records) {
        // Copied before the new record is added, because records points at the list that is about
        // to be written.
        ContentInfoList before = *records;
        records->push_back(info);
        if (!list.writeConfigurationFile()) {
            // A list cut short by the failed write would lose the records before it.
            Configuration_tollan previous((undo + UndoList).c_str(), OpenMode_Write, &before);
            previous.writeConfigurationFile();
            r = Utility_tollan::DefaultResult_Write;
        }
    } else if (r == ContSrvResult_Success) {
        r = Utility_tollan::DefaultResult_Open;
    }
    // Whatever went wrong with the list, the files return to their folder, so none sits in the
    // undo folder without a record.
    if (r != ContSrvResult_Success) undoMovesBack(done);
    return r;
}

// Moves one content, or all of a type, into the undo folder and then drops it from the model. The
// removal comes last, so a failed move leaves the content in use. The qualified calls pick the
// Interface version of removeContent, not one belonging to Server.
_ContSrvResult Server::moveToUndoDirectory(_ContType type, UINT32 number) {
    if (number == ContentNumber_All) {
        _ContSrvResult r = moveToUndoDirectoryAll(type);
        if (r != ContSrvResult_Success) return r;
        return Interface::removeContent(type, ModelPartId_Void);
    }
    UINT32 id = getContentId(type, number);
    if (id == ModelPartId_Void) return ContSrvResult_OutOfRange;
    _ContentInfo info;
    _ContSrvResult r = getContentInformation(type, id, info, false);
    if (r != ContSrvResult_Success) return r;
    r = moveContentToUndoDirectory(type, info);
    if (r != ContSrvResult_Success) return r;
    return Interface::removeContent(type, id);
}

// Here the whole configuration file becomes the undo list and replaces the one before it, whereas
// moving a single content appends to that list.
_ContSrvResult Server::moveToUndoDirectoryAll(_ContType type) {
    std::string configuration = getConfigurationName(type);
    if (configuration.empty()) return ContSrvResult_OutOfRange;
    std::string from = getWorkFolder() + configuration;
    std::string undo = getUndoFolder(type);
    std::string to = undo + UndoList;
    // Configuration files live in the content file layer: the list moves there.
    if (!File::exists(from.c_str())) return ContSrvResult_NoEntry;
    // The list it replaces comes back if the move fails.
    bool listed = File::exists(to.c_str());
    ContentInfoList previous;
    if (listed) {
        Configuration_tollan reader(to.c_str(), OpenMode_Read);
        ContentInfoList* records = nullptr;
        if (reader.getContentInfo(records) == ContSrvResult_Success && records) previous = *records;
    }
    File::remove(to.c_str());
    if (!File::rename(from.c_str(), to.c_str())) return Utility_tollan::DefaultResult_Rename;

    std::vector<UndoMove> done;
    // Reverses the steps in opposite order: data files, then the configuration, then the earlier
    // undo list. The configuration has to leave the list's name before the earlier list is written
    // there. The code passed in is returned, so callers can return the call directly.
    auto fail = [&](_ContSrvResult failure) {
        undoMovesBack(done);
        if (!File::rename(to.c_str(), from.c_str())) {
            UDEBUG_LOCATION();
            UDebug::dumpError("Server::moveToUndoDirectoryAll:: can't put [%s] back.\n", from.c_str());
        }
        if (listed) {
            Configuration_tollan writer(to.c_str(), OpenMode_Write, &previous);
            writer.writeConfigurationFile();
        }
        return failure;
    };
    std::string folder = getWorkFolder() + getSubDirectoryName(type);
    _ContSrvResult r = ContSrvResult_Success;
    Folder d(Utility_tollan::opendir(folder.c_str(), r));
    if (!d) return fail(r);
    while (dirent* entry = ::readdir(d.get())) {
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
        std::string path = folder + entry->d_name;
        struct stat status {};
        r = Utility_tollan::stat(path.c_str(), &status);
        if (r != ContSrvResult_Success) return fail(r);
        // Skipping folders also keeps the undo folder, which lies inside this one, from being
        // moved into itself.
        if (S_ISDIR(status.st_mode)) continue;
        UndoMove move{path, undo + entry->d_name};
        r = Utility_tollan::rename(move.from.c_str(), move.to.c_str());
        if (r != ContSrvResult_Success) return fail(r);
        done.push_back(std::move(move));
    }
    return ContSrvResult_Success;
}

// Brings back the records first and then the data files, and for a song or pattern does the same
// for voices. Voice is neither of those types, so the recursion goes one level deep.
_ContSrvResult Server::restoreUndoDirectory(_ContType type) {
    std::string undo = getUndoFolder(type);
    std::string folder = getWorkFolder() + getSubDirectoryName(type);
    _ContSrvResult r = ContSrvResult_Success;
    // Without its folder nothing can come back: that is a failure, not an empty undo.
    Folder d(Utility_tollan::opendir(undo.c_str(), r));
    if (!d) return r;
    // The records come back from the list in the content file layer.
    std::string list = undo + UndoList;
    if (File::exists(list.c_str())) {
        reloadConfiguration(type, list);
        // Once reloaded the list is used up; left in place, it would be loaded again by the next
        // undo.
        File::remove(list.c_str());
    }
    while (dirent* entry = ::readdir(d.get())) {
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
        std::string path = undo + entry->d_name;
        // A list found on the file system itself is removed, not moved, or it would end up among
        // the data files of the type.
        if (!std::strcmp(entry->d_name, UndoList)) {
            r = Utility_tollan::remove(path.c_str());
            if (r != ContSrvResult_Success) break;
            continue;
        }
        struct stat status {};
        r = Utility_tollan::stat(path.c_str(), &status);
        if (r != ContSrvResult_Success) break;
        if (!S_ISREG(status.st_mode)) continue;
        r = Utility_tollan::rename(path.c_str(), (folder + entry->d_name).c_str());
        if (r != ContSrvResult_Success) break;
    }
    // This folder is closed before the voice folder is opened by the recursion.
    d.reset();
    if (r != ContSrvResult_Success) return r;
    if (isSongOrPattern(type)) r = restoreUndoDirectory(ContType_Voice);
    // Written even if the voices failed, since the records of this type have been reloaded by now.
    // The recursive call writes the voice configuration itself.
    overwriteConfiguration(type, false);
    return r;
}

// Empties the undo folder in both places, the content file layer and the file system, and then
// does the same for voices when the type carries them.
_ContSrvResult Server::clearUndoDirectory(_ContType type) {
    std::string undo = getUndoFolder(type);
    File::remove((undo + "*").c_str());
    // The moved data files sit on the file system: they go too, or a later undo
    // would bring back what was destroyed.
    removeAllFile(undo, false);
    if (isSongOrPattern(type)) return clearUndoDirectory(ContType_Voice);
    return ContSrvResult_Success;
}

// Moves a song or pattern aside together with its voices, which lie in the range first to last.
// The voices go first, because that range is looked up from the content while it is still there.
void Server::moveContentToUndo(char const*, MemoryHolder* request, MemoryHolder* reply) {
    UINT32 type = 0, number = 0;
    upkeep::FieldReader in(request);
    UINT32 first = 0, last = 0;
    bool complete = in.word(type) && in.word(number);
    _ContType t = static_cast<_ContType>(type);
    if (!complete || !isSongOrPattern(type) || !getContentVoiceRange(t, number, first, last)) {
        upkeep::startReply(reply, ContSrvResult_OutOfRange);
        return;
    }
    _ContSrvResult r = removeVoiceContent(first, last, true);
    // Written before the result is looked at: some voices may have moved even though the call as a
    // whole failed.
    overwriteConfiguration(ContType_Voice, false);
    // The song or pattern stays while any of its voices could not be moved aside.
    if (r != ContSrvResult_Success) {
        upkeep::startReply(reply, r);
        return;
    }
    r = moveToUndoDirectory(t, number);
    overwriteConfiguration(t, false);
    upkeep::startReply(reply, r);
}

// Removes the present content and its voices outright, where moveContentToUndo passes true to set
// them aside, and then restores the undo folder. The removal comes first, so the returning files
// and records find their places free.
void Server::executeUndoContent(char const*, MemoryHolder* request, MemoryHolder* reply) {
    UINT32 type = 0, number = 0;
    upkeep::FieldReader in(request);
    UINT32 first = 0, last = 0;
    bool complete = in.word(type) && in.word(number);
    _ContType t = static_cast<_ContType>(type);
    if (!complete || !isSongOrPattern(type) || !getContentVoiceRange(t, number, first, last)) {
        upkeep::startReply(reply, ContSrvResult_OutOfRange);
        return;
    }
    removeVoiceContent(first, last, false);
    overwriteConfiguration(ContType_Voice, false);
    if (number == ContentNumber_All)
        removeContentAll(t, false);
    else
        removeContent(t, number);
    overwriteConfiguration(t, false);
    upkeep::startReply(reply, restoreUndoDirectory(t));
}

// Sends no reply, so an incomplete request or another type is dropped without notice to the
// caller.
void Server::destroyUndoContent(char const*, MemoryHolder* request, MemoryHolder*) {
    UINT32 type = 0;
    upkeep::FieldReader in(request);
    if (in.word(type) && isSongOrPattern(type)) clearUndoDirectory(static_cast<_ContType>(type));
}

} // namespace ContSrv_tollan
