/*
 * Tests the chunk handling that WavFile and AifFile share through RiffWaveFile: scanning,
 * skipping, registering, seeking and writing chunks, and moving the sample image. Reading tests
 * compose a file with Image, store it with put, and then look at which chunks opening it
 * registered and which result the scan left. A scan that reaches the end of the file between two
 * chunks leaves ContSrvResult_ShortRead, so that is the ordinary end here. BadFormat and
 * NotAvailable mean that it stopped at a damaged chunk, and the chunks read before that one stay
 * registered.
 */
#include "FileTestSupport.h"

#include "contents/files/AiffFile.h"
#include "contents/files/WavFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ContSrv_tollan;

namespace {

using Bytes = std::vector<UINT8>;

// Builds file images: ids in file order, numbers in the chosen byte order.
struct Image {
    // Turns round u16 and u32 only. Ids and single bytes are stored the same way in either order.
    bool little = true;
    Bytes bytes;

    // Takes exactly four characters, so a shorter id needs its space, as in "fmt ".
    Image& id(char const* text) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<UINT8>(text[i]));
        return *this;
    }
    Image& u8(UINT32 v) {
        bytes.push_back(static_cast<UINT8>(v));
        return *this;
    }
    Image& u16(UINT32 v) {
        return little ? u8(v).u8(v >> 8) : u8(v >> 8).u8(v);
    }
    // Passes the whole value twice and lets u8 cut off what is too high. In little order
    // 0x01020304 becomes 04 03 from the first u16 and 02 01 from the second.
    Image& u32(UINT32 v) {
        return little ? u16(v).u16(v >> 16) : u16(v >> 16).u16(v);
    }
    Image& fill(UINT32 n, UINT8 v = 0) {
        bytes.insert(bytes.end(), n, v);
        return *this;
    }
    // Adds no pad byte after an odd body. A test that wants one writes u8(0) itself, so both
    // layouts can be built.
    Image& chunk(char const* name, Bytes const& body) {
        id(name).u32(static_cast<UINT32>(body.size()));
        bytes.insert(bytes.end(), body.begin(), body.end());
        return *this;
    }
};

Image wavHeader() {
    Image i;
    i.id("RIFF").u32(0).id("WAVE");
    return i;
}

// The byte rate and block size follow from the other arguments: 2 channels, 9000 and 16 bits give
// 36000 and 4. The body has 16 bytes before any extra ones.
Bytes fmtBody(UINT16 channels, UINT32 rate, UINT16 bits, UINT32 extra = 0) {
    Image b;
    b.u16(1).u16(channels).u32(rate).u32(rate * channels * (bits / 8)).u16(channels * (bits / 8)).u16(bits);
    b.fill(extra, 0xEE);
    return b.bytes;
}

// Ids have their first character highest in both formats, so this fits WAV and AIFF files alike.
// The widening keeps a top byte of 0x80 or more out of the sign bit of an int. The caller must
// make sure that four bytes exist at the offset.
UINT32 idAt(Bytes const& b, size_t at) {
    return (UINT32(b[at]) << 24) | (UINT32(b[at + 1]) << 16) | (UINT32(b[at + 2]) << 8) | b[at + 3];
}

class ChunkEngine : public VirtualFilesTest {};

} // namespace

TEST_F(ChunkEngine, ChunkIdsPutTheFirstCharacterHighest) {
    EXPECT_EQ(chunkIdOf("RIFF"), 0x52494646u);
    EXPECT_EQ(chunkIdOf("fmt "), 0x666D7420u);
    EXPECT_TRUE(RiffWaveFile::isPrintableChunkID(chunkIdOf("fmt ")));
    // These are the bytes seen when an id is read one byte too early, at a zero pad byte in front
    // of "fmt ". Refusing them lets a scan tell padding from an id.
    EXPECT_FALSE(RiffWaveFile::isPrintableChunkID(0x00666D74u));
}

