/*
 * Gives a client of the content server plain calls for projects, contents, folders, storage
 * devices and network shares. A call turns its paths into absolute ones with convertPath, encodes
 * its arguments into a payload, passes that to the server through send and decodes the reply.
 * Longer work is only started this way: its progress or end comes back as a notification, which
 * receiveMain decodes and hands to a hook. Relative paths depend on currentFolder_, which
 * changeDirectory alone moves, and a restricted object refuses paths outside storageRoot_. The
 * order in which fields are encoded is the contract with the server's handlers.
 */
#include "contents/server/Storage.h"

#include "contents/server/Utility.h"

#include "contents/server/Server.h"
#include "services/events/Convertor.h"
#include "services/events/EventPortManager.h"
#include "services/events/UDebug.h"

#include <cstring>
#include <mutex>

namespace ContSrv_tollan {

using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::MemoryHolder;

namespace {

// Room given to each request and each reply holder, the event service's default payload size.
constexpr UINT32 RequestRoom = EvtSrv_tollan::EventPayloadSizeDefault;


// Texts up to the empty one that ends the list; false for a list cut short.
bool readTextList(MemoryHolder& holder, std::vector<std::string>& list) {
    // An empty text is the end mark and so cannot be an entry. When the list is cut short, the
    // texts read so far stay in it, which is why callers read into a list of their own and pass it
    // on only after success.
    for (;;) {
        std::string text;
        if (!Convertor::decode(holder, text)) return false;
        if (text.empty()) return true;
        list.push_back(std::move(text));
    }
}

// The drum bank is left out on purpose of the pairing rule: loadContent matches it only with
// itself.
bool isBank(UINT32 number) {
    return number == ContentNumber_Bank1 || number == ContentNumber_Bank2 || number == ContentNumber_Bank3;
}

void storageRefusal(char const* where, char const* what) {
    UDEBUG_LOCATION();
    UDebug::dumpError("Storage::%s:: %s\n", where, what);
}


// A matching prefix is not enough; the next character must be a slash. With root /a/store, the
// path /a/store/x is below it but /a/store2 is not. The root must come without a closing slash,
// and an empty root contains nothing.
bool isBelow(std::string const& path, std::string const& root) {
    return !root.empty() &&
           (path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                             path[root.size()] == '/'));
}

// Compares whole components, so a name such as "..b" does not count. The loop also runs when at
// equals the length, which covers the empty part after a closing slash; one step further it ends.
bool hasDotComponent(std::string const& path) {
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(at, end - at);
        if (part == "." || part == "..") return true;
        at = end + 1;
    }
    return false;
}

} // namespace

// The current folder starts at the storage folder, and the root is the same path without its
// closing slash, as isBelow needs it. If the storage folder cannot be found both stay empty, and a
// restricted object then refuses each path.
Storage::Storage(EvtSrv_tollan::EventPortManager* manager, bool restricted)
    : Interface(manager, false, nullptr), restricted_(restricted) {
    std::string storage;
    if (getStorageDirectory(storage) != ContSrvResult_Success) storage.clear();
    currentFolder_ = storage;
    storageRoot_ = storage;
    if (!storageRoot_.empty() && storageRoot_.back() == '/') storageRoot_.pop_back();
}

Storage::~Storage() = default;

// ---- hooks ----------------------------------------------------------------------------

void Storage::changedStorageDevice() {}
// These hooks do nothing by themselves. receiveMain calls one only after the fields of its
// notification have been decoded completely.
void Storage::progressLoad(UINT32, UINT32, _ContSrvResult, UINT32) {}
void Storage::progressSave(UINT32, UINT32, _ContSrvResult) {}
void Storage::receiveHostList(std::vector<std::string> const&, _ContSrvResult) {}
void Storage::receiveSharedDirectoryList(std::vector<std::string> const&, _ContSrvResult) {}
void Storage::finishStorageDeviceFormat(_ContSrvResult) {}
void Storage::finishRemoveDirectory(_ContSrvResult) {}
void Storage::finishNetworkSetup(_ContSrvResult) {}
void Storage::finishMountSharedDirectory(_ContSrvResult) {}
void Storage::finishUnmountSharedDirectory(_ContSrvResult) {}

