/*
 * Keeps the list of attached storage devices and mirrors those with a file system type as symbolic
 * links in the storage folder, pointing to their mount points. The list is first filled by
 * replaying the hotplug log: the reader yields lines, these are split into records, and the
 * records go through addDevice or removeDevice. A device's name is built from its label and mount
 * folder and doubles as its link name, so a link has to go before the name changes. The device
 * path is the key: adding it again replaces the earlier entry.
 */
#include "contents/server/StorageDevice.h"

#include "services/events/UDebug.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ContSrv_tollan {

// Searched for anywhere in a mount point, not just at its start, so /run/media/... matches too.
// The closing slash matters: what follows it is taken as the child folder.
char const* const StorageDevice::mMountRootPath = "/media/";
char const* const StorageDeviceManager::mUnformatDeviceName = "unformat device";

namespace {

// Records replayed from one log at most: the log is outside input.
constexpr UINT32 HotplugLogRecordLimit = 4096;

// Keeps null apart from empty: null becomes no value, "" a present but empty string. The
// constructor and the link handling test for presence, not for content.
std::optional<std::string> optionalText(char const* text) {
    if (!text) return std::nullopt;
    return std::string(text);
}

// A name that can stand as one entry of the storage folder.
bool isLinkName(std::string const& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

// ---- StorageDevice --------------------------------------------------------------------

StorageDevice::StorageDevice(char const* devicePath, char const* mountPoint, char const* fileSystemType,
                             char const* volumeLabel)
    : devicePath_(devicePath ? devicePath : ""), mountPoint_(optionalText(mountPoint)),
      fileSystemType_(optionalText(fileSystemType)), volumeLabel_(optionalText(volumeLabel)) {
    // Both must be present, though the label may be empty. With vfat, MUSIC and /media/usb0 the
    // name is "MUSIC_usb0"; without a type or label it is "unknown device (usb0)".
    if (fileSystemType_ && volumeLabel_)
        makeMountedDeviceName(name_);
    else
        makeUnmountedDeviceName(name_);
}

StorageDevice::~StorageDevice() = default;

// The match is exact and case-sensitive; a missing type and an unlisted one both give
// FileSystem_Other.
UINT32 StorageDevice::getFileSystem() const {
    if (!fileSystemType_) return FileSystem_Other;
    if (*fileSystemType_ == "vfat") return FileSystem_Vfat;
    if (*fileSystemType_ == "iso9660") return FileSystem_Iso9660;
    return FileSystem_Other;
}

// Changes label and name together or not at all. It leaves links alone, so a caller with a link in
// the storage folder has to remove it first and make it again after, as changeVolumeLabel does.
_ContSrvResult StorageDevice::setVolumeLabel(char const* label) {
    if (!fileSystemType_) return ContSrvResult_OutOfRange;
    // makeMountedDeviceName reads volumeLabel_, so the new label is set before the name can be
    // tested; this copy restores it if the name is refused.
    std::optional<std::string> previous = volumeLabel_;
    volumeLabel_ = optionalText(label);
    std::string name;
    makeMountedDeviceName(name);
    // The name is refused if the label holds a slash, or if label and mount folder both contribute
    // nothing.
    if (!isLinkName(name)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StorageDevice::setVolumeLabel:: label makes no usable name. / [%s]\n",
                          name.c_str());
        volumeLabel_ = previous;
        return ContSrvResult_BadFile;
    }
    name_ = name;
    return ContSrvResult_Success;
}

void StorageDevice::makeMountedDeviceName(std::string& name) const {
    name.clear();
    appendVolumeLabel(name);
    appendYoungestChildOfMountPoint(name);
}

void StorageDevice::makeUnmountedDeviceName(std::string& name) const {
    name = "unknown device (";
    appendYoungestChildOfMountPoint(name);
    name += ")";
}

void StorageDevice::appendVolumeLabel(std::string& name) const {
    if (volumeLabel_ && !volumeLabel_->empty()) name += *volumeLabel_ + "_";
}

// Appends nothing when there is no mount point or it lacks the media root. For
// /run/media/user/STICK the root is found at 4, the text from 11 on is "user/STICK", and cutting
// through the last slash leaves "STICK".
void StorageDevice::appendYoungestChildOfMountPoint(std::string& name) const {
    if (!mountPoint_) return;
    std::size_t at = mountPoint_->find(mMountRootPath);
    if (at == std::string::npos) return;
    std::string child = mountPoint_->substr(at + std::strlen(mMountRootPath));
    // Desktops mount a stick a folder deeper (/media/<user>/<label>): its own
    // folder names it, so the name stays one entry of the storage folder.
    while (!child.empty() && child.back() == '/') child.pop_back();
    if (std::size_t const slash = child.rfind('/'); slash != std::string::npos) child.erase(0, slash + 1);
    name += child;
}

// ---- HotplugLogReader -----------------------------------------------------------------

HotplugLogReader::HotplugLogReader(char const* path) {
    if (!path) return;
    // O_NOFOLLOW refuses a symbolic link as the last path component, and O_NONBLOCK keeps the open
    // from waiting if the path is a FIFO with no writer.
    int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        errno = 0;
        return;
    }
    struct stat status {};
    // Checked on the open descriptor rather than the path, so the answer holds for the very file
    // that is read afterwards. It must be a regular file, owned by root or the effective user, and
    // not writable by group or others.
    bool trusted = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                   (status.st_uid == 0 || status.st_uid == ::geteuid()) &&
                   (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    if (!trusted) {
        UDEBUG_LOCATION();
        UDebug::dumpError("HotplugLogReader:: log not trusted (kind, owner or mode). / [%s]\n", path);
        ::close(fd);
        errno = 0;
        return;
    }
    // On success the stream owns the descriptor, and fclose in the destructor closes both; on
    // failure it still has to be closed here.
    file_ = ::fdopen(fd, "r");
    if (!file_) {
        ::close(fd);
        errno = 0;
    }
}

HotplugLogReader::~HotplugLogReader() {
    if (file_) std::fclose(file_);
}

// Returns false only when nothing could be read. An empty line gives true with an empty string,
// and a last line without a newline is still delivered.
bool HotplugLogReader::readLine(std::string& line) {
    line.clear();
    if (!file_) return false;
    bool any = false;
    for (int c; (c = std::fgetc(file_)) != EOF;) {
        any = true;
        if (c == '\n') break;
        // Characters past the limit are dropped but still consumed up to the newline, so the next
        // call starts on a new line and not in the middle of this one.
        if (line.size() < HotplugLogLineLimit - 1) line += static_cast<char>(c);
    }
    return any;
}

// ---- StorageDeviceManager -------------------------------------------------------------

StorageDeviceManager::StorageDeviceManager(char const* storageFolder, char const* hotplugLog)
    : storageFolder_(storageFolder ? storageFolder : ""), hotplugLog_(hotplugLog ? hotplugLog : "") {
    // Link paths are made by plain concatenation, so the slash has to be in place before the log
    // replay below makes the first links.
    if (!storageFolder_.empty() && storageFolder_.back() != '/') storageFolder_ += '/';
    addDeviceInHotplugLog();
}

StorageDeviceManager::~StorageDeviceManager() {
    removeAllDevice();
}

_ContSrvResult StorageDeviceManager::addDevice(char const* devicePath, char const* mountPoint,
                                               char const* fileSystemType, char const* volumeLabel) {
    if (!devicePath || !*devicePath) return ContSrvResult_OutOfRange;
    // A known path is taken out first, together with its link, so the list holds one entry per
    // device path. The old entry stays gone even if the new device is then refused.
    if (getDevice(devicePath) && removeDevice(devicePath) != ContSrvResult_Success)
        return ContSrvResult_OutOfRange;
    std::unique_ptr<StorageDevice> device = createDevice(devicePath, mountPoint, fileSystemType, volumeLabel);
    if (!device) return ContSrvResult_OutOfRange;
    devices_.push_back(std::move(device));
    if (devices_.back()->getFileSystemType()) makeSymbolicLinkToStorageDirectory(*devices_.back());
    return ContSrvResult_Success;
}

std::unique_ptr<StorageDevice> StorageDeviceManager::createDevice(char const* devicePath,
                                                                  char const* mountPoint,
                                                                  char const* fileSystemType,
                                                                  char const* volumeLabel) {
    // Any mount point will do (the platform mounts where it likes); its name must
    // still be one entry of the storage folder, where the device's link goes.
    if (!devicePath || !*devicePath || !mountPoint || !*mountPoint) return nullptr;
    auto device = std::make_unique<StorageDevice>(devicePath, mountPoint, fileSystemType, volumeLabel);
    if (!isLinkName(device->getName())) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StorageDeviceManager::createDevice:: name can't be a link. / [%s]\n",
                          device->getName().c_str());
        return nullptr;
    }
    return device;
}

