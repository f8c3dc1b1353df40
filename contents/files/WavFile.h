/*
 * Declares the chunk types of a WAVE file and the file class that presents their fields as sample
 * properties. The chunk types translate between fields and body bytes through their owner's value
 * functions, while the file class tells the base engine which object belongs to an id and where it
 * stands in the file. Registered chunks are owned by the base; the default chunks here only answer
 * when one is missing.
 */
#pragma once
// RIFF "WAVE" sample files: "fmt ", "data" with the image, "inst" and "smpl", every
// number little-endian.
#include "contents/files/WaveChunkEngine.h"

namespace ContSrv_tollan {

// Fields are moved one at a time, so padding between the members does not affect the file.
class WavFormatChunk : public RiffWaveFile::Chunk {
public:
    static constexpr UINT32 ID = chunkIdOf("fmt ");
    static constexpr UINT32 BodySize = 16;
    static constexpr UINT16 FormatTag_PCM = 1;

    explicit WavFormatChunk(RiffWaveFile& owner) : Chunk(owner, ID, BodySize) {}
    _ContSrvResult readBody() override;
    _ContSrvResult writeBody() override;

    // Apart from the tag, everything starts at 0, which makes getSampleLength return 0 until
    // channels and bits are set.
    UINT16 formatTag = FormatTag_PCM;
    UINT16 channels = 0;
    UINT32 sampleRate = 0;
    UINT32 bytesPerSecond = 0;
    UINT16 blockAlign = 0;
    UINT16 bitsPerSample = 0;
};

// Carries only a length. The inherited readBody and writeBody move no bytes, so a scan skips the
// image, and the caller finds the file position at the image's first byte.
class WavDataChunk : public RiffWaveFile::Chunk {
public:
    static constexpr UINT32 ID = chunkIdOf("data");
    WavDataChunk(RiffWaveFile& owner, UINT32 size) : Chunk(owner, ID, size) {}
};

class WavInstrumentChunk : public RiffWaveFile::Chunk {
public:
    static constexpr UINT32 ID = chunkIdOf("inst");
    static constexpr UINT32 BodySize = 8; // the pad byte counted
    // Compared with declared in readBody, so that the missing eighth byte is not taken from the
    // next chunk.
    static constexpr UINT32 ShortBodySize = 7;

    explicit WavInstrumentChunk(RiffWaveFile& owner) : Chunk(owner, ID, BodySize) {}
    _ContSrvResult readBody() override;
    _ContSrvResult writeBody() override;

    // The defaults cover notes and velocities 0 to 127, so a file without this chunk answers for
    // the full range.
    UINT8 unshiftedNote = 60;
    SINT8 fineTune = 0; // cents
    SINT8 gain = 0;     // decibels
    UINT8 lowNote = 0;
    UINT8 highNote = 127;
    UINT8 lowVelocity = 0;
    UINT8 highVelocity = 127;
    UINT8 pad = 0;
};

class WavSamplerChunk : public RiffWaveFile::Chunk {
public:
    static constexpr UINT32 ID = chunkIdOf("smpl");
    static constexpr UINT32 BodySize = 36;
    // The 36 bytes of the fixed part plus 24 for one loop.
    static constexpr UINT32 BodySizeWithLoop = 60;

    // Starts at the length without a loop, in agreement with sampleLoops being 0.
    explicit WavSamplerChunk(RiffWaveFile& owner) : Chunk(owner, ID, BodySize) {}
    _ContSrvResult readBody() override;
    _ContSrvResult writeBody() override;

    UINT32 manufacturer = 0;
    UINT32 product = 0;
    UINT32 samplePeriod = 0;
    UINT32 midiUnityNote = 0;
    UINT32 midiPitchFraction = 0;
    UINT32 smpteFormat = 0;
    UINT32 smpteOffset = 0;
    // Decides with the value 1 whether the loop words belong to the body; size has to follow it.
    UINT32 sampleLoops = 0;
    UINT32 samplerData = 0;
    // From here on the six fields are present in the file only with exactly one loop.
    UINT32 cuePointId = 0;
    UINT32 loopType = 0;
    UINT32 loopStart = 0;
    UINT32 loopEnd = 0;
    UINT32 loopFraction = 0;
    UINT32 loopPlayCount = 0;
};

class WavFile : public RiffWaveFile {
public:
    WavFile(char const* path, UINT32 mode, UINT32 jobNumber);
    ~WavFile() override;

    std::unique_ptr<Chunk> createChunk(RiffWaveFile* owner, UINT32 id, UINT32 size) override;
    UINT32 getHeaderID() const override;
    UINT32 getFileType() const override;
    UINT32 getDataChunkID() const override;
    UINT32 indexToChunkID(SINT32 index) const override;
    UINT32 getEndian() const override;

    // The const overloads only look up, while the others below create and register a missing
    // chunk. On a non-const object even a plain read picks the creating overload, which adds to
    // the file length.
    WavFormatChunk const& getFormatChunk() const;
    WavInstrumentChunk const& getInstrumentChunk() const;
    WavSamplerChunk const& getSamplerChunk() const;
    WavFormatChunk& getFormatChunk();
    WavInstrumentChunk& getInstrumentChunk();
    WavSamplerChunk& getSamplerChunk();

    bool isLoadableFormat() const override;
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

private:
    // Needs bitsPerSample, channels and sampleRate to be up to date in the chunk passed in.
    void updateFormatRates(WavFormatChunk& format);

    // These three are not in the base's chunk map, so they are neither counted in the file length
    // nor written.
    WavFormatChunk defaultFormat_;
    WavInstrumentChunk defaultInstrument_;
    WavSamplerChunk defaultSampler_;
};

} // namespace ContSrv_tollan
