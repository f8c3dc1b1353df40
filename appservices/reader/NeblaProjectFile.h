#pragma once
// The project files of the family's earlier instruments, read into the same content
// directory as this instrument's own containers. Read only: nothing is ever written
// into a family file.
#include "appservices/reader/NeblaContTypes.h"
#include "contents/files/ProjectFile.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace ContSrv_tollan {

class Data;
class NeblaCategoryConversion;
class NeblaWaveformFile;
class Server;

class NeblaProjectFile : public ProjectFile {
public:
    enum _ModelType : UINT32 {
        ModelType_NeblaKv = 0,   // "B2951"
        ModelType_NeblaKvII = 1, // "B3162"
        ModelType_NeblaJq = 2,   // " 6D31"
    };

    static constexpr UINT32 DirectoryOffset = 128;
    static constexpr UINT32 DirectorySize = 384;
    static constexpr UINT32 ChunkHeaderSize = 32;
    static constexpr UINT32 RecordSize = 32;
    static constexpr UINT32 SystemDataSize = 3095;
    static constexpr UINT32 MultiCount = 32;
    static constexpr UINT32 MultiDataSize = 1507;
    static constexpr UINT32 MultiNameSize = 10;
    static constexpr UINT32 SampleVoiceSlots = 128;
    static constexpr UINT32 ArpeggioCount = 256;
    static constexpr UINT32 ArpeggioRecordSize = 20;
    static constexpr UINT32 ArpeggioTableOffset = 64; // from the data chunk's start
    static constexpr UINT32 ArpeggioHeaderSize = 53;
    static constexpr UINT32 ArpeggioAddressBase = 0x8C6E1A48u;
    static constexpr UINT32 SequencerMultiSkip = 184; // types 17 and 18
    static constexpr UINT32 DataOffset_SampleVoice = 0xFFFFFFFFu;
    static constexpr UINT32 DataOffset_Arpeggio = 0xFFFFFFFEu;

    // Over a buffer holding the whole file (which stays the caller's). `categories`
    // translates voice and performance categories for the names; without it the
    // converter's answers for an unknown category are used.
    NeblaProjectFile(Data* data, UINT32 mode, Server* server, UINT32 jobId, _ContSrvResult& result,
                     NeblaCategoryConversion const* categories = nullptr);
    // For a path: the file's bytes are taken into an image the reader owns; the
    // companion waveform file is looked for beside it.
    NeblaProjectFile(char const* path, UINT32 mode, Server* server, UINT32 jobId, _ContSrvResult& result,
                     NeblaCategoryConversion const* categories = nullptr);
    ~NeblaProjectFile() override;

    // ---- the directory (reading) ----
    _ContSrvResult readQTLBubeFile(ChunkMap& map, char const* path);
    _ContSrvResult checkNeblaFileHeader(_ModelType& modelType);
    _ContSrvResult readQTLBubeChunkInformation(ChunkMap& map);
    _ContSrvResult readQTLBubeEntryInformation(_ContType type, _DataFileInfo& info);
    _ContSrvResult readQTLBubeDataInformation(_ContType type, _DataFileInfo& info);
    _ContSrvResult readQTLBubeSystemData(_DataFileInfo& systemInfo, _DataFileInfo& multiInfo);
    _ContSrvResult readQTLBubeSampleVoiceTable(_ContType type, _DataFileInfo& info, UINT32 baseNumber);
    _ContSrvResult readQTLBubeArpeggioTable(_DataFileInfo& info);
    _ContSrvResult readQTLBubeWaveformInfo(_DataFileInfo& waveformInfo, NeblaWaveformFile& waveformFile,
                                           _DataFileInfo& waveImageInfo);

