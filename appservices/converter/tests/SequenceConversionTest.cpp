// Whole arpeggios, patterns and songs: inputs laid out by hand, outputs compared
// byte for byte, and the refusals of short or malformed inputs.
#include "SequenceTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

using ContSrv_tollan::ContentConverter;
using namespace seqtest;

namespace {

// The constant middle of a TRKa body. trka() puts four bytes in front and a zero behind, 16 in
// all.
Bytes const conversionTrackFixed{0x00, 0x00, 0x64, 0x00, 0x64, 0x00, 0x00, 0x64, 0x00, 0x64, 0x64};
Bytes const conversionArpeggioTrackFixed{0xFF, 0x00, 0xFF, 0x0F, 0xFF, 0x07, 0xFF, 0xFF, 0xFF, 0xFF,
                               0x00, 0x00, 0x03, 0x00, 0x00, 0x06, 0x00, 0x7F, 0x00};
Bytes const endOfTrack{0x00, 0xFF, 0x2F, 0x00};

// The name length goes into a single byte, which is enough for the short names used here. The
// leading zero is the delta, as the name comes first in each stream.
Bytes phraseNameEvent(std::string const& name) {
    return Builder()({0x00, 0xFF, 0x03, static_cast<UINT8>(name.size())}).text(name);
}
// In the expected files kind 0 carries the control phrases, kind 1 the sixteen numbered tracks and
// kind 3 the arpeggio.
Bytes trka(UINT8 kind, UINT8 number) { return Builder()({kind, 1, 1, number}).add(conversionTrackFixed)({0}); }
// Body only: the id and size are added by Builder::chunk. The position is in ticks.
Bytes phra(std::string const& name, UINT32 position) {
    return Builder().u32(0).u32(static_cast<UINT32>(name.size())).text(name).position(position);
}
// The count is that of the stream chunks, ATrk, CTrk and NTrk together, and not of all chunks in
// the output.
Bytes phhd(std::string const& name, UINT16 count) {
    return Builder().u16(1).u16(count).u16(480).text(name);
}

std::string formatted(char const* pattern, unsigned n, char const* name = "") {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, pattern, n, name);
    return buffer;
}

// Every prefix of a complete input is refused with a read or position code.
template <class Convert> void expectEveryCutRefused(Bytes const& full, Convert convert) {
    // The full length is left out of the loop, so the input must end with the last byte the
    // converter reads. A spare byte at the end would let the longest cut succeed and fail the
    // test.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        auto in = input(Bytes(full.begin(), full.begin() + cut));
        auto out = output();
        UINT32 r = convert(*in, *out);
        EXPECT_TRUE(r == 42 || r == 43) << "cut at " << cut << " gave " << r;
    }
}

// ---------------------------------------------------------------- arpeggio

using ConversionHeader = std::array<UINT8, 53>;

ConversionHeader tinyArpeggioHeader() {
    ConversionHeader h{};
    // Eight characters without a terminator, padded with blanks. Cleaning turns the slash and the
    // colon into underscores and drops the blanks, which leaves Arp_1_.
    std::memcpy(&h[3], "Arp/1:  ", 8);
    h[11] = 0x1C; // 4/4
    h[12] = 1;    // two measures
    h[13] = 2;    // track 0 mode 2 -> 6
    h[17] = 1;
    // These two are added for the second byte of the ATrk block: 3 + 4 = 7.
    h[18] = 3, h[52] = 4;
    h[19] = 0x10, h[20] = 0x20, h[21] = 0xFF;
    h[35] = 0x11, h[36] = 0x21;
    h[51] = 0x33;
    return h;
}

// The layout is the header size 53, the header, then four tracks with a 32-bit size in front of
// each. A size of 0 stands for an absent track. The first track size is therefore at offset 4 + 53
// = 57.
Bytes arpeggioInput(ConversionHeader const& h, std::array<Bytes, 4> const& tracks) {
    Builder b;
    b.u32(53);
    b.add(Bytes(h.begin(), h.end()));
    for (Bytes const& t : tracks) b.u32(static_cast<UINT32>(t.size())).add(t);
    return b;
}

Bytes const tinyArpeggio = arpeggioInput(tinyArpeggioHeader(), {Bytes{0xC7, 0x3C, 0x64, 0xF2}, {}, {}, {}});

