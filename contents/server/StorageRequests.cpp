/*
 * Serves the storage-side requests of clients: folder and project work, device capacity and
 * formatting, hotplug events and network shares. handle looks the event up in a table and runs its
 * handler, which reads the fields through RequestReader and answers in the reply holder or by a
 * later event to the sender. Formatting and the host and share listings are passed as job objects
 * to the server's save/load thread, and runJob carries them out and sends the outcome. The device
 * list is used from both sides, so a job touches it only while holding the event-port manager's
 * lock.
 */
#include "contents/server/StorageRequests.h"

#include "contents/server/FileList.h"
#include "contents/server/NetPath.h"
#include "contents/server/StorageDevice.h"
#include "contents/server/Utility.h"
#include "services/events/Convertor.h"
#include "services/events/EventPortManager.h"
#include "services/events/UDebug.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ContSrv_tollan {

using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::MemoryHolder;

namespace {

// Stands for a sender without a client port; notify tests for exactly this value and sends
// nothing.
constexpr UINT32 NoClient = static_cast<UINT32>(EvtSrv_tollan::EvtPortIndex_Max);
constexpr _ContSrvResult DefaultResult_MakeDirectory = 49;
constexpr _ContSrvResult DefaultResult_Unmount = 47;
constexpr UINT16 MessageId_Connected = 1;
constexpr UINT16 MessageId_Disconnected = 2;
constexpr UINT16 MessageId_UsbOvercurrent = 3;
constexpr char Action_Connect[] = "connect";
constexpr char Action_Disconnect[] = "disconnect";
constexpr char Alert_UsbOvercurrent[] = "usb_overcurrent";

// Ties a project file's extension to that of its companion file, so that removing or renaming the
// first does the same to the second. The table works one way only: ".K7A" leads to ".K8A", but
// ".K8A" has no row of its own.
struct PairRow {
    char const* extension;
    char const* pair;
};
constexpr PairRow pairRows[] = {
    {".K7A", ".K8A"}, {".K7V", ".K8V"}, {".K7W", ".K8W"}, {".K7G", ".K8G"},
    {".K7P", ".K8P"}, {".K7S", ".K8S"}, {".K7E", ".K8E"},
};
static_assert(sizeof pairRows / sizeof pairRows[0] == 7, "seven paired project extensions");

// Reads the fields of a request, never past the bytes the holder has.
class RequestReader {
public:
    // Rewinds the holder so that reading starts at the first field, however far it was read
    // before. A null holder is allowed: each read then fails, as for a request cut short.
    explicit RequestReader(MemoryHolder* holder) : holder_(holder) {
        if (holder_) holder_->rewind();
    }
    bool text(std::string& out) { return holder_ && Convertor::decode(*holder_, out); }
    // Needs the full four bytes to be left before it decodes; with fewer it returns false and
    // leaves out unchanged.
    bool word(UINT32& out) {
        if (!holder_ || holder_->getRestSize() < 4) return false;
        Convertor::decode(*holder_, out);
        return true;
    }
    bool byte(UINT8& out) {
        if (!holder_ || holder_->getRestSize() < 1) return false;
        Convertor::decode(*holder_, out);
        return true;
    }
    // Tells whether optional trailing fields follow; changeStorageDevice uses it to tell an absent
    // field from one that is cut short.
    bool more() const { return holder_ && holder_->getRestSize() > 0; }

private:
    // Borrowed: the holder must outlive the reader.
    MemoryHolder* holder_;
};

// Only logs the refusal; the handler must still choose the result it reports and answer the
// client.
void requestRefusal(char const* where, char const* what) {
    UDEBUG_LOCATION();
    UDebug::dumpError("StorageRequests::%s:: %s\n", where, what);
}

// Starts a reply with its result; nothing without a reply holder.
void writeResult(MemoryHolder* reply, _ContSrvResult result) {
    if (!reply) return;
    // Clearing drops whatever the holder had, so the result must be written before any further
    // reply field.
    reply->clear();
    Convertor::encode(*reply, result);
}

void encodeText(MemoryHolder& holder, std::string const& text) {
    Convertor::encode(holder, text);
}

// Holds the event-port manager's lock for a scope.
class ManagerLock {
public:
    // A null manager is accepted and means that nothing is locked, so callers need not test for
    // it.
    explicit ManagerLock(EvtSrv_tollan::EventPortManager* manager) : manager_(manager) {
        if (manager_) manager_->lock();
    }
    ManagerLock(ManagerLock const&) = delete;
    ManagerLock& operator=(ManagerLock const&) = delete;
    ~ManagerLock() {
        if (manager_) manager_->unlock();
    }

private:
    EvtSrv_tollan::EventPortManager* manager_;
};

// Closes a folder on every path.
struct DirectoryCloser {
    // unique_ptr calls its deleter only for a non-null pointer, so a folder that failed to open
    // needs no special case.
    void operator()(DIR* d) const { Utility_tollan::closedir(d); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

} // namespace

// A null hotplugLog selects HotplugLogPath. The encoder starts out as the standard one, so file
// lists work without a call to setFileListEncoder.
StorageRequests::StorageRequests(Server& server, char const* hotplugLog)
    : server_(server), devices_(std::make_unique<StorageDeviceManager>(
                           server.getStorageFolder().c_str(), hotplugLog ? hotplugLog : HotplugLogPath)),
      encoder_(&ContSrv_tollan::encodeFileListElement) {}

StorageRequests::~StorageRequests() = default;

// An empty encoder restores the standard one instead of being stored, which lets requestFileList
// call encoder_ without testing it.
void StorageRequests::setFileListEncoder(FileListEncoder encoder) {
    encoder_ = encoder ? std::move(encoder) : FileListEncoder(&ContSrv_tollan::encodeFileListElement);
}

// Returns true when the event has a handler, whatever the outcome of the request, and false when
// the event does not belong here. Any of the three pointers may be null: senderIndex,
// RequestReader and the reply writers each deal with that.
bool StorageRequests::handle(UINT32 event, char const* source, MemoryHolder* request, MemoryHolder* reply) {
    using Handler = void (StorageRequests::*)(char const*, MemoryHolder*, MemoryHolder*);
    struct Row {
        UINT32 event;
        Handler handler;
    };
    // The remove and rename handlers each appear twice, for folders and for projects, so both
    // kinds of request go through the same code, companion files included.
    static constexpr Row rows[] = {
        {EvtTyp_RequestHostList, &StorageRequests::requestHostList},
        {EvtTyp_RequestSharedDirectoryList, &StorageRequests::requestSharedDirectoryList},
        {EvtTyp_MountSharedDirectory, &StorageRequests::mountSharedDirectory},
        {EvtTyp_RemountSharedDirectory, &StorageRequests::remountSharedDirectory},
        {EvtTyp_RemountAllSharedDirectory, &StorageRequests::remountAllSharedDirectory},
        {EvtTyp_UnmountSharedDirectory, &StorageRequests::unmountSharedDirectory},
        {EvtTyp_UnmountAllSharedDirectory, &StorageRequests::unmountAllSharedDirectory},
        {EvtTyp_RequestStorageDeviceList, &StorageRequests::requestStorageDeviceList},
        {EvtTyp_GetStorageDeviceCapacity, &StorageRequests::getStorageDeviceCapacity},
        {EvtTyp_FormatStorageDevice, &StorageRequests::formatStorageDevice},
        {EvtTyp_CheckDirectory, &StorageRequests::checkDirectory},
        {EvtTyp_RequestFileList, &StorageRequests::requestFileList},
        {EvtTyp_MakeDirectory, &StorageRequests::makeDirectory},
        {EvtTyp_RemoveDirectory, &StorageRequests::removeDirectory},
        {EvtTyp_RenameDirectory, &StorageRequests::renameDirectory},
        {EvtTyp_RemoveProject, &StorageRequests::removeDirectory},
        {EvtTyp_RenameProject, &StorageRequests::renameDirectory},
        {EvtTyp_ReflectNetworkSetup, &StorageRequests::reflectNetworkSetup},
        {EvtTyp_SystemAlert, &StorageRequests::catchSystemAlert},
        {EvtTyp_ChangedStorageDevice, &StorageRequests::changeStorageDevice},
    };
    static_assert(sizeof rows / sizeof rows[0] == 20, "the storage-side requests");
    for (auto const& row : rows) {
        if (row.event != event) continue;
        (this->*row.handler)(source, request, reply);
        return true;
    }
    return false;
}

// Carries out a job that one of the handlers queued earlier. The casts are unchecked and rely on
// the is...Parameter test just before them to name the job's real type. False means that the job
// is of another kind and was not touched.
bool StorageRequests::runJob(Server::Parameter& job) {
    if (job.isHostListParameter())
        getHostList(static_cast<Server::HostListParameter&>(job));
    else if (job.isSharedDirectoryListParameter())
        getSharedDirectoryList(static_cast<Server::SharedDirectoryListParameter&>(job));
    else if (job.isFormatParameter())
        executeStorageDeviceFormat(static_cast<Server::FormatParameter&>(job));
    else
        return false;
    return true;
}

// ---- helpers --------------------------------------------------------------------------

_ContSrvResult StorageRequests::resolve(std::string const& given, std::string& resolved) const {
    return server_.resolveClientPath(given, resolved);
}

// Turns a missing source and a negative index alike into NoClient, the one value notify checks.
// Handlers that queue a job call this first and store the index in the job, because runJob is
// given no source.
UINT32 StorageRequests::senderIndex(char const* source) {
    if (!source) return NoClient;
    SINT32 index = server_.getClientPortIndex(source);
    return index < 0 ? NoClient : static_cast<UINT32>(index);
}

void StorageRequests::notify(UINT32 clientPortIndex, UINT32 event, MemoryHolder& payload) {
    // A notification meant for one client never goes to all of them.
    if (clientPortIndex == NoClient) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StorageRequests::notify:: sender is no client; event [%u] not sent.\n", event);
        return;
    }
    server_.sendClientPort(clientPortIndex, event, &payload, nullptr, EvtSrv_tollan::EvtBehave_Void);
}

// For jobs that do not hold the manager's lock yet; it is held until the event has been sent. Code
// that already has the lock calls notify directly.
void StorageRequests::notifyFromWorker(UINT32 clientPortIndex, UINT32 event, MemoryHolder& payload) {
    ManagerLock lock(server_.getEventPortManager());
    notify(clientPortIndex, event, payload);
}

// Compares everything from the last dot to the end, case included: "/p/tune.K7A" gives ".K8A",
// while "/p.d/tune" yields ".d/tune", matches no row and gives null. The returned text is a
// literal and must not be freed.
char const* StorageRequests::getPairFileExtension(std::string const& path) {
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return nullptr;
    for (auto const& row : pairRows)
        if (path.compare(dot, std::string::npos, row.extension) == 0) return row.pair;
    return nullptr;
}

// Replaces the part from the last dot on: "/p/tune.K7A" with ".K8A" becomes "/p/tune.K8A". A path
// without a dot gets the extension appended, and a null extension just strips the old one.
std::string StorageRequests::changeFileExtension(std::string const& path, char const* extension) {
    std::size_t dot = path.rfind('.');
    return (dot == std::string::npos ? path : path.substr(0, dot)) + (extension ? extension : "");
}

// ---- folders and files ----------------------------------------------------------------

void StorageRequests::checkDirectory(char const*, MemoryHolder* request, MemoryHolder* reply) {
    RequestReader in(request);
    std::string given, path;
    // Stays in force when the request is cut short. Once the path has been read, r holds the error
    // from resolve, or else the result of stat.
    _ContSrvResult r = ContSrvResult_BadFile;
    if (!in.text(given))
        requestRefusal("checkDirectory", "request without a path.");
    else if ((r = resolve(given, path)) == ContSrvResult_Success) {
        struct stat status {};
        r = Utility_tollan::stat(path.c_str(), &status);
    }
    writeResult(reply, r);
}

// The reply is a run of encoded entries closed by FileKind_None. It carries no result code, so a
// refused request and a folder that cannot be opened are both answered with the closing mark
// alone.
void StorageRequests::requestFileList(char const*, MemoryHolder* request, MemoryHolder* reply) {
    if (!reply) return;
    reply->clear();
    RequestReader in(request);
    std::string given, folder, storage;
    if (!in.text(given) || resolve(given, folder) != ContSrvResult_Success ||
        resolve(server_.getStorageFolder(), storage) != ContSrvResult_Success) {
        requestRefusal("requestFileList", "no folder, or a folder outside the content folder.");
        Convertor::encode(*reply, FileKind_None);
        return;
    }
    // Brings both paths to a known form for the comparisons below: the folder without its final
    // slash, the storage folder with one.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (storage.back() != '/') storage += '/';
    _ContSrvResult r = ContSrvResult_Success;
    Directory directory(Utility_tollan::opendir(folder.c_str(), r));
    if (!directory) {
        Convertor::encode(*reply, FileKind_None);
        return;
    }
    // The folder's parent is its text up to and including the last slash. With storage
    // "/c/storage/", the folder "/c/storage/usb" has its last slash at 10, and its first 11
    // characters equal the storage path.
    std::size_t p = folder.rfind('/');
    bool parentIsStorage = p != std::string::npos && folder.compare(0, p + 1, storage) == 0;
    folder += '/';
    // No ".." entry is offered in the storage folder itself or directly below it, so the top of a
    // device looks like a root to the client. One level deeper, as in "/c/storage/usb/a", it is
    // listed. The slash added above is what makes the comparison with storage work.
    if (!parentIsStorage && folder != storage) encoder_(*reply, folder, "..");
    errno = 0;
    while (dirent* entry = ::readdir(directory.get())) {
        // Both names come from the directory itself; ".." has already been added above where it is
        // wanted.
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
        encoder_(*reply, folder, entry->d_name);
    }
    directory.reset();
    Convertor::encode(*reply, FileKind_None);
}

void StorageRequests::makeDirectory(char const*, MemoryHolder* request, MemoryHolder* reply) {
    RequestReader in(request);
    std::string given, path;
    UINT32 mode = 0;
    _ContSrvResult r = ContSrvResult_BadFile;
    if (!in.text(given) || !in.word(mode)) {
        requestRefusal("makeDirectory", "request cut short.");
    } else if ((r = resolve(given, path)) == ContSrvResult_Success) {
        // With a slash at the end, a link in the last place would be followed despite O_NOFOLLOW
        // in the open below.
        path = Utility_tollan::withoutTrailingSlash(path.c_str());
        // Made private first, then given its exact mode: the umask is never touched.
        if (::mkdir(path.c_str(), 0700) != 0) {
            r = Utility_tollan::getError(DefaultResult_MakeDirectory);
        } else {
            int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // fchmod is not filtered by the umask, unlike the mode given to mkdir, and works on
            // the opened folder rather than on its name. The masks keep the low 12 bits: a mode of
            // octal 100777 sets 0777.
            if (fd < 0 || ::fchmod(fd, static_cast<mode_t>(mode & 0xFFFFu & 07777)) != 0) {
                // The error is fetched before rmdir and close run, as either may change errno. The
                // new folder is taken away again so that a failed request leaves nothing behind.
                r = Utility_tollan::getError(DefaultResult_MakeDirectory);
                ::rmdir(path.c_str());
            }
            if (fd >= 0) ::close(fd);
        }
    }
    writeResult(reply, r);
}

// Handles folders and project files alike. The outcome goes to the sender as
// EvtTyp_FinishRemoveDirectory, also when the request was refused; the reply holder is not used.
void StorageRequests::removeDirectory(char const* source, MemoryHolder* request, MemoryHolder*) {
    RequestReader in(request);
    std::string given, path;
    _ContSrvResult r = ContSrvResult_BadFile;
    if (!in.text(given)) {
        requestRefusal("removeDirectory", "request without a path.");
    } else if ((r = resolve(given, path)) == ContSrvResult_Success) {
        struct stat status {};
        r = Utility_tollan::stat(path.c_str(), &status);
        // Deleting depends on the rights of the parent folder, not of the entry, so an entry
        // without its owner's write bit has to be refused here explicitly.
        if (r == ContSrvResult_Success && !(status.st_mode & S_IWUSR)) r = ContSrvResult_Permission;
        if (r == ContSrvResult_Success) r = Utility_tollan::remove(path.c_str());
        // The companion goes only after the main file is gone, and its result replaces the first
        // one: removing "tune.K7A" reports how the removal of "tune.K8A" went.
        if (r == ContSrvResult_Success) {
            if (char const* pair = getPairFileExtension(path))
                r = Utility_tollan::remove(changeFileExtension(path, pair).c_str());
        }
    }
    MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
    Convertor::encode(payload, r);
    notify(senderIndex(source), EvtTyp_FinishRemoveDirectory, payload);
}

// Both paths must resolve before anything is renamed; the first error ends the chain and is the
// one reported.
void StorageRequests::renameDirectory(char const*, MemoryHolder* request, MemoryHolder* reply) {
    RequestReader in(request);
    std::string givenOld, givenNew, oldPath, newPath;
    _ContSrvResult r = ContSrvResult_BadFile;
    if (!in.text(givenOld) || !in.text(givenNew)) {
        requestRefusal("renameDirectory", "request cut short.");
    } else if ((r = resolve(givenOld, oldPath)) == ContSrvResult_Success &&
               (r = resolve(givenNew, newPath)) == ContSrvResult_Success) {
        r = Utility_tollan::rename(oldPath.c_str(), newPath.c_str());
        // The old path decides whether there is a companion. Renaming "a.K7A" to "b.K7A" also
        // renames "a.K8A" to "b.K8A", and the reply then holds the result of that second rename.
        if (r == ContSrvResult_Success) {
            if (char const* pair = getPairFileExtension(oldPath))
                r = Utility_tollan::rename(changeFileExtension(oldPath, pair).c_str(),
                                           changeFileExtension(newPath, pair).c_str());
        }
    }
    writeResult(reply, r);
}

// ---- capacity and formatting ----------------------------------------------------------

void StorageRequests::getStorageDeviceCapacity(char const*, MemoryHolder* request, MemoryHolder* reply) {
    // Replies with the result followed by two numbers, which are encoded even on failure so that
    // the layout stays the same. The name is joined straight to the storage folder, which must
    // therefore end in a slash.
    RequestReader in(request);
    std::string name, path;
    UINT32 first = 0, second = 0;
    _ContSrvResult r = ContSrvResult_BadFile;
    if (!in.text(name)) {
        requestRefusal("getStorageDeviceCapacity", "request without a name.");
    } else if ((r = resolve(server_.getStorageFolder() + name, path)) == ContSrvResult_Success) {
        struct stat status {};
        // lstat looks at the entry itself: a link stands for a removable device and is measured at
        // its mount point, whereas other entries are measured by their own path.
        r = Utility_tollan::lstat(path.c_str(), &status);
        if (r == ContSrvResult_Success) {
            if (S_ISLNK(status.st_mode)) {
                // The device may be gone from the list or lack a file-system type or mount point;
                // each of these gives ContSrvResult_OutOfRange.
                StorageDevice* device = devices_->getDeviceFromName(name.c_str());
                if (device && device->getFileSystemType() && device->getMountPoint())
                    r = server_.getStorageDeviceCapacity(device->getMountPoint()->c_str(), first, second);
                else
                    r = ContSrvResult_OutOfRange;
            } else {
                r = server_.getStorageDeviceCapacity(path.c_str(), first, second);
            }
        }
    }
    if (!reply) return;
    writeResult(reply, r);
    Convertor::encode(*reply, first);
    Convertor::encode(*reply, second);
}

// Only starts the formatting: Success in the reply means that the job was queued, and the real
// outcome follows as EvtTyp_FinishStorageDeviceFormat. An empty or unknown name gives
// ContSrvResult_OutOfRange.
void StorageRequests::formatStorageDevice(char const* source, MemoryHolder* request, MemoryHolder* reply) {
    RequestReader in(request);
    std::string name, label, unused;
    _ContSrvResult r = ContSrvResult_OutOfRange;
    // The third text has to be present for the request to count as whole, but its content is
    // ignored.
    if (!in.text(name) || !in.text(label) || !in.text(unused)) {
        requestRefusal("formatStorageDevice", "request cut short.");
        r = ContSrvResult_BadFile;
    } else if (StorageDevice* device = name.empty() ? nullptr : devices_->getDeviceFromName(name.c_str())) {
        server_.wakeupSaveLoadThread(
            std::make_unique<Server::FormatParameter>(senderIndex(source), device->getDevicePath(), label));
        r = ContSrvResult_Success;
    }
    writeResult(reply, r);
}

// Formats before taking the lock, so event delivery is not held up meanwhile. The device is then
// looked up again by its path, since the list may have changed since the job was queued. notify is
// called directly because the lock is already held here.
void StorageRequests::executeStorageDeviceFormat(Server::FormatParameter& job) {
    _ContSrvResult r = server_.executeStorageDeviceFormat(job.device.c_str(), job.label.c_str());
    MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
    Convertor::encode(payload, r);
    // The relabelling and the delivery thread's device work never overlap.
    ManagerLock lock(server_.getEventPortManager());
    if (r == ContSrvResult_Success) devices_->changeVolumeLabel(job.device.c_str(), job.label.c_str());
    notify(job.clientPortIndex, EvtTyp_FinishStorageDeviceFormat, payload);
}

// ---- storage devices ------------------------------------------------------------------

void StorageRequests::requestStorageDeviceList(char const*, MemoryHolder*, MemoryHolder* reply) {
    if (!reply) return;
    reply->clear();
    // Lists devices that are vfat or have no file-system type at all; those with another type,
    // such as ISO 9660, are left out. An empty text closes the list.
    for (auto const& device : devices_->getDevices())
        if (device->getFileSystem() == FileSystem_Vfat || !device->getFileSystemType())
            encodeText(*reply, device->getName());
    encodeText(*reply, "");
}

// Applies one hotplug event. Action and device path are required; a mount point may follow, and
// after it a type and label, which come only together. The whole event is read before anything is
// changed, so one cut short has no effect.
void StorageRequests::changeStorageDevice(char const*, MemoryHolder* request, MemoryHolder*) {
    RequestReader in(request);
    std::string action, devicePath, mountPoint, type, label;
    bool mountSent = false, typeSent = false;
    bool whole = in.text(action) && in.text(devicePath);
    // The flags record which fields were sent, not whether they hold text: an empty mount point
    // still counts as sent.
    if (whole && in.more()) whole = mountSent = in.text(mountPoint);
    if (whole && in.more()) whole = typeSent = in.text(type) && in.text(label);
    if (!whole) {
        requestRefusal("changeStorageDevice", "device event cut short; nothing changed.");
        return;
    }
    // An event without a device path concerns no entry in the list; it only sets the message for
    // connect or disconnect, and clients are not notified.
    if (devicePath.empty()) {
        if (action == Action_Connect)
            server_.setMessageId(MessageId_Connected);
        else if (action == Action_Disconnect)
            server_.setMessageId(MessageId_Disconnected);
        return;
    }
    // Any action other than "connect" removes the device. A connect with only a mount point passes
    // null for type and label, which marks them as absent; empty texts would count as present.
    if (action != Action_Connect)
        devices_->removeDevice(devicePath.c_str());
    else if (typeSent)
        devices_->addDevice(devicePath.c_str(), mountPoint.c_str(), type.c_str(), label.c_str());
    else if (mountSent)
        devices_->addDevice(devicePath.c_str(), mountPoint.c_str(), nullptr, nullptr);
    MemoryHolder empty(EvtSrv_tollan::EventPayloadSizeDefault);
    // The event carries no details, so a client has to request the device list again to learn what
    // changed.
    server_.sendClientPort(EvtTyp_ChangedStorageDevice, &empty, nullptr, EvtSrv_tollan::EvtBehave_Void);
}

void StorageRequests::catchSystemAlert(char const*, MemoryHolder* request, MemoryHolder*) {
    RequestReader in(request);
    std::string alert;
    if (!in.text(alert)) {
        requestRefusal("catchSystemAlert", "alert without its text.");
        return;
    }
    // Alerts with any other text are ignored.
    if (alert == Alert_UsbOvercurrent) server_.setMessageId(MessageId_UsbOvercurrent);
}

// ---- network shares -------------------------------------------------------------------

void StorageRequests::requestHostList(char const* source, MemoryHolder*, MemoryHolder*) {
    // The listing is left to the worker; getHostList later sends the answer to the index stored in
    // the job.
    server_.wakeupSaveLoadThread(std::make_unique<Server::HostListParameter>(senderIndex(source)));
}

// The payload holds the host list first and the result after it, so the list is there to be
// decoded even when the result is an error.
void StorageRequests::getHostList(Server::HostListParameter& job) {
    std::vector<std::string> hosts;
    _ContSrvResult r = server_.getHostList(hosts);
    MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
    Interface::encodeStringList(payload, hosts);
    Convertor::encode(payload, r);
    notifyFromWorker(job.clientPortIndex, EvtTyp_ReceiveHostList, payload);
}

// Queues the listing for the worker. A request cut short is answered at once with an empty list
// and ContSrvResult_BadFile, in the same layout that getSharedDirectoryList uses, so clients
// decode both alike.
void StorageRequests::requestSharedDirectoryList(char const* source, MemoryHolder* request, MemoryHolder*) {
    RequestReader in(request);
    std::string host, user, password;
    if (!in.text(host) || !in.text(user) || !in.text(password)) {
        requestRefusal("requestSharedDirectoryList", "request cut short.");
        std::vector<std::string> none;
        MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
        Interface::encodeStringList(payload, none);
        Convertor::encode(payload, ContSrvResult_BadFile);
        notify(senderIndex(source), EvtTyp_ReceiveSharedDirectoryList, payload);
        return;
    }
    server_.wakeupSaveLoadThread(
        std::make_unique<Server::SharedDirectoryListParameter>(senderIndex(source), host, user, password));
}

void StorageRequests::getSharedDirectoryList(Server::SharedDirectoryListParameter& job) {
    std::vector<std::string> shares;
    _ContSrvResult r =
        server_.getSharedDirectoryList(job.host.c_str(), job.user.c_str(), job.password.c_str(), shares);
    MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
    Interface::encodeStringList(payload, shares);
    Convertor::encode(payload, r);
    notifyFromWorker(job.clientPortIndex, EvtTyp_ReceiveSharedDirectoryList, payload);
}

// Mounts within the handler itself rather than as a job, yet still answers by event. The sender
// gets EvtTyp_FinishMountSharedDirectory for a refused request too.
void StorageRequests::mountSharedDirectory(char const* source, MemoryHolder* request, MemoryHolder*) {
    RequestReader in(request);
    std::string host, share, user, password;
    _ContSrvResult r = ContSrvResult_BadFile;
    if (!in.text(host) || !in.text(share) || !in.text(user) || !in.text(password))
        requestRefusal("mountSharedDirectory", "request cut short.");
    else
        r = server_.mountSharedDirectory(host.c_str(), share.c_str(), server_.getStorageFolder().c_str(),
                                         user.c_str(), password.c_str());
    MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
    Convertor::encode(payload, r);
    notify(senderIndex(source), EvtTyp_FinishMountSharedDirectory, payload);
}

void StorageRequests::remountSharedDirectory(char const*, MemoryHolder* request, MemoryHolder* reply) {
    RequestReader in(request);
    std::string name, path;
    // Also the answer for a name that is not a network path: there is nothing to remount, so it
    // counts as done.
    _ContSrvResult r = ContSrvResult_Success;
    if (!in.text(name)) {
        requestRefusal("remountSharedDirectory", "request without a name.");
        r = ContSrvResult_BadFile;
    } else if (Netpath::is_netpath(name.c_str())) {
        std::string const& storage = server_.getStorageFolder();
        // The folder must stay inside the storage folder.
        if (name.find('/') != std::string::npos || resolve(storage + name, path) != ContSrvResult_Success) {
            requestRefusal("remountSharedDirectory", "name leaves the storage folder.");
            r = ContSrvResult_IsDirectory;
        } else {
            // The resolved path served only for the check above; the server is given the name
            // joined to the storage folder, as in remountAllSharedDirectory.
            r = server_.remountSharedDirectory((storage + name).c_str());
        }
    }
    writeResult(reply, r);
}

// Tries each network path in the storage folder, going on after one that fails. The reply tells
// only whether the folder could be opened, as the single results are not collected.
void StorageRequests::remountAllSharedDirectory(char const*, MemoryHolder*, MemoryHolder* reply) {
    std::string const& storage = server_.getStorageFolder();
    _ContSrvResult r = ContSrvResult_Success;
    Directory directory(Utility_tollan::opendir(storage.c_str(), r));
    if (directory) {
        while (dirent* entry = ::readdir(directory.get()))
            if (Netpath::is_netpath(entry->d_name))
                server_.remountSharedDirectory((storage + entry->d_name).c_str());
    }
    writeResult(reply, r);
}

// The share is named by host and share name, as when it was mounted, and the outcome goes to the
// sender as an event.
void StorageRequests::unmountSharedDirectory(char const* source, MemoryHolder* request, MemoryHolder*) {
    RequestReader in(request);
    std::string host, share;
    _ContSrvResult r = ContSrvResult_BadFile;
    if (!in.text(host) || !in.text(share))
        requestRefusal("unmountSharedDirectory", "request cut short.");
    else
        r = server_.unmountSharedDirectory(host.c_str(), share.c_str(), server_.getStorageFolder().c_str());
    MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
    Convertor::encode(payload, r);
    notify(senderIndex(source), EvtTyp_FinishUnmountSharedDirectory, payload);
}

_ContSrvResult StorageRequests::unmountFolder(std::string const&) {
    return DefaultResult_Unmount;
}

void StorageRequests::unmountAllSharedDirectory(char const*, MemoryHolder*, MemoryHolder* reply) {
    std::string const& storage = server_.getStorageFolder();
    _ContSrvResult r = ContSrvResult_OutOfRange;
    Directory directory(Utility_tollan::opendir(storage.c_str(), r));
    if (directory) {
        while (dirent* entry = ::readdir(directory.get())) {
            std::string path = storage + entry->d_name;
            struct stat status {};
            r = Utility_tollan::lstat(path.c_str(), &status);
            // lstat does not follow links, so the links that stand for removable devices are not
            // directories here and are passed over.
            if (r != ContSrvResult_Success || !S_ISDIR(status.st_mode)) continue;
            r = unmountFolder(path);
            // The folder itself and its parent are never removed.
            bool own = std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, "..");
            if (r == ContSrvResult_Success && own) r = Utility_tollan::remove(path.c_str());
        }
    }
    writeResult(reply, r);
}

// The request is a single byte, and any value but 0 counts as true. The result goes to the sender
// as EvtTyp_FinishReflectNetwork, with ContSrvResult_BadFile if the byte is absent.
void StorageRequests::reflectNetworkSetup(char const* source, MemoryHolder* request, MemoryHolder*) {
    RequestReader in(request);
    UINT8 flag = 0;
    _ContSrvResult r = ContSrvResult_BadFile;
    if (!in.byte(flag))
        requestRefusal("reflectNetworkSetup", "request without its flag.");
    else
        r = server_.reflectNetworkSetup(flag != 0);
    MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
    Convertor::encode(payload, r);
    notify(senderIndex(source), EvtTyp_FinishReflectNetwork, payload);
}

} // namespace ContSrv_tollan
