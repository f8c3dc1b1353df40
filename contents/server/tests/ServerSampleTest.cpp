// Sample files: WAV and AIFF import and export, and the wave memory of loads.
#include "ServerProjectTestSupport.h"

#include <cstring>

using namespace projecttest;

namespace {

using Bytes = std::vector<UINT8>;

// Low byte first, whatever the processor's order. The cast drops the higher bits, so 0x1234
// becomes 34 12.
void le16(Bytes& b, UINT32 v) {
    b.push_back(UINT8(v));
    b.push_back(UINT8(v >> 8));
}
// The first call relies on le16 ignoring the upper half: 44100 = 0xAC44 gives 44 AC, then 00 00.
void le32(Bytes& b, UINT32 v) {
    le16(b, v);
    le16(b, v >> 16);
}
// Copies exactly four characters and no terminating zero, so id must have at least four. This is
// why "fmt " carries a space.
void text(Bytes& b, char const* id) {
    b.insert(b.end(), id, id + 4);
}

// Builds a 16-bit WAV file with a 44-byte header and silent data. The channel count and format tag
// are written unchecked, so tests can also make files the import has to refuse.
Bytes wav(UINT16 channels, UINT32 dataBytes, UINT16 tag = 1) {
    Bytes b;
    text(b, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 plus the data, so 1036 for 1000
    // data bytes.
    le32(b, 36 + dataBytes);
    text(b, "WAVE");
    text(b, "fmt ");
    le32(b, 16);
    le16(b, tag);
    le16(b, channels);
    le32(b, 44100);
    le32(b, 44100 * channels * 2);
    le16(b, channels * 2);
    le16(b, 16);
    text(b, "data");
    le32(b, dataBytes);
    b.insert(b.end(), dataBytes, 0);
    return b;
}

// A waveform data file: the keybank count, then 68-byte keybanks with their flag bytes.
Bytes waveform(std::vector<UINT8> const& flags, UINT32 count = 0) {
    Bytes b(4, 0);
    // A count larger than the flag list pads with keybanks whose flags are 0. waveform({0}, 256)
    // gives 4 + 256 * 68 = 17412 bytes.
    UINT32 n = count ? count : static_cast<UINT32>(flags.size());
    UINT16 stored = static_cast<UINT16>(n); // the common block is in processor order
    std::memcpy(b.data(), &stored, 2);
    for (UINT32 i = 0; i < n; ++i) {
        Bytes keybank(68, 0);
        // The flag byte sits at offset 6 of each keybank.
        if (i < flags.size()) keybank[6] = flags[i];
        b.insert(b.end(), keybank.begin(), keybank.end());
    }
    return b;
}

} // namespace

class SampleFiles : public ProjectFixture {
protected:
    // The base runs first because contents() is used right after it. Each test then starts without
    // files left over from an earlier one.
    void SetUp() override {
        ProjectFixture::SetUp();
        File::remove((contents() + "/*").c_str());
    }
    void TearDown() override {
        ProjectFixture::TearDown();
        File::remove((dir.path() + "/*").c_str());
    }
    // Waveform `number` with a data file of those bytes.
    void addWaveform(UINT32 number, Bytes const& bytes) {
        _ContentInfo info;
        info.contentNumber = number;
        info.contentName = "W";
        info.fileName = "W000" + std::to_string(number) + ".wfm";
        _ContSrvResult r = 0;
        server->addContentInformation(ContType_Waveform, info, r);
        // ASSERT_EQ leaves only this helper, not the test that called it. The test goes on without
        // the data file after a failure here.
        ASSERT_EQ(r, 1u);
        std::string path = contents() + "/current/waveform/" + info.fileName;
        File::setFile(path.c_str(), bytes.data(), static_cast<UINT32>(bytes.size()));
    }
    void putSample(std::string const& name, Bytes const& bytes) {
        std::string path = contents() + "/storage/" + name;
        File::setFile(path.c_str(), bytes.data(), static_cast<UINT32>(bytes.size()));
    }
};

TEST_F(SampleFiles, ExportChecksTheSourceKeybank) {
    // The flag 0x01 is on keybank 1, the one the row asks for, and gives 66. In waveform 2 the
    // flag 0x02 is on keybank 0 while the row asks for keybank 1 and still gets 67, so that check
    // looks beyond the requested keybank.
    addWaveform(1, waveform({0, 0x01}));
    addWaveform(2, waveform({0x02, 0}));
    struct Row {
        UINT32 waveform;
        UINT32 keybank;
        UINT32 result;
    };
    Row const rows[] = {
        {ContentNumber_Void, 0, 15}, {ContentNumber_All, 0, 15}, {ContentNumber_Unused, 0, 15},
        {1, 3, 15},                  {1, 1, 66},                 {2, 1, 67},
        {3, 0, 27},
    };
    for (auto const& row : rows) {
        auto got = ask(EvtTyp_SaveGenericFormat, {"storage/out.wav", 9u, row.waveform, row.keybank});
        EXPECT_EQ(got[0], row.result) << row.waveform << "/" << row.keybank;
        // A refused export must not leave an output file behind.
        EXPECT_FALSE(File::exists((contents() + "/storage/out.wav").c_str())) << row.waveform;
    }
    EXPECT_TRUE(server->log.saved.empty());
}

TEST_F(SampleFiles, ExportRunsOnTheWorkerUnderItsJobId) {
    addWaveform(1, waveform({0, 0}));
    for (UINT32 type : {9u, 10u}) {
        auto got = ask(EvtTyp_SaveGenericFormat, {type == 9 ? "storage/o.wav" : "storage/o.aif", type, 1u, 1u});
        // The reply is the result and then the job id. The 1 only says that the job was accepted;
        // how it ends comes later as an event.
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0], 1u);
    }
    ASSERT_TRUE(client->waitFor(EvtTyp_ProgressSave, 2));
    // The worker deletes the unfinished file after it has sent the end event. Stopping it first
    // makes sure that the deletion is over before the files are checked.
    server->stopSaveLoadThread();
    // The base hook writes nothing: each job ends in an error under its own id and
    // the file it created is gone.
    auto events = client->ofEvent(EvtTyp_ProgressSave);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].words[1], ProgressValue_ErrorEnd);
    EXPECT_NE(events[0].words[0], events[1].words[0]);
    EXPECT_FALSE(File::exists((contents() + "/storage/o.wav").c_str()));
    EXPECT_FALSE(File::exists((contents() + "/storage/o.aif").c_str()));
}

