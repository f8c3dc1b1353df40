/*
 * Checks the tuning, volume and byte-order helpers by value tables, and the sample-file base
 * through a small subclass whose image size, bit depth and length the tests set by hand. The
 * streaming tests set the image size, call initImageReadWrite and then transfer in pieces. The
 * size argument goes in as the buffer's capacity and comes back as the bytes moved, so it is set
 * again before each call. Only whole samples move, and a failed transfer brings the size back as
 * 0.
 */
#include "FileTestSupport.h"

#include "contents/files/GenericWaveFile.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ContSrv_tollan;

namespace {

// A sample file with no format at all: only the defaults of the base.
class BareWaveFile : public GenericWaveFile {
public:
    BareWaveFile(char const* path, UINT32 mode) : GenericWaveFile(path, mode, 7) {}
    UINT32 getImageDataSize() const override { return imageSize; }
    // The image begins at byte 0 in this class; a failed seek passes on the file's own result.
    _ContSrvResult seekImageDataTop() override { return fseek(0, 0) == 0 ? ContSrvResult_Success : getResult(); }
    UINT16 getBitsPerSample() const override { return bits; }
    UINT32 getSampleLength() const override { return length; }

    // This is only a claim about the file and may exceed its real length, which the short-file
    // test relies on.
    UINT32 imageSize = 0;
    UINT16 bits = 16;
    UINT32 length = 0;
};

} // namespace

TEST(FineTuneTable, EntriesFollowTheFormula) {
    struct Row {
        UINT32 index;
        SINT8 cent;
    };
    // The steps are uneven: around the centre the entries run -1, 0, 2, so a cent of 1 has no
    // entry of its own.
    Row const rows[] = {{0, -50}, {31, -1}, {32, 0}, {33, 2}, {63, 50}};
    for (Row const& row : rows) EXPECT_EQ(FineTune::tableEntry(row.index), row.cent) << row.index;
    // A strict rise means that no two entries are equal, which the way back from cent to value
    // depends on.
    for (UINT32 k = 1; k < FineTune::TableSize; ++k)
        EXPECT_LT(FineTune::tableEntry(k - 1), FineTune::tableEntry(k)) << "entries rise strictly at " << k;
}

TEST(FineTuneTable, ToCentAndBack) {
    struct ToRow {
        UINT8 value;
        SINT8 cent;
    };
    // Values 32 to 95 map to entries 0 to 63, so 64 reaches entry 32 and gives 0. Values outside
    // are held at the ends: 31 gives -50 and 200 gives 50.
    ToRow const to[] = {{64, 0}, {0, -50}, {31, -50}, {32, -50}, {63, -1}, {65, 2}, {95, 50}, {96, 50}, {200, 50}};
    for (ToRow const& row : to) EXPECT_EQ(FineTune::toCent(row.value), row.cent) << int(row.value);

    struct FromRow {
        SINT8 cent;
        UINT8 value;
    };
    // A cent between two entries takes the lower one: 1 lies between 0 and 2 and becomes 64. Cents
    // beyond the table end at 32 or 95.
    FromRow const from[] = {{1, 64}, {0, 64}, {-128, 32}, {-51, 32}, {-50, 32}, {-1, 63}, {2, 65}, {49, 94}, {50, 95}, {100, 95}};
    for (FromRow const& row : from) EXPECT_EQ(FineTune::fromCent(row.cent), row.value) << int(row.cent);

    // The round trip is exact only in this range; 200, for instance, would come back as 95.
    for (UINT32 v = 32; v <= 95; ++v) EXPECT_EQ(FineTune::fromCent(FineTune::toCent(UINT8(v))), v);
}