TEST(ArpeggioConversion, TinyArpeggioByteForByte) {
    auto in = input(tinyArpeggio);
    auto out = output();
    ASSERT_EQ(ContentConverter::convertArpeggio(*in, *out), 1u);

    // The single track is the first and also the last one present, hence the number bytes 01 and
    // 80. Its mode 2 is mapped to 6.
    Bytes atrkHeader = Builder()({0x00, 0x07, 0x01, 0x80, 0x06}).add(conversionArpeggioTrackFixed)({0x33, 0x02})(
        {0x10, 0x11, 0x20, 0x21})({0x00});
    Bytes atrk = Builder().u32(31).add(atrkHeader).add(phraseNameEvent("A00:Arp_1_"))(
        {0x00, 0x91, 0x3C, 0x64, 0x00, 0x07}).add(endOfTrack);
    // The length is two measures of 4 * 480 ticks, 3840 in all.
    Bytes arpa = Builder().u32(6).text("Arp_1_")({0, 0, 0, 1}).position(0).position(3840)({4, 2, 24, 8})(
        {0xFF, 0xFF, 0xFF, 0x03})({0});
    // The phrase name A00:Arp_1_ ties the chunks together: it stands in the ATrk stream and again
    // in the PHRa that places the phrase at 0.
    Bytes expected = Builder()
                         .text("PHhd").u32(12).add(phhd("Arp_1_", 1))
                         .chunk("ATrk", atrk)
                         .chunk("ARPa", arpa)
                         .chunk("TRKa", trka(3, 0))
                         .chunk("PHRa", phra("A00:Arp_1_", 0));
    EXPECT_EQ(seqBytesOf(*out), expected);
}

TEST(ArpeggioConversion, ReadsFromTheCurrentPosition) {
    Bytes shifted = Builder()({0xAA, 0xBB}).add(tinyArpeggio);
    auto in = input(shifted);
    // Two filler bytes come first. A converter that worked with offsets from the start of the
    // buffer would read them as part of the header size.
    in->seek(2, 1);
    auto out = output();
    ASSERT_EQ(ContentConverter::convertArpeggio(*in, *out), 1u);
    auto plainIn = input(tinyArpeggio);
    auto plainOut = output();
    ASSERT_EQ(ContentConverter::convertArpeggio(*plainIn, *plainOut), 1u);
    EXPECT_EQ(seqBytesOf(*out), seqBytesOf(*plainOut));
}

TEST(ArpeggioConversion, NoTracksGives35AndWritesNothing) {
    // Four empty tracks have valid sizes, so the refusal comes from having nothing to convert. It
    // comes before PHhd is written, as the empty output shows.
    auto in = input(arpeggioInput(tinyArpeggioHeader(), {}));
    auto out = output();
    EXPECT_EQ(ContentConverter::convertArpeggio(*in, *out), 35u);
    EXPECT_EQ(out->getSize(), 0u);
}

TEST(ArpeggioConversion, HeaderSizeOtherThan53Gives35) {
    Bytes bytes = tinyArpeggio;
    // The low byte of the 32-bit header size, which is stored with the high byte first: 53 becomes
    // 52.
    bytes[3] = 52;
    auto in = input(bytes);
    auto out = output();
    EXPECT_EQ(ContentConverter::convertArpeggio(*in, *out), 35u);
    EXPECT_EQ(out->getSize(), 0u);
}

TEST(ArpeggioConversion, TrackSizeBeyondTheDataGives43) {
    Bytes bytes = arpeggioInput(tinyArpeggioHeader(), {Bytes{0xF2}, {}, {}, {}});
    // The size of track 0 becomes 0xFFFFFFF0. Added to the track's start at 61 in 32 bits it would
    // wrap round to 45 and seem to lie inside the data, so a check on the plain sum would let it
    // pass.
    bytes[57] = 0xFF, bytes[58] = 0xFF, bytes[59] = 0xFF, bytes[60] = 0xF0;
    auto in = input(bytes);
    auto out = output();
    EXPECT_EQ(ContentConverter::convertArpeggio(*in, *out), 43u);
    EXPECT_EQ(out->getSize(), 0u);
}

TEST(ArpeggioConversion, NumberBytesAndTracksReadBehindEachEndMark) {
    ConversionHeader h = tinyArpeggioHeader();
    // Three tracks are present and the fourth is empty. Each one starts where the size of the one
    // before says, so an error in one would spoil the next.
    auto in = input(arpeggioInput(h, {Bytes{0xF2}, Bytes{0x84, 0xFD, 0x40, 0xF2}, Bytes{0xF2}, {}}));
    auto out = output();
    ASSERT_EQ(ContentConverter::convertArpeggio(*in, *out), 1u);
    std::vector<Chunk> chunks;
    ASSERT_TRUE(walkChunks(seqBytesOf(*out), chunks));
    ASSERT_EQ(chunkIds(chunks), (std::vector<std::string>{"PHhd", "ATrk", "ATrk", "ATrk", "ARPa", "TRKa", "PHRa",
                                                          "PHRa", "PHRa"}));
    EXPECT_EQ(chunks[0].body[3], 3u); // count
    // body offsets are chunk offsets minus 8: number bytes at 6 and 7
    EXPECT_EQ(chunks[1].body[6], 1u);
    EXPECT_EQ(chunks[1].body[7], 1u);
    EXPECT_EQ(chunks[2].body[6], 2u);
    EXPECT_EQ(chunks[2].body[7], 2u);
    EXPECT_EQ(chunks[3].body[6], 3u);
    EXPECT_EQ(chunks[3].body[7], 0x80u); // last present track
    Bytes const second = chunks[2].body;
    Bytes const events = Builder().add(phraseNameEvent("A01:Arp_1_"))({0x04, 0xD0, 0x40})({0x00, 0xFF, 0x2F, 0x00});
    // Compared from the back, as the event stream is the tail of the ATrk body behind the header
    // block. The step 0x84 becomes the delta 04, and FD 40 becomes D0 40.
    EXPECT_TRUE(std::equal(events.rbegin(), events.rend(), second.rbegin()));
    EXPECT_EQ(chunks[6].body, phra("A00:Arp_1_", 0));
    EXPECT_EQ(chunks[7].body, phra("A01:Arp_1_", 0));
    EXPECT_EQ(chunks[8].body, phra("A02:Arp_1_", 0));
}

