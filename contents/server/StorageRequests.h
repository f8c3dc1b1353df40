#pragma once
// The content server's requests on the storage side: folders and file lists below
// the storage folder, capacity and formatting, the storage devices and the network
// shares. The server owns one and hands it these requests and their worker jobs.
#include "contents/server/Server.h"

#include <functional>
#include <memory>
#include <string>

namespace EvtSrv_tollan {
class MemoryHolder;
}

namespace ContSrv_tollan {

class StorageDeviceManager;

class StorageRequests {
public:
    // Appends one file-list element (payload, folder ending with "/", entry name).
    using FileListEncoder =
        std::function<_ContSrvResult(EvtSrv_tollan::MemoryHolder&, std::string const&, char const*)>;

    // Builds the device list over the server's storage folder from the hotplug log.
    explicit StorageRequests(Server& server, char const* hotplugLog = nullptr);
    ~StorageRequests();
    StorageRequests(StorageRequests const&) = delete;
    StorageRequests& operator=(StorageRequests const&) = delete;

    // The server's own encoder hook; the plain encoder until one is set.
    void setFileListEncoder(FileListEncoder encoder);
    StorageDeviceManager& getStorageDeviceManager() { return *devices_; }

    // Runs the request when the number is one of these (0 to 16, 50, 58, 62): true.
    bool handle(UINT32 event, char const* source, EvtSrv_tollan::MemoryHolder* request,
                EvtSrv_tollan::MemoryHolder* reply);
    // Runs a host-list, share-list or format job on the worker: true; false for other jobs.
    bool runJob(Server::Parameter& job);

    // ---- requests ----------------------------------------------------------------------
    void requestHostList(char const* source, EvtSrv_tollan::MemoryHolder* request,
                         EvtSrv_tollan::MemoryHolder* reply);
    void requestSharedDirectoryList(char const* source, EvtSrv_tollan::MemoryHolder* request,
                                    EvtSrv_tollan::MemoryHolder* reply);
    void mountSharedDirectory(char const* source, EvtSrv_tollan::MemoryHolder* request,
                              EvtSrv_tollan::MemoryHolder* reply);
    void remountSharedDirectory(char const* source, EvtSrv_tollan::MemoryHolder* request,
                                EvtSrv_tollan::MemoryHolder* reply);
    void remountAllSharedDirectory(char const* source, EvtSrv_tollan::MemoryHolder* request,
                                   EvtSrv_tollan::MemoryHolder* reply);
    void unmountSharedDirectory(char const* source, EvtSrv_tollan::MemoryHolder* request,
                                EvtSrv_tollan::MemoryHolder* reply);
    void unmountAllSharedDirectory(char const* source, EvtSrv_tollan::MemoryHolder* request,
                                   EvtSrv_tollan::MemoryHolder* reply);
    void requestStorageDeviceList(char const* source, EvtSrv_tollan::MemoryHolder* request,
                                  EvtSrv_tollan::MemoryHolder* reply);
    void getStorageDeviceCapacity(char const* source, EvtSrv_tollan::MemoryHolder* request,
                                  EvtSrv_tollan::MemoryHolder* reply);
    void formatStorageDevice(char const* source, EvtSrv_tollan::MemoryHolder* request,
                             EvtSrv_tollan::MemoryHolder* reply);
    void checkDirectory(char const* source, EvtSrv_tollan::MemoryHolder* request,
                        EvtSrv_tollan::MemoryHolder* reply);
    void requestFileList(char const* source, EvtSrv_tollan::MemoryHolder* request,
                         EvtSrv_tollan::MemoryHolder* reply);
    void makeDirectory(char const* source, EvtSrv_tollan::MemoryHolder* request,
                       EvtSrv_tollan::MemoryHolder* reply);
    void removeDirectory(char const* source, EvtSrv_tollan::MemoryHolder* request,
                         EvtSrv_tollan::MemoryHolder* reply);
    void renameDirectory(char const* source, EvtSrv_tollan::MemoryHolder* request,
                         EvtSrv_tollan::MemoryHolder* reply);
    void reflectNetworkSetup(char const* source, EvtSrv_tollan::MemoryHolder* request,
                             EvtSrv_tollan::MemoryHolder* reply);
    void catchSystemAlert(char const* source, EvtSrv_tollan::MemoryHolder* request,
                          EvtSrv_tollan::MemoryHolder* reply);
    void changeStorageDevice(char const* source, EvtSrv_tollan::MemoryHolder* request,
                             EvtSrv_tollan::MemoryHolder* reply);

    // ---- worker steps ------------------------------------------------------------------
    void getHostList(Server::HostListParameter& job);
    void getSharedDirectoryList(Server::SharedDirectoryListParameter& job);
    void executeStorageDeviceFormat(Server::FormatParameter& job);

    // The paired extension of an earlier generation's project file (".K7A" gives
    // ".K8A"), or null.
    static char const* getPairFileExtension(std::string const& path);
    // The path with its extension (from its last ".") replaced, or extended when it has none.
    static std::string changeFileExtension(std::string const& path, char const* extension);

private:
    // The normalised path when it lies inside the server's content folder: 1; else 57 (61 empty).
    _ContSrvResult resolve(std::string const& given, std::string& resolved) const;
    // The client port index of a sending port; EvtPortIndex_Max for a port that is no client.
    UINT32 senderIndex(char const* source);
    // One notification to one client (delivery thread: the manager's lock is held).
    void notify(UINT32 clientPortIndex, UINT32 event, EvtSrv_tollan::MemoryHolder& payload);
    // The same from the worker, under the manager's lock.
    void notifyFromWorker(UINT32 clientPortIndex, UINT32 event, EvtSrv_tollan::MemoryHolder& payload);
    // The unmount step of the unmount-all request: this platform unmounts nothing.
    _ContSrvResult unmountFolder(std::string const& path);

    Server& server_;
    std::unique_ptr<StorageDeviceManager> devices_;
    FileListEncoder encoder_;
};

} // namespace ContSrv_tollan
