/*
 * Tests how a family project file is read: model code and tag, directory, chunk pairs and the
 * entries made from them, then the waveforms that need a companion file. Most tests build a file,
 * read it and compare the result code and the entries of a type. Others change one field or cut
 * the file and expect a refusal; their offsets rely on the builder's layout, with the directory at
 * 128 and the first chunk at 512. The waveform tests mostly go through paths, since the
 * companion's path is derived from the project file's.
 */
#include "FamilyFileBuilder.h"

#include <gtest/gtest.h>

namespace familytest {
namespace {

using EntryList = ProjectFile::EntryList;

class ProjectFileTest : public ::testing::Test {
protected:
    contenttest::TempDir dir;
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = contenttest::makeManager();
    std::unique_ptr<FakeServer> server = std::make_unique<FakeServer>(manager.get(), dir.path());
    FakeCategories categories;
    // Ends the server while the manager and the folder it was given still exist.
    void TearDown() override { server.reset(); }
    std::string path(std::string const& name) const { return dir.path() + "/" + name; }

    std::string fileName(UINT32 type, UINT32 number) {
        std::string name;
        server->createDataFilename(static_cast<_ContType>(type), number, name);
        return name;
    }
    // Returns a copy, and an empty list for a type the file does not have. To tell a missing type
    // from one without entries, look at getChunkMap itself.
    static EntryList entriesOf(NeblaProjectFile& p, UINT32 type) {
        auto it = p.getChunkMap().find(static_cast<_ContType>(type));
        return it == p.getChunkMap().end() ? EntryList{} : it->second.entries;
    }
    // The constructor reports through r, and the object exists after a failure too, so check r
    // before using the entries.
    std::unique_ptr<NeblaProjectFile> read(Data& image, _ContSrvResult& r, bool withCategories = true) {
        return std::make_unique<NeblaProjectFile>(&image, OpenMode_Read, server.get(), 1, r,
                                                  withCategories ? &categories : nullptr);
    }
};

// A small file with one or more entries of most kinds; the song's data ends it.
FamilyFile standardFile() {
    FamilyFile ff;
    FamilyEntry v0{"Piano/Grand:1", 5, 0x100, voiceData(3, 4)};
    // Just the first of these can be resolved: key 0x200 is the drum voice, whose chunk comes
    // later in the file. XXXX is no known identifier, and no mixing voice has the key 0x999.
    v0.subs = {subRecord("EDVC", 0x200, 0), subRecord("XXXX", 1, 2), subRecord("EMXV", 0x999, 0)};
    // With no name of its own the entry is listed as its category codes alone, "33:256:".
    FamilyEntry v1{"", 0x90001, 0x101, voiceData(1, 2)};
    FamilyEntry v2{"Empty", 7, 0x102, {}};
    ff.chunks("NVC", {v0, v1, v2});
    ff.chunks("DVC", {FamilyEntry{"Kit", 0x85, 0x200, voiceData(5, 6)}});
    ff.chunks("MXV", {FamilyEntry{"Mix", 3, 0x300, voiceData(0, 0)}});
    std::vector<UINT8> perf(20, 0x22);
    // The category byte: FakeCategories turns 4 into main 5, sub 2, listed as 5 * 16 + 2 = 82.
    perf[12] = 4;
    ff.chunks("PFM", {FamilyEntry{"Perf", 0x400005, 0x400, perf}});
    // The values count up, so the first byte behind the 184 that the reader skips has the value
    // 184. That shows the offset moved on together with the size, which drops to 16.
    ff.chunks("PMT", {FamilyEntry{"PatMulti", 1, 0x500, counting(200)}});
    // Waves 5 and 9 are in slots 0 and 2; with table number 2 they become 0x3FC200 and 0x3FC202.
    // The next table has no used slot and yields no entries.
    ff.sampleVoiceChunk("PPT", {FamilyEntry{"T", 2, 0x600, {}}}, {{5, 0xFFFF, 9}});
    ff.sampleVoiceChunk("PST", {FamilyEntry{"U", 0, 0x601, {}}}, {{}});
    // Slot 6 has a header but no track, so it yields no entry.
    ff.arpeggioChunk({{0, 3, "Arp/One", {10, 0, 0, 0}}, {5, 20, "Up", {0, 7, 0, 0}}, {6, 1, "None", {0, 0, 0, 0}}},
                     {FamilyEntry{"dropped", 1, 0x700, {}}});
    ff.chunks("SNG", {FamilyEntry{"Song", 3, 0x800, counting(40)}});
    return ff;
}

TEST_F(ProjectFileTest, ModelCodesAndTag) {
    // The blank is part of the code: " 6D31" is model type 2, while "6D31 " is refused. modelType
    // is compared just where the result is 1.
    struct Case {
        char const* model;
        bool tag;
        _ContSrvResult result;
        UINT32 modelType;
    } const cases[] = {
        {"B2951", true, 1, 0}, {"B3162", true, 1, 1}, {" 6D31", true, 1, 2},
        {"6D31 ", true, 35, 0}, {"XXXXX", true, 35, 0}, {"B2951", false, 35, 0},
    };
    for (auto const& c : cases) {
        FamilyFile ff(c.model);
        // Spoils the third character of the tag, which starts at 48.
        if (!c.tag) ff.f.b[50] = 'X';
        auto image = ff.image();
        _ContSrvResult r = 0;
        auto p = read(*image, r);
        EXPECT_EQ(r, c.result) << c.model;
        if (r == 1) {
            EXPECT_EQ(p->getModelType(), c.modelType) << c.model;
        }
    }
}

TEST_F(ProjectFileTest, ChunkTypeTables) {
    EXPECT_EQ(NeblaProjectFile::getContentType("ENVC"), 4u);
    EXPECT_EQ(NeblaProjectFile::getContentType("DDVC"), 23u);
    EXPECT_EQ(NeblaProjectFile::getContentType("EMXV"), 24u);
    EXPECT_EQ(NeblaProjectFile::getContentType("DPPT"), 25u);
    EXPECT_EQ(NeblaProjectFile::getContentType("EPST"), 26u);
    EXPECT_EQ(NeblaProjectFile::getContentType("ESCH"), 15u);
    EXPECT_EQ(NeblaProjectFile::getContentType("DPCH"), 16u);
    // An identifier is E or D followed by a known three-letter code. A wrong first letter, an
    // unknown code or a text that is too short gives 0.
    EXPECT_EQ(NeblaProjectFile::getContentType("XNVC"), 0u);
    EXPECT_EQ(NeblaProjectFile::getContentType("EVCE"), 0u);
    EXPECT_EQ(NeblaProjectFile::getContentType("E"), 0u);
    EXPECT_STREQ(NeblaProjectFile::getEntryChunkId(static_cast<_ContType>(23)), "EDVC");
    EXPECT_STREQ(NeblaProjectFile::getDataChunkId(ContType_SongMulti), "DSMT");
    // Multis are taken out of the system chunk and wave images come from the waveforms, so neither
    // type has a chunk identifier.
    EXPECT_STREQ(NeblaProjectFile::getEntryChunkId(ContType_Multi), "");
    EXPECT_STREQ(NeblaProjectFile::getDataChunkId(ContType_WaveImage), "");
    std::string text = "kept";
    // The code is main * 16 + sub. 625 * 16 = 10000 has five digits and leaves the text as it was;
    // 624 * 16 + 15 = 9999 is still written.
    NeblaProjectFile::getCategoryCode(625, 0, text); // 10000
    EXPECT_EQ(text, "kept");
    NeblaProjectFile::getCategoryCode(624, 15, text);
    EXPECT_EQ(text, "9999");
}

TEST_F(ProjectFileTest, NamesAreCutAndCleaned) {
    auto clean = [](std::string const& s) {
        return NeblaProjectFile::cleanName(reinterpret_cast<UINT8 const*>(s.data()), static_cast<UINT32>(s.size()));
    };
    EXPECT_EQ(clean(std::string(16, ' ')), "");
    // Cut at the first zero byte, trailing blanks dropped, / and : turned into _. The explicit
    // length 10 is needed to get the zeros into the string. A colon left in would look like the
    // ones that divide the category codes from the name.
    EXPECT_EQ(clean(std::string("a/b:c  \0 \0", 10)), "a_b_c");
    EXPECT_EQ(clean(std::string(" x y ", 5)), " x y");
    EXPECT_EQ(clean(std::string("ab\0cd ", 6)), "ab");
    // The dots stay; with the slashes gone the text is a single file name, not a path.
    EXPECT_EQ(clean("../../etc"), ".._.._etc");
}

TEST_F(ProjectFileTest, CompanionPathTakesOnlyTheFileName) {
    // The 7 in a .K7 extension becomes 8, and the letters keep their case. A folder such as x.K7
    // is left alone, and a path with another extension comes back unchanged.
    EXPECT_EQ(NeblaProjectFile::getWaveformFilePath("/a/song.K7A"), "/a/song.K8A");
    EXPECT_EQ(NeblaProjectFile::getWaveformFilePath("/a/song.k7w"), "/a/song.k8w");
    EXPECT_EQ(NeblaProjectFile::getWaveformFilePath("/x.K7/song.K7V"), "/x.K7/song.K8V");
    EXPECT_EQ(NeblaProjectFile::getWaveformFilePath("/x.K7/song.J7A"), "/x.K7/song.J7A");
    EXPECT_EQ(NeblaProjectFile::getWaveformFilePath(""), "");
}

TEST_F(ProjectFileTest, ContentNumbers) {
    // For a voice (4) the low seven bits stay and bit 16 adds 0x100, so 0x90001 gives 0x3F0901 but
    // 0x8FFFF gives 0x3F087F. A drum voice (23) keeps seven bits on top of 0x3F2800. For a mixing
    // voice (24) bit 24 moves the base from 0x3F8080 to 0x3FC080. For a performance (3) bit 16
    // adds 0x80, so 0x410005 gives 0x85. Waveforms (5) count from 1, and type 7 keeps its number.
    struct Case {
        UINT32 type, n, number;
    } const cases[] = {
        {4, 5, 0x3F0805},          {4, 0x8FFFF, 0x3F087F},   {4, 0x90001, 0x3F0901},
        {23, 0x85, 0x3F2805},      {23, 0x7F, 0x3F287F},     {24, 3, 0x3F8083},
        {24, 0x1000003, 0x3FC083}, {24, 0x3FFF, 0x3FBFFF},   {3, 5, 5},
        {3, 0x400005, 5},          {3, 0x410005, 0x85},      {5, 0, 1},
        {7, 9, 9},
    };
    for (auto const& c : cases)
        EXPECT_EQ(NeblaProjectFile::contentNumberOf(static_cast<_ContType>(c.type), c.n), c.number)
            << c.type << " " << c.n;
}

TEST_F(ProjectFileTest, ReadsTheDirectoryOfASmallFile) {
    auto ff = standardFile();
    auto image = ff.image();
    _ContSrvResult r = 0;
    auto p = read(*image, r);
    ASSERT_EQ(r, 1u);
    EXPECT_EQ(p->getWaveformFile(), nullptr);

    auto voices = entriesOf(*p, 4);
    ASSERT_EQ(voices.size(), 2u); // the entry of size 0 is gone
    // The voice has the category bytes 3 and 4, which FakeCategories swaps to main 4, sub 3: 4 *
    // 16 + 3 = 67. The 256 is the second category, which is unknown here.
    EXPECT_EQ(voices[0].contentName, "67:256:Piano_Grand_1");
    EXPECT_EQ(voices[0].contentNumber, 0x3F0805u);
    EXPECT_EQ(voices[0].dataSize, 24u);
    EXPECT_EQ(NeblaProjectFile::getEntryKey(voices[0]), 0x100u);
    EXPECT_EQ(voices[0].fileName, fileName(4, 0x3F0805));
    EXPECT_EQ(voices[0].ownerUserId, static_cast<UINT16>(getuid()));
    EXPECT_EQ(voices[0].favoriteFlag, 0u);
    // Related: the drum voice by key; the unknown identifier and the unknown key add nothing.
    EXPECT_EQ(voices[0].relatedFiles, std::vector<std::string>{fileName(23, 0x3F2805)});
    EXPECT_EQ(voices[1].contentName, "33:256:");
    EXPECT_EQ(voices[1].contentNumber, 0x3F0901u);
    // The data offset leads to the voice's bytes.
    EXPECT_EQ(ff.f.b[voices[0].dataOffset + 12], 3u);

    auto drums = entriesOf(*p, 23);
    ASSERT_EQ(drums.size(), 1u);
    EXPECT_EQ(drums[0].contentName, "101:256:Kit");
    EXPECT_EQ(drums[0].contentNumber, 0x3F2805u);
    auto mixing = entriesOf(*p, 24);
    ASSERT_EQ(mixing.size(), 1u);
    EXPECT_EQ(mixing[0].contentName, "0:256:Mix");
    EXPECT_EQ(mixing[0].contentNumber, 0x3F8083u);

    auto perfs = entriesOf(*p, 3);
    ASSERT_EQ(perfs.size(), 1u);
    EXPECT_EQ(perfs[0].contentName, "82:Perf");
    EXPECT_EQ(perfs[0].contentNumber, 5u);

    auto multis = entriesOf(*p, 17);
    ASSERT_EQ(multis.size(), 1u);
    EXPECT_EQ(multis[0].dataSize, 200u - 184);
    EXPECT_EQ(ff.f.b[multis[0].dataOffset], 184u);

    auto patternSamples = entriesOf(*p, 25);
    ASSERT_EQ(patternSamples.size(), 2u);
    EXPECT_EQ(patternSamples[0].contentNumber, 0x3FC200u);
    EXPECT_EQ(patternSamples[1].contentNumber, 0x3FC202u);
    EXPECT_EQ(patternSamples[0].contentName, "256:256:Waveform 0006");
    // The key is the table's wave 9 plus 1.
    EXPECT_EQ(NeblaProjectFile::getEntryKey(patternSamples[1]), 10u);
    // This is no position in the file. A sample voice's record is made from its key and name when
    // it is extracted, so there is nothing to point at.
    EXPECT_EQ(patternSamples[0].dataOffset, 0xFFFFFFFFu);
    EXPECT_EQ(patternSamples[0].dataSize, 0u);
    EXPECT_TRUE(patternSamples[0].relatedFiles.empty()); // no waveform 6 in the file
    EXPECT_TRUE(entriesOf(*p, 26).empty()); // every slot empty

    auto arps = entriesOf(*p, 6);
    ASSERT_EQ(arps.size(), 2u); // the entry chunk's entry is dropped, record 6 has no track
    EXPECT_EQ(arps[0].contentNumber, 0u);
    // 15 is 0 * 16 + 15 and 287 is 17 * 16 + 15. FakeCategories has no method for arpeggios, so
    // these codes come from the reader's own rule for categories 3 and 20.
    EXPECT_EQ(arps[0].contentName, "15:Arp_One");
    EXPECT_EQ(arps[1].contentNumber, 5u);
    EXPECT_EQ(arps[1].contentName, "287:Up");
    EXPECT_EQ(arps[1].dataOffset, 0xFFFFFFFEu);
    EXPECT_EQ(arps[1].fileName, fileName(6, 5));

    auto songs = entriesOf(*p, 8);
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0].contentName, "Song");
    // The song ends exactly where the file ends. The test of every cut relies on this.
    EXPECT_EQ(songs[0].dataOffset + songs[0].dataSize, ff.f.here());
}