TEST(ArpeggioConversion, WithoutNumberingFlagEveryTrackIsOneAnd80) {
    ConversionHeader h = tinyArpeggioHeader();
    h[17] = 0;
    // Track 1 is absent, so the two chunks come from tracks 0 and 2. With the flag cleared,
    // neither the position nor the gap has an effect on the number bytes.
    auto in = input(arpeggioInput(h, {Bytes{0xF2}, {}, Bytes{0xF2}, {}}));
    auto out = output();
    ASSERT_EQ(ContentConverter::convertArpeggio(*in, *out), 1u);
    std::vector<Chunk> chunks;
    ASSERT_TRUE(walkChunks(seqBytesOf(*out), chunks));
    ASSERT_EQ(chunks[1].id, "ATrk");
    ASSERT_EQ(chunks[2].id, "ATrk");
    for (int i : {1, 2}) {
        EXPECT_EQ(chunks[i].body[6], 1u);
        EXPECT_EQ(chunks[i].body[7], 0x80u);
    }
}

TEST(ArpeggioConversion, LengthAndMeterFromTheHeader) {
    struct Case {
        UINT8 meter;
        UINT8 measuresMinusOne;
        UINT32 length;
        std::array<UINT8, 4> bytes;
    };
    // The length is numerator * ticks per note value * measures, so 0x12 with 2 gives 3 * 240 * 3
    // = 2160. Only four numerator bits count here: 0xFC gives 15 + 1 = 16, while the meter event
    // written by writeMeterData uses five.
    Case const cases[] = {
        {0x1C, 1, 3840, {4, 2, 24, 8}},  // 4 quarters, two measures
        {0x29, 0, 720, {6, 4, 6, 8}},    // 6 sixteenths
        {0x12, 2, 2160, {3, 3, 12, 8}},  // 3 eighths, three measures
        {0x1B, 0, 1920, {4, 2, 24, 8}},  // code 3: counted as quarters
        {0xFC, 0, 7680, {16, 2, 24, 8}}, // top bit is not part of the numerator
    };
    for (Case const& c : cases) {
        ConversionHeader h = tinyArpeggioHeader();
        h[11] = c.meter;
        h[12] = c.measuresMinusOne;
        auto in = input(arpeggioInput(h, {Bytes{0xF2}, {}, {}, {}}));
        auto out = output();
        ASSERT_EQ(ContentConverter::convertArpeggio(*in, *out), 1u);
        std::vector<Chunk> chunks;
        ASSERT_TRUE(walkChunks(seqBytesOf(*out), chunks));
        ASSERT_EQ(chunks[2].id, "ARPa");
        Bytes const& arpa = chunks[2].body;
        Bytes expected = Builder().position(c.length)(std::initializer_list<UINT8>{c.bytes[0], c.bytes[1], c.bytes[2],
                                                                                   c.bytes[3]});
        // In front of the end position stand the name length (4), the name Arp_1_ (6), four
        // constant bytes and the start position (7), which makes 21. The 11 bytes compared are the
        // 7 of the position and the 4 of the meter.
        EXPECT_EQ(Bytes(arpa.begin() + 21, arpa.begin() + 32), expected) << std::hex << int(c.meter);
    }
}

TEST(ArpeggioConversion, TrackStreamEndsWithinItsSize) {
    // Track 0 lacks its end mark; the end mark of track 1 must not be taken for it.
    auto in = input(arpeggioInput(tinyArpeggioHeader(), {Bytes{0xC7, 0x3C, 0x64}, Bytes{0xF2}, {}, {}}));
    auto out = output();
    EXPECT_EQ(ContentConverter::convertArpeggio(*in, *out), 42u);
}

TEST(ArpeggioConversion, EveryCutIsRefused) {
    expectEveryCutRefused(tinyArpeggio, [](Data& in, Data& out) { return ContentConverter::convertArpeggio(in, out); });
}

