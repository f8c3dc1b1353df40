#pragma once
// "FORM" "AIFF" sample files: "COMM", "SSND" with the image, "INST" and "MARK",
// every number big-endian.
#include "contents/files/WaveChunkEngine.h"

#include <string>

namespace ContSrv_tollan {

class AifCommonChunk : public RiffWaveFile::Chunk {
public:
    static constexpr UINT32 ID = chunkIdOf("COMM");
    static constexpr UINT32 BodySize = 18;
    static constexpr UINT32 RateSize = 10;

    explicit AifCommonChunk(RiffWaveFile& owner) : Chunk(owner, ID, BodySize) {}
    _ContSrvResult readBody() override;
    _ContSrvResult writeBody() override;

    UINT16 channels = 0;
    UINT32 sampleFrames = 0;
    UINT16 bitsPerSample = 0;
    UINT8 sampleRate[RateSize] = {}; // 80-bit extended number
};

// The image starts `offset` bytes after the block size word.
class AifSoundChunk : public RiffWaveFile::Chunk {
public:
    static constexpr UINT32 ID = chunkIdOf("SSND");
    static constexpr UINT32 ImageHeaderSize = 8; // offset and block size

    AifSoundChunk(RiffWaveFile& owner, UINT32 size) : Chunk(owner, ID, size) {}
    _ContSrvResult readBody() override;
    _ContSrvResult writeBody() override;

    UINT32 offset = 0;
    UINT32 blockSize = 0;
};

class AifInstrumentChunk : public RiffWaveFile::Chunk {
public:
    static constexpr UINT32 ID = chunkIdOf("INST");
    static constexpr UINT32 BodySize = 20;

    explicit AifInstrumentChunk(RiffWaveFile& owner) : Chunk(owner, ID, BodySize) {}
    _ContSrvResult readBody() override;
    _ContSrvResult writeBody() override;

    UINT8 baseNote = 64;
    SINT8 detune = 0; // cents
    UINT8 lowNote = 0;
    UINT8 highNote = 127;
    UINT8 lowVelocity = 1;
    UINT8 highVelocity = 127;
    SINT16 gain = 127; // decibels
    UINT16 sustainPlayMode = 0;
    UINT16 sustainBegin = 1;
    UINT16 sustainEnd = 2;
    UINT16 releasePlayMode = 0;
    UINT16 releaseBegin = 0;
    UINT16 releaseEnd = 0;
};

class AifMarkerChunk : public RiffWaveFile::Chunk {
public:
    static constexpr UINT32 ID = chunkIdOf("MARK");
    static constexpr UINT32 BodySize = 34; // two markers with 8-character names

    struct Marker {
        UINT16 id;
        UINT32 position; // sample frames
        std::string name;
    };

    explicit AifMarkerChunk(RiffWaveFile& owner) : Chunk(owner, ID, BodySize) {}
    _ContSrvResult readBody() override;
    _ContSrvResult writeBody() override;
    // Body length of the two markers as writeBody writes them.
    UINT32 writtenBodySize() const;

    UINT16 markerCount = 2;
    Marker markers[2] = {{1, 0, "beg loop"}, {2, 0, "end loop"}};

private:
    _ContSrvResult readName(std::string& name);
};

class AifFile : public RiffWaveFile {
public:
    AifFile(char const* path, UINT32 mode, UINT32 jobNumber);
    ~AifFile() override;

    std::unique_ptr<Chunk> createChunk(RiffWaveFile* owner, UINT32 id, UINT32 size) override;
    UINT32 getHeaderID() const override;
    UINT32 getFileType() const override;
    UINT32 getDataChunkID() const override;
    UINT32 getDataChunkImageHeaderSize() const override;
    UINT32 indexToChunkID(SINT32 index) const override;
    UINT32 getEndian() const override;
    UINT32 getImageDataSize() const override;

    AifCommonChunk const& getCommonChunk() const;
    AifInstrumentChunk const& getInstrumentChunk() const;
    AifMarkerChunk const* getMarkerChunk() const;
    AifCommonChunk& getCommonChunk();
    AifInstrumentChunk& getInstrumentChunk();
    AifMarkerChunk* getMarkerChunk();

    UINT8 getNoteLow() const override;
    UINT8 getNoteHigh() const override;
    UINT8 getVelocityLow() const override;
    UINT8 getVelocityHigh() const override;
    UINT8 getVolume() const override;
    UINT8 getCenterNote() const override;
    UINT8 getFineTune() const override;
    UINT16 getSampleBlockCount() const override;
    UINT16 getBitsPerSample() const override;
    UINT32 getSampleRate() const override;
    LoopType getLoopType() const override;
    UINT32 getLoopStartPoint() const override;
    UINT32 getLoopEndPoint() const override;
    UINT32 getSampleLength() const override;
    void setNoteLow(UINT8 value) override;
    void setNoteHigh(UINT8 value) override;
    void setVelocityLow(UINT8 value) override;
    void setVelocityHigh(UINT8 value) override;
    void setVolume(UINT8 value) override;
    void setCenterNote(UINT8 value) override;
    void setFineTune(UINT8 value) override;
    void setSampleBlockCount(UINT16 value) override;
    void setBitsPerSample(UINT16 value) override;
    void setSampleRate(UINT32 value) override;
    void setLoopType(LoopType value) override;
    void setLoopStartPoint(UINT32 value) override;
    void setLoopEndPoint(UINT32 value) override;
    void setSampleLength(UINT32 frames) override;

    // The sample rate as an 80-bit extended number and back. Reading takes any
    // exponent, so the older form with the rate in the top 16 mantissa bits of
    // exponent 0x400E reads too; a rate that is negative or does not fit gives 0.
    static void rateToExtended(UINT32 rate, UINT8 (&bytes)[AifCommonChunk::RateSize]);
    static UINT32 extendedToRate(UINT8 const (&bytes)[AifCommonChunk::RateSize]);

private:
    AifCommonChunk defaultCommon_;
    AifInstrumentChunk defaultInstrument_;
};

} // namespace ContSrv_tollan