TEST_F(SampleFiles, TypesAndTheSequencerClient) {
    auto first = ask(EvtTyp_SaveGenericFormat, {"storage/s.mid", 8u, 0u, 0u});
    auto second = ask(EvtTyp_SaveGenericFormat, {"storage/s.mid", 7u, 0u, 0u});
    EXPECT_EQ(first[0], 15u);
    EXPECT_EQ(second[0], 15u);
    // A refused request uses up a job id too.
    EXPECT_EQ(second[1], first[1] + 1);
    EXPECT_EQ(ask(EvtTyp_SaveGenericFormat, {"storage/s.wav", 11u, 0u, 0u})[0], 15u);
    // Loading and saving have separate type numbers. 9 is a type for export, while the imports in
    // this file use 12.
    EXPECT_EQ(ask(EvtTyp_LoadGenericFormat, {"storage/s.wav", 9u, 0u, 0u, 0u})[0], 15u);
    EXPECT_EQ(ask(EvtTyp_LoadGenericFormat, {"storage/s.mid", 7u, 0u, 0u, 0u})[0], 15u);
    EXPECT_EQ(ask(EvtTyp_LoadGenericFormat, {"storage/s.wav"})[0], 15u);
    // The path leads out of the contents folder and is refused with 57, before the missing
    // waveform 1 could matter.
    EXPECT_EQ(ask(EvtTyp_SaveGenericFormat, {"../../../tmp/x.wav", 9u, 1u, 0u})[0], 57u);
}