EvtSrv_tollan::EventResult Storage::receiveMain(char const*, UINT32 event, MemoryHolder* payload,
                                                MemoryHolder*) {
    // Stands in for a missing payload: decoding then fails in the normal way and no hook is
    // called, while an event without fields still works.
    MemoryHolder empty(4);
    MemoryHolder& in = payload ? *payload : empty;
    in.rewind();
    UINT32 a = 0, b = 0, c = 0, d = 0;
    std::vector<std::string> list;
    bool whole = true;
    switch (event) {
    case EvtTyp_ProgressLoad:
        whole = Convertor::decodeWord(in, a) && Convertor::decodeWord(in, b) && Convertor::decodeWord(in, c) && Convertor::decodeWord(in, d);
        if (whole) progressLoad(a, b, d, c); // the payload has the content number before the result
        break;
    case EvtTyp_ProgressSave:
        whole = Convertor::decodeWord(in, a) && Convertor::decodeWord(in, b) && Convertor::decodeWord(in, c);
        if (whole) progressSave(a, b, c);
        break;
    case EvtTyp_ChangedStorageDevice:
        changedStorageDevice();
        break;
    case EvtTyp_ReceiveHostList:
    case EvtTyp_ReceiveSharedDirectoryList:
        // The list comes first and the result after it. Both must be complete, so a hook never
        // sees half a list.
        whole = readTextList(in, list) && Convertor::decodeWord(in, a);
        if (whole && event == EvtTyp_ReceiveHostList) receiveHostList(list, a);
        if (whole && event == EvtTyp_ReceiveSharedDirectoryList) receiveSharedDirectoryList(list, a);
        break;
    case EvtTyp_FinishStorageDeviceFormat:
    case EvtTyp_FinishRemoveDirectory:
    case EvtTyp_FinishReflectNetwork:
    case EvtTyp_FinishMountSharedDirectory:
    case EvtTyp_FinishUnmountSharedDirectory: {
        whole = Convertor::decodeWord(in, a);
        if (!whole) break;
        using Hook = void (Storage::*)(_ContSrvResult);
        // Indexed by the distance from EvtTyp_FinishStorageDeviceFormat, so the entries must
        // follow the order of the event numbers: the event two places after it picks
        // finishNetworkSetup.
        static constexpr Hook hooks[] = {&Storage::finishStorageDeviceFormat, &Storage::finishRemoveDirectory,
                                         &Storage::finishNetworkSetup, &Storage::finishMountSharedDirectory,
                                         &Storage::finishUnmountSharedDirectory};
        // This proves that the count fits the event range, not that the order does. A new
        // finishing event needs its hook at the matching place.
        static_assert(EvtTyp_FinishUnmountSharedDirectory - EvtTyp_FinishStorageDeviceFormat + 1 ==
                      sizeof hooks / sizeof hooks[0]);
        (this->*hooks[event - EvtTyp_FinishStorageDeviceFormat])(a);
        break;
    }
    default:
        break;
    }
    if (!whole) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Storage::receiveMain:: notification cut short; no hook called. / event [%u]\n",
                          event);
    }
    // Unknown and incomplete notifications are answered as done too; an incomplete one only leaves
    // a line in the log.
    return EvtSrv_tollan::EvtResult_Done;
}

// ---- paths ----------------------------------------------------------------------------

