/*
 * Takes numbered requests from clients, answers them through a table of handlers and runs long
 * loads and saves on one worker thread. A request goes to the storage helper first and to its
 * row's handler if the helper declines. Queued jobs run in order; a progress report that carries
 * an end value also takes its job off the books. sync_ guards the queue and the worker's state,
 * jobMutex_ the job records, and the event-port manager's lock covers the worker's events. The
 * first job starts the worker, which must have stopped before the storage helper is destroyed.
 */
#include "contents/server/Server.h"
#include "contents/server/ServerConfigurationSupport.h"

#include "contents/server/FileList.h"
#include "contents/server/StorageRequests.h"

#include "contents/files/Configuration.h"
#include "contents/files/Data.h"
#include "contents/server/Utility.h"
#include "services/events/Convertor.h"
#include "services/events/EventPortManager.h"
#include "services/events/UDebug.h"
#include "services/utilsrv/Thread.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace ContSrv_tollan {

using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::MemoryHolder;

namespace {

// The three values that finish a job, whether well, cancelled or failed. The progress senders drop
// a job's records on any of them, and the worker uses the same test to find a wave save left open.
bool isEndValue(UINT32 value) {
    return value == ProgressValue_End || value == ProgressValue_CancelEnd || value == ProgressValue_ErrorEnd;
}

// Three 32-bit fields of four bytes each: job id, progress value and result.
constexpr UINT32 SavePayloadSize = 12;
// One field more than a save report, the content number, so 4 * 4 = 16 bytes.
constexpr UINT32 LoadPayloadSize = 16;

// Reads the 32-bit fields of a request, never past the bytes the holder has.
class RequestReader {
public:
    // Rewinding makes the fields count from the first byte, wherever an earlier reader left the
    // holder. A null holder is accepted and makes each read fail.
    explicit RequestReader(MemoryHolder* holder) : holder_(holder) {
        if (holder_) holder_->rewind();
    }
    // A failed read leaves value as it was, so callers have to test the result before they use the
    // number.
    bool read(UINT32& value) {
        if (!holder_ || holder_->getRestSize() < 4) return false;
        Convertor::decode(*holder_, value);
        return true;
    }

private:
    MemoryHolder* holder_;
};

// Clears first, so the reply holds this one value and nothing left from before. A null reply is
// accepted and skipped.
void writeReply(MemoryHolder* reply, UINT32 value) {
    if (!reply) return;
    reply->clear();
    Convertor::encode(*reply, value);
}

// Holds the event-port manager's lock when asked to.
class ManagerLock {
public:
    // The choice is stored as the pointer itself: with take false, or with no manager, it is null,
    // and the destructor then unlocks nothing. Lock and unlock can't disagree.
    ManagerLock(EvtSrv_tollan::EventPortManager* manager, bool take) : manager_(take ? manager : nullptr) {
        if (manager_) manager_->lock();
    }
    // A copy would unlock the manager a second time when it goes out of scope.
    ManagerLock(ManagerLock const&) = delete;
    ManagerLock& operator=(ManagerLock const&) = delete;
    ~ManagerLock() {
        if (manager_) manager_->unlock();
    }

private:
    EvtSrv_tollan::EventPortManager* manager_;
};

// The worker mutex for one scope.
using WorkerLock = UtilSrv_tollan::ThreadLockGuard<UtilSrv_tollan::ThreadSynchronization>;

} // namespace

// Maps the number in the line to 0..127 by taking off 10: "11" gives 1, "45" gives 35 and "137"
// gives 127. Larger numbers stay at 127, which also keeps the cast to eight bits from wrapping.
// Numbers up to 10, negative ones and text without a leading number give 0.
UINT8 identifyVersionFromLine(char const* line, bool lineRead) {
    if (!lineRead || !line) return 0;
    long n = std::strtol(line, nullptr, 10);
    if (n > 137) return 127;
    if (n > 10) return static_cast<UINT8>(n - 10);
    return 0;
}