TEST_F(ProjectFileTest, WithoutConverterCategoriesAreTheUnknownOnes) {
    auto ff = standardFile();
    auto image = ff.image();
    _ContSrvResult r = 0;
    auto p = read(*image, r, false);
    ASSERT_EQ(r, 1u);
    // Unknown categories are main 16, sub 0 for voices, 16 * 16 = 256, and main 7, sub 0 for
    // performances, 7 * 16 = 112.
    EXPECT_EQ(entriesOf(*p, 4)[0].contentName, "256:256:Piano_Grand_1");
    EXPECT_EQ(entriesOf(*p, 3)[0].contentName, "112:Perf");
}

TEST_F(ProjectFileTest, EveryCutOfTheFileIsRefused) {
    auto ff = standardFile();
    // This works because used data reaches the last byte: with unneeded bytes at the end, a cut
    // there would still read well. A failure late in the file must also take back the types
    // already read.
    for (UINT32 cut = 0; cut < ff.f.here(); ++cut) {
        auto image = FamilyFile::imageOf(ff.f.b, cut);
        _ContSrvResult r = 0;
        auto p = read(*image, r);
        ASSERT_TRUE(r == 42u || r == 43u) << "cut at " << cut << " gave " << r;
        ASSERT_TRUE(p->getChunkMap().empty()) << "cut at " << cut << " kept part of the directory";
    }
    // Some cut points with their codes: inside the model code, before the tag, inside
    // the directory.
    struct Case {
        // Cuts at 3, 50 and 300 fall inside the model code, the tag and the directory and give 42.
        // At 20 and 100 the file ends before the next part begins, at 48 and 128, and the result
        // is 43.
        UINT32 cut;
        _ContSrvResult result;
    } const cases[] = {{3, 42}, {20, 43}, {50, 42}, {100, 43}, {300, 42}};
    for (auto const& c : cases) {
        auto image = FamilyFile::imageOf(ff.f.b, c.cut);
        _ContSrvResult r = 0;
        read(*image, r);
        EXPECT_EQ(r, c.result) << c.cut;
    }
}