TEST_F(SampleFiles, ImportChecks) {
    server->dimm = server->unused = 100000;
    putSample("mono.wav", wav(1, 1000));
    putSample("none.wav", wav(0, 1000));
    putSample("float.wav", wav(1, 1000, 3));
    putSample("three.wav", wav(3, 1200));
    addWaveform(1, waveform({0x02}));
    // A waveform with 256 keybanks takes no further one: 31.
    addWaveform(2, waveform({0}, 256));
    struct Row {
        char const* name;
        UINT32 destination;
        UINT32 dimm;
        UINT32 result;
    };
    // A result of 0 stands for any code but 1. The 999 row has one byte less than the 1000 data
    // bytes of mono.wav and gives 30, while a dimm of 0 gives 62.
    Row const rows[] = {
        {"mono.wav", 3, 0, 62},   {"none.wav", 3, 100000, 35}, {"float.wav", 3, 100000, 35},
        {"three.wav", 3, 100000, 35}, {"mono.wav", 1, 100000, 67}, {"mono.wav", 2, 100000, 31},
        {"mono.wav", 3, 999, 30},   {"missing.wav", 3, 100000, 0},
    };
    for (auto const& row : rows) {
        // The total size is either 0 or the full 100000, and only the unused size follows the row.
        // That keeps "no memory" apart from "memory full".
        server->dimm = row.dimm ? 100000 : 0;
        server->unused = row.dimm;
        auto got = ask(EvtTyp_LoadGenericFormat, {std::string("storage/") + row.name, 12u, row.destination, 0u, 0u});
        if (row.result)
            EXPECT_EQ(got[0], row.result) << row.name << " " << row.destination;
        else
            EXPECT_NE(got[0], 1u) << row.name;
    }
    // No refusal may leave memory reserved, whichever check it came from.
    EXPECT_TRUE(server->reserved.empty());
    EXPECT_TRUE(server->waveLoads.empty());
}

TEST_F(SampleFiles, StereoTakesTwoHalvesAndGivesBackTheFirstWhenTheSecondFails) {
    server->dimm = server->unused = 100000;
    putSample("stereo.wav", wav(2, 1000));
    auto got = ask(EvtTyp_LoadGenericFormat, {"storage/stereo.wav", 12u, 3u, 5u, 6u});
    ASSERT_EQ(got[0], 1u);
    ASSERT_TRUE(client->waitFor(EvtTyp_PostLoadWaveform, 1));
    server->stopSaveLoadThread();
    ASSERT_EQ(server->reserved.size(), 2u);
    // 1000 data bytes of a stereo file are split into two mono waves of 500 bytes, each with a
    // wave id of its own.
    EXPECT_EQ(server->reserved[0].second, 500u);
    EXPECT_EQ(server->reserved[1].second, 500u);
    ASSERT_EQ(server->waveLoads.size(), 1u);
    EXPECT_EQ(server->waveLoads[0], (std::vector<UINT32>{clientIndex, 100, 101, 3, 5, 6}));
    EXPECT_TRUE(server->released.empty());
    auto progress = client->ofEvent(EvtTyp_ProgressLoad);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].words[0], got[1]);

    // With a single id left the first half gets 102 and the second gets none. The request fails at
    // once with 30 and 102 must be given back, so no job is needed and the stopped worker does not
    // matter.
    server->idsLeft = 1;
    EXPECT_EQ(ask(EvtTyp_LoadGenericFormat, {"storage/stereo.wav", 12u, 3u, 0u, 0u})[0], 30u);
    EXPECT_EQ(server->released, (std::vector<UINT32>{102}));
}

