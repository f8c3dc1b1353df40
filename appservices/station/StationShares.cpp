// The station's facilities: network shares, storage capacity, file-list elements of
// the family's project files, sample-file loads and saves, and the drivers.
#include "appservices/station/StationServer.h"

#include "appservices/station/GenericWaveSaveLoader.h"
#include "appservices/station/NetBrowser.h"
#include "appservices/station/ResultTextFile.h"
#include "appservices/station/ShellCommand.h"
#include "contents/files/Data.h"
#include "contents/server/NetPath.h"
#include "contents/server/ServerConfigurationSupport.h"
#include "contents/server/Utility.h"
#include "contents/server/WaveformFile.h"
#include "services/events/Convertor.h"
#include "services/events/UDebug.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ContSrv_tollan {

using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::MemoryHolder;

namespace {

// Keybank notes run from 0 to this value, so a keybank for the whole keyboard spans 0 to 127 and a
// larger key is clamped to it.
constexpr UINT32 KeyMax = 127;

// Owns an open directory and closes it once, either through close(), when the caller needs the
// result, or in the destructor. Copying is barred because two handles would close the same DIR.
class DirectoryHandle {
public:
    explicit DirectoryHandle(DIR* directory) : directory_(directory) {}
    ~DirectoryHandle() { close(); }
    DirectoryHandle(DirectoryHandle const&) = delete;
    DirectoryHandle& operator=(DirectoryHandle const&) = delete;
    DIR* get() const { return directory_; }
    _ContSrvResult close() {
        if (!directory_) return ContSrvResult_Success;
        DIR* d = directory_;
        // Cleared before the close, so a second close() or the destructor finds null and does
        // nothing, even when this close fails.
        directory_ = nullptr;
        return Utility_tollan::closedir(d);
    }

private:
    DIR* directory_;
};

// Removes a file when it goes out of scope.
class RemoveOnExit {
public:
    explicit RemoveOnExit(std::string path) : path_(std::move(path)) {}
    ~RemoveOnExit() {
        // An empty path means there is nothing to remove.
        if (!path_.empty()) Utility_tollan::remove(path_.c_str());
    }
    RemoveOnExit(RemoveOnExit const&) = delete;
    RemoveOnExit& operator=(RemoveOnExit const&) = delete;

private:
    std::string path_;
};

// Writes the whole text, going on after short writes. False means that part of the text may
// already be in the file, so the caller must not use the file.
bool writeAll(int fd, std::string const& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as a failure as well, since retrying it could loop without
        // end.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The text must not be null; isAcceptableName() tests for that before it calls here.
bool hasLineEnd(char const* text) { return std::strchr(text, '\n') || std::strchr(text, '\r'); }

// Decimal digits from `at` (a run of them), clamped to 32 bits.
UINT32 decimal(char const*& at) {
    // 64 bits wide, so that a clamped value times ten plus a digit still fits. "4294967296" is
    // clamped to 4294967295, and further digits leave it there. The caller's pointer ends up
    // behind the last digit, which lets the next number be searched from that place.
    UINT64 value = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
        value = value * 10 + static_cast<UINT32>(*at - '0');
        if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
    }
    return static_cast<UINT32>(value);
}

// "/a/b.wav" gives "b.wav"; a path without a slash is returned whole, and one ending in a slash
// gives an empty name.
std::string baseName(std::string const& path) {
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// The text may become an argument of a program, where a leading "-" would be read as an option, or
// a line of the credentials file, where a line end would start another entry. Null is refused too.
bool StationServer::isAcceptableName(char const* text) {
    return text && *text && text[0] != '-' && !hasLineEnd(text);
}

// Both paths are normalised before they are compared, and a path that cannot be normalised counts
// as outside. The contents folder itself is not inside, so it can never become a mount point or be
// removed as one.
bool StationServer::isInsideStationFolder(std::string const& path) const {
    std::string root, normal;
    if (!Utility_tollan::normalisePath(getContentsFolder(), root)) return false;
    if (!Utility_tollan::normalisePath(path, normal)) return false;
    if (root == "/") return normal != "/";
    // The slash after the root is tested because a bare prefix is not enough: with root "/a/b",
    // "/a/b/c" passes, while "/a/bc" and "/a/b" do not.
    return normal.size() > root.size() && normal.compare(0, root.size(), root) == 0 && normal[root.size()] == '/';
}

// ---- shares --------------------------------------------------------------------------

_ContSrvResult StationServer::mountPointOf(char const* host, char const* share, char const* storage,
                                           char const* user, std::string& mountPoint) const {
    // A slash in either name would add levels to the mount point's path and to the "//host/share"
    // argument, so it is refused here for mounting and unmounting alike.
    if (!isAcceptableName(host) || !isAcceptableName(share) || std::strchr(host, '/') || std::strchr(share, '/')) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StationServer:: host or share name refused. / host [%s] share [%s]\n", host ? host : "",
                          share ? share : "");
        return ContSrvResult_OutOfRange;
    }
    if (!storage || !*storage) return ContSrvResult_OutOfRange;
    std::string point = storage;
    // `point` goes in as the storage folder and comes back as the share's folder below it. The
    // user name takes part in the path but the password is passed empty, so the folder name never
    // carries it. Mounting and unmounting must use the same user to arrive at the same folder.
    if (Netpath::generate(user, "", host, share, point) != 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StationServer:: no mount point for the share. / host [%s] share [%s]\n", host, share);
        return ContSrvResult_OutOfRange;
    }
    // Checked on the finished path, because the storage folder comes from the caller and could
    // lead elsewhere through "..".
    if (!isInsideStationFolder(point) || hasLineEnd(point.c_str())) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StationServer:: mount point outside the station's folders. / [%s]\n", point.c_str());
        return ContSrvResult_OutOfRange;
    }
    // The caller's string is set only here; after a refusal it still holds what it held before.
    mountPoint = std::move(point);
    return ContSrvResult_Success;
}