TEST_F(ProjectFileTest, DirectoryEndsAtAZeroIdentifierAndDropsHalfTypes) {
    FamilyFile ff;
    ff.chunks("SNG", {FamilyEntry{"Song", 3, 0x800, counting(40)}});
    ff.entryChunk("PTN", {FamilyEntry{"Pattern", 1, 0x900, {}}}); // no data chunk
    // Steps over one record without writing it; its bytes are still the zeros from the
    // constructor.
    ff.directoryRecords += 1;                                   // a zero record
    ff.chunks("ARP", {});                                       // after it: never seen
    auto image = ff.image();
    _ContSrvResult r = 0;
    auto p = read(*image, r);
    ASSERT_EQ(r, 1u);
    EXPECT_EQ(p->getChunkMap().count(ContType_Song), 1u);
    // A type with just one of its two chunks is left out, and the rest of the file is still read.
    EXPECT_EQ(p->getChunkMap().count(ContType_Pattern), 0u);
    EXPECT_EQ(p->getChunkMap().count(ContType_Arpeggio), 0u);
}

TEST_F(ProjectFileTest, UnknownIdentifiersAreSkipped) {
    FamilyFile ff;
    // The file is 680 bytes long, so this offset lies outside it. Reading succeeds because the
    // identifier is turned down and the offset does not matter.
    ff.dir("EXYZ", 12345);
    ff.chunks("SNG", {FamilyEntry{"Song", 3, 0x800, counting(40)}});
    auto image = ff.image();
    _ContSrvResult r = 0;
    auto p = read(*image, r);
    ASSERT_EQ(r, 1u);
    EXPECT_EQ(entriesOf(*p, 8).size(), 1u);
}

