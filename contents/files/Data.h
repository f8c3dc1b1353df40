#pragma once
// In-memory image of one content: a memory holder that remembers its open mode and
// reads and writes big-endian values at its cursor.
#include "contents/files/ContTypes.h"
#include "services/events/MemoryHolder.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ContSrv_tollan {

class Data : public EvtSrv_tollan::MemoryHolder {
public:
    // Capacity `size`; unless the mode is write, `size` payload bytes are declared
    // present for the creator to fill.
    Data(UINT32 mode, UINT32 size);
    // Capacity and content: a copy of the size bytes at bytes.
    Data(UINT32 mode, UINT8 const* bytes, UINT32 size);
    ~Data() override;

    UINT32 getOpenMode() const { return openMode_; }

    UINT32 read(UINT8* dst, UINT32 n);
    UINT32 read(UINT16* dst, UINT32 n);
    UINT32 read(UINT32* dst, UINT32 n);
    UINT32 read(UINT32* dst);

    UINT32 write(UINT32 value);
    UINT32 write(UINT8 const* src, UINT32 n);
    UINT32 write(char const* text, UINT32 n); // n = 0xFFFFFFFF: the text and its NUL
    UINT32 write(UINT16 const* src, UINT32 n);
    UINT32 write(UINT32 const* src, UINT32 n);
    UINT32 writeVarData(UINT32 value);

    // The NUL-terminated text at the cursor; the cursor moves past its NUL. Without a
    // NUL the text is the rest of the content and the cursor stands at the end.
    char const* getStringPointer();
    // The same into a string; false (rest of the content taken) without a NUL.
    bool getString(std::string& text);

    UINT32 getPayloadOffset() const { return tell() - EvtSrv_tollan::EventHeaderSize; }

private:
    bool writable() const { return openMode_ != OpenMode_Read; }
    UINT32 openMode_;
};

class WaveformData : public Data {
public:
    struct Common {
        UINT16 keybankSum;
        UINT16 pitchOffsetTableNumber;
    };
    static_assert(sizeof(Common) == 4);

    // Multi-byte fields are in the running machine's byte order.
    struct Keybank {
        UINT8 noteLow;
        UINT8 noteHigh;
        UINT8 velocityLow;
        UINT8 velocityHigh;
        UINT8 volume;
        UINT8 pan;
        UINT8 reserved6[2];
        UINT8 centerNote;
        UINT8 coarseTune;
        UINT8 fineTune;
        UINT8 sampleBlockCount;
        UINT8 reserved12[3];
        UINT8 loopType;
        UINT8 reserved16[16];
        UINT32 sampleRate;
        UINT8 reserved36[4];
        UINT32 loopStartPoint;
        UINT32 loopEndPoint;
        UINT32 sampleLength;
        UINT32 waveAddress[2];
        UINT32 waveId[2];
    };
    static_assert(sizeof(Keybank) == 68);
    static_assert(offsetof(Keybank, centerNote) == 8 && offsetof(Keybank, sampleBlockCount) == 11 &&
                  offsetof(Keybank, loopType) == 15 && offsetof(Keybank, sampleRate) == 32 &&
                  offsetof(Keybank, loopStartPoint) == 40 && offsetof(Keybank, sampleLength) == 48 &&
                  offsetof(Keybank, waveAddress) == 52 && offsetof(Keybank, waveId) == 60);

    static constexpr UINT32 CommonSize = 4;
    static constexpr UINT32 KeybankSize = 68;
    static constexpr UINT32 KeybankMax = 256;

    WaveformData();
    WaveformData(UINT32 mode, UINT32 size);

    _ContSrvResult seekCommon(UINT32 offset);
    _ContSrvResult writeCommon(Common const& common);
    _ContSrvResult writeInitializedCommon();
    UINT32 getKeybankSum();
    _ContSrvResult setKeybankSum(UINT32 n);
    UINT32 getPitchOffsetTableNumber();
    _ContSrvResult setPitchOffsetTableNumber(UINT32 n);
    _ContSrvResult incrementKeybankSum();
    _ContSrvResult decrementKeybankSum();
    UINT32 getFreeKeybankSum();
    void adjustMemorySize();

    _ContSrvResult seekKeybank(UINT32 index);
    _ContSrvResult seekKeybankEnd();
    _ContSrvResult seekKeybankWritePoint(UINT32 index);
    _ContSrvResult writeKeybank(Keybank const& keybank);
    _ContSrvResult getKeybank(Keybank& keybank, UINT32 index);
    _ContSrvResult setKeybank(Keybank const& keybank, UINT32 index);
    _ContSrvResult addKeybank(Keybank const& keybank);
    _ContSrvResult getKeybanks(std::vector<Keybank>& list, UINT32 first, UINT32 n);
    _ContSrvResult setKeybanks(UINT32 first, std::vector<Keybank> const& list);
    _ContSrvResult copyKeybanks(UINT32 to, UINT32 from, UINT32 n);
    _ContSrvResult insertKeybank(Keybank const& keybank, UINT32 index);
    _ContSrvResult removeKeybank(UINT32 index);

private:
    UINT16 commonField(UINT32 offset);
    _ContSrvResult setCommonField(UINT32 offset, UINT16 value);
};

} // namespace ContSrv_tollan