// Returns a pointer into a static table, so it stays valid for the whole run and the caller must
// not free it. An unknown number gives null.
Server::RequestRow const* Server::findRequest(UINT32 event) {
    using S = Server;
    // Rows with notServed are still needed: receiveMain rejects a number without a row before the
    // storage helper sees it, so taking one out would cut off a request the helper may serve. The
    // event number is the key, as some names occur twice.
    static constexpr S::RequestRow requestRows[] = {
        {EvtTyp_RequestHostList, "requestHostList", &S::notServed, true},
        {EvtTyp_RequestSharedDirectoryList, "requestSharedDirectoryList", &S::notServed, true},
        {EvtTyp_MountSharedDirectory, "mountSharedDirectory", &S::notServed, false},
        {EvtTyp_RemountSharedDirectory, "remountSharedDirectory", &S::notServed, false},
        {EvtTyp_RemountAllSharedDirectory, "remountAllSharedDirectory", &S::notServed, false},
        {EvtTyp_UnmountSharedDirectory, "unmountSharedDirectory", &S::notServed, false},
        {EvtTyp_UnmountAllSharedDirectory, "unmountAllSharedDirectory", &S::notServed, false},
        {EvtTyp_RequestStorageDeviceList, "requestStorageDeviceList", &S::notServed, false},
        {EvtTyp_GetStorageDeviceCapacity, "getStorageDeviceCapacity", &S::notServed, false},
        {EvtTyp_FormatStorageDevice, "formatStorageDevice", &S::notServed, true},
        {EvtTyp_CheckDirectory, "checkDirectory", &S::notServed, false},
        {EvtTyp_RequestFileList, "requestFileList", &S::notServed, false},
        {EvtTyp_MakeDirectory, "makeDirectory", &S::notServed, false},
        {EvtTyp_RemoveDirectory, "removeDirectory", &S::notServed, false},
        {EvtTyp_RenameDirectory, "renameDirectory", &S::notServed, false},
        {EvtTyp_RemoveProject, "removeDirectory", &S::notServed, false},
        {EvtTyp_RenameProject, "renameDirectory", &S::notServed, false},
        {EvtTyp_CopyProject, "copyProject", &S::copyProject, false},
        {EvtTyp_OpenProject, "openProject", &S::openProject, false},
        {EvtTyp_RequestContentsList, "requestContentsList", &S::requestContentsList, false},
        {EvtTyp_LoadContent, "loadContent", &S::loadContent, true},
        {EvtTyp_CancelLoad, "cancelLoad", &S::cancelLoad, false},
        {EvtTyp_CloseProject, "closeProject", &S::closeProject, false},
        {EvtTyp_LoadGenericFormat, "loadGenericFormat", &S::loadGenericFormat, true},
        {EvtTyp_LoadFactoryData, "loadFactoryData", &S::loadFactoryData, true},
        {EvtTyp_LoadDemoData, "loadFactoryData", &S::loadFactoryData, true},
        {EvtTyp_SaveContent, "saveContent", &S::saveContent, true},
        {EvtTyp_CancelSave, "cancelSave", &S::cancelSave, false},
        {EvtTyp_SaveGenericFormat, "saveGenericFormat", &S::saveGenericFormat, true},
        {EvtTyp_CopyContent, "copyContent", &S::copyContent, false},
        {EvtTyp_RenameContent, "renameContent", &S::renameContent, false},
        {EvtTyp_RemoveContent, "removeContent", &S::removeContent, false},
        {EvtTyp_MoveContentToUndo, "moveContentToUndo", &S::moveContentToUndo, false},
        {EvtTyp_ExecuteUndoContent, "executeUndoContent", &S::executeUndoContent, false},
        {EvtTyp_DestroyUndoContent, "destroyUndoContent", &S::destroyUndoContent, false},
        {EvtTyp_OverwriteConfig, "overwriteConfig", &S::overwriteConfig, false},
        {EvtTyp_OverwriteFavoriteFile, "overwriteFavoriteFile", &S::overwriteFavoriteFile, false},
        {EvtTyp_RequestKeybankList, "requestKeybankList", &S::requestKeybankList, false},
        {EvtTyp_RequestContentsSize, "requestContentsSize", &S::requestContentsSize, false},
        {EvtTyp_ReflectNetworkSetup, "reflectNetworkSetup", &S::notServed, false},
        {EvtTyp_FinishSmfSave, "finishSmfSave", &S::finishSmfSave, false},
        {EvtTyp_FinishSmfLoad, "finishSmfLoad", &S::finishSmfLoad, false},
        {EvtTyp_SetLastSampleVoice, "setLastSampleVoice", &S::setLastSampleVoice, false},
        {EvtTyp_RequestLastSampleVoice, "requestLastSampleVoice", &S::requestLastSampleVoice, false},
        {EvtTyp_RequestLoadSaveFlag, "requestLoadSaveFlag", &S::requestLoadSaveFlag, false},
        {EvtTyp_SetCurrentMultiNumber, "setCurrentMultiNumber", &S::setCurrentMultiNumber, false},
        {EvtTyp_GetSequencerVoiceSum, "getSequencerVoiceSum", &S::getSequencerVoiceSum, false},
        {EvtTyp_SystemAlert, "catchSystemAlert", &S::notServed, false},
        {EvtTyp_RestartUsbDriver, "restartUsbDriver", &S::restartUsbDriverRequest, false},
        {EvtTyp_ChangedStorageDevice, "changeStorageDevice", &S::notServed, false},
        {EvtTyp_CheckCopyVoiceInMultiStore, "checkCopyVoiceInMultiStore", &S::checkCopyVoiceInMultiStore, false},
    };
    // Adding or removing a row means changing this count too, so the table can't grow or shrink
    // unnoticed.
    static_assert(sizeof requestRows / sizeof requestRows[0] == 51, "the requests the server takes");

    static_assert(
        [] {
            // Comparing neighbours is enough for the whole table, and "<=" also catches a number
            // entered twice, which the search below would otherwise hide by finding just the first
            // row.
            for (std::size_t i = 1; i < sizeof requestRows / sizeof requestRows[0]; ++i)
                if (requestRows[i].event <= requestRows[i - 1].event) return false;
            // As the numbers rise, the last row is the largest and the only one to hold against
            // the limit.
            return requestRows[sizeof requestRows / sizeof requestRows[0] - 1].event <=
                   EvtTyp_ContentsServerLast;
        }(),
        "one row per number, in rising order, none above the last");

    for (auto const& row : requestRows)
        if (row.event == event) return &row;
    return nullptr;
}

// ---- construction --------------------------------------------------------------

