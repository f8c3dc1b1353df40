#pragma once
// The storage client: a client of the content server for project files, the folders
// below the storage folder, storage devices and network shares. Each operation sends
// one request; results that come later arrive as notifications, which call the hooks
// that a concrete client overrides.
#include "contents/interface/Interface.h"
#include "contents/server/FileList.h"

#include <string>
#include <vector>

namespace EvtSrv_tollan {
class EventPortManager;
class MemoryHolder;
} // namespace EvtSrv_tollan

namespace ContSrv_tollan {

// No project or job.
inline constexpr UINT32 ProjectId_Void = 0xFFFFFFFFu;

struct _ContentListElement {
    std::string name;
    UINT32 contentNumber = ContentNumber_Void;
    UINT16 ownerUser = 0;
    UINT16 ownerGroup = 0;
    UINT32 dataSize = 0;
    UINT32 dataOffset = 0;
};

class Storage : public Interface {
public:
    // restricted: every converted path must lie inside the storage folder.
    Storage(EvtSrv_tollan::EventPortManager* manager, bool restricted);
    ~Storage() override;

    EvtSrv_tollan::EventResult receiveMain(char const* source, UINT32 event,
                                           EvtSrv_tollan::MemoryHolder* payload,
                                           EvtSrv_tollan::MemoryHolder* reply) override;

    // ---- notification hooks, empty here --------------------------------------------
    virtual void changedStorageDevice();
    virtual void progressLoad(UINT32 jobId, UINT32 progress, _ContSrvResult result, UINT32 contentNumber);
    virtual void progressSave(UINT32 jobId, UINT32 progress, _ContSrvResult result);
    virtual void receiveHostList(std::vector<std::string> const& hosts, _ContSrvResult result);
    virtual void receiveSharedDirectoryList(std::vector<std::string> const& shares, _ContSrvResult result);
    virtual void finishStorageDeviceFormat(_ContSrvResult result);
    virtual void finishRemoveDirectory(_ContSrvResult result);
    virtual void finishNetworkSetup(_ContSrvResult result);
    virtual void finishMountSharedDirectory(_ContSrvResult result);
    virtual void finishUnmountSharedDirectory(_ContSrvResult result);

    // Absolute, normalised form of a path: 1; 57 for a null path, and for a restricted
    // client a path that is not inside the storage folder.
    _ContSrvResult convertPath(char const* path, std::string& converted) const;

    // ---- projects and content ----------------------------------------------------------
    _ContSrvResult openProject(char const* path, UINT32& projectId);
    UINT32 openProject(char const* path);
    _ContSrvResult closeProject(UINT32 projectId);
    _ContSrvResult copyProject(char const* source, char const* destination);
    _ContSrvResult renameProject(char const* oldPath, char const* newPath);
    _ContSrvResult removeProject(char const* path);
    _ContSrvResult requestContentsList(UINT32 projectId, UINT32 contentType,
                                       std::vector<_ContentListElement>& list);
    _ContSrvResult loadContent(UINT32 projectId, UINT32 loadType, UINT32 source, UINT32 destination);
    _ContSrvResult cancelLoadContent(UINT32 jobId);
    _ContSrvResult loadGenericFormat(char const* path, UINT32 loadType, UINT32& jobId, UINT32 first,
                                     UINT32 second, UINT32 third);
    _ContSrvResult loadFactoryData(UINT32 loadType);
    _ContSrvResult loadDemoData(UINT32 loadType);
    _ContSrvResult saveContent(char const* path, UINT32 saveType, UINT32& jobId);
    _ContSrvResult cancelSaveContent(UINT32 jobId);
    _ContSrvResult saveGenericFormat(char const* path, UINT32 saveType, UINT32& jobId, UINT32 first,
                                     UINT32 second);

    // ---- folders and files ---------------------------------------------------------
    _ContSrvResult changeDirectory(char const* path);
    _ContSrvResult makeDirectory(char const* path, UINT16 mode);
    _ContSrvResult removeDirectory(char const* path);
    _ContSrvResult renameDirectory(char const* oldPath, char const* newPath);
    // A null folder lists the current folder.
    _ContSrvResult getFileList(std::vector<_FileListElement>& list, char const* folder = nullptr);

    // ---- storage devices -------------------------------------------------------------
    _ContSrvResult requestStorageDeviceList(std::vector<std::string>& names);
    _ContSrvResult getStorageDeviceCapacity(char const* name, UINT32& first, UINT32& second);
    _ContSrvResult formatStorageDevice(char const* name, char const* label, char const* third);

    // ---- network shares --------------------------------------------------------------
    _ContSrvResult requestHostList();
    _ContSrvResult requestSharedDirectoryList(char const* host, char const* user, char const* password);
    _ContSrvResult mountSharedDirectory(char const* host, char const* share, char const* user,
                                        char const* password);
    _ContSrvResult unmountSharedDirectory(char const* host, char const* share);
    _ContSrvResult remountSharedDirectory(char const* name);
    _ContSrvResult remountAllSharedDirectory();
    _ContSrvResult unmountAllSharedDirectory();
    _ContSrvResult reflectNetworkSetup();

    std::string const& getCurrentDirectory() const { return currentFolder_; }
    std::string const& getStorageRoot() const { return storageRoot_; }
    bool isRestricted() const { return restricted_; }

private:
    // Sends one request; with a reply holder, the reply is read from its start after.
    _ContSrvResult send(UINT32 event, EvtSrv_tollan::MemoryHolder& payload,
                        EvtSrv_tollan::MemoryHolder* reply);
    // A request whose reply is only a result.
    _ContSrvResult sendForResult(UINT32 event, EvtSrv_tollan::MemoryHolder& payload);
    // Converts each path and sends them in order, for a result.
    _ContSrvResult sendPaths(UINT32 event, char const* first, char const* second);

    std::string currentFolder_;
    std::string storageRoot_;
    bool restricted_;
};

} // namespace ContSrv_tollan