_ContSrvResult StationServer::mountSharedDirectory(char const* host, char const* share, char const* storage,
                                                   char const* user, char const* password) {
    // Empty user and password strings are accepted and lead to the remembered login; null pointers
    // are not.
    if (!host || !share || !storage || !user || !password) return ContSrvResult_OutOfRange;
    std::string login = user, secret = password;
    // One empty half is enough to replace both with the login the browser holds for the host, so a
    // user name is not paired with another user's password. Without such an entry the values stay
    // as given, and an empty user name is allowed through.
    if (login.empty() || secret.empty()) {
        if (NetBrowser::LoginEntry const* entry = browser_ ? browser_->getLoginEntry(host) : nullptr) {
            login = entry->user;
            secret = entry->password;
        }
    }
    if (!login.empty() && !isAcceptableName(login.c_str())) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StationServer::mountSharedDirectory:: user name refused.\n");
        return ContSrvResult_OutOfRange;
    }
    // The password is written as one line of the credentials file, so a line end in it would begin
    // a further entry there. Unlike the user name it may start with "-", as it is never an
    // argument.
    if (hasLineEnd(secret.c_str())) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StationServer::mountSharedDirectory:: password with a line end refused.\n");
        return ContSrvResult_OutOfRange;
    }
    std::string mountPoint;
    // Uses the login found above rather than the `user` argument, so that
    // unmountSharedDirectory(), which takes the user from the browser's entry, can arrive at the
    // same folder.
    _ContSrvResult r = mountPointOf(host, share, storage, login.c_str(), mountPoint);
    if (r != ContSrvResult_Success) return r;

    // The process's file-creation mask is left as it is.
    if (::mkdir(mountPoint.c_str(), 0777) != 0) return Utility_tollan::getError(Result_MakeDirectory);
    r = runMount(host, share, mountPoint, login, secret);
    // Takes back the folder made above, so that a later attempt does not fail at mkdir.
    if (r != ContSrvResult_Success) Utility_tollan::remove(mountPoint.c_str());
    return r;
}

