#pragma once
// Working records of the sequence conversions (arpeggios, patterns, songs) and the
// small bounded readers and writers they share. Every reader answers 42 when the
// bytes run out and 43 for a position outside the data; every writer 44 when the
// output refuses the bytes.
#include "appservices/converter/ContentConverter.h"
#include "contents/files/Data.h"

#include <map>
#include <vector>

namespace ContSrv_tollan {

inline constexpr UINT16 SequenceResolution = 480;    // ticks per quarter note
inline constexpr UINT32 SequenceVarLengthMax = 0x0FFFFFFF; // four 7-bit groups
inline constexpr UINT32 SequencePhraseNameSize = 16; // "%03d:" + 8 name bytes + NUL fits
inline constexpr UINT32 SequenceLoopNameSize = 16;   // "C%02d:" + 10 name bytes + NUL fits

struct ContentConverter::_arpeggio_info_t {
    static constexpr UINT32 HeaderSize = 53;
    static constexpr UINT32 TrackSum = 4;
    static constexpr UINT32 NameSize = 8;

    struct Track {
        UINT32 size = 0;
        char phraseName[SequencePhraseNameSize] = {};
        UINT8 firstNumber = 0;
        UINT8 secondNumber = 0;
    };

    UINT8 header[HeaderSize] = {};
    UINT32 presentTracks = 0;
    UINT8 meter[4] = {}; // numerator, denominator power, MIDI clocks per click, 8
    UINT32 length = 0;   // ticks
    char name[NameSize + 1] = {};
    Track track[TrackSum];
};

struct ContentConverter::_loop_t {
    UINT32 start = 0;
    UINT32 end = 0;
    char name[SequenceLoopNameSize] = {};
};

struct ContentConverter::_pattern_info_t {
    static constexpr UINT32 NameSize = 10;
    static constexpr UINT32 PhraseSum = 256;
    static constexpr UINT32 SectionSum = 16;
    static constexpr UINT32 TrackSum = 16;
    static constexpr UINT32 PhraseNameSize = 8;

    struct Section {
        UINT8 meter = 0;
        UINT8 length = 0; // measures minus 1
        UINT8 trackFlag[TrackSum] = {};
        UINT8 phraseNumber[TrackSum] = {};
    };

    char name[NameSize + 1] = {};
    UINT16 blocks[PhraseSum] = {};
    char phraseName[PhraseSum][SequencePhraseNameSize] = {};
    UINT16 presentPhrases = 0;
    UINT16 tempo = 0;
    Section section[SectionSum];
    std::vector<_loop_t> loops;
};

struct ContentConverter::_song_info_t {
    static constexpr UINT32 NameSize = 10;
    static constexpr UINT32 TrackSum = 16;