TEST_F(ChunkEngine, HeaderOnlyScansToNoChunks) {
    put(path("h.wav"), wavHeader().bytes);
    WavFile f(path("h.wav").c_str(), OpenMode_Read, 0);
    ASSERT_NE(f.getHeader(), nullptr);
    EXPECT_EQ(f.getHeader()->id, chunkIdOf("RIFF"));
    EXPECT_EQ(f.getRegistedChunkCount(), 0u);
    // After the 12 header bytes there is no further id to read. That is the normal end of a scan,
    // not damage.
    EXPECT_EQ(f.getResult(), ContSrvResult_ShortRead);
    // A second scan gives the same answer, so it does not carry on from where the first one
    // stopped.
    EXPECT_EQ(f.scan(), ContSrvResult_ShortRead);
}

TEST_F(ChunkEngine, HeaderIsNotComparedWithTheFormat) {
    Image i;
    // Neither id is one a WAV file has. The byte order comes from the class used to open the file,
    // so the rate is still read as 8000.
    i.id("XXXX").u32(0).id("YYYY").chunk("fmt ", fmtBody(1, 8000, 8));
    put(path("x.wav"), i.bytes);
    WavFile f(path("x.wav").c_str(), OpenMode_Read, 0);
    EXPECT_NE(f.getRegistedChunk(WavFormatChunk::ID), nullptr);
    EXPECT_EQ(f.getSampleRate(), 8000u);
}

TEST_F(ChunkEngine, SecondChunkOfAnIdIsSkipped) {
    Image i = wavHeader();
    // The two fmt chunks differ in every argument, so a rate of 8000 shows that the second neither
    // replaced nor overwrote the first.
    i.chunk("fmt ", fmtBody(1, 8000, 8)).chunk("fmt ", fmtBody(2, 9000, 16)).chunk("data", {1, 2});
    put(path("d.wav"), i.bytes);
    WavFile f(path("d.wav").c_str(), OpenMode_Read, 0);
    EXPECT_EQ(f.getSampleRate(), 8000u);
    EXPECT_EQ(f.getImageDataSize(), 2u) << "the chunk after the duplicate is read";
}

TEST_F(ChunkEngine, UnknownOddChunkIsSkippedExactly) {
    Image i = wavHeader();
    // The junk body has 7 bytes and "fmt " starts right after it. Rounding the size up to 8 would
    // lose the first letter of the id.
    i.chunk("junk", {1, 2, 3, 4, 5, 6, 7}).chunk("fmt ", fmtBody(1, 8000, 8));
    put(path("j.wav"), i.bytes);
    WavFile f(path("j.wav").c_str(), OpenMode_Read, 0);
    EXPECT_EQ(f.getSampleRate(), 8000u) << "no pad byte is skipped when the next id follows directly";
}

TEST_F(ChunkEngine, ZeroPadByteBeforeAnIdIsSkipped) {
    Image i = wavHeader();
    i.chunk("junk", {1, 2, 3, 4, 5, 6, 7}).u8(0).chunk("fmt ", fmtBody(1, 8000, 8));
    // The data size is 1 and leaves the pad byte out, so both the image size and the bytes
    // delivered below stay at 1 although 4 are asked for.
    i.chunk("data", {9}).u8(0).chunk("inst", {61, 0, 0, 10, 20, 30, 40, 0});
    put(path("p.wav"), i.bytes);
    WavFile f(path("p.wav").c_str(), OpenMode_Read, 0);
    EXPECT_EQ(f.getSampleRate(), 8000u);
    EXPECT_EQ(f.getImageDataSize(), 1u);
    EXPECT_EQ(f.getCenterNote(), 61);
    EXPECT_EQ(f.getNoteHigh(), 20);
    f.initImageReadWrite();
    UINT8 b[4] = {};
    UINT32 size = 4;
    EXPECT_EQ(f.readImage(b, size), ContSrvResult_Success);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(b[0], 9);
}

