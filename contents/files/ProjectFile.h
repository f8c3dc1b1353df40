#pragma once
// The content container: a 64-byte header, a chunk directory, one entry chunk and
// one data chunk per content type, read from and written into a data buffer.
#include "contents/files/ContTypes.h"
#include "contents/files/File.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ContSrv_tollan {

class Data;
class Server;

inline constexpr char ProjectFileMagic[] = "VELKOR-QTLB";
inline constexpr char formatVersion_200[] = "2.0.0";
inline constexpr char formatVersion_101[] = "1.0.1";
inline constexpr char formatVersion_100[] = "1.0.0";

inline constexpr UINT32 WaveId_Void = 0xFFFFFFFFu;
inline constexpr UINT32 WaveAddress_Void = 0xFFFFFFFFu;

// A container over a data buffer that its creator owns.
class MemFile {
public:
    MemFile(Data* data, UINT32 mode) : data_(data), openMode_(mode) {}

    template <class T> UINT32 fread(T* words, UINT32 count);
    UINT32 tmpwrite(UINT32 value);
    // A new buffer of `size` bytes taken at the given position (origin as fseek).
    std::unique_ptr<Data> makeData(UINT32 size, SINT64 offset, int origin);

    _ContSrvResult getResult() const { return result_; }
    UINT32 getOpenMode() const { return openMode_; }
    Data* getData() const { return data_; }

protected:
    bool position(SINT64 offset, int origin);

    Data* data_;
    _ContSrvResult result_ = ContSrvResult_Success;
    UINT32 openMode_;
};

template <> UINT32 MemFile::fread<UINT32>(UINT32* words, UINT32 count);

class ProjectFile : public MemFile {
public:
    static constexpr UINT32 HeaderSize = 64;
    static constexpr UINT32 BlockSize = 4096;

    struct _WaveInfo {
        UINT32 size = 0;
        UINT32 waveId = WaveId_Void;
        UINT32 waveAddress = WaveAddress_Void;
    };

    struct EntryElement {
        std::string contentName;
        UINT32 contentNumber = 0;
        UINT16 ownerUserId = 0;
        UINT16 ownerGroupId = 0;
        UINT32 dataSize = 0;
        UINT32 reserved = 0; // carried, never interpreted
        UINT8 favoriteFlag = 0;
        UINT32 dataOffset = 0;
        std::string fileName;
        std::vector<std::string> relatedFiles;
        std::vector<_WaveInfo> waveInfos;
    };
    using EntryList = std::vector<EntryElement>;
    // Marks an entry as the running process's (its user and group), as written entries are.
    static void setProcessOwner(EntryElement& element);

    struct _DataFileInfo {
        bool modified = false;
        UINT32 entryChunkOffset = 0;
        UINT32 dataChunkOffset = 0;
        EntryList entries;
    };
    using ChunkMap = std::map<_ContType, _DataFileInfo>;

    ProjectFile(Data* data, UINT32 mode, Server* server, UINT32 jobId, _ContSrvResult& result);
    ProjectFile(char const* path, UINT32 mode, Server* server, UINT32 jobId, _ContSrvResult& result);
    virtual ~ProjectFile();
    ProjectFile(ProjectFile const&) = delete;
    ProjectFile& operator=(ProjectFile const&) = delete;

    static _ContType getContentType(char const* chunkId) { return contentTypeFromChunkId(chunkId); }
    static char const* getEntryChunkId(_ContType type) { return entryChunkIdOf(type); }
    static char const* getDataChunkId(_ContType type) { return dataChunkIdOf(type); }

    // Listing a read container.
    virtual _ContSrvResult getEntryList(EntryList& list, _ContType type, UINT32 number);
    virtual _ContSrvResult getEntryList(EntryList& list, _ContType type, UINT32 first, UINT32 last);
    virtual _ContSrvResult getEntryList(EntryList& list, _ContType type, std::set<UINT32> const& numbers);
    virtual UINT32 getContentNumber(_ContType type, char const* fileName);
    // Saving into a container being written.
    virtual _ContSrvResult saveContentData(_ContType type, std::vector<_ContentInfo> const& list);
    // Extracting entries into data files.
    virtual _ContSrvResult extractDataFile(_ContType type, EntryElement& entry);
    virtual _ContSrvResult extractSystem(EntryElement& entry);
    virtual _ContSrvResult extractPerformance(EntryElement& entry);
    virtual _ContSrvResult extractWave(EntryElement& waveformEntry, EntryElement& waveImageEntry);
    virtual _ContSrvResult extractVoice(EntryElement& entry, std::map<UINT32, UINT32> const& waveformNumberMap);
    virtual _ContSrvResult extractModelData(_ContType type, EntryElement& entry);
    virtual _ContSrvResult writeModelDataChunk(_ContType type, EntryElement& entry);