TEST_F(SampleFiles, AFailedImportGivesItsMemoryBack) {
    server->dimm = server->unused = 100000;
    server->waveLoadResult = 30;
    putSample("stereo.wav", wav(2, 1000));
    // The reply is still 1, because the load fails only later on the worker. Both reservations,
    // 100 and 101, then have to be released.
    ASSERT_EQ(ask(EvtTyp_LoadGenericFormat, {"storage/stereo.wav", 12u, 3u, 0u, 0u})[0], 1u);
    ASSERT_TRUE(client->waitFor(EvtTyp_PostLoadWaveform, 1));
    server->stopSaveLoadThread();
    EXPECT_EQ(server->released, (std::vector<UINT32>{100, 101}));
}

TEST_F(SampleFiles, WaveIdsRollBackWhenMemoryRunsOut) {
    ProjectFile::EntryList entries(2);
    entries[0].waveInfos.resize(2);
    entries[1].waveInfos.resize(1);
    entries[0].waveInfos[0].size = 11;
    entries[0].waveInfos[1].size = 20;
    entries[1].waveInfos[0].size = 30;
    // The odd size 11 is rounded up to 12, while 20 and 30 stay, which makes 62.
    EXPECT_EQ(Server::getWaveImageSize(entries), 12u + 20u + 30u);
    // Two ids for three waves: the third request fails, after the first entry has already been
    // served.
    server->idsLeft = 2;
    EXPECT_EQ(server->getWaveIdAddress(entries), 30u);
    EXPECT_EQ(server->released, (std::vector<UINT32>{100, 101}));
    // The entries must forget the released ids as well, or a later step would write into memory
    // that is no longer theirs.
    for (auto const& e : entries)
        for (auto const& w : e.waveInfos) {
            EXPECT_EQ(w.waveId, WaveId_Void);
            EXPECT_EQ(w.waveAddress, WaveAddress_Void);
        }
    server->idsLeft = 10;
    EXPECT_EQ(server->getWaveIdAddress(entries), 1u);
    EXPECT_EQ(entries[1].waveInfos[0].waveAddress, entries[1].waveInfos[0].waveId * 0x1000);
}

TEST_F(SampleFiles, WaveImagesNeedFreeWaveformNumbers) {
    server->dimm = server->unused = 100000;
    addWaveform(2, waveform({0}));
    std::deque<UINT32> free;
    server->getUnusedWaveformList(free);
    // Number 2 is taken, so 1 and 3 are the only free ones.
    EXPECT_EQ(free, (std::deque<UINT32>{1, 3}));

    Server::LoadProjectParameter job(clientIndex, static_cast<ProjectFile*>(nullptr), 1);
    for (UINT32 n : {1u, 2u, 3u}) {
        ProjectFile::EntryElement e;
        e.contentNumber = n;
        e.waveInfos.resize(1);
        e.waveInfos[0].size = 10;
        job.loadMap[ContType_Waveform].push_back(e);
        job.loadMap[ContType_WaveImage].push_back(e);
    }
    // Three waveforms need numbers but only two are free. The refusal with 32 comes before any
    // wave memory is reserved.
    EXPECT_EQ(server->setWaveImageId(job, false), 32u);
    EXPECT_TRUE(server->reserved.empty());
    EXPECT_TRUE(job.waveformNumberMap.empty());

    // Both lists describe the same waveforms, so they are shortened together.
    job.loadMap[ContType_Waveform].pop_back();
    job.loadMap[ContType_WaveImage].pop_back();
    EXPECT_EQ(server->setWaveImageId(job, false), 1u);
    // Waveform 1 keeps its free number and does not appear in the map. Waveform 2 collides with
    // the existing one and moves to 3, so the map holds changed numbers only.
    EXPECT_EQ(job.waveformNumberMap, (std::map<UINT32, UINT32>{{2, 3}}));
    EXPECT_EQ(job.loadMap[ContType_Waveform][1].contentNumber, 3u);
    EXPECT_EQ(server->reserved.size(), 2u);
}