    static _ContType getContentType(char const* chunkId);
    static char const* getEntryChunkId(_ContType type);
    static char const* getDataChunkId(_ContType type);
    static void getCategoryCode(UINT32 main, UINT32 sub, std::string& text);
    _ContSrvResult getVoiceCategoryName(UINT32 position, std::string& text);
    _ContSrvResult getPerformanceCategoryName(UINT32 position, std::string& text);
    _ContSrvResult getArpeggioCategoryName(UINT32 position, std::string& text);
    std::string getContentFileName(_ContType type, UINT32 contentNumber) const;
    std::string getContentFileName(_ContType type, UINT32 key, UINT32 index) const;

    // The companion file of a project path: ".K7" (else ".k7") in the file name part
    // becomes ".K8" (".k8"); the path unchanged when the name holds neither.
    static std::string getWaveformFilePath(std::string const& path);
    // The display name of a padded name field: cut after its last character that is
    // neither a blank nor a zero byte, "/" and ":" made "_".
    static std::string cleanName(UINT8 const* field, UINT32 size);
    // Content number of a record number for the entries of a type.
    static UINT32 contentNumberOf(_ContType type, UINT32 recordNumber);

    // The key of an entry: repeated in its data record and used by other records to
    // refer to it. Entries carry it in their second size word, which a family entry
    // has no other use for.
    static UINT32 getEntryKey(EntryElement const& entry) { return entry.reserved; }
    static void setEntryKey(EntryElement& entry, UINT32 key) { entry.reserved = key; }

    _ModelType getModelType() const { return modelType_; }
    NeblaWaveformFile* getWaveformFile() const { return waveformFile_.get(); }

    // ---- entries and extraction ----
    _ContSrvResult getEntryList(EntryList& list, _ContType type, UINT32 number) override;
    _ContSrvResult getEntryList(EntryList& list, _ContType type, UINT32 first, UINT32 last) override;
    _ContSrvResult getEntryList(EntryList& list, _ContType type, std::set<UINT32> const& numbers) override;
    UINT32 getContentNumber(_ContType type, char const* name) override;
    _ContSrvResult saveContentData(_ContType type, std::vector<_ContentInfo> const& list) override;
    _ContSrvResult extractDataFile(_ContType type, EntryElement& entry) override;
    _ContSrvResult extractPerformance(EntryElement& entry) override;
    _ContSrvResult extractWave(EntryElement& waveformEntry, EntryElement& waveImageEntry) override;
    _ContSrvResult extractVoice(EntryElement& entry, std::map<UINT32, UINT32> const& waveformNumberMap) override;

    static _ContType getVoiceType(UINT32 contentNumber);
    std::unique_ptr<Data> makeSampleVoiceData(EntryElement const& entry);
    std::unique_ptr<Data> makeArpeggioData(EntryElement const& entry);

private:
    void prepare();
    bool seekTo(UINT64 offset);
    bool skip(UINT64 n);
    bool readBytes(UINT8* bytes, UINT32 n);
    bool readWord(UINT32& word);
    bool readWords(UINT32* words, UINT32 n);
    // data chunk offset + offset, refused when it leaves 32 bits or meets a marker.
    static bool composeOffset(UINT32 base, UINT32 offset, UINT32& out);
    bool fitsImage(UINT32 offset, UINT32 size) const;
    // Positions at a data chunk and checks the mode and its identifier.
    _ContSrvResult enterDataChunk(_ContType type, _DataFileInfo const& info);
    void nameEntry(_ContType type, EntryElement& entry);
    UINT32 arpeggioFilePosition(UINT32 tablePosition, UINT32 address) const;

    std::unique_ptr<Data> takeEntryData(EntryElement const& entry);
    _ContSrvResult registerAndWrite(_ContType type, EntryElement& entry, UINT8 const* bytes, UINT32 size);

    _ModelType modelType_ = ModelType_NeblaKv;
    std::unique_ptr<NeblaWaveformFile> waveformFile_;
    std::unique_ptr<Data> image_; // the file's bytes for a reader built for a path
    NeblaCategoryConversion const* categories_;
};

} // namespace ContSrv_tollan