TEST_F(ChunkEngine, SizeBeyondTheFileIsRefusedBeforeUse) {
    Image i = wavHeader();
    // The size field claims 1000 bytes where 10 follow.
    i.chunk("fmt ", fmtBody(1, 8000, 8)).id("data").u32(1000).fill(10, 7);
    put(path("t.wav"), i.bytes);
    WavFile f(path("t.wav").c_str(), OpenMode_Read, 0);
    EXPECT_EQ(f.getResult(), ContSrvResult_BadFormat);
    EXPECT_NE(f.getRegistedChunk(WavFormatChunk::ID), nullptr) << "chunks read before stay";
    EXPECT_EQ(f.getRegistedChunk(WavDataChunk::ID), nullptr) << "a truncated data chunk leaves no image";
    EXPECT_EQ(f.getImageDataSize(), 0u);

    Image huge = wavHeader();
    // The body would start at 12 + 8 = 20, and 20 + 0xFFFFFFF0 wraps to 4 in 32 bits. A check that
    // compares this sum with the file size would let it through; the size has to be held against
    // the bytes left.
    huge.id("fmt ").u32(0xFFFFFFF0u).fill(16);
    put(path("h.wav"), huge.bytes);
    WavFile g(path("h.wav").c_str(), OpenMode_Read, 0);
    EXPECT_EQ(g.getResult(), ContSrvResult_BadFormat);
    EXPECT_EQ(g.getRegistedChunkCount(), 0u);
}

TEST_F(ChunkEngine, BodyLongerThanItsSizeEndsTheScan) {
    Image i = wavHeader();
    // The inst size of 6 fits inside the file, so the bounds check has nothing to refuse, but
    // reading that chunk needs more than 6 bytes. The scan ends there with a result of its own,
    // and the valid data chunk behind it is not reached.
    i.chunk("fmt ", fmtBody(1, 8000, 8)).chunk("inst", {60, 0, 0, 0, 127, 0}).chunk("data", {1, 2});
    put(path("l.wav"), i.bytes);
    WavFile f(path("l.wav").c_str(), OpenMode_Read, 0);
    EXPECT_EQ(f.getResult(), ContSrvResult_NotAvailable);
    EXPECT_EQ(f.getRegistedChunk(WavInstrumentChunk::ID), nullptr);
    EXPECT_EQ(f.getRegistedChunk(WavDataChunk::ID), nullptr);
    EXPECT_NE(f.getRegistedChunk(WavFormatChunk::ID), nullptr);
}

TEST_F(ChunkEngine, ValuesInTheFilesByteOrder) {
    Bytes const bytes = {1, 2, 3, 4, 5, 6, 7};
    put(path("v.wav"), bytes);
    put(path("v.aif"), bytes);
    WavFile wav(path("v.wav").c_str(), OpenMode_Read, 0);
    // Opening has already moved the position while looking for a header, so the test goes back to
    // the start.
    wav.fseek(0, 0);
    UINT32 word = 0;
    ASSERT_EQ(wav.readValues(&word, 4, 1), ContSrvResult_Success);
    EXPECT_EQ(word, 0x04030201u);
    AifFile aif(path("v.aif").c_str(), OpenMode_Read, 0);
    aif.fseek(0, 0);
    ASSERT_EQ(aif.readValues(&word, 4, 1), ContSrvResult_Success);
    EXPECT_EQ(word, 0x01020304u);
    UINT16 half = 0;
    ASSERT_EQ(aif.readValues(&half, 2, 1), ContSrvResult_Success);
    EXPECT_EQ(half, 0x0506);
    UINT8 three[3];
    // A width of 3 is refused without consuming anything: of 7 bytes 4 + 2 are gone, and one is
    // still left for the next call.
    EXPECT_EQ(aif.readValues(three, 3, 1), ContSrvResult_OutOfRange);
    EXPECT_EQ(aif.readValues(&word, 4, 1), ContSrvResult_BadFormat) << "one byte left";
    UINT32 id = 0;
    // Running out of bytes gives BadFormat for values but ShortRead for an id, because between
    // chunks the end of the file is expected.
    EXPECT_EQ(aif.readBlockID(id), ContSrvResult_ShortRead);
    EXPECT_EQ(aif.ftell(), aif.getSize());
}

