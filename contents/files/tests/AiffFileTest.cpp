/*
 * Checks AifFile in two directions: files written through its setters are compared with bytes
 * built by hand, and hand-built files are stored and read back through its getters. The builders
 * nest: be16 and be32 make big-endian numbers, comm and marker make chunk bodies, chunk puts an id
 * and size in front of a body, and form starts the file. Opening in read mode already scans the
 * chunks, so a reading test must put its bytes in place before it constructs the AifFile. A
 * writing test sets the format first, then the sample length, and only then sends the image.
 */
#include "FileTestSupport.h"
#include "SampleFileTestSupport.h"

#include "contents/files/AiffFile.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace ContSrv_tollan;

namespace {

using namespace SampleFileTestSupport;
using Rate = UINT8[AifCommonChunk::RateSize];

// The UINT8 casts drop everything above the low 16 bits. be32 relies on that: for 0x00010002 it
// passes 0x0001 and then the whole value, which gives 00 01 00 02.
void be16(Bytes& b, UINT32 v) {
    b.push_back(UINT8(v >> 8));
    b.push_back(UINT8(v));
}
void be32(Bytes& b, UINT32 v) {
    be16(b, v >> 16);
    be16(b, v);
}
// The size counts the body alone and no pad byte follows an odd one, so the bodies given to this
// helper have to be even for the next id to start on an even offset.
void chunk(Bytes& b, char const* id, Bytes const& body) {
    append(b, id);
    be32(b, static_cast<UINT32>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
}
// The size field stays 0. Files started here are still read in full, so reading cannot depend on
// this number; only tests of written files check it.
Bytes form() {
    Bytes b;
    append(b, "FORM");
    be32(b, 0);
    append(b, "AIFF");
    return b;
}
// Always 18 bytes with a 10-byte rate: 2 + 4 + 2 + 10. With its id and size the chunk takes the 26
// bytes used in the size sums below.
Bytes comm(UINT16 channels, UINT32 frames, UINT16 bits, Bytes const& rate) {
    Bytes b;
    be16(b, channels);
    be32(b, frames);
    be16(b, bits);
    b.insert(b.end(), rate.begin(), rate.end());
    return b;
}
// The count byte holds the length of the text without padding, and the zero byte makes count plus
// text even. "beg loop" has 8 characters, so 1 + 8 is padded to 10; "start" has 5, so 1 + 5 needs
// nothing.
Bytes marker(UINT16 id, UINT32 position, std::string const& name) {
    Bytes b;
    be16(b, id);
    be32(b, position);
    b.push_back(static_cast<UINT8>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    if (name.size() % 2 == 0) b.push_back(0);
    return b;
}
// Uses the conversion under test, so files built with it only show that reading undoes writing.
// The exact encoding is pinned by the literal bytes in the rate tests.
Bytes rateBytes(UINT32 rate) {
    Rate r;
    AifFile::rateToExtended(rate, r);
    return Bytes(r, r + AifCommonChunk::RateSize);
}

class AiffFiles : public VirtualFilesTest {};

} // namespace

TEST_F(AiffFiles, FormatConstants) {
    AifFile f(path("c.aif").c_str(), OpenMode_Write, 0);
    // The ids are spelled as numbers instead of going through chunkIdOf, so a mistake in that
    // helper cannot hide one here.
    EXPECT_EQ(f.getHeaderID(), 0x464F524Du);
    EXPECT_EQ(f.getFileType(), 0x41494646u);
    EXPECT_EQ(f.getDataChunkID(), 0x53534E44u);
    EXPECT_EQ(f.getDataChunkImageHeaderSize(), 8u);
    EXPECT_EQ(f.getEndian(), 0u);
    // This is also the order in which the chunks appear in a written file, as the byte-exact test
    // below shows.
    UINT32 const order[] = {chunkIdOf("COMM"), chunkIdOf("SSND"), chunkIdOf("INST"), chunkIdOf("MARK")};
    for (SINT32 n = 0; n < 4; ++n) EXPECT_EQ(f.indexToChunkID(n), order[n]);
    // An index past the last chunk gives the end mark, not an error.
    EXPECT_EQ(f.indexToChunkID(4), RiffWaveFile::ChunkID_End);
}

// The format has a sign and 15-bit exponent with bias 0x3FFF, then a 64-bit mantissa whose leading
// one is stored. 44100 is 0xAC44 with its top bit at 2^15, so the exponent is 0x3FFF + 15 =
// 0x400E. 22050 has the same mantissa with an exponent one lower, and 0xFFFFFFFF reaches 0x3FFF +
// 31 = 0x401E. Zero has no leading one and is ten zero bytes.
TEST_F(AiffFiles, SampleRateAsExtendedNumber) {
    struct Row {
        UINT32 rate;
        Bytes bytes;
    };
    Row const rows[] = {
        {44100, {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
        {48000, {0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}},
        {32768, {0x40, 0x0E, 0x80, 0x00, 0, 0, 0, 0, 0, 0}},
        {22050, {0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
        {96000, {0x40, 0x0F, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}},
        {192000, {0x40, 0x10, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}},
        {1, {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0xFFFFFFFFu, {0x40, 0x1E, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
    };
    // Both directions are held against the literal bytes; a plain round trip would let two
    // matching errors cancel out.
    for (Row const& row : rows) {
        EXPECT_EQ(rateBytes(row.rate), row.bytes) << row.rate;
        Rate r;
        std::copy(row.bytes.begin(), row.bytes.end(), r);
        EXPECT_EQ(AifFile::extendedToRate(r), row.rate) << row.rate;
    }
}

TEST_F(AiffFiles, OlderRateEncodingStillReads) {
    // The rate in the top 16 mantissa bits under exponent 0x400E, not normalised.
    struct Row {
        Bytes bytes;
        UINT32 rate;
    };
    // Under exponent 0x400E the top 16 mantissa bits are the whole number itself, so 0x5622 reads
    // as 22050 without a leading one. Fractions round to the nearest rate: 0xADDD17... under
    // 0x400D is about 44509.09 / 2 = 22254.545 and gives 22255, while 0xAC441234 gives 22050.04
    // and stays at 22050. A negative value, or one too large for 32 bits, gives 0 and is not
    // clamped.
    Row const rows[] = {
        {{0x40, 0x0E, 0x56, 0x22, 0, 0, 0, 0, 0, 0}, 22050},
        {{0x40, 0x0E, 0x1F, 0x40, 0, 0, 0, 0, 0, 0}, 8000},
        {{0x40, 0x0E, 0x00, 0x01, 0, 0, 0, 0, 0, 0}, 1},
        {{0x40, 0x0D, 0xAC, 0x44, 0x12, 0x34, 0, 0, 0, 0}, 22050},
        {{0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 0},                   // negative
        {{0x40, 0x3E, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0},                      // 2^63
        {{0x40, 0x0D, 0xAD, 0xDC, 0x00, 0, 0, 0, 0, 0}, 22254},            // 22254.0
        {{0x40, 0x0D, 0xAD, 0xDD, 0x17, 0x45, 0xD1, 0x74, 0x5D, 0x17}, 22255}, // 22254.545...
    };
    // Checked in the reading direction only, because several byte patterns stand for one rate and
    // writing could give back just one of them.
    for (Row const& row : rows) {
        Rate r;
        std::copy(row.bytes.begin(), row.bytes.end(), r);
        EXPECT_EQ(AifFile::extendedToRate(r), row.rate);
    }
}

// A whole file: 16-bit mono at 44.1 kHz, two frames, a forward loop from 0 to 1.
TEST_F(AiffFiles, WrittenFileIsByteExact) {
    AifFile f(path("g.aif").c_str(), OpenMode_Write, 0);
    f.setSampleBlockCount(1);
    f.setBitsPerSample(16);
    f.setSampleRate(44100);
    f.setCenterNote(60);
    f.setFineTune(65);
    f.setVolume(127);
    f.setLoopType(GenericWaveFile::LoopType_Forward);
    f.setLoopStartPoint(0);
    f.setLoopEndPoint(1);
    // Comes after the channel count and sample width because the image size is worked out from
    // them: 2 frames x 1 channel x 2 bytes = 4 bytes.
    f.setSampleLength(2);
    ASSERT_EQ(writeAll(f, {1, 2, 3, 4}, 4), ContSrvResult_Success);

    Bytes expected;
    append(expected, "FORM");
    // The form size leaves out its own 8 bytes: 4 for the type, 26 for COMM, 8 + 8 + 4 = 28 with
    // the SSND header written here as 8 inside the 16, then 28 for INST (8 + 20) and 42 for MARK
    // (8 + 2 + 2 x 16).
    be32(expected, 4 + 26 + (16 + 4) + 28 + 42);
    append(expected, "AIFF");
    chunk(expected, "COMM", comm(1, 2, 16, {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}));
    // Two zero words, offset and block size, come before the image. The image bytes keep the order
    // the caller gave; only header numbers are turned to big-endian.
    chunk(expected, "SSND", {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4});
    // Fine tune 65 is stored as 2 and volume 127 as gain 0, so both are converted on the way out.
    // The loop holds play mode 1 and then the marker ids 1 and 2, not positions; the positions 0
    // and 1 stand in MARK under those ids. The last six bytes are a second loop, left at zero.
    chunk(expected, "INST", {60, 2, 0, 127, 1, 127, 0, 0, 0, 1, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0});
    Bytes mark;
    be16(mark, 2);
    Bytes m1 = marker(1, 0, "beg loop"), m2 = marker(2, 1, "end loop");
    mark.insert(mark.end(), m1.begin(), m1.end());
    mark.insert(mark.end(), m2.begin(), m2.end());
    chunk(expected, "MARK", mark);
    EXPECT_EQ(contentOf(path("g.aif")), expected);
}

TEST_F(AiffFiles, HeaderSizeCountsEveryChunk) {
    AifFile f(path("h.aif").c_str(), OpenMode_Write, 0);
    f.setSampleBlockCount(2);
    f.setBitsPerSample(24);
    f.setSampleRate(96000);
    // One note value and one loop point are enough to bring in whole INST and MARK chunks: the sum
    // below counts them at their full 28 and 42 bytes.
    f.setNoteHigh(90);
    f.setLoopStartPoint(3);
    // 100 frames x 2 channels x 3 bytes = 600 image bytes. The 128-byte blocks below end inside a
    // 3-byte sample.
    f.setSampleLength(100);
    ASSERT_EQ(writeAll(f, Bytes(600, 0x22), 128), ContSrvResult_Success);
    Bytes b = contentOf(path("h.aif"));
    UINT32 size = (UINT32(b[4]) << 24) | (b[5] << 16) | (b[6] << 8) | b[7];
    EXPECT_EQ(size, 4u + 26 + (16 + 600) + 28 + 42);
    EXPECT_EQ(b.size(), size + 8u);
}

TEST_F(AiffFiles, RoundTripKeepsEveryValue) {
    Bytes image;
    // 13 is odd, so the low byte runs through 256 different values before it repeats, and a block
    // that is lost or shifted changes the comparison.
    for (int i = 0; i < 400; ++i) image.push_back(static_cast<UINT8>(i * 13));
    {
        // The scope ends the writer before the reader opens the path, so the values below can come
        // only from the file.
        AifFile f(path("rt.aif").c_str(), OpenMode_Write, 0);
        f.setSampleBlockCount(2);
        f.setBitsPerSample(16);
        f.setSampleRate(96000);
        // The note, velocity, volume, tune and loop point values all differ, so two fields swapped
        // in writing or reading cannot pass unnoticed.
        f.setNoteLow(1);
        f.setNoteHigh(2);
        f.setVelocityLow(3);
        f.setVelocityHigh(4);
        f.setVolume(30);
        f.setCenterNote(5);
        f.setFineTune(90);
        f.setLoopType(GenericWaveFile::LoopType_ForwardBackward);
        f.setLoopStartPoint(6);
        f.setLoopEndPoint(70);
        f.setSampleLength(100);
        ASSERT_EQ(writeAll(f, image, 50), ContSrvResult_Success);
    }
    AifFile r(path("rt.aif").c_str(), OpenMode_Read, 0);
    EXPECT_TRUE(r.isLoadableFormat());
    EXPECT_EQ(r.getSampleRate(), 96000u);
    EXPECT_EQ(r.getSampleBlockCount(), 2);
    EXPECT_EQ(r.getBitsPerSample(), 16);
    EXPECT_EQ(r.getSampleLength(), 100u);
    EXPECT_EQ(r.getImageDataSize(), 400u);
    EXPECT_EQ(r.getNoteLow(), 1);
    EXPECT_EQ(r.getNoteHigh(), 2);
    EXPECT_EQ(r.getVelocityLow(), 3);
    EXPECT_EQ(r.getVelocityHigh(), 4);
    // Volumes 0 to 127 share the gains -95 to 0, so some volumes fall on the same gain and 30 need
    // not come back as 30. The expected value takes the same way through the gain.
    EXPECT_EQ(r.getVolume(), GenericWaveFile::volumeFromGain(GenericWaveFile::gainFromVolume(30)));
    EXPECT_EQ(r.getCenterNote(), 5);
    EXPECT_EQ(r.getFineTune(), 90);
    EXPECT_EQ(r.getLoopType(), GenericWaveFile::LoopType_ForwardBackward);
    EXPECT_EQ(r.getLoopStartPoint(), 6u);
    EXPECT_EQ(r.getLoopEndPoint(), 70u);
    ASSERT_NE(r.getMarkerChunk(), nullptr);
    // No name was set above; writing supplies these two itself.
    EXPECT_EQ(r.getMarkerChunk()->markers[0].name, "beg loop");
    EXPECT_EQ(r.getMarkerChunk()->markers[1].name, "end loop");
    EXPECT_EQ(readAll(r, 64), image);
}

TEST_F(AiffFiles, LoopTypeMapping) {
    AifFile f(path("l.aif").c_str(), OpenMode_Write, 0);
    struct Row {
        UINT32 set;
        UINT16 stored;
        GenericWaveFile::LoopType read;
    };
    // The setter's numbers and the stored ones differ: 0 is stored as 1 and 1 as 0, while 2 stays
    // 2. An unknown type such as 7 is stored as 0 and so reads as no loop.
    Row const rows[] = {{0, 1, GenericWaveFile::LoopType_Forward},
                        {1, 0, GenericWaveFile::LoopType_None},
                        {2, 2, GenericWaveFile::LoopType_ForwardBackward},
                        {7, 0, GenericWaveFile::LoopType_None}};
    for (Row const& row : rows) {
        f.setLoopType(GenericWaveFile::LoopType(row.set));
        EXPECT_EQ(f.getInstrumentChunk().sustainPlayMode, row.stored) << row.set;
        EXPECT_EQ(f.getLoopType(), row.read) << row.set;
    }
    // The setter stores no 3 in the rows above, but a file may hold one; it must fall back to no
    // loop.
    f.getInstrumentChunk().sustainPlayMode = 3;
    EXPECT_EQ(f.getLoopType(), GenericWaveFile::LoopType_None);
}

TEST_F(AiffFiles, VolumeAsSignedGain) {
    AifFile f(path("v.aif").c_str(), OpenMode_Write, 0);
    // A new chunk has gain 127 and setVolume(127) stores gain 0, yet both read as full volume, so
    // a gain above 0 is clamped on reading.
    EXPECT_EQ(f.getVolume(), 127) << "created gain 127 still reads as volume 127";
    f.setVolume(0);
    EXPECT_EQ(f.getInstrumentChunk().gain, -95);
    f.setVolume(127);
    EXPECT_EQ(f.getInstrumentChunk().gain, 0);
    // Far below the -95 that volume 0 gives; the result stops at 0 and does not go negative or
    // wrap.
    f.getInstrumentChunk().gain = -300;
    EXPECT_EQ(f.getVolume(), 0);
}

TEST_F(AiffFiles, SoundChunkOfThousandBytesGives992ImageBytes) {
    Bytes b = form();
    // 496 frames x 2 bytes = 992, which agrees with a 1000-byte SSND body less its 8 bytes of
    // offset and block size.
    chunk(b, "COMM", comm(1, 496, 16, rateBytes(44100)));
    Bytes ssnd(8, 0);
    for (int i = 0; i < 992; ++i) ssnd.push_back(static_cast<UINT8>(i));
    chunk(b, "SSND", ssnd);
    put(path("s.aif"), b);
    AifFile f(path("s.aif").c_str(), OpenMode_Read, 0);
    EXPECT_EQ(f.getImageDataSize(), 992u);
    Bytes image = readAll(f, 100);
    EXPECT_EQ(image, Bytes(ssnd.begin() + 8, ssnd.end()));
}

TEST_F(AiffFiles, MarkerChunkWithOneMarkerGivesTheDefaults) {
    Bytes b = form();
    chunk(b, "COMM", comm(1, 50, 16, rateBytes(44100)));
    Bytes mark;
    be16(mark, 1);
    Bytes m = marker(1, 17, "beg loop");
    mark.insert(mark.end(), m.begin(), m.end());
    chunk(b, "MARK", mark);
    chunk(b, "SSND", Bytes(8 + 100, 0));
    put(path("m.aif"), b);
    AifFile f(path("m.aif").c_str(), OpenMode_Read, 0);
    ASSERT_NE(f.getMarkerChunk(), nullptr);
    // A loop needs both markers. With one alone its position 17 is not used: the start is 0 and
    // the end is the sample length, 100 bytes / 2 = 50.
    EXPECT_EQ(f.getLoopStartPoint(), 0u);
    EXPECT_EQ(f.getLoopEndPoint(), f.getSampleLength());
    EXPECT_EQ(f.getLoopEndPoint(), 50u);
    EXPECT_EQ(f.getImageDataSize(), 100u) << "the chunk after it is read";
}

TEST_F(AiffFiles, ThirdMarkerIsSkipped) {
    Bytes b = form();
    Bytes mark;
    be16(mark, 3);
    for (UINT16 i = 1; i <= 3; ++i) {
        // The positions are 100, 200 and 300. The first two become the loop points, and the third
        // has to be stepped over by its own length.
        Bytes m = marker(i, i * 100, "marker " + std::to_string(i));
        mark.insert(mark.end(), m.begin(), m.end());
    }
    chunk(b, "MARK", mark);
    // Base note 61 differs from the default 64, so the check below fails if the scan loses its
    // place after the markers and misses this chunk.
    chunk(b, "INST", {61, 0, 0, 127, 1, 127, 0, 0, 0, 1, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0});
    put(path("t.aif"), b);
    AifFile f(path("t.aif").c_str(), OpenMode_Read, 0);
    EXPECT_EQ(f.getLoopStartPoint(), 100u);
    EXPECT_EQ(f.getLoopEndPoint(), 200u);
    EXPECT_EQ(f.getCenterNote(), 61);
    EXPECT_EQ(f.getLoopType(), GenericWaveFile::LoopType_Forward);
}

TEST_F(AiffFiles, MarkerNamesOfOtherLengthsReadByTheirCount) {
    Bytes b = form();
    Bytes mark;
    be16(mark, 2);
    // The names have 5 and 13 characters, so neither marker is padded: 2 + (7 + 5) + (7 + 13) = 34
    // bytes. A reader that assumed the 8 characters of the written names would take the wrong
    // bytes as the second position.
    Bytes m1 = marker(1, 11, "start"), m2 = marker(2, 22, "a longer name");
    mark.insert(mark.end(), m1.begin(), m1.end());
    mark.insert(mark.end(), m2.begin(), m2.end());
    chunk(b, "MARK", mark);
    // COMM follows MARK, so the rate of 8000 is found only if the marker body was consumed
    // exactly.
    chunk(b, "COMM", comm(2, 30, 8, rateBytes(8000)));
    put(path("n.aif"), b);
    AifFile f(path("n.aif").c_str(), OpenMode_Read, 0);
    EXPECT_EQ(f.getLoopStartPoint(), 11u);
    EXPECT_EQ(f.getLoopEndPoint(), 22u);
    EXPECT_EQ(f.getMarkerChunk()->markers[1].name, "a longer name");
    // The size taken from the file has to equal the size that writing these names would give, here
    // 34 for both.
    EXPECT_EQ(f.getMarkerChunk()->size, f.getMarkerChunk()->writtenBodySize());
    EXPECT_EQ(f.getSampleRate(), 8000u);
}

TEST_F(AiffFiles, FileWithoutCommonChunkAnswersTheDefault) {
    Bytes b = form();
    chunk(b, "SSND", Bytes(8 + 10, 0));
    put(path("d.aif"), b);
    AifFile f(path("d.aif").c_str(), OpenMode_Read, 0);
    // Values from COMM read as 0 when it is absent, while the instrument values below have their
    // own defaults, such as centre note 64.
    EXPECT_EQ(f.getSampleBlockCount(), 0);
    EXPECT_EQ(f.getBitsPerSample(), 0);
    EXPECT_EQ(f.getSampleRate(), 0u);
    EXPECT_EQ(f.getSampleLength(), 0u);
    EXPECT_EQ(f.getCenterNote(), 64);
    EXPECT_EQ(f.getVelocityLow(), 1);
    EXPECT_EQ(f.getVolume(), 127);
    // Asked through a const view, so the question is whether the file had markers and the call has
    // no licence to add any.
    EXPECT_EQ(std::as_const(f).getMarkerChunk(), nullptr);
    EXPECT_EQ(f.getLoopStartPoint(), 0u);
    EXPECT_EQ(f.getImageDataSize(), 10u);
    UINT8 buffer[10];
    f.initImageReadWrite();
    // Size carries the buffer's capacity in and the bytes moved out. Success with 0 is therefore
    // possible, and a reading loop must also stop on a size of 0.
    UINT32 size = 10;
    EXPECT_EQ(f.readImage(buffer, size), ContSrvResult_Success);
    EXPECT_EQ(size, 0u) << "no sample width: nothing moves";
}

TEST_F(AiffFiles, ShortSoundChunkIsDropped) {
    Bytes b = form();
    chunk(b, "COMM", comm(1, 0, 16, rateBytes(8000)));
    // Four bytes cannot hold the 8 bytes of offset and block size. Taking 8 from 4 in unsigned
    // arithmetic would wrap to a huge image size, so the chunk is dropped and the result is
    // BadFormat.
    chunk(b, "SSND", {0, 0, 0, 0});
    put(path("x.aif"), b);
    AifFile f(path("x.aif").c_str(), OpenMode_Read, 0);
    EXPECT_EQ(f.getRegistedChunk(AifSoundChunk::ID), nullptr);
    EXPECT_EQ(f.getImageDataSize(), 0u);
    EXPECT_EQ(f.getResult(), ContSrvResult_BadFormat);
}

TEST_F(AiffFiles, SoundChunkOffsetIsApplied) {
    Bytes b = form();
    chunk(b, "COMM", comm(1, 10, 16, rateBytes(8000)));
    Bytes ssnd;
    // Offset 4 moves the image start to body byte 8 + 4 = 12, and the image size becomes 32 - 12 =
    // 20. The 0xEE filler would show up in the image if the offset were ignored.
    be32(ssnd, 4);
    be32(ssnd, 0);
    for (int i = 0; i < 4; ++i) ssnd.push_back(0xEE);
    for (int i = 0; i < 20; ++i) ssnd.push_back(static_cast<UINT8>(i));
    chunk(b, "SSND", ssnd);
    chunk(b, "INST", {61, 0, 0, 127, 1, 127, 0, 0, 0, 1, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0});
    put(path("o.aif"), b);
    AifFile f(path("o.aif").c_str(), OpenMode_Read, 0);
    EXPECT_EQ(f.getImageDataSize(), 20u);
    EXPECT_EQ(f.getCenterNote(), 61);
    EXPECT_EQ(readAll(f, 64), Bytes(ssnd.begin() + 12, ssnd.end())) << "the offset's bytes are not image";

    Bytes bad = form();
    Bytes past;
    // Only 28 - 8 = 20 bytes follow the two words, so an offset of 100 points outside. The chunk
    // is not kept with a shortened image.
    be32(past, 100);
    be32(past, 0);
    past.resize(28, 0);
    chunk(bad, "SSND", past);
    chunk(bad, "INST", {61, 0, 0, 127, 1, 127, 0, 0, 0, 1, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0});
    put(path("p.aif"), bad);
    AifFile g(path("p.aif").c_str(), OpenMode_Read, 0);
    EXPECT_EQ(g.getRegistedChunk(AifSoundChunk::ID), nullptr) << "an offset past the chunk drops it";
    EXPECT_EQ(g.getImageDataSize(), 0u);
}

// A first block too small for one sample writes the header; the next block writes
// it again at the same place, with the same bytes.
TEST_F(AiffFiles, RepeatedFirstBlockWritesTheSameHeader) {
    auto write = [&](std::string const& name, bool tinyFirst) {
        AifFile f(path(name).c_str(), OpenMode_Write, 0);
        f.setSampleBlockCount(1);
        f.setBitsPerSample(16);
        f.setSampleRate(44100);
        f.setVolume(100);
        f.setLoopStartPoint(1);
        // 3 frames of one 16-bit channel make 6 bytes, exactly the image below.
        f.setSampleLength(3);
        f.initImageReadWrite();
        UINT8 const image[6] = {1, 2, 3, 4, 5, 6};
        UINT32 size = 1;
        if (tinyFirst) {
            EXPECT_EQ(f.writeImage(image, size), ContSrvResult_Success);
            EXPECT_EQ(size, 0u) << "a 1-byte buffer moves no 16-bit sample";
        }
        // The first call may have set size to 0, so the capacity has to be given again before the
        // next block.
        size = 6;
        EXPECT_EQ(f.writeImage(image, size), ContSrvResult_Success);
        EXPECT_EQ(size, 6u);
    };
    write("once.aif", false);
    write("twice.aif", true);
    // If the second header were appended, or the 0-byte block moved the image start, the two files
    // would differ.
    EXPECT_EQ(contentOf(path("twice.aif")), contentOf(path("once.aif")));
    AifFile r(path("twice.aif").c_str(), OpenMode_Read, 0);
    EXPECT_EQ(r.getSampleRate(), 44100u);
    EXPECT_EQ(r.getSampleLength(), 3u);
    UINT8 buffer[3] = {};
    UINT32 size = 3;
    r.initImageReadWrite();
    EXPECT_EQ(r.readImage(buffer, size), ContSrvResult_Success);
    EXPECT_EQ(size, 2u) << "a 3-byte buffer moves one 16-bit sample";
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[1], 2);
}
