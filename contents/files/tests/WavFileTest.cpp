/*
 * Exercises WavFile in both directions. The write tests describe a sample through setters, push
 * its image through writeImage, and compare the stored bytes or the reported result. The read
 * tests assemble a file by hand from riff, fmt and chunk, store it with put, and open a WavFile on
 * it to check what the getters answer. In the write tests the setters come before the first image
 * block, since the chunks and sizes that get written depend on them. The tests also pin the
 * defaults for absent chunks and the handling of chunk sizes other than the ones WavFile writes
 * itself.
 */
#include "FileTestSupport.h"
#include "SampleFileTestSupport.h"

#include "contents/files/WavFile.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ContSrv_tollan;

namespace {

using namespace SampleFileTestSupport;

// Keeps only the low 16 bits of the value, low byte first. le32 relies on that cut when it passes
// its whole word for the lower half.
void le16(Bytes& b, UINT32 v) {
    b.push_back(UINT8(v));
    b.push_back(UINT8(v >> 8));
}
// The lower half goes first: 44100 is 0x0000AC44 and becomes 44 AC 00 00.
void le32(Bytes& b, UINT32 v) {
    le16(b, v);
    le16(b, v >> 16);
}
// The size word counts the body only, not the eight bytes of id and size. No pad byte is added
// after an odd body, so a caller with such a body has to push one itself.
void chunk(Bytes& b, char const* id, Bytes const& body) {
    append(b, id);
    le32(b, static_cast<UINT32>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
}
// The form size stays 0 in these images. The read tests still expect the chunks behind it to be
// found, so the reader must not take its end from this word.
Bytes riff() {
    Bytes b;
    append(b, "RIFF");
    le32(b, 0);
    append(b, "WAVE");
    return b;
}
// Bytes per second and block align are derived with the whole-number division bits / 8, so 4 or 7
// bits give 0 for both, while 24 bits on 2 channels give a block of 6. The extra bytes are filler
// behind the sixteen regular ones.
Bytes fmt(UINT16 tag, UINT16 channels, UINT32 rate, UINT16 bits, UINT32 extra = 0) {
    Bytes b;
    le16(b, tag);
    le16(b, channels);
    le32(b, rate);
    le32(b, rate * channels * (bits / 8));
    le16(b, channels * (bits / 8));
    le16(b, bits);
    b.insert(b.end(), extra, 0xCC);
    return b;
}
// The top byte is widened to unsigned before its shift, because a promoted byte of 0x80 or more
// would otherwise reach the sign bit of an int. Four bytes must exist from `at` on.
UINT32 le32At(Bytes const& b, size_t at) { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (UINT32(b[at + 3]) << 24); }

class WavFiles : public VirtualFilesTest {};

} // namespace

TEST_F(WavFiles, FormatConstants) {
    WavFile f(path("c.wav").c_str(), OpenMode_Write, 3);
    // Ids compare as words with the first character in the top byte, so 0x52 is the R of RIFF,
    // although the sizes in the file are little-endian.
    EXPECT_EQ(f.getHeaderID(), 0x52494646u);
    EXPECT_EQ(f.getFileType(), 0x57415645u);
    EXPECT_EQ(f.getDataChunkID(), 0x64617461u);
    EXPECT_EQ(f.getDataChunkImageHeaderSize(), 0u);
    EXPECT_EQ(f.getEndian(), 1u);
    // This is also the order of the chunks in a written file. An index on either side of the range
    // answers ChunkID_End.
    UINT32 const order[] = {chunkIdOf("fmt "), chunkIdOf("data"), chunkIdOf("inst"), chunkIdOf("smpl")};
    for (SINT32 n = 0; n < 4; ++n) EXPECT_EQ(f.indexToChunkID(n), order[n]);
    EXPECT_EQ(f.indexToChunkID(4), RiffWaveFile::ChunkID_End);
    EXPECT_EQ(f.indexToChunkID(-1), RiffWaveFile::ChunkID_End);
    EXPECT_EQ(f.getJobNumber(), 3u);
}

// A whole file from the worked example: 16-bit mono at 44.1 kHz, two frames, a loop.
TEST_F(WavFiles, WrittenFileIsByteExact) {
    WavFile f(path("g.wav").c_str(), OpenMode_Write, 0);
    f.setBitsPerSample(16);
    f.setSampleBlockCount(1);
    f.setSampleRate(44100);
    f.setCenterNote(62);
    f.setFineTune(64);
    f.setVolume(127);
    f.setNoteLow(10);
    f.setNoteHigh(100);
    f.setVelocityLow(5);
    f.setVelocityHigh(120);
    f.setLoopType(GenericWaveFile::LoopType_Forward);
    f.setLoopStartPoint(0);
    f.setLoopEndPoint(1);
    f.setSampleLength(2);
    ASSERT_EQ(writeAll(f, {1, 2, 3, 4}, 4), ContSrvResult_Success);

    Bytes expected;
    append(expected, "RIFF");
    // The size leaves out the eight bytes of the RIFF header itself: 4 for WAVE, 24 for fmt, 12
    // for data, 16 for inst and 68 for smpl make 124, in a file of 132 bytes.
    le32(expected, 4 + 24 + (8 + 4) + 16 + 68);
    append(expected, "WAVE");
    // 44 AC is the rate 44100, and 88 58 01 is 88200, the rate times the two bytes of a mono
    // 16-bit frame.
    chunk(expected, "fmt ", {1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 0x01, 0, 2, 0, 16, 0});
    chunk(expected, "data", {1, 2, 3, 4});
    // Fine tune 64 and volume 127 are both stored as 0, their neutral values. The eighth byte pads
    // the seven values to an even size.
    chunk(expected, "inst", {62, 0, 0, 10, 100, 5, 120, 0});
    Bytes smpl;
    // Fifteen words make the 60-byte body. The eighth is the loop count; the twelfth and
    // thirteenth are the loop start 0 and loop end 1.
    for (UINT32 w : {0u, 0u, 0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u, 0u, 0u, 1u, 0u, 0u}) le32(smpl, w);
    chunk(expected, "smpl", smpl);
    EXPECT_EQ(contentOf(path("g.wav")), expected);
}

TEST_F(WavFiles, HeaderSizeCountsEveryChunk) {
    for (bool loop : {false, true}) {
        WavFile f(path("h.wav").c_str(), OpenMode_Write, 0);
        f.setBitsPerSample(16);
        f.setSampleBlockCount(2);
        f.setSampleRate(48000);
        // The volume is the only instrument value set here, and it is enough to bring the inst
        // chunk into the file.
        f.setVolume(90);
        // Setting the type to none still yields a smpl chunk, only without the 24 bytes of the
        // loop record: 44 bytes instead of 68.
        f.setLoopType(loop ? GenericWaveFile::LoopType_Forward : GenericWaveFile::LoopType_None);
        f.setSampleLength(250);
        // 250 frames of 4 bytes are 1000 bytes, sent as 300, 300, 300 and 100, so the chunks
        // behind the data can follow only after a short last block.
        ASSERT_EQ(writeAll(f, Bytes(1000, 0x11), 300), ContSrvResult_Success);
        Bytes b = contentOf(path("h.wav"));
        UINT32 expected = 4 + 24 + (8 + 1000) + 16 + (loop ? 68 : 44);
        EXPECT_EQ(le32At(b, 4), expected);
        EXPECT_EQ(b.size(), expected + 8u);
        // Chunk order: fmt, data, inst, smpl.
        EXPECT_EQ(Bytes(b.begin() + 12, b.begin() + 16), (Bytes{'f', 'm', 't', ' '}));
        EXPECT_EQ(Bytes(b.begin() + 36, b.begin() + 40), (Bytes{'d', 'a', 't', 'a'}));
        // The offsets add up from the chunk sizes: fmt at 12, data at 12 + 24 = 36, inst at 36 + 8
        // + 1000 = 1044, smpl at 1044 + 16 = 1060.
        EXPECT_EQ(Bytes(b.begin() + 1044, b.begin() + 1048), (Bytes{'i', 'n', 's', 't'}));
        EXPECT_EQ(Bytes(b.begin() + 1060, b.begin() + 1064), (Bytes{'s', 'm', 'p', 'l'}));
    }
}

TEST_F(WavFiles, RoundTripKeepsEveryValue) {
    Bytes image;
    // 600 bytes are 100 frames of two 3-byte samples. The pattern repeats only after 256 bytes, so
    // 64-byte blocks written in the wrong order would show.
    for (int i = 0; i < 600; ++i) image.push_back(static_cast<UINT8>(i * 7));
    {
        // The inner scope destroys the writer before the reader opens the same path.
        WavFile f(path("rt.wav").c_str(), OpenMode_Write, 0);
        f.setSampleRate(22050);
        f.setSampleBlockCount(2);
        f.setBitsPerSample(24);
        f.setNoteLow(12);
        f.setNoteHigh(99);
        f.setVelocityLow(3);
        f.setVelocityHigh(110);
        f.setVolume(63);
        f.setCenterNote(48);
        f.setFineTune(40);
        f.setLoopType(GenericWaveFile::LoopType_Forward);
        f.setLoopStartPoint(10);
        f.setLoopEndPoint(90);
        f.setSampleLength(100);
        ASSERT_EQ(writeAll(f, image, 64), ContSrvResult_Success);
    }
    WavFile r(path("rt.wav").c_str(), OpenMode_Read, 0);
    EXPECT_TRUE(r.isLoadableFormat());
    EXPECT_EQ(r.getSampleRate(), 22050u);
    EXPECT_EQ(r.getSampleBlockCount(), 2);
    EXPECT_EQ(r.getBitsPerSample(), 24);
    EXPECT_EQ(r.getFormatChunk().blockAlign, 6);
    EXPECT_EQ(r.getFormatChunk().bytesPerSecond, 22050u * 6);
    EXPECT_EQ(r.getNoteLow(), 12);
    EXPECT_EQ(r.getNoteHigh(), 99);
    EXPECT_EQ(r.getVelocityLow(), 3);
    EXPECT_EQ(r.getVelocityHigh(), 110);
    // The file holds a gain, not the volume, and the conversion may round. The expected value
    // therefore takes 63 through the same two conversions instead of asking for 63 itself.
    EXPECT_EQ(r.getVolume(), GenericWaveFile::volumeFromGain(GenericWaveFile::gainFromVolume(63)));
    EXPECT_EQ(r.getCenterNote(), 48);
    EXPECT_EQ(r.getFineTune(), 40);
    EXPECT_EQ(r.getLoopType(), GenericWaveFile::LoopType_Forward);
    EXPECT_EQ(r.getLoopStartPoint(), 10u);
    EXPECT_EQ(r.getLoopEndPoint(), 90u);
    EXPECT_EQ(r.getSampleLength(), 100u);
    // Pan and coarse tune were not set on the writer; the reader answers the centre value 64 for
    // both.
    EXPECT_EQ(r.getPan(), 64);
    EXPECT_EQ(r.getCoarseTune(), 64);
    // Reading in blocks of 100 after writing in blocks of 64 shows that block borders leave no
    // trace in the file.
    EXPECT_EQ(readAll(r, 100), image);
}

TEST_F(WavFiles, VolumeAndFineTuneAsStored) {
    WavFile f(path("v.wav").c_str(), OpenMode_Write, 0);
    f.setVolume(127);
    EXPECT_EQ(f.getInstrumentChunk().gain, 0);
    f.setVolume(0);
    EXPECT_EQ(f.getInstrumentChunk().gain, -95);
    // A gain below the -95 that volume 0 produces can only come from elsewhere, so it is put into
    // the chunk directly. It must read as volume 0 and not run below the range.
    f.getInstrumentChunk().gain = -128;
    EXPECT_EQ(f.getVolume(), 0);
    f.setFineTune(64);
    EXPECT_EQ(f.getInstrumentChunk().fineTune, 0);
    f.setFineTune(0);
    EXPECT_EQ(f.getInstrumentChunk().fineTune, -50);
}

TEST_F(WavFiles, LoopTypeAndSamplerSize) {
    WavFile f(path("l.wav").c_str(), OpenMode_Write, 0);
    f.setLoopType(GenericWaveFile::LoopType_Forward);
    // 36 bytes of fixed words plus 24 for one loop record.
    EXPECT_EQ(f.getSamplerChunk().size, 60u);
    EXPECT_EQ(f.getSamplerChunk().sampleLoops, 1u);
    EXPECT_EQ(f.getLoopType(), GenericWaveFile::LoopType_Forward);
    f.setLoopEndPoint(77);
    f.setLoopType(GenericWaveFile::LoopType_ForwardBackward);
    EXPECT_EQ(f.getLoopType(), GenericWaveFile::LoopType_None) << "forward and backward is not kept";
    EXPECT_EQ(f.getSamplerChunk().size, 36u);
    EXPECT_EQ(f.getSamplerChunk().loopEnd, 77u) << "the loop words stay";
    // The getter passes over the stored 77 as long as the chunk states no loop.
    EXPECT_EQ(f.getLoopEndPoint(), f.getSampleLength()) << "no loop: the end is the sample length";
}

TEST_F(WavFiles, FileWithoutInstrumentAnswersDefaults) {
    Bytes b = riff();
    chunk(b, "fmt ", fmt(1, 1, 8000, 16));
    chunk(b, "data", Bytes(10, 1));
    put(path("d.wav"), b);
    WavFile f(path("d.wav").c_str(), OpenMode_Read, 0);
    EXPECT_EQ(f.getNoteLow(), 0);
    EXPECT_EQ(f.getNoteHigh(), 127);
    EXPECT_EQ(f.getVelocityLow(), 0);
    EXPECT_EQ(f.getVelocityHigh(), 127);
    EXPECT_EQ(f.getCenterNote(), 60);
    EXPECT_EQ(f.getFineTune(), 64);
    EXPECT_EQ(f.getVolume(), 127);
    EXPECT_EQ(f.getLoopType(), GenericWaveFile::LoopType_None);
    EXPECT_EQ(f.getLoopStartPoint(), 0u);
    // Ten bytes of 16-bit mono are five frames, and without a loop the end point follows the
    // sample length.
    EXPECT_EQ(f.getLoopEndPoint(), 5u);
    EXPECT_EQ(f.getSampleLength(), 5u);
    EXPECT_EQ(f.getRegistedChunk(WavInstrumentChunk::ID), nullptr) << "reading registers nothing";
}

TEST_F(WavFiles, FileWithoutFormatAnswersTheDefaultFormat) {
    Bytes b = riff();
    chunk(b, "data", Bytes(10, 1));
    put(path("n.wav"), b);
    WavFile f(path("n.wav").c_str(), OpenMode_Read, 0);
    EXPECT_TRUE(f.isLoadableFormat());
    EXPECT_EQ(f.getSampleBlockCount(), 0);
    EXPECT_EQ(f.getBitsPerSample(), 0);
    EXPECT_EQ(f.getSampleRate(), 0u);
    EXPECT_EQ(f.getSampleLength(), 0u) << "no sample width and no channel divide nothing";
    UINT8 buffer[10];
    f.initImageReadWrite();
    // The size goes in as the room in the buffer and comes back as the bytes delivered. Here it
    // returns 0 with success although the data chunk holds ten bytes; readAll takes such an empty
    // block as the end.
    UINT32 size = 10;
    EXPECT_EQ(f.readImage(buffer, size), ContSrvResult_Success);
    EXPECT_EQ(size, 0u);
}

TEST_F(WavFiles, ZeroChannelsOrNarrowSamplesGiveNoFrames) {
    struct Row {
        UINT16 channels;
        UINT16 bits;
        UINT32 frames;
    };
    // Frames are 12 / (channels * (bits / 8)): 2 channels of 16 bits give 12 / 4 = 3. Zero
    // channels, or fewer than 8 bits, make the divisor 0 and must answer 0 instead of dividing.
    Row const rows[] = {{0, 16, 0}, {1, 4, 0}, {2, 7, 0}, {1, 8, 12}, {2, 16, 3}, {3, 8, 4}};
    for (Row const& row : rows) {
        Bytes b = riff();
        chunk(b, "fmt ", fmt(1, row.channels, 8000, row.bits));
        chunk(b, "data", Bytes(12, 1));
        put(path("z.wav"), b);
        WavFile f(path("z.wav").c_str(), OpenMode_Read, 0);
        EXPECT_EQ(f.getSampleLength(), row.frames) << row.channels << " channels, " << row.bits << " bits";
        File::remove(path("z.wav").c_str());
    }
}

TEST_F(WavFiles, LongerFormatChunkIsReadAsSixteenBytes) {
    // The format bodies are 18 and 40 bytes long. If the reader stepped over only the sixteen it
    // keeps, it would take the filler for the next chunk's header.
    for (UINT32 extra : {2u, 24u}) {
        Bytes b = riff();
        chunk(b, "fmt ", fmt(extra == 24 ? 0xFFFE : 1, 2, 48000, 24, extra));
        chunk(b, "data", Bytes(12, 1));
        chunk(b, "inst", {70, 0, 0, 0, 127, 0, 127, 0});
        put(path("x.wav"), b);
        WavFile f(path("x.wav").c_str(), OpenMode_Read, 0);
        EXPECT_EQ(f.getFormatChunk().size, 16u);
        EXPECT_EQ(f.getSampleRate(), 48000u);
        EXPECT_EQ(f.getBitsPerSample(), 24);
        EXPECT_EQ(f.getSampleLength(), 2u);
        EXPECT_EQ(f.getCenterNote(), 70) << "the chunks after it are read";
        EXPECT_EQ(f.isLoadableFormat(), extra != 24) << "only format tag 1 loads";
        File::remove(path("x.wav").c_str());
    }
}

TEST_F(WavFiles, StandardSevenByteInstrumentChunkIsKept) {
    Bytes b = riff();
    chunk(b, "fmt ", fmt(1, 1, 8000, 16));
    // The third value, 0xFA, is the signed gain -6; the second is a fine tune of 10 cents.
    chunk(b, "inst", {72, 10, 0xFA, 20, 90, 1, 126});
    // The pad byte is not in the chunk's size word, so the reader has to step over it to find smpl
    // at its true place.
    b.push_back(0); // pad byte of the odd chunk
    Bytes smpl;
    for (UINT32 w : {0u, 0u, 0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u, 0u, 4u, 8u, 0u, 0u}) le32(smpl, w);
    chunk(b, "smpl", smpl);
    // The data comes last here, unlike in a written file: the reader must accept chunks in another
    // order.
    chunk(b, "data", Bytes(20, 1));
    put(path("i.wav"), b);
    WavFile f(path("i.wav").c_str(), OpenMode_Read, 0);
    ASSERT_NE(f.getRegistedChunk(WavInstrumentChunk::ID), nullptr);
    EXPECT_EQ(f.getCenterNote(), 72);
    EXPECT_EQ(f.getFineTune(), FineTune::fromCent(10));
    EXPECT_EQ(f.getVolume(), GenericWaveFile::volumeFromGain(-6));
    EXPECT_EQ(f.getNoteLow(), 20);
    EXPECT_EQ(f.getVelocityHigh(), 126);
    EXPECT_EQ(f.getInstrumentChunk().size, 8u) << "written back with its pad byte";
    ASSERT_NE(f.getRegistedChunk(WavSamplerChunk::ID), nullptr) << "the chunk after it is not lost";
    EXPECT_EQ(f.getLoopStartPoint(), 4u);
    EXPECT_EQ(f.getLoopEndPoint(), 8u);
    EXPECT_EQ(f.getImageDataSize(), 20u);
}

TEST_F(WavFiles, SamplerWithoutOneLoopSkipsTheRest) {
    Bytes b = riff();
    Bytes smpl;
    for (UINT32 w : {0u, 0u, 0u, 0u, 0u, 0u, 0u, 2u, 0u}) le32(smpl, w);
    // Twelve words are two loop records of six. All hold 5, so a loop start of 0 proves that none
    // of them was taken.
    for (int i = 0; i < 12; ++i) le32(smpl, 5);
    chunk(b, "smpl", smpl);
    chunk(b, "data", Bytes(4, 1));
    put(path("s.wav"), b);
    WavFile f(path("s.wav").c_str(), OpenMode_Read, 0);
    ASSERT_NE(f.getRegistedChunk(WavSamplerChunk::ID), nullptr);
    EXPECT_EQ(f.getSamplerChunk().size, 36u);
    EXPECT_EQ(f.getSamplerChunk().sampleLoops, 2u);
    EXPECT_EQ(f.getSamplerChunk().loopStart, 0u) << "loop words are read only for exactly one loop";
    // The 48 unread bytes of the loop records must still be stepped over, or the data chunk would
    // not be found.
    EXPECT_EQ(f.getImageDataSize(), 4u);
}

TEST_F(WavFiles, WithoutInstrumentAndLoopTheLastBlockAnswers15) {
    WavFile f(path("m.wav").c_str(), OpenMode_Write, 0);
    f.setBitsPerSample(16);
    f.setSampleBlockCount(1);
    f.setSampleRate(8000);
    // Four 16-bit mono frames are 8 bytes, so the second block of 4 completes the image.
    f.setSampleLength(4);
    f.initImageReadWrite();
    UINT8 const image[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    UINT32 size = 4;
    EXPECT_EQ(f.writeImage(image, size), ContSrvResult_Success);
    size = 4;
    // The refusal concerns the missing inst and smpl chunks, not the block: its size stays 4 and
    // its bytes are in the file, as the checks below show.
    EXPECT_EQ(f.writeImage(image + 4, size), ContSrvResult_OutOfRange);
    EXPECT_EQ(size, 4u);
    Bytes b = contentOf(path("m.wav"));
    // Form header, fmt, data header and image make 52 bytes, with nothing behind the data.
    EXPECT_EQ(b.size(), 12u + 24 + 8 + 8);
    EXPECT_EQ(Bytes(b.end() - 8, b.end()), Bytes(image, image + 8));
}

TEST_F(WavFiles, NoDataChunkAnswers15AtTheFirstBlock) {
    WavFile f(path("e.wav").c_str(), OpenMode_Write, 0);
    f.setBitsPerSample(16);
    f.initImageReadWrite();
    UINT8 const image[2] = {1, 2};
    UINT32 size = 2;
    // No sample length was set, so there is no data chunk to receive the block. Unlike the refusal
    // at the last block, this one takes nothing and sets the size to 0.
    EXPECT_EQ(f.writeImage(image, size), ContSrvResult_OutOfRange);
    EXPECT_EQ(size, 0u);
}