TEST(VolumeAndGain, ConvertBothWays) {
    EXPECT_EQ(GenericWaveFile::gainFromVolume(127), 0);
    // The gain is three quarters of the distance from 127: -127 gives -95.25, cut to -95.
    EXPECT_EQ(GenericWaveFile::gainFromVolume(0), -95);
    EXPECT_EQ(GenericWaveFile::gainFromVolume(126), 0); // -0.75 truncates toward zero
    EXPECT_EQ(GenericWaveFile::gainFromVolume(123), -3);
    EXPECT_EQ(GenericWaveFile::volumeFromGain(0), 127);
    EXPECT_EQ(GenericWaveFile::volumeFromGain(-95), 0);
    // The way back is 127 plus four thirds of the gain, held within 0 to 127. It is not an exact
    // inverse: volume 126 gives gain 0, which gives 127.
    EXPECT_EQ(GenericWaveFile::volumeFromGain(-128), 0);
    EXPECT_EQ(GenericWaveFile::volumeFromGain(-3), 123);
    EXPECT_EQ(GenericWaveFile::volumeFromGain(127), 127);
    EXPECT_EQ(GenericWaveFile::volumeFromGain(-1), 125); // 125.67 truncated
}

TEST(EndianReverse, ReversesEachValue) {
    UINT8 words[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(Endian::reverse(words, 4, 2), ContSrvResult_Success);
    EXPECT_EQ(std::vector<UINT8>(words, words + 8), (std::vector<UINT8>{4, 3, 2, 1, 8, 7, 6, 5}));
    // The arguments are the value width and then the count. This call works on the bytes already
    // reversed above, so 4, 3, 2, 1 becomes 3, 4, 1, 2.
    EXPECT_EQ(Endian::reverse(words, 2, 4), ContSrvResult_Success);
    EXPECT_EQ(std::vector<UINT8>(words, words + 8), (std::vector<UINT8>{3, 4, 1, 2, 7, 8, 5, 6}));
    EXPECT_EQ(Endian::reverse(words, 1, 8), ContSrvResult_Success);
    // Widths 3 and 8 are refused before any byte moves, as the last comparison shows.
    EXPECT_EQ(Endian::reverse(words, 3, 2), ContSrvResult_OutOfRange);
    EXPECT_EQ(Endian::reverse(words, 8, 1), ContSrvResult_OutOfRange);
    EXPECT_EQ(std::vector<UINT8>(words, words + 8), (std::vector<UINT8>{3, 4, 1, 2, 7, 8, 5, 6}));
}

class GenericWave : public VirtualFilesTest {};

TEST_F(GenericWave, DefaultsOfAFileWithoutFormat) {
    put(path("s"), {});
    BareWaveFile f(path("s").c_str(), OpenMode_Read);
    // The 7 is what BareWaveFile hands to the base constructor.
    EXPECT_EQ(f.getJobNumber(), 7u);
    EXPECT_TRUE(f.isLoadableFormat());
    EXPECT_EQ(f.getNoteLow(), 0);
    EXPECT_EQ(f.getNoteHigh(), 127);
    EXPECT_EQ(f.getVelocityLow(), 0);
    EXPECT_EQ(f.getVelocityHigh(), 127);
    EXPECT_EQ(f.getVolume(), 127);
    EXPECT_EQ(f.getPan(), 64);
    EXPECT_EQ(f.getCenterNote(), 60);
    EXPECT_EQ(f.getCoarseTune(), 64);
    EXPECT_EQ(f.getFineTune(), 64);
    EXPECT_EQ(f.getSampleBlockCount(), 0);
    EXPECT_EQ(f.getSampleRate(), 0u);
    EXPECT_EQ(f.getLoopType(), GenericWaveFile::LoopType_None);
    EXPECT_EQ(f.getLoopStartPoint(), 0u);
    EXPECT_EQ(f.getEndian(), GenericWaveFile::Endian_Big);
    f.length = 1234;
    EXPECT_EQ(f.getLoopEndPoint(), 1234u) << "a format without a loop ends it at the sample length";
    // The base setters accept the call but store nothing, so the defaults still come back.
    f.setPan(1);
    f.setCoarseTune(1);
    EXPECT_EQ(f.getPan(), 64);
    EXPECT_EQ(f.getCoarseTune(), 64);
}

TEST_F(GenericWave, ImageStreamsInWholeSamples) {
    put(path("s"), {1, 2, 3, 4, 5, 6, 7});
    BareWaveFile f(path("s").c_str(), OpenMode_Read);
    f.imageSize = 7;
    f.initImageReadWrite();
    EXPECT_TRUE(f.isFirstImage());
    UINT8 buffer[8] = {};
    UINT32 size = 3;
    ASSERT_EQ(f.readImage(buffer, size), ContSrvResult_Success);
    EXPECT_EQ(size, 2u) << "a 3-byte buffer moves one 16-bit sample";
    EXPECT_FALSE(f.isFirstImage());
    // Two of the seven bytes are gone and 5 remain; the 8 asked for is cut to 5 and then to 4.
    size = 8;
    ASSERT_EQ(f.readImage(buffer, size), ContSrvResult_Success);
    EXPECT_EQ(size, 4u) << "limited to the image, cut to whole samples";
    EXPECT_EQ(buffer[0], 3);
    size = 8;
    // The end of the image shows as success with size 0, so a reading loop has to stop on the size
    // and not on the result.
    ASSERT_EQ(f.readImage(buffer, size), ContSrvResult_Success);
    EXPECT_EQ(size, 0u) << "the odd last byte is no whole sample";
}

TEST_F(GenericWave, FewerThanEightBitsMoveNothing) {
    put(path("s"), {1, 2, 3, 4});
    BareWaveFile f(path("s").c_str(), OpenMode_Read);
    f.imageSize = 4;
    f.bits = 4;
    f.initImageReadWrite();
    // Four bits divided by eight gives a sample size of 0, so the sample count must be answered
    // without dividing by it.
    EXPECT_EQ(f.getImageOneSampleSize(), 0u);
    EXPECT_EQ(f.getImageSampleCount(100), 0u);
    UINT8 buffer[4];
    UINT32 size = 4;
    EXPECT_EQ(f.readImage(buffer, size), ContSrvResult_Success);
    EXPECT_EQ(size, 0u);
}

TEST_F(GenericWave, ShortFileGivesTheFileResult) {
    put(path("s"), {1, 2, 3});
    BareWaveFile f(path("s").c_str(), OpenMode_Read);
    f.imageSize = 8;
    f.initImageReadWrite();
    UINT8 buffer[8];
    UINT32 size = 8;
    // The image claims 8 bytes but the file holds 3. The three that exist are not reported as a
    // partial transfer.
    EXPECT_EQ(f.readImage(buffer, size), ContSrvResult_BadFormat);
    EXPECT_EQ(size, 0u);
}

TEST_F(GenericWave, NotOpenAnswers61) {
    BareWaveFile f(path("absent").c_str(), OpenMode_Read);
    ASSERT_FALSE(f.isOpen());
    f.imageSize = 4;
    // Preparing the transfer on a closed file must be harmless; the error appears only when data
    // is moved.
    f.initImageReadWrite();
    UINT8 buffer[4] = {};
    UINT32 size = 4;
    EXPECT_EQ(f.readImageData(buffer, size), ContSrvResult_BadFile);
    EXPECT_EQ(size, 0u);
    size = 4;
    EXPECT_EQ(f.writeImageData(buffer, size), ContSrvResult_BadFile);
    EXPECT_EQ(size, 0u);
}

TEST_F(GenericWave, FixedFileRefusesImageWrites) {
    static UINT8 const bytes[] = {0, 0, 0, 0};
    File::setFixedFile(path("fixed").c_str(), bytes, 4);
    BareWaveFile f(path("fixed").c_str(), OpenMode_Read);
    f.imageSize = 4;
    f.initImageReadWrite();
    UINT8 buffer[4] = {1, 2, 3, 4};
    UINT32 size = 4;
    // Being open is not enough for a write: the fixed bytes belong to the array, and the refusal
    // appears both in the returned value and in getResult.
    EXPECT_EQ(f.writeImageData(buffer, size), ContSrvResult_BadFile);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(f.getResult(), ContSrvResult_BadFile);
}