_ContSrvResult StationServer::runMount(std::string const& host, std::string const& share,
                                       std::string const& mountPoint, std::string const& user,
                                       std::string const& password) {
    // The login goes to the mount program in a credentials file only this user can
    // read, gone again as soon as the program has ended: never on a command line,
    // never in a path, never in the environment.
    std::string credentials = temporaryFolder_;
    // The slash makes the temporary file land inside the folder instead of beside it.
    if (credentials.empty() || credentials.back() != '/') credentials += '/';
    // Mount options are separated by commas, so a comma in this path would cut the "credentials="
    // option in two.
    if (std::strchr(credentials.c_str(), ',')) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StationServer::mountSharedDirectory:: temporary folder unusable in mount options. / [%s]\n",
                          credentials.c_str());
        return Result_MountFailed;
    }
    int fd = Utility_tollan::mkstemp(credentials);
    if (fd < 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StationServer::mountSharedDirectory:: no credentials file in [%s].\n",
                          temporaryFolder_.c_str());
        Utility_tollan::getError(Result_MountFailed);
        return Result_MountFailed;
    }
    // Declared before the command, so it is destroyed after it and the file exists for as long as
    // the command object does. It also covers the early return below when the write fails.
    RemoveOnExit removeCredentials(credentials);
    bool written = writeAll(fd, "username=" + user + "\npassword=" + password + "\n");
    // Some write errors show only when the file is closed, so a failed close counts as a file not
    // written.
    if (::close(fd) != 0) written = false;
    if (!written) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StationServer::mountSharedDirectory:: credentials file not written.\n");
        errno = 0;
        return Result_MountFailed;
    }

    // For host "nas" and share "music" the program gets "//nas/music" as one argument, whatever
    // blanks or quotes the names hold. "-n" keeps mount from recording the share in the mount
    // table file.
    ShellCommand command({settings_.mountProgram, "//" + host + "/" + share, mountPoint, "-n", "-o",
                          "credentials=" + credentials},
                         temporaryFolder_);
    command.execute(true, true);
    SINT32 status = command.getCommandResult();
    if (status != 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StationServer::mountSharedDirectory:: mount failed. / status [%d] [%s]", status,
                          command.getCommandLine().c_str());
        return Result_MountFailed;
    }
    _ContSrvResult opened = ContSrvResult_Success;
    // An exit status of 0 is not taken as proof. The mounted folder must also open, give at least
    // one entry and close without an error.
    DirectoryHandle directory(Utility_tollan::opendir(mountPoint.c_str(), opened));
    if (!directory.get()) return Result_MountFailed;
    errno = 0;
    // End of directory and read error both give null here, and both count as a failed mount.
    bool entry = ::readdir(directory.get()) != nullptr;
    errno = 0;
    // Closed by hand because the result counts; the handle's destructor then has nothing left to
    // do.
    bool closed = directory.close() == ContSrvResult_Success;
    return entry && closed ? ContSrvResult_Success : Result_MountFailed;
}

// A failure is only logged. The callers learn the outcome from whether the folder can be removed
// afterwards.
void StationServer::runUnmount(std::string const& mountPoint) {
    ShellCommand command({settings_.unmountProgram, mountPoint}, temporaryFolder_);
    command.execute(true, true);
    if (command.getCommandResult() != 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StationServer:: unmount failed. / status [%d] [%s]", command.getCommandResult(),
                          command.getCommandLine().c_str());
    }
}

_ContSrvResult StationServer::remountSharedDirectory(char const* path) {
    if (!path || !*path) return ContSrvResult_OutOfRange;
    // Without this, a path ending in a slash would be split below into itself and an empty name.
    std::string mountPoint = Utility_tollan::withoutTrailingSlash(path);
    if (!isInsideStationFolder(mountPoint) || hasLineEnd(path)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StationServer::remountSharedDirectory:: outside the station's folders. / [%s]\n", path);
        return ContSrvResult_OutOfRange;
    }
    std::string user, password, host, share;
    // The host and share are read back from the folder's path. The user and password parsed here
    // are not used, because the login comes from the browser's entry for the host.
    Netpath::parse(mountPoint.c_str(), user, password, host, share);
    NetBrowser::LoginEntry const* entry = browser_ && !host.empty() ? browser_->getLoginEntry(host.c_str()) : nullptr;
    if (!entry) {
        Utility_tollan::remove(mountPoint.c_str());
        return ContSrvResult_OutOfRange;
    }
    // Copied, so the strings used for the new mount do not depend on the browser keeping its entry
    // unchanged.
    NetBrowser::LoginEntry login = *entry;
    std::string::size_type slash = mountPoint.rfind('/');
    // The slash stays with the storage folder: "/st/net/x" gives "/st/net/".
    std::string storage = mountPoint.substr(0, slash + 1);
    // A share still mounted there goes first; the folder must be gone for the mount.
    runUnmount(mountPoint);
    _ContSrvResult removed = Utility_tollan::remove(mountPoint.c_str());
    // A folder that is already gone is as good as one removed just now. With other failures the
    // mount is not tried, since its mkdir would meet the old folder.
    if (removed != ContSrvResult_Success && removed != ContSrvResult_NoEntry) return removed;
    return mountSharedDirectory(host.c_str(), share.c_str(), storage.c_str(), login.user.c_str(),
                                login.password.c_str());
}