TEST_F(ProjectFileTest, EntryChunkOfOnlyItsHeaderHasNoEntries) {
    FamilyFile ff;
    // The entry chunk's size is 32, its header alone. The type stays in the map with an empty
    // list, unlike a type that lacks a chunk.
    ff.chunks("SNG", {});
    auto image = ff.image();
    _ContSrvResult r = 0;
    auto p = read(*image, r);
    ASSERT_EQ(r, 1u);
    ASSERT_EQ(p->getChunkMap().count(ContType_Song), 1u);
    EXPECT_TRUE(entriesOf(*p, 8).empty());
}

TEST_F(ProjectFileTest, CorruptChunksAreRefused) {
    // With one song the entry chunk is at 512, its entry at 544, the data chunk at 576 and its
    // record at 608. The offset 0xFFFFFFF0 tests the sum: added to 576 it wraps in 32 bits to 560,
    // which is inside the file, so the overflow itself has to be noticed.
    struct Case {
        char const* what;
        std::function<void(FamilyFile&)> spoil;
        _ContSrvResult result;
    } const cases[] = {
        {"entry chunk beyond the file", [](FamilyFile& f) { f.f.put32(512 + 4, 0x7FFF0000); }, 42},
        {"entry chunk smaller than its header", [](FamilyFile& f) { f.f.put32(512 + 4, 16); }, 35},
        {"wrong entry identifier", [](FamilyFile& f) { f.f.b[512] = 'X'; }, 35},
        {"wrong data identifier", [](FamilyFile& f) { f.f.b[512 + 64] = 'X'; }, 35},
        {"key mismatch", [](FamilyFile& f) { f.f.put32(512 + 64 + 32, 0x801); }, 35},
        {"data beyond the file", [](FamilyFile& f) { f.f.put32(512 + 64 + 32 + 8, 0x10000); }, 42},
        {"data offset beyond 32 bits", [](FamilyFile& f) { f.f.put32(512 + 64 + 32 + 8, 0xFFFFFFF0u); }, 35},
        {"entry size beyond the file", [](FamilyFile& f) { f.f.put32(512 + 32 + 20, 0x7FFFFFFFu); }, 42},
    };
    for (auto const& c : cases) {
        // Built anew for each case, so one change does not carry over to the next.
        FamilyFile ff;
        ff.chunks("SNG", {FamilyEntry{"Song", 3, 0x800, counting(40)}});
        c.spoil(ff);
        auto image = ff.image();
        _ContSrvResult r = 0;
        read(*image, r);
        EXPECT_EQ(r, c.result) << c.what;
    }
}