_ContSrvResult Storage::convertPath(char const* path, std::string& converted) const {
    // Turns a path into an absolute one by editing its text, and writes converted only on success.
    // With the current folder /s/a/, the path ../b//c becomes /s/a/../b//c, then /s/a/../b/c and
    // at last /s/b/c.
    if (!path) return ContSrvResult_IsDirectory;
    std::string p = path[0] == '/' ? std::string(path) : currentFolder_ + path;
    // Double slashes go first, because the next step takes the text between two slashes as a
    // folder name and would otherwise remove an empty one.
    for (std::size_t at; (at = p.find("//")) != std::string::npos;)
        p.erase(at, 1);
    // Each pass removes one folder together with the ".." after it. In /s/a/../b the match is at 4
    // and the slash before it at 2, so five characters go and /s/b remains. A leading /../ has no
    // folder to remove and ends the loop.
    for (std::size_t at; (at = p.find("/../")) != std::string::npos && at > 0;) {
        std::size_t q = p.rfind('/', at - 1);
        if (q == std::string::npos) break;
        p.erase(q, at + 3 - q);
    }
    // The same for a ".." at the very end, which has no slash after it for the loop above to find:
    // /s/a/.. becomes /s, and /.. alone becomes empty.
    if (p.size() >= 3 && p.compare(p.size() - 3, 3, "/..") == 0) {
        std::size_t before = p.size() - 3;
        std::size_t q = before == 0 ? std::string::npos : p.rfind('/', before - 1);
        p.erase(q == std::string::npos ? 0 : q);
    }
    for (std::size_t at; (at = p.find("/./")) != std::string::npos && at > 0;)
        p.erase(at, 2);
    if (p.size() >= 2 && p.compare(p.size() - 2, 2, "/.") == 0) p.erase(p.size() - 2);
    // The result has no closing slash, so the root folder "/" comes out as an empty text.
    // changeDirectory puts the slash back for its own use.
    if (!p.empty() && p.back() == '/') p.pop_back();

    if (restricted_) {
        // Inside means the root itself or below it, with nothing left to climb out, both
        // for the converted text and for what the given path really names.
        std::string absolute = path[0] == '/' ? std::string(path) : currentFolder_ + path, named;
        // Both forms must pass. p is the text the server will get, while named is worked out
        // afresh from the path as it was given, before any part of it was erased.
        bool inside = isBelow(p, storageRoot_) && !hasDotComponent(p) &&
                      Utility_tollan::normalisePath(absolute, named) &&
                      isBelow(named, storageRoot_);
        if (!inside) {
            UDEBUG_LOCATION();
            UDebug::dumpError("Storage::convertPath:: path outside the storage folder. / [%s]\n", path);
            return ContSrvResult_IsDirectory;
        }
    }
    converted = std::move(p);
    return ContSrvResult_Success;
}

// ---- sending --------------------------------------------------------------------------

_ContSrvResult Storage::send(UINT32 event, MemoryHolder& payload, MemoryHolder* reply) {
    // Every send from outside delivery holds the manager's lock, so the server's handlers
    // and the notifications they send back never overlap those of its worker. A caller
    // inside delivery holds it already.
    std::unique_lock<EvtSrv_tollan::EventPortManager> hold;
    // The lock is taken only if this caller does not hold it yet, and is kept until the method
    // returns. Without a manager the event goes out unlocked.
    if (EvtSrv_tollan::EventPortManager* manager = getEventPortManager();
        manager && !manager->isLockedByCaller())
        hold = std::unique_lock<EvtSrv_tollan::EventPortManager>(*manager);
    _ContSrvResult r = sendServerPort(event, &payload, reply, EvtSrv_tollan::EvtBehave_Void);
    // Back to the start, so that callers decode the reply from its first field.
    if (reply) reply->rewind();
    return r;
}

// For requests whose reply begins with a result word. Two things can fail: the sending, whose code
// is returned as it is, and the request itself, whose code is read from the reply. A reply too
// short for that word counts as BadFile.
_ContSrvResult Storage::sendForResult(UINT32 event, MemoryHolder& payload) {
    MemoryHolder reply(RequestRoom);
    _ContSrvResult r = send(event, payload, &reply);
    if (r != ContSrvResult_Success) return r;
    UINT32 result = 0;
    if (!Convertor::decodeWord(reply, result)) {
        storageRefusal("sendForResult", "reply without a result.");
        return ContSrvResult_BadFile;
    }
    return result;
}