_ContSrvResult StationServer::unmountSharedDirectory(char const* host, char const* share, char const* storage) {
    if (!host || !*host || !share || !*share || !storage) return ContSrvResult_OutOfRange;
    NetBrowser::LoginEntry const* entry = browser_ ? browser_->getLoginEntry(host) : nullptr;
    // The user name is part of the mount point's path, so without the login entry the folder to
    // unmount cannot be worked out.
    if (!entry) return ContSrvResult_OutOfRange;
    std::string mountPoint;
    _ContSrvResult r = mountPointOf(host, share, storage, entry->user.c_str(), mountPoint);
    if (r != ContSrvResult_Success) return r;
    runUnmount(mountPoint);
    // Done when the folder is gone (never removed with what it holds).
    r = Utility_tollan::remove(mountPoint.c_str());
    return r == ContSrvResult_NoEntry ? ContSrvResult_Success : r;
}

_ContSrvResult StationServer::getHostList(std::vector<std::string>& hosts) {
    if (!browser_) return ContSrvResult_OutOfRange;
    return browser_->getHostList(hosts);
}

_ContSrvResult StationServer::getSharedDirectoryList(char const* host, char const* user, char const* password,
                                                     std::vector<std::string>& shares) {
    if (!browser_) return ContSrvResult_OutOfRange;
    // An empty user name is passed on as null, the same as when no name is given; the password
    // goes through unchanged.
    return browser_->getSharedDirectoryList(host, user && *user ? user : nullptr, password, shares);
}

// ---- storage capacity ------------------------------------------------------------------

_ContSrvResult StationServer::getStorageDeviceCapacity(char const* path, UINT32& total, UINT32& used) {
    // Set first, so every failure leaves both at 0. The line parser changes them only once it has
    // found both numbers.
    total = used = 0;
    if (!isAcceptableName(path)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StationServer::getStorageDeviceCapacity:: path refused. / [%s]\n", path ? path : "");
        return ContSrvResult_OutOfRange;
    }
    _ContSrvResult r = ContSrvResult_Success;
    // A path that does not open as a directory ends here with opendir's own result, before any
    // program is run. The directory stays open until this method returns.
    DirectoryHandle directory(Utility_tollan::opendir(path, r));
    if (!directory.get()) return r;

    ShellCommand command({settings_.dfProgram, path}, temporaryFolder_);
    ResultTextFile* output = command.execute(true, false);
    if (!output) return ContSrvResult_BadFile;
    _ContSrvResult answer = 0;
    UINT32 lines = 0;
    char line[DfLineSize];
    for (;;) {
        UINT32 moved = output->fgetc(line, sizeof line);
        // Tested before the count of bytes, so that output which is no longer open is reported as
        // a bad file and not mistaken for its end.
        if (!output->isOpen()) {
            output->setResult(ContSrvResult_BadFile);
            answer = ContSrvResult_BadFile;
            break;
        }
        if (moved == 0) break; // every line was offered
        answer = takeoutSizeFromDfCommandResult(line, path, total, used);
        if (answer != 0) break;
        ++lines;
    }
    // The answer is still 0 only when the output ran out; the other ways out of the loop set it.
    if (answer == 0) {
        // The output held no line for the path: nothing is known of the device.
        UDEBUG_LOCATION();
        UDebug::dumpError("StationServer::getStorageDeviceCapacity:: no size for the path. / [%s] lines [%u]\n", path,
                          lines);
        answer = ContSrvResult_OutOfRange;
    }
    return answer;
}

