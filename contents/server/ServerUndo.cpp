// The undo folder beside a type folder: contents moved aside with their records,
// brought back, or destroyed.
#include "contents/server/Server.h"
#include "contents/server/ServerConfigurationSupport.h"

#include "contents/files/Configuration.h"
#include "contents/server/Utility.h"
#include "services/events/UDebug.h"

#include <cstring>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace ContSrv_tollan {

using EvtSrv_tollan::MemoryHolder;

namespace {

constexpr char UndoSubfolder[] = "undo/";
constexpr char UndoList[] = ".config";

struct FolderCloser {
    void operator()(DIR* d) const { Utility_tollan::closedir(d); }
};
using Folder = std::unique_ptr<DIR, FolderCloser>;

bool isSongOrPattern(UINT32 type) {
    return type == ContType_Song || type == ContType_Pattern;
}

} // namespace

std::string Server::getUndoFolder(_ContType type) const {
    return getWorkFolder() + getSubDirectoryName(type) + UndoSubfolder;
}

void Server::moveContentToUndoDirectory(_ContType type, _ContentInfo const& info) {
    std::string undo = getUndoFolder(type);
    {
        Configuration_tollan list((undo + UndoList).c_str(), OpenMode_ReadWrite);
        ContentInfoList* records = nullptr;
        if (list.getContentInfo(records) == ContSrvResult_Success && records) {
            records->push_back(info);
            list.setContentInfo(nullptr);
        }
    }
    std::string from;
    if (getDataFilePath(type, info.fileName, from) != ContSrvResult_Success) return;
    std::string to = undo + info.fileName;
    // The moves are not examined: the record is listed whatever happens to the files.
    Utility_tollan::rename(from.c_str(), to.c_str());
    auto companion = [&](char const* oldExtension, char const* newExtension) {
        if (Interface::exchangeExtension(from, oldExtension, newExtension) == ContSrvResult_Success &&
            Interface::exchangeExtension(to, oldExtension, newExtension) == ContSrvResult_Success)
            Utility_tollan::rename(from.c_str(), to.c_str());
    };
    if (type == ContType_Song) {
        companion(DataFileExtension_Song, DataFileExtension_SongMulti);
    } else if (type == ContType_Pattern) {
        companion(DataFileExtension_Pattern, DataFileExtension_PatternChain);
        companion(DataFileExtension_PatternChain, DataFileExtension_PatternMulti);
    }
}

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
    moveContentToUndoDirectory(type, info);
    return Interface::removeContent(type, id);
}

_ContSrvResult Server::moveToUndoDirectoryAll(_ContType type) {
    std::string configuration = getConfigurationName(type);
    if (configuration.empty()) return ContSrvResult_OutOfRange;
    std::string from = getWorkFolder() + configuration;
    std::string undo = getUndoFolder(type);
    std::string to = undo + UndoList;
    // Configuration files live in the content file layer: the list moves there.
    if (!File::exists(from.c_str())) return ContSrvResult_NoEntry;
    File::remove(to.c_str());
    if (!File::rename(from.c_str(), to.c_str())) return Utility_tollan::DefaultResult_Rename;

    std::string folder = getWorkFolder() + getSubDirectoryName(type);
    _ContSrvResult r = ContSrvResult_Success;
    Folder d(Utility_tollan::opendir(folder.c_str(), r));
    if (!d) return ContSrvResult_Success;
    r = ContSrvResult_Success;
    while (dirent* entry = ::readdir(d.get())) {
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
        std::string path = folder + entry->d_name;
        struct stat status {};
        r = Utility_tollan::stat(path.c_str(), &status);
        if (r != ContSrvResult_Success) break;
        if (S_ISDIR(status.st_mode)) continue;
        r = Utility_tollan::rename(path.c_str(), (undo + entry->d_name).c_str());
        if (r != ContSrvResult_Success) break;
    }
    return r;
}

_ContSrvResult Server::restoreUndoDirectory(_ContType type) {
    std::string undo = getUndoFolder(type);
    std::string folder = getWorkFolder() + getSubDirectoryName(type);
    _ContSrvResult r = ContSrvResult_Success;
    Folder d(Utility_tollan::opendir(undo.c_str(), r));
    if (!d) return ContSrvResult_Success;
    r = ContSrvResult_Success;
    // The records come back from the list in the content file layer.
    std::string list = undo + UndoList;
    if (File::exists(list.c_str())) {
        reloadConfiguration(type, list);
        File::remove(list.c_str());
    }
    while (dirent* entry = ::readdir(d.get())) {
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
        std::string path = undo + entry->d_name;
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
    d.reset();
    if (r != ContSrvResult_Success) return r;
    if (isSongOrPattern(type)) r = restoreUndoDirectory(ContType_Voice);
    overwriteConfiguration(type, false);
    return r;
}

_ContSrvResult Server::clearUndoDirectory(_ContType type) {
    std::string undo = getUndoFolder(type);
    File::remove((undo + "*").c_str());
    // The moved data files sit on the file system: they go too, or a later undo
    // would bring back what was destroyed.
    removeAllFile(undo, false);
    if (isSongOrPattern(type)) return clearUndoDirectory(ContType_Voice);
    return ContSrvResult_Success;
}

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
    removeVoiceContent(first, last, true);
    overwriteConfiguration(ContType_Voice, false);
    _ContSrvResult r = moveToUndoDirectory(t, number);
    overwriteConfiguration(t, false);
    upkeep::startReply(reply, r);
}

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

void Server::destroyUndoContent(char const*, MemoryHolder* request, MemoryHolder*) {
    UINT32 type = 0;
    upkeep::FieldReader in(request);
    if (in.word(type) && isSongOrPattern(type)) clearUndoDirectory(static_cast<_ContType>(type));
}

} // namespace ContSrv_tollan
