/*
 * Tests the way from a parsed family file to single entries: listing them by type and number,
 * making the data records of sample voices and arpeggios, and extracting entries through the
 * server's conversions. The file from voiceFile serves most tests, and FakeServer records what an
 * extraction hands over, so bytes, types and call counts can be compared. The order of a listing
 * matters, since the extraction tests pick voices by index. The last test registers its files
 * under paths, because a companion waveform file is found by name.
 */
#include "FamilyFileBuilder.h"

#include <gtest/gtest.h>

namespace familytest {
namespace {

using EntryList = ProjectFile::EntryList;

class EntriesTest : public ::testing::Test {
protected:
    contenttest::TempDir dir;
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = contenttest::makeManager();
    std::unique_ptr<FakeServer> server = std::make_unique<FakeServer>(manager.get(), dir.path());
    // The server was given the manager's pointer and folders under dir, so it has to end before
    // both of them.
    void TearDown() override { server.reset(); }
    std::string path(std::string const& name) const { return dir.path() + "/" + name; }

    FamilyFile voiceFile(std::string const& model = "B2951") {
        FamilyFile ff(model);
        ff.chunks("NVC", {FamilyEntry{"Normal", 1, 0x100, voiceData(0, 0)}});
        ff.chunks("DVC", {FamilyEntry{"Drum", 2, 0x200, voiceData(0, 0, 30, 0x33)}});
        ff.chunks("MXV", {FamilyEntry{"Mixing", 3, 0x300, voiceData(0, 0)}});
        // Slot 0 holds wave 6 here; in the next table slot 0 is empty and slot 1 holds wave 7.
        // They become the numbers 0x3FC000 and 0x3F8001.
        ff.sampleVoiceChunk("PPT", {FamilyEntry{"T", 0, 0x600}}, {{6}});
        ff.sampleVoiceChunk("PST", {FamilyEntry{"U", 0, 0x601}}, {{0xFFFF, 7}});
        ff.arpeggioChunk({{3, 1, "Arp", {0, 9, 0, 0}}});
        ff.chunks("SNG", {FamilyEntry{"Empty", 1, 0x800}, FamilyEntry{"Song", 0, 0x801, counting(12)}});
        ff.chunks("PFM", {FamilyEntry{"P1", 1, 0x400, counting(16)}, FamilyEntry{"P2", 2, 0x401, counting(16)}});
        return ff;
    }
};

TEST_F(EntriesTest, VoiceListingTakesEveryVoiceKindInOrder) {
    auto ff = voiceFile();
    auto image = ff.image();
    _ContSrvResult r = 0;
    NeblaProjectFile p(image.get(), OpenMode_Read, server.get(), 1, r);
    ASSERT_EQ(r, 1u);
    EntryList list;
    EXPECT_EQ(p.getEntryList(list, ContType_Voice, ContentNumber_All), 1u);
    std::vector<UINT32> numbers;
    for (auto const& e : list) numbers.push_back(e.contentNumber);
    // Normal, drum, mixing, pattern sample, song sample: the order of the kinds, not of the
    // numbers, as 0x3FC000 comes before 0x3F8001.
    EXPECT_EQ(numbers, (std::vector<UINT32>{0x3F0801, 0x3F2802, 0x3F8083, 0x3FC000, 0x3F8001}));

    list.clear();
    EXPECT_EQ(p.getEntryList(list, ContType_Voice, 0x3F2802u), 1u); // found among the drums
    ASSERT_EQ(list.size(), 1u);
    list.clear();
    // A number that no entry has gives 15, not success with an empty list.
    EXPECT_EQ(p.getEntryList(list, ContType_Voice, 0x123456u), 15u);
    EXPECT_EQ(p.getEntryList(list, ContType_Song, 0x123456u), 15u);
    list.clear();
    // The range takes in the mixing voice and both sample voices; the normal and drum voices lie
    // below 0x3F8000.
    EXPECT_EQ(p.getEntryList(list, ContType_Voice, 0x3F8000u, 0x3FFFFFu), 1u);
    EXPECT_EQ(list.size(), 3u);
    list.clear();
    EXPECT_EQ(p.getEntryList(list, ContType_Voice, std::set<UINT32>{0x3F0801, 0x3F8001}), 1u);
    EXPECT_EQ(list.size(), 2u);

    // A drum voice found by name through type 23.
    std::string drumFile;
    server->createDataFilename(ContType_Voice, 0x3F2802, drumFile);
    EXPECT_EQ(p.getContentNumber(ContType_Voice, drumFile.c_str()), 0x3F2802u);
    EXPECT_EQ(p.getContentNumber(ContType_Voice, "nothing"), ContentNumber_Void);
    EXPECT_EQ(p.getContentNumber(ContType_Song, drumFile.c_str()), ContentNumber_Void);
}

TEST_F(EntriesTest, VoiceKinds) {
    // From 0x3F8000 to 0x3FFFFF a set bit 7 means a mixing voice (24). Without it the number is a
    // song sample voice (26) or, from 0x3FC000, a pattern one (25). Drum voices (23) end at
    // 0x3F281F. Most cases sit right at these borders.
    struct Case {
        UINT32 number, kind;
    } const cases[] = {
        {0x3F8080, 24}, {0x3F8000, 26}, {0x3FC000, 25}, {0x3FC080, 24}, {0x3FBFFF, 24},
        {0x3F2800, 23}, {0x3F281F, 23}, {0x3F2820, 4},  {0x3F0800, 4},  {0x400000, 4},
    };
    for (auto const& c : cases) EXPECT_EQ(NeblaProjectFile::getVoiceType(c.number), c.kind) << std::hex << c.number;
}

TEST_F(EntriesTest, SampleVoiceDataRecord) {
    auto ff = voiceFile();
    auto image = ff.image();
    _ContSrvResult r = 0;
    NeblaProjectFile p(image.get(), OpenMode_Read, server.get(), 1, r);
    ProjectFile::EntryElement e;
    e.contentName = "abc";
    NeblaProjectFile::setEntryKey(e, 7);
    auto data = p.makeSampleVoiceData(e);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->tell(), EvtSrv_tollan::EventHeaderSize);
    std::vector<UINT8> bytes(data->getPointer(), data->getPointer() + data->getSize());
    // The key as 16 bits, then a 32-bit length and the name; the length 4 counts the closing zero.
    // The position stands at EventHeaderSize although pointer and size cover just these ten bytes.
    EXPECT_EQ(bytes, (std::vector<UINT8>{0, 7, 0, 0, 0, 4, 'a', 'b', 'c', 0}));
}

TEST_F(EntriesTest, ArpeggioDataRecordWithOnlyTrackTwo) {
    auto ff = voiceFile();
    auto image = ff.image();
    _ContSrvResult r = 0;
    NeblaProjectFile p(image.get(), OpenMode_Read, server.get(), 1, r);
    EntryList arps;
    p.getEntryList(arps, ContType_Arpeggio, ContentNumber_All);
    ASSERT_EQ(arps.size(), 1u);
    auto data = p.makeArpeggioData(arps[0]);
    ASSERT_TRUE(data);
    // A length word and the 53-byte header, then a length word for each of the four tracks,
    // followed by its bytes if it has any: 82 in all.
    ASSERT_EQ(data->getSize(), 4u + 53 + 4 + 4 + 9 + 4 + 4);
    UINT8 const* d = data->getPointer();
    auto word = [&](UINT32 at) { return (UINT32(d[at]) << 24) | (d[at + 1] << 16) | (d[at + 2] << 8) | d[at + 3]; };
    EXPECT_EQ(word(0), 53u);
    EXPECT_EQ(d[4], 1u);        // category
    EXPECT_EQ(d[4 + 3], 'A');   // name
    EXPECT_EQ(word(57), 0u);    // track 1
    EXPECT_EQ(word(61), 9u);    // track 2: header address - its own
    // The track fills bytes 65 to 73 with 0xA0 + 1, so the next length word is at 74.
    EXPECT_EQ(d[65], 0xA1u);
    EXPECT_EQ(d[73], 0xA1u);
    EXPECT_EQ(word(74), 0u);
    EXPECT_EQ(word(78), 0u);

    // An entry whose record points outside the file gives nothing.
    ProjectFile::EntryElement bad = arps[0];
    // An arpeggio entry's key is the file position of its table record.
    NeblaProjectFile::setEntryKey(bad, 0x7FFFFFF0u);
    EXPECT_FALSE(p.makeArpeggioData(bad));
}

TEST_F(EntriesTest, ExtractionHandsTheRightBytesToTheRightHook) {
    auto ff = voiceFile();
    auto image = ff.image();
    _ContSrvResult r = 0;
    NeblaProjectFile p(image.get(), OpenMode_Read, server.get(), 1, r);
    ASSERT_EQ(r, 1u);
    EntryList voices;
    p.getEntryList(voices, ContType_Voice, ContentNumber_All);
    std::map<UINT32, UINT32> waveforms;

    // Drum voice: its data, converted as type 23, registered and written as a voice.
    EXPECT_EQ(p.extractVoice(voices[1], waveforms), 1u);
    ASSERT_EQ(server->conversions.size(), 1u);
    EXPECT_FALSE(server->conversions[0].jq);
    EXPECT_EQ(server->conversions[0].type, 23u);
    EXPECT_EQ(server->conversions[0].source.size(), 30u);
    EXPECT_EQ(server->conversions[0].source[0], 0x33u);
    EXPECT_EQ(server->exchanges, 1u);
    ASSERT_FALSE(voices[1].fileName.empty());
    std::string folder;
    server->getWorkDirectory(folder, ContType_Voice);
    // 30 bytes again, because FakeServer's conversion copies its source unchanged.
    EXPECT_EQ(File::filesize((folder + voices[1].fileName).c_str()), 30u);

    // A pattern sample voice: the record made from its table.
    EXPECT_EQ(p.extractVoice(voices[3], waveforms), 1u);
    EXPECT_EQ(server->conversions.back().type, 25u);
    EXPECT_EQ(server->conversions.back().source[1], 7u); // wave 6 + 1

    // A failing conversion: nothing registered or written.
    server->conversionResult = 15;
    ProjectFile::EntryElement mixing = voices[2];
    EXPECT_EQ(p.extractVoice(mixing, waveforms), 15u);
    // FakeServer records the call before it returns 15, so the type can be checked although the
    // conversion failed.
    EXPECT_EQ(server->conversions.back().type, 24u);
    server->conversionResult = 1;
}

TEST_F(EntriesTest, DataFilesArpeggiosAndEmptyEntries) {
    // The code " 6D31" gives model type 2, whose data goes to convertFromNeblaJQ and not to the KV
    // hook.
    auto ff = voiceFile(" 6D31");
    auto image = ff.image();
    _ContSrvResult r = 0;
    NeblaProjectFile p(image.get(), OpenMode_Read, server.get(), 1, r);
    ASSERT_EQ(r, 1u);
    // The song of size 0 was dropped while reading; a made-up empty entry writes nothing.
    ProjectFile::EntryElement empty;
    empty.contentNumber = 1;
    EXPECT_EQ(p.extractDataFile(ContType_Song, empty), 1u);
    EXPECT_TRUE(server->conversions.empty());

    EntryList songs;
    p.getEntryList(songs, ContType_Song, ContentNumber_All);
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(p.extractDataFile(ContType_Song, songs[0]), 1u);
    ASSERT_EQ(server->conversions.size(), 1u);
    EXPECT_TRUE(server->conversions[0].jq); // the JQ line's file
    EXPECT_EQ(server->conversions[0].source, counting(12));

    EntryList arps;
    p.getEntryList(arps, ContType_Arpeggio, ContentNumber_All);
    ASSERT_EQ(arps.size(), 1u);
    EXPECT_EQ(p.extractDataFile(ContType_Arpeggio, arps[0]), 1u);
    EXPECT_EQ(server->conversions.back().type, 6u);
    EXPECT_EQ(server->conversions.back().source.size(), 4u + 53 + 4 * 4 + 9);

    // Saving is refused with 44, with an empty list as well as with one item.
    EXPECT_EQ(p.saveContentData(ContType_Voice, {}), 44u);
    EXPECT_EQ(p.saveContentData(ContType_Song, {_ContentInfo{}}), 44u);
}

TEST_F(EntriesTest, PerformancesAskAboutUserVoicesOnce) {
    auto ff = voiceFile();
    auto image = ff.image();
    _ContSrvResult r = 0;
    NeblaProjectFile p(image.get(), OpenMode_Read, server.get(), 1, r);
    EntryList perfs;
    p.getEntryList(perfs, ContType_Performance, ContentNumber_All);
    ASSERT_EQ(perfs.size(), 2u);
    server->userVoice = true;
    EXPECT_EQ(p.extractPerformance(perfs[0]), 1u);
    EXPECT_EQ(p.extractPerformance(perfs[1]), 1u);
    // The yes given for the first performance is kept, so the second is extracted without another
    // question.
    EXPECT_EQ(server->userVoiceQuestions, 1u);
    EXPECT_TRUE(p.isUserVoiceInPerformance());
    EXPECT_EQ(server->conversions.back().type, 3u);

    // Data outside the file is refused before anything is allocated or converted.
    ProjectFile::EntryElement bad = perfs[0];
    // The offset is still good; it is the end, offset plus size, that lies outside the file.
    bad.dataSize = 0x7FFFFFFFu;
    UINT32 conversions = static_cast<UINT32>(server->conversions.size());
    EXPECT_EQ(p.extractPerformance(bad), 42u);
    EXPECT_EQ(server->conversions.size(), conversions);
}

TEST_F(EntriesTest, WaveExtractionWithoutCompanionFile) {
    auto ff = voiceFile();
    auto image = ff.image();
    _ContSrvResult r = 0;
    NeblaProjectFile p(image.get(), OpenMode_Read, server.get(), 1, r);
    ProjectFile::EntryElement a, b;
    EXPECT_EQ(p.extractWave(a, b), 61u);
}

TEST_F(EntriesTest, WaveExtractionSendsSamplesToWaveMemory) {
    FamilyFile ff;
    ff.waveformChunks({FamilyEntry{"0001Wave", 0, 0x50, {}, 64}}, {0});
    // The first sample is of kind 0. The second has bit 6 of byte 31 set, which makes it kind 1.
    CompanionFile companion({{Sample{counting(5000)}, Sample{counting(4), 0, 0x40}}});
    FileGuard file(path("w.K7W"), ff.f.b);
    FileGuard pair(path("w.K8W"), companion.f.b);
    _ContSrvResult r = 0;
    NeblaProjectFile p(file.path().c_str(), OpenMode_Read, server.get(), 1, r);
    ASSERT_EQ(r, 1u);
    EntryList waveforms, images;
    p.getEntryList(waveforms, ContType_Waveform, ContentNumber_All);
    p.getEntryList(images, ContType_WaveImage, ContentNumber_All);
    ASSERT_EQ(images.size(), 1u);
    // The caller sets the wave ids before loading, and a piece carries the id of its sample.
    images[0].waveInfos[0].waveId = 101;
    images[0].waveInfos[1].waveId = 102;
    EXPECT_EQ(p.loadWaveData(waveforms, images), 1u);
    // 5000 bytes are split at PieceSize into 4096 and a rest, and the kind 1 sample sends nothing.
    ASSERT_EQ(server->pieces.size(), 2u);
    EXPECT_EQ(server->pieces[1].offset, 4096u);
    EXPECT_EQ(server->pieces[1].waveId, 101u);
    ASSERT_EQ(server->waveformSources.size(), 1u);
    // A 16-bit count and one 64-byte header, for the one sample sent. The keybank below still gets
    // the wave information of both samples.
    EXPECT_EQ(server->waveformSources[0].size(), 2u + 64);
    ASSERT_EQ(server->keybankInfos.size(), 1u);
    EXPECT_EQ(server->keybankInfos[0].size(), 2u);
    std::string folder;
    server->getWorkDirectory(folder, ContType_Waveform);
    EXPECT_TRUE(File::exists((folder + waveforms[0].fileName).c_str()));

    // The wave memory refusing a piece ends the extraction with its result.
    server->waveMemoryResult = 64;
    EXPECT_EQ(p.extractWave(waveforms[0], images[0]), 64u);
    // Still 1: after the refusal the headers are not handed to the conversion.
    EXPECT_EQ(server->waveformSources.size(), 1u);
}

} // namespace
} // namespace familytest