// Both paths are converted before anything is encoded, so a refused second path sends nothing.
// They go out in the order given, which the server depends on to tell source from destination.
_ContSrvResult Storage::sendPaths(UINT32 event, char const* first, char const* second) {
    if (!first || !second) return ContSrvResult_IsDirectory;
    std::string a, b;
    _ContSrvResult r = convertPath(first, a);
    if (r != ContSrvResult_Success) return r;
    if ((r = convertPath(second, b)) != ContSrvResult_Success) return r;
    MemoryHolder payload(RequestRoom);
    Convertor::encode(payload, a);
    Convertor::encode(payload, b);
    return sendForResult(event, payload);
}

// ---- projects and content ---------------------------------------------------------------

_ContSrvResult Storage::openProject(char const* path, UINT32& projectId) {
    // Set to void first and to the real id only at the end, so the caller never keeps an old id
    // after a failure.
    projectId = ProjectId_Void;
    std::string converted;
    _ContSrvResult r = convertPath(path, converted);
    if (r != ContSrvResult_Success) return r;
    MemoryHolder payload(RequestRoom), reply(RequestRoom);
    Convertor::encode(payload, converted);
    if ((r = send(EvtTyp_OpenProject, payload, &reply)) != ContSrvResult_Success) return r;
    UINT32 result = 0, id = ProjectId_Void;
    if (!Convertor::decodeWord(reply, result)) return ContSrvResult_BadFile;
    // A refusal is returned before the id is looked for, since a reply that reports failure need
    // not carry one.
    if (result != ContSrvResult_Success) return result;
    if (!Convertor::decodeWord(reply, id)) {
        storageRefusal("openProject", "reply without the project id.");
        return ContSrvResult_BadFile;
    }
    projectId = id;
    return result;
}

// Drops the reason for a failure: the caller sees only ProjectId_Void and must use the other
// overload to learn more.
UINT32 Storage::openProject(char const* path) {
    UINT32 id = ProjectId_Void;
    openProject(path, id);
    return id;
}

_ContSrvResult Storage::closeProject(UINT32 projectId) {
    if (projectId == ProjectId_Void) return ContSrvResult_BadFile;
    MemoryHolder payload(RequestRoom);
    Convertor::encode(payload, projectId);
    return sendForResult(EvtTyp_CloseProject, payload);
}

_ContSrvResult Storage::copyProject(char const* source, char const* destination) {
    return sendPaths(EvtTyp_CopyProject, source, destination);
}

_ContSrvResult Storage::renameProject(char const* oldPath, char const* newPath) {
    return sendPaths(EvtTyp_RenameProject, oldPath, newPath);
}

// No reply is asked for, so success says only that the request was sent, not that the project is
// gone.
_ContSrvResult Storage::removeProject(char const* path) {
    std::string converted;
    _ContSrvResult r = convertPath(path, converted);
    if (r != ContSrvResult_Success) return r;
    MemoryHolder payload(RequestRoom);
    Convertor::encode(payload, converted);
    return send(EvtTyp_RemoveProject, payload, nullptr);
}

