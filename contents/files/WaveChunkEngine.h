#pragma once
// The chunk engine of the sample files: a 12-byte header (id, size, form type), then
// chunks of id, size and body. A format creates its chunk objects by id and names
// their order in the file; the engine reads every chunk it knows and writes the
// chunks around the sample image in that order.
#include "contents/files/GenericWaveFile.h"

#include <map>
#include <memory>

namespace ContSrv_tollan {

// A chunk id with the first character in the most significant byte.
constexpr UINT32 chunkIdOf(char const (&id)[5]) {
    return (UINT32(UINT8(id[0])) << 24) | (UINT32(UINT8(id[1])) << 16) | (UINT32(UINT8(id[2])) << 8) |
           UINT32(UINT8(id[3]));
}

class RiffWaveFile : public GenericWaveFile {
public:
    static constexpr UINT32 HeaderSize = 12;
    static constexpr UINT32 ChunkHeaderSize = 8;
    static constexpr UINT32 ChunkID_End = 0xFFFFFFFFu; // past the last chunk of the order

    class Header {
    public:
        Header(UINT32 id_, UINT32 size_, UINT32 type_) : id(id_), size(size_), type(type_) {}
        virtual ~Header();
        UINT32 id;
        UINT32 size;
        UINT32 type;
    };

    class Chunk {
    public:
        Chunk(RiffWaveFile& owner_, UINT32 id_, UINT32 size_) : owner(owner_), id(id_), size(size_) {}
        virtual ~Chunk();
        Chunk(Chunk const&) = delete;
        Chunk& operator=(Chunk const&) = delete;
        virtual _ContSrvResult readBody();
        virtual _ContSrvResult writeBody();

        RiffWaveFile& owner;
        UINT32 id;
        UINT32 size;         // body length written into the chunk header
        UINT32 declared = 0; // body length the file declared, while its body is read
    };

    RiffWaveFile(char const* path, UINT32 mode, UINT32 jobNumber);
    ~RiffWaveFile() override;

    // Format hooks.
    virtual std::unique_ptr<Chunk> createChunk(RiffWaveFile* owner, UINT32 id, UINT32 size);
    virtual void removeChunk(std::unique_ptr<Chunk> chunk);
    virtual UINT32 getHeaderID() const;
    virtual UINT32 getFileType() const;
    virtual UINT32 getDataChunkID() const;
    virtual UINT32 getDataChunkImageHeaderSize() const;
    virtual UINT32 indexToChunkID(SINT32 index) const; // ChunkID_End past the last

    UINT32 getImageDataSize() const override;
    void setSampleLength(UINT32 frames) override;
    _ContSrvResult seekImageDataTop() override;
    _ContSrvResult writeDataBeforeImage() override;
    _ContSrvResult writeDataAfterImage() override;

    // Values in the file's byte order; size 1, 2 or 4, else 15.
    _ContSrvResult readValues(void* buffer, UINT32 size, UINT32 count);
    _ContSrvResult writeValues(void const* buffer, UINT32 size, UINT32 count);
    _ContSrvResult readBlockID(UINT32& id);
    _ContSrvResult writeBlockID(UINT32 id);
    _ContSrvResult readChunkSize(UINT32& size) { return readValues(&size, 4, 1); }
    _ContSrvResult readFileSize(UINT32& size) { return readValues(&size, 4, 1); }
    _ContSrvResult writeChunkSize(UINT32 size) { return writeValues(&size, 4, 1); }
    _ContSrvResult writeFileSize(UINT32 size) { return writeValues(&size, 4, 1); }

    _ContSrvResult readHeader();
    void createHeader();
    _ContSrvResult writeHeader();
    void removeHeader();
    Header const* getHeader() const { return header_.get(); }

    Chunk* getRegistedChunk(UINT32 id) const;
    Chunk& registChunk(std::unique_ptr<Chunk> chunk); // an existing chunk of the id stays
    Chunk* getChunk(UINT32 id);
    void removeRegistedChunks();
    UINT32 getRegistedChunkCount() const { return static_cast<UINT32>(chunks_.size()); }
    UINT32 getTotalChunkSize() const;
    bool isDataChunkID(UINT32 id) const { return id == getDataChunkID(); }

    _ContSrvResult readChunk();
    _ContSrvResult readChunkBody(Chunk& chunk, UINT32 size);
    _ContSrvResult writeChunk(UINT32 id);
    _ContSrvResult writeChunkHeader(Chunk const& chunk);
    _ContSrvResult writeChunkBody(Chunk& chunk);
    _ContSrvResult writeDataChunk();
    _ContSrvResult scan();
    _ContSrvResult seekChunkBody(UINT32 id);

    static bool isPrintableChunkID(UINT32 id);
    // Moves forward within the file; 35 when that passes its end.
    _ContSrvResult skipForward(UINT32 bytes);

protected:
    // A pad byte after an odd body is passed over when a chunk id follows it.
    void skipPadByte(UINT32 bodySize);
    _ContSrvResult writePadByte(UINT32 bodySize);
    UINT32 bytesRemaining() const;
    static UINT64 paddedChunkSize(UINT32 bodySize) { return UINT64(ChunkHeaderSize) + bodySize + (bodySize & 1u); }
    _ContSrvResult refuse(_ContSrvResult result, char const* what, UINT32 value);

    std::unique_ptr<Header> header_;
    std::map<UINT32, std::unique_ptr<Chunk>> chunks_;
};

} // namespace ContSrv_tollan