TEST_F(ChunkEngine, WrittenValuesLeaveTheCallersFieldsAlone) {
    AifFile f(path("w.aif").c_str(), OpenMode_Write, 0);
    UINT32 word = 0x01020304;
    ASSERT_EQ(f.writeValues(&word, 4, 1), ContSrvResult_Success);
    // The second write shows that the byte order is turned in a copy. Turned in place, the same
    // field would go out as 4, 3, 2, 1 this time.
    ASSERT_EQ(f.writeValues(&word, 4, 1), ContSrvResult_Success);
    EXPECT_EQ(word, 0x01020304u);
    EXPECT_EQ(contentOf(path("w.aif")), (Bytes{1, 2, 3, 4, 1, 2, 3, 4}));
    // The refused width writes nothing, which is why the id below lands at offset 8.
    EXPECT_EQ(f.writeValues(&word, 8, 1), ContSrvResult_OutOfRange);
    EXPECT_EQ(f.writeBlockID(chunkIdOf("SSND")), ContSrvResult_Success);
    Bytes b = contentOf(path("w.aif"));
    EXPECT_EQ(idAt(b, 8), chunkIdOf("SSND"));
}

TEST_F(ChunkEngine, WritingToAFixedFileAnswers61) {
    static UINT8 const bytes[] = {0};
    File::setFixedFile(path("f.wav").c_str(), bytes, 1);
    WavFile f(path("f.wav").c_str(), OpenMode_Read, 0);
    UINT16 v = 1;
    EXPECT_EQ(f.writeValues(&v, 2, 1), ContSrvResult_BadFile);
    // A count of 0 succeeds even here, since there is nothing to write.
    EXPECT_EQ(f.writeValues(&v, 2, 0), ContSrvResult_Success);
}

TEST_F(ChunkEngine, NotOpenAnswers61) {
    WavFile f(path("absent.wav").c_str(), OpenMode_Read, 0);
    EXPECT_FALSE(f.isOpen());
    EXPECT_EQ(f.readHeader(), ContSrvResult_BadFile);
    EXPECT_EQ(f.seekChunkBody(WavDataChunk::ID), ContSrvResult_BadFile);
    UINT32 id = 0;
    EXPECT_EQ(f.readBlockID(id), ContSrvResult_BadFile);
    f.initImageReadWrite();
    UINT8 b[2];
    UINT32 size = 2;
    EXPECT_EQ(f.readImage(b, size), ContSrvResult_BadFile);
    // The size is cleared on failure too, so a caller that ignores the result does not take the
    // buffer as filled.
    EXPECT_EQ(size, 0u);
}

TEST_F(ChunkEngine, SeekChunkBodyWalksTheChunks) {
    Image i = wavHeader();
    i.chunk("junk", {1, 2, 3}).u8(0).chunk("fmt ", fmtBody(1, 8000, 8)).chunk("data", {5, 6});
    put(path("s.wav"), i.bytes);
    WavFile f(path("s.wav").c_str(), OpenMode_Read, 0);
    ASSERT_EQ(f.seekChunkBody(WavDataChunk::ID), ContSrvResult_Success);
    // The walk steps over three junk bytes, their pad byte and fmt, and leaves the position on the
    // first of the two data bytes, past the id and size.
    EXPECT_EQ(f.ftell(), i.bytes.size() - 2);
    EXPECT_EQ(f.seekChunkBody(chunkIdOf("smpl")), ContSrvResult_ShortRead);
    // Four bytes are not a whole file header. That is BadFormat, unlike the ShortRead for a chunk
    // that is merely absent.
    put(path("short.wav"), {'R', 'I', 'F', 'F'});
    WavFile g(path("short.wav").c_str(), OpenMode_Read, 0);
    EXPECT_EQ(g.seekChunkBody(WavDataChunk::ID), ContSrvResult_BadFormat);
}

