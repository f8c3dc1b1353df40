// Moving contents between a container and the content data files.
#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/files/ProjectFile.h"
#include "contents/server/Server.h"
#include "contents/server/WaveformFile.h"

#include <unistd.h>

namespace ContSrv_tollan {

// The process's owner does not change while it runs: asked once, not per entry.
void ProjectFile::setProcessOwner(EntryElement& element) {
    // The casts keep only the low 16 bits, since the entry's owner fields are UINT16: a user id of
    // 70000 is stored as 4464 (70000 - 65536).
    static UINT16 const userId = static_cast<UINT16>(getuid());
    static UINT16 const groupId = static_cast<UINT16>(getgid());
    element.ownerUserId = userId;
    element.ownerGroupId = groupId;
}

namespace {
constexpr UINT32 NameLookAhead = 4; // entries
} // namespace

// Rebuilds one type's entry list from `list`, replacing what an earlier call left. Entries that
// cannot be described are dropped silently, so Success does not mean that every item was taken.
// Waveforms must be saved before wave images, because the size of a wave image is worked out from
// the waveform entries already in chunkMap_.
_ContSrvResult ProjectFile::saveContentData(_ContType type, std::vector<_ContentInfo> const& list) {
    if (openMode_ == OpenMode_Read) {
        result_ = ContSrvResult_Permission;
        return result_;
    }
    result_ = ContSrvResult_Success;
    // Dropped before the empty-list return, so that the saved paths never outlive the entries they
    // belong to.
    savedFiles_.erase(type);
    if (list.empty()) {
        chunkMap_.erase(type);
        return ContSrvResult_Success;
    }
    _DataFileInfo& info = chunkMap_[type];
    info = _DataFileInfo{};
    info.modified = true;
    std::string const directory = workDirectory(type);
    std::string path = directory; // one buffer for every entry's path
    info.entries.reserve(list.size());
    SavedFiles& saved = savedFiles_[type];
    saved.files.reserve(list.size());
    for (UINT32 i = 0; i < list.size(); ++i) {
        // The bound keeps the look-ahead inside the list: with 10 items, passes 0 to 5 prefetch
        // and the last four do not.
        _ContentInfo const& c = list[i];
        // The names lie scattered in memory: loading the coming ones early hides the wait.
        if (i + NameLookAhead < list.size()) __builtin_prefetch(list[i + NameLookAhead].fileName.data());
        // The name becomes part of a path; anything but a plain name is left out.
        if (!isSafeFileName(c.fileName)) continue;
        EntryElement element;
        element.contentName = c.contentName;
        element.contentNumber = c.contentNumber;
        element.fileName = c.fileName;
        element.relatedFiles = c.relatedFiles;
        element.favoriteFlag = static_cast<UINT8>(c.favoriteFlag);
        path.assign(directory).append(c.fileName);
        // Cleared on each pass because setEntryInfomation does not fill it for wave images;
        // otherwise the previous entry's find would be stored with this one.
        lastFound_ = File::Found{};
        if (setEntryInfomation(type, path, element, i) == ContSrvResult_Success) {
            info.entries.push_back(std::move(element));
            // Pushed together with the entry, so both vectors share one index even when items are
            // skipped. The offset is taken before the append: paths of 20 and 25 characters are
            // recorded as (0, 20) and (20, 25).
            saved.files.push_back(SavedFile{static_cast<UINT32>(saved.paths.size()), static_cast<UINT32>(path.size()), lastFound_});
            saved.paths.append(path);
        }
    }
    // A type with no usable entry gets no chunk at all, the same outcome as an empty list. `info`
    // and `saved` dangle after these erases and must not be used below.
    if (info.entries.empty()) {
        chunkMap_.erase(type);
        savedFiles_.erase(type);
    }
    return ContSrvResult_Success;
}

// Fills in owner and data size, and decides whether the entry is kept: NoEntry makes
// saveContentData leave it out. Wave images have their size computed through the server; the other
// types take it from the data file at `path`.
_ContSrvResult ProjectFile::setEntryInfomation(_ContType type, std::string const& path, EntryElement& element,
                                               UINT32 index) {
    if (type == ContType_WaveImage) {
        setProcessOwner(element);
        element.dataSize = getWaveImageDataChunkSize(index, element.waveInfos);
        // A size of 4 is the count word alone, which is also what getWaveImageDataChunkSize
        // returns on failure, so both cases drop the entry.
        return element.dataSize == 4 ? ContSrvResult_NoEntry : ContSrvResult_Success;
    }
    if (UINT32 size = 0; File::sizeOf(path, size, &lastFound_)) {
        setProcessOwner(element);
        element.dataSize = size;
        return ContSrvResult_Success;
    }
    // Patterns and songs are kept even without a data file, as entries of size 0; extractDataFile
    // later accepts these without writing a file.
    if (type == ContType_Pattern || type == ContType_Song) {
        setProcessOwner(element);
        element.dataSize = 0;
        return ContSrvResult_Success;
    }
    return ContSrvResult_NoEntry;
}

// Computes the size of the block that extractWave reads back: a 4-byte wave count, then for each
// wave a 4-byte size and its bytes. Waves of 100 and 50 bytes give 4 + 104 + 54 = 162. `waveInfos`
// is filled by the server from the keybank in the waveform's data file.
UINT32 ProjectFile::getWaveImageDataChunkSize(UINT32 index, std::vector<_WaveInfo>& waveInfos) {
    constexpr UINT32 NoWaves = 4;
    auto it = chunkMap_.find(ContType_Waveform);
    if (!server_ || it == chunkMap_.end() || index >= it->second.entries.size()) return NoWaves;
    EntryElement const& waveform = it->second.entries[index];
    if (!isSafeFileName(waveform.fileName)) return NoWaves;
    WaveformFile file((workDirectory(ContType_Waveform) + waveform.fileName).c_str(), OpenMode_Read);
    auto data = file.openWaveformData();
    if (!data) return NoWaves;
    bool described = server_->getWaveInfoFromKeybank(*data, waveInfos) == ContSrvResult_Success;
    file.closeData(std::move(data)); // read mode: nothing is written
    if (!described) return NoWaves;
    // Summed in 64 bits so that large waves cannot wrap the total; a sum that does not fit the
    // 32-bit size field counts as no waves.
    UINT64 total = 4;
    for (auto const& w : waveInfos) total += 4 + UINT64(w.size);
    return total > 0xFFFFFFFFu ? NoWaves : static_cast<UINT32>(total);
}

// ---------------------------------------------------------------- listing

_ContSrvResult ProjectFile::getEntryList(EntryList& list, _ContType type, UINT32 number) {
    // Matches are appended, so what the caller already has in `list` stays. A type without a chunk
    // is Success with nothing added, while a number missing from an existing chunk is OutOfRange.
    auto it = chunkMap_.find(type);
    if (it == chunkMap_.end()) return ContSrvResult_Success;
    EntryList const& entries = it->second.entries;
    if (number == ContentNumber_All) {
        list.insert(list.end(), entries.begin(), entries.end());
        return ContSrvResult_Success;
    }
    for (auto const& e : entries) {
        if (e.contentNumber == number) {
            list.push_back(e);
            return ContSrvResult_Success;
        }
    }
    return ContSrvResult_OutOfRange;
}

// Both ends are included: entries 3, 5 and 9 with the range 4 to 9 yield 5 and 9. Finding nothing
// is still Success, unlike the single-number form.
_ContSrvResult ProjectFile::getEntryList(EntryList& list, _ContType type, UINT32 first, UINT32 last) {
    auto it = chunkMap_.find(type);
    if (it == chunkMap_.end()) return ContSrvResult_Success;
    for (auto const& e : it->second.entries)
        if (e.contentNumber >= first && e.contentNumber <= last) list.push_back(e);
    return ContSrvResult_Success;
}

_ContSrvResult ProjectFile::getEntryList(EntryList& list, _ContType type, std::set<UINT32> const& numbers) {
    auto it = chunkMap_.find(type);
    if (it == chunkMap_.end()) return ContSrvResult_Success;
    // Walks the entries rather than the set, so results come in container order and numbers
    // without an entry are passed over.
    for (auto const& e : it->second.entries)
        if (numbers.count(e.contentNumber)) list.push_back(e);
    return ContSrvResult_Success;
}

UINT32 ProjectFile::getContentNumber(_ContType type, char const* fileName) {
    auto it = chunkMap_.find(type);
    if (!fileName || it == chunkMap_.end()) return ContentNumber_Void;
    for (auto const& e : it->second.entries)
        if (e.fileName == fileName) return e.contentNumber;
    return ContentNumber_Void;
}

// ---------------------------------------------------------------- loading

_ContSrvResult ProjectFile::loadContentData(_ContType type, EntryList& entries) {
    if (entries.empty()) return ContSrvResult_Success;
    // For the system type just the first entry is extracted; further ones are ignored.
    if (type == ContType_System) return extractSystem(entries.front());
    for (auto& e : entries) {
        _ContSrvResult r = extractDataFile(type, e);
        // Stops at the first failure; data files written for earlier entries stay in place.
        if (r != ContSrvResult_Success) return r;
    }
    return ContSrvResult_Success;
}

_ContSrvResult ProjectFile::loadPerformanceData(EntryList& entries) {
    for (auto& e : entries) {
        _ContSrvResult r = extractPerformance(e);
        if (r != ContSrvResult_Success) return r;
    }
    return ContSrvResult_Success;
}

_ContSrvResult ProjectFile::loadVoiceData(EntryList& entries, std::map<UINT32, UINT32> const& waveformNumberMap) {
    for (auto& e : entries) {
        _ContSrvResult r = extractVoice(e, waveformNumberMap);
        if (r != ContSrvResult_Success) return r;
    }
    return ContSrvResult_Success;
}

_ContSrvResult ProjectFile::loadWaveData(EntryList& waveformEntries, EntryList& waveImageEntries) {
    // The two lists are paired by index, so a length mismatch is refused before anything is
    // extracted.
    if (waveformEntries.size() != waveImageEntries.size()) return ContSrvResult_BadFormat;
    for (std::size_t i = 0; i < waveformEntries.size(); ++i) {
        _ContSrvResult r = extractWave(waveformEntries[i], waveImageEntries[i]);
        if (r != ContSrvResult_Success) return r;
    }
    return ContSrvResult_Success;
}

// ---------------------------------------------------------------- extracting

_ContSrvResult ProjectFile::writeDataFile(std::string const& path, UINT8 const* bytes, UINT32 size) {
    File file(path.c_str(), OpenMode_Write, true);
    if (!file.isOpen()) return file.getResult();
    // With size 0 the write is skipped and the opened file is left without data, which still
    // counts as success.
    if (size && file.fwrite(bytes, 1, size) != 1 * size) return file.getResult();
    return ContSrvResult_Success;
}

// Writes straight from the container buffer without an intermediate copy, as the bytes need no
// change.
_ContSrvResult ProjectFile::extractDataFile(_ContType type, EntryElement& entry) {
    _ContSrvResult r = seekToData(entry);
    if (r != ContSrvResult_Success) return r;
    if (!server_) return ContSrvResult_BadFile;
    r = server_->setEntryInformation(type, entry);
    if (r != ContSrvResult_Success) return r;
    // Tested after setEntryInformation, so an entry without data is still announced to the server;
    // just the file is omitted.
    if (entry.dataSize == 0) return ContSrvResult_Success;
    if (!isSafeFileName(entry.fileName)) return ContSrvResult_BadFormat;
    // seekToData checked that all dataSize bytes are present at the cursor.
    r = writeDataFile(workDirectory(type) + entry.fileName, data_->convertToPointer(data_->tell()), entry.dataSize);
    // convertToPointer does not move the cursor, so it is advanced past the data here, and only
    // once the write has succeeded.
    if (r == ContSrvResult_Success) data_->seek(static_cast<SINT32>(entry.dataSize), 1);
    return r;
}

// Extracts through a separate buffer, so the server can look into a performance before it is
// written. Unlike extractDataFile, an entry of size 0 returns before the server is told of it.
_ContSrvResult ProjectFile::extractBuffered(_ContType type, EntryElement& entry, bool performance) {
    _ContSrvResult r = seekToData(entry);
    if (r != ContSrvResult_Success) return r;
    if (entry.dataSize == 0) return ContSrvResult_Success;
    if (!server_) return ContSrvResult_BadFile;
    // Origin 1 means relative to the cursor, as in fseek, so the bytes start where seekToData left
    // off.
    auto data = makeData(entry.dataSize, 0, 1);
    if (!data) return result_;
    // The flag is sticky: once one performance has answered yes, or the flag was set beforehand,
    // the server is not asked again.
    if (performance && !userVoiceInPerformance_) userVoiceInPerformance_ = server_->isUserVoiceInPerformance(*data);
    r = server_->setEntryInformation(type, entry);
    if (r == ContSrvResult_Success)
        r = isSafeFileName(entry.fileName)
                ? writeDataFile(workDirectory(type) + entry.fileName, data->getPointer(), data->getSize())
                : ContSrvResult_BadFormat;
    result_ = ContSrvResult_Success;
    return r;
}

_ContSrvResult ProjectFile::extractSystem(EntryElement& entry) { return extractBuffered(ContType_System, entry, false); }

_ContSrvResult ProjectFile::extractPerformance(EntryElement& entry) {
    return extractBuffered(ContType_Performance, entry, true);
}

// Sends the wave images to memory first, then patches the wave infos into a copy of the waveform
// and writes that copy. A failure in any step before the write leaves the waveform file unwritten.
_ContSrvResult ProjectFile::extractWave(EntryElement& waveformEntry, EntryElement& waveImageEntry) {
    _ContSrvResult r = seekToData(waveImageEntry);
    if (r != ContSrvResult_Success) return r;
    if (!server_) return ContSrvResult_BadFile;
    UINT32 count = 0;
    if (data_->read(&count) != 1) return ContSrvResult_ShortRead;
    if (count != waveImageEntry.waveInfos.size()) return ContSrvResult_BadFormat;
    for (auto const& wave : waveImageEntry.waveInfos) {
        UINT32 size = 0;
        // Checking the size against the remaining bytes keeps every block pointer below inside the
        // container buffer.
        if (data_->read(&size) != 1 || size > data_->getRestSize()) return ContSrvResult_ShortRead;
        for (UINT32 done = 0; done < size;) {
            // Sends at most BlockSize bytes at a time, with `done` as the offset within the wave:
            // 10000 bytes go out as 4096, 4096 and 1808.
            UINT32 n = size - done < BlockSize ? size - done : BlockSize;
            r = server_->sendWaveImageToMemory(data_->convertToPointer(data_->tell()), n, wave.waveId, done);
            if (r != ContSrvResult_Success) return r;
            data_->seek(static_cast<SINT32>(n), 1);
            done += n;
        }
    }
    // The cursor now stands behind the wave images, so it has to be moved to the waveform's own
    // data.
    r = seekToData(waveformEntry);
    if (r != ContSrvResult_Success) return r;
    // Read-write, so the keybank hook can write the wave ids through the keybank operations.
    WaveformData waveform(OpenMode_ReadWrite, waveformEntry.dataSize);
    if (waveformEntry.dataSize) data_->read(waveform.getPointer(), waveformEntry.dataSize);
    r = server_->setWaveInfoToKeybank(waveform, waveImageEntry.waveInfos);
    if (r != ContSrvResult_Success) return r;
    r = server_->setEntryInformation(ContType_Waveform, waveformEntry);
    if (r != ContSrvResult_Success) return r;
    if (!isSafeFileName(waveformEntry.fileName)) return ContSrvResult_BadFormat;
    result_ = ContSrvResult_Success;
    return writeDataFile(workDirectory(ContType_Waveform) + waveformEntry.fileName, waveform.getPointer(),
                         waveform.getSize());
}

// Works on a private copy, so renumbering and renaming leave the container buffer unchanged. Both
// must happen before the file is written.
_ContSrvResult ProjectFile::extractVoice(EntryElement& entry, std::map<UINT32, UINT32> const& waveformNumberMap) {
    _ContSrvResult r = seekToData(entry);
    if (r != ContSrvResult_Success) return r;
    if (!server_) return ContSrvResult_BadFile;
    // Read-write, so the hooks can rewrite the voice's waveform numbers and name.
    Data data(OpenMode_ReadWrite, entry.dataSize);
    if (entry.dataSize) data_->read(data.getPointer(), entry.dataSize);
    r = server_->exchangeWaveformNumber(data, waveformNumberMap);
    if (r == ContSrvResult_Success) {
        // The result is ignored on purpose: OutOfRange merely means that this is not a sample
        // voice. It runs before setEntryInformation so that the entry passed there carries any new
        // name.
        setSampleVoiceName(entry, data);
        r = server_->setEntryInformation(ContType_Voice, entry);
    }
    if (r == ContSrvResult_Success)
        r = isSafeFileName(entry.fileName)
                ? writeDataFile(workDirectory(ContType_Voice) + entry.fileName, data.getPointer(), data.getSize())
                : ContSrvResult_BadFormat;
    result_ = ContSrvResult_Success;
    return r;
}

_ContSrvResult ProjectFile::extractModelData(_ContType, EntryElement&) { return ContSrvResult_NotAvailable; }

_ContSrvResult ProjectFile::writeModelDataChunk(_ContType, EntryElement&) { return ContSrvResult_WriteRefused; }

_ContSrvResult ProjectFile::setSampleVoiceName(EntryElement& entry, Data& data) {
    UINT32 n = entry.contentNumber;
    // Accepts numbers from 0x3F8000 to 0x3FFFFF whose bit 0x80 is clear: 0x3F8005 passes, 0x3F8085
    // does not.
    if (!server_ || n < 0x3F8000 || n > 0x3FFFFF || (n & 0x80)) return ContSrvResult_OutOfRange;
    UINT32 waveform = ContentNumber_Void;
    // The first related file that the server knows as a waveform decides the name; later ones are
    // not tried.
    for (auto const& name : entry.relatedFiles) {
        waveform = server_->getContentNumberFromFilename(ContType_Waveform, name.c_str());
        if (waveform != ContentNumber_Void) break;
    }
    if (waveform == ContentNumber_Void) return ContSrvResult_OutOfRange;
    server_->getSampleVoiceName(entry.contentName, waveform);
    // Only the text after the last colon goes into the voice data, so "A:B:Snare" gives "Snare".
    // Without a colon the data keeps its name.
    auto colon = entry.contentName.rfind(':');
    if (colon != std::string::npos) server_->exchangeVoiceName(data, entry.contentName.c_str() + colon + 1);
    return ContSrvResult_Success;
}

} // namespace ContSrv_tollan
