#pragma once
// A sample file seen without its format: the key, velocity, tuning, volume and loop
// of one sampled sound, and the streaming of its sample image in blocks. WAV and
// AIFF files implement it on the chunk engine (WaveChunkEngine.h).
#include "contents/files/File.h"

namespace ContSrv_tollan {

class GenericWaveFile : public DataFile {
public:
    enum LoopType : UINT32 {
        LoopType_Forward = 0,
        LoopType_None = 1,
        LoopType_ForwardBackward = 2,
    };

    static constexpr UINT32 Endian_Big = 0;
    static constexpr UINT32 Endian_Little = 1;

    GenericWaveFile(char const* path, UINT32 mode, UINT32 jobNumber);
    ~GenericWaveFile() override;

    virtual UINT32 getImageDataSize() const = 0;
    virtual bool isLoadableFormat() const;
    virtual UINT8 getNoteLow() const;
    virtual UINT8 getNoteHigh() const;
    virtual UINT8 getVelocityLow() const;
    virtual UINT8 getVelocityHigh() const;
    virtual UINT8 getVolume() const;
    virtual UINT8 getPan() const;
    virtual UINT8 getCenterNote() const;
    virtual UINT8 getCoarseTune() const;
    virtual UINT8 getFineTune() const;
    virtual UINT16 getSampleBlockCount() const; // channels
    virtual UINT16 getBitsPerSample() const;
    virtual UINT32 getSampleRate() const;
    virtual LoopType getLoopType() const;
    virtual UINT32 getLoopStartPoint() const; // sample frames
    virtual UINT32 getLoopEndPoint() const;
    virtual UINT32 getSampleLength() const; // sample frames
    virtual void setNoteLow(UINT8 value);
    virtual void setNoteHigh(UINT8 value);
    virtual void setVelocityLow(UINT8 value);
    virtual void setVelocityHigh(UINT8 value);
    virtual void setVolume(UINT8 value);
    virtual void setPan(UINT8 value);
    virtual void setCenterNote(UINT8 value);
    virtual void setCoarseTune(UINT8 value);
    virtual void setFineTune(UINT8 value);
    virtual void setSampleBlockCount(UINT16 value);
    virtual void setBitsPerSample(UINT16 value);
    virtual void setSampleRate(UINT32 value);
    virtual void setLoopType(LoopType value);
    virtual void setLoopStartPoint(UINT32 value);
    virtual void setLoopEndPoint(UINT32 value);
    virtual void setSampleLength(UINT32 value);
    virtual UINT32 getEndian() const; // Endian_Little or Endian_Big
    virtual _ContSrvResult seekImageDataTop() = 0;
    virtual _ContSrvResult writeDataBeforeImage();
    virtual _ContSrvResult writeDataAfterImage();

    UINT32 getJobNumber() const { return jobNumber_; }

    // Streaming: initImageReadWrite once, then readImage or writeImage in blocks.
    // `size` gives the buffer's capacity and returns the bytes moved (0 at the end).
    void initImageReadWrite();
    bool isFirstImage() const;
    UINT32 getImageOneSampleSize() const; // bytes of one sample of one channel
    UINT32 getImageSampleCount(UINT32 bytes) const;
    _ContSrvResult readImage(void* buffer, UINT32& size);
    _ContSrvResult writeImage(void const* buffer, UINT32& size);
    _ContSrvResult readImageData(void* buffer, UINT32& size);
    _ContSrvResult writeImageData(void const* buffer, UINT32& size);
    UINT32 getRemainingImageSize() const { return remainingImageBytes_; }

    // The formats keep a gain in decibels; the editor a volume of 0 to 127.
    static UINT8 volumeFromGain(SINT32 gain);
    static SINT32 gainFromVolume(UINT8 volume);

protected:
    UINT32 jobNumber_;
    UINT32 remainingImageBytes_ = 0;
};

class Endian {
public:
    // Reverses each of `count` values of `size` bytes in place; 15 for a size other
    // than 1, 2 or 4 (nothing changed).
    static _ContSrvResult reverse(void* data, UINT32 size, UINT32 count);
};

// Fine tune of the editor (64 = none, 32 to 95 in use) against cents (-50 to +50).
class FineTune {
public:
    static constexpr UINT32 TableSize = 64;
    static SINT8 toCent(UINT8 value);
    static UINT8 fromCent(SINT8 cent);
    static SINT8 tableEntry(UINT32 index); // 0 for an index past the table
};

} // namespace ContSrv_tollan