Server::Server(EvtSrv_tollan::EventPortManager* manager, UINT32 multiTemplates, UINT32 masters,
               UINT32 performances, UINT32 waveforms, UINT32 arpeggios, UINT32 patterns, UINT32 songs,
               char const* presetRoot, char const* userRoot, bool local)
    : Interface(manager, multiTemplates, masters, performances, waveforms, arpeggios, patterns, songs,
                presetRoot, local),
      sequencerClientPort_(EvtSrv_tollan::EvtPortIndex_Max),
      modelClientPort_(EvtSrv_tollan::EvtPortIndex_Max), lastSampleVoice_(ContentNumber_Void) {
    // A null root counts as empty, which makes the folders start at "/contents/". The folder
    // strings end in a slash because file and subfolder names are appended to them directly.
    std::string user = userRoot ? userRoot : "";
    contentsFolder_ = user + "/contents/";
    workFolder_ = user + "/contents/current/";
    storageFolder_ = user + "/contents/storage/";
    std::string presetFolder = std::string(presetRoot ? presetRoot : "") + "/contents/";

    // Without a model there is nothing to fill, so the content tables are skipped, while the
    // storage helper and the version texts below are still set up.
    if (model) {
        setCurrentSongNumber(0);
        setWorkDirectory(workFolder_.c_str());
        setStorageDirectory(storageFolder_.c_str());
        setPresetDirectory(presetFolder.c_str());
        reloadConfiguration(model->clickVoices, presetFolder + ConfigName_ClickVoice);
        struct PresetRow {
            _ContType type;
            PresetContentsTable* table;
        };
        // Pairs each preset table with the type that gives its configuration file name. The
        // results of the loads are not looked at, so one unreadable file doesn't keep the server
        // from starting.
        PresetRow const presets[] = {
            {ContType_Voice, &model->presetVoices},
            {ContType_PresetWaveform, &model->presetWaveforms},
            {ContType_PresetArpeggio, &model->presetArpeggios},
            {ContType_PresetPattern, &model->presetPatterns},
            {ContType_PresetSong, &model->presetSongs},
            {ContType_PresetMulti, &model->presetMultiTemplates},
            {ContType_InitialMulti, &model->initialMultiTemplates},
        };
        for (auto const& row : presets)
            reloadConfiguration(*row.table, presetFolder + getConfigurationName(row.type));
        reloadFavoriteFile();
        for (_ContType type : {ContType_Multi, ContType_Master, ContType_Performance, ContType_Voice,
                               ContType_Arpeggio, ContType_Pattern, ContType_Song})
            checkConfiguration(type, workFolder_ + getConfigurationName(type));
        // Wave memory starts empty: no user waveform and no voice that plays one survives.
        removeContentAll(ContType_Waveform, false);
        // Writes the waveform configuration after the removal, so that the stored list matches the
        // emptied model.
        overwriteConfiguration(ContType_Waveform, false);
        removeSampleVoiceContent();
    }
    storageRequests_ = std::make_unique<StorageRequests>(*this);
    // The callback keeps a bare this pointer. The helper belongs to this server and is released in
    // its destructor, so it must not be handed to an owner that lives longer.
    storageRequests_->setFileListEncoder([this](MemoryHolder& h, std::string const& folder, char const* name) {
        return encodeFileListElement(h, folder, name);
    });
    readFirmwareVersion();
}

// The worker goes first because its remaining jobs may still call the storage helper and use the
// server's other members. Virtual calls made from here on reach this class's own bodies, so a
// derived server whose hooks the queued jobs need must have stopped the worker earlier; the second
// stop then returns at once.
Server::~Server() {
    stopSaveLoadThread();
    storageRequests_.reset(); // removes the device links
    openProjects_.clear();
}

_ContSrvResult Server::encodeFileListElement(MemoryHolder& payload, std::string const& folder, char const* name) {
    // The namespace in front is needed: without it the name would find this member again and the
    // call would never end.
    return ContSrv_tollan::encodeFileListElement(payload, folder, name);
}

// The file is read by position: firmware, kernel and contents version, then the line with the
// identify number. A line inserted before one of these shifts all that follow it.
void Server::readFirmwareVersion() {
    TextFile file(FirmwareReleaseFile, OpenMode_Read);
    char line[64];
    // Reads the next line into the shared buffer. A failed read leaves an empty string, so a short
    // file yields empty version texts and not the line before again; the last byte is forced to
    // zero to keep the text terminated.
    auto next = [&] {
        std::memset(line, 0, sizeof line);
        bool read = file.fgetc(line, sizeof line) != 0;
        line[sizeof line - 1] = 0;
        if (!read) line[0] = 0;
        return read;
    };
    next();
    setFirmwareVersion(line);
    next();
    setKernelVersion(line);
    next();
    setContentsVersion(line);
    // The read result is passed on with the text, so that a missing fourth line gives 0 without
    // being parsed.
    bool read = next();
    setIdentifyVersion(identifyVersionFromLine(line, read));
}

// ---- requests -----------------------------------------------------------------------

EvtSrv_tollan::EventResult Server::receiveMain(char const* source, UINT32 event, MemoryHolder* payload,
                                               MemoryHolder* reply) {
    // The lookup comes before the storage helper, so a number outside the table is refused for
    // both. NotHandled is returned in that case alone; a handler that fails says so in its reply
    // while the event still counts as done.
    RequestRow const* row = findRequest(event);
    if (!row) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::receiveMain:: not a request. / event [%u] from [%s]\n", event,
                          source ? source : "");
        return EvtSrv_tollan::EvtResult_NotHandled;
    }
    // When the helper accepts the request it has dealt with the reply as well, and the row's
    // handler must not run on top of it.
    if (storageRequests_ && storageRequests_->handle(event, source, payload, reply))
        return EvtSrv_tollan::EvtResult_Done;
    (this->*row->handler)(source, payload, reply);
    return EvtSrv_tollan::EvtResult_Done;
}