    _ContSrvResult loadContentData(_ContType type, EntryList& entries);
    _ContSrvResult loadPerformanceData(EntryList& entries);
    _ContSrvResult loadVoiceData(EntryList& entries, std::map<UINT32, UINT32> const& waveformNumberMap);
    _ContSrvResult loadWaveData(EntryList& waveformEntries, EntryList& waveImageEntries);
    _ContSrvResult setSampleVoiceName(EntryElement& entry, Data& data);

    _ContSrvResult setEntryInfomation(_ContType type, std::string const& path, EntryElement& element, UINT32 index);
    UINT32 getWaveImageDataChunkSize(UINT32 index, std::vector<_WaveInfo>& waveInfos);

    _ContSrvResult readQTLBubeFile(ChunkMap& map);
    _ContSrvResult writeQTLBubeFile(ChunkMap const& map);
    _ContSrvResult seekToData(EntryElement const& element);
    static UINT32 getQTLBubeEntryChunkSize(EntryList const& entries);
    static UINT32 getQTLBubeDataChunkSize(EntryList const& entries);

    ChunkMap const& getChunkMap() const { return chunkMap_; }
    void setProgressPortIndex(UINT32 index) { progressPortIndex_ = index; }
    UINT32 getFormatVersion() const { return formatVersion_; }
    bool isUserVoiceInPerformance() const { return userVoiceInPerformance_; }
    // A load of performances alone asks, while it extracts, whether they play user
    // voices; any other load starts with the answer set so that nobody is asked.
    void setUserVoiceInPerformance(bool flag) { userVoiceInPerformance_ = flag; }
    bool isPerformanceOnly() const { return performanceOnly_; }
    void setPerformanceOnly(bool flag) { performanceOnly_ = flag; }
    // Writes the container now instead of at destruction; the result of the write.
    _ContSrvResult flush();

protected:
    _ContSrvResult readQTLBubeChunkInformation(ChunkMap& map, UINT32 directorySize);
    _ContSrvResult readQTLBubeEntryInformation(_ContType type, _DataFileInfo& info);
    _ContSrvResult readQTLBubeWaveImageSize(EntryElement& element);
    _ContSrvResult writeQTLBubeChunkInformation(ChunkMap const& map, UINT32 directorySize, UINT32 firstOffset);
    _ContSrvResult writeQTLBubeEntryChunk(_ContType type, EntryList const& entries);
    _ContSrvResult writeQTLBubeDataChunk(_ContType type, EntryList const& entries);
    _ContSrvResult copyQTLBubeChunk(UINT32 offset);
    _ContSrvResult writeWithProgress(ChunkMap const& map);
    std::string workDirectory(_ContType type) const;
    bool cancelled() const;
    void sendProgress(UINT32 value, _ContSrvResult result);
    // Copies `size` container bytes at the cursor into a data file.
    _ContSrvResult writeDataFile(std::string const& path, UINT8 const* bytes, UINT32 size);
    _ContSrvResult extractBuffered(_ContType type, EntryElement& entry, bool performance);

    ChunkMap chunkMap_;
    bool writeOnDestruction_ = false;
    Server* server_;
    UINT32 progressPortIndex_ = 0xFFFFFFFFu;
    UINT32 jobId_;
    bool userVoiceInPerformance_ = false;
    bool performanceOnly_ = false;
    UINT32 formatVersion_ = 2;

private:
    // Where saving found each entry's data file, so that writing the container can
    // read it without a second look-up while the files stay as they were.
    struct SavedFile {
        UINT32 pathAt = 0;
        UINT32 pathLength = 0;
        File::Found found;
    };
    struct SavedFiles {
        std::string paths;            // every saved path, one after another
        std::vector<SavedFile> files; // by entry index
    };
    std::map<_ContType, SavedFiles> savedFiles_;
    File::Found lastFound_; // of the last setEntryInfomation
};

} // namespace ContSrv_tollan