// Takes a line such as "/dev/sdb1 8000 3000 5000 38% /mnt/u" for the path "/mnt/u" and gives a
// total of 8000 and 3000 used, in the units df printed. Lines that do not fit, like the column
// headings, answer 0 so that the caller goes on to the next one.
_ContSrvResult StationServer::takeoutSizeFromDfCommandResult(char const* line, char const* path, UINT32& total,
                                                             UINT32& used) {
    if (!line || !path || !*path) return 0;
    char const* at = std::strstr(line, path);
    if (!at) return 0;
    std::size_t length = std::strcspn(at, "\n");
    // With the path "/mnt", a line ending in "/mnt/usb" is passed over: the text from the match to
    // the line end is 8 characters long, not 4.
    if (length != std::strlen(path)) return 0; // the path must be the last column
    // Starting at the first blank skips the device column, whose name may hold digits, like the 1
    // in "/dev/sdb1".
    char const* blank = std::strchr(line, ' ');
    if (!blank || blank > at) return 0;
    // The numbers stand between the first blank and the path.
    char const* p = blank;
    while (p < at && !(*p >= '0' && *p <= '9')) ++p;
    if (p >= at) return 0;
    UINT32 size = decimal(p);
    while (p < at && !(*p >= '0' && *p <= '9')) ++p;
    if (p >= at) return 0;
    UINT32 taken = decimal(p);
    // Both are set together at the end, so a line with only one number leaves the caller's values
    // untouched.
    total = size;
    used = taken;
    return ContSrvResult_Success;
}

// ---- file lists --------------------------------------------------------------------------

_ContSrvResult StationServer::encodeFileListElement(MemoryHolder& payload, std::string const& folder,
                                                    char const* name) {
    if (!name) return ContSrvResult_OutOfRange;
    _ContSrvResult r = Server::encodeFileListElement(payload, folder, name);
    // What the base server can encode is left as it stands; the family's kinds are tried only
    // after it has answered with something else.
    if (r == ContSrvResult_Success) return r;
    std::string path = Utility_tollan::withoutTrailingSlash((folder + name).c_str());
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return Utility_tollan::getError(Utility_tollan::DefaultResult_Status);
    // Folders, devices and files of no family kind are passed over with success and nothing
    // encoded here, so one such entry does not fail the listing.
    if (!S_ISREG(status.st_mode)) return ContSrvResult_Success;
    UINT32 kind = getFamilyFileKind(name);
    if (kind == 0) return ContSrvResult_Success;
    // The order of these fields is the element's layout: kind, name, permission bits, owner,
    // group, size and the three times. A reader has to take them in the same order.
    Convertor::encode(payload, kind);
    Convertor::encode(payload, name, static_cast<UINT32>(std::strlen(name)));
    Convertor::encode(payload, static_cast<UINT32>(status.st_mode & 0777));
    Convertor::encode(payload, static_cast<UINT32>(status.st_uid));
    Convertor::encode(payload, static_cast<UINT32>(status.st_gid));
    // Only the low 32 bits of the size are sent, so a file of 5 GiB is listed with 1 GiB
    // (1073741824).
    Convertor::encode(payload, static_cast<UINT32>(static_cast<UINT64>(status.st_size) & 0xFFFFFFFFu));
    Convertor::encode(payload, static_cast<UINT32>(status.st_atime));
    Convertor::encode(payload, static_cast<UINT32>(status.st_mtime));
    Convertor::encode(payload, static_cast<UINT32>(status.st_ctime));
    return ContSrvResult_Success;
}

// ---- sample files --------------------------------------------------------------------------