// Reads records until a content number of ContentNumber_Void ends the list. They are added behind
// what the caller's list already holds, and only when the whole reply was sound; a reply cut short
// leaves that list unchanged.
_ContSrvResult Storage::requestContentsList(UINT32 projectId, UINT32 contentType,
                                            std::vector<_ContentListElement>& list) {
    if (projectId == ProjectId_Void) return ContSrvResult_BadFile;
    MemoryHolder payload(RequestRoom), reply(RequestRoom);
    Convertor::encode(payload, projectId);
    Convertor::encode(payload, contentType);
    _ContSrvResult r = send(EvtTyp_RequestContentsList, payload, &reply);
    if (r != ContSrvResult_Success) return r;
    std::vector<_ContentListElement> read;
    for (;;) {
        _ContentListElement e;
        if (!Convertor::decodeWord(reply, e.contentNumber)) {
            storageRefusal("requestContentsList", "list without its end mark.");
            return ContSrvResult_BadFile;
        }
        if (e.contentNumber == ContentNumber_Void) break;
        // After the name come four words of four bytes each. Testing for those 16 bytes once is
        // why the four decodes below are not checked singly.
        if (!Convertor::decode(reply, e.name) || reply.getRestSize() < 4 * 4) {
            storageRefusal("requestContentsList", "record cut short.");
            return ContSrvResult_BadFile;
        }
        Convertor::decode(reply, e.ownerUser);
        Convertor::decode(reply, e.ownerGroup);
        Convertor::decode(reply, e.dataSize);
        Convertor::decode(reply, e.dataOffset);
        read.push_back(std::move(e));
    }
    list.insert(list.end(), read.begin(), read.end());
    return r;
}

// Checks that source and destination fit together before asking the server: everything goes only
// to everything, one of the three banks to any of the three, and the drum bank only to the drum
// bank. Bank 1 into bank 3 passes; bank 1 into a single number does not. For a single source
// number the destination is not judged here.
_ContSrvResult Storage::loadContent(UINT32 projectId, UINT32 loadType, UINT32 source, UINT32 destination) {
    if (projectId == ProjectId_Void) return ContSrvResult_BadFile;
    bool paired = true;
    if (source == ContentNumber_All)
        paired = destination == ContentNumber_All;
    else if (isBank(source))
        paired = isBank(destination);
    else if (source == ContentNumber_BankDrum)
        paired = destination == ContentNumber_BankDrum;
    if (!paired) return ContSrvResult_BadFile;
    MemoryHolder payload(RequestRoom);
    Convertor::encode(payload, projectId);
    Convertor::encode(payload, loadType);
    Convertor::encode(payload, source);
    Convertor::encode(payload, destination);
    return sendForResult(EvtTyp_LoadContent, payload);
}

// ProjectId_Void also marks "no job", the value a failed load or save leaves in its job id, so
// cancelling such a job is refused without a request.
_ContSrvResult Storage::cancelLoadContent(UINT32 jobId) {
    if (jobId == ProjectId_Void) return ContSrvResult_BadFile;
    MemoryHolder payload(RequestRoom);
    Convertor::encode(payload, jobId);
    return sendForResult(EvtTyp_CancelLoad, payload);
}

namespace {

// A request that answers a result and a job id.
_ContSrvResult readResultAndJob(MemoryHolder& reply, UINT32& jobId) {
    // Both words have to be present before jobId is written. A job id is passed on with a failing
    // result too, because the server's format handlers answer both words even when they refuse, so
    // the result decides whether a job is running.
    UINT32 result = 0, id = ProjectId_Void;
    if (!Convertor::decodeWord(reply, result) || !Convertor::decodeWord(reply, id)) return ContSrvResult_BadFile;
    jobId = id;
    return result;
}

} // namespace

// Starts the import of a WAV, AIFF or Standard MIDI File. The three numbers are sent unchanged and
// their use depends on the type: for samples the first is the waveform, and the MIDI imports
// ignore the third.
_ContSrvResult Storage::loadGenericFormat(char const* path, UINT32 loadType, UINT32& jobId, UINT32 first,
                                          UINT32 second, UINT32 third) {
    jobId = ProjectId_Void;
    if (!path) return ContSrvResult_IsDirectory;
    // The server's load types: 7 and 8 for MIDI files, 12 and 13 for WAV and AIFF. Others are
    // refused here, so no job id is spent on them.
    if (loadType != 7 && loadType != 8 && loadType != 12 && loadType != 13) return ContSrvResult_BadFile;
    std::string converted;
    _ContSrvResult r = convertPath(path, converted);
    if (r != ContSrvResult_Success) return r;
    MemoryHolder payload(RequestRoom), reply(RequestRoom);
    Convertor::encode(payload, converted);
    Convertor::encode(payload, loadType);
    Convertor::encode(payload, first);
    Convertor::encode(payload, second);
    Convertor::encode(payload, third);
    if ((r = send(EvtTyp_LoadGenericFormat, payload, &reply)) != ContSrvResult_Success) return r;
    return readResultAndJob(reply, jobId);
}