    char name[NameSize + 1] = {};
    UINT16 trackBlocks[TrackSum] = {};
    UINT16 tempoBlocks = 0;
    UINT16 meterBlocks = 0;
    UINT16 tempo = 0;
    char phraseName[TrackSum][SequencePhraseNameSize] = {};
    char controlPhraseName[SequencePhraseNameSize] = {};
};

struct ContentConverter::_tempo_meter_t {
    UINT32 time = 0;
    UINT16 tempo = 0; // 0: no tempo change
    UINT8 meter = 0;  // 0: no meter change
};

// Sorted by time, at most one entry per time. Kept in a map so that a long track
// merges in n log n rather than shifting a vector for every entry.
class ContentConverter::TempoMeterList {
public:
    void add(_tempo_meter_t const& entry) { byTime_[entry.time] = entry; }
    void setTempo(UINT32 time, UINT16 tempo) {
        auto [it, fresh] = byTime_.try_emplace(time, _tempo_meter_t{time, tempo, 0});
        if (!fresh) it->second.tempo = tempo;
    }
    void setMeter(UINT32 time, UINT8 meter) {
        auto [it, fresh] = byTime_.try_emplace(time, _tempo_meter_t{time, 0, meter});
        if (!fresh) it->second.meter = meter;
    }
    std::vector<_tempo_meter_t> entries() const {
        std::vector<_tempo_meter_t> list;
        list.reserve(byTime_.size());
        for (auto const& [time, entry] : byTime_) list.push_back(entry);
        return list;
    }
    UINT32 size() const { return static_cast<UINT32>(byTime_.size()); }

private:
    std::map<UINT32, _tempo_meter_t> byTime_;
};

// A variable-length number, 7 bits a byte, most significant group first. Values
// above 28 bits do not fit the four bytes a reader expects: refused with 35,
// nothing written.
_ContSrvResult writeVarLength(Data& out, UINT32 value);

// A fixed-width name field: trailing zeros and spaces cleared, '/' and ':' before
// them turned into '_'. `name` holds width bytes and room for the terminating zero.
void cleanSequenceName(char* name, UINT32 width);

namespace SequenceIo {

inline _ContSrvResult readBytes(Data& in, UINT8* dst, UINT32 n) {
    return in.read(dst, n) == n ? ContSrvResult_Success : ContSrvResult_ShortRead;
}
inline _ContSrvResult readByte(Data& in, UINT8& value) { return readBytes(in, &value, 1); }
inline _ContSrvResult readWords(Data& in, UINT16* dst, UINT32 n) {
    return in.read(dst, n) == n ? ContSrvResult_Success : ContSrvResult_ShortRead;
}
inline _ContSrvResult readLong(Data& in, UINT32& value) {
    return in.read(&value, 1) == 1 ? ContSrvResult_Success : ContSrvResult_ShortRead;
}

// Position at a data offset (0 is the first byte after the header); the end itself
// is a valid position.
inline _ContSrvResult seekTo(Data& data, UINT64 dataOffset) {
    if (dataOffset > data.getSize()) return ContSrvResult_SeekFailed;
    UINT64 at = dataOffset + EvtSrv_tollan::EventHeaderSize;
    if (at > 0x7FFFFFFFu || data.seek(static_cast<SINT32>(at), 0) != 0) return ContSrvResult_SeekFailed;
    return ContSrvResult_Success;
}
inline _ContSrvResult skip(Data& data, UINT64 n) {
    if (n > data.getRestSize()) return ContSrvResult_SeekFailed;
    return seekTo(data, UINT64(data.getPayloadOffset()) + n);
}

inline _ContSrvResult put(Data& out, UINT8 const* bytes, UINT32 n) {
    if (n == 0) return ContSrvResult_Success;
    return out.write(bytes, n) == n ? ContSrvResult_Success : ContSrvResult_WriteRefused;
}
inline _ContSrvResult put(Data& out, char const* text, UINT32 n) {
    return put(out, reinterpret_cast<UINT8 const*>(text), n);
}
inline _ContSrvResult put8(Data& out, UINT8 value) { return put(out, &value, 1); }
inline _ContSrvResult put16(Data& out, UINT16 value) {
    return out.write(&value, 1) == 1 ? ContSrvResult_Success : ContSrvResult_WriteRefused;
}
inline _ContSrvResult put32(Data& out, UINT32 value) {
    return out.write(value) == 1 ? ContSrvResult_Success : ContSrvResult_WriteRefused;
}

// The next `limit` bytes of `in` as a reader of their own, sharing its bytes: a
// stream that runs past its region ends there instead of reading its neighbour.
// On leaving, `in` stands where the stream's reading stopped.
class BoundedInput {
public:
    BoundedInput(Data& in, UINT64 limit) : in_(in), view_(in) {
        UINT64 const rest = in.getRestSize();
        view_.setUsed(static_cast<UINT32>(in.getPayloadOffset() + (limit < rest ? limit : rest)));
        view_.seek(static_cast<SINT32>(in.tell()), 0);
    }
    ~BoundedInput() { in_.seek(static_cast<SINT32>(view_.tell()), 0); }
    BoundedInput(BoundedInput const&) = delete;
    BoundedInput& operator=(BoundedInput const&) = delete;
    Data& get() { return view_; }

private:
    Data& in_;
    Data view_;
};

} // namespace SequenceIo

} // namespace ContSrv_tollan