TEST_F(ProjectFileTest, SequencerMultiSmallerThanItsHeaderIsRefused) {
    FamilyFile ff;
    // 100 bytes are fewer than the 184 taken off the front, and the unsigned difference would wrap
    // to a huge size.
    ff.chunks("SMT", {FamilyEntry{"Small", 1, 0x500, counting(100)}});
    auto image = ff.image();
    _ContSrvResult r = 0;
    read(*image, r);
    EXPECT_EQ(r, 35u);
}

TEST_F(ProjectFileTest, SystemGivesThirtyTwoMultis) {
    FamilyFile ff;
    std::vector<std::string> names(32);
    for (int m = 0; m < 32; ++m) names[m] = "Multi " + std::to_string(m);
    names[3] = "A/B:C";
    ff.systemChunk(0x42, names);
    auto image = ff.image();
    _ContSrvResult r = 0;
    auto p = read(*image, r);
    ASSERT_EQ(r, 1u);
    auto system = entriesOf(*p, 13);
    ASSERT_EQ(system.size(), 1u);
    // The fixed length of the settings, although the entry record says 999.
    EXPECT_EQ(system[0].dataSize, 3095u);
    EXPECT_EQ(ff.f.b[system[0].dataOffset], 0x5Au);
    auto multis = entriesOf(*p, 1);
    ASSERT_EQ(multis.size(), 32u);
    EXPECT_EQ(multis[0].contentName, "Multi 0");
    EXPECT_EQ(multis[3].contentName, "A_B_C");
    EXPECT_EQ(multis[31].contentNumber, 31u);
    EXPECT_EQ(multis[31].dataSize, 1507u);
    // The multis lie end to end behind the settings, so the last one starts after 31 others and
    // ends with the file.
    EXPECT_EQ(multis[31].dataOffset, system[0].dataOffset + 3095 + 31 * 1507);
    EXPECT_EQ(multis[31].dataOffset + 1507, ff.f.here());
    EXPECT_EQ(multis[5].fileName, fileName(1, 5));
    // Both types come from the one DSYS chunk, so they share its offset.
    EXPECT_EQ(p->getChunkMap().at(ContType_Multi).dataChunkOffset, p->getChunkMap().at(ContType_System).dataChunkOffset);

    // Cut anywhere in the multis: refused.
    for (UINT32 cut : {ff.f.here() - 1, ff.f.here() - 1497, system[0].dataOffset + 3000}) {
        // The cuts drop the last byte, then all of the last multi but its name, then the end of
        // the settings with the multis behind them.
        auto part = FamilyFile::imageOf(ff.f.b, cut);
        read(*part, r);
        EXPECT_TRUE(r == 42u || r == 43u) << cut;
    }
    // A system record with another key.
    ff.f.put32(ff.f.b.size() - 32 * 1507 - 3095 - 64, 0x43);
    // The changed place is counted from the end: 32 multis, the settings, then 64 bytes for the
    // sub-record and the record, whose first field is the key.
    auto spoiled = ff.image();
    read(*spoiled, r);
    EXPECT_EQ(r, 35u);
}

