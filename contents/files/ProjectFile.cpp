/*
 * Reads and writes a project container held in memory: a header, a directory of chunk offsets,
 * then all entry chunks followed by all data chunks, one of each per content type. Reading takes
 * place in the constructor and fills chunkMap_ with checked entries, whose bytes seekToData can
 * reach later. In write mode the map is filled first and the container is produced once, by flush
 * or otherwise by the destructor. Stored offsets tie the parts together, so the size functions and
 * the writers must agree byte for byte and walk the map in the same order.
 */
#include "contents/files/ProjectFile.h"

#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/server/Server.h"
#include "services/events/UDebug.h"

#include <cstring>

namespace ContSrv_tollan {

using EvtSrv_tollan::EventHeaderSize;

namespace {

constexpr char EntryRecordId[4] = {'E', 'n', 't', 'r'};
constexpr char DataRecordId[4] = {'D', 'a', 't', 'a'};
constexpr UINT32 ChunkHeadSize = 12;  // identifier, size, count
constexpr UINT32 RecordHeadSize = 8;  // identifier, size
// Two 16-bit owner ids, four 32-bit words and one flag byte: 4 + 16 + 1 = 21. The reader, the size
// function and the writer all rely on this layout.
constexpr UINT32 ProjectEntryFixedBody = 21; // ids, sizes, offset, number, flag
constexpr UINT32 TextFieldSize = 16;
constexpr size_t EntryLookAhead = 2; // entries, in the data chunk's copy loop

// Words are stored high byte first whatever the host order: 0x140 becomes 00 00 01 40.
void putWord(UINT8* p, UINT32 v) {
    p[0] = UINT8(v >> 24);
    p[1] = UINT8(v >> 16);
    p[2] = UINT8(v >> 8);
    p[3] = UINT8(v);
}

// Each byte is widened to UINT32 before the shift; as a plain int, a first byte of 0x80 or more
// would be shifted into the sign bit.
UINT32 getWord(UINT8 const* p) { return (UINT32(p[0]) << 24) | (UINT32(p[1]) << 16) | (UINT32(p[2]) << 8) | p[3]; }

// The text of a NUL-padded header field, up to its first NUL.
std::string fieldText(UINT8 const* p) {
    UINT32 n = 0;
    while (n < TextFieldSize && p[n]) ++n;
    // A field that uses all 16 bytes has no NUL, so the length is passed instead of relying on a
    // terminator.
    return std::string(reinterpret_cast<char const*>(p), n);
}

// Each name counts its closing NUL. With a content name of 4 letters, a file name of 5 and no
// related files, the body is 21 + 5 + 6 = 32 bytes. The entry chunk writer must produce exactly
// this many.
UINT64 entryBodySize(ProjectFile::EntryElement const& e) {
    UINT64 b = ProjectEntryFixedBody + e.contentName.size() + 1 + e.fileName.size() + 1;
    for (auto const& r : e.relatedFiles) b += r.size() + 1;
    return b;
}

// Summed in 64 bits so that writers can compare the true size with their limit before narrowing
// it. One entry with a 32-byte body gives 12 + 8 + 32 = 52.
UINT64 entryChunkSize64(ProjectFile::EntryList const& entries) {
    UINT64 size = ChunkHeadSize;
    for (auto const& e : entries) size += RecordHeadSize + entryBodySize(e);
    return size;
}

// Relies on dataSize alone, not on the files themselves: entries of 100 and 50 bytes give 12 + 108
// + 58 = 178. Whatever writes an entry must therefore supply exactly dataSize bytes.
UINT64 dataChunkSize64(ProjectFile::EntryList const& entries) {
    UINT64 size = ChunkHeadSize;
    for (auto const& e : entries) size += RecordHeadSize + UINT64(e.dataSize);
    return size;
}

// A count word, then a size word before each wave's bytes: waves of 100 and 50 bytes give 4 + 104
// + 54 = 162.
UINT64 waveImageSize(std::vector<ProjectFile::_WaveInfo> const& waves) {
    UINT64 size = 4;
    for (auto const& w : waves) size += 4 + UINT64(w.size);
    return size;
}

bool writeAll(Data& data, UINT8 const* bytes, UINT32 n) { return n == 0 || data.write(bytes, n) == n; }

bool writeWordTo(Data& data, UINT32 v) { return data.write(v) == 1; }

void logRefusal(char const* what, UINT32 value) {
    UDEBUG_LOCATION();
    UDebug::dumpError("content container refused: %s (%u)\n", what, value);
}

} // namespace

// ---------------------------------------------------------------- MemFile

bool MemFile::position(SINT64 offset, int origin) {
    // Origin 0 counts from the end of the event header, which is why offsets stored in the
    // container leave that header out. Origins 1 and 2 start from positions that already include
    // it.
    if (!data_) return false;
    SINT64 at;
    switch (origin) {
    case 0: at = offset + EventHeaderSize; break;
    case 1: at = SINT64(data_->tell()) + offset; break;
    case 2: at = SINT64(data_->getSizeIncludeHeader()) + offset; break;
    default: return false;
    }
    // The end itself is a valid position, since writing goes on from there, but a position inside
    // the event header is refused. The sum is made in 64 bits, so a large stored offset cannot
    // wrap round into the valid range.
    if (at < EventHeaderSize || at > SINT64(data_->getSizeIncludeHeader())) return false;
    return data_->seek(static_cast<SINT32>(at), 0) == 0;
}

// A short read still returns the number of words obtained, and marks the shortfall in result_.
template <> UINT32 MemFile::fread<UINT32>(UINT32* words, UINT32 count) {
    if (!data_) {
        result_ = ContSrvResult_BadFile;
        return 0;
    }
    result_ = ContSrvResult_Success;
    UINT32 k = data_->read(words, count);
    if (k < count) result_ = ContSrvResult_ShortRead;
    return k;
}

UINT32 MemFile::tmpwrite(UINT32 value) {
    if (data_ && data_->write(value) == 1) {
        result_ = ContSrvResult_Success;
        return 1;
    }
    result_ = ContSrvResult_WriteRefused;
    return 0;
}

// In read mode the result is a separate copy of the next size bytes, and the container's position
// moves past them, so successive calls walk the container. In write mode it is an empty buffer to
// be filled. On null, result_ tells why; on success result_ is left as it was.
std::unique_ptr<Data> MemFile::makeData(UINT32 size, SINT64 offset, int origin) {
    if (!position(offset, origin)) {
        result_ = ContSrvResult_SeekFailed;
        return nullptr;
    }
    if (openMode_ == OpenMode_Write) {
        constexpr UINT32 InitialCapacity = 1u << 20; // grows as it is written
        // size is just a hint here: a request of 3 MiB starts with 1 MiB, a request of 100 bytes
        // with 100.
        return std::make_unique<Data>(OpenMode_Write, size < InitialCapacity ? size : InitialCapacity);
    }
    // The length comes from the container: check it before allocating.
    if (data_->getRestSize() < size) {
        result_ = ContSrvResult_ShortRead;
        return nullptr;
    }
    auto data = std::make_unique<Data>(openMode_, size);
    data_->read(data->getPointer(), size);
    return data;
}

// ---------------------------------------------------------------- ProjectFile

ProjectFile::ProjectFile(Data* data, UINT32 mode, Server* server, UINT32 jobId, _ContSrvResult& result)
    : MemFile(data, mode), server_(server), jobId_(jobId) {
    if (mode == OpenMode_Write) {
        // Nothing is written yet: the map is still to be filled, and the write waits for flush or
        // the destructor.
        writeOnDestruction_ = true;
        result = ContSrvResult_Success;
    } else if (mode == OpenMode_Read) {
        // The whole structure is parsed and checked now, so after a Success the entries can be
        // used without parsing again.
        result = readQTLBubeFile(chunkMap_);
    } else {
        result = ContSrvResult_NotAvailable;
    }
}

ProjectFile::ProjectFile(char const* /*path*/, UINT32 mode, Server* server, UINT32 jobId, _ContSrvResult& /*result*/)
    : MemFile(nullptr, mode), server_(server), jobId_(jobId) {}

ProjectFile::~ProjectFile() {
    // The result is lost here, so a caller that needs it calls flush first. The container and the
    // server are still used at this point and must outlive this object.
    if (writeOnDestruction_) writeQTLBubeFile(chunkMap_);
}

_ContSrvResult ProjectFile::flush() {
    if (!writeOnDestruction_) return ContSrvResult_NotAvailable;
    // Cleared before the write, so the destructor does not write a second time even if this
    // attempt fails; a second flush gets NotAvailable.
    writeOnDestruction_ = false;
    return writeQTLBubeFile(chunkMap_);
}

// The narrowing keeps the low 32 bits. The writers below use the 64-bit sums, where an oversized
// chunk can still be detected.
UINT32 ProjectFile::getQTLBubeEntryChunkSize(EntryList const& entries) {
    return static_cast<UINT32>(entryChunkSize64(entries));
}

UINT32 ProjectFile::getQTLBubeDataChunkSize(EntryList const& entries) {
    return static_cast<UINT32>(dataChunkSize64(entries));
}

std::string ProjectFile::workDirectory(_ContType type) const {
    std::string dir;
    // Without a server the directory stays empty, and a file's path is then its bare name.
    if (server_) server_->getWorkDirectory(dir, type);
    return dir;
}

// Without a server there is nobody to cancel the job, so the work runs to its end.
bool ProjectFile::cancelled() const { return server_ && server_->getCancelFlag(jobId_); }

void ProjectFile::sendProgress(UINT32 value, _ContSrvResult result) {
    if (server_) server_->sendSaveProgress(progressPortIndex_, jobId_, value, result, true);
}

// ---------------------------------------------------------------- reading

_ContSrvResult ProjectFile::readQTLBubeFile(ChunkMap& map) {
    auto fail = [&](_ContSrvResult r) {
        // What was read before a failure is not kept: callers see "not loaded".
        map.clear();
        result_ = r;
        return r;
    };
    if (openMode_ != OpenMode_Read || !data_) return fail(ContSrvResult_ShortRead);
    auto header = makeData(HeaderSize, 0, 0);
    if (!header) return fail(result_);
    // makeData does not clear an older error when it succeeds, so it is done here.
    result_ = ContSrvResult_Success;
    UINT8 const* h = header->getPointer();
    if (fieldText(h) != ProjectFileMagic) return fail(ContSrvResult_BadFormat);
    std::string version = fieldText(h + TextFieldSize);
    if (version == formatVersion_200)
        formatVersion_ = 2;
    else if (version == formatVersion_101)
        formatVersion_ = 1;
    else if (version == formatVersion_100)
        formatVersion_ = 0;
    else
        return fail(ContSrvResult_BadFormat);
    // The word at 32, after two text fields of 16 bytes, is the directory's size. The directory
    // starts where makeData left the position, straight after the header.
    _ContSrvResult r = readQTLBubeChunkInformation(map, getWord(h + 32));
    if (r != ContSrvResult_Success) return fail(r);
    // Entries can be read only after the whole directory, because turning their relative offsets
    // into absolute ones needs the data chunk's offset.
    for (auto& [type, info] : map) {
        r = readQTLBubeEntryInformation(type, info);
        if (r != ContSrvResult_Success) return fail(r);
    }
    // Indexing adds an empty element for a type that was absent, so a container with neither chunk
    // passes as 0 = 0, and the map may hold these two types with no entries.
    if (map[ContType_Waveform].entries.size() != map[ContType_WaveImage].entries.size())
        return fail(ContSrvResult_BadFormat);
    result_ = ContSrvResult_Success;
    return ContSrvResult_Success;
}

// The directory is a run of 8-byte records, an identifier and an offset. A size that is no
// multiple of 8 ends in ShortRead at the incomplete record.
_ContSrvResult ProjectFile::readQTLBubeChunkInformation(ChunkMap& map, UINT32 directorySize) {
    auto directory = makeData(directorySize, 0, 1);
    if (!directory) return result_;
    while (directory->getPayloadOffset() < directorySize) {
        // The fifth byte stays 0, so the four letters read form a terminated string.
        char id[5] = {};
        UINT32 offset = 0;
        if (directory->read(reinterpret_cast<UINT8*>(id), 4) != 4 || directory->read(&offset) != 1)
            return ContSrvResult_ShortRead;
        _ContType type = getContentType(id);
        // An unknown identifier is passed over, so its chunk is ignored and does not make the
        // container unreadable.
        if (type == ContType_Void) continue;
        // The two records of a type may come in any order and meet in one map element. If a record
        // is repeated, the later offset replaces the earlier one.
        _DataFileInfo& info = map[type];
        (id[0] == 'E' ? info.entryChunkOffset : info.dataChunkOffset) = offset;
    }
    for (auto it = map.begin(); it != map.end();) {
        it->second.modified = false;
        // Offset 0 is where the header lies, so it can serve as "not seen". A type with only one
        // of its two chunks is dropped.
        if (it->second.entryChunkOffset == 0 || it->second.dataChunkOffset == 0)
            it = map.erase(it);
        else
            ++it;
    }
    return ContSrvResult_Success;
}

_ContSrvResult ProjectFile::readQTLBubeEntryInformation(_ContType type, _DataFileInfo& info) {
    if (!position(info.entryChunkOffset, 0)) return ContSrvResult_SeekFailed;
    UINT8 id[4];
    UINT32 z = 0;
    if (data_->read(id, 4) != 4) return ContSrvResult_ShortRead;
    // The identifier found at the offset must be the one the directory promised for this type;
    // otherwise the offset leads to something else.
    if (std::memcmp(id, getEntryChunkId(type), 4) != 0) return ContSrvResult_BadFormat;
    if (fread<UINT32>(&z, 1) != 1) return ContSrvResult_ShortRead;
    // Entries are parsed from a copy of the chunk. This leaves the container's own position free
    // to move while the loop below runs.
    auto chunk = makeData(z, 0, 1);
    if (!chunk) return result_;
    UINT32 count = 0;
    if (chunk->read(&count) != 1) return ContSrvResult_ShortRead;
    // Each record takes at least its 8-byte head, so 80 remaining bytes can hold no more than 10
    // entries. The check stands before reserve, which would otherwise allocate for whatever count
    // was read.
    if (count > chunk->getRestSize() / RecordHeadSize) {
        logRefusal("entry count larger than its chunk", count);
        return ContSrvResult_BadFormat;
    }
    info.entries.reserve(count);
    for (UINT32 i = 0; i < count; ++i) {
        UINT32 b = 0;
        if (chunk->read(id, 4) != 4 || chunk->read(&b) != 1) return ContSrvResult_ShortRead;
        if (std::memcmp(id, EntryRecordId, 4) != 0) return ContSrvResult_BadFormat;
        // Checked before the record's buffer is allocated, since b comes from the container.
        if (b > chunk->getRestSize()) return ContSrvResult_ShortRead;
        // The record is parsed within its own bytes.
        Data record(OpenMode_Read, b);
        chunk->read(record.getPointer(), b);
        EntryElement e;
        UINT16 owner[2];
        UINT32 words[4];
        UINT32 relativeOffset;
        if (record.read(owner, 2) != 2 || record.read(words, 4) != 4 || record.read(&e.favoriteFlag, 1) != 1 || !record.getString(e.contentName) || !record.getString(e.fileName))
            return ContSrvResult_ShortRead;
        e.ownerUserId = owner[0];
        e.ownerGroupId = owner[1];
        e.dataSize = words[0];
        e.reserved = words[1];
        relativeOffset = words[2];
        e.contentNumber = words[3];
        // Whatever follows the two names, up to the end of the record, is a list of related file
        // names; there is no count for them. Empty strings are skipped.
        while (!record.isEnd()) {
            std::string related;
            if (!record.getString(related)) return ContSrvResult_ShortRead;
            if (related.empty()) continue;
            if (!isSafeFileName(related)) {
                logRefusal("related file name is not a plain name", i);
                return ContSrvResult_BadFormat;
            }
            e.relatedFiles.push_back(std::move(related));
        }
        // An entry may have no data file, so an empty name is accepted here. The data chunk writer
        // checks the name again when there are bytes to fetch from a file.
        if (!e.fileName.empty() && !isSafeFileName(e.fileName)) {
            logRefusal("data file name is not a plain name", i);
            return ContSrvResult_BadFormat;
        }
        // The stored offset counts from the start of the data chunk: with that chunk at 400, a
        // first record at 12 lies at 412. The sum is made in 64 bits so that an overflow is seen
        // and not wrapped.
        UINT64 absolute = UINT64(relativeOffset) + info.dataChunkOffset;
        if (absolute > 0xFFFFFFFFu) return ContSrvResult_BadFormat;
        e.dataOffset = static_cast<UINT32>(absolute);
        if (type == ContType_WaveImage) {
            // Needs dataOffset and dataSize, so it comes after both are set. It moves the
            // container's position, which does no harm because the loop reads from its own copy.
            _ContSrvResult r = readQTLBubeWaveImageSize(e);
            if (r != ContSrvResult_Success) return r;
        }
        info.entries.push_back(std::move(e));
    }
    return ContSrvResult_Success;
}

// Collects the wave sizes by stepping from one size word to the next, without copying any sample
// bytes. The ids and addresses stay void, as the waves are not loaded here.
_ContSrvResult ProjectFile::readQTLBubeWaveImageSize(EntryElement& element) {
    _ContSrvResult r = seekToData(element);
    if (r != ContSrvResult_Success) return r;
    UINT32 count = 0;
    if (data_->read(&count) != 1) return ContSrvResult_ShortRead;
    UINT64 used = 4;
    // Each wave needs at least its size word: a record of 162 bytes allows at most (162 - 4) / 4 =
    // 39 waves. Testing for less than 4 first keeps the subtraction from wrapping.
    if (element.dataSize < 4 || count > (element.dataSize - 4) / 4) return ContSrvResult_BadFormat;
    for (UINT32 i = 0; i < count; ++i) {
        UINT32 size = 0;
        if (data_->read(&size) != 1) return ContSrvResult_ShortRead;
        // The running total includes the size words: waves of 100 and 50 bytes bring it from 4 to
        // 108 and then to 162.
        used += 4 + UINT64(size);
        // Each wave stays inside its own data record.
        if (used > element.dataSize) return ContSrvResult_BadFormat;
        element.waveInfos.push_back(_WaveInfo{size, WaveId_Void, WaveAddress_Void});
        if (!position(size, 1)) return ContSrvResult_SeekFailed;
    }
    return ContSrvResult_Success;
}

// On Success the position is at the first byte of the entry's data, past the 8-byte record head,
// and dataSize bytes are there to read.
_ContSrvResult ProjectFile::seekToData(EntryElement const& element) {
    if (openMode_ != OpenMode_Read || !data_) return ContSrvResult_ShortRead;
    if (!position(element.dataOffset, 0)) return ContSrvResult_SeekFailed;
    UINT8 id[4];
    UINT32 size = 0;
    if (data_->read(id, 4) != 4 || data_->read(&size) != 1) return ContSrvResult_ShortRead;
    // The size is stored both in the entry and in the data record; a difference means that the
    // offset or one of the chunks is wrong.
    if (std::memcmp(id, DataRecordId, 4) != 0 || size != element.dataSize) return ContSrvResult_BadFormat;
    // The record's bytes must all be there before anyone copies them.
    if (size > data_->getRestSize()) return ContSrvResult_BadFormat;
    return ContSrvResult_Success;
}

// ---------------------------------------------------------------- writing

_ContSrvResult ProjectFile::writeQTLBubeFile(ChunkMap const& map) {
    if (openMode_ != OpenMode_Write || !data_) {
        result_ = ContSrvResult_WriteRefused;
        // A refusal also sends an end value, so whoever follows the progress is not left waiting.
        sendProgress(ProgressValue_ErrorEnd, result_);
        return result_;
    }
    return writeWithProgress(map);
}

_ContSrvResult ProjectFile::writeWithProgress(ChunkMap const& map) {
    UINT32 k = static_cast<UINT32>(map.size());
    // Steps 2 to 5 cover the opening stages and each data chunk adds one. With 4 types a step is
    // 100, the last chunk reports 900, and the end value is sent on its own.
    UINT32 step = 1000 / (k + 6);
    // Each type has two directory records of 8 bytes, one for its entry chunk and one for its data
    // chunk.
    UINT32 directorySize = 16 * k;

    // The final size is known: the buffer is reserved once for the whole container,
    // uncleared, and the writes below fill it in place instead of growing it piece by
    // piece. The content then ends where the writing stopped, on every way out, and
    // what was left unwritten is cleared, as if it had grown with each write.
    bool presized = false;
    UINT64 total = HeaderSize + UINT64(directorySize);
    for (auto const& [type, info] : map) total += entryChunkSize64(info.entries) + dataChunkSize64(info.entries);
    // Reserving is done only at the end of the content, where no existing bytes are covered, and
    // only if the final position still fits the signed offset that seek takes. Otherwise the
    // writes below grow the buffer themselves.
    if (data_->isEnd() && total <= 0x7FFFFF00u - data_->tell()) {
        UINT32 start = data_->tell();
        data_->currentOffsetToFill(static_cast<UINT32>(total));
        data_->seek(static_cast<SINT32>(start), 0);
        presized = true;
    }
    // Takes effect at most once, as presized is cleared at its end; later calls change nothing, so
    // each way out can call it freely.
    auto settle = [&] {
        if (presized) {
            UINT32 const at = data_->tell();
            UINT32 const end = data_->getSizeIncludeHeader();
            if (end > at) std::memset(data_->convertToPointer(at), 0, end - at);
            data_->setCurrentOffset(at);
        }
        presized = false;
    };
    // Cancelling is not an error: the return value and result_ are both Success, and only the
    // progress value tells it from a finished write. The content is settled before that value is
    // sent.
    auto stopCancelled = [&] {
        settle();
        result_ = ContSrvResult_Success;
        sendProgress(ProgressValue_CancelEnd, ContSrvResult_Success);
        return ContSrvResult_Success;
    };
    auto stopFailed = [&](_ContSrvResult r) {
        settle();
        result_ = r;
        sendProgress(ProgressValue_ErrorEnd, r);
        return r;
    };

    // The zeroed array pads both text fields with NULs, which is why the copies below leave out
    // the terminators. The directory size goes to 32, and the rest from 36 on is filled with 0xFF.
    UINT8 header[HeaderSize] = {};
    std::memcpy(header, ProjectFileMagic, sizeof ProjectFileMagic - 1);
    std::memcpy(header + TextFieldSize, formatVersion_200, sizeof formatVersion_200 - 1);
    putWord(header + 32, directorySize);
    std::memset(header + 36, 0xFF, HeaderSize - 36);

    sendProgress(2 * step, ContSrvResult_Success);
    if (cancelled()) return stopCancelled();
    if (!writeAll(*data_, header, HeaderSize)) return stopFailed(ContSrvResult_WriteRefused);
    if (cancelled()) return stopCancelled();
    sendProgress(3 * step, ContSrvResult_Success);
    // The first chunk starts right behind the header and the directory, so its offset is known
    // before any chunk has been written.
    _ContSrvResult r = writeQTLBubeChunkInformation(map, directorySize, HeaderSize + directorySize);
    if (r != ContSrvResult_Success) return stopFailed(r);
    if (cancelled()) return stopCancelled();
    sendProgress(4 * step, ContSrvResult_Success);
    // All entry chunks come first and all data chunks after them, in map order. The directory's
    // offsets were added up in that same order, so changing one loop means changing the other.
    for (auto const& [type, info] : map) {
        // An unchanged chunk is looked for within what has been written.
        if (!info.modified) settle();
        r = info.modified ? writeQTLBubeEntryChunk(type, info.entries) : copyQTLBubeChunk(info.entryChunkOffset);
        if (r != ContSrvResult_Success) return stopFailed(r);
        if (cancelled()) return stopCancelled();
    }
    UINT32 progress = 5 * step;
    sendProgress(progress, ContSrvResult_Success);
    for (auto const& [type, info] : map) {
        if (!info.modified) settle();
        r = info.modified ? writeQTLBubeDataChunk(type, info.entries) : copyQTLBubeChunk(info.dataChunkOffset);
        if (r != ContSrvResult_Success) return stopFailed(r);
        // A cancelled data chunk also returns Success, and asking again here is what stops the
        // write. Without this check the next chunk would follow an incomplete one.
        if (cancelled()) return stopCancelled();
        progress += step;
        sendProgress(progress, ContSrvResult_Success);
    }
    settle();
    result_ = ContSrvResult_Success;
    sendProgress(ProgressValue_End, ContSrvResult_Success);
    return ContSrvResult_Success;
}

// Offsets are running sums of the chunk sizes, not positions measured afterwards. With F as
// firstOffset and a single type whose entry chunk takes 52 bytes, the two offsets are F and F +
// 52.
_ContSrvResult ProjectFile::writeQTLBubeChunkInformation(ChunkMap const& map, UINT32 directorySize,
                                                         UINT32 firstOffset) {
    Data directory(OpenMode_Write, directorySize);
    UINT64 running = firstOffset;
    auto record = [&](char const* id, UINT64 chunkSize) {
        // Tests the start of a chunk, the value that has to fit the 32-bit field. The sum itself
        // may go beyond that after the last record.
        if (running > 0xFFFFFFFFu) return false;
        directory.write(reinterpret_cast<UINT8 const*>(id), 4);
        directory.write(static_cast<UINT32>(running));
        running += chunkSize;
        return true;
    };
    for (auto const& [type, info] : map)
        if (!record(getEntryChunkId(type), entryChunkSize64(info.entries))) return ContSrvResult_WriteRefused;
    for (auto const& [type, info] : map)
        if (!record(getDataChunkId(type), dataChunkSize64(info.entries))) return ContSrvResult_WriteRefused;
    // The size was promised in the header, so a directory that came out shorter or longer must not
    // be written.
    if (directory.getSize() != directorySize || !writeAll(*data_, directory.getPointer(), directorySize))
        return ContSrvResult_WriteRefused;
    return ContSrvResult_Success;
}

_ContSrvResult ProjectFile::writeQTLBubeEntryChunk(_ContType type, EntryList const& entries) {
    UINT64 size = entryChunkSize64(entries);
    if (size > 0x7FFFFFFFu) return ContSrvResult_WriteRefused;
    // Everything that can refuse the chunk is checked before a byte of it is written:
    // each record's data offset must fit its field, and a name with an embedded NUL
    // would not match its record's declared size.
    auto holdsNul = [](std::string const& text) { return std::memchr(text.data(), 0, text.size()) != nullptr; };
    // Follows the same course as the offset in fill below, which can then narrow it without a
    // further check.
    UINT64 dataOffset = ChunkHeadSize;
    for (auto const& e : entries) {
        if (dataOffset > 0xFFFFFFFFu || holdsNul(e.contentName) || holdsNul(e.fileName))
            return ContSrvResult_WriteRefused;
        for (auto const& r : e.relatedFiles)
            if (holdsNul(r)) return ContSrvResult_WriteRefused;
        dataOffset += RecordHeadSize + UINT64(e.dataSize);
    }
    UINT32 const n = static_cast<UINT32>(size);
    // Writes exactly n bytes from p with no bounds check, so the caller must have that much room
    // and entryBodySize must match what is written here.
    auto fill = [&](UINT8* p) {
        auto text = [&p](std::string const& t) {
            // size() + 1 bytes from c_str() include the closing NUL that the reader needs to
            // separate the strings.
            std::memcpy(p, t.c_str(), t.size() + 1);
            p += t.size() + 1;
        };
        std::memcpy(p, getEntryChunkId(type), 4);
        // The declared size leaves out the identifier and the size word itself: a chunk of 52
        // bytes declares 44.
        putWord(p + 4, n - 8);
        putWord(p + 8, static_cast<UINT32>(entries.size()));
        p += ChunkHeadSize;
        UINT64 offset = ChunkHeadSize;
        for (auto const& e : entries) {
            std::memcpy(p, EntryRecordId, 4);
            putWord(p + 4, static_cast<UINT32>(entryBodySize(e)));
            p[8] = UINT8(e.ownerUserId >> 8);
            p[9] = UINT8(e.ownerUserId);
            p[10] = UINT8(e.ownerGroupId >> 8);
            p[11] = UINT8(e.ownerGroupId);
            putWord(p + 12, e.dataSize);
            putWord(p + 16, 0);
            // Counted from the start of the data chunk, whose 12-byte head comes first: entries of
            // 100 and 50 bytes get 12 and 12 + 108 = 120.
            putWord(p + 20, static_cast<UINT32>(offset));
            putWord(p + 24, e.contentNumber);
            p[28] = e.favoriteFlag;
            p += RecordHeadSize + ProjectEntryFixedBody;
            text(e.contentName);
            text(e.fileName);
            for (auto const& r : e.relatedFiles) text(r);
            offset += RecordHeadSize + UINT64(e.dataSize);
        }
    };
    // Bytes already in the content and ours alone (a presized container) are filled in
    // place; otherwise the chunk is built apart and appended.
    if (data_->getOpenMode() != OpenMode_Read && !data_->isShared() && data_->getRestSize() >= n) {
        fill(data_->convertToPointer(data_->tell()));
        // fill writes through a pointer and does not move the position, so it is advanced here;
        // settle would otherwise cut the chunk off.
        data_->seek(static_cast<SINT32>(n), 1);
        return ContSrvResult_Success;
    }
    Data chunk(OpenMode_Write, n);
    fill(chunk.convertToPointer(chunk.currentOffsetToFill(n)));
    if (!writeAll(*data_, chunk.getPointer(), n)) return ContSrvResult_WriteRefused;
    return ContSrvResult_Success;
}

// Writes the records in entry order, each with exactly dataSize bytes, because the offsets in the
// entry chunk were worked out from those sizes. Content comes from the server's wave memory, from
// the model data writer or from an in-memory file, depending on the type.
_ContSrvResult ProjectFile::writeQTLBubeDataChunk(_ContType type, EntryList const& entries) {
    UINT64 size = dataChunkSize64(entries);
    if (size > 0xFFFFFFFFu) return ContSrvResult_WriteRefused;
    if (!writeAll(*data_, reinterpret_cast<UINT8 const*>(getDataChunkId(type)), 4) ||
        !writeWordTo(*data_, static_cast<UINT32>(size - 8)) ||
        !writeWordTo(*data_, static_cast<UINT32>(entries.size())))
        return ContSrvResult_WriteRefused;
    std::string const directory = workDirectory(type);
    std::string path = directory; // one buffer for every entry's path
    std::vector<UINT8> block(BlockSize);
    auto const savedIt = savedFiles_.find(type);
    SavedFiles const* saved = savedIt != savedFiles_.end() ? &savedIt->second : nullptr;
    for (size_t index = 0; index < entries.size(); ++index) {
        EntryElement const& e = entries[index];
        // What the coming entries will need lies scattered in memory: their names and
        // where their files were found are loaded early, while this entry is copied.
        if (index + EntryLookAhead < entries.size()) {
            // Affects speed alone; the bounds test is there because indexing past the end of the
            // list is not allowed.
            __builtin_prefetch(entries[index + EntryLookAhead].fileName.data());
            if (saved && index + EntryLookAhead < saved->files.size())
                __builtin_prefetch(saved->files[index + EntryLookAhead].found.bytes);
        }
        // Returns Success with the chunk incomplete; writeWithProgress asks for the cancel flag
        // again and ends the write.
        if (cancelled()) return ContSrvResult_Success;
        UINT8 head[RecordHeadSize];
        std::memcpy(head, DataRecordId, 4);
        putWord(head + 4, e.dataSize);
        if (!writeAll(*data_, head, RecordHeadSize)) return ContSrvResult_WriteRefused;
        if (type == ContType_WaveImage) {
            // If the wave list did not add up to dataSize, every later record would lie away from
            // its stored offset.
            if (waveImageSize(e.waveInfos) != e.dataSize) return ContSrvResult_WriteRefused;
            if (!writeWordTo(*data_, static_cast<UINT32>(e.waveInfos.size()))) return ContSrvResult_WriteRefused;
            for (auto const& wave : e.waveInfos) {
                if (!writeWordTo(*data_, wave.size)) return ContSrvResult_WriteRefused;
                for (UINT32 done = 0; done < wave.size;) {
                    // A wave is moved in pieces of at most BlockSize, so one fixed buffer serves
                    // any length. A wave of 0 bytes has just its size word.
                    UINT32 n = wave.size - done < BlockSize ? wave.size - done : BlockSize;
                    _ContSrvResult r = server_ ? server_->receiveWaveImageFromMemory(block.data(), n, wave.waveId, done)
                                               : ContSrvResult_OutOfRange;
                    if (r != ContSrvResult_Success) return r;
                    if (!writeAll(*data_, block.data(), n)) return ContSrvResult_WriteRefused;
                    done += n;
                }
            }
        } else if (isModelDataType(type)) {
            // The entries are const here, so the model data writer is given its own copy.
            EntryElement copy = e;
            if (writeModelDataChunk(type, copy) != ContSrvResult_Success) return ContSrvResult_WriteRefused;
        } else if (e.dataSize > 0) {
            // Checked before the name is joined to the directory, so that the path stays within
            // it.
            if (!isSafeFileName(e.fileName)) return ContSrvResult_BadFile;
            // assign starts again from the directory but keeps the string's storage, which saves
            // an allocation for each entry.
            path.assign(directory).append(e.fileName);
            // Both ends are in memory: the file's bytes go straight into the container,
            // in one look-up (a file gone or shortened since the entry was made fails).
            auto place = [](void* data, UINT32 n) {
                Data* d = static_cast<Data*>(data);
                return d->convertToPointer(d->currentOffset(n));
            };
            File::Found const* found = nullptr;
            if (saved && index < saved->files.size()) {
                SavedFile const& f = saved->files[index];
                // The saved list is matched by index, and the path is compared as well: if the
                // entries have changed since it was made, the hint is dropped and the file is
                // looked up by path.
                if (std::string_view(saved->paths).substr(f.pathAt, f.pathLength) == path) found = &f.found;
            }
            // Takes the first dataSize bytes, so a file that has grown still fills its record
            // exactly. A missing file gives BadFile and one that is too short BadFormat, with
            // place not called in either case.
            _ContSrvResult r = File::readFront(path, e.dataSize, place, data_, found);
            if (r != ContSrvResult_Success) return r;
        }
    }
    return ContSrvResult_Success;
}

// No way through returns Success, so a type whose modified flag is false ends the whole write
// through stopFailed.
_ContSrvResult ProjectFile::copyQTLBubeChunk(UINT32 offset) {
    // The source of an unchanged chunk would be this same buffer; nothing is copied.
    if (!position(offset, 0)) return ContSrvResult_SeekFailed;
    return openMode_ == OpenMode_Read ? ContSrvResult_WriteRefused : ContSrvResult_ShortRead;
}

} // namespace ContSrv_tollan
