// Project files of the content server: opening, closing and copying them, and saving
// the user contents into a new one on the worker.
#include "contents/files/File.h"
#include "contents/server/Server.h"
#include "contents/server/ServerProject.h"
#include "contents/server/ServerProjectCodec.h"
#include "contents/server/Utility.h"
#include "services/events/UDebug.h"

#include <algorithm>
#include <cctype>
#include <set>

#include <sys/stat.h>

namespace ContSrv_tollan {

using EvtSrv_tollan::MemoryHolder;
using projectcodec::Reader;
using projectcodec::reply;

namespace {

// Answers client requests to open, close, copy and save project files; a reply starts with the
// result, followed by the job id where one was drawn. An opened project stays in openProjects_
// under that id until closeProject erases it. A save opens a container for writing, fills it with
// record lists taken from the model, and hands it to the worker, because the container writes its
// file when it is destroyed. The id therefore has to be registered as a running job before the
// hand-over. A save that fails halfway takes the same way, marked as cancelled.
struct CompanionRow {
    _ContType type;
    char const* from;
    char const* to;
};

// Companion records written after a type, from the same list.
constexpr CompanionRow songCompanions[] = {{ContType_SongMulti, DataFileExtension_Song, DataFileExtension_SongMulti}};
// Row order matters, since the list is rewritten in place: the first row turns pattern names into
// chain names, and the second starts from those chain names. Swapped, the first exchange would
// look for a chain extension in names that still carry the pattern one.
constexpr CompanionRow patternCompanions[] = {
    {ContType_PatternChain, DataFileExtension_Pattern, DataFileExtension_PatternChain},
    {ContType_PatternMulti, DataFileExtension_PatternChain, DataFileExtension_PatternMulti},
};
constexpr CompanionRow waveformCompanions[] = {
    {ContType_WaveImage, DataFileExtension_Waveform, DataFileExtension_WaveImage}};

// Describes a content that exists once under a fixed file name, such as the system or favourite
// data, so number 0 is enough to identify it.
_ContentInfo singleRecord(char const* name, char const* fileName) {
    _ContentInfo info;
    info.contentNumber = 0;
    info.contentName = name;
    info.fileName = fileName;
    info.favoriteFlag = 0;
    return info;
}

// The list as its companion of another type: no favourite flag, no related files,
// the data file extension exchanged. Chained exchanges work on the previous list.
void toCompanion(std::vector<_ContentInfo>& list, char const* from, char const* to) {
    for (auto& info : list) {
        info.favoriteFlag = 0;
        info.relatedFiles.clear();
        Interface::exchangeExtension(info.fileName, from, to);
    }
}

// Also asks lstat, which does not follow links, so a link whose target is gone still counts as
// existing. The answer decides whether a failed save may delete the path.
bool pathExists(std::string const& path) {
    struct stat status {};
    return File::exists(path.c_str()) || ::lstat(path.c_str(), &status) == 0;
}

// Removes a file a failed save made, from the file layer and from disk.
void removeMadeFile(std::string const& path) {
    File::remove(path.c_str());
    struct stat status {};
    // Removes directly only what is still on disk after the file layer has had its turn. As lstat
    // looks at the path itself, a dangling link is found too.
    if (::lstat(path.c_str(), &status) == 0) Utility_tollan::remove(path.c_str());
}

} // namespace

// Ignores case by upper-casing the end of the path, so the entries of projectExtensions must be
// upper case and no longer than the five bytes kept. For "song.abc" the tail becomes "G.ABC", and
// a four-character extension is compared with ".ABC". A path shorter than five bytes is used
// whole.
bool Server::isProjectFileName(std::string const& path) {
    std::string tail = path.substr(path.size() > 5 ? path.size() - 5 : 0);
    // The unsigned char parameter matters: toupper is undefined for the negative values that a
    // byte above 127 can have as plain char.
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (std::string_view extension : projectExtensions)
        if (tail.size() >= extension.size() &&
            std::string_view(tail).substr(tail.size() - extension.size()) == extension)
            return true;
    return false;
}

// Leaves pair as it was when the name has no dot or its extension has no row, so the caller must
// preset it. The comparison respects case: "x.K7A" yields ".K8A", while "x.k7a" yields nothing.
void Server::getPairFileExtension(std::string const& fileName, std::string& pair) {
    std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return;
    std::string_view extension = std::string_view(fileName).substr(dot);
    for (auto const& row : pairExtensions)
        if (row.extension == extension) {
            pair = row.pair;
            return;
        }
}

// Null has two causes. A missing or unsuitable name leaves result as the caller set it, while a
// container that fails to open puts its own failure there. Only the pointer tells for certain
// whether there is a project.
std::unique_ptr<ProjectFile> Server::createProjectFile(char const* path, UINT32 mode, UINT32 jobId,
                                                       _ContSrvResult& result) {
    if (!path || !isProjectFileName(path)) return nullptr;
    // The container reports only a failure; no report is success.
    _ContSrvResult made = ContSrvResult_Success;
    auto container = std::make_unique<ProjectFile>(path, mode, this, jobId, made);
    result = made;
    if (made != ContSrvResult_Success) return nullptr;
    return container;
}

bool Server::isOpenProject(UINT32 projectId) {
    return openProjects_.count(projectId) != 0;
}

// The id is drawn before the request is read, so a failed reply carries one as well. On success
// the same id is given to the container and is its key in openProjects_.
void Server::openProject(char const*, MemoryHolder* request, MemoryHolder* replyHolder) {
    UINT32 id = createJobId();
    Reader in(request);
    std::string given, path;
    _ContSrvResult result = ContSrvResult_OutOfRange;
    if (!in.text(given)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::openProject:: request without a path.\n");
    } else {
        result = resolveClientPath(given, path);
    }
    struct stat status {};
    if (result == ContSrvResult_Success) result = Utility_tollan::stat(path.c_str(), &status);
    // Anything that is not a regular file ends here, not only folders; a pipe or a device gets the
    // same result.
    if (result == ContSrvResult_Success && !S_ISREG(status.st_mode)) result = ContSrvResult_IsDirectory;
    if (result == ContSrvResult_Success) {
        if (auto container = createProjectFile(path.c_str(), OpenMode_Read, id, result))
            openProjects_[id] = std::move(container);
    }
    reply(replyHolder, {result, id});
}

// The result starts as out of range and stays so for an unknown id, which is also what a second
// close of the same project gets. A running job is tested first, so its project is not erased
// while in use. Erasing the entry destroys the container.
void Server::closeProject(char const*, MemoryHolder* request, MemoryHolder* replyHolder) {
    Reader in(request);
    UINT32 id = 0;
    _ContSrvResult result = ContSrvResult_OutOfRange;
    if (!in.word(id)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::closeProject:: request without a project id.\n");
    } else if (isRunningJob(id)) {
        result = ProjectResult_Busy;
    } else {
        auto it = openProjects_.find(id);
        if (it != openProjects_.end()) {
            openProjects_.erase(it);
            result = ContSrvResult_Success;
        }
    }
    reply(replyHolder, {result});
}

// Nothing is copied unless both paths resolve, and the destination is not looked at once the
// source has failed. The copy runs inside the handler, so the reply waits for it.
void Server::copyProject(char const*, MemoryHolder* request, MemoryHolder* replyHolder) {
    Reader in(request);
    std::string givenSource, givenDestination, source, destination;
    _ContSrvResult result = ContSrvResult_OutOfRange;
    if (!in.text(givenSource) || !in.text(givenDestination)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::copyProject:: request cut short.\n");
    } else {
        result = resolveClientPath(givenSource, source);
        if (result == ContSrvResult_Success) result = resolveClientPath(givenDestination, destination);
        if (result == ContSrvResult_Success)
            result = Utility_tollan::copy(source.c_str(), destination.c_str());
    }
    reply(replyHolder, {result});
}

// ---- saving ----------------------------------------------------------------------------

_ContSrvResult Server::saveContent(SaveProjectParameter& job, _ContType type) {
    if (!model) return ContSrvResult_NoModel;
    if (!job.data) return ContSrvResult_BadFile;
    std::vector<_ContentInfo> list;
    // Voices have their own member in the model; the other types are looked up through userTable,
    // where null means that the type has no user table and cannot be saved.
    if (type == ContType_Voice) {
        getContentInfoList(model->userVoices, list);
    } else {
        UserContentsTable* table = model->userTable(type);
        if (!table) return ContSrvResult_OutOfRange;
        getContentInfoList(*table, list, false, 0);
    }
    _ContSrvResult r = job.data->saveContentData(type, list);
    if (r != ContSrvResult_Success) return r;

    // Types other than these three keep a count of 0, so they are finished after their own list.
    CompanionRow const* rows = nullptr;
    std::size_t count = 0;
    if (type == ContType_Song) {
        rows = songCompanions;
        count = std::size(songCompanions);
    } else if (type == ContType_Pattern) {
        rows = patternCompanions;
        count = std::size(patternCompanions);
    } else if (type == ContType_Waveform) {
        rows = waveformCompanions;
        count = std::size(waveformCompanions);
    }
    for (std::size_t i = 0; i < count; ++i) {
        toCompanion(list, rows[i].from, rows[i].to);
        r = job.data->saveContentData(rows[i].type, list);
        if (r != ContSrvResult_Success) return r;
    }
    // The song chain is a single record with a fixed file name, not one per song, so it is built
    // afresh instead of being derived from the list.
    if (type == ContType_Song) {
        std::vector<_ContentInfo> chain{singleRecord("SongChain", DataFileName_SongChain)};
        r = job.data->saveContentData(ContType_SongChain, chain);
    }
    return r;
}

// Saves the voices of one kind with just the user waveforms they refer to. The kind gives a number
// range that picks the voices; their related files are pooled in a set, and a waveform goes along
// if its file name is in it. If one voice names files A and B and another B and C, waveforms A, B
// and C are saved once each and D is left out.
_ContSrvResult Server::saveVoice(SaveProjectParameter& job, UINT32 voiceKind) {
    if (!model) return ContSrvResult_NoModel;
    if (!job.data) return ContSrvResult_BadFile;
    UINT32 lowest = 0, highest = 0;
    getVoiceContentNumberLimit(static_cast<_VoiceType>(voiceKind), ContentNumber_All, lowest, highest);
    std::vector<_ContentInfo> all, voices;
    getContentInfoList(model->userVoices, all);
    std::set<std::string> played;
    for (auto& voice : all) {
        if (voice.contentNumber < lowest || voice.contentNumber > highest) continue;
        // Has to come before the move below, after which the voice's file list can no longer be
        // relied on.
        played.insert(voice.relatedFiles.begin(), voice.relatedFiles.end());
        voices.push_back(std::move(voice));
    }
    std::vector<_ContentInfo> waveforms, userWaveforms;
    getContentInfoList(model->userWaveforms, userWaveforms, false, 0);
    for (auto& waveform : userWaveforms)
        if (played.count(waveform.fileName)) waveforms.push_back(std::move(waveform));

    _ContSrvResult r = job.data->saveContentData(ContType_Voice, voices);
    // The voice list is written even when it is empty; the waveform and wave image records are
    // left out when no waveform is referred to.
    if (r != ContSrvResult_Success || waveforms.empty()) return r;
    r = job.data->saveContentData(ContType_Waveform, waveforms);
    if (r != ContSrvResult_Success) return r;
    // Rewrites the names in place, so the waveform records must already have been handed over.
    toCompanion(waveforms, DataFileExtension_Waveform, DataFileExtension_WaveImage);
    return job.data->saveContentData(ContType_WaveImage, waveforms);
}

_ContSrvResult Server::saveSystem(SaveProjectParameter& job) {
    if (!job.data) return ContSrvResult_BadFile;
    std::vector<_ContentInfo> list{singleRecord("System", DataFileName_System)};
    return job.data->saveContentData(ContType_System, list);
}

_ContSrvResult Server::saveFavorite(SaveProjectParameter& job) {
    if (!job.data) return ContSrvResult_BadFile;
    std::vector<_ContentInfo> list{singleRecord("Favorite", DataFileName_Favorite)};
    return job.data->saveContentData(ContType_Favorite, list);
}

// Types 4 and 5 add the voices belonging to their patterns or songs, and type 1 goes through
// everything. The first failure ends the sequence, but lists handed over before it remain in the
// container, which is why the caller cancels the whole job.
_ContSrvResult Server::saveContentsOfType(SaveProjectParameter& job, UINT32 saveType) {
    _ContSrvResult r = ContSrvResult_Success;
    switch (saveType) {
    case 1: {
        r = saveSystem(job);
        if (r == ContSrvResult_Success) r = saveFavorite(job);
        constexpr _ContType order[] = {ContType_Multi,   ContType_Master,  ContType_Performance,
                                       ContType_Arpeggio, ContType_Pattern, ContType_Song,
                                       ContType_Voice,   ContType_Waveform};
        // The test at the top of the loop also catches a failure of the system or favourite
        // record, so no table is saved after one.
        for (_ContType type : order) {
            if (r != ContSrvResult_Success) break;
            r = saveContent(job, type);
        }
        return r;
    }
    case 2:
        return saveVoice(job, VoiceType_Preset);
    case 3:
        return saveContent(job, ContType_Arpeggio);
    case 4:
        r = saveContent(job, ContType_Pattern);
        return r == ContSrvResult_Success ? saveVoice(job, VoiceType_Pattern) : r;
    case 5:
        r = saveContent(job, ContType_Song);
        return r == ContSrvResult_Success ? saveVoice(job, VoiceType_Song) : r;
    case 6:
        return saveContent(job, ContType_Waveform);
    default:
        return ContSrvResult_Success; // a project without content
    }
}

// A successful reply means that the lists were taken over, not that the file is complete: the
// writing is left to the worker, and the client follows it by the job id.
void Server::saveContent(char const* source, MemoryHolder* request, MemoryHolder* replyHolder) {
    UINT32 port = static_cast<UINT32>(getClientPortIndex(source));
    UINT32 jobId = createJobId();
    Reader in(request);
    std::string given, path;
    UINT32 saveType = 0;
    _ContSrvResult result = ContSrvResult_BadFile;
    if (!in.text(given) || !in.word(saveType)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::saveContent:: request cut short.\n");
        result = ContSrvResult_OutOfRange;
        reply(replyHolder, {result, jobId});
        return;
    }
    result = resolveClientPath(given, path);
    struct stat status {};
    // A failing stat is no error here, because the target of a new save need not exist yet. Only
    // an existing folder is refused.
    if (result == ContSrvResult_Success && Utility_tollan::stat(path.c_str(), &status) == ContSrvResult_Success &&
        S_ISDIR(status.st_mode))
        result = ContSrvResult_IsDirectory;
    if (result != ContSrvResult_Success) {
        reply(replyHolder, {result, jobId});
        return;
    }
    // Must be asked before the container is opened, since opening for writing may itself create
    // the file. Only a file that was not there before may be deleted after a failure.
    bool created = !pathExists(path);
    auto container = createProjectFile(path.c_str(), OpenMode_Write, jobId, result);
    if (!container) {
        // A name refused by createProjectFile leaves the earlier success in result, so it is
        // turned into a failure here.
        if (result == ContSrvResult_Success) result = ContSrvResult_BadFile;
        if (created) removeMadeFile(path);
        reply(replyHolder, {result, jobId});
        return;
    }
    auto job = std::make_unique<SaveProjectParameter>(port, std::move(container), jobId, path, created);
    result = saveContentsOfType(*job, saveType);
    if (result == ContSrvResult_Success) {
        // Registered before the worker is woken: the worker may begin at once, and an id added
        // later could be entered after its job had ended.
        addRunningJob(jobId);
        wakeupSaveLoadThread(std::move(job));
    } else {
        // A container being written writes itself and reports when destroyed, which
        // takes the manager's lock this thread holds: the worker destroys it, marked
        // cancelled so that it stops at once, and removes a file this save created.
        addRunningJob(jobId);
        markCancelled(jobId);
        wakeupSaveLoadThread(std::move(job));
    }
    reply(replyHolder, {result, jobId});
}

} // namespace ContSrv_tollan
