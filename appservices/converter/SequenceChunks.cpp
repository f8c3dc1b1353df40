// Chunk writers and the event stream of converted sequence content, and the
// translation of the sibling's one-byte-opcode event stream into it.
#include "appservices/converter/SequenceRecords.h"

#include <array>
#include <cstring>
#include <vector>

namespace ContSrv_tollan {

using namespace SequenceIo;

namespace {

constexpr UINT32 Success = ContSrvResult_Success;

// Sibling arpeggio track mode -> ours.
constexpr std::array<UINT8, 27> trackModeTable{0, 1, 6, 7, 9, 10, 11, 13, 14, 15, 17, 18, 19, 21,
                                               22, 23, 25, 2, 3, 4, 5, 8, 12, 16, 20, 24, 26};
// writeATrkChunk checks the sibling's mode against this size before indexing. The entries are a
// permutation of 0 to 26, so no two modes merge: mode 2 becomes 6 and mode 17 becomes 2.
static_assert(trackModeTable.size() == 27);

// Denominator power of a meter event by denominator code (1 sixteenth, 2 eighth, 4 quarter).
constexpr std::array<UINT8, 8> meterPowerTable{2, 4, 3, 2, 2, 2, 2, 2};
// Eight entries cover each value of the three low bits that writeMeterData uses as index, so it
// needs no range check. Codes other than 1, 2 and 4 count as quarters.
static_assert(meterPowerTable.size() == 8);

constexpr std::array<UINT8, 11> trackFixedBytes{0x00, 0x00, 0x64, 0x00, 0x64, 0x00, 0x00, 0x64, 0x00, 0x64, 0x64};
constexpr std::array<UINT8, 19> arpeggioTrackFixedBytes{0xFF, 0x00, 0xFF, 0x0F, 0xFF, 0x07, 0xFF, 0xFF, 0xFF, 0xFF,
                                                        0x00, 0x00, 0x03, 0x00, 0x00, 0x06, 0x00, 0x7F, 0x00};
constexpr std::array<UINT8, 4> arpeggioFixedBytes{0, 0, 0, 1};
constexpr std::array<UINT8, 4> arpeggioTailBytes{0xFF, 0xFF, 0xFF, 0x03};

// The bytes of an ATrk header apart from the list: 5 head, 19 fixed, 2 count and 1 closing zero.
// It has to change together with the writes in writeATrkChunk.
constexpr UINT32 ArpeggioTrackHeaderBase = 27;
constexpr UINT32 ArpeggioListMax = 16;

// Longest name a chunk can carry: its length and the fixed bytes must fit a 32-bit size.
constexpr size_t ChunkNameMax = 0x7FFFFF00u;

_ContSrvResult nameLength(char const* name, UINT32& length) {
    if (!name) return ContSrvResult_OutOfRange;
    size_t n = std::strlen(name);
    if (n > ChunkNameMax) return ContSrvResult_OutOfRange;
    length = static_cast<UINT32>(n);
    return Success;
}

// Identifier and a zero size; sizeOffset is the data offset of the size field.
_ContSrvResult beginChunk(Data& out, char const (&id)[5], UINT32& sizeOffset) {
    if (out.seek(0, 2) != 0) return ContSrvResult_SeekFailed;
    _ContSrvResult r = put(out, id, 4);
    if (r != Success) return r;
    // The offset is taken after the identifier and before the placeholder, because writeChunkSize
    // comes back to this spot and counts the data from four bytes behind it.
    sizeOffset = out.getPayloadOffset();
    return put32(out, 0);
}

_ContSrvResult writePosition(Data& out, UINT32 ticks) {
    _ContSrvResult r = put8(out, 1);
    if (r == Success) r = put32(out, ticks);
    if (r == Success) r = put16(out, SequenceResolution);
    return r;
}

// 32-bit length, then the name's bytes.
_ContSrvResult writeLengthAndName(Data& out, char const* name, UINT32 length) {
    _ContSrvResult r = put32(out, length);
    if (r == Success) r = put(out, name, length);
    return r;
}

_ContSrvResult writeDelta(Data& out, UINT32 time, UINT32& last) {
    // Events of a stream come in time order; an earlier time would wrap the delta.
    if (time < last) return ContSrvResult_OutOfRange;
    // Deltas count from the last event written: with last at 480, an event at 600 is stored with
    // 120. last moves on after a successful write, so it matches what the stream holds.
    _ContSrvResult r = writeVarLength(out, time - last);
    if (r == Success) last = time;
    return r;
}

_ContSrvResult writeEvent(Data& out, UINT32 time, UINT32& last, UINT8 const* bytes, UINT32 n) {
    _ContSrvResult r = writeDelta(out, time, last);
    if (r == Success) r = put(out, bytes, n);
    return r;
}

template <size_t N> _ContSrvResult writeEvent(Data& out, UINT32 time, UINT32& last, std::array<UINT8, N> const& bytes) {
    return writeEvent(out, time, last, bytes.data(), static_cast<UINT32>(N));
}

// Reads n operand bytes and writes the status byte followed by them.
template <size_t N>
_ContSrvResult copyEvent(Data& in, Data& out, UINT8 status, UINT32 time, UINT32& last) {
    // The status goes in front and the operands are read in behind it. Nothing is written until
    // they have been read, so input that ends early leaves no half event.
    std::array<UINT8, N + 1> bytes{status};
    _ContSrvResult r = readBytes(in, bytes.data() + 1, N);
    if (r != Success) return r;
    return writeEvent(out, time, last, bytes);
}

// Comparing with the room that is left avoids the overflow it tests for: at time 0xFFFFFFF0 a step
// of 15 still fits and 16 is refused.
_ContSrvResult advance(UINT32& time, UINT32 step) {
    // The running time is 32 bits wide; a stream that would carry it further is not
    // one the sibling can have made.
    if (step > 0xFFFFFFFFu - time) return ContSrvResult_BadFormat;
    time += step;
    return Success;
}

// What each opcode from 0xF0 up does.
enum class EseqAction : UINT8 { Skip, End, Handle };
// skipBytes counts for Skip rows and handler for Handle rows. A handler starts just behind the
// opcode and must consume its operands in full, since convertEseq takes the next byte as an
// opcode.
struct EseqOpcode {
    UINT8 opcode;
    EseqAction action;
    UINT8 skipBytes;
    _ContSrvResult (*handler)(Data&, Data&, UINT32, UINT32&);
};

using Handler = _ContSrvResult (*)(Data&, Data&, UINT32, UINT32&);
// writeTempoData is overloaded; naming the pointer type picks the version that reads its operands
// from the input.
constexpr Handler tempoHandler = &ContentConverter::writeTempoData;

constexpr std::array<EseqOpcode, 16> eseqOpcodes{{
    {0xF0, EseqAction::Skip, 1, nullptr},
    {0xF1, EseqAction::End, 0, nullptr},
    {0xF2, EseqAction::End, 0, nullptr},
    {0xF3, EseqAction::Handle, 0, &ContentConverter::writeRpnData},
    {0xF4, EseqAction::Skip, 1, nullptr},
    {0xF5, EseqAction::Handle, 0, tempoHandler},
    {0xF6, EseqAction::Handle, 0, &ContentConverter::writeSysExData},
    {0xF7, EseqAction::Skip, 0, nullptr},
    {0xF8, EseqAction::Skip, 0, nullptr},
    {0xF9, EseqAction::Handle, 0, &ContentConverter::writeMeasData},
    {0xFA, EseqAction::Handle, 0, &ContentConverter::writePatData},
    {0xFB, EseqAction::Handle, 0, &ContentConverter::writeCtrlData},
    {0xFC, EseqAction::Handle, 0, &ContentConverter::writePrgData},
    {0xFD, EseqAction::Handle, 0, &ContentConverter::writeCatData},
    {0xFE, EseqAction::Handle, 0, &ContentConverter::writeBendData},
    {0xFF, EseqAction::Handle, 0, &ContentConverter::writeMidiData},
}};
static_assert(eseqOpcodes.size() == 16);
// convertEseq picks a row by op - 0xF0 without comparing the opcode, so a row out of place would
// run the wrong action. This check stops the build in that case.
constexpr bool eseqOpcodesInOrder() {
    for (UINT32 i = 0; i < eseqOpcodes.size(); ++i)
        if (eseqOpcodes[i].opcode != 0xF0 + i) return false;
    return true;
}
static_assert(eseqOpcodesInOrder());

} // namespace

// ---------------------------------------------------------------- shared codecs

_ContSrvResult writeVarLength(Data& out, UINT32 value) {
    if (value > SequenceVarLengthMax) return ContSrvResult_BadFormat;
    UINT8 bytes[4];
    UINT32 n = 0;
    // Seven bits per byte, highest group first: 200 gives the groups 1 and 72 and is stored as
    // 0x81 0x48. Leading zero groups are dropped but later ones kept, so 16384 takes 0x81 0x80
    // 0x00, and 0 still takes one byte. The loop leaves at shift 0, before the unsigned shift
    // could wrap.
    for (UINT32 shift = 21;; shift -= 7) {
        UINT8 group = static_cast<UINT8>((value >> shift) & 0x7F);
        if (n != 0 || group != 0 || shift == 0) bytes[n++] = group;
        if (shift == 0) break;
    }
    for (UINT32 i = 0; i + 1 < n; ++i) bytes[i] |= 0x80;
    return put(out, bytes, n);
}

void cleanSequenceName(char* name, UINT32 width) {
    // The buffer needs width + 1 bytes, as the terminator goes behind the field. With width 5,
    // "A/B: " loses its trailing space and becomes "A_B_"; a name of spaces or zeros alone becomes
    // empty.
    name[width] = 0;
    UINT32 end = width;
    while (end > 0 && (name[end - 1] == 0 || name[end - 1] == ' ')) name[--end] = 0;
    for (UINT32 i = 0; i < end; ++i)
        if (name[i] == '/' || name[i] == ':') name[i] = '_';
}

// ---------------------------------------------------------------- chunks

_ContSrvResult ContentConverter::writeChunkSize(Data& data, UINT32 sizeOffset) {
    // The current position is taken as the end of the chunk, so the call belongs right after the
    // last data byte. With the size field at 104 and the end at 120, the size is 120 - 104 - 4 =
    // 12: neither the identifier nor the field itself counts.
    UINT32 end = data.getPayloadOffset();
    if (end < sizeOffset || end - sizeOffset < 4) return ContSrvResult_OutOfRange;
    UINT32 size = end - sizeOffset - 4;
    if (seekTo(data, sizeOffset) != Success) return ContSrvResult_SeekFailed;
    if (put32(data, size) != Success) return ContSrvResult_WriteRefused;
    // Goes back behind the chunk so that the next write does not land in its data.
    if (data.seek(0, 2) != 0) return ContSrvResult_SeekFailed;
    return Success;
}

_ContSrvResult ContentConverter::writePHhdChunk(Data& out, char const* name, UINT16 count) {
    UINT32 length = 0;
    _ContSrvResult r = nameLength(name, length);
    if (r != Success) return r;
    if (out.seek(0, 2) != 0) return ContSrvResult_SeekFailed;
    r = put(out, "PHhd", 4);
    // The size is known beforehand, three 16-bit fields and the name, so this chunk needs no
    // placeholder.
    if (r == Success) r = put32(out, 6 + length);
    if (r == Success) r = put16(out, 1);
    if (r == Success) r = put16(out, count);
    if (r == Success) r = put16(out, SequenceResolution);
    if (r == Success) r = put(out, name, length);
    return r;
}

_ContSrvResult ContentConverter::writePHRaChunk(Data& out, char const* phraseName, UINT32 position) {
    UINT32 length = 0;
    _ContSrvResult r = nameLength(phraseName, length);
    if (r != Success) return r;
    UINT32 sizeOffset = 0;
    r = beginChunk(out, "PHRa", sizeOffset);
    if (r == Success) r = put32(out, 0);
    if (r == Success) r = writeLengthAndName(out, phraseName, length);
    if (r == Success) r = writePosition(out, position);
    if (r == Success) r = writeChunkSize(out, sizeOffset);
    return r;
}

_ContSrvResult ContentConverter::writeTRKaChunk(Data& out, UINT8 kind, UINT8 number) {
    UINT32 sizeOffset = 0;
    _ContSrvResult r = beginChunk(out, "TRKa", sizeOffset);
    UINT8 const head[4] = {kind, 1, 1, number};
    if (r == Success) r = put(out, head, 4);
    if (r == Success) r = put(out, trackFixedBytes.data(), trackFixedBytes.size());
    if (r == Success) r = put8(out, 0);
    if (r == Success) r = writeChunkSize(out, sizeOffset);
    return r;
}

_ContSrvResult ContentConverter::writeSNGaChunk(Data& out, _song_info_t const& song) {
    UINT32 length = 0;
    // The name is checked before the chunk is begun, so a null or overlong one is refused with
    // nothing written.
    _ContSrvResult r = nameLength(song.name, length);
    if (r != Success) return r;
    UINT32 sizeOffset = 0;
    r = beginChunk(out, "SNGa", sizeOffset);
    UINT8 const tail[3] = {0, 0, 0};
    if (r == Success) r = writeLengthAndName(out, song.name, length);
    if (r == Success) r = put(out, tail, 3);
    if (r == Success) r = writeChunkSize(out, sizeOffset);
    return r;
}

_ContSrvResult ContentConverter::writePTNaChunk(Data& out, _pattern_info_t const& pattern) {
    UINT32 length = 0;
    _ContSrvResult r = nameLength(pattern.name, length);
    if (r != Success) return r;
    // The section count is one byte.
    if (pattern.loops.size() > 0xFF) return ContSrvResult_OutOfRange;
    UINT32 sizeOffset = 0;
    r = beginChunk(out, "PTNa", sizeOffset);
    UINT8 const tail[3] = {0, 0, 0};
    if (r == Success) r = writeLengthAndName(out, pattern.name, length);
    if (r == Success) r = put(out, tail, 3);
    if (r == Success) r = put8(out, static_cast<UINT8>(pattern.loops.size()));
    // Start and end follow for each loop in list order, matching the count byte above. The loops'
    // names are not stored here; writeCTrkChunk puts them into the track of their section.
    for (_loop_t const& loop : pattern.loops) {
        if (r == Success) r = writePosition(out, loop.start);
        if (r == Success) r = writePosition(out, loop.end);
    }
    if (r == Success) r = writeChunkSize(out, sizeOffset);
    return r;
}

_ContSrvResult ContentConverter::writeARPaChunk(Data& out, _arpeggio_info_t const& arpeggio) {
    UINT32 length = 0;
    _ContSrvResult r = nameLength(arpeggio.name, length);
    if (r != Success) return r;
    UINT32 sizeOffset = 0;
    r = beginChunk(out, "ARPa", sizeOffset);
    if (r == Success) r = writeLengthAndName(out, arpeggio.name, length);
    if (r == Success) r = put(out, arpeggioFixedBytes.data(), arpeggioFixedBytes.size());
    if (r == Success) r = writePosition(out, 0);
    if (r == Success) r = writePosition(out, arpeggio.length);
    if (r == Success) r = put(out, arpeggio.meter, 4);
    if (r == Success) r = put(out, arpeggioTailBytes.data(), arpeggioTailBytes.size());
    if (r == Success) r = put8(out, 0);
    if (r == Success) r = writeChunkSize(out, sizeOffset);
    return r;
}

_ContSrvResult ContentConverter::writeNTrkChunk(Data& in, Data& out, char const* phraseName, UINT32* endTime) {
    if (!phraseName) return ContSrvResult_OutOfRange;
    UINT32 sizeOffset = 0;
    UINT32 last = 0;
    _ContSrvResult r = beginChunk(out, "NTrk", sizeOffset);
    // The name goes in at time 0 and leaves last at 0. That is why convertEseq can start with a
    // time base of its own and its first delta still fits. It also writes the end event, so the
    // size can be filled in right after it.
    if (r == Success) r = writePhraseName(out, phraseName, 0, last);
    if (r == Success) r = convertEseq(in, out, endTime);
    if (r == Success) r = writeChunkSize(out, sizeOffset);
    return r;
}

_ContSrvResult ContentConverter::writeATrkChunk(Data& in, Data& out, _arpeggio_info_t const& arpeggio, UINT8 track) {
    if (track >= _arpeggio_info_t::TrackSum) return ContSrvResult_OutOfRange;
    UINT8 const* h = arpeggio.header;
    _arpeggio_info_t::Track const& info = arpeggio.track[track];

    // The header holds two lists of 16 entries back to back, at 19 and 35. The first ends at 0xFF
    // or after 16 entries, where it would run into the second; n then serves for both.
    UINT32 n = 0;
    while (n < ArpeggioListMax && h[19 + n] != 0xFF) ++n;
    UINT8 const mode = h[13 + track];
    // A mode the table does not know falls back to the first mode.
    UINT8 const ourMode = mode < trackModeTable.size() ? trackModeTable[mode] : trackModeTable[0];

    UINT32 sizeOffset = 0;
    _ContSrvResult r = beginChunk(out, "ATrk", sizeOffset);
    // This inner length covers the header up to and including its closing zero: with n = 3 it is
    // 27 + 6 = 33. The events start behind it.
    if (r == Success) r = put32(out, ArpeggioTrackHeaderBase + 2 * n);
    UINT8 const head[5] = {0, static_cast<UINT8>(h[18] != 0 ? h[18] + h[52] : 0), info.firstNumber,
                           info.secondNumber, ourMode};
    if (r == Success) r = put(out, head, 5);
    if (r == Success) r = put(out, arpeggioTrackFixedBytes.data(), arpeggioTrackFixedBytes.size());
    UINT8 const count[2] = {h[51], static_cast<UINT8>(n)};
    if (r == Success) r = put(out, count, 2);
    for (UINT32 i = 0; i < n && r == Success; ++i) {
        UINT8 const pair[2] = {h[19 + i], h[35 + i]};
        r = put(out, pair, 2);
    }
    if (r == Success) r = put8(out, 0);
    UINT32 last = 0;
    if (r == Success) r = writePhraseName(out, info.phraseName, 0, last);
    if (r == Success) r = convertEseq(in, out, nullptr);
    if (r == Success) r = writeChunkSize(out, sizeOffset);
    return r;
}

_ContSrvResult ContentConverter::writeCTrkChunk(Data& out, _pattern_info_t const& pattern, UINT32 section) {
    // section indexes both the section array and the loop list, so it must lie inside both.
    if (section >= _pattern_info_t::SectionSum || section >= pattern.loops.size()) return ContSrvResult_OutOfRange;
    UINT32 sizeOffset = 0;
    UINT32 last = 0;
    _ContSrvResult r = beginChunk(out, "CTrk", sizeOffset);
    if (r == Success) r = writePhraseName(out, pattern.loops[section].name, 0, last);
    if (r == Success) r = writeMeterData(out, pattern.section[section].meter, 0, last);
    // The tempo goes into the track of section 0 alone; the others carry a name and a meter.
    if (r == Success && section == 0) r = writeTempoData(out, pattern.tempo, 0, last);
    if (r == Success) r = writeEotData(out, 0, last);
    if (r == Success) r = writeChunkSize(out, sizeOffset);
    return r;
}

_ContSrvResult ContentConverter::writeCTrkChunk(Data& in, Data& out, _song_info_t const& song) {
    UINT32 sizeOffset = 0;
    UINT32 last = 0;
    _ContSrvResult r = beginChunk(out, "CTrk", sizeOffset);
    if (r == Success) r = writePhraseName(out, song.controlPhraseName, 0, last);
    if (r != Success) return r;

    TempoMeterList list;
    list.add(_tempo_meter_t{0, song.tempo, 0x1C}); // 4/4
    // The input is laid out in 128-byte blocks: one in front, the tracks, then tempo and meter.
    // With 10 track blocks and 2 tempo blocks, the tempo starts at 128 + 1280 = 1408 and the meter
    // at 128 + 1536 = 1664.
    UINT64 sumN = 0;
    for (UINT16 n : song.trackBlocks) sumN += n;
    if (song.tempoBlocks != 0) {
        r = seekTo(in, 128 + 128 * sumN);
        if (r == Success) {
            BoundedInput track(in, 128 * UINT64(song.tempoBlocks));
            r = readTempoTrack(track.get(), list);
        }
        if (r != Success) return r;
    }
    if (song.meterBlocks != 0) {
        r = seekTo(in, 128 + 128 * (sumN + song.tempoBlocks));
        if (r == Success) {
            BoundedInput track(in, 128 * UINT64(song.meterBlocks));
            r = readMeterTrack(track.get(), list);
        }
        if (r != Success) return r;
    }

    // A 0 in an entry means no event for that value. Entries must come out in time order, or
    // writeDelta refuses them. endTime follows the last event written, which gives the end event a
    // delta of 0.
    UINT32 endTime = 0;
    for (_tempo_meter_t const& entry : list.entries()) {
        if (entry.meter != 0) {
            r = writeMeterData(out, entry.meter, entry.time, last);
            if (r != Success) return r;
            endTime = entry.time;
        }
        if (entry.tempo != 0) {
            r = writeTempoData(out, entry.tempo, entry.time, last);
            if (r != Success) return r;
            endTime = entry.time;
        }
    }
    r = writeEotData(out, endTime, last);
    if (r == Success) r = writeChunkSize(out, sizeOffset);
    return r;
}

// ---------------------------------------------------------------- events

_ContSrvResult ContentConverter::writePhraseName(Data& out, char const* name, UINT32 time, UINT32& last) {
    UINT32 length = 0;
    _ContSrvResult r = nameLength(name, length);
    if (r != Success) return r;
    // The event's length is one byte: longer names keep only what it can count.
    UINT8 const stored = static_cast<UINT8>(length);
    UINT8 const head[3] = {0xFF, 0x03, stored};
    r = writeEvent(out, time, last, head, 3);
    if (r == Success) r = put(out, name, stored);
    return r;
}

_ContSrvResult ContentConverter::writeTempoData(Data& out, UINT16 tempo, UINT32 time, UINT32& last) {
    // tempo is in tenths of a beat per minute: 1200 gives 600000000 / 1200 = 500000 microseconds
    // per quarter, stored as 07 A1 20. The event has three bytes for the value, so tempos from 1
    // to 35 are held at 0xFFFFFF.
    UINT32 micro = 5000000;
    if (tempo != 0) {
        micro = 600000000u / tempo;
        if (micro > 0xFFFFFF) micro = 0xFFFFFF;
    }
    std::array<UINT8, 6> const bytes{0xFF, 0x51, 0x03, static_cast<UINT8>(micro >> 16), static_cast<UINT8>(micro >> 8),
                                     static_cast<UINT8>(micro)};
    return writeEvent(out, time, last, bytes);
}

_ContSrvResult ContentConverter::writeMeterData(Data& out, UINT8 meter, UINT32 time, UINT32& last) {
    // 0x1C splits into 3 + 1 = 4 beats and code 4, a quarter, with power 2 and 96 >> 2 = 24
    // clocks. 0x2A is 6/8: 5 + 1 beats, code 2, power 3 and 12 clocks.
    UINT8 const power = meterPowerTable[meter & 0x07];
    std::array<UINT8, 7> const bytes{0xFF, 0x58, 0x04, static_cast<UINT8>((meter >> 3) + 1), power,
                                     static_cast<UINT8>(96 >> power), 8};
    return writeEvent(out, time, last, bytes);
}

_ContSrvResult ContentConverter::writeEotData(Data& out, UINT32 time, UINT32& last) {
    return writeEvent(out, time, last, std::array<UINT8, 3>{0xFF, 0x2F, 0x00});
}

_ContSrvResult ContentConverter::writeMeasData(Data& in, Data&, UINT32, UINT32&) {
    // Nothing is written for the mark, but its two operands must be consumed or convertEseq would
    // read them as opcodes. last stays put, so the next event's delta covers the time passed.
    UINT8 mark[2];
    return readBytes(in, mark, 2);
}

_ContSrvResult ContentConverter::writeMidiData(Data& in, Data&, UINT32, UINT32&) {
    UINT8 b = 0;
    _ContSrvResult r = readByte(in, b);
    if (r != Success) return r;
    // The opcode must be followed by a second 0xFF; from there the bytes up to the next 0xFF are
    // dropped, as in FF FF 90 3C FF. Input that ends before it returns the read error.
    if (b != 0xFF) return ContSrvResult_OutOfRange;
    do {
        r = readByte(in, b);
        if (r != Success) return r;
    } while (b != 0xFF);
    return Success;
}

_ContSrvResult ContentConverter::writeTempoData(Data& in, Data& out, UINT32 time, UINT32& last) {
    UINT8 b[2];
    _ContSrvResult r = readBytes(in, b, 2);
    if (r != Success) return r;
    // Low part first, in steps of 128: the bytes 48 and 9 give 48 + 1152 = 1200.
    return writeTempoData(out, static_cast<UINT16>(b[0] + b[1] * 128), time, last);
}

_ContSrvResult ContentConverter::writeBendData(Data& in, Data& out, UINT32 time, UINT32& last) {
    return copyEvent<2>(in, out, 0xE0, time, last);
}

_ContSrvResult ContentConverter::writeCatData(Data& in, Data& out, UINT32 time, UINT32& last) {
    return copyEvent<1>(in, out, 0xD0, time, last);
}

_ContSrvResult ContentConverter::writePrgData(Data& in, Data& out, UINT32 time, UINT32& last) {
    UINT8 b[4]; // f, a, b, program
    _ContSrvResult r = readBytes(in, b, 4);
    if (r != Success) return r;
    // The first operand chooses the form. 0, 1, 2, 5 becomes C0 05, while 1, 1, 2, 5 becomes C1 05
    // 01 02, with the program moved in front of the other two.
    if (b[0] == 0) return writeEvent(out, time, last, std::array<UINT8, 2>{0xC0, b[3]});
    return writeEvent(out, time, last, std::array<UINT8, 4>{0xC1, b[3], b[1], b[2]});
}

_ContSrvResult ContentConverter::writeRpnData(Data& in, Data& out, UINT32 time, UINT32& last) {
    UINT8 b[5]; // f, a, b, c, d
    _ContSrvResult r = readBytes(in, b, 5);
    if (r != Success) return r;
    UINT8 const f = b[0];
    // Five operands are read whatever f says. Bit 0x40 lets c through and bit 0x20 lets d through;
    // a value whose bit is clear is stored as 0xFF. f = 0x40 gives B2, a, b, c, FF, while f = 0x61
    // gives B1, a, b, c, d.
    std::array<UINT8, 5> const bytes{static_cast<UINT8>((f & 0x1F) == 0 ? 0xB2 : 0xB1), b[1], b[2],
                                     static_cast<UINT8>((f & 0x40) ? b[3] : 0xFF),
                                     static_cast<UINT8>((f & 0x20) ? b[4] : 0xFF)};
    return writeEvent(out, time, last, bytes);
}

_ContSrvResult ContentConverter::writeCtrlData(Data& in, Data& out, UINT32 time, UINT32& last) {
    return copyEvent<2>(in, out, 0xB0, time, last);
}

_ContSrvResult ContentConverter::writePatData(Data& in, Data& out, UINT32 time, UINT32& last) {
    return copyEvent<2>(in, out, 0xA0, time, last);
}

_ContSrvResult ContentConverter::writeSysExData(Data& in, Data& out, UINT32 time, UINT32& last) {
    // The message has no length up front, so its end mark is looked for in memory first, without
    // moving the read position. A missing mark is thus noticed before a buffer is sized or a byte
    // written.
    UINT32 const rest = in.getRestSize();
    UINT8 const* at = in.convertToPointer(in.tell());
    void const* endMark = rest ? std::memchr(at, 0xF7, rest) : nullptr;
    if (!endMark) return ContSrvResult_ShortRead; // ran out before the end mark
    UINT32 const n = static_cast<UINT32>(static_cast<UINT8 const*>(endMark) - at) + 1;
    if (n > SequenceVarLengthMax) return ContSrvResult_BadFormat;
    std::vector<UINT8> message(n);
    _ContSrvResult r = readBytes(in, message.data(), n);
    if (r == Success) r = writeDelta(out, time, last);
    if (r == Success) r = put8(out, 0xF0);
    // The length counts what follows it, end mark included: 43 10 F7 is stored as F0 03 43 10 F7.
    if (r == Success) r = writeVarLength(out, n);
    if (r == Success) r = put(out, message.data(), n);
    return r;
}

_ContSrvResult ContentConverter::writeNoteData(Data& in, Data& out, UINT8 opcode, UINT32 time, UINT32& last) {
    if (opcode < 0xC0 || opcode > 0xEF) return ContSrvResult_OutOfRange;
    // The opcode's low 4 bits are the top of the gate time and each extra byte adds 7 bits below
    // them, which gives 4, 11 or 25 bits. D1 10 means 1 * 128 + 16 = 144.
    UINT32 const gateBytes = opcode < 0xD0 ? 0 : opcode < 0xE0 ? 1 : 3;
    UINT8 b[5]; // gate bytes, note, velocity
    _ContSrvResult r = readBytes(in, b, gateBytes + 2);
    if (r != Success) return r;
    UINT32 gate = opcode & 0x0F;
    for (UINT32 i = 0; i < gateBytes; ++i) gate = gate * 128 + (b[i] & 0x7F);
    std::array<UINT8, 4> const bytes{0x91, b[gateBytes], b[gateBytes + 1], 0x00};
    r = writeEvent(out, time, last, bytes);
    if (r == Success) r = writeVarLength(out, gate);
    return r;
}

// ---------------------------------------------------------------- the opcode stream

_ContSrvResult ContentConverter::convertEseq(Data& in, Data& out, UINT32* endTime) {
    // time is the running position in the input, last that of the last event written. Steps add to
    // time alone, so opcodes that write nothing simply lengthen the next delta.
    UINT32 time = 0;
    UINT32 last = 0;
    for (;;) {
        UINT8 op = 0;
        _ContSrvResult r = readByte(in, op);
        if (r != Success) return r;
        if (op < 0x80) continue;
        // The short step carries 5 bits, up to 31 ticks; the long one below carries 12 bits, up to
        // 4095: A3 0A gives 3 * 128 + 10 = 394.
        if (op < 0xA0) {
            r = advance(time, op & 0x1F);
        } else if (op < 0xC0) {
            UINT8 b = 0;
            r = readByte(in, b);
            if (r == Success) r = advance(time, (op & 0x1F) * 128u + (b & 0x7F));
        } else if (op < 0xF0) {
            r = writeNoteData(in, out, op, time, last);
        } else {
            EseqOpcode const& entry = eseqOpcodes[op - 0xF0];
            switch (entry.action) {
            case EseqAction::Skip: {
                // The skip counts in the table are 0 or 1; a larger one needs a larger buffer
                // here.
                UINT8 skipped[1];
                r = readBytes(in, skipped, entry.skipBytes);
                break;
            }
            case EseqAction::End:
                // This is the one successful way out. Input that runs out first returns the read
                // error, with endTime not set and the end event missing.
                r = writeEotData(out, time, last);
                if (r == Success && endTime) *endTime = time;
                return r;
            case EseqAction::Handle:
                r = entry.handler(in, out, time, last);
                break;
            }
        }
        if (r != Success) return r;
    }
}

} // namespace ContSrv_tollan