_ContSrvResult StorageDeviceManager::removeDevice(char const* devicePath) {
    auto it = lookupDevicesByDevicePath(devices_, devicePath);
    if (it == devices_.end()) return ContSrvResult_OutOfRange;
    // Uses the device's name, so it has to run before the erase destroys the device.
    if ((*it)->getFileSystemType()) removeSymbolicLinkOfStorageDirectory(**it);
    devices_.erase(it);
    return ContSrvResult_Success;
}

void StorageDeviceManager::removeAllDevice() {
    for (auto const& device : devices_)
        removeSymbolicLinkOfStorageDirectory(*device);
    devices_.clear();
}

// The manager keeps ownership; the pointer ends when the device is removed or its path is added
// again.
StorageDevice* StorageDeviceManager::getDevice(char const* devicePath) {
    auto it = lookupDevicesByDevicePath(devices_, devicePath);
    return it == devices_.end() ? nullptr : it->get();
}

// Indexes follow the order of adding and shift down when an earlier device is removed.
StorageDevice* StorageDeviceManager::getDevice(UINT32 index) {
    return index < devices_.size() ? devices_[index].get() : nullptr;
}

StorageDevice* StorageDeviceManager::getDeviceFromName(char const* name) {
    auto it = lookupDevicesByName(devices_, name);
    return it == devices_.end() ? nullptr : it->get();
}