// Reached when the storage helper did not take the request. The reply carries OutOfRange, so a
// client waiting for an answer gets one.
void Server::notServed(char const* source, MemoryHolder*, MemoryHolder* reply) {
    UDEBUG_LOCATION();
    UDebug::dumpError("Server:: request not served by this server. / from [%s]\n", source ? source : "");
    writeReply(reply, ContSrvResult_OutOfRange);
}

// Only marks the job; nothing is interrupted here, and the job has to ask getCancelFlag to notice.
// The reply is OutOfRange when the id is missing, was never registered or belongs to a job that
// has already ended.
bool Server::cancelJob(MemoryHolder* request, MemoryHolder* reply) {
    UINT32 jobId = 0;
    RequestReader in(request);
    bool cancelled = false;
    if (!in.read(jobId)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::cancel:: request without a job id.\n");
    } else {
        cancelled = setCancelFlag(jobId);
    }
    writeReply(reply, cancelled ? ContSrvResult_Success : ContSrvResult_OutOfRange);
    return cancelled;
}

void Server::cancelLoad(char const*, MemoryHolder* request, MemoryHolder* reply) {
    cancelJob(request, reply);
}
void Server::cancelSave(char const*, MemoryHolder* request, MemoryHolder* reply) {
    cancelJob(request, reply);
}

// Turns a result reported from outside into the closing progress event of the job. The request
// holds port, job id and result in that order. Success becomes End and any other result ErrorEnd,
// so either way the job is forgotten. The manager's lock is not taken on this path, unlike in the
// worker's reports.
void Server::finishSmf(MemoryHolder* request, bool save) {
    UINT32 port = 0, jobId = 0, result = 0;
    RequestReader in(request);
    // The reads stop at the first missing field. With a partial request neither the port nor the
    // id can be relied on, so no event is sent.
    if (!in.read(port) || !in.read(jobId) || !in.read(result)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::finishSmf:: request cut short.\n");
        return;
    }
    UINT32 value = result == ContSrvResult_Success ? ProgressValue_End : ProgressValue_ErrorEnd;
    if (save)
        sendSaveProgress(port, jobId, value, result, false);
    else
        sendLoadProgress(port, jobId, value, result, ContentNumber_Void, false);
}

void Server::finishSmfSave(char const*, MemoryHolder* request, MemoryHolder*) {
    finishSmf(request, true);
}
void Server::finishSmfLoad(char const*, MemoryHolder* request, MemoryHolder*) {
    finishSmf(request, false);
}

void Server::setLastSampleVoice(char const*, MemoryHolder* request, MemoryHolder*) {
    UINT32 number = 0;
    RequestReader in(request);
    if (!in.read(number)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::setLastSampleVoice:: request without a number.\n");
        return;
    }
    lastSampleVoice_ = number;
}

void Server::requestLastSampleVoice(char const*, MemoryHolder*, MemoryHolder* reply) {
    // Answers ContentNumber_Void until a client has set a number.
    writeReply(reply, lastSampleVoice_.load());
}

void Server::requestLoadSaveFlag(char const*, MemoryHolder*, MemoryHolder* reply) {
    if (!reply) return;
    // The lock covers just the look at the set and is released before the reply is encoded. A job
    // counts as busy from addRunningJob until its end value is sent, including the time it waits
    // in the queue.
    bool busy;
    {
        std::lock_guard lock(jobMutex_);
        busy = !runningJobs_.empty();
    }
    reply->clear();
    // This reply is a single byte, not the 32-bit value writeReply would give, so the client must
    // decode it as such.
    Convertor::encode(*reply, static_cast<UINT8>(busy ? 1 : 0));
}

void Server::restartUsbDriverRequest(char const*, MemoryHolder*, MemoryHolder*) {
    restartUsbDriver();
}

// ---- clients and notifications ---------------------------------------------------------

void Server::setClientPortIndex(UINT32 index, char const* clientName) {
    // Remembers the port of the two known clients and sends each its first event at once. Other
    // names are ignored without a message.
    if (!clientName) return;
    if (!std::strcmp(clientName, ClientName_Mms)) {
        sequencerClientPort_ = static_cast<SINT32>(index);
        MemoryHolder empty(4);
        sendEvent(index, EvtTyp_PostLoadSongChain, empty);
    } else if (!std::strcmp(clientName, ClientName_Cms)) {
        modelClientPort_ = static_cast<SINT32>(index);
        MemoryHolder payload(4);
        Convertor::encode(payload, UINT32(0));
        sendEvent(index, EvtTyp_PostLoadSystem, payload);
    }
}

_ContSrvResult Server::sendEvent(UINT32 clientPortIndex, UINT32 eventType, MemoryHolder& payload) {
    // EvtPortIndex_Max means that no port is known; the event then goes through the overload that
    // takes no port. The manager's lock is left to the caller.
    if (clientPortIndex == static_cast<UINT32>(EvtSrv_tollan::EvtPortIndex_Max))
        return sendClientPort(eventType, &payload, nullptr, EvtSrv_tollan::EvtBehave_Void);
    return sendClientPort(clientPortIndex, eventType, &payload, nullptr, EvtSrv_tollan::EvtBehave_Void);
}