// ---------------------------------------------------------------- pattern

struct SectionLayout {
    UINT8 meter = 0x1C;
    // Number of measures minus one, so the default 0 stands for one measure.
    UINT8 length = 0;
    // One flag and one phrase number per track. In the tests 0xF8 makes the phrase play in this
    // section and 0xF7 does not.
    std::array<UINT8, 16> flags{};
    std::array<UINT8, 16> phrases{};
};

struct PatternLayout {
    // Must stay at least 10 characters long, because patternInput copies exactly 10.
    std::string name = "Pat:1     ";
    // Size of each phrase in blocks of 128 bytes. Zero means the phrase is absent and takes no
    // room in the data, so the regions follow each other without gaps.
    std::array<UINT16, 256> blocks{};
    std::array<std::string, 256> phraseNames{};
    std::array<Bytes, 256> streams{};
    UINT16 tempo = 1200;
    std::array<SectionLayout, 16> sections{};
};

// Laid out as the sibling does, ending right behind the last byte that is read.
Bytes patternInput(PatternLayout const& layout) {
    // The fixed head: the name at 32 and, from 128 on, 256 block counts of two bytes each, which
    // ends at 640.
    Bytes b(640, 0);
    std::memcpy(&b[32], layout.name.data(), 10);
    for (UINT32 p = 0; p < 256; ++p) b[128 + 2 * p] = UINT8(layout.blocks[p] >> 8), b[129 + 2 * p] = UINT8(layout.blocks[p]);
    for (UINT32 p = 0; p < 256; ++p) {
        if (!layout.blocks[p]) continue;
        Bytes region(128u * layout.blocks[p], 0);
        // The added zeros make sure that 8 bytes can be copied even when the name is shorter or
        // empty.
        std::string name = layout.phraseNames[p] + std::string(8, '\0');
        std::memcpy(region.data(), name.data(), 8);
        // The stream starts at 26 in its region, so one block has room for 128 - 26 = 102 bytes. A
        // longer stream would be copied past the end of the region.
        std::copy(layout.streams[p].begin(), layout.streams[p].end(), region.begin() + 26);
        b.insert(b.end(), region.begin(), region.end());
    }
    size_t const e = b.size();
    // The tail starts behind the last phrase, wherever that is. The tempo is 48 bytes in and the
    // sections start at 600, 66 bytes apart. Only 34 bytes of the last section are used (meter,
    // length, 16 flags, 16 phrase numbers), so the data stops there, which the test with the cuts
    // depends on.
    b.resize(e + 600 + 66 * 15 + 34, 0);
    b[e + 48] = UINT8(layout.tempo >> 8), b[e + 49] = UINT8(layout.tempo);
    for (UINT32 s = 0; s < 16; ++s) {
        size_t at = e + 600 + 66 * s;
        b[at] = layout.sections[s].meter;
        b[at + 1] = layout.sections[s].length;
        for (UINT32 t = 0; t < 16; ++t) b[at + 2 + t] = layout.sections[s].flags[t], b[at + 18 + t] = layout.sections[s].phrases[t];
    }
    return b;
}

PatternLayout tinyPatternLayout() {
    PatternLayout layout;
    layout.blocks[5] = 1;
    layout.phraseNames[5] = "Intro/A ";
    layout.streams[5] = {0x85, 0xC7, 0x3C, 0x64, 0xF2};
    // Phrase 5 plays twice, in section 0 on track 0 and in section 1 on track 2. It should give
    // one NTrk and two PHRa chunks.
    layout.sections[0].flags[0] = 0xF8, layout.sections[0].phrases[0] = 5;
    layout.sections[1].flags[2] = 0xF8, layout.sections[1].phrases[2] = 5;
    layout.sections[2].flags[3] = 0xF8, layout.sections[2].phrases[3] = 7; // phrase 7 is absent
    layout.sections[3].flags[0] = 0xF7, layout.sections[3].phrases[0] = 5; // not a playing flag
    return layout;
}