TEST_F(ProjectFileTest, ArpeggioRecordWithoutHeaderAddressYieldsNothing) {
    FamilyFile ff;
    UINT32 table = ff.arpeggioChunk({{0, 3, "A", {10, 0, 0, 0}}});
    // The stored value leads to table + 100. Without a header address the record is passed over
    // and the read still succeeds.
    ff.f.put32(table + 7 * 20, 0x8C6E1A48u + 100); // track 1 of record 7, header 0
    auto image = ff.image();
    _ContSrvResult r = 0;
    auto p = read(*image, r);
    ASSERT_EQ(r, 1u);
    ASSERT_EQ(entriesOf(*p, 6).size(), 1u);
    // The key is the file position of the table record, and slot 0 comes first in the table.
    EXPECT_EQ(NeblaProjectFile::getEntryKey(entriesOf(*p, 6)[0]), table);
    // A header address outside the file is refused.
    ff.f.put32(table + 7 * 20 + 16, 0x8C6E1A48u + 0x100000);
    auto spoiled = ff.image();
    read(*spoiled, r);
    EXPECT_EQ(r, 43u);
}

TEST_F(ProjectFileTest, WriteModeReadsNothingAndWritesNothing) {
    Data image(OpenMode_Write, 64);
    {
        // The block ends the file object before the size is checked, so anything written by its
        // destructor would show as well.
        _ContSrvResult r = 0;
        NeblaProjectFile p(&image, OpenMode_Write, server.get(), 1, r);
        EXPECT_EQ(r, 55u);
        EXPECT_TRUE(p.getChunkMap().empty());
    }
    EXPECT_EQ(image.getSize(), 0u);
    _ContSrvResult r = 0;
    NeblaProjectFile byPath(path("x.K7A").c_str(), OpenMode_Write, server.get(), 1, r);
    EXPECT_EQ(r, 55u);
}