// For callers that don't hold the manager's lock, as it is taken here. A null payload is replaced
// by an empty holder, since sendEvent needs a reference.
_ContSrvResult Server::sendPostLoadEvent(UINT32 event, UINT32 clientPortIndex, MemoryHolder* payload) {
    MemoryHolder empty(4);
    ManagerLock lock(getEventPortManager(), true);
    return sendEvent(clientPortIndex, event, payload ? *payload : empty);
}

_ContSrvResult Server::sendPostLoadWaveformEvent() {
    // Until the model client has registered, its port is still EvtPortIndex_Max, and sendEvent
    // then uses the overload without a port.
    return sendPostLoadEvent(EvtTyp_PostLoadWaveform, static_cast<UINT32>(modelClientPort_), nullptr);
}

_ContSrvResult Server::sendEventToMmsClientPort(UINT32 event, UINT32 requestingPortIndex, UINT32 jobId,
                                                std::string const& path, UINT32 first, UINT32 second) {
    // Refused here, since sendEvent would otherwise send the event without a port when no
    // sequencer client has registered.
    if (sequencerClientPort_ == EvtSrv_tollan::EvtPortIndex_Max) return ContSrvResult_OutOfRange;
    MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
    // The receiver decodes these fields in the same order, so a change here needs the same change
    // there.
    Convertor::encode(payload, requestingPortIndex);
    Convertor::encode(payload, jobId);
    Convertor::encode(payload, path);
    Convertor::encode(payload, first);
    Convertor::encode(payload, second);
    return sendEvent(static_cast<UINT32>(sequencerClientPort_), event, payload);
}

// ---- jobs -------------------------------------------------------------------------------

UINT32 Server::createJobId() {
    // Only hands out a number. The job can't be cancelled and doesn't count as busy until
    // addRunningJob has registered it.
    return ++jobCounter_;
}

void Server::addRunningJob(UINT32 jobId) {
    std::lock_guard lock(jobMutex_);
    runningJobs_.insert(jobId);
}

bool Server::isRunningJob(UINT32 jobId) {
    std::lock_guard lock(jobMutex_);
    return runningJobs_.count(jobId) != 0;
}

bool Server::getCancelFlag(UINT32 jobId) {
    std::lock_guard lock(jobMutex_);
    return cancelledJobs_.count(jobId) != 0;
}

// The check and the insert share one lock, so the job can't end between them. Otherwise the id of
// a finished job could stay in the cancelled set, with no later end to clear it.
bool Server::setCancelFlag(UINT32 jobId) {
    std::lock_guard lock(jobMutex_);
    if (!runningJobs_.count(jobId)) return false;
    cancelledJobs_.insert(jobId);
    return true;
}

// Drops the job and its cancel mark together. The end value is kept only if someone made an entry
// in endValues_ beforehand; for other jobs it is discarded, so the map doesn't fill with values
// nobody collects.
void Server::forgetJob(UINT32 jobId, UINT32 endValue) {
    std::lock_guard lock(jobMutex_);
    runningJobs_.erase(jobId);
    cancelledJobs_.erase(jobId);
    auto watched = endValues_.find(jobId);
    if (watched != endValues_.end()) watched->second = endValue;
}

// Fetches the value once and removes the entry. The answer is 0 when there is no entry, and also
// when the entry still holds the 0 it was made with because no end was reported.
UINT32 Server::takeEndValue(UINT32 jobId) {
    std::lock_guard lock(jobMutex_);
    auto it = endValues_.find(jobId);
    if (it == endValues_.end()) return 0;
    UINT32 value = it->second;
    endValues_.erase(it);
    return value;
}

void Server::sendLoadProgress(UINT32 clientPortIndex, UINT32 jobId, UINT32 value, _ContSrvResult result,
                              UINT32 contentNumber, bool takeLock) {
    MemoryHolder payload(LoadPayloadSize);
    Convertor::encode(payload, jobId);
    Convertor::encode(payload, value);
    Convertor::encode(payload, contentNumber);
    Convertor::encode(payload, result);
    // Held across both the forgetting and the sending. forgetJob takes jobMutex_ inside this lock,
    // so code that holds jobMutex_ must not ask for the manager's lock, or two threads could block
    // each other.
    ManagerLock lock(getEventPortManager(), takeLock);
    // The job is over before its client hears so: a query that follows the end event
    // never finds it busy.
    if (isEndValue(value)) forgetJob(jobId, value);
    sendEvent(clientPortIndex, EvtTyp_ProgressLoad, payload);
}

void Server::sendSaveProgress(UINT32 clientPortIndex, UINT32 jobId, UINT32 value, _ContSrvResult result,
                              bool takeLock) {
    MemoryHolder payload(SavePayloadSize);
    Convertor::encode(payload, jobId);
    Convertor::encode(payload, value);
    Convertor::encode(payload, result);
    bool end = isEndValue(value);
    // The client may read the file as soon as it hears the end.
    if (end) flushFileSystem();
    // Taken after the flush, so that a slow disk doesn't hold up others that need the manager.
    ManagerLock lock(getEventPortManager(), takeLock);
    if (end) forgetJob(jobId, value);
    sendEvent(clientPortIndex, EvtTyp_ProgressSave, payload);
}