TEST(PatternConversion, TinyPatternByteForByte) {
    Bytes const bytes = patternInput(tinyPatternLayout());
    // 640 for the head, 128 for the single phrase and 600 + 66 * 15 + 34 = 1624 for the tail.
    ASSERT_EQ(bytes.size(), 2392u);
    auto in = input(bytes);
    auto out = output();
    ASSERT_EQ(ContentConverter::convertPattern(*in, *out), 1u);

    Builder expected;
    // The count 17 is sixteen CTrk chunks plus one NTrk.
    expected.text("PHhd").u32(11).add(phhd("Pat_1", 17));
    for (unsigned s = 0; s < 16; ++s) {
        Builder ctrk;
        ctrk.add(phraseNameEvent(formatted("C%02u:%s", s, "Pat_1")))({0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
        if (s == 0) ctrk({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
        ctrk.add(endOfTrack);
        expected.chunk("CTrk", ctrk);
    }
    expected.chunk("NTrk", Builder().add(phraseNameEvent("005:Intro_A"))({0x05, 0x91, 0x3C, 0x64, 0x00, 0x07})({
                               0x00, 0xFF, 0x2F, 0x00}));
    Builder ptna;
    ptna.u32(5).text("Pat_1")({0, 0, 0, 16});
    // Each section lasts one measure of 1920 ticks and is followed by a gap of one measure, so the
    // starts are 3840 apart.
    for (UINT32 s = 0; s < 16; ++s) ptna.position(3840 * s).position(3840 * s + 1920); // one measure apart
    expected.chunk("PTNa", ptna);
    expected.chunk("TRKa", trka(0, 0));
    for (unsigned s = 0; s < 16; ++s) expected.chunk("PHRa", phra(formatted("C%02u:%s", s, "Pat_1"), 3840 * s));
    // The sixteen tracks are written whether or not they play something. Track 3 stays empty
    // because phrase 7 has no data, and section 3 adds nothing to track 0 because of its flag.
    for (UINT8 t = 0; t < 16; ++t) {
        expected.chunk("TRKa", trka(1, t));
        if (t == 0) expected.chunk("PHRa", phra("005:Intro_A", 0));
        if (t == 2) expected.chunk("PHRa", phra("005:Intro_A", 3840));
    }
    EXPECT_EQ(seqBytesOf(*out), expected.v);
}

TEST(PatternConversion, WithoutPhrasesStillWritesTheFrame) {
    auto in = input(patternInput(PatternLayout{}));
    auto out = output();
    ASSERT_EQ(ContentConverter::convertPattern(*in, *out), 1u);
    std::vector<Chunk> chunks;
    ASSERT_TRUE(walkChunks(seqBytesOf(*out), chunks));
    std::vector<std::string> ids{"PHhd"};
    ids.insert(ids.end(), 16, "CTrk");
    ids.insert(ids.end(), {"PTNa", "TRKa"});
    ids.insert(ids.end(), 16, "PHRa");
    ids.insert(ids.end(), 16, "TRKa");
    EXPECT_EQ(chunkIds(chunks), ids);
    EXPECT_EQ(chunks[0].body, phhd("Pat_1", 16));
    // The track chunks start at 35, behind PHhd (1), CTrk (16), PTNa (1), TRKa (1) and PHRa (16).
    for (UINT8 t = 0; t < 16; ++t) EXPECT_EQ(chunks[35 + t].body, trka(1, t));
}

TEST(PatternConversion, SectionsWithLengthsAndMeters) {
    PatternLayout layout;
    layout.sections[0].length = 1;      // 2 x 1920
    layout.sections[1].meter = 0x29;    // 6/16: 720 a measure
    layout.sections[1].length = 3;      // 4 x 720
    auto in = input(patternInput(layout));
    auto out = output();
    ASSERT_EQ(ContentConverter::convertPattern(*in, *out), 1u);
    std::vector<Chunk> chunks;
    ASSERT_TRUE(walkChunks(seqBytesOf(*out), chunks));
    ASSERT_EQ(chunks[17].id, "PTNa");
    // The gap behind a section is one measure in that section's own meter. Section 0 ends at 3840
    // and section 1 starts 1920 later at 5760; that one lasts 4 * 720 = 2880, and section 2
    // follows its end at 8640 by only 720.
    Bytes expected = Builder().position(0).position(3840).position(5760).position(5760 + 2880).position(8640 + 720)
                         .position(8640 + 720 + 1920);
    // The positions start behind the name length (4), the name Pat_1 (5), three zeros and the
    // section count. Three sections with two positions of 7 bytes make 42.
    EXPECT_EQ(Bytes(chunks[17].body.begin() + 13, chunks[17].body.begin() + 13 + 42), expected);
}

TEST(PatternConversion, SectionMeterWithoutMeasureLengthGives35BeforeWriting) {
    PatternLayout layout = tinyPatternLayout();
    // Note value code 3 has no measure length here, although an arpeggio counts it as quarters.
    // Section 7 plays no phrase and is still checked, since its length moves the start of the
    // sections behind it.
    layout.sections[7].meter = 0x1B;
    auto in = input(patternInput(layout));
    auto out = output();
    EXPECT_EQ(ContentConverter::convertPattern(*in, *out), 35u);
    EXPECT_EQ(out->getSize(), 0u);
}

TEST(PatternConversion, BlockCountsBeyondTheDataGive43) {
    PatternLayout layout = tinyPatternLayout();
    layout.blocks.fill(0);
    auto bytes = patternInput(layout);
    // The counts are changed in the finished bytes, because building such an input would need 256
    // * 65535 * 128 bytes, close to 2 GiB. The converter has to notice from the counts alone that
    // the tail would lie beyond the data.
    for (UINT32 p = 0; p < 256; ++p) bytes[128 + 2 * p] = 0xFF, bytes[129 + 2 * p] = 0xFF;
    auto in = input(bytes);
    auto out = output();
    EXPECT_EQ(ContentConverter::convertPattern(*in, *out), 43u);
    EXPECT_EQ(out->getSize(), 0u);
}

TEST(PatternConversion, PhraseStreamEndsWithinItsRegion) {
    PatternLayout layout = tinyPatternLayout();
    // 102 bytes are exactly what one block holds behind offset 26. Phrase 6 follows with an end
    // mark of its own, so a reader that ran on past the region could find one there and wrongly
    // succeed.
    layout.streams[5] = Bytes(102, 0x85); // fills the region to its end without an end mark
    layout.blocks[6] = 1;
    layout.phraseNames[6] = "Next";
    layout.streams[6] = {0xF2};
    {
        auto in = input(patternInput(layout));
        auto out = output();
        EXPECT_EQ(ContentConverter::convertPattern(*in, *out), 42u);
    }
    // The limit must not be one byte too tight either: an end mark in the last byte of the region
    // still counts.
    layout.streams[5].back() = 0xF2; // the same region with its end mark in its last byte
    auto in = input(patternInput(layout));
    auto out = output();
    EXPECT_EQ(ContentConverter::convertPattern(*in, *out), 1u);
}

TEST(PatternConversion, EveryCutIsRefused) {
    expectEveryCutRefused(patternInput(tinyPatternLayout()),
                          [](Data& in, Data& out) { return ContentConverter::convertPattern(in, out); });
}

// ---------------------------------------------------------------- song

struct SongLayout {
    std::string name = "Song/1    ";
    std::array<Bytes, 16> tracks{}; // one block each when not empty
    // Left empty, this track and the meter track get a block count of 0 and no data.
    Bytes tempoTrack;
    Bytes meterTrack;
    UINT16 tempo = 1000;
};

Bytes songInput(SongLayout const& layout) {
    Bytes b(128, 0);
    std::memcpy(&b[32], layout.name.data(), 10);
    UINT16 const t = layout.tempoTrack.empty() ? 0 : 1;
    UINT16 const m = layout.meterTrack.empty() ? 0 : 1;
    // Low bytes of 16-bit block counts, as are the ones at 93 + 2 * k for the sixteen tracks. The
    // high bytes stay zero because no stream here needs more than one block.
    b[87] = UINT8(t), b[89] = UINT8(m);
    auto block = [&b](Bytes const& stream) {
        // A stream may have at most 128 bytes, as it is copied into a single block. The rest of
        // the block is zero.
        Bytes region(128, 0);
        std::copy(stream.begin(), stream.end(), region.begin());
        b.insert(b.end(), region.begin(), region.end());
    };
    // The order of the blocks is part of the layout: the tracks by number, then the tempo track,
    // then the meter track. The counts in the head are the means of finding them.
    for (UINT32 k = 0; k < 16; ++k) {
        if (layout.tracks[k].empty()) continue;
        b[93 + 2 * k] = 1;
        block(layout.tracks[k]);
    }
    if (t) block(layout.tempoTrack);
    if (m) block(layout.meterTrack);
    // Behind the last block come 48 bytes, the song's tempo and one more 16-bit word.
    b.resize(b.size() + 48, 0);
    Bytes tail = Builder().u16(layout.tempo).u16(0);
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

SongLayout tinySongLayout() {
    SongLayout layout;
    layout.tracks[0] = {0xC7, 0x3C, 0x64, 0xF2};
    // This stream closes with 0xF1 and not with 0xF2. The song test expects it to end normally,
    // with an end event at delta 0.
    layout.tracks[3] = {0x83, 0xFB, 0x07, 0x64, 0xF1};
    // A1 00 is a step of 1 * 128 + 0 ticks. The tempo behind F5 has its low seven bits first: 0x30
    // + 9 * 128 = 1200.
    layout.tempoTrack = {0xA1, 0x00, 0xF5, 0x30, 0x09, 0xF2};             // 1200 at 128
    // C0 02 steps two measures of the meter in force, 6/16, so 4/4 begins at 2 * 720 = 1440.
    layout.meterTrack = {0xF7, 0x29, 0xC0, 0x02, 0xF7, 0x1C, 0xF2};       // 6/16 at 0, 4/4 two measures on
    return layout;
}

TEST(SongConversion, TinySongByteForByte) {
    Bytes const bytes = songInput(tinySongLayout());
    ASSERT_EQ(bytes.size(), 692u);
    auto in = input(bytes);
    auto out = output();
    ASSERT_EQ(ContentConverter::convertSong(*in, *out), 1u);

    Builder expected;
    expected.text("PHhd").u32(12).add(phhd("Song_1", 3));
    // The tempo and meter tracks are merged by time into one stream. The last delta is 1440 - 128
    // = 1312 = 10 * 128 + 32, written as 8A 20. An entry that changes one value gives one event,
    // while time 0 has both, with the meter first.
    expected.chunk("CTrk", Builder()
                               .add(phraseNameEvent("C00:Song_1"))({0x00, 0xFF, 0x58, 0x04, 0x06, 0x04, 0x06, 0x08})(
                                   {0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0})         // song tempo 1000 at 0
                               ({0x81, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20})      // 1200 at 128
                               ({0x8A, 0x20, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}) // 4/4 at 1440
                               .add(endOfTrack));
    expected.chunk("NTrk", Builder().add(phraseNameEvent("000:"))({0x00, 0x91, 0x3C, 0x64, 0x00, 0x07}).add(endOfTrack));
    // The step of 3 and the controller bytes FB 07 64 become 03 B0 07 64. The phrase name carries
    // the track's index, 003, even though track 0 is the only other one present.
    expected.chunk("NTrk", Builder().add(phraseNameEvent("003:"))({0x03, 0xB0, 0x07, 0x64}).add(endOfTrack));
    expected.chunk("SNGa", Builder().u32(6).text("Song_1")({0, 0, 0}));
    expected.chunk("TRKa", trka(0, 0));
    expected.chunk("PHRa", phra("C00:Song_1", 0));
    for (UINT8 t = 0; t < 16; ++t) {
        expected.chunk("TRKa", trka(1, t));
        if (t == 0) expected.chunk("PHRa", phra("000:", 0));
        if (t == 3) expected.chunk("PHRa", phra("003:", 0));
    }
    EXPECT_EQ(seqBytesOf(*out), expected.v);
}

TEST(SongConversion, BlankNameAndNoTempoOrMeterTrack) {
    SongLayout layout;
    layout.name = "          ";
    layout.tempo = 1200;
    auto in = input(songInput(layout));
    auto out = output();
    ASSERT_EQ(ContentConverter::convertSong(*in, *out), 1u);
    std::vector<Chunk> chunks;
    ASSERT_TRUE(walkChunks(seqBytesOf(*out), chunks));
    ASSERT_GE(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].body, phhd("", 1));
    // With no meter track the song starts in 4/4, and with no tempo track the tempo from the tail
    // stands alone at time 0. The blank name is cleaned to nothing, which leaves C00: as the
    // phrase name.
    Bytes ctrk = Builder().add(phraseNameEvent("C00:"))({0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08})(
        {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}).add(endOfTrack);
    EXPECT_EQ(chunks[1].id, "CTrk");
    EXPECT_EQ(chunks[1].body, ctrk);
    EXPECT_EQ(chunks[2].body, (Builder().u32(0)({0, 0, 0}).v)); // SNGa of an empty name
}

TEST(SongConversion, TempoTrackOpcodeOutsideTheTableGives35) {
    SongLayout layout = tinySongLayout();
    // 0xC3 is a step in measures in the meter track but has no place in the tempo track.
    layout.tempoTrack = {0x85, 0xC3, 0x00, 0xF2};
    auto in = input(songInput(layout));
    auto out = output();
    EXPECT_EQ(ContentConverter::convertSong(*in, *out), 35u);
}

TEST(SongConversion, MeterWithoutMeasureLengthGives35) {
    SongLayout layout = tinySongLayout();
    layout.meterTrack = {0xF7, 0x1B, 0xF2};
    auto in = input(songInput(layout));
    auto out = output();
    EXPECT_EQ(ContentConverter::convertSong(*in, *out), 35u);
}

TEST(SongConversion, MissingWordBehindTheTempoGives42) {
    Bytes bytes = songInput(tinySongLayout());
    // Takes away the word behind the tempo. It does not appear in the output, yet it has to be
    // readable, and this is checked before anything is written.
    bytes.resize(bytes.size() - 2);
    auto in = input(bytes);
    auto out = output();
    EXPECT_EQ(ContentConverter::convertSong(*in, *out), 42u);
    EXPECT_EQ(out->getSize(), 0u);
}

TEST(SongConversion, TrackStreamEndsWithinItsRegion) {
    SongLayout layout = tinySongLayout();
    // The block of track 1 comes next and starts with 0xF2, so reading one byte too far would end
    // track 0 without an error.
    layout.tracks[0] = Bytes(128, 0x81); // a whole block of steps, no end mark
    layout.tracks[1] = {0xF2};
    auto in = input(songInput(layout));
    auto out = output();
    EXPECT_EQ(ContentConverter::convertSong(*in, *out), 42u);
}

TEST(SongConversion, TempoTrackEndsWithinItsBlocks) {
    SongLayout layout = tinySongLayout();
    layout.tempoTrack = Bytes(128, 0x81); // the meter track's end mark follows
    layout.meterTrack = {0xF2};
    auto in = input(songInput(layout));
    auto out = output();
    EXPECT_EQ(ContentConverter::convertSong(*in, *out), 42u);
}

TEST(SongConversion, EveryCutIsRefused) {
    expectEveryCutRefused(songInput(tinySongLayout()),
                          [](Data& in, Data& out) { return ContentConverter::convertSong(in, out); });
}

// ---------------------------------------------------------------- tempo and meter tracks

TEST(TempoMeterTracks, LaterTempoAtTheSameTimeWins) {
    // Both bytes of a tempo are cut to seven bits: E8 87 counts as 68 07, so 104 + 7 * 128 = 1000.
    auto in = input({0x85, 0xF5, 0x30, 0x09, 0xF5, 0xE8, 0x87, 0xF2}); // 1200 then 1000 (bytes masked)
    ContentConverter::TempoMeterList list;
    ASSERT_EQ(ContentConverter::readTempoTrack(*in, list), 1u);
    auto entries = list.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].time, 5u);
    EXPECT_EQ(entries[0].tempo, 1000u);
    EXPECT_EQ(entries[0].meter, 0u);
}

TEST(TempoMeterTracks, TempoTrackResults) {
    struct Case {
        Bytes stream;
        UINT32 result;
    };
    // An end mark is required, so a stream that just runs out gives 42, even an empty one. Opcodes
    // that do not belong here give 35, among them 0xF1, which closes an event stream in a song
    // track.
    Case const cases[] = {
        {{0xF0, 0x33, 0xF2}, 1},
        {{0xF2}, 1},
        {{0xC3}, 35},
        {{0xF1}, 35},
        {{0x85}, 42},
        {{0xA1}, 42},
        {{0xF5, 0x30}, 42},
        {{}, 42},
    };
    for (Case const& c : cases) {
        auto in = input(c.stream);
        ContentConverter::TempoMeterList list;
        EXPECT_EQ(ContentConverter::readTempoTrack(*in, list), c.result);
    }
}

TEST(TempoMeterTracks, MeterTrackStepsInMeasuresOfTheCurrentMeter) {
    // A measure step has its high bits in the opcode and its low seven in the next byte: C1 01 is
    // 1 * 128 + 1 = 129. Each step uses the meter in force at that moment, so the first is 1920
    // ticks and the second 129 * 720.
    auto in = input({0xC0, 0x01, 0xF7, 0x12, 0xC1, 0x01, 0xF7, 0x1C, 0xF2});
    ContentConverter::TempoMeterList list;
    list.add({0, 1200, 0x1C});
    ASSERT_EQ(ContentConverter::readMeterTrack(*in, list), 1u);
    auto entries = list.entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].time, 1920u); // one 4/4 measure
    EXPECT_EQ(entries[1].meter, 0x12u);
    EXPECT_EQ(entries[1].tempo, 0u);
    EXPECT_EQ(entries[2].time, 1920u + 129 * 720u); // 129 measures of 3/8
    EXPECT_EQ(entries[2].meter, 0x1Cu);
}

