#pragma once
// The removable storage devices the platform has mounted, each shown in the storage
// folder as a symbolic link named after the device. The list is replayed from the
// hotplug agent's log and kept up to date by its device events.
#include "contents/files/ContTypes.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ContSrv_tollan {

inline constexpr char HotplugLogPath[] = "/tmp/cs-agent-log";
// Longest hotplug-log line kept, terminator included; the rest of a longer line is dropped.
inline constexpr UINT32 HotplugLogLineLimit = 255;

inline constexpr UINT32 FileSystem_Other = 0;
inline constexpr UINT32 FileSystem_Vfat = 1;
inline constexpr UINT32 FileSystem_Iso9660 = 2;

class StorageDevice {
public:
    // Null arguments are absent fields.
    StorageDevice(char const* devicePath, char const* mountPoint, char const* fileSystemType,
                  char const* volumeLabel);
    virtual ~StorageDevice();
    StorageDevice(StorageDevice const&) = delete;
    StorageDevice& operator=(StorageDevice const&) = delete;

    UINT32 getFileSystem() const;
    // 15 for a device without a file-system type; else the label and the name change.
    _ContSrvResult setVolumeLabel(char const* label);

    void makeMountedDeviceName(std::string& name) const;
    void makeUnmountedDeviceName(std::string& name) const;
    void appendVolumeLabel(std::string& name) const;
    void appendYoungestChildOfMountPoint(std::string& name) const;

    std::string const& getName() const { return name_; }
    std::string const& getDevicePath() const { return devicePath_; }
    std::optional<std::string> const& getMountPoint() const { return mountPoint_; }
    std::optional<std::string> const& getFileSystemType() const { return fileSystemType_; }
    std::optional<std::string> const& getVolumeLabel() const { return volumeLabel_; }

    static char const* const mMountRootPath; // "/media/"

private:
    std::string name_;
    std::string devicePath_;
    std::optional<std::string> mountPoint_;
    std::optional<std::string> fileSystemType_;
    std::optional<std::string> volumeLabel_;
};

// Reads the hotplug log line by line. Opens it only when it is a regular file (not a
// link) owned by root or by this user and writable by nobody else.
class HotplugLogReader {
public:
    explicit HotplugLogReader(char const* path);
    ~HotplugLogReader();
    HotplugLogReader(HotplugLogReader const&) = delete;
    HotplugLogReader& operator=(HotplugLogReader const&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    // The next line, at most HotplugLogLineLimit - 1 characters; false at the end.
    bool readLine(std::string& line);

private:
    std::FILE* file_ = nullptr;
};

class StorageDeviceManager {
public:
    struct DeviceConnectionRecord {
        bool connected = false;
        std::string devicePath;
        std::string mountPoint;
        std::string fileSystemType;
        std::string volumeLabel;
    };
    using DeviceList = std::vector<std::unique_ptr<StorageDevice>>;

    // Replays the hotplug log (hotplugLog: where it lies; tests point it elsewhere).
    explicit StorageDeviceManager(char const* storageFolder, char const* hotplugLog = HotplugLogPath);
    virtual ~StorageDeviceManager();
    StorageDeviceManager(StorageDeviceManager const&) = delete;
    StorageDeviceManager& operator=(StorageDeviceManager const&) = delete;

    _ContSrvResult addDevice(char const* devicePath, char const* mountPoint, char const* fileSystemType,
                             char const* volumeLabel);
    // None without device path or mount point, or for a name that cannot be a link
    // in the storage folder (a mount point whose part after the mount root holds a
    // '/', a label that does).
    static std::unique_ptr<StorageDevice> createDevice(char const* devicePath, char const* mountPoint,
                                                       char const* fileSystemType, char const* volumeLabel);
    _ContSrvResult removeDevice(char const* devicePath);
    void removeAllDevice();
    StorageDevice* getDevice(char const* devicePath);
    StorageDevice* getDevice(UINT32 index);
    StorageDevice* getDeviceFromName(char const* name);
    UINT32 getDeviceSum() const { return static_cast<UINT32>(devices_.size()); }
    static DeviceList::iterator lookupDevicesByDevicePath(DeviceList& list, char const* devicePath);
    static DeviceList::iterator lookupDevicesByName(DeviceList& list, char const* name);
    _ContSrvResult changeVolumeLabel(char const* devicePath, char const* label);
    void makeSymbolicLinkToStorageDirectory(StorageDevice const& device);
    void removeSymbolicLinkOfStorageDirectory(StorageDevice const& device);

    void addDeviceInHotplugLog();
    static _ContSrvResult getConnectionRecordFromHotplugLog(DeviceConnectionRecord& record,
                                                            HotplugLogReader* log);
    static void getHotplugLogLineItems(std::vector<std::string>& items, std::string const& line);
    static void setConnectionRecordFromHotplugLogLineItems(DeviceConnectionRecord& record,
                                                           std::vector<std::string> const& items);
    // Applies one record as the replay does.
    void applyConnectionRecord(DeviceConnectionRecord const& record);

    std::string const& getStorageFolder() const { return storageFolder_; }
    DeviceList const& getDevices() const { return devices_; }

    static char const* const mUnformatDeviceName; // "unformat device"

private:
    DeviceList devices_;
    std::string storageFolder_;
    std::string hotplugLog_;
};

} // namespace ContSrv_tollan
