/*
 * Reads and writes chunked sample files for formats that supply the ids, the order and the chunk
 * objects through virtual hooks. Reading walks from the header to the end, keeps the first chunk
 * of each known id and skips the rest. Writing needs its calls in order: register the chunks,
 * writeDataBeforeImage, the image itself from the caller, then writeDataAfterImage. Failures are
 * returned and in most cases also kept in result_, and the file position is shared by all steps,
 * so each one relies on where the last stopped.
 */
#include "contents/files/WaveChunkEngine.h"

#include "services/events/UDebug.h"

#include <bit>
#include <cstring>
#include <vector>

namespace ContSrv_tollan {

namespace {

// No format has more chunk kinds than this; the order walks stop here.
constexpr SINT32 MaxChunkOrder = 64;
// Largest data chunk body a sample file may declare when it is written; the file
// tables hold no more.
constexpr UINT64 MaxDataChunkBody = 0x7FFF0000u;

} // namespace

RiffWaveFile::Header::~Header() = default;

RiffWaveFile::Chunk::~Chunk() = default;
// Succeeds without moving the file position; readChunkBody then skips the whole body, which is how
// an image is passed over without loading it.
_ContSrvResult RiffWaveFile::Chunk::readBody() { return ContSrvResult_Success; }
_ContSrvResult RiffWaveFile::Chunk::writeBody() { return ContSrvResult_Success; }

RiffWaveFile::RiffWaveFile(char const* path, UINT32 mode, UINT32 jobNumber) : GenericWaveFile(path, mode, jobNumber) {}

RiffWaveFile::~RiffWaveFile() {
    removeRegistedChunks();
    removeHeader();
}

// The default hooks describe a format with no chunks: nothing is created, so each body is skipped,
// and the order is empty, so writing ends in a refusal.
std::unique_ptr<RiffWaveFile::Chunk> RiffWaveFile::createChunk(RiffWaveFile*, UINT32, UINT32) { return nullptr; }
void RiffWaveFile::removeChunk(std::unique_ptr<Chunk> chunk) { chunk.reset(); }
UINT32 RiffWaveFile::getHeaderID() const { return 0; }
UINT32 RiffWaveFile::getFileType() const { return 0; }
UINT32 RiffWaveFile::getDataChunkID() const { return 0; }
UINT32 RiffWaveFile::getDataChunkImageHeaderSize() const { return 0; }
UINT32 RiffWaveFile::indexToChunkID(SINT32) const { return ChunkID_End; }

// Logs, stores and returns the same result, so a caller can fail in a single return statement.
_ContSrvResult RiffWaveFile::refuse(_ContSrvResult result, char const* what, UINT32 value) {
    UDEBUG_LOCATION();
    UDebug::dumpError("sample file %s: %s (0x%08X)\n", getPath().c_str(), what, value);
    result_ = result;
    return result;
}

UINT32 RiffWaveFile::bytesRemaining() const {
    UINT64 size = getSize();
    UINT64 at = ftell();
    // A position at or past the end gives 0, where the plain subtraction would wrap to a huge
    // number.
    return at < size ? static_cast<UINT32>(size - at) : 0;
}

// ---------------------------------------------------------------- values

_ContSrvResult RiffWaveFile::readValues(void* buffer, UINT32 size, UINT32 count) {
    if (size != 1 && size != 2 && size != 4) return refuse(ContSrvResult_OutOfRange, "value width", size);
    UINT32 n = fread(buffer, size, count);
    // Bytes are swapped only when the file's order differs from the machine's.
    bool reversed = (getEndian() == Endian_Little) != (std::endian::native == std::endian::little);
    // Swaps just the n values that arrived, so a short read leaves the rest of the buffer alone.
    if (reversed) Endian::reverse(buffer, size, n);
    return n == count ? ContSrvResult_Success : result_;
}

_ContSrvResult RiffWaveFile::writeValues(void const* buffer, UINT32 size, UINT32 count) {
    if (size != 1 && size != 2 && size != 4) return refuse(ContSrvResult_OutOfRange, "value width", size);
    bool reversed = (getEndian() == Endian_Little) != (std::endian::native == std::endian::little);
    UINT32 written;
    // Single bytes have no order and a count of 0 has nothing to copy, so both take the direct
    // path.
    if (reversed && size > 1 && count) {
        // Reversed in a copy: the caller's fields stay in machine order, so a chunk
        // written twice writes the same bytes twice.
        std::vector<UINT8> copy(static_cast<UINT8 const*>(buffer), static_cast<UINT8 const*>(buffer) + UINT64(size) * count);
        Endian::reverse(copy.data(), size, count);
        written = fwrite(copy.data(), size, count);
    } else {
        written = fwrite(buffer, size, count);
    }
    return written == count ? ContSrvResult_Success : result_;
}

_ContSrvResult RiffWaveFile::readBlockID(UINT32& id) {
    UINT32 word = 0;
    // id is assigned only after a full read, so the caller's value survives a failure.
    if (fread(&word, 1) != 1) return result_;
    id = word;
    return ContSrvResult_Success;
}

_ContSrvResult RiffWaveFile::writeBlockID(UINT32 id) {
    // Sent from the most significant byte down, one at a time, so the characters come out in
    // reading order whatever the file's byte order: 0x666D7420 is written as 66 6D 74 20, "fmt ".
    for (int shift = 24; shift >= 0; shift -= 8) {
        UINT8 byte = static_cast<UINT8>(id >> shift);
        _ContSrvResult r = writeValues(&byte, 1, 1);
        if (r != ContSrvResult_Success) return r;
    }
    return ContSrvResult_Success;
}

// ---------------------------------------------------------------- header and chunks

_ContSrvResult RiffWaveFile::readHeader() {
    if (!isOpen()) {
        result_ = ContSrvResult_BadFile;
        return result_;
    }
    if (fseek(0, 0) != 0) return result_;
    UINT32 id = 0, size = 0, type = 0;
    _ContSrvResult r = readBlockID(id);
    if (r == ContSrvResult_Success) r = readFileSize(size);
    if (r == ContSrvResult_Success) r = readBlockID(type);
    if (r != ContSrvResult_Success) return r;
    // An existing header is kept; removeHeader has to come first if a new one is to be stored.
    if (!header_) header_ = std::make_unique<Header>(id, size, type);
    return ContSrvResult_Success;
}

void RiffWaveFile::createHeader() {
    // The extra 4 bytes are the form type, which the size field counts; the id and the size field
    // itself are not counted. The size is fixed at this moment, so chunks added or resized later
    // do not change it.
    if (!header_) header_ = std::make_unique<Header>(getHeaderID(), getTotalChunkSize() + 4, getFileType());
}

_ContSrvResult RiffWaveFile::writeHeader() {
    // createHeader or readHeader must have run before this.
    if (!header_) return refuse(ContSrvResult_OutOfRange, "no header to write", 0);
    if (!isOpen()) {
        result_ = ContSrvResult_BadFile;
        return result_;
    }
    if (fseek(0, 0) != 0) return result_;
    _ContSrvResult r = writeBlockID(header_->id);
    if (r == ContSrvResult_Success) r = writeFileSize(header_->size);
    if (r == ContSrvResult_Success) r = writeBlockID(header_->type);
    return r;
}

void RiffWaveFile::removeHeader() { header_.reset(); }

RiffWaveFile::Chunk* RiffWaveFile::getRegistedChunk(UINT32 id) const {
    auto it = chunks_.find(id);
    return it == chunks_.end() ? nullptr : it->second.get();
}

RiffWaveFile::Chunk& RiffWaveFile::registChunk(std::unique_ptr<Chunk> chunk) {
    // Taken out first because the pointer is handed over in the next statement. The chunk must not
    // be null.
    UINT32 id = chunk->id;
    // If the id is already present, the map keeps the older chunk and the new one is destroyed on
    // return, so callers must go on with the returned reference.
    auto [it, inserted] = chunks_.try_emplace(id, std::move(chunk));
    return *it->second;
}

RiffWaveFile::Chunk* RiffWaveFile::getChunk(UINT32 id) {
    if (Chunk* chunk = getRegistedChunk(id)) return chunk;
    // Created with size 0, which suits chunks that set their own length. Asking for a data chunk
    // this way would register an empty one, and setSampleLength would then leave it as it is.
    auto created = createChunk(this, id, 0);
    return created ? &registChunk(std::move(created)) : nullptr;
}

void RiffWaveFile::removeRegistedChunks() { chunks_.clear(); }

UINT32 RiffWaveFile::getTotalChunkSize() const {
    UINT64 total = 0;
    for (SINT32 n = 0; n < MaxChunkOrder; ++n) {
        UINT32 id = indexToChunkID(n);
        if (id == ChunkID_End) break;
        // Counts 8 header bytes, the body and a pad byte when the body is odd: bodies of 16 and 5
        // bytes give 24 + 14 = 38. Chunks outside the format's order are not counted, just as they
        // are not written.
        if (Chunk const* chunk = getRegistedChunk(id)) total += paddedChunkSize(chunk->size);
    }
    // Capped so that adding the 4 bytes of the form type in createHeader reaches at most
    // 0xFFFFFFFF and cannot wrap.
    return total > 0xFFFFFFFBu ? 0xFFFFFFFBu : static_cast<UINT32>(total);
}

UINT32 RiffWaveFile::getImageDataSize() const {
    Chunk const* data = getRegistedChunk(getDataChunkID());
    UINT32 before = getDataChunkImageHeaderSize();
    // A body shorter than the bytes ahead of the image counts as no image, which keeps the
    // subtraction from wrapping.
    return data && data->size >= before ? data->size - before : 0;
}

void RiffWaveFile::setSampleLength(UINT32 frames) {
    UINT32 id = getDataChunkID();
    // The length is settled once: a data chunk that was read or created earlier stays unchanged.
    if (getRegistedChunk(id)) return;
    // Channels and bits must be set before this call, or the image size comes out as 0. With 2
    // channels, 16 bits and 1000 frames it is 2 * 2 * 1000 = 4000 bytes plus the image header. The
    // 64-bit product cannot overflow before the limit is tested.
    UINT64 size = UINT64(getSampleBlockCount()) * (getBitsPerSample() / 8u) * frames + getDataChunkImageHeaderSize();
    if (size > MaxDataChunkBody) {
        refuse(ContSrvResult_OutOfRange, "sample image too large", frames);
        return;
    }
    if (auto chunk = createChunk(this, id, static_cast<UINT32>(size))) registChunk(std::move(chunk));
}

// ---------------------------------------------------------------- reading

_ContSrvResult RiffWaveFile::skipForward(UINT32 bytes) {
    // Tested before moving, because a seek past the end may succeed and hide a truncated chunk.
    if (bytes > bytesRemaining()) return refuse(ContSrvResult_BadFormat, "chunk runs past the end of the file", bytes);
    return fseek(bytes, 1) == 0 ? ContSrvResult_Success : result_;
}

bool RiffWaveFile::isPrintableChunkID(UINT32 id) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        UINT8 c = static_cast<UINT8>(id >> shift);
        // Space is allowed, since ids such as "fmt " are filled up with it.
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

void RiffWaveFile::skipPadByte(UINT32 bodySize) {
    // An even body has no pad byte, and with fewer than 5 bytes left there is no room for a pad
    // byte and another id.
    if ((bodySize & 1u) == 0 || bytesRemaining() < 1 + 4) return;
    UINT64 at = ftell();
    UINT8 next[5];
    // Some files leave the pad byte out, so it is accepted only as a 0 followed by a printable id.
    // After an odd body, 00 73 6D 70 6C moves on by one byte, while 73 6D 70 6C 3C stays put, as
    // the id starts at once.
    bool pad = fread(next, 1, 5) == 5 && next[0] == 0 &&
               isPrintableChunkID((UINT32(next[1]) << 24) | (UINT32(next[2]) << 16) | (UINT32(next[3]) << 8) | next[4]);
    // Goes back from the bytes looked at, to the next chunk's id in either case.
    fseek(static_cast<SINT64>(at + (pad ? 1 : 0)), 0);
}

_ContSrvResult RiffWaveFile::readChunkBody(Chunk& chunk, UINT32 size) {
    UINT64 start = ftell();
    // Lets readBody see the file's own length, which can differ from the chunk's size; it is
    // cleared again before the result is examined, so a failure does not leave it set.
    chunk.declared = size;
    _ContSrvResult r = chunk.readBody();
    chunk.declared = 0;
    if (r != ContSrvResult_Success) return r;
    UINT64 consumed = ftell() - start;
    // The body has already read into the next chunk here, so the position can no longer be used
    // for going on.
    if (consumed > size) return refuse(ContSrvResult_NotAvailable, "chunk body longer than its size", chunk.id);
    // Bytes the chunk type does not know are skipped, so longer variants of a chunk still load.
    if (consumed < size) return skipForward(static_cast<UINT32>(size - consumed));
    result_ = ContSrvResult_Success;
    return ContSrvResult_Success;
}

_ContSrvResult RiffWaveFile::readChunk() {
    UINT32 id = 0, size = 0;
    _ContSrvResult r = readBlockID(id);
    if (r != ContSrvResult_Success) return r;
    r = readChunkSize(size);
    if (r != ContSrvResult_Success) return r;
    // Checked before anything is created or read for it.
    if (size > bytesRemaining()) return refuse(ContSrvResult_BadFormat, "chunk runs past the end of the file", id);
    std::unique_ptr<Chunk> chunk;
    // A repeated id creates nothing, so its body is skipped and the first chunk is kept.
    if (!getRegistedChunk(id)) chunk = createChunk(this, id, size);
    if (!chunk) {
        r = skipForward(size);
    } else {
        r = readChunkBody(*chunk, size);
        if (r != ContSrvResult_Success) {
            removeChunk(std::move(chunk));
            return r;
        }
        // Registered only after its body was read in full, so the map holds no half-filled chunk
        // from a scan.
        registChunk(std::move(chunk));
    }
    if (r != ContSrvResult_Success) return r;
    skipPadByte(size);
    result_ = ContSrvResult_Success;
    return ContSrvResult_Success;
}

_ContSrvResult RiffWaveFile::scan() {
    // In other modes nothing is read, and the chunks come from the setters.
    if (getOpenMode() != OpenMode_Read) return ContSrvResult_Success;
    _ContSrvResult r = readHeader();
    while (r == ContSrvResult_Success) r = readChunk();
    // In read mode the loop ends only when a step fails, and reaching the end of the file is such
    // a step. The value returned is therefore not a sign that the chunks were not loaded.
    return r;
}

_ContSrvResult RiffWaveFile::seekChunkBody(UINT32 id) {
    if (!isOpen()) {
        result_ = ContSrvResult_BadFile;
        return result_;
    }
    // Makes sure that the seek to the first chunk at byte 12 stays within the file.
    if (getSize() < HeaderSize) return refuse(ContSrvResult_BadFormat, "file shorter than its header", getSize());
    if (fseek(HeaderSize, 0) != 0) return result_;
    for (;;) {
        UINT32 found = 0, size = 0;
        _ContSrvResult r = readBlockID(found);
        if (r == ContSrvResult_Success) r = readChunkSize(size);
        if (r != ContSrvResult_Success) return r;
        // Stops on the first byte of the body, behind id and size. The first match wins, the same
        // chunk that a scan keeps.
        if (found == id) return ContSrvResult_Success;
        r = skipForward(size);
        if (r != ContSrvResult_Success) return r;
        // Has to follow the same pad rule as readChunk, or the walk would read ids one byte off.
        skipPadByte(size);
    }
}

_ContSrvResult RiffWaveFile::seekImageDataTop() {
    _ContSrvResult r = seekChunkBody(getDataChunkID());
    if (r != ContSrvResult_Success) return r;
    Chunk* data = getRegistedChunk(getDataChunkID());
    // Lets the chunk read what stands before the image, leaving the position on the first sample;
    // a chunk that reads nothing leaves it at the body start.
    return data ? data->readBody() : ContSrvResult_Success;
}

// ---------------------------------------------------------------- writing

_ContSrvResult RiffWaveFile::writePadByte(UINT32 bodySize) {
    // The pad byte is not part of the chunk's size but is counted in the file's total.
    if ((bodySize & 1u) == 0) return ContSrvResult_Success;
    UINT8 const zero = 0;
    return writeValues(&zero, 1, 1);
}

_ContSrvResult RiffWaveFile::writeChunkHeader(Chunk const& chunk) {
    _ContSrvResult r = writeBlockID(chunk.id);
    return r == ContSrvResult_Success ? writeChunkSize(chunk.size) : r;
}

_ContSrvResult RiffWaveFile::writeChunkBody(Chunk& chunk) {
    UINT64 start = ftell();
    _ContSrvResult r = chunk.writeBody();
    if (r != ContSrvResult_Success) return r;
    // Only an overrun is refused. A shorter body has to pass, because a data chunk writes none of
    // its image here.
    if (ftell() - start > chunk.size) return refuse(ContSrvResult_NotAvailable, "chunk body longer than its size", chunk.id);
    return ContSrvResult_Success;
}

_ContSrvResult RiffWaveFile::writeChunk(UINT32 id) {
    Chunk* chunk = getRegistedChunk(id);
    // A chunk named in the order but not registered stops the writing, so the caller must create
    // each of them beforehand.
    if (!chunk) return refuse(ContSrvResult_OutOfRange, "chunk to write is not set", id);
    _ContSrvResult r = writeChunkHeader(*chunk);
    if (r == ContSrvResult_Success) r = writeChunkBody(*chunk);
    // The data chunk's pad byte follows the image, not its body.
    if (r == ContSrvResult_Success && !isDataChunkID(id)) r = writePadByte(chunk->size);
    return r;
}

_ContSrvResult RiffWaveFile::writeDataChunk() {
    Chunk* data = getRegistedChunk(getDataChunkID());
    if (!data) return refuse(ContSrvResult_OutOfRange, "no data chunk", getDataChunkID());
    return writeChunkHeader(*data);
}

_ContSrvResult RiffWaveFile::writeDataBeforeImage() {
    // Creates the header only if none exists, with the sizes the chunks have now.
    createHeader();
    _ContSrvResult r = writeHeader();
    if (r != ContSrvResult_Success) return r;
    for (SINT32 n = 0; n < MaxChunkOrder; ++n) {
        UINT32 id = indexToChunkID(n);
        if (id == ChunkID_End) continue;
        r = writeChunk(id);
        if (r != ContSrvResult_Success) return r;
        // Returns with the position right where the image begins; the caller writes it next.
        if (isDataChunkID(id)) return ContSrvResult_Success;
    }
    return refuse(ContSrvResult_OutOfRange, "the format's order has no data chunk", getDataChunkID());
}

_ContSrvResult RiffWaveFile::writeDataAfterImage() {
    _ContSrvResult last = ContSrvResult_Success;
    // Expects the position at the end of the image. The pad byte depends on the size in the chunk
    // header, so the image must have exactly the length announced there.
    if (Chunk* data = getRegistedChunk(getDataChunkID())) last = writePadByte(data->size);
    if (last != ContSrvResult_Success) return last;
    bool afterData = false;
    for (SINT32 n = 0; n < MaxChunkOrder; ++n) {
        UINT32 id = indexToChunkID(n);
        if (id == ChunkID_End) break;
        // Chunks up to and including the data chunk are already in the file, so the walk writes
        // only those behind it. For the order format, data, instrument, sampler these are the last
        // two.
        if (afterData) {
            last = writeChunk(id);
            if (last != ContSrvResult_Success) return last;
        }
        if (isDataChunkID(id)) afterData = true;
    }
    return last;
}

} // namespace ContSrv_tollan