TEST_F(ChunkEngine, ChunkRegistryKeepsTheFirst) {
    WavFile f(path("r.wav").c_str(), OpenMode_Write, 0);
    EXPECT_EQ(f.getRegistedChunk(WavFormatChunk::ID), nullptr);
    // getChunk creates what is missing, while getRegistedChunk above only looks.
    RiffWaveFile::Chunk* created = f.getChunk(WavFormatChunk::ID);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(f.getChunk(WavFormatChunk::ID), created);
    // A second chunk with the same id does not displace the first. Go on with the returned
    // reference, because the chunk passed in is not the one kept.
    RiffWaveFile::Chunk& kept = f.registChunk(f.createChunk(&f, WavFormatChunk::ID, 0));
    EXPECT_EQ(&kept, created);
    EXPECT_EQ(f.getChunk(chunkIdOf("LIST")), nullptr) << "an id the format does not know";
    // Writing does not create: a chunk that was never made or registered is refused.
    EXPECT_EQ(f.writeChunk(WavSamplerChunk::ID), ContSrvResult_OutOfRange);
    EXPECT_EQ(f.writeDataChunk(), ContSrvResult_OutOfRange);
    f.removeRegistedChunks();
    EXPECT_EQ(f.getRegistedChunkCount(), 0u);
}

TEST_F(ChunkEngine, SampleLengthCreatesTheDataChunkOnce) {
    WavFile f(path("n.wav").c_str(), OpenMode_Write, 0);
    f.setBitsPerSample(16);
    f.setSampleBlockCount(2);
    // The first call fixes the image at 100 frames x 2 channels x 2 bytes = 400. Later calls
    // change nothing, so width and channels have to be set before it, and the length is then
    // answered as 400 / 4.
    f.setSampleLength(100);
    EXPECT_EQ(f.getImageDataSize(), 400u);
    f.setSampleLength(5);
    EXPECT_EQ(f.getImageDataSize(), 400u);
    EXPECT_EQ(f.getSampleLength(), 100u);

    WavFile big(path("big.wav").c_str(), OpenMode_Write, 0);
    big.setBitsPerSample(32);
    big.setSampleBlockCount(2);
    // 0x80000000 frames x 8 bytes is 2^34, whose low 32 bits are 0. Unchecked, the image would
    // silently become empty.
    big.setSampleLength(0x80000000u);
    EXPECT_EQ(big.getRegistedChunk(WavDataChunk::ID), nullptr) << "an image past 32 bits is refused";
    EXPECT_EQ(big.getImageDataSize(), 0u);
}

TEST_F(ChunkEngine, OddImageGetsItsPadByte) {
    WavFile f(path("o.wav").c_str(), OpenMode_Write, 0);
    f.setBitsPerSample(8);
    f.setSampleBlockCount(1);
    f.setSampleRate(8000);
    f.setCenterNote(50);
    f.setLoopType(GenericWaveFile::LoopType_None);
    // Three 8-bit mono frames give an odd image of 3 bytes.
    f.setSampleLength(3);
    f.initImageReadWrite();
    UINT8 const image[] = {10, 20, 30};
    UINT32 size = 3;
    ASSERT_EQ(f.writeImage(image, size), ContSrvResult_Success);
    Bytes b = contentOf(path("o.wav"));
    // The file header takes 12 bytes and fmt takes 8 + 16 = 24, so the data chunk starts at 36.
    size_t dataAt = 12 + 24;
    EXPECT_EQ(idAt(b, dataAt), WavDataChunk::ID);
    EXPECT_EQ(b[dataAt + 8 + 3], 0) << "pad byte";
    EXPECT_EQ(idAt(b, dataAt + 8 + 4), WavInstrumentChunk::ID);
    UINT32 riffSize = b[4] | (b[5] << 8) | (b[6] << 16) | (UINT32(b[7]) << 24);
    // The RIFF size counts the pad byte although the data size of 3 does not. The sum is 4 + 24 +
    // 12 + 16 + 44 = 100, and the file has 108 bytes.
    EXPECT_EQ(riffSize, 4u + 24 + (8 + 3 + 1) + 16 + 44);
    EXPECT_EQ(riffSize + 8, b.size());

    WavFile r(path("o.wav").c_str(), OpenMode_Read, 0);
    EXPECT_EQ(r.getCenterNote(), 50) << "the chunk after the pad byte is found";
    EXPECT_NE(r.getRegistedChunk(WavSamplerChunk::ID), nullptr);
    EXPECT_EQ(r.getSampleLength(), 3u);
}