// Takes over the job. Queueing and signalling happen under the mutex the worker waits with, so a
// job can't slip in between its look at the queue and its wait.
void Server::wakeupSaveLoadThread(std::unique_ptr<Parameter> job) {
    if (!job) return;
    WorkerLock lock(sync_);
    if (workerStopped_) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::wakeupSaveLoadThread:: the worker has stopped; job dropped.\n");
        return;
    }
    // Started by the first job, never from the constructor: by now the object is
    // complete, so the jobs reach the hooks of the derived server.
    if (!workerStarted_) startSaveLoadThread();
    jobQueue_.push_back(std::move(job));
    sync_.sendSignal();
}

// The caller holds sync_. The new thread needs that mutex before it can look at the queue, so it
// can't get ahead of the job that is about to be added.
void Server::startSaveLoadThread() {
    worker_ = std::make_unique<UtilSrv_tollan::Thread>(&Server::saveLoadThread, this);
    workerStarted_ = true;
    if (!worker_->isAlive()) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::startSaveLoadThread:: can't start the worker.\n");
    }
}

// Lets the jobs already queued finish, then ends the worker. It may be called again: the second
// call finds workerStopped_ set and returns.
void Server::stopSaveLoadThread() {
    bool started = false;
    {
        WorkerLock lock(sync_);
        if (workerStopped_) return;
        // Set under the same lock that guards the queueing, so no job can land behind the stop
        // record and be left over. It also keeps a later job from starting a worker when there was
        // none.
        workerStopped_ = true;
        started = workerStarted_;
        if (started) {
            // A plain Parameter is none of the job kinds the worker knows, which is how the loop
            // recognises it as the stop record.
            jobQueue_.push_back(
                std::make_unique<Parameter>(static_cast<UINT32>(EvtSrv_tollan::EvtPortIndex_Max)));
            sync_.sendSignal();
        }
    }
    // No lock is held while the queued jobs finish.
    if (started && worker_) worker_->join(nullptr);
    worker_.reset();
}

bool Server::hasSaveLoadThread() {
    WorkerLock lock(sync_);
    return workerStarted_;
}

// The thread takes a plain function with one pointer, so the server travels as that pointer and is
// cast back here.
void* Server::saveLoadThread(void* server) {
    static_cast<Server*>(server)->runSaveLoadThread();
    return nullptr;
}

void Server::runSaveLoadThread() {
    for (;;) {
        std::unique_ptr<Parameter> job;
        {
            // Held only while one job is taken out. Handlers can go on queueing while that job
            // runs, however long it takes.
            WorkerLock lock(sync_);
            // A loop and not a single test, since a wait can return while the queue is still
            // empty.
            while (jobQueue_.empty())
                sync_.wait();
            job = std::move(jobQueue_.front());
            jobQueue_.pop_front();
        }

        if (job->isSaveProjectParameter()) {
            auto& save = static_cast<SaveProjectParameter&>(*job);
            UINT32 jobId = save.jobId;
            UINT32 clientPortIndex = save.clientPortIndex; // the job is gone after the write
            std::string path = save.path;
            // Only a file this request created is watched. If an existing file was being
            // overwritten, a failed save must not delete it.
            bool watch = save.created && !path.empty();
            if (watch) {
                std::lock_guard lock(jobMutex_);
                // The entry has to exist before the write, because forgetJob fills existing
                // entries only. If the save to a new file fails, ErrorEnd is stored here,
                // takeEndValue returns it and the file is removed; with End the file stays.
                endValues_[jobId] = 0;
            }
            // Has to be set before the reset below, since the write that reports to this port
            // happens during it.
            if (save.data) save.data->setProgressPortIndex(save.clientPortIndex);
            job.reset(); // the container writes itself now
            // A container that wrote nothing never told the end: the client must hear it.
            if (isRunningJob(jobId))
                sendSaveProgress(clientPortIndex, jobId, ProgressValue_ErrorEnd, ContSrvResult_OutOfRange, true);
            // A file this request created goes again unless the save ended well.
            if (watch && takeEndValue(jobId) != ProgressValue_End) removeCreatedFile(path);
        } else if (job->isLoadProjectParameter()) {
            load(static_cast<LoadProjectParameter&>(*job));
        } else if (job->isSaveWaveParameter()) {
            auto& save = static_cast<SaveWaveParameter&>(*job);
            UINT32 progress = 0;
            // Stays the result when the job carries no data, so the client hears BadFile.
            _ContSrvResult r = ContSrvResult_BadFile;
            if (save.data)
                r = saveWaveImage(save.clientPortIndex, *save.data, save.waveformNumber, save.keybankNumber,
                                  progress);
            if (!isEndValue(progress)) {
                // A body that left its job open: end it, so the client is not left waiting.
                progress = ProgressValue_ErrorEnd;
                // An end that failed must not carry Success: if the body reported success but
                // never closed the job, the client gets OutOfRange. Any other result is passed on
                // as it is.
                sendSaveProgress(save.clientPortIndex, save.jobId, progress,
                                 r == ContSrvResult_Success ? ContSrvResult_OutOfRange : r, true);
            }
            // Path and flag are copied out because the reset destroys the job that holds them. The
            // removal waits until the file has been closed.
            std::string path = save.data ? save.data->getPath() : std::string();
            bool created = save.created;
            job.reset(); // closes the file
            if (progress != ProgressValue_End && created) removeCreatedFile(path);
        } else if (job->isLoadWaveParameter()) {
            auto& wave = static_cast<LoadWaveParameter&>(*job);
            // Used when the job has no data; finishLoadWave is called in either case and receives
            // the outcome.
            _ContSrvResult loaded = ContSrvResult_BadFile;
            if (wave.data)
                loaded = loadWaveImage(wave.clientPortIndex, *wave.data, wave.firstWaveId, wave.secondWaveId,
                                       wave.waveformNumber, wave.first, wave.second);
            finishLoadWave(wave, loaded);
        } else if (storageRequests_ && storageRequests_->runJob(*job)) {
        } else {
            // Any record that no branch above claims ends the thread, not just the intended one. A
            // new job kind therefore needs a branch of its own or must be accepted by the storage
            // helper's runJob.
            return; // the stop record
        }
    }
}