TEST(TempoMeterTracks, MeterTrackTimeThatWouldWrapGives35) {
    // 0x7C is 01111 100, a numerator of 15 + 1 in quarters, and 16 * 480 = 7680.
    Bytes stream{0xF7, 0x7C}; // 16/4: 7680 ticks a measure
    // Each step adds 2047 * 7680 = 15720960 ticks, so the 274th passes the end of 32 bits. Without
    // a check the time would start again from a small value and the entries would be sorted
    // wrongly.
    for (int i = 0; i < 300; ++i) stream.insert(stream.end(), {0xCF, 0x7F}); // 2047 measures each
    stream.push_back(0xF2);
    auto in = input(stream);
    ContentConverter::TempoMeterList list;
    EXPECT_EQ(ContentConverter::readMeterTrack(*in, list), 35u);
}

TEST(TempoMeterTracks, MeterTrackResults) {
    struct Case {
        Bytes stream;
        UINT32 result;
    };
    // A meter byte of 0 has note value code 0, which gives no measure length, and is refused here
    // although writeMeterData counts it as quarters. 0x85, a step in ticks, is refused too,
    // because this track moves in measures.
    Case const cases[] = {
        {{0xF0, 0x33, 0xF2}, 1}, {{0xF7, 0x00, 0xF2}, 35}, {{0x85, 0xF2}, 35},
        {{0xC0}, 42},            {{0xF7}, 42},             {{}, 42},
    };
    for (Case const& c : cases) {
        auto in = input(c.stream);
        ContentConverter::TempoMeterList list;
        EXPECT_EQ(ContentConverter::readMeterTrack(*in, list), c.result);
    }
}

} // namespace
