// Byte layouts of the sequence chunks and of the single events of their streams.
#include "SequenceTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using ContSrv_tollan::ContentConverter;
using ContSrv_tollan::Data;
using namespace seqtest;

namespace {

using Arpeggio = ContentConverter::_arpeggio_info_t;
using Pattern = ContentConverter::_pattern_info_t;
using Song = ContentConverter::_song_info_t;

// Eleven constant bytes in the middle of a TRKa body: four leading bytes, these, then a closing
// zero make the 16 that the size field states.
Bytes const chunksTrackFixed{0x00, 0x00, 0x64, 0x00, 0x64, 0x00, 0x00, 0x64, 0x00, 0x64, 0x64};
// Nineteen constant bytes of the ATrk header. With 5 bytes before them, 2 behind and the closing
// zero they make 27, and each listed pair adds 2 more.
Bytes const chunksArpeggioTrackFixed{0xFF, 0x00, 0xFF, 0x0F, 0xFF, 0x07, 0xFF, 0xFF, 0xFF, 0xFF,
                               0x00, 0x00, 0x03, 0x00, 0x00, 0x06, 0x00, 0x7F, 0x00};

struct VarCase {
    UINT32 value;
    Bytes bytes;
};

TEST(SequenceVarLength, EncodesEveryGroupCountUpTo28Bits) {
    // The values sit on both sides of each 7-bit group boundary, where a wrong group count would
    // show. 0x7F still fits one byte, while 0x80 splits into groups 1 and 0 and becomes 81 00,
    // with the top bit set on every byte but the last.
    VarCase const cases[] = {
        {0, {0x00}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
        {0x200000, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (VarCase const& c : cases) {
        auto out = output();
        EXPECT_EQ(ContSrv_tollan::writeVarLength(*out, c.value), 1u) << std::hex << c.value;
        EXPECT_EQ(seqBytesOf(*out), c.bytes) << std::hex << c.value;
    }
}

TEST(SequenceVarLength, RefusesValuesAbove28BitsAndWritesNothing) {
    // 0x10000000 is the first value that would need a fifth group. The empty buffer afterwards
    // shows that the range is checked before the first byte goes out, so a refused value leaves no
    // partial number behind.
    for (UINT32 value : {0x10000000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        auto out = output();
        EXPECT_EQ(ContSrv_tollan::writeVarLength(*out, value), 35u) << std::hex << value;
        EXPECT_EQ(out->getSize(), 0u);
    }
}

TEST(SequenceVarLength, ReadOnlyOutputIsAWriteFailure) {
    // The value 5 is valid and takes one byte, so code 44 can come only from the failing write and
    // not from the range check.
    auto out = input({});
    EXPECT_EQ(ContSrv_tollan::writeVarLength(*out, 5), 44u);
}

struct TempoCase {
    // Tenths of a beat per minute, so the expected microseconds per beat are 600000000 / tempo,
    // rounded down: 1200 gives 500000, or 07 A1 20, and 65535 gives 9155, or 00 23 C3. Zero gets a
    // fixed result instead of a division, and results above 24 bits are held at FF FF FF because
    // the event has three data bytes.
    UINT16 tempo;
    Bytes micro;
};

TEST(SequenceEvents, TempoEventFromTenthsOfBeats) {
    TempoCase const cases[] = {
        {1200, {0x07, 0xA1, 0x20}}, // 500000 us
        {0, {0x4C, 0x4B, 0x40}},    // 5000000 us
        {20, {0xFF, 0xFF, 0xFF}},   // 30000000 us, above 24 bits
        {35, {0xFF, 0xFF, 0xFF}},   // 17142857 us, just above
        {36, {0xFE, 0x50, 0x2A}},   // 16666666 us, just below
        {65535, {0x00, 0x23, 0xC3}},
    };
    for (TempoCase const& c : cases) {
        auto out = output();
        UINT32 last = 0;
        ASSERT_EQ(ContentConverter::writeTempoData(*out, c.tempo, 0, last), 1u);
        Bytes expected = Builder()({0x00, 0xFF, 0x51, 0x03}).add(c.micro);
        EXPECT_EQ(seqBytesOf(*out), expected) << c.tempo;
    }
}

struct MeterCase {
    // The low three bits choose the note value (1 sixteenth, 2 eighth, 4 quarter) and the upper
    // five hold the numerator minus one. 0x29 is 00101 001, so 5 + 1 = 6 sixteenths. The data
    // bytes are the numerator, the denominator as a power of two, the clocks per click and a
    // constant 8.
    UINT8 meter;
    Bytes data;
};

TEST(SequenceEvents, MeterEventFromMeterByte) {
    MeterCase const cases[] = {
        {0x1C, {0x04, 0x02, 0x18, 0x08}}, // 4/4
        {0x29, {0x06, 0x04, 0x06, 0x08}}, // 6/16
        {0x12, {0x03, 0x03, 0x0C, 0x08}}, // 3/8
        {0x18, {0x04, 0x02, 0x18, 0x08}}, // code 0 counts as quarters
        {0x1B, {0x04, 0x02, 0x18, 0x08}}, // code 3 too
        {0xFF, {0x20, 0x02, 0x18, 0x08}}, // five numerator bits: 32
    };
    for (MeterCase const& c : cases) {
        auto out = output();
        UINT32 last = 0;
        ASSERT_EQ(ContentConverter::writeMeterData(*out, c.meter, 0, last), 1u);
        Bytes expected = Builder()({0x00, 0xFF, 0x58, 0x04}).add(c.data);
        EXPECT_EQ(seqBytesOf(*out), expected) << std::hex << int(c.meter);
    }
}

TEST(SequenceEvents, DeltaCountsFromTheLastEventAndMovesIt) {
    auto out = output();
    UINT32 last = 0;
    // The delta is the new time minus last, written as a variable-length number: 138 is 1 * 128 +
    // 10, hence 81 0A. On success last moves to the event's time, which is why the same call
    // repeated at 138 writes a delta of 0.
    ASSERT_EQ(ContentConverter::writeEotData(*out, 138, last), 1u);
    EXPECT_EQ(last, 138u);
    ASSERT_EQ(ContentConverter::writeEotData(*out, 138, last), 1u);
    // The 28-bit limit holds for the delta and not for the absolute time: this time is above
    // 0x0FFFFFFF, but its distance from 138 is exactly the largest value allowed.
    ASSERT_EQ(ContentConverter::writeEotData(*out, 0x0FFFFFFF + 138, last), 1u);
    Bytes expected = Builder()({0x81, 0x0A, 0xFF, 0x2F, 0x00})({0x00, 0xFF, 0x2F, 0x00})(
        {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00});
    EXPECT_EQ(seqBytesOf(*out), expected);
}

TEST(SequenceEvents, TimeBeforeTheLastEventOrDeltaAbove28BitsIsRefused) {
    auto out = output();
    UINT32 last = 100;
    // An unsigned 99 - 100 would wrap to 0xFFFFFFFF, so going backwards has its own code, 15,
    // apart from 35 for a delta that is too long. Neither refusal moves last or writes a byte, so
    // a caller's time stays in step with its output.
    EXPECT_EQ(ContentConverter::writeEotData(*out, 99, last), 15u);
    EXPECT_EQ(last, 100u);
    last = 0;
    EXPECT_EQ(ContentConverter::writeEotData(*out, 0x10000000, last), 35u);
    EXPECT_EQ(last, 0u);
    EXPECT_EQ(out->getSize(), 0u);
}

TEST(SequenceEvents, PhraseNameKeepsOnlyWhatItsLengthByteCounts) {
    auto out = output();
    UINT32 last = 0;
    ASSERT_EQ(ContentConverter::writePhraseName(*out, "A00:Arp", 0, last), 1u);
    EXPECT_EQ(seqBytesOf(*out), (Builder()({0x00, 0xFF, 0x03, 0x07}).text("A00:Arp").v));

    // The length is stored in a single byte, so 300 becomes 300 - 256 = 44. The text has to be cut
    // to the same 44 characters, otherwise a reader would take the remaining ones for events.
    std::string const longName(300, 'x');
    auto longOut = output();
    last = 0;
    ASSERT_EQ(ContentConverter::writePhraseName(*longOut, longName.c_str(), 0, last), 1u);
    EXPECT_EQ(seqBytesOf(*longOut), (Builder()({0x00, 0xFF, 0x03, 44}).text(std::string(44, 'x')).v));
}

TEST(SequenceChunks, PHhdWritesItsSizeDirectly) {
    auto out = output();
    ASSERT_EQ(ContentConverter::writePHhdChunk(*out, "Tiny", 3), 1u);
    // The size 10 is three 16-bit words plus the four name characters, with no terminator. The 480
    // is the number of ticks in a quarter note, which makes a 4/4 measure 1920 ticks in the other
    // tests.
    Bytes expected = Builder().text("PHhd").u32(10).u16(1).u16(3).u16(480).text("Tiny");
    EXPECT_EQ(seqBytesOf(*out), expected);
}

TEST(SequenceChunks, PHRaTRKaSNGa) {
    auto out = output();
    ASSERT_EQ(ContentConverter::writePHRaChunk(*out, "001:X", 1920), 1u);
    ASSERT_EQ(ContentConverter::writeTRKaChunk(*out, 1, 5), 1u);
    Song song;
    std::strcpy(song.name, "Song");
    ASSERT_EQ(ContentConverter::writeSNGaChunk(*out, song), 1u);
    // The three writers append to one buffer, so a wrong size or a stray byte in one chunk shifts
    // the next. A position takes 7 bytes, which gives PHRa its size: 4 + 4 + 5 + 7 = 20.
    Bytes expected = Builder()
                         .text("PHRa").u32(20).u32(0).u32(5).text("001:X").position(1920)
                         .text("TRKa").u32(16)({1, 1, 1, 5}).add(chunksTrackFixed)({0})
                         .text("SNGa").u32(11).u32(4).text("Song")({0, 0, 0});
    EXPECT_EQ(seqBytesOf(*out), expected);
}

TEST(SequenceChunks, PTNaListsEverySection) {
    auto out = output();
    auto pattern = std::make_unique<Pattern>();
    std::strcpy(pattern->name, "Pat");
    pattern->loops.resize(2);
    pattern->loops[0] = {0, 1920, {}};
    // The gap between 1920 and 3840 is deliberate input: start and end are written as stored, so
    // the writer must not close up the sections.
    pattern->loops[1] = {3840, 5760, {}};
    ASSERT_EQ(ContentConverter::writePTNaChunk(*out, *pattern), 1u);
    Bytes expected = Builder()
                         .text("PTNa").u32(4 + 3 + 3 + 1 + 28).u32(3).text("Pat")({0, 0, 0})({2})
                         .position(0).position(1920).position(3840).position(5760);
    EXPECT_EQ(seqBytesOf(*out), expected);

    // The number of sections is written as one byte, and 256 would come out as 0, so it is refused
    // as a bad argument.
    pattern->loops.resize(256);
    EXPECT_EQ(ContentConverter::writePTNaChunk(*out, *pattern), 15u);
}

TEST(SequenceChunks, ARPaCarriesLengthAndMeter) {
    auto out = output();
    Arpeggio arp;
    std::strcpy(arp.name, "Arp");
    arp.length = 3840;
    arp.meter[0] = 4, arp.meter[1] = 2, arp.meter[2] = 24, arp.meter[3] = 8;
    ASSERT_EQ(ContentConverter::writeARPaChunk(*out, arp), 1u);
    // The size 34 adds up as 4 for the name length, 3 for the name, 4 constant bytes, two
    // positions of 7, 4 for the meter, 4 more constants and a closing zero.
    Bytes expected = Builder()
                         .text("ARPa").u32(34).u32(3).text("Arp")({0, 0, 0, 1})
                         .position(0).position(3840)({4, 2, 24, 8})({0xFF, 0xFF, 0xFF, 0x03})({0});
    EXPECT_EQ(seqBytesOf(*out), expected);
}

TEST(SequenceChunks, NTrkPatchesItsSizeAndReportsTheEndTime) {
    auto in = input({0x85, 0xC7, 0x3C, 0x64, 0x83, 0xF2});
    auto out = output();
    // The odd starting value proves that the writer sets the end time. The result is 5 + 3 = 8,
    // the sum of the steps 0x85 and 0x83. The note's own length of 7 does not count, and the end
    // event's delta of 3 is likewise measured from the start of the note.
    UINT32 end = 0xDEAD;
    ASSERT_EQ(ContentConverter::writeNTrkChunk(*in, *out, "005:Intro_A", &end), 1u);
    EXPECT_EQ(end, 8u);
    Bytes events = Builder()({0x00, 0xFF, 0x03, 11}).text("005:Intro_A")({0x05, 0x91, 0x3C, 0x64, 0x00, 0x07})(
        {0x03, 0xFF, 0x2F, 0x00});
    EXPECT_EQ(seqBytesOf(*out), (Builder().chunk("NTrk", events).v));
}

TEST(SequenceChunks, HalfWrittenChunkKeepsSizeZero) {
    auto in = input({0x85, 0xC7, 0x3C}); // cut inside the note
    auto out = output();
    // The size field is first written as zero and filled in after the stream has been converted. A
    // stream that breaks off returns 42 before that step, so the zero marks the chunk as
    // incomplete.
    EXPECT_EQ(ContentConverter::writeNTrkChunk(*in, *out, "P", nullptr), 42u);
    Bytes const bytes = seqBytesOf(*out);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Builder().text("NTrk").u32(0).v));
}

TEST(SequenceChunks, ChunksAppendAtTheEndWhateverTheCursor) {
    auto out = output();
    ASSERT_EQ(ContentConverter::writePHhdChunk(*out, "A", 1), 1u);
    // With the cursor back at the start, a writer that trusted it would overwrite PHhd. Both ids
    // must still be found, in the order of the calls.
    out->rewind();
    ASSERT_EQ(ContentConverter::writeTRKaChunk(*out, 0, 0), 1u);
    std::vector<Chunk> chunks;
    ASSERT_TRUE(walkChunks(seqBytesOf(*out), chunks));
    EXPECT_EQ(chunkIds(chunks), (std::vector<std::string>{"PHhd", "TRKa"}));
}

TEST(SequenceChunks, ChunkSizeFixUp) {
    auto out = output();
    UINT8 const prefix[6] = {'a', 'b', 'c', 'd', 0, 0};
    out->write(prefix, 6);
    UINT8 const zero[4] = {};
    out->write(zero, 4); // size field at data offset 6
    UINT8 const body[5] = {1, 2, 3, 4, 5};
    out->write(body, 5);
    // The size counts what lies behind the four-byte field: the buffer holds 15 bytes, so 15 - (6
    // + 4) = 5, stored with the high byte first.
    ASSERT_EQ(ContentConverter::writeChunkSize(*out, 6), 1u);
    EXPECT_EQ(seqBytesOf(*out), (Builder()({'a', 'b', 'c', 'd', 0, 0})({0, 0, 0, 5})({1, 2, 3, 4, 5}).v));
    EXPECT_EQ(out->getPayloadOffset(), 15u); // back at the end

    // A field at 12 would need the bytes up to 16, one more than the buffer has.
    EXPECT_EQ(ContentConverter::writeChunkSize(*out, 12), 15u); // the field would lie past the end
    auto readOnly = input({0, 0, 0, 0, 9});
    readOnly->seek(0, 2);
    EXPECT_EQ(ContentConverter::writeChunkSize(*readOnly, 0), 44u);
}

TEST(SequenceChunks, WritersIntoAReadOnlyBufferFailWithWriteCode) {
    auto out = input({});
    UINT32 last = 0;
    EXPECT_EQ(ContentConverter::writePHhdChunk(*out, "A", 1), 44u);
    EXPECT_EQ(ContentConverter::writeTRKaChunk(*out, 0, 0), 44u);
    EXPECT_EQ(ContentConverter::writePHRaChunk(*out, "A", 0), 44u);
    EXPECT_EQ(ContentConverter::writeTempoData(*out, 1200, 0, last), 44u);
    // The same buffer gives 15 here and not 44, so the name is checked before a write is tried.
    EXPECT_EQ(ContentConverter::writePHhdChunk(*out, nullptr, 1), 15u);
}

Arpeggio trackHeaderArpeggio() {
    Arpeggio arp;
    // Track t has its mode at h[13 + t]. The list runs in two columns, first bytes from h[19] and
    // second bytes from h[35], and 0xFF in the first column ends it. The ATrk writer interleaves
    // them, here as 10 11 20 21 behind the count 2.
    UINT8* h = arp.header;
    h[13] = 2;  // mode 2 -> 6
    h[18] = 0xF0;
    h[52] = 0x20; // 0xF0 + 0x20 wraps to 0x10
    h[19] = 0x10, h[20] = 0x20, h[21] = 0xFF;
    h[35] = 0x11, h[36] = 0x21;
    h[51] = 0x33;
    arp.track[0].firstNumber = 1;
    arp.track[0].secondNumber = 0x80;
    std::strcpy(arp.track[0].phraseName, "A00:Arp");
    return arp;
}

TEST(SequenceChunks, ATrkHeaderBlockAndStream) {
    Arpeggio arp = trackHeaderArpeggio();
    auto in = input({0xF2});
    auto out = output();
    ASSERT_EQ(ContentConverter::writeATrkChunk(*in, *out, arp, 0), 1u);
    // The second byte is the sum of h[18] and h[52], cut to 8 bits. With two pairs the block has
    // 27 + 2 * 2 = 31 bytes, which is also the value written in front of it.
    Bytes header = Builder()({0x00, 0x10, 0x01, 0x80, 0x06}).add(chunksArpeggioTrackFixed)({0x33, 0x02})(
        {0x10, 0x11, 0x20, 0x21})({0x00});
    ASSERT_EQ(header.size(), 31u);
    Bytes events = Builder()({0x00, 0xFF, 0x03, 7}).text("A00:Arp")({0x00, 0xFF, 0x2F, 0x00});
    Bytes body = Builder().u32(31).add(header).add(events);
    EXPECT_EQ(seqBytesOf(*out), (Builder().chunk("ATrk", body).v));
}

TEST(SequenceChunks, ATrkListStopsAt16AndFirstByteZeroWithoutH18) {
    Arpeggio arp = trackHeaderArpeggio();
    // No 0xFF ends the first column, so the limit of 16 must. A seventeenth entry would be read
    // from h[35], where the second column begins.
    for (UINT32 i = 0; i < 16; ++i) arp.header[19 + i] = static_cast<UINT8>(i), arp.header[35 + i] = 0x40;
    // h[52] still holds 0x20, so a plain sum would give 0x20. A zero in h[18] has to stay zero.
    arp.header[18] = 0;
    auto in = input({0xF2});
    auto out = output();
    ASSERT_EQ(ContentConverter::writeATrkChunk(*in, *out, arp, 0), 1u);
    Bytes const bytes = seqBytesOf(*out);
    EXPECT_EQ(bytes[13], 0x00u) << "h[18] zero gives zero";
    // The chunk's id and size take 8 bytes and the block length 4, so the block starts at 12. Its
    // count byte is at 12 + 25 = 37, the pairs start at 38, and the closing zero follows 32 bytes
    // later.
    EXPECT_EQ((bytes[8] << 24) | (bytes[9] << 16) | (bytes[10] << 8) | bytes[11], 27 + 32);
    EXPECT_EQ(bytes[37], 16u);
    EXPECT_EQ(bytes[38 + 30], 15u);
    EXPECT_EQ(bytes[38 + 31], 0x40u);
    EXPECT_EQ(bytes[38 + 32], 0x00u);
}

TEST(SequenceChunks, ATrkTrackModeTable) {
    UINT8 const table[27] = {0, 1, 6, 7, 9, 10, 11, 13, 14, 15, 17, 18, 19, 21,
                             22, 23, 25, 2, 3, 4, 5, 8, 12, 16, 20, 24, 26};
    // Modes 27 and 28 are the first two past the table, so the loop also covers the fallback to 0.
    // The result is the fifth byte of the block, at 12 + 4 = 16.
    for (UINT32 mode = 0; mode <= 28; ++mode) {
        Arpeggio arp = trackHeaderArpeggio();
        arp.header[16] = static_cast<UINT8>(mode); // track 3
        auto in = input({0xF2});
        auto out = output();
        ASSERT_EQ(ContentConverter::writeATrkChunk(*in, *out, arp, 3), 1u);
        UINT8 expected = mode < 27 ? table[mode] : 0; // unknown modes fall back to the first
        EXPECT_EQ(seqBytesOf(*out)[16], expected) << mode;
    }
    Arpeggio arp = trackHeaderArpeggio();
    auto in = input({0xF2});
    auto out = output();
    // Tracks are numbered 0 to 3, so 4 is the first index refused.
    EXPECT_EQ(ContentConverter::writeATrkChunk(*in, *out, arp, 4), 15u);
}

TEST(SequenceChunks, PatternCTrkCarriesTempoOnlyInSectionZero) {
    auto pattern = std::make_unique<Pattern>();
    pattern->tempo = 1200;
    pattern->loops.resize(16);
    std::strcpy(pattern->loops[0].name, "C00:P");
    std::strcpy(pattern->loops[1].name, "C01:P");
    pattern->section[0].meter = 0x1C;
    pattern->section[1].meter = 0x29;
    auto out = output();
    ASSERT_EQ(ContentConverter::writeCTrkChunk(*out, *pattern, 0), 1u);
    ASSERT_EQ(ContentConverter::writeCTrkChunk(*out, *pattern, 1), 1u);
    // The order within the chunk is name, meter, tempo, end, each with a delta of 0. The second
    // section leaves out the tempo event, although the tempo belongs to the whole pattern.
    Bytes first = Builder()({0x00, 0xFF, 0x03, 5}).text("C00:P")({0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08})(
        {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20})({0x00, 0xFF, 0x2F, 0x00});
    Bytes second = Builder()({0x00, 0xFF, 0x03, 5}).text("C01:P")({0x00, 0xFF, 0x58, 0x04, 0x06, 0x04, 0x06, 0x08})(
        {0x00, 0xFF, 0x2F, 0x00});
    EXPECT_EQ(seqBytesOf(*out), (Builder().chunk("CTrk", first).chunk("CTrk", second).v));
    EXPECT_EQ(ContentConverter::writeCTrkChunk(*out, *pattern, 16), 15u);
}

TEST(SequenceTempoMeterList, MergesByTime) {
    ContentConverter::TempoMeterList list;
    // An entry holds a time, a tempo and a meter, where 0 means that the value does not change
    // there. Setting one value at a time already listed keeps the other: the meter set at 0 leaves
    // 1200 alone. A new time is sorted in, so 480 lands before 960 although it was set later.
    list.add({0, 1200, 0x1C});
    list.setMeter(0, 0x29);
    list.setTempo(960, 1000);
    list.setMeter(480, 0x1C);
    list.setTempo(960, 900);
    auto entries = list.entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].time, 0u);
    EXPECT_EQ(entries[0].tempo, 1200u);
    EXPECT_EQ(entries[0].meter, 0x29u);
    EXPECT_EQ(entries[1].time, 480u);
    EXPECT_EQ(entries[1].tempo, 0u);
    EXPECT_EQ(entries[2].time, 960u);
    EXPECT_EQ(entries[2].tempo, 900u);
    EXPECT_EQ(entries[2].meter, 0u);
}

TEST(SequenceNames, Cleaning) {
    struct Case {
        char const* field;
        UINT32 width;
        char const* cleaned;
    };
    Case const cases[] = {
        {"Intro/A ", 8, "Intro_A"},
        {"          ", 10, ""},
        {"a:b/c\0  d", 9, "a_b_c"}, // stops at the zero byte when read as text
        {"AB  \0\0 \0", 8, "AB"},
        {"12345678", 8, "12345678"},
    };
    for (Case const& c : cases) {
        // The widest field has 10 characters, so the buffer has room for the terminator at
        // name[width]. The Z put there would show up in the comparison if the cleaner left it
        // standing.
        char name[16] = {};
        std::memcpy(name, c.field, c.width);
        name[c.width] = 'Z'; // the terminator is set by the cleaner
        ContSrv_tollan::cleanSequenceName(name, c.width);
        EXPECT_STREQ(name, c.cleaned);
    }
}

} // namespace