_ContSrvResult StationServer::createWaveform(GenericWaveFile const& file, UINT32& number) {
    std::string name = baseName(file.getPath());
    // One byte above 0x7F drops the whole name, not just that character; the waveform is then
    // entered with an empty name.
    for (char c : name)
        if (static_cast<unsigned char>(c) > 0x7F) {
            name.clear();
            break;
        }
    ProjectFile::EntryElement entry;
    entry.contentName = name;
    entry.contentNumber = number;
    if (setEntryInformation(ContType_Waveform, entry) != ContSrvResult_Success) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StationServer::loadWaveImage:: no waveform could be made. / number [%u]\n", number);
        return Result_NoWaveform;
    }
    overwriteConfiguration(ContType_Waveform, true);
    // The number is read back from the entry, so the caller must go on with this one and not with
    // the number it asked for.
    number = entry.contentNumber;
    return ContSrvResult_Success;
}

void StationServer::removeCreatedWaveform(UINT32 number, std::string const& dataPath) {
    {
        // The lock covers the removal of the entry and its data file together and is released at
        // the end of the block, before the configuration is written.
        upkeep::ManagerLockGuard lock(getEventPortManager(), true);
        // If the server's own removal fails, the entry is taken out through the base interface
        // instead.
        if (removeContent(ContType_Waveform, number) != ContSrvResult_Success)
            Interface::removeContent(ContType_Waveform, number);
        if (!dataPath.empty()) File::remove(dataPath.c_str());
    }
    overwriteConfiguration(ContType_Waveform, true);
}

_ContSrvResult StationServer::createKeybankFromWaveFile(GenericWaveFile const& file, UINT32 firstWaveId,
                                                        UINT32 secondWaveId, WaveformData& waveform, UINT32 key) {
    WaveformData::Keybank keybank{};
    // ContentNumber_All spreads the sample over the whole keyboard around the file's own centre
    // note. Another value gives a keybank of a single key that is also its centre: 60 gives 60 to
    // 60, and 200 is clamped to 127.
    if (key == ContentNumber_All) {
        keybank.noteLow = 0;
        keybank.noteHigh = KeyMax;
        keybank.centerNote = file.getCenterNote();
    } else {
        UINT8 note = static_cast<UINT8>(key > KeyMax ? KeyMax : key);
        keybank.noteLow = keybank.noteHigh = keybank.centerNote = note;
    }
    keybank.velocityLow = file.getVelocityLow();
    keybank.velocityHigh = file.getVelocityHigh();
    keybank.volume = file.getVolume();
    keybank.pan = file.getPan();
    keybank.coarseTune = file.getCoarseTune();
    keybank.fineTune = file.getFineTune();
    keybank.sampleBlockCount = static_cast<UINT8>(file.getSampleBlockCount());
    keybank.loopType = static_cast<UINT8>(file.getLoopType());
    keybank.sampleRate = file.getSampleRate();
    keybank.loopStartPoint = file.getLoopStartPoint();
    keybank.loopEndPoint = file.getLoopEndPoint();
    keybank.sampleLength = file.getSampleLength();
    // Addresses are looked up from the wave ids and stored beside them, so both ids must already
    // be valid when this is called.
    keybank.waveAddress[0] = getWaveAddress(firstWaveId);
    keybank.waveAddress[1] = getWaveAddress(secondWaveId);
    keybank.waveId[0] = firstWaveId;
    keybank.waveId[1] = secondWaveId;
    // This changes only the record in memory; loadWaveImage() hands it back to the data file with
    // closeData().
    return waveform.insertKeybank(keybank, 0);
}