// Does not read an answer, unlike loadDemoData, so success means only that the request was sent.
_ContSrvResult Storage::loadFactoryData(UINT32 loadType) {
    MemoryHolder payload(RequestRoom);
    Convertor::encode(payload, loadType);
    return send(EvtTyp_LoadFactoryData, payload, nullptr);
}

_ContSrvResult Storage::loadDemoData(UINT32 loadType) {
    MemoryHolder payload(RequestRoom);
    Convertor::encode(payload, loadType);
    return sendForResult(EvtTyp_LoadDemoData, payload);
}

// The returned id belongs to the save job and is the one cancelSaveContent expects. A null path
// needs no test here, since convertPath refuses it.
_ContSrvResult Storage::saveContent(char const* path, UINT32 saveType, UINT32& jobId) {
    jobId = ProjectId_Void;
    std::string converted;
    _ContSrvResult r = convertPath(path, converted);
    if (r != ContSrvResult_Success) return r;
    MemoryHolder payload(RequestRoom), reply(RequestRoom);
    Convertor::encode(payload, converted);
    Convertor::encode(payload, saveType);
    if ((r = send(EvtTyp_SaveContent, payload, &reply)) != ContSrvResult_Success) return r;
    return readResultAndJob(reply, jobId);
}

_ContSrvResult Storage::cancelSaveContent(UINT32 jobId) {
    if (jobId == ProjectId_Void) return ContSrvResult_BadFile;
    MemoryHolder payload(RequestRoom);
    Convertor::encode(payload, jobId);
    return sendForResult(EvtTyp_CancelSave, payload);
}

_ContSrvResult Storage::saveGenericFormat(char const* path, UINT32 saveType, UINT32& jobId, UINT32 first,
                                          UINT32 second) {
    jobId = ProjectId_Void;
    if (!path) return ContSrvResult_IsDirectory;
    // The save types run from 7 to 10 without a gap, so a range test is enough; the load types
    // have a gap and are listed one by one.
    if (saveType < 7 || saveType > 10) return ContSrvResult_BadFile;
    std::string converted;
    _ContSrvResult r = convertPath(path, converted);
    if (r != ContSrvResult_Success) return r;
    MemoryHolder payload(RequestRoom), reply(RequestRoom);
    Convertor::encode(payload, converted);
    Convertor::encode(payload, saveType);
    Convertor::encode(payload, first);
    Convertor::encode(payload, second);
    if ((r = send(EvtTyp_SaveGenericFormat, payload, &reply)) != ContSrvResult_Success) return r;
    return readResultAndJob(reply, jobId);
}

// ---- folders and files ----------------------------------------------------------------

_ContSrvResult Storage::changeDirectory(char const* path) {
    if (!path) return ContSrvResult_IsDirectory;
    // Staying where one is needs no question to the server.
    if (!std::strcmp(path, ".")) return ContSrvResult_Success;
    std::string converted;
    _ContSrvResult r = convertPath(path, converted);
    if (r != ContSrvResult_Success) return r;
    MemoryHolder payload(RequestRoom);
    Convertor::encode(payload, converted);
    // The server confirms the folder before currentFolder_ changes, so after a failure relative
    // paths still resolve as they did before.
    r = sendForResult(EvtTyp_CheckDirectory, payload);
    // convertPath joins the current folder and a relative path without adding anything, so the
    // slash has to be part of the stored folder.
    if (r == ContSrvResult_Success) currentFolder_ = converted + "/";
    return r;
}