// Asks the system to write out all file systems, not one file, so it can take long when much is
// pending.
void Server::flushFileSystem() {
    ::sync();
}

void Server::removeCreatedFile(std::string const& path) {
    if (path.empty()) return;
    // The file may live in the content file layer or on disk.
    File::remove(path.c_str());
    // The disk is checked separately, and the removal there runs only if the path exists on it.
    // Neither removal reports a result, so a file that stays behind goes unnoticed by the caller.
    struct stat status {};
    if (Utility_tollan::lstat(path.c_str(), &status) == ContSrvResult_Success)
        Utility_tollan::remove(path.c_str());
}

// ---- folders and contents -----------------------------------------------------------

void Server::getWorkDirectory(std::string& out, _ContType type) {
    out = workFolder_ + getSubDirectoryName(type);
}

// Turns a client's path into a normalised one inside the content folder. Relative paths start at
// that folder. With the root "/u/contents", "a/../b" becomes "/u/contents/b", while "../x" becomes
// "/u/x" and is refused. resolved is written on success only.
_ContSrvResult Server::resolveClientPath(std::string const& given, std::string& resolved) const {
    if (given.empty()) return ContSrvResult_BadFile;
    std::string root, path;
    if (!Utility_tollan::normalisePath(contentsFolder_, root)) return ContSrvResult_IsDirectory;
    std::string absolute = given[0] == '/' ? given : root + "/" + given;
    if (!Utility_tollan::normalisePath(absolute, path)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::resolveClientPath:: path climbs above the root. / [%s]\n", given.c_str());
        return ContSrvResult_IsDirectory;
    }
    // The prefix alone is not enough: "/u/contents2/x" also begins with "/u/contents", but the
    // next character is "2" and not "/". A root of "/" already ends in the separator and so skips
    // that test.
    bool inside = path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                                   (root == "/" || path[root.size()] == '/'));
    if (!inside) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::resolveClientPath:: path outside the content folder. / [%s]\n",
                          given.c_str());
        return ContSrvResult_IsDirectory;
    }
    // Puts back a closing slash that normalising took off, so that a path given as a folder still
    // reads as one.
    if (given.back() == '/' && path.back() != '/') path += '/';
    resolved = path;
    return ContSrvResult_Success;
}

_ContSrvResult Server::setEntryInformation(_ContType type, ProjectFile::EntryElement& element) {
    // Relies on the order of the type values: those from Multi to Song are entered in the model,
    // the others only get a file name.
    if (type >= ContType_Multi && type <= ContType_Song) {
        _ContentInfo info;
        info.contentNumber = element.contentNumber;
        info.contentName = element.contentName;
        info.favoriteFlag = element.favoriteFlag;
        info.relatedFiles = element.relatedFiles;
        _ContSrvResult result = ContSrvResult_Success;
        // The container calls this from the worker while handlers change the model.
        upkeep::ManagerLockGuard lock(getEventPortManager(), true);
        // The call may settle another number and file name than the ones passed in, so both are
        // copied back to the element. With ModelPartId_Void nothing was entered and the element
        // keeps its values; the result tells why.
        UINT32 holder = addContentInformation(type, info, result);
        if (holder != ModelPartId_Void) {
            element.fileName = info.fileName;
            element.contentNumber = info.contentNumber;
            if (type == ContType_Voice)
                if (UINT32 rewrite = addSongPatternInformation(info))
                    overwriteConfiguration(static_cast<_ContType>(rewrite), false);
        }
        return result;
    }
    // An unused slot has no file, so no name is made for it.
    if (element.contentNumber == ContentNumber_Unused) return ContSrvResult_OutOfRange;
    std::string name;
    // The element's file name changes only when a name could be made.
    if (createDataFilename(type, element.contentNumber, name) == ContSrvResult_Success)
        element.fileName = name;
    return ContSrvResult_Success;
}

void Server::getSampleVoiceName(std::string& out, UINT32 waveformNumber) {
    // The fixed text takes 17 characters and a 32-bit number at most 10, so 28 bytes with the
    // closing zero fit. Number 7 gives "256:256:Waveform 0007"; numbers above 9999 simply get
    // longer.
    char name[32];
    std::snprintf(name, sizeof name, "256:256:Waveform %04u", waveformNumber);
    out = name;
}