TEST_F(ProjectFileTest, ReadWriteModeCannotReadEntries) {
    auto ff = standardFile();
    auto image = ff.image();
    _ContSrvResult r = 0;
    NeblaProjectFile p(image.get(), OpenMode_ReadWrite, server.get(), 1, r);
    EXPECT_EQ(r, 42u);
}

TEST_F(ProjectFileTest, BuiltForAPathReadsTheFile) {
    auto ff = standardFile();
    FileGuard file(path("song.K7A"), ff.f.b);
    _ContSrvResult r = 0;
    NeblaProjectFile p(file.path().c_str(), OpenMode_Read, server.get(), 3, r, &categories);
    ASSERT_EQ(r, 1u);
    EXPECT_EQ(p.getModelType(), NeblaProjectFile::ModelType_NeblaKv);
    EXPECT_EQ(entriesOf(p, 4).size(), 2u);

    NeblaProjectFile missing(path("none.K7A").c_str(), OpenMode_Read, server.get(), 3, r);
    // The same code, 61, also reports a companion file that is missing.
    EXPECT_EQ(r, 61u);
}

// ---- waveforms and their companion file

struct WaveformProject {
    FamilyFile ff;
    CompanionFile companion;
    WaveformProject()
        : companion({{Sample{counting(17)}, Sample{counting(5000)}}, {Sample{counting(32)}}}) {
        // The waveforms use the table records crosswise, 1 and 0, so pairing them by position and
        // not by index would give wrong sizes. The size 64 is set by hand because the entries hold
        // no data.
        ff.waveformChunks({FamilyEntry{"0001Wave/One", 0, 0x50, {}, 64}, FamilyEntry{"0002Two", 1, 0x51, {}, 64}},
                          {1, 0});
        ff.sampleVoiceChunk("PST", {FamilyEntry{"T", 0, 0x601, {}}}, {{0}});
    }
};

TEST_F(ProjectFileTest, WaveformsWithoutCompanionFile) {
    WaveformProject w;
    auto image = w.ff.image();
    _ContSrvResult r = 0;
    read(*image, r);
    EXPECT_EQ(r, 35u); // read from a buffer: no companion can be found

    FileGuard file(path("wave.K7W"), w.ff.f.b);
    NeblaProjectFile p(file.path().c_str(), OpenMode_Read, server.get(), 1, r);
    EXPECT_EQ(r, 61u); // companion missing
    EXPECT_EQ(p.getWaveformFile(), nullptr);
}