_ContSrvResult Storage::makeDirectory(char const* path, UINT16 mode) {
    // Both names stand for folders that exist already, so there is nothing to make.
    if (!path || !std::strcmp(path, ".") || !std::strcmp(path, "..")) return ContSrvResult_IsDirectory;
    std::string converted;
    _ContSrvResult r = convertPath(path, converted);
    if (r != ContSrvResult_Success) return r;
    MemoryHolder payload(RequestRoom);
    Convertor::encode(payload, converted);
    // Widened because the mode travels as a full 32-bit word; encoding the 16-bit value as it is
    // could pick a shorter field.
    Convertor::encode(payload, static_cast<UINT32>(mode));
    return sendForResult(EvtTyp_MakeDirectory, payload);
}

// Only the request is made here. How the removal ended is reported through the
// finishRemoveDirectory hook.
_ContSrvResult Storage::removeDirectory(char const* path) {
    if (!path || !std::strcmp(path, ".")) return ContSrvResult_IsDirectory;
    std::string converted;
    _ContSrvResult r = convertPath(path, converted);
    if (r != ContSrvResult_Success) return r;
    MemoryHolder payload(RequestRoom);
    Convertor::encode(payload, converted);
    return send(EvtTyp_RemoveDirectory, payload, nullptr);
}

_ContSrvResult Storage::renameDirectory(char const* oldPath, char const* newPath) {
    return sendPaths(EvtTyp_RenameDirectory, oldPath, newPath);
}

// A null folder asks for the current one. It goes through convertPath as well, which takes off the
// closing slash and applies the same restriction.
_ContSrvResult Storage::getFileList(std::vector<_FileListElement>& list, char const* folder) {
    std::string converted;
    _ContSrvResult r = convertPath(folder ? folder : currentFolder_.c_str(), converted);
    if (r != ContSrvResult_Success) return r;
    MemoryHolder payload(RequestRoom), reply(RequestRoom);
    Convertor::encode(payload, converted);
    if ((r = send(EvtTyp_RequestFileList, payload, &reply)) != ContSrvResult_Success) return r;
    return decodeFileList(reply, list);
}

// ---- storage devices ------------------------------------------------------------------

_ContSrvResult Storage::requestStorageDeviceList(std::vector<std::string>& names) {
    MemoryHolder payload(RequestRoom), reply(RequestRoom);
    _ContSrvResult r = send(EvtTyp_RequestStorageDeviceList, payload, &reply);
    if (r != ContSrvResult_Success) return r;
    // Read into a local list first, so a reply without its end mark adds nothing to the caller's
    // names.
    std::vector<std::string> read;
    if (!readTextList(reply, read)) {
        storageRefusal("requestStorageDeviceList", "list without its end mark.");
        return ContSrvResult_BadFile;
    }
    names.insert(names.end(), read.begin(), read.end());
    return r;
}

// The two numbers are written once all three words have been read, even if the result among them
// is a failure. Callers must therefore look at the result before using them.
_ContSrvResult Storage::getStorageDeviceCapacity(char const* name, UINT32& first, UINT32& second) {
    if (!name) return ContSrvResult_BadFile;
    MemoryHolder payload(RequestRoom), reply(RequestRoom);
    Convertor::encode(payload, name, static_cast<UINT32>(std::strlen(name)));
    _ContSrvResult r = send(EvtTyp_GetStorageDeviceCapacity, payload, &reply);
    if (r != ContSrvResult_Success) return r;
    UINT32 result = 0, a = 0, b = 0;
    if (!Convertor::decodeWord(reply, result) || !Convertor::decodeWord(reply, a) || !Convertor::decodeWord(reply, b)) {
        storageRefusal("getStorageDeviceCapacity", "reply cut short.");
        return ContSrvResult_BadFile;
    }
    first = a;
    second = b;
    return result;
}