_ContSrvResult Server::reloadConfiguration(PresetContentsTable& table, std::string const& path) {
    Configuration_tollan configuration(path.c_str(), OpenMode_Read);
    ContentInfoList* list = nullptr;
    _ContSrvResult r = configuration.getContentInfo(list);
    // A success without a list counts as a bad file, so the loop below can rely on the pointer.
    if (r != ContSrvResult_Success || !list) return r == ContSrvResult_Success ? ContSrvResult_BadFile : r;
    UINT32 index = 0;
    for (auto const& info : *list) {
        // Entries beyond the size of the table are dropped. A shorter list leaves the remaining
        // places as they were.
        if (index >= table.getElementSum()) break;
        // Starts all zero, and the copies below leave the last byte of each name alone, so names
        // that are too long are cut but still terminated.
        _PresetContentInfo record{};
        record.contentNumber = static_cast<SINT32>(info.contentNumber);
        record.favoriteFlag = static_cast<SINT32>(info.favoriteFlag);
        std::strncpy(record.contentName, info.contentName.c_str(), sizeof record.contentName - 1);
        std::strncpy(record.fileName, info.fileName.c_str(), sizeof record.fileName - 1);
        table.set(record, index++, false);
    }
    return ContSrvResult_Success;
}

// ---- hooks -----------------------------------------------------------------------------

_ContSrvResult Server::convertFromNeblaJQ(_ContType, Data&, Data&) {
    // The bodies from here on are the answers of a server that doesn't provide the feature.
    // OutOfRange tells the caller that nothing was done, and the arguments are left untouched.
    return ContSrvResult_OutOfRange;
}
_ContSrvResult Server::convertFromNeblaKV(_ContType, Data&, Data&) {
    return ContSrvResult_OutOfRange;
}
_ContSrvResult Server::convertFromNeblaKVWaveform(Data&, WaveformData&) {
    return ContSrvResult_OutOfRange;
}
_ContSrvResult Server::exchangeWaveformNumber(Data&, std::map<UINT32, UINT32> const&) {
    return ContSrvResult_OutOfRange;
}
_ContSrvResult Server::exchangeVoiceName(Data&, char const*) {
    return ContSrvResult_OutOfRange;
}
bool Server::isUserVoiceInPerformance(Data&) {
    // With no way to look into the data, the answer is that no user voice is used.
    return false;
}
_ContSrvResult Server::setWaveInfoToKeybank(WaveformData&, std::vector<ProjectFile::_WaveInfo> const&) {
    return ContSrvResult_OutOfRange;
}
_ContSrvResult Server::getWaveInfoFromKeybank(WaveformData&, std::vector<ProjectFile::_WaveInfo>&) {
    return ContSrvResult_OutOfRange;
}
_ContSrvResult Server::sendWaveImageToMemory(UINT8 const*, UINT32, UINT32, UINT32) {
    return ContSrvResult_OutOfRange;
}
_ContSrvResult Server::receiveWaveImageFromMemory(UINT8*, UINT32, UINT32, UINT32) {
    return ContSrvResult_OutOfRange;
}
_ContSrvResult Server::mountSharedDirectory(char const*, char const*, char const*, char const*, char const*) {
    return ContSrvResult_OutOfRange;
}
_ContSrvResult Server::remountSharedDirectory(char const*) {
    return ContSrvResult_OutOfRange;
}
_ContSrvResult Server::unmountSharedDirectory(char const*, char const*, char const*) {
    return ContSrvResult_OutOfRange;
}
_ContSrvResult Server::getHostList(std::vector<std::string>&) {
    return ContSrvResult_OutOfRange;
}
_ContSrvResult Server::getSharedDirectoryList(char const*, char const*, char const*,
                                              std::vector<std::string>&) {
    return ContSrvResult_OutOfRange;
}
_ContSrvResult Server::getStorageDeviceCapacity(char const*, UINT32&, UINT32&) {
    return ContSrvResult_OutOfRange;
}
_ContSrvResult Server::executeStorageDeviceFormat(char const*, char const*) {
    return ContSrvResult_OutOfRange;
}
_ContSrvResult Server::loadWaveImage(UINT32, GenericWaveFile&, UINT32, UINT32, UINT32, UINT32, UINT32) {
    return ContSrvResult_OutOfRange;
}
_ContSrvResult Server::saveWaveImage(UINT32, GenericWaveFile&, UINT32, UINT32, UINT32&) {
    // Leaves the progress value as the caller set it, so the worker, which starts it at 0, can
    // tell that no end was reported from here.
    return ContSrvResult_OutOfRange;
}
UINT32 Server::getDimmSize() {
    // No memory is reported, in line with the void ids and addresses and zero sizes that the other
    // wave memory hooks return.
    return 0;
}
UINT32 Server::getUnusedDimmSize() {
    return 0;
}
void Server::clearDimm() {}
UINT32 Server::getWaveId(UINT32) {
    return WaveId_Void;
}
UINT32 Server::getWaveAddress(UINT32) {
    return WaveAddress_Void;
}
UINT32 Server::getWaveSize(UINT32) {
    return 0;
}
void Server::releaseWaveId(UINT32) {}
_ContSrvResult Server::reflectNetworkSetup(bool) {
    // This hook and the two after it answer Success because doing nothing is a valid outcome for
    // them; a caller can't tell from the result whether anything was restarted or set up.
    return ContSrvResult_Success;
}
_ContSrvResult Server::restartUsbDriver() {
    return ContSrvResult_Success;
}
_ContSrvResult Server::initializeVNetDriver() {
    return ContSrvResult_Success;
}

} // namespace ContSrv_tollan