TEST_F(ProjectFileTest, WaveformsPairWithTheCompanionFile) {
    WaveformProject w;
    FileGuard file(path("wave.K7W"), w.ff.f.b);
    FileGuard companion(path("wave.K8W"), w.companion.f.b);
    _ContSrvResult r = 0;
    NeblaProjectFile p(file.path().c_str(), OpenMode_Read, server.get(), 1, r);
    ASSERT_EQ(r, 1u);
    ASSERT_NE(p.getWaveformFile(), nullptr);
    auto waveforms = entriesOf(p, 5);
    auto images = entriesOf(p, 19);
    ASSERT_EQ(waveforms.size(), 2u);
    ASSERT_EQ(images.size(), 2u);
    // The first four characters of the stored name are dropped, and the / is replaced.
    EXPECT_EQ(waveforms[0].contentName, "Wave_One");
    EXPECT_EQ(waveforms[0].contentNumber, 1u);
    // Waveform 0 uses table record 1 (one sample of 32), waveform 1 record 0.
    ASSERT_EQ(images[0].waveInfos.size(), 1u);
    EXPECT_EQ(images[0].waveInfos[0].size, 32u);
    ASSERT_EQ(images[1].waveInfos.size(), 2u);
    // The size from the sample's record, not the 5008 bytes that the padded data takes up in the
    // file.
    EXPECT_EQ(images[1].waveInfos[1].size, 5000u);
    // The table with its end record ends at 512 + 3 * 16 = 560. Record 0 has samples of 16 + 64 +
    // 32 = 112 and 16 + 64 + 5008 = 5088 bytes, so record 1 starts at 5760.
    UINT32 record1 = p.getWaveformFile()->getWaveformInfo()[1].sampleOffset;
    EXPECT_EQ(images[0].dataOffset, record1);
    EXPECT_EQ(waveforms[0].dataOffset, record1);
    // These sample records are the last in the companion file, so the data runs to its end: 16 +
    // 64 + 32 = 112 bytes.
    EXPECT_EQ(waveforms[0].dataSize, w.companion.f.here() - record1);
    // The song sample voice of wave 0 relates to waveform 1.
    auto samples = entriesOf(p, 26);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].contentNumber, 0x3F8000u);
    EXPECT_EQ(samples[0].relatedFiles, std::vector<std::string>{waveforms[0].fileName});

    // A lower-case name finds its lower-case companion.
    FileGuard lower(path("low.k7w"), w.ff.f.b);
    FileGuard lowerCompanion(path("low.k8w"), w.companion.f.b);
    NeblaProjectFile q(lower.path().c_str(), OpenMode_Read, server.get(), 1, r);
    EXPECT_EQ(r, 1u);
}

TEST_F(ProjectFileTest, WaveformPairingFailures) {
    WaveformProject w;
    FileGuard companion(path("bad.K8W"), w.companion.f.b);
    UINT32 dwfm = 0;
    // The search starts at 512 because the directory before it holds the same four letters.
    for (UINT32 i = 512; i + 4 <= w.ff.f.here(); ++i)
        if (std::memcmp(&w.ff.f.b[i], "DWFM", 4) == 0) dwfm = i;
    ASSERT_NE(dwfm, 0u);
    // The table index is the first field of the sub-record, 64 bytes into the chunk. The companion
    // has the records 0 and 1, so 2 is the first index out of range. 0x58585858 writes XXXX over
    // the identifier.
    struct Case {
        char const* what;
        UINT32 at;
        UINT32 value;
        _ContSrvResult result;
    } const cases[] = {
        {"table index out of range", dwfm + 32 + 32, 2, 35},
        {"key mismatch", dwfm + 32, 0x99, 35},
        {"wrong identifier", dwfm, 0x58585858, 35},
    };
    for (auto const& c : cases) {
        auto bytes = w.ff.f.b;
        Bytes b{bytes};
        b.put32(c.at, c.value);
        FileGuard file(path("bad.K7W"), b.b);
        _ContSrvResult r = 0;
        NeblaProjectFile p(file.path().c_str(), OpenMode_Read, server.get(), 1, r);
        EXPECT_EQ(r, c.result) << c.what;
    }
    // Every cut of the companion file is refused.
    FileGuard file(path("bad.K7W"), w.ff.f.b);
    // Cuts are one byte apart up to 600, which covers the header and the table ending at 560, and
    // seven apart in the longer sample part.
    for (UINT32 cut = 0; cut < w.companion.f.here(); cut += (cut < 600 ? 1 : 7)) {
        std::vector<UINT8> part(w.companion.f.b.begin(), w.companion.f.b.begin() + cut);
        // Takes the place of the whole companion registered above under the same path, and is
        // removed at the end of each turn.
        FileGuard cutCompanion(path("bad.K8W"), part);
        _ContSrvResult r = 0;
        NeblaProjectFile p(file.path().c_str(), OpenMode_Read, server.get(), 1, r);
        ASSERT_NE(r, 1u) << "cut at " << cut;
    }
}

} // namespace
} // namespace familytest
