// Whole arpeggios, patterns and songs of the sibling instruments, read from their
// content data and written as our sequence chunks.
#include "appservices/converter/SequenceRecords.h"

#include <array>
#include <cstdio>
#include <memory>

namespace ContSrv_tollan {

using namespace SequenceIo;

namespace {

// Short name for the result that the chained "if (r == Success)" steps below test; the first
// failing step keeps its code in r and the later ones are passed over.
constexpr UINT32 Success = ContSrvResult_Success;

// Region sizes in pattern and song headers are counted in blocks of this many bytes, so a count of
// 3 means 384 bytes.
constexpr UINT32 BlockSize = 128;
constexpr UINT32 MeasureTicksOfQuarters = 1920; // 4/4 at 480 ticks a quarter

// Arpeggio denominator power by code; codes other than 1, 2 and 4 count as quarters,
// as the meter event does.
constexpr std::array<UINT8, 8> arpeggioPowerTable{2, 4, 3, 2, 2, 2, 2, 2};

// Pattern layout.
constexpr UINT32 PatternNameOffset = 32;
constexpr UINT32 PatternBlocksOffset = 128;
constexpr UINT32 PatternRegionsOffset = 640;
constexpr UINT32 PatternTempoOffset = 48;     // behind the regions
constexpr UINT32 PatternSectionsOffset = 600; // behind the regions
constexpr UINT32 PatternSectionSize = 66;
// A section record is 66 bytes apart from the next, but only its front is read: meter, length,
// then flags from byte 2 and phrase numbers from byte 18.
constexpr UINT32 PatternSectionBytesRead = 34;
constexpr UINT32 PatternStreamOffset = 26; // into a phrase region
constexpr UINT8 PatternTrackPlays = 0xF8;

// Song layout.
constexpr UINT32 SongNameOffset = 32;
constexpr UINT32 SongTempoMeterBlocksOffset = 86;
constexpr UINT32 SongTrackBlocksOffset = 92;
constexpr UINT32 SongRegionsOffset = 128;
constexpr UINT32 SongTempoOffset = 48; // into the block behind the meter track

// The array reference supplies N, so a text that is too long is cut to fit dst instead of running
// past it.
template <size_t N, class... Args> void format(char (&dst)[N], char const* pattern, Args... args) {
    std::snprintf(dst, N, pattern, args...);
}

// The offset is absolute, and the input is left behind the name. The buffer must hold at least
// width bytes.
_ContSrvResult readName(Data& in, UINT64 offset, char* name, UINT32 width) {
    _ContSrvResult r = seekTo(in, offset);
    if (r == Success) r = readBytes(in, reinterpret_cast<UINT8*>(name), width);
    if (r == Success) cleanSequenceName(name, width);
    return r;
}

// Compares the step with the room left before adding, so the sum can't wrap. At time 0xFFFFFF00 a
// step of 0xFF is still taken, while 0x100 returns BadFormat and leaves time as it was. The step
// is 64 bits wide so that a product can be passed in whole.
_ContSrvResult advance(UINT32& time, UINT64 step) {
    if (step > 0xFFFFFFFFu - time) return ContSrvResult_BadFormat;
    time += static_cast<UINT32>(step);
    return Success;
}

} // namespace

// ---------------------------------------------------------------- tempo and meter tracks

_ContSrvResult ContentConverter::readTempoTrack(Data& in, TempoMeterList& list) {
    // Time is the running sum of the steps read so far; a tempo is entered in the list at the sum
    // reached when its event comes up.
    UINT32 time = 0;
    for (;;) {
        UINT8 op = 0;
        _ContSrvResult r = readByte(in, op);
        if (r != Success) return r;
        // Short step: the low five bits are the ticks, so 0x85 moves time on by 5.
        if (op >= 0x80 && op <= 0x9F) {
            r = advance(time, op & 0x1F);
        } else if (op >= 0xA0 && op <= 0xBF) {
            // Long step with seven more bits in a second byte: 0xA1 0x10 gives 1 * 128 + 16 = 144
            // ticks, and the largest is 4095.
            UINT8 b = 0;
            r = readByte(in, b);
            if (r == Success) r = advance(time, (op & 0x1F) * 128u + (b & 0x7F));
        } else if (op == 0xF5) {
            // The tempo comes as two 7-bit halves, low half first: 0x38 0x09 gives 56 + 9 * 128 =
            // 1208. The maximum of 16383 fits the 16-bit value.
            UINT8 b[2];
            r = readBytes(in, b, 2);
            if (r == Success) list.setTempo(time, static_cast<UINT16>((b[0] & 0x7F) + (b[1] & 0x7F) * 128));
        } else if (op == 0xF0) {
            // The operand has no effect here but must be consumed, or it would be taken for the
            // next op.
            UINT8 b = 0;
            r = readByte(in, b);
        } else if (op == 0xF2) {
            // Only the end mark ends the track with success, and it leaves the input directly
            // behind the mark, where a following track can be read.
            return Success;
        } else {
            // The operand length of an unknown op can't be told, so reading on would lose the
            // event boundaries.
            return ContSrvResult_BadFormat;
        }
        if (r != Success) return r;
    }
}

_ContSrvResult ContentConverter::readMeterTrack(Data& in, TempoMeterList& list) {
    UINT32 time = 0;
    // Steps in this track count measures, not ticks. Until the first meter event they are measured
    // as 4/4.
    UINT32 measure = MeasureTicksOfQuarters;
    for (;;) {
        UINT8 op = 0;
        _ContSrvResult r = readByte(in, op);
        if (r != Success) return r;
        if (op >= 0xC0 && op <= 0xCF) {
            // An 11-bit measure count, turned into ticks with the meter now in force: 0xC0 0x04 at
            // 1920 ticks moves time on by 7680. The product is formed in 64 bits so that advance
            // can see an overflow.
            UINT8 b = 0;
            r = readByte(in, b);
            if (r == Success) r = advance(time, UINT64((op & 0x0F) * 128u + (b & 0x7F)) * measure);
        } else if (op == 0xF7) {
            UINT8 meter = 0;
            r = readByte(in, meter);
            if (r != Success) return r;
            // A meter without a measure length is refused before it reaches the list; with a
            // length of 0 the later steps would no longer move time.
            UINT32 const length = getOneMeasure(meter);
            if (length == 0) return ContSrvResult_BadFormat;
            list.setMeter(time, meter);
            // The new length applies from here on. Two measures of 1920 followed by one of 1440
            // end at 5280.
            measure = length;
        } else if (op == 0xF0) {
            UINT8 b = 0;
            r = readByte(in, b);
        } else if (op == 0xF2) {
            return Success;
        } else {
            return ContSrvResult_BadFormat;
        }
        if (r != Success) return r;
    }
}

// ---------------------------------------------------------------- arpeggio

_ContSrvResult ContentConverter::convertArpeggio(Data& in, Data& out) {
    _arpeggio_info_t info;
    UINT8* const h = info.header;

    UINT32 headerSize = 0;
    _ContSrvResult r = readLong(in, headerSize);
    if (r != Success) return r;
    // The size is checked before the read because the header goes into a fixed buffer, and the
    // byte positions used below count on this one layout.
    if (headerSize != _arpeggio_info_t::HeaderSize) return ContSrvResult_BadFormat;
    r = readBytes(in, h, _arpeggio_info_t::HeaderSize);
    if (r != Success) return r;
    // Start of the first track's size field. The tracks are walked twice, first for their sizes
    // and then for their streams, and the second walk starts again from here.
    UINT32 const behindHeader = in.getPayloadOffset();

    for (_arpeggio_info_t::Track& track : info.track) {
        r = readLong(in, track.size);
        if (r == Success) r = skip(in, track.size);
        if (r != Success) return r;
        if (track.size != 0) ++info.presentTracks;
    }
    // An arpeggio without data is refused before anything is written. This also keeps
    // presentTracks - 1 below from wrapping.
    if (info.presentTracks == 0) return ContSrvResult_BadFormat;
    r = seekTo(in, behindHeader);
    if (r != Success) return r;

    for (UINT32 i = 0; i < _arpeggio_info_t::NameSize; ++i) info.name[i] = static_cast<char>(h[3 + i]);
    cleanSequenceName(info.name, _arpeggio_info_t::NameSize);

    // Bits 3 to 6 hold the numerator less one and bits 0 to 2 the denominator code. 0x2A gives 5 +
    // 1 = 6 and code 2, which the table turns into power 3: a 6/8 meter.
    UINT32 const numerator = ((h[11] & 0x78) >> 3) + 1;
    UINT8 const power = arpeggioPowerTable[h[11] & 0x07];
    info.meter[0] = static_cast<UINT8>(numerator);
    info.meter[1] = power;
    // The four bytes follow the time signature of a MIDI file: numerator, denominator power,
    // clocks per click and 32nds per quarter. A quarter gives 24 clocks, an eighth 12.
    info.meter[2] = static_cast<UINT8>(96 >> power);
    info.meter[3] = 8;
    // The header stores the measure count less one. For 6/8 and h[12] = 1 this is 6 * 240 * 2 =
    // 2880 ticks.
    info.length = numerator * (MeasureTicksOfQuarters >> power) * (h[12] + 1u);

    for (UINT32 k = 0; k < _arpeggio_info_t::TrackSum; ++k) {
        _arpeggio_info_t::Track& track = info.track[k];
        track.firstNumber = h[17] == 1 ? static_cast<UINT8>(k + 1) : 1;
        track.secondNumber = h[17] == 1 ? static_cast<UINT8>(k + 1) : 0x80;
        format(track.phraseName, "A%02u:%s", k, info.name);
    }
    info.track[info.presentTracks - 1].secondNumber = 0x80;

    r = writePHhdChunk(out, info.name, static_cast<UINT16>(info.presentTracks));
    if (r != Success) return r;
    for (UINT32 k = 0; k < _arpeggio_info_t::TrackSum; ++k) {
        // Each size field is passed over; a track's stream ends at its end mark and the
        // next size field follows it.
        r = skip(in, 4);
        // An empty track consists of its size field alone and gets no chunk, but the field must
        // still be passed over to reach the next one.
        if (r == Success && info.track[k].size != 0) {
            BoundedInput track(in, info.track[k].size);
            r = writeATrkChunk(track.get(), out, info, static_cast<UINT8>(k));
        }
        if (r != Success) return r;
    }
    r = writeARPaChunk(out, info);
    if (r == Success) r = writeTRKaChunk(out, 3, 0);
    for (_arpeggio_info_t::Track const& track : info.track)
        if (r == Success && track.size != 0) r = writePHRaChunk(out, track.phraseName, 0);
    return r;
}

// ---------------------------------------------------------------- pattern

_ContSrvResult ContentConverter::convertPattern(Data& in, Data& out) {
    auto info = std::make_unique<_pattern_info_t>();
    _ContSrvResult r = readName(in, PatternNameOffset, info->name, _pattern_info_t::NameSize);
    if (r == Success) r = seekTo(in, PatternBlocksOffset);
    if (r == Success) r = readWords(in, info->blocks, _pattern_info_t::PhraseSum);
    if (r != Success) return r;

    std::array<UINT64, _pattern_info_t::PhraseSum> region{};
    // Regions lie back to back and a phrase of zero blocks takes no room. Counts of 2, 0 and 1 put
    // phrase 0 at 640 and phrase 2 at 896, and end the regions at 1024.
    UINT64 at = PatternRegionsOffset;
    for (UINT32 p = 0; p < _pattern_info_t::PhraseSum; ++p) {
        if (info->blocks[p] == 0) continue;
        ++info->presentPhrases;
        region[p] = at;
        char name[_pattern_info_t::PhraseNameSize + 1];
        r = readName(in, at, name, _pattern_info_t::PhraseNameSize);
        if (r != Success) return r;
        format(info->phraseName[p], "%03u:%s", p, name);
        at += UINT64(BlockSize) * info->blocks[p];
    }
    // The tempo and the sections have no fixed place; they lie behind the last region, so the
    // block counts must be summed before either can be found.
    UINT64 const behindRegions = at;

    r = seekTo(in, behindRegions + PatternTempoOffset);
    if (r == Success) r = readWords(in, &info->tempo, 1);
    for (UINT32 s = 0; s < _pattern_info_t::SectionSum && r == Success; ++s) {
        UINT8 bytes[PatternSectionBytesRead];
        r = seekTo(in, behindRegions + PatternSectionsOffset + UINT64(PatternSectionSize) * s);
        if (r == Success) r = readBytes(in, bytes, PatternSectionBytesRead);
        // Leaves before the bytes are used, as a failed read may not have filled them.
        if (r != Success) break;
        _pattern_info_t::Section& section = info->section[s];
        section.meter = bytes[0];
        section.length = bytes[1];
        for (UINT32 t = 0; t < _pattern_info_t::TrackSum; ++t) {
            // Flags and phrase numbers stay within the bytes read as long as there are no more
            // than 16 tracks.
            section.trackFlag[t] = bytes[2 + t];
            section.phraseNumber[t] = bytes[18 + t];
        }
    }
    if (r != Success) return r;

    // Sections follow each other with one measure between them.
    UINT32 position = 0;
    info->loops.resize(_pattern_info_t::SectionSum);
    for (UINT32 s = 0; s < _pattern_info_t::SectionSum; ++s) {
        UINT32 const measure = getOneMeasure(info->section[s].meter);
        // Checked before the first chunk is written, so a bad meter leaves the output untouched.
        if (measure == 0) return ContSrvResult_BadFormat;
        _loop_t& loop = info->loops[s];
        loop.start = position;
        // The stored length is one less than the measures played. In 4/4 a length of 3 gives a
        // loop from 0 to 7680, and the free measure puts the next section at 9600.
        loop.end = position + (info->section[s].length + 1u) * measure;
        position = loop.end + measure;
        format(loop.name, "C%02u:%s", s, info->name);
    }

    // The count must match the chunks that follow: one control track for each section and one note
    // track for each phrase that has blocks.
    r = writePHhdChunk(out, info->name, static_cast<UINT16>(info->presentPhrases + _pattern_info_t::SectionSum));
    for (UINT32 s = 0; s < _pattern_info_t::SectionSum && r == Success; ++s) r = writeCTrkChunk(out, *info, s);
    for (UINT32 p = 0; p < _pattern_info_t::PhraseSum && r == Success; ++p) {
        if (info->blocks[p] == 0) continue;
        r = seekTo(in, region[p] + PatternStreamOffset);
        if (r != Success) break;
        // The bound is what remains of the region behind the stream's start: 2 blocks leave 256 -
        // 26 = 230 bytes. Phrases without blocks were passed over, so the difference can't go
        // below zero.
        BoundedInput stream(in, UINT64(BlockSize) * info->blocks[p] - PatternStreamOffset);
        r = writeNTrkChunk(stream.get(), out, info->phraseName[p], nullptr);
    }
    if (r == Success) r = writePTNaChunk(out, *info);
    if (r == Success) r = writeTRKaChunk(out, 0, 0);
    for (UINT32 s = 0; s < _pattern_info_t::SectionSum && r == Success; ++s)
        r = writePHRaChunk(out, info->loops[s].name, info->loops[s].start);
    // Each track gets its own entry even when no section plays it; the phrase entries written
    // after it belong to that track.
    for (UINT32 t = 0; t < _pattern_info_t::TrackSum && r == Success; ++t) {
        r = writeTRKaChunk(out, 1, static_cast<UINT8>(t));
        for (UINT32 s = 0; s < _pattern_info_t::SectionSum && r == Success; ++s) {
            _pattern_info_t::Section const& section = info->section[s];
            UINT8 const phrase = section.phraseNumber[t];
            // A phrase without blocks has neither a note chunk nor a name, so it must not be
            // placed. The others are referred to by the name their chunk was written under.
            if (section.trackFlag[t] == PatternTrackPlays && info->blocks[phrase] != 0)
                r = writePHRaChunk(out, info->phraseName[phrase], info->loops[s].start);
        }
    }
    return r;
}

// ---------------------------------------------------------------- song

_ContSrvResult ContentConverter::convertSong(Data& in, Data& out) {
    _song_info_t info;
    _ContSrvResult r = readName(in, SongNameOffset, info.name, _song_info_t::NameSize);
    UINT16 tempoMeter[2] = {};
    if (r == Success) r = seekTo(in, SongTempoMeterBlocksOffset);
    if (r == Success) r = readWords(in, tempoMeter, 2);
    if (r == Success) r = seekTo(in, SongTrackBlocksOffset);
    if (r == Success) r = readWords(in, info.trackBlocks, _song_info_t::TrackSum);
    if (r != Success) return r;
    info.tempoBlocks = tempoMeter[0];
    info.meterBlocks = tempoMeter[1];

    // Starts at one for the control track, which is written whether or not a track has data.
    UINT32 count = 1;
    UINT64 sumN = 0;
    for (UINT16 n : info.trackBlocks) {
        sumN += n;
        if (n != 0) ++count;
    }
    UINT16 tempo[2] = {}; // the tempo and the word behind it
    // One header block, the track regions, then the tempo and meter blocks come before the tempo
    // word. With 10 track blocks and one block each for tempo and meter it lies at 128 * 13 + 48 =
    // 1712.
    r = seekTo(in, UINT64(BlockSize) * (1 + sumN + info.tempoBlocks + info.meterBlocks) + SongTempoOffset);
    if (r == Success) r = readWords(in, tempo, 2);
    if (r != Success) return r;
    info.tempo = tempo[0];

    format(info.controlPhraseName, "C00:%s", info.name);
    for (UINT32 t = 0; t < _song_info_t::TrackSum; ++t)
        if (info.trackBlocks[t] != 0) format(info.phraseName[t], "%03u:", t);

    r = writePHhdChunk(out, info.name, static_cast<UINT16>(count));
    if (r == Success) r = writeCTrkChunk(in, out, info);
    UINT64 at = SongRegionsOffset;
    for (UINT32 t = 0; t < _song_info_t::TrackSum && r == Success; ++t) {
        if (info.trackBlocks[t] == 0) continue;
        // Positions are worked out from the block counts, not from where the last reader stopped,
        // since the control track writer uses the same input and a stream may end before its
        // region does.
        r = seekTo(in, at);
        if (r != Success) break;
        BoundedInput stream(in, UINT64(BlockSize) * info.trackBlocks[t]);
        r = writeNTrkChunk(stream.get(), out, info.phraseName[t], nullptr);
        at += UINT64(BlockSize) * info.trackBlocks[t];
    }
    if (r == Success) r = writeSNGaChunk(out, info);
    if (r == Success) r = writeTRKaChunk(out, 0, 0);
    if (r == Success) r = writePHRaChunk(out, info.controlPhraseName, 0);
    for (UINT32 t = 0; t < _song_info_t::TrackSum && r == Success; ++t) {
        r = writeTRKaChunk(out, 1, static_cast<UINT8>(t));
        // A song track is a single phrase from time 0, under the name its note chunk carries; an
        // empty track keeps its entry but gets no phrase.
        if (r == Success && info.trackBlocks[t] != 0) r = writePHRaChunk(out, info.phraseName[t], 0);
    }
    return r;
}

} // namespace ContSrv_tollan
