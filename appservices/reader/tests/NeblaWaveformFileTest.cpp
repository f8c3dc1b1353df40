/*
 * Checks how NeblaWaveformFile reads a sample table, walks the samples of one table record and
 * passes them on to a server. The tests write the bytes of a CompanionFile, or a hand-built image,
 * into a temporary directory and open that path. The later tests follow a fixed chain: the
 * constructor reads the table and reports through r, setWaveInfoList fills an EntryElement from
 * one record, and extractWaveImage sends what that element lists to the FakeServer, which keeps
 * the pieces for inspection.
 */
#include "FamilyFileBuilder.h"

#include <gtest/gtest.h>

namespace familytest {
namespace {

class WaveformFileTest : public ::testing::Test {
protected:
    contenttest::TempDir dir;
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = contenttest::makeManager();
    // The server takes a raw pointer to the manager, so manager has to stay declared above it:
    // members are initialised in declaration order.
    std::unique_ptr<FakeServer> server = std::make_unique<FakeServer>(manager.get(), dir.path());
    std::string path(std::string const& name) const { return dir.path() + "/" + name; }
    void TearDown() override { server.reset(); }
};

TEST_F(WaveformFileTest, ReadsTheSampleTableUpToItsEndRecord) {
    CompanionFile c({{Sample{counting(16)}}, {Sample{counting(17)}, Sample{counting(3)}}});
    FileGuard file(path("a.K8A"), c.f.b);
    // 0 is not the success value 1, so a constructor that left r alone would fail the check below.
    _ContSrvResult r = 0;
    NeblaWaveformFile w(file.path().c_str(), OpenMode_Read, r);
    ASSERT_EQ(r, 1u);
    ASSERT_EQ(w.getWaveformInfo().size(), 2u);
    // Sample data begins after three 16-byte records, two entries and the end record, so the first
    // offset is 560.
    EXPECT_EQ(w.getWaveformInfo()[0].sampleOffset, 512u + 3 * 16);
    EXPECT_EQ(w.getWaveformInfo()[0].sampleCount, 1u);
    // The first entry's only sample takes 80 + 16 bytes, which puts the second entry at 560 + 96 =
    // 656.
    EXPECT_EQ(w.getWaveformInfo()[1].sampleOffset, 512u + 3 * 16 + 80 + 16);
    EXPECT_EQ(w.getWaveformInfo()[1].sampleCount, 2u);
}

TEST_F(WaveformFileTest, TableStartingWithTheEndRecordIsEmpty) {
    CompanionFile c({});
    FileGuard file(path("b.K8A"), c.f.b);
    _ContSrvResult r = 0;
    NeblaWaveformFile w(file.path().c_str(), OpenMode_Read, r);
    EXPECT_EQ(r, 1u);
    EXPECT_TRUE(w.getWaveformInfo().empty());
}

TEST_F(WaveformFileTest, TableWithoutEndRecordStopsAfter1024Records) {
    Bytes b;
    b.zeros(48);
    b.text("QTLB", 4);
    b.zeros(512 - 52);
    for (UINT32 i = 0; i < 1100; ++i) {
        // None of these records counts as an end record, so only the limit on the number of
        // records can stop the read.
        b.u32(i);
        b.u32(0);
        b.zeros(8);
    }
    FileGuard file(path("c.K8A"), b.b);
    _ContSrvResult r = 0;
    NeblaWaveformFile w(file.path().c_str(), OpenMode_Read, r);
    EXPECT_EQ(r, 1u);
    EXPECT_EQ(w.getWaveformInfo().size(), 1024u);
}

TEST_F(WaveformFileTest, RefusesAMissingFileAWrongTagAndAShortTable) {
    _ContSrvResult r = 0;
    NeblaWaveformFile missing(path("none.K8A").c_str(), OpenMode_Read, r);
    EXPECT_EQ(r, 61u);

    CompanionFile c({{Sample{counting(4)}}});
    auto bytes = c.f.b;
    // The table's tag starts at byte 48, so this spoils its first letter and leaves the rest of
    // the file intact.
    bytes[48] = 'X';
    FileGuard wrong(path("d.K8A"), bytes);
    NeblaWaveformFile w(wrong.path().c_str(), OpenMode_Read, r);
    EXPECT_EQ(r, 35u);

    // Every cut of the file before the end word of its table is refused.
    for (UINT32 cut = 0; cut < 512 + 16 + 4; ++cut) {
        std::vector<UINT8> part(c.f.b.begin(), c.f.b.begin() + cut);
        FileGuard f(path("cut.K8A"), part);
        NeblaWaveformFile t(f.path().c_str(), OpenMode_Read, r);
        EXPECT_NE(r, 1u) << "cut at " << cut;
    }
}

TEST_F(WaveformFileTest, WaveInfoListStepsOverPaddedSamples) {
    // 17 bytes take 80 + 32 bytes of the file, 16 bytes 80 + 16.
    CompanionFile c({{Sample{counting(17)}, Sample{counting(16)}, Sample{counting(1)}}});
    FileGuard file(path("e.K8A"), c.f.b);
    _ContSrvResult r = 0;
    NeblaWaveformFile w(file.path().c_str(), OpenMode_Read, r);
    ASSERT_EQ(r, 1u);
    ProjectFile::EntryElement e;
    ASSERT_EQ(w.setWaveInfoList(0, e), 1u);
    ASSERT_EQ(e.waveInfos.size(), 3u);
    EXPECT_EQ(e.waveInfos[0].size, 17u);
    EXPECT_EQ(e.waveInfos[1].size, 16u);
    EXPECT_EQ(e.waveInfos[2].size, 1u);
    // The id and address stay void after the walk; the caller fills in the ids before a transfer.
    EXPECT_EQ(e.waveInfos[0].waveId, WaveId_Void);
    EXPECT_EQ(e.waveInfos[0].waveAddress, WaveAddress_Void);
    EXPECT_EQ(e.dataOffset, 512u + 2 * 16);
    // The data size covers headers and padding too: 112 + 96 + 96 = 304 bytes, though the samples
    // hold only 34.
    EXPECT_EQ(e.dataSize, c.f.here() - e.dataOffset);
    EXPECT_EQ(c.f.here(), 512u + 32 + (80 + 32) + (80 + 16) + (80 + 16));
    // Index 1 is the end record, which is no entry.
    EXPECT_EQ(w.setWaveInfoList(1, e), 35u);
}

TEST_F(WaveformFileTest, SampleCountBeyondTheFileFails) {
    CompanionFile c({{Sample{counting(8)}}});
    // The constructor still succeeds with this count, because the samples are only visited when
    // setWaveInfoList walks them.
    c.f.put32(512 + 4, 0xFFFFFFFFu); // sample count
    FileGuard file(path("f.K8A"), c.f.b);
    _ContSrvResult r = 0;
    NeblaWaveformFile w(file.path().c_str(), OpenMode_Read, r);
    ASSERT_EQ(r, 1u);
    ProjectFile::EntryElement e;
    EXPECT_NE(w.setWaveInfoList(0, e), 1u);
}

TEST_F(WaveformFileTest, TransfersSamplesInSwappedPiecesAndWritesTheirHeaders) {
    // 5000 bytes exceed one piece of 4096, so this sample has to arrive as 4096 + 904.
    Sample big{counting(5000)};
    Sample skipped{counting(10), 0, 0x40}; // kind 1
    Sample kind2{counting(6), 0x01, 0x00};
    CompanionFile c({{big, skipped, kind2}});
    FileGuard file(path("g.K8A"), c.f.b);
    _ContSrvResult r = 0;
    NeblaWaveformFile w(file.path().c_str(), OpenMode_Read, r);
    ASSERT_EQ(r, 1u);
    ProjectFile::EntryElement e;
    ASSERT_EQ(w.setWaveInfoList(0, e), 1u);
    // Distinct ids show which sample each piece came from; id 8 must not turn up at all.
    e.waveInfos[0].waveId = 7;
    e.waveInfos[1].waveId = 8;
    e.waveInfos[2].waveId = 9;
    Data buffer(OpenMode_Write, 996);
    ASSERT_EQ(w.extractWaveImage(e, *server, buffer), 1u);

    ASSERT_EQ(server->pieces.size(), 3u);
    EXPECT_EQ(server->pieces[0].waveId, 7u);
    EXPECT_EQ(server->pieces[0].offset, 0u);
    EXPECT_EQ(server->pieces[0].bytes.size(), 4096u);
    EXPECT_EQ(server->pieces[1].waveId, 7u);
    EXPECT_EQ(server->pieces[1].offset, 4096u);
    EXPECT_EQ(server->pieces[1].bytes.size(), 904u);
    EXPECT_EQ(server->pieces[2].waveId, 9u);
    EXPECT_EQ(server->pieces[2].offset, 0u);
    // Byte pairs swapped.
    EXPECT_EQ(server->pieces[0].bytes[0], 1u);
    EXPECT_EQ(server->pieces[0].bytes[1], 0u);
    // The narrowing casts give 1 and 0. The first piece has an even length, so no byte pair is
    // split between two pieces.
    EXPECT_EQ(server->pieces[1].bytes[0], UINT8(4097));
    EXPECT_EQ(server->pieces[1].bytes[1], UINT8(4096));
    EXPECT_EQ(server->pieces[2].bytes, (std::vector<UINT8>{1, 0, 3, 2, 5, 4}));

    // The count is of the headers written: the kind-1 sample adds none.
    EXPECT_EQ(buffer.tell(), EvtSrv_tollan::EventHeaderSize);
    // Two count bytes, high byte first, are followed by 64 bytes for each header: 130 in all.
    ASSERT_EQ(buffer.getSize(), 2u + 2 * 64);
    UINT8 const* p = buffer.getPointer();
    EXPECT_EQ(p[0], 0u);
    EXPECT_EQ(p[1], 2u);
    EXPECT_EQ(p[2], 0x40u); // first header as in the file
    EXPECT_EQ(p[2 + 31], 0x00u);
    EXPECT_EQ(p[2 + 64 + 30], 0x01u);
}

TEST_F(WaveformFileTest, TransferStopsAtTheFirstFailure) {
    CompanionFile c({{Sample{counting(100)}, Sample{counting(100)}}});
    FileGuard file(path("h.K8A"), c.f.b);
    _ContSrvResult r = 0;
    NeblaWaveformFile w(file.path().c_str(), OpenMode_Read, r);
    ProjectFile::EntryElement e;
    ASSERT_EQ(w.setWaveInfoList(0, e), 1u);

    server->waveMemoryResult = 64;
    Data b1(OpenMode_Write, 16);
    EXPECT_EQ(w.extractWaveImage(e, *server, b1), 64u);
    // The server's code 64 comes back unchanged, and the second sample is never offered.
    EXPECT_EQ(server->pieces.size(), 1u);

    // A recorded size that differs from the file's.
    server->waveMemoryResult = 1;
    // The file holds 100 bytes for this sample, so the transfer must compare sizes again and not
    // rely on the list.
    e.waveInfos[1].size = 99;
    Data b2(OpenMode_Write, 16);
    EXPECT_EQ(w.extractWaveImage(e, *server, b2), 35u);
}

} // namespace
} // namespace familytest