// Every prefix of a valid file and every single corrupted byte scan and stream
// without reading outside the file.
TEST_F(ChunkEngine, DamagedFilesNeverReadOutside) {
    WavFile w(path("src.wav").c_str(), OpenMode_Write, 0);
    w.setBitsPerSample(16);
    w.setSampleBlockCount(2);
    w.setSampleRate(44100);
    w.setVolume(100);
    w.setLoopType(GenericWaveFile::LoopType_Forward);
    w.setSampleLength(5);
    w.initImageReadWrite();
    Bytes image(20, 0x5A);
    UINT32 size = 20;
    ASSERT_EQ(w.writeImage(image.data(), size), ContSrvResult_Success);
    AifFile a(path("src.aif").c_str(), OpenMode_Write, 0);
    a.setBitsPerSample(16);
    a.setSampleBlockCount(2);
    a.setSampleRate(44100);
    a.setVolume(100);
    a.setLoopStartPoint(1);
    a.setLoopEndPoint(4);
    a.setSampleLength(5);
    a.initImageReadWrite();
    size = 20;
    ASSERT_EQ(a.writeImage(image.data(), size), ContSrvResult_Success);

    for (std::string const name : {"src.wav", "src.aif"}) {
        Bytes good = contentOf(path(name));
        // Opens the bytes with the class that wrote them, streams the image and calls the derived
        // getters. No particular result is asked for, since damage may leave a file readable; only
        // the limits are checked.
        auto check = [&](Bytes const& bytes, std::string const& what) {
            put(path("bad"), bytes);
            std::unique_ptr<RiffWaveFile> f;
            if (name == "src.wav") f = std::make_unique<WavFile>(path("bad").c_str(), OpenMode_Read, 0);
            else f = std::make_unique<AifFile>(path("bad").c_str(), OpenMode_Read, 0);
            EXPECT_LE(f->getImageDataSize(), bytes.size()) << what;
            f->initImageReadWrite();
            UINT8 buffer[64];
            UINT32 total = 0;
            // The fixed number of rounds stops a reader that never runs dry. Its total would then
            // exceed the image size and fail below, where an open loop would hang.
            for (int guard = 0; guard < 64; ++guard) {
                UINT32 n = sizeof buffer;
                if (f->readImage(buffer, n) != ContSrvResult_Success || n == 0) break;
                total += n;
            }
            // The two getters after this have their results thrown away. They are called because a
            // damaged width or channel count of 0 must not break the arithmetic behind them.
            EXPECT_LE(total, f->getImageDataSize()) << what;
            (void)f->getSampleLength();
            (void)f->getLoopEndPoint();
            // The name is used again for each damaged file.
            File::remove(path("bad").c_str());
        };
        // The range includes length 0, an empty file, and the full length, which is the undamaged
        // one.
        for (size_t n = 0; n <= good.size(); ++n) check(Bytes(good.begin(), good.begin() + n), name + " cut at " + std::to_string(n));
        for (size_t at = 0; at < good.size(); ++at) {
            // Zero empties sizes, counts and widths, 0xFF makes them as large as possible, and
            // 0x7F makes them large with the sign bit clear.
            for (UINT8 value : {UINT8(0x00), UINT8(0xFF), UINT8(0x7F)}) {
                Bytes bad = good;
                bad[at] = value;
                check(bad, name + " byte " + std::to_string(at));
            }
        }
    }
}