// The three texts are sent in the order of the parameters, and a null among them is refused before
// anything is encoded. The returned result is the server's answer to the request;
// finishStorageDeviceFormat reports the end of the formatting.
_ContSrvResult Storage::formatStorageDevice(char const* name, char const* label, char const* third) {
    if (!name || !label || !third) return ContSrvResult_BadFile;
    MemoryHolder payload(RequestRoom);
    for (char const* text : {name, label, third})
        Convertor::encode(payload, text, static_cast<UINT32>(std::strlen(text)));
    return sendForResult(EvtTyp_FormatStorageDevice, payload);
}

// ---- network shares -------------------------------------------------------------------

namespace {

// Tests all the texts before encoding the first, so a null one leaves the payload empty and not
// half filled. The order in the list is the order of the fields in the request.
bool encodeTexts(MemoryHolder& payload, std::initializer_list<char const*> texts) {
    for (char const* text : texts)
        if (!text) return false;
    for (char const* text : texts)
        Convertor::encode(payload, text, static_cast<UINT32>(std::strlen(text)));
    return true;
}

} // namespace

// The hosts do not come back from this call but through the receiveHostList hook, together with a
// result.
_ContSrvResult Storage::requestHostList() {
    MemoryHolder payload(RequestRoom);
    return send(EvtTyp_RequestHostList, payload, nullptr);
}

// Answered through receiveSharedDirectoryList. Each text must be given, so a share without a user
// or password takes empty texts, not null.
_ContSrvResult Storage::requestSharedDirectoryList(char const* host, char const* user, char const* password) {
    MemoryHolder payload(RequestRoom);
    if (!encodeTexts(payload, {host, user, password})) return ContSrvResult_BadFile;
    return send(EvtTyp_RequestSharedDirectoryList, payload, nullptr);
}

// Success means that the request was sent; finishMountSharedDirectory tells whether the share was
// mounted.
_ContSrvResult Storage::mountSharedDirectory(char const* host, char const* share, char const* user,
                                             char const* password) {
    MemoryHolder payload(RequestRoom);
    if (!encodeTexts(payload, {host, share, user, password})) return ContSrvResult_BadFile;
    return send(EvtTyp_MountSharedDirectory, payload, nullptr);
}

_ContSrvResult Storage::unmountSharedDirectory(char const* host, char const* share) {
    MemoryHolder payload(RequestRoom);
    if (!encodeTexts(payload, {host, share})) return ContSrvResult_BadFile;
    return send(EvtTyp_UnmountSharedDirectory, payload, nullptr);
}

// Unlike mounting, this reads the server's result from the reply, so the caller has the answer
// when the call returns.
_ContSrvResult Storage::remountSharedDirectory(char const* name) {
    MemoryHolder payload(RequestRoom);
    if (!encodeTexts(payload, {name})) return ContSrvResult_BadFile;
    return sendForResult(EvtTyp_RemountSharedDirectory, payload);
}

_ContSrvResult Storage::remountAllSharedDirectory() {
    MemoryHolder payload(RequestRoom);
    return sendForResult(EvtTyp_RemountAllSharedDirectory, payload);
}

_ContSrvResult Storage::unmountAllSharedDirectory() {
    MemoryHolder payload(RequestRoom);
    return sendForResult(EvtTyp_UnmountAllSharedDirectory, payload);
}

// The request carries a single zero byte. Its end is reported by EvtTyp_FinishReflectNetwork,
// which receiveMain passes to finishNetworkSetup.
_ContSrvResult Storage::reflectNetworkSetup() {
    MemoryHolder payload(RequestRoom);
    Convertor::encode(payload, static_cast<UINT8>(0));
    return send(EvtTyp_ReflectNetworkSetup, payload, nullptr);
}

} // namespace ContSrv_tollan