_ContSrvResult StationServer::loadWaveImage(UINT32 clientPortIndex, GenericWaveFile& file, UINT32 firstWaveId,
                                            UINT32 secondWaveId, UINT32 waveformNumber, UINT32 key, UINT32) {
    UINT32 const jobId = file.getJobNumber();
    UINT32 number = waveformNumber;
    // Remembers whether this call created the waveform. Only then is it removed after a failure or
    // a cancel; a waveform that existed before is kept.
    bool made = false;
    std::string dataPath;
    _ContSrvResult r = getWaveformFileName(number, dataPath);
    if (r != ContSrvResult_Success) {
        // A number without a waveform is not an error: a new one is made, and `number` may change
        // with it.
        r = createWaveform(file, number);
        made = r == ContSrvResult_Success;
        if (made) {
            dataPath.clear();
            r = getWaveformFileName(number, dataPath);
        }
        if (r != ContSrvResult_Success) {
            // Each way out of this method sends one closing progress report, so the client is not
            // left waiting.
            sendLoadProgress(clientPortIndex, jobId, ProgressValue_ErrorEnd, r, ContentNumber_Void, true);
            // No path is given because the lookup of the data file's name failed, so there is no
            // known file to delete.
            if (made) removeCreatedWaveform(number, std::string());
            return r;
        }
    }

    WaveformFile dataFile(dataPath.c_str(), OpenMode_ReadWrite);
    std::unique_ptr<WaveformData> waveform = dataFile.openWaveformData();
    if (!waveform) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StationServer::loadWaveImage:: waveform data file not read. / [%s]\n", dataPath.c_str());
        r = ContSrvResult_NotRegistered;
        sendLoadProgress(clientPortIndex, jobId, ProgressValue_ErrorEnd, r, ContentNumber_Void, true);
        if (made) removeCreatedWaveform(number, dataPath);
        return r;
    }

    bool cancelled = false;
    // Checked before the wave data is loaded, so that a long transfer is not made for a keybank
    // that would have no room.
    if (waveform->getFreeKeybankSum() == 0) {
        r = ContSrvResult_KeybankOverflow;
    } else {
        r = waveLoader_->load(clientPortIndex, file, firstWaveId, secondWaveId, LoadProgressScale);
        // Read after the load, because a cancelled load can still come back with success. The
        // keybank is then not entered.
        cancelled = getCancelFlag(jobId);
        if (r == ContSrvResult_Success && !cancelled)
            r = createKeybankFromWaveFile(file, firstWaveId, secondWaveId, *waveform, key);
    }
    // Closed on every path from here, after a cancel or a failed load too. A close error is
    // reported only if nothing failed earlier, so the first cause is kept.
    _ContSrvResult written = dataFile.closeData(std::move(waveform));
    if (r == ContSrvResult_Success && written != ContSrvResult_Success) r = written;

    // A cancel is not an error: the client gets CancelEnd, while the returned result stays
    // success.
    bool loaded = r == ContSrvResult_Success && !cancelled;
    if (loaded)
        sendLoadProgress(clientPortIndex, jobId, ProgressValue_End, r, number, true);
    else if (r == ContSrvResult_Success)
        sendLoadProgress(clientPortIndex, jobId, ProgressValue_CancelEnd, r, ContentNumber_Void, true);
    else
        sendLoadProgress(clientPortIndex, jobId, ProgressValue_ErrorEnd, r, ContentNumber_Void, true);
    // Done after the data file is closed, since the file itself is deleted here.
    if (made && !loaded) removeCreatedWaveform(number, dataPath);
    return r;
}

_ContSrvResult StationServer::getWaveFileInfoFromKeybank(GenericWaveFile& file, WaveformData& waveform,
                                                         UINT32 keybankNumber, UINT32& firstWaveId,
                                                         UINT32& secondWaveId) {
    // Cleared first, so the ids are 0 after a refusal and not left over from an earlier call.
    firstWaveId = secondWaveId = 0;
    // Indexes start at 0, so with 3 keybanks the index 3 is already refused.
    if (keybankNumber >= waveform.getKeybankSum()) return ContSrvResult_UnusedRecord;
    WaveformData::Keybank keybank{};
    _ContSrvResult r = waveform.getKeybank(keybank, keybankNumber);
    if (r != ContSrvResult_Success) return r;
    // The reverse of createKeybankFromWaveFile(): what that puts into a keybank is copied back to
    // the file's properties. A field added to one belongs in the other as well.
    file.setNoteLow(keybank.noteLow);
    file.setNoteHigh(keybank.noteHigh);
    file.setVelocityLow(keybank.velocityLow);
    file.setVelocityHigh(keybank.velocityHigh);
    file.setVolume(keybank.volume);
    file.setPan(keybank.pan);
    file.setCenterNote(keybank.centerNote);
    file.setCoarseTune(keybank.coarseTune);
    file.setFineTune(keybank.fineTune);
    file.setSampleBlockCount(keybank.sampleBlockCount);
    // Set to a fixed 16 bits and not taken from the keybank.
    file.setBitsPerSample(16);
    file.setSampleRate(keybank.sampleRate);
    file.setLoopType(static_cast<GenericWaveFile::LoopType>(keybank.loopType));
    file.setLoopStartPoint(keybank.loopStartPoint);
    file.setLoopEndPoint(keybank.loopEndPoint);
    file.setSampleLength(keybank.sampleLength);
    firstWaveId = keybank.waveId[0];
    secondWaveId = keybank.waveId[1];
    return ContSrvResult_Success;
}