StorageDeviceManager::DeviceList::iterator
StorageDeviceManager::lookupDevicesByDevicePath(DeviceList& list, char const* devicePath) {
    if (!devicePath) return list.end();
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)->getDevicePath() == devicePath) return it;
    return list.end();
}

StorageDeviceManager::DeviceList::iterator StorageDeviceManager::lookupDevicesByName(DeviceList& list,
                                                                                     char const* name) {
    if (!name) return list.end();
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)->getName() == name) return it;
    return list.end();
}

_ContSrvResult StorageDeviceManager::changeVolumeLabel(char const* devicePath, char const* label) {
    StorageDevice* device = getDevice(devicePath);
    if (!device) return ContSrvResult_OutOfRange;
    // The old link is found through the current name, so it is removed before the label changes. A
    // device without a type has its label refused and gets no link.
    bool const linked = device->getFileSystemType().has_value();
    removeSymbolicLinkOfStorageDirectory(*device);
    _ContSrvResult r = device->setVolumeLabel(label);
    // A refused label keeps the old name, so the old link comes back.
    if (linked) makeSymbolicLinkToStorageDirectory(*device);
    return r;
}

void StorageDeviceManager::makeSymbolicLinkToStorageDirectory(StorageDevice const& device) {
    if (!device.getMountPoint()) return;
    std::string link = storageFolder_ + device.getName();
    // symlink never replaces an existing entry; a failure is left alone.
    if (::symlink(device.getMountPoint()->c_str(), link.c_str()) != 0) errno = 0;
}

void StorageDeviceManager::removeSymbolicLinkOfStorageDirectory(StorageDevice const& device) {
    std::string link = storageFolder_ + device.getName();
    // With a trailing slash lstat would follow a link to its folder instead of looking at the link
    // itself.
    if (!link.empty() && link.back() == '/') link.pop_back();
    // Only a link goes: a folder or file of the same name belongs to the user.
    struct stat status {};
    if (::lstat(link.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) ::unlink(link.c_str());
    errno = 0;
}

void StorageDeviceManager::addDeviceInHotplugLog() {
    HotplugLogReader log(hotplugLog_.c_str());
    DeviceConnectionRecord record;
    // The limit counts lines read, including those that change nothing. A log that didn't open is
    // passed as null, which ends the loop on the first pass.
    for (UINT32 n = 0; n < HotplugLogRecordLimit; ++n) {
        if (getConnectionRecordFromHotplugLog(record, log.isOpen() ? &log : nullptr) != ContSrvResult_Success)
            break;
        applyConnectionRecord(record);
    }
}

void StorageDeviceManager::applyConnectionRecord(DeviceConnectionRecord const& record) {
    if (record.connected) {
        // An empty type is passed as null, which leaves the device unlinked. With a type, an empty
        // label is still passed as "", so the device is named after its mount folder alone.
        bool typed = !record.fileSystemType.empty();
        addDevice(record.devicePath.c_str(), record.mountPoint.c_str(),
                  typed ? record.fileSystemType.c_str() : nullptr,
                  typed ? record.volumeLabel.c_str() : nullptr);
    } else {
        removeDevice(record.devicePath.c_str());
    }
}

// Fails only at the end of the log or without one. A malformed line still succeeds with an empty
// record, which applyConnectionRecord turns into a removal that matches no device, so the replay
// goes on.
_ContSrvResult StorageDeviceManager::getConnectionRecordFromHotplugLog(DeviceConnectionRecord& record,
                                                                       HotplugLogReader* log) {
    record = DeviceConnectionRecord{};
    if (!log) return ContSrvResult_OutOfRange;
    std::string line;
    if (!log->readLine(line)) return ContSrvResult_OutOfRange;
    std::vector<std::string> items;
    getHotplugLogLineItems(items, line);
    setConnectionRecordFromHotplugLogLineItems(record, items);
    return ContSrvResult_Success;
}

// An item counts only if a comma ends it; text after the last comma is dropped.
// "connect,/dev/sda1,/media/usb0,vfat,MUSIC," gives five items, and four without the final comma.
void StorageDeviceManager::getHotplugLogLineItems(std::vector<std::string>& items, std::string const& line) {
    items.clear();
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
        items.push_back(line.substr(start, comma - start));
}

void StorageDeviceManager::setConnectionRecordFromHotplugLogLineItems(DeviceConnectionRecord& record,
                                                                      std::vector<std::string> const& items) {
    if (items.size() < 2) return;
    // Any first item other than "connect" counts as a disconnect.
    record.connected = items[0] == "connect";
    std::string* fields[] = {&record.devicePath, &record.mountPoint, &record.fileSystemType,
                             &record.volumeLabel};
    // Item 1 goes to the first field and item 4 to the last; missing items leave their fields
    // empty and extra ones are ignored.
    for (std::size_t i = 1; i < items.size() && i <= 4; ++i)
        *fields[i - 1] = items[i];
}

} // namespace ContSrv_tollan