_ContSrvResult StationServer::saveWaveImage(UINT32 clientPortIndex, GenericWaveFile& file, UINT32 waveformNumber,
                                            UINT32 keybankNumber, UINT32& progress) {
    UINT32 const jobId = file.getJobNumber();
    std::string dataPath;
    _ContSrvResult r = getWaveformFileName(waveformNumber, dataPath);
    if (r != ContSrvResult_Success) {
        progress = ProgressValue_ErrorEnd;
        return r;
    }
    UINT32 firstWaveId = 0, secondWaveId = 0;
    {
        // The block ends the data file's use before the wave is saved, so the file is not held
        // open during a long transfer.
        WaveformFile dataFile(dataPath.c_str(), OpenMode_Read);
        std::unique_ptr<WaveformData> waveform = dataFile.openWaveformData();
        if (!waveform) {
            // A missing record must not leave here as success, so if the file reports no error of
            // its own the result becomes BadFile.
            r = dataFile.getResult() == ContSrvResult_Success ? ContSrvResult_BadFile : dataFile.getResult();
            UDEBUG_LOCATION();
            UDebug::dumpError("StationServer::saveWaveImage:: waveform data file not read. / [%s] result [%u]\n",
                              dataPath.c_str(), r);
        } else {
            // Must come before the save, which works with the properties and wave ids filled in
            // here.
            r = getWaveFileInfoFromKeybank(file, *waveform, keybankNumber, firstWaveId, secondWaveId);
            dataFile.closeData(std::move(waveform));
        }
    }
    if (r == ContSrvResult_Success)
        r = waveLoader_->save(clientPortIndex, firstWaveId, secondWaveId, file, SaveProgressScale);
    // An error outranks a cancel; the cancel flag only decides between the two ways a successful
    // save can end. The caller gets the same value through `progress` as the client gets in the
    // report.
    if (r != ContSrvResult_Success)
        progress = ProgressValue_ErrorEnd;
    else
        progress = getCancelFlag(jobId) ? ProgressValue_CancelEnd : ProgressValue_End;
    sendSaveProgress(clientPortIndex, jobId, progress, r, true);
    return r;
}

_ContSrvResult StationServer::getSampleVoiceFileName(UINT32, UINT32& number, std::string& fileName) {
    // These two values name no single voice, so no file name can be formed for them.
    if (number == ContentNumber_Void || number == ContentNumber_All) return ContSrvResult_OutOfRange;
    fileName = getWorkFolder() + getSubDirectoryName(ContType_Voice);
    if (number != ContentNumber_Unused) return getFilename(ContType_Waveform, number, fileName);
    // The new voice is registered and the configuration written before the name is returned, so
    // the number counts as taken even if the caller never writes the file. If a step fails,
    // `fileName` holds only the folder.
    _ContSrvResult r = getUnusedSampleVoiceNumber(number);
    if (r != ContSrvResult_Success) return r;
    ProjectFile::EntryElement entry;
    entry.contentNumber = number;
    r = setEntryInformation(ContType_Voice, entry);
    if (r != ContSrvResult_Success) return r;
    overwriteConfiguration(ContType_Voice, true);
    fileName += entry.fileName;
    return ContSrvResult_Success;
}

// ---- drivers ---------------------------------------------------------------------------------

_ContSrvResult StationServer::restartUsbDriver() {
    // Run as a program of its own; what it answers does not matter here.
    ShellCommand command({settings_.usbRestartScript}, temporaryFolder_);
    command.execute(false, false);
    // Success is returned whatever became of the script, so a caller cannot take it as a sign that
    // the driver is running again.
    return ContSrvResult_Success;
}

} // namespace ContSrv_tollan
